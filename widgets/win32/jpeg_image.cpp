// The illustration on Win32: the header is read when the control is built,
// and from then on a worker thread decodes the pixels into a DIB and copies
// them once into a bitmap of the screen's format, which every paint copies
// from.
#include <process.h>

#include <algorithm>

#include "jpeg.h"
#include "native.h"
#include "win32_scene.h"

namespace widgets {

JpegImage::JpegImage(Container& parent, Rect bounds, const JpegPair& picture, Scale s)
    : picture_(picture) {
  impl_ = new Impl(*this, parent.ContainerImpl(), bounds, ChooseScaledJpeg(s, picture));
}

void JpegImage::SetGeometry(const Rect& bounds, Scale s) {
  impl_->parent.Invalidate(impl_->bounds);
  impl_->Release();
  impl_->bounds = bounds;
  impl_->picture = ChooseScaledJpeg(s, picture_);
  impl_->StartDecoding();
  impl_->parent.Invalidate(bounds);
}

JpegImage::~JpegImage() {
  delete impl_;
}

JpegImage::Impl::Impl(JpegImage& owner, Container::Impl& parent, Rect bounds,
                      const JpegChoice& picture)
    : owner(owner), parent(parent), bounds(bounds), picture(picture) {
  parent.Add(this);
  parent.Invalidate(bounds);
  StartDecoding();
}

JpegImage::Impl::~Impl() {
  parent.Remove(this);
  Release();
}

namespace {

// Copies a decoded DIB into a new bitmap of the screen's own format, made
// once: a DIB would be converted again at every paint. The picture is cut to
// the control (libjpeg's scaled sizes round up), on white where it is
// smaller (above 4x). Null if no bitmap can be had.
HBITMAP InScreenFormat(HBITMAP dib, int width, int height, int picture_width, int picture_height) {
  const HDC screen = GetDC(nullptr);
  const HBITMAP ddb = CreateCompatibleBitmap(screen, width, height);
  const HDC to = CreateCompatibleDC(screen);
  const HDC from = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  if (ddb != nullptr && to != nullptr && from != nullptr) {
    const HGDIOBJ to_saved = SelectObject(to, ddb);
    const HGDIOBJ from_saved = SelectObject(from, dib);
    PatBlt(to, 0, 0, width, height, WHITENESS);
    BitBlt(to, 0, 0, std::min(width, picture_width), std::min(height, picture_height), from, 0, 0,
           SRCCOPY);
    SelectObject(from, from_saved);
    SelectObject(to, to_saved);
    GdiFlush();
  }
  if (from != nullptr) DeleteDC(from);
  if (to != nullptr) DeleteDC(to);
  return ddb;
}

// The worker: libjpeg straight into the DIB's bits (blue, green, red,
// spare: the shared BGRX decoder's layout), then the copy in the screen's
// format. It touches nothing else, and only its own device contexts.
unsigned __stdcall DecodeInto(void* arg) {
  auto* self = static_cast<JpegImage::Impl*>(arg);
  const JpegChoice& p = self->picture;
  if (!DecodeJpegBgrx(p.data, p.size, p.width, p.height,
                      static_cast<unsigned char*>(self->decoded_bits),
                      static_cast<std::size_t>(p.width) * 4, p.eighths)) {
    return 0;
  }
  self->decoded_ok = true;
  if (const HBITMAP ddb = InScreenFormat(self->decoded, self->bounds.width, self->bounds.height,
                                         p.width, p.height)) {
    DeleteObject(self->decoded);
    self->decoded = ddb;
  }
  return 0;
}

}  // namespace

void JpegImage::Impl::StartDecoding() {
  if (!picture.ok || picture.width <= 0 || picture.height <= 0) return;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = picture.width;
  bi.bmiHeader.biHeight = -picture.height;  // top-down rows, as libjpeg gives them
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  decoded = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &decoded_bits, nullptr, 0);
  if (decoded == nullptr) return;
  decoded_ok = false;
  // The form goes on building its other controls and showing its window
  // meanwhile: under Wine that is a long wait on the Wine server. The C
  // runtime's own thread start, since libjpeg calls into it.
  worker = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, DecodeInto, this, 0, nullptr));
  if (worker == nullptr) DecodeInto(this);  // no thread to be had: decoded here
}

bool JpegImage::Impl::FinishDecoding() {
  if (worker != nullptr) {
    WaitForSingleObject(worker, INFINITE);
    CloseHandle(worker);
    worker = nullptr;
  }
  return decoded != nullptr && decoded_ok;
}

void JpegImage::Impl::Release() {
  FinishDecoding();
  if (decoded != nullptr) DeleteObject(decoded);
  decoded = nullptr;
  decoded_bits = nullptr;
  if (image_dc != nullptr) {
    SelectObject(image_dc, image_saved);
    DeleteDC(image_dc);
  }
  if (image != nullptr) DeleteObject(image);
  image_dc = nullptr;
  image = nullptr;
  tried = false;
}

void JpegImage::Impl::Paint(HDC dc, POINT origin) {
  const RECT rc = InWindow(origin, bounds);
  if (!tried) {
    // Decoded and put in the screen's format since the control was made.
    tried = true;
    owner.NoteDecoded();
    if (FinishDecoding()) {
      image = decoded;
      image_dc = CreateCompatibleDC(dc);
      image_saved = SelectObject(image_dc, image);
    } else if (decoded != nullptr) {
      DeleteObject(decoded);  // damaged: the control stays white
    }
    decoded = nullptr;
  }
  if (image_dc != nullptr) {
    // Only the part the repaint needs: a press uncovers a few digits of it.
    RECT clip{};
    GetClipBox(dc, &clip);
    RECT part{};
    if (IntersectRect(&part, &clip, &rc) != FALSE) {
      BitBlt(dc, part.left, part.top, part.right - part.left, part.bottom - part.top, image_dc,
             part.left - rc.left, part.top - rc.top, SRCCOPY);
    }
  } else {
    Fill(dc, rc, RGB(255, 255, 255));
  }
}

}  // namespace widgets

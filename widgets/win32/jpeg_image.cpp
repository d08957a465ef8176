// The illustration on Win32: the header is read when the control is built,
// the pixels decoded at the first paint into a DIB, copied once into a
// bitmap of the screen's format that every later paint copies from.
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
}

JpegImage::Impl::~Impl() {
  parent.Remove(this);
  Release();
}

void JpegImage::Impl::Release() {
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
    // Decoded once, at the first paint, by libjpeg straight into a 32-bit
    // DIB (blue, green, red, spare: the shared BGRX decoder's layout).
    tried = true;
    owner.NoteDecoded();
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = picture.width;
    bi.bmiHeader.biHeight = -picture.height;  // top-down rows, as libjpeg gives them
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    if (picture.ok && picture.width > 0 && picture.height > 0) {
      image = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    }
    if (image != nullptr &&
        !DecodeJpegBgrx(picture.data, picture.size, picture.width, picture.height,
                        static_cast<unsigned char*>(bits),
                        static_cast<std::size_t>(picture.width) * 4, picture.eighths)) {
      DeleteObject(image);
      image = nullptr;
    }
    if (image != nullptr) {
      GdiFlush();
      image_dc = CreateCompatibleDC(dc);
      // Kept in the screen's own format, made once: a DIB would be converted
      // again at every paint.
      const HDC screen = GetDC(nullptr);
      const HBITMAP ddb = CreateCompatibleBitmap(screen, bounds.width, bounds.height);
      ReleaseDC(nullptr, screen);
      if (ddb != nullptr) {
        const HDC dib_dc = CreateCompatibleDC(dc);
        const HGDIOBJ dib_saved = SelectObject(dib_dc, image);
        image_saved = SelectObject(image_dc, ddb);
        // The picture cut to the control (libjpeg's scaled sizes round up),
        // on white where it is smaller (above 4x).
        PatBlt(image_dc, 0, 0, bounds.width, bounds.height, WHITENESS);
        BitBlt(image_dc, 0, 0, std::min(bounds.width, picture.width),
               std::min(bounds.height, picture.height), dib_dc, 0, 0, SRCCOPY);
        SelectObject(dib_dc, dib_saved);
        DeleteDC(dib_dc);
        DeleteObject(image);
        image = ddb;
      } else {
        image_saved = SelectObject(image_dc, image);
      }
    }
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

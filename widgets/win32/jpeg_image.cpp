// The illustration on Win32: the header is read when the control is built,
// the pixels decoded at the first paint, a band at a time, into a bitmap of
// the screen's format that every later paint copies from.
#include <algorithm>
#include <cstddef>
#include <vector>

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

bool JpegImage::Impl::Decode(HDC dc) {
  if (!picture.ok || picture.width <= 0 || picture.height <= 0) return false;
  // Kept in the format of the repaint's buffer, made once: a DIB would be
  // converted again at every paint.
  image = CreateCompatibleBitmap(dc, bounds.width, bounds.height);
  image_dc = image != nullptr ? CreateCompatibleDC(dc) : nullptr;
  if (image_dc == nullptr) return false;
  image_saved = SelectObject(image_dc, image);
  // White where the picture is smaller than the control (above 4x); where it
  // is larger (libjpeg's scaled sizes round up) the bitmap cuts it.
  if (picture.width < bounds.width || picture.height < bounds.height) {
    PatBlt(image_dc, 0, 0, bounds.width, bounds.height, WHITENESS);
  }
  // libjpeg writes 32 rows at a time into one small DIB-layout buffer (blue,
  // green, red, spare: the shared BGRX decoder's layout), each band copied
  // into the bitmap before the next: no whole-picture DIB is made, whose
  // new memory cost more than the decoding (its pages touched one by one).
  constexpr int kBandRows = 32;
  const int band_rows = std::min(kBandRows, picture.height);
  const std::size_t stride = static_cast<std::size_t>(picture.width) * 4;
  std::vector<unsigned char> band(stride * static_cast<std::size_t>(band_rows));
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = picture.width;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  return DecodeJpegBgrxBands(
      picture.data, picture.size, picture.width, picture.height, band.data(), stride, band_rows,
      [&](int first, int rows) {
        bi.bmiHeader.biHeight = -rows;  // top-down, as libjpeg gives them
        SetDIBitsToDevice(image_dc, 0, first, static_cast<DWORD>(picture.width),
                          static_cast<DWORD>(rows), 0, 0, 0, static_cast<UINT>(rows), band.data(),
                          &bi, DIB_RGB_COLORS);
      },
      picture.eighths);
}

void JpegImage::Impl::Paint(HDC dc, POINT origin) {
  const RECT rc = InWindow(origin, bounds);
  if (!tried) {
    tried = true;
    if (!Decode(dc)) {
      Release();  // damaged, or no bitmap to be had: the control stays white
      tried = true;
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

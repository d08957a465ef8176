// The illustration on FLTK: the header is read when the control is built,
// the pixels before the window is shown (or at the first paint). They are decoded straight into the
// server's pixel format and sent once into a server pixmap; every paint after that is a copy on the
// server. No copy of the pixels stays in the program.
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>

#include "jpeg.h"
#include "native.h"
#include "x11_pixmap.h"
#include "x11_view.h"

namespace widgets {

JpegImage::JpegImage(Container& parent, Rect bounds, const JpegPair& picture, Scale s)
    : picture_(picture) {
  impl_ = CreateIn<Impl>(parent, *this, ChooseScaledJpeg(s, picture));
  PlaceInParent(*impl_, bounds);
}

void JpegImage::SetGeometry(const Rect& bounds, Scale s) {
  impl_->Choose(ChooseScaledJpeg(s, picture_));
  Redraw(*impl_);
  PlaceInParent(*impl_, bounds);
  Redraw(*impl_);
}

void JpegImage::Impl::Choose(const JpegChoice& picture) {
  if (pixmap_ != 0 && fl_display != nullptr) XFreePixmap(fl_display, pixmap_);
  pixmap_ = 0;
  tried_ = false;
  picture_ = picture;
}

JpegImage::~JpegImage() {
  delete impl_;
}

JpegImage::Impl::Impl(JpegImage& owner, const JpegChoice& picture)
    : Fl_Widget(0, 0, 0, 0), owner_(owner), picture_(picture) {
  box(FL_NO_BOX);
  clear_visible_focus();
}

JpegImage::Impl::~Impl() {
  if (pixmap_ != 0 && fl_display != nullptr) XFreePixmap(fl_display, pixmap_);
}

void JpegImage::Impl::Decode() {
  if (tried_) return;
  tried_ = true;
  if (picture_.ok && picture_.width > 0 && picture_.height > 0) {
    pixmap_ =
        UploadJpeg(picture_.data, picture_.size, picture_.width, picture_.height, picture_.eighths);
  }
}

void JpegImage::Impl::draw() {
  Decode();
  // libjpeg's scaled sizes round up: the picture may be a pixel wider than
  // the control, and is cut to it; where it is smaller, the ground shows.
  const int pw = pixmap_ != 0 ? std::min(w(), picture_.width) : 0;
  const int ph = pixmap_ != 0 ? std::min(h(), picture_.height) : 0;
  if (pw > 0 && ph > 0) fl_copy_offscreen(x(), y(), pw, ph, pixmap_, 0, 0);
  fl_color(FL_WHITE);
  if (pw < w()) fl_rectf(x() + pw, y(), w() - pw, h());
  if (ph < h()) fl_rectf(x(), y() + ph, pw, h() - ph);
}

}  // namespace widgets

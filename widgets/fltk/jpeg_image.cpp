// The illustration on FLTK: the header is read when the control is built,
// the pixels at the first paint, into an FLTK image that is kept.
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <vector>

#include "jpeg.h"
#include "native.h"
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
  image_.reset();
  pixels_.clear();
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

JpegImage::Impl::~Impl() = default;

void JpegImage::Impl::draw() {
  if (!tried_) {
    tried_ = true;
    JpegInfo info;
    if (picture_.ok &&
        DecodeJpegRows(
            picture_.data, picture_.size, info,
            [this, &info](int, const unsigned char* row) {
              pixels_.insert(pixels_.end(), row, row + 3 * info.width);
            },
            picture_.eighths) &&
        info.width == picture_.width && info.height == picture_.height) {
      image_ = std::make_unique<Fl_RGB_Image>(pixels_.data(), info.width, info.height, 3);
    } else {
      pixels_.clear();
    }
    owner_.NoteDecoded();
  }
  // libjpeg's scaled sizes round up: the picture may be a pixel wider than
  // the control, and is cut to it; where it is smaller, the ground shows.
  const int pw = image_ ? std::min(w(), image_->w()) : 0;
  const int ph = image_ ? std::min(h(), image_->h()) : 0;
  if (pw > 0 && ph > 0) image_->draw(x(), y(), pw, ph);
  fl_color(FL_WHITE);
  if (pw < w()) fl_rectf(x() + pw, y(), w() - pw, h());
  if (ph < h()) fl_rectf(x(), y() + ph, pw, h() - ph);
}

}  // namespace widgets

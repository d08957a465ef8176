// The illustration on FLTK: the header is read when the control is built,
// the pixels at the first paint.
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>

#include "jpeg.h"
#include "native.h"
#include "views.h"

namespace widgets {

JpegImage::JpegImage(Container& parent, int left, int top, const unsigned char* data,
                     std::size_t size) {
  const JpegInfo info = ReadJpegHeader(data, size);
  impl_ = CreateIn<Impl>(parent, *this, info.width, info.height, data, size);
  PlaceInParent(*impl_, Rect{left, top, info.width, info.height});
}

JpegImage::~JpegImage() {
  delete impl_;
}

JpegImage::Impl::Impl(JpegImage& owner, int width, int height, const unsigned char* data,
                      std::size_t size)
    : Fl_Widget(0, 0, width, height), owner_(owner), data_(data), size_(size) {
  box(FL_NO_BOX);
  clear_visible_focus();
}

JpegImage::Impl::~Impl() = default;

void JpegImage::Impl::draw() {
  if (!tried_) {
    tried_ = true;
    owner_.NoteDecoded();
    JpegInfo info;
    if (DecodeJpeg(data_, size_, info, pixels_) && info.width == w() && info.height == h()) {
      image_ = std::make_unique<Fl_RGB_Image>(pixels_.data(), info.width, info.height, 3);
    }
  }
  if (image_) {
    image_->draw(x(), y());
  } else {
    fl_color(FL_WHITE);
    fl_rectf(x(), y(), w(), h());
  }
}

}  // namespace widgets

// The illustration on FLTK: the header is read when the control is built,
// the pixels at the first paint. They are decoded straight into the server's
// pixel format and sent once into a server pixmap, through shared memory
// where the server offers MIT-SHM; every paint after that is a copy on the
// server. No copy of the pixels stays in the program.
#include <FL/fl_draw.H>
#include <FL/x.H>

#include "fltk_view.h"
#include "jpeg.h"
#include "native.h"
#include "x11_pixmap.h"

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

JpegImage::Impl::~Impl() {
  if (pixmap_ != 0 && fl_display != nullptr) XFreePixmap(fl_display, pixmap_);
}

void JpegImage::Impl::draw() {
  if (!tried_) {
    tried_ = true;
    owner_.NoteDecoded();
    if (w() > 0 && h() > 0) pixmap_ = UploadJpeg(data_, size_, w(), h());
  }
  if (pixmap_ != 0) {
    // Only the part the repaint needs: a press uncovers a few digits of it.
    int cx = 0, cy = 0, cw = 0, ch = 0;
    fl_clip_box(x(), y(), w(), h(), cx, cy, cw, ch);
    if (cw > 0 && ch > 0) fl_copy_offscreen(cx, cy, cw, ch, pixmap_, cx - x(), cy - y());
  } else {
    fl_color(FL_WHITE);
    fl_rectf(x(), y(), w(), h());
  }
}

}  // namespace widgets

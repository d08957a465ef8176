// The illustration on FLTK: the header is read when the control is built,
// the pixels at the first paint. They are decoded straight into the server's
// pixel format and sent once into a server pixmap, through shared memory
// where the server offers MIT-SHM; every paint after that is a copy on the
// server. No copy of the pixels stays in the program.
#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "jpeg.h"
#include "native.h"
#include "views.h"

namespace widgets {

namespace {

// Where one colour channel sits in a TrueColor pixel.
struct Channel {
  int shift = 0;
  int bits = 0;
};

Channel ChannelOf(unsigned long mask) {
  Channel c;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++c.shift;
  }
  while (mask & 1) {
    mask >>= 1;
    ++c.bits;
  }
  return c;
}

std::uint32_t Place(unsigned char value, Channel c) {
  const std::uint32_t v = value;
  return c.bits >= 8 ? v << (c.shift + c.bits - 8) : (v >> (8 - c.bits)) << c.shift;
}

bool g_attach_failed = false;

int NoteAttachError(Display*, XErrorEvent*) {
  g_attach_failed = true;
  return 0;
}

// Attaches the segment on the server; a server that cannot reach our shared
// memory (another host, another IPC namespace) answers with an error.
bool AttachShared(XShmSegmentInfo& segment) {
  g_attach_failed = false;
  XSync(fl_display, False);
  const auto previous = XSetErrorHandler(NoteAttachError);
  const bool sent = XShmAttach(fl_display, &segment) != 0;
  XSync(fl_display, False);
  XSetErrorHandler(previous);
  return sent && !g_attach_failed;
}

// A 32-bit ZPixmap image of the visual, in shared memory when possible.
class UploadImage {
 public:
  UploadImage(int width, int height) {
    Visual* visual = fl_visual->visual;
    const int depth = fl_visual->depth;
    if (XShmQueryExtension(fl_display)) {
      image_ =
          XShmCreateImage(fl_display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                          &segment_, static_cast<unsigned>(width), static_cast<unsigned>(height));
      if (image_ != nullptr && !ShareData()) {
        XDestroyImage(image_);
        image_ = nullptr;
      }
    }
    if (image_ == nullptr) {
      image_ = XCreateImage(fl_display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                            static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
      if (image_ != nullptr) {
        image_->data = static_cast<char*>(
            std::malloc(static_cast<std::size_t>(image_->bytes_per_line) * height));
        if (image_->data == nullptr) {
          XDestroyImage(image_);
          image_ = nullptr;
        }
      }
    }
  }
  ~UploadImage() {
    if (image_ == nullptr) return;
    if (shared_) {
      // The server has its own attachment: it still reads the segment for
      // requests already sent, and the segment goes once both let go.
      XShmDetach(fl_display, &segment_);
      shmdt(segment_.shmaddr);
      image_->data = nullptr;
    }
    XDestroyImage(image_);
  }
  UploadImage(const UploadImage&) = delete;
  UploadImage& operator=(const UploadImage&) = delete;

  XImage* image() const { return image_; }

  // Sends the image's first `rows` rows to row `y` of the pixmap; the image
  // may be written again once this returns.
  void PutInto(Pixmap pixmap, GC gc, int y, int rows) const {
    const auto width = static_cast<unsigned>(image_->width);
    if (shared_) {
      XShmPutImage(fl_display, pixmap, gc, image_, 0, 0, 0, y, width, static_cast<unsigned>(rows),
                   False);
      XSync(fl_display, False);  // the server has read the segment
    } else {
      // Xlib has copied the pixels into the request when this returns.
      XPutImage(fl_display, pixmap, gc, image_, 0, 0, 0, y, width, static_cast<unsigned>(rows));
    }
  }

 private:
  bool ShareData() {
    const std::size_t bytes = static_cast<std::size_t>(image_->bytes_per_line) * image_->height;
    segment_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment_.shmid < 0) return false;
    void* address = shmat(segment_.shmid, nullptr, 0);
    if (address != reinterpret_cast<void*>(-1)) {
      segment_.shmaddr = image_->data = static_cast<char*>(address);
      segment_.readOnly = True;
      shared_ = AttachShared(segment_);
      if (!shared_) {
        shmdt(address);
        image_->data = nullptr;
      }
    }
    // Marked for removal at once: it cannot outlive the program.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    return shared_;
  }

  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
  bool shared_ = false;
};

Pixmap NewPixmap(int width, int height) {
  return XCreatePixmap(fl_display, RootWindow(fl_display, fl_screen), static_cast<unsigned>(width),
                       static_cast<unsigned>(height), static_cast<unsigned>(fl_visual->depth));
}

// Rows decoded and sent at a time: the whole picture is never in memory.
constexpr int kBandRows = 32;

// TrueColor with 32-bit pixels, as on every current screen: the rows are
// written as pixels by the visual's masks while they are decoded, a band at
// a time, and each band is sent before the next is decoded over it.
Pixmap UploadTrueColor(const unsigned char* data, std::size_t size, int width, int height) {
  const int band = height < kBandRows ? height : kBandRows;
  UploadImage upload(width, band);
  XImage* image = upload.image();
  if (image == nullptr) return 0;
  Pixmap pixmap = NewPixmap(width, height);
  GC gc = XCreateGC(fl_display, pixmap, 0, nullptr);
  const auto send = [&](int first, int rows) { upload.PutInto(pixmap, gc, first, rows); };
  const std::uint32_t one = 1;
  const bool little_endian = *reinterpret_cast<const unsigned char*>(&one) == 1;
  const bool host_order = (image->byte_order == LSBFirst) == little_endian;
  bool ok = false;
  if (image->red_mask == 0xff0000 && image->green_mask == 0xff00 && image->blue_mask == 0xff &&
      image->byte_order == LSBFirst) {
    // The usual screen: libjpeg writes the server's pixels itself.
    ok = DecodeJpegBgrxBands(data, size, width, height,
                             reinterpret_cast<unsigned char*>(image->data),
                             static_cast<std::size_t>(image->bytes_per_line), band, send);
  } else {
    // Any other channel order: each sample looked up by the visual's masks.
    std::uint32_t red[256], green[256], blue[256];
    const Channel r = ChannelOf(image->red_mask), g = ChannelOf(image->green_mask),
                  b = ChannelOf(image->blue_mask);
    for (int v = 0; v < 256; ++v) {
      red[v] = Place(static_cast<unsigned char>(v), r);
      green[v] = Place(static_cast<unsigned char>(v), g);
      blue[v] = Place(static_cast<unsigned char>(v), b);
    }
    JpegInfo info;
    ok = DecodeJpegRows(data, size, info,
                        [&](int y, const unsigned char* rgb) {
                          if (info.width != width || info.height != height)
                            return;  // refused below
                          char* line = image->data + static_cast<std::ptrdiff_t>(y % band) *
                                                         image->bytes_per_line;
                          for (int x = 0; x < width; ++x, rgb += 3) {
                            std::uint32_t pixel = red[rgb[0]] | green[rgb[1]] | blue[rgb[2]];
                            if (!host_order) pixel = __builtin_bswap32(pixel);
                            std::memcpy(line + 4 * x, &pixel, 4);
                          }
                          if ((y + 1) % band == 0 || y + 1 == height)
                            send(y - y % band, y % band + 1);
                        }) &&
         info.width == width && info.height == height;
  }
  XFreeGC(fl_display, gc);
  if (!ok) {
    XFreePixmap(fl_display, pixmap);
    return 0;
  }
  return pixmap;
}

// Any other visual: FLTK converts an RGB copy, which is dropped at once.
Pixmap UploadOther(const unsigned char* data, std::size_t size, int width, int height) {
  JpegInfo info;
  std::vector<unsigned char> rgb;
  if (!DecodeJpeg(data, size, info, rgb) || info.width != width || info.height != height) {
    return 0;
  }
  const Fl_Offscreen pixmap = fl_create_offscreen(width, height);
  fl_begin_offscreen(pixmap);
  fl_draw_image(rgb.data(), 0, 0, width, height, 3);
  fl_end_offscreen();
  return pixmap;
}

Pixmap Upload(const unsigned char* data, std::size_t size, int width, int height) {
  int formats = 0;
  bool wide = false;
  if (XPixmapFormatValues* list = XListPixmapFormats(fl_display, &formats)) {
    for (int i = 0; i < formats; ++i) {
      wide = wide || (list[i].depth == fl_visual->depth && list[i].bits_per_pixel == 32);
    }
    XFree(list);
  }
  if (fl_visual->c_class == TrueColor && wide) return UploadTrueColor(data, size, width, height);
  return UploadOther(data, size, width, height);
}

}  // namespace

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
    if (w() > 0 && h() > 0) pixmap_ = Upload(data_, size_, w(), h());
  }
  if (pixmap_ != 0) {
    fl_copy_offscreen(x(), y(), w(), h(), pixmap_, 0, 0);
  } else {
    fl_color(FL_WHITE);
    fl_rectf(x(), y(), w(), h());
  }
}

}  // namespace widgets

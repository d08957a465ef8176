// A JPEG sent into a pixmap on the X server: decoded straight into the
// server's pixel format and sent through shared memory where the server
// offers MIT-SHM, or, on any other visual, converted by FLTK from one RGB
// copy that is dropped at once.
#include "x11_pixmap.h"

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
#include <vector>

#include "jpeg.h"

namespace widgets {

namespace {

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

// TrueColor with 32-bit pixels laid out as blue, green, red and a spare
// byte, as on every current screen: libjpeg writes the server's pixels
// itself, a band at a time, and each band is sent before the next is
// decoded over it.
Pixmap UploadBgrx(const unsigned char* data, std::size_t size, int width, int height, int eighths) {
  const int band = height < kBandRows ? height : kBandRows;
  UploadImage upload(width, band);
  XImage* image = upload.image();
  if (image == nullptr) return 0;
  Pixmap pixmap = NewPixmap(width, height);
  GC gc = XCreateGC(fl_display, pixmap, 0, nullptr);
  const bool ok = DecodeJpegBgrxBands(
      data, size, width, height, reinterpret_cast<unsigned char*>(image->data),
      static_cast<std::size_t>(image->bytes_per_line), band,
      [&](int first, int rows) { upload.PutInto(pixmap, gc, first, rows); }, eighths);
  XFreeGC(fl_display, gc);
  if (!ok) {
    XFreePixmap(fl_display, pixmap);
    return 0;
  }
  return pixmap;
}

// Any other visual: FLTK converts an RGB copy, which is dropped at once.
Pixmap UploadOther(const unsigned char* data, std::size_t size, int width, int height,
                   int eighths) {
  JpegInfo info;
  std::vector<unsigned char> rgb;
  const bool ok = DecodeJpegRows(
      data, size, info,
      [&](int, const unsigned char* row) {
        if (info.width == width && info.height == height)
          rgb.insert(rgb.end(), row, row + 3 * width);
      },
      eighths);
  if (!ok || info.width != width || info.height != height ||
      rgb.size() != static_cast<std::size_t>(width) * height * 3) {
    return 0;
  }
  const Fl_Offscreen pixmap = fl_create_offscreen(width, height);
  fl_begin_offscreen(pixmap);
  fl_draw_image(rgb.data(), 0, 0, width, height, 3);
  fl_end_offscreen();
  return pixmap;
}

}  // namespace

unsigned long UploadJpeg(const unsigned char* data, std::size_t size, int width, int height,
                         int eighths) {
  // The fast path needs a 32-bit TrueColor visual in the BGRX order.
  bool wide = false;
  int formats = 0;
  if (XPixmapFormatValues* list = XListPixmapFormats(fl_display, &formats)) {
    for (int i = 0; i < formats; ++i) {
      wide = wide || (list[i].depth == fl_visual->depth && list[i].bits_per_pixel == 32);
    }
    XFree(list);
  }
  const Visual* v = fl_visual->visual;
  const bool bgrx = fl_visual->c_class == TrueColor && wide && v->red_mask == 0xff0000 &&
                    v->green_mask == 0xff00 && v->blue_mask == 0xff &&
                    ImageByteOrder(fl_display) == LSBFirst;
  return bgrx ? UploadBgrx(data, size, width, height, eighths)
              : UploadOther(data, size, width, height, eighths);
}

}  // namespace widgets

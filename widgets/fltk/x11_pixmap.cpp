// A JPEG sent into a pixmap on the X server: decoded straight into the
// server's pixel format and sent a band at a time in the requests
// themselves, or, on any other visual, converted by FLTK from one RGB copy
// that is dropped at once. FLTK's own conversion of the whole picture costs
// the start-up budget (bench/README.md). Not through MIT-SHM: a shared band
// can be written again only once the server has read it, a round trip per
// band.
#include "x11_pixmap.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "jpeg.h"

namespace widgets {

namespace {

Pixmap NewPixmap(int width, int height) {
  return XCreatePixmap(fl_display, RootWindow(fl_display, fl_screen), static_cast<unsigned>(width),
                       static_cast<unsigned>(height), static_cast<unsigned>(fl_visual->depth));
}

// Rows decoded and sent at a time: the whole picture is never in memory.
constexpr int kBandRows = 32;

// TrueColor with 32-bit pixels laid out as blue, green, red and a spare
// byte, as on every current screen: libjpeg writes the server's pixels
// itself, a band at a time, and Xlib has copied each band into its request
// before the next one is decoded over it.
Pixmap UploadBgrx(const unsigned char* data, std::size_t size, int width, int height, int eighths) {
  const int band = height < kBandRows ? height : kBandRows;
  XImage* image =
      XCreateImage(fl_display, fl_visual->visual, static_cast<unsigned>(fl_visual->depth), ZPixmap,
                   0, nullptr, static_cast<unsigned>(width), static_cast<unsigned>(band), 32, 0);
  if (image == nullptr) return 0;
  image->data =
      static_cast<char*>(std::malloc(static_cast<std::size_t>(image->bytes_per_line) * band));
  if (image->data == nullptr) {
    XDestroyImage(image);
    return 0;
  }
  Pixmap pixmap = NewPixmap(width, height);
  GC gc = XCreateGC(fl_display, pixmap, 0, nullptr);
  const bool ok = DecodeJpegBgrxBands(
      data, size, width, height, reinterpret_cast<unsigned char*>(image->data),
      static_cast<std::size_t>(image->bytes_per_line), band,
      [&](int first, int rows) {
        XPutImage(fl_display, pixmap, gc, image, 0, 0, 0, first, static_cast<unsigned>(width),
                  static_cast<unsigned>(rows));
      },
      eighths);
  XFreeGC(fl_display, gc);
  XDestroyImage(image);  // the band's memory with it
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

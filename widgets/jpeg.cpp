// libjpeg decoding from memory, with errors turned into a return value.
#include "jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared before it
// clang-format off
#include <jpeglib.h>
// clang-format on

namespace widgets {

namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

void OnError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  std::longjmp(err->jump, 1);
}

void OnMessage(j_common_ptr) {}  // nothing is printed

// Where a full decode goes: RGB rows to a sink, or BGRX pixels to a buffer.
struct Target {
  const JpegRowSink* row = nullptr;
  unsigned char* pixels = nullptr;
  std::size_t stride = 0;
  int width = 0, height = 0;  // the picture expected
  int band_rows = 0;          // rows the buffer holds
  const JpegBandSink* band_done = nullptr;
};

bool ValidEighths(int eighths) {
  return eighths >= 1 && eighths <= kJpegLargestEighths;
}

// Runs the header read and, when a target is given, the full decode, at
// `eighths` of the picture's size.
bool Read(const unsigned char* data, std::size_t size, int eighths, JpegInfo& info,
          const Target* target) {
  info = JpegInfo{};
  if (data == nullptr || size == 0 || !ValidEighths(eighths)) return false;
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.base);
  err.base.error_exit = OnError;
  err.base.output_message = OnMessage;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  if (eighths != kJpegFullSize) {
    cinfo.scale_num = static_cast<unsigned int>(eighths);
    cinfo.scale_denom = kJpegFullSize;
  }
  // The output size at that scale, as jpeg_start_decompress will set it.
  jpeg_calc_output_dimensions(&cinfo);
  info.width = static_cast<int>(cinfo.output_width);
  info.height = static_cast<int>(cinfo.output_height);
  if (target != nullptr && target->pixels != nullptr) {
    if (info.width != target->width || info.height != target->height) {
      jpeg_destroy_decompress(&cinfo);
      return false;
    }
    cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    const int band = target->band_rows;
    int first = 0;
    while (cinfo.output_scanline < cinfo.output_height) {
      const int y = static_cast<int>(cinfo.output_scanline);
      JSAMPROW row = target->pixels + target->stride * static_cast<std::size_t>(y - first);
      if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) break;
      if (y + 1 - first == band || y + 1 == info.height) {
        (*target->band_done)(first, y + 1 - first);
        first = y + 1;
      }
    }
    jpeg_finish_decompress(&cinfo);
  } else if (target != nullptr) {
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    // One scanline, from libjpeg's own pool: the only copy of pixels held here.
    JSAMPARRAY line = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo),
                                                 JPOOL_IMAGE, cinfo.output_width * 3, 1);
    while (cinfo.output_scanline < cinfo.output_height) {
      const int y = static_cast<int>(cinfo.output_scanline);
      if (jpeg_read_scanlines(&cinfo, line, 1) != 1) break;
      (*target->row)(y, line[0]);
    }
    jpeg_finish_decompress(&cinfo);
  }
  // A truncated picture decodes with warnings; treat it as damaged.
  if (target != nullptr && err.base.num_warnings != 0) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_destroy_decompress(&cinfo);
  info.ok = true;
  return true;
}

}  // namespace

JpegInfo ReadJpegHeader(const unsigned char* data, std::size_t size, int eighths) {
  JpegInfo info;
  Read(data, size, eighths, info, nullptr);
  return info;
}

bool DecodeJpeg(const unsigned char* data, std::size_t size, JpegInfo& info,
                std::vector<unsigned char>& rgb) {
  rgb.clear();
  std::size_t stride = 0;
  const JpegRowSink sink = [&](int y, const unsigned char* samples) {
    if (rgb.empty()) {
      stride = static_cast<std::size_t>(info.width) * 3;
      rgb.assign(stride * static_cast<std::size_t>(info.height), 255);
    }
    std::copy(samples, samples + stride, rgb.begin() + static_cast<std::ptrdiff_t>(stride * y));
  };
  Target target;
  target.row = &sink;
  if (!Read(data, size, kJpegFullSize, info, &target)) {
    rgb.clear();
    return false;
  }
  return true;
}

bool DecodeJpegRows(const unsigned char* data, std::size_t size, JpegInfo& info,
                    const JpegRowSink& row, int eighths) {
  Target target;
  target.row = &row;
  return Read(data, size, eighths, info, &target);
}

bool DecodeJpegBgrx(const unsigned char* data, std::size_t size, int width, int height,
                    unsigned char* pixels, std::size_t stride, int eighths) {
  return DecodeJpegBgrxBands(
      data, size, width, height, pixels, stride, height, [](int, int) {}, eighths);
}

bool DecodeJpegBgrxBands(const unsigned char* data, std::size_t size, int width, int height,
                         unsigned char* pixels, std::size_t stride, int band_rows,
                         const JpegBandSink& band_done, int eighths) {
  if (pixels == nullptr || stride < static_cast<std::size_t>(width) * 4 || band_rows < 1) {
    return false;
  }
  JpegInfo info;
  Target target;
  target.pixels = pixels;
  target.stride = stride;
  target.width = width;
  target.height = height;
  target.band_rows = band_rows;
  target.band_done = &band_done;
  return Read(data, size, eighths, info, &target);
}

JpegChoice ChooseScaledJpeg(Scale s, const JpegPair& pair) {
  JpegChoice choice;
  if (s.IsOne()) {
    choice.data = pair.one_x;
    choice.size = pair.one_x_size;
  } else {
    // The 2x file at eighths 8 is 2x, so s in quarters is the eighths wanted.
    choice.data = pair.two_x;
    choice.size = pair.two_x_size;
    choice.eighths = s.Quarters() < kJpegLargestEighths ? s.Quarters() : kJpegLargestEighths;
  }
  const JpegInfo info = ReadJpegHeader(choice.data, choice.size, choice.eighths);
  choice.ok = info.ok;
  choice.width = info.width;
  choice.height = info.height;
  return choice;
}

}  // namespace widgets

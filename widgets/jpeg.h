// libjpeg decoding from memory for both back ends, with errors turned into a
// return value: a damaged picture must never end the program.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "scale.h"

namespace widgets {

// libjpeg decodes a picture at any eighth of its size from 1/8 to 16/8
// (scale_num = eighths, scale_denom = 8) in the inverse DCT itself, so no
// full-size copy is made. Sizes are rounded up: 1482 px at 5/8 is 927 px.
constexpr int kJpegFullSize = 8;
constexpr int kJpegLargestEighths = 16;

struct JpegInfo {
  bool ok = false;
  int width = 0;  // as decoded: at `eighths`, where a scale is given
  int height = 0;
};

// Reads the header only, and gives the size the picture decodes to at
// `eighths` (1..16); not ok for any other `eighths`.
JpegInfo ReadJpegHeader(const unsigned char* data, std::size_t size, int eighths = kJpegFullSize);

// Decodes to 24-bit RGB rows; false (and no pixels) if the data is damaged.
bool DecodeJpeg(const unsigned char* data, std::size_t size, JpegInfo& info,
                std::vector<unsigned char>& rgb);

// Decodes one scanline at a time, so that a back end can write each row
// straight into the window system's pixel format: `row` gets every row's
// 24-bit RGB samples, top to bottom, in a buffer that is reused. False if
// the data is damaged; rows handed over until then must be thrown away.
using JpegRowSink = std::function<void(int y, const unsigned char* rgb)>;
bool DecodeJpegRows(const unsigned char* data, std::size_t size, JpegInfo& info,
                    const JpegRowSink& row, int eighths = kJpegFullSize);

// Decodes straight into 32-bit pixels laid out in memory as blue, green,
// red and one unused byte (X11 TrueColor on little-endian machines, Win32
// DIBs), `stride` bytes from one row to the next, into a buffer of
// `stride * height` bytes. False if the data is damaged or the picture is not
// `width` x `height` (at `eighths`, as below); the buffer's contents are then
// of no use. A 32-bit top-down DIB section's bits take the picture directly.
bool DecodeJpegBgrx(const unsigned char* data, std::size_t size, int width, int height,
                    unsigned char* pixels, std::size_t stride, int eighths = kJpegFullSize);

// The same, `band_rows` rows at a time into a buffer of `stride * band_rows`
// bytes: `band_done(first_row, rows)` gets each band before the next one is
// written over it, so the whole picture never has to be in memory at once.
// With `eighths` the picture is decoded at that scale, and `width` x `height`
// is the scaled size (ReadJpegHeader's at the same `eighths`).
using JpegBandSink = std::function<void(int first_row, int rows)>;
bool DecodeJpegBgrxBands(const unsigned char* data, std::size_t size, int width, int height,
                         unsigned char* pixels, std::size_t stride, int band_rows,
                         const JpegBandSink& band_done, int eighths = kJpegFullSize);

// A picture embedded at 1x and at 2x (twice the width and height), as the
// illustration is.
struct JpegPair {
  const unsigned char* one_x;
  std::size_t one_x_size;
  const unsigned char* two_x;
  std::size_t two_x_size;
};

// Which of the pair to decode at window scale s, at which eighths, and the
// size libjpeg then gives (read from the chosen file's header, so it is what
// the decoder will produce):
//   s = 1:      the 1x file at 8/8; the 2x file is not read;
//   1 < s <= 4: the 2x file at 4s/8, e.g. 5/8 at 1.25 (rounded up by
//               libjpeg: 1482 x 500 gives 927 x 313, not 926.25 x 312.5);
//   s > 4:      the 2x file at 16/8, the largest libjpeg offers: the picture
//               stays at 4x and is smaller than the scaled window asks for.
// Not ok if the chosen file's header is damaged.
struct JpegChoice {
  bool ok = false;
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  int eighths = kJpegFullSize;
  int width = 0;
  int height = 0;
};
JpegChoice ChooseScaledJpeg(Scale s, const JpegPair& pair);

}  // namespace widgets

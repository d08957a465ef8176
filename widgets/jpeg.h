// libjpeg decoding from memory for both back ends, with errors turned into a
// return value: a damaged picture must never end the program.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace widgets {

struct JpegInfo {
  bool ok = false;
  int width = 0;
  int height = 0;
};

// Reads the header only.
JpegInfo ReadJpegHeader(const unsigned char* data, std::size_t size);

// Decodes to 24-bit RGB rows; false (and no pixels) if the data is damaged.
bool DecodeJpeg(const unsigned char* data, std::size_t size, JpegInfo& info,
                std::vector<unsigned char>& rgb);

// Decodes one scanline at a time, so that a back end can write each row
// straight into the window system's pixel format: `row` gets every row's
// 24-bit RGB samples, top to bottom, in a buffer that is reused. False if
// the data is damaged; rows handed over until then must be thrown away.
using JpegRowSink = std::function<void(int y, const unsigned char* rgb)>;
bool DecodeJpegRows(const unsigned char* data, std::size_t size, JpegInfo& info,
                    const JpegRowSink& row);

// Decodes straight into 32-bit pixels laid out in memory as blue, green,
// red and one unused byte (X11 TrueColor on little-endian machines, Win32
// DIBs), `stride` bytes from one row to the next, into a buffer of
// `stride * height` bytes. False if the data is damaged or the picture is not
// `width` x `height`; the buffer's contents are then of no use.
bool DecodeJpegBgrx(const unsigned char* data, std::size_t size, int width, int height,
                    unsigned char* pixels, std::size_t stride);

// The same, `band_rows` rows at a time into a buffer of `stride * band_rows`
// bytes: `band_done(first_row, rows)` gets each band before the next one is
// written over it, so the whole picture never has to be in memory at once.
using JpegBandSink = std::function<void(int first_row, int rows)>;
bool DecodeJpegBgrxBands(const unsigned char* data, std::size_t size, int width, int height,
                         unsigned char* pixels, std::size_t stride, int band_rows,
                         const JpegBandSink& band_done);

}  // namespace widgets

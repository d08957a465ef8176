// libjpeg decoding from memory for both back ends, with errors turned into a
// return value: a damaged picture must never end the program.
#pragma once

#include <cstddef>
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

}  // namespace widgets

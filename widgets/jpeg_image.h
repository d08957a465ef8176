// The illustration: a JPEG carried inside the program. Building the control
// reads only the header, for its size; the pixels are decoded at the first
// paint and kept for every later one.
#pragma once

#include <FL/Fl_Widget.H>

#include <cstddef>
#include <memory>
#include <vector>

#include "control_model.h"

class Fl_RGB_Image;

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

class JpegImage : public Fl_Widget {
 public:
  // Sized by the picture, at (left, top) of its parent.
  JpegImage(int left, int top, const unsigned char* data, std::size_t size);
  ~JpegImage() override;

  bool Decoded() const { return decoded_; }
  int DecodeCount() const { return decode_count_; }

 protected:
  void draw() override;

 private:
  const unsigned char* data_;
  std::size_t size_;
  bool decoded_ = false;
  int decode_count_ = 0;
  std::vector<unsigned char> pixels_;
  std::unique_ptr<Fl_RGB_Image> image_;
};

}  // namespace widgets

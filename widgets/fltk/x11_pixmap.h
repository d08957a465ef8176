// The illustration's pixels on the X server.
#pragma once

#include <cstddef>

namespace widgets {

// Decodes a JPEG at libjpeg's scale `eighths` / 8, which must give `width` x
// `height`, into a new server pixmap of the window's visual; 0 if the data is
// damaged or of another size.
unsigned long UploadJpeg(const unsigned char* data, std::size_t size, int width, int height,
                         int eighths);

}  // namespace widgets

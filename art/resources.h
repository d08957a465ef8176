// The pictures the programs carry inside them.
#pragma once

#include <cstddef>

// The illustration as a baseline JPEG, 741 x 250.
extern const unsigned char kIllustrationJpeg[];
extern const std::size_t kIllustrationJpeg_size;

// The 32 x 32 application icon as XPM rows.
const char* const* MainIconXpm();

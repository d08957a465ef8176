// The pictures the programs carry inside them.
#pragma once

#include <cstddef>
#include <cstdint>

// The illustration as a baseline JPEG, 741 x 250.
extern const unsigned char kIllustrationJpeg[];
extern const std::size_t kIllustrationJpeg_size;

// The same picture at twice the size, 1482 x 500, for dense screens: libjpeg
// decodes it at any eighth of that size (ChooseScaledJpeg in jpeg.h says
// which), so every scale from 1.25 up gets a sharp picture.
extern const unsigned char kIllustration2xJpeg[];
extern const std::size_t kIllustration2xJpeg_size;

// The 32 x 32 application icon as XPM rows.
const char* const* MainIconXpm();

// The application icon as one square picture per size, `size` x `size`
// pixels of 0xAARRGGBB (alpha not premultiplied), rows top to bottom: what
// X11's _NET_WM_ICON holds, after each picture's width and height.
struct IconPicture {
  int size;
  const std::uint32_t* argb;
};
struct IconList {
  const IconPicture* pictures;
  std::size_t count;
};
// 16, 32, 48 and 64 px, smallest first; the 32 px one is MainIconXpm()'s
// picture, the others are drawn from the SVG at their own size.
IconList WindowIcons();

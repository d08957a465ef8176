// What a back end may hand to its window system for a control far wider
// than the window (an answer of 100,000 digits is 2.4 million px), and which
// characters of such a label can be seen at all.
//
// The model keeps the exact width for every layout decision. X11 carries
// coordinates and sizes in 16 bits (rectangles, regions, Xft extents), and
// Win32 window positions and GDI text extents have the same kind of limits,
// so a back end never passes the model's bounds on as they stand: it cuts
// them to a range every window system can address, far outside any window.
// The cut keeps the left and top edges whenever they lie inside that range,
// and the line is laid out from left to right, so everything a pupil can see
// is placed exactly as the model says; only edges beyond the range move.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "utf8.h"

namespace widgets {

// |coordinate| <= kNativeLimit, so both edges and the extent between them
// (at most 2 * kNativeLimit) fit in signed and unsigned 16 bits.
constexpr int kNativeLimit = 16383;

struct NativeSpan {
  int start = 0;
  int extent = 0;  // never negative
};

// [start, start + extent) cut to [-kNativeLimit, kNativeLimit]; a span that
// lies wholly outside keeps no extent.
NativeSpan CutToNativeRange(std::int64_t start, std::int64_t extent);

// A run of whole characters of a one-line text, and the pen position where
// its first character is drawn.
struct TextRun {
  std::size_t begin = 0;  // byte offsets into the text
  std::size_t end = 0;
  std::int64_t x = 0;
  bool empty() const { return begin == end; }
};

// The characters of `text`, drawn with its pen starting at `x` and ending at
// `x + width` (the sum of the advances), whose cells meet [from, to).
// `advance(byte_offset, byte_length)` gives one character's advance. The
// walk starts from whichever end of the text is nearer the range, so for a
// label cut at the window's edge it costs only the visible characters, not
// the whole text.
template <class Advance>
TextRun VisibleRun(const std::string& text, std::int64_t x, std::int64_t width, std::int64_t from,
                   std::int64_t to, Advance advance) {
  TextRun run;
  run.begin = run.end = text.size();
  if (text.empty() || from >= to || x >= to || x + width <= from) return run;
  if (from - x <= x + width - to) {
    std::size_t i = 0;
    std::int64_t pen = x;
    // Characters that end before the range.
    while (i < text.size()) {
      const std::size_t n = Utf8CharLength(text, i);
      const std::int64_t a = advance(i, n);
      if (pen + a > from) break;
      pen += a;
      i += n;
    }
    run.begin = i;
    run.x = pen;
    while (i < text.size() && pen < to) {
      const std::size_t n = Utf8CharLength(text, i);
      pen += advance(i, n);
      i += n;
    }
    run.end = i;
    return run;
  }
  // From the right end backwards: the same characters, found from the end.
  std::size_t i = text.size();
  std::int64_t pen = x + width;
  while (i > 0) {
    const std::size_t j = Utf8PreviousStart(text, i);
    const std::int64_t a = advance(j, i - j);
    if (pen - a < to) break;
    pen -= a;
    i = j;
  }
  run.end = i;
  while (i > 0 && pen > from) {
    const std::size_t j = Utf8PreviousStart(text, i);
    pen -= advance(j, i - j);
    i = j;
  }
  run.begin = i;
  run.x = pen;
  return run;
}

}  // namespace widgets

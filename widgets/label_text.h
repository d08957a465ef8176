// How a label's text is measured and placed, for every back end: long texts
// measured in pieces, the pen position from the alignment, and the run of
// characters that can show. A back end supplies only its own measuring call.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "control_model.h"
#include "native_range.h"
#include "utf8.h"

namespace widgets {

// A text's width as the sum of the widths of pieces of at most 128 bytes
// that never split a UTF-8 character: window systems report extents in 16
// bits (Xft) or limit a call's length, and advances add up exactly.
// `measure(data, bytes)` measures one piece. At most the largest int.
template <class Measure>
int MeasureInPieces(const std::string& text, Measure measure) {
  constexpr std::size_t kPiece = 128;
  std::int64_t width = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t end = Utf8BoundaryAfter(text, std::min(text.size(), i + kPiece));
    width += measure(text.data() + i, end - i);
    i = end;
  }
  return static_cast<int>(std::min<std::int64_t>(width, std::numeric_limits<int>::max()));
}

// The characters of a label's caption that meet the clip [clip_from,
// clip_to), placed from the model's exact geometry and measured with its
// metrics' cached advances; `origin_x` is the parent's left edge in window
// pixels. A glyph's ink may stray past its cell, so the run reaches one em
// beyond the clip on each side.
TextRun VisibleLabelRun(const LabelModel& model, std::int64_t origin_x, std::int64_t clip_from,
                        std::int64_t clip_to);

}  // namespace widgets

// How a message box's text is fitted to the screen, for every back end: a
// message that fits is shown exactly as it stands, wrapped into lines; one
// that cannot fit (the quoted answer of 100,000 digits) keeps its beginning
// and its end, with "…" in the middle of the quoted part.
#pragma once

#include <string>
#include <vector>

#include "control_model.h"

namespace widgets {

struct FittedMessage {
  std::vector<std::string> lines;  // at most max_lines, none wider than max_width
  int width = 0;                   // of the widest line
  bool shortened = false;          // some of the message had to go
};

// Wraps `message` into lines at most `max_width` px wide: lines break at
// spaces (the space at a break is not shown), a word wider than a line is
// broken between characters, and "\n" always breaks. When the lines come to
// more than `max_lines`, the text between the first and the last "'" (or the
// whole message, when it has no such part or shortening that part alone is
// not enough) loses characters from its middle, replaced by "…", as few as
// the lines allow; its first and last characters are kept as long as any
// are. Widths come from `metrics` one character at a time, which the
// additive widths of TextMetrics make exact.
FittedMessage FitMessage(const TextMetrics& metrics, const FontSpec& font,
                         const std::string& message, int max_width, int max_lines);

}  // namespace widgets

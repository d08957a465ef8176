// Rows of the rounded frame.
#include "round_frame.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace widgets {

namespace {

// The runs of a frame with a 1-px outline, offset by (ox, oy).
void OneLineFrame(int w, int h, int ellipse, int ox, int oy, RoundFrameRuns& out, bool fill) {
  const double r = ellipse / 2.0;
  // How far row `i` is indented at the corners.
  const auto inset = [&](int i) {
    const double dy = std::min(i, h - 1 - i) + 0.5;
    if (dy >= r) return 0;
    const double d = r - std::sqrt(r * r - (r - dy) * (r - dy));
    return static_cast<int>(d + 0.5);
  };
  const auto add = [ox, oy](std::vector<PixelRun>& runs, int row, int from, int to) {
    if (to >= from) runs.push_back({row + oy, from + ox, to + ox});
  };
  if (fill) {
    for (int i = 0; i < h; ++i) add(out.fill, i, inset(i), w - 1 - inset(i));
  }
  for (int i = 0; i < h; ++i) {
    const int in = inset(i);
    if (i == 0 || i == h - 1) {
      add(out.outline, i, in, w - 1 - in);
      continue;
    }
    // Join to the neighbour row nearer the edge so the outline has no gaps.
    const int outer = i < h / 2 ? inset(i - 1) : inset(i + 1);
    const int from = std::min(in, outer), to = std::max(in, outer);
    const int end = std::max(from, to - 1);
    add(out.outline, i, from, end);
    add(out.outline, i, w - 1 - end, w - 1 - from);
  }
}

}  // namespace

RoundFrameRuns RoundFrame(int w, int h, int ellipse, int line) {
  RoundFrameRuns out;
  if (w <= 0 || h <= 0) return out;
  // A thick outline is the 1-px outlines of the frame and of the frames
  // nested inside it, each a pixel further in with its corner curve a pixel
  // tighter.
  for (int i = 0; i < std::max(1, line) && 2 * i < std::min(w, h); ++i) {
    OneLineFrame(w - 2 * i, h - 2 * i, std::max(0, ellipse - 2 * i), i, i, out, i == 0);
  }
  return out;
}

std::vector<PixelRect> MergeRows(const std::vector<PixelRun>& runs) {
  // By span, then by row: a block grows while the next run has the same
  // span one row further down. A run listed twice is drawn once.
  std::vector<PixelRun> sorted(runs);
  std::sort(sorted.begin(), sorted.end(), [](const PixelRun& a, const PixelRun& b) {
    return std::tie(a.from, a.to, a.row) < std::tie(b.from, b.to, b.row);
  });
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  std::vector<PixelRect> out;
  for (const PixelRun& r : sorted) {
    if (!out.empty()) {
      PixelRect& last = out.back();
      if (last.x == r.from && last.w == r.to - r.from + 1 && last.y + last.h == r.row) {
        ++last.h;
        continue;
      }
    }
    out.push_back(PixelRect{r.from, r.row, r.to - r.from + 1, 1});
  }
  return out;
}

RoundFrameRects RoundFrameBlocks(int w, int h, int ellipse, int line) {
  const RoundFrameRuns runs = RoundFrame(w, h, ellipse, line);
  return RoundFrameRects{MergeRows(runs.fill), MergeRows(runs.outline)};
}

}  // namespace widgets

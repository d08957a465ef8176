// The rounded frame both back ends draw (counter frames, group-box lines):
// rows of pixel runs for the fill and for the 1-px outline, corners cut by an
// ellipse. The toolkits' own rounded rectangles differ from one another, so
// the pixels are decided here and each back end only fills the runs.
#pragma once

#include <vector>

namespace widgets {

// Pixels [from, to] (both inclusive) of row `row`, relative to the frame's
// top-left corner.
struct PixelRun {
  int row;
  int from;
  int to;
  bool operator==(const PixelRun& o) const { return row == o.row && from == o.from && to == o.to; }
};

struct RoundFrameRuns {
  std::vector<PixelRun> fill;     // drawn first
  std::vector<PixelRun> outline;  // drawn over the fill
};

// A block of pixels, relative to the frame's top-left corner.
struct PixelRect {
  int x, y, w, h;
  bool operator==(const PixelRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

struct RoundFrameRects {
  std::vector<PixelRect> fill;     // drawn first
  std::vector<PixelRect> outline;  // drawn over the fill
};

// A w x h frame whose corners follow an ellipse `ellipse` px across, with an
// outline `line` px thick (a scaled window's frames are as thick as the
// design's scaled); the outline has no gaps where the curve steps by more
// than a pixel. Empty for an empty frame.
RoundFrameRuns RoundFrame(int w, int h, int ellipse, int line = 1);

// The same pixels as the runs, as few rectangles: runs that span the same
// columns in consecutive rows become one block. A frame's straight sides are
// then a handful of fills rather than one per row, which is what a repaint
// pays for, call by call, on every toolkit.
std::vector<PixelRect> MergeRows(const std::vector<PixelRun>& runs);
RoundFrameRects RoundFrameBlocks(int w, int h, int ellipse, int line = 1);

}  // namespace widgets

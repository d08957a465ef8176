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

// A w x h frame whose corners follow an ellipse `ellipse` px across, with an
// outline `line` px thick (a scaled window's frames are as thick as the
// design's scaled); the outline has no gaps where the curve steps by more
// than a pixel. Empty for an empty frame.
RoundFrameRuns RoundFrame(int w, int h, int ellipse, int line = 1);

}  // namespace widgets

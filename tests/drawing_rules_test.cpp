// The drawing rules both back ends share: the rounded frame's pixel runs,
// where a label's text starts, which characters of it can show, and how long
// texts are measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "fixed_metrics.h"
#include "label_text.h"
#include "round_frame.h"

using widgets::Align;
using widgets::PixelRect;
using widgets::PixelRun;

namespace {

// The pixels a list of runs covers.
std::set<std::pair<int, int>> Pixels(const std::vector<PixelRun>& runs) {
  std::set<std::pair<int, int>> out;
  for (const PixelRun& r : runs)
    for (int x = r.from; x <= r.to; ++x) out.insert({x, r.row});
  return out;
}

// The pixels a list of blocks covers, and how many times in all.
std::set<std::pair<int, int>> Pixels(const std::vector<PixelRect>& blocks, long* area) {
  std::set<std::pair<int, int>> out;
  *area = 0;
  for (const PixelRect& b : blocks) {
    *area += static_cast<long>(b.w) * b.h;
    for (int y = b.y; y < b.y + b.h; ++y)
      for (int x = b.x; x < b.x + b.w; ++x) out.insert({x, y});
  }
  return out;
}

}  // namespace

TEST(RoundFrame, BlocksCoverTheRunsExactly) {
  struct Row {
    const char* name;
    int w, h, ellipse, line;
  };
  const Row rows[] = {
      {"counter frame", 57, 36, 14, 1},
      {"counter frame at 2x", 114, 72, 28, 2},
      {"group box frame", 880, 337, 6, 1},
      {"group box frame at 1.5x", 1320, 505, 9, 2},
      {"keypad box frame at 1.25x", 169, 127, 8, 1},
      {"square corners", 10, 4, 0, 1},
      {"thicker than it is high", 20, 3, 6, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const widgets::RoundFrameRuns runs = widgets::RoundFrame(row.w, row.h, row.ellipse, row.line);
    const widgets::RoundFrameRects blocks =
        widgets::RoundFrameBlocks(row.w, row.h, row.ellipse, row.line);
    long fill_area = 0, outline_area = 0;
    const auto fill = Pixels(blocks.fill, &fill_area);
    const auto outline = Pixels(blocks.outline, &outline_area);
    EXPECT_EQ(fill, Pixels(runs.fill));
    EXPECT_EQ(outline, Pixels(runs.outline));
    // No pixel is drawn twice in one colour.
    EXPECT_EQ(fill_area, static_cast<long>(fill.size()));
    EXPECT_EQ(outline_area, static_cast<long>(outline.size()));
    // The straight middle of the fill is one block, not a row each.
    const auto tallest =
        std::max_element(blocks.fill.begin(), blocks.fill.end(),
                         [](const PixelRect& a, const PixelRect& b) { return a.h < b.h; });
    ASSERT_NE(tallest, blocks.fill.end());
    EXPECT_GE(tallest->h, row.h - row.ellipse - 2);
  }
}

TEST(RoundFrame, MergesOnlyEqualSpansInTouchingRows) {
  const std::vector<PixelRun> runs = {
      {0, 1, 3}, {2, 0, 4}, {1, 1, 3}, {1, 1, 3},  // listed out of order, one twice
      {4, 1, 3},                                   // same span, a row apart
      {0, 6, 6}, {1, 6, 7},                        // touching rows, other spans
  };
  const std::vector<PixelRect> want = {
      {0, 2, 5, 1}, {1, 0, 3, 2}, {1, 4, 3, 1}, {6, 0, 1, 1}, {6, 1, 2, 1}};
  std::vector<PixelRect> got = widgets::MergeRows(runs);
  const auto order = [](const PixelRect& a, const PixelRect& b) {
    return std::tie(a.x, a.y, a.w, a.h) < std::tie(b.x, b.y, b.w, b.h);
  };
  std::sort(got.begin(), got.end(), order);
  EXPECT_EQ(got, want);
  EXPECT_TRUE(widgets::MergeRows({}).empty());
}

TEST(RoundFrame, ShapesTheFormUses) {
  struct Row {
    const char* name;
    int w, h, ellipse;
  };
  const Row rows[] = {
      {"counter frame", 57, 36, 9},
      {"group box frame", 880, 337, 6},
      {"keypad box frame", 135, 102, 6},
      {"square corners", 10, 4, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const widgets::RoundFrameRuns runs = widgets::RoundFrame(row.w, row.h, row.ellipse);
    const auto fill = Pixels(runs.fill), outline = Pixels(runs.outline);
    for (const auto& p : outline) {
      // Inside the frame, and within the filled shape.
      ASSERT_GE(p.first, 0);
      ASSERT_LT(p.first, row.w);
      ASSERT_GE(p.second, 0);
      ASSERT_LT(p.second, row.h);
      EXPECT_TRUE(fill.count(p)) << p.first << "," << p.second;
      // Mirrored left to right and top to bottom.
      EXPECT_TRUE(outline.count({row.w - 1 - p.first, p.second}));
      EXPECT_TRUE(outline.count({p.first, row.h - 1 - p.second}));
    }
    // Every row has its outline at both ends of its fill, and the outline
    // of one row touches the next one's: no gap a light pixel shows through.
    std::vector<int> lefts(row.h, row.w), rights(row.h, -1);
    for (const PixelRun& r : runs.fill) {
      lefts[r.row] = std::min(lefts[r.row], r.from);
      rights[r.row] = std::max(rights[r.row], r.to);
    }
    for (int y = 0; y < row.h; ++y) {
      const int left = lefts[y], right = rights[y];
      ASSERT_LE(left, right) << "row " << y;
      EXPECT_TRUE(outline.count({left, y})) << "row " << y;
      EXPECT_TRUE(outline.count({right, y})) << "row " << y;
      if (y + 1 < row.h) {
        bool touches = false;
        for (int dx = -1; dx <= 1 && !touches; ++dx)
          for (int x = left; x <= left + row.w / 2 && !touches; ++x)
            touches = outline.count({x, y}) && outline.count({x + dx, y + 1});
        EXPECT_TRUE(touches) << "rows " << y << " and " << y + 1;
      }
    }
    // The top and bottom rows are outline only.
    for (const PixelRun& r : runs.fill) {
      if (r.row != 0 && r.row != row.h - 1) continue;
      for (int x = r.from; x <= r.to; ++x) {
        EXPECT_TRUE(outline.count({x, r.row}));
      }
    }
    const bool rounded = row.ellipse >= 2;
    EXPECT_EQ(fill.count({0, 0}) == 0, rounded) << "the corner pixel";
    EXPECT_TRUE(fill.count({row.w / 2, 0}));
    EXPECT_TRUE(fill.count({0, row.h / 2}));
  }
}

TEST(RoundFrame, EmptyFrameDrawsNothing) {
  for (auto size : {std::pair{0, 10}, std::pair{10, 0}, std::pair{-3, 5}}) {
    const widgets::RoundFrameRuns runs = widgets::RoundFrame(size.first, size.second, 6);
    EXPECT_TRUE(runs.fill.empty());
    EXPECT_TRUE(runs.outline.empty());
  }
}

TEST(PenX, FromTheAlignment) {
  struct Row {
    const char* name;
    Align align;
    std::int64_t left, label_width, text_width, want;
  };
  const Row rows[] = {
      {"left", Align::Left, 100, 57, 30, 100},
      {"centred", Align::Center, 100, 57, 30, 113},
      // Halves are cut towards zero, as both toolkits' own centring does.
      {"centred, wider text", Align::Center, 100, 57, 96, 81},
      {"right", Align::Right, 100, 57, 30, 127},
      {"right, wider text", Align::Right, 100, 53, 72, 81},
      {"a text far wider than 32 bits", Align::Right, 0, 10, 5000000000, -4999999990},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(widgets::PenX(row.align, row.left, row.label_width, row.text_width), row.want);
  }
}

TEST(MeasureInPieces, PiecesKeepCharactersWholeAndAddUp) {
  // "ж" is two bytes: 200 of them cannot be cut at 128 bytes exactly.
  std::string text;
  for (int i = 0; i < 200; ++i) text += "\xD0\xB6";
  text += "12";
  std::vector<std::string> pieces;
  const int width = widgets::MeasureInPieces(text, [&](const char* s, std::size_t n) {
    pieces.emplace_back(s, n);
    return static_cast<std::int64_t>(n);  // a byte a pixel
  });
  EXPECT_EQ(width, static_cast<int>(text.size()));
  std::string joined;
  for (const std::string& p : pieces) {
    EXPECT_LE(p.size(), 129u);
    EXPECT_NE(static_cast<unsigned char>(p[0]) & 0xC0, 0x80) << "a piece starts inside a character";
    joined += p;
  }
  EXPECT_EQ(joined, text);
}

TEST(MeasureInPieces, WiderThanAnIntIsTheLargestInt) {
  const std::string text(1000, '1');
  const int width = widgets::MeasureInPieces(
      text, [](const char*, std::size_t) { return std::int64_t{INT_MAX}; });
  EXPECT_EQ(width, INT_MAX);
  EXPECT_EQ(widgets::MeasureInPieces("", [](const char*, std::size_t) { return std::int64_t{7}; }),
            0);
}

namespace {

// Fixed metrics that record every text they were asked to measure.
class RecordingMetrics : public FixedMetrics {
 public:
  int TextWidth(const widgets::FontSpec& font, const std::string& text) const override {
    asked.push_back(std::string(font.face) + "/" + std::to_string(font.pixels) + ":" + text);
    return FixedMetrics::TextWidth(font, text);
  }
  mutable std::vector<std::string> asked;
};

}  // namespace

TEST(CharAdvances, EachCharacterIsMeasuredOncePerFaceAndSize) {
  const RecordingMetrics metrics;
  const widgets::FontSpec font{"Times New Roman", 48};
  const std::string text = "7\xD0\xB6+7\xD0\xB6";  // "7ж+7ж"
  const widgets::CharAdvances& a = metrics.Advances(font);
  EXPECT_EQ(a.Sum(text, 0, text.size()), 24 + 40 + 27 + 24 + 40);
  EXPECT_EQ(a.Of(text, 1, 2), 40);
  EXPECT_EQ(a.Sum(text, 1, 4), 40 + 27);
  EXPECT_EQ(&metrics.Advances(font), &a);
  const std::vector<std::string> once = {"Times New Roman/48:7", "Times New Roman/48:\xD0\xB6",
                                         "Times New Roman/48:+"};
  EXPECT_EQ(metrics.asked, once);
  // Another size of the same face has advances of its own.
  metrics.Advances({"Times New Roman", 21}).Of(text, 0, 1);
  ASSERT_EQ(metrics.asked.size(), 4u);
  EXPECT_EQ(metrics.asked.back(), "Times New Roman/21:7");
}

TEST(VisibleLabelRun, OnlyTheCharactersInTheClip) {
  const FixedMetrics metrics;  // 24 px a digit
  const widgets::FontSpec font{"Times New Roman", 48};
  const std::string digits(1000, '5');
  struct Row {
    const char* name;
    Align align;
    int left, width;
    std::int64_t clip_from, clip_to;
    std::size_t begin, end;
    std::int64_t x;
  };
  const Row rows[] = {
      // The label starts at 532 in a parent at 8: its digits from 540 on.
      {"left, the window's width", Align::Left, 532, 24000, 0, 895, 0, 17, 540},
      // The em on each side takes in two digits more than the clip.
      {"left, a clip inside the text", Align::Left, 532, 24000, 1020, 1044, 18, 23, 972},
      {"right-aligned, the end shows", Align::Right, -23200, 24000, 0, 895, 964, 1000, -56},
      {"clip wholly before the text", Align::Left, 2000, 24000, 0, 895, 1000, 1000, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const widgets::LabelModel label(metrics, {row.left, 48, row.width, 55}, font, row.align, false,
                                    true, digits);
    const widgets::TextRun run = widgets::VisibleLabelRun(label, 8, row.clip_from, row.clip_to);
    EXPECT_EQ(run.begin, row.begin);
    EXPECT_EQ(run.end, row.end);
    if (!run.empty()) {
      EXPECT_EQ(run.x, row.x);
    }
  }
}

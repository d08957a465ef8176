// Cutting bounds to the window system's range, and finding the characters of
// a very long label that can show.
#include "native_range.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using widgets::CutToNativeRange;
using widgets::kNativeLimit;
using widgets::TextRun;
using widgets::VisibleRun;

TEST(CutToNativeRange, KeepsWhatLiesInsideAndCutsTheRest) {
  struct Row {
    const char* name;
    std::int64_t start, extent;
    int want_start, want_extent;
  };
  const Row rows[] = {
      {"a short span is left alone", 540, 48, 540, 48},
      {"a span up to the limit", 0, kNativeLimit, 0, kNativeLimit},
      {"a 100,000-digit answer keeps its left edge", 540, 2400000, 540, kNativeLimit - 540},
      {"a span from far left to far right", -5000000, 10000000, -kNativeLimit, 2 * kNativeLimit},
      {"wholly beyond the right end", 20000, 50, kNativeLimit, 0},
      {"wholly beyond the left end", -40000, 100, -kNativeLimit, 0},
      {"a negative extent is none", 10, -5, 10, 0},
      {"past 32 bits", std::int64_t{1} << 40, 10, kNativeLimit, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const widgets::NativeSpan s = CutToNativeRange(row.start, row.extent);
    EXPECT_EQ(s.start, row.want_start);
    EXPECT_EQ(s.extent, row.want_extent);
    // Both edges fit a signed 16-bit coordinate, the extent an unsigned one.
    EXPECT_GE(s.start, -32768);
    EXPECT_LE(s.start + s.extent, 32767);
    EXPECT_LE(s.extent, 65535);
  }
}

namespace {

// 24 px a digit, 10 px any other character (a UTF-8 sequence counts once).
struct Advances {
  std::int64_t operator()(std::size_t i, std::size_t n) const {
    ++calls;
    const char c = (*text)[i];
    return n == 1 && c >= '0' && c <= '9' ? 24 : 10;
  }
  const std::string* text;
  mutable long calls = 0;
};

}  // namespace

TEST(VisibleRun, GivesExactlyTheCharactersThatMeetTheRange) {
  const std::string digits = "0123456789";  // 240 px
  struct Row {
    const char* name;
    std::int64_t x, from, to;
    std::size_t begin, end;
    std::int64_t run_x;
  };
  const Row rows[] = {
      {"all inside", 100, 0, 1000, 0, 10, 100},
      {"cut on the right inside a character", 100, 0, 150, 0, 3, 100},
      {"a range ending on a cell edge leaves the next one out", 100, 0, 148, 0, 2, 100},
      {"cut on the left inside a character", 100, 130, 1000, 1, 10, 124},
      {"a range starting on a cell edge leaves the one before out", 100, 124, 1000, 1, 10, 124},
      {"a window in the middle", 100, 200, 230, 4, 6, 196},
      {"near the right end: found from the end", 100, 300, 330, 8, 10, 292},
      {"text wholly right of the range", 500, 0, 400, 10, 10, 0},
      {"text wholly left of the range", 0, 240, 400, 10, 10, 0},
      {"an empty range", 100, 150, 150, 10, 10, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Advances a{&digits};
    const TextRun run = VisibleRun(digits, row.x, 240, row.from, row.to, a);
    EXPECT_EQ(run.begin, row.begin);
    EXPECT_EQ(run.end, row.end);
    if (!run.empty()) {
      EXPECT_EQ(run.x, row.run_x);
    }
  }
}

TEST(VisibleRun, MultiByteCharactersAreNeverSplit) {
  const std::string text = "верно12";  // five 2-byte letters, 10 px each, then 48 px
  Advances a{&text};
  // From the left: the third letter starts at byte 4, 20 px in.
  TextRun run = VisibleRun(text, 0, 98, 25, 35, a);
  EXPECT_EQ(run.begin, 4u);
  EXPECT_EQ(run.end, 8u);
  EXPECT_EQ(run.x, 20);
  // From the right end: the last letter and the first digit.
  run = VisibleRun(text, 0, 98, 45, 60, a);
  EXPECT_EQ(run.begin, 8u);
  EXPECT_EQ(run.end, 11u);
  EXPECT_EQ(run.x, 40);
}

TEST(VisibleRun, ALongLabelCostsOnlyWhatShows) {
  // A 100,000-digit answer at 540 px, the window 895 px wide.
  const std::string answer(100000, '7');
  const std::int64_t width = 24 * 100000;
  struct Row {
    const char* name;
    std::int64_t x;
    std::size_t begin, end;
  };
  const Row rows[] = {
      {"left-aligned from inside the window", 540, 0, 15},  // 540 + 15 * 24 = 900
      {"right-aligned, ending inside the window", 700 - width, 100000 - 30, 100000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Advances a{&answer};
    const TextRun run = VisibleRun(answer, row.x, width, 0, 895, a);
    EXPECT_EQ(run.begin, row.begin);
    EXPECT_EQ(run.end, row.end);
    EXPECT_LT(a.calls, 100);
  }
}

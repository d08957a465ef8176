// Auto-size rules of labels, with fixed metrics.
#include "control_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fixed_metrics.h"

using widgets::Align;
using widgets::LabelModel;
using widgets::Rect;

namespace {

// Drives LabelModel and ShapeModel through their setters and checks the bounds and repaint areas
// that result. The fixed metrics give 24 px a digit and 55 px a line, so expected numbers can be
// worked out by hand. The auto-size tests read the bounds back directly, the observer tests
// collect what a change reports, and the measuring test counts the text handed to the metrics. The
// repaint tables share one path: build a model, run the row's change under Reports, then compare
// the outcome as text through Describe.
const FixedMetrics kMetrics;
// The em of 48 px is two 24 px digits wide, which is why one em of slack in the repaint tables
// reaches back over two digits.
constexpr widgets::FontSpec kFont{"Times New Roman", 48};

// The box spans 100 to 153, so a right-aligned label must end at 153 whatever its width. Its width
// of 53 and height of 22 match no measured text here, so a size that came from measuring can be
// told from one left as built.
LabelModel MakeLabel(Align align, bool auto_size, const char* caption) {
  return LabelModel(kMetrics, Rect{100, 48, 53, 22}, kFont, align, auto_size, true, caption);
}

}  // namespace

TEST(LabelAutoSize, FollowsTheCaptionFromItsFixedEdge) {
  struct Row {
    const char* name;
    Align align;
    const char* caption;
    int left, width;
  };
  // Right-aligned rows subtract the new width from the fixed edge: "123" is 3 * 24 = 72 wide, so
  // left becomes 153 - 72 = 81. Centred text keeps left at 100, just as left-aligned text does.
  const Row rows[] = {
      {"left aligned grows to the right", Align::Left, "123", 100, 72},
      {"centred grows to the right", Align::Center, "123", 100, 72},
      {"right aligned keeps its right edge", Align::Right, "123", 153 - 72, 72},
      {"right aligned shrinks towards its right edge", Align::Right, "1", 153 - 24, 24},
      {"empty caption measures as a space", Align::Left, "", 100, 12},
      {"empty right-aligned caption", Align::Right, "", 153 - 12, 12},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Created fixed at the design size, then switched on: measured at once.
    LabelModel label = MakeLabel(row.align, false, "55");
    // "55" would measure 48, so 53 shows that a label built with auto-size off keeps the width it
    // was given.
    EXPECT_EQ(label.Width(), 53);
    label.SetAutoSize(true);
    EXPECT_EQ(label.Width(), 48);
    label.SetCaption(row.caption);
    EXPECT_EQ(label.Left(), row.left);
    EXPECT_EQ(label.Width(), row.width);
    // The height goes from the built 22 to one 55 px line even for an empty caption, while the top
    // stays put: growth is downwards.
    EXPECT_EQ(label.Height(), 55);
    EXPECT_EQ(label.Top(), 48);
  }
}

TEST(LabelAutoSize, OffKeepsTheSizeAndWrittenWidthsHoldUntilTheNextMeasure) {
  LabelModel label = MakeLabel(Align::Center, true, "12");
  // Built with auto-size on, the label is measured in its constructor: 53 has already become 2 *
  // 24 = 48.
  EXPECT_EQ(label.Width(), 48);

  label.SetAutoSize(false);
  EXPECT_EQ(label.Width(), 48);
  label.SetCaption("12345");  // fixed: the text is cut, the width stays
  EXPECT_EQ(label.Width(), 48);

  label.SetAutoSize(true);
  // The caption set while the size was fixed is measured now: 5 * 24 = 120.
  EXPECT_EQ(label.Width(), 120);
  label.SetWidth(200);  // holds while the caption does not change
  EXPECT_EQ(label.Width(), 200);
  label.SetCaption("12345");  // the same text: no re-measure
  EXPECT_EQ(label.Width(), 200);
  // A caption that differs triggers the measure again, and the written 200 gives way to 24.
  label.SetCaption("1");
  EXPECT_EQ(label.Width(), 24);
}

TEST(LabelObserver, HearsEveryVisibleChangeOnce) {
  LabelModel label = MakeLabel(Align::Right, true, "верно");
  int changes = 0;
  widgets::Repaint last;
  label.SetObserver([&](const widgets::Repaint& repaint) {
    ++changes;
    last = repaint;
  });
  // Taken before the change, because the right-aligned label gets a new left and width with the
  // next caption.
  const Rect start = label.Bounds();
  label.SetCaption("ошибка");
  EXPECT_EQ(changes, 1);
  // The text moved left: both its old and new places are repainted.
  ASSERT_EQ(last.count, 2u);
  EXPECT_EQ(last.areas[0].left, start.left);
  EXPECT_EQ(last.areas[0].width, start.width);
  EXPECT_EQ(last.areas[1].left, label.Left());
  label.SetCaption("ошибка");
  // The same caption again must stay silent, so the count remains at 1; the repeated colour below
  // follows the same rule.
  EXPECT_EQ(changes, 1);
  label.SetFontColor({255, 0, 0});
  EXPECT_EQ(changes, 2);
  label.SetFontColor({255, 0, 0});
  EXPECT_EQ(changes, 2);
  // Same measured size, other text: still repainted.
  LabelModel digits = MakeLabel(Align::Left, true, "12");
  int digit_changes = 0;
  digits.SetObserver([&](const widgets::Repaint&) { ++digit_changes; });
  digits.SetCaption("34");
  EXPECT_EQ(digit_changes, 1);
}

TEST(LabelNaturalWidth, ALongAnswerKeepsItsExactWidth) {
  LabelModel label(kMetrics, Rect{518, 48, 48, 55}, kFont, Align::Center, true, true, "");
  std::string answer;
  constexpr int kDigits = 100000;
  for (int i = 0; i < kDigits; ++i) {
    answer += static_cast<char>('1' + i % 9);
    label.SetCaption(answer);
  }
  EXPECT_EQ(label.Width(), 24 * kDigits);
  EXPECT_EQ(label.ExactNaturalWidth(), 24 * kDigits);
  EXPECT_EQ(label.Left(), 518);
  // Cut back to a prefix, one digit or many.
  for (std::size_t length : {99999u, 99000u, 50001u, 128u, 127u, 1u}) {
    SCOPED_TRACE(length);
    label.SetCaption(answer.substr(0, length));
    EXPECT_EQ(label.Width(), 24 * static_cast<int>(length));
  }
}

TEST(LabelNaturalWidth, EveryOtherChangeMeasuresAfresh) {
  // Each step's width must equal that of a label given the caption at once.
  struct Row {
    const char* name;
    bool auto_size;  // during the steps
    // Applied in order to one label, so a step depends on the caption left by the one before. The
    // list must not be empty, since the end of the test reads its last entry.
    std::vector<const char*> captions;
  };
  const Row rows[] = {
      {"digits appended", true, {"1", "12", "123", "1234"}},
      {"cleared, then typed again", true, {"123", "", "4", "45"}},
      {"replaced by a shorter text", true, {"12345", "5", "56"}},
      {"cut back to a prefix", true, {"12345", "123", "1234", "1"}},
      {"a multi-byte caption cut back", true, {"ошибка", "ошиб", "ошибк"}},
      {"replaced by a text of the same length", true, {"123", "789", "7890"}},
      {"a text that is not an extension", true, {"12", "312", "3124"}},
      {"appended to a non-digit caption", true, {"верно", "верно!", "ошибка"}},
      {"grown while fixed, then switched on", false, {"1", "12", "123"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LabelModel label = MakeLabel(Align::Left, row.auto_size, "");
    for (const char* caption : row.captions) {
      SCOPED_TRACE(caption);
      label.SetCaption(caption);
      // Built with the caption already in place, so its width owes nothing to earlier captions and
      // can serve as the reference.
      const LabelModel fresh = MakeLabel(Align::Left, true, caption);
      EXPECT_EQ(label.NaturalWidth(), fresh.Width());
      // With auto-size off the label keeps its built width of 53, so only the natural width can be
      // compared during the steps.
      if (row.auto_size) {
        EXPECT_EQ(label.Width(), fresh.Width());
      }
    }
    // For the row that grew while fixed, this is where the width catches up: "123" takes it from
    // 53 to 72.
    label.SetAutoSize(true);
    EXPECT_EQ(label.Width(), MakeLabel(Align::Left, true, row.captions.back()).Width());
  }
}

namespace {

struct Area {
  int left, top, width, height;
};

// Runs `change` on a model and returns every report it made, in order.
template <class Model>
std::vector<std::vector<Area>> Reports(Model& model, const std::function<void(Model&)>& change) {
  std::vector<std::vector<Area>> reports;
  model.SetObserver([&](const widgets::Repaint& r) {
    // Opens an entry even when the report has no areas, so an empty report is not mistaken for
    // silence.
    reports.emplace_back();
    // Only the first r.count areas belong to the report.
    for (std::size_t i = 0; i < r.count; ++i) {
      reports.back().push_back(
          {r.areas[i].left, r.areas[i].top, r.areas[i].width, r.areas[i].height});
    }
  });
  change(model);
  // The observer refers to the local list, so it has to be detached before this function returns.
  model.SetObserver(nullptr);
  return reports;
}

// Turns reports into one string, so a mismatch prints readable rectangles. One area gives "[
// {172,48,72,55} ]", a report without areas gives "[ ]", and no report at all gives an empty
// string.
std::string Describe(const std::vector<std::vector<Area>>& reports) {
  std::string out;
  for (const auto& report : reports) {
    out += "[";
    for (const Area& a : report) {
      out += " {" + std::to_string(a.left) + "," + std::to_string(a.top) + "," +
             std::to_string(a.width) + "," + std::to_string(a.height) + "}";
    }
    out += " ]";
  }
  return out;
}

}  // namespace

// A label repaints what differs from how it was last shown: a transparent
// label its text's old and new places (one em of slack on each side, for
// glyphs that stray from their cells, cut to its bounds), a white label its
// old and new bounds. 24 px a digit, an em of 48 px, 55 px a line.
TEST(LabelRepaint, OnlyWhatDiffersFromTheLastReport) {
  using Change = std::function<void(LabelModel&)>;
  struct Row {
    const char* name;
    Align align;
    bool auto_size, transparent;
    Rect bounds;
    const char* caption;
    Change change;
    std::vector<std::vector<Area>> reports;
  };
  const Rect fixed_wide{100, 48, 200, 55};
  const Row rows[] = {
      {"a digit appended: the old text and the new",
       Align::Left,
       true,
       true,
       {100, 48, 53, 22},
       "12345",
       [](LabelModel& l) { l.SetCaption("123456"); },
       {{{100, 48, 120, 55}, {100, 48, 144, 55}}}},
      {"cut back to a prefix: the old text and the new",
       Align::Left,
       true,
       true,
       {100, 48, 53, 22},
       "12345",
       [](LabelModel& l) { l.SetCaption("123"); },
       {{{100, 48, 120, 55}, {100, 48, 72, 55}}}},
      {"the first digit of an empty caption",
       Align::Left,
       true,
       true,
       {100, 48, 53, 22},
       "",
       [](LabelModel& l) { l.SetCaption("1"); },
       {{{100, 48, 24, 55}}}},
      {"a white label grown in place: its old and new bounds",
       Align::Left,
       true,
       false,
       {100, 48, 53, 22},
       "12345",
       [](LabelModel& l) { l.SetCaption("123456"); },
       {{{100, 48, 120, 55}, {100, 48, 144, 55}}}},
      {"a centred text moved: its old and new places",
       Align::Center,
       false,
       true,
       fixed_wide,
       "12",
       [](LabelModel& l) { l.SetCaption("123"); },
       {{{128, 48, 144, 55}, {116, 48, 168, 55}}}},
      {"a white label's text moved: its whole bounds",
       Align::Center,
       false,
       false,
       fixed_wide,
       "12",
       [](LabelModel& l) { l.SetCaption("123"); },
       {{{100, 48, 200, 55}, {100, 48, 200, 55}}}},
      {"a new colour: its whole bounds",
       Align::Left,
       false,
       true,
       fixed_wide,
       "12",
       [](LabelModel& l) {
         l.SetFontColor({255, 0, 0});
       },
       {{{100, 48, 200, 55}, {100, 48, 200, 55}}}},
      {"the same text written back in a batch: nothing",
       Align::Center,
       false,
       true,
       fixed_wide,
       "12",
       [](LabelModel& l) {
         const widgets::ChangeBatch batch;
         l.SetCaption("");
         l.SetCaption("12");
       },
       {{}}},
      {"in-between sizes in a batch: one report, from the first to the last",
       Align::Center,
       false,
       true,
       {100, 48, 360, 55},
       "12",
       [](LabelModel& l) {
         const widgets::ChangeBatch outer;
         {
           const widgets::ChangeBatch inner;
           l.SetAutoSize(true);
         }
         l.SetAutoSize(false);
         l.SetWidth(384);
       },
       {{{208, 48, 144, 55}, {220, 48, 144, 55}}}},
      {"a label widened far: the text's old place and its new one, not the whole width",
       Align::Center,
       false,
       true,
       {100, 48, 48, 55},
       "12",
       [](LabelModel& l) { l.SetWidth(100000); },
       {{{100, 48, 48, 55}, {50028, 48, 144, 55}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LabelModel label(kMetrics, row.bounds, kFont, row.align, row.auto_size, row.transparent,
                     row.caption);
    // Shown once as it is: the form's first paint.
    label.SetFontColor({1, 2, 3});
    const auto reports = Reports<LabelModel>(label, row.change);
    EXPECT_EQ(Describe(reports), Describe(row.reports));
  }
}

TEST(ShapeRepaint, ABarRepaintsTheEndThatMoved) {
  using widgets::ShapeModel;
  using Change = std::function<void(ShapeModel&)>;
  struct Row {
    const char* name;
    ShapeModel::Kind kind;
    Change change;
    std::vector<std::vector<Area>> reports;
  };
  // The bar runs from 100 to 220 and is 2 px high. Growing to 144 repaints from 220 - 2 = 218 to
  // 244, and shrinking to 96 repaints from 196 - 2 = 194 to 220, 26 px both times.
  const Row rows[] = {
      {"grown: from a bar height before the old end to the new one",
       ShapeModel::Kind::Bar,
       [](ShapeModel& s) { s.SetWidth(144); },
       {{{218, 98, 26, 2}}}},
      {"shrunk: from a bar height before the new end to the old one",
       ShapeModel::Kind::Bar,
       [](ShapeModel& s) { s.SetWidth(96); },
       {{{194, 98, 26, 2}}}},
      {"moved: both places",
       ShapeModel::Kind::Bar,
       [](ShapeModel& s) { s.SetLeft(50); },
       {{{100, 98, 120, 2}, {50, 98, 120, 2}}}},
      {"a counter frame: both bounds",
       ShapeModel::Kind::RoundFrame,
       [](ShapeModel& s) { s.SetWidth(144); },
       {{{100, 98, 120, 2}, {100, 98, 144, 2}}}},
      {"in a batch, back where it was: nothing",
       ShapeModel::Kind::Bar,
       [](ShapeModel& s) {
         const widgets::ChangeBatch batch;
         s.SetWidth(0);
         s.SetWidth(120);
       },
       {{}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // No first paint is needed here, unlike for the labels: the bounds given at construction
    // already count as the old place.
    ShapeModel shape({100, 98, 120, 2}, row.kind);
    const auto reports = Reports<ShapeModel>(shape, row.change);
    EXPECT_EQ(Describe(reports), Describe(row.reports));
  }
}

// Auto-size rules of labels, with fixed metrics.
#include "control_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixed_metrics.h"

using widgets::Align;
using widgets::LabelModel;
using widgets::Rect;

namespace {

const FixedMetrics kMetrics;
constexpr widgets::FontSpec kFont{"Times New Roman", 48};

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
    EXPECT_EQ(label.Width(), 53);
    label.SetAutoSize(true);
    EXPECT_EQ(label.Width(), 48);
    label.SetCaption(row.caption);
    EXPECT_EQ(label.Left(), row.left);
    EXPECT_EQ(label.Width(), row.width);
    EXPECT_EQ(label.Height(), 55);
    EXPECT_EQ(label.Top(), 48);
  }
}

TEST(LabelAutoSize, OffKeepsTheSizeAndWrittenWidthsHoldUntilTheNextMeasure) {
  LabelModel label = MakeLabel(Align::Center, true, "12");
  EXPECT_EQ(label.Width(), 48);

  label.SetAutoSize(false);
  EXPECT_EQ(label.Width(), 48);
  label.SetCaption("12345");  // fixed: the text is cut, the width stays
  EXPECT_EQ(label.Width(), 48);

  label.SetAutoSize(true);
  EXPECT_EQ(label.Width(), 120);
  label.SetWidth(200);  // holds while the caption does not change
  EXPECT_EQ(label.Width(), 200);
  label.SetCaption("12345");  // the same text: no re-measure
  EXPECT_EQ(label.Width(), 200);
  label.SetCaption("1");
  EXPECT_EQ(label.Width(), 24);
}

TEST(LabelObserver, HearsEveryVisibleChangeOnce) {
  LabelModel label = MakeLabel(Align::Right, true, "верно");
  int changes = 0;
  Rect before_last;
  label.SetObserver([&](const Rect& before) {
    ++changes;
    before_last = before;
  });
  const Rect start = label.Bounds();
  label.SetCaption("ошибка");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(before_last.left, start.left);
  label.SetCaption("ошибка");
  EXPECT_EQ(changes, 1);
  label.SetFontColor({255, 0, 0});
  EXPECT_EQ(changes, 2);
  label.SetFontColor({255, 0, 0});
  EXPECT_EQ(changes, 2);
  // Same measured size, other text: still repainted.
  LabelModel digits = MakeLabel(Align::Left, true, "12");
  int digit_changes = 0;
  digits.SetObserver([&](const Rect&) { ++digit_changes; });
  digits.SetCaption("34");
  EXPECT_EQ(digit_changes, 1);
}

namespace {

// Fixed metrics that count how many characters they were asked to measure.
class CountingMetrics : public FixedMetrics {
 public:
  int TextWidth(const widgets::FontSpec& font, const std::string& text) const override {
    measured += text.size();
    return FixedMetrics::TextWidth(font, text);
  }
  mutable std::size_t measured = 0;
};

}  // namespace

TEST(LabelNaturalWidth, AGrowingCaptionIsMeasuredOnlyByWhatWasAdded) {
  CountingMetrics metrics;
  LabelModel label(metrics, Rect{518, 48, 48, 55}, kFont, Align::Center, true, true, "");
  std::string answer;
  constexpr int kDigits = 100000;
  metrics.measured = 0;
  for (int i = 0; i < kDigits; ++i) {
    answer += static_cast<char>('1' + i % 9);
    label.SetCaption(answer);
  }
  // One character per key: constant work whatever the length. A whole
  // re-measure per key would be five billion characters.
  EXPECT_EQ(metrics.measured, static_cast<std::size_t>(kDigits));
  EXPECT_EQ(label.Width(), 24 * kDigits);
  EXPECT_EQ(label.ExactNaturalWidth(), 24 * kDigits);
  EXPECT_EQ(label.Left(), 518);

  // Cut back to a prefix, one digit or many: measured from a nearby mark,
  // never from the start.
  for (std::size_t length : {99999u, 99000u, 50001u, 128u, 127u, 1u}) {
    SCOPED_TRACE(length);
    metrics.measured = 0;
    label.SetCaption(answer.substr(0, length));
    EXPECT_EQ(label.Width(), 24 * static_cast<int>(length));
    EXPECT_LE(metrics.measured, 128u);
  }
}

TEST(LabelNaturalWidth, EveryOtherChangeMeasuresAfresh) {
  // Each step's width must equal that of a label given the caption at once.
  struct Row {
    const char* name;
    bool auto_size;  // during the steps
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
      const LabelModel fresh = MakeLabel(Align::Left, true, caption);
      EXPECT_EQ(label.NaturalWidth(), fresh.Width());
      if (row.auto_size) {
        EXPECT_EQ(label.Width(), fresh.Width());
      }
    }
    label.SetAutoSize(true);
    EXPECT_EQ(label.Width(), MakeLabel(Align::Left, true, row.captions.back()).Width());
  }
}

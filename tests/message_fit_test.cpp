// Fitting the error box's message to the screen, with fixed metrics: 24 px a
// digit, 12 px a space, 20 px any other byte (so "…", three bytes, is 60 px).
#include "message_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixed_metrics.h"

using widgets::FitMessage;
using widgets::FittedMessage;

namespace {

const FixedMetrics kMetrics;
constexpr widgets::FontSpec kFont{"Arial", 13};
const std::string kEllipsis = "\xE2\x80\xA6";

// The separator depends on the text so far, not on the line's position: an empty first line leaves
// no "|" behind, and no lines at all read the same as one empty line.
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += (out.empty() ? "" : "|") + line;
  return out;
}

std::string NotValid(const std::string& digits) {
  return "'" + digits + "' is not a valid integer value.";
}

}  // namespace

TEST(FitMessage, AMessageThatFitsIsShownAsItStands) {
  struct Row {
    const char* name;
    std::string message;
    int max_width, max_lines;
    std::string lines;  // joined with "|"
  };
  // The widths follow from the fixed metrics. "ab cd" is 4 x 20 + 12 = 92 px, so it fits in 92 and
  // breaks in 91. In the last row "'123' is" takes 20 + 72 + 20 + 12 + 40 = 164 px, and " not"
  // would bring it to 236, past 200.
  const Row rows[] = {
      {"one line", "ab cd", 200, 3, "ab cd"},
      {"exactly as wide as the line", "ab cd", 92, 1, "ab cd"},
      {"breaks at the space, which is not shown", "ab cd", 91, 2, "ab|cd"},
      {"fills each line before breaking", "aa bb cc dd", 112, 3, "aa bb|cc dd"},
      {"a word wider than a line is broken between characters", "abcdefg", 60, 3, "abc|def|g"},
      {"a long word starts on a line of its own", "x abcdefg", 60, 4, "x|abc|def|g"},
      {"a long word's end shares its line with what follows", "abcd e", 60, 2, "abc|d e"},
      {"a line break always breaks", "ab\ncd", 200, 2, "ab|cd"},
      {"an empty message", "", 200, 1, ""},
      {"a line too narrow for one character still shows it", "ab", 5, 2, "a|b"},
      {"the error for an empty answer", NotValid(""), 2000, 1, NotValid("")},
      {"the error, wrapped", NotValid("123"), 200, 5, "'123' is|not a|valid|integer|value."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const FittedMessage fit =
        FitMessage(kMetrics, kFont, row.message, row.max_width, row.max_lines);
    EXPECT_EQ(Joined(fit.lines), row.lines);
    EXPECT_FALSE(fit.shortened);
    // The reported width is that of the widest line, not the width allowed; for the empty message
    // it is 0.
    int widest = 0;
    for (const std::string& line : fit.lines)
      widest = std::max(widest, kMetrics.TextWidth(kFont, line));
    EXPECT_EQ(fit.width, widest);
  }
}

// Takes the shortened message apart at the ellipsis and checks three things: the head is a
// beginning of the message, the tail is an end of it, and one more digit would not have fitted.
TEST(FitMessage, ALongQuotedAnswerLosesItsMiddleOnly) {
  struct Row {
    const char* name;
    std::size_t digits;
    int max_width, max_lines;
  };
  const Row rows[] = {
      {"one pixel too narrow for the whole message", 13, 891, 1},
      {"a 2,000-digit answer in ten lines", 2000, 1200, 10},
      {"a 100,000-digit answer in sixty lines", 100000, 1200, 60},
      {"a 100,000-digit answer in one line", 100000, 1200, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string digits;
    // The digits run 1 to 9 over and over, so a piece taken from a slightly wrong place does not
    // match, as it would if they were all alike.
    for (std::size_t i = 0; i < row.digits; ++i) digits += static_cast<char>('1' + i % 9);
    const std::string message = NotValid(digits);
    const FittedMessage fit = FitMessage(kMetrics, kFont, message, row.max_width, row.max_lines);
    ASSERT_TRUE(fit.shortened);
    ASSERT_LE(fit.lines.size(), static_cast<std::size_t>(row.max_lines));
    // The lines are joined without a separator, so a run of digits broken over several lines can
    // be compared in one piece.
    std::string shown;
    for (const std::string& line : fit.lines) {
      EXPECT_LE(kMetrics.TextWidth(kFont, line), row.max_width) << line;
      shown += line;
    }
    // The quote's beginning and end survive, around one "…".
    const std::size_t cut = shown.find(kEllipsis);
    ASSERT_NE(cut, std::string::npos);
    EXPECT_EQ(shown.find(kEllipsis, cut + 1), std::string::npos);
    const std::string head = shown.substr(0, cut);
    const std::string tail = shown.substr(cut + kEllipsis.size());
    ASSERT_EQ(head.substr(0, 2), "'1");
    // The head starts with the opening quote, which the answer lacks: the comparison skips one
    // character of the head and counts one less.
    EXPECT_EQ(digits.compare(0, head.size() - 1, head, 1), 0) << head;
    const std::string end = "' is not a valid integer value.";
    // Spaces at breaks are not shown; compare the end with them taken out.
    const auto squeezed = [](std::string t) {
      t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
      return t;
    };
    const std::string tail_end = squeezed(tail), want_end = squeezed(end);
    // Keeps the subtraction in the next line from going below zero.
    ASSERT_GE(tail_end.size(), want_end.size());
    EXPECT_EQ(tail_end.substr(tail_end.size() - want_end.size()), want_end);
    // What comes before the closing quote is the digits kept after the cut; they must be the last
    // ones of the answer.
    const std::string tail_digits = tail.substr(0, tail.find('\''));
    EXPECT_EQ(digits.compare(digits.size() - tail_digits.size(), tail_digits.size(), tail_digits),
              0);
    // As few characters go as the lines allow: the larger half is the
    // beginning, and keeping one character more would not fit.
    const std::size_t head_digits = head.size() - 1, kept = head_digits + tail_digits.size();
    // An odd digit goes to the beginning: of 7 kept, 4 stand before the cut and 3 after it.
    EXPECT_EQ(head_digits, (kept + 1) / 2);
    const std::size_t more = kept + 1;
    // Builds the message by hand with one digit more, split by the same rule: 8 digits give 4 and
    // 4. If this fitted, FitMessage would have cut more than it had to.
    const std::string one_more = "'" + digits.substr(0, (more + 1) / 2) + kEllipsis +
                                 digits.substr(digits.size() - more / 2) + end;
    EXPECT_TRUE(FitMessage(kMetrics, kFont, one_more, row.max_width, row.max_lines).shortened)
        << "kept " << kept;
  }
}

TEST(FitMessage, WithoutAQuoteTheWholeMessageLosesItsMiddle) {
  const std::string message(1000, 'x');  // 20 px each
  // Fifteen letters are the most that fit. After 8 letters (160 px) the 60 px ellipsis passes 200
  // and moves whole to the second line, where 7 letters fill the other 140 px. A sixteenth would
  // need a third line.
  const FittedMessage fit = FitMessage(kMetrics, kFont, message, 200, 2);
  ASSERT_TRUE(fit.shortened);
  // Ten a line; "…" takes the room of three, and the beginning keeps the
  // larger half.
  EXPECT_EQ(Joined(fit.lines), "xxxxxxxx|" + kEllipsis + "xxxxxxx");
}

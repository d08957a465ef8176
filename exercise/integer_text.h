// Conversions between numbers and the texts the drill shows or reads back.
// The answer is read back from text, so the parse must refuse exactly what a
// 32-bit conversion would refuse and say so in the message the pupil sees.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace exercise {

// Result of reading a text as a signed 32-bit integer: either a value or the
// message that the error box shows (without its closing full stop).
struct IntegerConversion {
  std::optional<std::int32_t> value;
  std::string error;

  bool ok() const { return value.has_value(); }
};

// A refused conversion, for a caller that lets it reach the error box.
class ConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Accepts a non-empty string of decimal digits up to 2147483647 inclusive.
// Anything else (empty, too large, a non-digit) is refused with
// "'<text>' is not a valid integer value"; a large value never wraps.
IntegerConversion StrToInt(const std::string& text);

// Plain decimal text: no sign for the values the drill shows, no grouping.
std::string IntToStr(std::int64_t value);

}  // namespace exercise

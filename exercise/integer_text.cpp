// Text <-> integer conversions of the drill.
#include "integer_text.h"

#include <limits>

namespace exercise {

IntegerConversion StrToInt(const std::string& text) {
  IntegerConversion result;
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  std::int64_t value = 0;
  bool valid = !text.empty();
  for (char c : text) {
    if (c < '0' || c > '9') {
      valid = false;
      break;
    }
    value = value * 10 + (c - '0');
    // Stop before the 64-bit accumulator could itself overflow on a long text.
    if (value > kMax) {
      valid = false;
      break;
    }
  }
  if (valid) {
    result.value = static_cast<std::int32_t>(value);
  } else {
    result.error = "'" + text + "' is not a valid integer value";
  }
  return result;
}

std::string IntToStr(std::int64_t value) {
  return std::to_string(value);
}

}  // namespace exercise

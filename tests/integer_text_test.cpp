// Text-to-integer conversion at its limits, and the error box's full stop.
#include "integer_text.h"

#include <gtest/gtest.h>

#include <string>

using exercise::StrToInt;

// The last row has 13 digits yet is accepted: the value decides, not the length of the text.
TEST(StrToInt, AcceptsDigitsUpToTheLargest32BitValue) {
  struct Row {
    const char* name;
    std::string text;
    std::int32_t want;
  };
  const Row rows[] = {
      {"one digit", "7", 7},
      {"zeros inside", "100", 100},
      {"largest value", "2147483647", 2147483647},
      {"leading zeros still one value", "0002147483647", 2147483647},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto r = StrToInt(row.text);
    // Stops the test here on a refusal, since the next line dereferences the value.
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r.value, row.want);
    EXPECT_EQ(r.error, "");
  }
}

// 4294967296 is 2 to the 32nd, which a conversion cut to 32 bits would take for 0. "-5" would fit
// the result type but is refused, as only digits count. The error quotes the text unchanged, even
// when empty.
TEST(StrToInt, RefusesWithTheTextQuoted) {
  struct Row {
    const char* name;
    std::string text;
  };
  const Row rows[] = {
      {"empty", ""},
      {"one above the largest", "2147483648"},
      {"ten digits far above", "9999999999"},
      {"eleven digits", "12345678901"},
      {"wraps exactly to zero in 32 bits", "4294967296"},
      {"too long for 64 bits", "123456789012345678901234567890"},
      {"not a digit", "12a"},
      {"a sign", "-5"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto r = StrToInt(row.text);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error, "'" + row.text + "' is not a valid integer value");
  }
}

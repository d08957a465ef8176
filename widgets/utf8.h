// Walking UTF-8 text a character at a time, for every part of the program
// that measures, cuts or changes the case of a caption.
#pragma once

#include <cstddef>
#include <string>

namespace widgets {

inline bool IsUtf8Continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// Byte length of the character that starts at text[i], from its lead byte
// and cut at the text's end; a stray continuation byte counts as one.
inline std::size_t Utf8CharLength(const std::string& text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  const std::size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return n < text.size() - i ? n : text.size() - i;
}

// Where the character that ends at byte `i` (0 < i) starts.
inline std::size_t Utf8PreviousStart(const std::string& text, std::size_t i) {
  std::size_t j = i - 1;
  while (j > 0 && i - j < 4 && IsUtf8Continuation(static_cast<unsigned char>(text[j]))) --j;
  return j;
}

// The character boundary at or before byte `i`.
inline std::size_t Utf8BoundaryBefore(const std::string& text, std::size_t i) {
  while (i > 0 && i < text.size() && IsUtf8Continuation(static_cast<unsigned char>(text[i]))) --i;
  return i;
}

// The character boundary at or after byte `i`.
inline std::size_t Utf8BoundaryAfter(const std::string& text, std::size_t i) {
  while (i < text.size() && IsUtf8Continuation(static_cast<unsigned char>(text[i]))) ++i;
  return i;
}

// The code point of the valid sequence at text[i] and its length; 0 when
// the byte there starts none.
inline std::size_t Utf8Decode(const std::string& text, std::size_t i, char32_t& cp) {
  const auto c = static_cast<unsigned char>(text[i]);
  const std::size_t len = c < 0x80           ? 1
                          : (c >> 5) == 0x6  ? 2
                          : (c >> 4) == 0xE  ? 3
                          : (c >> 3) == 0x1E ? 4
                                             : 0;
  if (len == 0 || i + len > text.size()) return 0;
  cp = len == 1 ? c : c & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) {
    const auto d = static_cast<unsigned char>(text[i + k]);
    if (!IsUtf8Continuation(d)) return 0;
    cp = (cp << 6) | (d & 0x3F);
  }
  return len;
}

inline void Utf8Append(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace widgets

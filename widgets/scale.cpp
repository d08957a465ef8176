// The window's screen-density scale: dpi to quarter steps, design pixels to
// device pixels, the desktop's Xft.dpi, and the step that fits the screen.
#include "scale.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace widgets {

namespace {

int ClampToInt(long long v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A resource value that is a plain decimal number (digits, optionally a point
// and more digits), rounded half up to a whole number, or -1. Parsed by hand:
// strtod would follow the locale's decimal separator.
long long WholeNumber(const char* begin, const char* end) {
  constexpr long long kTooLarge = 1000000000;
  long long whole = 0;
  const char* p = begin;
  for (; p < end && IsDigit(*p); ++p) {
    if (whole < kTooLarge) whole = whole * 10 + (*p - '0');
  }
  const bool had_digits = p > begin;
  if (p < end && *p == '.') {
    ++p;
    const char* fraction = p;
    while (p < end && IsDigit(*p)) ++p;
    if (!had_digits && p == fraction) return -1;  // a lone "."
    if (p > fraction && *fraction >= '5') ++whole;
  } else if (!had_digits) {
    return -1;
  }
  while (p < end && IsBlank(*p)) ++p;
  return p == end ? whole : -1;
}

}  // namespace

Scale ScaleFromDpi(int dpi) {
  // Nearest quarter of dpi / 96 is the nearest whole number of 24 dpi steps.
  const long long quarters = (static_cast<long long>(dpi) + 12) / 24;
  return Scale::FromQuarters(ClampToInt(quarters));
}

int ScaleValue(int design_px, Scale s) {
  const long long product = static_cast<long long>(design_px) * s.Quarters();
  const long long rounded = product >= 0 ? (product + 2) / 4 : -((-product + 2) / 4);
  return ClampToInt(rounded);
}

int XftDpiFromResources(const char* resource_manager) {
  constexpr int kDefault = 96;
  if (resource_manager == nullptr) return kDefault;
  static const char kName[] = "Xft.dpi";
  constexpr std::size_t kNameLength = sizeof kName - 1;
  long long found = -1;
  bool seen = false;
  const char* line = resource_manager;
  while (*line != '\0') {
    const char* end = std::strchr(line, '\n');
    if (end == nullptr) end = line + std::strlen(line);
    const char* p = line;
    while (p < end && IsBlank(*p)) ++p;
    const char* name = p;
    while (p < end && *p != ':') ++p;
    if (p < end) {  // a "name: value" line; comments ("!") and others have no match below
      const char* name_end = p;
      while (name_end > name && IsBlank(name_end[-1])) --name_end;
      if (static_cast<std::size_t>(name_end - name) == kNameLength &&
          std::memcmp(name, kName, kNameLength) == 0) {
        const char* value = p + 1;
        while (value < end && IsBlank(*value)) ++value;
        found = WholeNumber(value, end);
        seen = true;
      }
    }
    line = *end == '\0' ? end : end + 1;
  }
  if (!seen || found < 1 || found > kMaxXftDpi) return kDefault;
  return static_cast<int>(found);
}

Scale FitScale(Scale wanted, int client_w_at_1x, int client_h_at_1x, int work_w, int work_h,
               const FrameAtScale& frame) {
  if (work_w <= 0 || work_h <= 0) return wanted;
  // Above (4 work + 2) / client quarters the client alone is too large, so
  // the search starts there at most: a wild dpi costs no long loop.
  long long start = wanted.Quarters();
  if (client_w_at_1x > 0) start = std::min(start, (4LL * work_w + 2) / client_w_at_1x);
  if (client_h_at_1x > 0) start = std::min(start, (4LL * work_h + 2) / client_h_at_1x);
  for (int quarters = static_cast<int>(start); quarters > Scale().Quarters(); --quarters) {
    const Scale s = Scale::FromQuarters(quarters);
    const FrameSize border = frame ? frame(s) : FrameSize{};
    const long long outer_w = static_cast<long long>(ScaleValue(client_w_at_1x, s)) + border.width;
    const long long outer_h = static_cast<long long>(ScaleValue(client_h_at_1x, s)) + border.height;
    if (outer_w <= work_w && outer_h <= work_h) return s;
  }
  return Scale();
}

Rect ScaleRect(const Rect& design, Scale s) {
  return {ScaleValue(design.left, s), ScaleValue(design.top, s), ScaleValue(design.width, s),
          ScaleValue(design.height, s)};
}

FontSpec ScaleFont(const FontSpec& design, Scale s) {
  return {design.face, ScaleValue(design.pixels, s)};
}

int LineWidth(Scale s) {
  return ScaleValue(1, s);
}

ShapeLines BarLines(int height, Scale s) {
  const int line = LineWidth(s);
  // The design height the bar was scaled from, to the nearest pixel.
  const int design = (height * 4 + s.Quarters() / 2) / s.Quarters();
  const int inner = std::min(height - 2 * line, ScaleValue(design - 2, s));
  return {line, std::max(0, inner)};
}

}  // namespace widgets

// The text widths the design's layout is built on, which the real fonts must
// give on either platform (the metric twins of the design's faces included).
#pragma once

#include <vector>

#include "control_model.h"

struct DesignWidth {
  const char* name;
  widgets::FontSpec font;
  const char* text;
  int width;
};

inline const std::vector<DesignWidth>& DesignWidths() {
  static const std::vector<DesignWidth> rows = {
      {"two digits", {"Times New Roman", 48}, "12", 48},
      {"one digit", {"Times New Roman", 48}, "7", 24},
      {"plus", {"Times New Roman", 48}, "+", 27},
      {"low line", {"Times New Roman", 48}, "_", 24},
      {"equals", {"Times New Roman", 48}, "=", 27},
  };
  return rows;
}

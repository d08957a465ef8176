// Text metrics of the form's fonts as the layout's worked example gives them:
// 24 px a digit, "+" and "=" 27 px, "_" 24 px, a space 12 px, 55 px a line.
#pragma once

#include <string>

#include "control_model.h"

class FixedMetrics : public widgets::TextMetrics {
 public:
  int TextWidth(const widgets::FontSpec&, const std::string& text) const override {
    int width = 0;
    for (char c : text) {
      if (c >= '0' && c <= '9')
        width += 24;
      else if (c == '+' || c == '=')
        width += 27;
      else if (c == '_')
        width += 24;
      else if (c == ' ')
        width += 12;
      else
        width += 20;
    }
    return width;
  }
  int LineHeight(const widgets::FontSpec&) const override { return 55; }
};

// Measuring and placing label text.
#include "label_text.h"

#include <map>
#include <utility>

namespace widgets {

// Picks the caption characters to draw and their pen position, using ASCII advances shared by
// every CharAdvances of the same face and pixel size.
CharAdvances::CharAdvances(const FontSpec& font, Measure measure) : measure_(std::move(measure)) {
  static std::map<std::pair<std::string, int>, std::array<int, 128>> cache;
  auto [it, added] = cache.try_emplace({std::string(font.face), font.pixels});
  if (added) it->second.fill(-1);
  // Map elements never move, so this pointer stays valid when later fonts are added.
  ascii_ = &it->second;
}

int CharAdvances::operator()(const std::string& text, std::size_t i, std::size_t n) const {
  const auto c = static_cast<unsigned char>(text[i]);
  // Anything outside ASCII is measured again on each call.
  if (n != 1 || c >= 128) return measure_(text.data() + i, n);
  int& a = (*ascii_)[c];
  if (a < 0) a = measure_(text.data() + i, 1);
  return a;
}

TextRun VisibleLabelRun(const LabelModel& model, std::int64_t origin_x, std::int64_t clip_from,
                        std::int64_t clip_to, const CharAdvances& advance) {
  const std::string& text = model.Caption();
  // VisibleRun may walk backwards from x + tw, so tw must equal the sum of the advances.
  const std::int64_t tw = model.ExactNaturalWidth();
  const std::int64_t x = PenX(model.Alignment(), origin_x + model.Left(), model.Width(), tw);
  const int em = model.Font().pixels;
  return VisibleRun(text, x, tw, clip_from - em, clip_to + em,
                    [&](std::size_t i, std::size_t n) { return advance(text, i, n); });
}

}  // namespace widgets

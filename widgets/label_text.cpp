// Placing label text.
#include "label_text.h"

namespace widgets {

TextRun VisibleLabelRun(const LabelModel& model, std::int64_t origin_x, std::int64_t clip_from,
                        std::int64_t clip_to) {
  const std::string& text = model.Caption();
  const std::int64_t tw = model.ExactNaturalWidth();
  const std::int64_t x = PenX(model.Alignment(), origin_x + model.Left(), model.Width(), tw);
  const int em = model.Font().pixels;
  const CharAdvances& advances = model.Metrics().Advances(model.Font());
  return VisibleRun(text, x, tw, clip_from - em, clip_to + em,
                    [&](std::size_t i, std::size_t n) { return advances.Of(text, i, n); });
}

}  // namespace widgets

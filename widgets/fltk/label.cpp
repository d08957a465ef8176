// Labels on FLTK: transparent or white, text hanging from the top edge.
#include <FL/fl_draw.H>

#include <cstdint>

#include "fonts.h"
#include "label_text.h"
#include "native.h"
#include "x11_view.h"

namespace widgets {

Label::Label(Container& parent, const TextMetrics& metrics, Rect bounds, FontSpec font, Align align,
             bool auto_size, bool transparent, const std::string& caption)
    : model_(metrics, bounds, font, align, auto_size, transparent, caption) {
  impl_ = CreateIn<Impl>(parent, model_);
}

Label::~Label() {
  delete impl_;
}

Label::Impl::Impl(LabelModel& model) : Fl_Widget(0, 0, 0, 0), model_(model) {
  Follow(*this, model_);
}

void Label::Impl::draw() {
  PushClip(*this);
  if (!model_.Transparent()) {
    fl_color(FL_WHITE);
    fl_rectf(x(), y(), w(), h());
  }
  const std::string& text = model_.Caption();
  if (!text.empty()) {
    UseFont(model_.Font());
    // The text is placed from the model's exact geometry, not from the
    // widget's bounds, which may be cut (see native_range.h); only the
    // characters that can show are sent.
    int ox = 0, oy = 0;
    ParentOrigin(*this, ox, oy);
    int cx = 0, cy = 0, cw = 0, ch = 0;
    fl_clip_box(x(), y(), w(), h(), cx, cy, cw, ch);
    const TextRun run = VisibleLabelRun(model_, ox, cx, std::int64_t{cx} + cw);
    // Text hangs from the label's top edge, as the form draws it.
    if (cw > 0 && ch > 0 && !run.empty()) {
      UseFont(model_.Font());
      const Rgb c = model_.FontColor();
      fl_color(fl_rgb_color(c.r, c.g, c.b));
      fl_draw(text.c_str() + run.begin, static_cast<int>(run.end - run.begin),
              static_cast<int>(run.x), y() + Baseline());
    }
  }
  fl_pop_clip();
}

}  // namespace widgets

// Labels on Win32: transparent or white, text hanging from the top edge.
#include <string>

#include "fonts.h"
#include "label_text.h"
#include "native.h"
#include "win32_scene.h"

namespace widgets {

Label::Label(Container& parent, const TextMetrics& metrics, Rect bounds, FontSpec font, Align align,
             bool auto_size, bool transparent, const std::string& caption)
    : model_(metrics, bounds, font, align, auto_size, transparent, caption) {
  impl_ = new Impl(model_, parent.ContainerImpl());
}

Label::~Label() {
  delete impl_;
}

Label::Impl::Impl(LabelModel& model, Container::Impl& parent) : model(model), parent(parent) {
  parent.Add(this);
  parent.Invalidate(model.Bounds());
  // The model says what to repaint: where a transparent label was, what
  // lay under it must show again.
  model.SetObserver([this](const Repaint& repaint) {
    for (std::size_t i = 0; i < repaint.count; ++i) this->parent.Invalidate(repaint.areas[i]);
  });
}

Label::Impl::~Impl() {
  model.SetObserver(nullptr);
  parent.Invalidate(model.Bounds());
  parent.Remove(this);
}

void Label::Impl::Paint(HDC dc, POINT origin) {
  const RECT rc = InWindow(origin, model.Bounds());
  if (rc.right <= rc.left || rc.bottom <= rc.top) return;
  // The text is cut at the label's edges.
  IntersectClipRect(dc, rc.left, rc.top, rc.right, rc.bottom);
  const std::string& text = model.Caption();
  const Palette& palette = parent.ColoursAt(model.Bounds());
  const LabelColours colours = LabelColoursFor(palette, model.FontColor());
  if (colours.own_ground && !text.empty()) {
    Fill(dc, rc, colours.ground);
  } else if (!model.Transparent()) {
    Fill(dc, rc, palette.ground);
  }
  if (text.empty()) return;
  SelectObject(dc, FontFor(model.Font()));
  SetTextColor(dc, colours.text);
  // Placed from the model's exact geometry, not from the cut rectangle;
  // only the characters that can show are drawn.
  RECT clip{};
  GetClipBox(dc, &clip);
  const TextRun run = VisibleLabelRun(model, origin.x, clip.left, clip.right);
  if (run.empty()) return;
  const std::wstring shown = Widen(text.substr(run.begin, run.end - run.begin));
  // Text hangs from the label's top edge.
  TextOutW(dc, static_cast<int>(run.x), rc.top, shown.c_str(), static_cast<int>(shown.size()));
}

}  // namespace widgets

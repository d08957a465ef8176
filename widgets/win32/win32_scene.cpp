// The scene: containers' items, their stacking, hit-testing and
// invalidation, and the drawing helpers the controls share.
#include "win32_scene.h"

#include <algorithm>
#include <cstdint>

#include "native.h"
#include "native_range.h"
#include "round_frame.h"

namespace widgets {

RECT InWindow(POINT origin, const Rect& r) {
  const NativeSpan across = CutToNativeRange(std::int64_t{origin.x} + r.left, r.width);
  const NativeSpan down = CutToNativeRange(std::int64_t{origin.y} + r.top, r.height);
  return RECT{across.start, down.start, across.start + across.extent, down.start + down.extent};
}

void Fill(HDC dc, const RECT& rc, COLORREF colour) {
  SetDCBrushColor(dc, colour);
  FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

int LineHeight(HDC dc) {
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  return tm.tmHeight;
}

void DrawRoundFrame(HDC dc, int x, int y, int w, int h, int ellipse, int line, COLORREF fill,
                    COLORREF outline) {
  const RoundFrameRuns runs = RoundFrame(w, h, ellipse, line);
  const auto draw = [&](const std::vector<PixelRun>& list, COLORREF colour) {
    for (const PixelRun& r : list) {
      Fill(dc, RECT{x + r.from, y + r.row, x + r.to + 1, y + r.row + 1}, colour);
    }
  };
  draw(runs.fill, fill);
  draw(runs.outline, outline);
}

POINT Container::Impl::Origin() const {
  if (parent == nullptr) return POINT{0, 0};
  const POINT o = parent->Origin();
  return POINT{o.x + bounds.left, o.y + bounds.top};
}

void Container::Impl::Remove(Item* item) {
  items.erase(std::remove(items.begin(), items.end(), item), items.end());
}

void Container::Impl::Invalidate(const Rect& r) const {
  if (form == nullptr || form->hwnd == nullptr || r.width <= 0 || r.height <= 0) return;
  const RECT rc = InWindow(Origin(), r);
  InvalidateRect(form->hwnd, &rc, FALSE);
}

void Container::Impl::PaintChildren(HDC dc) const {
  const POINT o = Origin();
  SavedDc keep(dc);
  IntersectClipRect(dc, o.x, o.y, o.x + bounds.width, o.y + bounds.height);
  for (bool windowed : {false, true}) {
    for (Item* item : items) {
      if (item->Windowed() != windowed) continue;
      // A press repaints a few small rectangles: what lies outside them is
      // not drawn at all.
      const RECT rc = InWindow(o, item->Bounds());
      if (RectVisible(dc, &rc) == FALSE) continue;
      SavedDc each(dc);
      item->Paint(dc, o);
    }
  }
}

PushButton::Impl* Container::Impl::ButtonAt(POINT p) const {
  const POINT o = Origin();
  const auto inside = [&](const Rect& r) {
    const RECT rc = InWindow(o, r);
    return PtInRect(&rc, p) != FALSE;
  };
  // Group boxes lie above the plain controls, and take every press on them.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if ((*it)->Windowed() && inside((*it)->Bounds())) {
      return static_cast<GroupBox::Impl*>(*it)->container.ButtonAt(p);
    }
  }
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (auto* button = dynamic_cast<PushButton::Impl*>(*it); button != nullptr) {
      if (inside(button->Bounds())) return button;
    }
  }
  return nullptr;
}

}  // namespace widgets

// The scene: containers' items, their stacking, hit-testing and
// invalidation, and the drawing helpers the controls share.
#include "win32_scene.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "native.h"
#include "native_range.h"
#include "round_frame.h"

namespace widgets {

// Places items in window pixels, using one conversion for invalidating, painting and hit-testing
// so that they agree on where a control lies. Containers pass an origin down to their items, plain
// items are painted before windowed ones, and ButtonAt searches in the reverse order.
// KeptThemedPart draws a themed part straight at first use; Keep then builds bitmaps from it, and
// later Draw calls copy those until size, part, state or theme generation changes.
RECT InWindow(POINT origin, const Rect& r) {
  // The sum is made in 64 bits, so a far-off origin plus offset cannot overflow before it is cut
  // to range.
  const NativeSpan across = CutToNativeRange(std::int64_t{origin.x} + r.left, r.width);
  const NativeSpan down = CutToNativeRange(std::int64_t{origin.y} + r.top, r.height);
  return RECT{across.start, down.start, across.start + across.extent, down.start + down.extent};
}

void Fill(HDC dc, const RECT& rc, COLORREF colour) {
  // The stock DC brush takes its colour from the DC, so there is no brush to create or delete for
  // each fill.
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
  const RoundFrameRects blocks = RoundFrameBlocks(w, h, ellipse, line);
  const auto draw = [&](const std::vector<PixelRect>& list, COLORREF colour) {
    SetDCBrushColor(dc, colour);
    const auto brush = static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
    for (const PixelRect& r : list) {
      const RECT rc{x + r.x, y + r.y, x + r.x + r.w, y + r.y + r.h};
      FillRect(dc, &rc, brush);
    }
  };
  draw(blocks.fill, fill);
  draw(blocks.outline, outline);
}

POINT Container::Impl::Origin() const {
  // The outermost container is the client area itself, so its own bounds add nothing; each nested
  // one adds its left and top.
  if (parent == nullptr) return POINT{0, 0};
  const POINT o = parent->Origin();
  return POINT{o.x + bounds.left, o.y + bounds.top};
}

void Container::Impl::Remove(Item* item) {
  items.erase(std::remove(items.begin(), items.end(), item), items.end());
}

void Container::Impl::Invalidate(const Rect& r) const {
  if (form == nullptr || form->hwnd == nullptr || r.width <= 0 || r.height <= 0) return;
  // A child draws nothing outside its container (see PaintChildren): a long
  // answer runs far past the board, and the controls beside the board must
  // not be drawn again for it.
  const POINT o = Origin();
  RECT rc = InWindow(o, r);
  rc.left = std::max<LONG>(rc.left, o.x);
  rc.top = std::max<LONG>(rc.top, o.y);
  rc.right = std::min<LONG>(rc.right, o.x + bounds.width);
  rc.bottom = std::min<LONG>(rc.bottom, o.y + bounds.height);
  form->Invalidate(rc);
}

void Container::Impl::PaintChildren(HDC dc) const {
  const POINT o = Origin();
  SavedDc keep(dc);
  const RECT inside{o.x, o.y, o.x + bounds.width, o.y + bounds.height};
  IntersectClipRect(dc, inside.left, inside.top, inside.right, inside.bottom);
  for (bool windowed : {false, true}) {
    for (Item* item : items) {
      if (item->Windowed() != windowed) continue;
      // A press repaints a few small rectangles: what lies outside them is
      // not drawn at all.
      RECT rc = InWindow(o, item->Bounds());
      rc = RECT{std::max(rc.left, inside.left), std::max(rc.top, inside.top),
                std::min(rc.right, inside.right), std::min(rc.bottom, inside.bottom)};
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
    // Items are painted in creation order, so the search runs backwards to meet the topmost first.
    // The box's answer is final even when it is null: a plain button hidden beneath a box is not
    // pressed through it.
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

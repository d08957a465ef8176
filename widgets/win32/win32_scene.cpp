// The scene: containers' items, their stacking, hit-testing and
// invalidation, and the drawing helpers the controls share.
#include "win32_scene.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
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
  // Each fill is a call into the system: only the blocks that reach the
  // clip are drawn, a press repaints a few small rectangles.
  RECT clip{};
  if (GetClipBox(dc, &clip) == NULLREGION) return;
  const RoundFrameRects blocks = RoundFrameBlocks(w, h, ellipse, line);
  const auto draw = [&](const std::vector<PixelRect>& list, COLORREF colour) {
    SetDCBrushColor(dc, colour);
    const auto brush = static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
    for (const PixelRect& r : list) {
      const RECT rc{x + r.x, y + r.y, x + r.x + r.w, y + r.y + r.h};
      // Right and bottom edges are exclusive, so a block that only touches the clip's edge counts
      // as outside.
      if (rc.top >= clip.bottom || rc.bottom <= clip.top || rc.left >= clip.right ||
          rc.right <= clip.left) {
        continue;
      }
      FillRect(dc, &rc, brush);
    }
  };
  draw(blocks.fill, fill);
  draw(blocks.outline, outline);
}

void KeptThemedPart::Drop() {
  for (auto [dc, bitmap, saved] : {std::tuple{rows_dc_, rows_, rows_saved_},
                                   std::tuple{columns_dc_, columns_, columns_saved_}}) {
    if (dc == nullptr) continue;
    // A bitmap still selected into a DC cannot be deleted, so the DC's former one goes back first.
    SelectObject(dc, saved);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  rows_dc_ = columns_dc_ = nullptr;
  rows_ = columns_ = nullptr;
  band_ = 0;
  direct_ = whole_ = unkept_ = false;
}

// Finds how deep the part's border is and keeps either the four border strips or, where they would
// meet, the whole drawing. If the working DC or bitmap cannot be made, direct_ is set and Draw
// asks the theme each time.
void KeptThemedPart::Build(HDC dc, HTHEME theme, int part, int state) {
  const int w = width_, h = height_;
  // Drawn once whole, in the target's own format, so that the bands are the
  // very pixels a direct drawing gives.
  HDC whole_dc = CreateCompatibleDC(dc);
  HBITMAP whole = CreateCompatibleBitmap(dc, w, h);
  if (whole_dc == nullptr || whole == nullptr) {
    if (whole != nullptr) DeleteObject(whole);
    if (whole_dc != nullptr) DeleteDC(whole_dc);
    direct_ = true;
    return;
  }
  HGDIOBJ whole_saved = SelectObject(whole_dc, whole);
  const RECT all{0, 0, w, h};
  Fill(whole_dc, all, RGB(255, 255, 255));
  DrawThemeBackground(theme, whole_dc, part, state, &all, nullptr);
  // GetDIBits requires that the bitmap is not selected into a DC. It is selected again afterwards,
  // because both outcomes below need whole_dc to hold it.
  SelectObject(whole_dc, whole_saved);

  // How far in the part draws: its deepest pixel that is not white.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  int band = 0;
  if (GetDIBits(whole_dc, whole, 0, static_cast<UINT>(h), pixels.data(), &info, DIB_RGB_COLORS) ==
      h) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if ((pixels[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF) == 0xFFFFFF) continue;
        // The depth of a pixel is its distance to the nearest edge, counted from 1: in a 100 x 80
        // part, the pixel at x 2, y 10 gives min(2, 10, 97, 69) + 1 = 3.
        band = std::max(band, std::min({x, y, w - 1 - x, h - 1 - y}) + 1);
      }
    }
  } else {
    band = h;  // unreadable: draw directly
  }
  SelectObject(whole_dc, whole);
  if (2 * band >= std::min(w, h)) {
    // It fills its middle: the whole drawing is what is kept.
    rows_dc_ = whole_dc;
    rows_ = whole;
    rows_saved_ = whole_saved;
    whole_ = true;
    return;
  }
  if (band > 0) {
    const auto keep = [&](int bw, int bh, HDC* out_dc, HBITMAP* out, HGDIOBJ* saved) {
      *out_dc = CreateCompatibleDC(dc);
      *out = CreateCompatibleBitmap(dc, bw, bh);
      *saved = SelectObject(*out_dc, *out);
    };
    // The strips are stored in pairs: top above bottom, left beside right. For a 200 x 100 part
    // with a band of 3, the rows bitmap is 200 x 6 and the columns bitmap 6 x 94, as the rows
    // already hold the corners.
    keep(w, 2 * band, &rows_dc_, &rows_, &rows_saved_);
    keep(2 * band, h - 2 * band, &columns_dc_, &columns_, &columns_saved_);
    BitBlt(rows_dc_, 0, 0, w, band, whole_dc, 0, 0, SRCCOPY);
    BitBlt(rows_dc_, 0, band, w, band, whole_dc, 0, h - band, SRCCOPY);
    BitBlt(columns_dc_, 0, 0, band, h - 2 * band, whole_dc, 0, band, SRCCOPY);
    BitBlt(columns_dc_, band, 0, band, h - 2 * band, whole_dc, w - band, band, SRCCOPY);
    band_ = band;
  }
  SelectObject(whole_dc, whole_saved);
  DeleteObject(whole);
  DeleteDC(whole_dc);
}

// Returns true only when the part was drawn straight and is still to be kept, which tells the
// caller to arrange a Keep. If none has come by the next matching Draw, that call builds the
// bitmaps itself.
bool KeptThemedPart::Draw(HDC dc, const RECT& rc, HTHEME theme, int part, int state,
                          unsigned generation) {
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  if (w <= 0 || h <= 0) return false;
  if (w != width_ || h != height_ || part != part_ || state != state_ ||
      generation != generation_) {
    Drop();
    width_ = w;
    height_ = h;
    part_ = part;
    state_ = state;
    generation_ = generation;
    unkept_ = true;
    DrawThemeBackground(theme, dc, part, state, &rc, nullptr);
    return true;
  }
  Keep(dc, theme);
  if (direct_) {
    DrawThemeBackground(theme, dc, part, state, &rc, nullptr);
    return false;
  }
  if (whole_) {
    BitBlt(dc, rc.left, rc.top, w, h, rows_dc_, 0, 0, SRCCOPY);
    return false;
  }
  const int b = band_;
  // A band of 0 means the part drew only white. Here, as with the strips below, the middle is left
  // untouched, so the caller must have painted the white ground first.
  if (b == 0) return false;
  BitBlt(dc, rc.left, rc.top, w, b, rows_dc_, 0, 0, SRCCOPY);
  BitBlt(dc, rc.left, rc.bottom - b, w, b, rows_dc_, 0, b, SRCCOPY);
  BitBlt(dc, rc.left, rc.top + b, b, h - 2 * b, columns_dc_, 0, 0, SRCCOPY);
  BitBlt(dc, rc.right - b, rc.top + b, b, h - 2 * b, columns_dc_, b, 0, SRCCOPY);
  return false;
}

void KeptThemedPart::Keep(HDC dc, HTHEME theme) {
  // The flag makes repeated calls cheap: only the first Keep after a straight drawing builds
  // anything.
  if (!unkept_) return;
  unkept_ = false;
  Build(dc, theme, part_, state_);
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
      // Cut to the container first, so an item damaged only in its hidden overhang is skipped.
      rc = RECT{std::max(rc.left, inside.left), std::max(rc.top, inside.top),
                std::min(rc.right, inside.right), std::min(rc.bottom, inside.bottom)};
      if (form != nullptr ? !form->Damaged(rc) : RectVisible(dc, &rc) == FALSE) continue;
      // Items narrow the clip and select fonts and colours without undoing it; a saved state for
      // each keeps that from reaching the next item.
      SavedDc each(dc);
      item->Paint(dc, o);
    }
  }
}

void Container::Impl::KeepThemedParts(HDC dc, HTHEME theme) const {
  for (Item* item : items) {
    if (!item->Windowed()) continue;
    // The cast relies on group boxes being the only items whose Windowed() is true; another
    // windowed type would break it here and in ButtonAt.
    auto* box = static_cast<GroupBox::Impl*>(item);
    box->themed_frame.Keep(dc, theme);
    box->container.KeepThemedParts(dc, theme);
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

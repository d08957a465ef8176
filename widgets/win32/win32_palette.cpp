// The form's colours under the system's colour scheme.
#include "win32_palette.h"

#include "contrast.h"
#include "native.h"

namespace widgets {

namespace {

Rgb ToRgb(COLORREF c) {
  return Rgb{GetRValue(c), GetGValue(c), GetBValue(c)};
}

}  // namespace

bool Palette::operator==(const Palette& o) const {
  return high_contrast == o.high_contrast && ground == o.ground && text == o.text &&
         frame == o.frame && highlight == o.highlight && highlight_text == o.highlight_text;
}

Palette SystemPalette() {
  HIGHCONTRASTW hc{};
  hc.cbSize = sizeof hc;
  Palette p;
  if (SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0) == FALSE ||
      (hc.dwFlags & HCF_HIGHCONTRASTON) == 0) {
    return p;
  }
  p.high_contrast = true;
  p.ground = GetSysColor(COLOR_WINDOW);
  p.text = GetSysColor(COLOR_WINDOWTEXT);
  p.frame = p.text;
  p.highlight = GetSysColor(COLOR_HIGHLIGHT);
  p.highlight_text = GetSysColor(COLOR_HIGHLIGHTTEXT);
  return p;
}

LabelColours LabelColoursFor(const Palette& palette, Rgb design) {
  const COLORREF own = RGB(design.r, design.g, design.b);
  if (!palette.high_contrast) return LabelColours{own};
  if (design == Rgb{0, 0, 0}) return LabelColours{palette.text};
  // A colour that carries meaning (the verdict's) stays where it can be read.
  if (StandsOut(design, ToRgb(palette.ground))) return LabelColours{own};
  return LabelColours{palette.highlight_text, true, palette.highlight};
}

const Palette& Container::Impl::Colours() const {
  static const Palette design;
  return form != nullptr ? form->palette : design;
}

const Palette& Container::Impl::ColoursAt(const Rect& r) const {
  static const Palette design;
  const Palette& colours = Colours();
  if (!colours.high_contrast) return colours;
  // The exercise line is written on the picture's board: in the system's
  // light text it would vanish there.
  for (const Item* item : items) {
    const auto* picture = dynamic_cast<const JpegImage::Impl*>(item);
    if (picture == nullptr) continue;
    const Rect& p = picture->Bounds();
    if (r.left >= p.left && r.top >= p.top && r.right() <= p.right() &&
        r.top + r.height <= p.top + p.height) {
      return design;
    }
  }
  return colours;
}

void Form::Impl::OnColoursChanged() {
  const Palette now = SystemPalette();
  if (now == palette) return;
  const bool contrast_changed = now.high_contrast != palette.high_contrast;
  palette = now;
  // No themed looks in high contrast: the classic ones take the system's colours.
  if (contrast_changed) OnThemeChanged();
  if (IsWindowVisible(hwnd)) InvalidateRect(hwnd, nullptr, FALSE);
}

}  // namespace widgets

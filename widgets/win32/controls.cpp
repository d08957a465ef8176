// The controls on Win32, drawn by their form: group boxes, speed buttons,
// labels, bars and frames, and the illustration.
#include "native.h"

#include <vsstyle.h>
#include <vssym32.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <utility>

#include "jpeg.h"
#include "native_range.h"

namespace widgets {

namespace {

// Parent-relative bounds in window pixels, cut to what GDI can address: a
// label's model may be millions of pixels wide (see native_range.h).
RECT InWindow(POINT origin, const Rect& r) {
  // The sum is taken in 64 bits because an origin plus a far-off left could overflow an int before
  // the cut is made. An origin of 10 and a left of 8 hand the cut a span that starts at 18.
  const NativeSpan across = CutToNativeRange(std::int64_t{origin.x} + r.left, r.width);
  const NativeSpan down = CutToNativeRange(std::int64_t{origin.y} + r.top, r.height);
  return RECT{across.start, down.start, across.start + across.extent, down.start + down.extent};
}

// The stock DC brush takes its colour from the DC, so there is no brush to create or delete for
// each colour. FillRect leaves out the right and bottom edges, so rectangles that share an edge do
// not overlap.
void Fill(HDC dc, const RECT& rc, COLORREF colour) {
  SetDCBrushColor(dc, colour);
  FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// Keeps a DC's clip and selections for the span of one control's drawing.
class SavedDc {
 public:
  explicit SavedDc(HDC dc) : dc_(dc), saved_(SaveDC(dc)) {}
  // Goes back to the exact level that SaveDC returned, which drops the clip, font and text colour
  // set since. This is why the Paint methods below can select a font and never put the old one
  // back.
  ~SavedDc() { RestoreDC(dc_, saved_); }
  // A copy would restore the same saved level a second time.
  SavedDc(const SavedDc&) = delete;
  SavedDc& operator=(const SavedDc&) = delete;

 private:
  HDC dc_;
  int saved_;
};

// Measures whatever font is selected in the DC, so the caller must select its font first.
int LineHeight(HDC dc) {
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  return tm.tmHeight;
}

}  // namespace

// ---- containers --------------------------------------------------------

POINT Container::Impl::Origin() const {
  // The outermost container is the window's own ground and starts at 0, 0; each container below it
  // adds its left and top. A box at 20, 30 holding another at 5, 6 gives the inner one an origin
  // of 25, 36.
  if (parent == nullptr) return POINT{0, 0};
  const POINT o = parent->Origin();
  return POINT{o.x + bounds.left, o.y + bounds.top};
}

// Keeps the order of the remaining items, which decides both what is painted over what and which
// one a press finds first. An item that is not in the list changes nothing.
void Container::Impl::Remove(Item* item) {
  items.erase(std::remove(items.begin(), items.end(), item), items.end());
}

// The rectangle is relative to this container. Controls call this from their constructors, when
// the form may have no window yet, and then there is nothing to repaint. FALSE leaves the
// background unerased.
void Container::Impl::Invalidate(const Rect& r) const {
  if (form == nullptr || form->hwnd == nullptr || r.width <= 0 || r.height <= 0) return;
  const RECT rc = InWindow(Origin(), r);
  InvalidateRect(form->hwnd, &rc, FALSE);
}

void Container::Impl::PaintChildren(HDC dc) const {
  const POINT o = Origin();
  SavedDc keep(dc);
  // Children are cut at the container's edges; since the clip is only ever intersected, a nested
  // container can never draw outside the ones around it.
  IntersectClipRect(dc, o.x, o.y, o.x + bounds.width, o.y + bounds.height);
  // Two passes, plain controls first and group boxes second, so that a box covers a label even if
  // the label was added later. ButtonAt searches in the reverse of this order, and the two must
  // stay in step.
  for (bool windowed : {false, true}) {
    for (Item* item : items) {
      if (item->Windowed() != windowed) continue;
      // Each item gets its own saved state, because buttons and labels narrow the clip while they
      // paint and the next sibling would otherwise be cut by it.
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
      // The cast is unchecked: it holds only as long as no item but a group box answers true to
      // Windowed().
      return static_cast<GroupBox::Impl*>(*it)->container.ButtonAt(p);
    }
  }
  // Searched from the end, so that of two overlapping buttons the one painted last takes the
  // press. Labels, shapes and pictures are passed over and do not keep a press from a button they
  // cover.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (auto* button = dynamic_cast<PushButton::Impl*>(*it); button != nullptr) {
      if (inside(button->Bounds())) return button;
    }
  }
  return nullptr;
}

// ---- group boxes -------------------------------------------------------

GroupBox::GroupBox(Container& parent, Rect bounds, FontSpec font, const std::string& title)
    : bounds_(bounds), font_(font), title_(title) {
  impl_ = new Impl(*this, parent.ContainerImpl());
  // From here on, controls built with this box as their parent join the box's own container
  // instead of the outer one.
  SetContainerImpl(&impl_->container);
}

GroupBox::~GroupBox() {
  // The children go first: their destructors still invalidate and leave the container, which lives
  // inside impl_.
  DestroyChildren();
  delete impl_;
}

// The place in the list decides the order within a painting pass, so the box leaves the list and
// joins it again. This matters only among group boxes, as they are painted after the plain
// controls in any case.
void GroupBox::PaintAboveSiblings() {
  Container::Impl& parent = impl_->parent;
  parent.Remove(impl_);
  parent.Add(impl_);
  parent.Invalidate(bounds_);
}

GroupBox::Impl::Impl(GroupBox& owner, Container::Impl& parent) : owner(owner), parent(parent) {
  // The form is copied here, not looked up later, so the parent must already know its form when
  // the box is built.
  container.form = parent.form;
  container.parent = &parent;
  container.bounds = owner.Bounds();
  parent.Add(this);
  parent.Invalidate(owner.Bounds());
}

GroupBox::Impl::~Impl() {
  parent.Invalidate(owner.Bounds());
  parent.Remove(this);
}

void GroupBox::Impl::Paint(HDC dc, POINT origin) {
  const RECT rc = InWindow(origin, owner.Bounds());
  Fill(dc, rc, RGB(255, 255, 255));
  SelectObject(dc, FontFor(owner.Font()));
  const std::wstring title = Widen(owner.Title());
  const int th = LineHeight(dc);
  // The frame's top line runs through the middle of the title.
  RECT frame = rc;
  frame.top += th / 2;
  const HTHEME theme = parent.form != nullptr ? parent.form->theme : nullptr;
  COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  if (theme != nullptr) {
    DrawThemeBackground(theme, dc, BP_GROUPBOX, GBS_NORMAL, &frame, nullptr);
    GetThemeColor(theme, BP_GROUPBOX, GBS_NORMAL, TMT_TEXTCOLOR, &text);
  } else {
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  }
  const int tw = TextExtent(dc, title).cx;
  const int tx = rc.left + 8;
  // Wipes the frame line behind the title with 2 pixels to spare on either side, so it must come
  // after the frame and before the text. With the box at 10 and a title 40 wide, the text starts
  // at 18 and the gap runs from 16 to 60.
  Fill(dc, RECT{tx - 2, rc.top, tx + tw + 2, rc.top + th}, RGB(255, 255, 255));
  SetTextColor(dc, text);
  TextOutW(dc, tx, rc.top, title.c_str(), static_cast<int>(title.size()));
  // Last, so that the children lie over the white ground and the frame.
  container.PaintChildren(dc);
}

// ---- speed buttons -----------------------------------------------------

PushButton::PushButton(Container& parent, Rect bounds, FontSpec font, const std::string& caption)
    : bounds_(bounds), font_(font), caption_(caption) {
  impl_ = new Impl(*this, parent.ContainerImpl());
}

PushButton::~PushButton() {
  delete impl_;
}

// Being tracked is not enough: the form's down flag must be set as well, so a button can be
// tracked and still be drawn as raised.
bool PushButton::IsDown() const {
  const Form::Impl* form = impl_->parent.form;
  return form != nullptr && form->tracking == impl_ && form->down;
}

PushButton::Impl::Impl(PushButton& owner, Container::Impl& parent) : owner(owner), parent(parent) {
  parent.Add(this);
  Invalidate();
}

PushButton::Impl::~Impl() {
  if (Form::Impl* form = parent.form) {
    // The form holds plain pointers to the tracked and hovered buttons; left in place, they would
    // point at freed memory.
    if (form->tracking == this) form->tracking = nullptr;
    if (form->hover == this) form->hover = nullptr;
  }
  Invalidate();
  parent.Remove(this);
}

// Uses the same rectangle as Paint, so what is seen is what can be pressed. The right and bottom
// edges are outside: a button at 10 that is 20 wide takes 10 to 29.
bool PushButton::Impl::Contains(POINT window_point) const {
  const RECT rc = InWindow(parent.Origin(), owner.Bounds());
  return PtInRect(&rc, window_point) != FALSE;
}

void PushButton::Impl::Paint(HDC dc, POINT origin) {
  const Form::Impl* form = parent.form;
  const bool pressed = owner.IsDown();
  // While any button is being tracked, none is shown as hot.
  const bool hot = form != nullptr && form->hover == this && form->tracking == nullptr;
  RECT rc = InWindow(origin, owner.Bounds());
  const HTHEME theme = form != nullptr ? form->theme : nullptr;
  COLORREF text = GetSysColor(COLOR_BTNTEXT);
  int shift = 0;
  if (theme != nullptr) {
    const int state = pressed ? PBS_PRESSED : hot ? PBS_HOT : PBS_NORMAL;
    // The themed face has soft corners: the white ground shows through.
    Fill(dc, rc, RGB(255, 255, 255));
    DrawThemeBackground(theme, dc, BP_PUSHBUTTON, state, &rc, nullptr);
    GetThemeColor(theme, BP_PUSHBUTTON, state, TMT_TEXTCOLOR, &text);
  } else {
    RECT face = rc;
    DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
    shift = pressed ? 1 : 0;  // the classic caption sinks with the face
  }
  // Keeps a long caption off the button's one-pixel border.
  IntersectClipRect(dc, rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1);
  SelectObject(dc, FontFor(owner.Font()));
  const std::wstring caption = Widen(owner.Caption());
  const SIZE size = TextExtent(dc, caption);
  const int th = LineHeight(dc);
  SetTextColor(dc, text);
  // A caption 41 wide on a button 75 wide starts 17 pixels in, or 18 when the classic face is
  // pressed. A caption wider than the button gets a negative offset and is cut at both ends.
  TextOutW(dc, rc.left + (rc.right - rc.left - size.cx) / 2 + shift,
           rc.top + (rc.bottom - rc.top - th) / 2 + shift, caption.c_str(),
           static_cast<int>(caption.size()));
}

// ---- labels ------------------------------------------------------------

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
  // Labels are transparent: what lay under the old bounds must show again.
  model.SetObserver([this](const Rect& before) {
    this->parent.Invalidate(before);
    this->parent.Invalidate(this->model.Bounds());
  });
}

Label::Impl::~Impl() {
  // The observer holds a pointer to this object, and the model outlives it, so the link is cut
  // first.
  model.SetObserver(nullptr);
  parent.Invalidate(model.Bounds());
  parent.Remove(this);
}

namespace {

// Advances of single characters in the DC's font; those of ASCII characters
// are asked of the font once per face and size.
class Advances {
 public:
  // The font must already be selected in the DC, since the font passed here serves only as the
  // key. The table is shared by all labels, and ascii_ stays valid as faces are added because a
  // map does not move its entries.
  Advances(HDC dc, const FontSpec& font) : dc_(dc) {
    static std::map<std::pair<std::string, int>, std::array<int, 128>> cache;
    auto [it, added] = cache.try_emplace({std::string(font.face), font.pixels});
    // Minus one marks a width not asked for yet, so that a true width of 0 is still remembered.
    if (added) it->second.fill(-1);
    ascii_ = &it->second;
  }
  int operator()(const std::string& text, std::size_t i, std::size_t n) const {
    const auto c = static_cast<unsigned char>(text[i]);
    // Here i and n are a character's first byte and its length in UTF-8. Longer characters are
    // measured each time, and the check on c also keeps a stray high byte from indexing past the
    // table.
    if (n != 1 || c >= 128) return TextExtent(dc_, Widen(text.substr(i, n))).cx;
    int& a = (*ascii_)[c];
    if (a < 0) a = TextExtent(dc_, std::wstring(1, static_cast<wchar_t>(c))).cx;
    return a;
  }

 private:
  HDC dc_;
  std::array<int, 128>* ascii_;
};

}  // namespace

void Label::Impl::Paint(HDC dc, POINT origin) {
  const RECT rc = InWindow(origin, model.Bounds());
  if (rc.right <= rc.left || rc.bottom <= rc.top) return;
  // The text is cut at the label's edges.
  IntersectClipRect(dc, rc.left, rc.top, rc.right, rc.bottom);
  if (!model.Transparent()) Fill(dc, rc, RGB(255, 255, 255));
  const std::string& text = model.Caption();
  if (text.empty()) return;
  SelectObject(dc, FontFor(model.Font()));
  const Rgb c = model.FontColor();
  SetTextColor(dc, RGB(c.r, c.g, c.b));
  // Placed from the model's exact geometry, not from the cut rectangle.
  const std::int64_t tw = model.ExactNaturalWidth();
  const std::int64_t lw = model.Width();
  std::int64_t tx = std::int64_t{origin.x} + model.Left();
  // A text wider than its label gives a negative shift: 140 in a label of 100 starts 20 pixels
  // left of it when centred and 40 when right-aligned.
  if (model.Alignment() == Align::Center) tx += (lw - tw) / 2;
  if (model.Alignment() == Align::Right) tx += lw - tw;
  // Only the characters that can show are drawn: a glyph's ink may stray
  // past its cell, so the run reaches one em beyond the clip on each side.
  RECT clip{};
  // The clip is by now narrowed to the label and its containers, so a partial repaint draws only
  // the characters near the part being repainted.
  GetClipBox(dc, &clip);
  const int em = model.Font().pixels;
  const Advances advance(dc, model.Font());
  const TextRun run =
      VisibleRun(text, tx, tw, std::int64_t{clip.left} - em, std::int64_t{clip.right} + em,
                 [&](std::size_t i, std::size_t n) { return advance(text, i, n); });
  if (run.empty()) return;
  // The run is given in bytes of the UTF-8 text, so it is cut out before it is widened.
  const std::wstring shown = Widen(text.substr(run.begin, run.end - run.begin));
  // Text hangs from the label's top edge.
  TextOutW(dc, static_cast<int>(run.x), rc.top, shown.c_str(), static_cast<int>(shown.size()));
}

// ---- bars and frames ---------------------------------------------------

Shape::Shape(Container& parent, Rect bounds, ShapeModel::Kind kind) : model_(bounds, kind) {
  impl_ = new Impl(model_, parent.ContainerImpl());
}

Shape::~Shape() {
  delete impl_;
}

Shape::Impl::Impl(ShapeModel& model, Container::Impl& parent) : model(model), parent(parent) {
  parent.Add(this);
  parent.Invalidate(model.Bounds());
  model.SetObserver([this](const Rect& before) {
    this->parent.Invalidate(before);
    this->parent.Invalidate(this->model.Bounds());
  });
}

Shape::Impl::~Impl() {
  // As with labels, the model outlives this object and must not keep an observer that points to
  // it.
  model.SetObserver(nullptr);
  parent.Invalidate(model.Bounds());
  parent.Remove(this);
}

void Shape::Impl::Paint(HDC dc, POINT origin) {
  const RECT rc = InWindow(origin, model.Bounds());
  if (rc.right <= rc.left || rc.bottom <= rc.top) return;
  if (model.ShapeKind() == ShapeModel::Kind::Bar) {
    // A 1-px black outline around a white fill: at 2 px high, a solid line.
    Fill(dc, rc, RGB(0, 0, 0));
    const RECT inner{rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1};
    // An inner rectangle with no height or width is skipped: a bar 5 high gets 3 white rows, one 2
    // high gets none.
    if (inner.right > inner.left && inner.bottom > inner.top) Fill(dc, inner, RGB(255, 255, 255));
    return;
  }
  // Counter frame: white fill, grey outline, corners rounded by an ellipse a
  // quarter of the shorter side across.
  const int w = model.Width(), h = model.Height();
  // A frame of 40 by 20 has corners 5 across. The size comes from the model, not from the cut
  // rectangle.
  DrawRoundRect(dc, rc.left, rc.top, w, h, std::min(w, h) / 4, RGB(255, 255, 255),
                RGB(128, 128, 128));
}

// ---- the illustration --------------------------------------------------

JpegImage::JpegImage(Container& parent, int left, int top, const unsigned char* data,
                     std::size_t size) {
  // Only the header is read here, to learn the size; the pixels wait for the first paint. The
  // compressed bytes are passed on by pointer, so they must stay in place until then.
  const JpegInfo info = ReadJpegHeader(data, size);
  impl_ = new Impl(*this, parent.ContainerImpl(), Rect{left, top, info.width, info.height}, data,
                   size);
}

JpegImage::~JpegImage() {
  delete impl_;
}

JpegImage::Impl::Impl(JpegImage& owner, Container::Impl& parent, Rect bounds,
                      const unsigned char* data, std::size_t size)
    : owner(owner), parent(parent), bounds(bounds), data(data), size(size) {
  parent.Add(this);
  parent.Invalidate(bounds);
}

JpegImage::Impl::~Impl() {
  parent.Remove(this);
  if (image_dc != nullptr) {
    // A bitmap cannot be deleted while it is selected in a DC, so the DC gets its first bitmap
    // back and goes before the image does.
    SelectObject(image_dc, image_saved);
    DeleteDC(image_dc);
  }
  if (image != nullptr) DeleteObject(image);
}

void JpegImage::Impl::Paint(HDC dc, POINT origin) {
  const RECT rc = InWindow(origin, bounds);
  if (!tried) {
    // Decoded once, at the first paint, into a 24-bit DIB that every later
    // paint copies from.
    tried = true;
    owner.NoteDecoded();
    JpegInfo info;
    std::vector<unsigned char> rgb;
    // The decoded size must match the one taken from the header, since the copy below uses bounds
    // for its width and height.
    if (DecodeJpeg(data, size, info, rgb) && info.width == bounds.width &&
        info.height == bounds.height) {
      BITMAPINFO bi{};
      bi.bmiHeader.biSize = sizeof bi.bmiHeader;
      bi.bmiHeader.biWidth = info.width;
      bi.bmiHeader.biHeight = -info.height;  // top-down rows, as libjpeg gives them
      bi.bmiHeader.biPlanes = 1;
      bi.bmiHeader.biBitCount = 24;
      bi.bmiHeader.biCompression = BI_RGB;
      void* bits = nullptr;
      image = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
      if (image != nullptr) {
        // DIB rows are padded to a multiple of 4 bytes: 5 pixels need 15 bytes and take 16. The
        // decoded rows have no padding, so source and target advance by different steps.
        const int stride = (info.width * 3 + 3) & ~3;
        auto* out = static_cast<unsigned char*>(bits);
        for (int y = 0; y < info.height; ++y) {
          const unsigned char* src = &rgb[static_cast<std::size_t>(y) * info.width * 3];
          unsigned char* dst = out + static_cast<std::size_t>(y) * stride;
          for (int x = 0; x < info.width; ++x) {
            dst[3 * x] = src[3 * x + 2];  // DIB rows are blue, green, red
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
          }
        }
        GdiFlush();
        image_dc = CreateCompatibleDC(dc);
        image_saved = SelectObject(image_dc, image);
      }
    }
  }
  if (image_dc != nullptr) {
    BitBlt(dc, rc.left, rc.top, bounds.width, bounds.height, image_dc, 0, 0, SRCCOPY);
  } else {
    // No picture could be made, so its place is filled with white, at this paint and every later
    // one.
    Fill(dc, rc, RGB(255, 255, 255));
  }
}

}  // namespace widgets

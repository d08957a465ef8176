// The main form on Win32: one window class and one window procedure that
// hands each message to a small handler; every control is painted into one
// memory bitmap and shown with one BitBlt, so no press ever flickers.
// clang-format off
#include <windows.h>  // before every other Windows header
// clang-format on

#include <vsstyle.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "application.h"
#include "fonts.h"
#include "native.h"
#include "win32_dpi.h"
#include "win32_library.h"

namespace widgets {

namespace {

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST;
// Where the frame alone, at the screen's density, leaves no room for the
// design's own size, the form goes without it: the whole window stays on
// the screen, and its own button closes it.
constexpr DWORD kBareStyle = WS_POPUP | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kBareExStyle = WS_EX_TOPMOST;
// WM_DPICHANGED (Windows 8.1), which the headers hide for the older systems
// the program still runs on.
constexpr UINT kDpiChanged = 0x02E0;

// Posted to itself when something minimised or maximised the form directly:
// the state is undone once the change is complete.
constexpr UINT kUndoWindowState = WM_APP + 1;

int Centre(int desktop, int outer) {
  return std::max(0, (desktop - outer) / 2);
}

// Where a window of this outer size stands centred on the whole desktop,
// across all monitors.
POINT CentredCorner(int width, int height) {
  return POINT{
      GetSystemMetrics(SM_XVIRTUALSCREEN) + Centre(GetSystemMetrics(SM_CXVIRTUALSCREEN), width),
      GetSystemMetrics(SM_YVIRTUALSCREEN) + Centre(GetSystemMetrics(SM_CYVIRTUALSCREEN), height)};
}

// Asks a theme that draws the caption itself not to draw an icon there
// either (Vista and later; looked up, so that XP runs the program too).
void NoCaptionIcon(HWND hwnd) {
  struct Options {
    DWORD flags, mask;
  };
  constexpr int kNonClient = 1;       // WTA_NONCLIENT
  constexpr DWORD kNoDrawIcon = 0x2;  // WTNCA_NODRAWICON
  using SetAttribute = HRESULT(WINAPI*)(HWND, int, void*, DWORD);
  const auto set =
      LibraryFunction<SetAttribute>(GetModuleHandleW(L"uxtheme.dll"), "SetWindowThemeAttribute");
  if (set == nullptr) return;
  Options options{kNoDrawIcon, kNoDrawIcon};
  set(hwnd, kNonClient, &options, sizeof options);
}

}  // namespace

const wchar_t* FormClassName() {
  static const wchar_t* const name = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // No CS_DBLCLKS: the second press of a double click is a press of its own.
    wc.style = 0;
    wc.lpfnWndProc = Form::Impl::WindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    // No icon: a class icon is drawn on the title bar, dialog frame or not.
    // The taskbar entry and Alt+Tab show the application window's.
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = nullptr;  // everything is painted by WM_PAINT
    wc.lpszClassName = L"FractionsForm";
    RegisterClassExW(&wc);
    return L"FractionsForm";
  }();
  return name;
}

namespace {

// Where the form goes: the middle of the whole desktop.
POINT DesktopCentre() {
  return POINT{GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN) / 2,
               GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN) / 2};
}

// The density of the monitor the form opens on: the system draws the
// form's frame at it, whatever scale the client area takes.
int FormDpi() {
  return DpiAtPoint(DesktopCentre(), TheApplicationWindow().hwnd);
}

// The form's frame: the dialog frame, or none where that would not fit the
// work area even around the design's own size.
struct FormStyle {
  DWORD style, ex_style;
};
FormStyle StyleToFit(int client_width, int client_height) {
  const RECT work = WorkAreaAt(DesktopCentre());
  const SIZE outer = OuterSize(client_width, client_height, kStyle, kExStyle, FormDpi());
  if (outer.cx <= work.right - work.left && outer.cy <= work.bottom - work.top) {
    return FormStyle{kStyle, kExStyle};
  }
  return FormStyle{kBareStyle, kBareExStyle};
}

// The monitor's density, or the largest quarter step below it at which the
// form with its frame fits that monitor's work area.
Scale FormScale(int client_width, int client_height) {
  const RECT work = WorkAreaAt(DesktopCentre());
  const int dpi = FormDpi();
  const FormStyle form = StyleToFit(client_width, client_height);
  const SIZE frame = OuterSize(0, 0, form.style, form.ex_style, dpi);
  return FitScale(ScaleFromDpi(dpi), client_width, client_height, work.right - work.left,
                  work.bottom - work.top, [frame](Scale) {
                    return FrameSize{frame.cx, frame.cy};
                  });
}

}  // namespace

Form::Form(int client_width, int client_height, const std::string& caption)
    : caption_(caption),
      scale_(FormScale(client_width, client_height)),
      impl_(std::make_unique<Impl>(*this, client_width, client_height)) {
  SetContainerImpl(&impl_->container);
}

Form::~Form() {
  impl_->ReleaseAccessible();
  DestroyChildren();
}

Form::Impl::Impl(Form& owner, int design_width, int design_height)
    : owner(owner), design_width(design_width), design_height(design_height) {
  const int client_width = ScaleValue(design_width, owner.WindowScale());
  const int client_height = ScaleValue(design_height, owner.WindowScale());
  container.form = this;
  container.bounds = Rect{0, 0, client_width, client_height};
  const FormStyle form = StyleToFit(design_width, design_height);
  const SIZE outer = OuterSize(client_width, client_height, form.style, form.ex_style, FormDpi());
  // Made where it will be shown, so that showing it moves nothing.
  const POINT corner = CentredCorner(outer.cx, outer.cy);
  hwnd = CreateWindowExW(form.ex_style, FormClassName(), Widen(owner.Caption()).c_str(), form.style,
                         corner.x, corner.y, outer.cx, outer.cy, TheApplicationWindow().hwnd,
                         nullptr, GetModuleHandleW(nullptr), this);
  // A dialog frame cannot be sized, minimised or maximised: the system menu
  // offers only Move and Close.
  if (HMENU menu = GetSystemMenu(hwnd, FALSE)) {
    for (UINT command : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE}) {
      DeleteMenu(menu, command, MF_BYCOMMAND);
    }
  }
  // The frame the system really draws decides the client area.
  FitClientArea();
  NoCaptionIcon(hwnd);
  palette = SystemPalette();
  OnThemeChanged();
}

Form::Impl::~Impl() {
  if (hwnd != nullptr) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    DestroyWindow(hwnd);
  }
  if (theme != nullptr) CloseThemeData(theme);
  DropThemedParts();
  ReleaseBackBuffer();
}

void Form::ShowCentred() {
  // The icon is the MAINICON resource; the window class is the form's own.
  Impl& win = *impl_;
  RECT outer{};
  GetWindowRect(win.hwnd, &outer);
  // Centred by its outer size; made there, it is moved only if its size or
  // place has changed since, or its place on top.
  const POINT corner = CentredCorner(outer.right - outer.left, outer.bottom - outer.top);
  const bool topmost = (GetWindowLongW(win.hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  if (corner.x != outer.left || corner.y != outer.top || topmost != stay_on_top_) {
    SetWindowPos(win.hwnd, stay_on_top_ ? HWND_TOPMOST : HWND_NOTOPMOST, corner.x, corner.y, 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE);
  }
  // Where a screen reader runs, the first frame already shows the focus.
  win.FollowScreenReader();
  ShowWindow(win.hwnd, SW_SHOWNORMAL);
  SetForegroundWindow(win.hwnd);
  UpdateWindow(win.hwnd);
  // The main form's taskbar entry, the application window, shows with it,
  // right after its first frame, so that it holds up nothing of that frame.
  if (Application::Instance().MainForm() == this) TheApplicationWindow().ShowEntry();
}

bool Form::Shown() const {
  return impl_->hwnd != nullptr && IsWindowVisible(impl_->hwnd) != FALSE;
}

void Form::SetStayOnTop(bool on) {
  stay_on_top_ = on;
  const HWND hwnd = impl_->hwnd;
  constexpr UINT kFlags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  SetWindowPos(hwnd, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, kFlags);
  if (on || (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) == 0) return;
  // Wine keeps an owned window just above its owner: with the application
  // window right below it, the form stays topmost. The owner, which shows
  // nothing, goes to the bottom, and the form can leave the topmost band.
  if (const HWND owner = GetWindow(hwnd, GW_OWNER)) {
    SetWindowPos(owner, HWND_BOTTOM, 0, 0, 0, 0, kFlags);
    SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, kFlags);
  }
}

void Form::Close() {
  const bool main = Application::Instance().MainForm() == this;
  // Hidden with the minimised program, the main form still closes: the
  // taskbar entry's close reaches it so.
  ApplicationWindow& application = TheApplicationWindow();
  if (!Shown() && !(main && application.form_hidden)) return;
  ShowWindow(impl_->hwnd, SW_HIDE);
  if (!main) return;
  // The main form's close ends the event loop, and with it the program.
  application.form_hidden = false;
  if (application.hwnd != nullptr) ShowWindow(application.hwnd, SW_HIDE);
  PostQuitMessage(0);
}

void Form::ShowFocus(const Control* from, const Control* to) {
  for (const Control* c : {from, to}) {
    if (const auto* button = dynamic_cast<const PushButton*>(c)) button->impl().Invalidate();
  }
}

LRESULT CALLBACK Form::Impl::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    auto* self = static_cast<Impl*>(create->lpCreateParams);
    self->hwnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Impl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  return self->Handle(message, wparam, lparam);
}

void Form::Impl::Invalidate(const RECT& rc) {
  // A hidden form is painted whole when it is shown.
  if (rc.right <= rc.left || rc.bottom <= rc.top) return;
  if (hwnd == nullptr || IsWindowVisible(hwnd) == FALSE) return;
  InvalidateRect(hwnd, &rc, FALSE);
}

LRESULT Form::Impl::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  const POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_PRINTCLIENT:
      PaintAll(reinterpret_cast<HDC>(wparam));
      return 0;
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT covers every pixel
    case WM_LBUTTONDOWN:
      OnLButtonDown(p);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(p);
      return 0;
    case WM_LBUTTONUP:
      OnLButtonUp(p);
      return 0;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return 0;
    case WM_CAPTURECHANGED:
      OnCaptureChanged(reinterpret_cast<HWND>(lparam));
      return 0;
    case WM_THEMECHANGED:
      OnThemeChanged();
      return 0;
    case WM_GETOBJECT:
      return OnGetObject(wparam, lparam);
    case kAccessibleAction:
      OnAccessibleAction(static_cast<int>(wparam));
      return 0;
    case WM_SETTINGCHANGE:
      FollowScreenReader();
      OnColoursChanged();
      break;
    case WM_SYSCOLORCHANGE:
      OnColoursChanged();
      break;
    case kDpiChanged:
      OnDpiChanged(HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
      return 0;
    case WM_KEYDOWN:
      OnKeyDown(wparam, lparam);
      return 0;
    case WM_KEYUP:
    case WM_CHAR:
    case WM_DEADCHAR:
      return 0;  // no other key does anything here
    case WM_SETFOCUS:
      // After the system's own focus event for the window, the button's.
      PostMessageW(hwnd, kReportFocus, 0, 0);
      break;
    case kReportFocus:
      ReportFocus();
      return 0;
    case WM_SYSCHAR:
      // Alt+Space still opens the window menu; other Alt letters are no
      // shortcuts here, and must not beep.
      if (wparam == L' ') break;
      return 0;
    case WM_CLOSE:
      // Close box, Alt+F4, the taskbar's close: the form's ordinary close.
      owner.Close();
      return 0;
    case WM_SYSCOMMAND:
      // From the window menu, a taskbar, another program: the fixed dialog
      // frame is neither sized nor maximised, and a minimise or restore is
      // the program's as a whole.
      switch (wparam & 0xFFF0) {
        case SC_SIZE:
        case SC_MAXIMIZE:
          return 0;
        case SC_MINIMIZE:
          TheApplicationWindow().Minimize();
          return 0;
        case SC_RESTORE:
          TheApplicationWindow().Restore();
          return 0;
        default:
          break;
      }
      break;
    case WM_SIZE:
      if (wparam == SIZE_MINIMIZED || wparam == SIZE_MAXIMIZED) {
        PostMessageW(hwnd, kUndoWindowState, 0, 0);
      }
      break;
    case kUndoWindowState:
      // Minimised directly, the form would be stranded without a taskbar
      // entry: the program is minimised instead. Maximised directly, it goes
      // back to its one size.
      if (IsIconic(hwnd)) {
        TheApplicationWindow().Minimize();
      } else if (IsZoomed(hwnd)) {
        ShowWindow(hwnd, SW_RESTORE);
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void Form::Impl::OnDpiChanged(int dpi, const RECT& suggested) {
  // Dragged to a monitor of another density: the form rebuilds at the new
  // scale (fonts are made once per scale and kept, the picture is decoded
  // again at its next paint) and takes the place the system suggests.
  const Scale s = ScaleFromDpi(dpi);
  if (s != owner.scale_) {
    owner.scale_ = s;
    container.bounds = Rect{0, 0, ScaleValue(design_width, s), ScaleValue(design_height, s)};
    DropThemedParts();  // every key has its new size
    owner.ScaleChanged();
  }
  const SIZE outer = OuterSize(container.bounds.width, container.bounds.height,
                               static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)),
                               static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)), dpi);
  SetWindowPos(hwnd, nullptr, suggested.left, suggested.top, outer.cx, outer.cy,
               SWP_NOZORDER | SWP_NOACTIVATE);
  FitClientArea();
  InvalidateRect(hwnd, nullptr, FALSE);
}

void Form::Impl::FitClientArea() {
  // The frame the system really draws decides: where it differs from the
  // one asked for at this dpi, the window grows or shrinks by the difference
  // so that the client area is exactly the form's.
  RECT client{}, outer{};
  GetClientRect(hwnd, &client);
  GetWindowRect(hwnd, &outer);
  const int dw = container.bounds.width - client.right;
  const int dh = container.bounds.height - client.bottom;
  if (dw != 0 || dh != 0) {
    SetWindowPos(hwnd, nullptr, 0, 0, outer.right - outer.left + dw, outer.bottom - outer.top + dh,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void Form::Impl::OnThemeChanged() {
  if (theme != nullptr) CloseThemeData(theme);
  theme = nullptr;
  DropThemedParts();
  // The themed look only with visual styles on for this program (the
  // manifest's common controls 6 and an active desktop style), and not in
  // high contrast, where the classic look takes the system's colours.
  if (IsThemeActive() && IsAppThemed() && !palette.high_contrast)
    theme = OpenThemeData(hwnd, L"BUTTON");
  // A hidden form is painted whole when shown.
  if (IsWindowVisible(hwnd)) InvalidateRect(hwnd, nullptr, FALSE);
}

void Form::Impl::DrawThemedPart(HDC dc, const RECT& rc, int part, int state) {
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  const auto [it, made] = themed_parts.try_emplace(std::tuple{part, state, w, h});
  KeptPart& face = it->second;
  const RECT all{0, 0, w, h};
  if (made) {
    face.dc = CreateCompatibleDC(dc);
    face.bitmap = face.dc != nullptr ? CreateCompatibleBitmap(dc, w, h) : nullptr;
    if (face.bitmap != nullptr) {
      face.saved = SelectObject(face.dc, face.bitmap);
      Fill(face.dc, all, RGB(255, 255, 255));
      DrawThemeBackground(theme, face.dc, part, state, &all, nullptr);
    }
  }
  if (face.bitmap != nullptr) {
    BitBlt(dc, rc.left, rc.top, w, h, face.dc, 0, 0, SRCCOPY);
    return;
  }
  Fill(dc, rc, RGB(255, 255, 255));
  DrawThemeBackground(theme, dc, part, state, &rc, nullptr);
}

void Form::Impl::DropThemedParts() {
  for (auto& entry : themed_parts) {
    KeptPart& face = entry.second;
    if (face.bitmap != nullptr) {
      SelectObject(face.dc, face.saved);
      DeleteObject(face.bitmap);
    }
    if (face.dc != nullptr) DeleteDC(face.dc);
  }
  themed_parts.clear();
}

void Form::Impl::PaintAll(HDC dc) {
  const Rect& r = container.bounds;
  SetDCBrushColor(dc, palette.ground);
  const RECT all{0, 0, r.width, r.height};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
  SetBkMode(dc, TRANSPARENT);
  container.PaintChildren(dc);
}

void Form::Impl::OnPaint() {
  // The update region, read before BeginPaint empties it: the buffer is
  // clipped to it, so only the controls that meet it are drawn.
  const HRGN update = CreateRectRgn(0, 0, 0, 0);
  GetUpdateRgn(hwnd, update, FALSE);
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(hwnd, &ps);
  const RECT& box = ps.rcPaint;
  const int bw = box.right - box.left, bh = box.bottom - box.top;
  if (bw > 0 && bh > 0) {
    // Drawn off the screen and copied in one piece, so that nothing flickers.
    if (const HDC back = BackBuffer(dc, bw, bh)) {
      const int saved = SaveDC(back);
      // Window pixels throughout: the buffer's corner is the box's.
      SetWindowOrgEx(back, box.left, box.top, nullptr);
      OffsetRgn(update, -box.left, -box.top);  // a clip region is in the device's own pixels
      SelectClipRgn(back, update);
      PaintAll(back);
      BitBlt(dc, box.left, box.top, bw, bh, back, box.left, box.top, SRCCOPY);
      RestoreDC(back, saved);
      // A press's buffer is kept; one for most of the client area, as the
      // first frame needs, is let go of, so as not to hold it for nothing.
      if (std::int64_t{back_size.cx} * back_size.cy >
          std::int64_t{container.bounds.width} * container.bounds.height / 2) {
        ReleaseBackBuffer();
      }
    } else {
      // No memory for a buffer: drawn straight on the window, which may
      // flicker, rather than left unpainted.
      PaintAll(dc);
    }
  }
  EndPaint(hwnd, &ps);
  DeleteObject(update);
}

HDC Form::Impl::BackBuffer(HDC target, int width, int height) {
  if (back_dc != nullptr && back_size.cx >= width && back_size.cy >= height) return back_dc;
  // A press's repaint widens with the answer, a digit at a time: a buffer
  // that grows by half again, up to the client area, is made a few times in
  // all rather than at every press.
  const auto grown = [](int needed, LONG kept, int most) {
    if (needed <= kept) return static_cast<int>(kept);
    return std::max(needed, std::min(static_cast<int>(kept + kept / 2), most));
  };
  const SIZE size{grown(width, back_size.cx, container.bounds.width),
                  grown(height, back_size.cy, container.bounds.height)};
  ReleaseBackBuffer();
  back_dc = CreateCompatibleDC(target);
  back_bitmap = back_dc != nullptr ? CreateCompatibleBitmap(target, size.cx, size.cy) : nullptr;
  if (back_bitmap == nullptr) {
    ReleaseBackBuffer();
    return nullptr;
  }
  back_saved = SelectObject(back_dc, back_bitmap);
  back_size = size;
  return back_dc;
}

void Form::Impl::ReleaseBackBuffer() {
  if (back_dc != nullptr && back_saved != nullptr) SelectObject(back_dc, back_saved);
  if (back_bitmap != nullptr) DeleteObject(back_bitmap);
  if (back_dc != nullptr) DeleteDC(back_dc);
  back_dc = nullptr;
  back_bitmap = nullptr;
  back_saved = nullptr;
  back_size = SIZE{};
}

void Form::Impl::SetHover(PushButton::Impl* button) {
  if (button == hover) return;
  if (hover != nullptr) hover->Invalidate();
  hover = button;
  if (hover != nullptr) hover->Invalidate();
}

bool Form::Impl::SameInstantAsPress(POINT p) const {
  // Events sent back to back may be stamped a millisecond or two apart; no
  // finger or hand presses and releases a key that fast.
  constexpr LONG kInstant = 3;
  const LONG since = GetMessageTime() - press_time;
  if (!press_queued || since < 0 || since > kInstant) return false;
  // Only a message the system queued has a time of its own; one sent
  // straight to the window carries the last queued one's, and its place.
  const DWORD pos = GetMessagePos();
  POINT screen = p;
  ClientToScreen(hwnd, &screen);
  return screen.x == GET_X_LPARAM(pos) && screen.y == GET_Y_LPARAM(pos);
}

void Form::Impl::OnLButtonDown(POINT p) {
  // A tap in the same instant as the press before it (a touch panel's, a
  // remote desktop's) is where that press was: the window system reports
  // such a burst at the place the pointer jumped to after it.
  if (SameInstantAsPress(p)) {
    p = press_point;
    press_time = GetMessageTime();
  } else {
    press_time = GetMessageTime();
    press_point = p;
    const DWORD pos = GetMessagePos();
    POINT screen = p;
    ClientToScreen(hwnd, &screen);
    press_queued = screen.x == GET_X_LPARAM(pos) && screen.y == GET_Y_LPARAM(pos);
  }
  PushButton::Impl* button = container.ButtonAt(p);
  if (button == nullptr) return;
  tracking = button;
  down = true;
  SetCapture(hwnd);
  button->Invalidate();
}

void Form::Impl::WatchLeave() {
  if (leave_requested) return;
  TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
  leave_requested = TrackMouseEvent(&track) != FALSE;
}

void Form::Impl::OnMouseMove(POINT p) {
  WatchLeave();
  if (tracking != nullptr) {
    // Leaving the button while holding it and coming back still counts.
    const bool over = tracking->Contains(p);
    if (over != down) {
      down = over;
      tracking->Invalidate();
    }
    return;
  }
  SetHover(container.ButtonAt(p));
}

void Form::Impl::OnLButtonUp(POINT p) {
  PushButton::Impl* button = tracking;
  if (button == nullptr) return;
  // Released in the same instant as pressed: where the press was made,
  // whatever the pointer did right after; the lit key is the one the
  // pointer is reported over.
  const POINT pointer = p;
  if (SameInstantAsPress(p)) p = press_point;
  const bool run = button->Contains(p);
  tracking = nullptr;
  down = false;
  ReleaseCapture();
  button->Invalidate();
  SetHover(container.ButtonAt(pointer));
  if (run) {
    // The pointer stays where it is reported, unless the command shows the
    // error box, which looks for it again once it closes.
    button->owner.Click();
  }
}

void Form::Impl::OnMouseLeave() {
  leave_requested = false;
  if (tracking == nullptr) SetHover(nullptr);
}

void Form::Impl::OnCaptureChanged(HWND gaining) {
  // Another window took the pointer (a modal box, Alt+Tab): the press is off.
  if (gaining == hwnd || tracking == nullptr) return;
  tracking->Invalidate();
  tracking = nullptr;
  down = false;
}

void Form::Impl::RefreshHover() {
  POINT p{};
  GetCursorPos(&p);
  if (WindowFromPoint(p) != hwnd) {
    SetHover(nullptr);
    return;
  }
  // A key lit now must go dark when the pointer leaves, whether or not it
  // moves over the form first.
  WatchLeave();
  ScreenToClient(hwnd, &p);
  SetHover(container.ButtonAt(p));
}

void Form::Impl::FollowScreenReader() {
  // Screen readers set the system's flag while they run; without one the
  // window stays the design's mouse-only window.
  BOOL reader = FALSE;
  if (!SystemParametersInfoW(SPI_GETSCREENREADER, 0, &reader, 0)) reader = FALSE;
  owner.SetKeyboardMode(reader != FALSE);
}

void Form::Impl::OnKeyDown(WPARAM key, LPARAM flags) {
  if (!owner.KeyboardMode()) return;
  // A key with Ctrl is a shortcut, and none is the keypad's.
  if (GetKeyState(VK_CONTROL) < 0) return;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  // A held Space or Enter presses once, as a button does.
  const bool repeat = (flags & (LPARAM{1} << 30)) != 0;
  if (key == VK_TAB) {
    owner.KeyPressed(shift ? FormKey::BackTab : FormKey::Tab);
  } else if ((key == VK_SPACE || key == VK_RETURN) && !repeat) {
    owner.KeyPressed(FormKey::Press);
  } else if (key == VK_BACK) {
    owner.KeyPressed(FormKey::Backspace);
  } else if (key >= '0' && key <= '9' && !shift) {
    owner.KeyPressed(FormKey::Digit, static_cast<char>(key));
  } else if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) {
    owner.KeyPressed(FormKey::Digit, static_cast<char>('0' + (key - VK_NUMPAD0)));
  }
}

}  // namespace widgets

// The main form on Win32: one window class and one window procedure that
// hands each message to a small handler; every control is painted into one
// memory bitmap and shown with one BitBlt, so no press ever flickers.
// clang-format off
#include <windows.h>  // before every other Windows header
// clang-format on

#include <vsstyle.h>
#include <windowsx.h>

#include <algorithm>
#include <vector>

#include "application.h"
#include "fonts.h"
#include "native.h"

namespace widgets {

namespace {

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST;

int Centre(int desktop, int outer) {
  return std::max(0, (desktop - outer) / 2);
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
    // The program's icon for the taskbar and Alt+Tab; the dialog frame keeps
    // it off the title bar.
    wc.hIcon = static_cast<HICON>(LoadImageW(wc.hInstance, L"MAINICON", IMAGE_ICON,
                                             GetSystemMetrics(SM_CXICON),
                                             GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
    wc.hIconSm = static_cast<HICON>(LoadImageW(wc.hInstance, L"MAINICON", IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = nullptr;  // everything is painted by WM_PAINT
    wc.lpszClassName = L"FractionsForm";
    RegisterClassExW(&wc);
    return L"FractionsForm";
  }();
  return name;
}

Form::Form(int client_width, int client_height, const std::string& caption)
    : caption_(caption), impl_(std::make_unique<Impl>(*this, client_width, client_height)) {
  SetContainerImpl(&impl_->container);
}

Form::~Form() {
  DestroyChildren();
}

Form::Impl::Impl(Form& owner, int client_width, int client_height) : owner(owner) {
  container.form = this;
  container.bounds = Rect{0, 0, client_width, client_height};
  RECT outer{0, 0, client_width, client_height};
  AdjustWindowRectEx(&outer, kStyle, FALSE, kExStyle);
  hwnd = CreateWindowExW(kExStyle, FormClassName(), Widen(owner.Caption()).c_str(), kStyle, 0, 0,
                         outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                         GetModuleHandleW(nullptr), this);
  // A dialog frame cannot be sized, minimised or maximised: the system menu
  // offers only Move and Close.
  if (HMENU menu = GetSystemMenu(hwnd, FALSE)) {
    for (UINT command : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE}) {
      DeleteMenu(menu, command, MF_BYCOMMAND);
    }
  }
  OnThemeChanged();
}

Form::Impl::~Impl() {
  if (hwnd != nullptr) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    DestroyWindow(hwnd);
  }
  if (theme != nullptr) CloseThemeData(theme);
  if (back_dc != nullptr) {
    SelectObject(back_dc, back_saved);
    DeleteObject(back_bitmap);
    DeleteDC(back_dc);
  }
}

void Form::ShowCentred() {
  // The icon is the MAINICON resource; the window class is the form's own.
  Impl& win = *impl_;
  RECT outer{};
  GetWindowRect(win.hwnd, &outer);
  const int width = outer.right - outer.left, height = outer.bottom - outer.top;
  // Centred by its outer size on the whole desktop, across all monitors.
  const int left =
      GetSystemMetrics(SM_XVIRTUALSCREEN) + Centre(GetSystemMetrics(SM_CXVIRTUALSCREEN), width);
  const int top =
      GetSystemMetrics(SM_YVIRTUALSCREEN) + Centre(GetSystemMetrics(SM_CYVIRTUALSCREEN), height);
  SetWindowPos(win.hwnd, stay_on_top_ ? HWND_TOPMOST : HWND_NOTOPMOST, left, top, 0, 0,
               SWP_NOSIZE | SWP_NOACTIVATE);
  ShowWindow(win.hwnd, SW_SHOWNORMAL);
  SetForegroundWindow(win.hwnd);
  UpdateWindow(win.hwnd);
}

bool Form::Shown() const {
  return impl_->hwnd != nullptr && IsWindowVisible(impl_->hwnd) != FALSE;
}

void Form::SetStayOnTop(bool on) {
  stay_on_top_ = on;
  SetWindowPos(impl_->hwnd, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Form::Close() {
  if (!Shown()) return;
  ShowWindow(impl_->hwnd, SW_HIDE);
  // The main form's close ends the event loop, and with it the program.
  if (Application::Instance().MainForm() == this) PostQuitMessage(0);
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
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_DEADCHAR:
      return 0;  // no key does anything here
    case WM_SYSCHAR:
      // Alt+Space still opens the window menu; other Alt letters are no
      // shortcuts here, and must not beep.
      if (wparam == L' ') break;
      return 0;
    case WM_CLOSE:
      // Close box, Alt+F4, the taskbar's close: the form's ordinary close.
      owner.Close();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void Form::Impl::OnThemeChanged() {
  if (theme != nullptr) CloseThemeData(theme);
  theme = nullptr;
  // The themed look only with visual styles on for this program (the
  // manifest's common controls 6 and an active desktop style).
  if (IsThemeActive() && IsAppThemed()) theme = OpenThemeData(hwnd, L"BUTTON");
  InvalidateRect(hwnd, nullptr, FALSE);
}

void Form::Impl::PaintAll(HDC dc) {
  const Rect& r = container.bounds;
  SetDCBrushColor(dc, RGB(255, 255, 255));
  const RECT all{0, 0, r.width, r.height};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
  SetBkMode(dc, TRANSPARENT);
  container.PaintChildren(dc);
}

void Form::Impl::OnPaint() {
  // The update region's own rectangles, read before BeginPaint empties it:
  // its bounding box would span from a key to the answer across the board.
  const HRGN update = CreateRectRgn(0, 0, 0, 0);
  std::vector<RECT> rects;
  if (GetUpdateRgn(hwnd, update, FALSE) == COMPLEXREGION) {
    const DWORD bytes = GetRegionData(update, 0, nullptr);
    std::vector<unsigned char> data(bytes);
    auto* region = reinterpret_cast<RGNDATA*>(data.data());
    if (bytes > 0 && GetRegionData(update, bytes, region) == bytes) {
      const auto* rc = reinterpret_cast<const RECT*>(region->Buffer);
      rects.assign(rc, rc + region->rdh.nCount);
    }
  }
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(hwnd, &ps);
  if (rects.empty()) rects.push_back(ps.rcPaint);
  if (back_dc == nullptr) {
    // The back buffer is made once, at the size of the fixed client area.
    back_dc = CreateCompatibleDC(dc);
    back_bitmap = CreateCompatibleBitmap(dc, container.bounds.width, container.bounds.height);
    back_saved = SelectObject(back_dc, back_bitmap);
  }
  const int saved = SaveDC(back_dc);
  if (rects.size() > 1) {
    SelectClipRgn(back_dc, update);
  } else {
    IntersectClipRect(back_dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right,
                      ps.rcPaint.bottom);
  }
  PaintAll(back_dc);
  RestoreDC(back_dc, saved);
  for (const RECT& rc : rects) {
    if (rc.right <= rc.left || rc.bottom <= rc.top) continue;
    BitBlt(dc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, back_dc, rc.left, rc.top,
           SRCCOPY);
    if (repaint_log != nullptr) {
      repaint_log->push_back(Rect{rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top});
    }
  }
  EndPaint(hwnd, &ps);
  DeleteObject(update);
}

void Form::Impl::SetHover(PushButton::Impl* button) {
  if (button == hover) return;
  if (hover != nullptr) hover->Invalidate();
  hover = button;
  if (hover != nullptr) hover->Invalidate();
}

void Form::Impl::OnLButtonDown(POINT p) {
  PushButton::Impl* button = container.ButtonAt(p);
  if (button == nullptr) return;
  tracking = button;
  down = true;
  SetCapture(hwnd);
  button->Invalidate();
}

void Form::Impl::OnMouseMove(POINT p) {
  if (!leave_requested) {
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
    leave_requested = TrackMouseEvent(&track) != FALSE;
  }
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
  const bool run = button->Contains(p);
  tracking = nullptr;
  down = false;
  ReleaseCapture();
  button->Invalidate();
  SetHover(run ? button : container.ButtonAt(p));
  if (run) {
    button->owner.Click();
    RefreshHover();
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
  ScreenToClient(hwnd, &p);
  SetHover(container.ButtonAt(p));
}

}  // namespace widgets

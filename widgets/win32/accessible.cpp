// The form's client area as MSAA clients (NVDA, JAWS; Narrator through the
// system's proxy) see it: one IAccessible for the whole tree the form
// describes (accessibility.h), every node after the window a simple element
// addressed by its child id, 1..n in reading order, as the controls of a
// dialog stand side by side, its group boxes among them. Nothing of this is
// loaded or built until a client first asks for the client area.
// clang-format off
#include <windows.h>  // before every other Windows header
// clang-format on

#include <oleacc.h>

#include <string>

#include "accessibility.h"
#include "fonts.h"
#include "native.h"

namespace widgets {

namespace {

template <class F>
F Proc(HMODULE module, const char* name) {
  return module == nullptr
             ? nullptr
             : reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The COM and accessibility libraries, loaded by the first client's request:
// a program no client reads starts without them.
struct Ole {
  using LresultFromObjectFn = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
  using CreateStdAccessibleObjectFn = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
  using SysAllocStringFn = BSTR(WINAPI*)(const OLECHAR*);
  using CoInitializeExFn = HRESULT(WINAPI*)(void*, DWORD);

  LresultFromObjectFn lresult_from_object = nullptr;
  CreateStdAccessibleObjectFn create_std_accessible_object = nullptr;
  SysAllocStringFn sys_alloc_string = nullptr;
  bool ready = false;
};

const Ole& LoadOle() {
  static const Ole ole = [] {
    Ole o;
    const HMODULE ole32 = LoadLibraryW(L"ole32.dll");
    const HMODULE oleaut32 = LoadLibraryW(L"oleaut32.dll");
    const HMODULE oleacc = LoadLibraryW(L"oleacc.dll");
    const auto co_initialize = Proc<Ole::CoInitializeExFn>(ole32, "CoInitializeEx");
    o.lresult_from_object = Proc<Ole::LresultFromObjectFn>(oleacc, "LresultFromObject");
    o.create_std_accessible_object =
        Proc<Ole::CreateStdAccessibleObjectFn>(oleacc, "CreateStdAccessibleObject");
    o.sys_alloc_string = Proc<Ole::SysAllocStringFn>(oleaut32, "SysAllocString");
    if (co_initialize == nullptr || o.lresult_from_object == nullptr ||
        o.create_std_accessible_object == nullptr || o.sys_alloc_string == nullptr) {
      return o;
    }
    // The object is handed to other processes through COM: this thread,
    // the one of the window, is its apartment.
    const HRESULT hr = co_initialize(nullptr, COINIT_APARTMENTTHREADED);
    o.ready = SUCCEEDED(hr) || hr == RPC_E_CHANGED_MODE;
    return o;
  }();
  return ole;
}

long RoleOf(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::Window:
      return ROLE_SYSTEM_CLIENT;
    case AccessibleRole::Panel:
      return ROLE_SYSTEM_GROUPING;
    case AccessibleRole::Image:
      return ROLE_SYSTEM_GRAPHIC;
    case AccessibleRole::Label:
      return ROLE_SYSTEM_STATICTEXT;
    case AccessibleRole::PushButton:
      return ROLE_SYSTEM_PUSHBUTTON;
    case AccessibleRole::Alert:
      return ROLE_SYSTEM_ALERT;
  }
  return ROLE_SYSTEM_CLIENT;
}

}  // namespace

class FormAccessible final : public IAccessible {
 public:
  explicit FormAccessible(Form::Impl& form) : form_(&form) {}
  // The form is going: every later call fails, whoever still holds this.
  void Disconnect() { form_ = nullptr; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG n = InterlockedDecrement(&refs_);
    if (n == 0) delete this;
    return n;
  }

  // Clients read the properties directly, never through IDispatch.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (parent == nullptr) return E_POINTER;
    *parent = nullptr;
    if (form_ == nullptr) return RPC_E_DISCONNECTED;
    // The window's own object, which the system makes.
    return LoadOle().create_std_accessible_object(form_->hwnd, OBJID_WINDOW, __uuidof(IDispatch),
                                                  reinterpret_cast<void**>(parent));
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    if (count == nullptr) return E_POINTER;
    if (form_ == nullptr) return RPC_E_DISCONNECTED;
    *count = static_cast<long>(Tree().Size()) - 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    int node = 0;
    const HRESULT hr = NodeOf(child, &node);
    if (FAILED(hr)) return hr;
    if (node == 0) return E_INVALIDARG;
    return S_FALSE;  // a simple element, not an object of its own
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    return Text(child, name, [this](int node) { return Tree().Name(node); });
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return Nothing(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    return Text(child, description, [this](int node) { return Tree().Description(node); });
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (role == nullptr) return E_POINTER;
    role->vt = VT_EMPTY;
    int node = 0;
    const HRESULT hr = NodeOf(child, &node);
    if (FAILED(hr)) return hr;
    role->vt = VT_I4;
    role->lVal = RoleOf(Tree().Role(node));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (state == nullptr) return E_POINTER;
    state->vt = VT_EMPTY;
    int node = 0;
    const HRESULT hr = NodeOf(child, &node);
    if (FAILED(hr)) return hr;
    long s = 0;
    const AccessibleRole role = Tree().Role(node);
    if (role == AccessibleRole::Window) {
      s = STATE_SYSTEM_FOCUSABLE;
      if (GetForegroundWindow() == form_->hwnd) s |= STATE_SYSTEM_FOCUSED;
    } else if (role != AccessibleRole::PushButton) {
      s = STATE_SYSTEM_READONLY;
    }
    const Rect r = Tree().Bounds(node);
    if (r.width <= 0 || r.height <= 0) s |= STATE_SYSTEM_INVISIBLE;
    state->vt = VT_I4;
    state->lVal = s;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return Nothing(child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
    if (file != nullptr) *file = nullptr;
    if (topic != nullptr) *topic = 0;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return Nothing(child, shortcut);  // the pupil's input is the mouse's
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    if (focus == nullptr) return E_POINTER;
    focus->vt = VT_EMPTY;  // no control takes the focus
    return form_ == nullptr ? RPC_E_DISCONNECTED : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    if (selection == nullptr) return E_POINTER;
    selection->vt = VT_EMPTY;
    return form_ == nullptr ? RPC_E_DISCONNECTED : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    if (action == nullptr) return E_POINTER;
    *action = nullptr;
    int node = 0;
    const HRESULT hr = NodeOf(child, &node);
    if (FAILED(hr)) return hr;
    if (!Tree().HasAction(node)) return S_FALSE;
    // What Windows' own push buttons call it in Russian.
    *action = LoadOle().sys_alloc_string(L"Нажать");
    return *action != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE accSelect(long, VARIANT child) override {
    int node = 0;
    const HRESULT hr = NodeOf(child, &node);
    return FAILED(hr) ? hr : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override {
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) {
      return E_POINTER;
    }
    int node = 0;
    const HRESULT hr = NodeOf(child, &node);
    if (FAILED(hr)) return hr;
    POINT corner{0, 0};
    ClientToScreen(form_->hwnd, &corner);
    const Rect r = Tree().Bounds(node);
    *left = corner.x + r.left;
    *top = corner.y + r.top;
    *width = r.width;
    *height = r.height;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    if (end == nullptr) return E_POINTER;
    end->vt = VT_EMPTY;
    int node = 0;
    const HRESULT hr = NodeOf(start, &node);
    if (FAILED(hr)) return hr;
    const int last = static_cast<int>(Tree().Size()) - 1;
    int to = 0;
    switch (direction) {
      case NAVDIR_FIRSTCHILD:
        to = node == 0 ? 1 : 0;
        break;
      case NAVDIR_LASTCHILD:
        to = node == 0 ? last : 0;
        break;
      case NAVDIR_NEXT:
        to = node == 0 ? 0 : node + 1;
        break;
      case NAVDIR_PREVIOUS:
        to = node == 0 ? 0 : node - 1;
        break;
      default:
        return S_FALSE;  // no place on screen is read as next to another
    }
    if (to < 1 || to > last) return S_FALSE;
    end->vt = VT_I4;
    end->lVal = to;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* at) override {
    if (at == nullptr) return E_POINTER;
    at->vt = VT_EMPTY;
    if (form_ == nullptr) return RPC_E_DISCONNECTED;
    POINT p{x, y};
    ScreenToClient(form_->hwnd, &p);
    const AccessibleTree& tree = Tree();
    const Rect all = tree.Bounds(0);
    if (p.x < 0 || p.y < 0 || p.x >= all.width || p.y >= all.height) return S_FALSE;
    // A node's children follow it in reading order: the last node under
    // the point is the innermost.
    long found = CHILDID_SELF;
    for (int n = 1; n < static_cast<int>(tree.Size()); ++n) {
      const Rect r = tree.Bounds(n);
      if (p.x >= r.left && p.x < r.right() && p.y >= r.top && p.y < r.top + r.height) found = n;
    }
    at->vt = VT_I4;
    at->lVal = found;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    int node = 0;
    const HRESULT hr = NodeOf(child, &node);
    if (FAILED(hr)) return hr;
    if (!Tree().HasAction(node)) return DISP_E_MEMBERNOTFOUND;
    // Run from the form's own queue, as the system's buttons run theirs: a
    // command may open the error box, whose wait is no client's to share.
    PostMessageW(form_->hwnd, Form::Impl::kAccessibleAction, static_cast<WPARAM>(node), 0);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  AccessibleTree& Tree() const { return form_->owner.Accessible(); }

  HRESULT NodeOf(const VARIANT& child, int* node) const {
    if (form_ == nullptr) return RPC_E_DISCONNECTED;
    if (child.vt != VT_I4 || child.lVal < 0 || child.lVal >= static_cast<long>(Tree().Size())) {
      return E_INVALIDARG;
    }
    *node = static_cast<int>(child.lVal);
    return S_OK;
  }
  template <class Read>
  HRESULT Text(const VARIANT& child, BSTR* out, Read read) const {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    int node = 0;
    const HRESULT hr = NodeOf(child, &node);
    if (FAILED(hr)) return hr;
    const std::string text = read(node);
    if (text.empty()) return S_FALSE;
    *out = LoadOle().sys_alloc_string(Widen(text).c_str());
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT Nothing(const VARIANT& child, BSTR* out) const {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    int node = 0;
    const HRESULT hr = NodeOf(child, &node);
    return FAILED(hr) ? hr : S_FALSE;
  }

  LONG refs_ = 1;
  Form::Impl* form_;
};

LRESULT Form::Impl::OnGetObject(WPARAM wparam, LPARAM lparam) {
  if (static_cast<LONG>(lparam) != OBJID_CLIENT) {
    return DefWindowProcW(hwnd, WM_GETOBJECT, wparam, lparam);
  }
  const Ole& ole = LoadOle();
  if (!ole.ready) return DefWindowProcW(hwnd, WM_GETOBJECT, wparam, lparam);
  if (accessible == nullptr) {
    accessible = new FormAccessible(*this);
    // What changes is told to every client that listens.
    const HWND window = hwnd;
    owner.Accessible().SetListener([window](AccessibleTree::Node node, AccessibleTree::Change c) {
      // A check's verdict is news even when it is the same as the last one.
      const DWORD event =
          c == AccessibleTree::Change::Announce ? EVENT_SYSTEM_ALERT : EVENT_OBJECT_NAMECHANGE;
      NotifyWinEvent(event, window, OBJID_CLIENT, node);
    });
  }
  return ole.lresult_from_object(__uuidof(IAccessible), wparam, accessible);
}

void Form::Impl::OnAccessibleAction(int node) {
  // Posted by the object itself, for a node it checked; anyone may post it.
  if (accessible == nullptr || node <= 0) return;
  AccessibleTree& tree = owner.Accessible();
  if (node < static_cast<int>(tree.Size())) tree.DoAction(node);
}

void Form::Impl::ReleaseAccessible() {
  if (accessible == nullptr) return;
  owner.Accessible().SetListener(nullptr);
  accessible->Disconnect();
  accessible->Release();
  accessible = nullptr;
}

}  // namespace widgets

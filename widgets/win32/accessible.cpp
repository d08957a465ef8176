// The form's client area as MSAA clients (NVDA, JAWS; Narrator through the
// system's proxy) see it: one IAccessible for each node of the tree the form
// describes (accessibility.h), so that the panels hold their controls and a
// reader's object navigation goes into the keypad and out again. A node's
// children are its child ids 1..n; every node also answers to minus its
// index in the tree, from any of the objects, which the change events carry
// (as browsers do for theirs). Nothing of this is loaded or built until a
// client first asks for the client area.
// clang-format off
#include <windows.h>  // before every other Windows header
// clang-format on

#include <oleacc.h>

#include <string>
#include <vector>

#include "accessibility.h"
#include "fonts.h"
#include "native.h"
#include "win32_library.h"

namespace widgets {

namespace {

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
    const auto co_initialize =
        LibraryFunction<Ole::CoInitializeExFn>(L"ole32.dll", "CoInitializeEx");
    o.lresult_from_object =
        LibraryFunction<Ole::LresultFromObjectFn>(L"oleacc.dll", "LresultFromObject");
    o.create_std_accessible_object = LibraryFunction<Ole::CreateStdAccessibleObjectFn>(
        L"oleacc.dll", "CreateStdAccessibleObject");
    o.sys_alloc_string = LibraryFunction<Ole::SysAllocStringFn>(L"oleaut32.dll", "SysAllocString");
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

// WinEvents newer than the headers the program is built with.
constexpr DWORD kLiveRegionChanged = 0x8019;  // EVENT_OBJECT_LIVEREGIONCHANGED, Windows 8

using Node = AccessibleTree::Node;

bool IsWithin(const AccessibleTree& tree, Node node, Node ancestor) {
  for (Node n = node; n != AccessibleTree::kNone; n = tree.Parent(n)) {
    if (n == ancestor) return true;
  }
  return false;
}

VARIANT Empty() {
  VARIANT v;
  v.vt = VT_EMPTY;
  return v;
}

}  // namespace

class FormAccessible final : public IAccessible {
 public:
  FormAccessible(Form::Impl& form, Node node) : node_(node), form_(&form) {}
  // The form is going: every later call fails, whoever still holds one of
  // the objects.
  void Disconnect() {
    for (FormAccessible* object : objects_) {
      if (object == nullptr) continue;
      object->form_ = nullptr;
      object->Release();
    }
    objects_.clear();
    form_ = nullptr;
  }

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
    if (node_ == 0) {
      // The window's own object, which the system makes.
      return LoadOle().create_std_accessible_object(form_->hwnd, OBJID_WINDOW, __uuidof(IDispatch),
                                                    reinterpret_cast<void**>(parent));
    }
    *parent = Object(Tree().Parent(node_));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    if (count == nullptr) return E_POINTER;
    if (form_ == nullptr) return RPC_E_DISCONNECTED;
    *count = static_cast<long>(Tree().Children(node_).size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    Node node = 0;
    const HRESULT hr = NodeOf(child, &node);
    if (FAILED(hr)) return hr;
    if (child.lVal == CHILDID_SELF) return E_INVALIDARG;
    *out = Object(node);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    return Text(child, name, [this](Node node) { return Tree().Name(node); });
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return Nothing(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    return Text(child, description, [this](Node node) { return Tree().Description(node); });
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (role == nullptr) return E_POINTER;
    role->vt = VT_EMPTY;
    Node node = 0;
    const HRESULT hr = NodeOf(child, &node);
    if (FAILED(hr)) return hr;
    role->vt = VT_I4;
    // NVDA speaks a system alert only from an object in the alert role.
    role->lVal = Tree().Urgent(node) ? ROLE_SYSTEM_ALERT : RoleOf(Tree().Role(node));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (state == nullptr) return E_POINTER;
    state->vt = VT_EMPTY;
    Node node = 0;
    const HRESULT hr = NodeOf(child, &node);
    if (FAILED(hr)) return hr;
    const AccessibleTree& tree = Tree();
    const bool keyboard = form_->owner.KeyboardMode();
    const bool window_focused = GetFocus() == form_->hwnd;
    long s = 0;
    switch (tree.Role(node)) {
      case AccessibleRole::Window:
        s = STATE_SYSTEM_FOCUSABLE;
        if (window_focused && tree.Focus() == AccessibleTree::kNone) s |= STATE_SYSTEM_FOCUSED;
        break;
      case AccessibleRole::PushButton:
        // Only the keyboard of a reader's pupil moves the focus.
        if (keyboard) s = STATE_SYSTEM_FOCUSABLE;
        if (keyboard && window_focused && tree.Focus() == node) s |= STATE_SYSTEM_FOCUSED;
        break;
      default:
        s = STATE_SYSTEM_READONLY;
        break;
    }
    // While the error box is open the window takes nothing.
    if (IsWindowEnabled(form_->hwnd) == FALSE) s |= STATE_SYSTEM_UNAVAILABLE;
    const Rect r = tree.Bounds(node);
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
    return Nothing(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    if (focus == nullptr) return E_POINTER;
    *focus = Empty();
    if (form_ == nullptr) return RPC_E_DISCONNECTED;
    if (GetFocus() != form_->hwnd) return S_FALSE;  // the focus is in another window
    const Node at = Tree().Focus() == AccessibleTree::kNone ? 0 : Tree().Focus();
    if (!IsWithin(Tree(), at, node_)) return S_FALSE;
    *focus = At(at);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    if (selection == nullptr) return E_POINTER;
    *selection = Empty();
    return form_ == nullptr ? RPC_E_DISCONNECTED : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    if (action == nullptr) return E_POINTER;
    *action = nullptr;
    Node node = 0;
    const HRESULT hr = NodeOf(child, &node);
    if (FAILED(hr)) return hr;
    if (!Tree().HasAction(node)) return S_FALSE;
    // What Windows' own push buttons call it in Russian.
    *action = LoadOle().sys_alloc_string(L"Нажать");
    return *action != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE accSelect(long, VARIANT child) override {
    Node node = 0;
    const HRESULT hr = NodeOf(child, &node);
    return FAILED(hr) ? hr : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override {
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) {
      return E_POINTER;
    }
    Node node = 0;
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
    *end = Empty();
    Node node = 0;
    const HRESULT hr = NodeOf(start, &node);
    if (FAILED(hr)) return hr;
    const AccessibleTree& tree = Tree();
    Node to = AccessibleTree::kNone;
    const std::vector<Node>& children = tree.Children(node);
    const Node parent = tree.Parent(node);
    const int index = tree.IndexInParent(node);
    switch (direction) {
      case NAVDIR_FIRSTCHILD:
        if (!children.empty()) to = children.front();
        break;
      case NAVDIR_LASTCHILD:
        if (!children.empty()) to = children.back();
        break;
      case NAVDIR_NEXT:
        if (parent != AccessibleTree::kNone &&
            index + 1 < static_cast<int>(tree.Children(parent).size())) {
          to = tree.Children(parent)[index + 1];
        }
        break;
      case NAVDIR_PREVIOUS:
        if (parent != AccessibleTree::kNone && index > 0) to = tree.Children(parent)[index - 1];
        break;
      default:
        return S_FALSE;  // no place on screen is read as next to another
    }
    if (to == AccessibleTree::kNone) return S_FALSE;
    *end = Dispatch(to);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* at) override {
    if (at == nullptr) return E_POINTER;
    *at = Empty();
    if (form_ == nullptr) return RPC_E_DISCONNECTED;
    POINT p{x, y};
    ScreenToClient(form_->hwnd, &p);
    const AccessibleTree& tree = Tree();
    const auto contains = [&p](const Rect& r) {
      return p.x >= r.left && p.x < r.right() && p.y >= r.top && p.y < r.top + r.height;
    };
    if (!contains(tree.Bounds(node_))) return S_FALSE;
    // A node's children follow it in reading order: the last node under
    // the point is the innermost.
    Node found = node_;
    for (Node n = node_ + 1; n < static_cast<Node>(tree.Size()); ++n) {
      if (IsWithin(tree, n, node_) && contains(tree.Bounds(n))) found = n;
    }
    *at = At(found);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    Node node = 0;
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

  // The object of `node`, with a reference for the caller. The form's own
  // (the root's) keeps every other, made when first asked for.
  IDispatch* Object(Node node) {
    FormAccessible* root = form_->accessible;
    FormAccessible* object = root;
    if (node != 0) {
      if (root->objects_.size() < Tree().Size()) root->objects_.resize(Tree().Size(), nullptr);
      object = root->objects_[node];
      if (object == nullptr) object = root->objects_[node] = new FormAccessible(*form_, node);
    }
    object->AddRef();
    return static_cast<IDispatch*>(object);
  }
  VARIANT Dispatch(Node node) {
    VARIANT v;
    v.vt = VT_DISPATCH;
    v.pdispVal = Object(node);
    return v;
  }
  // `node` as this object names it: itself, or another's object.
  VARIANT At(Node node) {
    if (node != node_) return Dispatch(node);
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = CHILDID_SELF;
    return v;
  }

  // CHILDID_SELF is this object's node, 1..n its children, and -i the node
  // at index i of the tree.
  HRESULT NodeOf(const VARIANT& child, Node* node) const {
    if (form_ == nullptr) return RPC_E_DISCONNECTED;
    if (child.vt != VT_I4) return E_INVALIDARG;
    const AccessibleTree& tree = Tree();
    const long id = child.lVal;
    const std::vector<Node>& children = tree.Children(node_);
    if (id == CHILDID_SELF) {
      *node = node_;
    } else if (id > 0 && id <= static_cast<long>(children.size())) {
      *node = children[static_cast<std::size_t>(id - 1)];
    } else if (id < 0 && -id < static_cast<long>(tree.Size())) {
      *node = static_cast<Node>(-id);
    } else {
      return E_INVALIDARG;
    }
    return S_OK;
  }
  template <class Read>
  HRESULT Text(const VARIANT& child, BSTR* out, Read read) const {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    Node node = 0;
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
    Node node = 0;
    const HRESULT hr = NodeOf(child, &node);
    return FAILED(hr) ? hr : S_FALSE;
  }

  LONG refs_ = 1;
  const Node node_;
  Form::Impl* form_;
  std::vector<FormAccessible*> objects_;  // the root's: every other node's object, or nullptr
};

namespace {

// The id a change event names a node by.
LONG EventId(Node node) {
  return node == 0 ? CHILDID_SELF : -static_cast<LONG>(node);
}

}  // namespace

LRESULT Form::Impl::OnGetObject(WPARAM wparam, LPARAM lparam) {
  if (static_cast<LONG>(lparam) != OBJID_CLIENT) {
    return DefWindowProcW(hwnd, WM_GETOBJECT, wparam, lparam);
  }
  const Ole& ole = LoadOle();
  if (!ole.ready) return DefWindowProcW(hwnd, WM_GETOBJECT, wparam, lparam);
  if (accessible == nullptr) {
    accessible = new FormAccessible(*this, 0);
    // What changes is told to every client that listens.
    Form::Impl* self = this;
    owner.Accessible().SetListener([self](Node node, AccessibleTree::Change c) {
      const AccessibleTree& tree = self->owner.Accessible();
      switch (c) {
        case AccessibleTree::Change::Name:
          NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, self->hwnd, OBJID_CLIENT, EventId(node));
          break;
        case AccessibleTree::Change::Announce:
          // A verdict interrupts, as an alert; the rest is read after what
          // is being said (NVDA reads a live region's name whatever its role).
          NotifyWinEvent(tree.Urgent(node) ? EVENT_SYSTEM_ALERT : kLiveRegionChanged, self->hwnd,
                         OBJID_CLIENT, EventId(node));
          break;
        case AccessibleTree::Change::Focus:
          // The focus in a window that has none of the system's is no news.
          if (GetFocus() != self->hwnd) break;
          if (node == tree.Focus()) {
            NotifyWinEvent(EVENT_OBJECT_FOCUS, self->hwnd, OBJID_CLIENT, EventId(node));
          } else if (tree.Focus() == AccessibleTree::kNone) {
            NotifyWinEvent(EVENT_OBJECT_FOCUS, self->hwnd, OBJID_CLIENT, CHILDID_SELF);
          }
          break;
      }
    });
  }
  return ole.lresult_from_object(__uuidof(IAccessible), wparam, accessible);
}

void Form::Impl::OnAccessibleAction(int node) {
  // Posted by an object for a node it checked; anyone may post it. While the
  // error box is open the tree holds it, as the disabled window holds a click.
  if (accessible == nullptr || node <= 0) return;
  AccessibleTree& tree = owner.Accessible();
  if (node < static_cast<int>(tree.Size())) tree.DoAction(node);
}

void Form::Impl::ReportFocus() {
  if (!owner.KeyboardMode() || GetFocus() != hwnd) return;
  const Node focus = owner.Accessible().Focus();
  if (focus != AccessibleTree::kNone) {
    NotifyWinEvent(EVENT_OBJECT_FOCUS, hwnd, OBJID_CLIENT, EventId(focus));
  }
}

void Form::Impl::ReleaseAccessible() {
  if (accessible == nullptr) return;
  owner.Accessible().SetListener(nullptr);
  accessible->Disconnect();
  accessible->Release();
  accessible = nullptr;
}

}  // namespace widgets

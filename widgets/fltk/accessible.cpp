// The ATK module (fractions-atk.so): every node of every window's
// AccessibleTree as an AtkObject under one application object, published on
// AT-SPI by the atk-bridge. A window's root is an AtkWindow that is active
// while it has the X focus; push buttons implement AtkAction, labels AtkText
// (the one place Orca reads a language from), every node AtkComponent. The
// reader's key listeners get every key first. GLib runs only when the
// program's loop calls Dispatch.
#include "accessible.h"

#include <atk-bridge.h>
#include <atk/atk.h>
#include <poll.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace widgets {
namespace {

class Bridge;
Bridge* g_bridge = nullptr;

struct Window {
  AccessibleTree* tree;
  AccessibleBridge::Origin origin;
  bool active;
  std::vector<AtkObject*> objects;  // one per node
  // One notification per node that is announced: a reader speaks one as it
  // shows, where a label's new name is heard only when it has the focus.
  // Each node has its own, so that two announced at once are both heard
  // with their own words.
  std::map<AccessibleTree::Node, AtkObject*> news;
};

// --- The GObject types ----------------------------------------------------

struct FrNode {
  AtkObject parent;
  Window* window;  // nullptr once the window is gone
  int node;        // the tree's node; for a notification, the node it tells
  bool news;
};
struct FrNodeClass {
  AtkObjectClass parent_class;
};
struct FrApplication {
  AtkObject parent;
};
struct FrApplicationClass {
  AtkObjectClass parent_class;
};

GType fr_node_get_type();
GType fr_application_get_type();

FrNode* NodeOf(gpointer object) {
  return reinterpret_cast<FrNode*>(object);
}
const AccessibleTree* TreeOf(gpointer object) {
  const FrNode* n = NodeOf(object);
  return n->window != nullptr ? n->window->tree : nullptr;
}

gint NodeChildCount(AtkObject* object) {
  const FrNode* n = NodeOf(object);
  if (n->window == nullptr || n->news) return 0;
  const auto kids = static_cast<gint>(n->window->tree->Children(n->node).size());
  return n->node == 0 ? kids + static_cast<gint>(n->window->news.size()) : kids;
}

AtkObject* NodeRefChild(AtkObject* object, gint i) {
  const FrNode* n = NodeOf(object);
  if (n->window == nullptr || n->news || i < 0) return nullptr;
  const std::vector<AccessibleTree::Node>& kids = n->window->tree->Children(n->node);
  if (i < static_cast<gint>(kids.size())) {
    return ATK_OBJECT(g_object_ref(n->window->objects[kids[i]]));
  }
  // The notifications come after the window's own children.
  if (n->node != 0) return nullptr;
  auto it = n->window->news.begin();
  for (gint k = static_cast<gint>(kids.size()); it != n->window->news.end() && k < i; ++k) ++it;
  return it != n->window->news.end() ? ATK_OBJECT(g_object_ref(it->second)) : nullptr;
}

gint NodeIndexInParent(AtkObject* object);

AtkStateSet* NodeRefStateSet(AtkObject* object) {
  AtkStateSet* set = ATK_OBJECT_CLASS(g_type_class_peek(ATK_TYPE_OBJECT))->ref_state_set(object);
  const FrNode* n = NodeOf(object);
  if (n->window == nullptr) {
    atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
    return set;
  }
  for (AtkStateType s :
       {ATK_STATE_VISIBLE, ATK_STATE_SHOWING, ATK_STATE_ENABLED, ATK_STATE_SENSITIVE}) {
    atk_state_set_add_state(set, s);
  }
  if (n->news) return set;
  const AccessibleTree& tree = *n->window->tree;
  if (n->node == 0 && n->window->active) atk_state_set_add_state(set, ATK_STATE_ACTIVE);
  if (tree.Focusable(n->node)) atk_state_set_add_state(set, ATK_STATE_FOCUSABLE);
  // A reader follows a focus only inside the active window.
  if (tree.Focus() == n->node && n->window->active) {
    atk_state_set_add_state(set, ATK_STATE_FOCUSED);
  }
  return set;
}

const gchar* NodeLocale(AtkObject* object) {
  const AccessibleTree* tree = TreeOf(object);
  return tree != nullptr && !tree->Language().empty() ? tree->Language().c_str() : "";
}

Rect ScreenBounds(const FrNode* n) {
  const AccessibleTree& tree = *n->window->tree;
  Rect r = tree.Bounds(n->node);
  int ox = 0, oy = 0;
  n->window->origin(ox, oy);
  r.left += ox;
  r.top += oy;
  return r;
}

void NodeExtents(AtkComponent* component, gint* x, gint* y, gint* w, gint* h, AtkCoordType coords) {
  *x = *y = *w = *h = 0;
  const FrNode* n = NodeOf(component);
  if (n->window == nullptr || n->news) return;
  const AccessibleTree& tree = *n->window->tree;
  Rect r = coords == ATK_XY_SCREEN ? ScreenBounds(n) : tree.Bounds(n->node);
  if (coords == ATK_XY_PARENT && tree.Parent(n->node) != AccessibleTree::kNone) {
    const Rect p = tree.Bounds(tree.Parent(n->node));
    r.left -= p.left;
    r.top -= p.top;
  }
  *x = r.left;
  *y = r.top;
  *w = r.width;
  *h = r.height;
}

void NodeComponentInit(AtkComponentIface* iface) {
  iface->get_extents = NodeExtents;
}

G_DEFINE_TYPE_WITH_CODE(FrNode, fr_node, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, NodeComponentInit))

void fr_node_init(FrNode*) {}
void fr_node_class_init(FrNodeClass* klass) {
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->get_n_children = NodeChildCount;
  atk->ref_child = NodeRefChild;
  atk->get_index_in_parent = NodeIndexInParent;
  atk->ref_state_set = NodeRefStateSet;
  atk->get_object_locale = NodeLocale;
}

// A window: atk-bridge turns its activate and deactivate signals into
// window:activate and window:deactivate, which tell a reader which window
// it speaks for. The interface has no methods.
void WindowInit(AtkWindowIface*) {}
struct FrWindow {
  FrNode parent;
};
struct FrWindowClass {
  FrNodeClass parent_class;
};
G_DEFINE_TYPE_WITH_CODE(FrWindow, fr_window, fr_node_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_WINDOW, WindowInit))
void fr_window_init(FrWindow*) {}
void fr_window_class_init(FrWindowClass*) {}

// A push button's one action runs from GLib's idle, after the reader's
// call has been answered: a command may open the modal error box, and the
// reader must not wait on it. The tree holds it there while a box is open.
gboolean RunAction(gpointer data) {
  FrNode* n = NodeOf(data);
  if (n->window != nullptr) n->window->tree->DoAction(n->node);
  g_object_unref(data);
  return G_SOURCE_REMOVE;
}

gboolean ButtonDoAction(AtkAction* action, gint i) {
  const FrNode* n = NodeOf(action);
  if (i != 0 || n->window == nullptr || n->window->tree->ActionsHeld()) return FALSE;
  g_idle_add(RunAction, g_object_ref(action));
  return TRUE;
}
gint ButtonActionCount(AtkAction*) {
  return 1;
}
const gchar* ButtonActionName(AtkAction*, gint i) {
  return i == 0 ? "click" : nullptr;
}

void ButtonActionInit(AtkActionIface* iface) {
  iface->do_action = ButtonDoAction;
  iface->get_n_actions = ButtonActionCount;
  iface->get_name = ButtonActionName;
}

struct FrButton {
  FrNode parent;
};
struct FrButtonClass {
  FrNodeClass parent_class;
};
G_DEFINE_TYPE_WITH_CODE(FrButton, fr_button, fr_node_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, ButtonActionInit))
void fr_button_init(FrButton*) {}
void fr_button_class_init(FrButtonClass*) {}

// --- A label's text: its name, in the tree's language ---------------------

const char* TextOf(AtkText* text) {
  const gchar* name = atk_object_get_name(ATK_OBJECT(text));
  return name != nullptr ? name : "";
}
gint CharacterCount(AtkText* text) {
  return static_cast<gint>(g_utf8_strlen(TextOf(text), -1));
}
// Characters `start` up to `end` (-1: the end).
gchar* Substring(AtkText* text, gint start, gint end) {
  const gint count = CharacterCount(text);
  if (end < 0 || end > count) end = count;
  start = std::max(0, std::min(start, end));
  return g_utf8_substring(TextOf(text), start, end);
}
gchar* TextGetText(AtkText* text, gint start, gint end) {
  return Substring(text, start, end);
}
gint TextCaretOffset(AtkText*) {
  return 0;
}
// A label is one line: a character, the word round it, or all of it.
gchar* TextAtOffset(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
  const gint count = CharacterCount(text);
  offset = std::max(0, std::min(offset, count));
  *start = 0;
  *end = count;
  if (boundary == ATK_TEXT_BOUNDARY_CHAR) {
    *start = offset;
    *end = std::min(offset + 1, count);
  } else if (boundary == ATK_TEXT_BOUNDARY_WORD_START || boundary == ATK_TEXT_BOUNDARY_WORD_END) {
    gunichar* chars = g_utf8_to_ucs4_fast(TextOf(text), -1, nullptr);
    gint s = offset, e = offset;
    while (s > 0 && !g_unichar_isspace(chars[s - 1])) --s;
    while (e < count && !g_unichar_isspace(chars[e])) ++e;
    while (e < count && g_unichar_isspace(chars[e])) ++e;  // a word keeps its space
    g_free(chars);
    *start = s;
    *end = e;
  }
  return Substring(text, *start, *end);
}
AtkAttributeSet* LanguageAttributes(AtkText* text) {
  const AccessibleTree* tree = TreeOf(text);
  if (tree == nullptr || tree->Language().empty()) return nullptr;
  auto* attribute = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
  attribute->name = g_strdup("language");
  attribute->value = g_strdup(tree->Language().c_str());
  return g_slist_prepend(nullptr, attribute);
}
AtkAttributeSet* TextRunAttributes(AtkText* text, gint, gint* start, gint* end) {
  *start = 0;
  *end = CharacterCount(text);
  return LanguageAttributes(text);
}
AtkAttributeSet* TextDefaultAttributes(AtkText* text) {
  return LanguageAttributes(text);
}
// Each character an equal share of the label's bounds: flat review places
// the words by them.
void TextCharacterExtents(AtkText* text, gint offset, gint* x, gint* y, gint* w, gint* h,
                          AtkCoordType coords) {
  gint lx = 0, ly = 0, lw = 0, lh = 0;
  NodeExtents(ATK_COMPONENT(text), &lx, &ly, &lw, &lh, coords);
  const gint count = std::max(1, CharacterCount(text));
  *x = lx + lw * offset / count;
  *y = ly;
  *w = lw / count;
  *h = lh;
}
void TextRangeExtents(AtkText* text, gint start, gint end, AtkCoordType coords,
                      AtkTextRectangle* r) {
  gint x0 = 0, y = 0, w = 0, h = 0, x1 = 0;
  TextCharacterExtents(text, start, &x0, &y, &w, &h, coords);
  TextCharacterExtents(text, std::max(start, end - 1), &x1, &y, &w, &h, coords);
  *r = {x0, y, x1 + w - x0, h};
}
gint TextSelections(AtkText*) {
  return 0;
}

void TextInit(AtkTextIface* iface) {
  iface->get_text = TextGetText;
  iface->get_caret_offset = TextCaretOffset;
  iface->get_text_at_offset = TextAtOffset;
  iface->get_character_count = CharacterCount;
  iface->get_run_attributes = TextRunAttributes;
  iface->get_default_attributes = TextDefaultAttributes;
  iface->get_character_extents = TextCharacterExtents;
  iface->get_range_extents = TextRangeExtents;
  iface->get_n_selections = TextSelections;
}

struct FrLabel {
  FrNode parent;
};
struct FrLabelClass {
  FrNodeClass parent_class;
};
G_DEFINE_TYPE_WITH_CODE(FrLabel, fr_label, fr_node_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, TextInit))
void fr_label_init(FrLabel*) {}
void fr_label_class_init(FrLabelClass*) {}

// --- The bridge -----------------------------------------------------------

AtkRole RoleOf(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::Window:
      return ATK_ROLE_FRAME;
    case AccessibleRole::Panel:
      return ATK_ROLE_PANEL;
    case AccessibleRole::Image:
      return ATK_ROLE_IMAGE;
    case AccessibleRole::Label:
      return ATK_ROLE_LABEL;
    case AccessibleRole::PushButton:
      return ATK_ROLE_PUSH_BUTTON;
    case AccessibleRole::Alert:
      return ATK_ROLE_ALERT;
  }
  return ATK_ROLE_UNKNOWN;
}

GType TypeOf(const AccessibleTree& tree, AccessibleTree::Node n) {
  if (tree.Parent(n) == AccessibleTree::kNone) return fr_window_get_type();
  if (tree.HasAction(n)) return fr_button_get_type();
  if (tree.Role(n) == AccessibleRole::Label) return fr_label_get_type();
  return fr_node_get_type();
}

struct KeyListener {
  guint id;
  AtkKeySnoopFunc listener;
  gpointer data;
};

class Bridge final : public AccessibleBridge {
 public:
  Bridge(AccessibleHost* host, const char* name) : host_(host) {
    app_ = ATK_OBJECT(g_object_new(fr_application_get_type(), nullptr));
    atk_object_set_role(app_, ATK_ROLE_APPLICATION);
    atk_object_set_name(app_, name);
    g_bridge = this;
  }
  ~Bridge() override {
    while (!windows_.empty()) RemoveWindow(*windows_.back()->tree);
    atk_bridge_adaptor_cleanup();
    Release(retired_);
    for (const auto& [fd, events] : watched_) host_->UnwatchFd(fd);
    host_->SetTimer(-1);
    listeners_.clear();
    g_bridge = nullptr;
    g_object_unref(app_);
  }

  bool Start() override { return atk_bridge_adaptor_init(nullptr, nullptr) == 0; }

  AtkObject* Application() const { return app_; }
  const std::vector<std::unique_ptr<Window>>& Windows() const { return windows_; }

  void AddWindow(AccessibleTree& tree, Origin origin, bool active) override {
    auto w = std::make_unique<Window>(Window{&tree, std::move(origin), active, {}, {}});
    for (AccessibleTree::Node n = 0; n < static_cast<AccessibleTree::Node>(tree.Size()); ++n) {
      AtkObject* object = ATK_OBJECT(g_object_new(TypeOf(tree, n), nullptr));
      NodeOf(object)->window = w.get();
      NodeOf(object)->node = n;
      NodeOf(object)->news = false;
      atk_object_set_role(object, RoleOf(tree.Role(n)));
      atk_object_set_name(object, tree.Name(n).c_str());
      if (!tree.Description(n).empty()) {
        atk_object_set_description(object, tree.Description(n).c_str());
      }
      const AccessibleTree::Node parent = tree.Parent(n);
      atk_object_set_parent(object, parent == AccessibleTree::kNone ? app_ : w->objects[parent]);
      w->objects.push_back(object);
    }
    for (AccessibleTree::Node n = 0; n < static_cast<AccessibleTree::Node>(tree.Size()); ++n) {
      if (!tree.Announced(n)) continue;
      AtkObject* news = ATK_OBJECT(g_object_new(fr_label_get_type(), nullptr));
      NodeOf(news)->window = w.get();
      NodeOf(news)->node = n;
      NodeOf(news)->news = true;
      atk_object_set_role(news, ATK_ROLE_NOTIFICATION);
      // Named now, so that its first words are a change of name too: ATK
      // tells none for the first name an object is given.
      atk_object_set_name(news, "");
      atk_object_set_parent(news, w->objects[0]);
      w->news[n] = news;
    }
    windows_.push_back(std::move(w));
    g_signal_emit_by_name(app_, "children-changed::add", static_cast<guint>(windows_.size() - 1),
                          windows_.back()->objects[0]);
    if (active) SetActive(tree, true);
  }

  void RemoveWindow(AccessibleTree& tree) override {
    const auto it = std::find_if(windows_.begin(), windows_.end(),
                                 [&](const auto& w) { return w->tree == &tree; });
    if (it == windows_.end()) return;
    std::unique_ptr<Window> w = std::move(*it);
    const auto index = static_cast<guint>(it - windows_.begin());
    windows_.erase(it);
    if (w->active) g_signal_emit_by_name(w->objects[0], "deactivate");
    g_signal_emit_by_name(app_, "children-changed::remove", index, w->objects[0]);
    // A reader may still ask about the objects after the window is gone
    // (the one that pressed OK does): they answer as defunct until the next
    // window goes, or the bridge does.
    Release(retired_);
    retired_ = std::move(w->objects);
    for (const auto& [node, news] : w->news) retired_.push_back(news);
    for (AtkObject* object : retired_) NodeOf(object)->window = nullptr;
  }

  void SetActive(AccessibleTree& tree, bool active) override {
    Window* w = Find(tree);
    if (w == nullptr) return;
    w->active = active;
    AtkObject* root = w->objects[0];
    const AccessibleTree::Node focus = tree.Focus();
    // The focus leaves with the window and comes back with it.
    if (!active && focus != AccessibleTree::kNone) {
      atk_object_notify_state_change(w->objects[focus], ATK_STATE_FOCUSED, FALSE);
    }
    atk_object_notify_state_change(root, ATK_STATE_ACTIVE, active);
    g_signal_emit_by_name(root, active ? "activate" : "deactivate");
    if (!active) return;
    if (focus != AccessibleTree::kNone) {
      atk_object_notify_state_change(w->objects[focus], ATK_STATE_FOCUSED, TRUE);
    }
  }

  void Changed(AccessibleTree& tree, AccessibleTree::Node node,
               AccessibleTree::Change change) override {
    Window* w = Find(tree);
    if (w == nullptr) return;
    AtkObject* object = w->objects.at(node);
    switch (change) {
      case AccessibleTree::Change::Name:
        atk_object_set_name(object, tree.Name(node).c_str());
        break;
      case AccessibleTree::Change::Announce:
        Announce(*w, node);
        break;
      case AccessibleTree::Change::Focus:
        atk_object_notify_state_change(object, ATK_STATE_FOCUSED,
                                       w->active && tree.Focus() == node);
        break;
    }
  }

  bool Key(const AccessibleKey& key) override {
    AtkKeyEventStruct event{};
    event.type = key.press ? ATK_KEY_EVENT_PRESS : ATK_KEY_EVENT_RELEASE;
    event.state = key.state;
    event.keyval = key.keyval;
    event.length = static_cast<gint>(key.text.size());
    event.string = const_cast<gchar*>(key.text.c_str());
    event.keycode = static_cast<guint16>(key.keycode);
    event.timestamp = static_cast<guint32>(key.time);
    // A copy: a listener waits for the reader in a nested loop, during
    // which listeners may come and go.
    const std::vector<KeyListener> listeners = listeners_;
    bool taken = false;
    for (const KeyListener& l : listeners) {
      if (l.listener(&event, l.data) != 0) taken = true;
    }
    return taken;
  }

  guint AddKeyListener(AtkKeySnoopFunc listener, gpointer data) {
    // A reader has come: the bridge adds its listeners for the reader's
    // events in the same round, so the active window is told to it anew
    // once that round is over.
    if (listeners_.empty()) g_idle_add(TellActive, nullptr);
    listeners_.push_back({++last_listener_, listener, data});
    return last_listener_;
  }
  void RemoveKeyListener(guint id) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [id](const KeyListener& l) { return l.id == id; }),
                     listeners_.end());
  }

  // One round of GLib's loop, then what it waits on next: its descriptors,
  // and its next timeout as the host's timer (0 when more is ready).
  void Dispatch() override {
    GMainContext* context = g_main_context_default();
    if (!g_main_context_acquire(context)) return;
    gint priority = 0, timeout = -1;
    gint count = Query(context, priority, timeout);
    std::vector<pollfd> p(static_cast<std::size_t>(count));
    for (gint i = 0; i < count; ++i) p[i] = {fds_[i].fd, static_cast<short>(fds_[i].events), 0};
    if (count > 0) poll(p.data(), static_cast<nfds_t>(count), 0);
    for (gint i = 0; i < count; ++i) fds_[i].revents = static_cast<gushort>(p[i].revents);
    if (g_main_context_check(context, priority, fds_.data(), count)) {
      g_main_context_dispatch(context);
    }
    count = Query(context, priority, timeout);
    std::vector<std::pair<int, int>> now;
    for (gint i = 0; i < count; ++i) now.emplace_back(fds_[i].fd, fds_[i].events);
    std::sort(now.begin(), now.end());
    if (now != watched_) {
      for (const auto& [fd, events] : watched_) {
        if (std::none_of(now.begin(), now.end(),
                         [fd = fd](const auto& e) { return e.first == fd; })) {
          host_->UnwatchFd(fd);
        }
      }
      for (const auto& [fd, events] : now) {
        host_->WatchFd(fd, (events & (G_IO_IN | G_IO_HUP | G_IO_ERR)) != 0,
                       (events & G_IO_OUT) != 0, (events & G_IO_PRI) != 0);
      }
      watched_ = now;
    }
    // A source ready now (priority set by prepare) runs on the next round.
    host_->SetTimer(ready_ ? 0 : timeout);
    g_main_context_release(context);
  }

 private:
  gint Query(GMainContext* context, gint& priority, gint& timeout) {
    ready_ = g_main_context_prepare(context, &priority) != 0;
    gint count = 0;
    while ((count = g_main_context_query(context, priority, &timeout, fds_.data(),
                                         static_cast<gint>(fds_.size()))) >
           static_cast<gint>(fds_.size())) {
      fds_.resize(static_cast<std::size_t>(count));
    }
    return count;
  }

  Window* Find(const AccessibleTree& tree) const {
    for (const auto& w : windows_) {
      if (w->tree == &tree) return w.get();
    }
    return nullptr;
  }

  static gboolean TellActive(gpointer) {
    if (g_bridge != nullptr) {
      for (const auto& w : g_bridge->windows_) {
        if (w->active) g_bridge->SetActive(*w->tree, true);
      }
    }
    return G_SOURCE_REMOVE;
  }

  // Heard again each time: the notification named anew and shown anew.
  void Announce(Window& w, AccessibleTree::Node node) {
    const auto it = w.news.find(node);
    const std::string& name = w.tree->Name(node);
    if (it == w.news.end() || name.empty()) return;
    atk_object_set_name(it->second, name.c_str());
    atk_object_notify_state_change(it->second, ATK_STATE_SHOWING, FALSE);
    atk_object_notify_state_change(it->second, ATK_STATE_SHOWING, TRUE);
  }

  static void Release(std::vector<AtkObject*>& objects) {
    for (AtkObject* object : objects) g_object_unref(object);
    objects.clear();
  }

  AccessibleHost* host_;
  AtkObject* app_;
  std::vector<std::unique_ptr<Window>> windows_;
  std::vector<GPollFD> fds_ = std::vector<GPollFD>(8);
  bool ready_ = false;
  std::vector<std::pair<int, int>> watched_;
  std::vector<AtkObject*> retired_;  // the last window that went
  std::vector<KeyListener> listeners_;
  guint last_listener_ = 0;
};

gint NodeIndexInParent(AtkObject* object) {
  const FrNode* n = NodeOf(object);
  if (n->window == nullptr) return -1;
  if (n->news) {
    gint i = static_cast<gint>(n->window->tree->Children(0).size());
    for (const auto& [node, news] : n->window->news) {
      if (news == object) return i;
      ++i;
    }
    return -1;
  }
  if (n->node != 0) return n->window->tree->IndexInParent(n->node);
  const auto& windows = g_bridge->Windows();
  for (std::size_t i = 0; i < windows.size(); ++i) {
    if (windows[i].get() == n->window) return static_cast<gint>(i);
  }
  return -1;
}

gint AppChildCount(AtkObject*) {
  return g_bridge != nullptr ? static_cast<gint>(g_bridge->Windows().size()) : 0;
}
AtkObject* AppRefChild(AtkObject*, gint i) {
  if (g_bridge == nullptr || i < 0 || i >= static_cast<gint>(g_bridge->Windows().size())) {
    return nullptr;
  }
  return ATK_OBJECT(g_object_ref(g_bridge->Windows()[static_cast<std::size_t>(i)]->objects[0]));
}
gint AppIndexInParent(AtkObject*) {
  return -1;
}

G_DEFINE_TYPE(FrApplication, fr_application, ATK_TYPE_OBJECT)
void fr_application_init(FrApplication*) {}
void fr_application_class_init(FrApplicationClass* klass) {
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->get_n_children = AppChildCount;
  atk->ref_child = AppRefChild;
  atk->get_index_in_parent = AppIndexInParent;
}

AtkObject* UtilRoot() {
  return g_bridge != nullptr ? g_bridge->Application() : nullptr;
}
const gchar* UtilToolkitName() {
  return "FLTK";
}
const gchar* UtilToolkitVersion() {
  return "1.3";
}
// How a reader gets the keys first (GTK's key snooper does the same).
guint UtilAddKeyListener(AtkKeySnoopFunc listener, gpointer data) {
  return g_bridge != nullptr ? g_bridge->AddKeyListener(listener, data) : 0;
}
void UtilRemoveKeyListener(guint id) {
  if (g_bridge != nullptr) g_bridge->RemoveKeyListener(id);
}

}  // namespace
}  // namespace widgets

extern "C" __attribute__((visibility("default"))) widgets::AccessibleBridge* FractionsAtkBridge(
    widgets::AccessibleHost* host, const char* name) {
  auto* util = ATK_UTIL_CLASS(g_type_class_ref(ATK_TYPE_UTIL));
  util->get_root = widgets::UtilRoot;
  util->get_toolkit_name = widgets::UtilToolkitName;
  util->get_toolkit_version = widgets::UtilToolkitVersion;
  util->add_key_event_listener = widgets::UtilAddKeyListener;
  util->remove_key_event_listener = widgets::UtilRemoveKeyListener;
  return new widgets::Bridge(host, name);
}

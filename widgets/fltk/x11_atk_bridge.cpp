// The ATK module (fractions-atk.so): every node of every window's
// AccessibleTree as an AtkObject under one application object, published on
// AT-SPI by the atk-bridge. Push buttons implement AtkAction, every node
// AtkComponent. GLib runs only when the program's loop calls Dispatch.
#include <atk-bridge.h>
#include <atk/atk.h>
#include <poll.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "accessible.h"

namespace widgets {
namespace {

class Bridge;
Bridge* g_bridge = nullptr;

struct Window {
  AccessibleTree* tree;
  AccessibleBridge::Origin origin;
  std::function<bool()> active;
  std::vector<AtkObject*> objects;  // one per node
};

// --- The GObject types ----------------------------------------------------

struct FrNode {
  AtkObject parent;
  Window* window;  // nullptr once the window is gone
  int node;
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
  const AccessibleTree* tree = TreeOf(object);
  return tree != nullptr ? static_cast<gint>(tree->Children(NodeOf(object)->node).size()) : 0;
}

AtkObject* NodeRefChild(AtkObject* object, gint i) {
  const FrNode* n = NodeOf(object);
  if (n->window == nullptr) return nullptr;
  const std::vector<AccessibleTree::Node>& kids = n->window->tree->Children(n->node);
  if (i < 0 || i >= static_cast<gint>(kids.size())) return nullptr;
  return ATK_OBJECT(g_object_ref(n->window->objects[kids[i]]));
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
  if (n->node == 0 && n->window->active()) atk_state_set_add_state(set, ATK_STATE_ACTIVE);
  return set;
}

void NodeExtents(AtkComponent* component, gint* x, gint* y, gint* w, gint* h, AtkCoordType coords) {
  *x = *y = *w = *h = 0;
  const FrNode* n = NodeOf(component);
  if (n->window == nullptr) return;
  const AccessibleTree& tree = *n->window->tree;
  const Rect r = tree.Bounds(n->node);
  int ox = 0, oy = 0;
  if (coords == ATK_XY_SCREEN) {
    n->window->origin(ox, oy);
  } else if (coords == ATK_XY_PARENT && tree.Parent(n->node) != AccessibleTree::kNone) {
    const Rect p = tree.Bounds(tree.Parent(n->node));
    ox = -p.left;
    oy = -p.top;
  }
  *x = r.left + ox;
  *y = r.top + oy;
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
}

// A push button's one action runs from GLib's idle, after the reader's
// call has been answered: a command may open the modal error box, and the
// reader must not wait on it.
gboolean RunAction(gpointer data) {
  FrNode* n = NodeOf(data);
  if (n->window != nullptr) n->window->tree->DoAction(n->node);
  g_object_unref(data);
  return G_SOURCE_REMOVE;
}

gboolean ButtonDoAction(AtkAction* action, gint i) {
  if (i != 0 || NodeOf(action)->window == nullptr) return FALSE;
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

class Bridge final : public AccessibleBridge {
 public:
  Bridge(AccessibleHost* host, const char* name) : host_(host) {
    app_ = ATK_OBJECT(g_object_new(fr_application_get_type(), nullptr));
    atk_object_set_role(app_, ATK_ROLE_APPLICATION);
    atk_object_set_name(app_, name);
  }
  ~Bridge() override {
    while (!windows_.empty()) RemoveWindow(*windows_.back()->tree);
    atk_bridge_adaptor_cleanup();
    for (AtkObject* object : retired_) g_object_unref(object);
    for (const auto& [fd, events] : watched_) host_->UnwatchFd(fd);
    g_bridge = nullptr;
    g_object_unref(app_);
  }

  bool Start() {
    g_bridge = this;
    return atk_bridge_adaptor_init(nullptr, nullptr) == 0;
  }

  AtkObject* Application() const { return app_; }
  const std::vector<std::unique_ptr<Window>>& Windows() const { return windows_; }

  void AddWindow(AccessibleTree& tree, Origin origin, std::function<bool()> active) override {
    auto w = std::make_unique<Window>(Window{&tree, std::move(origin), std::move(active), {}});
    for (AccessibleTree::Node n = 0; n < static_cast<AccessibleTree::Node>(tree.Size()); ++n) {
      const GType type = tree.HasAction(n) ? fr_button_get_type() : fr_node_get_type();
      AtkObject* object = ATK_OBJECT(g_object_new(type, nullptr));
      NodeOf(object)->window = w.get();
      NodeOf(object)->node = n;
      // A status heard whenever it is set is a notification to AT-SPI:
      // readers speak one as it shows, where a label's new name is
      // heard only when it has the focus.
      const bool status = tree.Role(n) == AccessibleRole::Label && tree.Announced(n);
      atk_object_set_role(object, status ? ATK_ROLE_NOTIFICATION : RoleOf(tree.Role(n)));
      atk_object_set_name(object, tree.Name(n).c_str());
      if (!tree.Description(n).empty()) {
        atk_object_set_description(object, tree.Description(n).c_str());
      }
      const AccessibleTree::Node parent = tree.Parent(n);
      atk_object_set_parent(object, parent == AccessibleTree::kNone ? app_ : w->objects[parent]);
      w->objects.push_back(object);
    }
    windows_.push_back(std::move(w));
    g_signal_emit_by_name(app_, "children-changed::add", static_cast<guint>(windows_.size() - 1),
                          windows_.back()->objects[0]);
  }

  void RemoveWindow(AccessibleTree& tree) override {
    const auto it = std::find_if(windows_.begin(), windows_.end(),
                                 [&](const auto& w) { return w->tree == &tree; });
    if (it == windows_.end()) return;
    std::unique_ptr<Window> w = std::move(*it);
    const auto index = static_cast<guint>(it - windows_.begin());
    windows_.erase(it);
    g_signal_emit_by_name(app_, "children-changed::remove", index, w->objects[0]);
    // A reader may still ask about the objects after the window is gone
    // (the one that pressed OK does): they answer as defunct until the next
    // window goes, or the bridge does.
    for (AtkObject* object : retired_) g_object_unref(object);
    retired_ = std::move(w->objects);
    for (AtkObject* object : retired_) NodeOf(object)->window = nullptr;
  }

  void Changed(AccessibleTree& tree, AccessibleTree::Node node,
               AccessibleTree::Change change) override {
    for (const auto& w : windows_) {
      if (w->tree != &tree) continue;
      AtkObject* object = w->objects.at(node);
      if (change == AccessibleTree::Change::Name) {
        atk_object_set_name(object, tree.Name(node).c_str());
      } else {
        // Heard again: the name announced as a change once more, and the
        // notification shown anew.
        g_object_notify(G_OBJECT(object), "accessible-name");
        atk_object_notify_state_change(object, ATK_STATE_SHOWING, FALSE);
        atk_object_notify_state_change(object, ATK_STATE_SHOWING, TRUE);
      }
    }
  }

  void Dispatch() override {
    GMainContext* context = g_main_context_default();
    if (!g_main_context_acquire(context)) return;
    std::vector<GPollFD> fds(8);
    gint count = 0;
    // Everything that is ready, until nothing is: no wait, the program's
    // loop waits on the descriptors.
    for (int round = 0; round < 1000; ++round) {
      gint priority = 0, timeout = 0;
      g_main_context_prepare(context, &priority);
      while ((count = g_main_context_query(context, priority, &timeout, fds.data(),
                                           static_cast<gint>(fds.size()))) >
             static_cast<gint>(fds.size())) {
        fds.resize(static_cast<std::size_t>(count));
      }
      std::vector<pollfd> p(static_cast<std::size_t>(count));
      for (gint i = 0; i < count; ++i) p[i] = {fds[i].fd, static_cast<short>(fds[i].events), 0};
      if (count > 0) poll(p.data(), static_cast<nfds_t>(count), 0);
      for (gint i = 0; i < count; ++i) fds[i].revents = static_cast<gushort>(p[i].revents);
      if (!g_main_context_check(context, priority, fds.data(), count)) break;
      g_main_context_dispatch(context);
    }
    std::vector<std::pair<int, int>> now;
    for (gint i = 0; i < count; ++i) now.emplace_back(fds[i].fd, fds[i].events);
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
    g_main_context_release(context);
  }

 private:
  AccessibleHost* host_;
  AtkObject* app_;
  std::vector<std::unique_ptr<Window>> windows_;
  std::vector<std::pair<int, int>> watched_;
  std::vector<AtkObject*> retired_;  // the last window that went
};

gint NodeIndexInParent(AtkObject* object) {
  const FrNode* n = NodeOf(object);
  if (n->window == nullptr) return -1;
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

}  // namespace
}  // namespace widgets

extern "C" __attribute__((visibility("default"))) widgets::AccessibleBridge* FractionsAtkStart(
    widgets::AccessibleHost* host, const char* name) {
  auto* util = ATK_UTIL_CLASS(g_type_class_ref(ATK_TYPE_UTIL));
  util->get_root = widgets::UtilRoot;
  util->get_toolkit_name = widgets::UtilToolkitName;
  util->get_toolkit_version = widgets::UtilToolkitVersion;
  auto bridge = std::make_unique<widgets::Bridge>(host, name);
  if (!bridge->Start()) return nullptr;
  return bridge.release();
}

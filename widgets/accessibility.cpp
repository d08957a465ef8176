// The accessibility tree: nodes in reading order, names read again on each
// refresh and reported where they changed, bounds composed up to the root.
#include "accessibility.h"

#include <algorithm>
#include <stdexcept>

namespace widgets {

AccessibleTree::Node AccessibleTree::Add(AccessibleRole role, Node parent, NameSource name,
                                         BoundsSource bounds, std::string description) {
  const Node node = static_cast<Node>(nodes_.size());
  if ((node == 0) != (parent == kNone) || parent >= node) {
    throw std::logic_error("an accessible node's parent must be added before it");
  }
  nodes_.push_back(Entry{role,
                         parent,
                         std::move(name),
                         std::move(bounds),
                         std::move(description),
                         {},
                         {},
                         {},
                         {},
                         nullptr,
                         0,
                         false});
  if (parent != kNone) nodes_[parent].children.push_back(node);
  return node;
}

int AccessibleTree::IndexInParent(Node node) const {
  const Node parent = Parent(node);
  if (parent == kNone) return 0;
  const std::vector<Node>& siblings = Children(parent);
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), node) - siblings.begin());
}

Rect AccessibleTree::Bounds(Node node) const {
  const Entry& e = nodes_.at(node);
  const Rect own = e.bounds_source ? e.bounds_source() : Rect{};
  // The root's own corner is the origin everything else is measured from.
  if (e.parent == kNone) return {0, 0, own.width, own.height};
  return Offset(own, Bounds(e.parent));
}

bool AccessibleTree::DoAction(Node node) {
  // A copy: the action may change the tree's listener or hold.
  const std::function<void()> action = nodes_.at(node).action;
  if (!action || (held_ && held_())) return false;
  action();
  return true;
}

void AccessibleTree::SetFocus(Node node) {
  if (node != kNone) (void)nodes_.at(node);
  if (node == focus_) return;
  const Node old = focus_;
  focus_ = node;
  if (!listener_) return;
  if (old != kNone) listener_(old, Change::Focus);
  if (node != kNone) listener_(node, Change::Focus);
}

AccessibleTree::Node AccessibleTree::NextFocus(Node from, bool backwards) const {
  const Node size = static_cast<Node>(nodes_.size());
  if (size == 0) return kNone;
  Node n = from;
  for (Node step = 0; step < size; ++step) {
    if (n == kNone) {
      n = backwards ? size - 1 : 0;
    } else {
      n = backwards ? (n + size - 1) % size : (n + 1) % size;
    }
    if (Focusable(n)) return n;
  }
  return kNone;
}

AccessibleTree::Node AccessibleTree::DefaultFocus() const {
  if (default_focus_ != kNone && Focusable(default_focus_)) return default_focus_;
  return NextFocus(kNone, false);
}

AccessibleTree::Node AccessibleTree::NodeForKey(char key) const {
  if (key == 0) return kNone;
  for (Node n = 0; n < static_cast<Node>(nodes_.size()); ++n) {
    if (nodes_[n].key == key) return n;
  }
  return kNone;
}

void AccessibleTree::AnnounceAfter(Node trigger, Node node, When when) {
  if (node < 0 || node >= static_cast<Node>(nodes_.size())) {
    throw std::out_of_range("no such accessible node");
  }
  nodes_.at(trigger).announced.emplace_back(node, when);
}

bool AccessibleTree::Announced(Node node) const {
  (void)nodes_.at(node);
  return std::any_of(nodes_.begin(), nodes_.end(), [node](const Entry& e) {
    return std::any_of(e.announced.begin(), e.announced.end(),
                       [node](const std::pair<Node, When>& a) { return a.first == node; });
  });
}

void AccessibleTree::Refresh(Node clicked) {
  std::vector<Node> changed;
  for (Node n = 0; n < static_cast<Node>(nodes_.size()); ++n) {
    Entry& e = nodes_[n];
    std::string name = e.name_source ? e.name_source() : std::string();
    if (name != e.name) {
      e.name = std::move(name);
      changed.push_back(n);
    }
  }
  // Every name is read before anyone is told, so a listener sees the tree
  // as it is now.
  if (!listener_) return;
  for (Node n : changed) listener_(n, Change::Name);
  if (clicked == kNone) return;
  for (const auto& [n, when] : nodes_.at(clicked).announced) {
    const bool news =
        when == When::EveryClick || std::find(changed.begin(), changed.end(), n) != changed.end();
    if (news && !nodes_[n].name.empty()) listener_(n, Change::Announce);
  }
}

AccessibleTree::Node AccessibleTree::NodeOf(const Control* control) const {
  if (control == nullptr) return kNone;
  for (Node n = 0; n < static_cast<Node>(nodes_.size()); ++n) {
    if (nodes_[n].control == control) return n;
  }
  return kNone;
}

Rect Union(const Rect& a, const Rect& b) {
  const bool a_empty = a.width <= 0 || a.height <= 0;
  const bool b_empty = b.width <= 0 || b.height <= 0;
  if (a_empty) return b_empty ? Rect{} : b;
  if (b_empty) return a;
  const int left = std::min(a.left, b.left);
  const int top = std::min(a.top, b.top);
  const int right = std::max(a.right(), b.right());
  const int bottom = std::max(a.top + a.height, b.top + b.height);
  return {left, top, right - left, bottom - top};
}

Rect Offset(const Rect& r, const Rect& by) {
  return {r.left + by.left, r.top + by.top, r.width, r.height};
}

}  // namespace widgets

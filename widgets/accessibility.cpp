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
                         nullptr});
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
  const std::function<void()>& action = nodes_.at(node).action;
  if (!action) return false;
  action();
  return true;
}

void AccessibleTree::AnnounceAfter(Node trigger, Node node) {
  if (node < 0 || node >= static_cast<Node>(nodes_.size())) {
    throw std::out_of_range("no such accessible node");
  }
  nodes_.at(trigger).announced.push_back(node);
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
  if (clicked != kNone) {
    for (Node n : nodes_.at(clicked).announced) listener_(n, Change::Announce);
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

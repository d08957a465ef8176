// The accessibility tree a screen reader sees, for every back end: which
// objects exist, their roles, names, descriptions, order and bounds, and the
// one action a push button has. A form describes itself into it once; each
// back end only puts the nodes on its platform's interface (ATK on X11, MSAA
// on Windows) and turns the changes reported here into its platform's events.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "control_model.h"

namespace widgets {

class Control;

enum class AccessibleRole { Window, Panel, Image, Label, PushButton, Alert };

class AccessibleTree {
 public:
  using Node = int;  // an index in creation order; the root is 0
  static constexpr Node kNone = -1;

  // Names are read again on every refresh; bounds whenever they are asked
  // for, relative to the parent's top left corner, in device pixels.
  using NameSource = std::function<std::string()>;
  using BoundsSource = std::function<Rect()>;

  // Nodes are added in reading order: a node's children are read in the
  // order they were added. The first node added is the root (its parent is
  // kNone); every later one names a parent added before it.
  Node Add(AccessibleRole role, Node parent, NameSource name, BoundsSource bounds,
           std::string description = {});
  // A push button's one action: exactly what a click does.
  void SetAction(Node node, std::function<void()> action) { nodes_.at(node).action = action; }

  std::size_t Size() const { return nodes_.size(); }
  AccessibleRole Role(Node node) const { return nodes_.at(node).role; }
  Node Parent(Node node) const { return nodes_.at(node).parent; }
  const std::vector<Node>& Children(Node node) const { return nodes_.at(node).children; }
  // The node's place among its parent's children; 0 for the root.
  int IndexInParent(Node node) const;
  // The name as the last refresh read it.
  const std::string& Name(Node node) const { return nodes_.at(node).name; }
  const std::string& Description(Node node) const { return nodes_.at(node).description; }
  // Device pixels relative to the root's top left corner (the form's client
  // area), read now.
  Rect Bounds(Node node) const;

  bool HasAction(Node node) const { return static_cast<bool>(nodes_.at(node).action); }
  // Runs the action; false if there is none, or while actions are held
  // (HoldActionsWhile). A push button's click refreshes the tree itself, as
  // a click with the mouse does.
  bool DoAction(Node node);
  // While `held` says so, no action runs: a modal box is open over the
  // window, and a click on the window does nothing then either.
  void HoldActionsWhile(std::function<bool()> held) { held_ = std::move(held); }
  // Whether actions are held now: a platform whose reader asks to run an
  // action later can refuse it at once.
  bool ActionsHeld() const { return held_ && held_(); }

  // The language every name is written in (a BCP 47 tag such as "ru"), for
  // readers that pick a voice by it; empty when not known.
  void SetLanguage(std::string language) { language_ = std::move(language); }
  const std::string& Language() const { return language_; }

  // The keyboard focus a screen reader follows: a node with an action, or
  // kNone. The focus moves through such nodes in reading order.
  Node Focus() const { return focus_; }
  bool Focusable(Node node) const { return HasAction(node); }
  // Moves the focus (kNone clears it) and reports Change::Focus for the node
  // that lost it and the one that has it.
  void SetFocus(Node node);
  // The next node with an action after `from` in reading order, or before it
  // when `backwards`, round the end; from kNone, the first (or last).
  Node NextFocus(Node from, bool backwards) const;
  // Where the focus goes when the keyboard is first used: the form's choice,
  // else the first node with an action.
  void SetDefaultFocus(Node node) { default_focus_ = node; }
  Node DefaultFocus() const;

  // A key of the keyboard that runs a node's action, as the on-screen key
  // does: a digit '0'..'9', or '\b' for Backspace.
  void SetKey(Node node, char key) { nodes_.at(node).key = key; }
  // The node that `key` runs, or kNone.
  Node NodeForKey(char key) const;

  // What a back end is told: a node's name changed; a node is to be heard
  // because a command set it (the same verdict twice is still news); a node
  // took or lost the keyboard focus (read Focus()).
  enum class Change { Name, Announce, Focus };
  void SetListener(std::function<void(Node, Change)> listener) { listener_ = std::move(listener); }

  // After a click on `trigger`'s action, `node` is announced: every time
  // (EveryClick: a verdict is news even when it is the same as the last), or
  // only when the click changed its name (IfChanged: the error counter after
  // a wrong check). A node whose name is empty is never announced: there is
  // nothing to say. `trigger` is the push button's node.
  enum class When { EveryClick, IfChanged };
  void AnnounceAfter(Node trigger, Node node, When when = When::EveryClick);
  // Whether some button's click announces `node`: a status a reader speaks
  // whenever it is set, where a platform tells such nodes apart.
  bool Announced(Node node) const;
  // An announced node whose news the pupil waits for (a check's verdict):
  // a platform that reads some news at once, breaking off what it says,
  // reads this so (MSAA's alert).
  void SetUrgent(Node node) { nodes_.at(node).urgent = true; }
  bool Urgent(Node node) const { return nodes_.at(node).urgent; }

  // Reads every name again and reports each that changed; `clicked` is the
  // push button whose command just ran (kNone for any other change).
  void Refresh(Node clicked = kNone);

  // The node made for `control`, or kNone: maps a click to its button.
  Node NodeOf(const Control* control) const;
  void SetControl(Node node, const Control* control) { nodes_.at(node).control = control; }
  const Control* ControlOf(Node node) const { return nodes_.at(node).control; }

 private:
  struct Entry {
    AccessibleRole role;
    Node parent;
    NameSource name_source;
    BoundsSource bounds_source;
    std::string description;
    std::string name;
    std::function<void()> action;
    std::vector<Node> children;
    std::vector<std::pair<Node, When>> announced;  // heard after this node's action
    const Control* control = nullptr;
    char key = 0;
    bool urgent = false;
  };
  std::vector<Entry> nodes_;
  std::function<void(Node, Change)> listener_;
  std::function<bool()> held_;
  std::string language_;
  Node focus_ = kNone;
  Node default_focus_ = kNone;
};

// The smallest rectangle holding both; an empty one (no width or height)
// adds nothing.
Rect Union(const Rect& a, const Rect& b);
// `r` moved by `by`'s top left corner.
Rect Offset(const Rect& r, const Rect& by);

}  // namespace widgets

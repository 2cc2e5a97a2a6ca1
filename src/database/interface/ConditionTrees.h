// Walking condition trees without recursion. WHERE clauses chain their
// comparisons with AND and OR, grouped to the right, so a tree is as deep as its
// clause is long: an application that builds a condition of a million
// comparisons must not run out of stack. Every walk here keeps its own stack
// (past its first entries, on the heap); the interpreter's trees, the interface's and the engine's share them.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "database/interface/EngineInterface.h"
#include "database/interface/InlineFirst.h"
#include "database/interface/WorkCounts.h"

namespace condition_trees {

template <typename Node>
Node* Child(const std::unique_ptr<Node>& child) {
  return child.get();
}
template <typename Node>
Node* Child(Node* child) {
  return child;
}

inline bool IsJunction(int32_t op) { return op == kConditionAnd || op == kConditionOr; }

enum Walk { kWalkOn, kWalkSkipChildren, kWalkStop };

// The stack of a walk. Most conditions are a comparison or two, and a cursor
// opened per lookup walks its condition several times.
template <typename T>
using WalkStack = InlineFirst<T, 8>;

// Visits every node, each before its children and left before right; visit
// answers whether to go on, to leave the node's children out, or to stop.
// Answers false when a visit stopped the walk.
template <typename Node, typename Visit>
bool VisitNodes(Node* root, Visit visit) {
  // Most conditions are one comparison: no stack for them.
  if (root && !Child(root->left) && !Child(root->right)) {
    db_work::SetupStep();
    return visit(*root) != kWalkStop;
  }
  WalkStack<Node*> pending;
  if (root) pending.push_back(root);
  while (!pending.empty()) {
    Node* node = pending.back();
    pending.pop_back();
    db_work::SetupStep();
    const Walk walk = visit(*node);
    if (walk == kWalkStop) return false;
    if (walk == kWalkSkipChildren) continue;
    if (Node* right = Child(node->right)) pending.push_back(right);
    if (Node* left = Child(node->left)) pending.push_back(left);
  }
  return true;
}

// Decides a tree with AND and OR short-circuited, left before right. A nil tree
// or a nil child is met; leaf(node) decides every other node. A junction whose
// left side does not settle it answers what its right side answers, so its frame
// is dropped before the right side is walked: a chain grouped to the right takes
// one frame whatever its length.
template <typename Node, typename Leaf>
bool EvaluateTree(const Node* root, Leaf leaf) {
  // A scan decides its condition on every row, and most conditions are one
  // comparison: no stack for them.
  if (!root) return true;
  if (!IsJunction(root->op)) return leaf(*root);
  WalkStack<const Node*> pending;  // junctions whose left side is being decided
  const Node* node = root;
  for (;;) {
    while (node && IsJunction(node->op)) {
      pending.push_back(node);
      node = Child(node->left);
    }
    bool value = node ? leaf(*node) : true;
    for (;;) {
      if (pending.empty()) return value;
      const Node* junction = pending.back();
      pending.pop_back();
      const bool settled = junction->op == kConditionAnd ? !value : value;
      if (!settled) {
        node = Child(junction->right);
        break;
      }
    }
  }
}

// Copies a tree: make(node) answers the copy of one node with no children (or
// nil, which leaves the node and everything under it out); the children are
// copied into the copy's left and right. Out is the owning pointer of the copy's
// children (a raw pointer or a unique_ptr).
template <typename Out, typename In, typename Make>
Out CopyTree(const In* root, Make make) {
  Out result{};
  WalkStack<std::pair<const In*, Out*>> pending;
  if (root) pending.push_back({root, &result});
  while (!pending.empty()) {
    auto [from, to] = pending.back();
    pending.pop_back();
    db_work::SetupStep();
    *to = make(*from);
    if (!*to) continue;
    if (const In* right = Child(from->right)) pending.push_back({right, &(*to)->right});
    if (const In* left = Child(from->left)) pending.push_back({left, &(*to)->left});
  }
  return result;
}

// Frees the children of a node whose children are unique_ptrs, one node at a
// time: each node is detached from its children before it goes.
template <typename Node>
void DismantleChildren(Node& node) {
  if (!node.left && !node.right) return;
  WalkStack<std::unique_ptr<Node>> pending;
  if (node.left) pending.push_back(std::move(node.left));
  if (node.right) pending.push_back(std::move(node.right));
  while (!pending.empty()) {
    std::unique_ptr<Node> last = std::move(pending.back());
    pending.pop_back();
    if (last->left) pending.push_back(std::move(last->left));
    if (last->right) pending.push_back(std::move(last->right));
  }
}

}  // namespace condition_trees

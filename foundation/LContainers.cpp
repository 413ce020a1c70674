// The string-keyed map, growable vectors, owned buffers and the guarded
// allocation (LContainers.h).
#include "foundation/LContainers.h"

#include "foundation/LSystemUtils.h"

namespace {

constexpr uint64_t kAlwaysAllowedBytes = 1000000;

// The order of the tests matters: the memory query runs only for requests above the constant. A
// request of 3,000,000 bytes then needs at least 6,000,000 available.
bool AllocationAllowed(uint64_t bytes) { return bytes <= kAlwaysAllowedBytes || bytes <= GetAvailableMemory() / 2; }

// Bytewise, case-sensitive order; a null search key compares as the empty text.
int CompareKeys(const LString& a, const char* b) { return std::strcmp(a.c_str(), b ? b : ""); }

}  // namespace

uint8_t* GuardedNewArray(uint64_t n) {
  if (!AllocationAllowed(n)) return nullptr;
  // Zero still allocates one element, so a null result means failure and not an empty request.
  return new (std::nothrow) uint8_t[n ? n : 1];
}

int* GuardedNewIntArray(uint64_t n) {
  // The division test comes first because n * 4 could wrap: n = 2^62 would give 0 and pass as a
  // tiny request.
  if (n > UINT64_MAX / 4 || !AllocationAllowed(n * 4)) return nullptr;
  return new (std::nothrow) int[n ? n : 1];
}

// ---- LStringMap ----

void LStringMap::Set(const char* key, LString* value) {
  if (Node* existing = Find(key)) {
    delete existing->value;
    existing->value = value;
    return;
  }
  Add(key, value);
}

void LStringMap::Add(const char* key, LString* value) {
  Node* node = new Node;
  node->key.Assign(key);
  node->value = value;
  InsertNode(node);
}

void LStringMap::InsertNode(Node* node) {
  node->left = node->right = nullptr;
  node->red = true;
  Node* parent = nullptr;
  Node* cur = pRoot;
  bool left = false;
  while (cur) {
    parent = cur;
    // The strict comparison sends equal keys right; rotations keep the in-order sequence, so
    // duplicates stay in insertion order.
    left = CompareKeys(cur->key, node->key.c_str()) > 0;
    cur = left ? cur->left : cur->right;
  }
  node->parent = parent;
  if (!parent)
    pRoot = node;
  else if (left)
    parent->left = node;
  else
    parent->right = node;
  InsertFixup(node);
}

LStringMap::Node* LStringMap::Find(const char* key) const {
  Node* cur = pRoot;
  while (cur) {
    int c = CompareKeys(cur->key, key);
    if (c == 0) return cur;
    cur = c < 0 ? cur->right : cur->left;
  }
  return nullptr;
}

const char* LStringMap::Lookup(const char* key) const {
  Node* n = Find(key);
  if (!n) return nullptr;
  // A node holding a null value yields the empty text, which keeps null for a missing key.
  return n->value ? n->value->c_str() : "";
}

void LStringMap::FreeNodes(Node* node) {
  // Iterative post-order, so a degenerate tree cannot exhaust the stack.
  while (node) {
    if (node->left) {
      node = node->left;
    } else if (node->right) {
      node = node->right;
    } else {
      Node* parent = node->parent;
      // Unlinking the leaf lets the parent take its other child next or become a leaf itself;
      // otherwise the walk would descend into freed memory.
      if (parent) (parent->left == node ? parent->left : parent->right) = nullptr;
      delete node->value;
      delete node;
      node = parent;
    }
  }
}

LStringMap::Node* LStringMap::First() const {
  Node* n = pRoot;
  while (n && n->left) n = n->left;
  return n;
}

LStringMap::Node* LStringMap::Next(Node* node) {
  if (node->right) {
    node = node->right;
    while (node->left) node = node->left;
    return node;
  }
  Node* parent = node->parent;
  // Climbs while coming from a right child; the first ancestor reached from its left side is next,
  // and null follows the last node.
  while (parent && node == parent->right) {
    node = parent;
    parent = parent->parent;
  }
  return parent;
}

void LStringMap::RotateLeft(Node* x) {
  Node* y = x->right;
  x->right = y->left;
  if (y->left) y->left->parent = x;
  y->parent = x->parent;
  if (!x->parent)
    pRoot = y;
  else if (x == x->parent->left)
    x->parent->left = y;
  else
    x->parent->right = y;
  y->left = x;
  x->parent = y;
}

void LStringMap::RotateRight(Node* x) {
  Node* y = x->left;
  x->left = y->right;
  if (y->right) y->right->parent = x;
  y->parent = x->parent;
  if (!x->parent)
    pRoot = y;
  else if (x == x->parent->right)
    x->parent->right = y;
  else
    x->parent->left = y;
  y->right = x;
  x->parent = y;
}

void LStringMap::InsertFixup(Node* node) {
  // The root is black between insertions, so a red parent is not the root and a grandparent
  // exists.
  while (node != pRoot && node->parent->red) {
    Node* parent = node->parent;
    Node* grand = parent->parent;
    if (parent == grand->left) {
      Node* uncle = grand->right;
      // Recolouring keeps the black count of each path but may leave two reds in a row two levels
      // higher, so the loop resumes there.
      if (uncle && uncle->red) {
        parent->red = uncle->red = false;
        grand->red = true;
        node = grand;
        continue;
      }
      // An inner node is first turned into an outer one. Inserting 3, 1, 2: rotating 1 left puts 2
      // above it, then rotating 3 right makes 2 the root.
      if (node == parent->right) {
        node = parent;
        RotateLeft(node);
        parent = node->parent;
      }
      parent->red = false;
      grand->red = true;
      RotateRight(grand);
    } else {
      // Mirror image of the branch above.
      Node* uncle = grand->left;
      if (uncle && uncle->red) {
        parent->red = uncle->red = false;
        grand->red = true;
        node = grand;
        continue;
      }
      if (node == parent->left) {
        node = parent;
        RotateRight(node);
        parent = node->parent;
      }
      parent->red = false;
      grand->red = true;
      RotateLeft(grand);
    }
  }
  // Recolouring may have reddened the root; blackening it lengthens all paths equally.
  pRoot->red = false;
  pRoot->parent = nullptr;
}

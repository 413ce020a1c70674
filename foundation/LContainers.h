// The remaining containers of the foundation library: the string-keyed
// red-black tree map, growable vectors, owned buffers, and the guarded
// allocation that refuses requests too large for the memory left, so that a
// damaged file or a huge download fails cleanly.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "foundation/LString.h"

// ---- Guarded allocation ----

// Array new that does not throw. A request above 1,000,000 bytes is refused
// (null) when it is also above half of GetAvailableMemory().
uint8_t* GuardedNewArray(uint64_t n);
// The same for n four-byte integers.
int* GuardedNewIntArray(uint64_t n);

// ---- String-keyed tree map ----

class LStringMap {
 public:
  struct Node {
    LString key;
    LString* value = nullptr;  // owned; may be null
    bool red = true;
    Node* left = nullptr;
    Node* right = nullptr;
    Node* parent = nullptr;
  };

  Node* pRoot = nullptr;

  LStringMap() = default;
  ~LStringMap() { FreeNodes(pRoot); }
  LStringMap(const LStringMap&) = delete;
  LStringMap& operator=(const LStringMap&) = delete;

  // Replaces the value of an existing key (the old one is freed) or inserts
  // a new key. The map takes ownership of value.
  void Set(const char* key, LString* value);
  // Always inserts a new node; equal keys go right, so they are found in
  // insertion order when walking in key order.
  void Add(const char* key, LString* value);
  // Binary-tree insertion of a prepared node, then rebalancing.
  void InsertNode(Node* node);
  // The node with the key, or null.
  Node* Find(const char* key) const;
  // Frees a subtree: children, value, key and node.
  static void FreeNodes(Node* node);
  void Clear() {
    FreeNodes(pRoot);
    pRoot = nullptr;
  }

  // Walking in key order.
  Node* First() const;
  static Node* Next(Node* node);

  // The value text of a key, or null when the key is missing.
  const char* Lookup(const char* key) const;

 private:
  void RotateLeft(Node* x);
  void RotateRight(Node* x);
  void InsertFixup(Node* node);
};

// ---- Vectors and buffers ----

// Growable vector of trivially copyable elements {data, count, capacity}.
// The elements live in a byte array, so the plain and the guarded
// allocations can take turns.
template <class T>
class LVector {
  static_assert(std::is_trivially_copyable_v<T>, "elements are copied bytewise");

 public:
  T* pData = nullptr;
  uint64_t nCount = 0;
  uint64_t nCapacity = 0;

  LVector() = default;
  ~LVector() { Free(pData); }
  LVector(const LVector&) = delete;
  LVector& operator=(const LVector&) = delete;

  // The count becomes n; the capacity grows to max(2 x capacity, n) when
  // needed. New elements are not initialised.
  void SetCount(uint64_t n) {
    if (n == nCount) return;
    if (nCapacity < n) SetCapacity(nCapacity * 2 > n ? nCapacity * 2 : n);
    nCount = n;
  }

  // A new array of n elements holding the first min(count, n) of the old.
  void SetCapacity(uint64_t n) {
    if (n == nCapacity) return;
    Adopt(n ? reinterpret_cast<T*>(new uint8_t[n * sizeof(T)]) : nullptr, n);
  }

  // As SetCount, but the memory comes from the guarded allocation: when it
  // is refused the vector becomes empty (count and capacity 0).
  void TrySetCount(uint64_t n) {
    if (n == nCount) return;
    if (nCapacity < n) TrySetCapacity(nCapacity * 2 > n ? nCapacity * 2 : n);
    nCount = nCapacity >= n ? n : 0;
  }

  void TrySetCapacity(uint64_t n) {
    if (n == nCapacity) return;
    T* data = nullptr;
    if (n) {
      if (n <= UINT64_MAX / sizeof(T)) data = reinterpret_cast<T*>(GuardedNewArray(n * sizeof(T)));
      if (!data) {
        Free(pData);
        pData = nullptr;
        nCount = nCapacity = 0;
        return;
      }
    }
    Adopt(data, n);
  }

  void Append(const T& v) {
    SetCount(nCount + 1);
    pData[nCount - 1] = v;
  }

  T& operator[](uint64_t i) { return pData[i]; }
  const T& operator[](uint64_t i) const { return pData[i]; }
  uint64_t Count() const { return nCount; }

  // A new array of n zeroed elements (null pointers for a vector of
  // pointers); the count and capacity become n.
  void AllocateZeroed(uint64_t n) {
    Free(pData);
    pData = n ? reinterpret_cast<T*>(new uint8_t[n * sizeof(T)]()) : nullptr;
    nCount = nCapacity = n;
  }

 private:
  static void Free(T* p) { delete[] reinterpret_cast<uint8_t*>(p); }

  // Moves the first min(count, n) elements into the new array of n
  // elements, which replaces the old one.
  void Adopt(T* data, uint64_t n) {
    const uint64_t keep = nCount < n ? nCount : n;
    if (keep) std::memcpy(static_cast<void*>(data), pData, keep * sizeof(T));
    Free(pData);
    pData = data;
    nCapacity = n;
    nCount = keep;
  }
};

// A new array of n null pointers for the vector; its count becomes n.
template <class T>
void AllocateZeroedPointerArray(LVector<T*>& v, uint64_t n) {
  v.AllocateZeroed(n);
}

template <class T>
class LArray;

// Owned array of integers; the owner holds the size.
template <>
class LArray<int> {
 public:
  int* pData = nullptr;
  LArray() = default;
  ~LArray() { delete[] pData; }
  LArray(const LArray&) = delete;
  LArray& operator=(const LArray&) = delete;
  // Frees the old array and allocates n integers (null when refused).
  int* Allocate(uint64_t n) {
    delete[] pData;
    pData = GuardedNewIntArray(n);
    return pData;
  }
  int& operator[](uint64_t i) { return pData[i]; }
};

// Owned bytes.
class LDataBuffer {
 public:
  uint8_t* pData = nullptr;
  uint64_t nSize = 0;
  LDataBuffer() = default;
  ~LDataBuffer() { delete[] pData; }
  LDataBuffer(const LDataBuffer&) = delete;
  LDataBuffer& operator=(const LDataBuffer&) = delete;
  // Frees the old bytes and allocates n bytes (null when refused); the size
  // is the caller's to set.
  uint8_t* Allocate(uint64_t n) {
    delete[] pData;
    pData = GuardedNewArray(n);
    return pData;
  }
};

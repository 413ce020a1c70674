// The string-keyed map, growable vectors and the guarded allocation when
// memory is short.
#include "foundation/LContainers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/LSystemUtils.h"

namespace {

// Checks the red-black rules; returns the black height (-1 when broken).
int BlackHeight(const LStringMap::Node* n, const LStringMap::Node* parent) {
  // A missing child counts as one black node, so an empty tree gives 1 and a sound tree is above
  // 0. The tests can therefore check for "greater than 0" without knowing the exact height.
  if (!n) return 1;
  if (n->parent != parent) return -1;
  if (n->red && ((n->left && n->left->red) || (n->right && n->right->red))) return -1;
  // A fault anywhere below comes back as -1 and is passed up unchanged, so one bad node makes the
  // result for the whole tree -1.
  int l = BlackHeight(n->left, n), r = BlackHeight(n->right, n);
  if (l < 0 || r < 0 || l != r) return -1;
  return l + (n->red ? 0 : 1);
}

int Height(const LStringMap::Node* n) { return n ? 1 + std::max(Height(n->left), Height(n->right)) : 0; }

// Lists the entries in map order as "key=value". A null value is written "(null)", which keeps it
// apart from an empty text.
std::vector<std::string> Walk(const LStringMap& m) {
  std::vector<std::string> out;
  for (LStringMap::Node* n = m.First(); n; n = LStringMap::Next(n))
    out.push_back(std::string(n->key.c_str()) + "=" + (n->value ? n->value->c_str() : "(null)"));
  return out;
}

TEST(LStringMap, SetReplacesAndAddKeepsDuplicatesInOrder) {
  LStringMap m;
  m.Set("b", new LString("1"));
  m.Set("b", new LString("2"));
  m.Set("a", nullptr);
  EXPECT_EQ(Walk(m), (std::vector<std::string>{"a=(null)", "b=2"}));
  EXPECT_STREQ(m.Lookup("b"), "2");
  // Lookup gives "" for a key stored with a null value and nullptr for a key that is not there, so
  // callers can tell the two apart.
  EXPECT_STREQ(m.Lookup("a"), "");
  EXPECT_EQ(m.Lookup("c"), nullptr);
  m.Add("b", new LString("3"));
  m.Add("b", new LString("4"));
  EXPECT_EQ(Walk(m), (std::vector<std::string>{"a=(null)", "b=2", "b=3", "b=4"}));
  EXPECT_EQ(BlackHeight(m.pRoot, nullptr) > 0, true);
}

TEST(LStringMap, StaysBalancedForSortedInput) {
  LStringMap m;
  const int n = 4096;
  for (int i = 0; i < n; ++i) {
    char key[16];
    // The zero padding makes bytewise order equal to numeric order. Without it "10" would sort
    // before "9" and the input would not arrive sorted.
    std::snprintf(key, sizeof key, "%06d", i);
    m.Set(key, new LString(key));
  }
  EXPECT_GT(BlackHeight(m.pRoot, nullptr), 0);
  // log2(4097) is just above 12 and is rounded up to 13, so the limit is 26 levels. A tree that
  // never rebalanced would be 4096 high on this input.
  EXPECT_LE(Height(m.pRoot), 2 * 13);  // 2 log2(n + 1)
  EXPECT_FALSE(m.pRoot->red);
  ASSERT_NE(m.Find("002048"), nullptr);
  EXPECT_STREQ(m.Find("002048")->value->c_str(), "002048");
  EXPECT_EQ(m.Find("999999"), nullptr);
  EXPECT_EQ(Walk(m).size(), static_cast<size_t>(n));

  // Keys compare bytewise: upper case before lower case.
  LStringMap c;
  c.Set("b", nullptr);
  c.Set("B", nullptr);
  c.Set("", nullptr);
  EXPECT_EQ(Walk(c), (std::vector<std::string>{"=(null)", "B=(null)", "b=(null)"}));
}

TEST(LVector, GrowthAndShrinking) {
  LVector<int> v;
  v.SetCapacity(4);
  v.SetCount(4);
  for (int i = 0; i < 4; ++i) v[i] = i + 10;
  v.SetCount(5);
  // Growing by one past a capacity of 4 doubles it to 8. The later request for 20 is more than
  // twice 8, so the capacity becomes exactly 20.
  EXPECT_EQ(v.nCapacity, 8u);
  EXPECT_EQ(v[3], 13);
  v.SetCount(20);
  EXPECT_EQ(v.nCapacity, 20u);
  v.SetCapacity(2);  // drops the elements past the capacity
  EXPECT_EQ(v.nCount, 2u);
  EXPECT_EQ(v[1], 11);
  v.SetCapacity(0);
  EXPECT_EQ(v.pData, nullptr);

  LVector<void*> p;
  AllocateZeroedPointerArray(p, 3);
  EXPECT_EQ(p.nCount, 3u);
  EXPECT_EQ(p[2], nullptr);
}

class GuardedMemory : public ::testing::Test {
 protected:
  // Runs after a failed assertion too, so a figure set by one test does not reach the next.
  void TearDown() override { SetAvailableMemoryForTesting(0); }
};

TEST_F(GuardedMemory, RefusesLargeRequestsWhenMemoryIsShort) {
  // One byte less than twice the 2000000 asked for, which is refused. With 4000000 below, the same
  // request succeeds.
  SetAvailableMemoryForTesting(3999999);
  EXPECT_EQ(GuardedNewArray(2000000), nullptr);
  uint8_t* small = GuardedNewArray(1000000);  // always attempted
  EXPECT_NE(small, nullptr);
  delete[] small;
  // The limit is on bytes, not elements: with four-byte ints this asks for 2000000 bytes, and the
  // 250000 ints below for 1000000.
  EXPECT_EQ(GuardedNewIntArray(500000), nullptr);
  int* ints = GuardedNewIntArray(250000);
  EXPECT_NE(ints, nullptr);
  delete[] ints;

  SetAvailableMemoryForTesting(4000000);
  uint8_t* big = GuardedNewArray(2000000);
  EXPECT_NE(big, nullptr);
  delete[] big;
}

TEST_F(GuardedMemory, RefusedGrowthEmptiesTheByteBuffer) {
  LVector<uint8_t> bytes;
  bytes.TrySetCount(100);
  ASSERT_EQ(bytes.nCount, 100u);
  std::memset(bytes.pData, 7, 100);
  bytes.TrySetCount(200);
  EXPECT_EQ(bytes.nCapacity, 200u);
  EXPECT_EQ(bytes[99], 7);

  SetAvailableMemoryForTesting(1000);
  bytes.TrySetCount(3000000);
  // A refused growth gives up the old 200 bytes as well, so a caller has to check the count after
  // TrySetCount before it touches the data.
  EXPECT_EQ(bytes.nCount, 0u);
  EXPECT_EQ(bytes.nCapacity, 0u);
  EXPECT_EQ(bytes.pData, nullptr);

  LDataBuffer buf;
  EXPECT_EQ(buf.Allocate(5000000), nullptr);
  LArray<int> arr;
  EXPECT_EQ(arr.Allocate(1000000), nullptr);
  EXPECT_NE(arr.Allocate(10), nullptr);
}

TEST(SystemMemory, AvailableMemoryIsReadFromTheSystem) {
  EXPECT_GT(GetFreeMemory(), 0u);
  EXPECT_GT(GetAvailableMemory(), 0u);
  // The machine's free memory moves between two reads on a busy machine, so
  // the available figure is held to the free figure read around it, with a
  // margin far below what an answer that ignored the free memory would give.
  const uint64_t freeBefore = GetFreeMemory();
  const uint64_t available = GetAvailableMemory();
  const uint64_t freeAfter = GetFreeMemory();
  // 256 MiB, or 268435456 bytes.
  constexpr uint64_t kDrift = uint64_t{256} << 20;
  EXPECT_LE(available, std::max(freeBefore, freeAfter) + kDrift);
}

}  // namespace

// Lists of module ARR with their callbacks.
#include <gtest/gtest.h>

#include <vector>

#include "platform/tessary/mod_arr.h"

namespace {

struct Entry {
  int32_t key, tag;
};

// The order goes out through the pointer and the return value carries the error, so on failure the
// order stays unset.
QXErr CompareKeys(const void* a, const void* b, int32_t* order) {
  const int32_t x = static_cast<const Entry*>(a)->key, y = static_cast<const Entry*>(b)->key;
  if (x == 99 || y == 99) return 42;  // a key that cannot be compared
  *order = x < y ? -1 : (x > y ? 1 : 0);
  return 0;
}

std::vector<int32_t> disposed_tags;
void* seen_refcon = nullptr;

// Failing on tag 3 puts the error in the middle of the list, with tag 5 still to be disposed after
// it.
QXErr DisposeEntry(void* refcon, void* element) {
  seen_refcon = refcon;
  disposed_tags.push_back(static_cast<Entry*>(element)->tag);
  return static_cast<Entry*>(element)->tag == 3 ? 7 : 0;
}

std::vector<int32_t> Tags(ARR_ListH list) {
  std::vector<int32_t> tags;
  for (int32_t i = 0; i < ARR_Count(list); ++i) tags.push_back(static_cast<Entry*>(ARR_Get(list, i))->tag);
  return tags;
}

TEST(ArrList, SortedInsertKeepsEqualElementsInArrivalOrder) {
  ARR_ListH list = nullptr;
  ASSERT_EQ(ARR_New(0, sizeof(Entry), 1, 1, &list), 0);
  // The number given to ARR_SetFuncs tells which struct is passed: version 3 has a compare
  // callback, version 2 does not.
  const ARR_Funcs3 funcs = {nullptr, &DisposeEntry, &CompareKeys};
  ASSERT_EQ(ARR_SetFuncs(list, 3, &funcs), 0);
  for (Entry e : {Entry{5, 1}, Entry{1, 2}, Entry{5, 3}, Entry{3, 4}, Entry{5, 5}, Entry{0, 6}})
    ASSERT_EQ(ARR_InsertSorted(&e, list), 0);
  // Keys in list order are 0, 1, 3, 5, 5, 5. The three fives keep tags 1, 3, 5 as they arrived.
  EXPECT_EQ(Tags(list), (std::vector<int32_t>{6, 2, 4, 1, 3, 5}));
  const Entry bad{99, 9};
  EXPECT_EQ(ARR_InsertSorted(&bad, list), 42);  // the compare failure comes back, the list unchanged
  EXPECT_EQ(ARR_Count(list), 6);
  // The valid indices are 0 to 5. For ARR_Get, -1 is out of range, although ARR_Insert takes it as
  // the end.
  EXPECT_EQ(ARR_Get(list, 6), nullptr);
  EXPECT_EQ(ARR_Get(list, -1), nullptr);

  disposed_tags.clear();
  int refcon = 0;
  ASSERT_EQ(ARR_Delete(list, 0, &refcon), 0);
  EXPECT_EQ(disposed_tags, (std::vector<int32_t>{6}));
  // Every element is disposed even when one fails; the first failure is the result.
  disposed_tags.clear();
  EXPECT_EQ(ARR_Dispose(list, &refcon), 7);
  EXPECT_EQ(disposed_tags, (std::vector<int32_t>{2, 4, 1, 3, 5}));
  EXPECT_EQ(seen_refcon, &refcon);
}

TEST(ArrList, InsertAtPositionsAndRefuseBadCalls) {
  ARR_ListH list = nullptr;
  ASSERT_EQ(ARR_New(0, sizeof(Entry), 10, 1, &list), 0);
  const ARR_Funcs2 funcs = {nullptr, nullptr};
  ASSERT_EQ(ARR_SetFuncs(list, 2, &funcs), 0);
  const Entry a{0, 1}, b{0, 2}, c{0, 3};
  // Position -1 appends, giving 1. Inserting at 0 gives 2, 1, and inserting at 1 gives 2, 3, 1.
  ASSERT_EQ(ARR_Insert(&a, -1, list), 0);
  ASSERT_EQ(ARR_Insert(&b, 0, list), 0);
  ASSERT_EQ(ARR_Insert(&c, 1, list), 0);
  EXPECT_EQ(Tags(list), (std::vector<int32_t>{2, 3, 1}));
  // Position 5 lies beyond the end of a three-element list.
  EXPECT_EQ(ARR_Insert(&a, 5, list), QX_ERR_PARAMETER);
  EXPECT_EQ(ARR_InsertSorted(&a, list), QX_ERR_PARAMETER);  // no compare callback
  // Inserting an element of the list itself copies it before the storage moves.
  ASSERT_EQ(ARR_Insert(ARR_Get(list, 0), -1, list), 0);
  EXPECT_EQ(Tags(list), (std::vector<int32_t>{2, 3, 1, 2}));
  EXPECT_EQ(ARR_SetFuncs(list, 4, &funcs), QX_ERR_PARAMETER);
  int local;
  // A pointer that ARR_New did not hand out is refused with an error.
  EXPECT_EQ(ARR_Dispose(reinterpret_cast<ARR_ListH>(&local), nullptr), QX_ERR_PARAMETER);
  EXPECT_EQ(ARR_Dispose(list, nullptr), 0);
  ARR_ListH none = nullptr;
  // An element size of zero is refused and the handle stays null.
  EXPECT_EQ(ARR_New(0, 0, 1, 0, &none), QX_ERR_PARAMETER);
  EXPECT_EQ(none, nullptr);
}

}  // namespace

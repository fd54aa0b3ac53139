/*
 * Tests TQZTHashTable through test traits that hash TKeyItem objects by their integer key, so the
 * bucket of each item is predictable. Global counters and switches, reset in the fixture's SetUp,
 * let the traits count their calls, refuse negative keys, shift keys during Update and give each
 * item an update verdict; gFreed counts destroyed items so owning and non-owning tables can be
 * told apart. Keys lists items in the table's own walk order, bucket by bucket with each chain
 * newest first, which most expectations below check.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/QZTHashTable.h"
#include "platform/rtl/Classes.h"

namespace kestrane {
namespace {

// Each TKeyItem destructor bumps this, so it counts what an owning table frees.
int gFreed = 0;
int gTraitCalls = 0;
bool gRejectNegative = false;
Integer gUpdateShift = 0;
// When set, gives the verdict OnUpdate returns for an item's shifted key; when empty OnUpdate
// returns uaNothing.
std::function<TQZTHashUpdateAction(Integer)> gVerdict;

class TKeyItem : public TObject {
  KESTRANE_CLASS(TKeyItem, TObject)

 public:
  explicit TKeyItem(Integer AKey) : Key(AKey) {}
  ~TKeyItem() override { ++gFreed; }
  Integer Key;
};

// Identity hash on the item's integer key.
class TKeyTraitsMeta : public TQZTHashTableTraitsMeta {
 public:
  using TQZTHashTableTraitsMeta::TQZTHashTableTraitsMeta;
  bool BeforeAdd(TObject* AItem, TQZTHashTable*) const override {
    return !(gRejectNegative && static_cast<TKeyItem*>(AItem)->Key < 0);
  }
  Integer MakeHashI(TObject* AItem) const override {
    ++gTraitCalls;
    return static_cast<TKeyItem*>(AItem)->Key;
  }
  Integer MakeHashK(const void* AKey) const override {
    ++gTraitCalls;
    return *static_cast<const Integer*>(AKey);
  }
  bool Compare(const void* AKey, TObject* AItem) const override {
    ++gTraitCalls;
    return static_cast<TKeyItem*>(AItem)->Key == *static_cast<const Integer*>(AKey);
  }
  // Applies gUpdateShift to the key before asking gVerdict, so Update sees both a changed key and
  // a verdict.
  TQZTHashUpdateAction OnUpdate(TObject* AItem) const override {
    auto* item = static_cast<TKeyItem*>(AItem);
    item->Key += gUpdateShift;
    return gVerdict ? gVerdict(item->Key) : uaNothing;
  }
};
class TKeyTraits : public TQZTHashTableTraits {
  KESTRANE_CLASS_META(TKeyTraits, TQZTHashTableTraits, TKeyTraitsMeta)
};

// Every item and key hashes alike: one chain.
class TSameHashTraitsMeta : public TKeyTraitsMeta {
 public:
  using TKeyTraitsMeta::TKeyTraitsMeta;
  Integer MakeHashI(TObject*) const override { return 0; }
  Integer MakeHashK(const void*) const override { return 0; }
};
class TSameHashTraits : public TKeyTraits {
  KESTRANE_CLASS_META(TSameHashTraits, TKeyTraits, TSameHashTraitsMeta)
};

class HashTable : public ::testing::Test {
 protected:
  void SetUp() override {
    gFreed = 0;
    gTraitCalls = 0;
    gRejectNegative = false;
    gUpdateShift = 0;
    gVerdict = nullptr;
  }
  static std::vector<Integer> Keys(const TQZTHashTable& t) {
    std::vector<Integer> keys;
    t.GetAll([&keys](TObject* AItem) { keys.push_back(static_cast<TKeyItem*>(AItem)->Key); });
    return keys;
  }
  static void AddKeys(TQZTHashTable& t, std::initializer_list<Integer> keys) {
    for (Integer k : keys) ASSERT_TRUE(t.Add(new TKeyItem(k)));
  }
  // Passes the address of the key, since the traits read it back as an Integer.
  static TKeyItem* Find(const TQZTHashTable& t, Integer key) { return static_cast<TKeyItem*>(t.Find(&key)); }
};

TEST_F(HashTable, HashFunctions) {
  EXPECT_EQ(TQZTHashTableTraits::StrHash(u"AB"), 326);
  EXPECT_EQ(TQZTHashTableTraits::StrHash(u""), 0);
  EXPECT_EQ(TQZTHashTableTraits::StrHash(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"), 0x1C71C6FE);  // wraps
  EXPECT_EQ(TQZTHashTableTraits::IntHash(0), static_cast<Integer>(0xFF83EF00u));
  EXPECT_EQ(TQZTHashTableTraits::IntHash(1), static_cast<Integer>(0xFF83CEE7u));
  EXPECT_EQ(TQZTHashTableTraits::IntHash(-1), 0x21D6);
  EXPECT_EQ(TQZTHashTableTraits::IntHash(0x7FFFFFFF), static_cast<Integer>(0x80022956u));
  int x = 0;
  // PtrHash is IntHash of the address cut to an Integer.
  EXPECT_EQ(TQZTHashTableTraits::PtrHash(&x),
            TQZTHashTableTraits::IntHash(static_cast<Integer>(reinterpret_cast<uintptr_t>(&x))));
}

TEST_F(HashTable, BaseTraitsAreAbstract) {
  TKeyItem item(1);
  TQZTHashTable t(TQZTHashTableTraits::StaticClass(), false);
  Integer key = 1;
  // No buckets yet: the traits are not asked.
  EXPECT_EQ(t.Find(&key), nullptr);
  EXPECT_FALSE(t.Remove(&key));
  try {
    t.Add(&item);
    FAIL() << "no assertion";
  } catch (const EAssertionFailed& e) {
    EXPECT_NE(e.Message().find(u"Assertion failure"), UnicodeString::npos);
    EXPECT_NE(e.File().find("QZTHashTable"), std::string::npos);
  }
  EXPECT_EQ(t.Count(), 0);
  // After the failed Add, Find no longer stops early and reaches the base traits, which assert.
  EXPECT_THROW(t.Find(&key), EAssertionFailed);
  EXPECT_EQ(TQZTHashTableTraits::StaticClass()->OnUpdate(&item), uaNothing);
  EXPECT_TRUE(TQZTHashTableTraits::StaticClass()->BeforeAdd(&item, &t));
}

TEST_F(HashTable, RejectsNilAndNodeItems) {
  TQZTHashTable t(TKeyTraits::StaticClass(), true);
  EXPECT_THROW(t.Add(nullptr), EAssertionFailed);
  TQZTHashTableColl node;
  // A TQZTHashTableColl is refused like nil, and neither attempt changes the count.
  EXPECT_THROW(t.Add(&node), EAssertionFailed);
  EXPECT_EQ(t.Count(), 0);
}

TEST_F(HashTable, GrowsAtLoadOneAndKeepsBucketOrder) {
  TQZTHashTable t(TKeyTraits::StaticClass(), true);
  AddKeys(t, {0, 4, 1, 2});
  EXPECT_EQ(Keys(t), (std::vector<Integer>{4, 0, 1, 2}));  // 4 buckets: 0 and 4 share bucket 0
  AddKeys(t, {3});                                         // 5th item: 8 buckets
  // Growth happens once the count exceeds the bucket count; with 8 buckets each of keys 0 to 4 has
  // its own bucket, listed in bucket order.
  EXPECT_EQ(Keys(t), (std::vector<Integer>{0, 1, 2, 3, 4}));
  AddKeys(t, {8, 9, 10});
  // 8, 9 and 10 land in buckets 0, 1 and 2 ahead of 0, 1 and 2; 8 items in 8 buckets do not yet
  // grow the table.
  EXPECT_EQ(Keys(t), (std::vector<Integer>{8, 0, 9, 1, 10, 2, 3, 4}));
  AddKeys(t, {11});  // 9th item: 16 buckets
  EXPECT_EQ(Keys(t), (std::vector<Integer>{0, 1, 2, 3, 4, 8, 9, 10, 11}));
  EXPECT_EQ(t.Count(), 9);
  for (Integer k : {0, 1, 2, 3, 4, 8, 9, 10, 11}) ASSERT_NE(Find(t, k), nullptr) << k;
  EXPECT_EQ(Find(t, 5), nullptr);
  EXPECT_EQ(Find(t, 16), nullptr);
}

TEST_F(HashTable, OneChainNewestFirstAndRemoveEdges) {
  TQZTHashTable t(TSameHashTraits::StaticClass(), true);
  AddKeys(t, {1, 2, 3});
  EXPECT_EQ(Keys(t), (std::vector<Integer>{3, 2, 1}));
  Integer key = 1;
  EXPECT_TRUE(t.Remove(&key));  // the oldest, the chain's bare end
  EXPECT_EQ(gFreed, 1);
  EXPECT_EQ(Keys(t), (std::vector<Integer>{3, 2}));
  ASSERT_NE(Find(t, 2), nullptr);
  ASSERT_NE(Find(t, 3), nullptr);
  EXPECT_EQ(Find(t, 1), nullptr);
  EXPECT_FALSE(t.Remove(&key));
  key = 3;
  EXPECT_TRUE(t.Remove(&key));  // the head
  AddKeys(t, {4});
  EXPECT_EQ(Keys(t), (std::vector<Integer>{4, 2}));
  EXPECT_EQ(t.Count(), 2);
  // Growth re-inserts each chain from its head, which reverses it.
  AddKeys(t, {5, 6});
  EXPECT_EQ(Keys(t), (std::vector<Integer>{6, 5, 4, 2}));
  AddKeys(t, {7});
  // The table grows before 7 is linked in: the reversed chain is 2, 4, 5, 6, and 7 then goes on
  // its head. Had 7 been linked first, growth would have put it last.
  EXPECT_EQ(Keys(t), (std::vector<Integer>{7, 2, 4, 5, 6}));
}

TEST_F(HashTable, RemoveTakesOnlyTheFirstMatch) {
  TKeyItem a(7), b(7);  // outlive the table
  TQZTHashTable t(TKeyTraits::StaticClass(), false);
  t.Add(&a);
  t.Add(&b);
  Integer key = 7;
  // Lookups walk a chain newest first, so of two equal keys b, added later, is found and removed
  // first.
  EXPECT_EQ(t.Find(&key), &b);
  EXPECT_TRUE(t.Remove(&key));
  EXPECT_EQ(t.Find(&key), &a);
  EXPECT_EQ(t.Count(), 1);
  EXPECT_EQ(gFreed, 0);  // not owned
}

TEST_F(HashTable, NewAndClearedTablesDoNotAskTheTraits) {
  TQZTHashTable t(TKeyTraits::StaticClass(), true);
  Integer key = 0;
  EXPECT_EQ(t.Find(&key), nullptr);
  EXPECT_FALSE(t.Remove(&key));
  AddKeys(t, {0, 1});
  t.Clear();
  EXPECT_EQ(gFreed, 2);
  EXPECT_EQ(t.Count(), 0);
  gTraitCalls = 0;
  EXPECT_EQ(t.Find(&key), nullptr);
  EXPECT_FALSE(t.Remove(&key));
  // After Clear the table has no buckets again, so Find and Remove return without asking the
  // traits.
  EXPECT_EQ(gTraitCalls, 0);
  EXPECT_TRUE(Keys(t).empty());
}

TEST_F(HashTable, RefusedItemIsLeftAlone) {
  gRejectNegative = true;
  auto item = std::make_unique<TKeyItem>(-1);
  {
    TQZTHashTable t(TKeyTraits::StaticClass(), true);
    AddKeys(t, {1});
    // BeforeAdd refuses the key -1, so Add returns false and the table does not take ownership.
    EXPECT_FALSE(t.Add(item.get()));
    EXPECT_EQ(t.Count(), 1);
    EXPECT_EQ(Keys(t), (std::vector<Integer>{1}));
  }
  EXPECT_EQ(gFreed, 1);  // only the accepted item
  EXPECT_EQ(item->Key, -1);
}

TEST_F(HashTable, UpdateDeletingEverythingKeepsTheBuckets) {
  TQZTHashTable t(TKeyTraits::StaticClass(), true);
  AddKeys(t, {0, 1, 2, 3, 4});  // 8 buckets
  gVerdict = [](Integer) { return uaDelete; };
  // Every item gets uaDelete, and the owning table frees all five.
  t.Update();
  EXPECT_EQ(t.Count(), 0);
  EXPECT_EQ(gFreed, 5);
  EXPECT_TRUE(Keys(t).empty());
  gVerdict = nullptr;
  AddKeys(t, {0, 4});  // still 8 buckets: separate
  EXPECT_EQ(Keys(t), (std::vector<Integer>{0, 4}));
}

TEST_F(HashTable, UpdateDeletesInsideChainsAndRefilesChangedKeys) {
  TQZTHashTable t(TSameHashTraits::StaticClass(), true);
  AddKeys(t, {1, 2, 3, 4});
  gVerdict = [](Integer k) { return k % 2 == 0 ? uaDelete : uaNothing; };
  t.Update();
  // The chain was 4, 3, 2, 1; the even keys are removed from inside it and freed, and the rest
  // keep their order.
  EXPECT_EQ(Keys(t), (std::vector<Integer>{3, 1}));
  EXPECT_EQ(gFreed, 2);

  TQZTHashTable u(TKeyTraits::StaticClass(), true);
  AddKeys(u, {0, 1, 2});
  gVerdict = nullptr;
  gUpdateShift = 1;  // every key moves one bucket up
  // The verdict stays uaNothing, yet each item is filed under its shifted key: 0, 1, 2 become 1,
  // 2, 3 and are found there, while 0 is gone.
  u.Update();
  gUpdateShift = 0;
  EXPECT_EQ(Keys(u), (std::vector<Integer>{1, 2, 3}));
  for (Integer k : {1, 2, 3}) EXPECT_NE(Find(u, k), nullptr) << k;
  EXPECT_EQ(Find(u, 0), nullptr);
}

TEST_F(HashTable, GetAllWithUserDataAndIntoAList) {
  TQZTHashTable t(TKeyTraits::StaticClass(), true);
  AddKeys(t, {2, 1});
  std::vector<Integer> seen;
  t.GetAll(
      [](TObject* AItem, void* AUserData) {
        static_cast<std::vector<Integer>*>(AUserData)->push_back(static_cast<TKeyItem*>(AItem)->Key);
      },
      &seen);
  // Keys 2 and 1 come back as 1, 2 because the walk follows buckets, not insertion order.
  EXPECT_EQ(seen, (std::vector<Integer>{1, 2}));

  TList list;
  list.Add(nullptr);  // kept: GetAll appends
  t.GetAll(&list);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list[0], nullptr);
  EXPECT_EQ(static_cast<TKeyItem*>(static_cast<TObject*>(list[1]))->Key, 1);
  EXPECT_EQ(static_cast<TKeyItem*>(static_cast<TObject*>(list[2]))->Key, 2);
}

}  // namespace
}  // namespace kestrane

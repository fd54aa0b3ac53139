/*
 * Stores object items in a power-of-two array of buckets. Each bucket holds nil, a bare item, or a
 * chain of TQZTHashTableColl nodes. All hashing, key matching, admission and update verdicts come
 * from the traits metaclass in FTraits. Add doubles the array once the item count reaches the
 * bucket count and re-files every item through Rehash before inserting. Find and Remove walk the
 * single bucket picked by the key hash masked with FIndexMask. Update lets the traits delete items
 * or reveal moved hashes, then re-files. FCount and FIndexMask must follow every insert, unlink,
 * growth and clear.
 */
#include "core/QZTHashTable.h"

#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exceptions.h"

namespace kestrane {

// --- Traits -----------------------------------------------------------------

bool TQZTHashTableTraitsMeta::BeforeAdd(TObject*, TQZTHashTable*) const { return true; }

// A traits class that does not override these three throws on the first table call that reaches
// them.
Integer TQZTHashTableTraitsMeta::MakeHashI(TObject*) const { throw EAssertionFailed(__FILE__, __LINE__); }

Integer TQZTHashTableTraitsMeta::MakeHashK(const void*) const { throw EAssertionFailed(__FILE__, __LINE__); }

bool TQZTHashTableTraitsMeta::Compare(const void*, TObject*) const { throw EAssertionFailed(__FILE__, __LINE__); }

TQZTHashUpdateAction TQZTHashTableTraitsMeta::OnUpdate(TObject*) const { return uaNothing; }

// The 32 bits are mixed with shifts and wrap-around adds, so high bits also reach the low bits
// that the table mask keeps.
Integer TQZTHashTableTraitsMeta::IntHash(Integer AKey) {
  uint32_t h = static_cast<uint32_t>(AKey);
  h += ~(h << 9);
  h ^= h >> 14;
  h += h << 4;
  h ^= h >> 10;
  return static_cast<Integer>(h);
}

Integer TQZTHashTableTraitsMeta::PtrHash(const void* AKey) {
  return IntHash(static_cast<Integer>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(AKey))));
}

// Each step shifts left two bits, so "ab" gives 97*4+98 = 486. A character sixteen places from the
// end has been multiplied by 2^32, which wraps to zero. Only the last 16 code units therefore
// affect the hash.
Integer TQZTHashTableTraitsMeta::StrHash(const TQZTString& AKey) {
  uint32_t h = 0;
  for (WideChar c : AKey) h = h * 4 + c;
  return static_cast<Integer>(h);
}

// --- Table ------------------------------------------------------------------

TQZTHashTable::TQZTHashTable(TQZTHashTableTraitsClass ATraits, bool AOwnItems)
    : FTraits(ATraits), FOwnItems(AOwnItems) {}

TQZTHashTable::~TQZTHashTable() { Clear(); }

// This compares the exact class, not inheritance, so an instance of a subclass of
// TQZTHashTableColl would count as an item.
bool TQZTHashTable::IsNode(const TObject* AEntry) { return AEntry->ClassType() == TQZTHashTableColl::StaticClass(); }

void TQZTHashTable::FreeItem(TObject* AItem) {
  if (FOwnItems) delete AItem;
}

void TQZTHashTable::Insert(TObject* AItem, Integer AHash) {
  // The mask keeps the low bits: hash 13 with four buckets (mask 3) goes to bucket 1. A negative
  // hash also masks to a valid index.
  TObject*& bucket = FItems[static_cast<size_t>(AHash & FIndexMask)];
  if (!bucket) {
    bucket = AItem;
    return;
  }
  // A second item in a bucket wraps the old head in a new node, so the newest item is always at
  // the head of its chain.
  auto* node = new TQZTHashTableColl;
  node->Item = AItem;
  node->Next = bucket;
  bucket = node;
}

// Takes the first item off a chain, freeing its node; AEntry moves on to the rest.
TObject* TQZTHashTable::PopItem(TObject*& AEntry) {
  // A bare item is returned as is, and AEntry becomes nil, which ends the caller's walk.
  TObject* item = AEntry;
  AEntry = nullptr;
  if (IsNode(item)) {
    auto* node = static_cast<TQZTHashTableColl*>(item);
    item = node->Item;
    AEntry = node->Next;
    delete node;
  }
  return item;
}

// ACount is the number of buckets to walk: the old size after growth, or the full size when called
// from Update.
void TQZTHashTable::Rehash(size_t ACount) {
  // Hashes are taken first, in the order the items are re-inserted below, so a
  // failing traits call leaves the table whole.
  std::vector<Integer> hashes;
  hashes.reserve(static_cast<size_t>(FCount));
  for (size_t b = ACount; b-- > 0;) {
    for (TObject* entry = FItems[b]; entry;) {
      bool node = IsNode(entry);
      hashes.push_back(FTraits->MakeHashI(node ? static_cast<TQZTHashTableColl*>(entry)->Item : entry));
      entry = node ? static_cast<TQZTHashTableColl*>(entry)->Next : nullptr;
    }
  }
  size_t next = 0;
  for (size_t b = ACount; b-- > 0;) {
    TObject* entry = FItems[b];
    // The bucket is emptied before its items are re-inserted, because an item may hash back into
    // the same bucket.
    FItems[b] = nullptr;
    while (entry) {
      TObject* item = PopItem(entry);
      Insert(item, hashes[next++]);
    }
  }
}

bool TQZTHashTable::Add(TObject* AItem) {
  // A nil item or a node as an item would corrupt the chains.
  KESTRANE_ASSERT(AItem && !IsNode(AItem));
  if (!FTraits->BeforeAdd(AItem, this)) return false;
  // Growth example: with four buckets holding four items, the fifth Add resizes to eight buckets
  // and sets mask 7. It re-files the four items from buckets 3 down to 0, then inserts the new
  // item. This keeps the bucket count a power of two and at least the item count.
  if (static_cast<size_t>(FCount) == FItems.size()) {
    size_t old = FItems.size();
    FItems.resize(old == 0 ? 4 : old * 2, nullptr);
    FIndexMask = static_cast<Integer>(FItems.size() - 1);
    Rehash(old);
  }
  Insert(AItem, FTraits->MakeHashI(AItem));
  ++FCount;
  return true;
}

TObject* TQZTHashTable::Find(const void* AKey) const {
  // An empty table has no buckets and mask 0. A one-bucket table cannot occur, since growth starts
  // at four.
  if (FIndexMask == 0) return nullptr;
  // The first matching item from the head wins, so among items with equal keys the one added last
  // is found.
  for (TObject* entry = FItems[static_cast<size_t>(FTraits->MakeHashK(AKey) & FIndexMask)]; entry;) {
    bool node = IsNode(entry);
    TObject* item = node ? static_cast<TQZTHashTableColl*>(entry)->Item : entry;
    if (FTraits->Compare(AKey, item)) return item;
    entry = node ? static_cast<TQZTHashTableColl*>(entry)->Next : nullptr;
  }
  return nullptr;
}

// ALink is the slot that holds AEntry. Unlinking a bare item leaves that slot nil. The count drops
// before the item is freed.
void TQZTHashTable::Unlink(TObject** ALink, TObject* AEntry) {
  TObject* item = AEntry;
  if (IsNode(AEntry)) {
    auto* node = static_cast<TQZTHashTableColl*>(AEntry);
    item = node->Item;
    *ALink = node->Next;
    delete node;
  } else {
    *ALink = nullptr;
  }
  --FCount;
  FreeItem(item);
}

bool TQZTHashTable::Remove(const void* AKey) {
  if (FIndexMask == 0) return false;
  // link points at a slot (the bucket, then each node's Next), so Unlink can splice the chain
  // without knowing the previous node.
  TObject** link = &FItems[static_cast<size_t>(FTraits->MakeHashK(AKey) & FIndexMask)];
  while (TObject* entry = *link) {
    bool node = IsNode(entry);
    TObject* item = node ? static_cast<TQZTHashTableColl*>(entry)->Item : entry;
    if (FTraits->Compare(AKey, item)) {
      Unlink(link, entry);
      return true;
    }
    // A bare item ends the chain.
    if (!node) break;
    link = &static_cast<TQZTHashTableColl*>(entry)->Next;
  }
  return false;
}

void TQZTHashTable::Clear() {
  // Moving the buckets out first leaves the table empty and consistent while the items are being
  // freed.
  std::vector<TObject*> items = std::move(FItems);
  FItems.clear();
  FIndexMask = 0;
  FCount = 0;
  for (TObject* entry : items) {
    while (entry) FreeItem(PopItem(entry));
  }
}

void TQZTHashTable::Update() {
  // Items the traits delete are unlinked during the walk. A surviving item whose hash no longer
  // maps to its bucket sets refile, which causes one full re-file at the end.
  bool refile = false;
  for (size_t b = 0; b < FItems.size(); ++b) {
    TObject** link = &FItems[b];
    while (TObject* entry = *link) {
      bool node = IsNode(entry);
      TObject* item = node ? static_cast<TQZTHashTableColl*>(entry)->Item : entry;
      if (FTraits->OnUpdate(item) == uaDelete) {
        Unlink(link, entry);  // *link now holds the rest of the chain
        continue;
      }
      if (static_cast<size_t>(FTraits->MakeHashI(item) & FIndexMask) != b) refile = true;
      if (!node) break;
      link = &static_cast<TQZTHashTableColl*>(entry)->Next;
    }
  }
  if (refile) Rehash(FItems.size());
}

void TQZTHashTable::GetAll(const TQZTHashTableItemProcEx& AProc, void* AUserData) const {
  for (TObject* entry : FItems) {
    while (entry) {
      bool node = IsNode(entry);
      AProc(node ? static_cast<TQZTHashTableColl*>(entry)->Item : entry, AUserData);
      entry = node ? static_cast<TQZTHashTableColl*>(entry)->Next : nullptr;
    }
  }
}

void TQZTHashTable::GetAll(TList* AResult) const {
  if (!AResult) return;
  // A nil list is ignored; items are appended with the list's Add.
  GetAll([AResult](TObject* AItem, void*) { AResult->Add(AItem); }, nullptr);
}

void TQZTHashTable::GetAll(const TQZTHashTableItemProc& AProc) const {
  GetAll([&AProc](TObject* AItem, void*) { AProc(AItem); }, nullptr);
}

}  // namespace kestrane

#pragma once
// A chained hash table of object items. Hashing, key comparison, admission
// and the update verdict come from a traits class whose operations are
// class-level virtuals on its metaclass: the table holds the class, never a
// traits instance.
//
//   class TMyTraitsMeta : public TQZTHashTableTraitsMeta {
//    public:
//     using TQZTHashTableTraitsMeta::TQZTHashTableTraitsMeta;
//     Integer MakeHashI(TObject* AItem) const override;
//     ...
//   };
//   class TMyTraits : public TQZTHashTableTraits {
//     KESTRANE_CLASS_META(TMyTraits, TQZTHashTableTraits, TMyTraitsMeta)
//   };
//   TQZTHashTable table(TMyTraits::StaticClass(), true);

#include <functional>
#include <vector>

#include "core/QZTTypes.h"
#include "platform/rtl/ClassModel.h"

namespace kestrane {

class TQZTHashTable;
class TList;

enum TQZTHashUpdateAction : Byte { uaDelete, uaNothing };

// The class-level operations of a traits class. Keys are passed untyped, by
// address; MakeHashK of a key must equal MakeHashI of every item with that key.
class TQZTHashTableTraitsMeta : public TMetaClass {
 public:
  using TMetaClass::TMetaClass;

  // Whether Add may insert the item; base: True.
  virtual bool BeforeAdd(TObject* AItem, TQZTHashTable* ATable) const;
  // Abstract: the base fails an assertion.
  virtual Integer MakeHashI(TObject* AItem) const;
  virtual Integer MakeHashK(const void* AKey) const;
  virtual bool Compare(const void* AKey, TObject* AItem) const;
  // Verdict of Update on one item; base: uaNothing.
  virtual TQZTHashUpdateAction OnUpdate(TObject* AItem) const;

  // Hash functions for traits writers (32-bit wrap-around).
  static Integer IntHash(Integer AKey);
  static Integer PtrHash(const void* AKey);  // IntHash of the low 32 bits
  static Integer StrHash(const TQZTString& AKey);
};

class TQZTHashTableTraits : public TObject {
  KESTRANE_CLASS_META(TQZTHashTableTraits, TObject, TQZTHashTableTraitsMeta)

 public:
  static Integer IntHash(Integer AKey) { return TQZTHashTableTraitsMeta::IntHash(AKey); }
  static Integer PtrHash(const void* AKey) { return TQZTHashTableTraitsMeta::PtrHash(AKey); }
  static Integer StrHash(const TQZTString& AKey) { return TQZTHashTableTraitsMeta::StrHash(AKey); }
};

using TQZTHashTableTraitsClass = const TQZTHashTableTraitsMeta*;

// A chain node. Next is another node, a bare item (the chain's end) or nil.
// Recognised by its exact class, so items must never be instances of it.
class TQZTHashTableColl : public TObject {
  KESTRANE_CLASS(TQZTHashTableColl, TObject)

 public:
  TQZTHashTableColl() = default;
  TObject* Item = nullptr;
  TObject* Next = nullptr;
};

using TQZTHashTableItemProc = std::function<void(TObject* AItem)>;
using TQZTHashTableItemProcEx = std::function<void(TObject* AItem, void* AUserData)>;

class TQZTHashTable : public TObject {
  KESTRANE_CLASS(TQZTHashTable, TObject)

 public:
  // The table neither creates nor frees the traits; with AOwnItems it frees
  // the items it removes, deletes or clears.
  TQZTHashTable(TQZTHashTableTraitsClass ATraits, bool AOwnItems);
  ~TQZTHashTable() override;

  bool Add(TObject* AItem);
  bool Remove(const void* AKey);
  TObject* Find(const void* AKey) const;
  void Clear();
  void Update();

  // Buckets in ascending order, each chain from its head (newest first).
  void GetAll(TList* AResult) const;  // appends; the list is not cleared
  void GetAll(const TQZTHashTableItemProc& AProc) const;
  void GetAll(const TQZTHashTableItemProcEx& AProc, void* AUserData) const;

  Integer Count() const { return FCount; }

 private:
  static bool IsNode(const TObject* AEntry);
  static TObject* PopItem(TObject*& AEntry);
  void Insert(TObject* AItem, Integer AHash);
  void Rehash(size_t ACount);
  // Unlinks AItem from the chain at ALink (the bucket slot or a node's Next),
  // frees its node and, when owned, the item.
  void Unlink(TObject** ALink, TObject* AEntry);
  void FreeItem(TObject* AItem);

  TQZTHashTableTraitsClass FTraits;
  bool FOwnItems;
  std::vector<TObject*> FItems;
  Integer FIndexMask = 0;
  Integer FCount = 0;
};

}  // namespace kestrane

#pragma once
// Collections: a list of items of one class, owned by the collection, kept
// in a persistent property of a component (a description writes the items
// inside that property, in order).

#include <vector>

#include "platform/rtl/Classes.h"

namespace kestrane {

class TCollection;

class TCollectionItem : public TPersistent {
  KESTRANE_CLASS(TCollectionItem, TPersistent)

 public:
  TCollectionItem() = default;
  // Leaves its collection.
  ~TCollectionItem() override;

  TCollection* Collection() const { return FCollection; }
  // Moves the item from its collection (if any) to the end of another.
  void SetCollection(TCollection* AValue);
  // The position in the collection, -1 outside one.
  Integer Index() const;
  void SetIndex(Integer AValue);
  UnicodeString GetNamePath() const override;

 protected:
  TPersistent* GetOwner() const override;
  // A property changed: the collection hears of it.
  void Changed();

 private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
};

class TCollection : public TPersistent {
  KESTRANE_CLASS(TCollection, TPersistent)

 public:
  // AItemClass derives from TCollectionItem and has a factory.
  explicit TCollection(TClass AItemClass, TPersistent* AOwner = nullptr);
  // Frees the items.
  ~TCollection() override;

  TClass ItemClass() const { return FItemClass; }
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  // EListError "List index out of bounds (%d)" outside 0..Count-1.
  TCollectionItem* Items(Integer AIndex) const;
  // A new item of ItemClass at the end.
  TCollectionItem* Add();
  TCollectionItem* Insert(Integer AIndex);
  void Delete(Integer AIndex);
  void Clear();
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  // Copies the items of another collection (each through Assign).
  void Assign(TPersistent* ASource) override;
  UnicodeString GetNamePath() const override;

 protected:
  TPersistent* GetOwner() const override { return FOwner; }
  // An item changed (nil: the list changed); not while updating.
  virtual void Update(TCollectionItem* AItem) { (void)AItem; }
  void Changed(TCollectionItem* AItem = nullptr);

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* AItem);
  void RemoveItem(TCollectionItem* AItem);

  TClass FItemClass;
  TPersistent* FOwner;
  std::vector<TCollectionItem*> FItems;
  Integer FUpdateCount = 0;
};

}  // namespace kestrane

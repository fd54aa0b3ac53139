/*
 * Keeps a list of items and each item's back-pointer to its collection in step, and gives the
 * collection ownership of its items. An item in a collection is always in the collection's FItems
 * and its FCollection points at that collection; InsertItem and RemoveItem change both sides
 * together. Deleting an item unlinks it through its destructor, which is how Delete and Clear
 * shrink the list. Each change calls Changed, which reaches the virtual Update only while no
 * BeginUpdate is open; the EndUpdate that closes the last one sends a single Changed.
 */
#include "platform/rtl/Collections.h"

#include <algorithm>
#include <memory>

#include "platform/rtl/SysUtils.h"

namespace kestrane {

// ---------------------------------------------------------------------------
// TCollectionItem

TCollectionItem::~TCollectionItem() {
  // Unlinking here keeps FItems from holding a dangling pointer once the item is freed.
  if (FCollection) FCollection->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection* AValue) {
  if (AValue == FCollection) return;
  if (FCollection) FCollection->RemoveItem(this);
  // InsertItem appends at the end and sets FCollection; moving to nullptr only unlinks, leaving
  // the item unowned.
  if (AValue) AValue->InsertItem(this);
}

Integer TCollectionItem::Index() const {
  if (!FCollection) return -1;
  auto& items = FCollection->FItems;
  // Linear search, so the cost grows with Count.
  return static_cast<Integer>(std::find(items.begin(), items.end(), this) - items.begin());
}

void TCollectionItem::SetIndex(Integer AValue) {
  if (!FCollection) return;
  auto& items = FCollection->FItems;
  Integer current = Index();
  // An out-of-range target is clamped rather than refused: SetIndex(10) in a three-item collection
  // moves the item to index 2. Count is at least 1 here because the item is in the list.
  AValue = std::clamp(AValue, 0, FCollection->Count() - 1);
  if (AValue == current) return;
  // After the erase the list is one shorter, so inserting at AValue leaves the item exactly at
  // AValue.
  items.erase(items.begin() + current);
  items.insert(items.begin() + AValue, this);
  FCollection->Changed();
}

UnicodeString TCollectionItem::GetNamePath() const {
  if (!FCollection) return ClassName();
  return FCollection->GetNamePath() + u"[" + IntToStr(Index()) + u"]";
}

TPersistent* TCollectionItem::GetOwner() const { return FCollection; }

void TCollectionItem::Changed() {
  if (FCollection) FCollection->Changed(this);
}

// ---------------------------------------------------------------------------
// TCollection

TCollection::TCollection(TClass AItemClass, TPersistent* AOwner) : FItemClass(AItemClass), FOwner(AOwner) {
  KESTRANE_ASSERT(AItemClass && AItemClass->InheritsFrom(TCollectionItem::StaticClass()));
}

TCollection::~TCollection() {
  // Holding the count at 1 means Clear's deletions and its EndUpdate never bring it to zero, so
  // Update is not called while the collection is being destroyed.
  FUpdateCount = 1;
  Clear();
}

TCollectionItem* TCollection::Items(Integer AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) throw EListError(u"List index out of bounds (" + IntToStr(AIndex) + u")");
  return FItems[static_cast<size_t>(AIndex)];
}

TCollectionItem* TCollection::Add() { return Insert(Count()); }

TCollectionItem* TCollection::Insert(Integer AIndex) {
  if (AIndex < 0 || AIndex > Count()) throw EListError(u"List index out of bounds (" + IntToStr(AIndex) + u")");
  // The unique_ptr owns the new object until it is known to be a TCollectionItem; only then is
  // ownership handed to FItems.
  std::unique_ptr<TObject> made(FItemClass->CreateInstance());
  auto* item = dynamic_cast<TCollectionItem*>(made.get());
  KESTRANE_ASSERT(item);
  made.release();
  // Linked by hand instead of through InsertItem because InsertItem always appends, while this
  // inserts at AIndex.
  item->FCollection = this;
  FItems.insert(FItems.begin() + AIndex, item);
  Changed();
  return item;
}

// Items checks the bounds and throws EListError; the item's destructor then removes it from
// FItems.
void TCollection::Delete(Integer AIndex) { delete Items(AIndex); }

void TCollection::Clear() {
  if (FItems.empty()) return;
  BeginUpdate();
  while (!FItems.empty()) delete FItems.back();
  EndUpdate();
}

void TCollection::EndUpdate() {
  // An EndUpdate with no matching BeginUpdate is ignored.
  if (FUpdateCount > 0 && --FUpdateCount == 0) Changed();
}

void TCollection::Assign(TPersistent* ASource) {
  auto* source = dynamic_cast<TCollection*>(ASource);
  if (!source) return TPersistent::Assign(ASource);
  // Without this check, Clear would empty the source before its items could be copied.
  if (source == this) return;
  BeginUpdate();
  // The catch balances BeginUpdate when Add or an item's Assign throws, then passes the exception
  // on.
  try {
    Clear();
    for (TCollectionItem* item : source->FItems) Add()->Assign(item);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

UnicodeString TCollection::GetNamePath() const {
  TPersistent* owner = GetOwner();
  if (!owner) return ClassName();
  UnicodeString path = owner->GetNamePath();
  // An owner whose path is empty falls back to this class's name.
  return path.empty() ? ClassName() : path;
}

void TCollection::Changed(TCollectionItem* AItem) {
  if (FUpdateCount == 0) Update(AItem);
}

void TCollection::InsertItem(TCollectionItem* AItem) {
  FItems.push_back(AItem);
  AItem->FCollection = this;
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* AItem) {
  auto it = std::find(FItems.begin(), FItems.end(), AItem);
  if (it != FItems.end()) FItems.erase(it);
  AItem->FCollection = nullptr;
  Changed();
}

}  // namespace kestrane

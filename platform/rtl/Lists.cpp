// TList
#include <algorithm>
#include <string>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Text.h"

namespace kestrane {

namespace {
// Appends the index in parentheses, as in "List index out of bounds (5)". It never returns, so the
// callers' range checks stop every operation on bad input.
[[noreturn]] void ListError(const char16_t* text, Integer index) {
  throw EListError(UnicodeString(text) + u" (" + Utf8ToString(std::to_string(index)) + u")");
}
}  // namespace

// A negative count raises. Growing fills the new slots with nullptr; shrinking drops the tail
// pointers without touching what they point to.
void TList::SetCount(Integer ACount) {
  if (ACount < 0) ListError(u"List count out of bounds", ACount);
  FList.resize(static_cast<size_t>(ACount), nullptr);
}

void* TList::Items(Integer AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) ListError(u"List index out of bounds", AIndex);
  return FList[static_cast<size_t>(AIndex)];
}

void TList::SetItems(Integer AIndex, void* AItem) {
  if (AIndex < 0 || AIndex >= Count()) ListError(u"List index out of bounds", AIndex);
  FList[static_cast<size_t>(AIndex)] = AItem;
}

Integer TList::Add(void* AItem) {
  FList.push_back(AItem);
  return Count() - 1;
}

// AIndex may equal Count, which appends: with 3 items, Insert(3, p) puts p last.
void TList::Insert(Integer AIndex, void* AItem) {
  if (AIndex < 0 || AIndex > Count()) ListError(u"List index out of bounds", AIndex);
  FList.insert(FList.begin() + AIndex, AItem);
}

void TList::Delete(Integer AIndex) {
  if (AIndex < 0 || AIndex >= Count()) ListError(u"List index out of bounds", AIndex);
  FList.erase(FList.begin() + AIndex);
}

// Only the first match is deleted. The result is its former index, or -1 when the item is absent.
Integer TList::Remove(void* AItem) {
  Integer index = IndexOf(AItem);
  if (index >= 0) Delete(index);
  return index;
}

// Gives back AItem when it was found and removed, otherwise nullptr.
void* TList::Extract(void* AItem) { return Remove(AItem) >= 0 ? AItem : nullptr; }

Integer TList::IndexOf(void* AItem) const {
  auto it = std::find(FList.begin(), FList.end(), AItem);
  return it == FList.end() ? -1 : static_cast<Integer>(it - FList.begin());
}

void TList::Exchange(Integer AIndex1, Integer AIndex2) {
  if (AIndex1 < 0 || AIndex1 >= Count()) ListError(u"List index out of bounds", AIndex1);
  if (AIndex2 < 0 || AIndex2 >= Count()) ListError(u"List index out of bounds", AIndex2);
  std::swap(FList[static_cast<size_t>(AIndex1)], FList[static_cast<size_t>(AIndex2)]);
}

// ACurIndex is checked by Items. ANewIndex is the item's final position: [A,B,C] with Move(0,2)
// becomes [B,C,A].
void TList::Move(Integer ACurIndex, Integer ANewIndex) {
  if (ACurIndex == ANewIndex) return;
  if (ANewIndex < 0 || ANewIndex >= Count()) ListError(u"List index out of bounds", ANewIndex);
  void* item = Items(ACurIndex);
  FList.erase(FList.begin() + ACurIndex);
  FList.insert(FList.begin() + ANewIndex, item);
}

// Stable, so items that compare equal keep their order. ACompare returns a negative value when a
// goes first.
void TList::Sort(const TListSortCompare& ACompare) {
  std::stable_sort(FList.begin(), FList.end(), [&](void* a, void* b) { return ACompare(a, b) < 0; });
}

// Removes every nullptr entry and keeps the others in their order.
void TList::Pack() { FList.erase(std::remove(FList.begin(), FList.end(), nullptr), FList.end()); }

}  // namespace kestrane

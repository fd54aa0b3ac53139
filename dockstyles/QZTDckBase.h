#pragma once
// The bottom of the dock style engine: its exception and the small typed
// list its registries hand out. Every other file of the folder may include
// this one; it includes nothing of the folder.

#include <algorithm>
#include <vector>

#include "platform/rtl/Exceptions.h"

namespace kestrane {

KESTRANE_EXCEPTION(EQZTDockStyles, Exception)

// A list of pointers it does not own, in the order they were added.
template <class T>
class TQZTRefList {
 public:
  Integer Count() const { return Integer(FItems.size()); }
  T operator[](Integer AIndex) const { return FItems.at(size_t(AIndex)); }
  Integer IndexOf(T AItem) const {
    auto it = std::find(FItems.begin(), FItems.end(), AItem);
    return it == FItems.end() ? -1 : Integer(it - FItems.begin());
  }
  void Add(T AItem) { FItems.push_back(AItem); }
  void Remove(T AItem) {
    auto it = std::find(FItems.begin(), FItems.end(), AItem);
    if (it != FItems.end()) FItems.erase(it);
  }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }
  // A copy, for walks during which items may leave the list.
  std::vector<T> Snapshot() const { return FItems; }

 private:
  std::vector<T> FItems;
};

}  // namespace kestrane

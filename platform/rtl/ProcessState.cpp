/*
 * Keeps the list of registered process-state entries and runs them. Each TProcessStateEntry
 * constructor appends a record to a vector made on first use. ResetProcessState and
 * ProcessStateNames build a fresh pointer order at each call, highest layer first and by name
 * within a layer. Resets run in that order and restarts in the exact reverse.
 */
#include "platform/rtl/ProcessState.h"

#include <algorithm>

namespace kestrane {

namespace {

struct TEntry {
  UnicodeString Name;
  TStateLayer Layer;
  TStateProc Reset;
  TStateProc Restart;
};

// Filled during static initialisation, so made on first use.
std::vector<TEntry>& Entries() {
  // A function-local static is built on first call, so entries constructed during static
  // initialisation of other units never find it unmade.
  static std::vector<TEntry> entries;
  return entries;
}

// Reset order: the highest layer first, by name within a layer.
std::vector<const TEntry*> InResetOrder() {
  std::vector<const TEntry*> out;
  for (const TEntry& e : Entries()) out.push_back(&e);
  // Only pointers are sorted, so the registered vector keeps its registration order.
  std::sort(out.begin(), out.end(), [](const TEntry* a, const TEntry* b) {
    if (a->Layer != b->Layer) return a->Layer > b->Layer;
    return a->Name < b->Name;
  });
  return out;
}

const char16_t* LayerName(TStateLayer ALayer) {
  static const char16_t* const names[] = {u"Rtl",   u"Gfx",  u"Win", u"Vcl",        u"Forms",
                                          u"Menus", u"Core", u"Xml", u"DockStyles", u"Docking"};
  return names[static_cast<size_t>(ALayer)];
}

}  // namespace

TProcessStateEntry::TProcessStateEntry(const char16_t* AName, TStateLayer ALayer, TStateProc AReset,
                                       TStateProc ARestart) {
  Entries().push_back({AName, ALayer, AReset, ARestart});
}

void ResetProcessState() {
  std::vector<const TEntry*> order = InResetOrder();
  for (const TEntry* e : order)
    if (e->Reset) e->Reset();
  // Because this walks the same order backwards, restarts inside one layer also run in reverse
  // name order.
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if ((*it)->Restart) (*it)->Restart();
}

std::vector<UnicodeString> ProcessStateNames() {
  std::vector<UnicodeString> names;
  for (const TEntry* e : InResetOrder()) names.push_back(UnicodeString(LayerName(e->Layer)) + u"/" + e->Name);
  return names;
}

}  // namespace kestrane

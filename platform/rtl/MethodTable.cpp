/*
 * Keeps a registry of published method entries and one of published field entries, each keyed by
 * class. The KESTRANE_PUBLISH macros fill them from static initializers through
 * RegisterMethodTable and RegisterFieldTable. MethodAddress and FieldAddress search them from a
 * class up through its ancestors. MethodName works the other way: it checks that a bound handler's
 * entry is still the one a lookup by its name would find. Both registries are function-local
 * statics, so they exist before the first registration whatever order static initializers run in.
 */
#include "platform/rtl/MethodTable.h"

#include <map>
#include <memory>

#include "platform/rtl/Text.h"

namespace kestrane {

namespace {

// Entries are kept behind pointers: a bound handler points at its entry.
std::map<TClass, std::vector<std::unique_ptr<TMethodEntry>>>& Methods() {
  static std::map<TClass, std::vector<std::unique_ptr<TMethodEntry>>> methods;
  return methods;
}

std::map<TClass, std::vector<TFieldEntry>>& Fields() {
  static std::map<TClass, std::vector<TFieldEntry>> fields;
  return fields;
}

}  // namespace

// Each entry is stamped with the class it was registered for. Registering the same class again
// appends to its list, and lookups find the earlier entry first.
void RegisterMethodTable(TClass AClass, std::vector<TMethodEntry> AMethods) {
  auto& list = Methods()[AClass];
  for (TMethodEntry& e : AMethods) {
    e.Owner = AClass;
    list.push_back(std::make_unique<TMethodEntry>(std::move(e)));
  }
}

// Fields are stored by value and stamped with their owner, as methods are.
void RegisterFieldTable(TClass AClass, std::vector<TFieldEntry> AFields) {
  auto& list = Fields()[AClass];
  for (TFieldEntry& e : AFields) {
    e.Owner = AClass;
    list.push_back(std::move(e));
  }
}

// The nearest class wins, so a descendant's entry hides an ancestor's entry of the same name. An
// empty name finds nothing.
const TMethodEntry* MethodAddress(TClass AClass, std::u16string_view AName) {
  if (AName.empty()) return nullptr;
  for (TClass c = AClass; c; c = c->ClassParent()) {
    auto it = Methods().find(c);
    if (it == Methods().end()) continue;
    for (const auto& e : it->second)
      if (AsciiSameText(e->Name, AName)) return e.get();
  }
  return nullptr;
}

UnicodeString MethodName(const TObject* AInstance, const TMethod& AMethod) {
  // Gives an empty name when there is no code, no instance, or the handler is bound to an object
  // other than AInstance.
  if (!AMethod.Code || !AInstance || AMethod.Data != AInstance) return UnicodeString();
  // Only an entry the instance's class can reach names the handler.
  if (MethodAddress(AInstance->ClassType(), AMethod.Code->Name) != AMethod.Code) return UnicodeString();
  return AMethod.Code->Name;
}

const TFieldEntry* FieldAddress(TClass AClass, std::u16string_view AName) {
  if (AName.empty()) return nullptr;
  for (TClass c = AClass; c; c = c->ClassParent()) {
    auto it = Fields().find(c);
    if (it == Fields().end()) continue;
    for (const TFieldEntry& e : it->second)
      if (AsciiSameText(e.Name, AName)) return &e;
  }
  return nullptr;
}

// Hands the handler's object and entry to Bind, which throws EPropertyError when the object is not
// of the publishing class.
std::any typinfo_detail::BindMethod(const TMethod& m) { return m.Code->Bind(m.Data, m.Code); }

}  // namespace kestrane

/*
 * Implements metaclass queries, instance creation and the registry of classes by name. Each
 * metaclass holds a name, a parent link and a factory, and ancestry is found by walking the parent
 * links. Registered classes live in one process-wide map whose keys compare without ASCII case,
 * and GetClass and FindClass both search it.
 */
#include "platform/rtl/ClassModel.h"

#include <map>

#include "platform/rtl/Text.h"
#include "platform/rtl/TypInfo.h"

namespace kestrane {

TMetaClass::TMetaClass(const char16_t* AName, TClass AParent, TFactory AFactory)
    : FName(AName), FParent(AParent), FFactory(AFactory) {}

TMetaClass::~TMetaClass() = default;

bool TMetaClass::ClassNameIs(std::u16string_view AName) const { return AsciiSameText(FName, AName); }

bool TMetaClass::InheritsFrom(TClass AClass) const {
  // A class counts as inheriting from itself; the root's nullptr parent ends the walk.
  for (TClass c = this; c; c = c->FParent)
    if (c == AClass) return true;
  return false;
}

TObject* TMetaClass::CreateInstance(TComponent* AOwner) const {
  if (!FFactory) throw EInvalidOperation(u"Cannot create an instance of " + FName);
  return FFactory(AOwner);
}

// Const because metaclasses exist as const statics; FProps is mutable, so properties can be
// attached after construction.
void TMetaClass::AddProperty(std::unique_ptr<TPropInfo> AProp) const { FProps.push_back(std::move(AProp)); }

const TMetaClass* TObject::StaticClass() {
  static const TMetaClass meta(u"TObject", nullptr, DefaultFactory<TObject>());
  return &meta;
}

bool TObject::GetInterface(const TGUID&, void** AObj) {
  // A caller that ignores the result still finds nullptr rather than a stale pointer.
  if (AObj) *AObj = nullptr;
  return false;
}

namespace {

struct LessNoCase {
  // Compares ASCII upper case and then length, so "Foo" and "FOO" are one key and "abc" sorts
  // before "ABCD".
  bool operator()(const UnicodeString& a, const UnicodeString& b) const {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
      WideChar x = AsciiUpper(a[i]), y = AsciiUpper(b[i]);
      if (x != y) return x < y;
    }
    return a.size() < b.size();
  }
};

std::map<UnicodeString, TClass, LessNoCase>& Registry() {
  // A function-local static is built on first use, so it exists before the first registration,
  // whatever order other files' static initialisers run in.
  static std::map<UnicodeString, TClass, LessNoCase> registry;
  return registry;
}

}  // namespace

void RegisterClass(TClass AClass) {
  auto [it, inserted] = Registry().emplace(AClass->ClassName(), AClass);
  // Registering the same metaclass again keeps the entry; only a different class under an equal
  // name raises.
  if (!inserted && it->second != AClass)
    throw EInvalidOperation(u"A class named " + AClass->ClassName() + u" already exists");
}

void UnRegisterClass(TClass AClass) {
  auto it = Registry().find(AClass->ClassName());
  // Erases only an entry that belongs to this class, so another class of the same name stays
  // registered.
  if (it != Registry().end() && it->second == AClass) Registry().erase(it);
}

TClass GetClass(std::u16string_view AName) {
  auto it = Registry().find(UnicodeString(AName));
  return it == Registry().end() ? nullptr : it->second;
}

TClass FindClass(std::u16string_view AName) {
  TClass c = GetClass(AName);
  if (!c) throw EClassNotFound(u"Class " + UnicodeString(AName) + u" not found");
  return c;
}

}  // namespace kestrane

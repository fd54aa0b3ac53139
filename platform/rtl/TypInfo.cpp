/*
 * Provides runtime type descriptors for enumerations, integer ranges and built-in kinds, and reads
 * and writes published properties by name. Each TPropInfo carries accessor functions, and the
 * getters and setters dispatch through them. Lookups walk the class chain through ClassParent and
 * compare names ignoring ASCII case, with the most derived declaration winning. A global counter
 * is bumped whenever properties or integer-constant converters are registered, so a caller holding
 * cached lookups can detect that they are stale. The by-name accessors throw EPropertyError for
 * unknown names, wrong kinds and read-only properties.
 */
#include "platform/rtl/TypInfo.h"

#include <atomic>
#include <map>

#include "platform/rtl/Text.h"

namespace kestrane {

// ---------------------------------------------------------------------------
// Types

TTypeInfo MakeEnumTypeInfo(const char16_t* AName, const char* ACommaSeparatedNames) {
  // Example: "a, b ,,c" yields the names a, b and c with MinValue 0 and MaxValue 2. Empty items
  // are skipped and do not take an ordinal, and an empty list gives MaxValue -1.
  TTypeInfo t;
  t.Kind = tkEnumeration;
  t.Name = AName;
  std::string_view names(ACommaSeparatedNames);
  while (!names.empty()) {
    size_t comma = names.find(',');
    std::string_view item = names.substr(0, comma);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    if (!item.empty()) t.EnumNames.push_back(Utf8ToString(item));
    names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
  }
  t.MinValue = 0;
  t.MaxValue = static_cast<Int64>(t.EnumNames.size()) - 1;
  return t;
}

TTypeInfo MakeIntegerTypeInfo(const char16_t* AName, Int64 AMin, Int64 AMax) {
  TTypeInfo t;
  t.Kind = tkInteger;
  t.Name = AName;
  t.MinValue = AMin;
  t.MaxValue = AMax;
  return t;
}

PTypeInfo BuiltinTypeInfo(TTypeKind AKind, const char16_t* AName) {
  // One descriptor per kind and name, created on first request. Returned pointers stay valid
  // because std::map never moves its elements.
  static std::map<std::pair<int, UnicodeString>, TTypeInfo> types;
  auto key = std::make_pair(static_cast<int>(AKind), UnicodeString(AName));
  auto it = types.find(key);
  if (it == types.end()) {
    TTypeInfo t;
    t.Kind = AKind;
    t.Name = AName;
    // Only tkWChar gets a range (up to 0xFFFF); every other built-in keeps the default bounds.
    if (AKind == tkWChar) t.MaxValue = 0xFFFF;
    it = types.emplace(key, std::move(t)).first;
  }
  return &it->second;
}

UnicodeString GetEnumName(PTypeInfo ATypeInfo, Integer AValue) {
  // A null type or an ordinal outside the names yields an empty string rather than throwing.
  if (!ATypeInfo || AValue < 0 || static_cast<size_t>(AValue) >= ATypeInfo->EnumNames.size()) return UnicodeString();
  return ATypeInfo->EnumNames[static_cast<size_t>(AValue)];
}

Integer GetEnumValue(PTypeInfo ATypeInfo, std::u16string_view AName) {
  if (!ATypeInfo) return -1;
  for (size_t i = 0; i < ATypeInfo->EnumNames.size(); ++i)
    if (AsciiSameText(ATypeInfo->EnumNames[i], AName)) return static_cast<Integer>(i);
  return -1;
}

namespace {
// Bumped by both registration functions; PropRegistryVersion reads it.
std::atomic<Cardinal> gPropRegistryVersion{0};

struct IntegerConsts {
  TIdentToInt identToInt;
  TIntToIdent intToIdent;
};
std::map<PTypeInfo, IntegerConsts>& IntegerConstsMap() {
  static std::map<PTypeInfo, IntegerConsts> map;
  return map;
}
}  // namespace

void RegisterIntegerConsts(PTypeInfo AIntegerType, TIdentToInt AIdentToInt, TIntToIdent AIntToIdent) {
  // A later registration for the same type replaces the earlier pair.
  IntegerConstsMap()[AIntegerType] = {std::move(AIdentToInt), std::move(AIntToIdent)};
  gPropRegistryVersion.fetch_add(1, std::memory_order_release);  // how a property reads a name may differ now
}

TIdentToInt FindIdentToInt(PTypeInfo AIntegerType) {
  auto it = IntegerConstsMap().find(AIntegerType);
  return it == IntegerConstsMap().end() ? TIdentToInt() : it->second.identToInt;
}

TIntToIdent FindIntToIdent(PTypeInfo AIntegerType) {
  auto it = IntegerConstsMap().find(AIntegerType);
  return it == IntegerConstsMap().end() ? TIntToIdent() : it->second.intToIdent;
}

void typinfo_detail::CheckOrd(PTypeInfo AType, Int64 AValue) {
  // Enumerations must lie within MinValue..MaxValue. For sets, bits above the element type's
  // highest ordinal must be clear: with MaxValue 3, 0x0F passes and 0x10 throws. The set check is
  // skipped when MaxValue is 63 or more, where the shift would be 64 or more.
  if (AType->Kind == tkEnumeration && (AValue < AType->MinValue || AValue > AType->MaxValue))
    throw EPropertyError(u"Invalid property value");
  if (AType->Kind == tkSet && AType->CompType && AType->CompType->MaxValue < 63 &&
      (static_cast<UInt64>(AValue) >> (AType->CompType->MaxValue + 1)) != 0)
    throw EPropertyError(u"Invalid property value");
}

// ---------------------------------------------------------------------------
// Registration and lookup

void RegisterPropertyList(TClass AClass, const std::vector<TPropDef>& AProps) {
  for (const TPropDef& def : AProps) {
    // Each property gets its own copy of the definition's info, owned by the class and tagged with
    // it as Owner.
    auto info = std::make_unique<TPropInfo>(def.Info());
    info->Owner = AClass;
    AClass->AddProperty(std::move(info));
  }
  // The release increment pairs with the acquire load in PropRegistryVersion.
  gPropRegistryVersion.fetch_add(1, std::memory_order_release);
}

Cardinal PropRegistryVersion() { return gPropRegistryVersion.load(std::memory_order_acquire); }

std::vector<PPropInfo> GetPropList(TClass AClass) {
  std::vector<TClass> chain;
  for (TClass c = AClass; c; c = c->ClassParent()) chain.push_back(c);
  std::vector<PPropInfo> list;
  // Walks from the root down, and a redeclared name replaces the ancestor's entry in place. If a
  // base declares A and B and a derived class redeclares B and adds C, the list is A, the derived
  // B, then C.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    for (const auto& prop : (*it)->OwnProperties()) {
      bool replaced = false;
      for (auto& existing : list)
        if (AsciiSameText(existing->Name, prop->Name)) {
          existing = prop.get();
          replaced = true;
          break;
        }
      if (!replaced) list.push_back(prop.get());
    }
  }
  return list;
}

PPropInfo GetPropInfo(TClass AClass, std::u16string_view AName) {
  // The most derived declaration wins.
  for (TClass c = AClass; c; c = c->ClassParent())
    for (const auto& prop : c->OwnProperties())
      if (AsciiSameText(prop->Name, AName)) return prop.get();
  return nullptr;
}

PPropInfo GetPropInfo(const TObject* AObject, std::u16string_view AName) {
  return AObject ? GetPropInfo(AObject->ClassType(), AName) : nullptr;
}

bool IsPublishedProp(const TObject* AObject, std::u16string_view AName) {
  return GetPropInfo(AObject, AName) != nullptr;
}

namespace {

// Throws rather than returning null, so the by-name overloads below never see a missing property.
PPropInfo Find(const TObject* AObject, std::u16string_view AName) {
  PPropInfo p = GetPropInfo(AObject, AName);
  if (!p) throw EPropertyError(u"Unknown property: " + UnicodeString(AName));
  return p;
}

[[noreturn]] void WrongKind(PPropInfo AProp) { throw EPropertyError(u"Invalid property type: " + AProp->Name); }

void CheckWritable(PPropInfo AProp) {
  if (!AProp->Writable) throw EPropertyError(u"Property " + AProp->Name + u" is read-only");
}

}  // namespace

TTypeKind PropType(const TObject* AObject, std::u16string_view AName) { return Find(AObject, AName)->Kind(); }

// The kind is told by which getter is present: a property without GetOrd is not ordinal.
Int64 GetOrdProp(TObject* AObject, PPropInfo AProp) {
  if (!AProp->GetOrd) WrongKind(AProp);
  return AProp->GetOrd(AObject);
}
Int64 GetOrdProp(TObject* AObject, std::u16string_view AName) { return GetOrdProp(AObject, Find(AObject, AName)); }

// The kind check runs before the writable check, so a read-only property of the wrong kind reports
// the kind.
void SetOrdProp(TObject* AObject, PPropInfo AProp, Int64 AValue) {
  if (!AProp->GetOrd) WrongKind(AProp);
  CheckWritable(AProp);
  AProp->SetOrd(AObject, AValue);
}
void SetOrdProp(TObject* AObject, std::u16string_view AName, Int64 AValue) {
  SetOrdProp(AObject, Find(AObject, AName), AValue);
}

UnicodeString GetEnumProp(TObject* AObject, PPropInfo AProp) {
  if (AProp->Kind() != tkEnumeration) WrongKind(AProp);
  // An ordinal outside the names yields an empty string, as GetEnumName does.
  return GetEnumName(AProp->PropType, static_cast<Integer>(GetOrdProp(AObject, AProp)));
}
UnicodeString GetEnumProp(TObject* AObject, std::u16string_view AName) {
  return GetEnumProp(AObject, Find(AObject, AName));
}

void SetEnumProp(TObject* AObject, PPropInfo AProp, std::u16string_view AValue) {
  if (AProp->Kind() != tkEnumeration) WrongKind(AProp);
  Integer v = GetEnumValue(AProp->PropType, AValue);
  // An unknown element name throws EConvertError before anything is written.
  if (v < 0) throw EConvertError(u"Invalid property element: " + UnicodeString(AValue));
  SetOrdProp(AObject, AProp, v);
}
void SetEnumProp(TObject* AObject, std::u16string_view AName, std::u16string_view AValue) {
  SetEnumProp(AObject, Find(AObject, AName), AValue);
}

UnicodeString GetStrProp(TObject* AObject, PPropInfo AProp) {
  if (!AProp->GetStr) WrongKind(AProp);
  return AProp->GetStr(AObject);
}
UnicodeString GetStrProp(TObject* AObject, std::u16string_view AName) {
  return GetStrProp(AObject, Find(AObject, AName));
}

void SetStrProp(TObject* AObject, PPropInfo AProp, const UnicodeString& AValue) {
  if (!AProp->GetStr) WrongKind(AProp);
  CheckWritable(AProp);
  AProp->SetStr(AObject, AValue);
}
void SetStrProp(TObject* AObject, std::u16string_view AName, const UnicodeString& AValue) {
  SetStrProp(AObject, Find(AObject, AName), AValue);
}

double GetFloatProp(TObject* AObject, PPropInfo AProp) {
  if (!AProp->GetFloat) WrongKind(AProp);
  return AProp->GetFloat(AObject);
}
double GetFloatProp(TObject* AObject, std::u16string_view AName) { return GetFloatProp(AObject, Find(AObject, AName)); }

void SetFloatProp(TObject* AObject, PPropInfo AProp, double AValue) {
  if (!AProp->GetFloat) WrongKind(AProp);
  CheckWritable(AProp);
  AProp->SetFloat(AObject, AValue);
}
void SetFloatProp(TObject* AObject, std::u16string_view AName, double AValue) {
  SetFloatProp(AObject, Find(AObject, AName), AValue);
}

TObject* GetObjectProp(TObject* AObject, PPropInfo AProp) {
  if (!AProp->GetObj) WrongKind(AProp);
  return AProp->GetObj(AObject);
}
TObject* GetObjectProp(TObject* AObject, std::u16string_view AName) {
  return GetObjectProp(AObject, Find(AObject, AName));
}

void SetObjectProp(TObject* AObject, PPropInfo AProp, TObject* AValue) {
  if (!AProp->GetObj) WrongKind(AProp);
  CheckWritable(AProp);
  AProp->SetObj(AObject, AValue);
}
void SetObjectProp(TObject* AObject, std::u16string_view AName, TObject* AValue) {
  SetObjectProp(AObject, Find(AObject, AName), AValue);
}

// A property without StoredFn is always stored.
bool IsStoredProp(TObject* AObject, PPropInfo AProp) { return !AProp->StoredFn || AProp->StoredFn(AObject); }
bool IsStoredProp(TObject* AObject, std::u16string_view AName) { return IsStoredProp(AObject, Find(AObject, AName)); }

bool IsDefaultPropValue(TObject* AObject, PPropInfo AProp) {
  // The first getter present decides. Ordinals count as default only when HasDefault is set and
  // the value equals Default; floats when 0, strings when empty, objects when null, methods when
  // unassigned. Any other property is never default.
  if (AProp->GetOrd) return AProp->HasDefault && AProp->GetOrd(AObject) == AProp->Default;
  if (AProp->GetFloat) return AProp->GetFloat(AObject) == 0;
  if (AProp->GetStr) return AProp->GetStr(AObject).empty();
  if (AProp->GetObj) return AProp->GetObj(AObject) == nullptr;
  if (AProp->MethodAssigned) return !AProp->MethodAssigned(AObject);
  return false;
}

TMethod GetMethodProp(TObject* AObject, PPropInfo AProp) {
  if (!AProp->GetMethod) WrongKind(AProp);
  return AProp->GetMethod(AObject);
}

void SetMethodProp(TObject* AObject, PPropInfo AProp, const TMethod& AValue) {
  if (!AProp->GetMethod) WrongKind(AProp);
  // Method properties count as read-only when they have no setter, without consulting Writable as
  // the other setters do.
  if (!AProp->SetMethod) throw EPropertyError(u"Property " + AProp->Name + u" is read-only");
  AProp->SetMethod(AObject, AValue);
}

}  // namespace kestrane

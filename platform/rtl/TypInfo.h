#pragma once
// Run-time type information of published properties.
//
// A class registers its published properties once, in declaration order,
// from its .cpp; the list of a class is its parent's list followed by its own
// (a property published again by a descendant keeps the inherited place):
//
//   KESTRANE_ENUM_INFO(TAlign, alNone, alTop, alBottom)    // next to the enum
//   KESTRANE_PUBLISH(TFoo,
//     Prop(u"Width", &TFoo::Width, &TFoo::SetWidth).Default(10),
//     Prop(u"Align", &TFoo::Align, &TFoo::SetAlign).Default(alNone),
//     Prop(u"Color", [](TFoo* f) { return f->GetColor(0); },
//                    [](TFoo* f, Integer v) { f->SetColor(0, v); }).Type(TypeInfoTColor()),
//     Prop(u"Caption", &TFoo::Caption, &TFoo::SetCaption).Stored(&TFoo::IsCaptionStored))
//
// Getters and setters are member functions or lambdas taking the object
// pointer (indexed properties capture their index). The kind follows the
// value type: integers (tkInteger, tkInt64), WideChar (tkWChar), bool and
// enumerations (tkEnumeration), TSet (tkSet), floating point (tkFloat),
// UnicodeString (tkUString), pointers to TObject classes (tkClass) and
// std::function events (tkMethod).

#include <any>
#include <cstdint>
#include <functional>
#include <limits>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/rtl/ClassModel.h"
#include "platform/rtl/Sets.h"

namespace kestrane {

enum TTypeKind {
  tkUnknown,
  tkInteger,
  tkChar,
  tkEnumeration,
  tkFloat,
  tkString,
  tkSet,
  tkClass,
  tkMethod,
  tkWChar,
  tkLString,
  tkWString,
  tkVariant,
  tkArray,
  tkRecord,
  tkInterface,
  tkInt64,
  tkDynArray,
  tkUString,
  tkClassRef,
  tkPointer,
  tkProcedure
};

// One type: its kind and name, the value names of an enumeration (ordinals
// 0..n-1), the element type of a set, the class of a class type.
struct TTypeInfo {
  TTypeKind Kind = tkUnknown;
  UnicodeString Name;
  std::vector<UnicodeString> EnumNames;
  Int64 MinValue = 0;
  Int64 MaxValue = 0;
  const TTypeInfo* CompType = nullptr;
  TClass ClassType = nullptr;
};
using PTypeInfo = const TTypeInfo*;

// A handler bound by name: the entry of a published method (MethodTable.h)
// and the object it runs on. Code nil: no handler.
struct TMethodEntry;
struct TMethod {
  TObject* Data = nullptr;
  const TMethodEntry* Code = nullptr;
};

// What an event property holds when a published method was bound to it, so
// the binding can be read back (and written into a description).
template <class Sig>
struct TMethodThunk;
template <class R, class... Args>
struct TMethodThunk<R(Args...)> {
  TObject* Data = nullptr;
  const TMethodEntry* Code = nullptr;
  std::function<R(Args...)> Call;
  R operator()(Args... AArgs) const { return Call(std::forward<Args>(AArgs)...); }
};

// One published property. The accessors take the instance as TObject and
// are set according to the kind: ordinal kinds (integer, char, enumeration,
// set, Int64) use GetOrd/SetOrd, floats GetFloat/SetFloat, strings
// GetStr/SetStr, classes GetObj/SetObj, events MethodAssigned and the
// bound method (GetMethod/SetMethod; SetMethod raises EPropertyError when the
// method's parameters do not fit the event). A read-only property has no setter.
struct TPropInfo {
  UnicodeString Name;
  PTypeInfo PropType = nullptr;
  TClass Owner = nullptr;  // the declaring class
  std::function<Int64(TObject*)> GetOrd;
  std::function<void(TObject*, Int64)> SetOrd;
  std::function<double(TObject*)> GetFloat;
  std::function<void(TObject*, double)> SetFloat;
  std::function<UnicodeString(TObject*)> GetStr;
  std::function<void(TObject*, const UnicodeString&)> SetStr;
  std::function<TObject*(TObject*)> GetObj;
  std::function<void(TObject*, TObject*)> SetObj;
  std::function<bool(TObject*)> MethodAssigned;
  std::function<TMethod(TObject*)> GetMethod;
  std::function<void(TObject*, const TMethod&)> SetMethod;
  bool Writable = false;
  std::function<bool(TObject*)> StoredFn;  // empty: always stored
  bool HasDefault = false;
  Int64 Default = 0;
  // What the registering code attaches for its own readers (nil: nothing);
  // only that code knows what it points to.
  const void* Tag = nullptr;

  TTypeKind Kind() const { return PropType ? PropType->Kind : tkUnknown; }
};
using PPropInfo = const TPropInfo*;

// ---------------------------------------------------------------------------
// Type information of types

TTypeInfo MakeEnumTypeInfo(const char16_t* AName, const char* ACommaSeparatedNames);
TTypeInfo MakeIntegerTypeInfo(const char16_t* AName, Int64 AMin = INT32_MIN, Int64 AMax = INT32_MAX);

// Declares the type information of an enumeration with ordinals 0..n-1, in
// the enumeration's namespace: KESTRANE_ENUM_INFO(TAlign, alNone, alTop, ...)
#define KESTRANE_ENUM_INFO(Enum, ...)                                                                            \
  inline const ::kestrane::TTypeInfo* KestraneTypeInfo(const Enum*) {                                            \
    static const ::kestrane::TTypeInfo info = ::kestrane::MakeEnumTypeInfo(KESTRANE_WIDEN(#Enum), #__VA_ARGS__); \
    return &info;                                                                                                \
  }

namespace typinfo_detail {
template <class T>
struct IsSet : std::false_type {};
template <class E>
struct IsSet<TSet<E>> : std::true_type {};
template <class T>
struct IsFunction : std::false_type {};
template <class F>
struct IsFunction<std::function<F>> : std::true_type {
  using Signature = F;
};
}  // namespace typinfo_detail

PTypeInfo BuiltinTypeInfo(TTypeKind AKind, const char16_t* AName);

template <class T>
PTypeInfo TypeInfo() {
  using namespace typinfo_detail;
  if constexpr (std::is_same_v<T, bool>) {
    static const TTypeInfo info = MakeEnumTypeInfo(u"Boolean", "False, True");
    return &info;
  } else if constexpr (std::is_enum_v<T>) {
    return KestraneTypeInfo(static_cast<const T*>(nullptr));
  } else if constexpr (IsSet<T>::value) {
    static const TTypeInfo info = [] {
      TTypeInfo t;
      t.Kind = tkSet;
      t.CompType = TypeInfo<typename T::TElement>();
      t.Name = u"set of " + t.CompType->Name;
      return t;
    }();
    return &info;
  } else if constexpr (std::is_same_v<T, WideChar>) {
    return BuiltinTypeInfo(tkWChar, u"Char");
  } else if constexpr (std::is_integral_v<T> && sizeof(T) == 8) {
    return BuiltinTypeInfo(tkInt64, std::is_signed_v<T> ? u"Int64" : u"UInt64");
  } else if constexpr (std::is_integral_v<T>) {
    static const TTypeInfo info = MakeIntegerTypeInfo(std::is_signed_v<T> ? u"Integer" : u"Cardinal",
                                                      std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
    return &info;
  } else if constexpr (std::is_floating_point_v<T>) {
    return BuiltinTypeInfo(tkFloat, sizeof(T) == 4 ? u"Single" : u"Double");
  } else if constexpr (std::is_same_v<T, UnicodeString>) {
    return BuiltinTypeInfo(tkUString, u"string");
  } else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<TObject, std::remove_pointer_t<T>>) {
    using C = std::remove_pointer_t<T>;
    static const TTypeInfo info = [] {
      TTypeInfo t;
      t.Kind = tkClass;
      t.ClassType = C::StaticClass();
      t.Name = t.ClassType->ClassName();
      return t;
    }();
    return &info;
  } else if constexpr (IsFunction<T>::value) {
    return BuiltinTypeInfo(tkMethod, u"method");
  } else {
    static_assert(sizeof(T) == 0, "type has no published kind");
  }
}

// The name of an enumeration value; empty when out of range.
UnicodeString GetEnumName(PTypeInfo ATypeInfo, Integer AValue);
// The ordinal of a value name, ignoring case; -1 when unknown.
Integer GetEnumValue(PTypeInfo ATypeInfo, std::u16string_view AName);

// Identifier <-> integer mappings of integer types (colour names, ...).
using TIdentToInt = std::function<bool(const UnicodeString& AIdent, Integer& AInt)>;
using TIntToIdent = std::function<bool(Integer AInt, UnicodeString& AIdent)>;
void RegisterIntegerConsts(PTypeInfo AIntegerType, TIdentToInt AIdentToInt, TIntToIdent AIntToIdent);
TIdentToInt FindIdentToInt(PTypeInfo AIntegerType);  // empty when none
TIntToIdent FindIntToIdent(PTypeInfo AIntegerType);

// ---------------------------------------------------------------------------
// Registration

namespace typinfo_detail {

// Class and value types of getters and setters.
template <class F>
struct Accessor : Accessor<decltype(&F::operator())> {};
template <class R, class C>
struct Accessor<R (C::*)() const> {
  using Class = C;
  using Value = std::decay_t<R>;
};
template <class R, class C>
struct Accessor<R (C::*)()> {
  using Class = C;
  using Value = std::decay_t<R>;
};
template <class R, class C, class A>
struct Accessor<R (C::*)(A)> {
  using Class = C;
  using Value = std::decay_t<A>;
};
// Lambdas: the object is the first parameter.
template <class R, class L, class C>
struct Accessor<R (L::*)(C*) const> {
  using Class = C;
  using Value = std::decay_t<R>;
};
template <class R, class L, class C, class A>
struct Accessor<R (L::*)(C*, A) const> {
  using Class = C;
  using Value = std::decay_t<A>;
};

// AObject as a C, or nullptr. Where C declares its own class (so its class
// reference stands for C alone) and is a plain base path away from TObject,
// the class chain answers and a static cast does: accessors run once per
// attribute of every style and form read, and a dynamic cast costs a walk of
// the type information each time.
template <class C>
C* AsClass(TObject* AObject) {
  if constexpr (requires { static_cast<C*>(AObject); } &&
                std::is_same_v<decltype(&C::ClassType), TClass (C::*)() const>) {
    if (AObject && AObject->InheritsFrom(C::StaticClass())) return static_cast<C*>(AObject);
  }
  return dynamic_cast<C*>(AObject);
}

template <class C>
C* Cast(TObject* AObject) {
  auto* c = AsClass<C>(AObject);
  if (!c) throw EPropertyError(u"Property accessed on an object of another class");
  return c;
}

template <class V>
Int64 ToOrd(const V& v) {
  if constexpr (IsSet<V>::value)
    return static_cast<Int64>(v.Bits());
  else
    return static_cast<Int64>(v);
}

void CheckOrd(PTypeInfo AType, Int64 AValue);
// The entry's method bound to m.Data, as the std::function of its signature.
std::any BindMethod(const TMethod& m);

template <class V>
V FromOrd(PTypeInfo AType, Int64 v) {
  CheckOrd(AType, v);
  if constexpr (IsSet<V>::value)
    return V::FromBits(static_cast<UInt64>(v));
  else if constexpr (std::is_same_v<V, bool>)
    return v != 0;
  else
    return static_cast<V>(v);
}

}  // namespace typinfo_detail

// A property under construction; see Prop.
class TPropDef {
 public:
  TPropDef& Default(bool AValue) { return SetDefault(AValue ? 1 : 0); }
  template <class T, class = std::enable_if_t<std::is_enum_v<T> || std::is_integral_v<T>>>
  TPropDef& Default(T AValue) {
    return SetDefault(static_cast<Int64>(AValue));
  }
  template <class E>
  TPropDef& Default(TSet<E> AValue) {
    return SetDefault(static_cast<Int64>(AValue.Bits()));
  }
  TPropDef& NoDefault() {
    FInfo.HasDefault = false;
    return *this;
  }
  TPropDef& Stored(bool AStored) {
    FInfo.StoredFn = [AStored](TObject*) { return AStored; };
    return *this;
  }
  // A member function or a lambda taking the object.
  template <class F, class = std::enable_if_t<!std::is_same_v<F, bool>>>
  TPropDef& Stored(F APredicate) {
    using C = typename typinfo_detail::Accessor<F>::Class;
    FInfo.StoredFn = [APredicate](TObject* o) { return std::invoke(APredicate, typinfo_detail::Cast<C>(o)); };
    return *this;
  }
  // The type shown for the property (an integer type such as TColor).
  TPropDef& Type(PTypeInfo AType) {
    FInfo.PropType = AType;
    return *this;
  }
  TPropDef& Tag(const void* ATag) {
    FInfo.Tag = ATag;
    return *this;
  }

  const TPropInfo& Info() const { return FInfo; }
  TPropInfo FInfo;

 private:
  TPropDef& SetDefault(Int64 AValue) {
    FInfo.HasDefault = true;
    FInfo.Default = AValue;
    return *this;
  }
};

template <class G, class S = std::nullptr_t>
TPropDef Prop(const char16_t* AName, G AGetter, S ASetter = nullptr) {
  using namespace typinfo_detail;
  using C = typename Accessor<G>::Class;
  using V = typename Accessor<G>::Value;
  TPropDef def;
  TPropInfo& p = def.FInfo;
  p.Name = AName;
  p.PropType = TypeInfo<V>();
  p.Writable = !std::is_same_v<S, std::nullptr_t>;
  auto get = [AGetter](TObject* o) -> V { return std::invoke(AGetter, Cast<C>(o)); };
  [[maybe_unused]] auto set = [ASetter](TObject* o, V v) {
    if constexpr (!std::is_same_v<S, std::nullptr_t>) {
      using SC = typename Accessor<S>::Class;
      std::invoke(ASetter, Cast<SC>(o), std::move(v));
    } else {
      (void)ASetter, (void)o, (void)v;
    }
  };
  switch (p.PropType->Kind) {
    case tkFloat:
      if constexpr (std::is_floating_point_v<V>) {
        p.GetFloat = [get](TObject* o) { return static_cast<double>(get(o)); };
        if (p.Writable) p.SetFloat = [set](TObject* o, double v) { set(o, static_cast<V>(v)); };
      }
      break;
    case tkUString:
      if constexpr (std::is_same_v<V, UnicodeString>) {
        p.GetStr = get;
        if (p.Writable) p.SetStr = [set](TObject* o, const UnicodeString& v) { set(o, v); };
      }
      break;
    case tkClass:
      if constexpr (std::is_pointer_v<V>) {
        p.GetObj = [get](TObject* o) -> TObject* { return get(o); };
        if (p.Writable)
          p.SetObj = [set](TObject* o, TObject* v) {
            auto* typed = AsClass<std::remove_pointer_t<V>>(v);
            if (v && !typed) throw EPropertyError(u"Invalid property value");
            set(o, typed);
          };
      }
      break;
    case tkMethod:
      if constexpr (IsFunction<V>::value) {
        using Thunk = TMethodThunk<typename IsFunction<V>::Signature>;
        p.MethodAssigned = [get](TObject* o) { return static_cast<bool>(get(o)); };
        p.GetMethod = [get](TObject* o) -> TMethod {
          V f = get(o);
          if (const Thunk* t = f.template target<Thunk>()) return {t->Data, t->Code};
          return {};
        };
        if (p.Writable)
          p.SetMethod = [set, name = p.Name](TObject* o, const TMethod& m) {
            if (!m.Code) return set(o, V());
            std::any bound = BindMethod(m);
            V* f = std::any_cast<V>(&bound);
            if (!f) throw EPropertyError(u"Method does not fit event " + name);
            set(o, *f);
          };
      }
      break;
    default:
      if constexpr (std::is_integral_v<V> || std::is_enum_v<V> || IsSet<V>::value) {
        PTypeInfo type = p.PropType;
        p.GetOrd = [get](TObject* o) { return ToOrd(get(o)); };
        if (p.Writable) p.SetOrd = [set, type](TObject* o, Int64 v) { set(o, FromOrd<V>(type, v)); };
      }
      break;
  }
  return def;
}

// Appends properties declared by class C (call once per class).
void RegisterPropertyList(TClass AClass, const std::vector<TPropDef>& AProps);
// Changes whenever a registration adds properties or integer constants: what
// was derived from the property lists before (an index by name, say) is stale
// when it differs.
Cardinal PropRegistryVersion();
template <class C>
void RegisterProperties(const std::vector<TPropDef>& AProps) {
  RegisterPropertyList(C::StaticClass(), AProps);
}

#define KESTRANE_PUBLISH(Self, ...)                              \
  [[maybe_unused]] static const bool kestrane_published_##Self = \
      (::kestrane::RegisterProperties<Self>({__VA_ARGS__}), true);

// ---------------------------------------------------------------------------
// Access by name. The functions taking a name raise EPropertyError
// "Unknown property: %s" when the class has no such property.

// nullptr when unknown; names ignore case.
PPropInfo GetPropInfo(TClass AClass, std::u16string_view AName);
PPropInfo GetPropInfo(const TObject* AObject, std::u16string_view AName);
// Every published property, inherited ones first, in declaration order.
std::vector<PPropInfo> GetPropList(TClass AClass);
bool IsPublishedProp(const TObject* AObject, std::u16string_view AName);
TTypeKind PropType(const TObject* AObject, std::u16string_view AName);

Int64 GetOrdProp(TObject* AObject, PPropInfo AProp);
Int64 GetOrdProp(TObject* AObject, std::u16string_view AName);
// Enumeration values out of the type's range raise EPropertyError.
void SetOrdProp(TObject* AObject, PPropInfo AProp, Int64 AValue);
void SetOrdProp(TObject* AObject, std::u16string_view AName, Int64 AValue);
UnicodeString GetEnumProp(TObject* AObject, PPropInfo AProp);
UnicodeString GetEnumProp(TObject* AObject, std::u16string_view AName);
// An unknown value name raises EConvertError "Invalid property element: %s".
void SetEnumProp(TObject* AObject, PPropInfo AProp, std::u16string_view AValue);
void SetEnumProp(TObject* AObject, std::u16string_view AName, std::u16string_view AValue);
UnicodeString GetStrProp(TObject* AObject, PPropInfo AProp);
UnicodeString GetStrProp(TObject* AObject, std::u16string_view AName);
void SetStrProp(TObject* AObject, PPropInfo AProp, const UnicodeString& AValue);
void SetStrProp(TObject* AObject, std::u16string_view AName, const UnicodeString& AValue);
double GetFloatProp(TObject* AObject, PPropInfo AProp);
double GetFloatProp(TObject* AObject, std::u16string_view AName);
void SetFloatProp(TObject* AObject, PPropInfo AProp, double AValue);
void SetFloatProp(TObject* AObject, std::u16string_view AName, double AValue);
TObject* GetObjectProp(TObject* AObject, PPropInfo AProp);
TObject* GetObjectProp(TObject* AObject, std::u16string_view AName);
// A value that is not of the property's class raises EPropertyError.
void SetObjectProp(TObject* AObject, PPropInfo AProp, TObject* AValue);
void SetObjectProp(TObject* AObject, std::u16string_view AName, TObject* AValue);

// The "stored" verdict (true without a predicate).
bool IsStoredProp(TObject* AObject, PPropInfo AProp);
bool IsStoredProp(TObject* AObject, std::u16string_view AName);
// Ordinals: equal to the declared default (never without one); floats: 0;
// strings: empty; classes: nil; events: unassigned.
bool IsDefaultPropValue(TObject* AObject, PPropInfo AProp);
// The method bound to an event property (Code nil when none, or when the
// handler was not bound by name); binding raises EPropertyError for a
// read-only property or a method whose parameters do not fit.
TMethod GetMethodProp(TObject* AObject, PPropInfo AProp);
void SetMethodProp(TObject* AObject, PPropInfo AProp, const TMethod& AValue);

}  // namespace kestrane

#pragma once
// The class model: TObject and one metaclass object per class.
//
// A class reference (TClass) points to the metaclass object of a class. It
// knows the class name, the parent class, a factory (when the class can be
// constructed from nothing or from an owner component) and the published
// properties (TypInfo.h). Class-level virtual operations live on a metaclass
// type derived from TMetaClass; a class that declares no metaclass type of its
// own inherits its parent's, so the operations are inherited like methods.
//
//   class TFoo : public TBar {
//     KESTRANE_CLASS(TFoo, TBar)
//    public: ...
//   };
//   class TTraits : public TObject {
//     KESTRANE_CLASS_META(TTraits, TObject, TTraitsMeta)
//   };
//   KESTRANE_REGISTER_CLASS(TFoo)   // in a .cpp, for FindClass by name

#include <memory>
#include <type_traits>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

namespace kestrane {

class TObject;
class TComponent;
class TMetaClass;
struct TGUID;
struct TPropInfo;

using TClass = const TMetaClass*;

KESTRANE_EXCEPTION(EClassNotFound, Exception)

class TMetaClass {
 public:
  // Makes an instance; the owner is passed to classes constructed from one.
  using TFactory = TObject* (*)(TComponent* AOwner);

  TMetaClass(const char16_t* AName, TClass AParent, TFactory AFactory);
  TMetaClass(const TMetaClass&) = delete;
  TMetaClass& operator=(const TMetaClass&) = delete;
  virtual ~TMetaClass();

  const UnicodeString& ClassName() const { return FName; }
  bool ClassNameIs(std::u16string_view AName) const;
  TClass ClassParent() const { return FParent; }
  // True for this class and every class derived from AClass.
  bool InheritsFrom(TClass AClass) const;

  bool HasFactory() const { return FFactory != nullptr; }
  // A new instance; raises EInvalidOperation "Cannot create an instance of
  // %s" when the class has no factory (abstract or no suitable constructor).
  TObject* CreateInstance(TComponent* AOwner = nullptr) const;

  // Published properties declared by this very class, in declaration order
  // (TypInfo.h builds the full list with the inherited ones first).
  const std::vector<std::unique_ptr<TPropInfo>>& OwnProperties() const { return FProps; }
  void AddProperty(std::unique_ptr<TPropInfo> AProp) const;

 private:
  UnicodeString FName;
  TClass FParent;
  TFactory FFactory;
  mutable std::vector<std::unique_ptr<TPropInfo>> FProps;
};

// The factory of T: from an owner when T has such a public constructor, else
// from nothing when T is default-constructible, else none.
template <class T>
constexpr TMetaClass::TFactory DefaultFactory() {
  if constexpr (std::is_abstract_v<T>) {
    return nullptr;
  } else if constexpr (std::is_constructible_v<T, TComponent*>) {
    return [](TComponent* AOwner) -> TObject* { return new T(AOwner); };
  } else if constexpr (std::is_default_constructible_v<T>) {
    return [](TComponent*) -> TObject* { return new T(); };
  } else {
    return nullptr;
  }
}

#define KESTRANE_WIDEN(text) u##text

// Declares the class's metaclass. Put it first in the class body (it leaves
// the access at private).
#define KESTRANE_CLASS_META(Self, Parent, Meta)                                                                \
 public:                                                                                                       \
  using TInherited = Parent;                                                                                   \
  using TMeta = Meta;                                                                                          \
  static const TMeta* StaticClass() {                                                                          \
    static const TMeta meta(KESTRANE_WIDEN(#Self), Parent::StaticClass(), ::kestrane::DefaultFactory<Self>()); \
    return &meta;                                                                                              \
  }                                                                                                            \
  ::kestrane::TClass ClassType() const override { return StaticClass(); }                                      \
                                                                                                               \
 private:

// The usual form: the metaclass type is the parent's.
#define KESTRANE_CLASS(Self, Parent) KESTRANE_CLASS_META(Self, Parent, Parent::TMeta)

class TObject {
 public:
  using TMeta = TMetaClass;
  static const TMetaClass* StaticClass();

  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  virtual TClass ClassType() const { return StaticClass(); }
  const UnicodeString& ClassName() const { return ClassType()->ClassName(); }
  bool ClassNameIs(std::u16string_view AName) const { return ClassType()->ClassNameIs(AName); }
  bool InheritsFrom(TClass AClass) const { return ClassType()->InheritsFrom(AClass); }

  // Interfaces the object implements (Interfaces.h): on success stores the
  // interface pointer in AObj without adding a reference.
  virtual bool GetInterface(const TGUID& AIID, void** AObj);
};

// The registry of classes that streams may name (form descriptions). Lookup
// ignores ASCII case. Registering a class twice is harmless; another class
// of the same name raises EInvalidOperation "A class named %s already exists".
void RegisterClass(TClass AClass);
void UnRegisterClass(TClass AClass);
TClass GetClass(std::u16string_view AName);   // nullptr when unknown
TClass FindClass(std::u16string_view AName);  // EClassNotFound "Class %s not found"

#define KESTRANE_REGISTER_CLASS(Self)                             \
  [[maybe_unused]] static const bool kestrane_registered_##Self = \
      (::kestrane::RegisterClass(Self::StaticClass()), true);

}  // namespace kestrane

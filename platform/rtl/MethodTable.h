#pragma once
// Published methods and fields of a class: what a form description names.
//
// A form class publishes its event handlers by name, so a description can
// bind "OnClick = Button1Click" to the form's own member function, and its
// component fields, so the component a description creates under that name
// lands in the field (and the field is cleared when the component goes):
//
//   KESTRANE_PUBLISH_METHODS(TfrmMain, Method(u"FormCreate", &TfrmMain::FormCreate),
//                            Method(u"Exit1Click", &TfrmMain::Exit1Click))
//   KESTRANE_PUBLISH_FIELDS(TfrmMain, Field(u"MainMenu1", &TfrmMain::MainMenu1))
//
// Lookups walk the class and its ancestors and ignore ASCII case.

#include <any>
#include <functional>
#include <vector>

#include "platform/rtl/TypInfo.h"

namespace kestrane {

class TComponent;

struct TMethodEntry {
  UnicodeString Name;
  TClass Owner = nullptr;  // the publishing class
  // The method bound to an instance of Owner, as std::function of its own
  // signature holding a TMethodThunk.
  std::function<std::any(TObject* AData, const TMethodEntry* AEntry)> Bind;
};

struct TFieldEntry {
  UnicodeString Name;
  TClass Owner = nullptr;
  TClass FieldClass = nullptr;
  // Stores AValue (already checked against FieldClass) in the instance's field.
  std::function<void(TObject* AInstance, TComponent* AValue)> Set;
};

template <class C, class R, class... Args>
TMethodEntry Method(const char16_t* AName, R (C::*AMethod)(Args...)) {
  TMethodEntry e;
  e.Name = AName;
  e.Bind = [AMethod](TObject* AData, const TMethodEntry* AEntry) -> std::any {
    C* self = dynamic_cast<C*>(AData);
    if (!self) throw EPropertyError(u"Method " + AEntry->Name + u" called on an object of another class");
    TMethodThunk<R(Args...)> thunk;
    thunk.Data = AData;
    thunk.Code = AEntry;
    thunk.Call = [self, AMethod](Args... AArgs) -> R { return (self->*AMethod)(std::forward<Args>(AArgs)...); };
    return std::function<R(Args...)>(std::move(thunk));
  };
  return e;
}

template <class C, class T>
TFieldEntry Field(const char16_t* AName, T* C::*AField) {
  TFieldEntry e;
  e.Name = AName;
  e.FieldClass = T::StaticClass();
  e.Set = [AField](TObject* AInstance, TComponent* AValue) {
    if (C* self = dynamic_cast<C*>(AInstance)) self->*AField = dynamic_cast<T*>(AValue);
  };
  return e;
}

void RegisterMethodTable(TClass AClass, std::vector<TMethodEntry> AMethods);
void RegisterFieldTable(TClass AClass, std::vector<TFieldEntry> AFields);

// The published method of that name of AClass or an ancestor; nullptr when none.
const TMethodEntry* MethodAddress(TClass AClass, std::u16string_view AName);
// The name under which a handler was bound; empty when the handler is nil,
// not bound by name, or bound to another object than AInstance.
UnicodeString MethodName(const TObject* AInstance, const TMethod& AMethod);
const TFieldEntry* FieldAddress(TClass AClass, std::u16string_view AName);

#define KESTRANE_PUBLISH_METHODS(Self, ...)                              \
  [[maybe_unused]] static const bool kestrane_published_methods_##Self = \
      (::kestrane::RegisterMethodTable(Self::StaticClass(), {__VA_ARGS__}), true);
#define KESTRANE_PUBLISH_FIELDS(Self, ...)                              \
  [[maybe_unused]] static const bool kestrane_published_fields_##Self = \
      (::kestrane::RegisterFieldTable(Self::StaticClass(), {__VA_ARGS__}), true);

}  // namespace kestrane

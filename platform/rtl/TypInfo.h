#pragma once
// Run-time type information of published properties.

#include <functional>
#include <vector>

#include "platform/rtl/ClassModel.h"

namespace kestrane {

enum TTypeKind {
  tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet, tkClass, tkMethod,
  tkWChar, tkLString, tkWString, tkVariant, tkArray, tkRecord, tkInterface, tkInt64,
  tkDynArray, tkUString, tkClassRef, tkPointer, tkProcedure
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

// One published property. The accessors take the instance as TObject and
// are set according to the kind: ordinal kinds (integer, char, enumeration,
// set, Int64) use GetOrd/SetOrd, floats GetFloat/SetFloat, strings
// GetStr/SetStr, classes GetObj/SetObj. A read-only property has no setter.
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
  std::function<bool(TObject*)> StoredFn;  // empty: always stored
  bool HasDefault = false;
  Int64 Default = 0;

  TTypeKind Kind() const { return PropType ? PropType->Kind : tkUnknown; }
  bool IsWritable() const { return SetOrd || SetFloat || SetStr || SetObj; }
};
using PPropInfo = const TPropInfo*;

}  // namespace kestrane

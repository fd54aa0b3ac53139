/*
 * Implements a tagged value in which FType says which member is live: FStr, FAnsi or FBytes for
 * the owning kinds, and FInt, FSingle or FDouble for the rest. The From* helpers construct the
 * member first and set the tag afterwards. Reset destroys the live owning member and returns the
 * value to varEmpty. CopyFrom and MoveFrom expect a destination that owns nothing, so the
 * constructors and assignments feed them fresh or just-reset objects. The As* conversions read
 * numbers directly, parse text through ToString and the Try* parsers, and report failure through
 * CastError; VarEquals applies Empty, Null and byte-array rules before comparing as text or
 * numbers.
 */
#include "platform/rtl/Variant.h"

#include <cmath>
#include <limits>
#include <new>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"

namespace kestrane {

namespace {

// Boolean counts as an integer type here, so AsInt64, AsDouble and VarEquals test for varBoolean
// before relying on this; Currency is absent because its FInt is scaled and handled separately.
bool IsIntegerType(TVarType t) {
  switch (t) {
    case varSmallint:
    case varInteger:
    case varBoolean:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
      return true;
    default:
      return false;
  }
}

UnicodeString DateToText(double v) {
  // Midnight leaves the time out, as the runtime's date text does.
  double frac = v - std::trunc(v);
  return FormatDateTime(frac == 0 ? u"yyyy/mm/dd" : u"yyyy/mm/dd hh:nn:ss", v);
}

}  // namespace

// --- construction and lifetime --------------------------------------------

Variant Variant::Null() noexcept { return Variant(varNull); }
Variant Variant::FromSmallInt(kestrane::SmallInt v) noexcept {
  Variant r(varSmallint);
  r.FInt = v;
  return r;
}
Variant Variant::FromShortInt(kestrane::ShortInt v) noexcept {
  Variant r(varShortInt);
  r.FInt = v;
  return r;
}
Variant Variant::FromByte(kestrane::Byte v) noexcept {
  Variant r(varByte);
  r.FInt = v;
  return r;
}
Variant Variant::FromWord(kestrane::Word v) noexcept {
  Variant r(varWord);
  r.FInt = v;
  return r;
}
Variant Variant::FromLongWord(Cardinal v) noexcept {
  Variant r(varLongWord);
  r.FInt = v;
  return r;
}
Variant Variant::FromSingle(float v) noexcept {
  Variant r(varSingle);
  r.FSingle = v;
  return r;
}
// The argument is stored already scaled, and readers divide by 10000, so 12345 reads back as
// 1.2345.
Variant Variant::FromCurrencyScaled(Int64 v) noexcept {
  Variant r(varCurrency);
  r.FInt = v;
  return r;
}
Variant Variant::FromDate(double v) noexcept {
  Variant r(varDate);
  r.FDouble = v;
  return r;
}
// Built as a UnicodeString variant and then retagged; varOleStr and varUString share FStr, so
// Reset, CopyFrom and MoveFrom treat them alike.
Variant Variant::FromOleStr(UnicodeString v) {
  Variant r(std::move(v));
  r.FType = varOleStr;
  return r;
}
Variant Variant::FromAnsi(AnsiString bytes) {
  Variant r(varEmpty);
  // The tag stays varEmpty until FAnsi has been constructed, so Reset never sees varString over an
  // unconstructed member.
  new (&r.FAnsi) AnsiString(std::move(bytes));
  r.FType = varString;
  return r;
}
Variant Variant::FromBytes(std::vector<kestrane::Byte> bytes) {
  Variant r(varEmpty);
  new (&r.FBytes) std::vector<kestrane::Byte>(std::move(bytes));
  r.FType = varByteArray;
  return r;
}

// Only the member named by the tag is destroyed; zeroing FInt afterwards makes a reset scalar read
// as 0.
void Variant::Reset() noexcept {
  switch (FType) {
    case varOleStr:
    case varUString:
      FStr.~UnicodeString();
      break;
    case varString:
      FAnsi.~AnsiString();
      break;
    case varByteArray:
      FBytes.~vector();
      break;
    default:
      break;
  }
  FType = varEmpty;
  FInt = 0;
}

// Placement new overwrites without destroying, so this must hold no owning member beforehand; the
// constructors start at varEmpty and operator= calls Reset first.
void Variant::CopyFrom(const Variant& other) {
  switch (other.FType) {
    case varOleStr:
    case varUString:
      new (&FStr) UnicodeString(other.FStr);
      break;
    case varString:
      new (&FAnsi) AnsiString(other.FAnsi);
      break;
    case varByteArray:
      new (&FBytes) std::vector<kestrane::Byte>(other.FBytes);
      break;
    default:
      FInt = other.FInt;
      break;
  }
  FType = other.FType;
}

void Variant::MoveFrom(Variant& other) noexcept {
  switch (other.FType) {
    case varOleStr:
    case varUString:
      new (&FStr) UnicodeString(std::move(other.FStr));
      break;
    case varString:
      new (&FAnsi) AnsiString(std::move(other.FAnsi));
      break;
    case varByteArray:
      new (&FBytes) std::vector<kestrane::Byte>(std::move(other.FBytes));
      break;
    default:
      FInt = other.FInt;
      break;
  }
  FType = other.FType;
  // Resetting the source leaves it varEmpty, so its moved-from member is destroyed here and never
  // again.
  other.Reset();
}

Variant::Variant(const Variant& other) : FType(varEmpty), FInt(0) { CopyFrom(other); }
Variant::Variant(Variant&& other) noexcept : FType(varEmpty), FInt(0) { MoveFrom(other); }

Variant& Variant::operator=(const Variant& other) {
  if (this != &other) {
    // The copy is made before Reset, so a throwing copy leaves this value unchanged.
    Variant copy(other);
    Reset();
    MoveFrom(copy);
  }
  return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
  // Without this check, Reset would destroy the source's member before MoveFrom reads it.
  if (this != &other) {
    Reset();
    MoveFrom(other);
  }
  return *this;
}

// --- conversions -------------------------------------------------------------

bool Variant::IsNumeric() const {
  // Boolean and Date both count as numeric here.
  return IsIntegerType(FType) || FType == varSingle || FType == varDouble || FType == varCurrency || FType == varDate;
}

UnicodeString VarTypeAsText(TVarType t) {
  switch (t) {
    case varEmpty:
      return u"Empty";
    case varNull:
      return u"Null";
    case varSmallint:
      return u"SmallInt";
    case varInteger:
      return u"Integer";
    case varSingle:
      return u"Single";
    case varDouble:
      return u"Double";
    case varCurrency:
      return u"Currency";
    case varDate:
      return u"Date";
    case varOleStr:
      return u"OleStr";
    case varBoolean:
      return u"Boolean";
    case varShortInt:
      return u"ShortInt";
    case varByte:
      return u"Byte";
    case varWord:
      return u"Word";
    case varLongWord:
      return u"Cardinal";
    case varInt64:
      return u"Int64";
    case varString:
      return u"String";
    case varUString:
      return u"UnicodeString";
    case varByteArray:
      return u"Array Byte";
    default:
      // Unknown tags are shown as four hex digits, so the error message still names them.
      return IntToHex(static_cast<Integer>(t), 4);
  }
}

// This always throws, and the As* functions end with it in place of a return.
void Variant::CastError(TVarType to) const {
  throw EVariantTypeCastError(
      Format(u"Could not convert variant of type (%s) into type (%s)", {VarTypeAsText(FType), VarTypeAsText(to)}));
}

UnicodeString Variant::ToString() const { return VarToStr(*this); }

UnicodeString VarToStr(const Variant& v) {
  switch (v.VType()) {
    case varEmpty:
    case varNull:
      return UnicodeString();
    case varBoolean:
      return v.RawInt() ? u"True" : u"False";
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
      return IntToStr(v.RawInt());
    case varSingle:
      return FloatToStr(static_cast<double>(v.RawSingle()));
    case varDouble:
      return FloatToStr(v.RawDouble());
    case varCurrency:
      // Currency text undoes the 10000 scale: a raw 25000 prints as 2.5.
      return FloatToStr(static_cast<double>(v.RawInt()) / 10000.0);
    case varDate:
      return DateToText(v.RawDouble());
    case varOleStr:
    case varUString:
      return v.RawStr();
    case varString:
      return AnsiToString(v.RawAnsi());
    // Byte arrays and unknown kinds have no text form.
    default:
      throw EVariantTypeCastError(Format(u"Could not convert variant of type (%s) into type (%s)",
                                         {VarTypeAsText(v.VType()), VarTypeAsText(varUString)}));
  }
}

// Numbers are tried first, so "0" gives false and "2.5" gives true; only then is the trimmed text
// compared with True and False, ignoring case.
bool TryStrToBool(std::u16string_view s, bool& value) {
  double d;
  if (TryStrToFloat(s, d)) {
    value = d != 0;
    return true;
  }
  UnicodeString t = Trim(s);
  if (SameText(t, u"True")) {
    value = true;
    return true;
  }
  if (SameText(t, u"False")) {
    value = false;
    return true;
  }
  return false;
}

bool Variant::AsBoolean() const {
  if (IsIntegerType(FType) || FType == varCurrency) return FInt != 0;
  switch (FType) {
    case varEmpty:
      return false;
    case varSingle:
      return FSingle != 0;
    case varDouble:
    case varDate:
      return FDouble != 0;
    case varOleStr:
    case varUString:
    case varString: {
      bool b;
      // Text such as "yes" fails here and falls through to CastError.
      if (TryStrToBool(ToString(), b)) return b;
      break;
    }
    default:
      break;
  }
  CastError(varBoolean);
}

Int64 Variant::AsInt64() const {
  // True maps to -1, not 1, here and in AsDouble.
  if (FType == varBoolean) return FInt ? -1 : 0;
  if (IsIntegerType(FType)) return FInt;
  double d = 0;
  switch (FType) {
    case varEmpty:
      return 0;
    case varSingle:
      d = FSingle;
      break;
    case varDouble:
    case varDate:
      d = FDouble;
      break;
    case varCurrency:
      d = static_cast<double>(FInt) / 10000.0;
      break;
    case varOleStr:
    case varUString:
    case varString: {
      UnicodeString s = ToString();
      Int64 i;
      if (TryStrToInt64(s, i)) return i;
      // Text like "2.6" fails the integer parse but passes the float parse, so it is rounded
      // below.
      if (!TryStrToFloat(s, d)) CastError(varInt64);
      break;
    }
    default:
      CastError(varInt64);
  }
  // Both bounds are 2^63: any larger double would overflow Int64, while -2^63 itself still fits.
  if (!std::isfinite(d) || d >= 9.2233720368547758e18 || d < -9.2233720368547758e18) CastError(varInt64);
  return Round(d);
}

Integer Variant::AsInteger() const {
  Int64 v;
  // The error is caught so that it is raised again naming Integer as the target.
  try {
    v = AsInt64();
  } catch (const EVariantTypeCastError&) {
    CastError(varInteger);
  }
  // Wider integer types keep their low 32 bits; text and floats must fit.
  if (IsIntegerType(FType)) return static_cast<Integer>(static_cast<uint32_t>(v));
  if (v < std::numeric_limits<Integer>::min() || v > std::numeric_limits<Integer>::max()) CastError(varInteger);
  return static_cast<Integer>(v);
}

double Variant::AsDouble() const {
  if (FType == varBoolean) return FInt ? -1.0 : 0.0;
  if (IsIntegerType(FType)) return static_cast<double>(FInt);
  switch (FType) {
    case varEmpty:
      return 0.0;
    case varSingle:
      return FSingle;
    case varDouble:
    case varDate:
      return FDouble;
    case varCurrency:
      return static_cast<double>(FInt) / 10000.0;
    case varOleStr:
    case varUString:
    case varString: {
      double d;
      if (TryStrToFloat(ToString(), d)) return d;
      break;
    }
    default:
      break;
  }
  CastError(varDouble);
}

double Variant::AsDate() const {
  try {
    // Dates are doubles, so failures are simply renamed to the Date target.
    return AsDouble();
  } catch (const EVariantTypeCastError&) {
    CastError(varDate);
  }
}

// --- comparison --------------------------------------------------------------

bool VarEquals(const Variant& a, const Variant& b) {
  // Empty equals only Empty and Null equals only Null, so Null is never equal to Empty or to 0.
  if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() && b.IsEmpty();
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  // A byte array equals only another byte array with the same contents.
  if (a.VType() == varByteArray || b.VType() == varByteArray)
    return a.VType() == b.VType() && a.RawBytes() == b.RawBytes();
  // Both sides are compared as converted text, so a varString and a varUString holding the same
  // text are equal.
  if (a.IsString() && b.IsString()) return a.ToString() == b.ToString();
  if (a.VType() == varBoolean && b.VType() == varBoolean) return a.RawInt() == b.RawInt();
  // One side is a number (or Boolean); the other is taken as one.
  const Variant& str = a.IsString() ? a : b;
  const Variant& other = a.IsString() ? b : a;
  // When neither side is text, str is b and this branch is skipped.
  if (str.IsString()) {
    if (other.VType() == varBoolean) {
      bool v;
      return TryStrToBool(str.ToString(), v) && v == (other.RawInt() != 0);
    }
    double d;
    // Text that is not a number makes the values unequal rather than raising; "1.0" equals the
    // integer 1.
    if (!TryStrToFloat(str.ToString(), d)) return false;
    return d == other.AsDouble();
  }
  // Booleans are left out so that True (-1) compares as a double, while pairs of integers compare
  // raw FInt values and keep full 64-bit precision.
  bool aInt = IsIntegerType(a.VType()) && a.VType() != varBoolean;
  bool bInt = IsIntegerType(b.VType()) && b.VType() != varBoolean;
  if (aInt && bInt) return a.RawInt() == b.RawInt();
  return a.AsDouble() == b.AsDouble();
}

}  // namespace kestrane

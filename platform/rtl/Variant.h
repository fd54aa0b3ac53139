#pragma once
// Variant: a value that carries its own type code. The codes are the ones
// stored in files (binary XML) and reported to callers, so they are fixed.
// Conversions follow the runtime's own text rules (FormatSettings for
// numbers); a conversion that cannot be made raises EVariantTypeCastError.

#include <string_view>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

namespace kestrane {

using TVarType = Word;

constexpr TVarType varEmpty = 0x0000;
constexpr TVarType varNull = 0x0001;
constexpr TVarType varSmallint = 0x0002;
constexpr TVarType varInteger = 0x0003;
constexpr TVarType varSingle = 0x0004;
constexpr TVarType varDouble = 0x0005;
constexpr TVarType varCurrency = 0x0006;
constexpr TVarType varDate = 0x0007;
constexpr TVarType varOleStr = 0x0008;
constexpr TVarType varBoolean = 0x000B;
constexpr TVarType varShortInt = 0x0010;
constexpr TVarType varByte = 0x0011;
constexpr TVarType varWord = 0x0012;
constexpr TVarType varLongWord = 0x0013;
constexpr TVarType varInt64 = 0x0014;
constexpr TVarType varString = 0x0100;   // 8-bit text in the ANSI code page
constexpr TVarType varUString = 0x0102;  // UTF-16 text
constexpr TVarType varArray = 0x2000;
constexpr TVarType varTypeMask = 0x0FFF;
constexpr TVarType varByteArray = varArray | varByte;  // one-dimensional, indexed from 0

// "Could not convert variant of type (%s) into type (%s)"
KESTRANE_EXCEPTION(EVariantTypeCastError, EVariantError)

class Variant {
 public:
  Variant() noexcept : FType(varEmpty), FInt(0) {}
  Variant(bool v) noexcept : FType(varBoolean), FInt(v ? 1 : 0) {}
  Variant(int v) noexcept : FType(varInteger), FInt(v) {}
  Variant(long v) noexcept : FType(sizeof(long) > 4 ? varInt64 : varInteger), FInt(v) {}
  Variant(long long v) noexcept : FType(varInt64), FInt(v) {}
  Variant(double v) noexcept : FType(varDouble), FDouble(v) {}
  Variant(UnicodeString v) : FType(varUString) { new (&FStr) UnicodeString(std::move(v)); }
  Variant(std::u16string_view v) : Variant(UnicodeString(v)) {}
  Variant(const char16_t* v) : Variant(UnicodeString(v ? v : u"")) {}
  Variant(const char*) = delete;  // narrow text has no code page here

  static Variant Null() noexcept;
  static Variant FromSmallInt(kestrane::SmallInt v) noexcept;
  static Variant FromShortInt(kestrane::ShortInt v) noexcept;
  static Variant FromByte(kestrane::Byte v) noexcept;
  static Variant FromWord(kestrane::Word v) noexcept;
  static Variant FromLongWord(Cardinal v) noexcept;
  static Variant FromSingle(float v) noexcept;
  // Currency is a 64-bit integer scaled by 10000.
  static Variant FromCurrencyScaled(Int64 v) noexcept;
  // Date is a day count from 1899-12-30, the fraction being the time of day.
  static Variant FromDate(double v) noexcept;
  static Variant FromOleStr(UnicodeString v);
  static Variant FromAnsi(AnsiString bytes);
  static Variant FromBytes(std::vector<kestrane::Byte> bytes);

  Variant(const Variant& other);
  Variant(Variant&& other) noexcept;
  Variant& operator=(const Variant& other);
  Variant& operator=(Variant&& other) noexcept;
  ~Variant() { Reset(); }

  TVarType VType() const { return FType; }
  bool IsEmpty() const { return FType == varEmpty; }
  bool IsNull() const { return FType == varNull; }
  bool IsString() const { return FType == varOleStr || FType == varUString || FType == varString; }
  // Any integer, float, currency or date code.
  bool IsNumeric() const;

  // The stored payload, for code that already knows the type.
  Int64 RawInt() const { return FInt; }
  double RawDouble() const { return FDouble; }
  float RawSingle() const { return FSingle; }
  const UnicodeString& RawStr() const { return FStr; }                    // varOleStr, varUString
  const AnsiString& RawAnsi() const { return FAnsi; }                     // varString
  const std::vector<kestrane::Byte>& RawBytes() const { return FBytes; }  // varByteArray
  // A string value's text (any of the three string codes) without copying
  // when it is already UTF-16; other types are converted.
  UnicodeString ToString() const;

  // Conversions (EVariantTypeCastError when impossible).
  bool AsBoolean() const;
  Integer AsInteger() const;
  Int64 AsInt64() const;
  double AsDouble() const;
  double AsDate() const;

 private:
  explicit Variant(TVarType t) noexcept : FType(t), FInt(0) {}
  void Reset() noexcept;
  void CopyFrom(const Variant& other);
  void MoveFrom(Variant& other) noexcept;
  [[noreturn]] void CastError(TVarType to) const;

  TVarType FType;
  union {
    Int64 FInt;  // every integer type and Boolean (0/1), Currency scaled
    double FDouble;
    float FSingle;
    UnicodeString FStr;
    AnsiString FAnsi;
    std::vector<kestrane::Byte> FBytes;
  };
};

// Name of a type code as used in cast messages ("UnicodeString", "Integer"...).
UnicodeString VarTypeAsText(TVarType t);

// The runtime's Variant-to-string conversion: Empty and Null give "", Boolean
// "True"/"False", floats FloatToStr, dates "yyyy/mm/dd hh:nn:ss" with the
// FormatSettings separators (time left out at midnight).
UnicodeString VarToStr(const Variant& v);

// Equality of two values of possibly different types: Empty equals only
// Empty, Null only Null; strings compare exactly; a string against a number
// compares as a number ("1" = 1), a string that is no number is unequal;
// Boolean True counts as -1 against numbers.
bool VarEquals(const Variant& a, const Variant& b);

// String to Boolean as the Variant cast does it: a number is True when not 0,
// else "True"/"False" in any case.
bool TryStrToBool(std::u16string_view s, bool& value);

}  // namespace kestrane

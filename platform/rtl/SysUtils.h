#pragma once
// Formatting and conversion routines of the platform runtime: Format, integer
// and float text, rounding, and the small string and file-name helpers the
// library code calls. Nothing here reads the C locale; number text follows
// FormatSettings (or the settings passed in) only.

#include <concepts>
#include <initializer_list>
#include <string_view>
#include <type_traits>

#include "platform/rtl/Types.h"

namespace kestrane {

// ---------------------------------------------------------------------------
// Format settings

struct TFormatSettings {
  WideChar DecimalSeparator = u'.';
  WideChar ThousandSeparator = u',';
  WideChar DateSeparator = u'/';  // "/" in FormatDateTime
  WideChar TimeSeparator = u':';  // ":" in FormatDateTime
  // Patterns of DateToStr/StrToDate and TimeToStr/StrToTime. Views, so that
  // FormatSettings needs no start-up code (other start-up code may use it): a
  // pattern set here must outlive its use (a literal, or text kept for good).
  std::u16string_view ShortDateFormat = u"dd/mm/yyyy";
  std::u16string_view LongTimeFormat = u"hh:nn:ss";

  // Fixed settings independent of FormatSettings ("." and ",").
  static TFormatSettings Invariant() { return {}; }
};

// The program's current settings. Process state: code that changes it for a
// while must restore it.
extern TFormatSettings FormatSettings;

// ---------------------------------------------------------------------------
// Format

// One argument of Format, built implicitly from the value:
//   Format(u"Cannot open file %s", {fileName})
// Strings are held by view, so an argument must outlive the Format call (any
// temporary in the call's full expression does).
class TVarRec {
 public:
  enum TKind { vtInteger, vtInt64, vtUnsigned, vtChar, vtString, vtFloat, vtPointer };

  TVarRec(int v) : FKind(vtInteger), FInt(v) {}
  TVarRec(long v) : FKind(sizeof(long) > 4 ? vtInt64 : vtInteger), FInt(v) {}
  TVarRec(long long v) : FKind(vtInt64), FInt(v) {}
  TVarRec(short v) : FKind(vtInteger), FInt(v) {}
  TVarRec(signed char v) : FKind(vtInteger), FInt(v) {}
  TVarRec(unsigned v) : FKind(vtUnsigned), FUInt(v), FWide(false) {}
  TVarRec(unsigned long v) : FKind(vtUnsigned), FUInt(v), FWide(sizeof(long) > 4) {}
  TVarRec(unsigned long long v) : FKind(vtUnsigned), FUInt(v), FWide(true) {}
  TVarRec(unsigned short v) : FKind(vtUnsigned), FUInt(v), FWide(false) {}
  TVarRec(unsigned char v) : FKind(vtUnsigned), FUInt(v), FWide(false) {}
  TVarRec(char16_t v) : FKind(vtChar), FChar(v) {}
  TVarRec(double v) : FKind(vtFloat), FFloat(v) {}
  TVarRec(float v) : FKind(vtFloat), FFloat(v) {}
  TVarRec(const UnicodeString& v) : FKind(vtString), FStr(v) {}
  TVarRec(std::u16string_view v) : FKind(vtString), FStr(v) {}
  TVarRec(const char16_t* v) : FKind(vtString), FStr(v ? std::u16string_view(v) : std::u16string_view()) {}
  TVarRec(const void* v) : FKind(vtPointer), FUInt(reinterpret_cast<uintptr_t>(v)), FWide(true) {}
  // Narrow text and Booleans have no Format meaning; refuse them at compile time.
  TVarRec(bool) = delete;
  TVarRec(char) = delete;
  TVarRec(const char*) = delete;

  TKind Kind() const { return FKind; }
  Int64 AsInt() const { return FInt; }
  UInt64 AsUInt() const { return FUInt; }
  bool IsWide() const { return FKind == vtInt64 || (FKind == vtUnsigned && FWide); }
  WideChar AsChar() const { return FChar; }
  std::u16string_view AsString() const { return FStr; }
  double AsFloat() const { return FFloat; }

 private:
  TKind FKind;
  union {
    Int64 FInt = 0;
    UInt64 FUInt;
    WideChar FChar;
    double FFloat;
  };
  bool FWide = false;
  std::u16string_view FStr;
};

// Delphi-style formatting. Each specifier is
//   "%" [index ":"] ["-"] [width] ["." precision] type
// where index, width and precision may be "*" (taken from the next Integer
// argument). Types (case-insensitive):
//   d  signed decimal; precision = minimum digits (zero-padded)
//   u  unsigned decimal (a negative Integer is taken as its 32-bit pattern)
//   x  hexadecimal, upper-case digits, two's complement for negatives
//   s  string or character; precision = maximum characters
//   c  one character
//   f  fixed, precision decimals (default 2)      n  as f with thousand separators
//   e  scientific, precision digits (default 15)  g  as FloatToStr, precision digits (default 15)
//   p  pointer: the address in upper-case hexadecimal, two digits per byte of a pointer
// "%%" is a percent sign. Width pads with blanks on the left ("-": on the right).
// A bad specifier, a missing argument or a wrong argument type raises
// EConvertError naming the whole format string.
UnicodeString Format(std::u16string_view fmt, std::initializer_list<TVarRec> args);
UnicodeString Format(std::u16string_view fmt, std::initializer_list<TVarRec> args, const TFormatSettings& settings);

// ---------------------------------------------------------------------------
// Integers

UnicodeString IntToStr(Integer value);
UnicodeString IntToStr(Int64 value);
UnicodeString UIntToStr(UInt64 value);
// Other integer types (unsigned, long long, ...) without ambiguity.
template <std::integral T>
requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, char16_t> && !std::same_as<T, Integer> &&
         !std::same_as<T, Int64>) UnicodeString IntToStr(T value) {
  if constexpr (std::is_signed_v<T>)
    return IntToStr(static_cast<Int64>(value));
  else
    return UIntToStr(static_cast<UInt64>(value));
}

// Upper-case hexadecimal, no prefix, at least `digits` digits (at most 32 are
// honoured). Negative values give the two's complement of their type.
UnicodeString IntToHex(Integer value, Integer digits);
UnicodeString IntToHex(Int64 value, Integer digits);
UnicodeString IntToHex(Cardinal value, Integer digits);
UnicodeString IntToHex(UInt64 value, Integer digits);

// Leading blanks, an optional sign, then decimal digits or hexadecimal digits
// after "$", "0x" or "x"; nothing may follow. Decimal text must fit the type;
// hexadecimal text may use the full unsigned width and is taken as the bit
// pattern ("$FFFFFFFF" is -1). Errors: EConvertError "'<s>' is not a valid
// integer value".
Integer StrToInt(std::u16string_view s);
Integer StrToIntDef(std::u16string_view s, Integer def);
bool TryStrToInt(std::u16string_view s, Integer& value);
Int64 StrToInt64(std::u16string_view s);
Int64 StrToInt64Def(std::u16string_view s, Int64 def);
bool TryStrToInt64(std::u16string_view s, Int64& value);

// ---------------------------------------------------------------------------
// Floats

// General format with 15 significant digits: trailing zeros dropped, fixed
// notation unless the decimal exponent is >= 15 or < -4 (so 1E15, 1.5E-5,
// 0.0001); the exponent is written without "+" or leading zeros. NaN gives
// "NAN", infinities "INF" and "-INF".
UnicodeString FloatToStr(double value);
UnicodeString FloatToStr(double value, const TFormatSettings& settings);

// Leading and trailing blanks, an optional sign, digits with the settings'
// decimal separator, an optional exponent ("E" or "e", optional sign), or
// "NAN"/"INF" (any case). A value too large for a double is an error; one too
// small becomes 0. Errors: EConvertError "'<s>' is not a valid floating point
// value".
double StrToFloat(std::u16string_view s);
double StrToFloat(std::u16string_view s, const TFormatSettings& settings);
double StrToFloatDef(std::u16string_view s, double def);
double StrToFloatDef(std::u16string_view s, double def, const TFormatSettings& settings);
bool TryStrToFloat(std::u16string_view s, double& value);
bool TryStrToFloat(std::u16string_view s, double& value, const TFormatSettings& settings);

// Round: to nearest, halves to even (independent of the FPU rounding mode).
// Trunc: toward zero. A NaN, an infinity or a result outside Int64 raises
// EInvalidOperation "Invalid floating point operation".
Int64 Round(double value);
Int64 Trunc(double value);

// ---------------------------------------------------------------------------
// Strings

// Blanks and control characters (code units <= U+0020) are trimmed.
UnicodeString Trim(std::u16string_view s);
UnicodeString TrimLeft(std::u16string_view s);
UnicodeString TrimRight(std::u16string_view s);

// ASCII letters only; other characters are kept.
UnicodeString UpperCase(std::u16string_view s);
UnicodeString LowerCase(std::u16string_view s);

// By code units: < 0, 0 or > 0.
Integer CompareStr(std::u16string_view a, std::u16string_view b);
// As CompareStr after upper-casing ASCII letters.
Integer CompareText(std::u16string_view a, std::u16string_view b);
bool SameStr(std::u16string_view a, std::u16string_view b);
bool SameText(std::u16string_view a, std::u16string_view b);

enum TReplaceFlag : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
using TReplaceFlags = unsigned;
constexpr TReplaceFlags operator|(TReplaceFlag a, TReplaceFlag b) {
  return static_cast<unsigned>(a) | static_cast<unsigned>(b);
}
// Replaces the first (or, with rfReplaceAll, every) occurrence; rfIgnoreCase
// matches ASCII letters without regard to case. An empty pattern changes nothing.
UnicodeString StringReplace(std::u16string_view s, std::u16string_view oldPattern, std::u16string_view newPattern,
                            TReplaceFlags flags);

// 1-based position of the first occurrence of sub in s, 0 when none (or sub is empty).
Integer Pos(std::u16string_view sub, std::u16string_view s);
// Up to count code units from 1-based index; an index below 1 counts as 1, one
// past the end or a count <= 0 gives an empty string.
UnicodeString Copy(std::u16string_view s, Integer index, Integer count);

// 'text' with every apostrophe doubled.
UnicodeString QuotedStr(std::u16string_view s);

// ---------------------------------------------------------------------------
// File names. The path delimiter is "/"; "\" also counts as one, since
// library code written for other systems hands us such paths.

constexpr WideChar PathDelim = u'/';
bool IsPathDelimiter(WideChar c);
UnicodeString IncludeTrailingPathDelimiter(std::u16string_view path);
UnicodeString ExcludeTrailingPathDelimiter(std::u16string_view path);
// Up to and including the last delimiter.
UnicodeString ExtractFilePath(std::u16string_view fileName);
// After the last delimiter.
UnicodeString ExtractFileName(std::u16string_view fileName);
// From the last "." of the name part on, dot included; empty when none.
UnicodeString ExtractFileExt(std::u16string_view fileName);
UnicodeString ChangeFileExt(std::u16string_view fileName, std::u16string_view extension);

// Raises EOSError for the last error of the calling thread (or AErrorCode):
// "System Error.  Code: %d.\r\n%s" with the system's text; for code 0, "A call
// to an OS function failed".
[[noreturn]] void RaiseLastOSError();
[[noreturn]] void RaiseLastOSError(uint32_t AErrorCode);

}  // namespace kestrane

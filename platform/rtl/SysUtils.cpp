/*
 * Formats and parses numbers and text: Format walks a format string with TFormatter, taking
 * TVarRec arguments in order or by index and rendering integers, pointers, strings, characters and
 * floats, and the float paths share Decompose, which reads correctly rounded digits from
 * std::to_chars. Integer and float parsing accept a sign, hexadecimal prefixes or a
 * settings-driven decimal separator, and the Str* wrappers either return a flag, raise
 * EConvertError or fall back to a default. Separators come from a TFormatSettings passed in or
 * from the global FormatSettings, which a process-state entry resets to defaults. The rest are
 * ASCII-only trimming, case, comparison and replacement helpers and file-name splitting on both
 * slash kinds.
 */
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ProcessState.h"
#include "platform/rtl/Text.h"

namespace kestrane {

// Used by every overload that takes no settings argument.
TFormatSettings FormatSettings;

namespace {
// Pairs the name FormatSettings with a callback that replaces the global with a
// default-constructed TFormatSettings.
const TProcessStateEntry kFormatSettingsState(u"FormatSettings", TStateLayer::Rtl,
                                              [] { FormatSettings = TFormatSettings(); });
}  // namespace

namespace {

// ---------------------------------------------------------------------------
// Number text helpers. The digits come from std::to_chars (ASCII, no locale).

void AppendAscii(UnicodeString& out, const char* first, const char* last) {
  // Widens each byte through unsigned char so bytes above 127 do not sign-extend.
  for (; first != last; ++first) out.push_back(static_cast<WideChar>(static_cast<unsigned char>(*first)));
}

UnicodeString Ascii(std::string_view s) { return UnicodeString(s.begin(), s.end()); }

// Prefixes a minus sign by appending rather than inserting: g++ 12 warns
// falsely (-Wrestrict) about "-" + string at -O3.
UnicodeString Signed(bool negative, const UnicodeString& digits) {
  UnicodeString out(negative ? u"-" : u"");
  out += digits;
  return out;
}

std::string DecimalDigits(UInt64 value) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

std::string HexDigits(UInt64 value) {
  char buf[24];
  // to_chars writes lowercase hex; letters are raised, so 255 gives "FF".
  auto r = std::to_chars(buf, buf + sizeof buf, value, 16);
  std::string s(buf, r.ptr);
  for (char& c : s)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Magnitude of a signed value as unsigned, without overflow for the minimum.
UInt64 Magnitude(Int64 v) { return v < 0 ? 0 - static_cast<UInt64>(v) : static_cast<UInt64>(v); }

// Zero-pads digits on the left to at least minDigits.
std::string PadDigits(std::string digits, size_t minDigits) {
  if (digits.size() < minDigits) digits.insert(0, minDigits - digits.size(), '0');
  return digits;
}

const char* NonFiniteText(double v) {
  // Negative infinity gives "-INF"; NaN is never signed.
  if (std::isnan(v)) return "NAN";
  return v < 0 ? "-INF" : "INF";
}

// The first `precision` significant digits of |v| (correctly rounded) and the
// decimal exponent of the first one: |v| ~ d.ddd * 10^exponent. v is finite, non-zero.
struct TDecimal {
  std::string Digits;
  int Exponent = 0;
};

TDecimal Decompose(double v, int precision) {
  char buf[64];
  // Asks for precision-1 fraction digits in scientific form, so 1234.5 at precision 3 becomes
  // "1.23e+03": skipping the point gives Digits "123" and the exponent after 'e' is 3; a leading
  // '+' is stepped over because from_chars does not accept it.
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, precision - 1);
  TDecimal d;
  const char* p = buf;
  for (; p != r.ptr && *p != 'e'; ++p)
    if (*p != '.') d.Digits.push_back(*p);
  if (p != r.ptr) std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), r.ptr, d.Exponent);
  return d;
}

// General format: `precision` significant digits, trailing zeros dropped,
// scientific when the exponent is >= precision or < -4.
UnicodeString FormatGeneral(double v, int precision, const TFormatSettings& settings) {
  if (!std::isfinite(v)) return Ascii(NonFiniteText(v));
  if (v == 0) return u"0";
  TDecimal d = Decompose(v, precision);
  while (d.Digits.size() > 1 && d.Digits.back() == '0') d.Digits.pop_back();
  UnicodeString out;
  if (v < 0) out.push_back(u'-');
  const int count = static_cast<int>(d.Digits.size());
  // Rounding can carry into a new digit: 9.99 at precision 2 decomposes to "10" with exponent 1
  // and prints "10". Large or tiny values switch to scientific, e.g. 1e15 at precision 15 gives
  // "1E15".
  if (d.Exponent >= precision || d.Exponent < -4) {
    out.push_back(static_cast<WideChar>(d.Digits[0]));
    if (count > 1) {
      out.push_back(settings.DecimalSeparator);
      AppendAscii(out, d.Digits.data() + 1, d.Digits.data() + count);
    }
    out.push_back(u'E');
    std::string e = std::to_string(d.Exponent);
    AppendAscii(out, e.data(), e.data() + e.size());
  } else if (d.Exponent >= 0) {
    // The exponent sets the count of integer digits and missing ones become zeros; digits "12345"
    // with exponent 3 print 1234, the separator and 5.
    const int intCount = d.Exponent + 1;
    for (int i = 0; i < intCount; ++i) out.push_back(i < count ? static_cast<WideChar>(d.Digits[i]) : u'0');
    if (count > intCount) {
      out.push_back(settings.DecimalSeparator);
      AppendAscii(out, d.Digits.data() + intCount, d.Digits.data() + count);
    }
  } else {
    out.push_back(u'0');
    out.push_back(settings.DecimalSeparator);
    // Exponents -1 to -4 print 0, the separator, -Exponent-1 zeros and the digits: 0.00012 has
    // exponent -4 and prints three zeros before 12.
    out.append(static_cast<size_t>(-d.Exponent - 1), u'0');
    AppendAscii(out, d.Digits.data(), d.Digits.data() + count);
  }
  return out;
}

// Fixed notation with `decimals` decimals, optionally with thousand separators.
UnicodeString FormatFixed(double v, int decimals, bool thousands, const TFormatSettings& settings) {
  if (!std::isfinite(v)) return Ascii(NonFiniteText(v));
  char buf[400];  // 309 integer digits + sign + point + 18 decimals at most
  // to_chars rounds to `decimals` places and writes '-' and '.', which are then replaced by the
  // settings' characters.
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
  bool negative = !s.empty() && s[0] == '-';
  if (negative) s.remove_prefix(1);
  // A value that rounds to zero is shown without a sign.
  if (s.find_first_not_of("0.") == std::string_view::npos) negative = false;
  // With zero decimals there is no point, and the integer part runs to the end.
  const size_t point = std::min(s.find('.'), s.size());
  UnicodeString out;
  if (negative) out.push_back(u'-');
  for (size_t i = 0; i < point; ++i) {
    // A separator goes before each digit whose remaining count is a multiple of three, so 1234567
    // is grouped as 1, 234, 567.
    if (thousands && i > 0 && (point - i) % 3 == 0) out.push_back(settings.ThousandSeparator);
    out.push_back(static_cast<WideChar>(s[i]));
  }
  if (point < s.size()) {
    out.push_back(settings.DecimalSeparator);
    AppendAscii(out, s.data() + point + 1, s.data() + s.size());
  }
  return out;
}

// Scientific notation: `precision` significant digits, exponent with sign and
// at least three digits ("1.5000E+003").
UnicodeString FormatScientific(double v, int precision, const TFormatSettings& settings) {
  if (!std::isfinite(v)) return Ascii(NonFiniteText(v));
  TDecimal d;
  // Zero becomes `precision` zeros with exponent 0, so precision 3 prints 0, the separator, 00 and
  // E+000, and a negative zero carries no sign.
  if (v == 0)
    d.Digits.assign(static_cast<size_t>(precision), '0');
  else
    d = Decompose(v, precision);
  UnicodeString out;
  if (std::signbit(v) && v != 0) out.push_back(u'-');
  out.push_back(static_cast<WideChar>(d.Digits[0]));
  if (d.Digits.size() > 1) {
    out.push_back(settings.DecimalSeparator);
    AppendAscii(out, d.Digits.data() + 1, d.Digits.data() + d.Digits.size());
  }
  out.push_back(u'E');
  out.push_back(d.Exponent < 0 ? u'-' : u'+');
  std::string e = PadDigits(std::to_string(std::abs(d.Exponent)), 3);
  AppendAscii(out, e.data(), e.data() + e.size());
  return out;
}

// ---------------------------------------------------------------------------
// Format

// Width and precision above this are refused, so a format cannot ask for an
// unbounded amount of memory.
constexpr int kMaxFormatNumber = 65535;

[[noreturn]] void InvalidFormat(std::u16string_view fmt) {
  // Reports through Format itself, passing the offending format string as a %s argument, and
  // raises EConvertError.
  throw EConvertError(Format(u"Format '%s' invalid or incompatible with argument", {fmt}));
}

[[noreturn]] void MissingArgument(std::u16string_view fmt) {
  throw EConvertError(Format(u"No argument for format '%s'", {fmt}));
}

class TFormatter {
 public:
  // Holds a view of fmt and a pointer into the argument list, so it must not outlive the call's
  // format string, arguments or settings; Format builds and runs it within one expression.
  TFormatter(std::u16string_view fmt, std::initializer_list<TVarRec> args, const TFormatSettings& settings)
      : FFmt(fmt), FArgs(args.begin()), FCount(args.size()), FSettings(settings) {}

  UnicodeString Run() {
    UnicodeString out;
    out.reserve(FFmt.size());
    while (FPos < FFmt.size()) {
      const WideChar c = FFmt[FPos++];
      if (c != u'%') {
        out.push_back(c);
        continue;
      }
      // "%%" emits one percent sign and takes no argument.
      if (FPos < FFmt.size() && FFmt[FPos] == u'%') {
        ++FPos;
        out.push_back(u'%');
        continue;
      }
      Spec(out);
    }
    return out;
  }

 private:
  std::u16string_view FFmt;
  const TVarRec* FArgs;
  size_t FCount;
  const TFormatSettings& FSettings;
  size_t FPos = 0;
  // Index of the next argument; a spec with an explicit index moves it, and later specs continue
  // from there.
  size_t FArgIndex = 0;

  WideChar Peek() const {
    // Running off the end inside a spec, e.g. a format ending in "%5", raises the invalid-format
    // error.
    if (FPos >= FFmt.size()) InvalidFormat(FFmt);
    return FFmt[FPos];
  }

  const TVarRec& NextArg() {
    if (FArgIndex >= FCount) MissingArgument(FFmt);
    return FArgs[FArgIndex++];
  }

  // A decimal number or "*" (the next argument, which must be a non-negative
  // integer); -1 when there is neither.
  int Number() {
    // The starred form consumes an argument before the spec's own value argument.
    if (Peek() == u'*') {
      ++FPos;
      const TVarRec& a = NextArg();
      if ((a.Kind() != TVarRec::vtInteger && a.Kind() != TVarRec::vtInt64) || a.AsInt() < 0 ||
          a.AsInt() > kMaxFormatNumber)
        InvalidFormat(FFmt);
      return static_cast<int>(a.AsInt());
    }
    if (Peek() < u'0' || Peek() > u'9') return -1;
    int n = 0;
    while (Peek() >= u'0' && Peek() <= u'9') {
      // Checked at each digit, so a long run of digits fails as soon as it passes the limit rather
      // than overflowing int.
      n = n * 10 + (FFmt[FPos++] - u'0');
      if (n > kMaxFormatNumber) InvalidFormat(FFmt);
    }
    return n;
  }

  void Spec(UnicodeString& out) {
    int width = Number();
    // A number followed by ':' is an argument index, not a width: "%1:s %0:s" with arguments a and
    // b gives "b a".
    if (width >= 0 && Peek() == u':') {
      ++FPos;
      FArgIndex = static_cast<size_t>(width);
      width = -1;
    }
    bool left = false;
    // The '-' flag is read only when no width came first, so "%-8s" left-justifies in 8 columns.
    if (width < 0 && Peek() == u'-') {
      ++FPos;
      left = true;
    }
    if (width < 0) width = Number();
    int precision = -1;
    if (Peek() == u'.') {
      ++FPos;
      // A '.' with no digits counts as precision 0.
      precision = std::max(Number(), 0);
    }
    const WideChar type = FFmt[FPos++];  // Peek() above guarantees one is there
    const TVarRec& a = NextArg();
    UnicodeString text = Convert(type, a, precision);
    const size_t w = width < 0 ? 0 : static_cast<size_t>(width);
    // Width pads with spaces and never truncates.
    if (text.size() < w) {
      if (left)
        text.append(w - text.size(), u' ');
      else
        text.insert(0, w - text.size(), u' ');
    }
    out += text;
  }

  static bool IsInt(const TVarRec& a) {
    return a.Kind() == TVarRec::vtInteger || a.Kind() == TVarRec::vtInt64 || a.Kind() == TVarRec::vtUnsigned;
  }

  // The argument's bits as unsigned in its own width (32 or 64 bits).
  static UInt64 Bits(const TVarRec& a) {
    // Integer arguments are taken as 32-bit patterns, so -1 gives FFFFFFFF with %x and 4294967295
    // with %u, while an Int64 -1 gives 16 hex digits.
    if (a.Kind() == TVarRec::vtUnsigned) return a.AsUInt();
    if (a.Kind() == TVarRec::vtInt64) return static_cast<UInt64>(a.AsInt());
    return static_cast<uint32_t>(a.AsInt());
  }

  UnicodeString Convert(WideChar type, const TVarRec& a, int precision) {
    // Precision is the minimum digit count for integers and the maximum length for strings.
    const size_t minDigits = precision < 0 ? 0 : static_cast<size_t>(precision);
    switch (type) {
      case u'd':
      case u'D': {
        if (!IsInt(a)) break;
        const bool negative = a.Kind() != TVarRec::vtUnsigned && a.AsInt() < 0;
        const UInt64 m = a.Kind() == TVarRec::vtUnsigned ? a.AsUInt() : Magnitude(a.AsInt());
        // Zero padding goes after the sign: -5 with "%.3d" gives -005.
        return Signed(negative, Ascii(PadDigits(DecimalDigits(m), minDigits)));
      }
      case u'u':
      case u'U':
        if (!IsInt(a)) break;
        return Ascii(PadDigits(DecimalDigits(Bits(a)), minDigits));
      case u'x':
      case u'X':
        if (!IsInt(a)) break;
        return Ascii(PadDigits(HexDigits(Bits(a)), minDigits));
      case u'p':
      case u'P':
        if (a.Kind() != TVarRec::vtPointer) break;
        // Pointers are padded to two hex digits per pointer byte.
        return Ascii(PadDigits(HexDigits(a.AsUInt()), sizeof(void*) * 2));
      case u's':
      case u'S': {
        std::u16string_view s;
        WideChar ch;
        if (a.Kind() == TVarRec::vtString) {
          s = a.AsString();
        } else if (a.Kind() == TVarRec::vtChar) {
          // %s also accepts a character argument, viewed through a local copy.
          ch = a.AsChar();
          s = std::u16string_view(&ch, 1);
        } else {
          break;
        }
        if (precision >= 0 && s.size() > minDigits) s = s.substr(0, minDigits);
        return UnicodeString(s);
      }
      case u'c':
      case u'C':
        if (a.Kind() != TVarRec::vtChar) break;
        return UnicodeString(1, a.AsChar());
      case u'f':
      case u'F':
      case u'n':
      case u'N':
        if (a.Kind() != TVarRec::vtFloat) break;
        // Fixed notation defaults to 2 decimals and is capped at 18; 'n' and 'N' add thousand
        // separators.
        return FormatFixed(a.AsFloat(), precision < 0 ? 2 : std::min(precision, 18), type == u'n' || type == u'N',
                           FSettings);
      case u'e':
      case u'E':
        if (a.Kind() != TVarRec::vtFloat) break;
        // Defaults to 15 significant digits, kept within 1 to 18.
        return FormatScientific(a.AsFloat(), precision < 0 ? 15 : std::clamp(precision, 1, 18), FSettings);
      case u'g':
      case u'G':
        if (a.Kind() != TVarRec::vtFloat) break;
        return FormatGeneral(a.AsFloat(), precision < 0 ? 15 : std::clamp(precision, 1, 18), FSettings);
      default:
        break;
    }
    // Reached for an unknown type letter or an argument of the wrong kind.
    InvalidFormat(FFmt);
  }
};

// ---------------------------------------------------------------------------
// Integer parsing

// Parses into `bits` bits (32 or 64). Decimal text must fit the signed range;
// hexadecimal text may use every bit and is returned as that bit pattern.
bool ParseInteger(std::u16string_view s, int bits, Int64& value) {
  // Only leading spaces are skipped; any trailing character, a space included, fails the parse.
  size_t i = 0;
  const size_t n = s.size();
  while (i < n && s[i] == u' ') ++i;
  bool negative = false;
  if (i < n && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  bool hex = false;
  // Hexadecimal is marked by $, 0x or a bare x, after any sign.
  if (i < n && s[i] == u'$') {
    hex = true;
    ++i;
  } else if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    hex = true;
    i += 2;
  } else if (i < n && (s[i] == u'x' || s[i] == u'X')) {
    hex = true;
    ++i;
  }
  // A sign or prefix with no digits fails.
  if (i >= n) return false;
  const UInt64 mask = bits == 64 ? ~UInt64(0) : 0xFFFFFFFFu;
  UInt64 acc = 0;
  if (hex) {
    for (; i < n; ++i) {
      const int d = HexDigitValue(s[i]);
      if (d < 0) return false;
      // Refuses a digit that would push the value past `bits` bits, so "$FFFFFFFF" fits 32 bits
      // and "$100000000" does not.
      if (acc > (mask >> 4)) return false;
      acc = acc * 16 + d;
    }
  } else {
    // Negative text may reach one further than positive: in 32 bits up to 2147483647 and down to
    // -2147483648. The test before each digit keeps acc within limit, e.g. after 214748364 a 7
    // passes and an 8 fails for positive text.
    const UInt64 limit = (UInt64(1) << (bits - 1)) - (negative ? 0 : 1);
    for (; i < n; ++i) {
      const WideChar c = s[i];
      if (c < u'0' || c > u'9') return false;
      const unsigned d = c - u'0';
      if (acc > (limit - d) / 10) return false;
      acc = acc * 10 + d;
    }
  }
  // Negation wraps in unsigned arithmetic and the mask then gives the sign-extended result, so
  // "-$1" gives -1 and 32-bit "$FFFFFFFF" also gives -1.
  if (negative) acc = 0 - acc;
  acc &= mask;
  if (bits == 32)
    value = static_cast<int32_t>(static_cast<uint32_t>(acc));
  else
    value = static_cast<Int64>(acc);
  return true;
}

[[noreturn]] void InvalidInteger(std::u16string_view s) {
  throw EConvertError(Format(u"'%s' is not a valid integer value", {s}));
}

// ---------------------------------------------------------------------------
// Float parsing

bool IsAsciiText(std::u16string_view s, std::string_view upper) {
  // upper must be uppercase ASCII; s matches it regardless of ASCII case.
  if (s.size() != upper.size()) return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (AsciiUpper(s[i]) != static_cast<WideChar>(upper[i])) return false;
  return true;
}

bool IsAsciiDigit(WideChar c) { return c >= u'0' && c <= u'9'; }

// Only spaces are trimmed, at both ends; NAN and INF match in any case after the sign, which NaN
// ignores; value is left untouched on failure.
bool ParseFloat(std::u16string_view s, const TFormatSettings& settings, double& value) {
  while (!s.empty() && s.front() == u' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == u' ') s.remove_suffix(1);
  bool negative = false;
  if (!s.empty() && (s.front() == u'+' || s.front() == u'-')) {
    negative = s.front() == u'-';
    s.remove_prefix(1);
  }
  if (IsAsciiText(s, "NAN")) {
    value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  if (IsAsciiText(s, "INF")) {
    value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  // Rebuild the number as plain ASCII ("123.45e-6") for std::from_chars.
  std::string text;
  text.reserve(s.size() + 8);
  size_t i = 0;
  int digits = 0;
  // Decimal position of the first non-zero digit relative to the point, to
  // tell overflow from underflow when from_chars reports out of range.
  Int64 magnitude = 0;
  bool seenNonZero = false;
  for (; i < s.size() && IsAsciiDigit(s[i]); ++i, ++digits) {
    if (s[i] != u'0') seenNonZero = true;
    // Integer digits count from the first non-zero one, so "123.4" gives 3; in the fraction,
    // leading zeros count down, so "0.001" gives -2.
    if (seenNonZero) ++magnitude;
    text.push_back(static_cast<char>(s[i]));
  }
  // Only the settings' decimal separator is accepted as the point and is rewritten as '.'; a
  // thousand separator or any other character makes the parse fail.
  if (i < s.size() && s[i] == settings.DecimalSeparator) {
    text.push_back('.');
    for (++i; i < s.size() && IsAsciiDigit(s[i]); ++i, ++digits) {
      if (!seenNonZero) {
        if (s[i] != u'0')
          seenNonZero = true;
        else
          --magnitude;
      }
      text.push_back(static_cast<char>(s[i]));
    }
  }
  // At least one digit is needed on either side of the point, so ".5" and "5." parse but "." does
  // not.
  if (digits == 0) return false;
  Int64 exponent = 0;
  if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
    ++i;
    bool expNegative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) expNegative = s[i++] == u'-';
    // An 'e' must be followed by at least one digit after its optional sign.
    if (i >= s.size() || !IsAsciiDigit(s[i])) return false;
    for (; i < s.size() && IsAsciiDigit(s[i]); ++i)
      exponent = std::min<Int64>(exponent * 10 + (s[i] - u'0'), 1000000000);  // saturates far beyond any double
    if (expNegative) exponent = -exponent;
    text += 'e';
    text += std::to_string(exponent);
  }
  if (i != s.size()) return false;
  double v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    // A sum above zero means the value is at least 1, so "1e400" fails while "1e-400" returns 0.
    if (magnitude + exponent > 0) return false;  // too large for a double
    v = 0;                                       // too small: underflows to zero
  } else if (r.ec != std::errc() || r.ptr != text.data() + text.size()) {
    return false;
  }
  value = negative ? -v : v;
  return true;
}

[[noreturn]] void InvalidFloat(std::u16string_view s) {
  throw EConvertError(Format(u"'%s' is not a valid floating point value", {s}));
}

// Raises EInvalidOperation for values outside [-2^63, 2^63) and for NaN or infinity.
Int64 ToInt64(double r) {
  // r is integral here; the range test also rejects NaN.
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
    throw EInvalidOperation(u"Invalid floating point operation");
  return static_cast<Int64>(r);
}

// Every control character counts as blank here, unlike the parsers, which skip only spaces.
bool IsBlank(WideChar c) { return c <= u' '; }

WideChar AsciiLower(WideChar c) { return c >= u'A' && c <= u'Z' ? static_cast<WideChar>(c + 32) : c; }

// b must be at least as long as a.
bool SameAsciiFolded(std::u16string_view a, std::u16string_view b) {
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

size_t FindFrom(std::u16string_view s, std::u16string_view pattern, size_t from, bool ignoreCase) {
  // The case-insensitive path folds ASCII only and tests each start position in turn.
  if (!ignoreCase) return s.find(pattern, from);
  if (pattern.size() > s.size()) return std::u16string_view::npos;
  for (size_t i = from; i + pattern.size() <= s.size(); ++i)
    if (SameAsciiFolded(s.substr(i, pattern.size()), pattern)) return i;
  return std::u16string_view::npos;
}

// Index just past the last path delimiter, 0 when there is none.
size_t NameStart(std::u16string_view fileName) {
  size_t i = fileName.size();
  while (i > 0 && !IsPathDelimiter(fileName[i - 1])) --i;
  return i;
}

// Index of the extension's dot, or the size when the name has none.
size_t ExtStart(std::u16string_view fileName) {
  const size_t start = NameStart(fileName);
  const size_t dot = fileName.rfind(u'.');
  // A dot counts only within the name part, so "dir.d/file" has no extension and "a/b.c.txt" has
  // ".txt"; a name starting with a dot is all extension.
  return dot != std::u16string_view::npos && dot >= start ? dot : fileName.size();
}

}  // namespace

// ---------------------------------------------------------------------------

UnicodeString Format(std::u16string_view fmt, std::initializer_list<TVarRec> args) {
  return TFormatter(fmt, args, FormatSettings).Run();
}

UnicodeString Format(std::u16string_view fmt, std::initializer_list<TVarRec> args, const TFormatSettings& settings) {
  return TFormatter(fmt, args, settings).Run();
}

UnicodeString IntToStr(Integer value) { return IntToStr(static_cast<Int64>(value)); }

// Magnitude handles the minimum value, whose digits follow a prepended minus.
UnicodeString IntToStr(Int64 value) { return Signed(value < 0, Ascii(DecimalDigits(Magnitude(value)))); }

UnicodeString UIntToStr(UInt64 value) { return Ascii(DecimalDigits(value)); }

// Digits above 32 are not honoured, so a wild count cannot ask for much memory.
UnicodeString IntToHex(UInt64 value, Integer digits) {
  return Ascii(PadDigits(HexDigits(value), static_cast<size_t>(std::clamp(digits, 0, 32))));
}
UnicodeString IntToHex(Int64 value, Integer digits) { return IntToHex(static_cast<UInt64>(value), digits); }
UnicodeString IntToHex(Integer value, Integer digits) {
  // Keeps only 32 bits, so -1 gives FFFFFFFF rather than 16 digits.
  return IntToHex(static_cast<UInt64>(static_cast<uint32_t>(value)), digits);
}
UnicodeString IntToHex(Cardinal value, Integer digits) { return IntToHex(static_cast<UInt64>(value), digits); }

// Uses the 32-bit rules of ParseInteger; value is left untouched on failure.
bool TryStrToInt(std::u16string_view s, Integer& value) {
  Int64 v;
  if (!ParseInteger(s, 32, v)) return false;
  value = static_cast<Integer>(v);
  return true;
}

Integer StrToInt(std::u16string_view s) {
  Integer v;
  // Raises EConvertError quoting the text.
  if (!TryStrToInt(s, v)) InvalidInteger(s);
  return v;
}

Integer StrToIntDef(std::u16string_view s, Integer def) {
  Integer v;
  return TryStrToInt(s, v) ? v : def;
}

bool TryStrToInt64(std::u16string_view s, Int64& value) { return ParseInteger(s, 64, value); }

Int64 StrToInt64(std::u16string_view s) {
  Int64 v;
  if (!TryStrToInt64(s, v)) InvalidInteger(s);
  return v;
}

Int64 StrToInt64Def(std::u16string_view s, Int64 def) {
  Int64 v;
  return TryStrToInt64(s, v) ? v : def;
}

// General format with 15 significant digits.
UnicodeString FloatToStr(double value) { return FormatGeneral(value, 15, FormatSettings); }
UnicodeString FloatToStr(double value, const TFormatSettings& settings) { return FormatGeneral(value, 15, settings); }

bool TryStrToFloat(std::u16string_view s, double& value) { return ParseFloat(s, FormatSettings, value); }
bool TryStrToFloat(std::u16string_view s, double& value, const TFormatSettings& settings) {
  return ParseFloat(s, settings, value);
}

double StrToFloat(std::u16string_view s) { return StrToFloat(s, FormatSettings); }
double StrToFloat(std::u16string_view s, const TFormatSettings& settings) {
  double v;
  if (!ParseFloat(s, settings, v)) InvalidFloat(s);
  return v;
}

double StrToFloatDef(std::u16string_view s, double def) { return StrToFloatDef(s, def, FormatSettings); }
double StrToFloatDef(std::u16string_view s, double def, const TFormatSettings& settings) {
  double v;
  return ParseFloat(s, settings, v) ? v : def;
}

Int64 Round(double value) {
  // Non-finite values go straight to ToInt64, which raises.
  if (!std::isfinite(value)) return ToInt64(value);
  // value - floor(value) is exact, so the tie test is exact too.
  const double f = std::floor(value);
  const double diff = value - f;
  double r;
  // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2 because its
  // floor -3 is odd.
  if (diff < 0.5)
    r = f;
  else if (diff > 0.5)
    r = f + 1;
  else
    r = std::fmod(f, 2.0) == 0 ? f : f + 1;
  return ToInt64(r);
}

// Truncates toward zero, so -1.7 gives -1; out-of-range values raise.
Int64 Trunc(double value) { return ToInt64(std::trunc(value)); }

// Strips every character at or below space, controls included.
UnicodeString TrimLeft(std::u16string_view s) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return UnicodeString(s.substr(i));
}

UnicodeString TrimRight(std::u16string_view s) {
  size_t n = s.size();
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return UnicodeString(s.substr(0, n));
}

UnicodeString Trim(std::u16string_view s) {
  size_t i = 0;
  size_t n = s.size();
  while (i < n && IsBlank(s[i])) ++i;
  while (n > i && IsBlank(s[n - 1])) --n;
  return UnicodeString(s.substr(i, n - i));
}

UnicodeString UpperCase(std::u16string_view s) {
  UnicodeString r(s);
  // Only ASCII letters change.
  for (WideChar& c : r) c = AsciiUpper(c);
  return r;
}

UnicodeString LowerCase(std::u16string_view s) {
  UnicodeString r(s);
  for (WideChar& c : r) c = AsciiLower(c);
  return r;
}

Integer CompareStr(std::u16string_view a, std::u16string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return static_cast<Integer>(a[i]) - static_cast<Integer>(b[i]);
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Like CompareStr with ASCII letters raised first, so "a" against "c" still gives -2 and "a"
// against "A" gives 0.
Integer CompareText(std::u16string_view a, std::u16string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const WideChar x = AsciiUpper(a[i]);
    const WideChar y = AsciiUpper(b[i]);
    if (x != y) return static_cast<Integer>(x) - static_cast<Integer>(y);
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool SameStr(std::u16string_view a, std::u16string_view b) { return a == b; }

// Lengths are compared first, which SameAsciiFolded relies on.
bool SameText(std::u16string_view a, std::u16string_view b) { return a.size() == b.size() && SameAsciiFolded(a, b); }

UnicodeString StringReplace(std::u16string_view s, std::u16string_view oldPattern, std::u16string_view newPattern,
                            TReplaceFlags flags) {
  // An empty pattern returns s unchanged.
  if (oldPattern.empty()) return UnicodeString(s);
  const bool ignoreCase = (flags & rfIgnoreCase) != 0;
  UnicodeString out;
  size_t from = 0;
  for (;;) {
    const size_t at = FindFrom(s, oldPattern, from, ignoreCase);
    if (at == std::u16string_view::npos) break;
    out.append(s.substr(from, at - from));
    out.append(newPattern);
    // The search resumes after each replacement, so matches never overlap and inserted text is not
    // searched: "aaa" with "aa" replaced by "b" everywhere gives "ba".
    from = at + oldPattern.size();
    // Without rfReplaceAll only the first match is replaced.
    if ((flags & rfReplaceAll) == 0) break;
  }
  out.append(s.substr(from));
  return out;
}

Integer Pos(std::u16string_view sub, std::u16string_view s) {
  // Returns a 1-based position, 0 when sub is empty or absent.
  if (sub.empty()) return 0;
  const size_t at = s.find(sub);
  return at == std::u16string_view::npos ? 0 : static_cast<Integer>(at + 1);
}

UnicodeString Copy(std::u16string_view s, Integer index, Integer count) {
  // 1-based; an index below 1 is treated as 1 and a count past the end stops there, so
  // Copy("hello", 0, 2) gives "he".
  if (index < 1) index = 1;
  if (count <= 0 || static_cast<size_t>(index) > s.size()) return UnicodeString();
  return UnicodeString(s.substr(static_cast<size_t>(index) - 1, static_cast<size_t>(count)));
}

UnicodeString QuotedStr(std::u16string_view s) {
  UnicodeString r(1, u'\'');
  for (WideChar c : s) {
    // Inner apostrophes are doubled: it's becomes 'it''s'.
    if (c == u'\'') r.push_back(c);
    r.push_back(c);
  }
  r.push_back(u'\'');
  return r;
}

bool IsPathDelimiter(WideChar c) { return c == u'/' || c == u'\\'; }

UnicodeString IncludeTrailingPathDelimiter(std::u16string_view path) {
  UnicodeString r(path);
  // An empty path becomes PathDelim alone.
  if (r.empty() || !IsPathDelimiter(r.back())) r.push_back(PathDelim);
  return r;
}

UnicodeString ExcludeTrailingPathDelimiter(std::u16string_view path) {
  // Removes at most one delimiter.
  if (!path.empty() && IsPathDelimiter(path.back())) path.remove_suffix(1);
  return UnicodeString(path);
}

UnicodeString ExtractFilePath(std::u16string_view fileName) {
  // Keeps the trailing delimiter, so "a/b.txt" gives "a/".
  return UnicodeString(fileName.substr(0, NameStart(fileName)));
}

UnicodeString ExtractFileName(std::u16string_view fileName) {
  return UnicodeString(fileName.substr(NameStart(fileName)));
}

UnicodeString ExtractFileExt(std::u16string_view fileName) {
  return UnicodeString(fileName.substr(ExtStart(fileName)));
}

UnicodeString ChangeFileExt(std::u16string_view fileName, std::u16string_view extension) {
  // Replaces the extension together with its dot, or appends when there is none, so extension
  // carries its own dot: "a.txt" with ".bak" gives "a.bak".
  UnicodeString r(fileName.substr(0, ExtStart(fileName)));
  r.append(extension);
  return r;
}

}  // namespace kestrane

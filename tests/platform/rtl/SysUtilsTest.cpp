/*
 * Tests the text and number helpers: Format's specifiers, integer and float text in both
 * directions, rounding, trimming, case and comparison, replace and copy, and file-name parts.
 * Float formatting and parsing follow the global FormatSettings. ScopedDecimalSeparator swaps the
 * separators for one test and restores them on scope exit, and passing
 * TFormatSettings::Invariant() overrides them for a single call. Most tests are tables of inputs
 * and wanted outputs, compared as UTF-8 so that failures print readably. Error cases check the
 * exception type, and through MessageOf the message text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"

namespace kestrane {
namespace {

// Converts to UTF-8 so gtest can print mismatched values as narrow strings.
std::string Utf8(const UnicodeString& s) { return StringToUtf8(s); }

// Sets the global decimal separator for one test and restores it.
class ScopedDecimalSeparator {
 public:
  // The whole record is saved first; the thousands separator becomes whichever of '.' and ',' the
  // decimal separator is not, so the two never clash.
  explicit ScopedDecimalSeparator(WideChar sep) : FSaved(FormatSettings) {
    FormatSettings.DecimalSeparator = sep;
    FormatSettings.ThousandSeparator = sep == u',' ? u'.' : u',';
  }
  // Restoring the whole record also reverts any other setting a test changed.
  ~ScopedDecimalSeparator() { FormatSettings = FSaved; }

 private:
  TFormatSettings FSaved;
};

// Returns the message of an E thrown by f, or "(no exception)" so that a missing throw shows up as
// a string mismatch; exceptions of other types propagate.
template <typename E, typename F>
std::string MessageOf(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return Utf8(e.Message());
  }
  return "(no exception)";
}

TEST(Format, SpecifiersWidthsAndPrecision) {
  // In the table, precision on %d is a minimum digit count placed after the sign (-5 with %.4d
  // gives -0005). %u and %x print negatives as their unsigned bit pattern at the argument's width
  // (Int64 -2 gives 16 hex digits). %f without a precision gives two decimals.
  const UnicodeString name = u"a.txt";
  // Each got is formatted when the array is built, so a throw in any case fails the whole test
  // before any comparison; in "%1:s %0:s %s" the plain %s continues after the last index used,
  // which gives "b a b".
  struct Case {
    UnicodeString got;
    const char16_t* want;
  } cases[] = {
      {Format(u"Cannot open file %s", {name}), u"Cannot open file a.txt"},
      {Format(u"%s|%s|%c", {u"lit", IntToStr(7), u'Z'}), u"lit|7|Z"},
      {Format(u"[%5d][%-5d][%.3d][%5.3d][%.4d]", {42, 42, 7, -7, -5}), u"[   42][42   ][007][ -007][-0005]"},
      {Format(u"%d %d %u", {std::numeric_limits<Integer>::min(), Int64(-9000000000), -1}),
       u"-2147483648 -9000000000 4294967295"},
      {Format(u"%u %d", {Int64(-1), UInt64(18446744073709551615ull)}), u"18446744073709551615 18446744073709551615"},
      {Format(u"%x %X %.4x %x %x", {255, 255, 10, -1, Int64(-2)}), u"FF FF 000A FFFFFFFF FFFFFFFFFFFFFFFE"},
      {Format(u"[%.2s][%-4s][%4s][%.0s]", {u"abcdef", u"ab", u"ab", u"x"}), u"[ab][ab  ][  ab][]"},
      {Format(u"%s", {u'c'}), u"c"},
      {Format(u"100%% %d%%", {5}), u"100% 5%"},
      {Format(u"%*d|%-*s|%.*d", {4, 1, 3, u"a", 3, 2}), u"   1|a  |002"},
      {Format(u"%1:s %0:s %s", {u"a", u"b"}), u"b a b"},
      {Format(u"%.4d-%.2d-%.2dT%.2d-%.2d-%.2d", {2024, 2, 9, 7, 5, 0}), u"2024-02-09T07-05-00"},
      {Format(u"%f|%.1f|%.0f|%f", {2.5, -0.04, 2.5, -0.001}), u"2.50|0.0|2|0.00"},
      {Format(u"%n|%.0n", {1234567.891, -1000.0}), u"1,234,567.89|-1,000"},
      {Format(u"%e|%.3e", {1234.5, -0.00012345}), u"1.23450000000000E+003|-1.23E-004"},
      {Format(u"%g|%g|%.3g", {0.1, 1e20, 2.0 / 3}), u"0.1|1E20|0.667"},
      {Format(u"%f %g", {std::nan(""), -std::numeric_limits<double>::infinity()}), u"NAN -INF"},
      {Format(u"no specifiers", {}), u"no specifiers"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8(c.got), Utf8(c.want));
}

TEST(Format, FloatsFollowTheSettings) {
  ScopedDecimalSeparator comma(u',');
  // With ',' as the decimal separator, %n groups thousands with '.', so 1234.5 becomes 1.234,50.
  EXPECT_EQ(Format(u"%.2f %n %g", {1.5, 1234.5, 0.25}), u"1,50 1.234,50 0,25");
  // Invariant settings override the comma for this one call.
  EXPECT_EQ(Format(u"%.1f", {1.25}, TFormatSettings::Invariant()), u"1.2");
}

TEST(Format, BadSpecifiersAndArgumentsRaise) {
  // A type mismatch and too few arguments give different messages, and the second quotes the whole
  // format.
  EXPECT_EQ(MessageOf<EConvertError>([] { Format(u"%d", {u"x"}); }),
            "Format '%d' invalid or incompatible with argument");
  EXPECT_EQ(MessageOf<EConvertError>([] { Format(u"value %d and %s", {1}); }),
            "No argument for format 'value %d and %s'");
  // Each lambda fails in its own way: a wrong argument type for the specifier, an unknown letter,
  // a format that ends inside a specifier, a negative or non-integer '*' argument, or a huge
  // width.
  const std::vector<std::function<void()>> bad = {
      [] { Format(u"%s", {1}); },      [] { Format(u"%d", {1.5}); },       [] { Format(u"%f", {1}); },
      [] { Format(u"%c", {u"ab"}); },  [] { Format(u"%x", {u'a'}); },      [] { Format(u"%q", {1}); },
      [] { Format(u"abc%", {1}); },    [] { Format(u"%5", {1}); },         [] { Format(u"%-", {1}); },
      [] { Format(u"%*d", {-1, 1}); }, [] { Format(u"%99999999d", {1}); }, [] { Format(u"%*d", {u"a", 1}); },
  };
  // The index in the failure output names the case that did not raise.
  for (size_t i = 0; i < bad.size(); ++i) EXPECT_THROW(bad[i](), EConvertError) << "case " << i;
}

TEST(IntegerText, IntToStrAndIntToHex) {
  EXPECT_EQ(IntToStr(0), u"0");
  EXPECT_EQ(IntToStr(std::numeric_limits<Integer>::min()), u"-2147483648");
  EXPECT_EQ(IntToStr(std::numeric_limits<Int64>::min()), u"-9223372036854775808");
  EXPECT_EQ(IntToStr(size_t(18446744073709551615ull)), u"18446744073709551615");
  EXPECT_EQ(IntToStr(Word(65535)), u"65535");
  // The digit count is only a minimum: 0x1ABC asked for with 2 digits still prints all 4.
  EXPECT_EQ(IntToHex(255, 4), u"00FF");
  EXPECT_EQ(IntToHex(0x1ABC, 2), u"1ABC");
  EXPECT_EQ(IntToHex(0, 0), u"0");
  // A negative Integer prints its 32-bit pattern and an Int64 its 64-bit pattern.
  EXPECT_EQ(IntToHex(-1, 2), u"FFFFFFFF");
  EXPECT_EQ(IntToHex(Int64(-1), 2), u"FFFFFFFFFFFFFFFF");
  EXPECT_EQ(IntToHex(Cardinal(0x80000000u), 8), u"80000000");
  // Asking for 1000 digits yields 32 characters.
  EXPECT_EQ(IntToHex(7, 1000).size(), 32u);
}

TEST(IntegerText, StrToIntAcceptsDecimalAndHex) {
  // Leading spaces and '+' are accepted; '$', '0x' and a bare 'x' mean hex; hex text may fill all
  // 32 bits, so $FFFFFFFF gives -1, whereas decimal 2147483648 is rejected.
  struct Case {
    const char16_t* text;
    Integer want;
  } cases[] = {
      {u"0", 0},
      {u"  42", 42},
      {u"+7", 7},
      {u"-2147483648", -2147483648},
      {u"2147483647", 2147483647},
      {u"$FF", 255},
      {u"$ff", 255},
      {u"0x1A", 26},
      {u"0X1a", 26},
      {u"x10", 16},
      {u"-$10", -16},
      {u"$FFFFFFFF", -1},
      {u"$80000000", std::numeric_limits<Integer>::min()},
      {u"007", 7},
  };
  for (const Case& c : cases) {
    Integer v = 0;
    // TryStrToInt and StrToInt must agree on every case.
    EXPECT_TRUE(TryStrToInt(c.text, v)) << Utf8(c.text);
    EXPECT_EQ(v, c.want) << Utf8(c.text);
    EXPECT_EQ(StrToInt(c.text), c.want);
  }
  EXPECT_EQ(StrToInt64(u"-9223372036854775808"), std::numeric_limits<Int64>::min());
  EXPECT_EQ(StrToInt64(u"$FFFFFFFFFFFFFFFF"), -1);
  EXPECT_EQ(StrToInt64(u"4294967296"), 4294967296);
}

TEST(IntegerText, StrToIntRejectsBadText) {
  // Trailing spaces, a leading tab, a fullwidth digit, decimal values outside the Integer range
  // and hex needing more than 32 bits are all refused.
  const char16_t* bad[] = {u"",           u" ",           u"-",          u"+",   u"$",     u"0x",
                           u"12a",        u"12 ",         u"1 2",        u"1.0", u"$G",    u"--1",
                           u"2147483648", u"-2147483649", u"$100000000", u"\t1", u"\uFF11" /* fullwidth 1 */};
  for (const char16_t* s : bad) {
    // v starts at 99 to prove that a failed TryStrToInt leaves its output untouched.
    Integer v = 99;
    EXPECT_FALSE(TryStrToInt(s, v)) << Utf8(s);
    EXPECT_EQ(v, 99);
    EXPECT_EQ(StrToIntDef(s, -3), -3);
  }
  Int64 v64 = 5;
  EXPECT_FALSE(TryStrToInt64(u"9223372036854775808", v64));
  EXPECT_FALSE(TryStrToInt64(u"$10000000000000000", v64));
  EXPECT_EQ(StrToInt64Def(u"x", 9), 9);
  // The message quotes the rejected text, even when it is empty.
  EXPECT_EQ(MessageOf<EConvertError>([] { StrToInt(u"12ab"); }), "'12ab' is not a valid integer value");
  EXPECT_EQ(MessageOf<EConvertError>([] { StrToInt64(u""); }), "'' is not a valid integer value");
}

TEST(FloatText, FloatToStrUsesFifteenDigitsGeneralFormat) {
  // Values are printed with 15 significant digits: 0.1 + 0.2 rounds to 0.3, while 1e15 needs 16
  // digits and switches to exponent form with no '+' and no padding. The literal
  // 9.9999999999999999e14 is the same double as 1e15.
  struct Case {
    double value;
    const char16_t* want;
  } cases[] = {
      {0.0, u"0"},
      {-0.0, u"0"},
      {1.0, u"1"},
      {-2.5, u"-2.5"},
      {0.1, u"0.1"},
      {0.1 + 0.2, u"0.3"},
      {1.0 / 3, u"0.333333333333333"},
      {2.0 / 3, u"0.666666666666667"},
      {100.0, u"100"},
      {123456.789, u"123456.789"},
      {999999999999999.0, u"999999999999999"},
      {1e15, u"1E15"},
      {1e20, u"1E20"},
      {123456789012345678.0, u"1.23456789012346E17"},
      {0.0001, u"0.0001"},
      {0.00012345, u"0.00012345"},
      {1.5e-5, u"1.5E-5"},
      {1e-5, u"1E-5"},
      {-1.25e-300, u"-1.25E-300"},
      {1.7976931348623157e308, u"1.79769313486232E308"},
      {4.9e-324, u"4.94065645841247E-324"},
      {9.9999999999999999e14, u"1E15"},
      {std::nan(""), u"NAN"},
      {std::numeric_limits<double>::infinity(), u"INF"},
      {-std::numeric_limits<double>::infinity(), u"-INF"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8(FloatToStr(c.value)), Utf8(c.want)) << c.value;
  ScopedDecimalSeparator comma(u',');
  // The comma separator also applies in exponent form, as in 1,5E-5.
  EXPECT_EQ(FloatToStr(2.5), u"2,5");
  EXPECT_EQ(FloatToStr(1.5e-5), u"1,5E-5");
  EXPECT_EQ(FloatToStr(2.5, TFormatSettings::Invariant()), u"2.5");
}

TEST(FloatText, StrToFloatAcceptsTheSettingsSeparator) {
  // Surrounding spaces, a sign, a missing side of the point and INF in any case are accepted; an
  // underflow such as 1e-400 reads as 0, the subnormal 1e-310 is kept, and the NaN entry marks an
  // overflow that must fail.
  struct Case {
    const char16_t* text;
    double want;
  } cases[] = {
      {u"0", 0},
      {u"  2.5 ", 2.5},
      {u"-2.5", -2.5},
      {u"+.5", 0.5},
      {u"5.", 5},
      {u"1E20", 1e20},
      {u"1.5e-5", 1.5e-5},
      {u"1e+3", 1000},
      {u"0.1", 0.1},
      {u"1e-400", 0},
      {u"0.000000000000000000000000000000000000001e-300", 0},
      {u"1e-310", 1e-310},
      {u"000000000000000000000000000000000000000000012.5", 12.5},
      {u"INF", std::numeric_limits<double>::infinity()},
      {u"-inf", -std::numeric_limits<double>::infinity()},
      {u"0.000001e99999999999999999999", std::numeric_limits<double>::quiet_NaN()},  // overflow: rejected below
  };
  for (const Case& c : cases) {
    // v starts at -42 so that an unchanged value stands out.
    double v = -42;
    const bool ok = TryStrToFloat(c.text, v);
    if (std::isnan(c.want)) {
      EXPECT_FALSE(ok) << Utf8(c.text);
      continue;
    }
    EXPECT_TRUE(ok) << Utf8(c.text);
    EXPECT_EQ(v, c.want) << Utf8(c.text);
  }
  // "nan" parses to a NaN, which cannot be compared with EXPECT_EQ.
  EXPECT_TRUE(std::isnan(StrToFloat(u"nan")));

  // Under the default settings ',' is not the decimal point, and hex prefixes are refused.
  const char16_t* bad[] = {u"",     u" ",    u".",     u"-",      u"1,5",  u"1e",  u"1e+", u"e5",
                           u"1.5x", u"1..5", u"1e400", u"-1e309", u"0x10", u"$10", u"1 5", u"\uFF11"};
  for (const char16_t* s : bad) {
    double v = 7;
    EXPECT_FALSE(TryStrToFloat(s, v)) << Utf8(s);
    EXPECT_EQ(v, 7);
  }
  EXPECT_EQ(StrToFloatDef(u"bad", 1.5), 1.5);
  EXPECT_EQ(MessageOf<EConvertError>([] { StrToFloat(u"1,5"); }), "'1,5' is not a valid floating point value");

  ScopedDecimalSeparator comma(u',');
  EXPECT_EQ(StrToFloat(u"1,5"), 1.5);
  // Once ',' is the separator, '.' is refused unless the invariant settings are passed.
  EXPECT_THROW(StrToFloat(u"1.5"), EConvertError);
  EXPECT_EQ(StrToFloat(u"1.5", TFormatSettings::Invariant()), 1.5);
}

TEST(FloatText, FifteenDigitTextRoundTrips) {
  // Text of 15 significant digits must read back to a double whose text is the same.
  std::mt19937_64 rng(12345);
  std::uniform_real_distribution<double> mantissa(-10, 10);
  std::uniform_int_distribution<int> exponent(-300, 300);
  for (int i = 0; i < 20000; ++i) {
    // A factor in (-10, 10) times a power of ten from -300 to 300 covers almost the whole double
    // range.
    const double v = mantissa(rng) * std::pow(10.0, exponent(rng));
    const UnicodeString text = FloatToStr(v);
    const double back = StrToFloat(text);
    // After one round trip the text must be stable.
    ASSERT_EQ(FloatToStr(back), text) << v;
    // The value read back must lie within 5e-15 of v, relative to v's size.
    ASSERT_LE(std::fabs(back - v), std::fabs(v) * 5e-15) << Utf8(text);
  }
}

TEST(Rounding, RoundHalvesToEvenAndTruncTowardZero) {
  struct Case {
    // Round sends halves to the even neighbour (1.5 and 2.5 both give 2); 0.49999999999999994, the
    // double just below 0.5, gives 0; and the 2^52 + 1 case stays exact.
    double value;
    Int64 round, trunc;
  } cases[] = {
      {0.5, 0, 0},
      {1.5, 2, 1},
      {2.5, 2, 2},
      {-0.5, 0, 0},
      {-1.5, -2, -1},
      {-2.5, -2, -2},
      {0.49999999999999994, 0, 0},
      {2.5000000000000004, 3, 2},
      {-2.7, -3, -2},
      {1e15 + 0.5, 1000000000000000, 1000000000000000},
      {4503599627370497.0, 4503599627370497, 4503599627370497},
      {-9223372036854775808.0, std::numeric_limits<Int64>::min(), std::numeric_limits<Int64>::min()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Round(c.value), c.round) << c.value;
    EXPECT_EQ(Trunc(c.value), c.trunc) << c.value;
  }
  // 2^63 is one above the largest Int64, and -9223372036854777856 is the next double below -2^63,
  // so both are out of range, as are NaN and infinity.
  for (double bad :
       {9223372036854775808.0, -9223372036854777856.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    EXPECT_THROW(Round(bad), EInvalidOperation) << bad;
    EXPECT_THROW(Trunc(bad), EInvalidOperation) << bad;
  }
}

TEST(StringHelpers, TrimCaseAndCompare) {
  // Trim strips every character up to ' ', \x01 included, but keeps the no-break space U+00A0.
  EXPECT_EQ(Trim(u" \t\r\n a b \x01"), u"a b");
  EXPECT_EQ(TrimLeft(u"  a "), u"a ");
  EXPECT_EQ(TrimRight(u"  a "), u"  a");
  EXPECT_EQ(Trim(u"   "), u"");
  EXPECT_EQ(Trim(u"\u00A0x"), u"\u00A0x");
  // Case mapping and SameText change ASCII letters only, so é and É stay distinct.
  EXPECT_EQ(UpperCase(u"abz\u00E9AZ1"), u"ABZ\u00E9AZ1");
  EXPECT_EQ(LowerCase(u"ABZ\u00C9az1"), u"abz\u00C9az1");
  EXPECT_TRUE(SameText(u"SiteBack", u"SITEBACK"));
  EXPECT_FALSE(SameText(u"abc", u"abcd"));
  EXPECT_FALSE(SameText(u"\u00E9", u"\u00C9"));
  EXPECT_EQ(CompareStr(u"abc", u"abc"), 0);
  // CompareStr is ordinal: 'B' (66) sorts before 'a' (97).
  EXPECT_LT(CompareStr(u"B", u"a"), 0);
  EXPECT_LT(CompareStr(u"ab", u"abc"), 0);
  EXPECT_EQ(CompareText(u"ABC", u"abc"), 0);
  EXPECT_LT(CompareText(u"a", u"B"), 0);
  EXPECT_GT(CompareText(u"_", u"a"), 0);  // compared after upper-casing: '_' > 'A'
}

TEST(StringHelpers, ReplacePosCopyQuote) {
  // Without rfReplaceAll only the first match is replaced.
  EXPECT_EQ(StringReplace(u"a-b-c", u"-", u"+", 0), u"a+b-c");
  EXPECT_EQ(StringReplace(u"a-b-c", u"-", u"--", rfReplaceAll), u"a--b--c");
  EXPECT_EQ(StringReplace(u"xAbxaB", u"ab", u"_", rfReplaceAll | rfIgnoreCase), u"x_x_");
  EXPECT_EQ(StringReplace(u"xAbxaB", u"ab", u"_", rfReplaceAll), u"xAbxaB");
  // An empty pattern leaves the text as it is.
  EXPECT_EQ(StringReplace(u"abc", u"", u"_", rfReplaceAll), u"abc");
  // Replaced text is not searched again: "aa" becomes "a", and the third 'a' stays, giving "aa".
  EXPECT_EQ(StringReplace(u"aaa", u"aa", u"a", rfReplaceAll), u"aa");
  // Pos is 1-based and returns 0 both when nothing is found and for an empty needle.
  EXPECT_EQ(Pos(u"b", u"abcb"), 2);
  EXPECT_EQ(Pos(u"x", u"abc"), 0);
  EXPECT_EQ(Pos(u"", u"abc"), 0);
  // Copy is 1-based, treats index 0 like 1, clips a count past the end, returns empty for a
  // negative count, and survives index plus count overflowing Integer.
  EXPECT_EQ(Copy(u"abcdef", 2, 3), u"bcd");
  EXPECT_EQ(Copy(u"abcdef", 0, 2), u"ab");
  EXPECT_EQ(Copy(u"abcdef", 5, 100), u"ef");
  EXPECT_EQ(Copy(u"abcdef", 7, 1), u"");
  EXPECT_EQ(Copy(u"abcdef", 2, -1), u"");
  EXPECT_EQ(Copy(u"abc", std::numeric_limits<Integer>::max(), std::numeric_limits<Integer>::max()), u"");
  EXPECT_EQ(QuotedStr(u"it's"), u"'it''s'");
  EXPECT_EQ(QuotedStr(u""), u"''");
}

TEST(StringHelpers, FileNames) {
  struct Case {
    // Both '/' and '\' end the folder part, and the extension starts at the last '.' of the file
    // name only, so "dir.d/noext" has none; a name ending in a delimiter gets ".xml" appended as a
    // bare extension.
    const char16_t *name, *path, *file, *ext, *changed;
  } cases[] = {
      {u"/home/u/a.txt", u"/home/u/", u"a.txt", u".txt", u"/home/u/a.xml"},
      {u"C:\\Styles\\dark.style.xml", u"C:\\Styles\\", u"dark.style.xml", u".xml", u"C:\\Styles\\dark.style.xml"},
      {u"dir.d/noext", u"dir.d/", u"noext", u"", u"dir.d/noext.xml"},
      {u"plain", u"", u"plain", u"", u"plain.xml"},
      {u"dir/", u"dir/", u"", u"", u"dir/.xml"},
      {u"", u"", u"", u"", u".xml"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.name), c.path) << Utf8(c.name);
    EXPECT_EQ(ExtractFileName(c.name), c.file) << Utf8(c.name);
    EXPECT_EQ(ExtractFileExt(c.name), c.ext) << Utf8(c.name);
    EXPECT_EQ(ChangeFileExt(c.name, u".xml"), c.changed) << Utf8(c.name);
  }
  EXPECT_EQ(IncludeTrailingPathDelimiter(u"/tmp"), u"/tmp/");
  EXPECT_EQ(IncludeTrailingPathDelimiter(u"/tmp/"), u"/tmp/");
  EXPECT_EQ(IncludeTrailingPathDelimiter(u"C:\\x\\"), u"C:\\x\\");
  EXPECT_EQ(ExcludeTrailingPathDelimiter(u"/tmp/"), u"/tmp");
  EXPECT_EQ(ExcludeTrailingPathDelimiter(u"/tmp"), u"/tmp");
}

}  // namespace
}  // namespace kestrane

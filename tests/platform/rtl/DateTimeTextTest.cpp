/*
 * Checks how date and time values turn into text and back under format settings. Formatting is
 * tested with the default settings and with a changed short date format. Parsing must follow the
 * field order and separator of the format, and bad or out-of-range text must make the Try
 * functions return false and the plain ones throw. Format's %p must print pointers in hexadecimal.
 */
#include <gtest/gtest.h>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

namespace kestrane {
namespace {

// Starts from a default TFormatSettings and changes only the short date format and the two
// separators, so each case varies one ordering.
TFormatSettings Settings(const char16_t* shortDate, WideChar dateSep, WideChar timeSep = u':') {
  TFormatSettings s;
  s.ShortDateFormat = shortDate;
  s.DateSeparator = dateSep;
  s.TimeSeparator = timeSep;
  return s;
}

TEST(DateTimeText, TextOfTheFormatSettings) {
  const TDateTime v = EncodeDateTime(2026, 3, 7, 9, 5, 4, 0);
  EXPECT_EQ(DateToStr(v, TFormatSettings()), u"07/03/2026");
  EXPECT_EQ(TimeToStr(v, TFormatSettings()), u"09:05:04");
  EXPECT_EQ(DateTimeToStr(v, TFormatSettings()), u"07/03/2026 09:05:04");
  // A value with no time part prints only the date, with no trailing time.
  EXPECT_EQ(DateTimeToStr(EncodeDate(2026, 3, 7), TFormatSettings()), u"07/03/2026") << "no time at midnight";
  // The format gives the field order year, month, day, and the date separator replaces the slash,
  // giving 2026-03-07.
  EXPECT_EQ(DateToStr(v, Settings(u"yyyy/mm/dd", u'-')), u"2026-03-07");
}

TEST(DateTimeText, ParsersFollowTheOrderAndSeparators) {
  struct Case {
    const char16_t* text;
    const char16_t* format;
    WideChar sep;
    TDateTime expected;
  } cases[] = {
      {u"07/03/2026", u"dd/mm/yyyy", u'/', EncodeDate(2026, 3, 7)},
      {u" 7 / 3 / 2026 ", u"dd/mm/yyyy", u'/', EncodeDate(2026, 3, 7)},
      {u"03.07.2026", u"mm/dd/yyyy", u'.', EncodeDate(2026, 3, 7)},
      {u"2026-03-07", u"yyyy/mm/dd", u'-', EncodeDate(2026, 3, 7)},
      {u"07/03/99", u"dd/mm/yyyy", u'/', EncodeDate(1999, 3, 7)},
      {u"07/03/26", u"dd/mm/yyyy", u'/', EncodeDate(2026, 3, 7)},
  };
  // Blanks around fields and separators are skipped, the separator comes from the settings and not
  // from the format, and two-digit years fall into a window: 99 gives 1999 and 26 gives 2026.
  for (const auto& c : cases)
    EXPECT_EQ(StrToDate(c.text, Settings(c.format, c.sep)), c.expected) << StringToUtf8(c.text);
  TDateTime v;
  // Each of these must fail: empty text, a lone number, 31/02 (not a real date), trailing text, a
  // hyphen where the default settings expect a slash, and a fourth field.
  for (const char16_t* bad : {u"", u"7", u"31/02/2026", u"07/03/2026x", u"07-03-2026", u"1/2/3/4"})
    EXPECT_FALSE(TryStrToDate(bad, v, TFormatSettings())) << StringToUtf8(bad);
  EXPECT_THROW(StrToDate(u"nonsense", TFormatSettings()), EConvertError);
}

TEST(DateTimeText, TimesAndDateTimes) {
  const TFormatSettings s;
  EXPECT_EQ(StrToTime(u"9:05", s), EncodeTime(9, 5, 0, 0));
  // Digits after the seconds are a fraction, so .5 becomes 500 milliseconds.
  EXPECT_EQ(StrToTime(u"23:59:58.5", s), EncodeTime(23, 59, 58, 500));
  EXPECT_EQ(StrToDateTime(u"07/03/2026 09:05:04", s), EncodeDateTime(2026, 3, 7, 9, 5, 4, 0));
  EXPECT_EQ(StrToDateTime(u"07/03/2026", s), EncodeDate(2026, 3, 7));
  EXPECT_EQ(StrToDateTime(u"12:30", s), EncodeTime(12, 30, 0, 0));
  TDateTime v;
  // Hours stop at 23 and minutes at 59, and a bare number is not a time. More than three fraction
  // digits are refused, and a bad time part fails the whole date and time.
  for (const char16_t* bad : {u"24:00", u"12", u"12:60", u"1:2:3.4567", u"07/03/2026 25:00"})
    EXPECT_FALSE(TryStrToDateTime(bad, v, s)) << StringToUtf8(bad);
  EXPECT_THROW(StrToTime(u"x", s), EConvertError);
  const TDateTime round = EncodeDateTime(1999, 12, 31, 23, 59, 59, 0);
  // A date and time written by DateTimeToStr must parse back to the same value under the same
  // settings.
  EXPECT_EQ(StrToDateTime(DateTimeToStr(round, s), s), round);
}

TEST(FormatPointer, AddressInHexadecimal) {
  // A null pointer prints as zeros, two hex digits per byte of a pointer: 16 zeros when pointers
  // are 8 bytes.
  EXPECT_EQ(Format(u"%p", {static_cast<const void*>(nullptr)}), UnicodeString(sizeof(void*) * 2, u'0'));
  const void* p = reinterpret_cast<const void*>(uintptr_t(0xABC));
  const UnicodeString text = Format(u"[%p]", {p});
  EXPECT_EQ(text.size(), sizeof(void*) * 2 + 2);
  // The digits are uppercase and right-aligned after the zero padding, so the text ends in ABC
  // before the bracket.
  EXPECT_EQ(text.substr(text.size() - 4), u"ABC]");
  // An integer argument does not match %p and raises a conversion error.
  EXPECT_THROW(Format(u"%p", {5}), EConvertError);
}

}  // namespace
}  // namespace kestrane

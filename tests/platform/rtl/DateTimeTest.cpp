/*
 * Tests TDateTime as a day count from 1899-12-30, with the time of day as a fraction whose sign
 * follows the date. It covers encoding, decoding, round trips over every date from year 1 to 9999,
 * rounding to the millisecond, leap-year rules, error messages, FormatDateTime and the clock
 * functions. Parts bundles the seven decoded fields with a defaulted ==, so each whole decode is
 * checked in one assertion.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

namespace kestrane {
namespace {

struct Parts {
  Word y, mo, d, h, mi, s, ms;
  friend bool operator==(const Parts&, const Parts&) = default;
};

Parts Decode(TDateTime v) {
  Parts p{};
  DecodeDateTime(v, p.y, p.mo, p.d, p.h, p.mi, p.s, p.ms);
  return p;
}

TEST(DateTime, KnownValues) {
  // Day 0 is 1899-12-30, so 1900-01-01 is day 2.
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
  EXPECT_EQ(EncodeDate(2000, 1, 1), 36526.0);
  EXPECT_EQ(EncodeDate(1, 1, 1), -693593.0);
  EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465.0);
  EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
  EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
  EXPECT_EQ(EncodeDateTime(2000, 1, 1, 18, 0, 0, 0), 36526.75);
  // Before the zero day the time of day counts away from zero.
  EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
  // -1.25 is day -1 (1899-12-29) with the quarter day (06:00) subtracted rather than added.
  EXPECT_EQ(Decode(-1.25), (Parts{1899, 12, 29, 6, 0, 0, 0}));
  // -0.5 truncates toward zero to day 0 and takes the fraction's size, 0.5, so it decodes to noon
  // on 1899-12-30.
  EXPECT_EQ(Decode(-0.5), (Parts{1899, 12, 30, 12, 0, 0, 0}));
  EXPECT_EQ(Decode(36526.75), (Parts{2000, 1, 1, 18, 0, 0, 0}));
}

TEST(DateTime, RoundTripsEveryDateAndManyTimesToTheMillisecond) {
  const Int64 msPerDay = MSecsPerDay;
  Int64 day = 0;
  for (Word y = 1; y <= 9999; ++y) {
    for (Word m = 1; m <= 12; ++m) {
      for (Word d = 1; d <= DaysInAMonth(y, m); ++d, ++day) {
        // A time that walks through the day, plus the last millisecond, on each date.
        const Int64 t = (day * 7919 * 1009) % msPerDay;
        // Each date also gets the last millisecond of the day and midnight.
        for (Int64 ms : {t, msPerDay - 1, Int64(0)}) {
          const Parts p{y,
                        m,
                        d,
                        static_cast<Word>(ms / 3600000),
                        static_cast<Word>(ms / 60000 % 60),
                        static_cast<Word>(ms / 1000 % 60),
                        static_cast<Word>(ms % 1000)};
          const TDateTime v = EncodeDateTime(p.y, p.mo, p.d, p.h, p.mi, p.s, p.ms);
          ASSERT_EQ(Decode(v), p) << y << "-" << m << "-" << d << " " << ms;
        }
      }
    }
  }
  // After the loops, day equals the number of dates visited.
  EXPECT_EQ(day, 3652059);  // days from 0001-01-01 to 9999-12-31
}

TEST(DateTime, DecodingRoundsToTheNearestMillisecond) {
  const TDateTime base = EncodeDate(2024, 2, 28);
  const double halfMs = 0.5 / MSecsPerDay;
  // 0.4 ms short of 10:00:00.001 still decodes to that millisecond.
  EXPECT_EQ(Decode(base + EncodeTime(10, 0, 0, 1) - halfMs * 0.8), (Parts{2024, 2, 28, 10, 0, 0, 1}));
  // Just short of midnight rounds into the next day, in both directions of the zero day.
  EXPECT_EQ(Decode(base + 1 - halfMs * 0.5), (Parts{2024, 2, 29, 0, 0, 0, 0}));
  // -1 - (1 - halfMs*0.5) is day -1 with a fraction just under one day, so it rounds onto the next
  // calendar day, 1899-12-30 at midnight.
  EXPECT_EQ(Decode(-1 - (1 - halfMs * 0.5)), (Parts{1899, 12, 30, 0, 0, 0, 0}));
}

TEST(DateTime, LeapYearsAndMonthLengths) {
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(2023));
  EXPECT_EQ(DaysInAMonth(2024, 2), 29);
  EXPECT_EQ(DaysInAMonth(1900, 2), 28);
  EXPECT_EQ(DaysInAMonth(2023, 4), 30);
  // An out-of-range month returns 0 rather than raising.
  EXPECT_EQ(DaysInAMonth(2023, 13), 0);
  EXPECT_EQ(DaysInMonth(EncodeDate(2000, 2, 10)), 29);
  // 2000 is a leap year, so 29 February lies between these dates; 1900 is not, so the difference
  // there is 1.
  EXPECT_EQ(EncodeDate(2000, 3, 1) - EncodeDate(2000, 2, 28), 2.0);
  EXPECT_EQ(EncodeDate(1900, 3, 1) - EncodeDate(1900, 2, 28), 1.0);
}

TEST(DateTime, InvalidArgumentsRaise) {
  struct Case {
    Integer y, mo, d;
  } badDates[] = {{65537, 1, 1}, {-2023, 1, 1}, {2023, -1, 1}, {0, 1, 1},     {10000, 1, 1}, {2023, 0, 1},
                  {2023, 13, 1}, {2023, 1, 0},  {2023, 2, 29}, {1900, 2, 29}, {2023, 4, 31}};
  // Every case has a year, month or day out of range. Both EncodeDate and EncodeDateTime must
  // raise, and EncodeDate's message names date encoding.
  for (const Case& c : badDates) {
    try {
      EncodeDate(c.y, c.mo, c.d);
      ADD_FAILURE() << c.y << "-" << c.mo << "-" << c.d;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), u"Invalid argument to date encode");
    }
    EXPECT_THROW(EncodeDateTime(c.y, c.mo, c.d, 0, 0, 0, 0), EConvertError);
  }
  // Each lambda has one time field out of range. EncodeDateTime with a bad hour reports the time
  // message, not the date one.
  for (auto f : {+[] { EncodeTime(24, 0, 0, 0); }, +[] { EncodeTime(0, 60, 0, 0); }, +[] { EncodeTime(0, 0, 60, 0); },
                 +[] { EncodeTime(0, 0, 0, 1000); }, +[] { EncodeTime(-1, 0, 0, 0); },
                 +[] { EncodeTime(0, 0, 0, 66536); }, +[] { EncodeDateTime(2000, 1, 1, 25, 0, 0, 0); }}) {
    try {
      f();
      ADD_FAILURE();
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), u"Invalid argument to time encode");
    }
  }
  TDateTime v = 42;
  EXPECT_FALSE(TryEncodeDate(2023, 2, 29, v));
  EXPECT_FALSE(TryEncodeTime(0, 0, 0, 1000, v));
  // A failed Try call leaves the output variable untouched.
  EXPECT_EQ(v, 42);

  Word y, m, d, h, n, s, ms;
  // Values below day -693593, above 2958465's day, huge values and non-finite values all raise.
  for (double bad : {-693594.0, 2958466.0, 1e300, -1e300, std::nan(""), std::numeric_limits<double>::infinity()})
    EXPECT_THROW(DecodeDate(bad, y, m, d), EConvertError) << bad;
  EXPECT_THROW(DecodeTime(std::nan(""), h, n, s, ms), EConvertError);
  // DecodeTime uses only the fractional part, and 1e300 has none, so every field decodes to zero;
  // NaN still raises.
  DecodeTime(1e300, h, n, s, ms);  // only the fraction counts
  EXPECT_EQ(h + n + s + ms, 0);
}

TEST(DateTime, FormatDateTime) {
  const TDateTime v = EncodeDateTime(2024, 3, 5, 7, 8, 9, 45);
  EXPECT_EQ(FormatDateTime(u"yyyy-mm-dd hh:nn:ss.zzz", v), u"2024-03-05 07:08:09.045");
  EXPECT_EQ(FormatDateTime(u"yy/m/d h:n:s z", v), u"24/3/5 7:8:9 45");
  // mm directly after an hour specifier means minutes; elsewhere it means the month.
  EXPECT_EQ(FormatDateTime(u"hh:mm dd/mm", v), u"07:08 05/03");  // mm after hh is minutes
  // Text in single or double quotes is copied literally, and the uppercase YYYY works like yyyy.
  EXPECT_EQ(FormatDateTime(u"'at' hh\"h\" YYYY", v), u"at 07h 2024");
  EXPECT_EQ(FormatDateTime(u"[yyyy] x", EncodeDate(1, 1, 1)), u"[0001] x");
  TFormatSettings fs;
  fs.DateSeparator = u'.';
  fs.TimeSeparator = u'-';
  // In the format, '/' is replaced by DateSeparator and ':' by TimeSeparator.
  EXPECT_EQ(FormatDateTime(u"dd/mm/yyyy hh:nn", v, fs), u"05.03.2024 07-08");
  // An unterminated quote copies the rest of the format as literal text.
  EXPECT_EQ(FormatDateTime(u"'unterminated", v), u"unterminated");
}

TEST(DateTime, NowIsAPlausibleLocalTime) {
  const TDateTime now = Now();
  EXPECT_GT(now, EncodeDate(2020, 1, 1));
  EXPECT_LT(now, EncodeDate(2200, 1, 1));
  // Date has no time part, so truncation leaves it unchanged.
  EXPECT_EQ(Date(), std::trunc(Date()));
  EXPECT_LE(Date(), Now());
}

}  // namespace
}  // namespace kestrane

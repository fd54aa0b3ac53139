#pragma once
// Date and time values: TDateTime counts days since 1899-12-30 00:00, with
// the time of day as the fraction. Before that day the integral part is the
// (negative) day and the fraction is still the time of day, taken as an
// absolute value: -1.25 is 1899-12-29 06:00.
// Valid dates run from 0001-01-01 to 9999-12-31; all encoding and decoding is
// exact to the millisecond over that range.

#include <string_view>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Types.h"

namespace kestrane {

using TDateTime = double;

constexpr Integer HoursPerDay = 24;
constexpr Integer MinsPerHour = 60;
constexpr Integer SecsPerMin = 60;
constexpr Integer MSecsPerSec = 1000;
constexpr Integer MSecsPerDay = 86400000;

bool IsLeapYear(Word year);
// Days in the month of the year; 0 for a month outside 1..12.
Word DaysInAMonth(Word year, Word month);
// Days in the month of the date.
Word DaysInMonth(TDateTime value);

// The parts are Integers so that a value out of range is refused, not
// wrapped into range. Invalid parts raise EConvertError "Invalid argument to date encode" or
// "Invalid argument to time encode".
TDateTime EncodeDate(Integer year, Integer month, Integer day);
TDateTime EncodeTime(Integer hour, Integer min, Integer sec, Integer msec);
TDateTime EncodeDateTime(Integer year, Integer month, Integer day, Integer hour, Integer min, Integer sec,
                         Integer msec);
bool TryEncodeDate(Integer year, Integer month, Integer day, TDateTime& value);
bool TryEncodeTime(Integer hour, Integer min, Integer sec, Integer msec, TDateTime& value);
bool TryEncodeDateTime(Integer year, Integer month, Integer day, Integer hour, Integer min, Integer sec, Integer msec,
                       TDateTime& value);

// Decoding rounds to the nearest millisecond (a time that rounds up to
// midnight belongs to the next day). A value outside the valid dates, or not
// finite, raises EConvertError "Invalid argument to date decode"; DecodeTime
// only needs a finite value.
void DecodeDate(TDateTime value, Word& year, Word& month, Word& day);
// Whether DecodeDate takes the value.
bool IsDecodableDate(TDateTime value);
// Raises DecodeDate's error for a value it does not take.
void CheckDecodableDate(TDateTime value);
void DecodeTime(TDateTime value, Word& hour, Word& min, Word& sec, Word& msec);
void DecodeDateTime(TDateTime value, Word& year, Word& month, Word& day, Word& hour, Word& min, Word& sec, Word& msec);

// Local wall-clock time, to the millisecond, and its date part.
TDateTime Now();
TDateTime Date();

// Date/time text from a pattern. Specifiers (case-insensitive):
//   yyyy four-digit year, yy two-digit year, m/mm month, d/dd day,
//   h/hh hour, n/nn minute, s/ss second, z/zzz millisecond,
//   "/" and ":" the settings' date and time separators.
// Longer runs of m, d, h, n and s act as two letters; "m"/"mm" after an hour
// specifier means minutes. Text in double or
// single quotes is copied without quotes; any other character is copied.
UnicodeString FormatDateTime(std::u16string_view format, TDateTime value);
UnicodeString FormatDateTime(std::u16string_view format, TDateTime value, const TFormatSettings& settings);

// Date and time text of the format settings: DateToStr uses ShortDateFormat,
// TimeToStr LongTimeFormat, DateTimeToStr both with a blank between (the time
// left out at midnight).
UnicodeString DateToStr(TDateTime value);
UnicodeString DateToStr(TDateTime value, const TFormatSettings& settings);
UnicodeString TimeToStr(TDateTime value);
UnicodeString TimeToStr(TDateTime value, const TFormatSettings& settings);
UnicodeString DateTimeToStr(TDateTime value);
UnicodeString DateTimeToStr(TDateTime value, const TFormatSettings& settings);

// The parsers read numbers split by the settings' separators, blanks allowed
// around them. A date has day, month and year in the order of ShortDateFormat
// (two numbers: day and month of the current year); a year of one or two
// digits lies within 50 years of the current one. A time is h:n, h:n:s or
// h:n:s.z. A date and time is a date, optionally followed by a time, or a
// time alone. Nothing else may follow. Errors: EConvertError "'<s>' is not a
// valid date" / "... valid time" / "... valid date and time".
TDateTime StrToDate(std::u16string_view s);
TDateTime StrToDate(std::u16string_view s, const TFormatSettings& settings);
bool TryStrToDate(std::u16string_view s, TDateTime& value);
bool TryStrToDate(std::u16string_view s, TDateTime& value, const TFormatSettings& settings);
TDateTime StrToTime(std::u16string_view s);
TDateTime StrToTime(std::u16string_view s, const TFormatSettings& settings);
bool TryStrToTime(std::u16string_view s, TDateTime& value);
bool TryStrToTime(std::u16string_view s, TDateTime& value, const TFormatSettings& settings);
TDateTime StrToDateTime(std::u16string_view s);
TDateTime StrToDateTime(std::u16string_view s, const TFormatSettings& settings);
bool TryStrToDateTime(std::u16string_view s, TDateTime& value);
bool TryStrToDateTime(std::u16string_view s, TDateTime& value, const TFormatSettings& settings);

}  // namespace kestrane

/*
 * Converts between TDateTime doubles and calendar or clock parts, formats values through a letter
 * pattern, and parses date and time text. Encoding turns a date into a day count with
 * DaysFromCivil, shifted by kEpochOffset, and adds the time as a fraction of MSecsPerDay. Decoding
 * goes through Split, which rounds to the millisecond, and then CivilFromDays. For days before day
 * 0 the time fraction is subtracted, so it counts away from zero. Parsing uses TDateScanner to
 * read numbers and separators, places day, month and year in the ShortDateFormat order, and leaves
 * range checks to the TryEncode functions.
 */
#include "platform/rtl/DateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

namespace kestrane {

namespace {

// Day numbers of the first and last valid dates (0001-01-01, 9999-12-31).
constexpr Int64 kMinDay = -693593;
// TrySplit widens these bounds by one day before casting, then checks the rounded day against
// them.
constexpr Int64 kMaxDay = 2958465;
// 1899-12-30 counted from 1970-01-01.
constexpr Int64 kEpochOffset = -25569;

// Days since 1970-01-01 of a proleptic Gregorian date (exact integer arithmetic).
Int64 DaysFromCivil(Int64 y, Int64 m, Int64 d) {
  // Counting years from March puts the leap day at the end of a year; January and February belong
  // to the previous year.
  y -= m <= 2;
  // Floor division, so negative years fall into the right 400-year era.
  const Int64 era = (y >= 0 ? y : y - 399) / 400;
  const Int64 yoe = y - era * 400;
  // Day of the year counted from March 1: March 1 gives (0 + 2) / 5 + 0 = 0.
  const Int64 doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const Int64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // The constant makes 1970-01-01 come out as 0: y = 1969, era = 4, yoe = 369, doy = 306, doe =
  // 135080, and 4 * 146097 + 135080 = 719468.
  return era * 146097 + doe - 719468;
}

void CivilFromDays(Int64 z, Int64& y, Int64& m, Int64& d) {
  z += 719468;
  const Int64 era = (z >= 0 ? z : z - 146096) / 146097;
  const Int64 doe = z - era * 146097;
  // Removes the era's leap days before dividing by 365, giving a year of the era from 0 to 399.
  const Int64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const Int64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const Int64 mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  // mp counts months from March, so values 10 and 11 are January and February.
  m = mp < 10 ? mp + 3 : mp - 9;
  y = yoe + era * 400 + (m <= 2);
}

[[noreturn]] void InvalidDecode() { throw EConvertError(u"Invalid argument to date decode"); }

// Splits a value into its day number and the millisecond of that day,
// rounding to the nearest millisecond; a time that rounds to 24:00 moves to
// the next day. Only finite values of a sane size get here.
void Split(TDateTime value, Int64& day, Int64& msec) {
  const double whole = std::trunc(value);
  // The fraction is taken as an absolute value, so the day -1.25 yields day -1 and msec 21600000
  // (06:00).
  const double frac = std::fabs(value - whole);  // exact
  day = static_cast<Int64>(whole);
  // Rounds to the nearest millisecond: a fraction of 0.9999999999 gives 86400000, which rolls over
  // to msec 0 of the next day.
  msec = static_cast<Int64>(std::floor(frac * MSecsPerDay + 0.5));
  if (msec >= MSecsPerDay) {
    msec -= MSecsPerDay;
    ++day;
  }
}

// Day and millisecond of a value within the valid dates; false for any other.
bool TrySplit(TDateTime value, Int64& day, Int64& msec) {
  // A NaN fails every comparison and is refused here; the bounds also keep the Int64 cast in Split
  // in range.
  if (!(value > kMinDay - 1.0 && value < kMaxDay + 1.0)) return false;
  Split(value, day, msec);
  // Rounding can push a value just under the upper bound past kMaxDay, so the day is checked
  // again.
  return day >= kMinDay && day <= kMaxDay;
}

void SplitChecked(TDateTime value, Int64& day, Int64& msec) {
  if (!TrySplit(value, day, msec)) InvalidDecode();
}

void AppendNumber(UnicodeString& out, Int64 value, size_t minDigits) {
  UnicodeString digits = IntToStr(value);
  // Pads with leading zeros: 7 with minDigits 2 gives "07"; longer numbers are never cut.
  if (digits.size() < minDigits) out.append(minDigits - digits.size(), u'0');
  out += digits;
}

}  // namespace

// 1900 is not a leap year; 2000 is.
bool IsLeapYear(Word year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

Word DaysInAMonth(Word year, Word month) {
  static const Word kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  // The year matters only for February.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsDecodableDate(TDateTime value) {
  Int64 day, msec;
  return TrySplit(value, day, msec);
}

void CheckDecodableDate(TDateTime value) {
  if (!IsDecodableDate(value)) InvalidDecode();
}

Word DaysInMonth(TDateTime value) {
  Word y, m, d;
  DecodeDate(value, y, m, d);
  return DaysInAMonth(y, m);
}

bool TryEncodeDate(Integer year, Integer month, Integer day, TDateTime& value) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInAMonth(static_cast<Word>(year), static_cast<Word>(month)))
    return false;
  // Before the Word casts, year, month and day are already known to be in range; 1970-01-01
  // encodes as 0 - (-25569) = 25569.
  value = static_cast<double>(DaysFromCivil(year, month, day) - kEpochOffset);
  return true;
}

bool TryEncodeTime(Integer hour, Integer min, Integer sec, Integer msec, TDateTime& value) {
  if (hour < 0 || min < 0 || sec < 0 || msec < 0 || hour >= HoursPerDay || min >= MinsPerHour || sec >= SecsPerMin ||
      msec >= MSecsPerSec)
    return false;
  // 06:00:00.000 gives 21600000 ms, which divided by MSecsPerDay is 0.25.
  const Int64 ms = ((Int64(hour) * MinsPerHour + min) * SecsPerMin + sec) * MSecsPerSec + msec;
  value = static_cast<double>(ms) / MSecsPerDay;
  return true;
}

bool TryEncodeDateTime(Integer year, Integer month, Integer day, Integer hour, Integer min, Integer sec, Integer msec,
                       TDateTime& value) {
  TDateTime date, time;
  if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, min, sec, msec, time)) return false;
  // Before 1899-12-30 the time of day counts away from zero.
  value = date >= 0 ? date + time : date - time;
  return true;
}

TDateTime EncodeDate(Integer year, Integer month, Integer day) {
  TDateTime v;
  if (!TryEncodeDate(year, month, day, v)) throw EConvertError(u"Invalid argument to date encode");
  return v;
}

TDateTime EncodeTime(Integer hour, Integer min, Integer sec, Integer msec) {
  TDateTime v;
  if (!TryEncodeTime(hour, min, sec, msec, v)) throw EConvertError(u"Invalid argument to time encode");
  return v;
}

TDateTime EncodeDateTime(Integer year, Integer month, Integer day, Integer hour, Integer min, Integer sec,
                         Integer msec) {
  const TDateTime date = EncodeDate(year, month, day);
  const TDateTime time = EncodeTime(hour, min, sec, msec);
  // Same sign rule as TryEncodeDateTime: day -1 at 06:00 becomes -1.25, while day 0 adds its time.
  return date >= 0 ? date + time : date - time;
}

void DecodeDate(TDateTime value, Word& year, Word& month, Word& day) {
  Int64 d, ms;
  // The rounded day may be the next one, when the time rounds up to midnight.
  SplitChecked(value, d, ms);
  Int64 y, m, dd;
  // Adding kEpochOffset turns a TDateTime day number back into days since 1970-01-01.
  CivilFromDays(d + kEpochOffset, y, m, dd);
  year = static_cast<Word>(y);
  month = static_cast<Word>(m);
  day = static_cast<Word>(dd);
}

void DecodeTime(TDateTime value, Word& hour, Word& min, Word& sec, Word& msec) {
  if (!std::isfinite(value)) InvalidDecode();
  // Only the fraction matters; dropping the whole days first keeps huge values in range.
  Int64 d, ms;
  // Split sees only a fraction of magnitude below 1; if it rounds up to a whole day, msec is 0 and
  // the time decodes as 00:00:00.000.
  Split(value - std::trunc(value), d, ms);
  msec = static_cast<Word>(ms % MSecsPerSec);
  ms /= MSecsPerSec;
  sec = static_cast<Word>(ms % SecsPerMin);
  ms /= SecsPerMin;
  min = static_cast<Word>(ms % MinsPerHour);
  hour = static_cast<Word>(ms / MinsPerHour);
}

void DecodeDateTime(TDateTime value, Word& year, Word& month, Word& day, Word& hour, Word& min, Word& sec, Word& msec) {
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, min, sec, msec);
}

TDateTime Now() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  // Milliseconds within the current second; a negative remainder for a clock before 1970 is
  // replaced by 0 below.
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm_sec can be 60 during a leap second, which TryEncodeTime would refuse, so it is held at 59.
  return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59),
                        static_cast<Integer>(ms < 0 ? 0 : ms));
}

// trunc drops the fraction toward zero, which leaves the day for negative values too, since their
// time counts away from zero.
TDateTime Date() { return std::trunc(Now()); }

UnicodeString FormatDateTime(std::u16string_view format, TDateTime value) {
  return FormatDateTime(format, value, FormatSettings);
}

UnicodeString FormatDateTime(std::u16string_view format, TDateTime value, const TFormatSettings& settings) {
  Word y, mo, d, h, mi, s, ms;
  // Decoding comes first, so a value DecodeDate refuses throws even when the pattern has no date
  // letters.
  DecodeDateTime(value, y, mo, d, h, mi, s, ms);
  UnicodeString out;
  WideChar lastLetter = 0;
  size_t i = 0;
  while (i < format.size()) {
    const WideChar c = format[i];
    if (c == u'"' || c == u'\'') {
      // A quote with no closing partner copies the rest of the pattern as text.
      const size_t close = format.find(c, i + 1);
      const size_t end = close == std::u16string_view::npos ? format.size() : close;
      out.append(format.substr(i + 1, end - i - 1));
      i = end == format.size() ? end : end + 1;
      continue;
    }
    if (c == u'/') {
      out.push_back(settings.DateSeparator);
      ++i;
      continue;
    }
    if (c == u':') {
      out.push_back(settings.TimeSeparator);
      ++i;
      continue;
    }
    WideChar letter = AsciiUpper(c);
    if (letter < u'A' || letter > u'Z') {
      out.push_back(c);
      ++i;
      continue;
    }
    // Counts the run of the same letter, in either case, so "yyyy" is handled as one specifier.
    size_t run = 1;
    while (i + run < format.size() && AsciiUpper(format[i + run]) == letter) ++run;
    // lastLetter changes only after a letter run, so in "hh:mm" the colon does not stop "mm" from
    // being read as minutes.
    if (letter == u'M' && lastLetter == u'H') letter = u'N';
    // A run of two or more pads to two digits, so "ddd" prints like "dd".
    const size_t pad = run >= 2 ? 2 : 1;
    switch (letter) {
      case u'Y':
        // "y" and "yy" print the year modulo 100 in two digits; a run of three or more prints
        // four.
        if (run <= 2)
          AppendNumber(out, y % 100, 2);
        else
          AppendNumber(out, y, 4);
        break;
      case u'M':
        AppendNumber(out, mo, pad);
        break;
      case u'D':
        AppendNumber(out, d, pad);
        break;
      case u'H':
        AppendNumber(out, h, pad);
        break;
      case u'N':
        AppendNumber(out, mi, pad);
        break;
      case u'S':
        AppendNumber(out, s, pad);
        break;
      case u'Z':
        // "zzz" pads to three digits, while "z" and "zz" print the number unpadded.
        AppendNumber(out, ms, run >= 3 ? 3 : 1);
        break;
      default:
        // Other letters, such as "q", are copied unchanged for the whole run.
        out.append(format.substr(i, run));
        break;
    }
    lastLetter = letter;
    i += run;
  }
  return out;
}

// ---------------------------------------------------------------------------
// Date and time text

namespace {
std::u16string_view ShortDateFormatOf(const TFormatSettings& settings) { return settings.ShortDateFormat; }
std::u16string_view LongTimeFormatOf(const TFormatSettings& settings) { return settings.LongTimeFormat; }
}  // namespace

UnicodeString DateToStr(TDateTime value) { return DateToStr(value, FormatSettings); }
UnicodeString DateToStr(TDateTime value, const TFormatSettings& settings) {
  return FormatDateTime(ShortDateFormatOf(settings), value, settings);
}
UnicodeString TimeToStr(TDateTime value) { return TimeToStr(value, FormatSettings); }
UnicodeString TimeToStr(TDateTime value, const TFormatSettings& settings) {
  return FormatDateTime(LongTimeFormatOf(settings), value, settings);
}
UnicodeString DateTimeToStr(TDateTime value) { return DateTimeToStr(value, FormatSettings); }
UnicodeString DateTimeToStr(TDateTime value, const TFormatSettings& settings) {
  UnicodeString text = DateToStr(value, settings);
  Word h, mi, sec, ms;
  DecodeTime(value, h, mi, sec, ms);
  // The time is left out only when it decodes as exactly 00:00:00.000, including a time that
  // rounds up to midnight.
  if (h || mi || sec || ms) text += u' ' + TimeToStr(value, settings);
  return text;
}

namespace {

// Reads numbers and separators of date and time text from left to right.
class TDateScanner {
 public:
  // The scanner keeps a reference to the settings, so it must not outlive them.
  TDateScanner(std::u16string_view s, const TFormatSettings& settings) : FText(s), FSettings(settings) {}

  void SkipBlanks() {
    while (FPos < FText.size() && FText[FPos] == u' ') ++FPos;
  }
  bool AtEnd() {
    SkipBlanks();
    return FPos == FText.size();
  }
  // Up to 9 decimal digits; ADigits receives how many were read.
  bool Number(Integer& AValue, size_t& ADigits) {
    SkipBlanks();
    AValue = 0;
    ADigits = 0;
    // Nine digits at most keeps the value within 999999999.
    while (FPos < FText.size() && FText[FPos] >= u'0' && FText[FPos] <= u'9' && ADigits < 9) {
      AValue = AValue * 10 + (FText[FPos] - u'0');
      ++FPos;
      ++ADigits;
    }
    // A tenth digit makes the number fail instead of being split into two numbers.
    return ADigits > 0 && !(FPos < FText.size() && FText[FPos] >= u'0' && FText[FPos] <= u'9');
  }
  bool Char(WideChar c) {
    SkipBlanks();
    if (FPos < FText.size() && FText[FPos] == c) {
      ++FPos;
      return true;
    }
    return false;
  }

  bool Date(TDateTime& AValue) {
    Integer n[3] = {0, 0, 0};
    size_t digits[3] = {0, 0, 0};
    int count = 0;
    while (count < 3) {
      // Each number after the first must follow a date separator; reading stops after three
      // numbers or when no separator comes.
      if (count > 0 && !Char(FSettings.DateSeparator)) break;
      // A separator that is not followed by a number fails the whole date, as in "1/2/".
      if (!Number(n[count], digits[count])) return false;
      ++count;
    }
    if (count < 2) return false;
    // Order of day, month and year in the short date format.
    std::u16string_view order = Order();
    Integer y = 0, m = 0, d = 0;
    const Integer thisYear = CurrentYear();
    // With two numbers the year is the current one, and the numbers fill day and month in format
    // order: under MDY, "3/14" gives month 3 and day 14.
    if (count == 2) {
      y = thisYear;
      int k = 0;
      for (WideChar c : order) {
        if (c == u'Y') continue;
        (c == u'D' ? d : m) = n[k++];
      }
    } else {
      for (int k = 0; k < 3; ++k) {
        if (order[k] == u'Y') {
          y = n[k];
          // A year of three or more digits is taken as written, so "0099" is the year 99.
          if (digits[k] <= 2) y = WindowYear(y, thisYear);
        } else {
          (order[k] == u'D' ? d : m) = n[k];
        }
      }
    }
    return TryEncodeDate(y, m, d, AValue);
  }

  bool Time(TDateTime& AValue) {
    Integer h = 0, mi = 0, sec = 0, ms = 0;
    size_t digits = 0;
    // Hour and minute are required; the digit count is needed only for the milliseconds.
    if (!Number(h, digits) || !Char(FSettings.TimeSeparator) || !Number(mi, digits)) return false;
    if (Char(FSettings.TimeSeparator)) {
      if (!Number(sec, digits)) return false;
      if (Char(u'.') || (FSettings.DecimalSeparator != u'.' && Char(FSettings.DecimalSeparator))) {
        if (!Number(ms, digits) || digits > 3) return false;
        // Scales the digits read to milliseconds: ".5" becomes 500 and ".05" becomes 50.
        for (; digits < 3; ++digits) ms *= 10;
      }
    }
    // Ranges are checked only here, so "25:00" is read in full and then refused.
    return TryEncodeTime(h, mi, sec, ms, AValue);
  }

  size_t Pos() const { return FPos; }
  void SetPos(size_t APos) { FPos = APos; }

 private:
  std::u16string_view Order() const {
    static const char16_t* const kOrders[] = {u"DMY", u"MDY", u"YMD"};
    const std::u16string_view f = ShortDateFormatOf(FSettings);
    constexpr size_t npos = std::u16string_view::npos;
    size_t pd = f.find_first_of(u"dD"), pm = f.find_first_of(u"mM"), py = f.find_first_of(u"yY");
    // Year first gives YMD, month before day gives MDY; anything else, including a format without
    // these letters, gives DMY.
    if (py != npos && (pd == npos || py < pd) && (pm == npos || py < pm)) return kOrders[2];
    if (pm != npos && (pd == npos || pm < pd)) return kOrders[1];
    return kOrders[0];
  }
  static Integer CurrentYear() {
    Word y, m, d;
    // Read from the local clock at each call.
    DecodeDate(::kestrane::Date(), y, m, d);
    return y;
  }
  // A short year lies within 50 years of the current one.
  static Integer WindowYear(Integer AYear, Integer AThisYear) {
    // With a current year of 2030 the pivot is 1980: 5 becomes 1905, which is below the pivot and
    // moves to 2005, while 85 stays 1985.
    const Integer pivot = AThisYear - 50;
    Integer y = AYear + pivot / 100 * 100;
    if (y < pivot) y += 100;
    return y;
  }

  std::u16string_view FText;
  const TFormatSettings& FSettings;
  size_t FPos = 0;
};

[[noreturn]] void NotValid(std::u16string_view s, const char16_t* what) {
  throw EConvertError(u"'" + UnicodeString(s) + u"' is not a valid " + what);
}

}  // namespace

bool TryStrToDate(std::u16string_view s, TDateTime& value) { return TryStrToDate(s, value, FormatSettings); }
bool TryStrToDate(std::u16string_view s, TDateTime& value, const TFormatSettings& settings) {
  TDateScanner scan(s, settings);
  TDateTime v;
  // AtEnd skips trailing blanks and refuses any other text; value is written only on success.
  if (!scan.Date(v) || !scan.AtEnd()) return false;
  value = v;
  return true;
}
TDateTime StrToDate(std::u16string_view s) { return StrToDate(s, FormatSettings); }
TDateTime StrToDate(std::u16string_view s, const TFormatSettings& settings) {
  TDateTime v;
  if (!TryStrToDate(s, v, settings)) NotValid(s, u"date");
  return v;
}

bool TryStrToTime(std::u16string_view s, TDateTime& value) { return TryStrToTime(s, value, FormatSettings); }
bool TryStrToTime(std::u16string_view s, TDateTime& value, const TFormatSettings& settings) {
  TDateScanner scan(s, settings);
  TDateTime v;
  if (!scan.Time(v) || !scan.AtEnd()) return false;
  value = v;
  return true;
}
TDateTime StrToTime(std::u16string_view s) { return StrToTime(s, FormatSettings); }
TDateTime StrToTime(std::u16string_view s, const TFormatSettings& settings) {
  TDateTime v;
  if (!TryStrToTime(s, v, settings)) NotValid(s, u"time");
  return v;
}

bool TryStrToDateTime(std::u16string_view s, TDateTime& value) { return TryStrToDateTime(s, value, FormatSettings); }
bool TryStrToDateTime(std::u16string_view s, TDateTime& value, const TFormatSettings& settings) {
  TDateScanner scan(s, settings);
  TDateTime date, time = 0;
  if (scan.Date(date)) {
    // After a date either the text ends, or a time follows and then the text ends; a date followed
    // by a bad time fails without trying the time alone.
    if (!scan.AtEnd() && (!scan.Time(time) || !scan.AtEnd())) return false;
    value = date >= 0 ? date + time : date - time;
    return true;
  }
  // A fresh scanner rereads the whole text as a time alone, since the failed date read moved this
  // scanner's position.
  return TryStrToTime(s, value, settings);
}
TDateTime StrToDateTime(std::u16string_view s) { return StrToDateTime(s, FormatSettings); }
TDateTime StrToDateTime(std::u16string_view s, const TFormatSettings& settings) {
  TDateTime v;
  if (!TryStrToDateTime(s, v, settings)) NotValid(s, u"date and time");
  return v;
}

}  // namespace kestrane

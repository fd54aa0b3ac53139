/*
 * Checks the case-mapping record table, the case-mapping and comparison functions built on it, and
 * the UTF-16/UTF-8 converters. Records are read one by one through a 1-based accessor, and their
 * statuses decide which rows a mapping call may use. Each converter test starts from a non-empty
 * output, so every expected result also shows that the output is overwritten, including on
 * failure.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/QZTUnicode.h"
#include "platform/rtl/Exceptions.h"

namespace kestrane {
namespace {

// The four expected counts add up to 816, which is every record the loop visits, so index 817 is
// the first index past the table.
TEST(CaseTable, CountsAndOrder) {
  std::map<Word, int> counts;
  Word lastCode = 0;
  for (Integer n = 1; n <= QZT_CASE_RECORDS; ++n) {
    const TQZTCaseRecord& r = QZTCaseRecord(n);
    ++counts[r.Status];
    EXPECT_LE(r.Code, 0xFF3A);
    // Code order, except the two pairs of extra rows behind U+0399 and U+039C.
    if (n != 235 && n != 236 && n != 240 && n != 241) {
      // lastCode moves only on rows in order, so the extra rows (235 holds U+0345, below the
      // U+0399 of row 234) neither fail the check nor lower the baseline.
      EXPECT_LE(lastCode, r.Code) << "record " << n;
      lastCode = r.Code;
    }
    // Where a code has an F and an S row, the F row comes first.
    if (r.Status == QZT_CASE_S && n > 1 && QZTCaseRecord(n - 1).Code == r.Code) {
      EXPECT_EQ(QZTCaseRecord(n - 1).Status, QZT_CASE_F) << "record " << n;
    }
  }
  EXPECT_EQ(counts[QZT_CASE_C], 685);
  EXPECT_EQ(counts[QZT_CASE_F], 102);
  EXPECT_EQ(counts[QZT_CASE_S], 27);
  EXPECT_EQ(counts[QZT_CASE_I], 2);
  EXPECT_EQ(counts.size(), 4u);
  EXPECT_THROW(QZTCaseRecord(0), EAssertionFailed);
  EXPECT_THROW(QZTCaseRecord(817), EAssertionFailed);
}

// Status is compared as a raw number here, so these rows also pin the numeric values of the status
// constants they carry.
TEST(CaseTable, TellingRows) {
  struct Row {
    Integer n;
    Word status, code, m1, m2, m3;
  };
  const Row rows[] = {
      {1, 1, 0x0041, 0x0061, 0, 0},   {9, 1, 0x0049, 0x0069, 0, 0},   {57, 4, 0x00DF, 0x0073, 0x0073, 0},
      {82, 8, 0x0130, 0x0069, 0, 0},  {83, 8, 0x0131, 0x0131, 0, 0},  {225, 4, 0x0390, 0x03B9, 0x0308, 0x0301},
      {234, 1, 0x0399, 0x03B9, 0, 0}, {235, 1, 0x0345, 0x03B9, 0, 0}, {236, 1, 0x0399, 0x0345, 0, 0},
      {239, 1, 0x039C, 0x03BC, 0, 0}, {240, 1, 0x00B5, 0x03BC, 0, 0}, {241, 1, 0x039C, 0x00B5, 0, 0},
      {734, 1, 0x2126, 0x03C9, 0, 0}, {735, 1, 0x212A, 0x006B, 0, 0}, {816, 1, 0xFF3A, 0xFF5A, 0, 0},
  };
  for (const Row& e : rows) {
    const TQZTCaseRecord& r = QZTCaseRecord(e.n);
    EXPECT_EQ(r.Status, e.status) << "record " << e.n;
    EXPECT_EQ(r.Code, e.code) << "record " << e.n;
    EXPECT_EQ(r.Mapping1, e.m1) << "record " << e.n;
    EXPECT_EQ(r.Mapping2, e.m2) << "record " << e.n;
    EXPECT_EQ(r.Mapping3, e.m3) << "record " << e.n;
  }
}

TEST(CaseMapping, UpCaseOfSingleCharacters) {
  const std::pair<WideChar, WideChar> cases[] = {
      {u'i', u'I'},     {u'k', u'K'},  // C rows of U+0049 / U+004B come first
      {0x0131, 0x0131}, {0x00B5, 0x039C}, {0x0345, 0x0399}, {0x00DF, 0x00DF}, {0x017F, 0x017F},
      {0x03C2, 0x03C2}, {0xFF5A, 0xFF3A}, {u'A', u'A'},     {u'1', u'1'},     {0x0436, 0x0416},
  };
  // Each pair is checked both on a single character and on a one-character string.
  for (auto [in, out] : cases) {
    EXPECT_EQ(QZTWideUpCase(in), out) << std::hex << int(in);
    EXPECT_EQ(QZTWideUpperCase(UnicodeString(1, in)), UnicodeString(1, out)) << std::hex << int(in);
  }
  // With false the map goes the other way: U+0130 lowers to a plain i through its own row.
  EXPECT_EQ(QZTWideCharCaseMap(u'A', false), u'a');
  EXPECT_EQ(QZTWideCharCaseMap(0x0130, false), u'i');
  EXPECT_EQ(QZTWideUpperCase(u""), u"");
  // ß is left alone because only single-character rows apply by default, while µ upper-cases
  // through the extra row 240.
  EXPECT_EQ(QZTWideUpperCase(u"straße \u00B5k"), u"STRAßE \u039CK");
}

TEST(CaseMapping, FullFoldingRowsChangeTheLength) {
  // Only with F rows admitted (never by the library itself).
  EXPECT_EQ(QZTWideCaseMap(u"a\u00DFb", false, QZT_CASE_F), u"assb");
  EXPECT_EQ(QZTWideCaseMap(u"\u0390", false, QZT_CASE_F), u"\u03B9\u0308\u0301");
  // With true, the three-unit run maps back to its single character, and the x after the run is
  // copied through unchanged.
  EXPECT_EQ(QZTWideCaseMap(u"\u03B9\u0308\u0301x", true, QZT_CASE_F), u"\u0390x");
  // A run that would reach past the end does not match.
  EXPECT_EQ(QZTWideCaseMap(u"\u03B9\u0308", true, QZT_CASE_F), u"\u03B9\u0308");
  // The mask admits every status, and for plain ASCII the result is the same as the default
  // mapping.
  EXPECT_EQ(QZTWideCaseMap(u"ABC", false, QZT_CASE_MASK), u"abc");
}

TEST(CaseMapping, CompareAndSameText) {
  EXPECT_EQ(QZTWideCompare(u"abc", u"abd"), -1);
  EXPECT_EQ(QZTWideCompare(u"abd", u"abc"), 1);
  EXPECT_EQ(QZTWideCompare(u"", u""), 0);
  EXPECT_EQ(QZTWideCompare(u"", u"a"), -1);
  EXPECT_EQ(QZTWideCompare(u"\uFFFF", u"a"), 1);  // unsigned
  // The code units after the embedded NUL differ, yet the result is 0, so comparison stops at the
  // first NUL.
  EXPECT_EQ(QZTWideCompare(std::u16string_view(u"ab\0x", 4), std::u16string_view(u"ab\0y", 4)), 0);
  EXPECT_EQ(QZTWideCompare(std::u16string_view(u"ab\0x", 4), u"ab"), 0);
  // The match is case-insensitive through the table, so µ and μ are the same text.
  EXPECT_TRUE(QZTWideSameText(u"Straße", u"STRAßE"));
  EXPECT_TRUE(QZTWideSameText(u"\u00B5", u"\u03BC"));
  EXPECT_FALSE(QZTWideSameText(u"a", u"b"));
}

TEST(CaseMapping, FillWideChar) {
  WideChar buf[4] = {u'x', u'x', u'x', u'x'};
  QZTFillWideChar(buf, 3, u'z');
  EXPECT_EQ(UnicodeString(buf, 4), u"zzzx");
  // A count of zero or below writes nothing.
  QZTFillWideChar(buf, -1, u'q');
  QZTFillWideChar(buf, 0, u'q');
  EXPECT_EQ(UnicodeString(buf, 4), u"zzzx");
  EXPECT_TRUE(QZTIsWinNT());
}

TEST(Utf16ToUtf8, ResultCodesAndPrefix) {
  struct Case {
    UnicodeString in;
    TQZTConversionFlags mode;
    TQZTConversionResult result;
    std::string out;
  };
  const Case cases[] = {
      {u"", cfStrictConversion, crConversionOK, ""},
      {u"A\u00E9\u20AC", cfStrictConversion, crConversionOK, "A\xC3\xA9\xE2\x82\xAC"},
      {u"\U0001F600", cfStrictConversion, crConversionOK, "\xF0\x9F\x98\x80"},
      {u"\U0010FFFF", cfStrictConversion, crConversionOK, "\xF4\x8F\xBF\xBF"},
      {u"ab\xD83D", cfStrictConversion, crSourceIllegal, "ab"},
      {u"ab\xD83D", cfLenientConversion, crConversionOK, "ab\xED\xA0\xBD"},
      {u"a\xD83Dz", cfStrictConversion, crSourceIllegal, "a"},
      {u"a\xDE00z", cfStrictConversion, crSourceIllegal, "a"},
      {u"a\xDE00z", cfLenientConversion, crConversionOK, "a\xED\xB8\x80z"},
  };
  for (const Case& c : cases) {
    // On a failure the output keeps the prefix converted before the bad unit. For example, "ab"
    // plus a lone high surrogate gives "ab".
    RawByteString out = "junk";
    EXPECT_EQ(QZTWideToUTF8(c.in, out, c.mode, false), c.result);
    EXPECT_EQ(out, c.out);
  }
  RawByteString out;
  // With the mark flag set, the mark is written even for empty input. If the input already starts
  // with U+FEFF, that character stands in for the mark.
  EXPECT_EQ(QZTWideToUTF8(u"", out, cfStrictConversion, true), crConversionOK);
  EXPECT_EQ(out, "\xEF\xBB\xBF");
  QZTWideToUTF8(u"\uFEFFx", out, cfStrictConversion, true);
  EXPECT_EQ(out, "\xEF\xBB\xBFx");  // mark not doubled
}

TEST(Utf8ToUtf16, ResultCodesAndPrefix) {
  struct Case {
    std::string in;
    TQZTConversionFlags mode;
    TQZTConversionResult result;
    UnicodeString out;
  };
  const Case cases[] = {
      {"", cfStrictConversion, crConversionOK, u""},
      {"A\xC3\xA9\xE2\x82\xAC", cfStrictConversion, crConversionOK, u"A\u00E9\u20AC"},
      {"\xF0\x9F\x98\x80", cfStrictConversion, crConversionOK, u"\xD83D\xDE00"},
      {"x\xE2\x82", cfStrictConversion, crSourceExhausted, u"x"},
      {"x\xF8", cfStrictConversion, crSourceExhausted, u"x"},  // would need 4 more bytes
      {"x\xC0\x80", cfStrictConversion, crSourceIllegal, u"x"},
      {"\x80", cfStrictConversion, crSourceIllegal, u""},
      {"\xE0\x80\x80", cfStrictConversion, crSourceIllegal, u""},
      {"\xF0\x80\x80\x80", cfStrictConversion, crSourceIllegal, u""},
      {"\xF4\x90\x80\x80", cfStrictConversion, crSourceIllegal, u""},
      {"\xF5\x80\x80\x80", cfStrictConversion, crSourceIllegal, u""},
      {"\xF8\x88\x80\x80\x80", cfLenientConversion, crSourceIllegal, u""},
      {"a\xED\xA0\x80", cfStrictConversion, crSourceIllegal, u"a"},
      {"a\xED\xA0\x80", cfLenientConversion, crConversionOK, u"a\xD800"},
      {"\xC3\x28", cfStrictConversion, crSourceIllegal, u""},
  };
  for (const Case& c : cases) {
    UnicodeString out = u"junk";
    // Lenient mode accepts an encoded surrogate but not a five-byte sequence, and an overlong form
    // or a value above U+10FFFF is illegal in strict mode.
    EXPECT_EQ(QZTUTF8ToWide(c.in, out, c.mode, false), c.result) << c.in;
    EXPECT_EQ(out, c.out) << c.in;
  }
  UnicodeString out;
  // The mark is produced for empty input, and a mark already at the start of the input is not
  // doubled.
  EXPECT_EQ(QZTUTF8ToWide("", out, cfStrictConversion, true), crConversionOK);
  EXPECT_EQ(out, u"\uFEFF");
  QZTUTF8ToWide("\xEF\xBB\xBFq", out, cfStrictConversion, true);
  EXPECT_EQ(out, u"\uFEFFq");
}

TEST(Utf8, RoundTripOfPair) {
  RawByteString bytes;
  ASSERT_EQ(QZTWideToUTF8(u"\xD83D\xDE00", bytes, cfStrictConversion, false), crConversionOK);
  EXPECT_EQ(bytes, "\xF0\x9F\x98\x80");
  // Lead bytes map by range: up to 0xBF (continuation bytes included) gives 0, then C0–DF gives 1,
  // E0–EF gives 2, F0–F7 gives 3, F8–FB gives 4 and FC–FF gives 5.
  EXPECT_EQ(QZTUTF8TrailBytes(0x7F), 0);
  EXPECT_EQ(QZTUTF8TrailBytes(0xBF), 0);
  EXPECT_EQ(QZTUTF8TrailBytes(0xC0), 1);
  EXPECT_EQ(QZTUTF8TrailBytes(0xEF), 2);
  EXPECT_EQ(QZTUTF8TrailBytes(0xF7), 3);
  EXPECT_EQ(QZTUTF8TrailBytes(0xFB), 4);
  EXPECT_EQ(QZTUTF8TrailBytes(0xFF), 5);
  const Byte seq[] = {0x41};
  EXPECT_TRUE(QZTIsLegalUTF8(seq, 1));
  // A length of zero is illegal, and so is a length of five, even though the first byte alone is
  // legal.
  EXPECT_FALSE(QZTIsLegalUTF8(seq, 0));
  EXPECT_FALSE(QZTIsLegalUTF8(seq, 5));
}

// Input is decoded as UTF-8 only when it starts with the full three-byte mark and its body is
// legal; otherwise the whole input, mark included, goes through the ANSI decoding. A mark with
// nothing after it comes back as U+FEFF, while a mark followed by text is dropped.
TEST(Utf8OrAnsi, MarkDecidesTheDecoding) {
  struct Case {
    std::string in;
    UnicodeString out;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBF", u"\uFEFF"},
      {"\xEF\xBB\xBF\xC3\xA9", u"\u00E9"},
      {"\xC3\xA9", u"\u0413\u00A9"},  // valid UTF-8, but no mark: ANSI
      {"\xEF\xBB\xBF"
       "a\xC0\x80",
       u"\u043F\u00BB\u0457a\u0410\u0402"},  // illegal: ANSI, mark included
      {"\xEF\xBB\xBF"
       "ab\xE2\x82",
       u"ab"},  // truncated tail dropped
      {"", u""},
      {"\xEF\xBB", u"\u043F\u00BB"},
  };
  for (const Case& c : cases) {
    UnicodeString out = u"junk";
    QZTUTF8OrAnsiToWide(c.in, out);
    EXPECT_EQ(out, c.out) << c.in;
  }
}

}  // namespace
}  // namespace kestrane

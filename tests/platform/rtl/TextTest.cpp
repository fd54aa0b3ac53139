/*
 * Checks the text helpers. The single-byte code page maps all 256 bytes both ways and falls back
 * to '?' for characters it lacks. UTF-8 converts both ways and replaces malformed sequences with
 * U+FFFD. Letter and digit classes work across scripts. A failed KESTRANE_ASSERT raises
 * EAssertionFailed whose message names the file and line, and whose what() is the UTF-8 form of
 * that message.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

namespace kestrane {
namespace {

TEST(AnsiCodePage, RoundTripsEveryByte) {
  std::string all;
  // Byte i sits at index i, so wide[0xC0] below is the conversion of byte 0xC0.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  UnicodeString wide = AnsiToString(all);
  ASSERT_EQ(wide.size(), 256u);
  EXPECT_EQ(wide[0xC0], u'\u0410');  // А
  EXPECT_EQ(wide[0x88], u'\u20AC');  // €
  EXPECT_EQ(wide[0x98], u'\u0098');  // the unused byte, kept lossless
  EXPECT_EQ(StringToAnsi(wide), all);
}

TEST(AnsiCodePage, CharactersOutsideBecomeQuestionMarks) { EXPECT_EQ(StringToAnsi(u"a\u4E2Db"), "a?b"); }

TEST(Utf8, ConvertsBothWaysAndReplacesMalformedInput) {
  EXPECT_EQ(Utf8ToString("A\xC3\xA9\xF0\x9F\x98\x80"), u"A\u00E9\U0001F600");
  EXPECT_EQ(StringToUtf8(u"A\u00E9\U0001F600"), "A\xC3\xA9\xF0\x9F\x98\x80");
  // The overlong pair C0 80 gives one replacement character per byte, and the truncated E2 82 at
  // the end also gives two.
  EXPECT_EQ(Utf8ToString("\xC0\x80x\xE2\x82"), u"\uFFFD\uFFFDx\uFFFD\uFFFD");
  // A lone high surrogate has no UTF-8 form, so it is written as the three bytes of U+FFFD.
  EXPECT_EQ(StringToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
}

TEST(CharClasses, LettersAndDigitsOfAnyScript) {
  EXPECT_TRUE(IsLetter(u'a'));
  EXPECT_TRUE(IsLetter(u'\u0416'));
  EXPECT_TRUE(IsLetter(u'\u4E2D'));
  EXPECT_FALSE(IsLetter(u'_'));
  EXPECT_FALSE(IsLetter(u'5'));
  // A lone surrogate is not a letter, though it lies in the UTF-16 range.
  EXPECT_FALSE(IsLetter(u'\xD800'));
  EXPECT_TRUE(IsDigit(u'7'));
  EXPECT_TRUE(IsDigit(u'\u0663'));  // Arabic-Indic three
  EXPECT_FALSE(IsDigit(u'x'));
}

TEST(Exceptions, AssertionNamesFileAndLine) {
  try {
    KESTRANE_ASSERT(1 + 1 == 3);
    FAIL();
  } catch (const EAssertionFailed& e) {
    // rfind with start position 0 can only match at index 0, so this checks that the message
    // begins with the prefix.
    EXPECT_EQ(e.Message().rfind(u"Assertion failure (", 0), 0u);
    EXPECT_NE(e.Message().find(u"TextTest.cpp, line "), UnicodeString::npos);
    EXPECT_STREQ(e.what(), StringToUtf8(e.Message()).c_str());
  }
}

}  // namespace
}  // namespace kestrane

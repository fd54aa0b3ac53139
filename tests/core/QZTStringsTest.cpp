/*
 * Tests the string helpers of QZTStrings: joining and splitting, blank and trim rules, trailing
 * backslashes, case, the key-based scrambler, the six-bit text encoding and the text forms of
 * points, rectangles and fonts. Most tests pin edge cases row by row, so each row is a rule the
 * helper keeps.
 */
#include <gtest/gtest.h>

#include "core/QZTStrings.h"
#include "platform/gfx/Graphics.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

namespace kestrane {
namespace {

std::vector<TQZTString> Pieces(const TQZTString& s, WideChar sep = u',') {
  TStringList list;
  // Prefills the list so a test can tell whether QZTSplit cleared it before adding pieces.
  list.Add(u"old");
  QZTSplit(s, sep, &list);
  std::vector<TQZTString> out;
  for (Integer i = 0; i < list.Count(); ++i) out.push_back(list[i]);
  return out;
}

TEST(Strings, JoinAndSplit) {
  EXPECT_EQ(QZTJoin({u"a"}, u','), u"a");
  EXPECT_EQ(QZTJoin({u"a", u"", u"b"}, u';'), u"a;;b");
  EXPECT_EQ(QZTJoin({}, u','), u"");
  EXPECT_EQ(QZTJoinInt({1, -2, 30}, u','), u"1,-2,30");
  using V = std::vector<TQZTString>;
  EXPECT_EQ(Pieces(u"a,,b"), (V{u"a", u"", u"b"}));
  EXPECT_EQ(Pieces(u",a"), (V{u"", u"a"}));
  // A trailing separator adds no empty last piece, while a leading one does.
  EXPECT_EQ(Pieces(u"a,b,"), (V{u"a", u"b"}));
  EXPECT_EQ(Pieces(u","), (V{u""}));
  EXPECT_EQ(Pieces(u"a b"), (V{u"a b"}));
  EXPECT_EQ(Pieces(u""), (V{u"old"}));  // empty text leaves the list alone
  // A null list is accepted without throwing.
  QZTSplit(u"a,b", u',', nullptr);
}

TEST(Strings, BlankTrimAndBackslashes) {
  EXPECT_TRUE(QZTIsBlank(u""));
  EXPECT_TRUE(QZTIsBlank(u"   "));
  // Only spaces count as blank, yet QZTTrim removes the tab and other control characters.
  EXPECT_FALSE(QZTIsBlank(u"\t"));
  EXPECT_EQ(QZTTrim(u"\t"), u"");
  EXPECT_EQ(QZTTrim(u"\x01 a b\r\n"), u"a b");
  EXPECT_EQ(QZTStringOfChar(3, u'x'), u"xxx");
  EXPECT_EQ(QZTStringOfChar(0, u'x'), u"");
  EXPECT_EQ(QZTStringOfChar(-5, u'x'), u"");
  const std::pair<const char16_t*, const char16_t*> include[] = {
      {u"", u"\\"}, {u"  ", u"  \\"}, {u"C:\\", u"C:\\"}, {u"C:", u"C:\\"}, {u"\\", u"\\"}};
  for (auto [in, out] : include) EXPECT_EQ(QZTIncludeTrailingBackslash(in), out);
  const std::pair<const char16_t*, const char16_t*> exclude[] = {
      {u"\\", u""}, {u"", u""}, {u"  ", u"  "}, {u"C:\\x\\", u"C:\\x"}, {u"a\\\\", u"a\\"}, {u"a", u"a"}};
  for (auto [in, out] : exclude) EXPECT_EQ(QZTExcludeTrailingBackslash(in), out);
}

TEST(Strings, CaseRoutines) {
  // ß stays a single character when upper-cased.
  EXPECT_EQ(QZTUpperCase(u"straße i"), u"STRAßE I");
  EXPECT_EQ(QZTUpCase(u'k'), u'K');
  EXPECT_TRUE(QZTSameText(u"Kestrane", u"KESTRANE"));
  EXPECT_FALSE(QZTSameText(u"a", u"ab"));
}

TEST(Strings, Scrambler) {
  const TQZTString text = u"Pass w\u043Erd \u0416 1\u2116";
  TQZTString s = QZTScrambleString(text, 0x1234);
  EXPECT_EQ(s.size(), text.size());
  EXPECT_NE(s, text);
  EXPECT_EQ(QZTUnscrambleString(s, 0x1234), text);
  // The key matters: unscrambling with a key one off does not restore the text.
  EXPECT_NE(QZTUnscrambleString(s, 0x1235), text);
  EXPECT_EQ(QZTScrambleString(u"", 7), u"");
  // Works on the ANSI bytes: characters outside the code page come back as "?".
  EXPECT_EQ(QZTUnscrambleString(QZTScrambleString(u"\u00F6", 9), 9), u"?");
  // First byte: 'A' xor the key's high byte.
  EXPECT_EQ(QZTScrambleString(u"A", 0x0100), TQZTString(1, u'@'));
  // A wider key behaves as its low 16 bits.
  EXPECT_EQ(QZTScrambleString(text, static_cast<Word>(0x51234)), s);
}

TEST(Strings, SixBitText) {
  // The encoded form is the length, a colon, then digits drawn from 0 to o.
  EXPECT_EQ(QZTEncodeText(u"abc"), u"3:HF9S");
  EXPECT_EQ(QZTEncodeText(u""), u"0:8200");
  for (const TQZTString& s : {TQZTString(u""), TQZTString(u"a"), TQZTString(u"ab"), TQZTString(u"abcd"),
                              TQZTString(u"\u0416 \x7F\x01"), TQZTString(u"tail  ")}) {
    TQZTString e = QZTEncodeText(s);
    for (WideChar c : e.substr(e.find(u':') + 1)) EXPECT_TRUE(c >= u'0' && c <= u'o');
    EXPECT_EQ(QZTDecodeText(e), s);
  }
  // The length prefix cuts the result: 2 keeps ab of the three decoded characters, while 9 cannot
  // add more than the data holds.
  EXPECT_EQ(QZTDecodeText(u"2:HF9S"), u"ab");
  EXPECT_EQ(QZTDecodeText(u"9:HF9S"), u"abc");
  EXPECT_EQ(QZTDecodeText(u"3:HF9SHF"), u"abc");  // partial group ignored
  // Data shorter than one group, a negative length or no data give an empty string.
  EXPECT_EQ(QZTDecodeText(u"3:HF"), u"");
  EXPECT_EQ(QZTDecodeText(u"-1:HF9S"), u"");
  EXPECT_EQ(QZTDecodeText(u"3:"), u"");
  // Without a numeric prefix before a colon, decoding throws EConvertError.
  EXPECT_THROW(QZTDecodeText(u"HF9S"), EConvertError);
  EXPECT_THROW(QZTDecodeText(u"x:HF9S"), EConvertError);
  EXPECT_THROW(QZTDecodeText(u""), EConvertError);
}

TEST(Strings, PointAndRectForms) {
  EXPECT_EQ(QZTPointToStr(Point(-3, 40)), u"-3,40");
  // Spaces around items are accepted, and items that are not integers read as 0.
  const std::pair<const char16_t*, TPoint> points[] = {{u"1,2", {1, 2}}, {u" 7 , -8 ", {7, -8}}, {u"1,2,3", {1, 0}},
                                                       {u"5,", {0, 0}},  {u",5", {0, 5}},        {u"x,3", {0, 3}},
                                                       {u"", {0, 0}},    {u"12", {0, 0}}};
  for (auto [in, out] : points) EXPECT_EQ(QZTStrToPoint(in), out) << StringToUtf8(in);
  EXPECT_EQ(QZTRectToStr(Rect(1, -2, 3, 4)), u"1,-2,3,4");
  // Anything but four items gives an empty rectangle, a trailing comma adds no item, and a bad
  // item reads as 0.
  const std::pair<const char16_t*, TRect> rects[] = {{u"1,-2,3,4", {1, -2, 3, 4}}, {u"1,2,3", {}},
                                                     {u"1,2,3,4,5", {}},           {u"1,x,3,4", {1, 0, 3, 4}},
                                                     {u"1,2 ,3,4", {1, 0, 3, 4}},  // not trimmed
                                                     {u"1,2,3,4,", {1, 2, 3, 4}}};
  for (auto [in, out] : rects) EXPECT_EQ(QZTStrToRect(in), out) << StringToUtf8(in);
}

TEST(Strings, FontForm) {
  TFont font;
  font.SetName(u"Segoe UI");
  font.SetSize(9);
  font.SetColor(clWindowText);
  font.SetStyle({fsBold, fsStrikeOut});
  // Colours with a name are written by name, others as a $-prefixed hex value; the last four
  // fields are the bold, italic, underline and strikeout flags.
  EXPECT_EQ(QZTFontToStr(&font), u"Segoe UI,9,clWindowText,1,0,0,1");
  font.SetColor(0x123456);
  EXPECT_EQ(QZTFontToStr(&font), u"Segoe UI,9,$00123456,1,0,0,1");

  TFont back;
  QZTStrToFont(u"Arial,12,clRed,0,1,256,3", &back);
  EXPECT_EQ(back.Name(), u"Arial");
  EXPECT_EQ(back.Size(), 12);
  EXPECT_EQ(back.Color(), clRed);
  EXPECT_EQ(back.Style(), (TFontStyles{fsItalic, fsStrikeOut}));  // 256 has a zero low byte
  QZTStrToFont(u"Arial,big,$00FF0000,0,0,0,0", &back);
  // An unreadable size gives 10 rather than keeping the earlier 12.
  EXPECT_EQ(back.Size(), 10);
  EXPECT_EQ(back.Color(), clBlue);

  // A name with "," gives more than seven items: untouched.
  font.SetName(u"A,B");
  TFont same;
  same.SetName(u"Keep");
  QZTStrToFont(QZTFontToStr(&font), &same);
  EXPECT_EQ(same.Name(), u"Keep");
  QZTStrToFont(u"", &same);
  EXPECT_EQ(same.Name(), u"Keep");

  // A failing item leaves what was set before it.
  EXPECT_THROW(QZTStrToFont(u"Bad,8,notacolour,1,0,0,0", &same), EConvertError);
  EXPECT_EQ(same.Name(), u"Bad");
  same.SetStyle({fsUnderline});
  EXPECT_THROW(QZTStrToFont(u"Bad,8,clRed,1,x,0,0", &same), EConvertError);
  // With underline set beforehand the result is bold only: the first flag replaced the style
  // before x failed.
  EXPECT_EQ(same.Style(), TFontStyles{fsBold});
}

}  // namespace
}  // namespace kestrane

/*
 * Checks how colour text becomes a value: either a plain TColor or a compiled expression whose
 * byte code is compared byte by byte, then evaluated against theme colours installed through a
 * guard. Parsing runs with and without parse scopes, which memoise compiled texts, and must turn
 * bad text into EQZTColor or EConvertError. The property-setter calls keep a pending expression
 * between begin and end, which the setter takes in place of the colour it is handed. The last part
 * checks that styled text drawn into a white buffer leaves ink only inside its rectangle.
 */
#include <gtest/gtest.h>

#include "dockstyles/QZTDckStyles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "tests/dockstyles/StyleTestKit.h"

namespace kestrane {
namespace {

using styletest::Code;

// A custom theme with fixed colours, so evaluation is checked against known values.
class TTestTheme : public TQZTThemeColors {
 public:
  // FCustom and FName are public so a test can switch the theme's identity while it is installed,
  // as at 698 and 701.
  bool IsCustomStyleActive() const override { return FCustom; }
  UnicodeString Name() const override { return FName; }
  // Only scWindow gets 0x202020, and every other style colour gets 0x404040, so Accent evaluates
  // to 0x404040 under this theme.
  TColor GetStyleColor(TStyleColor C) const override { return C == scWindow ? 0x00202020 : 0x00404040; }
  TColor GetStyleFontColor(TStyleFont C) const override { return C == sfWindowTextNormal ? 0x00E0E0E0 : 0x00C0C0C0; }
  // Only button text colour is answered, with the part number added to 0x000A0000: part 3 gives
  // 0x000A0003. Any other element or colour kind returns false, which is the case FillColor hits.
  bool GetElementColor(TThemedElement E, Integer P, TElementColor C, TColor& AColor) const override {
    if (E != teButton || C != ecTextColor) return false;
    AColor = 0x000A0000 + P;
    return true;
  }
  bool FCustom = true;
  UnicodeString FName = u"Test";
};

// Installs the theme for one scope and clears it to nullptr on exit, so later tests evaluate
// without a custom theme.
struct ThemeGuard {
  explicit ThemeGuard(TQZTThemeColors* t) { SetActiveThemeColors(t); }
  ~ThemeGuard() { SetActiveThemeColors(nullptr); }
};

TEST(QZTColor, SimpleValuesHaveNoExpression) {
  // Names, hex, decimal with surrounding blanks and upper-case names all give plain white with no
  // compiled expression.
  for (const char16_t* s : {u"clWhite", u"$FFFFFF", u"16777215", u" 16777215 ", u"CLWHITE"}) {
    TQZTColorVal v = TQZTColor::Parse(s);
    EXPECT_FALSE(v.Complex) << StringToUtf8(s);
    EXPECT_EQ(v.Simple, 0x00FFFFFF) << StringToUtf8(s);
  }
  EXPECT_EQ(TQZTColor::Parse(u"-1").Simple, -1);
  EXPECT_EQ(TQZTColor::Parse(u"clBtnFace").Simple, clBtnFace);
}

// Hex colours, the commonest text in a description, read directly: the same
// value as the compiler makes of them (a leading blank sends the text there).
TEST(QZTColor, HexColoursReadDirectlyAsTheCompilerReadsThem) {
  for (const char16_t* s : {u"$0", u"$00553929", u"$FFFFFFFF", u"$80000000", u"$7fffffff", u"$aBcDeF", u"$12345678"}) {
    SCOPED_TRACE(StringToUtf8(s));
    TQZTColorVal direct = TQZTColor::Parse(s), compiled = TQZTColor::Parse(u" " + UnicodeString(s));
    EXPECT_FALSE(direct.Complex);
    EXPECT_FALSE(compiled.Complex);
    EXPECT_EQ(direct.Simple, compiled.Simple);
  }
  // Eight hex digits wrap into a signed 32-bit value, so all F's reads as -1.
  EXPECT_EQ(TQZTColor::Parse(u"$FFFFFFFF").Simple, -1);
  // Nine digits overflow and raise a conversion error, while a non-hex digit is a syntax error.
  EXPECT_THROW(TQZTColor::Parse(u"$123456789"), EConvertError);
  EXPECT_THROW(TQZTColor::Parse(u"$12G"), EQZTColor);
}

TEST(QZTColor, ByteCodeOfExamples) {
  using V = std::vector<Byte>;
  EXPECT_EQ(Code(u"scWindow"), (V{2, 29}));
  EXPECT_EQ(Code(u"SCWINDOW"), (V{2, 29}));
  EXPECT_EQ(Code(u"sfWindowTextNormal"), (V{3, Byte(sfWindowTextNormal)}));
  // Highlight takes 10 when no amount is given, and the amount follows its operand as four
  // little-endian bytes.
  EXPECT_EQ(Code(u"Highlight(scWindow)"), (V{5, 2, 29, 10, 0, 0, 0}));
  EXPECT_EQ(Code(u"Highlight(scWindow, 20)"), (V{5, 2, 29, 20, 0, 0, 0}));
  // A negative amount is stored in two's complement, so -3 becomes FD FF FF FF.
  EXPECT_EQ(Code(u"Shadow(Accent,-3)"), (V{6, 8, 0xFD, 0xFF, 0xFF, 0xFF}));
  // The plain clWhite operand is code 1 followed by 0x00FFFFFF little-endian, and the percentage
  // 10 comes after it in four bytes.
  EXPECT_EQ(Code(u"Blend(Accent, clWhite, 10)"), (V{7, 8, 1, 0xFF, 0xFF, 0xFF, 0, 10, 0, 0, 0}));
  EXPECT_EQ(Code(u"AccentText"), (V{9}));
  EXPECT_EQ(Code(u"TextColor(tbPushButtonHot)"), (V{4, Byte(teButton), 3, 0, 0, 0, Byte(ecTextColor)}));
  // The ternary makes the check fail unless Make produces a compiled expression for scPanel.
  EXPECT_EQ(TQZTColor::Make(scPanel).Complex ? Code(u"scPanel") : V{}, (V{2, Byte(scPanel)}));
}

// Inside a parse scope each text is compiled once and handed out again; the
// memo finds texts by a hash of their code units, so texts that land in the
// same place (thousands of them in a table at most half full, some differing
// only in case or after an embedded zero) must each keep their own value,
// past the number of texts the memo keeps.
TEST(QZTColor, ParseScopeGivesEachTextItsOwnValue) {
  // The length 10 keeps the embedded zero and the x, so this text differs from plain scWindow even
  // though both match up to the zero.
  std::vector<UnicodeString> texts{u"scWindow", UnicodeString(u"scWindow\0x", 10), u"SCWINDOW"};
  for (int n = 0; n <= 100; ++n) {
    const UnicodeString num = IntToStr(n);
    texts.push_back(u"Blend(scWindow, clBlack, " + num + u")");
    texts.push_back(u"Blend(SCWINDOW, clBlack, " + num + u")");
    texts.push_back(u"Highlight(Accent, " + num + u")");
    texts.push_back(u"Shadow(sfWindowTextNormal, " + num + u")");
  }
  // Trailing blanks, 1 to 45 of them, make all 4500 texts distinct, bringing the total to 3 + 404
  // + 4500 = 4907, past the 4096 the check at 653 relies on.
  for (int n = 0; n < 4500; ++n)
    texts.push_back(u"Blend(Accent, AccentText, " + IntToStr(n % 101) + u")" +
                    UnicodeString(size_t(n / 101 + 1), u' '));
  std::vector<std::vector<Byte>> want;
  // Expected byte code is computed outside any scope, so it cannot come from the memo.
  for (const UnicodeString& t : texts) want.push_back(Code(t));
  TQZTColorParseScope scope;
  std::vector<TQZTColorVal> first;
  for (const UnicodeString& t : texts) first.push_back(TQZTColor::ParseText(t));
  TQZTColorParseScope nested;  // shares the outer scope's memo
  // Walks the texts backwards and compares each against its own expected code. Index i below 4096
  // marks texts that the memo must return as the very same object.
  for (size_t i = texts.size(); i-- > 0;) {
    SCOPED_TRACE(StringToUtf8(texts[i]));
    ASSERT_TRUE(first[i].Complex);
    EXPECT_EQ(static_cast<TQZTColor*>(first[i].Complex.get())->ByteCode(), want[i]);
    TQZTColorVal again = TQZTColor::Parse(texts[i]);
    EXPECT_EQ(static_cast<TQZTColor*>(again.Complex.get())->ByteCode(), want[i]);
    // Remembered texts are shared; those past the memo's room are compiled anew.
    if (i < 4096) {
      EXPECT_EQ(again.Complex.get(), first[i].Complex.get());
    }
  }
}

TEST(QZTColor, SyntaxErrorsAndConversionErrors) {
  for (const char16_t* s :
       {u"", u"   ", u"Nope", u"Highlight(scWindow, 20, 30)", u"Blend(scWindow, clWhite)",
        u"Blend(scWindow, clWhite, clBlack)", u"sc_Window", u"tbPushButtonHot", u"scWindow scWindow", u"-",
        u"Highlight(", u"TextColor(scWindow)", u"\u0416", u"#FF", u"Highlight scWindow"}) {
    // Each of these texts must fail with the syntax message and never with some other error.
    try {
      TQZTColor::Parse(s);
      ADD_FAILURE() << "accepted: " << StringToUtf8(s);
    } catch (const EQZTColor& e) {
      EXPECT_EQ(e.Message(), u"Invalid color syntax");
    }
  }
  // A lone $ and a decimal too large for 32 bits are conversion errors, not syntax errors.
  EXPECT_THROW(TQZTColor::Parse(u"$"), EConvertError);
  EXPECT_THROW(TQZTColor::Parse(u"99999999999"), EConvertError);
}

TEST(QZTColor, DepthIsBounded) {
  UnicodeString s;
  // 100000 unclosed Highlight( prefixes must raise EQZTColor rather than exhaust the stack.
  for (int i = 0; i < 100000; ++i) s += u"Highlight(";
  EXPECT_THROW(TQZTColor::Parse(s), EQZTColor);
  UnicodeString ok = u"scWindow";
  // Exactly QZTColorMaxDepth nested Shadow calls are still accepted.
  for (int i = 0; i < QZTColorMaxDepth; ++i) ok = u"Shadow(" + ok + u")";
  EXPECT_NO_THROW(TQZTColor::Parse(ok));
}

TEST(QZTColor, EvaluatesAgainstTheTheme) {
  // Without a custom theme the accents are the highlight system colours.
  EXPECT_EQ(TQZTColor::Get(TQZTColor::Parse(u"Accent")), clHighlight);
  EXPECT_EQ(TQZTColor::Get(TQZTColor::Parse(u"AccentText")), clHighlightText);
  TTestTheme theme;
  ThemeGuard guard(&theme);
  EXPECT_EQ(TQZTColor::Get(TQZTColor::Parse(u"scWindow")), 0x00202020);
  // A 25% blend from 0x20 toward 0xE0 adds 0xC0 / 4 = 0x30 to each channel, giving 0x505050.
  EXPECT_EQ(TQZTColor::Get(TQZTColor::Parse(u"Blend(scWindow, sfWindowTextNormal, 25)")), 0x00505050);
  EXPECT_EQ(TQZTColor::Get(TQZTColor::Parse(u"Accent")), 0x00404040);  // scButtonFocused
  EXPECT_EQ(TQZTColor::Get(TQZTColor::Parse(u"AccentText")), 0x00C0C0C0);
  EXPECT_EQ(TQZTColor::Get(TQZTColor::Parse(u"TextColor(tbPushButtonHot)")), 0x000A0003);
  // The theme refuses fill colour, and the evaluated result is then 255.
  EXPECT_EQ(TQZTColor::Get(TQZTColor::Parse(u"FillColor(tbPushButtonHot)")), 255);
  EXPECT_EQ(TQZTColor::Get(TQZTColor::Parse(u"Highlight(scWindow, 20)")), HighlightColor(0x00202020, 20));
  EXPECT_EQ(TQZTColor::Get(TQZTColor::Parse(u"Shadow(scWindow)")), ShadowColor(0x00202020, 10));
  // The accent follows the theme name: Metro Green gives a fixed colour with the normal window
  // text colour as its text, and Carbon gives the shadowed window colour.
  theme.FName = u"Metro Green";
  EXPECT_EQ(GetAccentColor(), 0x00B0CC96);
  EXPECT_EQ(GetAccentTextColor(), 0x00E0E0E0);
  theme.FName = u"Carbon";
  EXPECT_EQ(GetAccentColor(), ShadowColor(0x00202020, 10));
  // The hook overrides the evaluated accent, and it is reset so later tests are unaffected.
  AccentColorHook = [](TColor& c) { c = clRed; };
  EXPECT_EQ(TQZTColor::Get(TQZTColor::Parse(u"Accent")), clRed);
  AccentColorHook = nullptr;
}

TEST(QZTColor, BlendColorsRoundsHalfToEvenAndClamps) {
  // 255 at 50% is 127.5, which rounds to the even 128 (0x80). Amounts outside 0..100 clamp to the
  // end colours.
  EXPECT_EQ(BlendColors(0x000000, 0x0000FF, 50), 0x000080);
  EXPECT_EQ(BlendColors(0x000000, 0x0000FF, -20), 0x000000);
  EXPECT_EQ(BlendColors(0x000000, 0x0000FF, 150), 0x0000FF);
  EXPECT_EQ(BlendColors(0x000000, 0x000001, 50), 0x000000);  // 0.5 goes to the even 0
  EXPECT_EQ(BlendColors(clWhite, clBlack, 0), clWhite);
}

TEST(QZTColor, PropSetterTakesThePendingExpression) {
  TQZTColorVal c;
  // With no pending expression the setter stores the plain colour it is given.
  TQZTColor::PropSetter(c, clRed);
  EXPECT_FALSE(c.Complex);
  EXPECT_EQ(c.Simple, clRed);
  TColor v = 0;
  // Parses the text, writes its current value into v and leaves the expression pending, so the
  // next setter call stores the expression and ignores clBlue.
  TQZTColor::BeginSetProp(u"Accent", v);
  EXPECT_EQ(v, clHighlight);
  TQZTColor::PropSetter(c, clBlue);
  TQZTColor::EndSetProp();
  ASSERT_TRUE(c.Complex);
  EXPECT_EQ(TQZTColor::Get(c), clHighlight);
  // Ending with nothing pending does nothing, so the following setter call stores plain clBlue.
  TQZTColor::EndSetProp();  // empty stack: nothing
  TQZTColor::PropSetter(c, clBlue);
  EXPECT_EQ(TQZTColor::Get(c), clBlue);
}

TEST(QZTColor, PropScopeEndsAlsoWhenTheSetterRaises) {
  TQZTColorVal c;
  try {
    TColor v = 0;
    // The scope's destructor ends the pending expression during unwinding, so nothing stays
    // pending after the throw.
    TQZTColorPropScope scope(u"Accent", v);
    TQZTColor::PropSetter(c, v);
    throw EConvertError(u"setter failed");
  } catch (const EConvertError&) {
  }
  ASSERT_TRUE(c.Complex);
  TQZTColor::PropSetter(c, clBlue);  // nothing pending any more
  EXPECT_FALSE(c.Complex);
  EXPECT_EQ(c.Simple, clBlue);
}

TEST(QZTColor, RectSides) {
  TRect r(1, 2, 3, 4);
  EXPECT_EQ(GetRectSide(r, alTop), 2);
  EXPECT_EQ(GetRectSide(r, alRight), 3);
  // alClient has no side: reading it gives 0 and setting it leaves the rectangle unchanged.
  EXPECT_EQ(GetRectSide(r, alClient), 0);
  SetRectSide(r, alBottom, 9);
  SetRectSide(r, alClient, 7);
  EXPECT_EQ(r, TRect(1, 2, 3, 9));
}

}  // namespace
}  // namespace kestrane

namespace kestrane {
namespace {

// Pixels of a white 32-bit buffer that text turned non-white, inside and outside R.
std::pair<Integer, Integer> InkInAndOut(const TQZTBuffer& B, const TRect& R) {
  // Counts pixels whose low 24 bits are no longer white, split by whether R contains them.
  Integer in = 0, out = 0;
  for (Integer y = 0; y < B.Height(); ++y)
    for (Integer x = 0; x < B.Width(); ++x)
      if ((B.ScanLine(y)[x] & 0xFFFFFF) != 0xFFFFFF) (R.Contains(TPoint(x, y)) ? in : out)++;
  return {in, out};
}

TEST(QZTStyleText, DrawsInsideTheRectangleOnly) {
  for (int mode = 0; mode < 2; ++mode) {
    TQZTBuffer b(120, 30, bf32bit);
    for (Integer y = 0; y < 30; ++y)
      for (Integer x = 0; x < 120; ++x) b.ScanLine(y)[x] = 0xFFFFFFFF;
    TCanvas* c = b.Canvas();
    c->Font()->SetColor(clBlack);
    // A transparent background means only glyph pixels change, not a filled text box.
    SetBkMode(c->Handle(), TRANSPARENT);
    TRect r(10, 5, 40, 25);
    // Mode 0 draws through StyleDrawText with an ampersand prefix, and mode 1 uses StyleTextOut at
    // 12,2 with r as the clip.
    if (mode == 0)
      StyleDrawText(c, u"A rather long caption &x", r);
    else
      StyleTextOut(c, u"A rather long caption", 12, 2, r);
    auto [in, out] = InkInAndOut(b, r);
    EXPECT_GT(in, 0) << mode;
    // Any ink outside r means the text escaped its rectangle.
    EXPECT_EQ(out, 0) << mode;
  }
}

}  // namespace
}  // namespace kestrane

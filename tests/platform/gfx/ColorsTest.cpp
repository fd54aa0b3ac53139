/*
 * Checks the colour and font helpers: system colours resolving to RGB, colours turned into text
 * and parsed back from names, decimal and hex, lightness shifts that saturate at black and white,
 * and TFont size, style and change notification.
 */
#include <gtest/gtest.h>

#include "platform/gfx/Graphics.h"
#include "platform/rtl/Exceptions.h"

namespace kestrane {
namespace {

TEST(Colors, SystemColorsResolve) {
  // clBtnFace resolves to a light grey and clWindowText to black, while plain RGB values and
  // clNone come back unchanged.
  EXPECT_EQ(ColorToRGB(clBtnFace), TColor(RGB(240, 240, 240)));
  EXPECT_EQ(ColorToRGB(clWindowText), 0);
  EXPECT_EQ(ColorToRGB(clRed), clRed);
  EXPECT_EQ(ColorToRGB(clNone), clNone);
  // Any value with the top bit set names a system colour by its low byte.
  EXPECT_EQ(ColorToRGB(TColor(0xFF00000Fu)), ColorToRGB(clBtnFace));
}

TEST(Colors, TextForms) {
  struct Case {
    TColor Color;
    const char16_t* Text;
  } cases[] = {{clWindowText, u"clWindowText"}, {clBtnFace, u"clBtnFace"},  {clNone, u"clNone"},
               {clWhite, u"clWhite"},           {0x00DF9D84, u"$00DF9D84"}, {TColor(0x8000FFFFu), u"$8000FFFF"}};
  for (const Case& c : cases) {
    EXPECT_EQ(ColorToString(c.Color), c.Text);
    EXPECT_EQ(StringToColor(c.Text), c.Color);
  }
}

TEST(Colors, StringToColorAcceptsNamesAndNumbers) {
  EXPECT_EQ(StringToColor(u"CLBTNFACE"), clBtnFace);
  EXPECT_EQ(StringToColor(u"255"), 255);
  EXPECT_EQ(StringToColor(u"-1"), -1);
  EXPECT_EQ(StringToColor(u"$ff"), 255);
  EXPECT_EQ(StringToColor(u"0x10"), 16);
  // Hex is read as 32 bits and taken as signed, so $FFFFFFFF is -1, while decimal text past the
  // signed range, such as 2147483648, throws below.
  EXPECT_EQ(StringToColor(u"$FFFFFFFF"), -1);
  for (const char16_t* bad : {u"", u"clNoSuch", u"$", u"12a", u"4294967296", u"2147483648", u"-"}) {
    EXPECT_THROW(StringToColor(bad), EConvertError) << std::u16string(bad).size();
  }
  TColor c = 7;
  // Without the cl prefix this is not a known name: IdentToColor returns false and leaves c at its
  // old value.
  EXPECT_FALSE(IdentToColor(u"Window", c));
  EXPECT_EQ(c, 7);
}

TEST(Colors, LightnessShift) {
  // A shift of 240 saturates, taking black all the way to white and white all the way to black.
  EXPECT_EQ(GetHighLightColor(clBlack, 240), clWhite);
  EXPECT_EQ(GetShadowColor(clWhite, -240), clBlack);
  EXPECT_EQ(GetHighLightColor(clWhite, 10), clWhite);
  // Grey stays grey, a shift of zero keeps the colour.
  TColor g = GetShadowColor(clSilver, -20);
  EXPECT_EQ(GetRValue(g), GetGValue(g));
  EXPECT_EQ(GetGValue(g), GetBValue(g));
  EXPECT_LT(GetRValue(g), 0xC0);
  for (TColor c : {clRed, clNavy, TColor(0x00DF9D84), clMoneyGreen}) EXPECT_EQ(GetHighLightColor(c, 0), c);
  TColor lighter = GetHighLightColor(clNavy, 30);
  EXPECT_GT(GetBValue(lighter), 0x80);
}

TEST(Font, SizeHeightStyleAndChange) {
  TFont f;
  int changes = 0;
  f.SetOnChange([&](TObject*) { ++changes; });
  f.SetSize(10);
  EXPECT_EQ(f.Height(), -13);
  EXPECT_EQ(f.Size(), 10);
  // Setting the same size again does not fire OnChange, so the count stays at 1.
  f.SetSize(10);
  EXPECT_EQ(changes, 1);
  f.SetStyle({fsBold, fsUnderline});
  EXPECT_TRUE(f.Style().Contains(fsBold));
  EXPECT_FALSE(f.Style().Contains(fsItalic));
  EXPECT_EQ(f.Style() - TFontStyles{fsBold}, TFontStyles{fsUnderline});
  TFont g;
  g.SetName(u"DejaVu Sans");
  g.SetColor(clRed);
  g.SetOrientation(2700);
  f.Assign(&g);
  EXPECT_EQ(f.Name(), u"DejaVu Sans");
  EXPECT_EQ(f.Color(), clRed);
  EXPECT_EQ(f.Orientation(), 2700);
  EXPECT_EQ(f.Height(), g.Height());
  EXPECT_TRUE(f.Style().Empty());
  // SetStyle makes the count 2 and Assign makes it 3, so Assign fires one notification even though
  // it copies several properties, style included (g's is empty).
  EXPECT_EQ(changes, 3);
}

}  // namespace
}  // namespace kestrane

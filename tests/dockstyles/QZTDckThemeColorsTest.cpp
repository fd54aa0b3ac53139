/*
 * Tests the theme colour vocabulary and how colour expressions are evaluated. Code compiles a name
 * to bytes: 2 and an ordinal for a style colour, 3 and an ordinal for a style font, and 4 for an
 * element colour. TQZTColor::Parse and Get are then checked under the plain theme and under a dark
 * custom style, which TStyleGuard switches on for one scope.
 */
#include <gtest/gtest.h>

#include <set>

#include "dockstyles/QZTDckStyles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "tests/dockstyles/StyleTestKit.h"

namespace kestrane {
namespace {

using styletest::Code;

// Element, part as four little-endian bytes, then colour. For example part 0x0102 gives 02 01 00
// 00.
std::vector<Byte> ElemCode(TThemedElement E, Integer P, TElementColor C) {
  auto u = static_cast<Cardinal>(P);
  return {4, Byte(E), Byte(u), Byte(u >> 8), Byte(u >> 16), Byte(u >> 24), Byte(C)};
}

// Restores the Windows style on scope exit, even when an assertion inside fails.
struct TStyleGuard {
  explicit TStyleGuard(const UnicodeString& AName) { EXPECT_TRUE(TStyleManager::TrySetStyle(AName, false)); }
  ~TStyleGuard() { TStyleManager::TrySetStyle(u"Windows", false); }
};

// Every value name of the theme vocabulary is a known identifier that
// compiles to its own ordinal; with the five operator words they make 1,190
// distinct keys.
TEST(QZTThemeColors, EveryThemeIdentifierIsKnown) {
  // The set is lowercased, so names that differ only in case count once.
  std::set<UnicodeString> keys = {u"highlight", u"shadow", u"blend", u"accent", u"accenttext"};
  const auto& styleColors = TypeInfo<TStyleColor>()->EnumNames;
  for (size_t i = 0; i < styleColors.size(); ++i) {
    EXPECT_EQ(Code(styleColors[i]), (std::vector<Byte>{2, Byte(i)}));
    keys.insert(LowerCase(styleColors[i]));
  }
  const auto& fonts = TypeInfo<TStyleFont>()->EnumNames;
  for (size_t i = 0; i < fonts.size(); ++i) {
    EXPECT_EQ(Code(fonts[i]), (std::vector<Byte>{3, Byte(i)}));
    keys.insert(LowerCase(fonts[i]));
  }
  const auto& elemColors = TypeInfo<TElementColor>()->EnumNames;
  for (size_t i = 0; i < elemColors.size(); ++i) {
    // Drops the "ec" prefix, so ecFillColor is written FillColor in expressions.
    UnicodeString name = elemColors[i].substr(2);
    EXPECT_EQ(Code(name + u"(tbPushButtonHot)"), ElemCode(teButton, tbPushButtonHot, TElementColor(i)));
    keys.insert(LowerCase(name));
  }
  for (Integer e = 0; e < ThemedElementCount; ++e) {
    const auto& parts = ThemedPartTypeInfo(TThemedElement(e))->EnumNames;
    for (size_t p = 0; p < parts.size(); ++p) {
      ASSERT_EQ(Code(u"FillColor(" + parts[p] + u")"), ElemCode(TThemedElement(e), Integer(p), ecFillColor))
          << StringToUtf8(parts[p]);
      keys.insert(LowerCase(parts[p]));
    }
  }
  EXPECT_EQ(keys.size(), 1190u);
  // An all-uppercase spelling compiles to the same bytes.
  EXPECT_EQ(Code(u"TEXTCOLOR(TTVTREEITEMSELECTED)"), ElemCode(teTreeview, ttvTreeItemSelected, ecTextColor));
}

// The dock style that follows the look and feel: its expressions give other
// colours under a dark theme, the theme's own.
TEST(QZTThemeColors, ExpressionsFollowTheActiveTheme) {
  // Parsed once and evaluated by each Get, so the same value follows whichever theme is active.
  TQZTColorVal tabText = TQZTColor::Parse(u"Blend(scEdit, sfEditBoxTextNormal, 50)");
  TQZTColorVal accent = TQZTColor::Parse(u"Shadow(Accent, 25)");
  TQZTColorVal button = TQZTColor::Parse(u"FillColor(tbPushButtonNormal)");
  TColor plainText = TQZTColor::Get(tabText);
  TColor plainAccent = TQZTColor::Get(accent);
  EXPECT_EQ(plainText, BlendColors(clWindow, clWindowText, 50));
  EXPECT_EQ(plainAccent, ShadowColor(clHighlight, 25));
  EXPECT_FALSE(ActiveThemeColors()->IsCustomStyleActive());
  EXPECT_EQ(ActiveThemeColors()->Name(), u"Windows");
  {
    TStyleGuard dark(u"Graphite");
    TCustomStyleServices* s = StyleServices();
    EXPECT_TRUE(ActiveThemeColors()->IsCustomStyleActive());
    EXPECT_EQ(ActiveThemeColors()->Name(), u"Graphite");
    TColor text = TQZTColor::Get(tabText);
    EXPECT_NE(text, plainText);
    EXPECT_EQ(text, BlendColors(s->GetStyleColor(scEdit), s->GetStyleFontColor(sfEditBoxTextNormal), 50));
    // Accent means clHighlight under the plain theme but scButtonFocused under a custom style.
    EXPECT_EQ(TQZTColor::Get(accent), ShadowColor(s->GetStyleColor(scButtonFocused), 25));
    TColor fill = 0;
    ASSERT_TRUE(s->GetElementColor(s->GetElementDetails(tbPushButtonNormal), ecFillColor, fill));
    EXPECT_EQ(TQZTColor::Get(button), fill);
    // TColor keeps red in its low byte, so the face's red is below half.
    EXPECT_LT(fill & 0xFF, 0x80);  // a dark face
  }
  // Once the guard restores Windows, the plain colour returns.
  EXPECT_EQ(TQZTColor::Get(tabText), plainText);
}

}  // namespace
}  // namespace kestrane

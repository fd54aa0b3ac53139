/*
 * Tests the theme layer. It checks the enumeration type info for style colours, font colours,
 * element colours and element parts. It checks the named style list, in which "Windows" comes
 * first and is the default, and it requires every style to answer every colour query with a plain
 * RGB value. It also covers the refusal of out-of-range element queries, and style switching with
 * its observers and error hook. Tests that switch styles hold a TStyleGuard, so the next test
 * starts on "Windows" again.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Themes.h"

namespace kestrane {
namespace {

// Leaves "Windows" active whatever a test switched to.
struct TStyleGuard {
  // The destructor also runs when an ASSERT leaves the test early, so a failed test never leaves a
  // custom style active. Passing false means a failure here reaches no error hook.
  ~TStyleGuard() { TStyleManager::TrySetStyle(u"Windows", false); }
};

// Accepts only 0 to 0xFFFFFF, so any negative value, or one with bits above the low three bytes,
// fails.
bool IsPlainRgb(TColor C) { return C >= 0 && C <= 0xFFFFFF; }

TEST(Themes, EnumerationsAreListedByName) {
  EXPECT_EQ(TypeInfo<TStyleColor>()->EnumNames.size(), 30u);
  EXPECT_EQ(GetEnumName(TypeInfo<TStyleColor>(), scWindow), u"scWindow");
  // There are 30 names and scWindow is 29, so it is the last entry.
  EXPECT_EQ(Integer(scWindow), 29);
  EXPECT_EQ(TypeInfo<TStyleFont>()->EnumNames.size(), 85u);
  EXPECT_EQ(TypeInfo<TElementColor>()->EnumNames.size(), 27u);
  EXPECT_EQ(TypeInfo<TThemedElement>()->EnumNames.size(), 42u);
  for (const UnicodeString& n : TypeInfo<TElementColor>()->EnumNames) EXPECT_EQ(n.substr(0, 2), u"ec");
  // Every element has its own part enumeration, whose names are unique
  // across all of them (a colour expression names a part without its element).
  std::set<UnicodeString> parts;
  size_t total = 0;
  for (Integer e = 0; e < ThemedElementCount; ++e) {
    PTypeInfo t = ThemedPartTypeInfo(TThemedElement(e));
    ASSERT_NE(t, nullptr);
    EXPECT_GE(ThemedPartCount(TThemedElement(e)), 3);
    total += t->EnumNames.size();
    // Names are lowercased first, so two names that differ only in case count as one and make the
    // size check below fail.
    for (const UnicodeString& n : t->EnumNames) parts.insert(LowerCase(n));
  }
  // The set equals the running total only if no part name repeats across all elements.
  EXPECT_EQ(parts.size(), total);
  EXPECT_EQ(total, 1043u);
  EXPECT_EQ(ThemedPartTypeInfo(teButton), TypeInfo<TThemedButton>());
  EXPECT_EQ(ThemedPartTypeInfo(teTextLabel), TypeInfo<TThemedTextLabel>());
  // Given only a part value, the element is found from it, and Part holds that value's ordinal.
  TThemedElementDetails d = TCustomStyleServices::GetElementDetails(ttvTreeItemSelected);
  EXPECT_EQ(d.Element, teTreeview);
  EXPECT_EQ(d.Part, Integer(ttvTreeItemSelected));
}

TEST(Themes, NamesAndDefault) {
  std::vector<UnicodeString> names = TStyleManager::StyleNames();
  ASSERT_GE(names.size(), 6u);
  EXPECT_EQ(names.front(), u"Windows");
  EXPECT_EQ(StyleServices()->Name(), u"Windows");
  EXPECT_FALSE(TStyleManager::IsCustomStyleActive());
  EXPECT_TRUE(StyleServices()->Enabled());
  // "Windows" answers from the system colours.
  EXPECT_EQ(StyleServices()->GetStyleColor(scEdit), ColorToRGB(clWindow));
  EXPECT_EQ(StyleServices()->GetStyleFontColor(sfEditBoxTextNormal), ColorToRGB(clWindowText));
  EXPECT_EQ(StyleServices()->GetSystemColor(clBtnFace), ColorToRGB(clBtnFace));
  // A colour that is not a system colour passes through unchanged.
  EXPECT_EQ(StyleServices()->GetSystemColor(clRed), clRed);
}

// Every theme answers every style colour, font colour and element colour of
// every part with a plain colour, and the answers make sense: text differs
// from what it stands on, a disabled text differs from the normal one.
TEST(Themes, EveryThemeAnswersEveryColour) {
  Integer dark = 0, light = 0;
  for (const UnicodeString& name : TStyleManager::StyleNames()) {
    SCOPED_TRACE(StringToUtf8(name));
    TCustomStyleServices* s = TStyleManager::Style(name);
    ASSERT_NE(s, nullptr);
    // Only "Windows" is not custom.
    EXPECT_EQ(s->IsCustom(), name != u"Windows");
    for (Integer c = 0; c < StyleColorCount; ++c) {
      EXPECT_TRUE(IsPlainRgb(s->GetStyleColor(TStyleColor(c)))) << c;
      if (s->IsCustom()) {
        // For custom styles a zero flags an unfilled table entry, so no custom style colour may be
        // pure black.
        EXPECT_NE(s->GetStyleColor(TStyleColor(c)), 0) << c;  // no table gap
      }
    }
    for (Integer c = 0; c < StyleFontCount; ++c) EXPECT_TRUE(IsPlainRgb(s->GetStyleFontColor(TStyleFont(c)))) << c;
    for (Integer e = 0; e < ThemedElementCount; ++e)
      for (Integer p = 0; p < ThemedPartCount(TThemedElement(e)); ++p)
        for (Integer c = 0; c < ElementColorCount; ++c) {
          // The preset -1 is not plain RGB, so a call that returns true without writing the colour
          // fails the check below.
          TColor color = -1;
          ASSERT_TRUE(s->GetElementColor({TThemedElement(e), p}, TElementColor(c), color)) << e << " " << p;
          EXPECT_TRUE(IsPlainRgb(color));
        }
    for (TColor sys : {clBtnFace, clWindow, clWindowText, clHighlight, clMenuBar, clInfoBk})
      EXPECT_TRUE(IsPlainRgb(s->GetSystemColor(sys)));
    EXPECT_NE(s->GetStyleColor(scEdit), s->GetStyleFontColor(sfEditBoxTextNormal));
    EXPECT_NE(s->GetStyleColor(scWindow), s->GetStyleFontColor(sfWindowTextNormal));
    EXPECT_NE(s->GetStyleFontColor(sfButtonTextNormal), s->GetStyleFontColor(sfButtonTextDisabled));
    EXPECT_NE(s->GetStyleColor(scButtonFocused), s->GetStyleFontColor(sfButtonTextFocused));
    TColor fill = 0, text = 0, selFill = 0;
    ASSERT_TRUE(s->GetElementColor(s->GetElementDetails(ttvTreeItemNormal), ecFillColor, fill));
    ASSERT_TRUE(s->GetElementColor(s->GetElementDetails(ttvTreeItemNormal), ecTextColor, text));
    ASSERT_TRUE(s->GetElementColor(s->GetElementDetails(ttvTreeItemSelected), ecFillColor, selFill));
    EXPECT_NE(fill, text);
    EXPECT_NE(fill, selFill);
    if (s->IsCustom()) {
      // Custom styles answer system colours from their own style colours.
      EXPECT_EQ(s->GetSystemColor(clBtnFace), s->GetStyleColor(scWindow));
      EXPECT_EQ(s->GetSystemColor(clWindow), s->GetStyleColor(scEdit));
      TColor w = s->GetStyleColor(scWindow);
      // This sums the three channels and compares the sum with 384. For example, 0x202020 sums to
      // 96 and counts as dark.
      Integer luma = (w & 0xFF) + (w >> 8 & 0xFF) + (w >> 16 & 0xFF);
      ++(luma < 3 * 128 ? dark : light);
    }
  }
  // At least two dark and two light custom styles must exist.
  EXPECT_GE(dark, 2);
  EXPECT_GE(light, 2);
}

TEST(Themes, ElementColorRefusesPartsOutsideTheEnumeration) {
  TColor c = 123;
  // Each call is out of range in one field: the part one past the last, part -1, the element one
  // past the last, and the colour one past the last.
  EXPECT_FALSE(StyleServices()->GetElementColor({teButton, ThemedPartCount(teButton)}, ecFillColor, c));
  EXPECT_FALSE(StyleServices()->GetElementColor({teButton, -1}, ecFillColor, c));
  EXPECT_FALSE(StyleServices()->GetElementColor({TThemedElement(ThemedElementCount), 0}, ecFillColor, c));
  EXPECT_FALSE(StyleServices()->GetElementColor({teButton, 2}, TElementColor(ElementColorCount), c));
  // Refused calls leave the output untouched.
  EXPECT_EQ(c, 123);
}

TEST(Themes, SwitchNotifiesOnceAndChangesAnswers) {
  TStyleGuard guard;
  Integer calls = 0;
  UnicodeString seen;
  Integer id = TStyleManager::AddStyleObserver([&] {
    ++calls;
    seen = StyleServices()->Name();
  });
  TColor before = StyleServices()->GetStyleColor(scWindow);
  ASSERT_TRUE(TStyleManager::TrySetStyle(u"Graphite"));
  EXPECT_EQ(calls, 1);
  // The observer runs after the switch, so StyleServices already answers with the new style.
  EXPECT_EQ(seen, u"Graphite");  // observers see the new theme
  EXPECT_TRUE(TStyleManager::IsCustomStyleActive());
  EXPECT_EQ(TStyleManager::ActiveStyle()->Name(), u"Graphite");
  EXPECT_NE(StyleServices()->GetStyleColor(scWindow), before);
  // Choosing the active style again succeeds but sends no notice.
  EXPECT_TRUE(TStyleManager::TrySetStyle(u"Graphite"));  // already active: no notice
  EXPECT_EQ(calls, 1);
  TStyleManager::RemoveStyleObserver(id);
  ASSERT_TRUE(TStyleManager::TrySetStyle(u"Windows"));
  // A removed observer is not called again.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(StyleServices()->GetStyleColor(scWindow), before);
}

TEST(Themes, ObserverMayRemoveItselfWhileCalled) {
  TStyleGuard guard;
  Integer first = 0, second = 0, id1 = 0;
  id1 = TStyleManager::AddStyleObserver([&] {
    ++first;
    // Removal inside the callback takes effect by the next switch, so first stays at 1 while
    // second reaches 2.
    TStyleManager::RemoveStyleObserver(id1);
  });
  Integer id2 = TStyleManager::AddStyleObserver([&] { ++second; });
  TStyleManager::TrySetStyle(u"Linen");
  TStyleManager::TrySetStyle(u"Midnight");
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  TStyleManager::RemoveStyleObserver(id2);
}

TEST(Themes, UnknownStyleIsRefused) {
  TStyleGuard guard;
  ASSERT_TRUE(TStyleManager::TrySetStyle(u"Meadow"));
  Integer calls = 0;
  Integer id = TStyleManager::AddStyleObserver([&] { ++calls; });
  UnicodeString message;
  TStyleManager::StyleErrorHook = [&](const UnicodeString& m) { message = m; };
  // Lookup matches exact names only: a different case or a trailing space is refused. With false,
  // the hook is not called.
  for (const char16_t* bad : {u"Nope", u"", u"meadow", u"Windows "}) {
    EXPECT_FALSE(TStyleManager::TrySetStyle(bad, false));
    EXPECT_TRUE(message.empty());
  }
  EXPECT_FALSE(TStyleManager::TrySetStyle(u"Nope", true));
  EXPECT_EQ(message, u"Style 'Nope' not found.");
  TStyleManager::StyleErrorHook = nullptr;
  // A refusal with no hook set still just returns false.
  EXPECT_FALSE(TStyleManager::TrySetStyle(u"Nope", true));  // no hook: nothing shown
  // Failed switches keep the previous style active and notify no observer.
  EXPECT_EQ(StyleServices()->Name(), u"Meadow");
  EXPECT_EQ(calls, 0);
  TStyleManager::RemoveStyleObserver(id);
}

}  // namespace
}  // namespace kestrane

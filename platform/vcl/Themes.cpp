/*
 * Works out every colour a theme answers and keeps the process-wide list of themes, the active one
 * and the observers told of a switch. Element colours come in three steps: the part's enum value
 * name is read into a state, the element's look and that state pick fill, text and border from a
 * palette, and the asked colour kind is taken or mixed from those. "Windows" builds its palette
 * from the system colours at each call. The palette themes fill their style, font and system
 * colour tables once, in the constructor. TrySetStyle changes the active theme and then calls each
 * observer.
 */
#include "platform/vcl/Themes.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/rtl/ProcessState.h"

namespace kestrane {

// --- Part enumerations ----------------------------------------------------------------

namespace {

// Built on first call. The X-macro writes one entry per part enumeration, in the order
// KESTRANE_FOR_EACH_THEMED_PART lists them. Lookups by element value therefore rely on that list
// following the element order.
const std::array<PTypeInfo, ThemedElementCount>& PartTypes() {
  static const std::array<PTypeInfo, ThemedElementCount> types = [] {
    std::array<PTypeInfo, ThemedElementCount> t{};
    Integer i = 0;
#define KESTRANE_PART_TYPE(Enum) t[i++] = TypeInfo<Enum>();
    KESTRANE_FOR_EACH_THEMED_PART(KESTRANE_PART_TYPE)
#undef KESTRANE_PART_TYPE
    return t;
  }();
  return types;
}

}  // namespace

// Any element at or above ThemedElementCount yields nullptr rather than reading past the table.
PTypeInfo ThemedPartTypeInfo(TThemedElement AElement) {
  return AElement < ThemedElementCount ? PartTypes()[AElement] : nullptr;
}

// Counts the part enumeration's value names. It returns 0 for an element out of range, so
// GetElementColor then rejects every part of it.
Integer ThemedPartCount(TThemedElement AElement) {
  PTypeInfo t = ThemedPartTypeInfo(AElement);
  return t ? static_cast<Integer>(t->EnumNames.size()) : 0;
}

// --- Colour arithmetic ------------------------------------------------------------------

namespace {

// Red goes in the low byte, blue in the third. For example, Rgb(0, 120, 215) is 0xD77800. Each
// channel must be 0..255, or it spills into the next one.
constexpr TColor Rgb(int R, int G, int B) { return TColor(R | G << 8 | B << 16); }

// APercent of B mixed into A, per channel.
TColor Mix(TColor A, TColor B, int APercent) {
  TColor r = 0;
  // Only the three colour bytes are mixed. The high byte of the result is always zero, so the
  // result is a plain RGB value even if an input carried a flag there.
  for (int shift = 0; shift < 24; shift += 8) {
    int a = (A >> shift) & 0xFF, b = (B >> shift) & 0xFF;
    // Adding 50 rounds halves up. For example, a=200, b=100 at 25% gives (15000+2500+50)/100 =
    // 175.
    r |= ((a * (100 - APercent) + b * APercent + 50) / 100) << shift;
  }
  return r;
}

bool Contains(std::u16string_view S, std::u16string_view APart) { return S.find(APart) != S.npos; }
// The size test comes first because substr throws when its start is past the end.
bool EndsWith(std::u16string_view S, std::u16string_view ASuffix) {
  return S.size() >= ASuffix.size() && S.substr(S.size() - ASuffix.size()) == ASuffix;
}

// --- Element parts: the state each part shows -----------------------------------------------

enum TPartState : uint8_t { psNormal, psHot, psPressed, psDisabled, psSelected, psFocused, psInactive };

// The tests run in a fixed priority order, and the first match wins. Disabled beats every other
// word, and a name ending in "CheckedHot" is Selected rather than Hot.
TPartState StateOfName(std::u16string_view N) {
  if (Contains(N, u"Disabled")) return psDisabled;
  // This must come before the "Active" test below, since "Inactive" contains "Active".
  if (Contains(N, u"Inactive")) return psInactive;
  if (EndsWith(N, u"Pressed") || EndsWith(N, u"Pushed")) return psPressed;
  bool checked = Contains(N, u"Checked") && !Contains(N, u"Unchecked");
  if (Contains(N, u"Selected") || checked || Contains(N, u"Active") || Contains(N, u"Today") ||
      Contains(N, u"Current") || Contains(N, u"Opened") || Contains(N, u"Expanded"))
    return psSelected;
  // Hot and Hover count only as suffixes, while Defaulted counts anywhere in the name.
  if (EndsWith(N, u"Hot") || EndsWith(N, u"Hover")) return psHot;
  if (EndsWith(N, u"Focused") || Contains(N, u"Defaulted")) return psFocused;
  return psNormal;
}

// States of every part of every element, worked out once from the value names.
const std::vector<TPartState>& PartStates(TThemedElement AElement) {
  // The table is filled once, on first use, with one state per enum value name, in declaration
  // order, so a part value indexes its own state. Callers must pass an element below
  // ThemedElementCount. Inside the loop ThemedPartTypeInfo cannot be null because e is in range.
  static const std::array<std::vector<TPartState>, ThemedElementCount> states = [] {
    std::array<std::vector<TPartState>, ThemedElementCount> s;
    for (Integer e = 0; e < ThemedElementCount; ++e)
      for (const UnicodeString& name : ThemedPartTypeInfo(TThemedElement(e))->EnumNames)
        s[e].push_back(StateOfName(name));
    return s;
  }();
  return states[AElement];
}

// What an element looks like: a face, a content area, a menu, a caption, a
// tab, a hint or a plain panel.
enum TElementLook : uint8_t { elFace, elContent, elMenu, elCaption, elTab, elHint, elPanel };

// Every element not named here, teButton among them, takes the face look.
TElementLook LookOf(TThemedElement E) {
  switch (E) {
    case teEdit:
    case teComboBox:
    case teDatePicker:
    case teListView:
    case teTreeview:
    case teCheckListBox:
    case teGrid:
    case teMonthCal:
      return elContent;
    case teMenu:
      return elMenu;
    case teWindow:
      return elCaption;
    case teTab:
    case teTabSet:
      return elTab;
    case teToolTip:
    case teHint:
    case teFlyOut:
      return elHint;
    case tePanel:
    case teStatus:
    case teTaskBand:
    case teTaskBar:
    case teTaskDialog:
    case teStartPanel:
    case teTrayNotify:
    case teProgress:
    case teTextStyle:
    case teTextLabel:
    case teLink:
    case teClock:
      return elPanel;
    default:
      return elFace;
  }
}

// The three colours one part of one element shows in one state; ElementColorOf derives every
// element colour kind from them.
struct TPartColors {
  TColor Fill, Text, Border;
};

// Starts from the face colours; each look then sets its own base and adjusts it for the state. For
// example, a hot face part in Glacier fills with Hot, and its border mixes Border (160,180,205)
// with Accent (0,120,215) at 50%, giving (80,150,210).
TPartColors PartColors(const TThemePalette& P, TThemedElement E, TPartState S) {
  TPartColors c{P.Face, P.FaceText, P.Border};
  switch (LookOf(E)) {
    case elFace:
    case elTab:
      switch (S) {
        case psHot:
          c.Fill = P.Hot;
          c.Border = Mix(P.Border, P.Accent, 50);
          break;
        case psPressed:
          c.Fill = P.Pressed;
          break;
        case psDisabled:
          c = {P.Disabled, P.DisabledText, Mix(P.Border, P.Disabled, 50)};
          break;
        case psSelected:
          // A selected tab takes the content colours, while a selected face part gets a quarter of
          // the accent over the face and an accent border.
          c = LookOf(E) == elTab ? TPartColors{P.Content, P.Text, P.Border}
                                 : TPartColors{Mix(P.Face, P.Accent, 25), P.FaceText, P.Accent};
          break;
        case psFocused:
          c = {P.Accent, P.AccentText, P.Accent};
          break;
        case psInactive:
          c.Text = P.DisabledText;
          break;
        case psNormal:
          break;
      }
      break;
    case elContent:
      c = {P.Content, P.Text, P.Border};
      switch (S) {
        case psHot:
          c.Fill = Mix(P.Content, P.Selection, 15);
          break;
        case psPressed:
        case psSelected:
          c = {P.Selection, P.SelectionText, P.Selection};
          break;
        case psDisabled:
          c = {P.Disabled, P.DisabledText, Mix(P.Border, P.Disabled, 50)};
          break;
        case psFocused:
          c.Border = P.Accent;
          break;
        case psInactive:
          c.Text = P.DisabledText;
          break;
        case psNormal:
          break;
      }
      break;
    case elMenu:
      c = {P.Menu, P.MenuText, P.Border};
      // Hot, selected, pressed and focused menu parts all show the selection colours.
      if (S == psHot || S == psSelected || S == psPressed || S == psFocused)
        c = {P.Selection, P.SelectionText, P.Selection};
      if (S == psDisabled || S == psInactive) c.Text = P.DisabledText;
      break;
    case elCaption:
      c = {P.Caption, P.CaptionText, P.Border};
      switch (S) {
        case psInactive:
          c = {P.InactiveCaption, P.InactiveCaptionText, P.Border};
          break;
        case psDisabled:
          c = {P.InactiveCaption, P.DisabledText, P.Border};
          break;
        case psHot:
          c.Fill = Mix(P.Caption, P.CaptionText, 15);
          break;
        case psPressed:
          c.Fill = Mix(P.Caption, P.CaptionText, 30);
          break;
        // Normal, selected and focused caption parts keep the active caption colours.
        default:
          break;
      }
      break;
    case elHint:
      // The hint border is 60% of the hint background mixed into the hint text colour.
      c = {P.HintBack, P.HintText, Mix(P.HintText, P.HintBack, 60)};
      if (S == psHot || S == psPressed) c.Text = P.Link;
      if (S == psDisabled) c.Text = P.DisabledText;
      break;
    case elPanel:
      c = {P.Panel, P.Text, P.Border};
      switch (S) {
        case psHot:
          c.Fill = P.Hot;
          break;
        case psPressed:
          c.Fill = P.Pressed;
          break;
        case psDisabled:
          c = {P.Disabled, P.DisabledText, Mix(P.Border, P.Disabled, 50)};
          break;
        case psSelected:
          c = {P.Selection, P.SelectionText, P.Selection};
          break;
        case psFocused:
          c.Border = P.Accent;
          break;
        case psInactive:
          c.Text = P.DisabledText;
          break;
        case psNormal:
          break;
      }
      // This runs after the state switch, so it overrides the text the switch chose, selection
      // text included. Normal link text is Link; in Glacier, a hot link mixes Text (25,35,50) into
      // Link (0,90,180) at 30%, giving (8,74,141).
      if (E == teLink && S != psDisabled) c.Text = S == psNormal ? P.Link : Mix(P.Link, P.Text, 30);
      break;
  }
  return c;
}

// Kinds that describe the part itself come from the part colours. Edge, shadow, accent and hint
// kinds come from the palette, some mixed with the part fill.
TColor ElementColorOf(const TThemePalette& P, const TPartColors& c, TElementColor C) {
  switch (C) {
    case ecBorderColor:
      return c.Border;
    case ecFillColor:
    case ecEdgeFillColor:
    case ecTransparentColor:
    case ecTextBorderColor:
      return c.Fill;
    case ecTextColor:
    case ecGlyphTextColor:
      return c.Text;
    case ecEdgeLightColor:
      return P.Light;
    case ecEdgeHighlightColor:
      return Mix(c.Fill, P.Light, 50);
    case ecEdgeShadowColor:
    case ecShadowColor:
      return P.Shadow;
    case ecEdgeDkShadowColor:
      return Mix(P.Shadow, P.Text, 50);
    case ecGradientColor1:
      return Mix(c.Fill, P.Light, 25);
    case ecGradientColor2:
      return Mix(c.Fill, P.Shadow, 25);
    case ecAccentColor1:
    case ecGlowColor:
    case ecAccentColorHint:
    case ecHeadingColor:
      return P.Accent;
    case ecAccentColor2:
      return Mix(P.Accent, P.Light, 30);
    case ecAccentColor3:
      return Mix(P.Accent, P.Shadow, 30);
    case ecAccentColor4:
      return Mix(P.Accent, c.Fill, 50);
    case ecAccentColor5:
    case ecGlowTextColor:
    case ecHeadingTextColor:
      return P.AccentText;
    case ecTextShadowColor:
      return Mix(c.Fill, P.Shadow, 50);
    case ecFillColorHint:
      return P.HintBack;
    case ecBorderColorHint:
      return Mix(P.HintText, P.HintBack, 60);
  }
  // Reached for an element colour value the switch does not name; the fill is the answer.
  return c.Fill;
}

}  // namespace

// Each call takes a fresh palette copy, so for "Windows" the answer follows the system colours at
// the time of the call.
bool TCustomStyleServices::GetElementColor(const TThemedElementDetails& ADetails, TElementColor C,
                                           TColor& AColor) const {
  // The part is checked against its element's part count, so the state lookup below stays in
  // range. On any failure AColor is left as it was.
  if (ADetails.Element >= ThemedElementCount || C >= ElementColorCount || ADetails.Part < 0 ||
      ADetails.Part >= ThemedPartCount(ADetails.Element))
    return false;
  TThemePalette p = Palette();
  TPartState s = PartStates(ADetails.Element)[size_t(ADetails.Part)];
  AColor = ElementColorOf(p, PartColors(p, ADetails.Element, s), C);
  return true;
}

// --- The "Windows" look: the system colours ---------------------------------------------------

namespace {

// Resolves a system colour constant to the RGB value the system reports at this moment.
TColor Sys(TColor C) { return ColorToRGB(C); }

// The non-custom "Windows" look. It stores no colours: every answer is read from the system
// colours when asked.
class TSystemStyle final : public TCustomStyleServices {
 public:
  TSystemStyle() : TCustomStyleServices(u"Windows", false) {}

  // Frames use the window frame colour, content controls use clWindow, the focused button uses
  // clHighlight, and hints use clInfoBk. Every other style colour is the button face.
  TColor GetStyleColor(TStyleColor C) const override {
    switch (C) {
      case scBorder:
        return Sys(clWindowFrame);
      case scWindow:
      case scEdit:
      case scListBox:
      case scListView:
      case scTreeView:
      case scComboBox:
      case scGrid:
        return Sys(clWindow);
      case scButtonFocused:
        return Sys(clHighlight);
      case scHintGradientBase:
      case scHintGradientEnd:
        return Sys(clInfoBk);
      default:
        return Sys(clBtnFace);
    }
  }

  // Chooses by the font enum's value name, testing the Disabled suffix before Selected. The one
  // excluded Selected name falls through to the window text colour.
  TColor GetStyleFontColor(TStyleFont C) const override {
    const UnicodeString& name = TypeInfo<TStyleFont>()->EnumNames[C];
    if (EndsWith(name, u"Disabled")) return Sys(clGrayText);
    if (EndsWith(name, u"Selected") && C != sfCatgeoryButtonsCategorySelected) return Sys(clHighlightText);
    if (C == sfCaptionTextNormal || C == sfSmCaptionTextNormal) return Sys(clCaptionText);
    if (C == sfCaptionTextInactive || C == sfSmCaptionTextInactive) return Sys(clInactiveCaptionText);
    return Sys(clWindowText);
  }

  TColor GetSystemColor(TColor AColor) const override { return ColorToRGB(AColor); }

  // Hot is the face with 20% of the highlight mixed in. Pressed is the face with half the button
  // shadow mixed in.
  TThemePalette Palette() const override {
    TThemePalette p;
    p.Window = p.Panel = p.Face = p.Disabled = Sys(clBtnFace);
    p.Content = Sys(clWindow);
    p.Text = Sys(clWindowText);
    p.FaceText = Sys(clBtnText);
    p.Hot = Mix(p.Face, Sys(clHighlight), 20);
    p.Pressed = Mix(p.Face, Sys(clBtnShadow), 50);
    p.DisabledText = Sys(clGrayText);
    p.Border = Sys(clBtnShadow);
    p.Light = Sys(clBtnHighlight);
    p.Shadow = Sys(clBtnShadow);
    p.Selection = p.Accent = Sys(clHighlight);
    p.SelectionText = p.AccentText = Sys(clHighlightText);
    p.Caption = Sys(clActiveCaption);
    p.CaptionText = Sys(clCaptionText);
    p.InactiveCaption = Sys(clInactiveCaption);
    p.InactiveCaptionText = Sys(clInactiveCaptionText);
    p.Menu = Sys(clMenu);
    p.MenuText = Sys(clMenuText);
    p.HintBack = Sys(clInfoBk);
    p.HintText = Sys(clInfoText);
    p.Link = Sys(clHotLight);
    return p;
  }
};

// --- Custom themes: tables worked out from a palette --------------------------------------------

class TPaletteStyle final : public TCustomStyleServices {
 public:
  // All three tables are filled here from the palette and never change afterwards. The styleColors
  // entries follow the TStyleColor declaration order, in the groups the trailing comments name.
  // Entries missing from the initializer stay zero.
  TPaletteStyle(const UnicodeString& AName, const TThemePalette& P) : TCustomStyleServices(AName, true), FPalette(P) {
    const TColor styleColors[StyleColorCount] = {P.Border,
                                                 P.Disabled,
                                                 P.Accent,
                                                 P.Hot,
                                                 P.Face,
                                                 P.Pressed,  // scBorder .. scButtonPressed
                                                 P.Panel,
                                                 Mix(P.Panel, P.Light, 20),
                                                 P.Panel,
                                                 P.Panel,  // category buttons, panel group
                                                 P.Content,
                                                 P.Disabled,
                                                 P.Content,
                                                 P.Disabled,
                                                 P.Content,  // combo box, edit, grid
                                                 P.Window,
                                                 Mix(P.Window, P.Light, 20),
                                                 P.Window,  // generic
                                                 P.HintBack,
                                                 Mix(P.HintBack, P.Shadow, 15),  // hint
                                                 P.Content,
                                                 P.Disabled,
                                                 P.Content,  // list box, list view
                                                 P.Panel,
                                                 P.Disabled,
                                                 Mix(P.Window, P.Border, 35),  // panel, splitter
                                                 Mix(P.Panel, P.Light, 20),
                                                 P.Panel,
                                                 P.Content,
                                                 P.Window};  // tool bar, tree view, window
    std::copy(std::begin(styleColors), std::end(styleColors), FStyleColors.begin());
    // FontColorOf reads FPalette, which the member initializer list has already set by the time
    // this body runs.
    for (Integer i = 0; i < StyleFontCount; ++i) FFontColors[size_t(i)] = FontColorOf(TStyleFont(i));
    // Entries follow the Win32 COLOR_* index order, from COLOR_SCROLLBAR at 0 to COLOR_MENUBAR.
    // For example, index 15 (COLOR_BTNFACE) answers P.Window.
    FSysColors = {P.Panel,
                  P.Shadow,
                  P.Caption,
                  P.InactiveCaption,
                  P.Menu,
                  P.Content,
                  P.Border,
                  P.MenuText,
                  P.Text,
                  P.CaptionText,
                  P.Border,
                  P.Border,
                  P.Panel,
                  P.Selection,
                  P.SelectionText,
                  P.Window,
                  P.Shadow,
                  P.DisabledText,
                  P.FaceText,
                  P.InactiveCaptionText,
                  P.Light,
                  Mix(P.Shadow, P.Text, 50),
                  Mix(P.Light, P.Face, 50),
                  P.HintText,
                  P.HintBack,
                  P.Window,
                  P.Link,
                  P.Caption,
                  P.InactiveCaption,
                  P.Selection,
                  P.Menu};
  }

  // A style colour out of range answers 0, which is black.
  TColor GetStyleColor(TStyleColor C) const override { return C < StyleColorCount ? FStyleColors[C] : 0; }
  TColor GetStyleFontColor(TStyleFont C) const override { return C < StyleFontCount ? FFontColors[C] : 0; }
  // Non-negative colours are not system colours and pass through unchanged. A system colour's low
  // byte selects the table entry; for example, clBtnFace has low byte 15 and gets P.Window. An
  // index past the table falls back to the real system colour.
  TColor GetSystemColor(TColor AColor) const override {
    if (AColor >= 0) return AColor;
    size_t index = size_t(AColor & 0xFF);
    return index < FSysColors.size() ? FSysColors[index] : ColorToRGB(AColor);
  }
  TThemePalette Palette() const override { return FPalette; }

 private:
  // Text on a face (buttons, tabs, headers), on content (edits, lists), in
  // menus, on captions, or on the form and panels.
  TColor FontColorOf(TStyleFont C) const {
    // The exact-enum checks come first, then the Disabled suffix, then the menu, content, face and
    // plain groups, each of which returns on a match. The order matters because many names match
    // several groups.
    const TThemePalette& P = FPalette;
    const UnicodeString& n = TypeInfo<TStyleFont>()->EnumNames[C];
    if (C == sfButtonTextFocused) return P.AccentText;
    if (C == sfCaptionTextNormal || C == sfSmCaptionTextNormal) return P.CaptionText;
    if (C == sfCaptionTextInactive || C == sfSmCaptionTextInactive) return P.InactiveCaptionText;
    if (EndsWith(n, u"Disabled")) return P.DisabledText;
    bool menu = Contains(n, u"MenuItem");
    // A menu item name ending in "Normal" gets the menu text colour; every other menu item state
    // gets selection text.
    if (menu) return EndsWith(n, u"Normal") ? P.MenuText : P.SelectionText;
    bool content = Contains(n, u"EditBox") || Contains(n, u"ComboBox") || Contains(n, u"ListItem") ||
                   Contains(n, u"TreeItem") || C == sfGridItemNormal || C == sfGridItemSelected;
    if (content) {
      // Content text shows as selected for a Selected suffix and for the two focused list and tree
      // item fonts.
      bool selected = EndsWith(n, u"Selected") || C == sfListItemTextFocused || C == sfTreeItemTextFocused;
      return selected ? P.SelectionText : P.Text;
    }
    if (C == sfCatgeoryButtonsSelected) return P.SelectionText;
    bool face = Contains(n, u"Button") || Contains(n, u"ToolItem") || Contains(n, u"HeaderSection") ||
                Contains(n, u"GridItemFixed") || Contains(n, u"TabText") || Contains(n, u"Catgeory") ||
                Contains(n, u"CategoryPanelGroup");
    // Radio button names contain "Button", so this test sends check boxes and radio buttons back
    // to the plain Text colour.
    if (Contains(n, u"CheckBox") || Contains(n, u"RadioButton")) face = false;
    return face ? P.FaceText : P.Text;
  }

  TThemePalette FPalette;
  std::array<TColor, StyleColorCount> FStyleColors{};
  std::array<TColor, StyleFontCount> FFontColors{};
  // Sized so that every index up to COLOR_ENDCOLORS has an entry.
  std::array<TColor, COLOR_ENDCOLORS + 1> FSysColors{};
};

// The colours must come in TThemePalette member order, one per member.
TThemePalette MakePalette(std::initializer_list<TColor> AColors) {
  // In the member order of TThemePalette.
  TThemePalette p;
  TColor* fields[] = {&p.Window,
                      &p.Panel,
                      &p.Content,
                      &p.Text,
                      &p.Face,
                      &p.FaceText,
                      &p.Hot,
                      &p.Pressed,
                      &p.Disabled,
                      &p.DisabledText,
                      &p.Border,
                      &p.Light,
                      &p.Shadow,
                      &p.Selection,
                      &p.SelectionText,
                      &p.Accent,
                      &p.AccentText,
                      &p.Caption,
                      &p.CaptionText,
                      &p.InactiveCaption,
                      &p.InactiveCaptionText,
                      &p.Menu,
                      &p.MenuText,
                      &p.HintBack,
                      &p.HintText,
                      &p.Link};
  // This fails to compile if a TColor member is added to TThemePalette without a matching entry in
  // the list above.
  static_assert(sizeof(fields) / sizeof(fields[0]) * sizeof(TColor) == sizeof(TThemePalette));
  // The number of colours must equal the number of palette fields, 26.
  KESTRANE_ASSERT(AColors.size() == std::size(fields));
  size_t i = 0;
  for (TColor c : AColors) *fields[i++] = c;
  return p;
}

const TColor White = Rgb(255, 255, 255);

// The themes of our own, in menu order: three light, three dark.
std::vector<std::unique_ptr<TCustomStyleServices>> MakeThemes() {
  std::vector<std::unique_ptr<TCustomStyleServices>> t;
  // "Windows" is pushed first, so it heads StyleNames and is the active theme at start.
  t.push_back(std::make_unique<TSystemStyle>());
  // Every theme added through this lambda is a custom palette style under the given name.
  auto add = [&t](const char16_t* AName, std::initializer_list<TColor> AColors) {
    t.push_back(std::make_unique<TPaletteStyle>(AName, MakePalette(AColors)));
  };
  // clang-format off
  //   window, panel, content, text, face, face text, hot, pressed, disabled, disabled text,
  //   border, light, shadow, selection, selection text, accent, accent text, caption, caption text,
  //   inactive caption, inactive caption text, menu, menu text, hint back, hint text, link
  add(u"Linen", {Rgb(246, 243, 238), Rgb(238, 234, 226), Rgb(255, 253, 250), Rgb(40, 36, 32), Rgb(232, 227, 218),
                 Rgb(40, 36, 32), Rgb(222, 214, 200), Rgb(205, 195, 178), Rgb(238, 235, 230), Rgb(160, 154, 146),
                 Rgb(186, 176, 160), White, Rgb(168, 158, 142), Rgb(196, 120, 60), White, Rgb(180, 100, 40),
                 White, Rgb(180, 100, 40), White, Rgb(226, 220, 210), Rgb(120, 112, 100), Rgb(250, 247, 242),
                 Rgb(40, 36, 32), Rgb(255, 250, 225), Rgb(50, 45, 35), Rgb(150, 80, 20)});
  add(u"Glacier", {Rgb(240, 244, 248), Rgb(229, 236, 244), White, Rgb(25, 35, 50), Rgb(221, 230, 240),
                   Rgb(25, 35, 50), Rgb(200, 220, 242), Rgb(170, 200, 235), Rgb(236, 240, 245), Rgb(150, 160, 175),
                   Rgb(160, 180, 205), White, Rgb(150, 170, 195), Rgb(0, 110, 200), White, Rgb(0, 120, 215),
                   White, Rgb(0, 120, 215), White, Rgb(220, 228, 238), Rgb(110, 120, 135), Rgb(248, 250, 252),
                   Rgb(25, 35, 50), Rgb(245, 250, 255), Rgb(25, 35, 50), Rgb(0, 90, 180)});
  add(u"Meadow", {Rgb(242, 246, 240), Rgb(231, 238, 228), White, Rgb(30, 40, 30), Rgb(222, 232, 218),
                  Rgb(30, 40, 30), Rgb(204, 226, 196), Rgb(176, 208, 164), Rgb(237, 241, 235), Rgb(150, 162, 148),
                  Rgb(160, 184, 152), White, Rgb(150, 172, 142), Rgb(60, 140, 70), White, Rgb(50, 130, 60),
                  White, Rgb(50, 130, 60), White, Rgb(222, 232, 218), Rgb(110, 125, 108), Rgb(248, 251, 247),
                  Rgb(30, 40, 30), Rgb(250, 255, 240), Rgb(30, 40, 30), Rgb(30, 110, 50)});
  add(u"Graphite", {Rgb(45, 45, 48), Rgb(37, 37, 38), Rgb(30, 30, 30), Rgb(230, 230, 230), Rgb(62, 62, 66),
                    Rgb(235, 235, 235), Rgb(80, 80, 86), Rgb(100, 100, 108), Rgb(50, 50, 52), Rgb(120, 120, 124),
                    Rgb(85, 85, 90), Rgb(96, 96, 100), Rgb(24, 24, 26), Rgb(38, 79, 120), White, Rgb(0, 122, 204),
                    White, Rgb(30, 30, 32), Rgb(235, 235, 235), Rgb(45, 45, 48), Rgb(150, 150, 150),
                    Rgb(27, 27, 28), Rgb(230, 230, 230), Rgb(60, 60, 64), Rgb(235, 235, 235), Rgb(86, 156, 214)});
  add(u"Midnight", {Rgb(24, 30, 48), Rgb(20, 25, 40), Rgb(14, 18, 30), Rgb(220, 228, 245), Rgb(36, 46, 72),
                    Rgb(225, 232, 248), Rgb(50, 64, 100), Rgb(66, 84, 130), Rgb(28, 34, 52), Rgb(100, 110, 135),
                    Rgb(58, 72, 108), Rgb(70, 84, 120), Rgb(10, 12, 20), Rgb(60, 90, 170), White,
                    Rgb(90, 140, 255), Rgb(10, 14, 28), Rgb(16, 20, 34), Rgb(220, 228, 245), Rgb(24, 30, 48),
                    Rgb(120, 130, 155), Rgb(18, 22, 36), Rgb(220, 228, 245), Rgb(40, 50, 80), Rgb(225, 232, 248),
                    Rgb(120, 170, 255)});
  add(u"Ember", {Rgb(40, 34, 32), Rgb(33, 28, 26), Rgb(26, 22, 20), Rgb(238, 226, 214), Rgb(58, 48, 44),
                 Rgb(240, 228, 216), Rgb(78, 64, 56), Rgb(98, 80, 68), Rgb(44, 38, 36), Rgb(125, 112, 104),
                 Rgb(86, 72, 64), Rgb(96, 82, 74), Rgb(18, 14, 12), Rgb(150, 70, 20), White, Rgb(230, 120, 40),
                 Rgb(26, 18, 12), Rgb(30, 25, 23), Rgb(238, 226, 214), Rgb(40, 34, 32), Rgb(140, 128, 118),
                 Rgb(30, 25, 23), Rgb(238, 226, 214), Rgb(62, 52, 46), Rgb(240, 228, 216), Rgb(250, 160, 80)});
  // clang-format on
  return t;
}

// Themes is declared before Active, so the list is already built when Active takes its first
// entry. Observer ids come from NextObserverId.
struct TStyleState {
  std::vector<std::unique_ptr<TCustomStyleServices>> Themes = MakeThemes();
  TCustomStyleServices* Active = Themes.front().get();
  std::vector<std::pair<Integer, TStyleChangeObserver>> Observers;
  Integer NextObserverId = 0;
};

// A function-local static: MakeThemes runs on the first call of any style manager function.
TStyleState& State() {
  static TStyleState state;
  return state;
}

// This callback switches back to "Windows" without the error dialog and then clears the error
// hook.
const TProcessStateEntry kThemesState(u"Themes", TStateLayer::Vcl, [] {
  TStyleManager::TrySetStyle(u"Windows", false);
  TStyleManager::StyleErrorHook = nullptr;
});

}  // namespace

// --- Style manager ------------------------------------------------------------------------------

TCustomStyleServices* StyleServices() { return State().Active; }

// Names come back in list order: "Windows" first, then the custom themes in the order MakeThemes
// added them.
std::vector<UnicodeString> TStyleManager::StyleNames() {
  std::vector<UnicodeString> names;
  for (const auto& t : State().Themes) names.push_back(t->Name());
  return names;
}

// A linear search that compares names with ==; it returns the first theme whose name matches.
TCustomStyleServices* TStyleManager::Style(const UnicodeString& AName) {
  for (const auto& t : State().Themes)
    if (t->Name() == AName) return t.get();
  return nullptr;
}

bool TStyleManager::IsCustomStyleActive() { return State().Active->IsCustom(); }

// An unknown name leaves the active theme as it was. The message goes to StyleErrorHook only when
// a dialog was asked for and a hook is set.
bool TStyleManager::TrySetStyle(const UnicodeString& AName, bool AShowErrorDialog) {
  TCustomStyleServices* style = Style(AName);
  if (!style) {
    if (AShowErrorDialog && StyleErrorHook) StyleErrorHook(u"Style '" + AName + u"' not found.");
    return false;
  }
  TStyleState& s = State();
  // Choosing the active theme again returns true without calling any observer.
  if (style == s.Active) return true;
  // Active is set before any observer runs, so StyleServices() already answers the new theme's
  // colours inside the callbacks.
  s.Active = style;
  // Ids, not the list: an observer may add or remove observers while called.
  std::vector<Integer> ids;
  for (const auto& o : s.Observers) ids.push_back(o.first);
  for (Integer id : ids) {
    // Each id is looked up again, so an observer removed by an earlier callback is skipped.
    // Observers added during the loop are not in the id snapshot and are not called this time.
    auto it = std::find_if(s.Observers.begin(), s.Observers.end(), [id](const auto& o) { return o.first == id; });
    if (it == s.Observers.end()) continue;
    TStyleChangeObserver observer = it->second;  // a copy survives its own removal
    observer();
  }
  return true;
}

Integer TStyleManager::AddStyleObserver(TStyleChangeObserver AObserver) {
  TStyleState& s = State();
  // The counter is incremented before use, so the first id is 1, and an id is never handed out
  // twice.
  Integer id = ++s.NextObserverId;
  s.Observers.emplace_back(id, std::move(AObserver));
  return id;
}

void TStyleManager::RemoveStyleObserver(Integer AId) {
  auto& o = State().Observers;
  // Removes every entry with that id; an unknown id changes nothing.
  o.erase(std::remove_if(o.begin(), o.end(), [AId](const auto& e) { return e.first == AId; }), o.end());
}

}  // namespace kestrane

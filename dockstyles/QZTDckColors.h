#pragma once
// Style colours: a colour is either a plain TColor or a compiled expression
// ("Blend(Accent, clWhite, 10)", "Highlight(scWindow, 20)") evaluated at
// every paint against the active look-and-feel theme, so a style follows a
// theme switch without being reloaded. Also the colour arithmetic and the
// small drawing helpers that the docking code uses beside the colours.

#include <vector>

#include "platform/gfx/Graphics.h"
#include "platform/rtl/Interfaces.h"
#include "platform/rtl/TypInfo.h"

namespace kestrane {

KESTRANE_EXCEPTION(EQZTColor, Exception)

// Control alignment (until the control layer provides its own).
enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
KESTRANE_ENUM_INFO(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom)

// Type information of TColor properties: colour names through
// IdentToColor/ColorToIdent. Publish colour properties with .Type(TypeInfoTColor()).
PTypeInfo TypeInfoTColor();

// --- Theme vocabulary ----------------------------------------------------------
// The ordinals are the byte values of compiled expressions.

enum TStyleColor : uint8_t {
  scBorder, scButtonDisabled, scButtonFocused, scButtonHot, scButtonNormal, scButtonPressed,
  scCategoryButtons, scCategoryButtonsGradientBase, scCategoryButtonsGradientEnd, scCategoryPanelGroup,
  scComboBox, scComboBoxDisabled, scEdit, scEditDisabled, scGrid, scGenericBackground,
  scGenericGradientBase, scGenericGradientEnd, scHintGradientBase, scHintGradientEnd, scListBox,
  scListBoxDisabled, scListView, scPanel, scPanelDisabled, scSplitter, scToolBarGradientBase,
  scToolBarGradientEnd, scTreeView, scWindow
};
constexpr Integer StyleColorCount = scWindow + 1;

enum TStyleFont : uint8_t {
  sfButtonTextDisabled, sfButtonTextFocused, sfButtonTextHot, sfButtonTextNormal, sfButtonTextPressed,
  sfCaptionTextInactive, sfCaptionTextNormal, sfCategoryPanelGroupHeaderHot,
  sfCategoryPanelGroupHeaderNormal, sfCatgeoryButtonsCategoryNormal, sfCatgeoryButtonsCategorySelected,
  sfCatgeoryButtonsHot, sfCatgeoryButtonsNormal, sfCatgeoryButtonsSelected, sfCheckBoxTextDisabled,
  sfCheckBoxTextFocused, sfCheckBoxTextHot, sfCheckBoxTextNormal, sfCheckBoxTextPressed,
  sfComboBoxItemDisabled, sfComboBoxItemFocused, sfComboBoxItemHot, sfComboBoxItemNormal,
  sfComboBoxItemSelected, sfEditBoxTextDisabled, sfEditBoxTextFocused, sfEditBoxTextHot,
  sfEditBoxTextNormal, sfEditBoxTextSelected, sfGridItemFixedHot, sfGridItemFixedNormal,
  sfGridItemFixedPressed, sfGridItemNormal, sfGridItemSelected, sfGroupBoxTextDisabled,
  sfGroupBoxTextNormal, sfHeaderSectionTextDisabled, sfHeaderSectionTextHot, sfHeaderSectionTextNormal,
  sfHeaderSectionTextPressed, sfListItemTextDisabled, sfListItemTextFocused, sfListItemTextHot,
  sfListItemTextNormal, sfListItemTextSelected, sfMenuItemTextDisabled, sfMenuItemTextHot,
  sfMenuItemTextNormal, sfMenuItemTextSelected, sfPanelTextDisabled, sfPanelTextNormal,
  sfPopupMenuItemTextDisabled, sfPopupMenuItemTextHot, sfPopupMenuItemTextNormal,
  sfPopupMenuItemTextSelected, sfRadioButtonTextDisabled, sfRadioButtonTextFocused,
  sfRadioButtonTextHot, sfRadioButtonTextNormal, sfRadioButtonTextPressed, sfSmCaptionTextInactive,
  sfSmCaptionTextNormal, sfStatusPanelTextDisabled, sfStatusPanelTextNormal, sfTabTextActiveDisabled,
  sfTabTextActiveHot, sfTabTextActiveNormal, sfTabTextInactiveDisabled, sfTabTextInactiveHot,
  sfTabTextInactiveNormal, sfTextLabelDisabled, sfTextLabelFocused, sfTextLabelHot, sfTextLabelNormal,
  sfToolItemTextDisabled, sfToolItemTextHot, sfToolItemTextNormal, sfToolItemTextSelected,
  sfTreeItemTextDisabled, sfTreeItemTextFocused, sfTreeItemTextHot, sfTreeItemTextNormal,
  sfTreeItemTextSelected, sfWindowTextDisabled, sfWindowTextNormal
};
constexpr Integer StyleFontCount = sfWindowTextNormal + 1;

enum TElementColor : uint8_t {
  ecBorderColor, ecFillColor, ecTextColor, ecEdgeLightColor, ecEdgeHighlightColor, ecEdgeShadowColor,
  ecEdgeDkShadowColor, ecEdgeFillColor, ecTransparentColor, ecGradientColor1, ecGradientColor2,
  ecAccentColor1, ecAccentColor2, ecAccentColor3, ecAccentColor4, ecAccentColor5, ecShadowColor,
  ecGlowColor, ecTextBorderColor, ecTextShadowColor, ecGlyphTextColor, ecGlowTextColor,
  ecFillColorHint, ecBorderColorHint, ecAccentColorHint, ecHeadingColor, ecHeadingTextColor
};
constexpr Integer ElementColorCount = ecHeadingTextColor + 1;

enum TThemedElement : uint8_t {
  teButton, teClock, teComboBox, teDatePicker, teEdit, teExplorerBar, teFlyOut, teHeader, teLink,
  teListView, teMenu, teMenuBand, teMonthCal, teNavigation, tePage, teProgress, teRebar, teScrollBar,
  teSpin, teStartPanel, teStatus, teTab, teTaskBand, teTaskBar, teTaskDialog, teTextStyle, teToolBar,
  teToolTip, teTrackBar, teTrayNotify, teTreeview, teWindow, teCategoryButtons, teCategoryPanelGroup,
  teCheckListBox, teControlBar, teDataNavButtons, teGrid, teHint, tePanel, teTabSet, teTextLabel
};
constexpr Integer ThemedElementCount = teTextLabel + 1;

// The value names of each element's part enumeration, in ordinal order
// (empty for an element whose parts are not named here).
const std::vector<const char*>& ThemedPartNames(TThemedElement AElement);
const char* StyleColorName(TStyleColor C);
const char* StyleFontName(TStyleFont C);
const char* ElementColorName(TElementColor C);

// --- Active theme seam ---------------------------------------------------------
// The colours of the active look-and-feel theme as the colour engine reads
// them. The default answers the plain "Windows" theme from the system colours
// and reports no custom theme; the control layer installs the real theme
// manager here, and tests install test themes.
class TQZTThemeColors {
 public:
  virtual ~TQZTThemeColors() = default;
  virtual bool Enabled() const { return true; }
  virtual bool IsCustomStyleActive() const { return false; }
  virtual UnicodeString Name() const { return u"Windows"; }
  virtual TColor GetStyleColor(TStyleColor C) const;
  virtual TColor GetStyleFontColor(TStyleFont C) const;
  // False when the theme has no such colour for the part.
  virtual bool GetElementColor(TThemedElement AElement, Integer APart, TElementColor C, TColor& AColor) const;
};

// The installed theme (never nil); nil restores the default. Not owned.
TQZTThemeColors* ActiveThemeColors();
void SetActiveThemeColors(TQZTThemeColors* ATheme);

// --- Colour values -------------------------------------------------------------

class IQZTColor : public virtual IInterface {
 public:
  virtual TColor GetColor() = 0;
};

struct TQZTColorVal {
  TColor Simple = 0;
  IPtr<IQZTColor> Complex;
};

// Deepest nesting of Highlight/Shadow/Blend a colour expression may have.
constexpr Integer QZTColorMaxDepth = 64;

class TQZTColor : public TInterfacedObject, public IQZTColor {
  KESTRANE_CLASS(TQZTColor, TInterfacedObject)

 public:
  TQZTColor() = default;
  TColor GetColor() override;
  const std::vector<Byte>& ByteCode() const { return FByteCode; }

  static TQZTColorVal Make(TColor C);
  static TQZTColorVal Make(TStyleColor C);
  static TQZTColorVal Make(TStyleFont C);
  static TQZTColorVal Make(TThemedElement AElem, Integer APart, TElementColor C);
  // Compiles S; "Invalid color syntax" (EQZTColor) or the number
  // conversion's EConvertError on bad text.
  static TQZTColorVal Parse(const UnicodeString& S);
  static TColor Get(const TQZTColorVal& C);

  // The bracket through which the style reader hands a parsed expression to
  // a TColor property setter: Begin pushes the value and returns its current
  // evaluation, PropSetter takes the pushed value instead of the plain one,
  // End pops.
  static void BeginSetProp(const UnicodeString& S, TColor& V);
  static void BeginSetProp(const TQZTColorVal& C, TColor& V);
  static void EndSetProp();
  static void PropSetter(TQZTColorVal& C, TColor V);

 private:
  friend class TQZTColorCompiler;
  std::vector<Byte> FByteCode;
};

// A node of an element's colour list.
class TQZTStyleColor : public TObject {
  KESTRANE_CLASS(TQZTStyleColor, TObject)

 public:
  TQZTStyleColor() = default;
  TQZTStyleColor* FNext = nullptr;
  TQZTColorVal FColor;
};

// Client hooks that may change the accent colours (nothing here sets them).
using TQZTAccentHook = void (*)(TColor& AColor);
extern TQZTAccentHook AccentColorHook;
extern TQZTAccentHook AccentTextColorHook;

TColor GetAccentColor();
TColor GetAccentTextColor();
// Per-byte mix of A and B, APercent of B (clamped to 0..100), half to even.
TColor BlendColors(TColor A, TColor B, Integer APercent);
TColor HighlightColor(TColor C, Integer N);
TColor ShadowColor(TColor C, Integer N);

Integer GetRectSide(const TRect& R, TAlign AAlign);
void SetRectSide(TRect& R, TAlign AAlign, Integer AValue);
void StyleDrawText(TCanvas* ACanvas, const UnicodeString& S, const TRect& R);
void StyleTextOut(TCanvas* ACanvas, const UnicodeString& S, Integer X, Integer Y, const TRect& R);

}  // namespace kestrane

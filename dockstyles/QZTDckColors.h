#pragma once
// Style colours: a colour is either a plain TColor or a compiled expression
// ("Blend(Accent, clWhite, 10)", "Highlight(scWindow, 20)") evaluated at
// every paint against the active look-and-feel theme, so a style follows a
// theme switch without being reloaded. Also the colour arithmetic and the
// small drawing helpers that the docking code uses beside the colours.

#include <memory>
#include <vector>

#include "platform/gfx/Graphics.h"
#include "platform/rtl/Interfaces.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/Controls.h"  // TAlign
#include "platform/vcl/Themes.h"

namespace kestrane {

KESTRANE_EXCEPTION(EQZTColor, Exception)

// --- Active theme seam ---------------------------------------------------------
// The colours of the active look-and-feel theme as the colour engine reads
// them. The default answers from the platform's active theme (StyleServices,
// switched with TStyleManager); tests install test themes here.
class TQZTThemeColors {
 public:
  virtual ~TQZTThemeColors() = default;
  virtual bool Enabled() const;
  virtual bool IsCustomStyleActive() const;
  virtual UnicodeString Name() const;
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
  // The same for text read in place: a plain "$hex" needs no string.
  static TQZTColorVal ParseText(std::u16string_view S);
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
  // Parse without the plain "$hex" shortcut and the scope's memo.
  static TQZTColorVal Compile(std::u16string_view S);
  std::vector<Byte> FByteCode;
};

// Where a colour property keeps its value, attached to the property as its
// tag: the style reader puts a parsed value there directly, as the
// property's setter would take it from TQZTColor::BeginSetProp. Only for
// setters that do nothing else; AObject is of the property's class.
struct TQZTColorSlot {
  TQZTColorVal& (*Of)(TObject* AObject);
};

// TQZTColor::BeginSetProp/EndSetProp for a scope: a colour property set
// inside it takes the expression rather than its current value.
class TQZTColorPropScope {
 public:
  TQZTColorPropScope(const UnicodeString& S, TColor& V) { TQZTColor::BeginSetProp(S, V); }
  TQZTColorPropScope(const TQZTColorVal& C, TColor& V) { TQZTColor::BeginSetProp(C, V); }
  ~TQZTColorPropScope() { TQZTColor::EndSetProp(); }
  TQZTColorPropScope(const TQZTColorPropScope&) = delete;
  TQZTColorPropScope& operator=(const TQZTColorPropScope&) = delete;
};

// While one lives, TQZTColor::Parse on this thread hands out one compiled
// expression for each text (a compiled expression never changes, so the
// properties of one style may share it): a style description repeats a few
// colour texts many times. For one load of one style; nests.
class TQZTColorParseScope {
 public:
  TQZTColorParseScope();
  ~TQZTColorParseScope();
  TQZTColorParseScope(const TQZTColorParseScope&) = delete;
  TQZTColorParseScope& operator=(const TQZTColorParseScope&) = delete;
  struct TMemo;

 private:
  std::unique_ptr<TMemo> FMemo;  // nullptr in a nested scope
};

// One colour of an element's colour list.
class TQZTStyleColor : public TObject {
  KESTRANE_CLASS(TQZTStyleColor, TObject)

 public:
  TQZTStyleColor() = default;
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

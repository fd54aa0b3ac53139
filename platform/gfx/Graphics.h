#pragma once
// Colours, fonts and (later) the drawing objects of the graphics layer.
//
// TColor is a 32-bit value: 0x00BBGGRR for a plain colour, 0x80000000 | index
// for a system colour (resolved through GetSysColor by ColorToRGB), plus the
// two special values clNone and clDefault.

#include <cstdint>
#include <functional>
#include <initializer_list>

#include "platform/rtl/Types.h"

namespace kestrane {

using TColor = int32_t;
using COLORREF = uint32_t;

// System colour indices, as GetSysColor takes them.
enum : int {
  COLOR_SCROLLBAR = 0,
  COLOR_BACKGROUND = 1,
  COLOR_ACTIVECAPTION = 2,
  COLOR_INACTIVECAPTION = 3,
  COLOR_MENU = 4,
  COLOR_WINDOW = 5,
  COLOR_WINDOWFRAME = 6,
  COLOR_MENUTEXT = 7,
  COLOR_WINDOWTEXT = 8,
  COLOR_CAPTIONTEXT = 9,
  COLOR_ACTIVEBORDER = 10,
  COLOR_INACTIVEBORDER = 11,
  COLOR_APPWORKSPACE = 12,
  COLOR_HIGHLIGHT = 13,
  COLOR_HIGHLIGHTTEXT = 14,
  COLOR_BTNFACE = 15,
  COLOR_BTNSHADOW = 16,
  COLOR_GRAYTEXT = 17,
  COLOR_BTNTEXT = 18,
  COLOR_INACTIVECAPTIONTEXT = 19,
  COLOR_BTNHIGHLIGHT = 20,
  COLOR_3DDKSHADOW = 21,
  COLOR_3DLIGHT = 22,
  COLOR_INFOTEXT = 23,
  COLOR_INFOBK = 24,
  COLOR_HOTLIGHT = 26,
  COLOR_GRADIENTACTIVECAPTION = 27,
  COLOR_GRADIENTINACTIVECAPTION = 28,
  COLOR_MENUHILIGHT = 29,
  COLOR_MENUBAR = 30,
  COLOR_ENDCOLORS = COLOR_MENUBAR
};

constexpr TColor clSystemColor = TColor(0x80000000u);

constexpr TColor clScrollBar = clSystemColor | COLOR_SCROLLBAR;
constexpr TColor clBackground = clSystemColor | COLOR_BACKGROUND;
constexpr TColor clActiveCaption = clSystemColor | COLOR_ACTIVECAPTION;
constexpr TColor clInactiveCaption = clSystemColor | COLOR_INACTIVECAPTION;
constexpr TColor clMenu = clSystemColor | COLOR_MENU;
constexpr TColor clWindow = clSystemColor | COLOR_WINDOW;
constexpr TColor clWindowFrame = clSystemColor | COLOR_WINDOWFRAME;
constexpr TColor clMenuText = clSystemColor | COLOR_MENUTEXT;
constexpr TColor clWindowText = clSystemColor | COLOR_WINDOWTEXT;
constexpr TColor clCaptionText = clSystemColor | COLOR_CAPTIONTEXT;
constexpr TColor clActiveBorder = clSystemColor | COLOR_ACTIVEBORDER;
constexpr TColor clInactiveBorder = clSystemColor | COLOR_INACTIVEBORDER;
constexpr TColor clAppWorkSpace = clSystemColor | COLOR_APPWORKSPACE;
constexpr TColor clHighlight = clSystemColor | COLOR_HIGHLIGHT;
constexpr TColor clHighlightText = clSystemColor | COLOR_HIGHLIGHTTEXT;
constexpr TColor clBtnFace = clSystemColor | COLOR_BTNFACE;
constexpr TColor clBtnShadow = clSystemColor | COLOR_BTNSHADOW;
constexpr TColor clGrayText = clSystemColor | COLOR_GRAYTEXT;
constexpr TColor clBtnText = clSystemColor | COLOR_BTNTEXT;
constexpr TColor clInactiveCaptionText = clSystemColor | COLOR_INACTIVECAPTIONTEXT;
constexpr TColor clBtnHighlight = clSystemColor | COLOR_BTNHIGHLIGHT;
constexpr TColor cl3DDkShadow = clSystemColor | COLOR_3DDKSHADOW;
constexpr TColor cl3DLight = clSystemColor | COLOR_3DLIGHT;
constexpr TColor clInfoText = clSystemColor | COLOR_INFOTEXT;
constexpr TColor clInfoBk = clSystemColor | COLOR_INFOBK;
constexpr TColor clHotLight = clSystemColor | COLOR_HOTLIGHT;
constexpr TColor clGradientActiveCaption = clSystemColor | COLOR_GRADIENTACTIVECAPTION;
constexpr TColor clGradientInactiveCaption = clSystemColor | COLOR_GRADIENTINACTIVECAPTION;
constexpr TColor clMenuHighlight = clSystemColor | COLOR_MENUHILIGHT;
constexpr TColor clMenuBar = clSystemColor | COLOR_MENUBAR;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b) {
  return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}
constexpr uint8_t GetRValue(COLORREF c) { return uint8_t(c); }
constexpr uint8_t GetGValue(COLORREF c) { return uint8_t(c >> 8); }
constexpr uint8_t GetBValue(COLORREF c) { return uint8_t(c >> 16); }

// The current colour of a system colour index (0x00BBGGRR); 0 for an index
// outside the table.
COLORREF GetSysColor(int index);

// Plain colours pass unchanged (clNone and clDefault included); a value with
// the top bit set is a system colour whose low byte is the index.
TColor ColorToRGB(TColor color);

// Colour names ("clBtnFace"); lookups ignore case.
bool IdentToColor(std::u16string_view ident, TColor& color);
bool ColorToIdent(TColor color, UnicodeString& ident);
// The name when the colour has one, else "$" and eight upper-case hex digits.
UnicodeString ColorToString(TColor color);
// A name or an integer ("255", "-1", "$FF", "0xFF"); anything else raises
// EConvertError.
TColor StringToColor(std::u16string_view text);

// Lighter or darker shades: the colour's lightness in the 0..240 HLS scale
// is moved by `luminance` (clamped to 0..240), hue and saturation stay.
TColor GetHighLightColor(TColor color, int luminance = 19);
TColor GetShadowColor(TColor color, int luminance = -50);

// --- Fonts ----------------------------------------------------------------

enum TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };

// A set of TFontStyle values.
class TFontStyles {
 public:
  constexpr TFontStyles() = default;
  constexpr TFontStyles(std::initializer_list<TFontStyle> items) {
    for (TFontStyle s : items) FBits |= uint8_t(1u << s);
  }
  constexpr bool Contains(TFontStyle s) const { return (FBits >> s) & 1u; }
  constexpr void Include(TFontStyle s) { FBits |= uint8_t(1u << s); }
  constexpr void Exclude(TFontStyle s) { FBits &= uint8_t(~(1u << s)); }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr uint8_t Bits() const { return FBits; }
  friend constexpr TFontStyles operator+(TFontStyles a, TFontStyles b) { return FromBits(a.FBits | b.FBits); }
  friend constexpr TFontStyles operator-(TFontStyles a, TFontStyles b) { return FromBits(a.FBits & ~b.FBits); }
  friend constexpr TFontStyles operator*(TFontStyles a, TFontStyles b) { return FromBits(a.FBits & b.FBits); }
  friend constexpr bool operator==(TFontStyles, TFontStyles) = default;

 private:
  static constexpr TFontStyles FromBits(unsigned bits) {
    TFontStyles r;
    r.FBits = uint8_t(bits & 0x0F);
    return r;
  }
  uint8_t FBits = 0;
};

class TGraphicsObject;
using TGraphicsNotify = std::function<void(TGraphicsObject* Sender)>;

// Common base of fonts, brushes and pens: an OnChange event fired after
// every change of a property.
class TGraphicsObject {
 public:
  virtual ~TGraphicsObject() = default;
  const TGraphicsNotify& OnChange() const { return FOnChange; }
  void SetOnChange(TGraphicsNotify value) { FOnChange = std::move(value); }

 protected:
  virtual void Changed();

 private:
  TGraphicsNotify FOnChange;
};

// Logical pixels per inch of the screen: Size (points) <-> Height (pixels).
constexpr Integer ScreenPixelsPerInch = 96;

// A font description. Height < 0 is the character height (em size) in
// pixels, Height > 0 the cell height including internal leading; Size is in
// points. Orientation is the escapement in tenths of a degree,
// counter-clockwise (2700 reads downward).
class TFont : public TGraphicsObject {
 public:
  TFont() = default;
  TFont(const TFont&) = delete;
  TFont& operator=(const TFont&) = delete;

  void Assign(const TFont& source);

  const UnicodeString& Name() const { return FName; }
  void SetName(const UnicodeString& value);
  Integer Size() const;
  void SetSize(Integer value);
  Integer Height() const { return FHeight; }
  void SetHeight(Integer value);
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles value);
  Integer Orientation() const { return FOrientation; }
  void SetOrientation(Integer value);
  Integer PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(Integer value) { FPixelsPerInch = value; }

  // Fonts describe the same typeface when name, height, style and
  // orientation agree (colour is not part of the typeface).
  bool SameFace(const TFont& other) const;

 private:
  UnicodeString FName = u"Tahoma";
  Integer FHeight = -11;  // 8 points at 96 pixels per inch
  TColor FColor = clWindowText;
  TFontStyles FStyle;
  Integer FOrientation = 0;
  Integer FPixelsPerInch = ScreenPixelsPerInch;
};

}  // namespace kestrane

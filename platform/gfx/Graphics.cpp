#include "platform/gfx/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

namespace kestrane {

// --- System colours -----------------------------------------------------------

namespace {

// The classic light desktop palette; index 25 is unused.
constexpr COLORREF kSysColors[COLOR_ENDCOLORS + 1] = {
    RGB(200, 200, 200),  // scroll bar
    RGB(0, 0, 0),        // background
    RGB(153, 180, 209),  // active caption
    RGB(191, 205, 219),  // inactive caption
    RGB(240, 240, 240),  // menu
    RGB(255, 255, 255),  // window
    RGB(100, 100, 100),  // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(0, 0, 0),        // caption text
    RGB(180, 180, 180),  // active border
    RGB(244, 247, 252),  // inactive border
    RGB(171, 171, 171),  // app workspace
    RGB(0, 120, 215),    // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(240, 240, 240),  // button face
    RGB(160, 160, 160),  // button shadow
    RGB(109, 109, 109),  // gray text
    RGB(0, 0, 0),        // button text
    RGB(0, 0, 0),        // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(105, 105, 105),  // 3D dark shadow
    RGB(227, 227, 227),  // 3D light
    RGB(0, 0, 0),        // info text
    RGB(255, 255, 225),  // info background
    RGB(0, 0, 0),        // (unused)
    RGB(0, 102, 204),    // hot light
    RGB(185, 209, 234),  // gradient active caption
    RGB(215, 228, 242),  // gradient inactive caption
    RGB(0, 120, 215),    // menu highlight
    RGB(240, 240, 240),  // menu bar
};

struct ColorIdent {
  TColor Value;
  const char16_t* Name;
};

constexpr ColorIdent kColorIdents[] = {
    {clBlack, u"clBlack"},
    {clMaroon, u"clMaroon"},
    {clGreen, u"clGreen"},
    {clOlive, u"clOlive"},
    {clNavy, u"clNavy"},
    {clPurple, u"clPurple"},
    {clTeal, u"clTeal"},
    {clGray, u"clGray"},
    {clSilver, u"clSilver"},
    {clRed, u"clRed"},
    {clLime, u"clLime"},
    {clYellow, u"clYellow"},
    {clBlue, u"clBlue"},
    {clFuchsia, u"clFuchsia"},
    {clAqua, u"clAqua"},
    {clWhite, u"clWhite"},
    {clMoneyGreen, u"clMoneyGreen"},
    {clSkyBlue, u"clSkyBlue"},
    {clCream, u"clCream"},
    {clMedGray, u"clMedGray"},
    {clActiveBorder, u"clActiveBorder"},
    {clActiveCaption, u"clActiveCaption"},
    {clAppWorkSpace, u"clAppWorkSpace"},
    {clBackground, u"clBackground"},
    {clBtnFace, u"clBtnFace"},
    {clBtnHighlight, u"clBtnHighlight"},
    {clBtnShadow, u"clBtnShadow"},
    {clBtnText, u"clBtnText"},
    {clCaptionText, u"clCaptionText"},
    {clDefault, u"clDefault"},
    {clGradientActiveCaption, u"clGradientActiveCaption"},
    {clGradientInactiveCaption, u"clGradientInactiveCaption"},
    {clGrayText, u"clGrayText"},
    {clHighlight, u"clHighlight"},
    {clHighlightText, u"clHighlightText"},
    {clHotLight, u"clHotLight"},
    {clInactiveBorder, u"clInactiveBorder"},
    {clInactiveCaption, u"clInactiveCaption"},
    {clInactiveCaptionText, u"clInactiveCaptionText"},
    {clInfoBk, u"clInfoBk"},
    {clInfoText, u"clInfoText"},
    {clMenu, u"clMenu"},
    {clMenuBar, u"clMenuBar"},
    {clMenuHighlight, u"clMenuHighlight"},
    {clMenuText, u"clMenuText"},
    {clNone, u"clNone"},
    {clScrollBar, u"clScrollBar"},
    {cl3DDkShadow, u"cl3DDkShadow"},
    {cl3DLight, u"cl3DLight"},
    {clWindow, u"clWindow"},
    {clWindowFrame, u"clWindowFrame"},
    {clWindowText, u"clWindowText"},
};

// Integer text as the runtime reads it: optional blanks, sign, then decimal
// digits or "$"/"0x" and hex digits. Hex values may use all 32 bits.
bool ParseInteger(std::u16string_view s, int32_t& out) {
  size_t i = 0;
  while (i < s.size() && s[i] == u' ') ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
    neg = s[i] == u'-';
    ++i;
  }
  bool hex = false;
  if (i < s.size() && s[i] == u'$') {
    hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    hex = true;
    i += 2;
  }
  if (i >= s.size()) return false;
  uint64_t v = 0;
  for (; i < s.size(); ++i) {
    char16_t c = s[i];
    int d;
    if (c >= u'0' && c <= u'9') {
      d = c - u'0';
    } else if (hex && c >= u'a' && c <= u'f') {
      d = c - u'a' + 10;
    } else if (hex && c >= u'A' && c <= u'F') {
      d = c - u'A' + 10;
    } else {
      return false;
    }
    v = v * (hex ? 16 : 10) + uint64_t(d);
    if (v > 0xFFFFFFFFull) return false;
  }
  if (hex) {
    uint32_t u = uint32_t(v);
    out = int32_t(neg ? 0u - u : u);
    return true;
  }
  if (neg ? v > 0x80000000ull : v > 0x7FFFFFFFull) return false;
  out = neg ? int32_t(0u - uint32_t(v)) : int32_t(v);
  return true;
}

}  // namespace

COLORREF GetSysColor(int index) {
  if (index < 0 || index > COLOR_ENDCOLORS) return 0;
  return kSysColors[index];
}

TColor ColorToRGB(TColor color) {
  if (color < 0) return TColor(GetSysColor(color & 0xFF));
  return color;
}

bool IdentToColor(std::u16string_view ident, TColor& color) {
  for (const ColorIdent& e : kColorIdents) {
    if (AsciiSameText(ident, e.Name)) {
      color = e.Value;
      return true;
    }
  }
  return false;
}

bool ColorToIdent(TColor color, UnicodeString& ident) {
  for (const ColorIdent& e : kColorIdents) {
    if (e.Value == color) {
      ident = e.Name;
      return true;
    }
  }
  return false;
}

UnicodeString ColorToString(TColor color) {
  UnicodeString s;
  if (ColorToIdent(color, s)) return s;
  char buf[16];
  std::snprintf(buf, sizeof buf, "$%.8X", unsigned(uint32_t(color)));
  return U(buf);
}

TColor StringToColor(std::u16string_view text) {
  TColor c = 0;
  if (IdentToColor(text, c)) return c;
  if (ParseInteger(text, c)) return c;
  throw EConvertError(u"'" + UnicodeString(text) + u"' is not a valid integer value");
}

// --- Lighter and darker shades ---------------------------------------------------
// Hue, lightness and saturation on the 0..240 scale of the classic colour
// dialog; lightness is shifted and the colour converted back.

namespace {

constexpr int kHlsMax = 240;

void RgbToHls(COLORREF c, int& h, int& l, int& s) {
  int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  int mx = std::max({r, g, b}), mn = std::min({r, g, b});
  l = ((mx + mn) * kHlsMax + 255) / (2 * 255);
  if (mx == mn) {
    h = 0;
    s = 0;
    return;
  }
  int d = mx - mn;
  if (l <= kHlsMax / 2)
    s = (d * kHlsMax + (mx + mn) / 2) / (mx + mn);
  else
    s = (d * kHlsMax + (2 * 255 - mx - mn) / 2) / (2 * 255 - mx - mn);
  int rd = ((mx - r) * (kHlsMax / 6) + d / 2) / d;
  int gd = ((mx - g) * (kHlsMax / 6) + d / 2) / d;
  int bd = ((mx - b) * (kHlsMax / 6) + d / 2) / d;
  if (r == mx)
    h = bd - gd;
  else if (g == mx)
    h = kHlsMax / 3 + rd - bd;
  else
    h = 2 * kHlsMax / 3 + gd - rd;
  if (h < 0) h += kHlsMax;
  if (h > kHlsMax) h -= kHlsMax;
}

int HueToRgb(int n1, int n2, int hue) {
  if (hue < 0) hue += kHlsMax;
  if (hue > kHlsMax) hue -= kHlsMax;
  if (hue < kHlsMax / 6) return n1 + ((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6);
  if (hue < kHlsMax / 2) return n2;
  if (hue < kHlsMax * 2 / 3) return n1 + ((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
  return n1;
}

COLORREF HlsToRgb(int h, int l, int s) {
  if (s == 0) {
    int v = (l * 255 + kHlsMax / 2) / kHlsMax;
    return RGB(uint8_t(v), uint8_t(v), uint8_t(v));
  }
  int m2 = l <= kHlsMax / 2 ? (l * (kHlsMax + s) + kHlsMax / 2) / kHlsMax : l + s - (l * s + kHlsMax / 2) / kHlsMax;
  int m1 = 2 * l - m2;
  auto chan = [&](int hue) {
    int v = (HueToRgb(m1, m2, hue) * 255 + kHlsMax / 2) / kHlsMax;
    return uint8_t(std::clamp(v, 0, 255));
  };
  return RGB(chan(h + kHlsMax / 3), chan(h), chan(h - kHlsMax / 3));
}

TColor ShiftLightness(TColor color, int luminance) {
  int h, l, s;
  RgbToHls(COLORREF(ColorToRGB(color)) & 0xFFFFFF, h, l, s);
  l = std::clamp(l + luminance, 0, kHlsMax);
  return TColor(HlsToRgb(h, l, s));
}

}  // namespace

TColor GetHighLightColor(TColor color, int luminance) { return ShiftLightness(color, luminance); }
TColor GetShadowColor(TColor color, int luminance) { return ShiftLightness(color, luminance); }

// --- TGraphicsObject and TFont ----------------------------------------------------

void TGraphicsObject::Changed() {
  if (FOnChange) FOnChange(this);
}

namespace {
// round(a * b / c) with halves away from zero.
Integer ScaleRound(Integer a, Integer b, Integer c) {
  if (c == 0) return -1;
  int64_t p = int64_t(a) * b;
  int64_t q = c;
  bool neg = (p < 0) != (q < 0);
  p = p < 0 ? -p : p;
  q = q < 0 ? -q : q;
  int64_t r = (2 * p + q) / (2 * q);
  return Integer(neg ? -r : r);
}
}  // namespace

void TFont::Assign(const TFont& source) {
  if (&source == this) return;
  FName = source.FName;
  FHeight = ScaleRound(source.FHeight, FPixelsPerInch, source.FPixelsPerInch);
  FColor = source.FColor;
  FStyle = source.FStyle;
  FOrientation = source.FOrientation;
  Changed();
}

void TFont::SetName(const UnicodeString& value) {
  if (value.empty() || value == FName) return;
  FName = value;
  Changed();
}

Integer TFont::Size() const { return -ScaleRound(FHeight, 72, FPixelsPerInch); }

void TFont::SetSize(Integer value) { SetHeight(-ScaleRound(value, FPixelsPerInch, 72)); }

void TFont::SetHeight(Integer value) {
  if (value == FHeight) return;
  FHeight = value;
  Changed();
}

void TFont::SetColor(TColor value) {
  if (value == FColor) return;
  FColor = value;
  Changed();
}

void TFont::SetStyle(TFontStyles value) {
  if (value == FStyle) return;
  FStyle = value;
  Changed();
}

void TFont::SetOrientation(Integer value) {
  if (value == FOrientation) return;
  FOrientation = value;
  Changed();
}

bool TFont::SameFace(const TFont& other) const {
  return FHeight == other.FHeight && FStyle == other.FStyle && FOrientation == other.FOrientation &&
         AsciiSameText(FName, other.FName);
}

}  // namespace kestrane

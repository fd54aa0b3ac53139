/*
 * Wraps device handles in colour, font, brush, pen, canvas and bitmap objects. A TColor turns into
 * a device colour through ColorToRGB, and colour names come from shared tables. Fonts, brushes and
 * pens make their handles lazily and drop them after each change. The drop goes through OnChange,
 * so an owning TCanvas first takes the old handle out of its DC. A TBitmap keeps a DIB section
 * that its TBitmapCanvas selects into a memory DC. A bitmap loaded from a resource stream can stay
 * undecoded until its handle, canvas or writable rows are first asked for.
 */
#include "platform/gfx/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/gfx/Codecs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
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

// A value and its name, for the tables below; names compare ignoring case.
struct TIdentEntry {
  // Both tables below are searched front to back, so the first entry with a matching name or value
  // wins.
  Integer Value;
  const char16_t* Name;
};

template <size_t N>
bool IdentToValue(const TIdentEntry (&ATable)[N], std::u16string_view AIdent, Integer& AValue) {
  // The comma expression stores the value and then reports success; AValue is left untouched when
  // nothing matches.
  for (const TIdentEntry& e : ATable)
    if (AsciiSameText(AIdent, e.Name)) return AValue = e.Value, true;
  return false;
}

template <size_t N>
bool ValueToIdent(const TIdentEntry (&ATable)[N], Integer AValue, UnicodeString& AIdent) {
  for (const TIdentEntry& e : ATable)
    if (e.Value == AValue) return AIdent = e.Name, true;
  return false;
}

constexpr TIdentEntry kColorIdents[] = {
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

}  // namespace

COLORREF GetSysColor(int index) {
  // An index outside 0..COLOR_ENDCOLORS yields 0, which is black.
  if (index < 0 || index > COLOR_ENDCOLORS) return 0;
  return kSysColors[index];
}

TColor ColorToRGB(TColor color) {
  // Only values with the top bit set are negative as int32_t. Their low byte indexes kSysColors,
  // so clBtnFace resolves to the "button face" entry. clNone and clDefault are positive and come
  // back unchanged.
  if (color < 0) return TColor(GetSysColor(color & 0xFF));
  return color;
}

bool IdentToColor(std::u16string_view ident, TColor& color) { return IdentToValue(kColorIdents, ident, color); }

bool ColorToIdent(TColor color, UnicodeString& ident) { return ValueToIdent(kColorIdents, color, ident); }

PTypeInfo TypeInfoTColor() {
  // The lambda runs once, on the first call, under C++ static-initialisation rules. The
  // registration is therefore done a single time, and every caller gets the same pointer to the
  // static type info.
  static const TTypeInfo* info = [] {
    static const TTypeInfo t = MakeIntegerTypeInfo(u"TColor");
    RegisterIntegerConsts(
        &t, [](const UnicodeString& AIdent, Integer& AInt) { return IdentToColor(AIdent, AInt); },
        [](Integer AInt, UnicodeString& AIdent) { return ColorToIdent(AInt, AIdent); });
    return &t;
  }();
  return info;
}

namespace {
constexpr TIdentEntry kCharsets[] = {
    {ANSI_CHARSET, u"ANSI_CHARSET"},
    {DEFAULT_CHARSET, u"DEFAULT_CHARSET"},
    {SYMBOL_CHARSET, u"SYMBOL_CHARSET"},
    {MAC_CHARSET, u"MAC_CHARSET"},
    {SHIFTJIS_CHARSET, u"SHIFTJIS_CHARSET"},
    {HANGEUL_CHARSET, u"HANGEUL_CHARSET"},
    {JOHAB_CHARSET, u"JOHAB_CHARSET"},
    {GB2312_CHARSET, u"GB2312_CHARSET"},
    {CHINESEBIG5_CHARSET, u"CHINESEBIG5_CHARSET"},
    {GREEK_CHARSET, u"GREEK_CHARSET"},
    {TURKISH_CHARSET, u"TURKISH_CHARSET"},
    {VIETNAMESE_CHARSET, u"VIETNAMESE_CHARSET"},
    {HEBREW_CHARSET, u"HEBREW_CHARSET"},
    {ARABIC_CHARSET, u"ARABIC_CHARSET"},
    {BALTIC_CHARSET, u"BALTIC_CHARSET"},
    {RUSSIAN_CHARSET, u"RUSSIAN_CHARSET"},
    {THAI_CHARSET, u"THAI_CHARSET"},
    {EASTEUROPE_CHARSET, u"EASTEUROPE_CHARSET"},
    {OEM_CHARSET, u"OEM_CHARSET"},
};
}  // namespace

PTypeInfo TypeInfoTFontCharset() {
  static const TTypeInfo* info = [] {
    // Limits the integer type to 0..255, the range of a Byte charset.
    static const TTypeInfo t = MakeIntegerTypeInfo(u"TFontCharset", 0, 255);
    RegisterIntegerConsts(
        &t, [](const UnicodeString& AIdent, Integer& AInt) { return IdentToValue(kCharsets, AIdent, AInt); },
        [](Integer AInt, UnicodeString& AIdent) { return ValueToIdent(kCharsets, AInt, AIdent); });
    return &t;
  }();
  return info;
}

UnicodeString ColorToString(TColor color) {
  UnicodeString s;
  if (ColorToIdent(color, s)) return s;
  char buf[16];
  // The uint32_t cast makes colours without a name print as eight hex digits, so 0x00123456 gives
  // "$00123456".
  std::snprintf(buf, sizeof buf, "$%.8X", unsigned(uint32_t(color)));
  return U(buf);
}

TColor StringToColor(std::u16string_view text) {
  TColor c = 0;
  if (IdentToColor(text, c)) return c;
  // A name is tried first; any other text goes to StrToInt, which accepts forms such as "$FF".
  return StrToInt(text);
}

// --- Lighter and darker shades ---------------------------------------------------
// Hue, lightness and saturation on the 0..240 scale of the classic colour
// dialog; lightness is shifted and the colour converted back.

namespace {

constexpr int kHlsMax = 240;

void RgbToHls(COLORREF c, int& h, int& l, int& s) {
  int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  int mx = std::max({r, g, b}), mn = std::min({r, g, b});
  // The +255 rounds to nearest instead of truncating. Pure red (255,0,0) gives (255*240+255)/510 =
  // 120.
  l = ((mx + mn) * kHlsMax + 255) / (2 * 255);
  // A grey has no hue or saturation; both are set to 0 so HlsToRgb takes its grey branch.
  if (mx == mn) {
    h = 0;
    s = 0;
    return;
  }
  int d = mx - mn;
  // Saturation is divided by max+min in the darker half and by its distance from 510 in the
  // lighter half. For pure red, s = (255*240+127)/255 = 240.
  if (l <= kHlsMax / 2)
    s = (d * kHlsMax + (mx + mn) / 2) / (mx + mn);
  else
    s = (d * kHlsMax + (2 * 255 - mx - mn) / 2) / (2 * 255 - mx - mn);
  // Each channel's distance from the maximum is scaled to one sixth of the hue circle (40),
  // rounded. For pure red, rd = 0 and gd = bd = 40.
  int rd = ((mx - r) * (kHlsMax / 6) + d / 2) / d;
  int gd = ((mx - g) * (kHlsMax / 6) + d / 2) / d;
  int bd = ((mx - b) * (kHlsMax / 6) + d / 2) / d;
  // The hue starts at 0, 80 or 160 depending on which channel is largest, then is offset by the
  // other two. For pure red, h = bd - gd = 0.
  if (r == mx)
    h = bd - gd;
  else if (g == mx)
    h = kHlsMax / 3 + rd - bd;
  else
    h = 2 * kHlsMax / 3 + gd - rd;
  // Wraps the hue back into 0..240.
  if (h < 0) h += kHlsMax;
  if (h > kHlsMax) h -= kHlsMax;
}

int HueToRgb(int n1, int n2, int hue) {
  if (hue < 0) hue += kHlsMax;
  if (hue > kHlsMax) hue -= kHlsMax;
  // The hue is piecewise linear around the circle. It climbs from n1 to n2 over 0..40, holds at n2
  // up to 120, falls back over 120..160, and stays at n1 from there on.
  if (hue < kHlsMax / 6) return n1 + ((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6);
  if (hue < kHlsMax / 2) return n2;
  if (hue < kHlsMax * 2 / 3) return n1 + ((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
  return n1;
}

COLORREF HlsToRgb(int h, int l, int s) {
  if (s == 0) {
    // A grey maps lightness straight to a channel value. For example, l = 139 gives
    // (139*255+120)/240 = 148.
    int v = (l * 255 + kHlsMax / 2) / kHlsMax;
    return RGB(uint8_t(v), uint8_t(v), uint8_t(v));
  }
  // For h=0, l=120, s=240, m2 = (120*480+120)/240 = 240 and m1 = 0. The channels then come out as
  // red 255, green 0 and blue 0, which restores pure red.
  int m2 = l <= kHlsMax / 2 ? (l * (kHlsMax + s) + kHlsMax / 2) / kHlsMax : l + s - (l * s + kHlsMax / 2) / kHlsMax;
  int m1 = 2 * l - m2;
  auto chan = [&](int hue) {
    int v = (HueToRgb(m1, m2, hue) * 255 + kHlsMax / 2) / kHlsMax;
    return uint8_t(std::clamp(v, 0, 255));
  };
  // Red reads the curve one third ahead of the hue and blue one third behind it; chan wraps
  // negative hues such as -80 to 160.
  return RGB(chan(h + kHlsMax / 3), chan(h), chan(h - kHlsMax / 3));
}

TColor ShiftLightness(TColor color, int luminance) {
  int h, l, s;
  // Masking to 24 bits drops the top byte that clNone and clDefault carry. clDefault therefore
  // shades from black and clNone from white.
  RgbToHls(COLORREF(ColorToRGB(color)) & 0xFFFFFF, h, l, s);
  // Gray 0x808080 has l = 120; adding 19 gives 139, which converts back to RGB(148,148,148).
  l = std::clamp(l + luminance, 0, kHlsMax);
  return TColor(HlsToRgb(h, l, s));
}

}  // namespace

// Both functions shift the same way and differ only in their default luminance, +19 or -50.
TColor GetHighLightColor(TColor color, int luminance) { return ShiftLightness(color, luminance); }
TColor GetShadowColor(TColor color, int luminance) { return ShiftLightness(color, luminance); }

// --- TGraphicsObject ---------------------------------------------------------------

TGraphicsObject::~TGraphicsObject() { FreeHandle(); }

void TGraphicsObject::Changed() {
  // Fires before FreeHandle in every setter below. An owning canvas's Deselect then runs while the
  // old handle still exists and can leave the DC.
  if (FOnChange) FOnChange(this);
}

void TGraphicsObject::FreeHandle() {
  if (FHandle != 0) {
    // A handle of 0 means none has been made, so a second call is harmless.
    DeleteObject(FHandle);
    FHandle = 0;
  }
}

// Every setter: store, let the owner (a canvas) take the old handle out of
// its DC through OnChange, then drop the handle so the next use makes one.
#define KESTRANE_SET(field, value)  \
  do {                              \
    if ((field) == (value)) return; \
    (field) = (value);              \
    Changed();                      \
    FreeHandle();                   \
  } while (false)

// --- TFont ---------------------------------------------------------------------------

void TFont::Assign(TPersistent* source) {
  auto* f = dynamic_cast<TFont*>(source);
  if (!f) return TGraphicsObject::Assign(source);
  if (f == this) return;
  FName = f->FName;
  // Height is in pixels of this font's own density, so the source height is rescaled. A source of
  // -11 at 96 pixels per inch becomes -22 in a font set to 192.
  FHeight = MulDiv(f->FHeight, FPixelsPerInch, f->FPixelsPerInch);
  FColor = f->FColor;
  FStyle = f->FStyle;
  FOrientation = f->FOrientation;
  FCharset = f->FCharset;
  FOutPrecision = f->FOutPrecision;
  // Same order as KESTRANE_SET: notify first so a canvas deselects, then delete the handle.
  Changed();
  FreeHandle();
}

void TFont::SetName(const UnicodeString& value) {
  // An empty name is ignored, so the face name is never blank.
  if (value.empty()) return;
  KESTRANE_SET(FName, value);
}

// Heights are negative em sizes, hence the negation. At 96 pixels per inch, -11 gives
// -MulDiv(-11,72,96) = 8 points, and SetSize(8) gives back -11.
Integer TFont::Size() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }
void TFont::SetSize(Integer value) { SetHeight(-MulDiv(value, FPixelsPerInch, 72)); }
void TFont::SetHeight(Integer value) { KESTRANE_SET(FHeight, value); }
void TFont::SetColor(TColor value) {
  // The colour is not part of the device font.
  if (value == FColor) return;
  FColor = value;
  Changed();
}
void TFont::SetStyle(TFontStyles value) { KESTRANE_SET(FStyle, value); }
void TFont::SetOrientation(Integer value) { KESTRANE_SET(FOrientation, value); }
void TFont::SetCharset(TFontCharset value) { KESTRANE_SET(FCharset, value); }

HFONT TFont::Handle() {
  // The handle is built once from the current fields and reused until a setter or Assign frees it.
  if (FHandle == 0) {
    LOGFONTW lf;
    lf.lfHeight = FHeight;
    lf.lfEscapement = FOrientation;
    lf.lfOrientation = FOrientation;
    lf.lfWeight = FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = FStyle.Contains(fsItalic);
    lf.lfUnderline = FStyle.Contains(fsUnderline);
    lf.lfStrikeOut = FStyle.Contains(fsStrikeOut);
    lf.lfCharSet = FCharset;
    lf.lfOutPrecision = FOutPrecision;
    lf.lfFaceName = FName;
    FHandle = CreateFontIndirectW(&lf);
  }
  return FHandle;
}

void TFont::SetHandle(HFONT value) {
  LOGFONTW lf;
  // The check runs before any field changes, so an invalid handle leaves the font exactly as it
  // was.
  if (!GetLogFont(value, &lf)) throw EInvalidOperation(u"Invalid font handle");
  // The old handle is notified away and deleted before the new one is adopted; the font then owns
  // and later deletes the new handle.
  Changed();
  FreeHandle();
  FHandle = value;
  // Colour and PixelsPerInch are not part of LOGFONTW and keep their values; an empty face name
  // keeps the current name.
  if (!lf.lfFaceName.empty()) FName = lf.lfFaceName;
  FHeight = lf.lfHeight;
  FOrientation = lf.lfEscapement;
  FCharset = lf.lfCharSet;
  FOutPrecision = lf.lfOutPrecision;
  FStyle = TFontStyles();
  // Weights of 600 and above count as bold, so semibold fonts read back as fsBold.
  if (lf.lfWeight >= 600) FStyle.Include(fsBold);
  if (lf.lfItalic) FStyle.Include(fsItalic);
  if (lf.lfUnderline) FStyle.Include(fsUnderline);
  if (lf.lfStrikeOut) FStyle.Include(fsStrikeOut);
}

// --- TBrush and TPen --------------------------------------------------------------------

void TBrush::Assign(TPersistent* source) {
  auto* b = dynamic_cast<TBrush*>(source);
  if (!b) return TGraphicsObject::Assign(source);
  if (b == this) return;
  FColor = b->FColor;
  FStyle = b->FStyle;
  FBitmap = b->FBitmap;
  Changed();
  FreeHandle();
}

void TBrush::SetColor(TColor value) {
  // Returns early only when nothing would change. A brush that is clear or has a bitmap switches
  // back to a plain solid brush even when given its current colour.
  if (value == FColor && !FBitmap && FStyle == bsSolid) return;
  FColor = value;
  FStyle = bsSolid;
  FBitmap = nullptr;
  Changed();
  FreeHandle();
}
void TBrush::SetStyle(TBrushStyle value) { KESTRANE_SET(FStyle, value); }
void TBrush::SetBitmap(TBitmap* value) { KESTRANE_SET(FBitmap, value); }

HBRUSH TBrush::Handle() {
  if (FHandle == 0) {
    // A non-empty bitmap takes precedence over the style, and bsClear over the colour. The colour
    // is resolved to RGB when the handle is made, so a system colour is read at that moment.
    if (FBitmap && !FBitmap->Empty()) {
      FHandle = CreatePatternBrush(FBitmap->Handle());
    } else if (FStyle == bsClear) {
      LOGBRUSH lb;
      lb.lbStyle = BS_NULL;
      FHandle = CreateBrushIndirect(&lb);
    } else {
      FHandle = CreateSolidBrush(COLORREF(ColorToRGB(FColor)));
    }
  }
  return FHandle;
}

void TPen::Assign(TPersistent* source) {
  auto* p = dynamic_cast<TPen*>(source);
  if (!p) return TGraphicsObject::Assign(source);
  if (p == this) return;
  FColor = p->FColor;
  FWidth = p->FWidth;
  FStyle = p->FStyle;
  Changed();
  FreeHandle();
}
void TPen::SetColor(TColor value) { KESTRANE_SET(FColor, value); }
// Widths below 1 are raised to 1 before comparing, so SetWidth(0) on a 1-pixel pen changes
// nothing.
void TPen::SetWidth(Integer value) { KESTRANE_SET(FWidth, std::max(value, 1)); }
void TPen::SetStyle(TPenStyle value) { KESTRANE_SET(FStyle, value); }

HPEN TPen::Handle() {
  // psClear becomes a null pen that draws nothing; every other style draws solid.
  if (FHandle == 0) FHandle = CreatePen(FStyle == psClear ? PS_NULL : PS_SOLID, FWidth, COLORREF(ColorToRGB(FColor)));
  return FHandle;
}

#undef KESTRANE_SET

// --- TCanvas ---------------------------------------------------------------------------

TCanvas::TCanvas()
    : FFont(std::make_unique<TFont>()), FBrush(std::make_unique<TBrush>()), FPen(std::make_unique<TPen>()) {
  // A changed object must leave the DC before its handle is replaced.
  TNotifyEvent deselect = [this](TObject*) { Deselect(); };
  // The objects belong to the canvas and are destroyed with it, so the captured this stays valid
  // for every callback.
  FFont->SetOnChange(deselect);
  FBrush->SetOnChange(deselect);
  FPen->SetOnChange(deselect);
}

// Puts the DC's original objects back before the font, brush and pen members are destroyed and
// delete their handles.
TCanvas::~TCanvas() { Deselect(); }

// Descendants override this to make a DC and pass it to SetHandle. Handle returns whatever FHandle
// holds afterwards.
void TCanvas::CreateHandle() { throw EInvalidOperation(u"Canvas does not allow drawing"); }

HDC TCanvas::Handle() {
  if (FHandle == 0) CreateHandle();
  return FHandle;
}

void TCanvas::SetHandle(HDC value) {
  if (value == FHandle) return;
  // Deselect works on the old FHandle, so it must run before the new DC replaces it.
  Deselect();
  FHandle = value;
}

void TCanvas::Deselect() {
  if (!FSelected) return;
  // Restores the three objects that were in the DC before Prepared selected ours, which frees our
  // handles for deletion.
  FSelected = false;
  SelectObject(FHandle, FOldFont);
  SelectObject(FHandle, FOldBrush);
  SelectObject(FHandle, FOldPen);
}

void TCanvas::Refresh() { Deselect(); }

HDC TCanvas::Prepared() {
  HDC dc = Handle();
  // Selection happens once per DC and stays until a change or a new DC clears FSelected; Handle()
  // of each object makes the handle if needed.
  if (!FSelected) {
    FOldFont = SelectObject(dc, FFont->Handle());
    FOldBrush = SelectObject(dc, FBrush->Handle());
    FOldPen = SelectObject(dc, FPen->Handle());
    FSelected = true;
  }
  // Colours and the background mode are set on every call, so they follow the current font and
  // brush colours even when nothing was reselected.
  SetTextColor(dc, COLORREF(ColorToRGB(FFont->Color())));
  SetBkColor(dc, COLORREF(ColorToRGB(FBrush->Color())));
  SetBkMode(dc, FBrush->Style() == bsClear ? TRANSPARENT : OPAQUE);
  return dc;
}

void TCanvas::Changed() {
  if (FOnChange) FOnChange(this);
}

void TCanvas::FillRect(const TRect& r) {
  // Each drawing call goes through Prepared and then fires Changed so listeners see that the
  // surface was drawn on.
  HDC dc = Prepared();
  ::kestrane::FillRect(dc, r, FBrush->Handle());
  Changed();
}

void TCanvas::FrameRect(const TRect& r) {
  HDC dc = Prepared();
  // The frame is four 1-pixel brush strips. For r = (0,0,10,5) they are (0,0,10,1), (0,4,10,5),
  // (0,0,1,5) and (9,0,10,5).
  HBRUSH b = FBrush->Handle();
  ::kestrane::FillRect(dc, {r.Left, r.Top, r.Right, r.Top + 1}, b);
  ::kestrane::FillRect(dc, {r.Left, r.Bottom - 1, r.Right, r.Bottom}, b);
  ::kestrane::FillRect(dc, {r.Left, r.Top, r.Left + 1, r.Bottom}, b);
  ::kestrane::FillRect(dc, {r.Right - 1, r.Top, r.Right, r.Bottom}, b);
  Changed();
}

void TCanvas::Rectangle(Integer left, Integer top, Integer right, Integer bottom) {
  ::kestrane::Rectangle(Prepared(), left, top, right, bottom);
  Changed();
}
void TCanvas::Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }

// Only moves the current position, so no Changed is fired.
void TCanvas::MoveTo(Integer x, Integer y) { MoveToEx(Prepared(), x, y, nullptr); }
void TCanvas::LineTo(Integer x, Integer y) {
  ::kestrane::LineTo(Prepared(), x, y);
  Changed();
}

void TCanvas::TextOut(Integer x, Integer y, const UnicodeString& text) {
  ExtTextOutW(Prepared(), x, y, 0, nullptr, text, nullptr);
  Changed();
}

void TCanvas::TextRect(const TRect& r, Integer x, Integer y, const UnicodeString& text) {
  // ETO_CLIPPED keeps the text inside r. ETO_OPAQUE fills r with the background colour set in
  // Prepared, unless the brush is clear.
  UINT opts = ETO_CLIPPED | (FBrush->Style() != bsClear ? ETO_OPAQUE : 0);
  ExtTextOutW(Prepared(), x, y, opts, &r, text, nullptr);
  Changed();
}

TSize TCanvas::TextExtent(const UnicodeString& text) {
  TSize sz;
  // Prepared selects the current font, so the size is measured with it.
  GetTextExtentPoint32W(Prepared(), text, &sz);
  return sz;
}

void TCanvas::Draw(Integer x, Integer y, TBitmap* bitmap) {
  // A null or empty bitmap draws nothing and fires no Changed.
  if (!bitmap || bitmap->Empty()) return;
  // The source is the bitmap's own canvas DC; Canvas() decodes a held resource and makes that DC
  // when needed.
  BitBlt(Prepared(), x, y, bitmap->Width(), bitmap->Height(), bitmap->Canvas()->Handle(), 0, 0, SRCCOPY);
  Changed();
}

void TCanvas::StretchDraw(const TRect& r, TBitmap* bitmap) {
  if (!bitmap || bitmap->Empty()) return;
  StretchBlt(Prepared(), r.Left, r.Top, r.Width(), r.Height(), bitmap->Canvas()->Handle(), 0, 0, bitmap->Width(),
             bitmap->Height(), SRCCOPY);
  Changed();
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& src) {
  // source->Handle() raises EInvalidOperation when the source has no DC and cannot make one.
  StretchBlt(Prepared(), dest.Left, dest.Top, dest.Width(), dest.Height(), source->Handle(), src.Left, src.Top,
             src.Width(), src.Height(), SRCCOPY);
  Changed();
}

TColor TCanvas::Pixel(Integer x, Integer y) {
  // Reading needs no objects selected, so the raw handle is used. A CLR_INVALID result, such as a
  // point outside the clip region, is reported as clNone.
  COLORREF c = GetPixel(Handle(), x, y);
  return c == CLR_INVALID ? clNone : TColor(c);
}

void TCanvas::SetPixel(Integer x, Integer y, TColor color) {
  ::kestrane::SetPixel(Handle(), x, y, COLORREF(ColorToRGB(color)));
  Changed();
}

TRect TCanvas::ClipRect() {
  TRect r;
  GetClipBox(Handle(), &r);
  return r;
}

// --- TBitmap --------------------------------------------------------------------------

// The canvas of a bitmap: a memory DC holding the bitmap, made on first use.
class TBitmapCanvas : public TCanvas {
  // The DC is created lazily through CreateHandle. FOld keeps the bitmap the fresh DC came with,
  // so the owner's bitmap can be taken out again.
  KESTRANE_CLASS(TBitmapCanvas, TCanvas)

 public:
  explicit TBitmapCanvas(TBitmap* owner) : FOwner(owner) {}
  ~TBitmapCanvas() override { FreeDC(); }
  TBitmapCanvas(TComponent*) = delete;

  // Puts the owner's current bitmap into the DC (after a replacement).
  void Follow() {
    if (FDC == 0) return;
    // With no owner bitmap, the original bitmap goes back in, so the DC never holds a deleted
    // handle.
    SelectObject(FDC, FOwner->FHandle ? FOwner->FHandle : FOld);
  }
  void Release() {
    // A GDI bitmap can be in only one DC at a time. This frees the owner's bitmap to be deleted or
    // copied through another DC.
    if (FDC != 0) SelectObject(FDC, FOld);
  }

 protected:
  void CreateHandle() override {
    FDC = CreateCompatibleDC(0);
    if (FDC == 0) throw EOutOfResources(u"Out of system resources");
    FOld = GetCurrentObject(FDC, OBJ_BITMAP);
    // An empty owner has no bitmap; the DC then keeps its original one until Follow.
    if (FOwner->FHandle) SelectObject(FDC, FOwner->FHandle);
    SetHandle(FDC);
  }
  void Changed() override {
    TCanvas::Changed();
    // Drawing on the canvas also fires the bitmap's OnChange.
    FOwner->Changed();
  }

 private:
  void FreeDC() {
    if (FDC == 0) return;
    // SetHandle(0) deselects the font, brush and pen while the DC still exists. The original
    // bitmap then goes back, so the owner's bitmap is not deleted while selected.
    SetHandle(0);
    SelectObject(FDC, FOld);
    DeleteDC(FDC);
    FDC = 0;
  }
  TBitmap* FOwner;
  HDC FDC = 0;
  HGDIOBJ FOld = 0;
};

TBitmap::TBitmap() = default;

TBitmap::TBitmap(Integer width, Integer height, TPixelFormat format) : FFormat(format) { SetSize(width, height); }

TBitmap::~TBitmap() {
  // The canvas goes first so its DC releases the bitmap before DeleteObject runs.
  FCanvas.reset();
  if (FHandle) DeleteObject(FHandle);
}

void TBitmap::Changed() {
  if (FOnChange) FOnChange(this);
}

TCanvas* TBitmap::Canvas() {
  // Decodes a held resource first. This keeps the rule that pixels are held in a resource only
  // while there is no canvas.
  Realize();
  if (!FCanvas) FCanvas = std::make_unique<TBitmapCanvas>(this);
  return FCanvas.get();
}

void* TBitmap::ScanLine(Integer y) const {
  Realize();
  if (!FBits || y < 0 || y >= FHeight) throw EInvalidGraphic(u"Scan line index out of range");
  // A 24-bit row is padded to a multiple of 4 bytes. For width 5 that is (15+3) & ~3 = 16 bytes; a
  // 32-bit row of width 5 is 20.
  size_t stride = FFormat == pf32bit ? size_t(FWidth) * 4 : (size_t(FWidth) * 3 + 3) & ~size_t(3);
  return FBits + stride * size_t(y);
}

const void* TBitmap::PixelRow(Integer y) const {
  // A bitmap with nothing held answers from its own DIB; a held one reads from the resource
  // without decoding it.
  if (!FHeld.Pixels) return ScanLine(y);
  if (y < 0 || y >= FHeight) throw EInvalidGraphic(u"Scan line index out of range");
  return FHeld.Row(y);
}

void TBitmap::Realize() const {
  // Runs at most once per load, because FHeld is cleared at the end; the mutable fields let const
  // accessors call it.
  if (!FHeld.Pixels) return;
  // Held only while there is no canvas, so no DC needs to follow.
  TDecodedImage img = DecodeBmp(FHeld);
  BITMAP bm;
  GetObject(img.Bitmap, sizeof bm, &bm);
  FHandle = img.Bitmap;
  // The DIB section's pixel memory, which ScanLine indexes.
  FBits = static_cast<uint8_t*>(bm.bmBits);
  FHeld = {};
}

void TBitmap::Replace(HBITMAP handle, Integer width, Integer height, TPixelFormat format) {
  auto* canvas = static_cast<TBitmapCanvas*>(FCanvas.get());
  if (canvas) {
    // The font, brush and pen leave the DC and the old bitmap is released before it is deleted.
    // Follow then puts the new bitmap in.
    canvas->Refresh();
    canvas->Release();
  }
  if (FHandle) DeleteObject(FHandle);
  FHeld = {};
  FHandle = handle;
  FWidth = width;
  FHeight = height;
  FFormat = format;
  FBits = nullptr;
  // With handle 0 the bitmap is empty and FBits stays null, so ScanLine raises.
  if (handle) {
    BITMAP bm;
    GetObject(handle, sizeof bm, &bm);
    FBits = static_cast<uint8_t*>(bm.bmBits);
  }
  if (canvas) canvas->Follow();
}

namespace {
HBITMAP MakeDib(Integer w, Integer h, TPixelFormat f) {
  BITMAPINFO bi{};
  bi.bmiHeader.biWidth = w;
  // The negative height makes a top-down DIB, matching ScanLine's row order.
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biBitCount = f == pf32bit ? 32 : 24;
  HBITMAP b = CreateDIBSection(0, &bi, DIB_RGB_COLORS, nullptr, nullptr, 0);
  if (!b) throw EOutOfResources(u"Out of system resources");
  return b;
}

// Copies the overlapping top-left part of one bitmap's pixels to another.
void CopyPixels(HBITMAP from, HBITMAP to, Integer w, Integer h) {
  // Uses two temporary memory DCs, each restored and deleted afterwards. The source must not be
  // selected into another DC, which is why callers release it first.
  HDC a = CreateCompatibleDC(0), b = CreateCompatibleDC(0);
  HGDIOBJ oa = SelectObject(a, from), ob = SelectObject(b, to);
  BitBlt(b, 0, 0, w, h, a, 0, 0, SRCCOPY);
  SelectObject(a, oa);
  SelectObject(b, ob);
  DeleteDC(a);
  DeleteDC(b);
}
}  // namespace

void TBitmap::SetSize(Integer width, Integer height) {
  // Negative sizes count as 0. Any zero dimension makes nb 0, so the bitmap becomes empty and its
  // old pixels are deleted.
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == FWidth && height == FHeight) return;
  Realize();
  HBITMAP nb = 0;
  if (width > 0 && height > 0) {
    nb = MakeDib(width, height, FFormat);
    if (FHandle) {
      // The old bitmap may sit in our canvas's DC; take it out first.
      if (FCanvas) static_cast<TBitmapCanvas*>(FCanvas.get())->Release();
      // Only the overlap is copied. Going from 100 x 50 to 80 x 60 copies 80 x 50, and the
      // remaining new pixels stay zero.
      CopyPixels(FHandle, nb, std::min(width, FWidth), std::min(height, FHeight));
    }
  }
  // Replace does not fire OnChange itself; each caller fires Changed after it.
  Replace(nb, width, height, FFormat);
  Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat value) {
  if (value == FFormat) return;
  Realize();
  HBITMAP nb = 0;
  // An empty bitmap just records the new format. Otherwise the pixels are converted by blitting
  // them into a DIB of the new depth.
  if (FHandle) {
    nb = MakeDib(FWidth, FHeight, value);
    if (FCanvas) static_cast<TBitmapCanvas*>(FCanvas.get())->Release();
    CopyPixels(FHandle, nb, FWidth, FHeight);
  }
  Replace(nb, FWidth, FHeight, value);
  Changed();
}

void TBitmap::Assign(TPersistent* source) {
  auto* b = dynamic_cast<TBitmap*>(source);
  if (!b) return TPersistent::Assign(source);
  if (b == this) return;
  // The copy gets a DIB of its own, so later drawing on either bitmap does not affect the other.
  b->Realize();
  HBITMAP nb = 0;
  if (b->FHandle) {
    nb = MakeDib(b->FWidth, b->FHeight, b->FFormat);
    if (b->FCanvas) static_cast<TBitmapCanvas*>(b->FCanvas.get())->Release();
    CopyPixels(b->FHandle, nb, b->FWidth, b->FHeight);
    // The source's bitmap goes back into its DC after the copy.
    if (b->FCanvas) static_cast<TBitmapCanvas*>(b->FCanvas.get())->Follow();
  }
  Replace(nb, b->FWidth, b->FHeight, b->FFormat);
  Changed();
}

void TBitmap::LoadFromStream(TStream* stream) {
  Int64 size = stream->Size() - stream->Position();
  // The limit keeps the byte count within the Integer that ReadBuffer takes.
  if (size < 0 || size > (Int64(1) << 31) - 1)
    throw EInvalidGraphic(u"Bitmap image is not valid: the stream is too large");
  // Holding the pixels in place is used only when there is no canvas, because a DC needs a decoded
  // bitmap to select.
  if (auto* resource = dynamic_cast<TResourceStream*>(stream); resource && !FCanvas) {
    const Int64 start = resource->Position();
    const std::string_view file(static_cast<const char*>(resource->Memory()) + start, size_t(size));
    // Checks the whole file before anything is replaced. A bad file raises here and leaves the
    // bitmap and stream position as they were.
    const TBmpLayout layout = ReadBmpLayout(file);
    resource->SetPosition(start + size);
    Replace(0, layout.Width, layout.Height, layout.BitCount == 32 ? pf32bit : pf24bit);
    // Set after Replace, because Replace clears FHeld.
    FHeld = layout;
    Changed();
    return;
  }
  TDecodedImage img;
  if (auto* memory = dynamic_cast<TCustomMemoryStream*>(stream)) {
    // Memory and resource streams are decoded in place, without a copy.
    const Int64 start = memory->Position();
    img = ReadBmp(std::string_view(static_cast<const char*>(memory->Memory()) + start, size_t(size)));
    // The position moves past the data only after decoding succeeded.
    memory->SetPosition(start + size);
  } else {
    // Other stream types are read whole into a buffer and then decoded.
    std::string data(size_t(size), '\0');
    stream->ReadBuffer(data.data(), Integer(size));
    img = ReadBmp(data);
  }
  BITMAP bm;
  GetObject(img.Bitmap, sizeof bm, &bm);
  Replace(img.Bitmap, bm.bmWidth, bm.bmHeight, img.BitCount == 32 ? pf32bit : pf24bit);
  Changed();
}

void TBitmap::SaveToStream(TStream* stream) const {
  // A held resource is decoded so WriteBmp has a handle to encode.
  Realize();
  if (!FHandle) throw EInvalidGraphic(u"Cannot save an empty bitmap");
  std::string data = WriteBmp(FHandle);
  stream->WriteBuffer(data.data(), Integer(data.size()));
}

void TBitmap::LoadFromFile(const UnicodeString& fileName) {
  TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&f);
}

void TBitmap::SaveToFile(const UnicodeString& fileName) const {
  TMemoryStream m;
  // The image is encoded into memory first. An empty bitmap therefore raises before the file is
  // written.
  SaveToStream(&m);
  m.SaveToFile(fileName);
}

}  // namespace kestrane

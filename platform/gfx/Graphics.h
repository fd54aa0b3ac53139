#pragma once
// Colours and the drawing objects of the graphics layer: fonts, brushes,
// pens, canvases and bitmaps.
//
// TColor is a 32-bit value: 0x00BBGGRR for a plain colour, 0x80000000 | index
// for a system colour (resolved through GetSysColor by ColorToRGB), plus the
// two special values clNone and clDefault.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/gfx/Codecs.h"
#include "platform/gfx/Gdi.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Sets.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Types.h"

namespace kestrane {

using TColor = int32_t;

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

// Type information of TColor properties: an integer type whose values read
// and write as colour names where they have one (IdentToColor/ColorToIdent).
// Publish colour properties with .Type(TypeInfoTColor()).
PTypeInfo TypeInfoTColor();

// A font's character set (0..255); reads and writes by its name where it has
// one ("RUSSIAN_CHARSET"). Publish with .Type(TypeInfoTFontCharset()).
using TFontCharset = Byte;
PTypeInfo TypeInfoTFontCharset();

// Lighter or darker shades: the colour's lightness in the 0..240 HLS scale
// is moved by `luminance` (clamped to 0..240), hue and saturation stay.
TColor GetHighLightColor(TColor color, int luminance = 19);
TColor GetShadowColor(TColor color, int luminance = -50);

// --- Drawing objects ----------------------------------------------------------

class TBitmap;
class TCanvas;

enum TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
KESTRANE_ENUM_INFO(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
using TFontStyles = TSet<TFontStyle>;

// Common base of fonts, brushes and pens: OnChange fires after every change
// of a property. Each owns the device handle it hands out through Handle();
// the handle is made on first use and made again after a change.
class TGraphicsObject : public TPersistent {
  KESTRANE_CLASS(TGraphicsObject, TPersistent)

 public:
  ~TGraphicsObject() override;
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent value) { FOnChange = std::move(value); }
  bool HandleAllocated() const { return FHandle != 0; }

 protected:
  virtual void Changed();
  // Deletes the handle (it must not be selected anywhere).
  void FreeHandle();
  HGDIOBJ FHandle = 0;

 private:
  TNotifyEvent FOnChange;
};

// Logical pixels per inch of the screen: Size (points) <-> Height (pixels).
constexpr Integer ScreenPixelsPerInch = 96;

// A font description. Height < 0 is the character height (em size) in
// pixels, Height > 0 the cell height including internal leading; Size is in
// points. Orientation is the escapement in tenths of a degree,
// counter-clockwise (2700 reads downward).
class TFont : public TGraphicsObject {
  KESTRANE_CLASS(TFont, TGraphicsObject)

 public:
  TFont() = default;

  void Assign(TPersistent* source) override;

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
  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset value);
  Integer PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(Integer value) { FPixelsPerInch = value; }

  HFONT Handle();
  // Takes over a font made elsewhere (e.g. with CreateFontIndirectW) and
  // reads its description back; the font owns the handle from then on.
  void SetHandle(HFONT value);

 private:
  UnicodeString FName = u"Tahoma";
  Integer FHeight = -11;  // 8 points at 96 pixels per inch
  TColor FColor = clWindowText;
  TFontStyles FStyle;
  Integer FOrientation = 0;
  TFontCharset FCharset = DEFAULT_CHARSET;
  Integer FPixelsPerInch = ScreenPixelsPerInch;
  Byte FOutPrecision = OUT_DEFAULT_PRECIS;
};

enum TBrushStyle : uint8_t { bsSolid, bsClear };

class TBrush : public TGraphicsObject {
  KESTRANE_CLASS(TBrush, TGraphicsObject)

 public:
  TBrush() = default;
  void Assign(TPersistent* source) override;

  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle value);
  // A pattern brush of the bitmap's pixels (not owned; nullptr: none).
  TBitmap* Bitmap() const { return FBitmap; }
  void SetBitmap(TBitmap* value);
  HBRUSH Handle();

 private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
  TBitmap* FBitmap = nullptr;
};

enum TPenStyle : uint8_t { psSolid, psClear };

class TPen : public TGraphicsObject {
  KESTRANE_CLASS(TPen, TGraphicsObject)

 public:
  TPen() = default;
  void Assign(TPersistent* source) override;

  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  Integer Width() const { return FWidth; }
  void SetWidth(Integer value);
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle value);
  HPEN Handle();

 private:
  TColor FColor = clBlack;
  Integer FWidth = 1;
  TPenStyle FStyle = psSolid;
};

// Drawing on a device context through a font, a brush and a pen. The canvas
// selects its objects into the DC when it draws and takes them out again
// when one of them changes or the DC is replaced. It does not own the DC
// (descendants that make one in CreateHandle do).
class TCanvas : public TPersistent {
  KESTRANE_CLASS(TCanvas, TPersistent)

 public:
  TCanvas();
  ~TCanvas() override;

  HDC Handle();  // makes one through CreateHandle when there is none
  void SetHandle(HDC value);
  bool HandleAllocated() const { return FHandle != 0; }

  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* value) { FFont->Assign(value); }
  TBrush* Brush() const { return FBrush.get(); }
  void SetBrush(TBrush* value) { FBrush->Assign(value); }
  TPen* Pen() const { return FPen.get(); }
  void SetPen(TPen* value) { FPen->Assign(value); }

  void Lock() { ++FLockCount; }
  void Unlock() { --FLockCount; }
  Integer LockCount() const { return FLockCount; }

  void FillRect(const TRect& r);
  void FrameRect(const TRect& r);
  void Rectangle(const TRect& r);
  void Rectangle(Integer left, Integer top, Integer right, Integer bottom);
  void MoveTo(Integer x, Integer y);
  void LineTo(Integer x, Integer y);
  void TextOut(Integer x, Integer y, const UnicodeString& text);
  void TextRect(const TRect& r, Integer x, Integer y, const UnicodeString& text);
  TSize TextExtent(const UnicodeString& text);
  Integer TextWidth(const UnicodeString& text) { return TextExtent(text).cx; }
  Integer TextHeight(const UnicodeString& text) { return TextExtent(text).cy; }
  void Draw(Integer x, Integer y, TBitmap* bitmap);
  void StretchDraw(const TRect& r, TBitmap* bitmap);
  void CopyRect(const TRect& dest, TCanvas* source, const TRect& src);
  TColor Pixel(Integer x, Integer y);
  void SetPixel(Integer x, Integer y, TColor color);
  TRect ClipRect();
  // Takes the objects out of the DC so that they are selected afresh.
  void Refresh();

  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent value) { FOnChange = std::move(value); }

 protected:
  // Makes a handle when one is asked for and there is none; the base class
  // raises EInvalidOperation "Canvas does not allow drawing".
  virtual void CreateHandle();
  virtual void Changed();
  // The DC with the font, brush and pen selected and their colours set.
  HDC Prepared();

 private:
  void Deselect();

  HDC FHandle = 0;
  bool FSelected = false;
  HGDIOBJ FOldFont = 0, FOldBrush = 0, FOldPen = 0;
  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TBrush> FBrush;
  std::unique_ptr<TPen> FPen;
  Integer FLockCount = 0;
  TNotifyEvent FOnChange;
};

enum TPixelFormat : uint8_t { pf24bit, pf32bit };

// A device-independent bitmap with its own canvas. Resizing keeps the
// top-left of the picture; new pixels are zero.
class TBitmap : public TPersistent {
  KESTRANE_CLASS(TBitmap, TPersistent)

 public:
  TBitmap();
  TBitmap(Integer width, Integer height, TPixelFormat format = pf32bit);
  ~TBitmap() override;

  void Assign(TPersistent* source) override;

  Integer Width() const { return FWidth; }
  Integer Height() const { return FHeight; }
  void SetWidth(Integer value) { SetSize(value, FHeight); }
  void SetHeight(Integer value) { SetSize(FWidth, value); }
  void SetSize(Integer width, Integer height);
  TPixelFormat PixelFormat() const { return FFormat; }
  void SetPixelFormat(TPixelFormat value);
  bool Empty() const { return FWidth == 0 || FHeight == 0; }

  HBITMAP Handle() const {
    Realize();
    return FHandle;
  }
  TCanvas* Canvas();
  // Row y, top-down: 4 bytes a pixel (B,G,R,A) or 3 (B,G,R), rows padded to 4.
  void* ScanLine(Integer y) const;
  // Row y as ScanLine lays it out, for reading only: a bitmap still held in
  // its resource answers from there without a copy of its own.
  const void* PixelRow(Integer y) const;

  // BMP files; a failed load leaves the bitmap as it was. A resource is
  // checked whole but held where it lies (resources never change) until
  // something asks for the bitmap's handle, canvas or writable rows.
  void LoadFromStream(TStream* stream);
  void SaveToStream(TStream* stream) const;
  void LoadFromFile(const UnicodeString& fileName);
  void SaveToFile(const UnicodeString& fileName) const;

  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent value) { FOnChange = std::move(value); }

 private:
  friend class TBitmapCanvas;
  void Changed();
  // Replaces the pixels; the canvas's DC follows.
  void Replace(HBITMAP handle, Integer width, Integer height, TPixelFormat format);
  // Decodes a resource still held in place into pixels of the bitmap's own.
  void Realize() const;

  mutable HBITMAP FHandle = 0;
  mutable uint8_t* FBits = nullptr;
  mutable TBmpLayout FHeld;  // the resource's pixels while held in place (Pixels not nil)
  Integer FWidth = 0, FHeight = 0;
  TPixelFormat FFormat = pf32bit;
  std::unique_ptr<TCanvas> FCanvas;
  TNotifyEvent FOnChange;
};

// An 8 x 8 bitmap whose pixels alternate between the two colours (BkColor
// where x + y is even), for dithered brushes such as inverted drag bars. One
// shared bitmap per pair of colours, kept for the life of the process: the
// caller never frees it.
TBitmap* AllocPatternBitmap(TColor BkColor, TColor FgColor);

}  // namespace kestrane

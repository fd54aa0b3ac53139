#pragma once
// The device layer of the graphics system: handles to bitmaps, device
// contexts, brushes, pens, fonts and regions, and the drawing operations the
// library calls on them.
//
// Surfaces are device-independent bitmaps of 24 or 32 bits per pixel, rows
// top-down, bytes B,G,R(,A). Operations that draw a colour (fills, lines,
// pixels, text) write alpha 0 into 32-bit surfaces, as a raster device does;
// only block copies of 32-bit sources, pattern brushes made from 32-bit
// bitmaps and AlphaBlend carry alpha.
//
// Every handle is checked: a zero, deleted or wrong-kind handle makes the
// call fail (0 / false, GetLastError() = ERROR_INVALID_HANDLE) instead of
// touching memory. Objects selected into a device context are not deleted
// while selected (DeleteObject fails), as the system they stand in for does.

#include <cstdint>
#include <string_view>

#include "platform/gfx/Rects.h"
#include "platform/rtl/FileApi.h"
#include "platform/rtl/Types.h"

namespace kestrane {

using HGDIOBJ = uint32_t;
using HBITMAP = HGDIOBJ;
using HDC = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HPEN = HGDIOBJ;
using HFONT = HGDIOBJ;
using HRGN = HGDIOBJ;
using UINT = uint32_t;
using BYTE = uint8_t;
using WORD = uint16_t;
using COLORREF = uint32_t;  // 0x00BBGGRR

constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b) {
  return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}
constexpr uint8_t GetRValue(COLORREF c) { return uint8_t(c); }
constexpr uint8_t GetGValue(COLORREF c) { return uint8_t(c >> 8); }
constexpr uint8_t GetBValue(COLORREF c) { return uint8_t(c >> 16); }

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

// The current colour of a system colour index; 0 for an index outside the
// table.
COLORREF GetSysColor(int index);

// --- Errors -------------------------------------------------------------------
// Failures set the thread's last error (GetLastError, platform/rtl/FileApi.h).

constexpr DWORD ERROR_BUSY = 170;  // object still selected into a device context

// round(a * b / c) with halves away from zero; -1 when c is 0 or the result
// does not fit.
Integer MulDiv(Integer a, Integer b, Integer c);

// --- Bitmaps --------------------------------------------------------------------

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;

struct BITMAPINFOHEADER {
  DWORD biSize = 40;
  LONG biWidth = 0;
  LONG biHeight = 0;  // negative: rows top-down
  WORD biPlanes = 1;
  WORD biBitCount = 0;
  DWORD biCompression = BI_RGB;
  DWORD biSizeImage = 0;
  LONG biXPelsPerMeter = 0;
  LONG biYPelsPerMeter = 0;
  DWORD biClrUsed = 0;
  DWORD biClrImportant = 0;
};

struct RGBQUAD {
  BYTE rgbBlue = 0, rgbGreen = 0, rgbRed = 0, rgbReserved = 0;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

struct BITMAP {
  LONG bmType = 0;
  LONG bmWidth = 0;
  LONG bmHeight = 0;
  LONG bmWidthBytes = 0;
  WORD bmPlanes = 1;
  WORD bmBitsPixel = 0;
  void* bmBits = nullptr;
};

// Largest side and pixel count of a surface (keeps a bad size from asking
// for unbounded memory).
constexpr Integer MaxSurfaceSide = 32768;
constexpr int64_t MaxSurfacePixels = int64_t(1) << 27;

// A 24- or 32-bit BI_RGB (or 32-bit BI_BITFIELDS) section; *bits receives the
// pixels, rows top-down whatever the sign of biHeight; bottom-up requests are
// stored top-down too and reported so by GetObject. Pixels start zeroed.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, void* section, DWORD offset);
// For the window system: makes a bitmap a window's surface, which any number
// of DCs may have selected at once, as every DC of a window draws on the
// screen. False for a handle that is not a bitmap.
bool ShareSurfaceBitmap(HBITMAP bmp);
// A 32-bit surface of the given size (the screen's format).
HBITMAP CreateCompatibleBitmap(HDC dc, Integer width, Integer height);
// Size, row bytes, depth and pixels of a bitmap; returns the bytes written.
int GetObject(HGDIOBJ obj, int size, void* out);

// --- Brushes, pens ----------------------------------------------------------------

constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_PATTERN = 3;

constexpr int PS_SOLID = 0;
constexpr int PS_NULL = 5;

struct LOGBRUSH {
  UINT lbStyle = BS_SOLID;
  COLORREF lbColor = 0;
  uintptr_t lbHatch = 0;  // the bitmap handle for BS_PATTERN
};

HBRUSH CreateSolidBrush(COLORREF color);
// Tiles a copy of the bitmap's pixels (the bitmap may be deleted after).
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb);
HPEN CreatePen(int style, int width, COLORREF color);

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int DEFAULT_GUI_FONT = 17;
HGDIOBJ GetStockObject(int index);

// Frees an object; stock objects stay (true). Fails for a bad handle or an
// object still selected into a device context.
bool DeleteObject(HGDIOBJ obj);

// --- Regions ------------------------------------------------------------------------

constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

constexpr DWORD RDH_RECTANGLES = 1;

struct RGNDATAHEADER {
  DWORD dwSize = 32;
  DWORD iType = RDH_RECTANGLES;
  DWORD nCount = 0;
  DWORD nRgnSize = 0;
  TRect rcBound;
};
static_assert(sizeof(RGNDATAHEADER) == 32);

// Region data: the header followed by nCount rectangles of 16 bytes.
struct RGNDATA {
  RGNDATAHEADER rdh;
  char Buffer[1];
};

HRGN CreateRectRgn(Integer left, Integer top, Integer right, Integer bottom);
HRGN CreateRectRgnIndirect(const TRect& r);
// The union of the rectangles that follow the header; `count` is the byte
// size of the data. Bad data fails (0).
HRGN ExtCreateRegion(const void* xform, DWORD count, const RGNDATA* data);
// dest = src1 op src2 (src2 unused for RGN_COPY); returns the region kind or
// ERROR. dest may be one of the sources.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
bool PtInRegion(HRGN rgn, Integer x, Integer y);
bool RectInRegion(HRGN rgn, const TRect& r);
int GetRgnBox(HRGN rgn, TRect* r);
int OffsetRgn(HRGN rgn, Integer dx, Integer dy);
bool EqualRgn(HRGN a, HRGN b);
// Region data as ExtCreateRegion takes it: rectangles in bands, top to
// bottom, left to right. Returns the bytes needed when data is null or too
// small (writing nothing), else the bytes written; 0 for a bad handle.
DWORD GetRegionData(HRGN rgn, DWORD count, RGNDATA* data);

// --- Device contexts -------------------------------------------------------------

// A memory DC holding a 1 x 1 stock bitmap until another is selected.
HDC CreateCompatibleDC(HDC dc);
bool DeleteDC(HDC dc);
// Puts a bitmap, brush, pen, font or region (a copy) into the DC; returns the
// previous object of that kind (a region: the region kind), or 0 on failure.
// A bitmap can be selected into one DC at a time.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);
HGDIOBJ GetCurrentObject(HDC dc, UINT kind);
constexpr UINT OBJ_PEN = 1, OBJ_BRUSH = 2, OBJ_DC = 3, OBJ_FONT = 6, OBJ_BITMAP = 7, OBJ_REGION = 8, OBJ_MEMDC = 10;
// The kind of object a handle names, or 0.
DWORD GetObjectType(HGDIOBJ obj);

bool SetWindowOrgEx(HDC dc, Integer x, Integer y, TPoint* old);
bool GetWindowOrgEx(HDC dc, TPoint* p);
bool SetViewportOrgEx(HDC dc, Integer x, Integer y, TPoint* old);
bool GetViewportOrgEx(HDC dc, TPoint* p);
bool OffsetViewportOrgEx(HDC dc, Integer dx, Integer dy, TPoint* old);
// Brush origin in device pixels.
bool SetBrushOrgEx(HDC dc, Integer x, Integer y, TPoint* old);

// Clipping. Rectangles are logical; the clip region is kept in device pixels.
int IntersectClipRect(HDC dc, Integer left, Integer top, Integer right, Integer bottom);
int ExcludeClipRect(HDC dc, Integer left, Integer top, Integer right, Integer bottom);
// A copy of the region (device pixels) becomes the clip; 0 removes it.
int SelectClipRgn(HDC dc, HRGN rgn);
// Copies the clip (device pixels) into rgn: 1, or 0 when the DC has none
// (rgn unchanged); -1 for a bad handle.
int GetClipRgn(HDC dc, HRGN rgn);
// Bounds of the visible part in logical coordinates.
int GetClipBox(HDC dc, TRect* r);
// Saves the DC's state; returns the new depth (>= 1) or 0.
int SaveDC(HDC dc);
// Restores a saved state: a positive level, or -1 for the latest.
bool RestoreDC(HDC dc, int saved);

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr int BLACKONWHITE = 1;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
// Scaling always samples the nearest source pixel; the mode is kept.
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);

// --- Drawing --------------------------------------------------------------------

constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// Source raster operations: SRCCOPY, and the pattern ones of PatBlt.
bool BitBlt(HDC dest, Integer x, Integer y, Integer w, Integer h, HDC src, Integer sx, Integer sy, DWORD rop);
// Nearest neighbour: destination pixel i of n samples source pixel
// floor((2i + 1) * sn / (2n)). Sizes must be positive.
bool StretchBlt(HDC dest, Integer x, Integer y, Integer w, Integer h, HDC src, Integer sx, Integer sy, Integer sw,
                Integer sh, DWORD rop);
// PATCOPY, PATINVERT, DSTINVERT, BLACKNESS, WHITENESS with the DC's brush.
bool PatBlt(HDC dc, Integer x, Integer y, Integer w, Integer h, DWORD rop);

constexpr BYTE AC_SRC_OVER = 0;
constexpr BYTE AC_SRC_ALPHA = 1;

struct BLENDFUNCTION {
  BYTE BlendOp = AC_SRC_OVER;
  BYTE BlendFlags = 0;
  BYTE SourceConstantAlpha = 255;
  BYTE AlphaFormat = 0;
};

// Source-over composition, per channel c of B,G,R,A, with k the constant
// alpha and div255(x) = round(x / 255) computed as (x + 128 + ((x + 128) >> 8)) >> 8:
//   AC_SRC_ALPHA (premultiplied source): s' = div255(s * k) for all four
//     channels, then d = min(255, s' + div255(d * (255 - s'.a)));
//   without it: d = div255(s * k + d * (255 - k)).
// A 24-bit source counts as alpha 255; a 24-bit destination keeps no alpha.
// The source is sampled as StretchBlt does when the sizes differ.
bool AlphaBlend(HDC dest, Integer x, Integer y, Integer w, Integer h, HDC src, Integer sx, Integer sy, Integer sw,
                Integer sh, BLENDFUNCTION fn);

// Fills with the brush; the right and bottom edges are excluded.
int FillRect(HDC dc, const TRect& r, HBRUSH brush);
// Outline with the DC's pen (1 pixel, inside the rectangle), inside filled
// with the DC's brush.
bool Rectangle(HDC dc, Integer left, Integer top, Integer right, Integer bottom);
COLORREF SetPixel(HDC dc, Integer x, Integer y, COLORREF color);
COLORREF GetPixel(HDC dc, Integer x, Integer y);
bool MoveToEx(HDC dc, Integer x, Integer y, TPoint* old);
// Horizontal, vertical or diagonal 1-pixel lines, the end point excluded.
bool LineTo(HDC dc, Integer x, Integer y);
// Drawing is immediate; kept for callers that read pixels after drawing.
bool GdiFlush();

// --- Fonts and text --------------------------------------------------------------

constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE OUT_TT_ONLY_PRECIS = 7;
// Character sets a font asks for. Text is Unicode throughout, so they only
// travel with the font's description.
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE SHIFTJIS_CHARSET = 128;
constexpr BYTE HANGEUL_CHARSET = 129;
constexpr BYTE GB2312_CHARSET = 134;
constexpr BYTE CHINESEBIG5_CHARSET = 136;
constexpr BYTE OEM_CHARSET = 255;
constexpr BYTE JOHAB_CHARSET = 130;
constexpr BYTE HEBREW_CHARSET = 177;
constexpr BYTE ARABIC_CHARSET = 178;
constexpr BYTE GREEK_CHARSET = 161;
constexpr BYTE TURKISH_CHARSET = 162;
constexpr BYTE VIETNAMESE_CHARSET = 163;
constexpr BYTE THAI_CHARSET = 222;
constexpr BYTE EASTEUROPE_CHARSET = 238;
constexpr BYTE RUSSIAN_CHARSET = 204;
constexpr BYTE MAC_CHARSET = 77;
constexpr BYTE BALTIC_CHARSET = 186;

struct LOGFONTW {
  LONG lfHeight = 0;  // < 0: em size in pixels; > 0: cell height; 0: default
  LONG lfWidth = 0;
  LONG lfEscapement = 0;  // tenths of a degree, counter-clockwise
  LONG lfOrientation = 0;
  LONG lfWeight = FW_NORMAL;
  BYTE lfItalic = 0;
  BYTE lfUnderline = 0;
  BYTE lfStrikeOut = 0;
  BYTE lfCharSet = DEFAULT_CHARSET;
  BYTE lfOutPrecision = OUT_DEFAULT_PRECIS;
  BYTE lfClipPrecision = 0;
  BYTE lfQuality = 0;
  BYTE lfPitchAndFamily = 0;
  UnicodeString lfFaceName;
};

struct TEXTMETRICW {
  LONG tmHeight = 0;
  LONG tmAscent = 0;
  LONG tmDescent = 0;
  LONG tmInternalLeading = 0;
  LONG tmExternalLeading = 0;
  LONG tmAveCharWidth = 0;
  LONG tmMaxCharWidth = 0;
  LONG tmWeight = 0;
  BYTE tmItalic = 0;
  BYTE tmUnderlined = 0;
  BYTE tmStruckOut = 0;
};

// The face comes from fontconfig by family, weight and slant; a family it
// does not know falls back to DejaVu Sans. Escapement is rounded to a
// multiple of 90 degrees.
HFONT CreateFontIndirectW(const LOGFONTW* lf);
bool GetLogFont(HFONT font, LOGFONTW* lf);
// The file fontconfig chose for a font (for diagnostics and tests).
std::string GetFontFile(HFONT font);

bool GetTextMetricsW(HDC dc, TEXTMETRICW* tm);
// Advance width of the text (whole pixels per glyph, no kerning) and tmHeight.
bool GetTextExtentPoint32W(HDC dc, std::u16string_view text, TSize* size);

constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;

// Text at (x, y), the top-left of its cell (for turned fonts the cell turns
// around that point). ETO_CLIPPED clips to r, ETO_OPAQUE fills r with the
// background colour first; otherwise an OPAQUE background mode fills the
// text cell. dx, when given, holds the advance of each character.
bool ExtTextOutW(HDC dc, Integer x, Integer y, UINT options, const TRect* r, std::u16string_view text,
                 const Integer* dx);
bool TextOutW(HDC dc, Integer x, Integer y, std::u16string_view text);

constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_END_ELLIPSIS = 0x8000;

// One line of text in r (line breaks are shown as ordinary characters);
// "&" marks the next character as a mnemonic unless DT_NOPREFIX ("&&" is
// one "&"); DT_END_ELLIPSIS cuts the text so that it and "..." fit in r.
// DT_CALCRECT only sets r's right and bottom to the text's extent. Returns
// the text height, 0 on failure.
int DrawTextW(HDC dc, std::u16string_view text, TRect* r, UINT format);

}  // namespace kestrane

// Text of the device layer: faces chosen by fontconfig, glyphs rasterised by
// FreeType (light hinting, 8-bit coverage) and cached per face and size, and
// drawn with a fixed gamma so that the output is the same on every run.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_SYNTHESIS_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <unordered_map>

#include "platform/gfx/GdiInternal.h"
#include "platform/gfx/Pixels.h"
#include "platform/rtl/Text.h"

// fontconfig keeps a few internal blocks it never frees; leak checking in
// sanitizer builds would report them in every program that draws text.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRANE_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(KESTRANE_ASAN)
// LeakSanitizer reads this hook for its suppression list. The entry hides leaks whose allocation
// stack passes through the fontconfig library.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace kestrane::gdi {

// Coverage holds W*H 8-bit values, row-major with the top row first. Advance is in whole pixels.
struct Glyph {
  Integer Left = 0;  // from the pen position to the bitmap's left edge
  Integer Top = 0;   // from the baseline up to the bitmap's top edge
  Integer W = 0, H = 0;
  Integer Advance = 0;
  std::vector<uint8_t> Coverage;
};

// One opened face at one pixel em size, with its metrics scaled to pixels. It owns the FT_Face and
// closes it on destruction. Its glyph cache is keyed by code point and only grows. The Synth flags
// ask FreeType to embolden or slant when the chosen file lacks the requested style.
struct FontInstance {
  std::string File;
  FT_Face Face = nullptr;
  Integer Em = 0;
  bool SynthBold = false, SynthItalic = false;
  Integer Ascent = 0, Descent = 0, AveCharWidth = 0, MaxCharWidth = 0;
  Integer UnderlinePos = 0, UnderlineThick = 1, StrikePos = 0, StrikeThick = 1;
  std::unordered_map<char32_t, Glyph> Glyphs;

  ~FontInstance() {
    if (Face) FT_Done_Face(Face);
  }
  const Glyph& GlyphOf(char32_t c);
};

namespace {

// The fallback for every family fontconfig does not have.
constexpr const char* kFallbackFamily = "DejaVu Sans";
constexpr const char* kFallbackFiles[4] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                           "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                           "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf",
                                           "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf"};
// Em sizes outside this range are clamped (keeps glyph bitmaps bounded).
constexpr Integer kMaxEm = 1000;

// Library objects live for the whole process (faces outlive static
// destruction order otherwise).
FT_Library Library() {
  // Initialised once. If FreeType fails to start it stays null, and ResolveFont then works without
  // a face.
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

FcConfig* Config() {
  // Loaded once. It may be null, which MatchFamily checks before each query.
  static FcConfig* cfg = FcInitLoadConfigAndFonts();
  return cfg;
}

// Records the chosen file, the face index inside it and the style that face really has.
// ResolveFont compares that style with the request to decide on synthesis.
struct FaceChoice {
  std::string File;
  int Index = 0;
  bool IsBold = false, IsItalic = false;
};

// Compares case-insensitively in ASCII after both UTF-8 names are converted.
bool SameFamily(const std::string& a, const std::string& b) { return AsciiSameText(Utf8ToString(a), Utf8ToString(b)); }

// Asks fontconfig for the family; succeeds only when the match really is
// that family (fontconfig always answers with something).
bool MatchFamily(const std::string& family, bool bold, bool italic, FaceChoice& out) {
  FcConfig* cfg = Config();
  if (!cfg || family.empty()) return false;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  // The configuration and default substitutions fill in the pattern before matching.
  FcConfigSubstitute(cfg, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res = FcResultNoMatch;
  FcPattern* m = FcFontMatch(cfg, pat, &res);
  FcPatternDestroy(pat);
  if (!m) return false;
  bool ok = false;
  FcChar8* fam = nullptr;
  // A matched font may list several family names; any one equal to the request counts.
  for (int i = 0; FcPatternGetString(m, FC_FAMILY, i, &fam) == FcResultMatch; ++i) {
    if (SameFamily(reinterpret_cast<const char*>(fam), family)) {
      ok = true;
      break;
    }
  }
  FcChar8* file = nullptr;
  if (ok && FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) {
    out.File = reinterpret_cast<const char*>(file);
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(m, FC_INDEX, 0, &index);
    FcPatternGetInteger(m, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(m, FC_SLANT, 0, &slant);
    out.Index = index;
    // Weight at or above demibold counts as bold. Any slant other than roman counts as italic.
    out.IsBold = weight >= FC_WEIGHT_DEMIBOLD;
    out.IsItalic = slant != FC_SLANT_ROMAN;
  } else {
    ok = false;
  }
  FcPatternDestroy(m);
  return ok;
}

// Memoised by lower-cased family and style. It tries the requested family through fontconfig, then
// the fallback family, and finally the fixed fallback file indexed by bold + 2*italic. Example: a
// bold italic request picks index 3.
FaceChoice ChooseFace(const std::string& family, bool bold, bool italic) {
  static std::map<std::string, FaceChoice> cache;
  // Example: family "serif" gives the key "serif|bi" when bold and italic, and "serif|" when
  // plain.
  std::string key = family + (bold ? "|b" : "|") + (italic ? "i" : "");
  for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  FaceChoice fc;
  if (!MatchFamily(family, bold, italic, fc) && !MatchFamily(kFallbackFamily, bold, italic, fc)) {
    fc = {kFallbackFiles[(bold ? 1 : 0) + (italic ? 2 : 0)], 0, bold, italic};
  }
  cache[key] = fc;
  return fc;
}

// Converts font units to pixels, rounding half away from zero. Example: units 1000, em 12, upem
// 2048 gives (12000+1024)/2048 = 6, and units -1000 gives -6. A zero or negative upem yields 0.
Integer Scale(int64_t units, Integer em, int64_t upem) {
  if (upem <= 0) return 0;
  int64_t p = units * em;
  return Integer(p >= 0 ? (p + upem / 2) / upem : -((-p + upem / 2) / upem));
}

// Coverage after the fixed text gamma of 1.4 (lifts thin strokes).
const uint8_t* GammaTable() {
  static const auto table = [] {
    std::array<uint8_t, 256> t{};
    // Each coverage i maps to round(255*(i/255)^(1/1.4)). 0 and 255 stay as they are, and 64
    // becomes 95.
    for (int i = 0; i < 256; ++i) t[size_t(i)] = uint8_t(std::lround(255.0 * std::pow(i / 255.0, 1.0 / 1.4)));
    return t;
  }();
  return table.data();
}

// Reads one code point at i and advances i by one or two units. A surrogate without its partner is
// returned as its own value. Example: 0xD83D followed by 0xDE00 gives 0x10000 + (0x3D<<10) + 0x200
// = 0x1F600.
char32_t NextCodePoint(std::u16string_view s, size_t& i) {
  char16_t c = s[i++];
  if (c >= 0xD800 && c <= 0xDBFF && i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
    char32_t lo = s[i++];
    return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (lo - 0xDC00);
  }
  return c;
}

}  // namespace

// Loads the glyph with light hinting and no embedded bitmaps, then renders it to 8-bit gray. A
// glyph that fails to load or render is still cached, possibly with zero size and zero advance, so
// it is not tried again.
const Glyph& FontInstance::GlyphOf(char32_t c) {
  auto it = Glyphs.find(c);
  if (it != Glyphs.end()) return it->second;
  Glyph g;
  if (Face) {
    FT_UInt gi = FT_Get_Char_Index(Face, c);
    if (FT_Load_Glyph(Face, gi, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) == 0) {
      FT_GlyphSlot slot = Face->glyph;
      // Synthesis runs before the advance is read, so any change it makes to the slot's advance is
      // kept.
      if (SynthBold) FT_GlyphSlot_Embolden(slot);
      if (SynthItalic) FT_GlyphSlot_Oblique(slot);
      // The advance is 26.6 fixed point, rounded to whole pixels. Example: 620 becomes (620+32)>>6
      // = 10.
      g.Advance = Integer((slot->advance.x + 32) >> 6);
      if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0 && slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        const FT_Bitmap& b = slot->bitmap;
        g.W = Integer(b.width);
        g.H = Integer(b.rows);
        g.Left = slot->bitmap_left;
        g.Top = slot->bitmap_top;
        g.Coverage.resize(size_t(g.W) * size_t(g.H));
        for (Integer y = 0; y < g.H; ++y) {
          // With a negative pitch the rows are read in reverse, so Coverage is always top row
          // first.
          const uint8_t* src = b.buffer + (b.pitch >= 0 ? y * b.pitch : (g.H - 1 - y) * -b.pitch);
          std::copy_n(src, g.W, &g.Coverage[size_t(y) * size_t(g.W)]);
        }
      }
    }
  }
  return Glyphs.emplace(c, std::move(g)).first->second;
}

std::shared_ptr<FontInstance> ResolveFont(const LOGFONTW& lf) {
  // A weight of 600 or more counts as bold.
  bool bold = lf.lfWeight >= 600, italic = lf.lfItalic != 0;
  std::string family = StringToUtf8(lf.lfFaceName);
  FaceChoice fc = ChooseFace(family, bold, italic);

  // Faces are opened once per file, index, size and synthesis.
  static std::map<std::string, std::shared_ptr<FontInstance>> instances;
  auto inst = std::make_shared<FontInstance>();
  inst->File = fc.File;
  FT_Library lib = Library();
  FT_Face face = nullptr;
  // The face is opened before the cache lookup because the em size depends on its metrics. On a
  // cache hit it is closed again below.
  if (!lib || FT_New_Face(lib, fc.File.c_str(), fc.Index, &face) != 0) face = nullptr;
  int64_t upem = face ? face->units_per_EM : 2048;
  int64_t winAsc = face ? face->ascender : 1901, winDesc = face ? -face->descender : 483;
  const TT_OS2* os2 = face ? static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)) : nullptr;
  // The OS/2 ascent and descent replace the face's own values only when their sum is positive.
  if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
    winAsc = os2->usWinAscent;
    winDesc = os2->usWinDescent;
  }
  Integer em;
  // A negative height is the em size in pixels. INT32_MIN cannot be negated, so it maps to kMaxEm.
  // A positive height is the whole cell and is scaled by upem over winAsc+winDesc, rounded.
  // Example: height 20, upem 2048, sum 2560 gives (40960+1280)/2560 = 16. Zero gives 12.
  if (lf.lfHeight < 0)
    em = lf.lfHeight == INT32_MIN ? kMaxEm : -lf.lfHeight;
  else if (lf.lfHeight > 0)
    em =
        Integer(std::min<int64_t>(kMaxEm, (int64_t(lf.lfHeight) * upem + (winAsc + winDesc) / 2) / (winAsc + winDesc)));
  else
    em = 12;
  // The clamp also raises a positive height that rounds to em 0 up to 1.
  em = std::clamp(em, 1, kMaxEm);
  // The key carries only the synthesis actually needed, so a bold request met by a bold file
  // shares that file's plain instance.
  std::string key = fc.File + "#" + std::to_string(fc.Index) + "#" + std::to_string(em) +
                    (bold && !fc.IsBold ? "b" : "") + (italic && !fc.IsItalic ? "i" : "");
  auto it = instances.find(key);
  if (it != instances.end()) {
    if (face) FT_Done_Face(face);
    return it->second;
  }
  inst->Face = face;
  inst->Em = em;
  inst->SynthBold = bold && !fc.IsBold;
  inst->SynthItalic = italic && !fc.IsItalic;
  if (face) FT_Set_Pixel_Sizes(face, 0, FT_UInt(em));
  inst->Ascent = Scale(winAsc, em, upem);
  inst->Descent = Scale(winDesc, em, upem);
  inst->AveCharWidth = os2 ? Scale(os2->xAvgCharWidth, em, upem) : em / 2;
  inst->MaxCharWidth = face ? Scale(face->max_advance_width, em, upem) : em;
  if (face) {
    // FreeType gives underline_position as negative below the baseline, so negating it makes
    // UnderlinePos a distance downward.
    inst->UnderlinePos = Scale(-face->underline_position, em, upem);
    inst->UnderlineThick = std::max(1, Scale(face->underline_thickness, em, upem));
  } else {
    inst->UnderlinePos = std::max(1, em / 10);
  }
  if (os2 && os2->yStrikeoutSize > 0) {
    inst->StrikePos = Scale(os2->yStrikeoutPosition, em, upem);
    inst->StrikeThick = std::max(1, Scale(os2->yStrikeoutSize, em, upem));
  } else {
    // Without OS/2 strikeout data, the line sits a third of the ascent above the baseline.
    inst->StrikePos = inst->Ascent / 3;
  }
  // Instances are never removed, so each distinct key stays open for the life of the process.
  instances[key] = inst;
  return inst;
}

std::string FontFileOf(const FontInstance& f) { return f.File; }

void FontMetrics(const FontInstance& f, TEXTMETRICW& tm) {
  tm.tmAscent = f.Ascent;
  tm.tmDescent = f.Descent;
  tm.tmHeight = f.Ascent + f.Descent;
  // Internal leading is the part of the height above the em, never negative. Example: ascent 15,
  // descent 4, em 16 gives 3.
  tm.tmInternalLeading = std::max(0, tm.tmHeight - f.Em);
  tm.tmExternalLeading = 0;
  tm.tmAveCharWidth = f.AveCharWidth;
  tm.tmMaxCharWidth = f.MaxCharWidth;
}

Integer TextAdvance(FontInstance& f, std::u16string_view text, std::vector<Integer>* advances) {
  // Entries are indexed by UTF-16 unit. The second unit of a surrogate pair stays 0, so the
  // entries still sum to the total.
  if (advances) advances->assign(text.size(), 0);
  Integer total = 0;
  for (size_t i = 0; i < text.size();) {
    size_t start = i;
    Integer a = f.GlyphOf(NextCodePoint(text, i)).Advance;
    if (advances) (*advances)[start] = a;
    total += a;
  }
  return total;
}

namespace {

// Maps an unturned cell rectangle (u, v relative to the origin) to device
// pixels for the given quarter turns counter-clockwise.
TRect TurnRect(int turns, Integer x, Integer y, Integer u0, Integer v0, Integer w, Integer h) {
  // Example: turns 1 with origin (0,0) and u0=2, v0=3, w=4, h=5 gives {3,-6,8,-2}. Text along u
  // runs up the device, with y growing downward.
  switch (turns) {
    case 0:
      return {x + u0, y + v0, x + u0 + w, y + v0 + h};
    case 1:
      return {x + v0, y - u0 - w, x + v0 + h, y - u0};
    case 2:
      return {x - u0 - w, y - v0 - h, x - u0, y - v0};
    default:
      return {x - v0 - h, y + u0, x - v0, y + u0 + w};
  }
}

// A disjoint clip yields a rectangle with Left >= Right or Top >= Bottom.
TRect Clipped(const TRect& a, const TRect* b) {
  if (!b) return a;
  return {std::max(a.Left, b->Left), std::max(a.Top, b->Top), std::min(a.Right, b->Right),
          std::min(a.Bottom, b->Bottom)};
}

}  // namespace

void DrawGlyphs(DCObj& dc, FontInstance& f, int turns, Integer x, Integer y, std::u16string_view text,
                const Integer* dx, const TRect* clip, COLORREF color, bool underline, bool strikeout) {
  Surface& s = TargetOf(dc);
  const uint8_t* gamma = GammaTable();
  // Ordered blue, green, red to match bytes 0, 1 and 2 of a pixel word.
  const uint32_t tc[3] = {GetBValue(color), GetGValue(color), GetRValue(color)};
  std::vector<uint32_t> row;
  Integer pen = 0;
  for (size_t i = 0; i < text.size();) {
    size_t start = i;
    const Glyph& g = f.GlyphOf(NextCodePoint(text, i));
    // y is the top of the text cell, not the baseline: the baseline lies at v = Ascent in unturned
    // coordinates.
    Integer u0 = pen + g.Left, v0 = f.Ascent - g.Top;
    // With dx the pen moves by the caller's widths. A surrogate pair adds both of its entries.
    if (dx) {
      for (size_t k = start; k < i; ++k) pen += dx[k];
    } else {
      pen += g.Advance;
    }
    // A glyph with no pixels, such as a space or a failed load, only moves the pen.
    if (g.W == 0 || g.H == 0) continue;
    TRect dev = TurnRect(turns, x, y, u0, v0, g.W, g.H);
    ForEachVisible(dc, Clipped(dev, clip), [&](const TRect& p) {
      // A 32-bit target is blended in place; a 24-bit one through a row.
      const bool inPlace = s.Bpp == 32;
      // The row buffer is reused across glyphs and pieces.
      if (!inPlace) row.resize(size_t(p.Width()));
      for (Integer Y = p.Top; Y < p.Bottom; ++Y) {
        uint32_t* px = inPlace ? s.Row32(Y) + p.Left : row.data();
        if (!inPlace) s.Load(p.Left, Y, p.Width(), px, 0);
        bool touched = false;
        for (Integer X = p.Left; X < p.Right; ++X) {
          // Mask coordinates (column i, row j) of device pixel (X, Y).
          Integer mi, mj;
          // This reverses TurnRect's mapping. Example: with turns 2, device column dev.Right-1
          // maps to mask column 0.
          switch (turns) {
            case 0:
              mi = X - dev.Left;
              mj = Y - dev.Top;
              break;
            case 1:
              mi = dev.Bottom - 1 - Y;
              mj = X - dev.Left;
              break;
            case 2:
              mi = dev.Right - 1 - X;
              mj = dev.Bottom - 1 - Y;
              break;
            default:
              mi = Y - dev.Top;
              mj = dev.Right - 1 - X;
              break;
          }
          // mi stays below W and mj below H because p lies inside dev, which is the W by H mask
          // turned.
          uint32_t c = gamma[g.Coverage[size_t(mj) * size_t(g.W) + size_t(mi)]];
          if (c == 0) continue;
          uint32_t& d = px[X - p.Left];
          uint32_t out = 0;
          for (int ch = 0; ch < 3; ++ch) {
            uint32_t dv = (d >> (8 * ch)) & 0xFF;
            // Blends the text colour over the pixel by coverage. Example: tc 255, c 128 and dv 0
            // give Div255(32640) = 128.
            out |= pixels::Div255(tc[ch] * c + dv * (255 - c)) << (8 * ch);
          }
          d = out;  // raster output leaves alpha 0
          touched = true;
        }
        // Rows where every coverage was zero are not written back.
        if (!touched) continue;
        if (!inPlace)
          s.Store(p.Left, Y, p.Width(), px);
        else if (!s.Direct())
          // Read without alpha and stored back, the whole span ends with none.
          for (Integer k = 0; k < p.Width(); ++k) px[k] &= 0x00FFFFFFu;
      }
    });
  }
  // The lines run from the starting pen position along the whole advance. v is measured down from
  // the cell top.
  auto line = [&](Integer v, Integer thick) {
    TRect r = TurnRect(turns, x, y, 0, v, pen, thick);
    ForEachVisible(dc, Clipped(r, clip), [&](const TRect& p) { FillSolid(dc, p, color); });
  };
  // Centres the underline on UnderlinePos below the baseline. Example: Ascent 15, position 2,
  // thickness 1 gives v = 17.
  if (underline && pen > 0) line(f.Ascent + f.UnderlinePos - f.UnderlineThick / 2, f.UnderlineThick);
  // The strikeout's top edge sits StrikePos above the baseline.
  if (strikeout && pen > 0) line(f.Ascent - f.StrikePos, f.StrikeThick);
}

}  // namespace kestrane::gdi

// Font objects and the text calls on a device context; glyphs are drawn by
// GdiText.cpp.

#include <map>
#include <optional>
#include <tuple>

#include "platform/gfx/Gdi.h"
#include "platform/gfx/GdiInternal.h"

namespace kestrane {

using namespace gdi;

// --- Fonts and text ------------------------------------------------------------------------

HFONT CreateFontIndirectW(const LOGFONTW* lf) {
  // The comma expression sets the last error through Fail and then yields a null handle.
  if (!lf) return Fail(ERROR_INVALID_PARAMETER), 0;
  auto f = std::make_unique<FontObj>();
  f->Log = *lf;
  // lfEscapement is in tenths of a degree; it is brought into [0, 3600) and rounded to the nearest
  // quarter turn, halves rounding up. For example, -900 becomes 2700, and (2700 + 450) / 900 gives
  // 3 turns, while 1350 gives (1350 + 450) / 900 = 2.
  int turns = int(((int64_t(lf->lfEscapement) % 3600 + 3600) % 3600 + 450) / 900) % 4;
  f->Turns = turns;
  return Register(std::move(f));
}

bool GetLogFont(HFONT font, LOGFONTW* lf) {
  auto* f = Get<FontObj>(font, Kind::Font);
  if (!f || !lf) return false;
  *lf = f->Log;
  return true;
}

namespace {
FontInstance* FaceOf(HFONT font) {
  auto* f = Get<FontObj>(font, Kind::Font);
  if (!f) return nullptr;
  // The face is resolved once per font object and kept in Face, so later calls skip the cache
  // lookup.
  if (!f->Face) {
    // Resolving a description opens its font file; the face depends only on
    // the family, the height, boldness and italics, so fonts that agree on
    // these share the face resolved first. Bounded like any cache.
    using Key = std::tuple<UnicodeString, LONG, bool, bool>;
    static std::map<Key, std::shared_ptr<FontInstance>> faces;
    const LOGFONTW& lf = f->Log;
    // A weight of 600 or more counts as bold, so fonts of weights 600 and 700 with the same
    // family, height and italics share one face.
    Key key{lf.lfFaceName, lf.lfHeight, lf.lfWeight >= 600, lf.lfItalic != 0};
    auto it = faces.find(key);
    if (it == faces.end()) {
      // Clearing drops only the cache's references: font objects that already hold a face keep it
      // through their own shared pointer.
      if (faces.size() >= 256) faces.clear();
      it = faces.emplace(std::move(key), ResolveFont(lf)).first;
    }
    f->Face = it->second;
  }
  return f->Face.get();
}
}  // namespace

std::string GetFontFile(HFONT font) {
  FontInstance* f = FaceOf(font);
  return f ? FontFileOf(*f) : std::string();
}

bool GetTextMetricsW(HDC dc, TEXTMETRICW* tm) {
  DCObj* d = DcOf(dc);
  if (!d || !tm) return false;
  FontInstance* f = FaceOf(d->State.Font);
  if (!f) return false;
  FontMetrics(*f, *tm);
  // The lookup cannot fail here, because FaceOf just succeeded for the same handle.
  auto* fo = Get<FontObj>(d->State.Font, Kind::Font);
  tm->tmWeight = fo->Log.lfWeight;
  tm->tmItalic = fo->Log.lfItalic;
  tm->tmUnderlined = fo->Log.lfUnderline;
  tm->tmStruckOut = fo->Log.lfStrikeOut;
  return true;
}

bool GetTextExtentPoint32W(HDC dc, std::u16string_view text, TSize* size) {
  DCObj* d = DcOf(dc);
  if (!d || !size) return false;
  FontInstance* f = FaceOf(d->State.Font);
  if (!f) return false;
  TEXTMETRICW tm;
  FontMetrics(*f, tm);
  *size = {TextAdvance(*f, text, nullptr), tm.tmHeight};
  return true;
}

bool ExtTextOutW(HDC dc, Integer x, Integer y, UINT options, const TRect* r, std::u16string_view text,
                 const Integer* dx) {
  DCObj* d = DcOf(dc);
  if (!d) return false;
  FontInstance* f = FaceOf(d->State.Font);
  if (!f) return false;
  auto* fo = Get<FontObj>(d->State.Font, Kind::Font);
  std::optional<TRect> clip;
  if (r) {
    TRect dr = ToDevice(d->State, Normalized(r->Left, r->Top, r->Right, r->Bottom));
    // ETO_OPAQUE fills the whole given rectangle, which takes the place of the background-mode
    // fill below.
    if (options & ETO_OPAQUE) FillSolid(*d, dr, d->State.BkColor);
    if (options & ETO_CLIPPED) clip = dr;
  }
  TPoint p = ToDevice(d->State, x, y);
  // In OPAQUE background mode without ETO_OPAQUE, only the text cell is filled; dx, when given,
  // must hold one advance for each code unit of the text.
  if (!(options & ETO_OPAQUE) && d->State.BkMode == OPAQUE && !text.empty()) {
    TEXTMETRICW tm;
    FontMetrics(*f, tm);
    Integer w = 0;
    if (dx) {
      for (size_t i = 0; i < text.size(); ++i) w += dx[i];
    } else {
      w = TextAdvance(*f, text, nullptr);
    }
    Integer h = tm.tmHeight;
    // The cell turned around (x, y) as the glyphs are.
    TRect cell;
    // For one quarter turn the text runs upward from p, so the cell rises w pixels above p.Y and
    // is h pixels wide; the other turns mirror this.
    switch (fo->Turns) {
      case 0:
        cell = {p.X, p.Y, p.X + w, p.Y + h};
        break;
      case 1:
        cell = {p.X, p.Y - w, p.X + h, p.Y};
        break;
      case 2:
        cell = {p.X - w, p.Y - h, p.X, p.Y};
        break;
      default:
        cell = {p.X - h, p.Y, p.X, p.Y + w};
        break;
    }
    if (clip) cell = Intersect(cell, *clip);
    FillSolid(*d, cell, d->State.BkColor);
  }
  DrawGlyphs(*d, *f, fo->Turns, p.X, p.Y, text, dx, clip ? &*clip : nullptr, d->State.TextColor,
             fo->Log.lfUnderline != 0, fo->Log.lfStrikeOut != 0);
  return true;
}

bool TextOutW(HDC dc, Integer x, Integer y, std::u16string_view text) {
  return ExtTextOutW(dc, x, y, 0, nullptr, text, nullptr);
}

int DrawTextW(HDC dc, std::u16string_view text, TRect* r, UINT format) {
  DCObj* d = DcOf(dc);
  if (!d || !r) return 0;
  FontInstance* f = FaceOf(d->State.Font);
  if (!f) return 0;
  std::u16string s;
  // Outside DT_NOPREFIX, "&&a" becomes "&a", "&x" becomes "x", and a trailing lone "&" is dropped.
  if (format & DT_NOPREFIX) {
    s = text;
  } else {
    // "&x" shows x; "&&" shows one "&".
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != u'&') {
        s += text[i];
      } else if (i + 1 < text.size()) {
        s += text[++i];
      }
    }
  }
  TEXTMETRICW tm;
  FontMetrics(*f, tm);
  Integer width = TextAdvance(*f, s, nullptr);
  Integer avail = r->Width();
  // The ellipsis keeps the longest leading part whose advances plus the width of "..." fit in the
  // rectangle's width; with DT_CALCRECT the full width is measured instead.
  if ((format & DT_END_ELLIPSIS) && width > avail && !(format & DT_CALCRECT)) {
    const std::u16string dots = u"...";
    Integer dotsW = TextAdvance(*f, dots, nullptr);
    std::vector<Integer> adv;
    TextAdvance(*f, s, &adv);
    size_t n = 0;
    Integer w = 0;
    while (n < adv.size() && w + adv[n] + dotsW <= avail) w += adv[n++];
    // Never split a surrogate pair.
    if (n > 0 && n < s.size() && s[n] >= 0xDC00 && s[n] <= 0xDFFF) w -= adv[--n];
    s = s.substr(0, n) + dots;
    width = w + dotsW;
  }
  Integer th = tm.tmHeight;
  // DT_CALCRECT only resizes r to one line of the measured text and draws nothing.
  if (format & DT_CALCRECT) {
    r->Right = r->Left + width;
    r->Bottom = r->Top + th;
    return th;
  }
  Integer x = r->Left, y = r->Top;
  // With avail 100 and width 60, DT_CENTER starts the text at Left + 20; text wider than the
  // rectangle starts left of it.
  if (format & DT_CENTER)
    x = r->Left + (avail - width) / 2;
  else if (format & DT_RIGHT)
    x = r->Right - width;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      y = r->Top + (r->Height() - th) / 2;
    else if (format & DT_BOTTOM)
      y = r->Bottom - th;
  }
  // r is passed without ETO_OPAQUE, so it only clips the text, and with DT_NOCLIP it has no effect
  // at all.
  UINT eto = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
  ExtTextOutW(dc, x, y, eto, r, s, nullptr);
  return th;
}

}  // namespace kestrane

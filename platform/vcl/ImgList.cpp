/*
 * Keeps a list of equally sized images as premultiplied 32-bit pixel arrays, one std::vector per
 * image, and lets subscribers hear of every change. Add and AddMasked turn a bitmap (optionally
 * with a mask) into one or more images; AddPixels takes ready pixels, and AddStandardIcons uses it
 * to append five icons painted in code by TIconPainter. Every mutation ends in Change, which is
 * held back between BeginUpdate and EndUpdate and otherwise notifies each registered TChangeLink
 * and then OnChange. Links and lists point at each other, and each side clears the other's pointer
 * when it is destroyed.
 */
#include "platform/vcl/ImgList.h"

#include <algorithm>
#include <cstdlib>

#include "platform/rtl/TypInfo.h"

namespace kestrane {

namespace {

// Upper bound for both sides in SetSize; with the lower bound of 1 it keeps Width*Height at 65536
// pixels or fewer per image.
constexpr Integer MaxImageSide = 256;

// Scales each colour channel by alpha/255, rounding to nearest: 0x80FF0000 gives a=128 and red
// (255*128+127)/255 = 128, so 0x80800000. Fully opaque pixels are returned unchanged.
uint32_t Premultiply(uint32_t argb) {
  uint32_t a = argb >> 24;
  if (a == 255) return argb;
  auto ch = [&](int shift) { return (((argb >> shift) & 0xFF) * a + 127) / 255; };
  return (a << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

}  // namespace

// ===========================================================================
// TChangeLink

TChangeLink::~TChangeLink() {
  // The list clears FSender in its destructor, so a link that outlives its list skips this call.
  if (FSender) FSender->UnRegisterChanges(this);
}

void TChangeLink::Change() {
  // FOnChange gets the list as sender, or null once the link is unregistered.
  if (FOnChange) FOnChange(FSender);
}

// ===========================================================================
// TCustomImageList

KESTRANE_PUBLISH(TCustomImageList, Prop(u"Width", &TCustomImageList::Width, &TCustomImageList::SetWidth).Default(16),
                 Prop(u"Height", &TCustomImageList::Height, &TCustomImageList::SetHeight).Default(16),
                 Prop(u"OnChange", &TCustomImageList::OnChange, &TCustomImageList::SetOnChange))
KESTRANE_REGISTER_CLASS(TImageList)

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}

TCustomImageList::~TCustomImageList() {
  // The links outlive the list, so their back pointer is cleared; otherwise ~TChangeLink would
  // call into a freed list.
  for (TChangeLink* link : FLinks) link->FSender = nullptr;
}

void TCustomImageList::SetSize(Integer AWidth, Integer AHeight) {
  // Validation comes before the no-change test, so an out-of-range size throws even if it equals
  // nothing stored.
  if (AWidth < 1 || AHeight < 1 || AWidth > MaxImageSide || AHeight > MaxImageSide)
    throw EInvalidOperation(u"Invalid image size");
  if (AWidth == FWidth && AHeight == FHeight) return;
  FWidth = AWidth;
  FHeight = AHeight;
  // Stored pixel arrays are sized for the old dimensions and indexing assumes FWidth*FHeight
  // entries, so all images are dropped.
  FImages.clear();
  Change();
}

// Reads the source through pixelAt, cuts it into FWidth-wide slices, appends each as an image and
// fires a single Change.
Integer TCustomImageList::Add(TBitmap* AImage, TBitmap* AMask) {
  if (!AImage || AImage->Empty()) throw EInvalidOperation(u"Invalid image");
  Integer w = AImage->Width(), h = AImage->Height();
  bool is32 = AImage->PixelFormat() == pf32bit;
  // A 32-bit image whose alpha is all zero was painted by colour operations: opaque.
  bool hasAlpha = false;
  // Alpha is taken from the image only when no mask is given; a masked 32-bit image always goes
  // the opaque-or-transparent route.
  if (is32 && !AMask)
    for (Integer y = 0; y < h && !hasAlpha; ++y) {
      auto* row = static_cast<const uint32_t*>(AImage->ScanLine(y));
      for (Integer x = 0; x < w; ++x)
        if (row[x] >> 24) {
          hasAlpha = true;
          break;
        }
    }
  // Builds one 0xAARRGGBB pixel; source bytes are in B, G, R(, A) order, 4 per pixel for 32-bit
  // and 3 otherwise.
  auto pixelAt = [&](Integer x, Integer y) -> uint32_t {
    // Positions past the source's right or bottom edge become fully transparent, so a short or
    // narrow source is padded.
    if (x >= w || y >= h) return 0;
    const uint8_t* p = static_cast<const uint8_t*>(AImage->ScanLine(y)) + size_t(x) * (is32 ? 4 : 3);
    uint32_t rgb = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
    // Alpha-carrying pixels are stored as they are, with no premultiplying here.
    if (hasAlpha) return rgb | (uint32_t(p[3]) << 24);
    if (AMask && x < AMask->Width() && y < AMask->Height()) {
      bool m32 = AMask->PixelFormat() == pf32bit;
      const uint8_t* q = static_cast<const uint8_t*>(AMask->ScanLine(y)) + size_t(x) * (m32 ? 4 : 3);
      // Any non-black mask pixel makes the image pixel fully transparent; mask pixels beyond the
      // mask's size leave it opaque.
      if (q[0] | q[1] | q[2]) return 0;
    }
    return rgb | 0xFF000000u;
  };
  // Whole slices only: a 48-pixel-wide strip with FWidth 16 gives 3 images, width 40 gives 2 (the
  // last 8 columns dropped), and anything narrower than FWidth gives 1 padded image.
  Integer n = std::max<Integer>(1, w / FWidth);
  // Index of the first new image, returned to the caller.
  Integer first = Count();
  for (Integer i = 0; i < n; ++i) {
    TPixels px(size_t(FWidth) * FHeight);
    for (Integer y = 0; y < FHeight; ++y)
      for (Integer x = 0; x < FWidth; ++x) px[size_t(y) * FWidth + x] = pixelAt(i * FWidth + x, y);
    FImages.push_back(std::move(px));
  }
  Change();
  return first;
}

// Builds a 32-bit mask that is white where the image pixel equals the key colour and black
// elsewhere, then hands it to Add, which makes the white spots transparent.
Integer TCustomImageList::AddMasked(TBitmap* AImage, TColor AMaskColor) {
  if (!AImage || AImage->Empty()) throw EInvalidOperation(u"Invalid image");
  // ColorToRGB turns system or theme colours into a concrete RGB value before the byte compare.
  COLORREF key = COLORREF(ColorToRGB(AMaskColor));
  TBitmap mask(AImage->Width(), AImage->Height(), pf32bit);
  bool is32 = AImage->PixelFormat() == pf32bit;
  for (Integer y = 0; y < AImage->Height(); ++y) {
    auto* src = static_cast<const uint8_t*>(AImage->ScanLine(y));
    auto* dst = static_cast<uint32_t*>(mask.ScanLine(y));
    for (Integer x = 0; x < AImage->Width(); ++x) {
      const uint8_t* p = src + size_t(x) * (is32 ? 4 : 3);
      // Pixels are stored B, G, R, so p[2] holds red and is compared with the COLORREF's red byte.
      bool isKey = p[2] == GetRValue(key) && p[1] == GetGValue(key) && p[0] == GetBValue(key);
      dst[x] = isKey ? 0xFFFFFFu : 0;
    }
  }
  return Add(AImage, &mask);
}

Integer TCustomImageList::AddPixels(const std::vector<uint32_t>& APixels) {
  // Only the element count is checked; the values are taken as already premultiplied.
  if (APixels.size() != size_t(FWidth) * FHeight) throw EInvalidOperation(u"Invalid image size");
  FImages.push_back(APixels);
  Change();
  // The new image is last, so its index is Count()-1.
  return Count() - 1;
}

void TCustomImageList::CheckIndex(Integer AIndex) const {
  // Shared guard for Delete, GetBitmap and PixelOf; Draw does its own silent check instead.
  if (AIndex < 0 || AIndex >= Count()) throw EInvalidOperation(u"Invalid ImageList Index");
}

void TCustomImageList::Delete(Integer AIndex) {
  CheckIndex(AIndex);
  FImages.erase(FImages.begin() + AIndex);
  Change();
}

void TCustomImageList::Clear() {
  // Clearing an empty list fires no Change.
  if (FImages.empty()) return;
  FImages.clear();
  Change();
}

void TCustomImageList::GetBitmap(Integer AIndex, TBitmap* ABitmap) const {
  CheckIndex(AIndex);
  // An invalid index throws even when ABitmap is null.
  if (!ABitmap) return;
  // Format is set before size so the scan lines hold 4 bytes per pixel for the raw copy below.
  ABitmap->SetPixelFormat(pf32bit);
  ABitmap->SetSize(FWidth, FHeight);
  const TPixels& px = FImages[size_t(AIndex)];
  for (Integer y = 0; y < FHeight; ++y)
    std::copy_n(px.data() + size_t(y) * FWidth, FWidth, static_cast<uint32_t*>(ABitmap->ScanLine(y)));
}

uint32_t TCustomImageList::PixelOf(Integer AIndex, Integer X, Integer Y) const {
  CheckIndex(AIndex);
  // A valid index with coordinates outside the image returns transparent black instead of
  // throwing.
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return 0;
  return FImages[size_t(AIndex)][size_t(Y) * FWidth + X];
}

// Grey by luminance, moved halfway to white, alpha kept.
TCustomImageList::TPixels TCustomImageList::Greyed(const TPixels& APixels) {
  TPixels out(APixels.size());
  for (size_t i = 0; i < APixels.size(); ++i) {
    uint32_t p = APixels[i], a = p >> 24;
    if (a == 0) {
      // Fully transparent pixels stay zero so the result remains valid premultiplied data.
      out[i] = 0;
      continue;
    }
    // Luminance of the premultiplied colour is the premultiplied luminance.
    uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    // Weights 77+150+29 sum to 256, so the shift divides by 256; opaque black gives lum 0 and
    // v=(0+255)/2=127, mid grey.
    uint32_t lum = (r * 77 + g * 150 + b * 29) >> 8;
    uint32_t v = (lum + a) / 2;  // halfway to white (white premultiplied is a)
    out[i] = (a << 24) | (v << 16) | (v << 8) | v;
  }
  return out;
}

// Builds a temporary 32-bit bitmap of the (possibly greyed) pixels and alpha-blends it onto the
// canvas; a null canvas or bad index draws nothing.
void TCustomImageList::Draw(TCanvas* ACanvas, Integer X, Integer Y, Integer AIndex, bool AEnabled) const {
  if (!ACanvas || AIndex < 0 || AIndex >= Count()) return;
  TPixels px = AEnabled ? FImages[size_t(AIndex)] : Greyed(FImages[size_t(AIndex)]);
  TBitmap bmp(FWidth, FHeight, pf32bit);
  for (Integer y = 0; y < FHeight; ++y)
    std::copy_n(px.data() + size_t(y) * FWidth, FWidth, static_cast<uint32_t*>(bmp.ScanLine(y)));
  BLENDFUNCTION fn;
  // AC_SRC_ALPHA makes the blend use each source pixel's own premultiplied alpha.
  fn.AlphaFormat = AC_SRC_ALPHA;
  AlphaBlend(ACanvas->Handle(), X, Y, FWidth, FHeight, bmp.Canvas()->Handle(), 0, 0, FWidth, FHeight, fn);
}

void TCustomImageList::RegisterChanges(TChangeLink* ALink) {
  // A link already on this list is not added twice.
  if (!ALink || ALink->FSender == this) return;
  // A link belongs to one list at a time; it is moved off its old list first.
  if (ALink->FSender) ALink->FSender->UnRegisterChanges(ALink);
  ALink->FSender = this;
  FLinks.push_back(ALink);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* ALink) {
  auto it = std::find(FLinks.begin(), FLinks.end(), ALink);
  if (it == FLinks.end()) return;
  FLinks.erase(it);
  ALink->FSender = nullptr;
}

void TCustomImageList::EndUpdate() {
  // An EndUpdate with no matching BeginUpdate is ignored, so the count never goes below zero.
  if (FUpdateCount == 0) return;
  // Changes made during the update collapse into one notification when the outermost EndUpdate
  // runs.
  if (--FUpdateCount == 0 && FChanged) Change();
}

void TCustomImageList::Change() {
  if (FUpdateCount > 0) {
    // Remembered so EndUpdate knows whether anything happened.
    FChanged = true;
    return;
  }
  FChanged = false;
  // A link may unregister itself (or another) while hearing the news.
  std::vector<TChangeLink*> links = FLinks;
  for (TChangeLink* link : links)
    if (std::find(FLinks.begin(), FLinks.end(), link) != FLinks.end()) link->Change();
  if (FOnChange) FOnChange(this);
}

// ===========================================================================
// Built-in icons

namespace {

// A 16 x 16 drawing surface of straight 0xAARRGGBB colours.
struct TIconPainter {
  // 16 x 16 pixels, row-major, all transparent to start.
  std::vector<uint32_t> Px = std::vector<uint32_t>(256, 0);
  void Dot(Integer x, Integer y, uint32_t c) {
    // Clipping here lets callers draw shapes that run off the 16 x 16 grid.
    if (x >= 0 && y >= 0 && x < 16 && y < 16) Px[size_t(y) * 16 + x] = c;
  }
  // Right and bottom edges included.
  void Fill(Integer x0, Integer y0, Integer x1, Integer y1, uint32_t c) {
    // Inclusive on both ends; with x0 > x1 or y0 > y1 nothing is drawn.
    for (Integer y = y0; y <= y1; ++y)
      for (Integer x = x0; x <= x1; ++x) Dot(x, y, c);
  }
  // Four one-pixel edges of the inclusive rectangle; corners are set twice.
  void Frame(Integer x0, Integer y0, Integer x1, Integer y1, uint32_t c) {
    Fill(x0, y0, x1, y0, c);
    Fill(x0, y1, x1, y1, c);
    Fill(x0, y0, x0, y1, c);
    Fill(x1, y0, x1, y1, c);
  }
  // Integer line stepping that walks one pixel at a time from start to end, both included; (3,3)
  // to (12,12) sets 10 diagonal pixels.
  void Line(Integer x0, Integer y0, Integer x1, Integer y1, uint32_t c) {
    Integer dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    Integer err = dx + dy;
    for (;;) {
      Dot(x0, y0, c);
      if (x0 == x1 && y0 == y1) break;
      Integer e2 = 2 * err;
      if (e2 >= dy) err += dy, x0 += sx;
      if (e2 <= dx) err += dx, y0 += sy;
    }
  }
  // Converts the straight colours to the premultiplied form the list stores.
  std::vector<uint32_t> Premultiplied() const {
    std::vector<uint32_t> out(Px.size());
    std::transform(Px.begin(), Px.end(), out.begin(), Premultiply);
    return out;
  }
};

// Straight 0xAARRGGBB colours, all opaque.
constexpr uint32_t kOutline = 0xFF505A64;
constexpr uint32_t kPaper = 0xFFFFFFFF;
constexpr uint32_t kFold = 0xFFD0D8E0;
constexpr uint32_t kRed = 0xFFC83C3C;
constexpr uint32_t kBlue = 0xFF2F6FB7;
constexpr uint32_t kDarkBlue = 0xFF1D4676;
constexpr uint32_t kYellow = 0xFFE8B838;
constexpr uint32_t kDarkYellow = 0xFFB78A1C;
constexpr uint32_t kGreen = 0xFF3C9A48;

std::vector<uint32_t> NewDocumentIcon() {
  TIconPainter p;
  p.Fill(3, 1, 12, 14, kPaper);
  p.Frame(3, 1, 12, 14, kOutline);
  // Folded corner.
  p.Fill(10, 1, 12, 3, 0);
  p.Line(9, 1, 12, 4, kOutline);
  p.Fill(9, 2, 9, 4, kFold);
  p.Fill(10, 4, 11, 4, kFold);
  p.Dot(12, 4, kOutline);
  for (Integer y : {6, 8, 10, 12}) p.Fill(5, y, 10, y, kFold);
  // The "new" spark.
  p.Fill(11, 9, 15, 9, kGreen);
  p.Fill(13, 7, 13, 11, kGreen);
  return p.Premultiplied();
}

std::vector<uint32_t> CloseIcon() {
  TIconPainter p;
  // Each pass adds a one-pixel offset copy of both diagonals, making the cross two pixels thick.
  for (Integer d = 0; d < 2; ++d) {
    p.Line(3 + d, 3, 12, 12 - d, kRed);
    p.Line(3, 3 + d, 12 - d, 12, kRed);
    p.Line(12 - d, 3, 3, 12 - d, kRed);
    p.Line(12, 3 + d, 3 + d, 12, kRed);
  }
  return p.Premultiplied();
}

std::vector<uint32_t> PinIcon() {
  TIconPainter p;
  p.Fill(5, 1, 10, 2, kOutline);  // head
  p.Fill(6, 3, 9, 8, kBlue);      // body
  p.Frame(6, 3, 9, 8, kDarkBlue);
  p.Fill(4, 9, 11, 9, kOutline);   // collar
  p.Fill(7, 10, 8, 14, kOutline);  // needle
  return p.Premultiplied();
}

std::vector<uint32_t> SaveIcon() {
  TIconPainter p;
  p.Fill(1, 1, 14, 14, kBlue);
  p.Frame(1, 1, 14, 14, kDarkBlue);
  p.Fill(4, 2, 11, 6, kPaper);  // label
  p.Fill(9, 3, 10, 5, kDarkBlue);
  p.Fill(4, 9, 11, 14, 0xFFDCE4EC);  // shutter
  p.Frame(4, 9, 11, 14, kDarkBlue);
  return p.Premultiplied();
}

std::vector<uint32_t> FolderIcon() {
  TIconPainter p;
  p.Fill(1, 3, 6, 4, kDarkYellow);  // tab
  p.Fill(1, 5, 14, 13, kYellow);
  p.Frame(1, 5, 14, 13, kDarkYellow);
  p.Fill(2, 6, 13, 6, 0xFFF6DA84);  // light edge
  return p.Premultiplied();
}

}  // namespace

// Appends NewDocument, Close, Pin, Save and Folder in that order, matching TStandardIcon, and
// returns the index of the first.
Integer AddStandardIcons(TCustomImageList* AList) {
  if (!AList) throw EInvalidOperation(u"Invalid image");
  // The icons are painted at 16 x 16 and AddPixels would reject them at any other size.
  if (AList->Width() != 16 || AList->Height() != 16) throw EInvalidOperation(u"Invalid image size");
  // Batches the five additions into one change notification.
  AList->BeginUpdate();
  Integer first = AList->Count();
  try {
    AList->AddPixels(NewDocumentIcon());
    AList->AddPixels(CloseIcon());
    AList->AddPixels(PinIcon());
    AList->AddPixels(SaveIcon());
    AList->AddPixels(FolderIcon());
  } catch (...) {
    // Keeps BeginUpdate/EndUpdate balanced when an add throws; icons added before the failure stay
    // in the list.
    AList->EndUpdate();
    throw;
  }
  AList->EndUpdate();
  return first;
}

}  // namespace kestrane

/*
 * Tests how a dock style's element states stack layers, fold their opacity, paint, cut window
 * regions and persist. SetUp builds a 32x32 sheet from SheetPixel, hands it to one style and calls
 * Changed so the style's master bitmap exists before any state draws. Each test adds layers to a
 * state of the probe element and either checks Opacity, reads pixels back from a zero-filled
 * 32-bit Target, or writes and reads the layers as XML or as a stream. Expected colours come from
 * Master, the premultiplied form of a sheet pixel. Draws of at most 5000 pixels go through the
 * registry's bitmap cache and larger ones paint straight onto the target, so several tests pick
 * their sizes on either side of that line.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/rtl/SysUtils.h"
#include "tests/dockstyles/StyleTestKit.h"

namespace kestrane {
namespace {

using styletest::TQZTProbeElem;

// The sheet, straight alpha, 0xAARRGGBB:
//   A (0,0)-(8,8)    opaque, red 10x, green 10y, blue 5
//   B (8,0)-(16,8)   alpha 128 (red 50, green 100, blue 200)
//   C (16,0)-(24,8)  alpha 0
//   D (0,8)-(4,10)   rows [op 0 0 op] and [0 op op op] (0 = all bits zero)
//   E (8,8)-(18,16)  opaque, red 20x, green 20y, blue 9
//   F (0,16)-(8,24)  opaque black
Cardinal SheetPixel(Integer x, Integer y) {
  // Region A: with x and y in 0..7, 10*x reaches at most 70, so each channel fits its byte; for
  // example (2,1) gives 0xFF140A05, the pixel the Recolour test matches.
  if (y < 8 && x < 8) return 0xFF000000u | Cardinal(10 * x) << 16 | Cardinal(10 * y) << 8 | 5;
  // Reached only for x in 8..15, because the test above already took x < 8; every pixel of B is
  // the same half-alpha colour.
  if (y < 8 && x < 16) return 0x803264C8u;
  // Region D holds only alpha 255 or alpha 0 pixels, with no partial alphas, which MakeRegion and
  // the exact cached-versus-direct comparison rely on.
  if (y >= 8 && y < 10 && x < 4) {
    static const bool op[2][4] = {{true, false, false, true}, {false, true, true, true}};
    return op[y - 8][x] ? 0xFF112233u : 0;
  }
  // Region E is 10 wide and 8 high, so red reaches 20*9 = 180 and green 20*7 = 140, both within a
  // byte.
  if (y >= 8 && y < 16 && x >= 8 && x < 18)
    return 0xFF000000u | Cardinal(20 * (x - 8)) << 16 | Cardinal(20 * (y - 8)) << 8 | 9;
  if (y >= 16 && y < 24 && x < 8) return 0xFF000000u;
  // Region C, rows 10..15 left of x = 8, and everything at x or y of 24 and beyond come out all
  // bits zero, that is fully transparent.
  return 0;
}

// Premultiplied as the master holds it.
Cardinal Master(Integer x, Integer y) {
  // Premultiplies each colour channel by alpha/255 with MulDiv; for B, blue 200 becomes
  // 200*128/255, about 100.4, which gives 100.
  Cardinal p = SheetPixel(x, y), a = p >> 24;
  auto pm = [a](Cardinal c) { return Cardinal(MulDiv(Integer(c), Integer(a), 255)); };
  // Alpha stays in the top byte unscaled, so opaque pixels come back unchanged and alpha-0 pixels
  // become 0.
  return pm(p & 0xFF) | pm((p >> 8) & 0xFF) << 8 | pm((p >> 16) & 0xFF) << 16 | a << 24;
}

class StatesTest : public ::testing::Test {
 protected:
  // The sheet is freed at the end of SetUp, so later drawing depends only on what Changed built
  // into the master, which the assertion checks at 32 pixels wide.
  void SetUp() override {
    FStyle = FReg.Add(u"T");
    std::unique_ptr<TBitmap> sheet(styletest::MakeSheet(32, 32, SheetPixel));
    FStyle->SetBitmap(sheet.get());
    FStyle->Changed();
    ASSERT_EQ(FStyle->GetMaster()->Width(), 32);
    // Every state the tests use belongs to this probe element of the one style, so cached drawing
    // goes through FReg's bitmap cache.
    FElem = FStyle->Elem<TQZTProbeElem>();
  }

  // The element owns its states; tests use indices 0 to 2 to keep separate layer stacks apart
  // within one test.
  TQZTElemState* State(Integer I = 0) { return FElem->GetState(I); }

  // Adds a layer of type L on top of S and sets the sheet rectangle it takes its picture from; the
  // layer is returned so a test can go on to set margins or recolouring.
  template <class L>
  L* AddRegion(TQZTElemState* S, const TRect& R) {
    L* l = S->Add<L>();
    l->Region()->SetRect(R);
    return l;
  }

  // Declared before the pointers into it: the registry owns the style, and the style owns the
  // element.
  TQZTDockStyles FReg;
  TQZTDockStyle* FStyle = nullptr;
  TQZTProbeElem* FElem = nullptr;
};

// A zero 32-bit target.
struct Target {
  // Writes every pixel explicitly, so pixels a draw leaves alone read back as AFill;
  // PathDifference relies on this to start both of its targets with the same opaque background.
  Target(Integer W, Integer H, Cardinal AFill = 0) : B(W, H, bf32bit) {
    for (Integer y = 0; y < H; ++y)
      for (Integer x = 0; x < W; ++x) B.ScanLine(y)[x] = AFill;
  }
  // Reads the raw pixel in the sheet's 0xAARRGGBB layout, which lets tests compare it directly
  // against Master.
  Cardinal At(Integer x, Integer y) const { return B.ScanLine(y)[x]; }
  TCanvas* Canvas() { return B.Canvas(); }
  TQZTBuffer B;
};

// The expected folding: no layers or only empty layers give roEmpty; a colour layer at its default
// alpha gives roOpaque, and any lower alpha, zero included, gives roTranslucent; a stretch or
// centre picture of opaque A stays translucent while a tile of A is opaque; a picture of the
// all-zero C is empty; an opaque colour layer under translucent B makes the whole state opaque.
TEST_F(StatesTest, OpacityFoldsLayerClasses) {
  auto opacity = [&](const std::function<void(TQZTElemState*)>& build) {
    // A fresh state on the stack for each probe, so layers from one case never carry over into the
    // next.
    TQZTElemState s(FElem);
    build(&s);
    return s.Opacity();
  };
  EXPECT_EQ(opacity([](TQZTElemState*) {}), roEmpty);
  EXPECT_EQ(opacity([](TQZTElemState* s) { s->Add<TQZTColorLayer>(); }), roOpaque);
  EXPECT_EQ(opacity([](TQZTElemState* s) { s->Add<TQZTColorLayer>()->SetAlpha(254); }), roTranslucent);
  EXPECT_EQ(opacity([](TQZTElemState* s) { s->Add<TQZTColorLayer>()->SetAlpha(0); }), roTranslucent);
  EXPECT_EQ(opacity([](TQZTElemState* s) { s->Add<TQZTEmptyLayer>(); }), roEmpty);
  EXPECT_EQ(opacity([](TQZTElemState* s) { s->Add<TQZTMyLayer>(); }), roTranslucent);
  EXPECT_EQ(opacity([&](TQZTElemState* s) { AddRegion<TQZTStretchLayer>(s, TRect(0, 0, 8, 8)); }), roTranslucent);
  EXPECT_EQ(opacity([&](TQZTElemState* s) { AddRegion<TQZTCenterLayer>(s, TRect(0, 0, 8, 8)); }), roTranslucent);
  EXPECT_EQ(opacity([&](TQZTElemState* s) { AddRegion<TQZTTileLayer>(s, TRect(0, 0, 8, 8)); }), roOpaque);
  EXPECT_EQ(opacity([&](TQZTElemState* s) { AddRegion<TQZTStretchLayer>(s, TRect(16, 0, 24, 8)); }), roEmpty);
  EXPECT_EQ(opacity([&](TQZTElemState* s) {
              s->Add<TQZTColorLayer>();
              AddRegion<TQZTStretchLayer>(s, TRect(8, 0, 16, 8));
            }),
            roOpaque);
}

// 100x50 is exactly 5000 pixels and lands in the cache as one entry; 101x50 is 5050 and paints
// straight, so after Clear the cache stays empty.
TEST_F(StatesTest, SmallPicturesGoThroughTheCache) {
  TQZTElemState* s = State();
  s->Add<TQZTColorLayer>()->SetColor(clRed);
  Target t(120, 60);
  s->Draw(t.Canvas(), TRect(0, 0, 100, 50));  // 5000 pixels
  EXPECT_EQ(FReg.BitmapCache()->Count(), 1);
  EXPECT_EQ(t.At(99, 49) & 0xFFFFFF, 0xFF0000u);
  FReg.BitmapCache()->Clear();
  s->Draw(t.Canvas(), TRect(0, 0, 101, 50));  // 5050: straight onto the target
  EXPECT_EQ(FReg.BitmapCache()->Count(), 0);
  EXPECT_EQ(t.At(100, 49) & 0xFFFFFF, 0xFF0000u);
  // A zero-width rectangle must draw nothing and, like the empty-layer state below, leave the
  // cache with no entry.
  s->Draw(t.Canvas(), TRect(5, 5, 5, 20));
  TQZTElemState* empty = State(1);
  empty->Add<TQZTEmptyLayer>();
  empty->Draw(t.Canvas(), TRect(0, 0, 10, 10));
  EXPECT_EQ(FReg.BitmapCache()->Count(), 0);
}

// The colour is a BGR value, so red is 0x40, green 0x80 and blue 0xFF; at alpha 128 they
// premultiply to 0x20, 0x40 and 0x80, giving 0x80204080 whether the 100-pixel rectangle goes
// through the cache or the 6000-pixel one paints straight.
TEST_F(StatesTest, ColourLayerPremultiplies) {
  TQZTElemState* s = State();
  TQZTColorLayer* l = s->Add<TQZTColorLayer>();
  l->SetColor(0x00FF8040);  // red 0x40, green 0x80, blue 0xFF
  l->SetAlpha(128);
  for (TRect r : {TRect(0, 0, 10, 10), TRect(0, 0, 100, 60)}) {
    Target t(100, 60);
    s->Draw(t.Canvas(), r);
    EXPECT_EQ(t.At(0, 0), 0x80204080u);
    EXPECT_EQ(t.At(r.Right - 1, r.Bottom - 1), 0x80204080u);
  }
}

TEST_F(StatesTest, StretchWithStarvedMargins) {
  TQZTElemState* s = State();
  auto* l = AddRegion<TQZTStretchLayer>(s, TRect(0, 0, 8, 8));
  // A left margin of 6 on an 8-wide source, drawn 4 wide: the target gets the source's first 4
  // columns unscaled and column 4 stays 0.
  l->StretchMargins()->SetAll(6, 0, 0, 0);
  Target t(10, 10);
  s->Draw(t.Canvas(), TRect(0, 0, 4, 8));
  for (Integer y = 0; y < 8; ++y) {
    for (Integer x = 0; x < 4; ++x) EXPECT_EQ(t.At(x, y), Master(x, y)) << x << "," << y;
    EXPECT_EQ(t.At(4, y), 0u);
  }
  // Margins 2 all round into 20 x 20: corners unscaled, the middle stretched.
  l->StretchMargins()->SetAll(2, 2, 2, 2);
  // After changing margins the test calls InvalidateLayers before drawing again;
  // CachedPictureFollowsAnOpacityChange keeps the same order after an alpha change.
  s->InvalidateLayers();
  Target u(20, 20);
  s->Draw(u.Canvas(), TRect(0, 0, 20, 20));
  // With margins of 2 on an 8x8 source drawn at 20x20, the corners copy one to one: target (18,0)
  // takes source (6,0) and (19,19) takes (7,7), while the stretched middle runs from source (2,2)
  // at target (2,2) to source (5,5) at target (17,17).
  EXPECT_EQ(u.At(0, 0), Master(0, 0));
  EXPECT_EQ(u.At(1, 1), Master(1, 1));
  EXPECT_EQ(u.At(19, 19), Master(7, 7));
  EXPECT_EQ(u.At(18, 0), Master(6, 0));
  EXPECT_EQ(u.At(2, 2), Master(2, 2));
  EXPECT_EQ(u.At(17, 17), Master(5, 5));
}

// E is 10x8. In a 15-square the offsets are (15-10)/2 = 2 and (15-8)/2 = 3 after integer division,
// and in a 14-square they are again 2 and 3, so in both sizes (2,3) takes E's corner and (11,10)
// its last pixel.
TEST_F(StatesTest, CentrePlacement) {
  TQZTElemState* s = State();
  AddRegion<TQZTCenterLayer>(s, TRect(8, 8, 18, 16));
  for (Integer side : {15, 14}) {
    Target t(16, 16);
    s->Draw(t.Canvas(), TRect(0, 0, side, side));
    EXPECT_EQ(t.At(2, 3), Master(8, 8)) << side;
    EXPECT_EQ(t.At(11, 10), Master(17, 15)) << side;
    EXPECT_EQ(t.At(1, 3), 0u) << side;
    EXPECT_EQ(t.At(2, 2), 0u) << side;
  }
}

TEST_F(StatesTest, TranslucentTilesStartAtTheRectangle) {
  TQZTElemState* s = State();
  // Columns 6 and 7 come from opaque A, 8 and 9 from half-alpha B, so the tiled state is
  // translucent; the tile's pattern is checked at 128x128.
  auto* l = AddRegion<TQZTTileLayer>(s, TRect(6, 0, 10, 4));  // two opaque, two translucent columns
  ASSERT_EQ(s->Opacity(), roTranslucent);
  EXPECT_EQ(l->Pattern()->Width(), 128);
  EXPECT_EQ(l->Pattern()->Height(), 128);
  Target t(110, 80);
  // The tiling phase starts at the rectangle's corner (3,5), not at the target's origin. In row 6,
  // x = 7 is four columns in, one whole tile width, so it shows source column 6 of row 1.
  s->Draw(t.Canvas(), TRect(3, 5, 103, 75));  // 7000 pixels: painted straight
  for (Integer i = 0; i < 4; ++i) {
    EXPECT_EQ(t.At(3 + i, 5), Master(6 + i, 0));
    EXPECT_EQ(t.At(7 + i, 6), Master(6 + i, 1));
    // Column 99 is 96 columns into the rectangle, and 96 mod 4 = 0, so column 99+i again shows
    // source column 6+i.
    EXPECT_EQ(t.At(99 + i, 74), Master(6 + i, 1));  // 69 rows down: row 69 mod 4 = 1
  }
  EXPECT_EQ(t.At(2, 5), 0u);
}

TEST_F(StatesTest, Recolour) {
  TQZTElemState* s = State();
  // F is opaque black, and a new layer's RecolorFrom is clBlack (the XML round trip reads it back
  // so), so recolouring to red turns every pixel of the 8x8 picture into 0xFFFF0000.
  auto* l = AddRegion<TQZTCenterLayer>(s, TRect(0, 16, 8, 24));
  l->SetRecolorTo(clRed);
  Target t(8, 8);
  s->Draw(t.Canvas(), TRect(0, 0, 8, 8));
  EXPECT_EQ(t.At(0, 0), 0xFFFF0000u);
  EXPECT_EQ(t.At(7, 7), 0xFFFF0000u);
  // Only exact matches of RecolorFrom change.
  auto* a = AddRegion<TQZTCenterLayer>(State(1), TRect(0, 0, 8, 8));
  a->SetRecolorFrom(0x00050A14);  // red 20, green 10, blue 5: the pixel (2, 1) of A
  a->SetRecolorTo(clWhite);
  Target u(8, 8);
  State(1)->Draw(u.Canvas(), TRect(0, 0, 8, 8));
  EXPECT_EQ(u.At(2, 1), 0xFFFFFFFFu);
  // The next pixel of A has red 30 and does not match exactly, so it keeps its master colour.
  EXPECT_EQ(u.At(3, 1), Master(3, 1));
}

// The largest channel difference between the two paths over rows 0..49
// (colour channels only for opaque states: a 24-bit cache picture has no alpha).
Integer PathDifference(TQZTElemState* S) {
  // 24 compares only the three colour bytes, 32 adds alpha. Both targets start opaque, 0xFF306090,
  // so transparent parts of the state show the same background on each path.
  Integer channels = S->Opacity() == roOpaque ? 24 : 32;
  Target cached(100, 51, 0xFF306090), direct(100, 51, 0xFF306090);
  S->Draw(cached.Canvas(), TRect(0, 0, 100, 50));  // 5000: through the cache
  // A centred picture of height h lands at (50-h)/2 and (51-h)/2, which agree for the heights used
  // here: 21 for h = 8 and 24 for h = 2. Only rows 0..49 are compared, so the extra direct row is
  // ignored.
  S->Draw(direct.Canvas(), TRect(0, 0, 100, 51));  // 5100: straight; the centre lands on the same rows
  Integer worst = 0;
  for (Integer y = 0; y < 50; ++y)
    for (Integer x = 0; x < 100; ++x)
      for (Integer c = 0; c < channels; c += 8)
        worst =
            std::max(worst, std::abs(Integer((cached.At(x, y) >> c) & 0xFF) - Integer((direct.At(x, y) >> c) & 0xFF)));
  return worst;
}

TEST_F(StatesTest, CachedPathEqualsDirectPath) {
  // Alphas of 0 and 255 only: exactly equal.
  TQZTElemState* s = State();
  AddRegion<TQZTCenterLayer>(s, TRect(0, 8, 4, 10));
  AddRegion<TQZTTileLayer>(s, TRect(0, 8, 4, 10));
  AddRegion<TQZTCenterLayer>(s, TRect(8, 8, 18, 16));
  ASSERT_EQ(s->Opacity(), roTranslucent);
  EXPECT_EQ(PathDifference(s), 0);
  TQZTElemState* o = State(1);
  // A tile of opaque A covers everything, so this state is opaque and PathDifference compares
  // colours only.
  AddRegion<TQZTTileLayer>(o, TRect(0, 0, 8, 8));
  AddRegion<TQZTCenterLayer>(o, TRect(8, 8, 18, 16));
  ASSERT_EQ(o->Opacity(), roOpaque);
  EXPECT_EQ(PathDifference(o), 0);
  // Partial alphas: composing in another order rounds differently, by one at most.
  TQZTElemState* p = State(2);
  // The colour layer at alpha 60, the part-translucent tile and half-alpha B give partial alphas
  // on both paths.
  p->Add<TQZTColorLayer>()->SetAlpha(60);
  AddRegion<TQZTTileLayer>(p, TRect(6, 0, 10, 4));
  AddRegion<TQZTCenterLayer>(p, TRect(8, 0, 16, 8));
  EXPECT_LE(PathDifference(p), 1);
}

TEST_F(StatesTest, MakeRegionCutsFullyTransparentRuns) {
  TQZTElemState* s = State();
  AddRegion<TQZTCenterLayer>(s, TRect(0, 8, 4, 10));
  // D centred in a rectangle of exactly its size, so the region's pixels match D's op table one to
  // one.
  HRGN rgn = s->MakeRegion(TRect(0, 0, 4, 2));
  ASSERT_NE(rgn, HRGN(0));
  const bool expected[2][4] = {{true, false, false, true}, {false, true, true, true}};
  for (Integer y = 0; y < 2; ++y)
    for (Integer x = 0; x < 4; ++x) EXPECT_EQ(PtInRegion(rgn, x, y), expected[y][x]) << x << "," << y;
  // As rectangles, band by band.
  DWORD size = GetRegionData(rgn, 0, nullptr);
  std::vector<char> data(size);
  ASSERT_EQ(GetRegionData(rgn, size, reinterpret_cast<RGNDATA*>(data.data())), size);
  RGNDATAHEADER header;
  std::memcpy(&header, data.data(), sizeof header);
  std::vector<TRect> rects(header.nCount);
  // Reads the rectangles straight after the header as TRect, which needs TRect to share the layout
  // of the RECT entries GetRegionData writes.
  std::memcpy(rects.data(), data.data() + sizeof header, rects.size() * sizeof(TRect));
  // Row 0 splits into two runs, around the two clear middle pixels; row 1 is one run from x = 1.
  EXPECT_EQ(rects, (std::vector<TRect>{TRect(0, 0, 1, 1), TRect(3, 0, 4, 1), TRect(1, 1, 4, 2)}));
  DeleteObject(rgn);
  // Opaque, or translucent without a zero pixel: no region.
  State(1)->Add<TQZTColorLayer>();
  EXPECT_EQ(State(1)->MakeRegion(TRect(0, 0, 4, 2)), HRGN(0));
  AddRegion<TQZTCenterLayer>(State(2), TRect(8, 0, 16, 8));
  EXPECT_EQ(State(2)->MakeRegion(TRect(0, 0, 8, 8)), HRGN(0));
  EXPECT_EQ(s->MakeRegion(TRect(0, 0, 0, 2)), HRGN(0));
}

TEST_F(StatesTest, RegionOutsideTheSheetIsClipped) {
  TQZTElemState* s = State();
  // This region lies in the sheet's all-zero corner and runs past the 32x32 edge, so the state
  // folds to empty.
  AddRegion<TQZTCenterLayer>(s, TRect(28, 28, 40, 40));
  EXPECT_EQ(s->Opacity(), roEmpty);
  TQZTElemState* t2 = State(1);
  // The 4-pixel corner of (-4,-4) to (12,12) lies outside the sheet, so target (0,0) stays 0,
  // while the middle begins at sheet (0,0), which lands at target (4,4).
  AddRegion<TQZTStretchLayer>(t2, TRect(-4, -4, 12, 12))->StretchMargins()->SetAll(4, 4, 4, 4);
  AddRegion<TQZTTileLayer>(t2, TRect(30, 0, 40, 10));
  ASSERT_EQ(t2->Opacity(), roTranslucent);
  Target t(40, 40);
  t2->Draw(t.Canvas(), TRect(0, 0, 40, 40));
  EXPECT_EQ(t.At(0, 0), 0u);            // the corner lies outside the sheet
  EXPECT_EQ(t.At(4, 4), Master(0, 0));  // the middle starts inside
}

// Regions set in code that a style load would refuse (too many pixels, a
// side longer than any surface, inverted) paint nothing.
TEST_F(StatesTest, OversizedRegionsPaintNothing) {
  // The cases: 4 million pixels, the full 32-bit width, an inverted rectangle, 36666 wide, 40000
  // high, and a negative width with 40000 high. The margins use the extreme int32 values too.
  for (TRect r : {TRect(0, 0, 2000, 2000), TRect(INT32_MIN, 0, INT32_MAX, 4), TRect(10, 10, 0, 0),
                  TRect(64, 30, 36666, 34), TRect(0, 0, 0, 40000), TRect(0, 0, -5, 40000)}) {
    TQZTElemState s(FElem);
    AddRegion<TQZTStretchLayer>(&s, r)->StretchMargins()->SetAll(INT32_MAX, 1, INT32_MIN, 1);
    AddRegion<TQZTTileLayer>(&s, r);
    auto* c = AddRegion<TQZTCenterLayer>(&s, r);
    c->SetRecolorTo(clRed);
    // Each layer built on such a region folds to empty, and DrawLayer of the recoloured centre
    // layer leaves the target untouched.
    EXPECT_EQ(s.Opacity(), roEmpty);
    Target t(8, 8);
    s.DrawLayer(t.Canvas(), TRect(0, 0, 8, 8), c);
    EXPECT_EQ(t.At(0, 0), 0u);
  }
}

// The largest regions a load takes paint in every layer, through the
// layer's own copy (recoloured, or reaching outside the sheet) too.
TEST_F(StatesTest, TheLargestRegionsPaint) {
  // Each rectangle holds 1048576 pixels, and 32768 is the longest side used here.
  for (TRect r : {TRect(0, 0, 32768, 32), TRect(0, 0, 32, 32768), TRect(0, 0, 1024, 1024)}) {
    SCOPED_TRACE(r.Right);
    TQZTElemState tile(FElem);
    AddRegion<TQZTTileLayer>(&tile, r);
    ASSERT_EQ(tile.Opacity(), roTranslucent);
    Target t(40, 30);
    // The tile region starts at the sheet's origin, so inside the 40x30 target each pixel equals
    // Master at the same position.
    tile.Draw(t.Canvas(), TRect(0, 0, 40, 30));
    // Tiles start with the region's corner, which is the sheet's.
    EXPECT_EQ(t.At(5, 5), Master(5, 5));
    EXPECT_EQ(t.At(12, 3), Master(12, 3));
    TQZTElemState other(FElem);
    AddRegion<TQZTStretchLayer>(&other, r)->StretchMargins()->SetAll(8, 8, 8, 8);
    AddRegion<TQZTCenterLayer>(&other, r)->SetRecolorTo(clRed);
    AddRegion<TQZTStretchLayer>(&other, r)->SetRecolorTo(clRed);
    Target u(200, 60);
    // The stretch and the recoloured layers are drawn at 1200 pixels (cached) and at 12000
    // (direct), and neither size may throw.
    EXPECT_NO_THROW(other.Draw(u.Canvas(), TRect(0, 0, 40, 30)));
    EXPECT_NO_THROW(other.Draw(u.Canvas(), TRect(0, 0, 200, 60)));
  }
}

TEST_F(StatesTest, CachedPictureFollowsAnOpacityChange) {
  TQZTElemState* s = State();
  TQZTColorLayer* l = s->Add<TQZTColorLayer>();
  l->SetColor(clRed);
  Target t(10, 10);
  s->Draw(t.Canvas(), TRect(0, 0, 10, 10));
  EXPECT_EQ(t.At(5, 5) & 0xFFFFFF, 0xFF0000u);
  // The second draw is again 100 pixels and goes through the cache path, yet it must show the
  // half-alpha colour, with red 255 premultiplied to 0x80, not the opaque picture from the first
  // draw.
  l->SetAlpha(128);
  s->InvalidateLayers();
  Target u(10, 10);
  s->Draw(u.Canvas(), TRect(0, 0, 10, 10));
  EXPECT_EQ(u.At(5, 5), 0x80800000u);
}

TEST_F(StatesTest, LayerListOperations) {
  TQZTElemState* s = State();
  TQZTStateLayer* a = s->Add<TQZTEmptyLayer>();
  TQZTStateLayer* b = s->Add<TQZTColorLayer>();
  TQZTStateLayer* c = s->Add<TQZTMyLayer>();
  EXPECT_EQ(s->LayerCount(), 3);
  EXPECT_EQ(s->First(), a);
  EXPECT_EQ(s->Last(), c);
  EXPECT_EQ(s->LayerById(b->Id()), b);
  // The test expects a state's Id to be smaller than the Id of a layer added to it.
  EXPECT_LT(s->Id(), a->Id());
  // MoveLayer takes a from and a to index: moving index 0 to 2 and back restores the order, while
  // a target index past the end puts the layer on top.
  s->MoveLayer(0, 2);
  EXPECT_EQ(s->Layers(2), a);
  s->MoveLayer(2, 0);
  EXPECT_EQ(s->Layers(0), a);
  s->MoveLayer(0, 9);  // beyond the end: on top
  EXPECT_EQ(s->Last(), a);
  // An out-of-range index raises EListError naming that index, and a negative source index in
  // MoveLayer raises it too.
  try {
    s->GetLayers(5);
    ADD_FAILURE();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), u"List index out of bounds (5)");
  }
  EXPECT_THROW(s->MoveLayer(-1, 0), EListError);
  // Deleting a layer directly removes it from its state's list, with no call on the state.
  delete b;
  EXPECT_EQ(s->LayerCount(), 2);
  // GetType gives a layer class's type name, and GetClass matches a type name case-insensitively;
  // an unknown name raises EQZTDockStyles with the name in the message.
  EXPECT_EQ(TQZTStateLayer::GetType(TQZTStretchLayer::StaticClass()), u"Stretch");
  EXPECT_EQ(TQZTStateLayer::GetClass(u"stretch"), TQZTStretchLayer::StaticClass());
  try {
    TQZTStateLayer::GetClass(u"Gradient");
    ADD_FAILURE();
  } catch (const EQZTDockStyles& e) {
    EXPECT_EQ(e.Message(), u"Unknown state layer type: Gradient.");
  }
}

UnicodeString WriteState(TQZTElemState* S) {
  IPtr<IQZTXmlDocument> doc = QZTCreateXmlDocument(u"P");
  IPtr<IQZTXmlElement> root = doc->DocumentElement();
  TQZTValue v;
  // The writer asks for its node through this callback, which appends a "Normal" element under the
  // root; the result is that element's XML.
  v.Node = [root] { return root->AppendElement(u"Normal"); };
  EXPECT_TRUE(S->WriteValue(v));
  return Trim(root->ChildNodes()->Item(0)->XML());
}

void ReadState(TQZTElemState* S, const UnicodeString& AXml) {
  IPtr<IQZTXmlDocument> doc = QZTCreateXmlDocument();
  doc->LoadXML(AXml);
  IPtr<IQZTXmlElement> e = doc->DocumentElement();
  TQZTValue v;
  // ReadValue with vtNode reads from the loaded document element and must report success.
  v.Node = [e] { return e; };
  ASSERT_TRUE(S->ReadValue(vtNode, v));
}

TEST_F(StatesTest, StateXmlRoundTrips) {
  TQZTElemState* s = State();
  TQZTColorLayer* c = s->Add<TQZTColorLayer>();
  c->SetColor(0x00F2EFEF);
  UnicodeString one = WriteState(s);
  // A single layer is written as attributes on the state element itself, with the colour as
  // $00BBGGRR hex and Alpha written even at its default 255.
  EXPECT_EQ(one, u"<Normal LayerType=\"Color\" Color=\"$00F2EFEF\" Alpha=\"255\"/>");
  TQZTElemState back(FElem);
  ReadState(&back, one);
  ASSERT_EQ(back.LayerCount(), 1);
  EXPECT_EQ(static_cast<TQZTColorLayer*>(back.First())->Color(), 0x00F2EFEF);

  c->SetAlpha(70);
  auto* center = AddRegion<TQZTCenterLayer>(s, TRect(8, 2, 15, 8));
  center->SetRecolorTo(clWhite);
  UnicodeString two = WriteState(s);
  // back already holds one layer and has exactly two after reading, so reading replaces the layer
  // list rather than adding to it.
  ReadState(&back, two);
  ASSERT_EQ(back.LayerCount(), 2);
  EXPECT_EQ(back.First()->ClassType(), TQZTColorLayer::StaticClass());
  EXPECT_EQ(static_cast<TQZTColorLayer*>(back.First())->Alpha(), 70);
  auto* bc = static_cast<TQZTCenterLayer*>(back.Layers(1));
  EXPECT_EQ(bc->Region()->Rect(), TRect(8, 2, 15, 8));
  EXPECT_EQ(bc->RecolorTo(), clWhite);
  EXPECT_EQ(bc->RecolorFrom(), clBlack);

  s->Clear();
  EXPECT_EQ(WriteState(s), u"<Normal/>");
  // An empty state writes a bare element, and reading one clears the layers.
  ReadState(&back, u"<Normal/>");
  EXPECT_EQ(back.LayerCount(), 0);

  // The type name is read case-insensitively, and the four StretchMargins values land with the
  // last one at Bottom.
  ReadState(&back, u"<Normal LayerType='stretch' Region='0,0,8,8' StretchMargins='1,2,3,4'/>");
  ASSERT_EQ(back.LayerCount(), 1);
  EXPECT_EQ(static_cast<TQZTStretchLayer*>(back.First())->StretchMargins()->Bottom(), 4);
  // A string value is not a node, so ReadValue returns false instead of reading.
  EXPECT_FALSE(back.ReadValue(vtString, TQZTValue{u"x", nullptr}));

  // A bad layer is dropped; the ones before it stay.
  IPtr<IQZTXmlDocument> doc = QZTCreateXmlDocument();
  doc->LoadXML(u"<Normal><Layer LayerType='Empty'/><Layer LayerType='Color' Alpha='x'/></Normal>");
  IPtr<IQZTXmlElement> e = doc->DocumentElement();
  // The Empty layer is read, then the Color layer's Alpha 'x' raises EQZTDockStyles, and the layer
  // read before it stays.
  EXPECT_THROW(back.ReadValue(vtNode, TQZTValue{u"", [e] { return e; }}), EQZTDockStyles);
  EXPECT_EQ(back.LayerCount(), 1);
}

TEST_F(StatesTest, LayerStreams) {
  TQZTElemState* s = State();
  s->Add<TQZTColorLayer>()->SetAlpha(5);
  s->Add<TQZTEmptyLayer>();
  s->Add<TQZTColorLayer>()->SetAlpha(6);
  TMemoryStream m;
  // The filter keeps only colour layers, so the empty layer between them is not written.
  s->LayersToStream(&m, [](TQZTStateLayer* L) { return L->ClassType() == TQZTColorLayer::StaticClass(); });
  m.SetPosition(0);
  TQZTElemState other(FElem);
  other.Add<TQZTMyLayer>();
  // AddLayers appends after the existing MyLayer and keeps the streamed order, alpha 5 then 6.
  other.AddLayers(&m);
  ASSERT_EQ(other.LayerCount(), 3);
  EXPECT_EQ(static_cast<TQZTColorLayer*>(other.Layers(1))->Alpha(), 5);
  EXPECT_EQ(static_cast<TQZTColorLayer*>(other.Layers(2))->Alpha(), 6);
}

// A state with no element has no style, so no cache either; a 100-pixel draw, cache-sized
// elsewhere, still paints the premultiplied half-alpha red.
TEST(StateWithoutElement, PaintsWithoutACache) {
  TQZTElemState s(nullptr);
  EXPECT_EQ(s.Elem(), nullptr);
  EXPECT_EQ(s.Style(), nullptr);
  TQZTColorLayer* l = s.Add<TQZTColorLayer>();
  l->SetColor(clRed);
  l->SetAlpha(128);
  Target t(10, 10);
  s.Draw(t.Canvas(), TRect(0, 0, 10, 10));
  EXPECT_EQ(t.At(5, 5), 0x80800000u);
  EXPECT_EQ(s.MakeRegion(TRect(0, 0, 10, 10)), HRGN(0));  // no fully clear pixels
}

}  // namespace
}  // namespace kestrane

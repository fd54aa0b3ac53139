#include <gtest/gtest.h>

#include <cstring>

#include "dockstyles/QZTDckStyles.h"
#include "platform/rtl/ProcessState.h"
#include "platform/win/Desktop.h"

namespace kestrane {
namespace {

TEST(QZTBuffer, ZeroSizeHoldsOnePixelAndAccountsNothing) {
  Integer before = TQZTBuffer::Allocated();
  TQZTBuffer b(bf32bit);
  EXPECT_EQ(b.Width(), 0);
  EXPECT_EQ(b.Height(), 0);
  EXPECT_NE(b.DIB(), 0u);
  BITMAP bm;
  ASSERT_EQ(GetObject(b.DIB(), sizeof bm, &bm), int(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 1);
  EXPECT_EQ(bm.bmHeight, 1);
  EXPECT_EQ(TQZTBuffer::Allocated(), before);
}

TEST(QZTBuffer, ResizeAccountingAndHighWaterMark) {
  Integer base = TQZTBuffer::Allocated();
  {
    TQZTBuffer b(10, 5, bf24bit);  // 24-bit still counts 4 bytes a pixel
    EXPECT_EQ(TQZTBuffer::Allocated(), base + 200);
    HBITMAP dib = b.DIB();
    b.Resize(10, 5);
    EXPECT_EQ(b.DIB(), dib);
    EXPECT_EQ(TQZTBuffer::Allocated(), base + 200);
    b.Resize(20, 5);
    EXPECT_NE(b.DIB(), dib);
    EXPECT_EQ(TQZTBuffer::Allocated(), base + 400);
    Integer high = TQZTBuffer::MaxAllocated();
    EXPECT_GE(high, base + 400);
    b.Resize(1, 1);
    EXPECT_EQ(TQZTBuffer::Allocated(), base + 4);
    EXPECT_EQ(TQZTBuffer::MaxAllocated(), high);
    EXPECT_FALSE(DeleteObject(dib));  // the old DIB is gone
  }
  EXPECT_EQ(TQZTBuffer::Allocated(), base);
}

// A size no bitmap can have fails and leaves the buffer as it was, so a
// smaller retry really asks again.
TEST(QZTBuffer, AFailedResizeKeepsTheOldSize) {
  TQZTBuffer b(8, 4, bf32bit);
  HBITMAP dib = b.DIB();
  EXPECT_THROW(b.Resize(40000, 4), EOSError);
  EXPECT_EQ(b.Width(), 8);
  EXPECT_EQ(b.Height(), 4);
  EXPECT_EQ(b.DIB(), dib);
  b.Resize(16, 4);
  EXPECT_EQ(b.Width(), 16);
  EXPECT_NE(b.DIB(), dib);
}

TEST(QZTBuffer, ScanLineAndCanvasShareThePixels) {
  TQZTBuffer b(3, 2, bf32bit);
  b.Canvas()->Brush()->SetColor(clRed);
  b.Canvas()->FillRect(Rect(0, 1, 3, 2));
  EXPECT_EQ(b.ScanLine(0)[2], 0u);
  EXPECT_EQ(b.ScanLine(1)[2], 0x00FF0000u);
  b.ScanLine(0)[1] = 0x00FF00;
  EXPECT_EQ(b.Canvas()->Pixel(1, 0), clLime);
  // A real resize keeps the canvas drawing into the new DIB.
  b.Resize(4, 4);
  b.Canvas()->FillRect(Rect(3, 3, 4, 4));
  EXPECT_EQ(b.ScanLine(3)[3], 0x00FF0000u);
}

TEST(QZTBufferCanvas, SelectionRules) {
  TQZTBuffer a(2, 2, bf32bit), b(2, 2, bf32bit);
  TQZTBufferCanvas c1(&a), c2;
  try {
    c2.Select(&a);
    FAIL();
  } catch (const EQZTDockStyles& e) {
    EXPECT_EQ(e.Message(), u"Buffer is already selected in another canvas.");
  }
  EXPECT_EQ(c1.Selected(), &a);
  EXPECT_EQ(c2.Selected(), nullptr);
  // A's own canvas cannot be made while it sits in c1.
  EXPECT_THROW(a.Canvas(), EQZTDockStyles);
  HDC dc = c2.DC();
  HBITMAP initial = HBITMAP(GetCurrentObject(dc, OBJ_BITMAP));
  c2.Select(&b);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), b.DIB());
  c2.Select(nullptr);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), initial);
  c1.Select(nullptr);
  c2.Select(&a);
  EXPECT_EQ(c2.Handle(), dc);
}

TEST(BitmapCache, SizesGrowByAnEighthAndNeverShrink) {
  Cardinal now = 1000;
  TBitmapCache cache([&] { return now; });
  TQZTBuffer* b = nullptr;
  EXPECT_EQ(cache.GetBuffer(7, 80, 20, bf24bit, b), bsRedraw);
  EXPECT_EQ(b->Width(), 90);
  EXPECT_EQ(b->Height(), 22);
  EXPECT_EQ(b->Format(), bf24bit);
  HBITMAP dib = b->DIB();
  TQZTBuffer* again = nullptr;
  EXPECT_EQ(cache.GetBuffer(7, 80, 20, bf24bit, again), bsOk);
  EXPECT_EQ(again, b);
  EXPECT_EQ(cache.GetBuffer(7, 85, 20, bf24bit, b), bsRedraw);
  EXPECT_EQ(b->DIB(), dib);
  // Asked in the other format, the picture is drawn afresh in that format.
  EXPECT_EQ(cache.GetBuffer(7, 85, 20, bf32bit, again), bsRedraw);
  EXPECT_EQ(again, b);
  EXPECT_EQ(b->Format(), bf32bit);
  EXPECT_EQ(cache.GetBuffer(7, 85, 20, bf32bit, again), bsOk);
  EXPECT_EQ(cache.GetBuffer(7, 95, 20, bf24bit, b), bsRedraw);
  EXPECT_EQ(b->Width(), 106);
  EXPECT_EQ(b->Height(), 22);
  EXPECT_EQ(cache.GetBuffer(7, 10, 10, bf24bit, b), bsRedraw);
  EXPECT_EQ(b->Width(), 106);  // never shrunk
  EXPECT_EQ(b->Format(), bf24bit);
  EXPECT_EQ(cache.Count(), 1);
}

// The eighth more is left out where it would make the item larger than any
// surface: a picture a surface holds always gets its item.
TEST(BitmapCache, TheEighthMoreOnlyWhereASurfaceHoldsIt) {
  Cardinal now = 1000;
  TBitmapCache cache([&] { return now; });
  TQZTBuffer* b = nullptr;
  EXPECT_EQ(cache.GetBuffer(1, 30000, 2, bf32bit, b), bsRedraw);
  EXPECT_EQ(b->Width(), 30000);
  EXPECT_EQ(b->Height(), 2);
  EXPECT_EQ(cache.GetBuffer(2, 16, 4, bf24bit, b), bsRedraw);
  EXPECT_EQ(b->Width(), 18);
  EXPECT_EQ(cache.GetBuffer(2, 3, 32768, bf24bit, b), bsRedraw);
  EXPECT_EQ(b->Width(), 3);
  EXPECT_EQ(b->Height(), 32768);
  EXPECT_EQ(cache.GetBuffer(2, 3, 32768, bf24bit, b), bsOk);
}

TEST(BitmapCache, AgeingEdges) {
  Cardinal now = 10000;
  TBitmapCache cache([&] { return now; });
  TQZTBuffer* b = nullptr;
  cache.GetBuffer(1, 4, 4, bf32bit, b);  // first miss purges at 10000
  now = 10100;
  cache.GetBuffer(2, 4, 4, bf32bit, b);  // item 2 used at 10100
  now = 10499;
  cache.GetBuffer(3, 4, 4, bf32bit, b);  // < 500 ms since the purge: no purge
  EXPECT_EQ(cache.Count(), 3);
  now = 10600;
  // 600 ms since the last purge: item 1 (600 ms old) goes, item 2 (exactly
  // 500 ms old) stays, item 3 stays.
  cache.GetBuffer(4, 4, 4, bf32bit, b);
  EXPECT_EQ(cache.Count(), 3);
  std::vector<Integer> ids;
  for (TCacheItem* i = cache.First(); i; i = TBitmapCache::Next(i)) ids.push_back(i->Id());
  EXPECT_EQ(ids, (std::vector<Integer>{4, 3, 2}));
  // A hit refreshes the age; it never purges.
  now = 11000;
  EXPECT_EQ(cache.GetBuffer(2, 4, 4, bf32bit, b), bsOk);
  EXPECT_EQ(cache.Count(), 3);
}

TEST(BitmapCache, TickWrapDoesNotEvictFreshItems) {
  Cardinal now = 0xFFFFFF00u;
  TBitmapCache cache([&] { return now; });
  TQZTBuffer* b = nullptr;
  cache.GetBuffer(1, 4, 4, bf32bit, b);
  now = 0xFFFFFF00u + 100;
  cache.GetBuffer(2, 4, 4, bf32bit, b);
  now = 0xFFFFFF00u + 520;  // wrapped past zero; item 2 is 420 ms old
  cache.GetBuffer(3, 4, 4, bf32bit, b);
  std::vector<Integer> ids;
  for (TCacheItem* i = cache.First(); i; i = TBitmapCache::Next(i)) ids.push_back(i->Id());
  EXPECT_EQ(ids, (std::vector<Integer>{3, 2}));  // item 1 (520 ms) went, item 2 stayed
  // And a purge less than 500 ms after one across the wrap is skipped.
  now += 100;
  cache.GetBuffer(4, 4, 4, bf32bit, b);
  EXPECT_EQ(cache.Count(), 3);
}

TEST(BitmapCache, AnEvictedOrClearedIdComesBackAsANewItem) {
  Cardinal now = 1000;
  TBitmapCache cache([&] { return now; });
  TQZTBuffer* b = nullptr;
  cache.GetBuffer(1, 4, 4, bf32bit, b);
  now = 2000;
  cache.GetBuffer(2, 4, 4, bf32bit, b);  // purges item 1
  ASSERT_EQ(cache.Count(), 1);
  EXPECT_EQ(cache.GetBuffer(1, 4, 4, bf32bit, b), bsRedraw);
  EXPECT_EQ(cache.First(), b);
  EXPECT_EQ(cache.GetBuffer(1, 4, 4, bf32bit, b), bsOk);
  cache.Clear();
  EXPECT_EQ(cache.GetBuffer(2, 4, 4, bf32bit, b), bsRedraw);
  EXPECT_EQ(cache.Count(), 1);
}

TEST(BitmapCache, ItemsShareOneCanvas) {
  TBitmapCache cache;
  TQZTBuffer *a = nullptr, *b = nullptr;
  cache.GetBuffer(1, 4, 4, bf32bit, a);
  cache.GetBuffer(2, 4, 4, bf32bit, b);
  TCanvas* ca = a->Canvas();
  HDC dc = ca->Handle();
  TCanvas* cb = b->Canvas();
  EXPECT_EQ(ca, cb);
  auto* shared = static_cast<TQZTBufferCanvas*>(cb);
  EXPECT_EQ(shared->Selected(), b);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), b->DIB());
  // Freeing the selected item puts the DC's initial bitmap back.
  HBITMAP bDib = b->DIB();
  cache.Clear();
  EXPECT_EQ(shared->Selected(), nullptr);
  EXPECT_NE(GetCurrentObject(dc, OBJ_BITMAP), bDib);
  EXPECT_NE(GetCurrentObject(dc, OBJ_BITMAP), 0u);
}

// Paints a fixed picture: some overlapping fills and text.
void Paint(TCanvas* c, Integer dx) {
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(Rect(0, 0, 60, 40));
  c->Brush()->SetColor(clNavy);
  c->FillRect(Rect(5 + dx, 5, 30 + dx, 20));
  c->Pen()->SetColor(clRed);
  c->Brush()->SetColor(clYellow);
  c->Rectangle(20, 10, 50, 35);
  c->Font()->SetName(u"DejaVu Sans");
  c->Font()->SetColor(clBlack);
  c->Brush()->SetStyle(bsClear);
  c->TextOut(8, 22, u"Ab");
}

bool SamePixels(TBitmap& a, TBitmap& b) {
  for (Integer y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.ScanLine(y), b.ScanLine(y), size_t(a.Width()) * 3) != 0) return false;
  return true;
}

TEST(BufferedDraw, NestedLevelsGiveTheSamePicture) {
  TBitmap direct(60, 40, pf24bit), buffered(60, 40, pf24bit);
  Paint(direct.Canvas(), 0);
  TCanvas* c = buffered.Canvas();
  TQZTBuffer::BeginDraw(c, Rect(0, 0, 60, 40));
  try {
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(Rect(0, 0, 60, 40));
    TQZTBuffer::BeginDraw(c, Rect(4, 4, 52, 36));
    try {
      EXPECT_EQ(c->LockCount(), 2);
      Paint(c, 0);
    } catch (...) {
      TQZTBuffer::EndDraw();
      throw;
    }
    TQZTBuffer::EndDraw();
    // Only the inner rectangle of the inner level reached the outer buffer.
  } catch (...) {
    TQZTBuffer::EndDraw();
    throw;
  }
  TQZTBuffer::EndDraw();
  EXPECT_EQ(c->LockCount(), 0);
  // Same picture as painting straight onto the inner rectangle's part.
  TBitmap expect(60, 40, pf24bit);
  expect.Canvas()->Brush()->SetColor(clBtnFace);
  expect.Canvas()->FillRect(Rect(0, 0, 60, 40));
  TBitmap full(60, 40, pf24bit);
  Paint(full.Canvas(), 0);
  BitBlt(expect.Canvas()->Handle(), 4, 4, 48, 32, full.Canvas()->Handle(), 4, 4, SRCCOPY);
  EXPECT_TRUE(SamePixels(buffered, expect));
  // Whole-canvas levels: identical to direct painting.
  TBitmap twice(60, 40, pf24bit);
  TQZTBuffer::BeginDraw(twice.Canvas(), Rect(0, 0, 60, 40));
  TQZTBuffer::BeginDraw(twice.Canvas(), Rect(0, 0, 60, 40));
  Paint(twice.Canvas(), 0);
  TQZTBuffer::EndDraw();
  TQZTBuffer::EndDraw();
  EXPECT_TRUE(SamePixels(twice, direct));
}

TEST(BufferedDraw, CanvasWithoutHandleGetsAFreshOne) {
  TQZTBuffer::ReleasePaintBuffers();  // a buffer made afresh is zeroed
  TBitmap bmp(20, 10, pf24bit);
  TCanvas* c = bmp.Canvas();
  EXPECT_FALSE(c->HandleAllocated());
  TQZTBuffer::BeginDraw(c, Rect(0, 0, 20, 10));
  HDC bufferDC = c->Handle();
  c->Brush()->SetColor(clRed);
  c->FillRect(Rect(2, 2, 5, 5));
  TQZTBuffer::EndDraw();
  EXPECT_TRUE(c->HandleAllocated());
  EXPECT_NE(c->Handle(), bufferDC);
  EXPECT_EQ(c->Pixel(3, 3), clRed);
  EXPECT_EQ(c->Pixel(6, 6), TColor(0));  // the buffer's untouched pixels are copied too
}

// The buffer is 24-bit for all a painter can tell, though held in 32-bit
// pixels: a translucent blend and text inside it reach a 32-bit canvas as
// through a real 24-bit bitmap, alpha 0 included; pixels outside the
// rectangle stay as they were.
TEST(BufferedDraw, PaintsLikeA24BitBitmapAlphaIncluded) {
  TQZTBuffer glass(16, 16, bf32bit);  // premultiplied, half transparent
  for (Integer y = 0; y < 16; ++y)
    for (Integer x = 0; x < 16; ++x) glass.ScanLine(y)[x] = 0x80402000u | Cardinal(x * 8);
  auto paint = [&](TCanvas* c) {
    Paint(c, 0);
    AlphaBlend(c->Handle(), 30, 4, 16, 16, glass.Canvas()->Handle(), 0, 0, 16, 16, {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
  };
  TBitmap through24(60, 40, pf24bit), expect(60, 40, pf32bit), buffered(60, 40, pf32bit);
  paint(through24.Canvas());
  for (TBitmap* b : {&expect, &buffered})
    for (Integer y = 0; y < 40; ++y)
      for (Integer x = 0; x < 60; ++x) static_cast<Cardinal*>(b->ScanLine(y))[x] = 0xFF00FF00u;
  BitBlt(expect.Canvas()->Handle(), 2, 3, 50, 30, through24.Canvas()->Handle(), 2, 3, SRCCOPY);
  TCanvas* c = buffered.Canvas();
  TQZTBuffer::BeginDraw(c, Rect(2, 3, 52, 33));
  paint(c);
  TQZTBuffer::EndDraw();
  for (Integer y = 0; y < 40; ++y)
    ASSERT_EQ(std::memcmp(buffered.ScanLine(y), expect.ScanLine(y), 60 * 4), 0) << "row " << y;
}

// The buffer clips as the canvas does (pixels the final copy would not
// place are not painted), with the canvas's origins moved either way: the
// picture is the one painted straight onto the canvas.
TEST(BufferedDraw, AClippedCanvasWithMovedOriginsGetsTheSamePicture) {
  TBitmap direct(60, 40, pf32bit), buffered(60, 40, pf32bit);
  for (TBitmap* b : {&direct, &buffered}) {
    HDC dc = b->Canvas()->Handle();
    SetViewportOrgEx(dc, 6, 4, nullptr);
    SetWindowOrgEx(dc, 2, 1, nullptr);
    IntersectClipRect(dc, 0, 0, 45, 30);
    ExcludeClipRect(dc, 10, 8, 25, 18);
  }
  Paint(direct.Canvas(), 3);
  TCanvas* c = buffered.Canvas();
  TQZTBuffer::BeginDraw(c, Rect(-4, -3, 56, 37));
  Paint(c, 3);
  TQZTBuffer::BeginDraw(c, Rect(1, 2, 50, 33));
  EXPECT_EQ(GetPixel(c->Handle(), 12, 10), CLR_INVALID);  // in the hole: not painted
  EXPECT_NE(GetPixel(c->Handle(), 30, 10), CLR_INVALID);
  Paint(c, 3);
  TQZTBuffer::EndDraw();
  TQZTBuffer::EndDraw();
  for (Integer y = 0; y < 40; ++y)
    ASSERT_EQ(std::memcmp(buffered.ScanLine(y), direct.ScanLine(y), 60 * 4), 0) << "row " << y;
}

// A level's buffer outlives its paint: the next paint at that depth draws
// into the same pixels, a larger one grows it by half again on the side
// that grew, a smaller one keeps it; a nested level has its own. The buffers
// go after a second without painting, or at once on request.
TEST(BufferedDraw, LevelBuffersAreKeptGrownAndReleasedWhenIdle) {
  ResetProcessState();
  TBitmap bmp(400, 300, pf32bit);
  TCanvas* c = bmp.Canvas();
  const Integer base = TQZTBuffer::Allocated();
  // Paints R at one level, or at two; answers the bitmap of each.
  auto paint = [&](const TRect& R, bool nested = false) {
    std::pair<HBITMAP, HBITMAP> dibs{0, 0};
    TQZTBufferedDraw outer(c, R);
    dibs.first = HBITMAP(GetCurrentObject(c->Handle(), OBJ_BITMAP));
    if (nested) {
      TQZTBufferedDraw inner(c, R);
      dibs.second = HBITMAP(GetCurrentObject(c->Handle(), OBJ_BITMAP));
    }
    return dibs;
  };
  const HBITMAP first = paint(Rect(0, 0, 100, 50)).first;
  EXPECT_EQ(TQZTBuffer::Allocated(), base + 100 * 50 * 4);
  EXPECT_EQ(paint(Rect(10, 10, 110, 60)).first, first);
  EXPECT_EQ(paint(Rect(0, 0, 40, 20)).first, first);
  EXPECT_EQ(TQZTBuffer::Allocated(), base + 100 * 50 * 4);
  const HBITMAP grown = paint(Rect(0, 0, 120, 50)).first;
  EXPECT_NE(grown, first);
  EXPECT_EQ(TQZTBuffer::Allocated(), base + 150 * 50 * 4);
  const auto [outer, inner] = paint(Rect(0, 0, 100, 50), true);
  EXPECT_EQ(outer, grown);
  EXPECT_NE(inner, grown);
  EXPECT_EQ(TQZTBuffer::Allocated(), base + 150 * 50 * 4 + 100 * 50 * 4);
  // The first idle check finds the painting recent; the next frees both.
  TDesktop::Instance().Advance(1000);
  EXPECT_EQ(TQZTBuffer::Allocated(), base + 150 * 50 * 4 + 100 * 50 * 4);
  TDesktop::Instance().Advance(1000);
  EXPECT_EQ(TQZTBuffer::Allocated(), base);
  paint(Rect(0, 0, 10, 10));
  EXPECT_EQ(TQZTBuffer::Allocated(), base + 10 * 10 * 4);
  TQZTBuffer::ReleasePaintBuffers();
  EXPECT_EQ(TQZTBuffer::Allocated(), base);
  ResetProcessState();
}

// A rectangle larger than any surface (a strip made as thick as a style's
// margins say) is buffered only where the canvas can show it: the visible
// part paints as straight onto the canvas, nested levels too.
TEST(BufferedDraw, ARectangleBeyondAnySurfaceBuffersWhatTheCanvasShows) {
  TBitmap direct(60, 40, pf24bit), buffered(60, 40, pf24bit);
  Paint(direct.Canvas(), 0);
  TCanvas* c = buffered.Canvas();
  c->Handle();
  const Integer base = TQZTBuffer::Allocated();
  {
    TQZTBufferedDraw outer(c, Rect(-50000, -10, 50000, 40000));
    EXPECT_LE(TQZTBuffer::Allocated() - base, 60 * 40 * 4);
    TQZTBufferedDraw inner(c, Rect(-70000, 0, 70000, 40));
    Paint(c, 0);
  }
  EXPECT_TRUE(SamePixels(buffered, direct));
  TQZTBuffer::ReleasePaintBuffers();
}

TEST(BufferedDraw, EndDrawWithoutBeginRaises) {
  try {
    TQZTBuffer::EndDraw();
    FAIL();
  } catch (const EQZTDockStyles& e) {
    EXPECT_EQ(e.Message(), u"Incorrect buffered draw nesting.");
  }
}

TEST(BufferedDraw, ScopeFlushesAlsoWhenLeftByAnException) {
  TBitmap bmp(20, 10, pf24bit);
  TCanvas* c = bmp.Canvas();
  c->Brush()->SetColor(clWhite);
  c->FillRect(Rect(0, 0, 20, 10));
  try {
    TQZTBufferedDraw draw(c, Rect(0, 0, 20, 10));
    EXPECT_EQ(c->LockCount(), 1);
    c->Brush()->SetColor(clRed);
    c->FillRect(Rect(2, 2, 5, 5));
    throw EQZTDockStyles(u"painting failed");
  } catch (const EQZTDockStyles&) {
  }
  EXPECT_EQ(c->LockCount(), 0);
  EXPECT_EQ(c->Pixel(3, 3), clRed);
  EXPECT_THROW(TQZTBuffer::EndDraw(), EQZTDockStyles);  // the level is closed
}

}  // namespace
}  // namespace kestrane

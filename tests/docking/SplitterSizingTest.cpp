// Splitter sizing on the headless desktop: the inverted bar follows the
// mouse within its clamps; sizes change once, on release; Esc, any other key
// and a cancelled mode end the drag without a change.

#include <gtest/gtest.h>

#include "DockSiteKit.h"

namespace kestrane::sitetest {
namespace {

class SplitterSizingTest : public SiteFixture {
 protected:
  // P1 and P2 side by side (or one above the other) in site A.
  void Layout(TAlign AAlign = alRight, TQZTDockSite* ASite = nullptr) {
    TQZTDockSite* site = ASite ? ASite : A;
    P1 = NewPanel("P1");
    P2 = NewPanel("P2");
    site->DockControl(P1, nullptr, alClient);
    site->DockControl(P2, P1->Zone(), AAlign);
    Pump();
    ASSERT_EQ(site->RootZone()->SplitterCount(), 1);
    Events.clear();
  }
  TPoint SplitterPoint(TQZTDockSite* ASite = nullptr) {
    TQZTDockSite* site = ASite ? ASite : A;
    return site->ClientToScreen(Center(site->RootZone()->Splitters(0).Bounds));
  }
  // Desktop pixels of a screen rectangle.
  static std::vector<uint32_t> PixelsOf(const TRect& R) {
    TDesktop::Instance().ComposeAll();
    std::vector<uint32_t> v;
    for (Integer y = R.Top; y < R.Bottom; ++y)
      for (Integer x = R.Left; x < R.Right; ++x) v.push_back(TDesktop::Instance().PixelAt(x, y));
    return v;
  }
  TRect ScreenRect(TQZTDockSite* ASite, const TRect& R) {
    const TPoint tl = ASite->ClientToScreen({R.Left, R.Top});
    return Bounds(tl.X, tl.Y, R.Width(), R.Height());
  }

  TQZTDockPanel *P1 = nullptr, *P2 = nullptr, *P3 = nullptr;
};

TEST_F(SplitterSizingTest, TheBarFollowsTheMouseAndSizesChangeOnRelease) {
  Layout();
  const TQZTZoneSplitterInfo s = A->RootZone()->Splitters(0);
  const Integer w1 = P1->Width(), w2 = P2->Width();
  const TPoint p = SplitterPoint();
  Press(p);
  ASSERT_NE(A->SplitSizer(), nullptr);
  EXPECT_EQ(GetCapture(), A->WindowHandle());
  MoveTo({p.X - 30, p.Y + 17});
  // Only the bar moves; the zones keep their sizes until the release.
  EXPECT_EQ(A->SplitSizer()->DrawRect(),
            Rect(s.Bounds.Left - 30, s.ZoneA->Top(), s.Bounds.Right - 30, s.ZoneB->Bounds().Bottom));
  EXPECT_EQ(P1->Width(), w1);
  EXPECT_TRUE(Events.empty());
  Release();
  Pump();
  EXPECT_EQ(A->SplitSizer(), nullptr);
  EXPECT_FALSE(A->State().Contains(dssSplitSizing));
  EXPECT_EQ(GetCapture(), HWND(0));
  EXPECT_EQ(P1->Width(), w1 - 30);
  EXPECT_EQ(P2->Width(), w2 + 30);
  EXPECT_EQ(Events, TLog{"A OnChange"});
}

TEST_F(SplitterSizingTest, TheBarIsInvertedOnTheWindowAndErasedAfterwards) {
  Layout();
  const TRect s = A->RootZone()->Splitters(0).Bounds;
  const TRect probe = ScreenRect(A, Rect(s.Left - 60, 100, s.Right - 60, 140));
  const std::vector<uint32_t> before = PixelsOf(probe);
  const TPoint p = SplitterPoint();
  Press(p);
  // The press activates the form; its repaints land first.
  Pump();
  MoveTo({p.X - 60, p.Y});
  EXPECT_NE(PixelsOf(probe), before);
  TDesktop::Instance().CancelMode();
  Release();
  EXPECT_EQ(PixelsOf(probe), before);
}

// The bar keeps 32 pixels from both ends of the two neighbours' area; the
// far limit leaves room for the bar itself.
TEST_F(SplitterSizingTest, TheBarIsClampedToTheArea) {
  Layout();
  const TQZTZoneSplitterInfo s = A->RootZone()->Splitters(0);
  const Integer size = s.Bounds.Width();
  const TPoint p = SplitterPoint();
  Press(p);
  MoveTo({p.X - 1000, p.Y});
  EXPECT_EQ(A->SplitSizer()->DrawRect().Left, s.ZoneA->Left() + 32);
  MoveTo({p.X + 1000, p.Y});
  EXPECT_EQ(A->SplitSizer()->DrawRect().Left, s.ZoneB->Bounds().Right - size - 32);
  Release();
  Pump();
  EXPECT_EQ(P2->Zone()->Width(), 32);
}

TEST_F(SplitterSizingTest, NeighboursOf64PixelsOrLessDoNotMove) {
  Form->SetBounds(100, 100, 1000, 600);
  TQZTDockSite* b = NewSite("B", Bounds(600, 0, 64, 600));
  Layout(alRight, b);
  const Integer w1 = P1->Width();
  const TPoint p = SplitterPoint(b);
  const TRect start = b->RootZone()->Splitters(0).Bounds;
  Press(p);
  MoveTo({p.X - 10, p.Y});
  EXPECT_EQ(b->SplitSizer()->DrawRect().Left, start.Left);
  Release();
  Pump();
  EXPECT_EQ(P1->Width(), w1);
  EXPECT_TRUE(Events.empty());
}

TEST_F(SplitterSizingTest, AnyKeyCancelsTheDrag) {
  for (int vk : {int(VK_ESCAPE), int('A')}) {
    SCOPED_TRACE(vk);
    Layout();
    A->SetFocus();
    const Integer w1 = P1->Width();
    const TRect s = A->RootZone()->Splitters(0).Bounds;
    const TRect probe = ScreenRect(A, Rect(s.Left + 40, 100, s.Right + 40, 140));
    const std::vector<uint32_t> before = PixelsOf(probe);
    const TPoint p = SplitterPoint();
    Press(p);
    Pump();
    MoveTo({p.X + 40, p.Y});
    EXPECT_NE(PixelsOf(probe), before);
    TDesktop::Instance().KeyDown(vk);
    TDesktop::Instance().KeyUp(vk);
    EXPECT_FALSE(A->State().Contains(dssSplitSizing));
    EXPECT_EQ(PixelsOf(probe), before);
    Release();
    Pump();
    EXPECT_EQ(P1->Width(), w1);
    P1->LeaveSite();
    P2->LeaveSite();
    delete P1;
    delete P2;
  }
}

// A splitter of a vertical sequence moves up and down.
TEST_F(SplitterSizingTest, VerticalSequenceSplitterMovesVertically) {
  Layout(alBottom);
  ASSERT_EQ(A->RootZone()->Kind(), zkVert);
  const TQZTZoneSplitterInfo s = A->RootZone()->Splitters(0);
  const Integer h1 = P1->Height();
  const TPoint p = SplitterPoint();
  Press(p);
  MoveTo({p.X + 25, p.Y + 20});
  EXPECT_EQ(A->SplitSizer()->DrawRect(),
            Rect(s.ZoneA->Left(), s.Bounds.Top + 20, s.ZoneB->Bounds().Right, s.Bounds.Bottom + 20));
  Release();
  Pump();
  EXPECT_EQ(P1->Height(), h1 + 20);
}

TEST_F(SplitterSizingTest, ReleaseWithoutMovementChangesNothing) {
  Layout();
  const Integer w1 = P1->Width();
  Press(SplitterPoint());
  Release();
  Pump();
  EXPECT_EQ(P1->Width(), w1);
  EXPECT_TRUE(Events.empty());
}

TEST_F(SplitterSizingTest, LockedSplittersDoNotDrag) {
  Layout();
  A->SetLockMode({dlmSplitterResize});
  Press(SplitterPoint());
  EXPECT_EQ(A->SplitSizer(), nullptr);
  Release();
}

// A neighbour freed during the drag: the release finds no splitter there and
// changes nothing.
TEST_F(SplitterSizingTest, FreeingANeighbourDuringTheDrag) {
  P3 = NewPanel("P3");
  Layout();
  A->DockControl(P3, P2->Zone(), alBottom);
  Pump();
  TQZTDockZone* inner = P3->Zone()->Parent();
  ASSERT_EQ(inner->Kind(), zkVert);
  const TPoint p = A->ClientToScreen(Center(inner->Splitters(0).Bounds));
  Press(p);
  Pump();
  MoveTo({p.X, p.Y - 50});
  ASSERT_TRUE(A->State().Contains(dssSplitSizing));
  delete P3;
  Pump();
  const TRect b2 = P2->BoundsRect();
  Release();
  Pump();
  EXPECT_FALSE(A->State().Contains(dssSplitSizing));
  EXPECT_EQ(A->SplitSizer(), nullptr);
  EXPECT_EQ(P2->BoundsRect(), b2);
}

}  // namespace
}  // namespace kestrane::sitetest

// Auto-hide strips and the sliding panel on the headless desktop with the
// virtual clock: pinning, hovering a strip tab, clicking it, the idle close,
// the panel's own splitter, and the strips' layout.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "DockSiteKit.h"
#include "platform/win/Windows.h"

namespace kestrane::sitetest {
namespace {

class AutoHideTest : public SiteFixture {
 protected:
  // Doc in the document space of A; Tool (and Tool2 tabbed with it when
  // asked) on its left, pinned away and slid shut.
  void Layout(bool ATwoTools = false) {
    A->SetUseSpace(true);
    A->SetOnAutoHide([this](TObject*, TControl* C, TQZTAutoHideState S) {
      Log(NameOf(C) + (S == ahsClosed ? " closed" : " opened"));
    });
    Doc = NewPanel("Doc");
    Tool = NewPanel("Tool");
    A->DockControl(Doc, nullptr, alClient);
    A->DockControl(Tool, A->RootZone(), alLeft);
    if (ATwoTools) {
      Tool2 = NewPanel("Tool2");
      A->DockControl(Tool2, Tool->Zone(), alClient);
    }
    Pump();
    ASSERT_EQ(Tool->Zone()->AutoHideSide(), alLeft);
    A->PanelButtonClick(Tool, pbPin);
    Advance(200);
    ASSERT_EQ(Shifter()->State(), pssClosed);
    Strip = A->AutoHideSide(alLeft);
    Events.clear();
  }
  TPanelShifter* Shifter() { return A->Shifter(); }
  static void Advance(Integer ms) { TDesktop::Instance().Advance(ms); }
  TPoint TabPoint(Integer AIndex) { return Strip->ClientToScreen(Center(Strip->Tabs()[size_t(AIndex)].Bounds)); }
  TPoint DocPoint() { return Doc->ClientToScreen({Doc->Width() / 2, Doc->Height() / 2}); }
  bool ToolHasFocus() {
    TWinControl* a = Form->ActiveControl();
    return a && (a == Tool || Tool->ContainsControl(a));
  }

  TQZTDockPanel *Doc = nullptr, *Tool = nullptr, *Tool2 = nullptr;
  TAutoHideSide* Strip = nullptr;
};

TEST_F(AutoHideTest, PinnedPanelGetsATabOnItsStrip) {
  Layout();
  ASSERT_NE(Strip, nullptr);
  EXPECT_TRUE(Strip->Visible());
  for (TAlign side : {alTop, alRight, alBottom}) EXPECT_FALSE(A->AutoHideSide(side)->Visible()) << int(side);
  ASSERT_EQ(Strip->Tabs().size(), 1u);
  const TAutoHideTab& t = Strip->Tabs()[0];
  EXPECT_EQ(t.PanelZone, Tool->Zone());
  EXPECT_TRUE(t.Spacer.IsEmpty());
  // Along the left edge the tab runs downwards; the strip lies left of the root zone.
  EXPECT_GT(t.Bounds.Height(), t.Bounds.Width());
  EXPECT_LE(Strip->BoundsRect().Right, A->RootZone()->Bounds().Left);
  EXPECT_FALSE(Tool->Visible());
  EXPECT_EQ(A->ShiftingPanel(), Tool);
}

TEST_F(AutoHideTest, TwoTabsOnAStripAreSpacedAndTheLastHasNoSpacer) {
  Layout(true);
  ASSERT_EQ(Strip->Tabs().size(), 2u);
  const TAutoHideTab &a = Strip->Tabs()[0], &b = Strip->Tabs()[1];
  EXPECT_LE(a.Bounds.Bottom, b.Bounds.Top);
  EXPECT_EQ(a.Spacer.Top, a.Bounds.Bottom);
  EXPECT_TRUE(b.Spacer.IsEmpty());
  EXPECT_EQ(Strip->FindPanelAtPoint(TabPoint(1))->Zone(), b.PanelZone);
  EXPECT_EQ(Strip->FindPanelAtPoint(DocPoint()), nullptr);
}

// Rest on the tab: after half a second the panel slides out in 100 ms; away
// from panel and tab for five idle checks it slides back.
TEST_F(AutoHideTest, HoverSlidesThePanelOutAndIdleSlidesItBack) {
  Layout();
  MoveTo(TabPoint(0));
  EXPECT_EQ(Strip->HotTab(), 0);
  Advance(490);
  EXPECT_EQ(Shifter()->State(), pssClosed);
  EXPECT_FALSE(Tool->Visible());
  Advance(20);
  EXPECT_EQ(Shifter()->State(), pssOpening);
  EXPECT_TRUE(Tool->Visible());
  Advance(100);
  EXPECT_EQ(Shifter()->State(), pssOpened);
  EXPECT_DOUBLE_EQ(Shifter()->Offset(), 1.0);
  const TRect root = A->RootZone()->Bounds();
  EXPECT_EQ(Tool->BoundsRect(), Bounds(root.Left, root.Top, Tool->Width(), root.Height()));
  EXPECT_EQ(Events, TLog{"Tool opened"});
  EXPECT_FALSE(ToolHasFocus());
  // Between tab and panel it stays open.
  MoveTo(Tool->ClientToScreen({Tool->Width() / 2, Tool->Height() / 2}));
  Advance(2000);
  MoveTo(TabPoint(0));
  Advance(2000);
  EXPECT_EQ(Shifter()->State(), pssOpened);
  // Away from both: five checks of 200 ms, then 100 ms of sliding. The
  // strip's poll clears its hot tab without a mouse message.
  MoveTo(DocPoint());
  Advance(60);
  EXPECT_EQ(Strip->HotTab(), -1);
  Advance(730);
  EXPECT_EQ(Shifter()->State(), pssOpened);
  Advance(410);
  EXPECT_EQ(Shifter()->State(), pssClosed);
  EXPECT_FALSE(Tool->Visible());
  EXPECT_EQ(Events, (TLog{"Tool opened", "Tool closed"}));
}

TEST_F(AutoHideTest, LeavingTheTabBeforeTheDelayOpensNothing) {
  Layout();
  MoveTo(TabPoint(0));
  Advance(300);
  MoveTo(DocPoint());
  Advance(1000);
  EXPECT_EQ(Shifter()->State(), pssClosed);
  EXPECT_FALSE(Strip->TimerActive());
  EXPECT_TRUE(Events.empty());
}

// A click opens at once and gives the panel the focus, which keeps it open.
TEST_F(AutoHideTest, ClickOpensAndActivatesThePanel) {
  Layout();
  Click(TabPoint(0));
  EXPECT_EQ(Shifter()->State(), pssOpening);
  Advance(110);
  EXPECT_EQ(Shifter()->State(), pssOpened);
  EXPECT_TRUE(ToolHasFocus());
  MoveTo(DocPoint());
  Advance(3000);
  EXPECT_EQ(Shifter()->State(), pssOpened);
}

// A slid-out panel follows the site when it shrinks or grows: it spans the
// new root zone along its edge at once.
TEST_F(AutoHideTest, SlidOutPanelFollowsAResizeOfTheSite) {
  Layout();
  Click(TabPoint(0));
  Advance(110);
  ASSERT_EQ(Shifter()->State(), pssOpened);
  for (Integer height : {400, 800}) {
    SCOPED_TRACE(height);
    A->SetHeight(height);
    Pump();
    ASSERT_EQ(Shifter()->State(), pssOpened);
    const TRect root = A->RootZone()->Bounds();
    EXPECT_EQ(Tool->BoundsRect(), Bounds(root.Left, root.Top, Tool->Width(), root.Height()));
  }
}

TEST_F(AutoHideTest, MovingToAnotherTabDoesNotRestartTheDelay) {
  Layout(true);
  MoveTo(TabPoint(0));
  Advance(300);
  MoveTo(TabPoint(1));
  EXPECT_EQ(Strip->HotTab(), 1);
  Advance(210);
  ASSERT_NE(A->ShiftingPanel(), nullptr);
  EXPECT_EQ(A->ShiftingPanel()->Zone(), Strip->Tabs()[1].PanelZone);
  EXPECT_NE(Shifter()->State(), pssClosed);
}

TEST_F(AutoHideTest, InterruptedClosingReopensFromWhereItWas) {
  Layout();
  Click(TabPoint(0));
  Advance(110);
  ASSERT_EQ(Shifter()->State(), pssOpened);
  // Off the tab (else the strip's poll opens it again).
  MoveTo(DocPoint());
  Advance(60);
  Shifter()->SetState(false, true, false);
  Advance(70);
  EXPECT_NEAR(Shifter()->Offset(), 0.3, 1e-9);
  Shifter()->SetState(true, true, false);
  EXPECT_EQ(Shifter()->State(), pssOpening);
  EXPECT_NEAR(Shifter()->Offset(), 0.3, 1e-9);
  Advance(10);
  EXPECT_NEAR(Shifter()->Offset(), 0.4, 1e-9);
  const TRect root = A->RootZone()->Bounds();
  EXPECT_EQ(Tool->Left(), root.Left - Integer(std::nearbyint(Tool->Width() * 0.6)));
}

// The sliding panel's edge splitter sizes the panel; during the drag the
// panel never closes.
TEST_F(AutoHideTest, PanelSplitterSizesTheSlidingPanel) {
  Layout();
  MoveTo(TabPoint(0));
  Advance(700);
  ASSERT_EQ(Shifter()->State(), pssOpened);
  ASSERT_EQ(Tool->SplitterSide(), alRight);
  const Integer w = Tool->Width();
  const TPoint p = Tool->ClientToScreen(Center(Tool->SplitterArea()));
  Press(p);
  EXPECT_TRUE(A->State().Contains(dssSplitSizing));
  MoveTo({p.X + 40, p.Y + 300});
  Advance(3000);
  EXPECT_EQ(Shifter()->State(), pssOpened);
  EXPECT_EQ(Tool->Width(), w);
  Release();
  Pump();
  EXPECT_FALSE(A->State().Contains(dssSplitSizing));
  EXPECT_EQ(Tool->Width(), w + 40);
  // Cancelled with Esc: no change.
  const TPoint q = Tool->ClientToScreen(Center(Tool->SplitterArea()));
  Press(q);
  MoveTo({q.X - 40, q.Y});
  TDesktop::Instance().CancelMode();
  Release();
  EXPECT_EQ(Tool->Width(), w + 40);
}

TEST_F(AutoHideTest, UnpinningHidesTheStrip) {
  Layout();
  A->PanelButtonClick(Tool, pbPin);
  Pump();
  EXPECT_FALSE(Strip->Visible());
  EXPECT_TRUE(Strip->Tabs().empty());
  EXPECT_TRUE(Tool->Visible());
}

// On the left and right edges the caption runs top to bottom: the text's
// ink is taller than it is wide; on the top and bottom edges it is wider.
TEST_F(AutoHideTest, SideStripsTurnTheirText) {
  Layout();
  Pump();
  auto inkBox = [](TAutoHideSide* AStrip) {
    const TRect b = AStrip->Tabs()[0].Bounds;
    TDesktop::Instance().ComposeAll();
    const TPoint o = AStrip->ClientToScreen({0, 0});
    TRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    const uint32_t back = TDesktop::Instance().PixelAt(o.X + b.Left + 3, o.Y + b.Bottom - 3);
    for (Integer y = b.Top + 3; y < b.Bottom - 3; ++y)
      for (Integer x = b.Left + 3; x < b.Right - 3; ++x)
        if (TDesktop::Instance().PixelAt(o.X + x, o.Y + y) != back) {
          box.Left = std::min(box.Left, x);
          box.Top = std::min(box.Top, y);
          box.Right = std::max(box.Right, x + 1);
          box.Bottom = std::max(box.Bottom, y + 1);
        }
    return box;
  };
  const TRect left = inkBox(Strip);
  ASSERT_LT(left.Left, left.Right);
  EXPECT_GT(left.Height(), 2 * left.Width());
  // The same panel pinned to the bottom edge.
  A->PanelButtonClick(Tool, pbPin);
  Pump();
  A->DockControl(Tool, A->RootZone(), alBottom);
  Pump();
  ASSERT_EQ(Tool->Zone()->AutoHideSide(), alBottom);
  A->PanelButtonClick(Tool, pbPin);
  Advance(200);
  Pump();
  TAutoHideSide* bottom = A->AutoHideSide(alBottom);
  ASSERT_TRUE(bottom->Visible());
  ASSERT_EQ(bottom->Tabs().size(), 1u);
  EXPECT_GT(bottom->Tabs()[0].Bounds.Width(), bottom->Tabs()[0].Bounds.Height());
  const TRect under = inkBox(bottom);
  ASSERT_LT(under.Left, under.Right);
  EXPECT_GT(under.Width(), under.Height());
  EXPECT_FALSE(Strip->Visible());
}

// The hover delay opens nothing while the application is inactive; it keeps
// ticking and opens once the application is active again.
TEST_F(AutoHideTest, HoverOpensOnlyWhileTheApplicationIsActive) {
  Layout();
  WNDCLASSW wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"OtherApp";
  RegisterClassW(wc);
  HWND other = CreateWindowExW(0, u"OtherApp", u"", WS_POPUP | WS_VISIBLE, 1200, 100, 100, 100, 0);
  SetActiveWindow(other);
  Pump();
  ASSERT_FALSE(Application()->Active());
  MoveTo(TabPoint(0));
  Advance(1200);
  EXPECT_EQ(Shifter()->State(), pssClosed);
  EXPECT_TRUE(Strip->TimerActive());
  SetActiveWindow(Form->WindowHandle());
  Pump();
  ASSERT_TRUE(Application()->Active());
  Advance(600);
  EXPECT_NE(Shifter()->State(), pssClosed);
  DestroyWindow(other);
}

// A site freed while its panel slides leaves no timer behind.
TEST_F(AutoHideTest, FreeingTheSiteWhileSlidingIsSafe) {
  Layout();
  Click(TabPoint(0));
  Advance(30);
  ASSERT_EQ(Shifter()->State(), pssOpening);
  MoveTo(TabPoint(0));
  // The site takes its panels with it.
  std::weak_ptr<bool> alive = Tool->AliveToken();
  delete A;
  A = nullptr;
  Advance(1000);
  EXPECT_TRUE(alive.expired());
}

// A pinned panel that is freed takes its tab with it.
TEST_F(AutoHideTest, FreeingAPinnedPanelDropsItsTab) {
  Layout();
  MoveTo(TabPoint(0));
  delete Tool;
  Pump();
  Advance(1000);
  EXPECT_TRUE(Strip->Tabs().empty());
  EXPECT_FALSE(Strip->Visible());
  EXPECT_EQ(A->ShiftingPanel(), nullptr);
}

}  // namespace
}  // namespace kestrane::sitetest

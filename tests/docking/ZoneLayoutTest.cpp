// The zone tree's geometry: sequence and tab-strip arithmetic with their
// worked examples, strip cut modes and scrolling, hide sides and auto-hide
// strips, the one deferred batch per pass, drop previews, and the demo's
// design layout to the pixel.

#include <gtest/gtest.h>

#include <numeric>

#include "tests/docking/ZoneTestKit.h"

namespace kestrane::zonetest {

// --- The demo's design layout ----------------------------------------------------------

// The demo's design layout (BuildDemoTree) laid out in a site of the demo's
// client size.
void BuildDemoLayout(TFakeSite& ASite) {
  BuildDemoTree(ASite);
  // 806 by 496 is the client size every golden rectangle in DemoLayout.GoldenRectangles is worked
  // out from, so the pass below must run after it is set.
  ASite.Client = Rect(0, 0, 806, 496);
  // A null panel means the pass brings no panel to the front and activates none;
  // ActivatedPanelComesToFrontWhenPlaced shows what passing a panel does.
  ASite.Tree->UpdateLayout(nullptr);
}

namespace {

// Collects each item's computed Size in order, so that one EXPECT_EQ checks the whole share.
std::vector<Integer> Sizes(const TSeqItems& AItems) {
  std::vector<Integer> s;
  for (const TSeqItem& it : AItems) s.push_back(it.Size);
  return s;
}

// Adds up the coefficients CalcLayout leaves behind. The tests require this to be 1 even when the
// input coefficients summed to 0.2 (tooSmall) or to 0 (zeroCoefficientsShareEqually).
double CoefSum(const TSeqItems& AItems) {
  double d = 0;
  for (const TSeqItem& it : AItems) d += it.DSize;
  return d;
}

// Items with no zone: proportional items carry a size and a coefficient. Preserved items carry
// only a size, with coefficient 0. Space items take what the others leave.
TSeqItem P(Integer ASize, double AD) { return {nullptr, sikProportional, ASize, AD}; }
TSeqItem K(Integer ASize) { return {nullptr, sikPreserveSize, ASize, 0}; }
TSeqItem S(Integer ASize, double AD) { return {nullptr, sikSpace, ASize, AD}; }

// One sequence to lay out: the items, the zone's full length, the width of each splitter between
// neighbours, and the sizes expected back. Name only labels the case.
struct TSeqCase {
  const char* Name;
  TSeqItems Items;
  Integer ZoneSize, Splitter;
  std::vector<Integer> Expected;
};

class SeqLayout : public ::testing::TestWithParam<TSeqCase> {};

// Works on a copy of the parameter, because CalcLayout writes the sizes and coefficients back into
// the items.
TEST_P(SeqLayout, SharesTheLength) {
  TSeqCase c = GetParam();
  TSeqHandler::CalcLayout(c.Items, c.ZoneSize, c.Splitter);
  EXPECT_EQ(Sizes(c.Items), c.Expected);
  Integer n = Integer(c.Items.size());
  // The sizes plus the n-1 splitters fill the zone exactly, unless the splitters alone are longer
  // than it. In "worked", 198+100+99 = 397, plus 2*3 = 403. In tooSmallWithSplitters, 30+29+6 =
  // 65.
  EXPECT_EQ(std::accumulate(c.Expected.begin(), c.Expected.end(), 0) + (n - 1) * c.Splitter,
            std::max(c.ZoneSize, (n - 1) * c.Splitter));
  EXPECT_NEAR(CoefSum(c.Items), 1.0, 1e-9);
}

// How the expected sizes follow. pinnedAt32: 0.05*400 = 20 is raised to 32 and the other 368 split
// 184/184. preservedShrinksForTheMinimum: both proportional items stay at 32 and the preserved one
// gets 300-64 = 236. spaceAtLeast32: the space keeps 32 and 368 splits evenly.
// zeroCoefficientsShareEqually: 101-1 = 100 gives 50 each. tooSmall: 90 is less than three 32s, so
// all three get 30.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeqLayout,
    ::testing::Values(
        // Running sums 198.5, 297.75, 397 round half to even.
        TSeqCase{"worked", {P(10, 0.5), P(10, 0.25), P(10, 0.25)}, 403, 3, {198, 100, 99}},
        TSeqCase{"tooSmall", {P(50, 0.2), K(70), P(0, 0)}, 90, 0, {30, 30, 30}},
        TSeqCase{"tooSmallWithSplitters", {P(50, 0.2), P(70, 0.8)}, 65, 6, {30, 29}},
        TSeqCase{"pinnedAt32", {P(10, 0.05), P(10, 0.475), P(10, 0.475)}, 400, 0, {32, 184, 184}},
        TSeqCase{"insertedKeepsItsSize", {P(100, 0.5), K(200), P(100, 0.5)}, 600, 0, {200, 200, 200}},
        TSeqCase{"preservedShrinksForTheMinimum", {P(10, 0.5), K(500), P(10, 0.5)}, 300, 0, {32, 236, 32}},
        TSeqCase{"onlyPreservedFirstGrows", {K(100), K(50)}, 400, 0, {350, 50}},
        TSeqCase{"spaceTakesTheRest", {P(200, 0.5), S(10, 0), P(100, 0.5)}, 600, 0, {200, 300, 100}},
        TSeqCase{"spaceAtLeast32", {P(300, 0.5), S(10, 0), P(300, 0.5)}, 400, 0, {184, 32, 184}},
        TSeqCase{"zeroCoefficientsShareEqually", {P(10, 0), P(10, 0)}, 101, 1, {50, 50}}));

// An empty sequence must not fail, even though n-1 splitters would be a negative count here.
TEST(SeqLayout, NothingToShareIsNothing) {
  TSeqItems none;
  TSeqHandler::CalcLayout(none, 100, 3);
  EXPECT_TRUE(none.empty());
}

// --- Tab strips ------------------------------------------------------------------------

std::vector<Integer> TabSizes(std::vector<Integer> ABase, Integer AArea, Integer ASpacer, TCutMode AMode) {
  // Tabs with the given base widths and no zone (nullptr). Only the Size written back by
  // CalcLayout is returned.
  TTabItems items;
  for (Integer b : ABase) items.push_back({nullptr, b, 0});
  TTabsHandler::CalcLayout(nullptr, AArea, ASpacer, AMode, items);
  std::vector<Integer> s;
  for (auto& it : items) s.push_back(it.Size);
  return s;
}

TEST(TabLayout, CutModesShareTheStrip) {
  using V = std::vector<Integer>;
  // cmLast fills in order: 120+2+120+2 = 244 leaves 56 for the third tab and 0 for any after it.
  // cmAll shares 300-2*2 = 296. The 60 tab keeps its width and the two wide tabs split 236 as 118
  // each. cmNone keeps natural widths even past the strip. Tabs that already fit are left alone in
  // both modes.
  EXPECT_EQ(TabSizes({120, 120, 120}, 300, 2, cmLast), (V{120, 120, 56}));
  EXPECT_EQ(TabSizes({120, 120, 120, 80}, 300, 2, cmLast), (V{120, 120, 56, 0}));
  EXPECT_EQ(TabSizes({200, 60, 200}, 300, 2, cmAll), (V{118, 60, 118}));
  EXPECT_EQ(TabSizes({200, 60, 200}, 300, 2, cmNone), (V{200, 60, 200}));
  EXPECT_EQ(TabSizes({50, 60}, 300, 2, cmAll), (V{50, 60}));
  EXPECT_EQ(TabSizes({50, 60}, 300, 2, cmLast), (V{50, 60}));
  // A strip narrower than its gaps gives empty tabs, never negative ones.
  EXPECT_EQ(TabSizes({50, 60, 70}, 2, 2, cmAll), (V{0, 0, 0}));
  // A negative strip length also clamps every tab to 0 rather than a negative size.
  EXPECT_EQ(TabSizes({50, 60}, -10, 2, cmLast), (V{0, 0}));
  // A cut mode outside the known values raises EAssertionFailed instead of laying anything out.
  EXPECT_THROW(TabSizes({50}, 10, 0, TCutMode(7)), EAssertionFailed);
}

TEST(TabLayout, HandlersMapTheAxis) {
  // The alLeft handler maps its arguments straight through: GetRealRect(1,2,3,4) means left 1, top
  // 2, width 3, height 4. The alTop handler swaps the axes. Its x is the vertical axis, so GetXMin
  // gives Top (7), GetXSize gives the height (20-7 = 13), and OffsetRealRect(r,10,20) moves r 20
  // across and 10 down.
  auto lr = TTabsHandler::CreateHandler(alLeft);
  auto tb = TTabsHandler::CreateHandler(alTop);
  EXPECT_EQ(lr->GetRealRect(1, 2, 3, 4), Rect(1, 2, 4, 6));
  EXPECT_EQ(tb->GetRealRect(1, 2, 3, 4), Rect(2, 1, 6, 4));
  EXPECT_EQ(tb->GetXMin(Rect(5, 7, 9, 20)), 7);
  EXPECT_EQ(tb->GetXSize(Rect(5, 7, 9, 20)), 13);
  TRect r = Rect(0, 0, 1, 1);
  tb->OffsetRealRect(r, 10, 20);
  EXPECT_EQ(r, Rect(20, 10, 21, 11));
}

// --- Layout passes ---------------------------------------------------------------------

class ZoneLayout : public ::testing::Test {
 protected:
  // ReadTree runs with Site.Hold set, and Hold is cleared afterwards, so every later Pass runs
  // with it off.
  void Use(const std::string& ATree) {
    Site.Hold = true;
    ReadTree(Site, ATree);
    Site.Hold = false;
  }
  // Each pass is followed by CheckTree with true, and any message it returns fails the test.
  void Pass() {
    Site.Tree->UpdateLayout(nullptr);
    EXPECT_EQ(CheckTree(Site, true), "");
  }
  // Paths are either a panel name such as "a" or child indices such as "0" or "1.1", counted from
  // the root.
  TQZTDockZone* Z(const std::string& APath) { return ZoneAt(Site, APath); }
  TFakeSite Site;
};

TEST_F(ZoneLayout, ProportionalChildrenKeepTheirShareWhenTheSiteGrows) {
  Use("H[a,b]");
  Site.Client = Rect(0, 0, 406, 300);
  // With a 406 px client, the 4 px margins leave 398, and the 6 px splitter leaves 392, which
  // gives 196 each: a is 4..200, b is 206..402.
  Pass();
  // VS2012: 4 px site content margin, 6 px splitters, 1 px panel margin.
  EXPECT_EQ(Z("a")->Bounds(), Rect(4, 4, 200, 296));
  EXPECT_EQ(Z("b")->Bounds(), Rect(206, 4, 402, 296));
  EXPECT_EQ(Site.Panel("a")->Bounds, Rect(5, 5, 199, 295));
  Site.Client = Rect(0, 0, 806, 300);
  Pass();
  // At 806 px: 806-8-6 = 792 for the two zones. The coefficient of 0.5 is kept rather than a's old
  // 196 px.
  EXPECT_EQ(Z("a")->Width() + Z("b")->Width(), 792);
  EXPECT_NEAR(Z("a")->DSize(), 0.5, 0.01);
  ASSERT_EQ(Site.Tree->Root()->SplitterCount(), 1);
  // The one splitter spans exactly the gap between a and b, and it records both neighbours.
  TQZTZoneSplitterInfo s = Site.Tree->Root()->Splitters(0);
  EXPECT_EQ(s.Bounds, Rect(Z("a")->Bounds().Right, 4, Z("b")->Left(), 296));
  EXPECT_EQ(s.ZoneA, Z("a"));
  EXPECT_EQ(s.ZoneB, Z("b"));
}

TEST_F(ZoneLayout, EveryPassMovesPanelsInOneBatchAndOnlyWhatChanged) {
  Use("H[a,V[b,c],T[d,e]]");
  Pass();
  // A pass opens exactly one batch, closes it, and moves no panel outside it.
  EXPECT_EQ(Site.Batches, 1);
  EXPECT_FALSE(Site.InBatch);
  for (auto& [n, p] : Site.Panels) EXPECT_EQ(p->MovesOutsideBatch, 0) << n;
  Integer moves = Site.Moves;
  // An unchanged second pass still opens its batch but adds no moves, since only changed bounds
  // are applied.
  Pass();
  EXPECT_EQ(Site.Batches, 2);
  EXPECT_EQ(Site.Moves, moves);
}

TEST_F(ZoneLayout, HiddenPanelsKeepTheirBoundsAndReturnAtTheirFormerSize) {
  Use("H[a,b,c]");
  Site.Client = Rect(0, 0, 620, 300);
  // 620-8 = 612 inner, minus two 6 px splitters, leaves 600 for three zones.
  Pass();
  Z("0")->SetWidth(300);
  EXPECT_EQ(Z("a")->Width(), 300);
  TRect before = Site.Panel("a")->Bounds;
  Site.Panel("a")->Visible = false;
  // Hiding a's panel drops a's zone from the share but leaves the panel's bounds untouched. b and
  // c plus the one remaining splitter fill all 612 px.
  Pass();
  EXPECT_FALSE(Z("a")->Showing());
  EXPECT_FALSE(Site.Panel("a")->Showing);
  EXPECT_EQ(Site.Panel("a")->Bounds, before);
  EXPECT_EQ(Z("b")->Width() + Z("c")->Width() + 6, 612);
  Site.Panel("a")->Visible = true;
  Pass();
  // Showing the panel again brings back the 300 px a had before it was hidden.
  EXPECT_EQ(Z("a")->Width(), 300);
}

TEST_F(ZoneLayout, InsertedZoneKeepsItsRequestedWidthOnceAndThenItsShare) {
  Use("H[a,b]");
  Site.Client = Rect(0, 0, 808, 300);
  Pass();
  TDockTask t;
  t.Zone = Z("a");
  t.Align = alRight;
  t.Width = 200;
  t.Height = 50;
  // Aligning right of a places x between a and b. Its 200 px request is kept for this one pass
  // only.
  Site.Tree->InsertPanel(Site.AddPanel("x"), t);
  Pass();
  EXPECT_EQ(Z("x")->Width(), 200);
  EXPECT_FALSE(Z("x")->Inserting());
  // 808-8 = 800 inner, and three zones need two splitters (12 px), so the coefficient is 200 of
  // the 788 px shared.
  EXPECT_NEAR(Z("x")->DSize(), 200.0 / (800 - 12), 1e-9);
  // From now on it is proportional: it keeps its share when the site grows.
  Site.Client = Rect(0, 0, 1596, 300);
  Pass();
  // At 1596: 1588-12 = 1576 shared, and 1576*200/788 = 400.
  EXPECT_NEAR(Z("x")->Width(), 400, 1);
}

TEST_F(ZoneLayout, ActivatedPanelComesToFrontWhenPlaced) {
  Use("H[a,b]");
  // Passing b makes the pass bring b to the front and activate it once. a is not activated.
  Site.Tree->UpdateLayout(Site.Panel("b"));
  EXPECT_EQ(Site.Panel("b")->Fronted, 1);
  EXPECT_EQ(Site.Panel("b")->Activated, 1);
  EXPECT_EQ(Site.Panel("a")->Activated, 0);
}

TEST_F(ZoneLayout, HideSidesFollowTheSpaceAndStripsTakeTheirThickness) {
  Use("H[T![a,b],V[c!,T*[d],e!],f!]");
  Site.Client = Rect(0, 0, 800, 600);
  // Auto-hide sides follow where a zone sits relative to the document space. In the horizontal
  // split, zones before it go left and zones after it go right. In the vertical split, zones
  // before it go top and zones after it go bottom.
  Pass();
  EXPECT_EQ(Z("0")->AutoHideSide(), alLeft);
  EXPECT_EQ(Z("c")->AutoHideSide(), alTop);
  EXPECT_EQ(Z("e")->AutoHideSide(), alBottom);
  EXPECT_EQ(Z("f")->AutoHideSide(), alRight);
  EXPECT_EQ(Z("a")->AutoHideSide(), alLeft);  // inherited
  ASSERT_EQ(Site.Tree->AutoHideZones(alLeft).size(), 1u);
  EXPECT_EQ(Site.Tree->AutoHideZones(alLeft)[0], Z("0"));  // only the outermost
  std::vector<TQZTDockZone*> unpinned;
  Site.Tree->GetUnpinnedPanelZones(alLeft, true, unpinned);
  EXPECT_EQ(unpinned, (std::vector<TQZTDockZone*>{Z("a"), Z("b")}));
  // t is the pin strip's thickness for the site font. The layout cuts t from each side that has
  // auto-hidden panels, and here all four do.
  Integer t = Site.Elems.GetPinArea(alLeft)->GetSize(&Site.SiteFont);
  EXPECT_GT(t, 0);
  EXPECT_EQ(Site.Tree->BorderBounds(), Rect(t, t, 800 - t, 600 - t));
  // The side strips run along the edge, inset by the opposite strips' thickness plus the 4 px
  // content margin.
  EXPECT_EQ(Site.SideRects[alLeft], Rect(0, t + 4, t, 600 - t - 4));
  EXPECT_EQ(Site.SideRects[alTop], Rect(t + 4, 0, 800 - t - 4, t));
  // The space fills what the hidden zones left.
  EXPECT_EQ(Z("1.1")->Bounds(), Rect(t + 4, t + 4, 800 - t - 4, 600 - t - 4));
  // A side whose panels are all invisible takes no room.
  Site.Panel("f")->Visible = false;
  Pass();
  // Once f's only panel is hidden, the right side takes no thickness and the border reaches the
  // client's right edge.
  EXPECT_EQ(Site.Tree->BorderBounds().Right, 800);
}

TEST_F(ZoneLayout, WithoutASpaceNothingIsPinned) {
  Use("H[T![a,b],c!]");
  Pass();
  // With no document space there is nothing to pin against, so the group stays shown in the layout
  // and the border keeps the full client.
  EXPECT_EQ(Z("0")->AutoHideSide(), alNone);
  EXPECT_TRUE(Z("0")->Showing());
  EXPECT_TRUE(Site.Tree->AutoHideZones(alLeft).empty());
  EXPECT_EQ(Site.Tree->BorderBounds(), Site.Client);
}

TEST_F(ZoneLayout, SlidOutPanelIsForgottenOnceNoLongerAutoHidden) {
  Use("H[a!,T*[b]]");
  // Shifting holds the slid-out panel, and a pass keeps it while that panel is still auto-hidden.
  Site.Shifting = Site.Panel("a");
  Pass();
  EXPECT_EQ(Site.Shifting, Site.Panel("a"));
  // AutoHideClose goes through the site's shifter: it is counted once here.
  Z("a")->AutoHideClose();
  EXPECT_EQ(Site.ShifterCloses, 1);
  // Turning auto-hide off clears Shifting, so the site stops referring to a panel that no longer
  // slides.
  Z("a")->SetAutoHide(false);
  EXPECT_EQ(Site.Shifting, nullptr);
}

TEST_F(ZoneLayout, ToolGroupWithOnePageShowsNoStripDocumentGroupDoes) {
  Use("H[T[a],T*[b]]");
  Pass();
  // H[T[a],...] collapses the tool group to its page.
  EXPECT_EQ(TreeText(Site), "H[a,T*[b]]");
  TQZTDockZone* docs = Z("1");
  // A document group keeps its strip even with one page, so its page is shorter than the group.
  EXPECT_EQ(docs->TabCount(), 1);
  EXPECT_FALSE(docs->TabArea().IsEmpty());
  EXPECT_LT(Z("b")->Bounds().Height(), docs->Height());
}

TEST_F(ZoneLayout, StripRectanglesGoWhenAZoneStopsBeingATabGroup) {
  Use("H[T[a,b],c]");
  Pass();
  TQZTDockZone* g = Z("0");
  TRect strip = g->TabArea();
  ASSERT_FALSE(strip.IsEmpty());
  // Removing b leaves a single page, and the group collapses into a leaf for a: the same zone
  // object, as the next check shows.
  Site.Tree->RemovePanel(Site.Panel("b"));
  Pass();
  // The group collapsed into a leaf for a: no strip is left to hit.
  EXPECT_EQ(Z("a"), g);
  EXPECT_TRUE(g->TabArea().IsEmpty());
  EXPECT_TRUE(g->TabsClip().IsEmpty());
  TQZTDockSiteHitTest h;
  // A point on the former strip now hits a's client area with no tab index, because the stale
  // strip rectangles were cleared.
  Site.Tree->GetHitTest(Point(strip.Left + 2, strip.Top + 2), h);
  EXPECT_EQ(h.ZoneArea, hzaClient);
  EXPECT_EQ(h.Index, -1);
}

TEST_F(ZoneLayout, StripCutModeFollowsTheGroupAndTheManager) {
  const std::string tabs = "[a1234567890,b1234567890,c1234567890,d1234567890]";
  // 208-8 = 200 px inner width for the strip's group.
  Site.Client = Rect(0, 0, 208, 300);
  auto widths = [&](TQZTDockZone* g) {
    std::vector<Integer> w;
    for (Integer i = 0; i < g->TabCount(); ++i) w.push_back(g->Tabs(i).Bounds.Width());
    return w;
  };
  // A tool group shrinks every tab alike to fit (cmAll).
  Use("T" + tabs);
  Pass();
  TQZTDockZone* g = Site.Tree->Root();
  auto w = widths(g);
  Integer natural = g->GetBaseTabWidth(Z("a1234567890"));
  // Four natural tabs exceed the 200 px, so cmAll must shrink them. Their sum plus the three gaps
  // stays within 200, and they differ by at most 1 px.
  EXPECT_GT(4 * natural, 200);
  EXPECT_LE(std::accumulate(w.begin(), w.end(), 0) + 3, 200);
  EXPECT_LE(*std::max_element(w.begin(), w.end()) - *std::min_element(w.begin(), w.end()), 1);
  // Documents without a manager scroll (cmNone): natural widths.
  Use("T*" + tabs);
  Pass();
  w = widths(g);
  for (Integer i = 0; i < 4; ++i) EXPECT_EQ(w[size_t(i)], g->GetBaseTabWidth(g->Tabs(i).Zone));
  // A manager with scrolling off cuts at the strip's end (cmLast).
  Site.Manager = true;
  Site.ScrollTabs = false;
  Pass();
  w = widths(g);
  EXPECT_EQ(w[0], g->GetBaseTabWidth(Z("a1234567890")));
  EXPECT_LT(w[2], g->GetBaseTabWidth(Z("c1234567890")));
  EXPECT_EQ(w[3], 0);
  EXPECT_LE(g->Tabs(2).Bounds.Right, g->TabsClip().Right);
}

TEST_F(ZoneLayout, ScrolledStripClampsItsFirstTabAndScrollsToTheSelection) {
  Use("T*[a1234567890,b1234567890,c1234567890,d1234567890,e1234567890,f1234567890]");
  Site.Client = Rect(0, 0, 300, 200);
  Pass();
  TQZTDockZone* g = Site.Tree->Root();
  ASSERT_EQ(g->TabCount(), 6);
  // A first tab of 99 is clamped down to the largest index from which the last tab still ends
  // inside the strip.
  g->SetFirstTab(99);
  Integer maxFirst = g->FirstTab();
  EXPECT_GT(maxFirst, 0);
  EXPECT_LT(maxFirst, 6);
  // From the clamped first tab the last tab ends inside the strip.
  TRect strip = g->TabArea();
  EXPECT_LE(g->Tabs(5).Bounds.Right, strip.Right);
  // A negative first tab is clamped to 0, and the first tab then starts at the strip's left edge.
  g->SetFirstTab(-3);
  EXPECT_EQ(g->FirstTab(), 0);
  EXPECT_EQ(g->Tabs(0).Bounds.Left, strip.Left);
  // Selecting a page scrolls the strip just enough to show it: f brings back the clamped maximum,
  // and a returns to 0 and pushes f out of view.
  g->SetSelectedPage(Z("f1234567890"));
  EXPECT_EQ(g->FirstTab(), maxFirst);
  EXPECT_TRUE(g->IsTabInView(Z("f1234567890")));
  g->SetSelectedPage(Z("a1234567890"));
  EXPECT_EQ(g->FirstTab(), 0);
  EXPECT_FALSE(g->IsTabInView(Z("f1234567890")));
}

// With scrolling off nothing scrolls the strip: a selected tab the cut would
// reach moves to the front of its group and shows whole.
TEST_F(ZoneLayout, SelectedTabStaysInViewWhenScrollingIsTurnedOff) {
  Use("T*[a1234567890,b1234567890,c1234567890,d1234567890,e1234567890,f1234567890]");
  Site.Client = Rect(0, 0, 300, 200);
  Pass();
  TQZTDockZone* g = Site.Tree->Root();
  TQZTDockZone* f = Z("f1234567890");
  g->SetSelectedPage(f);
  // Before scrolling is turned off, f is in view only because the strip is scrolled.
  ASSERT_GT(g->FirstTab(), 0);
  ASSERT_TRUE(g->IsTabInView(f));
  Site.Manager = true;
  Site.ScrollTabs = false;
  // The pass resets the scroll to 0 and moves f to index 0, where it has its full natural width.
  Pass();
  EXPECT_EQ(g->FirstTab(), 0);
  EXPECT_EQ(g->SelectedPage(), f);
  EXPECT_EQ(f->Index(), 0);
  EXPECT_EQ(g->Tabs(0).Zone, f);
  EXPECT_EQ(g->Tabs(0).Bounds.Width(), g->GetBaseTabWidth(f));
  EXPECT_TRUE(g->IsTabInView(f));
  // A selected tab that fits stays where it is.
  g->SetSelectedPage(Z("a1234567890"));
  // a, which was pushed to index 1, fits where it is and is not moved again.
  EXPECT_EQ(Z("a1234567890")->Index(), 1);
  EXPECT_TRUE(g->IsTabInView(Z("a1234567890")));
}

TEST_F(ZoneLayout, DraggedTabLeavesItsPlaceForAPlaceholderWhereItWouldLand) {
  Use("T*[a,b,c]");
  Pass();
  TQZTDockZone* g = Site.Tree->Root();
  // a is dragged within its own group. With a's own tab taken out, the requested slot 2 shows up
  // as index 1, between b and c.
  Site.Tree->SetDragTab(g, {2, Site.Panel("a")}, true);
  ASSERT_EQ(g->TabCount(), 3);
  EXPECT_EQ(g->Tabs(0).Zone, Z("b"));
  EXPECT_EQ(g->Tabs(1).Zone, nullptr);
  EXPECT_EQ(g->Tabs(2).Zone, Z("c"));
  EXPECT_EQ(g->GetTabState(1), ztsSelected);
  // The placeholder is shown selected and is as wide as a tab with no zone.
  EXPECT_EQ(g->Tabs(1).Bounds.Width(), g->GetBaseTabWidth(nullptr));
  // Resetting the drag puts a back at its old index.
  Site.Tree->ResetDragTab(true);
  EXPECT_EQ(g->Tabs(0).Zone, Z("a"));
}

// --- Drop previews ---------------------------------------------------------------------

TEST_F(ZoneLayout, DropPreviewIsAStripAtTheSideOrTheWholeZone) {
  Use("V[a,b]");
  // 508-8 leaves a and b 500 px wide.
  Site.Client = Rect(0, 0, 508, 300);  // zones 500 px wide inside the 4 px margin
  Pass();
  TQZTDockZone* a = Z("a");
  ASSERT_EQ(a->Width(), 500);
  Site.DragSize = {400, 100};
  // A 400 px drag is limited to half the zone, 250 px, on the chosen side. A 100 px drag keeps its
  // own width.
  EXPECT_EQ(Site.Tree->GetInsertingRect(a, alLeft, nullptr), Rect(4, 4, 254, a->Bounds().Bottom));
  EXPECT_EQ(Site.Tree->GetInsertingRect(a, alRight, nullptr), Rect(254, 4, 504, a->Bounds().Bottom));
  Site.DragSize = {100, 100};
  EXPECT_EQ(Site.Tree->GetInsertingRect(a, alLeft, nullptr), Rect(4, 4, 104, a->Bounds().Bottom));
  EXPECT_EQ(Site.Tree->GetInsertingRect(a, alClient, nullptr), a->Bounds());
  // In a matching parent the preview is the new child's place in a simulated sequence.
  TRect top = Site.Tree->GetInsertingRect(Z("b"), alTop, nullptr);
  EXPECT_EQ(top.Left, 4);
  EXPECT_EQ(top.Right, 504);
  EXPECT_EQ(top.Height(), 100);
  // a and b share what the new 100 px leave: 90 px each.
  EXPECT_EQ(top.Top, 4 + 90 + 6);
}

TEST(DemoLayout, GoldenRectangles) {
  TFakeSite site;
  BuildDemoLayout(site);
  EXPECT_EQ(CheckTree(site, true), "");
  auto at = [&](const char* p) { return ZoneAt(site, p); };
  Integer pin = site.Elems.GetPinArea(alLeft)->GetSize(&site.SiteFont);
  EXPECT_EQ(pin, 24);
  EXPECT_EQ(site.Tree->BorderBounds(), Rect(24, 0, 806, 496));
  EXPECT_EQ(at("0")->AutoHideSide(), alLeft);
  EXPECT_FALSE(at("0")->Showing());
  EXPECT_EQ(site.SideRects[alLeft], Rect(0, 4, 24, 492));
  // Below the strip the content is 802-28 = 774 wide. 1.0 is 380 tall, 1.1 is 102 tall, and the 6
  // px splitter lies between them.
  EXPECT_EQ(at("1")->Bounds(), Rect(28, 4, 802, 492));
  EXPECT_EQ(at("1.0")->Bounds(), Rect(28, 4, 802, 384));
  EXPECT_EQ(at("1.1")->Bounds(), Rect(28, 390, 802, 492));
  EXPECT_EQ(at("1.0.0")->Bounds(), Rect(28, 4, 579, 384));
  EXPECT_EQ(at("1.0.1")->Bounds(), Rect(585, 4, 802, 384));
  // Documents carry their strip on top, tool groups at the bottom.
  EXPECT_EQ(at("1.0.0")->TabArea(), Rect(28, 4, 579, 26));
  EXPECT_EQ(at("1.0.1")->TabArea(), Rect(585, 363, 802, 384));
  EXPECT_EQ(at("1.1")->TabArea(), Rect(28, 471, 802, 492));
  EXPECT_EQ(at("Start page")->Bounds(), Rect(28, 26, 579, 384));
  EXPECT_EQ(at("Site Structure")->Bounds(), Rect(585, 4, 802, 363));
  EXPECT_EQ(at("Output")->Bounds(), Rect(28, 390, 802, 471));
  // As in the layout tests, the panel sits 1 px inside its zone.
  EXPECT_EQ(site.Panel("Start page")->Bounds, Rect(29, 27, 578, 383));
  EXPECT_FALSE(site.Panel("Call Stack")->Showing);
  EXPECT_TRUE(site.Panel("Output")->Showing);
  EXPECT_NEAR(at("1.0")->DSize() + at("1.1")->DSize(), 1.0, 1e-9);
  EXPECT_EQ(at("1.1")->Height(), 102);
  EXPECT_EQ(at("1.0.1")->Width(), 217);
}

}  // namespace
}  // namespace kestrane::zonetest

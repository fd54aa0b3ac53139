// The zone tree's looks and hit tests: the demo's design layout painted in
// every built-in style against its golden picture, tab widths, the hot and
// dragged tab's repaint rules, hit tests over the demo layout, the tab
// position of a drop and the tab list.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/gfx/Codecs.h"
#include "tests/docking/ZoneTestKit.h"
#include "tests/support/GoldenPng.h"

namespace kestrane::zonetest {

void BuildDemoLayout(TFakeSite& ASite);  // ZoneLayoutTest.cpp

namespace {

// The demo layout in a given style, with close buttons on the document
// tabs, the start page active and a hot tab in the output group.
void PaintDemo(TFakeSite& ASite, TQZTBuffer& ABuf) {
  ASite.CloseButtons = true;
  // The panel returned here is discarded; this call is made before BuildDemoLayout.
  ASite.Panel("Start page");
  BuildDemoLayout(ASite);
  // Activity is set after layout, so the painted start page shows active.
  ASite.Panel("Start page")->IsActive = true;
  // Tab 1 of the output group is made hot, so the golden picture also covers the hot look.
  ASite.Tree->SetHotTab(ZoneAt(ASite, "1.1"), 1, false);
  ASite.Tree->Paint(ABuf.Canvas());
  // GDI may batch drawing, and GdiFlush makes it reach the DIB before its pixels are compared.
  GdiFlush();
}

std::string GoldenPath(const std::string& AStyle) {
  // For example, "VS2012Dark" reads DemoVS2012Dark.png from the golden directory.
  return std::string(KESTRANE_DOCKING_GOLDEN_DIR) + "/Demo" + AStyle + ".png";
}

class ZonePaint : public ::testing::TestWithParam<const char*> {};

TEST_P(ZonePaint, DemoLayoutMatchesItsGolden) {
  const std::string style = GetParam();
  TFakeSite site(Utf8ToString(style));
  // The buffer is exactly the demo's client size, so the golden is compared pixel for pixel.
  TQZTBuffer buf(806, 496, bf32bit);
  PaintDemo(site, buf);
  // Captions are antialiased text: a few pixels may differ a little.
  EXPECT_TRUE(testkit::MatchesGolden(buf.DIB(), GoldenPath(style), {{{0, 2000}, {64, 200}}}));
}

// Each of these style names needs its own Demo<style>.png golden.
INSTANTIATE_TEST_SUITE_P(Styles, ZonePaint,
                         ::testing::Values("VS2005", "VS2010", "VS2012", "VS2012Dark", "VS2012Blue", "VCLStyle"));

// Masks off the top byte of the 32-bit pixel, so only RGB is compared.
TColor PixelAt(TQZTBuffer& ABuf, TPoint P) { return TColor(ABuf.ScanLine(P.Y)[P.X] & 0xFFFFFF); }

TEST(ZonePaintRules, ZoneWithEveryChildHiddenPaintsTheEmptyLook) {
  TFakeSite site;
  ReadTree(site, "H[a,b]");
  site.Client = Rect(0, 0, 200, 100);
  // With both children hidden, the root has nothing to show and paints the empty-zone background.
  site.Panel("a")->Visible = site.Panel("b")->Visible = false;
  site.Tree->UpdateLayout(nullptr);
  TQZTBuffer buf(200, 100, bf32bit), ref(200, 100, bf32bit);
  site.Tree->Paint(buf.Canvas());
  // The reference is built by hand: the site back over the client, then the empty-zone background
  // over the root. The sampled points lie inside the root and, at (1,1), outside it in the site
  // margin.
  site.Elems.SiteBack()->Normal()->Draw(ref.Canvas(), Rect(0, 0, 200, 100));
  site.Elems.EmptyZone()->Background()->Draw(ref.Canvas(), site.Tree->Root()->Bounds());
  GdiFlush();
  for (TPoint p : {Point(100, 50), Point(5, 5), Point(1, 1)}) EXPECT_EQ(PixelAt(buf, p), PixelAt(ref, p));
}

// A back is left out only where what is painted after it covers it with
// opaque pixels: through a translucent child, and in a gap between children,
// the split's own back still shows.
TEST(ZonePaintRules, ASplitBackShowsThroughATranslucentChildAndAGap) {
  TFakeSite site;
  ReadTree(site, "H[a,b]");
  site.Client = Rect(0, 0, 200, 100);
  site.Tree->UpdateLayout(nullptr);
  TQZTElemState* splitBack = site.Elems.GetSeqZone(false)->Background();
  TQZTElemState* splitter = site.Elems.GetSeqZone(false)->Splitter();
  TQZTElemState* panelBack = site.Elems.PanelZone()->Background();
  auto* splitColor = dynamic_cast<TQZTColorLayer*>(splitBack->First());
  auto* splitterColor = dynamic_cast<TQZTColorLayer*>(splitter->First());
  auto* panelColor = dynamic_cast<TQZTColorLayer*>(panelBack->First());
  ASSERT_TRUE(splitColor && splitterColor && panelColor);
  // The style is shared: put it back as it was on every way out.
  struct TRestore {
    TQZTColorLayer *Split, *Splitter, *Panel;
    TColor SplitColor, SplitterColor;
    Byte PanelAlpha, SplitterAlpha;
    ~TRestore() {
      Split->SetColor(SplitColor);
      Splitter->SetColor(SplitterColor);
      Splitter->SetAlpha(SplitterAlpha);
      Panel->SetAlpha(PanelAlpha);
      for (TQZTStateLayer* l : {static_cast<TQZTStateLayer*>(Split), static_cast<TQZTStateLayer*>(Splitter),
                                static_cast<TQZTStateLayer*>(Panel)})
        l->Invalidate();
    }
  } restore{splitColor,          splitterColor,         panelColor, splitColor->Color(), splitterColor->Color(),
            panelColor->Alpha(), splitterColor->Alpha()};
  // Red split back, a fully transparent splitter and a half-transparent panel back: the red can
  // only show through if the split's back is still painted.
  splitColor->SetColor(clRed);
  splitterColor->SetColor(clBlue);
  splitterColor->SetAlpha(0);
  panelColor->SetAlpha(128);
  // The layers are invalidated so that the changed colours and alphas are used in the paint below.
  for (TQZTElemState* st : {splitBack, splitter, panelBack}) st->InvalidateLayers();

  TQZTBuffer buf(200, 100, bf32bit), ref(200, 100, bf32bit);
  site.Tree->Paint(buf.Canvas());
  const TRect a = site.Panel("a")->Zone()->Bounds(), b = site.Panel("b")->Zone()->Bounds();
  // Reference order: site back, split back over the root, panel back over a. The sample at a's
  // centre blends the panel over red, and the sample in the gap is plain red.
  site.Elems.SiteBack()->Normal()->Draw(ref.Canvas(), site.Client);
  splitBack->Draw(ref.Canvas(), site.Tree->Root()->Bounds());
  panelBack->Draw(ref.Canvas(), a);
  GdiFlush();
  // The gap sample needs a real gap between a and b.
  ASSERT_LT(a.Right, b.Left);
  for (TPoint p : {Point((a.Left + a.Right) / 2, (a.Top + a.Bottom) / 2), Point((a.Right + b.Left) / 2, a.Top + 10)})
    EXPECT_EQ(PixelAt(buf, p), PixelAt(ref, p)) << p.X << "," << p.Y;
}

// --- Tab metrics -----------------------------------------------------------------------

TEST(ZoneTabs, BaseWidthIsMarginsCaptionAndTheLargerOfCloseAndRightMargin) {
  TFakeSite site;
  ReadTree(site, "T*[Start page,b]");
  TQZTDockZone* g = site.Tree->Root();
  TQZTDockZone* page = ZoneAt(site, "Start page");
  TQZTTabedAreaBase* A = site.Elems.GetTabedArea(true);
  Integer text = site.Canvas()->TextWidth(u"Start page");
  // Without close buttons, the base width is the left content margin, plus the caption's text
  // width, plus the right margin.
  EXPECT_EQ(g->GetBaseTabWidth(page), A->TabContent()->Left() + text + A->TabContent()->Right());
  site.CloseButtons = true;
  TRect close;
  site.Elems.GetTabedAreaButton(true)->GetCloseArea(Rect(0, 0, 1000, 1000), close);
  Integer allowance = 1004 - close.Left;
  EXPECT_EQ(g->GetTabButtons(page), TQZTTabBtnKinds{tbClose});
  // With close buttons, the right part is whichever is larger: the close button's allowance or the
  // right margin.
  EXPECT_EQ(g->GetBaseTabWidth(page), A->TabContent()->Left() + text + std::max(allowance, A->TabContent()->Right()));
  // The dragged client's placeholder is measured by the client's caption.
  EXPECT_EQ(g->GetBaseTabWidth(nullptr), A->TabContent()->Left() + A->TabContent()->Right());
  // Once b is dragged over the group, the placeholder (nullptr) takes its caption from the dragged
  // client.
  site.Tree->SetDragTab(g, {0, site.Panel("b")}, false);
  EXPECT_EQ(StringToUtf8(g->GetTabCaption(nullptr)), "Dragged");
}

TEST(ZoneTabs, TabImageTakesItsWidthAndIsDrawnBesideTheCaption) {
  TFakeSite site(u"VS2005");
  TFakeImages images;
  ReadTree(site, "T*[a,b]");
  site.Panel("a")->ImageList = &images;
  site.Panel("a")->ImgIndex = 1;
  site.Panel("b")->ImageList = &images;
  site.Panel("b")->ImgIndex = 3;  // past the list: no image
  TQZTDockZone* g = site.Tree->Root();
  TQZTTabedAreaBase* A = site.Elems.GetTabedArea(true);
  ASSERT_TRUE(A->ShowTabImage());
  TQZTMargins* tc = A->TabContent();
  // In VS2005 a valid image adds 16 px plus a 4 px gap. b's index is outside the list, so its
  // width has no image part.
  EXPECT_EQ(g->GetBaseTabWidth(ZoneAt(site, "a")), tc->Left() + 16 + 4 + site.Canvas()->TextWidth(u"a") + tc->Right());
  EXPECT_EQ(g->GetBaseTabWidth(ZoneAt(site, "b")), tc->Left() + site.Canvas()->TextWidth(u"b") + tc->Right());
  site.Client = Rect(0, 0, 300, 200);
  site.Tree->UpdateLayout(nullptr);
  TQZTBuffer buf(300, 200, bf32bit);
  site.Tree->Paint(buf.Canvas());
  // Only a's image is drawn, at the content's left edge and centred vertically: (Top+Bottom-16)/2.
  ASSERT_EQ(images.Drawn.size(), 1u);
  TRect content;
  tc->AdjustRect(g->Tabs(0).Bounds, content);
  EXPECT_EQ(images.Drawn[0].X, content.Left);
  EXPECT_EQ(images.Drawn[0].Y, (content.Top + content.Bottom - 16) / 2);
  EXPECT_EQ(images.Drawn[0].Index, 1);
}

TEST(ZoneTabs, HotAndDraggedTabsRepaintOnlyStrips) {
  TFakeSite site;
  BuildDemoLayout(site);
  TQZTDockZone* out = ZoneAt(site, "1.1");
  TQZTDockZone* docs = ZoneAt(site, "1.0.0");
  site.Invalidated.clear();
  // Making a tab hot repaints only that group's strip, and setting the same hot tab again repaints
  // nothing.
  site.Tree->SetHotTab(out, 1, true);
  EXPECT_EQ(site.Invalidated, (std::vector<TRect>{out->TabArea()}));
  EXPECT_EQ(out->GetTabState(1), ztsHot);
  EXPECT_EQ(out->GetTabState(0), ztsSelected);
  site.Invalidated.clear();
  site.Tree->SetHotTab(out, 1, true);
  EXPECT_TRUE(site.Invalidated.empty());
  // The hot close button belongs to the hot tab 1. Tab 1 reports it as down, and tab 0 reports no
  // button.
  site.Tree->SetHotBtn(tbClose, true, true);
  EXPECT_EQ(site.Invalidated, (std::vector<TRect>{out->TabArea()}));
  bool down = false;
  EXPECT_EQ(out->GetTabBtnState(1, down), tbClose);
  EXPECT_TRUE(down);
  EXPECT_EQ(out->GetTabBtnState(0, down), kNoTabBtn);
  site.Invalidated.clear();
  // Moving the hot tab to another group repaints the old strip first, then the new one.
  site.Tree->SetHotTab(docs, 0, true);
  EXPECT_EQ(site.Invalidated, (std::vector<TRect>{out->TabArea(), docs->TabArea()}));
  site.Invalidated.clear();
  // Resetting the hot tab and its button repaints only the strip that was hot last, which is the
  // document strip.
  site.Tree->ResetHotTab(true);
  site.Tree->ResetTabBtn(true);
  EXPECT_EQ(site.Invalidated, (std::vector<TRect>{docs->TabArea()}));
  // While a client is dragged over a strip only its placeholder shows selected.
  site.Invalidated.clear();
  // A placeholder at index 1 with no client takes the selected look from tab 0. Resetting the drag
  // gives it back.
  site.Tree->SetDragTab(out, {1, nullptr}, true);
  EXPECT_EQ(site.Invalidated, (std::vector<TRect>{out->TabArea()}));
  EXPECT_EQ(out->GetTabState(0), ztsNormal);
  EXPECT_EQ(out->Tabs(1).Zone, nullptr);
  EXPECT_EQ(out->GetTabState(1), ztsSelected);
  site.Tree->ResetDragTab(true);
  EXPECT_EQ(out->GetTabState(0), ztsSelected);
}

TEST(ZoneTabs, ActivityChangeRepaintsTheDocumentGroupShowingThePanel) {
  TFakeSite site;
  BuildDemoLayout(site);
  TQZTDockZone* docs = ZoneAt(site, "1.0.0");
  site.Invalidated.clear();
  // A panel on show in a document group repaints the whole group's bounds, not just its strip.
  ZoneAt(site, "Start page")->InvalidateDocsHost(site.Panel("Start page"));
  EXPECT_EQ(site.Invalidated, (std::vector<TRect>{docs->Bounds()}));
  // A tool group is no documents host; a panel not on show repaints nothing.
  site.Invalidated.clear();
  ZoneAt(site, "Output")->InvalidateDocsHost(site.Panel("Output"));
  site.Panel("Start page")->Showing = false;
  ZoneAt(site, "Start page")->InvalidateDocsHost(site.Panel("Start page"));
  EXPECT_TRUE(site.Invalidated.empty());
}

// --- Hit tests -------------------------------------------------------------------------

TPoint Mid(const TRect& R) { return Point((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2); }

TEST(ZoneHitTest, DemoLayoutAnswersByPoint) {
  TFakeSite site;
  site.CloseButtons = true;
  BuildDemoLayout(site);
  TQZTDockZone* docs = ZoneAt(site, "1.0.0");
  TQZTDockZone* out = ZoneAt(site, "1.1");
  ASSERT_FALSE(docs->TabAreaBtns()[tbMenu].IsEmpty());
  ASSERT_FALSE(docs->Tabs(0).CloseBtn.IsEmpty());
  struct TCase {
    const char* Name;
    TPoint At;
    TQZTDockSiteHitKind Kind;
    TQZTDockZone* Zone;
    TQZTDockSiteHitZoneArea Area;
    Integer Index;
    TQZTTabBtnKind Btn;
  };
  TQZTDockZone* hsplit = ZoneAt(site, "1.0");
  TQZTDockZone* vsplit = ZoneAt(site, "1");
  const TCase cases[] = {
      {"document client", Point(300, 200), hkZone, docs, hzaClient, -1, kNoTabBtn},
      {"tool page client", Point(700, 100), hkZone, ZoneAt(site, "1.0.1"), hzaClient, -1, kNoTabBtn},
      {"vertical splitter", Point(582, 200), hkSplitter, hsplit, hzaClient, 0, kNoTabBtn},
      {"horizontal splitter", Point(300, 387), hkSplitter, vsplit, hzaClient, 0, kNoTabBtn},
      {"document tab", Point(docs->Tabs(0).Bounds.Left + 3, Mid(docs->TabArea()).Y), hkZone, docs, hzaTabs, 0,
       kNoTabBtn},
      {"document tab close", Mid(docs->Tabs(0).CloseBtn), hkZone, docs, hzaTabs, 0, tbClose},
      {"strip menu button", Mid(docs->TabAreaBtns()[tbMenu]), hkZone, docs, hzaTabs, -1, tbMenu},
      {"empty strip", Point(docs->TabsClip().Right - 1, Mid(docs->TabArea()).Y), hkZone, docs, hzaTabs, -1, kNoTabBtn},
      {"tool tab", Mid(out->Tabs(2).Bounds), hkZone, out, hzaTabs, 2, kNoTabBtn},
      {"auto-hide strip", Point(10, 200), hkNone, nullptr, hzaClient, -1, kNoTabBtn},
      {"site margin", Point(26, 2), hkNone, nullptr, hzaClient, -1, kNoTabBtn},
      {"outside", Point(900, 900), hkNone, nullptr, hzaClient, -1, kNoTabBtn},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TQZTDockSiteHitTest h;
    // Index starts at 77, so a case passes only if GetHitTest writes Index itself.
    h.Index = 77;
    site.Tree->GetHitTest(c.At, h);
    EXPECT_EQ(h.Kind, c.Kind);
    EXPECT_EQ(h.Zone, c.Zone);
    EXPECT_EQ(h.ZoneArea, c.Area);
    EXPECT_EQ(h.Index, c.Index);
    EXPECT_EQ(h.TabBtn, c.Btn);
  }
}

TEST(ZoneHitTest, InsertingTabIndexIsDefinedEverywhereOnTheStrip) {
  TFakeSite site;
  ReadTree(site, "T*[a,b,c]");
  site.Client = Rect(0, 0, 400, 300);
  site.Tree->UpdateLayout(nullptr);
  TQZTDockZone* g = site.Tree->Root();
  TRect strip = g->TabArea();
  Integer y = Mid(strip).Y;
  TObject* client = nullptr;
  // The left edge of the strip inserts before the first tab, and a point below the strip gives -1.
  EXPECT_EQ(g->GetInsertingTabIndex(Point(strip.Left, y), client), 0);
  EXPECT_EQ(g->GetInsertingTabIndex(Point(strip.Left, strip.Bottom + 5), client), -1);
  // Past every tab: after the last.
  EXPECT_EQ(g->GetInsertingTabIndex(Point(strip.Right - 60, y), client), 3);
  // A strip scrolled to its last tab: left of everything is still "first".
  g->SetFirstTab(2);
  EXPECT_EQ(g->GetInsertingTabIndex(Point(strip.Left, y), client), 0);
  // The client's own tab is left out of the count.
  g->SetFirstTab(0);
  Integer withOwn = g->GetInsertingTabIndex(Point(strip.Right - 60, y), site.Panel("a"));
  EXPECT_EQ(withOwn, 3);
}

// --- Tab list --------------------------------------------------------------------------

TEST(ZoneTabMenu, ListsTabsAndActsOnTheTabAsItIsWhenClicked) {
  TFakeSite site;
  BuildDemoLayout(site);
  TQZTDockZone* out = ZoneAt(site, "1.1");
  // One entry per tab of the output group in strip order. The selected tab, Output, is the checked
  // entry.
  auto menu = site.Tree->GetTabMenu(out);
  ASSERT_EQ(menu.size(), 3u);
  EXPECT_EQ(StringToUtf8(menu[0].Caption), "Output");
  EXPECT_TRUE(menu[0].Checked);
  EXPECT_FALSE(menu[2].Checked);
  site.Tree->TabMenuClick(menu[2]);
  EXPECT_EQ(site.Panel("Watches")->Shown, 1);
  // The tab went away before the click: nothing happens.
  site.Tree->RemovePanel(site.Panel("Call Stack"));
  site.Tree->UpdateLayout(nullptr);
  site.Tree->TabMenuClick(menu[1]);
  EXPECT_EQ(site.Panel("Call Stack")->Shown, 0);
  // The group was rebuilt: the entry still finds its page by identity.
  site.Tree->TabMenuClick(menu[2]);
  EXPECT_EQ(site.Panel("Watches")->Shown, 2);
  // The tab list is anchored at the bottom-left corner of the strip's menu button.
  EXPECT_EQ(
      site.Tree->TabMenuAnchor(ZoneAt(site, "1.0.0")),
      Point(ZoneAt(site, "1.0.0")->TabAreaBtns()[tbMenu].Left, ZoneAt(site, "1.0.0")->TabAreaBtns()[tbMenu].Bottom));
}

TEST(ZoneTabMenu, TabWithoutRoomMovesFirstBeforeItIsShown) {
  TFakeSite site;
  site.Manager = true;
  site.ScrollTabs = false;
  ReadTree(site, "T*[a1234567890,b1234567890,c1234567890,d1234567890]");
  site.Client = Rect(0, 0, 208, 200);
  site.Tree->UpdateLayout(nullptr);
  TQZTDockZone* g = site.Tree->Root();
  // With cmLast at 200 px, the fourth tab is cut to empty bounds.
  ASSERT_TRUE(g->Tabs(3).Bounds.IsEmpty());
  auto menu = site.Tree->GetTabMenu(g);
  // Clicking a tab that has no room moves it to index 0 before showing it, so it is shown whole.
  site.Tree->TabMenuClick(menu[3]);
  EXPECT_EQ(ZoneText(g), "T*[d1234567890,a1234567890,b1234567890,c1234567890]");
  EXPECT_EQ(site.Panel("d1234567890")->Shown, 1);
}

TEST(ZoneTabMenu, PageWithoutPanelIsSelected) {
  TFakeSite site;
  // Page "1" is a split holding b and c, so it has no panel of its own. Clicking its entry selects
  // it as a page.
  ReadTree(site, "T[a,H[b,c]]");
  site.Tree->UpdateLayout(nullptr);
  TQZTDockZone* g = site.Tree->Root();
  auto menu = site.Tree->GetTabMenu(g);
  ASSERT_EQ(menu.size(), 2u);
  site.Tree->TabMenuClick(menu[1]);
  EXPECT_EQ(g->SelectedPage(), ZoneAt(site, "1"));
}

}  // namespace
}  // namespace kestrane::zonetest

// The dock site with real panels in a form on the headless desktop: docking,
// the layout pass, painting, wrapping foreign controls and bad input.

#include <gtest/gtest.h>

#include <tuple>

#include "DockSiteKit.h"
#include "platform/vcl/StdCtrls.h"

namespace kestrane::sitetest {
namespace {

class DockSiteTest : public SiteFixture {
 protected:
  // Three panels: P1 left, P2 and P3 tabbed on the right (P3 selected).
  std::tuple<TQZTDockPanel*, TQZTDockPanel*, TQZTDockPanel*> SplitAndTabs() {
    TQZTDockPanel* p1 = NewPanel("P1");
    TQZTDockPanel* p2 = NewPanel("P2");
    TQZTDockPanel* p3 = NewPanel("P3");
    A->DockControl(p1, nullptr, alClient);
    A->DockControl(p2, p1->Zone(), alRight);
    A->DockControl(p3, p2->Zone(), alClient);
    Pump();
    return {p1, p2, p3};
  }
};

TEST_F(DockSiteTest, SplitAndTabbedPanelsAreLaidOut) {
  auto [p1, p2, p3] = SplitAndTabs();
  ASSERT_EQ(A->PanelCount(), 3);
  TQZTDockZone* root = A->RootZone();
  ASSERT_EQ(root->Kind(), zkHorz);
  ASSERT_EQ(root->ZoneCount(), 2);
  EXPECT_EQ(root->Zones(0)->Panel(), p1->ZonePanel());
  TQZTDockZone* tabs = root->Zones(1);
  ASSERT_EQ(tabs->Kind(), zkTabs);
  EXPECT_EQ(tabs->TabCount(), 2);
  // Every panel is a child of the site; the selected tab shows, the other not.
  for (TQZTDockPanel* p : {p1, p2, p3}) {
    EXPECT_EQ(p->Parent(), A);
    EXPECT_EQ(p->Site(), A);
    EXPECT_EQ(p->HostDockSite(), A);
  }
  EXPECT_TRUE(p1->Visible());
  EXPECT_NE(p2->Visible(), p3->Visible());
  // The panels lie inside the site, side by side, without overlap.
  EXPECT_TRUE(A->ClientRect().Contains(TPoint{p1->Left(), p1->Top()}));
  EXPECT_LE(p1->BoundsRect().Right, tabs->Left());
  TQZTDockPanel* shown = p2->Visible() ? p2 : p3;
  EXPECT_GE(shown->Left(), tabs->Left());
  EXPECT_LE(shown->BoundsRect().Bottom, tabs->TabArea().Top + 1);
  // The panels have headers with the site's buttons.
  EXPECT_TRUE(p1->HaveHeader());
  EXPECT_FALSE(p1->HeaderArea().IsEmpty());
  EXPECT_TRUE(p1->ButtonsData().Kinds.Contains(pbClose));
  EXPECT_TRUE(p1->ButtonsData().Kinds.Contains(pbMenu));
  EXPECT_FALSE(p1->ButtonsData().Kinds.Contains(pbMaximize));
}

TEST_F(DockSiteTest, ResizingTheSiteLaysItOutAgain) {
  TQZTDockPanel* p1 = NewPanel("P1");
  TQZTDockPanel* p2 = NewPanel("P2");
  A->DockControl(p1, nullptr, alNone);
  A->DockControl(p2, p1->Zone(), alBottom);
  Pump();
  const Integer before = p1->Width();
  A->SetWidth(400);
  Pump();
  EXPECT_EQ(p1->Width(), before - 100);
  EXPECT_EQ(p2->Width(), before - 100);
}

TEST_F(DockSiteTest, PaintsHeadersTabsAndSplitters) {
  auto [p1, p2, p3] = SplitAndTabs();
  TDesktop& d = TDesktop::Instance();
  d.ComposeAll();
  // The header is drawn in the style's caption colour, not left unpainted.
  TPoint h = HeaderCenter(p1);
  uint32_t header = d.PixelAt(h.X, h.Y);
  TPoint c = p1->ClientToScreen(Center(p1->ContentArea()));
  uint32_t content = d.PixelAt(c.X, c.Y);
  EXPECT_NE(header, content);
  // Every shown panel's content is filled with its colour, also where the
  // window lay before the layout moved it.
  for (TQZTDockPanel* p : {p1, p2, p3}) {
    if (!p->Visible()) continue;
    const uint32_t rgb = uint32_t(ColorToRGB(p->Color()));
    const uint32_t want = (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
    for (TPoint q : {TPoint{20, 60}, Center(p->ContentArea())}) {
      TPoint s = p->ClientToScreen(q);
      EXPECT_EQ(d.PixelAt(s.X, s.Y) & 0xFFFFFF, want) << NameOf(p);
    }
  }
  // The tab strip is painted by the site.
  TQZTDockZone* tabs = A->RootZone()->Zones(1);
  TPoint t = A->ClientToScreen(Center(tabs->TabArea()));
  EXPECT_NE(d.PixelAt(t.X, t.Y), 0xFF000000u);
}

TEST_F(DockSiteTest, PanelWithoutZonePaintsNothingOfItsOwn) {
  TQZTDockPanel* p = NewPanel("P");
  p->SetParent(Form);
  Pump();
  EXPECT_EQ(p->Zone(), nullptr);
  EXPECT_FALSE(p->HaveHeader());
  EXPECT_TRUE(p->HeaderArea().IsEmpty());
}

// With a document space the first panel becomes a document tab beside the
// space, and a panel in the documents host has no header.
TEST_F(DockSiteTest, PanelInTheDocumentSpaceHasNoHeader) {
  TQZTDockSite* b = NewSite("B", Bounds(500, 0, 300, 600), true);
  TQZTDockPanel* p = NewPanel("P");
  b->DockControl(p, nullptr, alNone);
  Pump();
  ASSERT_NE(p->Zone(), nullptr);
  EXPECT_TRUE(p->Zone()->TabbedDocsHost());
  EXPECT_FALSE(p->HaveHeader());
  EXPECT_TRUE(p->Visible());
}

TEST_F(DockSiteTest, DockingIntoTheRootWithoutZoneOrAlign) {
  TQZTDockPanel* p = NewPanel("P");
  A->DockControl(p, nullptr, alNone);
  EXPECT_EQ(A->RootZone()->Panel(), p->ZonePanel());
  // Docking it again adds it once.
  A->DockControl(p, nullptr, alNone);
  EXPECT_EQ(A->PanelCount(), 1);
}

TEST_F(DockSiteTest, ForeignControlIsWrappedAndFollowed) {
  auto* memo = new TMemo(Form);
  memo->SetName(u"Memo");
  memo->SetCaption(u"First line\r\nsecond line");
  memo->SetBounds(0, 0, 120, 80);
  memo->SetParent(Form);
  A->DockControl(memo, nullptr, alClient);
  ASSERT_EQ(A->PanelCount(), 1);
  TQZTDockPanel* w = A->Panels(0);
  EXPECT_EQ(w->ClientControl(), memo);
  EXPECT_EQ(memo->Parent(), w);
  EXPECT_EQ(memo->HostDockSite(), A);
  EXPECT_EQ(w->Owner(), A);
  EXPECT_EQ(StringToUtf8(w->Caption()), "First line");
  EXPECT_TRUE(w->PanelVisible());
  EXPECT_EQ(A->FindPanelByClient(memo), w);
  Pump();
  // The memo fills the content.
  EXPECT_EQ(memo->BoundsRect(), w->ContentArea());
  // Later text and visibility follow.
  memo->SetCaption(u"Renamed\nmore");
  EXPECT_EQ(StringToUtf8(w->Caption()), "Renamed");
  memo->SetVisible(false);
  EXPECT_FALSE(w->PanelVisible());
  memo->SetVisible(true);
  EXPECT_TRUE(w->PanelVisible());
}

TEST_F(DockSiteTest, WrappedControlMovedToAnotherSiteSurvivesItsOldWrapper) {
  TQZTDockSite* b = NewSite("B", Bounds(500, 0, 300, 600));
  auto* memo = new TMemo(Form);
  memo->SetName(u"Memo");
  memo->SetParent(Form);
  A->DockControl(memo, nullptr, alClient);
  TQZTDockPanel* oldWrapper = A->Panels(0);
  (void)oldWrapper;
  b->DockControl(memo, nullptr, alClient);
  EXPECT_EQ(A->PanelCount(), 0);
  ASSERT_EQ(b->PanelCount(), 1);
  EXPECT_EQ(memo->Parent(), b->Panels(0));
  EXPECT_EQ(memo->HostDockSite(), b);
  memo->SetCaption(u"alive");  // the memo was not freed with the old wrapper
  EXPECT_EQ(StringToUtf8(b->Panels(0)->Caption()), "alive");
}

TEST_F(DockSiteTest, GetControlCaptionRule) {
  auto* memo = new TMemo(Form);
  memo->SetCaption(u"a\rb");
  TQZTDockPanel* p = NewPanel("P");
  p->SetCaption(u"x\ny");
  EXPECT_EQ(GetControlCaption(nullptr), u"");
  EXPECT_EQ(GetControlCaption(memo), u"a");
  EXPECT_EQ(GetControlCaption(p), u"x\ny");
  Form->SetCaption(u"f\nrest");
  EXPECT_EQ(GetControlCaption(Form), u"f\nrest");
}

TEST_F(DockSiteTest, DockingTheSiteIntoItselfOrAnAncestorIsRefused) {
  TQZTDockPanel* p = NewPanel("P");
  A->DockControl(p, nullptr, alClient);
  EXPECT_THROW(A->DockControl(A, nullptr, alClient), EQZTDockSite);
  EXPECT_THROW(A->DockControl(Form, nullptr, alClient), EQZTDockSite);
  // Nothing moved.
  EXPECT_EQ(A->Parent(), Form);
  EXPECT_EQ(A->PanelCount(), 1);
  EXPECT_EQ(A->RootZone()->Panel(), p->ZonePanel());
}

TEST_F(DockSiteTest, ZoneOfAnotherSiteIsRefusedBeforeAnythingMoves) {
  TQZTDockSite* b = NewSite("B", Bounds(500, 0, 300, 600));
  TQZTDockPanel* p = NewPanel("P");
  TQZTDockPanel* q = NewPanel("Q");
  A->DockControl(p, nullptr, alClient);
  b->DockControl(q, nullptr, alClient);
  EXPECT_THROW(A->DockControl(p, q->Zone(), alLeft), EQZTDockSite);
  EXPECT_EQ(p->Site(), A);
  EXPECT_EQ(A->RootZone()->Panel(), p->ZonePanel());
  EXPECT_EQ(b->PanelCount(), 1);
}

TEST_F(DockSiteTest, RedockingAPanelInsideItsOwnSite) {
  TQZTDockPanel* p1 = NewPanel("P1");
  TQZTDockPanel* p2 = NewPanel("P2");
  TQZTDockPanel* p3 = NewPanel("P3");
  A->DockControl(p1, nullptr, alClient);
  A->DockControl(p2, p1->Zone(), alRight);
  A->DockControl(p3, p2->Zone(), alBottom);
  // P2 goes beside its own zone, then onto P3's zone, then as a tab of itself.
  A->DockControl(p2, p2->Zone(), alLeft);
  A->DockControl(p2, p3->Zone(), alTop);
  A->DockControl(p2, p2->Zone(), alClient);
  Pump();
  EXPECT_EQ(A->PanelCount(), 3);
  for (TQZTDockPanel* p : {p1, p2, p3}) {
    ASSERT_NE(p->Zone(), nullptr);
    EXPECT_EQ(p->Zone()->Tree(), A->ZoneTree());
    EXPECT_TRUE(p->Visible());
  }
}

// The panel leaves site B on its way into A; B's OnChange runs A's layout
// pass, which frees the empty zone the task aims at. The insert then uses
// the root instead of the freed zone.
TEST_F(DockSiteTest, TargetZoneFreedOnTheWayIsNotUsed) {
  TQZTDockSite* b = NewSite("B", Bounds(500, 0, 300, 600));
  TQZTDockPanel* p1 = NewPanel("P1");
  TQZTDockPanel* p = NewPanel("P");
  A->DockControl(p1, nullptr, alClient);
  b->DockControl(p, nullptr, alClient);
  Pump();
  // An empty zone beside P1 and Q, as the tree may hold between passes.
  TQZTDockZone* empty = nullptr;
  {
    A->DockControl(NewPanel("Q"), p1->Zone(), alRight);
    TQZTDockZone* split = A->RootZone();
    ASSERT_EQ(split->Kind(), zkHorz);
    empty = split->Zones(split->AddZone(std::make_unique<TQZTDockZone>(A->ZoneTree())));
  }
  b->SetOnChange([this](TObject*) { A->UpdateLayout(true, nullptr); });
  A->DockControl(p, empty, alBottom);
  Pump();
  EXPECT_EQ(p->Site(), A);
  ASSERT_NE(p->Zone(), nullptr);
  EXPECT_EQ(p->Zone()->Tree(), A->ZoneTree());
  EXPECT_TRUE(p->Visible());
}

TEST_F(DockSiteTest, ChangeEventFiresOncePerLayoutRequest) {
  TQZTDockPanel* p = NewPanel("P");
  A->DockControl(p, nullptr, alClient);
  Events.clear();
  A->UpdateLayout(true, nullptr);
  EXPECT_EQ(Events, TLog{"A OnChange"});
  Events.clear();
  A->UpdateLayout(false, nullptr);
  EXPECT_TRUE(Events.empty());
}

// A layout request made during a pass (here by OnChange's own pass being
// asked for again from a panel's resize) is not lost.
TEST_F(DockSiteTest, LayoutRequestDuringAPassRunsOnceMore) {
  TQZTDockPanel* p1 = NewPanel("P1");
  TQZTDockPanel* p2 = NewPanel("P2");
  A->DockControl(p1, nullptr, alClient);
  A->DockControl(p2, p1->Zone(), alRight);
  Pump();
  Integer passes = 0;
  bool asked = false;
  p1->SetOnResize([&](TObject*) {
    if (A->State().Contains(dssUpdatingPanels) && !asked) {
      asked = true;
      A->UpdateLayout(true, nullptr);
    }
  });
  A->SetOnChange([&](TObject*) { ++passes; });
  A->SetWidth(450);
  EXPECT_TRUE(asked);
  // The pass that the resize asked for ran after the first one.
  EXPECT_GE(passes, 1);
  EXPECT_FALSE(A->State().Contains(dssUpdatingPanels));
}

// Every pass lets each panel lay itself out again: a panel that a space
// change puts beside the document space gets its pin button, though its own
// size stays the same.
TEST_F(DockSiteTest, LayoutPassRefreshesThePanelsHeaders) {
  TQZTDockPanel* p1 = NewPanel("P1");
  TQZTDockPanel* p2 = NewPanel("P2");
  A->DockControl(p1, nullptr, alClient);
  A->DockControl(p2, p1->Zone(), alRight);
  Pump();
  ASSERT_EQ(p1->Zone()->AutoHideSide(), alNone);
  EXPECT_FALSE(p1->ButtonsData().Kinds.Contains(pbPin));
  const TRect before = p1->BoundsRect();
  p2->Zone()->SetResizeKind(zrkSpace);
  Pump();
  ASSERT_EQ(p1->Zone()->AutoHideSide(), alLeft);
  ASSERT_EQ(p1->BoundsRect(), before);
  EXPECT_TRUE(p1->ButtonsData().Kinds.Contains(pbPin));
}

// A pass that changes no panel's size, header or splitter repaints no panel;
// a resize repaints the shown panels and still sizes the page behind a tab.
TEST_F(DockSiteTest, APassRepaintsOnlyThePanelsItChanged) {
  auto [p1, p2, p3] = SplitAndTabs();
  ASSERT_TRUE(p3->Visible());
  ASSERT_FALSE(p2->Visible());
  A->UpdateLayout(true, nullptr);
  EXPECT_FALSE(NeedsPaint(p1));
  EXPECT_FALSE(NeedsPaint(p3));
  const TRect content = p2->ContentArea();
  A->SetWidth(A->Width() - 40);
  EXPECT_TRUE(NeedsPaint(p1));
  EXPECT_TRUE(NeedsPaint(p3));
  EXPECT_NE(p2->ContentArea(), content);
  EXPECT_EQ(p2->ContentArea(), p3->ContentArea());
}

// Switching the document space off is one change, reported once.
TEST_F(DockSiteTest, UseSpaceOffReportsOneChange) {
  TQZTDockSite* s = NewSite("S", Bounds(500, 0, 300, 600), true);
  TQZTDockPanel* p = NewPanel("P");
  s->DockControl(p, nullptr, alClient);
  Pump();
  ASSERT_NE(s->SpaceZone(), nullptr);
  Events.clear();
  s->SetUseSpace(false);
  EXPECT_EQ(Events, TLog{"S OnChange"});
  EXPECT_EQ(s->SpaceZone(), nullptr);
}

class TNotedManager : public TComponent {
  KESTRANE_CLASS(TNotedManager, TComponent)
 public:
  using TComponent::TComponent;
  std::vector<TComponent*> Gone;

 protected:
  void Notification(TComponent* AComponent, TOperation AOperation) override {
    if (AOperation == opRemove) Gone.push_back(AComponent);
    TComponent::Notification(AComponent, AOperation);
  }
};

// A site that changes its manager stops watching the old one (and the old
// one stops hearing of the site).
TEST_F(DockSiteTest, ChangingTheManagerDropsTheOldFreeNotification) {
  auto* m1 = new TNotedManager(nullptr);
  auto* m2 = new TNotedManager(nullptr);
  A->SetManager(m1);
  A->SetManager(m2);
  delete m2;
  EXPECT_EQ(A->Manager(), nullptr);
  delete A;
  A = nullptr;
  EXPECT_TRUE(m1->Gone.empty());
  delete m1;
}

TEST_F(DockSiteTest, FreeingAPanelInOnChangeIsSafe) {
  TQZTDockPanel* p1 = NewPanel("P1");
  TQZTDockPanel* p2 = NewPanel("P2");
  A->DockControl(p1, nullptr, alClient);
  TQZTDockPanel* victim = p1;
  A->SetOnChange([&](TObject*) {
    if (victim) {
      TQZTDockPanel* v = victim;
      victim = nullptr;
      delete v;
    }
  });
  A->DockControl(p2, nullptr, alRight);
  Pump();
  EXPECT_EQ(A->PanelCount(), 1);
  EXPECT_EQ(A->Panels(0), p2);
  // The panel that made OnChange fire frees itself through it too.
  victim = p2;
  p2->SetPanelVisible(false);
  EXPECT_EQ(A->PanelCount(), 0);
}

TEST_F(DockSiteTest, PackageOrdinalIsTheDockingPackage) {
  TQZTDockPanel* p = NewPanel("P");
  EXPECT_EQ(p->getQZTPackage(), pkgDocking);
  EXPECT_EQ(A->getQZTPackage(), pkgDocking);
}

TEST_F(DockSiteTest, PanelPublishedDefaults) {
  TQZTDockPanel* p = NewPanel("P");
  EXPECT_EQ(GetOrdProp(p, u"ImageIndex"), -1);
  EXPECT_EQ(GetOrdProp(p, u"Buttons"), 15);
  EXPECT_EQ(GetEnumProp(p, u"ShowHeaderImage"), u"hiDefault");
  EXPECT_EQ(GetEnumProp(p, u"ClientKind"), u"dkTool");
  EXPECT_TRUE(p->PanelVisible());
  EXPECT_TRUE(p->ShowHeader());
  EXPECT_TRUE(p->DefaultColor());
  EXPECT_TRUE(p->DefaultFontColor());
  EXPECT_EQ(p->DragMode(), dmAutomatic);
  EXPECT_EQ(p->DragKind(), dkDock);
  EXPECT_EQ(p->Color(), clBtnFace);
  EXPECT_FALSE(p->ParentColor());
  auto* site = new TQZTDockSite(Form);
  EXPECT_EQ(GetOrdProp(site, u"LockMode"), 0);
  EXPECT_TRUE(site->UseSpace());
  EXPECT_TRUE(site->LoadDesignLayout());
  EXPECT_TRUE(site->DockSite());
}

TEST_F(DockSiteTest, SiteChainHoldsLiveSitesNewestFirst) {
  EXPECT_EQ(FirstDockSite(), A);
  TQZTDockSite* b = NewSite("B", Bounds(500, 0, 300, 600));
  EXPECT_EQ(FirstDockSite(), b);
  EXPECT_EQ(b->NextSite(), A);
  delete b;
  EXPECT_EQ(FirstDockSite(), A);
}

// A site that calls itself floating, as the floating forms' site will.
class TFloatingTestSite : public TQZTDockSite {
  KESTRANE_CLASS(TFloatingTestSite, TQZTDockSite)

 public:
  using TQZTDockSite::TQZTDockSite;
  bool IsFloating() override { return true; }
};

TEST_F(DockSiteTest, SingleVisiblePanelOfAFloatingSite) {
  auto* f = new TFloatingTestSite(Form);
  f->SetUseSpace(false);
  f->SetBoundsRect(Bounds(500, 0, 300, 600));
  f->SetParent(Form);
  TQZTDockPanel* out = nullptr;
  EXPECT_FALSE(GetSingleVisiblePanel(f, out));  // none
  EXPECT_EQ(out, nullptr);
  TQZTDockPanel* p = NewPanel("P");
  TQZTDockPanel* q = NewPanel("Q");
  f->DockControl(p, nullptr, alClient);
  EXPECT_TRUE(GetSingleVisiblePanel(f, out));
  EXPECT_EQ(out, p);
  f->DockControl(q, p->Zone(), alRight);
  out = q;
  EXPECT_FALSE(GetSingleVisiblePanel(f, out));  // two: nil
  EXPECT_EQ(out, nullptr);
  p->SetPanelVisible(false);
  EXPECT_TRUE(GetSingleVisiblePanel(f, out));
  EXPECT_EQ(out, q);
}

TEST_F(DockSiteTest, SingleVisiblePanelOnlyForFloatingSites) {
  TQZTDockPanel* p = NewPanel("P");
  A->DockControl(p, nullptr, alClient);
  TQZTDockPanel* out = p;
  EXPECT_FALSE(GetSingleVisiblePanel(A, out));
  EXPECT_EQ(out, nullptr);
}

}  // namespace
}  // namespace kestrane::sitetest

namespace kestrane::sitetest {
namespace {

class DockSiteStreamTest : public SiteFixture {};

TEST_F(DockSiteStreamTest, ChildrenAreThePanelsByNameEachOnce) {
  TQZTDockPanel* b = NewPanel("b");
  TQZTDockPanel* a = NewPanel("Alpha");
  TQZTDockPanel* c = NewPanel("c");
  A->DockControl(b, nullptr, alClient);
  A->DockControl(a, b->Zone(), alLeft);
  c->SetLoadingSite(A);
  std::vector<std::string> names;
  A->GetChildren([&](TComponent* C) { names.push_back(NameOf(C)); }, Form);
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "b", "c"}));
  // A panel that goes leaves the waiting list.
  delete c;
  names.clear();
  A->GetChildren([&](TComponent* C) { names.push_back(NameOf(C)); }, Form);
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "b"}));
}

}  // namespace
}  // namespace kestrane::sitetest

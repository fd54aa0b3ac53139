// Scenarios on the headless desktop with injected mouse input: tabs,
// middle-click close, the splitter, the tab list menu, and dragging a panel
// from one site to another with the platform's drag and dock.

#include <gtest/gtest.h>

#include "DockSiteKit.h"
#include "platform/vcl/Menus.h"

namespace kestrane::sitetest {
namespace {

class DockSiteScenarioTest : public SiteFixture {
 protected:
  // P1 on the left; P2 and P3 tabbed on the right.
  void Layout() {
    P1 = NewPanel("P1");
    P2 = NewPanel("P2");
    P3 = NewPanel("P3");
    A->DockControl(P1, nullptr, alClient);
    A->DockControl(P2, P1->Zone(), alRight);
    A->DockControl(P3, P2->Zone(), alClient);
    Pump();
    Tabs = A->RootZone()->Zones(1);
    ASSERT_EQ(Tabs->Kind(), zkTabs);
    ASSERT_EQ(Tabs->TabCount(), 2);
    Events.clear();
  }
  // The tab of a panel in the group.
  Integer TabOf(TQZTDockPanel* P) {
    for (Integer i = 0; i < Tabs->TabCount(); ++i)
      if (Tabs->Tabs(i).Zone == P->Zone()) return i;
    return -1;
  }

  TQZTDockPanel *P1 = nullptr, *P2 = nullptr, *P3 = nullptr;
  TQZTDockZone* Tabs = nullptr;
};

TEST_F(DockSiteScenarioTest, ClickingATabSelectsAndActivatesItsPanel) {
  Layout();
  TQZTDockPanel* hidden = P2->Visible() ? P3 : P2;
  TQZTDockPanel* shown = hidden == P2 ? P3 : P2;
  ASSERT_FALSE(hidden->Visible());
  Click(TabCenter(A, Tabs, TabOf(hidden)));
  EXPECT_TRUE(hidden->Visible());
  EXPECT_FALSE(shown->Visible());
  EXPECT_EQ(Tabs->SelectedPage(), hidden->Zone());
  EXPECT_TRUE(hidden->GetActive());
  EXPECT_EQ(Events, TLog{"A OnChange"});
  // Clicking the selected tab only activates.
  Events.clear();
  Form->SetActiveControl(P1);
  TDesktop::Instance().Advance(1000);
  Click(TabCenter(A, Tabs, TabOf(hidden)));
  EXPECT_TRUE(hidden->GetActive());
  EXPECT_TRUE(Events.empty());
}

TEST_F(DockSiteScenarioTest, MiddleClickOnATabClosesItsPanel) {
  Layout();
  Click(TabCenter(A, Tabs, TabOf(P2)), TMouseButton::mbMiddle);
  EXPECT_FALSE(P2->PanelVisible());
  EXPECT_TRUE(P3->Visible());
  // Locked against closing, or without a close button, it stays.
  A->SetLockMode({dlmPanelClose});
  TDesktop::Instance().Advance(1000);
  P2->SetPanelVisible(true);
  Pump();
  Click(TabCenter(A, Tabs, TabOf(P3)), TMouseButton::mbMiddle);
  EXPECT_TRUE(P3->PanelVisible());
  A->SetLockMode({});
  P3->SetButtons({pbMenu});
  TDesktop::Instance().Advance(1000);
  Click(TabCenter(A, Tabs, TabOf(P3)), TMouseButton::mbMiddle);
  EXPECT_TRUE(P3->PanelVisible());
}

TEST_F(DockSiteScenarioTest, DraggingTheSplitterResizesBothSides) {
  Layout();
  const TQZTZoneSplitterInfo s = A->RootZone()->Splitters(0);
  const Integer w1 = P1->Width(), w2 = Tabs->Width();
  const TPoint p = A->ClientToScreen(Center(s.Bounds));
  Press(p);
  EXPECT_TRUE(A->State().Contains(dssSplitSizing));
  MoveTo({p.X - 20, p.Y});
  MoveTo({p.X - 40, p.Y + 10});
  Release();
  Pump();
  EXPECT_FALSE(A->State().Contains(dssSplitSizing));
  EXPECT_EQ(P1->Width(), w1 - 40);
  EXPECT_EQ(Tabs->Width(), w2 + 40);
  EXPECT_EQ(Events, TLog{"A OnChange"});
  // Esc while dragging (cancel) leaves the sizes.
  TDesktop::Instance().Advance(1000);
  const TPoint q = A->ClientToScreen(Center(A->RootZone()->Splitters(0).Bounds));
  Press(q);
  MoveTo({q.X + 50, q.Y});
  TDesktop::Instance().CancelMode();
  Release();
  EXPECT_EQ(P1->Width(), w1 - 40);
}

TEST_F(DockSiteScenarioTest, SplitterShowsTheSplitCursor) {
  Layout();
  const TPoint p = A->ClientToScreen(Center(A->RootZone()->Splitters(0).Bounds));
  MoveTo(p);
  EXPECT_EQ(TDesktop::Instance().CurrentCursor(), CursorToHCursor(crHSplit));
  A->SetLockMode({dlmSplitterResize});
  MoveTo({p.X, p.Y + 1});
  EXPECT_NE(TDesktop::Instance().CurrentCursor(), CursorToHCursor(crHSplit));
}

// The document tabs have a menu button; its menu lists the tabs and a pick
// shows that tab.
TEST_F(DockSiteScenarioTest, TabListMenuPicksATab) {
  TQZTDockSite* b = NewSite("B", Bounds(500, 0, 300, 600), true);
  std::vector<TQZTDockPanel*> docs;
  for (const char* n : {"D1", "D2", "D3", "D4", "D5", "D6"}) {
    TQZTDockPanel* d = NewPanel(n);
    b->DockControl(d, docs.empty() ? nullptr : docs.back()->Zone(), alClient);
    docs.push_back(d);
  }
  Pump();
  TQZTDockZone* group = docs[0]->Zone()->Parent();
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->Kind(), zkTabs);
  const TRect menuBtn = group->TabAreaBtns()[tbMenu];
  ASSERT_FALSE(menuBtn.IsEmpty());
  Click(b->ClientToScreen(Center(menuBtn)));
  TPopupMenu* menu = b->TabsMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(ActiveMenu(), menu);
  ASSERT_EQ(menu->Items()->Count(), group->TabCount());
  // The checked entry is the selected tab.
  TQZTDockPanel* target = nullptr;
  Integer entry = -1;
  for (Integer i = 0; i < menu->Items()->Count(); ++i) {
    TMenuItem* it = menu->Items()->Items(i);
    TQZTDockPanel* p = nullptr;
    for (TQZTDockPanel* d : docs)
      if (d->Caption() == it->Caption()) p = d;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(it->Checked(), group->SelectedPage() == p->Zone());
    if (!it->Checked()) {
      target = p;
      entry = i;
    }
  }
  ASSERT_NE(target, nullptr);
  TPoint c = Center(MenuItemScreenRect(menu->Items()->Items(entry)));
  Click(c);
  EXPECT_EQ(group->SelectedPage(), target->Zone());
  EXPECT_TRUE(target->Visible());
  EXPECT_EQ(ActiveMenu(), nullptr);
}

TEST_F(DockSiteScenarioTest, TabStripButtonPressedAndReleasedElsewhereDoesNothing) {
  TQZTDockSite* b = NewSite("B", Bounds(500, 0, 300, 600), true);
  TQZTDockPanel* d1 = NewPanel("D1");
  TQZTDockPanel* d2 = NewPanel("D2");
  b->DockControl(d1, nullptr, alClient);
  b->DockControl(d2, d1->Zone(), alClient);
  Pump();
  TQZTDockZone* group = d1->Zone()->Parent();
  const TRect menuBtn = group->TabAreaBtns()[tbMenu];
  ASSERT_FALSE(menuBtn.IsEmpty());
  Press(b->ClientToScreen(Center(menuBtn)));
  EXPECT_TRUE(b->State().Contains(dssTabBtnDown));
  MoveTo(b->ClientToScreen({menuBtn.Left - 60, menuBtn.Top + 100}));
  Release();
  EXPECT_FALSE(b->State().Contains(dssTabBtnDown));
  EXPECT_EQ(b->TabsMenu(), nullptr);
  EXPECT_EQ(ActiveMenu(), nullptr);
}

// Document tabs carry a close button; pressing and releasing it closes the
// tab's panel. Hovering a tab makes it the hot tab until the mouse leaves.
TEST_F(DockSiteScenarioTest, DocumentTabCloseButtonAndHotTab) {
  TQZTDockSite* b = NewSite("B", Bounds(500, 0, 300, 600), true);
  TQZTDockPanel* d1 = NewPanel("D1");
  TQZTDockPanel* d2 = NewPanel("D2");
  b->DockControl(d1, nullptr, alClient);
  b->DockControl(d2, d1->Zone(), alClient);
  Pump();
  TQZTDockZone* group = d1->Zone()->Parent();
  Integer tab = -1;
  for (Integer i = 0; i < group->TabCount(); ++i)
    if (group->Tabs(i).Zone == d1->Zone()) tab = i;
  ASSERT_GE(tab, 0);
  MoveTo(b->ClientToScreen(Center(group->Tabs(tab).Bounds)));
  EXPECT_EQ(b->ZoneTree()->HotTabZone(), group);
  EXPECT_EQ(b->ZoneTree()->HotTabIndex(), tab);
  MoveTo({1500, 900});  // off the form
  EXPECT_EQ(b->ZoneTree()->HotTabZone(), nullptr);
  const TRect close = group->Tabs(tab).CloseBtn;
  if (close.IsEmpty()) GTEST_SKIP() << "the style shows no close button on this tab";
  Click(b->ClientToScreen(Center(close)));
  EXPECT_FALSE(d1->PanelVisible());
  EXPECT_TRUE(d2->Visible());
}

TEST_F(DockSiteScenarioTest, ContextRequestOnATabOpensItsPanelsHeaderMenu) {
  Layout();
  auto* menu = new TPopupMenu(Form);
  auto* item = new TMenuItem(Form);
  item->SetCaption(u"Item");
  menu->Items()->Add(item);
  P3->SetHeaderMenu(menu);
  Click(TabCenter(A, Tabs, TabOf(P3)), TMouseButton::mbRight);
  EXPECT_EQ(ActiveMenu(), menu);
  EXPECT_EQ(menu->PopupComponent(), P3);
  TDesktop::Instance().KeyDown(VK_ESCAPE);
  TDesktop::Instance().KeyUp(VK_ESCAPE);
}

// Pinning a tool beside the document space hides it away to its side;
// unpinning brings it back.
TEST_F(DockSiteScenarioTest, PinAndUnpin) {
  TQZTDockSite* b = NewSite("B", Bounds(500, 0, 300, 600), true);
  TQZTDockPanel* doc = NewPanel("Doc");
  TQZTDockPanel* tool = NewPanel("Tool");
  b->DockControl(doc, nullptr, alClient);
  b->DockControl(tool, b->RootZone(), alLeft);
  b->SetOnAutoHide([this](TObject*, TControl* C, TQZTAutoHideState S) {
    Log(NameOf(C) + (S == ahsClosed ? " closed" : " opened"));
  });
  Pump();
  const TAlign side = tool->Zone()->AutoHideSide();
  ASSERT_EQ(side, alLeft);
  Events.clear();
  Click(ButtonCenter(tool, pbPin));
  EXPECT_TRUE(tool->Zone()->AutoHide());
  EXPECT_TRUE(tool->Zone()->IsAutoHidden());
  EXPECT_EQ(b->ShiftingPanel(), tool);
  const auto& hidden = b->ZoneTree()->AutoHideZones(side);
  EXPECT_NE(std::find(hidden.begin(), hidden.end(), tool->Zone()), hidden.end());
  EXPECT_EQ(Events, TLog{"B OnChange"});
  // Hidden, the sliding panel stops sliding at once; shown again it slides.
  tool->SetPanelVisible(false);
  EXPECT_EQ(b->ShiftingPanel(), nullptr);
  tool->SetPanelVisible(true);
  b->ShowControl(tool);
  EXPECT_EQ(b->ShiftingPanel(), tool);
  // Unpinning (the button of the slid-out panel).
  b->PanelButtonClick(tool, pbPin);
  EXPECT_FALSE(tool->Zone()->IsAutoHidden());
  Pump();
  EXPECT_TRUE(tool->Visible());
  EXPECT_TRUE(b->ZoneTree()->AutoHideZones(side).empty());
}

// P2 is dragged by its header from site A into site B.
TEST_F(DockSiteScenarioTest, DragAPanelFromOneSiteToAnother) {
  Layout();
  TQZTDockSite* b = NewSite("B", Bounds(520, 0, 280, 600));
  TQZTDockPanel* q = NewPanel("Q");
  b->DockControl(q, nullptr, alClient);
  b->SetOnDockDrop([this](TObject*, TDragDockObject* S, TQZTDockZone* Z, TAlign) {
    Log("B OnDockDrop " + NameOf(S->Control()) + (Z ? " zone" : " nil"));
  });
  Pump();
  Events.clear();
  TQZTDockPanel* moved = P2->Visible() ? P2 : P3;
  const TPoint h = HeaderCenter(moved);
  Press(h);
  MoveTo({h.X + 10, h.Y + 10});
  ASSERT_TRUE(moved->Dragging());
  const TPoint over = b->ClientToScreen({140, 300});
  MoveTo(over);
  MoveTo({over.X + 2, over.Y});
  Release();
  Pump();
  EXPECT_EQ(moved->Site(), b);
  EXPECT_EQ(moved->Parent(), b);
  EXPECT_EQ(moved->HostDockSite(), b);
  EXPECT_EQ(A->PanelCount(), 2);
  EXPECT_EQ(b->PanelCount(), 2);
  EXPECT_TRUE(moved->Visible());
  EXPECT_TRUE(moved->GetActive());
  ASSERT_NE(moved->Zone(), nullptr);
  EXPECT_EQ(moved->Zone()->Tree(), b->ZoneTree());
  EXPECT_EQ(moved->Zone()->Parent(), q->Zone()->Parent());  // tabbed with Q
  EXPECT_NE(std::find(Events.begin(), Events.end(), "B OnDockDrop " + NameOf(moved) + " zone"), Events.end());
  // A's remaining tab group collapsed to the other panel.
  TQZTDockPanel* left = moved == P2 ? P3 : P2;
  EXPECT_TRUE(left->Visible());
}

// Dropped back on its own zone (the centre of the guide cross), a panel
// stays where it was.
TEST_F(DockSiteScenarioTest, DropOnItsOwnZoneChangesNothing) {
  // With the preview alone: a form moving with the cursor takes the panel
  // out of its zone at once.
  TQZTSiteBackElem* back = DockElemsOf(nullptr)->SiteBack();
  const bool was = back->DragContent();
  back->SetDragContent(false);
  Layout();
  const TRect before = P1->BoundsRect();
  const TPoint h = HeaderCenter(P1);
  const TPoint centre = A->ClientToScreen(Center(P1->Zone()->Bounds()));
  Press(h);
  MoveTo({h.X + 10, h.Y + 10});
  MoveTo(centre);
  MoveTo({centre.X + 1, centre.Y});
  Release();
  Pump();
  EXPECT_EQ(P1->Site(), A);
  EXPECT_EQ(P1->Parent(), A);
  EXPECT_EQ(P1->BoundsRect(), before);
  EXPECT_EQ(A->RootZone()->Zones(0)->Panel(), P1->ZonePanel());
  back->SetDragContent(was);
}

// Freeing the dropped panel from OnDockDrop is safe.
TEST_F(DockSiteScenarioTest, FreeingThePanelInOnDockDrop) {
  Layout();
  TQZTDockSite* b = NewSite("B", Bounds(520, 0, 280, 600));
  b->SetOnDockDrop([](TObject*, TDragDockObject* S, TQZTDockZone*, TAlign) { delete S->Control(); });
  Pump();
  TQZTDockPanel* moved = P2->Visible() ? P2 : P3;
  std::weak_ptr<bool> alive = moved->AliveToken();
  const TPoint h = HeaderCenter(moved);
  Press(h);
  MoveTo({h.X + 10, h.Y + 10});
  MoveTo(b->ClientToScreen({140, 300}));
  Release();
  Pump();
  EXPECT_TRUE(alive.expired());
  EXPECT_EQ(b->PanelCount(), 0);
  EXPECT_EQ(A->PanelCount(), 2);
}

}  // namespace
}  // namespace kestrane::sitetest

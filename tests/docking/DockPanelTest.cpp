// The dock panel's protocols, by their event logs: visibility, closing,
// header buttons and their hover timer, the active state, and the site's
// lock modes.

#include <gtest/gtest.h>

#include <functional>

#include "DockSiteKit.h"
#include "platform/vcl/StdCtrls.h"

namespace kestrane::sitetest {
namespace {

class DockPanelTest : public SiteFixture {
 protected:
  // P1 on the left, P2 on the right of site A.
  void TwoPanels() {
    P1 = NewPanel("P1");
    P2 = NewPanel("P2");
    A->DockControl(P1, nullptr, alClient);
    A->DockControl(P2, P1->Zone(), alRight);
    Pump();
    for (TQZTDockPanel* p : {P1, P2}) {
      p->SetOnShow([this, p](TObject*) { Log(NameOf(p) + " OnShow"); });
      p->SetOnHide([this, p](TObject*) { Log(NameOf(p) + " OnHide"); });
    }
    Events.clear();
  }

  TQZTDockPanel* P1 = nullptr;
  TQZTDockPanel* P2 = nullptr;
};

TEST_F(DockPanelTest, PanelVisibleOrder) {
  TwoPanels();
  P2->SetPanelVisible(false);
  EXPECT_EQ(Events, (TLog{"A OnChange", "P2 OnHide"}));
  EXPECT_FALSE(P2->Visible());
  EXPECT_GT(P1->Width(), A->ClientWidth() - 30);  // P1 took the room
  Events.clear();
  P2->SetPanelVisible(true);
  EXPECT_EQ(Events, (TLog{"A OnChange", "P2 OnShow"}));
  EXPECT_TRUE(P2->Visible());
  // Without a site the control's visibility is the panel's own.
  TQZTDockPanel* loose = NewPanel("Loose");
  loose->SetOnHide([this](TObject*) { Log("Loose OnHide"); });
  Events.clear();
  loose->SetPanelVisible(false);
  EXPECT_EQ(Events, TLog{"Loose OnHide"});
  EXPECT_FALSE(loose->Visible());
}

// Each row: what the handlers answer, and what the panel ends as.
TEST_F(DockPanelTest, CloseMatrix) {
  struct TCase {
    const char* Name;
    bool Lock;            // dlmPanelClose
    int Query;            // -1 leave, 0 veto, 1 allow
    TCloseAction Action;  // what OnClose sets
    TLog Expected;
    bool VisibleAfter;
    bool FreedAfterPump;
  };
  const TCase cases[] = {
      {"veto", false, 0, caHide, {"query 1"}, true, false},
      {"locked", true, -1, caHide, {"query 0"}, true, false},
      {"locked but allowed", true, 1, caHide, {"query 0", "close 1", "A OnChange", "P2 OnHide"}, false, false},
      {"caNone", false, -1, caNone, {"query 1", "close 1"}, true, false},
      {"caHide", false, -1, caHide, {"query 1", "close 1", "A OnChange", "P2 OnHide"}, false, false},
      {"caFree", false, -1, caFree, {"query 1", "close 1", "A OnChange", "P2 OnHide"}, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TwoPanels();
    A->SetLockMode(c.Lock ? TQZTDockSiteLockMode{dlmPanelClose} : TQZTDockSiteLockMode());
    Events.clear();
    P2->SetOnCloseQuery([&](TObject*, bool& CanClose) {
      Log(std::string("query ") + (CanClose ? "1" : "0"));
      if (c.Query >= 0) CanClose = c.Query == 1;
    });
    P2->SetOnClose([&](TObject*, TCloseAction& Action) {
      Log(std::string("close ") + (Action == caHide ? "1" : "?"));
      Action = c.Action;
    });
    std::weak_ptr<bool> alive = P2->AliveToken();
    P2->Close();
    EXPECT_EQ(Events, c.Expected);
    ASSERT_FALSE(alive.expired());  // never freed inside its own event
    EXPECT_EQ(P2->PanelVisible(), c.VisibleAfter);
    Pump();
    EXPECT_EQ(alive.expired(), c.FreedAfterPump);
    if (c.FreedAfterPump) {
      EXPECT_EQ(A->PanelCount(), 1);
    } else {
      delete P2;
    }
    delete P1;
    A->SetLockMode({});
    Events.clear();
  }
}

TEST_F(DockPanelTest, PanelWithoutSiteClosesAndRefreshes) {
  TQZTDockPanel* p = NewPanel("Loose");
  p->SetParent(Form);
  p->RefreshActiveState();
  p->Close();
  EXPECT_FALSE(p->PanelVisible());
  EXPECT_FALSE(p->Visible());
}

TEST_F(DockPanelTest, HeaderButtonPressedAndReleasedOverTheSameOrAnother) {
  struct TCase {
    const char* Name;
    std::function<TPoint(TQZTDockPanel*)> ReleaseAt;
    bool Closes;
  };
  const TCase cases[] = {
      {"same button", [](TQZTDockPanel* p) { return ButtonCenter(p, pbClose); }, true},
      {"another button", [](TQZTDockPanel* p) { return ButtonCenter(p, pbMenu); }, false},
      {"outside the panel",
       [](TQZTDockPanel* p) {
         return p->ClientToScreen({-40, -40});
       },
       false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TwoPanels();
    ASSERT_TRUE(P2->ButtonsData().Kinds.Contains(pbClose));
    ASSERT_TRUE(P2->ButtonsData().Kinds.Contains(pbMenu));
    Press(ButtonCenter(P2, pbClose));
    EXPECT_EQ(P2->ButtonsData().Hot, pbClose);
    EXPECT_TRUE(P2->ButtonsData().HotDown);
    EXPECT_TRUE(P2->MouseCapture());
    MoveTo(c.ReleaseAt(P2));
    Release();
    EXPECT_EQ(!P2->PanelVisible(), c.Closes);
    EXPECT_FALSE(P2->ButtonsData().HotDown);
    EXPECT_FALSE(P2->MouseCapture());
    delete P1;
    delete P2;
    Events.clear();
  }
}

TEST_F(DockPanelTest, HoverTimerRunsOnlyWhileAButtonIsHot) {
  TwoPanels();
  const TPoint off = A->ClientToScreen({-50, 10});  // outside the site, on the form's edge
  MoveTo(ButtonCenter(P1, pbMenu));
  EXPECT_EQ(P1->ButtonsData().Hot, pbMenu);
  // Leaving the panel sends it nothing; the next tick notices.
  MoveTo({off.X + 800, off.Y + 700});
  EXPECT_EQ(P1->ButtonsData().Hot, pbMenu);
  TDesktop::Instance().Advance(49);
  EXPECT_EQ(P1->ButtonsData().Hot, pbMenu);
  TDesktop::Instance().Advance(1);
  EXPECT_EQ(P1->ButtonsData().Hot, pbNoHot);
  // The timer is gone: killing it again reports that there was none.
  EXPECT_FALSE(KillTimer(P1->Handle(), 1));
  // Hovering the header outside the buttons sets no timer at all.
  MoveTo(HeaderCenter(P1));
  EXPECT_EQ(P1->ButtonsData().Hot, pbNoHot);
  EXPECT_FALSE(KillTimer(P1->Handle(), 1));
}

TEST_F(DockPanelTest, ButtonsFollowThePanelAndTheSite) {
  TwoPanels();
  P1->SetButtons({});
  EXPECT_TRUE(P1->ButtonsData().Kinds.Empty());
  P1->SetButtons({pbClose, pbMaximize});
  // The site only takes away: never a maximize button.
  EXPECT_EQ(P1->ButtonsData().Kinds, TQZTPanelBtnKinds{pbClose});
}

TEST_F(DockPanelTest, ActiveStateFollowsTheFocus) {
  TwoPanels();
  auto* e1 = new TMemo(Form);
  e1->SetParent(P1);
  auto* e2 = new TMemo(Form);
  e2->SetParent(P2);
  Pump();
  Form->SetActiveControl(e1);
  EXPECT_TRUE(P1->GetActive());
  EXPECT_TRUE(P1->LastCheckActive());
  EXPECT_FALSE(P2->GetActive());
  Form->SetActiveControl(e2);
  EXPECT_FALSE(P1->GetActive());
  EXPECT_FALSE(P1->LastCheckActive());
  EXPECT_TRUE(P2->LastCheckActive());
  // A click in P1's header moves the focus into P1.
  Click(HeaderCenter(P1));
  EXPECT_TRUE(P1->GetActive());
  EXPECT_EQ(Form->ActiveControl(), e1);
  // Another form taking the activation leaves P1's state refreshed by the hook.
  auto* other = new TForm(nullptr);
  other->SetBounds(1000, 100, 300, 200);
  auto* e3 = new TMemo(other);
  e3->SetParent(other);
  other->Show();
  other->SetActiveControl(e3);
  Pump();
  EXPECT_EQ(P1->GetActive(), P1->LastCheckActive());
  EXPECT_FALSE(P1->GetActive());
  Form->Show();
  SetActiveWindow(Form->Handle());
  Pump();
  EXPECT_EQ(P1->GetActive(), P1->LastCheckActive());
  delete other;
}

TEST_F(DockPanelTest, ActivateAndDeactivate) {
  TwoPanels();
  auto* e1 = new TMemo(Form);
  e1->SetParent(P1);
  Pump();
  P1->Activate(false);
  EXPECT_TRUE(P1->GetActive());
  EXPECT_EQ(Form->ActiveControl(), e1);
  P1->Deactivate();
  EXPECT_FALSE(P1->GetActive());
  EXPECT_EQ(Form->ActiveControl(), A);
}

TEST_F(DockPanelTest, HeaderDoubleClickAndClick) {
  TwoPanels();
  P1->SetOnHeaderDblClick([this](TObject*, bool&) { Log("header dblclick"); });
  P1->SetOnDblClick([this](TObject*) { Log("dblclick"); });
  P1->SetOnClick([this](TObject*) { Log("click"); });
  Application()->SetAutoDragDocking(false);  // no drag from the header
  TPoint h = HeaderCenter(P1);
  Click(h);
  Click(h);
  EXPECT_EQ(Events, TLog{"header dblclick"});
  Events.clear();
  TPoint c = P1->ClientToScreen(Center(P1->ContentArea()));
  TDesktop::Instance().Advance(1000);
  Click(c);
  EXPECT_EQ(Events, TLog{"click"});
  Application()->SetAutoDragDocking(true);
}

TEST_F(DockPanelTest, FontColourByHandTurnsTheStyleColourOff) {
  TwoPanels();
  EXPECT_TRUE(P1->DefaultFontColor());
  P1->SetParentFont(false);
  P1->Font()->SetColor(clRed);
  EXPECT_FALSE(P1->DefaultFontColor());
  P1->UpdateLayout();
  EXPECT_EQ(P1->Font()->Color(), clRed);
  P1->SetColor(clYellow);
  EXPECT_FALSE(P1->DefaultColor());
  P1->SetDefaultColor(true);
  EXPECT_NE(P1->Color(), clYellow);
}

TEST_F(DockPanelTest, ParentFontIsColouredByTheStyleOnce) {
  TwoPanels();
  Integer changes = 0;
  TNotifyEvent old = P1->Font()->OnChange();
  P1->Font()->SetOnChange([&](TObject* s) {
    ++changes;
    if (old) old(s);
  });
  Form->Font()->SetSize(13);
  EXPECT_GE(changes, 1);
  EXPECT_LE(changes, 4);
  EXPECT_EQ(P1->Font()->Size(), 13);
  // The parent's font, in the style's colour, not the parent's.
  Form->Font()->SetColor(clRed);
  EXPECT_EQ(P1->Font()->Color(), A->GetDockElems()->Panel()->DefaultFontColor());
  EXPECT_NE(P1->Font()->Color(), clRed);
  EXPECT_TRUE(P1->DefaultFontColor());
  EXPECT_FALSE(P1->State().Contains(psUpdatingParentFont));
}

// --- Lock modes ---------------------------------------------------------------------------

TEST_F(DockPanelTest, LockModeMatrix) {
  TwoPanels();
  // Close: no close button, close query starts from False.
  A->SetLockMode({dlmPanelClose});
  EXPECT_FALSE(P1->ButtonsData().Kinds.Contains(pbClose));
  bool seen = true;
  P1->SetOnCloseQuery([&](TObject*, bool& Can) { seen = Can; });
  P1->Close();
  EXPECT_FALSE(seen);
  EXPECT_TRUE(P1->PanelVisible());
  // Dock in: the site is no target.
  A->SetLockMode({dlmDockIn});
  TRect influence;
  bool canDock = true;
  A->GetSiteInfo(P1, influence, {0, 0}, canDock);
  EXPECT_FALSE(canDock);
  EXPECT_EQ(A->GetDockTarget(NewPanel("X"), {10, 10}).Zone, nullptr);
  // Without automatic drag docking a press on the header starts no drag.
  A->SetLockMode({});
  Application()->SetAutoDragDocking(false);
  Press(HeaderCenter(P1));
  EXPECT_FALSE(P1->Dragging());
  Release();
  Application()->SetAutoDragDocking(true);
  TDesktop::Instance().Advance(1000);
  // Undock: a press on the header starts no drag.
  A->SetLockMode({dlmUndockFrom});
  Press(HeaderCenter(P1));
  EXPECT_FALSE(P1->Dragging());
  Release();
  A->SetLockMode({});
  TDesktop::Instance().Advance(1000);  // not a double click
  Press(HeaderCenter(P1));
  EXPECT_TRUE(P1->Dragging());
  Release();
  // Splitters: no split cursor and no drag.
  A->SetLockMode({dlmSplitterResize});
  TQZTZoneSplitterInfo s = A->RootZone()->Splitters(0);
  Press(A->ClientToScreen(Center(s.Bounds)));
  EXPECT_FALSE(A->State().Contains(dssSplitSizing));
  Release();
  A->SetLockMode({});
  Press(A->ClientToScreen(Center(s.Bounds)));
  EXPECT_TRUE(A->State().Contains(dssSplitSizing));
  Release();
  EXPECT_FALSE(A->State().Contains(dssSplitSizing));
}

TEST_F(DockPanelTest, PinButtonBesideTheDocumentSpaceUnlessLocked) {
  TQZTDockSite* b = NewSite("B", Bounds(500, 0, 300, 600), true);
  TQZTDockPanel* doc = NewPanel("Doc");
  TQZTDockPanel* tool = NewPanel("Tool");
  b->DockControl(doc, nullptr, alClient);
  b->DockControl(tool, b->RootZone(), alLeft);
  Pump();
  ASSERT_NE(tool->Zone(), nullptr);
  ASSERT_NE(tool->Zone()->AutoHideSide(), alNone);
  EXPECT_TRUE(tool->ButtonsData().Kinds.Contains(pbPin));
  b->SetLockMode({dlmPanelAutoHide});
  EXPECT_FALSE(tool->ButtonsData().Kinds.Contains(pbPin));
}

}  // namespace
}  // namespace kestrane::sitetest

namespace kestrane::sitetest {
namespace {

// Stands in for a form designer: takes every mouse message offered to it.
class TTestDesigner : public IDesignerHook {
 public:
  Integer Modifications = 0;
  void Modified() override { ++Modifications; }
  bool IsDesignMsg(TControl*, TMessage& Message) override {
    return Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST;
  }
};

// A site that logs the design-time drag steps drag tracking will serve.
class TDesignLogSite : public TQZTDockSite {
  KESTRANE_CLASS(TDesignLogSite, TQZTDockSite)

 public:
  using TQZTDockSite::TQZTDockSite;
  bool DesignDrag(TQZTDockPanel* APanel, Integer ACode, TPoint, TRect&, bool&) override {
    if (Codes.empty() || Codes.back() != ACode) Codes.push_back(ACode);
    Panel = APanel;
    return false;
  }
  std::vector<Integer> Codes;
  TQZTDockPanel* Panel = nullptr;
};

class DockPanelDesignTest : public SiteFixture {};

TEST_F(DockPanelDesignTest, HeaderDragAtDesignTimeGoesThroughTheSite) {
  auto* site = new TDesignLogSite(Form);
  site->SetUseSpace(false);
  site->SetBoundsRect(Bounds(500, 0, 300, 600));
  site->SetParent(Form);
  TQZTDockPanel* p = NewPanel("P");
  TQZTDockPanel* q = NewPanel("Q");
  site->DockControl(p, nullptr, alClient);
  site->DockControl(q, p->Zone(), alBottom);
  Pump();
  TTestDesigner designer;
  Form->SetDesigner(&designer);
  Form->SetDesigning(true);
  ASSERT_TRUE(p->ComponentState().Contains(csDesigning));
  const TPoint h = HeaderCenter(p);
  Press(h);
  EXPECT_TRUE(p->State().Contains(psDesignDragPending));
  EXPECT_TRUE(p->MouseCapture());
  MoveTo({h.X + 2, h.Y});  // within the threshold
  EXPECT_TRUE(site->Codes.empty());
  MoveTo({h.X + 30, h.Y + 40});
  EXPECT_TRUE(p->State().Contains(psDesignDrag));
  MoveTo({h.X + 35, h.Y + 60});
  Release();
  EXPECT_EQ(site->Codes, (std::vector<Integer>{2, 3}));
  EXPECT_EQ(site->Panel, p);
  EXPECT_FALSE(p->State().Contains(psDesignDrag));
  EXPECT_FALSE(p->MouseCapture());
  // Closing at design time tells the designer.
  const Integer before = designer.Modifications;
  q->Close();
  EXPECT_GT(designer.Modifications, before);
  Form->SetDesigning(false);
  Form->SetDesigner(nullptr);
}

}  // namespace
}  // namespace kestrane::sitetest

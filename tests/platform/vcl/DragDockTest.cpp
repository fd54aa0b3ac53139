// Scenarios of drag and dock on the headless desktop: injected mouse and
// keys on the virtual clock, with the messages and events of sites, clients
// and floating hosts logged in order and compared.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/Text.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/DragDock.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Desktop.h"

namespace kestrane {
namespace {

using TLog = std::vector<std::string>;
TLog* gLog = nullptr;

void Log(const std::string& AText) {
  if (gLog) gLog->push_back(AText);
}

std::string NameOf(const TObject* AObject) {
  if (!AObject) return "nil";
  if (auto* c = dynamic_cast<const TComponent*>(AObject)) return StringToUtf8(c->Name());
  return "?";
}

const char* DragMsgName(WPARAM AMsg) {
  static const char* names[] = {"enter", "leave", "move", "drop", "cancel", "find"};
  return AMsg < 6 ? names[AMsg] : "?";
}

const char* StateName(TDragState AState) {
  static const char* names[] = {"enter", "leave", "move"};
  return names[AState];
}

// Logs the protocol messages a control gets.
void LogMessage(TControl* AControl, const TMessage& Message) {
  std::string me = NameOf(AControl);
  switch (Message.Msg) {
    case CM_DRAG:
      if (Message.WParam != dmDragMove) Log(me + " CM_DRAG " + DragMsgName(Message.WParam));
      break;
    case CM_UNDOCKCLIENT:
      Log(me + " CM_UNDOCKCLIENT " + NameOf(reinterpret_cast<TObject*>(Message.LParam)));
      break;
    case CM_DOCKCLIENT:
      Log(me + " CM_DOCKCLIENT");
      break;
    case CM_FLOAT:
      Log(me + " CM_FLOAT");
      break;
    case CM_DOCKNOTIFICATION: {
      auto* rec = reinterpret_cast<TDockNotifyRec*>(Message.LParam);
      auto* client = reinterpret_cast<TControl*>(Message.WParam);
      if (rec->ClientMsg == WM_SETTEXT)
        Log(me + " CM_DOCKNOTIFICATION WM_SETTEXT " + NameOf(client) + " '" + StringToUtf8(client->Caption()) + "'");
      else if (rec->ClientMsg == CM_VISIBLECHANGED)
        Log(me + " CM_DOCKNOTIFICATION CM_VISIBLECHANGED " + NameOf(client) + " " + std::to_string(rec->MsgWParam));
      break;
    }
    default:
      break;
  }
}

// A dock site that logs its part of the protocol.
class TTestSite : public TCustomControl {
  KESTRANE_CLASS(TTestSite, TCustomControl)

 public:
  explicit TTestSite(TComponent* AOwner) : TCustomControl(AOwner) {
    SetDockSite(true);
    SetOnUnDock([this](TObject*, TControl* Client, TWinControl* NewTarget, bool&) {
      Log(NameOf(this) + " OnUnDock " + NameOf(Client) + "->" + NameOf(NewTarget));
    });
    SetOnDockDrop([this](TObject*, TDragDockObject* Source, Integer, Integer) {
      Log(NameOf(this) + " OnDockDrop " + NameOf(Source->Control()));
    });
  }
  bool Refuse = false;

  void WndProc(TMessage& Message) override {
    LogMessage(this, Message);
    TCustomControl::WndProc(Message);
  }

 protected:
  void DockOver(TDragDockObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) override {
    TCustomControl::DockOver(Source, X, Y, State, Accept);
    if (Refuse) Accept = false;
    if (State != dsDragMove) Log(NameOf(this) + " DockOver " + StateName(State) + (Accept ? "" : " refused"));
  }
  void DockDrop(TDragDockObject* Source, Integer X, Integer Y) override {
    Log(NameOf(this) + " DockDrop");
    TCustomControl::DockDrop(Source, X, Y);
  }
  void DoAddDockClient(TControl* Client, const TRect& ARect) override {
    Log(NameOf(this) + " DoAddDockClient " + NameOf(Client));
    TCustomControl::DoAddDockClient(Client, ARect);
  }
  void DoRemoveDockClient(TControl* Client) override {
    Log(NameOf(this) + " DoRemoveDockClient " + NameOf(Client) + " (parent " + NameOf(Client->Parent()) + ")");
    TCustomControl::DoRemoveDockClient(Client);
  }
};

// The floating host class of the tool in these scenarios.
class TTestFloatHost : public TCustomDockForm {
  KESTRANE_CLASS(TTestFloatHost, TCustomDockForm)

 public:
  explicit TTestFloatHost(TComponent* AOwner) : TCustomDockForm(AOwner) {
    SetName(u"Host");
    Log("Host created");
  }
  ~TTestFloatHost() override { Log("Host freed"); }

  void WndProc(TMessage& Message) override {
    LogMessage(this, Message);
    TCustomDockForm::WndProc(Message);
  }

 protected:
  void DoAddDockClient(TControl* Client, const TRect& ARect) override {
    Log("Host DoAddDockClient " + NameOf(Client));
    TCustomDockForm::DoAddDockClient(Client, ARect);
  }
  void DoRemoveDockClient(TControl* Client) override {
    Log("Host DoRemoveDockClient " + NameOf(Client) + " (parent " + NameOf(Client->Parent()) + ")");
    TCustomDockForm::DoRemoveDockClient(Client);
  }
};

// The dragged control.
class TTool : public TCustomControl {
  KESTRANE_CLASS(TTool, TCustomControl)

 public:
  explicit TTool(TComponent* AOwner, const char16_t* AName = u"Tool") : TCustomControl(AOwner) {
    SetName(AName);
    SetDragKind(dkDock);
    SetDragMode(dmAutomatic);
    SetFloatingDockSiteClass(TTestFloatHost::StaticClass());
    SetOnStartDock([](TObject*, TDragDockObject*&) { Log("Tool StartDock"); });
    SetOnEndDock([](TObject*, TObject* Target, Integer, Integer) { Log("Tool EndDock " + NameOf(Target)); });
    SetOnClick([](TObject*) { Log("Tool Click"); });
    SetOnMouseUp([](TObject*, TMouseButton, TShiftState, Integer, Integer) { Log("Tool MouseUp"); });
  }

  void WndProc(TMessage& Message) override {
    LogMessage(this, Message);
    TCustomControl::WndProc(Message);
  }
};

// A form at (100, 100) with site A on the left and site B on the right; the
// tool is docked in A.
class DragDockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TDesktop::Instance().Reset();
    Application()->Initialize();
    Application()->SetAutoDragDocking(true);
    Form = new TForm(nullptr);
    Form->SetName(u"Form");
    Form->SetBounds(100, 100, 600, 400);
    A = NewSite("A", Bounds(10, 10, 250, 300));
    B = NewSite("B", Bounds(300, 10, 250, 300));
    Tool = new TTool(Form);
    Tool->SetBounds(0, 0, 100, 60);
    Form->Show();
    EXPECT_TRUE(Tool->ManualDock(A));
    gLog = &Events;
  }

  void TearDown() override {
    gLog = nullptr;
    delete Form;
    for (Integer i = Application()->ComponentCount() - 1; i >= 0; --i) delete Application()->Components(i);
    TDesktop::Instance().Reset();
  }

  TTestSite* NewSite(const char* AName, TRect ABounds) {
    auto* site = new TTestSite(Form);
    site->SetName(Utf8ToString(AName));
    site->SetBoundsRect(ABounds);
    site->SetParent(Form);
    return site;
  }

  static TPoint Center(TControl* AControl) {
    return AControl->ClientToScreen({AControl->Width() / 2, AControl->Height() / 2});
  }
  static void MoveTo(TPoint P) { TDesktop::Instance().MouseMove(P.X, P.Y); }
  static void Press(TPoint P) {
    MoveTo(P);
    TDesktop::Instance().MouseDown(TMouseButton::mbLeft);
  }
  static void Release() { TDesktop::Instance().MouseUp(TMouseButton::mbLeft); }

  // Presses on the tool and moves well past the threshold, still over A.
  void StartDrag() {
    TPoint p = Center(Tool);
    Press(p);
    MoveTo({p.X + 20, p.Y + 20});
  }

  TForm* Form = nullptr;
  TTestSite* A = nullptr;
  TTestSite* B = nullptr;
  TTool* Tool = nullptr;
  TLog Events;
};

TEST_F(DragDockTest, ControlDraggedFromOneSiteToAnother) {
  ASSERT_EQ(Tool->HostDockSite(), A);
  ASSERT_EQ(Tool->Parent(), A);
  StartDrag();
  ASSERT_TRUE(Tool->Dragging());
  ASSERT_NE(GetCapture(), 0u);
  EXPECT_NE(GetCapture(), Tool->Handle());  // the drag object's own window holds it
  // The tool is A's only visible client: A is no target for it.
  EXPECT_EQ(CurrentDragObject()->DragTarget(), nullptr);
  MoveTo(Center(B));
  EXPECT_EQ(CurrentDragObject()->DragTarget(), B);
  MoveTo({Center(B).X + 5, Center(B).Y});
  // Where the tool would land shows as a frame window of the drag object's own.
  HWND frame = FindWindowW(u"TDockImage", u"");
  ASSERT_NE(frame, 0u);
  EXPECT_TRUE(IsWindowVisible(frame));
  TRect shown;
  GetWindowRect(frame, &shown);
  EXPECT_EQ(shown, static_cast<TDragDockObject*>(CurrentDragObject())->DockRect());
  EXPECT_TRUE(shown.Contains({Center(B).X + 5, Center(B).Y}));
  EXPECT_EQ(WindowFromPoint({Center(B).X + 5, Center(B).Y}), B->Handle());  // the frame lets the mouse through
  Application()->ProcessMessages();
  TDesktop::Instance().ComposeAll();
  EXPECT_EQ(TDesktop::Instance().PixelAt(shown.Left + 1, shown.Top + 1), 0xFF404040u);
  EXPECT_NE(TDesktop::Instance().PixelAt((shown.Left + shown.Right) / 2, (shown.Top + shown.Bottom) / 2),
            0xFFFF00FFu);  // the inside is cut out
  Release();
  EXPECT_FALSE(IsWindow(frame));
  EXPECT_EQ(Events, (TLog{"Tool StartDock", "B CM_DRAG enter", "B DockOver enter", "A OnUnDock Tool->B",
                          "A CM_UNDOCKCLIENT Tool", "B CM_DRAG leave", "B DockOver leave", "B CM_DRAG drop",
                          "B DockDrop", "B CM_DOCKCLIENT", "B DoAddDockClient Tool",
                          "A DoRemoveDockClient Tool (parent B)", "B OnDockDrop Tool", "Tool EndDock B"}));
  EXPECT_EQ(Tool->HostDockSite(), B);
  EXPECT_EQ(Tool->Parent(), B);
  EXPECT_EQ(A->DockClientCount(), 0);
  ASSERT_EQ(B->DockClientCount(), 1);
  EXPECT_EQ(B->DockClients(0), Tool);
  EXPECT_FALSE(Tool->Dragging());
  EXPECT_EQ(GetCapture(), 0u);
  EXPECT_EQ(CurrentDragObject(), nullptr);
}

TEST_F(DragDockTest, PressBelowTheThresholdStaysAClick) {
  Tool->SetDragMode(dmManual);
  Tool->SetOnMouseDown([](TObject* Sender, TMouseButton, TShiftState, Integer, Integer) {
    static_cast<TControl*>(Sender)->BeginDrag(false);
  });
  TPoint p = Center(Tool);
  Press(p);
  MoveTo({p.X + 3, p.Y - 4});  // the threshold is 4: not past it
  EXPECT_TRUE(Tool->Dragging());
  Release();
  EXPECT_EQ(Events, (TLog{"Tool StartDock", "Tool EndDock nil", "Tool Click", "Tool MouseUp"}));
  EXPECT_EQ(Tool->HostDockSite(), A);
  EXPECT_EQ(GetCapture(), 0u);
  // One pixel more and it is a drag.
  Events.clear();
  Press(p);
  MoveTo({p.X + 5, p.Y});
  Release();
  EXPECT_EQ(Events.front(), "Tool StartDock");
  EXPECT_EQ(std::count(Events.begin(), Events.end(), "Tool Click"), 0);
}

// Each way to cancel leaves everything as it was.
TEST_F(DragDockTest, CancelByEscAndByCaptureLoss) {
  struct TCase {
    const char* Name;
    void (*Cancel)(TForm*);
  };
  const TCase cases[] = {
      {"Esc", [](TForm*) { TDesktop::Instance().KeyDown(VK_ESCAPE); }},
      {"capture taken", [](TForm* F) { SetCapture(F->Handle()); }},
      {"cancel mode", [](TForm*) { TDesktop::Instance().CancelMode(); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Events.clear();
    TRect before = Tool->BoundsRect();
    StartDrag();
    MoveTo(Center(B));
    c.Cancel(Form);
    EXPECT_EQ(Events, (TLog{"Tool StartDock", "B CM_DRAG enter", "B DockOver enter", "B CM_DRAG leave",
                            "B DockOver leave", "B CM_DRAG cancel", "Tool EndDock nil"}));
    EXPECT_FALSE(Tool->Dragging());
    EXPECT_EQ(Tool->HostDockSite(), A);
    EXPECT_EQ(Tool->Parent(), A);
    EXPECT_EQ(Tool->BoundsRect(), before);
    ReleaseCapture();
    TDesktop::Instance().KeyUp(VK_ESCAPE);
    // The release that follows changes nothing.
    Events.clear();
    Release();
    EXPECT_TRUE(Events.empty());
  }
}

TEST_F(DragDockTest, DropOutsideAnySiteFloatsTheControlInItsHostClass) {
  Tool->SetUndockWidth(160);
  Tool->SetUndockHeight(90);
  StartDrag();
  TPoint drop{1200, 700};
  MoveTo(drop);
  TRect dockRect = static_cast<TDragDockObject*>(CurrentDragObject())->DockRect();
  EXPECT_EQ(dockRect.Width(), 160);
  EXPECT_EQ(dockRect.Height(), 90);
  EXPECT_TRUE(dockRect.Contains(drop));
  Release();
  EXPECT_EQ(Events, (TLog{"Tool StartDock", "A OnUnDock Tool->nil", "A CM_UNDOCKCLIENT Tool", "Tool CM_FLOAT",
                          "Host created", "Host CM_DRAG drop", "Host CM_DOCKCLIENT", "Host DoAddDockClient Tool",
                          "A DoRemoveDockClient Tool (parent Host)", "Tool EndDock Host"}));
  auto* host = dynamic_cast<TTestFloatHost*>(Tool->HostDockSite());
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(Tool->Floating());
  EXPECT_EQ(Tool->Parent(), host);
  EXPECT_EQ(host->Owner(), Application());
  EXPECT_TRUE(host->Showing());
  // The host's window goes where the dock rectangle was, its client area as large.
  EXPECT_EQ(host->Left(), dockRect.Left);
  EXPECT_EQ(host->Top(), dockRect.Top);
  EXPECT_EQ(host->ClientWidth(), 160);
  EXPECT_EQ(Tool->BoundsRect(), Bounds(0, 0, 160, 90));

  // Dragged back into a site, the empty host goes once the queue is handled.
  Events.clear();
  TPoint p = Center(Tool);
  Press(p);
  MoveTo({p.X + 20, p.Y});
  MoveTo(Center(B));
  Release();
  EXPECT_EQ(Tool->HostDockSite(), B);
  EXPECT_FALSE(Tool->Floating());
  EXPECT_EQ(Events.back(), "Host freed");
  EXPECT_NE(std::find(Events.begin(), Events.end(), "Host DoRemoveDockClient Tool (parent B)"), Events.end());
}

TEST_F(DragDockTest, CtrlHeldTurnsDockingOffAndAutoDragDockingReversesIt) {
  StartDrag();
  MoveTo(Center(B));
  EXPECT_EQ(CurrentDragObject()->DragTarget(), B);
  TDesktop::Instance().KeyDown(VK_CONTROL);
  EXPECT_EQ(CurrentDragObject()->DragTarget(), nullptr);  // at once, without a move
  TDesktop::Instance().KeyUp(VK_CONTROL);
  EXPECT_EQ(CurrentDragObject()->DragTarget(), B);
  Application()->SetAutoDragDocking(false);
  MoveTo({Center(B).X, Center(B).Y + 3});
  EXPECT_EQ(CurrentDragObject()->DragTarget(), nullptr);
  TDesktop::Instance().KeyDown(VK_CONTROL);
  EXPECT_EQ(CurrentDragObject()->DragTarget(), B);
  Release();
  TDesktop::Instance().KeyUp(VK_CONTROL);
  EXPECT_EQ(Tool->HostDockSite(), B);
}

LRESULT TransparentProc(HWND AHandle, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
  if (AMsg == WM_NCHITTEST) return HTTRANSPARENT;
  return DefWindowProcW(AHandle, AMsg, AWParam, ALParam);
}

TEST_F(DragDockTest, TransparentWindowOverTheTargetDoesNotBlockIt) {
  WNDCLASSW wc;
  wc.lpfnWndProc = TransparentProc;
  wc.lpszClassName = u"Overlay";
  RegisterClassW(wc);
  TPoint o = B->ClientToScreen({0, 0});
  TRect b = Bounds(o.X, o.Y, B->Width(), B->Height());
  HWND overlay = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, u"Overlay", u"", WS_POPUP | WS_VISIBLE, b.Left,
                                 b.Top, b.Width(), b.Height(), 0);
  ASSERT_NE(overlay, 0u);
  EXPECT_EQ(WindowFromPoint(Center(B)), B->Handle());
  StartDrag();
  MoveTo(Center(B));
  EXPECT_EQ(CurrentDragObject()->DragTarget(), B);
  Release();
  EXPECT_EQ(Tool->HostDockSite(), B);
  DestroyWindow(overlay);
}

TEST_F(DragDockTest, RefusedSites) {
  // An OnDockOver veto: the drop is cancelled and the tool stays.
  B->SetOnDockOver([](TObject*, TDragDockObject*, Integer, Integer, TDragState, bool& Accept) { Accept = false; });
  StartDrag();
  MoveTo(Center(B));
  Release();
  // The old host is asked before the target's last word, as the drop begins.
  EXPECT_EQ(Events, (TLog{"Tool StartDock", "B CM_DRAG enter", "B DockOver enter refused", "A OnUnDock Tool->B",
                          "A CM_UNDOCKCLIENT Tool", "B CM_DRAG leave", "B DockOver leave refused", "B CM_DRAG cancel",
                          "Tool EndDock nil"}));
  EXPECT_EQ(Tool->HostDockSite(), A);

  // The only visible client dropped on its own site: no target there, it floats.
  Events.clear();
  StartDrag();
  MoveTo({Center(A).X, Center(A).Y + 30});
  EXPECT_EQ(CurrentDragObject()->DragTarget(), nullptr);
  Release();
  EXPECT_EQ(Events[1], "A OnUnDock Tool->nil");
  EXPECT_TRUE(Tool->Floating());

  // OnGetSiteInfo can refuse too.
  Events.clear();
  B->SetOnDockOver(nullptr);
  B->SetOnGetSiteInfo([](TObject*, TControl*, TRect&, TPoint, bool& CanDock) { CanDock = false; });
  TPoint p = Center(Tool);
  Press(p);
  MoveTo({p.X + 20, p.Y});
  MoveTo(Center(B));
  EXPECT_NE(CurrentDragObject()->DragTarget(), B);
  TDesktop::Instance().KeyDown(VK_ESCAPE);
  TDesktop::Instance().KeyUp(VK_ESCAPE);
}

TEST_F(DragDockTest, HostSiteFreedWhileAClientIsDocked) {
  // A second client keeps A a target for the tool once it has left.
  auto* other = new TTool(Form, u"Other");
  other->SetBounds(0, 0, 50, 50);
  ASSERT_TRUE(other->ManualDock(B));
  Events.clear();
  delete B;  // the client goes with its site
  B = nullptr;
  EXPECT_TRUE(Events.empty());
  // Where B was is nothing to dock to now.
  StartDrag();
  MoveTo({400 + 100 + 20, 200});
  EXPECT_EQ(CurrentDragObject()->DragTarget(), nullptr);
  TDesktop::Instance().KeyDown(VK_ESCAPE);
  TDesktop::Instance().KeyUp(VK_ESCAPE);

  // A host freed in the middle of a drag over it is forgotten as a target.
  auto* c = NewSite("C", Bounds(300, 10, 250, 300));
  StartDrag();
  MoveTo(Center(c));
  EXPECT_EQ(CurrentDragObject()->DragTarget(), c);
  delete c;
  EXPECT_EQ(CurrentDragObject()->DragTarget(), nullptr);
  Release();
  EXPECT_TRUE(Tool->Floating());
}

// The dragged control freed in the middle of a drag: the drag ends, and the
// site under it hears of the cancel, so it can take down what it showed.
TEST_F(DragDockTest, DraggedControlFreedMidDragCancelsAtTheTarget) {
  StartDrag();
  MoveTo(Center(B));
  MoveTo({Center(B).X + 5, Center(B).Y});
  HWND frame = FindWindowW(u"TDockImage", u"");
  ASSERT_TRUE(frame && IsWindowVisible(frame));
  Events.clear();
  delete Tool;
  Tool = nullptr;
  EXPECT_EQ(Events, (TLog{"B CM_DRAG cancel"}));
  EXPECT_EQ(CurrentDragObject(), nullptr);
  EXPECT_EQ(GetCapture(), 0u);
  EXPECT_FALSE(IsWindow(frame));
  Events.clear();
  Release();
  EXPECT_TRUE(Events.empty());
}

TEST_F(DragDockTest, ClientTextAndVisibilityReachTheHost) {
  Tool->SetCaption(u"Tool box");
  Tool->Hide();
  Tool->Show();
  EXPECT_EQ(Events,
            (TLog{"A CM_DOCKNOTIFICATION WM_SETTEXT Tool 'Tool box'", "A CM_DOCKNOTIFICATION CM_VISIBLECHANGED Tool 0",
                  "A CM_DOCKNOTIFICATION CM_VISIBLECHANGED Tool 1"}));
  // Not while the control is dragged, nor once it has left.
  Events.clear();
  Tool->SetHostDockSite(nullptr);
  EXPECT_EQ(Tool->HostDockSite(), nullptr);
  EXPECT_EQ(Tool->Parent(), A);  // detached, not floated
  Events.clear();
  Tool->SetCaption(u"Other");
  EXPECT_TRUE(Events.empty());
}

TEST_F(DragDockTest, ManualDockAsksTheOldHostAndManualFloatMakesAHost) {
  A->SetOnUnDock([](TObject*, TControl*, TWinControl*, bool& Allow) { Allow = false; });
  EXPECT_FALSE(Tool->ManualDock(B));
  EXPECT_EQ(Tool->HostDockSite(), A);
  A->SetOnUnDock(nullptr);
  EXPECT_TRUE(Tool->ManualDock(B));
  EXPECT_EQ(Tool->HostDockSite(), B);
  EXPECT_TRUE(Tool->ManualFloat(Bounds(700, 500, 120, 80)));
  auto* host = dynamic_cast<TTestFloatHost*>(Tool->HostDockSite());
  ASSERT_NE(host, nullptr);
  EXPECT_EQ((TPoint{host->Left(), host->Top()}), (TPoint{700, 500}));
  EXPECT_EQ(host->ClientHeight(), 80);
  EXPECT_EQ(Tool->Width(), 120);
}

// A plain drag (dkDrag) starts at the press of a dmAutomatic control and
// finds its target among the controls under the cursor, windowless ones too.
TEST_F(DragDockTest, PlainDragAndDrop) {
  auto* item = new TTool(Form, u"Item");
  item->SetDragKind(dkDrag);
  item->SetBounds(20, 320, 60, 30);
  item->SetParent(Form);
  item->SetOnEndDrag([](TObject*, TObject* Target, Integer X, Integer Y) {
    Log("Item EndDrag " + NameOf(Target) + " " + std::to_string(X) + "," + std::to_string(Y));
  });
  B->SetOnDragOver([](TObject*, TObject* Source, Integer, Integer, TDragState State, bool& Accept) {
    if (State != dsDragMove) Log(std::string("B OnDragOver ") + StateName(State));
    Accept = dynamic_cast<TDragControlObject*>(Source) != nullptr;
  });
  B->SetOnDragDrop([](TObject*, TObject* Source, Integer X, Integer Y) {
    Log("B OnDragDrop " + NameOf(static_cast<TDragControlObject*>(Source)->Control()) + " " + std::to_string(X) + "," +
        std::to_string(Y));
  });
  Press(Center(item));
  EXPECT_TRUE(item->Dragging());   // at once
  EXPECT_EQ(GetCursor(), IDC_NO);  // nothing takes it where it is
  TPoint over = B->ClientToScreen({30, 40});
  MoveTo(over);
  EXPECT_EQ(GetCursor(), IDC_DRAG);  // a cursor of its own
  Release();
  // The item itself is the first control under the cursor (it takes nothing).
  EXPECT_EQ(Events, (TLog{"Item CM_DRAG find", "Item CM_DRAG enter", "B CM_DRAG find", "Item CM_DRAG leave",
                          "B CM_DRAG enter", "B OnDragOver enter", "B CM_DRAG leave", "B OnDragOver leave",
                          "B CM_DRAG drop", "B OnDragDrop Item 30,40", "Item EndDrag B 30,40"}));
  EXPECT_EQ(item->Parent(), Form);  // a plain drag moves nothing by itself
  EXPECT_EQ(GetCapture(), 0u);
}

}  // namespace
}  // namespace kestrane

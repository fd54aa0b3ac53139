// Mouse enter and leave, key reflection, focus order, anchors and
// constraints, and the forms' own painting, activation messages and
// no-activate show, on the headless desktop.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/Text.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/Themes.h"
#include "platform/win/Desktop.h"

namespace kestrane {
namespace {

using TLog = std::vector<std::string>;

// Logs use component names, with "nil" for a null component.
std::string NameOf(const TComponent* AComponent) { return AComponent ? StringToUtf8(AComponent->Name()) : "nil"; }

// A windowed control that logs mouse enter/leave and key messages.
class TLogBox : public TCustomControl {
  KESTRANE_CLASS(TLogBox, TCustomControl)

 public:
  // Owned by the form but parented as given, so boxes can nest under one owner; csAcceptsControls
  // lets other controls be parented to this one.
  TLogBox(TComponent* AOwner, TWinControl* AParent, const char* AName, TRect ABounds, TLog* ALog)
      : TCustomControl(AOwner), Log(ALog) {
    FControlStyle.Include(csAcceptsControls);
    SetName(Utf8ToString(AName));
    SetBoundsRect(ABounds);
    SetParent(AParent);
    SetOnMouseEnter([this](TObject*) { Log->push_back(NameOf(this) + " enter"); });
    SetOnMouseLeave([this](TObject*) { Log->push_back(NameOf(this) + " leave"); });
    SetOnKeyDown([this](TObject*, WORD&, TShiftState) { Log->push_back(NameOf(this) + " KeyDown"); });
  }
  TLog* Log;
  bool EatKeys = false;

  // Logs CN_KEYDOWN before the base handling. Afterwards, with EatKeys set, it answers 1, and the
  // test below shows that no OnKeyDown follows.
  void WndProc(TMessage& Message) override {
    if (Message.Msg == CN_KEYDOWN) Log->push_back(NameOf(this) + " CN_KEYDOWN");
    TCustomControl::WndProc(Message);
    if (Message.Msg == CN_KEYDOWN && EatKeys) Message.Result = 1;
  }
};

// A windowless counterpart of TLogBox that logs only enter and leave, so moves between a child
// window and a graphic control can be seen.
class TLogSpot : public TGraphicControl {
  KESTRANE_CLASS(TLogSpot, TGraphicControl)

 public:
  TLogSpot(TComponent* AOwner, TWinControl* AParent, const char* AName, TRect ABounds, TLog* ALog)
      : TGraphicControl(AOwner) {
    SetName(Utf8ToString(AName));
    SetBoundsRect(ABounds);
    SetParent(AParent);
    SetOnMouseEnter([this, ALog](TObject*) { ALog->push_back(NameOf(this) + " enter"); });
    SetOnMouseLeave([this, ALog](TObject*) { ALog->push_back(NameOf(this) + " leave"); });
  }
};

class ControlInputTest : public ::testing::Test {
 protected:
  // Resets the headless desktop and initialises the application before each test, so windows,
  // focus and mouse state do not carry over.
  void SetUp() override {
    TDesktop::Instance().Reset();
    Application()->Initialize();
  }
  void TearDown() override {
    // Deletes every form the screen lists, last index first, which stays valid if each deletion
    // takes its form off the list.
    for (Integer i = Screen()->FormCount() - 1; i >= 0; --i) delete Screen()->Forms(i);
    TDesktop::Instance().Reset();
  }
  // Each form sits at screen 100,100 with size 400x300; enter and leave are logged only when a log
  // is passed.
  TForm* NewForm(const char* AName, TLog* ALog = nullptr) {
    auto* f = new TForm(nullptr);
    f->SetName(Utf8ToString(AName));
    f->SetBounds(100, 100, 400, 300);
    if (ALog) {
      f->SetOnMouseEnter([f, ALog](TObject*) { ALog->push_back(NameOf(f) + " enter"); });
      f->SetOnMouseLeave([f, ALog](TObject*) { ALog->push_back(NameOf(f) + " leave"); });
    }
    return f;
  }
  // Converts the client point to the screen and moves the desktop mouse there, which raises the
  // enter and leave events.
  static void MoveTo(TControl* AControl, TPoint AClient) {
    TPoint p = AControl->ClientToScreen(AClient);
    TDesktop::Instance().MouseMove(p.X, p.Y);
  }
};

TEST_F(ControlInputTest, EnterAndLeaveFollowTheMouseAcrossNestedControls) {
  TLog log;
  TForm* form = NewForm("Form", &log);
  auto* p = new TLogBox(form, form, "P", Bounds(10, 10, 200, 150), &log);
  auto* w = new TLogBox(form, p, "W", Bounds(10, 10, 60, 40), &log);
  auto* g = new TLogSpot(form, p, "G", Bounds(100, 10, 60, 40), &log);
  form->Show();
  // Starts with the mouse outside the form and an empty log, so the first move shows the whole
  // enter chain.
  TDesktop::Instance().MouseMove(5, 5);  // the bare desktop
  log.clear();

  // Entering a nested control enters each ancestor first, outermost first; MouseControl is the
  // innermost control under the mouse.
  MoveTo(p, {150, 100});
  EXPECT_EQ(log, (TLog{"Form enter", "P enter"}));
  EXPECT_EQ(MouseControl(), p);
  log.clear();
  MoveTo(w, {5, 5});
  EXPECT_EQ(log, (TLog{"W enter"}));
  log.clear();
  MoveTo(g, {5, 5});  // from a child window to a windowless sibling
  // Between siblings only the old one is left; their parent P hears nothing.
  EXPECT_EQ(log, (TLog{"W leave", "G enter"}));
  EXPECT_EQ(MouseControl(), g);
  log.clear();
  MoveTo(form, {300, 250});
  // Going back to the form's own area leaves the inner controls, innermost first.
  EXPECT_EQ(log, (TLog{"G leave", "P leave"}));
  log.clear();
  MoveTo(w, {5, 5});
  log.clear();
  TDesktop::Instance().MouseMove(1500, 900);  // off the form altogether
  // Leaving the form altogether leaves every level, innermost first, and MouseControl becomes
  // null.
  EXPECT_EQ(log, (TLog{"W leave", "P leave", "Form leave"}));
  EXPECT_EQ(MouseControl(), nullptr);

  // A control that goes while the mouse is over it hears nothing more.
  MoveTo(w, {5, 5});
  log.clear();
  // W is deleted while under the mouse; the next move logs no leave for it and no enter for P,
  // which the mouse never left.
  delete w;
  MoveTo(p, {150, 100});
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(MouseControl(), p);
}

TEST_F(ControlInputTest, KeysReachTheFocusedControlAsCNKeyDownFirst) {
  TLog log;
  TForm* form = NewForm("Form");
  auto* a = new TLogBox(form, form, "A", Bounds(10, 10, 100, 40), &log);
  auto* holder = new TLogBox(form, form, "Holder", Bounds(10, 100, 100, 40), &log);
  form->Show();
  a->SetFocus();
  TDesktop::Instance().KeyDown('K');
  // The focused control gets the key first as CN_KEYDOWN, then its OnKeyDown handler runs.
  EXPECT_EQ(log, (TLog{"A CN_KEYDOWN", "A KeyDown"}));
  // A non-zero answer eats the key.
  log.clear();
  a->EatKeys = true;
  TDesktop::Instance().KeyDown('K');
  EXPECT_EQ(log, (TLog{"A CN_KEYDOWN"}));
  a->EatKeys = false;
  // The capture holder sees it first.
  log.clear();
  // While Holder has the mouse capture the CN_KEYDOWN goes to it, yet OnKeyDown still fires on A,
  // the focused control.
  holder->SetMouseCapture(true);
  TDesktop::Instance().KeyDown('K');
  EXPECT_EQ(log, (TLog{"Holder CN_KEYDOWN", "A KeyDown"}));
  holder->SetMouseCapture(false);
  TDesktop::Instance().KeyUp('K');
}

TEST_F(ControlInputTest, FocusOrderEnterAndExit) {
  TLog log;
  TForm* form = NewForm("Form");
  auto* a = new TLogBox(form, form, "A", Bounds(10, 10, 100, 40), &log);
  auto* b = new TLogBox(form, form, "B", Bounds(10, 60, 100, 40), &log);
  auto* c = new TLogBox(form, form, "C", Bounds(10, 110, 100, 40), &log);
  for (TWinControl* x : {static_cast<TWinControl*>(a), static_cast<TWinControl*>(b), static_cast<TWinControl*>(c)}) {
    x->SetTabStop(true);
    x->SetOnEnter([x, &log](TObject*) { log.push_back(NameOf(x) + " OnEnter"); });
    x->SetOnExit([x, &log](TObject*) { log.push_back(NameOf(x) + " OnExit"); });
  }
  // Tab orders follow creation, 0, 1 and 2; moving C to 0 moves A and B up by one.
  EXPECT_EQ(a->TabOrder(), 0);
  EXPECT_EQ(c->TabOrder(), 2);
  c->SetTabOrder(0);
  EXPECT_EQ(c->TabOrder(), 0);
  EXPECT_EQ(a->TabOrder(), 1);
  EXPECT_EQ(b->TabOrder(), 2);
  form->Show();
  form->SelectFirst();
  // SelectFirst picks the lowest tab order, now C.
  EXPECT_EQ(form->ActiveControl(), c);
  // Searching forward from C gives A; with the second argument false the search goes backward and
  // wraps round to B.
  EXPECT_EQ(form->FindNextControl(c, true, true, false), a);
  EXPECT_EQ(form->FindNextControl(c, false, true, false), b);  // wraps round
  a->SetTabStop(false);
  EXPECT_EQ(form->FindNextControl(c, true, true, false), b);
  // With the third argument false tab stops are ignored, so A is found though it is no longer a
  // tab stop.
  EXPECT_EQ(form->FindNextControl(c, true, false, false), a);
  log.clear();
  // SelectNext fires the leaving control's OnExit before the new control's OnEnter.
  form->SelectNext(c, true, true);
  EXPECT_EQ(log, (TLog{"C OnExit", "B OnEnter"}));
  EXPECT_EQ(form->ActiveControl(), b);
  b->SetEnabled(false);
  // A is no tab stop and B is disabled, so nothing but C qualifies and the search gives null.
  EXPECT_EQ(form->FindNextControl(c, true, true, false), nullptr);
}

TEST_F(ControlInputTest, AnchorsAndConstraintsHoldWhenTheParentResizes) {
  TLog log;
  TForm* form = NewForm("Form");
  auto* parent = new TLogBox(form, form, "P", Bounds(0, 0, 300, 200), &log);
  auto* right = new TLogBox(form, parent, "R", Bounds(200, 10, 80, 30), &log);
  right->SetAnchors({akTop, akRight});
  auto* stretch = new TLogBox(form, parent, "S", Bounds(10, 50, 270, 140), &log);
  stretch->SetAnchors({akLeft, akTop, akRight, akBottom});
  auto* fixed = new TLogBox(form, parent, "F", Bounds(10, 10, 50, 30), &log);
  // The parent grows by 100x60. R, anchored right, moves 100 to keep its right gap. S, anchored on
  // all sides, grows by the same amounts. F keeps its place.
  parent->SetBounds(0, 0, 400, 260);
  EXPECT_EQ(right->BoundsRect(), Bounds(300, 10, 80, 30));
  EXPECT_EQ(stretch->BoundsRect(), Bounds(10, 50, 370, 200));
  EXPECT_EQ(fixed->BoundsRect(), Bounds(10, 10, 50, 30));

  stretch->Constraints()->SetMaxWidth(300);
  // A new constraint applies at once to the current size: width 370 drops to 300, and height 200
  // rises to 220.
  EXPECT_EQ(stretch->Width(), 300);  // at once
  stretch->Constraints()->SetMinHeight(220);
  EXPECT_EQ(stretch->Height(), 220);
  // SetBounds is clamped too: width 20 is allowed, but height 20 rises to the minimum 220.
  stretch->SetBounds(10, 50, 20, 20);
  EXPECT_EQ(stretch->BoundsRect(), Bounds(10, 50, 20, 220));
  stretch->Constraints()->SetMinWidth(400);  // a maximum below the minimum goes up to it
  EXPECT_EQ(stretch->Constraints()->MaxWidth(), 400);
  EXPECT_EQ(stretch->Width(), 400);
}

TEST_F(ControlInputTest, FormSizeLoopKeepsToTheConstraints) {
  TForm* form = NewForm("Form");
  form->Constraints()->SetMinWidth(300);
  form->Constraints()->SetMinHeight(200);
  form->Show();
  auto& d = TDesktop::Instance();
  // At 100 + 400 - 1 and 100 + 300 - 1 this is the bottom-right pixel; the drag toward 150,150
  // would shrink the form far below its minimum, and the size loop stops at 300x200.
  d.MouseMove(499, 399);  // the bottom-right corner
  d.MouseDown(TMouseButton::mbLeft);
  d.MouseMove(150, 150);
  d.MouseUp(TMouseButton::mbLeft);
  EXPECT_EQ(form->Width(), 300);
  EXPECT_EQ(form->Height(), 200);
  // A direct SetBounds keeps to the same minimums.
  form->SetBounds(100, 100, 50, 50);
  EXPECT_EQ(form->BoundsRect(), Bounds(100, 100, 300, 200));
}

class TPaintForm : public TForm {
  KESTRANE_CLASS(TPaintForm, TForm)

 public:
  explicit TPaintForm(TComponent* AOwner) : TForm(AOwner) {}
  bool NoActivate = false;

 protected:
  // With NoActivate the window is first shown by SW_SHOWNOACTIVATE, so it becomes visible without
  // taking activation from the current form.
  void DoShow() override {
    if (NoActivate) ShowWindow(Handle(), SW_SHOWNOACTIVATE);
    TForm::DoShow();
  }
};

TEST_F(ControlInputTest, FormPaintsItsClientAreaOnItsCanvas) {
  auto* form = new TPaintForm(nullptr);
  form->SetBounds(100, 100, 300, 200);
  int paints = 0;
  // Paints through the form's canvas; Sender is the form itself.
  form->SetOnPaint([&](TObject* Sender) {
    ++paints;
    TCanvas* c = static_cast<TCustomForm*>(Sender)->Canvas();
    c->Brush()->SetColor(clRed);
    c->FillRect(Bounds(10, 10, 50, 40));
  });
  form->Show();
  Application()->ProcessMessages();
  EXPECT_GE(paints, 1);
  // (20,20) lies inside the red rectangle spanning 10..60 by 10..50; (100,100) lies outside it.
  TPoint inside = form->ClientToScreen({20, 20}), outside = form->ClientToScreen({100, 100});
  TDesktop::Instance().ComposeAll();
  EXPECT_EQ(TDesktop::Instance().PixelAt(inside.X, inside.Y), 0xFFFF0000u);
  EXPECT_NE(TDesktop::Instance().PixelAt(outside.X, outside.Y), 0xFFFF0000u);
  // Outside a paint the canvas draws on the window straight away.
  form->Canvas()->Brush()->SetColor(clBlue);
  form->Canvas()->FillRect(Bounds(100, 100, 10, 10));
  TDesktop::Instance().ComposeAll();
  // outside + 2 lies inside the blue square drawn at 100..110.
  EXPECT_EQ(TDesktop::Instance().PixelAt(outside.X + 2, outside.Y + 2), 0xFF0000FFu);
}

TEST_F(ControlInputTest, FormShownWithoutActivationStaysInactive) {
  TForm* main = NewForm("Main");
  main->Show();
  // A form shown normally becomes the active window.
  ASSERT_EQ(GetActiveWindow(), main->Handle());
  auto* tool = new TPaintForm(nullptr);
  tool->SetBounds(600, 100, 200, 150);
  tool->NoActivate = true;
  tool->Show();
  EXPECT_TRUE(IsWindowVisible(tool->Handle()));
  EXPECT_EQ(GetActiveWindow(), main->Handle());
  EXPECT_FALSE(tool->Active());
  tool->Hide();
  tool->NoActivate = false;
  // Shown again with activation, the tool form takes the active window.
  tool->Show();
  EXPECT_EQ(GetActiveWindow(), tool->Handle());
}

TEST_F(ControlInputTest, ActivationMessagesReachAThreadHook) {
  TLog log;
  TForm* f1 = NewForm("F1");
  TForm* f2 = NewForm("F2");
  f2->SetLeft(600);
  HHOOK hook = 0;
  // A thread WH_CALLWNDPROCRET hook sees each message after the window procedure returns. It logs
  // only CM_ACTIVATE and CM_DEACTIVATE and passes every message on. The lambda captures hook by
  // reference, so it uses the handle assigned after SetWindowsHookExW returns.
  hook = SetWindowsHookExW(
      WH_CALLWNDPROCRET,
      [&](int Code, WPARAM WParam, LPARAM LParam) -> LRESULT {
        auto* c = reinterpret_cast<CWPRETSTRUCT*>(LParam);
        if (Code == HC_ACTION && (c->message == CM_ACTIVATE || c->message == CM_DEACTIVATE))
          log.push_back(NameOf(FindControl(c->hwnd)) + (c->message == CM_ACTIVATE ? " CM_ACTIVATE" : " CM_DEACTIVATE"));
        return CallNextHookEx(hook, Code, WParam, LParam);
      },
      nullptr, GetCurrentThreadId());
  f1->Show();
  f2->Show();
  f1->SetFocus();
  // Each show deactivates the form shown before and activates the new one; SetFocus on F1 switches
  // back the same way.
  EXPECT_EQ(log, (TLog{"F1 CM_ACTIVATE", "F1 CM_DEACTIVATE", "F2 CM_ACTIVATE", "F2 CM_DEACTIVATE", "F1 CM_ACTIVATE"}));
  UnhookWindowsHookEx(hook);
  // HintCancelCount counts CancelHint calls, so one call gives 1.
  Application()->CancelHint();
  EXPECT_EQ(Application()->HintCancelCount(), 1);
}

TEST_F(ControlInputTest, PublishedPropertiesOfFormDescriptionsAreStoredAndAct) {
  TLog log;
  TForm* form = NewForm("Form");
  auto* box = new TLogBox(form, form, "Box", Bounds(10, 10, 100, 40), &log);
  auto* inner = new TLogBox(form, box, "Inner", Bounds(0, 0, 10, 10), &log);
  // BiDiMode is not stored while it follows the parent. Setting it clears ParentBiDiMode and makes
  // it stored, and Inner, still following its parent, takes the new mode.
  EXPECT_FALSE(IsStoredProp(box, u"BiDiMode"));
  SetEnumProp(box, u"BiDiMode", u"bdRightToLeft");
  EXPECT_EQ(box->BiDiMode(), bdRightToLeft);
  EXPECT_FALSE(box->ParentBiDiMode());
  EXPECT_TRUE(IsStoredProp(box, u"BiDiMode"));
  EXPECT_EQ(inner->BiDiMode(), bdRightToLeft);  // follows its parent
  // ShowHint set on Box passes to Inner, whose ParentShowHint stays at its default.
  SetOrdProp(box, u"ShowHint", 1);
  EXPECT_TRUE(inner->ShowHint());
  EXPECT_TRUE(IsDefaultPropValue(inner, GetPropInfo(inner, u"ParentShowHint")));
  SetStrProp(box, u"Hint", u"Tip");
  EXPECT_EQ(box->Hint(), u"Tip");
  SetOrdProp(box, u"ParentBackground", 1);
  EXPECT_TRUE(box->ControlStyle().Contains(csParentBackground));
  // Set properties are written as their bit mask through the ordinal interface, widened to Int64.
  SetOrdProp(box, u"Anchors", Int64(TAnchors{akLeft, akRight}.Bits()));
  EXPECT_EQ(box->Anchors(), (TAnchors{akLeft, akRight}));
  // Constraints is an object property; writing MaxWidth through it clamps Box's width of 100 to 60
  // at once.
  auto* constraints = dynamic_cast<TSizeConstraints*>(GetObjectProp(box, u"Constraints"));
  ASSERT_NE(constraints, nullptr);
  SetOrdProp(constraints, u"MaxWidth", 60);
  EXPECT_EQ(box->Width(), 60);
  SetEnumProp(box, u"DragKind", u"dkDock");
  SetEnumProp(box, u"DragMode", u"dmAutomatic");
  EXPECT_EQ(box->DragKind(), dkDock);
  EXPECT_EQ(box->DragMode(), dmAutomatic);
  SetOrdProp(box, u"TabOrder", 0);
  SetOrdProp(box, u"TabStop", 1);
  EXPECT_TRUE(box->TabStop());
}

class TMyFormHook : public TFormStyleHook {
  KESTRANE_CLASS(TMyFormHook, TFormStyleHook)

 public:
  explicit TMyFormHook(TControl* AControl) : TFormStyleHook(AControl) {}
};

class TMyForm : public TForm {
  KESTRANE_CLASS(TMyForm, TForm)

 public:
  explicit TMyForm(TComponent* AOwner) : TForm(AOwner) {}
};

class TMyDerivedForm : public TMyForm {
  KESTRANE_CLASS(TMyDerivedForm, TMyForm)

 public:
  explicit TMyDerivedForm(TComponent* AOwner) : TMyForm(AOwner) {}
};

TEST(StyleHooksTest, RegistryAcceptsRegistrationsForAClassAndItsDescendants) {
  TStyleEngine* engine = TStyleManager::Engine();
  engine->RegisterStyleHook(TMyForm::StaticClass(), TMyFormHook::StaticClass());
  // Registering the same pair twice raises EInvalidOperation, and so does registering a form class
  // as the hook.
  EXPECT_THROW(engine->RegisterStyleHook(TMyForm::StaticClass(), TMyFormHook::StaticClass()), EInvalidOperation);
  EXPECT_THROW(engine->RegisterStyleHook(TMyForm::StaticClass(), TForm::StaticClass()), EInvalidOperation);
  // A hook registered for TMyForm is found for its descendant TMyDerivedForm but not for its
  // ancestor TForm.
  EXPECT_EQ(engine->HookClasses(TMyDerivedForm::StaticClass()), (std::vector<TClass>{TMyFormHook::StaticClass()}));
  EXPECT_TRUE(engine->HookClasses(TForm::StaticClass()).empty());
  engine->UnRegisterStyleHook(TMyForm::StaticClass(), TMyFormHook::StaticClass());
  engine->UnRegisterStyleHook(TMyForm::StaticClass(), TMyFormHook::StaticClass());  // unknown: ignored
  EXPECT_TRUE(engine->HookClasses(TMyDerivedForm::StaticClass()).empty());
}

// Stands in for a form designer: takes every mouse message it is offered.
class TTestDesigner : public IDesignerHook {
 public:
  TLog Log;
  Integer ModifiedCount = 0;
  void Modified() override { ++ModifiedCount; }
  // Takes only left-button down and up messages, logging the control they were sent to; it returns
  // false for the rest, which then go on as usual.
  bool IsDesignMsg(TControl* Sender, TMessage& Message) override {
    if (Message.Msg != WM_LBUTTONDOWN && Message.Msg != WM_LBUTTONUP) return false;
    Log.push_back(NameOf(Sender) + (Message.Msg == WM_LBUTTONDOWN ? " down" : " up"));
    return true;
  }
};

// Answers the design hit test for points in its left half.
class THalfBox : public TLogBox {
  KESTRANE_CLASS(THalfBox, TLogBox)

 public:
  THalfBox(TComponent* AOwner, TWinControl* AParent, const char* AName, TRect ABounds, TLog* ALog)
      : TLogBox(AOwner, AParent, AName, ABounds, ALog) {}
  // Answers CM_DESIGNHITTEST with 1 for X below half the width (below 50 for a 100-wide box); the
  // test below shows such a point keeps its mouse input at design time.
  void WndProc(TMessage& Message) override {
    if (Message.Msg == CM_DESIGNHITTEST) {
      Message.Result = PointFromLParam(Message.LParam).X < Width() / 2 ? 1 : 0;
      return;
    }
    TLogBox::WndProc(Message);
  }
};

TEST_F(ControlInputTest, DesignTimeMessagesGoToTheFormsDesigner) {
  TLog log;
  TForm* form = NewForm("Form");
  auto* box = new THalfBox(form, form, "Box", Bounds(10, 10, 100, 40), &log);
  box->SetOnMouseDown([&](TObject*, TMouseButton, TShiftState, Integer, Integer) { log.push_back("Box MouseDown"); });
  form->Show();
  EXPECT_EQ(form->Designer(), nullptr);  // a running program has none
  TTestDesigner designer;
  form->SetDesigner(&designer);
  // Not designing yet: the designer is not asked.
  TPoint right = box->ClientToScreen({80, 20}), left = box->ClientToScreen({10, 20});
  // The mouse is moved there first and the log cleared, so the click's log holds only MouseDown.
  TDesktop::Instance().MouseMove(right.X, right.Y);
  log.clear();
  TDesktop::Instance().Click(right.X, right.Y);
  EXPECT_EQ(log, (TLog{"Box MouseDown"}));
  EXPECT_TRUE(designer.Log.empty());

  form->SetDesigning(true);
  // SetDesigning also puts csDesigning on the form's children.
  EXPECT_TRUE(box->ComponentState().Contains(csDesigning));
  log.clear();
  TDesktop::Instance().Advance(1000);  // no double click
  // At x = 80, in the right half, the hit test answers 0, so the designer takes both messages and
  // OnMouseDown does not fire.
  TDesktop::Instance().Click(right.X, right.Y);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(designer.Log, (TLog{"Box down", "Box up"}));
  // Where the control answers the design hit test, the mouse is its own.
  designer.Log.clear();
  TDesktop::Instance().Advance(1000);
  // At x = 10 the hit test answers 1, so the control keeps the mouse and OnMouseDown fires.
  TDesktop::Instance().Click(left.X, left.Y);
  EXPECT_EQ(log, (TLog{"Box MouseDown"}));
  EXPECT_TRUE(designer.Log.empty());
  form->Designer()->Modified();
  EXPECT_EQ(designer.ModifiedCount, 1);
  // The designer is a local object, so it is detached from the form before it goes out of scope.
  form->SetDesigner(nullptr);
}

}  // namespace
}  // namespace kestrane

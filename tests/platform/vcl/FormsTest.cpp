/*
 * Checks forms and the application on the virtual desktop: focus and activation, closing and
 * releasing, modal loops, exception handling, timers, frame hit testing, window states decided
 * locally or by a window manager, monitors, the screen cursor, themes and published properties.
 * The FormsTest fixture resets process state, creates the application first, and swaps the
 * exception display for a recorder that fills Shown and ShownTitle. Forms come from NewForm.
 * TFocusBox appends its CM_ENTER and CM_EXIT messages to a shared TLog. Each test drives input
 * through TDesktop (Click, KeyDown, MouseMove, Advance) or sends messages, then asserts on form,
 * screen and pixel state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ProcessState.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/Themes.h"
#include "platform/win/Desktop.h"

namespace kestrane {
namespace {

using TLog = std::vector<std::string>;

// A windowed control that logs the focus messages it gets.
class TFocusBox : public TCustomControl {
  KESTRANE_CLASS(TFocusBox, TCustomControl)

 public:
  // The owner and the parent are separate: the form is passed as owner so it frees every box, and
  // the parent places the box in the window tree. csAcceptsControls is included in the style; P1,
  // P2 and Panel each serve as parents of other boxes.
  TFocusBox(TComponent* AOwner, TWinControl* AParent, const char* AName, TRect ABounds, TLog* ALog)
      : TCustomControl(AOwner), Log(ALog) {
    FControlStyle.Include(csAcceptsControls);
    SetName(Utf8ToString(AName));
    SetBoundsRect(ABounds);
    SetParent(AParent);
  }
  // The log is not owned. A null log turns logging off, as the boxes in the key, release and theme
  // tests use.
  TLog* Log;

  // The entry is logged before the base class handles the message, so the log order is the order
  // in which the messages arrive. Entries read "<Name> enter" or "<Name> exit".
  void WndProc(TMessage& Message) override {
    if (Log && (Message.Msg == CM_ENTER || Message.Msg == CM_EXIT))
      Log->push_back(StringToUtf8(Name()) + (Message.Msg == CM_ENTER ? " enter" : " exit"));
    TCustomControl::WndProc(Message);
  }
};

// Turns a TColor, which keeps red in the low byte, into the desktop's 0xAARRGGBB pixel with full
// alpha. For example, clRed gives 0x0000FF here, and the result is 0xFF000000 | (0xFF << 16) =
// 0xFFFF0000.
uint32_t Pixel(TColor AColor) {
  TColor c = ColorToRGB(AColor);
  return 0xFF000000u | ((uint32_t(c) & 0xFF) << 16) | (uint32_t(c) & 0xFF00) | ((uint32_t(c) >> 16) & 0xFF);
}

class FormsTest : public ::testing::Test {
 protected:
  // The application exists before any form so that exceptions from handlers have somewhere to go.
  // The previous display proc is kept in FDefaultShow so one test can put the real message box
  // back. Shown collects every text, and ShownTitle keeps only the last title.
  void SetUp() override {
    ResetProcessState();
    Application();  // made first, as in a program: it takes the handlers' exceptions
    FDefaultShow = SetShowExceptionProc([this](const UnicodeString& AText, const UnicodeString& ATitle) {
      Shown.push_back(StringToUtf8(AText));
      ShownTitle = StringToUtf8(ATitle);
    });
  }

  // Frees the forms left, puts back the theme, the exception box and the
  // application (not terminated for the suites that follow).
  void TearDown() override { ResetProcessState(); }

  // A sizeable form at (100, 100), 400 x 300.
  TForm* NewForm(const char* AName = "Form1") {
    auto* f = new TForm(nullptr);
    f->SetName(Utf8ToString(AName));
    f->SetBounds(100, 100, 400, 300);
    f->SetCaption(u"Test");
    return f;
  }

  // The centre of the client area in screen coordinates. For a form this lies below the caption,
  // not at the window's centre.
  static TPoint Center(TControl* AControl) {
    return AControl->ClientToScreen({AControl->Width() / 2, AControl->Height() / 2});
  }

  static void ClickAt(TPoint P) { TDesktop::Instance().Click(P.X, P.Y); }

  std::vector<std::string> Shown;
  std::string ShownTitle;
  // The exception display that was installed before SetUp replaced it.
  TShowMessageProc FDefaultShow;
};

// ---------------------------------------------------------------------------
// Focus

TEST_F(FormsTest, FocusMovesWithExitAndEnterAlongTheAncestorChains) {
  TLog log;
  TForm* form = NewForm();
  auto* p1 = new TFocusBox(form, form, "P1", {10, 10, 150, 150}, &log);
  auto* a = new TFocusBox(form, p1, "A", {10, 10, 100, 40}, &log);
  auto* p2 = new TFocusBox(form, form, "P2", {200, 10, 350, 150}, &log);
  auto* b = new TFocusBox(form, p2, "B", {10, 10, 100, 40}, &log);
  auto* c = new TFocusBox(form, form, "C", {10, 200, 100, 240}, &log);
  form->Show();
  ASSERT_EQ(Screen()->ActiveForm(), form);

  a->SetFocus();
  // Entering walks down from the outermost ancestor below the form to the target, so P1 is entered
  // before A.
  EXPECT_EQ(log, (TLog{"P1 enter", "A enter"}));
  EXPECT_EQ(form->ActiveControl(), a);
  log.clear();
  b->SetFocus();
  // Exits run from the old control up to the common ancestor, and enters run down to the new one.
  // The form is common to both chains and gets neither message.
  EXPECT_EQ(log, (TLog{"A exit", "P1 exit", "P2 enter", "B enter"}));
  EXPECT_EQ(Screen()->ActiveControl(), b);
  log.clear();
  form->SetActiveControl(c);
  // C is a direct child of the form, so only C enters once P2 has been left.
  EXPECT_EQ(log, (TLog{"B exit", "P2 exit", "C enter"}));
  EXPECT_EQ(GetFocus(), c->Handle());

  // Hidden, disabled and destroyed controls give the focus up.
  log.clear();
  // Hiding the focused control sends it CM_EXIT, clears ActiveControl and leaves the focus on the
  // form's own window.
  c->Hide();
  EXPECT_EQ(log, (TLog{"C exit"}));
  EXPECT_EQ(form->ActiveControl(), nullptr);
  EXPECT_EQ(GetFocus(), form->Handle());
  a->SetFocus();
  log.clear();
  // Disabling a parent takes the focus from the child inside it, and both controls exit.
  p1->SetEnabled(false);
  EXPECT_EQ(log, (TLog{"A exit", "P1 exit"}));
  EXPECT_EQ(form->ActiveControl(), nullptr);
  b->SetFocus();
  log.clear();
  delete b;
  // Only P2's exit appears in the log; b's own exit is not recorded while it is being destroyed.
  EXPECT_EQ(log, (TLog{"P2 exit"}));
  EXPECT_EQ(form->ActiveControl(), nullptr);

  // SetActiveControl throws instead of ignoring a control that cannot take the focus.
  EXPECT_THROW(form->SetActiveControl(c), EInvalidOperation);  // hidden
  EXPECT_THROW(form->SetActiveControl(a), EInvalidOperation);  // parent disabled
  delete form;
}

TEST_F(FormsTest, ActiveControlComesBackWhenTheFormIsActivatedAgain) {
  TLog log;
  TForm* f1 = NewForm("F1");
  auto* a = new TFocusBox(f1, f1, "A", {10, 10, 100, 40}, &log);
  TForm* f2 = NewForm("F2");
  // f2 starts at x 600 and f1 spans x 100 to 500, so the windows do not overlap and the later
  // click at f1's centre lands on f1.
  f2->SetLeft(600);
  std::vector<std::string> events;
  f1->SetOnActivate([&](TObject*) { events.push_back("f1 activate"); });
  f1->SetOnDeactivate([&](TObject*) { events.push_back("f1 deactivate"); });
  f2->SetOnActivate([&](TObject*) { events.push_back("f2 activate"); });
  f1->Show();
  a->SetFocus();
  f2->Show();
  EXPECT_EQ(Screen()->ActiveForm(), f2);
  EXPECT_FALSE(f1->Active());
  EXPECT_EQ(f1->ActiveControl(), a);  // kept while inactive
  ClickAt(Center(f1));
  EXPECT_EQ(Screen()->ActiveForm(), f1);
  EXPECT_EQ(GetFocus(), a->Handle());
  // The activated form moves to the front of the screen's form list.
  EXPECT_EQ(Screen()->Forms(0), f1);
  // Showing f2 deactivates f1 and activates f2, and the click activates f1 again. No "f2
  // deactivate" entry appears because f2 has no OnDeactivate handler.
  EXPECT_EQ(events, (std::vector<std::string>{"f1 activate", "f1 deactivate", "f2 activate", "f1 activate"}));
  EXPECT_TRUE(Application()->Active());
  delete f1;
  delete f2;
}

// With KeyPreview set, the form's OnKeyDown runs before the focused control's handler, and setting
// Key to 0 there stops the key from going further.
TEST_F(FormsTest, KeyPreviewGivesTheFormTheKeysFirst) {
  TForm* form = NewForm();
  auto* box = new TFocusBox(form, form, "Box", {10, 10, 100, 40}, nullptr);
  std::vector<WORD> formKeys, boxKeys;
  form->SetOnKeyDown([&](TObject*, WORD& Key, TShiftState) {
    formKeys.push_back(Key);
    if (Key == 'X') Key = 0;
  });
  box->SetOnKeyDown([&](TObject*, WORD& Key, TShiftState) { boxKeys.push_back(Key); });
  form->Show();
  box->SetFocus();
  TDesktop::Instance().KeyDown('X');
  TDesktop::Instance().KeyUp('X');
  EXPECT_TRUE(formKeys.empty());  // no preview yet
  form->SetKeyPreview(true);
  TDesktop::Instance().KeyDown('X');
  TDesktop::Instance().KeyUp('X');
  TDesktop::Instance().KeyDown('Y');
  TDesktop::Instance().KeyUp('Y');
  EXPECT_EQ(formKeys, (std::vector<WORD>{'X', 'Y'}));
  EXPECT_EQ(boxKeys, (std::vector<WORD>{'X', 'Y'}));  // the first X before the preview; the second was eaten
  delete form;
}

// ---------------------------------------------------------------------------
// Closing and releasing

TEST_F(FormsTest, ReleaseInsideTheClickHandlerOfItsOwnControl) {
  // The form is released from inside a handler of its own child. The destruction must wait until
  // the handler has returned, yet it is complete by the time ClickAt returns.
  TForm* form = NewForm();
  bool destroyed = false;
  form->SetOnDestroy([&](TObject*) { destroyed = true; });
  auto* button = new TFocusBox(form, form, "Button", {20, 20, 120, 50}, nullptr);
  HWND buttonHandle = 0;
  int clicks = 0;
  button->SetOnClick([&](TObject*) {
    ++clicks;
    form->Release();
    form->Release();  // twice is harmless: the second message finds no window
  });
  form->Show();
  buttonHandle = button->Handle();
  ClickAt(Center(button));
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(Screen()->FormCount(), 0);
  // After the release, the old button handle is no longer a window and no control maps to it.
  EXPECT_FALSE(IsWindow(buttonHandle));
  EXPECT_EQ(FindControl(buttonHandle), nullptr);
  // Processes any message still queued after the release.
  Application()->ProcessMessages();
}

TEST_F(FormsTest, CloseCarriesOutEachCloseAction) {
  // Each case gives the action that OnClose answers and what the form should look like afterwards.
  // caMinimize keeps Visible true while the window itself is not visible, as checked below.
  struct TCase {
    TCloseAction Action;
    bool Visible, Exists;
    TWindowState State;
  };
  for (TCase t : {TCase{caNone, true, true, wsNormal}, TCase{caHide, false, true, wsNormal},
                  TCase{caMinimize, true, true, wsMinimized}, TCase{caFree, false, false, wsNormal}}) {
    // The ordinal of the action names the case in a failure.
    SCOPED_TRACE(int(t.Action));
    TForm* form = NewForm();
    bool destroyed = false;
    TCloseAction seen = caNone;
    form->SetOnDestroy([&](TObject*) { destroyed = true; });
    form->SetOnClose([&](TObject*, TCloseAction& Action) {
      seen = Action;
      Action = t.Action;
    });
    form->Show();
    HWND h = form->Handle();
    form->Close();
    // The messages are processed so that a release started by caFree finishes before the checks.
    Application()->ProcessMessages();
    EXPECT_EQ(seen, caHide);  // the default offered to OnClose
    EXPECT_EQ(destroyed, !t.Exists);
    EXPECT_EQ(IsWindow(h), t.Exists);
    if (t.Exists) {
      EXPECT_EQ(form->Visible(), t.Visible);
      EXPECT_EQ(form->WindowState(), t.State);
      EXPECT_EQ(IsWindowVisible(h), t.Visible && t.State != wsMinimized);
      // Only the forms that still exist are deleted here; the caFree case has already freed its
      // form.
      delete form;
    }
  }
}

TEST_F(FormsTest, CloseQueryVetoKeepsTheFormOpen) {
  TForm* form = NewForm();
  bool allow = false;
  int closes = 0;
  // OnCloseQuery decides for every path: Close and the system's WM_CLOSE both ask it. A refusal
  // leaves the form visible and never calls OnClose.
  form->SetOnCloseQuery([&](TObject*, bool& CanClose) { CanClose = allow; });
  form->SetOnClose([&](TObject*, TCloseAction&) { ++closes; });
  form->Show();
  form->Close();
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(closes, 0);
  SendMessageW(form->Handle(), WM_CLOSE, 0, 0);  // the system's close asks too
  EXPECT_TRUE(IsWindow(form->Handle()));
  EXPECT_TRUE(form->Visible());
  allow = true;
  form->Close();
  // Once the query allows it, the default caHide hides the form but keeps it, so it is still
  // deleted at the end.
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(closes, 1);
  delete form;
}

TEST_F(FormsTest, CloseButtonClosesAndTheMainFormEndsTheApplication) {
  TForm* main = nullptr;
  // CreateForm fills the null pointer with a new form, and this first created form becomes
  // MainForm.
  Application()->CreateForm(main);
  ASSERT_EQ(Application()->MainForm(), main);
  main->SetBounds(100, 100, 400, 300);
  main->Show();
  TRect close = main->CaptionButtonRect(HTCLOSE);
  ASSERT_FALSE(close.IsEmpty());
  // CaptionButtonRect is in window coordinates, so the form's position (100, 100) is added to
  // reach screen coordinates.
  ClickAt({100 + (close.Left + close.Right) / 2, 100 + (close.Top + close.Bottom) / 2});
  EXPECT_TRUE(Application()->Terminated());
}

// ---------------------------------------------------------------------------
// Modal forms

TEST_F(FormsTest, ModalFormEndsFromATimerOnTheVirtualClock) {
  TForm* owner = NewForm("Owner");
  owner->Show();
  TForm* dialog = NewForm("Dialog");
  dialog->SetLeft(300);
  TTimer timer(nullptr);
  timer.SetInterval(500);
  bool ownerEnabledInside = true;
  // ShowModal runs its loop on the virtual clock until the 500 ms timer fires. Inside the loop the
  // owner is disabled and the dialog is the active form.
  timer.SetOnTimer([&](TObject*) {
    ownerEnabledInside = IsWindowEnabled(owner->Handle());
    EXPECT_TRUE(dialog->Modal());
    EXPECT_EQ(Screen()->ActiveForm(), dialog);
    dialog->SetModalResult(mrOk);
  });
  DWORD start = GetTickCount();
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  // Exactly one interval passes: the timer's first tick ends the loop.
  EXPECT_EQ(GetTickCount() - start, 500u);
  EXPECT_FALSE(ownerEnabledInside);
  EXPECT_TRUE(IsWindowEnabled(owner->Handle()));
  EXPECT_FALSE(dialog->Visible());
  EXPECT_FALSE(dialog->Modal());
  EXPECT_EQ(Screen()->ActiveForm(), owner);  // back to the form that was active before

  // A veto keeps the loop running; Close inside answers mrCancel.
  int asks = 0;
  // The timer is still running at 500 ms. At the first tick Close is vetoed (asks is 1) and the
  // loop goes on; at the second tick asks is 2, the close is allowed, and Close in a modal form
  // answers mrCancel.
  dialog->SetOnCloseQuery([&](TObject*, bool& CanClose) { CanClose = ++asks > 1; });
  timer.SetOnTimer([&](TObject*) { dialog->Close(); });
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  EXPECT_EQ(asks, 2);
  timer.SetEnabled(false);
  delete owner;
  delete dialog;
}

TEST_F(FormsTest, ModalLoopRefusesWhatCouldNeverEnd) {
  TForm* dialog = NewForm();
  // Without a timer or an event pump the loop would never get any input, so ShowModal throws and
  // leaves the dialog hidden and not modal.
  EXPECT_THROW(dialog->ShowModal(), EInvalidOperation);  // no timer, no input source
  EXPECT_FALSE(dialog->Visible());
  EXPECT_FALSE(dialog->Modal());
  dialog->Show();
  EXPECT_THROW(dialog->ShowModal(), EInvalidOperation);  // already visible
  dialog->Hide();
  // An event pump (a presenter, or here a test) feeds input that ends it.
  Application()->SetEventPump([&](Integer) {
    TRect close = dialog->CaptionButtonRect(HTCLOSE);
    ClickAt({dialog->Left() + close.Left + 4, dialog->Top() + close.Top + 4});
    return true;
  });
  dialog->SetOnShow([](TObject*) {});
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  delete dialog;
}

// ---------------------------------------------------------------------------
// Application and exceptions

TEST_F(FormsTest, ExceptionFromAnEventHandlerReachesTheApplicationAndTheProgramGoesOn) {
  TForm* form = NewForm();
  auto* box = new TFocusBox(form, form, "Box", {20, 20, 120, 50}, nullptr);
  int clicks = 0;
  box->SetOnClick([&](TObject*) {
    ++clicks;
    // Every click throws. The application catches each exception and hands it to the display proc,
    // so both clicks are counted and the program keeps running.
    throw EConvertError(u"Bad value");
  });
  form->Show();
  ClickAt(Center(box));
  TDesktop::Instance().Advance(1000);  // two clicks, not a double click
  ClickAt(Center(box));
  EXPECT_EQ(clicks, 2);
  // The display adds a full stop to the message: "Bad value" is shown as "Bad value.". The
  // application's title is used as the box's title.
  EXPECT_EQ(Shown, (std::vector<std::string>{"Bad value.", "Bad value."}));
  EXPECT_EQ(Utf8ToString(ShownTitle), Application()->Title());

  // OnException takes over; a timer's exception names the timer.
  std::vector<std::pair<TObject*, std::string>> seen;
  // Once OnException is set it handles exceptions instead of the display, so Shown stays at two
  // entries. E->Message() has no added full stop.
  Application()->SetOnException(
      [&](TObject* Sender, Exception* E) { seen.emplace_back(Sender, StringToUtf8(E->Message())); });
  TTimer timer(nullptr);
  timer.SetInterval(100);
  timer.SetOnTimer([](TObject*) { throw EInvalidOperation(u"tick failed"); });
  // With a 100 ms interval, 250 ms give ticks at 100 and 200, which are two exceptions with the
  // timer as Sender. The later click adds the third exception.
  TDesktop::Instance().Advance(250);
  timer.SetEnabled(false);
  // The timer is stopped, and the clock moves 1000 ms so that the next click is not taken as a
  // double click with the earlier one.
  TDesktop::Instance().Advance(1000);
  ClickAt(Center(box));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], std::make_pair(static_cast<TObject*>(&timer), std::string("tick failed")));
  EXPECT_EQ(seen[2].second, "Bad value");
  EXPECT_EQ(Shown.size(), 2u);
  delete form;
}

TEST_F(FormsTest, DefaultExceptionMessageIsAnErrorMessageBox) {
  // Puts back the display saved in SetUp so that the real error box runs. The dialog hook records
  // the request and answers mrOk without showing anything.
  SetShowExceptionProc(FDefaultShow);
  std::vector<TDialogRequest> requests;
  TDialogHook old = SetDialogHook([&](const TDialogRequest& ARequest) {
    requests.push_back(ARequest);
    return mrOk;
  });
  Application()->SetTitle(u"Kestrane");
  // The exception is passed as an exception_ptr, as a handler's catch would pass it, and it yields
  // a single mtError box with an OK button, the message with a full stop added, and the
  // application's title as caption.
  HandleApplicationException(std::make_exception_ptr(EConvertError(u"Bad value")));
  Application()->SetTitle(u"");
  SetDialogHook(old);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Text, u"Bad value.");
  EXPECT_EQ(requests[0].Caption, u"Kestrane");
  EXPECT_EQ(requests[0].DlgType, mtError);
  EXPECT_EQ(requests[0].Buttons, TMsgDlgButtons{mbOK});
}

// A form whose handlers are set up in its constructor, as a form description would.
class TMainForm : public TForm {
  KESTRANE_CLASS(TMainForm, TForm)

 public:
  // The handlers are set while the form is constructed. OnCreate fires within CreateForm, and
  // OnShow fires only when Run shows the main form.
  explicit TMainForm(TComponent* AOwner) : TForm(AOwner) {
    SetOnCreate([this](TObject*) { Log.push_back("create"); });
    SetOnShow([this](TObject*) { Log.push_back("show"); });
  }
  std::vector<std::string> Log;
};

TEST_F(FormsTest, ApplicationRunsUntilTheMainFormCloses) {
  TMainForm* main = nullptr;
  Application()->CreateForm(main);
  EXPECT_EQ(main->Log, (std::vector<std::string>{"create"}));
  // The timer is owned by the main form. Its tick closes the main form, which ends Run and
  // terminates the application.
  TTimer timer(main);
  timer.SetInterval(1000);
  timer.SetOnTimer([&](TObject*) { main->Close(); });
  Application()->Run();
  EXPECT_EQ(main->Log, (std::vector<std::string>{"create", "show"}));
  EXPECT_TRUE(Application()->Terminated());
  EXPECT_GE(GetTickCount(), 11000u);
  EXPECT_FALSE(Application()->ExeName().empty());
  EXPECT_FALSE(Application()->Title().empty());
  Application()->SetTitle(u"Kestrane");
  EXPECT_EQ(Application()->Title(), u"Kestrane");
  EXPECT_TRUE(IsWindow(Application()->Handle()));
  Application()->SetTitle(u"");
}

// ---------------------------------------------------------------------------
// Timer

TEST_F(FormsTest, TimerFiresAtItsIntervalAndStopsWhenDisabled) {
  TTimer timer(nullptr);
  std::vector<DWORD> ticks;
  timer.SetInterval(100);
  timer.SetOnTimer([&](TObject*) { ticks.push_back(GetTickCount()); });
  DWORD t0 = GetTickCount();
  // Ticks come at exact multiples of the interval on the virtual clock: 350 ms give ticks at
  // t0+100, t0+200 and t0+300.
  TDesktop::Instance().Advance(350);
  EXPECT_EQ(ticks, (std::vector<DWORD>{t0 + 100, t0 + 200, t0 + 300}));
  timer.SetEnabled(false);
  TDesktop::Instance().Advance(500);
  EXPECT_EQ(ticks.size(), 3u);
  // A 40 ms interval over 100 ms adds ticks at 40 and 80, which makes five in all.
  timer.SetInterval(40);
  timer.SetEnabled(true);
  TDesktop::Instance().Advance(100);
  EXPECT_EQ(ticks.size(), 5u);
  // An interval of 0 stops the timer even though it is still enabled.
  timer.SetInterval(0);
  TDesktop::Instance().Advance(500);
  EXPECT_EQ(ticks.size(), 5u);
  // A timer kept across a desktop reset starts again on the new desktop.
  timer.SetInterval(100);
  // After the reset, the 50 ms interval over 120 ms gives ticks at 50 and 100, which brings the
  // count to seven.
  TDesktop::Instance().Reset();
  timer.SetInterval(50);
  TDesktop::Instance().Advance(120);
  EXPECT_EQ(ticks.size(), 7u);
}

// ---------------------------------------------------------------------------
// Frame

TEST_F(FormsTest, FrameHitTestCodes) {
  TForm* form = NewForm();
  form->Show();
  // The frame thicknesses of each side. Top is larger than Left because it includes the caption.
  TRect m = form->FrameMetrics();
  ASSERT_GT(m.Left, 0);
  ASSERT_GT(m.Top, m.Left);
  TRect close = form->CaptionButtonRect(HTCLOSE), max = form->CaptionButtonRect(HTMAXBUTTON),
        min = form->CaptionButtonRect(HTMINBUTTON);
  struct TCase {
    TPoint P;  // window coordinates
    LRESULT Code;
  };
  // Points are in window coordinates of the 400 x 300 form: corners at 1 and 398 or 298, the
  // caption just below half the top frame, and x 400 just outside the window.
  for (TCase t :
       {TCase{{200, m.Top / 2 + 2}, HTCAPTION}, TCase{{1, 1}, HTTOPLEFT}, TCase{{200, 1}, HTTOP},
        TCase{{398, 1}, HTTOPRIGHT}, TCase{{1, 150}, HTLEFT}, TCase{{398, 150}, HTRIGHT}, TCase{{1, 298}, HTBOTTOMLEFT},
        TCase{{200, 298}, HTBOTTOM}, TCase{{398, 298}, HTBOTTOMRIGHT}, TCase{{200, 150}, HTCLIENT},
        TCase{{close.Left + 2, close.Top + 2}, HTCLOSE}, TCase{{max.Left + 2, max.Top + 2}, HTMAXBUTTON},
        TCase{{min.Left + 2, min.Top + 2}, HTMINBUTTON}, TCase{{400, 150}, HTNOWHERE}}) {
    SCOPED_TRACE(testing::Message() << t.P.X << "," << t.P.Y);
    EXPECT_EQ(form->FrameHitTest(t.P), t.Code);
    // Only points inside the window are also sent as WM_NCHITTEST, which takes screen coordinates,
    // so the form's offset of 100 is added.
    if (t.Code != HTNOWHERE) {
      EXPECT_EQ(SendMessageW(form->Handle(), WM_NCHITTEST, 0, PointToLParam({100 + t.P.X, 100 + t.P.Y})), t.Code);
    }
  }
  EXPECT_EQ(WindowFromPoint({100 + 200, 100 + 2}), form->Handle());

  // The client area is inside the frame; ClientWidth sets the outer size.
  EXPECT_EQ(form->ClientWidth(), 400 - m.Left - m.Right);
  EXPECT_EQ(form->ClientHeight(), 300 - m.Top - m.Bottom);
  EXPECT_EQ(form->ClientOrigin(), (TPoint{100 + m.Left, 100 + m.Top}));
  form->SetClientWidth(500);
  EXPECT_EQ(form->Width(), 500 + m.Left + m.Right);

  // A tool window has only the close button; a fixed border no edges; none no frame.
  form->SetBorderStyle(bsToolWindow);
  EXPECT_TRUE(form->CaptionButtonRect(HTMAXBUTTON).IsEmpty());
  EXPECT_FALSE(form->CaptionButtonRect(HTCLOSE).IsEmpty());
  EXPECT_EQ(form->FrameHitTest({1, 150}), HTBORDER);
  form->SetBorderStyle(bsNone);
  EXPECT_EQ(form->FrameHitTest({1, 1}), HTCLIENT);
  EXPECT_EQ(form->ClientWidth(), form->Width());
  EXPECT_EQ(form->ClientOrigin(), (TPoint{100, 100}));
  delete form;
}

TEST_F(FormsTest, MoveAndSizeLoopsMoveTheForm) {
  TForm* form = NewForm();
  Integer moves = 0;
  form->SetOnResize([&](TObject*) { ++moves; });
  form->Show();
  auto& d = TDesktop::Instance();
  // (300, 108) lies in the caption of the form at (100, 100). Dragging by (+50, +30) moves the
  // bounds from {100,100,500,400} to {150,130,550,430} without any resize event.
  d.MouseMove(300, 108);  // caption
  d.MouseDown(TMouseButton::mbLeft);
  d.MouseMove(320, 120);
  d.MouseMove(350, 138);
  d.MouseUp(TMouseButton::mbLeft);
  EXPECT_EQ(form->BoundsRect(), (TRect{150, 130, 550, 430}));
  EXPECT_EQ(moves, 0);
  // The bottom-right corner sizes it, down to the minimum tracking size.
  d.MouseMove(549, 429);
  d.MouseDown(TMouseButton::mbLeft);
  d.MouseMove(599, 469);
  EXPECT_EQ(form->BoundsRect(), (TRect{150, 130, 600, 470}));
  EXPECT_GT(moves, 0);
  // Dragging the corner past the left edge shrinks the form only to its minimum tracking size.
  // That size is wider than the frame plus three caption buttons and narrower than 200, and the
  // left edge stays at 150.
  d.MouseMove(0, 0);
  d.MouseUp(TMouseButton::mbLeft);
  EXPECT_EQ(form->Left(), 150);
  EXPECT_GT(form->Width(), form->FrameMetrics().Left * 2 + 3 * form->CaptionButtonRect(HTCLOSE).Width());
  EXPECT_LT(form->Width(), 200);
  EXPECT_GT(form->ClientHeight(), -1);
  delete form;
}

TEST_F(FormsTest, MaximizeRestoreAndPosition) {
  TForm* form = NewForm();
  form->SetPosition(poScreenCenter);
  form->Show();
  TRect wa = Screen()->WorkAreaRect();
  // poScreenCenter centres the form in the work area when it is shown.
  EXPECT_EQ(form->BoundsRect(), Bounds(wa.Left + (wa.Width() - 400) / 2, wa.Top + (wa.Height() - 300) / 2, 400, 300));
  TRect before = form->BoundsRect();
  TRect max = form->CaptionButtonRect(HTMAXBUTTON);
  ClickAt({form->Left() + max.Left + 3, form->Top() + max.Top + 3});
  EXPECT_EQ(form->WindowState(), wsMaximized);
  EXPECT_EQ(form->BoundsRect(), wa);
  // A maximized form has no sizing frame, so even (0, 0) hits the caption.
  EXPECT_EQ(form->FrameMetrics().Left, 0);
  EXPECT_EQ(form->FrameHitTest({0, 0}), HTCAPTION);  // no sizing edges
  // A maximized form does not move with its caption.
  auto& d = TDesktop::Instance();
  d.MouseMove(500, 10);
  d.MouseDown(TMouseButton::mbLeft);
  d.MouseMove(600, 100);
  d.MouseUp(TMouseButton::mbLeft);
  EXPECT_EQ(form->BoundsRect(), wa);
  d.MouseMove(500, 10);
  // A second press at the same point with no time advanced counts as a double click with the press
  // before it.
  d.MouseDown(TMouseButton::mbLeft);  // double click on the caption restores
  d.MouseUp(TMouseButton::mbLeft);
  EXPECT_EQ(form->WindowState(), wsNormal);
  EXPECT_EQ(form->BoundsRect(), before);
  delete form;
}

// The task bar's restore brings a minimized form back as it was: maximized
// when it was minimized maximized; restoring a maximized form makes it normal.
TEST_F(FormsTest, RestoringAMinimizedMaximizedFormMaximizesItAgain) {
  TForm* form = NewForm();
  form->Show();
  const TRect normal = form->BoundsRect();
  SendMessageW(form->Handle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  ASSERT_EQ(form->WindowState(), wsMaximized);
  EXPECT_TRUE(IsZoomed(form->Handle()));
  SendMessageW(form->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(form->Handle()));
  // A form minimized while maximized is restored to maximized. A further restore makes it normal
  // with the bounds it had before maximizing.
  SendMessageW(form->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_EQ(form->WindowState(), wsMaximized);
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
  EXPECT_EQ(form->BoundsRect(), Screen()->WorkAreaRect());
  SendMessageW(form->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_EQ(form->WindowState(), wsNormal);
  EXPECT_FALSE(IsZoomed(form->Handle()));
  EXPECT_EQ(form->BoundsRect(), normal);
  // Minimized from normal, it comes back normal.
  SendMessageW(form->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  SendMessageW(form->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_EQ(form->WindowState(), wsNormal);
  EXPECT_EQ(form->BoundsRect(), normal);
  delete form;
}

// Where the window manager does not minimize a form (none runs, or it
// ignores the request), minimizing it, by its button or the system command,
// leaves it as it was.
TEST_F(FormsTest, WithNowhereToMinimizeToAFormStaysAsItWas) {
  // Clears the state keeper at scope exit, even when an ASSERT leaves the test early.
  struct Restore {
    ~Restore() { TDesktop::Instance().SetStateKeeper(nullptr); }
  } restore;
  // Returning true takes the minimize request away from the form, and no answer ever comes, so the
  // form's state and bounds stay as they were.
  TDesktop::Instance().SetStateKeeper([](HWND, WPARAM command) { return command == SC_MINIMIZE; });
  TForm* form = NewForm();
  form->Show();
  for (TWindowState state : {wsNormal, wsMaximized}) {
    form->SetWindowState(state);
    const TRect bounds = form->BoundsRect();
    SendMessageW(form->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_EQ(form->WindowState(), state);
    // SetWindowState goes through the same keeper as the system command.
    form->SetWindowState(wsMinimized);
    EXPECT_EQ(form->WindowState(), state);
    EXPECT_FALSE(IsIconic(form->Handle()));
    EXPECT_TRUE(IsWindowVisible(form->Handle()));
    EXPECT_EQ(IsZoomed(form->Handle()), state == wsMaximized);
    EXPECT_EQ(form->BoundsRect(), bounds);
  }
  delete form;
}

// Under a window manager a form's state is the manager's to decide: its
// buttons and the program's requests ask, the form stays as it is until the
// manager's answer comes as the system command, and then changes as asked.
TEST_F(FormsTest, AStateTheManagerDecidesChangesWithItsAnswer) {
  std::vector<WPARAM> asked;
  bool answering = false;
  struct Restore {
    ~Restore() { TDesktop::Instance().SetStateKeeper(nullptr); }
  } restore;
  // While answering is set, the keeper returns false so that the answer is applied to the form
  // instead of being asked again. Every other command is recorded and held.
  TDesktop::Instance().SetStateKeeper([&](HWND, WPARAM command) {
    if (answering) return false;
    asked.push_back(command);
    return true;
  });
  TForm* form = NewForm();
  form->SetBounds(100, 100, 400, 300);
  form->Show();
  const TRect normal = form->BoundsRect();
  auto button = [&](LRESULT AButton) {
    const TRect b = form->CaptionButtonRect(AButton);
    ClickAt({form->Left() + (b.Left + b.Right) / 2, form->Top() + (b.Top + b.Bottom) / 2});
  };
  auto answer = [&](WPARAM ACommand) {
    answering = true;
    SendMessageW(form->Handle(), WM_SYSCOMMAND, ACommand, 0);
    answering = false;
  };
  struct TStep {
    std::function<void()> Ask;
    WPARAM Command;
    TWindowState Before, After;
    TRect Bounds;  // after the answer
  };
  // Each step lists the request, the command the keeper should receive, the state before and after
  // the answer, and the bounds after it. The restore of a minimized form is a request like any
  // other.
  const TStep steps[] = {
      {[&] { button(HTMAXBUTTON); }, SC_MAXIMIZE, wsNormal, wsMaximized, Screen()->WorkAreaRect()},
      {[&] { button(HTMAXBUTTON); }, SC_RESTORE, wsMaximized, wsNormal, normal},
      {[&] { button(HTMINBUTTON); }, SC_MINIMIZE, wsNormal, wsMinimized, normal},
      {[&] { SendMessageW(form->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0); }, SC_RESTORE, wsMinimized, wsNormal, normal},
      {[&] { form->SetWindowState(wsMaximized); }, SC_MAXIMIZE, wsNormal, wsMaximized, Screen()->WorkAreaRect()},
  };
  for (const TStep& step : steps) {
    asked.clear();
    // The bounds before the request, which must not change until the answer arrives.
    const TRect before = form->BoundsRect();
    step.Ask();
    EXPECT_EQ(asked, std::vector<WPARAM>{step.Command});
    EXPECT_EQ(form->WindowState(), step.Before);
    EXPECT_EQ(IsIconic(form->Handle()), step.Before == wsMinimized);
    EXPECT_EQ(form->BoundsRect(), before);
    answer(step.Command);
    EXPECT_EQ(form->WindowState(), step.After);
    EXPECT_EQ(IsIconic(form->Handle()), step.After == wsMinimized);
    EXPECT_EQ(IsZoomed(form->Handle()), step.After == wsMaximized);
    EXPECT_EQ(form->BoundsRect(), step.Bounds);
  }
  delete form;
}

// With the main form on the task bar, the other forms are owned by it: they
// stay in front of it when it is activated, and its minimize (its button or
// the task bar's system command) takes them along until it is restored.
TEST_F(FormsTest, FormsOwnedByTheMainFormGoWithIt) {
  Application()->Initialize();
  // With the main form on the task bar, every other form is created owned by the main form's
  // window.
  Application()->SetMainFormOnTaskbar(true);
  TForm* main = nullptr;
  Application()->CreateForm(main);
  main->SetBounds(600, 100, 400, 300);
  main->Show();
  TForm* tool = NewForm("Tool");
  tool->Show();
  EXPECT_EQ(GetWindowOwner(tool->Handle()), main->Handle());
  ClickAt(Center(main));
  EXPECT_EQ(GetActiveWindow(), main->Handle());
  std::vector<HWND> z = GetTopLevelWindows();
  // GetTopLevelWindows lists the front window first, so the tool's lower index means it stays in
  // front of the main form even after the main form is activated.
  EXPECT_LT(std::find(z.begin(), z.end(), tool->Handle()), std::find(z.begin(), z.end(), main->Handle()));

  TRect min = main->CaptionButtonRect(HTMINBUTTON);
  // Minimizing the main form hides the tool as well, and restoring it shows both again.
  ClickAt({main->Left() + min.Left + 3, main->Top() + min.Top + 3});
  EXPECT_EQ(main->WindowState(), wsMinimized);
  EXPECT_TRUE(IsIconic(main->Handle()));
  EXPECT_FALSE(IsWindowVisible(tool->Handle()));
  SendMessageW(main->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_EQ(main->WindowState(), wsNormal);
  EXPECT_TRUE(IsWindowVisible(main->Handle()));
  EXPECT_TRUE(IsWindowVisible(tool->Handle()));
  SendMessageW(main->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_EQ(main->WindowState(), wsMinimized);
  EXPECT_FALSE(IsWindowVisible(tool->Handle()));

  // Without it, forms have no owner.
  Application()->SetMainFormOnTaskbar(false);
  TForm* free = NewForm("Free");
  free->Show();
  EXPECT_EQ(GetWindowOwner(free->Handle()), HWND(0));
}

TEST_F(FormsTest, StayOnTopAndTheFramePaintedInTheActiveState) {
  TForm* top = NewForm("Top");
  top->SetFormStyle(fsStayOnTop);
  top->Show();
  TForm* other = NewForm("Other");
  other->SetLeft(600);
  other->Show();
  EXPECT_NE(GetWindowLongPtrW(top->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  std::vector<HWND> z = GetTopLevelWindows();
  ASSERT_GE(z.size(), 2u);
  // The stay-on-top form stays first in the z order even though the other form was shown later and
  // is the active one.
  EXPECT_EQ(z[0], top->Handle());
  EXPECT_EQ(Screen()->ActiveForm(), other);

  // The caption of the active form in the active colour, the other in the inactive one.
  auto& d = TDesktop::Instance();
  Application()->ProcessMessages();
  d.ComposeAll();
  TRect cap = other->CaptionRect();
  // Both forms have the same size and border, so other's caption rectangle also locates top's
  // caption.
  EXPECT_EQ(d.PixelAt(other->Left() + 300, other->Top() + cap.Top + 2), Pixel(clActiveCaption));
  EXPECT_EQ(d.PixelAt(top->Left() + 20, top->Top() + cap.Top + 2), Pixel(clInactiveCaption));
  EXPECT_EQ(d.PixelAt(top->Left() + 200, top->Top() + 150), Pixel(clBtnFace));  // client background
  // After returning to fsNormal, showing the other form brings it to the front.
  top->SetFormStyle(fsNormal);
  other->Show();
  EXPECT_EQ(GetTopLevelWindows()[0], other->Handle());
  delete top;
  delete other;
}

TEST_F(FormsTest, ThemeSwitchRepaintsFramesAndReachesEveryControl) {
  TForm* form = NewForm();
  auto* panel = new TFocusBox(form, form, "Panel", {10, 10, 200, 200}, nullptr);
  auto* inner = new TFocusBox(form, panel, "Inner", {10, 10, 50, 50}, nullptr);
  std::vector<TControl*> told;
  for (TControl* c : {static_cast<TControl*>(panel), static_cast<TControl*>(inner)}) {
    TWndMethod old = c->WindowProc();
    // Wraps each control's window procedure so that CM_STYLECHANGED is recorded before the
    // previous procedure runs; told keeps the order of delivery.
    c->SetWindowProc([c, old, &told](TMessage& Message) {
      if (Message.Msg == CM_STYLECHANGED) told.push_back(c);
      old(Message);
    });
  }
  form->Show();
  auto& d = TDesktop::Instance();
  Application()->ProcessMessages();
  TPoint caption{form->Left() + 200, form->Top() + form->CaptionRect().Top + 2};
  TPoint client{form->Left() + 300, form->Top() + 250};
  d.ComposeAll();
  EXPECT_EQ(d.PixelAt(caption.X, caption.Y), Pixel(clActiveCaption));
  // A copy of the whole desktop in row-major order, Width × Height pixels, taken before the style
  // changes.
  const std::vector<uint32_t> before(d.Pixels(), d.Pixels() + size_t(d.Width()) * size_t(d.Height()));
  std::vector<UnicodeString> names = TStyleManager::StyleNames();
  ASSERT_GE(names.size(), 2u);
  ASSERT_TRUE(TStyleManager::TrySetStyle(names[1], false));
  Application()->ProcessMessages();
  d.ComposeAll();
  TCustomStyleServices* style = StyleServices();
  // Guards against a second style whose caption colour equals the default one, which would let the
  // pixel check pass without any repaint.
  ASSERT_NE(style->GetSystemColor(clActiveCaption), ColorToRGB(clActiveCaption));
  EXPECT_EQ(d.PixelAt(caption.X, caption.Y), Pixel(style->GetSystemColor(clActiveCaption)));
  EXPECT_EQ(d.PixelAt(client.X, client.Y), Pixel(style->GetSystemColor(clBtnFace)));
  // The panel is told before the inner box inside it.
  EXPECT_EQ(told, (std::vector<TControl*>{panel, inner}));
  // Outside the form nothing changed.
  const TRect area = form->BoundsRect();
  size_t changedOutside = 0;
  // Every pixel outside the form's bounds is compared with the snapshot.
  for (Integer y = 0; y < d.Height(); ++y)
    for (Integer x = 0; x < d.Width(); ++x) {
      const size_t i = size_t(y) * size_t(d.Width()) + size_t(x);
      if (!area.Contains({x, y}) && d.Pixels()[i] != before[i]) ++changedOutside;
    }
  EXPECT_EQ(changedOutside, 0u);
  delete form;
}

// ---------------------------------------------------------------------------
// Screen

TEST_F(FormsTest, ScreenMonitorsAndWorkAreas) {
  // Each monitor is given as {bounds, work area}; the first one is the primary.
  TDesktop::Instance().Reset({{{0, 0, 1000, 800}, {0, 0, 1000, 760}}, {{1000, 0, 1800, 600}, {1000, 0, 1800, 600}}});
  ASSERT_EQ(Screen()->MonitorCount(), 2);
  EXPECT_TRUE(Screen()->Monitors(0)->Primary());
  EXPECT_EQ(Screen()->Monitors(1)->BoundsRect(), (TRect{1000, 0, 1800, 600}));
  EXPECT_EQ(Screen()->MonitorFromPoint({1200, 10}), Screen()->Monitors(1));
  // A rectangle off every monitor still maps to the nearest one, while mdNull makes an off-screen
  // point map to null.
  EXPECT_EQ(Screen()->MonitorFromRect({1900, 10, 2000, 50}), Screen()->Monitors(1));
  EXPECT_EQ(Screen()->MonitorFromPoint({5000, 5000}, mdNull), nullptr);
  EXPECT_EQ(Screen()->WorkAreaRect(), (TRect{0, 0, 1000, 760}));
  // DesktopRect is the union of both monitors, while Width is the primary monitor's width.
  EXPECT_EQ(Screen()->DesktopRect(), (TRect{0, 0, 1800, 800}));
  EXPECT_EQ(Screen()->Width(), 1000);
  EXPECT_THROW(Screen()->Monitors(2), EListError);
  EXPECT_THROW(Screen()->Forms(0), EListError);

  // A form maximizes on the monitor it is on.
  TForm* form = NewForm();
  // The form lies on the second monitor, so maximizing it fills that monitor's work area.
  form->SetBounds(1100, 100, 300, 200);
  form->Show();
  form->SetWindowState(wsMaximized);
  EXPECT_EQ(form->BoundsRect(), (TRect{1000, 0, 1800, 600}));
  delete form;
}

TEST_F(FormsTest, MaximizedFormsFollowTheMonitors) {
  TForm* big = NewForm("Big");
  TForm* normal = NewForm("Normal");
  big->Show();
  normal->Show();
  big->SetWindowState(wsMaximized);
  EXPECT_EQ(big->BoundsRect(), Screen()->WorkAreaRect());
  // The screen grows (a presenter's window was made larger): the maximized
  // form fills the new work area, the other stays where it was.
  TDesktop::Instance().SetMonitors({{{0, 0, 2400, 1300}, {0, 0, 2400, 1260}}});
  EXPECT_EQ(big->BoundsRect(), (TRect{0, 0, 2400, 1260}));
  EXPECT_EQ(normal->BoundsRect(), (TRect{100, 100, 500, 400}));
  TDesktop::Instance().SetMonitors({{{0, 0, 800, 600}, {0, 0, 800, 600}}});
  EXPECT_EQ(big->BoundsRect(), (TRect{0, 0, 800, 600}));
  // Restored, it takes its old place again.
  big->SetWindowState(wsNormal);
  EXPECT_EQ(big->BoundsRect(), (TRect{100, 100, 500, 400}));
  delete big;
  delete normal;
}

TEST_F(FormsTest, ScreenCursorOverridesTheControlsCursors) {
  TForm* form = NewForm();
  auto* box = new TFocusBox(form, form, "Box", {20, 20, 120, 50}, nullptr);
  box->SetCursor(crHandPoint);
  form->Show();
  auto& d = TDesktop::Instance();
  TPoint p = Center(box);
  d.MouseMove(p.X, p.Y);
  // The cursor is updated on mouse moves, so the pointer moves by a pixel after each change of the
  // screen cursor.
  EXPECT_EQ(d.CurrentCursor(), IDC_HAND);
  Screen()->SetCursor(crHourGlass);
  d.MouseMove(p.X + 1, p.Y);
  // Any screen cursor other than crDefault takes precedence over the control's cursor, and
  // crDefault gives the control's cursor back.
  EXPECT_EQ(d.CurrentCursor(), IDC_WAIT);
  Screen()->SetCursor(crDefault);
  d.MouseMove(p.X, p.Y);
  EXPECT_EQ(d.CurrentCursor(), IDC_HAND);
  delete form;
}

// ---------------------------------------------------------------------------
// Published properties

TEST_F(FormsTest, PublishedPropertiesOfControlsAndForms) {
  TForm* form = NewForm();
  auto* box = new TFocusBox(form, form, "Box", {1, 2, 30, 40}, nullptr);
  std::vector<UnicodeString> names;
  for (PPropInfo p : GetPropList(TForm::StaticClass())) names.push_back(p->Name);
  ASSERT_GE(names.size(), 16u);
  EXPECT_EQ(std::vector<UnicodeString>(names.begin(), names.begin() + 6),
            (std::vector<UnicodeString>{u"Name", u"Tag", u"Left", u"Top", u"Width", u"Height"}));
  // The box was given {1, 2, 30, 40}, so its Width is 30 - 1 = 29.
  EXPECT_EQ(GetOrdProp(box, u"Width"), 29);
  SetOrdProp(box, u"Left", 7);
  EXPECT_EQ(box->Left(), 7);
  EXPECT_EQ(GetStrProp(box, u"Name"), u"Box");
  EXPECT_EQ(GetEnumProp(form, u"BorderStyle"), u"bsSizeable");
  SetEnumProp(form, u"BorderStyle", u"bsToolWindow");
  EXPECT_EQ(form->BorderStyle(), bsToolWindow);
  SetEnumProp(form, u"Position", u"poScreenCenter");
  EXPECT_EQ(form->Position(), poScreenCenter);
  // An identifier the enumeration does not have throws EConvertError.
  EXPECT_THROW(SetEnumProp(form, u"WindowState", u"wsHuge"), EConvertError);

  PPropInfo color = GetPropInfo(box, u"Color");
  ASSERT_NE(color, nullptr);
  EXPECT_EQ(color->PropType, TypeInfoTColor());
  UnicodeString ident;
  ASSERT_TRUE(FindIntToIdent(TypeInfoTColor())(clBtnFace, ident));
  EXPECT_EQ(ident, u"clBtnFace");
  // The colour is not stored while it follows the parent; setting it explicitly makes it stored.
  EXPECT_FALSE(IsStoredProp(box, u"Color"));  // follows the parent
  box->SetColor(clRed);
  EXPECT_TRUE(IsStoredProp(box, u"Color"));
  EXPECT_TRUE(IsStoredProp(form, u"Color"));
  EXPECT_EQ(GetObjectProp(box, u"Font"), box->Font());
  EXPECT_TRUE(IsDefaultPropValue(box, GetPropInfo(box, u"Visible")));
  PPropInfo cursor = GetPropInfo(box, u"Cursor");
  ASSERT_TRUE(FindIntToIdent(cursor->PropType)(crHandPoint, ident));
  EXPECT_EQ(ident, u"crHandPoint");
  EXPECT_EQ(PropType(form, u"OnCreate"), tkMethod);
  // ClientWidth can also be set through the property system.
  SetOrdProp(form, u"ClientWidth", 200);
  EXPECT_EQ(form->ClientWidth(), 200);
  delete form;
}

}  // namespace
}  // namespace kestrane

/*
 * Checks how message boxes and the font dialog get their answers. With a hook set through
 * SetDialogHook, MessageDlg, ShowMessage and TFontDialog::Execute each pass a TDialogRequest to
 * the hook and return its result. Without a hook, the modal dialog runner shows real forms on the
 * headless desktop, and a timer clicks or presses keys while their modal loop runs. With neither a
 * hook nor a runner, the dialogs return a refusing result at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Desktop.h"

namespace kestrane {
namespace {

// Removes the hook after each test.
class DialogsTest : public ::testing::Test {
 protected:
  // The hooks in these tests capture test locals by reference, so they must be removed before
  // those locals go out of scope.
  void TearDown() override { SetDialogHook(nullptr); }
};

// The hook answers mrNo whenever the request offers No and mrOk otherwise. mbYesNoCancel contains
// No, so the first call gives mrNo; ShowMessage offers only OK, so it gets mrOk.
TEST_F(DialogsTest, AModalMessageBoxIsAnsweredByTheHook) {
  std::vector<TDialogRequest> seen;
  SetDialogHook([&](const TDialogRequest& r) {
    seen.push_back(r);
    return r.Buttons.Contains(mbNo) ? mrNo : mrOk;
  });
  EXPECT_EQ(MessageDlg(u"Save changes?", mtConfirmation, mbYesNoCancel, 0), mrNo);
  ShowMessage(u"Done");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].Kind, TDialogKind::Message);
  EXPECT_EQ(seen[0].Text, u"Save changes?");
  // No caption was passed, so the caption comes from the mtConfirmation type.
  EXPECT_EQ(seen[0].Caption, u"Confirm");
  // With no default button given, Yes is the default for a Yes/No/Cancel box.
  EXPECT_EQ(seen[0].DefaultButton, mbYes);
  EXPECT_EQ(seen[1].Text, u"Done");
  EXPECT_EQ(seen[1].Buttons, TMsgDlgButtons{mbOK});
  // A box without buttons still gets OK; a default button it lacks falls back to OK.
  EXPECT_EQ(MessageDlg(u"x", mtError, {}, 0, mbNo), mrOk);
  EXPECT_EQ(seen.back().Buttons, TMsgDlgButtons{mbOK});
  EXPECT_EQ(seen.back().DefaultButton, mbOK);
}

// SetModalDialogRunner returns the runner it replaces, kept in forms and put back at the end so
// the tests after this one still get modal forms.
TEST_F(DialogsTest, WithoutAHookOrRunnerDialogsAreRefusedNotWaitedFor) {
  TDialogHook forms = SetModalDialogRunner(nullptr);
  // Unanswered, each box returns its refusing button: No for Yes/No, Cancel for OK/Cancel.
  EXPECT_EQ(MessageDlg(u"Delete?", mtWarning, mbYesNo, 0), mrNo);
  EXPECT_EQ(MessageDlg(u"Go on?", mtWarning, mbOKCancel, 0), mrCancel);
  TFontDialog fd(nullptr);
  fd.Font()->SetName(u"Verdana");
  // A refused font dialog returns false and leaves its font as it was.
  EXPECT_FALSE(fd.Execute());
  EXPECT_EQ(fd.Font()->Name(), u"Verdana");
  // Another runner takes over where no hook answers.
  SetModalDialogRunner([](const TDialogRequest&) { return mrYes; });
  EXPECT_EQ(MessageDlg(u"Delete?", mtWarning, mbYesNo, 0), mrYes);
  SetModalDialogRunner(forms);
}

// Without a hook the dialogs are modal forms; input from a timer answers them.
class DialogFormsTest : public DialogsTest {
 protected:
  // Starts each form test from an empty desktop, so no window from an earlier test is the active
  // one.
  void SetUp() override { TDesktop::Instance().Reset(); }
  void TearDown() override {
    // Timer is nonzero if a test ended with a timer window still allocated.
    if (Timer) DeallocateHWnd(Timer);
    DialogsTest::TearDown();
    TDesktop::Instance().Reset();
  }
  // Runs AAction once, 50 ms into the modal loop.
  void Later(std::function<void()> AAction) {
    // Only WM_TIMER is handled, and timer 1 is killed before the action runs, so the action runs
    // once even though the modal loop keeps dispatching.
    Timer = AllocateHWnd([this, AAction](TMessage& m) {
      if (m.Msg != WM_TIMER) return;
      KillTimer(Timer, 1);
      AAction();
    });
    SetTimer(Timer, 1, 50);
  }
  static TControl* ChildWithCaption(const UnicodeString& ACaption) {
    // Searches only the direct children of the control behind the active window, and returns null
    // if that window is no known control.
    TWinControl* form = FindControl(GetActiveWindow());
    if (!form) return nullptr;
    for (Integer i = 0; i < form->ControlCount(); ++i)
      if (form->Controls(i)->Caption() == ACaption) return form->Controls(i);
    return nullptr;
  }
  HWND Timer = 0;
};

TEST_F(DialogFormsTest, AMessageFormIsAnsweredByClickOrKey) {
  UnicodeString caption;
  Later([&] {
    TWinControl* form = FindControl(GetActiveWindow());
    ASSERT_NE(form, nullptr);
    caption = form->Caption();
    TControl* no = ChildWithCaption(u"No");
    ASSERT_NE(no, nullptr);
    TPoint p = no->ClientToScreen({10, 10});
    TDesktop::Instance().Click(p.X, p.Y);
  });
  EXPECT_EQ(MessageDlg(u"Save changes?\nThey are lost otherwise.", mtConfirmation, mbYesNoCancel, 0), mrNo);
  EXPECT_EQ(caption, u"Confirm");
  // Each Later call allocates a new window into Timer, so the previous one is freed first.
  DeallocateHWnd(Timer);
  // In a Yes/No box, Esc gives mrNo.
  Later([] { TDesktop::Instance().KeyDown(VK_ESCAPE); });
  EXPECT_EQ(MessageDlg(u"Stop?", mtWarning, mbYesNo, 0), mrNo);
  DeallocateHWnd(Timer);
  // Enter presses the default button, here the Yes passed explicitly.
  Later([] { TDesktop::Instance().KeyDown(VK_RETURN); });
  EXPECT_EQ(MessageDlg(u"Stop?", mtWarning, mbYesNo, 0, mbYes), mrYes);
  DeallocateHWnd(Timer);
  // Zeroed so TearDown does not free the same window again.
  Timer = 0;
  // Nothing left that could answer: refused at once, never waited for.
  EXPECT_THROW(ShowMessage(u"nobody reads this"), EInvalidOperation);
}

// The font form has three list boxes, in order: family, style and size.
TEST_F(DialogFormsTest, TheFontFormPicksFamilyStyleAndSize) {
  TFontDialog fd(nullptr);
  fd.Font()->SetName(u"DejaVu Sans");
  fd.Font()->SetSize(8);
  Later([&] {
    TWinControl* form = FindControl(GetActiveWindow());
    ASSERT_NE(form, nullptr);
    std::vector<TListBox*> lists;
    for (Integer i = 0; i < form->ControlCount(); ++i)
      if (auto* lb = dynamic_cast<TListBox*>(form->Controls(i))) lists.push_back(lb);
    ASSERT_EQ(lists.size(), 3u);
    // The lists start at the dialog's font.
    EXPECT_EQ(lists[0]->Items()->Strings(lists[0]->ItemIndex()), u"DejaVu Sans");
    EXPECT_EQ(lists[1]->ItemIndex(), 0);
    EXPECT_EQ(lists[2]->Items()->Strings(lists[2]->ItemIndex()), u"8");
    auto pick = [](TListBox* lb, Integer index) {
      lb->SetTopIndex(index);
      TRect r = lb->ItemRect(index);
      TPoint p = lb->ClientToScreen({r.Left + 5, (r.Top + r.Bottom) / 2});
      // Moves the virtual clock 1000 ms forward before each click, so consecutive clicks lie far
      // apart in time.
      TDesktop::Instance().Advance(1000);
      TDesktop::Instance().Click(p.X, p.Y);
    };
    pick(lists[1], 3);  // Bold Italic
    pick(lists[2], lists[2]->Items()->IndexOf(u"14"));
    TControl* ok = ChildWithCaption(u"OK");
    ASSERT_NE(ok, nullptr);
    TPoint p = ok->ClientToScreen({10, 10});
    TDesktop::Instance().Advance(1000);
    TDesktop::Instance().Click(p.X, p.Y);
  });
  ASSERT_TRUE(fd.Execute());
  EXPECT_EQ(fd.Font()->Name(), u"DejaVu Sans");
  EXPECT_EQ(fd.Font()->Size(), 14);
  EXPECT_EQ(fd.Font()->Style(), (TFontStyles{fsBold, fsItalic}));
  // The second Execute is answered by Esc, so the size picked above must survive it.
  DeallocateHWnd(Timer);
  // Cancelled with Esc: the font stays.
  Later([] { TDesktop::Instance().KeyDown(VK_ESCAPE); });
  EXPECT_FALSE(fd.Execute());
  EXPECT_EQ(fd.Font()->Size(), 14);
}

// The hook edits the request's Font in place; Execute copies it back into the dialog's font only
// when the answer is mrOk.
TEST_F(DialogsTest, FontDialogAnsweredByTheHookReturnsTheChosenFont) {
  TFontDialog fd(nullptr);
  fd.Font()->SetName(u"Verdana");
  fd.Font()->SetSize(8);
  std::vector<UnicodeString> families;
  SetDialogHook([&](const TDialogRequest& r) {
    EXPECT_EQ(r.Kind, TDialogKind::Font);
    EXPECT_EQ(r.Font->Name(), u"Verdana");  // starts from the dialog's font
    families = r.Families;
    r.Font->SetName(u"DejaVu Sans");
    r.Font->SetSize(14);
    r.Font->SetStyle({fsBold, fsItalic});
    return mrOk;
  });
  ASSERT_TRUE(fd.Execute());
  EXPECT_EQ(fd.Font()->Name(), u"DejaVu Sans");
  EXPECT_EQ(fd.Font()->Size(), 14);
  EXPECT_EQ(fd.Font()->Style(), (TFontStyles{fsBold, fsItalic}));
  // The families come from the system's fonts, sorted.
  EXPECT_NE(std::find(families.begin(), families.end(), u"DejaVu Sans"), families.end());
  // Sorted without regard to case, but only for ASCII letters: A to Z are lowered by adding 32.
  EXPECT_TRUE(std::is_sorted(families.begin(), families.end(), [](auto& a, auto& b) {
    auto low = [](UnicodeString s) {
      for (auto& c : s)
        if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
      return s;
    };
    return low(a) < low(b);
  }));

  // Cancelled: the font stays; limits keep the size inside them.
  SetDialogHook([](const TDialogRequest& r) {
    r.Font->SetSize(72);
    return mrCancel;
  });
  EXPECT_FALSE(fd.Execute());
  EXPECT_EQ(fd.Font()->Size(), 14);
  // With a maximum of 20, the 72 chosen by the hook is clamped to 20 when it is accepted.
  fd.SetMaxFontSize(20);
  SetDialogHook([](const TDialogRequest& r) {
    r.Font->SetSize(72);
    return mrOk;
  });
  EXPECT_TRUE(fd.Execute());
  EXPECT_EQ(fd.Font()->Size(), 20);
}

}  // namespace
}  // namespace kestrane

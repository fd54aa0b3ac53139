// The process-wide state of the control library, put back by one call.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ProcessState.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/Themes.h"
#include "platform/win/Desktop.h"

namespace kestrane {
namespace {

class ProcessStateTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProcessState(); }
  void TearDown() override { ResetProcessState(); }
};

// Each case runs in a process of its own, so here no form or menu has been
// made yet: the controls already have the forms' and the menus' part.
TEST(ControlLayerHooks, AreFilledBeforeAnyFormOrMenuExists) {
  const TFormHooks& f = FormHooks();
  EXPECT_TRUE(f.ControlFocused && f.RemoveFocus && f.PreviewKey && f.ScreenCursor);
  const TMenuHooks& m = MenuHooks();
  EXPECT_TRUE(m.Component && m.KeyFilter && m.ShortCut && m.ContextPopup);
}

TEST_F(ProcessStateTest, ListsTheEntriesOfTheControlLibraryInResetOrder) {
  std::vector<UnicodeString> names = ProcessStateNames();
  names.erase(std::remove_if(names.begin(), names.end(), [](const UnicodeString& n) { return n.starts_with(u"Rtl/"); }),
              names.end());
  EXPECT_EQ(names,
            (std::vector<UnicodeString>{u"Menus/Menus", u"Forms/Application", u"Forms/ExceptionBox", u"Forms/Screen",
                                        u"Vcl/Capture", u"Vcl/Dialogs", u"Vcl/Themes", u"Win/Desktop"}));
}

TEST_F(ProcessStateTest, OneCallPutsTheLibraryBackAsAFreshProcessHasIt) {
  // Forms of the application and of nobody, one with an open popup menu.
  TForm* owned = nullptr;
  Application()->CreateForm(owned);
  owned->Show();
  auto* loose = new TForm(nullptr);
  loose->Show();
  auto* popup = new TPopupMenu(loose);
  auto* item = new TMenuItem(popup);
  item->SetCaption(u"Item");
  popup->Items()->Add(item);
  popup->Popup(200, 200);
  ASSERT_EQ(ActiveMenu(), popup);
  // Hooks, settings and flags changed.
  const std::vector<UnicodeString> styles = TStyleManager::StyleNames();
  ASSERT_GE(styles.size(), 2u);
  ASSERT_TRUE(TStyleManager::TrySetStyle(styles[1], false));
  TStyleManager::StyleErrorHook = [](const UnicodeString&) {};
  SetDialogHook([](const TDialogRequest&) { return mrOk; });
  SetShowExceptionProc([](const UnicodeString&, const UnicodeString&) {});
  Screen()->SetCursor(crHourGlass);
  Application()->SetOnException([](TObject*, Exception*) {});
  Application()->SetTitle(u"Changed");
  Application()->Terminate();
  FormatSettings.DecimalSeparator = u',';

  ResetProcessState();

  EXPECT_EQ(ActiveMenu(), nullptr);
  EXPECT_EQ(Screen()->FormCount(), 0);
  EXPECT_EQ(Application()->ComponentCount(), 0);
  EXPECT_EQ(Application()->MainForm(), nullptr);
  EXPECT_TRUE(GetTopLevelWindows().empty());
  EXPECT_EQ(GetTickCount(), 10000u);
  EXPECT_EQ(StyleServices()->Name(), u"Windows");
  EXPECT_FALSE(TStyleManager::StyleErrorHook);
  EXPECT_EQ(Screen()->Cursor(), crDefault);
  EXPECT_FALSE(Application()->Terminated());
  EXPECT_FALSE(Application()->OnException());
  EXPECT_NE(Application()->Title(), u"Changed");
  EXPECT_EQ(FormatSettings.DecimalSeparator, u'.');
  EXPECT_FALSE(SetDialogHook(nullptr));
  // The default exception box again: an error message box of the dialogs.
  std::vector<TDialogRequest> asked;
  SetDialogHook([&](const TDialogRequest& r) {
    asked.push_back(r);
    return mrOk;
  });
  TShowMessageProc box = SetShowExceptionProc(nullptr);
  ASSERT_TRUE(box);
  box(u"Broken.", u"Title");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Text, u"Broken.");
  EXPECT_EQ(asked[0].DlgType, mtError);
}

TEST_F(ProcessStateTest, TheApplicationHandlesExceptionsInTheFreshDesktop) {
  Application();  // made before the reset, as in a program
  ResetProcessState();
  std::vector<UnicodeString> seen;
  Application()->SetOnException([&](TObject*, Exception* E) { seen.push_back(E->Message()); });
  auto* form = new TForm(nullptr);
  form->SetOnKeyDown([](TObject*, WORD&, TShiftState) { throw EConvertError(u"from a handler"); });
  SendMessageW(form->Handle(), WM_KEYDOWN, 'A', 0);
  EXPECT_EQ(seen, (std::vector<UnicodeString>{u"from a handler"}));
  EXPECT_FALSE(TakeUnhandledApplicationException());
}

}  // namespace
}  // namespace kestrane

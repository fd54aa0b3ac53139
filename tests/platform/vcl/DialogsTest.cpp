#include "platform/vcl/Dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrane {
namespace {

// Removes the hook after each test.
class DialogsTest : public ::testing::Test {
 protected:
  void TearDown() override { SetDialogHook(nullptr); }
};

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
  EXPECT_EQ(seen[0].Caption, u"Confirm");
  EXPECT_EQ(seen[0].DefaultButton, mbYes);
  EXPECT_EQ(seen[1].Text, u"Done");
  EXPECT_EQ(seen[1].Buttons, TMsgDlgButtons{mbOK});
  // A box without buttons still gets OK; a default button it lacks falls back to OK.
  EXPECT_EQ(MessageDlg(u"x", mtError, {}, 0, mbNo), mrOk);
  EXPECT_EQ(seen.back().Buttons, TMsgDlgButtons{mbOK});
  EXPECT_EQ(seen.back().DefaultButton, mbOK);
}

TEST_F(DialogsTest, WithoutAHookOrRunnerDialogsAreRefusedNotWaitedFor) {
  EXPECT_EQ(MessageDlg(u"Delete?", mtWarning, mbYesNo, 0), mrNo);
  EXPECT_EQ(MessageDlg(u"Go on?", mtWarning, mbOKCancel, 0), mrCancel);
  TFontDialog fd(nullptr);
  fd.Font()->SetName(u"Verdana");
  EXPECT_FALSE(fd.Execute());
  EXPECT_EQ(fd.Font()->Name(), u"Verdana");
  // A runner (the forms layer) takes over where no hook answers.
  SetModalDialogRunner([](const TDialogRequest&) { return mrYes; });
  EXPECT_EQ(MessageDlg(u"Delete?", mtWarning, mbYesNo, 0), mrYes);
  SetModalDialogRunner(nullptr);
}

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

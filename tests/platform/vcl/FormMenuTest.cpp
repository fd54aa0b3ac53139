#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ProcessState.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Themes.h"
#include "platform/win/Desktop.h"

namespace kestrane {
namespace {

// A windowed child that takes the focus and counts its keys.
class TBox : public TCustomControl {
  KESTRANE_CLASS(TBox, TCustomControl)

 public:
  TBox(TWinControl* AParent, TAlign AAlign, Integer ASize) : TCustomControl(AParent) {
    SetAlign(AAlign);
    SetHeight(ASize);
    SetWidth(ASize);
    SetParent(AParent);
  }
  std::vector<WORD> Keys;

 protected:
  void KeyDown(WORD& Key, TShiftState Shift) override {
    Keys.push_back(Key);
    TCustomControl::KeyDown(Key, Shift);
  }
};

uint32_t Rgb(TColor AColor) {
  TColor c = ColorToRGB(AColor);
  return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

class FormMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    Application();  // made first, as in a program: it takes the handlers' exceptions
    Form = new TForm(nullptr);
    Form->SetBounds(100, 100, 400, 300);
    Form->SetCaption(u"Menu form");
    Menu = new TMainMenu(Form);
    File = AddItem(Menu->Items(), u"&File");
    New = AddItem(File, u"&New");
    New->SetShortCut(TextToShortCut(u"Ctrl+N"));
    AddItem(File, u"E&xit");
    AddItem(Menu->Items(), u"&View");
  }

  void TearDown() override { ResetProcessState(); }

  TMenuItem* AddItem(TMenuItem* AParent, const UnicodeString& ACaption) {
    auto* item = new TMenuItem(Form);
    item->SetCaption(ACaption);
    item->SetOnClick([this, ACaption](TObject*) { Clicked.push_back(StringToUtf8(ACaption)); });
    AParent->Add(item);
    return item;
  }

  static uint32_t ScreenPixel(TControl* AControl, TPoint AClient) {
    TPoint p = AControl->ClientToScreen(AClient);
    return TDesktop::Instance().PixelAt(p.X, p.Y) & 0xFFFFFF;
  }

  TForm* Form = nullptr;
  TMainMenu* Menu = nullptr;
  TMenuItem *File = nullptr, *New = nullptr;
  std::vector<std::string> Clicked;
};

TEST_F(FormMenuTest, BarTakesTheTopStripAboveAlignedControls) {
  auto* top = new TBox(Form, alTop, 30);
  auto* rest = new TBox(Form, alClient, 10);
  Form->Show();
  Integer fullHeight = Form->ClientHeight();
  EXPECT_EQ(top->Top(), 0);

  Form->SetMenu(Menu);
  TMenuBar* bar = Form->MenuBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->Menu(), Menu);
  EXPECT_EQ(bar->Owner(), Form);
  Integer h = bar->BarHeight();
  EXPECT_EQ(bar->BoundsRect(), Bounds(0, 0, Form->ClientWidth(), h));
  EXPECT_EQ(Form->ClientHeight(), fullHeight - h);
  EXPECT_EQ(top->BoundsRect(), Bounds(0, h, Form->ClientWidth(), 30));
  EXPECT_EQ(rest->Top(), h + 30);
  EXPECT_EQ(rest->Top() + rest->Height(), h + Form->ClientHeight());

  // A control aligned to the top later still goes below the bar; ClientHeight
  // sets the height without the bar.
  auto* later = new TBox(Form, alTop, 20);
  later->SetTop(0);
  EXPECT_GE(later->Top(), h);
  EXPECT_EQ(bar->Top(), 0);
  Form->SetClientHeight(200);
  EXPECT_EQ(Form->ClientHeight(), 200);
  EXPECT_EQ(rest->Top() + rest->Height(), h + 200);
  EXPECT_EQ(bar->Width(), Form->ClientWidth());

  // The bar shows in the theme's menu colour, with the captions' ink on it.
  ProcessMessages();
  TDesktop::Instance().ComposeAll();
  TRect last = bar->ItemRect(1);
  EXPECT_EQ(ScreenPixel(bar, {last.Right + 20, h / 2}), Rgb(StyleServices()->Palette().Menu));
  TRect first = bar->ItemRect(0);
  int ink = 0;
  for (Integer y = first.Top; y < first.Bottom; ++y)
    for (Integer x = first.Left; x < first.Right; ++x)
      if (ScreenPixel(bar, {x, y}) != Rgb(StyleServices()->Palette().Menu)) ++ink;
  EXPECT_GT(ink, 10);

  // No menu: the bar hides and the strip goes back to the controls.
  Form->SetMenu(nullptr);
  EXPECT_FALSE(bar->Visible());
  EXPECT_EQ(std::min(top->Top(), later->Top()), 0);
  Form->SetMenu(Menu);
  EXPECT_EQ(Form->MenuBar(), bar);
  EXPECT_TRUE(bar->Visible());
  // A freed menu leaves the form without one.
  delete Menu;
  EXPECT_EQ(Form->Menu(), nullptr);
  EXPECT_FALSE(bar->Visible());
  EXPECT_EQ(Form->ClientRect().Top, 0);
}

TEST_F(FormMenuTest, BarPicksByClickAndShortCutsComeThroughTheForm) {
  auto* box = new TBox(Form, alClient, 10);
  Form->SetMenu(Menu);
  Form->Show();
  box->SetFocus();
  TMenuBar* bar = Form->MenuBar();
  TPoint fileAt = bar->ClientToScreen({bar->ItemRect(0).Left + 5, bar->Height() / 2});
  TDesktop::Instance().Click(fileAt.X, fileAt.Y);
  EXPECT_EQ(bar->OpenIndex(), 0);
  TRect newRect = MenuItemScreenRect(New);
  ASSERT_FALSE(newRect.IsEmpty());
  TDesktop::Instance().Click((newRect.Left + newRect.Right) / 2, (newRect.Top + newRect.Bottom) / 2);
  ProcessMessages();
  EXPECT_EQ(Clicked, std::vector<std::string>{"&New"});
  EXPECT_EQ(ActiveMenu(), nullptr);

  // Ctrl+N in a control of the form reaches the item; the control never sees N.
  auto& d = TDesktop::Instance();
  box->Keys.clear();
  d.KeyDown(VK_CONTROL);
  d.KeyDown('N');
  d.KeyUp('N');
  d.KeyUp(VK_CONTROL);
  ProcessMessages();
  EXPECT_EQ(Clicked, (std::vector<std::string>{"&New", "&New"}));
  EXPECT_EQ(box->Keys, std::vector<WORD>{VK_CONTROL});
}

TEST_F(FormMenuTest, ExceptionFromAClickShowsAMessageBoxAndTheProgramGoesOn) {
  // The default exception display: an error message box of the dialogs.
  std::vector<TDialogRequest> boxes;
  TDialogHook old = SetDialogHook([&](const TDialogRequest& ARequest) {
    boxes.push_back(ARequest);
    return mrOk;
  });
  auto* box = new TBox(Form, alClient, 10);
  int clicks = 0;
  box->SetOnClick([&](TObject*) {
    if (++clicks == 1) throw EInvalidOperation(u"Cannot do that");
  });
  Form->Show();
  TPoint at = box->ClientToScreen({5, 5});
  TDesktop::Instance().Click(at.X, at.Y);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, u"Cannot do that.");
  EXPECT_EQ(boxes[0].DlgType, mtError);
  EXPECT_EQ(boxes[0].Buttons, TMsgDlgButtons{mbOK});
  // The program goes on: the next click is handled and shows nothing.
  TDesktop::Instance().Advance(1000);
  TDesktop::Instance().Click(at.X, at.Y);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(Form->Visible());
  SetDialogHook(old);
}

TEST_F(FormMenuTest, ControlsMadeBeforeTheFormShowsArePainted) {
  // As a form's constructor builds it: the controls exist before any window shows.
  Form->SetMenu(Menu);
  auto* memo = new TMemo(Form);
  memo->SetAlign(alClient);
  memo->SetParent(Form);
  Form->Show();
  ProcessMessages();
  TDesktop::Instance().ComposeAll();
  EXPECT_EQ(ScreenPixel(memo, {memo->Width() / 2, memo->Height() / 2}), Rgb(StyleServices()->GetSystemColor(clWindow)));
  TMenuBar* bar = Form->MenuBar();
  EXPECT_EQ(ScreenPixel(bar, {bar->Width() - 5, bar->Height() / 2}), Rgb(StyleServices()->Palette().Menu));
}

}  // namespace
}  // namespace kestrane

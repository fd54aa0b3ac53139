/*
 * Builds a form class from its text description embedded as a resource and checks the result.
 * Application()->CreateForm constructs TTestMainForm, whose constructor calls
 * InitInheritedComponent to read that description. The read creates the child components, fills
 * the fields listed in KESTRANE_PUBLISH_FIELDS, and binds event properties by name to the methods
 * listed in KESTRANE_PUBLISH_METHODS. The tests cover the loaded properties, the menu tree, and
 * handlers run both directly and through the desktop. They also cover component order, the order
 * of Loaded calls recorded in gLoaded, global name lookup, a byte-identical write-back and that a
 * failed read leaves nothing behind.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/MethodTable.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/Streaming.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/RichEdit.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TreeView.h"
#include "platform/win/Desktop.h"

namespace kestrane {
namespace {

// Gets one entry per Loaded call, in call order; SetUp clears it.
std::vector<std::string> gLoaded;

// A plain container that notes when it is loaded and what it then sees.
class TTestPanel : public TCustomControl {
  KESTRANE_CLASS(TTestPanel, TCustomControl)

 public:
  explicit TTestPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    // Lets the panel be the parent of the controls nested inside it in the description.
    FControlStyle.Include(csAcceptsControls);
    SetBounds(0, 0, 185, 41);
  }
  void Loaded() override {
    TCustomControl::Loaded();
    // Dereferences Parent(), so a panel must already have its parent when Loaded runs. The entry
    // records whether PopupMenu is set at that time.
    gLoaded.push_back(StringToUtf8(Name()) + (PopupMenu() ? " popup" : "") + " in " + StringToUtf8(Parent()->Name()));
  }
};
KESTRANE_REGISTER_CLASS(TTestPanel)

// The form of the description embedded as resource "TTestMainForm".
class TTestMainForm : public TForm {
  KESTRANE_CLASS(TTestMainForm, TForm)

 public:
  // The default member initializers below run before this body, so the pointers filled during
  // InitInheritedComponent are not reset afterwards.
  explicit TTestMainForm(TComponent* AOwner) : TForm(AOwner) { InitInheritedComponent(this); }

  TTestPanel* pnlLeft = nullptr;
  TTestPanel* pnlInner = nullptr;
  TListBox* ListBox1 = nullptr;
  TMemo* Memo2 = nullptr;
  TTreeView* TreeView1 = nullptr;
  TMainMenu* MainMenu1 = nullptr;
  TMenuItem* File1 = nullptr;
  TMenuItem* New1 = nullptr;
  TMenuItem* Exit1 = nullptr;
  TPopupMenu* PopupMenu1 = nullptr;
  TTimer* Timer1 = nullptr;
  // Records each handler call in order, so tests can compare the whole sequence.
  std::vector<std::string> Calls;

  // Records the form's own Loaded; the test of load order expects it before the panels.
  void Loaded() override {
    TForm::Loaded();
    gLoaded.push_back(StringToUtf8(Name()));
  }

  void FormCreate(TObject*) { Calls.push_back("FormCreate"); }
  void FormShow(TObject*) { Calls.push_back("FormShow"); }
  void FormClose(TObject*, TCloseAction&) { Calls.push_back("FormClose"); }
  // Both New1 and Left1 are bound to this handler, so the sender's name tells the two apart.
  void New1Click(TObject* Sender) {
    Calls.push_back("New1Click " + StringToUtf8(static_cast<TMenuItem*>(Sender)->Name()));
  }
  void Exit1Click(TObject*) { Calls.push_back("Exit1Click"); }
  void PopupMenu1Popup(TObject*) { Calls.push_back("PopupMenu1Popup"); }
  void Timer1Timer(TObject*) { Calls.push_back("Timer1Timer"); }
};
// The names here must match the handler names written in the description. A name the description
// uses but this table lacks makes the read fail, as TBrokenMainForm shows.
KESTRANE_PUBLISH_METHODS(TTestMainForm, Method(u"FormCreate", &TTestMainForm::FormCreate),
                         Method(u"FormShow", &TTestMainForm::FormShow), Method(u"FormClose", &TTestMainForm::FormClose),
                         Method(u"New1Click", &TTestMainForm::New1Click),
                         Method(u"Exit1Click", &TTestMainForm::Exit1Click),
                         Method(u"PopupMenu1Popup", &TTestMainForm::PopupMenu1Popup),
                         Method(u"Timer1Timer", &TTestMainForm::Timer1Timer))
KESTRANE_PUBLISH_FIELDS(TTestMainForm, Field(u"pnlLeft", &TTestMainForm::pnlLeft),
                        Field(u"pnlInner", &TTestMainForm::pnlInner), Field(u"ListBox1", &TTestMainForm::ListBox1),
                        Field(u"Memo2", &TTestMainForm::Memo2), Field(u"TreeView1", &TTestMainForm::TreeView1),
                        Field(u"MainMenu1", &TTestMainForm::MainMenu1), Field(u"File1", &TTestMainForm::File1),
                        Field(u"New1", &TTestMainForm::New1), Field(u"Exit1", &TTestMainForm::Exit1),
                        Field(u"PopupMenu1", &TTestMainForm::PopupMenu1), Field(u"Timer1", &TTestMainForm::Timer1))

// Its description refers to a handler the form does not have.
class TBrokenMainForm : public TForm {
  // Publishes no methods, so its description's reference to NoSuchHandler fails to resolve during
  // loading.
  KESTRANE_CLASS(TBrokenMainForm, TForm)

 public:
  explicit TBrokenMainForm(TComponent* AOwner) : TForm(AOwner) { InitInheritedComponent(this); }
};

// Copies the raw bytes of the RCDATA resource into a string, with no conversion.
std::string ResourceText(const char16_t* AName) {
  TResourceStream s(HInstance, AName, u"RCDATA");
  return std::string(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

// Serializes the component through WriteComponent and returns the text as UTF-8, for comparison
// with the resource.
std::string Describe(TComponent* AComponent) {
  TStringStream s;
  WriteComponent(&s, AComponent);
  return StringToUtf8(s.DataString());
}

class FormLoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TDesktop::Instance().Reset();
    Application()->Initialize();
    gLoaded.clear();
  }
  void TearDown() override {
    // Form is set only by tests that create it through this fixture.
    if (Form) Form->Free();
  }
  TTestMainForm* Form = nullptr;
};

TEST_F(FormLoadingTest, CreatedFromItsResourceAndWrittenBackByteIdentical) {
  // CreateForm writes the new form into the pointer it is passed.
  Application()->CreateForm(Form);
  EXPECT_EQ(Describe(Form), ResourceText(u"TTestMainForm"));
}

TEST_F(FormLoadingTest, ControlsMenusAndHandlersAreInPlace) {
  Application()->CreateForm(Form);
  EXPECT_EQ(Form->Name(), u"TestMainForm");
  EXPECT_EQ(Form->Caption(), u"Kestrane");
  EXPECT_EQ(Form->ClientWidth(), 806);
  EXPECT_EQ(Form->ClientHeight(), 496);
  EXPECT_EQ(Form->Font()->Name(), u"Verdana");
  EXPECT_EQ(Form->Font()->Charset(), DEFAULT_CHARSET);
  auto* dialog = dynamic_cast<TFontDialog*>(Form->FindComponent(u"FontDialog1"));
  ASSERT_NE(dialog, nullptr);
  // The dialog's font keeps its own charset, independent of the form's DEFAULT_CHARSET.
  EXPECT_EQ(dialog->Font()->Charset(), RUSSIAN_CHARSET);
  EXPECT_TRUE(Form->KeyPreview());
  // Nested panels, each control in its parent.
  ASSERT_NE(Form->pnlInner, nullptr);
  EXPECT_EQ(Form->pnlLeft->Parent(), Form);
  EXPECT_EQ(Form->pnlInner->Parent(), Form->pnlLeft);
  EXPECT_EQ(Form->ListBox1->Parent(), Form->pnlInner);
  // The item holding a comma and a space is quoted in CommaText.
  EXPECT_EQ(Form->ListBox1->Items()->CommaText(), u"P(),\"P2(X, Y)\",Main()");
  EXPECT_EQ(Form->Memo2->Lines()->Text(), u"The demo is running...\r\n");
  EXPECT_EQ(Form->TreeView1->Indent(), 21);
  auto* rich = static_cast<TRichEdit*>(Form->FindComponent(u"RichEdit1"));
  EXPECT_FALSE(rich->Visible());
  EXPECT_TRUE(rich->ReadOnly());
  EXPECT_EQ(rich->ScrollBars(), ssVertical);
  EXPECT_EQ(rich->Lines()->Strings(0), u"Real description is stored in listbox.");
  // The menu tree.
  EXPECT_EQ(Form->Menu(), Form->MainMenu1);
  TMenuItem* items = Form->MainMenu1->Items();
  ASSERT_EQ(items->Count(), 2);
  EXPECT_EQ(items->Items(0), Form->File1);
  ASSERT_EQ(Form->File1->Count(), 3);
  EXPECT_EQ(Form->File1->Items(2), Form->Exit1);
  EXPECT_TRUE(Form->File1->Items(1)->IsLine());
  EXPECT_EQ(ShortCutToText(Form->New1->ShortCut()), u"Ctrl+N");
  // The path View1, Panels1, Left1 reaches a checked item.
  EXPECT_TRUE(items->Items(1)->Items(0)->Items(0)->Checked());
  EXPECT_EQ(Form->MainMenu1->Images(), Form->FindComponent(u"ImageList1"));
  EXPECT_EQ(Form->pnlInner->PopupMenu(), Form->PopupMenu1);
  // Handlers bound by name run on the form.
  EXPECT_EQ(Form->Calls, (std::vector<std::string>{"FormCreate"}));
  Form->New1->Click();
  items->Items(1)->Items(0)->Items(0)->Click();
  Form->Exit1->Click();
  // Called directly: the timer is loaded disabled and the popup menu is never shown.
  Form->Timer1->OnTimer()(Form->Timer1);
  Form->PopupMenu1->OnPopup()(Form->PopupMenu1);
  EXPECT_EQ(Form->Calls, (std::vector<std::string>{"FormCreate", "New1Click New1", "New1Click Left1", "Exit1Click",
                                                   "Timer1Timer", "PopupMenu1Popup"}));
  EXPECT_FALSE(Form->Timer1->Enabled());
  EXPECT_EQ(Form->Timer1->Interval(), 100u);
}

TEST_F(FormLoadingTest, HandlersRunFromTheScreen) {
  Application()->CreateForm(Form);
  Form->Show();
  Application()->ProcessMessages();
  // The bar's FILE menu, then its first item, by mouse; then the short cut.
  TMenuBar* bar = Form->MenuBar();
  ASSERT_NE(bar, nullptr);
  // Aims 5 pixels inside the first bar item's left edge, at half the bar's height.
  TPoint fileAt = bar->ClientToScreen({bar->ItemRect(0).Left + 5, bar->Height() / 2});
  TDesktop& d = TDesktop::Instance();
  d.Click(fileAt.X, fileAt.Y);
  // The FILE menu is open now, so New1 has a nonempty rectangle on screen.
  TRect newRect = MenuItemScreenRect(Form->New1);
  ASSERT_FALSE(newRect.IsEmpty());
  d.Click((newRect.Left + newRect.Right) / 2, (newRect.Top + newRect.Bottom) / 2);
  Application()->ProcessMessages();
  // Ctrl+N with the list box focused must reach New1 through its shortcut, giving a second
  // New1Click.
  Form->ListBox1->SetFocus();
  d.KeyDown(VK_CONTROL);
  d.KeyDown('N');
  d.KeyUp('N');
  d.KeyUp(VK_CONTROL);
  Application()->ProcessMessages();
  EXPECT_EQ(Form->Calls, (std::vector<std::string>{"FormCreate", "FormShow", "New1Click New1", "New1Click New1"}));
}

TEST_F(FormLoadingTest, ComponentOrderIsTheWrittenOrder) {
  Application()->CreateForm(Form);
  std::vector<std::string> names;
  // Unnamed components are skipped; only named ones are compared.
  for (Integer i = 0; i < Form->ComponentCount(); ++i)
    if (!Form->Components(i)->Name().empty()) names.push_back(StringToUtf8(Form->Components(i)->Name()));
  EXPECT_EQ(names, (std::vector<std::string>{"pnlLeft", "pnlInner", "ListBox1", "Memo2", "TreeView1", "RichEdit1",
                                             "MainMenu1", "File1", "New1", "N1", "Exit1", "View1", "Panels1", "Left1",
                                             "PopupMenu1", "Hide1", "Timer1", "ImageList1", "FontDialog1"}));
}

TEST_F(FormLoadingTest, LoadedOnceEachRootFirstWithReferencesResolved) {
  Application()->CreateForm(Form);
  // The inner panel's popup menu comes later in the text, and is set by then.
  EXPECT_EQ(gLoaded,
            (std::vector<std::string>{"TestMainForm", "pnlLeft in TestMainForm", "pnlInner popup in pnlLeft"}));
}

TEST_F(FormLoadingTest, FindGlobalComponentFindsFormsByNameInAnyCase) {
  Application()->CreateForm(Form);
  EXPECT_EQ(FindGlobalComponent(u"testmainform"), Form);
  EXPECT_EQ(FindNestedComponent(nullptr, u"TESTMAINFORM.memo2"), Form->Memo2);
  // A second instance is named apart, so names stay unique.
  TTestMainForm* second = nullptr;
  Application()->CreateForm(second);
  // The second instance gets the suffix _1, so the name lookups stay unique.
  EXPECT_EQ(second->Name(), u"TestMainForm_1");
  EXPECT_EQ(FindGlobalComponent(u"TestMainForm_1"), second);
  second->Free();
}

TEST_F(FormLoadingTest, AFailedLoadLeavesNoForm) {
  // Counts taken before the failed load, so the test can confirm afterwards that nothing was left
  // behind.
  Integer forms = Screen()->FormCount();
  Integer owned = Application()->ComponentCount();
  try {
    TBrokenMainForm* broken = nullptr;
    Application()->CreateForm(broken);
    FAIL() << "no error";
  } catch (const EReadError& e) {
    // The error names the line, the component and the property, and the missing method.
    EXPECT_EQ(e.Message(), u"Line 12: Error reading File1.OnClick: Method NoSuchHandler not found in TBrokenMainForm");
  }
  EXPECT_EQ(Screen()->FormCount(), forms);
  EXPECT_EQ(Application()->ComponentCount(), owned);
}

TEST_F(FormLoadingTest, AFailedLoadIntoAFormFreesWhatItMade) {
  auto* form = new TForm(Application());
  std::string text = ResourceText(u"TTestMainForm");
  // 13 is the length of TTestMainForm, so the description now names a plain TForm.
  text.replace(text.find("TTestMainForm"), 13, "TForm");
  // 19 is the length of "Images = ImageList1". ImageList2 does not exist, so resolving that
  // reference fails.
  text.replace(text.find("Images = ImageList1"), 19, "Images = ImageList2");
  // A plain form has none of the handlers.
  std::istringstream lines(text);
  std::string line;
  text.clear();
  // Drops every line containing " On", removing the event bindings a plain form could not resolve.
  while (std::getline(lines, line))
    if (line.find(" On") == std::string::npos) text += line + "\n";
  TStringStream s(Utf8ToString(text));
  try {
    ReadComponent(&s, form);
    FAIL() << "no error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), u"Line 80: Error reading MainMenu1.Images: Component ImageList2 not found");
  }
  // After the failure, every component the read created is freed and the form leaves the loading
  // state.
  EXPECT_EQ(form->ComponentCount(), 0);
  EXPECT_EQ(form->ControlCount(), 0);
  EXPECT_FALSE(form->ComponentState().Contains(csLoading));
  form->Free();
}

}  // namespace
}  // namespace kestrane

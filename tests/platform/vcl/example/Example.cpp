// A small form-based program on the controls layer: a main form with a menu
// bar, a tree with a popup menu and an editable memo, shown in a real window
// through the sdl presenter.
//
//   kestrane_example [--report] [--quit-after MS]
//
// --report prints one line once the window first shows, with the screen
// rectangles of the menu bar, the tree and the memo:
//   ready bar=L,T,R,B tree=L,T,R,B memo=L,T,R,B
// --quit-after closes the main form after that many milliseconds.

#include <string>
#include <utility>

#include "platform/display/ProgramShell.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/RichEdit.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Themes.h"
#include "platform/vcl/TreeView.h"
#include "platform/win/Desktop.h"

namespace kestrane {
namespace {

// The main form. Its constructor builds everything, and the handlers capture this. Tree is created
// after the View menu whose handler reads it, so the menu items depend on every field being set
// before the first click.
class TExampleForm : public TForm {
  KESTRANE_CLASS(TExampleForm, TForm)

 public:
  explicit TExampleForm(TComponent* AOwner) : TForm(AOwner) {
    SetCaption(u"Kestrane example");
    // poDesigned keeps the bounds set on the next line, so the window opens at 40,30 with a size
    // of 720 x 520.
    SetPosition(poDesigned);
    SetBounds(40, 30, 720, 520);

    // The form owns the menus and each item made by AddItem, so they go away with the form.
    MainMenu = new TMainMenu(this);
    TMenuItem* file = AddItem(MainMenu->Items(), u"&File");
    TMenuItem* newItem = AddItem(file, u"&New", [this](TObject*) { NewText(); });
    newItem->SetShortCut(TextToShortCut(u"Ctrl+N"));
    AddItem(file, u"-");
    AddItem(file, u"E&xit", [this](TObject*) { Close(); });

    TMenuItem* view = AddItem(MainMenu->Items(), u"&View");
    // The state is read from Tree->Visible() rather than from the check mark, and SetTreeShown
    // then sets the mark to match.
    TreeItem = AddItem(view, u"&Tree", [this](TObject*) { SetTreeShown(!Tree->Visible()); });
    TreeItem->SetChecked(true);
    // The item starts unchecked and the memo starts editable. Each click flips the check and
    // copies the new state to the memo.
    ReadOnlyItem = AddItem(view, u"&Read only", [this](TObject*) {
      ReadOnlyItem->SetChecked(!ReadOnlyItem->Checked());
      Memo->SetReadOnly(ReadOnlyItem->Checked());
    });
    ButtonsItem = AddItem(view, u"Tree &buttons", [this](TObject*) {
      ButtonsItem->SetChecked(!ButtonsItem->Checked());
      Tree->SetShowButtons(ButtonsItem->Checked());
    });
    ButtonsItem->SetChecked(true);

    Themes = AddItem(MainMenu->Items(), u"T&heme");
    // There is one radio item per style name. The name is captured by value, so each handler keeps
    // its own copy after the loop ends. MarkTheme runs after TrySetStyle and reads the style that
    // is actually active, so an attempt that fails leaves the previous check in place.
    for (const UnicodeString& name : TStyleManager::StyleNames()) {
      TMenuItem* item = AddItem(Themes, name, [this, name](TObject*) {
        TStyleManager::TrySetStyle(name);
        MarkTheme();
      });
      item->SetRadioItem(true);
    }
    // This checks the style that is active at start. If no caption matches, every item stays
    // unchecked.
    MarkTheme();
    SetMenu(MainMenu);

    Tree = new TTreeView(this);
    // The tree takes 220 pixels on the left, and the memo, aligned as client, fills the rest. That
    // is why the report shows the tree's right edge at the memo's left edge.
    Tree->SetAlign(alLeft);
    Tree->SetWidth(220);
    Tree->SetParent(this);
    TTreeNodes* nodes = Tree->Items();
    // A nullptr parent adds a root node, so the tree has two roots: Project and Notes.
    TTreeNode* project = nodes->AddChild(nullptr, u"Project");
    TTreeNode* sources = nodes->AddChild(project, u"Sources");
    nodes->AddChild(sources, u"main.cpp");
    nodes->AddChild(sources, u"form.cpp");
    TTreeNode* docs = nodes->AddChild(project, u"Documents");
    nodes->AddChild(docs, u"readme.txt");
    TTreeNode* notes = nodes->AddChild(nullptr, u"Notes");
    nodes->AddChild(notes, u"Monday");
    project->Expand(false);
    sources->Expand(false);

    TreeMenu = new TPopupMenu(this);
    AddItem(TreeMenu->Items(), u"&Expand all", [this](TObject*) { Tree->FullExpand(); });
    AddItem(TreeMenu->Items(), u"&Collapse all", [this](TObject*) { Tree->FullCollapse(); });
    AddItem(TreeMenu->Items(), u"-");
    AddItem(TreeMenu->Items(), u"&Add node", [this](TObject*) {
      // When nothing is selected, Selected() gives null and the new node becomes a root, as at
      // construction.
      TTreeNode* node = Tree->Items()->AddChild(Tree->Selected(), u"New node");
      Tree->SetSelected(node);
    });
    Tree->SetPopupMenu(TreeMenu);

    Memo = new TMemo(this);
    Memo->SetAlign(alClient);
    Memo->SetParent(this);
    Memo->SetText(u"Type here.\r\nThe tree has a popup menu; the Theme menu switches the look.");
  }

  TMainMenu* MainMenu = nullptr;
  TPopupMenu* TreeMenu = nullptr;
  TMenuItem *TreeItem = nullptr, *ReadOnlyItem = nullptr, *ButtonsItem = nullptr, *Themes = nullptr;
  TTreeView* Tree = nullptr;
  TMemo* Memo = nullptr;

 private:
  // The item is appended to AParent and owned by the form. Without a handler no OnClick is set.
  // The caption "-" is what the menus use as a separator.
  TMenuItem* AddItem(TMenuItem* AParent, const UnicodeString& ACaption, TNotifyEvent AOnClick = nullptr) {
    auto* item = new TMenuItem(this);
    item->SetCaption(ACaption);
    if (AOnClick) item->SetOnClick(std::move(AOnClick));
    AParent->Add(item);
    return item;
  }

  void NewText() {
    Memo->Lines()->Clear();
    Memo->SetFocus();
  }

  void SetTreeShown(bool AValue) {
    Tree->SetVisible(AValue);
    TreeItem->SetChecked(AValue);
  }

  // The active theme's item is the checked one.
  void MarkTheme() {
    UnicodeString active = StyleServices()->Name();
    // Captions are compared with the active style name exactly, which holds because each caption
    // is a style name taken as it is.
    for (Integer i = 0; i < Themes->Count(); ++i) Themes->Items(i)->SetChecked(Themes->Items(i)->Caption() == active);
  }
};

// The result is left,top,right,bottom, with right and bottom exclusive. For example, a 220 x 400
// control whose client origin is at screen 40,60 gives "40,60,260,460".
std::string RectText(TControl* AControl) {
  TPoint tl = AControl->ClientToScreen({0, 0});
  return std::to_string(tl.X) + "," + std::to_string(tl.Y) + "," + std::to_string(tl.X + AControl->Width()) + "," +
         std::to_string(tl.Y + AControl->Height());
}

// The exit status is 2 when the arguments are not accepted, 1 when no presenter opens, and 0 after
// the main form has closed.
int Run(int argc, char** argv) {
  TProgramShell shell("kestrane_example", "kestrane_example [--report] [--quit-after MS]");
  if (!shell.ReadArguments(argc, argv)) return 2;
  // The desktop gets a single 800 x 600 monitor whose work area is the whole screen. It is set
  // before the presenter opens.
  TDesktop::Instance().Reset({{{0, 0, 800, 600}, {0, 0, 800, 600}}});
  if (!shell.OpenPresenter("Kestrane example")) return 1;

  Application()->Initialize();
  Application()->SetTitle(u"Kestrane example");
  TExampleForm* form = nullptr;
  Application()->CreateForm(form);

  // The first handler builds the report line and the second closes the form when the time is up.
  // Both hold the form pointer.
  Application()->SetEventPump(shell.EventPump(
      [form] {
        return "ready bar=" + RectText(form->MenuBar()) + " tree=" + RectText(form->Tree) +
               " memo=" + RectText(form->Memo);
      },
      [form] { form->Close(); }));
  Application()->Run();

  // The pump is detached first so that neither handler can reach the form after it is deleted.
  Application()->SetEventPump(nullptr);
  delete form;
  shell.Finish();
  return 0;
}

}  // namespace
}  // namespace kestrane

int main(int argc, char** argv) { return kestrane::Run(argc, argv); }

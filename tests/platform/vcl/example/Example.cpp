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

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/display/Presenter.h"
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

class TExampleForm : public TForm {
  KESTRANE_CLASS(TExampleForm, TForm)

 public:
  explicit TExampleForm(TComponent* AOwner) : TForm(AOwner) {
    SetCaption(u"Kestrane example");
    SetPosition(poDesigned);
    SetBounds(40, 30, 720, 520);

    MainMenu = new TMainMenu(this);
    TMenuItem* file = AddItem(MainMenu->Items(), u"&File");
    TMenuItem* newItem = AddItem(file, u"&New", [this](TObject*) { NewText(); });
    newItem->SetShortCut(TextToShortCut(u"Ctrl+N"));
    AddItem(file, u"-");
    AddItem(file, u"E&xit", [this](TObject*) { Close(); });

    TMenuItem* view = AddItem(MainMenu->Items(), u"&View");
    TreeItem = AddItem(view, u"&Tree", [this](TObject*) { SetTreeShown(!Tree->Visible()); });
    TreeItem->SetChecked(true);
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
    for (const UnicodeString& name : TStyleManager::StyleNames()) {
      TMenuItem* item = AddItem(Themes, name, [this, name](TObject*) {
        TStyleManager::TrySetStyle(name);
        MarkTheme();
      });
      item->SetRadioItem(true);
    }
    MarkTheme();
    SetMenu(MainMenu);

    Tree = new TTreeView(this);
    Tree->SetAlign(alLeft);
    Tree->SetWidth(220);
    Tree->SetParent(this);
    TTreeNodes* nodes = Tree->Items();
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
    for (Integer i = 0; i < Themes->Count(); ++i) Themes->Items(i)->SetChecked(Themes->Items(i)->Caption() == active);
  }
};

std::string RectText(TControl* AControl) {
  TPoint tl = AControl->ClientToScreen({0, 0});
  return std::to_string(tl.X) + "," + std::to_string(tl.Y) + "," + std::to_string(tl.X + AControl->Width()) + "," +
         std::to_string(tl.Y + AControl->Height());
}

int Run(int argc, char** argv) {
  bool report = false;
  long quitAfter = -1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--report") == 0) {
      report = true;
    } else if (std::strcmp(argv[i], "--quit-after") == 0 && i + 1 < argc) {
      char* end = nullptr;
      quitAfter = std::strtol(argv[++i], &end, 10);
      if (*end || quitAfter < 0 || quitAfter > 24L * 3600 * 1000) {
        std::fprintf(stderr, "kestrane_example: bad --quit-after value\n");
        return 2;
      }
    } else {
      std::fprintf(stderr, "usage: kestrane_example [--report] [--quit-after MS]\n");
      return 2;
    }
  }

  TDesktop::Instance().Reset({{{0, 0, 800, 600}, {0, 0, 800, 600}}});
  std::unique_ptr<TPresenter> presenter;
  try {
    presenter = CreatePresenter("sdl", "Kestrane example");
  } catch (const Exception& E) {
    std::fprintf(stderr, "kestrane_example: %s\n", StringToUtf8(E.Message()).c_str());
    return 1;
  }
  TDesktop::Instance().SetVirtualClock(false);

  Application()->Initialize();
  Application()->SetTitle(u"Kestrane example");
  TExampleForm* form = nullptr;
  Application()->CreateForm(form);

  std::unique_ptr<TTimer> quitTimer;
  if (quitAfter >= 0) {
    quitTimer = std::make_unique<TTimer>(nullptr);
    quitTimer->SetInterval(static_cast<Integer>(std::max(quitAfter, 1L)));
    quitTimer->SetOnTimer([form](TObject*) { form->Close(); });
  }

  std::function<bool()> reportOnce;
  if (report)
    reportOnce = [form] {
      std::printf("ready bar=%s tree=%s memo=%s\n", RectText(form->MenuBar()).c_str(), RectText(form->Tree).c_str(),
                  RectText(form->Memo).c_str());
      std::fflush(stdout);
      return true;
    };
  Application()->SetEventPump(PresentingEventPump(*presenter, std::move(reportOnce)));
  Application()->Run();

  Application()->SetEventPump(nullptr);
  quitTimer.reset();
  delete form;
  presenter.reset();
  TDesktop::Instance().Reset();
  return 0;
}

}  // namespace
}  // namespace kestrane

int main(int argc, char** argv) { return kestrane::Run(argc, argv); }

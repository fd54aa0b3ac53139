// The demo program: the main window through the sdl presenter, in windows
// mode, until it is closed.
//
//   kestrane [--report] [--quit-after MS] [--style CAPTION]
//
// --report prints one line once the window first shows, with the screen
// rectangles of the menu bar and of the header of every design panel that
// shows one:  ready bar=L,T,R,B pnlOutput=L,T,R,B ...
// and the line "shown" once the start page's text is on screen as well.
// --quit-after closes the main window after that many milliseconds.
// --style CAPTION chooses the STYLE menu's item of that caption (a look of the
// VCL Styles submenu too) before the window shows. All three are for the
// screenshot tests.

#include <cstring>
#include <string>

#include "appservices/QZTApplication.h"
#include "demo/MainForm.h"
#include "platform/display/ProgramShell.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Application.h"
#include "platform/win/Windows.h"

namespace kestrane {
namespace {

std::string BoxText(TControl* AControl, const TRect& AClientRect) {
  TPoint tl = AControl->ClientToScreen({AClientRect.Left, AClientRect.Top});
  return std::to_string(tl.X) + "," + std::to_string(tl.Y) + "," + std::to_string(tl.X + AClientRect.Width()) + "," +
         std::to_string(tl.Y + AClientRect.Height());
}

std::string ReportLine(TfrmMain* AForm) {
  std::string line = "ready bar=" + BoxText(AForm->MenuBar(), AForm->MenuBar()->ClientRect());
  for (Integer i = 0; i < AForm->ComponentCount(); ++i) {
    auto* panel = dynamic_cast<TQZTDockPanel*>(AForm->Components(i));
    if (!panel || !panel->Showing() || !panel->HaveHeader()) continue;
    line.append(1, ' ').append(StringToUtf8(panel->Name())).append(1, '=');
    line.append(BoxText(panel, panel->HeaderArea()));
  }
  return line;
}

// The start page holds its text, and has painted it before the last presentation.
bool StartPageShown(TfrmMain* AForm) {
  TRichEdit* page = AForm->RichEdit1;
  return page->HandleAllocated() && page->Showing() && page->Lines()->Count() > 0 &&
         !GetUpdateRect(page->Handle(), nullptr, false);
}

// The STYLE menu's item with that caption, looks included; nil when there is none.
TMenuItem* StyleItem(TMenuItem* AMenu, const UnicodeString& ACaption) {
  for (Integer i = 0; i < AMenu->Count(); ++i) {
    TMenuItem* item = AMenu->Items(i);
    UnicodeString caption = item->Caption();
    std::erase(caption, u'&');
    if (caption == ACaption && item->Count() == 0) return item;
    if (TMenuItem* inner = StyleItem(item, ACaption)) return inner;
  }
  return nullptr;
}

int Run(int argc, char** argv) {
  TProgramShell shell("kestrane", "kestrane [--report] [--quit-after MS] [--style CAPTION]");
  std::string style;
  bool ok = shell.ReadArguments(argc, argv, [&style](int i, int count, char** args) {
    if (std::strcmp(args[i], "--style") != 0 || i + 1 >= count) return 0;
    style = args[i + 1];
    return 2;
  });
  if (!ok) return 2;

  // The application services come up first, as every unit's start-up does.
  QZTApplication();
  if (!shell.OpenPresenter("Kestrane")) return 1;

  Application()->Initialize();
  Application()->SetMainFormOnTaskbar(true);
  Application()->SetTitle(u"Kestrane");
  TfrmMain* frmMain = nullptr;
  Application()->CreateForm(frmMain);
  if (!style.empty()) {
    TMenuItem* item = StyleItem(frmMain->Style1, Utf8ToString(style));
    if (!item) {
      shell.Complain("no style \"" + style + "\"");
      frmMain->Free();
      return 2;
    }
    item->Click();
  }

  Application()->SetEventPump(shell.EventPump([frmMain] { return ReportLine(frmMain); },
                                              [frmMain] { frmMain->Close(); },
                                              [frmMain] { return StartPageShown(frmMain); }));
  Application()->Run();

  Application()->SetEventPump(nullptr);
  frmMain->Free();
  shell.Finish();
  return 0;
}

}  // namespace
}  // namespace kestrane

int main(int argc, char** argv) { return kestrane::Run(argc, argv); }

// The demo program: the main window through the sdl presenter, in windows
// mode, until it is closed.
//
//   kestrane [--report] [--quit-after MS]
//
// --report prints one line once the window first shows, with the screen
// rectangles of the menu bar and of the header of every design panel that
// shows one:  ready bar=L,T,R,B pnlOutput=L,T,R,B ...
// and the line "shown" once the start page's text is on screen as well.
// --quit-after closes the main window after that many milliseconds.
// --style CAPTION chooses the STYLE menu's item of that caption (a look of the
// VCL Styles submenu too) before the window shows. All three are for the
// screenshot tests.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "appservices/QZTApplication.h"
#include "demo/MainForm.h"
#include "platform/display/Presenter.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Application.h"
#include "platform/win/Desktop.h"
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
  bool report = false;
  std::string style;
  long quitAfter = -1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--report") == 0) {
      report = true;
    } else if (std::strcmp(argv[i], "--quit-after") == 0 && i + 1 < argc) {
      char* end = nullptr;
      quitAfter = std::strtol(argv[++i], &end, 10);
      if (*end || quitAfter < 0 || quitAfter > 24L * 3600 * 1000) {
        std::fprintf(stderr, "kestrane: bad --quit-after value\n");
        return 2;
      }
    } else if (std::strcmp(argv[i], "--style") == 0 && i + 1 < argc) {
      style = argv[++i];
    } else {
      std::fprintf(stderr, "usage: kestrane [--report] [--quit-after MS] [--style CAPTION]\n");
      return 2;
    }
  }

  // The application services come up first, as every unit's start-up does.
  QZTApplication();

  std::unique_ptr<TPresenter> presenter;
  try {
    presenter = CreatePresenter("sdl", "Kestrane");
  } catch (const Exception& E) {
    std::fprintf(stderr, "kestrane: %s\n", StringToUtf8(E.Message()).c_str());
    return 1;
  }
  TDesktop::Instance().SetVirtualClock(false);

  Application()->Initialize();
  Application()->SetMainFormOnTaskbar(true);
  Application()->SetTitle(u"Kestrane");
  TfrmMain* frmMain = nullptr;
  Application()->CreateForm(frmMain);
  if (!style.empty()) {
    TMenuItem* item = StyleItem(frmMain->Style1, Utf8ToString(style));
    if (!item) {
      std::fprintf(stderr, "kestrane: no style \"%s\"\n", style.c_str());
      frmMain->Free();
      return 2;
    }
    item->Click();
  }

  std::unique_ptr<TTimer> quitTimer;
  if (quitAfter >= 0) {
    quitTimer = std::make_unique<TTimer>(nullptr);
    quitTimer->SetInterval(static_cast<Integer>(std::max(quitAfter, 1L)));
    quitTimer->SetOnTimer([frmMain](TObject*) { frmMain->Close(); });
  }

  std::function<bool()> reportScreen;
  if (report)
    reportScreen = [frmMain, ready = false]() mutable {
      if (!ready) std::printf("%s\n", ReportLine(frmMain).c_str());
      ready = true;
      const bool shown = StartPageShown(frmMain);
      if (shown) std::printf("shown\n");
      std::fflush(stdout);
      return shown;
    };
  Application()->SetEventPump(PresentingEventPump(*presenter, std::move(reportScreen)));
  Application()->Run();

  Application()->SetEventPump(nullptr);
  quitTimer.reset();
  frmMain->Free();
  presenter.reset();
  TDesktop::Instance().Reset();
  return 0;
}

}  // namespace
}  // namespace kestrane

int main(int argc, char** argv) { return kestrane::Run(argc, argv); }

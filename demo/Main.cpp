// The demo program: the main window through the sdl presenter, in windows
// mode, until it is closed.
//
//   kestrane [--report] [--quit-after MS]
//
// --report prints "ready" once the window first shows; --quit-after closes the
// main window after that many milliseconds (both for the screenshot tests).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "appservices/QZTApplication.h"
#include "demo/MainForm.h"
#include "platform/display/Presenter.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Application.h"
#include "platform/win/Desktop.h"

namespace kestrane {
namespace {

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
        std::fprintf(stderr, "kestrane: bad --quit-after value\n");
        return 2;
      }
    } else {
      std::fprintf(stderr, "usage: kestrane [--report] [--quit-after MS]\n");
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

  std::unique_ptr<TTimer> quitTimer;
  if (quitAfter >= 0) {
    quitTimer = std::make_unique<TTimer>(nullptr);
    quitTimer->SetInterval(static_cast<Integer>(std::max(quitAfter, 1L)));
    quitTimer->SetOnTimer([frmMain](TObject*) { frmMain->Close(); });
  }

  bool reported = !report;
  Application()->SetEventPump([&](Integer AWaitMs) {
    presenter->Present();
    if (!reported) {
      reported = true;
      std::printf("ready\n");
      std::fflush(stdout);
    }
    int wait = AWaitMs < 0 ? 50 : std::min<int>(AWaitMs, 50);
    return presenter->PumpEvents(wait);
  });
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

/*
 * Holds what a program's main shares: ReadArguments fills the switches, OpenPresenter creates the
 * presenter, and EventPump wires the quit timer and the report into a presenting pump. EventPump
 * dereferences FPresenter, so OpenPresenter must have succeeded first. Finish, also run by the
 * destructor, kills a pending quit timer and, only when a presenter exists, drops it and resets
 * the desktop.
 */
#include "platform/display/ProgramShell.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/rtl/Text.h"
#include "platform/win/Desktop.h"
#include "platform/win/Windows.h"

namespace kestrane {

TProgramShell::TProgramShell(std::string AProgram, std::string AUsage)
    : FProgram(std::move(AProgram)), FUsage(std::move(AUsage)) {}

TProgramShell::~TProgramShell() { Finish(); }

void TProgramShell::Complain(const std::string& AMessage) const {
  std::fprintf(stderr, "%s: %s\n", FProgram.c_str(), AMessage.c_str());
}

bool TProgramShell::ReadArguments(int argc, char** argv, const std::function<int(int, int, char**)>& AOther) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--report") == 0) {
      FReport = true;
    } else if (std::strcmp(argv[i], "--quit-after") == 0 && i + 1 < argc) {
      char* end = nullptr;
      FQuitAfter = std::strtol(argv[++i], &end, 10);
      // strtol leaves `end` on the first unread character: trailing text, a negative value or more
      // than a day (86,400,000 ms) is refused.
      if (*end || FQuitAfter < 0 || FQuitAfter > 24L * 3600 * 1000) {
        Complain("bad --quit-after value");
        return false;
      }
    } else if (int took = AOther ? AOther(i, argc, argv) : 0; took > 0) {
      // AOther's count includes argv[i]; the loop's own ++i covers one, so a count of 3 skips the
      // next two.
      i += took - 1;
    } else {
      std::fprintf(stderr, "usage: %s\n", FUsage.c_str());
      return false;
    }
  }
  return true;
}

bool TProgramShell::OpenPresenter(const std::string& ATitle) {
  try {
    FPresenter = CreatePresenter("sdl", ATitle);
  } catch (const Exception& E) {
    Complain(StringToUtf8(E.Message()));
    return false;
  }
  TDesktop::Instance().SetVirtualClock(false);
  return true;
}

std::function<bool(Integer)> TProgramShell::EventPump(std::function<std::string()> AReportLine,
                                                      std::function<void()> AQuit, std::function<bool()> AShown) {
  if (FQuitAfter >= 0 && AQuit)
    FQuitTimer =
        SetTimer(0, 0, UINT(std::max(FQuitAfter, 1L)), [this, quit = std::move(AQuit)](HWND, UINT, UINT_PTR, DWORD) {
          // The timer kills itself before calling quit, so quit runs once, and the zeroed
          // FQuitTimer keeps Finish from killing it again.
          KillTimer(0, std::exchange(FQuitTimer, 0));
          quit();
        });
  std::function<bool()> report;
  if (FReport && AReportLine)
    report = [line = std::move(AReportLine), shown = std::move(AShown), first = true]() mutable {
      if (std::exchange(first, false)) std::printf("%s\n", line().c_str());
      // Without AShown the report is done at once, so the pump drops it after the first
      // presentation and "shown" is never printed.
      const bool done = !shown || shown();
      if (shown && done) std::printf("shown\n");
      std::fflush(stdout);
      return done;
    };
  return PresentingEventPump(*FPresenter, std::move(report));
}

void TProgramShell::Finish() {
  if (FQuitTimer) KillTimer(0, std::exchange(FQuitTimer, 0));
  if (!FPresenter) return;
  FPresenter.reset();
  TDesktop::Instance().Reset();
}

}  // namespace kestrane

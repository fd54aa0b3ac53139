#pragma once
// What every program's main shares around its forms: the switches for the
// screenshot tests, the sdl presenter on a real clock, the quit timer and the
// event pump that presents.
//
//   PROGRAM [--report] [--quit-after MS] [the program's own switches]
//
// --report prints one line (the program's report) once the first window
// shows, and "shown" once the program says its first screen is complete;
// --quit-after closes the program after that many milliseconds.

#include <functional>
#include <memory>
#include <string>

#include "platform/display/Presenter.h"
#include "platform/rtl/Types.h"
#include "platform/win/WinTypes.h"

namespace kestrane {

class TProgramShell {
 public:
  // AProgram names the program in its messages; AUsage is its usage line.
  TProgramShell(std::string AProgram, std::string AUsage);
  ~TProgramShell();
  TProgramShell(const TProgramShell&) = delete;
  TProgramShell& operator=(const TProgramShell&) = delete;

  // Reads the shared switches; the program's own go to AOther, which returns
  // how many arguments it took at that place (0: not one of its own). False
  // after saying why on the standard error: the program exits with 2.
  bool ReadArguments(int argc, char** argv,
                     const std::function<int(int AIndex, int argc, char** argv)>& AOther = nullptr);
  // The sdl presenter, the desktop's clock made real. False after saying
  // why: the program exits with 1.
  bool OpenPresenter(const std::string& ATitle);
  // Prints "PROGRAM: AMessage" on the standard error.
  void Complain(const std::string& AMessage) const;

  // The application's event pump: presents, prints AReportLine() once after
  // the first presentation when asked to, then "shown" after the first
  // presentation at which AShown() holds (when given), and calls AQuit once
  // the time to quit has come.
  std::function<bool(Integer AWaitMs)> EventPump(std::function<std::string()> AReportLine, std::function<void()> AQuit,
                                                 std::function<bool()> AShown = nullptr);
  // After the run: the quit timer and the presenter go, the desktop starts over.
  void Finish();

 private:
  std::string FProgram, FUsage;
  bool FReport = false;
  long FQuitAfter = -1;
  UINT_PTR FQuitTimer = 0;
  std::unique_ptr<TPresenter> FPresenter;
};

}  // namespace kestrane

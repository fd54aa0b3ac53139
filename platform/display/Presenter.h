#pragma once
// Presenters show the virtual desktop somewhere. `headless` shows nothing
// (tests, screenshots). `sdl` shows it on a real display in one of two modes:
// windows mode (the default) mirrors every visible top-level window of the
// desktop with a borderless real window of its own; desktop mode shows the
// whole desktop in one real window whose size is the desktop's. Either turns
// the real windows' mouse and keyboard events into desktop input.

#include <functional>
#include <memory>
#include <string>

#include "platform/rtl/Exceptions.h"

namespace kestrane {

KESTRANE_EXCEPTION(EPresenterError, Exception)

class TPresenter {
 public:
  virtual ~TPresenter() = default;
  // Composes the damaged part of the desktop and shows it.
  virtual void Present() = 0;
  // Turns pending outside events into desktop input, waiting at most
  // `timeoutMs` for the first one (0: do not wait). False once the user
  // closed the presenter.
  virtual bool PumpEvents(int timeoutMs) = 0;
  virtual const char* Name() const = 0;
};

// "headless"; "sdl" (its mode from the environment variable
// KESTRANE_PRESENTER: "windows", the default, or "desktop"); "sdl-windows" or
// "sdl-desktop" (that mode). EPresenterError for another name or mode, or
// when the display cannot be opened.
std::unique_ptr<TPresenter> CreatePresenter(const std::string& name, const std::string& title = "Kestrane");

// The program's loop on a real clock: events, due timers, queued messages,
// paint, presentation; until the presenter is closed, a quit message is
// posted or `keepGoing` (when given) says no. The desktop's clock is switched
// to real time for the run.
void RunMessageLoop(TPresenter& presenter, const std::function<bool()>& keepGoing = nullptr);

// The same step as an application's event pump (its SetEventPump): presents,
// runs `afterPresent` after each presentation until it answers true, then
// waits for outside events as long as asked, but never more than 50 ms. The
// presenter must outlive the pump.
std::function<bool(Integer waitMs)> PresentingEventPump(TPresenter& presenter,
                                                        std::function<bool()> afterPresent = nullptr);

}  // namespace kestrane

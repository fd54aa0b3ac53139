/*
 * Picks a presenter by name and drives the desktop with it on a real clock. RunMessageLoop repeats
 * one step: run due timers, present, stop on a quit or a no from keepGoing, then wait for outside
 * events. PresentingEventPump wraps the present-and-wait part as a callable for an application's
 * own loop.
 */
#include "platform/display/Presenter.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "platform/display/Presenters.h"
#include "platform/rtl/Text.h"
#include "platform/win/Desktop.h"

namespace kestrane {

std::unique_ptr<TPresenter> CreatePresenter(const std::string& name, const std::string& title) {
  if (name == "headless") return CreateHeadlessPresenter();
  if (name == "sdl") return CreateSdlPresenter(title, TSdlMode::FromEnvironment);
  if (name == "sdl-windows") return CreateSdlPresenter(title, TSdlMode::Windows);
  if (name == "sdl-desktop") return CreateSdlPresenter(title, TSdlMode::Desktop);
  throw EPresenterError(Utf8ToString("Unknown presenter: " + name));
}

void RunMessageLoop(TPresenter& presenter, const std::function<bool()>& keepGoing) {
  auto& d = TDesktop::Instance();
  d.SetVirtualClock(false);
  for (;;) {
    Integer next = d.RunDueTimers();  // also pumps queued messages and paints
    presenter.Present();
    if (d.QuitPosted() || (keepGoing && !keepGoing())) break;
    // A negative `next` means no timer is pending, so the wait is a full 50 ms; a timer due in 20
    // ms waits 20.
    int wait = next < 0 ? 50 : std::min<int>(next, 50);
    if (!presenter.PumpEvents(wait)) break;
  }
}

std::function<bool(Integer)> PresentingEventPump(TPresenter& presenter, std::function<bool()> afterPresent) {
  return [&presenter, after = std::move(afterPresent)](Integer waitMs) mutable {
    presenter.Present();
    // Cleared once it answers true, so it is never called again.
    if (after && after()) after = nullptr;
    int wait = waitMs < 0 ? 50 : std::min<int>(waitMs, 50);
    return presenter.PumpEvents(wait);
  };
}

}  // namespace kestrane

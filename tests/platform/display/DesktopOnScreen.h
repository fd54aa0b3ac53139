#pragma once
// What the X server shows against what the desktop shows: the desktop's
// visible top-level windows, and the screen pixels that differ from the
// desktop image where one of them shows. For tests that run the sdl
// presenter's windows mode.

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/display/Presenter.h"
#include "platform/display/RealWindows.h"
#include "platform/win/Desktop.h"
#include "platform/win/Windows.h"
#include "tests/platform/display/XScreen.h"

namespace kestrane::testkit {

// The visible top-level windows of the desktop, front to back.
inline std::vector<HWND> ShownWindows() {
  std::vector<HWND> out;
  for (HWND h : GetTopLevelWindows())
    if (TDesktop::Instance().WindowCoverage(h) != TWindowCover::None) out.push_back(h);
  return out;
}

// Screen pixels that differ from the desktop image where a desktop window
// shows (the faint edge of a graded window is not shown where nothing of
// ours is beneath).
inline size_t ScreenDifferences(const std::string& ADisplay) {
  int w = 0, h = 0;
  std::vector<uint32_t> shot = GrabScreen(ADisplay, w, h);
  if (shot.empty()) return ~size_t(0);
  auto& d = TDesktop::Instance();
  d.ComposeAll();
  std::vector<uint8_t> shows(size_t(w) * size_t(h), 0), alpha;
  std::vector<HWND> shown = ShownWindows();
  for (auto top = shown.begin(); top != shown.end(); ++top) {
    TRect r;
    GetWindowRect(*top, &r);
    bool opaque = d.WindowCoverage(*top, &alpha) == TWindowCover::Opaque;
    if (!opaque) {
      std::vector<TRect> beneath;
      for (auto b = top + 1; b != shown.end(); ++b)
        if (TRect br; d.WindowCoverage(*b) == TWindowCover::Opaque && GetWindowRect(*b, &br)) beneath.push_back(br);
      sdl::CutUnbacked(alpha, r, beneath);
    }
    for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, h); ++y)
      for (int x = std::max(r.Left, 0); x < std::min(r.Right, w); ++x)
        if (opaque || alpha[size_t(y - r.Top) * size_t(r.Width()) + size_t(x - r.Left)])
          shows[size_t(y) * size_t(w) + size_t(x)] = 1;
  }
  size_t differ = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (shows[size_t(y) * size_t(w) + size_t(x)] &&
          (d.PixelAt(x, y) & 0xFFFFFF) != shot[size_t(y) * size_t(w) + size_t(x)])
        ++differ;
  return differ;
}

// Runs the program's loop on a real clock until `ADone` holds; false when
// `ALimit` passes first.
inline bool PumpUntil(TPresenter& APresenter, const std::function<bool()>& ADone,
                      std::chrono::milliseconds ALimit = std::chrono::seconds(15)) {
  const auto end = std::chrono::steady_clock::now() + ALimit;
  while (std::chrono::steady_clock::now() < end) {
    TDesktop::Instance().RunDueTimers();
    APresenter.Present();
    APresenter.PumpEvents(5);
    if (ADone()) return true;
  }
  return false;
}

}  // namespace kestrane::testkit

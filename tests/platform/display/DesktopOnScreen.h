#pragma once
// What the X server shows against what the desktop shows: the desktop's
// visible top-level windows, and the screen pixels that differ from the
// desktop image where one of them shows. For tests that run the sdl
// presenter's windows mode.

#include <algorithm>
#include <chrono>
#include <cstdlib>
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
// ours is beneath). With `compositor`, layered windows are blended over the
// real screen by a compositing manager: their translucent pixels are looked
// at only where one of our opaque windows is beneath, and may part by one
// from ours in rounding.
inline size_t ScreenDifferences(const std::string& ADisplay, bool compositor = false) {
  int w = 0, h = 0;
  std::vector<uint32_t> shot = GrabScreen(ADisplay, w, h);
  if (shot.empty()) return ~size_t(0);
  auto& d = TDesktop::Instance();
  d.ComposeAll();
  // 1: shown exactly, 2: blended by the compositing manager, 3: blended over
  // the real screen (not known here).
  std::vector<uint8_t> shows(size_t(w) * size_t(h), 0), alpha;
  std::vector<HWND> shown = ShownWindows();
  for (auto top = shown.begin(); top != shown.end(); ++top) {
    TRect r;
    GetWindowRect(*top, &r);
    bool opaque = d.WindowCoverage(*top, &alpha) == TWindowCover::Opaque;
    bool blended = compositor && (GetWindowLongPtrW(*top, GWL_EXSTYLE) & WS_EX_LAYERED);
    std::vector<TRect> beneath;
    for (auto b = top + 1; !opaque && b != shown.end(); ++b)
      if (TRect br; d.WindowCoverage(*b) == TWindowCover::Opaque && GetWindowRect(*b, &br)) beneath.push_back(br);
    if (!opaque && !blended) sdl::CutUnbacked(alpha, r, beneath);
    for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, h); ++y)
      for (int x = std::max(r.Left, 0); x < std::min(r.Right, w); ++x) {
        uint8_t a = opaque ? 255 : alpha[size_t(y - r.Top) * size_t(r.Width()) + size_t(x - r.Left)];
        if (!a) continue;
        bool backed = a == 255 || !blended || std::any_of(beneath.begin(), beneath.end(), [&](const TRect& b) {
                        return b.Contains({x, y});
                      });
        uint8_t& s = shows[size_t(y) * size_t(w) + size_t(x)];
        if (!s) s = !backed ? 3 : blended ? 2 : 1;  // the window in front decides
      }
  }
  auto near = [](uint32_t a, uint32_t b) {
    for (int sh = 0; sh < 24; sh += 8)
      if (std::abs(int((a >> sh) & 0xFF) - int((b >> sh) & 0xFF)) > 1) return false;
    return true;
  };
  size_t differ = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t s = shows[size_t(y) * size_t(w) + size_t(x)];
      uint32_t want = d.PixelAt(x, y) & 0xFFFFFF, got = shot[size_t(y) * size_t(w) + size_t(x)];
      if ((s == 1 && want != got) || (s == 2 && !near(want, got))) ++differ;
    }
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

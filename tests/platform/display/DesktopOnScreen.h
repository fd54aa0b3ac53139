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
// shows, within what a real screen can show (README: what the system does
// not do). What each pixel is to show is read off the desktop's windows and
// their pixels here, never asked of the presenter's own rules:
// - Without a compositing manager, a pixel that a window of ours covers by
//   half or more shows the desktop image: our translucent pixels composed
//   over our windows beneath, or over the desktop's background colour where
//   none is. Where our windows cover it by less than half (the faint edge of
//   a glow) it shows the desktop image or is left out: the real screen's own
//   background shows there.
// - With one (`compositor`), a pixel whose front window of ours covers it
//   fully shows the desktop image; a translucent one is blended by the
//   manager: over a pixel that one of our windows beneath covers fully it
//   may part from the desktop image by one in rounding; over the real
//   screen it is not known here.
inline size_t ScreenDifferences(const std::string& ADisplay, bool compositor = false) {
  int w = 0, h = 0;
  std::vector<uint32_t> shot = GrabScreen(ADisplay, w, h);
  if (shot.empty()) return ~size_t(0);
  auto& d = TDesktop::Instance();
  d.ComposeAll();
  // Per screen pixel, the coverage by our windows: of the front one there,
  // the most of those behind it, the most of all.
  const size_t n = size_t(w) * size_t(h);
  std::vector<uint8_t> front(n, 0), behind(n, 0), most(n, 0);
  std::vector<uint32_t> own;
  for (HWND window : ShownWindows()) {
    const TRect r = d.WindowPixels(window, own);
    for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, h); ++y)
      for (int x = std::max(r.Left, 0); x < std::min(r.Right, w); ++x) {
        const uint8_t a = uint8_t(own[size_t(y - r.Top) * size_t(r.Width()) + size_t(x - r.Left)] >> 24);
        if (!a) continue;
        const size_t i = size_t(y) * size_t(w) + size_t(x);
        uint8_t& layer = front[i] ? behind[i] : front[i];  // windows come front to back
        layer = std::max(layer, a);
        most[i] = std::max(most[i], a);
      }
  }
  // The real screen's own background: any pixel where nothing of ours is.
  const auto bare = std::find(most.begin(), most.end(), uint8_t(0));
  const bool known = bare != most.end();
  const uint32_t background = known ? shot[size_t(bare - most.begin())] : 0;
  auto near = [](uint32_t a, uint32_t b) {
    for (int sh = 0; sh < 24; sh += 8)
      if (std::abs(int((a >> sh) & 0xFF) - int((b >> sh) & 0xFF)) > 1) return false;
    return true;
  };
  size_t differ = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = size_t(y) * size_t(w) + size_t(x);
      if (!front[i]) continue;
      const uint32_t want = d.PixelAt(x, y) & 0xFFFFFF, got = shot[i];
      bool ok = got == want;
      if (compositor && front[i] < 255)
        ok = behind[i] < 255 || near(want, got);
      else if (!compositor && most[i] < 128)
        ok = ok || (known && got == background);
      differ += !ok;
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

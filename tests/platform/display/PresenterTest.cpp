#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/display/Presenter.h"
#include "platform/win/Desktop.h"
#include "platform/win/Windows.h"
#include "tests/platform/display/XScreen.h"

namespace kestrane {
namespace {

// A scene of two overlapping windows and a translucent layered window above
// them, on a 640 x 400 desktop.
void BuildScene() {
  TDesktop::Instance().Reset({{{0, 0, 640, 400}, {0, 0, 640, 400}}});
  TDesktop::Instance().SetBackground(0x204060);
  WNDCLASSW wc;
  wc.lpszClassName = u"Scene";
  RegisterClassW(wc);
  auto painter = [](COLORREF back, COLORREF inner) {
    return [=](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m != WM_PAINT) return DefWindowProcW(h, m, w, l);
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      TRect r;
      GetClientRect(h, &r);
      HBRUSH b = CreateSolidBrush(back), i = CreateSolidBrush(inner);
      FillRect(dc, r, b);
      FillRect(dc, {10, 10, r.Right / 2, r.Bottom / 2}, i);
      SelectObject(dc, GetStockObject(BLACK_PEN));
      MoveToEx(dc, 0, r.Bottom - 1, nullptr);
      LineTo(dc, r.Right, 0);
      DeleteObject(b);
      DeleteObject(i);
      EndPaint(h, &ps);
      return 0;
    };
  };
  CreateWindowExW(0, u"Scene", u"A", WS_POPUP | WS_VISIBLE, 40, 40, 300, 220, 0, nullptr, painter(0x3050D0, 0xF0F0F0));
  CreateWindowExW(0, u"Scene", u"B", WS_POPUP | WS_VISIBLE, 220, 140, 320, 200, 0, nullptr,
                  painter(0x40B040, 0x802020));
  HWND glass = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOPMOST, u"Scene", u"C", WS_POPUP, 0, 0, 1, 1, 0);
  // A premultiplied horizontal alpha ramp of orange.
  const int w = 260, h = 120;
  BITMAPINFO bi;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* px = static_cast<uint32_t*>(bits);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t a = uint32_t(x * 255 / (w - 1));
      px[y * w + x] = (a << 24) | ((255 * a / 255) << 16) | ((140 * a / 255) << 8);
    }
  HDC mem = CreateCompatibleDC(0);
  SelectObject(mem, bmp);
  TPoint dst{160, 100}, src{0, 0};
  TSize size{w, h};
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 200, AC_SRC_ALPHA};
  ShowWindow(glass, SW_SHOWNOACTIVATE);
  UpdateLayeredWindow(glass, 0, &dst, &size, mem, &src, 0, &bf, ULW_ALPHA);
  DeleteDC(mem);
  DeleteObject(bmp);
  ProcessMessages();
}

std::vector<uint32_t> DesktopPixels() {
  auto& d = TDesktop::Instance();
  d.ComposeAll();
  return std::vector<uint32_t>(d.Pixels(), d.Pixels() + size_t(d.Width()) * size_t(d.Height()));
}

TEST(PresenterTest, RealWindowShowsTheHeadlessDesktopImage) {
  BuildScene();
  std::vector<uint32_t> expected = DesktopPixels();
  // The scene's own colours show through where expected.
  auto& d = TDesktop::Instance();
  EXPECT_EQ(d.PixelAt(5, 5) & 0xFFFFFF, 0x204060u);
  EXPECT_EQ(d.PixelAt(100, 200) & 0xFFFFFF, 0xD05030u);

  XServer x;
  if (!x.Start()) GTEST_SKIP() << "Xvfb could not be started";
  setenv("DISPLAY", x.Display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  std::unique_ptr<TPresenter> p = CreatePresenter("sdl-desktop", "Kestrane screenshot");
  ASSERT_STREQ(p->Name(), "sdl-desktop");
  int w = 0, h = 0;
  std::vector<uint32_t> shot;
  // Give the server a moment to map and expose the window.
  for (int i = 0; i < 50; ++i) {
    p->PumpEvents(20);
    p->Present();
    shot = GrabWindow(x.Display(), "Kestrane screenshot", w, h);
    if (!shot.empty() && w == 640 && h == 400 && (shot[5 * 640 + 5] & 0xFFFFFF) == 0x204060u) break;
  }
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 400);
  size_t differ = 0;
  for (size_t i = 0; i < expected.size(); ++i)
    if ((shot[i] & 0xFFFFFF) != (expected[i] & 0xFFFFFF)) ++differ;
  EXPECT_EQ(differ, 0u);

  // Damage reaches the real window: a repaint shows up on the next presentation.
  HWND a = FindWindowW(u"Scene", u"A");
  ASSERT_NE(a, 0u);
  SetWindowPos(a, 0, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ProcessMessages();
  expected = DesktopPixels();
  for (int i = 0; i < 50; ++i) {
    p->Present();
    p->PumpEvents(20);
    shot = GrabWindow(x.Display(), "Kestrane screenshot", w, h);
    if (!shot.empty() && (shot[20 * 640 + 20] & 0xFFFFFF) == (expected[20 * 640 + 20] & 0xFFFFFF)) break;
  }
  differ = 0;
  for (size_t i = 0; i < expected.size() && i < shot.size(); ++i)
    if ((shot[i] & 0xFFFFFF) != (expected[i] & 0xFFFFFF)) ++differ;
  EXPECT_EQ(differ, 0u);

  // Events of the real window become desktop input.
  SDL_Window* win = SDL_GetWindowFromID(1);
  ASSERT_NE(win, nullptr);
  auto push = [&](Uint32 type, int wx, int wy) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = SDL_GetWindowID(win);
      e.motion.x = wx;
      e.motion.y = wy;
    } else {
      e.button.windowID = SDL_GetWindowID(win);
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = wx;
      e.button.y = wy;
    }
    SDL_PushEvent(&e);
    p->PumpEvents(0);
  };
  push(SDL_MOUSEMOTION, 100, 200);
  TPoint cur;
  GetCursorPos(&cur);
  EXPECT_EQ(cur, (TPoint{100, 200}));
  std::vector<UINT> got;
  HWND b = FindWindowW(u"Scene", u"B");
  SetWindowProc(b, [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_LBUTTONDOWN || m == WM_LBUTTONUP) got.push_back(m);
    return DefWindowProcW(h, m, w, l);
  });
  push(SDL_MOUSEBUTTONDOWN, 300, 300);
  push(SDL_MOUSEBUTTONUP, 300, 300);
  GetCursorPos(&cur);
  EXPECT_EQ(cur, (TPoint{300, 300}));
  EXPECT_EQ(got, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  p.reset();
  TDesktop::Instance().Reset();
}

// The desktop mode's window is the desktop's screen: made larger or smaller,
// it gives the desktop its new size instead of scaling the picture.
TEST(PresenterTest, ResizingTheDesktopWindowResizesTheDesktop) {
  XServer x;
  if (!x.Start()) GTEST_SKIP() << "Xvfb could not be started";
  setenv("DISPLAY", x.Display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("KESTRANE_PRESENTER", "desktop", 1);
  TDesktop::Instance().Reset({{{0, 0, 640, 400}, {0, 0, 640, 370}}});
  auto& d = TDesktop::Instance();
  d.SetBackground(0x204060);
  std::unique_ptr<TPresenter> p = CreatePresenter("sdl", "Kestrane resize");
  unsetenv("KESTRANE_PRESENTER");
  ASSERT_STREQ(p->Name(), "sdl-desktop");
  SDL_Window* win = SDL_GetWindowFromID(1);
  ASSERT_NE(win, nullptr);
  struct TCase {
    int W, H;
  };
  for (TCase c : {TCase{800, 500}, TCase{500, 300}}) {
    SDL_SetWindowSize(win, c.W, c.H);
    int w = 0, h = 0;
    std::vector<uint32_t> shot;
    for (int i = 0; i < 100 && !(w == c.W && h == c.H && !shot.empty() && shot.back() == 0x204060u); ++i) {
      p->PumpEvents(10);
      p->Present();
      shot = GrabWindow(x.Display(), "Kestrane resize", w, h);
    }
    // The monitor and its work area (its 30-pixel strip kept) follow the window.
    ASSERT_EQ(d.Bounds(), (TRect{0, 0, c.W, c.H}));
    EXPECT_EQ(d.Monitors()[0].WorkArea, (TRect{0, 0, c.W, c.H - 30}));
    // One desktop pixel per window pixel: the picture is the desktop's, not a scaled copy.
    ASSERT_EQ(w, c.W);
    ASSERT_EQ(h, c.H);
    EXPECT_EQ(shot.back(), 0x204060u) << c.W;
    EXPECT_EQ(shot.front(), 0x204060u) << c.W;
    size_t differ = 0;
    for (int y = 0; y < h; ++y)
      for (int x0 = 0; x0 < w; ++x0)
        if ((d.PixelAt(x0, y) & 0xFFFFFF) != shot[size_t(y) * size_t(w) + size_t(x0)]) ++differ;
    EXPECT_EQ(differ, 0u);
  }
  p.reset();
  TDesktop::Instance().Reset();
}

// Without a display SDL would fall back to a driver that shows nothing and
// the program would run unseen: the presenter refuses, saying why.
// A presenter shows on the display named when it starts, also after one that
// showed on another X server, since gone (each lets its display go).
TEST(PresenterTest, EachPresenterShowsOnTheDisplayOfItsTime) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    TDesktop::Instance().Reset();
    XServer x;
    if (!x.Start()) GTEST_SKIP() << "Xvfb could not be started";
    setenv("DISPLAY", x.Display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    std::unique_ptr<TPresenter> p = CreatePresenter("sdl-desktop", "Kestrane presenter");
    bool shown = false;
    for (int i = 0; i < 50 && !shown; ++i) {
      p->PumpEvents(20);
      p->Present();
      int w = 0, h = 0;
      shown = !GrabWindow(x.Display(), "Kestrane presenter", w, h).empty();
    }
    EXPECT_TRUE(shown) << "nothing shown on " << x.Display();
    p.reset();
  }
  TDesktop::Instance().Reset();
}

TEST(PresenterTest, NoDisplayIsAClearError) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  for (const char* name : {"sdl", "sdl-desktop", "sdl-windows"}) {
    try {
      CreatePresenter(name, "Kestrane nowhere");
      ADD_FAILURE() << name << " opened without a display";
    } catch (const EPresenterError& E) {
      EXPECT_EQ(E.Message().rfind(u"Cannot open the display: ", 0), 0u) << name;
    }
  }
  // A bad mode is refused by name.
  setenv("KESTRANE_PRESENTER", "fullscreen", 1);
  EXPECT_THROW(CreatePresenter("sdl"), EPresenterError);
  unsetenv("KESTRANE_PRESENTER");
  // Asked for by name, a driver that shows nothing is still there for those who want it.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::unique_ptr<TPresenter> p;
  EXPECT_NO_THROW(p = CreatePresenter("sdl-desktop", "Kestrane unseen"));
  p.reset();
  unsetenv("SDL_VIDEODRIVER");
  TDesktop::Instance().Reset();
}

TEST(PresenterTest, HeadlessLoopRunsTimersOnTheRealClock) {
  TDesktop::Instance().Reset();
  EXPECT_THROW(CreatePresenter("nonesuch"), EPresenterError);
  std::unique_ptr<TPresenter> p = CreatePresenter("headless");
  HWND h = AllocateHWnd([](TMessage&) {});
  int ticks = 0;
  SetTimer(h, 1, 10, [&](HWND, UINT, UINT_PTR, DWORD) { ++ticks; });
  int rounds = 0;
  RunMessageLoop(*p, [&] { return ticks < 3 && ++rounds < 1000; });
  EXPECT_GE(ticks, 3);
  EXPECT_FALSE(TDesktop::Instance().VirtualClock());
  // A quit message ends the loop.
  PostQuitMessage(0);
  RunMessageLoop(*p);
  EXPECT_TRUE(TDesktop::Instance().QuitPosted());
  TDesktop::Instance().Reset();
  EXPECT_TRUE(TDesktop::Instance().VirtualClock());
}

TEST(PresenterTest, DesktopSavesPng) {
  BuildScene();
  std::string path = ::testing::TempDir() + "kestrane_scene.png";
  ASSERT_TRUE(TDesktop::Instance().SavePng(path));
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char sig[8] = {};
  EXPECT_EQ(std::fread(sig, 1, 8, f), 8u);
  std::fclose(f);
  EXPECT_EQ(sig[1], 'P');
  EXPECT_FALSE(TDesktop::Instance().SavePng("/nonexistent-dir/x.png"));
  std::remove(path.c_str());
  TDesktop::Instance().Reset();
}

}  // namespace
}  // namespace kestrane

// Composing the desktop: a 1920 x 1080 desktop of 10 windows, 3 of them
// layered with per-pixel alpha, composed full-frame and after a 50 x 50
// change; the same full frame composed with pixman in the same run. Prints
// our full frame against pixman's and the small change against the full frame.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchTimes.h"
#include "platform/win/Desktop.h"
#include "platform/win/Windows.h"

namespace kestrane {
namespace {

constexpr int W = 1920, H = 1080;

struct WindowSpec {
  TRect R;
  uint32_t Color;  // 0xAARRGGBB premultiplied for layered windows
  bool Layered;
};

// Bottom to top.
const std::vector<WindowSpec>& Scene() {
  static const std::vector<WindowSpec> s = {
      {{0, 0, 1920, 1040}, 0xFFF0F0F0, false},    {{40, 30, 940, 730}, 0xFF3050D0, false},
      {{300, 200, 1300, 900}, 0xFF40B040, false}, {{800, 100, 1700, 800}, 0xFFB04040, false},
      {{100, 500, 900, 1000}, 0x80402010, true},  {{1000, 400, 1800, 1000}, 0xFF808080, false},
      {{600, 300, 1100, 700}, 0xFF202080, false}, {{1200, 50, 1900, 450}, 0xC0604020, true},
      {{200, 100, 700, 400}, 0xFF10A0A0, false},  {{500, 450, 1500, 850}, 0x60303030, true},
  };
  return s;
}

struct OurScene {
  std::vector<HWND> Windows;
  OurScene() {
    auto& d = TDesktop::Instance();
    d.Reset({{{0, 0, W, H}, {0, 0, W, H - 40}}});
    WNDCLASSW wc;
    wc.lpszClassName = u"Bench";
    RegisterClassW(wc);
    for (const auto& s : Scene()) {
      HWND h = CreateWindowExW(s.Layered ? WS_EX_LAYERED : 0, u"Bench", u"", WS_POPUP, s.R.Left, s.R.Top, s.R.Width(),
                               s.R.Height(), 0);
      Windows.push_back(h);
      BITMAPINFO bi;
      bi.bmiHeader.biWidth = s.R.Width();
      bi.bmiHeader.biHeight = -s.R.Height();
      bi.bmiHeader.biBitCount = 32;
      void* bits = nullptr;
      HBITMAP bmp = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
      auto* p = static_cast<uint32_t*>(bits);
      for (size_t i = 0, n = size_t(s.R.Width()) * size_t(s.R.Height()); i < n; ++i) p[i] = s.Color;
      HDC mem = CreateCompatibleDC(0);
      SelectObject(mem, bmp);
      ShowWindow(h, SW_SHOWNOACTIVATE);
      if (s.Layered) {
        TPoint src{0, 0};
        BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        UpdateLayeredWindow(h, 0, nullptr, nullptr, mem, &src, 0, &bf, ULW_ALPHA);
      } else {
        HDC dc = GetDC(h);
        BitBlt(dc, 0, 0, s.R.Width(), s.R.Height(), mem, 0, 0, SRCCOPY);
        ReleaseDC(h, dc);
      }
      DeleteDC(mem);
      DeleteObject(bmp);
    }
    ProcessMessages();
    d.ComposeAll();
  }
};

OurScene& Ours() {
  static OurScene s;
  return s;
}

void Kestrane_ComposeFull(benchmark::State& state) {
  Ours();
  auto& d = TDesktop::Instance();
  for (auto _ : state) {
    d.Damage({0, 0, W, H});
    benchmark::DoNotOptimize(d.Compose());
  }
  state.counters["pixels/s"] = benchmark::Counter(double(state.iterations()) * W * H, benchmark::Counter::kIsRate);
}

// A 50 x 50 change under the translucent windows, where every layer counts.
void Kestrane_ComposeDamage50(benchmark::State& state) {
  Ours();
  auto& d = TDesktop::Instance();
  for (auto _ : state) {
    d.Damage({700, 600, 750, 650});
    benchmark::DoNotOptimize(d.Compose());
  }
}

struct PixmanScene {
  std::vector<std::vector<uint32_t>> Pixels;
  std::vector<pixman_image_t*> Images;
  std::vector<uint32_t> Desk;
  pixman_image_t* Target = nullptr;
  pixman_image_t* Background = nullptr;
  PixmanScene() {
    Desk.resize(size_t(W) * H);
    Target = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, Desk.data(), W * 4);
    pixman_color_t bg{0x3A3A, 0x6E6E, 0xA5A5, 0xFFFF};
    Background = pixman_image_create_solid_fill(&bg);
    for (const auto& s : Scene()) {
      Pixels.emplace_back(size_t(s.R.Width()) * size_t(s.R.Height()), s.Color);
      Images.push_back(pixman_image_create_bits(s.Layered ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, s.R.Width(),
                                                s.R.Height(), Pixels.back().data(), s.R.Width() * 4));
    }
  }
  ~PixmanScene() {
    for (auto* i : Images) pixman_image_unref(i);
    pixman_image_unref(Background);
    pixman_image_unref(Target);
  }
};

void Pixman_ComposeFull(benchmark::State& state) {
  static PixmanScene s;
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, s.Background, nullptr, s.Target, 0, 0, 0, 0, 0, 0, W, H);
    for (size_t i = 0; i < s.Images.size(); ++i) {
      const auto& w = Scene()[i];
      pixman_image_composite32(w.Layered ? PIXMAN_OP_OVER : PIXMAN_OP_SRC, s.Images[i], nullptr, s.Target, 0, 0, 0, 0,
                               w.R.Left, w.R.Top, w.R.Width(), w.R.Height());
    }
    benchmark::DoNotOptimize(s.Desk.data());
  }
  state.counters["pixels/s"] = benchmark::Counter(double(state.iterations()) * W * H, benchmark::Counter::kIsRate);
}

BENCHMARK(Kestrane_ComposeFull)->Unit(benchmark::kMillisecond);
BENCHMARK(Kestrane_ComposeDamage50)->Unit(benchmark::kMicrosecond);
BENCHMARK(Pixman_ComposeFull)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrane

int main(int argc, char** argv) {
  namespace bench = kestrane::bench;
  bench::Initialize(argc, argv);
  bench::BestTimes reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double full = reporter.Seconds("Kestrane_ComposeFull"), dmg = reporter.Seconds("Kestrane_ComposeDamage50"),
               pix = reporter.Seconds("Pixman_ComposeFull");
  if (full > 0 && pix > 0)
    std::printf("\nfull frame: ours %.3f ms, pixman %.3f ms, pixman/ours %.2f (goal >= 1)\n", full * 1e3, pix * 1e3,
                pix / full);
  if (full > 0 && dmg > 0)
    std::printf("50x50 change: %.1f us, %.5f of the full frame (goal < 0.01)\n", dmg * 1e6, dmg / full);
  benchmark::Shutdown();
  return 0;
}

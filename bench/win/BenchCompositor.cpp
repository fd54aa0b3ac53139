// Composing the desktop: a 1920 x 1080 desktop of 10 windows, 3 of them
// layered with per-pixel alpha, composed full-frame and after a 50 x 50
// change; the same full frame composed with pixman in the same run. Prints
// our full frame against pixman's and the small change against the full frame.
//
// Pixman gets the same culling our compositor does, by its own region
// clipping: each layer (the background first) is composited only where no
// opaque window lies above it, so no pixel is written that a later layer
// covers. Its frame is checked to be pixel-identical to ours before timing.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchTimes.h"
#include "platform/gfx/Pixels.h"
#include "platform/win/Desktop.h"
#include "platform/win/Windows.h"

namespace kestrane {
namespace {

constexpr int W = 1920, H = 1080;
constexpr uint32_t kBackground = 0x3A6EA5;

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
    d.SetBackground(kBackground);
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
    auto wide = [](uint32_t c) { return uint16_t(c * 0x101); };
    pixman_color_t bg{wide((kBackground >> 16) & 0xFF), wide((kBackground >> 8) & 0xFF), wide(kBackground & 0xFF),
                      0xFFFF};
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

  // One full frame: every layer, bottom to top, clipped to where no opaque
  // window above hides it.
  void Compose() {
    const auto& scene = Scene();
    const size_t n = scene.size();
    // Where each layer shows, found top-down (regions[0] the background,
    // regions[k + 1] window k), then painted bottom-up.
    std::vector<pixman_region32_t> regions(n + 1);
    pixman_region32_t covered;
    pixman_region32_init(&covered);
    for (size_t k = n; k-- > 0;) {
      const auto& w = scene[k];
      pixman_region32_init_rect(&regions[k + 1], w.R.Left, w.R.Top, unsigned(w.R.Width()), unsigned(w.R.Height()));
      pixman_region32_subtract(&regions[k + 1], &regions[k + 1], &covered);
      if (!w.Layered)
        pixman_region32_union_rect(&covered, &covered, w.R.Left, w.R.Top, unsigned(w.R.Width()),
                                   unsigned(w.R.Height()));
    }
    pixman_region32_init_rect(&regions[0], 0, 0, W, H);
    pixman_region32_subtract(&regions[0], &regions[0], &covered);
    pixman_region32_fini(&covered);
    pixman_image_set_clip_region32(Target, &regions[0]);
    pixman_image_composite32(PIXMAN_OP_SRC, Background, nullptr, Target, 0, 0, 0, 0, 0, 0, W, H);
    for (size_t k = 0; k < n; ++k) {
      const auto& w = scene[k];
      pixman_image_set_clip_region32(Target, &regions[k + 1]);
      pixman_image_composite32(w.Layered ? PIXMAN_OP_OVER : PIXMAN_OP_SRC, Images[k], nullptr, Target, 0, 0, 0, 0,
                               w.R.Left, w.R.Top, w.R.Width(), w.R.Height());
    }
    pixman_image_set_clip_region32(Target, nullptr);
    for (auto& r : regions) pixman_region32_fini(&r);
  }
};

PixmanScene& Pixmans() {
  static PixmanScene s;
  return s;
}

void Pixman_ComposeFull(benchmark::State& state) {
  PixmanScene& s = Pixmans();
  for (auto _ : state) {
    s.Compose();
    benchmark::DoNotOptimize(s.Desk.data());
  }
  state.counters["pixels/s"] = benchmark::Counter(double(state.iterations()) * W * H, benchmark::Counter::kIsRate);
}

// Pixels where the two full frames differ (0: the comparison is like with like).
size_t FrameDifferences() {
  auto& d = TDesktop::Instance();
  Ours();
  d.Damage({0, 0, W, H});
  d.Compose();
  PixmanScene& s = Pixmans();
  s.Compose();
  size_t diff = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if ((d.Pixels()[size_t(y) * size_t(d.Width()) + size_t(x)] | 0xFF000000u) !=
          (s.Desk[size_t(y) * W + size_t(x)] | 0xFF000000u))
        ++diff;
  return diff;
}

BENCHMARK(Kestrane_ComposeFull)->Unit(benchmark::kMillisecond);
BENCHMARK(Kestrane_ComposeDamage50)->Unit(benchmark::kMicrosecond);
BENCHMARK(Pixman_ComposeFull)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrane

namespace {

// The full frame's times (ours, pixman's) from this program run again with
// KESTRANE_PIXELS=sse2, so that both sides go at pixman's width; false when
// that run failed.
bool FullFrameAtSse2(const char* AProgram, double& AOurs, double& APixman) {
  const std::string command = std::string("KESTRANE_PIXELS=sse2 '") + AProgram +
                              "' --row --benchmark_filter=ComposeFull --benchmark_color=false 2>/dev/null";
  std::fflush(stdout);
  FILE* out = popen(command.c_str(), "r");
  if (!out) return false;
  bool found = false;
  char line[512];
  while (std::fgets(line, sizeof line, out))
    if (const char* at = std::strstr(line, "equal-width full frame: "))
      found = std::sscanf(at, "equal-width full frame: %lf %lf", &AOurs, &APixman) == 2;
  return pclose(out) == 0 && found;
}

}  // namespace

int main(int argc, char** argv) {
  namespace bench = kestrane::bench;
  // --row: the run FullFrameAtSse2 started, which only prints its figures.
  const bool row = argc > 1 && std::strcmp(argv[1], "--row") == 0;
  if (row) argv[1] = argv[0], ++argv, --argc;
  bench::Initialize(argc, argv);
  const size_t diff = kestrane::FrameDifferences();
  std::printf("frames: %zu pixels differ between ours and pixman's (culled by region clipping)\n", diff);
  bench::BestTimes reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double full = reporter.Seconds("Kestrane_ComposeFull"), dmg = reporter.Seconds("Kestrane_ComposeDamage50"),
               pix = reporter.Seconds("Pixman_ComposeFull");
  benchmark::Shutdown();
  if (row) {
    std::printf("equal-width full frame: %.9f %.9f\n", full, pix);
    return 0;
  }
  if (full > 0 && pix > 0) {
    std::printf("\nfull frame (pixman culled by region clipping; its x86 code is SSE2 at most)\n");
    std::printf("%-28s %10s %10s %12s\n", "our pixel loops", "ours ms", "pixman ms", "pixman/ours");
    const bool sse2 = std::strcmp(kestrane::pixels::Variant(), "sse2") == 0;
    const std::string variant =
        std::string(kestrane::pixels::Variant()) + (std::getenv("KESTRANE_PIXELS") ? ", forced" : ", dispatched");
    std::printf("%-28s %10.3f %10.3f %12.2f\n", variant.c_str(), full * 1e3, pix * 1e3, pix / full);
    double ours2 = 0, pix2 = 0;
    if (!sse2 && FullFrameAtSse2(std::filesystem::read_symlink("/proc/self/exe").c_str(), ours2, pix2) && ours2 > 0)
      std::printf("%-28s %10.3f %10.3f %12.2f\n", "sse2, equal width", ours2 * 1e3, pix2 * 1e3, pix2 / ours2);
    else if (!sse2)
      std::printf("%-28s (the run at KESTRANE_PIXELS=sse2 failed)\n", "sse2, equal width");
    std::printf("goal: pixman/ours >= 1\n");
  }
  if (full > 0 && dmg > 0)
    std::printf("\n50x50 change: %.1f us, %.5f of the full frame (goal < 0.01)\n", dmg * 1e6, dmg / full);
  return 0;
}

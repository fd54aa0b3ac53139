// Pixel loops of the graphics layer against pixman on 1920 x 1080 32-bit
// surfaces (source-over blend, solid fill, copy), plus nearest-neighbour
// stretching and drawing 10,000 short captions. Prints Mpixel/s and, for
// the operations pixman also has, our speed as a ratio of pixman's: once
// with our loops as dispatched for this processor, and once more (the
// program runs itself again with KESTRANE_PIXELS=sse2) at pixman's width,
// since pixman has no x86 code wider than SSE2 for these operations.

#include <benchmark/benchmark.h>
#include <pixman.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchTimes.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/Pixels.h"
#include "tests/platform/gfx/TestSurface.h"

using namespace kestrane;

namespace {

constexpr Integer W = 1920, H = 1080;

// The pixels of a 32-bit surface, as pixman takes them.
uint32_t* Bits(Surface& s) { return &s.Px(0, 0); }

// Premultiplied pixels with every alpha value, as translucent skins have.
void FillTranslucent(uint32_t* p, size_t n) {
  std::mt19937 rng(42);
  for (size_t i = 0; i < n; ++i) {
    uint32_t a = rng() & 0xFF, c = rng();
    auto ch = [&](int sh) { return (((c >> sh) & 0xFF) * a / 255) << sh; };
    p[i] = (a << 24) | ch(16) | ch(8) | ch(0);
  }
}

Surface& Src() {
  static Surface s(W, H);
  static bool init = (FillTranslucent(Bits(s), size_t(W) * H), true);
  (void)init;
  return s;
}
Surface& Dst() {
  static Surface s(W, H);
  return s;
}

pixman_image_t* Wrap(Surface& s) { return pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, Bits(s), W * 4); }

void SetPixels(benchmark::State& state) {
  state.counters["pixels/s"] = benchmark::Counter(double(state.iterations()) * W * H, benchmark::Counter::kIsRate);
}

void Kestrane_Blend(benchmark::State& state) {
  BLENDFUNCTION fn{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  for (auto _ : state) AlphaBlend(Dst().DC, 0, 0, W, H, Src().DC, 0, 0, W, H, fn);
  SetPixels(state);
}
void Pixman_Blend(benchmark::State& state) {
  pixman_image_t *s = Wrap(Src()), *d = Wrap(Dst());
  for (auto _ : state) pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, W, H);
  pixman_image_unref(s);
  pixman_image_unref(d);
  SetPixels(state);
}

void Kestrane_Fill(benchmark::State& state) {
  HBRUSH b = CreateSolidBrush(RGB(10, 120, 200));
  for (auto _ : state) FillRect(Dst().DC, {0, 0, W, H}, b);
  DeleteObject(b);
  SetPixels(state);
}
void Pixman_Fill(benchmark::State& state) {
  for (auto _ : state) pixman_fill(Bits(Dst()), W, 32, 0, 0, W, H, 0x000A78C8);
  SetPixels(state);
}

void Kestrane_Copy(benchmark::State& state) {
  for (auto _ : state) BitBlt(Dst().DC, 0, 0, W, H, Src().DC, 0, 0, SRCCOPY);
  SetPixels(state);
}
void Pixman_Copy(benchmark::State& state) {
  for (auto _ : state) pixman_blt(Bits(Src()), Bits(Dst()), W, W, 32, 32, 0, 0, 0, 0, W, H);
  SetPixels(state);
}

void Kestrane_StretchNearest(benchmark::State& state) {
  SetStretchBltMode(Dst().DC, COLORONCOLOR);
  for (auto _ : state) StretchBlt(Dst().DC, 0, 0, W, H, Src().DC, 0, 0, W / 2, H / 2, SRCCOPY);
  SetPixels(state);
}

// 10,000 short captions, as tab strips draw them: the glyph cache makes
// every repeat cost only the blending of the glyphs.
void Kestrane_Captions(benchmark::State& state) {
  LOGFONTW lf;
  lf.lfHeight = -12;
  lf.lfFaceName = u"DejaVu Sans";
  HFONT f = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(Dst().DC, f);
  SetBkMode(Dst().DC, TRANSPARENT);
  const char16_t* captions[] = {u"Solution Explorer", u"Properties", u"Output", u"Error List", u"Toolbox"};
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) {
      Integer x = (i % 12) * 160, y = (i / 12) % 60 * 18;
      TRect r{x, y, x + 150, y + 18};
      DrawTextW(Dst().DC, captions[i % 5], &r, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
  }
  SelectObject(Dst().DC, old);
  DeleteObject(f);
  state.counters["captions/s"] = benchmark::Counter(double(state.iterations()) * 10000, benchmark::Counter::kIsRate);
}

BENCHMARK(Kestrane_Blend)->Unit(benchmark::kMillisecond);
BENCHMARK(Pixman_Blend)->Unit(benchmark::kMillisecond);
BENCHMARK(Kestrane_Fill)->Unit(benchmark::kMillisecond);
BENCHMARK(Pixman_Fill)->Unit(benchmark::kMillisecond);
BENCHMARK(Kestrane_Copy)->Unit(benchmark::kMillisecond);
BENCHMARK(Pixman_Copy)->Unit(benchmark::kMillisecond);
BENCHMARK(Kestrane_StretchNearest)->Unit(benchmark::kMillisecond);
BENCHMARK(Kestrane_Captions)->Unit(benchmark::kMillisecond);

}  // namespace

extern char** environ;

namespace {

// Runs this program again with KESTRANE_PIXELS=sse2 and the same arguments;
// false when it could not.
bool RunAtSse2(char** argv) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "KESTRANE_PIXELS=", 16) != 0) env.emplace_back(*e);
  env.emplace_back("KESTRANE_PIXELS=sse2");
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid;
  std::fflush(stdout);
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool forced = std::getenv("KESTRANE_PIXELS") != nullptr;
  bench::Initialize(argc, argv);
  bench::BestTimes reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nPixel loops: %s%s; pixman %s: SSE2 (its x86 code for these operations is MMX/SSE2 only)\n",
              pixels::Variant(), forced ? " (forced by KESTRANE_PIXELS)" : " (dispatched for this processor)",
              pixman_version_string());
  std::printf("%-8s %12s %12s %10s   %s\n", "op", "ours Mpx/s", "pixman Mpx/s", "ours/pixman", "ours uses");
  for (const char* op : {"Blend", "Fill", "Copy"}) {
    const std::string a = std::string("Kestrane_") + op, b = std::string("Pixman_") + op;
    if (!reporter.Ran(a) || !reporter.Ran(b)) continue;
    // Seconds per frame of W x H pixels.
    double ours = W * H / (reporter.Seconds(a) * 1e6), theirs = W * H / (reporter.Seconds(b) * 1e6);
    std::printf("%-8s %12.0f %12.0f %10.2f   %s\n", op, ours, theirs, ours / theirs, pixels::Variant());
  }
  std::printf("goal: ours/pixman >= 1 at equal width (sse2)\n");
  benchmark::Shutdown();
  if (!forced && std::strcmp(pixels::Variant(), "sse2") != 0) {
    std::printf("\n=== again at equal width: KESTRANE_PIXELS=sse2 ===\n");
    if (!RunAtSse2(argv)) std::printf("(the run at sse2 failed)\n");
  }
  return 0;
}

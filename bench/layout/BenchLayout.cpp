// Layout passes and paints of a dock site's zone tree for 10, 100 and 1000
// panels in four shapes: flat (one split of N), balanced (alternating
// splits, two children each), deep (a chain of splits N levels down) and
// tabs (one document group of N tabs). Prints the time per pass and how it
// grows from N to 10N, and what a hot-tab change invalidates. Also the
// normalisation of a tab group holding one panel and N empty zones, as a
// layout file can leave it.

#include <cstdio>
#include <string>

#include "bench/BenchTimes.h"
#include "tests/docking/ZoneTestKit.h"

namespace {

using namespace kestrane;
using namespace kestrane::zonetest;

const char* const kShapes[] = {"flat", "balanced", "deep", "tabs"};
const int kSizes[] = {10, 100, 1000};

// Strings are built with += throughout: GCC 12's -Wrestrict misreads
// "literal" + std::string once inlined in a Release build.
std::string Leaf(int ANumber) {
  std::string s = "p";
  s.append(std::to_string(ANumber));
  return s;
}

std::string Balanced(int AFirst, int ACount, bool AHorz) {
  if (ACount == 1) return Leaf(AFirst);
  int half = ACount / 2;
  std::string s = AHorz ? "H[" : "V[";
  s += Balanced(AFirst, half, !AHorz);
  s += ',';
  s += Balanced(AFirst + half, ACount - half, !AHorz);
  s += ']';
  return s;
}

std::string Shape(const std::string& AShape, int N) {
  int next = 0;
  std::string s;
  if (AShape == "flat" || AShape == "tabs") {
    s = AShape == "flat" ? "H[" : "T*[";
    for (int i = 0; i < N; ++i) {
      if (i) s += ',';
      s += Leaf(next++);
    }
    return s + "]";
  }
  if (AShape == "balanced") return Balanced(0, N, true);
  // deep: H[p0,V[p1,H[p2,...]]]
  std::string close;
  for (int i = 0; i < N - 1; ++i) {
    s += i % 2 ? "V[" : "H[";
    s += Leaf(next++);
    s += ',';
    close += "]";
  }
  s += Leaf(next++);
  s += close;
  return s;
}

void Build(TFakeSite& ASite, const std::string& AShape, int N) {
  ReadTree(ASite, Shape(AShape, N));
  ASite.Client = Rect(0, 0, 1920, 1080);
  ASite.Hold = false;
  ASite.Tree->UpdateLayout(nullptr);
}

void Layout(benchmark::State& state, std::string AShape, int N) {
  TFakeSite site;
  Build(site, AShape, N);
  for (auto _ : state) site.Tree->UpdateLayout(nullptr);
}

void Paint(benchmark::State& state, std::string AShape, int N) {
  TFakeSite site;
  Build(site, AShape, N);
  TQZTBuffer buf(1920, 1080, bf32bit);
  for (auto _ : state) {
    site.Tree->Paint(buf.Canvas());
    GdiFlush();
  }
}

// The tree is built again, untimed, before each normalisation.
void NormaliseEmpties(benchmark::State& state, int N) {
  TFakeSite site;
  site.Hold = true;
  std::string text = "T[p0";
  for (int i = 0; i < N; ++i) text += ",_";
  text += "]";
  for (auto _ : state) {
    state.PauseTiming();
    ReadTree(site, text);
    state.ResumeTiming();
    site.Tree->NormalizeZones();
  }
}

std::string Name(const char* AKind, const char* AShape, int N) {
  return std::string(AKind) + "/" + AShape + "/" + std::to_string(N);
}

}  // namespace

int main(int argc, char** argv) {
  for (const char* shape : kShapes)
    for (int n : kSizes) {
      benchmark::RegisterBenchmark(Name("Layout", shape, n).c_str(), Layout, std::string(shape), n)
          ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(Name("Paint", shape, n).c_str(), Paint, std::string(shape), n)
          ->Unit(benchmark::kMicrosecond);
    }
  for (int n : kSizes)
    benchmark::RegisterBenchmark(Name("Normalise", "empties", n).c_str(), NormaliseEmpties, n)
        ->Unit(benchmark::kMicrosecond);
  bench::Initialize(argc, argv);
  bench::BestTimes reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto us = [&](const std::string& name) { return reporter.Seconds(name) * 1e6; };
  auto row = [&](const char* AKind, const char* AShape) {
    double t10 = us(Name(AKind, AShape, 10)), t100 = us(Name(AKind, AShape, 100)),
           t1000 = us(Name(AKind, AShape, 1000));
    std::printf("%-6s %-9s %10.1f %10.1f %10.1f %8.1fx %8.1fx\n", "", AShape, t10, t100, t1000,
                t10 > 0 ? t100 / t10 : 0.0, t100 > 0 ? t1000 / t100 : 0.0);
  };
  for (const char* kind : {"Layout", "Paint", "Normalise"}) {
    std::printf("\n%-6s %-9s %10s %10s %10s %9s %9s\n", kind, "shape", "10 us", "100 us", "1000 us", "10->100",
                "100->1000");
    if (std::string(kind) == "Normalise")
      row(kind, "empties");
    else
      for (const char* shape : kShapes) row(kind, shape);
  }
  // What a hot-tab change repaints.
  TFakeSite site;
  Build(site, "tabs", 100);
  site.Invalidated.clear();
  site.Tree->SetHotTab(site.Tree->Root(), 3, true);
  long area = 0;
  for (const TRect& r : site.Invalidated) area += long(r.Width()) * r.Height();
  std::printf("\nhot-tab change invalidates %zu rect(s), %ld px of the site's %ld px\n", site.Invalidated.size(), area,
              1920L * 1080L);
  std::printf("goals: a layout pass at 100 panels under 1667 us (1/10 of a 60 Hz frame), growth <= 11x per 10x\n");
  benchmark::Shutdown();
  return 0;
}

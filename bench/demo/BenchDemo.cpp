// The demo program as a user starts it: from the start of the process to its
// first frame on screen, and on to its complete first screen (the start
// page's text shown too), with its resident memory then (current and peak),
// on a private Xvfb. Each run starts in a fresh empty folder, so it is a first
// start (design layout, "default.xml" written). The demo prints its report
// line right after it first presented the window, and "shown" after the
// presentation that first showed the start page's text.
//
//   bench_demo [RUNS]     (default 7)
//
// Build it Release (as ./run does) for figures worth comparing.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/ProcStatus.h"
#include "tests/platform/display/XScreen.h"
#include "tests/support/ProgramProcess.h"

namespace {

namespace fs = std::filesystem;
using kestrane::testkit::TProgramProcess;
using Clock = std::chrono::steady_clock;

struct TRun {
  double FirstMs = 0, ShownMs = 0, RssMiB = 0, PeakMiB = 0;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  kestrane::XServer x;
  if (!x.Start()) {
    std::fprintf(stderr, "bench_demo: Xvfb could not be started\n");
    return 1;
  }
  const fs::path base = fs::temp_directory_path() / ("kestrane-bench-demo-" + std::to_string(::getpid()));
  std::vector<TRun> results;
  for (int i = 0; i < runs; ++i) {
    const fs::path folder = base / std::to_string(i);
    fs::create_directories(folder);
    TProgramProcess demo;
    const auto start = Clock::now();
    if (!demo.Start(KESTRANE_DEMO_PATH, {"--report"}, x.Display(), {}, folder.string())) {
      std::fprintf(stderr, "bench_demo: cannot start %s\n", KESTRANE_DEMO_PATH);
      return 1;
    }
    const std::string line = demo.ReadLine(std::chrono::seconds(60));
    const auto ready = Clock::now();
    if (line.rfind("ready ", 0) != 0) {
      std::fprintf(stderr, "bench_demo: no first frame: %s\n", demo.Errors().c_str());
      return 1;
    }
    const std::string next = demo.ReadLine(std::chrono::seconds(60));
    const auto shown = Clock::now();
    if (next != "shown") {
      std::fprintf(stderr, "bench_demo: the start page never showed its text: %s\n", demo.Errors().c_str());
      return 1;
    }
    TRun r;
    r.FirstMs = std::chrono::duration<double, std::milli>(ready - start).count();
    r.ShownMs = std::chrono::duration<double, std::milli>(shown - start).count();
    const std::string status = "/proc/" + std::to_string(demo.Pid()) + "/status";
    r.RssMiB = kestrane::bench::StatusMiB(status, "VmRSS");
    r.PeakMiB = kestrane::bench::StatusMiB(status, "VmHWM");
    demo.Stop(std::chrono::seconds(10));
    results.push_back(r);
  }
  fs::remove_all(base);

  std::printf("demo start-up, first start in an empty folder, Xvfb %s, %d runs; memory when the screen is complete\n",
              x.Display().c_str(), runs);
  std::printf("%6s %12s %15s %10s %10s\n", "run", "first frame", "complete screen", "RSS", "peak RSS");
  std::vector<double> first, whole, rss, peak;
  for (size_t i = 0; i < results.size(); ++i) {
    const TRun& r = results[i];
    std::printf("%6zu %9.1f ms %12.1f ms %6.1f MiB %6.1f MiB\n", i + 1, r.FirstMs, r.ShownMs, r.RssMiB, r.PeakMiB);
    first.push_back(r.FirstMs);
    whole.push_back(r.ShownMs);
    rss.push_back(r.RssMiB);
    peak.push_back(r.PeakMiB);
  }
  std::printf("%6s %9.1f ms %12.1f ms %6.1f MiB %6.1f MiB\n", "median", Median(first), Median(whole), Median(rss),
              Median(peak));
  std::printf("peer: none installed here; the figures stand alone\n");
  return 0;
}

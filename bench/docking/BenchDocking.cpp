// A main form of 1920 x 1080 on the headless desktop with one dock site and
// N panels: every 4th opens a new split, on the right and at the bottom in
// turn, the rest are tabbed into the last group. For N = 10, 100 and 1000 it
// times, in CPU time of the process:
//   build    making the form, site, manager and panels, docking them, the first layout and paint;
//   save     the manager's layout to a stream;
//   load     that stream loaded back, with the relayout and paint it causes;
//   resize   100 resizes alternating 1920 x 1080 / 1720 x 980, each with its relayout and paint;
// and prints each with the window paints it took (WM_PAINT) and its peak
// resident memory, then the growth per tenfold panels. Each N runs in a
// process of its own, so memory and caches of one do not reach another.
//
//   bench_docking [--rows] [N...]      (default 10 100 1000)
//
// --rows prints one plain line per figure, for bench/docking/compare.sh.
// The program uses only what the library has long offered, so the same source
// builds against an older revision for a side-by-side run.

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/ProcStatus.h"
#include "docking/QZTDckManager.h"
#include "docking/QZTDckPanel.h"
#include "docking/QZTDckSite.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Application.h"
#include "platform/win/Desktop.h"
#include "platform/win/Windows.h"

namespace {

using namespace kestrane;

constexpr int kResizes = 100;
const char* const kOps[] = {"build", "save", "load", "resize"};
constexpr int kOpCount = 4;

struct TFigure {
  double CpuMs = 0;  // the whole operation (all resizes together)
  long Paints = 0;
  double PeakMiB = 0;
};

double CpuMs() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Peak resident memory since the last ResetPeak, in MiB.
double PeakMiB() { return bench::StatusMiB("/proc/self/status", "VmHWM"); }

// Writing 5 to clear_refs sets the peak back to the current resident size;
// where that is refused the peak is the process's so far.
bool ResetPeak() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  out.flush();
  return bool(out);
}

long GPaints = 0;

void Pump() {
  Application()->ProcessMessages();
  TDesktop::Instance().Advance(0);
}

class TShape {
 public:
  explicit TShape(int N) {
    Form = new TForm(nullptr);
    Form->SetName(u"frmBench");
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(0, 0, 1920, 1080);
    Manager = new TQZTDockManager(Form);
    Manager->SetName(u"dmBench");
    Manager->SetStyleName(u"VS2012");
    if (!Manager->Style()) std::fprintf(stderr, "bench_docking: the dock style VS2012 is missing\n");
    Site = new TQZTDockSite(Form);
    Site->SetName(u"dsBench");
    Site->SetUseSpace(false);
    Site->SetAlign(alClient);
    Site->SetParent(Form);
    Site->SetManager(Manager);
    Form->Show();
    TQZTDockPanel* group = nullptr;
    for (int i = 0; i < N; ++i) {
      auto* p = new TQZTDockPanel(Form);
      std::string name = "Panel";
      name += std::to_string(i);
      p->SetName(Utf8ToString(name));
      p->SetCaption(Utf8ToString(name));
      p->SetBounds(0, 0, 200, 150);
      if (i % 4 == 0) {
        Site->DockControl(p, nullptr, (i / 4) % 2 ? alBottom : alRight);
        group = p;
      } else {
        Site->DockControl(p, group->Zone(), alClient);
      }
    }
    Pump();
  }
  ~TShape() { delete Form; }

  TForm* Form;
  TQZTDockManager* Manager;
  TQZTDockSite* Site;
};

// The timed operations are kept out of line, so that a profiler can pick
// one out (valgrind --tool=callgrind --toggle-collect='*Resizes*').
[[gnu::noinline]] void Load(TShape& AShape, TBytesStream& ASaved) {
  ASaved.SetPosition(0);
  AShape.Manager->LoadFromStream(ASaved);
  Pump();
}

[[gnu::noinline]] void Resizes(TShape& AShape) {
  for (int i = 0; i < kResizes; ++i) {
    if (i % 2)
      AShape.Form->SetBounds(0, 0, 1920, 1080);
    else
      AShape.Form->SetBounds(0, 0, 1720, 980);
    Pump();
  }
}

// One N from start to end; returns the figures of kOps in order.
std::vector<TFigure> RunOne(int N) {
  TDesktop::Instance().Reset({{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}});
  SetWindowsHookExW(
      WH_CALLWNDPROCRET,
      [](int, WPARAM, LPARAM l) -> LRESULT {
        if (reinterpret_cast<const CWPRETSTRUCT*>(l)->message == WM_PAINT) ++GPaints;
        return 0;
      },
      nullptr, 0);
  std::vector<TFigure> out(kOpCount);
  auto measure = [&](TFigure& AFigure, auto&& AWork) {
    ResetPeak();
    GPaints = 0;
    double t0 = CpuMs();
    AWork();
    AFigure.CpuMs = CpuMs() - t0;
    AFigure.Paints = GPaints;
    AFigure.PeakMiB = PeakMiB();
  };
  TShape* shape = nullptr;
  measure(out[0], [&] { shape = new TShape(N); });
  TBytesStream saved;
  measure(out[1], [&] { shape->Manager->SaveToStream(saved); });
  measure(out[2], [&] { Load(*shape, saved); });
  measure(out[3], [&] { Resizes(*shape); });
  delete shape;
  return out;
}

// Runs RunOne in a child process and reads its figures back through a pipe.
bool RunChild(int N, std::vector<TFigure>& AOut) {
  int fd[2];
  if (pipe(fd) != 0) return false;
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    close(fd[0]);
    std::vector<TFigure> f = RunOne(N);
    ssize_t n = write(fd[1], f.data(), f.size() * sizeof(TFigure));
    _exit(n == ssize_t(f.size() * sizeof(TFigure)) ? 0 : 1);
  }
  close(fd[1]);
  AOut.assign(kOpCount, {});
  size_t want = AOut.size() * sizeof(TFigure), got = 0;
  auto* bytes = reinterpret_cast<char*>(AOut.data());
  while (got < want) {
    ssize_t n = read(fd[0], bytes + got, want - got);
    if (n <= 0) break;
    got += size_t(n);
  }
  close(fd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return got == want && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool rows = false;
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rows") == 0)
      rows = true;
    else if (int n = std::atoi(argv[i]); n > 0)
      sizes.push_back(n);
    else {
      std::fprintf(stderr, "usage: bench_docking [--rows] [N...]\n");
      return 2;
    }
  }
  if (sizes.empty()) sizes = {10, 100, 1000};
  const bool peakReset = ResetPeak();

  std::vector<std::vector<TFigure>> all;
  for (int n : sizes) {
    std::vector<TFigure> f;
    if (!RunChild(n, f)) {
      std::fprintf(stderr, "bench_docking: the run at N=%d failed\n", n);
      return 1;
    }
    all.push_back(f);
  }
  if (rows) {
    for (size_t s = 0; s < sizes.size(); ++s)
      for (int op = 0; op < kOpCount; ++op)
        std::printf("%s %d %.4f %ld %.1f\n", kOps[op], sizes[s], all[s][op].CpuMs, all[s][op].Paints,
                    all[s][op].PeakMiB);
    return 0;
  }
  std::printf(
      "docking layout, one site, every 4th panel a new split (right/bottom in turn), the rest tabbed;\n"
      "1920x1080 form on the headless desktop, style VS2012; CPU time of the process\n\n");
  std::printf("%-7s %6s %12s %12s %9s %10s\n", "op", "N", "CPU ms", "per op ms", "paints", "peak MiB");
  for (size_t s = 0; s < sizes.size(); ++s)
    for (int op = 0; op < kOpCount; ++op) {
      const TFigure& f = all[s][op];
      const int count = op == 3 ? kResizes : 1;
      std::printf("%-7s %6d %12.3f %12.4f %9ld %10.1f\n", kOps[op], sizes[s], f.CpuMs, f.CpuMs / count, f.Paints,
                  f.PeakMiB);
    }
  std::printf("\ngrowth of the CPU time per step in N\n%-7s", "op");
  for (size_t s = 1; s < sizes.size(); ++s) std::printf(" %5d->%-5d", sizes[s - 1], sizes[s]);
  std::printf("\n");
  for (int op = 0; op < kOpCount; ++op) {
    std::printf("%-7s", kOps[op]);
    for (size_t s = 1; s < sizes.size(); ++s) {
      double a = all[s - 1][op].CpuMs, b = all[s][op].CpuMs;
      std::printf(" %10.1fx ", a > 0 ? b / a : 0.0);
    }
    std::printf("\n");
  }
  if (!peakReset) std::printf("\npeak RSS could not be reset per operation: each is the peak of its N so far\n");
  std::printf("goals: growth <= 10x per tenfold N\n");
  return 0;
}

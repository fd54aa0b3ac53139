#pragma once
// Shared by the benchmark programs, which print ratios against their peers
// after the run: a console reporter that keeps each benchmark's best real
// time per iteration, and a start-up that runs every benchmark three times,
// interleaved with the others. The machine may be shared, so the best of
// three decides a ratio rather than one busy moment.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace kestrane::bench {

class BestTimes : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.iterations <= 0) continue;
      const double secs = r.real_accumulated_time / static_cast<double>(r.iterations);
      auto [it, fresh] = FSeconds.emplace(r.run_name.function_name, secs);
      if (!fresh) it->second = std::min(it->second, secs);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Seconds per iteration of a benchmark by its registered name; 0 when it did not run.
  double Seconds(const std::string& name) const {
    auto it = FSeconds.find(name);
    return it == FSeconds.end() ? 0.0 : it->second;
  }
  bool Ran(const std::string& name) const { return FSeconds.count(name) != 0; }

 private:
  std::map<std::string, double> FSeconds;
};

// benchmark::Initialize with three repetitions, run in random order across
// all benchmarks (so a busy spell of the machine does not fall on one side
// of a ratio), unless the command line says otherwise.
inline void Initialize(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  static std::string defaults[] = {"--benchmark_repetitions=3", "--benchmark_enable_random_interleaving=true"};
  for (std::string& d : defaults) {
    const std::string flag = d.substr(0, d.find('='));
    if (std::none_of(args.begin(), args.end(), [&](const char* a) { return std::string(a).rfind(flag, 0) == 0; }))
      args.push_back(d.data());
  }
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
}

}  // namespace kestrane::bench

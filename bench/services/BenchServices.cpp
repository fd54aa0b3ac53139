// What the application services' files cost. A log entry on a log that
// already holds 0, 1, 10 and 100 MB: the entry is appended, so its cost must
// not grow with the log (goal: 100 MB within 2x of empty). The peer is the C
// library appending the same line the ordinary way (fopen "ab", fputs,
// fclose per entry, no lock). Settings writes per second to an ini file and a
// registry hive of 50 values: each write reads the file again under its lock,
// changes one line and replaces the file through a flushed (fsync) temporary;
// reported, no goal. The files live in a folder made in the current folder,
// so they are on the disk the program runs from, not in memory.

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "appservices/QZTApplication.h"
#include "bench/BenchTimes.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/Text.h"

namespace {

using namespace kestrane;
namespace fs = std::filesystem;

const int kLogMegabytes[] = {0, 1, 10, 100};
constexpr int kValues = 50;

fs::path gFolder;

std::string LogName(int AMegabytes) { return "log" + std::to_string(AMegabytes) + "mb.log"; }

// A log of that size, in lines as the log writes them.
void MakeLog(int AMegabytes) {
  std::string chunk;
  for (int i = 0; chunk.size() < (1u << 20); ++i)
    chunk += "00001: an earlier entry of the log, line " + std::to_string(i) + "\r\n";
  chunk.resize(1u << 20);
  std::ofstream out(gFolder / LogName(AMegabytes), std::ios::binary);
  for (int i = 0; i < AMegabytes; ++i) out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
}

void LogEntry(benchmark::State& state, int AMegabytes) {
  // Every run starts at the log's size: the entries of earlier runs go.
  fs::resize_file(gFolder / LogName(AMegabytes), std::uintmax_t(AMegabytes) << 20);
  TQZTApplication* app = QZTApplication();
  app->SetLogPrefix(ppFixed);
  app->SetLogName(Utf8ToString((gFolder / LogName(AMegabytes)).string()));
  app->SetOptions(TQZTApplicationOptions{aoLogNr});
  for (auto _ : state) app->LogWrite(u"a benchmark entry of ordinary length");
}

void StdioEntry(benchmark::State& state, int AMegabytes) {
  const std::string path = (gFolder / ("stdio-" + LogName(AMegabytes))).string();
  fs::copy_file(gFolder / LogName(AMegabytes), path, fs::copy_options::overwrite_existing);
  fs::resize_file(path, std::uintmax_t(AMegabytes) << 20);
  int counter = 0;
  for (auto _ : state) {
    FILE* f = std::fopen(path.c_str(), "ab");
    std::fprintf(f, "%05d: %s\r\n", ++counter, "a benchmark entry of ordinary length");
    std::fclose(f);
  }
  fs::remove(path);
}

void IniWrite(benchmark::State& state) {
  const UnicodeString name = Utf8ToString((gFolder / "settings.ini").string());
  TIniFile ini(name);
  for (int i = 0; i < kValues; ++i) ini.WriteString(u"Settings", u"Value" + IntToStr(i), u"initial");
  int n = 0;
  for (auto _ : state) {
    ini.WriteString(u"Settings", u"Value" + IntToStr(n % kValues), u"changed " + IntToStr(n));
    ++n;
  }
  state.counters["writes/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void RegistryWrite(benchmark::State& state) {
  TRegistry reg;
  reg.OpenKey(u"Software\\KestraneBench", true);
  for (int i = 0; i < kValues; ++i) reg.WriteString(u"Value" + IntToStr(i), u"initial");
  int n = 0;
  for (auto _ : state) {
    reg.WriteString(u"Value" + IntToStr(n % kValues), u"changed " + IntToStr(n));
    ++n;
  }
  state.counters["writes/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

std::string Name(const char* AKind, int AMegabytes) {
  return std::string(AKind) + "/" + std::to_string(AMegabytes) + "MB";
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = (fs::current_path() / "bench-services-XXXXXX").string();
  if (!mkdtemp(folder.data())) {
    std::perror("bench_services: cannot make its folder");
    return 1;
  }
  gFolder = folder;
  testing_hooks::SetRegistryFolder(Utf8ToString((gFolder / "hives").string()));
  for (int mb : kLogMegabytes) {
    MakeLog(mb);
    benchmark::RegisterBenchmark(Name("LogEntry", mb).c_str(), LogEntry, mb)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(Name("StdioEntry", mb).c_str(), StdioEntry, mb)->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("IniWrite", IniWrite)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("RegistryWrite", RegistryWrite)->Unit(benchmark::kMicrosecond);
  bench::Initialize(argc, argv);
  bench::BestTimes reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  auto us = [&](const std::string& name) { return reporter.Seconds(name) * 1e6; };
  std::printf("\n%-26s %10s %10s %10s %10s\n", "one log entry, us", "0 MB", "1 MB", "10 MB", "100 MB");
  for (const char* kind : {"LogEntry", "StdioEntry"}) {
    std::printf("%-26s", std::string(kind) == "LogEntry" ? "  LogWrite (locked append)" : "  C library fopen/fputs");
    for (int mb : kLogMegabytes) std::printf(" %10.1f", us(Name(kind, mb)));
    std::printf("\n");
  }
  const double empty = us(Name("LogEntry", 0)), full = us(Name("LogEntry", 100));
  std::printf("100 MB / empty: %.2fx (goal <= 2x); LogWrite / C library at 0 MB: %.2fx\n",
              empty > 0 ? full / empty : 0.0, us(Name("StdioEntry", 0)) > 0 ? empty / us(Name("StdioEntry", 0)) : 0.0);
  for (const char* kind : {"IniWrite", "RegistryWrite"}) {
    const double t = us(kind);
    std::printf("%-14s %8.1f us per write, %7.0f writes/s (50 values, read again under the lock, fsync)\n", kind, t,
                t > 0 ? 1e6 / t : 0.0);
  }
  benchmark::Shutdown();
  fs::remove_all(gFolder);
  return 0;
}

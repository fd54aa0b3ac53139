// Parse to a full tree and save back, in memory, on generated documents:
// layout-like (the dock manager's files), attribute-heavy and text-heavy, and
// hostile ones (deep nesting, 10^5 attributes, names that share one hash).
// The same work is timed for pugixml and tinyxml2 in the same run. Prints
// MB/s, the time ratio to each peer, peak heap per byte of input, and how the
// peak heap and the time grow from one size to ten times that size.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <tinyxml2.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <thread>

#include "bench/BenchTimes.h"
#include "platform/rtl/Streams.h"
#include "xml/QZTXML.h"
#include "xml/QZTXmlBinary.h"

// --- heap accounting: every allocation of the process goes through here ------------

extern "C" void* __libc_malloc(size_t);
extern "C" void __libc_free(void*);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void* __libc_memalign(size_t, size_t);

namespace {
size_t gHeapNow = 0;
size_t gHeapPeak = 0;
inline void Account(void* p, bool add) {
  if (!p) return;
  size_t n = malloc_usable_size(p);
  if (add) {
    gHeapNow += n;
    if (gHeapNow > gHeapPeak) gHeapPeak = gHeapNow;
  } else {
    gHeapNow -= n;
  }
}
}  // namespace

extern "C" void* malloc(size_t n) {
  void* p = __libc_malloc(n);
  Account(p, true);
  return p;
}
extern "C" void free(void* p) {
  Account(p, false);
  __libc_free(p);
}
extern "C" void* calloc(size_t a, size_t b) {
  void* p = __libc_calloc(a, b);
  Account(p, true);
  return p;
}
extern "C" void* realloc(void* old, size_t n) {
  Account(old, false);
  void* p = __libc_realloc(old, n);
  Account(p ? p : (n ? nullptr : nullptr), true);
  if (!p && n) Account(old, true);
  return p;
}

// The aligned forms too: our tree's pool takes its slabs from aligned_alloc.
extern "C" void* aligned_alloc(size_t align, size_t n) {
  void* p = __libc_memalign(align, n);
  Account(p, true);
  return p;
}
extern "C" void* memalign(size_t align, size_t n) {
  void* p = __libc_memalign(align, n);
  Account(p, true);
  return p;
}
extern "C" int posix_memalign(void** out, size_t align, size_t n) {
  if (align < sizeof(void*) || (align & (align - 1)) != 0) return 22;  // EINVAL
  void* p = __libc_memalign(align, n);
  if (!p) return 12;  // ENOMEM
  Account(p, true);
  *out = p;
  return 0;
}

using namespace kestrane;

namespace {

// --- documents --------------------------------------------------------------------

std::string LayoutDoc(size_t target) {
  std::string s = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<sitelist>";
  for (int site = 0; s.size() < target; ++site) {
    s += "\r\n\t<site id=\"SITE_" + std::to_string(site) + "\" width=\"1280\" height=\"720\">";
    s += "\r\n\t\t<zone kind=\"HORZ\" size=\"1\" resize=\"0\">";
    for (int z = 0; z < 4; ++z) {
      s += "\r\n\t\t\t<zone kind=\"VERT\" size=\"0.25\" resize=\"0\">";
      s += "\r\n\t\t\t\t<zone kind=\"TABS\" size=\"0.5\" active=\"1\">";
      for (int p = 0; p < 3; ++p)
        s += "\r\n\t\t\t\t\t<zone kind=\"PANEL\" size=\"1\" panel=\"Panel" + std::to_string(z * 3 + p) +
             "\" autohide=\"0\" width=\"200\" height=\"150\"/>";
      s += "\r\n\t\t\t\t</zone>\r\n\t\t\t\t<zone kind=\"PANEL\" size=\"0.5\" panel=\"Output\" autohide=\"1\"/>";
      s += "\r\n\t\t\t</zone>";
    }
    s += "\r\n\t\t</zone>\r\n\t</site>";
  }
  return s + "\r\n</sitelist>";
}

std::string AttrDoc(size_t target) {
  std::string s = "<root>";
  for (int i = 0; s.size() < target; ++i) {
    s += "\n<item";
    for (int a = 0; a < 20; ++a) s += " attr" + std::to_string(a) + "=\"value " + std::to_string(i * 20 + a) + "\"";
    s += "/>";
  }
  return s + "\n</root>";
}

std::string TextDoc(size_t target) {
  std::string para =
      "Docking panels collect in tab groups &amp; splits; a panel can float, auto-hide or close. "
      "The layout is saved as XML when the window closes and restored at the next start. ";
  std::string s = "<book>";
  for (int i = 0; s.size() < target; ++i) s += "\n<p n=\"" + std::to_string(i) + "\">" + para + para + para + "</p>";
  return s + "\n</book>";
}

std::string DeepDoc(size_t target) {
  // Chains 1000 levels deep, one after another.
  std::string s = "<root>";
  while (s.size() < target) {
    for (int i = 0; i < 1000; ++i) s += "<d>";
    for (int i = 0; i < 1000; ++i) s += "</d>";
  }
  return s + "</root>";
}

std::string ManyAttrsDoc(size_t count) {
  std::string s = "<e";
  for (size_t i = 0; i < count; ++i) s += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  return s + "/>";
}

std::string CollidingNamesDoc(size_t count) {
  // Names built from the blocks "Ab" and "BA", which give h*33+c the same value.
  std::string s = "<root>";
  for (size_t i = 0; i < count; ++i) {
    std::string name = "n";
    for (int bit = 0; bit < 18; ++bit) name += (i >> bit) & 1 ? "Ab" : "BA";
    s += "<" + name + "/>";
  }
  return s + "</root>";
}

// --- the three libraries ----------------------------------------------------------

// The input as a read-only memory stream over the caller's bytes, which our
// library parses in place. The peers' ordinary loads (pugixml's load_buffer,
// tinyxml2's Parse) copy the bytes into a buffer of their own first, so their
// times include one copy of the input; pugixml's in-place parse would need a
// writable copy from the caller all the same, as it rewrites the buffer.
class TInputStream : public TCustomMemoryStream {
 public:
  explicit TInputStream(const std::string& in) { SetPointer(in.data(), static_cast<Int64>(in.size())); }
  Integer Write(const void*, Integer) override { return 0; }
};

// Each library saves into an output buffer of its own kept between runs
// (emptied, its room kept), as a program that saves again and again would:
// so the runs time the libraries, not the kernel handing out fresh pages.
// With gDropOutput each one hands its text on in pieces that are counted and
// dropped instead, so a large output leaving the caches does not weigh on
// how a library's own time grows.
bool gDropOutput = false;

class TDropStream : public TStream {
 public:
  Integer Read(void*, Integer) override { return 0; }
  Integer Write(const void*, Integer aCount) override {
    FSize += aCount;
    return aCount;
  }
  Int64 Seek(Int64, TSeekOrigin) override { return FSize; }
  Int64 FSize = 0;
};

size_t SaveOurs(IQZTXmlDocument& doc) {
  if (gDropOutput) {
    TDropStream out;
    doc.Save(out);
    return static_cast<size_t>(out.FSize);
  }
  static TMemoryStream out;
  out.SetPosition(0);
  doc.Save(out);
  return static_cast<size_t>(out.Position());
}

size_t RunOurs(const std::string& in) {
  TInputStream src(in);
  IPtr<IQZTXmlDocument> doc = QZTLoadXmlDocument(src);
  return SaveOurs(*doc);
}

// Hostile documents: each run gets a name table of its own, so the names
// every earlier run left in the process-wide table are not carried along
// (and the run pays for entering its own names).
size_t RunOursOwnNames(const std::string& in) {
  TInputStream src(in);
  IPtr<IQZTXmlDocument> doc = QZTCreateXmlDocument(u"", u"1.0", u"", true, QZTCreateXmlNameTable());
  doc->Load(src);
  return SaveOurs(*doc);
}

struct StringWriter : pugi::xml_writer {
  std::string out;
  void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

struct DropWriter : pugi::xml_writer {
  size_t size = 0;
  void write(const void*, size_t aSize) override { size += aSize; }
};

size_t RunPugi(const std::string& in) {
  pugi::xml_document doc;
  if (!doc.load_buffer(in.data(), in.size())) std::abort();
  if (gDropOutput) {
    DropWriter w;
    doc.save(w, "\t");
    return w.size;
  }
  static StringWriter w;
  w.out.clear();
  doc.save(w, "\t");
  return w.out.size();
}

// tinyxml2's printer writes through these three into its buffer.
class DropPrinter : public tinyxml2::XMLPrinter {
 public:
  size_t size = 0;

 protected:
  void Write(const char*, size_t aSize) override { size += aSize; }
  void Putc(char) override { ++size; }
  void Print(const char* aFormat, ...) override {
    va_list args;
    va_start(args, aFormat);
    size += static_cast<size_t>(std::vsnprintf(nullptr, 0, aFormat, args));
    va_end(args);
  }
};

size_t RunTiny(const std::string& in) {
  tinyxml2::XMLDocument doc;
  if (doc.Parse(in.data(), in.size()) != tinyxml2::XML_SUCCESS) std::abort();
  if (gDropOutput) {
    DropPrinter printer;
    doc.Print(&printer);
    return printer.size;
  }
  static tinyxml2::XMLPrinter printer;
  printer.ClearBuffer();
  doc.Print(&printer);
  return static_cast<size_t>(printer.CStrSize());
}

using TRun = size_t (*)(const std::string&);
struct Lib {
  const char* name;
  TRun run;
};
const Lib kLibs[] = {{"kestrane", RunOurs}, {"pugixml", RunPugi}, {"tinyxml2", RunTiny}};

struct Doc {
  std::string name;
  std::string text;
  // Hostile documents: our library with a name table of its own per run,
  // and pugixml (tinyxml2 refuses nesting deeper than 100 levels).
  bool hostile;
  bool Runs(const Lib& lib) const { return !hostile || &lib != &kLibs[2]; }
  TRun RunWith(const Lib& lib) const { return hostile && &lib == &kLibs[0] ? RunOursOwnNames : lib.run; }
};

// A figure of a table, or "-" for a library that did not run.
std::string Cell(double v, int width, int digits, const char* suffix = "") {
  char buf[32];
  if (v > 0)
    std::snprintf(buf, sizeof buf, "%*.*f%s", width, digits, v, suffix);
  else
    std::snprintf(buf, sizeof buf, "%*s", width, "-");
  return buf;
}

// Peak heap growth of one run. Each run is measured on a thread of its own:
// our pool keeps its slabs per thread for reuse, so a fresh thread makes
// every slab its tree needs through aligned_alloc, seen by the hook at full
// size (not only the blocks in use). The peers run the same way.
size_t PeakBytes(const Lib& lib, const Doc& d) {
  size_t grown = 0;
  std::thread([&] {
    const size_t before = gHeapNow;
    gHeapPeak = gHeapNow;
    d.RunWith(lib)(d.text);
    grown = gHeapPeak - before;
  }).join();
  return grown;
}

// --- the shared name table ------------------------------------------------------------

// Seconds for the best of five rounds of aWork.
double BestOfFive(const std::function<void()>& aWork) {
  double best = 1e9;
  for (int round = 0; round < 5; ++round) {
    const auto t0 = std::chrono::steady_clock::now();
    aWork();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

struct SharedTableFigures {
  double MakeInsensitive;  // 200 documents made case-insensitive
  double SwitchCase;       // 200 documents switched after they were built
  double SaveSmall;        // 200 binary saves of <b/>
  size_t SmallBytes;       // the binary form of <b/>
};

SharedTableFigures MeasureSharedTable() {
  SharedTableFigures f{};
  f.MakeInsensitive = BestOfFive([] {
    for (int i = 0; i < 200; ++i) {
      auto doc = QZTCreateXmlDocument(u"Root", u"1.0", u"", false);
      doc->DocumentElement()->AppendElement(u"Item");
    }
  });
  f.SwitchCase = BestOfFive([] {
    for (int i = 0; i < 200; ++i) {
      auto doc = QZTCreateXmlDocument(u"Root");
      doc->DocumentElement()->AppendElement(u"Item");
      doc->SetCaseSensitive(false);
    }
  });
  auto small = QZTCreateXmlDocument();
  small->LoadXML(u"<b/>");
  f.SaveSmall = BestOfFive([&small] {
    for (int i = 0; i < 200; ++i) {
      TMemoryStream out;
      small->SaveBinary(out);
    }
  });
  TMemoryStream out;
  small->SaveBinary(out);
  f.SmallBytes = static_cast<size_t>(out.Size());
  return f;
}

// Documents on the process-wide table must not pay for names that other
// documents interned there: the same work timed on a fresh table and after
// 100,000 names were loaded into it elsewhere.
void ReportSharedTable() {
  const SharedTableFigures fresh = MeasureSharedTable();
  {
    std::string many = "<r>";
    for (int i = 0; i < 100000; ++i) many += "<name_" + std::to_string(i) + "/>";
    many += "</r>";
    auto elsewhere = QZTCreateXmlDocument();
    TInputStream src(many);
    elsewhere->Load(src);
  }
  const SharedTableFigures crowded = MeasureSharedTable();
  std::printf("\nshared name table, before and after 100,000 names were loaded elsewhere (goal: ~1x):\n");
  std::printf("  %-36s %10s %10s %8s\n", "", "fresh", "crowded", "growth");
  auto row = [](const char* what, double a, double b) {
    std::printf("  %-36s %8.2fms %8.2fms %7.1fx\n", what, a * 1e3, b * 1e3, b / a);
  };
  row("200 case-insensitive documents", fresh.MakeInsensitive, crowded.MakeInsensitive);
  row("200 documents switched to it", fresh.SwitchCase, crowded.SwitchCase);
  row("200 binary saves of <b/>", fresh.SaveSmall, crowded.SaveSmall);
  std::printf("  %-36s %9zuB %9zuB %7.1fx\n", "binary form of <b/>", fresh.SmallBytes, crowded.SmallBytes,
              static_cast<double>(crowded.SmallBytes) / static_cast<double>(fresh.SmallBytes));
}

// --- binary name tables -----------------------------------------------------------------

// A binary file may list its names in any number of buckets. Loading one that
// lists 7 names in 10^6 buckets should cost what reading its bytes costs: the
// same MB/s as the binary form of an ordinary layout document.
void ReportBinaryBuckets() {
  constexpr Integer kBuckets = 1000000;
  TQZTBinXmlWriter w(0);
  w.Write(QZTBinXmlHeader.data(), QZTBinXmlHeader.size());
  w.WriteRaw32(0);
  w.WriteLongint(7);
  for (const char* name : {"#text", "#cdata-section", "#comment", "#document", "xml", "a", "b"})
    w.WriteAnsiString(name);
  w.WriteLongint(kBuckets);
  w.WriteLongint(kBuckets);
  for (Integer bucket = 0; bucket < kBuckets; ++bucket) {
    w.WriteLongint(bucket);
    w.WriteLongint(1);
    w.WriteRaw32(static_cast<uint32_t>(bucket % 7));
  }
  w.Write("\x00\x01\x01\x05\x00\x00\x00", 7);  // <a/>
  const std::string hostile = std::move(w.FData);
  auto layout = QZTCreateXmlDocument();
  const std::string text = LayoutDoc(hostile.size());
  TInputStream src(text);
  layout->Load(src);
  TMemoryStream binary;
  layout->SaveBinary(binary);
  const std::string ordinary(static_cast<const char*>(binary.Memory()), static_cast<size_t>(binary.Size()));
  auto loadSeconds = [](const std::string& bytes) {
    return BestOfFive([&bytes] {
      TInputStream in(bytes);
      benchmark::DoNotOptimize(QZTLoadXmlDocument(in));
    });
  };
  const double hostileSecs = loadSeconds(hostile), ordinarySecs = loadSeconds(ordinary);
  const double MB = 1 << 20;
  std::printf("\nbinary load, best of five (goal: the hostile file at the ordinary one's MB/s or better):\n");
  std::printf("  %-46s %6.1f MB %8.2fms %8.1f MB/s\n", "7 names listed in 10^6 buckets", hostile.size() / MB,
              hostileSecs * 1e3, hostile.size() / MB / hostileSecs);
  std::printf("  %-46s %6.1f MB %8.2fms %8.1f MB/s\n", "binary form of a layout document", ordinary.size() / MB,
              ordinarySecs * 1e3, ordinary.size() / MB / ordinarySecs);
}

}  // namespace

int main(int argc, char** argv) {
  // Large blocks stay in the heap between runs instead of going back to the
  // system and coming back as fresh zeroed pages: for every library alike,
  // so the runs time the libraries rather than the kernel's page clearing.
  // (No mmap at all: a threshold alone tops out at 32 MiB, and a document of
  // ten megabytes makes blocks bigger than that.)
  if (!mallopt(M_MMAP_MAX, 0) || !mallopt(M_TRIM_THRESHOLD, 1 << 30)) std::abort();
  const size_t MB = 1 << 20;
  std::vector<Doc> docs = {
      {"layout-100K", LayoutDoc(100 * 1024), false},
      {"layout-1M", LayoutDoc(MB), false},
      {"layout-10M", LayoutDoc(10 * MB), false},
      {"attrs-1M", AttrDoc(MB), false},
      {"attrs-10M", AttrDoc(10 * MB), false},
      {"text-1M", TextDoc(MB), false},
      {"text-10M", TextDoc(10 * MB), false},
      {"deep-100K", DeepDoc(100 * 1024), true},
      {"deep-1M", DeepDoc(MB), true},
      {"attrs1e5", ManyAttrsDoc(100000), true},
      {"attrs1e6", ManyAttrsDoc(1000000), true},
      {"names-1e4", CollidingNamesDoc(10000), true},
      {"names-1e5", CollidingNamesDoc(100000), true},
  };
  for (const Doc& d : docs) {
    for (const Lib& lib : kLibs) {
      if (!d.Runs(lib)) continue;
      auto* b = benchmark::RegisterBenchmark((d.name + "/" + lib.name).c_str(), [&d, &lib](benchmark::State& st) {
        const TRun run = d.RunWith(lib);
        for (auto _ : st) benchmark::DoNotOptimize(run(d.text));
        st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * d.text.size()));
      });
      b->Unit(benchmark::kMillisecond)->MinTime(d.text.size() > 2 * MB ? 0.5 : 0.2);
    }
  }
  bench::Initialize(argc, argv);
  bench::BestTimes reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\n%-12s %10s %10s %10s %8s %8s %12s %12s %12s\n", "document", "ours MB/s", "pugi MB/s", "tiny MB/s",
              "x pugi", "x tiny", "ours B/B", "pugi B/B", "tiny B/B");
  // Peak heap bytes of one run, by document and library (0: not measured).
  std::map<std::string, size_t> peaks[3];
  for (const Doc& d : docs) {
    auto secs = [&](const char* lib) { return reporter.Seconds(d.name + "/" + lib); };
    const double mb = static_cast<double>(d.text.size()) / MB;
    const double ours = secs("kestrane"), pugi = secs("pugixml"), tiny = secs("tinyxml2");
    if (ours == 0) continue;
    const double in = static_cast<double>(d.text.size());
    auto peak = [&](const Lib& lib) {
      if (!d.Runs(lib)) return 0.0;
      const size_t bytes = PeakBytes(lib, d);
      peaks[&lib - kLibs][d.name] = bytes;
      return bytes / in;
    };
    std::printf("%-12s %s %s %s %s %s %s %s %s\n", d.name.c_str(), Cell(mb / ours, 10, 1).c_str(),
                Cell(pugi > 0 ? mb / pugi : 0, 10, 1).c_str(), Cell(tiny > 0 ? mb / tiny : 0, 10, 1).c_str(),
                Cell(pugi > 0 ? ours / pugi : 0, 8, 2).c_str(), Cell(tiny > 0 ? ours / tiny : 0, 8, 2).c_str(),
                Cell(peak(kLibs[0]), 12, 1).c_str(), Cell(peak(kLibs[1]), 12, 1).c_str(),
                Cell(peak(kLibs[2]), 12, 1).c_str());
  }
  std::printf(
      "\n(x pugi, x tiny: our time / their time; B/B: peak heap bytes per input byte, our pool's\n"
      " slabs counted at full size)\n");
  std::printf("(peers: %s)\n", KESTRANE_PEERS_BUILT);
  std::printf(
      "(large heap blocks are reused between runs (no mmap/trim) and each library keeps its output\n"
      " buffer from run to run; ours parses the input in place, the peers' loads copy it first;\n"
      " hostile documents (deep, attrs1e*, names) run ours with a name table of its own per run, not\n"
      " the process-wide default one, and not tinyxml2, which refuses nesting deeper than 100 levels)\n");
  const std::pair<const char*, const char*> pairs[] = {{"layout-1M", "layout-10M"}, {"attrs-1M", "attrs-10M"},
                                                       {"text-1M", "text-10M"},     {"deep-100K", "deep-1M"},
                                                       {"attrs1e5", "attrs1e6"},    {"names-1e4", "names-1e5"}};
  std::printf("\npeak heap growth for 10x input (peak of the larger / peak of the smaller document):\n");
  std::printf("  %-12s    %-12s %8s %8s %8s\n", "", "", "ours", "pugi", "tiny");
  for (const auto& pair : pairs) {
    std::string row[3];
    bool any = false;
    for (size_t i = 0; i < 3; ++i) {
      auto small = peaks[i].find(pair.first), large = peaks[i].find(pair.second);
      const bool both = small != peaks[i].end() && large != peaks[i].end() && small->second > 0;
      row[i] = Cell(both ? static_cast<double>(large->second) / static_cast<double>(small->second) : 0, 0, 1, "x");
      any = any || both;
    }
    if (any)
      std::printf("  %-12s -> %-12s %8s %8s %8s\n", pair.first, pair.second, row[0].c_str(), row[1].c_str(),
                  row[2].c_str());
  }
  std::printf("\ngrowth for 10x input (goal <= 12x time):\n");
  // The two sizes of a pair are timed in turns, small then large, seven times
  // over, and the best of each kept: a change in the machine's load while
  // they are measured then touches both alike. A document is timed two ways:
  // one run after the caches were emptied by touching a buffer larger than
  // all of them, as with a program that loads a file once; and runs in a row
  // (after one untimed run, the mean of runs over at least 50 ms).
  std::vector<char> evict(512u << 20);
  auto timeRuns = [](const Doc& d, const Lib& lib) {
    const TRun run = d.RunWith(lib);
    benchmark::DoNotOptimize(run(d.text));
    const auto t0 = std::chrono::steady_clock::now();
    for (int n = 1;; ++n) {
      benchmark::DoNotOptimize(run(d.text));
      const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      if (n >= 3 && s >= 0.05) return s / n;
    }
  };
  auto timeCold = [&evict](const Doc& d, const Lib& lib) {
    const TRun run = d.RunWith(lib);
    for (size_t k = 0; k < evict.size(); k += 64) evict[k] = static_cast<char>(evict[k] + 1);
    benchmark::ClobberMemory();
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(run(d.text));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };
  auto findDoc = [&docs](const std::string& name) -> const Doc& {
    return *std::find_if(docs.begin(), docs.end(), [&](const Doc& d) { return d.name == name; });
  };
  auto timeDropped = [&timeRuns](const Doc& d, const Lib& lib) {
    gDropOutput = true;
    const double s = timeRuns(d, lib);
    gDropOutput = false;
    return s;
  };
  std::printf("  %-12s    %-12s %-26s %-27s %s\n", "", "", "  runs in a row", "  cold caches", "  output dropped");
  std::printf("  %-12s    %-12s %8s %8s %8s  %8s %8s %8s  %8s %8s %8s\n", "", "", "ours", "pugi", "tiny", "ours",
              "pugi", "tiny", "ours", "pugi", "tiny");
  for (const auto& pair : pairs) {
    const std::string small = pair.first, large = pair.second;
    // A pair left out by --benchmark_filter is not timed here either.
    if (!reporter.Ran(small + "/kestrane") || !reporter.Ran(large + "/kestrane")) continue;
    const Doc* docsOfPair[2] = {&findDoc(small), &findDoc(large)};
    std::string row[9];
    for (size_t i = 0; i < 3; ++i) {
      const Lib& lib = kLibs[i];
      if (!docsOfPair[0]->Runs(lib)) {
        row[i] = row[3 + i] = row[6 + i] = Cell(0, 0, 1);
        continue;
      }
      double warm[2] = {1e9, 1e9}, cold[2] = {1e9, 1e9}, dropped[2] = {1e9, 1e9};
      // All cold runs first: lines a document used over and over in runs in
      // a row can outlast the emptying.
      for (int turn = 0; turn < 7; ++turn)
        for (int k = 0; k < 2; ++k) cold[k] = std::min(cold[k], timeCold(*docsOfPair[k], lib));
      for (int turn = 0; turn < 7; ++turn)
        for (int k = 0; k < 2; ++k) warm[k] = std::min(warm[k], timeRuns(*docsOfPair[k], lib));
      for (int turn = 0; turn < 7; ++turn)
        for (int k = 0; k < 2; ++k) dropped[k] = std::min(dropped[k], timeDropped(*docsOfPair[k], lib));
      row[i] = Cell(warm[1] / warm[0], 0, 1, "x");
      row[3 + i] = Cell(cold[1] / cold[0], 0, 1, "x");
      row[6 + i] = Cell(dropped[1] / dropped[0], 0, 1, "x");
    }
    std::printf("  %-12s -> %-12s %8s %8s %8s  %8s %8s %8s  %8s %8s %8s\n", small.c_str(), large.c_str(),
                row[0].c_str(), row[1].c_str(), row[2].c_str(), row[3].c_str(), row[4].c_str(), row[5].c_str(),
                row[6].c_str(), row[7].c_str(), row[8].c_str());
  }
  std::printf(
      "\n(each size of a pair timed in turns with the other, best of seven; runs in a row: a document\n"
      " that fits in the caches stays there from one run to the next; cold caches: emptied before each run;\n"
      " output dropped: runs in a row, each library handing its text on in pieces that are counted and\n"
      " dropped rather than kept in one buffer, which for deep-1M holds about 150 MB of indented text\n"
      " and outgrows the caches where deep-100K's 15 MB does not)\n");
  ReportSharedTable();
  ReportBinaryBuckets();
  return 0;
}

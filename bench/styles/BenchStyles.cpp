// Each built-in dock style: loading it (XML parse, sheet checked and
// premultiplied, every element of the dock element set built) against a plain
// XML parse of its description plus a plain decode of its sheet, and a warm
// paint of the reference scene against one plain blend of the scene's area.
// Goals: a load costs at most 2x the plain parse and decode, a warm paint at
// most 1.5x the plain blend.
//
// The load is the one a program makes: the process-wide registry's style
// (the dock element set defined) loaded from the source it was registered
// with. The plain parse reads the same resource by the same route, its bytes
// in place through a resource stream, and its sheet is decoded into a bitmap
// of its own. The load premultiplies the sheet straight from the resource
// into the style's master buffer; its sheet bitmap reads the resource in
// place (resources never change) until something writes to it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "bench/BenchTimes.h"
#include "dockstyles/QZTDckStyleElems.h"
#include "dockstyles/QZTDckStyles.h"
#include "platform/gfx/Codecs.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/Text.h"
#include "tests/dockstyles/StylesScene.h"

using namespace kestrane;

namespace {

const char* const kStyles[] = {"VS2005", "VS2010", "VS2012", "VS2012Dark", "VS2012Blue", "VCLStyle"};

UnicodeString ResBase(const std::string& AStyle) {
  std::string up;
  for (char c : AStyle) up += (c >= 'a' && c <= 'z') ? char(c - 32) : c;
  return Utf8ToString("QZT_" + up + "_DOCKSTYLE");
}

void Load(benchmark::State& state, std::string style) {
  TSceneLoad load = SceneLoad(Utf8ToString(style));
  for (auto _ : state) load.Style->Load(load.Source);
  state.counters["elements"] = double(load.Style->ElemCount());
}

void PlainParseAndDecode(benchmark::State& state, std::string style) {
  const UnicodeString base = ResBase(style);
  for (auto _ : state) {
    TResourceStream xml(HInstance, base + u"_XML", u"RCDATA");
    IPtr<IQZTXmlDocument> doc = QZTLoadXmlDocument(xml);
    TResourceStream bmp(HInstance, base + u"_BMP", u"RCDATA");
    TDecodedImage img = ReadBmp(std::string_view(static_cast<const char*>(bmp.Memory()), size_t(bmp.Size())));
    DeleteObject(img.Bitmap);
    benchmark::DoNotOptimize(doc);
  }
}

void Paint(benchmark::State& state, std::string style) {
  TQZTDockElems elems(DockStyles()->GetByName(Utf8ToString(style)));
  TQZTBuffer buf(kSceneW, kSceneH, bf32bit);
  PaintScene(elems, buf.Canvas(), Rect(0, 0, kSceneW, kSceneH));  // warm
  for (auto _ : state) PaintScene(elems, buf.Canvas(), Rect(0, 0, kSceneW, kSceneH));
}

void PlainBlend(benchmark::State& state) {
  TQZTBuffer src(kSceneW, kSceneH, bf32bit), dst(kSceneW, kSceneH, bf32bit);
  for (Integer y = 0; y < kSceneH; ++y)
    for (Integer x = 0; x < kSceneW; ++x) src.ScanLine(y)[x] = 0x80402010u;
  BLENDFUNCTION fn;
  fn.AlphaFormat = AC_SRC_ALPHA;
  HDC s = static_cast<TQZTBufferCanvas*>(src.Canvas())->DC();
  HDC d = static_cast<TQZTBufferCanvas*>(dst.Canvas())->DC();
  for (auto _ : state) AlphaBlend(d, 0, 0, kSceneW, kSceneH, s, 0, 0, kSceneW, kSceneH, fn);
}

}  // namespace

int main(int argc, char** argv) {
  for (const char* s : kStyles) {
    benchmark::RegisterBenchmark((std::string("Load/") + s).c_str(), Load, std::string(s))
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string("PlainParseAndDecode/") + s).c_str(), PlainParseAndDecode, std::string(s))
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string("Paint/") + s).c_str(), Paint, std::string(s))
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("PlainBlend", PlainBlend)->Unit(benchmark::kMicrosecond);
  bench::Initialize(argc, argv);
  bench::BestTimes reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto time = [&](const std::string& name) { return reporter.Seconds(name) * 1e6; };  // microseconds
  std::printf("\n%-12s %8s %10s %10s %8s %10s %10s %8s\n", "style", "elements", "load us", "plain us", "ratio",
              "paint us", "blend us", "ratio");
  double blend = time("PlainBlend");
  for (const char* s : kStyles) {
    double load = time(std::string("Load/") + s), plain = time(std::string("PlainParseAndDecode/") + s);
    double paint = time(std::string("Paint/") + s);
    std::printf("%-12s %8d %10.1f %10.1f %8.2f %10.1f %10.1f %8.2f\n", s,
                int(DockStyles()->GetByName(Utf8ToString(s))->ElemCount()), load, plain, plain > 0 ? load / plain : 0.0,
                paint, blend, blend > 0 ? paint / blend : 0.0);
  }
  std::printf("goals: load ratio <= 2.00, paint ratio <= 1.50\n");
  benchmark::Shutdown();
  return 0;
}

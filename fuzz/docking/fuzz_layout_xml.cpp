// Layout files of any bytes loaded into a site that holds the demo's layout.
// After every input the site is either exactly as it was (the load was
// refused with a clear error) or fully replaced: the same as the same file
// loaded into a site that held another layout, with the tree's invariants
// kept. Whatever a loaded site writes must load again. Repeats (Repeats.h)
// let small inputs reach the format's limits.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/docking/Repeats.h"
#include "tests/docking/LayoutTestKit.h"

namespace {

using namespace kestrane;
using namespace kestrane::zonetest;

[[noreturn]] void Fail(const char* AWhat, const std::string& ADetail) {
  std::fprintf(stderr, "%s\n%s\n", AWhat, ADetail.c_str());
  std::abort();
}

// A site with the demo's panels and ids, holding the given layout.
struct TFuzzSite {
  explicit TFuzzSite(const char* ATree) : Ids(Site, &SiteToken), Host(Site) {
    AddDemoIds(Ids, Site);
    Ids.Add(&SiteToken, u"SELF_SITE");
    Site.Client = Rect(0, 0, 801, 492);
    if (ATree) {
      ReadTree(Site, ATree);
      Site.Tree->UpdateLayout(nullptr);
    } else {
      BuildDemoTree(Site);
      Site.Tree->UpdateLayout(nullptr);
    }
    // Every site starts with the same panel state, so loads can be compared.
    for (auto& [name, p] : Site.Panels) {
      p->Visible = true;
      p->Bounds = Rect(0, 0, 150, 120);
    }
  }
  // The number of sites loaded.
  size_t Load(const std::string& ABytes) {
    TQZTLayout layout = TSiteStreamer::ReadDocument(DocumentOf(ABytes), true, Ids, TSize{100, 60});
    for (const TQZTLayoutSite& s : layout.Sites) TSiteStreamer::Apply(Host, s);
    return layout.Sites.size();
  }
  void CheckInvariants(const char* AWhen) {
    std::string err = CheckTree(Site, true);
    if (!err.empty()) Fail(AWhen, err);
  }

  TObject SiteToken;
  TFakeSite Site;
  TFakeIds Ids;
  TFakeLayoutHost Host;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  const std::string bytes = fuzzing::ExpandRepeats(std::string_view(reinterpret_cast<const char*>(AData), ASize));
  TFuzzSite a(nullptr);
  const std::string before = SiteSnapshot(a.Site, &a.Host);
  size_t loaded = 0;
  try {
    loaded = a.Load(bytes);
  } catch (const Exception&) {
    if (SiteSnapshot(a.Site, &a.Host) != before) Fail("a refused load changed the site", before);
    if (a.Site.Hold) Fail("a refused load left the site held", "");
    return 0;
  }
  // A document that names no site of ours changes nothing.
  if (!loaded) {
    if (SiteSnapshot(a.Site, &a.Host) != before) Fail("a document without our site changed it", before);
    return 0;
  }
  a.CheckInvariants("after a load");
  TFuzzSite b("V[Output,T[Watches,Call Stack]]");
  try {
    b.Load(bytes);
  } catch (const Exception& e) {
    Fail("a file loaded once was refused the next time", StringToUtf8(e.Message()));
  }
  const std::string sa = SiteSnapshot(a.Site, &a.Host, false), sb = SiteSnapshot(b.Site, &b.Host, false);
  if (sa != sb) Fail("a load kept something of the former layout", sa + "----\n" + sb);
  const std::string written = WriteLayout(a.Host, &a.SiteToken, a.Ids, true);
  TFuzzSite c("Output");
  try {
    c.Load(written);
  } catch (const Exception& e) {
    Fail("a written layout does not load", StringToUtf8(e.Message()) + "\n" + written);
  }
  c.CheckInvariants("after loading a written layout");
  return 0;
}

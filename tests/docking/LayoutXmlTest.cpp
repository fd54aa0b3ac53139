// The layout XML format: byte-exact goldens, round trips, the defaults of
// absent attributes, exact error texts, hostile files that must change
// nothing, id fix-up, the order ids are asked for, and floating geometry.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/rtl/SafeWrite.h"
#include "tests/docking/LayoutTestKit.h"

namespace kestrane::zonetest {

void BuildDemoLayout(TFakeSite& ASite);  // ZoneLayoutTest.cpp

namespace {

// Comes from a build-time macro, so the tests find the golden files wherever the build puts the
// source tree.
const std::string kGoldenDir = KESTRANE_DOCKING_GOLDEN_DIR;
// The hostile sample files sit in the "layouts" directory next to the golden directory.
const std::string kHostileDir = kGoldenDir + "/../layouts";

// Binary mode keeps the CRLF line ends, so comparisons stay byte-exact. A file that cannot be
// opened gives an empty string, which the callers treat as missing.
std::string ReadFileBytes(const std::string& APath) {
  std::ifstream in(APath, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Compares with the golden file, or writes it with KESTRANE_UPDATE_GOLDEN=1.
void ExpectGolden(const std::string& ABytes, const std::string& AName) {
  // With the variable set to any non-empty value, the file is rewritten and nothing is compared.
  // That run checks nothing, so it only refreshes goldens.
  const std::string path = kGoldenDir + "/" + AName;
  const char* upd = std::getenv("KESTRANE_UPDATE_GOLDEN");
  if (upd && *upd) {
    WriteFileSafely(Utf8ToString(path), ABytes);
    return;
  }
  // An empty golden counts as missing, so a layout that writes nothing can never pass against an
  // empty file.
  std::string golden = ReadFileBytes(path);
  ASSERT_FALSE(golden.empty()) << "missing " << path << " (KESTRANE_UPDATE_GOLDEN=1 writes it)";
  EXPECT_EQ(ABytes, golden) << "differs from " << path;
}

// Every written document starts with these bytes: the UTF-8 byte-order mark, then the XML
// declaration ending in CRLF. Hand-built documents reuse them so they match what the writer
// produces.
const std::string kHead = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";

// A document of one docked site with the given zone markup.
std::string SiteDoc(const std::string& AZones, const std::string& ASiteAttrs = " id=\"SELF_SITE\"") {
  // The default attributes make a docked site whose id is the one the fixture registers for its
  // token. Floating cases pass their own attributes instead.
  return kHead + "<sitelist><site" + ASiteAttrs + ">" + AZones + "</site></sitelist>";
}

// A site with the demo's panels and ids, and a host for it.
struct TDemoFixture {
  // Ids and Host take references to SiteToken and Site, so those two fields must stay declared
  // before them. Reordering the fields would hand the constructors unconstructed objects.
  TDemoFixture() : Ids(Site, &SiteToken), Host(Site) {
    AddDemoIds(Ids, Site);
    // The token gets the site id used by SiteDoc and the goldens, so documents written and read
    // here match that site.
    Ids.Add(&SiteToken, u"SELF_SITE");
  }
  // The demo's design layout, laid out where its stored sizes hold.
  void BuildDesign() {
    BuildDemoTree(Site);
    // The client size is fixed so the layout pass produces the sizes the golden expects.
    Site.Client = Rect(0, 0, 801, 492);
    Site.Tree->UpdateLayout(nullptr);
    // These bounds are set after the layout pass, so the pass cannot replace them before the
    // layout is written.
    for (const char* p : {"Panel 2", "Panel 4", "Panel 3"}) Site.Panel(p)->Bounds = Rect(0, 0, 217, 484);
  }
  // Reads the whole document first, then applies each site: a manager's load.
  void Load(const std::string& ABytes, bool APersist = false, TSize AMin = {}) {
    // The whole document is read and checked before any site is applied. A refused file therefore
    // throws before anything changes, which the hostile tests rely on. APersist decides whether
    // float sizes are read, and AMin is the smallest size a floating site may get.
    TQZTLayout layout = TSiteStreamer::ReadDocument(DocumentOf(ABytes), APersist, Ids, AMin);
    // Each parsed site is applied to the same host, in document order.
    for (const TQZTLayoutSite& s : layout.Sites) TSiteStreamer::Apply(Host, s);
  }
  std::string Write(bool APersist = false) { return WriteLayout(Host, &SiteToken, Ids, APersist); }

  TObject SiteToken;
  TFakeSite Site;
  TFakeIds Ids;
  TFakeLayoutHost Host;
};

// --- Goldens and round trips -----------------------------------------------------------

TEST(LayoutXmlGolden, DemoDesignLayout) {
  // The fixture registers the demo ids, so every panel of the demo tree is written with an id.
  TDemoFixture f;
  f.BuildDesign();
  // The stored sizes are the laid-out ones at this client size.
  EXPECT_EQ(ZoneAt(f.Site, "1.0")->Height(), 376);
  EXPECT_EQ(ZoneAt(f.Site, "1.1")->Height(), 102);
  EXPECT_EQ(ZoneAt(f.Site, "1.0.0")->Width(), 546);
  EXPECT_EQ(ZoneAt(f.Site, "1")->Width(), 769);
  ExpectGolden(f.Write(), "LayoutDemo.xml");
}

TEST(LayoutXmlGolden, DemoDesignLayoutRoundTrip) {
  // The golden is read directly and never rewritten here, so this test checks the file as it
  // stands.
  const std::string golden = ReadFileBytes(kGoldenDir + "/LayoutDemo.xml");
  TDemoFixture f;
  // The client is set before loading, so the stored sizes are laid out at the size they were
  // written for and the rewrite can match byte for byte.
  f.Site.Client = Rect(0, 0, 801, 492);
  f.Load(golden);
  EXPECT_EQ(CheckTree(f.Site, true), "");
  // In this notation H and V are splits and T is a tab group. A following ! marks an auto-hidden
  // group, as the floating test's IsAutoHidden check shows, and * marks the space zone that
  // isspace sets.
  EXPECT_EQ(TreeText(f.Site),
            "H[T![Panel 2,Panel 4,Panel 3],V[H[T*[Start page],T[Site Structure,Panel 1]],T[Output,Call "
            "Stack,Watches]]]");
  // Writing what was just loaded must reproduce the golden exactly; that is the round trip.
  EXPECT_EQ(f.Write(), golden);
}

TEST(LayoutXmlGolden, DemoLayoutRoundTripAtAnotherSize) {
  TDemoFixture f;
  BuildDemoLayout(f.Site);
  const std::string first = f.Write();
  TDemoFixture g;
  // The second site gets the first one's client size, so the loaded sizes are written back
  // unchanged.
  g.Site.Client = f.Site.Client;
  g.Load(first);
  EXPECT_EQ(g.Write(), first);
}

// A floating site holding a split with an auto-hidden group, a hidden
// panel, a panel without id, and float sizes.
struct TFloatingFixture : TDemoFixture {
  TFloatingFixture() {
    // A floating host is what makes the writer and reader use the form bounds and float sizes.
    Host.Floating = true;
    for (const char* p : {"Tools", "Props", "Doc1", "Doc2", "Log", "Find", "Extra"}) Site.AddPanel(p);
    // Each panel is registered as "frmMain." plus its name, the ids the floating golden and the
    // cases below refer to.
    for (const char* p : {"Tools", "Props", "Doc1", "Doc2", "Log", "Find", "Extra"})
      Ids.Add(Site.Panel(p), u"frmMain." + Utf8ToString(p));
  }
  void Build() {
    // The form bounds are written as the floating site's geometry. FloatingSiteRoundTrip expects
    // them back after loading.
    Host.FormBounds = Bounds(300, 200, 640, 480);
    Site.Client = Rect(0, 0, 632, 452);
    ReadTree(Site, "H[T[Tools,Props],T*[Doc1,Doc2],V[T![Log,Find],Extra]]");
    TQZTDockZone* root = Site.Tree->Root();
    // The three root children get stored sizes 150, 300 and 150, with coefficients 0.25, 0.5 and
    // 0.25 that sum to 1.
    root->Zones(0)->LoadSize(150, 0, 0.25);
    root->Zones(1)->LoadSize(300, 0, 0.5);
    root->Zones(2)->LoadSize(150, 0, 0.25);
    ZoneAt(Site, "2.0")->LoadSize(0, 200, 0);
    // Props stays in its tab group while hidden, so the file carries a panel whose visible flag is
    // off.
    Site.Panel("Props")->Visible = false;
    Site.Panel("Props")->Bounds = Rect(0, 0, 200, 150);
    Site.Tree->UpdateLayout(nullptr);
    // Set after the layout pass. Log's width of 180 is what
    // WithoutPersistedFloatSizesNoneAreWrittenOrRead finds as hiddenwidth="180".
    Site.Panel("Log")->Bounds = Rect(0, 0, 180, 300);
    Site.Panel("Find")->Bounds = Rect(0, 0, 180, 300);
    // An undock size for Tools, written as its float size only when float sizes are persisted.
    Host.Undock[Site.Panel("Tools")] = TSize{320, 240};
  }
};

TEST(LayoutXmlGolden, FloatingSiteWithAutoHiddenGroup) {
  TFloatingFixture f;
  f.Build();
  // Guards the premise: the golden must contain an auto-hidden group.
  ASSERT_TRUE(ZoneAt(f.Site, "Log")->IsAutoHidden());
  // Persisting is on, so the float sizes are in this golden.
  ExpectGolden(f.Write(true), "LayoutFloating.xml");
}

TEST(LayoutXmlGolden, FloatingSiteRoundTrip) {
  const std::string golden = ReadFileBytes(kGoldenDir + "/LayoutFloating.xml");
  TFloatingFixture f;
  f.Site.Client = Rect(0, 0, 632, 452);
  // Deliberately wrong bounds, so the test can see the load restore the stored geometry.
  f.Host.FormBounds = Rect(0, 0, 10, 10);
  f.Load(golden, true);
  EXPECT_EQ(f.Host.FormBounds, Bounds(300, 200, 640, 480));
  EXPECT_EQ(TreeText(f.Site), "H[T[Tools,Props],T*[Doc1,Doc2],V[T![Log,Find],Extra]]");
  // Tools' float size came back only because the load below reads with persistence on.
  EXPECT_EQ(f.Host.Undock[f.Site.Panel("Tools")].cx, 320);
  EXPECT_EQ(f.Write(true), golden);
}

// --- Writing ---------------------------------------------------------------------------

TEST(LayoutXmlWrite, WithoutPersistedFloatSizesNoneAreWrittenOrRead) {
  TFloatingFixture f;
  f.Build();
  const std::string bytes = f.Write(false);
  // Without persistence no float size attribute is written. The hidden width is still written, as
  // the next check shows.
  EXPECT_EQ(bytes.find("floatwidth"), std::string::npos);
  EXPECT_NE(bytes.find("hiddenwidth=\"180\""), std::string::npos);
  TFloatingFixture g;
  // This preset size must survive the load below.
  g.Host.Undock[g.Site.Panel("Tools")] = TSize{11, 22};
  // The floating site carries width and height because a floating site without them is refused
  // (see floating-no-size.xml). The float attributes on the panel are ignored, since persistence
  // is off.
  g.Load(SiteDoc("<zone kind=\"PANEL\" id=\"frmMain.Tools\" floatwidth=\"5\" floatheight=\"6\"/>",
                 " floating=\"1\" width=\"100\" height=\"100\""),
         false);
  EXPECT_EQ(g.Host.Undock[g.Site.Panel("Tools")].cx, 11);
  EXPECT_EQ(g.Host.Undock[g.Site.Panel("Tools")].cy, 22);
}

TEST(LayoutXmlWrite, AskForIdsSiteFirstThenPanelsInTreeOrder) {
  TDemoFixture f;
  BuildDemoLayout(f.Site);
  f.Write();
  // One request per site and per panel: the site and the demo's nine panels.
  EXPECT_EQ(f.Ids.Log.size(), 10u);  // the site and nine panels
  f.Ids.Log.clear();
  // The nested Write runs first and logs its ten "id?" requests. Only then does the load ask for
  // the site and each panel.
  f.Load(f.Write());
  std::vector<std::string> expected = {"id?", "id?", "id?", "id?", "id?", "id?", "id?", "id?", "id?", "id?"};
  expected.insert(expected.end(),
                  {"site SELF_SITE", "comp pnlPanel2", "comp pnlPanel4", "comp pnlPanel3", "comp pnlStartPage",
                   "comp pnlSiteStructure", "comp pnPanel1", "comp pnlOutput", "comp pnlCallStack", "comp pnlWatches"});
  EXPECT_EQ(f.Ids.Log, expected);
}

TEST(LayoutXmlWrite, APanelWithoutIdWritesOnlyItsZone) {
  TDemoFixture f;
  // Nameless is never added to Ids, so the writer has no id for it.
  f.Site.AddPanel("Nameless");
  ReadTree(f.Site, "H[Output,Nameless]");
  f.Site.Tree->UpdateLayout(nullptr);
  const std::string bytes = f.Write();
  // The zone is still written with its size and coefficient, but without id or visible attributes,
  // at three tabs deep and ending in CRLF.
  EXPECT_NE(bytes.find("\t\t\t<zone kind=\"PANEL\" size=\"393\" dsize=\"0.5\"/>\r\n"), std::string::npos) << bytes;
}

TEST(LayoutXmlWrite, AFailedFileSaveLeavesTheOldFile) {
  // The directory is named per process, so parallel test runs do not share files.
  auto dir = std::filesystem::temp_directory_path() / ("kestrane-layout-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "current.xml").string();
  TDemoFixture f;
  BuildDemoLayout(f.Site);
  IPtr<IQZTXmlDocument> doc = TSiteStreamer::NewDocument();
  TSiteStreamer::Save(f.Host, &f.SiteToken, doc->DocumentElement(), false, f.Ids);
  doc->SaveToFile(Utf8ToString(path));
  const std::string saved = ReadFileBytes(path);
  // What SaveToFile writes must be exactly the document's own bytes.
  EXPECT_EQ(saved, DocumentBytes(doc));
  // The test expects that, with this hook set, saving a new empty document over the file throws.
  testing_hooks::FailSafeWriteRenameAt(0);
  EXPECT_THROW(TSiteStreamer::NewDocument()->SaveToFile(Utf8ToString(path)), Exception);
  // The hook is reset before the check, so the file is read, and later saves work, with normal
  // behaviour.
  testing_hooks::FailSafeWriteRenameAt(-1);
  // The failed save left the earlier file byte for byte.
  EXPECT_EQ(ReadFileBytes(path), saved);
  std::filesystem::remove_all(dir);
}

// --- Defaults on read ------------------------------------------------------------------

struct TDefaultCase {
  const char* Name;
  std::string Zones;
  // The expected TreeText after loading, plus the layout pass when Layout is true.
  std::string Tree;  // TreeText after loading and laying out
  // An optional extra check, run after the tree comparison; nullptr skips it.
  std::function<void(TDemoFixture&)> Check;
  // When false, the host runs no layout pass after loading, so selections are seen exactly as the
  // reader made them.
  bool Layout = true;  // false: looked at before the layout pass, which selects a page itself
};

TEST(LayoutXmlRead, DefaultsOfAbsentAttributes) {
  // Gives the index of the selected page of the zone at APath, or -1 when no page is selected.
  auto sel = [](TDemoFixture& f, const char* APath) {
    TQZTDockZone* s = ZoneAt(f.Site, APath)->SelectedPage();
    return s ? s->Index() : -1;
  };
  const std::vector<TDefaultCase> cases = {
      {"panel without visible is hidden, keeps its size",
       "<zone kind=\"TABS\"><zone kind=\"PANEL\" id=\"pnlOutput\"/><zone kind=\"PANEL\" id=\"pnlWatches\" "
       "visible=\"1\"/></zone>",
       "T[Output,Watches]",
       [](TDemoFixture& f) {
         // A panel without a visible attribute loads hidden.
         EXPECT_FALSE(f.Site.Panel("Output")->Visible);
         EXPECT_TRUE(f.Site.Panel("Watches")->Visible);
       }},
      {"tabs without activetab select nothing",
       "<zone kind=\"TABS\" isspace=\"1\"><zone kind=\"PANEL\" "
       "id=\"pnlOutput\" visible=\"1\"/><zone kind=\"PANEL\" id=\"pnlWatches\" visible=\"1\"/></zone>",
       "T*[Output,Watches]", [&](TDemoFixture& f) { EXPECT_EQ(sel(f, ""), -1); }, false},
      {"activetab past the last page selects nothing",
       "<zone kind=\"TABS\" activetab=\"2\"><zone kind=\"PANEL\" "
       "id=\"pnlOutput\" visible=\"1\"/><zone kind=\"PANEL\" id=\"pnlWatches\" visible=\"1\"/></zone>",
       "T[Output,Watches]", [&](TDemoFixture& f) { EXPECT_EQ(sel(f, ""), -1); }, false},
      {"negative activetab selects nothing",
       "<zone kind=\"TABS\" activetab=\"-3\"><zone kind=\"PANEL\" "
       "id=\"pnlOutput\" visible=\"1\"/><zone kind=\"PANEL\" id=\"pnlWatches\" visible=\"1\"/></zone>",
       "T[Output,Watches]", [&](TDemoFixture& f) { EXPECT_EQ(sel(f, ""), -1); }, false},
      {"activetab selects its page",
       "<zone kind=\"TABS\" activetab=\"1\"><zone kind=\"PANEL\" id=\"pnlOutput\" "
       "visible=\"1\"/><zone kind=\"PANEL\" id=\"pnlWatches\" visible=\"1\"/></zone>",
       "T[Output,Watches]", [&](TDemoFixture& f) { EXPECT_EQ(sel(f, ""), 1); }},
      {"kind in lower case",
       "<zone kind=\"vert\"><zone kind=\"panel\" id=\"pnlOutput\" visible=\"1\" size=\"100\" "
       "dsize=\"0.5\"/><zone kind=\"Panel\" id=\"pnlWatches\" visible=\"1\"/></zone>",
       "V[Output,Watches]", nullptr},
      {"unknown id leaves an empty zone that the pass removes",
       "<zone kind=\"HORZ\"><zone kind=\"PANEL\" "
       "id=\"frmMain.Nothing\" visible=\"1\"/><zone kind=\"PANEL\" id=\"pnlOutput\" visible=\"1\"/><zone "
       "kind=\"PANEL\" id=\"pnlWatches\" visible=\"1\"/></zone>",
       "H[Output,Watches]", nullptr},
      {"panels the layout places nowhere leave the tree", "<zone kind=\"PANEL\" id=\"pnlOutput\" visible=\"1\"/>",
       "Output", [](TDemoFixture& f) { EXPECT_EQ(f.Site.Panel("Watches")->Zone(), nullptr); }},
      {"no isspace: no space zone",
       "<zone kind=\"HORZ\"><zone kind=\"PANEL\" id=\"pnlOutput\" visible=\"1\"/><zone "
       "kind=\"PANEL\" id=\"pnlWatches\" visible=\"1\"/></zone>",
       "H[Output,Watches]", [](TDemoFixture& f) { EXPECT_EQ(f.Site.Tree->Space(), nullptr); }},
      {"a later isspace wins",
       "<zone kind=\"HORZ\"><zone kind=\"TABS\" isspace=\"1\"><zone kind=\"PANEL\" "
       "id=\"pnlOutput\" visible=\"1\"/></zone><zone kind=\"TABS\" isspace=\"1\"><zone kind=\"PANEL\" "
       "id=\"pnlWatches\" visible=\"1\"/></zone></zone>",
       "H[Output,T*[Watches]]", nullptr},
      {"absent size and dsize are 0",
       "<zone kind=\"HORZ\"><zone kind=\"PANEL\" id=\"pnlOutput\" visible=\"1\"/><zone "
       "kind=\"PANEL\" id=\"pnlWatches\" visible=\"1\"/></zone>",
       "H[Output,Watches]",
       [](TDemoFixture& f) { EXPECT_NEAR(ZoneAt(f.Site, "0")->DSize() + ZoneAt(f.Site, "1")->DSize(), 1.0, 1e-9); }},
      {"unknown attributes, other nodes and a second zone are ignored",
       "<zone kind=\"PANEL\" id=\"pnlOutput\" visible=\"1\" colour=\"red\"><!-- note -->text<other/></zone>"
       "<zone kind=\"PANEL\" id=\"pnlWatches\"/>",
       "Output", nullptr},
      {"zone elements are matched case-sensitively",
       "<zone kind=\"HORZ\"><Zone kind=\"PANEL\" id=\"pnlOutput\"/>"
       "<zone kind=\"PANEL\" id=\"pnlWatches\" visible=\"1\"/></zone>",
       "Watches", nullptr},
  };
  // Each case starts from a fresh demo site, so the cases do not affect each other.
  for (const TDefaultCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDemoFixture f;
    BuildDemoLayout(f.Site);
    // The host runs the layout pass at the end of the load only when the case asks for it.
    f.Host.LayoutOnEnd = c.Layout;
    f.Load(SiteDoc(c.Zones));
    EXPECT_EQ(TreeText(f.Site), c.Tree);
    // The tree's invariants are checked in the mode that matches whether the layout pass ran.
    EXPECT_EQ(CheckTree(f.Site, c.Layout), "");
    if (c.Check) c.Check(f);
  }
}

TEST(LayoutXmlRead, PlainFormOfAZone) {
  TDemoFixture f;
  IPtr<IQZTXmlDocument> doc = DocumentOf(SiteDoc(
      "<zone kind=\"HORZ\"><zone kind=\"TABS\" autohide=\"1\" size=\"217\" dsize=\"0.3\"><zone kind=\"PANEL\" "
      "id=\"pnlOutput\"/></zone><zone kind=\"PANEL\" id=\"pnlWatches\" visible=\"1\" hiddenwidth=\"12\"/></zone>"));
  // Read parses one site element into its plain form without applying it. Persistence is on here,
  // so float sizes are read.
  TQZTLayoutSite s = TSiteStreamer::Read(FirstChildElement(doc->DocumentElement(), u"site"), true, f.Ids);
  ASSERT_TRUE(s.HasZone);
  EXPECT_EQ(s.Id, u"SELF_SITE");
  const TQZTLayoutZone& tabs = s.Root.Zones[0];
  EXPECT_EQ(tabs.Size, 217);
  EXPECT_EQ(tabs.DSize, 0);  // an auto-hidden zone's coefficient is not read
  const TQZTLayoutZone& out = tabs.Zones[0];
  EXPECT_EQ(out.Client, f.Site.Panel("Output"));
  // No visible attribute gives false, as in the defaults test.
  EXPECT_FALSE(out.Panel.Visible);
  // An absent hidden width stays unset rather than 0, so the reader can tell "not stored" from
  // zero.
  EXPECT_FALSE(out.Panel.HiddenWidth.has_value());
  // With persistence on, the flag is set even though both float attributes are absent, and the
  // absent width reads as 0.
  EXPECT_TRUE(out.Panel.HasFloatSize);
  EXPECT_EQ(out.Panel.FloatWidth, 0);
  EXPECT_EQ(out.Size, 0);  // under a TABS parent no size is read
  const TQZTLayoutZone& w = s.Root.Zones[1];
  // An optional that holds a value compares equal to the plain number.
  EXPECT_EQ(w.Panel.HiddenWidth, 12);
  EXPECT_FALSE(w.Panel.HiddenHeight.has_value());
}

TEST(LayoutXmlRead, DocumentsAndSites) {
  TDemoFixture f;
  BuildDemoLayout(f.Site);
  // Any document element; elements other than "site" are skipped; a docked
  // site whose id names nothing is skipped with its content.
  f.Load(kHead +
         "<layouts><application left=\"1\"/><site id=\"frmOther.Site\"><zone kind=\"PANEL\" id=\"pnlWatches\" "
         "visible=\"1\"/></site><Site id=\"SELF_SITE\"><zone kind=\"PANEL\" id=\"pnlWatches\"/></Site><site "
         "id=\"SELF_SITE\"><zone kind=\"PANEL\" id=\"pnlOutput\" visible=\"1\"/></site></layouts>");
  EXPECT_EQ(TreeText(f.Site), "Output");
  // The single applied site is bracketed by exactly one begin and one end on the host.
  EXPECT_EQ(f.Host.Begins, 1);
  EXPECT_EQ(f.Host.Ends, 1);
  // The skipped site's panel ids were not asked for.
  for (const std::string& l : f.Ids.Log) EXPECT_NE(l, "comp pnlWatches");
  // A site element without a zone empties the site.
  f.Load(SiteDoc(""));
  // "_" is the TreeText of a site with no zones.
  EXPECT_EQ(TreeText(f.Site), "_");
  // Emptying the site also detaches its panels from their zones.
  EXPECT_EQ(f.Site.Panel("Output")->Zone(), nullptr);
}

TEST(LayoutXmlRead, GetParams) {
  IPtr<IQZTXmlDocument> doc =
      DocumentOf(kHead + "<sitelist><site floating=\"1\" id=\"x\"/><site id=\"frmMain.Site\"/><sites/></sitelist>");
  IPtr<IQZTXmlNodeList> list = doc->DocumentElement()->ChildNodes();
  bool floating = true;
  UnicodeString id = u"old";
  // A "site" element returns true and sets the floating flag from the attribute.
  EXPECT_TRUE(TSiteStreamer::GetParams(list->Item(0)->AsElement(), floating, id));
  EXPECT_TRUE(floating);
  // An absent id attribute overwrites the old value with an empty string.
  EXPECT_EQ(id, u"");
  EXPECT_TRUE(TSiteStreamer::GetParams(list->Item(1)->AsElement(), floating, id));
  // Without the attribute, floating is reset to false.
  EXPECT_FALSE(floating);
  EXPECT_EQ(id, u"frmMain.Site");
  // A "sites" element is not a site, so false is returned, yet the id is still cleared.
  EXPECT_FALSE(TSiteStreamer::GetParams(list->Item(2)->AsElement(), floating, id));
  EXPECT_EQ(id, u"");
}

// --- Floating geometry -----------------------------------------------------------------

TEST(LayoutXmlFloating, FitToWorkArea) {
  const TRect wa = Rect(0, 0, 1920, 1040);
  struct {
    TRect In, Out;
  } cases[] = {
      {Bounds(100, 100, 400, 300), Bounds(100, 100, 400, 300)},    // inside: unchanged
      {Bounds(5000, 100, 400, 300), Bounds(1912, 100, 400, 300)},  // far right: 8 px stay inside
      {Bounds(-900, 100, 400, 300), Bounds(-392, 100, 400, 300)},  // far left
      {Bounds(100, 1200, 400, 300), Bounds(100, 1032, 400, 300)},  // below: top 8 px above the bottom
      {Bounds(100, -50, 400, 300), Bounds(100, -8, 400, 300)},     // above
      {Bounds(100, -8, 400, 300), Bounds(100, -8, 400, 300)},      // just inside
  };
  // The form is pulled back until 8 pixels overlap the work area. For example, left 5000 with a
  // right edge of 1920 gives 1920-8 = 1912. Left -900 with width 400 gives 8-400 = -392. Top 1200
  // with a bottom of 1040 gives 1032. The top may rise at most 8 pixels above the work area, so
  // -50 becomes -8 and -8 stays.
  for (auto& c : cases) EXPECT_EQ(FitToWorkArea(c.In, wa), c.Out);
  // Near the Integer limits nothing overflows.
  TRect far = Rect(2147483000, 0, 2147483600, 100);
  // Coordinates near the largest Integer must not overflow; the width of 600 is kept.
  EXPECT_EQ(FitToWorkArea(far, wa).Width(), 600);
}

TEST(LayoutXmlFloating, StoredGeometryIsFittedAndGrowsToTheMinimum) {
  TFloatingFixture f;
  f.Load(SiteDoc("<zone kind=\"PANEL\" id=\"frmMain.Tools\" visible=\"1\"/>",
                 " floating=\"1\" left=\"5000\" top=\"20\" width=\"50\" height=\"400\""),
         false, TSize{120, 90});
  // Left 5000 is pulled back to 1912. Width 50 grows to the minimum 120. Height 400 is above the
  // minimum 90 and stays.
  EXPECT_EQ(f.Host.FormBounds, Bounds(1912, 20, 120, 400));
  // A docked host keeps its bounds: the geometry belongs to floating sites.
  TDemoFixture d;
  d.Load(SiteDoc("<zone kind=\"PANEL\" id=\"pnlOutput\"/>", " floating=\"1\" width=\"50\" height=\"40\""));
  // The document marks the site floating, but a docked host's bounds are not touched.
  EXPECT_EQ(d.Host.FormBounds, TRect());
}

// --- Id fix-up -------------------------------------------------------------------------

TEST(LayoutXmlFixup, RewritesEveryPanelIdAndChecksFirst) {
  IPtr<IQZTXmlDocument> doc = DocumentOf(SiteDoc(
      "<zone kind=\"HORZ\"><zone kind=\"PANEL\" id=\"a\"/><zone kind=\"TABS\"><zone kind=\"PANEL\"/></zone></zone>"));
  IPtr<IQZTXmlElement> site = FirstChildElement(doc->DocumentElement(), u"site");
  std::vector<UnicodeString> seen;
  // The callback sees each PANEL zone's id in document order, including an empty one for a panel
  // without id. What it assigns is written back.
  TSiteStreamer::FixupIds(site, [&](UnicodeString& AId) {
    seen.push_back(AId);
    AId = u"x." + AId;
  });
  EXPECT_EQ(seen, (std::vector<UnicodeString>{u"a", u""}));
  // The id-less panel now carries "x." + "" = "x.".
  EXPECT_NE(DocumentBytes(doc).find("<zone kind=\"PANEL\" id=\"x.\"/>"), std::string::npos);

  IPtr<IQZTXmlDocument> bad =
      DocumentOf(SiteDoc("<zone kind=\"HORZ\"><zone kind=\"PANEL\" id=\"a\"/><zone kind=\"TAB\"/></zone>"));
  const std::string before = DocumentBytes(bad);
  int calls = 0;
  try {
    // The whole tree is checked before any callback, so the bad kind TAB is found first.
    TSiteStreamer::FixupIds(FirstChildElement(bad->DocumentElement(), u"site"), [&](UnicodeString&) { ++calls; });
    ADD_FAILURE() << "no error";
  } catch (const EQZTDockManager& e) {
    EXPECT_EQ(e.Message(), u"Invalid zone kind: TAB.");
  }
  // No callback ran and, as the next check shows, the document bytes are unchanged.
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(DocumentBytes(bad), before);
}

// --- Hostile files ---------------------------------------------------------------------

struct THostile {
  // Empty File means Bytes is generated by one of the helpers below.
  std::string File;  // in tests/docking/layouts, or generated when empty
  std::string Bytes;
  // The exact message the load must throw, compared as UTF-8.
  std::string Error;
};

// Wraps one panel in ADepth HORZ zones. Called with the limit it must load; called with the limit
// plus one it must be refused.
std::string Nested(int ADepth) {
  std::string s;
  for (int i = 0; i < ADepth; ++i) s += "<zone kind=\"HORZ\">";
  s += "<zone kind=\"PANEL\" id=\"pnlOutput\"/>";
  for (int i = 0; i < ADepth; ++i) s += "</zone>";
  return SiteDoc(s);
}

// ACount floating sites with size but no zones. These count toward the floating-site limit even
// though none of them would be loaded.
std::string ManyFloating(int ACount) {
  std::string s = kHead + "<sitelist>";
  for (int i = 0; i < ACount; ++i) s += "<site floating=\"1\" width=\"10\" height=\"10\"/>";
  return s + "</sitelist>";
}

// One TABS zone plus ACount-1 panels gives exactly ACount zones in the site.
std::string ManyZones(int ACount) {
  std::string s = "<zone kind=\"TABS\">";
  for (int i = 0; i < ACount - 1; ++i) s += "<zone kind=\"PANEL\"/>";
  return SiteDoc(s + "</zone>");
}

std::vector<THostile> HostileCases() {
  // Prefix shared by the errors for attribute text that cannot convert to the named type.
  const std::string conv = "Could not convert variant of type (UnicodeString) into type (";
  std::vector<THostile> c = {
      {"no-root.xml", "", "Invalid layout XML"},
      {"bad-kind.xml", "", "Invalid zone kind: TAB."},
      {"missing-kind.xml", "", "Invalid zone kind: ."},
      {"bad-kind-second-site.xml", "", "Invalid zone kind: SPLIT."},
      {"bad-kind-skipped-site.xml", "", "Invalid zone kind: FLOAT."},
      {"bad-number.xml", "", conv + "Integer)"},
      {"bad-bool.xml", "", conv + "Boolean)"},
      {"bad-float.xml", "", "'0.5.5' is not a valid floating point value"},
      {"infinite-dsize.xml", "", "Invalid layout XML: value out of range: dsize=\"INF\"."},
      {"nan-dsize.xml", "", "Invalid layout XML: value out of range: dsize=\"NAN\"."},
      {"huge-size.xml", "", "Invalid layout XML: value out of range: size=\"2147483647\"."},
      {"negative-hidden.xml", "", "Invalid layout XML: value out of range: hiddenwidth=\"-5\"."},
      {"panel-with-zones.xml", "", "Invalid layout XML: a PANEL zone cannot hold zones."},
      {"floating-no-size.xml", "", "Invalid layout XML: value out of range: width=\"\"."},
      {"floating-zero-height.xml", "", "Invalid layout XML: value out of range: height=\"0\"."},
      {"floating-far.xml", "", "Invalid layout XML: value out of range: left=\"2147483000\"."},
      {"panel-twice.xml", "", "Invalid layout XML: panel \"pnlOutput\" placed twice."},
      {"panel-twice-two-sites.xml", "", "Invalid layout XML: panel \"pnlWatches\" placed twice."},
      {"", Nested(kMaxLayoutZoneDepth + 1), "Invalid layout XML: zones nested deeper than 998 levels."},
      {"", ManyFloating(kMaxLayoutFloatingSites + 1), "Invalid layout XML: more than 100 floating sites."},
      {"", ManyZones(kMaxLayoutZones + 1), "Invalid layout XML: more than 10000 zones in one site."},
  };
  // File cases are read from the hostile directory. A missing file leaves Bytes empty, which the
  // test reports.
  for (THostile& h : c)
    if (!h.File.empty()) h.Bytes = ReadFileBytes(kHostileDir + "/" + h.File);
  return c;
}

TEST(LayoutXmlHostile, EachIsRefusedWithItsErrorAndChangesNothing) {
  for (const THostile& h : HostileCases()) {
    SCOPED_TRACE(h.File.empty() ? h.Error : h.File);
    if (!h.File.empty()) {
      ASSERT_FALSE(h.Bytes.empty()) << "missing " << h.File;
    }
    TDemoFixture f;
    BuildDemoLayout(f.Site);
    // A snapshot of the site and host, so any partial change made by a refused load would show.
    const std::string before = SiteSnapshot(f.Site, &f.Host);
    try {
      // Persistence is on, so float-size attributes are read and checked too.
      f.Load(h.Bytes, true);
      ADD_FAILURE() << "loaded";
    } catch (const Exception& e) {
      EXPECT_EQ(StringToUtf8(e.Message()), h.Error);
    }
    EXPECT_EQ(SiteSnapshot(f.Site, &f.Host), before);
    // No apply began: every error is found while the whole document is read.
    EXPECT_EQ(f.Host.Begins, 0);
  }
}

// A floating site is loaded only when it would hold a panel: one without
// zones, or whose ids name nothing, would make a form that stays empty.
TEST(LayoutXmlHostile, FloatingSitesHoldingNoPanelAreLeftOut) {
  TDemoFixture f;
  const std::string floating = "<site floating=\"1\" width=\"200\" height=\"100\"";
  const TQZTLayout layout = TSiteStreamer::ReadDocument(
      DocumentOf(kHead + "<sitelist>" + floating + "/>" + floating + "><zone kind=\"TABS\"><zone kind=\"PANEL\" " +
                 "id=\"nothing\"/><zone kind=\"PANEL\"/></zone></site>" + floating +
                 " left=\"7\"><zone kind=\"PANEL\" id=\"pnlOutput\"/></site></sitelist>"),
      false, f.Ids);
  ASSERT_EQ(layout.Sites.size(), 1u);
  // The kept site is identified by the left value only it carries.
  EXPECT_EQ(layout.Sites[0].Bounds.Left, 7);
}

TEST(LayoutXmlHostile, TheDeepestAllowedNestingLoads) {
  TDemoFixture f;
  // Exactly the limit nests one level less than the refused case and must load.
  f.Load(Nested(kMaxLayoutZoneDepth));
  // The nested HORZ zones, each with a single child, are collapsed by the layout pass, leaving
  // only the panel.
  EXPECT_EQ(TreeText(f.Site), "Output");
  EXPECT_EQ(CheckTree(f.Site, true), "");
}

TEST(LayoutXmlHostile, MalformedXmlFailsInTheParserAndChangesNothing) {
  TDemoFixture f;
  BuildDemoLayout(f.Site);
  const std::string before = SiteSnapshot(f.Site, &f.Host);
  // The parser throws on malformed XML before any site is read or applied.
  EXPECT_THROW(f.Load(ReadFileBytes(kHostileDir + "/malformed.xml")), Exception);
  EXPECT_EQ(SiteSnapshot(f.Site, &f.Host), before);
}

}  // namespace
}  // namespace kestrane::zonetest

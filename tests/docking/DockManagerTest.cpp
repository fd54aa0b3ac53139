// The dock manager with real sites on the headless desktop: defaults, the
// manager list, ids, the order of events on save and load, round trips,
// the demo's design layout, and hostile files refused without a change.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "docking/QZTDckFloat.h"
#include "docking/QZTDckManager.h"
#include "platform/rtl/SafeWrite.h"
#include "platform/rtl/Streaming.h"
#include "platform/rtl/Streams.h"
#include "tests/docking/DockSiteKit.h"

namespace kestrane::sitetest {
namespace {

// Each test starts from the fixture's form and site A, which SetUp names and attaches to a fresh
// manager, so that ids come out as "frmMain.<name>". The tests then drive the manager through
// small wrappers. Save turns SaveToStream output into a byte string, and Load feeds bytes back
// through LoadFromStream and pumps messages so that queued layout work runs. Snapshot renders a
// site's zone tree and panel list as text. Refusal tests compare snapshots and saves taken before
// and after a load to show it changed nothing. LogEvents routes every manager event into the
// fixture's Events log, so tests clear it first and then compare the exact sequence.
const std::string kGoldenDir = KESTRANE_DOCKING_GOLDEN_DIR;
// The hostile layout files sit in a sibling of the golden directory; only the hostile-file test
// reads them.
const std::string kHostileDir = kGoldenDir + "/../layouts";
// This is the exact prefix that SaveToStream writes before the root element, so expected saves and
// hand-built loads are written as kHead plus the XML body.
const std::string kHead = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";

// Binary mode keeps line endings byte for byte. A missing file gives an empty string, which is why
// callers assert that the result is not empty.
std::string ReadFileBytes(const std::string& APath) {
  std::ifstream in(APath, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Compares with the golden file, or writes it with KESTRANE_UPDATE_GOLDEN=1.
void ExpectGolden(const std::string& ABytes, const std::string& AName) {
  const std::string path = kGoldenDir + "/" + AName;
  const char* upd = std::getenv("KESTRANE_UPDATE_GOLDEN");
  // An empty value counts as unset, so setting the variable to nothing still compares.
  if (upd && *upd) {
    // In update mode the comparison is skipped, so the check passes whatever the bytes are.
    WriteFileSafely(Utf8ToString(path), ABytes);
    return;
  }
  std::string golden = ReadFileBytes(path);
  // The ASSERT stops at a missing golden file instead of reporting a diff against an empty string.
  ASSERT_FALSE(golden.empty()) << "missing " << path << " (KESTRANE_UPDATE_GOLDEN=1 writes it)";
  EXPECT_EQ(ABytes, golden) << "differs from " << path;
}

// Only the first Size() bytes of Bytes() are copied, so the result is exactly what the writer
// produced.
std::string StreamBytes(TBytesStream& S) {
  return std::string(S.Bytes().begin(), S.Bytes().begin() + std::ptrdiff_t(S.Size()));
}

// Everything a load may change on a site: its zones and its panels.
std::string Snapshot(TQZTDockSite* ASite) {
  std::string s;
  char buf[200];
  // The walk is depth-first with an explicit stack of zone and depth pairs. Children are pushed
  // last to first at the end of each step, so they pop in index order and the lines come out in
  // preorder.
  std::vector<std::pair<TQZTDockZone*, int>> stack{{ASite->RootZone(), 0}};
  while (!stack.empty()) {
    auto [z, depth] = stack.back();
    stack.pop_back();
    // %a prints DSize as an exact hexadecimal float, so any change in a stored fraction shows up,
    // where a rounded decimal could hide it.
    std::snprintf(buf, sizeof buf, "%d k%d a%d s%d %d,%d,%d,%d %a sel%d id%llu ", depth, z->Kind(), z->AutoHide(),
                  z == ASite->SpaceZone(), z->Left(), z->Top(), z->Width(), z->Height(), z->DSize(),
                  z->SelectedPage() ? z->SelectedPage()->Index() : -1, (unsigned long long)z->Id());
    s += buf;
    // The caption is appended outside buf, so the caption's length is not limited by the buffer.
    if (z->Panel()) s += StringToUtf8(z->Panel()->Caption());
    s += "\n";
    for (Integer i = z->ZoneCount() - 1; i >= 0; --i) stack.push_back({z->Zones(i), depth + 1});
  }
  // After the zones, each panel gets a line with its visibility, bounds and undock size. A load
  // that moved or hid a panel without touching the zones still changes the text.
  for (Integer i = 0; i < ASite->PanelCount(); ++i) {
    TQZTDockPanel* p = ASite->Panels(i);
    std::snprintf(buf, sizeof buf, "%s v%d %d,%d,%d,%d u%dx%d\n", StringToUtf8(p->Name()).c_str(), p->PanelVisible(),
                  p->Left(), p->Top(), p->Width(), p->Height(), p->UndockWidth(), p->UndockHeight());
    s += buf;
  }
  return s;
}

class DockManagerTest : public SiteFixture {
 protected:
  // The names matter because ids are built from them: the site becomes frmMain.dsMain and a panel
  // P1 becomes frmMain.P1, as the expected logs and XML below spell out.
  void SetUp() override {
    SiteFixture::SetUp();
    Form->SetName(u"frmMain");
    A->SetName(u"dsMain");
    Manager = new TQZTDockManager(Form);
    Manager->SetName(u"dmMain");
    A->SetManager(Manager);
  }

  // Panels docked at the right of the root, one after another.
  void DockPanels(std::initializer_list<const char*> ANames) {
    for (const char* n : ANames) {
      TQZTDockPanel* p = NewPanel(n);
      // A null target with alRight docks each panel beside the root. The single Pump afterwards
      // lets the queued layout work run once for the whole batch.
      A->DockControl(p, nullptr, alRight);
    }
    Pump();
  }

  // The returned bytes include kHead, so they can be compared whole or searched for XML fragments.
  std::string Save() {
    TBytesStream s;
    Manager->SaveToStream(s);
    return StreamBytes(s);
  }
  // Exceptions from LoadFromStream propagate before Pump runs; this is what the refusal tests
  // catch.
  void Load(const std::string& ABytes) {
    TBytesStream s(TBytes(ABytes.begin(), ABytes.end()));
    Manager->LoadFromStream(s);
    Pump();
  }
  // Each handler logs its event name plus the site or component name where one is passed, and
  // OnSaveSite adds " floating" for floating sites. The handlers leave their out-parameters as
  // given, so saves and loads run as they would without them.
  void LogEvents() {
    Manager->SetBeforeWrite([this](TObject*, const IPtr<IQZTXmlDocument>&) { Log("BeforeWrite"); });
    Manager->SetBeforeRead([this](TObject*, const IPtr<IQZTXmlDocument>&) { Log("BeforeRead"); });
    Manager->SetOnWriteAppInfo([this](TObject*, const IPtr<IQZTXmlDocument>&) { Log("OnWriteAppInfo"); });
    Manager->SetOnReadAppInfo([this](TObject*, const IPtr<IQZTXmlDocument>&) { Log("OnReadAppInfo"); });
    Manager->SetOnLayoutChange([this](TObject*) { Log("OnLayoutChange"); });
    Manager->SetOnSaveSite(
        [this](TObject*, TQZTDockSite* S, bool F, bool&) { Log("OnSaveSite " + NameOf(S) + (F ? " floating" : "")); });
    Manager->SetOnGetCompId([this](TObject*, TComponent* C, TQZTString&) { Log("OnGetCompId " + NameOf(C)); });
    Manager->SetOnGetComp(
        [this](TObject*, const TQZTString& AId, TComponent*&) { Log("OnGetComp " + StringToUtf8(AId)); });
  }

  // This is set in SetUp. A test that deletes the manager nulls it again.
  TQZTDockManager* Manager = nullptr;
};

// --- Defaults and the manager list ------------------------------------------------------

TEST_F(DockManagerTest, DefaultsOfANewManager) {
  // The manager has no owner and no sites, so these are its plain defaults. It is destroyed at the
  // end of the test.
  TQZTDockManager m(nullptr);
  EXPECT_EQ(m.StyleName(), u"");
  EXPECT_EQ(m.Style(), nullptr);
  EXPECT_FALSE(m.PersistFloatSize());
  EXPECT_EQ(m.FloatFormButtons(), (TQZTPanelBtnKinds{pbMaximize, pbClose}));
  EXPECT_TRUE(m.ScrollDocTabs());
  EXPECT_TRUE(m.UseTabbedDocs());
  EXPECT_TRUE(m.StayFloatFormsOnTop());
  EXPECT_EQ(m.SiteCount(), 0);
  ASSERT_NE(m.DockElems(), nullptr);
}

TEST_F(DockManagerTest, NewestManagerHeadsTheListAndOnlyASoleManagerAttachesFloatingSites) {
  EXPECT_EQ(FirstDockManager(), Manager);
  // With only one manager in the list, a floating site is attached without any handler.
  EXPECT_TRUE(Manager->DoAttachFloatingSite(A));
  {
    TQZTDockManager second(nullptr);
    EXPECT_EQ(FirstDockManager(), &second);
    EXPECT_EQ(second.NextManager(), Manager);
    // Once a second manager exists, neither attaches by default; the OnAttachFloatingSite handler
    // set just below is what turns this to true.
    EXPECT_FALSE(Manager->DoAttachFloatingSite(A));
    EXPECT_FALSE(second.DoAttachFloatingSite(A));
    second.SetOnAttachFloatingSite([](TObject*, TQZTDockSite*, bool& Attach) { Attach = true; });
    EXPECT_TRUE(second.DoAttachFloatingSite(A));
  }
  // Leaving the block destroys second, which takes it off the list and leaves Manager as the head
  // with no successor.
  EXPECT_EQ(FirstDockManager(), Manager);
  EXPECT_EQ(Manager->NextManager(), nullptr);
}

TEST_F(DockManagerTest, SitesAreTheManagedSitesNewestFirstAndABadIndexRaises) {
  TQZTDockSite* b = NewSite("B", Bounds(500, 0, 300, 600));
  TQZTDockSite* other = NewSite("C", Bounds(0, 0, 10, 10));
  (void)other;
  // b joins after A, and Sites(0) is the most recently added site. Site C never joins, so the
  // count stays at 2.
  b->SetManager(Manager);
  ASSERT_EQ(Manager->SiteCount(), 2);
  EXPECT_EQ(Manager->Sites(0), b);
  EXPECT_EQ(Manager->Sites(1), A);
  try {
    // Index 2 is one past the last site. The EListError message carries the bad index.
    Manager->Sites(2);
    ADD_FAILURE();
  } catch (const EListError& e) {
    EXPECT_EQ(StringToUtf8(e.Message()), "List index out of bounds (2)");
  }
}

TEST_F(DockManagerTest, ManagedSitesPaintWithTheManagersElements) {
  EXPECT_EQ(A->GetDockElems(), Manager->DockElems());
  // Deleting the manager detaches the site, which then falls back to the elements that
  // DockElemsOf(nullptr) gives.
  delete Manager;
  Manager = nullptr;
  EXPECT_EQ(A->Manager(), nullptr);
  EXPECT_EQ(A->GetDockElems(), DockElemsOf(nullptr));
}

TEST_F(DockManagerTest, AnUnknownStyleNameRaisesAndKeepsTheOldStyle) {
  // The throw happens before StyleName changes, so the empty name survives.
  EXPECT_THROW(Manager->SetStyleName(u"No such style"), Exception);
  EXPECT_EQ(Manager->StyleName(), u"");
}

// --- Ids --------------------------------------------------------------------------------

TEST_F(DockManagerTest, IdsAreNamePathsUpToAGlobalComponent) {
  TQZTDockPanel* p = NewPanel("pnlOutput");
  UnicodeString id;
  // The id is the owner's name and the component's name joined by a dot.
  Manager->CompToId(p, id);
  EXPECT_EQ(id, u"frmMain.pnlOutput");
  TComponent* back = nullptr;
  Manager->IdToComp(u"frmMain.pnlOutput", back);
  EXPECT_EQ(back, p);
  Manager->IdToComp(u"frmMain.nothing", back);
  EXPECT_EQ(back, nullptr);
  // Here the lookup searches for a component literally named "pnlOutput.", which does not exist,
  // so back comes out null.
  Manager->IdToComp(u"frmMain.pnlOutput.", back);  // the trailing "." stays with the name
  EXPECT_EQ(back, nullptr);

  // An unnamed component gets an empty id. The save tests show that such a site is not written,
  // and OnGetCompId can supply an id instead.
  p->SetName(u"");
  Manager->CompToId(p, id);
  EXPECT_EQ(id, u"");
  Manager->SetOnGetCompId([](TObject*, TComponent*, TQZTString& AId) { AId = u"custom"; });
  Manager->CompToId(p, id);
  EXPECT_EQ(id, u"custom");
}

// --- Save and load ----------------------------------------------------------------------

TEST_F(DockManagerTest, SaveFiresItsEventsInOrder) {
  DockPanels({"P1", "P2"});
  TQZTDockSite* unnamed = NewSite("", Bounds(500, 0, 300, 600));
  unnamed->SetManager(Manager);
  LogEvents();
  Events.clear();
  Save();
  // The unnamed site is newest and is asked first. Its empty id ends its turn, so no panel ids
  // follow it. dsMain's id is asked for twice before its panels P1 and P2, and the application's
  // part comes last.
  EXPECT_EQ(Events, (TLog{"BeforeWrite", "OnSaveSite ", "OnGetCompId ", "OnSaveSite dsMain", "OnGetCompId dsMain",
                          "OnGetCompId dsMain", "OnGetCompId P1", "OnGetCompId P2", "OnWriteAppInfo"}));
}

TEST_F(DockManagerTest, LoadFiresItsEventsInOrder) {
  DockPanels({"P1", "P2"});
  const std::string saved = Save();
  LogEvents();
  Events.clear();
  Load(saved);
  // Every id is resolved through OnGetComp in document order, the site before its panels.
  // OnReadAppInfo follows, and OnLayoutChange fires once at the very end.
  EXPECT_EQ(Events, (TLog{"BeforeRead", "OnGetComp frmMain.dsMain", "OnGetComp frmMain.P1", "OnGetComp frmMain.P2",
                          "OnReadAppInfo", "OnLayoutChange"}));
}

TEST_F(DockManagerTest, AVetoedOrUnnamedSiteIsNotWritten) {
  DockPanels({"P1"});
  Manager->SetOnSaveSite([](TObject*, TQZTDockSite*, bool, bool& ASave) { ASave = false; });
  // Even an empty save keeps the header and an empty sitelist root.
  EXPECT_EQ(Save(), kHead + "<sitelist/>");
  Manager->SetOnSaveSite(nullptr);
  A->SetName(u"");
  // With no veto but an empty name, the site is skipped again because its id is empty.
  EXPECT_EQ(Save(), kHead + "<sitelist/>");
  // Supplying an id through the event brings the unnamed site back into the file under that id.
  Manager->SetOnGetCompId([this](TObject*, TComponent* C, TQZTString& AId) {
    if (C == A) AId = u"main";
  });
  EXPECT_NE(Save().find("<site id=\"main\">"), std::string::npos);
}

TEST_F(DockManagerTest, SaveLoadSaveIsByteIdentical) {
  DockPanels({"P1", "P2", "P3", "P4"});
  TQZTDockPanel* p4 = dynamic_cast<TQZTDockPanel*>(Form->FindComponent(u"P4"));
  // Docking P4 with alClient onto P1's zone groups the two as tabs, so the saved layout nests
  // zones and is not only a row of splits.
  A->DockControl(p4, A->FindZoneByClient(dynamic_cast<TControl*>(Form->FindComponent(u"P1"))), alClient);
  Pump();
  const std::string first = Save();
  Load(first);
  EXPECT_EQ(Save(), first);
  // And into a site that holds the panels elsewhere.
  A->DockControl(p4, nullptr, alTop);
  Pump();
  ASSERT_NE(Save(), first);
  Load(first);
  EXPECT_EQ(Save(), first);
}

// A load takes every zone away and gives new ones before anything is shown: a
// panel it puts back as it was is not painted again, one it resizes is.
TEST_F(DockManagerTest, ALoadRepaintsOnlyThePanelsItChanges) {
  DockPanels({"P1", "P2", "P3"});
  auto panel = [this](const char16_t* AName) { return dynamic_cast<TQZTDockPanel*>(Form->FindComponent(AName)); };
  const std::string same = Save();
  // This calls LoadFromStream directly rather than through Load, so NeedsPaint is read before any
  // queued painting clears it.
  TBytesStream s(TBytes(same.begin(), same.end()));
  Manager->LoadFromStream(s);
  // The layout is the same as the current one: the zones are replaced but every panel keeps its
  // bounds, so none is marked for repaint.
  for (const char16_t* n : {u"P1", u"P2", u"P3"}) EXPECT_FALSE(NeedsPaint(panel(n))) << StringToUtf8(n);
  Pump();
  A->DockControl(panel(u"P3"), nullptr, alTop);
  Pump();
  // P1's bounds in the moved layout are recorded so the ASSERT can confirm that the reload really
  // moves P1 before its paint state is checked.
  const TRect p1 = panel(u"P1")->BoundsRect();
  TBytesStream back(TBytes(same.begin(), same.end()));
  Manager->LoadFromStream(back);
  ASSERT_NE(panel(u"P1")->BoundsRect(), p1);
  EXPECT_TRUE(NeedsPaint(panel(u"P1")));
  EXPECT_TRUE(NeedsPaint(panel(u"P3")));
}

TEST_F(DockManagerTest, AFailedSaveToFileLeavesTheOldFile) {
  DockPanels({"P1"});
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kestrane-manager-test";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "layout.xml").string();
  WriteFileSafely(Utf8ToString(path), "old");
  // The hook is armed with 0 just before the failing save and reset with -1 right after, so only
  // that SaveToFile is affected. The file must still read "old" afterwards.
  testing_hooks::FailSafeWriteRenameAt(0);
  EXPECT_THROW(Manager->SaveToFile(Utf8ToString(path)), Exception);
  testing_hooks::FailSafeWriteRenameAt(-1);
  EXPECT_EQ(ReadFileBytes(path), "old");
  Manager->SaveToFile(Utf8ToString(path));
  const std::string saved = ReadFileBytes(path);
  // The file written by SaveToFile holds the same bytes as a stream save, and loading it gives the
  // same save back.
  EXPECT_EQ(saved, Save());
  Manager->LoadFromFile(Utf8ToString(path));
  EXPECT_EQ(Save(), saved);
  std::filesystem::remove_all(dir);
}

// The demo's design layout, read as the site's stored "Layout", applied by
// the manager, written back as it came and saved through the manager.
TEST_F(DockManagerTest, TheDemosDesignLayoutAppliesAndSavesByteExact) {
  // The space zone and the site's size are set before any panel docks, so the applied design
  // layout and the golden save are computed for this site size.
  A->SetUseSpace(true);
  A->SetBounds(0, 0, 801, 492);
  // Each panel gets its own DockPanels call, so messages are pumped after every single dock.
  for (const char* n : {"pnlPanel2", "pnlPanel4", "pnlPanel3", "pnlStartPage", "pnlSiteStructure", "pnPanel1",
                        "pnlOutput", "pnlCallStack", "pnlWatches"})
    DockPanels({n});
  const std::string design = ReadFileBytes(kGoldenDir + "/LayoutDemo.xml");
  ASSERT_FALSE(design.empty());
  {
    TBytesStream s(TBytes(design.begin(), design.end()));
    // ReadLayout only stores the bytes; ReadedLayout stays true until the manager applies them.
    A->ReadLayout(&s);
  }
  ASSERT_TRUE(A->ReadedLayout());
  {
    TBytesStream unchanged;
    A->WriteLayout(&unchanged);
    EXPECT_EQ(StreamBytes(unchanged), design);  // unapplied: written back as read
  }
  LogEvents();
  Events.clear();
  // Applying the stored layout fires only OnLayoutChange, with none of the read events a stream
  // load sends, as the expected log shows.
  Manager->ApplyDesignLayout();
  Pump();
  EXPECT_EQ(Events, TLog{"OnLayoutChange"});
  EXPECT_FALSE(A->ReadedLayout());  // applied at most once
  ExpectGolden(Save(), "LayoutDemoManager.xml");
  {
    TBytesStream again;
    A->WriteLayout(&again);
    EXPECT_EQ(StreamBytes(again), design);  // design ids: the site as "SELF_SITE", panels by name
  }
  // A save, load and save again through the manager must also round-trip exactly.
  const std::string saved = Save();
  Load(saved);
  EXPECT_EQ(Save(), saved);
}

// --- The design layout in the form description ----------------------------------------

// A form written with its site's arrangement as the binary "Layout" and read
// back: the panels land where they were, the manager applying the layout.
TEST_F(DockManagerTest, TheLayoutPropertyCarriesTheArrangementThroughTheFormDescription) {
  std::string description, arrangement;
  {
    auto* form = new TForm(nullptr);
    form->SetName(u"frmDesign");
    auto* m = new TQZTDockManager(form);
    m->SetName(u"dmDesign");
    auto* site = new TQZTDockSite(form);
    site->SetName(u"dsDesign");
    // Because this setting is carried in the description, the site read back keeps its layout
    // unapplied until the manager applies it.
    site->SetLoadDesignLayout(false);
    site->SetBounds(0, 0, 600, 400);
    site->SetParent(form);
    site->SetManager(m);
    for (const char* n : {"pnlA", "pnlB", "pnlC"}) {
      TQZTDockPanel* p = NewPanel(n, form);
      site->DockControl(p, nullptr, alRight);
    }
    // Panels(2) is pnlC, docked as a tab onto pnlA's zone, so the arrangement nests zones.
    site->DockControl(site->Panels(2), site->FindZoneByClient(site->Panels(0)), alClient);
    // Showing and pumping first means the layout is computed before WriteLayout captures it.
    form->Show();
    Pump();
    TBytesStream layout;
    site->WriteLayout(&layout);
    arrangement = StreamBytes(layout);
    TBytesStream s;
    WriteComponent(&s, form);
    description = StreamBytes(s);
    // With the original form deleted, every component found below was made by the reader.
    delete form;
  }
  EXPECT_NE(description.find("Layout = <"), std::string::npos);
  TBytesStream in(TBytes(description.begin(), description.end()));
  // The layout's panel ids pass through the reader's reference hook, as the
  // form's own references do.
  std::vector<std::string> names;
  TReader reader(&in);
  // The hook records every reference name the reader passes through; the loop below checks that
  // each panel's name is among them.
  reader.SetOnReferenceName([&names](TReader*, UnicodeString& AName) { names.push_back(StringToUtf8(AName)); });
  // A null root makes the reader create the form and its components itself.
  auto* form = dynamic_cast<TForm*>(reader.ReadRootComponent(nullptr));
  ASSERT_NE(form, nullptr);
  auto* site = dynamic_cast<TQZTDockSite*>(form->FindComponent(u"dsDesign"));
  auto* m = dynamic_cast<TQZTDockManager*>(form->FindComponent(u"dmDesign"));
  ASSERT_NE(site, nullptr);
  ASSERT_NE(m, nullptr);
  for (const char* n : {"pnlA", "pnlB", "pnlC"}) EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
  // Not applied at load (LoadDesignLayout off): kept until the manager applies it.
  EXPECT_TRUE(site->ReadedLayout());
  m->ApplyDesignLayout();
  form->Show();
  Pump();
  EXPECT_FALSE(site->ReadedLayout());
  EXPECT_EQ(site->PanelCount(), 3);
  TBytesStream layout;
  site->WriteLayout(&layout);
  // After the manager applies the layout, the site writes the same arrangement it was saved with.
  EXPECT_EQ(StreamBytes(layout), arrangement);
  // The form was read without an owner, so the test frees it.
  delete form;
}

TEST_F(DockManagerTest, AnyRootIsReadAndOtherElementsAreLeftToTheAppInfoEvent) {
  DockPanels({"P1", "P2"});
  std::string app;
  // The handler reads an element the manager does not handle itself, and takes its attribute from
  // the document the load parsed.
  Manager->SetOnReadAppInfo([&app](TObject*, const IPtr<IQZTXmlDocument>& Xml) {
    if (IPtr<IQZTXmlElement> e = FirstChildElement(Xml->DocumentElement(), u"application"))
      app = StringToUtf8(e->GetAttr(u"left", UnicodeString()));
  });
  // The root here is layouts rather than sitelist, and the zone kind is written in lower case as
  // "tabs" yet reads as zkTabs.
  Load(kHead +
       "<layouts><application left=\"7\"/><site id=\"frmMain.dsMain\"><zone kind=\"tabs\" activetab=\"1\">"
       "<zone kind=\"PANEL\" id=\"frmMain.P2\" visible=\"1\"/><zone kind=\"PANEL\" id=\"frmMain.P1\" "
       "visible=\"1\"/></zone></site></layouts>");
  EXPECT_EQ(app, "7");
  ASSERT_EQ(A->RootZone()->Kind(), zkTabs);
  ASSERT_EQ(A->RootZone()->ZoneCount(), 2);
  EXPECT_EQ(A->RootZone()->Zones(0)->Panel()->Caption(), u"P2");
  // Zones keep their document order, so P2 is page 0, and activetab="1" selects P1 at page 1.
  EXPECT_EQ(A->RootZone()->SelectedPage(), A->RootZone()->Zones(1));
}

// --- Style and options ------------------------------------------------------------------

TEST_F(DockManagerTest, StyleNameBindsTheSitesAndRelaysThemOut) {
  DockPanels({"P"});
  TQZTDockPanel* p = A->Panels(0);
  // This is the colour panels have with no manager style.
  const TColor light = DockElemsOf(nullptr)->Panel()->DefaultColor();
  EXPECT_EQ(p->Color(), light);
  Events.clear();
  // Setting a style by name rebinds every managed site to the style's elements, and the site logs
  // OnChange.
  Manager->SetStyleName(u"VS2012Dark");
  EXPECT_EQ(Manager->StyleName(), u"VS2012Dark");
  EXPECT_EQ(Manager->Style(), DockStyles()->GetByName(u"VS2012Dark"));
  EXPECT_EQ(p->Color(), Manager->DockElems()->Panel()->DefaultColor());
  EXPECT_NE(p->Color(), light);
  EXPECT_NE(std::find(Events.begin(), Events.end(), "dsMain OnChange"), Events.end());
  // An empty name clears the style, and the panels return to the default colour.
  Manager->SetStyleName(u"");
  EXPECT_EQ(Manager->Style(), nullptr);
  EXPECT_EQ(p->Color(), light);
}

TEST_F(DockManagerTest, AStyleFreedByItsOwnerIsNoLongerTheManagersStyle) {
  TQZTDockManager m(nullptr);
  TQZTDockStyle* temp = DockStyles()->Add(u"Temporary");
  m.SetStyle(temp);
  EXPECT_EQ(m.StyleName(), u"Temporary");
  // Freeing the style removes it from the registry and clears the manager's style and name. A
  // registered style can still be set afterwards.
  delete temp;  // a style freed on its own leaves the registry
  EXPECT_EQ(m.Style(), nullptr);
  EXPECT_EQ(m.StyleName(), u"");
  m.SetStyleName(u"VS2012Dark");
  EXPECT_EQ(m.StyleName(), u"VS2012Dark");
}

// The sites go on with the default style's elements and are laid out again.
TEST_F(DockManagerTest, SitesOfAFreedStyleGoOverToTheDefaultStyle) {
  DockPanels({"P", "Q"});
  // The temporary style is loaded from this resource so its elements differ from the default; the
  // ASSERT below checks that the colours really differ.
  TQZTResourceSource source(u"QZT_VS2012DARK_DOCKSTYLE");
  TQZTDockStyle* temp = DockStyles()->Add(u"Temporary", &source);
  Manager->SetStyle(temp);
  ASSERT_NE(A->Panels(0)->Color(), DockElemsOf(nullptr)->Panel()->DefaultColor());
  Events.clear();
  // Freeing the style notifies the manager, which moves its elements to the default style and
  // raises OnChange on the site.
  delete temp;
  EXPECT_EQ(Manager->Style(), nullptr);
  EXPECT_EQ(Manager->DockElems()->Style(), DockStyles()->DefaultStyle());
  EXPECT_NE(std::find(Events.begin(), Events.end(), "dsMain OnChange"), Events.end());
  // The panels take the default colour only once the site is laid out again.
  A->UpdateLayout(true, nullptr);
  Pump();
  EXPECT_EQ(A->Panels(0)->Color(), DockElemsOf(nullptr)->Panel()->DefaultColor());
}

TEST_F(DockManagerTest, OptionChangesRelayTheSitesOut) {
  DockPanels({"P"});
  // The unary plus turns each captureless lambda into a plain function pointer, so the braced list
  // has a single element type.
  for (auto change : {+[](TQZTDockManager* M) { M->SetUseTabbedDocs(false); },
                      +[](TQZTDockManager* M) { M->SetScrollDocTabs(false); },
                      +[](TQZTDockManager* M) { M->SetFloatFormButtons(TQZTPanelBtnKinds{pbClose}); }}) {
    Events.clear();
    change(Manager);
    EXPECT_EQ(Events, TLog{"dsMain OnChange"});
    Events.clear();
    // Setting the value it already has must not relay anything to the sites.
    change(Manager);  // no change: nothing runs
    EXPECT_TRUE(Events.empty());
  }
}

TEST_F(DockManagerTest, ClientKindStartsFromThePanelsOwnThenTheEvent) {
  TQZTDockPanel* p = NewPanel("P");
  p->SetClientKind(dkDocument);
  EXPECT_EQ(Manager->DoGetClientKind(p), dkDocument);
  // Form is not a panel and has no kind of its own, so the result is dkTool.
  EXPECT_EQ(Manager->DoGetClientKind(Form), dkTool);
  Manager->SetOnGetClientKind([](TObject*, TControl*, TQZTDockClientKind& K) { K = dkTool; });
  // The event runs after the panel's own kind is taken and can override it.
  EXPECT_EQ(Manager->DoGetClientKind(p), dkTool);
}

// --- Floating sites ---------------------------------------------------------------------

// A floating site on a form of its own, made through the manager's seam for
// the floating form.
class TTestFloatingSite : public TQZTDockSite {
 public:
  // The site fills its form, and the form is kept for GetFloatingForm.
  explicit TTestFloatingSite(TForm* AForm) : TQZTDockSite(AForm), FForm(AForm) {
    SetAlign(alClient);
    SetParent(AForm);
  }
  bool IsFloating() override { return true; }
  TCustomForm* GetFloatingForm() override { return FForm; }

 private:
  // This is the form given to the constructor; the site does not own it.
  TForm* FForm;
};

class DockManagerFloatingTest : public DockManagerTest {
 protected:
  // The real factory is saved, and one that makes test floating sites is installed in its place.
  // TearDown puts the real one back so other tests get real floating forms.
  void SetUp() override {
    DockManagerTest::SetUp();
    FRealFactory = FloatingSiteFactory();
    FloatingSiteFactory() = [this](TQZTDockManager* M) { return NewFloating(M, Rect(0, 0, 200, 100)); };
  }
  void TearDown() override {
    FloatingSiteFactory() = FRealFactory;
    DockManagerTest::TearDown();
  }
  TQZTFloatingSiteFactory FRealFactory;
  // The form is owned by the fixture's Form. The log line lets tests count how many floating sites
  // a load makes.
  TQZTDockSite* NewFloating(TQZTDockManager* M, TRect ABounds) {
    auto* form = new TForm(Form);
    form->SetBorderStyle(bsNone);
    form->SetBoundsRect(ABounds);
    auto* site = new TTestFloatingSite(form);
    site->SetManager(M);
    form->Show();
    Log("floating site made");
    return site;
  }
};

TEST_F(DockManagerFloatingTest, SaveLoadSaveIsByteIdenticalWithAFloatingSite) {
  DockPanels({"P1", "P2"});
  TQZTDockSite* f = NewFloating(Manager, Rect(300, 200, 700, 500));
  TQZTDockSite* empty = NewFloating(Manager, Rect(10, 10, 300, 300));
  (void)empty;
  f->DockControl(NewPanel("F1"), nullptr, alClient);
  f->DockControl(NewPanel("F2"), nullptr, alBottom);
  Pump();
  const std::string first = Save();
  // The floating site is written with its form's bounds: Rect(300, 200, 700, 500) gives left 300,
  // top 200, width 400 and height 300.
  EXPECT_NE(first.find("<site floating=\"1\" left=\"300\" top=\"200\" width=\"400\" height=\"300\">"),
            std::string::npos);
  // The site at left 10 holds no panel, so it never reaches the file.
  EXPECT_EQ(first.find("left=\"10\""), std::string::npos);  // an empty floating site is not written
  Events.clear();
  Load(first);
  // The load makes exactly one floating site through the factory, for the one site that was
  // written.
  EXPECT_EQ(Events, TLog{"floating site made"});
  EXPECT_EQ(f->PanelCount(), 0);  // its panels went to the new floating site
  EXPECT_EQ(Save(), first);
}

// Without a stand-in, a layout's floating sites come back as floating forms.
TEST_F(DockManagerTest, AFloatingFormComesBackFromItsLayout) {
  DockPanels({"P1", "P2"});
  TQZTDockPanel* p2 = A->Panels(1);
  // This fixture keeps the real factory, so ManualFloat puts P2 in a real TQZTFloatingForm.
  p2->ManualFloat(Rect(300, 200, 600, 400));
  Pump();
  ASSERT_NE(dynamic_cast<TQZTFloatingForm*>(p2->HostDockSite()->Parent()), nullptr);
  const std::string first = Save();
  EXPECT_NE(first.find("<site floating=\"1\""), std::string::npos);
  // Back into the main site, then the layout floats it again.
  A->DockControl(p2, nullptr, alRight);
  Pump();
  Load(first);
  auto* form = dynamic_cast<TQZTFloatingForm*>(p2->HostDockSite()->Parent());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Site()->Manager(), Manager);
  EXPECT_EQ(Save(), first);
}

// A tab the floating form does not show keeps the float size the file gives
// it, though the load sizes its window to the form: loaded over the floating
// form an earlier load made, and over the panels docked in the main site.
TEST_F(DockManagerTest, AHiddenTabKeepsItsOwnFloatSizeThroughALoad) {
  // With PersistFloatSize on, each panel's undock size is written as floatwidth and floatheight.
  Manager->SetPersistFloatSize(true);
  DockPanels({"P1", "P2", "P3"});
  auto* p1 = dynamic_cast<TQZTDockPanel*>(Form->FindComponent(u"P1"));
  auto* p2 = dynamic_cast<TQZTDockPanel*>(Form->FindComponent(u"P2"));
  p1->ManualFloat(Rect(300, 200, 620, 440));
  Pump();
  TQZTDockSite* floating = p1->Site();
  // Docking P2 as a tab onto P1's zone in the floating site, and then selecting P1, makes P2 the
  // hidden tab.
  floating->DockControl(p2, p1->Zone(), alClient);
  p1->Zone()->Parent()->SetSelectedPage(p1->Zone());
  Pump();
  // This 150x120 undock size differs from the 320x240 floating form, so a load that sized P2 from
  // the form would change the saved bytes.
  p2->SetUndockWidth(150);
  p2->SetUndockHeight(120);
  const std::string first = Save();
  // P2 is page 0 and P1 page 1, so activetab="1" shows P1.
  ASSERT_NE(first.find("<zone kind=\"TABS\" activetab=\"1\">"), std::string::npos) << first;  // P2, P1
  ASSERT_NE(first.find("id=\"frmMain.P2\" visible=\"1\" floatwidth=\"150\" floatheight=\"120\""), std::string::npos)
      << first;
  Load(first);
  EXPECT_EQ(Save(), first);
  // The second load starts with both panels docked in the main site, so it must build the floating
  // form and the hidden tab's size from scratch.
  A->DockControl(p1, nullptr, alRight);
  A->DockControl(p2, nullptr, alRight);
  Pump();
  Load(first);
  EXPECT_EQ(Save(), first);
}

TEST_F(DockManagerFloatingTest, FloatingGeometryIsFittedAndKeptAboveTheMinimum) {
  DockPanels({"P1"});
  // The site is placed far off screen and given a size far under the minimum.
  Load(kHead +
       "<sitelist><site floating=\"1\" left=\"-5000\" top=\"-5000\" width=\"20\" height=\"10\"><zone "
       "kind=\"PANEL\" id=\"frmMain.P1\" visible=\"1\"/></site></sitelist>");
  TQZTDockSite* f = FirstDockSite();
  ASSERT_TRUE(f->IsFloating());
  const TRect r = f->GetFloatingForm()->BoundsRect();
  // Both dimensions are raised to kMinFloatingFormSize.
  EXPECT_EQ(r.Width(), kMinFloatingFormSize.cx);
  EXPECT_EQ(r.Height(), kMinFloatingFormSize.cy);
  const TRect wa = Screen()->WorkAreaRect();
  // The form is pulled back so that its right edge is at least 8 pixels inside the work area's
  // left edge, and its top is at most 8 pixels above the work area's top.
  EXPECT_GE(r.Right, wa.Left + 8);
  EXPECT_GE(r.Top, wa.Top - 8);
  EXPECT_EQ(f->PanelCount(), 1);
  EXPECT_EQ(A->PanelCount(), 0);
}

TEST_F(DockManagerFloatingTest, TooManyFloatingSitesAreRefusedBeforeAnyIsMade) {
  DockPanels({"P1"});
  const std::string before = Snapshot(A);
  std::string doc = kHead + "<sitelist>";
  // Because the loop runs with i <= kMaxLayoutFloatingSites, it writes one site more than the
  // limit.
  for (int i = 0; i <= kMaxLayoutFloatingSites; ++i) doc += "<site floating=\"1\" width=\"200\" height=\"100\"/>";
  Events.clear();
  try {
    Load(doc + "</sitelist>");
    ADD_FAILURE();
  } catch (const EQZTDockManager& e) {
    EXPECT_EQ(StringToUtf8(e.Message()), "Invalid layout XML: more than 100 floating sites.");
  }
  // No event fired and the factory logged nothing, so the check happened before any floating site
  // was made.
  EXPECT_TRUE(Events.empty());
  EXPECT_EQ(Snapshot(A), before);
}

// A load is all or nothing up to the application's own part: when
// OnReadAppInfo fails, no site has changed, no floating site was made, and an
// unapplied design layout is still there to apply.
TEST_F(DockManagerFloatingTest, AFailingAppInfoReadChangesNothing) {
  DockPanels({"P1", "P2"});
  // The current layout is stored as an unapplied design layout, so the test can show that the
  // failed load leaves it pending.
  const std::string design = Save();
  TBytesStream designBytes(TBytes(design.begin(), design.end()));
  A->ReadLayout(&designBytes);
  Manager->SetOnReadAppInfo([](TObject*, const IPtr<IQZTXmlDocument>& Xml) {
    // GetIntAttr raises on width="abc", so the handler throws after the sites and the floating
    // site in the document have been read.
    FirstChildElement(Xml->DocumentElement(), u"application")->GetIntAttr(u"width", 0);
  });
  const std::string before = Snapshot(A);
  Events.clear();
  try {
    Load(kHead +
         "<sitelist><site id=\"frmMain.dsMain\"><zone kind=\"PANEL\" id=\"frmMain.P2\" visible=\"1\"/></site>"
         "<site floating=\"1\" width=\"200\" height=\"100\"><zone kind=\"PANEL\" id=\"frmMain.P1\" "
         "visible=\"1\"/></site><application width=\"abc\"/></sitelist>");
    ADD_FAILURE() << "loaded";
  } catch (const Exception& e) {
    EXPECT_EQ(StringToUtf8(e.Message()), "Could not convert variant of type (UnicodeString) into type (Integer)");
  }
  // Not even the factory's log line appears, so no floating site was made before the failure.
  EXPECT_TRUE(Events.empty());
  EXPECT_EQ(Snapshot(A), before);
  EXPECT_TRUE(A->ReadedLayout());
}

// A floating site that would hold no panel makes no floating form, so loads
// do not leave hidden empty forms behind.
TEST_F(DockManagerTest, AFloatingSiteHoldingNoPanelMakesNoForm) {
  DockPanels({"P1"});
  // The load runs three times, so a load that left a form behind for either floating site would
  // pile up forms. The first site's only id names nothing, and the second has no zones.
  for (int i = 0; i < 3; ++i)
    Load(kHead +
         "<sitelist><site floating=\"1\" width=\"200\" height=\"100\"><zone kind=\"PANEL\" "
         "id=\"frmMain.nothing\" visible=\"1\"/></site><site floating=\"1\" width=\"200\" height=\"100\"/>"
         "<site id=\"frmMain.dsMain\"><zone kind=\"PANEL\" id=\"frmMain.P1\" visible=\"1\"/></site></sitelist>");
  for (TQZTDockSite* s = FirstDockSite(); s; s = s->NextSite()) EXPECT_FALSE(s->IsFloating());
  EXPECT_EQ(A->PanelCount(), 1);
}

// --- Hostile files ----------------------------------------------------------------------

TEST_F(DockManagerTest, HostileFilesAreRefusedAndChangeNothing) {
  // The two conversion errors share this prefix and differ only in the target type.
  const std::string conv = "Could not convert variant of type (UnicodeString) into type (";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"no-root.xml", "Invalid layout XML"},
      {"bad-kind.xml", "Invalid zone kind: TAB."},
      {"missing-kind.xml", "Invalid zone kind: ."},
      {"bad-kind-second-site.xml", "Invalid zone kind: SPLIT."},
      {"bad-kind-skipped-site.xml", "Invalid zone kind: FLOAT."},
      {"bad-number.xml", conv + "Integer)"},
      {"bad-bool.xml", conv + "Boolean)"},
      {"bad-float.xml", "'0.5.5' is not a valid floating point value"},
      {"infinite-dsize.xml", "Invalid layout XML: value out of range: dsize=\"INF\"."},
      {"nan-dsize.xml", "Invalid layout XML: value out of range: dsize=\"NAN\"."},
      {"huge-size.xml", "Invalid layout XML: value out of range: size=\"2147483647\"."},
      {"negative-hidden.xml", "Invalid layout XML: value out of range: hiddenwidth=\"-5\"."},
      {"panel-with-zones.xml", "Invalid layout XML: a PANEL zone cannot hold zones."},
      {"floating-no-size.xml", "Invalid layout XML: value out of range: width=\"\"."},
      {"floating-zero-height.xml", "Invalid layout XML: value out of range: height=\"0\"."},
      {"floating-far.xml", "Invalid layout XML: value out of range: left=\"2147483000\"."},
      {"panel-twice.xml", "Invalid layout XML: panel \"pnlOutput\" placed twice."},
      {"panel-twice-two-sites.xml", "Invalid layout XML: panel \"pnlWatches\" placed twice."},
  };
  DockPanels({"pnlOutput", "pnlWatches", "pnlCallStack"});
  // The files name the demo's ids; let them reach this form's site and panels.
  Manager->SetOnGetComp([this](TObject*, const TQZTString& AId, TComponent*& C) {
    // The hostile files use ids without the form prefix and "SELF_SITE" for the site, so the
    // handler resolves them directly.
    C = AId == u"SELF_SITE" ? static_cast<TComponent*>(A) : Form->FindComponent(AId);
  });
  // Both the snapshot and the save are checked after each refusal, covering the zones, the panels
  // and what the manager would write.
  const std::string before = Snapshot(A), saved = Save();
  for (const auto& [file, error] : cases) {
    SCOPED_TRACE(file);
    const std::string bytes = ReadFileBytes(kHostileDir + "/" + file);
    ASSERT_FALSE(bytes.empty());
    try {
      Load(bytes);
      ADD_FAILURE() << "loaded";
    } catch (const Exception& e) {
      EXPECT_EQ(StringToUtf8(e.Message()), error);
    }
    EXPECT_EQ(Snapshot(A), before);
    EXPECT_EQ(Save(), saved);
  }
  // Only some Exception is required for the malformed file; its message is not pinned.
  EXPECT_THROW(Load(ReadFileBytes(kHostileDir + "/malformed.xml")), Exception);
  EXPECT_EQ(Snapshot(A), before);
}

// Ids may name panels and dockable controls, never the form, a site or
// anything holding a site: such a zone stays empty.
TEST_F(DockManagerTest, IdsNamingTheFormASiteOrASitesParentLeaveTheirZoneEmpty) {
  // The holder is a plain control whose child is a second site, so one id can name a site's
  // parent.
  auto* holder = new TCustomControl(Form);
  holder->SetName(u"Holder");
  holder->SetBounds(500, 0, 300, 600);
  holder->SetParent(Form);
  TQZTDockSite* inner = new TQZTDockSite(Form);
  inner->SetName(u"Inner");
  inner->SetParent(holder);
  DockPanels({"P1"});
  const std::string before = Save();
  // These ids name the form, the main site, the inner site, its parent and the manager, in turn.
  for (const char* id : {"frmMain", "frmMain.dsMain", "frmMain.Inner", "frmMain.Holder", "frmMain.dmMain"}) {
    SCOPED_TRACE(id);
    Load(kHead + "<sitelist><site id=\"frmMain.dsMain\"><zone kind=\"TABS\"><zone kind=\"PANEL\" id=\"" + id +
         "\" visible=\"1\"/><zone kind=\"PANEL\" id=\"frmMain.P1\" visible=\"1\"/></zone></site></sitelist>");
    // The zone with the rejected id stays empty, leaving P1 as the only panel.
    EXPECT_EQ(A->PanelCount(), 1);
    EXPECT_EQ(A->Panels(0)->Name(), u"P1");
    // Nothing named by the rejected ids was reparented.
    EXPECT_EQ(holder->Parent(), Form);
    EXPECT_EQ(inner->Parent(), holder);
  }
}

// A layout's ids are found ignoring case, and its own events may add, rename
// or free components while it is read: each id names what FindComponent
// finds at that moment. The event acts when asked for the second panel.
struct TIdCase {
  // This is used as the test's name suffix and in failure output.
  const char* Name;
  // The action runs when the id frmMain.P2 is resolved, after the first panel and before the third
  // id is read.
  std::function<void(TComponent* AForm)> Action;
  // This is the id written into the third PANEL zone.
  const char16_t* ThirdId;
  // These are the expected panel names, in sorted order.
  std::vector<UnicodeString> Panels;
};
// Without this, gtest would print the case as raw bytes instead of its name.
void PrintTo(const TIdCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class IdsReadInTurn : public DockManagerTest, public ::testing::WithParamInterface<TIdCase> {};

TEST_P(IdsReadInTurn, NameWhatTheFormHoldsWhenEachIsRead) {
  const TIdCase& c = GetParam();
  DockPanels({"P1", "P2", "P3"});
  // The handler leaves the component untouched and only triggers the case's action, so each id is
  // still resolved as usual.
  Manager->SetOnGetComp([&](TObject*, const TQZTString& AId, TComponent*&) {
    if (AId == u"frmMain.P2" && c.Action) c.Action(Form);
  });
  Load(kHead +
       "<sitelist><site id=\"frmMain.dsMain\"><zone kind=\"TABS\"><zone kind=\"PANEL\" id=\"frmMain.P1\" "
       "visible=\"1\"/><zone kind=\"PANEL\" id=\"frmMain.P2\" visible=\"1\"/><zone kind=\"PANEL\" id=\"" +
       StringToUtf8(c.ThirdId) + "\" visible=\"1\"/></zone></site></sitelist>");
  std::vector<UnicodeString> names;
  for (Integer i = 0; i < A->PanelCount(); ++i) names.push_back(A->Panels(i)->Name());
  // Sorting makes the check about which panels were placed, not their tab order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, c.Panels);
}

// After the rename, "frmMain.P3" names nothing, while "frmMain.Q3" names the same panel.
void RenameP3(TComponent* AForm) { AForm->FindComponent(u"P3")->SetName(u"Q3"); }

// The cases run as follows. "FRMMAIN.p3" still finds P3. P4, made during the read, is found. Q3 is
// found under its new name. The old name P3 finds nothing, as does the freed P3, so only P1 and P2
// are placed.
INSTANTIATE_TEST_SUITE_P(
    Events, IdsReadInTurn,
    ::testing::Values(TIdCase{"CaseIgnored", nullptr, u"FRMMAIN.p3", {u"P1", u"P2", u"P3"}},
                      TIdCase{"PanelAdded",
                              [](TComponent* AForm) { (new TQZTDockPanel(AForm))->SetName(u"P4"); },
                              u"frmMain.P4",
                              {u"P1", u"P2", u"P4"}},
                      TIdCase{"PanelRenamedNewName", RenameP3, u"frmMain.Q3", {u"P1", u"P2", u"Q3"}},
                      TIdCase{"PanelRenamedOldName", RenameP3, u"frmMain.P3", {u"P1", u"P2"}},
                      TIdCase{"PanelFreed",
                              [](TComponent* AForm) { delete AForm->FindComponent(u"P3"); },
                              u"frmMain.P3",
                              {u"P1", u"P2"}}),
    [](const auto& AInfo) { return std::string(AInfo.param.Name); });

TEST_F(DockManagerTest, ADockedSiteNamingNoSiteIsSkippedWithItsZones) {
  DockPanels({"P1", "P2"});
  const std::string before = Snapshot(A);
  // The first site's id names a panel, not a site, and the second's names nothing. Both are
  // skipped together with their zones, so P2 stays where it was.
  Load(kHead +
       "<sitelist><site id=\"frmMain.P1\"><zone kind=\"PANEL\" id=\"frmMain.P2\"/></site><site id=\"frmMain.none\">"
       "<zone kind=\"PANEL\" id=\"frmMain.P2\"/></site><application/></sitelist>");
  EXPECT_EQ(Snapshot(A), before);
}

}  // namespace
}  // namespace kestrane::sitetest

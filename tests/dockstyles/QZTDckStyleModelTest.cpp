/*
 * Tests the dock style registry, its styles and the element sets bound to them. Each fixture test
 * gets its own TQZTDockStyles with TQZTProbeSet defined, and feeds it TMemSource objects that pair
 * an XML description with a bitmap sheet. A style is read at once by Add or at its first GetByName
 * after AddLazy, and its elements are built from the description. A set binds with SetStyle, takes
 * its element pointers from that style and reports each change through OnChange. The tests also
 * cover failed loads and reloads, saving, file pairs and theme changes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "dockstyles/QZTDckStyleElems.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/SafeWrite.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "tests/dockstyles/StyleTestKit.h"

namespace kestrane {

// Same tag "Probe" as styletest::TQZTProbeElem, another class.
namespace dup {
// Its derived element name is "Probe", the same as styletest::TQZTProbeElem's, which is what makes
// DuplicateElementNames throw.
class TQZTProbeElem : public TQZTStyleElem {
  KESTRANE_STYLE_ELEM(TQZTProbeElem, TQZTStyleElem)

 public:
  using TQZTStyleElem::TQZTStyleElem;
  TQZTElemState* Normal() { return GetState(0); }
};
// An element set whose only purpose is to be passed to DefineElements after TQZTProbeSet and be
// refused.
class TQZTDupSet : public TQZTElemSet {
  KESTRANE_CLASS(TQZTDupSet, TQZTElemSet)

 public:
  TQZTDupSet() = default;
  TQZTProbeElem* Probe() const { return FProbe; }
  void SetProbe(TQZTProbeElem* V) { FProbe = V; }

 private:
  TQZTProbeElem* FProbe = nullptr;
};
// The published Probe property ties this set to dup::TQZTProbeElem, so DefineElements meets a
// second element named Probe.
KESTRANE_PUBLISH(TQZTDupSet, Prop(u"Probe", &TQZTDupSet::Probe, &TQZTDupSet::SetProbe))
}  // namespace dup

namespace {

using styletest::TMemSource;
using styletest::TQZTProbeElem;
using styletest::TQZTProbeSet;

// Extra is a node no defined element reads, so it must survive a save. Size 7 and the
// theme-relative TextColor "Accent" are what the tests check after loading.
const char* kXml =
    "<?xml version=\"1.0\"?>\n<Style><Extra Keep=\"1\"/>"
    "<Probe Size=\"7\" TextColor=\"Accent\"><Normal LayerType=\"Color\" Color=\"clRed\"/></Probe></Style>";

// Column 0 holds a half-transparent pixel and the other columns an opaque one, so a test can check
// premultiplication on both.
std::vector<Byte> Sheet() {
  std::unique_ptr<TBitmap> b(styletest::MakeSheet(4, 2, [](Integer x, Integer) {
    return x == 0 ? 0x803264C8u : 0xFF102030u;  // (blue 200, green 100, red 50, alpha 128), then opaque
  }));
  return styletest::BmpBytes(b.get());
}

// Each test works on a private registry rather than the global DockStyles(), so styles and element
// definitions never leak between tests.
class ModelTest : public ::testing::Test {
 protected:
  // SetStyle refuses a set class that was never defined (see ElementSetBindingAndNotification), so
  // the probe set is defined before any test binds one.
  void SetUp() override { FReg.DefineElements(TQZTProbeSet::StaticClass()); }
  // Returns an owning raw pointer. Where AddLazy is given true, the tests hand it over without a
  // unique_ptr; everywhere else the test keeps it alive itself.
  TMemSource* NewSource(const std::string& AXml = kXml) { return new TMemSource(AXml, Sheet()); }

  TQZTDockStyles FReg;
};

// A name is the class name without "TQZT" and without a trailing "Elem": TQZTStyleElem gives
// "Style", while TQZTProbeSet lacks the suffix and keeps "ProbeSet".
TEST_F(ModelTest, ElementNames) {
  EXPECT_EQ(TQZTStyleElem::GetName(TQZTProbeElem::StaticClass()), u"Probe");
  EXPECT_EQ(TQZTProbeElem::StaticClass()->GetName(), u"Probe");
  EXPECT_EQ(TQZTStyleElem::GetName(TQZTProbeSet::StaticClass()), u"ProbeSet");  // no suffix: kept
  EXPECT_EQ(TQZTStyleElem::GetName(TQZTStyleElem::StaticClass()), u"Style");
}

// AddLazy reads nothing. The first case-insensitive lookup loads the source once and returns the
// style under its registered spelling, and later lookups reuse it. An unknown name throws from
// GetByName but only returns false from TryGetByName.
TEST_F(ModelTest, LazyLoadOnceByNameIgnoringCase) {
  std::unique_ptr<TMemSource> src(NewSource());
  FReg.AddLazy(u"VS2012Dark", src.get(), false);
  EXPECT_EQ(src->Loads, 0);
  TQZTDockStyle* s = FReg.GetByName(u"vs2012dark");
  EXPECT_EQ(s->Name(), u"VS2012Dark");
  EXPECT_EQ(src->Loads, 1);
  EXPECT_EQ(FReg.GetByName(u"VS2012DARK"), s);
  EXPECT_EQ(src->Loads, 1);
  EXPECT_TRUE(s->State().Contains(dssValid));
  auto* probe = s->Elem<TQZTProbeElem>();
  EXPECT_EQ(probe->Size(), 7);
  EXPECT_EQ(probe->GetColor(0), GetAccentColor());
  try {
    FReg.GetByName(u"Nope");
    ADD_FAILURE();
  } catch (const EQZTDockStyles& e) {
    EXPECT_EQ(e.Message(), u"Style \"Nope\" is not found");
  }
  TQZTDockStyle* none;
  EXPECT_FALSE(FReg.TryGetByName(u"Nope", none));
}

// An element reads the first node named exactly after it; a later node of
// that name, and one spelt in another case, stay in the description.
TEST_F(ModelTest, AnElementReadsTheFirstNodeOfItsExactName) {
  // The description holds a lowercase probe, a comment, Probe 7, Extra and Probe 9. Only Probe 7
  // is read, and that node is the one taken out of the description.
  std::unique_ptr<TMemSource> src(
      NewSource("<?xml version=\"1.0\"?>\n<Style><probe Size=\"3\"/><!-- c --><Probe Size=\"7\"/><Extra/>"
                "<Probe Size=\"9\"/></Style>"));
  TQZTDockStyle* s = FReg.Add(u"A", src.get());
  EXPECT_EQ(s->Elem<TQZTProbeElem>()->Size(), 7);
  std::vector<UnicodeString> left;
  IPtr<IQZTXmlNodeList> kids = s->Xml()->DocumentElement()->ChildNodes();
  // The comment node is a child too, so only element nodes are collected.
  for (Integer i = 0; i < kids->Count(); ++i)
    if (kids->Item(i)->NodeType() == QZT_ELEMENT_NODE)
      left.push_back(kids->Item(i)->NodeName() + u":" + kids->Item(i)->GetAttr(u"Size"));
  EXPECT_EQ(left, (std::vector<UnicodeString>{u"probe:3", u"Extra:", u"Probe:9"}));
}

TEST_F(ModelTest, MasterIsPremultiplied) {
  // Add loads at once, so the source may be destroyed at the end of this statement.
  TQZTDockStyle* s = FReg.Add(u"S", std::unique_ptr<TMemSource>(NewSource()).get());
  TQZTBuffer* m = s->GetMaster();
  ASSERT_EQ(m->Width(), 4);
  // Premultiplying by alpha 128/255 turns blue 200, green 100, red 50 into 100, 50, 25. The opaque
  // pixel is left unchanged.
  EXPECT_EQ(m->ScanLine(0)[0], 0x80193264u);  // (100, 50, 25, 128)
  EXPECT_EQ(m->ScanLine(0)[1], 0xFF102030u);
  // A 24-bit sheet keeps its colours with alpha 255.
  std::unique_ptr<TBitmap> b24(new TBitmap(2, 1, pf24bit));
  auto* row = static_cast<Byte*>(b24->ScanLine(0));
  // A 24-bit row is stored blue, green, red, so this pixel is the same colour as the sheet's first
  // pixel but without any alpha.
  row[0] = 200, row[1] = 100, row[2] = 50;
  s->SetBitmap(b24.get());
  // The master is only read back after Changed, once the new bitmap is in place.
  s->Changed();
  EXPECT_EQ(s->GetMaster()->ScanLine(0)[0], 0xFF3264C8u);
}

// Until a style is registered as default, both default accessors throw. Register records only a
// name and a resource, so nonexistent resources are accepted here.
TEST_F(ModelTest, RegistrationAndDefaults) {
  EXPECT_THROW(FReg.DefaultStyle(), EQZTDockStyles);
  EXPECT_THROW(FReg.DefaultRegSource(), EQZTDockStyles);
  FReg.Register(u"A", u"KESTRANE_TEST_NO_SUCH", false);
  FReg.Register(u"B", u"KESTRANE_TEST_NO_SUCH_B", true);
  EXPECT_EQ(FReg.Count(), 2);
  try {
    // A second default is refused, and the counts below show nothing was added.
    FReg.Register(u"C", u"X", true);
    ADD_FAILURE();
  } catch (const EQZTDockStyles& e) {
    EXPECT_EQ(e.Message(), u"Duplicate default style.");
  }
  EXPECT_EQ(FReg.Count(), 2);
  EXPECT_EQ(FReg.RegSourceCount(), 2);
  EXPECT_EQ(FReg.DefaultRegSource()->Name(), u"B");
  // Nothing was read yet; the missing resource shows at the first lookup, and again at the next.
  EXPECT_THROW(FReg.GetByName(u"a"), EResNotFound);
  EXPECT_THROW(FReg.GetByName(u"a"), EResNotFound);
}

// Redefining the same set class is ignored. A different class that brings an element with a name
// already taken throws.
TEST_F(ModelTest, DuplicateElementNames) {
  FReg.DefineElements(TQZTProbeSet::StaticClass());  // again: nothing
  EXPECT_EQ(FReg.DefinedElems().Count(), 1);
  try {
    FReg.DefineElements(dup::TQZTDupSet::StaticClass());
    ADD_FAILURE();
  } catch (const EQZTDockStyles& e) {
    EXPECT_EQ(e.Message(), u"Duplicate element name Probe.");
  }
}

TEST_F(ModelTest, ElementSetBindingAndNotification) {
  auto* src = NewSource();
  // Here the registry is given the source (true), so no unique_ptr holds it.
  FReg.AddLazy(u"A", src, true);
  TQZTDockStyle* a = FReg.GetByName(u"A");
  TQZTDockStyle* b = FReg.Add(u"B", std::unique_ptr<TMemSource>(NewSource()).get());
  TQZTProbeSet set;
  std::vector<TQZTElemSetChanges> seen;
  set.SetOnChange([&](TObject*, TQZTElemSetChanges c) { seen.push_back(c); });
  // Binding to a loaded style sends one notification with all three kinds of change.
  set.SetStyle(a);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], (TQZTElemSetChanges{escProps, escBitmap, escReloaded}));
  EXPECT_EQ(set.Probe(), a->Elem<TQZTProbeElem>());
  set.SetStyle(a);  // the same style: no change
  EXPECT_EQ(seen.size(), 1u);
  // Switching to another style is the second notification, so after b->Changed three have arrived.
  set.SetStyle(b);
  EXPECT_EQ(set.Probe(), b->Elem<TQZTProbeElem>());
  // Changed reports what happened since the last one.
  b->Changed();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2], (TQZTElemSetChanges{escProps, escBitmap, escReloaded}));
  b->Changed();
  EXPECT_EQ(seen[3], (TQZTElemSetChanges{escProps}));
  // An undefined set class is refused.
  styletest::TQZTUndefinedSet other;
  try {
    other.SetStyle(a);
    ADD_FAILURE();
  } catch (const EQZTDockStyles& e) {
    EXPECT_EQ(e.Message(),
              u"Element set TQZTUndefinedSet is not defined. Element set classes should be registered using "
              u"DockStyles.DefineElements method call in its unit initialization clause.");
  }
}

// Uses the global registry, where VS2005 and VS2012 are registered and VS2012 is the default. A
// nil style binds the default and reports a full change, and a second nil finds it already bound
// and stays silent.
TEST(QZTElemSet, NilStyleMeansTheDefaultStyle) {
  TQZTDockElems set;
  std::vector<TQZTElemSetChanges> seen;
  set.SetOnChange([&](TObject*, TQZTElemSetChanges c) { seen.push_back(c); });
  set.SetStyle(DockStyles()->GetByName(u"VS2005"));
  set.SetStyle(nullptr);
  EXPECT_EQ(set.Style(), DockStyles()->DefaultStyle());
  EXPECT_EQ(set.Style()->Name(), u"VS2012");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1], (TQZTElemSetChanges{escProps, escBitmap, escReloaded}));
  EXPECT_NE(set.SiteBack(), nullptr);
  set.SetStyle(nullptr);
  EXPECT_EQ(seen.size(), 2u);
}

// A set destroyed while bound must have left its style, or this Changed would run the freed set's
// handler. Deleting a style unbinds its sets and clears their elements.
TEST_F(ModelTest, FreedSetLeavesItsStyleAndFreedStyleUnbindsSets) {
  TQZTDockStyle* a = FReg.Add(u"A", std::unique_ptr<TMemSource>(NewSource()).get());
  {
    TQZTProbeSet set;
    set.SetOnChange([](TObject*, TQZTElemSetChanges) {});
    set.SetStyle(a);
  }
  a->Changed();  // would call the freed set
  TQZTProbeSet set;
  set.SetStyle(a);
  delete a;
  EXPECT_EQ(set.Style(), nullptr);
  EXPECT_EQ(set.Probe(), nullptr);
}

TEST_F(ModelTest, FailedLoadThenRetry) {
  std::unique_ptr<TMemSource> src(NewSource());
  // Only the first load fails, so the second lookup can succeed.
  src->FailLoads = 1;
  TQZTDockStyle* s = FReg.AddLazy(u"A", src.get(), false);
  TQZTProbeSet set;
  // A style added without a source has no elements, so the set gets nil.
  set.SetStyle(FReg.Add(u"Other"));  // an empty style: bound, but no elements
  EXPECT_EQ(set.Probe(), nullptr);
  // After a failed load the style is neither valid nor loading, so the next lookup tries again,
  // and Loads counts both attempts.
  EXPECT_THROW(FReg.GetByName(u"A"), EStreamError);
  EXPECT_FALSE(s->State().Contains(dssValid));
  EXPECT_FALSE(s->State().Contains(dssLoading));
  EXPECT_EQ(FReg.GetByName(u"A"), s);
  EXPECT_EQ(src->Loads, 2);
  set.SetStyle(s);
  EXPECT_NE(set.Probe(), nullptr);
}

TEST_F(ModelTest, InvalidReloadKeepsThePreviousStyle) {
  TQZTDockStyle* s = FReg.Add(u"A", std::unique_ptr<TMemSource>(NewSource()).get());
  TQZTProbeSet set;
  set.SetStyle(s);
  TQZTProbeElem* before = set.Probe();
  ASSERT_EQ(before->Size(), 7);
  // Each description is broken in a different way and each must throw. The set keeps the same
  // element object at Size 7 and the style stays valid, so a reload takes effect only when it
  // fully succeeds.
  for (const char* bad :
       {"<Style><Probe Size=\"x\"/></Style>", "<Style><Probe><Normal LayerType=\"Gradient\"/></Probe></Style>",
        "<Style><Probe", "<Style><Probe Colr=\"1\"/></Style>",
        "<Style><Probe><Normal LayerType=\"Tile\" Region=\"64,30,36666,34\"/></Probe></Style>"}) {
    std::unique_ptr<TMemSource> src(NewSource(bad));
    EXPECT_ANY_THROW(s->Load(src.get())) << bad;
    EXPECT_EQ(set.Probe(), before) << bad;
    EXPECT_EQ(set.Probe()->Size(), 7);
    EXPECT_TRUE(s->State().Contains(dssValid));
  }
  // A broken first load leaves the style failed and its sets with nothing.
  std::unique_ptr<TMemSource> src(NewSource("<Style><Probe Size=\"x\"/></Style>"));
  // With nothing to fall back on, a bad first load throws from Add, or from the first lookup for a
  // lazy style.
  EXPECT_THROW(FReg.Add(u"B", src.get()), EQZTDockStyles);
  TQZTDockStyle* lazy = FReg.AddLazy(u"C", NewSource("<Style><Probe Size=\"x\"/></Style>"), true);
  EXPECT_THROW(FReg.GetByName(u"C"), EQZTDockStyles);
  EXPECT_FALSE(lazy->State().Contains(dssValid));
}

// With a bad sheet and a bad element both, the sheet's fault is the one
// reported; either way the style keeps what it had.
TEST_F(ModelTest, ASheetFaultComesBeforeAnElementFault) {
  TQZTDockStyle* s = FReg.Add(u"A", std::unique_ptr<TMemSource>(NewSource()).get());
  TQZTProbeSet set;
  set.SetStyle(s);
  TQZTProbeElem* before = set.Probe();
  // Returns the message of whatever Load throws, or a marker when nothing is thrown.
  auto messageOf = [&](TMemSource& ASource) -> UnicodeString {
    try {
      s->Load(&ASource);
    } catch (const Exception& e) {
      return e.Message();
    }
    return u"(no error)";
  };
  // A three-byte sheet and a bad Size together: the message must not name the element, showing the
  // sheet is checked first.
  TMemSource badBoth("<Style><Probe Size=\"x\"/></Style>", {Byte('B'), Byte('M'), Byte(0)});
  const UnicodeString sheetFault = messageOf(badBoth);
  EXPECT_NE(sheetFault, u"(no error)");
  EXPECT_EQ(sheetFault.find(u"TQZTProbeElem"), UnicodeString::npos) << StringToUtf8(sheetFault);
  TMemSource badElems("<Style><Probe Size=\"x\"/></Style>", Sheet());
  // With a good sheet, the element fault is reported as class, property and value.
  EXPECT_EQ(messageOf(badElems), u"TQZTProbeElem.Size: 'x' is not a valid integer value");
  EXPECT_EQ(set.Probe(), before);
  EXPECT_EQ(set.Probe()->Size(), 7);
  EXPECT_TRUE(s->State().Contains(dssValid));
}

// Save writes to the source without changing the in-memory description. Unknown nodes come first,
// and a theme-relative colour is written as its present value.
TEST_F(ModelTest, SaveKeepsUnknownNodesFirstAndTheDescriptionUnchanged) {
  TQZTDockStyle* s = FReg.Add(u"A", std::unique_ptr<TMemSource>(NewSource()).get());
  UnicodeString before = s->Xml()->XML();
  TMemSource out("", {});
  s->Save(&out);
  EXPECT_EQ(s->Xml()->XML(), before);
  IPtr<IQZTXmlDocument> doc = QZTCreateXmlDocument();
  doc->LoadXML(Utf8ToString(out.SavedXml));
  IPtr<IQZTXmlNodeList> kids = doc->DocumentElement()->ChildNodes();
  ASSERT_EQ(kids->Count(), 2);
  EXPECT_EQ(kids->Item(0)->NodeName(), u"Extra");
  EXPECT_EQ(kids->Item(1)->NodeName(), u"Probe");
  EXPECT_EQ(kids->Item(1)->GetAttr(u"Size"), u"7");
  // Colours are saved by value.
  EXPECT_EQ(kids->Item(1)->GetAttr(u"TextColor"), ColorToString(GetAccentColor()));

  // Neither a failing stream nor a read-only resource source may alter the description.
  out.FailSave = true;
  EXPECT_THROW(s->Save(&out), EStreamError);
  EXPECT_EQ(s->Xml()->XML(), before);
  TQZTResourceSource res(u"X");
  try {
    s->Save(&res);
    ADD_FAILURE();
  } catch (const EQZTDockStyles& e) {
    EXPECT_EQ(e.Message(), u"Can't write to a read-only resource style source.");
  }
  EXPECT_EQ(s->Xml()->XML(), before);
}

TEST_F(ModelTest, FilePairRoundTrip) {
  namespace fs = std::filesystem;
  // The process id keeps concurrent runs out of each other's directory.
  fs::path dir = fs::temp_directory_path() / ("kestrane_style_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  UnicodeString base = Utf8ToString((dir / "mine.style").string());
  TQZTDockStyle* s = FReg.Add(u"A", std::unique_ptr<TMemSource>(NewSource()).get());
  // The ".style" extension is replaced, giving an XML and a BMP file. The temporary file used
  // while writing is gone once the save finishes.
  s->SaveToFile(base);
  EXPECT_TRUE(fs::exists(dir / "mine.xml"));
  EXPECT_TRUE(fs::exists(dir / "mine.bmp"));
  EXPECT_FALSE(fs::exists(dir / "mine.xml.tmp~"));
  TQZTDockStyle* t = FReg.Add(u"B");
  t->LoadFromFile(base);
  EXPECT_EQ(t->Elem<TQZTProbeElem>()->Size(), 7);
  EXPECT_EQ(t->GetMaster()->ScanLine(0)[0], 0x80193264u);
  // A save that fails between its two renames leaves both old files, and no
  // temporary beside them.
  auto slurp = [&](const char* name) {
    std::ifstream in(dir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::ofstream(dir / "mine.xml", std::ios::binary) << "old xml";
  std::ofstream(dir / "mine.bmp", std::ios::binary) << "old bmp";
  // Makes a rename fail partway through the save. Resetting the hook afterwards lets the next save
  // succeed.
  testing_hooks::FailSafeWriteRenameAt(1);
  EXPECT_THROW(t->SaveToFile(base), EFCreateError);
  testing_hooks::FailSafeWriteRenameAt(-1);
  EXPECT_EQ(slurp("mine.xml"), "old xml");
  EXPECT_EQ(slurp("mine.bmp"), "old bmp");
  // Only the two old files remain, with no temporary left beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
  t->SaveToFile(base);
  EXPECT_NE(slurp("mine.xml"), "old xml");
  // A pair that does not exist fails to load with a stream error.
  EXPECT_THROW(t->LoadFromFile(Utf8ToString((dir / "none.style").string())), EStreamError);
  fs::remove_all(dir);
}

TEST_F(ModelTest, CheckVclStyleFollowsTheThemeName) {
  TQZTDockStyle* s = FReg.Add(u"A", std::unique_ptr<TMemSource>(NewSource()).get());
  TQZTProbeSet set;
  set.SetStyle(s);
  Integer changes = 0;
  set.SetOnChange([&](TObject*, TQZTElemSetChanges) { ++changes; });
  // The first check notifies once, and a second check under the same theme does nothing. A theme
  // under another name notifies again.
  FReg.CheckVclStyle();
  EXPECT_EQ(changes, 1);
  FReg.CheckVclStyle();
  EXPECT_EQ(changes, 1);
  struct TDark : TQZTThemeColors {
    bool IsCustomStyleActive() const override { return true; }
    UnicodeString Name() const override { return u"Dark"; }
  } dark;
  SetActiveThemeColors(&dark);
  FReg.CheckVclStyle();
  // The local theme object must be removed before it goes out of scope.
  SetActiveThemeColors(nullptr);
  EXPECT_EQ(changes, 2);
}

TEST_F(ModelTest, LazyCollectionsOfStatesMarginsColours) {
  TQZTDockStyle* s = FReg.Add(u"A");
  TQZTProbeElem e(s);
  // Asking for state 3 creates states 0 to 3, so the list holds four. Asking for state 1 adds none
  // and state 3 keeps its object.
  TQZTElemState* s3 = e.GetState(3);
  Integer n = 0;
  for (TQZTElemState* p = e.States(); p; p = p->FNext) ++n;
  EXPECT_EQ(n, 4);
  e.GetState(1);
  n = 0;
  for (TQZTElemState* p = e.States(); p; p = p->FNext) ++n;
  EXPECT_EQ(n, 4);
  EXPECT_EQ(e.GetState(3), s3);
  // A colour never set reads as 0, while negative indices fail an assertion.
  EXPECT_EQ(e.GetColor(5), 0);
  EXPECT_THROW(e.GetState(-1), EAssertionFailed);
  EXPECT_THROW(e.GetMargins(-1), EAssertionFailed);
  // An empty style has no elements for its sets.
  TQZTProbeSet set;
  set.SetStyle(s);
  EXPECT_EQ(set.Probe(), nullptr);
}

TEST_F(ModelTest, PaintingWithAFailedStyleDrawsNothing) {
  TQZTDockStyle* s = FReg.Add(u"Empty");
  TQZTProbeElem e(s);
  // The empty style has no sheet, so the layer's region refers to nothing.
  auto* l = e.GetState(0)->Add<TQZTStretchLayer>();
  l->Region()->SetRect(TRect(0, 0, 8, 8));
  TQZTBuffer target(10, 10, bf32bit);
  e.GetState(0)->Draw(target.Canvas(), TRect(0, 0, 10, 10));
  // Drawing leaves the state's opacity at roEmpty.
  EXPECT_EQ(e.GetState(0)->Opacity(), roEmpty);
}

}  // namespace
}  // namespace kestrane

// The zone tree's structure: insertion by drop code in every space mode,
// removal, normalisation, the flat document space, document-area masks,
// and the guards against bad input and runaway depth.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/docking/ZoneTestKit.h"

namespace kestrane::zonetest {
namespace {

// The defaults match the fake site's own, so a case that gives no setup runs on a site without a
// manager, with tabbed documents and with the space on.
struct TSiteSetup {
  bool Manager = false;
  bool TabbedDocs = true;
  bool UseSpace = true;
};

class ZoneTree : public ::testing::Test {
 protected:
  // Hold is set before reading and ReadTree puts it back as it found it, so after Use no layout
  // pass runs until a test clears Hold.
  void Use(const std::string& ATree, TSiteSetup ASetup = {}) {
    Site.Manager = ASetup.Manager;
    Site.TabbedDocs = ASetup.TabbedDocs;
    Site.Space = ASetup.UseSpace;
    Site.Hold = true;
    ReadTree(Site, ATree);
    // The ASSERT ends only this helper, so the calling test goes on after a failed check.
    ASSERT_EQ(CheckTree(Site, false), "") << ATree;
  }
  // Always inserts the panel named "x" with a 120 by 90 size; a second call in one test moves that
  // same panel, since AddPanel reuses it.
  void Insert(const std::string& ATarget, Integer ACode, Integer AIndex = -1, bool ASelect = false) {
    TDockTask t;
    t.Zone = ZoneAt(Site, ATarget);
    t.Align = ACode;
    t.Index = AIndex;
    t.SelectPage = ASelect;
    t.Width = 120;
    t.Height = 90;
    Site.Tree->InsertPanel(Site.AddPanel("x"), t);
    EXPECT_EQ(CheckTree(Site, false), "");
  }
  // Checks with ANormalized set, so everything NormalizeZones must bring about is tested after
  // each call.
  void Normalize() {
    Site.Tree->NormalizeZones();
    EXPECT_EQ(CheckTree(Site, true), "");
  }
  TFakeSite Site;
};

TEST_F(ZoneTree, TextFormReadsAndWritesBack) {
  // Each text reads into the site and writes back unchanged, covering leaf roots, an empty space
  // root, marks on leaves and containers, and nested groups.
  for (const char* s : {"H[T*[a,b],V[c,d]]", "a", "_*", "V[a!,H#[b,_],T[c]]", "T*[A,H[B,C],V[D,E]]"}) {
    Use(s);
    EXPECT_EQ(TreeText(Site), s);
  }
  EXPECT_THROW(ReadTree(Site, "H[a"), EQZTDockZones);
  EXPECT_THROW(ReadTree(Site, "H[a]]"), EQZTDockZones);
}

// Runs before any Use, so it sees the tree exactly as the site's constructor made it.
TEST_F(ZoneTree, NewTreeIsAnEmptyRootThatIsTheSpace) {
  EXPECT_EQ(TreeText(Site), "_*");
  EXPECT_EQ(Site.Tree->Space(), Site.Tree->Root());
  EXPECT_TRUE(Site.Tree->Root()->IsEmptySpace());
}

// --- Every drop code against every kind of parent --------------------------------------

struct TInsertCase {
  // One drop onto a zone named by caption or path, with the tree expected right after the
  // insertion and after normalising.
  const char* Tree;
  const char* Target;
  Integer Code;
  const char* Raw;         // right after InsertPanel
  const char* Normalized;  // after NormalizeZones
  TSiteSetup Setup = {};
};

class ZoneInsert : public ZoneTree, public ::testing::WithParamInterface<TInsertCase> {};

// Checking Raw before Normalize separates what InsertPanel builds from what normalisation changes;
// the two differ only in some cases involving the space.
TEST_P(ZoneInsert, GivesTheTree) {
  const TInsertCase& c = GetParam();
  Use(c.Tree, c.Setup);
  Insert(c.Target, c.Code);
  EXPECT_EQ(TreeText(Site), c.Raw);
  Normalize();
  EXPECT_EQ(TreeText(Site), c.Normalized);
}

// Manager on, tabbed documents off, space on: the checker skips its flat-space rule for such a
// site.
const TSiteSetup kNoTabbedDocs{true, false, true};
// No manager, tabbed documents on, space off.
const TSiteSetup kNoUseSpace{false, true, false};

// The same drop on the root of "H[a,b]" gives "V[x,H*[a,b]]" with the space on, and normalising
// then wraps a and b in tab groups; with kNoUseSpace the old root carries no space mark and
// nothing is wrapped.
INSTANTIATE_TEST_SUITE_P(
    DropCodes, ZoneInsert,
    ::testing::Values(
        // Outside the document space (no space zone): a matching parent takes the new zone
        // before or after its target; otherwise the target becomes the container.
        TInsertCase{"H[a,b]", "a", 0, "H[T[a,x],b]", "H[T[a,x],b]"},
        TInsertCase{"H[a,b]", "a", 1, "H[V[x,a],b]", "H[V[x,a],b]"},
        TInsertCase{"H[a,b]", "a", 2, "H[V[a,x],b]", "H[V[a,x],b]"},
        TInsertCase{"H[a,b]", "a", 3, "H[x,a,b]", "H[x,a,b]"}, TInsertCase{"H[a,b]", "a", 4, "H[a,x,b]", "H[a,x,b]"},
        TInsertCase{"H[a,b]", "a", 5, "H[T[x,a],b]", "H[T[x,a],b]"},
        TInsertCase{"H[a,b]", "a", 6, "H[T[a,x],b]", "H[T[a,x],b]"},
        TInsertCase{"H[a,b]", "a", 7, "H[V[x,a],b]", "H[V[x,a],b]"},
        TInsertCase{"H[a,b]", "a", 8, "H[V[a,x],b]", "H[V[a,x],b]"},
        TInsertCase{"H[a,b]", "b", 9, "H[a,x,b]", "H[a,x,b]"}, TInsertCase{"H[a,b]", "b", 10, "H[a,b,x]", "H[a,b,x]"},
        TInsertCase{"V[a,b]", "b", 1, "V[a,x,b]", "V[a,x,b]"}, TInsertCase{"V[a,b]", "b", 2, "V[a,b,x]", "V[a,b,x]"},
        TInsertCase{"V[a,b]", "a", 3, "V[H[x,a],b]", "V[H[x,a],b]"},
        TInsertCase{"V[a,b]", "a", 4, "V[H[a,x],b]", "V[H[a,x],b]"},
        TInsertCase{"T[a,b]", "a", 0, "T[a,x,b]", "T[a,x,b]"}, TInsertCase{"T[a,b]", "b", 5, "T[x,a,b]", "T[x,a,b]"},
        TInsertCase{"T[a,b]", "b", 6, "T[a,b,x]", "T[a,b,x]"},
        TInsertCase{"T[a,b]", "a", 3, "T[H[x,a],b]", "T[H[x,a],b]"},
        // The root as target: its own kind appends or prepends, another kind wraps its content.
        TInsertCase{"H[a,b]", "", 3, "H[x,a,b]", "H[x,a,b]"}, TInsertCase{"H[a,b]", "", 4, "H[a,b,x]", "H[a,b,x]"},
        TInsertCase{"H[a,b]", "", 1, "V[x,H*[a,b]]", "V[x,H*[T[a],T[b]]]"},
        TInsertCase{"H[a,b]", "", 1, "V[x,H[a,b]]", "V[x,H[a,b]]", kNoUseSpace},
        // Space mode 1: the first panel of a new site; alTop beside the space in its parent.
        TInsertCase{"_*", "", 5, "T[x,_*]", "T*[x]"},
        TInsertCase{"V[c,T*[a,b]]", "1", 1, "V[c,x,T*[a,b]]", "V[c,x,T*[a,b]]"},
        TInsertCase{"V[c,T*[a,b]]", "1", 2, "V[c,T*[a,b],x]", "V[c,T*[a,b],x]"},
        TInsertCase{"H[c,T*[a,b]]", "1", 0, "H[c,T*[a,b,x]]", "H[c,T*[a,b,x]]"},
        TInsertCase{"H[c,T*[a,b]]", "1", 5, "H[c,T*[x,a,b]]", "H[c,T*[x,a,b]]"},
        // Space mode 0: the document-space sides split the space itself and wrap the panel.
        TInsertCase{"T*[a,b]", "", 7, "V*[T[x],T[a,b]]", "V*[T[x],T[a,b]]"},
        TInsertCase{"T*[a,b]", "", 8, "V*[T[a,b],T[x]]", "V*[T[a,b],T[x]]"},
        TInsertCase{"T*[a,b]", "", 9, "H*[T[x],T[a,b]]", "H*[T[x],T[a,b]]"},
        TInsertCase{"V[c,T*[a,b]]", "1", 10, "V[c,H*[T[a,b],T[x]]]", "V[c,H*[T[a,b],T[x]]]"},
        TInsertCase{"H*[T[a],T[b]]", "", 9, "H*[T[x],T[a],T[b]]", "H*[T[x],T[a],T[b]]"},
        TInsertCase{"H*[T[a],T[b]]", "", 7, "V*[T[x],H[T[a],T[b]]]", "V*[T[x],T[a,b]]"},
        // Mode 2 inside the document space: the new split is flattened into the group.
        TInsertCase{"H[c,T*[a,b]]", "a", 3, "H[c,T*[H[x,a],b]]", "H[c,T*[x,a,b]]"},
        TInsertCase{"H[c,H*[T[a],T[b]]]", "1.0", 4, "H[c,H*[T[a],T[x],T[b]]]", "H[c,H*[T[a],T[x],T[b]]]"},
        // Without tabbed documents nothing is wrapped or flattened.
        TInsertCase{"T*[a,b]", "", 7, "V*[x,T[a,b]]", "V*[x,T[a,b]]", kNoTabbedDocs},
        TInsertCase{"H[c,T*[a,b]]", "a", 3, "H[c,T*[H[x,a],b]]", "H[c,T*[H[x,a],b]]", kNoTabbedDocs}));

// Index 99 is past the two pages and lands last, -7 lands first; the new page is selected only
// when SelectPage is asked for.
TEST_F(ZoneTree, ExplicitIndexIsClampedAndSelectionIsSet) {
  Use("T[a,b]");
  Insert("a", 0, 99, true);
  EXPECT_EQ(TreeText(Site), "T[a,b,x]");
  EXPECT_EQ(Site.Tree->Root()->SelectedPage(), Site.Panel("x")->Zone());
  Use("T[a,b]");
  Insert("a", 0, -7);
  EXPECT_EQ(TreeText(Site), "T[x,a,b]");
  EXPECT_EQ(Site.Tree->Root()->SelectedPage(), nullptr);
}

// A negative index inserts first, like any index below the range; without
// an index a zone is appended.
TEST_F(ZoneTree, AddZoneClampsANegativeIndexToTheFront) {
  Use("H[a,b,c]");
  TQZTDockZone* root = Site.Tree->Root();
  // Moving c to -1 puts it first and returns 0; the fresh empty zone at -5 also goes first;
  // appending a, which leaves its old place, returns 3 in the four-child list "H[_,c,b,a]".
  EXPECT_EQ(root->AddZone(ZoneAt(Site, "c"), -1), 0);
  EXPECT_EQ(TreeText(Site), "H[c,a,b]");
  EXPECT_EQ(root->AddZone(std::make_unique<TQZTDockZone>(Site.Tree.get()), -5), 0);
  EXPECT_TRUE(root->Zones(0)->IsEmpty());
  EXPECT_EQ(root->AddZone(ZoneAt(Site, "a")), 3);
  EXPECT_EQ(TreeText(Site), "H[_,c,b,a]");
}

// Ids find the zones of the tree only: not one held apart, not a freed one.
TEST_F(ZoneTree, IdsFindOnlyTheZonesOfTheTree) {
  // FindZoneById finds a zone only while it is in the tree, and 0 finds none.
  Use("H[a,V[b,c]]");
  TQZTDockZone* root = Site.Tree->Root();
  TQZTDockZone* c = ZoneAt(Site, "c");
  EXPECT_EQ(Site.Tree->FindZoneById(root->Id()), root);
  EXPECT_EQ(Site.Tree->FindZoneById(c->Id()), c);
  auto apart = std::make_unique<TQZTDockZone>(Site.Tree.get());
  EXPECT_EQ(Site.Tree->FindZoneById(apart->Id()), nullptr);
  const uint64_t added = apart->Id();
  TQZTDockZone* v = c->Parent();
  v->AddZone(std::move(apart));
  EXPECT_EQ(Site.Tree->FindZoneById(added), v->Zones(2));
  const uint64_t vId = v->Id(), cId = c->Id();
  // Freeing the V zone also frees its child c, so neither id is found afterwards.
  root->FreeChild(v);
  EXPECT_EQ(Site.Tree->FindZoneById(vId), nullptr);
  EXPECT_EQ(Site.Tree->FindZoneById(cId), nullptr);
  EXPECT_EQ(Site.Tree->FindZoneById(0), nullptr);
}

// The zone made by the drop is marked Inserting and takes the task's 120 by 90 size with a zero
// coefficient.
TEST_F(ZoneTree, NewZoneCarriesTheRequestedSize) {
  Use("H[a,b]");
  Insert("a", 4);
  TQZTDockZone* x = Site.Panel("x")->Zone();
  EXPECT_TRUE(x->Inserting());
  EXPECT_EQ(x->Width(), 120);
  EXPECT_EQ(x->Height(), 90);
  EXPECT_EQ(x->DSize(), 0);
}

// a's zone is 300 by 200 when code 1 wraps it as "V[x,a]"; the zone holding a keeps that rect and
// gets coefficient 1.
TEST_F(ZoneTree, ContentMovedAsideGetsFullCoefficientAndTheTargetsSize) {
  Use("H[a,b]");
  Site.Tree->Root()->Zones(0)->InitSize(300, 200);
  Insert("a", 1);
  TQZTDockZone* moved = ZoneAt(Site, "a");
  EXPECT_EQ(moved->DSize(), 1.0);
  EXPECT_EQ(moved->Bounds(), Rect(0, 0, 300, 200));
}

// --- Mended: an emptied container, bad drop codes, runaway depth ----------------------

TEST_F(ZoneTree, InsertingIntoAContainerLeftWithoutChildrenAppends) {
  // Clear keeps the root's kind but leaves it with no children; codes 0 and 5 are tried on a tab
  // root, 3 and 4 on a horizontal one, and each appends x as the only child.
  for (Integer code : {0, 3, 4, 5}) {
    Use(code == 0 || code == 5 ? "T[a,b]" : "H[a,b]");
    Site.Tree->Clear();
    Insert("", code);
    EXPECT_EQ(TreeText(Site), code == 0 || code == 5 ? "T[x]" : "H[x]") << code;
  }
}

TEST_F(ZoneTree, DropCodeOutsideTheTablesIsRefusedAndChangesNothing) {
  Use("H[a,b]");
  // -1, 11 and 255 lie outside 0 to 10, the codes used by the drop table; both InsertPanel and
  // GetInsertingRect throw, and the tree text is unchanged.
  for (Integer code : {-1, 11, 255}) {
    TDockTask t;
    t.Zone = ZoneAt(Site, "a");
    t.Align = code;
    EXPECT_THROW(Site.Tree->InsertPanel(Site.AddPanel("x"), t), EQZTDockZones);
    EXPECT_THROW(Site.Tree->GetInsertingRect(ZoneAt(Site, "a"), code, nullptr), EQZTDockZones);
    EXPECT_EQ(TreeText(Site), "H[a,b]");
  }
  EXPECT_THROW(DropContainerKind(11), EQZTDockZones);
}

// The target is the root of a second site's tree, so the drop is refused.
TEST_F(ZoneTree, TargetOfAnotherTreeIsRefused) {
  TFakeSite other;
  Use("H[a,b]");
  TDockTask t;
  t.Zone = other.Tree->Root();
  t.Align = alLeft;
  EXPECT_THROW(Site.Tree->InsertPanel(Site.AddPanel("x"), t), EQZTDockZones);
}

TEST_F(ZoneTree, CoefficientThatIsNotAFiniteShareIsTakenAsNone) {
  Use("H[a,b]");
  TQZTDockZone* a = ZoneAt(Site, "a");
  // NaN, infinity and a negative share are each stored as 0, while 0.25 is kept as given.
  for (double v : {std::nan(""), std::numeric_limits<double>::infinity(), -0.5}) {
    a->SetDSize(v);
    EXPECT_EQ(a->DSize(), 0) << v;
  }
  a->SetDSize(0.25);
  EXPECT_EQ(a->DSize(), 0.25);
}

// The limit holds at the same depth however a zone got there: added level
// by level, or in a branch moved under a deeper zone after its depth was known.
TEST_F(ZoneTree, NestingLimitHoldsAtTheSameDepthAfterMoves) {
  // Builds one chain to the deepest allowed zone, then moves a two-level branch under it to show
  // that a moved subtree counts its own height.
  Use("H[a,b]");
  TQZTDockZoneTree* tree = Site.Tree.get();
  auto make = [&] { return std::make_unique<TQZTDockZone>(tree); };
  auto tooDeep = [&](TQZTDockZone* AParent) {
    try {
      AParent->AddZone(make());
    } catch (const EQZTDockZones& e) {
      return StringToUtf8(e.Message()) == "Zone tree too deep (more than " + std::to_string(kMaxZoneDepth) + " levels)";
    }
    return false;
  };
  const Integer deepest = kMaxZoneDepth - 1;
  std::vector<TQZTDockZone*> chain{tree->Root()};  // chain[d] lies at depth d
  for (Integer d = 1; d <= deepest; ++d) {
    chain.back()->AddZone(make());
    chain.push_back(chain.back()->Zones(chain.back()->ZoneCount() - 1));
  }
  // chain[deepest] sits at depth kMaxZoneDepth - 1; adding below it throws with the exact message
  // and leaves it without children.
  EXPECT_TRUE(tooDeep(chain[size_t(deepest)]));
  EXPECT_EQ(chain[size_t(deepest)]->ZoneCount(), 0);

  // A branch near the top, its depths asked for by a first add there.
  tree->Root()->AddZone(make());
  TQZTDockZone* branch = tree->Root()->Zones(tree->Root()->ZoneCount() - 1);
  branch->AddZone(make());
  TQZTDockZone* inner = branch->Zones(0);
  inner->AddZone(make());
  TQZTDockZone* leaf = inner->Zones(0);
  const uint64_t leafId = leaf->Id();
  // Under chain[deepest - 2] the branch would sit at deepest - 1, inner at deepest and leaf one
  // level beyond the deepest allowed depth, so the move is refused and the branch stays under the
  // root.
  EXPECT_THROW(chain[size_t(deepest - 2)]->AddZone(branch), EQZTDockZones);  // the branch is two levels high
  EXPECT_EQ(branch->Parent(), tree->Root());
  // One level higher, leaf lands exactly at deepest: the move succeeds, leaf can take no child,
  // inner can still take a second one, and leaf keeps its id.
  chain[size_t(deepest - 3)]->AddZone(branch);
  EXPECT_EQ(branch->Parent(), chain[size_t(deepest - 3)]);
  EXPECT_TRUE(tooDeep(leaf));
  inner->AddZone(make());
  EXPECT_EQ(inner->ZoneCount(), 2);
  EXPECT_EQ(tree->FindZoneById(leafId), leaf);
}

TEST_F(ZoneTree, TreeDeeperThanTheLimitIsRefusedWithAClearError) {
  Use("_*");
  // With the space off and the root made proportional, the root is no space zone, so every drop
  // follows the rules for zones outside the document space.
  Site.Space = false;
  Site.Tree->Root()->SetResizeKind(zrkProportional);
  std::string target = "";
  Integer made = 0;
  try {
    for (Integer i = 0; i < kMaxZoneDepth; ++i) {
      TDockTask t;
      // Each new panel drops onto the previous one, alternating the two codes so that each
      // insertion nests one split inside the last.
      t.Zone = i == 0 ? Site.Tree->Root() : Site.Panel("p" + std::to_string(i - 1))->Zone();
      t.Align = i % 2 ? alTop : alLeft;
      Site.Tree->InsertPanel(Site.AddPanel("p" + std::to_string(i)), t);
      ++made;
    }
    FAIL() << "no limit";
  } catch (const EQZTDockZones& e) {
    EXPECT_NE(StringToUtf8(e.Message()).find("too deep"), std::string::npos);
  }
  // Only asks that a fair share of the limit was placed before the refusal, not an exact count.
  EXPECT_GT(made, kMaxZoneDepth / 2 - 2);
  EXPECT_EQ(CheckTree(Site, false), "");
  // The deepest tree allowed still lays out and paints.
  Site.Hold = false;
  Site.Tree->UpdateLayout(nullptr);
  TQZTBuffer buf(800, 600, bf32bit);
  Site.Tree->Paint(buf.Canvas());
  TQZTDockSiteHitTest h;
  Site.Tree->GetHitTest(Point(799, 599), h);
  EXPECT_EQ(CheckTree(Site, true), "");
}

TEST_F(ZoneTree, AddingAZoneIntoItsOwnSubtreeIsRefused) {
  Use("H[a,V[b,c]]");
  TQZTDockZone* v = ZoneAt(Site, "1");
  // b's parent is the V zone itself, so both calls try to make V its own child; both throw and the
  // text is unchanged.
  EXPECT_THROW(ZoneAt(Site, "b")->Parent()->AddZone(v), EQZTDockZones);
  EXPECT_THROW(v->AddZone(v), EQZTDockZones);
  EXPECT_EQ(TreeText(Site), "H[a,V[b,c]]");
}

// ExactSet fills the empty leaf, but the root, which has children, is refused; after Clear the
// same root has none and becomes y's leaf.
TEST_F(ZoneTree, ExactSetOnlyIntoAZoneWithoutChildren) {
  Use("H[a,_]");
  TDockTask t;
  t.Zone = ZoneAt(Site, "1");
  t.ExactSet = true;
  Site.Tree->InsertPanel(Site.AddPanel("x"), t);
  EXPECT_EQ(TreeText(Site), "H[a,x]");
  t.Zone = Site.Tree->Root();
  EXPECT_THROW(Site.Tree->InsertPanel(Site.AddPanel("y"), t), EQZTDockZones);
  // A container emptied by Clear is an empty zone: it becomes the panel's leaf.
  Site.Tree->Clear();
  Site.Tree->InsertPanel(Site.AddPanel("y"), t);
  EXPECT_EQ(TreeText(Site), "y");
  EXPECT_EQ(CheckTree(Site, false), "");
}

// --- Removal and normalisation -------------------------------------------------------

struct TNormalizeCase {
  const char* Tree;
  std::vector<const char*> Remove;
  const char* Normalized;
  TSiteSetup Setup = {};
};

class ZoneNormalize : public ZoneTree, public ::testing::WithParamInterface<TNormalizeCase> {};

// Each removal must leave a valid tree before normalising; then two passes must give the same
// text.
TEST_P(ZoneNormalize, GivesTheTree) {
  const TNormalizeCase& c = GetParam();
  Use(c.Tree, c.Setup);
  for (const char* p : c.Remove) {
    Site.Tree->RemovePanel(Site.Panel(p));
    EXPECT_EQ(CheckTree(Site, false), "");
  }
  Normalize();
  EXPECT_EQ(TreeText(Site), c.Normalized);
  // A second pass changes nothing.
  Normalize();
  EXPECT_EQ(TreeText(Site), c.Normalized);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZoneNormalize,
    ::testing::Values(TNormalizeCase{"T[x,_*]", {}, "T*[x]"}, TNormalizeCase{"T[a,_*]", {}, "T*[a]"},
                      TNormalizeCase{"H[c,T*[s],V[T[a,b],d]]", {"a", "b"}, "H[c,T*[s],d]"},
                      TNormalizeCase{"H[c,T*[s]]", {"s"}, "H[c,_*]"}, TNormalizeCase{"H[c,T*[s]]", {"c", "s"}, "_*"},
                      TNormalizeCase{"H[a,b]", {"a", "b"}, "_"},
                      TNormalizeCase{"T*[A,H[B,C],V[D,E]]", {}, "T*[A,B,C,D,E]"},
                      TNormalizeCase{"H*[a,V[b,c]]", {}, "H*[T[a],T[b,c]]"}, TNormalizeCase{"H[V[a],b]", {}, "H[a,b]"},
                      TNormalizeCase{"H[H[a,b],c]", {}, "H[H[a,b],c]"}, TNormalizeCase{"H[T[a],b]", {}, "H[a,b]"},
                      TNormalizeCase{"H[a*,b]", {}, "H[T*[a],b]"}, TNormalizeCase{"V[H[T[a,_],_],b]", {}, "V[a,b]"},
                      TNormalizeCase{"V[a!,H[_,V[b]]]", {}, "V[a!,b]"},
                      TNormalizeCase{"H[c,V*[T[a],T[b]]]", {"a"}, "H[c,T*[b]]"},
                      TNormalizeCase{"T*[A,H[B,C]]", {}, "T*[A,H[B,C]]", kNoTabbedDocs}));

// Flattening moves B to E straight into the space group; each comes out with coefficient 1 and the
// group's 400 by 300 rect.
TEST_F(ZoneTree, FlattenedPagesGetFullCoefficientAndTheGroupsBounds) {
  Use("T*[A,H[B,C],V[D,E]]");
  Site.Tree->Root()->InitSize(400, 300);
  Normalize();
  for (const char* p : {"B", "C", "D", "E"}) {
    EXPECT_EQ(ZoneAt(Site, p)->DSize(), 1.0) << p;
    EXPECT_EQ(ZoneAt(Site, p)->Bounds(), Rect(0, 0, 400, 300)) << p;
  }
}

// A panel of another site's tree is ignored; removing a's own panel leaves an empty leaf in its
// place until normalisation.
TEST_F(ZoneTree, RemovePanelOfAnotherTreeDoesNothing) {
  TFakeSite other;
  ReadTree(other, "H[a,b]");
  Use("H[a,b]");
  Site.Tree->RemovePanel(other.Panel("a"));
  EXPECT_EQ(ZoneText(other.Tree->Root()), "H[a,b]");
  Site.Tree->RemovePanel(Site.Panel("a"));
  EXPECT_EQ(TreeText(Site), "H[_,b]");
}

// Inserting a panel that already has a zone moves it, so its old zone becomes "_" and its link
// follows the new one.
TEST_F(ZoneTree, MovingAPanelToAnotherZoneEmptiesTheOldOne) {
  Use("H[a,_]");
  TDockTask t;
  t.Zone = ZoneAt(Site, "1");
  t.ExactSet = true;
  Site.Tree->InsertPanel(Site.Panel("a"), t);
  EXPECT_EQ(TreeText(Site), "H[_,a]");
  EXPECT_EQ(Site.Panel("a")->Zone(), ZoneAt(Site, "1"));
}

// --- Document host and its guide areas -------------------------------------------------

struct TMaskCase {
  // A zone of a tree, named by caption or path, and the guide-area mask expected for it.
  const char* Tree;
  const char* Zone;
  Integer Mask;  // -1: no host
  TSiteSetup Setup = {};
};

class ZoneDocsMask : public ZoneTree, public ::testing::WithParamInterface<TMaskCase> {};

// TabbedDocsInfo and TabbedDocsHost must agree, and any host reports the tree's space as its main
// zone.
TEST_P(ZoneDocsMask, GivesTheAreas) {
  const TMaskCase& c = GetParam();
  Use(c.Tree, c.Setup);
  TQZTTabbedDocsInfo info;
  TQZTDockZone* z = ZoneAt(Site, c.Zone);
  bool host = z->TabbedDocsInfo(info);
  EXPECT_EQ(host, c.Mask >= 0);
  EXPECT_EQ(z->TabbedDocsHost(), c.Mask >= 0);
  if (host) {
    EXPECT_EQ(info.AreasMask, c.Mask);
    EXPECT_EQ(info.MainZone, Site.Tree->Space());
  }
}

// Each expected mask is 0x7FFF with bits cleared: the first group keeps 0x0010, the last keeps
// 0x0040 and the middle one loses both; zones outside the space, a space that is a leaf or holds a
// split, and a site without tabbed documents have no host.
INSTANTIATE_TEST_SUITE_P(Cases, ZoneDocsMask,
                         ::testing::Values(TMaskCase{"H*[T[a],T[b],T[c]]", "b", 0x7FFF & ~0x0A00 & ~0x0010 & ~0x0040},
                                           TMaskCase{"H*[T[a],T[b],T[c]]", "a", 0x7FFF & ~0x0A00 & ~0x0040},
                                           TMaskCase{"H*[T[a],T[b],T[c]]", "c", 0x7FFF & ~0x0A00 & ~0x0010},
                                           TMaskCase{"H*[T[a],T[b],T[c]]", "", 0x7FFF & ~0x0A00},
                                           TMaskCase{"V*[T[a],T[b]]", "a", 0x7FFF & ~0x0500 & ~0x0080},
                                           TMaskCase{"V*[T[a],T[b]]", "b", 0x7FFF & ~0x0500 & ~0x0020},
                                           TMaskCase{"T*[a,b]", "b", 0x7FFF}, TMaskCase{"H[c,_*]", "1", 0x70FF},
                                           TMaskCase{"H[c,T*[a]]", "c", -1}, TMaskCase{"H[a*,b]", "a", -1},
                                           TMaskCase{"H*[T[a],V[b,c]]", "b", -1},
                                           TMaskCase{"T*[a,b]", "a", -1, kNoTabbedDocs}));

// --- Per-zone setters ------------------------------------------------------------------

TEST_F(ZoneTree, ResizeKindMovesTheSpaceRoleAndSwitchesUseSpaceOn) {
  // With Hold cleared, making a the space runs one fired layout pass, switches UseSpace on and
  // wraps a in a new tab group that takes the space role.
  Use("H[a,b]", kNoUseSpace);
  TQZTDockZone* a = ZoneAt(Site, "a");
  Site.Hold = false;
  Integer changes = Site.Changes;
  a->SetResizeKind(zrkSpace);
  EXPECT_EQ(TreeText(Site), "H[T*[a],b]");
  EXPECT_TRUE(Site.UseSpace());
  EXPECT_EQ(Site.Tree->Space(), ZoneAt(Site, "a")->Parent());  // the pass wrapped it as a document group
  EXPECT_EQ(Site.Changes, changes + 1);
  TQZTDockZone* b = ZoneAt(Site, "b");
  b->SetResizeKind(zrkFixed);
  EXPECT_EQ(b->ResizeKind(), zrkFixed);
  changes = Site.Changes;
  // Setting the kind b already has runs no layout pass.
  b->SetResizeKind(zrkFixed);
  EXPECT_EQ(Site.Changes, changes);  // unchanged: no relayout
  // Making the space proportional drops the space role, and the text then shows "H[a,b#]" with the
  // group around a gone.
  Site.Tree->Space()->SetResizeKind(zrkProportional);
  EXPECT_EQ(Site.Tree->Space(), nullptr);
  EXPECT_EQ(TreeText(Site), "H[a,b#]");
}

TEST_F(ZoneTree, SettersRelayoutOnlyOnChange) {
  Use("H[a,b,c]");
  Site.Hold = false;
  Site.Tree->UpdateLayout(nullptr);
  TQZTDockZone* a = ZoneAt(Site, "a");
  Integer changes = Site.Changes;
  // Setting the current width, auto-hide state or index changes nothing and runs no layout pass.
  a->SetWidth(a->Width());
  a->SetAutoHide(false);
  a->SetIndex(0);
  EXPECT_EQ(Site.Changes, changes);
  a->SetIndex(2);
  EXPECT_EQ(TreeText(Site), "H[b,c,a]");
  EXPECT_EQ(Site.Changes, changes + 1);
  // Index 3 is beyond the three children and throws, as does asking a leaf for a child.
  EXPECT_THROW(a->SetIndex(3), EListError);
  EXPECT_THROW(Site.Tree->Root()->Zones(3), EListError);
  EXPECT_THROW(a->Zones(0), EListError);
}

TEST_F(ZoneTree, SelectingAZoneThatIsNotAChildIsIgnored) {
  Use("H[T[a,b],c]");
  Site.Hold = false;
  TQZTDockZone* group = ZoneAt(Site, "0");
  Integer changes = Site.Changes;
  // c is no child of the group, so the call is ignored without a pass; b is a child and becomes
  // the selection.
  group->SetSelectedPage(ZoneAt(Site, "c"));
  EXPECT_EQ(Site.Changes, changes);
  group->SetSelectedPage(ZoneAt(Site, "b"));
  EXPECT_EQ(group->SelectedPage(), ZoneAt(Site, "b"));
}

TEST_F(ZoneTree, ChildrenSizesApplyToSequencesOnly) {
  Use("H[a,b,c]");
  Site.Hold = false;
  // The client is 906 wide for the three-child split; the first size, 100, becomes a's width.
  Site.Client = Rect(0, 0, 906, 400);
  Site.Tree->UpdateLayout(nullptr);
  Site.Tree->Root()->SetChildrenSizes({100, 0, -5, 400});
  EXPECT_EQ(ZoneAt(Site, "a")->Width(), 100);
  // An empty list leaves the widths as they were.
  Site.Tree->Root()->SetChildrenSizes({});
  EXPECT_EQ(ZoneAt(Site, "a")->Width(), 100);
  Use("T[a,b]");
  // On a tab group the sizes do not mark the page as inserting.
  Site.Tree->Root()->SetChildrenSizes({50});
  EXPECT_FALSE(ZoneAt(Site, "a")->Inserting());
}

TEST_F(ZoneTree, DestroyedZonesAreForgottenByTreeAndSite) {
  Use("H[T[a,b],c*]");
  TQZTDockZone* group = ZoneAt(Site, "0");
  // Hot and drag tabs point into the group before it is freed, so freeing it must clear both.
  Site.Tree->SetHotTab(group, 1, false);
  Site.Tree->SetDragTab(group, {0, nullptr}, false);
  TQZTDockZone* c = ZoneAt(Site, "c");
  // Freeing the group reports it to the site through ZoneDestroying and unlinks its panels.
  Site.Tree->Root()->FreeChild(group);
  EXPECT_EQ(Site.Tree->HotTabZone(), nullptr);
  EXPECT_EQ(Site.Tree->DragTabZone(), nullptr);
  EXPECT_TRUE(Site.Destroyed.count(group));
  EXPECT_EQ(Site.Panel("a")->Zone(), nullptr);
  // c carries the space mark, so freeing it leaves the tree without a space.
  Site.Tree->Root()->FreeChild(c);
  EXPECT_EQ(Site.Tree->Space(), nullptr);
  EXPECT_EQ(CheckTree(Site, false), "");
}

TEST_F(ZoneTree, QueriesFollowTheTree) {
  Use("H[T![a,b],V[c,T*[d]]]");
  // c is hidden, so its leaf has no visible content though it still counts among the panel zones
  // when hidden ones are included.
  Site.Panel("c")->Visible = false;
  TQZTDockZone* right = ZoneAt(Site, "1");
  EXPECT_TRUE(right->ContainSpace());
  EXPECT_FALSE(ZoneAt(Site, "0")->ContainSpace());
  EXPECT_TRUE(right->ContainsPanel(Site.Panel("d")));
  EXPECT_FALSE(right->ContainsPanel(Site.Panel("a")));
  EXPECT_FALSE(ZoneAt(Site, "c")->ContainsVisibleContent());
  EXPECT_TRUE(ZoneAt(Site, "c")->HasPanelZones(false));
  EXPECT_FALSE(ZoneAt(Site, "c")->HasPanelZones(true));
  std::vector<TQZTDockZone*> zones;
  // With true the visible leaves a, b and d come in tree order; the hidden c is left out.
  Site.Tree->Root()->GetPanelZones(true, zones);
  ASSERT_EQ(zones.size(), 3u);
  EXPECT_EQ(zones[0], ZoneAt(Site, "a"));
  EXPECT_EQ(zones[2], ZoneAt(Site, "d"));
  EXPECT_EQ(StringToUtf8(ZoneAt(Site, "1.1")->Caption()), "d");
  // A split has no caption of its own; a leaf takes its panel's.
  EXPECT_EQ(StringToUtf8(right->Caption()), "");
  // Auto-hide sides are known only after a layout pass, so Hold is cleared first.
  Site.Hold = false;
  Site.Tree->UpdateLayout(nullptr);
  EXPECT_TRUE(ZoneAt(Site, "a")->IsAutoHidden());
  EXPECT_EQ(ZoneAt(Site, "0")->AutoHideSide(), alLeft);
  EXPECT_FALSE(ZoneAt(Site, "0")->ContainsVisibleContent());
}

}  // namespace
}  // namespace kestrane::zonetest

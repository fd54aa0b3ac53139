// The zone tree's structure: zones, insertion by drop code, removal,
// normalisation and the flat document space.

#include "docking/QZTDckZones.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/SysUtils.h"

namespace kestrane {

namespace {

// Container kind and insert-after value per drop code 0..10.
constexpr TQZTZoneKind kDropKinds[kDropCodeCount] = {zkTabs, zkVert, zkVert, zkHorz, zkHorz, zkTabs,
                                                     zkTabs, zkVert, zkVert, zkHorz, zkHorz};
// Each entry pairs with kDropKinds at the same code. A 1 places the new zone after its reference
// zone, a 0 before it. InsertPanel adds this value to the reference's index, and when the
// reference is picked among a container's children, 1 picks the last child and 0 the first.
constexpr Integer kDropAfter[kDropCodeCount] = {1, 0, 1, 0, 1, 1, 1, 0, 1, 0, 1};

// Every lookup in the two tables goes through this check, so a code such as -1 or kDropCodeCount
// throws EQZTDockZones instead of reading outside the arrays.
void CheckDropCode(Integer ACode) {
  if (ACode < 0 || ACode >= kDropCodeCount) throw EQZTDockZones(u"Invalid drop code (" + IntToStr(ACode) + u")");
}

// Marked noreturn so the bounds-checked accessors below can fall through to their return after
// calling it.
[[noreturn]] void ListIndexError(Integer AIndex) {
  throw EListError(u"List index out of bounds (" + IntToStr(AIndex) + u")");
}

// Always throws. Callers rely on that to stop an insertion before any zone has been moved.
void TooDeep() { throw EQZTDockZones(u"Zone tree too deep (more than " + IntToStr(kMaxZoneDepth) + u" levels)"); }

}  // namespace

// A checked lookup into kDropKinds. For example, code 3 gives zkHorz and code 5 gives zkTabs.
TQZTZoneKind DropContainerKind(Integer ACode) {
  CheckDropCode(ACode);
  return kDropKinds[ACode];
}

// A checked lookup into kDropAfter. For example, code 3 gives 0, so the new zone goes before its
// reference.
Integer DropInsertAfter(Integer ACode) {
  CheckDropCode(ACode);
  return kDropAfter[ACode];
}

// --- Zone ------------------------------------------------------------------------------

TQZTDockZone::TQZTDockZone(TQZTDockZoneTree* ATree) : FTree(ATree), FId(ATree->NextId()) {
  // Each zone gets its id from the tree and is registered by it at once. The entry is erased again
  // in the tree's ZoneDestroying, which the destructor calls.
  ATree->FZonesById.emplace(FId, this);
}

// Delegates first so the zone is registered before SetPanel links the panel and the zone to each
// other.
TQZTDockZone::TQZTDockZone(TQZTDockZoneTree* ATree, IQZTZonePanel* APanel) : TQZTDockZone(ATree) { SetPanel(APanel); }

// Order matters. The tree and site first drop every reference they hold to this zone. Then the
// children are destroyed, each repeating these steps. Last, the panel's back link is cleared.
TQZTDockZone::~TQZTDockZone() {
  FTree->ZoneDestroying(this);
  ClearZones();
  SetPanel(nullptr);
}

// Linear search of the parent's list. Gives -1 for the root, for a detached zone, or when this
// zone is not found in the list.
Integer TQZTDockZone::Index() const {
  if (!FParent) return -1;
  const auto& z = FParent->FZones;
  for (size_t i = 0; i < z.size(); ++i)
    if (z[i].get() == this) return Integer(i);
  return -1;
}

// Moves this zone within its parent's list and fires a full layout. The root does nothing, and a
// target outside 0..count-1 throws. With children A,B,C, calling B.SetIndex(0) removes B to leave
// A,C, then inserts it at 0 to give B,A,C. Depths do not change, so FShape is left alone.
void TQZTDockZone::SetIndex(Integer AValue) {
  if (!FParent) return;
  Integer old = Index();
  if (old == AValue) return;
  auto& z = FParent->FZones;
  if (AValue < 0 || AValue >= Integer(z.size())) ListIndexError(AValue);
  std::unique_ptr<TQZTDockZone> self = std::move(z[size_t(old)]);
  z.erase(z.begin() + old);
  z.insert(z.begin() + AValue, std::move(self));
  FTree->FSite->UpdateLayout(true, nullptr);
}

// Bounds-checked: any index outside 0..ZoneCount()-1 throws EListError. The next two accessors
// return copies of their entries.
TQZTDockZone* TQZTDockZone::Zones(Integer AIndex) const {
  if (AIndex < 0 || AIndex >= ZoneCount()) ListIndexError(AIndex);
  return FZones[size_t(AIndex)].get();
}

TQZTZoneSplitterInfo TQZTDockZone::Splitters(Integer AIndex) const {
  if (AIndex < 0 || AIndex >= SplitterCount()) ListIndexError(AIndex);
  return FSplitters[size_t(AIndex)];
}

TQZTZoneTabInfo TQZTDockZone::Tabs(Integer AIndex) const {
  if (AIndex < 0 || AIndex >= TabCount()) ListIndexError(AIndex);
  return FTabs[size_t(AIndex)];
}

// Read from the placement cache, which is refilled on demand when the tree's shape has changed.
Integer TQZTDockZone::Depth() const {
  Place();
  return FPlaceDepth;
}

const TQZTDockZone* TQZTDockZone::Outermost() const {
  Place();
  return FPlaceOutermost;
}

// Caches depth and outermost zone per zone, keyed by the tree's FShape counter; every Reparent
// bumps it. An unplaced top (root or detached zone) becomes depth 0 and its own outermost, which
// FindZoneById relies on. With this zone three steps below an ancestor placed at depth 2, the loop
// assigns 5, 4 and 3 going up.
void TQZTDockZone::Place() const {
  const uint64_t shape = FTree->FShape;
  if (FPlaceShape == shape) return;
  // Up to the first ancestor still placed, then down again filling in the
  // zones passed: loads and docks ask this of deep trees for every zone.
  Integer steps = 0;
  const TQZTDockZone* z = this;
  while (z->FParent && z->FPlaceShape != shape) {
    z = z->FParent;
    ++steps;
  }
  if (z->FPlaceShape != shape) {
    z->FPlaceShape = shape;
    z->FPlaceDepth = 0;
    z->FPlaceOutermost = z;
  }
  const TQZTDockZone* outermost = z->FPlaceOutermost;
  Integer d = z->FPlaceDepth + steps;
  for (const TQZTDockZone* c = this; c != z; c = c->FParent, --d) {
    c->FPlaceShape = shape;
    c->FPlaceDepth = d;
    c->FPlaceOutermost = outermost;
  }
}

// Changes only the parent link, never the lists; callers move the owning pointer themselves.
// Bumping FShape makes every cached depth and outermost value stale at once.
void TQZTDockZone::Reparent(TQZTDockZone* AParent) {
  FParent = AParent;
  ++FTree->FShape;
}

// Counts levels below this zone: 0 for a leaf, 1 for a zone whose children are all leaves. It uses
// an explicit stack rather than recursion.
Integer TQZTDockZone::SubtreeHeight() const {
  if (FZones.empty()) return 0;
  // Iterative, so a tree built past the limit elsewhere cannot overflow here.
  Integer best = 0;
  std::vector<std::pair<const TQZTDockZone*, Integer>> stack{{this, 0}};
  while (!stack.empty()) {
    auto [z, h] = stack.back();
    stack.pop_back();
    best = std::max(best, h);
    for (const auto& c : z->FZones) stack.emplace_back(c.get(), h + 1);
  }
  return best;
}

// Takes ownership of a detached zone of the same tree; a null zone, a zone of another tree or an
// already attached zone is rejected. The zone's deepest level, Depth()+1+height, must stay at or
// below kMaxZoneDepth-1. The index is clamped, so -1 inserts first and a large value appends.
// Returns the index used. No layout is fired.
Integer TQZTDockZone::AddZone(std::unique_ptr<TQZTDockZone> AZone, Integer AIndex) {
  if (!AZone || AZone->FTree != FTree || AZone->FParent) throw EQZTDockZones(u"Zone cannot be added here");
  if (Depth() + 1 + AZone->SubtreeHeight() > kMaxZoneDepth - 1) TooDeep();
  Integer count = ZoneCount();
  Integer i = std::clamp(AIndex, Integer(0), count);
  if (AZone->FZones.empty()) {
    // A leaf moves no other zone: only its own place lapses.
    AZone->FParent = this;
    AZone->FPlaceShape = 0;
  } else {
    AZone->Reparent(this);
  }
  FZones.insert(FZones.begin() + i, std::move(AZone));
  return i;
}

// Moves an attached zone here. Adding a zone to itself or to its own descendant would cut the
// subtree loose, so the walk up from this zone refuses it. The depth is checked before detaching,
// so a throw leaves the tree unchanged.
Integer TQZTDockZone::AddZone(TQZTDockZone* AZone, Integer AIndex) {
  if (!AZone || !AZone->FParent || AZone->FTree != FTree) throw EQZTDockZones(u"Zone cannot be added here");
  for (const TQZTDockZone* z = this; z; z = z->FParent)
    if (z == AZone) throw EQZTDockZones(u"A zone cannot be added to itself or its own descendant");
  if (Depth() + 1 + AZone->SubtreeHeight() > kMaxZoneDepth - 1) TooDeep();
  return AddZone(AZone->FParent->RemoveChild(AZone), AIndex);
}

// Gives ownership back to the caller, or nullptr if AChild is not a direct child. The child is
// detached and unlinked from this zone's tab, selection and splitter state.
std::unique_ptr<TQZTDockZone> TQZTDockZone::RemoveChild(TQZTDockZone* AChild) {
  auto it = std::find_if(FZones.begin(), FZones.end(), [&](auto& z) { return z.get() == AChild; });
  if (it == FZones.end()) return nullptr;
  std::unique_ptr<TQZTDockZone> child = std::move(*it);
  FZones.erase(it);
  ForgetChild(AChild);
  return child;
}

// Clears only this parent's references to the child. The tree-level references (space zone, drag
// and hot tab zones, auto-hide lists) are dropped when the zone is destroyed.
void TQZTDockZone::ForgetChild(TQZTDockZone* AChild) {
  AChild->Reparent(nullptr);
  DeleteTab(AChild);
  if (FSelectedPage == AChild) FSelectedPage = nullptr;
  if (FScrollToTab == AChild) FScrollToTab = nullptr;
  // The splitters stay until the next pass; they must not point at a freed zone.
  for (auto& s : FSplitters) {
    if (s.ZoneA == AChild) s.ZoneA = nullptr;
    if (s.ZoneB == AChild) s.ZoneB = nullptr;
  }
}

// Destroys the child and its subtree. If AChild is not a child, reset acts on a null pointer and
// nothing happens.
void TQZTDockZone::FreeChild(TQZTDockZone* AChild) { RemoveChild(AChild).reset(); }

void TQZTDockZone::ClearZones() {
  // All at once: one by one, each removal would search and shift the list.
  std::vector<std::unique_ptr<TQZTDockZone>> children = std::move(FZones);
  // A moved-from vector is valid but its contents are unspecified, so it is cleared to be surely
  // empty before the children are destroyed.
  FZones.clear();
  FTabs.clear();
  FSplitters.clear();
  FSelectedPage = FScrollToTab = nullptr;
  for (auto& c : children) {
    // Each child is detached before its destructor runs, so its own placement no longer reaches
    // this zone.
    c->Reparent(nullptr);
    c.reset();
  }
}

// Keeps the panel-to-zone link one to one. A panel shown by another zone is first taken from that
// zone, and the old panel's back link is cleared. Passing null unlinks the current panel.
void TQZTDockZone::SetPanel(IQZTZonePanel* APanel) {
  if (APanel == FPanel) return;
  if (APanel && APanel->Zone() && APanel->Zone() != this) APanel->Zone()->SetPanel(nullptr);
  if (FPanel) FPanel->SetZone(nullptr);
  FPanel = APanel;
  if (FPanel) FPanel->SetZone(this);
}

// Refuses any kind change that would leave a zone holding both a panel and children. The tab area
// rectangles and buttons belong to the old kind's layout, so they are dropped.
void TQZTDockZone::SetKind(TQZTZoneKind AValue) {
  if (AValue == FKind) return;
  if (AValue != zkPanel && FPanel) throw EQZTDockZones(u"A zone with a panel cannot hold children");
  if (AValue == zkPanel && !FZones.empty()) throw EQZTDockZones(u"A zone with children cannot hold a panel");
  FKind = AValue;
  FTabArea = FTabsClip = TRect();
  FTabAreaBtns = {};
}

// Only stores the rectangle; no layout is fired.
void TQZTDockZone::SetBounds(const TRect& ARect) {
  FLeft = ARect.Left;
  FTop = ARect.Top;
  FWidth = ARect.Width();
  FHeight = ARect.Height();
}

// Sets the size of a zone about to be inserted. FDSize is cleared and FInserting is set, as
// SetWidth and SetHeight also do.
void TQZTDockZone::InitSize(Integer AWidth, Integer AHeight) {
  FLeft = 0;
  FTop = 0;
  FWidth = AWidth;
  FHeight = AHeight;
  FDSize = 0;
  FInserting = true;
}

void TQZTDockZone::LoadSize(Integer AWidth, Integer AHeight, double ADSize) {
  FWidth = AWidth;
  FHeight = AHeight;
  SetDSize(ADSize);
}

// Any value that is not finite or not positive becomes 0. For example, 0.25 is kept, while -1,
// infinity and NaN all give 0.
void TQZTDockZone::SetDSize(double AValue) { FDSize = std::isfinite(AValue) && AValue > 0 ? AValue : 0; }

// Accepts only null or a direct child and silently ignores anything else. Unlike SetSelectedPage,
// it sets no scroll target and fires no layout.
void TQZTDockZone::LoadSelectedPage(TQZTDockZone* AValue) {
  if (AValue && AValue->FParent != this) return;
  FSelectedPage = AValue;
}

// Each change resets FDSize and marks the zone as inserting, the same as InitSize, then lays the
// site out again. Setting the same width does nothing.
void TQZTDockZone::SetWidth(Integer AValue) {
  if (AValue == FWidth) return;
  FWidth = AValue;
  FDSize = 0;
  FInserting = true;
  FTree->FSite->UpdateLayout(true, nullptr);
}

void TQZTDockZone::SetHeight(Integer AValue) {
  if (AValue == FHeight) return;
  FHeight = AValue;
  FDSize = 0;
  FInserting = true;
  FTree->FSite->UpdateLayout(true, nullptr);
}

// This setter and the next fire a layout only when the value actually changes.
void TQZTDockZone::SetAutoHide(bool AValue) {
  if (AValue == FAutoHide) return;
  FAutoHide = AValue;
  FTree->FSite->UpdateLayout(true, nullptr);
}

void TQZTDockZone::SetFirstTab(Integer AValue) {
  if (AValue == FFirstTab) return;
  FFirstTab = AValue;
  FTree->FSite->UpdateLayout(true, nullptr);
}

// Returns early only when the page is already selected and its tab is fully in view. Otherwise it
// also becomes the scroll target for the layout. Null is allowed and clears both the selection and
// the scroll target.
void TQZTDockZone::SetSelectedPage(TQZTDockZone* AValue) {
  if (AValue == FSelectedPage && IsTabInView(AValue)) return;
  if (AValue && AValue->FParent != this) return;
  FSelectedPage = AValue;
  FScrollToTab = AValue;
  FTree->FSite->UpdateLayout(true, nullptr);
}

// Does nothing while the child's tab lies fully inside the strip. It does not check that AChild is
// a child of this zone.
void TQZTDockZone::ScrollToTab(TQZTDockZone* AChild) {
  if (IsTabInView(AChild)) return;
  FScrollToTab = AChild;
  FTree->FSite->UpdateLayout(true, nullptr);
}

// The space zone reports zrkSpace whatever FFixed holds. That is why SetResizeKind clears FFixed
// when a zone becomes the space zone.
TQZTZoneResizeKind TQZTDockZone::ResizeKind() const {
  if (FTree->FSpaceZone == this) return zrkSpace;
  return FFixed ? zrkFixed : zrkProportional;
}

// A tree has one space zone, so making this zone the space takes that role from whichever zone
// held it, and switches on the site's UseSpace. Leaving zrkSpace clears the role only if this zone
// still holds it.
void TQZTDockZone::SetResizeKind(TQZTZoneResizeKind AValue) {
  if (AValue == ResizeKind()) return;
  if (AValue == zrkSpace) {
    FFixed = false;
    FTree->FSpaceZone = this;
    if (!FTree->FSite->UseSpace()) FTree->FSite->SetUseSpace(true);
  } else {
    FFixed = AValue == zrkFixed;
    if (FTree->FSpaceZone == this) FTree->FSpaceZone = nullptr;
  }
  FTree->FSite->UpdateLayout(true, nullptr);
}

// Pairs sizes with children by position and ignores any surplus on either side. A horizontal
// container sets widths and a vertical one sets heights. With sizes {100, 0} the first child gets
// 100 and the second is skipped. One layout follows all the changes.
void TQZTDockZone::SetChildrenSizes(const std::vector<Integer>& ASizes) {
  if (FKind != zkHorz && FKind != zkVert) return;
  size_t n = std::min(ASizes.size(), FZones.size());
  for (size_t i = 0; i < n; ++i) {
    if (ASizes[i] <= 0) continue;
    TQZTDockZone* c = FZones[i].get();
    c->FDSize = 0;
    c->FInserting = true;
    (FKind == zkHorz ? c->FWidth : c->FHeight) = ASizes[i];
  }
  FTree->FSite->UpdateLayout(true, nullptr);
}

// Outside a pass, or before this zone's stamp matches the pass, the answer is true when this zone
// or any ancestor has both an auto-hide side and FAutoHide set.
bool TQZTDockZone::IsAutoHidden() const {
  // Inside a pass the answer is known once the hide sides are assigned; the
  // walk up a deep tree for every panel would cost more than the pass.
  if (FTree->FInLayout && FHiddenStamp == FTree->FPassStamp) return FHiddenAway;
  for (const TQZTDockZone* z = this; z; z = z->FParent)
    if (z->FAutoHideSide != alNone && z->FAutoHide) return true;
  return false;
}

// Acts only when this zone's panel is the one currently slid out.
void TQZTDockZone::AutoHideClose() {
  IQZTZoneSite* site = FTree->FSite;
  if (FPanel && FPanel == site->ShiftingPanel()) site->CloseShiftingPanel();
}

// True when this zone is the space zone or one of its ancestors. Without a space zone the answer
// is false.
bool TQZTDockZone::ContainSpace() const {
  for (const TQZTDockZone* z = FTree->FSpaceZone; z; z = z->FParent)
    if (z == this) return true;
  return false;
}

bool TQZTDockZone::ContainsPanel(IQZTZonePanel* APanel) const {
  if (FPanel == APanel) return true;
  for (const auto& c : FZones)
    if (c->ContainsPanel(APanel)) return true;
  return false;
}

// An auto-hidden zone counts as nothing, even with visible panels beneath it. The space zone
// counts as visible even when it is empty.
bool TQZTDockZone::ContainsVisibleContent() const {
  if (FAutoHide && FAutoHideSide != alNone) return false;
  if (FTree->FSpaceZone == this) return true;
  if (FPanel && FPanel->PanelVisible()) return true;
  for (const auto& c : FZones)
    if (c->ContainsVisibleContent()) return true;
  return false;
}

bool TQZTDockZone::HasPanelZones(bool AVisibleOnly) const {
  if (FPanel && (!AVisibleOnly || FPanel->PanelVisible())) return true;
  for (const auto& c : FZones)
    if (c->HasPanelZones(AVisibleOnly)) return true;
  return false;
}

// Appends in pre-order: this zone first, then each child's subtree in list order. AResult is not
// cleared first.
void TQZTDockZone::GetPanelZones(bool AVisibleOnly, std::vector<TQZTDockZone*>& AResult) {
  if (FPanel && (!AVisibleOnly || FPanel->PanelVisible())) AResult.push_back(this);
  for (auto& c : FZones) c->GetPanelZones(AVisibleOnly, AResult);
}

// A container with exactly one child shows that child's caption, recursively. For example, a tabs
// zone holding one panel shows that panel's caption, while two or more children give an empty
// string.
UnicodeString TQZTDockZone::Caption() const {
  if (FPanel) return FPanel->Caption();
  if (FZones.size() == 1) return FZones[0]->Caption();
  return UnicodeString();
}

// Both outputs are reset first. The result is true only for an index inside the image list, yet
// the outputs stay filled when it is false: an index of 5 with 3 images returns false with AImages
// set.
bool TQZTDockZone::GetImageParams(TQZTZoneImages*& AImages, Integer& AImageIndex) const {
  AImages = nullptr;
  AImageIndex = -1;
  if (!FPanel) return false;
  AImages = FPanel->Images();
  AImageIndex = FPanel->ImageIndex();
  return AImages && AImageIndex >= 0 && AImageIndex < AImages->Count();
}

// Walks up to the space zone. A panel zone may only climb into a tabs parent, and a tabs zone only
// into a horizontal or vertical parent. Any other step, or reaching the root first, gives null.
// For a panel in a tabs zone in a vertical space zone, the result is that vertical zone. A space
// zone that is a panel zone counts only while empty.
TQZTDockZone* TQZTDockZone::FindTabbedDocsHost() const {
  IQZTZoneSite* site = FTree->FSite;
  if (site->HasManager() && !site->UseTabbedDocs()) return nullptr;
  const TQZTDockZone* z = this;
  for (;;) {
    const TQZTDockZone* candidate = z;
    bool tabsParent = false, seqParent = false;
    switch (z->FKind) {
      case zkPanel:
        candidate = z->IsEmpty() ? z : nullptr;
        tabsParent = true;
        break;
      case zkHorz:
      case zkVert:
        break;
      case zkTabs:
        seqParent = true;
        break;
    }
    if (z == FTree->FSpaceZone) return const_cast<TQZTDockZone*>(candidate);
    const TQZTDockZone* p = z->FParent;
    if (!p) return nullptr;
    bool allowed = (tabsParent && p->FKind == zkTabs) || (seqParent && (p->FKind == zkHorz || p->FKind == zkVert));
    if (!allowed) return nullptr;
    z = p;
  }
}

// Starts from 15 set bits and clears some by the host's kind, and by whether this zone's branch is
// the host's first or last child. For a zkHorz host with three children and this branch at index
// 1: 0x7FFF & ~0x0A00 = 0x75FF, clearing 0x0010 gives 0x75EF, and clearing 0x0040 gives 0x75AF.
bool TQZTDockZone::TabbedDocsInfo(TQZTTabbedDocsInfo& AInfo) const {
  TQZTDockZone* host = FindTabbedDocsHost();
  if (!host) return false;
  AInfo.MainZone = host;
  Word mask = 0x7FFF;
  const TQZTDockZone* child = nullptr;
  for (const TQZTDockZone* z = this; z && z != host; z = z->FParent)
    if (z->FParent == host) child = z;
  auto position = [&](Word AFirst, Word ALast) {
    if (!child) return;
    if (child->Index() != 0) mask &= Word(~AFirst);
    if (child->Index() != host->ZoneCount() - 1) mask &= Word(~ALast);
  };
  switch (host->FKind) {
    case zkPanel:
      mask &= Word(~0x0F00);
      break;
    case zkHorz:
      mask &= Word(~0x0A00);
      position(0x0010, 0x0040);
      break;
    case zkVert:
      mask &= Word(~0x0500);
      position(0x0020, 0x0080);
      break;
    case zkTabs:
      break;
  }
  AInfo.AreasMask = mask;
  return true;
}

// The strip is the tab area as adjusted by the style's tab content element. A child with no tab
// entry, such as one removed since the last layout, is reported as not in view.
bool TQZTDockZone::IsTabInView(TQZTDockZone* AChild) {
  TRect strip;
  TabedArea()->TabAreaContent()->AdjustRect(FTabArea, strip);
  for (const auto& t : FTabs)
    if (t.Zone == AChild) return t.Bounds.Left >= strip.Left && t.Bounds.Right <= strip.Right;
  return false;
}

// This zone ends up holding only the source's content: its panel or its children, plus its kind,
// fixed flag, auto-hide flag and selection. The first c children, those present before the move,
// are freed afterwards. Example: Z with child S holding a,b has c=1, becomes S,a,b, then frees S
// and is left with a,b.
void TQZTDockZone::AbsorbZone(TQZTDockZone* ASource) {
  Integer c = ZoneCount();
  // Read before the move, because RemoveChild clears the source's selection as each child leaves.
  TQZTDockZone* sel = ASource->FSelectedPage;
  if (ASource->FPanel) {
    SetPanel(ASource->FPanel);
  } else {
    c = ZoneCount();
    while (!ASource->FZones.empty()) {
      TQZTDockZone* z = ASource->FZones.front().get();
      FZones.push_back(ASource->RemoveChild(z));
      // RemoveChild detached the child, so it is reparented here after being appended.
      z->Reparent(this);
    }
  }
  if (FKind != ASource->FKind) {
    FTabArea = FTabsClip = TRect();
    FTabAreaBtns = {};
  }
  FKind = ASource->FKind;
  FFixed = ASource->FFixed;
  FAutoHide = ASource->FAutoHide;
  FSelectedPage = sel;
  // The space role follows the content to its new zone.
  if (FTree->FSpaceZone == ASource) FTree->FSpaceZone = this;
  for (Integer i = 0; i < c; ++i) FreeChild(FZones.front().get());
}

// --- Tree ------------------------------------------------------------------------------

TQZTDockZoneTree::TQZTDockZoneTree(IQZTZoneSite* ASite) : FSite(ASite) {
  // The root exists for the tree's whole life and starts out as the space zone.
  FRoot = std::make_unique<TQZTDockZone>(this);
  FSpaceZone = FRoot.get();
}

// The root is destroyed in the body, before any member, so each zone's ZoneDestroying still finds
// the id map, the auto-hide lists and the site intact.
TQZTDockZoneTree::~TQZTDockZoneTree() { FRoot.reset(); }

const std::vector<TQZTDockZone*>& TQZTDockZoneTree::AutoHideZones(TAlign ASide) const {
  // Any side beyond alCustom falls back to the alNone list.
  return FAutoHideZones[ASide <= alCustom ? ASide : alNone];
}

// The root stays but loses its children and panel. Any space zone inside it is destroyed, and
// ZoneDestroying then clears FSpaceZone.
void TQZTDockZoneTree::Clear() {
  FRoot->ClearZones();
  FRoot->SetPanel(nullptr);
  ResetDragTab(false);
}

TQZTDockZone* TQZTDockZoneTree::FindZoneByClient(TObject* AClient) {
  // Null when the site knows no panel for the client, or when that panel shows in no zone.
  IQZTZonePanel* p = FSite->FindPanelByClient(AClient);
  return p ? p->Zone() : nullptr;
}

void TQZTDockZoneTree::GetUnpinnedPanelZones(TAlign ASide, bool AVisibleOnly, std::vector<TQZTDockZone*>& AResult) {
  for (TQZTDockZone* z : AutoHideZones(ASide)) z->GetPanelZones(AVisibleOnly, AResult);
}

// Ids of detached zones stay registered, but such a zone's outermost zone is not the root, so it
// is not returned.
TQZTDockZone* TQZTDockZoneTree::FindZoneById(uint64_t AId) const {
  auto it = FZonesById.find(AId);
  if (it == FZonesById.end()) return nullptr;
  // Only a zone in the tree counts, not one held apart from it.
  return it->second->Outermost() == FRoot.get() ? it->second : nullptr;
}

// Null is accepted, and a zone from another tree is ignored. Unlike SetResizeKind, this neither
// switches on UseSpace nor fires a layout.
void TQZTDockZoneTree::LoadSpace(TQZTDockZone* AZone) {
  if (AZone && AZone->FTree != this) return;
  FSpaceZone = AZone;
  if (AZone) AZone->FFixed = false;
}

void TQZTDockZoneTree::ZoneDestroying(TQZTDockZone* AZone) {
  FZonesById.erase(AZone->FId);
  // Stops at the first list holding the zone, so only one auto-hide list is cleaned.
  for (auto& list : FAutoHideZones) {
    auto it = std::find(list.begin(), list.end(), AZone);
    if (it != list.end()) {
      list.erase(it);
      break;
    }
  }
  if (FDragTabZone == AZone) FDragTabZone = nullptr;
  if (FHotTabZone == AZone) FHotTabZone = nullptr;
  if (FSpaceZone == AZone) FSpaceZone = nullptr;
  FSite->ZoneDestroying(AZone);
}

void TQZTDockZoneTree::FreeZone(TQZTDockZone* AZone) {
  // Only attached zones can be freed here, which rules out the root.
  KESTRANE_ASSERT(AZone->FParent);
  AZone->FParent->FreeChild(AZone);
}

void TQZTDockZoneTree::InsertPanel(IQZTZonePanel* APanel, const TDockTask& T) {
  // The tables below are indexed by T.Align, so it is checked first.
  CheckDropCode(T.Align);
  TQZTDockZone* Z = T.Zone ? T.Zone : FRoot.get();
  if (Z->FTree != this) throw EQZTDockZones(u"The target zone belongs to another site");
  // Sets the panel straight into Z with no new zones created. This fails only when Z has children.
  if (T.ExactSet) {
    // Only an empty zone may take a panel: a container with both would
    // hide one or the other.
    if (!Z->FZones.empty()) throw EQZTDockZones(u"A panel cannot be set into a zone with children");
    // A container left without children is an empty zone: it becomes the leaf.
    Z->SetKind(zkPanel);
    Z->SetPanel(APanel);
    return;
  }
  // The deepest new zone lies three levels below Z, and taking over Z's
  // content pushes Z's subtree down one level. One level stays spare for
  // the document space's flattening, which wraps a zone before it lifts
  // its pages.
  if (Z->Depth() + std::max(3, 1 + Z->SubtreeHeight()) > kMaxZoneDepth - 1) TooDeep();

  const TQZTZoneKind kind = kDropKinds[T.Align];
  const Integer after = kDropAfter[T.Align];
  // 0 means a drop code of kDropDocsTop or above onto the space zone, 1 any other drop onto it,
  // and 2 a drop onto any other zone.
  Integer mode = Z != FSpaceZone ? 2 : (T.Align >= kDropDocsTop ? 0 : 1);
  TQZTDockZone* P = Z->FParent;
  TQZTDockZone* container;
  TQZTDockZone* ref = nullptr;
  // If Z's parent already has the wanted kind, the new zone joins it beside Z. The exception is
  // mode 0, where a document drop always works inside the space zone itself.
  if (P && P->FKind == kind && mode != 0) {
    container = P;
    ref = Z;
  } else {
    container = Z;
    if (Z->FKind == kind) {
      // A container left without children (after Clear, or while layout is
      // held back) simply takes the new zone.
      if (!Z->FZones.empty()) ref = after ? Z->FZones.back().get() : Z->FZones.front().get();
    } else {
      // Otherwise Z gives its content to the new zone N and becomes a container of the wanted
      // kind, with N as its only child. Example: root R holding panel A, drop code 3, becomes
      // zkHorz with children [new leaf, N(A)].
      auto n = std::make_unique<TQZTDockZone>(this);
      TQZTDockZone* N = n.get();
      N->AbsorbZone(Z);
      N->FDSize = 1.0;
      N->SetBounds(Rect(0, 0, Z->FWidth, Z->FHeight));
      N->Reparent(Z);
      Z->FZones.push_back(std::move(n));
      if (Z->FKind != kind) {
        Z->FTabArea = Z->FTabsClip = TRect();
        Z->FTabAreaBtns = {};
      }
      Z->FKind = kind;
      ref = N;
      // AbsorbZone moved the space role to N. In mode 0 it is taken back so Z stays the space
      // zone.
      if (mode == 0)
        FSpaceZone = Z;
      else if (Z == FRoot.get() && FSite->UseSpace() && !FSpaceZone)
        FSpaceZone = N;
    }
  }
  auto leaf = std::make_unique<TQZTDockZone>(this, APanel);
  leaf->InitSize(T.Width, T.Height);
  std::unique_ptr<TQZTDockZone> inserted = std::move(leaf);
  // When the container is not a tabs zone and TabbedDocsHost() holds, the new leaf gets its own
  // tabs zone. This is the third level the depth check allows for.
  if (container->FKind != zkTabs && container->TabbedDocsHost()) {
    auto w = std::make_unique<TQZTDockZone>(this);
    w->FKind = zkTabs;
    w->InitSize(T.Width, T.Height);
    w->AddZone(std::move(inserted));
    inserted = std::move(w);
  }
  Integer index;
  // An explicit index wins, and negative values clamp to 0. Then alClient inserts first, a
  // reference zone inserts next to it, and failing both the zone goes at the end when after is 1,
  // otherwise at the front. AddZone clamps any value beyond the count.
  if (T.Index != -1)
    index = std::max(T.Index, 0);
  else if (T.Align == alClient)
    index = 0;
  else if (ref)
    index = ref->Index() + after;
  else
    index = after ? container->ZoneCount() : 0;
  TQZTDockZone* added = inserted.get();
  container->AddZone(std::move(inserted), index);
  // Only a tabs container gets a selected page; FSelectedPage is set directly, so no layout is
  // fired.
  if (container->FKind == zkTabs && T.SelectPage) container->FSelectedPage = added;
}

void TQZTDockZoneTree::RemovePanel(IQZTZonePanel* APanel) {
  if (!APanel) return;
  TQZTDockZone* z = APanel->Zone();
  // Only unlinks the panel, leaving its zone in the tree for NormalizeZone to remove.
  if (z && z->FTree == this) z->SetPanel(nullptr);
}

void TQZTDockZoneTree::NormalizeZone(TQZTDockZone* Z) {
  size_t n = Z->FZones.size();
  // Post-order: children are normalized first, so a child emptied by its own children's removal is
  // dropped below. Normalizing a child changes only that child's list, so n stays valid.
  for (size_t i = 0; i < n; ++i) NormalizeZone(Z->FZones[i].get());
  // Empty children leave in one sweep: one by one, each removal would search
  // and shift the list, which a layout of thousands of zones takes minutes over.
  std::vector<std::unique_ptr<TQZTDockZone>> empty;
  for (Integer i = Z->ZoneCount() - 1; i >= 0; --i) {
    std::unique_ptr<TQZTDockZone>& c = Z->FZones[size_t(i)];
    // A space zone sitting directly in a tabs zone hands the role up to that tabs zone, and may
    // then be dropped here once empty.
    if (c.get() == FSpaceZone && Z->FKind == zkTabs) FSpaceZone = Z;
    if (c->IsEmpty() && c.get() != FSpaceZone) empty.push_back(std::move(c));
  }
  // Removes the null slots left behind by the moves above in one pass.
  std::erase(Z->FZones, nullptr);
  for (auto& c : empty) {
    Z->ForgetChild(c.get());
    c.reset();
  }
  // A lone child is folded into Z, unless Z is a tabs zone that hosts tabbed documents. Example:
  // vertical V with [empty A, panel B] drops A, then takes B's panel and frees B.
  if (Z->FZones.size() == 1) {
    if (Z->FKind == zkTabs && Z->TabbedDocsHost()) return;
    Z->AbsorbZone(Z->FZones[0].get());
  }
  // A container left empty becomes an empty panel zone.
  if (Z->IsEmpty()) {
    if (Z->FKind != zkPanel) {
      Z->FTabArea = Z->FTabsClip = TRect();
      Z->FTabAreaBtns = {};
    }
    Z->FKind = zkPanel;
  }
}

void TQZTDockZoneTree::FlattenZone(TQZTDockZone* Z) {
  // A zone that is not a tabs zone is wrapped first, so Z becomes a tabs zone over its old
  // content. The space pointer is restored because AbsorbZone would move it to the wrapper.
  if (Z->FKind != zkTabs) {
    TQZTDockZone* saved = FSpaceZone;
    auto n = std::make_unique<TQZTDockZone>(this);
    TQZTDockZone* N = n.get();
    N->FDSize = 1.0;
    N->SetBounds(Rect(0, 0, Z->FWidth, Z->FHeight));
    N->AbsorbZone(Z);
    N->Reparent(Z);
    Z->FZones.push_back(std::move(n));
    Z->FKind = zkTabs;
    FSpaceZone = saved;
  }
  // Each container child is replaced, in place, by all its panel zones in pre-order. Example: [p1,
  // H[p2, V[p3]]] becomes [p1, p2, p3, H], then H is freed and i moves to 3.
  Integer i = 0;
  while (i < Z->ZoneCount()) {
    TQZTDockZone* c = Z->FZones[size_t(i)].get();
    if (c->FKind == zkPanel) {
      ++i;
      continue;
    }
    std::vector<TQZTDockZone*> list;
    c->GetPanelZones(false, list);
    for (size_t k = 0; k < list.size(); ++k) {
      TQZTDockZone* z = list[k];
      z->FDSize = 1.0;
      z->SetBounds(Rect(0, 0, Z->FWidth, Z->FHeight));
      // The panel zone may sit several levels down, so it is detached from its own direct parent.
      std::unique_ptr<TQZTDockZone> moved = z->FParent->RemoveChild(z);
      moved->Reparent(Z);
      Z->FZones.insert(Z->FZones.begin() + i + Integer(k), std::move(moved));
    }
    Z->FreeChild(c);
    i += Integer(list.size());
  }
}

// Normalizes the whole tree first. Then, unless the manager turns tabbed documents off, the
// document space is flattened: each child of a horizontal or vertical space zone, or else the
// space zone itself. A missing or empty space zone is left alone.
void TQZTDockZoneTree::NormalizeZones() {
  NormalizeZone(FRoot.get());
  if (FSite->HasManager() && !FSite->UseTabbedDocs()) return;
  TQZTDockZone* space = FSpaceZone;
  if (!space || space->IsEmpty()) return;
  if (space->FKind == zkHorz || space->FKind == zkVert) {
    size_t n = space->FZones.size();
    for (size_t i = 0; i < n; ++i) FlattenZone(space->FZones[i].get());
  } else {
    FlattenZone(space);
  }
}

}  // namespace kestrane

#pragma once
// The zone tree of a dock site: where every panel sits (splits and tab
// groups, one zone optionally the document space), how big everything is
// (the layout pass), how it looks (painting through the dock style) and
// what lies under a point (hit testing).
//
// Watch for: every state change ends with the site's layout pass, and the
// structure is repaired lazily by NormalizeZones at the start of that pass,
// so between passes the tree may hold empty zones and single-child splits.

#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "docking/QZTDckZoneSite.h"
#include "platform/rtl/TypInfo.h"

namespace kestrane {

KESTRANE_EXCEPTION(EQZTDockZones, Exception)

enum TQZTZoneKind : uint8_t { zkPanel, zkHorz, zkVert, zkTabs };
KESTRANE_ENUM_INFO(TQZTZoneKind, zkPanel, zkHorz, zkVert, zkTabs)
enum TQZTZoneResizeKind : uint8_t { zrkProportional, zrkFixed, zrkSpace };

class TQZTDockZone;
class TQZTDockZoneTree;

struct TQZTZoneSplitterInfo {
  TRect Bounds;
  TQZTDockZone* ZoneA = nullptr;
  TQZTDockZone* ZoneB = nullptr;
};

struct TQZTZoneTabInfo {
  TRect Bounds;
  TRect CloseBtn;
  TRect Spacer;
  TQZTDockZone* Zone = nullptr;  // nil: the placeholder of a dragged client
};

struct TQZTDragTabInfo {
  Integer ZoneIndex = -1;
  TObject* Client = nullptr;
};

struct TQZTTabbedDocsInfo {
  TQZTDockZone* MainZone = nullptr;
  Word AreasMask = 0;
};

// Drop codes: the seven TAlign values and the four document-space sides.
constexpr Integer kDropDocsTop = 7, kDropDocsBottom = 8, kDropDocsLeft = 9, kDropDocsRight = 10;
constexpr Integer kDropCodeCount = 11;
// The container kind a drop code needs and whether it inserts after its
// reference zone; a code outside 0..10 raises EQZTDockZones.
TQZTZoneKind DropContainerKind(Integer ACode);
Integer DropInsertAfter(Integer ACode);

// Deeper trees are refused with EQZTDockZones, so the recursive passes stay
// well inside the stack.
constexpr Integer kMaxZoneDepth = 1000;

class TDockTask : public TObject {
 public:
  TObject* Client = nullptr;
  TQZTDockZone* Zone = nullptr;
  bool ExactSet = false;
  Integer Align = alNone;  // a drop code 0..10
  Integer Index = -1;
  bool SelectPage = false;
  Integer Width = 0;
  Integer Height = 0;
};

class TQZTDockZone : public TObject {
 public:
  explicit TQZTDockZone(TQZTDockZoneTree* ATree);
  TQZTDockZone(TQZTDockZoneTree* ATree, IQZTZonePanel* APanel);
  ~TQZTDockZone() override;

  TQZTDockZoneTree* Tree() const { return FTree; }
  TQZTDockZone* Parent() const { return FParent; }
  Integer Index() const;
  void SetIndex(Integer AValue);
  TQZTZoneKind Kind() const { return FKind; }
  // For the layout reader, which builds zones before any pass runs; no relayout.
  void SetKind(TQZTZoneKind AValue);
  Integer ZoneCount() const { return Integer(FZones.size()); }
  TQZTDockZone* Zones(Integer AIndex) const;
  IQZTZonePanel* Panel() const { return FPanel; }
  Integer SplitterCount() const { return Integer(FSplitters.size()); }
  TQZTZoneSplitterInfo Splitters(Integer AIndex) const;
  Integer TabCount() const { return Integer(FTabs.size()); }
  TQZTZoneTabInfo Tabs(Integer AIndex) const;
  TQZTDockZone* SelectedPage() const { return FSelectedPage; }
  void SetSelectedPage(TQZTDockZone* AValue);
  Integer FirstTab() const { return FFirstTab; }
  void SetFirstTab(Integer AValue);
  double DSize() const { return FDSize; }
  bool Inserting() const { return FInserting; }
  Integer Left() const { return FLeft; }
  Integer Top() const { return FTop; }
  Integer Width() const { return FWidth; }
  void SetWidth(Integer AValue);
  Integer Height() const { return FHeight; }
  void SetHeight(Integer AValue);
  TRect Bounds() const { return kestrane::Bounds(FLeft, FTop, FWidth, FHeight); }
  bool Showing() const { return FShowing; }
  TAlign AutoHideSide() const { return FAutoHideSide; }
  bool AutoHide() const { return FAutoHide; }
  void SetAutoHide(bool AValue);
  TQZTZoneResizeKind ResizeKind() const;
  void SetResizeKind(TQZTZoneResizeKind AValue);
  TRect TabArea() const { return FTabArea; }
  TRect TabsClip() const { return FTabsClip; }
  const TQZTTabBtnAreas& TabAreaBtns() const { return FTabAreaBtns; }
  // A number unique within the tree, never reused: lets a menu find its
  // zone again after the tree changed.
  uint64_t Id() const { return FId; }

  // Inserts a new zone at AIndex, clamped to 0..ZoneCount, or appends it;
  // returns its index.
  Integer AddZone(std::unique_ptr<TQZTDockZone> AZone, Integer AIndex);
  Integer AddZone(std::unique_ptr<TQZTDockZone> AZone) { return AddZone(std::move(AZone), kAppend); }
  // Moves a child of another zone of this tree here.
  Integer AddZone(TQZTDockZone* AZone, Integer AIndex);
  Integer AddZone(TQZTDockZone* AZone) { return AddZone(AZone, kAppend); }
  void ClearZones();
  // Detaches and frees a child.
  void FreeChild(TQZTDockZone* AChild);
  void ScrollToTab(TQZTDockZone* AChild);
  void SetChildrenSizes(const std::vector<Integer>& ASizes);
  // Requested absolute size for the next pass (the layout reader's and InsertPanel's).
  void InitSize(Integer AWidth, Integer AHeight);
  // A stored extent and coefficient, as a saved layout gives them; no relayout.
  void LoadSize(Integer AWidth, Integer AHeight, double ADSize);
  // Proportional coefficient; a value that is not finite or is negative is
  // taken as 0 (no coefficient yet).
  void SetDSize(double AValue);
  // The auto-hide flag and the selected page (a child or nil) as a saved
  // layout gives them; no relayout.
  void LoadAutoHide(bool AValue) { FAutoHide = AValue; }
  void LoadSelectedPage(TQZTDockZone* AValue);

  bool IsEmpty() const { return FPanel == nullptr && FZones.empty(); }
  bool IsEmptySpace() const { return IsEmpty() && ResizeKind() == zrkSpace; }
  bool IsAutoHidden() const;
  void AutoHideClose();
  bool ContainSpace() const;
  bool ContainsPanel(IQZTZonePanel* APanel) const;
  bool ContainsVisibleContent() const;
  bool HasPanelZones(bool AVisibleOnly) const;
  void GetPanelZones(bool AVisibleOnly, std::vector<TQZTDockZone*>& AResult);
  UnicodeString Caption() const;
  bool GetImageParams(TQZTZoneImages*& AImages, Integer& AImageIndex) const;
  bool TabbedDocsHost() const { return FindTabbedDocsHost() != nullptr; }
  bool TabbedDocsInfo(TQZTTabbedDocsInfo& AInfo) const;
  bool IsTabInView(TQZTDockZone* AChild);

  // Tab metrics and state (painting).
  UnicodeString GetTabCaption(TQZTDockZone* AChild);
  bool GetTabPanel(TQZTDockZone* AChild, IQZTZonePanel*& APanel);
  bool GetTabImageParams(TQZTDockZone* AChild, TQZTZoneImages*& AImages, Integer& AIndex);
  TQZTTabBtnKinds GetTabButtons(TQZTDockZone* AChild);
  Integer GetBaseTabWidth(TQZTDockZone* AChild);
  TQZTZoneTabState GetTabState(Integer AIndex);
  TQZTTabBtnKind GetTabBtnState(Integer AIndex, bool& ADown);
  void DeleteTab(TQZTDockZone* AChild);
  void RecalcTabs();
  // The tab position for dropping AClient at APoint: -1 off the strip, 0
  // before the first tab, else the index after the tab on the left.
  Integer GetInsertingTabIndex(TPoint APoint, TObject* AClient);
  void InvalidateDocsHost(IQZTZonePanel* APanel);
  void Paint(TCanvas* ACanvas);

 private:
  // An index past every child: AddZone appends.
  static constexpr Integer kAppend = std::numeric_limits<Integer>::max();

  friend class TQZTDockZoneTree;

  void SetPanel(IQZTZonePanel* APanel);
  void SetBounds(const TRect& ARect);
  std::unique_ptr<TQZTDockZone> RemoveChild(TQZTDockZone* AChild);
  // What refers to a child that has just left FZones: its parent link, its
  // tab, the selected page, the page to scroll to, the splitters.
  void ForgetChild(TQZTDockZone* AChild);
  void AbsorbZone(TQZTDockZone* ASource);
  TQZTDockZone* FindTabbedDocsHost() const;
  Integer Depth() const;
  // The outermost ancestor: the root for a zone of the tree.
  const TQZTDockZone* Outermost() const;
  // Refreshes FPlaceDepth and FPlaceOutermost when the tree's shape changed since.
  void Place() const;
  // Links the zone under AParent (or none); a move may change the depth and
  // the outermost ancestor of a whole subtree, so every zone's cached place lapses.
  void Reparent(TQZTDockZone* AParent);
  Integer SubtreeHeight() const;
  TQZTTabedAreaBase* TabedArea() const;
  TQZTTabedAreaBtnBase* TabedAreaButton() const;
  // The state Paint first covers Bounds() with; nil when it paints nothing.
  TQZTElemState* BackState(TQZTDockElems* AElems) const;
  // A tab group's strip shows its active look (its page is the active panel).
  bool TabsActive() const;
  // Whether the showing children, with AOverRects painted in AOver, cover
  // Bounds() with opaque pixels, so that the back beneath is never seen.
  bool BackCovered(TQZTDockElems* AElems, TQZTElemState* AOver, std::vector<TRect> AOverRects) const;
  void DrawTabs(TCanvas* ACanvas, TQZTTabedAreaBase* A, TQZTTabedAreaBtnBase* T, bool AActive);
  void DrawTab(TCanvas* ACanvas, Integer AIndex, TQZTTabedAreaBase* A, TQZTTabedAreaBtnBase* T, bool AActive);
  void DrawTabAreaButtons(TCanvas* ACanvas, TQZTTabedAreaBtnBase* T, bool AActive);

  TQZTDockZoneTree* FTree;
  TQZTDockZone* FParent = nullptr;
  // Depth and outermost ancestor as of the tree's shape FPlaceShape (0: never placed).
  mutable uint64_t FPlaceShape = 0;
  mutable Integer FPlaceDepth = 0;
  mutable const TQZTDockZone* FPlaceOutermost = nullptr;
  TQZTZoneKind FKind = zkPanel;
  std::vector<std::unique_ptr<TQZTDockZone>> FZones;
  IQZTZonePanel* FPanel = nullptr;
  double FDSize = 0;
  Integer FHeight = 0, FLeft = 0, FWidth = 0, FTop = 0;
  TQZTDockZone* FSelectedPage = nullptr;
  TQZTDockZone* FScrollToTab = nullptr;
  bool FAutoHide = false;
  bool FInserting = false;
  bool FShowing = false;
  std::vector<TQZTZoneSplitterInfo> FSplitters;
  Integer FFirstTab = 0;
  std::vector<TQZTZoneTabInfo> FTabs;
  TRect FTabArea, FTabsClip;
  TQZTTabBtnAreas FTabAreaBtns{};
  bool FSeqWasHidden = false;
  TAlign FAutoHideSide = alNone;
  bool FFixed = false;
  uint64_t FId = 0;
  // Per layout pass: on the path from the space zone up (when equal to the
  // tree's pass stamp), and auto-hidden itself or through an ancestor.
  uint64_t FSpaceStamp = 0;
  uint64_t FHiddenStamp = 0;  // the pass that set FHiddenAway
  bool FHiddenAway = false;
  // ContainsVisibleContent as of this pass, worked out bottom-up once.
  bool FVisibleInPass = false;
};

// --- Sequence and tab-strip arithmetic -------------------------------------------------

enum TSeqItemKind : uint8_t { sikProportional, sikPreserveSize, sikSpace };

struct TSeqItem {
  TQZTDockZone* Data = nullptr;
  TSeqItemKind Kind = sikProportional;
  Integer Size = 0;
  double DSize = 0;
};
using TSeqItems = std::vector<TSeqItem>;

struct TTabItem {
  TQZTDockZone* Zone = nullptr;
  Integer BaseSize = 0;
  Integer Size = 0;
};
using TTabItems = std::vector<TTabItem>;

enum TCutMode : uint8_t { cmNone, cmLast, cmAll };

// Sizes one sequence on one axis; the subclasses map the axis.
class TSeqHandler : public TObject {
 public:
  static void CalcLayout(TSeqItems& AItems, Integer AZoneSize, Integer ASplitterSize);

  virtual Integer GetControlXSize(TSize AControl) = 0;
  virtual Integer GetZoneXMin(const TQZTDockZone* AZone, TQZTMargins* M) = 0;
  virtual Integer GetZoneYMin(const TQZTDockZone* AZone, TQZTMargins* M) = 0;
  virtual Integer GetZoneXSize(const TQZTDockZone* AZone, TQZTMargins* M) = 0;
  virtual Integer GetZoneYSize(const TQZTDockZone* AZone, TQZTMargins* M) = 0;
  virtual TRect GetRealRect(Integer AXMin, Integer AYMin, Integer AXSize, Integer AYSize) = 0;
  virtual void OffsetRealRect(TRect& ARect, Integer AXOffset, Integer AYOffset) = 0;
  virtual TAlign GetHideSide(bool AAfterSpace) = 0;
};

class THorzSeqHandler : public TSeqHandler {
 public:
  Integer GetControlXSize(TSize AControl) override { return AControl.cx; }
  Integer GetZoneXMin(const TQZTDockZone* AZone, TQZTMargins* M) override;
  Integer GetZoneYMin(const TQZTDockZone* AZone, TQZTMargins* M) override;
  Integer GetZoneXSize(const TQZTDockZone* AZone, TQZTMargins* M) override;
  Integer GetZoneYSize(const TQZTDockZone* AZone, TQZTMargins* M) override;
  TRect GetRealRect(Integer AXMin, Integer AYMin, Integer AXSize, Integer AYSize) override;
  void OffsetRealRect(TRect& ARect, Integer AXOffset, Integer AYOffset) override;
  TAlign GetHideSide(bool AAfterSpace) override { return AAfterSpace ? alRight : alLeft; }
};

class TVertSeqHandler : public TSeqHandler {
 public:
  Integer GetControlXSize(TSize AControl) override { return AControl.cy; }
  Integer GetZoneXMin(const TQZTDockZone* AZone, TQZTMargins* M) override;
  Integer GetZoneYMin(const TQZTDockZone* AZone, TQZTMargins* M) override;
  Integer GetZoneXSize(const TQZTDockZone* AZone, TQZTMargins* M) override;
  Integer GetZoneYSize(const TQZTDockZone* AZone, TQZTMargins* M) override;
  TRect GetRealRect(Integer AXMin, Integer AYMin, Integer AXSize, Integer AYSize) override;
  void OffsetRealRect(TRect& ARect, Integer AXOffset, Integer AYOffset) override;
  TAlign GetHideSide(bool AAfterSpace) override { return AAfterSpace ? alBottom : alTop; }
};

class TTabsHandler : public TObject {
 public:
  static std::unique_ptr<TTabsHandler> CreateHandler(TAlign ASide);
  // ACanvas is accepted and not used. A cut mode outside the three fails an assertion.
  static void CalcLayout(TCanvas* ACanvas, Integer ATabArea, Integer ASpacer, TCutMode ACutMode, TTabItems& AItems);

  virtual Integer GetXMin(const TRect& ARect) = 0;
  virtual Integer GetYMin(const TRect& ARect) = 0;
  virtual Integer GetXSize(const TRect& ARect) = 0;
  virtual Integer GetYSize(const TRect& ARect) = 0;
  virtual TRect GetRealRect(Integer AXMin, Integer AYMin, Integer AXSize, Integer AYSize) = 0;
  virtual void OffsetRealRect(TRect& ARect, Integer AXOffset, Integer AYOffset) = 0;
};

class TLRTabsHandler : public TTabsHandler {
 public:
  Integer GetXMin(const TRect& ARect) override { return ARect.Left; }
  Integer GetYMin(const TRect& ARect) override { return ARect.Top; }
  Integer GetXSize(const TRect& ARect) override { return ARect.Width(); }
  Integer GetYSize(const TRect& ARect) override { return ARect.Height(); }
  TRect GetRealRect(Integer AXMin, Integer AYMin, Integer AXSize, Integer AYSize) override {
    return Rect(AXMin, AYMin, AXMin + AXSize, AYMin + AYSize);
  }
  void OffsetRealRect(TRect& ARect, Integer AXOffset, Integer AYOffset) override;
};

class TTBTabsHandler : public TTabsHandler {
 public:
  Integer GetXMin(const TRect& ARect) override { return ARect.Top; }
  Integer GetYMin(const TRect& ARect) override { return ARect.Left; }
  Integer GetXSize(const TRect& ARect) override { return ARect.Height(); }
  Integer GetYSize(const TRect& ARect) override { return ARect.Width(); }
  TRect GetRealRect(Integer AXMin, Integer AYMin, Integer AXSize, Integer AYSize) override {
    return Rect(AYMin, AXMin, AYMin + AYSize, AXMin + AXSize);
  }
  void OffsetRealRect(TRect& ARect, Integer AXOffset, Integer AYOffset) override;
};

// --- Hit testing and the tab list ------------------------------------------------------

enum TQZTDockSiteHitKind : uint8_t { hkNone, hkZone, hkSplitter };
enum TQZTDockSiteHitZoneArea : uint8_t { hzaClient, hzaTabs };
constexpr TQZTTabBtnKind kNoTabBtn = TQZTTabBtnKind(255);

struct TQZTDockSiteHitTest {
  TQZTDockSiteHitKind Kind = hkNone;
  TQZTDockZone* Zone = nullptr;
  TQZTDockSiteHitZoneArea ZoneArea = hzaClient;
  Integer Index = -1;
  TQZTTabBtnKind TabBtn = kNoTabBtn;
};

// One entry of a tab group's tab list. It remembers zones by id, so a click
// after the tree changed acts on the tab as it is then, or on nothing.
struct TQZTTabMenuEntry {
  uint64_t TabZoneId = 0;
  uint64_t PageId = 0;
  UnicodeString Caption;
  bool Checked = false;
};

// --- The tree --------------------------------------------------------------------------

class TQZTDockZoneTree : public TObject {
 public:
  explicit TQZTDockZoneTree(IQZTZoneSite* ASite);
  ~TQZTDockZoneTree() override;

  IQZTZoneSite* Site() const { return FSite; }
  TQZTDockZone* Root() const { return FRoot.get(); }
  TQZTDockZone* Space() const { return FSpaceZone; }
  TQZTDockZone* DragTabZone() const { return FDragTabZone; }
  const TQZTDragTabInfo& DragTabInfo() const { return FDragTabInfo; }
  TQZTDockZone* HotTabZone() const { return FHotTabZone; }
  Integer HotTabIndex() const { return FHotTabIndex; }
  TQZTTabBtnKind HotTabBtn() const { return FHotTabBtn; }
  bool HotTabBtnDown() const { return FHotTabBtnDown; }
  TRect BorderBounds() const { return FBorderBounds; }
  const std::vector<TQZTDockZone*>& AutoHideZones(TAlign ASide) const;

  void Clear();
  TQZTDockZone* FindZoneByClient(TObject* AClient);
  void GetUnpinnedPanelZones(TAlign ASide, bool AVisibleOnly, std::vector<TQZTDockZone*>& AResult);
  void InsertPanel(IQZTZonePanel* APanel, const TDockTask& ADockTask);
  void RemovePanel(IQZTZonePanel* APanel);
  void NormalizeZones();
  // The zone of this tree with that id, nil when it is gone.
  TQZTDockZone* FindZoneById(uint64_t AId) const;
  // The space zone as a saved layout gives it (a zone of this tree or nil);
  // no relayout, and the site's UseSpace stays as it is.
  void LoadSpace(TQZTDockZone* AZone);

  // Layout.
  void UpdateLayout(IQZTZonePanel* AActivate);
  TRect GetInsertingRect(TQZTDockZone* AZone, Integer ADropAlign, TObject* AClient);

  // Painting and hot state.
  void Paint(TCanvas* ACanvas);
  void SetDragTab(TQZTDockZone* ATabZone, const TQZTDragTabInfo& ATabInfo, bool AInvalidate);
  void ResetDragTab(bool AInvalidate);
  void SetHotTab(TQZTDockZone* ATabZone, Integer ATabIndex, bool AInvalidate);
  void ResetHotTab(bool AInvalidate);
  void SetHotBtn(TQZTTabBtnKind AHotBtn, bool AHotDown, bool AInvalidate);
  void ResetTabBtn(bool AInvalidate);
  void GetHitTest(TPoint APoint, TQZTDockSiteHitTest& AHitTest);
  TQZTDockZone* FindZoneAt(TPoint APoint);
  bool FindSplitterAt(TPoint APoint, TQZTDockZone*& AZone, Integer& AIndex);

  // The tab list of a tab group, in strip order, and a click on one entry.
  std::vector<TQZTTabMenuEntry> GetTabMenu(TQZTDockZone* ATabZone);
  // The popup's anchor: the bottom-left corner of the strip's menu button.
  TPoint TabMenuAnchor(TQZTDockZone* ATabZone);
  void TabMenuClick(const TQZTTabMenuEntry& AEntry);

 private:
  friend class TQZTDockZone;

  void ZoneDestroying(TQZTDockZone* AZone);
  // Detaches and frees a zone (not the root).
  void FreeZone(TQZTDockZone* AZone);
  uint64_t NextId() { return ++FLastId; }
  void NormalizeZone(TQZTDockZone* Z);
  void FlattenZone(TQZTDockZone* Z);
  void ClearSideLists();
  void AssignHideSides(TQZTDockZone* Z, bool AParentHidden);
  TCutMode CutModeOf(bool AIsDocs);
  bool HasVisibleContent(const TQZTDockZone* AZone) const;
  void LayoutZone(TQZTDockZone* Z);
  void LayoutPanelZone(TQZTDockZone* Z);
  void LayoutSeqZone(TQZTDockZone* Z, TSeqHandler* H);
  void LayoutTabsZone(TQZTDockZone* Z);
  TQZTDockZone* LayoutTabStrip(TQZTDockZone* Z, bool AIsDocs);
  Integer FirstTabOffset(TQZTDockZone* Z, const TTabItems& AItems, Integer ASpacer, Integer AVisible);
  TSeqHandler* HandlerOf(TQZTZoneKind AKind);
  TQZTDockZone* FindZoneAt(TQZTDockZone* Z, TPoint APoint);
  bool FindSplitterAt(TQZTDockZone* Z, TPoint APoint, TQZTDockZone*& AZone, Integer& AIndex);
  void InvalidateStrip(TQZTDockZone* AZone);

  IQZTZoneSite* FSite;
  std::unique_ptr<TQZTDockZone> FRoot;
  TQZTDockZone* FSpaceZone = nullptr;
  TRect FBorderBounds;
  std::vector<TQZTDockZone*> FAutoHideZones[alCustom + 1];
  TQZTDockZone* FDragTabZone = nullptr;
  TQZTDragTabInfo FDragTabInfo;
  TQZTDockZone* FHotTabZone = nullptr;
  Integer FHotTabIndex = -1;
  TQZTTabBtnKind FHotTabBtn = kNoTabBtn;
  bool FHotTabBtnDown = false;
  THorzSeqHandler FHorzHandler;
  TVertSeqHandler FVertHandler;
  bool FInLayout = false;
  IQZTZonePanel* FActivatePanel = nullptr;
  uint64_t FLastId = 0;
  uint64_t FPassStamp = 0;
  uint64_t FShape = 1;  // changes whenever a zone with children moves or any zone leaves its parent
  std::unordered_map<uint64_t, TQZTDockZone*> FZonesById;  // every live zone of the tree
};

}  // namespace kestrane

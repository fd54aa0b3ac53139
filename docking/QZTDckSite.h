#pragma once
// The dock site: the control that hosts dock panels. It owns the zone tree
// that decides where each panel sits, paints zones, splitters and tab
// strips, runs the mouse work on tabs and splitters under its lock modes,
// answers the drag-and-dock protocol, wraps foreign controls in panels and
// decides which header buttons a panel shows. Every live site is linked
// into one process-wide chain (the active-state hook walks it).
//
// Watch for: a layout pass never starts inside another; a request that
// arrives during a pass runs once more after it. Drag tracking, auto-hide
// sliding and splitter sizing live in their own units (QZTDckDrag,
// QZTDckAutoHide, QZTDckSplitter) behind the virtual operations marked
// below; the floating site (QZTDckFloat) overrides the floating queries, and
// the manager is reached through its hooks only.

#include <memory>
#include <vector>

#include "docking/QZTDckAutoHide.h"
#include "docking/QZTDckGuides.h"
#include "docking/QZTDckPanel.h"
#include "docking/QZTDckSplitter.h"
#include "platform/vcl/DragDock.h"
#include "xml/QZTXML.h"

namespace kestrane {

KESTRANE_EXCEPTION(EQZTDockSite, Exception)

enum TQZTDockSiteStateItem : uint8_t {
  dssUpdatingPanels,
  dssRemovingUndocked,
  dssSplitSizing,
  dssTabBtnDown,
  dssLoadingLayout,
  dssCustomInsert,
  dssNoAlignControls
};
using TQZTDockSiteState = TSet<TQZTDockSiteStateItem>;

enum TQZTDockSiteLockModeItem : uint8_t {
  dlmDockIn,
  dlmUndockFrom,
  dlmSplitterResize,
  dlmPanelAutoHide,
  dlmPanelClose
};
KESTRANE_ENUM_INFO(TQZTDockSiteLockModeItem, dlmDockIn, dlmUndockFrom, dlmSplitterResize, dlmPanelAutoHide,
                   dlmPanelClose)
using TQZTDockSiteLockMode = TSet<TQZTDockSiteLockModeItem>;

enum TQZTAutoHideState : uint8_t { ahsOpened, ahsClosed };

// The drop target under the cursor: zone, drop code, tab index, preview
// rectangle (client) and whether the preview is a tab-strip position.
struct TDockTarget {
  TQZTDockZone* Zone = nullptr;
  Integer Align = alNone;
  Integer TabIndex = -1;
  TRect Rect;
  bool TabInRect = false;
};

using TQZTDockOverEvent =
    std::function<void(TObject* Sender, TDragDockObject* Source, TQZTDockZone* AZone, TAlign AAlign, bool& Accept)>;
using TQZTDockDropEvent =
    std::function<void(TObject* Sender, TDragDockObject* Source, TQZTDockZone* AZone, TAlign AAlign)>;
using TQZTCustomInsertQueryEvent =
    std::function<void(TObject* Sender, TControl* AClient, TQZTDockZone* AZone, TAlign AAlign, bool& AIsCustomInsert)>;
using TQZTCustomInsertEvent =
    std::function<void(TObject* Sender, TControl* AClient, TQZTDockZone* AZone, TAlign AAlign)>;
using TQZTUpdateHotSpotsEvent =
    std::function<void(TObject* Sender, TQZTDockZone* AZone, TQZTActiveAreas& EnabledAreas)>;
using TQZTAutoHideEvent = std::function<void(TObject* Sender, TControl* AClient, TQZTAutoHideState AState)>;

class TQZTDockSite : public TCustomControl, public virtual IQZTComponent {
  KESTRANE_CLASS(TQZTDockSite, TCustomControl)
  KESTRANE_INTERFACES(IQZTComponent)
  KESTRANE_MESSAGE_MAP()

 public:
  explicit TQZTDockSite(TComponent* AOwner);
  ~TQZTDockSite() override;

  TQZTPackage getQZTPackage() override { return pkgDocking; }

  // --- Published
  const TQZTAboutVar& About() const { return FAbout; }
  void SetAbout(const TQZTAboutVar&) {}
  // The dock manager (any component the manager hooks accept).
  TComponent* Manager() const { return FManager; }
  void SetManager(TComponent* AValue);
  TQZTDockSiteLockMode LockMode() const { return FLockMode; }
  void SetLockMode(TQZTDockSiteLockMode AValue);
  bool LoadDesignLayout() const { return FLoadDesignLayout; }
  void SetLoadDesignLayout(bool AValue) { FLoadDesignLayout = AValue; }
  bool UseSpace() const { return FUseSpace; }
  void SetUseSpace(bool AValue);

  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent AValue) { FOnChange = std::move(AValue); }
  const TQZTDockOverEvent& OnDockOver() const { return FOnDockOver; }
  void SetOnDockOver(TQZTDockOverEvent AValue) { FOnDockOver = std::move(AValue); }
  const TQZTDockDropEvent& OnDockDrop() const { return FOnDockDrop; }
  void SetOnDockDrop(TQZTDockDropEvent AValue) { FOnDockDrop = std::move(AValue); }
  const TQZTCustomInsertQueryEvent& OnCustomInsertQuery() const { return FOnCustomInsertQuery; }
  void SetOnCustomInsertQuery(TQZTCustomInsertQueryEvent AValue) { FOnCustomInsertQuery = std::move(AValue); }
  const TQZTCustomInsertEvent& OnCustomInsert() const { return FOnCustomInsert; }
  void SetOnCustomInsert(TQZTCustomInsertEvent AValue) { FOnCustomInsert = std::move(AValue); }
  const TQZTUpdateHotSpotsEvent& OnUpdateHotSpots() const { return FOnUpdateHotSpots; }
  void SetOnUpdateHotSpots(TQZTUpdateHotSpotsEvent AValue) { FOnUpdateHotSpots = std::move(AValue); }
  const TQZTAutoHideEvent& OnAutoHide() const { return FOnAutoHide; }
  void SetOnAutoHide(TQZTAutoHideEvent AValue) { FOnAutoHide = std::move(AValue); }

  // --- Public surface
  Integer PanelCount() const { return Integer(FPanels.size()); }
  TQZTDockPanel* Panels(Integer AIndex) const;
  TQZTDockZone* RootZone() const { return FZoneTree->Root(); }
  TQZTDockZone* SpaceZone() const { return FZoneTree->Space(); }
  TQZTDockZoneTree* ZoneTree() const { return FZoneTree.get(); }
  TQZTDockSite* NextSite() const { return FNext; }
  TQZTDockSiteState State() const { return FState; }
  TQZTDockPanel* ShiftingPanel() const { return FShiftingPanel; }

  // Docks a panel or any control (wrapped in a new panel). AZone nil: the
  // root zone; AAlign alNone: alClient. A zone of another site, or a client
  // that is this site or contains it, raises EQZTDockSite.
  void DockControl(TControl* AClient, TQZTDockZone* AZone, TAlign AAlign, Integer AIndex = -1, bool ASelectPage = true);
  void UpdateLayout(bool AFull, TQZTDockPanel* AActivatePanel);
  TQZTDockPanel* FindPanelByClient(TControl* AControl) const;
  TQZTDockZone* FindZoneByClient(TControl* AControl) const;
  void ShowAutoHidePanel(TQZTDockPanel* APanel, TAlign ASide, bool AOpen, bool AActivate, bool AReset);
  // Pulls the focus out of any other panel of the site; false when the form refused.
  bool ReleasePanelFocus(const std::vector<TQZTDockPanel*>& AOnly, const std::vector<TQZTDockPanel*>& AExcept);
  void InsertPanel(TQZTDockPanel* APanel, TDockTask* ATask);
  void RemovePanel(TQZTDockPanel* APanel);
  void PanelChanged(TQZTDockPanel* APanel);
  void ShowControl(TControl* AControl) override;
  // Panels and panels waiting for the layout, each once, by name.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void ShowTabsMenu(TQZTDockZone* AZone);
  TPopupMenu* TabsMenu() const { return FTabsMenu.get(); }
  void ResetTabHot();
  void ZoneDestroying(TQZTDockZone* AZone);
  TQZTDockElems* GetDockElems() const { return DockElemsOf(FManager); }
  void GetHitTest(TPoint APoint, TQZTDockSiteHitTest& AHitTest) { FZoneTree->GetHitTest(APoint, AHitTest); }
  TQZTDockClientKind GetClientKind(TControl* AClient);
  // The manager's elements changed.
  void ElemsChanged();

  // Drag and dock protocol.
  bool IsDockTargetFor(TControl*) override { return true; }
  void GetSiteInfo(TControl* Client, TRect& InfluenceRect, TPoint MousePos, bool& CanDock) override;
  void DockOver(TDragDockObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) override;
  bool DoUnDock(TWinControl* NewTarget, TControl* Client) override;
  void DockDrop(TDragDockObject* Source, Integer X, Integer Y) override;

  // --- Virtual operations
  virtual void GetClientImages(TControl* AClient, TCustomImageList*& AImages, Integer& AImageIndex);
  virtual void DoChange();
  virtual bool DoDockOver(TDragDockObject* Source, TQZTDockZone* AZone, TAlign AAlign);
  virtual void DoDockDrop(TDragDockObject* Source, TQZTDockZone* AZone, TAlign AAlign);
  virtual bool DoCustomInsertQuery(TControl* AClient, TQZTDockZone* AZone, TAlign AAlign);
  virtual void DoCustomInsert(TControl* AClient, TQZTDockZone* AZone, TAlign AAlign);
  virtual void DoUpdateHotSpots(TQZTDockZone* AZone, TQZTActiveAreas& EnabledAreas);
  virtual void DoAutoHide(TControl* AClient, TQZTAutoHideState AState);
  virtual bool IsFloating() { return false; }
  virtual bool IsDocumentForm() { return false; }
  virtual TCustomForm* GetFloatingForm() { return nullptr; }
  virtual void PanelsChanged() {}
  virtual bool IsTransparentPoint(TPoint) { return false; }
  virtual bool PanelHasHeader(TQZTDockPanel* APanel);
  virtual TQZTPanelBtnKinds GetPanelButtons(TQZTDockPanel* APanel);
  virtual void PanelButtonClick(TQZTDockPanel* APanel, TQZTPanelBtnKind AButton);

  // --- Seams implemented in the drag, auto-hide and splitter units
  // Drag tracking: the drop target for AClient at a client point. The
  // default is the zone under the point as a tab (the root when none).
  virtual TDockTarget GetDockTarget(TControl* AClient, TPoint APoint);
  // Shows the guides for a drag of ASource's control at a client point
  // (ASource nil: a design-time drag of AClient) and returns the target.
  virtual void DragOverSite(TDragDockObject* ASource, TPoint APoint);
  TDockTarget DragOverSite(TPoint APoint, TControl* AClient, TDragDockObject* ASource);
  virtual void HideHotSpots(bool AInvalidate);
  // The first shown guide with an area under a screen point.
  THotSpot* FindHotSpotAt(TPoint APoint);
  THotSpot* HotSpot(TQZTHotSpotKind AKind) const { return FHotspots[AKind]; }
  // Design-time drag of a panel: 2 move (true when it would dock, ARect
  // the preview, ATabInRect whether it would make a tab), 3 drop, 4 cancel.
  virtual bool DesignDrag(TQZTDockPanel* APanel, Integer AAction, TPoint APoint, TRect& ARect, bool& ATabInRect);
  // Sliding of the auto-hidden panel: the shifter's state change.
  virtual void ShifterSetState(bool AOpen, bool AAnimate, bool AActivate);
  // Splitter sizing (QZTDckSplitter.cpp): an inverted bar follows the mouse;
  // sizes change once, on release.
  virtual void StartZoneSplitterDrag(TQZTDockZone* AZone, Integer AIndex, TPoint APoint);
  virtual void SplitterDragMove(TPoint APoint);
  virtual void FinishSplitterDrag(bool ACommit);
  // A panel's sliding splitter was pressed (client point of the site).
  virtual void StartSplitterDrag(TQZTDockPanel* APanel, TPoint APoint);
  TSplitterSizer* SplitSizer() const { return FSplitSizer.get(); }
  // The auto-hide strip of a side (alLeft, alTop, alRight, alBottom), else nil.
  TAutoHideSide* AutoHideSide(TAlign ASide) const;
  TPanelShifter* Shifter() const { return FShifter.get(); }

  // --- Design layout: the "Layout" property (defined with the dock manager)
  void ReadLayout(TStream* AStream);
  void WriteLayout(TStream* AStream);
  void ReferenceId(UnicodeString& AId);
  // Drops an unapplied design layout; ARedock docks loading panels that
  // found no place hidden at the right.
  void ClearReadedLayout(bool ARedock);
  void FreezeUndockSizes();
  const IPtr<IQZTXmlDocument>& ReadedLayout() const { return FReadedLayout; }

 protected:
  // The framework's dock-over step stays reachable beside the zone-level one.
  using TCustomControl::DoDockOver;
  void Loaded() override;
  // Applies the layout stored with the form (the manager's unit provides it).
  virtual void ApplyDesignLayout();
  void DefineProperties(TFiler* Filer) override;
  void ReadState(TReader* Reader) override;
  void Notification(TComponent* AComponent, TOperation AOperation) override;
  void AlignControls(TControl* AControl, TRect& ARect) override;
  void CreateHandle() override;
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  bool DesignWndProc(TMessage& Message) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void DoAddDockClient(TControl* Client, const TRect& ARect) override;
  void DoRemoveDockClient(TControl* Client) override;

  void WMEraseBkgnd(TMessage& Message);
  void WMNCHitTest(TMessage& Message);
  void WMSetCursor(TMessage& Message);
  void WMContextMenu(TMessage& Message);
  void WMCancelMode(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void CMDrag(TMessage& Message);
  void CMDockNotification(TMessage& Message);
  void CMDockClient(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CNKeyDown(TMessage& Message);
  void CMStyleChanged(TMessage& Message);

 private:
  friend class TQZTDockPanel;
  friend class TQZTDockManager;
  friend class TQZTSiteLayoutHost;
  friend class TPanelShifter;
  friend class TAutoHideSide;
  // IQZTZoneSite for the zone tree (a member: the tree's names mean other
  // things on a control).
  class TZoneLink : public IQZTZoneSite {
   public:
    explicit TZoneLink(TQZTDockSite* AOwner) : S(AOwner) {}
    TRect ClientRect() override { return S->TCustomControl::ClientRect(); }
    TQZTDockElems* DockElems() override { return S->GetDockElems(); }
    TFont* Font() override { return S->TControl::Font(); }
    TCanvas* Canvas() override;
    bool IsFloating() override { return S->IsFloating(); }
    bool IsDocumentForm() override { return S->IsDocumentForm(); }
    bool HasManager() override { return S->FManager != nullptr; }
    bool UseTabbedDocs() override;
    bool ScrollDocTabs() override;
    bool UseSpace() override { return S->FUseSpace; }
    void SetUseSpace(bool AValue) override { S->SetUseSpace(AValue); }
    void UpdateLayout(bool AFire, IQZTZonePanel* AActivate) override {
      S->UpdateLayout(AFire, TQZTDockPanel::FromZonePanel(AActivate));
    }
    IQZTZonePanel* FindPanelByClient(TObject* AClient) override;
    UnicodeString GetControlCaption(TObject* AClient) override {
      return kestrane::GetControlCaption(dynamic_cast<TControl*>(AClient));
    }
    TQZTZoneImages* GetClientImages(TObject* AClient, Integer& AImageIndex) override;
    TSize ControlSize(TObject* AClient) override;
    bool PanelHasClose(IQZTZonePanel* APanel) override;
    void ZoneDestroying(TQZTDockZone* AZone) override { S->ZoneDestroying(AZone); }
    IQZTZonePanel* ShiftingPanel() override { return S->FShiftingPanel ? S->FShiftingPanel->ZonePanel() : nullptr; }
    void ForgetShiftingPanel() override { S->FShiftingPanel = nullptr; }
    void CloseShiftingPanel() override;
    void LayoutAutoHideSide(TAlign ASide, const TRect& ARect) override { S->LayoutAutoHideSide(ASide, ARect); }
    void BeginPanelMoves(Integer ACapacity) override;
    void EndPanelMoves() override;
    bool HasWindow() override { return S->HandleAllocated(); }
    void Invalidate(const TRect& ARect) override;
    TQZTDockSite* S;
    TQZTImageListAdapter DragImages{nullptr};
    std::unique_ptr<TBitmap> Measure;
  };

  void DoDockControl(TControl* AClient, TQZTDockZone* AZone, TAlign AAlign, Integer AIndex, bool ASelectPage,
                     bool AExactSet);
  void CreatePanelForClient();
  bool TryCustomInsert(TControl* AClient, TQZTDockZone* AZone, TAlign AAlign);
  std::unique_ptr<TDockTask> CreateDockTask(const TDockTarget& ATarget, TControl* AClient, Integer AWidth,
                                            Integer AHeight);
  void FreeWrapperPanel(TQZTDockPanel* APanel, TControl* AClient = nullptr);
  void CheckDockClient(TControl* AClient, TQZTDockZone* AZone);
  void UpdateHotTab();
  void RunLayoutPass(bool AFull, TQZTDockPanel* AActivatePanel);
  // Drops the layout requests of what it brackets; the caller runs the pass after.
  struct TLayoutHold {
    explicit TLayoutHold(TQZTDockSite* ASite) : S(ASite) { ++S->FLayoutHold; }
    ~TLayoutHold() { --S->FLayoutHold; }
    TQZTDockSite* S;
  };

  TQZTAboutVar FAbout;
  TQZTDockSite* FNext = nullptr;
  TQZTDockSiteState FState;
  TQZTDockSiteLockMode FLockMode;
  TComponent* FManager = nullptr;
  std::vector<TQZTDockPanel*> FLoadingPanels;
  std::vector<TQZTDockPanel*> FPanels;
  bool FInDragMsg = false;
  std::unique_ptr<TDockTask> FDockTask;
  uint64_t FDockTaskZoneId = 0;
  // The task CreatePanelForClient is inserting and the id of its zone.
  const TDockTask* FTaskInFlight = nullptr;
  uint64_t FTaskZoneId = 0;
  TQZTDockPanel* FUndockPanel = nullptr;
  TControl* FUndockClient = nullptr;
  TZoneLink FZoneLink{this};
  std::unique_ptr<TQZTDockZoneTree> FZoneTree;
  TQZTDockPanel* FShiftingPanel = nullptr;
  TAlign FShiftingSide = alNone;
  TQZTAutoHideState FShiftingEvent = ahsClosed;
  bool FLoadDesignLayout = true;
  bool FUseSpace = true;
  std::unique_ptr<TPopupMenu> FTabsMenu;
  std::unique_ptr<TSplitterSizer> FSplitSizer;
  void ZoneSplitterFinished(bool ACommit, TQZTDockZone* AZone, const TRect& ADrawRect, Integer AIndex);
  void PanelSplitterFinished(bool ACommit, TQZTDockPanel* APanel, const TRect& ADrawRect, Integer);
  // The auto-hide strips by TAlign (children owned by the site) and the shifter.
  TAutoHideSide* FAutoHideSides[5] = {};
  std::unique_ptr<TPanelShifter> FShifter;
  void CreateAutoHide();
  void LayoutAutoHideSide(TAlign ASide, const TRect& ARect);
  // Requests that came during a pass: one more pass follows.
  bool FLayoutPending = false, FLayoutPendingFull = false;
  Integer FLayoutHold = 0;
  // The batch of panel moves of the running pass.
  HDWP FPanelMoves = 0;
  TNotifyEvent FOnChange;
  TQZTDockOverEvent FOnDockOver;
  TQZTDockDropEvent FOnDockDrop;
  TQZTCustomInsertQueryEvent FOnCustomInsertQuery;
  TQZTCustomInsertEvent FOnCustomInsert;
  TQZTUpdateHotSpotsEvent FOnUpdateHotSpots;
  TQZTAutoHideEvent FOnAutoHide;
  // The design layout read from the form and not yet applied; the reader
  // while its ids are fixed up.
  IPtr<IQZTXmlDocument> FReadedLayout;
  TReader* FFixupReader = nullptr;
  // Drag tracking: the guides (owned as components) and what the current
  // drag allows besides them.
  THotSpot* FHotspots[hsCenter + 1] = {};
  bool FSplitterAreas = false, FZoneTabAreas = false;
};

// The newest live site; the chain goes on through NextSite.
TQZTDockSite* FirstDockSite();

}  // namespace kestrane

// The dock site: panels in and out, docking, the layout pass, painting and
// the drag-and-dock protocol. Mouse work on tabs and splitters is in
// QZTDckSiteInput.cpp.

#include "docking/QZTDckSite.h"

#include <algorithm>

#include "docking/QZTDckDrag.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Screen.h"

namespace kestrane {

namespace {

// Head of a singly linked list of every live site, chained through FNext: the constructor pushes
// each new site at the front and the destructor unlinks it.
TQZTDockSite* gSiteChain = nullptr;

// Undoes a flag on every way out.
struct TFlagScope {
  TQZTDockSiteState& S;
  TQZTDockSiteStateItem F;
  // Includes the flag now and excludes it when the scope ends, so an exception thrown inside the
  // scope still clears it.
  TFlagScope(TQZTDockSiteState& AState, TQZTDockSiteStateItem AFlag) : S(AState), F(AFlag) { S.Include(F); }
  ~TFlagScope() { S.Exclude(F); }
};

}  // namespace

// The most recently constructed live site; the others follow through FNext.
TQZTDockSite* FirstDockSite() { return gSiteChain; }

KESTRANE_MESSAGE_HANDLERS(
    TQZTDockSite, MsgHandler(WM_ERASEBKGND, &TQZTDockSite::WMEraseBkgnd),
    MsgHandler(WM_NCHITTEST, &TQZTDockSite::WMNCHitTest), MsgHandler(WM_SETCURSOR, &TQZTDockSite::WMSetCursor),
    MsgHandler(WM_CONTEXTMENU, &TQZTDockSite::WMContextMenu), MsgHandler(WM_CANCELMODE, &TQZTDockSite::WMCancelMode),
    MsgHandler(CM_MOUSELEAVE, &TQZTDockSite::CMMouseLeave), MsgHandler(CM_DRAG, &TQZTDockSite::CMDrag),
    MsgHandler(CM_DOCKNOTIFICATION, &TQZTDockSite::CMDockNotification),
    MsgHandler(CM_DOCKCLIENT, &TQZTDockSite::CMDockClient), MsgHandler(CM_FONTCHANGED, &TQZTDockSite::CMFontChanged),
    MsgHandler(CN_KEYDOWN, &TQZTDockSite::CNKeyDown), MsgHandler(CM_STYLECHANGED, &TQZTDockSite::CMStyleChanged))

// --- The zone tree's view ---------------------------------------------------------------

TCanvas* TQZTDockSite::TZoneLink::Canvas() {
  // The bitmap exists only to lend a canvas for measuring. It is made on first use, and the site's
  // font is copied in on every call, so measurements follow font changes.
  if (!Measure) Measure = std::make_unique<TBitmap>();
  Measure->Canvas()->Font()->Assign(S->TControl::Font());
  return Measure->Canvas();
}

// True unless a manager is set and its hook answers false: with no manager, or a manager whose
// unit left the slot empty, documents are tabbed.
bool TQZTDockSite::TZoneLink::UseTabbedDocs() {
  return !S->FManager || !ManagerHooks().UseTabbedDocs || ManagerHooks().UseTabbedDocs(S->FManager);
}

// Same rule as UseTabbedDocs: only a manager with a filled hook can turn tab scrolling off.
bool TQZTDockSite::TZoneLink::ScrollDocTabs() {
  return !S->FManager || !ManagerHooks().ScrollDocTabs || ManagerHooks().ScrollDocTabs(S->FManager);
}

IQZTZonePanel* TQZTDockSite::TZoneLink::FindPanelByClient(TObject* AClient) {
  // A client that is not a control casts to nil, and FindPanelByClient answers nil for nil.
  TQZTDockPanel* p = S->FindPanelByClient(dynamic_cast<TControl*>(AClient));
  return p ? p->ZonePanel() : nullptr;
}

TQZTZoneImages* TQZTDockSite::TZoneLink::GetClientImages(TObject* AClient, Integer& AImageIndex) {
  TCustomImageList* images = nullptr;
  AImageIndex = -1;
  if (auto* c = dynamic_cast<TControl*>(AClient)) S->GetClientImages(c, images, AImageIndex);
  // The one DragImages adapter is reused, so the pointer returned stays valid only until the next
  // call rebinds it. With no images the index stays -1 and nil is returned.
  DragImages.SetList(images);
  return images ? &DragImages : nullptr;
}

TSize TQZTDockSite::TZoneLink::ControlSize(TObject* AClient) {
  auto* c = dynamic_cast<TControl*>(AClient);
  return c ? TSize{c->Width(), c->Height()} : TSize{0, 0};
}

// Applies the site's own button rule (lock mode, zone, the panel's Buttons), so the tree shows a
// close glyph only where the header would.
bool TQZTDockSite::TZoneLink::PanelHasClose(IQZTZonePanel* APanel) {
  TQZTDockPanel* p = TQZTDockPanel::FromZonePanel(APanel);
  return p && S->GetPanelButtons(p).Contains(pbClose);
}

void TQZTDockSite::TZoneLink::CloseShiftingPanel() {
  // Closes the slid-out panel without activating it and without resetting the slider first.
  if (S->FShiftingPanel) S->ShowAutoHidePanel(S->FShiftingPanel, S->FShiftingSide, false, false, false);
}

void TQZTDockSite::TZoneLink::BeginPanelMoves(Integer ACapacity) {
  // Without a window handle there is nothing to defer, so FPanelMoves stays 0 and EndPanelMoves
  // skips the end call.
  S->FPanelMoves = S->HandleAllocated() ? BeginDeferWindowPos(ACapacity) : 0;
}

void TQZTDockSite::TZoneLink::EndPanelMoves() {
  HDWP moves = S->FPanelMoves;
  // Cleared before ending, so nothing that runs during EndDeferWindowPos sees a handle that call
  // has already consumed.
  S->FPanelMoves = 0;
  if (moves) EndDeferWindowPos(moves);
}

void TQZTDockSite::TZoneLink::Invalidate(const TRect& ARect) {
  // Passes false for erase: the background is never erased (WMEraseBkgnd), and Paint draws the
  // whole tree.
  if (S->HandleAllocated()) ::kestrane::InvalidateRect(S->WindowHandle(), &ARect, false);
}

// --- Lifecycle --------------------------------------------------------------------------

TQZTDockSite::TQZTDockSite(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks};
  SetDockSite(true);
  // The tree reaches the site only through FZoneLink and owns its zones; it is freed last in the
  // destructor.
  FZoneTree = std::make_unique<TQZTDockZoneTree>(&FZoneLink);
  CreateAutoHide();
  FNext = gSiteChain;
  gSiteChain = this;
  // At design time a new site is bound at once to its owner's only manager, if there is one.
  if (ComponentState().Contains(csDesigning)) AutoAssignManager(this);
  // FNext is nil only for the first live site, so the style check runs once for the first site,
  // not for each one.
  if (!FNext) DockStyles()->CheckVclStyle();
}

TQZTDockSite::~TQZTDockSite() {
  // Marks the site as destroying, so UpdateLayout returns at once and SetManager skips
  // ElemsChanged for the rest of the teardown.
  Destroying();
  FinishSplitterDrag(false);
  FShifter.reset();
  // Drops the free notification on the manager, so it cannot call back into a freed site.
  SetManager(nullptr);
  // Walks pointer-to-pointer so the head and inner links unlink the same way.
  for (TQZTDockSite** p = &gSiteChain; *p; p = &(*p)->FNext)
    if (*p == this) {
      *p = FNext;
      break;
    }
  while (!FLoadingPanels.empty()) FLoadingPanels.back()->SetLoadingSite(nullptr);
  // Panels go from the back. FreeWrapperPanel moves any client still inside out first, so client
  // controls outlive the site. The loop relies on the panel's destruction removing it from
  // FPanels.
  while (!FPanels.empty()) {
    TQZTDockPanel* p = FPanels.back();
    FreeWrapperPanel(p);
  }
  FTabsMenu.reset();
  for (TAutoHideSide*& side : FAutoHideSides) {
    delete side;
    side = nullptr;
  }
  FZoneTree.reset();
}

TQZTDockPanel* TQZTDockSite::Panels(Integer AIndex) const {
  // Checks the range before indexing and throws with the bad index, e.g. "(5)" on a site with 3
  // panels.
  if (AIndex < 0 || AIndex >= PanelCount()) throw EListError(u"List index out of bounds (" + IntToStr(AIndex) + u")");
  return FPanels[size_t(AIndex)];
}

void TQZTDockSite::SetManager(TComponent* AValue) {
  if (AValue == FManager) return;
  // The free notification follows the manager, so freeing the manager calls Notification, which
  // sets it back to nil.
  if (FManager) FManager->RemoveFreeNotification(this);
  FManager = AValue;
  if (AValue) AValue->FreeNotification(this);
  // A new manager brings a new element set, so headers and layout are redone except during
  // destruction.
  if (!ComponentState().Contains(csDestroying)) ElemsChanged();
}

void TQZTDockSite::ElemsChanged() {
  // Other elements: headers, buttons and colours of every panel follow.
  for (TQZTDockPanel* p : std::vector<TQZTDockPanel*>(FPanels)) p->UpdateLayout();
  UpdateLayout(true, nullptr);
  PanelsChanged();
}

void TQZTDockSite::SetLockMode(TQZTDockSiteLockMode AValue) {
  if (AValue == FLockMode) return;
  FLockMode = AValue;
  // Header buttons follow the lock mode.
  for (TQZTDockPanel* p : std::vector<TQZTDockPanel*>(FPanels)) p->UpdateLayout();
  UpdateLayout(true, nullptr);
}

void TQZTDockSite::SetUseSpace(bool AValue) {
  if (AValue == FUseSpace) return;
  FUseSpace = AValue;
  // Cleared directly: a resize-kind change would relayout (and report) once more.
  if (!AValue) FZoneTree->LoadSpace(nullptr);
  UpdateLayout(true, nullptr);
}

void TQZTDockSite::Notification(TComponent* AComponent, TOperation AOperation) {
  TCustomControl::Notification(AComponent, AOperation);
  if (AOperation == opRemove && AComponent == FManager) SetManager(nullptr);
}

void TQZTDockSite::Loaded() {
  TCustomControl::Loaded();
  // The saved design layout is applied at design time always, and at run time only with
  // LoadDesignLayout. The pass afterwards passes false, so loading raises no OnChange.
  if (FLoadDesignLayout || ComponentState().Contains(csDesigning)) ApplyDesignLayout();
  UpdateLayout(false, nullptr);
}

void TQZTDockSite::GetChildren(const TGetChildProc& Proc, TComponent*) {
  // Placed panels and panels still loading, each listed once and sorted by name without case (e.g.
  // "Tools" before "output" before "Props"). The stable sort keeps equal names in list order, and
  // the streamed order does not depend on the docking order.
  std::vector<TQZTDockPanel*> all = FPanels;
  for (TQZTDockPanel* p : FLoadingPanels)
    if (std::find(all.begin(), all.end(), p) == all.end()) all.push_back(p);
  std::stable_sort(all.begin(), all.end(),
                   [](TQZTDockPanel* a, TQZTDockPanel* b) { return CompareText(a->Name(), b->Name()) < 0; });
  for (TQZTDockPanel* p : all) Proc(p);
}

void TQZTDockSite::CreateHandle() {
  TCustomControl::CreateHandle();
  // UpdateLayout returns early while there is no handle, so the first real pass runs here.
  UpdateLayout(false, nullptr);
}

void TQZTDockSite::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // Child clipping keeps the tree's painting off the panel windows. The control-parent style lets
  // Tab move into the panels. Removing the redraw class styles stops every resize from repainting
  // the whole site.
  Params.Style |= WS_CLIPCHILDREN;
  Params.ExStyle |= WS_EX_CONTROLPARENT;
  Params.WindowClassStyle &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TQZTDockSite::CMFontChanged(TMessage& Message) {
  Inherited(TQZTDockSite::StaticClass(), Message);
  // Tab widths and captions are measured with the site font, so a font change needs a new pass
  // (without OnChange).
  UpdateLayout(false, nullptr);
}

void TQZTDockSite::CMStyleChanged(TMessage& Message) {
  Inherited(TQZTDockSite::StaticClass(), Message);
  // The dock styles follow the new VCL style.
  DockStyles()->CheckVclStyle();
}

// --- Layout -----------------------------------------------------------------------------

void TQZTDockSite::UpdateLayout(bool AFull, TQZTDockPanel* AActivatePanel) {
  // With no handle, during destruction, while a layout is loading, or under a TLayoutHold, the
  // request is dropped. Whoever holds or loads runs a pass afterwards.
  if (!HandleAllocated() || ComponentState().Contains(csDestroying) || FState.Contains(dssLoadingLayout) ||
      FLayoutHold > 0)
    return;
  if (FState.Contains(dssUpdatingPanels) || FState.Contains(dssRemovingUndocked)) {
    // Not lost: the running pass runs once more when it ends.
    FLayoutPending = true;
    FLayoutPendingFull = FLayoutPendingFull || AFull;
    return;
  }
  // Runs the pass and, if another was requested while it ran, exactly one more, full if any of
  // those requests was full. A request made during that second pass is cleared below.
  RunLayoutPass(AFull, AActivatePanel);
  if (FLayoutPending && !ComponentState().Contains(csDestroying)) {
    const bool full = FLayoutPendingFull;
    RunLayoutPass(full, nullptr);
  }
  FLayoutPending = false;
  FLayoutPendingFull = false;
}

void TQZTDockSite::RunLayoutPass(bool AFull, TQZTDockPanel* AActivatePanel) {
  // Cleared first, so only requests made during this pass count as pending.
  FLayoutPending = false;
  FLayoutPendingFull = false;
  {
    TFlagScope updating(FState, dssUpdatingPanels);
    {
      TFlagScope removing(FState, dssRemovingUndocked);
      // Goes backwards and re-checks the count each time, because LeaveSite shrinks FPanels and
      // its code may remove more than one panel.
      for (Integer i = PanelCount() - 1; i >= 0; --i) {
        if (i >= PanelCount()) continue;
        TQZTDockPanel* p = FPanels[size_t(i)];
        TWinControl* host = p->DragControl()->HostDockSite();
        // A panel whose control is now docked into another site leaves this one before the tree
        // lays out.
        if (host && host != this) p->LeaveSite();
      }
    }
    FZoneTree->UpdateLayout(AActivatePanel ? AActivatePanel->ZonePanel() : nullptr);
    // A slid-out panel follows the new root zone.
    FShifter->Update();
    Invalidate();
  }
  // OnChange runs after both flag scopes have closed, so a handler that calls UpdateLayout gets a
  // direct pass rather than a pending one.
  if (AFull && !ComponentState().Contains(csDestroying)) DoChange();
}

void TQZTDockSite::AlignControls(TControl*, TRect&) {
  // While the parent form is minimized, alignment requests are ignored. dssNoAlignControls ignores
  // them as well.
  if (TCustomForm* f = GetParentForm(this); f && f->WindowState() == wsMinimized) return;
  if (!FState.Contains(dssNoAlignControls)) UpdateLayout(false, nullptr);
}

void TQZTDockSite::Paint() {
  TCanvas* c = Canvas();
  // The tree draws with the canvas font, so the site font is copied in first.
  c->Font()->Assign(TControl::Font());
  FZoneTree->Paint(c);
}

// A non-zero result tells Windows the background is done. Paint covers the whole client area
// (csOpaque), which avoids flicker.
void TQZTDockSite::WMEraseBkgnd(TMessage& Message) { Message.Result = -1; }

// --- Virtual operations -----------------------------------------------------------------

void TQZTDockSite::GetClientImages(TControl* AClient, TCustomImageList*& AImages, Integer& AImageIndex) {
  // Only panels carry their own images. Any other client gets no list and index -1.
  if (auto* p = dynamic_cast<TQZTDockPanel*>(AClient)) {
    AImages = p->Images();
    AImageIndex = p->ImageIndex();
  } else {
    AImages = nullptr;
    AImageIndex = -1;
  }
}

void TQZTDockSite::DoChange() {
  // The program's OnChange runs before the manager hears of the change.
  if (FOnChange) FOnChange(this);
  if (FManager && ManagerHooks().LayoutChange) ManagerHooks().LayoutChange(FManager, this);
}

bool TQZTDockSite::DoDockOver(TDragDockObject* Source, TQZTDockZone* AZone, TAlign AAlign) {
  // Docking is accepted unless an OnDockOver handler clears the flag.
  bool accept = true;
  if (FOnDockOver) FOnDockOver(this, Source, AZone, AAlign, accept);
  return accept;
}

void TQZTDockSite::DoDockDrop(TDragDockObject* Source, TQZTDockZone* AZone, TAlign AAlign) {
  if (FOnDockDrop) FOnDockDrop(this, Source, AZone, AAlign);
}

bool TQZTDockSite::DoCustomInsertQuery(TControl* AClient, TQZTDockZone* AZone, TAlign AAlign) {
  // Without a handler that sets the flag, every insert takes the normal path.
  bool custom = false;
  if (FOnCustomInsertQuery) FOnCustomInsertQuery(this, AClient, AZone, AAlign, custom);
  return custom;
}

void TQZTDockSite::DoCustomInsert(TControl* AClient, TQZTDockZone* AZone, TAlign AAlign) {
  if (FOnCustomInsert) FOnCustomInsert(this, AClient, AZone, AAlign);
}

void TQZTDockSite::DoUpdateHotSpots(TQZTDockZone* AZone, TQZTActiveAreas& EnabledAreas) {
  if (FOnUpdateHotSpots) FOnUpdateHotSpots(this, AZone, EnabledAreas);
}

void TQZTDockSite::DoAutoHide(TControl* AClient, TQZTAutoHideState AState) {
  if (FOnAutoHide) FOnAutoHide(this, AClient, AState);
}

bool TQZTDockSite::PanelHasHeader(TQZTDockPanel* APanel) {
  // No header when it is switched off. A panel outside any zone always has one, and a panel in a
  // tabbed-documents host has none.
  if (!APanel->ShowHeader()) return false;
  if (!APanel->Zone()) return true;
  return !APanel->Zone()->TabbedDocsHost();
}

TQZTPanelBtnKinds TQZTDockSite::GetPanelButtons(TQZTDockPanel* APanel) {
  // The menu is always a candidate. Pin needs a zone with an auto-hide side and no
  // dlmPanelAutoHide lock. Close is removed by dlmPanelClose. The result is intersected with the
  // panel's own Buttons: for example, Buttons {pbMenu, pbClose} with dlmPanelClose gives {pbMenu}.
  // pbMaximize is never returned.
  TQZTPanelBtnKinds kinds{pbMenu};
  if (APanel->Zone() && APanel->Zone()->AutoHideSide() != alNone && !FLockMode.Contains(dlmPanelAutoHide))
    kinds.Include(pbPin);
  if (!FLockMode.Contains(dlmPanelClose)) kinds.Include(pbClose);
  return kinds * APanel->Buttons();
}

void TQZTDockSite::PanelButtonClick(TQZTDockPanel* APanel, TQZTPanelBtnKind AButton) {
  switch (AButton) {
    case pbMenu:
      if (APanel->HeaderMenu() && !ComponentState().Contains(csDesigning)) {
        const TRect& r = APanel->ButtonsData().Buttons[pbMenu];
        // Pops the menu up one pixel under the menu button's left bottom corner. At design time no
        // menu shows.
        APanel->PopupHeaderMenu(APanel->ClientToScreen({r.Left, r.Bottom + 1}));
      }
      break;
    case pbPin: {
      TQZTDockZone* z = APanel->Zone();
      if (!z || z->AutoHideSide() == alNone) break;
      // The zone changes run one pass, after them.
      if (z->IsAutoHidden()) {
        {
          TLayoutHold hold(this);
          // Unpinning walks from the zone to the root, clearing auto-hide on each zone and
          // selecting it in any tab parent. The hold keeps these steps from each running a pass.
          for (TQZTDockZone* c = z; c; c = c->Parent()) {
            c->SetAutoHide(false);
            if (TQZTDockZone* p = c->Parent(); p && p->Kind() == zkTabs && p->SelectedPage() != c)
              p->SetSelectedPage(c);
          }
        }
        UpdateLayout(true, nullptr);
      } else {
        // A zone inside tabs pins the whole tab set, not its single page.
        TQZTDockZone* target = z->Parent() && z->Parent()->Kind() == zkTabs ? z->Parent() : z;
        const TAlign side = z->AutoHideSide();
        {
          TLayoutHold hold(this);
          target->SetAutoHide(true);
        }
        // The panel loses the active look before the pass that hides it. After the pass it is
        // shown on its side, closed, with the slider reset.
        APanel->Deactivate();
        UpdateLayout(true, nullptr);
        ShowAutoHidePanel(APanel, side, false, false, true);
      }
      DesignerModified(this);
      break;
    }
    case pbMaximize:
      // pbMaximize has no action here.
      break;
    case pbClose:
      APanel->Close();
      break;
  }
}

TQZTDockClientKind TQZTDockSite::GetClientKind(TControl* AClient) {
  if (FManager) {
    // A manager with tabbed documents turned off makes every client a tool. Otherwise its hook
    // decides. Without a manager or hook, a panel's own ClientKind decides, and any other control
    // is a tool.
    if (ManagerHooks().UseTabbedDocs && !ManagerHooks().UseTabbedDocs(FManager)) return dkTool;
    if (ManagerHooks().GetClientKind) return ManagerHooks().GetClientKind(FManager, AClient);
  }
  if (auto* p = dynamic_cast<TQZTDockPanel*>(AClient)) return p->ClientKind();
  return dkTool;
}

// --- Panels in and out ------------------------------------------------------------------

TQZTDockPanel* TQZTDockSite::FindPanelByClient(TControl* AControl) const {
  if (!AControl) return nullptr;
  // Matching the panel itself is tried over the whole list before matching clients, so a control
  // that is a panel is found as itself.
  for (TQZTDockPanel* p : FPanels)
    if (p == AControl) return p;
  for (TQZTDockPanel* p : FPanels)
    if (p->ClientControl() == AControl) return p;
  return nullptr;
}

TQZTDockZone* TQZTDockSite::FindZoneByClient(TControl* AControl) const {
  TQZTDockPanel* p = FindPanelByClient(AControl);
  return p ? p->Zone() : nullptr;
}

void TQZTDockSite::InsertPanel(TQZTDockPanel* APanel, TDockTask* ATask) {
  std::weak_ptr<bool> alive = APanel->AliveToken();
  // A panel coming from elsewhere is first undocked from its old host and docked nowhere, then
  // parented and listed here. A host being destroyed is skipped.
  if (APanel->FSite != this) {
    TWinControl* host = APanel->HostDockSite();
    if (host && host != this && !host->ComponentState().Contains(csDestroying)) {
      host->Perform(CM_UNDOCKCLIENT, 0, LPARAM(static_cast<TControl*>(APanel)));
      APanel->Dock(NullDockSite(), APanel->BoundsRect());
    }
    APanel->FSite = this;
    APanel->SetParent(this);
    FPanels.push_back(APanel);
  }
  if (ATask) {
    // A zone the tree let go of since the task was made is not used.
    // A target zone that a pass let go of since the task was made is not
    // used (the id is compared: the zone itself may be freed).
    if (ATask == FTaskInFlight && ATask->Zone && !FZoneTree->FindZoneById(FTaskZoneId)) ATask->Zone = nullptr;
    FZoneTree->InsertPanel(APanel->ZonePanel(), *ATask);
  } else {
    TDockTask t;
    FZoneTree->InsertPanel(APanel->ZonePanel(), t);
  }
  UpdateLayout(true, nullptr);
  PanelsChanged();
  (void)alive;
}

void TQZTDockSite::RemovePanel(TQZTDockPanel* APanel) {
  auto it = std::find(FPanels.begin(), FPanels.end(), APanel);
  // A panel that is not on this site is ignored.
  if (it == FPanels.end()) return;
  // The tree lets go of the panel while it is still listed and still has its site.
  FZoneTree->RemovePanel(APanel->ZonePanel());
  FPanels.erase(std::find(FPanels.begin(), FPanels.end(), APanel));
  if (FShiftingPanel == APanel) FShiftingPanel = nullptr;
  APanel->FSite = nullptr;
  if (APanel->FZone) APanel->FZone = nullptr;
  // The panel has just lost its zone, so it repaints with the look it has without one.
  APanel->ShowZoneLook();
  // The client is kept only while it is still a child of the panel, so a client moved elsewhere is
  // not mistaken for the panel's own.
  APanel->FClientControl =
      APanel->FClientControl && APanel->FClientControl->Parent() == APanel ? APanel->FClientControl : nullptr;
  // The window is released only when the panel is not destroying and not docked into another host.
  if (!APanel->ComponentState().Contains(csDestroying) && (!APanel->HostDockSite() || APanel->HostDockSite() == this))
    APanel->SetParent(nullptr);
  UpdateLayout(true, nullptr);
  PanelsChanged();
}

void TQZTDockSite::PanelChanged(TQZTDockPanel* APanel) {
  // A slid-out panel that is hidden closes the slider.
  if (APanel == FShiftingPanel && !APanel->PanelVisible()) ShowAutoHidePanel(nullptr, alNone, true, false, true);
  if (APanel->Zone()) APanel->Zone()->InvalidateDocsHost(APanel->ZonePanel());
  PanelsChanged();
}

void TQZTDockSite::FreeWrapperPanel(TQZTDockPanel* APanel, TControl* AClient) {
  // A wrapper never takes its client with it: a client still inside goes out
  // first. Only pointers are compared: a handler may have freed the client.
  TControl* client = AClient ? AClient : APanel->FClientControl;
  APanel->FClientControl = nullptr;
  for (Integer i = APanel->ControlCount() - 1; i >= 0; --i)
    if (TControl* c = APanel->Controls(i); c == client) c->SetParent(nullptr);
  // The client has already gone out, so deleting the wrapper leaves it alive.
  delete APanel;
}

// --- Docking ----------------------------------------------------------------------------

void TQZTDockSite::CheckDockClient(TControl* AClient, TQZTDockZone* AZone) {
  // Throws for nil, for a zone of another tree, and for docking the site into itself or into a
  // control that contains it.
  if (!AClient) throw EQZTDockSite(u"No control to dock");
  if (AZone && AZone->Tree() != FZoneTree.get()) throw EQZTDockSite(u"The zone belongs to another dock site");
  auto* win = dynamic_cast<TWinControl*>(AClient);
  if (AClient == this || (win && win->ContainsControl(this)))
    throw EQZTDockSite(u"A dock site cannot be docked into itself or into one of its own controls");
}

void TQZTDockSite::DockControl(TControl* AClient, TQZTDockZone* AZone, TAlign AAlign, Integer AIndex,
                               bool ASelectPage) {
  CheckDockClient(AClient, AZone);
  // A nil zone means the root, and alNone means filling it. A custom insert may take over before
  // any task exists.
  if (!AZone) AZone = RootZone();
  if (AAlign == alNone) AAlign = alClient;
  if (TryCustomInsert(AClient, AZone, AAlign)) return;
  DoDockControl(AClient, AZone, AAlign, AIndex, ASelectPage, false);
}

void TQZTDockSite::DoDockControl(TControl* AClient, TQZTDockZone* AZone, TAlign AAlign, Integer AIndex,
                                 bool ASelectPage, bool AExactSet) {
  auto task = std::make_unique<TDockTask>();
  task->Client = AClient;
  task->Zone = AZone ? AZone : RootZone();
  task->ExactSet = AExactSet;
  task->Align = AAlign == alNone ? alClient : AAlign;
  task->Index = AIndex;
  task->SelectPage = ASelectPage;
  task->Width = AClient->Width();
  task->Height = AClient->Height();
  // The zone id is kept with the task so CreatePanelForClient can tell later whether the zone
  // still lives.
  FDockTaskZoneId = task->Zone->Id();
  FDockTask = std::move(task);
  if (TWinControl* host = AClient->HostDockSite()) host->Perform(CM_UNDOCKCLIENT, 0, LPARAM(AClient));
  // The framework's Dock may reach DoAddDockClient, which takes FDockTask and wraps the client.
  // The explicit call after it then finds no task and returns at once, so the work runs only once.
  AClient->Dock(this, AClient->BoundsRect());
  CreatePanelForClient();
  FDockTask.reset();
}

void TQZTDockSite::CreatePanelForClient() {
  // Takes ownership of the task, so a second call for the same dock finds nothing and returns.
  std::unique_ptr<TDockTask> task = std::move(FDockTask);
  if (!task) return;
  // Marks the task InsertPanel checks its zone for; undone on every way out.
  struct TInFlight {
    TQZTDockSite* S;
    ~TInFlight() {
      S->FTaskInFlight = nullptr;
      S->FTaskZoneId = 0;
    }
  } inFlight{this};
  // Marks the task as the one in flight, so InsertPanel can check that its target zone still
  // exists.
  FTaskInFlight = task.get();
  FTaskZoneId = FDockTaskZoneId;
  HideHotSpots(false);
  auto* client = static_cast<TControl*>(task->Client);
  TQZTDockPanel* panel = dynamic_cast<TQZTDockPanel*>(client);
  if (!panel) panel = FindPanelByClient(client);
  if (panel) {
    // A panel, or a control already wrapped here, goes onto the site as it is; no new wrapper is
    // made.
    panel->SetSite(this, task.get());
    return;
  }
  // A plain control gets a new wrapper owned by the site, which copies the control's caption,
  // visibility and images.
  auto* made = new TQZTDockPanel(this);
  std::weak_ptr<bool> alive = made->AliveToken();
  try {
    TCustomImageList* images = nullptr;
    Integer index = -1;
    GetClientImages(client, images, index);
    made->FClientControl = client;
    made->SetCaption(GetControlCaption(client));
    made->SetPanelVisible(client->Visible());
    made->SetImages(images);
    made->SetImageIndex(index);
    made->SetSite(this, task.get());
    // OnChange may have freed the new panel: the client then stays where it was.
    if (!alive.expired()) client->SetParent(made);
    if (!alive.expired()) made->Realign();
  } catch (...) {
    // On an error, a wrapper that still exists is freed (its client goes out first), and the
    // exception goes on.
    if (!alive.expired()) FreeWrapperPanel(made);
    throw;
  }
}

bool TQZTDockSite::TryCustomInsert(TControl* AClient, TQZTDockZone* AZone, TAlign AAlign) {
  if (!DoCustomInsertQuery(AClient, AZone, AAlign)) return false;
  {
    // While this flag is set, DoRemoveDockClient parks a wrapper in FUndockPanel instead of
    // freeing it, so the program's handler runs before anything is freed.
    TFlagScope custom(FState, dssCustomInsert);
    TWinControl* host = AClient->HostDockSite();
    if (host && !host->ComponentState().Contains(csDestroying)) {
      host->Perform(CM_UNDOCKCLIENT, 0, LPARAM(AClient));
      AClient->Dock(NullDockSite(), AClient->BoundsRect());
    }
    DoCustomInsert(AClient, AZone, AAlign);
  }
  // The parked wrapper is freed only now, after the handler, and its recorded client is kept out
  // of the deletion.
  if (TQZTDockPanel* p = FUndockPanel) {
    TControl* client = FUndockClient;
    FUndockPanel = nullptr;
    FUndockClient = nullptr;
    FreeWrapperPanel(p, client);
  }
  return true;
}

std::unique_ptr<TDockTask> TQZTDockSite::CreateDockTask(const TDockTarget& ATarget, TControl* AClient, Integer AWidth,
                                                        Integer AHeight) {
  auto task = std::make_unique<TDockTask>();
  task->Client = AClient;
  // A target without a zone fills the root zone. The new page is always selected.
  task->Zone = ATarget.Zone ? ATarget.Zone : RootZone();
  task->Align = ATarget.Align == alNone ? alClient : ATarget.Align;
  task->Index = ATarget.TabIndex;
  task->SelectPage = true;
  task->Width = AWidth;
  task->Height = AHeight;
  return task;
}

// --- Drag and dock protocol -------------------------------------------------------------

void TQZTDockSite::GetSiteInfo(TControl* Client, TRect& InfluenceRect, TPoint MousePos, bool& CanDock) {
  // A site locked with dlmDockIn refuses docking before the inherited handling runs.
  if (FLockMode.Contains(dlmDockIn)) CanDock = false;
  TCustomControl::GetSiteInfo(Client, InfluenceRect, MousePos, CanDock);
}

void TQZTDockSite::DockOver(TDragDockObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
  // A vetoed target comes back as none.
  TDockTarget t = GetDockTarget(Source->Control(), {X, Y});
  Accept = true;
  if (t.Zone) {
    TPoint tl = ClientToScreen({t.Rect.Left, t.Rect.Top});
    Source->SetDockRect(Bounds(tl.X, tl.Y, t.Rect.Width(), t.Rect.Height()));
  } else {
    PositionDockRect(Source);
  }
  if (auto* drag = dynamic_cast<TQZTDragObject*>(Source)) {
    // The extended drag object learns whether a zone accepted and whether the target is a tab.
    drag->SetAcceptedExt(t.Zone != nullptr);
    drag->SetTabInRect(t.Zone != nullptr && t.TabInRect);
  }
  TWinControl::DoDockOver(Source, X, Y, State, Accept);
}

void TQZTDockSite::DoAddDockClient(TControl* Client, const TRect& ARect) {
  // A dock no drop prepared (the framework's Dock called directly) still lands
  // somewhere: filling the root zone.
  if (!FDockTask) {
    // The task targets the root zone with the rectangle's size.
    FDockTask = CreateDockTask(TDockTarget{}, Client, ARect.Width(), ARect.Height());
    FDockTaskZoneId = FDockTask->Zone->Id();
  }
  CreatePanelForClient();
}

// ManualDock arrives here without a drop: the task comes from the control and
// side it names.
void TQZTDockSite::CMDockClient(TMessage& Message) {
  auto* source = reinterpret_cast<TDragDockObject*>(Message.WParam);
  // A task is prepared only when a source control exists and no dock is already under way. Only a
  // task made here is reset afterwards, on success or on an exception.
  const bool prepare = source && source->Control() && !FDockTask;
  if (prepare) {
    TDockTarget target;
    // The control named by the drop becomes the target zone; an unknown control leaves the root.
    if (TControl* on = source->DropOnControl()) target.Zone = FindZoneByClient(on);
    target.Align = source->DropAlign();
    const TRect r = source->DockRect();
    FDockTask = CreateDockTask(target, source->Control(), r.Width(), r.Height());
    FDockTaskZoneId = FDockTask->Zone->Id();
  }
  try {
    Inherited(TQZTDockSite::StaticClass(), Message);
  } catch (...) {
    if (prepare) FDockTask.reset();
    throw;
  }
  if (prepare) FDockTask.reset();
}

void TQZTDockSite::DoRemoveDockClient(TControl* Client) {
  auto* panel = dynamic_cast<TQZTDockPanel*>(Client);
  // For a wrapped control, its wrapper goes. During a custom insert the wrapper is parked with its
  // client detached. For a panel, it leaves only when it is on this site.
  if (!panel) {
    TQZTDockPanel* wrapper = FindPanelByClient(Client);
    if (!wrapper) return;
    if (FState.Contains(dssCustomInsert)) {
      wrapper->FClientControl = nullptr;
      FUndockPanel = wrapper;
      FUndockClient = Client;
    } else {
      FreeWrapperPanel(wrapper);
    }
    return;
  }
  if (panel->FSite == this) panel->LeaveSite();
}

bool TQZTDockSite::DoUnDock(TWinControl* NewTarget, TControl* Client) {
  bool result = true;
  // Undocking onto itself at a point with no target counts as undocking to nowhere.
  if (NewTarget == this) {
    TPoint p;
    GetCursorPos(&p);
    if (!GetDockTarget(Client, ScreenToClient(p)).Zone) NewTarget = nullptr;
  }
  if (OnUnDock()) OnUnDock()(this, Client, NewTarget, result);
  // OnUnDock may refuse. Otherwise the site's CM_UNDOCKCLIENT handling decides, and a result of 0
  // allows the undock.
  if (result) result = Perform(CM_UNDOCKCLIENT, WPARAM(NewTarget), LPARAM(Client)) == 0;
  return result;
}

void TQZTDockSite::DockDrop(TDragDockObject* Source, Integer X, Integer Y) {
  TControl* control = Source->Control();
  TDockTarget target = GetDockTarget(control, {X, Y});
  // The drag loop has let go of its object by now: the veto is asked here.
  if (target.Zone && CurrentDragObject() != Source && !DoDockOver(Source, target.Zone, TAlign(target.Align)))
    target.Zone = nullptr;
  // Inside a CM_DRAG with no target, the control floats, and the drop is passed to the window that
  // was really under the mouse.
  if (FInDragMsg && !target.Zone) {
    control->Perform(CM_FLOAT, 0, LPARAM(Source));
    if (TControl* t = Source->DragTarget(); t && t != this && Source->DragHandle()) {
      TDragRec rec{Source->DragPos(), Source, t, true};
      SendMessageW(Source->DragHandle(), CM_DRAG, WPARAM(dmDragDrop), LPARAM(&rec));
    }
    return;
  }
  const TRect dockRect = Source->DockRect();
  std::unique_ptr<TDockTask> task = CreateDockTask(target, control, dockRect.Width(), dockRect.Height());
  TQZTDockZone* zone = task->Zone;
  const uint64_t zoneId = zone->Id();
  const TAlign align = TAlign(task->Align);
  // A custom insert does the whole job, so no task is stored.
  if (TryCustomInsert(control, zone, align)) return;
  FDockTaskZoneId = zoneId;
  FDockTask = std::move(task);
  // Alignment stays off while the control docks, so AlignControls runs no pass in the middle. It
  // is turned back on whether the dock succeeds or throws.
  DisableAlign();
  try {
    TPoint tl = ScreenToClient({dockRect.Left, dockRect.Top});
    control->Dock(this, Bounds(tl.X, tl.Y, dockRect.Width(), dockRect.Height()));
    CreatePanelForClient();
  } catch (...) {
    FDockTask.reset();
    EnableAlign();
    throw;
  }
  FDockTask.reset();
  EnableAlign();
  if (TCustomForm* f = GetParentForm(this)) f->BringToFront();
  // The form comes to the front, and the new or moved panel is activated.
  if (TQZTDockPanel* p = FindPanelByClient(control)) p->Activate(true);
  // The zone may have gone with a relayout: the event gets it only while it lives.
  DoDockDrop(Source, FZoneTree->FindZoneById(zoneId) ? zone : nullptr, align);
}

void TQZTDockSite::CMDrag(TMessage& Message) {
  auto* rec = reinterpret_cast<TDragRec*>(Message.LParam);
  // Drags that are not docking go straight to the inherited handler.
  if (!rec || !rec->Docking) {
    Inherited(TQZTDockSite::StaticClass(), Message);
    return;
  }
  // The flag is saved and restored rather than cleared, so nested drag messages keep the outer
  // value, even on an exception.
  const bool was = FInDragMsg;
  FInDragMsg = true;
  try {
    switch (TDragMessage(Message.WParam)) {
      case dmDragLeave:
        // A leave that is part of a drop keeps the hot spots until the drop is handled.
        if (!rec->Source->Dropped()) HideHotSpots(true);
        break;
      case dmDragCancel:
        HideHotSpots(true);
        break;
      default:
        if (auto* dock = dynamic_cast<TDragDockObject*>(rec->Source)) DragOverSite(dock, ScreenToClient(rec->Pos));
        break;
    }
    Inherited(TQZTDockSite::StaticClass(), Message);
    if (TDragMessage(Message.WParam) == dmDragDrop) HideHotSpots(false);
  } catch (...) {
    FInDragMsg = was;
    throw;
  }
  FInDragMsg = was;
}

void TQZTDockSite::CMDockNotification(TMessage& Message) {
  Inherited(TQZTDockSite::StaticClass(), Message);
  auto* client = reinterpret_cast<TControl*>(Message.WParam);
  auto* rec = reinterpret_cast<TDockNotifyRec*>(Message.LParam);
  if (!client || !rec) return;
  TQZTDockPanel* wrapper = nullptr;
  // The last wrapper of the client in the list wins.
  for (TQZTDockPanel* p : FPanels)
    if (p->ClientControl() == client) wrapper = p;
  if (!wrapper) return;
  // The client's caption and visibility changes are copied to its wrapper, and the caption follows
  // GetControlCaption's first-line rule.
  if (rec->ClientMsg == WM_SETTEXT)
    wrapper->SetCaption(GetControlCaption(client));
  else if (rec->ClientMsg == CM_VISIBLECHANGED)
    wrapper->SetPanelVisible(client->Visible());
}

// --- Showing panels ---------------------------------------------------------------------

void TQZTDockSite::ShowControl(TControl* AControl) {
  auto* panel = dynamic_cast<TQZTDockPanel*>(AControl);
  // Only a panel of this site with a zone gets this treatment, and only if focus inside the other
  // panels could be moved out. Every control still reaches the inherited handler below.
  if (panel && panel->FSite == this && panel->Zone() && ReleasePanelFocus({}, {panel})) {
    std::weak_ptr<bool> alive = panel->AliveToken();
    const bool wasVisible = panel->PanelVisible();
    panel->SetPanelVisible(true);
    if (alive.expired()) return;
    if (TQZTDockZone* zone = panel->Zone(); zone && zone->IsAutoHidden()) {
      ShowAutoHidePanel(panel, zone->AutoHideSide(), true, true, true);
    } else if (zone) {
      bool changed = false;
      {
        TLayoutHold hold(this);
        // Selects the panel's page, and each ancestor's page in tab sets, up to the root, and
        // scrolls hidden tabs into view. One full pass runs after the hold, and only if something
        // changed.
        for (TQZTDockZone* z = zone; z->Parent(); z = z->Parent()) {
          TQZTDockZone* p = z->Parent();
          if (p->Kind() == zkTabs && (p->SelectedPage() != z || !p->IsTabInView(z))) {
            p->SetSelectedPage(z);
            changed = true;
          }
        }
      }
      if (changed) UpdateLayout(true, nullptr);
      if (alive.expired()) return;
      panel->Activate(true);
      // Showing a docked panel closes any other slid-out panel.
      if (FShiftingPanel && FShiftingPanel != panel) {
        TQZTDockPanel* old = FShiftingPanel;
        old->Deactivate();
        ShowAutoHidePanel(old, FShiftingSide, false, false, false);
      }
    }
    // The designer hears of it only when the panel's visibility really changed.
    if (!alive.expired() && wasVisible != panel->PanelVisible()) DesignerModified(panel);
  }
  TCustomControl::ShowControl(AControl);
}

void TQZTDockSite::ShowAutoHidePanel(TQZTDockPanel* APanel, TAlign ASide, bool AOpen, bool AActivate, bool AReset) {
  // The same panel on the same side only changes the slider's state.
  if (APanel && APanel == FShiftingPanel && ASide == FShiftingSide) {
    ShifterSetState(AOpen, true, AActivate);
    return;
  }
  TQZTDockPanel* old = FShiftingPanel;
  FShiftingPanel = APanel;
  FShiftingSide = ASide;
  if (old) {
    old->SetOnSiteShowing(false);
    old->Deactivate();
    // The old panel's close is reported once: a panel already reported closed raises no second
    // event.
    if (FShiftingEvent != ahsClosed) {
      FShiftingEvent = ahsClosed;
      DoAutoHide(old->DragControl(), ahsClosed);
    }
  }
  // Set to the opposite of the state asked for, so the state change below counts as a change.
  FShiftingEvent = AOpen ? ahsClosed : ahsOpened;
  if (APanel) {
    TRect root = RootZone()->Bounds();
    // A zero size becomes 32, and each side is capped by the root zone. For example, 0×300 in a
    // 200×150 root gives 32×150.
    Integer w = APanel->Width() ? APanel->Width() : 32, h = APanel->Height() ? APanel->Height() : 32;
    w = std::min(w, root.Width());
    h = std::min(h, root.Height());
    if (w != APanel->Width() || h != APanel->Height()) APanel->SetBounds(APanel->Left(), APanel->Top(), w, h);
  }
  if (AReset) ShifterSetState(!AOpen, false, false);
  ShifterSetState(AOpen, true, AActivate);
}

bool TQZTDockSite::ReleasePanelFocus(const std::vector<TQZTDockPanel*>& AOnly,
                                     const std::vector<TQZTDockPanel*>& AExcept) {
  TCustomForm* form = GetParentForm(this);
  // With no form or no focused control there is nothing to move, and the answer is true.
  if (!form || !form->ActiveControl()) return true;
  TWinControl* active = form->ActiveControl();
  for (TQZTDockPanel* p : FPanels) {
    // Only the first panel holding the focus that passes the AOnly and AExcept filters is handled.
    // Focus moves to that panel itself, and the answer is false when it cannot take focus or the
    // form refuses.
    if (!(p == active || p->ContainsControl(active))) continue;
    if (!AOnly.empty() && std::find(AOnly.begin(), AOnly.end(), p) == AOnly.end()) continue;
    if (std::find(AExcept.begin(), AExcept.end(), p) != AExcept.end()) continue;
    if (!p->CanFocus()) return false;
    form->SetActiveControl(p);
    return form->ActiveControl() == p;
  }
  return true;
}

void TQZTDockSite::ZoneDestroying(TQZTDockZone* AZone) {
  // Hot spots and auto-hide sides drop their references to the zone before it goes.
  for (THotSpot* h : FHotspots)
    if (h) h->ZoneDestroying(AZone);
  // A splitter drag on the zone ends without a change.
  if (FSplitSizer && FSplitSizer->Data() == AZone) FinishSplitterDrag(false);
  for (TAutoHideSide* side : FAutoHideSides)
    if (side) side->ZoneDestroying(AZone);
}

// --- Tab list ---------------------------------------------------------------------------

void TQZTDockSite::ShowTabsMenu(TQZTDockZone* AZone) {
  // The old menu is freed first. A nil zone only closes it.
  FTabsMenu.reset();
  if (!AZone) return;
  FTabsMenu = std::make_unique<TPopupMenu>(nullptr);
  for (const TQZTTabMenuEntry& e : FZoneTree->GetTabMenu(AZone)) {
    auto* item = new TMenuItem(nullptr);
    item->SetCaption(e.Caption);
    item->SetChecked(e.Checked);
    // Each item captures its entry by value, so the click works after the list it came from is
    // gone.
    item->SetOnClick([this, e](TObject*) { FZoneTree->TabMenuClick(e); });
    FTabsMenu->Items()->Add(item);
  }
  TPoint p = ClientToScreen(FZoneTree->TabMenuAnchor(AZone));
  FTabsMenu->Popup(p.X, p.Y);
}

// About is not stored, and the defaults match the members' initial values, so unchanged properties
// are not streamed.
KESTRANE_PUBLISH(
    TQZTDockSite, Prop(u"About", &TQZTDockSite::About, &TQZTDockSite::SetAbout).Stored(false),
    Prop(u"Manager", &TQZTDockSite::Manager, &TQZTDockSite::SetManager),
    Prop(u"LockMode", &TQZTDockSite::LockMode, &TQZTDockSite::SetLockMode).Default(TQZTDockSiteLockMode()),
    Prop(u"LoadDesignLayout", &TQZTDockSite::LoadDesignLayout, &TQZTDockSite::SetLoadDesignLayout).Default(true),
    Prop(u"UseSpace", &TQZTDockSite::UseSpace, &TQZTDockSite::SetUseSpace).Default(true),
    Prop(u"OnChange", &TQZTDockSite::OnChange, &TQZTDockSite::SetOnChange),
    Prop(u"OnDockOver", &TQZTDockSite::OnDockOver, &TQZTDockSite::SetOnDockOver),
    Prop(u"OnDockDrop", &TQZTDockSite::OnDockDrop, &TQZTDockSite::SetOnDockDrop),
    Prop(u"OnCustomInsertQuery", &TQZTDockSite::OnCustomInsertQuery, &TQZTDockSite::SetOnCustomInsertQuery),
    Prop(u"OnCustomInsert", &TQZTDockSite::OnCustomInsert, &TQZTDockSite::SetOnCustomInsert),
    Prop(u"OnUpdateHotSpots", &TQZTDockSite::OnUpdateHotSpots, &TQZTDockSite::SetOnUpdateHotSpots),
    Prop(u"OnAutoHide", &TQZTDockSite::OnAutoHide, &TQZTDockSite::SetOnAutoHide),
    // Inherited events, republished.
    Prop(u"OnGetSiteInfo", &TWinControl::OnGetSiteInfo, &TWinControl::SetOnGetSiteInfo),
    Prop(u"OnClick", &TControl::OnClick, &TControl::SetOnClick),
    Prop(u"OnContextPopup", &TControl::OnContextPopup, &TControl::SetOnContextPopup),
    Prop(u"OnDblClick", &TControl::OnDblClick, &TControl::SetOnDblClick),
    Prop(u"OnDragDrop", &TControl::OnDragDrop, &TControl::SetOnDragDrop),
    Prop(u"OnDragOver", &TControl::OnDragOver, &TControl::SetOnDragOver),
    Prop(u"OnEnter", &TWinControl::OnEnter, &TWinControl::SetOnEnter),
    Prop(u"OnExit", &TWinControl::OnExit, &TWinControl::SetOnExit),
    Prop(u"OnMouseDown", &TControl::OnMouseDown, &TControl::SetOnMouseDown),
    Prop(u"OnMouseMove", &TControl::OnMouseMove, &TControl::SetOnMouseMove),
    Prop(u"OnMouseUp", &TControl::OnMouseUp, &TControl::SetOnMouseUp),
    Prop(u"OnResize", &TControl::OnResize, &TControl::SetOnResize),
    Prop(u"OnUnDock", &TWinControl::OnUnDock, &TWinControl::SetOnUnDock))

KESTRANE_REGISTER_CLASS(TQZTDockSite)

}  // namespace kestrane

// The dock panel and the routines panels, sites and floating forms share.

#include "docking/QZTDckPanel.h"

#include <algorithm>

#include "docking/QZTDckDrag.h"
#include "docking/QZTDckFloat.h"
#include "docking/QZTDckGuides.h"
#include "docking/QZTDckSite.h"
#include "dockstyles/QZTDckColors.h"
#include "platform/rtl/ProcessState.h"
#include "platform/rtl/Streaming.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/DragDock.h"
#include "platform/vcl/Screen.h"

namespace kestrane {

namespace {

// Identifier of the panel's only window timer: SetTimer and KillTimer use it, and WMTimer checks
// it so that other timers go to the inherited handler.
constexpr UINT_PTR kHoverTimer = 1;
// The period, in milliseconds, at which WMTimer re-checks the hot header button while one is hot.
constexpr UINT kHoverInterval = 50;

// Shared element set returned by DockElemsOf when no manager supplies one. It is created on first
// request and freed by FreeDefaultDockElems.
TQZTDockElems* gDefaultElems = nullptr;
// One hook for the whole thread, shared by every panel. It exists only while gActiveHookCount is
// above zero.
HHOOK gActiveHook = 0;
// Counts InstallActiveStateHook(true) calls not yet matched by a false call: the hook is set at
// 0→1 and removed at 1→0.
Integer gActiveHookCount = 0;

// Runs after a window procedure returns. For activation messages only, it compares each panel's
// current active state with the one it recorded last and refreshes only the panels where the two
// differ, so focus moves that never reach a panel still update its header.
LRESULT ActiveStateHookProc(int ACode, WPARAM AWParam, LPARAM ALParam) {
  if (ACode == HC_ACTION) {
    auto* info = reinterpret_cast<CWPRETSTRUCT*>(ALParam);
    if (info && (info->message == WM_ACTIVATE || info->message == CM_ACTIVATE || info->message == CM_DEACTIVATE)) {
      // A refresh may run a layout pass and OnChange: walk copies.
      std::vector<TQZTDockSite*> sites;
      // Snapshot of the site list taken before any refresh, since a refresh can add or remove
      // sites.
      for (TQZTDockSite* s = FirstDockSite(); s; s = s->NextSite()) sites.push_back(s);
      for (TQZTDockSite* s : sites) {
        bool live = false;
        // The site is looked up again in the live list because an earlier site's refresh may have
        // destroyed it.
        for (TQZTDockSite* t = FirstDockSite(); t && !live; t = t->NextSite()) live = t == s;
        if (!live) continue;
        // Alive tokens are taken for every panel before any refresh runs. A panel freed by a
        // neighbour's refresh is then skipped through its expired token instead of being touched.
        std::vector<std::weak_ptr<bool>> alive;
        std::vector<TQZTDockPanel*> panels;
        for (Integer i = 0; i < s->PanelCount(); ++i) panels.push_back(s->Panels(i));
        for (TQZTDockPanel* p : panels) alive.push_back(p->AliveToken());
        for (size_t i = 0; i < panels.size(); ++i)
          if (!alive[i].expired() && panels[i]->GetActive() != panels[i]->LastCheckActive())
            panels[i]->RefreshActiveState();
      }
    }
  }
  // The hook always passes the message on, whatever it did above.
  return CallNextHookEx(gActiveHook, ACode, AWParam, ALParam);
}

}  // namespace

// Design-time callback that lets a press outside the header and splitter still select the panel.
// Null unless set; DesignWndProc tests it before calling.
bool (*DesignHeaderHitHook)(TQZTDockPanel* APanel, TPoint APoint) = nullptr;
// Design-time callback told which control a header press selected. Null unless set.
void (*DesignSelectedHook)(TControl* AControl) = nullptr;

// The function-local static makes the hook table exist on first use, whatever the order of static
// initialisation.
TQZTManagerHooks& ManagerHooks() {
  static TQZTManagerHooks hooks;
  return hooks;
}

// A manager's Elems hook wins when it returns a non-null set. Otherwise, and always for a null
// manager, the shared default built from the default style is returned, and it is created on the
// first such call.
TQZTDockElems* DockElemsOf(TComponent* AManager) {
  if (AManager && ManagerHooks().Elems)
    if (TQZTDockElems* e = ManagerHooks().Elems(AManager)) return e;
  if (!gDefaultElems) gDefaultElems = new TQZTDockElems(DockStyles()->DefaultStyle());
  return gDefaultElems;
}

// Deleting null is a no-op, so a second call after a free leaves the pointer null and does nothing
// else.
void FreeDefaultDockElems() {
  delete gDefaultElems;
  gDefaultElems = nullptr;
}

namespace {
// Frees the default set at exit, before the style registry would go.
struct TDefaultElemsFinalizer {
  // Runs during static destruction of this translation unit.
  ~TDefaultElemsFinalizer() { FreeDefaultDockElems(); }
} gDefaultElemsFinalizer;

// A reset goes before the styles do; the hook itself goes with the desktop.
const TProcessStateEntry kDockElemsState(u"DefaultDockElems", TStateLayer::Docking, [] {
  // Only the count and handle are forgotten here; no unhook call is made. The next
  // InstallActiveStateHook(true) then starts from zero and sets a new hook.
  FreeDefaultDockElems();
  gActiveHookCount = 0;
  gActiveHook = 0;
});
}  // namespace

// Panels and forms return their whole caption; any other control returns only its first line. For
// example, "Tools\nMore" gives "Tools". A null control gives an empty string.
UnicodeString GetControlCaption(TControl* AControl) {
  if (!AControl) return UnicodeString();
  if (dynamic_cast<TQZTDockPanel*>(AControl) || dynamic_cast<TCustomForm*>(AControl)) return AControl->Caption();
  const UnicodeString& s = AControl->Caption();
  size_t n = s.find_first_of(u"\n\r");
  return n == UnicodeString::npos ? s : s.substr(0, n);
}

// Reference-counted install. A false call with the count already at zero does nothing, so
// unmatched removals cannot drive the count negative.
void InstallActiveStateHook(bool AInstall) {
  if (AInstall) {
    if (++gActiveHookCount == 1) gActiveHook = SetWindowsHookExW(WH_CALLWNDPROCRET, ActiveStateHookProc, nullptr, 0);
  } else if (gActiveHookCount > 0 && --gActiveHookCount == 0) {
    UnhookWindowsHookEx(gActiveHook);
    gActiveHook = 0;
  }
}

// The parent form's designer is told of a change only at design time, and not while the control is
// loading or updating.
void DesignerModified(TControl* AControl) {
  if (!AControl) return;
  TComponentState st = AControl->ComponentState();
  if (!st.Contains(csDesigning) || st.Contains(csLoading) || st.Contains(csUpdating)) return;
  if (TCustomForm* form = GetParentForm(AControl))
    if (IDesignerHook* d = form->Designer()) d->Modified();
}

// Succeeds only for a floating site with exactly one visible panel. For example, three panels with
// one visible give that panel; two visible give false with APanel null, as does a site with none
// visible.
bool GetSingleVisiblePanel(TQZTDockSite* ASite, TQZTDockPanel*& APanel) {
  APanel = nullptr;
  if (!ASite || !ASite->IsFloating()) return false;
  TQZTDockPanel* found = nullptr;
  for (Integer i = 0; i < ASite->PanelCount(); ++i) {
    TQZTDockPanel* p = ASite->Panels(i);
    if (!p->PanelVisible()) continue;
    if (found) return false;  // two or more: nil
    found = p;
  }
  APanel = found;
  return found != nullptr;
}

// A manager is assigned only when the owner has exactly one manager among its non-loading
// components, as the IsManager hook judges them. A site being added gets it alone; a manager being
// added is given to every site of that owner that has no manager yet.
void AutoAssignManager(TComponent* AComponent) {
  if (!AComponent || !AComponent->Owner() || !ManagerHooks().IsManager) return;
  TComponent* owner = AComponent->Owner();
  std::vector<TQZTDockSite*> sites;
  TComponent* manager = nullptr;
  Integer managers = 0;
  for (Integer i = 0; i < owner->ComponentCount(); ++i) {
    TComponent* c = owner->Components(i);
    // Components still streaming in are neither counted as managers nor given one.
    if (c->ComponentState().Contains(csLoading)) continue;
    if (auto* s = dynamic_cast<TQZTDockSite*>(c)) {
      if (!s->Manager()) sites.push_back(s);
    } else if (ManagerHooks().IsManager(c)) {
      manager = c;
      ++managers;
    }
  }
  // With no manager, or with more than one, nothing is assigned.
  if (managers != 1) return;
  for (TQZTDockSite* s : sites)
    if (AComponent == s || AComponent == manager) s->SetManager(manager);
}

// --- Panel ------------------------------------------------------------------------------

KESTRANE_MESSAGE_HANDLERS(TQZTDockPanel, MsgHandler(WM_PAINT, &TQZTDockPanel::WMPaint),
                          MsgHandler(WM_ERASEBKGND, &TQZTDockPanel::WMEraseBkgnd),
                          MsgHandler(WM_NCHITTEST, &TQZTDockPanel::WMNCHitTest),
                          MsgHandler(WM_SETCURSOR, &TQZTDockPanel::WMSetCursor),
                          MsgHandler(WM_CANCELMODE, &TQZTDockPanel::WMCancelMode),
                          MsgHandler(WM_WINDOWPOSCHANGED, &TQZTDockPanel::WMWindowPosChanged),
                          MsgHandler(WM_CONTEXTMENU, &TQZTDockPanel::WMContextMenu),
                          MsgHandler(WM_TIMER, &TQZTDockPanel::WMTimer), MsgHandler(CM_ENTER, &TQZTDockPanel::CMEnter),
                          MsgHandler(CM_EXIT, &TQZTDockPanel::CMExit), MsgHandler(CM_FLOAT, &TQZTDockPanel::CMFloat),
                          MsgHandler(CM_TEXTCHANGED, &TQZTDockPanel::CMTextChanged),
                          MsgHandler(CM_FONTCHANGED, &TQZTDockPanel::CMFontChanged),
                          MsgHandler(CM_COLORCHANGED, &TQZTDockPanel::CMColorChanged),
                          MsgHandler(CM_PARENTCOLORCHANGED, &TQZTDockPanel::CMParentColorChanged),
                          MsgHandler(CM_PARENTFONTCHANGED, &TQZTDockPanel::CMParentFontChanged),
                          MsgHandler(CM_RELEASE, &TQZTDockPanel::CMRelease))

TQZTDockPanel::TQZTDockPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle.Include(csAcceptsControls);
  FControlStyle.Include(csClickEvents);
  FControlStyle.Include(csSetCaption);
  FControlStyle.Include(csOpaque);
  FControlStyle.Include(csNoDesignVisible);
  SetColor(clBtnFace);
  SetParentColor(false);
  // Both flags start true so that UpdateStyleColors applies the style's colours. CMColorChanged
  // and CMFontChanged clear them once a colour is set by other means.
  FDefaultColor = true;
  FDefaultFontColor = true;
  SetDragKind(dkDock);
  // With automatic dock dragging, a press can start docking; BeginAutoDrag and WndProc route that
  // press back to MouseDown, which allows a drag only from the header.
  SetDragMode(dmAutomatic);
  // CMFloat falls back to TQZTFloatingForm whenever this class does not derive from it.
  SetFloatingDockSiteClass(TQZTFloatingForm::StaticClass());
  FButtonsData.Hot = pbNoHot;
  FButtonsData.HotDown = false;
  FImageChangeLink = std::make_unique<TChangeLink>();
  // Any change in the image list lays the header out again through HeaderChanged.
  FImageChangeLink->SetOnChange([this](TObject* Sender) { ImagesChanged(Sender); });
  // Each panel holds one count on the shared hook; the destructor gives it back.
  InstallActiveStateHook(true);
}

TQZTDockPanel::~TQZTDockPanel() {
  // Destroying comes first so that csDestroying is set: SetImages and LeaveSite below then skip
  // their repaint and re-layout work.
  Destroying();
  *FAlive = false;
  // Resetting the shared flag expires every weak token held by callers further up the stack and by
  // the hook, so they stop using this panel once their callback returns.
  FAlive.reset();
  // The timer is killed only when it runs and a window still exists.
  if (FTimerOn && HandleAllocated()) KillTimer(WindowHandle(), kHoverTimer);
  // The panel leaves the loading site's list so that list keeps no pointer to a freed panel.
  SetLoadingSite(nullptr);
  if (FSite) LeaveSite();
  InstallActiveStateHook(false);
  // The image list must stop notifying through the change link before the link itself is freed two
  // lines below.
  SetImages(nullptr);
  SetHeaderMenu(nullptr);
  FImageChangeLink.reset();
  FDsgDragRect.reset();
}

// The interface pointer is taken to be a TZoneLink embedded in a panel; null gives null.
TQZTDockPanel* TQZTDockPanel::FromZonePanel(IQZTZonePanel* APanel) {
  auto* link = static_cast<TZoneLink*>(APanel);
  return link ? link->P : nullptr;
}

void TQZTDockPanel::TZoneLink::SetZone(TQZTDockZone* AZone) {
  // Setting the same zone again does nothing and repaints nothing.
  if (AZone == P->FZone) return;
  P->FZone = AZone;
  // A layout load takes every zone away and gives new ones before anything
  // is shown: the pass that ends it settles the look (PlaceOnSite), so a
  // panel that ends where it was is not painted again.
  if (!(P->FSite && P->FSite->FState.Contains(dssLoadingLayout))) P->ShowZoneLook();
}

void TQZTDockPanel::ShowZoneLook() {
  // With a zone the panel paints its frame and content, without one nothing:
  // what it showed with the other is stale.
  const bool withZone = FZone != nullptr;
  // Only a switch between having a zone and having none repaints. Moving from one zone to another
  // repaints nothing here; UpdateLayout handles that case.
  if (withZone == FZoneLookShown) return;
  FZoneLookShown = withZone;
  // The whole client is invalidated without erasing; WMEraseBkgnd never erases.
  if (HandleAllocated()) ::kestrane::InvalidateRect(WindowHandle(), nullptr, false);
}

// Called when a layout pass ends, including the one that closes a layout load. It settles the zone
// look, moves the panel into its site window if it is not there yet, and lays the panel out again
// only if the header or splitter changed.
void TQZTDockPanel::TZoneLink::PlaceOnSite() {
  P->ShowZoneLook();
  TQZTDockSite* site = P->FSite;
  if (site && P->Parent() != site) P->SetParent(site);
  // Header and buttons follow what the pass decided (a new auto-hide side
  // brings the pin), even when the panel's size stays. Sizes, fonts and
  // styles lay the panel out on their own change, so a panel whose header
  // and splitter stay as they were has nothing to do here.
  TQZTDockSite* ref = P->ReferenceSite();
  // The same tests UpdateLayout makes: header present, splitter side and button kinds. Any
  // difference means the header areas and the content rect must be rebuilt.
  const bool header = ref && ref->PanelHasHeader(P);
  if (header == P->FHaveHeader && SplitterSideOf(P->FZone) == P->FSpltrSide &&
      (!header || ref->GetPanelButtons(P) == P->FButtonsData.Kinds))
    return;
  P->UpdateLayout();
}

// Elements come from the reference site when there is one; otherwise from the shared default.
TQZTDockElems* TQZTDockPanel::Elems() const {
  TQZTDockSite* s = ReferenceSite();
  return s ? s->GetDockElems() : DockElemsOf(nullptr);
}

// Keeps the panel in at most one site's FLoadingPanels list: it is removed from the old site
// before being added to the new one. Null only removes.
void TQZTDockPanel::SetLoadingSite(TQZTDockSite* ASite) {
  if (ASite == FLoadingSite) return;
  if (FLoadingSite) {
    auto& l = FLoadingSite->FLoadingPanels;
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
  }
  FLoadingSite = ASite;
  if (ASite) ASite->FLoadingPanels.push_back(this);
}

// --- Properties -------------------------------------------------------------------------

void TQZTDockPanel::HeaderChanged() {
  // Only the header strip is invalidated here; the site lays out again because captions and images
  // can change tab and header sizes.
  if (HandleAllocated() && FHaveHeader) ::kestrane::InvalidateRect(WindowHandle(), &FHeaderArea, false);
  if (FSite) FSite->UpdateLayout(false, nullptr);
}

// Change notification moves from the old list to the new one. FreeNotification makes Notification
// clear the pointer when the list is freed. During destruction the header is not laid out again.
void TQZTDockPanel::SetImages(TCustomImageList* AValue) {
  if (AValue == FImages) return;
  if (FImages) FImages->UnRegisterChanges(FImageChangeLink.get());
  FImages = AValue;
  FImagesAdapter.SetList(AValue);
  if (FImages) {
    FImages->RegisterChanges(FImageChangeLink.get());
    FImages->FreeNotification(this);
  }
  if (!ComponentState().Contains(csDestroying)) HeaderChanged();
}

void TQZTDockPanel::SetImageIndex(TImageIndex AValue) {
  if (AValue == FImageIndex) return;
  FImageIndex = AValue;
  HeaderChanged();
}

void TQZTDockPanel::ImagesChanged(TObject*) { HeaderChanged(); }

// FreeNotification makes Notification clear this pointer if the menu is freed first.
void TQZTDockPanel::SetHeaderMenu(TPopupMenu* AValue) {
  if (AValue == FHeaderMenu) return;
  FHeaderMenu = AValue;
  if (AValue) AValue->FreeNotification(this);
}

void TQZTDockPanel::SetShowHeader(bool AValue) {
  if (AValue == FShowHeader) return;
  FShowHeader = AValue;
  // Header visibility changes the header and content areas, so the whole layout is rebuilt.
  UpdateLayout();
}

void TQZTDockPanel::SetBorderStyle(TBorderStyle AValue) {
  if (AValue == FBorderStyle) return;
  FBorderStyle = AValue;
  UpdateLayout();
}

void TQZTDockPanel::SetButtons(TQZTPanelBtnKinds AValue) {
  if (AValue == FButtons) return;
  FButtons = AValue;
  UpdateLayout();
}

void TQZTDockPanel::SetShowHeaderImage(TQZTDockPanelHdrImage AValue) {
  if (AValue == FShowHeaderImage) return;
  FShowHeaderImage = AValue;
  UpdateLayout();
}

void TQZTDockPanel::SetDefaultColor(bool AValue) {
  if (AValue == FDefaultColor) return;
  FDefaultColor = AValue;
  // Turning the style colour back on also turns ParentColor off; otherwise CMParentColorChanged
  // would clear the flag again.
  if (AValue) SetParentColor(false);
  UpdateStyleColors();
}

void TQZTDockPanel::SetDefaultFontColor(bool AValue) {
  if (AValue == FDefaultFontColor) return;
  FDefaultFontColor = AValue;
  UpdateStyleColors();
}

// The steps run in order: clear the hot button, stop a pending drag, change the flag, refresh the
// floating form, re-lay the site, notify the site, then set the window's visibility and fire
// OnShow or OnHide last. Each callback may free the panel, so the alive token is checked after
// each one.
void TQZTDockPanel::SetPanelVisible(bool AValue) {
  if (AValue == FPanelVisible) return;
  ResetHotButton();
  std::weak_ptr<bool> alive = FAlive;
  // A closed panel is not dragged on: a press on its header ends here, also
  // one that is still waiting for the threshold.
  if (!AValue && DragControl()->Dragging()) {
    // False passed to EndDrag ends the drag without docking the panel anywhere.
    DragControl()->EndDrag(false);
    if (alive.expired()) return;
  }
  FPanelVisible = AValue;
  if (TQZTDockSite* site = FSite) {
    if (auto* form = dynamic_cast<TQZTFloatingForm*>(site->GetFloatingForm())) form->UpdateForm();
    if (alive.expired()) return;
    site->UpdateLayout(true, nullptr);
    if (alive.expired()) return;
    // FSite is read again because the layout pass may have taken the panel off the site.
    if (FSite) FSite->PanelChanged(this);
    if (alive.expired()) return;
  }
  UpdateVisible();
  if (FPanelVisible) {
    if (FOnShow) FOnShow(this);
  } else if (FOnHide) {
    FOnHide(this);
  }
}

void TQZTDockPanel::UpdateVisible() {
  // On a site, the site decides through SetOnSiteShowing; off a site, PanelVisible decides. A
  // designer-hidden panel is hidden in both cases.
  bool v = FSite ? FOnSiteShowing : FPanelVisible;
  if (ControlState().Contains(csDesignerHide)) v = false;
  SetVisible(v);
}

void TQZTDockPanel::SetOnSiteShowing(bool AValue) {
  FOnSiteShowing = AValue;
  UpdateVisible();
}

// --- Site membership --------------------------------------------------------------------

void TQZTDockPanel::SetSite(TQZTDockSite* ASite, TDockTask* ATask) {
  // The old site is kept because RemovePanel and InsertPanel change FSite.
  TQZTDockSite* old = FSite;
  std::weak_ptr<bool> alive = FAlive;
  // Only a different site is left; for the same site InsertPanel runs again without a removal.
  if (old && old != ASite) old->RemovePanel(this);
  if (alive.expired()) return;
  if (ASite) ASite->InsertPanel(this, ATask);
  if (alive.expired()) return;
  // Visibility and alignment are redone only when the panel really changed site.
  if (old != FSite) {
    UpdateVisible();
    Realign();
  }
}

void TQZTDockPanel::LeaveSite() {
  if (FSite) FSite->RemovePanel(this);
  // During destruction nothing but the removal is needed.
  if (ComponentState().Contains(csDestroying)) return;
  UpdateVisible();
  Realign();
}

bool TQZTDockPanel::GetFloating() const { return FSite && FSite->IsFloating(); }

void TQZTDockPanel::Dock(TWinControl* NewDockSite, const TRect& ARect) {
  std::weak_ptr<bool> alive = FAlive;
  TCustomControl::Dock(NewDockSite, ARect);
  // After the base docking step, a panel whose host is no longer its site leaves that site, so
  // FSite never points to a site the panel has left.
  if (!alive.expired() && FSite && HostDockSite() != FSite) LeaveSite();
}

// --- Layout -----------------------------------------------------------------------------

// An auto-hidden panel's splitter lies on the side facing the site.
TAlign TQZTDockPanel::SplitterSideOf(const TQZTDockZone* AZone) {
  if (!AZone || !AZone->IsAutoHidden()) return alNone;
  switch (AZone->AutoHideSide()) {
    case alTop:
      return alBottom;
    case alBottom:
      return alTop;
    case alLeft:
      return alRight;
    default:
      return alLeft;
  }
}

// Carves the client rect in steps: the splitter strip (for auto-hidden zones only), then the
// header and content areas from the panel element, then the button rects inside the header.
// Colours are applied, the client control is re-aligned to FContent, and only the parts outside
// the unchanged content are repainted.
void TQZTDockPanel::UpdateLayout() {
  TQZTDockElems* elems = Elems();
  TQZTPanelElem* elem = elems->Panel();
  const TRect oldContent = FContent;
  FContent = ClientRect();
  TQZTDockSite* ref = ReferenceSite();
  FSpltrSide = SplitterSideOf(FZone);
  if (FSpltrSide != alNone) {
    TRect content;
    elems->GetPinPanel(FZone->AutoHideSide())->GetAreas(FContent, FSpltrArea, content);
    FContent = content;
  } else {
    FSpltrArea = TRect();
  }
  FHaveHeader = ref && ref->PanelHasHeader(this);
  TRect caption, content;
  elem->GetAreas(FContent, FHaveHeader, Font(), caption, content);
  FHeaderArea = caption;
  FContent = content;
  if (FHaveHeader) {
    TQZTPanelBtnKinds kinds = ref->GetPanelButtons(this);
    // The hot and pressed state are saved and put back, so a layout done while a button is held or
    // hovered does not drop that state when GetAreas fills FButtonsData.
    TQZTPanelBtnKind hot = FButtonsData.Hot;
    bool hotDown = FButtonsData.HotDown;
    elems->PanelButton()->GetAreas(FHeaderArea, kinds, FButtonsData);
    FButtonsData.Hot = hot;
    FButtonsData.HotDown = hotDown;
  } else {
    // With no header, no button kinds remain, so ButtonAt finds nothing and Paint draws no
    // buttons.
    FButtonsData.Kinds = TQZTPanelBtnKinds();
  }
  UpdateStyleColors();
  Realign();
  InvalidateFrame(oldContent);
}

// Invalidates the whole client except the overlap of the old and new content rects, which the
// client control repaints itself. For example, with a client of 0,0,200,100, old content
// 0,20,200,100 and new content 0,24,200,100, only the strip 0,0,200,24 is invalidated.
void TQZTDockPanel::InvalidateFrame(const TRect& AOldContent) {
  // A hidden panel (a page behind another tab) repaints whole when shown.
  if (!HandleAllocated() || !IsWindowVisible(WindowHandle())) return;
  const TRect c = ClientRect();
  TRect in = Rect(std::max(FContent.Left, AOldContent.Left), std::max(FContent.Top, AOldContent.Top),
                  std::min(FContent.Right, AOldContent.Right), std::min(FContent.Bottom, AOldContent.Bottom));
  // An empty overlap is clamped to zero size, so the four parts below then cover the whole client.
  if (in.Right < in.Left) in.Right = in.Left;
  if (in.Bottom < in.Top) in.Bottom = in.Top;
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  const TRect parts[4] = {Rect(c.Left, c.Top, c.Right, in.Top), Rect(c.Left, in.Top, in.Left, in.Bottom),
                          Rect(in.Right, in.Top, c.Right, in.Bottom), Rect(c.Left, in.Bottom, c.Right, c.Bottom)};
  for (const TRect& p : parts) {
    if (p.Right <= p.Left || p.Bottom <= p.Top) continue;
    // Each part is clipped to the client before it is added to the region.
    HRGN r = CreateRectRgn(std::max(p.Left, c.Left), std::max(p.Top, c.Top), std::min(p.Right, c.Right),
                           std::min(p.Bottom, c.Bottom));
    CombineRgn(rgn, rgn, r, RGN_OR);
    DeleteObject(r);
  }
  // The region is invalidated without erasing; the region handle is then freed.
  InvalidateRgn(WindowHandle(), rgn, false);
  DeleteObject(rgn);
}

void TQZTDockPanel::AlignControls(TControl* AControl, TRect& ARect) {
  // A client control parented here always fills exactly the content rect, whatever its Align is.
  if (FClientControl && FClientControl->Parent() == this) {
    FClientControl->SetBoundsRect(FContent);
    return;
  }
  TCustomControl::AlignControls(AControl, ARect);
}

void TQZTDockPanel::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  // While the site batches moves (FPanelMoves holds a DeferWindowPos handle), the move joins the
  // batch and the base SetBounds is skipped. Unchanged bounds add nothing to the batch.
  if (FSite && FSite->FPanelMoves && HandleAllocated()) {
    if (ALeft != Left() || ATop != Top() || AWidth != Width() || AHeight != Height())
      FSite->FPanelMoves = DeferWindowPos(FSite->FPanelMoves, WindowHandle(), 0, ALeft, ATop, AWidth, AHeight,
                                          SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

// The content is laid out at the new size before OnResize runs, so a
// handler sees its controls at their new sizes.
void TQZTDockPanel::Resize() {
  UpdateLayout();
  TCustomControl::Resize();
}

void TQZTDockPanel::CreateHandle() {
  TCustomControl::CreateHandle();
  // The layout is rebuilt once a window exists, since InvalidateFrame does nothing without one.
  UpdateLayout();
}

void TQZTDockPanel::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // The redraw-on-resize class styles are removed so that only what InvalidateFrame marks is
  // repainted after a size change.
  Params.WindowClassStyle &= ~(CS_HREDRAW | CS_VREDRAW);
  // A panel with no parent at all gets the application window as its owner window.
  if (!Parent() && !ParentWindow()) Params.WndParent = Application()->Handle();
}

void TQZTDockPanel::SetParent(TWinControl* AParent) {
  // A floating (parentless) window is not carried into a parent.
  if (!Parent() && AParent && HandleAllocated()) DestroyHandle();
  TCustomControl::SetParent(AParent);
}

void TQZTDockPanel::Loaded() {
  TCustomControl::Loaded();
  // Style colours are applied once the streamed DefaultColor and DefaultFontColor values are
  // known.
  UpdateStyleColors();
}

void TQZTDockPanel::ReadState(TReader* Reader) {
  // Streamed inside a site: the site's layout adopts it once loaded.
  if (auto* site = dynamic_cast<TQZTDockSite*>(Reader->Parent())) SetLoadingSite(site);
  TCustomControl::ReadState(Reader);
}

void TQZTDockPanel::Notification(TComponent* AComponent, TOperation AOperation) {
  TCustomControl::Notification(AComponent, AOperation);
  if (AOperation != opRemove) return;
  if (AComponent == FImages) {
    FImages = nullptr;
    FImagesAdapter.SetList(nullptr);
    if (!ComponentState().Contains(csDestroying)) HeaderChanged();
  }
  if (AComponent == FHeaderMenu) FHeaderMenu = nullptr;
}

// --- Colours ----------------------------------------------------------------------------

TColor TQZTDockPanel::GetStyleFontColor() const {
  // Without a reference site, clWindowText is used.
  return ReferenceSite() ? Elems()->Panel()->DefaultFontColor() : clWindowText;
}

void TQZTDockPanel::UpdateStyleColors() {
  // psUpdatingColors marks the colour changes below as made by the style, so CMColorChanged and
  // CMFontChanged keep the default flags set.
  FState.Include(psUpdatingColors);
  if (FDefaultColor) SetColor(ReferenceSite() ? Elems()->Panel()->DefaultColor() : clBtnFace);
  // A parent font arrives through CM_PARENTFONTCHANGED, which recolours it from the style;
  // otherwise the font colour is set directly.
  if (ParentFont() && Parent())
    Perform(CM_PARENTFONTCHANGED, 0, 0);
  else if (FDefaultFontColor)
    Font()->SetColor(GetStyleFontColor());
  FState.Exclude(psUpdatingColors);
}

void TQZTDockPanel::CMParentFontChanged(TMessage& Message) {
  // Passed on unchanged when the parent font is not used, the default font colour is off, or this
  // handler is already inside its own inherited call.
  if (!ParentFont() || !FDefaultFontColor || FState.Contains(psUpdatingParentFont)) {
    Inherited(TQZTDockPanel::StaticClass(), Message);
    return;
  }
  // Once: the parent's font, coloured by the style, then the flag goes.
  TFont font;
  // A non-zero WParam means LParam carries the font to use; otherwise the parent's font is copied.
  if (Message.WParam)
    font.Assign(reinterpret_cast<TFont*>(Message.LParam));
  else if (Parent())
    font.Assign(Parent()->Font());
  font.SetColor(GetStyleFontColor());
  const WPARAM w = Message.WParam;
  const LPARAM l = Message.LParam;
  // The message temporarily carries the recoloured copy. The flag keeps CMFontChanged from
  // treating the change as a user colour, and the original parameters are restored afterwards on
  // both the normal and the exception path.
  FState.Include(psUpdatingParentFont);
  Message.WParam = 1;
  Message.LParam = LPARAM(&font);
  try {
    Inherited(TQZTDockPanel::StaticClass(), Message);
  } catch (...) {
    FState.Exclude(psUpdatingParentFont);
    Message.WParam = w;
    Message.LParam = l;
    throw;
  }
  FState.Exclude(psUpdatingParentFont);
  Message.WParam = w;
  Message.LParam = l;
}

void TQZTDockPanel::CMFontChanged(TMessage& Message) {
  Inherited(TQZTDockPanel::StaticClass(), Message);
  // A font colour that differs from the style's, set outside the two style updates, counts as a
  // user choice and switches the default font colour off.
  if (FDefaultFontColor && Font()->Color() != GetStyleFontColor() && !FState.Contains(psUpdatingColors) &&
      !FState.Contains(psUpdatingParentFont))
    FDefaultFontColor = false;
}

void TQZTDockPanel::CMColorChanged(TMessage& Message) {
  Inherited(TQZTDockPanel::StaticClass(), Message);
  // Any colour change not made by UpdateStyleColors switches the style colour off.
  if (!FState.Contains(psUpdatingColors)) FDefaultColor = false;
}

void TQZTDockPanel::CMParentColorChanged(TMessage& Message) {
  Inherited(TQZTDockPanel::StaticClass(), Message);
  // Taking the parent's colour also switches the style colour off.
  if (ParentColor()) FDefaultColor = false;
}

// The caption is shown in the header, so the site lays out again and is told of the change. The
// panel may be freed or moved during the layout, hence the checks.
void TQZTDockPanel::CMTextChanged(TMessage& Message) {
  Inherited(TQZTDockPanel::StaticClass(), Message);
  if (FSite) {
    std::weak_ptr<bool> alive = FAlive;
    FSite->UpdateLayout(false, nullptr);
    if (!alive.expired() && FSite) FSite->PanelChanged(this);
  }
}

// --- Painting ---------------------------------------------------------------------------

void TQZTDockPanel::WMPaint(TMessage& Message) {
  // At design time, a window that is visible while Showing is still false gets CM_SHOWINGCHANGED
  // first, so the control's state matches before it paints.
  if (ComponentState().Contains(csDesigning) && HandleAllocated() && IsWindowVisible(WindowHandle()) && !Showing())
    Perform(CM_SHOWINGCHANGED, 0, 0);
  Inherited(TQZTDockPanel::StaticClass(), Message);
}

// A non-zero result tells Windows the background is done, so nothing is erased before Paint draws.
void TQZTDockPanel::WMEraseBkgnd(TMessage& Message) { Message.Result = -1; }

// Draws nothing without a zone. Otherwise it draws, in order, the pin background and splitter, the
// content fill, the caption, the buttons, the image, the text and the filler. The text rect
// shrinks from the right at the button group and from the left past the image and the text. For
// example, text 0..200 with buttons from 160, a 16-pixel image and text 50 wide leaves 70..160 for
// the filler, before its margins.
void TQZTDockPanel::Paint() {
  if (!FZone) return;
  TQZTDockElems* elems = Elems();
  TQZTPanelElem* elem = elems->Panel();
  const bool active = GetActive();
  TCanvas* c = Canvas();
  if (FSpltrSide != alNone) {
    TQZTPinPanelBase* pin = elems->GetPinPanel(FZone->AutoHideSide());
    pin->Background()->Draw(c, ClientRect());
    pin->Splitter()->Draw(c, FSpltrArea);
  }
  // With clNone the content area is left unfilled.
  if (Color() != clNone) {
    c->Brush()->SetColor(Color());
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(FContent);
  }
  if (!FHaveHeader) return;
  elem->GetCaption(active)->Draw(c, FHeaderArea);
  TRect text;
  elem->CaptionContent()->AdjustRect(FHeaderArea, text);
  TQZTFrameBtnState st;
  if (active) st.Include(fbsActive);
  if (FSpltrSide == alNone) st.Include(fbsPinned);
  if (!FButtonsData.Kinds.Empty()) {
    elems->PanelButton()->Draw(c, FButtonsData, st);
    text.Right = std::min(text.Right, FButtonsData.Group.Left);
  }
  const bool showImage = FShowHeaderImage == hiShow || (FShowHeaderImage == hiDefault && elem->ShowHeaderImage());
  // The image is drawn only when its index is valid and the text area is at least one image wide;
  // it is centred vertically and followed by a 4-pixel gap.
  if (showImage && FImages && FImageIndex >= 0 && FImageIndex < FImages->Count() && text.Width() >= FImages->Width()) {
    FImages->Draw(c, text.Left, (text.Top + text.Bottom - FImages->Height()) / 2, FImageIndex, Enabled());
    text.Left += FImages->Width() + 4;
  }
  if (text.Width() > 0) {
    c->Font()->Assign(Font());
    c->Font()->SetColor(elem->GetTextColor(active));
    c->Brush()->SetStyle(bsClear);
    StyleDrawText(c, Caption(), text);
    text.Left += c->TextWidth(Caption());
  }
  TRect filler;
  elem->FillerMargins()->AdjustRect(text, filler);
  if (filler.Width() > 0) elem->GetFiller(active)->Draw(c, filler);
}

// --- Header buttons ---------------------------------------------------------------------

Integer TQZTDockPanel::ButtonAt(TPoint APoint) const {
  // Returns the first of kinds 0 to 3 that is present and whose rect holds the point, or -1 when
  // there is none.
  for (Integer k = 0; k < 4; ++k)
    if (FButtonsData.Kinds.Contains(TQZTPanelBtnKind(k)) && FButtonsData.Buttons[size_t(k)].Contains(APoint)) return k;
  return -1;
}

void TQZTDockPanel::InvalidateButton(TQZTPanelBtnKind AKind) {
  // pbNoHot has no rect, so it is ignored.
  if (AKind == pbNoHot || !HandleAllocated()) return;
  ::kestrane::InvalidateRect(WindowHandle(), &FButtonsData.Buttons[size_t(AKind)], false);
}

// Has three modes. On a press, the button hit becomes hot and pressed. On a release, it clicks
// only if released over the same pressed button. On a move or timer tick, the hot button follows
// the cursor unless one is pressed. A hidden panel or a design drag clears the state. The timer
// runs while any button is hot, to notice the cursor leaving.
void TQZTDockPanel::UpdateHeaderButtons(bool ADown, bool AUp) {
  TPoint p;
  GetCursorPos(&p);
  p = ScreenToClient(p);
  const Integer at = ButtonAt(p);
  const TQZTPanelBtnKind hit = at < 0 ? pbNoHot : TQZTPanelBtnKind(at);
  const TQZTPanelBtnKind oldHot = FButtonsData.Hot;
  const bool oldDown = FButtonsData.HotDown;
  std::weak_ptr<bool> alive = FAlive;
  if (FPanelVisible && !FState.Contains(psDesignDragPending) && !FState.Contains(psDesignDrag)) {
    if (ADown) {
      FButtonsData.Hot = hit;
      FButtonsData.HotDown = hit != pbNoHot;
    } else if (AUp) {
      // The click is decided before the state is cleared, so the button is shown released even if
      // the click hides the panel.
      const bool click = FSite && hit != pbNoHot && FButtonsData.Hot == hit && FButtonsData.HotDown;
      FButtonsData.Hot = pbNoHot;
      FButtonsData.HotDown = false;
      if (click) {
        // The click may close (hide) the panel; the rest below still runs.
        FSite->PanelButtonClick(this, hit);
        if (alive.expired()) return;
      }
    } else if (!FButtonsData.HotDown) {
      FButtonsData.Hot = hit;
    }
  } else {
    FButtonsData.Hot = pbNoHot;
    FButtonsData.HotDown = false;
  }
  if (HandleAllocated()) {
    if (FButtonsData.Hot == pbNoHot) {
      if (FTimerOn) KillTimer(WindowHandle(), kHoverTimer);
      FTimerOn = false;
    } else {
      // SetTimer with an ID already running restarts it rather than adding a second timer.
      SetTimer(WindowHandle(), kHoverTimer, kHoverInterval);
      FTimerOn = true;
    }
  }
  UpdateCapture();
  if (HandleAllocated() && (oldHot != FButtonsData.Hot || oldDown != FButtonsData.HotDown)) {
    InvalidateButton(oldHot);
    InvalidateButton(FButtonsData.Hot);
  }
}

void TQZTDockPanel::ResetHotButton() {
  const TQZTPanelBtnKind old = FButtonsData.Hot;
  FButtonsData.Hot = pbNoHot;
  FButtonsData.HotDown = false;
  InvalidateButton(old);
}

void TQZTDockPanel::UpdateCapture() {
  // Capture is held while a button is pressed or a design drag is pending or running, so the
  // release reaches this panel even outside it.
  const bool want = FButtonsData.HotDown || FState.Contains(psDesignDragPending) || FState.Contains(psDesignDrag);
  if (want != MouseCapture()) SetMouseCapture(want);
}

void TQZTDockPanel::WMTimer(TMessage& Message) {
  if (Message.WParam == kHoverTimer)
    UpdateHeaderButtons(false, false);
  else
    Inherited(TQZTDockPanel::StaticClass(), Message);
}

void TQZTDockPanel::WMCancelMode(TMessage& Message) {
  Inherited(TQZTDockPanel::StaticClass(), Message);
  // A cancelled mode, such as lost capture, drops the hot button and any design drag.
  ResetHotButton();
  CancelDesignDrag(FSite);
}

// --- Close ------------------------------------------------------------------------------

bool TQZTDockPanel::CloseQuery() {
  // A site locked with dlmPanelClose starts the answer at false; OnCloseQuery may still change it
  // either way.
  bool can = !(FSite && FSite->LockMode().Contains(dlmPanelClose));
  if (FOnCloseQuery) FOnCloseQuery(this, can);
  return can;
}

TQZTockPanelCloseAction TQZTDockPanel::DoClose() {
  // The default is to hide. Close does nothing for actions other than caHide and caFree.
  TQZTockPanelCloseAction action = caHide;
  if (FOnClose) FOnClose(this, action);
  return action;
}

void TQZTDockPanel::Close() {
  std::weak_ptr<bool> alive = FAlive;
  // The query's handler may free the panel, so the token is checked before anything else.
  if (!CloseQuery() || alive.expired()) return;
  TQZTockPanelCloseAction action = DoClose();
  if (alive.expired()) return;
  if (action == caHide)
    SetPanelVisible(false);
  else if (action == caFree)
    Release();
  // The designer is told of the change only if the panel still exists.
  if (!alive.expired()) DesignerModified(this);
}

void TQZTDockPanel::Release() {
  // Hides the panel at once and frees it later through a posted CM_RELEASE, so it is not freed
  // while its own handlers are still on the stack.
  std::weak_ptr<bool> alive = FAlive;
  SetPanelVisible(false);
  if (!alive.expired()) PostMessageW(Handle(), CM_RELEASE, 0, 0);
}

void TQZTDockPanel::CMRelease(TMessage&) { Free(); }

// --- Activation -------------------------------------------------------------------------

bool TQZTDockPanel::GetActive() const {
  // Always false at design time; otherwise true when the screen's active control is the panel or
  // lies inside it.
  if (ComponentState().Contains(csDesigning)) return false;
  TWinControl* a = Screen()->ActiveControl();
  return a && (a == this || ContainsControl(a));
}

// Notifies the site, re-lays and repaints at once, then records the state that the hook compares
// against on later activation messages.
void TQZTDockPanel::RefreshActiveState() {
  std::weak_ptr<bool> alive = FAlive;
  if (FSite) FSite->PanelChanged(this);
  if (alive.expired()) return;
  UpdateLayout();
  if (HandleAllocated()) Update();
  FLastCheckActive = GetActive();
  ActiveChanged();
}

void TQZTDockPanel::CMEnter(TMessage& Message) {
  Inherited(TQZTDockPanel::StaticClass(), Message);
  RefreshActiveState();
}

void TQZTDockPanel::CMExit(TMessage& Message) {
  Inherited(TQZTDockPanel::StaticClass(), Message);
  RefreshActiveState();
}

// Does nothing at design time, when the panel cannot take focus, or when it is already active. For
// example, if the form's active control lies outside the panel, the panel becomes active; when the
// panel itself ends up as the active control, SelectFirst moves focus to its first child.
void TQZTDockPanel::Activate(bool AShowParentForm) {
  if (ComponentState().Contains(csDesigning) || !CanFocus() || GetActive()) return;
  TCustomForm* form = GetParentForm(this);
  if (!form) return;
  auto inside = [this](TWinControl* c) { return c && (c == this || ContainsControl(c)); };
  if (!inside(form->ActiveControl())) form->SetActiveControl(this);
  if (form->ActiveControl() == this || !inside(form->ActiveControl())) SelectFirst();
  if (AShowParentForm) form->Show();
}

void TQZTDockPanel::Deactivate() {
  if (!GetActive() || ComponentState().Contains(csDesigning)) return;
  // Focus goes to the site, which takes it out of the panel.
  if (TCustomForm* form = GetParentForm(this)) form->SetActiveControl(FSite);
}

void TQZTDockPanel::ShowControl(TControl* AControl) {
  // On a site, the site is asked to show this panel, for example bringing its page forward.
  if (FSite)
    FSite->ShowControl(this);
  else
    TCustomControl::ShowControl(AControl);
}

// --- Mouse ------------------------------------------------------------------------------

void TQZTDockPanel::BeginAutoDrag() { FState.Include(psBeginAutoDragCalled); }

void TQZTDockPanel::WndProc(TMessage& Message) {
  std::weak_ptr<bool> alive = FAlive;
  TCustomControl::WndProc(Message);
  if (alive.expired() || !FState.Contains(psBeginAutoDragCalled)) return;
  // The framework ate the press to begin a drag: the panel decides itself.
  FState.Exclude(psBeginAutoDragCalled);
  // Re-dispatching the same press with csLButtonDown set lets MouseDown start a drag only from the
  // header.
  FControlState.Include(csLButtonDown);
  Dispatch(Message);
}

void TQZTDockPanel::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  const TPoint pt{X, Y};
  // A left press on the splitter of an auto-hidden panel starts a splitter drag at once, in site
  // coordinates, unless the site locks splitter resizing.
  if (Button == TMouseButton::mbLeft && FSite && FSpltrArea.Contains(pt) &&
      !FSite->LockMode().Contains(dlmSplitterResize)) {
    FSite->StartSplitterDrag(this, FSite->ScreenToClient(ClientToScreen(pt)));
    TCustomControl::MouseDown(Button, Shift, X, Y);
    return;
  }
  std::weak_ptr<bool> alive = FAlive;
  // If the site refuses to release focus, the press goes on only as an ordinary mouse event.
  if (FSite && !FSite->ReleasePanelFocus({}, {this})) {
    if (!alive.expired()) TCustomControl::MouseDown(Button, Shift, X, Y);
    return;
  }
  if (alive.expired()) return;
  if (CanFocus()) Activate(false);
  if (alive.expired()) return;
  UpdateHeaderButtons(Button == TMouseButton::mbLeft, false);
  if (alive.expired()) return;
  // A header drag starts only on a single left press in the header away from the buttons. At run
  // time a drag with a threshold begins; at design time a design drag becomes pending.
  if (Button == TMouseButton::mbLeft && !Shift.Contains(ssDouble) && FHeaderArea.Contains(pt) && ButtonAt(pt) < 0 &&
      !FButtonsData.HotDown) {
    if (!ComponentState().Contains(csDesigning)) {
      TControl* drag = DragControl();
      if (drag->DragMode() == dmAutomatic && Application()->AutoDragDocking() &&
          !(FSite && FSite->LockMode().Contains(dlmUndockFrom))) {
        drag->BeginDrag(false, -1);
        // The base MouseDown is skipped once a drag has begun.
        return;
      }
    } else {
      UpdateDesignDrag(FSite, true, false, false, true, true, ClientToScreen(pt));
    }
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TQZTDockPanel::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  std::weak_ptr<bool> alive = FAlive;
  UpdateHeaderButtons(false, false);
  if (alive.expired()) return;
  // At design time this also moves a pending or running design drag along.
  UpdateDesignDrag(FSite, false, false, false, true, true, ClientToScreen({X, Y}));
  if (alive.expired()) return;
  TCustomControl::MouseMove(Shift, X, Y);
}

void TQZTDockPanel::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  std::weak_ptr<bool> alive = FAlive;
  UpdateHeaderButtons(false, true);
  if (alive.expired()) return;
  UpdateDesignDrag(FSite, false, true, false, true, true, ClientToScreen({X, Y}));
  if (alive.expired()) return;
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TQZTDockPanel::Click() {
  TPoint p;
  GetCursorPos(&p);
  // Clicks in the header do not raise OnClick.
  if (!FHeaderArea.Contains(ScreenToClient(p))) TCustomControl::Click();
}

void TQZTDockPanel::DblClick() {
  TPoint p;
  GetCursorPos(&p);
  // A double click in the header goes to OnHeaderDblClick; elsewhere to OnDblClick.
  if (FHeaderArea.Contains(ScreenToClient(p)))
    DoHeaderDblClick();
  else
    TCustomControl::DblClick();
}

bool TQZTDockPanel::DoHeaderDblClick() {
  bool handled = false;
  if (FOnHeaderDblClick) FOnHeaderDblClick(this, handled);
  return handled;
}

bool TQZTDockPanel::DoHeaderPopup(TPoint AMousePos) {
  bool handled = false;
  if (FOnHeaderPopup) FOnHeaderPopup(this, AMousePos, handled);
  return handled;
}

bool TQZTDockPanel::PopupHeaderMenu(TPoint AMousePos) {
  // Returns true when the popup was handled. At design time it always claims it, so no menu shows.
  if (ComponentState().Contains(csDesigning)) return true;
  if (DoHeaderPopup(AMousePos)) return true;
  // The menu shows only if AutoPopup is set; otherwise the inherited context menu handling is not
  // used either.
  if (FHeaderMenu && FHeaderMenu->AutoPopup()) {
    FHeaderMenu->SetPopupComponent(this);
    FHeaderMenu->Popup(AMousePos.X, AMousePos.Y);
    return true;
  }
  return false;
}

void TQZTDockPanel::WMContextMenu(TMessage& Message) {
  // LParam holds the point in screen coordinates; a point in the header opens the header menu.
  const TPoint screen = PointFromLParam(Message.LParam);
  if (FHeaderArea.Contains(ScreenToClient(screen))) {
    PopupHeaderMenu(screen);
    return;
  }
  Inherited(TQZTDockPanel::StaticClass(), Message);
}

void TQZTDockPanel::WMSetCursor(TMessage& Message) {
  // During a design drag the drag cursor is shown everywhere over the panel.
  if (FState.Contains(psDesignDrag)) {
    ::kestrane::SetCursor(CursorToHCursor(crDrag));
    Message.Result = 1;
    return;
  }
  TPoint p;
  GetCursorPos(&p);
  p = ScreenToClient(p);
  if (FSpltrSide != alNone && FSpltrArea.Contains(p) && FSite && !FSite->LockMode().Contains(dlmSplitterResize)) {
    // A top or bottom splitter resizes vertically, so it gets the vertical split cursor.
    const bool vert = FSpltrSide == alTop || FSpltrSide == alBottom;
    ::kestrane::SetCursor(CursorToHCursor(vert ? crVSplit : crHSplit));
    Message.Result = 1;
    return;
  }
  Inherited(TQZTDockPanel::StaticClass(), Message);
}

void TQZTDockPanel::WMNCHitTest(TMessage& Message) {
  // Points the site reports as transparent go to the window beneath.
  if (FSite && FSite->IsTransparentPoint(FSite->ScreenToClient(PointFromLParam(Message.LParam)))) {
    Message.Result = HTTRANSPARENT;
    return;
  }
  Inherited(TQZTDockPanel::StaticClass(), Message);
}

void TQZTDockPanel::WMWindowPosChanged(TMessage& Message) {
  Inherited(TQZTDockPanel::StaticClass(), Message);
  // While floating, the floating form's size becomes the undock size.
  if (FSite && GetFloating())
    if (TCustomForm* f = FSite->GetFloatingForm()) {
      SetUndockWidth(f->Width());
      SetUndockHeight(f->Height());
    }
}

// --- Docking ----------------------------------------------------------------------------

void TQZTDockPanel::DoStartDock(TDragObject*& DragObject) {
  TCustomControl::DoStartDock(DragObject);
  // A drag object supplied by OnStartDock is kept unchanged.
  if (DragObject) return;  // OnStartDock supplied one
  // The drag behaviour and preview colours come from the site's style.
  auto drag = std::make_unique<TQZTDragObject>(this);
  TQZTSiteBackElem* back = FSite ? FSite->GetDockElems()->SiteBack() : nullptr;
  drag->SetDragContent(back && back->DragContent());
  drag->SetAnimateRect(back && back->AnimateDragRect());
  if (back) {
    drag->SetBackColor(back->DragRectBack());
    drag->SetBorderColor(back->DragRectBorder());
  }
  // Ownership passes out through DragObject here.
  DragObject = drag.release();  // the drag loop frees it
}

// A panel that is the only visible one on a floating site moves its existing floating host to the
// drop rect. Otherwise a new floating form is made, using TQZTFloatingForm when the configured
// class does not derive from it. With no drag source nothing happens, and activation is skipped
// too.
void TQZTDockPanel::CMFloat(TMessage& Message) {
  auto* source = reinterpret_cast<TDragDockObject*>(Message.LParam);
  TQZTDockPanel* single = nullptr;
  TQZTFloatingForm* form = nullptr;
  if (source && FSite && GetSingleVisiblePanel(FSite, single) && single == this) {
    if (TWinControl* host = FSite->Parent()) host->SetBoundsRect(source->DockRect());
    form = dynamic_cast<TQZTFloatingForm*>(FSite->GetFloatingForm());
  } else if (source) {
    TClass cls = FloatingDockSiteClass();
    if (!cls->InheritsFrom(TQZTFloatingForm::StaticClass())) cls = TQZTFloatingForm::StaticClass();
    form = NewFloatingForm(cls, this, source->DockRect(), false);
  } else {
    return;
  }
  // Dropped near a screen edge, the form must stay within reach.
  if (form) form->KeepCaptionOnWorkArea();
  Activate(true);
}

// --- Design time ------------------------------------------------------------------------

bool TQZTDockPanel::DesignWndProc(TMessage& Message) {
  // Returning true makes the panel handle the mouse message itself rather than the designer. A
  // press in the header or splitter, or one the hook accepts, also selects the panel.
  if (Message.Msg == WM_LBUTTONDOWN) {
    TPoint p = PointFromLParam(Message.LParam);
    if (FHeaderArea.Contains(p) || FSpltrArea.Contains(p) || (DesignHeaderHitHook && DesignHeaderHitHook(this, p))) {
      if (DesignSelectedHook) DesignSelectedHook(this);
      return true;
    }
  } else if (Message.Msg == WM_MOUSEMOVE || Message.Msg == WM_LBUTTONUP) {
    TPoint p = PointFromLParam(Message.LParam);
    // Moves and releases stay with the panel while it owns the header or a drag, so its drag and
    // button tracking see them.
    if (FHeaderArea.Contains(p) || FButtonsData.HotDown || FState.Contains(psDesignDragPending) ||
        FState.Contains(psDesignDrag))
      return true;
  }
  return TCustomControl::DesignWndProc(Message);
}

// Moves a design drag through its states. A press makes it pending, or running when immediate. A
// pending drag runs once the point moves more than SM_CXDRAG from the start on either axis; for
// example, with 4, a move from 100,100 to 103,105 starts it. A release ends both states and passes
// the end point to the site only if the drag was running.
void TQZTDockPanel::UpdateDesignDrag(TQZTDockSite* ASite, bool AMouseDown, bool AMouseUp, bool AImmediate,
                                     bool AUseCapture, bool AUseCursor, TPoint APoint) {
  const bool running = FState.Contains(psDesignDrag), pending = FState.Contains(psDesignDragPending);
  if (AMouseDown && !running) {
    if (AImmediate) {
      FState.Include(psDesignDrag);
    } else {
      FState.Include(psDesignDragPending);
      FDsgDragStart = APoint;
    }
  } else if (AMouseUp && (running || pending)) {
    TRect r;
    bool tabIn = false;
    if (FDsgDragRect) FDsgDragRect->Hide();
    if (running && ASite) ASite->DesignDrag(this, 3, APoint, r, tabIn);
    FState.Exclude(psDesignDrag);
    FState.Exclude(psDesignDragPending);
  } else if (pending) {
    const Integer t = GetSystemMetrics(SM_CXDRAG);
    if (std::abs(APoint.X - FDsgDragStart.X) > t || std::abs(APoint.Y - FDsgDragStart.Y) > t) {
      FState.Exclude(psDesignDragPending);
      FState.Include(psDesignDrag);
    }
  }
  // While running, the site is asked for a preview rect, which is shown when it gives one and
  // hidden otherwise.
  if (FState.Contains(psDesignDrag)) {
    if (AUseCursor) ::kestrane::SetCursor(CursorToHCursor(crDrag));
    TRect r;
    bool tabIn = false;
    if (ASite && ASite->DesignDrag(this, 2, APoint, r, tabIn)) {
      if (!FDsgDragRect) FDsgDragRect = std::make_unique<TDockingRect>(nullptr);
      FDsgDragRect->Show(nullptr, r, false, true, TColor(0x00FFFFFF), TColor(0x00DF9D84), tabIn);
    } else if (FDsgDragRect) {
      FDsgDragRect->Hide();
    }
  }
  if (AUseCapture) UpdateCapture();
}

void TQZTDockPanel::CancelDesignDrag(TQZTDockSite* ASite) {
  TRect r;
  bool tabIn = false;
  // The site is told only when a drag was actually running; the preview rect is freed either way.
  if (FState.Contains(psDesignDrag) && ASite) ASite->DesignDrag(this, 4, TPoint(), r, tabIn);
  FState.Exclude(psDesignDrag);
  FState.Exclude(psDesignDragPending);
  FDsgDragRect.reset();
  UpdateCapture();
}

// Properties whose value equals their Default are not written when streaming; About is never
// stored.
KESTRANE_PUBLISH(
    TQZTDockPanel, Prop(u"About", &TQZTDockPanel::About, &TQZTDockPanel::SetAbout).Stored(false),
    Prop(u"Images", &TQZTDockPanel::Images, &TQZTDockPanel::SetImages),
    Prop(u"ImageIndex", &TQZTDockPanel::ImageIndex, &TQZTDockPanel::SetImageIndex).Default(-1),
    Prop(u"ClientKind", &TQZTDockPanel::ClientKind, &TQZTDockPanel::SetClientKind).Default(dkTool),
    Prop(u"PanelVisible", &TQZTDockPanel::PanelVisible, &TQZTDockPanel::SetPanelVisible).Default(true),
    Prop(u"ShowHeader", &TQZTDockPanel::ShowHeader, &TQZTDockPanel::SetShowHeader).Default(true),
    Prop(u"BorderStyle", &TQZTDockPanel::BorderStyle, &TQZTDockPanel::SetBorderStyle).Default(bsSingle),
    Prop(u"Buttons", &TQZTDockPanel::Buttons, &TQZTDockPanel::SetButtons)
        .Default(TQZTPanelBtnKinds{pbMenu, pbPin, pbMaximize, pbClose}),
    Prop(u"ShowHeaderImage", &TQZTDockPanel::ShowHeaderImage, &TQZTDockPanel::SetShowHeaderImage).Default(hiDefault),
    Prop(u"HeaderMenu", &TQZTDockPanel::HeaderMenu, &TQZTDockPanel::SetHeaderMenu),
    Prop(u"DefaultColor", &TQZTDockPanel::DefaultColor, &TQZTDockPanel::SetDefaultColor).Default(true),
    Prop(u"DefaultFontColor", &TQZTDockPanel::DefaultFontColor, &TQZTDockPanel::SetDefaultFontColor).Default(true),
    Prop(u"OnHeaderPopup", &TQZTDockPanel::OnHeaderPopup, &TQZTDockPanel::SetOnHeaderPopup),
    Prop(u"OnShow", &TQZTDockPanel::OnShow, &TQZTDockPanel::SetOnShow),
    Prop(u"OnHide", &TQZTDockPanel::OnHide, &TQZTDockPanel::SetOnHide),
    Prop(u"OnCloseQuery", &TQZTDockPanel::OnCloseQuery, &TQZTDockPanel::SetOnCloseQuery),
    Prop(u"OnClose", &TQZTDockPanel::OnClose, &TQZTDockPanel::SetOnClose),
    Prop(u"OnHeaderDblClick", &TQZTDockPanel::OnHeaderDblClick, &TQZTDockPanel::SetOnHeaderDblClick),
    // Inherited events, republished.
    Prop(u"OnClick", &TControl::OnClick, &TControl::SetOnClick),
    Prop(u"OnDblClick", &TControl::OnDblClick, &TControl::SetOnDblClick),
    Prop(u"OnContextPopup", &TControl::OnContextPopup, &TControl::SetOnContextPopup),
    Prop(u"OnMouseDown", &TControl::OnMouseDown, &TControl::SetOnMouseDown),
    Prop(u"OnMouseMove", &TControl::OnMouseMove, &TControl::SetOnMouseMove),
    Prop(u"OnMouseUp", &TControl::OnMouseUp, &TControl::SetOnMouseUp),
    Prop(u"OnMouseEnter", &TControl::OnMouseEnter, &TControl::SetOnMouseEnter),
    Prop(u"OnMouseLeave", &TControl::OnMouseLeave, &TControl::SetOnMouseLeave),
    Prop(u"OnDragDrop", &TControl::OnDragDrop, &TControl::SetOnDragDrop),
    Prop(u"OnDragOver", &TControl::OnDragOver, &TControl::SetOnDragOver),
    Prop(u"OnStartDock", &TControl::OnStartDock, &TControl::SetOnStartDock),
    Prop(u"OnEndDock", &TControl::OnEndDock, &TControl::SetOnEndDock),
    Prop(u"OnDockDrop", &TWinControl::OnDockDrop, &TWinControl::SetOnDockDrop),
    Prop(u"OnDockOver", &TWinControl::OnDockOver, &TWinControl::SetOnDockOver),
    Prop(u"OnUnDock", &TWinControl::OnUnDock, &TWinControl::SetOnUnDock),
    Prop(u"OnGetSiteInfo", &TWinControl::OnGetSiteInfo, &TWinControl::SetOnGetSiteInfo),
    Prop(u"OnEnter", &TWinControl::OnEnter, &TWinControl::SetOnEnter),
    Prop(u"OnExit", &TWinControl::OnExit, &TWinControl::SetOnExit),
    Prop(u"OnResize", &TControl::OnResize, &TControl::SetOnResize))

KESTRANE_REGISTER_CLASS(TQZTDockPanel)

}  // namespace kestrane

// Drag tracking: the panel's drag object, and the site's half of a drag
// (which guides show, what lies under the cursor, the design-time drag).

#include "docking/QZTDckDrag.h"

#include "docking/QZTDckSite.h"
#include "platform/vcl/Forms.h"

namespace kestrane {

namespace {

// These area bit groups are combined with the masks computed in DragOverSite.
constexpr Word kSiteAreas = 0x000F;
constexpr Word kDocsAreas = 0x0F00;
constexpr Word kTabsSplittersTabAreas = 0x7000;

// Converts a client rectangle of AControl to screen coordinates, keeping its size.
TRect ScreenRectOf(TControl* AControl, const TRect& AClientRect) {
  const TPoint tl = AControl->ClientToScreen({AClientRect.Left, AClientRect.Top});
  return Bounds(tl.X, tl.Y, AClientRect.Width(), AClientRect.Height());
}

// This is a no-op without a form or without the host's hook.
void SetDraggingMode(TCustomForm* AForm, bool ADragging, bool AAccepted) {
  if (AForm && DragFormHooks().SetDraggingMode) DragFormHooks().SetDraggingMode(AForm, ADragging, AAccepted);
}

// An emptied floating form is on its way out and is left alone.
bool FormHoldsPanels(TCustomForm* AForm) {
  // Looks through the form's direct child controls for a dock site that still holds a panel.
  for (Integer i = 0; i < AForm->ControlCount(); ++i)
    if (auto* site = dynamic_cast<TQZTDockSite*>(AForm->Controls(i)); site && site->PanelCount() > 0) return true;
  return false;
}

}  // namespace

// Created on first use with every hook empty. Each caller here checks a hook before calling it, so
// unset hooks are simply skipped.
TQZTDragFormHooks& DragFormHooks() {
  static TQZTDragFormHooks hooks;
  return hooks;
}

// --- TQZTDragObject -------------------------------------------------------------------

TQZTDragObject::TQZTDragObject(TControl* AControl) : TDragDockObjectEx(AControl) { FDragContent = true; }

TQZTDragObject::~TQZTDragObject() = default;

// Records whether the current target accepts the drop. DrawDragDockImage needs this to choose
// between the docking rectangle and the moving form.
TCursor TQZTDragObject::GetDragCursor(bool Accepted, Integer X, Integer Y) {
  FAccepted = Accepted;
  return TDragDockObjectEx::GetDragCursor(Accepted, X, Y);
}

// The drag form follows the real cursor position on every mouse move, before the base drag loop
// runs. The extra acceptance flag is set before the base call because this object may no longer
// exist afterwards.
void TQZTDragObject::WndProc(TMessage& Message) {
  if (Message.Msg == WM_MOUSEMOVE) {
    TPoint p;
    GetCursorPos(&p);
    MoveDragForm(p);
  }
  FAcceptedExt = true;
  // This object may be gone once the drag loop has handled the message.
  TDragDockObjectEx::WndProc(Message);
}

// The docking rectangle is hidden before the base class finishes the drag. Dragging mode is
// switched off only on a form that still holds panels.
void TQZTDragObject::EndDrag(TObject* Target, Integer X, Integer Y) {
  if (FDockingRect) FDockingRect->Hide();
  TDragDockObjectEx::EndDrag(Target, X, Y);
  if (FDragForm && FormHoldsPanels(FDragForm)) SetDraggingMode(FDragForm, false, false);
}

TQZTDockSite* TQZTDragObject::GetSourceSite() const { return dynamic_cast<TQZTDockSite*>(Control()->HostDockSite()); }

// FInited is set first so that AdjustDockRect never re-runs Init, even when Init returns false. A
// floating form holding a single visible panel is dragged as itself, with offsets from the cursor
// to the form's corner. Otherwise, in drag-content mode, the host's MakeForm creates a floating
// form at the dock rectangle in the panel's undock size. If the drag ended during that call, Init
// stops without touching this object.
bool TQZTDragObject::Init() {
  FInited = true;
  TQZTDockSite* site = GetSourceSite();
  TQZTDockPanel* single = nullptr;
  TCustomForm* form = site && site->IsFloating() ? site->GetFloatingForm() : nullptr;
  if (form && GetSingleVisiblePanel(site, single) && single) {
    // The panel's own floating form is what the cursor holds.
    TPoint start = DragPos();
    if (DragFormHooks().DragStart) DragFormHooks().DragStart(form, start);
    FXOffset = start.X - form->Left();
    FYOffset = start.Y - form->Top();
    FRWidth = form->Width();
    FRHeight = form->Height();
    if (FDragContent && DragFormHooks().SetDraggingMode) {
      FDragForm = form;
      SetDraggingMode(FDragForm, true, false);
    }
  } else {
    const TRect r = DockRect();
    if (FDragContent && DragFormHooks().MakeForm) {
      const bool current = CurrentDragObject() == this;
      TCustomForm* form = DragFormHooks().MakeForm(
          Control(), Bounds(r.Left, r.Top, Control()->UndockWidth(), Control()->UndockHeight()));
      if (current && CurrentDragObject() != this) return false;  // the drag ended: this object is gone
      FDragForm = form;
      SetDraggingMode(FDragForm, true, false);
    }
    FXOffset = DragPos().X - r.Left;
    FYOffset = DragPos().Y - r.Top;
    // Outside a target the panel lands in its floating size.
    FRWidth = Control()->UndockWidth();
    FRHeight = Control()->UndockHeight();
  }
  // The cursor always holds the rectangle by its caption strip.
  if (FXOffset < 2)
    FXOffset = 2;
  else if (FXOffset > FRWidth)
    FXOffset = FRWidth - 2;
  const Integer caption = GetSystemMetrics(SM_CYSMCAPTION);
  if (FYOffset < 0)
    FYOffset = 2;
  else if (FYOffset > caption)
    FYOffset = caption - 2;
  return true;
}

// The incoming rectangle is ignored. The dock rectangle is rebuilt from the cursor. Example:
// cursor (100, 50), offsets (30, 8) and size 200×150 give Bounds(70, 42, 200, 150).
void TQZTDragObject::AdjustDockRect(const TRect&) {
  if (!FInited && !Init()) return;
  SetDockRect(Bounds(DragPos().X - FXOffset, DragPos().Y - FYOffset, FRWidth, FRHeight));
}

void TQZTDragObject::DrawDragDockImage() {
  if (!FInited) return;
  // The drop counts as accepted only if both the cursor check and the flag set in WndProc agree.
  const bool accepted = FAccepted && FAcceptedExt;
  // In drag-content mode the moving form shows where the panel floats.
  if (!(FDragContent && FDragForm && !accepted)) {
    if (!FDockingRect) FDockingRect = std::make_unique<TDockingRect>(nullptr);
    TRect from = FDockingRect->BoundsRect();
    if (FDragForm) {
      from = FDragForm->BoundsRect();
      from.Bottom = from.Top + GetSystemMetrics(SM_CYSMCAPTION);
    }
    FDockingRect->Show(&from, DockRect(), FAnimateRect, accepted, FBorderColor, FBackColor, FTabInRect);
  } else if (FDockingRect) {
    FDockingRect->Hide();
  }
  // Dragging mode and the form's position are refreshed after every redraw, whichever preview was
  // chosen.
  SetDraggingMode(FDragForm, true, accepted);
  MoveDragForm(DragPos());
}

void TQZTDragObject::MoveDragForm(TPoint APoint) {
  if (!FDragForm) return;
  FDragForm->SetBounds(APoint.X - FXOffset, APoint.Y - FYOffset, FRWidth, FRHeight);
  // Restacking after each move keeps the guides and previews above the dragged form.
  ZOrderer().UpdateZOrder();
}

// --- The site's half ------------------------------------------------------------------

void TQZTDockSite::DragOverSite(TDragDockObject* ASource, TPoint APoint) {
  if (ASource) DragOverSite(APoint, ASource->Control(), ASource);
}

// Hit-tests the point and builds the mask of allowed drop areas from the hit zone's
// tabbed-documents info. Site-edge areas are removed when space docking is off, and everything is
// removed on a document form. A document client is limited to the document areas and, inside a
// documents host, its tabs and splitters. The resulting areas decide which guides show. The
// function then finds the target and marks the insertion tab.
TDockTarget TQZTDockSite::DragOverSite(TPoint APoint, TControl* AClient, TDragDockObject*) {
  TQZTDockSiteHitTest hit;
  GetHitTest(APoint, hit);
  TRect siteRect;
  GetWindowRect(Handle(), &siteRect);
  TQZTDockZone* hitZone = hit.Kind == hkZone ? hit.Zone : nullptr;
  const TRect zoneRect = hitZone ? ScreenRectOf(this, hitZone->Bounds()) : siteRect;

  // The starting masks here are literal bit sets, narrowed by the zone's own mask.
  Word mask = 0x600F;
  TQZTTabbedDocsInfo info;
  if (hit.Kind == hkZone && hit.Zone) {
    mask = 0x70FF;
    if (hit.Zone->TabbedDocsInfo(info)) mask = Word((mask | kDocsAreas) & info.AreasMask);
  } else if (hit.Kind == hkSplitter && hit.Zone && hit.Zone->TabbedDocsInfo(info)) {
    mask = Word(mask & info.AreasMask);
  }
  Word allowed = mask;
  if (!FUseSpace) allowed &= Word(~kSiteAreas);
  if (IsDocumentForm()) {
    allowed = 0;
  } else if (AClient && GetClientKind(AClient) == dkDocument) {
    // A document goes to the document areas, or into the tabs and splitters
    // inside the documents host.
    allowed &= 0xFF00;
    if (!(hit.Zone && hit.Zone->TabbedDocsHost())) allowed &= Word(~kTabsSplittersTabAreas);
  }
  TQZTActiveAreas areas = AreasFromMask(allowed);
  DoUpdateHotSpots(hitZone, areas);
  // The event can only take areas away.
  areas = areas * AreasFromMask(allowed);

  // There is one guide per kind, from hsLeft to hsCenter. Each is created the first time its areas
  // are needed and kept for reuse; it is only hidden when its areas are not allowed.
  for (Integer k = hsLeft; k <= hsCenter; ++k) {
    const auto kind = TQZTHotSpotKind(k);
    if (!(HotSpotKindAreas(kind) * areas).Empty()) {
      if (!FHotspots[k]) FHotspots[k] = new THotSpot(this);
      FHotspots[k]->Show(kind, this, hitZone, areas, siteRect, zoneRect);
    } else if (FHotspots[k]) {
      FHotspots[k]->Hide();
    }
  }
  // These two flags make GetDockTarget accept splitters and tab strips as targets only when their
  // areas survived the event.
  FSplitterAreas = areas.Contains(hsaSplitters);
  FZoneTabAreas = areas.Contains(hsaTabAreas);

  TDockTarget t = GetDockTarget(AClient, APoint);
  // A tab insertion mark is shown only for a client drop into a tab zone that already has tabs.
  // Any other target clears it.
  if (t.Zone && t.Zone->Kind() == zkTabs && t.Align == alClient && t.Zone->TabCount() > 0)
    FZoneTree->SetDragTab(t.Zone, {t.TabIndex, AClient}, true);
  else
    FZoneTree->ResetDragTab(true);
  UpdateHotTab();
  Update();
  return t;
}

// A dock-in lock gives an empty target. A guide under the cursor wins. Otherwise, a splitter
// targets the zone before it, to the right in a horizontal zone and below otherwise. A zone's tab
// strip targets that zone as a tab at the computed insertion index.
TDockTarget TQZTDockSite::GetDockTarget(TControl* AClient, TPoint APoint) {
  TDockTarget t;
  if (FLockMode.Contains(dlmDockIn)) return t;
  const TPoint screen = ClientToScreen(APoint);
  if (THotSpot* h = FindHotSpotAt(screen)) {
    h->GetHotSpotInfo(screen, t.Zone, t.Align);
  } else {
    TQZTDockSiteHitTest hit;
    GetHitTest(APoint, hit);
    if (hit.Kind == hkSplitter && FSplitterAreas && hit.Zone && hit.Index >= 0 &&
        hit.Index < hit.Zone->SplitterCount()) {
      t.Zone = hit.Zone->Splitters(hit.Index).ZoneA;
      t.Align = hit.Zone->Kind() == zkHorz ? alRight : alBottom;
    } else if (hit.Kind == hkZone && hit.ZoneArea == hzaTabs && FZoneTabAreas && hit.Zone) {
      t.Zone = hit.Zone;
      t.Align = alClient;
      t.TabIndex = hit.Zone->GetInsertingTabIndex(APoint, AClient);
    }
  }
  // With no zone, the empty target is returned before the rectangle, the tab flag and the veto are
  // computed.
  if (!t.Zone) return t;
  t.Rect = FZoneTree->GetInsertingRect(t.Zone, t.Align, AClient);
  if (t.Align == alClient && t.Zone->TabCount() > 0) {
    // The preview leaves the tab strip out: on top inside the documents
    // host, below elsewhere.
    const Integer strip = t.Zone->TabArea().Height();
    if (t.Zone->TabbedDocsHost())
      t.Rect.Top += strip;
    else
      t.Rect.Bottom -= strip;
  }
  // The preview draws a tab when dropping into a zone that already shows a panel, or into an empty
  // tab zone that has a selected page.
  if (t.Align == alClient) {
    IQZTZonePanel* panel = t.Zone->Panel();
    t.TabInRect = (t.Zone->Kind() == zkPanel && panel && panel->PanelVisible()) ||
                  (t.Zone->Kind() == zkTabs && t.Zone->TabCount() == 0 && t.Zone->SelectedPage());
  }
  // The application's veto, while a drag is running.
  if (auto* source = dynamic_cast<TDragDockObject*>(CurrentDragObject()))
    if (!DoDockOver(source, t.Zone, TAlign(t.Align))) t.Zone = nullptr;
  return t;
}

// Returns the first guide, in array order, that reports a hit at the screen point.
THotSpot* TQZTDockSite::FindHotSpotAt(TPoint APoint) {
  for (THotSpot* h : FHotspots) {
    TQZTDockZone* zone = nullptr;
    Integer align = 0;
    if (h && h->GetHotSpotInfo(APoint, zone, align)) return h;
  }
  return nullptr;
}

void TQZTDockSite::HideHotSpots(bool AInvalidate) {
  for (THotSpot* h : FHotspots)
    if (h) h->Hide();
  FZoneTree->ResetDragTab(AInvalidate);
}

// Action 4 hides the guides and ends. Every other action runs the full drag-over pass first.
// Action 2 only reports the target's screen rectangle. Action 3 hides the guides without
// invalidating and docks the panel into the target. Any other action returns false after the pass.
bool TQZTDockSite::DesignDrag(TQZTDockPanel* APanel, Integer AAction, TPoint APoint, TRect& ARect, bool& ATabInRect) {
  ARect = TRect();
  ATabInRect = false;
  if (AAction == 4) {
    HideHotSpots(true);
    return false;
  }
  const TDockTarget t = DragOverSite(ScreenToClient(APoint), APanel, nullptr);
  ATabInRect = t.TabInRect;
  if (AAction == 2) {
    if (!t.Zone) return false;
    ARect = ScreenRectOf(this, t.Rect);
    return true;
  }
  if (AAction != 3) return false;
  HideHotSpots(false);
  if (!t.Zone) return false;
  // The dock task and zone id are set before CreatePanelForClient runs. The task is cleared on
  // both the normal and the exception path, so it never outlives the call.
  FDockTaskZoneId = t.Zone->Id();
  FDockTask = CreateDockTask(t, APanel, t.Rect.Width(), t.Rect.Height());
  try {
    CreatePanelForClient();
  } catch (...) {
    FDockTask.reset();
    throw;
  }
  FDockTask.reset();
  DesignerModified(this);
  return true;
}

}  // namespace kestrane

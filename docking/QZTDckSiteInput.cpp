// The dock site's mouse work: tabs (select, close by middle click, the
// strip's buttons), splitters (cursor and the drag) and the hot tab.

#include <algorithm>

#include "docking/QZTDckSite.h"
#include "platform/vcl/Application.h"

namespace kestrane {

namespace {

bool OnTab(const TQZTDockSiteHitTest& H) {
  return H.Kind == hkZone && H.ZoneArea == hzaTabs && H.Zone && H.Index >= 0 && H.Index < H.Zone->TabCount();
}

}  // namespace

// Only a left press on a splitter starts a drag, and not while dlmSplitterResize is locked. A
// press on a strip button only marks it hot and pressed (dssTabBtnDown); MouseUp acts on it. A
// left or middle press on a tab first releases panel focus, then selects or activates the panel.
// After that a left press starts a drag and a middle press closes the panel. Every path ends in
// UpdateHotTab.
void TQZTDockSite::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  const TPoint pt{X, Y};
  TQZTDockSiteHitTest h;
  GetHitTest(pt, h);
  if (h.Kind == hkSplitter) {
    if (Button == TMouseButton::mbLeft && !FLockMode.Contains(dlmSplitterResize))
      StartZoneSplitterDrag(h.Zone, h.Index, pt);
    UpdateHotTab();
    return;
  }
  if (h.Kind != hkZone || h.ZoneArea != hzaTabs ||
      (Button != TMouseButton::mbLeft && Button != TMouseButton::mbMiddle)) {
    UpdateHotTab();
    return;
  }
  if (h.TabBtn != kNoTabBtn) {
    FZoneTree->SetHotTab(h.Zone, h.Index, true);
    FZoneTree->SetHotBtn(h.TabBtn, true, true);
    FState.Include(dssTabBtnDown);
    return;
  }
  if (OnTab(h)) {
    TQZTDockZone* tab = h.Zone->Tabs(h.Index).Zone;
    IQZTZonePanel* zp = nullptr;
    // The panel is found through the tab's zone. A tab whose zone has no panel does nothing here.
    TQZTDockPanel* panel = tab && h.Zone->GetTabPanel(tab, zp) ? TQZTDockPanel::FromZonePanel(zp) : nullptr;
    if (panel && ReleasePanelFocus({}, {panel})) {
      // Selecting the page runs a layout pass and activates the panel, so the panel may be gone
      // afterwards. The expired check below then stops before the panel is touched again.
      std::weak_ptr<bool> alive = panel->AliveToken();
      if (h.Zone->SelectedPage() != tab) {
        {
          // The braces end the hold before UpdateLayout runs, so the one explicit pass runs with
          // this panel as the panel to activate.
          TLayoutHold hold(this);
          h.Zone->SetSelectedPage(tab);
        }
        UpdateLayout(true, panel);
        DesignerModified(this);
      } else {
        panel->Activate(false);
      }
      if (alive.expired()) {
        UpdateHotTab();
        return;
      }
      if (Button == TMouseButton::mbLeft) {
        // At design time the designer drag starts at the screen point. At run time the drag starts
        // only in automatic drag mode, when the application allows drag docking and undocking from
        // this site is not locked.
        if (ComponentState().Contains(csDesigning)) {
          panel->UpdateDesignDrag(this, true, false, false, true, true, ClientToScreen(pt));
        } else {
          TControl* drag = panel->DragControl();
          if (drag->DragMode() == dmAutomatic && Application()->AutoDragDocking() && !FLockMode.Contains(dlmUndockFrom))
            drag->BeginDrag(false, -1);
        }
      } else if (panel->Buttons().Contains(pbClose) && !FLockMode.Contains(dlmPanelClose)) {
        // A middle click closes the panel only when it shows a close button and closing is not
        // locked.
        panel->Close();
      }
    }
  }
  UpdateHotTab();
}

void TQZTDockSite::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  // During a splitter drag every move is passed to the sizer so the inverted bar follows the
  // mouse.
  if (FState.Contains(dssSplitSizing)) SplitterDragMove({X, Y});
  UpdateHotTab();
}

void TQZTDockSite::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  // The button acts only if the release lands on the same zone, tab index and button that were
  // pressed, like a push button. The pressed state is cleared first in every case.
  if (FState.Contains(dssTabBtnDown)) {
    FState.Exclude(dssTabBtnDown);
    TQZTDockSiteHitTest h;
    GetHitTest({X, Y}, h);
    TQZTDockZone* zone = FZoneTree->HotTabZone();
    const TQZTTabBtnKind btn = FZoneTree->HotTabBtn();
    const bool same = h.Kind == hkZone && h.Zone == zone && h.Index == FZoneTree->HotTabIndex() && h.TabBtn == btn;
    FZoneTree->ResetTabBtn(true);
    if (same && zone) {
      switch (btn) {
        case tbClose:
          if (h.Index >= 0 && h.Index < zone->TabCount()) {
            IQZTZonePanel* zp = nullptr;
            TQZTDockZone* tab = zone->Tabs(h.Index).Zone;
            if (tab && zone->GetTabPanel(tab, zp)) PanelButtonClick(TQZTDockPanel::FromZonePanel(zp), pbClose);
          }
          break;
        case tbLeft:
          // Scrolls the strip by one tab. FirstTabOffset clamps FFirstTab into 0..maxFirst the
          // next time the strip is laid out.
          zone->SetFirstTab(zone->FirstTab() - 1);
          break;
        case tbRight:
          zone->SetFirstTab(zone->FirstTab() + 1);
          break;
        case tbMenu:
          ShowTabsMenu(zone);
          break;
      }
    }
  } else if (FState.Contains(dssSplitSizing)) {
    // The last move places the bar at the release point before the drag is committed.
    SplitterDragMove({X, Y});
    FinishSplitterDrag(true);
  }
  UpdateHotTab();
}

// Works from the current cursor position, not from event coordinates, so any handler can call it.
// While a strip button is held, the hot state stays on that button until MouseUp.
void TQZTDockSite::UpdateHotTab() {
  if (FState.Contains(dssSplitSizing)) {
    FZoneTree->ResetHotTab(true);
    return;
  }
  if (FState.Contains(dssTabBtnDown)) return;
  TPoint p;
  GetCursorPos(&p);
  p = ScreenToClient(p);
  TQZTDockSiteHitTest h;
  GetHitTest(p, h);
  // While any window has the mouse captured, or the cursor is outside a tab strip, nothing on the
  // site is hot.
  if (GetCapture() || h.Kind != hkZone || h.ZoneArea != hzaTabs) {
    ResetTabHot();
    return;
  }
  FZoneTree->SetHotTab(h.Zone, h.Index, true);
  FZoneTree->SetHotBtn(h.TabBtn, false, true);
}

void TQZTDockSite::ResetTabHot() {
  FZoneTree->ResetHotTab(true);
  FZoneTree->ResetTabBtn(true);
}

void TQZTDockSite::WMCancelMode(TMessage& Message) {
  Inherited(TQZTDockSite::StaticClass(), Message);
  // Cancel mode ends a splitter drag without applying it and drops any pressed strip button.
  if (FState.Contains(dssSplitSizing)) FinishSplitterDrag(false);
  ResetTabHot();
  FState.Exclude(dssTabBtnDown);
}

void TQZTDockSite::CMMouseLeave(TMessage& Message) {
  Inherited(TQZTDockSite::StaticClass(), Message);
  ResetTabHot();
}

void TQZTDockSite::CNKeyDown(TMessage& Message) {
  Inherited(TQZTDockSite::StaticClass(), Message);
  // Any key that reaches the site during a splitter drag cancels the drag without applying sizes.
  if (FState.Contains(dssSplitSizing)) FinishSplitterDrag(false);
}

void TQZTDockSite::WMSetCursor(TMessage& Message) {
  TPoint p;
  GetCursorPos(&p);
  TQZTDockSiteHitTest h;
  GetHitTest(ScreenToClient(p), h);
  if (h.Kind == hkSplitter && !FLockMode.Contains(dlmSplitterResize)) {
    ::kestrane::SetCursor(CursorToHCursor(h.Zone->Kind() == zkVert ? crVSplit : crHSplit));
    Message.Result = 1;
    return;
  }
  Inherited(TQZTDockSite::StaticClass(), Message);
}

void TQZTDockSite::WMNCHitTest(TMessage& Message) {
  if (IsTransparentPoint(ScreenToClient(PointFromLParam(Message.LParam)))) {
    // HTTRANSPARENT sends the mouse to the window beneath at points the site reports as
    // transparent.
    Message.Result = HTTRANSPARENT;
    return;
  }
  Inherited(TQZTDockSite::StaticClass(), Message);
}

void TQZTDockSite::WMContextMenu(TMessage& Message) {
  const TPoint screen = PointFromLParam(Message.LParam);
  TQZTDockSiteHitTest h;
  GetHitTest(ScreenToClient(screen), h);
  // A right click on a tab opens that panel's header menu at the click's screen point. Anywhere
  // else the message goes to the default handling.
  if (OnTab(h)) {
    IQZTZonePanel* zp = nullptr;
    TQZTDockZone* tab = h.Zone->Tabs(h.Index).Zone;
    if (tab && h.Zone->GetTabPanel(tab, zp)) {
      TQZTDockPanel::FromZonePanel(zp)->PopupHeaderMenu(screen);
      return;
    }
  }
  Inherited(TQZTDockSite::StaticClass(), Message);
}

bool TQZTDockSite::DesignWndProc(TMessage& Message) {
  // At design time, returning true gives mouse messages to the site itself rather than the
  // designer. This happens during a splitter drag and over splitters and tabs, so those stay
  // usable in the designer.
  if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSEHWHEEL) {
    if (FState.Contains(dssSplitSizing)) return true;
    TQZTDockSiteHitTest h;
    GetHitTest(PointFromLParam(Message.LParam), h);
    if (h.Kind == hkSplitter || OnTab(h)) return true;
  }
  return TCustomControl::DesignWndProc(Message);
}

}  // namespace kestrane

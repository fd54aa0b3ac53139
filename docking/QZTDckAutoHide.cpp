// Auto-hide strips and the panel shifter, and the site's hooks into them.

#include "docking/QZTDckAutoHide.h"

#include <algorithm>
#include <cmath>

#include "docking/QZTDckSite.h"
#include "dockstyles/QZTDckBuffers.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Windows.h"

namespace kestrane {

namespace {

// Strip timers: the hover delay and the cursor poll.
constexpr UINT_PTR kDelayTimer = 1;
constexpr UINT kDelayInterval = 500;
constexpr UINT_PTR kPollTimer = 2;
constexpr UINT kPollInterval = 50;
// Shifter: one timer, either the slide step or the idle check.
constexpr UINT_PTR kShiftTimer = 1;
constexpr UINT kStepInterval = 10;
constexpr UINT kIdleInterval = 200;
constexpr Integer kIdleChecks = 5;

// With no margins the rectangle comes back unchanged; otherwise AdjustRect reads R and writes the
// shrunk result into the copy r.
TRect Adjusted(TQZTMargins* AMargins, const TRect& R) {
  TRect r = R;
  if (AMargins) AMargins->AdjustRect(R, r);
  return r;
}

}  // namespace

// --- Strip ----------------------------------------------------------------------------------

KESTRANE_MESSAGE_HANDLERS(TAutoHideSide, MsgHandler(WM_ERASEBKGND, &TAutoHideSide::WMEraseBkgnd),
                          MsgHandler(WM_TIMER, &TAutoHideSide::WMTimer),
                          MsgHandler(CM_DESIGNHITTEST, &TAutoHideSide::CMDesignHitTest))

TAutoHideSide::TAutoHideSide(TQZTDockSite* ASite, TAlign ASide) : TCustomControl(ASite), FSite(ASite), FSide(ASide) {
  // Opaque because Paint fills the whole client area itself. The strip starts hidden and only
  // UpdateLayout shows it, once it is given a non-empty rectangle.
  FControlStyle = TControlStyle{csOpaque, csNoDesignVisible};
  SetVisible(false);
  SetParent(ASite);
}

// The strip's timers belong to its window handle, so there is nothing to kill when no handle was
// ever made.
TAutoHideSide::~TAutoHideSide() {
  if (HandleAllocated()) {
    ::kestrane::KillTimer(WindowHandle(), kDelayTimer);
    ::kestrane::KillTimer(WindowHandle(), kPollTimer);
  }
}

// The tab's length along the strip is built up in steps. It starts with the image plus a 4 px gap,
// when the pin area shows images and the zone has one. Then the caption's width in the site's font
// is added, and 4 px more on vertical strips. Finally the tab content margins are added back
// through UnadjustSize on the strip's axis. For example, a horizontal strip with a 16 px image and
// 60 px of text passes 80 to UnadjustSize and returns the grown cx.
Integer TAutoHideSide::GetTabSize(TQZTDockZone* AZone) {
  TQZTPinAreaBase* elem = FSite->GetDockElems()->GetPinArea(FSide);
  Integer len = 0;
  TQZTZoneImages* images = nullptr;
  Integer index = -1;
  if (elem->ShowTabImage() && AZone->GetImageParams(images, index) && images)
    len += (Vertical() ? images->Height() : images->Width()) + 4;
  Canvas()->Font()->Assign(FSite->TControl::Font());
  len += Canvas()->TextWidth(AZone->Caption());
  if (Vertical()) len += 4;
  const TSize grown = elem->TabContent()->UnadjustSize(Vertical() ? 0 : len, Vertical() ? len : 0);
  return Vertical() ? grown.cy : grown.cx;
}

void TAutoHideSide::UpdateLayout(const TRect& ARect) {
  // An empty rectangle means the edge has no unpinned panels to show. The tab list is dropped so
  // stale tabs cannot be hit-tested or painted.
  if (ARect.IsEmpty()) {
    FTabs.clear();
    SetVisible(false);
    return;
  }
  TQZTPinAreaBase* elem = FSite->GetDockElems()->GetPinArea(FSide);
  const TRect content = Adjusted(elem->Content(), Rect(0, 0, ARect.Width(), ARect.Height()));
  std::vector<TQZTDockZone*> zones;
  FSite->ZoneTree()->GetUnpinnedPanelZones(FSide, true, zones);
  // The tabs keep their natural lengths (no fitting to the strip).
  const Integer spacer = elem->GetSpacerSize();
  // The tab list is rebuilt from scratch on every layout pass, one tab per unpinned panel zone on
  // this side, in the order the zone tree returns them.
  FTabs.assign(zones.size(), TAutoHideTab{});
  Integer pos = Vertical() ? content.Top : content.Left;
  for (size_t i = 0; i < zones.size(); ++i) {
    TAutoHideTab& t = FTabs[i];
    t.PanelZone = zones[i];
    const Integer len = GetTabSize(zones[i]);
    // The spacer rectangle never gets a negative width, but pos still advances by the raw spacer.
    // With a spacer of -1, each tab overlaps the previous one by a pixel and its spacer rectangle
    // is empty.
    const Integer gap = std::max(spacer, 0);
    if (Vertical()) {
      t.Bounds = Rect(content.Left, pos, content.Right, pos + len);
      t.Spacer = Rect(content.Left, pos + len, content.Right, pos + len + gap);
    } else {
      t.Bounds = Rect(pos, content.Top, pos + len, content.Bottom);
      t.Spacer = Rect(pos + len, content.Top, pos + len + gap, content.Bottom);
    }
    pos += len + spacer;
  }
  // No spacer is drawn after the last tab.
  if (!FTabs.empty()) FTabs.back().Spacer = TRect();
  SetBoundsRect(ARect);
  SetVisible(true);
  Invalidate();
}

// An out-of-range index, including the -1 used for "no hot tab", gives nil. So does a tab whose
// zone has been destroyed.
TQZTDockPanel* TAutoHideSide::TabPanel(Integer AIndex) const {
  if (AIndex < 0 || AIndex >= Integer(FTabs.size())) return nullptr;
  TQZTDockZone* z = FTabs[size_t(AIndex)].PanelZone;
  return z ? TQZTDockPanel::FromZonePanel(z->Panel()) : nullptr;
}

// The point is in screen coordinates. A hidden strip never reports a panel.
TQZTDockPanel* TAutoHideSide::FindPanelAtPoint(TPoint APoint) {
  if (!Visible()) return nullptr;
  const TPoint p = ScreenToClient(APoint);
  for (size_t i = 0; i < FTabs.size(); ++i)
    if (FTabs[i].Bounds.Contains(p)) return TabPanel(Integer(i));
  return nullptr;
}

// The tab keeps its slot but loses its zone. TabPanel then answers nil for it until the next
// layout pass rebuilds the list.
void TAutoHideSide::ZoneDestroying(TQZTDockZone* AZone) {
  for (TAutoHideTab& t : FTabs)
    if (t.PanelZone == AZone) {
      t.PanelZone = nullptr;
      break;
    }
}

void TAutoHideSide::Paint() {
  TQZTDockElems* elems = FSite->GetDockElems();
  TQZTPinAreaBase* elem = elems->GetPinArea(FSide);
  TCanvas* c = Canvas();
  const TRect R = ClientRect();
  // All drawing goes to the buffered canvas, which WMEraseBkgnd relies on to avoid a separate
  // erase.
  TQZTBufferedDraw buffered(c, R);
  c->Font()->Assign(FSite->TControl::Font());
  // Text runs downwards on the left and right edges.
  if (Vertical()) c->Font()->SetOrientation(2700);
  // The site's background, lined up with the site's own.
  elems->SiteBack()
      ->GetBack(FSite->IsFloating(), FSite->IsDocumentForm())
      ->Draw(c, Rect(-Left(), -Top(), FSite->Width() - Left(), FSite->Height() - Top()));
  elem->Background()->Draw(c, R);
  // The height of a sample string with both a tall and a descending letter, used to centre
  // captions across the strip.
  const Integer textHeight = c->TextHeight(u"Wg");
  for (size_t i = 0; i < FTabs.size(); ++i) {
    const TAutoHideTab& t = FTabs[i];
    const bool hot = Integer(i) == FHotTab;
    elem->GetTab(hot)->Draw(c, t.Bounds);
    TRect content = Adjusted(elem->TabContent(), t.Bounds);
    TQZTZoneImages* images = nullptr;
    Integer index = -1;
    // The image is drawn only if the zone still exists and its index falls inside the image list.
    // The text then starts 4 px past the image, below it on vertical strips and to its right
    // otherwise.
    if (t.PanelZone && elem->ShowTabImage() && t.PanelZone->GetImageParams(images, index) && images && index >= 0 &&
        index < images->Count()) {
      if (Vertical()) {
        images->Draw(c, (content.Left + content.Right - images->Width()) / 2, content.Top, index, true);
        content.Top += images->Height() + 4;
      } else {
        images->Draw(c, content.Left, (content.Top + content.Bottom - images->Height()) / 2, index, true);
        content.Left += images->Width() + 4;
      }
    }
    if (TQZTDockPanel* p = TabPanel(Integer(i))) {
      c->Font()->SetColor(elem->GetTextColor(hot));
      c->Brush()->SetStyle(bsClear);
      // Rotated text grows leftward from its origin. Halving left + right + textHeight therefore
      // centres the line across the vertical strip.
      if (Vertical())
        c->TextRect(content, (content.Left + content.Right + textHeight) / 2, content.Top, p->Caption());
      else
        c->TextRect(content, content.Left, (content.Top + content.Bottom - textHeight) / 2, p->Caption());
    }
    // The last tab's spacer is empty after layout, so nothing shows after it.
    elem->Spacer()->Draw(c, t.Spacer);
  }
}

// A left click opens the tab under the cursor at once, skipping the hover delay.
void TAutoHideSide::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button == TMouseButton::mbLeft) HoverCheck(true, true);
}

void TAutoHideSide::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  HoverCheck(false, false);
}

// Answering non-zero tells Windows the background is already erased; Paint covers it in full.
void TAutoHideSide::WMEraseBkgnd(TMessage& Message) { Message.Result = -1; }

// Answering 1 lets the strip take mouse messages at design time, so tabs can be hovered and
// clicked in the designer.
void TAutoHideSide::CMDesignHitTest(TMessage& Message) { Message.Result = 1; }

// The hover delay opens a panel only while the application is active. The poll only re-tracks the
// hot tab. Any other timer goes to the inherited handler.
void TAutoHideSide::WMTimer(TMessage& Message) {
  if (Message.WParam == kDelayTimer) {
    if (Application()->Active()) HoverCheck(true, false);
  } else if (Message.WParam == kPollTimer) {
    HoverCheck(false, false);
  } else {
    Inherited(TAutoHideSide::StaticClass(), Message);
  }
}

// The flag changes even when there is no handle yet. HoverCheck reads it to decide whether a delay
// is still pending.
void TAutoHideSide::SetTimerActive(bool AValue) {
  if (AValue == FTimerActive) return;
  FTimerActive = AValue;
  if (!HandleAllocated()) return;
  if (AValue)
    ::kestrane::SetTimer(WindowHandle(), kDelayTimer, kDelayInterval);
  else
    ::kestrane::KillTimer(WindowHandle(), kDelayTimer);
}

// Unlike the delay flag, this flag is left untouched when there is no handle. A later call made
// once a handle exists can therefore still start the poll.
void TAutoHideSide::SetPollTimer(bool AValue) {
  if (AValue == FPollActive || !HandleAllocated()) return;
  FPollActive = AValue;
  if (AValue)
    ::kestrane::SetTimer(WindowHandle(), kPollTimer, kPollInterval);
  else
    ::kestrane::KillTimer(WindowHandle(), kPollTimer);
}

// Hit-tests the cursor against the tab rectangles. A tab counts only if it still has a panel.
// Moving onto a different tab arms the 500 ms delay instead of opening. While the delay is
// pending, nothing opens. Once it has fired, or on a click, the panel is shown. Another panel
// already sliding out must give up focus first. The 50 ms poll runs for as long as a tab is hot,
// so leaving the strip is noticed even without mouse messages.
void TAutoHideSide::HoverCheck(bool AOpenNow, bool AClick) {
  TPoint p;
  GetCursorPos(&p);
  p = ScreenToClient(p);
  Integer hot = -1;
  for (size_t i = 0; i < FTabs.size(); ++i)
    if (FTabs[i].Bounds.Contains(p)) {
      hot = Integer(i);
      break;
    }
  TQZTDockPanel* panel = TabPanel(hot);
  if (!panel) hot = -1;
  const bool changed = hot != FHotTab;
  FHotTab = hot;
  if (!panel) {
    SetTimerActive(false);
    SetPollTimer(false);
    if (changed) Invalidate();
    return;
  }
  // The panel opens now on a click or a fired delay. On a plain hover it opens only if the hot tab
  // is unchanged and no delay is pending.
  bool open = true;
  if (!AOpenNow) {
    if (changed) {
      SetTimerActive(true);
      open = false;
    } else if (FTimerActive) {
      open = false;
    }
  }
  if (open) {
    SetTimerActive(false);
    if (AClick) {
      // A click shows the panel only if the site agrees to release focus to it.
      if (FSite->ReleasePanelFocus({}, {panel})) FSite->ShowAutoHidePanel(panel, FSide, true, true, true);
    } else {
      TQZTDockPanel* sliding = FSite->ShiftingPanel();
      if (!sliding || sliding == panel || FSite->ReleasePanelFocus({sliding}, {panel}))
        FSite->ShowAutoHidePanel(panel, FSide, true, false, true);
    }
  }
  // Polling stops as soon as no tab is hot, which also happens when the cursor leaves the strip.
  SetPollTimer(FHotTab != -1);
  if (changed) Invalidate();
}

// --- Shifter --------------------------------------------------------------------------------

TPanelShifter::TPanelShifter(TQZTDockSite* ASite) : FSite(ASite) {
  // A hidden message-only window carries the shifter's single timer. Its messages go to WndProc.
  FTimerHWnd = AllocateHWnd([this](TMessage& M) { WndProc(M); });
}

TPanelShifter::~TPanelShifter() {
  if (FTimerHWnd) DeallocateHWnd(FTimerHWnd);
}

void TPanelShifter::StartTimer(UINT AInterval) { ::kestrane::SetTimer(FTimerHWnd, kShiftTimer, AInterval); }

void TPanelShifter::StopTimer() { ::kestrane::KillTimer(FTimerHWnd, kShiftTimer); }

// With no panel sliding, the shifter resets to closed and stops. Without animation, it jumps to
// fully open or closed. Fully open switches the timer to the 200 ms idle check; closed stops it.
// Opening while already open or opening only adds the activation request, so the slide does not
// restart. Closing always starts the step timer from the current offset, so a slide that was
// opening reverses from where it is.
void TPanelShifter::SetState(bool AOpen, bool AAnimate, bool AActivate) {
  if (!FSite->FShiftingPanel) {
    FInactiveCnt = 0;
    FOffset = 0;
    FState = pssClosed;
    StopTimer();
  } else if (!AAnimate) {
    if (AOpen) {
      FOffset = 1.0;
      FActivate = AActivate;
      FState = pssOpened;
      FInactiveCnt = 0;
      StartTimer(kIdleInterval);
    } else {
      FOffset = 0;
      FActivate = false;
      FState = pssClosed;
      StopTimer();
    }
  } else if (AOpen) {
    if (FState == pssOpened || FState == pssOpening) {
      if (AActivate) FActivate = true;
    } else {
      FState = pssOpening;
      FActivate = AActivate;
      StartTimer(kStepInterval);
    }
  } else {
    FState = pssClosing;
    FActivate = false;
    StartTimer(kStepInterval);
  }
  // The panel is placed for the new state before the change is reported.
  Update();
  // Each change is reported once.
  TQZTDockPanel* panel = FSite->FShiftingPanel;
  // Only the end states are reported, and only when they differ from the last state reported for
  // the site. A slide that reverses midway reports nothing.
  if (!panel || (FState != pssClosed && FState != pssOpened)) return;
  const TQZTAutoHideState st = FState == pssClosed ? ahsClosed : ahsOpened;
  if (st == FSite->FShiftingEvent) return;
  FSite->FShiftingEvent = st;
  FSite->DoAutoHide(panel->DragControl(), st);
}

// The panel keeps its full depth and is pushed out past the edge by the hidden part. Example: a
// left panel 200 px wide at offset 0.25 gives r = 150, so it starts 150 px left of the root zone
// and 50 px show. At offset 1.0 it sits flush with the edge.
TRect TPanelShifter::CalcBounds() const {
  TQZTDockPanel* panel = FSite->FShiftingPanel;
  if (!panel) return TRect();
  const TRect R = FSite->RootZone()->Bounds();
  const TAlign side = FSite->FShiftingSide;
  const bool across = side == alLeft || side == alRight;
  const Integer depth = across ? panel->Width() : panel->Height();
  const Integer r = Integer(std::nearbyint(depth * (1.0 - FOffset)));
  switch (side) {
    case alLeft:
      return Bounds(R.Left - r, R.Top, depth, R.Height());
    case alRight:
      return Bounds(R.Right - depth + r, R.Top, depth, R.Height());
    case alTop:
      return Bounds(R.Left, R.Top - r, R.Width(), depth);
    default:
      return Bounds(R.Left, R.Bottom - depth + r, R.Width(), depth);
  }
}

void TPanelShifter::Update() {
  TQZTDockPanel* panel = FSite->FShiftingPanel;
  // FUpdating guards against re-entry. Moving the panel or activating it can trigger another
  // Update before this one finishes.
  if (!panel || FUpdating) return;
  FUpdating = true;
  if (FState != pssClosed) {
    // dssNoAlignControls stays on while the panel is moved, so the site does not realign its
    // controls around it.
    FSite->FState.Include(dssNoAlignControls);
    // The panel is raised on its first showing and once fully open, not on every step of the
    // slide. The strip is then raised above it so its tabs stay visible.
    if (!panel->OnSiteShowing() || FState == pssOpened) {
      panel->BringToFront();
      if (TAutoHideSide* strip = FSite->AutoHideSide(FSite->FShiftingSide)) strip->BringToFront();
    }
    panel->SetBoundsRect(CalcBounds());
    panel->SetOnSiteShowing(true);
    // Activation is requested once and is consumed only when the panel can take focus. Otherwise
    // it is tried again on later updates.
    if (FActivate && panel->CanFocus()) {
      FActivate = false;
      panel->Activate(false);
    }
    FSite->FState.Exclude(dssNoAlignControls);
  } else {
    panel->SetOnSiteShowing(false);
  }
  FUpdating = false;
}

// The panel is of interest while a splitter is being dragged, or while it or a child holds focus.
// It also is while the cursor is over its client area, or over its own tab on the strip. Any of
// these resets the idle count.
bool TPanelShifter::PanelIsOfInterest(TQZTDockPanel* APanel) {
  if (FSite->FState.Contains(dssSplitSizing)) return true;
  TWinControl* active = Screen()->ActiveControl();
  if (active && (active == APanel || APanel->ContainsControl(active))) return true;
  TPoint p;
  GetCursorPos(&p);
  if (APanel->Showing() && APanel->ClientRect().Contains(APanel->ScreenToClient(p))) return true;
  TAutoHideSide* strip = FSite->AutoHideSide(FSite->FShiftingSide);
  return strip && strip->FindPanelAtPoint(p) == APanel;
}

void TPanelShifter::Timer() {
  TQZTDockPanel* panel = FSite->FShiftingPanel;
  switch (FState) {
    case pssOpening:
      // Each step moves a tenth of the way. Reaching the end goes through the non-animated path of
      // SetState, which also swaps the step timer for the idle check or stops it.
      FOffset += 0.1;
      if (FOffset >= 1.0) SetState(true, false, FActivate);
      Update();
      break;
    case pssClosing:
      FOffset -= 0.1;
      if (FOffset <= 0) SetState(false, false, false);
      Update();
      break;
    case pssOpened:
      if (!panel) {
        StopTimer();
        break;
      }
      if (PanelIsOfInterest(panel))
        FInactiveCnt = 0;
      else
        ++FInactiveCnt;
      // Five idle checks in a row, about a second at 200 ms, close the panel with animation. If
      // the site will not release its focus, the idle check simply stops and the panel stays open.
      if (FInactiveCnt >= kIdleChecks) {
        if (FSite->ReleasePanelFocus({panel}, {}))
          SetState(false, true, false);
        else
          StopTimer();
      }
      break;
    case pssClosed:
      StopTimer();
      break;
  }
}

// Only the shifter's own timer is handled here. Everything else gets default window processing.
void TPanelShifter::WndProc(TMessage& Message) {
  if (Message.Msg == WM_TIMER && Message.WParam == kShiftTimer) {
    Timer();
    return;
  }
  Message.Result = DefWindowProcW(FTimerHWnd, Message.Msg, Message.WParam, Message.LParam);
}

// --- The site's hooks -----------------------------------------------------------------------

void TQZTDockSite::CreateAutoHide() {
  // Four strips are created with the site as owner and parent, indexed by their edge. The shifter
  // is created last.
  for (TAlign side : {alLeft, alTop, alRight, alBottom}) FAutoHideSides[side] = new TAutoHideSide(this, side);
  FShifter = std::make_unique<TPanelShifter>(this);
}

TAutoHideSide* TQZTDockSite::AutoHideSide(TAlign ASide) const {
  // This relies on the four edge values of TAlign being contiguous from alTop to alRight. Any
  // other alignment, such as alClient, gives nil.
  return ASide >= alTop && ASide <= alRight ? FAutoHideSides[ASide] : nullptr;
}

void TQZTDockSite::LayoutAutoHideSide(TAlign ASide, const TRect& ARect) {
  if (TAutoHideSide* side = AutoHideSide(ASide)) side->UpdateLayout(ARect);
}

void TQZTDockSite::ShifterSetState(bool AOpen, bool AAnimate, bool AActivate) {
  // Before CreateAutoHide has run there is no shifter, and the call does nothing.
  if (FShifter) FShifter->SetState(AOpen, AAnimate, AActivate);
}

}  // namespace kestrane

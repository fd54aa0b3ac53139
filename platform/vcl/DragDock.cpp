// Drag and dock: the drag loop, the drag objects, the control's and the dock
// site's parts of the protocol, and the default floating host.

#include "platform/vcl/DragDock.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ControlsInternal.h"

namespace kestrane {

namespace {

// A control's rectangle on the screen.
TRect ScreenBounds(const TControl* AControl) {
  // Takes the client origin in screen coordinates and pairs it with the full Width and Height, so
  // for a framed window the rectangle is the client area's top-left extended by the outer size.
  TPoint o = AControl->ClientToScreen({0, 0});
  return Bounds(o.X, o.Y, AControl->Width(), AControl->Height());
}

// None means the button is down but the cursor has not yet passed the threshold, so the press may
// still turn out to be a click; Drag and Dock are set by Start once it has passed.
enum class TActive : uint8_t { None, Drag, Dock };

// The one drag of the process.
struct TDrag {
  // The control being dragged; null when no drag is running. BeginDrag refuses to start a second
  // drag while it is set, and Dragging compares against it.
  TControl* Control = nullptr;
  TDragObject* Object = nullptr;
  // When set, this holds the same object as Object, and Free deletes it; an object a start handler
  // returns without AutoRelease stays with whoever made it.
  std::unique_ptr<TDragObject> Owned;  // made here or handed over (AutoRelease)
  bool Docking = false;
  TActive Active = TActive::None;
  TPoint StartPos;
  Integer Threshold = 4;
  // The control at the end of the drag is still alive.
  TControl* Ending = nullptr;
  // Cleared by ControlGoing when Ending is destroyed during Done's handlers, so Done makes no
  // further calls on a dead control.
  bool EndingAlive = false;
};
// Every drag routine reads and resets this single record; Init and Free overwrite it wholesale
// with a default TDrag.
TDrag gDrag;

// Dock sites in the order they became sites.
std::vector<TWinControl*>& DockSiteList() {
  static std::vector<TWinControl*> list;
  return list;
}

// Delivers a drag step to a window as CM_DRAG with a TDragRec on the stack; the record is only
// valid during the synchronous SendMessageW. A null handle answers 0, which callers read as "not
// accepted" or "no target".
LRESULT DragMessage(HWND AHandle, TDragMessage AMsg, TDragObject* ASource, TControl* ATarget, TPoint APos,
                    bool ADocking) {
  if (!AHandle) return 0;
  TDragRec rec{APos, ASource, ATarget, ADocking};
  return SendMessageW(AHandle, CM_DRAG, WPARAM(AMsg), LPARAM(&rec));
}

// Sends the step to the current target at the last drag position; with no object or no target it
// answers false, so a drag over nothing is never accepted.
bool DoDragOver(TDragMessage AMsg) {
  TDragObject* obj = gDrag.Object;
  if (!obj || !obj->DragTarget()) return false;
  return DragMessage(obj->DragHandle(), AMsg, obj, obj->DragTarget(), obj->DragPos(), gDrag.Docking) != 0;
}

// Counts the control and each ancestor, so a top-level control has depth 1 and its child 2.
Integer Depth(const TControl* AControl) {
  Integer d = 0;
  for (; AControl; AControl = AControl->Parent()) ++d;
  return d;
}

// The dock site a docking drag of AClient is over.
TWinControl* FindDockSite(TPoint APos, TControl* AClient) {
  std::vector<TWinControl*> qualifying;
  auto* clientWin = dynamic_cast<TWinControl*>(AClient);
  // Iterates a copy so that OnGetSiteInfo or other handlers that add or remove dock sites cannot
  // invalidate the loop.
  std::vector<TWinControl*> sites = DockSiteList();
  for (TWinControl* site : sites) {
    if (!site->DockSite() || !site->Showing() || !site->Enabled() || !site->HandleAllocated()) continue;
    if (site == AClient || (clientWin && clientWin->ContainsControl(site))) continue;
    if (!site->IsDockTargetFor(AClient)) continue;
    bool canDock = true;
    TRect influence;
    site->GetSiteInfo(AClient, influence, APos, canDock);
    if (canDock && influence.Contains(APos)) qualifying.push_back(site);
  }
  if (qualifying.empty()) return nullptr;
  // A site found by walking up from the window under the cursor wins only if it passed every test
  // above.
  auto qualifies = [&](TControl* c) { return std::find(qualifying.begin(), qualifying.end(), c) != qualifying.end(); };
  // The window under the cursor and its parents first.
  for (HWND h = WindowFromPoint(APos); h; h = GetAncestorRoot(h) == h ? 0 : GetParent(h))
    if (TWinControl* c = FindControl(h); c && qualifies(c)) return c;
  // Else the site of the frontmost window, the innermost of its sites.
  std::vector<HWND> tops = GetTopLevelWindows();
  // Ranks a site by its top-level window's index in GetTopLevelWindows, then by negated depth, so
  // a deeper site ranks lower; a site whose top-level is not listed gets tops.size() and ranks
  // last.
  auto rank = [&](TWinControl* site) {
    auto it = std::find(tops.begin(), tops.end(), GetAncestorRoot(site->WindowHandle()));
    return std::make_pair(it - tops.begin(), -Depth(site));
  };
  // The smallest rank wins: the site under the lowest-indexed top-level window, and among several
  // there the deepest. Depths 2 and 4 under index 0 rank (0,-2) and (0,-4), so the depth-4 site is
  // chosen.
  return *std::min_element(qualifying.begin(), qualifying.end(),
                           [&](TWinControl* a, TWinControl* b) { return rank(a) < rank(b); });
}

}  // namespace

// The drag object of the running drag, or null between drags and while Done runs its final
// handlers.
TDragObject* CurrentDragObject() { return gDrag.Object; }

// A sentinel site: Dock and DoDock treat it as "detach without re-parenting". It is never added to
// the dock site list and never freed.
TWinControl* NullDockSite() {
  // Lives as long as the process, like the application object.
  static TWinControl* site = new TWinControl(nullptr);
  return site;
}

// ===========================================================================
// The loop

void TDragLoop::Init(TControl* AControl, bool AImmediate, Integer AThreshold) {
  // Clears anything left from a previous drag before the start handlers run, so a handler that
  // checks Dragging sees this control.
  gDrag = TDrag{};
  gDrag.Control = AControl;
  gDrag.Docking = AControl->DragKind() == dkDock;
  TDragObject* obj = nullptr;
  if (gDrag.Docking)
    AControl->DoStartDock(obj);
  else
    AControl->DoStartDrag(obj);
  // If a start handler ended this drag or began another, Control no longer matches and the
  // half-built drag is abandoned.
  if (gDrag.Control != AControl) return;  // a handler ended it
  // When no handler supplied an object, the loop creates and owns a default one of the right kind.
  if (!obj) {
    if (gDrag.Docking)
      gDrag.Owned = std::make_unique<TDragDockObjectEx>(AControl);
    else
      gDrag.Owned = std::make_unique<TDragControlObjectEx>(AControl);
    obj = gDrag.Owned.get();
  } else if (obj->AutoRelease()) {
    // An AutoRelease object becomes the loop's, so it is deleted when the drag ends.
    gDrag.Owned.reset(obj);
  }
  gDrag.Object = obj;
  TPoint pos;
  GetCursorPos(&pos);
  gDrag.StartPos = pos;
  // For example, threshold 4 from (100,100): DragTo ignores (103,104) and starts at (105,100).
  gDrag.Threshold = AThreshold;
  obj->FDragTarget = nullptr;
  obj->FDragHandle = 0;
  obj->FDragPos = pos;
  if (auto* dock = dynamic_cast<TDragDockObject*>(obj)) {
    TRect r = ScreenBounds(AControl);
    dock->FDockRect = r;
    // Records where the cursor lies inside the control as a fraction of its size, so the floating
    // rectangle keeps the same grip. Left 100, width 200, cursor X 150 gives 0.25.
    dock->FMouseDeltaX = r.Width() > 0 ? double(pos.X - r.Left) / r.Width() : 0;
    dock->FMouseDeltaY = r.Height() > 0 ? double(pos.Y - r.Top) / r.Height() : 0;
  }
  // A hidden window routes messages to the object's WndProc; with capture set next, every mouse
  // and cancel message of the drag arrives there.
  obj->FHandle = AllocateHWnd([obj](TMessage& Message) { obj->WndProc(Message); });
  SetCapture(obj->FHandle);
  // An immediate drag starts at once and updates its target at the press position.
  if (AImmediate && Start(pos)) DragTo(pos);
}

// The drag gets under way. Before any target is asked, a docking drag's
// rectangle takes its floating place under the cursor: that is the first
// thing a drag object may act on, so nothing of the control moves while a
// press is still a click.
bool TDragLoop::Start(TPoint APos) {
  TDragObject* obj = gDrag.Object;
  // Set before the dock positioning so Done, if called from within, treats the drag as started.
  gDrag.Active = gDrag.Docking ? TActive::Dock : TActive::Drag;
  auto* dock = gDrag.Docking ? dynamic_cast<TDragDockObject*>(obj) : nullptr;
  if (!dock) return true;
  obj->FDragPos = APos;
  // PositionDockRect can reach handlers that end the drag; the identity check below then tells the
  // caller to stop.
  gDrag.Control->PositionDockRect(dock);
  return gDrag.Object == obj;
}

TControl* TDragLoop::FindTarget(TPoint APos, HWND& AHandle) {
  AHandle = 0;
  if (!gDrag.Docking) {
    HWND h = WindowFromPoint(APos);
    if (!h) return nullptr;
    // The window under the cursor names the control that takes plain drags: CMDrag answers with
    // itself, CMDragWin with a windowless child at the point.
    auto* target = reinterpret_cast<TControl*>(DragMessage(h, dmFindTarget, gDrag.Object, nullptr, APos, false));
    if (target) AHandle = h;
    return target;
  }
  bool ctrl = GetKeyState(VK_CONTROL) < 0;
  // Ctrl inverts the application setting: with AutoDragDocking on, holding Ctrl suppresses
  // docking; with it off, only Ctrl allows it. Suppressed docking means no target, so the drop
  // floats.
  if (Application()->AutoDragDocking() == ctrl) return nullptr;
  TWinControl* site = FindDockSite(APos, gDrag.Control);
  if (site) AHandle = site->Handle();
  return site;
}

void TDragLoop::DragTo(TPoint APos) {
  TDragObject* obj = gDrag.Object;
  // Ignored while Done or ControlGoing is tearing the drag down, since handlers called there can
  // move the mouse.
  if (!obj || obj->FCancelling) return;
  // Until the cursor leaves the square of Threshold pixels around the start point on either axis,
  // nothing is sent and the press stays a possible click.
  if (gDrag.Active == TActive::None) {
    if (std::abs(APos.X - gDrag.StartPos.X) <= gDrag.Threshold &&
        std::abs(APos.Y - gDrag.StartPos.Y) <= gDrag.Threshold)
      return;
    if (!Start(APos)) return;
  }
  HWND handle;
  TControl* target = FindTarget(APos, handle);
  // Each handler call may end or replace the drag; these identity checks stop before the old
  // object is touched again.
  if (gDrag.Object != obj) return;
  // A change of target gives the old target a leave and the new one an enter, with target, handle
  // and position updated between them so the enter carries the new ones.
  if (target != obj->FDragTarget) {
    DoDragOver(dmDragLeave);
    if (gDrag.Object != obj) return;
    obj->FDragTarget = target;
    obj->FDragHandle = handle;
    obj->FDragPos = APos;
    DoDragOver(dmDragEnter);
    if (gDrag.Object != obj) return;
  }
  obj->FDragPos = APos;
  // Kept for EndDrag, which reports the drop point in the target's client coordinates.
  if (obj->FDragTarget) obj->FDragTargetPos = obj->FDragTarget->ScreenToClient(APos);
  bool accepted = DoDragOver(dmDragMove);
  if (gDrag.Object != obj) return;
  TCursor cursor = obj->GetDragCursor(accepted, APos.X, APos.Y);
  if (auto* dock = dynamic_cast<TDragDockObject*>(obj)) {
    // Without a target the rectangle follows the cursor in its floating place; over a site,
    // DockOver has already positioned it.
    if (!obj->FDragTarget) gDrag.Control->PositionDockRect(dock);
    // The frame window is moved only when shown for the first time or when the rectangle changed
    // since last drawn.
    if (!dock->FImageShown || dock->FDockRect != dock->FEraseDockRect) {
      if (dock->FImageShown) dock->EraseDragDockImage();
      dock->DrawDragDockImage();
      dock->FImageShown = true;
      dock->FEraseDockRect = dock->FDockRect;
    }
  }
  // A drag object answering crDefault, as dock objects do, shows the arrow.
  SetCursor(CursorToHCursor(cursor == crDefault ? crArrow : cursor));
}

void TDragLoop::Done(bool ADrop, bool AByRelease) {
  TDragObject* obj = gDrag.Object;
  if (!obj || obj->FCancelling) return;
  TControl* control = gDrag.Control;
  // Captured before the flags change: a drag that never passed the threshold sends no target
  // messages and replays the button release below.
  bool pending = gDrag.Active == TActive::None;
  // Set first so the WM_CAPTURECHANGED caused by ReleaseCapture below does not re-enter Done.
  obj->FCancelling = true;
  obj->FDropped = ADrop;
  if (GetCapture() == obj->FHandle) ReleaseCapture();
  // Only a drag that reached the Dock state has an image to erase and a floating outcome.
  auto* dock = gDrag.Active == TActive::Dock ? dynamic_cast<TDragDockObject*>(obj) : nullptr;
  if (dock) {
    if (dock->FImageShown) dock->EraseDragDockImage();
    dock->FImageShown = false;
    // A docking drag released over no site ends as a float.
    dock->FFloating = !obj->FDragTarget;
  }
  // The point EndDrag receives: target client coordinates when there is a target, screen position
  // otherwise.
  TPoint targetPos = obj->FDragTarget ? obj->FDragTargetPos : obj->FDragPos;
  gDrag.Ending = control;
  gDrag.EndingAlive = true;
  // The old host is asked first (a floating control's host is not: it goes
  // with its last client); a floating drop needs no target's word.
  bool accepted = false;
  if (!pending) {
    // A plain drag needs a target to be accepted; a dock drop must also be released by its current
    // host.
    bool undock = obj->FDragTarget != nullptr;
    if (ADrop && dock) {
      TWinControl* host = control->HostDockSite();
      undock = control->Floating() || !host || host->DoUnDock(dynamic_cast<TWinControl*>(obj->FDragTarget), control);
    }
    // Accepted only on a drop that was allowed to leave its host and that either floats or whose
    // target accepts on a final leave step.
    accepted = undock && ((dock && dock->FFloating) || DoDragOver(dmDragLeave)) && ADrop;
  }
  // A float goes ahead only if the control survived the handlers. The form's ActiveControl is
  // cleared first because the control is about to change hosts.
  if (dock && accepted && dock->FFloating && gDrag.EndingAlive) {
    if (TCustomForm* form = GetParentForm(control); form && form->ActiveControl() == control)
      form->SetActiveControl(nullptr);
    // When a new floating host is made, CMFloat sets it as the object's target and handle; the
    // drop message below then reaches it and its DockDrop docks the control there.
    control->Perform(CM_FLOAT, 0, LPARAM(dock));
  }
  SetCursor(IDC_ARROW);
  gDrag.Control = nullptr;
  // Cleared before the drop and end handlers, so Dragging reports false and CurrentDragObject
  // returns null inside them.
  gDrag.Object = nullptr;
  if (obj->FDragTarget) {
    bool docking = gDrag.Docking;
    // The target hears either the drop or the cancel, using the handle it was found by, or the one
    // CMFloat set for a new host.
    DragMessage(obj->FDragHandle, accepted ? dmDragDrop : dmDragCancel, obj, obj->FDragTarget, obj->FDragPos, docking);
  }
  obj->FCancelling = false;
  // The control's end handler runs only if it still exists; an unaccepted drag reports no target.
  if (gDrag.EndingAlive) obj->EndDrag(accepted ? obj->FDragTarget : nullptr, targetPos.X, targetPos.Y);
  bool alive = gDrag.EndingAlive;
  // After this point ControlGoing no longer tracks the control; alive holds the last known state
  // for the click replay.
  gDrag.Ending = nullptr;
  Free(obj);
  // A press that never became a drag stays a click.
  if (pending && AByRelease && alive) {
    TPoint p;
    GetCursorPos(&p);
    // The capture swallowed the release, so a press that stayed within the threshold gets a
    // synthesized WM_LBUTTONUP at the current cursor position, in client coordinates.
    control->Perform(WM_LBUTTONUP, 0, PointToLParam(control->ScreenToClient(p)));
  }
}

// Called with gDrag.Object cleared or not: the drag window goes, then an
// object the loop owns.
void TDragLoop::Free(TDragObject* AObject) {
  // The owned object is moved into a local and deleted when Free returns, after its window is
  // released; an object the loop does not own only loses its window.
  std::unique_ptr<TDragObject> owned = std::move(gDrag.Owned);
  // Resets every drag field, including Control and Object, so the next BeginDrag can proceed.
  gDrag = TDrag{};
  if (AObject && AObject->FHandle) {
    HWND h = AObject->FHandle;
    // Cleared before DeallocateHWnd so the object's destructor does not release the same window
    // again.
    AObject->FHandle = 0;
    DeallocateHWnd(h);
  }
}

// Called for a control going away: it clears every reference the drag and the dock bookkeeping
// hold to it.
void TDragLoop::ControlGoing(TControl* AControl) {
  // Tells a running Done that the control it is finishing is gone.
  if (gDrag.Ending == AControl) gDrag.EndingAlive = false;
  if (TDragObject* obj = gDrag.Object) {
    // A destroyed target is dropped silently; the next move finds a new one.
    if (obj->FDragTarget == AControl) {
      obj->FDragTarget = nullptr;
      obj->FDragHandle = 0;
    }
    if (gDrag.Control == AControl) {
      // The dragged control goes: the drag ends without a word to it, but
      // the target hears of the cancel (it hides what it showed for the drag).
      obj->FCancelling = true;
      if (obj->FDragTarget)
        DragMessage(obj->FDragHandle, dmDragCancel, obj, obj->FDragTarget, obj->FDragPos, gDrag.Docking);
      if (auto* dock = dynamic_cast<TDragDockObject*>(obj); dock && dock->FImageShown) dock->EraseDragDockImage();
      // The drag object's window held the capture; releasing it while FCancelling is set keeps
      // WndProc from calling Done.
      if (GetCapture() == obj->FHandle) ReleaseCapture();
      TDragLoop::Free(obj);
    }
  }
  // The control leaves its host's client list directly, without DoRemoveDockClient.
  if (TWinControl* host = AControl->FHostDockSite) {
    auto& list = host->FDockClients;
    list.erase(std::remove(list.begin(), list.end(), AControl), list.end());
    AControl->FHostDockSite = nullptr;
  }
}

// Removes a destroyed site from the site list, detaches all its clients and clears a target inside
// it. If the dragged control lies inside the site, that drag ends as well.
void TDragLoop::DockSiteGoing(TWinControl* AControl) {
  auto& sites = DockSiteList();
  sites.erase(std::remove(sites.begin(), sites.end(), AControl), sites.end());
  for (TControl* c : AControl->FDockClients) c->FHostDockSite = nullptr;
  AControl->FDockClients.clear();
  if (TDragObject* obj = gDrag.Object; obj && obj->FDragTarget && AControl->ContainsControl(obj->FDragTarget)) {
    obj->FDragTarget = nullptr;
    obj->FDragHandle = 0;
  }
  if (gDrag.Control && AControl->ContainsControl(gDrag.Control)) ControlGoing(gDrag.Control);
}

// ===========================================================================
// TDragObject and its kinds

TDragObject::~TDragObject() {
  // Releases capture and the window only if Free has not done so already.
  if (FHandle) {
    if (GetCapture() == FHandle) ReleaseCapture();
    DeallocateHWnd(FHandle);
  }
}

// The plain default: the drag cursor when the target accepts, the no-drop cursor otherwise.
TCursor TDragObject::GetDragCursor(bool Accepted, Integer, Integer) { return Accepted ? crDrag : crNoDrop; }

void TDragObject::WndProc(TMessage& Message) {
  TPoint p;
  // The cursor position is read on each message rather than from the message parameters, so
  // positions stay in screen coordinates.
  GetCursorPos(&p);
  switch (Message.Msg) {
    case WM_MOUSEMOVE:
      TDragLoop::DragTo(p);
      break;
    case WM_LBUTTONUP:
      TDragLoop::Done(true, true);
      // Done frees the object when the loop owns it, so nothing here touches members afterwards.
      return;  // this object may be gone
    case WM_RBUTTONDOWN:
    case WM_CANCELMODE:
      TDragLoop::Done(false, false);
      return;
    case WM_CAPTURECHANGED:
      // Losing capture to another window cancels, except for the capture release Done itself
      // triggers.
      if (!FCancelling) TDragLoop::Done(false, false);
      return;
    case CN_KEYDOWN:
    case CN_KEYUP:
      if (Message.WParam == WPARAM(VK_ESCAPE)) {
        // Escape is consumed on both key down and key up, but only key down cancels.
        Message.Result = 1;
        if (Message.Msg == CN_KEYDOWN) TDragLoop::Done(false, false);
        return;
      }
      if (Message.WParam == WPARAM(VK_CONTROL)) {
        // Ctrl turns docking off and on at once.
        TDragLoop::DragTo(p);
        Message.Result = 1;
      }
      break;
    default:
      break;
  }
}

// By default a drag's end is reported to no one.
void TDragObject::EndDrag(TObject*, Integer, Integer) {}

TCursor TDragControlObject::GetDragCursor(bool Accepted, Integer, Integer) {
  // Shows the dragged control's own DragCursor when accepted.
  return Accepted ? FControl->DragCursor() : crNoDrop;
}

void TDragControlObject::EndDrag(TObject* Target, Integer X, Integer Y) { FControl->DoEndDrag(Target, X, Y); }

TDragDockObject::TDragDockObject(TControl* AControl) : FControl(AControl) {
  // Starts out covering the control's current screen bounds, so ManualDock and ManualFloat can
  // override it.
  if (AControl) FDockRect = ScreenBounds(AControl);
}

TDragDockObject::~TDragDockObject() {
  if (FFrame) DestroyWindow(FFrame);
}

// crDefault makes DragTo show the arrow; the frame window shows the docking feedback.
TCursor TDragDockObject::GetDragCursor(bool, Integer, Integer) { return crDefault; }

void TDragDockObject::EndDrag(TObject* Target, Integer X, Integer Y) { FControl->DoEndDock(Target, X, Y); }

void TDragDockObject::AdjustDockRect(const TRect& ARect) {
  auto absMin = [](Integer a, Integer b) { return std::abs(a) < std::abs(b) ? a : b; };
  TPoint p = DragPos();
  // Zero when the cursor X lies within the rectangle; otherwise the signed distance to the nearer
  // edge. Left 100, Right 200, cursor 80 gives 20, and the offset below moves the rectangle to
  // 80..180, putting the cursor on its edge.
  Integer dx = ARect.Left > p.X || ARect.Right < p.X ? absMin(ARect.Left - p.X, ARect.Right - p.X) : 0;
  Integer dy = ARect.Top > p.Y || ARect.Bottom < p.Y ? absMin(ARect.Top - p.Y, ARect.Bottom - p.Y) : 0;
  // Shifts only the rectangle; its size is unchanged.
  if (dx != 0 || dy != 0) OffsetRect(&FDockRect, -dx, -dy);
}

namespace {

// The layered window makes pixels of this colour transparent, leaving only the frame visible.
constexpr COLORREF kFrameKey = 0x00FF00FF;
constexpr Integer kFrameWidth = 3;

LRESULT DockImageProc(HWND AHandle, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
  switch (AMsg) {
    case WM_NCHITTEST:
      // Mouse hit-tests pass through the frame, so WindowFromPoint in FindTarget and FindDockSite
      // sees the windows beneath it.
      return HTTRANSPARENT;  // targets under the frame stay reachable
    case WM_ERASEBKGND:
      // The background is left unerased because WM_PAINT covers every pixel.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(AHandle, &ps);
      if (dc) {
        TRect r;
        GetClientRect(AHandle, &r);
        HBRUSH frame = CreateSolidBrush(0x00404040);
        HBRUSH key = CreateSolidBrush(kFrameKey);
        // The whole client area is painted dark, then all but a kFrameWidth border is painted with
        // the key colour, so only a 3-pixel outline stays visible.
        FillRect(dc, r, frame);
        InflateRect(&r, -kFrameWidth, -kFrameWidth);
        FillRect(dc, r, key);
        DeleteObject(frame);
        DeleteObject(key);
        EndPaint(AHandle, &ps);
      }
      return 0;
    }
    default:
      return DefWindowProcW(AHandle, AMsg, AWParam, ALParam);
  }
}

}  // namespace

void TDragDockObject::DrawDragDockImage() {
  // The frame window is created on first use and reused for later moves; a window destroyed
  // elsewhere is recreated.
  if (!FFrame || !IsWindow(FFrame)) {
    static const UnicodeString kClass = u"TDockImage";
    WNDCLASSW wc;
    // The class is registered only once per process; later objects find it already registered.
    if (!GetClassInfoW(kClass, &wc)) {
      wc.lpfnWndProc = DockImageProc;
      wc.lpszClassName = kClass;
      RegisterClassW(wc);
    }
    FFrame = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE,
                             kClass, u"", WS_POPUP, 0, 0, 0, 0, 0);
    if (!FFrame) return;
    // Full opacity with the colour key: the key-coloured interior becomes see-through.
    SetLayeredWindowAttributes(FFrame, kFrameKey, 255, LWA_COLORKEY);
  }
  TRect r = FDockRect;
  // Moves, resizes and shows the frame in one call without taking focus; the invalidation below
  // repaints it at the new size.
  SetWindowPos(FFrame, HWND_TOPMOST, r.Left, r.Top, r.Width(), r.Height(), SWP_SHOWWINDOW | SWP_NOACTIVATE);
  InvalidateRect(FFrame, nullptr, false);
}

void TDragDockObject::EraseDragDockImage() {
  if (FFrame && IsWindow(FFrame)) ShowWindow(FFrame, SW_HIDE);
}

// ===========================================================================
// TControl's part

void TControl::BeginDrag(bool AImmediate, Integer AThreshold) {
  // Refused while any drag runs and for controls in design state.
  if (gDrag.Control || FComponentState.Contains(csDesigning)) return;
  // A negative threshold means the system's drag distance.
  if (AThreshold < 0) AThreshold = GetSystemMetrics(SM_CXDRAG);
  TDragLoop::Init(this, AImmediate, AThreshold);
}

void TControl::EndDrag(bool ADrop) {
  // Only the control being dragged can end the drag.
  if (Dragging()) TDragLoop::Done(ADrop, false);
}

bool TControl::Dragging() const { return gDrag.Control == this; }

// dmAutomatic: a docking drag waits for the threshold, a plain drag starts at once.
void TControl::BeginAutoDrag() { BeginDrag(FDragKind == dkDrag, -1); }

void TControl::DoStartDock(TDragObject*& DragObject) {
  if (!FOnStartDock) return;
  // The start-dock handler sees only a dock object: any other kind passed in arrives as null, and
  // the handler's choice replaces the caller's.
  auto* dock = dynamic_cast<TDragDockObject*>(DragObject);
  FOnStartDock(this, dock);
  DragObject = dock;
}

void TControl::DoStartDrag(TDragObject*& DragObject) {
  if (FOnStartDrag) FOnStartDrag(this, DragObject);
}

void TControl::DoEndDock(TObject* Target, Integer X, Integer Y) {
  if (FOnEndDock) FOnEndDock(this, Target, X, Y);
}

void TControl::DoEndDrag(TObject* Target, Integer X, Integer Y) {
  if (FOnEndDrag) FOnEndDrag(this, Target, X, Y);
}

void TControl::DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
  // Without an OnDragOver handler a control never accepts; with one it starts as accepting and the
  // handler decides.
  Accept = bool(FOnDragOver);
  if (FOnDragOver) FOnDragOver(this, Source, X, Y, State, Accept);
}

void TControl::DragDrop(TObject* Source, Integer X, Integer Y) {
  if (FOnDragDrop) FOnDragDrop(this, Source, X, Y);
}

TClass TControl::FloatingDockSiteClass() const {
  // Falls back to TCustomDockForm when no class is set.
  return FFloatingDockSiteClass ? FFloatingDockSiteClass : TCustomDockForm::StaticClass();
}

bool TControl::GetFloating() const {
  TClass cls = FloatingDockSiteClass();
  // A control of the floating host class itself, such as a form, floats when it has no parent.
  if (cls == ClassType()) return !FParent;
  // Otherwise it floats while its host is an instance of the floating class.
  return FHostDockSite && FHostDockSite->InheritsFrom(cls);
}

void TControl::SetHostDockSite(TWinControl* AValue) {
  // Assigning nil detaches through the NullDockSite sentinel, keeping the control where it is.
  if (AValue)
    ManualDock(AValue);
  else
    Dock(NullDockSite(), BoundsRect());
}

void TControl::DoDock(TWinControl* NewDockSite, TRect& ARect) {
  // The sentinel case moves nothing; Dock then clears the host.
  if (NewDockSite == NullDockSite()) return;
  if (!NewDockSite) {
    SetParent(nullptr);
    SetBoundsRect(ARect);
    return;
  }
  if (FParent == NewDockSite) {
    SetBoundsRect(ARect);
    return;
  }
  // Re-parenting follows: the new parent places the window there.
  InvalidateControl(FVisible, false);
  FLeft = ARect.Left;
  FTop = ARect.Top;
  // Stored directly rather than through SetBounds; negative sizes become 0. The re-parenting that
  // follows in DoAddDockClient applies them.
  FWidth = std::max(ARect.Width(), 0);
  FHeight = std::max(ARect.Height(), 0);
}

void TControl::Dock(TWinControl* NewDockSite, const TRect& ARect) {
  TWinControl* old = FHostDockSite;
  bool detach = NewDockSite == NullDockSite();
  TWinControl* target = detach ? nullptr : NewDockSite;
  bool wasFloating = GetFloating();
  // The first dock after floating records the floating size; UndockWidth and UndockHeight later
  // rebuild the floating rectangle from it. A value above 0 means a size is already recorded.
  if (wasFloating && target && FUndockWidth <= 0) {
    FUndockWidth = FWidth;
    FUndockHeight = FHeight;
  }
  TRect r = ARect;
  DoDock(NewDockSite, r);
  // Docking again into the same host only repositions the control.
  if (old == target) return;
  FHostDockSite = target;
  // The new site takes the control before the old host lets go of it.
  if (target) {
    // Added to the client list before DoAddDockClient, so a new dock form counts it at once.
    target->FDockClients.push_back(this);
    target->DoAddDockClient(this, r);
  }
  if (old) {
    auto& list = old->FDockClients;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // Runs after the new host has the control, so a floating form that empties and releases itself
    // no longer parents it.
    old->DoRemoveDockClient(this);
  }
}

bool TControl::ManualDock(TWinControl* NewDockSite, TControl* DropControl, TAlign ControlSide) {
  // A null or sentinel site means floating at the current screen bounds.
  if (!NewDockSite || NewDockSite == NullDockSite()) return ManualFloat(ScreenBounds(this));
  // The current host may refuse to let the control go; then nothing changes.
  if (FHostDockSite && !FHostDockSite->DoUnDock(NewDockSite, this)) return false;
  TDragDockObject obj(this);
  TPoint origin = NewDockSite->ClientToScreen({0, 0});
  // The dock rectangle starts at the site's client origin with the remembered floating size, so
  // CMDockClient places the control at the site's top-left.
  obj.SetDockRect(Bounds(origin.X, origin.Y, UndockWidth(), UndockHeight()));
  obj.SetDropAlign(ControlSide);
  obj.SetDropOnControl(DropControl);
  obj.SetDragTarget(NewDockSite);
  obj.SetDragPos(origin);
  // CMDockClient sets the result to 0, so a site using it reports success.
  return NewDockSite->Perform(CM_DOCKCLIENT, WPARAM(&obj), PointToLParam({0, 0})) >= 0;
}

bool TControl::ManualFloat(const TRect& AScreenPos) {
  // Floating also needs the current host's consent.
  if (FHostDockSite && !FHostDockSite->DoUnDock(nullptr, this)) return false;
  TDragDockObject obj(this);
  obj.SetDockRect(AScreenPos);
  obj.SetFloating(true);
  obj.SetDragPos({AScreenPos.Left, AScreenPos.Top});
  // CMFloat may create a new host and set it as the target; the control is then docked into it.
  Perform(CM_FLOAT, 0, LPARAM(&obj));
  if (auto* host = dynamic_cast<TWinControl*>(obj.DragTarget()))
    host->Perform(CM_DOCKCLIENT, WPARAM(&obj), PointToLParam({0, 0}));
  return true;
}

void TControl::PositionDockRect(TDragDockObject* DragDockObject) {
  Integer w = UndockWidth(), h = UndockHeight();
  TPoint p = DragDockObject->DragPos();
  // Applies the grip fractions from Init to the floating size. Width 400, fraction 0.25, cursor X
  // 500 gives left 400.
  Integer x = p.X - Integer(w * DragDockObject->FMouseDeltaX);
  Integer y = p.Y - Integer(h * DragDockObject->FMouseDeltaY);
  DragDockObject->SetDockRect(Bounds(x, y, w, h));
  // Then keeps the cursor within the rectangle in case the floating size is smaller than the grip
  // offset.
  DragDockObject->AdjustDockRect(DragDockObject->DockRect());
}

void TControl::SendDockNotification(UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
  // No notification during any drag or while the control is loading or being destroyed.
  if (!FHostDockSite || gDrag.Object || FComponentState.Contains(csLoading) || FComponentState.Contains(csDestroying))
    return;
  TDockNotifyRec rec{AMsg, AWParam, ALParam, 0};
  // Goes through the window procedure when the host has a window, straight to its handler
  // otherwise.
  if (FHostDockSite->HandleAllocated())
    SendMessageW(FHostDockSite->WindowHandle(), CM_DOCKNOTIFICATION, WPARAM(this), LPARAM(&rec));
  else
    FHostDockSite->Perform(CM_DOCKNOTIFICATION, WPARAM(this), LPARAM(&rec));
}

// Without a floating host the control is its own (a form); else a new host
// of FloatingDockSiteClass, with the dock rectangle as its client area,
// becomes the drag target the drop goes to.
void TControl::CMFloat(TMessage& Message) {
  auto* source = reinterpret_cast<TDragDockObject*>(Message.LParam);
  // A message without a drag dock object is ignored.
  if (!source) return;
  TRect r = source->DockRect();
  TClass cls = FloatingDockSiteClass();
  // A control that is its own floating host becomes a top-level window at the rectangle.
  if (cls == ClassType()) {
    Dock(nullptr, r);
    return;
  }
  if (Floating() && FHostDockSite && !FHostDockSite->Parent()) {
    // Already floating alone: its host moves.
    TWinControl* host = FHostDockSite;
    TRect client = host->ClientRect();
    // Keeps the host's frame size and gives it the requested client size: a 410x330 host with a
    // 400x300 client and a 200x150 rectangle becomes 210x180.
    host->SetBounds(r.Left, r.Top, host->Width() - client.Width() + r.Width(),
                    host->Height() - client.Height() + r.Height());
    return;
  }
  // The application is passed as owner; the temporary unique_ptr deletes the instance only if it
  // is not a windowed control.
  std::unique_ptr<TObject> made(cls->CreateInstance(Application()));
  auto* host = dynamic_cast<TWinControl*>(made.get());
  if (!host) return;
  made.release();  // owned by the application from here on
  // Forms made through the class reference run AfterConstruction here, as a normal construction
  // would.
  if (auto* form = dynamic_cast<TCustomForm*>(host)) form->AfterConstruction();
  host->SetBounds(r.Left, r.Top, host->Width(), host->Height());
  host->SetClientWidth(r.Width());
  host->SetClientHeight(r.Height());
  source->SetDragTarget(host);
  // Reading Handle here makes the host's window exist, so Done's drop message has somewhere to go.
  source->SetDragHandle(host->Handle());
}

void TControl::CMDrag(TMessage& Message) {
  auto* rec = reinterpret_cast<TDragRec*>(Message.LParam);
  if (!rec) return;
  switch (TDragMessage(Message.WParam)) {
    case dmFindTarget:
      // The control answers dmFindTarget with its own address; FindTarget casts the result back.
      Message.Result = LRESULT(this);
      break;
    case dmDragCancel:
      // A cancel is acknowledged without reaching any handler.
      break;
    default:
      // The step goes to the control named in the record, which may differ from the one whose
      // window received it.
      if (rec->Target) rec->Target->DoDragMsg(Message);
      break;
  }
}

void TControl::DoDragMsg(TMessage& Message) {
  auto* rec = reinterpret_cast<TDragRec*>(Message.LParam);
  // Handlers receive the cursor in this control's client coordinates.
  TPoint p = ScreenToClient(rec->Pos);
  auto* dockSource = rec->Docking ? dynamic_cast<TDragDockObject*>(rec->Source) : nullptr;
  auto* site = dynamic_cast<TWinControl*>(this);
  // Dock handling needs both a docking drag and a windowed receiver; anything else takes the plain
  // drag path.
  bool docking = dockSource && site;
  switch (TDragMessage(Message.WParam)) {
    case dmDragEnter:
    case dmDragLeave:
    case dmDragMove: {
      bool accept = true;
      if (docking)
        site->DockOver(dockSource, p.X, p.Y, TDragState(Message.WParam), accept);
      else
        DragOver(rec->Source, p.X, p.Y, TDragState(Message.WParam), accept);
      // The answer travels back through SendMessageW as DoDragOver's result.
      Message.Result = accept ? 1 : 0;
      break;
    }
    case dmDragDrop:
      if (docking)
        site->DockDrop(dockSource, p.X, p.Y);
      else
        DragDrop(rec->Source, p.X, p.Y);
      break;
    default:
      break;
  }
}

// ===========================================================================
// The dock site's part

void TWinControl::SetDockSite(bool AValue) {
  if (AValue == FDockSite) return;
  // The list keeps first-registration order, and enabling twice cannot add a site twice.
  FDockSite = AValue;
  auto& sites = DockSiteList();
  if (AValue)
    sites.push_back(this);
  else
    sites.erase(std::remove(sites.begin(), sites.end(), this), sites.end());
}

TControl* TWinControl::DockClients(Integer AIndex) const {
  // Out-of-range indexes throw EListError with the index in the message.
  if (AIndex < 0 || AIndex >= DockClientCount()) throw EListError(Format(u"List index out of bounds (%d)", {AIndex}));
  return FDockClients[size_t(AIndex)];
}

Integer TWinControl::VisibleDockClientCount() const {
  return Integer(std::count_if(FDockClients.begin(), FDockClients.end(), [](TControl* c) { return c->Visible(); }));
}

bool TWinControl::IsDockTargetFor(TControl* AClient) {
  // A site does not offer itself to a client that is already its only visible client.
  return !(AClient && AClient->HostDockSite() == this && VisibleDockClientCount() <= 1);
}

void TWinControl::GetSiteInfo(TControl* Client, TRect& InfluenceRect, TPoint MousePos, bool& CanDock) {
  GetWindowRect(Handle(), &InfluenceRect);
  // The influence area reaches 10 pixels beyond the window on every side, so a drop just outside
  // still counts.
  InflateRect(&InfluenceRect, 10, 10);
  if (FOnGetSiteInfo) FOnGetSiteInfo(this, Client, InfluenceRect, MousePos, CanDock);
}

void TWinControl::DockOver(TDragDockObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
  // Positions the dock rectangle under the cursor before the handler, which can then reshape it.
  PositionDockRect(Source);
  DoDockOver(Source, X, Y, State, Accept);
}

void TWinControl::DoDockOver(TDragDockObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
  if (FOnDockOver) FOnDockOver(this, Source, X, Y, State, Accept);
}

void TWinControl::DockDrop(TDragDockObject* Source, Integer X, Integer Y) {
  // OnDockDrop runs only after CM_DOCKCLIENT reports success with a non-negative result.
  if (Perform(CM_DOCKCLIENT, WPARAM(Source), PointToLParam({X, Y})) >= 0 && FOnDockDrop)
    FOnDockDrop(this, Source, X, Y);
}

bool TWinControl::DoUnDock(TWinControl* NewTarget, TControl* Client) {
  bool allow = true;
  if (FOnUnDock) FOnUnDock(this, Client, NewTarget, allow);
  // Both the OnUnDock handler and the CM_UNDOCKCLIENT handler must agree; the default
  // CMUnDockClient answers 0.
  return allow && Perform(CM_UNDOCKCLIENT, WPARAM(NewTarget), LPARAM(Client)) == 0;
}

// Docking into a plain site re-parents the client; DoDock has already set its bounds.
void TWinControl::DoAddDockClient(TControl* Client, const TRect&) { Client->SetParent(this); }

void TWinControl::DoRemoveDockClient(TControl*) {}

// WParam: the drag dock object; the control docks at its DockRect.
void TWinControl::CMDockClient(TMessage& Message) {
  auto* source = reinterpret_cast<TDragDockObject*>(Message.WParam);
  Message.Result = 0;
  if (!source || !source->Control()) return;
  TRect r = source->DockRect();
  // The rectangle is in screen coordinates; its top-left converts to this site's client
  // coordinates, while the size is kept.
  TPoint tl = ScreenToClient({r.Left, r.Top});
  source->Control()->Dock(this, Bounds(tl.X, tl.Y, r.Width(), r.Height()));
}

void TWinControl::CMUnDockClient(TMessage& Message) { Message.Result = 0; }

void TWinControl::CMDockNotification(TMessage& Message) { Message.Result = 0; }

// Plain drags find their target among the windowless children too.
void TWinControl::CMDragWin(TMessage& Message) {
  auto* rec = reinterpret_cast<TDragRec*>(Message.LParam);
  if (rec && TDragMessage(Message.WParam) == dmFindTarget) {
    TControl* c = ControlAtPos(ScreenToClient(rec->Pos), false);
    // A windowless child at the point takes the drag; where there is none, the windowed control
    // itself does.
    Message.Result = LRESULT(c ? c : this);
    return;
  }
  // Every other drag message goes to the inherited handling.
  Inherited(TWinControl::StaticClass(), Message);
}

// ===========================================================================
// TCustomDockForm

TCustomDockForm::TCustomDockForm(TComponent* AOwner) : TCustomForm(AOwner) {
  SetBorderStyle(bsSizeToolWin);
  // Registers the form in the dock site list, so it can take clients back during a drag.
  SetDockSite(true);
  SetPosition(poDesigned);
}

void TCustomDockForm::DoAddDockClient(TControl* Client, const TRect& ARect) {
  TCustomForm::DoAddDockClient(Client, ARect);
  // The single client fills the form and lends it its caption.
  Client->SetAlign(alClient);
  SetCaption(Client->Caption());
  // Not shown while loading from a stream.
  if (!FComponentState.Contains(csLoading)) Show();
}

// Empty: it goes once the messages now queued are handled (never inside the
// move of its client).
void TCustomDockForm::DoRemoveDockClient(TControl* Client) {
  TCustomForm::DoRemoveDockClient(Client);
  // Release defers destruction until the queued messages are handled, so the form stays valid
  // while Dock finishes moving its last client.
  if (DockClientCount() == 0) Release();
}

}  // namespace kestrane

/*
 * Implements a two-level control tree: windowless controls (TControl) that draw into and take
 * input through their parent's window, and windowed controls (TWinControl) that own a native
 * window and hold both kinds of children. Messages reach a control through its replaceable
 * WindowProc, which by default runs WndProc; WndProc calls Dispatch, which looks up the class
 * message map and falls back to DefaultHandler, while Inherited continues the lookup from a base
 * class. A windowed parent hands mouse messages over a windowless child to that child with
 * child-relative coordinates, and paints those children by shifting and clipping its own DC. Two
 * pieces of state are shared across controls: a map from native handles to their controls, and the
 * windowless holder of the mouse capture. Windows are made lazily through HandleNeeded and
 * UpdateShowing, and alignment passes are held back while DisableAlign is in effect or the control
 * is loading.
 */
#include "platform/vcl/Controls.h"

#include <algorithm>
#include <unordered_map>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ProcessState.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ControlsInternal.h"

namespace kestrane {

namespace {

// Windows made by controls, for FindControl.
std::unordered_map<HWND, TWinControl*>& HandleMap() {
  // Entries are added when CreateWnd's window procedure first runs or creation returns, and erased
  // in DestroyWnd, WMNCDestroy or after a failed CreateWindowExW.
  static std::unordered_map<HWND, TWinControl*> map;
  return map;
}

// The windowless control that holds the capture through its parent's window
// (or the windowed one holding it directly).
TControl* gCaptureControl = nullptr;
// The reset callback only forgets the recorded holder; it does not call ReleaseCapture, so the
// native capture is left as it is.
const TProcessStateEntry kCaptureState(u"Capture", TStateLayer::Vcl, [] { gCaptureControl = nullptr; });

// Mouse messages pack the point into lParam; for messages routed by IsControlMouseMsg it is
// already relative to the receiving control.
TPoint MessagePos(const TMessage& Message) { return PointFromLParam(Message.LParam); }

// Undoes a control-state flag on every way out of a scope.
struct TStateGuard {
  TControlState& State;
  TControlStateItem Item;
  // The flag is set on construction and removed on destruction, so it is cleared on a normal
  // return and when an exception passes through; it is removed even if it was already set before
  // the guard.
  TStateGuard(TControlState& AState, TControlStateItem AItem) : State(AState), Item(AItem) { State.Include(Item); }
  ~TStateGuard() { State.Exclude(Item); }
};

}  // namespace

// Mouse messages carry Shift, Ctrl and the buttons as MK_ bits in wParam but not Alt, so Alt is
// read from the keyboard state; a negative GetKeyState means the high bit is set, that is, the key
// is down.
TShiftState KeysToShiftState(WPARAM AKeys) {
  TShiftState s;
  if (AKeys & MK_SHIFT) s.Include(ssShift);
  if (AKeys & MK_CONTROL) s.Include(ssCtrl);
  if (AKeys & MK_LBUTTON) s.Include(ssLeft);
  if (AKeys & MK_RBUTTON) s.Include(ssRight);
  if (AKeys & MK_MBUTTON) s.Include(ssMiddle);
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  return s;
}

// GetKeyState reflects the keyboard as of the message being processed, not the live hardware
// state, so the result matches the key message being handled.
TShiftState KeyboardStateToShiftState() {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  return s;
}

// crNone yields a null cursor, which hides the pointer; the split cursors reuse the sizing shapes,
// and crDefault or any unlisted value falls back to the arrow.
HCURSOR CursorToHCursor(TCursor ACursor) {
  switch (ACursor) {
    case crNone:
      return 0;
    case crCross:
      return IDC_CROSS;
    case crIBeam:
      return IDC_IBEAM;
    case crSizeNESW:
      return IDC_SIZENESW;
    case crSizeNS:
    case crVSplit:
      return IDC_SIZENS;
    case crSizeNWSE:
      return IDC_SIZENWSE;
    case crSizeWE:
    case crHSplit:
      return IDC_SIZEWE;
    case crUpArrow:
      return IDC_UPARROW;
    case crHourGlass:
      return IDC_WAIT;
    case crNo:
    case crNoDrop:
      return IDC_NO;
    case crDrag:
      return IDC_DRAG;
    case crHandPoint:
      return IDC_HAND;
    case crSizeAll:
      return IDC_SIZEALL;
    default:
      return IDC_ARROW;
  }
}

// Function-local static, built on first use; its callbacks stay empty until another module assigns
// them, and the callers below test RemoveFocus, ScreenCursor, PreviewKey and the others before
// calling them.
TFormHooks& FormHooks() {
  static TFormHooks hooks;
  return hooks;
}

TMenuHooks& MenuHooks() {
  static TMenuHooks hooks;
  return hooks;
}

// Only windows created by CreateWnd are registered, so a foreign handle or 0 yields nullptr.
TWinControl* FindControl(HWND AHandle) {
  auto it = HandleMap().find(AHandle);
  return it == HandleMap().end() ? nullptr : it->second;
}

// When the capture window's control is the recorded holder's parent, the windowless holder is the
// answer. Example: a label on a panel captured through the panel's window returns the label; once
// another window takes the capture, the parent test fails and that window's control (or nullptr)
// is returned.
TControl* GetCaptureControl() {
  TControl* result = FindControl(GetCapture());
  if (result && gCaptureControl && gCaptureControl->Parent() == result) result = gCaptureControl;
  return result;
}

// The old capture is always released first. A windowless control captures through its parent's
// window, and Handle() may create that window; a windowless control with no parent ends up with no
// capture at all.
void SetCaptureControl(TControl* AControl) {
  ReleaseCapture();
  gCaptureControl = nullptr;
  if (!AControl) return;
  auto* win = dynamic_cast<TWinControl*>(AControl);
  if (!win) {
    win = AControl->Parent();
    if (!win) return;
  }
  gCaptureControl = AControl;
  SetCapture(win->Handle());
}

// ===========================================================================
// TControl

KESTRANE_MESSAGE_HANDLERS(
    TControl, MsgHandler(WM_LBUTTONDOWN, &TControl::WMLButtonDown),
    MsgHandler(WM_LBUTTONDBLCLK, &TControl::WMLButtonDblClk), MsgHandler(WM_LBUTTONUP, &TControl::WMLButtonUp),
    MsgHandler(WM_RBUTTONDOWN, &TControl::WMRButtonDown), MsgHandler(WM_RBUTTONDBLCLK, &TControl::WMRButtonDblClk),
    MsgHandler(WM_RBUTTONUP, &TControl::WMRButtonUp), MsgHandler(WM_MBUTTONDOWN, &TControl::WMMButtonDown),
    MsgHandler(WM_MBUTTONDBLCLK, &TControl::WMMButtonDblClk), MsgHandler(WM_MBUTTONUP, &TControl::WMMButtonUp),
    MsgHandler(WM_MOUSEMOVE, &TControl::WMMouseMove), MsgHandler(WM_CONTEXTMENU, &TControl::WMContextMenu),
    MsgHandler(CM_ENABLEDCHANGED, &TControl::CMEnabledChanged),
    MsgHandler(CM_VISIBLECHANGED, &TControl::CMVisibleChanged), MsgHandler(CM_COLORCHANGED, &TControl::CMColorChanged),
    MsgHandler(CM_FONTCHANGED, &TControl::CMFontChanged),
    MsgHandler(CM_PARENTCOLORCHANGED, &TControl::CMParentColorChanged),
    MsgHandler(CM_PARENTFONTCHANGED, &TControl::CMParentFontChanged),
    MsgHandler(CM_TEXTCHANGED, &TControl::CMTextChanged), MsgHandler(CM_DRAG, &TControl::CMDrag),
    MsgHandler(CM_FLOAT, &TControl::CMFloat), MsgHandler(CM_MOUSEENTER, &TControl::CMMouseEnter),
    MsgHandler(CM_MOUSELEAVE, &TControl::CMMouseLeave))

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>()) {
  // Defaults: a press captures the mouse, presses become clicks, and double clicks arrive as such.
  FControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  // Any change to the font object runs FontChanged, which clears ParentFont; CMParentFontChanged
  // sets the flag back after copying the parent's font.
  FFont->SetOnChange([this](TObject*) { FontChanged(); });
  // Perform and the native window procedure call through FWindowProc, so replacing it intercepts
  // all messages before WndProc.
  FWindowProc = [this](TMessage& Message) { WndProc(Message); };
  FConstraints = std::make_unique<TSizeConstraints>();
  // Reapplying the current bounds lets ApplyConstraints clamp them to the new limits; SetBounds
  // returns early if the clamped values equal the current ones.
  FConstraints->OnChange = [this](TObject*) { SetBounds(FLeft, FTop, FWidth, FHeight); };
}

TControl::~TControl() {
  // Runs before the capture and parent links are dropped, so TControlInput is told while the
  // control is still fully attached.
  TControlInput::ControlGoing(this);
  // Going through SetCaptureControl also releases the native capture held for this control.
  if (gCaptureControl == this) SetCaptureControl(nullptr);
  // RemoveControl erases this control from the parent's lists and clears FParent, so the parent
  // keeps no dangling pointer.
  if (FParent) FParent->RemoveControl(this);
}

void TControl::SetParent(TWinControl* AParent) {
  if (AParent == FParent) return;
  // Walks up from the new parent; meeting this control means the new parent lies inside its own
  // subtree. Example: if B is a child of A, A->SetParent(B) finds A in B's chain and throws.
  for (TControl* p = AParent; p; p = p->FParent)
    if (p == this) throw EInvalidOperation(u"A control cannot have itself or one of its descendants as its parent");
  // Removing before inserting keeps the old parent's lists free of the control while the new
  // parent's insert runs.
  if (FParent) FParent->RemoveControl(this);
  if (AParent) AParent->InsertControl(this);
}

void TControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  // Constraints first, then negative sizes become 0: SetBounds(10, 10, -5, 20) stores a width of
  // 0.
  ApplyConstraints(AWidth, AHeight);
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  bool sized = AWidth != FWidth || AHeight != FHeight;
  // The old rectangle is invalidated before the fields change so the parent repaints where the
  // control used to be; Invalidate below covers the new one.
  InvalidateControl(FVisible, false);
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  TControlInput::TakeAnchorDistances(this);
  Invalidate();
  RequestAlign();
  // OnResize fires only for a real size change and not while loading; a pure move skips it.
  if (sized && !FComponentState.Contains(csLoading)) Resize();
}

// Keeps the non-client difference: width 100 with client width 96, setting client width 50 gives
// width 54.
void TControl::SetClientWidth(Integer AValue) { SetWidth(FWidth - ClientWidth() + AValue); }
void TControl::SetClientHeight(Integer AValue) { SetHeight(FHeight - ClientHeight() + AValue); }

TRect TControl::ClientRect() const { return {0, 0, FWidth, FHeight}; }

// Adds each windowless level's offset up the chain; a windowed ancestor answers from its native
// window when it has one. Example: a label at (5, 5) in a panel whose client origin is at screen
// (100, 200) has origin (105, 205).
TPoint TControl::ClientOrigin() const {
  TPoint p{FLeft, FTop};
  if (FParent) {
    TPoint o = FParent->ClientOrigin();
    p.X += o.X;
    p.Y += o.Y;
  }
  return p;
}

TPoint TControl::ClientToScreen(const TPoint& APoint) const {
  TPoint o = ClientOrigin();
  return {APoint.X + o.X, APoint.Y + o.Y};
}

TPoint TControl::ScreenToClient(const TPoint& APoint) const {
  TPoint o = ClientOrigin();
  return {APoint.X - o.X, APoint.Y - o.Y};
}

void TControl::SetAlign(TAlign AValue) {
  if (AValue == FAlign) return;
  TAlign old = FAlign;
  FAlign = AValue;
  // Any change of alignment, to or from alNone, asks the parent to realign so the other children
  // fill or give up the space.
  if (FParent && (old != alNone || AValue != alNone)) FParent->AlignControl(this);
}

void TControl::SetVisible(bool AValue) {
  // The field is set before CM_VISIBLECHANGED so handlers see the new value; RequestAlign
  // afterwards lets aligned siblings take or return the space.
  if (AValue == FVisible) return;
  VisibleChanging();
  FVisible = AValue;
  Perform(CM_VISIBLECHANGED, AValue ? 1 : 0, 0);
  SendDockNotification(CM_VISIBLECHANGED, AValue ? 1 : 0, 0);
  RequestAlign();
}

void TControl::Show() {
  // The parent gets the request first, then the control itself becomes visible.
  if (FParent) FParent->ShowControl(this);
  SetVisible(true);
}

// A windowless control shows only while visible and its parent is showing; with no parent it never
// shows.
bool TControl::Showing() const { return FVisible && FParent && FParent->Showing(); }

void TControl::SetEnabled(bool AValue) {
  if (AValue == FEnabled) return;
  FEnabled = AValue;
  Perform(CM_ENABLEDCHANGED);
}

void TControl::SetCursor(TCursor AValue) {
  if (AValue == FCursor) return;
  FCursor = AValue;
  Perform(CM_CURSORCHANGED);
}

void TControl::SetText(const UnicodeString& AValue) {
  if (AValue == FText) return;
  FText = AValue;
  // A window that already exists gets the new caption at once; without one, CreateParams takes
  // FText when the window is made.
  if (auto* win = dynamic_cast<TWinControl*>(this); win && win->FHandle) SetWindowTextW(win->FHandle, AValue);
  Perform(CM_TEXTCHANGED);
  // The dock notification passes a pointer to FText as lParam, so receivers read the string while
  // it is still current.
  SendDockNotification(WM_SETTEXT, 0, LPARAM(&FText));
}

void TControl::SetColor(TColor AValue) {
  if (AValue == FColor) return;
  FColor = AValue;
  // An explicit colour stops the control following its parent; CMParentColorChanged sets the flag
  // back after calling this.
  FParentColor = false;
  Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool AValue) {
  if (AValue == FParentColor) return;
  FParentColor = AValue;
  // Switching on copies the parent's colour at once; switching off keeps the present colour.
  if (AValue && FParent) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::SetParentFont(bool AValue) {
  if (AValue == FParentFont) return;
  FParentFont = AValue;
  if (AValue && FParent) Perform(CM_PARENTFONTCHANGED);
}

void TControl::FontChanged() {
  FParentFont = false;
  Perform(CM_FONTCHANGED);
}

void TControl::InvalidateControl(bool AIsVisible, bool AIsOpaque) {
  // Nothing is invalidated when the control is hidden, has no parent, or the parent has no window
  // or is being destroyed.
  if (!AIsVisible || !FParent || !FParent->FHandle || FParent->FComponentState.Contains(csDestroying)) return;
  TRect r = BoundsRect();
  // The background is erased unless the control is opaque, so an opaque control must paint its
  // whole rectangle.
  InvalidateRect(FParent->FHandle, &r, !AIsOpaque);
}

void TControl::Invalidate() { InvalidateControl(FVisible, FControlStyle.Contains(csOpaque)); }

void TControl::Update() {
  // A windowless control paints as part of its parent, so updating means updating the parent's
  // window.
  if (FParent) FParent->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::BringToFront() {
  if (!FParent) return;
  // FControls order is the z-order: PaintControls paints from the front of the list, so later
  // entries are drawn on top, and ControlAtPos searches from the back. Moving a control to the end
  // makes it topmost, e.g. [a, b, c] becomes [b, c, a] for a.
  auto& list = FParent->FControls;
  auto it = std::find(list.begin(), list.end(), this);
  if (it != list.end()) std::rotate(it, it + 1, list.end());
  Invalidate();
}

void TControl::SendToBack() {
  if (!FParent) return;
  auto& list = FParent->FControls;
  auto it = std::find(list.begin(), list.end(), this);
  // Moves the control to the front of the list, the bottom of the z-order: [a, b, c] becomes [c,
  // a, b] for c.
  if (it != list.end()) std::rotate(list.begin(), it, it + 1);
  Invalidate();
}

LRESULT TControl::Perform(UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
  TMessage m{AMsg, AWParam, ALParam, 0};
  // Calling a copy keeps the running function alive if a handler assigns a new WindowProc while
  // this one runs.
  TWndMethod proc = FWindowProc;  // a handler may replace it
  proc(m);
  // The message starts with Result 0, so a handler that sets nothing returns 0.
  return m.Result;
}

void TControl::WndProc(TMessage& Message) {
  // While designing, TControlInput may consume the message before any normal handling.
  if (FComponentState.Contains(csDesigning) && TControlInput::DesignMessage(this, Message)) return;
  // Each button's double-click message lies the same distance above its press message as for the
  // left button, so one subtraction turns WM_RBUTTONDBLCLK into WM_RBUTTONDOWN and likewise for
  // the others.
  if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST) {
    // A control without double clicks sees a second press as a press.
    if (!FControlStyle.Contains(csDoubleClicks) &&
        (Message.Msg == WM_LBUTTONDBLCLK || Message.Msg == WM_RBUTTONDBLCLK || Message.Msg == WM_MBUTTONDBLCLK))
      Message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
    // This sees the rewritten message, so in automatic drag mode a second press also starts a
    // drag.
    if ((Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) && FDragMode == dmAutomatic &&
        !FComponentState.Contains(csDesigning)) {
      // The press begins the drag and goes no further.
      BeginAutoDrag();
      return;
    }
    // Tracks whether the left button went down on this control, cleared again on the release.
    if (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK)
      FControlState.Include(csLButtonDown);
    else if (Message.Msg == WM_LBUTTONUP)
      FControlState.Exclude(csLButtonDown);
  }
  Dispatch(Message);
}

void TControl::Dispatch(TMessage& Message) {
  // DefaultHandler runs only when no entry in the message maps searched by DispatchMessageMap,
  // from the control's own class upward, handles the message.
  if (!DispatchMessageMap(this, ClassType(), Message)) DefaultHandler(Message);
}

// The search starts at AFrom's base class so a handler can pass a message on without reaching
// itself again; AFrom must be the class that declares the calling handler, which is why the
// handlers below pass their own StaticClass.
void TControl::Inherited(TClass AFrom, TMessage& Message) {
  if (!DispatchMessageMap(this, AFrom->ClassParent(), Message)) DefaultHandler(Message);
}

// For a windowless control, unhandled messages end here with Result unchanged; TWinControl
// overrides this to reach the native default.
void TControl::DefaultHandler(TMessage& Message) { (void)Message; }

// Free notifications are never taken back: the link between two components
// may serve other references too.
void TControl::SetPopupMenu(TPopupMenu* AValue) {
  if (AValue == FPopupMenu) return;
  FPopupMenu = AValue;
  // Registering with the menu's component makes Notification below hear when that component goes
  // away.
  if (AValue) MenuHooks().Component(AValue)->FreeNotification(this);
}

void TControl::Notification(TComponent* AComponent, TOperation AOperation) {
  TComponent::Notification(AComponent, AOperation);
  // Clears the pointer so the control never refers to a destroyed menu.
  if (AOperation == opRemove && FPopupMenu && AComponent == MenuHooks().Component(FPopupMenu)) FPopupMenu = nullptr;
}

bool TControl::MouseCapture() const { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool AValue) {
  // Nothing happens when the state already matches, so releasing a capture held by another control
  // does not disturb it.
  if (AValue == MouseCapture()) return;
  SetCaptureControl(AValue ? this : nullptr);
}

void TControl::Click() {
  if (FOnClick) FOnClick(this);
}

void TControl::DblClick() {
  if (FOnDblClick) FOnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (FOnMouseDown) FOnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (FOnMouseUp) FOnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  if (FOnMouseMove) FOnMouseMove(this, Shift, X, Y);
}

void TControl::Resize() {
  if (FOnResize) FOnResize(this);
}

void TControl::DoContextPopup(const TPoint& MousePos, bool& Handled) {
  if (FOnContextPopup) FOnContextPopup(this, MousePos, Handled);
}

void TControl::RequestAlign() {
  if (FParent && FAlign != alNone) FParent->AlignControl(this);
}

void TControl::Loaded() {
  TComponent::Loaded();
  RequestAlign();
}

void TControl::DoMouseDown(TMessage& Message, TMouseButton Button, TShiftState Shift) {
  // csNoStdEvents suppresses the mouse events but not the capture or click tracking done by the
  // callers.
  if (FControlStyle.Contains(csNoStdEvents)) return;
  TPoint p = MessagePos(Message);
  // The extra Shift flags, such as ssDouble, are added to those decoded from wParam.
  MouseDown(Button, KeysToShiftState(Message.WParam) + Shift, p.X, p.Y);
}

void TControl::DoMouseUp(TMessage& Message, TMouseButton Button) {
  if (FControlStyle.Contains(csNoStdEvents)) return;
  TPoint p = MessagePos(Message);
  MouseUp(Button, KeysToShiftState(Message.WParam), p.X, p.Y);
}

void TControl::WMLButtonDown(TMessage& Message) {
  // The default handling runs first; capture then keeps the release coming here even if the
  // pointer leaves, and csClicked marks the press for a click on release.
  DefaultHandler(Message);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  if (FControlStyle.Contains(csClickEvents)) FControlState.Include(csClicked);
  DoMouseDown(Message, TMouseButton::mbLeft, {});
}

void TControl::WMLButtonDblClk(TMessage& Message) {
  DefaultHandler(Message);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  // A double click fires DblClick and does not set csClicked, so the release that follows fires no
  // Click.
  if (FControlStyle.Contains(csClickEvents)) DblClick();
  DoMouseDown(Message, TMouseButton::mbLeft, {ssDouble});
}

void TControl::WMLButtonUp(TMessage& Message) {
  DefaultHandler(Message);
  // Capture is released before Click so handlers run with the mouse free.
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
  if (FControlState.Contains(csClicked)) {
    FControlState.Exclude(csClicked);
    // Click fires only if the release lands inside the control: pressed at (5, 5) and released at
    // (150, 5) in a 100-wide control gives no Click.
    if (ClientRect().Contains(MessagePos(Message))) Click();
  }
  DoMouseUp(Message, TMouseButton::mbLeft);
}

void TControl::WMRButtonDown(TMessage& Message) {
  DefaultHandler(Message);
  DoMouseDown(Message, TMouseButton::mbRight, {});
}

void TControl::WMRButtonDblClk(TMessage& Message) {
  DefaultHandler(Message);
  DoMouseDown(Message, TMouseButton::mbRight, {ssDouble});
}

// The window's default handling turns the release into WM_CONTEXTMENU first.
void TControl::WMRButtonUp(TMessage& Message) {
  // For a windowed control, DefaultHandler reaches DefWindowProcW here.
  DefaultHandler(Message);
  DoMouseUp(Message, TMouseButton::mbRight);
}

void TControl::WMMButtonDown(TMessage& Message) {
  DefaultHandler(Message);
  DoMouseDown(Message, TMouseButton::mbMiddle, {});
}

void TControl::WMMButtonDblClk(TMessage& Message) {
  DefaultHandler(Message);
  DoMouseDown(Message, TMouseButton::mbMiddle, {ssDouble});
}

void TControl::WMMButtonUp(TMessage& Message) {
  DefaultHandler(Message);
  DoMouseUp(Message, TMouseButton::mbMiddle);
}

void TControl::WMMouseMove(TMessage& Message) {
  DefaultHandler(Message);
  // The default handling still runs when the standard events are suppressed.
  if (FControlStyle.Contains(csNoStdEvents)) return;
  TPoint p = MessagePos(Message);
  MouseMove(KeysToShiftState(Message.WParam), p.X, p.Y);
}

// lParam: the screen point, or (-1, -1) when asked for by key. A handled
// request answers 1; otherwise it goes on to the parent.
void TControl::WMContextMenu(TMessage& Message) {
  // A nonzero Result means the request was already answered, for example by a child of a windowed
  // parent.
  if (Message.Result != 0) return;
  TPoint p = MessagePos(Message);
  // The (-1, -1) marker is passed on unchanged rather than converted as if it were a point.
  TPoint client = p.X == -1 && p.Y == -1 ? p : ScreenToClient(p);
  bool handled = false;
  DoContextPopup(client, handled);
  Message.Result = handled ? 1 : 0;
  if (handled) return;
  TPopupMenu* menu = GetPopupMenu();
  // The menu hook gets the screen point; a true answer marks the request handled.
  if (menu && MenuHooks().ContextPopup && MenuHooks().ContextPopup(menu, this, p)) {
    Message.Result = 1;
    return;
  }
  DefaultHandler(Message);
}

void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }

// Invalidates even when hidden, so the area is redrawn; it counts as opaque only if the control is
// now visible and has csOpaque.
void TControl::CMVisibleChanged(TMessage&) { InvalidateControl(true, FVisible && FControlStyle.Contains(csOpaque)); }

void TControl::CMColorChanged(TMessage&) { Invalidate(); }

void TControl::CMFontChanged(TMessage&) { Invalidate(); }

void TControl::CMTextChanged(TMessage&) { Invalidate(); }

// wParam != 0: lParam is the colour to take; otherwise the parent's.
void TControl::CMParentColorChanged(TMessage& Message) {
  if (!FParentColor) return;
  // Example: with wParam 0 and a parent whose colour is clBtnFace, the control takes clBtnFace;
  // without a parent it keeps its own colour.
  TColor c = Message.WParam ? TColor(Message.LParam) : (FParent ? FParent->FColor : FColor);
  SetColor(c);
  // SetColor cleared the flag; it is set back so the control keeps following its parent.
  FParentColor = true;
}

// wParam != 0: lParam points to the font to take; otherwise the parent's.
void TControl::CMParentFontChanged(TMessage& Message) {
  if (!FParentFont) return;
  TFont* f = Message.WParam ? reinterpret_cast<TFont*>(Message.LParam) : (FParent ? FParent->Font() : nullptr);
  // With no font to take, nothing is copied but the flag is still kept on.
  if (f) SetFont(f);
  FParentFont = true;
}

// ===========================================================================
// TWinControl

KESTRANE_MESSAGE_HANDLERS(
    TWinControl, MsgHandler(WM_PAINT, &TWinControl::WMPaint), MsgHandler(WM_ERASEBKGND, &TWinControl::WMEraseBkgnd),
    MsgHandler(WM_WINDOWPOSCHANGED, &TWinControl::WMWindowPosChanged), MsgHandler(WM_SIZE, &TWinControl::WMSize),
    MsgHandler(WM_SETCURSOR, &TWinControl::WMSetCursor), MsgHandler(WM_NCDESTROY, &TWinControl::WMNCDestroy),
    MsgHandler(WM_CONTEXTMENU, &TWinControl::WMContextMenu), MsgHandler(CM_RECREATEWND, &TWinControl::CMRecreateWnd),
    MsgHandler(WM_SETFOCUS, &TWinControl::WMSetFocus), MsgHandler(WM_KEYDOWN, &TWinControl::WMKeyDown),
    MsgHandler(WM_SYSKEYDOWN, &TWinControl::WMSysKeyDown), MsgHandler(WM_KEYUP, &TWinControl::WMKeyUp),
    MsgHandler(WM_CHAR, &TWinControl::WMChar), MsgHandler(CM_VISIBLECHANGED, &TWinControl::CMVisibleChanged),
    MsgHandler(CM_SHOWINGCHANGED, &TWinControl::CMShowingChanged),
    MsgHandler(CM_ENABLEDCHANGED, &TWinControl::CMEnabledChanged),
    MsgHandler(CM_COLORCHANGED, &TWinControl::CMColorChanged), MsgHandler(CM_FONTCHANGED, &TWinControl::CMFontChanged),
    MsgHandler(CM_DOCKCLIENT, &TWinControl::CMDockClient), MsgHandler(CM_UNDOCKCLIENT, &TWinControl::CMUnDockClient),
    MsgHandler(CM_DOCKNOTIFICATION, &TWinControl::CMDockNotification), MsgHandler(CM_DRAG, &TWinControl::CMDragWin),
    MsgHandler(CM_ENTER, &TWinControl::CMEnter), MsgHandler(CM_EXIT, &TWinControl::CMExit),
    MsgHandler(CN_KEYDOWN, &TWinControl::CNKeyDown))

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  // Detaching from focus and from the parent happens before the window and the children go.
  Destroying();
  TControlInput::DockSiteGoing(this);
  if (FormHooks().RemoveFocus) FormHooks().RemoveFocus(this, true);
  if (FParent) FParent->RemoveControl(this);
  DestroyHandle();
  // Children go with their parent, last first.
  while (!FWinControls.empty() || !FControls.empty()) {
    // Windowed children are freed first, then windowless ones, each from the end of its list.
    TControl* c;
    if (!FWinControls.empty()) {
      c = FWinControls.back();
      FWinControls.pop_back();
    } else {
      c = FControls.back();
      FControls.pop_back();
    }
    // Clearing FParent first stops the child's destructor from calling RemoveControl on this
    // parent while it is being destroyed.
    c->FParent = nullptr;
    c->Free();
  }
}

TControl* TWinControl::Controls(Integer AIndex) const {
  // Indexes windowless children first, then windowed ones: with 2 windowless and 3 windowed
  // children, index 3 is FWinControls[1]; an index outside the total throws EListError.
  if (AIndex < 0 || AIndex >= ControlCount()) throw EListError(Format(u"List index out of bounds (%d)", {AIndex}));
  size_t i = size_t(AIndex);
  return i < FControls.size() ? FControls[i] : FWinControls[i - FControls.size()];
}

bool TWinControl::ContainsControl(const TControl* AControl) const {
  // Walks up from AControl, so a control counts as containing itself.
  for (; AControl; AControl = AControl->Parent())
    if (AControl == this) return true;
  return false;
}

TControl* TWinControl::ControlAtPos(const TPoint& APos, bool AAllowDisabled, bool AAllowWinControls) const {
  auto hit = [&](TControl* c) {
    // APos is in this control's client coordinates, the same space as the children's bounds;
    // hidden children never hit, disabled ones only when allowed.
    return c->FVisible && (c->FEnabled || AAllowDisabled) && c->BoundsRect().Contains(APos);
  };
  // Searching from the back of each list finds the topmost control first, and windowed children
  // are tested before windowless ones.
  if (AAllowWinControls)
    for (auto it = FWinControls.rbegin(); it != FWinControls.rend(); ++it)
      if (hit(*it)) return *it;
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it)
    if (hit(*it)) return *it;
  return nullptr;
}

void TWinControl::InsertControl(TControl* AControl) {
  // The list is not checked for the control already being there; SetParent removes it from any old
  // parent first.
  AControl->FParent = this;
  auto* win = dynamic_cast<TWinControl*>(AControl);
  if (win)
    FWinControls.push_back(win);
  else
    FControls.push_back(AControl);
  // With wParam 0 these ask the child to take this parent's colour and font, which it does only if
  // its ParentColor or ParentFont flag is set.
  AControl->Perform(CM_PARENTCOLORCHANGED);
  AControl->Perform(CM_PARENTFONTCHANGED);
  if (win) {
    // A window kept across the move (csRecreating) goes along when it can.
    if (win->FHandle) {
      if (FHandle) {
        // The kept window moves under this window and takes its stored bounds without changing
        // z-order or activation.
        kestrane::SetParent(win->FHandle, FHandle);
        SetWindowPos(win->FHandle, 0, win->FLeft, win->FTop, win->FWidth, win->FHeight, SWP_NOZORDER | SWP_NOACTIVATE);
      } else {
        // With no window here to hold it, the kept window is destroyed; UpdateShowing can make a
        // new one later.
        win->DestroyHandle();
      }
    }
    // Creates and shows the child's window if the chain says it should show.
    win->UpdateShowing();
  } else {
    AControl->Invalidate();
  }
  AlignControl(AControl);
  // CM_CONTROLCHANGE carries the child in wParam and 1 for an insert; RemoveControl sends 0 while
  // the child is still in the lists.
  Perform(CM_CONTROLCHANGE, WPARAM(AControl), 1);
}

void TWinControl::RemoveControl(TControl* AControl) {
  Perform(CM_CONTROLCHANGE, WPARAM(AControl), 0);
  auto* win = dynamic_cast<TWinControl*>(AControl);
  if (win) {
    // Focus leaves the child before its window can be destroyed.
    if (FormHooks().RemoveFocus) FormHooks().RemoveFocus(win, true);
    // A window being moved under csRecreating is kept; any other is destroyed here.
    if (!win->FControlState.Contains(csRecreating)) win->DestroyHandle();
    FWinControls.erase(std::remove(FWinControls.begin(), FWinControls.end(), win), FWinControls.end());
  } else {
    AControl->InvalidateControl(AControl->FVisible, false);
    FControls.erase(std::remove(FControls.begin(), FControls.end(), AControl), FControls.end());
  }
  AControl->FParent = nullptr;
  // A full realign lets the remaining aligned children close the gap.
  Realign();
}

void TWinControl::Broadcast(TMessage& Message) {
  for (Integer i = 0; i < ControlCount(); ++i) {
    // Each child gets the same message object in index order, windowless children first; the first
    // nonzero Result stops the loop.
    Controls(i)->WindowProc()(Message);
    if (Message.Result != 0) return;
  }
}

void TWinControl::NotifyControls(UINT AMsg) {
  TMessage m{AMsg, 0, 0, 0};
  Broadcast(m);
}

HWND TWinControl::Handle() {
  // Asking for the handle creates the window even if the control is hidden; CreateWnd throws when
  // there is no parent window.
  HandleNeeded();
  return FHandle;
}

void TWinControl::HandleNeeded() {
  if (FHandle) return;
  // The parent's window must exist first so it can serve as WndParent.
  if (FParent) FParent->HandleNeeded();
  CreateHandle();
}

void TWinControl::SetParentWindow(HWND AValue) {
  // Applies only to a control without a parent control; the window is remade under the new parent
  // window.
  if (FParent || AValue == FParentWindow) return;
  DestroyHandle();
  FParentWindow = AValue;
  UpdateShowing();
}

void TWinControl::SetParent(TWinControl* AParent) {
  // TControl::SetParent moves the control between the lists; the check after it may then drop the
  // window.
  TControl::SetParent(AParent);
  // Without a parent there is nowhere for a kept window to live.
  if (!FParent && !FParentWindow && FHandle && !CanShowWithoutParent()) DestroyHandle();
}

void TWinControl::ShowControl(TControl*) {
  // Passes the request up, nearest ancestor first; this class does nothing more at each level.
  if (FParent) FParent->ShowControl(this);
}

void TWinControl::RecreateWnd() {
  // Without a window there is nothing to recreate; the next HandleNeeded builds one from current
  // properties.
  if (FHandle) Perform(CM_RECREATEWND);
}

void TWinControl::CMRecreateWnd(TMessage&) {
  // Focus is remembered so the new window can take it back.
  bool wasFocused = Focused();
  {
    // csRecreating lasts only for the destroy and rebuild; UpdateShowing makes a new window if the
    // control should show.
    TStateGuard recreating(FControlState, csRecreating);
    DestroyHandle();
    UpdateShowing();
  }
  if (wasFocused && FHandle) kestrane::SetFocus(FHandle);
}

void TWinControl::CreateParams(TCreateParams& Params) {
  Params.Caption = FText;
  // WS_CHILD is always set here, so a window made from these params needs a parent window.
  Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (FControlStyle.Contains(csAcceptsControls)) Params.Style |= WS_CLIPCHILDREN;
  if (!FEnabled) Params.Style |= WS_DISABLED;
  Params.X = FLeft;
  Params.Y = FTop;
  Params.Width = FWidth;
  Params.Height = FHeight;
  // Asking the parent for its handle may create the parent's window, and with it this one.
  Params.WndParent = FParent ? FParent->Handle() : FParentWindow;
  Params.WinClassName = ClassName();
}

void TWinControl::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  // Making the parent's window may have made this one already (the parent
  // shows its children as it appears).
  if (FHandle) return;
  // A child window with no parent window cannot exist, so the error names the control.
  if (params.WndParent == 0 && (params.Style & WS_CHILD))
    throw EInvalidOperation(Format(u"Control '%s' has no parent window", {Name()}));
  WNDCLASSW wc;
  // Each control class gets a window class named after it, registered the first time one of its
  // windows is made.
  if (!GetClassInfoW(params.WinClassName, &wc)) {
    wc.style = params.WindowClassStyle;
    wc.hCursor = params.WindowClassCursor;
    wc.lpszClassName = params.WinClassName;
    wc.lpfnWndProc = DefWindowProcW;
    RegisterClassW(wc);
  }
  // csCreating lets the procedure below claim the handle on the first message, which arrives
  // inside CreateWindowExW before it returns.
  TStateGuard creating(FControlState, csCreating);
  // The lambda is the per-window procedure; DefWindowProcW in the class serves only as the
  // registered default.
  HWND h = CreateWindowExW(params.ExStyle, params.WinClassName, params.Caption, params.Style, params.X, params.Y,
                           params.Width, params.Height, params.WndParent, params.Param,
                           [this](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
                             // The window is ours from its first message on.
                             if (!FHandle && FControlState.Contains(csCreating)) {
                               // From here, handlers of the creation messages see FHandle, and
                               // FindControl knows the window.
                               FHandle = hwnd;
                               HandleMap()[hwnd] = this;
                             }
                             TMessage m{msg, wParam, lParam, 0};
                             // Exceptions must not cross the native callback, so they are reported
                             // to HandleApplicationException and the message returns whatever
                             // Result held.
                             try {
                               TWndMethod proc = WindowProc();
                               proc(m);
                             } catch (...) {
                               HandleApplicationException(std::current_exception());
                             }
                             return m.Result;
                           });
  // A handle claimed during the failed creation is unregistered before throwing.
  if (!h) {
    if (FHandle) HandleMap().erase(FHandle);
    FHandle = 0;
    throw EOutOfResources(u"Error creating window");
  }
  // Set again for the case where no message reached the procedure during creation.
  FHandle = h;
  HandleMap()[h] = this;
}

void TWinControl::DestroyWnd() {
  if (!FHandle) return;
  // csDestroyingHandle is set while DestroyWindow runs; its WM_NCDESTROY normally clears FHandle
  // through WMNCDestroy.
  TStateGuard destroying(FControlState, csDestroyingHandle);
  DestroyWindow(FHandle);
  if (FHandle) {  // the window was already gone
    HandleMap().erase(FHandle);
    FHandle = 0;
    FShowing = false;
  }
}

void TWinControl::CreateHandle() {
  // Making the window also shows it, and its children, when the chain calls for it.
  if (FHandle) return;
  CreateWnd();
  UpdateShowing();
}

void TWinControl::DestroyHandle() {
  if (FHandle) DestroyWnd();
}

bool TWinControl::ShouldShow() const {
  // Visible all the way up; a top control with no parent shows only if CanShowWithoutParent allows
  // it.
  if (!FVisible || FComponentState.Contains(csDestroying)) return false;
  return FParent ? FParent->ShouldShow() : CanShowWithoutParent();
}

void TWinControl::UpdateShowing() {
  // Showing goes parent first, then children, so children appear with the parent; hiding goes self
  // first, then children. The child lists are copied because a child's update can change
  // FWinControls.
  bool show = ShouldShow();
  if (show) {
    if (!FHandle) CreateHandle();
    std::vector<TWinControl*> children = FWinControls;
    for (TWinControl* c : children) c->UpdateShowing();
  }
  // CM_SHOWINGCHANGED is sent only on a change and only with a window; if it throws, FShowing goes
  // back so state matches the window.
  if (FHandle && FShowing != show) {
    FShowing = show;
    try {
      Perform(CM_SHOWINGCHANGED);
    } catch (...) {
      FShowing = !show;
      throw;
    }
  }
  if (!show) {
    std::vector<TWinControl*> children = FWinControls;
    for (TWinControl* c : children) c->UpdateShowing();
  }
}

// Reads the window's real rectangle after a native move or size; a child window's position is
// converted into its parent's client coordinates.
void TWinControl::UpdateBounds() {
  TRect r;
  if (!FHandle || !GetWindowRect(FHandle, &r)) return;
  TPoint tl{r.Left, r.Top};
  if ((GetWindowLongPtrW(FHandle, GWL_STYLE) & WS_CHILD) != 0)
    if (HWND parent = GetParent(FHandle)) kestrane::ScreenToClient(parent, &tl);
  Integer w = r.Width(), h = r.Height();
  // Returns early when nothing changed, which is the case after SetBounds moved the window itself.
  if (tl.X == FLeft && tl.Y == FTop && w == FWidth && h == FHeight) return;
  bool sized = w != FWidth || h != FHeight;
  FLeft = tl.X;
  FTop = tl.Y;
  FWidth = w;
  FHeight = h;
  // Only a size change realigns the children and fires OnResize, and OnResize is skipped while
  // loading.
  if (sized) {
    Realign();
    if (!FComponentState.Contains(csLoading)) Resize();
  }
}

void TWinControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  ApplyConstraints(AWidth, AHeight);
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  bool sized = AWidth != FWidth || AHeight != FHeight;
  // The fields are stored before SetWindowPos so the WM_WINDOWPOSCHANGED it sends finds them
  // already equal in UpdateBounds.
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  TControlInput::TakeAnchorDistances(this);
  if (FHandle) SetWindowPos(FHandle, 0, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  // The parent realigns this control, then a size change realigns this control's own children.
  RequestAlign();
  if (sized) {
    Realign();
    if (!FComponentState.Contains(csLoading)) Resize();
  }
}

TRect TWinControl::ClientRect() const {
  TRect r;
  // The native client rect excludes borders; with no window the full bounds size is used.
  if (FHandle && GetClientRect(FHandle, &r)) return r;
  return TControl::ClientRect();
}

TPoint TWinControl::ClientOrigin() const {
  TPoint p{0, 0};
  // The screen position of the native client area; with no window it falls back to summing
  // offsets.
  if (FHandle && kestrane::ClientToScreen(FHandle, &p)) return p;
  return TControl::ClientOrigin();
}

void TWinControl::Loaded() {
  TControl::Loaded();
  Realign();
}

// --- Alignment -----------------------------------------------------------------

void TWinControl::DisableAlign() { ++FAlignLevel; }

void TWinControl::EnableAlign() {
  // An EnableAlign without a matching DisableAlign is ignored, so the level never drops below 0.
  if (FAlignLevel == 0) return;
  // A pending pass runs when the last level is released: two DisableAlign calls and one request
  // realign only at the second EnableAlign.
  if (--FAlignLevel == 0 && FControlState.Contains(csAlignmentNeeded)) Realign();
}

void TWinControl::Realign() { AlignControl(nullptr); }

// AControl is the child that asked, or nullptr for a full pass. While disabled or loading, the
// request only marks csAlignmentNeeded for EnableAlign or Realign to serve later.
void TWinControl::AlignControl(TControl* AControl) {
  if (FComponentState.Contains(csDestroying)) return;
  if (FAlignLevel != 0 || FComponentState.Contains(csLoading)) {
    FControlState.Include(csAlignmentNeeded);
    return;
  }
  // Raising the level during the pass turns requests from children moved by SetBounds into the
  // flag rather than nested passes.
  DisableAlign();
  try {
    TRect r = ClientRect();
    AlignControls(AControl, r);
  } catch (...) {
    // On failure the flag is dropped and the level restored, so later requests still work.
    FControlState.Exclude(csAlignmentNeeded);
    EnableAlign();
    throw;
  }
  // Requests made by the pass itself are answered by it.
  FControlState.Exclude(csAlignmentNeeded);
  EnableAlign();
}

void TWinControl::AlignControls(TControl* AControl, TRect& ARect) {
  TStateGuard aligning(FControlState, csAligning);
  TControlInput::AnchorChildren(this, ARect);
  AdjustClientRect(ARect);
  // ARect shrinks side by side: in a 200x100 client, a top child 20 high and a left child 50 wide
  // leave (50, 20, 200, 100) for the client child.
  for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient, alCustom}) DoAlign(a, AControl, ARect);
}

void TWinControl::CustomAlignPosition(TControl*, Integer&, Integer&, Integer&, Integer&, TRect&) {}

void TWinControl::DoAlign(TAlign AAlign, TControl* AControl, TRect& ARect) {
  // Which of two controls of one side goes first (nearer the edge): the
  // order of their positions; the control that asked wins ties at the top
  // and left.
  auto before = [&](TControl* c1, TControl* c2) {
    // Decides whether c1 goes nearer the edge than c2, the order in which they are stacked.
    switch (AAlign) {
      case alTop:
        return c1->FTop < c2->FTop;
      case alBottom:
        return c1->FTop + c1->FHeight >= c2->FTop + c2->FHeight;
      case alLeft:
        return c1->FLeft < c2->FLeft;
      case alRight:
        return c1->FLeft + c1->FWidth >= c2->FLeft + c2->FWidth;
      case alCustom:
        return CustomAlignInsertBefore(c1, c2);
      default:
        return false;
    }
  };
  std::vector<TControl*> list;
  // The asking child leads the list only if it is still a visible child with this alignment.
  if (AControl && AControl->FParent == this && AControl->FAlign == AAlign && AControl->FVisible)
    list.push_back(AControl);
  for (Integer i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (c == AControl || c->FAlign != AAlign || !c->FVisible) continue;
    // Insertion before the first control that c must precede keeps Controls order among equals.
    auto pos = list.begin();
    while (pos != list.end() && !before(c, *pos)) ++pos;
    list.insert(pos, c);
  }
  for (TControl* c : list) {
    // Moving one control can drop another from this parent, so such controls are skipped.
    if (c->FParent != this) continue;  // left during the pass
    // Each control starts from the space still free; negative widths or heights become 0.
    Integer l = ARect.Left, t = ARect.Top, w = std::max(ARect.Width(), 0), h = std::max(ARect.Height(), 0);
    switch (AAlign) {
      case alTop:
        h = c->FHeight;
        break;
      case alBottom:
        h = c->FHeight;
        t = ARect.Bottom - h;
        break;
      case alLeft:
        w = c->FWidth;
        break;
      case alRight:
        w = c->FWidth;
        l = ARect.Right - w;
        break;
      case alCustom:
        // A custom control keeps its bounds unless CustomAlignPosition changes them.
        l = c->FLeft, t = c->FTop, w = c->FWidth, h = c->FHeight;
        CustomAlignPosition(c, l, t, w, h, ARect);
        break;
      default:
        break;
    }
    // SetBounds may clamp to constraints, so the rectangle shrinks by the size actually taken: a
    // top child asked for 20 but held to 30 takes 30.
    c->SetBounds(l, t, w, h);
    switch (AAlign) {
      case alTop:
        ARect.Top += c->FHeight;
        break;
      case alBottom:
        ARect.Bottom -= c->FHeight;
        break;
      case alLeft:
        ARect.Left += c->FWidth;
        break;
      case alRight:
        ARect.Right -= c->FWidth;
        break;
      default:
        break;
    }
  }
}

// --- Focus ---------------------------------------------------------------------

bool TWinControl::Focused() const { return FHandle && GetFocus() == FHandle; }

bool TWinControl::CanFocus() const {
  // Every ancestor must be visible and enabled; whether a window exists is not checked.
  for (const TWinControl* c = this; c; c = c->FParent)
    if (!c->FVisible || !c->FEnabled) return false;
  return true;
}

// Handle() creates the window if needed before focusing it.
void TWinControl::SetFocus() { kestrane::SetFocus(Handle()); }

// --- Painting and z-order --------------------------------------------------------

void TWinControl::Invalidate() {
  // Invalidates the whole client area, erasing the background unless csOpaque.
  if (FHandle) InvalidateRect(FHandle, nullptr, !FControlStyle.Contains(csOpaque));
}

void TWinControl::Update() {
  if (FHandle) UpdateWindow(FHandle);
}

void TWinControl::BringToFront() {
  if (FParent) {
    // Windowed children have their own list, and the native z-order is changed as well.
    auto& list = FParent->FWinControls;
    auto it = std::find(list.begin(), list.end(), this);
    if (it != list.end()) std::rotate(it, it + 1, list.end());
  }
  if (FHandle) SetWindowPos(FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TWinControl::SendToBack() {
  if (FParent) {
    auto& list = FParent->FWinControls;
    auto it = std::find(list.begin(), list.end(), this);
    if (it != list.end()) std::rotate(list.begin(), it, it + 1);
  }
  if (FHandle) SetWindowPos(FHandle, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TWinControl::PaintHandler(TMessage& Message) {
  // A DC in wParam means the caller already prepared one, as PaintControls does; otherwise
  // BeginPaint supplies it.
  HDC dc = HDC(Message.WParam);
  PAINTSTRUCT ps;
  if (!dc) dc = BeginPaint(FHandle, &ps);
  // EndPaint must pair with BeginPaint even if painting throws; the destructor calls it only when
  // this handler began the paint.
  struct TEnd {
    HWND Wnd;
    PAINTSTRUCT* Ps;
    bool Own;
    ~TEnd() {
      if (Own) EndPaint(Wnd, Ps);
    }
  } end{FHandle, &ps, Message.WParam == 0};
  // The guard above still ends the paint when BeginPaint gave no DC.
  if (!dc) return;
  // The window's own content first, then windowless children on top of it.
  PaintWindow(dc);
  PaintControls(dc, nullptr);
}

void TWinControl::PaintWindow(HDC DC) { (void)DC; }

void TWinControl::PaintControls(HDC DC, TControl* AFirst) {
  // Copied so painting handlers that change the children cannot upset the loop; starting at AFirst
  // skips the controls before it, and an unknown AFirst paints all.
  std::vector<TControl*> list = FControls;
  auto start = AFirst ? std::find(list.begin(), list.end(), AFirst) : list.begin();
  if (start == list.end()) start = list.begin();
  TRect clip;
  GetClipBox(DC, &clip);
  for (auto it = start; it != list.end(); ++it) {
    TControl* c = *it;
    // Skips hidden controls and any that left this parent during painting.
    if (!c->FVisible || c->FParent != this) continue;
    TRect r = c->BoundsRect();
    // Skips empty controls and any lying wholly outside the clip box of the update.
    if (r.IsEmpty() || r.Right <= clip.Left || r.Left >= clip.Right || r.Bottom <= clip.Top || r.Top >= clip.Bottom)
      continue;
    int saved = SaveDC(DC);
    // The child paints at (0, 0): for a child at (10, 20) of size 30x40, the origin shifts by (10,
    // 20) and drawing is clipped to 30x40.
    OffsetViewportOrgEx(DC, r.Left, r.Top, nullptr);
    IntersectClipRect(DC, 0, 0, r.Width(), r.Height());
    try {
      c->Perform(WM_PAINT, WPARAM(DC), 0);
    } catch (...) {
      // The DC state is restored on failure too, so the caller's origin and clip survive.
      RestoreDC(DC, saved);
      throw;
    }
    RestoreDC(DC, saved);
  }
}

void TWinControl::WMPaint(TMessage& Message) { PaintHandler(Message); }

void TWinControl::WMEraseBkgnd(TMessage& Message) {
  HDC dc = HDC(Message.WParam);
  // clNone leaves the background alone; any other colour fills the client rectangle.
  if (dc && FColor != clNone) {
    HBRUSH b = CreateSolidBrush(COLORREF(ColorToRGB(FColor)));
    kestrane::FillRect(dc, ClientRect(), b);
    DeleteObject(b);
  }
  // Result 1 reports the background as erased in every case, so the default erase never runs.
  Message.Result = 1;
}

void TWinControl::WMWindowPosChanged(TMessage& Message) {
  // Native moves, including those made by Windows or the user, are copied into the fields before
  // the default handling.
  UpdateBounds();
  Inherited(TWinControl::StaticClass(), Message);
}

void TWinControl::WMSize(TMessage& Message) {
  UpdateBounds();
  Inherited(TWinControl::StaticClass(), Message);
}

void TWinControl::WMSetCursor(TMessage& Message) {
  if (FormHooks().ScreenCursor)
    if (TCursor screen = FormHooks().ScreenCursor(); screen != crDefault) {
      kestrane::SetCursor(CursorToHCursor(screen));
      Message.Result = 1;
      return;
    }
  // wParam names the window under the pointer and the low word of lParam is the hit-test code,
  // sign-extended because codes such as HTERROR are negative; only the client area of this window
  // is handled here.
  if (HWND(Message.WParam) == FHandle && Integer(int16_t(LOWORD(WPARAM(Message.LParam)))) == HTCLIENT) {
    TCursor cursor = crDefault;
    TPoint p;
    GetCursorPos(&p);
    // A windowless child under the point supplies its cursor first; crDefault falls back to this
    // control's, and if that is crDefault too the default handling decides.
    if (TControl* c = ControlAtPos(ScreenToClient(p), false)) cursor = c->FCursor;
    if (cursor == crDefault) cursor = FCursor;
    if (cursor != crDefault) {
      kestrane::SetCursor(CursorToHCursor(cursor));
      Message.Result = 1;
      return;
    }
  }
  Inherited(TWinControl::StaticClass(), Message);
}

void TWinControl::WMNCDestroy(TMessage& Message) {
  // The last message a window receives; the map entry and the handle go after the default
  // handling.
  Inherited(TWinControl::StaticClass(), Message);
  HandleMap().erase(FHandle);
  // This also clears a child's handle when Windows destroys it together with its parent's window.
  FHandle = 0;
  FShowing = false;
}

// A windowless child under the point has the first say.
void TWinControl::WMContextMenu(TMessage& Message) {
  // A result already set means an earlier handler answered.
  if (Message.Result != 0) return;
  TPoint p = MessagePos(Message);
  // A keyboard request has no point, so no child can be hit-tested.
  if (!(p.X == -1 && p.Y == -1))
    if (TControl* c = ControlAtPos(ScreenToClient(p), false)) {
      // The child gets the original screen point and converts it itself.
      Message.Result = c->Perform(WM_CONTEXTMENU, Message.WParam, Message.LParam);
      if (Message.Result != 0) return;
    }
  Inherited(TWinControl::StaticClass(), Message);
}

void TWinControl::KeyDown(WORD& Key, TShiftState Shift) {
  if (FOnKeyDown) FOnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(WORD& Key, TShiftState Shift) {
  if (FOnKeyUp) FOnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(WideChar& Key) {
  if (FOnKeyPress) FOnKeyPress(this, Key);
}

void TWinControl::WMSetFocus(TMessage& Message) {
  if (FormHooks().ControlFocused) FormHooks().ControlFocused(this);
  Inherited(TWinControl::StaticClass(), Message);
}

// A handler that zeroes the key eats it; a changed key goes on as changed.
void TWinControl::WMKeyDown(TMessage& Message) {
  // Short cuts of the menus come before the form's key preview.
  if (MenuHooks().ShortCut && MenuHooks().ShortCut(this, Message)) return;
  // The form's preview hook comes after menu short cuts and can consume the key.
  if (FormHooks().PreviewKey && FormHooks().PreviewKey(this, Message)) return;
  WORD key = WORD(Message.WParam);
  // OnKeyDown may change the key; setting it to 0 stops the default handling from seeing it, and
  // any other value is passed on in place of the original.
  if (!FControlStyle.Contains(csNoStdEvents)) KeyDown(key, KeyboardStateToShiftState());
  if (key == 0) return;
  Message.WParam = key;
  Inherited(TWinControl::StaticClass(), Message);
}

// Alt+key: menu short cuts and the menu bar's accelerators.
void TWinControl::WMSysKeyDown(TMessage& Message) {
  if (MenuHooks().ShortCut && MenuHooks().ShortCut(this, Message)) return;
  Inherited(TWinControl::StaticClass(), Message);
}

void TWinControl::WMKeyUp(TMessage& Message) {
  if (FormHooks().PreviewKey && FormHooks().PreviewKey(this, Message)) return;
  WORD key = WORD(Message.WParam);
  // Same pattern as WMKeyDown: a key zeroed by OnKeyUp goes no further.
  if (!FControlStyle.Contains(csNoStdEvents)) KeyUp(key, KeyboardStateToShiftState());
  if (key == 0) return;
  Message.WParam = key;
  Inherited(TWinControl::StaticClass(), Message);
}

void TWinControl::WMChar(TMessage& Message) {
  if (FormHooks().PreviewKey && FormHooks().PreviewKey(this, Message)) return;
  WideChar ch = WideChar(Message.WParam);
  // Setting the character to 0 in OnKeyPress stops it; a changed character is passed on.
  if (!FControlStyle.Contains(csNoStdEvents)) KeyPress(ch);
  if (ch == 0) return;
  Message.WParam = ch;
  Inherited(TWinControl::StaticClass(), Message);
}

void TWinControl::CMVisibleChanged(TMessage&) {
  // Replaces TControl's handler: a hidden control first loses focus, then its window and those of
  // its children are hidden.
  if (!FVisible && FormHooks().RemoveFocus) FormHooks().RemoveFocus(this, false);
  UpdateShowing();
}

void TWinControl::CMShowingChanged(TMessage&) {
  // Runs only from UpdateShowing, which sends it only when a window exists.
  SetWindowPos(FHandle, 0, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | (FShowing ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TWinControl::CMEnabledChanged(TMessage&) {
  // A disabled control first loses focus; the native window's enabled state follows the property.
  if (!FEnabled && FormHooks().RemoveFocus) FormHooks().RemoveFocus(this, false);
  if (FHandle) EnableWindow(FHandle, FEnabled);
  Invalidate();
}

void TWinControl::CMColorChanged(TMessage& Message) {
  // The base handler invalidates first; children that follow the parent then take the new colour.
  Inherited(TWinControl::StaticClass(), Message);
  NotifyControls(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMFontChanged(TMessage& Message) {
  Inherited(TWinControl::StaticClass(), Message);
  NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::WndProc(TMessage& Message) {
  // Keys pass a menu filter first, then TControlInput's reflection; either can consume them.
  if (Message.Msg >= WM_KEYFIRST && Message.Msg <= WM_KEYLAST && MenuHooks().KeyFilter &&
      MenuHooks().KeyFilter(Message))
    return;
  // The capture holder, else the control itself, sees keys first as CN_ messages.
  if (Message.Msg >= WM_KEYFIRST && Message.Msg <= WM_KEYLAST && TControlInput::ReflectKey(this, Message)) return;
  // TControlInput tracks the pointer for entering and leaving from moves and leave notices.
  if (Message.Msg == WM_MOUSEMOVE || Message.Msg == WM_MOUSELEAVE)
    TControlInput::TrackMouse(this, Message.Msg == WM_MOUSELEAVE);
  // Wheel messages carry screen coordinates, so they are not routed by child bounds.
  if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST && Message.Msg != WM_MOUSEWHEEL &&
      Message.Msg != WM_MOUSEHWHEEL && IsControlMouseMsg(Message)) {
    // The window's own default handling still sees it (a release still makes
    // WM_CONTEXTMENU); the child's handler may have taken the window away.
    if (Message.Result == 0 && FHandle) DefWindowProcW(FHandle, Message.Msg, Message.WParam, Message.LParam);
    // Nothing else handles a message taken by a windowless child.
    return;
  }
  TControl::WndProc(Message);
}

// Mouse messages over a windowless child, or while it holds the capture, are its own.
bool TWinControl::IsControlMouseMsg(TMessage& Message) {
  // During this window's capture only the recorded windowless holder receives the message;
  // otherwise the child under the point does.
  TControl* control = nullptr;
  if (FHandle && GetCapture() == FHandle) {
    if (gCaptureControl && gCaptureControl->FParent == this && gCaptureControl != this) control = gCaptureControl;
  } else {
    control = ControlAtPos(MessagePos(Message), false);
  }
  if (!control) return false;
  TPoint p = MessagePos(Message);
  // The point is made relative to the child: a press at (50, 30) over a label at (40, 20) reaches
  // the label as (10, 10).
  Message.Result =
      control->Perform(Message.Msg, Message.WParam, PointToLParam({p.X - control->FLeft, p.Y - control->FTop}));
  return true;
}

void TWinControl::DefaultHandler(TMessage& Message) {
  // Without a window, or for the internal CM_ range, there is no native default.
  if (!FHandle || Message.Msg >= CM_BASE) return;
  // lParam is read as a pointer to a UnicodeString, and FText takes that text before the native
  // default runs.
  if (Message.Msg == WM_SETTEXT && Message.LParam) FText = *reinterpret_cast<const UnicodeString*>(Message.LParam);
  Message.Result = DefWindowProcW(FHandle, Message.Msg, Message.WParam, Message.LParam);
}

// ===========================================================================
// TControlCanvas

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::SetControl(TControl* AControl) {
  // Switching controls drops any DC obtained for the previous one.
  if (AControl == FControl) return;
  FreeHandle();
  FControl = AControl;
}

void TControlCanvas::FreeHandle() {
  if (!FDeviceContext) return;
  // The canvas lets go of the DC before it is released, so it never holds a released handle.
  SetHandle(0);
  ReleaseDC(FWindowHandle, FDeviceContext);
  FDeviceContext = 0;
  FWindowHandle = 0;
}

void TControlCanvas::CreateHandle() {
  // Without a control the canvas behaves as a plain TCanvas.
  if (!FControl) return TCanvas::CreateHandle();
  FreeHandle();
  TWinControl* win = dynamic_cast<TWinControl*>(FControl);
  bool windowless = !win;
  if (windowless) {
    win = FControl->Parent();
    // A windowless control draws on its parent's window, so it needs a parent.
    if (!win) throw EInvalidOperation(Format(u"Control '%s' has no parent window", {FControl->Name()}));
  }
  // Handle() may create the parent's window; GetDC failure throws rather than leaving the canvas
  // without a DC.
  FWindowHandle = win->Handle();
  FDeviceContext = GetDC(FWindowHandle);
  if (!FDeviceContext) throw EOutOfResources(u"Out of system resources");
  if (windowless) {
    // Shifts and clips the DC as PaintControls does, so the control draws from its own (0, 0).
    OffsetViewportOrgEx(FDeviceContext, FControl->Left(), FControl->Top(), nullptr);
    IntersectClipRect(FDeviceContext, 0, 0, FControl->Width(), FControl->Height());
  }
  SetHandle(FDeviceContext);
}

// ===========================================================================
// TCustomControl

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner), FCanvas(std::make_unique<TControlCanvas>()) {
  // The canvas draws on this control's own window.
  FCanvas->SetControl(this);
}

// The canvas's DC is released while the window still exists.
TCustomControl::~TCustomControl() { FCanvas->FreeHandle(); }

TCanvas* TCustomControl::Canvas() const { return FCanvas.get(); }

void TCustomControl::PaintWindow(HDC DC) {
  // Any DC obtained by the canvas is dropped so it can borrow the paint DC; the guard below resets
  // the handle, unlocks and clears csCustomPaint even if Paint throws.
  FCanvas->FreeHandle();
  FCanvas->Lock();
  FCanvas->SetHandle(DC);
  struct TRestore {
    TCustomControl* Self;
    ~TRestore() {
      Self->FControlState.Exclude(csCustomPaint);
      Self->FCanvas->SetHandle(0);
      Self->FCanvas->Unlock();
    }
  } restore{this};
  // csCustomPaint is set only for the duration of Paint.
  FControlState.Include(csCustomPaint);
  Paint();
}

// ===========================================================================
// TGraphicControl

KESTRANE_MESSAGE_HANDLERS(TGraphicControl, MsgHandler(WM_PAINT, &TGraphicControl::WMPaint))

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner), FCanvas(std::make_unique<TControlCanvas>()) {
  // The canvas draws through the parent's window, offset and clipped to this control.
  FCanvas->SetControl(this);
}

TGraphicControl::~TGraphicControl() { FCanvas->FreeHandle(); }

TCanvas* TGraphicControl::Canvas() const { return FCanvas.get(); }

void TGraphicControl::WMPaint(TMessage& Message) {
  // Painting happens only with a DC supplied in wParam, as PaintControls provides one already
  // shifted and clipped; a message without one is ignored.
  if (!Message.WParam) return;
  // The canvas borrows the DC for Paint, and the guard hands it back and unlocks even if Paint
  // throws.
  FCanvas->FreeHandle();
  FCanvas->Lock();
  FCanvas->SetHandle(HDC(Message.WParam));
  struct TRestore {
    TControlCanvas* Canvas;
    ~TRestore() {
      Canvas->SetHandle(0);
      Canvas->Unlock();
    }
  } restore{FCanvas.get()};
  Paint();
}

}  // namespace kestrane

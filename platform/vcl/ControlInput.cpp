// The control layer's input completions: the control under the mouse
// (CM_MOUSEENTER / CM_MOUSELEAVE), keys reflected as CN_ messages before the
// control's own handling, focus order, OnEnter / OnExit, and the stored
// properties of form descriptions with their behaviour (anchors, constraints).

#include <algorithm>
#include <climits>

#include "platform/vcl/ControlsInternal.h"

namespace kestrane {

namespace {

// The innermost control the mouse is over; its parents count as entered too.
TControl* gMouseControl = nullptr;

// True when AInner is AOuter or has it among its parents; a null AInner is never contained, so in
// SetMouseControl a null new control makes the whole old chain leave.
bool Contains(const TControl* AOuter, const TControl* AInner) {
  for (; AInner; AInner = AInner->Parent())
    if (AInner == AOuter) return true;
  return false;
}

// The control at a screen point of a window of ours (a windowless child first).
TControl* ControlAtScreen(HWND AWindow, TPoint AScreen) {
  // Only windows that map to one of our controls count; the screen point is turned into that
  // control's client coordinates before the child lookup, and with no child there the windowed
  // control itself is the answer.
  TWinControl* win = FindControl(AWindow);
  if (!win) return nullptr;
  if (TControl* c = win->ControlAtPos(win->ScreenToClient(AScreen), false)) return c;
  return win;
}

// Leaves go inside out, enters outside in; a control both chains share hears nothing.
void SetMouseControl(TControl* ANew) {
  // Example: the mouse goes from a button to a label, both in panel P: leaving is [button] and
  // entering is [label], since P contains both and stops both walks, so P gets neither message.
  // Entering is filled front-first so the outermost control hears CM_MOUSEENTER first.
  TControl* old = gMouseControl;
  if (old == ANew) return;
  gMouseControl = ANew;
  std::vector<TControl*> leaving, entering;
  for (TControl* c = old; c && !Contains(c, ANew); c = c->Parent()) leaving.push_back(c);
  for (TControl* c = ANew; c && !Contains(c, old); c = c->Parent()) entering.insert(entering.begin(), c);
  for (TControl* c : leaving) {
    c->Perform(CM_MOUSELEAVE);
    // gMouseControl is set before any message goes out, so a handler that moves the mouse control
    // is seen here and the rest of the sends are dropped.
    if (gMouseControl != ANew) return;  // a handler moved things: the next move sorts it out
  }
  for (TControl* c : entering) {
    c->Perform(CM_MOUSEENTER);
    if (gMouseControl != ANew) return;
  }
  // A windowless control has no window of its own, so the leave tracking goes on its parent's
  // window; without a handle nothing is tracked.
  TWinControl* win = dynamic_cast<TWinControl*>(ANew);
  if (!win && ANew) win = ANew->Parent();
  if (win && win->HandleAllocated()) {
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = win->WindowHandle();
    TrackMouseEvent(&tme);
  }
}

// Only the direct windowed children, in Controls order; windowless controls never take part in tab
// order.
std::vector<TWinControl*> TabList(const TWinControl* AParent) {
  std::vector<TWinControl*> list;
  for (Integer i = 0; i < AParent->ControlCount(); ++i)
    if (auto* w = dynamic_cast<TWinControl*>(AParent->Controls(i))) list.push_back(w);
  return list;
}

// Every windowed descendant in tab order, each followed by its own.
void FullTabList(const TWinControl* AParent, std::vector<TWinControl*>& AList);

}  // namespace

TControl* MouseControl() { return gMouseControl; }

// ===========================================================================
// Mouse and keys

void TControlInput::TrackMouse(TWinControl* AControl, bool ALeft) {
  // When ALeft is set or the mouse is captured, the window is found from the cursor position;
  // otherwise the control's own window is taken as the one under the cursor.
  TPoint p;
  GetCursorPos(&p);
  // Without capture the window that got the move is the one under the cursor.
  HWND under = !ALeft && !GetCapture() ? AControl->WindowHandle() : WindowFromPoint(p);
  SetMouseControl(under ? ControlAtScreen(under, p) : nullptr);
}

// The CN_ message goes to the capturing window when there is one, else to the control's window,
// else straight to the control; a nonzero result means the key was dealt with.
bool TControlInput::ReflectKey(TWinControl* AControl, TMessage& Message) {
  HWND target = GetCapture();
  if (!target) target = AControl->WindowHandle();
  if (!target) return AControl->Perform(CN_BASE + Message.Msg, Message.WParam, Message.LParam) != 0;
  return SendMessageW(target, CN_BASE + Message.Msg, Message.WParam, Message.LParam) != 0;
}

// The mouse control moves up to the going control's parent with no CM_MOUSELEAVE, so gMouseControl
// never points at a control being freed.
void TControlInput::ControlGoing(TControl* AControl) {
  if (gMouseControl == AControl) gMouseControl = AControl->Parent();
  TDragLoop::ControlGoing(AControl);
}

// A dock site takes its whole subtree with it, so a mouse control anywhere inside it moves up to
// the site's parent.
void TControlInput::DockSiteGoing(TWinControl* AControl) {
  if (gMouseControl && Contains(AControl, gMouseControl)) gMouseControl = AControl->Parent();
  TDragLoop::DockSiteGoing(AControl);
}

void TControl::CMMouseEnter(TMessage&) {
  if (FOnMouseEnter) FOnMouseEnter(this);
}

void TControl::CMMouseLeave(TMessage&) {
  if (FOnMouseLeave) FOnMouseLeave(this);
}

// A result of 0 makes ReflectKey answer false, leaving the key to the control's own handling.
void TWinControl::CNKeyDown(TMessage& Message) { Message.Result = 0; }

// ===========================================================================
// Design time

bool TControl::DesignWndProc(TMessage& Message) {
  // Only mouse messages are put to the design hit test; a nonzero reply means the control handles
  // the message itself at design time.
  if (Message.Msg < WM_MOUSEFIRST || Message.Msg > WM_MOUSELAST) return false;
  return Perform(CM_DESIGNHITTEST, Message.WParam, Message.LParam) != 0;
}

// When the control takes the message itself the answer is false; otherwise the form hook decides,
// and with no hook the answer is false.
bool TControlInput::DesignMessage(TControl* AControl, TMessage& Message) {
  if (AControl->DesignWndProc(Message)) return false;
  return FormHooks().DesignMessage && FormHooks().DesignMessage(AControl, Message);
}

// ===========================================================================
// Focus order and OnEnter / OnExit

namespace {

// Pre-order walk: each child is followed by all of its own windowed descendants before the next
// sibling. TabOrder() is each child's position among its siblings, so the sort orders them by tab
// position.
void FullTabList(const TWinControl* AParent, std::vector<TWinControl*>& AList) {
  std::vector<TWinControl*> list = TabList(AParent);
  std::stable_sort(list.begin(), list.end(), [](TWinControl* a, TWinControl* b) {
    auto key = [](TWinControl* c) { return c->TabOrder(); };
    return key(a) < key(b);
  });
  for (TWinControl* c : list) {
    AList.push_back(c);
    FullTabList(c, AList);
  }
}

}  // namespace

// The result is a dense position, not the stored number. Example: siblings A (stored 2), B (stored
// -1), C (stored 0) sort as C, A, B, so A answers 1 and B answers 2.
Integer TWinControl::TabOrder() const {
  if (!FParent) return FTabOrder;
  std::vector<TWinControl*> list = TabList(FParent);
  // Never numbered: after the numbered ones, in the order they came.
  std::stable_sort(list.begin(), list.end(), [](TWinControl* a, TWinControl* b) {
    Integer ka = a->FTabOrder < 0 ? INT_MAX : a->FTabOrder, kb = b->FTabOrder < 0 ? INT_MAX : b->FTabOrder;
    return ka < kb;
  });
  return Integer(std::find(list.begin(), list.end(), this) - list.begin());
}

// Every sibling is renumbered 0..n-1. Example: tab positions A, B, C and C set to 0 give C, A, B
// with stored numbers 0, 1, 2. The value is clamped first: -5 becomes 0 and 99 becomes the last
// place.
void TWinControl::SetTabOrder(Integer AValue) {
  if (!FParent) {
    FTabOrder = AValue;
    return;
  }
  std::vector<TWinControl*> list = TabList(FParent);
  std::stable_sort(list.begin(), list.end(),
                   [](TWinControl* a, TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  AValue = std::clamp<Integer>(AValue, 0, Integer(list.size()));
  list.insert(list.begin() + AValue, this);
  for (size_t i = 0; i < list.size(); ++i) list[i]->FTabOrder = Integer(i);
}

// The list wraps around and is walked at most once; a CurControl not in the list (null included)
// starts before index 0 going forward or after the last index going back. Reaching CurControl
// again ends the search. CheckParent reads CurControl's parent, so it needs a non-null CurControl.
TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) {
  std::vector<TWinControl*> list;
  FullTabList(this, list);
  if (list.empty()) return nullptr;
  Integer n = Integer(list.size());
  Integer start = Integer(std::find(list.begin(), list.end(), CurControl) - list.begin());
  if (start == n) start = GoForward ? n - 1 : 0;
  Integer i = start;
  for (Integer step = 0; step < n; ++step) {
    i = GoForward ? (i + 1) % n : (i + n - 1) % n;
    TWinControl* c = list[size_t(i)];
    if (c == CurControl) break;
    if ((!CheckTabStop || c->FTabStop) && (!CheckParent || c->FParent == CurControl->FParent) && c->CanFocus())
      return c;
  }
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
  // The parent check is asked for only when tab stops are not checked and there is a current
  // control. Focus goes through the form hook; when there is no hook or the hook declines,
  // SetFocus is called directly.
  TWinControl* next = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop && CurControl);
  if (!next) return;
  if (!FormHooks().ActivateControl || !FormHooks().ActivateControl(next)) next->SetFocus();
}

void TWinControl::SelectFirst() {
  // The first focusable control with a tab stop, else the first focusable one at all; unlike
  // SelectNext, nothing is focused when the form hook is missing.
  TWinControl* first = FindNextControl(nullptr, true, true, false);
  if (!first) first = FindNextControl(nullptr, true, false, false);
  if (!first) return;
  if (FormHooks().ActivateControl) FormHooks().ActivateControl(first);
}

void TWinControl::DoEnter() {
  if (FOnEnter) FOnEnter(this);
}

void TWinControl::DoExit() {
  if (FOnExit) FOnExit(this);
}

void TWinControl::CMEnter(TMessage&) { DoEnter(); }

void TWinControl::CMExit(TMessage&) { DoExit(); }

// ===========================================================================
// Stored properties

void TSizeConstraints::SetValue(Integer& AField, Integer AValue) {
  // Negative values become 0, and 0 means no limit in ApplyConstraints. Example: with MinWidth
  // 100, setting MaxWidth 50 stores 50 and then raises it to 100. OnChange fires only when the
  // field changed.
  AValue = std::max<Integer>(AValue, 0);
  if (AField == AValue) return;
  AField = AValue;
  // A maximum below the minimum is raised to it.
  if (FMaxWidth > 0 && FMaxWidth < FMinWidth) FMaxWidth = FMinWidth;
  if (FMaxHeight > 0 && FMaxHeight < FMinHeight) FMaxHeight = FMinHeight;
  if (OnChange) OnChange(this);
}

void TSizeConstraints::Assign(TPersistent* ASource) {
  auto* src = dynamic_cast<TSizeConstraints*>(ASource);
  // Non-constraint sources are handed to the base class. The four limits are copied as they are,
  // without raising a maximum to its minimum.
  if (!src) return TPersistent::Assign(ASource);
  FMinWidth = src->FMinWidth;
  FMinHeight = src->FMinHeight;
  FMaxWidth = src->FMaxWidth;
  FMaxHeight = src->FMaxHeight;
  if (OnChange) OnChange(this);
}

// The base version leaves the limits as they are.
void TControl::ConstrainedResize(Integer&, Integer&, Integer&, Integer&) {}

// The maximum is applied before the minimum, so the minimum wins when they conflict: max 50, min
// 80, width 100 gives 50 and then 80.
void TControl::ApplyConstraints(Integer& AWidth, Integer& AHeight) {
  if (!FConstraints) return;
  Integer minW = FConstraints->MinWidth(), minH = FConstraints->MinHeight();
  Integer maxW = FConstraints->MaxWidth(), maxH = FConstraints->MaxHeight();
  ConstrainedResize(minW, minH, maxW, maxH);
  if (maxW > 0 && AWidth > maxW) AWidth = maxW;
  if (minW > 0 && AWidth < minW) AWidth = minW;
  if (maxH > 0 && AHeight > maxH) AHeight = maxH;
  if (minH > 0 && AHeight < minH) AHeight = minH;
}

void TControl::SetAnchors(TAnchors AValue) {
  if (AValue == FAnchors) return;
  FAnchors = AValue;
  // Clearing FAnchorParent makes AnchorChildren retake the distances later when
  // TakeAnchorDistances skips this time.
  FAnchorParent = nullptr;
  TControlInput::TakeAnchorDistances(this);
}

void TControlInput::TakeAnchorDistances(TControl* AControl) {
  TWinControl* p = AControl->FParent;
  // While the parent is aligning, nothing is taken, so FAnchorParent stays unset until
  // AnchorChildren takes the distances.
  if (!p || p->FControlState.Contains(csAligning)) return;
  TRect r = p->ClientRect();
  // Distances from the right and bottom edges of the parent's client area: client width 400, left
  // 10 and width 100 give FAnchorRight 290.
  AControl->FAnchorRight = r.Right - (AControl->FLeft + AControl->FWidth);
  AControl->FAnchorBottom = r.Bottom - (AControl->FTop + AControl->FHeight);
  AControl->FAnchorParent = p;
}

void TControlInput::AnchorChildren(TWinControl* AParent, const TRect& ARect) {
  for (Integer i = 0; i < AParent->ControlCount(); ++i) {
    TControl* c = AParent->Controls(i);
    // Aligned controls are placed by alignment, not anchors.
    if (c->FAlign != alNone) continue;
    if (c->FAnchorParent != AParent) {
      // Placed before it had this parent: the distances are taken as it is now.
      c->FAnchorRight = ARect.Right - (c->FLeft + c->FWidth);
      c->FAnchorBottom = ARect.Bottom - (c->FTop + c->FHeight);
      c->FAnchorParent = AParent;
      continue;
    }
    // Example: FAnchorRight 290 and the right edge moving to 500 with left 10: anchored left and
    // right, width becomes 500 - 290 - 10 = 200; anchored right only, the 100-wide control moves
    // to left 110.
    Integer l = c->FLeft, t = c->FTop, w = c->FWidth, h = c->FHeight;
    if (c->FAnchors.Contains(akRight)) {
      if (c->FAnchors.Contains(akLeft))
        w = ARect.Right - c->FAnchorRight - l;
      else
        l = ARect.Right - c->FAnchorRight - w;
    }
    if (c->FAnchors.Contains(akBottom)) {
      if (c->FAnchors.Contains(akTop))
        h = ARect.Bottom - c->FAnchorBottom - t;
      else
        t = ARect.Bottom - c->FAnchorBottom - h;
    }
    // SetBounds is called only on a real change.
    if (l != c->FLeft || t != c->FTop || w != c->FWidth || h != c->FHeight) c->SetBounds(l, t, w, h);
  }
}

void TControl::SetParentBackground(bool AValue) {
  if (AValue == ParentBackground()) return;
  if (AValue)
    FControlStyle.Include(csParentBackground);
  else
    FControlStyle.Exclude(csParentBackground);
  Invalidate();
}

void TControl::SetBiDiMode(TBiDiMode AValue) {
  // An explicit value stops following the parent, even when the value is unchanged and the early
  // return skips the children.
  FParentBiDiMode = false;
  if (AValue == FBiDiMode) return;
  FBiDiMode = AValue;
  Invalidate();
  // Children that follow their parent follow this one.
  if (auto* win = dynamic_cast<TWinControl*>(this))
    for (Integer i = 0; i < win->ControlCount(); ++i)
      if (TControl* c = win->Controls(i); c->FParentBiDiMode) {
        // The child's own SetBiDiMode clears its parent flag, so it is set back to keep the child
        // following.
        c->SetBiDiMode(AValue);
        c->FParentBiDiMode = true;
      }
}

void TControl::SetParentBiDiMode(bool AValue) {
  FParentBiDiMode = AValue;
  if (AValue && FParent) {
    // SetBiDiMode clears the flag, so it is set again after taking the parent's value.
    SetBiDiMode(FParent->BiDiMode());
    FParentBiDiMode = true;
  }
}

void TControl::SetShowHint(bool AValue) {
  FParentShowHint = false;
  // There is no early return here, so following children are always updated.
  FShowHint = AValue;
  if (auto* win = dynamic_cast<TWinControl*>(this))
    for (Integer i = 0; i < win->ControlCount(); ++i)
      if (TControl* c = win->Controls(i); c->FParentShowHint) {
        c->SetShowHint(AValue);
        c->FParentShowHint = true;
      }
}

void TControl::SetParentShowHint(bool AValue) {
  FParentShowHint = AValue;
  if (AValue && FParent) {
    SetShowHint(FParent->ShowHint());
    FParentShowHint = true;
  }
}

// ===========================================================================
// Published properties (those of every control are with TControl's in Forms.cpp)

KESTRANE_PUBLISH(TSizeConstraints,
                 Prop(u"MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight).Default(0),
                 Prop(u"MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth).Default(0),
                 Prop(u"MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight).Default(0),
                 Prop(u"MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth).Default(0))

KESTRANE_PUBLISH(TWinControl,
                 Prop(u"TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Stored([](TWinControl* c) {
                   // TabOrder is written only for parented controls; without a parent it is the
                   // raw stored number.
                   return c->Parent() != nullptr;
                 }),
                 Prop(u"TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false),
                 Prop(u"DockSite", &TWinControl::DockSite, &TWinControl::SetDockSite).Default(false))

}  // namespace kestrane

#pragma once
// Drag and dock: the drag objects and the default floating host.
//
// A drag begins with TControl::BeginDrag (or a press on a dmAutomatic
// control). The control's DoStartDock / DoStartDrag may supply a drag object;
// otherwise the loop makes one. The drag object's own window holds the mouse
// capture while the drag runs: moves find the target and send it CM_DRAG
// (enter, move, leave), the release drops, Esc, a right press or the loss of
// the capture cancel. Ctrl turns docking off while Application's
// AutoDragDocking is on (and on while it is off).
//
// A docking drag looks for a target among the dock sites whose influence
// rectangle (GetSiteInfo) holds the cursor, preferring the one on the chain
// from the window under the cursor (HTTRANSPARENT windows passed through) to
// its parents. On the drop the old host is asked (DoUnDock, CM_UNDOCKCLIENT),
// then the target's DockDrop docks the control; without a target CM_FLOAT
// makes the control's floating host and the control docks there.
//
// Drag objects the loop makes, and those whose AutoRelease answers true (the
// Ex kinds), are freed by the loop when the drag ends; others belong to the
// code that supplied them.

#include "platform/vcl/Forms.h"

namespace kestrane {

class TDragObject : public TObject {
  KESTRANE_CLASS(TDragObject, TObject)

 public:
  TDragObject() = default;
  ~TDragObject() override;

  // The window that holds the capture while the drag runs (0 before and after).
  HWND Handle() const { return FHandle; }
  // The cursor (screen) at the last step of the drag.
  TPoint DragPos() const { return FDragPos; }
  void SetDragPos(const TPoint& AValue) { FDragPos = AValue; }
  // The control the drag is over and its window (nil / 0: none).
  TControl* DragTarget() const { return FDragTarget; }
  void SetDragTarget(TControl* AValue) { FDragTarget = AValue; }
  HWND DragHandle() const { return FDragHandle; }
  void SetDragHandle(HWND AValue) { FDragHandle = AValue; }
  // DragPos in the target's client coordinates.
  TPoint DragTargetPos() const { return FDragTargetPos; }
  // The drag ends by a drop (true) rather than a cancel; set as it ends.
  bool Dropped() const { return FDropped; }
  // True while the drag is ending.
  bool Cancelling() const { return FCancelling; }

  virtual TCursor GetDragCursor(bool Accepted, Integer X, Integer Y);
  // Messages of the drag window: mouse, keys (as CN_KEYDOWN / CN_KEYUP), capture loss.
  virtual void WndProc(TMessage& Message);
  // The drag is over; Target is the accepting control or nil.
  virtual void EndDrag(TObject* Target, Integer X, Integer Y);
  virtual bool AutoRelease() const { return false; }

 private:
  friend struct TDragLoop;
  HWND FHandle = 0;
  TPoint FDragPos, FDragTargetPos;
  TControl* FDragTarget = nullptr;
  HWND FDragHandle = 0;
  bool FDropped = false;
  bool FCancelling = false;
};

// A plain drag of a control.
class TDragControlObject : public TDragObject {
  KESTRANE_CLASS(TDragControlObject, TDragObject)

 public:
  explicit TDragControlObject(TControl* AControl) : FControl(AControl) {}
  TControl* Control() const { return FControl; }
  TCursor GetDragCursor(bool Accepted, Integer X, Integer Y) override;
  void EndDrag(TObject* Target, Integer X, Integer Y) override;

 private:
  friend struct TDragLoop;
  TControl* FControl;
};

class TDragControlObjectEx : public TDragControlObject {
  KESTRANE_CLASS(TDragControlObjectEx, TDragControlObject)

 public:
  explicit TDragControlObjectEx(TControl* AControl) : TDragControlObject(AControl) {}
  bool AutoRelease() const override { return true; }
};

// A docking drag: where the control would land (DockRect, screen) and on what.
class TDragDockObject : public TDragObject {
  KESTRANE_CLASS(TDragDockObject, TDragObject)

 public:
  explicit TDragDockObject(TControl* AControl);
  ~TDragDockObject() override;

  TControl* Control() const { return FControl; }
  TRect DockRect() const { return FDockRect; }
  void SetDockRect(const TRect& AValue) { FDockRect = AValue; }
  // The rectangle last drawn.
  TRect EraseDockRect() const { return FEraseDockRect; }
  TAlign DropAlign() const { return FDropAlign; }
  void SetDropAlign(TAlign AValue) { FDropAlign = AValue; }
  TControl* DropOnControl() const { return FDropOnControl; }
  void SetDropOnControl(TControl* AValue) { FDropOnControl = AValue; }
  // The control floats: no target at the drop.
  bool Floating() const { return FFloating; }
  void SetFloating(bool AValue) { FFloating = AValue; }

  TCursor GetDragCursor(bool Accepted, Integer X, Integer Y) override;
  void EndDrag(TObject* Target, Integer X, Integer Y) override;
  // Moves DockRect so that it touches the cursor.
  virtual void AdjustDockRect(const TRect& ARect);
  // Shows (and hides) where the control would land: a frame window of its
  // own that lets the mouse through.
  virtual void DrawDragDockImage();
  virtual void EraseDragDockImage();

 private:
  friend struct TDragLoop;
  friend class TControl;
  TControl* FControl;
  TRect FDockRect, FEraseDockRect;
  TAlign FDropAlign = alNone;
  TControl* FDropOnControl = nullptr;
  bool FFloating = false;
  bool FImageShown = false;
  // Where the drag began inside the control, as fractions of its size.
  double FMouseDeltaX = 0, FMouseDeltaY = 0;
  HWND FFrame = 0;
};

class TDragDockObjectEx : public TDragDockObject {
  KESTRANE_CLASS(TDragDockObjectEx, TDragDockObject)

 public:
  explicit TDragDockObjectEx(TControl* AControl) : TDragDockObject(AControl) {}
  bool AutoRelease() const override { return true; }
};

// The default window a floating control lives in: a tool window holding the
// control at alClient, released once its last client leaves.
class TCustomDockForm : public TCustomForm {
  KESTRANE_CLASS(TCustomDockForm, TCustomForm)

 public:
  explicit TCustomDockForm(TComponent* AOwner);

 protected:
  void DoAddDockClient(TControl* Client, const TRect& ARect) override;
  void DoRemoveDockClient(TControl* Client) override;
};

// The drag object of the drag running now (nil: none).
TDragObject* CurrentDragObject();

}  // namespace kestrane

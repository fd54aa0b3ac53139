#pragma once
// What the control layer's source files share beyond Controls.h: the steps
// Controls.cpp hands to the mouse tracking, key reflection, anchors
// (ControlInput.cpp) and to the drag loop (DragDock.cpp). Not for other folders.

#include "platform/vcl/Controls.h"

namespace kestrane {

struct TControlInput {
  // The control goes: it stops being the mouse control, the dragged control
  // or a dock client.
  static void ControlGoing(TControl* AControl);
  // A windowed control goes: as a dock site it lets its clients go first.
  static void DockSiteGoing(TWinControl* AControl);
  // The control was placed outside its parent's align pass.
  static void TakeAnchorDistances(TControl* AControl);
  // The parent's alNone children keep their anchored distances in ARect.
  static void AnchorChildren(TWinControl* AParent, const TRect& ARect);
  // CN_KEY* to the capture holder (else to the control itself); true: eaten.
  static bool ReflectKey(TWinControl* AControl, TMessage& Message);
  // The mouse moved over (or left) AControl's window: CM_MOUSELEAVE and
  // CM_MOUSEENTER follow the control under the cursor.
  static void TrackMouse(TWinControl* AControl, bool ALeft);
  // A message of a control being designed went to its form's designer.
  static bool DesignMessage(TControl* AControl, TMessage& Message);
};

// The drag loop (DragDock.cpp).
struct TDragLoop {
  static void ControlGoing(TControl* AControl);
  static void DockSiteGoing(TWinControl* AControl);
  static void Init(TControl* AControl, bool AImmediate, Integer AThreshold);
  // The threshold is passed (or the drag is immediate); false: the drag ended.
  static bool Start(TPoint APos);
  static TControl* FindTarget(TPoint APos, HWND& AHandle);
  static void DragTo(TPoint APos);
  // AByRelease: the left button came up (a press below the threshold stays a click).
  static void Done(bool ADrop, bool AByRelease);
  static void Free(TDragObject* AObject);
};

}  // namespace kestrane

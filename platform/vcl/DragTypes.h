#pragma once
// The vocabulary of drag and dock that Controls.h declares its members with:
// drag modes and kinds, the CM_DRAG record, the dock notification record and
// the event types. The drag objects and the drag loop are in DragDock.h.

#include <cstdint>
#include <functional>

#include "platform/rtl/ClassModel.h"
#include "platform/rtl/Types.h"
#include "platform/win/WinTypes.h"

namespace kestrane {

class TControl;
class TWinControl;
class TDragObject;
class TDragDockObject;

// dmAutomatic: a left press begins dragging the control at once.
enum TDragMode : uint8_t { dmManual, dmAutomatic };
// dkDock: the control is dragged to dock sites (or floats); dkDrag: plain drag and drop.
enum TDragKind : uint8_t { dkDrag, dkDock };
enum TDragState : uint8_t { dsDragEnter, dsDragLeave, dsDragMove };
// WParam of CM_DRAG.
enum TDragMessage : uint8_t { dmDragEnter, dmDragLeave, dmDragMove, dmDragDrop, dmDragCancel, dmFindTarget };

// LParam of CM_DRAG: the cursor (screen), the drag object, the control the
// message is for and whether this is a docking drag.
struct TDragRec {
  TPoint Pos;
  TDragObject* Source = nullptr;
  TControl* Target = nullptr;
  bool Docking = false;
};

// LParam of CM_DOCKNOTIFICATION (WParam: the client): the message the client
// got (WM_SETTEXT, CM_VISIBLECHANGED) with its parameters.
struct TDockNotifyRec {
  UINT ClientMsg = 0;
  WPARAM MsgWParam = 0;
  LPARAM MsgLParam = 0;
  LRESULT Result = 0;
};

using TStartDockEvent = std::function<void(TObject* Sender, TDragDockObject*& DragObject)>;
using TStartDragEvent = std::function<void(TObject* Sender, TDragObject*& DragObject)>;
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, Integer X, Integer Y)>;
using TDragOverEvent =
    std::function<void(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, Integer X, Integer Y)>;
using TDockOverEvent =
    std::function<void(TObject* Sender, TDragDockObject* Source, Integer X, Integer Y, TDragState State, bool& Accept)>;
using TDockDropEvent = std::function<void(TObject* Sender, TDragDockObject* Source, Integer X, Integer Y)>;
using TUnDockEvent = std::function<void(TObject* Sender, TControl* Client, TWinControl* NewTarget, bool& Allow)>;
// InfluenceRect (screen) is where the cursor makes the site a target.
using TGetSiteInfoEvent =
    std::function<void(TObject* Sender, TControl* DockClient, TRect& InfluenceRect, TPoint MousePos, bool& CanDock)>;

}  // namespace kestrane

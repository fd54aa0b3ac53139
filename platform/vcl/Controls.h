#pragma once
// Controls: TControl (a rectangle inside a parent, painted on the parent's
// window), TWinControl (a control with a window of its own, parent of other
// controls), TCustomControl (a window with a canvas and Paint) and
// TGraphicControl (a windowless control with a canvas and Paint).
//
// Every message a control receives, from its window or through Perform, goes
// WindowProc (WndProc by default) -> Dispatch (the message-handler tables of
// MessageMap.h) -> DefaultHandler (the window's default procedure for a
// windowed control). An exception that escapes a handler while the window
// system delivers a message goes to the application's exception handler.

#include <functional>
#include <memory>
#include <vector>

#include "platform/gfx/Graphics.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Sets.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/DragTypes.h"
#include "platform/vcl/MessageMap.h"
#include "platform/win/Windows.h"

namespace kestrane {

class TWinControl;
class TControlCanvas;
class TPopupMenu;

enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
KESTRANE_ENUM_INFO(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom)

// Border of a form; a plain control's border (TBorderStyle) is bsNone or bsSingle.
enum TFormBorderStyle : uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
KESTRANE_ENUM_INFO(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin)
using TBorderStyle = TFormBorderStyle;

// What a modal form or dialog answers (the button that closed it).
using TModalResult = Integer;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;
constexpr TModalResult mrClose = 11;

enum TControlStyleItem : uint8_t {
  csAcceptsControls,
  csCaptureMouse,
  csDesignInteractive,
  csClickEvents,
  csFramed,
  csSetCaption,
  csOpaque,
  csDoubleClicks,
  csFixedWidth,
  csFixedHeight,
  csNoDesignVisible,
  csReplicatable,
  csNoStdEvents,
  csDisplayDragImage,
  csReflector,
  csActionClient,
  csMenuEvents,
  csNeedsBorderPaint,
  csParentBackground,
  csPannable,
  csAlignWithMargins,
  csGestures,
  csPaintBlackOpaqueOnGlass,
  csOverrideStylePaint
};
using TControlStyle = TSet<TControlStyleItem>;

enum TControlStateItem : uint8_t {
  csLButtonDown,
  csClicked,
  csPalette,
  csReadingState,
  csAlignmentNeeded,
  csFocusing,
  csCreating,
  csPaintCopy,
  csCustomPaint,
  csDestroyingHandle,
  csDocking,
  csDesignerHide,
  csPanning,
  csRecreating,
  csAligning,
  csGlassPaint,
  csPrintClient
};
using TControlState = TSet<TControlStateItem>;

KESTRANE_ENUM_INFO(TDragMode, dmManual, dmAutomatic)
KESTRANE_ENUM_INFO(TDragKind, dkDrag, dkDock)

// Sides a control keeps its distance to when its parent is resized.
enum TAnchorKind : uint8_t { akLeft, akTop, akRight, akBottom };
KESTRANE_ENUM_INFO(TAnchorKind, akLeft, akTop, akRight, akBottom)
using TAnchors = TSet<TAnchorKind>;

enum TBiDiMode : uint8_t { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
KESTRANE_ENUM_INFO(TBiDiMode, bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly)

// Least and greatest size of a control (0: no limit); SetBounds keeps to them.
class TSizeConstraints : public TPersistent {
  KESTRANE_CLASS(TSizeConstraints, TPersistent)

 public:
  TSizeConstraints() = default;
  Integer MinWidth() const { return FMinWidth; }
  Integer MinHeight() const { return FMinHeight; }
  Integer MaxWidth() const { return FMaxWidth; }
  Integer MaxHeight() const { return FMaxHeight; }
  void SetMinWidth(Integer AValue) { SetValue(FMinWidth, AValue); }
  void SetMinHeight(Integer AValue) { SetValue(FMinHeight, AValue); }
  void SetMaxWidth(Integer AValue) { SetValue(FMaxWidth, AValue); }
  void SetMaxHeight(Integer AValue) { SetValue(FMaxHeight, AValue); }
  void Assign(TPersistent* ASource) override;
  // Called after a change (the control applies the limits).
  TNotifyEvent OnChange;

 private:
  void SetValue(Integer& AField, Integer AValue);
  Integer FMinWidth = 0, FMinHeight = 0, FMaxWidth = 0, FMaxHeight = 0;
};

enum TShiftStateItem : uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem>;

// Modifier keys and buttons of a mouse message's wParam (Alt from the key state).
TShiftState KeysToShiftState(WPARAM AKeys);
// Modifier keys now down.
TShiftState KeyboardStateToShiftState();

using TCursor = int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crNo = -18;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;
// The window system's cursor shape for a control cursor (arrow for unknown ones).
HCURSOR CursorToHCursor(TCursor ACursor);

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, Integer X, Integer Y)>;
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, WideChar& Key)>;
// MousePos is in client coordinates, (-1, -1) when the menu was asked for by key.
using TContextPopupEvent = std::function<void(TObject* Sender, TPoint MousePos, bool& Handled)>;

// ---------------------------------------------------------------------------
// TControl

class TControl : public TComponent {
  KESTRANE_CLASS(TControl, TComponent)
  KESTRANE_MESSAGE_MAP()

 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  // --- Parent and position
  TWinControl* Parent() const { return FParent; }
  // Moves the control into AParent's children (nil: none). A parent that is
  // the control itself or one of its descendants is refused (EInvalidOperation).
  virtual void SetParent(TWinControl* AParent);

  Integer Left() const { return FLeft; }
  Integer Top() const { return FTop; }
  Integer Width() const { return FWidth; }
  Integer Height() const { return FHeight; }
  void SetLeft(Integer AValue) { SetBounds(AValue, FTop, FWidth, FHeight); }
  void SetTop(Integer AValue) { SetBounds(FLeft, AValue, FWidth, FHeight); }
  void SetWidth(Integer AValue) { SetBounds(FLeft, FTop, AValue, FHeight); }
  void SetHeight(Integer AValue) { SetBounds(FLeft, FTop, FWidth, AValue); }
  // Position in the parent's client area and size; an aligned control then
  // asks its parent to realign.
  virtual void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight);
  TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
  void SetBoundsRect(const TRect& ARect) { SetBounds(ARect.Left, ARect.Top, ARect.Width(), ARect.Height()); }
  Integer ClientWidth() const { return ClientRect().Width(); }
  Integer ClientHeight() const { return ClientRect().Height(); }
  void SetClientWidth(Integer AValue);
  void SetClientHeight(Integer AValue);
  // (0, 0, width, height) of the client area.
  virtual TRect ClientRect() const;
  // Screen position of the client area's top-left corner.
  virtual TPoint ClientOrigin() const;
  TPoint ClientToScreen(const TPoint& APoint) const;
  TPoint ScreenToClient(const TPoint& APoint) const;

  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign AValue);

  // --- State
  bool Visible() const { return FVisible; }
  void SetVisible(bool AValue);
  // Shows the parents first (each parent's ShowControl), then the control.
  void Show();
  void Hide() { SetVisible(false); }
  // Visible on screen: visible itself and inside a showing parent.
  virtual bool Showing() const;
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool AValue);
  TControlStyle ControlStyle() const { return FControlStyle; }
  void SetControlStyle(TControlStyle AValue) { FControlStyle = AValue; }
  TControlState ControlState() const { return FControlState; }
  void SetControlState(TControlState AValue) { FControlState = AValue; }
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor AValue);

  // --- Text, colour, font
  const UnicodeString& Caption() const { return FText; }
  void SetCaption(const UnicodeString& AValue) { SetText(AValue); }
  const UnicodeString& Text() const { return FText; }
  void SetText(const UnicodeString& AValue);
  TColor Color() const { return FColor; }
  void SetColor(TColor AValue);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool AValue);
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* AValue) { FFont->Assign(AValue); }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool AValue);

  // --- Painting and z-order
  virtual void Invalidate();
  // Paints what is invalid now.
  virtual void Update();
  void Repaint();
  void Refresh() { Repaint(); }
  virtual void BringToFront();
  virtual void SendToBack();

  // --- Messages
  // Sends a message straight to WindowProc; returns its Result.
  LRESULT Perform(UINT AMsg, WPARAM AWParam = 0, LPARAM ALParam = 0);
  const TWndMethod& WindowProc() const { return FWindowProc; }
  void SetWindowProc(TWndMethod AValue) { FWindowProc = std::move(AValue); }
  virtual void WndProc(TMessage& Message);
  // The handler table, then DefaultHandler.
  void Dispatch(TMessage& Message);
  // What happens to a message no handler takes.
  virtual void DefaultHandler(TMessage& Message);

  bool MouseCapture() const;
  void SetMouseCapture(bool AValue);

  // The menu a context request opens when OnContextPopup leaves it unhandled
  // (cleared when the menu goes away).
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* AValue);

  // After a form description was read: the control takes its place.
  void Loaded() override;
  // A description keeps a control inside its parent (FormLoading.cpp).
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* AParent) override;

  // --- Events
  const TNotifyEvent& OnClick() const { return FOnClick; }
  void SetOnClick(TNotifyEvent AValue) { FOnClick = std::move(AValue); }
  const TNotifyEvent& OnDblClick() const { return FOnDblClick; }
  void SetOnDblClick(TNotifyEvent AValue) { FOnDblClick = std::move(AValue); }
  const TMouseEvent& OnMouseDown() const { return FOnMouseDown; }
  void SetOnMouseDown(TMouseEvent AValue) { FOnMouseDown = std::move(AValue); }
  const TMouseEvent& OnMouseUp() const { return FOnMouseUp; }
  void SetOnMouseUp(TMouseEvent AValue) { FOnMouseUp = std::move(AValue); }
  const TMouseMoveEvent& OnMouseMove() const { return FOnMouseMove; }
  void SetOnMouseMove(TMouseMoveEvent AValue) { FOnMouseMove = std::move(AValue); }
  const TNotifyEvent& OnResize() const { return FOnResize; }
  void SetOnResize(TNotifyEvent AValue) { FOnResize = std::move(AValue); }
  const TContextPopupEvent& OnContextPopup() const { return FOnContextPopup; }
  void SetOnContextPopup(TContextPopupEvent AValue) { FOnContextPopup = std::move(AValue); }

  // --- Mouse over the control (CM_MOUSEENTER / CM_MOUSELEAVE; ControlInput.cpp)
  const TNotifyEvent& OnMouseEnter() const { return FOnMouseEnter; }
  void SetOnMouseEnter(TNotifyEvent AValue) { FOnMouseEnter = std::move(AValue); }
  const TNotifyEvent& OnMouseLeave() const { return FOnMouseLeave; }
  void SetOnMouseLeave(TNotifyEvent AValue) { FOnMouseLeave = std::move(AValue); }

  // --- Stored properties of form descriptions (ControlInput.cpp)
  TAnchors Anchors() const { return FAnchors; }
  void SetAnchors(TAnchors AValue);
  TSizeConstraints* Constraints() const { return FConstraints.get(); }
  void SetConstraints(TSizeConstraints* AValue) { FConstraints->Assign(AValue); }
  bool ParentBackground() const { return FControlStyle.Contains(csParentBackground); }
  void SetParentBackground(bool AValue);
  TBiDiMode BiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TBiDiMode AValue);
  bool ParentBiDiMode() const { return FParentBiDiMode; }
  void SetParentBiDiMode(bool AValue);
  const UnicodeString& Hint() const { return FHint; }
  void SetHint(const UnicodeString& AValue) { FHint = AValue; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool AValue);
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool AValue);

  // --- Drag and dock (DragDock.cpp)
  TDragMode DragMode() const { return FDragMode; }
  void SetDragMode(TDragMode AValue) { FDragMode = AValue; }
  TDragKind DragKind() const { return FDragKind; }
  void SetDragKind(TDragKind AValue) { FDragKind = AValue; }
  TCursor DragCursor() const { return FDragCursor; }
  void SetDragCursor(TCursor AValue) { FDragCursor = AValue; }
  // Starts dragging the control: at once, or once the cursor is more than
  // AThreshold pixels (-1: the system's drag threshold) away from here.
  void BeginDrag(bool AImmediate, Integer AThreshold = -1);
  // Ends this control's drag: dropped where the cursor is, or cancelled.
  void EndDrag(bool ADrop);
  bool Dragging() const;
  // The dock site the control is docked in (nil: none).
  TWinControl* HostDockSite() const { return FHostDockSite; }
  void SetHostDockSite(TWinControl* AValue);
  bool Floating() const { return GetFloating(); }
  // The class of the window a floating control lives in (nil: the default
  // dock form; the control's own class: it floats by itself).
  TClass FloatingDockSiteClass() const;
  void SetFloatingDockSiteClass(TClass AValue) { FFloatingDockSiteClass = AValue; }
  // Size the control takes when it floats (its size until set).
  Integer UndockWidth() const { return FUndockWidth > 0 ? FUndockWidth : FWidth; }
  Integer UndockHeight() const { return FUndockHeight > 0 ? FUndockHeight : FHeight; }
  void SetUndockWidth(Integer AValue) { FUndockWidth = AValue; }
  void SetUndockHeight(Integer AValue) { FUndockHeight = AValue; }
  // Moves the control into NewDockSite at ARect (site client coordinates):
  // the new site takes it first (DoAddDockClient), then the old host lets go
  // (DoRemoveDockClient). The null dock site detaches it from its host.
  virtual void Dock(TWinControl* NewDockSite, const TRect& ARect);
  // Docks without dragging (nil: floats); false when the old host refuses.
  bool ManualDock(TWinControl* NewDockSite, TControl* DropControl = nullptr, TAlign ControlSide = alNone);
  bool ManualFloat(const TRect& AScreenPos);

  const TStartDockEvent& OnStartDock() const { return FOnStartDock; }
  void SetOnStartDock(TStartDockEvent AValue) { FOnStartDock = std::move(AValue); }
  const TEndDragEvent& OnEndDock() const { return FOnEndDock; }
  void SetOnEndDock(TEndDragEvent AValue) { FOnEndDock = std::move(AValue); }
  const TStartDragEvent& OnStartDrag() const { return FOnStartDrag; }
  void SetOnStartDrag(TStartDragEvent AValue) { FOnStartDrag = std::move(AValue); }
  const TEndDragEvent& OnEndDrag() const { return FOnEndDrag; }
  void SetOnEndDrag(TEndDragEvent AValue) { FOnEndDrag = std::move(AValue); }
  const TDragOverEvent& OnDragOver() const { return FOnDragOver; }
  void SetOnDragOver(TDragOverEvent AValue) { FOnDragOver = std::move(AValue); }
  const TDragDropEvent& OnDragDrop() const { return FOnDragDrop; }
  void SetOnDragDrop(TDragDropEvent AValue) { FOnDragDrop = std::move(AValue); }

 protected:
  friend class TDragObject;
  friend class TDragControlObject;
  friend class TDragDockObject;
  friend struct TDragLoop;
  friend struct TControlInput;
  // Drag and dock steps (DragDock.cpp).
  virtual void BeginAutoDrag();
  virtual void DoStartDock(TDragObject*& DragObject);
  virtual void DoStartDrag(TDragObject*& DragObject);
  virtual void DoEndDock(TObject* Target, Integer X, Integer Y);
  virtual void DoEndDrag(TObject* Target, Integer X, Integer Y);
  // Takes the bounds the docking gives (ARect in NewDockSite's client coordinates).
  virtual void DoDock(TWinControl* NewDockSite, TRect& ARect);
  virtual bool GetFloating() const;
  // Places the drag object's DockRect at the undock size under the cursor.
  virtual void PositionDockRect(TDragDockObject* DragDockObject);
  virtual void DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
  virtual void DragDrop(TObject* Source, Integer X, Integer Y);
  // The host hears of the client's text and visibility (CM_DOCKNOTIFICATION).
  void SendDockNotification(UINT AMsg, WPARAM AWParam, LPARAM ALParam);
  void DoDragMsg(TMessage& Message);
  void CMDrag(TMessage& Message);
  void CMFloat(TMessage& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  // Before Visible changes.
  virtual void VisibleChanging() {}
  // At design time: true when the control handles the message itself rather
  // than its form's designer; the default asks CM_DESIGNHITTEST for mouse
  // messages (non-zero: the control's).
  virtual bool DesignWndProc(TMessage& Message);
  // Keeps a size inside the constraints (ControlInput.cpp).
  virtual void ConstrainedResize(Integer& MinWidth, Integer& MinHeight, Integer& MaxWidth, Integer& MaxHeight);
  void ApplyConstraints(Integer& AWidth, Integer& AHeight);

 protected:
  // Handles a message of the control's own class first; none: Inherited.
  // Handlers call Inherited(TTheirClass::StaticClass(), Message) to pass on.
  void Inherited(TClass AFrom, TMessage& Message);

  virtual void Click();
  virtual void DblClick();
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  virtual void MouseMove(TShiftState Shift, Integer X, Integer Y);
  virtual void Resize();
  virtual void DoContextPopup(const TPoint& MousePos, bool& Handled);
  virtual TPopupMenu* GetPopupMenu() const { return FPopupMenu; }
  void Notification(TComponent* AComponent, TOperation AOperation) override;
  // Asks the parent to realign (when the control is aligned).
  virtual void RequestAlign();
  // Invalidates the control's rectangle on the parent's window.
  void InvalidateControl(bool AIsVisible, bool AIsOpaque);

  void WMLButtonDown(TMessage& Message);
  void WMLButtonDblClk(TMessage& Message);
  void WMLButtonUp(TMessage& Message);
  void WMRButtonDown(TMessage& Message);
  void WMRButtonDblClk(TMessage& Message);
  void WMRButtonUp(TMessage& Message);
  void WMMButtonDown(TMessage& Message);
  void WMMButtonDblClk(TMessage& Message);
  void WMMButtonUp(TMessage& Message);
  void WMMouseMove(TMessage& Message);
  void WMContextMenu(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMVisibleChanged(TMessage& Message);
  void CMColorChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMParentColorChanged(TMessage& Message);
  void CMParentFontChanged(TMessage& Message);
  void CMTextChanged(TMessage& Message);

  TControlStyle FControlStyle;
  TControlState FControlState;
  TWinControl* FParent = nullptr;
  Integer FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TAlign FAlign = alNone;
  bool FVisible = true;
  bool FEnabled = true;
  TColor FColor = clWindow;
  bool FParentColor = true;
  std::unique_ptr<TFont> FFont;
  bool FParentFont = true;
  UnicodeString FText;
  TCursor FCursor = crDefault;
  // Drag and dock.
  TDragMode FDragMode = dmManual;
  TDragKind FDragKind = dkDrag;
  TCursor FDragCursor = crDrag;
  TWinControl* FHostDockSite = nullptr;
  TClass FFloatingDockSiteClass = nullptr;
  Integer FUndockWidth = 0, FUndockHeight = 0;
  // Stored properties.
  TAnchors FAnchors{akLeft, akTop};
  std::unique_ptr<TSizeConstraints> FConstraints;
  TBiDiMode FBiDiMode = bdLeftToRight;
  bool FParentBiDiMode = true;
  UnicodeString FHint;
  bool FShowHint = false;
  bool FParentShowHint = true;
  // Anchor distances to the parent's right and bottom edges, taken when the
  // control is placed (ControlInput.cpp).
  Integer FAnchorRight = 0, FAnchorBottom = 0;
  const TWinControl* FAnchorParent = nullptr;

 private:
  friend class TWinControl;
  void FontChanged();
  void DoMouseDown(TMessage& Message, TMouseButton Button, TShiftState Shift);
  void DoMouseUp(TMessage& Message, TMouseButton Button);

  TWndMethod FWindowProc;
  TNotifyEvent FOnClick, FOnDblClick, FOnResize;
  TMouseEvent FOnMouseDown, FOnMouseUp;
  TMouseMoveEvent FOnMouseMove;
  TContextPopupEvent FOnContextPopup;
  TPopupMenu* FPopupMenu = nullptr;
  TNotifyEvent FOnMouseEnter, FOnMouseLeave;
  TStartDockEvent FOnStartDock;
  TStartDragEvent FOnStartDrag;
  TEndDragEvent FOnEndDock, FOnEndDrag;
  TDragOverEvent FOnDragOver;
  TDragDropEvent FOnDragDrop;
};

// ---------------------------------------------------------------------------
// TWinControl

// What CreateParams fills in for CreateWnd.
struct TCreateParams {
  UnicodeString Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  Integer X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent = 0;
  void* Param = nullptr;
  UINT WindowClassStyle = CS_DBLCLKS;
  HCURSOR WindowClassCursor = IDC_ARROW;
  UnicodeString WinClassName;
};

class TWinControl : public TControl {
  KESTRANE_CLASS(TWinControl, TControl)
  KESTRANE_MESSAGE_MAP()

 public:
  explicit TWinControl(TComponent* AOwner);
  // Frees the child controls and destroys the window.
  ~TWinControl() override;

  // --- Children (windowless ones first, each group in z-order back to front)
  Integer ControlCount() const { return Integer(FControls.size() + FWinControls.size()); }
  // EListError "List index out of bounds (%d)" outside 0..ControlCount-1.
  TControl* Controls(Integer AIndex) const;
  bool ContainsControl(const TControl* AControl) const;
  // The topmost visible, enabled child at a client point (windowed ones
  // only when AAllowWinControls).
  TControl* ControlAtPos(const TPoint& APos, bool AAllowDisabled, bool AAllowWinControls = false) const;
  virtual void InsertControl(TControl* AControl);
  virtual void RemoveControl(TControl* AControl);
  // Sends a message to every child.
  void Broadcast(TMessage& Message);
  void NotifyControls(UINT AMsg);

  // --- Window
  // Makes the window when there is none.
  HWND Handle();
  HWND WindowHandle() const { return FHandle; }
  bool HandleAllocated() const { return FHandle != 0; }
  void HandleNeeded();
  // A window outside this library that hosts the parentless control.
  HWND ParentWindow() const { return FParentWindow; }
  void SetParentWindow(HWND AValue);
  void SetParent(TWinControl* AParent) override;
  // Makes AControl (a child) visible on screen: the base shows this control
  // in its own parent.
  virtual void ShowControl(TControl* AControl);
  // Makes the window again (after a change of what CreateParams gives); the
  // children's windows are made again with it.
  void RecreateWnd();
  bool Showing() const override { return FShowing; }
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  TRect ClientRect() const override;
  TPoint ClientOrigin() const override;

  // --- Alignment
  void DisableAlign();
  void EnableAlign();
  bool AlignDisabled() const { return FAlignLevel != 0; }
  // Aligns the children again.
  void Realign();

  // --- Focus
  bool Focused() const;
  virtual bool CanFocus() const;
  virtual void SetFocus();

  void Invalidate() override;
  void Update() override;
  void BringToFront() override;
  void SendToBack() override;
  void DefaultHandler(TMessage& Message) override;
  void WndProc(TMessage& Message) override;
  void Loaded() override;
  // The child controls the root owns, in z-order (FormLoading.cpp).
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

  const TKeyEvent& OnKeyDown() const { return FOnKeyDown; }
  void SetOnKeyDown(TKeyEvent AValue) { FOnKeyDown = std::move(AValue); }
  const TKeyEvent& OnKeyUp() const { return FOnKeyUp; }
  void SetOnKeyUp(TKeyEvent AValue) { FOnKeyUp = std::move(AValue); }
  const TKeyPressEvent& OnKeyPress() const { return FOnKeyPress; }
  void SetOnKeyPress(TKeyPressEvent AValue) { FOnKeyPress = std::move(AValue); }

  // --- Focus order (ControlInput.cpp)
  // The position among the parent's windowed children when Tab moves the focus.
  Integer TabOrder() const;
  void SetTabOrder(Integer AValue);
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool AValue) { FTabStop = AValue; }
  // The next (or previous) focusable control with a tab stop inside this
  // one after CurControl, wrapping round; CheckTabStop false ignores tab
  // stops, CheckParent true keeps to CurControl's siblings.
  TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop, bool CheckParent);
  void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);
  // Focuses the first control in tab order.
  void SelectFirst();
  const TNotifyEvent& OnEnter() const { return FOnEnter; }
  void SetOnEnter(TNotifyEvent AValue) { FOnEnter = std::move(AValue); }
  const TNotifyEvent& OnExit() const { return FOnExit; }
  void SetOnExit(TNotifyEvent AValue) { FOnExit = std::move(AValue); }

  // --- Dock site (DragDock.cpp)
  bool DockSite() const { return FDockSite; }
  void SetDockSite(bool AValue);
  Integer DockClientCount() const { return Integer(FDockClients.size()); }
  TControl* DockClients(Integer AIndex) const;
  Integer VisibleDockClientCount() const;
  // Whether a drag of AClient may consider this site at all; the default
  // refuses a site for its only visible client (it would land where it is).
  virtual bool IsDockTargetFor(TControl* AClient);
  // Where the cursor makes this site a target (screen) and whether it takes
  // the client: the window inflated by 10 pixels, then OnGetSiteInfo.
  virtual void GetSiteInfo(TControl* Client, TRect& InfluenceRect, TPoint MousePos, bool& CanDock);
  virtual void DockOver(TDragDockObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
  virtual void DockDrop(TDragDockObject* Source, Integer X, Integer Y);
  // The old host is asked before its client docks elsewhere (NewTarget nil:
  // it floats); OnUnDock, then CM_UNDOCKCLIENT must answer 0.
  virtual bool DoUnDock(TWinControl* NewTarget, TControl* Client);
  const TDockOverEvent& OnDockOver() const { return FOnDockOver; }
  void SetOnDockOver(TDockOverEvent AValue) { FOnDockOver = std::move(AValue); }
  const TDockDropEvent& OnDockDrop() const { return FOnDockDrop; }
  void SetOnDockDrop(TDockDropEvent AValue) { FOnDockDrop = std::move(AValue); }
  const TUnDockEvent& OnUnDock() const { return FOnUnDock; }
  void SetOnUnDock(TUnDockEvent AValue) { FOnUnDock = std::move(AValue); }
  const TGetSiteInfoEvent& OnGetSiteInfo() const { return FOnGetSiteInfo; }
  void SetOnGetSiteInfo(TGetSiteInfoEvent AValue) { FOnGetSiteInfo = std::move(AValue); }

 protected:
  friend struct TDragLoop;
  friend struct TControlInput;
  virtual void DoEnter();
  virtual void DoExit();
  virtual void DoDockOver(TDragDockObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
  // The client is docked here: the default makes this control its parent.
  virtual void DoAddDockClient(TControl* Client, const TRect& ARect);
  // The client docked elsewhere (already re-parented there).
  virtual void DoRemoveDockClient(TControl* Client);
  void CMDockClient(TMessage& Message);
  void CMUnDockClient(TMessage& Message);
  void CMDockNotification(TMessage& Message);
  void CMDragWin(TMessage& Message);
  void CMEnter(TMessage& Message);
  void CMExit(TMessage& Message);
  void CNKeyDown(TMessage& Message);

 protected:
  virtual void CreateParams(TCreateParams& Params);
  virtual void CreateWnd();
  virtual void DestroyWnd();
  virtual void CreateHandle();
  void DestroyHandle();
  // Whether a control without parent shows (a hosted control, a form).
  virtual bool CanShowWithoutParent() const { return FParentWindow != 0; }
  // Visible, and so are the parents up to one that can show without parent.
  bool ShouldShow() const;
  // Shows or hides the window to match Visible and the parents, making it
  // first when needed, then the children.
  void UpdateShowing();
  void UpdateControlState() { UpdateShowing(); }
  // Reads the bounds back from the window after it moved.
  void UpdateBounds();

  // Aligns the children inside ARect (the client rectangle after
  // AdjustClientRect); AControl is the child that asked, when one did.
  virtual void AlignControls(TControl* AControl, TRect& ARect);
  virtual void AdjustClientRect(TRect& ARect) { (void)ARect; }
  void AlignControl(TControl* AControl);
  // For alCustom children.
  virtual void CustomAlignPosition(TControl* AControl, Integer& ANewLeft, Integer& ANewTop, Integer& ANewWidth,
                                   Integer& ANewHeight, TRect& AAlignRect);
  virtual bool CustomAlignInsertBefore(TControl* AC1, TControl* AC2) {
    (void)AC1, (void)AC2;
    return false;
  }

  // Painting: WM_PAINT -> PaintHandler -> PaintWindow, then the windowless children.
  void PaintHandler(TMessage& Message);
  virtual void PaintWindow(HDC DC);
  void PaintControls(HDC DC, TControl* AFirst);

  virtual void KeyDown(WORD& Key, TShiftState Shift);
  virtual void KeyUp(WORD& Key, TShiftState Shift);
  virtual void KeyPress(WideChar& Key);

  void WMPaint(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);
  void WMWindowPosChanged(TMessage& Message);
  void WMSize(TMessage& Message);
  void WMSetCursor(TMessage& Message);
  void WMNCDestroy(TMessage& Message);
  void WMContextMenu(TMessage& Message);
  void WMSetFocus(TMessage& Message);
  void WMKeyDown(TMessage& Message);
  void WMSysKeyDown(TMessage& Message);
  void WMKeyUp(TMessage& Message);
  void WMChar(TMessage& Message);
  void CMVisibleChanged(TMessage& Message);
  void CMShowingChanged(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMColorChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMRecreateWnd(TMessage& Message);

  HWND FHandle = 0;
  bool FShowing = false;

 private:
  friend class TControl;
  bool IsControlMouseMsg(TMessage& Message);
  void DoAlign(TAlign AAlign, TControl* AControl, TRect& ARect);

  std::vector<TControl*> FControls;
  std::vector<TWinControl*> FWinControls;
  HWND FParentWindow = 0;
  Integer FAlignLevel = 0;
  TKeyEvent FOnKeyDown, FOnKeyUp;
  TKeyPressEvent FOnKeyPress;
  TNotifyEvent FOnEnter, FOnExit;
  bool FTabStop = false;
  Integer FTabOrder = -1;
  bool FDockSite = false;
  std::vector<TControl*> FDockClients;
  TDockOverEvent FOnDockOver;
  TDockDropEvent FOnDockDrop;
  TUnDockEvent FOnUnDock;
  TGetSiteInfoEvent FOnGetSiteInfo;
};

// The control whose window this is; nullptr for another window.
TWinControl* FindControl(HWND AHandle);

// The control the mouse is over (CM_MOUSEENTER was its last), nil when none.
TControl* MouseControl();
// The site that detaches a control from its host without floating it.
TWinControl* NullDockSite();

// ---------------------------------------------------------------------------
// What the layers above add to every control. The controls call these slots;
// the units of forms, the screen and menus fill them while the program starts
// (a registration object in each unit), never on first use, so a control
// behaves the same before and after the first form or menu exists. A slot
// stays empty only when its unit is not linked into the program, and then
// nothing the slot would serve can exist either.

// The form layer's part in focus and keys (Forms.cpp) and the screen's cursor
// (Screen.cpp).
struct TFormHooks {
  // A windowed control's window got the focus.
  void (*ControlFocused)(TWinControl* AControl) = nullptr;
  // The control is hidden, disabled or going away (ARemoving) and gives up the focus.
  void (*RemoveFocus)(TWinControl* AControl, bool ARemoving) = nullptr;
  // A key message for AControl goes to its form first; true: the form ate it.
  bool (*PreviewKey)(TWinControl* AControl, TMessage& Message) = nullptr;
  // A cursor set for the whole screen (crDefault: none).
  TCursor (*ScreenCursor)() = nullptr;
  // AControl's form makes it its active control; false when it has no form.
  bool (*ActivateControl)(TWinControl* AControl) = nullptr;
  // A message for a control being designed goes to its form's designer;
  // true when the designer took it.
  bool (*DesignMessage)(TControl* AControl, TMessage& Message) = nullptr;
};
TFormHooks& FormHooks();

// The menus' part in keys and context requests (Menus.cpp).
struct TMenuHooks {
  // The popup menu as the component it is (the controls know only its name).
  TComponent* (*Component)(TPopupMenu* AMenu) = nullptr;
  // Sees the key messages of every windowed control first (an open menu
  // takes them all); true eats the message.
  bool (*KeyFilter)(TMessage& Message) = nullptr;
  // A key-down that is a short cut of a popup menu of AControl or its
  // parents, or of its form's main menu, runs it; true when used.
  bool (*ShortCut)(TWinControl* AControl, TMessage& Message) = nullptr;
  // Opens AMenu for AControl at the screen point (-1, -1: by key, at the
  // control) unless the menu does not pop up by itself; true when opened.
  bool (*ContextPopup)(TPopupMenu* AMenu, TControl* AControl, TPoint AScreenPos) = nullptr;
};
TMenuHooks& MenuHooks();

// The control holding the mouse capture (a windowless one through its parent's window).
TControl* GetCaptureControl();
void SetCaptureControl(TControl* AControl);

// ---------------------------------------------------------------------------
// Canvas on a control: on demand a DC of the control's window (a windowless
// control's part of its parent's window), or the paint DC while painting.

class TControlCanvas : public TCanvas {
  KESTRANE_CLASS(TControlCanvas, TCanvas)

 public:
  TControlCanvas() = default;
  ~TControlCanvas() override;
  TControl* Control() const { return FControl; }
  void SetControl(TControl* AControl);
  // Gives back a DC this canvas took itself.
  void FreeHandle();

 protected:
  void CreateHandle() override;

 private:
  TControl* FControl = nullptr;
  HDC FDeviceContext = 0;
  HWND FWindowHandle = 0;
};

// A windowed control that paints itself on its canvas.
class TCustomControl : public TWinControl {
  KESTRANE_CLASS(TCustomControl, TWinControl)

 public:
  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;
  TCanvas* Canvas() const;

 protected:
  virtual void Paint() {}
  void PaintWindow(HDC DC) override;

 private:
  std::unique_ptr<TControlCanvas> FCanvas;
};

// A windowless control that paints itself on its parent's window.
class TGraphicControl : public TControl {
  KESTRANE_CLASS(TGraphicControl, TControl)
  KESTRANE_MESSAGE_MAP()

 public:
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;
  TCanvas* Canvas() const;

 protected:
  virtual void Paint() {}
  void WMPaint(TMessage& Message);

 private:
  std::unique_ptr<TControlCanvas> FCanvas;
};

}  // namespace kestrane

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
};

// The control whose window this is; nullptr for another window.
TWinControl* FindControl(HWND AHandle);

// Set by the menus while one is open: it sees the key messages of every
// windowed control first; true eats the message.
extern bool (*MenuKeyFilter)(TMessage& Message);

// The form layer's part in focus, keys and cursors (set by Forms).
struct TFormHooks {
  // A windowed control's window got the focus.
  void (*ControlFocused)(TWinControl* AControl) = nullptr;
  // The control is hidden, disabled or going away (ARemoving) and gives up the focus.
  void (*RemoveFocus)(TWinControl* AControl, bool ARemoving) = nullptr;
  // A key message for AControl goes to its form first; true: the form ate it.
  bool (*PreviewKey)(TWinControl* AControl, TMessage& Message) = nullptr;
  // A cursor set for the whole screen (crDefault: none).
  TCursor (*ScreenCursor)() = nullptr;
};
TFormHooks& FormHooks();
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

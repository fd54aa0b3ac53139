#pragma once
// Forms (the application object is in Application.h, the screen in Screen.h).
//
// TCustomForm is a top-level window with a frame and caption it draws itself
// in the active theme's colours, caption buttons, the window system's move
// and size loop reached through its hit-test codes, and the form's part in
// focus: it keeps its ActiveControl and sends CM_EXIT / CM_ENTER along the
// ancestor chains when the focus moves between its controls. A form with a
// parent (docked) is a plain windowed control without frame.
//
// Forms made with new call AfterConstruction themselves (OnCreate), as
// TApplication::CreateForm does; OnDestroy fires from BeforeDestruction, which
// Release, the application and the form's own destructor call (once). A
// derived form whose OnDestroy uses its own members calls BeforeDestruction
// first thing in its destructor.

#include <functional>
#include <memory>
#include <vector>

#include "platform/vcl/Controls.h"

namespace kestrane {

class TCustomForm;
class TMainMenu;
class TMenuBar;
class TMonitor;

enum TBorderIcon : uint8_t { biSystemMenu, biMinimize, biMaximize, biHelp };
KESTRANE_ENUM_INFO(TBorderIcon, biSystemMenu, biMinimize, biMaximize, biHelp)
using TBorderIcons = TSet<TBorderIcon>;

enum TFormStyle : uint8_t { fsNormal, fsStayOnTop };
KESTRANE_ENUM_INFO(TFormStyle, fsNormal, fsStayOnTop)

enum TWindowState : uint8_t { wsNormal, wsMinimized, wsMaximized };
KESTRANE_ENUM_INFO(TWindowState, wsNormal, wsMinimized, wsMaximized)

enum TPosition : uint8_t {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};
KESTRANE_ENUM_INFO(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
                   poDesktopCenter, poMainFormCenter, poOwnerFormCenter)

enum TDefaultMonitor : uint8_t { dmDesktop, dmPrimary, dmMainForm, dmActiveForm };
KESTRANE_ENUM_INFO(TDefaultMonitor, dmDesktop, dmPrimary, dmMainForm, dmActiveForm)

enum TCloseAction : uint8_t { caNone, caHide, caFree, caMinimize };
KESTRANE_ENUM_INFO(TCloseAction, caNone, caHide, caFree, caMinimize)

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// The form designer of a form being designed (a design environment, or a
// test standing in for one); a running program has none.
class IDesignerHook {
 public:
  virtual ~IDesignerHook() = default;
  // Something of the form changed.
  virtual void Modified() = 0;
  // A message for a control being designed: true when the designer took it
  // (the control does not see it).
  virtual bool IsDesignMsg(TControl* Sender, TMessage& Message) = 0;
};

// The form a control belongs to: the outermost form among its parents
// (itself when it is one); nullptr when none.
TCustomForm* GetParentForm(const TControl* AControl);

// ---------------------------------------------------------------------------
// TCustomForm

class TCustomForm : public TWinControl {
  KESTRANE_CLASS(TCustomForm, TWinControl)
  KESTRANE_MESSAGE_MAP()

 public:
  // A form without a form description; hidden until shown.
  explicit TCustomForm(TComponent* AOwner);

  // --- Descriptions (FormLoading.cpp)
  // While the form is read, the client size waits for Loaded, as the menu
  // (a reference, set after everything is read) takes its strip first.
  void SetClientWidth(Integer AValue);
  void SetClientHeight(Integer AValue);
  void Loaded() override;
  // Controls (without the menu bar), then the other components it owns.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  ~TCustomForm() override;

  // OnCreate, once.
  virtual void AfterConstruction();
  // OnDestroy, once.
  virtual void BeforeDestruction();

  // --- Frame
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle AValue);
  TBorderIcons BorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons AValue);
  TFormStyle FormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle AValue);
  TWindowState WindowState() const { return FWindowState; }
  void SetWindowState(TWindowState AValue);
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition AValue) { FPosition = AValue; }
  TDefaultMonitor DefaultMonitor() const { return FDefaultMonitor; }
  void SetDefaultMonitor(TDefaultMonitor AValue) { FDefaultMonitor = AValue; }
  bool AutoScroll() const { return FAutoScroll; }
  void SetAutoScroll(bool AValue) { FAutoScroll = AValue; }
  // Window rectangle (screen) the form goes back to from maximized.
  TRect RestoredBounds() const { return FRestoreBounds; }
  // Frame widths around the client area for the current border (window coordinates).
  TRect FrameMetrics() const;
  // The caption bar and each caption button in window coordinates (empty when absent).
  TRect CaptionRect() const;
  TRect CaptionButtonRect(LRESULT AHitCode) const;
  // The hit-test code of a point in window coordinates.
  LRESULT FrameHitTest(const TPoint& APoint) const;

  // Below the menu bar when the form shows a main menu (window client
  // coordinates: Top is the bar's height), so ClientHeight is the height
  // without the bar.
  TRect ClientRect() const override;

  // --- Main menu
  // Shown in a bar the form makes and owns, placed at the top of the window
  // above every aligned control; nil hides the bar. The form's windowed
  // controls get the menu's short cuts.
  TMainMenu* Menu() const { return FMenu; }
  void SetMenu(TMainMenu* AValue);
  // The bar showing Menu; nil until a menu is set.
  TMenuBar* MenuBar() const { return FMenuBar; }

  // --- Showing and closing
  void Show();
  void Hide() { SetVisible(false); }
  void Close();
  virtual bool CloseQuery();
  // Frees the form once the messages now queued are handled (CM_RELEASE).
  void Release();
  // Shows the form modally and runs messages until ModalResult is set (a
  // handler, a timer); under a virtual clock the loop advances the clock to
  // the next timer. EInvalidOperation when the form is already visible or
  // disabled, or when nothing could ever end the loop.
  TModalResult ShowModal();
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult AValue) { FModalResult = AValue; }
  bool Modal() const { return FModal; }

  // --- Focus
  bool Active() const { return FActive; }
  TWinControl* ActiveControl() const { return FActiveControl; }
  // AControl must be a focusable control of this form ("Cannot focus a
  // disabled or invisible window", EInvalidOperation); nullptr leaves the
  // focus on the form itself.
  void SetActiveControl(TWinControl* AControl);
  // AControl (or the form) got the window focus: CM_EXIT up from the old
  // active control to the common ancestor, CM_ENTER down to the new one.
  virtual bool SetFocusedControl(TWinControl* AControl);
  // AControl is hidden, disabled or going (ARemoving): the focus leaves it.
  void DefocusControl(TWinControl* AControl, bool ARemoving);
  void FocusControl(TWinControl* AControl) { SetActiveControl(AControl); }
  bool KeyPreview() const { return FKeyPreview; }
  void SetKeyPreview(bool AValue) { FKeyPreview = AValue; }
  void SetFocus() override;

  // --- Events
  const TNotifyEvent& OnCreate() const { return FOnCreate; }
  void SetOnCreate(TNotifyEvent AValue) { FOnCreate = std::move(AValue); }
  const TNotifyEvent& OnDestroy() const { return FOnDestroy; }
  void SetOnDestroy(TNotifyEvent AValue) { FOnDestroy = std::move(AValue); }
  const TNotifyEvent& OnShow() const { return FOnShow; }
  void SetOnShow(TNotifyEvent AValue) { FOnShow = std::move(AValue); }
  const TNotifyEvent& OnHide() const { return FOnHide; }
  void SetOnHide(TNotifyEvent AValue) { FOnHide = std::move(AValue); }
  const TCloseEvent& OnClose() const { return FOnClose; }
  void SetOnClose(TCloseEvent AValue) { FOnClose = std::move(AValue); }
  const TCloseQueryEvent& OnCloseQuery() const { return FOnCloseQuery; }
  void SetOnCloseQuery(TCloseQueryEvent AValue) { FOnCloseQuery = std::move(AValue); }
  const TNotifyEvent& OnActivate() const { return FOnActivate; }
  void SetOnActivate(TNotifyEvent AValue) { FOnActivate = std::move(AValue); }
  const TNotifyEvent& OnDeactivate() const { return FOnDeactivate; }
  void SetOnDeactivate(TNotifyEvent AValue) { FOnDeactivate = std::move(AValue); }

  // --- Design time (FormCanvas.cpp)
  // Not owned; nil in a running program.
  IDesignerHook* Designer() const { return FDesigner; }
  void SetDesigner(IDesignerHook* AValue) { FDesigner = AValue; }

  // --- Painting the client area (FormCanvas.cpp)
  // A canvas on the form's client area; while painting, the paint DC.
  TCanvas* Canvas() const;
  const TNotifyEvent& OnPaint() const { return FOnPaint; }
  void SetOnPaint(TNotifyEvent AValue) { FOnPaint = std::move(AValue); }

 protected:
  friend struct TFormFocus;
  // Paints the client area after the background: OnPaint.
  virtual void Paint();
  void PaintWindow(HDC DC) override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  bool CanShowWithoutParent() const override { return true; }
  virtual void DoCreate();
  virtual void DoDestroy();
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& Action);
  virtual void Activate();
  virtual void Deactivate();
  // Draws the frame and caption on a DC of the whole window.
  virtual void PaintFrame(HDC DC);
  void AlignControls(TControl* AControl, TRect& ARect) override;
  void Notification(TComponent* AComponent, TOperation AOperation) override;

  void WMNCCalcSize(TMessage& Message);
  void WMNCHitTest(TMessage& Message);
  void WMNCPaint(TMessage& Message);
  void WMNCActivate(TMessage& Message);
  void WMNCLButtonDown(TMessage& Message);
  void WMNCLButtonUp(TMessage& Message);
  void WMNCLButtonDblClk(TMessage& Message);
  void WMGetMinMaxInfo(TMessage& Message);
  void WMActivate(TMessage& Message);
  void WMClose(TMessage& Message);
  void WMSysCommand(TMessage& Message);
  void WMDisplayChange(TMessage& Message);
  void WMSetText(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);
  void CMStyleChanged(TMessage& Message);
  void CMShowingChanged(TMessage& Message);
  void CMRelease(TMessage& Message);
  void CMActivate(TMessage& Message);
  void CMDeactivate(TMessage& Message);

  TModalResult FModalResult = mrNone;

 private:
  friend class TApplication;
  bool IsFramed() const { return FBorderStyle != bsNone && !Parent(); }
  bool IsToolWindow() const { return FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin; }
  bool IsSizeable() const { return FBorderStyle == bsSizeable || FBorderStyle == bsSizeToolWin; }
  void FrameChanged();
  void ApplyPosition();
  void ApplyWindowState();
  void CloseModal();
  bool PreviewKey(TMessage& Message);
  // The height of the strip the menu bar takes; 0 without a menu.
  Integer MenuHeight() const;

  TFormBorderStyle FBorderStyle = bsSizeable;
  TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
  TFormStyle FFormStyle = fsNormal;
  TWindowState FWindowState = wsNormal;
  TPosition FPosition = poDefaultPosOnly;
  TDefaultMonitor FDefaultMonitor = dmActiveForm;
  bool FAutoScroll = true;
  bool FKeyPreview = false;
  bool FActive = false;
  bool FFrameActive = false;
  bool FModal = false;
  bool FPositioned = false;
  bool FCreated = false;
  bool FDestroyed = false;
  LRESULT FPressedButton = HTNOWHERE;
  TRect FRestoreBounds;
  TWinControl* FActiveControl = nullptr;
  TWinControl* FFocusedControl = nullptr;
  TMainMenu* FMenu = nullptr;
  TMenuBar* FMenuBar = nullptr;
  Integer FLoadingClientWidth = -1, FLoadingClientHeight = -1;
  TNotifyEvent FOnCreate, FOnDestroy, FOnShow, FOnHide, FOnActivate, FOnDeactivate;
  TCloseEvent FOnClose;
  TCloseQueryEvent FOnCloseQuery;
  TNotifyEvent FOnPaint;
  mutable std::unique_ptr<TControlCanvas> FCanvas;
  IDesignerHook* FDesigner = nullptr;
  // DoShow showed the window without activating it (SW_SHOWNOACTIVATE).
  bool FShownNoActivate = false;
};

class TForm : public TCustomForm {
  KESTRANE_CLASS(TForm, TCustomForm)

 public:
  explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
};

}  // namespace kestrane

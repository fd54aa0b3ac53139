#pragma once
// Floating forms: the top-level window a panel lives in when it is dropped
// outside every site or a layout says so. The form holds one floating site
// that fills its content area; its look (tool panel, group, document) and
// frame (a system frame or one drawn from the dock style, with glows) follow
// what it holds. A form frees itself when its last panel leaves.
//
// Watch for: UpdateForm runs from many places (resize, panel changes) and
// guards itself against re-entry; the form is released, never deleted, from
// inside the site's own notifications.

#include <array>
#include <memory>

#include "docking/Animator.h"
#include "docking/QZTDckSite.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Themes.h"

namespace kestrane {

class TQZTFloatingForm;
class TFloatingSite;
class TGlow;

// The dock manager's part of floating forms; its unit fills these slots.
// Empty slots answer as a form without a manager does.
struct TQZTFloatManagerHooks {
  // The first manager of the process-wide list whose DoAttachFloatingSite
  // answers true for ASite, or nil.
  TComponent* (*AttachingManager)(TQZTDockSite* ASite) = nullptr;
  void (*DoCreateFloatingSite)(TComponent* AManager, TQZTDockSite* ASite) = nullptr;
  void (*DoDestroyFloatingSite)(TComponent* AManager, TQZTDockSite* ASite) = nullptr;
  // The caption buttons the manager allows on floating forms.
  TQZTPanelBtnKinds (*FloatFormButtons)(TComponent* AManager) = nullptr;
};
TQZTFloatManagerHooks& FloatManagerHooks();

// The site of a floating form.
class TFloatingSite : public TQZTDockSite {
  KESTRANE_CLASS(TFloatingSite, TQZTDockSite)

 public:
  explicit TFloatingSite(TComponent* AOwner) : TQZTDockSite(AOwner) {}

  TQZTFloatingForm* Form() const { return FForm; }

  bool IsFloating() override { return true; }
  bool IsDocumentForm() override;
  TCustomForm* GetFloatingForm() override;
  void PanelsChanged() override;
  bool IsTransparentPoint(TPoint APoint) override;
  bool PanelHasHeader(TQZTDockPanel* APanel) override;
  TQZTPanelBtnKinds GetPanelButtons(TQZTDockPanel* APanel) override;
  void PanelButtonClick(TQZTDockPanel* APanel, TQZTPanelBtnKind AButton) override;

  // The form kind and the panel it represents (nil for a group).
  TQZTFloatFormKind GetFormKind(TQZTDockPanel*& APanel);
  // Adds or removes pbMaximize and pbClose; pbMenu and pbPin stay as they are.
  void GetHeaderBtns(TQZTPanelBtnKinds& AButtons);
  bool HeaderBtnClick(TQZTPanelBtnKind ABtn);
  // The site holds exactly one visible panel.
  bool FormHeaderDrag(TQZTDockPanel*& APanel);
  bool AllowClose();
  bool AllowMaximize();

 private:
  friend class TQZTFloatingForm;
  TQZTFloatingForm* FForm = nullptr;
};

class TQZTFloatingForm : public TCustomForm, public TZOrderWindow {
  KESTRANE_CLASS(TQZTFloatingForm, TCustomForm)
  KESTRANE_MESSAGE_MAP()

 public:
  // The manager is the first one that attaches a new floating site, or nil.
  explicit TQZTFloatingForm(TComponent* AOwner);
  // Bound to AManager (nil: none); what the manager makes for a layout load.
  TQZTFloatingForm(TComponent* AOwner, TComponent* AManager);
  ~TQZTFloatingForm() override;

  // Serves the form under an active look-and-feel theme: with the custom
  // frame the form's own hit test answers.
  class TStyleHook : public TFormStyleHook {
    KESTRANE_CLASS(TStyleHook, TFormStyleHook)
   public:
    explicit TStyleHook(TControl* AControl) : TFormStyleHook(AControl) {}
    void WndProc(TMessage& Message) override;
  };

  TFloatingSite* Site() const { return FSite; }
  bool IsEmpty() const { return FSite->PanelCount() == 0; }
  bool IsDragging() const { return FState & kDragging; }
  bool IsAccepted() const { return FState & kAccepted; }
  bool IsTopmost() const;
  TQZTFloatFormKind Kind() const { return FKind; }
  TQZTDockPanel* SinglePanel() const { return FSinglePanel; }
  TRect Header() const { return FHeader; }
  TRect Content() const { return FContent; }
  TQZTPanelBtnKinds Buttons() const { return FButtons; }
  const TQZTButtonsData& ButtonsData() const { return FButtonsData; }
  TPoint DragStart() const { return FDragStart; }
  bool RgnSet() const { return FRgnSet; }
  // The glow of a side (alLeft, alTop, alRight, alBottom); nil without a window.
  TGlow* Glow(TAlign ASide) const { return FGlows[ASide].get(); }
  // The frame element of the current kind.
  TQZTFloatFrameBase* FrameElem() const;
  bool CustomFrame() const;

  // The minimum tracking size, as the form answers WM_GETMINMAXINFO to a
  // zeroed record (what border resizing and a layout load keep to).
  TPoint MinTrackSize();

  bool CloseQuery() override;
  void ActivateOnNextShow() { FState |= kActivateOnShow; }
  void SetDraggingMode(bool ADragging, bool AAccepted);
  void CheckEmpty();
  void UpdateForm();
  void UpdateRegion();
  // Moves the form so that its caption stays on its monitor's work area: its
  // whole height and a grab width of it, as desktops keep a dropped window.
  void KeepCaptionOnWorkArea();
  // Places and shows or hides the glows; AForce repaints them.
  void UpdateGlows(bool AForce);

  // TZOrderWindow: a floating form is never moved by the keeper.
  HWND ZOrderHandle() const override { return WindowHandle(); }
  TZOrderKind ZOrderKind() const override { return zkOther; }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void AdjustClientRect(TRect& ARect) override { ARect = FContent; }
  void DoAddDockClient(TControl* Client, const TRect& ARect) override;
  void Paint() override;
  void Resize() override;
  void DoClose(TCloseAction& Action) override;
  void DoShow() override;
  void VisibleChanging() override;

  void WMNCHitTest(TMessage& Message);
  void WMNCLButtonDown(TMessage& Message);
  void WMNCLButtonDblClk(TMessage& Message);
  void WMNCRButtonDown(TMessage& Message);
  void WMRButtonUp(TMessage& Message);
  void WMCancelMode(TMessage& Message);
  void WMLButtonDown(TMessage& Message);
  void WMLButtonUp(TMessage& Message);
  void WMHover(TMessage& Message);
  void WMActivate(TMessage& Message);
  void WMMove(TMessage& Message);
  void WMSize(TMessage& Message);
  void WMWindowPosChanged(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);
  void WMGetMinMaxInfo(TMessage& Message);
  void CMShowingChanged(TMessage& Message);

 private:
  enum : uint8_t {
    kDragging = 1,
    kAccepted = 2,
    kRightPending = 4,
    kActivateOnShow = 8,
    kUpdating = 16,
  };
  void Init(TComponent* AManager);
  void UpdateHotButton(bool ADown, bool AUp);
  void InvalidateButton(TQZTPanelBtnKind AKind);
  // The caption rectangle the hit test uses (client coordinates).
  TRect CaptionArea();
  void LayoutChanged();
  bool HitsCaption(TPoint AScreen);

  uint8_t FState = 0;
  TFloatingSite* FSite = nullptr;
  TQZTFloatFormKind FKind = ffGroup;
  TQZTDockPanel* FSinglePanel = nullptr;
  TRect FHeader;
  TQZTPanelBtnKinds FButtons;
  TQZTButtonsData FButtonsData;
  std::array<std::unique_ptr<TGlow>, 7> FGlows;
  TRect FContent;
  bool FRgnSet = false;
  TPoint FDragStart;
  bool FTimerOn = false;
  // Expires when the form is freed (a click may close it).
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// A new floating form of AClass (TQZTFloatingForm or a descendant), owned by
// the application, at ABounds with AControl docked filling its site. With
// AActivateOnShow the form is shown the activating way.
TQZTFloatingForm* NewFloatingForm(TClass AClass, TControl* AControl, const TRect& ABounds, bool AActivateOnShow);

}  // namespace kestrane

#pragma once
// The dock panel: a window with a header (caption, image, buttons) above a
// content area holding at most one client control, living in a zone of a
// dock site. It paints with its site's dock style, tracks whether the focus
// is inside it, runs the header buttons on a 50 ms hover timer and closes
// through a query, an event and one of three actions.
//
// Also the routines panels, sites and floating forms share: the default
// element set, the caption rule for docked controls, the active-state hook,
// the single-visible-panel test and the binding of sites to a manager.
//
// Watch for: a panel never frees itself inside its own event (caFree posts
// CM_RELEASE); anything that runs a site's layout pass may end in OnChange,
// where a program may free panels.

#include <memory>

#include "core/intfQZTBase.h"
#include "docking/QZTDckZones.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"

namespace kestrane {

class TDockingRect;
class TQZTDockSite;
class TQZTDockPanel;

enum TQZTDockPanelStateItem : uint8_t {
  psDesignDragPending,
  psDesignDrag,
  psBeginAutoDragCalled,
  psUpdatingColors,
  psUpdatingParentFont
};
using TQZTDockPanelState = TSet<TQZTDockPanelStateItem>;

enum TQZTDockPanelHdrImage : uint8_t { hiDefault, hiShow, hiHide };
KESTRANE_ENUM_INFO(TQZTDockPanelHdrImage, hiDefault, hiShow, hiHide)

enum TQZTDockClientKind : uint8_t { dkTool, dkDocument };
KESTRANE_ENUM_INFO(TQZTDockClientKind, dkTool, dkDocument)

// caNone .. caFree of TCloseAction.
using TQZTockPanelCloseAction = TCloseAction;
using TQZTockPanelClose = std::function<void(TObject* Sender, TQZTockPanelCloseAction& CloseAction)>;
using TQZTockPanelCloseQuery = std::function<void(TObject* Sender, bool& CanClose)>;
using TQZTDockPanelClick = std::function<void(TObject* Sender, bool& AHandled)>;

using TQZTAboutVar = UnicodeString;

// An image list as the zone tree draws tabs from it.
class TQZTImageListAdapter : public TQZTZoneImages {
 public:
  explicit TQZTImageListAdapter(TCustomImageList* AList) : FList(AList) {}
  TCustomImageList* List() const { return FList; }
  void SetList(TCustomImageList* AList) { FList = AList; }
  Integer Width() override { return FList ? FList->Width() : 0; }
  Integer Height() override { return FList ? FList->Height() : 0; }
  Integer Count() override { return FList ? FList->Count() : 0; }
  void Draw(TCanvas* ACanvas, Integer X, Integer Y, Integer AIndex, bool AEnabled) override {
    if (FList) FList->Draw(ACanvas, X, Y, AIndex, AEnabled);
  }

 private:
  TCustomImageList* FList;
};

// --- The dock manager's part ------------------------------------------------------------
// Sites and panels reach the manager only through these slots (the docking
// units do not depend on it), which its unit fills when it is linked in. Empty slots answer as a
// site without a manager does.
struct TQZTManagerHooks {
  // AComponent is a dock manager.
  bool (*IsManager)(TComponent* AComponent) = nullptr;
  // The manager's element set.
  TQZTDockElems* (*Elems)(TComponent* AManager) = nullptr;
  // A managed site's layout changed.
  void (*LayoutChange)(TComponent* AManager, TQZTDockSite* ASite) = nullptr;
  bool (*UseTabbedDocs)(TComponent* AManager) = nullptr;
  bool (*ScrollDocTabs)(TComponent* AManager) = nullptr;
  TQZTDockClientKind (*GetClientKind)(TComponent* AManager, TControl* AClient) = nullptr;
};
TQZTManagerHooks& ManagerHooks();

// The element set of a manager (nil: the process-wide default set, bound
// to the default style and made on first use).
TQZTDockElems* DockElemsOf(TComponent* AManager);
// Frees the default set (at shutdown, or between tests after the styles go).
void FreeDefaultDockElems();
// "" for nil; the whole text of a panel or a form; for another control its
// text up to the first line break.
UnicodeString GetControlCaption(TControl* AControl);
// Counted: the first call with true hooks the thread, the last with false unhooks.
void InstallActiveStateHook(bool AInstall);
// Tells the designer of the control's form that the form changed (only at
// design time, not while loading or updating).
void DesignerModified(TControl* AControl);
// For a floating site only: the one panel with PanelVisible; APanel is nil
// and the answer false when there is none or more than one.
bool GetSingleVisiblePanel(TQZTDockSite* ASite, TQZTDockPanel*& APanel);
// Binds the owner's sites without a manager to its only manager, when
// AComponent is one of those sites or that manager.
void AutoAssignManager(TComponent* AComponent);

// Optional design-time hooks a design environment may set: whether a
// point (client) of a panel is header, and that a control was selected.
extern bool (*DesignHeaderHitHook)(TQZTDockPanel* APanel, TPoint APoint);
extern void (*DesignSelectedHook)(TControl* AControl);

// --- The panel --------------------------------------------------------------------------

class TQZTDockPanel : public TCustomControl, public virtual IQZTComponent {
  KESTRANE_CLASS(TQZTDockPanel, TCustomControl)
  KESTRANE_INTERFACES(IQZTComponent)
  KESTRANE_MESSAGE_MAP()

 public:
  explicit TQZTDockPanel(TComponent* AOwner);
  ~TQZTDockPanel() override;

  TQZTPackage getQZTPackage() override { return pkgDocking; }

  // --- Published
  const TQZTAboutVar& About() const { return FAbout; }
  void SetAbout(const TQZTAboutVar&) {}
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* AValue);
  TImageIndex ImageIndex() const { return FImageIndex; }
  void SetImageIndex(TImageIndex AValue);
  TQZTDockClientKind ClientKind() const { return FClientKind; }
  void SetClientKind(TQZTDockClientKind AValue) { FClientKind = AValue; }
  bool PanelVisible() const { return FPanelVisible; }
  void SetPanelVisible(bool AValue);
  bool ShowHeader() const { return FShowHeader; }
  void SetShowHeader(bool AValue);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle AValue);
  TQZTPanelBtnKinds Buttons() const { return FButtons; }
  void SetButtons(TQZTPanelBtnKinds AValue);
  TQZTDockPanelHdrImage ShowHeaderImage() const { return FShowHeaderImage; }
  void SetShowHeaderImage(TQZTDockPanelHdrImage AValue);
  TPopupMenu* HeaderMenu() const { return FHeaderMenu; }
  void SetHeaderMenu(TPopupMenu* AValue);
  bool DefaultColor() const { return FDefaultColor; }
  void SetDefaultColor(bool AValue);
  bool DefaultFontColor() const { return FDefaultFontColor; }
  void SetDefaultFontColor(bool AValue);
  bool IsColorStored() const { return !ParentColor() && !FDefaultColor; }

  const TContextPopupEvent& OnHeaderPopup() const { return FOnHeaderPopup; }
  void SetOnHeaderPopup(TContextPopupEvent AValue) { FOnHeaderPopup = std::move(AValue); }
  const TNotifyEvent& OnShow() const { return FOnShow; }
  void SetOnShow(TNotifyEvent AValue) { FOnShow = std::move(AValue); }
  const TNotifyEvent& OnHide() const { return FOnHide; }
  void SetOnHide(TNotifyEvent AValue) { FOnHide = std::move(AValue); }
  const TQZTockPanelClose& OnClose() const { return FOnClose; }
  void SetOnClose(TQZTockPanelClose AValue) { FOnClose = std::move(AValue); }
  const TQZTockPanelCloseQuery& OnCloseQuery() const { return FOnCloseQuery; }
  void SetOnCloseQuery(TQZTockPanelCloseQuery AValue) { FOnCloseQuery = std::move(AValue); }
  const TQZTDockPanelClick& OnHeaderDblClick() const { return FOnHeaderDblClick; }
  void SetOnHeaderDblClick(TQZTDockPanelClick AValue) { FOnHeaderDblClick = std::move(AValue); }

  // --- Public surface
  TQZTDockSite* Site() const { return FSite; }
  TQZTDockSite* LoadingSite() const { return FLoadingSite; }
  void SetLoadingSite(TQZTDockSite* ASite);
  TQZTDockZone* Zone() const { return FZone; }
  TControl* ClientControl() const { return FClientControl; }
  void SetClientControl(TControl* AValue) { FClientControl = AValue; }
  // The control a drag moves: the client control, else the panel.
  TControl* DragControl() { return FClientControl ? FClientControl : this; }
  bool OnSiteShowing() const { return FOnSiteShowing; }
  TQZTDockPanelState State() const { return FState; }
  // Expires when the panel is freed.
  std::weak_ptr<bool> AliveToken() const { return FAlive; }
  bool HaveHeader() const { return FHaveHeader; }
  TRect HeaderArea() const { return FHeaderArea; }
  TRect ContentArea() const { return FContent; }
  TRect SplitterArea() const { return FSpltrArea; }
  TAlign SplitterSide() const { return FSpltrSide; }
  const TQZTButtonsData& ButtonsData() const { return FButtonsData; }

  virtual void Close();
  void Release();
  void Activate(bool AShowParentForm);
  void Deactivate();
  bool GetActive() const;
  bool Active() const { return GetActive(); }
  void UpdateLayout();
  void UpdateDesignDrag(TQZTDockSite* ASite, bool AMouseDown, bool AMouseUp, bool AImmediate, bool AUseCapture,
                        bool AUseCursor, TPoint APoint);
  void CancelDesignDrag(TQZTDockSite* ASite);
  // The preview of a running design-time drag (nil until one showed).
  TDockingRect* DesignDragRect() const { return FDsgDragRect.get(); }
  void SetSite(TQZTDockSite* ASite, TDockTask* ATask);
  void LeaveSite();
  void SetOnSiteShowing(bool AValue);
  bool PopupHeaderMenu(TPoint AMousePos);
  void RefreshActiveState();
  bool LastCheckActive() const { return FLastCheckActive; }
  void ShowControl(TControl* AControl) override;
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void Loaded() override;
  void SetParent(TWinControl* AParent) override;

  // The zone tree's view of this panel.
  IQZTZonePanel* ZonePanel() { return &FZoneLink; }
  static TQZTDockPanel* FromZonePanel(IQZTZonePanel* APanel);

 protected:
  virtual bool DoHeaderPopup(TPoint AMousePos);
  virtual bool DoHeaderDblClick();
  virtual void ActiveChanged() {}
  virtual TQZTockPanelCloseAction DoClose();
  virtual bool CloseQuery();

  void Notification(TComponent* AComponent, TOperation AOperation) override;
  void ReadState(TReader* Reader) override;
  void ConstrainedResize(Integer&, Integer&, Integer&, Integer&) override {}
  bool GetFloating() const override;
  void WndProc(TMessage& Message) override;
  void AdjustClientRect(TRect& ARect) override { ARect = FContent; }
  void AlignControls(TControl* AControl, TRect& ARect) override;
  void CreateHandle() override;
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void Click() override;
  void DblClick() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void Resize() override;
  void BeginAutoDrag() override;
  void DoStartDock(TDragObject*& DragObject) override;
  bool DesignWndProc(TMessage& Message) override;
  void Dock(TWinControl* NewDockSite, const TRect& ARect) override;

  void WMPaint(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);
  void WMNCHitTest(TMessage& Message);
  void WMSetCursor(TMessage& Message);
  void WMCancelMode(TMessage& Message);
  void WMWindowPosChanged(TMessage& Message);
  void WMContextMenu(TMessage& Message);
  void WMTimer(TMessage& Message);
  void CMEnter(TMessage& Message);
  void CMExit(TMessage& Message);
  void CMFloat(TMessage& Message);
  void CMTextChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMColorChanged(TMessage& Message);
  void CMParentColorChanged(TMessage& Message);
  void CMParentFontChanged(TMessage& Message);
  void CMRelease(TMessage& Message);

 private:
  friend class TQZTDockSite;
  friend class TQZTFloatingForm;
  // IQZTZonePanel for the zone tree; a member rather than a base, as the
  // tree's names (Caption, Images, Show, SetBounds) mean other things here.
  class TZoneLink : public IQZTZonePanel {
   public:
    explicit TZoneLink(TQZTDockPanel* AOwner) : P(AOwner) {}
    TQZTDockZone* Zone() override { return P->FZone; }
    void SetZone(TQZTDockZone* AZone) override;
    UnicodeString Caption() override { return P->Caption(); }
    bool PanelVisible() override { return P->FPanelVisible; }
    TQZTZoneImages* Images() override { return P->FImages ? &P->FImagesAdapter : nullptr; }
    Integer ImageIndex() override { return P->FImageIndex; }
    bool Active() override { return P->GetActive(); }
    bool DesignerHidden() override { return P->ControlState().Contains(csDesignerHide); }
    bool OnSiteShowing() override { return P->FOnSiteShowing; }
    void PlaceOnSite() override;
    void SetBounds(const TRect& ARect) override { P->SetBounds(ARect.Left, ARect.Top, ARect.Width(), ARect.Height()); }
    void SetOnSiteShowing(bool AValue) override { P->SetOnSiteShowing(AValue); }
    void BringToFront() override { P->BringToFront(); }
    void Activate(bool AShowParentForm) override { P->Activate(AShowParentForm); }
    void Show() override { P->TControl::Show(); }
    TQZTDockPanel* P;
  };

  TQZTDockSite* ReferenceSite() const { return FSite ? FSite : FLoadingSite; }
  TQZTDockElems* Elems() const;
  static TAlign SplitterSideOf(const TQZTDockZone* AZone);
  void InvalidateFrame(const TRect& AOldContent);
  // Repaints the panel when it gained or lost its zone since it was last
  // shown with or without one.
  void ShowZoneLook();
  void UpdateStyleColors();
  TColor GetStyleFontColor() const;
  void UpdateVisible();
  void UpdateHeaderButtons(bool ADown, bool AUp);
  void ResetHotButton();
  void UpdateCapture();
  void InvalidateButton(TQZTPanelBtnKind AKind);
  Integer ButtonAt(TPoint APoint) const;
  void ImagesChanged(TObject* Sender);
  void HeaderChanged();

  TQZTAboutVar FAbout;
  TQZTDockPanelState FState;
  TQZTDockSite* FLoadingSite = nullptr;
  TQZTDockSite* FSite = nullptr;
  TQZTDockZone* FZone = nullptr;
  bool FZoneLookShown = false;  // whether the window shows (or will) the look with a zone
  TControl* FClientControl = nullptr;
  bool FLastCheckActive = false;
  TPoint FDsgDragStart;
  std::unique_ptr<TDockingRect> FDsgDragRect;  // the preview of a design-time drag
  bool FOnSiteShowing = false;
  TAlign FSpltrSide = alNone;
  TRect FSpltrArea;
  bool FHaveHeader = false;
  TRect FHeaderArea;
  TQZTButtonsData FButtonsData;
  TRect FContent;
  TCustomImageList* FImages = nullptr;
  std::unique_ptr<TChangeLink> FImageChangeLink;
  TImageIndex FImageIndex = -1;
  bool FShowHeader = true;
  TBorderStyle FBorderStyle = bsSingle;
  TQZTPanelBtnKinds FButtons{pbMenu, pbPin, pbMaximize, pbClose};
  TQZTDockPanelHdrImage FShowHeaderImage = hiDefault;
  TPopupMenu* FHeaderMenu = nullptr;
  TContextPopupEvent FOnHeaderPopup;
  bool FPanelVisible = true;
  TNotifyEvent FOnShow, FOnHide;
  bool FDefaultColor = true, FDefaultFontColor = true;
  TQZTDockClientKind FClientKind = dkTool;
  TQZTockPanelClose FOnClose;
  TQZTockPanelCloseQuery FOnCloseQuery;
  TQZTDockPanelClick FOnHeaderDblClick;

  TZoneLink FZoneLink{this};
  TQZTImageListAdapter FImagesAdapter{nullptr};
  // Expires when the panel goes: code that runs a site's layout pass (and so
  // perhaps OnChange) checks it before touching the panel again.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
  bool FTimerOn = false;
};

}  // namespace kestrane

/*
 * Keeps dock panels in a window of their own, outside the main layout: a TFloatingSite fills the
 * client area of a TQZTFloatingForm, and the two point at each other. From its visible panels the
 * site works out the form's kind (one panel, a document, or a group) and which header buttons it
 * may show. UpdateForm reads that choice to set the caption, the border style, the areas of a
 * drawn frame and the window region. With a custom frame the form does its own hit testing, paints
 * its caption and buttons, tracks the hot button with a timer, and turns a caption press into a
 * dock drag of the single panel. Two hook tables join other units: FloatManagerHooks is filled in
 * by a manager, and DragFormHooks is filled in here so the drag object can carry a real form.
 */
#include "docking/QZTDckFloat.h"

#include <algorithm>

#include "docking/QZTDckDrag.h"
#include "docking/QZTDckGlow.h"
#include "dockstyles/QZTDckColors.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Screen.h"

namespace kestrane {

// A function-local static is built on its first call, so units can register from their own static
// initialisers whatever order those run in.
TQZTFloatManagerHooks& FloatManagerHooks() {
  static TQZTFloatManagerHooks hooks;
  return hooks;
}

namespace {

// Indexed by the frame element's BorderKind in UpdateForm, so it holds one style for each of the
// three border kinds.
constexpr TFormBorderStyle kBorderStyles[3] = {bsSizeable, bsSizeToolWin, bsNone};
// Timer id and 50 ms period of the hover poll that UpdateHotButton starts while a caption button
// is hot.
constexpr UINT_PTR kHoverTimer = 1;
constexpr UINT kHoverInterval = 50;
// Written into WM_GETMINMAXINFO, so the window can't be tracked smaller than 128 x 40 pixels.
constexpr Integer kMinTrackWidth = 128, kMinTrackHeight = 40;
// How much of a caption stays on the work area to take hold of.
constexpr Integer kCaptionGrabWidth = 64;

// Hit codes by column (left border, middle, right border) and row (top
// border, caption, body, bottom border).
constexpr LRESULT kHitCodes[3][4] = {
    {HTTOPLEFT, HTLEFT, HTLEFT, HTBOTTOMLEFT},
    {HTTOP, HTCAPTION, HTCLIENT, HTBOTTOM},
    {HTTOPRIGHT, HTRIGHT, HTRIGHT, HTBOTTOMRIGHT},
};

// Panels whose PanelVisible is false take no part in the form's kind, button or close decisions.
std::vector<TQZTDockPanel*> VisiblePanels(TQZTDockSite* ASite) {
  std::vector<TQZTDockPanel*> r;
  for (Integer i = 0; i < ASite->PanelCount(); ++i)
    if (ASite->Panels(i)->PanelVisible()) r.push_back(ASite->Panels(i));
  return r;
}

// Checks kinds from pbMenu to pbClose in enum order and returns the first one present in Kinds
// whose rectangle holds the point, or pbNoHot. The point must be in the same coordinates as the
// Buttons rectangles.
TQZTPanelBtnKind ButtonAt(const TQZTButtonsData& AData, TPoint APoint) {
  for (Integer k = pbMenu; k <= pbClose; ++k)
    if (AData.Kinds.Contains(TQZTPanelBtnKind(k)) && AData.Buttons[k].Contains(APoint)) return TQZTPanelBtnKind(k);
  return pbNoHot;
}

}  // namespace

// --- Floating site ----------------------------------------------------------------------

bool TFloatingSite::IsDocumentForm() { return PanelCount() == 1 && GetClientKind(Panels(0)) == dkDocument; }

TCustomForm* TFloatingSite::GetFloatingForm() { return FForm; }

// After any change to the panel set, the form frees itself when empty or hides when no panel is
// visible.
void TFloatingSite::PanelsChanged() {
  if (FForm) FForm->CheckEmpty();
}

// True for every point while the form is being dragged. Otherwise true only on a one-panel form
// whose panel sits in this site, over that panel's header but off its buttons. The point goes from
// site client to panel client coordinates by way of the screen.
bool TFloatingSite::IsTransparentPoint(TPoint APoint) {
  if (!FForm) return false;
  if (FForm->IsDragging()) return true;
  TQZTDockPanel* p = FForm->SinglePanel();
  if (FForm->Kind() != ffPanel || !p || p->Site() != this) return false;
  TPoint q = p->ScreenToClient(ClientToScreen(APoint));
  return p->HeaderArea().Contains(q) && ButtonAt(p->ButtonsData(), q) == pbNoHot;
}

// On a one-panel form with a system frame, the window caption replaces that panel's header, while
// a custom frame keeps it. Group forms keep the site's choice, and document and other kinds show
// no headers.
bool TFloatingSite::PanelHasHeader(TQZTDockPanel* APanel) {
  bool inherited = TQZTDockSite::PanelHasHeader(APanel);
  if (!FForm) return inherited;
  switch (FForm->Kind()) {
    case ffPanel:
      if (!inherited) return false;
      if (FForm->CustomFrame()) return true;
      // The window caption stands in for the header of the panel it shows.
      return APanel != FForm->SinglePanel();
    case ffGroup:
      return inherited;
    default:
      return false;
  }
}

// Only the panel the form stands for gets the form's maximize and close state merged into its
// header buttons.
TQZTPanelBtnKinds TFloatingSite::GetPanelButtons(TQZTDockPanel* APanel) {
  TQZTPanelBtnKinds r = TQZTDockSite::GetPanelButtons(APanel);
  if (FForm && FForm->Kind() == ffPanel && APanel == FForm->SinglePanel()) GetHeaderBtns(r);
  return r;
}

// That panel's maximize and close clicks go to the form first. Other buttons, and other panels,
// fall through to the base handling.
void TFloatingSite::PanelButtonClick(TQZTDockPanel* APanel, TQZTPanelBtnKind AButton) {
  if (FForm && FForm->Kind() == ffPanel && APanel == FForm->SinglePanel() && HeaderBtnClick(AButton)) return;
  TQZTDockSite::PanelButtonClick(APanel, AButton);
}

// Example: three visible panels, two in a tab group and one split beside them, fail the
// same-parent test, so APanel stays nil and the form is ffGroup. Two panels that are both tabs of
// one group give the selected tab's panel, and then ffPanel.
TQZTFloatFormKind TFloatingSite::GetFormKind(TQZTDockPanel*& APanel) {
  APanel = nullptr;
  std::vector<TQZTDockPanel*> visible = VisiblePanels(this);
  if (visible.size() == 1) {
    APanel = visible[0];
  } else if (visible.size() > 1) {
    // All in one tab group: the selected tab stands for them.
    TQZTDockZone* tabs = visible[0]->Zone() ? visible[0]->Zone()->Parent() : nullptr;
    // False when the first visible panel has no zone or its parent zone is not a tab group, and
    // then no panel is picked.
    bool same = tabs && tabs->Kind() == zkTabs;
    for (TQZTDockPanel* p : visible) same = same && p->Zone() && p->Zone()->Parent() == tabs;
    if (same && tabs->SelectedPage() && tabs->SelectedPage()->Panel())
      APanel = TQZTDockPanel::FromZonePanel(tabs->SelectedPage()->Panel());
  }
  // With a panel picked, the kind is ffDoc only when the site holds exactly one panel and its
  // client kind is dkDocument.
  if (!APanel) return ffGroup;
  return IsDocumentForm() ? ffDoc : ffPanel;
}

// Close is offered only when the lock mode allows closing panels and every visible panel offers
// pbClose. With no visible panels the loop is skipped and the result is true.
bool TFloatingSite::AllowClose() {
  if (LockMode().Contains(dlmPanelClose)) return false;
  for (TQZTDockPanel* p : VisiblePanels(this))
    if (!p->Buttons().Contains(pbClose)) return false;
  return true;
}

// Same rule as AllowClose for pbMaximize, but no lock mode is checked.
bool TFloatingSite::AllowMaximize() {
  for (TQZTDockPanel* p : VisiblePanels(this))
    if (!p->Buttons().Contains(pbMaximize)) return false;
  return true;
}

void TFloatingSite::GetHeaderBtns(TQZTPanelBtnKinds& AButtons) {
  TQZTPanelBtnKinds offered;
  // With a manager, its hook picks the offered buttons. Without a hook, or without a manager,
  // maximize and close are assumed.
  if (Manager() && FloatManagerHooks().FloatFormButtons)
    offered = FloatManagerHooks().FloatFormButtons(Manager());
  else
    offered = {pbMaximize, pbClose};
  // A button is included only when the panels allow it and, if there is a manager, the manager
  // offers it. Otherwise it is removed, even when the base set already held it.
  auto apply = [&](TQZTPanelBtnKind AKind, bool AAllowed) {
    if (AAllowed && (!Manager() || offered.Contains(AKind)))
      AButtons.Include(AKind);
    else
      AButtons.Exclude(AKind);
  };
  apply(pbMaximize, AllowMaximize());
  apply(pbClose, AllowClose());
}

bool TFloatingSite::HeaderBtnClick(TQZTPanelBtnKind ABtn) {
  if (!FForm) return false;
  switch (ABtn) {
    case pbMaximize:
      // Any state other than normal, minimized included, toggles back to normal.
      FForm->SetWindowState(FForm->WindowState() != wsNormal ? wsNormal : wsMaximized);
      return true;
    case pbClose:
      FForm->Close();
      return true;
    // False tells the caller that the button was not handled here and should be passed on.
    default:
      return false;
  }
}

// Caption drags, double-clicks and the caption menu all act on the panel that
// GetSingleVisiblePanel gives. False means the caption acts for no panel.
bool TFloatingSite::FormHeaderDrag(TQZTDockPanel*& APanel) { return GetSingleVisiblePanel(this, APanel); }

// --- Floating form ----------------------------------------------------------------------

void TQZTFloatingForm::TStyleHook::WndProc(TMessage& Message) {
  // With a system frame the style hook takes the hit test. With a custom frame it leaves the
  // message to the form's own WMNCHitTest.
  auto* form = dynamic_cast<TQZTFloatingForm*>(FControl);
  switch (Message.Msg) {
    case WM_NCHITTEST:
      // The custom frame answers its own hit test.
      FHandled = !(form && form->CustomFrame());
      break;
    case WM_WINDOWPOSCHANGING:
      FChangeSizeCalled = false;
      break;
    default:
      break;
  }
}

// Mouse moves, non-client mouse moves and timer ticks all go to WMHover, so the hot button is
// rechecked by any of them.
KESTRANE_MESSAGE_HANDLERS(TQZTFloatingForm, MsgHandler(WM_NCHITTEST, &TQZTFloatingForm::WMNCHitTest),
                          MsgHandler(WM_NCLBUTTONDOWN, &TQZTFloatingForm::WMNCLButtonDown),
                          MsgHandler(WM_NCLBUTTONDBLCLK, &TQZTFloatingForm::WMNCLButtonDblClk),
                          MsgHandler(WM_NCRBUTTONDOWN, &TQZTFloatingForm::WMNCRButtonDown),
                          MsgHandler(WM_RBUTTONUP, &TQZTFloatingForm::WMRButtonUp),
                          MsgHandler(WM_CANCELMODE, &TQZTFloatingForm::WMCancelMode),
                          MsgHandler(WM_LBUTTONDOWN, &TQZTFloatingForm::WMLButtonDown),
                          MsgHandler(WM_LBUTTONUP, &TQZTFloatingForm::WMLButtonUp),
                          MsgHandler(WM_MOUSEMOVE, &TQZTFloatingForm::WMHover),
                          MsgHandler(WM_NCMOUSEMOVE, &TQZTFloatingForm::WMHover),
                          MsgHandler(WM_TIMER, &TQZTFloatingForm::WMHover),
                          MsgHandler(WM_ACTIVATE, &TQZTFloatingForm::WMActivate),
                          MsgHandler(WM_MOVE, &TQZTFloatingForm::WMMove),
                          MsgHandler(WM_SIZE, &TQZTFloatingForm::WMSize),
                          MsgHandler(WM_WINDOWPOSCHANGED, &TQZTFloatingForm::WMWindowPosChanged),
                          MsgHandler(WM_ERASEBKGND, &TQZTFloatingForm::WMEraseBkgnd),
                          MsgHandler(WM_GETMINMAXINFO, &TQZTFloatingForm::WMGetMinMaxInfo),
                          MsgHandler(CM_SHOWINGCHANGED, &TQZTFloatingForm::CMShowingChanged))

TQZTFloatingForm::TQZTFloatingForm(TComponent* AOwner) : TCustomForm(AOwner) {
  // Asked before the site exists: the query sees no site.
  TComponent* manager = FloatManagerHooks().AttachingManager ? FloatManagerHooks().AttachingManager(nullptr) : nullptr;
  Init(manager);
}

TQZTFloatingForm::TQZTFloatingForm(TComponent* AOwner, TComponent* AManager) : TCustomForm(AOwner) { Init(AManager); }

// Builds the site so that it fills the client area, links it back to the form, and computes the
// first kind and layout. Only after that does a manager get to set up the new site and hear of the
// layout change.
void TQZTFloatingForm::Init(TComponent* AManager) {
  SetAutoScroll(false);
  SetPosition(poDesigned);
  SetDefaultMonitor(dmDesktop);
  // The form deletes this site itself, in its destructor.
  FSite = new TFloatingSite(this);
  FSite->SetUseSpace(false);
  FSite->SetAlign(alClient);
  FSite->SetParent(this);
  FSite->SetManager(AManager);
  // A new form starts with no button hot or pressed.
  FButtonsData.Hot = pbNoHot;
  FButtonsData.HotDown = false;
  FSite->FForm = this;
  // Paired with RemoveWindow, which is the last step of the destructor.
  ZOrderer().AddWindow(this);
  UpdateForm();
  if (AManager) {
    if (FloatManagerHooks().DoCreateFloatingSite) FloatManagerHooks().DoCreateFloatingSite(AManager, FSite);
    LayoutChanged();
  }
}

// The manager is told that the site is going while the site and form are still whole, and glows
// and the hover timer go before the site does.
TQZTFloatingForm::~TQZTFloatingForm() {
  if (FSite) {
    if (TComponent* m = FSite->Manager()) {
      if (FloatManagerHooks().DoDestroyFloatingSite) FloatManagerHooks().DoDestroyFloatingSite(m, FSite);
      if (ManagerHooks().LayoutChange) ManagerHooks().LayoutChange(m, FSite);
    }
  }
  if (HandleAllocated()) KillTimer(WindowHandle(), kHoverTimer);
  for (auto& g : FGlows) g.reset();
  // The site goes while the form is still whole; its panels leave it.
  TFloatingSite* site = FSite;
  // The back pointer and FSite are cleared before the delete. PanelsChanged then finds no form as
  // panels leave, and CheckEmpty returns early.
  site->FForm = nullptr;
  FSite = nullptr;
  delete site;
  ZOrderer().RemoveWindow(this);
}

// Reads the window's extended style; false when the form has no window.
bool TQZTFloatingForm::IsTopmost() const {
  return WindowHandle() && (GetWindowLongPtrW(WindowHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

// The frame element follows the current kind, and FSite must be set.
TQZTFloatFrameBase* TQZTFloatingForm::FrameElem() const { return FSite->GetDockElems()->GetForm(FKind); }

// False once the destructor has cleared FSite.
bool TQZTFloatingForm::CustomFrame() const { return FSite && FrameElem()->BorderKind() == fbCustom; }

// Asks the form's own WM_GETMINMAXINFO handler, which writes 128 x 40 into the zeroed struct.
// Without a window, Perform calls the handler directly.
TPoint TQZTFloatingForm::MinTrackSize() {
  MINMAXINFO mm{};
  if (HandleAllocated())
    SendMessageW(WindowHandle(), WM_GETMINMAXINFO, 0, LPARAM(&mm));
  else
    Perform(WM_GETMINMAXINFO, 0, LPARAM(&mm));
  return mm.ptMinTrackSize;
}

bool TQZTFloatingForm::CloseQuery() {
  // Every panel is asked, visible or not.
  bool can = true;
  // Because the call comes before &&, every panel is asked even after one has refused.
  for (Integer i = 0; FSite && i < FSite->PanelCount(); ++i) can = FSite->Panels(i)->CloseQuery() && can;
  return can;
}

void TQZTFloatingForm::SetDraggingMode(bool ADragging, bool AAccepted) {
  // Returns early when neither flag changes.
  if (ADragging == IsDragging() && AAccepted == IsAccepted()) return;
  // A form being dragged is no drop target.
  FSite->SetDockSite(!ADragging);
  // Only the dragging and accepted bits are replaced; the other state flags keep their values.
  FState = uint8_t((FState & ~(kDragging | kAccepted)) | (ADragging ? kDragging : 0) | (AAccepted ? kAccepted : 0));
  // The z-order is worked out again after each change of these flags.
  ZOrderer().UpdateZOrder();
}

void TQZTFloatingForm::CheckEmpty() {
  // Does nothing during destruction. An empty site releases the form, while a site whose panels
  // are all hidden only hides it.
  if (!FSite || ComponentState().Contains(csDestroying)) return;
  if (FSite->PanelCount() == 0) {
    Release();
    return;
  }
  bool any = !VisiblePanels(FSite).empty();
  SetVisible(any);
  UpdateForm();
  UpdateGlows(true);
}

void TQZTFloatingForm::LayoutChanged() {
  if (FSite && FSite->Manager() && ManagerHooks().LayoutChange) ManagerHooks().LayoutChange(FSite->Manager(), FSite);
}

void TQZTFloatingForm::UpdateForm() {
  // kUpdating blocks re-entry from calls made inside. TDone clears it on every way out, an
  // exception included.
  if (!FSite || (FState & kUpdating)) return;
  FState |= kUpdating;
  struct TDone {
    uint8_t& S;
    ~TDone() { S &= uint8_t(~kUpdating); }
  } done{FState};
  TQZTFloatFormKind oldKind = FKind;
  TQZTDockPanel* oldSingle = FSinglePanel;
  // Fills FSinglePanel as well as returning the kind.
  FKind = FSite->GetFormKind(FSinglePanel);
  SetCaption(FSinglePanel ? FSinglePanel->Caption() : UnicodeString());
  TQZTFloatFrameBase* e = FrameElem();
  FButtons = {};
  FSite->GetHeaderBtns(FButtons);
  SetBorderStyle(kBorderStyles[e->BorderKind()]);
  TRect client = ClientRect();
  // A custom frame splits the client area into header and content and lays the buttons out in the
  // header when there is a caption. A system frame has no drawn header, all of the client area is
  // content, and maximize and close become border icons, close through the system menu icon.
  if (e->BorderKind() == fbCustom) {
    e->GetAreas(client, Font(), FHeader, FContent);
    if (e->HasCaption())
      FSite->GetDockElems()->GetFormButton(FKind)->GetAreas(FHeader, FButtons, FButtonsData);
    else
      FButtonsData.Kinds = {};
  } else {
    FHeader = TRect{};
    FContent = client;
    FButtonsData.Kinds = {};
    TBorderIcons icons;
    if (FButtons.Contains(pbMaximize)) icons.Include(biMaximize);
    if (FButtons.Contains(pbClose)) icons.Include(biSystemMenu);
    SetBorderIcons(icons);
  }
  // A hot button whose kind is no longer shown is cleared, so it can't be drawn hot or clicked on
  // release.
  if (FButtonsData.Hot != pbNoHot && !FButtonsData.Kinds.Contains(FButtonsData.Hot)) {
    FButtonsData.Hot = pbNoHot;
    FButtonsData.HotDown = false;
  }
  UpdateRegion();
  Realign();
  // Headers and header buttons of the panels follow the form's kind.
  if (oldKind != FKind || oldSingle != FSinglePanel)
    for (Integer i = 0; i < FSite->PanelCount(); ++i) FSite->Panels(i)->UpdateLayout();
  Invalidate();
}

void TQZTFloatingForm::UpdateRegion() {
  if (!HandleAllocated()) return;
  // A custom frame takes its window shape from the frame element at the window's size, and a
  // system frame takes no region.
  HRGN rgn = CustomFrame() ? FrameElem()->WindowRegion()->MakeRegion(TRect{0, 0, Width(), Height()}) : HRGN(0);
  // SetWindowRgn is skipped when there is no region to set and none is set now. FRgnSet records
  // whether one is.
  if (!rgn && !FRgnSet) return;
  SetWindowRgn(WindowHandle(), rgn, true);
  FRgnSet = rgn != 0;
}

// Moves the form the least needed to keep a grip on the nearest monitor's work area. At least 64
// pixels (or the whole width, if narrower) stay visible across, and the caption's full height
// stays on screen.
void TQZTFloatingForm::KeepCaptionOnWorkArea() {
  const TRect r = BoundsRect();
  TMonitor* m = Screen()->MonitorFromRect(r, mdNearest);
  const TRect wa = m ? m->WorkareaRect() : Screen()->WorkAreaRect();
  // From the window's top to the caption's bottom: the system frame's, or
  // the drawn caption (a single panel's header) inside the client area.
  Integer caption = ClientToScreen({0, 0}).Y - r.Top;
  if (CustomFrame()) caption += CaptionArea().Bottom;
  // Example: with wa.Bottom 1040, a caption of 30 and r.Top 1030, dy = 1040 - 30 - 1030 = -20, and
  // the top moves to 1010.
  caption = std::min(std::max(caption, Integer(GetSystemMetrics(SM_CYSMCAPTION))), r.Height());
  const Integer grab = std::min(kCaptionGrabWidth, r.Width());
  Integer dx = 0, dy = 0;
  // Example: with wa.Left 0 and a window spanning -300 to -250, grab is 50, so dx = 0 + 50 -
  // (-250) = 300 and the window spans 0 to 50.
  if (r.Right < wa.Left + grab)
    dx = wa.Left + grab - r.Right;
  else if (r.Left > wa.Right - grab)
    dx = wa.Right - grab - r.Left;
  if (r.Top < wa.Top)
    dy = wa.Top - r.Top;
  else if (r.Top + caption > wa.Bottom)
    dy = wa.Bottom - caption - r.Top;
  if (dx != 0 || dy != 0) SetBounds(r.Left + dx, r.Top + dy, r.Width(), r.Height());
}

// FGlows is indexed by the TAlign value of each side. AForce is passed on for activation and
// content changes.
void TQZTFloatingForm::UpdateGlows(bool AForce) {
  for (TAlign side : {alLeft, alTop, alRight, alBottom})
    if (FGlows[side]) FGlows[side]->Update(AForce);
}

void TQZTFloatingForm::CreateParams(TCreateParams& Params) { TCustomForm::CreateParams(Params); }

// Region and glows belong to one window, so they are set up again each time a window is made.
// DestroyWnd frees the glows.
void TQZTFloatingForm::CreateWnd() {
  TCustomForm::CreateWnd();
  UpdateRegion();
  ZOrderer().UpdateZOrder();
  for (TAlign side : {alLeft, alTop, alRight, alBottom})
    if (!FGlows[side]) FGlows[side] = std::make_unique<TGlow>(this, side);
}

// The window's region and timer go with it, so the flags are reset to match a fresh window.
void TQZTFloatingForm::DestroyWnd() {
  for (auto& g : FGlows) g.reset();
  FRgnSet = false;
  FTimerOn = false;
  TCustomForm::DestroyWnd();
}

// A control docked onto the form through standard docking fills the site's client area, and the
// drop rectangle is ignored.
void TQZTFloatingForm::DoAddDockClient(TControl* Client, const TRect&) {
  FSite->DockControl(Client, nullptr, alClient, -1, true);
}

// Painting draws the frame, caption background, buttons, the panel's image, the text and then the
// filler. Text space t is the header less the first margins, cut on the right at the button group.
// The image (plus a 4 pixel gap) and then the text move it along.
void TQZTFloatingForm::Paint() {
  if (!CustomFrame()) {
    TCustomForm::Paint();
    return;
  }
  bool active = Active();
  TQZTFloatFrameBase* e = FrameElem();
  TCanvas* c = Canvas();
  e->GetFrame(active)->Draw(c, ClientRect());
  if (!e->HasCaption()) return;
  TRect t;
  e->GetMargins(1)->AdjustRect(FHeader, t);
  e->GetCaption(active)->Draw(c, FHeader);
  TQZTFrameBtnState st;
  if (active) st.Include(fbsActive);
  if (WindowState() == wsMaximized) st.Include(fbsMaximized);
  if (!FButtonsData.Kinds.Empty()) {
    FSite->GetDockElems()->GetFormButton(FKind)->Draw(c, FButtonsData, st);
    t.Right = std::min(t.Right, FButtonsData.Group.Left);
  }
  if (TQZTDockPanel* p = FSinglePanel) {
    bool show = p->ShowHeaderImage() == hiShow ||
                (p->ShowHeaderImage() == hiDefault && FSite->GetDockElems()->Panel()->ShowHeaderImage());
    TCustomImageList* images = p->Images();
    // The image is drawn only when its index is in range and t is at least as wide as one image.
    if (show && images && p->ImageIndex() >= 0 && p->ImageIndex() < images->Count() && t.Width() >= images->Width()) {
      images->Draw(c, t.Left, (t.Top + t.Bottom - images->Height()) / 2, p->ImageIndex(), p->Enabled());
      t.Left += images->Width() + 4;
    }
  }
  if (!t.IsEmpty()) {
    c->Font()->Assign(Font());
    c->Font()->SetColor(e->GetTextColor(active));
    c->Brush()->SetStyle(bsClear);
    StyleDrawText(c, Caption(), t);
    t.Left += c->TextWidth(Caption());
  }
  TRect filler;
  // Whatever the second margins leave after the text is painted as filler.
  e->GetMargins(2)->AdjustRect(t, filler);
  if (!filler.IsEmpty()) e->GetFiller(active)->Draw(c, filler);
}

void TQZTFloatingForm::Resize() {
  // Layout and the manager's notice come before the base Resize and its event.
  UpdateForm();
  LayoutChanged();
  TCustomForm::Resize();
}

void TQZTFloatingForm::DoClose(TCloseAction& Action) {
  // Each visible panel goes by its own close action, unasked; the form
  // follows as it becomes invisible or empty.
  for (TQZTDockPanel* p : VisiblePanels(FSite)) {
    // A panel's close handler can destroy the panel, and the alive token shows when it has.
    std::weak_ptr<bool> alive = p->AliveToken();
    TQZTockPanelCloseAction action = p->DoClose();
    if (alive.expired()) continue;
    if (action == caHide)
      p->SetPanelVisible(false);
    else if (action == caFree)
      p->Release();
  }
  // caNone keeps the form. It leaves later through CheckEmpty, once its panels are hidden or
  // released.
  Action = caNone;
}

void TQZTFloatingForm::DoShow() {
  // Unless kActivateOnShow is set, the window is shown without taking activation.
  if (!(FState & kActivateOnShow)) {
    ShowWindow(Handle(), SW_SHOWNOACTIVATE);
    UpdateGlows(false);
  }
  TCustomForm::DoShow();
}

void TQZTFloatingForm::VisibleChanging() {
  TCustomForm::VisibleChanging();
  UpdateGlows(false);
}

void TQZTFloatingForm::CMShowingChanged(TMessage& Message) {
  Inherited(TQZTFloatingForm::StaticClass(), Message);
  // The glows follow the form's new visibility (VisibleChanging sees the old one).
  UpdateGlows(false);
}

// --- Hit testing and the caption --------------------------------------------------------

TRect TQZTFloatingForm::CaptionArea() {
  // The panel the form stands for, alone or the selected one of a tab group.
  TQZTDockPanel* p = FSinglePanel;
  // The rectangle comes back in form client coordinates, converted by way of the screen.
  if (FKind == ffPanel && p && p->Site() == FSite) {
    TRect h = p->HeaderArea();
    TPoint tl = ScreenToClient(p->ClientToScreen({h.Left, h.Top}));
    return {tl.X, tl.Y, tl.X + h.Width(), tl.Y + h.Height()};
  }
  return FHeader;
}

void TQZTFloatingForm::WMNCHitTest(TMessage& Message) {
  // HTTRANSPARENT passes the mouse to the window beneath while the form moves with a drag.
  if (IsDragging()) {
    Message.Result = HTTRANSPARENT;
    return;
  }
  if (!CustomFrame()) {
    Inherited(TQZTFloatingForm::StaticClass(), Message);
    return;
  }
  TPoint p = ScreenToClient(PointFromLParam(Message.LParam));
  // Over a caption button the point answers HTCLIENT, so the client mouse messages reach
  // UpdateHotButton.
  if (ButtonAt(FButtonsData, p) != pbNoHot) {
    Message.Result = HTCLIENT;
    return;
  }
  TRect cap = CaptionArea(), body = FContent;
  // The top resize band runs to 4 pixels, kept between cap.Top and cap.Bottom.
  Integer topEdge = std::max(cap.Top, std::min(cap.Bottom, Integer(4)));
  Integer col = p.X < body.Left ? 0 : (p.X >= body.Right ? 2 : 1);
  // Example: with cap 0..24 and body 4..396 by 24..300, point (200,2) is column 1, row 0, giving
  // HTTOP. Point (200,10) gives HTCAPTION, and (2,10) is column 0, row 1, giving HTLEFT.
  Integer row = p.Y < topEdge ? 0 : (p.Y < cap.Bottom ? 1 : (p.Y < body.Bottom ? 2 : 3));
  Message.Result = kHitCodes[col][row];
}

bool TQZTFloatingForm::HitsCaption(TPoint AScreen) {
  // Runs the form's own hit test on a screen point.
  return HandleAllocated() && SendMessageW(Handle(), WM_NCHITTEST, 0, PointToLParam(AScreen)) == HTCAPTION;
}

void TQZTFloatingForm::WMNCLButtonDown(TMessage& Message) {
  TQZTDockPanel* p = nullptr;
  // In the normal window state, a caption press on a form with one panel never reaches the base
  // handler, so the system's move loop does not start. The form is carried by a dock drag only
  // when it is already active.
  if (WindowState() == wsNormal && LRESULT(Message.WParam) == HTCAPTION && FSite->FormHeaderDrag(p)) {
    // A single panel's form is carried by a dock drag of that panel.
    SetWindowPos(Handle(), 0, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER);
    if (Active()) {
      // Stored for DragFormStart, which gives the drag object the point where the press began.
      GetCursorPos(&FDragStart);
      p->DragControl()->BeginDrag(false, -1);
      // The window's size becomes the panel's undock size.
      p->SetUndockWidth(Width());
      p->SetUndockHeight(Height());
    }
    return;
  }
  Inherited(TQZTFloatingForm::StaticClass(), Message);
}

// On a custom frame the panel's double-click handler comes first, then the maximize toggle if that
// button is offered. A system frame keeps its default behaviour.
void TQZTFloatingForm::WMNCLButtonDblClk(TMessage& Message) {
  if (CustomFrame() && LRESULT(Message.WParam) == HTCAPTION) {
    TQZTDockPanel* p = nullptr;
    if (FSite->FormHeaderDrag(p) && p->DoHeaderDblClick()) return;
    if (FButtons.Contains(pbMaximize)) {
      FSite->HeaderBtnClick(pbMaximize);
      return;
    }
  }
  Inherited(TQZTFloatingForm::StaticClass(), Message);
}

void TQZTFloatingForm::WMNCRButtonDown(TMessage& Message) {
  TQZTDockPanel* p = nullptr;
  // The mouse is captured only when nothing else holds it and the panel has a header menu with
  // AutoPopup. The menu then waits for the release in WMRButtonUp.
  if (LRESULT(Message.WParam) == HTCAPTION && !GetCapture() && FSite->FormHeaderDrag(p) && p->HeaderMenu() &&
      p->HeaderMenu()->AutoPopup()) {
    SetCapture(Handle());
    FState |= kRightPending;
    return;
  }
  Inherited(TQZTFloatingForm::StaticClass(), Message);
}

void TQZTFloatingForm::WMRButtonUp(TMessage& Message) {
  if (!(FState & kRightPending)) {
    Inherited(TQZTFloatingForm::StaticClass(), Message);
    return;
  }
  ReleaseCapture();
  FState &= uint8_t(~kRightPending);
  // The release point goes to screen coordinates, and the menu shows only if the cursor is still
  // over the caption.
  TPoint p = ClientToScreen(PointFromLParam(Message.LParam));
  std::weak_ptr<bool> alive = FAlive;
  // The menu of the panel the caption stands for (the first panel may be a hidden one).
  TQZTDockPanel* panel = nullptr;
  if (HitsCaption(p) && FSite->FormHeaderDrag(panel)) panel->PopupHeaderMenu(p);
  // A menu command can free the form, so the hot state is refreshed only while it is alive.
  if (!alive.expired()) UpdateHotButton(false, false);
}

// Capture, the pending menu and the hot button are all dropped, and the button that was hot is
// repainted.
void TQZTFloatingForm::WMCancelMode(TMessage& Message) {
  Inherited(TQZTFloatingForm::StaticClass(), Message);
  if (HandleAllocated() && GetCapture() == WindowHandle()) ReleaseCapture();
  FState &= uint8_t(~kRightPending);
  TQZTPanelBtnKind old = FButtonsData.Hot;
  FButtonsData.Hot = pbNoHot;
  FButtonsData.HotDown = false;
  InvalidateButton(old);
}

// --- Caption buttons --------------------------------------------------------------------

void TQZTFloatingForm::InvalidateButton(TQZTPanelBtnKind AKind) {
  // Only kinds up to pbClose have rectangles in Buttons.
  if (AKind > pbClose || !HandleAllocated()) return;
  TRect r = FButtonsData.Buttons[AKind];
  InvalidateRect(WindowHandle(), &r, false);
}

// A press takes the button under the cursor as hot and pressed. A release clicks only when it
// lands on the same button that was pressed. A plain move lets hot follow the cursor unless a
// button is held.
void TQZTFloatingForm::UpdateHotButton(bool ADown, bool AUp) {
  if (!HandleAllocated()) return;
  TPoint cur;
  GetCursorPos(&cur);
  TQZTPanelBtnKind b = ButtonAt(FButtonsData, ScreenToClient(cur));
  TQZTPanelBtnKind oldHot = FButtonsData.Hot;
  bool oldDown = FButtonsData.HotDown;
  TQZTPanelBtnKind click = pbNoHot;
  if (ADown) {
    FButtonsData.Hot = b;
    FButtonsData.HotDown = b != pbNoHot;
  } else if (AUp) {
    if (b != pbNoHot && oldHot == b && oldDown) click = b;
    FButtonsData.Hot = pbNoHot;
    FButtonsData.HotDown = false;
  } else if (!FButtonsData.HotDown) {
    FButtonsData.Hot = b;
  }
  // The timer keeps the hover right when the cursor leaves without a message.
  bool wantTimer = FButtonsData.Hot != pbNoHot;
  if (wantTimer != FTimerOn) {
    if (wantTimer)
      SetTimer(WindowHandle(), kHoverTimer, kHoverInterval);
    else
      KillTimer(WindowHandle(), kHoverTimer);
    FTimerOn = wantTimer;
  }
  if (oldHot != FButtonsData.Hot || oldDown != FButtonsData.HotDown) {
    InvalidateButton(oldHot);
    InvalidateButton(FButtonsData.Hot);
  }
  // The click comes last, after the state and repaint bookkeeping, because close can end the form.
  if (click != pbNoHot) FSite->HeaderBtnClick(click);
}

void TQZTFloatingForm::WMLButtonDown(TMessage& Message) {
  UpdateHotButton(true, false);
  Inherited(TQZTFloatingForm::StaticClass(), Message);
}

void TQZTFloatingForm::WMLButtonUp(TMessage& Message) {
  // The release can close and free the form, so the base handler runs only while it is alive.
  std::weak_ptr<bool> alive = FAlive;
  UpdateHotButton(false, true);
  if (!alive.expired()) Inherited(TQZTFloatingForm::StaticClass(), Message);
}

void TQZTFloatingForm::WMHover(TMessage& Message) {
  UpdateHotButton(false, false);
  Inherited(TQZTFloatingForm::StaticClass(), Message);
}

// --- Window changes ---------------------------------------------------------------------

void TQZTFloatingForm::WMActivate(TMessage& Message) {
  // Activation changes how the frame is drawn, so the glows are forced and the form is repainted
  // at once.
  Inherited(TQZTFloatingForm::StaticClass(), Message);
  UpdateGlows(true);
  Invalidate();
  Update();
}

void TQZTFloatingForm::WMMove(TMessage& Message) {
  Inherited(TQZTFloatingForm::StaticClass(), Message);
  // A move counts as a layout change for the manager.
  LayoutChanged();
  UpdateGlows(false);
}

void TQZTFloatingForm::WMSize(TMessage& Message) {
  Inherited(TQZTFloatingForm::StaticClass(), Message);
  UpdateGlows(false);
}

void TQZTFloatingForm::WMWindowPosChanged(TMessage& Message) {
  Inherited(TQZTFloatingForm::StaticClass(), Message);
  // Minimising hides the window and restoring shows it, without a size
  // change; maximising and restoring change its frame, with or without one.
  auto* pos = reinterpret_cast<WINDOWPOS*>(Message.LParam);
  if (pos && (pos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED))) UpdateGlows(false);
}

// A non-zero result tells Windows the background is done, so nothing is erased before Paint.
void TQZTFloatingForm::WMEraseBkgnd(TMessage& Message) { Message.Result = -1; }

void TQZTFloatingForm::WMGetMinMaxInfo(TMessage& Message) {
  if (auto* mm = reinterpret_cast<MINMAXINFO*>(Message.LParam)) {
    mm->ptMinTrackSize.X = kMinTrackWidth;
    mm->ptMinTrackSize.Y = kMinTrackHeight;
  }
  Inherited(TQZTFloatingForm::StaticClass(), Message);
}

TQZTFloatingForm* NewFloatingForm(TClass AClass, TControl* AControl, const TRect& ABounds, bool AActivateOnShow) {
  // The form is created with Application as owner. The static_cast relies on AClass being
  // TQZTFloatingForm or a subclass, which MakeDragForm checks.
  auto* form = static_cast<TQZTFloatingForm*>(AClass->CreateInstance(Application()));
  form->SetBoundsRect(ABounds);
  // Docking shows the form: the flag must be set before.
  if (AActivateOnShow) form->ActivateOnNextShow();
  form->Site()->DockControl(AControl, nullptr, alClient, -1, true);
  return form;
}

namespace {

// Drag-content mode: the drag object moves a real floating form with the cursor.
TCustomForm* MakeDragForm(TControl* AControl, const TRect& ABounds) {
  // Only floating classes derived from TQZTFloatingForm can be carried. Any other class gives nil,
  // and the drag goes on with the preview alone.
  TClass cls = AControl->FloatingDockSiteClass();
  if (!cls || !cls->InheritsFrom(TQZTFloatingForm::StaticClass())) return nullptr;
  // The panel leaves its site now, not at the drop: the site may still refuse
  // (the drag then goes on with the preview alone).
  if (TWinControl* host = AControl->HostDockSite(); host && !host->DoUnDock(nullptr, AControl)) return nullptr;
  // Taking activation would cancel the drag (capture is lost): the form shows
  // without it now and activates on later shows; the panel becomes the form's
  // active control without bringing the form forward.
  TQZTFloatingForm* form = NewFloatingForm(cls, AControl, ABounds, false);
  form->ActivateOnNextShow();
  // The new form starts as dragged and not yet accepted, so its site is no dock target and its hit
  // tests pass through.
  form->SetDraggingMode(true, false);
  if (auto* panel = dynamic_cast<TQZTDockPanel*>(AControl)) panel->Activate(false);
  return form;
}

void SetDragFormMode(TCustomForm* AForm, bool ADragging, bool AAccepted) {
  if (auto* form = dynamic_cast<TQZTFloatingForm*>(AForm)) form->SetDraggingMode(ADragging, AAccepted);
}

// The point comes from the caption press stored in WMNCLButtonDown.
bool DragFormStart(TCustomForm* AForm, TPoint& APoint) {
  auto* form = dynamic_cast<TQZTFloatingForm*>(AForm);
  if (!form) return false;
  APoint = form->DragStart();
  return true;
}

// Runs during static initialisation of this unit, so the drag object's hooks are set before any
// drag can start.
[[maybe_unused]] const bool kDragFormHooksSet = [] {
  TQZTDragFormHooks& hooks = DragFormHooks();
  hooks.MakeForm = &MakeDragForm;
  hooks.SetDraggingMode = &SetDragFormMode;
  hooks.DragStart = &DragFormStart;
  return true;
}();

}  // namespace

// The form's style hook is known to the theme engine for as long as the program runs.
namespace {
// Runs once during static initialisation and is never undone.
[[maybe_unused]] const bool kStyleHookRegistered = [] {
  TStyleManager::Engine()->RegisterStyleHook(TQZTFloatingForm::StaticClass(),
                                             TQZTFloatingForm::TStyleHook::StaticClass());
  return true;
}();
}  // namespace

KESTRANE_REGISTER_CLASS(TQZTFloatingForm)

}  // namespace kestrane

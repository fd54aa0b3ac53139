/*
 * Implements forms. TFormFocus and the hooks registered at startup let every control reach its
 * top-level form for focus, key preview, activation and designer messages. TCustomForm computes,
 * hit-tests and paints its own frame and caption buttons in the non-client area. It also tracks
 * window state, position, showing, closing and a modal loop, and moves focus through
 * SetFocusedControl, which sends CM_EXIT up and CM_ENTER down the parent chain. The published
 * properties of every control and of TForm come last.
 */
#include "platform/vcl/Forms.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/Themes.h"
#include "platform/win/Desktop.h"

namespace kestrane {

// ===========================================================================
// The form layer's part in every control

struct TFormFocus {
  static void ControlFocused(TWinControl* AControl) {
    // The form records the newly focused control as its focused and active control.
    if (TCustomForm* form = GetParentForm(AControl)) form->SetFocusedControl(AControl);
  }
  // A parentless control (a form hiding or going) keeps its own state.
  static void RemoveFocus(TWinControl* AControl, bool ARemoving) {
    // ARemoving means the control is leaving its parent, so the form moves its focused control up
    // to that parent (see DefocusControl).
    if (!AControl->Parent()) return;
    if (TCustomForm* form = GetParentForm(AControl)) form->DefocusControl(AControl, ARemoving);
  }
  static bool PreviewKey(TWinControl* AControl, TMessage& Message) {
    TCustomForm* form = GetParentForm(AControl);
    // False lets the control handle the key alone: there is no form, the control is the form
    // itself, or KeyPreview is off. True means the form's handler zeroed the key.
    if (!form || form == AControl || !form->KeyPreview()) return false;
    return form->PreviewKey(Message);
  }
};

namespace {

// A theme switch reaches every form and control and repaints them.
void StyleChanged() {
  // Walks from the last form down and rechecks the count at each step, so a form that a
  // CM_STYLECHANGED handler frees only shortens the list and is never indexed past its end.
  for (Integer i = Screen()->FormCount() - 1; i >= 0 && i < Screen()->FormCount(); --i) {
    TCustomForm* form = Screen()->Forms(i);
    TMessage m{CM_STYLECHANGED, 0, 0, 0};
    // Goes through WindowProc, not the window, so forms without a handle get the message too.
    form->WindowProc()(m);
    // RDW_FRAME and RDW_ALLCHILDREN repaint the self-drawn frame and all child windows, whose
    // colours come from the style.
    if (form->HandleAllocated())
      RedrawWindow(form->WindowHandle(), nullptr, 0, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
}

// Filled while the program starts, so focus and key preview work the same
// before the first form exists as after.
[[maybe_unused]] const bool kFormHooksRegistered = [] {
  TFormHooks& h = FormHooks();
  h.ControlFocused = &TFormFocus::ControlFocused;
  h.RemoveFocus = &TFormFocus::RemoveFocus;
  h.PreviewKey = &TFormFocus::PreviewKey;
  // Returns whether a parent form took the control as its active control.
  h.ActivateControl = [](TWinControl* AControl) {
    TCustomForm* form = GetParentForm(AControl);
    if (form) form->SetActiveControl(AControl);
    return form != nullptr;
  };
  h.DesignMessage = [](TControl* AControl, TMessage& Message) {
    TCustomForm* form = GetParentForm(AControl);
    IDesignerHook* designer = form ? form->Designer() : nullptr;
    // True only when the parent form has a designer and that designer claims the message.
    return designer && designer->IsDesignMsg(AControl, Message);
  };
  TStyleManager::AddStyleObserver(&StyleChanged);
  return true;
}();

// Every colour the frame and background paint passes through the active style's system colours.
TColor Sys(TColor AColor) { return StyleServices()->GetSystemColor(AColor); }

void RedrawFrame(HWND AHandle) {
  // A form without a handle has no frame to repaint yet.
  if (AHandle) RedrawWindow(AHandle, nullptr, 0, RDW_FRAME | RDW_INVALIDATE);
}

}  // namespace

TCustomForm* GetParentForm(const TControl* AControl) {
  if (!AControl) return nullptr;
  while (AControl->Parent()) AControl = AControl->Parent();
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(AControl));
}

// ===========================================================================
// TCustomForm

KESTRANE_MESSAGE_HANDLERS(
    TCustomForm, MsgHandler(WM_NCCALCSIZE, &TCustomForm::WMNCCalcSize),
    MsgHandler(WM_NCHITTEST, &TCustomForm::WMNCHitTest), MsgHandler(WM_NCPAINT, &TCustomForm::WMNCPaint),
    MsgHandler(WM_NCACTIVATE, &TCustomForm::WMNCActivate), MsgHandler(WM_NCLBUTTONDOWN, &TCustomForm::WMNCLButtonDown),
    MsgHandler(WM_NCLBUTTONUP, &TCustomForm::WMNCLButtonUp),
    MsgHandler(WM_NCLBUTTONDBLCLK, &TCustomForm::WMNCLButtonDblClk),
    MsgHandler(WM_GETMINMAXINFO, &TCustomForm::WMGetMinMaxInfo), MsgHandler(WM_ACTIVATE, &TCustomForm::WMActivate),
    MsgHandler(WM_CLOSE, &TCustomForm::WMClose), MsgHandler(WM_ERASEBKGND, &TCustomForm::WMEraseBkgnd),
    MsgHandler(CM_STYLECHANGED, &TCustomForm::CMStyleChanged), MsgHandler(WM_SETTEXT, &TCustomForm::WMSetText),
    MsgHandler(CM_SHOWINGCHANGED, &TCustomForm::CMShowingChanged), MsgHandler(CM_RELEASE, &TCustomForm::CMRelease),
    MsgHandler(CM_ACTIVATE, &TCustomForm::CMActivate), MsgHandler(CM_DEACTIVATE, &TCustomForm::CMDeactivate),
    MsgHandler(WM_DISPLAYCHANGE, &TCustomForm::WMDisplayChange), MsgHandler(WM_SYSCOMMAND, &TCustomForm::WMSysCommand))

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  FVisible = false;
  FParentColor = false;
  FParentFont = false;
  FColor = clBtnFace;
  FWidth = 320;
  FHeight = 240;
  // A form is on Screen's list from construction until its destructor; the modal loop,
  // StyleChanged and the form-by-name lookup all walk that list.
  Screen()->AddForm(this);
}

TCustomForm::~TCustomForm() {
  // BeforeDestruction runs OnDestroy here when CMRelease has not already done so; FDestroyed keeps
  // it to one run.
  BeforeDestruction();
  TApplication* app = Application();
  // Clears the application's main form so nothing keeps pointing at this one.
  if (app->FMainForm == this) app->FMainForm = nullptr;
  Screen()->RemoveForm(this);
  if (FCanvas) FCanvas->FreeHandle();
  FActiveControl = nullptr;
  FFocusedControl = nullptr;
}

void TCustomForm::AfterConstruction() {
  // FCreated keeps OnCreate to one run even if AfterConstruction is called again.
  if (FCreated) return;
  FCreated = true;
  try {
    DoCreate();
  } catch (...) {
    // An exception from OnCreate goes to the application's handler, so construction still
    // completes.
    Application()->HandleException(this);
  }
}

void TCustomForm::BeforeDestruction() {
  if (FDestroyed) return;
  FDestroyed = true;
  // Destroying comes before OnDestroy, and both come before the destructor body clears any state.
  Destroying();
  try {
    DoDestroy();
  } catch (...) {
    Application()->HandleException(this);
  }
}

void TCustomForm::DoCreate() {
  if (FOnCreate) FOnCreate(this);
}

void TCustomForm::DoDestroy() {
  if (FOnDestroy) FOnDestroy(this);
}

void TCustomForm::DoShow() {
  if (FOnShow) FOnShow(this);
}

void TCustomForm::DoHide() {
  if (FOnHide) FOnHide(this);
}

void TCustomForm::DoClose(TCloseAction& Action) {
  if (FOnClose) FOnClose(this, Action);
}

void TCustomForm::Activate() {
  if (FOnActivate) FOnActivate(this);
}

void TCustomForm::Deactivate() {
  if (FOnDeactivate) FOnDeactivate(this);
}

// --- Frame -------------------------------------------------------------------------

void TCustomForm::SetBorderStyle(TFormBorderStyle AValue) {
  if (AValue == FBorderStyle) return;
  FBorderStyle = AValue;
  // A new border style changes FrameMetrics, so the frame and the client area are recomputed.
  FrameChanged();
}

void TCustomForm::SetBorderIcons(TBorderIcons AValue) {
  if (AValue == FBorderIcons) return;
  FBorderIcons = AValue;
  // Icons change only the caption buttons, so repainting the frame is enough and the client area
  // stays.
  RedrawFrame(FHandle);
}

void TCustomForm::SetFormStyle(TFormStyle AValue) {
  if (AValue == FFormStyle) return;
  FFormStyle = AValue;
  // Only a top-level form with a handle changes z-order now; for the others CreateParams adds
  // WS_EX_TOPMOST when the window is made.
  if (FHandle && !Parent())
    SetWindowPos(FHandle, FFormStyle == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// The client area follows the frame at once.
void TCustomForm::FrameChanged() {
  if (!FHandle) return;
  // SWP_FRAMECHANGED has the system send WM_NCCALCSIZE again, so new FrameMetrics take effect;
  // Realign then lays the children out in the resized client area.
  SetWindowPos(FHandle, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  RedrawFrame(FHandle);
  Realign();
}

TRect TCustomForm::FrameMetrics() const {
  if (!IsFramed()) return {0, 0, 0, 0};
  // Returns the width of each side, not coordinates. If the system caption height is 23, a
  // sizeable normal form gives {4, 27, 4, 4}, a fixed one {3, 26, 3, 3}, and a maximized one {0,
  // 23, 0, 0}.
  Integer border = FWindowState == wsMaximized ? 0 : IsSizeable() ? 4 : 3;
  Integer caption = GetSystemMetrics(IsToolWindow() ? SM_CYSMCAPTION : SM_CYCAPTION);
  return {border, border + caption, border, border};
}

TRect TCustomForm::CaptionRect() const {
  if (!IsFramed()) return {};
  TRect m = FrameMetrics();
  // The left border is also used as the top inset. With metrics {4, 27, 4, 4} and width 320 the
  // caption is {4, 4, 316, 27}.
  return {m.Left, m.Right, FWidth - m.Right, m.Top};
}

TRect TCustomForm::CaptionButtonRect(LRESULT AHitCode) const {
  if (!IsFramed() || !FBorderIcons.Contains(biSystemMenu)) return {};
  TRect cap = CaptionRect();
  // Buttons are 2 pixels narrower and 4 pixels shorter than the caption: a 23-pixel caption gives
  // 21 by 19 buttons.
  Integer h = cap.Height() - 4, w = cap.Height() - 2;
  if (h <= 0) return {};
  // Tool windows and dialogs show only the close button.
  bool tool = IsToolWindow() || FBorderStyle == bsDialog;
  // Right to left: close, maximize, minimize.
  std::vector<LRESULT> codes{HTCLOSE};
  if (!tool && FBorderIcons.Contains(biMaximize)) codes.push_back(HTMAXBUTTON);
  if (!tool && FBorderIcons.Contains(biMinimize)) codes.push_back(HTMINBUTTON);
  // Laid out from the right with 2-pixel gaps. With caption right edge 316 and w 21: close spans
  // 293..314, maximize 270..291 and minimize 247..268.
  Integer right = cap.Right - 2;
  for (LRESULT code : codes) {
    TRect r{right - w, cap.Top + 2, right, cap.Top + 2 + h};
    if (code == AHitCode) return r;
    right -= w + 2;
  }
  // A code whose button is not shown gives the empty rectangle, which painting skips.
  return {};
}

LRESULT TCustomForm::FrameHitTest(const TPoint& APoint) const {
  // APoint is in window coordinates, with the origin at the window's top-left corner.
  if (!TRect{0, 0, FWidth, FHeight}.Contains(APoint)) return HTNOWHERE;
  if (!IsFramed()) return HTCLIENT;
  TRect m = FrameMetrics();
  TRect client{m.Left, m.Top, FWidth - m.Right, FHeight - m.Bottom};
  // The client area wins first, then the caption buttons, and only then the border zones.
  if (client.Contains(APoint)) return HTCLIENT;
  for (LRESULT code : {HTCLOSE, HTMAXBUTTON, HTMINBUTTON})
    if (CaptionButtonRect(code).Contains(APoint)) return code;
  Integer border = m.Left;
  // Column 0 is the left border, 2 the right border, 1 between them. Row 0 is the top border, 1
  // the caption band, 3 the bottom border, 2 between. With metrics {4, 27, 4, 4} on a 320 by 240
  // form, (2, 100) is column 0, row 2, which gives HTLEFT, and (160, 10) gives HTCAPTION.
  Integer column = APoint.X < border ? 0 : APoint.X >= FWidth - border ? 2 : 1;
  Integer row = APoint.Y < border ? 0 : APoint.Y < m.Top ? 1 : APoint.Y >= FHeight - border ? 3 : 2;
  // A fixed or maximized form cannot be resized: the caption band still drags it, and every other
  // frame point is a plain border.
  if (!IsSizeable() || FWindowState == wsMaximized) return column == 1 && row == 1 ? HTCAPTION : HTBORDER;
  static const LRESULT codes[3][4] = {{HTTOPLEFT, HTLEFT, HTLEFT, HTBOTTOMLEFT},
                                      {HTTOP, HTCAPTION, HTCLIENT, HTBOTTOM},
                                      {HTTOPRIGHT, HTRIGHT, HTRIGHT, HTBOTTOMRIGHT}};
  // The table is indexed by column, then row.
  return codes[column][row];
}

TRect TCustomForm::ClientRect() const {
  TRect r;
  if (FHandle) {
    // With a handle the system's client rectangle is used; without one it is derived from
    // FrameMetrics, so layout works before the window exists.
    r = TWinControl::ClientRect();
  } else {
    TRect m = FrameMetrics();
    r = {0, 0, std::max(FWidth - m.Left - m.Right, 0), std::max(FHeight - m.Top - m.Bottom, 0)};
  }
  // The menu bar takes the top band, clamped to Bottom so the rectangle never inverts. For 320 by
  // 240 with metrics {4, 27, 4, 4} and a 20-pixel bar this gives {0, 20, 312, 209}.
  r.Top = std::min(MenuHeight(), r.Bottom);
  return r;
}

// --- Main menu ----------------------------------------------------------------------

Integer TCustomForm::MenuHeight() const { return FMenu && FMenuBar && FMenuBar->Visible() ? FMenuBar->Height() : 0; }

void TCustomForm::SetMenu(TMainMenu* AValue) {
  if (AValue == FMenu) return;
  if (FMenu) FMenu->RemoveFreeNotification(this);
  FMenu = AValue;
  if (FMenu) {
    // FreeNotification makes Notification clear FMenu if the menu is destroyed while assigned.
    FMenu->FreeNotification(this);
    // The bar is made once and then kept: removing the menu only hides it for reuse.
    if (!FMenuBar) {
      // Placed by the form itself, so no alTop control can come above it.
      FMenuBar = new TMenuBar(this);
      FMenuBar->SetAlign(alNone);
      FMenuBar->SetParent(this);
    }
    FMenuBar->SetMenu(FMenu);
    FMenuBar->SetVisible(true);
  } else if (FMenuBar) {
    FMenuBar->SetMenu(nullptr);
    FMenuBar->SetVisible(false);
  }
  // The menu height changes ClientRect, so the children are laid out again.
  Realign();
}

void TCustomForm::AlignControls(TControl* AControl, TRect& ARect) {
  // The bar goes at 0..h, the band left above ClientRect's Top, before the base class aligns the
  // other children.
  if (Integer h = MenuHeight()) FMenuBar->SetBounds(0, 0, ARect.Width(), h);
  TWinControl::AlignControls(AControl, ARect);
}

void TCustomForm::Notification(TComponent* AComponent, TOperation AOperation) {
  TWinControl::Notification(AComponent, AOperation);
  if (AOperation != opRemove) return;
  if (AComponent == FMenuBar) {
    // The bar was freed elsewhere: only the pointer is dropped, and SetMenu makes a new bar if a
    // menu comes later.
    FMenuBar = nullptr;
  } else if (AComponent == FMenu) {
    // Does what SetMenu(nullptr) does, except that the bar's menu is not reset because that menu
    // is already going.
    FMenu = nullptr;
    if (FMenuBar) FMenuBar->SetVisible(false);
    Realign();
  }
}

void TCustomForm::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  // A form placed inside another control keeps the plain child-window parameters.
  if (Parent()) return;
  // Style bits follow the border style, but the frame's real size, hit zones and look come from
  // this class's non-client handlers.
  Params.Style = WS_POPUP | WS_CLIPCHILDREN;
  if (!FEnabled) Params.Style |= WS_DISABLED;
  if (FBorderStyle != bsNone) Params.Style |= WS_CAPTION | WS_SYSMENU;
  if (IsSizeable()) Params.Style |= WS_THICKFRAME;
  if (IsToolWindow()) Params.ExStyle |= WS_EX_TOOLWINDOW;
  if (FFormStyle == fsStayOnTop) Params.ExStyle |= WS_EX_TOPMOST;
  Params.ExStyle |= WS_EX_CONTROLPARENT;
  Params.WndParent = ParentWindow();
  // With the main form on the task bar the other forms are owned by it: they
  // stay in front of it and are minimized and restored with it.
  TCustomForm* main = Application()->MainForm();
  // Only when the main form already has a handle and is a different form; the main form is never
  // owned by itself.
  if (!Params.WndParent && Application()->MainFormOnTaskbar() && main && main != this && main->HandleAllocated())
    Params.WndParent = main->Handle();
}

void TCustomForm::CreateWnd() {
  TWinControl::CreateWnd();
  // The frame came with WM_NCCALCSIZE: the children align in the client area.
  Realign();
}

void TCustomForm::WMNCCalcSize(TMessage& Message) {
  // Unframed forms, and WM_NCCALCSIZE without a parameter block, keep the default handling.
  if (!IsFramed() || !Message.LParam) {
    Inherited(TCustomForm::StaticClass(), Message);
    return;
  }
  auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam);
  TRect m = FrameMetrics();
  TRect& r = p->rgrc[0];
  // rgrc[0] arrives as the window rectangle and leaves as the client rectangle; max stops right
  // and bottom crossing left and top when the window is smaller than its frame. A window at {100,
  // 100, 420, 340} with metrics {4, 27, 4, 4} gives {104, 127, 416, 336}.
  r = {r.Left + m.Left, r.Top + m.Top, std::max(r.Right - m.Right, r.Left + m.Left),
       std::max(r.Bottom - m.Bottom, r.Top + m.Top)};
  Message.Result = 0;
}

void TCustomForm::WMNCHitTest(TMessage& Message) {
  TRect wr;
  if (!IsFramed() || !GetWindowRect(FHandle, &wr)) {
    Inherited(TCustomForm::StaticClass(), Message);
    return;
  }
  TPoint p = PointFromLParam(Message.LParam);
  // The hit point is in screen coordinates; subtracting the window's corner gives the window
  // coordinates FrameHitTest expects.
  Message.Result = FrameHitTest({p.X - wr.Left, p.Y - wr.Top});
}

void TCustomForm::WMNCPaint(TMessage& Message) {
  if (!IsFramed()) {
    Inherited(TCustomForm::StaticClass(), Message);
    return;
  }
  HDC dc = GetWindowDC(FHandle);
  if (!dc) return;
  struct TRelease {
    HWND Wnd;
    HDC DC;
    ~TRelease() { ReleaseDC(Wnd, DC); }
  } release{FHandle, dc};
  PaintFrame(dc);
}

void TCustomForm::PaintFrame(HDC DC) {
  TCanvas canvas;
  canvas.SetHandle(DC);
  struct TDetach {
    TCanvas& C;
    ~TDetach() { C.SetHandle(0); }
  } detach{canvas};
  TRect m = FrameMetrics();
  TRect whole{0, 0, FWidth, FHeight};
  // Border strips.
  canvas.Brush()->SetColor(Sys(clBtnFace));
  // The four strips cover the whole frame around the client area; the top strip also covers the
  // caption band and its corners.
  canvas.FillRect({0, 0, FWidth, m.Top});
  canvas.FillRect({0, FHeight - m.Bottom, FWidth, FHeight});
  canvas.FillRect({0, m.Top, m.Left, FHeight - m.Bottom});
  canvas.FillRect({FWidth - m.Right, m.Top, FWidth, FHeight - m.Bottom});
  // The outline is drawn only when there is a side border, which a maximized form lacks.
  if (m.Left > 0) {
    canvas.Brush()->SetColor(FFrameActive ? Sys(clActiveBorder) : Sys(clInactiveBorder));
    canvas.FrameRect(whole);
  }
  // Caption bar and text.
  TRect cap = CaptionRect();
  canvas.Brush()->SetColor(FFrameActive ? Sys(clActiveCaption) : Sys(clInactiveCaption));
  canvas.FillRect(cap);
  Integer textRight = cap.Right;
  for (LRESULT code : {HTCLOSE, HTMAXBUTTON, HTMINBUTTON})
    if (TRect b = CaptionButtonRect(code); !b.IsEmpty()) textRight = std::min(textRight, b.Left);
  canvas.Brush()->SetStyle(bsClear);
  canvas.Font()->Assign(Font());
  canvas.Font()->SetColor(FFrameActive ? Sys(clCaptionText) : Sys(clInactiveCaptionText));
  // max keeps the text rectangle from inverting when the buttons leave no room.
  TRect textRect{cap.Left + 4, cap.Top, std::max(textRight - 2, cap.Left + 4), cap.Bottom};
  Integer th = canvas.TextHeight(u"Wg");
  // Centred vertically using the height of a sample with both an ascender and a descender.
  canvas.TextRect(textRect, textRect.Left + 2, cap.Top + (cap.Height() - th) / 2, FText);
  canvas.Brush()->SetStyle(bsSolid);
  // Caption buttons.
  for (LRESULT code : {HTCLOSE, HTMAXBUTTON, HTMINBUTTON}) {
    TRect b = CaptionButtonRect(code);
    if (b.IsEmpty()) continue;
    // A pressed button shows its shadow colour until WMNCLButtonUp clears FPressedButton.
    canvas.Brush()->SetColor(FPressedButton == code ? Sys(clBtnShadow) : Sys(clBtnFace));
    canvas.FillRect(b);
    canvas.Brush()->SetColor(Sys(clBtnShadow));
    canvas.FrameRect(b);
    canvas.Pen()->SetColor(Sys(clBtnText));
    // The glyph's half-size is a quarter of the button height, with a minimum of 2: a 19-pixel
    // button gives 4.
    Integer cx = (b.Left + b.Right) / 2, cy = (b.Top + b.Bottom) / 2, s = std::max<Integer>(b.Height() / 4, 2);
    switch (code) {
      case HTCLOSE:
        canvas.MoveTo(cx - s, cy - s);
        canvas.LineTo(cx + s + 1, cy + s + 1);
        canvas.MoveTo(cx + s, cy - s);
        canvas.LineTo(cx - s - 1, cy + s + 1);
        break;
      case HTMAXBUTTON:
        canvas.Brush()->SetColor(Sys(clBtnText));
        canvas.FrameRect({cx - s, cy - s, cx + s + 1, cy + s + 1});
        // When maximized, a second square offset up and to the right turns the glyph into the
        // restore sign.
        if (FWindowState == wsMaximized) canvas.FrameRect({cx - s + 2, cy - s - 2, cx + s + 3, cy + s - 1});
        break;
      // Only the minimize button reaches here: a line along the bottom.
      default:
        canvas.MoveTo(cx - s, cy + s);
        canvas.LineTo(cx + s + 1, cy + s);
        break;
    }
  }
}

// The form's background in the active theme.
void TCustomForm::WMEraseBkgnd(TMessage& Message) {
  HDC dc = HDC(Message.WParam);
  // With clNone the background is left unpainted.
  if (dc && FColor != clNone) {
    HBRUSH b = CreateSolidBrush(COLORREF(Sys(FColor)));
    kestrane::FillRect(dc, ClientRect(), b);
    DeleteObject(b);
  }
  // Result 1 tells the system the background is done, in either case, so the default erase does
  // not run.
  Message.Result = 1;
}

// Passed on to every control of the form.
void TCustomForm::CMStyleChanged(TMessage& Message) {
  // An explicit stack walks the whole control tree depth first without recursion.
  std::vector<TWinControl*> parents{this};
  while (!parents.empty()) {
    TWinControl* parent = parents.back();
    parents.pop_back();
    for (Integer i = 0; i < parent->ControlCount(); ++i) {
      TControl* c = parent->Controls(i);
      // Each control gets its own copy with Result reset, so one handler's result never reaches
      // the next.
      TMessage m{Message.Msg, Message.WParam, Message.LParam, 0};
      c->WindowProc()(m);
      if (auto* w = dynamic_cast<TWinControl*>(c)) parents.push_back(w);
    }
  }
  Invalidate();
}

void TCustomForm::WMNCActivate(TMessage& Message) {
  // A nonzero WParam means the caption is drawn active.
  FFrameActive = Message.WParam != 0;
  RedrawFrame(FHandle);
  // Result 1 lets the activation change go ahead.
  Message.Result = 1;
}

void TCustomForm::WMNCLButtonDown(TMessage& Message) {
  LRESULT code = LRESULT(Message.WParam);
  if (code == HTCLOSE || code == HTMAXBUTTON || code == HTMINBUTTON) {
    // A press on a caption button only marks it; the action waits for a release over the same
    // button.
    FPressedButton = code;
    RedrawFrame(FHandle);
    return;
  }
  // A maximized form stays where it is.
  if (FWindowState == wsMaximized) return;
  Inherited(TCustomForm::StaticClass(), Message);
}

void TCustomForm::WMNCLButtonUp(TMessage& Message) {
  LRESULT code = LRESULT(Message.WParam);
  LRESULT pressed = FPressedButton;
  // No button is pressed: the release goes to the default handling.
  if (pressed == HTNOWHERE) {
    Inherited(TCustomForm::StaticClass(), Message);
    return;
  }
  FPressedButton = HTNOWHERE;
  RedrawFrame(FHandle);
  // A release over a different zone or button cancels without any action.
  if (pressed != code) return;
  switch (code) {
    case HTCLOSE:
      Close();
      break;
    case HTMAXBUTTON:
      SetWindowState(FWindowState == wsMaximized ? wsNormal : wsMaximized);
      break;
    // Only HTMINBUTTON gets here, because pressed holds one of the three button codes and equals
    // code.
    default:
      SetWindowState(wsMinimized);
      break;
  }
}

void TCustomForm::WMNCLButtonDblClk(TMessage& Message) {
  // A caption double-click toggles maximize only for a sizeable, non-tool form that shows the
  // maximize icon.
  if (LRESULT(Message.WParam) == HTCAPTION && IsSizeable() && !IsToolWindow() && FBorderIcons.Contains(biMaximize)) {
    SetWindowState(FWindowState == wsMaximized ? wsNormal : wsMaximized);
    return;
  }
  Inherited(TCustomForm::StaticClass(), Message);
}

// The frame and the caption buttons always fit.
void TCustomForm::WMGetMinMaxInfo(TMessage& Message) {
  if (auto* mm = reinterpret_cast<MINMAXINFO*>(Message.LParam); mm && IsFramed()) {
    TRect m = FrameMetrics();
    Integer buttons = 0;
    // Each of the three codes adds its width plus 2, so a hidden button still adds 2.
    for (LRESULT code : {HTCLOSE, HTMAXBUTTON, HTMINBUTTON}) buttons += CaptionButtonRect(code).Width() + 2;
    // Room for the frame, the buttons and 24 pixels of caption. Metrics {4, 27, 4, 4} with three
    // 21-pixel buttons give a minimum width of 4 + 4 + 69 + 24 = 101 and a minimum height of 31.
    mm->ptMinTrackSize.X = std::max(mm->ptMinTrackSize.X, m.Left + m.Right + buttons + 24);
    mm->ptMinTrackSize.Y = std::max(mm->ptMinTrackSize.Y, m.Top + m.Bottom);
  }
  // The size loop keeps to the constraints too.
  if (auto* mm = reinterpret_cast<MINMAXINFO*>(Message.LParam)) {
    // Only the constraints' minimums raise the tracking size here.
    mm->ptMinTrackSize.X = std::max(mm->ptMinTrackSize.X, Constraints()->MinWidth());
    mm->ptMinTrackSize.Y = std::max(mm->ptMinTrackSize.Y, Constraints()->MinHeight());
  }
  Inherited(TCustomForm::StaticClass(), Message);
}

void TCustomForm::WMSetText(TMessage& Message) {
  Inherited(TCustomForm::StaticClass(), Message);
  // The caption text is painted in the frame, so new text needs a frame repaint.
  RedrawFrame(FHandle);
}

// --- Window state and position -------------------------------------------------------

void TCustomForm::SetWindowState(TWindowState AValue) {
  if (AValue == FWindowState) return;
  // A shown form's state may be the window manager's to decide: the form
  // changes once it did.
  if (FHandle && FShowing && !Parent() &&
      TDesktop::Instance().KeepsState(FHandle, AValue == wsMinimized   ? SC_MINIMIZE
                                               : AValue == wsMaximized ? SC_MAXIMIZE
                                                                       : SC_RESTORE))
    return;
  TWindowState old = FWindowState;
  // The normal bounds are saved when the form leaves the normal state, so returning from maximized
  // can put them back.
  if (old == wsNormal) FRestoreBounds = BoundsRect();
  FWindowState = AValue;
  // Without a shown top-level window only the field changes; CMShowingChanged applies a maximized
  // state later, when the form is shown.
  if (!FHandle || !FShowing || Parent()) return;
  // Leaving minimized shows the window again first, maximized or normal.
  if (old == wsMinimized) ShowWindow(FHandle, AValue == wsMaximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
  ApplyWindowState();
  // Runs after ApplyWindowState's FrameChanged, so the saved outer bounds land on the frame they
  // were taken with.
  if (old == wsMaximized && AValue == wsNormal) SetBoundsRect(FRestoreBounds);
}

void TCustomForm::ApplyWindowState() {
  // The window says whether it is maximized: minimizing and restoring keep it,
  // and the presenter tells the window manager.
  if (FWindowState != wsMinimized) {
    // Skipped for minimized, so a form minimized from maximized keeps WS_MAXIMIZE, which
    // WMSysCommand's SC_RESTORE reads through IsZoomed.
    DWORD style = DWORD(GetWindowLongPtrW(FHandle, GWL_STYLE));
    style = FWindowState == wsMaximized ? style | WS_MAXIMIZE : style & ~WS_MAXIMIZE;
    SetWindowLongPtrW(FHandle, GWL_STYLE, intptr_t(style));
  }
  switch (FWindowState) {
    case wsMaximized: {
      TMonitor* monitor = Screen()->MonitorFromWindow(FHandle);
      // Fills the work area of the window's monitor, or the screen's work area when no monitor is
      // found.
      TRect wa = monitor ? monitor->WorkareaRect() : Screen()->WorkAreaRect();
      SetBoundsRect(wa);
      // Runs after the bounds change, since a maximized form's FrameMetrics drop the side borders.
      FrameChanged();
      break;
    }
    case wsMinimized:
      ShowWindow(FHandle, SW_MINIMIZE);
      break;
    default:
      FrameChanged();
      break;
  }
}

// A maximized form keeps filling its monitor's work area when the monitors change.
void TCustomForm::WMDisplayChange(TMessage& Message) {
  if (FWindowState == wsMaximized && FHandle && FShowing && !Parent()) ApplyWindowState();
  Inherited(TCustomForm::StaticClass(), Message);
}

void TCustomForm::ApplyPosition() {
  auto center = [this](const TRect& AArea) {
    // Keeps the size and centres it in AArea: a 320 by 240 form in {0, 0, 1920, 1040} moves to
    // left 800, top 400.
    SetBounds(AArea.Left + (AArea.Width() - FWidth) / 2, AArea.Top + (AArea.Height() - FHeight) / 2, FWidth, FHeight);
  };
  auto monitorArea = [this]() {
    TMonitor* monitor = nullptr;
    // DefaultMonitor chooses whose monitor to use; without that form, or when it has no handle,
    // the primary monitor is used, and the whole work area when that is missing too.
    TCustomForm* other = FDefaultMonitor == dmMainForm     ? Application()->MainForm()
                         : FDefaultMonitor == dmActiveForm ? Screen()->ActiveForm()
                                                           : nullptr;
    if (other && other != this && other->HandleAllocated())
      monitor = Screen()->MonitorFromWindow(other->WindowHandle());
    if (!monitor) monitor = Screen()->PrimaryMonitor();
    return monitor ? monitor->WorkareaRect() : Screen()->WorkAreaRect();
  };
  switch (FPosition) {
    case poScreenCenter:
      center(monitorArea());
      break;
    case poDesktopCenter:
      center(Screen()->DesktopRect());
      break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
      TCustomForm* over =
          FPosition == poMainFormCenter ? Application()->MainForm() : dynamic_cast<TCustomForm*>(Owner());
      // Centres over the main form or the owner only when that is another form that is showing;
      // otherwise it acts as poScreenCenter.
      if (over && over != this && over->Showing())
        center(over->BoundsRect());
      else
        center(monitorArea());
      break;
    }
    // Other positions leave the bounds as they are.
    default:
      break;
  }
}

// --- Showing ---------------------------------------------------------------------------

void TCustomForm::Show() {
  bool wasVisible = FVisible;
  SetVisible(true);
  // When this call made the form visible and CMShowingChanged found it shown without activation,
  // the form stays behind; a form that was already visible is always brought forward.
  if (!wasVisible && FShownNoActivate) return;
  BringToFront();
  // Minimized, embedded or handleless forms are not activated.
  if (FHandle && FShowing && !Parent() && FWindowState != wsMinimized) SetActiveWindow(FHandle);
}

void TCustomForm::CMShowingChanged(TMessage& Message) {
  if (Parent()) {
    Inherited(TCustomForm::StaticClass(), Message);
    return;
  }
  if (FShowing) {
    DoShow();
    // DoShow may have shown the window itself without activating it.
    FShownNoActivate = IsWindowVisible(FHandle) && GetActiveWindow() != FHandle;
    // Position applies only on the first show; later shows keep wherever the form was moved to.
    if (!FPositioned) {
      FPositioned = true;
      ApplyPosition();
    }
    // A form set to maximized before it was shown gets its work-area bounds now.
    if (FWindowState == wsMaximized) ApplyWindowState();
    if (FWindowState == wsMinimized || FShownNoActivate) return;
    SetWindowPos(FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // A form disabled by another form's modal loop is shown but not activated.
    if (IsWindowEnabled(FHandle)) SetActiveWindow(FHandle);
  } else {
    FShownNoActivate = false;
    DoHide();
    bool wasActive = GetActiveWindow() == FHandle;
    SetWindowPos(FHandle, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    // Only when this form was active and activation has not already moved to another window.
    if (wasActive && (GetActiveWindow() == FHandle || GetActiveWindow() == 0)) {
      // The most recently active form still on screen takes over.
      HWND next = 0;
      for (Integer i = 0; i < Screen()->FormCount() && !next; ++i) {
        TCustomForm* f = Screen()->Forms(i);
        // Picks the first form in Screen's list that is another shown, enabled, top-level form
        // with a handle; with none, next stays 0.
        if (f != this && f->FShowing && f->FHandle && !f->Parent() && IsWindowEnabled(f->FHandle)) next = f->FHandle;
      }
      SetActiveWindow(next);
    }
  }
}

// --- Closing -------------------------------------------------------------------------

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  if (FOnCloseQuery) FOnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::Close() {
  if (FModal) {
    // A modal form's Close only sets mrCancel; the ShowModal loop then runs CloseModal for the
    // query and OnClose.
    FModalResult = mrCancel;
    return;
  }
  // OnCloseQuery can veto; then OnClose picks the action, starting from caHide, and caNone keeps
  // the form as it is.
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  // Closing the main form ends the application, whatever action OnClose chose other than caNone.
  if (Application()->MainForm() == this) {
    Application()->Terminate();
    return;
  }
  switch (action) {
    case caHide:
      Hide();
      break;
    case caMinimize:
      SetWindowState(wsMinimized);
      break;
    // caFree: the form frees itself through a posted CM_RELEASE.
    default:
      Release();
      break;
  }
}

// Default handling is not called, so the system close never destroys the window directly.
void TCustomForm::WMClose(TMessage&) { Close(); }

// Minimize, maximize and restore asked by the system (the window manager's
// task bar) change the form's state as its own buttons do.
void TCustomForm::WMSysCommand(TMessage& Message) {
  // The low four bits of the command word are masked off before it is compared.
  switch (Message.WParam & 0xFFF0) {
    case SC_MINIMIZE:
      SetWindowState(wsMinimized);
      break;
    case SC_MAXIMIZE:
      SetWindowState(wsMaximized);
      break;
    case SC_RESTORE:
      // An iconic form comes back in the state it had, maximized or normal.
      if (FWindowState == wsMinimized && FHandle && FShowing && !Parent()) {
        // When the window manager handles the restore, the state changes later, once it has done
        // so.
        if (TDesktop::Instance().KeepsState(FHandle, SC_RESTORE)) break;
        ShowWindow(FHandle, SW_RESTORE);
        // IsZoomed reads the WS_MAXIMIZE bit that ApplyWindowState kept while the form was
        // minimized.
        SetWindowState(IsZoomed(FHandle) ? wsMaximized : wsNormal);
      } else {
        SetWindowState(wsNormal);
      }
      break;
    default:
      Inherited(TCustomForm::StaticClass(), Message);
      break;
  }
}

// Posting delays the free until the current message has returned, so handlers still running on the
// form can finish.
void TCustomForm::Release() { PostMessageW(Handle(), CM_RELEASE, 0, 0); }

// Last thing the form does: nothing of it may be touched afterwards.
void TCustomForm::CMRelease(TMessage&) {
  // OnDestroy runs while the form is still whole; the destructor's own BeforeDestruction call then
  // does nothing.
  BeforeDestruction();
  Free();
}

void TCustomForm::CloseModal() {
  TCloseAction action = caNone;
  if (CloseQuery()) {
    action = caHide;
    DoClose(action);
  }
  switch (action) {
    case caNone:
      // A veto or caNone clears the result, so the modal loop keeps running.
      FModalResult = mrNone;
      break;
    case caFree:
      Release();
      break;
    default:
      // Any other action leaves FModalResult set, which ends the loop.
      break;
  }
}

TModalResult TCustomForm::ShowModal() {
  // Only a hidden, enabled form that is not already modal can be made modal.
  if (FVisible || !FEnabled || FModal) throw EInvalidOperation(u"Cannot make a visible window modal");
  // Any mouse capture is released before the other forms are disabled.
  SetCaptureControl(nullptr);
  // The other forms take no input while this one is up.
  std::vector<HWND> disabled;
  for (TCustomForm* f : Screen()->FForms)
    if (f != this && f->FHandle && IsWindowEnabled(f->FHandle)) {
      EnableWindow(f->FHandle, false);
      // Only the windows disabled here are recorded, so restore never re-enables a form that
      // something else disabled.
      disabled.push_back(f->FHandle);
    }
  // The others take input again before this one hides, so that one of them
  // becomes the active form.
  auto restore = [&] {
    for (HWND h : disabled)
      if (IsWindow(h)) EnableWindow(h, true);
    disabled.clear();
    // FModal is cleared before Hide, so a Close after this point takes the normal path.
    FModal = false;
  };
  FModal = true;
  FModalResult = mrNone;
  try {
    Show();
    TApplication* app = Application();
    for (;;) {
      app->ProcessMessages();
      if (app->Terminated()) {
        // Terminating the application ends the modal form with mrCancel.
        FModalResult = mrCancel;
        break;
      }
      if (FModalResult != mrNone) {
        CloseModal();
        // CloseModal may veto by resetting the result to mrNone; the loop then goes on.
        if (FModalResult != mrNone) break;
        continue;
      }
      // When nothing is left that could set a result, this throws instead of spinning.
      if (!app->WaitForMore()) throw EInvalidOperation(u"Modal form cannot end: no input or timer is left");
    }
  } catch (...) {
    // On an exception the other forms are re-enabled and this one hidden, with a failure to hide
    // ignored so the first exception propagates.
    restore();
    try {
      Hide();
    } catch (...) {
    }
    throw;
  }
  restore();
  Hide();
  return FModalResult;
}

// --- Activation and focus ------------------------------------------------------------

void TCustomForm::WMActivate(TMessage& Message) {
  if (Parent()) {
    Inherited(TCustomForm::StaticClass(), Message);
    return;
  }
  // Both WA_ACTIVE and WA_CLICKACTIVE count as active.
  bool active = LOWORD(Message.WParam) != WA_INACTIVE;
  FActive = active;
  Screen()->FormActivated(this, active);
  // Sent through the window, so that hooks on the thread see them.
  if (!active) {
    SendMessageW(FHandle, CM_DEACTIVATE, 0, 0);
    return;
  }
  SendMessageW(FHandle, CM_ACTIVATE, 0, 0);
  // Focus goes back to the remembered active control; without a focusable one, the default
  // handling decides.
  if (FActiveControl && FActiveControl->CanFocus())
    kestrane::SetFocus(FActiveControl->Handle());
  else
    Inherited(TCustomForm::StaticClass(), Message);
}

void TCustomForm::CMActivate(TMessage&) { Activate(); }

void TCustomForm::CMDeactivate(TMessage&) { Deactivate(); }

void TCustomForm::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation(u"Cannot focus a disabled or invisible window");
  // Only a top-level form makes its own window the active one.
  if (!Parent() && FHandle) SetActiveWindow(FHandle);
  if (FActiveControl && FActiveControl->CanFocus())
    kestrane::SetFocus(FActiveControl->Handle());
  else
    kestrane::SetFocus(Handle());
}

void TCustomForm::SetActiveControl(TWinControl* AControl) {
  if (AControl == FActiveControl) return;
  // The control must belong to this form and not be the form itself. CanFocus is skipped while
  // loading, when the control may not be showing yet.
  if (AControl && (AControl == this || GetParentForm(AControl) != this ||
                   (!FComponentState.Contains(csLoading) && !AControl->CanFocus())))
    throw EInvalidOperation(u"Cannot focus a disabled or invisible window");
  FActiveControl = AControl;
  // While loading or inactive the control is only remembered; WMActivate focuses it when the form
  // becomes active.
  if (FComponentState.Contains(csLoading) || !FActive) return;
  HWND target = FActiveControl ? FActiveControl->Handle() : Handle();
  kestrane::SetFocus(target);
}

bool TCustomForm::SetFocusedControl(TWinControl* AControl) {
  if (FComponentState.Contains(csDestroying)) return false;
  // The active control is recorded before the checks below, so it is kept even when the round ends
  // early.
  FActiveControl = AControl == this ? nullptr : AControl;
  // A nil focused control is taken to be the form itself, so the exit walk starts from the top.
  if (!FFocusedControl) FFocusedControl = this;
  if (FFocusedControl == AControl) return true;
  if (AControl->ControlState().Contains(csFocusing)) return false;
  // Re-entry for the same control (a handler focusing it again) is ignored.
  struct TFocusing {
    TWinControl* C;
    explicit TFocusing(TWinControl* AC) : C(AC) {
      TControlState s = C->ControlState();
      s.Include(csFocusing);
      C->SetControlState(s);
    }
    ~TFocusing() {
      TControlState s = C->ControlState();
      s.Exclude(csFocusing);
      C->SetControlState(s);
    }
  } focusing(AControl);
  // A handler that moves the focus elsewhere ends this round.
  HWND focus = GetFocus();
  // Exit phase: climbs from the focused control until it reaches one that contains AControl,
  // sending CM_EXIT to each control left; FFocusedControl moves before each message, so handlers
  // see the new state.
  while (FFocusedControl && !FFocusedControl->ContainsControl(AControl)) {
    TWinControl* leaving = FFocusedControl;
    FFocusedControl = leaving->Parent();
    leaving->Perform(CM_EXIT);
    if (focus != GetFocus()) return false;
  }
  // Nil here means the walk climbed past the top, so the form becomes the common ancestor.
  if (!FFocusedControl) FFocusedControl = this;
  // Enter phase: steps down one level at a time. Moving from Panel1.Edit1 to Panel2.Edit2 sends
  // CM_EXIT to Edit1 and Panel1, then CM_ENTER to Panel2 and Edit2.
  while (FFocusedControl != AControl) {
    TWinControl* next = AControl;
    while (next->Parent() != FFocusedControl) next = next->Parent();
    FFocusedControl = next;
    next->Perform(CM_ENTER);
    if (focus != GetFocus()) return false;
  }
  return true;
}

void TCustomForm::DefocusControl(TWinControl* AControl, bool ARemoving) {
  // When a control is removed, a focused control inside it moves focus up to its parent.
  if (ARemoving && AControl->ContainsControl(FFocusedControl)) FFocusedControl = AControl->Parent();
  if (AControl->ContainsControl(FActiveControl)) {
    FActiveControl = nullptr;
    // The focus moves to the form only while it is active and not being destroyed.
    if (FActive && FHandle && !FComponentState.Contains(csDestroying)) kestrane::SetFocus(FHandle);
  }
}

bool TCustomForm::PreviewKey(TMessage& Message) {
  TShiftState shift = KeyboardStateToShiftState();
  if (Message.Msg == WM_KEYDOWN || Message.Msg == WM_KEYUP) {
    WORD key = WORD(Message.WParam);
    if (Message.Msg == WM_KEYDOWN)
      KeyDown(key, shift);
    else
      KeyUp(key, shift);
    // A handler that set the key to 0 consumed it; otherwise the possibly changed key is written
    // back for the control.
    if (key == 0) return true;
    Message.WParam = key;
    return false;
  }
  if (Message.Msg == WM_CHAR) {
    WideChar ch = WideChar(Message.WParam);
    KeyPress(ch);
    // Same rule for characters: 0 consumes it, any other value is passed on.
    if (ch == 0) return true;
    Message.WParam = ch;
  }
  // Other messages pass through unchanged.
  return false;
}

// ===========================================================================
// Published properties of every control (here, above the menus, because a
// control's PopupMenu is one)

namespace {

PTypeInfo TypeInfoTCursor() {
  // Built once on the first call; the static table lets descriptions write cursors by name as well
  // as by number.
  static const TTypeInfo* info = [] {
    static const TTypeInfo t = MakeIntegerTypeInfo(u"TCursor", INT16_MIN, INT16_MAX);
    static const std::pair<TCursor, const char16_t*> names[] = {
        {crDefault, u"crDefault"}, {crNone, u"crNone"},           {crArrow, u"crArrow"},
        {crCross, u"crCross"},     {crIBeam, u"crIBeam"},         {crSizeNESW, u"crSizeNESW"},
        {crSizeNS, u"crSizeNS"},   {crSizeNWSE, u"crSizeNWSE"},   {crSizeWE, u"crSizeWE"},
        {crUpArrow, u"crUpArrow"}, {crHourGlass, u"crHourGlass"}, {crDrag, u"crDrag"},
        {crNoDrop, u"crNoDrop"},   {crHSplit, u"crHSplit"},       {crVSplit, u"crVSplit"},
        {crNo, u"crNo"},           {crHandPoint, u"crHandPoint"}, {crSizeAll, u"crSizeAll"}};
    RegisterIntegerConsts(
        &t,
        [](const UnicodeString& AIdent, Integer& AInt) {
          // Names match without regard to case; both converters return false for names or values
          // that are not in the table.
          for (auto& [value, name] : names)
            if (SameText(AIdent, name)) {
              AInt = value;
              return true;
            }
          return false;
        },
        [](Integer AInt, UnicodeString& AIdent) {
          for (auto& [value, name] : names)
            if (value == AInt) {
              AIdent = name;
              return true;
            }
          return false;
        });
    return &t;
  }();
  return info;
}

}  // namespace

// Colour, font, BiDiMode and ShowHint are written only when the control does not take them from
// its parent.
KESTRANE_PUBLISH(TControl, Prop(u"Name", &TComponent::Name, &TComponent::SetName).Stored(false),
                 Prop(u"Tag", &TComponent::Tag, &TComponent::SetTag).Default(0),
                 Prop(u"Left", &TControl::Left, &TControl::SetLeft), Prop(u"Top", &TControl::Top, &TControl::SetTop),
                 Prop(u"Width", &TControl::Width, &TControl::SetWidth),
                 Prop(u"Height", &TControl::Height, &TControl::SetHeight),
                 Prop(u"Align", &TControl::Align, &TControl::SetAlign).Default(alNone),
                 Prop(u"Caption", &TControl::Caption, &TControl::SetCaption),
                 Prop(u"Color", &TControl::Color, &TControl::SetColor).Type(TypeInfoTColor()).Stored([](TControl* c) {
                   return !c->ParentColor();
                 }),
                 Prop(u"ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(true),
                 Prop(u"Font", &TControl::Font, &TControl::SetFont).Stored([](TControl* c) {
                   return !c->ParentFont();
                 }),
                 Prop(u"ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true),
                 Prop(u"Cursor", &TControl::Cursor, &TControl::SetCursor).Type(TypeInfoTCursor()).Default(crDefault),
                 Prop(u"Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true),
                 Prop(u"PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu),
                 Prop(u"Visible", &TControl::Visible, &TControl::SetVisible).Default(true),
                 Prop(u"Anchors", &TControl::Anchors, &TControl::SetAnchors).Default(TAnchors{akLeft, akTop}),
                 Prop(u"Constraints", &TControl::Constraints, &TControl::SetConstraints),
                 Prop(u"ParentBackground", &TControl::ParentBackground, &TControl::SetParentBackground).Default(false),
                 Prop(u"BiDiMode", &TControl::BiDiMode, &TControl::SetBiDiMode).Stored([](TControl* c) {
                   return !c->ParentBiDiMode();
                 }),
                 Prop(u"ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode).Default(true),
                 Prop(u"Hint", &TControl::Hint, &TControl::SetHint),
                 Prop(u"ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Stored([](TControl* c) {
                   return !c->ParentShowHint();
                 }),
                 Prop(u"ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true),
                 Prop(u"DragKind", &TControl::DragKind, &TControl::SetDragKind).Default(dkDrag),
                 Prop(u"DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual))

// ===========================================================================
// Published properties of forms

KESTRANE_PUBLISH(
    TForm, Prop(u"ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl),
    Prop(u"AutoScroll", &TCustomForm::AutoScroll, &TCustomForm::SetAutoScroll).Default(true),
    Prop(u"BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons)
        .Default(TBorderIcons{biSystemMenu, biMinimize, biMaximize}),
    Prop(u"BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle).Default(bsSizeable),
    // Forms start hidden, in their own colour and font.
    Prop(u"Visible", &TControl::Visible, &TControl::SetVisible).Default(false),
    Prop(u"ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(false),
    Prop(u"ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(false),
    // A description gives a form's client size, not its outer size.
    Prop(u"Width", &TControl::Width, &TControl::SetWidth).Stored(false),
    Prop(u"Height", &TControl::Height, &TControl::SetHeight).Stored(false),
    Prop(u"ClientWidth", &TControl::ClientWidth, &TCustomForm::SetClientWidth),
    Prop(u"ClientHeight", &TControl::ClientHeight, &TCustomForm::SetClientHeight),
    Prop(u"DefaultMonitor", &TCustomForm::DefaultMonitor, &TCustomForm::SetDefaultMonitor).Default(dmActiveForm),
    Prop(u"FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle).Default(fsNormal),
    Prop(u"KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview).Default(false),
    Prop(u"Menu", &TCustomForm::Menu, &TCustomForm::SetMenu),
    Prop(u"Position", &TCustomForm::Position, &TCustomForm::SetPosition).Default(poDefaultPosOnly),
    Prop(u"WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState).Default(wsNormal),
    Prop(u"OnActivate", &TCustomForm::OnActivate, &TCustomForm::SetOnActivate),
    Prop(u"OnClick", &TControl::OnClick, &TControl::SetOnClick),
    Prop(u"OnClose", &TCustomForm::OnClose, &TCustomForm::SetOnClose),
    Prop(u"OnCloseQuery", &TCustomForm::OnCloseQuery, &TCustomForm::SetOnCloseQuery),
    Prop(u"OnCreate", &TCustomForm::OnCreate, &TCustomForm::SetOnCreate),
    Prop(u"OnDeactivate", &TCustomForm::OnDeactivate, &TCustomForm::SetOnDeactivate),
    Prop(u"OnDestroy", &TCustomForm::OnDestroy, &TCustomForm::SetOnDestroy),
    Prop(u"OnHide", &TCustomForm::OnHide, &TCustomForm::SetOnHide),
    Prop(u"OnKeyDown", &TWinControl::OnKeyDown, &TWinControl::SetOnKeyDown),
    Prop(u"OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::SetOnKeyPress),
    Prop(u"OnKeyUp", &TWinControl::OnKeyUp, &TWinControl::SetOnKeyUp),
    Prop(u"OnResize", &TControl::OnResize, &TControl::SetOnResize),
    Prop(u"OnShow", &TCustomForm::OnShow, &TCustomForm::SetOnShow))

}  // namespace kestrane

/*
 * Sizes a floating form from glow borders drawn around it. A TGlow is a layered popup window for
 * one side of the form. GlowRect cuts that glow's strip from the form's bounds grown by the frame
 * element's glow margins. Update repaints the strip's bitmap, then places it and blends it onto
 * the screen. A press on a glow creates a TResizer of the resize kind under the cursor. The
 * TResizer captures the mouse on a hidden window of its own and sizes the form on each move until
 * a button is released or capture is cancelled.
 */
#include "docking/QZTDckGlow.h"

#include <algorithm>

#include "docking/QZTDckFloat.h"
#include "platform/gfx/Gdi.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"

namespace kestrane {

// --- Resizer ----------------------------------------------------------------------------

TResizer::TResizer(TQZTFloatingForm* AForm, TResizeKind AKind) : FForm(AForm), FKind(AKind) {
  // Mouse messages go to this private window during the drag, so the glow can be moved or
  // repainted without ending the resize.
  FWnd = AllocateHWnd([this](TMessage& M) { WndProc(M); });
  // The start cursor and start bounds are kept, and each move is measured against them rather than
  // summed step by step.
  GetCursorPos(&FStartDrag);
  FStartBounds = FForm->BoundsRect();
  SetCapture(FWnd);
}

TResizer::~TResizer() {
  if (FWnd) DeallocateHWnd(FWnd);
}

// Example: rkTopLeft from {100,100,400,300} with AD {50,-20} gives {150,80,400,300}. With AMin
// {300,200} the width of 250 is too small, so Left becomes 400-300 = 100.
TRect TResizer::Resized(const TRect& AStart, TResizeKind AKind, TPoint AD, TPoint AMin) {
  TRect r = AStart;
  // Each kind names the edges that follow the cursor, and corner kinds move two edges.
  bool left = AKind == rkLeft || AKind == rkTopLeft || AKind == rkBottomLeft;
  bool right = AKind == rkTopRight || AKind == rkRight || AKind == rkBottomRight;
  bool top = AKind == rkTopLeft || AKind == rkTop || AKind == rkTopRight;
  bool bottom = AKind == rkBottomLeft || AKind == rkBottom || AKind == rkBottomRight;
  if (left) r.Left += AD.X;
  if (right) r.Right += AD.X;
  if (top) r.Top += AD.Y;
  if (bottom) r.Bottom += AD.Y;
  // Only the minimum holds: the moving edge gives way.
  if (r.Width() < AMin.X) {
    if (left) r.Left = r.Right - AMin.X;
    if (right) r.Right = r.Left + AMin.X;
  }
  if (r.Height() < AMin.Y) {
    if (top) r.Top = r.Bottom - AMin.Y;
    if (bottom) r.Bottom = r.Top + AMin.Y;
  }
  return r;
}

void TResizer::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_MOUSEMOVE:
      // A form maximised meanwhile keeps its size.
      if (!FFinished && FForm->WindowState() == wsNormal) {
        TPoint p;
        GetCursorPos(&p);
        // The minimum is asked of the form on every move, so it stays in step with the form's
        // current content.
        TRect r = Resized(FStartBounds, FKind, {p.X - FStartDrag.X, p.Y - FStartDrag.Y}, FForm->MinTrackSize());
        // The z-order and activation of the form are left alone.
        SetWindowPos(FForm->Handle(), 0, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        // Paints the form now rather than waiting for queued paints, so it keeps up with the
        // cursor.
        UpdateWindow(FForm->Handle());
      }
      break;
    case WM_CANCELMODE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      // Capture is released only while this window still holds it.
      if (GetCapture() == FWnd) ReleaseCapture();
      // The resizer object lives on after this point and is freed by the glow's next press or by
      // the glow itself.
      FFinished = true;
      break;
    default:
      break;
  }
  // Every message, handled or not, still goes to the default window procedure.
  Message.Result = DefWindowProcW(FWnd, Message.Msg, Message.WParam, Message.LParam);
}

// --- Glow -------------------------------------------------------------------------------

KESTRANE_MESSAGE_HANDLERS(TGlow, MsgHandler(WM_ERASEBKGND, &TGlow::WMEraseBkgnd),
                          MsgHandler(WM_SETCURSOR, &TGlow::WMSetCursor),
                          MsgHandler(WM_MOUSEACTIVATE, &TGlow::WMMouseActivate))

TGlow::TGlow(TQZTFloatingForm* AForm, TAlign ASide)
    : TCustomControl(nullptr), FForm(AForm), FSide(ASide), FBitmap(std::make_unique<TBitmap>()) {
  FControlStyle.Include(csOpaque);
  SetVisible(false);
  // Sizes the bitmap now, and stops before placing anything while the form has no window handle.
  Update(false);
}

// The resizer and its hidden window are freed first, before the control itself is torn down.
TGlow::~TGlow() { FResizer.reset(); }

void TGlow::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style = WS_POPUP;
  // Shown only: never activated, whoever shows it.
  Params.ExStyle = WS_EX_LAYERED | WS_EX_NOACTIVATE;
}

namespace {
// Whether the one glow image around form bounds B (B grown by the glow
// margins M) is a surface that can be had. The margins are a style's and
// may be anything, so this is worked out wide, each margin no longer than a
// surface side.
bool GlowImageFits(const TRect& B, const TQZTMargins* M) {
  for (Int64 v : {M->Left(), M->Top(), M->Right(), M->Bottom()})
    if (v > MaxSurfaceSide || -v > MaxSurfaceSide) return false;
  const Int64 w = Int64(B.Right) - B.Left + M->Left() + M->Right();
  const Int64 h = Int64(B.Bottom) - B.Top + M->Top() + M->Bottom();
  // A non-positive side means an empty image, which fits. Otherwise the area is checked in 64-bit,
  // where the product cannot overflow.
  return w <= MaxSurfaceSide && h <= MaxSurfaceSide && (w <= 0 || h <= 0 || w * h <= MaxSurfacePixels);
}
}  // namespace

TRect TGlow::GlowRect() const {
  TQZTFloatFrameBase* e = FForm->FrameElem();
  TQZTMargins* m = e->GetMargins(4);
  TRect b = FForm->BoundsRect();
  // No surface holds the image: no glows, as for a window that large.
  if (!GlowImageFits(b, m)) return TRect{};
  switch (FSide) {
    case alTop:
      // The top and bottom strips span the margins on both sides, so they cover the corners. The
      // left and right strips span only the form's height.
      return {b.Left - m->Left(), b.Top - m->Top(), b.Right + m->Right(), b.Top};
    case alBottom:
      return {b.Left - m->Left(), b.Bottom, b.Right + m->Right(), b.Bottom + m->Bottom()};
    case alLeft:
      return {b.Left - m->Left(), b.Top, b.Left, b.Bottom};
    // Any side other than top, bottom or left is placed as the right glow.
    default:
      return {b.Right, b.Top, b.Right + m->Right(), b.Bottom};
  }
}

// Left and right glows always size one edge. A top or bottom glow longer than 32 px has 16 px
// corner zones at each end. Example: length 200 at position 10 gives the left corner, at 190 (over
// 184) the right corner, and at 100 the edge.
TResizeKind TGlow::KindAt(TAlign ASide, Integer ALength, Integer APos) {
  if (ASide == alLeft) return rkLeft;
  if (ASide == alRight) return rkRight;
  Integer part = 1;
  if (ALength > 32) {
    if (APos < 16)
      part = 0;
    else if (APos > ALength - 16)
      part = 2;
  }
  static constexpr TResizeKind kTop[3] = {rkTopLeft, rkTop, rkTopRight};
  static constexpr TResizeKind kBottom[3] = {rkBottomLeft, rkBottom, rkBottomRight};
  return ASide == alTop ? kTop[part] : kBottom[part];
}

TResizeKind TGlow::KindAt(TPoint APoint) const { return KindAt(FSide, FBounds.Width(), APoint.X); }

void TGlow::Update(bool AForce) {
  FBounds = GlowRect();
  Integer w = FBounds.Width(), h = FBounds.Height();
  // A minimised form is only hidden (its owned glows would stay), and a
  // maximised one has no border to size: neither shows glows.
  bool shown = FForm->Visible() && FForm->WindowState() == wsNormal && FForm->HandleAllocated() &&
               FForm->CustomFrame() && w > 0 && h > 0;
  // The active look is captured only when the bitmap is repainted, so a change of activation needs
  // AForce to show.
  if (FBitmap->Width() != w || FBitmap->Height() != h || AForce) {
    FBitmapActv = FForm->Active();
    FBitmap->SetPixelFormat(pf32bit);
    // Negative sizes are clamped to zero.
    FBitmap->SetSize(std::max(w, 0), std::max(h, 0));
    PaintGlow();
  }
  if (!FForm->HandleAllocated()) return;
  // The parent is set again on every call, so it always follows the form's current handle.
  SetParentWindow(FForm->Handle());
  if (shown) {
    SetBounds(FBounds.Left, FBounds.Top, w, h);
    SetWindowPos(Handle(), 0, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
    TPoint dst{FBounds.Left, FBounds.Top}, src{0, 0};
    TSize size{w, h};
    // Per-pixel alpha comes from the bitmap, with no extra constant fade.
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    if (!UpdateLayeredWindow(Handle(), 0, &dst, &size, FBitmap->Canvas()->Handle(), &src, 0, &bf, ULW_ALPHA))
      RaiseLastOSError();
  } else if (HandleAllocated()) {
    // A glow without its own handle is not given one just to hide it.
    SetWindowPos(Handle(), 0, 0, 0, 0, 0, SWP_HIDEWINDOW);
  }
}

// One glow image is drawn around the whole form; each glow shows its own slice.
void TGlow::PaintGlow() {
  Integer bw = FBitmap->Width(), bh = FBitmap->Height();
  if (bw <= 0 || bh <= 0) return;
  // Clears every pixel to fully transparent before the glow image is drawn.
  for (Integer y = 0; y < bh; ++y) std::fill_n(static_cast<uint32_t*>(FBitmap->ScanLine(y)), bw, 0u);
  TQZTFloatFrameBase* e = FForm->FrameElem();
  TQZTMargins* m = e->GetMargins(4);
  TRect b = FForm->BoundsRect();
  // g is the whole glow image around the form, in screen coordinates.
  TRect g{b.Left - m->Left(), b.Top - m->Top(), b.Right + m->Right(), b.Bottom + m->Bottom()};
  TPoint d;
  // d is this glow's top-left corner on screen. It matches GlowRect, so the left and right glows
  // start below the top margin.
  switch (FSide) {
    case alTop:
      d = {g.Left, g.Top};
      break;
    case alBottom:
      d = {g.Left, g.Bottom - bh};
      break;
    case alLeft:
      d = {g.Left, g.Top + m->Top()};
      break;
    default:
      d = {g.Right - bw, g.Top + m->Top()};
      break;
  }
  // Shifts the whole image into this bitmap's coordinates. Example: a form at {100,100,400,300}
  // with 10 px margins gives g {90,90,410,310}. A right glow 10 px wide has d (400,100), and g
  // becomes {-310,-10,10,210}.
  g = {g.Left - d.X, g.Top - d.Y, g.Right - d.X, g.Bottom - d.Y};
  e->GetGlow(FBitmapActv)->Draw(FBitmap->Canvas(), g);
}

void TGlow::MouseDown(TMouseButton, TShiftState, Integer X, Integer Y) {
  // Any earlier resizer and its window are freed before the new one takes capture.
  FResizer.reset();
  FResizer = std::make_unique<TResizer>(FForm, KindAt({X, Y}));
}

void TGlow::WMEraseBkgnd(TMessage& Message) { Message.Result = 0; }

void TGlow::WMSetCursor(TMessage& Message) {
  // Indexed in TResizeKind order, so each kind shows the sizing arrow for its edge or corner.
  static constexpr TCursor kCursors[8] = {crSizeWE, crSizeNWSE, crSizeNS, crSizeNESW,
                                          crSizeWE, crSizeNESW, crSizeNS, crSizeNWSE};
  TPoint p;
  GetCursorPos(&p);
  ::kestrane::SetCursor(CursorToHCursor(kCursors[KindAt(ScreenToClient(p))]));
  // A non-zero result stops the default handling from resetting the cursor.
  Message.Result = 1;
}

void TGlow::WMMouseActivate(TMessage& Message) {
  Inherited(TGlow::StaticClass(), Message);
  // The inherited handling runs first and its answer is then replaced, so a click never activates
  // the glow or takes activation from the form.
  Message.Result = MA_NOACTIVATE;
}

}  // namespace kestrane

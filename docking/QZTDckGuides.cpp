/*
 * Shows docking guides and the drop preview while a panel is dragged. A THotSpot is a layered
 * popup that shows one guide image (a site side or the centre cross) taken from the site's dock
 * elements. Show chooses which drop areas apply, paints the image and fades it in through the
 * animator. GetHotSpotInfo turns a screen point over a settled guide into a target zone and
 * alignment. A TDockingRect is a colour-keyed preview outline, with an optional tab, that fades
 * and moves between targets. Both register with the z-order keeper while they live and cancel
 * their animation when freed.
 */
#include "docking/QZTDckGuides.h"

#include "docking/QZTDckSite.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Application.h"

namespace kestrane {

namespace {

// Bit masks over the active-area set: one for the zone-side areas and one for the document areas.
constexpr Word kZoneAreasMask = 0x00F0;
constexpr Word kDocsAreasMask = 0x0F00;
// Alpha pairs indexed by visibility, where 0 means hidden.
constexpr Integer kGuideAlpha[2] = {0, 255};
constexpr Integer kPreviewAlpha[2] = {0, 80};
constexpr Integer kGuideFadeMs = 100;
constexpr Integer kPreviewFadeMs = 50;
// Preview pixels painted in this colour show through, because the window uses it as its colour
// key.
constexpr TColor kColorKey = TColor(0xFF00FF);

// A missing site or missing elements mean no animation, so changes are shown at once.
bool AnimateHotSpots(TQZTDockSite* ASite) {
  if (!ASite) return false;
  TQZTDockElems* elems = ASite->GetDockElems();
  return elems && elems->SiteBack() && elems->SiteBack()->AnimateHotSpots();
}

}  // namespace

TQZTActiveAreas AreasFromMask(Word AMask) { return TQZTActiveAreas::FromBits(AMask); }
Word AreasToMask(TQZTActiveAreas AAreas) { return Word(AAreas.Bits()); }

TQZTActiveAreas HotSpotKindAreas(TQZTHotSpotKind AKind) {
  static constexpr Word kAreas[5] = {0x0001, 0x0002, 0x0004, 0x0008, 0x1FF0};
  // Kinds past hsCenter use the centre's area set.
  return AreasFromMask(kAreas[AKind <= hsCenter ? AKind : hsCenter]);
}

// Site and zone sides give the same alignment, document areas give their drop codes, and any other
// area docks as alClient.
Integer HotSpotAreaAlign(TQZTActiveArea AArea) {
  switch (AArea) {
    case hsaSiteLeft:
    case hsaZoneLeft:
      return alLeft;
    case hsaSiteTop:
    case hsaZoneTop:
      return alTop;
    case hsaSiteRight:
    case hsaZoneRight:
      return alRight;
    case hsaSiteBottom:
    case hsaZoneBottom:
      return alBottom;
    case hsaDocsLeft:
      return kDropDocsLeft;
    case hsaDocsTop:
      return kDropDocsTop;
    case hsaDocsRight:
      return kDropDocsRight;
    case hsaDocsBottom:
      return kDropDocsBottom;
    default:
      return alClient;
  }
}

// --- THotSpot -------------------------------------------------------------------------

KESTRANE_MESSAGE_HANDLERS(THotSpot, MsgHandler(WM_ERASEBKGND, &THotSpot::WMEraseBkgnd),
                          MsgHandler(WM_NCHITTEST, &THotSpot::WMNCHitTest))

THotSpot::THotSpot(TComponent* AOwner) : TCustomControl(AOwner) {
  TControlStyle cs = ControlStyle();
  cs.Include(csOpaque);
  SetControlStyle(cs);
  SetVisible(false);
  FBitmap = std::make_unique<TBitmap>();
  FBitmap->SetPixelFormat(pf32bit);
  // Registered with the z-order keeper here and removed in the destructor.
  ZOrderer().AddWindow(this);
}

THotSpot::~THotSpot() {
  ZOrderer().RemoveWindow(this);
  // Cancelled so that no pending step runs on a freed guide.
  Animator().Cancel(FAnimationId);
}

void THotSpot::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style = WS_POPUP;
  // Shown only: never activated, whoever shows it.
  Params.ExStyle = WS_EX_LAYERED | WS_EX_NOACTIVATE;
}

void THotSpot::Show(TQZTHotSpotKind AKind, TQZTDockSite* ASite, TQZTDockZone* AZone, TQZTActiveAreas AEnabledAreas,
                    const TRect& ASiteRect, const TRect& AZoneRect) {
  FSite = ASite;
  FKind = AKind;
  FEnabledAreas = AEnabledAreas;
  FUsedAreas = HotSpotKindAreas(AKind);
  // The big cross is used only when both zone areas and document areas are enabled. Otherwise the
  // missing group is dropped from the used areas.
  FBigCross = true;
  const Word enabled = AreasToMask(AEnabledAreas);
  if ((enabled & kZoneAreasMask) == 0) {
    FUsedAreas = FUsedAreas - AreasFromMask(kZoneAreasMask);
    FBigCross = false;
  }
  if ((enabled & kDocsAreasMask) == 0) {
    FUsedAreas = FUsedAreas - AreasFromMask(kDocsAreasMask);
    FBigCross = false;
  }
  TQZTHotspotBase* elem = ASite->GetDockElems()->GetHotSpot(AKind, FBigCross);
  // The layout is reset before the element fills it, so no area rectangle is left from an earlier
  // kind.
  FLayout = {};
  elem->GetAreas(FLayout);
  const Integer w = elem->Width(), h = elem->Height();
  Integer x = 0, y = 0;
  // Side guides sit 20 px inside their site edge, centred along it. Example: hsLeft on site
  // {0,0,800,600} with an image 40 high gives x 20 and y 280. The centre guide is centred on the
  // zone.
  switch (AKind) {
    case hsLeft:
      x = ASiteRect.Left + 20;
      y = (ASiteRect.Top + ASiteRect.Bottom - h) / 2;
      // Side guides always target the site's root zone.
      FZone = ASite->RootZone();
      break;
    case hsTop:
      x = (ASiteRect.Left + ASiteRect.Right - w) / 2;
      y = ASiteRect.Top + 20;
      FZone = ASite->RootZone();
      break;
    case hsRight:
      x = ASiteRect.Right - 20 - w;
      y = (ASiteRect.Top + ASiteRect.Bottom - h) / 2;
      FZone = ASite->RootZone();
      break;
    case hsBottom:
      x = (ASiteRect.Left + ASiteRect.Right - w) / 2;
      y = ASiteRect.Bottom - 20 - h;
      FZone = ASite->RootZone();
      break;
    case hsCenter:
      x = (AZoneRect.Left + AZoneRect.Right - w) / 2;
      y = (AZoneRect.Top + AZoneRect.Bottom - h) / 2;
      FZone = AZone;
      break;
  }
  FBitmap->SetSize(w, h);
  PaintBitmap(elem);
  SetParentWindow(Application()->Handle());
  ChangeState(true, Rect(x, y, x + w, y + h));
}

void THotSpot::PaintBitmap(TQZTHotspotBase* AElem) {
  TCanvas* c = FBitmap->Canvas();
  const TRect all(0, 0, FBitmap->Width(), FBitmap->Height());
  // GDI fills leave alpha 0: the whole image starts transparent.
  c->Brush()->SetColor(clBlack);
  c->FillRect(all);
  // An empty bitmap has nothing more to draw.
  if (all.IsEmpty()) return;
  AElem->Background()->Draw(c, all);
  for (Integer a = hsaSiteLeft; a <= hsaTabAreas; ++a) {
    const auto area = TQZTActiveArea(a);
    // Only used areas up to hsaTabs are drawn.
    if (!FUsedAreas.Contains(area) || a > hsaTabs) continue;
    TQZTElemState* state = nullptr;
    // Each area is drawn in its enabled or disabled look at its layout rectangle, and skipped when
    // the element gives no state.
    if (AElem->GetActiveArea(FEnabledAreas.Contains(area), area, state) && state) state->Draw(c, FLayout[size_t(a)]);
  }
}

void THotSpot::Hide() {
  // Fades out only if the window exists. The site is cleared either way.
  if (HandleAllocated()) ChangeState(false, FState.Bounds);
  FSite = nullptr;
}

void THotSpot::ZoneDestroying(TQZTDockZone* AZone) {
  // Keeps GetHotSpotInfo from reporting a zone that is being destroyed.
  if (FZone == AZone) FZone = nullptr;
}

void THotSpot::ChangeState(bool AVisible, const TRect& ARect) {
  const Integer alpha = kGuideAlpha[AVisible ? 1 : 0];
  // A call that changes neither visibility nor bounds starts nothing.
  if (FState.Alpha == alpha && FState.Bounds == ARect) return;
  TRect start = ARect;
  if (HandleAllocated() && IsWindowVisible(WindowHandle())) {
    // A visible guide slides to its new place at its new size; it never stretches.
    TRect now;
    GetWindowRect(WindowHandle(), &now);
    // The start keeps the current centre at the new size. Example: a window at {100,100,140,140}
    // moving to a 60×60 target starts at {90,90,150,150}.
    start = Bounds(now.Left + (now.Width() - ARect.Width()) / 2, now.Top + (now.Height() - ARect.Height()) / 2,
                   ARect.Width(), ARect.Height());
  }
  // The start alpha is wherever the running fade has reached, so an interrupted fade continues
  // from there without a jump.
  FPrevState.Alpha = Animator().RangedVal(FAnimationId, FPrevState.Alpha, FState.Alpha, akLinear);
  FPrevState.Bounds = start;
  FState = {alpha, ARect};
  // A duration of 0 applies the new state at once.
  Animator().ReStart(AnimateHotSpots(FSite) ? kGuideFadeMs : 0, FAnimationId,
                     [this](Integer AId) { AnimationStep(AId); });
}

void THotSpot::AnimationStep(Integer AId) {
  const Integer alpha = Animator().RangedVal(AId, FPrevState.Alpha, FState.Alpha, akLinear);
  const TRect bounds = Animator().RangedVal(AId, FPrevState.Bounds, FState.Bounds, akCubic);
  HWND h = Handle();
  // A fully transparent step hides the window but still records the bounds.
  if (alpha == 0) {
    ShowWindow(h, SW_HIDE);
    SetBoundsRect(bounds);
    return;
  }
  ShowWindow(h, SW_SHOWNOACTIVATE);
  const TPoint dst(bounds.Left, bounds.Top);
  const TSize size{bounds.Width(), bounds.Height()};
  const TPoint src(0, 0);
  BLENDFUNCTION blend;
  blend.BlendOp = AC_SRC_OVER;
  blend.BlendFlags = 0;
  // The animated alpha is laid over the bitmap's own per-pixel alpha.
  blend.SourceConstantAlpha = BYTE(alpha);
  blend.AlphaFormat = AC_SRC_ALPHA;
  if (!UpdateLayeredWindow(h, 0, &dst, &size, FBitmap->Canvas()->Handle(), &src, 0, &blend, ULW_ALPHA))
    RaiseLastOSError();
  // Brings the control's stored bounds into line with the moved window.
  UpdateBounds();
}

bool THotSpot::GetHotSpotInfo(TPoint APoint, TQZTDockZone*& AZone, Integer& AAlign) {
  AZone = nullptr;
  AAlign = 0;
  // A guide without a zone, hidden, or without a window reports nothing.
  if (!FZone || FState.Alpha == 0 || !HandleAllocated()) return false;
  TRect now;
  GetWindowRect(WindowHandle(), &now);
  // A guide still sliding to its place does not accept drops.
  if (now != FState.Bounds) return false;
  // Turns the point into guide coordinates, the space the layout rectangles use.
  const TPoint p(APoint.X - now.Left, APoint.Y - now.Top);
  Integer found = -1;
  // Areas are checked in enum order, and the first enabled, used area that contains the point
  // wins.
  for (Integer a = hsaSiteLeft; a <= hsaTabs; ++a) {
    const auto area = TQZTActiveArea(a);
    if (FEnabledAreas.Contains(area) && FUsedAreas.Contains(area) && FLayout[size_t(a)].Contains(p)) {
      found = a;
      break;
    }
  }
  if (found < 0) return false;
  TQZTDockZone* zone = FZone;
  if (found >= hsaZoneLeft && found <= hsaZoneBottom) {
    TQZTTabbedDocsInfo info;
    // Zone-side areas are redirected to the main zone of the tabbed documents when there is one.
    if (FZone->TabbedDocsInfo(info) && info.MainZone) zone = info.MainZone;
  }
  AZone = zone;
  AAlign = HotSpotAreaAlign(TQZTActiveArea(found));
  return true;
}

// --- TDockingRect ---------------------------------------------------------------------

KESTRANE_MESSAGE_HANDLERS(TDockingRect, MsgHandler(WM_ERASEBKGND, &TDockingRect::WMEraseBkgnd),
                          MsgHandler(WM_NCHITTEST, &TDockingRect::WMNCHitTest))

TDockingRect::TDockingRect(TComponent* AOwner) : TCustomControl(AOwner) {
  SetVisible(false);
  ZOrderer().AddWindow(this);
}

TDockingRect::~TDockingRect() {
  Animator().Cancel(FAnimationId);
  ZOrderer().RemoveWindow(this);
}

void TDockingRect::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style = WS_POPUP;
  // Shown only: never activated, whoever shows it.
  Params.ExStyle = WS_EX_LAYERED | WS_EX_NOACTIVATE;
}

void TDockingRect::Show(const TRect* AFrom, const TRect& ATo, bool AAnimate, bool AAccepted, TColor ABorderColor,
                        TColor ABackColor, bool ATabInRect) {
  FTabInRect = ATabInRect;
  FAnimate = AAnimate;
  FBkColor = ABackColor;
  FBrdColor = ABorderColor;
  // Shown above the application's window.
  SetParentWindow(Application()->Handle());
  ChangeState(true, AAccepted, ATo, AFrom);
}

// Fades out in place, keeping the current bounds.
void TDockingRect::Hide() { ChangeState(false, false, FState.Bounds, nullptr); }

void TDockingRect::ChangeState(bool AVisible, bool AAccepted, const TRect& ATo, const TRect* AFrom) {
  const Integer alpha = kPreviewAlpha[AVisible ? 1 : 0];
  // A change of acceptance alone is not shown.
  if (FState.Alpha == alpha && FState.Bounds == ATo) return;
  // Only a new acceptance with a known source grows out of AFrom. Otherwise the preview jumps to
  // ATo and only the alpha fades, or it stays in place while hiding.
  if (AVisible && AFrom && AAccepted && !FState.Accepted) {
    // A target has just accepted: the preview grows out of AFrom from nothing.
    FPrevState = {false, 0, *AFrom};
  } else {
    FPrevState.Accepted = FState.Accepted;
    FPrevState.Alpha = Animator().RangedVal(FAnimationId, FPrevState.Alpha, FState.Alpha, akSqrt);
    FPrevState.Bounds = AVisible ? ATo : BoundsRect();
  }
  FState = {AAccepted, alpha, ATo};
  // Without animation the new state is applied at once.
  Animator().ReStart(FAnimate ? kPreviewFadeMs : 0, FAnimationId, [this](Integer AId) { AnimationStep(AId); });
}

void TDockingRect::AnimationStep(Integer AId) {
  const Integer alpha = Animator().RangedVal(AId, FPrevState.Alpha, FState.Alpha, akSqrt);
  const TRect bounds = Animator().RangedVal(AId, FPrevState.Bounds, FState.Bounds, akSqrt);
  HWND h = Handle();
  if (alpha == 0) {
    ShowWindow(h, SW_HIDE);
    SetBoundsRect(bounds);
    return;
  }
  // Key-coloured pixels become invisible and the rest take the animated alpha.
  SetLayeredWindowAttributes(h, COLORREF(kColorKey), BYTE(alpha), LWA_COLORKEY | LWA_ALPHA);
  SetWindowPos(h, HWND_TOP, bounds.Left, bounds.Top, bounds.Width(), bounds.Height(),
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOCOPYBITS);
  UpdateBounds();
  // Lets the z-order keeper restack the guide windows after the move.
  ZOrderer().UpdateZOrder();
  Invalidate();
  // Paints at once so the outline matches the new size.
  Update();
}

void TDockingRect::Paint() {
  TCanvas* c = Canvas();
  c->Pen()->SetColor(FBrdColor);
  c->Brush()->SetColor(FBkColor);
  const TRect client = ClientRect();
  TRect r = client;
  // A tab is drawn only when the preview is more than 28 px high and 20 px wide. It takes the
  // bottom 24 px.
  const bool tab = FTabInRect && client.Height() > 28 && client.Width() > 20;
  if (tab) r.Bottom -= 24;
  c->Rectangle(r);
  // The second rectangle makes the border 2 px thick.
  c->Rectangle(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  if (!tab) return;
  c->Brush()->SetColor(kColorKey);
  // The strip beside the tab is keyed out, so only the tab shows below the body.
  c->FillRect(Rect(r.Left, r.Bottom, client.Right, client.Bottom));
  c->Brush()->SetColor(FBkColor);
  // The tab is at most 50 px wide, 8 px in from each side, and overlaps the body's border by 2 px.
  // Example: for a client of 200×100 the body ends at 76 and the tab is {8,74,58,98}.
  TRect t(r.Left + 8, r.Bottom - 2, std::min(r.Left + 58, client.Width() - 8), client.Bottom - 2);
  c->Rectangle(t);
  c->Rectangle(t.Left + 1, t.Top + 1, t.Right - 1, t.Bottom - 1);
  // Opens the border between body and tab.
  c->FillRect(Rect(t.Left + 2, t.Top, t.Right - 2, t.Top + 2));
  // The outer bottom corners are keyed out and inner corner pixels take the border colour, which
  // rounds the tab's lower corners.
  c->SetPixel(t.Left, t.Bottom - 1, kColorKey);
  c->SetPixel(t.Right - 1, t.Bottom - 1, kColorKey);
  c->SetPixel(t.Left + 2, t.Bottom - 3, FBrdColor);
  c->SetPixel(t.Right - 3, t.Bottom - 3, FBrdColor);
}

}  // namespace kestrane

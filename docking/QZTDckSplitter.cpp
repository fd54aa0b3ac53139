// Splitter sizing: the inverted bar and the site's drag operations.

#include "docking/QZTDckSplitter.h"

#include <algorithm>

#include "docking/QZTDckSite.h"
#include "dockstyles/QZTDckColors.h"
#include "platform/gfx/Gdi.h"
#include "platform/vcl/Application.h"
#include "platform/win/Windows.h"

namespace kestrane {

namespace {

// DCX_CACHE | DCX_CLIPSIBLINGS | DCX_LOCKWINDOWUPDATE
constexpr DWORD kBarDCFlags = 0x412;
// The bar keeps this far from either end of its area.
constexpr Integer kBarMargin = 32;

}  // namespace

// FSpltrSize is the bar's thickness along the drag axis: the height for a vertical drag, the width
// otherwise.
TSplitterSizer::TSplitterSizer(TQZTDockSite* ASite, TSplitterFinishProc AFinishProc, TObject* AData, Integer AData2,
                               const TRect& ASplitterBounds, const TRect& AArea, bool AIsVert)
    : FSite(ASite),
      FIsVert(AIsVert),
      FArea(AArea),
      FSplitterBounds(ASplitterBounds),
      FSpltrSize(AIsVert ? ASplitterBounds.Height() : ASplitterBounds.Width()),
      FData(AData),
      FData2(AData2),
      FFinishProc(std::move(AFinishProc)) {
  Application()->CancelHint();
  // Pending paints first: the bar inverts what is on the window now.
  FSite->Update();
  FBrush = std::make_unique<TBrush>();
  // A black and white pattern brush draws the bar as a checkered inversion.
  FBrush->SetBitmap(AllocPatternBitmap(clBlack, clWhite));
}

TSplitterSizer::~TSplitterSizer() = default;

// PATINVERT inverts the pixels, so drawing the same FDrawRect twice restores them. Update and
// Finish rely on this to erase the old bar.
void TSplitterSizer::DrawBar() {
  if (!FSite->HandleAllocated()) return;
  HWND wnd = FSite->WindowHandle();
  HDC dc = GetDCEx(wnd, 0, kBarDCFlags);
  if (!dc) return;
  HGDIOBJ old = SelectObject(dc, FBrush->Handle());
  PatBlt(dc, FDrawRect.Left, FDrawRect.Top, FDrawRect.Width(), FDrawRect.Height(), PATINVERT);
  SelectObject(dc, old);
  ReleaseDC(wnd, dc);
}

void TSplitterSizer::Update(TPoint APoint) {
  // Capture is taken on every move, so the bar keeps following the mouse outside the site.
  if (FSite->HandleAllocated()) SetCapture(FSite->WindowHandle());
  FSite->SetMouseCapture(true);
  // The first call records where the splitter was grabbed, so the bar does not jump. Example: Left
  // 200, press at X 203, offset 3; a move to X 250 puts the bar at 247.
  if (!FInited) {
    FXOffset = APoint.X - FSplitterBounds.Left;
    FYOffset = APoint.Y - FSplitterBounds.Top;
  } else {
    // Erases the previous bar before the new one is drawn.
    DrawBar();
  }
  const Integer lo = FIsVert ? FArea.Top : FArea.Left;
  const Integer hi = FIsVert ? FArea.Bottom : FArea.Right;
  Integer pos = FIsVert ? FSplitterBounds.Top : FSplitterBounds.Left;
  // The bar stays lo+32 .. hi-size-32 inside the area. Example: area 0..400, size 4 gives 32..364.
  // An area no longer than 64 keeps the bar at its starting position.
  if (hi - lo > 2 * kBarMargin) {
    pos = (FIsVert ? APoint.Y - FYOffset : APoint.X - FXOffset);
    pos = std::max(pos, lo + kBarMargin);
    pos = std::min(pos, hi - FSpltrSize - kBarMargin);
  }
  FDrawRect = FIsVert ? Rect(FArea.Left, pos, FArea.Right, pos + FSpltrSize)
                      : Rect(pos, FArea.Top, pos + FSpltrSize, FArea.Bottom);
  DrawBar();
  FInited = true;
}

void TSplitterSizer::Finish(bool ACommit) {
  // Only an initialized bar is on screen, so only then is it erased. The finish procedure receives
  // the last drawn rectangle even on cancel.
  if (FInited) DrawBar();
  FInited = false;
  FSite->SetMouseCapture(false);
  if (FFinishProc) FFinishProc(ACommit, FData, FDrawRect, FData2);
}

// --- The site's drag operations ------------------------------------------------------------

void TQZTDockSite::StartZoneSplitterDrag(TQZTDockZone* AZone, Integer AIndex, TPoint APoint) {
  // Any drag still running is cancelled first, so at most one sizer exists.
  FinishSplitterDrag(false);
  if (!AZone || AIndex < 0 || AIndex >= AZone->SplitterCount()) return;
  const TQZTZoneSplitterInfo s = AZone->Splitters(AIndex);
  if (!s.ZoneA || !s.ZoneB) return;
  FState.Include(dssSplitSizing);
  // The area runs from ZoneA's top-left to ZoneB's bottom-right, so the bar never leaves the two
  // neighbours it resizes.
  const TRect area = Rect(s.ZoneA->Left(), s.ZoneA->Top(), s.ZoneB->Bounds().Right, s.ZoneB->Bounds().Bottom);
  FSplitSizer = std::make_unique<TSplitterSizer>(
      this,
      [this](bool ACommit, TObject* AData, const TRect& ADrawRect, Integer AData2) {
        ZoneSplitterFinished(ACommit, static_cast<TQZTDockZone*>(AData), ADrawRect, AData2);
      },
      AZone, AIndex, s.Bounds, area, AZone->Kind() != zkHorz);
  FSplitSizer->Update(APoint);
}

void TQZTDockSite::StartSplitterDrag(TQZTDockPanel* APanel, TPoint APoint) {
  FinishSplitterDrag(false);
  if (!APanel) return;
  FState.Include(dssSplitSizing);
  const TRect a = APanel->SplitterArea();
  // The panel's splitter area is in panel client coordinates. It is mapped through screen
  // coordinates into site client coordinates, which the sizer uses.
  const TPoint tl = ScreenToClient(APanel->ClientToScreen({a.Left, a.Top}));
  const TRect bounds = Rect(tl.X, tl.Y, tl.X + a.Width(), tl.Y + a.Height());
  const TAlign side = APanel->SplitterSide();
  FSplitSizer = std::make_unique<TSplitterSizer>(
      this,
      [this](bool ACommit, TObject* AData, const TRect& ADrawRect, Integer AData2) {
        PanelSplitterFinished(ACommit, static_cast<TQZTDockPanel*>(AData), ADrawRect, AData2);
      },
      APanel, 0, bounds, RootZone()->Bounds(), side == alTop || side == alBottom);
  FSplitSizer->Update(APoint);
}

void TQZTDockSite::SplitterDragMove(TPoint APoint) {
  if (FState.Contains(dssSplitSizing) && FSplitSizer) FSplitSizer->Update(APoint);
}

void TQZTDockSite::FinishSplitterDrag(bool ACommit) {
  if (!FState.Contains(dssSplitSizing)) return;
  // Out of the site first: the finish procedure may run a layout pass.
  std::unique_ptr<TSplitterSizer> sizer = std::move(FSplitSizer);
  FState.Exclude(dssSplitSizing);
  if (sizer)
    sizer->Finish(ACommit);
  else if (MouseCapture())
    SetMouseCapture(false);
  // The designer is told of a change only when sizes were applied.
  if (ACommit) DesignerModified(this);
}

// The splitter is looked up again by index and ignored if it no longer exists. Example: splitter
// Top 150, bar Top 170 gives d 20. ZoneA grows by 20 and ZoneB shrinks by 20, so their total stays
// the same. A zero shift skips the layout pass.
void TQZTDockSite::ZoneSplitterFinished(bool ACommit, TQZTDockZone* AZone, const TRect& ADrawRect, Integer AIndex) {
  if (!ACommit || !AZone || AIndex < 0 || AIndex >= AZone->SplitterCount()) return;
  const TQZTZoneSplitterInfo s = AZone->Splitters(AIndex);
  if (!s.ZoneA || !s.ZoneB) return;
  Integer d;
  if (AZone->Kind() != zkHorz) {
    d = ADrawRect.Top - s.Bounds.Top;
    if (d == 0) return;
    s.ZoneA->InitSize(s.ZoneA->Width(), s.ZoneA->Height() + d);
    s.ZoneB->InitSize(s.ZoneB->Width(), s.ZoneB->Height() - d);
  } else {
    d = ADrawRect.Left - s.Bounds.Left;
    if (d == 0) return;
    s.ZoneA->InitSize(s.ZoneA->Width() + d, s.ZoneA->Height());
    s.ZoneB->InitSize(s.ZoneB->Width() - d, s.ZoneB->Height());
  }
  UpdateLayout(true, nullptr);
}

// The panel's edge on its splitter side is set to the same side of the bar, through GetRectSide
// and SetRectSide.
void TQZTDockSite::PanelSplitterFinished(bool ACommit, TQZTDockPanel* APanel, const TRect& ADrawRect, Integer) {
  if (!ACommit || !APanel) return;
  const TAlign side = APanel->SplitterSide();
  if (side == alNone) return;
  TRect r = APanel->BoundsRect();
  SetRectSide(r, side, GetRectSide(ADrawRect, side));
  APanel->SetBoundsRect(r);
}

}  // namespace kestrane

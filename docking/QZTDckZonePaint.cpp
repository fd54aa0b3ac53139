// The zone tree's looks and hit tests: tab metrics, painting through the
// dock style, hot and dragged tabs with their repaint rules, the zone or
// splitter under a point, and the tab list.
//
// Watch for: painting and hit testing read the geometry of the last layout
// pass and never change it; a hot-tab change invalidates strips only.

#include <algorithm>

#include "docking/QZTDckZones.h"

namespace kestrane {

namespace {

// Returns the rectangle that M's AdjustRect derives from R, so callers can use the adjusted
// rectangle inside an expression.
TRect Adjusted(TQZTMargins* M, const TRect& R) {
  TRect r;
  M->AdjustRect(R, r);
  return r;
}

}  // namespace

// --- Tab metrics -----------------------------------------------------------------------

TQZTTabedAreaBase* TQZTDockZone::TabedArea() const { return FTree->FSite->DockElems()->GetTabedArea(TabbedDocsHost()); }

TQZTTabedAreaBtnBase* TQZTDockZone::TabedAreaButton() const {
  return FTree->FSite->DockElems()->GetTabedAreaButton(TabbedDocsHost());
}

// A null AChild stands for the tab of the client being dragged over this zone. It has a caption
// only while this zone is the drag target and a client is set; otherwise the result is an empty
// string.
UnicodeString TQZTDockZone::GetTabCaption(TQZTDockZone* AChild) {
  if (AChild) return AChild->Caption();
  if (FTree->FDragTabZone == this && FTree->FDragTabInfo.Client)
    return FTree->FSite->GetControlCaption(FTree->FDragTabInfo.Client);
  return UnicodeString();
}

// Follows the same null-child rule as GetTabCaption. A real child gives its own panel, a null
// child gives the panel the site finds for the dragged client, and the result says whether a panel
// was found.
bool TQZTDockZone::GetTabPanel(TQZTDockZone* AChild, IQZTZonePanel*& APanel) {
  APanel = nullptr;
  if (AChild)
    APanel = AChild->FPanel;
  else if (FTree->FDragTabZone == this && FTree->FDragTabInfo.Client)
    APanel = FTree->FSite->FindPanelByClient(FTree->FDragTabInfo.Client);
  return APanel != nullptr;
}

// The out-parameters start as no images and index -1. For a real child the result comes from the
// child. For the drag placeholder it is true only when the index falls inside the image list.
bool TQZTDockZone::GetTabImageParams(TQZTDockZone* AChild, TQZTZoneImages*& AImages, Integer& AIndex) {
  AImages = nullptr;
  AIndex = -1;
  if (AChild) return AChild->GetImageParams(AImages, AIndex);
  if (FTree->FDragTabZone == this && FTree->FDragTabInfo.Client)
    AImages = FTree->FSite->GetClientImages(FTree->FDragTabInfo.Client, AIndex);
  return AImages && AIndex >= 0 && AIndex < AImages->Count();
}

// A close button is offered only when all three hold: the tab has a panel, the tab area's button
// style shows close buttons, and the site reports that this panel can be closed.
TQZTTabBtnKinds TQZTDockZone::GetTabButtons(TQZTDockZone* AChild) {
  IQZTZonePanel* panel;
  if (GetTabPanel(AChild, panel) && TabedAreaButton()->ShowButtons().Contains(tbClose) &&
      FTree->FSite->PanelHasClose(panel))
    return TQZTTabBtnKinds{tbClose};
  return {};
}

// Computes the width a tab asks for before the strip layout fits it. That is the image plus a
// 4-pixel gap, the caption measured in the site canvas font, and the content margins, where the
// right margin gives way to the close button if that is wider.
Integer TQZTDockZone::GetBaseTabWidth(TQZTDockZone* AChild) {
  TQZTTabedAreaBase* A = TabedArea();
  TCanvas* canvas = FTree->FSite->Canvas();
  Integer w = 0;
  TQZTZoneImages* images;
  Integer index;
  if (A->ShowTabImage() && GetTabImageParams(AChild, images, index)) w += images->Width() + 4;
  w += canvas->TextWidth(GetTabCaption(AChild));
  Integer close = 0;
  if (GetTabButtons(AChild).Contains(tbClose)) {
    TRect r;
    // The close area is measured in a fixed 1000 by 1000 box so its distance from the right edge
    // can be read off. 1004 - Left is that distance plus a 4-pixel gap; a close area starting at
    // 984 gives close = 20.
    TabedAreaButton()->GetCloseArea(Rect(0, 0, 1000, 1000), r);
    close = 1004 - r.Left;
  }
  TQZTMargins* tc = A->TabContent();
  // Example: left margin 6, image 16 + 4, caption 50, close 20 and right margin 8 give 6 + 70 +
  // max(20, 8) = 96.
  return tc->Left() + w + std::max(close, tc->Right());
}

// A tab without a zone is the dragged client's placeholder and always draws selected. While a drag
// targets this zone, the real selected page loses its selected look. Selected is tested before
// hot, so a selected tab under the mouse stays selected.
TQZTZoneTabState TQZTDockZone::GetTabState(Integer AIndex) {
  if (AIndex < 0 || AIndex >= TabCount()) return ztsNormal;
  const TQZTZoneTabInfo& t = FTabs[size_t(AIndex)];
  if (!t.Zone) return ztsSelected;
  if (FTree->FDragTabZone != this && t.Zone == FSelectedPage) return ztsSelected;
  if (FTree->FHotTabZone == this && FTree->FHotTabIndex == AIndex) return ztsHot;
  return ztsNormal;
}

// Only the tree's hot tab carries a hot button. Index -1 matches when the hot index is -1, which
// is how the area buttons ask. Every other index gets kNoTabBtn and not down.
TQZTTabBtnKind TQZTDockZone::GetTabBtnState(Integer AIndex, bool& ADown) {
  if (FTree->FHotTabZone == this && FTree->FHotTabIndex == AIndex) {
    ADown = FTree->FHotTabBtnDown;
    return FTree->FHotTabBtn;
  }
  ADown = false;
  return kNoTabBtn;
}

// Removes only the first tab entry whose zone is AChild; the strip is not laid out again here.
void TQZTDockZone::DeleteTab(TQZTDockZone* AChild) {
  auto it = std::find_if(FTabs.begin(), FTabs.end(), [&](const TQZTZoneTabInfo& t) { return t.Zone == AChild; });
  if (it != FTabs.end()) FTabs.erase(it);
}

// Tab entries are thrown away and rebuilt by the tree's strip layout. Zones that are not tab
// groups keep no tabs and are skipped.
void TQZTDockZone::RecalcTabs() {
  if (FKind != zkTabs) return;
  FTabs.clear();
  FTree->LayoutTabStrip(this, TabbedDocsHost());
}

// Returns the index at which a dropped client would go in this tab group, or -1 when the point is
// outside the strip's content. The layout is simulated with a placeholder for the drop in slot 0,
// followed by the existing tabs minus the one already holding AClient. This keeps that tab's width
// from being counted twice.
Integer TQZTDockZone::GetInsertingTabIndex(TPoint APoint, TObject* AClient) {
  TQZTTabedAreaBase* A = TabedArea();
  const TRect R = Adjusted(A->TabAreaContent(), FTabArea);
  if (!R.Contains(APoint)) return -1;
  TTabItems w;
  w.push_back({nullptr, GetBaseTabWidth(nullptr), 0});
  TQZTDockZone* held = AClient ? FTree->FindZoneByClient(AClient) : nullptr;
  for (const TQZTZoneTabInfo& t : FTabs)
    if (t.Zone && t.Zone != held) w.push_back({t.Zone, GetBaseTabWidth(t.Zone), 0});
  const Integer spacer = A->SpacerWidth();
  TTabsHandler::CalcLayout(nullptr, R.Width(), spacer, FTree->CutModeOf(TabbedDocsHost()), w);
  Integer x = R.Left;
  // The strip is scrolled by FFirstTab tabs, so x moves back by each hidden tab's width plus
  // spacer. With FFirstTab 2, widths 80 and 60 and spacer 2, x starts at R.Left - 144.
  for (Integer k = 1; k <= FFirstTab && k < Integer(w.size()); ++k) x -= w[size_t(k)].Size + spacer;
  // Left of every tab (or left of the scrolled strip) the drop goes first.
  Integer result = 0;
  // Each tab whose end, spacer included, lies at or left of the point moves the result past that
  // tab, to its zone Index plus one. The loop stops at the first tab the point falls before.
  for (size_t k = 1; k < w.size(); ++k) {
    x += w[k].Size + spacer;
    if (APoint.X < x) break;
    result = w[k].Zone->Index() + 1;
  }
  return result;
}

// Walks up from this zone to the nearest tabbed documents host whose selected page holds APanel,
// and invalidates only that zone's bounds. Panels not showing on the site cause nothing.
void TQZTDockZone::InvalidateDocsHost(IQZTZonePanel* APanel) {
  if (!APanel || !APanel->OnSiteShowing()) return;
  for (TQZTDockZone* z = this; z; z = z->FParent) {
    if (z->FKind == zkTabs && z->TabbedDocsHost() && z->FSelectedPage && z->FSelectedPage->ContainsPanel(APanel)) {
      if (FTree->FSite->HasWindow()) FTree->FSite->Invalidate(z->Bounds());
      return;
    }
  }
}

// --- Painting --------------------------------------------------------------------------

void TQZTDockZoneTree::Paint(TCanvas* ACanvas) {
  // The site font is copied into the canvas before any zone draws text. The back is chosen by
  // whether the site floats or is a document form.
  const TRect R = FSite->ClientRect();
  ACanvas->Font()->Assign(FSite->Font());
  // The catch makes EndDraw run before an exception is rethrown, so every BeginDraw is paired with
  // an EndDraw.
  TQZTBuffer::BeginDraw(ACanvas, R);
  try {
    FSite->DockElems()->SiteBack()->GetBack(FSite->IsFloating(), FSite->IsDocumentForm())->Draw(ACanvas, R);
    FRoot->Paint(ACanvas);
  } catch (...) {
    TQZTBuffer::EndDraw();
    throw;
  }
  TQZTBuffer::EndDraw();
}

// The group looks active only when its selected page is a panel zone whose panel reports Active.
bool TQZTDockZone::TabsActive() const {
  return FSelectedPage && FSelectedPage->FKind == zkPanel && FSelectedPage->FPanel && FSelectedPage->FPanel->Active();
}

// Returns null for a hidden zone, which makes Paint skip it and all its children. Containers and
// tab groups use their own back only while some child shows, and tab groups also need a nonempty
// tab area. Every other case falls back to the empty-zone back.
TQZTElemState* TQZTDockZone::BackState(TQZTDockElems* AElems) const {
  if (!FShowing) return nullptr;
  const bool anyShowing = std::any_of(FZones.begin(), FZones.end(), [](auto& c) { return c->FShowing; });
  switch (FKind) {
    case zkPanel:
      if (FPanel && FPanel->PanelVisible() && !FPanel->DesignerHidden()) return AElems->PanelZone()->Background();
      break;
    case zkHorz:
    case zkVert:
      if (anyShowing) return AElems->GetSeqZone(FKind == zkVert)->Background();
      break;
    case zkTabs:
      if (anyShowing && !FTabArea.IsEmpty()) return TabedArea()->GetBack(TabsActive());
      break;
  }
  return AElems->EmptyZone()->Background();
}

namespace {

// Whether the pieces that span R across (top to bottom when AAlongX, else
// left to right) leave no gap along it.
bool CoveredByStrips(const std::vector<TRect>& APieces, const TRect& R, bool AAlongX) {
  // Keeps each piece's extent along the tested axis, but only for nonempty pieces that span R
  // fully on the other axis.
  std::vector<std::pair<Integer, Integer>> runs;
  for (const TRect& p : APieces) {
    if (AAlongX && p.Top <= R.Top && p.Bottom >= R.Bottom && p.Left < p.Right) runs.emplace_back(p.Left, p.Right);
    if (!AAlongX && p.Left <= R.Left && p.Right >= R.Right && p.Top < p.Bottom) runs.emplace_back(p.Top, p.Bottom);
  }
  std::sort(runs.begin(), runs.end());
  // Sorted runs extend reach while they touch or overlap it, and the first gap ends the sweep. For
  // R from 0 to 100, runs 0–40 and 40–100 cover it, but 0–40 and 41–100 do not.
  Integer reach = AAlongX ? R.Left : R.Top;
  for (const auto& [from, to] : runs) {
    if (from > reach) break;
    reach = std::max(reach, to);
  }
  return reach >= (AAlongX ? R.Right : R.Bottom);
}

}  // namespace

// AOverRects is taken by value, so clearing and appending stay local. Children count as cover only
// when their own BackState is opaque, and the union must cover the zone in one of the two
// directions.
bool TQZTDockZone::BackCovered(TQZTDockElems* AElems, TQZTElemState* AOver, std::vector<TRect> AOverRects) const {
  // Only an opaque state replaces every pixel of its rectangle, whatever lay beneath.
  if (AOver->Opacity() != roOpaque) AOverRects.clear();
  for (auto& c : FZones)
    if (TQZTElemState* s = c->BackState(AElems); s && s->Opacity() == roOpaque) AOverRects.push_back(c->Bounds());
  const TRect B = Bounds();
  return CoveredByStrips(AOverRects, B, true) || CoveredByStrips(AOverRects, B, false);
}

// A zone draws its back, then its own elements, then its children in order, so children lie on
// top. A zone whose back is the empty-zone back draws only that and skips its children.
void TQZTDockZone::Paint(TCanvas* ACanvas) {
  TQZTDockElems* elems = FTree->FSite->DockElems();
  TQZTElemState* back = BackState(elems);
  if (!back) return;
  const TRect B = Bounds();
  if (back == elems->EmptyZone()->Background()) {
    back->Draw(ACanvas, B);
    return;
  }
  // A back that what comes after paints over whole is left out: in a deep
  // tree every pixel would otherwise be painted once per level above it.
  switch (FKind) {
    case zkPanel:
      back->Draw(ACanvas, B);
      break;
    case zkHorz:
    case zkVert: {
      TQZTElemState* splitter = elems->GetSeqZone(FKind == zkVert)->Splitter();
      std::vector<TRect> splitters;
      splitters.reserve(FSplitters.size());
      for (const auto& s : FSplitters) splitters.push_back(s.Bounds);
      // Splitters are drawn after the back so they lie on top of it, and they also count as cover
      // when deciding whether the back is needed.
      if (!BackCovered(elems, splitter, splitters)) back->Draw(ACanvas, B);
      for (const TRect& s : splitters) splitter->Draw(ACanvas, s);
      break;
    }
    case zkTabs: {
      TQZTTabedAreaBase* A = TabedArea();
      TQZTTabedAreaBtnBase* T = TabedAreaButton();
      const bool active = TabsActive();
      TQZTElemState* area = A->GetTabArea(active);
      // The tab strip's rectangle counts as cover together with opaque children.
      if (!BackCovered(elems, area, {FTabArea})) back->Draw(ACanvas, B);
      area->Draw(ACanvas, FTabArea);
      // Tabs and then area buttons are drawn over the tab area element.
      DrawTabs(ACanvas, A, T, active);
      DrawTabAreaButtons(ACanvas, T, active);
      break;
    }
  }
  for (auto& c : FZones) c->Paint(ACanvas);
}

// Tabs are painted right to left inside the strip's clip, and every tab, the selected one
// included, is followed by its spacer. The selected tab is held back and painted last so it
// overlaps its neighbours. The DC is saved before clipping and restored afterwards.
void TQZTDockZone::DrawTabs(TCanvas* ACanvas, TQZTTabedAreaBase* A, TQZTTabedAreaBtnBase* T, bool AActive) {
  HDC dc = ACanvas->Handle();
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, FTabsClip.Left, FTabsClip.Top, FTabsClip.Right, FTabsClip.Bottom);
  Integer selected = -1;
  for (Integer i = TabCount() - 1; i >= 0; --i) {
    if (GetTabState(i) == ztsSelected)
      selected = i;
    else
      DrawTab(ACanvas, i, A, T, AActive);
    A->GetSpacer(AActive)->Draw(ACanvas, FTabs[size_t(i)].Spacer);
  }
  if (selected != -1) DrawTab(ACanvas, selected, A, T, AActive);
  RestoreDC(dc, saved);
  ACanvas->Refresh();
}

void TQZTDockZone::DrawTab(TCanvas* ACanvas, Integer AIndex, TQZTTabedAreaBase* A, TQZTTabedAreaBtnBase* T,
                           bool AActive) {
  const TQZTZoneTabInfo& tab = FTabs[size_t(AIndex)];
  const TQZTZoneTabState st = GetTabState(AIndex);
  TRect r = tab.Bounds;
  // Only the selected tab's frame uses SelectedMargins. The content below is placed from the plain
  // bounds, so the text does not move when a tab becomes selected.
  if (st == ztsSelected) r = Adjusted(A->SelectedMargins(), tab.Bounds);
  A->GetTab(AActive, st)->Draw(ACanvas, r);
  TRect content = Adjusted(A->TabContent(), tab.Bounds);
  TQZTZoneImages* images;
  Integer index;
  // The image is skipped when the content is narrower than it. When drawn, it is centred
  // vertically and the text starts 4 pixels after it, the same gap GetBaseTabWidth counts.
  if (A->ShowTabImage() && GetTabImageParams(tab.Zone, images, index) && content.Width() >= images->Width()) {
    images->Draw(ACanvas, content.Left, (content.Top + content.Bottom - images->Height()) / 2, index, true);
    content.Left += images->Width() + 4;
  }
  // An empty CloseBtn means the layout gave this tab no close button. The button is hot only when
  // this is the hot tab and the tree's hot button is close.
  if (!tab.CloseBtn.IsEmpty()) {
    TQZTTabedAreaBtnState flags;
    if (AActive) flags.Include(tbsAreaActive);
    if (st == ztsSelected) flags.Include(tbsTabSelected);
    if (st == ztsHot) flags.Include(tbsTabHot);
    bool down;
    if (GetTabBtnState(AIndex, down) == tbClose) {
      flags.Include(tbsHot);
      if (down) flags.Include(tbsHotDown);
    }
    if (TQZTElemState* s = T->GetStates(tbClose, flags)) s->Draw(ACanvas, tab.CloseBtn);
    // The text must end 4 pixels before the close button.
    content.Right = std::min(content.Right, tab.CloseBtn.Left - 4);
  }
  // The caption is drawn only if some width is left, and the brush style is put back afterwards
  // for later drawing.
  if (content.Width() > 0) {
    ACanvas->Font()->SetColor(A->GetTextColor(AActive, st));
    // The canvas sets its background mode from its brush when it draws, so
    // a clear brush is what keeps the caption transparent.
    const TBrushStyle brush = ACanvas->Brush()->Style();
    ACanvas->Brush()->SetStyle(bsClear);
    SetBkMode(ACanvas->Handle(), TRANSPARENT);
    StyleDrawText(ACanvas, GetTabCaption(tab.Zone), content);
    ACanvas->Brush()->SetStyle(brush);
  }
}

// Draws only the area buttons the layout gave a nonempty rectangle; the hot one is looked up with
// index -1.
void TQZTDockZone::DrawTabAreaButtons(TCanvas* ACanvas, TQZTTabedAreaBtnBase* T, bool AActive) {
  bool down;
  const TQZTTabBtnKind hot = GetTabBtnState(-1, down);
  for (TQZTTabBtnKind k : {tbClose, tbLeft, tbRight, tbMenu}) {
    if (FTabAreaBtns[k].IsEmpty()) continue;
    TQZTTabedAreaBtnState flags;
    if (AActive) flags.Include(tbsAreaActive);
    if (hot == k) {
      flags.Include(tbsHot);
      if (down) flags.Include(tbsHotDown);
    }
    if (TQZTElemState* s = T->GetStates(k, flags)) s->Draw(ACanvas, FTabAreaBtns[k]);
  }
}

// --- Hot and dragged tabs --------------------------------------------------------------

void TQZTDockZoneTree::InvalidateStrip(TQZTDockZone* AZone) {
  // Only the strip is invalidated, not the whole zone. A null zone or a site without a window does
  // nothing.
  if (AZone && FSite->HasWindow()) FSite->Invalidate(AZone->FTabArea);
}

// The old and new target groups both lay out their tabs again, so the placeholder leaves one and
// appears in the other. Repainting happens when the group changes and AInvalidate is set, or
// whenever the drop index changes, even without AInvalidate. If the group is unchanged, its strip
// is invalidated once.
void TQZTDockZoneTree::SetDragTab(TQZTDockZone* ATabZone, const TQZTDragTabInfo& ATabInfo, bool AInvalidate) {
  TQZTDockZone* old = FDragTabZone;
  const Integer oldIndex = FDragTabInfo.ZoneIndex;
  FDragTabZone = ATabZone;
  FDragTabInfo = ATabInfo;
  if (old) old->RecalcTabs();
  if (ATabZone) ATabZone->RecalcTabs();
  if ((AInvalidate && old != ATabZone) || oldIndex != ATabInfo.ZoneIndex) {
    InvalidateStrip(old);
    if (ATabZone != old) InvalidateStrip(ATabZone);
  }
}

// The former group lays out its tabs again even when no repaint is asked for.
void TQZTDockZoneTree::ResetDragTab(bool AInvalidate) {
  TQZTDockZone* old = FDragTabZone;
  FDragTabZone = nullptr;
  FDragTabInfo = TQZTDragTabInfo();
  if (old) old->RecalcTabs();
  if (AInvalidate) InvalidateStrip(old);
}

// Invalidates only on a real change of group or index. If the group stays the same, its strip is
// invalidated once.
void TQZTDockZoneTree::SetHotTab(TQZTDockZone* ATabZone, Integer ATabIndex, bool AInvalidate) {
  TQZTDockZone* old = FHotTabZone;
  const bool changed = old != ATabZone || FHotTabIndex != ATabIndex;
  FHotTabZone = ATabZone;
  FHotTabIndex = ATabIndex;
  if (AInvalidate && changed) {
    InvalidateStrip(old);
    if (ATabZone != old) InvalidateStrip(ATabZone);
  }
}

void TQZTDockZoneTree::ResetHotTab(bool AInvalidate) { SetHotTab(nullptr, -1, AInvalidate); }

// The button state belongs to the current hot tab group, so only that group's strip is repainted.
void TQZTDockZoneTree::SetHotBtn(TQZTTabBtnKind AHotBtn, bool AHotDown, bool AInvalidate) {
  const bool changed = FHotTabBtn != AHotBtn || FHotTabBtnDown != AHotDown;
  FHotTabBtn = AHotBtn;
  FHotTabBtnDown = AHotDown;
  if (AInvalidate && changed) InvalidateStrip(FHotTabZone);
}

void TQZTDockZoneTree::ResetTabBtn(bool AInvalidate) { SetHotBtn(kNoTabBtn, false, AInvalidate); }

// --- Hit testing -----------------------------------------------------------------------

TQZTDockZone* TQZTDockZoneTree::FindZoneAt(TQZTDockZone* Z, TPoint APoint) {
  // Hidden zones and points outside the bounds give null. A tab group or a leaf answers for
  // itself. Otherwise children are searched last first, and a point between children, such as on a
  // splitter, gives null.
  if (!Z->FShowing || !Z->Bounds().Contains(APoint)) return nullptr;
  if (Z->FKind == zkTabs || Z->FZones.empty()) return Z;
  for (Integer i = Z->ZoneCount() - 1; i >= 0; --i)
    if (TQZTDockZone* r = FindZoneAt(Z->FZones[size_t(i)].get(), APoint)) return r;
  return nullptr;
}

TQZTDockZone* TQZTDockZoneTree::FindZoneAt(TPoint APoint) { return FindZoneAt(FRoot.get(), APoint); }

// Searches depth first, checking a zone's own splitters before its children. The first hit fills
// AZone and AIndex.
bool TQZTDockZoneTree::FindSplitterAt(TQZTDockZone* Z, TPoint APoint, TQZTDockZone*& AZone, Integer& AIndex) {
  if (!Z->FShowing || !Z->Bounds().Contains(APoint)) return false;
  for (size_t i = 0; i < Z->FSplitters.size(); ++i)
    if (Z->FSplitters[i].Bounds.Contains(APoint)) {
      AZone = Z;
      AIndex = Integer(i);
      return true;
    }
  for (auto& c : Z->FZones)
    if (FindSplitterAt(c.get(), APoint, AZone, AIndex)) return true;
  return false;
}

// The out-parameters are reset first, so a miss leaves null and -1.
bool TQZTDockZoneTree::FindSplitterAt(TPoint APoint, TQZTDockZone*& AZone, Integer& AIndex) {
  AZone = nullptr;
  AIndex = -1;
  return FindSplitterAt(FRoot.get(), APoint, AZone, AIndex);
}

// Zones take precedence over splitters: splitters are searched only when no zone claims the point.
// Inside a tab strip, the tabs' clip area yields a tab index and possibly its close button. The
// rest of the strip yields an area button, if any.
void TQZTDockZoneTree::GetHitTest(TPoint APoint, TQZTDockSiteHitTest& H) {
  H = TQZTDockSiteHitTest();
  if (TQZTDockZone* z = FindZoneAt(APoint)) {
    H.Kind = hkZone;
    H.Zone = z;
    if (z->FKind != zkTabs || !z->FTabArea.Contains(APoint)) return;
    H.ZoneArea = hzaTabs;
    if (z->FTabsClip.Contains(APoint)) {
      for (size_t i = 0; i < z->FTabs.size(); ++i)
        if (z->FTabs[i].Bounds.Contains(APoint)) {
          H.Index = Integer(i);
          if (z->FTabs[i].CloseBtn.Contains(APoint)) H.TabBtn = tbClose;
          break;
        }
    } else {
      for (TQZTTabBtnKind k : {tbClose, tbLeft, tbRight, tbMenu})
        if (z->FTabAreaBtns[k].Contains(APoint)) {
          H.TabBtn = k;
          break;
        }
    }
    return;
  }
  TQZTDockZone* zone;
  Integer index;
  if (FindSplitterAt(APoint, zone, index)) {
    H.Kind = hkSplitter;
    H.Zone = zone;
    H.Index = index;
  }
}

// --- Tab list --------------------------------------------------------------------------

std::vector<TQZTTabMenuEntry> TQZTDockZoneTree::GetTabMenu(TQZTDockZone* ATabZone) {
  // Builds one entry per tab in strip order, including a drag placeholder, which gets PageId 0.
  // Ids rather than pointers are stored so a later click can look the zones up again.
  std::vector<TQZTTabMenuEntry> entries;
  if (!ATabZone) return entries;
  for (const TQZTZoneTabInfo& t : ATabZone->FTabs) {
    TQZTTabMenuEntry e;
    e.TabZoneId = ATabZone->FId;
    e.PageId = t.Zone ? t.Zone->FId : 0;
    e.Caption = ATabZone->GetTabCaption(t.Zone);
    e.Checked = t.Zone && t.Zone == ATabZone->FSelectedPage;
    entries.push_back(e);
  }
  return entries;
}

TPoint TQZTDockZoneTree::TabMenuAnchor(TQZTDockZone* ATabZone) {
  const TRect& r = ATabZone->FTabAreaBtns[tbMenu];
  // The menu is anchored at the bottom left corner of the menu button.
  return Point(r.Left, r.Bottom);
}

void TQZTDockZoneTree::TabMenuClick(const TQZTTabMenuEntry& AEntry) {
  // The tree may have changed since the menu was made: act on the tab as it is now.
  if (!AEntry.PageId) return;
  TQZTDockZone* group = FindZoneById(AEntry.TabZoneId);
  TQZTDockZone* page = FindZoneById(AEntry.PageId);
  // The page must still be a direct child of the same group.
  if (!group || !page || page->FParent != group) return;
  auto it =
      std::find_if(group->FTabs.begin(), group->FTabs.end(), [&](const TQZTZoneTabInfo& t) { return t.Zone == page; });
  // A page with no tab entry, or with empty tab bounds, is taken as not shown in the strip, so it
  // is moved to index 0 first.
  if (it == group->FTabs.end() || it->Bounds.IsEmpty()) {
    page->SetIndex(0);
    // The relayout may have rebuilt the group.
    page = FindZoneById(AEntry.PageId);
    if (!page) return;
    group = page->FParent;
  }
  // A panel page is shown through its panel; any other page is selected on the group directly.
  if (page->FPanel)
    page->FPanel->Show();
  else if (group)
    group->SetSelectedPage(page);
}

}  // namespace kestrane

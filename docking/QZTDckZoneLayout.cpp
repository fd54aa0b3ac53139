// The zone tree's geometry: the layout pass, sequence and tab-strip
// arithmetic, and the drop preview rectangle.
//
// Watch for: sizes are shared out by cumulative rounding (half to even) so
// they always add up; every panel move of a pass goes into one deferred
// batch that is closed whatever happens.

#include <algorithm>
#include <cmath>

#include "docking/QZTDckZones.h"

namespace kestrane {

namespace {

// The smallest share a sequence item or tab is given while there is room for it.
constexpr Integer kMinSize = 32;

// Uses the default rounding mode, so halves go to the even neighbour: 30.5 gives 30 and 31.5 gives
// 32.
Integer RoundHalfEven(double V) { return Integer(std::nearbyint(V)); }

// M must not be null. The result is R shrunk by the margins.
TRect Adjusted(TQZTMargins* M, const TRect& R) {
  TRect r;
  M->AdjustRect(R, r);
  return r;
}

// Makes the proportional coefficients take what the others leave of 1;
// returns their new sum.
double NormalizeCoefficients(TSeqItems& AItems) {
  // Example: a preserved item with DSize 0.25 and proportional items with 2 and 6. The
  // proportional items become 0.75*2/8 = 0.1875 and 0.5625, and 0.75 is returned. When their
  // coefficients add up to 0, they share 1-other equally; n is at least 1 inside that loop.
  double other = 0, coef = 0;
  Integer n = 0;
  for (const TSeqItem& it : AItems) {
    if (it.Kind == sikProportional) {
      coef += it.DSize;
      ++n;
    } else {
      other += it.DSize;
    }
  }
  double sum = 0;
  for (TSeqItem& it : AItems) {
    if (it.Kind != sikProportional) continue;
    it.DSize = coef > 0 ? (1 - other) * it.DSize / coef : (1 - other) / n;
    sum += it.DSize;
  }
  return sum;
}

}  // namespace

// --- Sequence handlers -----------------------------------------------------------------

static Integer ML(TQZTMargins* M) { return M ? M->Left() : 0; }
// Null margins count as zero, so passing nullptr measures a zone's full bounds.
static Integer MT(TQZTMargins* M) { return M ? M->Top() : 0; }
static Integer MR(TQZTMargins* M) { return M ? M->Right() : 0; }
static Integer MB(TQZTMargins* M) { return M ? M->Bottom() : 0; }

// In the horizontal handler, X is the sequence axis (left to right) and Y runs across it.
Integer THorzSeqHandler::GetZoneXMin(const TQZTDockZone* Z, TQZTMargins* M) { return Z->Left() + ML(M); }
Integer THorzSeqHandler::GetZoneYMin(const TQZTDockZone* Z, TQZTMargins* M) { return Z->Top() + MT(M); }
Integer THorzSeqHandler::GetZoneXSize(const TQZTDockZone* Z, TQZTMargins* M) { return Z->Width() - (ML(M) + MR(M)); }
Integer THorzSeqHandler::GetZoneYSize(const TQZTDockZone* Z, TQZTMargins* M) { return Z->Height() - (MT(M) + MB(M)); }
TRect THorzSeqHandler::GetRealRect(Integer AXMin, Integer AYMin, Integer AXSize, Integer AYSize) {
  return Rect(AXMin, AYMin, AXMin + AXSize, AYMin + AYSize);
}
void THorzSeqHandler::OffsetRealRect(TRect& R, Integer AX, Integer AY) {
  R = Rect(R.Left + AX, R.Top + AY, R.Right + AX, R.Bottom + AY);
}

// The vertical handler swaps the axes: X is the top-to-bottom sequence axis and Y is horizontal.
Integer TVertSeqHandler::GetZoneXMin(const TQZTDockZone* Z, TQZTMargins* M) { return Z->Top() + MT(M); }
Integer TVertSeqHandler::GetZoneYMin(const TQZTDockZone* Z, TQZTMargins* M) { return Z->Left() + ML(M); }
Integer TVertSeqHandler::GetZoneXSize(const TQZTDockZone* Z, TQZTMargins* M) { return Z->Height() - (MT(M) + MB(M)); }
Integer TVertSeqHandler::GetZoneYSize(const TQZTDockZone* Z, TQZTMargins* M) { return Z->Width() - (ML(M) + MR(M)); }
TRect TVertSeqHandler::GetRealRect(Integer AXMin, Integer AYMin, Integer AXSize, Integer AYSize) {
  // Maps back to screen axes. Example: (10, 5, 50, 200) gives Rect(5, 10, 205, 60).
  return Rect(AYMin, AXMin, AYMin + AYSize, AXMin + AXSize);
}
void TVertSeqHandler::OffsetRealRect(TRect& R, Integer AX, Integer AY) {
  R = Rect(R.Left + AY, R.Top + AX, R.Right + AY, R.Bottom + AX);
}

void TSeqHandler::CalcLayout(TSeqItems& AItems, Integer AZoneSize, Integer ASplitterSize) {
  const Integer n = Integer(AItems.size());
  if (n == 0) return;
  // Splitters between n items take (n-1)*ASplitterSize; the rest is shared out, never below 0.
  const Integer total = std::max(AZoneSize - (n - 1) * ASplitterSize, 0);
  // Example: 3 items in 92 pixels. Running totals 30.67, 61.33 and 92 round to 31, 61 and 92,
  // giving 31, 30 and 31, which add up to 92 exactly.
  if (n * kMinSize >= total) {
    // Too small for the minimum: equal shares.
    double running = 0;
    Integer given = 0;
    for (TSeqItem& it : AItems) {
      running += double(total) / n;
      it.Size = RoundHalfEven(running) - given;
      given += it.Size;
      // Non-proportional items get 1/n. The proportional items are then scaled to fill the
      // remainder of 1.
      if (it.Kind != sikProportional) it.DSize = 1.0 / n;
    }
    NormalizeCoefficients(AItems);
    return;
  }
  Integer propSum = 0, propCount = 0, preserveSum = 0, spaceSize = 0;
  TSeqItem* space = nullptr;
  for (TSeqItem& it : AItems) {
    // Every item is first raised to kMinSize. If several space items exist, only the last is
    // remembered.
    it.Size = std::max(it.Size, kMinSize);
    switch (it.Kind) {
      case sikProportional:
        propSum += it.Size;
        ++propCount;
        break;
      case sikPreserveSize:
        preserveSum += it.Size;
        break;
      case sikSpace:
        space = &it;
        break;
    }
  }
  if (space) {
    // The space item takes whatever preserved and proportional sizes leave, but at least kMinSize.
    // Its DSize is that fraction of total.
    spaceSize = std::max(total - (preserveSum + propSum), kMinSize);
    space->Size = spaceSize;
    space->DSize = double(spaceSize) / total;
  }
  // avail is what preserved items may use while each proportional item keeps kMinSize and the
  // space keeps its size.
  const Integer avail = total - (propCount * kMinSize + spaceSize);
  if (preserveSum > avail) {
    // Preserved items give up size in list order, each down to kMinSize at most, until the
    // overflow is gone.
    for (TSeqItem& it : AItems) {
      if (it.Kind != sikPreserveSize || it.Size <= kMinSize) continue;
      Integer give = std::min(preserveSum - avail, it.Size - kMinSize);
      it.Size -= give;
      preserveSum -= give;
      if (preserveSum <= avail) break;
    }
  } else if (propCount == 0 && !space && total > preserveSum) {
    // With no proportional item and no space, the first preserved item takes the slack so the
    // sizes fill total.
    for (TSeqItem& it : AItems)
      if (it.Kind == sikPreserveSize) {
        it.Size += total - preserveSum;
        preserveSum = total;
        break;
      }
  }
  for (TSeqItem& it : AItems)
    if (it.Kind == sikPreserveSize) it.DSize = double(it.Size) / total;
  double d = NormalizeCoefficients(AItems);
  // Proportional items keep their sizes when none exist or when they already fill what is left
  // exactly.
  if (propCount == 0 || total - (spaceSize + preserveSum) == propSum) return;
  Integer rest = total - (spaceSize + preserveSum);
  std::vector<bool> pinned(AItems.size(), false);
  bool again = true;
  // The remainder is shared by coefficient with cumulative rounding. Example: DSize 0.5 and 0.5
  // with rest 101: 50.5 rounds to 50, then 101-50 gives 51.
  while (again && d > 0) {
    again = false;
    double running = 0;
    Integer given = 0;
    for (size_t i = 0; i < AItems.size(); ++i) {
      TSeqItem& it = AItems[i];
      if (it.Kind != sikProportional || pinned[i]) continue;
      running += it.DSize / d * rest;
      it.Size = RoundHalfEven(running) - given;
      given += it.Size;
    }
    for (size_t i = 0; i < AItems.size(); ++i) {
      TSeqItem& it = AItems[i];
      // An item below kMinSize is pinned at kMinSize. Its coefficient and size come off d and
      // rest, and the unpinned items are shared out again.
      if (it.Kind != sikProportional || pinned[i] || it.Size >= kMinSize) continue;
      it.Size = kMinSize;
      pinned[i] = true;
      rest -= kMinSize;
      d -= it.DSize;
      again = true;
    }
  }
}

// --- Tab handlers ----------------------------------------------------------------------

void TLRTabsHandler::OffsetRealRect(TRect& R, Integer AX, Integer AY) {
  R = Rect(R.Left + AX, R.Top + AY, R.Right + AX, R.Bottom + AY);
}

void TTBTabsHandler::OffsetRealRect(TRect& R, Integer AX, Integer AY) {
  R = Rect(R.Left + AY, R.Top + AX, R.Right + AY, R.Bottom + AX);
}

std::unique_ptr<TTabsHandler> TTabsHandler::CreateHandler(TAlign ASide) {
  // alLeft and alRight get the handler that offsets without swapping; every other side gets the
  // swapping one.
  if (ASide == alLeft || ASide == alRight) return std::make_unique<TLRTabsHandler>();
  return std::make_unique<TTBTabsHandler>();
}

void TTabsHandler::CalcLayout(TCanvas*, Integer ATabArea, Integer ASpacer, TCutMode ACutMode, TTabItems& AItems) {
  const Integer n = Integer(AItems.size());
  // avail is the strip minus the spacers between tabs. Every pass starts from the tabs' natural
  // widths.
  Integer avail = ATabArea - ASpacer * std::max(n - 1, 0);
  Integer sum = 0;
  for (TTabItem& it : AItems) {
    it.Size = it.BaseSize;
    sum += it.Size;
  }
  switch (ACutMode) {
    case cmNone:
      // cmNone keeps natural widths even when they overflow the strip.
      return;
    case cmLast: {
      // Example: strip 100, spacer 4, tabs of 40. The first two fit (100, then 56 remaining); the
      // third is cut to the 12 left and every later tab gets 0.
      if (sum <= avail) return;
      Integer remaining = ATabArea;
      bool cut = false;
      for (TTabItem& it : AItems) {
        if (cut) {
          it.Size = 0;
          continue;
        }
        if (it.Size > remaining) {
          it.Size = std::max(remaining, 0);
          cut = true;
        }
        remaining -= it.Size + ASpacer;
      }
      return;
    }
    case cmAll: {
      // Tabs narrower than an equal share keep their width and leave the loop. Example: avail 120,
      // widths 20, 80, 80. Share 40 fixes the first at 20; avail 100 over 2 gives 50 and 50.
      if (sum <= avail) return;
      std::vector<bool> fixed(AItems.size(), false);
      Integer left = n;
      bool changed = true;
      while (left > 0 && changed) {
        changed = false;
        const double share = double(avail) / left;
        double running = 0;
        Integer given = 0;
        for (size_t i = 0; i < AItems.size(); ++i) {
          if (fixed[i]) continue;
          TTabItem& it = AItems[i];
          running += share;
          it.Size = std::max(RoundHalfEven(running) - given, 0);
          if (it.Size > it.BaseSize) {
            it.Size = it.BaseSize;
            fixed[i] = true;
            --left;
            avail -= it.Size;
            changed = true;
          }
          given += it.Size;
        }
      }
      return;
    }
  }
  // Reached only for a cut mode outside the three handled above.
  KESTRANE_ASSERT(false);
}

// --- Layout pass -----------------------------------------------------------------------

TSeqHandler* TQZTDockZoneTree::HandlerOf(TQZTZoneKind AKind) {
  // Every kind other than zkVert uses the horizontal handler.
  return AKind == zkVert ? static_cast<TSeqHandler*>(&FVertHandler) : &FHorzHandler;
}

void TQZTDockZoneTree::ClearSideLists() {
  for (auto& l : FAutoHideZones) l.clear();
}

void TQZTDockZoneTree::UpdateLayout(IQZTZonePanel* AActivate) {
  // The deferred batch belongs to the tree: a pass inside a pass is a caller's bug.
  KESTRANE_ASSERT(!FInLayout);
  FInLayout = true;
  // TReset clears FInLayout on every exit, including an exception.
  struct TReset {
    bool& F;
    ~TReset() { F = false; }
  } reset{FInLayout};

  ClearSideLists();
  NormalizeZones();
  const TRect R = FSite->ClientRect();
  TQZTDockZone* root = FRoot.get();
  // The root is never auto-hidden and always shows.
  root->FAutoHide = false;
  root->FAutoHideSide = alNone;
  root->FShowing = true;
  // The path from the space zone up, for "contains the space" in O(1).
  ++FPassStamp;
  // After this loop, a zone's FSpaceStamp equals FPassStamp only if the zone is the space zone or
  // one of its ancestors.
  for (TQZTDockZone* z = FSpaceZone; z; z = z->FParent) z->FSpaceStamp = FPassStamp;
  AssignHideSides(root, false);

  TQZTDockElems* elems = FSite->DockElems();
  Integer thickness[alCustom + 1] = {};
  // A side gets a pin-area thickness only when one of its auto-hide zones holds a panel zone;
  // otherwise that side is 0.
  for (TAlign side : {alLeft, alTop, alRight, alBottom})
    for (TQZTDockZone* z : FAutoHideZones[side])
      if (z->HasPanelZones(true)) {
        thickness[side] = elems->GetPinArea(alLeft)->GetSize(FSite->Font());
        break;
      }
  FBorderBounds = Rect(R.Left + thickness[alLeft], R.Top + thickness[alTop], R.Right - thickness[alRight],
                       R.Bottom - thickness[alBottom]);
  TRect content;
  elems->SiteBack()->GetAreas(FBorderBounds, FSite->IsFloating(), FSite->IsDocumentForm(), content);
  // Each auto-hide strip fills the band between the client rect and the border bounds, along the
  // content's extent.
  FSite->LayoutAutoHideSide(alLeft, Rect(R.Left, content.Top, FBorderBounds.Left, content.Bottom));
  FSite->LayoutAutoHideSide(alTop, Rect(content.Left, R.Top, content.Right, FBorderBounds.Top));
  FSite->LayoutAutoHideSide(alRight, Rect(FBorderBounds.Right, content.Top, R.Right, content.Bottom));
  FSite->LayoutAutoHideSide(alBottom, Rect(content.Left, FBorderBounds.Bottom, content.Right, R.Bottom));

  FActivatePanel = AActivate;
  // All panel moves of the pass go into one batch. It is closed and FActivatePanel is cleared on
  // both the normal and the exception path.
  FSite->BeginPanelMoves(16);
  try {
    root->SetBounds(content);
    LayoutZone(root);
  } catch (...) {
    FActivatePanel = nullptr;
    FSite->EndPanelMoves();
    throw;
  }
  FActivatePanel = nullptr;
  FSite->EndPanelMoves();
}

void TQZTDockZoneTree::AssignHideSides(TQZTDockZone* Z, bool AParentHidden) {
  switch (Z->FKind) {
    case zkHorz:
    case zkVert: {
      TSeqHandler* H = HandlerOf(Z->FKind);
      // Children of the space zone never hide. In an ancestor of the space zone, children before
      // the space-holding child take GetHideSide(false) and those after take GetHideSide(true).
      // Elsewhere children inherit the parent's side.
      if (Z == FSpaceZone) {
        for (auto& c : Z->FZones) c->FAutoHideSide = alNone;
      } else if (Z->FSpaceStamp == FPassStamp) {
        bool after = false;
        for (auto& c : Z->FZones) {
          if (c->FSpaceStamp == FPassStamp) {
            c->FAutoHideSide = alNone;
            after = true;
          } else {
            c->FAutoHideSide = H->GetHideSide(after);
          }
        }
      } else {
        for (auto& c : Z->FZones) c->FAutoHideSide = Z->FAutoHideSide;
      }
      break;
    }
    case zkTabs:
      for (auto& c : Z->FZones) c->FAutoHideSide = Z->FAutoHideSide;
      break;
    case zkPanel:
      break;
  }
  // A zone is hidden away when any ancestor is, or when it is auto-hidden on a side itself.
  const bool hidden = AParentHidden || (Z->FAutoHideSide != alNone && Z->FAutoHide);
  Z->FHiddenAway = hidden;
  Z->FHiddenStamp = FPassStamp;
  if (Z->FKind == zkPanel && Z->FPanel && Z->FPanel == FSite->ShiftingPanel() && !hidden) FSite->ForgetShiftingPanel();
  // Only the topmost auto-hidden zone of a branch is listed for its side.
  if (!AParentHidden && Z->FAutoHideSide != alNone && Z->FAutoHide) FAutoHideZones[Z->FAutoHideSide].push_back(Z);
  bool visible = false;
  for (auto& c : Z->FZones) {
    AssignHideSides(c.get(), hidden);
    visible = visible || c->FVisibleInPass;
  }
  // The same answer as ContainsVisibleContent, without walking subtrees again.
  if (Z->FAutoHide && Z->FAutoHideSide != alNone)
    Z->FVisibleInPass = false;
  else
    Z->FVisibleInPass = Z == FSpaceZone || (Z->FPanel && Z->FPanel->PanelVisible()) || visible;
}

bool TQZTDockZoneTree::HasVisibleContent(const TQZTDockZone* AZone) const {
  // During a pass the flag from AssignHideSides answers without walking the subtree.
  return FInLayout ? AZone->FVisibleInPass : AZone->ContainsVisibleContent();
}

void TQZTDockZoneTree::LayoutZone(TQZTDockZone* Z) {
  // Splitters and tabs are rebuilt from scratch on every pass.
  Z->FSplitters.clear();
  Z->FTabs.clear();
  switch (Z->FKind) {
    case zkPanel:
      LayoutPanelZone(Z);
      break;
    case zkHorz:
    case zkVert:
      LayoutSeqZone(Z, HandlerOf(Z->FKind));
      break;
    case zkTabs:
      LayoutTabsZone(Z);
      break;
  }
  if (Z->FKind != zkTabs) {
    // No strip left behind from a time the zone was a tab group.
    Z->FTabArea = Z->FTabsClip = TRect();
    Z->FTabAreaBtns = {};
  }
  // FSelectedPage is read after the switch, so a tab group's choice from LayoutTabStrip is the one
  // laid out first.
  TQZTDockZone* sel = Z->FSelectedPage;
  if (sel) {
    sel->FInserting = false;
    LayoutZone(sel);
  }
  for (auto& c : Z->FZones) {
    if (c.get() == sel) continue;
    c->FInserting = false;
    LayoutZone(c.get());
  }
}

void TQZTDockZoneTree::LayoutPanelZone(TQZTDockZone* Z) {
  IQZTZonePanel* p = Z->FPanel;
  if (!p) return;
  const TRect inner = Adjusted(FSite->DockElems()->PanelZone()->Content(), Z->Bounds());
  p->PlaceOnSite();
  // A showing, visible panel is placed and shown, and it is activated if it is this pass's panel
  // to activate. Other panels are hidden, except the shifting panel, which is left untouched.
  // Their bounds still follow the zone unless the zone is hidden away.
  if (Z->FShowing && p->PanelVisible()) {
    p->SetBounds(inner);
    p->SetOnSiteShowing(true);
    if (p == FActivatePanel) {
      p->BringToFront();
      p->Activate(false);
    }
  } else if (p != FSite->ShiftingPanel()) {
    p->SetOnSiteShowing(false);
    if (!Z->FHiddenAway) p->SetBounds(inner);
  }
}

void TQZTDockZoneTree::LayoutSeqZone(TQZTDockZone* Z, TSeqHandler* H) {
  TQZTSeqZoneBase* elem = FSite->DockElems()->GetSeqZone(Z->FKind == zkVert);
  const Integer S = elem->GetSplitterSize();
  TQZTMargins* M = elem->Content();
  TSeqItems items;
  items.reserve(Z->FZones.size());
  for (auto& cp : Z->FZones) {
    TQZTDockZone* c = cp.get();
    // A hidden child keeps its old size, and FSeqWasHidden makes it a preserved item when it shows
    // again.
    if (!HasVisibleContent(c)) {
      c->FShowing = false;
      c->FSeqWasHidden = true;
      continue;
    }
    TSeqItem it;
    it.Data = c;
    it.Size = H->GetZoneXSize(c, nullptr);
    it.DSize = c->FDSize;
    // Inserted, fixed and just-reshown children keep their size. The child holding the space takes
    // the slack, and the rest share by coefficient.
    if (c->FInserting || c->ResizeKind() == zrkFixed || c->FSeqWasHidden)
      it.Kind = sikPreserveSize;
    else if (c->FSpaceStamp == FPassStamp)
      it.Kind = sikSpace;
    else
      it.Kind = sikProportional;
    c->FSeqWasHidden = false;
    items.push_back(it);
  }
  TSeqHandler::CalcLayout(items, H->GetZoneXSize(Z, M), S);
  // Splitter i sits after item i and records item i and item i+1 as ZoneA and ZoneB.
  if (items.size() > 1) Z->FSplitters.resize(items.size() - 1);
  Integer x = H->GetZoneXMin(Z, M);
  const Integer y = H->GetZoneYMin(Z, M);
  const Integer ys = H->GetZoneYSize(Z, M);
  for (size_t i = 0; i < items.size(); ++i) {
    TQZTDockZone* c = items[i].Data;
    c->SetBounds(H->GetRealRect(x, y, items[i].Size, ys));
    c->FDSize = items[i].DSize;
    c->FShowing = Z->FShowing;
    x += items[i].Size;
    if (i + 1 < items.size()) {
      Z->FSplitters[i] = {H->GetRealRect(x, y, S, ys), c, items[i + 1].Data};
      x += S;
    }
  }
}

void TQZTDockZoneTree::LayoutTabsZone(TQZTDockZone* Z) {
  const bool isDocs = Z->TabbedDocsHost();
  TQZTTabedAreaBase* elem = FSite->DockElems()->GetTabedArea(isDocs);
  TRect content;
  elem->GetAreas(Z->Bounds(), FSite->Font(), content, Z->FTabArea);
  // Strip buttons are recomputed each pass by LayoutTabStrip.
  Z->FTabAreaBtns = {};
  Z->FSelectedPage = LayoutTabStrip(Z, isDocs);
  if (Z->FTabs.empty()) {
    Z->FTabArea = Z->FTabsClip = TRect();
    // A group without tabs gives its whole bounds to the pages.
    content = Z->Bounds();
  }
  for (auto& c : Z->FZones) {
    c->SetBounds(content);
    // Every page gets the same content rect; only the selected page shows.
    c->FShowing = Z->FShowing && c.get() == Z->FSelectedPage;
  }
}

TCutMode TQZTDockZoneTree::CutModeOf(bool AIsDocs) {
  // Non-document strips squeeze every tab. Document strips overflow without a manager or when
  // scrolling is on, and otherwise cut at the last tab.
  if (!AIsDocs) return cmAll;
  return !FSite->HasManager() || FSite->ScrollDocTabs() ? cmNone : cmLast;
}

TQZTDockZone* TQZTDockZoneTree::LayoutTabStrip(TQZTDockZone* Z, bool AIsDocs) {
  TQZTDockElems* elems = FSite->DockElems();
  TQZTTabedAreaBase* elem = elems->GetTabedArea(AIsDocs);
  TQZTTabedAreaBtnBase* btnElem = elems->GetTabedAreaButton(AIsDocs);
  TRect strip = Adjusted(elem->TabAreaContent(), Z->FTabArea);
  TQZTDockZone* sel = Z->FSelectedPage;
  TQZTDockZone* dragged = FDragTabInfo.Client ? FindZoneByClient(FDragTabInfo.Client) : nullptr;

  TTabItems items;
  // The tab being dragged is left out. When this zone is the drag target, a null-zone slot goes in
  // before the first visible child whose index is at least ZoneIndex, or at the end if there is
  // none.
  auto collect = [&] {
    items.clear();
    items.reserve(Z->FZones.size() + 1);
    Integer insertAt = -1;
    for (size_t i = 0; i < Z->FZones.size(); ++i) {
      TQZTDockZone* c = Z->FZones[i].get();
      if (c == dragged || !HasVisibleContent(c)) continue;
      if (insertAt < 0 && FDragTabInfo.ZoneIndex <= Integer(i)) insertAt = Integer(items.size());
      items.push_back({c, Z->GetBaseTabWidth(c), 0});
    }
    if (FDragTabZone == Z) {
      size_t at = insertAt < 0 || size_t(insertAt) > items.size() ? items.size() : size_t(insertAt);
      items.insert(items.begin() + Integer(at), TTabItem{nullptr, Z->GetBaseTabWidth(nullptr), 0});
    }
  };
  collect();
  // When the selected page has no tab, the first real tab becomes the selection.
  if (std::none_of(items.begin(), items.end(), [&](const TTabItem& t) { return t.Zone && t.Zone == sel; })) {
    sel = nullptr;
    for (const TTabItem& t : items)
      if (t.Zone) {
        sel = t.Zone;
        break;
      }
  }
  // A non-document group with a single tab shows no strip.
  if (items.size() == 1 && !AIsDocs) items.clear();
  Z->FTabs.clear();
  if (items.empty()) {
    Z->FFirstTab = 0;
    Z->FScrollToTab = nullptr;
    return sel;
  }

  // Close buttons belong to each tab, not the group. Scroll buttons are dropped when a manager is
  // present without tab scrolling.
  TQZTTabBtnKinds kinds = btnElem->ShowButtons();
  kinds.Exclude(tbClose);
  if (FSite->HasManager() && !FSite->ScrollDocTabs()) {
    kinds.Exclude(tbLeft);
    kinds.Exclude(tbRight);
  }
  TRect group;
  btnElem->GetGroupAreas(Z->FTabArea, kinds, Z->FTabAreaBtns, group);
  // The strip ends where the button group begins.
  if (!group.IsEmpty()) strip.Right = std::min(strip.Right, group.Left);

  const Integer spacer = elem->SpacerWidth();
  const TCutMode mode = CutModeOf(AIsDocs);
  TTabsHandler::CalcLayout(FSite->Canvas(), strip.Width(), spacer, mode, items);
  if (mode == cmLast) {
    // Nothing scrolls this strip. A selected tab the cut reaches moves to
    // the front of its group (as the tab list does), so that the selected
    // page always shows its tab; not while a tab is dragged over the strip.
    Z->FFirstTab = 0;
    auto selAt = std::find_if(items.begin(), items.end(), [&](const TTabItem& t) { return t.Zone && t.Zone == sel; });
    if (selAt != items.begin() && selAt != items.end() && selAt->Size < selAt->BaseSize && !dragged &&
        FDragTabZone != Z) {
      auto it = std::find_if(Z->FZones.begin(), Z->FZones.end(), [&](const auto& c) { return c.get() == sel; });
      // Moves the selected child to the front of FZones and keeps the others in order. Then the
      // tabs are collected and cut again.
      std::rotate(Z->FZones.begin(), it, it + 1);
      collect();
      TTabsHandler::CalcLayout(FSite->Canvas(), strip.Width(), spacer, mode, items);
    }
  }

  Z->FTabs.resize(items.size());
  // Tabs start left of the strip by the scroll offset of FFirstTab.
  Integer x = strip.Left - FirstTabOffset(Z, items, spacer, strip.Width());
  for (size_t i = 0; i < items.size(); ++i) {
    TQZTZoneTabInfo& t = Z->FTabs[i];
    const TTabItem& it = items[i];
    t.Bounds = Rect(x, strip.Top, x + it.Size, strip.Bottom);
    t.Spacer = Rect(x + it.Size, strip.Top, x + it.Size + std::max(spacer, 0), strip.Bottom);
    t.Zone = it.Zone;
    t.CloseBtn = TRect();
    if (Z->GetTabButtons(it.Zone).Contains(tbClose)) {
      btnElem->GetCloseArea(t.Bounds, t.CloseBtn);
      // A close button that would reach left of the tab's content area is dropped.
      if (t.CloseBtn.Left < Adjusted(elem->TabContent(), t.Bounds).Left) t.CloseBtn = TRect();
    }
    x += it.Size + spacer;
  }
  // The last tab has no spacer after it.
  Z->FTabs.back().Spacer = TRect();
  Z->FTabsClip = Adjusted(elem->ContentClip(), strip);
  Z->FScrollToTab = nullptr;
  return sel;
}

// pos holds each tab's start. Example: three tabs of 50, spacer 5, visible 80 give pos 0, 55, 110
// and length 160. The tail from index 1 (105) does not fit, so maxFirst is 2. If everything fits,
// maxFirst stays 0.
Integer TQZTDockZoneTree::FirstTabOffset(TQZTDockZone* Z, const TTabItems& AItems, Integer ASpacer, Integer AVisible) {
  const Integer n = Integer(AItems.size());
  std::vector<Integer> pos(size_t(n), 0);
  for (Integer i = 1; i < n; ++i) pos[size_t(i)] = pos[size_t(i - 1)] + AItems[size_t(i - 1)].Size + ASpacer;
  const Integer length = pos[size_t(n - 1)] + AItems[size_t(n - 1)].Size;
  Integer maxFirst = 0;
  for (Integer i = n - 1; i >= 0; --i)
    if (AVisible < length - pos[size_t(i)]) {
      maxFirst = std::min(i + 1, n - 1);
      break;
    }
  Integer& first = Z->FFirstTab;
  first = first < 0 ? 0 : std::min(first, maxFirst);
  // FScrollToTab moves first back until that tab's start is in view, then forward, up to maxFirst,
  // until its end is in view.
  if (Z->FScrollToTab) {
    for (Integer s = 0; s < n; ++s) {
      if (AItems[size_t(s)].Zone != Z->FScrollToTab) continue;
      const Integer start = pos[size_t(s)], end = start + AItems[size_t(s)].Size;
      while (first >= 1 && pos[size_t(first)] > start) --first;
      while (first < maxFirst && pos[size_t(first)] + AVisible < end) ++first;
      break;
    }
  }
  return pos[size_t(first)];
}

// Returns the preview rectangle for a drop beside AZone. Its size along the axis is the client's
// size, but at most half the zone.
TRect TQZTDockZoneTree::GetInsertingRect(TQZTDockZone* AZone, Integer ADropAlign, TObject* AClient) {
  const TQZTZoneKind kind = DropContainerKind(ADropAlign);
  const Integer after = DropInsertAfter(ADropAlign);
  TQZTDockZone* P = AZone->FParent;
  // When the parent already has the drop's kind, a tab drop previews the whole parent. A sequence
  // drop lays the parent out again with a preserved slot at AZone's position plus after, and
  // returns that slot.
  if (P && P->FKind == kind) {
    if (kind == zkTabs) return P->Bounds();
    TSeqHandler* H = HandlerOf(kind);
    const Integer size = std::min(H->GetControlXSize(FSite->ControlSize(AClient)), H->GetZoneXSize(P, nullptr) / 2);
    TSeqItems items;
    Integer at = -1;
    for (auto& cp : P->FZones) {
      TQZTDockZone* c = cp.get();
      if (!c->ContainsVisibleContent()) continue;
      if (c == AZone) at = Integer(items.size());
      items.push_back({c, c->ContainSpace() ? sikSpace : sikProportional, H->GetZoneXSize(c, nullptr), c->FDSize});
    }
    const Integer newAt = at < 0 ? Integer(items.size()) : at + after;
    items.insert(items.begin() + newAt, TSeqItem{nullptr, sikPreserveSize, size, 0});
    const Integer S = FSite->DockElems()->GetSeqZone(kind == zkVert)->GetSplitterSize();
    TSeqHandler::CalcLayout(items, H->GetZoneXSize(P, nullptr), S);
    Integer offset = 0;
    // The offset is the sizes of the items before the slot plus one splitter after each.
    for (Integer i = 0; i < newAt; ++i) offset += items[size_t(i)].Size + S;
    return H->GetRealRect(H->GetZoneXMin(P, nullptr) + offset, H->GetZoneYMin(P, nullptr), items[size_t(newAt)].Size,
                          H->GetZoneYSize(P, nullptr));
  }
  // A client drop on an empty zone previews the whole zone.
  if (AZone->IsEmpty() && ADropAlign == alClient) return AZone->Bounds();
  if (kind == zkHorz || kind == zkVert) {
    TSeqHandler* H = HandlerOf(kind);
    const Integer xs = H->GetZoneXSize(AZone, nullptr);
    const Integer size = std::min(H->GetControlXSize(FSite->ControlSize(AClient)), xs / 2);
    TRect r = H->GetRealRect(H->GetZoneXMin(AZone, nullptr), H->GetZoneYMin(AZone, nullptr), size,
                             H->GetZoneYSize(AZone, nullptr));
    // A drop after the zone puts the preview at the far end of the sequence axis instead of the
    // near end.
    if (after) H->OffsetRealRect(r, xs - size, 0);
    return r;
  }
  return AZone->Bounds();
}

}  // namespace kestrane

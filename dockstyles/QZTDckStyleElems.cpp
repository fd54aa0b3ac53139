#include "dockstyles/QZTDckStyleElems.h"

#include <algorithm>

namespace kestrane {

// --- Helpers ---------------------------------------------------------------------------

Integer QZTTextHeight(TFont* AFont) {
  Integer h = 0;
  HDC dc = CreateCompatibleDC(0);
  if (dc) {
    HGDIOBJ old = SelectObject(dc, AFont->Handle());
    TEXTMETRICW tm{};
    if (GetTextMetricsW(dc, &tm)) h = tm.tmHeight;
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  return std::max<Integer>(h, 16);
}

TRect QZTNormalizeRect(const TRect& R) {
  TRect r = R;
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  return r;
}

namespace {

// The side a Left/Top/Right/Bottom element class stands for.
TAlign SideOf(TClass C, TClass L, TClass T, TClass R, TClass B) {
  if (C == L) return alLeft;
  if (C == T) return alTop;
  if (C == R) return alRight;
  if (C == B) return alBottom;
  KESTRANE_ASSERT(false);
  return alNone;
}

TRect Adjusted(TQZTMargins* M, const TRect& R) {
  TRect r;
  M->AdjustRect(R, r);
  return r;
}

TRect Unadjusted(TQZTMargins* M, const TRect& R) {
  TRect r;
  M->UnadjustRect(R, r);
  return r;
}

}  // namespace

// --- Site background -------------------------------------------------------------------

TQZTSiteBackElem::TQZTSiteBackElem(TQZTDockStyle* AStyle) : TQZTStyleElem(AStyle) {
  SetColor(0, TColor(0x00DF9D84));
  SetColor(1, TColor(0x00FFFFFF));
}

TQZTElemState* TQZTSiteBackElem::GetBack(bool AIsFloating, bool AIdDoc) {
  return GetState(AIdDoc ? 2 : AIsFloating ? 1 : 0);
}

void TQZTSiteBackElem::GetAreas(const TRect& R, bool AIsFloating, bool AIdDoc, TRect& AContent) {
  GetMargins(AIdDoc ? 2 : AIsFloating ? 1 : 0)->AdjustRect(R, AContent);
}

// --- Auto-hide strips and sliding panels ----------------------------------------------

TQZTElemState* TQZTPinAreaBase::GetTab(bool AIsHot) { return GetState(AIsHot ? 2 : 1); }

TColor TQZTPinAreaBase::GetTextColor(bool AIsHot) { return GetColor(AIsHot ? 1 : 0); }

TAlign TQZTPinAreaBase::Side() {
  if (FSide == alNone)
    FSide = SideOf(ClassType(), TQZTLeftPinAreaElem::StaticClass(), TQZTTopPinAreaElem::StaticClass(),
                   TQZTRightPinAreaElem::StaticClass(), TQZTBottomPinAreaElem::StaticClass());
  return FSide;
}

Integer TQZTPinAreaBase::GetSize(TFont* AFont) {
  Integer h = QZTTextHeight(AFont);
  TQZTMargins* c = Content();
  TQZTMargins* t = TabContent();
  if (Side() == alTop || Side() == alBottom) return h + c->Top() + c->Bottom() + t->Top() + t->Bottom();
  return h + c->Left() + c->Right() + t->Left() + t->Right();
}

TAlign TQZTPinPanelBase::Side() {
  if (FSide == alNone)
    FSide = SideOf(ClassType(), TQZTLeftPinPanelElem::StaticClass(), TQZTTopPinPanelElem::StaticClass(),
                   TQZTRightPinPanelElem::StaticClass(), TQZTBottomPinPanelElem::StaticClass());
  return FSide;
}

void TQZTPinPanelBase::GetAreas(const TRect& R, TRect& ASplitter, TRect& AContent) {
  ASplitter = R;
  AContent = R;
  Integer s = FSplitterSize;
  switch (Side()) {
    case alTop:
      ASplitter.Top = ASplitter.Bottom - s;
      AContent.Bottom = ASplitter.Top;
      break;
    case alBottom:
      ASplitter.Bottom = ASplitter.Top + s;
      AContent.Top = ASplitter.Bottom;
      break;
    case alLeft:
      ASplitter.Left = ASplitter.Right - s;
      AContent.Right = ASplitter.Left;
      break;
    default:
      ASplitter.Right = ASplitter.Left + s;
      AContent.Left = ASplitter.Right;
      break;
  }
  AContent = Adjusted(Content(), AContent);
}

// --- Tab groups -----------------------------------------------------------------------

void TQZTTabedAreaBase::GetAreas(const TRect& R, TFont* AFont, TRect& AContent, TRect& ATabArea) {
  TQZTMargins* tc = TabContent();
  TQZTMargins* ta = TabAreaContent();
  Integer h = QZTTextHeight(AFont) + tc->Top() + tc->Bottom() + ta->Top() + ta->Bottom();
  TRect rest;
  if (TabsOnTop()) {
    ATabArea = Rect(R.Left, R.Top, R.Right, R.Top + h);
    rest = Rect(R.Left, R.Top + h, R.Right, R.Bottom);
  } else {
    ATabArea = Rect(R.Left, R.Bottom - h, R.Right, R.Bottom);
    rest = Rect(R.Left, R.Top, R.Right, R.Bottom - h);
  }
  AContent = Adjusted(Content(), rest);
}

TQZTElemState* TQZTTabZoneElem::SelectState(bool, TQZTTabedAreaPart APart, TQZTZoneTabState AState) {
  switch (APart) {
    case tapBack:
      return GetState(0);
    case tapTabArea:
      return GetState(1);
    case tapTab:
      switch (AState) {
        case ztsNormal:
          return GetState(2);
        case ztsSelected:
          return GetState(4);
        case ztsHot:
          return GetState(3);
      }
      break;
    case tapSpacer:
      return GetState(5);
  }
  KESTRANE_ASSERT(false);
  return nullptr;
}

TColor TQZTTabZoneElem::GetTabTextColor(bool, TQZTZoneTabState AState) {
  switch (AState) {
    case ztsNormal:
      return GetColor(0);
    case ztsSelected:
      return GetColor(2);
    case ztsHot:
      return GetColor(1);
  }
  KESTRANE_ASSERT(false);
  return clNone;
}

TQZTElemState* TQZTDocsZoneElem::SelectState(bool AIsActive, TQZTTabedAreaPart APart, TQZTZoneTabState AState) {
  switch (APart) {
    case tapBack:
      return GetState(AIsActive ? 1 : 0);
    case tapTabArea:
      return GetState(AIsActive ? 3 : 2);
    case tapTab:
      switch (AState) {
        case ztsNormal:
          return GetState(4);
        case ztsSelected:
          return GetState(AIsActive ? 7 : 6);
        case ztsHot:
          return GetState(5);
      }
      break;
    case tapSpacer:
      return GetState(8);
  }
  KESTRANE_ASSERT(false);
  return nullptr;
}

TColor TQZTDocsZoneElem::GetTabTextColor(bool AIsActive, TQZTZoneTabState AState) {
  switch (AState) {
    case ztsNormal:
      return GetColor(0);
    case ztsSelected:
      return GetColor(AIsActive ? 3 : 2);
    case ztsHot:
      return GetColor(1);
  }
  KESTRANE_ASSERT(false);
  return clNone;
}

// --- Tab strip buttons ----------------------------------------------------------------

TRect TQZTTabedAreaBtnBase::PlaceRight(const TRect& AParent, Integer AWidth, Integer AHeight, TQZTMargins* AMargins) {
  TSize s = AMargins->UnadjustSize(AWidth, AHeight);
  Integer t = (AParent.Top + AParent.Bottom - s.cy) / 2;
  return Rect(AParent.Right - s.cx, t, AParent.Right, t + s.cy);
}

Integer TQZTTabedAreaBtnBase::Variant(TQZTTabedAreaBtnState AState) {
  Integer v = AState.Contains(tbsAreaActive) ? 5 : 0;
  if (AState.Contains(tbsHot) && AState.Contains(tbsHotDown))
    v += 4;
  else if (AState.Contains(tbsHot))
    v += 3;
  else if (AState.Contains(tbsTabSelected))
    v += 1;
  else if (AState.Contains(tbsTabHot))
    v += 2;
  return v;
}

TQZTTabBtnKinds TQZTTabZoneButtonElem::ShowButtons() {
  return ShowClose() ? TQZTTabBtnKinds{tbClose} : TQZTTabBtnKinds{};
}

void TQZTTabZoneButtonElem::GetCloseArea(const TRect& AParent, TRect& AButton) {
  AButton = Adjusted(CloseMargins(), PlaceRight(AParent, Width(), Height(), CloseMargins()));
}

void TQZTTabZoneButtonElem::GetGroupAreas(const TRect&, TQZTTabBtnKinds AKinds, TQZTTabBtnAreas&, TRect& AGroup) {
  AGroup = TRect{};
  KESTRANE_ASSERT(AKinds.Empty());
}

TQZTElemState* TQZTTabZoneButtonElem::GetStates(TQZTTabBtnKind AKind, TQZTTabedAreaBtnState AState) {
  static constexpr int8_t kTable[4][10] = {
      {0, 1, 2, 3, 4, 0, 1, 2, 3, 4},
      {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
      {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
      {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
  };
  KESTRANE_ASSERT(AKind <= tbMenu);
  return StateOf(kTable[AKind][Variant(AState)]);
}

TQZTTabBtnKinds TQZTDocsZoneButtonElem::ShowButtons() {
  TQZTTabBtnKinds k{tbLeft, tbRight, tbMenu};
  if (ShowClose()) k.Include(tbClose);
  return k;
}

void TQZTDocsZoneButtonElem::GetCloseArea(const TRect& AParent, TRect& AButton) {
  AButton = Adjusted(CloseMargins(), PlaceRight(AParent, Width(), Height(), CloseMargins()));
}

void TQZTDocsZoneButtonElem::GetGroupAreas(const TRect& AParent, TQZTTabBtnKinds AKinds, TQZTTabBtnAreas& AButtons,
                                           TRect& AGroup) {
  Integer n = 0;
  for (Integer k = tbClose; k <= tbMenu; ++k)
    if (AKinds.Contains(TQZTTabBtnKind(k))) ++n;
  if (n == 0) {
    AGroup = TRect{};
    return;
  }
  TQZTMargins* gc = GroupContent();
  TRect g = Adjusted(gc, PlaceRight(AParent, n * Width(), Height(), gc));
  Integer x = g.Left;
  for (Integer k = tbClose; k <= tbMenu; ++k) {
    if (!AKinds.Contains(TQZTTabBtnKind(k))) continue;
    AButtons[k] = Rect(x, g.Top, x + Width(), g.Bottom);
    x += Width();
  }
  AGroup = Unadjusted(gc, g);
}

TQZTElemState* TQZTDocsZoneButtonElem::GetStates(TQZTTabBtnKind AKind, TQZTTabedAreaBtnState AState) {
  static constexpr int8_t kTable[4][10] = {
      {0, 1, 4, 5, 6, 2, 3, 4, 5, 6},
      {7, 7, 7, 9, 10, 8, 8, 8, 9, 10},
      {11, 11, 11, 13, 14, 12, 12, 12, 13, 14},
      {15, 15, 15, 17, 18, 16, 16, 16, 17, 18},
  };
  KESTRANE_ASSERT(AKind <= tbMenu);
  return StateOf(kTable[AKind][Variant(AState)]);
}

// --- Caption buttons ------------------------------------------------------------------

void TQZTFrameBtnBase::GetAreas(const TRect& AParent, TQZTPanelBtnKinds AKinds, TQZTButtonsData& AData) {
  AData.Kinds = AKinds;
  Integer n = 0;
  for (Integer k = pbMenu; k <= pbClose; ++k)
    if (AKinds.Contains(TQZTPanelBtnKind(k))) ++n;
  TSize b = Margins()->UnadjustSize(FWidth, FHeight);
  TSize g = GroupContent()->UnadjustSize(n * b.cx + FSpacerWidth * std::max<Integer>(n - 1, 0), b.cy);
  TRect group = AParent;
  group.Left = group.Right - g.cx;
  switch (FGroupVertAlign) {
    case vaTop:
      group.Bottom = group.Top + g.cy;
      break;
    case vaBottom:
      group.Top = group.Bottom - g.cy;
      break;
    case vaCenter:
      group.Top = (AParent.Top + AParent.Bottom - g.cy) / 2;
      group.Bottom = group.Top + g.cy;
      break;
  }
  AData.Group = group;
  TRect inner = Adjusted(GroupContent(), group);
  Integer x = inner.Left, y = inner.Top;
  Integer last = -1;
  for (Integer k = pbMenu; k <= pbClose; ++k) {
    if (!AKinds.Contains(TQZTPanelBtnKind(k))) continue;
    AData.Buttons[k] = Adjusted(Margins(), Bounds(x, y, b.cx, b.cy));
    AData.Spacers[k] = Bounds(x + b.cx, y, FSpacerWidth, b.cy);
    x += b.cx + FSpacerWidth;
    last = k;
  }
  if (last >= 0) AData.Spacers[last] = TRect{};
}

TQZTElemState* TQZTFrameBtnBase::GetStates(TQZTPanelBtnKind AKind, const TQZTButtonsData& AData,
                                           TQZTFrameBtnState AState) {
  static constexpr int8_t kTable[4][8] = {
      {1, 2, 3, 4, 1, 2, 3, 4},
      {5, 6, 7, 8, 9, 10, 11, 12},
      {13, 14, 15, 16, 17, 18, 19, 20},
      {21, 22, 23, 24, 21, 22, 23, 24},
  };
  KESTRANE_ASSERT(AKind <= pbClose);
  bool alt = (AKind == pbPin && AState.Contains(fbsPinned)) || (AKind == pbMaximize && AState.Contains(fbsMaximized));
  Integer v;
  if (AData.Hot == AKind && AData.HotDown)
    v = 3;
  else if (AData.Hot == AKind)
    v = 2;
  else if (AState.Contains(fbsActive))
    v = 1;
  else
    v = 0;
  return GetState(kTable[AKind][v + (alt ? 4 : 0)]);
}

void TQZTFrameBtnBase::Draw(TCanvas* ACanvas, const TQZTButtonsData& AData, TQZTFrameBtnState AState) {
  if (!AData.Kinds.Empty()) GroupBack()->Draw(ACanvas, AData.Group);
  for (Integer k = pbMenu; k <= pbClose; ++k) {
    auto kind = TQZTPanelBtnKind(k);
    if (!AData.Kinds.Contains(kind)) continue;
    Spacer()->Draw(ACanvas, AData.Spacers[k]);
    if (kind != AData.Hot) GetStates(kind, AData, AState)->Draw(ACanvas, AData.Buttons[k]);
  }
  if (AData.Hot != pbNoHot && AData.Hot <= pbClose && AData.Kinds.Contains(AData.Hot))
    GetStates(AData.Hot, AData, AState)->Draw(ACanvas, AData.Buttons[AData.Hot]);
}

// --- Panel header and floating forms --------------------------------------------------

void TQZTPanelElem::GetAreas(const TRect& R, bool AShowCaption, TFont* AFont, TRect& ACaption, TRect& AContent) {
  Integer h = QZTTextHeight(AFont) + CaptionContent()->Top() + CaptionContent()->Bottom();
  if (AShowCaption) {
    ACaption = Rect(R.Left, R.Top, R.Right, R.Top + h);
    AContent = Rect(R.Left, R.Top + h, R.Right, R.Bottom);
  } else {
    ACaption = TRect{};
    AContent = R;
  }
  ACaption = QZTNormalizeRect(ACaption);
  AContent = QZTNormalizeRect(AContent);
}

void TQZTFloatFrameBase::GetAreas(const TRect& R, TFont* AFont, TRect& ACaption, TRect& AFrameContent) {
  TRect inner = Adjusted(GetMargins(3), R);
  Integer h = QZTTextHeight(AFont) + GetMargins(1)->Top() + GetMargins(1)->Bottom();
  if (HasCaption()) {
    ACaption = Adjusted(GetMargins(0), inner);
    ACaption.Bottom = ACaption.Top + h;
    inner.Top = ACaption.Bottom;
  } else {
    ACaption = TRect{};
  }
  ACaption = QZTNormalizeRect(ACaption);
  AFrameContent = QZTNormalizeRect(inner);
}

// --- Docking guides -------------------------------------------------------------------

TAlign TQZTSideHotspotBase::Side() {
  if (FSide == alNone)
    FSide = SideOf(ClassType(), TQZTLeftHotspotElem::StaticClass(), TQZTTopHotspotElem::StaticClass(),
                   TQZTRightHotspotElem::StaticClass(), TQZTBottomHotspotElem::StaticClass());
  return FSide;
}

namespace {
TQZTActiveArea SiteAreaOf(TAlign ASide) {
  switch (ASide) {
    case alLeft:
      return hsaSiteLeft;
    case alTop:
      return hsaSiteTop;
    case alRight:
      return hsaSiteRight;
    default:
      return hsaSiteBottom;
  }
}
}  // namespace

void TQZTSideHotspotBase::GetAreas(TQZTHotSpotLayout& ALayout) {
  ALayout.fill(TRect{});
  ALayout[SiteAreaOf(Side())] = Rect(0, 0, Width(), Height());
}

bool TQZTSideHotspotBase::GetActiveArea(bool AEnabled, TQZTActiveArea AArea, TQZTElemState*& AState) {
  if (AArea != SiteAreaOf(Side())) return false;
  AState = AEnabled ? Enabled() : Disabled();
  return true;
}

void TQZTCrossHotspotBase::GetAreas(TQZTHotSpotLayout& ALayout) {
  for (Integer a = hsaSiteLeft; a <= hsaSiteBottom; ++a) ALayout[a] = TRect{};
  TRect all = Rect(0, 0, Width(), Height());
  for (Integer i = 0; i <= caTabs; ++i) ALayout[hsaZoneLeft + i] = Adjusted(GetMargins(i), all);
}

bool TQZTCrossHotspotBase::GetActiveArea(bool AEnabled, TQZTActiveArea AArea, TQZTElemState*& AState) {
  KESTRANE_ASSERT(AArea <= hsaTabAreas);
  if (AArea < hsaZoneLeft || AArea > hsaTabs) return false;
  Integer cell = AArea - hsaZoneLeft;  // the cross area, in state order
  AState = GetState(AEnabled ? 1 + 2 * cell : 2 + 2 * cell);
  return true;
}

// --- Published properties --------------------------------------------------------------

#define STATE(C, Name, I) Prop(u"" #Name, [](C* e) { return e->GetState(I); })
#define MARGINS(C, Name, I) Prop(u"" #Name, [](C* e) { return e->GetMargins(I); })
#define COLOR(C, Name, I)                                                                        \
  Prop(                                                                                          \
      u"" #Name, [](C* e) { return e->GetColor(I); }, [](C* e, TColor v) { e->SetColor(I, v); }) \
      .Type(TypeInfoTColor())
#define VALUE(C, Name, Getter, Setter) Prop(u"" #Name, &C::Getter, &C::Setter)

KESTRANE_PUBLISH(TQZTSiteBackElem, STATE(TQZTSiteBackElem, Normal, 0), MARGINS(TQZTSiteBackElem, NormalContent, 0),
                 STATE(TQZTSiteBackElem, Floating, 1), MARGINS(TQZTSiteBackElem, FloatingContent, 1),
                 STATE(TQZTSiteBackElem, Doc, 2), MARGINS(TQZTSiteBackElem, DocContent, 2),
                 VALUE(TQZTSiteBackElem, DragContent, DragContent, SetDragContent),
                 VALUE(TQZTSiteBackElem, AnimateDragRect, AnimateDragRect, SetAnimateDragRect),
                 VALUE(TQZTSiteBackElem, AnimateHotSpots, AnimateHotSpots, SetAnimateHotSpots),
                 COLOR(TQZTSiteBackElem, DragRectBack, 0), COLOR(TQZTSiteBackElem, DragRectBorder, 1))

KESTRANE_PUBLISH(TQZTPinAreaBase, STATE(TQZTPinAreaBase, Background, 0), MARGINS(TQZTPinAreaBase, Content, 0),
                 STATE(TQZTPinAreaBase, NormalTab, 1), COLOR(TQZTPinAreaBase, NormalTextColor, 0),
                 STATE(TQZTPinAreaBase, HotTab, 2), COLOR(TQZTPinAreaBase, HotTextColor, 1),
                 MARGINS(TQZTPinAreaBase, TabContent, 1),
                 VALUE(TQZTPinAreaBase, ShowTabImage, ShowTabImage, SetShowTabImage), STATE(TQZTPinAreaBase, Spacer, 3))
KESTRANE_PUBLISH(TQZTLeftPinAreaElem, VALUE(TQZTPinAreaBase, SpacerHeight, SpacerSize, SetSpacerSize))
KESTRANE_PUBLISH(TQZTRightPinAreaElem, VALUE(TQZTPinAreaBase, SpacerHeight, SpacerSize, SetSpacerSize))
KESTRANE_PUBLISH(TQZTTopPinAreaElem, VALUE(TQZTPinAreaBase, SpacerWidth, SpacerSize, SetSpacerSize))
KESTRANE_PUBLISH(TQZTBottomPinAreaElem, VALUE(TQZTPinAreaBase, SpacerWidth, SpacerSize, SetSpacerSize))

KESTRANE_PUBLISH(TQZTPinPanelBase, STATE(TQZTPinPanelBase, Background, 0), STATE(TQZTPinPanelBase, Splitter, 1),
                 MARGINS(TQZTPinPanelBase, Content, 0))
KESTRANE_PUBLISH(TQZTLeftPinPanelElem, VALUE(TQZTPinPanelBase, SplitterWidth, SplitterSize, SetSplitterSize))
KESTRANE_PUBLISH(TQZTRightPinPanelElem, VALUE(TQZTPinPanelBase, SplitterWidth, SplitterSize, SetSplitterSize))
KESTRANE_PUBLISH(TQZTTopPinPanelElem, VALUE(TQZTPinPanelBase, SplitterHeight, SplitterSize, SetSplitterSize))
KESTRANE_PUBLISH(TQZTBottomPinPanelElem, VALUE(TQZTPinPanelBase, SplitterHeight, SplitterSize, SetSplitterSize))

KESTRANE_PUBLISH(TQZTSeqZoneBase, STATE(TQZTSeqZoneBase, Background, 0), MARGINS(TQZTSeqZoneBase, Content, 0),
                 STATE(TQZTSeqZoneBase, Splitter, 1))
KESTRANE_PUBLISH(TQZTHorzZoneElem, VALUE(TQZTSeqZoneBase, SplitterWidth, SplitterSize, SetSplitterSize))
KESTRANE_PUBLISH(TQZTVertZoneElem, VALUE(TQZTSeqZoneBase, SplitterHeight, SplitterSize, SetSplitterSize))

KESTRANE_PUBLISH(TQZTTabedAreaBase, MARGINS(TQZTTabedAreaBase, Content, 0), MARGINS(TQZTTabedAreaBase, ContentClip, 1),
                 MARGINS(TQZTTabedAreaBase, TabAreaContent, 2), MARGINS(TQZTTabedAreaBase, TabContent, 3),
                 VALUE(TQZTTabedAreaBase, ShowTabImage, ShowTabImage, SetShowTabImage),
                 MARGINS(TQZTTabedAreaBase, SelectedMargins, 4),
                 VALUE(TQZTTabedAreaBase, SpacerWidth, SpacerWidth, SetSpacerWidth))
KESTRANE_PUBLISH(TQZTTabZoneElem, STATE(TQZTTabZoneElem, Background, 0), STATE(TQZTTabZoneElem, TabArea, 1),
                 STATE(TQZTTabZoneElem, NormalTab, 2), COLOR(TQZTTabZoneElem, NormalTextColor, 0),
                 STATE(TQZTTabZoneElem, HotTab, 3), COLOR(TQZTTabZoneElem, HotTextColor, 1),
                 STATE(TQZTTabZoneElem, SelectedTab, 4), COLOR(TQZTTabZoneElem, SelectedTextColor, 2),
                 STATE(TQZTTabZoneElem, Spacer, 5))
KESTRANE_PUBLISH(TQZTDocsZoneElem, STATE(TQZTDocsZoneElem, InactiveBack, 0), STATE(TQZTDocsZoneElem, ActiveBack, 1),
                 STATE(TQZTDocsZoneElem, InactiveTabArea, 2), STATE(TQZTDocsZoneElem, ActiveTabArea, 3),
                 STATE(TQZTDocsZoneElem, NormalTab, 4), COLOR(TQZTDocsZoneElem, NormalTextColor, 0),
                 STATE(TQZTDocsZoneElem, HotTab, 5), COLOR(TQZTDocsZoneElem, HotTextColor, 1),
                 STATE(TQZTDocsZoneElem, InactiveSelectedTab, 6), COLOR(TQZTDocsZoneElem, InactiveSelectedTextColor, 2),
                 STATE(TQZTDocsZoneElem, ActiveSelectedTab, 7), COLOR(TQZTDocsZoneElem, ActiveSelectedTextColor, 3),
                 STATE(TQZTDocsZoneElem, Spacer, 8))

KESTRANE_PUBLISH(TQZTTabedAreaBtnBase, VALUE(TQZTTabedAreaBtnBase, Width, Width, SetWidth),
                 VALUE(TQZTTabedAreaBtnBase, Height, Height, SetHeight),
                 VALUE(TQZTTabedAreaBtnBase, ShowClose, ShowClose, SetShowClose))
KESTRANE_PUBLISH(TQZTTabZoneButtonElem, STATE(TQZTTabZoneButtonElem, NormalClose, 0),
                 STATE(TQZTTabZoneButtonElem, SelectedClose, 1), STATE(TQZTTabZoneButtonElem, TabHotClose, 2),
                 STATE(TQZTTabZoneButtonElem, HotClose, 3), STATE(TQZTTabZoneButtonElem, DownClose, 4),
                 MARGINS(TQZTTabZoneButtonElem, CloseMargins, 0))
KESTRANE_PUBLISH(TQZTDocsZoneButtonElem, STATE(TQZTDocsZoneButtonElem, InactiveClose, 0),
                 STATE(TQZTDocsZoneButtonElem, InactiveSelectedClose, 1), STATE(TQZTDocsZoneButtonElem, ActiveClose, 2),
                 STATE(TQZTDocsZoneButtonElem, ActiveSelectedClose, 3), STATE(TQZTDocsZoneButtonElem, TabHotClose, 4),
                 STATE(TQZTDocsZoneButtonElem, HotClose, 5), STATE(TQZTDocsZoneButtonElem, DownClose, 6),
                 MARGINS(TQZTDocsZoneButtonElem, CloseMargins, 0), STATE(TQZTDocsZoneButtonElem, InactiveLeft, 7),
                 STATE(TQZTDocsZoneButtonElem, ActiveLeft, 8), STATE(TQZTDocsZoneButtonElem, HotLeft, 9),
                 STATE(TQZTDocsZoneButtonElem, DownLeft, 10), STATE(TQZTDocsZoneButtonElem, InactiveRight, 11),
                 STATE(TQZTDocsZoneButtonElem, ActiveRight, 12), STATE(TQZTDocsZoneButtonElem, HotRight, 13),
                 STATE(TQZTDocsZoneButtonElem, DownRight, 14), STATE(TQZTDocsZoneButtonElem, InactiveMenu, 15),
                 STATE(TQZTDocsZoneButtonElem, ActiveMenu, 16), STATE(TQZTDocsZoneButtonElem, HotMenu, 17),
                 STATE(TQZTDocsZoneButtonElem, DownMenu, 18), MARGINS(TQZTDocsZoneButtonElem, GroupContent, 1))

KESTRANE_PUBLISH(TQZTPanelZoneElem, STATE(TQZTPanelZoneElem, Background, 0), MARGINS(TQZTPanelZoneElem, Content, 0))
KESTRANE_PUBLISH(TQZTEmptyZoneElem, STATE(TQZTEmptyZoneElem, Background, 0))

#define KIND_STATES(Kind, First)                                                                    \
  STATE(TQZTFrameBtnBase, Inactive##Kind, First), STATE(TQZTFrameBtnBase, Active##Kind, First + 1), \
      STATE(TQZTFrameBtnBase, Hot##Kind, First + 2), STATE(TQZTFrameBtnBase, Down##Kind, First + 3)

KESTRANE_PUBLISH(TQZTFrameBtnBase, STATE(TQZTFrameBtnBase, GroupBack, 0),
                 VALUE(TQZTFrameBtnBase, GroupVertAlign, GroupVertAlign, SetGroupVertAlign),
                 MARGINS(TQZTFrameBtnBase, GroupContent, 0), KIND_STATES(Menu, 1), KIND_STATES(Pin, 5),
                 KIND_STATES(Unpin, 9), KIND_STATES(Maximize, 13), KIND_STATES(Restore, 17), KIND_STATES(Close, 21),
                 VALUE(TQZTFrameBtnBase, Width, Width, SetWidth), VALUE(TQZTFrameBtnBase, Height, Height, SetHeight),
                 MARGINS(TQZTFrameBtnBase, Margins, 1), STATE(TQZTFrameBtnBase, Spacer, 25),
                 VALUE(TQZTFrameBtnBase, SpacerWidth, SpacerWidth, SetSpacerWidth))
#undef KIND_STATES
KESTRANE_PUBLISH(TQZTPanelButtonElem)
KESTRANE_PUBLISH(TQZTGroupFormButtonElem)
KESTRANE_PUBLISH(TQZTDocFormButtonElem)

KESTRANE_PUBLISH(TQZTPanelElem, STATE(TQZTPanelElem, InactiveCaption, 0), COLOR(TQZTPanelElem, InactiveTextColor, 0),
                 STATE(TQZTPanelElem, InactiveFiller, 1), STATE(TQZTPanelElem, ActiveCaption, 2),
                 COLOR(TQZTPanelElem, ActiveTextColor, 1), STATE(TQZTPanelElem, ActiveFiller, 3),
                 MARGINS(TQZTPanelElem, CaptionContent, 0), MARGINS(TQZTPanelElem, FillerMargins, 1),
                 VALUE(TQZTPanelElem, ShowHeaderImage, ShowHeaderImage, SetShowHeaderImage),
                 COLOR(TQZTPanelElem, DefaultColor, 2), COLOR(TQZTPanelElem, DefaultFontColor, 3))

KESTRANE_PUBLISH(TQZTFloatFrameBase, STATE(TQZTFloatFrameBase, InactiveFrame, 4),
                 STATE(TQZTFloatFrameBase, ActiveFrame, 5), MARGINS(TQZTFloatFrameBase, FrameContent, 3),
                 STATE(TQZTFloatFrameBase, InactiveGlow, 6), STATE(TQZTFloatFrameBase, ActiveGlow, 7),
                 MARGINS(TQZTFloatFrameBase, GlowContent, 4),
                 VALUE(TQZTFloatFrameBase, BorderKind, BorderKind, SetBorderKind),
                 STATE(TQZTFloatFrameBase, WindowRegion, 8))
KESTRANE_PUBLISH(TQZTCaptionFrameBase, MARGINS(TQZTCaptionFrameBase, CaptionMargins, 0),
                 STATE(TQZTCaptionFrameBase, InactiveCaption, 0), COLOR(TQZTCaptionFrameBase, InactiveTextColor, 0),
                 STATE(TQZTCaptionFrameBase, InactiveFiller, 1), STATE(TQZTCaptionFrameBase, ActiveCaption, 2),
                 COLOR(TQZTCaptionFrameBase, ActiveTextColor, 1), STATE(TQZTCaptionFrameBase, ActiveFiller, 3),
                 MARGINS(TQZTCaptionFrameBase, CaptionContent, 1), MARGINS(TQZTCaptionFrameBase, FillerMargins, 2),
                 VALUE(TQZTFloatFrameBase, ShowHeaderImage, ShowHeaderImage, SetShowHeaderImage))
KESTRANE_PUBLISH(TQZTPanelFormElem)
KESTRANE_PUBLISH(TQZTGroupFormElem)
KESTRANE_PUBLISH(TQZTDocFormElem)

KESTRANE_PUBLISH(TQZTHotspotBase, VALUE(TQZTHotspotBase, Width, Width, SetWidth),
                 VALUE(TQZTHotspotBase, Height, Height, SetHeight), STATE(TQZTHotspotBase, Background, 0))
KESTRANE_PUBLISH(TQZTSideHotspotBase, STATE(TQZTSideHotspotBase, Enabled, 1), STATE(TQZTSideHotspotBase, Disabled, 2))
KESTRANE_PUBLISH(TQZTLeftHotspotElem)
KESTRANE_PUBLISH(TQZTTopHotspotElem)
KESTRANE_PUBLISH(TQZTRightHotspotElem)
KESTRANE_PUBLISH(TQZTBottomHotspotElem)

#define AREA(X, I)                                                                                         \
  STATE(TQZTCrossHotspotBase, Enabled##X, 1 + 2 * I), STATE(TQZTCrossHotspotBase, Disabled##X, 2 + 2 * I), \
      MARGINS(TQZTCrossHotspotBase, X##Margins, I)

KESTRANE_PUBLISH(TQZTCrossHotspotBase, AREA(Left, 0), AREA(Top, 1), AREA(Right, 2), AREA(Bottom, 3), AREA(LeftDoc, 4),
                 AREA(TopDoc, 5), AREA(RightDoc, 6), AREA(BottomDoc, 7), AREA(Tabs, 8))
#undef AREA
KESTRANE_PUBLISH(TQZTSmallCrossElem)
KESTRANE_PUBLISH(TQZTBigCrossElem)

#define ELEM(Name, Class) \
  Prop(                   \
      u"" #Name, [](TQZTDockElems* s) { return s->F##Name; }, [](TQZTDockElems* s, Class* v) { s->F##Name = v; })

KESTRANE_PUBLISH(TQZTDockElems, ELEM(SiteBack, TQZTSiteBackElem), ELEM(LeftPinArea, TQZTLeftPinAreaElem),
                 ELEM(TopPinArea, TQZTTopPinAreaElem), ELEM(RightPinArea, TQZTRightPinAreaElem),
                 ELEM(BottomPinArea, TQZTBottomPinAreaElem), ELEM(LeftPinPanel, TQZTLeftPinPanelElem),
                 ELEM(TopPinPanel, TQZTTopPinPanelElem), ELEM(RightPinPanel, TQZTRightPinPanelElem),
                 ELEM(BottomPinPanel, TQZTBottomPinPanelElem), ELEM(HorzZone, TQZTHorzZoneElem),
                 ELEM(VertZone, TQZTVertZoneElem), ELEM(TabZone, TQZTTabZoneElem),
                 ELEM(TabZoneButton, TQZTTabZoneButtonElem), ELEM(DocsZone, TQZTDocsZoneElem),
                 ELEM(DocsZoneButton, TQZTDocsZoneButtonElem), ELEM(PanelZone, TQZTPanelZoneElem),
                 ELEM(EmptyZone, TQZTEmptyZoneElem), ELEM(Panel, TQZTPanelElem), ELEM(PanelButton, TQZTPanelButtonElem),
                 ELEM(PanelForm, TQZTPanelFormElem), ELEM(GroupForm, TQZTGroupFormElem),
                 ELEM(GroupFormButton, TQZTGroupFormButtonElem), ELEM(DocForm, TQZTDocFormElem),
                 ELEM(DocFormButton, TQZTDocFormButtonElem), ELEM(LeftHotspot, TQZTLeftHotspotElem),
                 ELEM(TopHotspot, TQZTTopHotspotElem), ELEM(RightHotspot, TQZTRightHotspotElem),
                 ELEM(BottomHotspot, TQZTBottomHotspotElem), ELEM(SmallCross, TQZTSmallCrossElem),
                 ELEM(BigCross, TQZTBigCrossElem))

#undef ELEM
#undef STATE
#undef MARGINS
#undef COLOR
#undef VALUE

// --- The element set --------------------------------------------------------------------

TQZTDockElems::TQZTDockElems() { Bind(nullptr); }

TQZTDockElems::TQZTDockElems(TQZTDockStyle* AStyle) { Bind(AStyle); }

TQZTPinAreaBase* TQZTDockElems::GetPinArea(TAlign ASide) const {
  switch (ASide) {
    case alTop:
      return FTopPinArea;
    case alBottom:
      return FBottomPinArea;
    case alLeft:
      return FLeftPinArea;
    case alRight:
      return FRightPinArea;
    default:
      KESTRANE_ASSERT(false);
      return nullptr;
  }
}

TQZTPinPanelBase* TQZTDockElems::GetPinPanel(TAlign ASide) const {
  switch (ASide) {
    case alTop:
      return FTopPinPanel;
    case alBottom:
      return FBottomPinPanel;
    case alLeft:
      return FLeftPinPanel;
    case alRight:
      return FRightPinPanel;
    default:
      KESTRANE_ASSERT(false);
      return nullptr;
  }
}

TQZTSeqZoneBase* TQZTDockElems::GetSeqZone(bool AIsVert) const {
  if (AIsVert) return FVertZone;
  return FHorzZone;
}

TQZTTabedAreaBase* TQZTDockElems::GetTabedArea(bool AIsDocHost) const {
  if (AIsDocHost) return FDocsZone;
  return FTabZone;
}

TQZTTabedAreaBtnBase* TQZTDockElems::GetTabedAreaButton(bool AIsDocHost) const {
  if (AIsDocHost) return FDocsZoneButton;
  return FTabZoneButton;
}

TQZTHotspotBase* TQZTDockElems::GetHotSpot(TQZTHotSpotKind AKind, bool ANeedBigCross) const {
  switch (AKind) {
    case hsLeft:
      return FLeftHotspot;
    case hsTop:
      return FTopHotspot;
    case hsRight:
      return FRightHotspot;
    case hsBottom:
      return FBottomHotspot;
    case hsCenter:
      if (ANeedBigCross) return FBigCross;
      return FSmallCross;
  }
  KESTRANE_ASSERT(false);
  return nullptr;
}

TQZTFloatFrameBase* TQZTDockElems::GetForm(TQZTFloatFormKind AKind) const {
  switch (AKind) {
    case ffPanel:
      return FPanelForm;
    case ffGroup:
      return FGroupForm;
    case ffDoc:
      return FDocForm;
  }
  KESTRANE_ASSERT(false);
  return nullptr;
}

TQZTFrameBtnBase* TQZTDockElems::GetFormButton(TQZTFloatFormKind AKind) const {
  switch (AKind) {
    case ffGroup:
      return FGroupFormButton;
    case ffDoc:
      return FDocFormButton;
    default:
      KESTRANE_ASSERT(false);
      return nullptr;
  }
}

// --- Registration -----------------------------------------------------------------------

void RegisterDockElems(TQZTDockStyles* ARegistry) {
  ARegistry->DefineElements(TQZTDockElems::StaticClass());
  ARegistry->Register(u"VS2005", u"QZT_VS2005_DOCKSTYLE", false);
  ARegistry->Register(u"VS2010", u"QZT_VS2010_DOCKSTYLE", false);
  ARegistry->Register(u"VS2012", u"QZT_VS2012_DOCKSTYLE", true);
  ARegistry->Register(u"VS2012Dark", u"QZT_VS2012DARK_DOCKSTYLE", false);
  ARegistry->Register(u"VS2012Blue", u"QZT_VS2012BLUE_DOCKSTYLE", false);
  ARegistry->Register(u"VCLStyle", u"QZT_VCLSTYLE_DOCKSTYLE", false);
}

}  // namespace kestrane

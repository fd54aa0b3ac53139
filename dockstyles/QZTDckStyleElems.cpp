/*
 * Computes layout rectangles and chooses paint states for the parts of a docking style: site
 * background, auto-hide strips and sliding panels, tab groups and their buttons, caption buttons,
 * panel headers, floating frames and docking guides. Most layout methods take an outer rectangle,
 * cut a strip off one edge whose size comes from the font's text height plus margins, and shrink
 * the rest by the element's content margins. State pickers turn a part and its flags into a fixed
 * state or colour index for GetState, StateOf or GetColor. The four side-specific subclasses of
 * each base learn their side once from their concrete class. The rest publishes each element's
 * properties, lets TQZTDockElems hand out the element for a side or kind, and registers the
 * element set and built-in styles at start-up.
 */
#include "dockstyles/QZTDckStyleElems.h"

#include <algorithm>

namespace kestrane {

// --- Helpers ---------------------------------------------------------------------------

Integer QZTTextHeight(TFont* AFont) {
  // Measures with a memory DC compatible with the screen. If the DC cannot be made or the metrics
  // call fails, h stays 0 and the floor below gives 16.
  Integer h = 0;
  HDC dc = CreateCompatibleDC(0);
  if (dc) {
    HGDIOBJ old = SelectObject(dc, AFont->Handle());
    TEXTMETRICW tm{};
    if (GetTextMetricsW(dc, &tm)) h = tm.tmHeight;
    // The previous object is selected back before DeleteDC, so the caller's font is not left
    // selected in a DC that is being destroyed.
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  // Heights below 16 are raised to 16, so a font with tmHeight 13 yields 16 and one with 20 yields
  // 20.
  return std::max<Integer>(h, 16);
}

// Inverted edges collapse onto Left or Top instead of being swapped. With Left=10 and Right=4,
// Right becomes 10, giving a zero-width rect at x=10.
TRect QZTNormalizeRect(const TRect& R) {
  TRect r = R;
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  return r;
}

namespace {

// The side a Left/Top/Right/Bottom element class stands for.
TAlign SideOf(TClass C, TClass L, TClass T, TClass R, TClass B) {
  // Compares the element's class with the four side classes in order. No match asserts and returns
  // alNone, which the Side() callers treat as not yet known, so they look it up again on each
  // call.
  if (C == L) return alLeft;
  if (C == T) return alTop;
  if (C == R) return alRight;
  if (C == B) return alBottom;
  KESTRANE_ASSERT(false);
  return alNone;
}

// Wraps the out-parameter AdjustRect in a by-value form so layout code can chain it.
TRect Adjusted(TQZTMargins* M, const TRect& R) {
  TRect r;
  M->AdjustRect(R, r);
  return r;
}

// Inverse of Adjusted: grows R outward by the margins.
TRect Unadjusted(TQZTMargins* M, const TRect& R) {
  TRect r;
  M->UnadjustRect(R, r);
  return r;
}

}  // namespace

// --- Site background -------------------------------------------------------------------

TQZTSiteBackElem::TQZTSiteBackElem(TQZTDockStyle* AStyle) : TQZTStyleElem(AStyle) {
  // Default colours for indices 0 and 1; other indices keep whatever the base constructor set.
  SetColor(0, TColor(0x00DF9D84));
  SetColor(1, TColor(0x00FFFFFF));
}

TQZTElemState* TQZTSiteBackElem::GetBack(bool AIsFloating, bool AIdDoc) {
  // Document sites take precedence over floating: doc gives index 2, floating gives 1, docked
  // gives 0. GetAreas uses the same numbering for margins.
  return GetState(AIdDoc ? 2 : AIsFloating ? 1 : 0);
}

void TQZTSiteBackElem::GetAreas(const TRect& R, bool AIsFloating, bool AIdDoc, TRect& AContent) {
  // The content margins chosen by the same 2/1/0 index as GetBack shrink R into AContent.
  GetMargins(AIdDoc ? 2 : AIsFloating ? 1 : 0)->AdjustRect(R, AContent);
}

// --- Auto-hide strips and sliding panels ----------------------------------------------

TQZTElemState* TQZTPinAreaBase::GetTab(bool AIsHot) { return GetState(AIsHot ? 2 : 1); }

// Hot text uses colour 1 and normal text colour 0. Tabs use state 2 when hot and 1 otherwise, so
// state 0 is never chosen for a tab here.
TColor TQZTPinAreaBase::GetTextColor(bool AIsHot) { return GetColor(AIsHot ? 1 : 0); }

TAlign TQZTPinAreaBase::Side() {
  // FSide caches the lookup, with alNone meaning unknown. A class matching no side keeps alNone,
  // and every later call runs SideOf again.
  if (FSide == alNone)
    FSide = SideOf(ClassType(), TQZTLeftPinAreaElem::StaticClass(), TQZTTopPinAreaElem::StaticClass(),
                   TQZTRightPinAreaElem::StaticClass(), TQZTBottomPinAreaElem::StaticClass());
  return FSide;
}

// Strip thickness is the text height plus the outer content margins and the tab content margins
// along the strip's thin axis.
Integer TQZTPinAreaBase::GetSize(TFont* AFont) {
  Integer h = QZTTextHeight(AFont);
  TQZTMargins* c = Content();
  TQZTMargins* t = TabContent();
  // Top and bottom strips add vertical margins, left and right strips add horizontal ones.
  // Example: h=16, content 2+2, tab 3+3 gives 26.
  if (Side() == alTop || Side() == alBottom) return h + c->Top() + c->Bottom() + t->Top() + t->Bottom();
  return h + c->Left() + c->Right() + t->Left() + t->Right();
}

TAlign TQZTPinPanelBase::Side() {
  if (FSide == alNone)
    FSide = SideOf(ClassType(), TQZTLeftPinPanelElem::StaticClass(), TQZTTopPinPanelElem::StaticClass(),
                   TQZTRightPinPanelElem::StaticClass(), TQZTBottomPinPanelElem::StaticClass());
  return FSide;
}

// The splitter is a strip FSplitterSize thick along the edge facing the dock centre. The content
// gets the rest, then shrinks by the Content margins. The splitter itself is not adjusted.
void TQZTPinPanelBase::GetAreas(const TRect& R, TRect& ASplitter, TRect& AContent) {
  ASplitter = R;
  AContent = R;
  Integer s = FSplitterSize;
  switch (Side()) {
    case alTop:
      // Top panel: with R from 0 to 200 and s=4, the splitter spans 196–200 and the content 0–196
      // before margins.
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
    // alRight, and also alNone, put the splitter on the left edge.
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
  // Tab strip height is the text height plus the vertical margins of both tab content and tab area
  // content. Example: 16+2+2+1+1 = 22.
  Integer h = QZTTextHeight(AFont) + tc->Top() + tc->Bottom() + ta->Top() + ta->Bottom();
  TRect rest;
  if (TabsOnTop()) {
    ATabArea = Rect(R.Left, R.Top, R.Right, R.Top + h);
    rest = Rect(R.Left, R.Top + h, R.Right, R.Bottom);
  } else {
    // Bottom tabs: with R from 0 to 100 and h=22, the tab area spans 78–100 and the rest spans
    // 0–78.
    ATabArea = Rect(R.Left, R.Bottom - h, R.Right, R.Bottom);
    rest = Rect(R.Left, R.Top, R.Right, R.Bottom - h);
  }
  // Only the non-tab part is shrunk by Content margins; ATabArea is returned unadjusted.
  AContent = Adjusted(Content(), rest);
}

// The tool-window tab zone ignores the active flag. It uses state 0 for the back, 1 for the tab
// area, 2 for normal, 3 for hot, 4 for selected tabs and 5 for the spacer.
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
      // An unlisted tab state leaves the inner switch and falls through to the assert, which
      // returns nullptr.
      break;
    case tapSpacer:
      return GetState(5);
  }
  KESTRANE_ASSERT(false);
  return nullptr;
}

// Text colours are 0 for normal, 1 for hot and 2 for selected, whatever the active flag.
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

// The document zone has active and inactive forms of the back (1/0), tab area (3/2) and selected
// tab (7/6). Normal (4), hot (5) and spacer (8) are shared.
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

// Only the selected tab's text depends on activity: colour 3 when active, 2 when not.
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
  // The button box is grown by its margins, set against the parent's right edge and centred
  // vertically. With a parent from 0 to 20 and s.cy=16, t=2. Odd leftovers round toward zero.
  TSize s = AMargins->UnadjustSize(AWidth, AHeight);
  Integer t = (AParent.Top + AParent.Bottom - s.cy) / 2;
  return Rect(AParent.Right - s.cx, t, AParent.Right, t + s.cy);
}

// Returns a column index 0–9: 5 is added when the area is active, then the first matching flag in
// the order hot+down 4, hot 3, tab selected 1, tab hot 2 adds its offset. An active area with a
// selected tab gives 6.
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
  // The tool-window tab zone offers at most the close button.
  return ShowClose() ? TQZTTabBtnKinds{tbClose} : TQZTTabBtnKinds{};
}

void TQZTTabZoneButtonElem::GetCloseArea(const TRect& AParent, TRect& AButton) {
  // The margin-grown box is right-aligned and then shrunk back by the same margins, so AButton is
  // Width×Height inset from the parent's right edge.
  AButton = Adjusted(CloseMargins(), PlaceRight(AParent, Width(), Height(), CloseMargins()));
}

void TQZTTabZoneButtonElem::GetGroupAreas(const TRect&, TQZTTabBtnKinds AKinds, TQZTTabBtnAreas&, TRect& AGroup) {
  // No button group exists here. AGroup is empty, AButtons is left unchanged, and any requested
  // kind trips the assert.
  AGroup = TRect{};
  KESTRANE_ASSERT(AKinds.Empty());
}

TQZTElemState* TQZTTabZoneButtonElem::GetStates(TQZTTabBtnKind AKind, TQZTTabedAreaBtnState AState) {
  // Rows follow the button kind and columns follow Variant. Only the first row holds state
  // indices, and its inactive and active halves are the same; the other rows hold -1.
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
  // Left, right and menu buttons are always shown; close is added only when ShowClose is set.
  TQZTTabBtnKinds k{tbLeft, tbRight, tbMenu};
  if (ShowClose()) k.Include(tbClose);
  return k;
}

void TQZTDocsZoneButtonElem::GetCloseArea(const TRect& AParent, TRect& AButton) {
  AButton = Adjusted(CloseMargins(), PlaceRight(AParent, Width(), Height(), CloseMargins()));
}

void TQZTDocsZoneButtonElem::GetGroupAreas(const TRect& AParent, TQZTTabBtnKinds AKinds, TQZTTabBtnAreas& AButtons,
                                           TRect& AGroup) {
  // Counts the requested kinds among tbClose..tbMenu. With none, the group is empty and AButtons
  // is not touched.
  Integer n = 0;
  for (Integer k = tbClose; k <= tbMenu; ++k)
    if (AKinds.Contains(TQZTTabBtnKind(k))) ++n;
  if (n == 0) {
    AGroup = TRect{};
    return;
  }
  TQZTMargins* gc = GroupContent();
  // The group is n buttons wide, grown by the group margins, right-aligned and centred, then
  // shrunk back so g is the inner area. Example: n=3, Width 14, 1+1 side margins gives 44 outer.
  TRect g = Adjusted(gc, PlaceRight(AParent, n * Width(), Height(), gc));
  Integer x = g.Left;
  for (Integer k = tbClose; k <= tbMenu; ++k) {
    if (!AKinds.Contains(TQZTTabBtnKind(k))) continue;
    // Buttons sit left to right in kind order, each Width wide and the full inner height. In the
    // example they start at g.Left, +14 and +28.
    AButtons[k] = Rect(x, g.Top, x + Width(), g.Bottom);
    x += Width();
  }
  // The caller gets the outer group rect, margins included, while the buttons lie inside it.
  AGroup = Unadjusted(gc, g);
}

TQZTElemState* TQZTDocsZoneButtonElem::GetStates(TQZTTabBtnKind AKind, TQZTTabedAreaBtnState AState) {
  // Same layout as the tab zone table: one row per kind, one column per Variant. The active half
  // differs from the inactive half only in some columns.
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
  // Button boxes are FWidth×FHeight grown by Margins. The group holds n boxes with a spacer
  // between neighbours, grown by the group margins. max keeps the spacer count at 0 when n is 0.
  AData.Kinds = AKinds;
  Integer n = 0;
  for (Integer k = pbMenu; k <= pbClose; ++k)
    if (AKinds.Contains(TQZTPanelBtnKind(k))) ++n;
  TSize b = Margins()->UnadjustSize(FWidth, FHeight);
  // Example: n=3, b.cx=18, FSpacerWidth=2 gives 3·18 + 2·2 = 58 before the group margins.
  TSize g = GroupContent()->UnadjustSize(n * b.cx + FSpacerWidth * std::max<Integer>(n - 1, 0), b.cy);
  TRect group = AParent;
  // The group is right-aligned in AParent. An FGroupVertAlign value outside the three cases keeps
  // AParent's full height.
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
    // Each slot advances by box width plus spacer. The stored button rect is the box shrunk back
    // by Margins, and a spacer rect follows each button.
    AData.Buttons[k] = Adjusted(Margins(), Bounds(x, y, b.cx, b.cy));
    AData.Spacers[k] = Bounds(x + b.cx, y, FSpacerWidth, b.cy);
    x += b.cx + FSpacerWidth;
    last = k;
  }
  // The last shown button has no neighbour, so its spacer is cleared. Entries for kinds not shown
  // keep their old contents.
  if (last >= 0) AData.Spacers[last] = TRect{};
}

TQZTElemState* TQZTFrameBtnBase::GetStates(TQZTPanelBtnKind AKind, const TQZTButtonsData& AData,
                                           TQZTFrameBtnState AState) {
  // One row per panel button kind. Columns 0–3 are the plain look and 4–7 the alternate look; the
  // first and last rows repeat, so the alternate flag changes nothing for those rows.
  static constexpr int8_t kTable[4][8] = {
      {1, 2, 3, 4, 1, 2, 3, 4},
      {5, 6, 7, 8, 9, 10, 11, 12},
      {13, 14, 15, 16, 17, 18, 19, 20},
      {21, 22, 23, 24, 21, 22, 23, 24},
  };
  KESTRANE_ASSERT(AKind <= pbClose);
  // The alternate look applies only to a pinned pin button or a maximized maximize button.
  bool alt = (AKind == pbPin && AState.Contains(fbsPinned)) || (AKind == pbMaximize && AState.Contains(fbsMaximized));
  Integer v;
  // Pressed-hot wins over hot, and hot wins over the frame's active flag. Hot is decided by
  // comparing AData.Hot with this kind alone.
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
  // The group background is painted first, and only when at least one button is shown.
  if (!AData.Kinds.Empty()) GroupBack()->Draw(ACanvas, AData.Group);
  for (Integer k = pbMenu; k <= pbClose; ++k) {
    auto kind = TQZTPanelBtnKind(k);
    if (!AData.Kinds.Contains(kind)) continue;
    Spacer()->Draw(ACanvas, AData.Spacers[k]);
    // The hot button is skipped here and painted after the loop, so its look lies over its
    // neighbours and spacers.
    if (kind != AData.Hot) GetStates(kind, AData, AState)->Draw(ACanvas, AData.Buttons[k]);
  }
  // The hot button is painted only when it names a real kind that is among the shown buttons.
  if (AData.Hot != pbNoHot && AData.Hot <= pbClose && AData.Kinds.Contains(AData.Hot))
    GetStates(AData.Hot, AData, AState)->Draw(ACanvas, AData.Buttons[AData.Hot]);
}

// --- Panel header and floating forms --------------------------------------------------

void TQZTPanelElem::GetAreas(const TRect& R, bool AShowCaption, TFont* AFont, TRect& ACaption, TRect& AContent) {
  // The caption strip height is the text height plus the caption content's vertical margins, taken
  // from the top of R. Without a caption, the caption is empty and the content is all of R.
  Integer h = QZTTextHeight(AFont) + CaptionContent()->Top() + CaptionContent()->Bottom();
  if (AShowCaption) {
    ACaption = Rect(R.Left, R.Top, R.Right, R.Top + h);
    AContent = Rect(R.Left, R.Top + h, R.Right, R.Bottom);
  } else {
    ACaption = TRect{};
    AContent = R;
  }
  // Normalizing guards a rect shorter than the caption. With R from 0 to 10 and h=20, the content
  // Top of 20 exceeds its Bottom, so Bottom becomes 20 and the content has zero height.
  ACaption = QZTNormalizeRect(ACaption);
  AContent = QZTNormalizeRect(AContent);
}

void TQZTFloatFrameBase::GetAreas(const TRect& R, TFont* AFont, TRect& ACaption, TRect& AFrameContent) {
  // Margins set 3 insets the whole frame, set 1 gives the caption's vertical padding, and set 0
  // places the caption within the inset area.
  TRect inner = Adjusted(GetMargins(3), R);
  Integer h = QZTTextHeight(AFont) + GetMargins(1)->Top() + GetMargins(1)->Bottom();
  if (HasCaption()) {
    ACaption = Adjusted(GetMargins(0), inner);
    // The caption is cut to text height plus padding, and the frame content starts just below it.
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
  // Same lazy per-class side lookup as the pin area and pin panel bases.
  if (FSide == alNone)
    FSide = SideOf(ClassType(), TQZTLeftHotspotElem::StaticClass(), TQZTTopHotspotElem::StaticClass(),
                   TQZTRightHotspotElem::StaticClass(), TQZTBottomHotspotElem::StaticClass());
  return FSide;
}

namespace {
// Any side other than left, top or right, alNone included, maps to the bottom site area.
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

void TQZTHotspotBase::SetWidth(Integer V) {
  // The new width is checked against the current height and is stored only if the pair fits;
  // otherwise this throws and FWidth keeps its value. A change that only fits with a new height
  // must set the height first.
  if (!QZTPictureFits(V, FHeight)) throw EQZTDockStyles(u"Invalid value");
  FWidth = V;
}

void TQZTHotspotBase::SetHeight(Integer V) {
  // Mirrors SetWidth: checked against the current width and unchanged when it throws.
  if (!QZTPictureFits(FWidth, V)) throw EQZTDockStyles(u"Invalid value");
  FHeight = V;
}

void TQZTSideHotspotBase::GetAreas(TQZTHotSpotLayout& ALayout) {
  // A side guide clears every area and fills only its own site area, with the whole picture at the
  // origin.
  ALayout.fill(TRect{});
  ALayout[SiteAreaOf(Side())] = Rect(0, 0, Width(), Height());
}

bool TQZTSideHotspotBase::GetActiveArea(bool AEnabled, TQZTActiveArea AArea, TQZTElemState*& AState) {
  // Only a query for this guide's own site area succeeds; AState is untouched when false is
  // returned.
  if (AArea != SiteAreaOf(Side())) return false;
  AState = AEnabled ? Enabled() : Disabled();
  return true;
}

void TQZTCrossHotspotBase::GetAreas(TQZTHotSpotLayout& ALayout) {
  // Clears the four site areas, which relies on hsaSiteLeft..hsaSiteBottom being contiguous. Each
  // cross cell from 0 to caTabs then gets the full picture shrunk by that cell's margins.
  for (Integer a = hsaSiteLeft; a <= hsaSiteBottom; ++a) ALayout[a] = TRect{};
  TRect all = Rect(0, 0, Width(), Height());
  for (Integer i = 0; i <= caTabs; ++i) ALayout[hsaZoneLeft + i] = Adjusted(GetMargins(i), all);
}

bool TQZTCrossHotspotBase::GetActiveArea(bool AEnabled, TQZTActiveArea AArea, TQZTElemState*& AState) {
  // Areas before hsaZoneLeft or after hsaTabs, up to hsaTabAreas, are valid but not handled here,
  // so the call returns false.
  KESTRANE_ASSERT(AArea <= hsaTabAreas);
  if (AArea < hsaZoneLeft || AArea > hsaTabs) return false;
  Integer cell = AArea - hsaZoneLeft;  // the cross area, in state order
  // States come in enabled/disabled pairs after state 0. Cell 2 gives 5 when enabled and 6 when
  // disabled.
  AState = GetState(AEnabled ? 1 + 2 * cell : 2 + 2 * cell);
  return true;
}

// --- Published properties --------------------------------------------------------------

namespace {

// Colour Index of an element, which its colour property's setter sets.
template <Integer Index>
const TQZTColorSlot* ElemColorSlot() {
  // One static slot exists per Index, so the tag pointer stays the same for every property that
  // uses that colour. The accessor reaches the colour value through the element passed in.
  static const TQZTColorSlot kSlot{
      [](TObject* O) -> TQZTColorVal& { return static_cast<TQZTStyleElem*>(O)->GetColorVal(Index); }};
  return &kSlot;
}

}  // namespace

// Each list of the header expands into the published properties here.
#define KESTRANE_ELEM_PROP(C, Kind, ...) KESTRANE_ELEM_PROP_##Kind(C, __VA_ARGS__)
// Each entry ends with a comma, so a header list expands into consecutive KESTRANE_PUBLISH
// arguments. The Index argument is unused for states and margins.
#define KESTRANE_ELEM_PROP_STATE(C, Name, Index) Prop(u"" #Name, [](C* e) { return e->Name(); }),
// clang-format off
#define KESTRANE_ELEM_PROP_STATES4(C, Kind, First) \
  KESTRANE_ELEM_PROP_STATE(C, Inactive##Kind, -)   \
  KESTRANE_ELEM_PROP_STATE(C, Active##Kind, -)     \
  KESTRANE_ELEM_PROP_STATE(C, Hot##Kind, -)        \
  KESTRANE_ELEM_PROP_STATE(C, Down##Kind, -)
// clang-format on
#define KESTRANE_ELEM_PROP_MARGINS(C, Name, Index) Prop(u"" #Name, [](C* e) { return e->Name(); }),
// Margins marked unpublished expand to nothing and get no property.
#define KESTRANE_ELEM_PROP_MARGINS_UNPUBLISHED(C, Name, Index)
// Inherited margins are published like ordinary margins, with no index.
#define KESTRANE_ELEM_PROP_MARGINS_INHERITED(C, Name) KESTRANE_ELEM_PROP_MARGINS(C, Name, -)
// Colour properties get a getter, a setter, colour type info, and a tag pointing at the slot for
// their colour index.
#define KESTRANE_ELEM_PROP_COLOR(C, Name, Index)                                          \
  Prop(                                                                                   \
      u"" #Name, [](C* e) { return e->Name(); }, [](C* e, TColor v) { e->Set##Name(v); }) \
      .Type(TypeInfoTColor())                                                             \
      .Tag(ElemColorSlot<Index>()),
// Plain values bind the named getter and setter member functions directly.
#define KESTRANE_ELEM_PROP_VALUE(C, Name, Getter, Setter) Prop(u"" #Name, &C::Getter, &C::Setter),
// Same as the value form but without the trailing comma, for a class that publishes a single
// value.
#define VALUE(C, Name, Getter, Setter) Prop(u"" #Name, &C::Getter, &C::Setter)

// Side subclasses publish the shared spacer or splitter size under a name that fits their
// orientation: left/right pin areas as SpacerHeight, top/bottom as SpacerWidth, and the reverse
// for splitters. Classes listed with no properties add nothing to their base.
KESTRANE_PUBLISH(TQZTSiteBackElem, KESTRANE_SITEBACK_PROPS(KESTRANE_ELEM_PROP, TQZTSiteBackElem))

KESTRANE_PUBLISH(TQZTPinAreaBase, KESTRANE_PINAREA_PROPS(KESTRANE_ELEM_PROP, TQZTPinAreaBase))
KESTRANE_PUBLISH(TQZTLeftPinAreaElem, VALUE(TQZTPinAreaBase, SpacerHeight, SpacerSize, SetSpacerSize))
KESTRANE_PUBLISH(TQZTRightPinAreaElem, VALUE(TQZTPinAreaBase, SpacerHeight, SpacerSize, SetSpacerSize))
KESTRANE_PUBLISH(TQZTTopPinAreaElem, VALUE(TQZTPinAreaBase, SpacerWidth, SpacerSize, SetSpacerSize))
KESTRANE_PUBLISH(TQZTBottomPinAreaElem, VALUE(TQZTPinAreaBase, SpacerWidth, SpacerSize, SetSpacerSize))

KESTRANE_PUBLISH(TQZTPinPanelBase, KESTRANE_PINPANEL_PROPS(KESTRANE_ELEM_PROP, TQZTPinPanelBase))
KESTRANE_PUBLISH(TQZTLeftPinPanelElem, VALUE(TQZTPinPanelBase, SplitterWidth, SplitterSize, SetSplitterSize))
KESTRANE_PUBLISH(TQZTRightPinPanelElem, VALUE(TQZTPinPanelBase, SplitterWidth, SplitterSize, SetSplitterSize))
KESTRANE_PUBLISH(TQZTTopPinPanelElem, VALUE(TQZTPinPanelBase, SplitterHeight, SplitterSize, SetSplitterSize))
KESTRANE_PUBLISH(TQZTBottomPinPanelElem, VALUE(TQZTPinPanelBase, SplitterHeight, SplitterSize, SetSplitterSize))

KESTRANE_PUBLISH(TQZTSeqZoneBase, KESTRANE_SEQZONE_PROPS(KESTRANE_ELEM_PROP, TQZTSeqZoneBase))
KESTRANE_PUBLISH(TQZTHorzZoneElem, VALUE(TQZTSeqZoneBase, SplitterWidth, SplitterSize, SetSplitterSize))
KESTRANE_PUBLISH(TQZTVertZoneElem, VALUE(TQZTSeqZoneBase, SplitterHeight, SplitterSize, SetSplitterSize))

KESTRANE_PUBLISH(TQZTTabedAreaBase, KESTRANE_TABEDAREA_PROPS(KESTRANE_ELEM_PROP, TQZTTabedAreaBase))
KESTRANE_PUBLISH(TQZTTabZoneElem, KESTRANE_TABZONE_PROPS(KESTRANE_ELEM_PROP, TQZTTabZoneElem))
KESTRANE_PUBLISH(TQZTDocsZoneElem, KESTRANE_DOCSZONE_PROPS(KESTRANE_ELEM_PROP, TQZTDocsZoneElem))

KESTRANE_PUBLISH(TQZTTabedAreaBtnBase, KESTRANE_TABEDAREABTN_PROPS(KESTRANE_ELEM_PROP, TQZTTabedAreaBtnBase))
KESTRANE_PUBLISH(TQZTTabZoneButtonElem, KESTRANE_TABZONEBUTTON_PROPS(KESTRANE_ELEM_PROP, TQZTTabZoneButtonElem))
KESTRANE_PUBLISH(TQZTDocsZoneButtonElem, KESTRANE_DOCSZONEBUTTON_PROPS(KESTRANE_ELEM_PROP, TQZTDocsZoneButtonElem))

KESTRANE_PUBLISH(TQZTPanelZoneElem, KESTRANE_PANELZONE_PROPS(KESTRANE_ELEM_PROP, TQZTPanelZoneElem))
KESTRANE_PUBLISH(TQZTEmptyZoneElem, KESTRANE_EMPTYZONE_PROPS(KESTRANE_ELEM_PROP, TQZTEmptyZoneElem))

KESTRANE_PUBLISH(TQZTFrameBtnBase, KESTRANE_FRAMEBTN_PROPS(KESTRANE_ELEM_PROP, TQZTFrameBtnBase))
KESTRANE_PUBLISH(TQZTPanelButtonElem)
KESTRANE_PUBLISH(TQZTGroupFormButtonElem)
KESTRANE_PUBLISH(TQZTDocFormButtonElem)

KESTRANE_PUBLISH(TQZTPanelElem, KESTRANE_PANEL_PROPS(KESTRANE_ELEM_PROP, TQZTPanelElem))

KESTRANE_PUBLISH(TQZTFloatFrameBase, KESTRANE_FLOATFRAME_PROPS(KESTRANE_ELEM_PROP, TQZTFloatFrameBase))
KESTRANE_PUBLISH(TQZTCaptionFrameBase, KESTRANE_CAPTIONFRAME_PROPS(KESTRANE_ELEM_PROP, TQZTCaptionFrameBase))
KESTRANE_PUBLISH(TQZTPanelFormElem)
KESTRANE_PUBLISH(TQZTGroupFormElem)
KESTRANE_PUBLISH(TQZTDocFormElem)

KESTRANE_PUBLISH(TQZTHotspotBase, KESTRANE_HOTSPOT_PROPS(KESTRANE_ELEM_PROP, TQZTHotspotBase))
KESTRANE_PUBLISH(TQZTSideHotspotBase, KESTRANE_SIDEHOTSPOT_PROPS(KESTRANE_ELEM_PROP, TQZTSideHotspotBase))
KESTRANE_PUBLISH(TQZTLeftHotspotElem)
KESTRANE_PUBLISH(TQZTTopHotspotElem)
KESTRANE_PUBLISH(TQZTRightHotspotElem)
KESTRANE_PUBLISH(TQZTBottomHotspotElem)

#define AREA(A)                                                                         \
  Prop(u"Enabled" #A, [](TQZTCrossHotspotBase* e) { return e->Enabled(ca##A); }),       \
      Prop(u"Disabled" #A, [](TQZTCrossHotspotBase* e) { return e->Disabled(ca##A); }), \
      Prop(u"" #A "Margins", [](TQZTCrossHotspotBase* e) { return e->AreaMargins(ca##A); }),

KESTRANE_PUBLISH(TQZTCrossHotspotBase, KESTRANE_CROSS_AREAS(AREA))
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
#undef VALUE

// --- The element set --------------------------------------------------------------------

TQZTDockElems::TQZTDockElems() { Bind(nullptr); }

// Binds the element set to AStyle; the default constructor binds to nullptr.
TQZTDockElems::TQZTDockElems(TQZTDockStyle* AStyle) { Bind(AStyle); }

// Returns the side's stored pointer. Any other side asserts and returns nullptr.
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

// Same side mapping as GetPinArea, over the pin panel fields.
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

// Vertical gets the vertical zone element; anything else gets the horizontal one.
TQZTSeqZoneBase* TQZTDockElems::GetSeqZone(bool AIsVert) const {
  if (AIsVert) return FVertZone;
  return FHorzZone;
}

// Document hosts use the document zone; other tab groups use the tool-window tab zone.
TQZTTabedAreaBase* TQZTDockElems::GetTabedArea(bool AIsDocHost) const {
  if (AIsDocHost) return FDocsZone;
  return FTabZone;
}

// Follows the same document/tool split as GetTabedArea, for the tab strip buttons.
TQZTTabedAreaBtnBase* TQZTDockElems::GetTabedAreaButton(bool AIsDocHost) const {
  if (AIsDocHost) return FDocsZoneButton;
  return FTabZoneButton;
}

// The four side guides map one to one. Only the centre guide depends on ANeedBigCross, choosing
// the big or small cross.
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

// One frame element per floating form kind; an unlisted kind asserts and returns nullptr.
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

// Only group and document forms get a frame button element here. ffPanel falls to the default,
// asserts and returns nullptr.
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
  // The element class is defined before any style is registered. Six named styles are added, and
  // only the third passes true.
  ARegistry->DefineElements(TQZTDockElems::StaticClass());
  ARegistry->Register(u"VS2005", u"QZT_VS2005_DOCKSTYLE", false);
  ARegistry->Register(u"VS2010", u"QZT_VS2010_DOCKSTYLE", false);
  ARegistry->Register(u"VS2012", u"QZT_VS2012_DOCKSTYLE", true);
  ARegistry->Register(u"VS2012Dark", u"QZT_VS2012DARK_DOCKSTYLE", false);
  ARegistry->Register(u"VS2012Blue", u"QZT_VS2012BLUE_DOCKSTYLE", false);
  ARegistry->Register(u"VCLStyle", u"QZT_VCLSTYLE_DOCKSTYLE", false);
}

namespace {
// The unit's start-up registration: whenever this unit is linked in, every
// registry DockStyles() makes knows the element set and the built-in styles.
[[maybe_unused]] const bool kRegistered = (AddDockStylesRegistration(RegisterDockElems), true);
}  // namespace

}  // namespace kestrane

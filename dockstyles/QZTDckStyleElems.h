#pragma once
// The skin elements the docking framework paints with (one class per tag of
// a dock style), the selectors that turn a situation (active, hot, which
// button, which tab, which guide area) into a state, colour or rectangle,
// and the element set TQZTDockElems that holds one of each.
//
// States, margins and colours are indexed by their position in each class's
// published list; the accessors below name them.

#include <array>

#include "dockstyles/QZTDckStyleModel.h"

namespace kestrane {

// --- Vocabulary shared with the docking framework ----------------------------------

enum TQZTVertAlign : uint8_t { vaTop, vaCenter, vaBottom };
KESTRANE_ENUM_INFO(TQZTVertAlign, vaTop, vaCenter, vaBottom)

enum TQZTFloatBorderKind : uint8_t { fbNormal, fbTool, fbCustom };
KESTRANE_ENUM_INFO(TQZTFloatBorderKind, fbNormal, fbTool, fbCustom)

enum TQZTPanelBtnKind : uint8_t { pbMenu, pbPin, pbMaximize, pbClose };
KESTRANE_ENUM_INFO(TQZTPanelBtnKind, pbMenu, pbPin, pbMaximize, pbClose)
using TQZTPanelBtnKinds = TSet<TQZTPanelBtnKind>;
// TQZTButtonsData::Hot when no button is hot.
constexpr TQZTPanelBtnKind pbNoHot = TQZTPanelBtnKind(255);

enum TQZTFrameBtnStateFlag : uint8_t { fbsActive, fbsPinned, fbsMaximized };
using TQZTFrameBtnState = TSet<TQZTFrameBtnStateFlag>;

struct TQZTButtonsData {
  TQZTPanelBtnKinds Kinds;
  TRect Group;
  std::array<TRect, 4> Buttons{};
  std::array<TRect, 4> Spacers{};
  TQZTPanelBtnKind Hot = pbNoHot;
  bool HotDown = false;
};

enum TQZTZoneTabState : uint8_t { ztsNormal, ztsSelected, ztsHot };

enum TQZTTabBtnKind : uint8_t { tbClose, tbLeft, tbRight, tbMenu };
using TQZTTabBtnKinds = TSet<TQZTTabBtnKind>;
using TQZTTabBtnAreas = std::array<TRect, 4>;

enum TQZTTabedAreaBtnStateFlag : uint8_t { tbsAreaActive, tbsTabSelected, tbsTabHot, tbsHot, tbsHotDown };
using TQZTTabedAreaBtnState = TSet<TQZTTabedAreaBtnStateFlag>;

enum TQZTHotSpotKind : uint8_t { hsLeft, hsTop, hsRight, hsBottom, hsCenter };

enum TQZTActiveArea : uint8_t {
  hsaSiteLeft,
  hsaSiteTop,
  hsaSiteRight,
  hsaSiteBottom,
  hsaZoneLeft,
  hsaZoneTop,
  hsaZoneRight,
  hsaZoneBottom,
  hsaDocsLeft,
  hsaDocsTop,
  hsaDocsRight,
  hsaDocsBottom,
  hsaTabs,
  hsaSplitters,
  hsaTabAreas
};
using TQZTActiveAreas = TSet<TQZTActiveArea>;
// One rectangle per area hsaSiteLeft .. hsaTabs.
using TQZTHotSpotLayout = std::array<TRect, hsaTabs + 1>;

enum TQZTFloatFormKind : uint8_t { ffPanel, ffGroup, ffDoc };

// The height of one line of AFont: its tmHeight, but at least 16.
Integer QZTTextHeight(TFont* AFont);
// Right at least Left, Bottom at least Top.
TRect QZTNormalizeRect(const TRect& R);

#define KESTRANE_ELEM_STATE(Name, Index) \
  TQZTElemState* Name() { return GetState(Index); }
#define KESTRANE_ELEM_MARGINS(Name, Index) \
  TQZTMargins* Name() { return GetMargins(Index); }
#define KESTRANE_ELEM_COLOR(Name, Index)    \
  TColor Name() { return GetColor(Index); } \
  void Set##Name(TColor V) { SetColor(Index, V); }

// --- Site background -------------------------------------------------------------------

class TQZTSiteBackElem : public TQZTStyleElem {
  KESTRANE_STYLE_ELEM(TQZTSiteBackElem, TQZTStyleElem)

 public:
  explicit TQZTSiteBackElem(TQZTDockStyle* AStyle);

  KESTRANE_ELEM_STATE(Normal, 0)
  KESTRANE_ELEM_STATE(Floating, 1)
  KESTRANE_ELEM_STATE(Doc, 2)
  KESTRANE_ELEM_MARGINS(NormalContent, 0)
  KESTRANE_ELEM_MARGINS(FloatingContent, 1)
  KESTRANE_ELEM_MARGINS(DocContent, 2)
  KESTRANE_ELEM_COLOR(DragRectBack, 0)
  KESTRANE_ELEM_COLOR(DragRectBorder, 1)
  bool DragContent() const { return FDragContent; }
  void SetDragContent(bool V) { FDragContent = V; }
  bool AnimateDragRect() const { return FAnimateDragRect; }
  void SetAnimateDragRect(bool V) { FAnimateDragRect = V; }
  bool AnimateHotSpots() const { return FAnimateHotSpots; }
  void SetAnimateHotSpots(bool V) { FAnimateHotSpots = V; }

  TQZTElemState* GetBack(bool AIsFloating, bool AIdDoc);
  void GetAreas(const TRect& R, bool AIsFloating, bool AIdDoc, TRect& AContent);

 private:
  bool FDragContent = false;
  bool FAnimateDragRect = false;
  bool FAnimateHotSpots = false;
};

// --- Auto-hide strips and sliding panels ----------------------------------------------

class TQZTPinAreaBase : public TQZTStyleElem {
  KESTRANE_STYLE_ELEM(TQZTPinAreaBase, TQZTStyleElem)

 public:
  using TQZTStyleElem::TQZTStyleElem;

  KESTRANE_ELEM_STATE(Background, 0)
  KESTRANE_ELEM_STATE(NormalTab, 1)
  KESTRANE_ELEM_STATE(HotTab, 2)
  KESTRANE_ELEM_STATE(Spacer, 3)
  KESTRANE_ELEM_MARGINS(Content, 0)
  KESTRANE_ELEM_MARGINS(TabContent, 1)
  KESTRANE_ELEM_COLOR(NormalTextColor, 0)
  KESTRANE_ELEM_COLOR(HotTextColor, 1)
  bool ShowTabImage() const { return FShowTabImage; }
  void SetShowTabImage(bool V) { FShowTabImage = V; }
  Integer SpacerSize() const { return FSpacerSize; }
  void SetSpacerSize(Integer V) { FSpacerSize = V; }

  TQZTElemState* GetTab(bool AIsHot);
  TColor GetTextColor(bool AIsHot);
  Integer GetSpacerSize() const { return FSpacerSize; }
  // The thickness of the strip for AFont.
  Integer GetSize(TFont* AFont);
  // Derived from the class on first use.
  TAlign Side();

 private:
  TAlign FSide = alNone;
  Integer FSpacerSize = 0;
  bool FShowTabImage = false;
};

class TQZTLeftPinAreaElem : public TQZTPinAreaBase {
  KESTRANE_STYLE_ELEM(TQZTLeftPinAreaElem, TQZTPinAreaBase)
 public:
  using TQZTPinAreaBase::TQZTPinAreaBase;
};
class TQZTRightPinAreaElem : public TQZTPinAreaBase {
  KESTRANE_STYLE_ELEM(TQZTRightPinAreaElem, TQZTPinAreaBase)
 public:
  using TQZTPinAreaBase::TQZTPinAreaBase;
};
class TQZTTopPinAreaElem : public TQZTPinAreaBase {
  KESTRANE_STYLE_ELEM(TQZTTopPinAreaElem, TQZTPinAreaBase)
 public:
  using TQZTPinAreaBase::TQZTPinAreaBase;
};
class TQZTBottomPinAreaElem : public TQZTPinAreaBase {
  KESTRANE_STYLE_ELEM(TQZTBottomPinAreaElem, TQZTPinAreaBase)
 public:
  using TQZTPinAreaBase::TQZTPinAreaBase;
};

class TQZTPinPanelBase : public TQZTStyleElem {
  KESTRANE_STYLE_ELEM(TQZTPinPanelBase, TQZTStyleElem)

 public:
  using TQZTStyleElem::TQZTStyleElem;

  KESTRANE_ELEM_STATE(Background, 0)
  KESTRANE_ELEM_STATE(Splitter, 1)
  KESTRANE_ELEM_MARGINS(Content, 0)
  Integer SplitterSize() const { return FSplitterSize; }
  void SetSplitterSize(Integer V) { FSplitterSize = V; }

  void GetAreas(const TRect& R, TRect& ASplitter, TRect& AContent);
  TAlign Side();

 private:
  Integer FSplitterSize = 0;
  TAlign FSide = alNone;
};

class TQZTLeftPinPanelElem : public TQZTPinPanelBase {
  KESTRANE_STYLE_ELEM(TQZTLeftPinPanelElem, TQZTPinPanelBase)
 public:
  using TQZTPinPanelBase::TQZTPinPanelBase;
};
class TQZTRightPinPanelElem : public TQZTPinPanelBase {
  KESTRANE_STYLE_ELEM(TQZTRightPinPanelElem, TQZTPinPanelBase)
 public:
  using TQZTPinPanelBase::TQZTPinPanelBase;
};
class TQZTTopPinPanelElem : public TQZTPinPanelBase {
  KESTRANE_STYLE_ELEM(TQZTTopPinPanelElem, TQZTPinPanelBase)
 public:
  using TQZTPinPanelBase::TQZTPinPanelBase;
};
class TQZTBottomPinPanelElem : public TQZTPinPanelBase {
  KESTRANE_STYLE_ELEM(TQZTBottomPinPanelElem, TQZTPinPanelBase)
 public:
  using TQZTPinPanelBase::TQZTPinPanelBase;
};

// --- Split zones ----------------------------------------------------------------------

class TQZTSeqZoneBase : public TQZTStyleElem {
  KESTRANE_STYLE_ELEM(TQZTSeqZoneBase, TQZTStyleElem)

 public:
  using TQZTStyleElem::TQZTStyleElem;

  KESTRANE_ELEM_STATE(Background, 0)
  KESTRANE_ELEM_STATE(Splitter, 1)
  KESTRANE_ELEM_MARGINS(Content, 0)
  Integer SplitterSize() const { return FSplitterSize; }
  void SetSplitterSize(Integer V) { FSplitterSize = V; }
  Integer GetSplitterSize() const { return FSplitterSize; }

 private:
  Integer FSplitterSize = 0;
};

class TQZTHorzZoneElem : public TQZTSeqZoneBase {
  KESTRANE_STYLE_ELEM(TQZTHorzZoneElem, TQZTSeqZoneBase)
 public:
  using TQZTSeqZoneBase::TQZTSeqZoneBase;
};
class TQZTVertZoneElem : public TQZTSeqZoneBase {
  KESTRANE_STYLE_ELEM(TQZTVertZoneElem, TQZTSeqZoneBase)
 public:
  using TQZTSeqZoneBase::TQZTSeqZoneBase;
};

// --- Tab groups -----------------------------------------------------------------------

// The parts SelectState chooses from.
enum TQZTTabedAreaPart : uint8_t { tapBack, tapTabArea, tapTab, tapSpacer };

class TQZTTabedAreaBase : public TQZTStyleElem {
  KESTRANE_STYLE_ELEM(TQZTTabedAreaBase, TQZTStyleElem)

 public:
  using TQZTStyleElem::TQZTStyleElem;

  KESTRANE_ELEM_MARGINS(Content, 0)
  KESTRANE_ELEM_MARGINS(ContentClip, 1)
  KESTRANE_ELEM_MARGINS(TabAreaContent, 2)
  KESTRANE_ELEM_MARGINS(TabContent, 3)
  KESTRANE_ELEM_MARGINS(SelectedMargins, 4)
  bool ShowTabImage() const { return FShowTabImage; }
  void SetShowTabImage(bool V) { FShowTabImage = V; }
  Integer SpacerWidth() const { return FSpacerWidth; }
  void SetSpacerWidth(Integer V) { FSpacerWidth = V; }

  // A part other than the four, or a tab state out of range, fails an assertion.
  virtual TQZTElemState* SelectState(bool AIsActive, TQZTTabedAreaPart APart, TQZTZoneTabState AState) = 0;
  virtual TColor GetTabTextColor(bool AIsActive, TQZTZoneTabState AState) = 0;
  virtual bool TabsOnTop() = 0;

  TQZTElemState* GetBack(bool AIsActive) { return SelectState(AIsActive, tapBack, ztsNormal); }
  TQZTElemState* GetTabArea(bool AIsActive) { return SelectState(AIsActive, tapTabArea, ztsNormal); }
  TQZTElemState* GetTab(bool AIsActive, TQZTZoneTabState AState) { return SelectState(AIsActive, tapTab, AState); }
  TQZTElemState* GetSpacer(bool AIsActive) { return SelectState(AIsActive, tapSpacer, ztsNormal); }
  TColor GetTextColor(bool AIsActive, TQZTZoneTabState AState) { return GetTabTextColor(AIsActive, AState); }
  void GetAreas(const TRect& R, TFont* AFont, TRect& AContent, TRect& ATabArea);

 private:
  Integer FSpacerWidth = 0;
  bool FShowTabImage = false;
};

class TQZTTabZoneElem : public TQZTTabedAreaBase {
  KESTRANE_STYLE_ELEM(TQZTTabZoneElem, TQZTTabedAreaBase)

 public:
  using TQZTTabedAreaBase::TQZTTabedAreaBase;

  KESTRANE_ELEM_STATE(Background, 0)
  KESTRANE_ELEM_STATE(TabArea, 1)
  KESTRANE_ELEM_STATE(NormalTab, 2)
  KESTRANE_ELEM_STATE(HotTab, 3)
  KESTRANE_ELEM_STATE(SelectedTab, 4)
  KESTRANE_ELEM_STATE(Spacer, 5)
  KESTRANE_ELEM_COLOR(NormalTextColor, 0)
  KESTRANE_ELEM_COLOR(HotTextColor, 1)
  KESTRANE_ELEM_COLOR(SelectedTextColor, 2)

  TQZTElemState* SelectState(bool AIsActive, TQZTTabedAreaPart APart, TQZTZoneTabState AState) override;
  TColor GetTabTextColor(bool AIsActive, TQZTZoneTabState AState) override;
  bool TabsOnTop() override { return false; }
};

class TQZTDocsZoneElem : public TQZTTabedAreaBase {
  KESTRANE_STYLE_ELEM(TQZTDocsZoneElem, TQZTTabedAreaBase)

 public:
  using TQZTTabedAreaBase::TQZTTabedAreaBase;

  KESTRANE_ELEM_STATE(InactiveBack, 0)
  KESTRANE_ELEM_STATE(ActiveBack, 1)
  KESTRANE_ELEM_STATE(InactiveTabArea, 2)
  KESTRANE_ELEM_STATE(ActiveTabArea, 3)
  KESTRANE_ELEM_STATE(NormalTab, 4)
  KESTRANE_ELEM_STATE(HotTab, 5)
  KESTRANE_ELEM_STATE(InactiveSelectedTab, 6)
  KESTRANE_ELEM_STATE(ActiveSelectedTab, 7)
  KESTRANE_ELEM_STATE(Spacer, 8)
  KESTRANE_ELEM_COLOR(NormalTextColor, 0)
  KESTRANE_ELEM_COLOR(HotTextColor, 1)
  KESTRANE_ELEM_COLOR(InactiveSelectedTextColor, 2)
  KESTRANE_ELEM_COLOR(ActiveSelectedTextColor, 3)

  TQZTElemState* SelectState(bool AIsActive, TQZTTabedAreaPart APart, TQZTZoneTabState AState) override;
  TColor GetTabTextColor(bool AIsActive, TQZTZoneTabState AState) override;
  bool TabsOnTop() override { return true; }
};

// --- Tab strip buttons ----------------------------------------------------------------

class TQZTTabedAreaBtnBase : public TQZTStyleElem {
  KESTRANE_STYLE_ELEM(TQZTTabedAreaBtnBase, TQZTStyleElem)

 public:
  using TQZTStyleElem::TQZTStyleElem;

  Integer Width() const { return FWidth; }
  void SetWidth(Integer V) { FWidth = V; }
  Integer Height() const { return FHeight; }
  void SetHeight(Integer V) { FHeight = V; }
  bool ShowClose() const { return FShowClose; }
  void SetShowClose(bool V) { FShowClose = V; }
  // Margins 0 of both kinds of strip button.
  KESTRANE_ELEM_MARGINS(CloseMargins, 0)

  virtual TQZTTabBtnKinds ShowButtons() = 0;
  virtual void GetCloseArea(const TRect& AParent, TRect& AButton) = 0;
  virtual void GetGroupAreas(const TRect& AParent, TQZTTabBtnKinds AKinds, TQZTTabBtnAreas& AButtons,
                             TRect& AGroup) = 0;
  // Nil when the button has no picture in that state.
  virtual TQZTElemState* GetStates(TQZTTabBtnKind AKind, TQZTTabedAreaBtnState AState) = 0;

 protected:
  // A box of AWidth x AHeight grown by AMargins, right-aligned and
  // vertically centred in AParent.
  static TRect PlaceRight(const TRect& AParent, Integer AWidth, Integer AHeight, TQZTMargins* AMargins);
  // The state of a table entry: -1 gives nil.
  TQZTElemState* StateOf(Integer AIndex) { return AIndex < 0 ? nullptr : GetState(AIndex); }
  static Integer Variant(TQZTTabedAreaBtnState AState);

 private:
  Integer FWidth = 0;
  Integer FHeight = 0;
  bool FShowClose = false;
};

class TQZTTabZoneButtonElem : public TQZTTabedAreaBtnBase {
  KESTRANE_STYLE_ELEM(TQZTTabZoneButtonElem, TQZTTabedAreaBtnBase)

 public:
  using TQZTTabedAreaBtnBase::TQZTTabedAreaBtnBase;

  KESTRANE_ELEM_STATE(NormalClose, 0)
  KESTRANE_ELEM_STATE(SelectedClose, 1)
  KESTRANE_ELEM_STATE(TabHotClose, 2)
  KESTRANE_ELEM_STATE(HotClose, 3)
  KESTRANE_ELEM_STATE(DownClose, 4)

  TQZTTabBtnKinds ShowButtons() override;
  void GetCloseArea(const TRect& AParent, TRect& AButton) override;
  void GetGroupAreas(const TRect& AParent, TQZTTabBtnKinds AKinds, TQZTTabBtnAreas& AButtons, TRect& AGroup) override;
  TQZTElemState* GetStates(TQZTTabBtnKind AKind, TQZTTabedAreaBtnState AState) override;
};

class TQZTDocsZoneButtonElem : public TQZTTabedAreaBtnBase {
  KESTRANE_STYLE_ELEM(TQZTDocsZoneButtonElem, TQZTTabedAreaBtnBase)

 public:
  using TQZTTabedAreaBtnBase::TQZTTabedAreaBtnBase;

  KESTRANE_ELEM_STATE(InactiveClose, 0)
  KESTRANE_ELEM_STATE(InactiveSelectedClose, 1)
  KESTRANE_ELEM_STATE(ActiveClose, 2)
  KESTRANE_ELEM_STATE(ActiveSelectedClose, 3)
  KESTRANE_ELEM_STATE(TabHotClose, 4)
  KESTRANE_ELEM_STATE(HotClose, 5)
  KESTRANE_ELEM_STATE(DownClose, 6)
  KESTRANE_ELEM_STATE(InactiveLeft, 7)
  KESTRANE_ELEM_STATE(ActiveLeft, 8)
  KESTRANE_ELEM_STATE(HotLeft, 9)
  KESTRANE_ELEM_STATE(DownLeft, 10)
  KESTRANE_ELEM_STATE(InactiveRight, 11)
  KESTRANE_ELEM_STATE(ActiveRight, 12)
  KESTRANE_ELEM_STATE(HotRight, 13)
  KESTRANE_ELEM_STATE(DownRight, 14)
  KESTRANE_ELEM_STATE(InactiveMenu, 15)
  KESTRANE_ELEM_STATE(ActiveMenu, 16)
  KESTRANE_ELEM_STATE(HotMenu, 17)
  KESTRANE_ELEM_STATE(DownMenu, 18)
  KESTRANE_ELEM_MARGINS(GroupContent, 1)

  TQZTTabBtnKinds ShowButtons() override;
  void GetCloseArea(const TRect& AParent, TRect& AButton) override;
  void GetGroupAreas(const TRect& AParent, TQZTTabBtnKinds AKinds, TQZTTabBtnAreas& AButtons, TRect& AGroup) override;
  TQZTElemState* GetStates(TQZTTabBtnKind AKind, TQZTTabedAreaBtnState AState) override;
};

// --- Panel cells ----------------------------------------------------------------------

class TQZTPanelZoneElem : public TQZTStyleElem {
  KESTRANE_STYLE_ELEM(TQZTPanelZoneElem, TQZTStyleElem)
 public:
  using TQZTStyleElem::TQZTStyleElem;
  KESTRANE_ELEM_STATE(Background, 0)
  KESTRANE_ELEM_MARGINS(Content, 0)
};

class TQZTEmptyZoneElem : public TQZTStyleElem {
  KESTRANE_STYLE_ELEM(TQZTEmptyZoneElem, TQZTStyleElem)
 public:
  using TQZTStyleElem::TQZTStyleElem;
  KESTRANE_ELEM_STATE(Background, 0)
};

// --- Caption buttons ------------------------------------------------------------------

class TQZTFrameBtnBase : public TQZTStyleElem {
  KESTRANE_STYLE_ELEM(TQZTFrameBtnBase, TQZTStyleElem)

 public:
  using TQZTStyleElem::TQZTStyleElem;

  KESTRANE_ELEM_STATE(GroupBack, 0)
  KESTRANE_ELEM_STATE(Spacer, 25)
  KESTRANE_ELEM_MARGINS(GroupContent, 0)
  KESTRANE_ELEM_MARGINS(Margins, 1)
  TQZTVertAlign GroupVertAlign() const { return FGroupVertAlign; }
  void SetGroupVertAlign(TQZTVertAlign V) { FGroupVertAlign = V; }
  Integer Width() const { return FWidth; }
  void SetWidth(Integer V) { FWidth = V; }
  Integer Height() const { return FHeight; }
  void SetHeight(Integer V) { FHeight = V; }
  Integer SpacerWidth() const { return FSpacerWidth; }
  void SetSpacerWidth(Integer V) { FSpacerWidth = V; }

  void GetAreas(const TRect& AParent, TQZTPanelBtnKinds AKinds, TQZTButtonsData& AData);
  TQZTElemState* GetStates(TQZTPanelBtnKind AKind, const TQZTButtonsData& AData, TQZTFrameBtnState AState);
  void Draw(TCanvas* ACanvas, const TQZTButtonsData& AData, TQZTFrameBtnState AState);

 private:
  Integer FWidth = 0;
  Integer FHeight = 0;
  Integer FSpacerWidth = 0;
  TQZTVertAlign FGroupVertAlign = vaTop;
};

class TQZTPanelButtonElem : public TQZTFrameBtnBase {
  KESTRANE_STYLE_ELEM(TQZTPanelButtonElem, TQZTFrameBtnBase)
 public:
  using TQZTFrameBtnBase::TQZTFrameBtnBase;
};
class TQZTGroupFormButtonElem : public TQZTFrameBtnBase {
  KESTRANE_STYLE_ELEM(TQZTGroupFormButtonElem, TQZTFrameBtnBase)
 public:
  using TQZTFrameBtnBase::TQZTFrameBtnBase;
};
class TQZTDocFormButtonElem : public TQZTFrameBtnBase {
  KESTRANE_STYLE_ELEM(TQZTDocFormButtonElem, TQZTFrameBtnBase)
 public:
  using TQZTFrameBtnBase::TQZTFrameBtnBase;
};

// --- Panel header ---------------------------------------------------------------------

class TQZTPanelElem : public TQZTStyleElem {
  KESTRANE_STYLE_ELEM(TQZTPanelElem, TQZTStyleElem)

 public:
  using TQZTStyleElem::TQZTStyleElem;

  KESTRANE_ELEM_STATE(InactiveCaption, 0)
  KESTRANE_ELEM_STATE(InactiveFiller, 1)
  KESTRANE_ELEM_STATE(ActiveCaption, 2)
  KESTRANE_ELEM_STATE(ActiveFiller, 3)
  KESTRANE_ELEM_MARGINS(CaptionContent, 0)
  KESTRANE_ELEM_MARGINS(FillerMargins, 1)
  KESTRANE_ELEM_COLOR(InactiveTextColor, 0)
  KESTRANE_ELEM_COLOR(ActiveTextColor, 1)
  KESTRANE_ELEM_COLOR(DefaultColor, 2)
  KESTRANE_ELEM_COLOR(DefaultFontColor, 3)
  bool ShowHeaderImage() const { return FShowHeaderImage; }
  void SetShowHeaderImage(bool V) { FShowHeaderImage = V; }

  TQZTElemState* GetCaption(bool AIsActive) { return GetState(AIsActive ? 2 : 0); }
  TQZTElemState* GetFiller(bool AIsActive) { return GetState(AIsActive ? 3 : 1); }
  TColor GetTextColor(bool AIsActive) { return GetColor(AIsActive ? 1 : 0); }
  void GetAreas(const TRect& R, bool AShowCaption, TFont* AFont, TRect& ACaption, TRect& AContent);

 private:
  bool FShowHeaderImage = false;
};

// --- Floating forms -------------------------------------------------------------------

class TQZTFloatFrameBase : public TQZTStyleElem {
  KESTRANE_STYLE_ELEM(TQZTFloatFrameBase, TQZTStyleElem)

 public:
  using TQZTStyleElem::TQZTStyleElem;

  KESTRANE_ELEM_STATE(InactiveFrame, 4)
  KESTRANE_ELEM_STATE(ActiveFrame, 5)
  KESTRANE_ELEM_STATE(InactiveGlow, 6)
  KESTRANE_ELEM_STATE(ActiveGlow, 7)
  KESTRANE_ELEM_STATE(WindowRegion, 8)
  KESTRANE_ELEM_MARGINS(FrameContent, 3)
  KESTRANE_ELEM_MARGINS(GlowContent, 4)
  TQZTFloatBorderKind BorderKind() const { return FBorderKind; }
  void SetBorderKind(TQZTFloatBorderKind V) { FBorderKind = V; }
  bool ShowHeaderImage() const { return FShowHeaderImage; }
  void SetShowHeaderImage(bool V) { FShowHeaderImage = V; }

  virtual bool HasCaption() { return false; }

  TQZTElemState* GetCaption(bool AIsActive) { return GetState(AIsActive ? 2 : 0); }
  TQZTElemState* GetFiller(bool AIsActive) { return GetState(AIsActive ? 3 : 1); }
  TColor GetTextColor(bool AIsActive) { return GetColor(AIsActive ? 1 : 0); }
  TQZTElemState* GetFrame(bool AIsActive) { return GetState(AIsActive ? 5 : 4); }
  TQZTElemState* GetGlow(bool AIsActive) { return GetState(AIsActive ? 7 : 6); }
  void GetAreas(const TRect& R, TFont* AFont, TRect& ACaption, TRect& AFrameContent);

 private:
  bool FShowHeaderImage = false;
  TQZTFloatBorderKind FBorderKind = fbNormal;
};

class TQZTCaptionFrameBase : public TQZTFloatFrameBase {
  KESTRANE_STYLE_ELEM(TQZTCaptionFrameBase, TQZTFloatFrameBase)

 public:
  using TQZTFloatFrameBase::TQZTFloatFrameBase;

  KESTRANE_ELEM_STATE(InactiveCaption, 0)
  KESTRANE_ELEM_STATE(InactiveFiller, 1)
  KESTRANE_ELEM_STATE(ActiveCaption, 2)
  KESTRANE_ELEM_STATE(ActiveFiller, 3)
  KESTRANE_ELEM_MARGINS(CaptionMargins, 0)
  KESTRANE_ELEM_MARGINS(CaptionContent, 1)
  KESTRANE_ELEM_MARGINS(FillerMargins, 2)
  KESTRANE_ELEM_COLOR(InactiveTextColor, 0)
  KESTRANE_ELEM_COLOR(ActiveTextColor, 1)

  bool HasCaption() override { return true; }
};

class TQZTPanelFormElem : public TQZTFloatFrameBase {
  KESTRANE_STYLE_ELEM(TQZTPanelFormElem, TQZTFloatFrameBase)
 public:
  using TQZTFloatFrameBase::TQZTFloatFrameBase;
};
class TQZTGroupFormElem : public TQZTCaptionFrameBase {
  KESTRANE_STYLE_ELEM(TQZTGroupFormElem, TQZTCaptionFrameBase)
 public:
  using TQZTCaptionFrameBase::TQZTCaptionFrameBase;
};
class TQZTDocFormElem : public TQZTCaptionFrameBase {
  KESTRANE_STYLE_ELEM(TQZTDocFormElem, TQZTCaptionFrameBase)
 public:
  using TQZTCaptionFrameBase::TQZTCaptionFrameBase;
};

// --- Docking guides -------------------------------------------------------------------

class TQZTHotspotBase : public TQZTStyleElem {
  KESTRANE_STYLE_ELEM(TQZTHotspotBase, TQZTStyleElem)

 public:
  using TQZTStyleElem::TQZTStyleElem;

  KESTRANE_ELEM_STATE(Background, 0)
  Integer Width() const { return FWidth; }
  void SetWidth(Integer V) { FWidth = V; }
  Integer Height() const { return FHeight; }
  void SetHeight(Integer V) { FHeight = V; }

  virtual void GetAreas(TQZTHotSpotLayout& ALayout) = 0;
  // False when the guide has no picture for AArea; else AState is it.
  virtual bool GetActiveArea(bool AEnabled, TQZTActiveArea AArea, TQZTElemState*& AState) = 0;

 private:
  Integer FWidth = 0;
  Integer FHeight = 0;
};

class TQZTSideHotspotBase : public TQZTHotspotBase {
  KESTRANE_STYLE_ELEM(TQZTSideHotspotBase, TQZTHotspotBase)

 public:
  using TQZTHotspotBase::TQZTHotspotBase;

  KESTRANE_ELEM_STATE(Enabled, 1)
  KESTRANE_ELEM_STATE(Disabled, 2)

  void GetAreas(TQZTHotSpotLayout& ALayout) override;
  bool GetActiveArea(bool AEnabled, TQZTActiveArea AArea, TQZTElemState*& AState) override;
  TAlign Side();

 private:
  TAlign FSide = alNone;
};

class TQZTLeftHotspotElem : public TQZTSideHotspotBase {
  KESTRANE_STYLE_ELEM(TQZTLeftHotspotElem, TQZTSideHotspotBase)
 public:
  using TQZTSideHotspotBase::TQZTSideHotspotBase;
};
class TQZTTopHotspotElem : public TQZTSideHotspotBase {
  KESTRANE_STYLE_ELEM(TQZTTopHotspotElem, TQZTSideHotspotBase)
 public:
  using TQZTSideHotspotBase::TQZTSideHotspotBase;
};
class TQZTRightHotspotElem : public TQZTSideHotspotBase {
  KESTRANE_STYLE_ELEM(TQZTRightHotspotElem, TQZTSideHotspotBase)
 public:
  using TQZTSideHotspotBase::TQZTSideHotspotBase;
};
class TQZTBottomHotspotElem : public TQZTSideHotspotBase {
  KESTRANE_STYLE_ELEM(TQZTBottomHotspotElem, TQZTSideHotspotBase)
 public:
  using TQZTSideHotspotBase::TQZTSideHotspotBase;
};

// The nine areas of a cross, in state and margins order.
enum TQZTCrossArea : uint8_t { caLeft, caTop, caRight, caBottom, caLeftDoc, caTopDoc, caRightDoc, caBottomDoc, caTabs };

class TQZTCrossHotspotBase : public TQZTHotspotBase {
  KESTRANE_STYLE_ELEM(TQZTCrossHotspotBase, TQZTHotspotBase)

 public:
  using TQZTHotspotBase::TQZTHotspotBase;

  TQZTElemState* Enabled(TQZTCrossArea A) { return GetState(1 + 2 * A); }
  TQZTElemState* Disabled(TQZTCrossArea A) { return GetState(2 + 2 * A); }
  TQZTMargins* AreaMargins(TQZTCrossArea A) { return GetMargins(A); }

  void GetAreas(TQZTHotSpotLayout& ALayout) override;
  bool GetActiveArea(bool AEnabled, TQZTActiveArea AArea, TQZTElemState*& AState) override;
};

class TQZTSmallCrossElem : public TQZTCrossHotspotBase {
  KESTRANE_STYLE_ELEM(TQZTSmallCrossElem, TQZTCrossHotspotBase)
 public:
  using TQZTCrossHotspotBase::TQZTCrossHotspotBase;
};
class TQZTBigCrossElem : public TQZTCrossHotspotBase {
  KESTRANE_STYLE_ELEM(TQZTBigCrossElem, TQZTCrossHotspotBase)
 public:
  using TQZTCrossHotspotBase::TQZTCrossHotspotBase;
};

#undef KESTRANE_ELEM_STATE
#undef KESTRANE_ELEM_MARGINS
#undef KESTRANE_ELEM_COLOR

// --- The element set of the docking framework ----------------------------------------

class TQZTDockElems : public TQZTElemSet {
  KESTRANE_CLASS(TQZTDockElems, TQZTElemSet)

 public:
  // Bound to the default style.
  TQZTDockElems();
  // Bound to AStyle (nil: the default style).
  explicit TQZTDockElems(TQZTDockStyle* AStyle);

  TQZTSiteBackElem* SiteBack() const { return FSiteBack; }
  TQZTLeftPinAreaElem* LeftPinArea() const { return FLeftPinArea; }
  TQZTTopPinAreaElem* TopPinArea() const { return FTopPinArea; }
  TQZTRightPinAreaElem* RightPinArea() const { return FRightPinArea; }
  TQZTBottomPinAreaElem* BottomPinArea() const { return FBottomPinArea; }
  TQZTLeftPinPanelElem* LeftPinPanel() const { return FLeftPinPanel; }
  TQZTTopPinPanelElem* TopPinPanel() const { return FTopPinPanel; }
  TQZTRightPinPanelElem* RightPinPanel() const { return FRightPinPanel; }
  TQZTBottomPinPanelElem* BottomPinPanel() const { return FBottomPinPanel; }
  TQZTHorzZoneElem* HorzZone() const { return FHorzZone; }
  TQZTVertZoneElem* VertZone() const { return FVertZone; }
  TQZTTabZoneElem* TabZone() const { return FTabZone; }
  TQZTTabZoneButtonElem* TabZoneButton() const { return FTabZoneButton; }
  TQZTDocsZoneElem* DocsZone() const { return FDocsZone; }
  TQZTDocsZoneButtonElem* DocsZoneButton() const { return FDocsZoneButton; }
  TQZTPanelZoneElem* PanelZone() const { return FPanelZone; }
  TQZTEmptyZoneElem* EmptyZone() const { return FEmptyZone; }
  TQZTPanelElem* Panel() const { return FPanel; }
  TQZTPanelButtonElem* PanelButton() const { return FPanelButton; }
  TQZTPanelFormElem* PanelForm() const { return FPanelForm; }
  TQZTGroupFormElem* GroupForm() const { return FGroupForm; }
  TQZTGroupFormButtonElem* GroupFormButton() const { return FGroupFormButton; }
  TQZTDocFormElem* DocForm() const { return FDocForm; }
  TQZTDocFormButtonElem* DocFormButton() const { return FDocFormButton; }
  TQZTLeftHotspotElem* LeftHotspot() const { return FLeftHotspot; }
  TQZTTopHotspotElem* TopHotspot() const { return FTopHotspot; }
  TQZTRightHotspotElem* RightHotspot() const { return FRightHotspot; }
  TQZTBottomHotspotElem* BottomHotspot() const { return FBottomHotspot; }
  TQZTSmallCrossElem* SmallCross() const { return FSmallCross; }
  TQZTBigCrossElem* BigCross() const { return FBigCross; }

  // Selectors; an argument out of range fails an assertion.
  TQZTPinAreaBase* GetPinArea(TAlign ASide) const;
  TQZTPinPanelBase* GetPinPanel(TAlign ASide) const;
  TQZTSeqZoneBase* GetSeqZone(bool AIsVert) const;
  TQZTTabedAreaBase* GetTabedArea(bool AIsDocHost) const;
  TQZTTabedAreaBtnBase* GetTabedAreaButton(bool AIsDocHost) const;
  TQZTHotspotBase* GetHotSpot(TQZTHotSpotKind AKind, bool ANeedBigCross) const;
  TQZTFloatFrameBase* GetForm(TQZTFloatFormKind AKind) const;
  TQZTFrameBtnBase* GetFormButton(TQZTFloatFormKind AKind) const;

  // Written by the style binding through the published properties.
  TQZTSiteBackElem* FSiteBack = nullptr;
  TQZTLeftPinAreaElem* FLeftPinArea = nullptr;
  TQZTTopPinAreaElem* FTopPinArea = nullptr;
  TQZTRightPinAreaElem* FRightPinArea = nullptr;
  TQZTBottomPinAreaElem* FBottomPinArea = nullptr;
  TQZTLeftPinPanelElem* FLeftPinPanel = nullptr;
  TQZTTopPinPanelElem* FTopPinPanel = nullptr;
  TQZTRightPinPanelElem* FRightPinPanel = nullptr;
  TQZTBottomPinPanelElem* FBottomPinPanel = nullptr;
  TQZTHorzZoneElem* FHorzZone = nullptr;
  TQZTVertZoneElem* FVertZone = nullptr;
  TQZTTabZoneElem* FTabZone = nullptr;
  TQZTTabZoneButtonElem* FTabZoneButton = nullptr;
  TQZTDocsZoneElem* FDocsZone = nullptr;
  TQZTDocsZoneButtonElem* FDocsZoneButton = nullptr;
  TQZTPanelZoneElem* FPanelZone = nullptr;
  TQZTEmptyZoneElem* FEmptyZone = nullptr;
  TQZTPanelElem* FPanel = nullptr;
  TQZTPanelButtonElem* FPanelButton = nullptr;
  TQZTPanelFormElem* FPanelForm = nullptr;
  TQZTGroupFormElem* FGroupForm = nullptr;
  TQZTGroupFormButtonElem* FGroupFormButton = nullptr;
  TQZTDocFormElem* FDocForm = nullptr;
  TQZTDocFormButtonElem* FDocFormButton = nullptr;
  TQZTLeftHotspotElem* FLeftHotspot = nullptr;
  TQZTTopHotspotElem* FTopHotspot = nullptr;
  TQZTRightHotspotElem* FRightHotspot = nullptr;
  TQZTBottomHotspotElem* FBottomHotspot = nullptr;
  TQZTSmallCrossElem* FSmallCross = nullptr;
  TQZTBigCrossElem* FBigCross = nullptr;
};

// Defines TQZTDockElems and registers the six built-in styles ("VS2012" the
// default) with ARegistry; DockStyles() does this when it makes the registry.
void RegisterDockElems(TQZTDockStyles* ARegistry);

}  // namespace kestrane

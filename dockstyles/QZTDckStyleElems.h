/*
 * Describes each docking skin element as a list of states, margins and colours held by
 * TQZTStyleElem and reached by index. Each element's KESTRANE_<ELEM>_PROPS list is expanded once
 * into named accessors that call GetState, GetMargins or GetColor with a fixed index, and the
 * selector methods map flags such as active, hot or a button kind onto those same indexes. Side-
 * or kind-specific subclasses add no members and differ only by class, so one base serves left,
 * top, right and bottom. TQZTDockElems keeps one pointer per element class, filled by the style
 * binding, and its selectors pick among them by side, kind or host type.
 */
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
// Button kinds take the values 0..3, which matches the four-entry arrays in TQZTButtonsData and
// leaves 255 free for pbNoHot.
KESTRANE_ENUM_INFO(TQZTPanelBtnKind, pbMenu, pbPin, pbMaximize, pbClose)
using TQZTPanelBtnKinds = TSet<TQZTPanelBtnKind>;
// TQZTButtonsData::Hot when no button is hot.
constexpr TQZTPanelBtnKind pbNoHot = TQZTPanelBtnKind(255);

// Flags combine in a TSet, so one state can be, for example, active and pinned together.
enum TQZTFrameBtnStateFlag : uint8_t { fbsActive, fbsPinned, fbsMaximized };
using TQZTFrameBtnState = TSet<TQZTFrameBtnStateFlag>;

// Layout of a row of caption buttons: TQZTFrameBtnBase::GetAreas fills it, and GetStates and Draw
// read it back, so GetAreas must run first.
struct TQZTButtonsData {
  // The buttons to place; any kind not in this set is not part of the layout.
  TQZTPanelBtnKinds Kinds;
  // The rectangle that encloses the whole button group.
  TRect Group;
  // One rectangle per TQZTPanelBtnKind, sized to the four kinds; the value-initialised entries
  // start as empty rectangles.
  std::array<TRect, 4> Buttons{};
  // One spacer rectangle per button kind, alongside Buttons.
  std::array<TRect, 4> Spacers{};
  // Starts as pbNoHot, so freshly made data paints every button without a hot look until the
  // caller sets a kind.
  TQZTPanelBtnKind Hot = pbNoHot;
  // Only meaningful while Hot names a real button; it marks that button as pressed rather than
  // just hovered.
  bool HotDown = false;
};

// The tab state passed to SelectState and GetTabTextColor; a value past ztsHot fails the assertion
// SelectState documents.
enum TQZTZoneTabState : uint8_t { ztsNormal, ztsSelected, ztsHot };
KESTRANE_ENUM_INFO(TQZTZoneTabState, ztsNormal, ztsSelected, ztsHot)

enum TQZTTabBtnKind : uint8_t { tbClose, tbLeft, tbRight, tbMenu };
using TQZTTabBtnKinds = TSet<TQZTTabBtnKind>;
using TQZTTabBtnAreas = std::array<TRect, 4>;

// Flags for one tab-strip button, mixing the area's state (active), the owning tab's state
// (selected, hot) and the button's own hover and press.
enum TQZTTabedAreaBtnStateFlag : uint8_t { tbsAreaActive, tbsTabSelected, tbsTabHot, tbsHot, tbsHotDown };
using TQZTTabedAreaBtnState = TSet<TQZTTabedAreaBtnStateFlag>;

// The guide kinds GetHotSpot chooses from; the four sides come in the same Left, Top, Right,
// Bottom order the TQZTActiveArea groups use.
enum TQZTHotSpotKind : uint8_t { hsLeft, hsTop, hsRight, hsBottom, hsCenter };
KESTRANE_ENUM_INFO(TQZTHotSpotKind, hsLeft, hsTop, hsRight, hsBottom, hsCenter)

enum TQZTActiveArea : uint8_t {
  // Site, zone and docs areas each form a group of four sides in Left, Top, Right, Bottom order,
  // starting at 0, 4 and 8.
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
  // hsaTabs is 12, so TQZTHotSpotLayout holds 13 rectangles (0..12); hsaSplitters and hsaTabAreas
  // fall past its end and have no slot there.
  hsaTabs,
  hsaSplitters,
  hsaTabAreas
};
using TQZTActiveAreas = TSet<TQZTActiveArea>;
// One rectangle per area hsaSiteLeft .. hsaTabs.
using TQZTHotSpotLayout = std::array<TRect, hsaTabs + 1>;

// Picks the floating form element in GetForm and its button element in GetFormButton.
enum TQZTFloatFormKind : uint8_t { ffPanel, ffGroup, ffDoc };

// The height of one line of AFont: its tmHeight, but at least 16.
Integer QZTTextHeight(TFont* AFont);
// Right at least Left, Bottom at least Top.
TRect QZTNormalizeRect(const TRect& R);

// --- One list per element ----------------------------------------------------------------
// Each element class's states, margins and colours (and the plain values
// among them) stand in one list, KESTRANE_<ELEM>_PROPS(X, C), in published
// order. The class expands it with KESTRANE_ELEM_ACCESSOR into its accessors,
// the source file with KESTRANE_ELEM_PROP into its published properties, so
// the index behind a name is written once. Entries:
//   X(C, STATE, Name, Index)              a state: accessor and property
//   X(C, STATES4, Kind, First)            Inactive/Active/Hot/Down<Kind> from First on
//   X(C, MARGINS, Name, Index)            margins: accessor and property
//   X(C, MARGINS_UNPUBLISHED, Name, Index) an accessor that descendants publish
//   X(C, MARGINS_INHERITED, Name)         the property of an inherited accessor
//   X(C, COLOR, Name, Index)              a colour: Name/SetName and property
//   X(C, VALUE, Name, Getter, Setter)     a plain value, accessors written by hand

#define KESTRANE_ELEM_ACCESSOR(C, Kind, ...) KESTRANE_ELEM_ACCESSOR_##Kind(__VA_ARGS__)
// A single state: Name() returns the state stored at Index.
#define KESTRANE_ELEM_ACCESSOR_STATE(Name, Index) \
  TQZTElemState* Name() { return GetState(Index); }
// Four consecutive states from First on; with First = 5, InactivePin, ActivePin, HotPin and
// DownPin read states 5, 6, 7 and 8.
#define KESTRANE_ELEM_ACCESSOR_STATES4(Kind, First)               \
  TQZTElemState* Inactive##Kind() { return GetState(First); }     \
  TQZTElemState* Active##Kind() { return GetState((First) + 1); } \
  TQZTElemState* Hot##Kind() { return GetState((First) + 2); }    \
  TQZTElemState* Down##Kind() { return GetState((First) + 3); }
// Margins accessor: Name() returns the margins stored at Index.
#define KESTRANE_ELEM_ACCESSOR_MARGINS(Name, Index) \
  TQZTMargins* Name() { return GetMargins(Index); }
// Gives the same accessor as MARGINS; the difference between the two lies only in the property
// expansion, where this entry is left for descendants to publish.
#define KESTRANE_ELEM_ACCESSOR_MARGINS_UNPUBLISHED(Name, Index) KESTRANE_ELEM_ACCESSOR_MARGINS(Name, Index)
// Expands to nothing here because the accessor already comes from an ancestor class.
#define KESTRANE_ELEM_ACCESSOR_MARGINS_INHERITED(Name)
// A colour gets a getter and a setter, both addressing colour slot Index, so writing through
// SetName changes what Name returns.
#define KESTRANE_ELEM_ACCESSOR_COLOR(Name, Index) \
  TColor Name() { return GetColor(Index); }       \
  void Set##Name(TColor V) { SetColor(Index, V); }
// Expands to nothing, so each class writes the getter, setter and backing field for a plain value
// itself.
#define KESTRANE_ELEM_ACCESSOR_VALUE(Name, Getter, Setter)

// --- Site background -------------------------------------------------------------------

#define KESTRANE_SITEBACK_PROPS(X, C)                               \
  X(C, STATE, Normal, 0)                                            \
  X(C, MARGINS, NormalContent, 0)                                   \
  X(C, STATE, Floating, 1)                                          \
  X(C, MARGINS, FloatingContent, 1)                                 \
  X(C, STATE, Doc, 2)                                               \
  X(C, MARGINS, DocContent, 2)                                      \
  X(C, VALUE, DragContent, DragContent, SetDragContent)             \
  X(C, VALUE, AnimateDragRect, AnimateDragRect, SetAnimateDragRect) \
  X(C, VALUE, AnimateHotSpots, AnimateHotSpots, SetAnimateHotSpots) \
  X(C, COLOR, DragRectBack, 0)                                      \
  X(C, COLOR, DragRectBorder, 1)

// Background of a dock site, with one state and content margins for each of three cases (normal,
// floating, document) and the look of the rectangle shown while dragging.
class TQZTSiteBackElem : public TQZTStyleElem {
  KESTRANE_STYLE_ELEM(TQZTSiteBackElem, TQZTStyleElem)

 public:
  // The only element here with its own declared constructor; the others inherit theirs with a
  // using-declaration.
  explicit TQZTSiteBackElem(TQZTDockStyle* AStyle);

  // Yields Normal, Floating and Doc (states 0..2), NormalContent, FloatingContent and DocContent
  // (margins 0..2), and DragRectBack/DragRectBorder (colours 0 and 1); the VALUE entries expand to
  // nothing, so the accessors below are the only ones for those flags.
  KESTRANE_SITEBACK_PROPS(KESTRANE_ELEM_ACCESSOR, TQZTSiteBackElem)
  bool DragContent() const { return FDragContent; }
  void SetDragContent(bool V) { FDragContent = V; }
  bool AnimateDragRect() const { return FAnimateDragRect; }
  void SetAnimateDragRect(bool V) { FAnimateDragRect = V; }
  bool AnimateHotSpots() const { return FAnimateHotSpots; }
  void SetAnimateHotSpots(bool V) { FAnimateHotSpots = V; }

  // Returns one of the three background states chosen by the two flags.
  TQZTElemState* GetBack(bool AIsFloating, bool AIdDoc);
  // Writes into AContent the part of R left inside the margins that go with the chosen background
  // case.
  void GetAreas(const TRect& R, bool AIsFloating, bool AIdDoc, TRect& AContent);

 private:
  // All three drag and animation switches start off.
  bool FDragContent = false;
  bool FAnimateDragRect = false;
  bool FAnimateHotSpots = false;
};

// --- Auto-hide strips and sliding panels ----------------------------------------------

#define KESTRANE_PINAREA_PROPS(X, C)                       \
  X(C, STATE, Background, 0)                               \
  X(C, MARGINS, Content, 0)                                \
  X(C, STATE, NormalTab, 1)                                \
  X(C, COLOR, NormalTextColor, 0)                          \
  X(C, STATE, HotTab, 2)                                   \
  X(C, COLOR, HotTextColor, 1)                             \
  X(C, MARGINS, TabContent, 1)                             \
  X(C, VALUE, ShowTabImage, ShowTabImage, SetShowTabImage) \
  X(C, STATE, Spacer, 3)

// The strip that holds the tabs of auto-hidden panels, shared by the four sides; each side class
// only supplies the class from which Side is worked out.
class TQZTPinAreaBase : public TQZTStyleElem {
  KESTRANE_STYLE_ELEM(TQZTPinAreaBase, TQZTStyleElem)

 public:
  using TQZTStyleElem::TQZTStyleElem;

  // Yields Background, NormalTab, HotTab and Spacer (states 0..3), Content and TabContent (margins
  // 0 and 1), and NormalTextColor/HotTextColor (colours 0 and 1).
  KESTRANE_PINAREA_PROPS(KESTRANE_ELEM_ACCESSOR, TQZTPinAreaBase)
  bool ShowTabImage() const { return FShowTabImage; }
  void SetShowTabImage(bool V) { FShowTabImage = V; }
  // The spacer size is not in the element's list, so it is a plain field with hand-written
  // accessors.
  Integer SpacerSize() const { return FSpacerSize; }
  void SetSpacerSize(Integer V) { FSpacerSize = V; }

  // Returns the tab state for a hot or a normal tab.
  TQZTElemState* GetTab(bool AIsHot);
  // Returns the text colour for a hot or a normal tab.
  TColor GetTextColor(bool AIsHot);
  // Returns the same field as SpacerSize.
  Integer GetSpacerSize() const { return FSpacerSize; }
  // The thickness of the strip for AFont.
  Integer GetSize(TFont* AFont);
  // Derived from the class on first use.
  TAlign Side();

 private:
  // alNone marks that Side has not yet worked out the side from the class.
  TAlign FSide = alNone;
  // Spacer size and image flag start at zero and false until the style sets them.
  Integer FSpacerSize = 0;
  bool FShowTabImage = false;
};

// The four side classes add nothing, so Side is the only thing that tells them apart.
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

// Background and Splitter are states 0 and 1; Content is margins 0.
#define KESTRANE_PINPANEL_PROPS(X, C) \
  X(C, STATE, Background, 0)          \
  X(C, STATE, Splitter, 1)            \
  X(C, MARGINS, Content, 0)

// The panel that slides out from an auto-hide strip, with a splitter and a content area; one base
// serves all four sides.
class TQZTPinPanelBase : public TQZTStyleElem {
  KESTRANE_STYLE_ELEM(TQZTPinPanelBase, TQZTStyleElem)

 public:
  using TQZTStyleElem::TQZTStyleElem;

  KESTRANE_PINPANEL_PROPS(KESTRANE_ELEM_ACCESSOR, TQZTPinPanelBase)
  Integer SplitterSize() const { return FSplitterSize; }
  void SetSplitterSize(Integer V) { FSplitterSize = V; }

  // Splits R into the splitter rectangle and the content rectangle.
  void GetAreas(const TRect& R, TRect& ASplitter, TRect& AContent);
  // Which edge the panel belongs to, worked out from the class like TQZTPinAreaBase::Side.
  TAlign Side();

 private:
  // A splitter size of 0 until the style sets it.
  Integer FSplitterSize = 0;
  TAlign FSide = alNone;
};

// The four side classes differ only by class.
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

#define KESTRANE_SEQZONE_PROPS(X, C) \
  X(C, STATE, Background, 0)         \
  X(C, MARGINS, Content, 0)          \
  X(C, STATE, Splitter, 1)

// A zone that lays its children out in a row, separated by splitters of SplitterSize.
class TQZTSeqZoneBase : public TQZTStyleElem {
  KESTRANE_STYLE_ELEM(TQZTSeqZoneBase, TQZTStyleElem)

 public:
  using TQZTStyleElem::TQZTStyleElem;

  // Yields Background and Splitter (states 0 and 1) and Content (margins 0).
  KESTRANE_SEQZONE_PROPS(KESTRANE_ELEM_ACCESSOR, TQZTSeqZoneBase)
  Integer SplitterSize() const { return FSplitterSize; }
  void SetSplitterSize(Integer V) { FSplitterSize = V; }
  // Returns the same field as SplitterSize.
  Integer GetSplitterSize() const { return FSplitterSize; }

 private:
  // A splitter size of 0 until the style sets it.
  Integer FSplitterSize = 0;
};

// GetSeqZone chooses between this class and TQZTVertZoneElem by AIsVert.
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

// Only margins and plain values; the states and colours of a tabbed area sit in each descendant's
// own list, which SelectState and GetTabTextColor read.
#define KESTRANE_TABEDAREA_PROPS(X, C)                     \
  X(C, MARGINS, Content, 0)                                \
  X(C, MARGINS, ContentClip, 1)                            \
  X(C, MARGINS, TabAreaContent, 2)                         \
  X(C, MARGINS, TabContent, 3)                             \
  X(C, VALUE, ShowTabImage, ShowTabImage, SetShowTabImage) \
  X(C, MARGINS, SelectedMargins, 4)                        \
  X(C, VALUE, SpacerWidth, SpacerWidth, SetSpacerWidth)

// Common base for tab groups: callers ask through GetBack, GetTabArea, GetTab, GetSpacer and
// GetTextColor, and the descendant maps each request onto its own state and colour indexes.
class TQZTTabedAreaBase : public TQZTStyleElem {
  KESTRANE_STYLE_ELEM(TQZTTabedAreaBase, TQZTStyleElem)

 public:
  using TQZTStyleElem::TQZTStyleElem;

  // Yields Content, ContentClip, TabAreaContent, TabContent and SelectedMargins (margins 0..4).
  KESTRANE_TABEDAREA_PROPS(KESTRANE_ELEM_ACCESSOR, TQZTTabedAreaBase)
  bool ShowTabImage() const { return FShowTabImage; }
  void SetShowTabImage(bool V) { FShowTabImage = V; }
  Integer SpacerWidth() const { return FSpacerWidth; }
  void SetSpacerWidth(Integer V) { FSpacerWidth = V; }

  // A part other than the four, or a tab state out of range, fails an assertion.
  virtual TQZTElemState* SelectState(bool AIsActive, TQZTTabedAreaPart APart, TQZTZoneTabState AState) = 0;
  // The text colour for a tab in AState, in an active or an inactive area.
  virtual TColor GetTabTextColor(bool AIsActive, TQZTZoneTabState AState) = 0;
  // Tells the layout which edge the tab strip sits on: false for the tool tab zone, true for the
  // document zone.
  virtual bool TabsOnTop() = 0;

  // The parts other than tabs pass ztsNormal as the tab state.
  TQZTElemState* GetBack(bool AIsActive) { return SelectState(AIsActive, tapBack, ztsNormal); }
  TQZTElemState* GetTabArea(bool AIsActive) { return SelectState(AIsActive, tapTabArea, ztsNormal); }
  TQZTElemState* GetTab(bool AIsActive, TQZTZoneTabState AState) { return SelectState(AIsActive, tapTab, AState); }
  TQZTElemState* GetSpacer(bool AIsActive) { return SelectState(AIsActive, tapSpacer, ztsNormal); }
  // Only forwards to the virtual GetTabTextColor.
  TColor GetTextColor(bool AIsActive, TQZTZoneTabState AState) { return GetTabTextColor(AIsActive, AState); }
  // Splits R into the content rectangle and the tab strip rectangle; AFont is passed in for the
  // text of the tabs.
  void GetAreas(const TRect& R, TFont* AFont, TRect& AContent, TRect& ATabArea);

 private:
  // Spacer width and image flag start at zero and false until the style sets them.
  Integer FSpacerWidth = 0;
  bool FShowTabImage = false;
};

// A single Background and TabArea state with no active/inactive pair; tabs have Normal, Hot and
// Selected states 2, 3 and 4, each with a text colour 0..2, and Spacer is state 5.
#define KESTRANE_TABZONE_PROPS(X, C) \
  X(C, STATE, Background, 0)         \
  X(C, STATE, TabArea, 1)            \
  X(C, STATE, NormalTab, 2)          \
  X(C, COLOR, NormalTextColor, 0)    \
  X(C, STATE, HotTab, 3)             \
  X(C, COLOR, HotTextColor, 1)       \
  X(C, STATE, SelectedTab, 4)        \
  X(C, COLOR, SelectedTextColor, 2)  \
  X(C, STATE, Spacer, 5)

// Tab group for tool panels; the tab strip sits at the bottom, as TabsOnTop reports.
class TQZTTabZoneElem : public TQZTTabedAreaBase {
  KESTRANE_STYLE_ELEM(TQZTTabZoneElem, TQZTTabedAreaBase)

 public:
  using TQZTTabedAreaBase::TQZTTabedAreaBase;

  // Yields the six states and three colours of the list above.
  KESTRANE_TABZONE_PROPS(KESTRANE_ELEM_ACCESSOR, TQZTTabZoneElem)

  TQZTElemState* SelectState(bool AIsActive, TQZTTabedAreaPart APart, TQZTZoneTabState AState) override;
  TColor GetTabTextColor(bool AIsActive, TQZTZoneTabState AState) override;
  bool TabsOnTop() override { return false; }
};

// Back, tab area and selected tab come in inactive/active pairs (states 0/1, 2/3, 6/7), while
// normal and hot tabs have one state each (4 and 5); Spacer is state 8, and colours 0..3 follow
// the tab states.
#define KESTRANE_DOCSZONE_PROPS(X, C)       \
  X(C, STATE, InactiveBack, 0)              \
  X(C, STATE, ActiveBack, 1)                \
  X(C, STATE, InactiveTabArea, 2)           \
  X(C, STATE, ActiveTabArea, 3)             \
  X(C, STATE, NormalTab, 4)                 \
  X(C, COLOR, NormalTextColor, 0)           \
  X(C, STATE, HotTab, 5)                    \
  X(C, COLOR, HotTextColor, 1)              \
  X(C, STATE, InactiveSelectedTab, 6)       \
  X(C, COLOR, InactiveSelectedTextColor, 2) \
  X(C, STATE, ActiveSelectedTab, 7)         \
  X(C, COLOR, ActiveSelectedTextColor, 3)   \
  X(C, STATE, Spacer, 8)

// Tab group for documents; the tab strip sits on top.
class TQZTDocsZoneElem : public TQZTTabedAreaBase {
  KESTRANE_STYLE_ELEM(TQZTDocsZoneElem, TQZTTabedAreaBase)

 public:
  using TQZTTabedAreaBase::TQZTTabedAreaBase;

  // Yields the nine states and four colours of the list above.
  KESTRANE_DOCSZONE_PROPS(KESTRANE_ELEM_ACCESSOR, TQZTDocsZoneElem)

  TQZTElemState* SelectState(bool AIsActive, TQZTTabedAreaPart APart, TQZTZoneTabState AState) override;
  TColor GetTabTextColor(bool AIsActive, TQZTZoneTabState AState) override;
  bool TabsOnTop() override { return true; }
};

// --- Tab strip buttons ----------------------------------------------------------------

#define KESTRANE_TABEDAREABTN_PROPS(X, C)         \
  X(C, VALUE, Width, Width, SetWidth)             \
  X(C, VALUE, Height, Height, SetHeight)          \
  X(C, VALUE, ShowClose, ShowClose, SetShowClose) \
  X(C, MARGINS_UNPUBLISHED, CloseMargins, 0)

// Buttons inside a tab strip (close, scroll left and right, menu), placed with fixed Width and
// Height; descendants choose which kinds exist and which picture each state shows.
class TQZTTabedAreaBtnBase : public TQZTStyleElem {
  KESTRANE_STYLE_ELEM(TQZTTabedAreaBtnBase, TQZTStyleElem)

 public:
  using TQZTStyleElem::TQZTStyleElem;

  // Button size and the close switch are plain fields with hand-written accessors.
  Integer Width() const { return FWidth; }
  void SetWidth(Integer V) { FWidth = V; }
  Integer Height() const { return FHeight; }
  void SetHeight(Integer V) { FHeight = V; }
  bool ShowClose() const { return FShowClose; }
  void SetShowClose(bool V) { FShowClose = V; }
  // Yields only CloseMargins (margins 0); Width, Height and ShowClose expand to nothing.
  KESTRANE_TABEDAREABTN_PROPS(KESTRANE_ELEM_ACCESSOR, TQZTTabedAreaBtnBase)

  virtual TQZTTabBtnKinds ShowButtons() = 0;
  // Writes into AButton the place of a tab's close button inside AParent.
  virtual void GetCloseArea(const TRect& AParent, TRect& AButton) = 0;
  // Places the buttons in AKinds inside AParent, one rectangle per TQZTTabBtnKind in AButtons, and
  // the rectangle around them in AGroup.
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
  // Size 0 and no close button until the style sets them.
  Integer FWidth = 0;
  Integer FHeight = 0;
  bool FShowClose = false;
};

// Only close-button states, 0..4, so this element has pictures for tbClose alone; CloseMargins is
// published from the inherited accessor.
#define KESTRANE_TABZONEBUTTON_PROPS(X, C) \
  X(C, STATE, NormalClose, 0)              \
  X(C, STATE, SelectedClose, 1)            \
  X(C, STATE, TabHotClose, 2)              \
  X(C, STATE, HotClose, 3)                 \
  X(C, STATE, DownClose, 4)                \
  X(C, MARGINS_INHERITED, CloseMargins)

// Buttons for the tool tab zone.
class TQZTTabZoneButtonElem : public TQZTTabedAreaBtnBase {
  KESTRANE_STYLE_ELEM(TQZTTabZoneButtonElem, TQZTTabedAreaBtnBase)

 public:
  using TQZTTabedAreaBtnBase::TQZTTabedAreaBtnBase;

  // Yields NormalClose through DownClose (states 0..4).
  KESTRANE_TABZONEBUTTON_PROPS(KESTRANE_ELEM_ACCESSOR, TQZTTabZoneButtonElem)

  TQZTTabBtnKinds ShowButtons() override;
  // The close button's rectangle inside AParent.
  void GetCloseArea(const TRect& AParent, TRect& AButton) override;
  // Lays out the buttons in AKinds.
  void GetGroupAreas(const TRect& AParent, TQZTTabBtnKinds AKinds, TQZTTabBtnAreas& AButtons, TRect& AGroup) override;
  // Returns the close picture for AState, or nil where the kind or state has none.
  TQZTElemState* GetStates(TQZTTabBtnKind AKind, TQZTTabedAreaBtnState AState) override;
};

// States run close 0..6, left 7..10, right 11..14 and menu 15..18, each scroll and menu kind as
// Inactive, Active, Hot, Down; GroupContent takes margins 1 because the inherited CloseMargins
// holds 0.
#define KESTRANE_DOCSZONEBUTTON_PROPS(X, C) \
  X(C, STATE, InactiveClose, 0)             \
  X(C, STATE, InactiveSelectedClose, 1)     \
  X(C, STATE, ActiveClose, 2)               \
  X(C, STATE, ActiveSelectedClose, 3)       \
  X(C, STATE, TabHotClose, 4)               \
  X(C, STATE, HotClose, 5)                  \
  X(C, STATE, DownClose, 6)                 \
  X(C, MARGINS_INHERITED, CloseMargins)     \
  X(C, STATE, InactiveLeft, 7)              \
  X(C, STATE, ActiveLeft, 8)                \
  X(C, STATE, HotLeft, 9)                   \
  X(C, STATE, DownLeft, 10)                 \
  X(C, STATE, InactiveRight, 11)            \
  X(C, STATE, ActiveRight, 12)              \
  X(C, STATE, HotRight, 13)                 \
  X(C, STATE, DownRight, 14)                \
  X(C, STATE, InactiveMenu, 15)             \
  X(C, STATE, ActiveMenu, 16)               \
  X(C, STATE, HotMenu, 17)                  \
  X(C, STATE, DownMenu, 18)                 \
  X(C, MARGINS, GroupContent, 1)

// Buttons for the document tab zone, which has close, left, right and menu pictures.
class TQZTDocsZoneButtonElem : public TQZTTabedAreaBtnBase {
  KESTRANE_STYLE_ELEM(TQZTDocsZoneButtonElem, TQZTTabedAreaBtnBase)

 public:
  using TQZTTabedAreaBtnBase::TQZTTabedAreaBtnBase;

  // Yields the 19 states and GroupContent (margins 1).
  KESTRANE_DOCSZONEBUTTON_PROPS(KESTRANE_ELEM_ACCESSOR, TQZTDocsZoneButtonElem)

  TQZTTabBtnKinds ShowButtons() override;
  // The close button's rectangle inside AParent.
  void GetCloseArea(const TRect& AParent, TRect& AButton) override;
  // Lays out the buttons in AKinds and their group rectangle, using GroupContent for the group.
  void GetGroupAreas(const TRect& AParent, TQZTTabBtnKinds AKinds, TQZTTabBtnAreas& AButtons, TRect& AGroup) override;
  // Looks up the picture for AKind in AState, or nil if that combination has none.
  TQZTElemState* GetStates(TQZTTabBtnKind AKind, TQZTTabedAreaBtnState AState) override;
};

// --- Panel cells ----------------------------------------------------------------------

#define KESTRANE_PANELZONE_PROPS(X, C) \
  X(C, STATE, Background, 0)           \
  X(C, MARGINS, Content, 0)

// A cell that holds one panel: one background state and its content margins.
class TQZTPanelZoneElem : public TQZTStyleElem {
  KESTRANE_STYLE_ELEM(TQZTPanelZoneElem, TQZTStyleElem)
 public:
  using TQZTStyleElem::TQZTStyleElem;
  // Yields Background (state 0) and Content (margins 0).
  KESTRANE_PANELZONE_PROPS(KESTRANE_ELEM_ACCESSOR, TQZTPanelZoneElem)
};

// One Background state (0) and nothing else.
#define KESTRANE_EMPTYZONE_PROPS(X, C) X(C, STATE, Background, 0)

// Drawn for a zone that holds nothing.
class TQZTEmptyZoneElem : public TQZTStyleElem {
  KESTRANE_STYLE_ELEM(TQZTEmptyZoneElem, TQZTStyleElem)
 public:
  using TQZTStyleElem::TQZTStyleElem;
  KESTRANE_EMPTYZONE_PROPS(KESTRANE_ELEM_ACCESSOR, TQZTEmptyZoneElem)
};

// --- Caption buttons ------------------------------------------------------------------

#define KESTRANE_FRAMEBTN_PROPS(X, C)                            \
  X(C, STATE, GroupBack, 0)                                      \
  X(C, VALUE, GroupVertAlign, GroupVertAlign, SetGroupVertAlign) \
  X(C, MARGINS, GroupContent, 0)                                 \
  X(C, STATES4, Menu, 1)                                         \
  X(C, STATES4, Pin, 5)                                          \
  X(C, STATES4, Unpin, 9)                                        \
  X(C, STATES4, Maximize, 13)                                    \
  X(C, STATES4, Restore, 17)                                     \
  X(C, STATES4, Close, 21)                                       \
  X(C, VALUE, Width, Width, SetWidth)                            \
  X(C, VALUE, Height, Height, SetHeight)                         \
  X(C, MARGINS, Margins, 1)                                      \
  X(C, STATE, Spacer, 25)                                        \
  X(C, VALUE, SpacerWidth, SpacerWidth, SetSpacerWidth)

// Caption button row shared by panel headers and floating group and document forms: GroupBack is
// state 0, the six button kinds take four states each from 1 to 24 (Close 21..24), and Spacer is
// state 25, 26 states in all.
class TQZTFrameBtnBase : public TQZTStyleElem {
  KESTRANE_STYLE_ELEM(TQZTFrameBtnBase, TQZTStyleElem)

 public:
  using TQZTStyleElem::TQZTStyleElem;

  // Yields the states above, GroupContent and Margins (margins 0 and 1); the VALUE entries expand
  // to nothing.
  KESTRANE_FRAMEBTN_PROPS(KESTRANE_ELEM_ACCESSOR, TQZTFrameBtnBase)
  TQZTVertAlign GroupVertAlign() const { return FGroupVertAlign; }
  void SetGroupVertAlign(TQZTVertAlign V) { FGroupVertAlign = V; }
  Integer Width() const { return FWidth; }
  void SetWidth(Integer V) { FWidth = V; }
  Integer Height() const { return FHeight; }
  void SetHeight(Integer V) { FHeight = V; }
  Integer SpacerWidth() const { return FSpacerWidth; }
  void SetSpacerWidth(Integer V) { FSpacerWidth = V; }

  // Lays out the buttons in AKinds from AParent into AData, which GetStates and Draw then read.
  void GetAreas(const TRect& AParent, TQZTPanelBtnKinds AKinds, TQZTButtonsData& AData);
  // Chooses the state for one button kind from AData (hot and pressed) and the flags in AState.
  TQZTElemState* GetStates(TQZTPanelBtnKind AKind, const TQZTButtonsData& AData, TQZTFrameBtnState AState);
  // Paints the group laid out in AData onto ACanvas, with the look given by AState.
  void Draw(TCanvas* ACanvas, const TQZTButtonsData& AData, TQZTFrameBtnState AState);

 private:
  Integer FWidth = 0;
  Integer FHeight = 0;
  Integer FSpacerWidth = 0;
  // The button group is top-aligned until the style sets another alignment.
  TQZTVertAlign FGroupVertAlign = vaTop;
};

// The panel header, floating group form and document form each use their own copy of the caption
// button element.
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

#define KESTRANE_PANEL_PROPS(X, C)                                  \
  X(C, STATE, InactiveCaption, 0)                                   \
  X(C, COLOR, InactiveTextColor, 0)                                 \
  X(C, STATE, InactiveFiller, 1)                                    \
  X(C, STATE, ActiveCaption, 2)                                     \
  X(C, COLOR, ActiveTextColor, 1)                                   \
  X(C, STATE, ActiveFiller, 3)                                      \
  X(C, MARGINS, CaptionContent, 0)                                  \
  X(C, MARGINS, FillerMargins, 1)                                   \
  X(C, VALUE, ShowHeaderImage, ShowHeaderImage, SetShowHeaderImage) \
  X(C, COLOR, DefaultColor, 2)                                      \
  X(C, COLOR, DefaultFontColor, 3)

// Header of a docked panel: a caption and a filler, each in an inactive and an active state, with
// text colours and two default colours.
class TQZTPanelElem : public TQZTStyleElem {
  KESTRANE_STYLE_ELEM(TQZTPanelElem, TQZTStyleElem)

 public:
  using TQZTStyleElem::TQZTStyleElem;

  // Yields InactiveCaption, InactiveFiller, ActiveCaption, ActiveFiller (states 0..3),
  // CaptionContent and FillerMargins (margins 0 and 1), and four colours.
  KESTRANE_PANEL_PROPS(KESTRANE_ELEM_ACCESSOR, TQZTPanelElem)
  bool ShowHeaderImage() const { return FShowHeaderImage; }
  void SetShowHeaderImage(bool V) { FShowHeaderImage = V; }

  // The index picks state 2 (ActiveCaption) when active, else state 0 (InactiveCaption).
  TQZTElemState* GetCaption(bool AIsActive) { return GetState(AIsActive ? 2 : 0); }
  // State 3 is ActiveFiller and state 1 is InactiveFiller.
  TQZTElemState* GetFiller(bool AIsActive) { return GetState(AIsActive ? 3 : 1); }
  // Colour 1 is ActiveTextColor and colour 0 is InactiveTextColor.
  TColor GetTextColor(bool AIsActive) { return GetColor(AIsActive ? 1 : 0); }
  // Splits R into the caption rectangle and the content rectangle; AShowCaption tells whether a
  // caption is laid out at all.
  void GetAreas(const TRect& R, bool AShowCaption, TFont* AFont, TRect& ACaption, TRect& AContent);

 private:
  // The header image is off until the style sets it.
  bool FShowHeaderImage = false;
};

// --- Floating forms -------------------------------------------------------------------

#define KESTRANE_FLOATFRAME_PROPS(X, C)              \
  X(C, STATE, InactiveFrame, 4)                      \
  X(C, STATE, ActiveFrame, 5)                        \
  X(C, MARGINS, FrameContent, 3)                     \
  X(C, STATE, InactiveGlow, 6)                       \
  X(C, STATE, ActiveGlow, 7)                         \
  X(C, MARGINS, GlowContent, 4)                      \
  X(C, VALUE, BorderKind, BorderKind, SetBorderKind) \
  X(C, STATE, WindowRegion, 8)

// Frame of a floating form: frame and glow states from index 4 on, leaving indexes 0..3 for the
// caption parts that TQZTCaptionFrameBase names.
class TQZTFloatFrameBase : public TQZTStyleElem {
  KESTRANE_STYLE_ELEM(TQZTFloatFrameBase, TQZTStyleElem)

 public:
  using TQZTStyleElem::TQZTStyleElem;

  // Yields InactiveFrame, ActiveFrame, InactiveGlow, ActiveGlow and WindowRegion (states 4..8) and
  // FrameContent and GlowContent (margins 3 and 4); states 0..3 and margins 0..2 are named only in
  // the caption frame's list.
  KESTRANE_FLOATFRAME_PROPS(KESTRANE_ELEM_ACCESSOR, TQZTFloatFrameBase)
  TQZTFloatBorderKind BorderKind() const { return FBorderKind; }
  void SetBorderKind(TQZTFloatBorderKind V) { FBorderKind = V; }
  // The image flag is hand-written here; only the caption frame's list publishes it.
  bool ShowHeaderImage() const { return FShowHeaderImage; }
  void SetShowHeaderImage(bool V) { FShowHeaderImage = V; }

  // False here and true in TQZTCaptionFrameBase, so the panel form reports no caption.
  virtual bool HasCaption() { return false; }

  // Uses the same 2/0, 3/1 and 1/0 indexes as the panel header; these states and colours are named
  // in the caption frame's list.
  TQZTElemState* GetCaption(bool AIsActive) { return GetState(AIsActive ? 2 : 0); }
  TQZTElemState* GetFiller(bool AIsActive) { return GetState(AIsActive ? 3 : 1); }
  TColor GetTextColor(bool AIsActive) { return GetColor(AIsActive ? 1 : 0); }
  // State 5 is ActiveFrame and 4 is InactiveFrame; the glow uses 7 and 6 the same way.
  TQZTElemState* GetFrame(bool AIsActive) { return GetState(AIsActive ? 5 : 4); }
  TQZTElemState* GetGlow(bool AIsActive) { return GetState(AIsActive ? 7 : 6); }
  // Splits R into the caption rectangle and the rectangle inside the frame.
  void GetAreas(const TRect& R, TFont* AFont, TRect& ACaption, TRect& AFrameContent);

 private:
  // No header image and a normal border until the style sets them.
  bool FShowHeaderImage = false;
  TQZTFloatBorderKind FBorderKind = fbNormal;
};

// Fills indexes below the base frame's: CaptionMargins, CaptionContent and FillerMargins take
// margins 0..2 and the caption and filler states take 0..3, next to the frame's 4..8.
#define KESTRANE_CAPTIONFRAME_PROPS(X, C) \
  X(C, MARGINS, CaptionMargins, 0)        \
  X(C, STATE, InactiveCaption, 0)         \
  X(C, COLOR, InactiveTextColor, 0)       \
  X(C, STATE, InactiveFiller, 1)          \
  X(C, STATE, ActiveCaption, 2)           \
  X(C, COLOR, ActiveTextColor, 1)         \
  X(C, STATE, ActiveFiller, 3)            \
  X(C, MARGINS, CaptionContent, 1)        \
  X(C, MARGINS, FillerMargins, 2)         \
  X(C, VALUE, ShowHeaderImage, ShowHeaderImage, SetShowHeaderImage)

// A floating frame with a caption, used by the group and document forms.
class TQZTCaptionFrameBase : public TQZTFloatFrameBase {
  KESTRANE_STYLE_ELEM(TQZTCaptionFrameBase, TQZTFloatFrameBase)

 public:
  using TQZTFloatFrameBase::TQZTFloatFrameBase;

  // Yields the caption accessors of the list above.
  KESTRANE_CAPTIONFRAME_PROPS(KESTRANE_ELEM_ACCESSOR, TQZTCaptionFrameBase)

  bool HasCaption() override { return true; }
};

// Floating form for a single panel, built on the frame base alone, so it reports no caption.
class TQZTPanelFormElem : public TQZTFloatFrameBase {
  KESTRANE_STYLE_ELEM(TQZTPanelFormElem, TQZTFloatFrameBase)
 public:
  using TQZTFloatFrameBase::TQZTFloatFrameBase;
};
// Floating forms for a tab group and for documents, both with a caption.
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

#define KESTRANE_HOTSPOT_PROPS(X, C)     \
  X(C, VALUE, Width, Width, SetWidth)    \
  X(C, VALUE, Height, Height, SetHeight) \
  X(C, STATE, Background, 0)

// A docking guide shown while dragging: one Background state (0) and a fixed picture size;
// descendants place the active areas and pick their pictures.
class TQZTHotspotBase : public TQZTStyleElem {
  KESTRANE_STYLE_ELEM(TQZTHotspotBase, TQZTStyleElem)

 public:
  using TQZTStyleElem::TQZTStyleElem;

  // Yields Background (state 0); Width and Height expand to nothing and are hand-written below.
  KESTRANE_HOTSPOT_PROPS(KESTRANE_ELEM_ACCESSOR, TQZTHotspotBase)
  // A guide is one picture of Width x Height: a size QZTPictureFits does not
  // take with the other side raises "Invalid value" and is not kept.
  Integer Width() const { return FWidth; }
  void SetWidth(Integer V);
  Integer Height() const { return FHeight; }
  void SetHeight(Integer V);

  // Fills in ALayout a rectangle for each area in hsaSiteLeft .. hsaTabs.
  virtual void GetAreas(TQZTHotSpotLayout& ALayout) = 0;
  // False when the guide has no picture for AArea; else AState is it.
  virtual bool GetActiveArea(bool AEnabled, TQZTActiveArea AArea, TQZTElemState*& AState) = 0;

 private:
  // Size 0 until the style sets it.
  Integer FWidth = 0;
  Integer FHeight = 0;
};

// Enabled and Disabled are states 1 and 2, after the Background state 0 of the base.
#define KESTRANE_SIDEHOTSPOT_PROPS(X, C) \
  X(C, STATE, Enabled, 1)                \
  X(C, STATE, Disabled, 2)

// A guide at one edge of a site, with one picture for enabled and one for disabled.
class TQZTSideHotspotBase : public TQZTHotspotBase {
  KESTRANE_STYLE_ELEM(TQZTSideHotspotBase, TQZTHotspotBase)

 public:
  using TQZTHotspotBase::TQZTHotspotBase;

  KESTRANE_SIDEHOTSPOT_PROPS(KESTRANE_ELEM_ACCESSOR, TQZTSideHotspotBase)

  void GetAreas(TQZTHotSpotLayout& ALayout) override;
  // Picks Enabled or Disabled by AEnabled when AArea is one this guide shows.
  bool GetActiveArea(bool AEnabled, TQZTActiveArea AArea, TQZTElemState*& AState) override;
  // Which edge the guide belongs to, worked out from the class.
  TAlign Side();

 private:
  // alNone until Side has worked out the side.
  TAlign FSide = alNone;
};

// The four side guides differ only by class.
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

// The nine areas of a cross, in state and margins order: area A has the
// states Enabled<A> (1 + 2A) and Disabled<A> (2 + 2A) and the margins <A>Margins (A).
#define KESTRANE_CROSS_AREAS(X) X(Left) X(Top) X(Right) X(Bottom) X(LeftDoc) X(TopDoc) X(RightDoc) X(BottomDoc) X(Tabs)
// Prefixes each area name with ca to build the enumerators.
#define KESTRANE_CROSS_AREA_ENUM(A) ca##A,
// caLeft is 0 and caTabs is 8; for caTabs, Enabled reads state 17, Disabled state 18 and
// AreaMargins margins 8.
enum TQZTCrossArea : uint8_t { KESTRANE_CROSS_AREAS(KESTRANE_CROSS_AREA_ENUM) };
#undef KESTRANE_CROSS_AREA_ENUM

// A cross guide with nine areas; each area has its enabled and disabled state and its own margins,
// computed from the area number.
class TQZTCrossHotspotBase : public TQZTHotspotBase {
  KESTRANE_STYLE_ELEM(TQZTCrossHotspotBase, TQZTHotspotBase)

 public:
  using TQZTHotspotBase::TQZTHotspotBase;

  // State 0 is the base Background, so area states start at 1; caTop (1) gives states 3 and 4.
  TQZTElemState* Enabled(TQZTCrossArea A) { return GetState(1 + 2 * A); }
  TQZTElemState* Disabled(TQZTCrossArea A) { return GetState(2 + 2 * A); }
  TQZTMargins* AreaMargins(TQZTCrossArea A) { return GetMargins(A); }

  // Places the nine areas of the cross in ALayout.
  void GetAreas(TQZTHotSpotLayout& ALayout) override;
  // Maps AArea onto a cross area and picks its Enabled or Disabled picture; false when the cross
  // has no area for it.
  bool GetActiveArea(bool AEnabled, TQZTActiveArea AArea, TQZTElemState*& AState) override;
};

// A small and a large cross with the same layout rules; GetHotSpot receives ANeedBigCross to
// choose between them.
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

// --- The element set of the docking framework ----------------------------------------

class TQZTDockElems : public TQZTElemSet {
  KESTRANE_CLASS(TQZTDockElems, TQZTElemSet)

 public:
  // Bound to the default style.
  TQZTDockElems();
  // Bound to AStyle (nil: the default style).
  explicit TQZTDockElems(TQZTDockStyle* AStyle);

  // Plain reads of the fields below; each returns nil until the style binding has written it.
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
  // Returns the sliding panel element for ASide.
  TQZTPinPanelBase* GetPinPanel(TAlign ASide) const;
  // Returns one of the two sequence zone elements, chosen by AIsVert.
  TQZTSeqZoneBase* GetSeqZone(bool AIsVert) const;
  // Returns the document zone or the tool tab zone, chosen by AIsDocHost.
  TQZTTabedAreaBase* GetTabedArea(bool AIsDocHost) const;
  // Returns the button element that goes with the tabbed area GetTabedArea gives for the same
  // flag.
  TQZTTabedAreaBtnBase* GetTabedAreaButton(bool AIsDocHost) const;
  // Returns the guide element for AKind, with ANeedBigCross passed in to choose between the two
  // crosses.
  TQZTHotspotBase* GetHotSpot(TQZTHotSpotKind AKind, bool ANeedBigCross) const;
  // Returns the floating frame element for AKind; the result is typed as the frame base, so check
  // HasCaption before using caption parts.
  TQZTFloatFrameBase* GetForm(TQZTFloatFormKind AKind) const;
  // Returns the caption button element that goes with the form kind.
  TQZTFrameBtnBase* GetFormButton(TQZTFloatFormKind AKind) const;

  // Written by the style binding through the published properties.
  TQZTSiteBackElem* FSiteBack = nullptr;
  // Public so the binding can assign them; each starts as nullptr.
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
// default) with ARegistry. The unit adds it to the start-up registrations, so
// DockStyles() does this when it makes the registry.
void RegisterDockElems(TQZTDockStyles* ARegistry);

}  // namespace kestrane

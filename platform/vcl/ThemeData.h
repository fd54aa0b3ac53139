/*
 * Declares, one macro use per list, the enumerations the look-and-feel code speaks in: background
 * colours per kind of control, text colours per kind and state, the colour slots an element part
 * has, the list of themed elements, and one part enumeration per element. The four top-level lists
 * sit on uint8_t, the part lists on Integer. The count constants are one past each list's last
 * ordinal. A part value finds its element through the ThemedElementOf overload for its own type,
 * and KESTRANE_FOR_EACH_THEMED_PART names every part type in element order, so code can be
 * expanded once per element.
 */
#pragma once
// The look-and-feel vocabulary: style colours, style font colours, element
// colours, themed elements and the part enumeration of each element. Each is
// registered with the type information, so its value names can be listed and
// looked up; the ordinals are stable (compiled colour expressions store them).

#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Types.h"

namespace kestrane {

// Declares an enumeration and its type information from one list of names.
#define KESTRANE_THEME_ENUM(Enum, Base, ...) \
  enum Enum : Base { __VA_ARGS__ };          \
  KESTRANE_ENUM_INFO(Enum, __VA_ARGS__)

// Background colours of the kinds of control.
KESTRANE_THEME_ENUM(TStyleColor, uint8_t, scBorder, scButtonDisabled, scButtonFocused, scButtonHot, scButtonNormal,
                    scButtonPressed, scCategoryButtons, scCategoryButtonsGradientBase, scCategoryButtonsGradientEnd,
                    scCategoryPanelGroup, scComboBox, scComboBoxDisabled, scEdit, scEditDisabled, scGrid,
                    scGenericBackground, scGenericGradientBase, scGenericGradientEnd, scHintGradientBase,
                    scHintGradientEnd, scListBox, scListBoxDisabled, scListView, scPanel, scPanelDisabled, scSplitter,
                    scToolBarGradientBase, scToolBarGradientEnd, scTreeView, scWindow)

// Text colours of the kinds of control in their states (the misspelt
// category-button names are kept as they are known).
KESTRANE_THEME_ENUM(
    TStyleFont, uint8_t, sfButtonTextDisabled, sfButtonTextFocused, sfButtonTextHot, sfButtonTextNormal,
    sfButtonTextPressed, sfCaptionTextInactive, sfCaptionTextNormal, sfCategoryPanelGroupHeaderHot,
    sfCategoryPanelGroupHeaderNormal, sfCatgeoryButtonsCategoryNormal, sfCatgeoryButtonsCategorySelected,
    sfCatgeoryButtonsHot, sfCatgeoryButtonsNormal, sfCatgeoryButtonsSelected, sfCheckBoxTextDisabled,
    sfCheckBoxTextFocused, sfCheckBoxTextHot, sfCheckBoxTextNormal, sfCheckBoxTextPressed, sfComboBoxItemDisabled,
    sfComboBoxItemFocused, sfComboBoxItemHot, sfComboBoxItemNormal, sfComboBoxItemSelected, sfEditBoxTextDisabled,
    sfEditBoxTextFocused, sfEditBoxTextHot, sfEditBoxTextNormal, sfEditBoxTextSelected, sfGridItemFixedHot,
    sfGridItemFixedNormal, sfGridItemFixedPressed, sfGridItemNormal, sfGridItemSelected, sfGroupBoxTextDisabled,
    sfGroupBoxTextNormal, sfHeaderSectionTextDisabled, sfHeaderSectionTextHot, sfHeaderSectionTextNormal,
    sfHeaderSectionTextPressed, sfListItemTextDisabled, sfListItemTextFocused, sfListItemTextHot, sfListItemTextNormal,
    sfListItemTextSelected, sfMenuItemTextDisabled, sfMenuItemTextHot, sfMenuItemTextNormal, sfMenuItemTextSelected,
    sfPanelTextDisabled, sfPanelTextNormal, sfPopupMenuItemTextDisabled, sfPopupMenuItemTextHot,
    sfPopupMenuItemTextNormal, sfPopupMenuItemTextSelected, sfRadioButtonTextDisabled, sfRadioButtonTextFocused,
    sfRadioButtonTextHot, sfRadioButtonTextNormal, sfRadioButtonTextPressed, sfSmCaptionTextInactive,
    sfSmCaptionTextNormal, sfStatusPanelTextDisabled, sfStatusPanelTextNormal, sfTabTextActiveDisabled,
    sfTabTextActiveHot, sfTabTextActiveNormal, sfTabTextInactiveDisabled, sfTabTextInactiveHot, sfTabTextInactiveNormal,
    sfTextLabelDisabled, sfTextLabelFocused, sfTextLabelHot, sfTextLabelNormal, sfToolItemTextDisabled,
    sfToolItemTextHot, sfToolItemTextNormal, sfToolItemTextSelected, sfTreeItemTextDisabled, sfTreeItemTextFocused,
    sfTreeItemTextHot, sfTreeItemTextNormal, sfTreeItemTextSelected, sfWindowTextDisabled, sfWindowTextNormal)

// The colours an element part has.
KESTRANE_THEME_ENUM(TElementColor, uint8_t, ecBorderColor, ecFillColor, ecTextColor, ecEdgeLightColor,
                    ecEdgeHighlightColor, ecEdgeShadowColor, ecEdgeDkShadowColor, ecEdgeFillColor, ecTransparentColor,
                    ecGradientColor1, ecGradientColor2, ecAccentColor1, ecAccentColor2, ecAccentColor3, ecAccentColor4,
                    ecAccentColor5, ecShadowColor, ecGlowColor, ecTextBorderColor, ecTextShadowColor, ecGlyphTextColor,
                    ecGlowTextColor, ecFillColorHint, ecBorderColorHint, ecAccentColorHint, ecHeadingColor,
                    ecHeadingTextColor)

// The themed elements; each has a part enumeration below, in this order.
KESTRANE_THEME_ENUM(TThemedElement, uint8_t, teButton, teClock, teComboBox, teDatePicker, teEdit, teExplorerBar,
                    teFlyOut, teHeader, teLink, teListView, teMenu, teMenuBand, teMonthCal, teNavigation, tePage,
                    teProgress, teRebar, teScrollBar, teSpin, teStartPanel, teStatus, teTab, teTaskBand, teTaskBar,
                    teTaskDialog, teTextStyle, teToolBar, teToolTip, teTrackBar, teTrayNotify, teTreeview, teWindow,
                    teCategoryButtons, teCategoryPanelGroup, teCheckListBox, teControlBar, teDataNavButtons, teGrid,
                    teHint, tePanel, teTabSet, teTextLabel)

constexpr Integer StyleColorCount = scWindow + 1;
// 85: TStyleFont runs from sfButtonTextDisabled at 0 to sfWindowTextNormal at 84, so ordinals
// 0..84 index an array of this length; StyleColorCount above works out the same way to 30. Each
// count holds only while its named member stays last in its list, so a name appended after it
// needs this line changed too. 85 fits the uint8_t base.
constexpr Integer StyleFontCount = sfWindowTextNormal + 1;
// 27: ecBorderColor is 0 and ecHeadingTextColor 26; the five accent colours sit at 11..15 and the
// three hint colours at 22..24.
constexpr Integer ElementColorCount = ecHeadingTextColor + 1;
// 42: teButton is 0 and teTextLabel 41. It equals the number of ThemedElementOf overloads and of
// names in KESTRANE_FOR_EACH_THEMED_PART, both kept in this same order, one per element.
constexpr Integer ThemedElementCount = teTextLabel + 1;

// --- Part enumerations, one per themed element ---------------------------------
// Each starts with a "don't care" and a root part; the rest name a piece of the
// element in a state.

KESTRANE_THEME_ENUM(TThemedButton, Integer, tbButtonDontCare, tbButtonRoot, tbPushButtonNormal, tbPushButtonHot,
                    tbPushButtonPressed, tbPushButtonDisabled, tbPushButtonDefaulted, tbPushButtonDefaultedAnimating,
                    tbRadioButtonUncheckedNormal, tbRadioButtonUncheckedHot, tbRadioButtonUncheckedPressed,
                    tbRadioButtonUncheckedDisabled, tbRadioButtonCheckedNormal, tbRadioButtonCheckedHot,
                    tbRadioButtonCheckedPressed, tbRadioButtonCheckedDisabled, tbCheckBoxUncheckedNormal,
                    tbCheckBoxUncheckedHot, tbCheckBoxUncheckedPressed, tbCheckBoxUncheckedDisabled,
                    tbCheckBoxCheckedNormal, tbCheckBoxCheckedHot, tbCheckBoxCheckedPressed, tbCheckBoxCheckedDisabled,
                    tbCheckBoxMixedNormal, tbCheckBoxMixedHot, tbCheckBoxMixedPressed, tbCheckBoxMixedDisabled,
                    tbCheckBoxImplicitNormal, tbCheckBoxImplicitHot, tbCheckBoxImplicitPressed,
                    tbCheckBoxImplicitDisabled, tbCheckBoxExcludedNormal, tbCheckBoxExcludedHot,
                    tbCheckBoxExcludedPressed, tbCheckBoxExcludedDisabled, tbGroupBoxNormal, tbGroupBoxDisabled,
                    tbUserButton, tbCommandLinkNormal, tbCommandLinkHot, tbCommandLinkPressed, tbCommandLinkDisabled,
                    tbCommandLinkDefaulted, tbCommandLinkDefaultedAnimating, tbCommandLinkGlyphNormal,
                    tbCommandLinkGlyphHot, tbCommandLinkGlyphPressed, tbCommandLinkGlyphDisabled,
                    tbCommandLinkGlyphDefaulted)
KESTRANE_THEME_ENUM(TThemedClock, Integer, tcClockDontCare, tcClockRoot, tcTimeNormal, tcTimeHot, tcTimePressed)
KESTRANE_THEME_ENUM(TThemedComboBox, Integer, tcbComboBoxDontCare, tcbComboBoxRoot, tcbDropDownButtonNormal,
                    tcbDropDownButtonHot, tcbDropDownButtonPressed, tcbDropDownButtonDisabled, tcbBackground,
                    tcbTransparentBackgroundNormal, tcbTransparentBackgroundHot, tcbTransparentBackgroundDisabled,
                    tcbTransparentBackgroundFocused, tcbBorderNormal, tcbBorderHot, tcbBorderFocused, tcbBorderDisabled,
                    tcbReadOnlyNormal, tcbReadOnlyHot, tcbReadOnlyPressed, tcbReadOnlyDisabled,
                    tcbDropDownButtonRightNormal, tcbDropDownButtonRightHot, tcbDropDownButtonRightPressed,
                    tcbDropDownButtonRightDisabled, tcbDropDownButtonLeftNormal, tcbDropDownButtonLeftHot,
                    tcbDropDownButtonLeftPressed, tcbDropDownButtonLeftDisabled, tcbCueBannerNormal, tcbCueBannerHot,
                    tcbCueBannerPressed, tcbCueBannerDisabled, tcbImageFrameNormal, tcbImageFrameHot,
                    tcbImageFramePressed, tcbImageFrameDisabled, tcbListItemNormal, tcbListItemHot, tcbListItemSelected,
                    tcbListItemDisabled)
KESTRANE_THEME_ENUM(TThemedDatePicker, Integer, tdpDatePickerDontCare, tdpDatePickerRoot, tdpDateTextNormal,
                    tdpDateTextDisabled, tdpDateTextSelected, tdpDateBorderNormal, tdpDateBorderHot,
                    tdpDateBorderFocused, tdpDateBorderDisabled, tdpShowCalendarButtonRightNormal,
                    tdpShowCalendarButtonRightHot, tdpShowCalendarButtonRightPressed,
                    tdpShowCalendarButtonRightDisabled)
KESTRANE_THEME_ENUM(TThemedEdit, Integer, teEditDontCare, teEditRoot, teEditTextNormal, teEditTextHot,
                    teEditTextSelected, teEditTextDisabled, teEditTextFocused, teEditTextReadOnly, teEditTextAssist,
                    teEditCaret, teBackgroundNormal, teBackgroundHot, teBackgroundDisabled, teBackgroundFocused,
                    teBackgroundReadOnly, teBackgroundAssist, teEditPassword, teBackgroundWithBorderNormal,
                    teBackgroundWithBorderHot, teBackgroundWithBorderDisabled, teBackgroundWithBorderFocused,
                    teEditBorderNoScrollNormal, teEditBorderNoScrollHot, teEditBorderNoScrollFocused,
                    teEditBorderNoScrollDisabled, teEditBorderHScrollNormal, teEditBorderHScrollHot,
                    teEditBorderHScrollFocused, teEditBorderHScrollDisabled, teEditBorderVScrollNormal,
                    teEditBorderVScrollHot, teEditBorderVScrollFocused, teEditBorderVScrollDisabled,
                    teEditBorderHVScrollNormal, teEditBorderHVScrollHot, teEditBorderHVScrollFocused,
                    teEditBorderHVScrollDisabled)
KESTRANE_THEME_ENUM(TThemedExplorerBar, Integer, tebExplorerBarDontCare, tebExplorerBarRoot, tebHeaderBackgroundNormal,
                    tebHeaderBackgroundHot, tebHeaderBackgroundPressed, tebHeaderCloseNormal, tebHeaderCloseHot,
                    tebHeaderClosePressed, tebHeaderPinNormal, tebHeaderPinHot, tebHeaderPinPressed,
                    tebHeaderPinSelectedNormal, tebHeaderPinSelectedHot, tebHeaderPinSelectedPressed,
                    tebIEBarMenuNormal, tebIEBarMenuHot, tebIEBarMenuPressed, tebNormalGroupBackground,
                    tebNormalGroupCollapseNormal, tebNormalGroupCollapseHot, tebNormalGroupCollapsePressed,
                    tebNormalGroupExpandNormal, tebNormalGroupExpandHot, tebNormalGroupExpandPressed,
                    tebNormalGroupHead, tebSpecialGroupBackground, tebSpecialGroupCollapseNormal,
                    tebSpecialGroupCollapseHot, tebSpecialGroupCollapsePressed, tebSpecialGroupExpandNormal,
                    tebSpecialGroupExpandHot, tebSpecialGroupExpandPressed, tebSpecialGroupHead)
KESTRANE_THEME_ENUM(TThemedFlyOut, Integer, tfoFlyOutDontCare, tfoFlyOutRoot, tfoHeader, tfoBodyNormal,
                    tfoBodyEmphasized, tfoLabelNormal, tfoLabelSelected, tfoLabelEmphasized, tfoLabelDisabled,
                    tfoLinkNormal, tfoLinkHover, tfoDividerNormal, tfoLinkAreaNormal, tfoLinkHeaderNormal,
                    tfoLinkHeaderHover, tfoWindow)
KESTRANE_THEME_ENUM(TThemedHeader, Integer, thHeaderDontCare, thHeaderRoot, thHeaderItemNormal, thHeaderItemHot,
                    thHeaderItemPressed, thHeaderItemSortedNormal, thHeaderItemSortedHot, thHeaderItemSortedPressed,
                    thHeaderItemIconNormal, thHeaderItemIconHot, thHeaderItemIconPressed, thHeaderItemIconSortedNormal,
                    thHeaderItemIconSortedHot, thHeaderItemIconSortedPressed, thHeaderItemLeftNormal,
                    thHeaderItemLeftHot, thHeaderItemLeftPressed, thHeaderItemRightNormal, thHeaderItemRightHot,
                    thHeaderItemRightPressed, thHeaderSortArrowSortedUp, thHeaderSortArrowSortedDown,
                    thHeaderDropDownNormal, thHeaderDropDownSoftHot, thHeaderDropDownHot, thHeaderDropDownFilterNormal,
                    thHeaderDropDownFilterSoftHot, thHeaderDropDownFilterHot, thHeaderOverflowNormal,
                    thHeaderOverflowHot)
KESTRANE_THEME_ENUM(TThemedLink, Integer, tlLinkDontCare, tlLinkRoot, tlLinkTextNormal, tlLinkTextHot,
                    tlLinkTextPressed, tlLinkTextDisabled)
KESTRANE_THEME_ENUM(TThemedListview, Integer, tlvListViewDontCare, tlvListViewRoot, tlvListItemNormal, tlvListItemHot,
                    tlvListItemSelected, tlvListItemDisabled, tlvListItemSelectedNotFocus, tlvListItemHotSelected,
                    tlvListGroup, tlvListDetail, tlvListSortDetail, tlvEmptyText, tlvGroupHeaderOpen,
                    tlvGroupHeaderOpenHot, tlvGroupHeaderOpenSelected, tlvGroupHeaderOpenSelectedHot,
                    tlvGroupHeaderOpenSelectedNotFocused, tlvGroupHeaderOpenSelectedNotFocusedHot,
                    tlvGroupHeaderOpenMixedSelection, tlvGroupHeaderOpenMixedSelectionHot, tlvGroupHeaderClose,
                    tlvGroupHeaderCloseHot, tlvGroupHeaderCloseSelected, tlvGroupHeaderCloseSelectedHot,
                    tlvGroupHeaderCloseSelectedNotFocused, tlvGroupHeaderCloseSelectedNotFocusedHot,
                    tlvGroupHeaderCloseMixedSelection, tlvGroupHeaderCloseMixedSelectionHot, tlvGroupHeaderLineOpen,
                    tlvGroupHeaderLineOpenHot, tlvGroupHeaderLineClose, tlvGroupHeaderLineCloseHot,
                    tlvExpandButtonNormal, tlvExpandButtonHot, tlvExpandButtonPressed, tlvCollapseButtonNormal,
                    tlvCollapseButtonHot, tlvCollapseButtonPressed, tlvColumnDetail)
KESTRANE_THEME_ENUM(TThemedMenu, Integer, tmMenuDontCare, tmMenuRoot, tmMenuItemNormal, tmMenuItemSelected,
                    tmMenuItemDemoted, tmMenuDropDown, tmMenuBarItem, tmMenuBarDropDown, tmChevron, tmSeparator,
                    tmMenuBarBackgroundActive, tmMenuBarBackgroundInactive, tmMenuBarItemNormal, tmMenuBarItemHot,
                    tmMenuBarItemPushed, tmMenuBarItemDisabled, tmMenuBarItemDisabledHot, tmMenuBarItemDisabledPushed,
                    tmPopupBackground, tmPopupBorders, tmPopupCheckMarkNormal, tmPopupCheckMarkDisabled,
                    tmPopupBulletNormal, tmPopupBulletDisabled, tmPopupCheckBackgroundDisabled,
                    tmPopupCheckBackgroundNormal, tmPopupCheckBackgroundBitmap, tmPopupGutter, tmPopupItemNormal,
                    tmPopupItemHot, tmPopupItemDisabled, tmPopupItemDisabledHot, tmPopupSeparator, tmPopupSubMenuNormal,
                    tmPopupSubMenuDisabled, tmSystemCloseNormal, tmSystemCloseDisabled, tmSystemMaximizeNormal,
                    tmSystemMaximizeDisabled, tmSystemMinimizeNormal, tmSystemMinimizeDisabled, tmSystemRestoreNormal,
                    tmSystemRestoreDisabled)
KESTRANE_THEME_ENUM(TThemedMenuBand, Integer, tmbMenuBandDontCare, tmbMenuBandRoot, tmbNewAppButtonNormal,
                    tmbNewAppButtonHot, tmbNewAppButtonPressed, tmbNewAppButtonDisabled, tmbNewAppButtonChecked,
                    tmbNewAppButtonHotChecked, tmbSeparator)
KESTRANE_THEME_ENUM(TThemedMonthCal, Integer, tmcMonthCalDontCare, tmcMonthCalRoot, tmcBackground, tmcBorders,
                    tmcGridBackground, tmcColHeaderSplitter, tmcGridCellBackgroundSelected, tmcGridCellBackgroundHot,
                    tmcGridCellBackgroundSelectedHot, tmcGridCellBackgroundSelectedNotFocused,
                    tmcGridCellBackgroundToday, tmcGridCellHot, tmcGridCellHasState, tmcGridCellHasStateHot,
                    tmcGridCellToday, tmcGridCellUpperHot, tmcGridCellUpperHasState, tmcGridCellUpperHasStateHot,
                    tmcTrailingGridCellHot, tmcTrailingGridCellHasState, tmcTrailingGridCellHasStateHot,
                    tmcTrailingGridCellToday, tmcNavNextNormal, tmcNavNextHot, tmcNavNextPressed, tmcNavNextDisabled,
                    tmcNavPrevNormal, tmcNavPrevHot, tmcNavPrevPressed, tmcNavPrevDisabled)
KESTRANE_THEME_ENUM(TThemedNavigation, Integer, tnNavigationDontCare, tnNavigationRoot, tnBackButtonNormal,
                    tnBackButtonHot, tnBackButtonPressed, tnBackButtonDisabled, tnForwardButtonNormal,
                    tnForwardButtonHot, tnForwardButtonPressed, tnForwardButtonDisabled, tnMenuButtonNormal,
                    tnMenuButtonHot, tnMenuButtonPressed, tnMenuButtonDisabled)
KESTRANE_THEME_ENUM(TThemedPage, Integer, tpgPageDontCare, tpgPageRoot, tpgUpNormal, tpgUpHot, tpgUpPressed,
                    tpgUpDisabled, tpgDownNormal, tpgDownHot, tpgDownPressed, tpgDownDisabled, tpgUpHorzNormal,
                    tpgUpHorzHot, tpgUpHorzPressed, tpgUpHorzDisabled, tpgDownHorzNormal, tpgDownHorzHot,
                    tpgDownHorzPressed, tpgDownHorzDisabled)
KESTRANE_THEME_ENUM(TThemedProgress, Integer, tprProgressDontCare, tprProgressRoot, tprBar, tprBarVert, tprChunk,
                    tprChunkVert, tprFill, tprFillVert, tprFillNormal, tprFillError, tprFillPaused, tprFillPartial,
                    tprFillVertNormal, tprFillVertError, tprFillVertPaused, tprFillVertPartial, tprPulseOverlay,
                    tprMoveOverlay, tprPulseOverlayVert, tprMoveOverlayVert, tprTransparentBar, tprTransparentBarNormal,
                    tprTransparentBarPartial, tprTransparentBarVert, tprTransparentBarVertNormal,
                    tprTransparentBarVertPartial)
KESTRANE_THEME_ENUM(TThemedRebar, Integer, trbRebarDontCare, trbRebarRoot, trbGripper, trbGripperVert, trbBand,
                    trbChevronNormal, trbChevronHot, trbChevronPressed, trbChevronVertNormal, trbChevronVertHot,
                    trbChevronVertPressed, trbBackground, trbSplitter, trbSplitterNormal, trbSplitterHot,
                    trbSplitterPressed, trbSplitterVertNormal, trbSplitterVertHot, trbSplitterVertPressed)
KESTRANE_THEME_ENUM(TThemedScrollBar, Integer, tsbScrollBarDontCare, tsbScrollBarRoot, tsbArrowBtnUpNormal,
                    tsbArrowBtnUpHot, tsbArrowBtnUpPressed, tsbArrowBtnUpDisabled, tsbArrowBtnUpHover,
                    tsbArrowBtnDownNormal, tsbArrowBtnDownHot, tsbArrowBtnDownPressed, tsbArrowBtnDownDisabled,
                    tsbArrowBtnDownHover, tsbArrowBtnLeftNormal, tsbArrowBtnLeftHot, tsbArrowBtnLeftPressed,
                    tsbArrowBtnLeftDisabled, tsbArrowBtnLeftHover, tsbArrowBtnRightNormal, tsbArrowBtnRightHot,
                    tsbArrowBtnRightPressed, tsbArrowBtnRightDisabled, tsbArrowBtnRightHover, tsbThumbBtnHorzNormal,
                    tsbThumbBtnHorzHot, tsbThumbBtnHorzPressed, tsbThumbBtnHorzDisabled, tsbThumbBtnVertNormal,
                    tsbThumbBtnVertHot, tsbThumbBtnVertPressed, tsbThumbBtnVertDisabled, tsbLowerTrackHorzNormal,
                    tsbLowerTrackHorzHot, tsbLowerTrackHorzPressed, tsbLowerTrackHorzDisabled, tsbUpperTrackHorzNormal,
                    tsbUpperTrackHorzHot, tsbUpperTrackHorzPressed, tsbUpperTrackHorzDisabled, tsbLowerTrackVertNormal,
                    tsbLowerTrackVertHot, tsbLowerTrackVertPressed, tsbLowerTrackVertDisabled, tsbUpperTrackVertNormal,
                    tsbUpperTrackVertHot, tsbUpperTrackVertPressed, tsbUpperTrackVertDisabled, tsbGripperHorzNormal,
                    tsbGripperHorzHot, tsbGripperHorzPressed, tsbGripperHorzDisabled, tsbGripperVertNormal,
                    tsbGripperVertHot, tsbGripperVertPressed, tsbGripperVertDisabled, tsbSizeBoxRightAlign,
                    tsbSizeBoxLeftAlign, tsbSizeBoxTopRightAlign, tsbSizeBoxTopLeftAlign,
                    tsbSizeBoxHalfBottomRightAlign, tsbSizeBoxHalfBottomLeftAlign, tsbSizeBoxHalfTopRightAlign,
                    tsbSizeBoxHalfTopLeftAlign, tsbSizeBoxBackground)
KESTRANE_THEME_ENUM(TThemedSpin, Integer, tspSpinDontCare, tspSpinRoot, tspUpNormal, tspUpHot, tspUpPressed,
                    tspUpDisabled, tspDownNormal, tspDownHot, tspDownPressed, tspDownDisabled, tspUpHorzNormal,
                    tspUpHorzHot, tspUpHorzPressed, tspUpHorzDisabled, tspDownHorzNormal, tspDownHorzHot,
                    tspDownHorzPressed, tspDownHorzDisabled)
KESTRANE_THEME_ENUM(TThemedStartPanel, Integer, tstpStartPanelDontCare, tstpStartPanelRoot, tstpUserPane,
                    tstpMorePrograms, tstpMoreProgramsArrowNormal, tstpMoreProgramsArrowHot,
                    tstpMoreProgramsArrowPressed, tstpProgList, tstpProgListSeparator, tstpPlacesList,
                    tstpPlacesListSeparator, tstpLogOff, tstpLogOffButtonsNormal, tstpLogOffButtonsHot,
                    tstpLogOffButtonsPressed, tstpUserPicture, tstpPreview)
KESTRANE_THEME_ENUM(TThemedStatus, Integer, tstStatusDontCare, tstStatusRoot, tstPane, tstGripperPane, tstGripper,
                    tstStatusBackground)
KESTRANE_THEME_ENUM(TThemedTab, Integer, ttTabDontCare, ttTabRoot, ttTabItemNormal, ttTabItemHot, ttTabItemSelected,
                    ttTabItemDisabled, ttTabItemFocused, ttTabItemLeftEdgeNormal, ttTabItemLeftEdgeHot,
                    ttTabItemLeftEdgeSelected, ttTabItemLeftEdgeDisabled, ttTabItemLeftEdgeFocused,
                    ttTabItemRightEdgeNormal, ttTabItemRightEdgeHot, ttTabItemRightEdgeSelected,
                    ttTabItemRightEdgeDisabled, ttTabItemRightEdgeFocused, ttTabItemBothEdgeNormal,
                    ttTabItemBothEdgeHot, ttTabItemBothEdgeSelected, ttTabItemBothEdgeDisabled,
                    ttTabItemBothEdgeFocused, ttTopTabItemNormal, ttTopTabItemHot, ttTopTabItemSelected,
                    ttTopTabItemDisabled, ttTopTabItemFocused, ttTopTabItemLeftEdgeNormal, ttTopTabItemLeftEdgeHot,
                    ttTopTabItemLeftEdgeSelected, ttTopTabItemLeftEdgeDisabled, ttTopTabItemLeftEdgeFocused,
                    ttTopTabItemRightEdgeNormal, ttTopTabItemRightEdgeHot, ttTopTabItemRightEdgeSelected,
                    ttTopTabItemRightEdgeDisabled, ttTopTabItemRightEdgeFocused, ttTopTabItemBothEdgeNormal,
                    ttTopTabItemBothEdgeHot, ttTopTabItemBothEdgeSelected, ttTopTabItemBothEdgeDisabled,
                    ttTopTabItemBothEdgeFocused, ttBottomTabItemNormal, ttBottomTabItemHot, ttBottomTabItemSelected,
                    ttBottomTabItemDisabled, ttBottomTabItemFocused, ttTabScrollLeftNormal, ttTabScrollLeftHot,
                    ttTabScrollLeftPressed, ttTabScrollLeftDisabled, ttTabScrollRightNormal, ttTabScrollRightHot,
                    ttTabScrollRightPressed, ttTabScrollRightDisabled, ttPane, ttBody, ttAeroWizardBody)
KESTRANE_THEME_ENUM(TThemedTaskBand, Integer, ttbdTaskBandDontCare, ttbdTaskBandRoot, ttbdGroupCount, ttbdFlashButton,
                    ttbdFlashButtonGroupMenu)
KESTRANE_THEME_ENUM(TThemedTaskBar, Integer, ttbrTaskBarDontCare, ttbrTaskBarRoot, ttbrTimeNormal, ttbrBackgroundBottom,
                    ttbrBackgroundRight, ttbrBackgroundTop, ttbrBackgroundLeft, ttbrSizingBarBottom, ttbrSizingBarRight,
                    ttbrSizingBarTop, ttbrSizingBarLeft)
KESTRANE_THEME_ENUM(TThemedTaskDialog, Integer, ttdTaskDialogDontCare, ttdTaskDialogRoot, ttdPrimaryPanel,
                    ttdMainInstructionPane, ttdMainIcon, ttdContentPane, ttdContentIcon, ttdExpandedContent,
                    ttdCommandLinkPane, ttdSecondaryPanel, ttdControlPane, ttdButtonSection, ttdButtonWrapper,
                    ttdExpandoText, ttdExpandoButtonNormal, ttdExpandoButtonHover, ttdExpandoButtonPressed,
                    ttdExpandoButtonExpandedNormal, ttdExpandoButtonExpandedHover, ttdExpandoButtonExpandedPressed,
                    ttdVerificationText, ttdFootnotePane, ttdFootnoteArea, ttdFootnoteSeparator, ttdExpandedFooterArea,
                    ttdProgressBar, ttdImageAlignment, ttdRadioButtonPane)
KESTRANE_THEME_ENUM(TThemedTextStyle, Integer, ttxTextStyleDontCare, ttxTextStyleRoot, ttxPanelContent,
                    ttxMainInstruction, ttxInstruction, ttxBodyTitle, ttxBodyText, ttxSecondaryText,
                    ttxHyperLinkTextNormal, ttxHyperLinkTextHot, ttxHyperLinkTextPressed, ttxHyperLinkTextDisabled,
                    ttxExpanded, ttxLabel, ttxLabelDisabled, ttxControlLabelNormal, ttxControlLabelDisabled)
KESTRANE_THEME_ENUM(TThemedToolBar, Integer, ttbToolBarDontCare, ttbToolBarRoot, ttbButtonNormal, ttbButtonHot,
                    ttbButtonPressed, ttbButtonDisabled, ttbButtonChecked, ttbButtonCheckedHot, ttbButtonNearHot,
                    ttbButtonOtherSideHot, ttbDropDownButtonNormal, ttbDropDownButtonHot, ttbDropDownButtonPressed,
                    ttbDropDownButtonDisabled, ttbDropDownButtonChecked, ttbDropDownButtonCheckedHot,
                    ttbDropDownButtonNearHot, ttbDropDownButtonOtherSideHot, ttbSplitButtonNormal, ttbSplitButtonHot,
                    ttbSplitButtonPressed, ttbSplitButtonDisabled, ttbSplitButtonChecked, ttbSplitButtonCheckedHot,
                    ttbSplitButtonNearHot, ttbSplitButtonOtherSideHot, ttbSplitButtonDropDownNormal,
                    ttbSplitButtonDropDownHot, ttbSplitButtonDropDownPressed, ttbSplitButtonDropDownDisabled,
                    ttbSplitButtonDropDownChecked, ttbSplitButtonDropDownCheckedHot, ttbSplitButtonDropDownNearHot,
                    ttbSplitButtonDropDownOtherSideHot, ttbSeparator, ttbSeparatorVert, ttbDropDownButtonGlyphNormal,
                    ttbDropDownButtonGlyphHot, ttbDropDownButtonGlyphPressed, ttbDropDownButtonGlyphDisabled)
KESTRANE_THEME_ENUM(TThemedToolTip, Integer, tttToolTipDontCare, tttToolTipRoot, tttStandardNormal, tttStandardLink,
                    tttStandardTitleNormal, tttStandardTitleLink, tttBaloonNormal, tttBaloonLink, tttBaloonTitleNormal,
                    tttBaloonTitleLink, tttCloseNormal, tttCloseHot, tttClosePressed, tttBalloonStemPointingUpLeftWall,
                    tttBalloonStemPointingUpCentered, tttBalloonStemPointingUpRightWall,
                    tttBalloonStemPointingDownLeftWall, tttBalloonStemPointingDownCentered,
                    tttBalloonStemPointingDownRightWall, tttWrench)
KESTRANE_THEME_ENUM(TThemedTrackBar, Integer, ttrkTrackBarDontCare, ttrkTrackBarRoot, ttrkTrack, ttrkTrackVert,
                    ttrkThumbNormal, ttrkThumbHot, ttrkThumbPressed, ttrkThumbDisabled, ttrkThumbFocused,
                    ttrkThumbBottomNormal, ttrkThumbBottomHot, ttrkThumbBottomPressed, ttrkThumbBottomDisabled,
                    ttrkThumbBottomFocused, ttrkThumbTopNormal, ttrkThumbTopHot, ttrkThumbTopPressed,
                    ttrkThumbTopDisabled, ttrkThumbTopFocused, ttrkThumbVertNormal, ttrkThumbVertHot,
                    ttrkThumbVertPressed, ttrkThumbVertDisabled, ttrkThumbVertFocused, ttrkThumbLeftNormal,
                    ttrkThumbLeftHot, ttrkThumbLeftPressed, ttrkThumbLeftDisabled, ttrkThumbLeftFocused,
                    ttrkThumbRightNormal, ttrkThumbRightHot, ttrkThumbRightPressed, ttrkThumbRightDisabled,
                    ttrkThumbRightFocused, ttrkTics, ttrkTicsVert)
KESTRANE_THEME_ENUM(TThemedTrayNotify, Integer, ttnTrayNotifyDontCare, ttnTrayNotifyRoot, ttnBackground,
                    ttnAnimBackground)
KESTRANE_THEME_ENUM(TThemedTreeview, Integer, ttvTreeviewDontCare, ttvTreeviewRoot, ttvTreeItemNormal, ttvTreeItemHot,
                    ttvTreeItemSelected, ttvTreeItemDisabled, ttvTreeItemSelectedNotFocus, ttvTreeItemHotSelected,
                    ttvGlyphClosed, ttvGlyphOpened, ttvBranch, ttvHotGlyphClosed, ttvHotGlyphOpened, ttvTreeItemFocused,
                    ttvTreeLines)
KESTRANE_THEME_ENUM(
    TThemedWindow, Integer, twWindowDontCare, twWindowRoot, twCaptionActive, twCaptionInactive, twCaptionDisabled,
    twSmallCaptionActive, twSmallCaptionInactive, twSmallCaptionDisabled, twMinCaptionActive, twMinCaptionInactive,
    twMinCaptionDisabled, twSmallMinCaptionActive, twSmallMinCaptionInactive, twSmallMinCaptionDisabled,
    twMaxCaptionActive, twMaxCaptionInactive, twMaxCaptionDisabled, twSmallMaxCaptionActive, twSmallMaxCaptionInactive,
    twSmallMaxCaptionDisabled, twFrameLeftActive, twFrameLeftInactive, twFrameRightActive, twFrameRightInactive,
    twFrameBottomActive, twFrameBottomInactive, twSmallFrameLeftActive, twSmallFrameLeftInactive,
    twSmallFrameRightActive, twSmallFrameRightInactive, twSmallFrameBottomActive, twSmallFrameBottomInactive,
    twSysButtonNormal, twSysButtonHot, twSysButtonPressed, twSysButtonDisabled, twSysButtonInactive,
    twMDISysButtonNormal, twMDISysButtonHot, twMDISysButtonPressed, twMDISysButtonDisabled, twMDISysButtonInactive,
    twMinButtonNormal, twMinButtonHot, twMinButtonPressed, twMinButtonDisabled, twMinButtonInactive,
    twMDIMinButtonNormal, twMDIMinButtonHot, twMDIMinButtonPressed, twMDIMinButtonDisabled, twMDIMinButtonInactive,
    twMaxButtonNormal, twMaxButtonHot, twMaxButtonPressed, twMaxButtonDisabled, twMaxButtonInactive,
    twCloseButtonNormal, twCloseButtonHot, twCloseButtonPressed, twCloseButtonDisabled, twCloseButtonInactive,
    twSmallCloseButtonNormal, twSmallCloseButtonHot, twSmallCloseButtonPressed, twSmallCloseButtonDisabled,
    twSmallCloseButtonInactive, twMDICloseButtonNormal, twMDICloseButtonHot, twMDICloseButtonPressed,
    twMDICloseButtonDisabled, twMDICloseButtonInactive, twRestoreButtonNormal, twRestoreButtonHot,
    twRestoreButtonPressed, twRestoreButtonDisabled, twRestoreButtonInactive, twMDIRestoreButtonNormal,
    twMDIRestoreButtonHot, twMDIRestoreButtonPressed, twMDIRestoreButtonDisabled, twMDIRestoreButtonInactive,
    twHelpButtonNormal, twHelpButtonHot, twHelpButtonPressed, twHelpButtonDisabled, twHelpButtonInactive,
    twMDIHelpButtonNormal, twMDIHelpButtonHot, twMDIHelpButtonPressed, twMDIHelpButtonDisabled, twMDIHelpButtonInactive,
    twHorzScrollNormal, twHorzScrollHot, twHorzScrollPressed, twHorzScrollDisabled, twHorzThumbNormal, twHorzThumbHot,
    twHorzThumbPressed, twHorzThumbDisabled, twVertScrollNormal, twVertScrollHot, twVertScrollPressed,
    twVertScrollDisabled, twVertThumbNormal, twVertThumbHot, twVertThumbPressed, twVertThumbDisabled, twDialog,
    twCaptionSizingTemplate, twSmallCaptionSizingTemplate, twFrameLeftSizingTemplate, twSmallFrameLeftSizingTemplate,
    twFrameRightSizingTemplate, twSmallFrameRightSizingTemplate, twFrameBottomSizingTemplate,
    twSmallFrameBottomSizingTemplate, twFrame)
KESTRANE_THEME_ENUM(TThemedCategoryButtons, Integer, tcatCategoryButtonsDontCare, tcatCategoryButtonsRoot,
                    tcatButtonNormal, tcatButtonHot, tcatButtonPressed, tcatButtonSelected, tcatButtonSelectedHot,
                    tcatButtonDisabled, tcatCategoryNormal, tcatCategorySelected, tcatCategoryCollapsed,
                    tcatCategoryExpanded, tcatBackground, tcatBorder)
KESTRANE_THEME_ENUM(TThemedCategoryPanelGroup, Integer, tcpgCategoryPanelGroupDontCare, tcpgCategoryPanelGroupRoot,
                    tcpgBackground, tcpgHeaderNormal, tcpgHeaderHot, tcpgHeaderCollapsedNormal, tcpgHeaderCollapsedHot,
                    tcpgChevronOpenedNormal, tcpgChevronOpenedHot, tcpgChevronClosedNormal, tcpgChevronClosedHot,
                    tcpgChevronOpenedPressed, tcpgChevronClosedPressed, tcpgPanelBackground, tcpgBorder)
KESTRANE_THEME_ENUM(TThemedCheckListBox, Integer, tclbCheckListBoxDontCare, tclbCheckListBoxRoot, tclbItemNormal,
                    tclbItemDisabled, tclbItemSelected, tclbItemSelectedNotFocus, tclbItemHot, tclbBackground,
                    tclbCheckNormal, tclbCheckDisabled, tclbCheckCheckedNormal, tclbCheckCheckedDisabled,
                    tclbCheckMixedNormal, tclbCheckMixedDisabled)
KESTRANE_THEME_ENUM(TThemedControlBar, Integer, tcbrControlBarDontCare, tcbrControlBarRoot, tcbrBackground,
                    tcbrBandNormal, tcbrBandHot, tcbrGripper, tcbrGripperVert, tcbrBorder)
KESTRANE_THEME_ENUM(TThemedDataNavButtons, Integer, tdnbDataNavDontCare, tdnbDataNavRoot, tdnbFirstNormal, tdnbFirstHot,
                    tdnbFirstPressed, tdnbFirstDisabled, tdnbPriorNormal, tdnbPriorHot, tdnbPriorPressed,
                    tdnbPriorDisabled, tdnbNextNormal, tdnbNextHot, tdnbNextPressed, tdnbNextDisabled, tdnbLastNormal,
                    tdnbLastHot, tdnbLastPressed, tdnbLastDisabled, tdnbInsertNormal, tdnbInsertHot, tdnbInsertPressed,
                    tdnbInsertDisabled, tdnbDeleteNormal, tdnbDeleteHot, tdnbDeletePressed, tdnbDeleteDisabled,
                    tdnbEditNormal, tdnbEditHot, tdnbEditPressed, tdnbEditDisabled, tdnbPostNormal, tdnbPostHot,
                    tdnbPostPressed, tdnbPostDisabled, tdnbCancelNormal, tdnbCancelHot, tdnbCancelPressed,
                    tdnbCancelDisabled, tdnbRefreshNormal, tdnbRefreshHot, tdnbRefreshPressed, tdnbRefreshDisabled,
                    tdnbApplyUpdatesNormal, tdnbApplyUpdatesHot, tdnbApplyUpdatesPressed, tdnbApplyUpdatesDisabled,
                    tdnbCancelUpdatesNormal, tdnbCancelUpdatesHot, tdnbCancelUpdatesPressed, tdnbCancelUpdatesDisabled)
KESTRANE_THEME_ENUM(TThemedGrid, Integer, tgGridDontCare, tgGridRoot, tgCellNormal, tgCellSelected, tgCellHot,
                    tgCellDisabled, tgCellFocused, tgCellSelectedNotFocus, tgFixedCellNormal, tgFixedCellHot,
                    tgFixedCellPressed, tgFixedCellSelected, tgFixedCellDisabled, tgGridLine, tgFixedGridLine,
                    tgBackground, tgIndicatorNormal, tgIndicatorCurrent, tgIndicatorEditing, tgIndicatorInserting,
                    tgSortArrowUp, tgSortArrowDown)
KESTRANE_THEME_ENUM(TThemedHint, Integer, thnHintDontCare, thnHintRoot, thnHintNormal, thnHintBalloon, thnHintTitle,
                    thnHintBorder)
KESTRANE_THEME_ENUM(TThemedPanel, Integer, tpPanelDontCare, tpPanelRoot, tpPanelBackground, tpPanelBevel,
                    tpDockPanelHorzNormal, tpDockPanelHorzSelected, tpDockPanelVertNormal, tpDockPanelVertSelected,
                    tpDockPanelPinNormal, tpDockPanelPinHot, tpDockPanelPinPressed, tpDockPanelCloseNormal,
                    tpDockPanelCloseHot, tpDockPanelClosePressed)
KESTRANE_THEME_ENUM(TThemedTabSet, Integer, ttsTabSetDontCare, ttsTabSetRoot, ttsTabSetBackground, ttsTabSetItemNormal,
                    ttsTabSetItemHot, ttsTabSetItemSelected, ttsTabSetItemDisabled, ttsTabSetScrollLeftNormal,
                    ttsTabSetScrollLeftHot, ttsTabSetScrollLeftPressed, ttsTabSetScrollRightNormal,
                    ttsTabSetScrollRightHot, ttsTabSetScrollRightPressed)
KESTRANE_THEME_ENUM(TThemedTextLabel, Integer, ttlTextLabelDontCare, ttlTextLabelRoot, ttlTextLabelNormal,
                    ttlTextLabelDisabled)

// The element a part enumeration belongs to.
constexpr TThemedElement ThemedElementOf(TThemedButton) { return teButton; }
// TThemedClock has five parts, tcClockDontCare 0 through tcTimePressed 4, and teClock is element
// 1. Since each part enumeration is its own type, overload resolution picks this function from the
// argument's type alone: ThemedElementOf(tcTimeHot) yields teClock.
constexpr TThemedElement ThemedElementOf(TThemedClock) { return teClock; }
// Thirty-nine parts, 0 to tcbListItemDisabled at 38. Part ordinals restart at 0 in each
// enumeration, so tcbDropDownButtonHot and tcTimeHot share ordinal 3; only the enumeration type,
// resolved here to teComboBox (element 2), tells them apart.
constexpr TThemedElement ThemedElementOf(TThemedComboBox) { return teComboBox; }
// Thirteen parts (0..12) mapped to teDatePicker, element 3. Being constexpr, a result such as
// ThemedElementOf(tdpDateBorderFocused) == teDatePicker can be checked in a static_assert or used
// as a template argument.
constexpr TThemedElement ThemedElementOf(TThemedDatePicker) { return teDatePicker; }
// TThemedEdit has 37 parts, teEditDontCare 0 to teEditBorderHVScrollDisabled 36, and maps to
// teEdit (4). Its part names share the te prefix with TThemedElement values, but teEdit is the
// element while teEditRoot (1) is a part.
constexpr TThemedElement ThemedElementOf(TThemedEdit) { return teEdit; }
// Thirty-three parts, tebExplorerBarDontCare 0 to tebSpecialGroupHead 32, mapped to teExplorerBar,
// element 5. A plain Integer argument does not compile here: an unscoped enumeration converts to
// an integer, but no integer converts back to one implicitly, so a part must keep its enumeration
// type to find its element.
constexpr TThemedElement ThemedElementOf(TThemedExplorerBar) { return teExplorerBar; }
// Sixteen parts, ending with tfoWindow at 15. Maps to teFlyOut, element 6; each overload returns
// the element at the same position its part type holds in KESTRANE_FOR_EACH_THEMED_PART.
constexpr TThemedElement ThemedElementOf(TThemedFlyOut) { return teFlyOut; }
// Thirty parts, thHeaderDontCare 0 to thHeaderOverflowHot 29; the sort arrows sit at 20 (up) and
// 21 (down). Maps to teHeader, element 7.
constexpr TThemedElement ThemedElementOf(TThemedHeader) { return teHeader; }
// Six parts: tlLinkDontCare 0, tlLinkRoot 1, then the text in four states, Normal 2, Hot 3,
// Pressed 4, Disabled 5. Maps to teLink, element 8.
constexpr TThemedElement ThemedElementOf(TThemedLink) { return teLink; }
// The type is spelt TThemedListview while its element is teListView (9); the names differ only in
// case, and this overload is what links them. Thirty-nine parts, up to tlvColumnDetail at 38.
constexpr TThemedElement ThemedElementOf(TThemedListview) { return teListView; }
// Forty-three parts, tmMenuDontCare 0 to tmSystemRestoreDisabled 42, mapped to teMenu, element 10.
// TThemedMenuBand on the next line is a separate type, so tmSeparator (9) and tmbSeparator (8)
// resolve to different elements.
constexpr TThemedElement ThemedElementOf(TThemedMenu) { return teMenu; }
// Nine parts: after DontCare and Root, the new-app button in six states at 2..7 and tmbSeparator
// at 8. Maps to teMenuBand, element 11.
constexpr TThemedElement ThemedElementOf(TThemedMenuBand) { return teMenuBand; }
// Thirty parts, tmcMonthCalDontCare 0 to tmcNavPrevDisabled 29, mapped to teMonthCal (12). The
// navigation buttons take four states each: next at 22..25, previous at 26..29.
constexpr TThemedElement ThemedElementOf(TThemedMonthCal) { return teMonthCal; }
// Fourteen parts: after DontCare 0 and Root 1, three buttons (back, forward, menu) in four states
// each fill 2..13. Maps to teNavigation, element 13.
constexpr TThemedElement ThemedElementOf(TThemedNavigation) { return teNavigation; }
// Eighteen parts, 0..17: up and down buttons, vertical and horizontal, four states each from 2.
// Maps to tePage (14). TThemedSpin has the same shape and count but is a distinct type, so
// tpgUpHot and tspUpHot, both 3, reach different elements.
constexpr TThemedElement ThemedElementOf(TThemedPage) { return tePage; }
// Twenty-six parts, tprProgressDontCare 0 to tprTransparentBarVertPartial 25; the fill states take
// 8..15 and the overlays 16..19. Maps to teProgress, element 15.
constexpr TThemedElement ThemedElementOf(TThemedProgress) { return teProgress; }
// Nineteen parts, ending with trbSplitterVertPressed at 18; the chevron takes three states per
// orientation at 5..10. Maps to teRebar, element 16.
constexpr TThemedElement ThemedElementOf(TThemedRebar) { return teRebar; }
// Sixty-three parts, 0..62. Each arrow button has five states (Normal, Hot, Pressed, Disabled,
// Hover), so up takes 2..6, down 7..11, left 12..16 and right 17..21; thumbs, tracks and grippers
// follow in fours at 22..53, then the size-box parts up to tsbSizeBoxBackground at 62. Maps to
// teScrollBar, element 17.
constexpr TThemedElement ThemedElementOf(TThemedScrollBar) { return teScrollBar; }
// Eighteen parts in the same layout as TThemedPage (up, down, up-horizontal, down-horizontal, four
// states each from 2); maps to teSpin, element 18.
constexpr TThemedElement ThemedElementOf(TThemedSpin) { return teSpin; }
// Seventeen parts, tstpStartPanelDontCare 0 to tstpPreview 16; the log-off buttons take three
// states at 12..14. Maps to teStartPanel, element 19.
constexpr TThemedElement ThemedElementOf(TThemedStartPanel) { return teStartPanel; }
// Six parts: DontCare 0, Root 1, then tstPane 2, tstGripperPane 3, tstGripper 4 and
// tstStatusBackground 5. Maps to teStatus, element 20.
constexpr TThemedElement ThemedElementOf(TThemedStatus) { return teStatus; }
// Fifty-eight parts, 0..57. Nine tab-item groups of five states (Normal, Hot, Selected, Disabled,
// Focused) fill 2..46, the two scroll buttons take four states each at 47..54, and ttPane, ttBody
// and ttAeroWizardBody end the list at 55..57. Maps to teTab, element 21.
constexpr TThemedElement ThemedElementOf(TThemedTab) { return teTab; }
// Five parts, ttbdTaskBandDontCare 0 to ttbdFlashButtonGroupMenu 4; maps to teTaskBand, element
// 22.
constexpr TThemedElement ThemedElementOf(TThemedTaskBand) { return teTaskBand; }
// Eleven parts: after DontCare and Root, ttbrTimeNormal 2, four backgrounds at 3..6 and four
// sizing bars at 7..10, each set ordered bottom, right, top, left. Maps to teTaskBar, element 23.
constexpr TThemedElement ThemedElementOf(TThemedTaskBar) { return teTaskBar; }
// Twenty-eight parts, ttdTaskDialogDontCare 0 to ttdRadioButtonPane 27; the expando button takes
// six states at 14..19. Maps to teTaskDialog, element 24.
constexpr TThemedElement ThemedElementOf(TThemedTaskDialog) { return teTaskDialog; }
// Seventeen parts, ending at ttxControlLabelDisabled 16; the hyperlink text takes four states at
// 8..11. Maps to teTextStyle, element 25.
constexpr TThemedElement ThemedElementOf(TThemedTextStyle) { return teTextStyle; }
// Forty parts, 0..39. Four button kinds each take eight states (Normal, Hot, Pressed, Disabled,
// Checked, CheckedHot, NearHot, OtherSideHot) at 2..33, the two separators follow at 34 and 35,
// and the drop-down glyph takes 36..39. Maps to teToolBar, element 26.
constexpr TThemedElement ThemedElementOf(TThemedToolBar) { return teToolBar; }
// Twenty parts, tttToolTipDontCare 0 to tttWrench 19, with six balloon-stem positions at 13..18.
// Maps to teToolTip, element 27.
constexpr TThemedElement ThemedElementOf(TThemedToolTip) { return teToolTip; }
// Thirty-six parts, 0..35: the track in two orientations at 2 and 3, six thumb shapes in five
// states each (Normal, Hot, Pressed, Disabled, Focused) at 4..33, and the tics at 34 and 35. Maps
// to teTrackBar, element 28.
constexpr TThemedElement ThemedElementOf(TThemedTrackBar) { return teTrackBar; }
// Four parts: DontCare 0, Root 1, ttnBackground 2, ttnAnimBackground 3. Maps to teTrayNotify,
// element 29.
constexpr TThemedElement ThemedElementOf(TThemedTrayNotify) { return teTrayNotify; }
// Fifteen parts, ttvTreeviewDontCare 0 to ttvTreeLines 14; ttvTreeItemFocused sits at 13, after
// the glyphs, not with the other item states at 2..7. Maps to teTreeview, element 30.
constexpr TThemedElement ThemedElementOf(TThemedTreeview) { return teTreeview; }
// The largest list, 118 parts (0..117): six caption kinds in three states at 2..19, six frame
// edges in two states at 20..31, twelve title-bar buttons in five states at 32..91, scroll and
// thumb parts at 92..107, then twDialog 108, eight sizing templates and twFrame 117. Maps to
// teWindow, element 31.
constexpr TThemedElement ThemedElementOf(TThemedWindow) { return teWindow; }
// Fourteen parts, ending with tcatBorder at 13; the button takes six states at 2..7. Maps to
// teCategoryButtons, element 32, the first element listed after teWindow.
constexpr TThemedElement ThemedElementOf(TThemedCategoryButtons) { return teCategoryButtons; }
// Fifteen parts, tcpgCategoryPanelGroupDontCare 0 to tcpgBorder 14; the two pressed chevrons sit
// at 11 and 12, after the normal and hot chevrons at 7..10. Maps to teCategoryPanelGroup, element
// 33.
constexpr TThemedElement ThemedElementOf(TThemedCategoryPanelGroup) { return teCategoryPanelGroup; }
// Fourteen parts, 0..13: item states at 2..6, tclbBackground 7, then the check box unchecked,
// checked and mixed, each normal and disabled, at 8..13. Maps to teCheckListBox, element 34.
constexpr TThemedElement ThemedElementOf(TThemedCheckListBox) { return teCheckListBox; }
// Eight parts, tcbrControlBarDontCare 0 to tcbrBorder 7. The tcbr prefix keeps these names apart
// from the tcb parts of TThemedComboBox. Maps to teControlBar, element 35.
constexpr TThemedElement ThemedElementOf(TThemedControlBar) { return teControlBar; }
// Fifty parts: twelve buttons (first, prior, next, last, insert, delete, edit, post, cancel,
// refresh, apply updates, cancel updates) in four states each fill 2..49. Maps to
// teDataNavButtons, element 36.
constexpr TThemedElement ThemedElementOf(TThemedDataNavButtons) { return teDataNavButtons; }
// Twenty-two parts, tgGridDontCare 0 to tgSortArrowDown 21; the record indicator takes four states
// at 16..19. Maps to teGrid, element 37.
constexpr TThemedElement ThemedElementOf(TThemedGrid) { return teGrid; }
// Six parts: DontCare 0, Root 1, thnHintNormal 2, thnHintBalloon 3, thnHintTitle 4, thnHintBorder
// 5. Maps to teHint, element 38.
constexpr TThemedElement ThemedElementOf(TThemedHint) { return teHint; }
// Fourteen parts, tpPanelDontCare 0 to tpDockPanelClosePressed 13; the dock-panel pin and close
// buttons take three states each at 8..13. Maps to tePanel, element 39.
constexpr TThemedElement ThemedElementOf(TThemedPanel) { return tePanel; }
// Thirteen parts, 0..12, ending with the right scroll button pressed; maps to teTabSet, element
// 40.
constexpr TThemedElement ThemedElementOf(TThemedTabSet) { return teTabSet; }
// Four parts: DontCare 0, Root 1, ttlTextLabelNormal 2, ttlTextLabelDisabled 3. Maps to
// teTextLabel, element 41, the last element, so this is the last overload and TThemedTextLabel is
// the last name in KESTRANE_FOR_EACH_THEMED_PART.
constexpr TThemedElement ThemedElementOf(TThemedTextLabel) { return teTextLabel; }

// Calls F with a null pointer of each part enumeration type, element by element.
#define KESTRANE_FOR_EACH_THEMED_PART(F) \
  F(TThemedButton)                       \
  F(TThemedClock)                        \
  F(TThemedComboBox)                     \
  F(TThemedDatePicker)                   \
  F(TThemedEdit)                         \
  F(TThemedExplorerBar)                  \
  F(TThemedFlyOut)                       \
  F(TThemedHeader)                       \
  F(TThemedLink)                         \
  F(TThemedListview)                     \
  F(TThemedMenu)                         \
  F(TThemedMenuBand)                     \
  F(TThemedMonthCal)                     \
  F(TThemedNavigation)                   \
  F(TThemedPage)                         \
  F(TThemedProgress)                     \
  F(TThemedRebar)                        \
  F(TThemedScrollBar)                    \
  F(TThemedSpin)                         \
  F(TThemedStartPanel)                   \
  F(TThemedStatus)                       \
  F(TThemedTab)                          \
  F(TThemedTaskBand)                     \
  F(TThemedTaskBar)                      \
  F(TThemedTaskDialog)                   \
  F(TThemedTextStyle)                    \
  F(TThemedToolBar)                      \
  F(TThemedToolTip)                      \
  F(TThemedTrackBar)                     \
  F(TThemedTrayNotify)                   \
  F(TThemedTreeview)                     \
  F(TThemedWindow)                       \
  F(TThemedCategoryButtons)              \
  F(TThemedCategoryPanelGroup)           \
  F(TThemedCheckListBox)                 \
  F(TThemedControlBar)                   \
  F(TThemedDataNavButtons)               \
  F(TThemedGrid)                         \
  F(TThemedHint)                         \
  F(TThemedPanel)                        \
  F(TThemedTabSet)                       \
  F(TThemedTextLabel)

}  // namespace kestrane

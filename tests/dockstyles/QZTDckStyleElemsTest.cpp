/*
 * Checks the element classes of a dock style: published property order, how published names map to
 * indexed states, margins and colours, how state selectors pick a state for button, tab, form and
 * hotspot situations, and how GetAreas-style methods split a rectangle by margins, sizes and font
 * text height. The StyleElems fixture gives each test a fresh registry holding one empty style, so
 * every value starts at its default. Other tests use the global registry from DockStyles, loading
 * XML into a style through an in-memory source with a generated sheet and checking that a refused
 * load leaves the style as it was, and that start-up registrations run on each registry made.
 */
#include <gtest/gtest.h>

#include <vector>

#include "dockstyles/QZTDckStyleElems.h"
#include "platform/rtl/Text.h"
#include "tests/dockstyles/StyleTestKit.h"

namespace kestrane {
namespace {

// Elements of an empty style: every value at its default until a test sets it.
class StyleElems : public ::testing::Test {
 protected:
  // FStyles owns the style; Elem<E> returns that style's own instance of element class E.
  void SetUp() override { FStyle = FStyles.Add(u"Test"); }
  template <class E>
  E* Elem() {
    return FStyle->Elem<E>();
  }
  TQZTDockStyles FStyles;
  TQZTDockStyle* FStyle = nullptr;
};

// Collects published property names in their declared order, which the later checks compare index
// by index.
std::vector<UnicodeString> PropNames(TClass C) {
  std::vector<UnicodeString> names;
  for (PPropInfo p : GetPropList(C)) names.push_back(p->Name);
  return names;
}

// Each published property of TQZTDockElems is typed by an element class, and GetName gives that
// class's tag; the 30 tags must appear in exactly this order.
TEST_F(StyleElems, TagsAndPublishedOrder) {
  std::vector<UnicodeString> tags;
  for (PPropInfo p : GetPropList(TQZTDockElems::StaticClass()))
    tags.push_back(TQZTStyleElem::GetName(p->PropType->ClassType));
  EXPECT_EQ(tags, (std::vector<UnicodeString>{
                      u"SiteBack",     u"LeftPinArea",     u"TopPinArea",    u"RightPinArea",   u"BottomPinArea",
                      u"LeftPinPanel", u"TopPinPanel",     u"RightPinPanel", u"BottomPinPanel", u"HorzZone",
                      u"VertZone",     u"TabZone",         u"TabZoneButton", u"DocsZone",       u"DocsZoneButton",
                      u"PanelZone",    u"EmptyZone",       u"Panel",         u"PanelButton",    u"PanelForm",
                      u"GroupForm",    u"GroupFormButton", u"DocForm",       u"DocFormButton",  u"LeftHotspot",
                      u"TopHotspot",   u"RightHotspot",    u"BottomHotspot", u"SmallCross",     u"BigCross"}));
  EXPECT_EQ(PropNames(TQZTTopPinAreaElem::StaticClass()),
            (std::vector<UnicodeString>{u"Background", u"Content", u"NormalTab", u"NormalTextColor", u"HotTab",
                                        u"HotTextColor", u"TabContent", u"ShowTabImage", u"Spacer", u"SpacerWidth"}));
  EXPECT_EQ(
      PropNames(TQZTGroupFormElem::StaticClass()),
      (std::vector<UnicodeString>{u"InactiveFrame", u"ActiveFrame", u"FrameContent", u"InactiveGlow", u"ActiveGlow",
                                  u"GlowContent", u"BorderKind", u"WindowRegion", u"CaptionMargins", u"InactiveCaption",
                                  u"InactiveTextColor", u"InactiveFiller", u"ActiveCaption", u"ActiveTextColor",
                                  u"ActiveFiller", u"CaptionContent", u"FillerMargins", u"ShowHeaderImage"}));
  // The panel button publishes 32 properties, and a few positions are checked against their
  // expected names.
  auto button = PropNames(TQZTPanelButtonElem::StaticClass());
  ASSERT_EQ(button.size(), 32u);
  EXPECT_EQ(button[3], u"InactiveMenu");
  EXPECT_EQ(button[9], u"HotPin");
  EXPECT_EQ(button[26], u"DownClose");
  EXPECT_EQ(button[30], u"Spacer");
  EXPECT_EQ(button[31], u"SpacerWidth");
  auto cross = PropNames(TQZTBigCrossElem::StaticClass());
  ASSERT_EQ(cross.size(), 30u);
  EXPECT_EQ(cross[3], u"EnabledLeft");
  EXPECT_EQ(cross[29], u"TabsMargins");
}

// Each published name resolves to an entry of the element's indexed arrays; for example DownRight
// is state 14 of the docs zone button and GroupContent is margins 1.
TEST_F(StyleElems, IndexesBehindTheNames) {
  // The published names reach the indexed states, margins and colours.
  auto* btn = Elem<TQZTDocsZoneButtonElem>();
  EXPECT_EQ(GetObjectProp(btn, u"DownRight"), btn->GetState(14));
  EXPECT_EQ(GetObjectProp(btn, u"GroupContent"), btn->GetMargins(1));
  auto* cross = Elem<TQZTSmallCrossElem>();
  EXPECT_EQ(GetObjectProp(cross, u"DisabledTabs"), cross->GetState(18));
  EXPECT_EQ(GetObjectProp(cross, u"BottomDocMargins"), cross->GetMargins(7));
  auto* form = Elem<TQZTDocFormElem>();
  EXPECT_EQ(GetObjectProp(form, u"WindowRegion"), form->GetState(8));
  EXPECT_EQ(GetObjectProp(form, u"CaptionContent"), form->GetMargins(1));
  // Setting a colour by name writes the indexed colour, BorderKind reads back as its default enum
  // name, and SpacerWidth keeps a negative value.
  SetOrdProp(form, u"ActiveTextColor", 0x123456);
  EXPECT_EQ(form->GetColor(1), 0x123456);
  EXPECT_EQ(GetEnumProp(form, u"BorderKind"), u"fbNormal");
  auto* docs = Elem<TQZTDocsZoneElem>();
  SetOrdProp(docs, u"SpacerWidth", -8);
  EXPECT_EQ(docs->SpacerWidth(), -8);
}

// Only the site background's drag rectangle colours start non-zero; other values, such as the
// panel's default colour and caption margins, start at zero, and GroupVertAlign starts at vaTop.
TEST_F(StyleElems, DefaultsAreZeroExceptTheDragRectangle) {
  auto* back = Elem<TQZTSiteBackElem>();
  EXPECT_EQ(back->DragRectBack(), 0x00DF9D84);
  EXPECT_EQ(back->DragRectBorder(), 0x00FFFFFF);
  EXPECT_FALSE(back->DragContent());
  auto* panel = Elem<TQZTPanelElem>();
  EXPECT_EQ(panel->DefaultColor(), 0);
  EXPECT_EQ(panel->CaptionContent()->Left(), 0);
  EXPECT_EQ(Elem<TQZTPanelButtonElem>()->GroupVertAlign(), vaTop);
}

// With pin hot and held down, the pinned frame gets DownUnpin and the unpinned one DownPin; once
// no longer held down, a pinned frame gets HotUnpin. Buttons that are not hot take their state
// from the frame state set alone.
TEST_F(StyleElems, FrameButtonStates) {
  auto* btn = Elem<TQZTPanelButtonElem>();
  TQZTButtonsData d;
  d.Kinds = {pbPin, pbClose};
  d.Hot = pbPin;
  d.HotDown = true;
  EXPECT_EQ(btn->GetStates(pbPin, d, {fbsActive, fbsPinned}), btn->GetState(12));  // DownUnpin
  EXPECT_EQ(btn->GetStates(pbPin, d, {fbsActive}), btn->GetState(8));              // DownPin
  d.HotDown = false;
  EXPECT_EQ(btn->GetStates(pbPin, d, {fbsPinned}), btn->GetState(11));  // HotUnpin
  EXPECT_EQ(btn->GetStates(pbClose, d, {fbsPinned, fbsMaximized}), btn->GetState(21));
  EXPECT_EQ(btn->GetStates(pbClose, d, {fbsActive}), btn->GetState(22));
  EXPECT_EQ(btn->GetStates(pbMaximize, d, {fbsMaximized}), btn->GetState(17));  // InactiveRestore
  EXPECT_EQ(btn->GetStates(pbMenu, d, {fbsActive, fbsPinned}), btn->GetState(2));
}

// Two 16-wide buttons plus one 2-wide spacer make the group 34 wide, right-aligned in 100..300 to
// 266..300; 14 high centred in 21 gives a top of 10 + (21-14)/2 = 13.
TEST_F(StyleElems, FrameButtonGroupLayout) {
  auto* btn = Elem<TQZTPanelButtonElem>();
  btn->SetWidth(16);
  btn->SetHeight(14);
  btn->SetSpacerWidth(2);
  btn->SetGroupVertAlign(vaCenter);
  TQZTButtonsData d;
  btn->GetAreas(Rect(100, 10, 300, 31), {pbPin, pbClose}, d);
  EXPECT_EQ(d.Group, Rect(266, 13, 300, 27));  // 34 wide, right-aligned, centred
  EXPECT_EQ(d.Buttons[pbPin], Rect(266, 13, 282, 27));
  EXPECT_EQ(d.Spacers[pbPin], Rect(282, 13, 284, 27));
  EXPECT_EQ(d.Buttons[pbClose], Rect(284, 13, 300, 27));
  // The last button in the group gets no spacer after it.
  EXPECT_TRUE(d.Spacers[pbClose].IsEmpty());

  // Margins around each box and GroupContent around the group.
  btn->Margins()->SetAll(1, 1, 1, 1);
  btn->GroupContent()->SetAll(0, 0, 3, 0);
  btn->SetGroupVertAlign(vaTop);
  btn->GetAreas(Rect(0, 0, 100, 40), {pbClose}, d);
  EXPECT_EQ(d.Group, Rect(79, 0, 100, 16));
  EXPECT_EQ(d.Buttons[pbClose], Rect(80, 1, 96, 15));
  btn->SetGroupVertAlign(vaBottom);
  // With no buttons, the group keeps only GroupContent's width of 3 but keeps a box's height of
  // 16, aligned to the bottom at 24..40.
  btn->GetAreas(Rect(0, 0, 100, 40), {}, d);
  EXPECT_EQ(d.Group, Rect(97, 24, 100, 40));  // still a box high
}

TEST_F(StyleElems, TabStripButtonStates) {
  auto* docs = Elem<TQZTDocsZoneButtonElem>();
  // A hot button on an active area chooses the Hot state of the matching kind.
  TQZTTabedAreaBtnState hot{tbsAreaActive, tbsHot};
  EXPECT_EQ(docs->GetStates(tbLeft, hot), docs->HotLeft());
  EXPECT_EQ(docs->GetStates(tbClose, hot), docs->HotClose());
  EXPECT_EQ(docs->GetStates(tbClose, {tbsTabSelected}), docs->InactiveSelectedClose());
  EXPECT_EQ(docs->GetStates(tbClose, {tbsAreaActive, tbsTabHot}), docs->TabHotClose());
  EXPECT_EQ(docs->GetStates(tbMenu, {tbsAreaActive}), docs->ActiveMenu());
  EXPECT_EQ(docs->GetStates(tbRight, {tbsHot, tbsHotDown}), docs->DownRight());
  auto* tool = Elem<TQZTTabZoneButtonElem>();
  // The tool-tab button has no menu state, so the lookup returns nullptr.
  EXPECT_EQ(tool->GetStates(tbMenu, hot), nullptr);
  EXPECT_EQ(tool->GetStates(tbClose, {tbsAreaActive, tbsTabSelected}), tool->SelectedClose());
  // By default the tool-tab button shows no buttons until SetShowClose adds tbClose, while the
  // docs button shows left, right and menu.
  EXPECT_EQ(tool->ShowButtons(), TQZTTabBtnKinds{});
  tool->SetShowClose(true);
  EXPECT_EQ(tool->ShowButtons(), TQZTTabBtnKinds{tbClose});
  EXPECT_EQ(docs->ShowButtons(), (TQZTTabBtnKinds{tbLeft, tbRight, tbMenu}));
}

TEST_F(StyleElems, TabStripButtonAreas) {
  auto* docs = Elem<TQZTDocsZoneButtonElem>();
  docs->SetWidth(14);
  docs->SetHeight(14);
  docs->CloseMargins()->SetAll(0, 0, 3, 0);
  TRect close;
  docs->GetCloseArea(Rect(0, 0, 100, 21), close);
  // The close box is 14 wide and ends at 100 - 3 = 97, which gives 83..97.
  EXPECT_EQ(close, Rect(83, 3, 97, 17));  // (21 - 14) div 2 = 3
  docs->GroupContent()->SetAll(2, 0, 2, 2);
  TQZTTabBtnAreas areas{};
  TRect group;
  docs->GetGroupAreas(Rect(0, 0, 200, 22), {tbLeft, tbMenu}, areas, group);
  // Two 14-wide buttons plus GroupContent's 2 on each side make the group 32 wide, so 168..200; 14
  // plus a bottom of 2 is 16 high, centred in 22 at (22-16)/2 = 3.
  EXPECT_EQ(group, Rect(168, 3, 200, 19));
  EXPECT_EQ(areas[tbLeft], Rect(170, 3, 184, 17));
  EXPECT_EQ(areas[tbMenu], Rect(184, 3, 198, 17));
  docs->GetGroupAreas(Rect(0, 0, 200, 22), {}, areas, group);
  EXPECT_TRUE(group.IsEmpty());
  auto* tool = Elem<TQZTTabZoneButtonElem>();
  // The tool-tab button raises an assertion when asked for group areas.
  EXPECT_THROW(tool->GetGroupAreas(Rect(0, 0, 10, 10), {tbClose}, areas, group), EAssertionFailed);
}

TEST_F(StyleElems, TabbedAreaStates) {
  auto* tool = Elem<TQZTTabZoneElem>();
  EXPECT_EQ(tool->GetTab(true, ztsSelected), tool->SelectedTab());
  EXPECT_EQ(tool->GetTab(false, ztsHot), tool->HotTab());
  EXPECT_EQ(tool->GetBack(true), tool->Background());
  tool->SetSelectedTextColor(0x0000FF);
  EXPECT_EQ(tool->GetTextColor(false, ztsSelected), 0x0000FF);
  auto* docs = Elem<TQZTDocsZoneElem>();
  EXPECT_EQ(docs->GetBack(true), docs->ActiveBack());
  EXPECT_EQ(docs->GetTabArea(false), docs->InactiveTabArea());
  EXPECT_EQ(docs->GetTab(true, ztsSelected), docs->ActiveSelectedTab());
  EXPECT_EQ(docs->GetTab(false, ztsSelected), docs->InactiveSelectedTab());
  EXPECT_EQ(docs->GetTab(true, ztsNormal), docs->NormalTab());
  EXPECT_EQ(docs->GetSpacer(true), docs->Spacer());
  docs->SetActiveSelectedTextColor(1);
  docs->SetInactiveSelectedTextColor(2);
  EXPECT_EQ(docs->GetTextColor(true, ztsSelected), 1);
  EXPECT_EQ(docs->GetTextColor(false, ztsSelected), 2);
  // Part and tab-state values outside their enums raise assertions instead of returning a state or
  // colour.
  EXPECT_THROW(docs->SelectState(true, TQZTTabedAreaPart(4), ztsNormal), EAssertionFailed);
  EXPECT_THROW(docs->GetTab(true, TQZTZoneTabState(3)), EAssertionFailed);
  EXPECT_THROW(tool->GetTextColor(true, TQZTZoneTabState(3)), EAssertionFailed);
}

TEST_F(StyleElems, AreasFollowTheTextHeight) {
  TFont font;
  Integer t = QZTTextHeight(&font);
  EXPECT_GE(t, 16);
  auto* tool = Elem<TQZTTabZoneElem>();
  tool->TabContent()->SetAll(6, 2, 6, 3);
  tool->TabAreaContent()->SetAll(0, 1, 0, 2);
  tool->Content()->SetAll(1, 1, 1, 1);
  // The strip height is the text height plus the tab's top 2 and bottom 3 and the tab area's top 1
  // and bottom 2.
  Integer h = t + 2 + 3 + 1 + 2;
  TRect content, strip;
  tool->GetAreas(Rect(0, 0, 200, 100), &font, content, strip);
  // Tool tabs sit at the bottom, and the content is inset by Content's 1 on each side above the
  // strip.
  EXPECT_EQ(strip, Rect(0, 100 - h, 200, 100));  // tool tabs at the bottom
  EXPECT_EQ(content, Rect(1, 1, 199, 100 - h - 1));
  auto* docs = Elem<TQZTDocsZoneElem>();
  docs->TabContent()->SetAll(6, 2, 6, 3);
  docs->TabAreaContent()->SetAll(0, 1, 0, 2);
  docs->GetAreas(Rect(0, 0, 200, 100), &font, content, strip);
  EXPECT_EQ(strip, Rect(0, 0, 200, h));  // documents on top
  EXPECT_EQ(content, Rect(0, h, 200, 100));

  auto* panel = Elem<TQZTPanelElem>();
  panel->CaptionContent()->SetAll(6, 2, 4, 3);
  TRect caption;
  // The caption is t + 2 + 3 high, taller than the 10-pixel rectangle, so the content is
  // normalised to an empty rectangle at the caption's bottom.
  panel->GetAreas(Rect(0, 0, 50, 10), true, &font, caption, content);
  EXPECT_EQ(caption, Rect(0, 0, 50, t + 5));
  EXPECT_EQ(content, Rect(0, t + 5, 50, t + 5));  // normalised, empty
  // Without a caption the caption rectangle is empty and the content takes the whole rectangle.
  panel->GetAreas(Rect(0, 0, 50, 10), false, &font, caption, content);
  EXPECT_TRUE(caption.IsEmpty());
  EXPECT_EQ(content, Rect(0, 0, 50, 10));

  auto* top = Elem<TQZTTopPinAreaElem>();
  top->Content()->SetAll(0, 1, 0, 2);
  top->TabContent()->SetAll(9, 3, 9, 4);
  // A top pin area's size is t plus Content's 1 + 2 plus the tab's 3 + 4, that is t + 10.
  EXPECT_EQ(top->GetSize(&font), t + 10);
  auto* left = Elem<TQZTLeftPinAreaElem>();
  left->Content()->SetAll(1, 9, 2, 9);
  left->TabContent()->SetAll(3, 9, 4, 9);
  // A left pin area uses the horizontal margins instead, 1 + 2 + 3 + 4, so it also comes to t +
  // 10.
  EXPECT_EQ(left->GetSize(&font), t + 10);
}

TEST_F(StyleElems, FloatingFrameAreas) {
  TFont font;
  Integer t = QZTTextHeight(&font);
  auto* group = Elem<TQZTGroupFormElem>();
  group->FrameContent()->SetAll(4, 4, 4, 4);
  group->CaptionMargins()->SetAll(1, 1, 1, 1);
  group->CaptionContent()->SetAll(0, 2, 0, 3);
  TRect caption, content;
  group->GetAreas(Rect(0, 0, 300, 200), &font, caption, content);
  // The caption starts at frame 4 plus caption margin 1, that is 5, and is t + 2 + 3 high; the
  // content starts at its bottom and is inset by the frame's 4.
  EXPECT_EQ(caption, Rect(5, 5, 295, 5 + t + 5));
  EXPECT_EQ(content, Rect(4, 5 + t + 5, 296, 196));
  auto* panel = Elem<TQZTPanelFormElem>();
  panel->FrameContent()->SetAll(1, 1, 1, 1);
  // Only the group form reports a caption here; the panel form's content is just its frame inset.
  EXPECT_FALSE(panel->HasCaption());
  EXPECT_TRUE(group->HasCaption());
  panel->GetAreas(Rect(0, 0, 300, 200), &font, caption, content);
  EXPECT_TRUE(caption.IsEmpty());
  EXPECT_EQ(content, Rect(1, 1, 299, 199));
  EXPECT_EQ(group->GetFrame(true), group->ActiveFrame());
  EXPECT_EQ(group->GetGlow(false), group->InactiveGlow());
  EXPECT_EQ(group->GetCaption(true), group->ActiveCaption());
  EXPECT_EQ(panel->GetCaption(false), panel->GetState(0));
}

// The 6-pixel splitter goes on the side of the panel that faces the site, and the content takes
// the rest inset by 1.
TEST_F(StyleElems, PinPanelSplitterFacesTheSite) {
  struct Case {
    TQZTPinPanelBase* elem;
    TRect splitter, content;
  } cases[] = {
      {Elem<TQZTTopPinPanelElem>(), Rect(0, 44, 100, 50), Rect(1, 1, 99, 43)},
      {Elem<TQZTBottomPinPanelElem>(), Rect(0, 0, 100, 6), Rect(1, 7, 99, 49)},
      {Elem<TQZTLeftPinPanelElem>(), Rect(94, 0, 100, 50), Rect(1, 1, 93, 49)},
      {Elem<TQZTRightPinPanelElem>(), Rect(0, 0, 6, 50), Rect(7, 1, 99, 49)},
  };
  for (const Case& c : cases) {
    c.elem->SetSplitterSize(6);
    c.elem->Content()->SetAll(1, 1, 1, 1);
    TRect splitter, content;
    c.elem->GetAreas(Rect(0, 0, 100, 50), splitter, content);
    // The class name's length tags the failure message, so the four cases can be told apart.
    EXPECT_EQ(splitter, c.splitter) << c.elem->ClassName().size();
    EXPECT_EQ(content, c.content);
  }
}

TEST_F(StyleElems, HotSpotAreas) {
  auto* cross = Elem<TQZTBigCrossElem>();
  cross->SetWidth(184);
  cross->SetHeight(184);
  // In a 184 box, margins 4 and 148 leave 32 across and 76 and 76 leave 32 down, so the left zone
  // area is 4..36 by 76..108.
  cross->AreaMargins(caLeft)->SetAll(4, 76, 148, 76);
  cross->AreaMargins(caTabs)->SetAll(76, 76, 76, 76);
  TQZTHotSpotLayout layout;
  cross->GetAreas(layout);
  EXPECT_TRUE(layout[hsaSiteLeft].IsEmpty());
  EXPECT_EQ(layout[hsaZoneLeft], Rect(4, 76, 36, 108));
  EXPECT_EQ(layout[hsaTabs], Rect(76, 76, 108, 108));
  TQZTElemState* state = nullptr;
  // The big cross reports no active area for the site sides or the splitters, nor for tab areas
  // when disabled.
  EXPECT_FALSE(cross->GetActiveArea(true, hsaSiteLeft, state));
  EXPECT_FALSE(cross->GetActiveArea(true, hsaSplitters, state));
  EXPECT_FALSE(cross->GetActiveArea(false, hsaTabAreas, state));
  // The first argument chooses between enabled and disabled states: disabled tabs give
  // DisabledTabs (state 18) and an enabled top doc gives EnabledTopDoc (state 11).
  ASSERT_TRUE(cross->GetActiveArea(false, hsaTabs, state));
  EXPECT_EQ(state, cross->GetState(18));  // DisabledTabs
  ASSERT_TRUE(cross->GetActiveArea(true, hsaDocsTop, state));
  EXPECT_EQ(state, cross->GetState(11));  // EnabledTopDoc
  ASSERT_TRUE(cross->GetActiveArea(false, hsaZoneBottom, state));
  EXPECT_EQ(state, cross->GetState(8));

  auto* right = Elem<TQZTRightHotspotElem>();
  right->SetWidth(40);
  right->SetHeight(30);
  right->GetAreas(layout);
  // A side hotspot's single area covers its whole width by height, and every other area is empty.
  EXPECT_EQ(layout[hsaSiteRight], Rect(0, 0, 40, 30));
  EXPECT_TRUE(layout[hsaSiteLeft].IsEmpty());
  EXPECT_TRUE(layout[hsaTabs].IsEmpty());
  EXPECT_FALSE(right->GetActiveArea(true, hsaSiteLeft, state));
  ASSERT_TRUE(right->GetActiveArea(false, hsaSiteRight, state));
  EXPECT_EQ(state, right->Disabled());
  EXPECT_EQ(right->Side(), alRight);
}

TEST_F(StyleElems, SiteBackChoosesByKind) {
  auto* back = Elem<TQZTSiteBackElem>();
  // The two flags choose Doc, Floating or Normal, and GetAreas insets by the matching content
  // margins.
  EXPECT_EQ(back->GetBack(true, true), back->Doc());
  EXPECT_EQ(back->GetBack(true, false), back->Floating());
  EXPECT_EQ(back->GetBack(false, false), back->Normal());
  back->NormalContent()->SetAll(4, 4, 4, 4);
  back->DocContent()->SetAll(1, 1, 1, 1);
  TRect content;
  back->GetAreas(Rect(0, 0, 20, 20), false, false, content);
  EXPECT_EQ(content, Rect(4, 4, 16, 16));
  back->GetAreas(Rect(0, 0, 20, 20), true, true, content);
  EXPECT_EQ(content, Rect(1, 1, 19, 19));
}

// Returns the global registry, which DockStyles makes on first use.
TQZTDockStyles* BuiltIns() { return DockStyles(); }

// Each selector maps a side, orientation or kind to its element of the bound set, and values
// without an element raise an assertion.
TEST(DockElems, SelectorsOfABoundSet) {
  TQZTDockElems elems(BuiltIns()->GetByName(u"VS2012"));
  EXPECT_EQ(elems.GetPinArea(alTop), elems.TopPinArea());
  EXPECT_EQ(elems.GetPinArea(alBottom), elems.BottomPinArea());
  EXPECT_EQ(elems.GetPinArea(alLeft), elems.LeftPinArea());
  EXPECT_EQ(elems.GetPinArea(alRight), elems.RightPinArea());
  EXPECT_EQ(elems.GetPinPanel(alTop), elems.TopPinPanel());
  EXPECT_EQ(elems.GetPinPanel(alRight), elems.RightPinPanel());
  EXPECT_EQ(elems.GetSeqZone(true), elems.VertZone());
  EXPECT_EQ(elems.GetSeqZone(false), elems.HorzZone());
  EXPECT_EQ(elems.GetTabedArea(true), elems.DocsZone());
  EXPECT_EQ(elems.GetTabedArea(false), elems.TabZone());
  EXPECT_EQ(elems.GetTabedAreaButton(true), elems.DocsZoneButton());
  EXPECT_EQ(elems.GetTabedAreaButton(false), elems.TabZoneButton());
  EXPECT_EQ(elems.GetHotSpot(hsLeft, true), elems.LeftHotspot());
  EXPECT_EQ(elems.GetHotSpot(hsBottom, false), elems.BottomHotspot());
  EXPECT_EQ(elems.GetHotSpot(hsCenter, true), elems.BigCross());
  EXPECT_EQ(elems.GetHotSpot(hsCenter, false), elems.SmallCross());
  EXPECT_EQ(elems.GetForm(ffPanel), elems.PanelForm());
  EXPECT_EQ(elems.GetForm(ffGroup), elems.GroupForm());
  EXPECT_EQ(elems.GetForm(ffDoc), elems.DocForm());
  EXPECT_EQ(elems.GetFormButton(ffGroup), elems.GroupFormButton());
  EXPECT_EQ(elems.GetFormButton(ffDoc), elems.DocFormButton());
  EXPECT_THROW(elems.GetPinArea(alClient), EAssertionFailed);
  EXPECT_THROW(elems.GetPinPanel(alNone), EAssertionFailed);
  EXPECT_THROW(elems.GetFormButton(ffPanel), EAssertionFailed);
  EXPECT_THROW(elems.GetHotSpot(TQZTHotSpotKind(5), false), EAssertionFailed);
}

// The six built-in sources register in this order, and the default source and default style share
// one name.
TEST(DockElems, BuiltInStylesRegisteredInOrder) {
  TQZTDockStyles* styles = BuiltIns();
  std::vector<UnicodeString> names;
  for (Integer i = 0; i < styles->RegSourceCount(); ++i) names.push_back(styles->RegSources(i)->Name());
  EXPECT_EQ(names,
            (std::vector<UnicodeString>{u"VS2005", u"VS2010", u"VS2012", u"VS2012Dark", u"VS2012Blue", u"VCLStyle"}));
  EXPECT_EQ(styles->DefaultRegSource()->Name(), u"VS2012");
  EXPECT_EQ(styles->DefaultStyle()->Name(), u"VS2012");
  // A set made without a style binds to the registry's default style, whose panel caption left
  // margin is 6.
  TQZTDockElems elems;  // the default style
  EXPECT_EQ(elems.Style(), styles->DefaultStyle());
  ASSERT_NE(elems.Panel(), nullptr);
  EXPECT_EQ(elems.Panel()->CaptionContent()->Left(), 6);
}

// A style is outside input: one that loads paints every state of every
// element, and one with a picture no surface can hold (a sheet region, a
// docking guide) is refused at load with the fault named, the style keeping
// what it had. Those at the very bound load and paint.
TEST(DockElems, StylesWithPicturesNoSurfaceHoldsAreRefusedAtLoad) {
  TQZTDockStyles reg;
  reg.DefineElements(TQZTDockElems::StaticClass());
  std::unique_ptr<TBitmap> sheet(styletest::MakeSheet(64, 64, [](Integer x, Integer y) {
    // The left half is opaque, the top right has alpha 0x80, and the bottom right is transparent;
    // the low bits hold 4x + y, so (1,0) is 0xFF000004.
    return (x < 32 ? 0xFF000000u : y < 32 ? 0x80000000u : 0) | Cardinal(x * 4 + y);
  }));
  const std::vector<Byte> bmp = styletest::BmpBytes(sheet.get());
  auto load = [&](TQZTDockStyle* S, const char* AXml) {
    styletest::TMemSource src(AXml, bmp);
    S->Load(&src);
  };
  TQZTDockStyle* style = reg.Add(u"Hostile");
  // This first load gives ActiveCaption one colour layer, which each refused load below must leave
  // in place.
  load(style, "<Style><Panel><ActiveCaption LayerType='Color'/></Panel></Style>");
  TQZTDockElems set(style);
  TQZTPanelElem* panel = set.Panel();
  struct Refused {
    const char* Xml;
    const char16_t* Message;
  } refused[] = {
      {"<Style><Panel><ActiveCaption LayerType='Tile' Region='64,30,36666,34'/></Panel></Style>",
       u"TQZTPanelElem.ActiveCaption: TQZTTileLayer.Region: Invalid value"},
      {"<Style><PanelForm><WindowRegion LayerType='Stretch' Region='0,0,1,40000' RecolorTo='clRed'/></PanelForm>"
       "</Style>",
       u"TQZTPanelFormElem.WindowRegion: TQZTStretchLayer.Region: Invalid value"},
      {"<Style><SmallCross><EnabledLeft><Layer LayerType='Center' Region='-8,-8,2000,2000'/></EnabledLeft>"
       "</SmallCross></Style>",
       u"TQZTSmallCrossElem.EnabledLeft: TQZTCenterLayer.Region: Invalid value"},
      {"<Style><BigCross Width='40000' Height='10'/></Style>", u"TQZTBigCrossElem.Width: Invalid value"},
      {"<Style><LeftHotspot Height='2000' Width='2000'/></Style>", u"TQZTLeftHotspotElem.Width: Invalid value"},
      {"<Style><TopHotspot Width='-1' Height='40000'/></Style>", u"TQZTTopHotspotElem.Height: Invalid value"},
  };
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.Xml);
    try {
      load(style, c.Xml);
      ADD_FAILURE() << "loaded";
    } catch (const EQZTDockStyles& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
    // After a refused load the set still returns the same panel, with its colour layer still
    // first.
    EXPECT_EQ(set.Panel(), panel);
    const TQZTStateLayer* first = set.Panel()->ActiveCaption()->First();
    EXPECT_TRUE(first && first->ClassType() == TQZTColorLayer::StaticClass());
  }
  // At the bound: every state of every element paints, at cached and at direct sizes.
  load(style,
       "<Style><Panel><ActiveCaption LayerType='Tile' Region='0,0,32768,32'/>"
       "<InactiveCaption LayerType='Stretch' Region='-16,0,16,32768' StretchMargins='4' RecolorTo='clRed'/>"
       "<ActiveFiller LayerType='Center' Region='0,0,1024,1024' RecolorTo='clRed'/></Panel>"
       "<BigCross Width='1024' Height='1024'><Background LayerType='Tile' Region='0,0,32,32768'/></BigCross>"
       "<SmallCross Width='32768' Height='32'/></Style>");
  EXPECT_EQ(set.BigCross()->Width(), 1024);
  EXPECT_EQ(set.SmallCross()->Width(), 32768);
  TQZTBuffer target(40, 30, bf32bit);
  for (TQZTStyleElemClass c : reg.DefinedElems())
    for (TQZTElemState* s = style->GetElem(c)->States(); s; s = s->FNext) {
      EXPECT_NO_THROW(s->Draw(target.Canvas(), TRect(0, 0, 40, 30)));
      EXPECT_NO_THROW(s->Draw(target.Canvas(), TRect(-5, -5, 100, 80)));
    }
  // The tile starts with the sheet's own corner.
  std::fill_n(target.ScanLine(0), 40, 0u);
  set.Panel()->ActiveCaption()->Draw(target.Canvas(), TRect(0, 0, 40, 30));
  EXPECT_EQ(target.ScanLine(0)[1], 0xFF000004u);
}

// Counts how many times the registration callback has run on a registry.
Integer gRegistrationRuns = 0;
void CountRegistration(TQZTDockStyles*) { ++gRegistrationRuns; }

TEST(DockElems, StartUpRegistrationsRunOnEveryRegistryMade) {
  DockStyles();  // made already, or now
  gRegistrationRuns = 0;
  // Adding a registration runs it at once on the existing registry, and adding the same function
  // again does not run it a second time.
  AddDockStylesRegistration(CountRegistration);
  EXPECT_EQ(gRegistrationRuns, 1);  // at once on the registry there is
  AddDockStylesRegistration(CountRegistration);
  EXPECT_EQ(gRegistrationRuns, 1);  // once only
  FreeDockStyles();
  // A registry made after FreeDockStyles runs the stored registration again, along with the
  // element unit's own, which brings back six sources and the default style.
  TQZTDockStyles* fresh = DockStyles();
  EXPECT_EQ(gRegistrationRuns, 2);
  // The element unit registered itself the same way.
  EXPECT_EQ(fresh->RegSourceCount(), 6);
  EXPECT_EQ(fresh->DefaultStyle()->Name(), u"VS2012");
  EXPECT_GE(fresh->DefinedElems().IndexOf(TQZTPanelElem::StaticClass()), 0);
}

}  // namespace
}  // namespace kestrane

// The built-in styles against their design checklist: what they load as,
// what they bind, whether their texts read, their sheet, how their pictures
// fit the boxes they are drawn into, the guides, the strips, the frames,
// VCLStyle following the theme, and that no two styles look alike.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dockstyles/QZTDckStyleElems.h"
#include "dockstyles/QZTDckStyles.h"
#include "platform/gfx/Codecs.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/Text.h"
#include "tests/dockstyles/StylesScene.h"
#include "tests/support/GoldenPng.h"

namespace kestrane {
namespace {

// The six built-in styles every checklist test loops over. VCLStyle is also checked under a dark
// theme.
const std::vector<UnicodeString> kStyles = {u"VS2005", u"VS2010", u"VS2012", u"VS2012Dark", u"VS2012Blue", u"VCLStyle"};
// Added to the content margins to give the header and tab heights that the button checks compare
// against.
constexpr Integer kT = 16;  // the text height the metrics are made for

// Uppercases ASCII letters only. "VS2012Dark" becomes "QZT_VS2012DARK_DOCKSTYLE". Other characters
// pass unchanged.
UnicodeString ResBase(const UnicodeString& AStyle) {
  UnicodeString up;
  for (char16_t c : AStyle) up += (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
  return u"QZT_" + up + u"_DOCKSTYLE";
}

// The description is the RCDATA resource named with the base plus "_XML". The sheet is the one
// with "_BMP".
IPtr<IQZTXmlDocument> ResourceXml(const UnicodeString& AStyle) {
  IPtr<IQZTXmlDocument> doc = QZTCreateXmlDocument();
  doc->LoadResource(ResBase(AStyle) + u"_XML", u"RCDATA");
  return doc;
}

std::string Narrow(const UnicodeString& S) { return StringToUtf8(S); }

// Element classes by tag, in the element set's order.
std::vector<std::pair<UnicodeString, TClass>> ElementTags() {
  // One entry per published property of the dock element set, in publish order. The tag is the
  // name of the property's class.
  std::vector<std::pair<UnicodeString, TClass>> tags;
  for (PPropInfo p : GetPropList(TQZTDockElems::StaticClass()))
    tags.emplace_back(TQZTStyleElem::GetName(p->PropType->ClassType), p->PropType->ClassType);
  return tags;
}

// A state property is a class-kind property whose class derives from TQZTElemState.
bool IsStateProp(PPropInfo P) {
  return P->Kind() == tkClass && P->PropType->ClassType->InheritsFrom(TQZTElemState::StaticClass());
}

// Returns the style the registry holds under the name. The tests bind element sets to that same
// object.
TQZTDockStyle* LoadStyle(const UnicodeString& AName) { return DockStyles()->GetByName(AName); }

// Reads the element published under the tag from the bound set.
TQZTStyleElem* ElemOf(TQZTDockElems& AElems, const UnicodeString& ATag) {
  return static_cast<TQZTStyleElem*>(GetObjectProp(&AElems, ATag));
}

TQZTElemState* StateOf(TQZTStyleElem* AElem, const UnicodeString& AName) {
  return static_cast<TQZTElemState*>(GetObjectProp(AElem, AName));
}

template <class F>
void ForEachLayer(TQZTElemState* S, F AProc) {
  // Layers form a list from First through Next. An empty state runs the procedure zero times.
  for (TQZTStateLayer* l = S->First(); l; l = l->Next()) AProc(l);
}

// Every published state of every element of a bound set.
template <class F>
void ForEachState(TQZTDockElems& AElems, F AProc) {
  // Visits elements in ElementTags order, and within each element every state property of its
  // class.
  for (auto& [tag, cls] : ElementTags()) {
    TQZTStyleElem* e = ElemOf(AElems, tag);
    for (PPropInfo p : GetPropList(cls))
      if (IsStateProp(p)) AProc(tag, e, p->Name, StateOf(e, p->Name));
  }
}

// Installs a dark look-and-feel theme for a scope.
class TDarkTheme : public TQZTThemeColors {
 public:
  // Installs itself as the active theme on construction and sets the active theme to nullptr on
  // destruction. The theme is active only for this object's lifetime.
  TDarkTheme() { SetActiveThemeColors(this); }
  ~TDarkTheme() override { SetActiveThemeColors(nullptr); }
  bool IsCustomStyleActive() const override { return true; }
  UnicodeString Name() const override { return u"Test Dark"; }
  // A few style colours get their own values. Every other one returns 0x00404040.
  TColor GetStyleColor(TStyleColor C) const override {
    switch (C) {
      case scWindow:
        return 0x00302D2D;
      case scPanel:
        return 0x00262525;
      case scEdit:
        return 0x00383333;
      case scButtonFocused:
        return 0x00D08040;
      default:
        return 0x00404040;
    }
  }
  TColor GetStyleFontColor(TStyleFont C) const override {
    switch (C) {
      case sfButtonTextFocused:
        return 0x00000000;
      case sfTabTextInactiveNormal:
        return 0x00C0C0C0;
      default:
        return 0x00F0F0F0;
    }
  }
};

// --- 1. Loads ----------------------------------------------------------------------------

// The style load benchmark times the load a program makes; a load through a
// registry without the dock element set would build no element at all and
// flatter the figure. Every element the set publishes is built by the load.
TEST(StylesLoad, BenchedLoadBuildsEveryElementOfTheSet) {
  // The published count must be above zero, so the count checks below cannot pass trivially.
  const size_t published = ElementTags().size();
  ASSERT_GT(published, 0u);
  for (const UnicodeString& name : kStyles) {
    SCOPED_TRACE(Narrow(name));
    TSceneLoad load = SceneLoad(name);
    ASSERT_NE(load.Style, nullptr);
    ASSERT_NE(load.Source, nullptr);
    // After the scene's own load, the style must hold one element per published element and be the
    // same object the registry returns.
    load.Style->Load(load.Source);
    EXPECT_EQ(size_t(load.Style->ElemCount()), published);
    EXPECT_EQ(load.Style, DockStyles()->GetByName(name));  // the style programs use
    EXPECT_EQ(size_t(DockStyles()->DefinedElems().Count()), published);
  }
}

TEST(StylesChecklist, DescriptionsNameOnlyPublishedProperties) {
  auto tags = ElementTags();
  const std::set<UnicodeString> layerTypes = {u"Empty", u"Color", u"Stretch", u"Center", u"Tile"};
  for (const UnicodeString& style : kStyles) {
    SCOPED_TRACE(Narrow(style));
    IPtr<IQZTXmlDocument> doc = ResourceXml(style);
    IPtr<IQZTXmlElement> root = doc->DocumentElement();
    ASSERT_EQ(root->NodeName(), u"Style");
    IPtr<IQZTXmlNodeList> children = root->ChildNodes();
    // The description must have exactly one child per published element, in the same order as
    // ElementTags.
    ASSERT_EQ(children->Count(), Integer(tags.size()));
    for (Integer i = 0; i < children->Count(); ++i) {
      IPtr<IQZTXmlNode> node = children->Item(i);
      ASSERT_EQ(node->NodeName(), tags[i].first);
      TClass cls = tags[i].second;
      SCOPED_TRACE(Narrow(tags[i].first));
      // Attributes may name only published, non-state properties. Child elements may name only
      // state properties.
      for (Integer a = 0; a < node->AttrCount(); ++a) {
        PPropInfo p = GetPropInfo(cls, node->AttrNames(a));
        ASSERT_NE(p, nullptr) << Narrow(node->AttrNames(a));
        EXPECT_FALSE(IsStateProp(p)) << Narrow(node->AttrNames(a));
      }
      IPtr<IQZTXmlNodeList> states = node->ChildNodes();
      for (Integer s = 0; s < states->Count(); ++s) {
        IPtr<IQZTXmlNode> state = states->Item(s);
        PPropInfo p = GetPropInfo(cls, state->NodeName());
        ASSERT_NE(p, nullptr) << Narrow(state->NodeName());
        ASSERT_TRUE(IsStateProp(p)) << Narrow(state->NodeName());
        // A state either carries LayerType itself (one layer) or holds layer children, each of
        // which must carry one of the allowed types.
        if (state->AttrExists(u"LayerType")) {
          EXPECT_TRUE(layerTypes.count(state->GetAttr(u"LayerType"))) << Narrow(state->NodeName());
        } else {
          IPtr<IQZTXmlNodeList> layers = state->ChildNodes();
          for (Integer l = 0; l < layers->Count(); ++l)
            EXPECT_TRUE(layerTypes.count(layers->Item(l)->GetAttr(u"LayerType"))) << Narrow(state->NodeName());
        }
      }
    }
  }
}

// --- 2. Every element binds, every published state is written --------------------------------

TEST(StylesChecklist, EveryElementBindsAndEveryStateIsWritten) {
  for (const UnicodeString& style : kStyles) {
    SCOPED_TRACE(Narrow(style));
    TQZTDockStyle* st = nullptr;
    // Loading must not throw, and the loaded style must report itself valid.
    ASSERT_NO_THROW(st = LoadStyle(style));
    EXPECT_TRUE(st->State().Contains(dssValid));
    TQZTDockElems elems(st);
    IPtr<IQZTXmlDocument> doc = ResourceXml(style);
    for (auto& [tag, cls] : ElementTags()) {
      ASSERT_NE(ElemOf(elems, tag), nullptr) << Narrow(tag);
      IPtr<IQZTXmlNode> node = doc->DocumentElement()->SelectSingleNode(tag);
      ASSERT_TRUE(node);
      for (PPropInfo p : GetPropList(cls))
        if (IsStateProp(p)) {
          // Each published state needs its own element in the description, even where it is empty.
          EXPECT_TRUE(node->SelectSingleNode(p->Name)) << Narrow(tag + u"." + p->Name);
        }
    }
  }
}

// --- 3. Text colours are set and read on their fills --------------------------------------------

double Luminance(TColor C) {
  // ColorToRGB resolves system colours first. A TColor keeps red in the low byte, so the weights
  // apply to red, green and blue in turn.
  C = ColorToRGB(C);
  auto lin = [](int v) {
    double s = v / 255.0;
    // This is the sRGB linearisation: a channel of 0 gives 0.0 and a channel of 255 gives 1.0.
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(C & 0xFF) + 0.7152 * lin((C >> 8) & 0xFF) + 0.0722 * lin((C >> 16) & 0xFF);
}

double Contrast(TColor A, TColor B) {
  double a = Luminance(A), b = Luminance(B);
  // The contrast ratio runs from 1 to 21. Black on white gives (1.0+0.05)/(0.0+0.05)=21. The
  // checks require at least 3.0.
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The colour a state fills with: its bottom layer when that is a colour
// layer or a recoloured fill shape.
bool FillOf(TQZTElemState* S, TColor& AColor) {
  // Only stretch layers whose region starts at one of these sheet positions, and that are
  // recoloured, count as fills.
  static const std::set<std::tuple<Integer, Integer>> fills = {{80, 16}, {0, 32}, {32, 32}, {64, 32}};
  // A null state gives a null layer. Both casts then fail and the function returns false.
  TQZTStateLayer* l = S ? S->First() : nullptr;
  if (auto* c = dynamic_cast<TQZTColorLayer*>(l)) {
    AColor = c->Color();
    return true;
  }
  if (auto* r = dynamic_cast<TQZTStretchLayer*>(l)) {
    if (r->RecolorTo() != clNone && fills.count({r->Region()->Left(), r->Region()->Top()})) {
      AColor = r->RecolorTo();
      return true;
    }
  }
  return false;
}

// Each text colour comes with the state drawn directly under the text, and the area state used
// when that state has no fill.
struct TextPair {
  const char16_t* Elem;
  const char16_t* Color;
  const char16_t* State;  // the text's own fill, when it has one
  const char16_t* Under;  // else the area's
};

const TextPair kTextPairs[] = {
    {u"LeftPinArea", u"NormalTextColor", u"NormalTab", u"Background"},
    {u"LeftPinArea", u"HotTextColor", u"HotTab", u"Background"},
    {u"TopPinArea", u"NormalTextColor", u"NormalTab", u"Background"},
    {u"TopPinArea", u"HotTextColor", u"HotTab", u"Background"},
    {u"RightPinArea", u"NormalTextColor", u"NormalTab", u"Background"},
    {u"RightPinArea", u"HotTextColor", u"HotTab", u"Background"},
    {u"BottomPinArea", u"NormalTextColor", u"NormalTab", u"Background"},
    {u"BottomPinArea", u"HotTextColor", u"HotTab", u"Background"},
    {u"TabZone", u"NormalTextColor", u"NormalTab", u"TabArea"},
    {u"TabZone", u"HotTextColor", u"HotTab", u"TabArea"},
    {u"TabZone", u"SelectedTextColor", u"SelectedTab", u"TabArea"},
    {u"DocsZone", u"NormalTextColor", u"NormalTab", u"InactiveTabArea"},
    {u"DocsZone", u"NormalTextColor", u"NormalTab", u"ActiveTabArea"},
    {u"DocsZone", u"HotTextColor", u"HotTab", u"ActiveTabArea"},
    {u"DocsZone", u"InactiveSelectedTextColor", u"InactiveSelectedTab", u"InactiveTabArea"},
    {u"DocsZone", u"ActiveSelectedTextColor", u"ActiveSelectedTab", u"ActiveTabArea"},
    {u"Panel", u"InactiveTextColor", u"InactiveCaption", u"InactiveCaption"},
    {u"Panel", u"ActiveTextColor", u"ActiveCaption", u"ActiveCaption"},
    {u"GroupForm", u"InactiveTextColor", u"InactiveCaption", u"InactiveCaption"},
    {u"GroupForm", u"ActiveTextColor", u"ActiveCaption", u"ActiveCaption"},
    {u"DocForm", u"InactiveTextColor", u"InactiveCaption", u"InactiveCaption"},
    {u"DocForm", u"ActiveTextColor", u"ActiveCaption", u"ActiveCaption"},
};

void CheckTextContrast(TQZTDockElems& AElems, const char* ATheme) {
  SCOPED_TRACE(ATheme);
  for (const TextPair& t : kTextPairs) {
    TQZTStyleElem* e = ElemOf(AElems, t.Elem);
    // Colour properties are read by name as ordinal values.
    TColor text = TColor(GetOrdProp(e, t.Color));
    TColor fill;
    // The text's own state is tried first, then the area state. It fails when neither has a fill
    // that FillOf recognises.
    ASSERT_TRUE(FillOf(StateOf(e, t.State), fill) || FillOf(StateOf(e, t.Under), fill))
        << Narrow(UnicodeString(t.Elem) + u"." + t.State);
    EXPECT_GE(Contrast(text, fill), 3.0) << Narrow(UnicodeString(t.Elem) + u"." + t.Color);
  }
  TQZTPanelElem* panel = AElems.Panel();
  // The panel body's font colour is checked against its default colour too.
  EXPECT_GE(Contrast(panel->DefaultFontColor(), panel->DefaultColor()), 3.0) << "Panel body";
}

TEST(StylesChecklist, TextColoursAreSetAndReadable) {
  for (const UnicodeString& style : kStyles) {
    SCOPED_TRACE(Narrow(style));
    IPtr<IQZTXmlDocument> doc = ResourceXml(style);
    // These names must appear literally in each description, not only take a default.
    std::vector<std::pair<const char16_t*, const char16_t*>> written = {{u"SiteBack", u"DragRectBack"},
                                                                        {u"SiteBack", u"DragRectBorder"},
                                                                        {u"Panel", u"DefaultColor"},
                                                                        {u"Panel", u"DefaultFontColor"}};
    for (const TextPair& t : kTextPairs) written.emplace_back(t.Elem, t.Color);
    for (auto [elem, color] : written)
      EXPECT_TRUE(doc->DocumentElement()->SelectSingleNode(elem)->AttrExists(color))
          << Narrow(UnicodeString(elem) + u"." + color);
    TQZTDockElems elems(LoadStyle(style));
    CheckTextContrast(elems, "plain theme");
    // The same bound elements are checked again while the dark theme is active. The theme is
    // removed when dark leaves scope.
    if (style == u"VCLStyle") {
      TDarkTheme dark;
      CheckTextContrast(elems, "dark theme");
    }
  }
}

// --- 4. The sheet and the regions in it --------------------------------------------------------

TEST(StylesChecklist, SheetsAndRegions) {
  for (const UnicodeString& style : kStyles) {
    SCOPED_TRACE(Narrow(style));
    const TResourceData* res = FindResource(ResBase(style) + u"_BMP", u"RCDATA");
    ASSERT_NE(res, nullptr);
    // A view over the resource bytes. ReadBmp decodes from it without a copy.
    std::string_view bmp(reinterpret_cast<const char*>(res->Data), res->Size);
    TDecodedImage img = ReadBmp(bmp);
    EXPECT_EQ(img.BitCount, 32);
    BITMAP bm;
    ASSERT_EQ(GetObject(img.Bitmap, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 384);
    EXPECT_EQ(bm.bmHeight, 456);
    Integer dirty = 0;
    const auto* px = static_cast<const uint8_t*>(bm.bmBits);
    // Byte 3 of each 32-bit pixel is alpha. Pixels with zero alpha must also have zero in all
    // three colour bytes.
    for (Integer i = 0; i < bm.bmWidth * bm.bmHeight; ++i)
      if (px[4 * i + 3] == 0 && (px[4 * i] | px[4 * i + 1] | px[4 * i + 2]) != 0) ++dirty;
    EXPECT_EQ(dirty, 0) << "transparent pixels with colour";
    // Frees the GDI bitmap that ReadBmp returned.
    DeleteObject(img.Bitmap);

    TQZTDockElems elems(LoadStyle(style));
    ForEachState(elems, [&](const UnicodeString& tag, TQZTStyleElem*, const UnicodeString& name, TQZTElemState* s) {
      ForEachLayer(s, [&](TQZTStateLayer* l) {
        auto* r = dynamic_cast<TQZTRegionLayerBase*>(l);
        if (!r) return;
        const TRect& rc = r->Region()->Rect();
        std::string where = Narrow(tag + u"." + name);
        // Left must be strictly less than Right, so a region must be non-empty and lie within the
        // 384x456 sheet.
        EXPECT_TRUE(0 <= rc.Left && rc.Left < rc.Right && rc.Right <= 384) << where;
        EXPECT_TRUE(0 <= rc.Top && rc.Top < rc.Bottom && rc.Bottom <= 456) << where;
        if (auto* st = dynamic_cast<TQZTStretchLayer*>(l)) {
          TQZTMargins* m = st->StretchMargins();
          // Opposite stretch margins may not add up to more than the region's side.
          EXPECT_LE(m->Left() + m->Right(), rc.Width()) << where;
          EXPECT_LE(m->Top() + m->Bottom(), rc.Height()) << where;
        }
      });
    });
  }
}

// --- 5. Pictures fit their boxes ------------------------------------------------------------------

TEST(StylesChecklist, GlyphsAndButtonGroupsFit) {
  for (const UnicodeString& style : kStyles) {
    SCOPED_TRACE(Narrow(style));
    TQZTDockElems elems(LoadStyle(style));
    ForEachState(elems, [&](const UnicodeString& tag, TQZTStyleElem* e, const UnicodeString& name, TQZTElemState* s) {
      ForEachLayer(s, [&](TQZTStateLayer* l) {
        auto* c = dynamic_cast<TQZTCenterLayer*>(l);
        if (!c) return;
        std::string where = Narrow(tag + u"." + name);
        TSize box;
        auto* cross = dynamic_cast<TQZTCrossHotspotBase*>(e);
        // An ASSERT inside these lambdas ends only the current call of the lambda, not the whole
        // test.
        PPropInfo w = GetPropInfo(e, u"Width");
        ASSERT_NE(w, nullptr) << "a centred picture needs a box: " << where;
        box = {Integer(GetOrdProp(e, u"Width")), Integer(GetOrdProp(e, u"Height"))};
        // For a cross element other than Background, the box is the layout cell the state is drawn
        // in. It is found by matching the state against each area's Enabled and Disabled state,
        // and the last match wins.
        if (cross && name != u"Background") {
          TQZTHotSpotLayout layout;
          cross->GetAreas(layout);
          Integer cell = -1;
          for (Integer i = 0; i <= caTabs; ++i)
            if (StateOf(e, name) == cross->Enabled(TQZTCrossArea(i)) ||
                StateOf(e, name) == cross->Disabled(TQZTCrossArea(i)))
              cell = i;
          ASSERT_GE(cell, 0) << where;
          // Cross area indexes map onto layout slots starting at hsaZoneLeft.
          const TRect& a = layout[hsaZoneLeft + cell];
          box = {a.Width(), a.Height()};
        }
        EXPECT_LE(c->Region()->Width(), box.cx) << where;
        EXPECT_LE(c->Region()->Height(), box.cy) << where;
      });
    });

    TQZTPanelButtonElem* pb = elems.PanelButton();
    TQZTPanelElem* panel = elems.Panel();
    // With kT at 16 and caption content of 2 on top and 2 below, the header is 20. The button
    // height plus its margins and group content must fit within that.
    Integer header = kT + panel->CaptionContent()->Top() + panel->CaptionContent()->Bottom();
    EXPECT_LE(pb->Height() + pb->Margins()->Top() + pb->Margins()->Bottom() + pb->GroupContent()->Top() +
                  pb->GroupContent()->Bottom(),
              header);
    for (auto [form, btn] :
         {std::pair<TQZTCaptionFrameBase*, TQZTFrameBtnBase*>{elems.GroupForm(), elems.GroupFormButton()},
          {elems.DocForm(), elems.DocFormButton()}}) {
      // The group and doc form caption buttons are measured the same way as the panel header
      // button.
      Integer caption = kT + form->CaptionContent()->Top() + form->CaptionContent()->Bottom();
      EXPECT_LE(btn->Height() + btn->Margins()->Top() + btn->Margins()->Bottom() + btn->GroupContent()->Top() +
                    btn->GroupContent()->Bottom(),
                caption);
    }
    TQZTDocsZoneElem* docs = elems.DocsZone();
    TQZTDocsZoneButtonElem* db = elems.DocsZoneButton();
    Integer docTab = kT + docs->TabContent()->Top() + docs->TabContent()->Bottom();
    // The doc strip is one tab plus the tab area's content margins. The docs button must fit the
    // strip with its group content and fit one tab with its close margins.
    Integer docStrip = docTab + docs->TabAreaContent()->Top() + docs->TabAreaContent()->Bottom();
    EXPECT_LE(db->Height() + db->GroupContent()->Top() + db->GroupContent()->Bottom(), docStrip);
    EXPECT_LE(db->Height() + db->CloseMargins()->Top() + db->CloseMargins()->Bottom(), docTab);
    TQZTTabZoneElem* tool = elems.TabZone();
    TQZTTabZoneButtonElem* tb = elems.TabZoneButton();
    Integer toolTab = kT + tool->TabContent()->Top() + tool->TabContent()->Bottom();
    EXPECT_LE(tb->Height() + tb->CloseMargins()->Top() + tb->CloseMargins()->Bottom(), toolTab);
  }
}

// --- 6. Guides ---------------------------------------------------------------------------------

TEST(StylesChecklist, GuideAreasInsideTheirWindows) {
  for (const UnicodeString& style : kStyles) {
    SCOPED_TRACE(Narrow(style));
    TQZTDockElems elems(LoadStyle(style));
    for (TQZTCrossHotspotBase* cross : {static_cast<TQZTCrossHotspotBase*>(elems.SmallCross()),
                                        static_cast<TQZTCrossHotspotBase*>(elems.BigCross())}) {
      bool small = cross == elems.SmallCross();
      TQZTHotSpotLayout layout;
      cross->GetAreas(layout);
      // The cross window is its Width by Height, from the origin.
      TRect all = Rect(0, 0, cross->Width(), cross->Height());
      // Every area from hsaZoneLeft to hsaTabs must be non-empty, lie within the window and
      // overlap no earlier area.
      for (Integer i = hsaZoneLeft; i <= hsaTabs; ++i) {
        const TRect& a = layout[i];
        EXPECT_FALSE(a.IsEmpty()) << i;
        EXPECT_TRUE(a.Left >= 0 && a.Top >= 0 && a.Right <= all.Right && a.Bottom <= all.Bottom) << i;
        for (Integer j = hsaZoneLeft; j < i; ++j) {
          // The small cross shows one group at a time in the same cells.
          bool same = small && i >= hsaDocsLeft && i <= hsaDocsBottom && j + 4 == i;
          if (same)
            EXPECT_EQ(layout[i], layout[j]) << i;
          else
            EXPECT_TRUE(Intersect(a, layout[j]).IsEmpty()) << i << " and " << j;
        }
      }
    }
    for (TQZTHotspotBase* side :
         {static_cast<TQZTHotspotBase*>(elems.LeftHotspot()), static_cast<TQZTHotspotBase*>(elems.TopHotspot()),
          static_cast<TQZTHotspotBase*>(elems.RightHotspot()), static_cast<TQZTHotspotBase*>(elems.BottomHotspot())}) {
      TQZTHotSpotLayout layout;
      side->GetAreas(layout);
      // A side guide shows exactly one non-empty area.
      Integer shown = 0;
      for (const TRect& a : layout) shown += !a.IsEmpty();
      EXPECT_EQ(shown, 1);
    }
    for (TQZTHotspotBase* guide :
         {static_cast<TQZTHotspotBase*>(elems.LeftHotspot()), static_cast<TQZTHotspotBase*>(elems.TopHotspot()),
          static_cast<TQZTHotspotBase*>(elems.RightHotspot()), static_cast<TQZTHotspotBase*>(elems.BottomHotspot()),
          static_cast<TQZTHotspotBase*>(elems.SmallCross()), static_cast<TQZTHotspotBase*>(elems.BigCross())}) {
      // Every guide's background is made only of region layers, each exactly the guide's size.
      ASSERT_GT(guide->Background()->LayerCount(), 0);
      ForEachLayer(guide->Background(), [&](TQZTStateLayer* l) {
        auto* r = dynamic_cast<TQZTRegionLayerBase*>(l);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->Region()->Width(), guide->Width());
        EXPECT_EQ(r->Region()->Height(), guide->Height());
      });
    }
  }
}

// --- 7. Strips agree -------------------------------------------------------------------------

TEST(StylesChecklist, StripsAgree) {
  for (const UnicodeString& style : kStyles) {
    SCOPED_TRACE(Narrow(style));
    TQZTDockElems elems(LoadStyle(style));
    // Sums the content and tab margins across the strip: left and right for vertical strips, top
    // and bottom for horizontal ones. All four pin areas must give the same total.
    auto across = [](TQZTPinAreaBase* p) {
      TQZTMargins* c = p->Content();
      TQZTMargins* t = p->TabContent();
      if (p->Side() == alLeft || p->Side() == alRight) return c->Left() + c->Right() + t->Left() + t->Right();
      return c->Top() + c->Bottom() + t->Top() + t->Bottom();
    };
    Integer left = across(elems.LeftPinArea());
    EXPECT_EQ(across(elems.TopPinArea()), left);
    EXPECT_EQ(across(elems.RightPinArea()), left);
    EXPECT_EQ(across(elems.BottomPinArea()), left);
    for (TQZTTabedAreaBase* area :
         {static_cast<TQZTTabedAreaBase*>(elems.TabZone()), static_cast<TQZTTabedAreaBase*>(elems.DocsZone())}) {
      TQZTMargins* sel = area->SelectedMargins();
      TQZTMargins* clip = area->ContentClip();
      // Where a selected tab's margin is negative on a side, the content clip on that side must be
      // at least as negative.
      if (sel->Left() < 0) {
        EXPECT_LE(clip->Left(), sel->Left());
      }
      if (sel->Top() < 0) {
        EXPECT_LE(clip->Top(), sel->Top());
      }
      if (sel->Right() < 0) {
        EXPECT_LE(clip->Right(), sel->Right());
      }
      if (sel->Bottom() < 0) {
        EXPECT_LE(clip->Bottom(), sel->Bottom());
      }
    }
    // The docs button's group content must match the docs tab area content at top and bottom.
    EXPECT_EQ(elems.DocsZoneButton()->GroupContent()->Top(), elems.DocsZone()->TabAreaContent()->Top());
    EXPECT_EQ(elems.DocsZoneButton()->GroupContent()->Bottom(), elems.DocsZone()->TabAreaContent()->Bottom());
  }
}

// --- 8. Frames ----------------------------------------------------------------------------------

TEST(StylesChecklist, FramesCanBeResized) {
  for (const UnicodeString& style : kStyles) {
    SCOPED_TRACE(Narrow(style));
    TQZTDockElems elems(LoadStyle(style));
    for (TQZTFloatFrameBase* form :
         {static_cast<TQZTFloatFrameBase*>(elems.PanelForm()), static_cast<TQZTFloatFrameBase*>(elems.GroupForm()),
          static_cast<TQZTFloatFrameBase*>(elems.DocForm())}) {
      TQZTMargins* f = form->FrameContent();
      TQZTMargins* g = form->GlowContent();
      if (form->BorderKind() == fbCustom) {
        // A custom border needs a frame of at least 3 on every side, or a glow above 0 on every
        // side. Frame margins 3,3,3,2 fail the frame rule.
        bool frame = std::min({f->Left(), f->Top(), f->Right(), f->Bottom()}) >= 3;
        bool glow = std::min({g->Left(), g->Top(), g->Right(), g->Bottom()}) > 0;
        EXPECT_TRUE(frame || glow);
      }
      for (TQZTElemState* s : {form->InactiveGlow(), form->ActiveGlow()})
        ForEachLayer(s, [&](TQZTStateLayer* l) {
          if (auto* st = dynamic_cast<TQZTStretchLayer*>(l)) {
            // Stretch layers in the glow states must use the glow content as their stretch
            // margins.
            EXPECT_TRUE(st->StretchMargins()->IsEqualTo(g));
          }
        });
      EXPECT_NE(form->WindowRegion()->Opacity(), roOpaque);
    }
  }
}

// --- 9. VCLStyle follows the theme ----------------------------------------------------------------

void ForEachColorText(const IPtr<IQZTXmlNode>& ANode, TClass AClass,
                      const std::function<void(const UnicodeString&, const UnicodeString&)>& AProc) {
  for (Integer a = 0; a < ANode->AttrCount(); ++a) {
    UnicodeString name = ANode->AttrNames(a);
    // On an element node, colour properties are found by their TColor type. On state and layer
    // nodes, AClass is null and only these three names count.
    bool isColor = AClass ? GetPropInfo(AClass, name)->PropType == TypeInfoTColor()
                          : (name == u"Color" || name == u"RecolorTo" || name == u"RecolorFrom");
    if (isColor) AProc(name, ANode->AttrValue(a));
  }
  IPtr<IQZTXmlNodeList> children = ANode->ChildNodes();
  for (Integer i = 0; i < children->Count(); ++i) ForEachColorText(children->Item(i), nullptr, AProc);
}

std::vector<Cardinal> Scene(TQZTDockElems& E) {
  // A 32-bit buffer the size of the scene. Its rows are read top to bottom into one vector.
  TQZTBuffer buf(kSceneW, kSceneH, bf32bit);
  PaintScene(E, buf.Canvas(), Rect(0, 0, kSceneW, kSceneH));
  // Flushes GDI's batched drawing before the pixels are read.
  GdiFlush();
  std::vector<Cardinal> px;
  for (Integer y = 0; y < kSceneH; ++y) px.insert(px.end(), buf.ScanLine(y), buf.ScanLine(y) + kSceneW);
  return px;
}

// The fraction of positions that differ. If 2 of 4 pixels differ, the result is 0.5. It expects
// two vectors of equal size.
double DiffShare(const std::vector<Cardinal>& A, const std::vector<Cardinal>& B) {
  size_t n = 0;
  for (size_t i = 0; i < A.size(); ++i) n += A[i] != B[i];
  return double(n) / double(A.size());
}

TEST(StylesChecklist, VclStyleFollowsTheTheme) {
  IPtr<IQZTXmlDocument> doc = ResourceXml(u"VCLStyle");
  Integer colours = 0;
  for (auto& entry : ElementTags()) {
    const UnicodeString& tag = entry.first;
    IPtr<IQZTXmlNode> node = doc->DocumentElement()->SelectSingleNode(tag);
    ForEachColorText(node, entry.second, [&](const UnicodeString& name, const UnicodeString& text) {
      ++colours;
      // Apart from clBlack and clNone, every colour in the VCLStyle description must be an
      // expression, not a fixed value.
      if (text == u"clBlack" || text == u"clNone") return;
      EXPECT_TRUE(TQZTColor::Parse(text).Complex) << Narrow(tag + u"." + name + u"=" + text);
    });
  }
  // More than 100 colours must have been visited, so the check above is not vacuous.
  EXPECT_GT(colours, 100);

  TQZTDockStyle* style = LoadStyle(u"VCLStyle");
  TQZTDockElems elems(style);
  // Changed is called before each painting and after each switch of the active theme. The last
  // call, after the dark theme's scope ends, leaves the style changed under the plain theme.
  style->Changed();
  auto plain = Scene(elems);
  std::vector<Cardinal> dark;
  {
    TDarkTheme theme;
    style->Changed();
    dark = Scene(elems);
  }
  style->Changed();
  // More than half the scene's pixels must change between the plain and dark themes.
  EXPECT_GT(DiffShare(plain, dark), 0.5);
}

// The floating form differs from what is around it on every side, so a
// regression of its frame or background shows in the golden pictures.
TEST(StylesChecklist, SceneShowsTheFloatingFormApart) {
  for (const UnicodeString& style : kStyles) {
    SCOPED_TRACE(Narrow(style));
    TQZTDockElems elems(LoadStyle(style));
    auto px = Scene(elems);
    // Compares colour only, with the top byte masked off.
    auto at = [&](Integer x, Integer y) { return px[size_t(y) * kSceneW + size_t(x)] & 0xFFFFFF; };
    const TRect& f = kSceneForm;
    // The form's Right and Bottom are exclusive, so Right-1 and Bottom-1 are the last pixels
    // inside. Each side compares them with the first pixel outside.
    Integer midX = (f.Left + f.Right) / 2, midY = (f.Top + f.Bottom) / 2;
    EXPECT_NE(at(f.Left, midY), at(f.Left - 1, midY));
    EXPECT_NE(at(f.Right - 1, midY), at(f.Right, midY));
    EXPECT_NE(at(midX, f.Top), at(midX, f.Top - 1));
    EXPECT_NE(at(midX, f.Bottom - 1), at(midX, f.Bottom));
  }
}

// Each caption button state shows on the header it is made for: inactive
// states on the inactive header, active ones on the active header, hot and
// pressed ones (chosen whatever the header) on both.
TEST(StylesChecklist, CaptionButtonStatesShowOnTheirHeaders) {
  for (const UnicodeString& style : kStyles) {
    SCOPED_TRACE(Narrow(style));
    TQZTDockElems elems(LoadStyle(style));
    TQZTPanelButtonElem* b = elems.PanelButton();
    // States 1 to 24 cycle through four variants. i=6 gives variant 1 (Active), which is drawn
    // only on the active header.
    for (Integer i = 1; i <= 24; ++i) {
      Integer variant = (i - 1) % 4;  // Inactive, Active, Hot, Down
      for (bool active : {false, true}) {
        if ((variant == 0 && active) || (variant == 1 && !active)) continue;
        // The traced name is the published property at index 2+i of the frame button class.
        SCOPED_TRACE(Narrow(GetPropList(TQZTFrameBtnBase::StaticClass())[2 + i]->Name) + (active ? " on active" : ""));
        // The buffer is 4 pixels larger on each side. The header fills all of it, and the button
        // is drawn at (4,4).
        TQZTBuffer buf(b->Width() + 8, b->Height() + 8, bf32bit);
        TRect all = Rect(0, 0, buf.Width(), buf.Height());
        elems.Panel()->GetCaption(active)->Draw(buf.Canvas(), all);
        GdiFlush();
        std::vector<Cardinal> before;
        for (Integer y = 0; y < buf.Height(); ++y)
          before.insert(before.end(), buf.ScanLine(y), buf.ScanLine(y) + buf.Width());
        b->GetState(i)->Draw(buf.Canvas(), Bounds(4, 4, b->Width(), b->Height()));
        GdiFlush();
        Integer changed = 0;
        for (Integer y = 0; y < buf.Height(); ++y)
          for (Integer x = 0; x < buf.Width(); ++x) {
            Cardinal p = buf.ScanLine(y)[x], q = before[size_t(y * buf.Width() + x)];
            Integer d = 0;
            // Takes the largest difference over the three colour bytes at shifts 0, 8 and 16. A
            // pixel counts as changed at 64 or more, and at least 6 pixels must change.
            for (Integer c = 0; c < 24; c += 8)
              d = std::max(d, std::abs(Integer((p >> c) & 0xFF) - Integer((q >> c) & 0xFF)));
            changed += d >= 64;
          }
        EXPECT_GE(changed, 6);
      }
    }
  }
}

// --- 10. No two styles alike, and each as its golden picture -------------------------------------

// Every element's evaluated properties as XML text.
UnicodeString Evaluated(TQZTDockElems& E) {
  // The root "Style" gets one child per element tag holding its evaluated properties, so two
  // styles can be compared as text.
  IPtr<IQZTXmlDocument> doc = QZTCreateXmlDocument(u"Style");
  for (auto& [tag, cls] : ElementTags()) {
    IPtr<IQZTXmlElement> node = doc->DocumentElement()->AppendElement(tag);
    TXmlUtils::WriteProps(ElemOf(E, tag), node);
  }
  return doc->DocumentElement()->XML();
}

std::string GoldenPath(const UnicodeString& AStyle) {
  // The golden directory comes from a compile-time macro, and the file is the style name with
  // ".png".
  return std::string(KESTRANE_DOCKSTYLES_GOLDEN_DIR) + "/" + Narrow(AStyle) + ".png";
}

TEST(StylesChecklist, NoTwoStylesAlikeAndEachMatchesItsGolden) {
  std::map<UnicodeString, UnicodeString> props;
  std::map<UnicodeString, std::vector<Cardinal>> scenes;
  for (const UnicodeString& style : kStyles) {
    SCOPED_TRACE(Narrow(style));
    TQZTDockStyle* st = LoadStyle(style);
    st->Changed();
    TQZTDockElems elems(st);
    props[style] = Evaluated(elems);
    scenes[style] = Scene(elems);

    // The golden picture (of the plain theme).
    TQZTBuffer buf(kSceneW, kSceneH, bf32bit);
    PaintScene(elems, buf.Canvas(), Rect(0, 0, kSceneW, kSceneH));
    GdiFlush();
    EXPECT_TRUE(testkit::MatchesGolden(buf.DIB(), GoldenPath(style)));
  }
  // Each unordered pair is checked once. Their property texts must differ, and more than 5% of
  // their scene pixels must differ.
  for (size_t i = 0; i < kStyles.size(); ++i)
    for (size_t j = 0; j < i; ++j) {
      SCOPED_TRACE(Narrow(kStyles[i] + u" and " + kStyles[j]));
      EXPECT_NE(props[kStyles[i]], props[kStyles[j]]);
      EXPECT_GT(DiffShare(scenes[kStyles[i]], scenes[kStyles[j]]), 0.05);
    }
}

}  // namespace
}  // namespace kestrane

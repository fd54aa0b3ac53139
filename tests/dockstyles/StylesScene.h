#pragma once
// The reference scene of a dock style, shared by the style tests and the
// style benchmark.

#include "dockstyles/QZTDckStyleElems.h"

namespace kestrane {

constexpr Integer kSceneW = 560, kSceneH = 480;

// A reference scene: tool group, document group with its buttons, an
// auto-hide strip with a hot tab, a floating group form, all five guides,
// and every caption and strip button state on its caption or strip.
inline void PaintScene(TQZTDockElems& E, TCanvas* C, const TRect& All) {
  TFont font;
  E.SiteBack()->Normal()->Draw(C, All);
  // Tool group.
  TRect content, strip;
  E.TabZone()->Background()->Draw(C, Rect(0, 0, 200, 120));
  E.TabZone()->GetAreas(Rect(0, 0, 200, 120), &font, content, strip);
  E.PanelZone()->Background()->Draw(C, content);
  E.TabZone()->TabArea()->Draw(C, strip);
  for (Integer i = 0; i < 3; ++i) {
    TRect tab = Rect(4 + 64 * i, strip.Top, 64 + 64 * i, strip.Bottom);
    E.TabZone()->GetTab(true, TQZTZoneTabState(i))->Draw(C, tab);
    E.TabZone()->Spacer()->Draw(C, Rect(tab.Right, tab.Top, tab.Right + 4, tab.Bottom));
    TRect close;
    E.TabZoneButton()->GetCloseArea(tab, close);
    if (TQZTElemState* s = E.TabZoneButton()->GetStates(
            tbClose, i == 1 ? TQZTTabedAreaBtnState{tbsTabSelected} : TQZTTabedAreaBtnState{tbsHot}))
      s->Draw(C, close);
  }
  // Document group.
  TRect docs = Rect(210, 0, 460, 120);
  E.DocsZone()->GetBack(true)->Draw(C, docs);
  E.DocsZone()->GetAreas(docs, &font, content, strip);
  E.DocsZone()->GetTabArea(true)->Draw(C, strip);
  const TQZTZoneTabState tabs[] = {ztsSelected, ztsNormal, ztsHot};
  for (Integer i = 2; i >= 0; --i) {
    TRect tab = Rect(docs.Left + 60 * i, strip.Top, docs.Left + 60 * i + 64, strip.Bottom);
    E.DocsZone()->GetTab(true, tabs[i])->Draw(C, tab);
    TRect close;
    E.DocsZoneButton()->GetCloseArea(tab, close);
    if (TQZTElemState* s =
            E.DocsZoneButton()->GetStates(tbClose, i == 0 ? TQZTTabedAreaBtnState{tbsAreaActive, tbsTabSelected}
                                                          : TQZTTabedAreaBtnState{tbsAreaActive, tbsTabHot}))
      s->Draw(C, close);
  }
  TQZTTabBtnAreas areas{};
  TRect group;
  E.DocsZoneButton()->GetGroupAreas(strip, {tbLeft, tbRight, tbMenu}, areas, group);
  E.DocsZoneButton()->GetStates(tbLeft, {tbsAreaActive})->Draw(C, areas[tbLeft]);
  E.DocsZoneButton()->GetStates(tbRight, {tbsAreaActive, tbsHot})->Draw(C, areas[tbRight]);
  E.DocsZoneButton()->GetStates(tbMenu, {tbsAreaActive, tbsHot, tbsHotDown})->Draw(C, areas[tbMenu]);
  E.EmptyZone()->Background()->Draw(C, content);
  // Auto-hide strip with a hot tab.
  TRect pin = Rect(0, 124, 460, 124 + E.TopPinArea()->GetSize(&font));
  E.TopPinArea()->Background()->Draw(C, pin);
  E.TopPinArea()->GetTab(false)->Draw(C, Rect(10, pin.Top, 90, pin.Bottom));
  E.TopPinArea()->GetTab(true)->Draw(C, Rect(100, pin.Top, 180, pin.Bottom));
  // Floating group form with a docked panel's header.
  TRect form = Rect(0, 160, 220, 320);
  E.GroupForm()->GetFrame(true)->Draw(C, form);
  TRect caption;
  E.GroupForm()->GetAreas(form, &font, caption, content);
  E.GroupForm()->GetCaption(true)->Draw(C, caption);
  TQZTButtonsData data;
  E.GroupFormButton()->GetAreas(caption, {pbMaximize, pbClose}, data);
  data.Hot = pbClose;
  E.GroupFormButton()->Draw(C, data, {fbsActive});
  TRect header, body;
  E.Panel()->GetAreas(content, true, &font, header, body);
  E.Panel()->GetCaption(false)->Draw(C, header);
  E.PanelButton()->GetAreas(header, {pbMenu, pbPin, pbClose}, data);
  data.Hot = pbMenu;
  data.HotDown = true;
  E.PanelButton()->Draw(C, data, {fbsPinned});
  // Guides, with one area enabled each.
  Integer x = 230;
  const TQZTActiveArea sides[] = {hsaSiteLeft, hsaSiteTop, hsaSiteRight, hsaSiteBottom};
  for (Integer i = 0; i < 4; ++i) {
    TQZTHotspotBase* g = E.GetHotSpot(TQZTHotSpotKind(i), false);
    TRect r = Bounds(x + 50 * i, 160, g->Width(), g->Height());
    g->Background()->Draw(C, r);
    TQZTElemState* s = nullptr;
    if (g->GetActiveArea(true, sides[i], s)) s->Draw(C, r);
  }
  for (auto [big, at] : {std::pair<bool, TPoint>{false, Point(230, 210)}, {true, Point(360, 210)}}) {
    TQZTHotspotBase* g = E.GetHotSpot(hsCenter, big);
    TRect r = Bounds(at.X, at.Y, g->Width(), g->Height());
    g->Background()->Draw(C, r);
    TQZTHotSpotLayout layout;
    g->GetAreas(layout);
    for (Integer a = hsaZoneLeft; a <= hsaTabs; ++a) {
      TQZTElemState* s = nullptr;
      if (!g->GetActiveArea(a % 2 == 0, TQZTActiveArea(a), s)) continue;
      TRect cell = layout[a];
      s->Draw(C, Rect(r.Left + cell.Left, r.Top + cell.Top, r.Left + cell.Right, r.Top + cell.Bottom));
    }
  }
  // Every state of the caption buttons, on an inactive and an active
  // header, and of the document strip's buttons on the active strip.
  for (Integer row = 0; row < 2; ++row) {
    TRect bar = Rect(0, 404 + 24 * row, kSceneW, 426 + 24 * row);
    E.Panel()->GetCaption(row == 1)->Draw(C, bar);
    TQZTPanelButtonElem* b = E.PanelButton();
    for (Integer i = 1; i <= 24; ++i) {
      TRect r = Bounds(4 + 22 * (i - 1), bar.Top + (bar.Height() - b->Height()) / 2, b->Width(), b->Height());
      b->GetState(i)->Draw(C, r);
    }
  }
  TRect docStrip = Rect(0, 454, kSceneW, 478);
  E.DocsZone()->GetTabArea(true)->Draw(C, docStrip);
  TQZTDocsZoneButtonElem* db = E.DocsZoneButton();
  for (Integer i = 0; i <= 18; ++i) {
    TRect r = Bounds(4 + 22 * i, docStrip.Top + (docStrip.Height() - db->Height()) / 2, db->Width(), db->Height());
    db->GetState(i)->Draw(C, r);
  }
}

}  // namespace kestrane

#pragma once
// The reference scene of a dock style, shared by the style tests and the
// style benchmark.

#include <algorithm>
#include <initializer_list>

#include "core/QZTStrings.h"
#include "dockstyles/QZTDckStyles.h"
#include "platform/rtl/SysUtils.h"

namespace kestrane {

// What the style load benchmark times: the process-wide registry's style of
// that name (the dock element set defined, so a load builds every element)
// and the source it was registered with. Loading one with the other is the
// load a program makes on first use of the style.
struct TSceneLoad {
  TQZTDockStyle* Style = nullptr;
  TQZTStyleSource* Source = nullptr;
};

inline TSceneLoad SceneLoad(const UnicodeString& AName) {
  TQZTDockStyles* reg = DockStyles();
  TSceneLoad r;
  r.Style = reg->GetByName(AName);
  for (Integer i = 0; i < reg->RegSourceCount(); ++i)
    if (QZTSameText(reg->RegSources(i)->Name(), AName)) r.Source = reg->RegSources(i)->Source();
  return r;
}

constexpr Integer kSceneW = 560, kSceneH = 536;

// The desktop a floating form stands on, and the frame the window system
// draws around a form whose style has no frame of its own.
constexpr TColor kSceneDesktop = TColor(0x00807040);
constexpr TColor kSceneWindowFrame = TColor(0x00202020);
// Where the floating form stands.
inline const TRect kSceneForm = Rect(10, 166, 216, 320);

// A caption in AColor, vertically centred in R.
inline void SceneText(TCanvas* C, const UnicodeString& S, const TRect& R, TColor AColor) {
  C->Brush()->SetStyle(bsClear);
  C->Font()->SetColor(AColor);
  StyleDrawText(C, S, R);
}

// Tab strip boxes of AWidth from ALeft on.
inline TRect SceneTab(const TRect& AStrip, Integer ALeft, Integer AWidth) {
  return Rect(ALeft, AStrip.Top, ALeft + AWidth, AStrip.Bottom);
}

// The states of AButtons in a row from X on, each centred on ABar.
inline Integer SceneButtons(TCanvas* C, const TRect& ABar, Integer X, Integer W, Integer H,
                            std::initializer_list<TQZTElemState*> AButtons) {
  for (TQZTElemState* s : AButtons) {
    s->Draw(C, Bounds(X, ABar.Top + (ABar.Height() - H) / 2, W, H));
    X += W + 2;
  }
  return X;
}

// A reference scene: tool group, document group with its buttons, an
// auto-hide strip with a hot tab, a floating group form on the desktop, all
// five guides, and every caption and strip button state on the caption,
// strip or tab it is made for. Texts are drawn in the colours the style
// gives them.
inline void PaintScene(TQZTDockElems& E, TCanvas* C, const TRect& All) {
  TFont font;
  C->Font()->Assign(&font);
  E.SiteBack()->Normal()->Draw(C, All);
  // Tool group: normal, selected and hot tab, each with the close button of its kind.
  TRect content, strip;
  TQZTTabZoneElem* tz = E.TabZone();
  tz->Background()->Draw(C, Rect(0, 0, 200, 120));
  tz->GetAreas(Rect(0, 0, 200, 120), &font, content, strip);
  E.PanelZone()->Background()->Draw(C, content);
  tz->TabArea()->Draw(C, strip);
  const TQZTTabedAreaBtnState toolClose[] = {{}, {tbsTabSelected}, {tbsTabHot}};
  for (Integer i = 0; i < 3; ++i) {
    TRect tab = SceneTab(strip, 4 + 64 * i, 60);
    auto state = TQZTZoneTabState(i);
    tz->GetTab(true, state)->Draw(C, tab);
    tz->Spacer()->Draw(C, Rect(tab.Right, tab.Top, tab.Right + 4, tab.Bottom));
    TRect text, close;
    E.TabZoneButton()->GetCloseArea(tab, close);
    tz->TabContent()->AdjustRect(tab, text);
    text.Right = std::min(text.Right, close.Left);
    SceneText(C, u"Tool" + IntToStr(i + 1), text, tz->GetTextColor(true, state));
    if (TQZTElemState* s = E.TabZoneButton()->GetStates(tbClose, toolClose[i])) s->Draw(C, close);
  }
  // Document group (active): selected, normal and hot tab.
  TQZTDocsZoneElem* dz = E.DocsZone();
  TQZTDocsZoneButtonElem* db = E.DocsZoneButton();
  TRect docs = Rect(210, 0, kSceneW - 4, 120);
  dz->GetBack(true)->Draw(C, docs);
  dz->GetAreas(docs, &font, content, strip);
  dz->GetTabArea(true)->Draw(C, strip);
  const TQZTZoneTabState tabs[] = {ztsSelected, ztsNormal, ztsHot};
  const TQZTTabedAreaBtnState docClose[] = {
      {tbsAreaActive, tbsTabSelected}, {tbsAreaActive}, {tbsAreaActive, tbsTabHot}};
  for (Integer i = 2; i >= 0; --i) {
    TRect tab = SceneTab(strip, docs.Left + 84 * i, 88);
    dz->GetTab(true, tabs[i])->Draw(C, tab);
    TRect text, close;
    db->GetCloseArea(tab, close);
    dz->TabContent()->AdjustRect(tab, text);
    text.Right = std::min(text.Right, close.Left);
    SceneText(C, u"Doc" + IntToStr(i + 1), text, dz->GetTextColor(true, tabs[i]));
    if (TQZTElemState* s = db->GetStates(tbClose, docClose[i])) s->Draw(C, close);
  }
  TQZTTabBtnAreas areas{};
  TRect group;
  db->GetGroupAreas(strip, {tbLeft, tbRight, tbMenu}, areas, group);
  db->GetStates(tbLeft, {tbsAreaActive})->Draw(C, areas[tbLeft]);
  db->GetStates(tbRight, {tbsAreaActive, tbsHot})->Draw(C, areas[tbRight]);
  db->GetStates(tbMenu, {tbsAreaActive, tbsHot, tbsHotDown})->Draw(C, areas[tbMenu]);
  E.EmptyZone()->Background()->Draw(C, content);
  // Auto-hide strip with a normal and a hot tab.
  TQZTTopPinAreaElem* pa = E.TopPinArea();
  TRect pin = Rect(0, 124, 460, 124 + pa->GetSize(&font));
  pa->Background()->Draw(C, pin);
  for (Integer i = 0; i < 2; ++i) {
    TRect tab = Rect(10 + 90 * i, pin.Top, 90 + 90 * i, pin.Bottom);
    pa->GetTab(i == 1)->Draw(C, tab);
    TRect text;
    pa->Content()->AdjustRect(tab, text);
    pa->TabContent()->AdjustRect(text, text);
    SceneText(C, i == 1 ? u"Hot" : u"Pinned", text, pa->GetTextColor(i == 1));
  }
  // Floating group form on the desktop, its glow around it, a docked panel inside.
  TRect desk = Rect(0, 156, 226, 330);
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(kSceneDesktop);
  C->FillRect(desk);
  TQZTGroupFormElem* gf = E.GroupForm();
  TRect form = kSceneForm;
  TRect glow;
  gf->GlowContent()->UnadjustRect(form, glow);
  gf->GetGlow(true)->Draw(C, glow);
  E.SiteBack()->GetBack(true, false)->Draw(C, form);
  gf->GetFrame(true)->Draw(C, form);
  TRect caption;
  gf->GetAreas(form, &font, caption, content);
  gf->GetCaption(true)->Draw(C, caption);
  TRect text;
  gf->CaptionContent()->AdjustRect(caption, text);
  SceneText(C, u"Floating", text, gf->GetTextColor(true));
  TQZTButtonsData data;
  E.GroupFormButton()->GetAreas(caption, {pbMaximize, pbClose}, data);
  data.Hot = pbClose;
  E.GroupFormButton()->Draw(C, data, {fbsActive});
  TRect header, body;
  E.Panel()->GetAreas(content, true, &font, header, body);
  E.Panel()->GetCaption(false)->Draw(C, header);
  E.Panel()->CaptionContent()->AdjustRect(header, text);
  SceneText(C, u"Panel", text, E.Panel()->GetTextColor(false));
  E.PanelButton()->GetAreas(header, {pbMenu, pbPin, pbClose}, data);
  data.Hot = pbMenu;
  data.HotDown = true;
  E.PanelButton()->Draw(C, data, {fbsPinned});
  E.PanelZone()->Background()->Draw(C, body);
  if (gf->BorderKind() != fbCustom) {
    // The window system's frame.
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(kSceneWindowFrame);
    C->FrameRect(form);
  }
  // Guides, with one area enabled each.
  Integer x = 236;
  const TQZTActiveArea sides[] = {hsaSiteLeft, hsaSiteTop, hsaSiteRight, hsaSiteBottom};
  for (Integer i = 0; i < 4; ++i) {
    TQZTHotspotBase* g = E.GetHotSpot(TQZTHotSpotKind(i), false);
    TRect r = Bounds(x + 50 * i, 160, g->Width(), g->Height());
    g->Background()->Draw(C, r);
    TQZTElemState* s = nullptr;
    if (g->GetActiveArea(true, sides[i], s)) s->Draw(C, r);
  }
  for (auto [big, at] : {std::pair<bool, TPoint>{false, Point(236, 210)}, {true, Point(366, 210)}}) {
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
  // Every caption button state on the header it is made for: the inactive
  // ones on an inactive header, the active ones on an active header, hot and
  // pressed (chosen whatever the header) on both.
  TQZTPanelButtonElem* pb = E.PanelButton();
  for (Integer row = 0; row < 2; ++row) {
    bool active = row == 1;
    TRect bar = Rect(0, 394 + 26 * row, kSceneW, 418 + 26 * row);
    E.Panel()->GetCaption(active)->Draw(C, bar);
    SceneText(C, active ? u"Active" : u"Inactive", Rect(4, bar.Top, 84, bar.Bottom), E.Panel()->GetTextColor(active));
    Integer bx = 84;
    for (Integer kind = 0; kind < 6; ++kind) {
      Integer first = 1 + 4 * kind;  // Inactive, Active, Hot, Down of Menu, Pin, Unpin, Maximize, Restore, Close
      bx = SceneButtons(C, bar, bx, pb->Width(), pb->Height(),
                        {pb->GetState(first + (active ? 1 : 0)), pb->GetState(first + 2), pb->GetState(first + 3)});
      bx += 4;
    }
  }
  // Every document strip button state on the strip and tab it is made for,
  // on an inactive and an active group.
  for (Integer row = 0; row < 2; ++row) {
    bool active = row == 1;
    TRect bar = Rect(0, 448 + 28 * row, kSceneW, 472 + 28 * row);
    dz->GetTabArea(active)->Draw(C, bar);
    TRect normal = SceneTab(bar, 4, 70), selected = SceneTab(bar, 76, 70), hot = SceneTab(bar, 148, 70);
    dz->GetTab(active, ztsNormal)->Draw(C, normal);
    dz->GetTab(active, ztsSelected)->Draw(C, selected);
    dz->GetTab(active, ztsHot)->Draw(C, hot);
    TRect close;
    db->GetCloseArea(normal, close);
    (active ? db->ActiveClose() : db->InactiveClose())->Draw(C, close);
    db->GetCloseArea(selected, close);
    (active ? db->ActiveSelectedClose() : db->InactiveSelectedClose())->Draw(C, close);
    db->GetCloseArea(hot, close);
    db->TabHotClose()->Draw(C, close);
    Integer w = db->Width(), h = db->Height();
    SceneButtons(C, bar, 226, w, h,
                 {db->HotClose(), db->DownClose(), active ? db->ActiveLeft() : db->InactiveLeft(), db->HotLeft(),
                  db->DownLeft(), active ? db->ActiveRight() : db->InactiveRight(), db->HotRight(), db->DownRight(),
                  active ? db->ActiveMenu() : db->InactiveMenu(), db->HotMenu(), db->DownMenu()});
  }
  // Every tool strip close state on the tab it is made for.
  TQZTTabZoneButtonElem* tb = E.TabZoneButton();
  tz->GetAreas(Rect(0, 0, 200, 120), &font, content, strip);
  TRect toolStrip = Rect(0, 506, kSceneW, 506 + strip.Height());
  tz->TabArea()->Draw(C, toolStrip);
  const TQZTZoneTabState toolTabs[] = {ztsNormal, ztsSelected, ztsHot};
  TQZTElemState* const toolStates[] = {tb->NormalClose(), tb->SelectedClose(), tb->TabHotClose()};
  for (Integer i = 0; i < 3; ++i) {
    TRect tab = SceneTab(toolStrip, 4 + 72 * i, 70);
    tz->GetTab(true, toolTabs[i])->Draw(C, tab);
    TRect close;
    tb->GetCloseArea(tab, close);
    toolStates[i]->Draw(C, close);
  }
  SceneButtons(C, toolStrip, 226, tb->Width(), tb->Height(), {tb->HotClose(), tb->DownClose()});
}

}  // namespace kestrane

// Drag tracking on the headless desktop: a panel's header is dragged over
// dock sites with injected mouse input on the virtual clock; the guides, the
// drop preview and the landing place are read back.

#include <gtest/gtest.h>

#include <string>

#include "DockSiteKit.h"
#include "docking/QZTDckDrag.h"
#include "docking/QZTDckFloat.h"
#include "tests/support/GoldenPng.h"

namespace kestrane::sitetest {
namespace {

class TGuideManager : public TComponent {
  KESTRANE_CLASS(TGuideManager, TComponent)
 public:
  using TComponent::TComponent;
};

void PressEscape() {
  TDesktop::Instance().KeyDown(VK_ESCAPE);
  TDesktop::Instance().KeyUp(VK_ESCAPE);
}

class DockDragTest : public SiteFixture {
 protected:
  // These cases watch the preview alone: the default style moves the panel's
  // form with the cursor, which DragContentTest covers.
  void SetUp() override {
    SiteFixture::SetUp();
    TQZTSiteBackElem* back = DockElemsOf(nullptr)->SiteBack();
    WasDragContent = back->DragContent();
    back->SetDragContent(false);
  }
  void TearDown() override {
    DockElemsOf(nullptr)->SiteBack()->SetDragContent(WasDragContent);
    SiteFixture::TearDown();
  }
  bool WasDragContent = true;

  // Site A: P1 on the left, P2 and P3 tabbed on the right. Site B (with a
  // document space when asked): Q alone.
  void Layout(bool AUseSpaceB = false) {
    P1 = NewPanel("P1");
    P2 = NewPanel("P2");
    P3 = NewPanel("P3");
    A->DockControl(P1, nullptr, alClient);
    A->DockControl(P2, P1->Zone(), alRight);
    A->DockControl(P3, P2->Zone(), alClient);
    B = NewSite("B", Bounds(520, 0, 280, 600), AUseSpaceB);
    Q = NewPanel("Q");
    B->DockControl(Q, nullptr, alClient);
    Pump();
    Tabs = A->RootZone()->Zones(1);
    ASSERT_EQ(Tabs->Kind(), zkTabs);
  }

  // Presses on a panel's header and moves far enough for the drag to start.
  void StartDrag(TQZTDockPanel* P) {
    const TPoint h = HeaderCenter(P);
    Press(h);
    MoveTo({h.X + 10, h.Y + 10});
    ASSERT_TRUE(P->Dragging());
  }
  // Moves twice (the second move lands on guides the first one showed).
  // The guides have faded in afterwards.
  static void Hover(TPoint P) {
    MoveTo(P);
    MoveTo({P.X + 1, P.Y});
    TDesktop::Instance().Advance(150);
  }
  static TRect ScreenRect(TControl* C, const TRect& R) {
    const TPoint tl = C->ClientToScreen({R.Left, R.Top});
    return Bounds(tl.X, tl.Y, R.Width(), R.Height());
  }
  static bool Shown(THotSpot* H) { return H && H->State().Alpha == 255; }
  // Screen centre of an area of a guide.
  static TPoint AreaCenter(THotSpot* H, TQZTActiveArea AArea) {
    const TRect r = H->Layout()[AArea];
    return {H->State().Bounds.Left + (r.Left + r.Right) / 2, H->State().Bounds.Top + (r.Top + r.Bottom) / 2};
  }
  static TQZTDragObject* Drag() { return dynamic_cast<TQZTDragObject*>(CurrentDragObject()); }
  TPoint ZoneCenter(TQZTDockSite* S, TQZTDockZone* Z) { return S->ClientToScreen(Center(Z->Bounds())); }

  TQZTDockSite* B = nullptr;
  TQZTDockPanel *P1 = nullptr, *P2 = nullptr, *P3 = nullptr, *Q = nullptr;
  TQZTDockZone* Tabs = nullptr;
};

// Over a zone of a site with a document space, four side guides sit 20
// pixels inside the site's edges and the cross is centred on the zone.
TEST_F(DockDragTest, GuidesAppearAtTheSitesEdgesAndOverTheZone) {
  Layout(true);
  StartDrag(P1);
  ASSERT_NE(Drag(), nullptr);
  Hover(ZoneCenter(B, Q->Zone()));
  TRect site;
  GetWindowRect(B->Handle(), &site);
  TQZTDockElems* elems = B->GetDockElems();
  for (Integer k = hsLeft; k <= hsCenter; ++k) ASSERT_TRUE(Shown(B->HotSpot(TQZTHotSpotKind(k)))) << k;
  // Shown only: no presenter, window manager or click may activate them.
  for (Integer k = hsLeft; k <= hsCenter; ++k)
    EXPECT_TRUE(GetWindowLongPtrW(B->HotSpot(TQZTHotSpotKind(k))->Handle(), GWL_EXSTYLE) & WS_EX_NOACTIVATE) << k;
  TQZTHotspotBase* left = elems->GetHotSpot(hsLeft, true);
  const Integer lw = left->Width(), lh = left->Height();
  EXPECT_EQ(B->HotSpot(hsLeft)->State().Bounds, Bounds(site.Left + 20, (site.Top + site.Bottom - lh) / 2, lw, lh));
  TQZTHotspotBase* bottom = elems->GetHotSpot(hsBottom, true);
  EXPECT_EQ(B->HotSpot(hsBottom)->State().Bounds,
            Bounds((site.Left + site.Right - bottom->Width()) / 2, site.Bottom - 20 - bottom->Height(), bottom->Width(),
                   bottom->Height()));
  THotSpot* cross = B->HotSpot(hsCenter);
  PressEscape();
  Pump();
  for (Integer k = hsLeft; k <= hsCenter; ++k) EXPECT_EQ(B->HotSpot(TQZTHotSpotKind(k))->State().Alpha, 0) << k;
  // They fade out over 100 ms.
  EXPECT_TRUE(IsWindowVisible(cross->Handle()));
  TDesktop::Instance().Advance(100);
  EXPECT_FALSE(IsWindowVisible(cross->Handle()));
}

// Dropped outside every site, the panel floats in its floating size, held
// by the cursor where the drag grabbed it.
TEST_F(DockDragTest, DropOutsideAnySiteFloatsUnderTheCursor) {
  Layout();
  P1->SetUndockWidth(240);
  P1->SetUndockHeight(160);
  StartDrag(P1);
  TQZTDragObject* drag = Drag();
  ASSERT_NE(drag, nullptr);
  const TPoint away{1300, 800};
  Hover(away);
  const TRect expected = Bounds(away.X + 1 - drag->XOffset(), away.Y - drag->YOffset(), 240, 160);
  EXPECT_EQ(drag->DockRect(), expected);
  ASSERT_NE(drag->DockingRect(), nullptr);
  EXPECT_TRUE(GetWindowLongPtrW(drag->DockingRect()->Handle(), GWL_EXSTYLE) & WS_EX_NOACTIVATE);
  EXPECT_EQ(drag->DockingRect()->State().Bounds, expected);
  EXPECT_FALSE(drag->DockingRect()->State().Accepted);
  Release();
  Pump();
  // The panel floats in a floating form of its own, placed at the preview.
  EXPECT_EQ(A->PanelCount(), 3 - 1);
  TWinControl* host = P1->HostDockSite();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(static_cast<TWinControl*>(P1->Site()), host);
  auto* form = dynamic_cast<TQZTFloatingForm*>(host->Parent());
  ASSERT_NE(form, nullptr);
  TRect window;
  GetWindowRect(form->Handle(), &window);
  EXPECT_EQ(TPoint(window.Left, window.Top), TPoint(expected.Left, expected.Top));
}

// A site without a document space shows no side guides.
TEST_F(DockDragTest, WithoutUseSpaceNoSideGuides) {
  Layout(false);
  StartDrag(P1);
  Hover(ZoneCenter(B, Q->Zone()));
  for (Integer k = hsLeft; k <= hsBottom; ++k) EXPECT_FALSE(Shown(B->HotSpot(TQZTHotSpotKind(k)))) << k;
  THotSpot* cross = B->HotSpot(hsCenter);
  ASSERT_TRUE(Shown(cross));
  TQZTDockElems* elems = B->GetDockElems();
  // No documents host: the small cross, without document areas.
  EXPECT_FALSE(cross->BigCross());
  EXPECT_FALSE(cross->UsedAreas().Contains(hsaDocsLeft));
  EXPECT_TRUE(cross->UsedAreas().Contains(hsaTabs));
  EXPECT_EQ(cross->Zone(), Q->Zone());
  TQZTHotspotBase* small = elems->GetHotSpot(hsCenter, false);
  const TRect zone = ScreenRect(B, Q->Zone()->Bounds());
  EXPECT_EQ(cross->State().Bounds,
            Bounds((zone.Left + zone.Right - small->Width()) / 2, (zone.Top + zone.Bottom - small->Height()) / 2,
                   small->Width(), small->Height()));
  // The guides are layered windows stacked above the form and let the mouse through.
  EXPECT_TRUE(IsWindowVisible(cross->Handle()));
  EXPECT_EQ(SendMessageW(cross->Handle(), WM_NCHITTEST, 0, 0), LRESULT(HTTRANSPARENT));
  Release();
  Pump();
}

// Hovering the left arrow of the cross shows the preview where the panel
// would land; the drop docks it left of Q.
TEST_F(DockDragTest, HoveringAGuideShowsThePreviewAndTheDropDocks) {
  Layout();
  StartDrag(P1);
  Hover(ZoneCenter(B, Q->Zone()));
  THotSpot* cross = B->HotSpot(hsCenter);
  ASSERT_TRUE(Shown(cross));
  Hover(AreaCenter(cross, hsaZoneLeft));
  TQZTDragObject* drag = Drag();
  ASSERT_NE(drag, nullptr);
  ASSERT_NE(drag->DockingRect(), nullptr);
  TDesktop::Instance().Advance(100);
  const TRect expected = ScreenRect(B, B->ZoneTree()->GetInsertingRect(Q->Zone(), alLeft, P1));
  EXPECT_EQ(drag->DockingRect()->State().Bounds, expected);
  EXPECT_EQ(drag->DockingRect()->State().Alpha, 80);
  EXPECT_TRUE(drag->DockingRect()->State().Accepted);
  EXPECT_FALSE(drag->TabInRect());
  EXPECT_TRUE(IsWindowVisible(drag->DockingRect()->Handle()));
  Release();
  Pump();
  EXPECT_EQ(P1->Site(), B);
  ASSERT_NE(P1->Zone(), nullptr);
  TQZTDockZone* parent = P1->Zone()->Parent();
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->Kind(), zkHorz);
  EXPECT_EQ(P1->Zone()->Index(), 0);
  EXPECT_EQ(Q->Zone()->Parent(), parent);
  // The guides are gone with the drop.
  EXPECT_EQ(cross->State().Alpha, 0);
}

// The centre of the cross over a single panel makes a tab group; the preview
// draws a tab for it.
TEST_F(DockDragTest, CentreOfTheCrossTabsWithThePanel) {
  Layout();
  StartDrag(P1);
  Hover(ZoneCenter(B, Q->Zone()));
  Hover(AreaCenter(B->HotSpot(hsCenter), hsaTabs));
  EXPECT_TRUE(Drag()->TabInRect());
  EXPECT_TRUE(Drag()->DockingRect()->TabInRect());
  Release();
  Pump();
  EXPECT_EQ(P1->Site(), B);
  ASSERT_NE(P1->Zone()->Parent(), nullptr);
  EXPECT_EQ(P1->Zone()->Parent()->Kind(), zkTabs);
}

// Esc during a drag hides guides and preview and leaves everything in place.
TEST_F(DockDragTest, EscCancels) {
  Layout();
  const TRect before = P1->BoundsRect();
  StartDrag(P1);
  Hover(ZoneCenter(B, Q->Zone()));
  Hover(AreaCenter(B->HotSpot(hsCenter), hsaZoneLeft));
  TQZTDragObject* drag = Drag();
  ASSERT_NE(drag, nullptr);
  PressEscape();
  Pump();
  TDesktop::Instance().Advance(200);
  EXPECT_EQ(CurrentDragObject(), nullptr);
  EXPECT_FALSE(P1->Dragging());
  EXPECT_EQ(P1->Site(), A);
  EXPECT_EQ(P1->BoundsRect(), before);
  EXPECT_EQ(B->PanelCount(), 1);
  EXPECT_EQ(B->HotSpot(hsCenter)->State().Alpha, 0);
  Release();
  Pump();
  EXPECT_EQ(P1->Site(), A);
}

// Over a tab strip the dragged tab shows at its insert place and the drop
// inserts there.
TEST_F(DockDragTest, DropOnATabStripInsertsAtTheTabIndex) {
  Layout();
  ASSERT_EQ(Tabs->TabCount(), 2);
  StartDrag(Q);
  const TRect first = Tabs->Tabs(0).Bounds;
  const TPoint onStrip = A->ClientToScreen({first.Left + 3, (first.Top + first.Bottom) / 2});
  Hover(onStrip);
  EXPECT_EQ(A->ZoneTree()->DragTabZone(), Tabs);
  EXPECT_EQ(A->ZoneTree()->DragTabInfo().Client, Q);
  const TDockTarget t = A->GetDockTarget(Q, A->ScreenToClient(onStrip));
  EXPECT_EQ(t.Zone, Tabs);
  EXPECT_EQ(t.Align, alClient);
  EXPECT_EQ(t.TabIndex, 0);
  Release();
  Pump();
  EXPECT_EQ(Q->Site(), A);
  EXPECT_EQ(A->ZoneTree()->DragTabZone(), nullptr);
  ASSERT_EQ(Q->Zone()->Parent(), Tabs);
  EXPECT_EQ(Tabs->Tabs(0).Zone, Q->Zone());
}

// Over a splitter there is no cross; the splitter itself is the target and
// the panel lands right after the zone before it.
TEST_F(DockDragTest, SplitterIsATargetWithoutTheCross) {
  Layout();
  StartDrag(Q);
  const TPoint onSplitter = A->ClientToScreen(Center(A->RootZone()->Splitters(0).Bounds));
  Hover(onSplitter);
  EXPECT_FALSE(Shown(A->HotSpot(hsCenter)));
  const TDockTarget t = A->GetDockTarget(Q, A->ScreenToClient(onSplitter));
  EXPECT_EQ(t.Zone, P1->Zone());
  EXPECT_EQ(t.Align, alRight);
  Release();
  Pump();
  EXPECT_EQ(Q->Site(), A);
  ASSERT_EQ(A->RootZone()->ZoneCount(), 3);
  EXPECT_EQ(A->RootZone()->Zones(1), Q->Zone());
}

// OnUpdateHotSpots can take areas away (the splitter is then no target) but
// cannot add any.
TEST_F(DockDragTest, UpdateHotSpotsOnlyRemovesAreas) {
  Layout();
  A->SetOnUpdateHotSpots([](TObject*, TQZTDockZone*, TQZTActiveAreas& E) {
    E.Exclude(hsaSplitters);
    E.Include(hsaDocsLeft);
    E.Include(hsaSiteLeft);
  });
  StartDrag(Q);
  const TPoint onSplitter = A->ClientToScreen(Center(A->RootZone()->Splitters(0).Bounds));
  Hover(onSplitter);
  EXPECT_EQ(A->GetDockTarget(Q, A->ScreenToClient(onSplitter)).Zone, nullptr);
  EXPECT_FALSE(Shown(A->HotSpot(hsLeft)));
  Hover(ZoneCenter(A, P1->Zone()));
  ASSERT_TRUE(Shown(A->HotSpot(hsCenter)));
  EXPECT_FALSE(A->HotSpot(hsCenter)->BigCross());
  EXPECT_FALSE(A->HotSpot(hsCenter)->EnabledAreas().Contains(hsaDocsLeft));
  PressEscape();
  Release();
  Pump();
}

// An OnDockOver veto makes the guide no target: the drop floats the panel.
TEST_F(DockDragTest, VetoedTargetFloatsThePanel) {
  Layout();
  Integer asked = 0;
  B->SetOnDockOver([&asked](TObject*, TDragDockObject*, TQZTDockZone*, TAlign, bool& Accept) {
    ++asked;
    Accept = false;
  });
  StartDrag(P1);
  Hover(ZoneCenter(B, Q->Zone()));
  Hover(AreaCenter(B->HotSpot(hsCenter), hsaZoneLeft));
  EXPECT_GT(asked, 0);
  EXPECT_FALSE(Drag()->AcceptedExt());
  Release();
  Pump();
  EXPECT_NE(P1->Site(), B);
  EXPECT_EQ(B->PanelCount(), 1);
  EXPECT_NE(P1->HostDockSite(), A);
}

// With the style's animation on, guides fade in over 100 ms and a guide that
// is still sliding reports no area; showing it again in place starts nothing.
TEST_F(DockDragTest, AnimatedGuidesFadeAndSlide) {
  TQZTSiteBackElem* back = DockElemsOf(nullptr)->SiteBack();
  const bool was = back->AnimateHotSpots();
  back->SetAnimateHotSpots(true);
  Layout();
  StartDrag(P1);
  Hover(ZoneCenter(A, P1->Zone()));
  THotSpot* cross = A->HotSpot(hsCenter);
  ASSERT_NE(cross, nullptr);
  TDesktop::Instance().Advance(200);
  const Integer id = cross->AnimationId();
  TRect site;
  GetWindowRect(A->Handle(), &site);
  cross->Show(hsCenter, A, P1->Zone(), cross->EnabledAreas(), site, ScreenRect(A, P1->Zone()->Bounds()));
  EXPECT_EQ(cross->AnimationId(), id);
  // Over the tab group the cross slides there.
  MoveTo(ZoneCenter(A, Tabs));
  TQZTDockZone* z = nullptr;
  Integer align = 0;
  EXPECT_FALSE(cross->GetHotSpotInfo(AreaCenter(cross, hsaTabs), z, align));
  TDesktop::Instance().Advance(200);
  EXPECT_TRUE(cross->GetHotSpotInfo(AreaCenter(cross, hsaTabs), z, align));
  EXPECT_EQ(z, Tabs);
  EXPECT_EQ(align, alClient);
  PressEscape();
  Release();
  Pump();
  back->SetAnimateHotSpots(was);
}

// A document goes only to the document areas: outside the documents host
// of a site without a document space nothing is offered.
TEST_F(DockDragTest, DocumentGetsOnlyDocumentAreas) {
  Layout(false);
  P1->SetClientKind(dkDocument);
  StartDrag(P1);
  Hover(ZoneCenter(B, Q->Zone()));
  for (Integer k = hsLeft; k <= hsCenter; ++k) EXPECT_FALSE(Shown(B->HotSpot(TQZTHotSpotKind(k)))) << k;
  EXPECT_EQ(B->GetDockTarget(P1, B->ScreenToClient(ZoneCenter(B, Q->Zone()))).Zone, nullptr);
  PressEscape();
  Release();
  Pump();
}

// Inside a documents host of two documents side by side, a document gets no
// tool areas, and a tool's zone arrows act on the whole host.
TEST_F(DockDragTest, InsideTheDocumentsHost) {
  Layout(true);
  TQZTDockPanel* q2 = NewPanel("Q2");
  B->DockControl(q2, Q->Zone(), alRight);
  Pump();
  TQZTTabbedDocsInfo info;
  ASSERT_TRUE(Q->Zone()->TabbedDocsInfo(info));
  ASSERT_NE(info.MainZone, Q->Zone());
  P1->SetClientKind(dkDocument);
  StartDrag(P1);
  Hover(ZoneCenter(B, Q->Zone()));
  THotSpot* cross = B->HotSpot(hsCenter);
  ASSERT_TRUE(Shown(cross));
  const Word enabled = AreasToMask(cross->EnabledAreas());
  EXPECT_EQ(enabled & 0x00FF, 0);
  EXPECT_EQ(enabled & 0x0F00, 0x0F00 & info.AreasMask);
  TQZTDockZone* z = nullptr;
  Integer align = -1;
  PressEscape();
  Release();
  Pump();
  // A tool over the same zone: its zone arrows act on the whole documents host.
  TDesktop::Instance().Advance(1000);  // no double click
  P1->SetClientKind(dkTool);
  StartDrag(P1);
  Hover(ZoneCenter(B, Q->Zone()));
  ASSERT_TRUE(Shown(cross));
  ASSERT_TRUE(cross->EnabledAreas().Contains(hsaZoneLeft));
  ASSERT_TRUE(cross->GetHotSpotInfo(AreaCenter(cross, hsaZoneLeft), z, align));
  EXPECT_EQ(z, info.MainZone);
  EXPECT_EQ(align, alLeft);
  PressEscape();
  Release();
  Pump();
}

// With the style's animations off, guides and preview appear and vanish in one step.
TEST_F(DockDragTest, WithoutAnimationGuidesAndPreviewAreImmediate) {
  TQZTSiteBackElem* back = DockElemsOf(nullptr)->SiteBack();
  const bool hotSpots = back->AnimateHotSpots(), rect = back->AnimateDragRect();
  back->SetAnimateHotSpots(false);
  back->SetAnimateDragRect(false);
  Layout();
  StartDrag(P1);
  const TPoint c = ZoneCenter(B, Q->Zone());
  MoveTo(c);
  THotSpot* cross = B->HotSpot(hsCenter);
  ASSERT_NE(cross, nullptr);
  EXPECT_TRUE(IsWindowVisible(cross->Handle()));
  MoveTo(AreaCenter(cross, hsaZoneTop));
  ASSERT_NE(Drag()->DockingRect(), nullptr);
  EXPECT_TRUE(IsWindowVisible(Drag()->DockingRect()->Handle()));
  EXPECT_EQ(Drag()->DockingRect()->BoundsRect(), ScreenRect(B, B->ZoneTree()->GetInsertingRect(Q->Zone(), alTop, P1)));
  PressEscape();
  EXPECT_FALSE(IsWindowVisible(cross->Handle()));
  Release();
  Pump();
  back->SetAnimateHotSpots(hotSpots);
  back->SetAnimateDragRect(rect);
}

// The form designer's drag goes through the same guides: a move over an
// arrow gives the preview rectangle, the drop docks there.
TEST_F(DockDragTest, DesignDragDocksThroughTheGuides) {
  Layout();
  TRect r;
  bool tabIn = false;
  const TPoint c = ZoneCenter(B, Q->Zone());
  EXPECT_FALSE(B->DesignDrag(P1, 2, {c.X + 100, c.Y + 200}, r, tabIn));
  B->DesignDrag(P1, 2, c, r, tabIn);
  TDesktop::Instance().Advance(150);
  THotSpot* cross = B->HotSpot(hsCenter);
  ASSERT_TRUE(Shown(cross));
  const TPoint bottom = AreaCenter(cross, hsaZoneBottom);
  ASSERT_TRUE(B->DesignDrag(P1, 2, bottom, r, tabIn));
  EXPECT_FALSE(tabIn);
  EXPECT_EQ(r, ScreenRect(B, B->ZoneTree()->GetInsertingRect(Q->Zone(), alBottom, P1)));
  EXPECT_TRUE(B->DesignDrag(P1, 3, bottom, r, tabIn));
  Pump();
  EXPECT_EQ(P1->Site(), B);
  EXPECT_EQ(P1->Zone()->Parent()->Kind(), zkVert);
  EXPECT_EQ(P1->Zone()->Index(), 1);
  EXPECT_EQ(cross->State().Alpha, 0);
}

// The panel's own design-time drag shows the preview where the site would
// put it (with a tab when it would make one) and hides it off target and at
// the drop.
TEST_F(DockDragTest, DesignDragShowsItsPreviewWhereThePanelWouldGo) {
  Layout();
  P1->UpdateDesignDrag(B, true, false, true, false, false, ZoneCenter(B, Q->Zone()));
  TDesktop::Instance().Advance(150);
  THotSpot* cross = B->HotSpot(hsCenter);
  ASSERT_TRUE(Shown(cross));
  auto moveTo = [&](TPoint APoint) { P1->UpdateDesignDrag(B, false, false, false, false, false, APoint); };
  const TPoint bottom = AreaCenter(cross, hsaZoneBottom);
  moveTo(bottom);
  TDockingRect* preview = P1->DesignDragRect();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->State().Bounds, ScreenRect(B, B->ZoneTree()->GetInsertingRect(Q->Zone(), alBottom, P1)));
  EXPECT_GT(preview->State().Alpha, 0);
  EXPECT_EQ(preview->BkColor(), TColor(0x00DF9D84));
  EXPECT_EQ(preview->BrdColor(), TColor(0x00FFFFFF));
  EXPECT_FALSE(preview->TabInRect());
  moveTo(AreaCenter(cross, hsaTabs));
  EXPECT_TRUE(preview->TabInRect());
  moveTo(ZoneCenter(A, P2->Zone()));  // no target of B there
  EXPECT_EQ(preview->State().Alpha, 0);
  moveTo(ZoneCenter(B, Q->Zone()));
  TDesktop::Instance().Advance(150);
  moveTo(bottom);
  EXPECT_GT(preview->State().Alpha, 0);
  P1->UpdateDesignDrag(B, false, true, false, false, false, bottom);
  Pump();
  EXPECT_EQ(preview->State().Alpha, 0);
  EXPECT_EQ(P1->Site(), B);
  EXPECT_EQ(P1->Zone()->Index(), 1);
}

// In drag-content mode a floating form follows the cursor and the preview
// shows only while a target accepts, growing out of the form's caption strip.
TEST_F(DockDragTest, DragContentMovesAFormAndShowsThePreviewOnlyOverATarget) {
  Layout();
  static TForm* made = nullptr;
  static std::vector<std::pair<bool, bool>> modes;
  made = nullptr;
  modes.clear();
  TQZTDragFormHooks saved = DragFormHooks();
  DragFormHooks().MakeForm = [](TControl* C, const TRect& R) -> TCustomForm* {
    made = new TForm(C->Owner());
    made->SetBorderStyle(bsNone);
    made->SetBoundsRect(R);
    ShowWindow(made->Handle(), SW_SHOWNOACTIVATE);
    return made;
  };
  DragFormHooks().SetDraggingMode = [](TCustomForm*, bool D, bool A) { modes.emplace_back(D, A); };
  TQZTSiteBackElem* back = DockElemsOf(nullptr)->SiteBack();
  const bool content = back->DragContent();
  back->SetDragContent(true);
  StartDrag(P1);
  TQZTDragObject* drag = Drag();
  ASSERT_NE(drag, nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(drag->DragForm(), made);
  // Nowhere near a site: the form moves with the cursor, no preview.
  const TPoint away{1300, 800};
  Hover(away);
  EXPECT_EQ(made->Left(), away.X + 1 - drag->XOffset());
  EXPECT_EQ(made->Top(), away.Y - drag->YOffset());
  EXPECT_TRUE(drag->DockingRect() == nullptr || drag->DockingRect()->State().Alpha == 0);
  ASSERT_FALSE(modes.empty());
  EXPECT_EQ(modes.back(), std::make_pair(true, false));
  // Over an arrow of the cross: accepted, the preview grows from the caption strip.
  Hover(B->ClientToScreen({10, 80}));  // over the site, off the cross
  EXPECT_TRUE(drag->DockingRect() == nullptr || drag->DockingRect()->State().Alpha == 0);
  const TRect before = made->BoundsRect();
  MoveTo(AreaCenter(B->HotSpot(hsCenter), hsaZoneLeft));
  ASSERT_NE(drag->DockingRect(), nullptr);
  EXPECT_EQ(drag->DockingRect()->State().Alpha, 80);
  TRect strip = made->BoundsRect();
  strip.Bottom = strip.Top + GetSystemMetrics(SM_CYSMCAPTION);
  EXPECT_EQ(drag->DockingRect()->PrevState().Alpha, 0);
  EXPECT_EQ(drag->DockingRect()->PrevState().Bounds.Width(), strip.Width());
  EXPECT_EQ(drag->DockingRect()->PrevState().Bounds.Height(), strip.Height());
  EXPECT_NE(made->BoundsRect(), before);
  EXPECT_EQ(modes.back(), std::make_pair(true, true));
  PressEscape();
  Release();
  Pump();
  back->SetDragContent(content);
  DragFormHooks() = saved;
}

// --- The preview window -----------------------------------------------------------------

class DockingRectTest : public SiteFixture {};

// A first accepting target grows the preview out of the start rectangle;
// another accepted target makes it jump.
TEST_F(DockingRectTest, GrowsFromTheStartOnlyWhenFirstAccepted) {
  TDockingRect r(nullptr);
  const TRect from = Bounds(300, 300, 200, 18), to = Bounds(100, 100, 300, 200), to2 = Bounds(150, 120, 100, 80);
  r.Show(&from, to, true, true, clRed, clBlue, false);
  EXPECT_EQ(r.PrevState().Alpha, 0);
  EXPECT_EQ(r.PrevState().Bounds, from);
  EXPECT_EQ(r.State().Alpha, 80);
  TDesktop::Instance().Advance(100);
  EXPECT_EQ(r.BoundsRect(), to);
  r.Show(&from, to2, true, true, clRed, clBlue, false);
  EXPECT_EQ(r.PrevState().Bounds, to2);
  EXPECT_EQ(r.PrevState().Alpha, 80);
  // A change of acceptance alone starts nothing.
  const Integer id = r.AnimationId();
  r.Show(&from, to2, true, false, clRed, clBlue, false);
  EXPECT_EQ(r.AnimationId(), id);
  r.Hide();
  TDesktop::Instance().Advance(100);
  EXPECT_EQ(r.State().Alpha, 0);
  EXPECT_FALSE(IsWindowVisible(r.Handle()));
}

// Without animation the preview appears and vanishes in one step; its tab
// is drawn only when the window is large enough, with the key colour around it.
TEST_F(DockingRectTest, TabNeedsRoomAndShowsImmediately) {
  TDesktop::Instance().SetBackground(0x00FFFFFF);
  TDockingRect r(nullptr);
  const TRect to = Bounds(1000, 200, 100, 60);
  r.Show(nullptr, to, false, true, TColor(0x000000FF), TColor(0x00FF0000), true);
  ASSERT_TRUE(IsWindowVisible(r.Handle()));
  EXPECT_EQ(r.BoundsRect(), to);
  TDesktop::Instance().ComposeAll();
  // Right of the tab, below the body: the colour key lets the desktop through.
  EXPECT_EQ(TDesktop::Instance().PixelAt(to.Left + 80, to.Bottom - 5) & 0xFFFFFF, 0xFFFFFFu);
  // Inside the tab: the fill, blended at alpha 80 over white.
  const uint32_t tab = TDesktop::Instance().PixelAt(to.Left + 20, to.Bottom - 10) & 0xFFFFFF;
  EXPECT_NE(tab, 0xFFFFFFu);
  // 20 pixels wide: no tab, the body fills the window.
  const TRect narrow = Bounds(1200, 200, 20, 60);
  r.Show(nullptr, narrow, false, true, TColor(0x000000FF), TColor(0x00FF0000), true);
  TDesktop::Instance().ComposeAll();
  EXPECT_NE(TDesktop::Instance().PixelAt(narrow.Left + 10, narrow.Bottom - 5) & 0xFFFFFF, 0xFFFFFFu);
  r.Hide();
  EXPECT_FALSE(IsWindowVisible(r.Handle()));
}

// --- The drag object ------------------------------------------------------------------------

// The cursor holds the rectangle by its caption strip: offsets are clamped.
TEST_F(DockDragTest, CursorOffsetIsClamped) {
  Layout();
  const Integer caption = GetSystemMetrics(SM_CYSMCAPTION);
  struct TCase {
    TPoint Grab;  // offset of the cursor from the control's top-left
    Integer X, Y;
  } cases[] = {{{1, 1}, 2, 1}, {{50, 5}, 50, 5}, {{50, caption + 30}, 50, caption - 2}, {{50, -1}, 50, 2}};
  for (const TCase& c : cases) {
    TQZTDragObject d(P1);
    d.SetDragContent(false);  // no form: P1 stays where the cases measure it
    const TPoint tl = P1->ClientToScreen({0, 0});
    const TRect r = Bounds(tl.X, tl.Y, P1->Width(), P1->Height());
    d.SetDockRect(r);
    d.SetDragPos({r.Left + c.Grab.X, r.Top + c.Grab.Y});
    d.Init();
    EXPECT_EQ(d.XOffset(), c.X) << c.Grab.X << "," << c.Grab.Y;
    EXPECT_EQ(d.YOffset(), c.Y) << c.Grab.X << "," << c.Grab.Y;
  }
}

// A press that wobbles by a pixel on a header or a tab stays a click, with
// the form moving along (drag content) or not: nothing leaves its place.
// Past the threshold the drag starts.
TEST_F(DockDragTest, AWobbleBelowTheThresholdMovesNothing) {
  Layout();
  TQZTSiteBackElem* back = DockElemsOf(nullptr)->SiteBack();
  struct TCase {
    const char* Name;
    bool Content;
    bool OnTab;
  } cases[] = {{"header, content", true, false},
               {"tab, content", true, true},
               {"header, preview", false, false},
               {"tab, preview", false, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDesktop::Instance().Advance(1000);  // each press a single click
    back->SetDragContent(c.Content);
    TQZTDockPanel* p = c.OnTab ? TQZTDockPanel::FromZonePanel(Tabs->SelectedPage()->Panel()) : P1;
    TQZTDockZone* zone = p->Zone();
    const TPoint at = c.OnTab ? TabCenter(A, Tabs, Tabs->SelectedPage()->Index()) : HeaderCenter(p);
    Press(at);
    MoveTo({at.X + 1, at.Y});
    MoveTo({at.X + 1, at.Y + 1});
    EXPECT_EQ(p->Site(), A);
    EXPECT_EQ(p->Zone(), zone);
    EXPECT_TRUE(Drag() == nullptr || !Drag()->Inited());
    Release();
    Pump();
    EXPECT_EQ(p->Site(), A);
    EXPECT_EQ(p->Zone(), zone);
    EXPECT_EQ(A->PanelCount(), 3);
    for (Integer i = 0; i < Screen()->FormCount(); ++i)
      EXPECT_EQ(dynamic_cast<TQZTFloatingForm*>(Screen()->Forms(i)), nullptr);
  }
  back->SetDragContent(true);
  TDesktop::Instance().Advance(1000);
  const TPoint h = HeaderCenter(P1);
  Press(h);
  MoveTo({h.X + 5, h.Y});
  EXPECT_TRUE(P1->Dragging());
  ASSERT_NE(Drag(), nullptr);
  EXPECT_TRUE(Drag()->Inited());
  EXPECT_NE(P1->Site(), A);
  PressEscape();
  Release();
  Pump();
}

// A panel closed while its header is held (Ctrl+F4 with the mouse down) is
// not dragged once the mouse moves on: it stays hidden in its own zone, and
// no floating form is made for it.
TEST_F(DockDragTest, AClosedPanelIsNotDraggedOn) {
  Layout();
  TQZTSiteBackElem* back = DockElemsOf(nullptr)->SiteBack();
  for (bool content : {true, false}) {
    SCOPED_TRACE(content);
    back->SetDragContent(content);
    TDesktop::Instance().Advance(1000);  // no double click
    TQZTDockZone* zone = P1->Zone();
    const TPoint h = HeaderCenter(P1);
    Press(h);
    P1->Close();
    ASSERT_FALSE(P1->PanelVisible());
    MoveTo({h.X + 40, h.Y + 40});
    MoveTo({h.X + 300, h.Y + 200});
    EXPECT_EQ(CurrentDragObject(), nullptr);
    EXPECT_FALSE(P1->Dragging());
    Release();
    Pump();
    EXPECT_EQ(P1->Site(), A);
    EXPECT_EQ(P1->Zone(), zone);
    for (Integer i = 0; i < Screen()->FormCount(); ++i)
      EXPECT_EQ(dynamic_cast<TQZTFloatingForm*>(Screen()->Forms(i)), nullptr);
    P1->SetPanelVisible(true);
    Pump();
  }
}

// Taken out of its site, the panel hangs under the cursor at the same share
// of its floating width as where the header was grabbed.
TEST_F(DockDragTest, GrabOffsetKeepsItsShareOfTheFloatingWidth) {
  Layout();
  P1->SetUndockWidth(200);
  P1->SetUndockHeight(120);
  const Integer w = P1->Width();
  ASSERT_GT(w, 200);
  for (bool content : {false, true}) {
    SCOPED_TRACE(content);
    DockElemsOf(nullptr)->SiteBack()->SetDragContent(content);
    TDesktop::Instance().Advance(1000);  // no double click
    const Integer grab = w * 3 / 4;
    const TRect h = P1->HeaderArea();
    const TPoint at = P1->ClientToScreen({grab, (h.Top + h.Bottom) / 2});
    Press(at);
    MoveTo({at.X + 10, at.Y});
    ASSERT_NE(Drag(), nullptr);
    EXPECT_NEAR(Drag()->XOffset(), 200 * grab / w, 1);
    PressEscape();
    Release();
    Pump();
    if (P1->Site() != A) A->DockControl(P1, nullptr, alLeft);
    Pump();
  }
}

// Every way a drag ends takes the guides and the preview down, in both drag
// modes: a drop on a guide or outside any site, Esc, a right press, a
// cancel of the mouse mode, the capture taken away, the panel closed or freed.
struct TDragEnding {
  const char* Name;
  // AForm: the sites' form; APanel: the dragged panel (cleared when freed).
  void (*End)(TForm* AForm, TQZTDockPanel*& APanel);
};

class DragEndingTest : public DockDragTest, public ::testing::WithParamInterface<std::tuple<TDragEnding, bool>> {};

TEST_P(DragEndingTest, HidesGuidesAndPreview) {
  const auto& [ending, content] = GetParam();
  DockElemsOf(nullptr)->SiteBack()->SetDragContent(content);
  Layout(true);
  StartDrag(P1);
  Hover(ZoneCenter(B, Q->Zone()));
  THotSpot* cross = B->HotSpot(hsCenter);
  ASSERT_TRUE(Shown(cross));
  Hover(AreaCenter(cross, hsaZoneLeft));
  ASSERT_NE(Drag(), nullptr);
  ASSERT_NE(Drag()->DockingRect(), nullptr);
  const HWND preview = Drag()->DockingRect()->Handle();
  ASSERT_TRUE(IsWindowVisible(preview));
  ending.End(Form, P1);
  Pump();
  TDesktop::Instance().Advance(200);
  EXPECT_EQ(CurrentDragObject(), nullptr);
  for (Integer k = hsLeft; k <= hsCenter; ++k)
    if (THotSpot* g = B->HotSpot(TQZTHotSpotKind(k))) {
      EXPECT_EQ(g->State().Alpha, 0) << k;
      EXPECT_FALSE(IsWindowVisible(g->Handle())) << k;
    }
  EXPECT_FALSE(IsWindowVisible(preview));
  EXPECT_EQ(B->ZoneTree()->DragTabZone(), nullptr);
  Release();
  Pump();
}

const TDragEnding kDragEndings[] = {
    {"DropOnAGuide", [](TForm*, TQZTDockPanel*&) { TDesktop::Instance().MouseUp(TMouseButton::mbLeft); }},
    {"DropOutside",
     [](TForm*, TQZTDockPanel*&) {
       TDesktop::Instance().MouseMove(1500, 900);
       TDesktop::Instance().MouseMove(1501, 900);
       TDesktop::Instance().MouseUp(TMouseButton::mbLeft);
     }},
    {"Esc", [](TForm*, TQZTDockPanel*&) { PressEscape(); }},
    {"RightPress",
     [](TForm*, TQZTDockPanel*&) {
       TDesktop::Instance().MouseDown(TMouseButton::mbRight);
       TDesktop::Instance().MouseUp(TMouseButton::mbRight);
     }},
    {"CancelMode", [](TForm*, TQZTDockPanel*&) { TDesktop::Instance().CancelMode(); }},
    {"CaptureTaken", [](TForm* AForm, TQZTDockPanel*&) { SetCapture(AForm->Handle()); }},
    {"PanelClosed", [](TForm*, TQZTDockPanel*& APanel) { APanel->Close(); }},
    {"PanelFreed",
     [](TForm*, TQZTDockPanel*& APanel) {
       delete APanel;
       APanel = nullptr;
     }},
};

INSTANTIATE_TEST_SUITE_P(Ways, DragEndingTest, ::testing::Combine(::testing::ValuesIn(kDragEndings), ::testing::Bool()),
                         [](const auto& AInfo) {
                           return std::string(std::get<0>(AInfo.param).Name) +
                                  (std::get<1>(AInfo.param) ? "Content" : "Preview");
                         });

// --- Golden pictures of the guides -------------------------------------------------------

class DockGuideGoldenTest : public SiteFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(DockGuideGoldenTest, GuideImages) {
  TQZTManagerHooks saved = ManagerHooks();
  static TQZTDockElems* elems = nullptr;
  elems = new TQZTDockElems(DockStyles()->GetByName(Utf8ToString(GetParam())));
  ManagerHooks().Elems = [](TComponent*) { return elems; };
  auto* m = new TGuideManager(Form);
  A->SetManager(m);
  TQZTDockPanel* p = NewPanel("P");
  A->DockControl(p, nullptr, alClient);
  Pump();
  auto* cross = new THotSpot(A);  // owned by the site
  auto* left = new THotSpot(A);
  TRect site;
  GetWindowRect(A->Handle(), &site);
  const TRect zb = p->Zone()->Bounds();
  const TPoint ztl = A->ClientToScreen({zb.Left, zb.Top});
  const TRect zone = Bounds(ztl.X, ztl.Y, zb.Width(), zb.Height());
  // Every area but the left document arrow enabled: one area in its disabled look.
  TQZTActiveAreas all = AreasFromMask(0x1FFF);
  all.Exclude(hsaDocsLeft);
  cross->Show(hsCenter, A, p->Zone(), all, site, zone);
  left->Show(hsLeft, A, A->RootZone(), all, site, zone);
  EXPECT_TRUE(cross->BigCross());
  const std::string dir = KESTRANE_DOCKING_GOLDEN_DIR;
  EXPECT_TRUE(testkit::MatchesGolden(cross->Bitmap()->Handle(), dir + "/GuideCross" + GetParam() + ".png"));
  EXPECT_TRUE(testkit::MatchesGolden(left->Bitmap()->Handle(), dir + "/GuideLeft" + GetParam() + ".png"));
  cross->Hide();
  left->Hide();
  A->SetManager(nullptr);
  delete m;
  delete elems;
  elems = nullptr;
  ManagerHooks() = saved;
}

INSTANTIATE_TEST_SUITE_P(Styles, DockGuideGoldenTest, ::testing::Values("VS2012", "VS2012Dark", "VS2005"));

}  // namespace
}  // namespace kestrane::sitetest

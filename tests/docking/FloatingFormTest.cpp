// Floating forms and their glows on the headless desktop: floating a panel,
// the form's kinds, caption, caption buttons, hit test, moving, resizing by
// the glows, closing and docking back.

#include "docking/QZTDckFloat.h"
#include "docking/QZTDckGlow.h"
#include "tests/docking/DockSiteKit.h"
#include "tests/support/GoldenPng.h"

namespace kestrane::sitetest {
namespace {

// A bare component that serves only as the manager object: the hook lambdas ignore their
// TComponent argument, so the tests use it just for identity checks such as Site()->Manager() ==
// Manager.
class TStyleManagerStub : public TComponent {
  KESTRANE_CLASS(TStyleManagerStub, TComponent)
 public:
  using TComponent::TComponent;
};

// The element set and the floating-form buttons the stub manager offers.
TQZTDockElems* gElems = nullptr;
// Read by the FloatFormButtons hook each time a form asks for them. SetUp resets it, so a test
// that narrows it (as the close-button test does) must do so before the form is created.
TQZTPanelBtnKinds gFloatButtons{pbMaximize, pbClose};

// Runs every test against the fixture's site A, with a stub manager wired in through the global
// hook tables. The hooks are captureless lambdas, so they reach per-test state only through
// gElems, gFloatButtons and gManager.
class FloatingFormTest : public SiteFixture {
 protected:
  // Both hook tables are copied before any of them is replaced, so TearDown can put back exactly
  // what the process had before this test.
  void SetUp() override {
    SiteFixture::SetUp();
    SavedHooks = ManagerHooks();
    SavedFloatHooks = FloatManagerHooks();
    // Reset on every test because a previous test may have removed pbClose from it.
    gFloatButtons = {pbMaximize, pbClose};
    Manager = new TStyleManagerStub(Form);
    ManagerHooks().Elems = [](TComponent*) { return gElems; };
    FloatManagerHooks().FloatFormButtons = [](TComponent*) { return gFloatButtons; };
    // The lambda reads gManager when the hook is called, not now. Assigning it on the next line is
    // still early enough, because no form is created until a test floats a panel.
    FloatManagerHooks().AttachingManager = [](TQZTDockSite*) -> TComponent* { return gManager; };
    gManager = Manager;
    // Builds gElems and attaches Manager to A. Until this runs, the Elems hook would return null.
    UseStyle(u"VS2012");
  }

  // Tears down in reverse: floating forms, then the base fixture, then the element set, then the
  // hooks. The set is freed only after every site that paints with it is gone.
  void TearDown() override {
    // Forms first: they paint with the set.
    while (Screen()->FormCount() > 1)
      for (Integer i = 0; i < Screen()->FormCount(); ++i)
        if (auto* f = dynamic_cast<TQZTFloatingForm*>(Screen()->Forms(i))) {
          // Deleting a form changes Screen()'s form list, so the inner scan stops at the first
          // floating form and the outer loop recounts from the start.
          delete f;
          break;
        }
    SiteFixture::TearDown();
    // gElems is owned here, not by any site, so it is freed after SiteFixture::TearDown has
    // removed A.
    delete gElems;
    gElems = nullptr;
    gManager = nullptr;
    // Both tables are restored last, after everything that could still call a hook has been
    // destroyed.
    ManagerHooks() = SavedHooks;
    FloatManagerHooks() = SavedFloatHooks;
  }

  // The new set is created and A is switched to it before the old one is deleted, so A never
  // repaints with a freed set. Floating sites are not told of the change here; tests that need it
  // call their site's ElemsChanged themselves.
  void UseStyle(const char16_t* AName) {
    TQZTDockElems* old = gElems;
    gElems = new TQZTDockElems(DockStyles()->GetByName(AName));
    A->SetManager(Manager);
    A->ElemsChanged();
    delete old;
  }

  // A panel of A floated at R (screen).
  TQZTDockPanel* Floated(const char* AName, TRect R) {
    // The panel is docked into A first, so every floated panel starts from the same docked state;
    // ManualFloat must report success.
    TQZTDockPanel* p = NewPanel(AName);
    A->DockControl(p, nullptr, alClient);
    // Lets the dock settle before floating; ManualFloat then starts from a laid-out zone.
    Pump();
    EXPECT_TRUE(p->ManualFloat(R));
    Pump();
    return p;
  }

  // Returns null while the panel sits in a non-floating site such as A, which lets tests check
  // that a panel has floated.
  static TQZTFloatingForm* FormOf(TQZTDockPanel* P) {
    auto* site = dynamic_cast<TFloatingSite*>(P->Site());
    return site ? site->Form() : nullptr;
  }

  // Two panels side by side in one floating form.
  TQZTFloatingForm* GroupForm(TQZTDockPanel*& P1, TQZTDockPanel*& P2, TRect R = Bounds(600, 300, 400, 300)) {
    P1 = Floated("P1", R);
    TQZTFloatingForm* f = FormOf(P1);
    P2 = NewPanel("P2");
    // alRight beside an existing zone splits it; alClient would have made tabs instead (see the
    // form-kind test).
    f->Site()->DockControl(P2, P1->Zone(), alRight);
    Pump();
    return f;
  }

  // WM_NCHITTEST carries screen coordinates in lParam, so the client point is converted through
  // the form first.
  static LRESULT HitAt(TQZTFloatingForm* F, TPoint AClient) {
    return SendMessageW(F->Handle(), WM_NCHITTEST, 0, PointToLParam(F->ClientToScreen(AClient)));
  }

  // An inline static, so the captureless AttachingManager lambda can read it without capturing the
  // fixture.
  static inline TComponent* gManager = nullptr;
  TQZTManagerHooks SavedHooks;
  TQZTFloatManagerHooks SavedFloatHooks;
  TStyleManagerStub* Manager = nullptr;
};

// Form 600,300 to 900,500 with 8-pixel glows. The top glow spans 592..908, covering both corners,
// while the left glow spans only the form's height, 300..500.
TEST_F(FloatingFormTest, ManualFloatPutsThePanelInAFloatingFormAtTheRectangle) {
  TQZTDockPanel* p = Floated("P", Bounds(600, 300, 300, 200));
  TQZTFloatingForm* f = FormOf(p);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(A->PanelCount(), 0);
  EXPECT_TRUE(p->Floating());
  EXPECT_EQ(f->BoundsRect(), Bounds(600, 300, 300, 200));
  EXPECT_TRUE(f->Visible());
  EXPECT_EQ(f->Kind(), ffPanel);
  EXPECT_EQ(f->SinglePanel(), p);
  EXPECT_EQ(f->Caption(), u"P");
  EXPECT_EQ(f->Site()->Manager(), Manager);
  EXPECT_EQ(f->BorderStyle(), bsNone);
  // Each of the four sides needs a glow window that is visible and carries WS_EX_NOACTIVATE, so
  // clicks on it leave focus where it was.
  for (TAlign side : {alLeft, alTop, alRight, alBottom}) {
    ASSERT_NE(f->Glow(side), nullptr);
    EXPECT_TRUE(IsWindowVisible(f->Glow(side)->Handle())) << int(side);
    EXPECT_TRUE(GetWindowLongPtrW(f->Glow(side)->Handle(), GWL_EXSTYLE) & WS_EX_NOACTIVATE) << int(side);
  }
  EXPECT_EQ(f->Glow(alTop)->GlowBounds(), Rect(592, 292, 908, 300));
  EXPECT_EQ(f->Glow(alLeft)->GlowBounds(), Rect(592, 300, 600, 500));
}

// The form's kind is recomputed from the site's contents: side-by-side panels make a group
// (ffGroup) with an empty caption but a header of its own; tabs or a single visible panel make
// ffPanel; a document alone makes ffDoc.
TEST_F(FloatingFormTest, FormKindFollowsWhatTheSiteHolds) {
  TQZTDockPanel *p1, *p2;
  TQZTFloatingForm* f = GroupForm(p1, p2);
  EXPECT_EQ(f->Kind(), ffGroup);
  EXPECT_EQ(f->SinglePanel(), nullptr);
  EXPECT_EQ(f->Caption(), u"");
  EXPECT_FALSE(f->Header().IsEmpty());
  // Two panels in one tab group: the selected tab's panel stands for the form.
  f->Site()->DockControl(p2, p1->Zone(), alClient);
  Pump();
  ASSERT_EQ(f->Site()->PanelCount(), 2);
  ASSERT_EQ(p1->Zone()->Parent(), p2->Zone()->Parent());
  EXPECT_EQ(f->Kind(), ffPanel);
  TQZTDockPanel* selected = TQZTDockPanel::FromZonePanel(p1->Zone()->Parent()->SelectedPage()->Panel());
  EXPECT_EQ(f->SinglePanel(), selected);
  // One hidden: the other is the single panel.
  p2->SetPanelVisible(false);
  Pump();
  EXPECT_EQ(f->Kind(), ffPanel);
  EXPECT_EQ(f->SinglePanel(), p1);
  // A document alone makes a document form.
  p1->SetClientKind(dkDocument);
  A->DockControl(p2, nullptr, alClient);
  Pump();
  EXPECT_EQ(f->Kind(), ffDoc);
  EXPECT_FALSE(f->Site()->PanelHasHeader(p1));
}

// Group form of 400x300. Points on the outer rows and columns size the form; (0,0) is the top-left
// corner; x=399 and y=299 are the last column and row. The middle of the header row at x=20 drags
// the form.
TEST_F(FloatingFormTest, HitTestOfTheCustomFrame) {
  TQZTDockPanel *p1, *p2;
  TQZTFloatingForm* f = GroupForm(p1, p2);
  TRect h = f->Header();
  EXPECT_EQ(HitAt(f, {200, 2}), HTTOP);
  EXPECT_EQ(HitAt(f, {0, 0}), HTTOPLEFT);
  EXPECT_EQ(HitAt(f, {20, (h.Top + h.Bottom) / 2}), HTCAPTION);
  EXPECT_EQ(HitAt(f, {0, 100}), HTLEFT);
  EXPECT_EQ(HitAt(f, {399, 100}), HTRIGHT);
  EXPECT_EQ(HitAt(f, {200, 299}), HTBOTTOM);
  EXPECT_EQ(HitAt(f, {399, 299}), HTBOTTOMRIGHT);
  ASSERT_TRUE(f->ButtonsData().Kinds.Contains(pbClose));
  // The close button answers HTCLIENT rather than HTCAPTION, so its clicks reach the form's own
  // button handling instead of starting a move.
  EXPECT_EQ(HitAt(f, Center(f->ButtonsData().Buttons[pbClose])), HTCLIENT);
  // In dragging mode every point, including the edges and the caption, returns HTTRANSPARENT, and
  // the site stops being a dock target. Turning the mode off restores DockSite.
  f->SetDraggingMode(true, false);
  EXPECT_TRUE(f->IsDragging());
  EXPECT_FALSE(f->Site()->DockSite());
  for (TPoint pt : {TPoint{200, 2}, TPoint{20, 10}, TPoint{200, 150}}) EXPECT_EQ(HitAt(f, pt), HTTRANSPARENT);
  f->SetDraggingMode(false, false);
  EXPECT_TRUE(f->Site()->DockSite());
}

// The panel answers HTTRANSPARENT over its own header, so the hit test falls through to the form,
// which claims the point as HTCAPTION.
TEST_F(FloatingFormTest, SinglePanelHeaderIsTheFormsCaption) {
  TQZTDockPanel* p = Floated("P", Bounds(600, 300, 300, 200));
  TQZTFloatingForm* f = FormOf(p);
  ASSERT_TRUE(p->HaveHeader());
  TPoint hdr = HeaderCenter(p);
  EXPECT_EQ(SendMessageW(p->Handle(), WM_NCHITTEST, 0, PointToLParam(hdr)), HTTRANSPARENT);
  EXPECT_EQ(SendMessageW(f->Handle(), WM_NCHITTEST, 0, PointToLParam(hdr)), HTCAPTION);
  // The panel's own buttons stay its own; the form decides maximize and close.
  TQZTPanelBtnKinds b = p->ButtonsData().Kinds;
  EXPECT_TRUE(b.Contains(pbClose));
  EXPECT_TRUE(b.Contains(pbMaximize));
  TPoint close = ButtonCenter(p, pbClose);
  // The panel's own close button is not transparent, so it keeps its clicks even though the header
  // around it moves the form.
  EXPECT_NE(SendMessageW(p->Handle(), WM_NCHITTEST, 0, PointToLParam(close)), HTTRANSPARENT);
}

// The caption is the header of the panel the form stands for, shown alone
// or as the selected tab of a group: it answers HTCAPTION, the rows above it
// size the form, a double click maximises, and the group's form moves by it.
TEST_F(FloatingFormTest, TheRepresentedPanelsHeaderIsTheCaptionAloneOrTabbed) {
  // Runs once with a lone panel and once with two tabs. In both cases the form's kind is ffPanel
  // and the shown panel's header is the caption.
  for (bool tabbed : {false, true}) {
    SCOPED_TRACE(tabbed);
    TQZTDockPanel* p = Floated(tabbed ? "T1" : "S", Bounds(600, 300, 300, 200));
    TQZTFloatingForm* f = FormOf(p);
    if (tabbed) {
      f->Site()->DockControl(NewPanel("T2"), p->Zone(), alClient);
      Pump();
    }
    ASSERT_EQ(f->Kind(), ffPanel);
    TQZTDockPanel* shown = f->SinglePanel();
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->HaveHeader());
    TPoint hdr = HeaderCenter(shown);
    EXPECT_EQ(SendMessageW(shown->Handle(), WM_NCHITTEST, 0, PointToLParam(hdr)), HTTRANSPARENT);
    EXPECT_EQ(SendMessageW(f->Handle(), WM_NCHITTEST, 0, PointToLParam(hdr)), HTCAPTION);
    // x=150 on row 1 lies above the caption, on the top sizing row, so it resizes instead of
    // moving.
    EXPECT_EQ(HitAt(f, {150, 1}), HTTOP);
    if (tabbed) {
      Press(hdr);
      MoveTo({hdr.X + 50, hdr.Y + 30});
      Pump();
      Release();
      Pump();
      // The press on the caption moved the form by the cursor's offset: 600+50, 300+30.
      EXPECT_EQ(f->BoundsRect(), Bounds(650, 330, 300, 200));
      // The header moved with the form, so its centre is taken again before the double click.
      hdr = HeaderCenter(shown);
    }
    // Two clicks at the same point make a double click on the caption, which maximises the form.
    Click(hdr);
    Click(hdr);
    Pump();
    EXPECT_EQ(f->WindowState(), wsMaximized);
    // The form is deleted so the second pass starts with a form of its own.
    delete f;
  }
}

// Dropped where its caption would leave the work area, the form moves back
// until the caption's whole height and a grab width of it are on the work
// area; its size stays.
TEST_F(FloatingFormTest, AFormDroppedNearAScreenEdgeKeepsItsCaptionOnTheWorkArea) {
  // Each drop would put the form mostly off the work area: E0 leaves 3 pixels on at the right, E1
  // leaves 2 at the left, E2 starts above the top, and E3 and E4 start below the bottom.
  const TRect wa = Screen()->WorkAreaRect();
  const char* names[] = {"E0", "E1", "E2", "E3", "E4"};
  const TRect drops[] = {Bounds(wa.Right - 3, 300, 300, 200), Bounds(wa.Left - 298, 300, 300, 200),
                         Bounds(600, wa.Top - 15, 300, 200), Bounds(600, wa.Bottom - 5, 300, 200),
                         Bounds(wa.Right - 10, wa.Bottom + 20, 300, 200)};
  for (size_t i = 0; i < std::size(drops); ++i) {
    SCOPED_TRACE(i);
    TQZTDockPanel* p = Floated(names[i], drops[i]);
    TQZTFloatingForm* f = FormOf(p);
    ASSERT_NE(f, nullptr);
    const TRect r = f->BoundsRect();
    EXPECT_EQ(r.Width(), 300);
    EXPECT_EQ(r.Height(), 200);
    const TRect h = p->HeaderArea();
    const TPoint capTop = p->ClientToScreen({h.Left, h.Top}), capBottom = p->ClientToScreen({h.Right, h.Bottom});
    EXPECT_GE(r.Top, wa.Top);
    EXPECT_GE(capTop.Y, wa.Top);
    EXPECT_LE(capBottom.Y, wa.Bottom);
    // The horizontal overlap between form and work area must be at least 64 pixels. For E0 the
    // uncorrected overlap would be 3, so the form must have been pulled back by at least 61.
    EXPECT_GE(std::min(r.Right, wa.Right) - std::max(r.Left, wa.Left), 64);
  }
  // The same for a real drop, the cursor at the screen's corner.
  TQZTDockPanel* p = NewPanel("D");
  A->DockControl(p, nullptr, alClient);
  Pump();
  const TPoint h = HeaderCenter(p);
  const TRect desk = Screen()->DesktopRect();
  Press(h);
  MoveTo({h.X + 20, h.Y + 20});
  MoveTo({desk.Right - 1, desk.Bottom - 1});
  Release();
  Pump();
  TQZTFloatingForm* f = FormOf(p);
  ASSERT_NE(f, nullptr);
  const TRect hd = p->HeaderArea();
  EXPECT_LE(p->ClientToScreen({hd.Right, hd.Bottom}).Y, wa.Bottom);
  // At most wa.Right - 64 keeps at least 64 pixels of the form's left part on the work area.
  EXPECT_LE(f->Left(), wa.Right - 64);
}

// The floor is 128x40, reported through WM_GETMINMAXINFO and MinTrackSize. Constraints raise it on
// one axis only: MinWidth 200 gives 200x40.
TEST_F(FloatingFormTest, MinimumTrackingSizeIs128By40) {
  TQZTDockPanel* p = Floated("P", Bounds(600, 300, 300, 200));
  TQZTFloatingForm* f = FormOf(p);
  MINMAXINFO mm{};
  SendMessageW(f->Handle(), WM_GETMINMAXINFO, 0, LPARAM(&mm));
  EXPECT_EQ(mm.ptMinTrackSize.X, 128);
  EXPECT_EQ(mm.ptMinTrackSize.Y, 40);
  EXPECT_EQ(f->MinTrackSize(), (TPoint{128, 40}));
  // Constraints may ask for more, never for less.
  f->Constraints()->SetMinWidth(200);
  EXPECT_EQ(f->MinTrackSize(), (TPoint{200, 40}));
  // Reset to 0 so the drag below is limited by the 128x40 floor alone.
  f->Constraints()->SetMinWidth(0);
  // Tracking a form smaller stops at the minimum.
  Press({905, 504});
  MoveTo({700, 320});
  Pump();
  Release();
  Pump();
  EXPECT_EQ(f->BoundsRect(), Bounds(600, 300, 128, 40));
}

// One row of the glow table: the side, the glow's length along that side, the pressed position
// along it, and the expected resize kind.
struct TKindCase {
  TAlign Side;
  Integer Length, Pos;
  TResizeKind Kind;
};

// At length 300, positions near either end are corners: 285 and above is the far end, 284 is still
// the middle. A glow of 32 has no corners at all, while one of 33 does.
TEST(GlowResizeKind, BySideAndPosition) {
  const TKindCase cases[] = {
      {alTop, 300, 5, rkTopLeft},       {alTop, 300, 150, rkTop},       {alTop, 300, 290, rkTopRight},
      {alBottom, 300, 0, rkBottomLeft}, {alBottom, 300, 284, rkBottom}, {alBottom, 300, 285, rkBottomRight},
      {alLeft, 300, 0, rkLeft},         {alRight, 300, 299, rkRight},   {alTop, 32, 0, rkTop},
      {alBottom, 32, 31, rkBottom},     {alTop, 33, 0, rkTopLeft},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TGlow::KindAt(c.Side, c.Length, c.Pos), c.Kind) << int(c.Side) << " " << c.Length << " " << c.Pos;
}

// Start is 100,100 to 400,300. Left +500 would cross the right edge, so left stops at 400-128.
// TopLeft (10,500) moves the left to 110 but stops the top at 300-40=260. BottomRight (2000,3000)
// shows that no maximum is enforced. BottomLeft (-5,-195) would leave a height of 5, so the bottom
// is raised to 140.
TEST(GlowResize, OnlyTheMinimumHolds) {
  const TRect start = Bounds(100, 100, 300, 200);
  const TPoint min{128, 40};
  EXPECT_EQ(TResizer::Resized(start, rkLeft, {500, 0}, min), Rect(400 - 128, 100, 400, 300));
  EXPECT_EQ(TResizer::Resized(start, rkRight, {-500, 0}, min), Rect(100, 100, 228, 300));
  EXPECT_EQ(TResizer::Resized(start, rkTopLeft, {10, 500}, min), Rect(110, 260, 400, 300));
  EXPECT_EQ(TResizer::Resized(start, rkBottomRight, {2000, 3000}, min), Rect(100, 100, 2400, 3300));
  EXPECT_EQ(TResizer::Resized(start, rkTopRight, {-5, -5}, min), Rect(100, 95, 395, 300));
  EXPECT_EQ(TResizer::Resized(start, rkBottomLeft, {-5, -195}, min), Rect(95, 100, 400, 140));
}

TEST_F(FloatingFormTest, DraggingTheLeftGlowResizesAndStopsAtTheMinimum) {
  TQZTDockPanel* p = Floated("P", Bounds(600, 300, 300, 200));
  TQZTFloatingForm* f = FormOf(p);
  TGlow* left = f->Glow(alLeft);
  // x=596 lies inside the left glow (592..600), at the middle of its length, so the press begins
  // an rkLeft resize.
  TPoint grab{596, 400};
  Press(grab);
  Pump();
  ASSERT_NE(left->Resizer(), nullptr);
  EXPECT_EQ(left->Resizer()->Kind(), rkLeft);
  // Δx=-40 moves the left edge to 560. The 20-pixel vertical move is ignored for rkLeft, and the
  // glow follows to 552..560.
  MoveTo({556, 420});
  Pump();
  EXPECT_EQ(f->BoundsRect(), Rect(560, 300, 900, 500));
  EXPECT_EQ(left->GlowBounds(), Rect(552, 300, 560, 500));
  // Moving right by 604 would put the left edge past the right edge at 900, so it stops at
  // 900-128=772.
  MoveTo({1200, 400});
  Pump();
  EXPECT_EQ(f->BoundsRect(), Rect(900 - 128, 300, 900, 500));
  Release();
  Pump();
  EXPECT_TRUE(left->Resizer()->Finished());
  // After release the resizer is finished, so later mouse moves no longer change the bounds.
  MoveTo({500, 400});
  Pump();
  EXPECT_EQ(f->BoundsRect(), Rect(900 - 128, 300, 900, 500));
}

TEST_F(FloatingFormTest, BottomRightCornerOfTheBottomGlowSizesBothWays) {
  TQZTDockPanel* p = Floated("P", Bounds(600, 300, 300, 200));
  TQZTFloatingForm* f = FormOf(p);
  // A press in the bottom glow's right corner band gives a bottom-right resize. (+50,+30) moves
  // the bottom-right from 900,500 to 950,530, and the right glow follows to 950..958.
  Press({905, 504});
  MoveTo({955, 534});
  Pump();
  Release();
  Pump();
  EXPECT_EQ(f->BoundsRect(), Rect(600, 300, 950, 530));
  EXPECT_EQ(f->Glow(alRight)->GlowBounds(), Rect(950, 300, 958, 530));
}

TEST_F(FloatingFormTest, PressingAGlowActivatesNothing) {
  TQZTDockPanel* p = Floated("P", Bounds(600, 300, 300, 200));
  TQZTFloatingForm* f = FormOf(p);
  Form->Show();
  SetActiveWindow(Form->Handle());
  Pump();
  ASSERT_EQ(GetActiveWindow(), Form->Handle());
  // (750,296) lies in the top glow (292..300). Neither pressing nor releasing there may take
  // activation from Form.
  Press({750, 296});
  Release();
  Pump();
  EXPECT_EQ(GetActiveWindow(), Form->Handle());
  EXPECT_FALSE(f->Active());
}

// With a style lacking a custom frame the form uses a normal sizeable window: no region, no
// header, the system maximise and menu icons, and no visible glows.
TEST_F(FloatingFormTest, WindowsFrameShowsNoGlowsUntilTheStyleHasACustomFrame) {
  UseStyle(u"VCLStyle");
  TQZTDockPanel* p = Floated("P", Bounds(600, 300, 300, 200));
  TQZTFloatingForm* f = FormOf(p);
  EXPECT_EQ(f->BorderStyle(), bsSizeable);
  EXPECT_FALSE(f->RgnSet());
  EXPECT_TRUE(f->Header().IsEmpty());
  EXPECT_FALSE(f->Site()->PanelHasHeader(p));
  EXPECT_TRUE(f->BorderIcons().Contains(biMaximize));
  EXPECT_TRUE(f->BorderIcons().Contains(biSystemMenu));
  for (TAlign side : {alLeft, alTop, alRight, alBottom})
    if (TGlow* g = f->Glow(side)) {
      EXPECT_FALSE(g->HandleAllocated() && IsWindowVisible(g->Handle()));
    }
  UseStyle(u"VS2012");
  // UseStyle only notifies A, so the floating site is told of the new set here before the custom
  // frame and glows return.
  f->Site()->ElemsChanged();
  Pump();
  EXPECT_EQ(f->BorderStyle(), bsNone);
  for (TAlign side : {alLeft, alTop, alRight, alBottom}) {
    ASSERT_NE(f->Glow(side), nullptr);
    EXPECT_TRUE(IsWindowVisible(f->Glow(side)->Handle()));
  }
}

TEST_F(FloatingFormTest, CloseButtonOfAGroupFormClosesEveryPanelByItsOwnAction) {
  TQZTDockPanel *p1, *p2;
  TQZTFloatingForm* f = GroupForm(p1, p2);
  // P2 frees itself on close while P1 keeps the default action, which only hides it. Afterwards
  // the site still holds P1 alone, and the now-empty visible set hides the form.
  p2->SetOnClose([](TObject*, TQZTockPanelCloseAction& A) { A = caFree; });
  std::weak_ptr<bool> p2Alive = p2->AliveToken();
  TPoint close = f->ClientToScreen(Center(f->ButtonsData().Buttons[pbClose]));
  // Moving over the button first makes it hot; pressing then sets HotDown, and the release
  // triggers the close.
  MoveTo(close);
  Pump();
  EXPECT_EQ(f->ButtonsData().Hot, pbClose);
  Press(close);
  Pump();
  EXPECT_TRUE(f->ButtonsData().HotDown);
  Release();
  Pump();
  EXPECT_FALSE(p1->PanelVisible());
  EXPECT_TRUE(p2Alive.expired());
  EXPECT_EQ(f->Site()->PanelCount(), 1);
  EXPECT_FALSE(f->Visible());
  // The last panel leaving releases the form.
  A->DockControl(p1, nullptr, alClient);
  Pump();
  EXPECT_EQ(p1->Site(), A);
  for (Integer i = 0; i < Screen()->FormCount(); ++i) EXPECT_NE(Screen()->Forms(i), f);
}

TEST_F(FloatingFormTest, PanelsRefusingToCloseKeepTheFormOpen) {
  TQZTDockPanel *p1, *p2;
  TQZTFloatingForm* f = GroupForm(p1, p2);
  // The refusing panel is hidden, yet its OnCloseQuery still keeps the form open and P1 visible.
  p2->SetOnCloseQuery([](TObject*, bool& Can) { Can = false; });
  p2->SetPanelVisible(false);
  Pump();
  f->Close();
  Pump();
  EXPECT_TRUE(p1->PanelVisible());
  EXPECT_TRUE(f->Visible());
}

TEST_F(FloatingFormTest, HotButtonIsPolledWhenTheCursorLeavesWithoutAMessage) {
  TQZTDockPanel *p1, *p2;
  TQZTFloatingForm* f = GroupForm(p1, p2);
  MoveTo(f->ClientToScreen(Center(f->ButtonsData().Buttons[pbMaximize])));
  Pump();
  EXPECT_EQ(f->ButtonsData().Hot, pbMaximize);
  // Straight onto another window: only the timer sees it.
  MoveTo({300, 300});
  // Moving straight to another window sends the form no leave message, so the 60-unit clock
  // advance lets the polling timer notice and clear the hot button.
  TDesktop::Instance().Advance(60);
  Pump();
  EXPECT_EQ(f->ButtonsData().Hot, pbNoHot);
}

TEST_F(FloatingFormTest, MaximizeButtonAndCaptionDoubleClickToggleMaximized) {
  TQZTDockPanel *p1, *p2;
  TQZTFloatingForm* f = GroupForm(p1, p2);
  Click(f->ClientToScreen(Center(f->ButtonsData().Buttons[pbMaximize])));
  Pump();
  EXPECT_EQ(f->WindowState(), wsMaximized);
  // A caption double click sent directly restores the form from maximised to normal.
  SendMessageW(f->Handle(), WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
  Pump();
  EXPECT_EQ(f->WindowState(), wsNormal);
  // A panel that does not allow maximizing takes the button away.
  p2->SetButtons({pbClose});
  f->UpdateForm();
  EXPECT_FALSE(f->Buttons().Contains(pbMaximize));
  SendMessageW(f->Handle(), WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
  EXPECT_EQ(f->WindowState(), wsNormal);
}

TEST_F(FloatingFormTest, PanelsOwnDoubleClickHandlerComesFirst) {
  TQZTDockPanel* p = Floated("P", Bounds(600, 300, 300, 200));
  TQZTFloatingForm* f = FormOf(p);
  int calls = 0;
  // A handler that sets Handled stops the form's own double-click action. After it is removed, the
  // same message maximises.
  p->SetOnHeaderDblClick([&](TObject*, bool& Handled) {
    ++calls;
    Handled = true;
  });
  SendMessageW(f->Handle(), WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(f->WindowState(), wsNormal);
  p->SetOnHeaderDblClick(nullptr);
  SendMessageW(f->Handle(), WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
  EXPECT_EQ(f->WindowState(), wsMaximized);
}

TEST_F(FloatingFormTest, ManagerWithoutCloseInFloatFormButtonsShowsNoCloseButton) {
  // Set before GroupForm so the manager's button set applies from the moment the form is created.
  gFloatButtons = {pbMaximize};
  TQZTDockPanel *p1, *p2;
  TQZTFloatingForm* f = GroupForm(p1, p2);
  EXPECT_FALSE(f->Buttons().Contains(pbClose));
  EXPECT_FALSE(f->ButtonsData().Kinds.Contains(pbClose));
  EXPECT_TRUE(f->Buttons().Contains(pbMaximize));
  // Without a manager both buttons follow the panels alone.
  TQZTPanelBtnKinds b;
  // With no manager the header buttons come from the panels alone, which here gives maximise and
  // close.
  f->Site()->SetManager(nullptr);
  f->Site()->GetHeaderBtns(b);
  EXPECT_EQ(b, (TQZTPanelBtnKinds{pbMaximize, pbClose}));
  // A locked site closes nothing.
  f->Site()->SetLockMode({dlmPanelClose});
  b = {pbMenu, pbClose};
  f->Site()->GetHeaderBtns(b);
  EXPECT_EQ(b, (TQZTPanelBtnKinds{pbMenu, pbMaximize}));
}

TEST_F(FloatingFormTest, GroupFormMovesByItsCaption) {
  TQZTDockPanel *p1, *p2;
  TQZTFloatingForm* f = GroupForm(p1, p2);
  // The point 40 pixels in, halfway down the group's header, is on the caption, away from the
  // buttons at the other end.
  TPoint cap = f->ClientToScreen({40, (f->Header().Top + f->Header().Bottom) / 2});
  Press(cap);
  MoveTo({cap.X + 50, cap.Y + 30});
  Pump();
  Release();
  Pump();
  // The form moves by (50,30) to 650,330, keeping its 400x300 size. The top glow follows at
  // 642..1058, which is the form width plus 8 on each side.
  EXPECT_EQ(f->BoundsRect(), Bounds(650, 330, 400, 300));
  EXPECT_EQ(f->Glow(alTop)->GlowBounds(), Rect(642, 322, 1058, 330));
  EXPECT_EQ(p1->Site(), f->Site());
}

TEST_F(FloatingFormTest, SinglePanelFormFollowsADockDragOfItsPanel) {
  TQZTDockPanel* p = Floated("P", Bounds(600, 300, 300, 200));
  TQZTFloatingForm* f = FormOf(p);
  SetActiveWindow(f->Handle());
  Pump();
  TPoint hdr = HeaderCenter(p);
  Press(hdr);
  Pump();
  // Pressing the header of the panel that stands for the form records the press point on the form
  // as the start of a possible drag.
  EXPECT_EQ(f->DragStart(), hdr);
  EXPECT_EQ(p->UndockWidth(), 300);
  // Four steps of (40,100) add up to (160,400), so the form lands at about 600+160 and 300+400.
  for (int i = 1; i <= 4; ++i) MoveTo({hdr.X + 40 * i, hdr.Y + 100 * i});
  Pump();
  Release();
  Pump();
  // The panel is still in the same form: dragging a single-panel form moves the form instead of
  // undocking the panel into a new one.
  EXPECT_EQ(FormOf(p), f);
  // Where the drag puts the dock rectangle, to the rounding of the cursor offset.
  EXPECT_NEAR(f->Left(), 760, 2);
  EXPECT_NEAR(f->Top(), 700, 2);
}

TEST_F(FloatingFormTest, PanelDroppedOutsideAnySiteFloats) {
  TQZTDockPanel* p = NewPanel("P");
  A->DockControl(p, nullptr, alClient);
  Pump();
  TPoint hdr = HeaderCenter(p);
  Press(hdr);
  // Five steps of (250,100) end 1250,500 from the header, away from A, so the release floats the
  // panel under the cursor.
  for (int i = 1; i <= 5; ++i) MoveTo({hdr.X + 250 * i, hdr.Y + 100 * i});
  Pump();
  Release();
  Pump();
  TQZTFloatingForm* f = FormOf(p);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(A->PanelCount(), 0);
  EXPECT_TRUE(f->Visible());
  EXPECT_TRUE(f->BoundsRect().Contains({hdr.X + 1250, hdr.Y + 500}));
  // And back: a floating panel docks into a site again, its form goes.
  A->DockControl(p, nullptr, alClient);
  Pump();
  EXPECT_EQ(p->Site(), A);
  for (Integer i = 0; i < Screen()->FormCount(); ++i) EXPECT_NE(Screen()->Forms(i), f);
}

TEST_F(FloatingFormTest, FloatingAgainMovesTheSamePanelsForm) {
  TQZTDockPanel* p = Floated("P", Bounds(600, 300, 300, 200));
  TQZTFloatingForm* f = FormOf(p);
  // Floating an already floating panel moves and resizes its existing form rather than creating a
  // second one.
  EXPECT_TRUE(p->ManualFloat(Bounds(200, 150, 300, 200)));
  Pump();
  EXPECT_EQ(FormOf(p), f);
  EXPECT_EQ(f->BoundsRect(), Bounds(200, 150, 300, 200));
}

TEST_F(FloatingFormTest, GlowsFollowTheFormsVisibilityAndActivity) {
  TQZTDockPanel* p = Floated("P", Bounds(600, 300, 300, 200));
  TQZTFloatingForm* f = FormOf(p);
  TGlow* top = f->Glow(alTop);
  // The glow bitmaps follow activation: inactive while Form is active, active once the floating
  // form is.
  SetActiveWindow(Form->Handle());
  Pump();
  EXPECT_FALSE(top->BitmapActive());
  SetActiveWindow(f->Handle());
  Pump();
  EXPECT_TRUE(top->BitmapActive());
  // Hiding the only panel hides the form and all four glows, and showing it again brings them all
  // back.
  p->SetPanelVisible(false);
  Pump();
  EXPECT_FALSE(f->Visible());
  for (TAlign side : {alLeft, alTop, alRight, alBottom}) EXPECT_FALSE(IsWindowVisible(f->Glow(side)->Handle()));
  p->SetPanelVisible(true);
  Pump();
  EXPECT_TRUE(f->Visible());
  for (TAlign side : {alLeft, alTop, alRight, alBottom}) EXPECT_TRUE(IsWindowVisible(f->Glow(side)->Handle()));
  // Hidden and shown directly, not through its panels.
  f->Hide();
  Pump();
  for (TAlign side : {alLeft, alTop, alRight, alBottom}) EXPECT_FALSE(IsWindowVisible(f->Glow(side)->Handle()));
  f->Show();
  Pump();
  for (TAlign side : {alLeft, alTop, alRight, alBottom}) EXPECT_TRUE(IsWindowVisible(f->Glow(side)->Handle()));
}

// The glows are slices of one image around the form, as large as the form
// and the style's glow margins make it: an image no surface can hold (or
// a slice) leaves the form without glows, and they come back with margins
// that fit.
TEST_F(FloatingFormTest, GlowsLargerThanAnySurfaceAreNotShown) {
  // The margins belong to the shared style object, so every path out of this test must restore
  // them.
  TQZTMargins* glow = gElems->PanelForm()->GlowContent();
  const Integer saved[4] = {glow->Left(), glow->Top(), glow->Right(), glow->Bottom()};
  struct TRestore {  // the style is shared: its margins go back whatever happens
    TQZTMargins* M;
    const Integer* V;
    ~TRestore() { M->SetAll(V[0], V[1], V[2], V[3]); }
  } restore{glow, saved};
  auto noGlows = [](TQZTFloatingForm* F) {
    for (TAlign side : {alLeft, alTop, alRight, alBottom})
      if (TGlow* g = F->Glow(side)) {
        EXPECT_FALSE(g->HandleAllocated() && IsWindowVisible(g->Handle())) << int(side);
      }
  };
  // Margins of 40000 on each side make a glow image too large to create, yet the form itself must
  // still show.
  glow->SetAll(40000, 40000, 40000, 40000);
  TQZTDockPanel* p = Floated("P", Bounds(600, 300, 300, 200));
  TQZTFloatingForm* f = FormOf(p);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->Visible());
  noGlows(f);
  // Each row makes at least one margin huge; the INT32_MAX rows exercise size sums that overflow
  // an int.
  const Integer cases[][4] = {
      {8, 8, 8, 40000}, {16400, 8, 16400, 8}, {8, 8, 8, INT32_MAX}, {INT32_MAX, 8, 8, 8}, {8, 4100, 32000, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + "," +
                 std::to_string(c[3]));
    glow->SetAll(c[0], c[1], c[2], c[3]);
    f->Site()->ElemsChanged();
    Pump();
    noGlows(f);
  }
  // Restored explicitly, ahead of TRestore, so ElemsChanged rebuilds the glows and the test can
  // check that they return with the original 8-pixel bounds.
  glow->SetAll(saved[0], saved[1], saved[2], saved[3]);
  f->Site()->ElemsChanged();
  Pump();
  for (TAlign side : {alLeft, alTop, alRight, alBottom}) {
    ASSERT_NE(f->Glow(side), nullptr);
    EXPECT_TRUE(IsWindowVisible(f->Glow(side)->Handle())) << int(side);
  }
  EXPECT_EQ(f->Glow(alTop)->GlowBounds(), Rect(592, 292, 908, 300));
}

// Glows go with a minimised or maximised form and come back on restore; a
// resize begun on a glow ends with maximising.
TEST_F(FloatingFormTest, GlowsHideWhileMinimisedOrMaximisedAndComeBackOnRestore) {
  TQZTDockPanel* p = Floated("P", Bounds(600, 300, 300, 200));
  TQZTFloatingForm* f = FormOf(p);
  // Counts the visible glow windows: 4 in the normal state and 0 while minimised or maximised.
  auto shown = [f] {
    Integer n = 0;
    for (TAlign side : {alLeft, alTop, alRight, alBottom}) n += IsWindowVisible(f->Glow(side)->Handle()) ? 1 : 0;
    return n;
  };
  EXPECT_EQ(shown(), 4);
  // Also where maximising changes neither place nor size (the form already
  // fills the work area, or a window manager kept it as it was).
  for (const TRect& normal : {Bounds(600, 300, 300, 200), Screen()->WorkAreaRect()}) {
    f->SetBoundsRect(normal);
    Pump();
    for (TWindowState state : {wsMinimized, wsMaximized}) {
      SCOPED_TRACE(int(state));
      f->SetWindowState(state);
      Pump();
      EXPECT_EQ(shown(), 0);
      f->SetWindowState(wsNormal);
      Pump();
      EXPECT_EQ(shown(), 4);
      // Restoring returns exactly to the rectangle the form had before minimising or maximising.
      EXPECT_EQ(f->BoundsRect(), normal);
    }
  }
  f->SetBoundsRect(Bounds(600, 300, 300, 200));
  Pump();
  // Starts a left-glow resize and then maximises in mid-drag. The drag and release that follow
  // must leave the form maximised at the work area.
  Press({596, 400});
  Pump();
  ASSERT_NE(f->Glow(alLeft)->Resizer(), nullptr);
  f->SetWindowState(wsMaximized);
  Pump();
  const TRect max = f->BoundsRect();
  MoveTo({556, 420});
  Pump();
  Release();
  Pump();
  EXPECT_EQ(f->WindowState(), wsMaximized);
  EXPECT_EQ(f->BoundsRect(), max);
  EXPECT_EQ(max, Screen()->WorkAreaRect());
}

TEST_F(FloatingFormTest, RightClickOnTheCaptionPopsUpTheHeaderMenuOfTheShownPanel) {
  TQZTDockPanel *p1, *p2;
  TQZTFloatingForm* f = GroupForm(p1, p2);
  // A hidden first panel: the caption stands for the visible one.
  p1->SetPanelVisible(false);
  Pump();
  ASSERT_EQ(f->SinglePanel(), p2);
  auto* menu = new TPopupMenu(Form);
  p2->SetHeaderMenu(menu);
  std::vector<TPoint> popups;
  p2->SetOnHeaderPopup([&](TObject*, TPoint At, bool& Handled) {
    popups.push_back(At);
    Handled = true;
  });
  TPoint hdr = HeaderCenter(p2);
  Press(hdr, TMouseButton::mbRight);
  Pump();
  // The form holds the mouse capture between the right press and its release, and gives it back
  // afterwards.
  EXPECT_EQ(GetCapture(), f->Handle());
  Release(TMouseButton::mbRight);
  Pump();
  EXPECT_EQ(GetCapture(), HWND(0));
  ASSERT_EQ(popups.size(), 1u);
  // OnHeaderPopup receives the header centre in screen coordinates, and Handled suppresses the
  // menu itself.
  EXPECT_EQ(popups[0], hdr);
  // Released off the caption: no menu.
  Press(hdr, TMouseButton::mbRight);
  // Releasing 120 pixels below the caption cancels the popup, so the count stays at 1.
  MoveTo({hdr.X, hdr.Y + 120});
  Release(TMouseButton::mbRight);
  Pump();
  EXPECT_EQ(popups.size(), 1u);
}

TEST_F(FloatingFormTest, DraggingTheFormsPanelOntoASiteDocksItAndTheFormGoes) {
  TQZTDockPanel* p = Floated("P", Bounds(900, 300, 300, 200));
  TQZTFloatingForm* f = FormOf(p);
  SetActiveWindow(f->Handle());
  Pump();
  TPoint hdr = HeaderCenter(p);
  Press(hdr);
  TPoint target = A->ClientToScreen({250, 300});
  // Five steps interpolate from the header to a point in A's client area, using integer division.
  for (int i = 1; i <= 5; ++i) MoveTo({hdr.X + (target.X - hdr.X) * i / 5, hdr.Y + (target.Y - hdr.Y) * i / 5});
  Pump();
  Release();
  Pump();
  EXPECT_EQ(p->Site(), A);
  for (Integer i = 0; i < Screen()->FormCount(); ++i) EXPECT_NE(Screen()->Forms(i), f);
}

// ManualDock out of a floating form moves the panel into the site; the
// emptied form goes without taking the panel with it.
TEST_F(FloatingFormTest, ManualDockFromAFloatingFormKeepsThePanel) {
  TQZTDockPanel* p = Floated("P", Bounds(900, 300, 300, 200));
  TQZTFloatingForm* f = FormOf(p);
  ASSERT_NE(f, nullptr);
  std::weak_ptr<bool> alive = p->AliveToken();
  // ManualDock must leave the panel alive and parented to A, while the emptied form is released.
  ASSERT_TRUE(p->ManualDock(A));
  Pump();
  ASSERT_FALSE(alive.expired());
  EXPECT_EQ(p->Site(), A);
  EXPECT_EQ(p->Parent(), A);
  EXPECT_EQ(A->PanelCount(), 1);
  for (Integer i = 0; i < Screen()->FormCount(); ++i) EXPECT_NE(Screen()->Forms(i), f);
}

TEST_F(FloatingFormTest, ManagerIsToldOfTheFloatingSitesComingAndGoing) {
  // A function-local static pointer, so the captureless hook lambdas can append to the fixture's
  // Events.
  static TLog* log = nullptr;
  log = &Events;
  ManagerHooks().LayoutChange = [](TComponent*, TQZTDockSite* S) {
    log->push_back(std::string("layout ") + (S->IsFloating() ? "floating" : "docked"));
  };
  FloatManagerHooks().DoCreateFloatingSite = [](TComponent*, TQZTDockSite*) { log->push_back("create"); };
  FloatManagerHooks().DoDestroyFloatingSite = [](TComponent*, TQZTDockSite*) { log->push_back("destroy"); };
  Logging = false;
  Events.clear();
  // What the manager makes for a floating site of a layout.
  auto* f = new TQZTFloatingForm(Application(), Manager);
  EXPECT_EQ(f->Site()->Manager(), Manager);
  EXPECT_TRUE(f->IsEmpty());
  EXPECT_FALSE(f->Visible());
  EXPECT_EQ(Events, (TLog{"create", "layout floating"}));
  Events.clear();
  delete f;
  EXPECT_EQ(Events, (TLog{"destroy", "layout floating"}));
  log = nullptr;
}

TEST_F(FloatingFormTest, WithoutAnAttachingManagerTheFormHasNone) {
  // With no AttachingManager hook, floating leaves the new site without a manager.
  FloatManagerHooks().AttachingManager = nullptr;
  TQZTDockPanel* p = Floated("P", Bounds(600, 300, 300, 200));
  EXPECT_EQ(FormOf(p)->Site()->Manager(), nullptr);
}

TEST_F(FloatingFormTest, AFormShowsWithoutActivationUnlessAskedTo) {
  // Without ActivateOnNextShow the form shows on docking but Form stays active; with it, the form
  // takes activation.
  for (bool activate : {false, true}) {
    SetActiveWindow(Form->Handle());
    Pump();
    auto* f = new TQZTFloatingForm(Application(), Manager);
    f->SetBounds(600, 300, 300, 200);
    if (activate) f->ActivateOnNextShow();
    TQZTDockPanel* p = NewPanel(activate ? "Q" : "P");
    f->Site()->DockControl(p, nullptr, alClient);
    Pump();
    EXPECT_TRUE(f->Visible());
    EXPECT_EQ(f->Active(), activate);
    EXPECT_EQ(GetActiveWindow() == Form->Handle(), !activate);
  }
}

// The style hook class is registered for the floating form. It leaves WM_NCHITTEST unhandled while
// the style has a custom frame and handles it after switching to VCLStyle.
TEST_F(FloatingFormTest, StyleHookLeavesTheCustomFramesHitTestToTheForm) {
  std::vector<TClass> hooks = TStyleManager::Engine()->HookClasses(TQZTFloatingForm::StaticClass());
  EXPECT_NE(std::find(hooks.begin(), hooks.end(), TQZTFloatingForm::TStyleHook::StaticClass()), hooks.end());
  TQZTDockPanel* p = Floated("P", Bounds(600, 300, 300, 200));
  TQZTFloatingForm::TStyleHook hook(FormOf(p));
  TMessage m{WM_NCHITTEST, 0, 0, 0};
  hook.WndProc(m);
  EXPECT_FALSE(hook.Handled());
  UseStyle(u"VCLStyle");
  FormOf(p)->Site()->ElemsChanged();
  hook.WndProc(m);
  EXPECT_TRUE(hook.Handled());
}

// The floating form and its glows in two styles, inactive and active.
class FloatingFormGolden : public FloatingFormTest, public ::testing::WithParamInterface<const char16_t*> {};

// The captured area extends 20 pixels beyond the 320x220 form on each side, so the 8-pixel glows
// are included in the image compared against the golden file.
TEST_P(FloatingFormGolden, FormWithGlows) {
  UseStyle(GetParam());
  TDesktop::Instance().SetBackground(0x00808080);
  TQZTDockPanel *p1, *p2;
  TQZTFloatingForm* f = GroupForm(p1, p2, Bounds(1300, 500, 320, 220));
  SetActiveWindow(f->Handle());
  Pump();
  TRect area = Bounds(1280, 480, 360, 260);
  HBITMAP image = TDesktop::Instance().CopyImage(&area);
  std::string name = "Float" + StringToUtf8(GetParam()) + ".png";
  EXPECT_TRUE(
      testkit::MatchesGolden(image, std::string(KESTRANE_DOCKING_GOLDEN_DIR) + "/" + name, {{{0, 600}, {64, 80}}}));
  DeleteObject(image);
}

// Test names come from the style name, one instance per style.
INSTANTIATE_TEST_SUITE_P(Styles, FloatingFormGolden, ::testing::Values(u"VS2012", u"VS2012Dark"),
                         [](const auto& Info) { return StringToUtf8(Info.param); });

}  // namespace
}  // namespace kestrane::sitetest

// Drag-content mode on the headless desktop: with a style that drags the
// content, the dragged panel sits in a real floating form that follows the
// cursor; a drop on a guide docks it back, a drop elsewhere or Esc leaves it
// floating where the form was.

#include <gtest/gtest.h>

#include "docking/QZTDckDrag.h"
#include "docking/QZTDckFloat.h"
#include "tests/docking/DockSiteKit.h"

namespace kestrane::sitetest {
namespace {

class TContentManagerStub : public TComponent {
  KESTRANE_CLASS(TContentManagerStub, TComponent)
 public:
  using TComponent::TComponent;
};

TQZTDockElems* gElems = nullptr;
TComponent* gManager = nullptr;

class DragContentTest : public SiteFixture {
 protected:
  void SetUp() override {
    SiteFixture::SetUp();
    SavedHooks = ManagerHooks();
    SavedFloatHooks = FloatManagerHooks();
    gManager = new TContentManagerStub(Form);
    ManagerHooks().Elems = [](TComponent*) { return gElems; };
    FloatManagerHooks().AttachingManager = [](TQZTDockSite*) { return gManager; };
    // This style drags the content.
    gElems = new TQZTDockElems(DockStyles()->GetByName(u"VS2012"));
    ASSERT_TRUE(gElems->SiteBack()->DragContent());
    A->SetManager(gManager);
    A->ElemsChanged();
    B = NewSite("B", Bounds(520, 0, 280, 600));
    B->SetManager(gManager);
    B->ElemsChanged();
    P1 = NewPanel("P1");
    P2 = NewPanel("P2");
    Q = NewPanel("Q");
    P1->SetUndockWidth(240);
    P1->SetUndockHeight(160);
    A->DockControl(P1, nullptr, alClient);
    A->DockControl(P2, P1->Zone(), alRight);
    B->DockControl(Q, nullptr, alClient);
    Pump();
  }

  void TearDown() override {
    while (TQZTFloatingForm* f = AnyFloatingForm()) delete f;
    SiteFixture::TearDown();
    delete gElems;
    gElems = nullptr;
    gManager = nullptr;
    ManagerHooks() = SavedHooks;
    FloatManagerHooks() = SavedFloatHooks;
  }

  static TQZTFloatingForm* AnyFloatingForm() {
    for (Integer i = 0; i < Screen()->FormCount(); ++i)
      if (auto* f = dynamic_cast<TQZTFloatingForm*>(Screen()->Forms(i))) return f;
    return nullptr;
  }
  static Integer FloatingFormCount() {
    Integer n = 0;
    for (Integer i = 0; i < Screen()->FormCount(); ++i)
      n += dynamic_cast<TQZTFloatingForm*>(Screen()->Forms(i)) != nullptr;
    return n;
  }
  static TQZTFloatingForm* FormOf(TQZTDockPanel* P) {
    auto* site = dynamic_cast<TFloatingSite*>(P->Site());
    return site ? site->Form() : nullptr;
  }
  static TQZTDragObject* Drag() { return dynamic_cast<TQZTDragObject*>(CurrentDragObject()); }
  static void Hover(TPoint P) {
    MoveTo(P);
    MoveTo({P.X + 1, P.Y});
    TDesktop::Instance().Advance(150);
  }
  static TPoint AreaCenter(THotSpot* H, TQZTActiveArea AArea) {
    const TRect r = H->Layout()[AArea];
    return {H->State().Bounds.Left + (r.Left + r.Right) / 2, H->State().Bounds.Top + (r.Top + r.Bottom) / 2};
  }
  static TRect WindowRect(TWinControl* C) {
    TRect r;
    GetWindowRect(C->Handle(), &r);
    return r;
  }

  // Starts a header drag of P1; its drag form holds it from the first move.
  TQZTFloatingForm* StartContentDrag() {
    const TPoint h = HeaderCenter(P1);
    Press(h);
    MoveTo({h.X + 10, h.Y + 10});
    EXPECT_TRUE(P1->Dragging());
    EXPECT_NE(Drag(), nullptr);
    if (Drag()) {
      EXPECT_TRUE(Drag()->DragContent());
    }
    return FormOf(P1);
  }

  TQZTManagerHooks SavedHooks;
  TQZTFloatManagerHooks SavedFloatHooks;
  TQZTDockSite* B = nullptr;
  TQZTDockPanel *P1 = nullptr, *P2 = nullptr, *Q = nullptr;
};

// The panel leaves its site at once and its form moves with the cursor, held
// by the caption strip; no preview is drawn where no site accepts.
TEST_F(DragContentTest, TheFormFollowsTheCursor) {
  TQZTFloatingForm* form = StartContentDrag();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(A->PanelCount(), 1);
  EXPECT_TRUE(form->IsDragging());
  EXPECT_FALSE(form->IsAccepted());
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
  TQZTDragObject* drag = Drag();
  ASSERT_NE(drag, nullptr);
  EXPECT_EQ(drag->DragForm(), form);
  for (const TPoint p : {TPoint{1300, 800}, TPoint{1100, 750}}) {
    Hover(p);
    const TRect expected = Bounds(p.X + 1 - drag->XOffset(), p.Y - drag->YOffset(), 240, 160);
    EXPECT_EQ(WindowRect(form), expected);
    EXPECT_LE(drag->YOffset(), GetSystemMetrics(SM_CYSMCAPTION));
    EXPECT_TRUE(!drag->DockingRect() || !IsWindowVisible(drag->DockingRect()->Handle()));
  }
}

// A drop on a guide docks the panel; the emptied drag form goes away.
TEST_F(DragContentTest, DropOnAGuideDocksItBack) {
  TQZTFloatingForm* form = StartContentDrag();
  ASSERT_NE(form, nullptr);
  Hover(B->ClientToScreen(Center(Q->Zone()->Bounds())));
  THotSpot* cross = B->HotSpot(hsCenter);
  ASSERT_NE(cross, nullptr);
  Hover(AreaCenter(cross, hsaZoneLeft));
  EXPECT_TRUE(form->IsAccepted());
  // Over a target the preview shows where the panel lands.
  ASSERT_NE(Drag()->DockingRect(), nullptr);
  EXPECT_TRUE(Drag()->DockingRect()->State().Accepted);
  Release();
  Pump();
  EXPECT_EQ(P1->Site(), B);
  ASSERT_NE(P1->Zone(), nullptr);
  EXPECT_EQ(P1->Zone()->Index(), 0);
  EXPECT_EQ(Q->Zone()->Parent(), P1->Zone()->Parent());
  EXPECT_EQ(FloatingFormCount(), 0);
}

// Dropped outside every site, the panel stays in the drag form, which is
// now an ordinary floating form where the cursor left it.
TEST_F(DragContentTest, DropOutsideLeavesItFloating) {
  TQZTFloatingForm* form = StartContentDrag();
  ASSERT_NE(form, nullptr);
  const TPoint away{1300, 800};
  Hover(away);
  const TRect expected = WindowRect(form);
  Release();
  Pump();
  EXPECT_EQ(FormOf(P1), form);
  EXPECT_FALSE(form->IsDragging());
  EXPECT_EQ(WindowRect(form), expected);
  EXPECT_EQ(FloatingFormCount(), 1);
  EXPECT_EQ(A->PanelCount(), 1);
  EXPECT_TRUE(form->Site()->DockSite());
}

// Esc ends the drag over a guide without docking: the guides go, and the
// panel floats in its drag form, no longer dragging.
TEST_F(DragContentTest, EscCancelsAndTheFormStaysFloating) {
  TQZTFloatingForm* form = StartContentDrag();
  ASSERT_NE(form, nullptr);
  Hover(B->ClientToScreen(Center(Q->Zone()->Bounds())));
  THotSpot* cross = B->HotSpot(hsCenter);
  ASSERT_NE(cross, nullptr);
  Hover(AreaCenter(cross, hsaZoneLeft));
  TDesktop::Instance().KeyDown(VK_ESCAPE);
  TDesktop::Instance().KeyUp(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(P1->Dragging());
  EXPECT_EQ(Drag(), nullptr);
  EXPECT_EQ(cross->State().Alpha, 0);
  EXPECT_EQ(B->PanelCount(), 1);
  EXPECT_EQ(FormOf(P1), form);
  EXPECT_FALSE(form->IsDragging());
  EXPECT_FALSE(form->IsAccepted());
  EXPECT_TRUE(form->Site()->DockSite());
  Release();
  Pump();
  EXPECT_EQ(FormOf(P1), form);
}

// A site that refuses to let the panel go keeps it: no form is made, the
// drag shows the preview alone, and the drop outside changes nothing.
TEST_F(DragContentTest, RefusedUndockMakesNoForm) {
  A->SetOnUnDock([](TObject*, TControl*, TWinControl*, bool& Allow) { Allow = false; });
  EXPECT_EQ(StartContentDrag(), nullptr);
  ASSERT_NE(Drag(), nullptr);
  EXPECT_EQ(Drag()->DragForm(), nullptr);
  EXPECT_EQ(P1->Site(), A);
  Hover({1300, 800});
  ASSERT_NE(Drag()->DockingRect(), nullptr);
  EXPECT_TRUE(IsWindowVisible(Drag()->DockingRect()->Handle()));
  Release();
  Pump();
  EXPECT_EQ(P1->Site(), A);
  EXPECT_EQ(FloatingFormCount(), 0);
}

}  // namespace
}  // namespace kestrane::sitetest

// Floating forms and their glows on the headless desktop: floating a panel,
// the form's kinds, caption, caption buttons, hit test, moving, resizing by
// the glows, closing and docking back.

#include "docking/QZTDckFloat.h"
#include "docking/QZTDckGlow.h"
#include "tests/docking/DockSiteKit.h"
#include "tests/support/GoldenPng.h"

namespace kestrane::sitetest {
namespace {

class TStyleManagerStub : public TComponent {
  KESTRANE_CLASS(TStyleManagerStub, TComponent)
 public:
  using TComponent::TComponent;
};

// The element set and the floating-form buttons the stub manager offers.
TQZTDockElems* gElems = nullptr;
TQZTPanelBtnKinds gFloatButtons{pbMaximize, pbClose};

class FloatingFormTest : public SiteFixture {
 protected:
  void SetUp() override {
    SiteFixture::SetUp();
    SavedHooks = ManagerHooks();
    SavedFloatHooks = FloatManagerHooks();
    gFloatButtons = {pbMaximize, pbClose};
    Manager = new TStyleManagerStub(Form);
    ManagerHooks().Elems = [](TComponent*) { return gElems; };
    FloatManagerHooks().FloatFormButtons = [](TComponent*) { return gFloatButtons; };
    FloatManagerHooks().AttachingManager = [](TQZTDockSite*) -> TComponent* { return gManager; };
    gManager = Manager;
    UseStyle(u"VS2012");
  }

  void TearDown() override {
    // Forms first: they paint with the set.
    while (Screen()->FormCount() > 1)
      for (Integer i = 0; i < Screen()->FormCount(); ++i)
        if (auto* f = dynamic_cast<TQZTFloatingForm*>(Screen()->Forms(i))) {
          delete f;
          break;
        }
    SiteFixture::TearDown();
    delete gElems;
    gElems = nullptr;
    gManager = nullptr;
    ManagerHooks() = SavedHooks;
    FloatManagerHooks() = SavedFloatHooks;
  }

  void UseStyle(const char16_t* AName) {
    TQZTDockElems* old = gElems;
    gElems = new TQZTDockElems(DockStyles()->GetByName(AName));
    A->SetManager(Manager);
    A->ElemsChanged();
    delete old;
  }

  // A panel of A floated at R (screen).
  TQZTDockPanel* Floated(const char* AName, TRect R) {
    TQZTDockPanel* p = NewPanel(AName);
    A->DockControl(p, nullptr, alClient);
    Pump();
    EXPECT_TRUE(p->ManualFloat(R));
    Pump();
    return p;
  }

  static TQZTFloatingForm* FormOf(TQZTDockPanel* P) {
    auto* site = dynamic_cast<TFloatingSite*>(P->Site());
    return site ? site->Form() : nullptr;
  }

  // Two panels side by side in one floating form.
  TQZTFloatingForm* GroupForm(TQZTDockPanel*& P1, TQZTDockPanel*& P2, TRect R = Bounds(600, 300, 400, 300)) {
    P1 = Floated("P1", R);
    TQZTFloatingForm* f = FormOf(P1);
    P2 = NewPanel("P2");
    f->Site()->DockControl(P2, P1->Zone(), alRight);
    Pump();
    return f;
  }

  static LRESULT HitAt(TQZTFloatingForm* F, TPoint AClient) {
    return SendMessageW(F->Handle(), WM_NCHITTEST, 0, PointToLParam(F->ClientToScreen(AClient)));
  }

  static inline TComponent* gManager = nullptr;
  TQZTManagerHooks SavedHooks;
  TQZTFloatManagerHooks SavedFloatHooks;
  TStyleManagerStub* Manager = nullptr;
};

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
  for (TAlign side : {alLeft, alTop, alRight, alBottom}) {
    ASSERT_NE(f->Glow(side), nullptr);
    EXPECT_TRUE(IsWindowVisible(f->Glow(side)->Handle())) << int(side);
  }
  EXPECT_EQ(f->Glow(alTop)->GlowBounds(), Rect(592, 292, 908, 300));
  EXPECT_EQ(f->Glow(alLeft)->GlowBounds(), Rect(592, 300, 600, 500));
}

}  // namespace
}  // namespace kestrane::sitetest

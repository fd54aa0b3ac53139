// Custom inserts, vetoed undocks, the header menu, the header image and the
// binding of sites to a form's only manager.

#include <gtest/gtest.h>

#include "DockSiteKit.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

namespace kestrane::sitetest {
namespace {

class DockSiteInsertTest : public SiteFixture {
 protected:
  // Named and captioned alike so that NameOf and the caption show the same text; owned by and
  // parented to the form, at 100 x 80, so the site must wrap it before docking it.
  TMemo* NewMemo(const char16_t* AName) {
    auto* m = new TMemo(Form);
    m->SetName(AName);
    m->SetCaption(AName);
    m->SetBounds(0, 0, 100, 80);
    m->SetParent(Form);
    return m;
  }
};

TEST_F(DockSiteInsertTest, CustomInsertLeavesTheWorkToTheHandler) {
  TMemo* memo = NewMemo(u"Memo");
  A->DockControl(memo, nullptr, alClient);
  ASSERT_EQ(A->PanelCount(), 1);
  // Setting Custom to true makes the site hand the insert to OnCustomInsert instead of placing the
  // control itself.
  A->SetOnCustomInsertQuery([this](TObject*, TControl* C, TQZTDockZone*, TAlign, bool& Custom) {
    Log("query " + NameOf(C));
    Custom = true;
  });
  A->SetOnCustomInsert([this](TObject*, TControl* C, TQZTDockZone* Z, TAlign Al) {
    Log("insert " + NameOf(C) + (Z ? " zone" : " nil") + (Al == alLeft ? " left" : " ?"));
  });
  Events.clear();
  // Docking the already docked memo again, at the root's left, logs the query, then the insert
  // with a zone and alLeft, and the site's OnChange last.
  A->DockControl(memo, A->RootZone(), alLeft);
  EXPECT_EQ(Events, (TLog{"query Memo", "insert Memo zone left", "A OnChange"}));
  // The former wrapper is gone, the memo lives on outside any panel.
  EXPECT_EQ(A->PanelCount(), 0);
  EXPECT_EQ(memo->Parent(), nullptr);
  EXPECT_EQ(memo->HostDockSite(), nullptr);
  memo->SetCaption(u"still here");
}

TEST_F(DockSiteInsertTest, CrossSiteCustomInsertKeepsTheClientAlive) {
  TQZTDockSite* b = NewSite("B", Bounds(500, 0, 300, 600));
  TMemo* memo = NewMemo(u"Memo");
  b->DockControl(memo, nullptr, alClient);
  // The query always asks for a custom insert, so A never places the memo; its handler only
  // reparents it to the form.
  A->SetOnCustomInsertQuery([](TObject*, TControl*, TQZTDockZone*, TAlign, bool& Custom) { Custom = true; });
  A->SetOnCustomInsert([this](TObject*, TControl* C, TQZTDockZone*, TAlign) {
    // The handler finds the client alive and free to place.
    C->SetParent(Form);
    Log("placed " + NameOf(C));
  });
  // The memo starts inside B's wrapper, so A's handler receives a control that was just taken out
  // of B.
  A->DockControl(memo, nullptr, alClient);
  EXPECT_EQ(b->PanelCount(), 0);
  EXPECT_EQ(memo->Parent(), Form);
  // Only the handler's entry is searched for, not the whole log order.
  EXPECT_NE(std::find(Events.begin(), Events.end(), "placed Memo"), Events.end());
}

// ManualDock into a site lands the panel there: beside the control it names,
// on the side it names, or filling the site when it names none.
TEST_F(DockSiteInsertTest, ManualDockInsertsThePanelIntoTheNewSite) {
  TQZTDockSite* b = NewSite("B", Bounds(500, 0, 300, 600));
  TQZTDockPanel* p = NewPanel("P");
  TQZTDockPanel* q = NewPanel("Q");
  TQZTDockPanel* r = NewPanel("R");
  A->DockControl(p, nullptr, alClient);
  A->DockControl(q, p->Zone(), alRight);
  A->DockControl(r, q->Zone(), alBottom);
  Pump();
  // With no target control named, q fills B and becomes its one panel, while p and r stay in A.
  ASSERT_TRUE(q->ManualDock(b));
  Pump();
  EXPECT_EQ(q->Site(), b);
  EXPECT_EQ(q->Parent(), b);
  ASSERT_EQ(b->PanelCount(), 1);
  EXPECT_EQ(b->Panels(0), q);
  EXPECT_NE(q->Zone(), nullptr);
  EXPECT_EQ(A->PanelCount(), 2);
  // Docked at alTop of q, r gets a vertical parent zone that it shares with q, at index 0, above
  // it.
  ASSERT_TRUE(r->ManualDock(b, q, alTop));
  Pump();
  EXPECT_EQ(r->Site(), b);
  ASSERT_NE(r->Zone(), nullptr);
  ASSERT_NE(r->Zone()->Parent(), nullptr);
  EXPECT_EQ(r->Zone()->Parent()->Kind(), zkVert);
  EXPECT_EQ(r->Zone()->Index(), 0);
  EXPECT_EQ(q->Zone()->Parent(), r->Zone()->Parent());
}

TEST_F(DockSiteInsertTest, VetoedUndockLeavesThePanelWhereItIs) {
  TQZTDockSite* b = NewSite("B", Bounds(500, 0, 300, 600));
  TQZTDockPanel* p = NewPanel("P");
  TQZTDockPanel* q = NewPanel("Q");
  A->DockControl(p, nullptr, alClient);
  A->DockControl(q, p->Zone(), alRight);
  // OnUnDock logs the control and its target, then denies the move, so ManualDock returns false
  // and q keeps A as its site.
  A->SetOnUnDock([this](TObject*, TControl* C, TWinControl* T, bool& Allow) {
    Log("undock " + NameOf(C) + "->" + NameOf(T));
    Allow = false;
  });
  Pump();
  EXPECT_FALSE(q->ManualDock(b));
  EXPECT_EQ(q->Site(), A);
  EXPECT_EQ(Events.back(), "undock Q->B");
  // A drag ends the same way.
  Events.clear();
  TPoint h = HeaderCenter(q);
  // Press, then a small move to start the drag, then over B; on release the veto keeps q in A and
  // visible.
  Press(h);
  MoveTo({h.X + 10, h.Y + 10});
  MoveTo(b->ClientToScreen({100, 100}));
  Release();
  EXPECT_EQ(q->Site(), A);
  EXPECT_TRUE(q->Visible());
}

TEST_F(DockSiteInsertTest, HeaderMenuFromTheButtonAndFromAContextRequest) {
  TQZTDockPanel* p = NewPanel("P");
  A->DockControl(p, nullptr, alClient);
  auto* menu = new TPopupMenu(Form);
  auto* item = new TMenuItem(Form);
  item->SetCaption(u"Item");
  menu->Items()->Add(item);
  // The menu opens from the header's menu button, with the panel as its popup component.
  p->SetHeaderMenu(menu);
  Pump();
  Click(ButtonCenter(p, pbMenu));
  EXPECT_EQ(ActiveMenu(), menu);
  EXPECT_EQ(menu->PopupComponent(), p);
  const TRect b = p->ButtonsData().Buttons[pbMenu];
  // The popup point is the button's left edge, one pixel below its bottom, in screen coordinates.
  EXPECT_EQ(menu->PopupPoint(), p->ClientToScreen({b.Left, b.Bottom + 1}));
  TDesktop::Instance().KeyDown(VK_ESCAPE);
  TDesktop::Instance().KeyUp(VK_ESCAPE);
  EXPECT_EQ(ActiveMenu(), nullptr);
  // OnHeaderPopup may take the request.
  p->SetOnHeaderPopup([this](TObject*, TPoint, bool& Handled) {
    Log("header popup");
    Handled = true;
  });
  // The clock moves 1000 ms so that this click stands apart in time from the earlier one.
  TDesktop::Instance().Advance(1000);
  // With Handled set to true no menu opens, so ActiveMenu stays null.
  Click(HeaderCenter(p), TMouseButton::mbRight);
  EXPECT_EQ(Events.back(), "header popup");
  EXPECT_EQ(ActiveMenu(), nullptr);
  // The menu going away clears the reference.
  delete menu;
  EXPECT_EQ(p->HeaderMenu(), nullptr);
}

TEST_F(DockSiteInsertTest, HeaderImageOnlyForAValidIndex) {
  TQZTDockPanel* p = NewPanel("P");
  A->DockControl(p, nullptr, alClient);
  auto* images = new TImageList(Form);
  images->SetSize(16, 16);
  // 256 pixels make exactly one 16 x 16 image, so only index 0 is valid.
  images->AddPixels(std::vector<uint32_t>(256, 0xFFFF0000u));
  p->SetImages(images);
  p->SetShowHeaderImage(hiShow);
  p->SetImageIndex(5);  // beyond the list
  Pump();
  TDesktop& d = TDesktop::Instance();
  d.ComposeAll();
  TQZTPanelElem* elem = A->GetDockElems()->Panel();
  TRect text;
  // The probe point lies 8 pixels into the caption content, vertically centred, where a header
  // image would be drawn.
  elem->CaptionContent()->AdjustRect(p->HeaderArea(), text);
  const TPoint at = p->ClientToScreen({text.Left + 8, (text.Top + text.Bottom) / 2});
  EXPECT_NE(d.PixelAt(at.X, at.Y), 0xFFFF0000u);
  p->SetImageIndex(0);
  Pump();
  d.ComposeAll();
  EXPECT_EQ(d.PixelAt(at.X, at.Y), 0xFFFF0000u);
  // The list going away takes the image with it.
  delete images;
  EXPECT_EQ(p->Images(), nullptr);
}

// A stand-in manager: any component named "Manager".
class TFakeManager : public TComponent {
  KESTRANE_CLASS(TFakeManager, TComponent)
 public:
  using TComponent::TComponent;
};

TEST_F(DockSiteInsertTest, SitesBindToTheFormsOnlyManager) {
  TQZTManagerHooks saved = ManagerHooks();
  // Any TFakeManager now counts as a manager; the saved hooks are restored at the end.
  ManagerHooks().IsManager = [](TComponent* C) { return dynamic_cast<TFakeManager*>(C) != nullptr; };
  TQZTDockSite* b = NewSite("B", Bounds(500, 0, 300, 600));
  auto* m1 = new TFakeManager(Form);
  // With a single manager on the form, one call binds both sites to it.
  AutoAssignManager(m1);
  EXPECT_EQ(A->Manager(), m1);
  EXPECT_EQ(b->Manager(), m1);
  // With two managers on the form nobody binds.
  A->SetManager(nullptr);
  b->SetManager(nullptr);
  auto* m2 = new TFakeManager(Form);
  // With m1 and m2 both on the form, a call from either m1 or A binds neither site.
  AutoAssignManager(m1);
  AutoAssignManager(A);
  EXPECT_EQ(A->Manager(), nullptr);
  EXPECT_EQ(b->Manager(), nullptr);
  // A manager that goes is forgotten.
  delete m2;
  // Once m2 is gone only m1 is left, and a call from A binds A alone; B stays unbound.
  AutoAssignManager(A);
  EXPECT_EQ(A->Manager(), m1);
  EXPECT_EQ(b->Manager(), nullptr);
  // Freeing m1 clears A's reference to it.
  delete m1;
  EXPECT_EQ(A->Manager(), nullptr);
  ManagerHooks() = saved;
}

// A manager's element set in another style recolours the panels; leaving
// the manager brings the default style back.
TEST_F(DockSiteInsertTest, PanelColoursFollowTheManagersStyle) {
  TQZTManagerHooks saved = ManagerHooks();
  // A static local can be used by the captureless lambda below.
  static TQZTDockElems* dark = nullptr;
  // A second element set, built from a style looked up by name.
  dark = new TQZTDockElems(DockStyles()->GetByName(u"VS2012Dark"));
  ManagerHooks().Elems = [](TComponent*) { return dark; };
  TQZTDockPanel* p = NewPanel("P");
  A->DockControl(p, nullptr, alClient);
  const TColor light = p->Color();
  EXPECT_EQ(light, DockElemsOf(nullptr)->Panel()->DefaultColor());
  auto* m = new TFakeManager(Form);
  // Binding a manager makes the site use the hook's elements, so the panel and font colours switch
  // to that set's defaults.
  A->SetManager(m);
  EXPECT_EQ(p->Color(), dark->Panel()->DefaultColor());
  EXPECT_EQ(p->Font()->Color(), dark->Panel()->DefaultFontColor());
  EXPECT_NE(p->Color(), light);
  A->SetManager(nullptr);
  EXPECT_EQ(p->Color(), light);
  delete m;
  // The set is freed only after the site has left the manager and the manager is deleted.
  delete dark;
  dark = nullptr;
  ManagerHooks() = saved;
}

}  // namespace
}  // namespace kestrane::sitetest

/*
 * Checks TQZTCustomComponent's nested update counter and change notification, its component
 * interface, ownership and published properties. The fixture hooks OnChange to count notifications
 * and to check that the sender is the component itself, so each test reads fired to see whether an
 * EndUpdate notified.
 */
#include <gtest/gtest.h>

#include "core/QZTCustomComponent.h"
#include "platform/rtl/TypInfo.h"

namespace kestrane {
namespace {

class CustomComponent : public ::testing::Test {
 protected:
  void SetUp() override {
    comp.SetOnChange([this](TObject* Sender) {
      EXPECT_EQ(Sender, &comp);
      ++fired;
    });
  }
  TQZTCustomComponent comp{nullptr};
  int fired = 0;
};

// Only the outermost EndUpdate(true) notifies; the inner one just lowers the count from 2 to 1.
TEST_F(CustomComponent, NestedUpdatesNotifyOnceAtTheEnd) {
  comp.BeginUpdate();
  comp.BeginUpdate();
  EXPECT_TRUE(comp.IsUpdating());
  comp.EndUpdate(true);
  EXPECT_EQ(fired, 0);
  EXPECT_TRUE(comp.IsUpdating());
  comp.EndUpdate(true);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(comp.IsUpdating());
}

TEST_F(CustomComponent, EndUpdateEdges) {
  comp.BeginUpdate();
  comp.EndUpdate(false);  // back to 0 without notifying
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(comp.UpdateCount(), 0);
  comp.EndUpdate(true);  // unmatched: stays 0, still notifies
  EXPECT_EQ(comp.UpdateCount(), 0);
  EXPECT_EQ(fired, 1);
  comp.SetOnChange(nullptr);
  comp.BeginUpdate();
  comp.EndUpdate(true);  // no handler: nothing happens
  EXPECT_EQ(fired, 1);
}

// 65536 BeginUpdate calls wrap the count back to 0, so the component no longer reports itself as
// updating.
TEST_F(CustomComponent, CounterIsSixteenBits) {
  for (int i = 0; i < 65536; ++i) comp.BeginUpdate();
  EXPECT_EQ(comp.UpdateCount(), 0);
  EXPECT_FALSE(comp.IsUpdating());
}

TEST_F(CustomComponent, ImplementsTheComponentInterface) {
  IPtr<IQZTComponent> intf;
  ASSERT_TRUE(Supports(static_cast<TObject*>(&comp), intf));
  EXPECT_EQ(intf->getQZTPackage(), pkgCore);
  intf = nullptr;  // not counted: the component lives on
  EXPECT_EQ(comp.getQZTPackage(), pkgCore);
  IPtr<IQZTComponent> viaQuery;
  IInterface* base = &comp;
  ASSERT_TRUE(Supports(base, viaQuery));
  EXPECT_EQ(viaQuery.get(), static_cast<IQZTComponent*>(&comp));
  // An interface id the component does not implement is refused.
  EXPECT_FALSE(Supports(static_cast<TObject*>(&comp), TGUID::Parse("{00000000-0000-0000-0000-000000000001}")));
}

TEST_F(CustomComponent, OwnedLikeAnyComponent) {
  auto* owned = new TQZTCustomComponent(&comp);
  EXPECT_EQ(comp.ComponentCount(), 1);
  EXPECT_EQ(owned->Owner(), &comp);
  // Creating through the class metadata with an owner adds the new object to the owner's
  // components, as the count going from 1 to 2 shows.
  TObject* made = TQZTCustomComponent::StaticClass()->CreateInstance(&comp);
  EXPECT_EQ(comp.ComponentCount(), 2);
  EXPECT_TRUE(made->InheritsFrom(TComponent::StaticClass()));
}

TEST_F(CustomComponent, PublishesAboutAndOnChange) {
  SetStrProp(&comp, u"About", u"v1");
  EXPECT_EQ(comp.About(), u"v1");
  EXPECT_EQ(PropType(&comp, u"OnChange"), tkMethod);
  EXPECT_TRUE(GetPropInfo(&comp, u"OnChange")->MethodAssigned(&comp));
}

}  // namespace
}  // namespace kestrane

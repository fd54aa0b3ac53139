/*
 * Tests component ownership and its notices. An owner lists its components, destroys them newest
 * first and is told of each insert and remove. FreeNotification links components across owners in
 * both directions. Names must be identifiers and unique within an owner, ignoring case. The tests
 * also cover state flags, an interface that is not reference counted, and TPersistent::Assign
 * errors. TWatcher writes every notice and its own destruction into a shared log, so tests can
 * assert the order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/Classes.h"

namespace kestrane {
namespace {

// Records what it hears and when it dies.
class TWatcher : public TComponent {
  KESTRANE_CLASS(TWatcher, TComponent)
 public:
  explicit TWatcher(TComponent* AOwner, std::vector<std::string>* log = nullptr, const char* tag = "")
      : TComponent(AOwner), FLog(log), FTag(tag) {}
  ~TWatcher() override {
    // This runs before the TComponent destructor, so "destroy x" precedes anything logged during
    // the base teardown.
    if (FLog) FLog->push_back(std::string("destroy ") + FTag);
  }
  TComponent* FWatched = nullptr;

 protected:
  // The base handler runs first. A removal of the watched component clears FWatched, so the
  // watcher keeps no reference to a destroyed object. Entries read "tag +Name" or "tag -Name",
  // with "?" for an unnamed component.
  void Notification(TComponent* AComponent, TOperation AOperation) override {
    TComponent::Notification(AComponent, AOperation);
    if (AOperation == opRemove && AComponent == FWatched) FWatched = nullptr;
    if (FLog)
      FLog->push_back(
          std::string(FTag) + (AOperation == opInsert ? " +" : " -") +
          (AComponent->Name().empty() ? "?" : std::string(AComponent->Name().begin(), AComponent->Name().end())));
  }

 private:
  std::vector<std::string>* FLog;
  const char* FTag;
};

TEST(Component, OwnerDeletesOwnedNewestFirstAndIsToldOfInsertAndRemove) {
  std::vector<std::string> log;
  auto* owner = new TWatcher(nullptr, &log, "owner");
  auto* a = new TWatcher(owner, &log, "a");
  a->SetName(u"A");  // named after insertion: the insert notice shows "?"
  auto* b = new TWatcher(owner, &log, "b");
  EXPECT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(owner->Components(1), b);
  EXPECT_EQ(b->ComponentIndex(), 1);
  EXPECT_EQ(b->Owner(), owner);
  try {
    // Only indices 0 and 1 exist, so index 2 raises EListError with the index in the message.
    owner->Components(2);
    FAIL();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), u"List index out of bounds (2)");
  }
  log.clear();
  owner->Free();
  // The owner logs first, then b before a (newest first). No removal notices appear while the
  // owner tears down its list.
  EXPECT_EQ(log, (std::vector<std::string>{"destroy owner", "destroy b", "destroy a"}));
}

TEST(Component, DeletingAnOwnedComponentRemovesItAndTellsTheSiblings) {
  std::vector<std::string> log;
  TWatcher owner(nullptr, &log, "owner");
  auto* a = new TWatcher(&owner, &log, "a");
  auto* b = new TWatcher(&owner, &log, "b");
  b->SetName(u"B");
  log.clear();
  // Deleting an owned component directly takes it out of the owner's list. The log shows b's
  // destruction, then sibling a, then the owner.
  delete b;
  EXPECT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(owner.Components(0), a);
  // The owner passes the news to the remaining sibling before its own handler.
  EXPECT_EQ(log, (std::vector<std::string>{"destroy b", "a -B", "owner -B"}));
}

TEST(Component, FreeNotificationAcrossOwnersIsTwoWayAndCanBeRemoved) {
  TComponent ownerA(nullptr), ownerB(nullptr);
  auto* watcher = new TWatcher(&ownerA);
  auto* target = new TComponent(&ownerB);
  watcher->FWatched = target;
  // The two components have different owners, so only this call links them. It also sets
  // csFreeNotification on the target.
  target->FreeNotification(watcher);
  EXPECT_TRUE(target->ComponentState().Contains(csFreeNotification));
  delete target;
  EXPECT_EQ(watcher->FWatched, nullptr);

  // The other way: the watcher dies first, the target must not call it later.
  auto* target2 = new TComponent(&ownerB);
  auto* watcher2 = new TWatcher(&ownerA);
  target2->FreeNotification(watcher2);
  // Because the link is two-way, the watcher's destruction must drop it from target2.
  delete watcher2;
  delete target2;  // would touch the dead watcher if the link were kept

  auto* target3 = new TComponent(&ownerB);
  watcher->FWatched = target3;
  target3->FreeNotification(watcher);
  target3->RemoveFreeNotification(watcher);
  delete target3;
  // After RemoveFreeNotification no notice arrives, so FWatched still holds the stale pointer
  // value. It is only compared here, never dereferenced.
  EXPECT_EQ(watcher->FWatched, target3);  // not told any more
}

TEST(Component, NamesAreValidatedAndFoundIgnoringCase) {
  TComponent owner(nullptr);
  auto* a = new TComponent(&owner);
  auto* b = new TComponent(&owner);
  a->SetName(u"Button1");
  EXPECT_EQ(owner.FindComponent(u"bUTTON1"), a);
  EXPECT_EQ(owner.FindComponent(u""), nullptr);
  EXPECT_EQ(owner.FindComponent(u"Other"), nullptr);
  try {
    // The clash check ignores case. A failed SetName leaves the old (empty) name in place.
    b->SetName(u"BUTTON1");
    FAIL();
  } catch (const EComponentError& e) {
    EXPECT_EQ(e.Message(), u"A component named BUTTON1 already exists");
  }
  EXPECT_EQ(b->Name(), u"");
  a->SetName(u"BUTTON1");  // a new case of its own name is fine
  EXPECT_EQ(a->Name(), u"BUTTON1");
  // A name must start with a letter or underscore and contain only letters, digits and
  // underscores.
  for (const char16_t* bad : {u"1abc", u"a b", u"a-b", u" "}) EXPECT_THROW(b->SetName(bad), EComponentError);
  b->SetName(u"_x9");
  // An empty name is allowed and clears the name, which also empties the name path.
  b->SetName(u"");
  EXPECT_EQ(b->GetNamePath(), u"");
  // Moving a named component under an owner that has the name fails.
  TComponent other(nullptr);
  auto* c = new TComponent(&other);
  c->SetName(u"Button1");
  // The new owner's names are checked before the move, so on failure c stays with its old owner.
  EXPECT_THROW(owner.InsertComponent(c), EComponentError);
  EXPECT_EQ(c->Owner(), &other);
}

TEST(Component, StateLoadingAndDestroying) {
  struct TProbe : TComponent {
    using TComponent::TComponent;
    bool* FSawDestroying = nullptr;
    ~TProbe() override {
      // The flag is read inside the child's own destructor, so csDestroying must be set before
      // owned components are deleted.
      if (FSawDestroying) *FSawDestroying = ComponentState().Contains(csDestroying);
    }
  };
  auto* owner = new TComponent(nullptr);
  auto* child = new TProbe(owner);
  bool saw = false;
  child->FSawDestroying = &saw;
  child->SetComponentState({csLoading, csReading});
  // Loaded clears only csLoading; csReading remains.
  child->Loaded();
  EXPECT_EQ(child->ComponentState(), TComponentState{csReading});
  // Designing set on the owner propagates to the components it owns.
  owner->SetDesigning(true);
  EXPECT_TRUE(child->ComponentState().Contains(csDesigning));
  owner->Free();
  EXPECT_TRUE(saw);
}

TEST(Component, InterfaceIsNotCounted) {
  auto* c = new TComponent(nullptr);
  IPtr<IInterface> intf;
  ASSERT_TRUE(Supports(static_cast<TObject*>(c), intf));
  // Releasing the only interface reference leaves the component alive, so it must still be freed
  // explicitly.
  intf = nullptr;  // releasing does not delete the component
  EXPECT_EQ(c->ClassName(), u"TComponent");
  c->Free();
}

class TPoint3 : public TPersistent {
  KESTRANE_CLASS(TPoint3, TPersistent)
 public:
  int X = 0;
  // A TPoint3 source is copied field by field. Anything else goes to the base Assign, which raises
  // EConvertError naming both classes, with "nil" for a null source.
  void Assign(TPersistent* ASource) override {
    if (auto* p = dynamic_cast<TPoint3*>(ASource)) {
      X = p->X;
      return;
    }
    TPersistent::Assign(ASource);
  }
};

TEST(Persistent, AssignCopiesOrRaisesWithBothClassNames) {
  TPoint3 a, b;
  a.X = 5;
  b.Assign(&a);
  EXPECT_EQ(b.X, 5);
  TComponent c(nullptr);
  try {
    b.Assign(&c);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"Cannot assign a TComponent to a TPoint3");
  }
  try {
    b.Assign(nullptr);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"Cannot assign a nil to a TPoint3");
  }
}

}  // namespace
}  // namespace kestrane

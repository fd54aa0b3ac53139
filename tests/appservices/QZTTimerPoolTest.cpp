/*
 * Exercises TQZTTimerPool, which drives numbered timer items from one window timer running at the
 * base period given in SetUp. Ticks moves the fake desktop clock on by one period at a time. An
 * item fires each time its own tick count reaches its hit value, which is its interval divided by
 * the base period. The tests fix what adding, removing, enabling and resizing items does to
 * counters, phase and the running window timer, and where handler exceptions end up.
 */
#include "AppTestKit.h"
#include "appservices/QZTTimerPool.h"
#include "platform/vcl/Application.h"

namespace kestrane {
namespace {

class TimerPool : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // The second argument is the base period, 50. AddTimer accepts only positive whole multiples
    // of it.
    FPool = std::make_unique<TQZTTimerPool>(nullptr, 50);
  }
  void TearDown() override {
    FPool.reset();
    // Clears the handler some tests install, because it captures locals of a test that has
    // finished.
    Application()->SetOnException(nullptr);
    AppTest::TearDown();
  }
  // Runs n base periods, one tick each.
  void Ticks(int n) {
    // FTick rises only after Advance returns, so handlers run while it still holds the number of
    // finished ticks.
    for (int i = 0; i < n; ++i) {
      TDesktop::Instance().Advance(50);
      ++FTick;
    }
  }
  // A handler that notes the tick it ran in.
  TNotifyEvent Note(std::vector<int>& AInto) {
    // FTick + 1 is the tick in progress, so the first tick is recorded as 1.
    return [this, &AInto](TObject*) { AInto.push_back(FTick + 1); };
  }
  std::unique_ptr<TQZTTimerPool> FPool;
  int FTick = 0;
};

TEST_F(TimerPool, ItemsFireOnWholeMultiplesOfTheBasePeriod) {
  std::vector<int> every, third;
  FPool->AddTimer(1, 50, Note(every));
  FPool->AddTimer(2, 150, Note(third));
  // 50/50 = 1 and 150/50 = 3, so the second item fires on ticks 3, 6 and 9.
  EXPECT_EQ(FPool->GetTimer(1)->HitValue(), 1);
  EXPECT_EQ(FPool->GetTimer(2)->HitValue(), 3);
  EXPECT_TRUE(FPool->Active());
  Ticks(9);
  EXPECT_EQ(every, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(third, (std::vector<int>{3, 6, 9}));
  EXPECT_EQ(FPool->GetTimer(2)->Counter(), 3);
}

TEST_F(TimerPool, RefusedRequestsLeaveThePoolUnchanged) {
  FPool->AddTimer(7, 100, nullptr);
  // A duplicate ID raises a plain Exception, not EOutOfResources, and the pool keeps only its
  // first item.
  try {
    FPool->AddTimer(7, 100, nullptr);
    FAIL();
  } catch (const EOutOfResources&) {
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"List index out of bounds (%d)");
  }
  // Zero and every non-multiple of 50 get the same refusal.
  for (Word interval : {0, 25, 75, 120}) {
    try {
      FPool->AddTimer(8, interval, nullptr);
      FAIL() << interval;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), u"Interval not compatible with MinInterval property!");
    }
  }
  EXPECT_EQ(FPool->Count(), 1);
  EXPECT_EQ(FPool->IndexOf(8), -1);
  EXPECT_EQ(FPool->GetTimer(8), nullptr);
}

TEST_F(TimerPool, CallCountsDisableAndReEnablingStartsOver) {
  std::vector<int> fired;
  // Call count 3 with Enabled true: the item fires on ticks 1 to 3 and then disables itself.
  FPool->AddTimerExt(1, 50, 3, true, Note(fired));
  Ticks(5);
  TQZTTimerItem* item = FPool->GetTimer(1);
  EXPECT_EQ(fired.size(), 3u);
  EXPECT_FALSE(item->Enabled());
  EXPECT_EQ(item->Counter(), 3);
  EXPECT_EQ(FPool->ActiveTimers(), 0);
  EXPECT_TRUE(FPool->Active()) << "items that run out do not stop the window timer";
  // Re-enabling resets Counter and so grants three more calls.
  item->SetEnabled(true);
  EXPECT_EQ(item->Counter(), 0);
  Ticks(5);
  EXPECT_EQ(fired.size(), 6u);

  // A call count of 0 disables the item and refuses re-enabling. A negative count is stored as -1,
  // after which enabling works.
  item->SetCallCount(0);
  EXPECT_FALSE(item->Enabled());
  item->SetEnabled(true);
  EXPECT_FALSE(item->Enabled()) << "refused while CallCount is 0";
  item->SetCallCount(-7);
  EXPECT_EQ(item->CallCount(), -1);
  item->SetEnabled(true);
  EXPECT_TRUE(item->Enabled());

  FPool->AddTimerExt(2, 50, 0, true, nullptr);
  EXPECT_FALSE(FPool->GetTimer(2)->Enabled()) << "CallCount 0 wins over Enabled";
}

TEST_F(TimerPool, ItemIntervalsChangeOnlyToMultiples) {
  FPool->AddTimer(1, 100, nullptr);
  TQZTTimerItem* item = FPool->GetTimer(1);
  // 130 is not a multiple of 50 and is ignored. 200 gives 200/50 = 4. 0 falls back to the base
  // period, giving hit value 1.
  item->SetInterval(130);
  EXPECT_EQ(item->Interval(), 100);
  item->SetInterval(200);
  EXPECT_EQ(item->HitValue(), 4);
  item->SetInterval(0);
  EXPECT_EQ(item->Interval(), 50);
  EXPECT_EQ(item->HitValue(), 1);
}

TEST_F(TimerPool, RemovingAnItemDuringATickSkipsTheNextOne) {
  std::vector<int> a, b, c;
  // Item 1 removes itself during tick 2, while FTick is still 1.
  FPool->AddTimer(1, 50, [&](TObject*) {
    a.push_back(FTick + 1);
    if (FTick == 1) FPool->RemoveTimer(1);
  });
  FPool->AddTimer(2, 50, Note(b));
  FPool->AddTimer(3, 50, Note(c));
  Ticks(3);
  EXPECT_EQ(a, (std::vector<int>{1, 2}));
  EXPECT_EQ(b, (std::vector<int>{1, 3})) << "the walk moved past the item after the removed one";
  EXPECT_EQ(c, (std::vector<int>{1, 2, 3}));
  // An unknown ID is ignored.
  FPool->RemoveTimer(99);
  EXPECT_EQ(FPool->Count(), 2);
  FPool->RemoveTimer(2);
  FPool->RemoveTimer(3);
  EXPECT_FALSE(FPool->Active()) << "the last removal stops the window timer";
}

TEST_F(TimerPool, AddingATimerResetsThePhase) {
  std::vector<int> fired;
  FPool->AddTimer(1, 200, Note(fired));
  Ticks(6);
  EXPECT_EQ(fired, (std::vector<int>{4}));
  // Adding an item restarts the count of existing ones. After tick 6 the 200 item fires four ticks
  // later, at 10 and 14, not at 8 and 12.
  FPool->AddTimer(2, 50, nullptr);
  Ticks(8);
  EXPECT_EQ(fired, (std::vector<int>{4, 10, 14})) << "four ticks after the restart after tick 6";
}

TEST_F(TimerPool, MinIntervalChangesOnlyWhileLoading) {
  // Outside csLoading, SetMinInterval is ignored. A pool built without the argument starts at
  // 1000.
  FPool->SetMinInterval(100);
  EXPECT_EQ(FPool->MinInterval(), 50);
  TQZTTimerPool fresh(nullptr);
  EXPECT_EQ(fresh.MinInterval(), 1000);
  fresh.SetComponentState(TComponentState{csLoading});
  fresh.SetMinInterval(250);
  EXPECT_EQ(fresh.MinInterval(), 250);
}

TEST_F(TimerPool, ExceptionsGoToTheApplicationAndThePoolGoesOn) {
  std::vector<UnicodeString> seen;
  TObject* sender = nullptr;
  Application()->SetOnException([&](TObject* s, Exception* e) {
    sender = s;
    seen.push_back(e->Message());
  });
  std::vector<int> after;
  FPool->AddTimer(1, 50, [&](TObject*) {
    // Item 1 throws on ticks 1 and 2. Item 2 is due on ticks 2 and 4 but runs only on tick 4,
    // because the exception ended tick 2 first. Item 1's Counter still reaches 4, so failing ticks
    // are counted too.
    if (FTick < 2) throw EConvertError(u"bad tick");
  });
  FPool->AddTimer(2, 100, Note(after));
  Ticks(4);
  EXPECT_EQ(seen, (std::vector<UnicodeString>{u"bad tick", u"bad tick"}));
  EXPECT_EQ(sender, FPool.get());
  EXPECT_EQ(after.size(), 1u) << "the ticks that raised ended early; later ones ran whole";
  EXPECT_EQ(FPool->GetTimer(1)->Counter(), 4);
}

TEST_F(TimerPool, ThePoolEventServesItemsWithoutHandler) {
  std::vector<std::pair<Word, Integer>> calls;
  // Items without a handler call OnTimer with their ID and Counter; interval 100 over four ticks
  // gives counters 1 and 2.
  FPool->SetOnTimer([&](TObject* sender, Word ident, Integer counter) {
    EXPECT_EQ(sender, FPool.get());
    calls.emplace_back(ident, counter);
  });
  EXPECT_TRUE(FPool->HasTimerProc());
  FPool->AddTimer(5, 100, nullptr);
  Ticks(4);
  EXPECT_EQ(calls, (std::vector<std::pair<Word, Integer>>{{5, 1}, {5, 2}}));
}

TEST_F(TimerPool, ItemsNeedOwnerAndList) {
  TQZTTimerList list;
  try {
    TQZTTimerItem item(nullptr, 1, &list);
    FAIL();
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), u"TQZTTimerItem: Invalid Owner or List");
  }
  EXPECT_THROW(TQZTTimerItem(FPool.get(), 1, nullptr), EInvalidOperation);
  TQZTTimerItem item(FPool.get(), 1, &list);
  // A directly built item defaults to interval 1000, hit value 1000/50 = 20 and call count -1.
  EXPECT_EQ(item.HitValue(), 20);
  EXPECT_EQ(item.Interval(), 1000);
  EXPECT_EQ(item.CallCount(), -1);
}

TEST_F(TimerPool, AWindowLostWithTheDesktopIsMadeAgain) {
  int fired = 0;
  FPool->AddTimer(1, 50, [&](TObject*) { ++fired; });
  // Reset drops the pool's window; the next AddTimer makes it again, so item 1 fires on both later
  // ticks.
  TDesktop::Instance().Reset();
  FPool->AddTimer(2, 50, nullptr);
  Ticks(2);
  EXPECT_EQ(fired, 2);
}

TEST_F(TimerPool, ClearingStopsEverything) {
  int fired = 0;
  FPool->AddTimer(1, 50, [&](TObject*) { ++fired; });
  FPool->AddTimer(2, 50, [&](TObject*) { ++fired; });
  // ClearTimers removes every item and stops the window timer, so no handler runs afterwards.
  FPool->ClearTimers();
  EXPECT_EQ(FPool->Count(), 0);
  EXPECT_FALSE(FPool->Active());
  Ticks(3);
  EXPECT_EQ(fired, 0);
}

}  // namespace
}  // namespace kestrane

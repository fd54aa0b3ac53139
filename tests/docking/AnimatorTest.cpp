/*
 * Tests TAnimator, which runs timed animations on one shared utility timer window, and TZOrderer,
 * which restacks the windows registered with it by kind and acceptance. Each ReStart draws its
 * first frame at once. After that, each 10 ms tick of the desktop clock calls every live
 * animation's callback with its id, and an animation is removed once its duration has passed. The
 * timer window is destroyed when no animation is left. Errors thrown by callbacks go to the
 * application's handler, and both fixtures reset process state so each test sees fresh shared
 * instances.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "docking/Animator.h"
#include "platform/rtl/ProcessState.h"
#include "platform/win/Desktop.h"

namespace kestrane {
namespace {

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProcessState(); }
  void TearDown() override {
    // Discards any error a test left with the application, so it cannot show up in a later test.
    TakeUnhandledApplicationException();
    ResetProcessState();
  }
  // Moves the desktop clock forward by ms and fires every timer that falls due on the way.
  void Advance(Integer ms) { TDesktop::Instance().Advance(ms); }
};

TEST_F(AnimatorTest, ZeroDurationJumpsToTheEndInOneCall) {
  TAnimator a;
  std::vector<double> seen;
  Integer id = -1;
  // With zero duration the only frame is the last one: value 1.0, then the id is gone and no timer
  // window is made.
  a.ReStart(0, id, [&](Integer i) { seen.push_back(a.Value(i)); });
  EXPECT_EQ(seen, (std::vector<double>{1.0}));
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(a.TimerWindow(), 0u);
  EXPECT_FALSE(a.IsExists(id));
}

TEST_F(AnimatorTest, HundredMillisecondsTakeElevenSteps) {
  TAnimator a;
  std::vector<double> seen;
  Integer id = 0;
  a.ReStart(100, id, [&](Integer i) { seen.push_back(a.Value(i)); });
  EXPECT_EQ(seen, (std::vector<double>{0.0}));  // the first frame is drawn at once
  HWND timer = a.TimerWindow();
  ASSERT_NE(timer, 0u);
  EXPECT_TRUE(IsWindow(timer));
  // A utility window: not on the desktop.
  for (HWND h : GetTopLevelWindows()) EXPECT_NE(h, timer);
  // Ticks at 10 to 90 ms plus the immediate frame give 10 values; the 100 ms tick gives the 11th,
  // 1.0, and ends the animation.
  Advance(95);
  EXPECT_EQ(seen.size(), 10u);
  EXPECT_TRUE(a.IsExists(id));
  Advance(5);
  ASSERT_EQ(seen.size(), 11u);
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_DOUBLE_EQ(seen[i], double(i) / 10) << i;
  EXPECT_FALSE(a.IsExists(id));
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(a.TimerWindow(), 0u);
  EXPECT_FALSE(IsWindow(timer));
  // A finished animation gets no more frames even as time goes on.
  Advance(100);
  EXPECT_EQ(seen.size(), 11u);
  // The next start makes a new timer window; ids are never reused.
  Integer old = id;
  a.ReStart(20, id, [](Integer) {});
  EXPECT_GT(id, old);
  EXPECT_NE(a.TimerWindow(), 0u);
  EXPECT_NE(a.TimerWindow(), timer);
}

TEST_F(AnimatorTest, RangedValuesAndEasing) {
  TAnimator a;
  Integer id = 0;
  a.ReStart(100, id, [](Integer) {});
  Advance(50);
  ASSERT_DOUBLE_EQ(a.Value(id), 0.5);
  // At 0.5 the cubic curve gives 0.125, so the value is 12.5, which rounds to the even 12; sqrt
  // gives 0.707, so 71.
  EXPECT_EQ(a.RangedVal(id, 0, 100, akCubic), 12);  // 12.5, halves to even
  EXPECT_EQ(a.RangedVal(id, 0, 100, akSqrt), 71);
  EXPECT_EQ(a.RangedVal(id, 0, 100, akSquare), 25);
  EXPECT_EQ(a.RangedVal(id, 0, 100, akLinear), 50);
  EXPECT_EQ(a.RangedVal(id, 100, 0, akLinear), 50);
  EXPECT_DOUBLE_EQ(a.RangedVal(id, 0.0, 1.0, akCubic), 0.125);
  // Each coordinate is interpolated on its own: Top 0 to 5 gives 2.5, which becomes 2; Right 10 to
  // 11 gives 10.5, which becomes 10; Bottom 10 to 15 gives 12.5, which becomes 12.
  EXPECT_EQ(a.RangedVal(id, TRect{0, 0, 10, 10}, TRect{100, 5, 11, 15}, akLinear), (TRect{50, 2, 10, 12}));
  EXPECT_EQ(a.RangedVal(id, TPoint{0, 1}, TPoint{-3, 4}, akLinear), (TPoint{-2, 2}));  // -1.5 and 2.5 to even
  // What is not live reads as complete.
  EXPECT_DOUBLE_EQ(a.Value(9999), 1.0);
  EXPECT_EQ(a.RangedVal(9999, 0, 100, akSqrt), 100);
  EXPECT_FALSE(a.IsExists(-1));
  // Cancelling an id that is not live does nothing, so the one real animation is still counted.
  a.Cancel(-1);
  a.Cancel(9999);
  EXPECT_EQ(a.Count(), 1);
  EXPECT_DOUBLE_EQ(TAnimator::ApplyKind(akSqrt, 0.25), 0.5);
}

TEST_F(AnimatorTest, RestartCancelsTheOwnersPreviousAnimationAndOneTimerServesAll) {
  TAnimator a;
  int first = 0, second = 0, other = 0;
  Integer id = -1, id2 = -1;
  a.ReStart(100, id, [&](Integer) { ++first; });
  Integer firstId = id;
  a.ReStart(50, id2, [&](Integer) { ++other; });
  HWND timer = a.TimerWindow();
  // Passing the same id variable cancels the animation it held; the first callback keeps only its
  // immediate frame.
  a.ReStart(30, id, [&](Integer) { ++second; });
  EXPECT_FALSE(a.IsExists(firstId));
  EXPECT_EQ(a.Count(), 2);
  EXPECT_EQ(a.TimerWindow(), timer);
  Advance(30);
  EXPECT_EQ(first, 1);
  // 30 ms is the immediate frame plus ticks at 10, 20 and 30, so 4 frames; the 50 ms one reaches
  // 6, after which the timer window goes.
  EXPECT_EQ(second, 4);
  EXPECT_EQ(a.TimerWindow(), timer);
  Advance(20);
  EXPECT_EQ(other, 6);
  EXPECT_EQ(a.TimerWindow(), 0u);
}

TEST_F(AnimatorTest, CallbacksMayCancelAndErrorsGoToTheApplication) {
  TAnimator a;
  Integer self = -1, victim = -1, later = -1;
  int victimSteps = 0, laterSteps = 0;
  a.ReStart(100, victim, [&](Integer) { ++victimSteps; });
  a.ReStart(100, self, [&](Integer i) {
    if (a.Value(i) >= 0.3) {
      a.Cancel(i);
      a.Cancel(victim);
    }
  });
  Advance(30);
  EXPECT_FALSE(a.IsExists(self));
  EXPECT_FALSE(a.IsExists(victim));
  // The victim was started first, so at 30 ms it steps before self cancels it: the immediate frame
  // plus three ticks.
  EXPECT_EQ(victimSteps, 4);
  EXPECT_EQ(a.TimerWindow(), 0u);

  // An error in a tick is handed on; the rest of that tick is skipped, the timer stays.
  Integer bad = -1;
  bool raise = false;
  a.ReStart(100, bad, [&](Integer) {
    if (raise) throw std::runtime_error("step failed");
  });
  a.ReStart(100, later, [&](Integer) { ++laterSteps; });
  raise = true;
  // bad steps before later in each tick, so its throw at 10 ms stops later from stepping in that
  // tick.
  Advance(10);
  EXPECT_TRUE(TakeUnhandledApplicationException() != nullptr);
  EXPECT_EQ(laterSteps, 1);  // only its first frame
  EXPECT_NE(a.TimerWindow(), 0u);
  raise = false;
  Advance(10);
  EXPECT_EQ(laterSteps, 2);
  a.Cancel(later);

  // An animation whose last step raises is still removed, and the timer goes.
  raise = true;
  // Ticks at 30 to 100 ms all throw; the one at 100 ms is bad's last step and still removes it.
  Advance(80);
  EXPECT_TRUE(TakeUnhandledApplicationException() != nullptr);
  EXPECT_FALSE(a.IsExists(bad));
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(a.TimerWindow(), 0u);
  // A zero-length animation whose only step raises leaves nothing behind either.
  Integer z = -1;
  // With no timer, the only frame runs inside ReStart, so its error reaches the caller directly
  // and is not handed to the application.
  EXPECT_THROW(a.ReStart(0, z, [](Integer) { throw std::runtime_error("x"); }), std::runtime_error);
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(a.TimerWindow(), 0u);
}

TEST_F(AnimatorTest, HandlerInstalledByTheApplicationReceivesTheError) {
  TAnimator a;
  std::vector<std::string> errors;
  SetApplicationExceptionHandler([&](std::exception_ptr e) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& x) {
      errors.push_back(x.what());
    }
  });
  Integer id = -1;
  int n = 0;
  a.ReStart(20, id, [&](Integer) {
    // The immediate frame makes n 1 and the 10 ms tick throws at n 2; the 20 ms tick still runs (n
    // 3), so one error is handled without ending the animation.
    if (++n == 2) throw std::runtime_error("once");
  });
  Advance(30);
  EXPECT_EQ(errors, (std::vector<std::string>{"once"}));
  EXPECT_EQ(n, 3);
  // Clears the handler so the captured locals are not called by later tests.
  SetApplicationExceptionHandler(nullptr);
}

TEST_F(AnimatorTest, ProcessWideInstancesExist) {
  EXPECT_EQ(&Animator(), &Animator());
  EXPECT_EQ(&ZOrderer(), &ZOrderer());
  EXPECT_EQ(Animator().ClassName(), u"TAnimator");
}

TEST_F(AnimatorTest, AProcessResetStopsEveryAnimationAndForgetsTheKeptWindows) {
  Integer id = -1;
  int steps = 0;
  Animator().ReStart(100, id, [&](Integer) { ++steps; });
  ASSERT_EQ(Animator().Count(), 1);
  // The reset cancels the live animation and destroys its timer, so advancing the clock later
  // gives no further steps.
  ResetProcessState();
  EXPECT_EQ(Animator().Count(), 0);
  EXPECT_EQ(Animator().TimerWindow(), 0u);
  Advance(200);
  EXPECT_EQ(steps, 1);  // only the first frame, drawn at the start
  const std::vector<UnicodeString> names = ProcessStateNames();
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[0], u"Docking/Animator");
  // Other docking entries may sort between the two.
  auto z = std::find(names.begin(), names.end(), u"Docking/ZOrderer");
  ASSERT_NE(z, names.end());
  for (auto it = names.begin(); it != z; ++it) EXPECT_EQ(it->rfind(u"Docking/", 0), 0u);
}

// --- Z-order keeper -----------------------------------------------------------------------

struct FakeWindow : TZOrderWindow {
  // Implements TZOrderWindow from plain fields, so a test can change Accepted between restacks.
  FakeWindow(HWND h, TZOrderKind k, bool accepted = false) : Handle(h), Kind(k), Accepted(accepted) {}
  HWND ZOrderHandle() const override { return Handle; }
  TZOrderKind ZOrderKind() const override { return Kind; }
  bool ZOrderAccepted() const override { return Accepted; }
  HWND Handle;
  TZOrderKind Kind;
  bool Accepted;
};

class ZOrdererTest : public AnimatorTest {
 protected:
  void SetUp() override {
    AnimatorTest::SetUp();
    WNDCLASSW wc;
    wc.lpszClassName = u"Z";
    // Records every window that gets WM_WINDOWPOSCHANGING, which shows which windows the orderer
    // actually moves.
    wc.lpfnWndProc = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m == WM_WINDOWPOSCHANGING) Moved.push_back(h);
      return DefWindowProcW(h, m, w, l);
    };
    RegisterClassW(wc);
  }
  // Each call creates a visible 10x10 popup of class Z; ex lets a test make it topmost.
  HWND Make(DWORD ex = 0) { return CreateWindowExW(ex, u"Z", u"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0); }
  std::vector<HWND> Moved;
};

TEST_F(ZOrdererTest, GuidesThenAcceptedThenOtherPreviewsAtTheTop) {
  HWND form = Make();
  HWND pinned = Make(WS_EX_TOPMOST);
  HWND p1 = Make(), g1 = Make(), p2 = Make(), g2 = Make();
  HWND plain = Make();
  FakeWindow ff(form, zkOther), fp1(p1, zkDockingRect, false), fg1(g1, zkHotSpot), fp2(p2, zkDockingRect, true),
      fg2(g2, zkHotSpot), unmade(0, zkHotSpot);
  TZOrderer z;
  for (TZOrderWindow* w : std::initializer_list<TZOrderWindow*>{&ff, &fp1, &fg1, &unmade, &fp2, &fg2}) z.AddWindow(w);
  Moved.clear();
  z.UpdateZOrder();
  // Hot spots come first, then accepted previews, then the others; zkOther windows and those with
  // handle 0 are skipped.
  EXPECT_EQ(Moved, (std::vector<HWND>{g1, g2, p2, p1}));  // the form and the window without a handle stay
  EXPECT_EQ(GetTopLevelWindows(), (std::vector<HWND>{g1, g2, p2, p1, pinned, plain, form}));
  for (HWND h : {g1, g2, p1, p2}) EXPECT_TRUE(GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(GetActiveWindow(), plain);  // restacking never activates

  // Acceptance changes the order of the previews; removed windows are left alone.
  fp1.Accepted = true;
  fp2.Accepted = false;
  // The removed hot spot is no longer moved, so the restacked windows end above it.
  z.RemoveWindow(&fg1);
  z.UpdateZOrder();
  std::vector<HWND> order = GetTopLevelWindows();
  order.resize(4);
  EXPECT_EQ(order, (std::vector<HWND>{g2, p1, p2, g1}));
  // Six were added and one removed; the window with no handle still counts.
  EXPECT_EQ(z.Count(), 5);
}

TEST_F(ZOrdererTest, NothingToRestackMovesNothing) {
  HWND form = Make();
  FakeWindow ff(form, zkOther);
  TZOrderer z;
  z.AddWindow(&ff);
  Moved.clear();
  // Neither an orderer with only zkOther windows nor an empty one sends any move message.
  z.UpdateZOrder();
  TZOrderer empty;
  empty.UpdateZOrder();
  EXPECT_TRUE(Moved.empty());
}

}  // namespace
}  // namespace kestrane

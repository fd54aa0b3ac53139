/*
 * Serves many logical timers from one window timer on a hidden window. Each WM_TIMER runs Tick,
 * which fires every enabled item whose HitValue divides the tick counter FPCounter. HitValue is
 * the item's Interval divided by MinInterval. An item's Timer counts its firings, disables the
 * item when the count reaches CallCount, and calls either the item's own handler or the pool's
 * OnTimer. Adding a timer restarts the window timer and its tick count. The window timer stops
 * when the list empties or ClearTimers runs.
 */
#include "appservices/QZTTimerPool.h"

#include "core/QZTRTLConst.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/Application.h"
#include "platform/win/Windows.h"

namespace kestrane {

namespace {
// Counters wrap to 0 instead of going negative.
Integer NextCount(Integer AValue) {
  // Adds in unsigned arithmetic, so MaxInt plus one wraps to a negative value instead of
  // overflowing; that value then becomes 0.
  const Integer next = static_cast<Integer>(static_cast<uint32_t>(AValue) + 1u);
  return next < 0 ? 0 : next;
}
}  // namespace

// ---------------------------------------------------------------------------
// TQZTTimerItem

TQZTTimerItem::TQZTTimerItem(TQZTTimerPool* AOwner, Word AIdent, TQZTTimerList* AList)
    : FIdent(AIdent), FList(AList), FOwner(AOwner) {
  if (!AOwner || !AList) throw EInvalidOperation(ClassName() + u": Invalid Owner or List");
  // The period in ticks for the default Interval of 1000: a MinInterval of 250 gives 4.
  FInternal = AOwner->MinInterval() ? 1000 / AOwner->MinInterval() : 0;
}

TQZTTimerItem::~TQZTTimerItem() {
  FEnabled = false;
  FOnTimer = nullptr;
}

void TQZTTimerItem::SetCallCount(Integer AValue) {
  if (AValue == FCallCount) return;
  // Values below -1 become -1, which means unlimited; 0 also disables the item.
  FCallCount = AValue < -1 ? -1 : AValue;
  if (FCallCount == 0) SetEnabled(false);
}

void TQZTTimerItem::SetEnabled(bool AValue) {
  if (AValue == FEnabled) return;
  // A timer with no calls left cannot be switched on.
  if (AValue && FCallCount == 0) return;
  FEnabled = AValue;
  FCounter = 0;
}

void TQZTTimerItem::SetInterval(Word AValue) {
  if (AValue == FInterval) return;
  const Word base = FOwner->MinInterval();
  // With a base of 250, a value of 750 becomes 3 ticks and 600 is ignored.
  if (base == 0 || AValue % base != 0) return;
  if (AValue == 0) AValue = base;
  FInternal = AValue / base;
  FInterval = AValue;
  FCounter = 0;
}

void TQZTTimerItem::Timer() {
  if (!FEnabled) return;
  FCounter = NextCount(FCounter);
  // Runs out: disabled, keeping its count (the setter would reset it).
  if (FCounter == FCallCount) FEnabled = false;
  // Copies: the handler may remove this very item.
  if (FOnTimer) {
    TNotifyEvent handler = FOnTimer;
    handler(FOwner);
  } else if (FOwner->FOnTimerEvent) {
    TQZTTimerPoolEvent handler = FOwner->FOnTimerEvent;
    handler(FOwner, FIdent, FCounter);
  }
}

// ---------------------------------------------------------------------------
// TQZTTimerPool

TQZTTimerPool::TQZTTimerPool(TComponent* AOwner) : TQZTCustomComponent(AOwner) {}

TQZTTimerPool::TQZTTimerPool(TComponent* AOwner, TQZTTimerInterval AMinInterval) : TQZTCustomComponent(AOwner) {
  if (AMinInterval > 0) FInterval = AMinInterval;
}

TQZTTimerPool::~TQZTTimerPool() {
  ClearTimers();
  if (FHWND) DeallocateHWnd(FHWND);
  FHWND = 0;
}

void TQZTTimerPool::SetMinInterval(TQZTTimerInterval AValue) {
  const TComponentState state = ComponentState();
  // Existing items keep the HitValue they were given under the old base.
  if (AValue == 0 || !(state.Contains(csLoading) || state.Contains(csDesigning))) return;
  FInterval = AValue;
}

Integer TQZTTimerPool::ActiveTimers() const {
  Integer n = 0;
  for (const auto& item : FList)
    if (item->Enabled()) ++n;
  return n;
}

Integer TQZTTimerPool::AddTimer(Word Ident, Word Interval, TNotifyEvent CallProc) {
  // Both checks run before the item is made, so a failing call adds nothing.
  if (!FList.empty() && IndexOf(Ident) >= 0) throw Exception(u"List index out of bounds (%d)");
  if (Interval % FInterval != 0 || Interval < FInterval) throw Exception(QZTLoadResString(SQZTIntervalNotCompatible));
  FList.push_back(std::make_unique<TQZTTimerItem>(this, Ident, &FList));
  TQZTTimerItem* item = FList.back().get();
  const Integer index = Count() - 1;
  item->SetInterval(Interval);
  item->SetOnTimer(std::move(CallProc));
  // The restart sets the tick counter back, so every item's phase starts again from this call.
  UpdateTimer(true);
  return index;
}

Integer TQZTTimerPool::AddTimerExt(Word Ident, Word Interval, Integer CallCount, bool Enabled, TNotifyEvent CallProc) {
  const Integer index = AddTimer(Ident, Interval, std::move(CallProc));
  if (index != -1) {
    TQZTTimerItem* item = Items(index);
    // CallCount is set first, so Enabled true is refused when CallCount is 0.
    item->SetCallCount(CallCount);
    item->SetEnabled(Enabled);
  }
  return index;
}

void TQZTTimerPool::RemoveTimer(Word Ident) {
  // Tick returns at once while FUpdate is above 0.
  FUpdate = 1;
  const Integer index = IndexOf(Ident);
  if (index >= 0) {
    TQZTTimerItem* item = Items(index);
    item->SetEnabled(false);
    item->SetOnTimer(nullptr);
    FList.erase(FList.begin() + index);
    // While items are still listed, the window timer keeps running, even if none of them is
    // enabled.
    if (FList.empty()) UpdateTimer(false);
  }
  FUpdate = 0;
}

void TQZTTimerPool::ClearTimers() {
  // The window timer stops before the items are destroyed.
  UpdateTimer(false);
  while (!FList.empty()) FList.pop_back();
}

TQZTTimerItem* TQZTTimerPool::GetTimer(Word Ident) const {
  const Integer index = IndexOf(Ident);
  return index < 0 ? nullptr : Items(index);
}

Integer TQZTTimerPool::IndexOf(Word Ident) const {
  for (size_t i = 0; i < FList.size(); ++i)
    if (FList[i]->Ident() == Ident) return static_cast<Integer>(i);
  return -1;
}

void TQZTTimerPool::UpdateTimer(bool AEnable) {
  if (ComponentState().Contains(csDesigning)) return;
  // A window lost with a reset of the window system is made again.
  if (AEnable && (!FHWND || !IsWindow(FHWND))) FHWND = AllocateHWnd([this](TMessage& Message) { WndProc(Message); });
  FActive = false;
  if (FHWND) KillTimer(FHWND, 1);
  // The timer is started only while at least one item is enabled; ID 1 is the only ID used.
  if (AEnable && ActiveTimers() > 0) {
    if (SetTimer(FHWND, 1, FInterval) == 0) throw EOutOfResources(u"Not enough timers available");
    // Counting restarts at 1, so an item with HitValue 3 fires on ticks 3, 6 and 9: the first
    // firing comes 3 MinIntervals after the restart.
    FPCounter = 1;
    FActive = true;
  }
}

void TQZTTimerPool::WndProc(TMessage& Message) {
  if (Message.Msg != WM_TIMER) {
    Message.Result = DefWindowProcW(FHWND, Message.Msg, Message.WParam, Message.LParam);
    return;
  }
  // A tick nested inside a handler that pumps messages is dropped.
  if (FFLag) return;
  FFLag = true;
  try {
    Tick();
  } catch (...) {
    // Cleared before the exception is handed on, so later ticks run again.
    FFLag = false;
    Application()->HandleException(this, std::current_exception());
    return;
  }
  FFLag = false;
}

void TQZTTimerPool::Tick() {
  if (FUpdate > 0) return;
  for (size_t i = 0; i < FList.size(); ++i) {
    TQZTTimerItem* item = FList[i].get();
    if (item->Enabled() && item->HitValue() > 0 && FPCounter % item->HitValue() == 0) item->Timer();
  }
  FPCounter = NextCount(FPCounter);
}

// The published default of 1000 matches the initializer of FInterval.
KESTRANE_PUBLISH(TQZTTimerPool,
                 Prop(u"MinInterval", &TQZTTimerPool::MinInterval, &TQZTTimerPool::SetMinInterval).Default(1000),
                 Prop(u"OnTimer", &TQZTTimerPool::OnTimer, &TQZTTimerPool::SetOnTimer))

}  // namespace kestrane

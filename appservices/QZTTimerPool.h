#pragma once
// Any number of logical timers served from one window timer of a hidden
// window. Each logical timer fires at a whole multiple of the pool's base
// period MinInterval, counted in ticks from the last restart of the window
// timer (every AddTimer restarts it).

#include <functional>
#include <memory>
#include <vector>

#include "core/QZTCustomComponent.h"
#include "platform/win/WinTypes.h"

namespace kestrane {

// Milliseconds, 1 .. 65535.
using TQZTTimerInterval = Word;
using TQZTTimerPoolEvent = std::function<void(TObject* Sender, Word Ident, Integer Counter)>;

class TQZTTimerPool;
class TQZTTimerItem;
using TQZTTimerList = std::vector<std::unique_ptr<TQZTTimerItem>>;

class TQZTTimerItem : public TObject {
  KESTRANE_CLASS(TQZTTimerItem, TObject)

 public:
  // EInvalidOperation "<class name>: Invalid Owner or List" without owner or list.
  TQZTTimerItem(TQZTTimerPool* AOwner, Word AIdent, TQZTTimerList* AList);
  ~TQZTTimerItem() override;

  // -1 unlimited, N > 0 fires N times, 0 disabled.
  Integer CallCount() const { return FCallCount; }
  void SetCallCount(Integer AValue);
  // Times fired since the last reset.
  Integer Counter() const { return FCounter; }
  bool Enabled() const { return FEnabled; }
  // True is refused while CallCount is 0; a change resets Counter.
  void SetEnabled(bool AValue);
  Word Ident() const { return FIdent; }
  Word Interval() const { return FInterval; }
  // Ignored unless a multiple of MinInterval; 0 means MinInterval.
  void SetInterval(Word AValue);
  // The period in ticks.
  Integer HitValue() const { return FInternal; }
  const TNotifyEvent& OnTimer() const { return FOnTimer; }
  void SetOnTimer(TNotifyEvent AValue) { FOnTimer = std::move(AValue); }

  // One firing (only while enabled).
  void Timer();
  TQZTTimerPool* Owner() const { return FOwner; }
  // The owning pool's list.
  TQZTTimerList* List() const { return FList; }

 private:
  Integer FCallCount = -1;
  Integer FCounter = 0;
  bool FEnabled = true;
  Word FIdent;
  Word FInterval = 1000;
  Integer FInternal;
  TQZTTimerList* FList;
  TQZTTimerPool* FOwner;
  TNotifyEvent FOnTimer;
};

class TQZTTimerPool : public TQZTCustomComponent {
  KESTRANE_CLASS(TQZTTimerPool, TQZTCustomComponent)

 public:
  explicit TQZTTimerPool(TComponent* AOwner);
  // The run-time form with its own base period.
  TQZTTimerPool(TComponent* AOwner, TQZTTimerInterval AMinInterval);
  ~TQZTTimerPool() override;

  TQZTTimerInterval MinInterval() const { return FInterval; }
  // Takes effect only while loading or designing.
  void SetMinInterval(TQZTTimerInterval AValue);
  const TQZTTimerPoolEvent& OnTimer() const { return FOnTimerEvent; }
  void SetOnTimer(TQZTTimerPoolEvent AValue) { FOnTimerEvent = std::move(AValue); }
  Integer ActiveTimers() const;
  Integer Count() const { return static_cast<Integer>(FList.size()); }
  TQZTTimerItem* Items(Integer AIndex) const { return FList.at(static_cast<size_t>(AIndex)).get(); }
  // Whether the window timer runs.
  bool Active() const { return FActive; }
  HWND Handle() const { return FHWND; }

  // The item's index. A duplicate Ident raises Exception "List index out of
  // bounds (%d)" (the text as it stands); an Interval below MinInterval or not
  // a multiple of it raises "Interval not compatible with MinInterval
  // property!". Restarts the window timer.
  Integer AddTimer(Word Ident, Word Interval, TNotifyEvent CallProc);
  Integer AddTimerExt(Word Ident, Word Interval, Integer CallCount, bool Enabled, TNotifyEvent CallProc);
  void RemoveTimer(Word Ident);
  void ClearTimers();
  TQZTTimerItem* GetTimer(Word Ident) const;
  Integer IndexOf(Word Ident) const;
  bool HasTimerProc() const { return static_cast<bool>(FOnTimerEvent); }

 protected:
  void UpdateTimer(bool AEnable);
  void WndProc(TMessage& Message);

 private:
  friend class TQZTTimerItem;
  void Tick();

  bool FActive = false;
  bool FFLag = false;
  HWND FHWND = 0;
  Integer FPCounter = 0;
  TQZTTimerInterval FInterval = 1000;
  TQZTTimerList FList;
  Byte FUpdate = 0;
  TQZTTimerPoolEvent FOnTimerEvent;
};

}  // namespace kestrane

#pragma once
// TTimer: OnTimer every Interval milliseconds while Enabled, from a window
// timer of a hidden utility window of its own.

#include "platform/rtl/Classes.h"
#include "platform/win/Windows.h"

namespace kestrane {

class TTimer : public TComponent {
  KESTRANE_CLASS(TTimer, TComponent)

 public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool AValue);
  // Milliseconds; 0 stops the timer.
  Cardinal Interval() const { return FInterval; }
  void SetInterval(Cardinal AValue);
  // The timer runs only while a handler is assigned.
  const TNotifyEvent& OnTimer() const { return FOnTimer; }
  void SetOnTimer(TNotifyEvent AValue);

 protected:
  // OnTimer; an exception from it goes to the application's handler and the timer goes on.
  virtual void Timer();

 private:
  void UpdateTimer();
  void WndProc(TMessage& Message);

  bool FEnabled = true;
  Cardinal FInterval = 1000;
  TNotifyEvent FOnTimer;
  HWND FWindowHandle = 0;
};

}  // namespace kestrane

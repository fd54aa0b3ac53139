/*
 * Runs TTimer on window timer 1 of a hidden window that it allocates when first needed. Each
 * setter stores its value and calls UpdateTimer, which kills the running timer and starts a new
 * one only while Interval is nonzero, Enabled is set and OnTimer is assigned. WM_TIMER reaches
 * WndProc, which calls Timer and passes any exception to the application's handler.
 */
#include "platform/vcl/ExtCtrls.h"

#include "platform/vcl/Application.h"

namespace kestrane {

KESTRANE_PUBLISH(TTimer, Prop(u"Enabled", &TTimer::Enabled, &TTimer::SetEnabled).Default(true),
                 Prop(u"Interval", &TTimer::Interval, &TTimer::SetInterval).Default(1000),
                 Prop(u"OnTimer", &TTimer::OnTimer, &TTimer::SetOnTimer))

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {}

TTimer::~TTimer() {
  // Clearing Enabled first makes any Timer call that still arrives during destruction do nothing.
  FEnabled = false;
  if (FWindowHandle && IsWindow(FWindowHandle)) DeallocateHWnd(FWindowHandle);
}

void TTimer::SetEnabled(bool AValue) {
  if (AValue == FEnabled) return;
  FEnabled = AValue;
  UpdateTimer();
}

void TTimer::SetInterval(Cardinal AValue) {
  if (AValue == FInterval) return;
  FInterval = AValue;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent AValue) {
  FOnTimer = std::move(AValue);
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  // The window may have gone with a desktop reset.
  if (FWindowHandle && IsWindow(FWindowHandle)) KillTimer(FWindowHandle, 1);
  // Stopping keeps the window, so a later restart reuses it instead of allocating another.
  if (FInterval == 0 || !FEnabled || !FOnTimer) return;
  if (!FWindowHandle || !IsWindow(FWindowHandle))
    FWindowHandle = AllocateHWnd([this](TMessage& Message) { WndProc(Message); });
  // Calling SetTimer again with the same window and id 1 replaces the old timer, so a new Interval
  // takes effect at once.
  if (!SetTimer(FWindowHandle, 1, FInterval)) throw EOutOfResources(u"Not enough timers available");
}

void TTimer::WndProc(TMessage& Message) {
  if (Message.Msg != WM_TIMER) {
    Message.Result = DefWindowProcW(FWindowHandle, Message.Msg, Message.WParam, Message.LParam);
    return;
  }
  try {
    Timer();
  } catch (...) {
    Application()->HandleException(this);
  }
}

void TTimer::Timer() {
  // Checks the same conditions UpdateTimer starts with, so a call while the timer is stopped does
  // nothing.
  if (FEnabled && FInterval != 0 && FOnTimer) FOnTimer(this);
}

}  // namespace kestrane

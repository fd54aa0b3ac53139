#pragma once
// The screen: every form (the most recently active first), the active form
// and control, a cursor for the whole screen, and the monitors.

#include <memory>
#include <vector>

#include "platform/vcl/Controls.h"

namespace kestrane {

class TCustomForm;

enum TMonitorDefaultTo : uint8_t { mdNearest, mdNull, mdPrimary };

class TMonitor : public TObject {
  KESTRANE_CLASS(TMonitor, TObject)

 public:
  explicit TMonitor(HMONITOR AHandle, Integer ANum) : FHandle(AHandle), FMonitorNum(ANum) {}
  HMONITOR Handle() const { return FHandle; }
  Integer MonitorNum() const { return FMonitorNum; }
  TRect BoundsRect() const;
  TRect WorkareaRect() const;
  bool Primary() const;
  Integer Left() const { return BoundsRect().Left; }
  Integer Top() const { return BoundsRect().Top; }
  Integer Width() const { return BoundsRect().Width(); }
  Integer Height() const { return BoundsRect().Height(); }

 private:
  HMONITOR FHandle;
  Integer FMonitorNum;
};

class TScreen : public TComponent {
  KESTRANE_CLASS(TScreen, TComponent)

 public:
  explicit TScreen(TComponent* AOwner) : TComponent(AOwner) {}
  ~TScreen() override;

  // Every form, the most recently active first.
  Integer FormCount() const { return Integer(FForms.size()); }
  // EListError "List index out of bounds (%d)" outside 0..FormCount-1.
  TCustomForm* Forms(Integer AIndex) const;
  TCustomForm* ActiveForm() const { return FActiveForm; }
  TWinControl* ActiveControl() const;

  // A cursor for the whole screen (crDefault: each control's own).
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor AValue);

  Integer MonitorCount();
  TMonitor* Monitors(Integer AIndex);
  TMonitor* PrimaryMonitor();
  TMonitor* MonitorFromPoint(const TPoint& APoint, TMonitorDefaultTo ADefault = mdNearest);
  TMonitor* MonitorFromRect(const TRect& ARect, TMonitorDefaultTo ADefault = mdNearest);
  TMonitor* MonitorFromWindow(HWND AHandle, TMonitorDefaultTo ADefault = mdNearest);
  // The primary monitor's work area; the union of every monitor.
  TRect WorkAreaRect();
  TRect DesktopRect();
  Integer Width();
  Integer Height();

 private:
  friend class TCustomForm;
  void AddForm(TCustomForm* AForm);
  void RemoveForm(TCustomForm* AForm);
  void FormActivated(TCustomForm* AForm, bool AActive);
  TMonitor* FindMonitor(HMONITOR AHandle);
  void UpdateMonitors();

  std::vector<TCustomForm*> FForms;
  TCustomForm* FActiveForm = nullptr;
  TCursor FCursor = crDefault;
  std::vector<std::unique_ptr<TMonitor>> FMonitors;
};

// The process's screen object.
TScreen* Screen();

}  // namespace kestrane

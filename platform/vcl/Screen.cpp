/*
 * Keeps one process-wide screen object that lists forms, tracks the active form, holds a cursor
 * for the whole screen and wraps the display monitors. Forms report themselves through AddForm,
 * RemoveForm and FormActivated, and activation moves a form to the front so the list stays most
 * recently active first. Monitor objects are cached: every monitor query first calls
 * UpdateMonitors, which rebuilds the list only when the enumerated handles differ from the cached
 * ones. A process-state entry deletes the remaining forms and resets the cursor.
 */
#include "platform/vcl/Screen.h"

#include <algorithm>

#include "platform/rtl/ProcessState.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Desktop.h"

namespace kestrane {

namespace {

// Made on first use; lives as long as the process.
TScreen* gScreen = nullptr;

// The screen's cursor stands over every control's own; registered while the
// program starts.
[[maybe_unused]] const bool kScreenCursorRegistered = [] {
  // Screen() creates the object on its first call, so the first read of this hook also creates the
  // screen.
  FormHooks().ScreenCursor = [] { return Screen()->Cursor(); };
  return true;
}();

// Frees every form left (the application's went first) and the screen's cursor.
void ResetScreen() {
  // Forms are deleted from the back, and the loop ends only because each deleted form leaves
  // FForms; gScreen itself stays allocated.
  if (!gScreen) return;
  while (gScreen->FormCount() > 0) delete gScreen->Forms(gScreen->FormCount() - 1);
  // SetCursor returns early when the cursor is unchanged, so the system cursor is touched only if
  // a screen cursor was set.
  gScreen->SetCursor(crDefault);
}

const TProcessStateEntry kScreenState(u"Screen", TStateLayer::Forms, &ResetScreen);

}  // namespace

// ===========================================================================
// TScreen and TMonitor

TRect TMonitor::BoundsRect() const {
  MONITORINFO mi;
  // A failed lookup, such as a monitor that has been removed, gives an empty rectangle.
  return GetMonitorInfoW(FHandle, &mi) ? mi.rcMonitor : TRect{};
}

TRect TMonitor::WorkareaRect() const {
  MONITORINFO mi;
  return GetMonitorInfoW(FHandle, &mi) ? mi.rcWork : TRect{};
}

bool TMonitor::Primary() const {
  MONITORINFO mi;
  return GetMonitorInfoW(FHandle, &mi) && (mi.dwFlags & MONITORINFOF_PRIMARY);
}

TScreen::~TScreen() = default;

TCustomForm* TScreen::Forms(Integer AIndex) const {
  if (AIndex < 0 || AIndex >= FormCount()) throw EListError(Format(u"List index out of bounds (%d)", {AIndex}));
  return FForms[size_t(AIndex)];
}

TWinControl* TScreen::ActiveControl() const { return FActiveForm ? FActiveForm->ActiveControl() : nullptr; }

void TScreen::SetCursor(TCursor AValue) {
  if (AValue == FCursor) return;
  FCursor = AValue;
  // crDefault means each control's own cursor, so while it is set the system cursor is the arrow.
  kestrane::SetCursor(CursorToHCursor(AValue == crDefault ? crArrow : AValue));
}

void TScreen::AddForm(TCustomForm* AForm) { FForms.push_back(AForm); }

void TScreen::RemoveForm(TCustomForm* AForm) {
  // Every occurrence is erased, and the active form is cleared so ActiveForm never returns a
  // removed form.
  FForms.erase(std::remove(FForms.begin(), FForms.end(), AForm), FForms.end());
  if (FActiveForm == AForm) FActiveForm = nullptr;
}

void TScreen::FormActivated(TCustomForm* AForm, bool AActive) {
  if (!AActive) {
    // A form other than the active one reporting deactivation changes nothing, so a late
    // deactivation cannot clear a newer active form.
    if (FActiveForm == AForm) FActiveForm = nullptr;
    return;
  }
  FActiveForm = AForm;
  auto it = std::find(FForms.begin(), FForms.end(), AForm);
  // The form is rotated to the front: activating C in [A, B, C] gives [C, A, B]. A form missing
  // from the list still becomes active, but the order stays the same.
  if (it != FForms.end()) std::rotate(FForms.begin(), it, it + 1);
}

void TScreen::UpdateMonitors() {
  std::vector<HMONITOR> handles = EnumDisplayMonitors();
  bool same = handles.size() == FMonitors.size();
  // Monitors are equal only when they match in both count and order.
  for (size_t i = 0; same && i < handles.size(); ++i) same = FMonitors[i]->Handle() == handles[i];
  if (same) return;
  FMonitors.clear();
  // Rebuilding replaces every TMonitor, so pointers returned earlier stop being valid; each
  // monitor's number is its index in the enumeration.
  for (size_t i = 0; i < handles.size(); ++i) FMonitors.push_back(std::make_unique<TMonitor>(handles[i], Integer(i)));
}

Integer TScreen::MonitorCount() {
  UpdateMonitors();
  return Integer(FMonitors.size());
}

TMonitor* TScreen::Monitors(Integer AIndex) {
  UpdateMonitors();
  if (AIndex < 0 || AIndex >= Integer(FMonitors.size()))
    throw EListError(Format(u"List index out of bounds (%d)", {AIndex}));
  return FMonitors[size_t(AIndex)].get();
}

TMonitor* TScreen::FindMonitor(HMONITOR AHandle) {
  UpdateMonitors();
  for (auto& m : FMonitors)
    if (m->Handle() == AHandle) return m.get();
  return nullptr;
}

TMonitor* TScreen::PrimaryMonitor() {
  UpdateMonitors();
  for (auto& m : FMonitors)
    if (m->Primary()) return m.get();
  // If no monitor reports itself as primary, the first one enumerated stands in.
  return FMonitors.empty() ? nullptr : FMonitors.front().get();
}

namespace {
DWORD MonitorFlags(TMonitorDefaultTo ADefault) {
  return ADefault == mdNearest ? MONITOR_DEFAULTTONEAREST
         : ADefault == mdNull  ? MONITOR_DEFAULTTONULL
                               : MONITOR_DEFAULTTOPRIMARY;
}
}  // namespace

TMonitor* TScreen::MonitorFromPoint(const TPoint& APoint, TMonitorDefaultTo ADefault) {
  // FindMonitor returns null when the handle is not in the cache, for example with mdNull and a
  // point outside every monitor.
  return FindMonitor(kestrane::MonitorFromPoint(APoint, MonitorFlags(ADefault)));
}

TMonitor* TScreen::MonitorFromRect(const TRect& ARect, TMonitorDefaultTo ADefault) {
  return FindMonitor(kestrane::MonitorFromRect(ARect, MonitorFlags(ADefault)));
}

TMonitor* TScreen::MonitorFromWindow(HWND AHandle, TMonitorDefaultTo ADefault) {
  return FindMonitor(kestrane::MonitorFromWindow(AHandle, MonitorFlags(ADefault)));
}

TRect TScreen::WorkAreaRect() {
  TMonitor* m = PrimaryMonitor();
  return m ? m->WorkareaRect() : TRect{};
}

TRect TScreen::DesktopRect() { return TDesktop::Instance().Bounds(); }

Integer TScreen::Width() { return GetSystemMetrics(SM_CXSCREEN); }

Integer TScreen::Height() { return GetSystemMetrics(SM_CYSCREEN); }

TScreen* Screen() {
  // The screen is created without an owner, and nothing here deletes it.
  if (!gScreen) gScreen = new TScreen(nullptr);
  return gScreen;
}

}  // namespace kestrane

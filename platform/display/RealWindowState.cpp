#include "platform/display/RealWindowState.h"

#include <cstdio>

namespace kestrane::sdl {

TManagerState ManagerStateOf(const TManagerProps& AProps) {
  TManagerState s;
  // Sticky windows (all workspaces, 0xFFFFFFFF) are never away.
  s.Away = AProps.Desktop >= 0 && AProps.Desktop != 0xFFFFFFFF && AProps.CurrentDesktop >= 0 &&
           AProps.Desktop != AProps.CurrentDesktop;
  // Managers mark windows of other workspaces iconic in WM_STATE as well;
  // only _NET_WM_STATE_HIDDEN says minimized there. A manager that sets it
  // is taken at its word everywhere: on a workspace switch it may show the
  // new current desktop before its windows' WM_STATE is back to normal.
  s.Minimized = AProps.Hidden || (AProps.Iconic && !s.Away && !AProps.MarksHidden);
  s.Maximized = AProps.MaximizedVert && AProps.MaximizedHorz;
  return s;
}

WPARAM SystemCommandFor(const TManagerState& AWas, const TManagerState& ANow, bool AIconic, bool AZoomed) {
  if (ANow.Minimized != AWas.Minimized) {
    if (ANow.Minimized) return AIconic ? 0 : SC_MINIMIZE;
    // Restored: the form comes back in the state it had.
    return AIconic ? SC_RESTORE : 0;
  }
  if (ANow.Minimized || AIconic || ANow.Maximized == AWas.Maximized) return 0;
  if (ANow.Maximized) return AZoomed ? 0 : SC_MAXIMIZE;
  return AZoomed ? SC_RESTORE : 0;
}

std::string TErrorReport::Line(int ARequestCode, int AErrorCode, unsigned long AResource, const std::string& AErrorText,
                               const std::string& ARequestName) {
  if (!FTold.emplace(ARequestCode, AErrorCode, AResource).second) return {};
  char window[32];
  std::snprintf(window, sizeof window, "0x%lx", AResource);
  return "kestrane: X error " + AErrorText + " in request " + ARequestName + " on window " + window +
         " (reported once; the program goes on)\n";
}

}  // namespace kestrane::sdl

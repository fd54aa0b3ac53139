#pragma once
// What a window manager decides about a managed window, and what the form
// is to hear of it: a minimize, maximize or restore the manager made (from a
// task bar, a pager, its own keys) reaches the form as the system command it
// is; a workspace switch, which takes windows out of sight too, is none of
// them. Also how an asynchronous X error is told. No display needed; not for
// other folders (tests aside).

#include <cstdint>
#include <set>
#include <string>
#include <tuple>

#include "platform/win/WinTypes.h"

namespace kestrane::sdl {

// What the manager says of a window in its properties.
struct TManagerProps {
  bool Managed = false;         // WM_STATE is set: the manager has taken the window
  bool Hidden = false;          // _NET_WM_STATE_HIDDEN
  bool Iconic = false;          // WM_STATE is IconicState
  bool MarksHidden = false;     // the root's _NET_SUPPORTED lists _NET_WM_STATE_HIDDEN
  bool MaximizedVert = false;   // _NET_WM_STATE_MAXIMIZED_VERT
  bool MaximizedHorz = false;   // _NET_WM_STATE_MAXIMIZED_HORZ
  int64_t Desktop = -1;         // _NET_WM_DESKTOP (-1: not said)
  int64_t CurrentDesktop = -1;  // the root's _NET_CURRENT_DESKTOP (-1: not said)
};

struct TManagerState {
  bool Minimized = false;
  bool Maximized = false;
  // On a workspace not shown now: out of sight, but neither minimized nor
  // anything the form is to hear of.
  bool Away = false;
  bool operator==(const TManagerState&) const = default;
};

TManagerState ManagerStateOf(const TManagerProps& AProps);

// The system command (SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE; 0: none) that
// tells the form of the manager's change from `AWas` to `ANow`, given what
// the form is now (iconic, maximized). A change the form already made (our
// own request coming back) asks nothing.
WPARAM SystemCommandFor(const TManagerState& AWas, const TManagerState& ANow, bool AIconic, bool AZoomed);

// Asynchronous X errors: each distinct one (request, error, resource) is told
// once, with its request and window, and the program goes on.
class TErrorReport {
 public:
  // The line to print, empty when this error was told already.
  std::string Line(int ARequestCode, int AErrorCode, unsigned long AResource, const std::string& AErrorText,
                   const std::string& ARequestName);

 private:
  std::set<std::tuple<int, int, unsigned long>> FTold;
};

}  // namespace kestrane::sdl

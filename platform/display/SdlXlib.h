#pragma once
// What the presenter's X11 units share of Xlib: reading a window's 32-bit
// property, and holding back the report of errors that requests may meet by
// nature (a window gone meanwhile). Includes X11's headers, whose names
// (None, Status, Window) clash with ours: only for those units.

#include <X11/Xlib.h>

#include <vector>

namespace kestrane::sdl {

// The 32-bit items of a window's property (none when it is not set).
std::vector<unsigned long> LongsOf(::Display* display, ::Window window, const char* name, Atom type);

// While one is held, an X error is not reported (nor does it end the
// program: our error handler is in place from the first one on); its
// destructor waits until the server has answered what was asked meanwhile.
class TQuiet {
 public:
  explicit TQuiet(::Display* display);
  ~TQuiet();
  TQuiet(const TQuiet&) = delete;
  TQuiet& operator=(const TQuiet&) = delete;

 private:
  ::Display* FDisplay;
};

// Our X error handler, once: an error is told once with its request and
// window, and never ends the program.
void HandleXErrors();

}  // namespace kestrane::sdl

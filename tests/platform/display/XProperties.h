#pragma once
// What the X helpers of the tests read of windows' properties. Includes
// X11's headers, whose names clash with GoogleTest's: only for the helpers.

#include <X11/Xlib.h>

#include <vector>

namespace kestrane {

// The 32-bit items of a window's property (none when it is not set).
inline std::vector<long> LongsOf(::Display* dpy, ::Window w, const char* name, Atom type) {
  Atom actual = 0;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<long> out;
  if (XGetWindowProperty(dpy, w, XInternAtom(dpy, name, False), 0, 64, False, type, &actual, &format, &n, &after,
                         &data) == Success &&
      data && format == 32)
    out.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + n);
  if (data) XFree(data);
  return out;
}

}  // namespace kestrane

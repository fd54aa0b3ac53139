#pragma once
// A private X server for display tests, and the pixels of a window on it as
// the server holds them. Kept apart from the tests: X11's headers define
// names that clash with GoogleTest's.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kestrane {

class XServer {
 public:
  // Starts Xvfb on a free display; false when it cannot be started.
  bool Start();
  ~XServer();
  const std::string& Display() const { return FDisplay; }

 private:
  pid_t FPid = -1;
  std::string FDisplay;
};

// 0x00RRGGBB pixels of the top-level window with that title; empty when there is none.
std::vector<uint32_t> GrabWindow(const std::string& display, const char* title, int& w, int& h);

}  // namespace kestrane

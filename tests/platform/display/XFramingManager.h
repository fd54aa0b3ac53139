#pragma once
// A window manager of the tests' own, for what real managers do now and
// then: frame a window at the root's corner first, keep it where it is
// against the program's moves, say nothing of it.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kestrane {

// A reparenting window manager of the test's own, on a connection and a
// thread of its own (programs wait for their windows to map): it frames
// each window that asks to be mapped, the frame first at the root's corner
// (as Weston's are), places frames where the test says, and keeps each
// framed window's place against its client's requests; with `sizes` it
// grants their sizes, else it keeps those too (as a tiling manager does).
// `tells`: it tells the client as the conventions demand (a synthetic
// ConfigureNotify in root coordinates after a move or a refused request);
// else it says nothing, as Weston's. Without `frames` it maps each window
// where it is, with no frame, as managers do with undecorated windows.
// Either way it says it manages the window (WM_STATE).
class XFramingManager {
 public:
  static constexpr int kBorder = 32;
  bool Start(const std::string& display, bool tells, bool frames = true, bool sizes = true);
  ~XFramingManager();
  // The frame of a client window (0: not framed).
  unsigned long FrameOf(unsigned long client);
  // Moves the frame so that the client's top-left is at (x, y).
  void Place(unsigned long client, int x, int y);

 private:
  void Serve();
  void Tell(unsigned long client);
  void* FDisplay = nullptr;
  bool FTells = false;
  bool FFrames = true;
  bool FSizes = true;
  std::atomic<bool> FStop{false};
  std::mutex FLock;
  std::thread FThread;
  std::vector<std::pair<unsigned long, unsigned long>> FFramed;  // client, frame
};

}  // namespace kestrane

#pragma once
// A window manager of the tests' own, for what real managers do now and
// then: frame a window at the root's corner first, keep it where it is
// against the program's moves, say nothing of it.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kestrane {

// A reparenting window manager of the test's own, on a connection and a
// thread of its own (programs wait for their windows to map): it frames
// each window that asks to be mapped, the frame first at the root's corner
// (as Weston's are), and places frames where the test says. What else it
// does is told by its options. Either way it says it manages the window
// (WM_STATE).
class XFramingManager {
 public:
  static constexpr int kBorder = 32;
  struct TOptions {
    // It tells the client as the conventions demand (a synthetic
    // ConfigureNotify in root coordinates after a move or a refused
    // request); else it says nothing, as Weston's.
    bool Tells = true;
    // Else it maps each window where it is, with no frame, as managers do
    // with undecorated windows.
    bool Frames = true;
    // It grants a framed window the sizes its client asks for; else it keeps
    // its size too (as a tiling manager does).
    bool Sizes = true;
    // It moves a framed window where its client asks (the client's own
    // top-left there, as for static gravity); else it keeps its place.
    bool Moves = false;
  };
  bool Start(const std::string& display, const TOptions& options);
  ~XFramingManager();
  // The frame of a client window (0: not framed).
  unsigned long FrameOf(unsigned long client);
  // Moves the frame so that the client's top-left is at (x, y).
  void Place(unsigned long client, int x, int y);
  // Gives the frame a title bar `height` high (0: none) and keeps the
  // frame's rectangle, as some managers do when a window's decorations are
  // turned on or off: the client moves down by the change and loses as much
  // of its height.
  void SetTitleBar(unsigned long client, int height);

 private:
  struct TFramed {
    unsigned long Client = 0, Frame = 0;
    int Top = kBorder;  // of the client in its frame
  };
  void Serve();
  void Tell(unsigned long client);
  TFramed* Find(unsigned long client);
  void* FDisplay = nullptr;
  TOptions FOptions;
  std::atomic<bool> FStop{false};
  std::mutex FLock;
  std::thread FThread;
  std::vector<TFramed> FFramed;
};

}  // namespace kestrane

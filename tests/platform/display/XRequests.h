#pragma once
// What clients ask of the X server that a window manager or another client
// hears of, recorded as the server sees it (the RECORD extension).

#include <memory>
#include <string>
#include <vector>

namespace kestrane {

// The requests of every client that tell a window manager or another client
// something (SendEvent), map a window (MapWindow) or restack one
// (ConfigureWindow naming a sibling or a stack mode), as the X server sees
// them, from Start on (the RECORD extension).
struct XRecordedRequest {
  unsigned long Client = 0;  // the requesting client's resource id base
  bool Sent = false;         // a SendEvent
  bool Mapped = false;       // a MapWindow; neither: a ConfigureWindow
  // The window configured or mapped, or the one a client message is about.
  unsigned long Window = 0;
  unsigned long Destination = 0;  // where an event is sent
  // A client message sent: its type and data.
  std::string Message;
  long Data[5] = {};
  unsigned long Sibling = 0;  // the sibling a window is stacked against (0: none)
};
class XRequests {
 public:
  XRequests();
  ~XRequests();
  XRequests(const XRequests&) = delete;
  XRequests& operator=(const XRequests&) = delete;
  // False when the server does not record.
  bool Start(const std::string& display);
  // What was recorded so far, in order.
  std::vector<XRecordedRequest> Recorded();
  // Every window but the root that an event was sent to, in order.
  std::vector<unsigned long> SentToWindows();
  // The resource id base of the client that made the window, among those
  // recorded (0: none).
  unsigned long ClientOf(unsigned long window);

  struct TState;

 private:
  std::unique_ptr<TState> F;
};

}  // namespace kestrane

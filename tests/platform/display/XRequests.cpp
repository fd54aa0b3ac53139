/*
 * Records the SendEvent, MapWindow and ConfigureWindow requests of all clients through the X
 * RECORD extension. Start opens two connections: Control creates the context and later looks up
 * atom names, and Data runs the context asynchronously and hands each intercepted request to
 * OnRecorded. OnRecorded decodes requests into Recorded and keeps each client message's type atom
 * in the parallel Types vector. Replies are only processed when Start or Recorded calls
 * XRecordProcessReplies, so nothing is gathered between calls. The destructor disables and frees
 * the context before it closes both connections.
 */
#include "tests/platform/display/XRequests.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>
#include <unistd.h>

#include <algorithm>

namespace kestrane {

struct XRequests::TState {
  ::Display* Control = nullptr;
  ::Display* Data = nullptr;
  XRecordContext Context = 0;
  bool Started = false;
  std::vector<XRecordedRequest> Recorded;
  // Indexed like Recorded: every push to Recorded is paired with one push here.
  std::vector<Atom> Types;  // of each request's client message (0: none)
};

XRequests::XRequests() : F(std::make_unique<TState>()) {}

namespace {

void OnRecorded(XPointer closure, XRecordInterceptData* d) {
  auto* s = reinterpret_cast<XRequests::TState*>(closure);
  // The start-of-data datum comes first after enabling; Start waits for it.
  if (d->category == XRecordStartOfData) s->Started = true;
  // data_len counts 4-byte units.
  const size_t size = size_t(d->data_len) * 4;
  if (d->category == XRecordFromClient && size >= sizeof(xReq)) {
    XRecordedRequest r;
    r.Client = d->id_base;
    Atom type = 0;
    if (d->data[0] == X_SendEvent && size >= sizeof(xSendEventReq)) {
      const auto* req = reinterpret_cast<const xSendEventReq*>(d->data);
      r.Sent = true;
      r.Destination = r.Window = req->destination;
      // The top bit marks a sent event, so it is masked off before the type is compared.
      if ((req->event.u.u.type & 0x7F) == ClientMessage) {
        const auto& l = req->event.u.clientMessage.u.l;
        r.Window = req->event.u.clientMessage.window;
        type = l.type;
        for (long& v : r.Data) v = 0;
        r.Data[0] = l.longs0;
        r.Data[1] = l.longs1;
        r.Data[2] = l.longs2;
        r.Data[3] = l.longs3;
        r.Data[4] = l.longs4;
      }
      s->Recorded.push_back(r);
      s->Types.push_back(type);
    } else if (d->data[0] == X_MapWindow && size >= sizeof(xResourceReq)) {
      r.Mapped = true;
      r.Window = reinterpret_cast<const xResourceReq*>(d->data)->id;
      s->Recorded.push_back(r);
      s->Types.push_back(0);
    } else if (d->data[0] == X_ConfigureWindow && size >= sizeof(xConfigureWindowReq)) {
      const auto* req = reinterpret_cast<const xConfigureWindowReq*>(d->data);
      const auto* values = reinterpret_cast<const uint32_t*>(req + 1);
      const unsigned mask = req->mask;
      // ConfigureWindow requests that only move or resize are not recorded.
      if (mask & (CWSibling | CWStackMode)) {
        r.Window = req->window;
        // The values follow in the order of the mask's bits.
        if (mask & CWSibling) {
          // The sibling's index is the count of set bits below CWSibling: with CWX, CWWidth and
          // CWSibling set it is values[2].
          const size_t at = size_t(__builtin_popcount(mask & (CWSibling - 1)));
          // The sibling is read only when the request is long enough to hold it.
          if (sizeof(xConfigureWindowReq) + (at + 1) * 4 <= size) r.Sibling = values[at];
        }
        s->Recorded.push_back(r);
        s->Types.push_back(0);
      }
    }
  }
  // Every datum is freed, including the ones that are not requests.
  XRecordFreeData(d);
}

}  // namespace

bool XRequests::Start(const std::string& display) {
  F->Control = XOpenDisplay(display.c_str());
  F->Data = XOpenDisplay(display.c_str());
  int major = 0, minor = 0;
  if (!F->Control || !F->Data || !XRecordQueryVersion(F->Control, &major, &minor)) return false;
  // One range per request code, so only these three core requests are intercepted.
  XRecordRange* ranges[3] = {XRecordAllocRange(), XRecordAllocRange(), XRecordAllocRange()};
  ranges[0]->core_requests.first = ranges[0]->core_requests.last = X_SendEvent;
  ranges[1]->core_requests.first = ranges[1]->core_requests.last = X_ConfigureWindow;
  ranges[2]->core_requests.first = ranges[2]->core_requests.last = X_MapWindow;
  XRecordClientSpec clients = XRecordAllClients;
  F->Context = XRecordCreateContext(F->Control, XRecordFromClientSequence, &clients, 1, ranges, 3);
  for (XRecordRange* r : ranges) XFree(r);
  // Syncs so the context exists on the server before the Data connection enables it.
  XSync(F->Control, False);
  if (!F->Context || !XRecordEnableContextAsync(F->Data, F->Context, OnRecorded, reinterpret_cast<XPointer>(F.get())))
    return false;
  // Waits up to 500 rounds of 10 ms, about five seconds, for the start-of-data datum.
  for (int i = 0; i < 500 && !F->Started; ++i) {
    XRecordProcessReplies(F->Data);
    if (!F->Started) usleep(10000);
  }
  return F->Started;
}

unsigned long XRequests::ClientOf(unsigned long window) {
  // A client's resource ids lie above its base and below the next client's.
  unsigned long base = 0;
  for (const XRecordedRequest& r : Recorded())
    if (r.Client <= window) base = std::max(base, r.Client);
  return base;
}

std::vector<XRecordedRequest> XRequests::Recorded() {
  if (!F->Started) return {};
  XRecordProcessReplies(F->Data);
  // Each name is looked up once, on Control, since Data is held by the recording.
  for (size_t i = 0; i < F->Recorded.size(); ++i)
    if (F->Types[i] && F->Recorded[i].Message.empty())
      if (char* name = XGetAtomName(F->Control, F->Types[i])) {
        F->Recorded[i].Message = name;
        XFree(name);
      }
  return F->Recorded;
}

std::vector<unsigned long> XRequests::SentToWindows() {
  std::vector<unsigned long> out;
  const ::Window root = F->Control ? DefaultRootWindow(F->Control) : 0;
  for (const XRecordedRequest& r : Recorded())
    if (r.Sent && r.Destination != root) out.push_back(r.Destination);
  return out;
}

XRequests::~XRequests() {
  if (F->Context) {
    XRecordDisableContext(F->Control, F->Context);
    XRecordFreeContext(F->Control, F->Context);
    XSync(F->Control, False);
  }
  if (F->Data) XCloseDisplay(F->Data);
  if (F->Control) XCloseDisplay(F->Control);
}

}  // namespace kestrane

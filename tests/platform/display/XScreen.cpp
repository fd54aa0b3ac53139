#include "tests/platform/display/XScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrane {

bool XServer::Start() {
  int fds[2];
  if (pipe(fds) != 0) return false;
  FPid = fork();
  if (FPid < 0) return false;
  if (FPid == 0) {
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  while (poll(&p, 1, 10000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) return false;
  FDisplay = ":" + number;
  return true;
}

XServer::~XServer() {
  if (FPid > 0) {
    kill(FPid, SIGTERM);
    waitpid(FPid, nullptr, 0);
  }
}

// The pixels of the top-level X window with this title, as the X server has them.
std::vector<uint32_t> GrabWindow(const std::string& display, const char* title, int& w, int& h) {
  std::vector<uint32_t> out;
  Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return out;
  Window root = DefaultRootWindow(dpy), parent, *kids = nullptr;
  unsigned n = 0;
  XQueryTree(dpy, root, &root, &parent, &kids, &n);
  for (unsigned i = 0; i < n && out.empty(); ++i) {
    char* name = nullptr;
    if (XFetchName(dpy, kids[i], &name) && name && std::string(name) == title) {
      XWindowAttributes a;
      XGetWindowAttributes(dpy, kids[i], &a);
      w = a.width;
      h = a.height;
      XImage* img = XGetImage(dpy, kids[i], 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
      if (img) {
        out.resize(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) out[size_t(y) * size_t(w) + size_t(x)] = uint32_t(XGetPixel(img, x, y));
        XDestroyImage(img);
      }
    }
    if (name) XFree(name);
  }
  if (kids) XFree(kids);
  XCloseDisplay(dpy);
  return out;
}

}  // namespace kestrane

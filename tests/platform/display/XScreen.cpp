#include "tests/platform/display/XScreen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/record.h>
#include <X11/extensions/shape.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace kestrane {

bool XServer::Start(int AWidth, int AHeight) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  FPid = fork();
  if (FPid < 0) return false;
  if (FPid == 0) {
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    std::string screen = std::to_string(AWidth) + "x" + std::to_string(AHeight) + "x24";
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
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

namespace {

std::vector<uint32_t> Grab(::Display* dpy, ::Window w, int width, int height) {
  std::vector<uint32_t> out;
  XImage* img = XGetImage(dpy, w, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (!img) return out;
  out.resize(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out[size_t(y) * size_t(width) + size_t(x)] = uint32_t(XGetPixel(img, x, y));
  XDestroyImage(img);
  return out;
}

}  // namespace

std::vector<uint32_t> GrabScreen(const std::string& display, int& w, int& h) {
  std::vector<uint32_t> out;
  ::Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return out;
  w = DisplayWidth(dpy, DefaultScreen(dpy));
  h = DisplayHeight(dpy, DefaultScreen(dpy));
  out = Grab(dpy, DefaultRootWindow(dpy), w, h);
  XCloseDisplay(dpy);
  return out;
}

std::vector<XWindowInfo> MappedWindows(const std::string& display) {
  std::vector<XWindowInfo> out;
  ::Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return out;
  ::Window root = DefaultRootWindow(dpy), parent, *kids = nullptr;
  unsigned n = 0;
  XQueryTree(dpy, root, &root, &parent, &kids, &n);
  for (unsigned i = 0; i < n; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, kids[i], &a) || a.map_state != IsViewable) continue;
    XWindowInfo info;
    info.Id = kids[i];
    info.X = a.x;
    info.Y = a.y;
    info.Width = a.width;
    info.Height = a.height;
    info.OverrideRedirect = a.override_redirect;
    char* name = nullptr;
    if (XFetchName(dpy, kids[i], &name) && name) info.Title = name;
    if (name) XFree(name);
    out.push_back(info);
  }
  if (kids) XFree(kids);
  XCloseDisplay(dpy);
  return out;
}

namespace {

// The 32-bit items of a window's property (none when it is not set).
std::vector<long> LongsOf(::Display* dpy, ::Window w, const char* name, Atom type) {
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

int FrameTopOf(::Display* dpy, ::Window w) {
  std::vector<long> extents = LongsOf(dpy, w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
  return extents.size() == 4 ? int(extents[2]) : 0;
}

// Whether the window's _NET_WM_STATE holds all these states.
bool HasStates(::Display* dpy, ::Window w, std::initializer_list<const char*> names) {
  std::vector<long> states = LongsOf(dpy, w, "_NET_WM_STATE", XA_ATOM);
  for (const char* name : names)
    if (std::find(states.begin(), states.end(), long(XInternAtom(dpy, name, False))) == states.end()) return false;
  return true;
}

std::string AtomProperty(::Display* dpy, ::Window w, const char* name) {
  Atom type = 0;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  std::string out;
  if (XGetWindowProperty(dpy, w, XInternAtom(dpy, name, False), 0, 1, False, XA_ATOM, &type, &format, &n, &after,
                         &data) == Success &&
      data && n == 1) {
    char* text = XGetAtomName(dpy, *reinterpret_cast<Atom*>(data));
    if (text) {
      out = text;
      XFree(text);
    }
  }
  if (data) XFree(data);
  const std::string prefix = "_NET_WM_WINDOW_TYPE_";
  return out.rfind(prefix, 0) == 0 ? out.substr(prefix.size()) : out;
}

std::vector<long> WmState(::Display* dpy, ::Window w) {
  return LongsOf(dpy, w, "WM_STATE", XInternAtom(dpy, "WM_STATE", False));
}

long PidOf(::Display* dpy, ::Window w) {
  std::vector<long> pid = LongsOf(dpy, w, "_NET_WM_PID", XA_CARDINAL);
  return pid.empty() ? 0 : pid[0];
}

void CollectClients(::Display* dpy, ::Window w, ::Window root, int stack, long pid, std::vector<XClientInfo>& out) {
  ::Window r = 0, parent = 0, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy, w, &r, &parent, &kids, &n)) return;
  XClassHint hint{};
  if (w != root && XGetClassHint(dpy, w, &hint)) {
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    XWindowAttributes a;
    if (PidOf(dpy, w) == pid && XGetWindowAttributes(dpy, w, &a)) {
      XClientInfo info;
      info.Id = w;
      ::Window child = 0;
      XTranslateCoordinates(dpy, w, root, 0, 0, &info.X, &info.Y, &child);
      info.Width = a.width;
      info.Height = a.height;
      info.Viewable = a.map_state == IsViewable;
      info.OverrideRedirect = a.override_redirect;
      info.Reparented = parent != root;
      const std::vector<long> state = WmState(dpy, w);
      info.Managed = !state.empty();
      info.Iconic = info.Managed && state[0] == IconicState;
      ::Window owner = 0;
      if (XGetTransientForHint(dpy, w, &owner)) info.TransientFor = owner;
      info.Type = AtomProperty(dpy, w, "_NET_WM_WINDOW_TYPE");
      info.Maximized = HasStates(dpy, w, {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"});
      info.FrameTop = FrameTopOf(dpy, w);
      for (long state : LongsOf(dpy, w, "_NET_WM_STATE", XA_ATOM))
        if (char* name = XGetAtomName(dpy, Atom(state))) {
          const std::string prefix = "_NET_WM_STATE_";
          info.States.push_back(std::string(name).substr(std::string(name).rfind(prefix, 0) == 0 ? prefix.size() : 0));
          XFree(name);
        }
      char* name = nullptr;
      if (XFetchName(dpy, w, &name) && name) info.Title = name;
      if (name) XFree(name);
      info.Stack = stack;
      info.Depth = a.depth;
      out.push_back(info);
    }
  }
  for (unsigned i = 0; i < n; ++i) CollectClients(dpy, kids[i], root, w == root ? int(i) : stack, pid, out);
  if (kids) XFree(kids);
}

}  // namespace

std::vector<XClientInfo> ClientWindows(const std::string& display, long pid) {
  std::vector<XClientInfo> out;
  ::Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return out;
  // A window may go while the tree is walked.
  auto old = XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
  CollectClients(dpy, DefaultRootWindow(dpy), DefaultRootWindow(dpy), -1, pid, out);
  XSync(dpy, False);
  XSetErrorHandler(old);
  XCloseDisplay(dpy);
  return out;
}

namespace {

// The owner of the screen's window manager selection (0: none).
::Window ManagerOwner(::Display* dpy) {
  return XGetSelectionOwner(dpy, XInternAtom(dpy, ("WM_S" + std::to_string(DefaultScreen(dpy))).c_str(), False));
}

// Whether the root names a check window that names itself, as a manager
// that runs does.
bool CheckWindowNamed(::Display* dpy) {
  std::vector<long> check = LongsOf(dpy, DefaultRootWindow(dpy), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  if (check.size() != 1) return false;
  std::vector<long> self = LongsOf(dpy, ::Window(check[0]), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  return self.size() == 1 && self[0] == check[0];
}

// Waits (up to ten seconds) until a window manager runs: it owns the screen
// (when it takes over from `before`: a new owner) and names its check window
// on the root.
bool ManagerRuns(::Display* dpy, bool replacing = false, ::Window before = 0) {
  auto old = XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
  bool up = false;
  for (int i = 0; i < 200 && !up; ++i) {
    const ::Window owner = ManagerOwner(dpy);
    up = owner && (!replacing || owner != before) && CheckWindowNamed(dpy);
    if (!up) usleep(50000);
  }
  XSync(dpy, False);
  XSetErrorHandler(old);
  return up;
}

bool ManagerRuns(const std::string& display) {
  ::Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return false;
  const bool up = ManagerRuns(dpy);
  XCloseDisplay(dpy);
  return up;
}

}  // namespace

namespace {

// Starts a program in a process group of its own (so that whatever it starts
// ends with it), its output into `log` (empty: nowhere).
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& env,
            const std::string& log) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  setpgid(0, 0);
  for (const auto& [name, value] : env)
    if (value.empty())
      unsetenv(name.c_str());
    else
      setenv(name.c_str(), value.c_str(), 1);
  if (int out = open(log.empty() ? "/dev/null" : log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644); out >= 0) {
    dup2(out, 1);
    dup2(out, 2);
  }
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

// Ends the process group of `pid` and waits for its leader.
void EndGroup(pid_t& pid) {
  if (pid <= 0) return;
  kill(-pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      kill(-pid, SIGKILL);  // what it started and left behind
      pid = -1;
      return;
    }
    usleep(20000);
  }
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Waits (up to ten seconds) until `find` reads something off the file.
std::string WaitInFile(const std::string& path, const std::function<std::string(const std::string&)>& find) {
  for (int i = 0; i < 200; ++i) {
    if (std::string found = find(ReadAll(path)); !found.empty()) return found;
    usleep(50000);
  }
  return "";
}

// What follows `said` on its line of `text` (empty: not there).
std::string After(const std::string& text, const std::string& said, const char* ends = "\n") {
  const size_t at = text.find(said);
  if (at == std::string::npos) return "";
  const size_t from = at + said.size(), end = text.find_first_of(ends, from);
  return end == std::string::npos ? "" : text.substr(from, end - from);
}

}  // namespace

bool XServer::StartDesktop(TDesktopKind kind, const std::string& folder, int AWidth, int AHeight) {
  if (kind == Xvfb) return Start(AWidth, AHeight);
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  // X servers make the sockets' folder themselves; a compositor may only put
  // its socket there.
  if (mkdir("/tmp/.X11-unix", 01777) == 0) chmod("/tmp/.X11-unix", 01777);
  FLog = folder + "/compositor.log";
  const std::string size = std::to_string(AWidth) + "x" + std::to_string(AHeight);
  std::vector<std::pair<std::string, std::string>> env = {
      {"XDG_RUNTIME_DIR", folder}, {"HOME", folder}, {"XDG_CONFIG_HOME", folder}, {"XDG_CACHE_HOME", folder},
      {"WAYLAND_DISPLAY", ""},     {"DISPLAY", ""},  {"XAUTHORITY", ""}};
  switch (kind) {
    case Weston:
      // Its log names the X display; XWayland itself starts with the first connection.
      FPid = Spawn({"weston", "--backend=headless-backend.so", "--use-pixman", "--xwayland", "--no-config",
                    "--socket=wayland-kestrane", "--width=" + std::to_string(AWidth),
                    "--height=" + std::to_string(AHeight), "--log=" + FLog},
                   env, "");
      FDisplay = WaitInFile(FLog, [](const std::string& t) { return After(t, "xserver listening on display "); });
      break;
    case Mutter:
      // GNOME's way: a Wayland compositor with a session bus of its own; its
      // log names the X display it offers, whose key lies in its runtime folder.
      FPid =
          Spawn({"dbus-run-session", "--", "mutter", "--headless", "--virtual-monitor", size, "--wayland"}, env, FLog);
      FDisplay = WaitInFile(FLog, [](const std::string& t) { return After(t, "Using public X11 display ", ","); });
      if (!FDisplay.empty())
        for (const auto& entry : std::filesystem::directory_iterator(folder))
          if (entry.path().filename().string().rfind(".mutter-Xwaylandauth", 0) == 0) FAuthority = entry.path();
      break;
    case Sway: {
      // sway runs as no one in particular when we are root (it refuses
      // root); its configuration tells the X display it offers and lets us in.
      const bool root = geteuid() == 0;
      struct passwd* nobody = root ? getpwnam("nobody") : nullptr;
      if (root && (!nobody || chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)) return false;
      struct passwd* me = getpwuid(getuid());
      const std::string said = folder + "/display";
      std::ofstream(folder + "/config") << "xwayland enable\n"
                                        << "output HEADLESS-1 resolution " << size << "\n"
                                        << "exec sh -c 'xhost +si:localuser:" << (me ? me->pw_name : "root")
                                        << " && echo \"$DISPLAY\" > " << said << ".new && mv " << said << ".new "
                                        << said << "'\n";
      env.insert(env.end(),
                 {{"WLR_BACKENDS", "headless"}, {"WLR_RENDERER", "pixman"}, {"WLR_LIBINPUT_NO_DEVICES", "1"}});
      std::vector<std::string> args = {"sway", "--config", folder + "/config"};
      if (root)
        args.insert(args.begin(), {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                                   "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups"});
      FPid = Spawn(args, env, FLog);
      FDisplay = WaitInFile(said, [](const std::string& t) { return After(t, ""); });
      break;
    }
    default:
      return false;
  }
  if (!FAuthority.empty()) setenv("XAUTHORITY", FAuthority.c_str(), 1);
  if (!FDisplay.empty() && ManagerRuns(FDisplay)) return true;
  EndGroup(FPid);
  return false;
}

XServer::~XServer() {
  if (!FAuthority.empty()) unsetenv("XAUTHORITY");
  if (FLog.empty()) {
    if (FPid > 0) {
      kill(FPid, SIGTERM);
      waitpid(FPid, nullptr, 0);
    }
    return;
  }
  EndGroup(FPid);
}

std::string XServer::Log() const { return ReadAll(FLog); }

bool XWindowManager::Start(const std::string& display, const std::string& home, TKind kind, bool replace) {
  ::Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return false;
  const ::Window before = ManagerOwner(dpy);
  FLog = home + "/manager-" + std::to_string(kind) + (replace ? "-replacing" : "") + ".log";
  std::vector<std::string> args;
  switch (kind) {
    case IceWM:
      args = {"icewm"};
      break;
    case Mutter:
      // GNOME's manager, with the session bus it wants.
      args = {"dbus-run-session", "--", "mutter", "--x11"};
      break;
    default:
      args = {"openbox", "--sm-disable"};
      break;
  }
  if (replace || kind == Mutter) args.push_back("--replace");
  FPid = Spawn(args, {{"DISPLAY", display}, {"HOME", home}, {"XDG_CONFIG_HOME", home}, {"XDG_CACHE_HOME", home}}, FLog);
  const bool up = FPid > 0 && ManagerRuns(dpy, replace, before);
  XCloseDisplay(dpy);
  if (!up) Stop();
  return up;
}

void XWindowManager::Stop() { EndGroup(FPid); }

std::string XWindowManager::Log() const { return ReadAll(FLog); }

bool XFramingManager::Start(const std::string& display, bool tells, bool frames) {
  ::Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return false;
  FDisplay = dpy;
  FTells = tells;
  FFrames = frames;
  ::Window root = DefaultRootWindow(dpy);
  XSelectInput(dpy, root, SubstructureRedirectMask);
  // Says it runs, as managers do.
  ::Window check = XCreateSimpleWindow(dpy, root, -10, -10, 1, 1, 0, 0, 0);
  Atom name = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
  for (::Window w : {root, check})
    XChangeProperty(dpy, w, name, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&check), 1);
  XSync(dpy, False);
  FThread = std::thread([this] { Serve(); });
  return true;
}

XFramingManager::~XFramingManager() {
  FStop = true;
  if (FThread.joinable()) FThread.join();
  // Its frames go with the connection; the clients go back to the root.
  if (FDisplay) XCloseDisplay(static_cast<::Display*>(FDisplay));
}

unsigned long XFramingManager::FrameOf(unsigned long client) {
  std::lock_guard<std::mutex> hold(FLock);
  for (const auto& [c, f] : FFramed)
    if (c == client) return f;
  return 0;
}

void XFramingManager::Tell(unsigned long client) {
  if (!FTells) return;
  auto* dpy = static_cast<::Display*>(FDisplay);
  XWindowAttributes a;
  ::Window child = 0;
  XEvent e{};
  e.xconfigure.type = ConfigureNotify;
  e.xconfigure.event = e.xconfigure.window = client;
  if (!XGetWindowAttributes(dpy, client, &a) ||
      !XTranslateCoordinates(dpy, client, a.root, 0, 0, &e.xconfigure.x, &e.xconfigure.y, &child))
    return;
  e.xconfigure.width = a.width;
  e.xconfigure.height = a.height;
  XSendEvent(dpy, client, False, StructureNotifyMask, &e);
}

void XFramingManager::Serve() {
  auto* dpy = static_cast<::Display*>(FDisplay);
  while (!FStop) {
    pollfd p{ConnectionNumber(dpy), POLLIN, 0};
    poll(&p, 1, 10);
    std::lock_guard<std::mutex> hold(FLock);
    while (XPending(dpy)) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type == MapRequest) {
        const ::Window client = e.xmaprequest.window;
        XWindowAttributes a;
        if (!XGetWindowAttributes(dpy, client, &a)) continue;
        long normal[2] = {NormalState, 0};
        const Atom wmState = XInternAtom(dpy, "WM_STATE", False);
        XChangeProperty(dpy, client, wmState, wmState, 32, PropModeReplace, reinterpret_cast<unsigned char*>(normal),
                        2);
        if (!FFrames) {
          XMapWindow(dpy, client);
          continue;
        }
        auto known = std::find_if(FFramed.begin(), FFramed.end(), [&](const auto& f) { return f.first == client; });
        ::Window frame = known == FFramed.end() ? 0 : known->second;
        if (!frame) {
          frame = XCreateSimpleWindow(dpy, a.root, 0, 0, unsigned(a.width + 2 * kBorder),
                                      unsigned(a.height + 2 * kBorder), 0, 0, 0x808080);
          // The client's own requests come to the manager from now on.
          XSelectInput(dpy, frame, SubstructureRedirectMask);
          XAddToSaveSet(dpy, client);
          XReparentWindow(dpy, client, frame, kBorder, kBorder);
          FFramed.emplace_back(client, frame);
        }
        XMapWindow(dpy, client);
        XMapWindow(dpy, frame);
      } else if (e.type == ConfigureRequest) {
        const XConfigureRequestEvent& r = e.xconfigurerequest;
        XWindowChanges c{};
        c.x = r.x;
        c.y = r.y;
        c.width = r.width;
        c.height = r.height;
        auto known = std::find_if(FFramed.begin(), FFramed.end(), [&](const auto& f) { return f.first == r.window; });
        if (known == FFramed.end()) {
          // Not framed (yet): as asked.
          XConfigureWindow(dpy, r.window, unsigned(r.value_mask & (CWX | CWY | CWWidth | CWHeight)), &c);
          continue;
        }
        const unsigned size = unsigned(r.value_mask & (CWWidth | CWHeight));
        if (size) {
          XConfigureWindow(dpy, r.window, size, &c);
          c.width += 2 * kBorder;
          c.height += 2 * kBorder;
          XConfigureWindow(dpy, known->second, size, &c);
        }
        Tell(r.window);
      }
    }
    XFlush(dpy);
  }
}

void XFramingManager::Place(unsigned long client, int x, int y) {
  const ::Window frame = FrameOf(client);
  std::lock_guard<std::mutex> hold(FLock);
  auto* dpy = static_cast<::Display*>(FDisplay);
  XMoveWindow(dpy, frame, x - kBorder, y - kBorder);
  XSync(dpy, False);
  Tell(client);
  XFlush(dpy);
}

bool XCompositor::Start(const std::string& display) {
  FDisplay = display;
  FPid = fork();
  if (FPid < 0) return false;
  if (FPid == 0) {
    // It reports errors of its own requests racing windows that go (not ours).
    if (int null = open("/dev/null", O_WRONLY); null >= 0) dup2(null, 2);
    execlp("xcompmgr", "xcompmgr", "-d", display.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (Owned(true)) return true;
  Stop();
  return false;
}

void XCompositor::Stop() {
  if (FPid <= 0) return;
  kill(FPid, SIGTERM);
  waitpid(FPid, nullptr, 0);
  FPid = -1;
  Owned(false);
}

// Waits (up to ten seconds) until the selection is owned or not.
bool XCompositor::Owned(bool owned) const {
  ::Display* dpy = XOpenDisplay(FDisplay.c_str());
  if (!dpy) return false;
  Atom selection = XInternAtom(dpy, ("_NET_WM_CM_S" + std::to_string(DefaultScreen(dpy))).c_str(), False);
  bool done = false;
  for (int i = 0; i < 200 && !done; ++i) {
    done = (XGetSelectionOwner(dpy, selection) != 0) == owned;
    if (!done) usleep(50000);
  }
  XCloseDisplay(dpy);
  return done;
}

bool ShapeContains(const std::string& display, unsigned long window, int x, int y) {
  ::Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return false;
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(dpy, window, ShapeBounding, &count, &ordering);
  bool in = false;
  for (int i = 0; i < count && !in; ++i)
    in = x >= rects[i].x && y >= rects[i].y && x < rects[i].x + rects[i].width && y < rects[i].y + rects[i].height;
  if (rects) XFree(rects);
  XCloseDisplay(dpy);
  return in;
}

struct XRequests::TState {
  ::Display* Control = nullptr;
  ::Display* Data = nullptr;
  XRecordContext Context = 0;
  bool Started = false;
  std::vector<XRecordedRequest> Recorded;
  std::vector<Atom> Types;  // of each request's client message (0: none)
};

XRequests::XRequests() : F(std::make_unique<TState>()) {}

namespace {

void OnRecorded(XPointer closure, XRecordInterceptData* d) {
  auto* s = reinterpret_cast<XRequests::TState*>(closure);
  if (d->category == XRecordStartOfData) s->Started = true;
  const size_t size = size_t(d->data_len) * 4;
  if (d->category == XRecordFromClient && size >= sizeof(xReq)) {
    XRecordedRequest r;
    r.Client = d->id_base;
    Atom type = 0;
    if (d->data[0] == X_SendEvent && size >= sizeof(xSendEventReq)) {
      const auto* req = reinterpret_cast<const xSendEventReq*>(d->data);
      r.Sent = true;
      r.Destination = r.Window = req->destination;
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
    } else if (d->data[0] == X_ConfigureWindow && size >= sizeof(xConfigureWindowReq)) {
      const auto* req = reinterpret_cast<const xConfigureWindowReq*>(d->data);
      const auto* values = reinterpret_cast<const uint32_t*>(req + 1);
      const unsigned mask = req->mask;
      if (mask & (CWSibling | CWStackMode)) {
        r.Window = req->window;
        // The values follow in the order of the mask's bits.
        if (mask & CWSibling) {
          const size_t at = size_t(__builtin_popcount(mask & (CWSibling - 1)));
          if (sizeof(xConfigureWindowReq) + (at + 1) * 4 <= size) r.Sibling = values[at];
        }
        s->Recorded.push_back(r);
        s->Types.push_back(0);
      }
    }
  }
  XRecordFreeData(d);
}

}  // namespace

bool XRequests::Start(const std::string& display) {
  F->Control = XOpenDisplay(display.c_str());
  F->Data = XOpenDisplay(display.c_str());
  int major = 0, minor = 0;
  if (!F->Control || !F->Data || !XRecordQueryVersion(F->Control, &major, &minor)) return false;
  XRecordRange* ranges[2] = {XRecordAllocRange(), XRecordAllocRange()};
  ranges[0]->core_requests.first = ranges[0]->core_requests.last = X_SendEvent;
  ranges[1]->core_requests.first = ranges[1]->core_requests.last = X_ConfigureWindow;
  XRecordClientSpec clients = XRecordAllClients;
  F->Context = XRecordCreateContext(F->Control, XRecordFromClientSequence, &clients, 1, ranges, 2);
  for (XRecordRange* r : ranges) XFree(r);
  XSync(F->Control, False);
  if (!F->Context || !XRecordEnableContextAsync(F->Data, F->Context, OnRecorded, reinterpret_cast<XPointer>(F.get())))
    return false;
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

XInput::XInput(const std::string& display) {
  ::Display* dpy = XOpenDisplay(display.c_str());
  int event = 0, error = 0, major = 0, minor = 0;
  if (dpy && !XTestQueryExtension(dpy, &event, &error, &major, &minor)) {
    XCloseDisplay(dpy);
    dpy = nullptr;
  }
  FDisplay = dpy;
}

XInput::~XInput() {
  if (FDisplay) XCloseDisplay(static_cast<::Display*>(FDisplay));
}

void XInput::MoveTo(int x, int y) {
  auto* dpy = static_cast<::Display*>(FDisplay);
  XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
  XSync(dpy, False);
}

void XInput::MoveToLater(int x, int y, int delayMs) {
  auto* dpy = static_cast<::Display*>(FDisplay);
  // The server holds the request that long; waiting for it would wait as long.
  XTestFakeMotionEvent(dpy, -1, x, y, unsigned(delayMs));
  XFlush(dpy);
}

void XInput::WarpTo(int x, int y) {
  auto* dpy = static_cast<::Display*>(FDisplay);
  XWarpPointer(dpy, None, DefaultRootWindow(dpy), 0, 0, 0, 0, x, y);
  XSync(dpy, False);
}

void XInput::Map(unsigned long window) {
  auto* dpy = static_cast<::Display*>(FDisplay);
  XMapWindow(dpy, window);
  XSync(dpy, False);
}

void XInput::Button(int button, bool down) {
  auto* dpy = static_cast<::Display*>(FDisplay);
  XTestFakeButtonEvent(dpy, unsigned(button), down ? True : False, CurrentTime);
  XSync(dpy, False);
}

void XInput::Type(const char* keysym) {
  auto* dpy = static_cast<::Display*>(FDisplay);
  KeyCode code = XKeysymToKeycode(dpy, XStringToKeysym(keysym));
  XTestFakeKeyEvent(dpy, code, True, CurrentTime);
  XTestFakeKeyEvent(dpy, code, False, CurrentTime);
  XSync(dpy, False);
}

namespace {

// A 32-bit client message about `window` of type `type` with up to five
// longs, sent to `target` with `mask`, as a window manager or a task bar sends it.
void SendClientMessage(::Display* dpy, ::Window target, long mask, ::Window window, const char* type,
                       std::initializer_list<long> data) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(dpy, type, False);
  e.xclient.format = 32;
  std::copy(data.begin(), data.end(), e.xclient.data.l);
  XSendEvent(dpy, target, False, mask, &e);
  XSync(dpy, False);
}

}  // namespace

void XInput::RequestClose(unsigned long window) {
  auto* dpy = static_cast<::Display*>(FDisplay);
  SendClientMessage(dpy, window, NoEventMask, window, "WM_PROTOCOLS",
                    {long(XInternAtom(dpy, "WM_DELETE_WINDOW", False)), CurrentTime});
}

unsigned long XInput::Focus() {
  auto* dpy = static_cast<::Display*>(FDisplay);
  ::Window w = 0;
  int revert = 0;
  XGetInputFocus(dpy, &w, &revert);
  return w == PointerRoot ? 0 : w;
}

// The server's time now, as a task bar stamps its requests: the time of a
// change to a property of a window of its own.
static unsigned long ServerTime(::Display* dpy) {
  ::Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), -10, -10, 1, 1, 0, 0, 0);
  XSelectInput(dpy, w, PropertyChangeMask);
  XChangeProperty(dpy, w, XA_WM_NAME, XA_STRING, 8, PropModeReplace, nullptr, 0);
  XEvent e;
  XWindowEvent(dpy, w, PropertyChangeMask, &e);
  XDestroyWindow(dpy, w);
  return e.xproperty.time;
}

void XInput::RequestActivate(unsigned long window) {
  auto* dpy = static_cast<::Display*>(FDisplay);
  // Source 2: from a pager or task bar.
  SendClientMessage(dpy, DefaultRootWindow(dpy), SubstructureRedirectMask | SubstructureNotifyMask, window,
                    "_NET_ACTIVE_WINDOW", {2, long(ServerTime(dpy))});
}

void XInput::RequestIconify(unsigned long window) {
  auto* dpy = static_cast<::Display*>(FDisplay);
  SendClientMessage(dpy, DefaultRootWindow(dpy), SubstructureRedirectMask | SubstructureNotifyMask, window,
                    "WM_CHANGE_STATE", {IconicState});
}

void XInput::RequestMaximized(unsigned long window, bool maximized) {
  auto* dpy = static_cast<::Display*>(FDisplay);
  // 1 adds, 0 removes; source 2: a pager or task bar.
  SendClientMessage(dpy, DefaultRootWindow(dpy), SubstructureRedirectMask | SubstructureNotifyMask, window,
                    "_NET_WM_STATE",
                    {maximized ? 1 : 0, long(XInternAtom(dpy, "_NET_WM_STATE_MAXIMIZED_VERT", False)),
                     long(XInternAtom(dpy, "_NET_WM_STATE_MAXIMIZED_HORZ", False)), 2});
}

void XInput::SetDecorated(unsigned long window, bool decorated) {
  auto* dpy = static_cast<::Display*>(FDisplay);
  // Flags: decorations given; decorations: all or none.
  long hints[5] = {2, 0, decorated ? 1 : 0, 0, 0};
  Atom motif = XInternAtom(dpy, "_MOTIF_WM_HINTS", False);
  XChangeProperty(dpy, window, motif, motif, 32, PropModeReplace, reinterpret_cast<unsigned char*>(hints), 5);
  XSync(dpy, False);
}

void XInput::SwitchWorkspace(int index) {
  auto* dpy = static_cast<::Display*>(FDisplay);
  SendClientMessage(dpy, DefaultRootWindow(dpy), SubstructureRedirectMask | SubstructureNotifyMask,
                    DefaultRootWindow(dpy), "_NET_CURRENT_DESKTOP", {index, long(ServerTime(dpy))});
}

void XInput::FocusNone() {
  auto* dpy = static_cast<::Display*>(FDisplay);
  XSetInputFocus(dpy, None, RevertToNone, CurrentTime);
  XSync(dpy, False);
}

}  // namespace kestrane

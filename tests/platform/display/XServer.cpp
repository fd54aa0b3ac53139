#include "tests/platform/display/XServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <utility>
#include <vector>

#include "tests/platform/display/XProperties.h"
#include "tests/platform/display/XScreen.h"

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
  FKind = kind;
  FFolder = folder;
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
      for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (const std::string name = entry.path().filename(); name.rfind("wayland-", 0) == 0 && entry.is_socket())
          FWayland = name;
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

std::vector<uint32_t> XServer::Screen(int& w, int& h) const {
  if (FKind == Xvfb) return GrabScreen(FDisplay, w, h);
  std::vector<uint32_t> out;
  if (FKind != Sway || FWayland.empty()) return out;
  const std::string file = FFolder + "/screen.ppm";
  std::filesystem::remove(file);
  pid_t pid = Spawn({"grim", "-t", "ppm", file}, {{"XDG_RUNTIME_DIR", FFolder}, {"WAYLAND_DISPLAY", FWayland}}, "");
  int status = 0;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return out;
  // A binary portable pixmap: "P6", width, height, 255, then RGB triples.
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  int most = 0;
  if (!(in >> magic >> w >> h >> most) || magic != "P6" || most != 255 || w <= 0 || h <= 0) return out;
  in.get();
  std::vector<unsigned char> rgb(size_t(w) * size_t(h) * 3);
  if (!in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()))) return out;
  out.resize(size_t(w) * size_t(h));
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = uint32_t(rgb[i * 3]) << 16 | uint32_t(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
  return out;
}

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

}  // namespace kestrane

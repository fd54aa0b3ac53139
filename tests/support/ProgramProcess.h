#pragma once
// A program of ours started for a test on a display (or with none), its
// standard output and error read through pipes.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kestrane::testkit {

class TProgramProcess {
 public:
  using Clock = std::chrono::steady_clock;

  TProgramProcess() = default;
  TProgramProcess(const TProgramProcess&) = delete;
  TProgramProcess& operator=(const TProgramProcess&) = delete;
  ~TProgramProcess() {
    if (FPid > 0) {
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
    }
    if (FOut >= 0) close(FOut);
    if (FErr >= 0) close(FErr);
  }

  // Starts APath with AArgs on the X display ADisplay (empty: DISPLAY unset,
  // so no display can be found), in AFolder (empty: ours). AEnv sets the
  // variables with a value and unsets those with none.
  bool Start(const std::string& APath, std::vector<std::string> AArgs, const std::string& ADisplay,
             const std::vector<std::pair<std::string, std::string>>& AEnv = {}, const std::string& AFolder = "") {
    int fds[2], errs[2];
    if (pipe(fds) != 0 || pipe(errs) != 0) return false;
    FPid = fork();
    if (FPid < 0) return false;
    if (FPid == 0) {
      dup2(fds[1], STDOUT_FILENO);
      dup2(errs[1], STDERR_FILENO);
      close(fds[0]);
      close(fds[1]);
      close(errs[0]);
      close(errs[1]);
      if (!AFolder.empty() && chdir(AFolder.c_str()) != 0) _exit(126);
      if (ADisplay.empty()) {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
      } else {
        setenv("DISPLAY", ADisplay.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
      }
      for (const auto& [name, value] : AEnv) {
        if (value.empty())
          unsetenv(name.c_str());
        else
          setenv(name.c_str(), value.c_str(), 1);
      }
      std::vector<char*> argv{const_cast<char*>(APath.c_str())};
      for (std::string& a : AArgs) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(APath.c_str(), argv.data());
      _exit(127);
    }
    close(fds[1]);
    close(errs[1]);
    FOut = fds[0];
    FErr = errs[0];
    return true;
  }

  pid_t Pid() const { return FPid; }

  // Everything it wrote to its standard error until it closed it.
  std::string Errors() {
    std::string text;
    char buf[256];
    for (ssize_t n; (n = read(FErr, buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
    return text;
  }

  // One line of its output; empty when none came in time.
  std::string ReadLine(std::chrono::milliseconds ATimeout) {
    std::string line;
    auto end = Clock::now() + ATimeout;
    while (Clock::now() < end) {
      pollfd p{FOut, POLLIN, 0};
      int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
      if (poll(&p, 1, std::max(left, 1)) <= 0) continue;
      char c;
      if (read(FOut, &c, 1) != 1) break;
      if (c == '\n') return line;
      line += c;
    }
    return {};
  }

  // Asks it to stop as a user closing the window would; its exit status, or
  // -1 when it did not end in time (it is then killed).
  int Stop(std::chrono::milliseconds ATimeout) {
    kill(FPid, SIGTERM);
    auto end = Clock::now() + ATimeout;
    int status = 0;
    while (Clock::now() < end) {
      if (waitpid(FPid, &status, WNOHANG) == FPid) {
        FPid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

 private:
  pid_t FPid = -1;
  int FOut = -1, FErr = -1;
};

}  // namespace kestrane::testkit

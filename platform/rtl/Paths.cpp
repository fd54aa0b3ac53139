/*
 * Answers the program-path and system-folder queries from Linux sources: the executable's path
 * from /proc/self/exe, the arguments from /proc/self/cmdline, and the two directory queries from a
 * per-user data folder. ExePath and CommandLine read their source again at each call, so nothing
 * is cached. GetWindowsDirectoryW and GetSystemDirectoryW share KestraneFolder, which finds the
 * data home, creates the folder and hands it to CopyOut. GetModuleFileNameW follows a different
 * buffer rule and truncates instead of copying nothing.
 */
#include "platform/rtl/Paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/rtl/Text.h"

namespace kestrane {

namespace {

std::string ExePath() {
  std::string buf(256, '\0');
  for (;;) {
    // readlink writes no NUL and stops at the buffer's end, so a result as long as the buffer may
    // be cut; the buffer then doubles (256, 512, ...) until it has passed 1 MiB, where the path is
    // given up as empty.
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < buf.size()) return buf.substr(0, static_cast<size_t>(n));
    if (buf.size() > (1u << 20)) return std::string();
    buf.resize(buf.size() * 2);
  }
}

std::vector<std::string> CommandLine() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> args;
  std::string arg;
  while (std::getline(in, arg, '\0')) args.push_back(arg);
  return args;
}

// Creates every missing folder of an absolute path.
bool MakeFolders(const std::string& path) {
  // Every '/' and the path's end mark a prefix to create: "/a/b" makes "/a", then "/a/b". The root
  // itself is skipped. EEXIST is also returned for a plain file, so the final stat checks that the
  // path really is a directory.
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    std::string part = path.substr(0, i);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string DataHome() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME or HOME is ignored. The fallback order is HOME, then the password
  // database entry; the result is empty when none of them is absolute.
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  std::string h = home && home[0] == '/' ? home : "";
  if (h.empty()) {
    if (passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') h = pw->pw_dir;
  }
  return h.empty() ? std::string() : h + "/.local/share";
}

UINT CopyOut(const UnicodeString& text, char16_t* buffer, UINT size) {
  // Too small: nothing is copied and the size needed, NUL included, is returned. A 10-character
  // path with size 10 returns 11; with size 11 it returns 10.
  if (text.size() + 1 > size) return static_cast<UINT>(text.size() + 1);
  text.copy(buffer, text.size());
  buffer[text.size()] = u'\0';
  return static_cast<UINT>(text.size());
}

UINT KestraneFolder(const char* leaf, char16_t* buffer, UINT size) {
  std::string base = DataHome();
  if (base.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  // A base of "/home/u/.local/share" gives "/home/u/.local/share/kestrane/windows"; the folders
  // are checked or created at every query.
  std::string path = base + "/kestrane/" + leaf;
  if (!MakeFolders(path)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  return CopyOut(Utf8ToString(path), buffer, size);
}

}  // namespace

UnicodeString ParamStr(Integer AIndex) {
  // Index 0 comes from the executable link, never from argv[0]. A negative index or one past the
  // last argument gives the empty string.
  if (AIndex == 0) return Utf8ToString(ExePath());
  auto args = CommandLine();
  return AIndex > 0 && static_cast<size_t>(AIndex) < args.size() ? Utf8ToString(args[static_cast<size_t>(AIndex)])
                                                                 : UnicodeString();
}

Integer ParamCount() {
  auto args = CommandLine();
  // argv[0] is not counted; an unreadable or empty command line counts as 0.
  return args.empty() ? 0 : static_cast<Integer>(args.size() - 1);
}

UINT GetWindowsDirectoryW(char16_t* lpBuffer, UINT uSize) { return KestraneFolder("windows", lpBuffer, uSize); }

UINT GetSystemDirectoryW(char16_t* lpBuffer, UINT uSize) { return KestraneFolder("system", lpBuffer, uSize); }

DWORD GetModuleFileNameW(HMODULE, char16_t* lpFilename, DWORD nSize) {
  UnicodeString path = Utf8ToString(ExePath());
  if (path.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  if (nSize == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // Cut to the buffer: nSize-1 characters plus a NUL, returning nSize. A 20-character path with
  // nSize 8 gives 7 characters and result 8.
  if (path.size() + 1 > nSize) {
    path.copy(lpFilename, nSize - 1);
    lpFilename[nSize - 1] = u'\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
  }
  path.copy(lpFilename, path.size());
  lpFilename[path.size()] = u'\0';
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(path.size());
}

}  // namespace kestrane

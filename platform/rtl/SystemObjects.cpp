/*
 * Emulates a set of Windows kernel calls on POSIX: named and private shared memory, directory
 * searches, a process token that refuses privileges, and attribute, delete and move calls by file
 * name. Every object that gets a handle lives in one process-wide table keyed by handle and
 * guarded by a single mutex; AddObject hands out numbers and CloseSystemObject takes them back. A
 * named mapping pairs a data file in a per-user folder with a sibling ".lock" file. Creators and
 * the closing holder queue on an exclusive flock of the lock file. Each live handle keeps a shared
 * flock on the data file, so an exclusive try-lock tells whether anyone else still holds it. Views
 * are recorded by base address so unmapping can recover the length munmap needs.
 */
#include "platform/rtl/SystemObjects.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"

namespace kestrane {

namespace {

// --- The handle table ------------------------------------------------------------

struct TSystemObject {
  // The virtual destructor lets the table own every kind through unique_ptr<TSystemObject> and
  // makes the type polymorphic, which the dynamic_cast in FindObject requires.
  virtual ~TSystemObject() = default;
};

// Size can end up larger than the size asked for, when an existing named mapping is bigger (see
// CreateFileMappingW).
struct TMapping : TSystemObject {
  int Fd = -1;  // -1: private memory
  // Path of the data file; the guard file is this path plus ".lock".
  std::string Path;
  uint64_t Size = 0;
  bool ReadOnly = false;
  ~TMapping() override {
    // Private memory has no file to remove.
    if (Fd < 0) return;
    // The last holder removes the file. Creators take the guard lock first,
    // so nobody opens the file between the test and the removal.
    const int guard = ::open((Path + ".lock").c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (guard >= 0) {
      // Retried only while a signal interrupts the wait (EINTR).
      while (::flock(guard, LOCK_EX) != 0 && errno == EINTR) {
      }
      // The exclusive try-lock succeeds only when no other descriptor holds a shared lock on the
      // data file, meaning this handle is the last one; the ".lock" file itself is left in place.
      if (::flock(Fd, LOCK_EX | LOCK_NB) == 0) ::unlink(Path.c_str());
    }
    ::close(Fd);  // lets go of the shared lock
    if (guard >= 0) {
      ::flock(guard, LOCK_UN);
      ::close(guard);
    }
  }
};

// A search is a snapshot of all matching entries taken by FindFirstFileW; Next is the index of the
// entry FindNextFileW returns next.
struct TSearch : TSystemObject {
  std::vector<WIN32_FIND_DATAW> Entries;
  size_t Next = 0;
};

// Holds no state: its presence in the table is what lets AdjustTokenPrivileges tell a token handle
// from any other handle.
struct TToken : TSystemObject {};

// File handles count up from 4; these lie far above them.
constexpr HANDLE kFirstHandle = 0x40000000;

// Lock guards all the other fields. Objects owns each handle's object; Views maps each live mmap
// base to its length.
struct TObjectTable {
  std::mutex Lock;
  std::map<HANDLE, std::unique_ptr<TSystemObject>> Objects;
  // Last handle given out; AddObject adds 4 before using it, so the first handle is kFirstHandle +
  // 4.
  HANDLE Next = kFirstHandle;
  std::map<const void*, size_t> Views;  // base -> length
  std::string MappingFolder;            // testing override
};

// A function-local static is built on first use, so calls made from other static initialisers
// still find a constructed table.
TObjectTable& Table() {
  static TObjectTable table;
  return table;
}

// Handles grow by 4 and are never reused: three calls return kFirstHandle + 4, + 8 and + 12.
HANDLE AddObject(std::unique_ptr<TSystemObject> AObject) {
  auto& t = Table();
  std::lock_guard<std::mutex> guard(t.Lock);
  t.Next += 4;
  t.Objects.emplace(t.Next, std::move(AObject));
  return t.Next;
}

// Yields null both for an unknown handle and for a handle of another kind, because dynamic_cast to
// the wrong type gives null.
template <class T>
T* FindObject(HANDLE AHandle) {
  auto& t = Table();
  std::lock_guard<std::mutex> guard(t.Lock);
  auto it = t.Objects.find(AHandle);
  return it == t.Objects.end() ? nullptr : dynamic_cast<T*>(it->second.get());
}

// Shorthand for the BOOL calls: sets the thread's last error and returns FALSE.
BOOL Fail(DWORD AError) {
  SetLastError(AError);
  return 0;
}

// Maps errno to the nearest Windows error; any value not listed becomes ERROR_GEN_FAILURE.
DWORD ErrnoError(int e) {
  switch (e) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EEXIST:
    case ENOTEMPTY:
      return ERROR_ALREADY_EXISTS;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EBUSY:
      return ERROR_ACCESS_DENIED;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC:
      return ERROR_DISK_FULL;
    default:
      return ERROR_GEN_FAILURE;
  }
}

// --- Named mappings ---------------------------------------------------------------

// A private folder of ours: created 0700, and refused unless it is a real
// folder owned by this user that nobody else may write into.
bool PrivateFolder(const std::string& APath) {
  // EEXIST is accepted so a folder made earlier still goes on to the ownership checks below.
  if (::mkdir(APath.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  // lstat, not stat, so a symbolic link at the path is refused rather than followed. The group and
  // other bits must all be clear: 0700 passes, 0750 fails.
  return ::lstat(APath.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 0077) == 0;
}

// Tries the test override first, then a folder under XDG_RUNTIME_DIR, then one under /tmp. Returns
// empty when none passes PrivateFolder.
std::string MappingFolder() {
  auto& t = Table();
  {
    std::lock_guard<std::mutex> guard(t.Lock);
    // The override is checked while holding the table lock. An override that fails yields empty
    // instead of falling back to the defaults.
    if (!t.MappingFolder.empty()) return PrivateFolder(t.MappingFolder) ? t.MappingFolder : std::string();
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // Only an absolute runtime folder owned by this user is used; anything else falls through to
  // /tmp.
  if (runtime && runtime[0] == '/') {
    struct stat st {};
    if (::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()) {
      std::string path = std::string(runtime) + "/kestrane-mappings";
      if (PrivateFolder(path)) return path;
    }
  }
  // The uid keeps users apart, and the base folder must itself pass the private checks before
  // "mappings" is made inside it.
  std::string base = "/tmp/kestrane-" + std::to_string(::getuid());
  if (!PrivateFolder(base)) return {};
  std::string path = base + "/mappings";
  return PrivateFolder(path) ? path : std::string();
}

// The file name of a mapping name: its UTF-8 bytes in hexadecimal (a long
// name by a 64-bit hash and its length), so no character of the name reaches
// the file system.
std::string MappingFileName(std::u16string_view AName) {
  // Example: the name "Ab" has UTF-8 bytes 0x41 0x62 and becomes "m-4162". Up to 100 bytes this
  // gives at most 202 characters.
  const std::string bytes = StringToUtf8(AName);
  static const char kHex[] = "0123456789abcdef";
  std::string out = "m-";
  if (bytes.size() <= 100) {
    for (unsigned char c : bytes) {
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
    return out;
  }
  // Longer names are hashed byte by byte (xor, then multiply), written as 16 hex digits from the
  // high nibble down, and followed by the byte count: a 150-byte name gives "m-", 16 digits, then
  // "-150".
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  for (int i = 60; i >= 0; i -= 4) out += kHex[(h >> i) & 15];
  return out + "-" + std::to_string(bytes.size());
}

}  // namespace

namespace testing_hooks {
// MappingFolder reads this on every call, so the change affects only mappings created afterwards.
void SetMappingFolder(const std::string& APath) {
  std::lock_guard<std::mutex> guard(Table().Lock);
  Table().MappingFolder = APath;
}
}  // namespace testing_hooks

HANDLE CreateFileMappingW(HANDLE AFile, void*, DWORD AProtect, DWORD AMaximumSizeHigh, DWORD AMaximumSizeLow,
                          LPCWSTR AName) {
  // The two halves are joined: high 0 and low 0x1000 give 4096 bytes.
  const uint64_t size = (uint64_t(AMaximumSizeHigh) << 32) | AMaximumSizeLow;
  // File-backed mappings are refused; only PAGE_READWRITE and PAGE_READONLY pass.
  if (AFile != INVALID_HANDLE_VALUE || size == 0 || size > MaxMappingSize ||
      (AProtect != PAGE_READWRITE && AProtect != PAGE_READONLY)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto mapping = std::make_unique<TMapping>();
  mapping->Size = size;
  mapping->ReadOnly = AProtect == PAGE_READONLY;
  // A null name and an empty name both make private memory with no file.
  const std::u16string_view name = AName ? std::u16string_view(AName) : std::u16string_view();
  bool existed = false;
  if (!name.empty()) {
    const std::string folder = MappingFolder();
    // With no usable private folder a named mapping is refused with ERROR_ACCESS_DENIED.
    if (folder.empty()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return 0;
    }
    const std::string path = folder + "/" + MappingFileName(name);
    // Creators take turns through a guard lock, so "first holder" is decided
    // once: whoever finds no other shared lock on the data file starts anew.
    const int guard = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (guard < 0) {
      SetLastError(ErrnoError(errno));
      return 0;
    }
    // Retried only on EINTR, as in the destructor.
    while (::flock(guard, LOCK_EX) != 0 && errno == EINTR) {
    }
    // O_NOFOLLOW refuses a symbolic link planted at the data path.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    int err = fd < 0 ? errno : 0;
    if (fd >= 0) {
      // The exclusive try-lock succeeds only when no process holds the shared lock, so any bytes
      // left in the file are stale. Truncating to 0 and then to size gives all zeros.
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // Nobody holds it: a new mapping, zero-filled.
        if (::ftruncate(fd, 0) != 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) err = errno;
      } else {
        // Someone holds the mapping, so this joins it. The file grows when the request is larger
        // and never shrinks: a file of 8192 bytes asked for 4096 keeps Size 8192.
        existed = true;
        struct stat st {};
        if (::fstat(fd, &st) != 0)
          err = errno;
        else if (static_cast<uint64_t>(st.st_size) < size && ::ftruncate(fd, static_cast<off_t>(size)) != 0)
          err = errno;
        else
          mapping->Size = std::max<uint64_t>(size, static_cast<uint64_t>(st.st_size));
      }
      // Turning this into the shared lock keeps the handle counted until the TMapping destructor
      // closes fd. The guard is still held, so no other creator can see the file unlocked in
      // between.
      if (err == 0 && ::flock(fd, LOCK_SH) != 0) err = errno;
      if (err != 0) ::close(fd);
    }
    ::flock(guard, LOCK_UN);
    ::close(guard);
    if (err != 0) {
      SetLastError(ErrnoError(err));
      return 0;
    }
    mapping->Fd = fd;
    mapping->Path = path;
  }
  // Private mappings reach here with Fd still -1.
  HANDLE h = AddObject(std::move(mapping));
  // The last error is set on success too, so a caller can read ERROR_ALREADY_EXISTS after getting
  // a non-zero handle.
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

void* MapViewOfFile(HANDLE AMapping, DWORD ADesiredAccess, DWORD AOffsetHigh, DWORD AOffsetLow, size_t ABytes) {
  TMapping* m = FindObject<TMapping>(AMapping);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Any access with the FILE_MAP_WRITE bit asks for a writable view, and FILE_MAP_ALL_ACCESS
  // (0xF001F) has that bit.
  const bool write = (ADesiredAccess & FILE_MAP_WRITE) != 0;
  if (write && m->ReadOnly) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  const uint64_t offset = (uint64_t(AOffsetHigh) << 32) | AOffsetLow;
  const long page = ::sysconf(_SC_PAGESIZE);
  // The offset must lie inside the mapping and on a page boundary. With 4096-byte pages and an
  // 8192-byte mapping, offset 4096 passes, ABytes 0 maps the remaining 4096, and ABytes 5000
  // fails.
  if (offset >= m->Size || (page > 0 && offset % static_cast<uint64_t>(page) != 0) ||
      (ABytes != 0 && ABytes > m->Size - offset)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const size_t length = ABytes ? ABytes : static_cast<size_t>(m->Size - offset);
  const int prot = PROT_READ | (write ? PROT_WRITE : 0);
  // A named mapping maps its file at the offset, shared with other processes; private memory uses
  // a shared anonymous region.
  void* p = m->Fd >= 0 ? ::mmap(nullptr, length, prot, MAP_SHARED, m->Fd, static_cast<off_t>(offset))
                       : ::mmap(nullptr, length, prot, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) {
    SetLastError(ErrnoError(errno));
    return nullptr;
  }
  // The length is recorded so that UnmapViewOfFile can be given only the base.
  std::lock_guard<std::mutex> guard(Table().Lock);
  Table().Views[p] = length;
  return p;
}

// Only a base returned by MapViewOfFile is accepted. An address inside a view, or one already
// unmapped, fails with ERROR_INVALID_PARAMETER.
BOOL UnmapViewOfFile(const void* ABaseAddress) {
  size_t length = 0;
  {
    auto& t = Table();
    std::lock_guard<std::mutex> guard(t.Lock);
    auto it = t.Views.find(ABaseAddress);
    if (it == t.Views.end()) return Fail(ERROR_INVALID_PARAMETER);
    length = it->second;
    // The entry is erased under the lock, and munmap runs after the lock is released.
    t.Views.erase(it);
  }
  ::munmap(const_cast<void*>(ABaseAddress), length);
  return 1;
}

// --- Searches ---------------------------------------------------------------------

namespace {

// Folds ASCII only, so 'é' and 'É' never match each other.
WideChar Fold(WideChar c) { return AsciiUpper(c); }

// Each '*' records its pattern position and the name position reached. On a mismatch the match
// resumes just after the star, with the star taking one more name character. For "*.TXT" against
// "a.txt": the star first takes nothing and '.' fails against 'a'. Backtracking lets the star take
// "a", and ".txt" then matches ignoring case.
bool Matches(std::u16string_view APattern, std::u16string_view AName) {
  // Iterative wildcard match with one backtrack point.
  size_t p = 0, n = 0, star = std::u16string_view::npos, mark = 0;
  while (n < AName.size()) {
    if (p < APattern.size() && (APattern[p] == u'?' || Fold(APattern[p]) == Fold(AName[n]))) {
      ++p;
      ++n;
    } else if (p < APattern.size() && APattern[p] == u'*') {
      star = p++;
      mark = n;
    } else if (star != std::u16string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < APattern.size() && APattern[p] == u'*') ++p;
  return p == APattern.size();
}

bool FillEntry(const std::string& APath, const UnicodeString& AName, WIN32_FIND_DATAW& AData) {
  struct stat st {};
  // stat follows symbolic links, so a link reports the attributes, size and time of its target.
  if (::stat(APath.c_str(), &st) != 0) return false;
  AData = WIN32_FIND_DATAW();
  AData.dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
  // Folders are never marked read-only; a file is read-only when this process may not write it.
  if (::access(APath.c_str(), W_OK) != 0 && !S_ISDIR(st.st_mode)) AData.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
  AData.ftLastWriteTime = st.st_mtime;
  const uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  AData.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  AData.nFileSizeLow = static_cast<DWORD>(size);
  // At most 259 units are copied, so cFileName[260], zeroed by the reset above, keeps a
  // terminating zero.
  const size_t n = std::min<size_t>(AName.size(), 259);
  std::copy_n(AName.data(), n, AData.cFileName);
  return true;
}

}  // namespace

HANDLE FindFirstFileW(LPCWSTR AFileName, WIN32_FIND_DATAW* AFindData) {
  if (!AFileName || !AFindData || !*AFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const UnicodeString full(AFileName);
  const UnicodeString folder = ExtractFilePath(full);
  const UnicodeString pattern = ExtractFileName(full);
  auto search = std::make_unique<TSearch>();
  // A pattern with no folder part searches the current directory.
  const std::string nativeFolder = folder.empty() ? std::string(".") : FileNameToNative(folder);
  // Without wildcards the name is looked up directly and nothing is listed. A path ending in a
  // separator has an empty pattern and so finds nothing.
  if (pattern.find_first_of(u"*?") == UnicodeString::npos) {
    WIN32_FIND_DATAW data;
    if (!pattern.empty() && FillEntry(FileNameToNative(full), pattern, data)) search->Entries.push_back(data);
  } else {
    DIR* dir = ::opendir(nativeFolder.c_str());
    if (!dir) {
      // A missing folder is reported as ERROR_PATH_NOT_FOUND rather than as ERROR_FILE_NOT_FOUND.
      SetLastError(ErrnoError(errno) == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : ErrnoError(errno));
      return INVALID_HANDLE_VALUE;
    }
    std::vector<std::pair<UnicodeString, std::string>> names;
    while (dirent* e = ::readdir(dir)) {
      const std::string leaf = e->d_name;
      if (leaf == "." || leaf == "..") continue;
      UnicodeString name = Utf8ToString(leaf);
      if (Matches(pattern, name)) names.emplace_back(std::move(name), nativeFolder + "/" + leaf);
    }
    ::closedir(dir);
    // Pairs sort by name first. An entry removed between readdir and the stat in FillEntry is left
    // out without error.
    std::sort(names.begin(), names.end());
    for (auto& [name, path] : names) {
      WIN32_FIND_DATAW data;
      if (FillEntry(path, name, data)) search->Entries.push_back(data);
    }
  }
  // No entry at all is ERROR_FILE_NOT_FOUND, and no handle is made.
  if (search->Entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *AFindData = search->Entries[0];
  // Entry 0 has already been returned, so FindNextFileW starts at 1.
  search->Next = 1;
  return AddObject(std::move(search));
}

BOOL FindNextFileW(HANDLE AFindFile, WIN32_FIND_DATAW* AFindData) {
  TSearch* s = FindObject<TSearch>(AFindFile);
  if (!s || !AFindData) return Fail(ERROR_INVALID_HANDLE);
  if (s->Next >= s->Entries.size()) return Fail(ERROR_NO_MORE_FILES);
  *AFindData = s->Entries[s->Next++];
  return 1;
}

// Only search handles are accepted here; other kinds are closed through CloseSystemObject.
BOOL FindClose(HANDLE AFindFile) {
  if (!FindObject<TSearch>(AFindFile)) return Fail(ERROR_INVALID_HANDLE);
  return CloseSystemObject(AFindFile) ? 1 : 0;
}

// --- Files by name ----------------------------------------------------------------

DWORD GetFileAttributesW(LPCWSTR AFileName) {
  if (!AFileName || !*AFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  WIN32_FIND_DATAW data;
  // An empty name makes FillEntry fill only the attributes. The errno left by its failed stat
  // supplies the error.
  if (!FillEntry(FileNameToNative(AFileName), u"", data)) {
    SetLastError(ErrnoError(errno));
    return INVALID_FILE_ATTRIBUTES;
  }
  return data.dwFileAttributes;
}

bool FileExists(const UnicodeString& AFileName) {
  const DWORD a = GetFileAttributesW(AFileName.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Folders are refused with ERROR_ACCESS_DENIED rather than removed. Because lstat is used, a link
// to a folder is deleted as a link.
BOOL DeleteFileW(LPCWSTR AFileName) {
  if (!AFileName || !*AFileName) return Fail(ERROR_INVALID_PARAMETER);
  const std::string path = FileNameToNative(AFileName);
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  if (::unlink(path.c_str()) != 0) return Fail(ErrnoError(errno));
  return 1;
}

bool DeleteFile(const UnicodeString& AFileName) { return DeleteFileW(AFileName.c_str()) != 0; }

BOOL MoveFileW(LPCWSTR AExistingFileName, LPCWSTR ANewFileName) {
  if (!AExistingFileName || !ANewFileName || !*AExistingFileName || !*ANewFileName)
    return Fail(ERROR_INVALID_PARAMETER);
  const std::string from = FileNameToNative(AExistingFileName);
  const std::string to = FileNameToNative(ANewFileName);
  struct stat st {};
  // lstat on the source, so a symbolic link is moved as the link itself.
  if (::lstat(from.c_str(), &st) != 0) return Fail(ErrnoError(errno));
  // link + unlink never replaces an existing target, unlike rename.
  if (!S_ISDIR(st.st_mode)) {
    // link fails when the target exists, which gives the no-replace rule for files. Moving across
    // file systems fails here too.
    if (::link(from.c_str(), to.c_str()) != 0) return Fail(ErrnoError(errno));
    ::unlink(from.c_str());
    return 1;
  }
  // For folders, the test for an existing target and the rename are two separate steps.
  if (::lstat(to.c_str(), &st) == 0) return Fail(ERROR_ALREADY_EXISTS);
  if (::rename(from.c_str(), to.c_str()) != 0) return Fail(ErrnoError(errno));
  return 1;
}

// --- Token and shutdown ------------------------------------------------------------

HANDLE GetCurrentProcess() { return ~HANDLE(0) - 1; }  // the pseudo handle -1

// Only the value from GetCurrentProcess is accepted, and each call adds a new token handle that
// must be closed.
BOOL OpenProcessToken(HANDLE AProcess, DWORD, HANDLE* AToken) {
  if (!AToken || AProcess != GetCurrentProcess()) return Fail(ERROR_INVALID_HANDLE);
  *AToken = AddObject(std::make_unique<TToken>());
  return 1;
}

BOOL LookupPrivilegeValueW(LPCWSTR, LPCWSTR AName, LUID* ALuid) {
  if (!AName || !ALuid) return Fail(ERROR_INVALID_PARAMETER);
  // The name is compared ignoring ASCII case.
  if (!AsciiSameText(AName, u"SeShutdownPrivilege")) return Fail(ERROR_NO_SUCH_PRIVILEGE);
  ALuid->LowPart = 19;
  ALuid->HighPart = 0;
  return 1;
}

// AReturnLength is zeroed first so it is set on every path. A valid token is still refused.
BOOL AdjustTokenPrivileges(HANDLE AToken, BOOL, TOKEN_PRIVILEGES*, DWORD, TOKEN_PRIVILEGES*, DWORD* AReturnLength) {
  if (AReturnLength) *AReturnLength = 0;
  if (!FindObject<TToken>(AToken)) return Fail(ERROR_INVALID_HANDLE);
  return Fail(ERROR_PRIVILEGE_NOT_HELD);
}

BOOL ExitWindowsEx(UINT, DWORD) { return Fail(ERROR_PRIVILEGE_NOT_HELD); }

// The object is moved out under the lock and destroyed when gone leaves scope after the unlock, so
// a TMapping destructor's flock waits and unlink never run while the table mutex is held.
bool CloseSystemObject(HANDLE AHandle) {
  std::unique_ptr<TSystemObject> gone;
  {
    auto& t = Table();
    std::lock_guard<std::mutex> guard(t.Lock);
    auto it = t.Objects.find(AHandle);
    if (it == t.Objects.end()) return false;
    gone = std::move(it->second);
    t.Objects.erase(it);
  }
  return true;
}

}  // namespace kestrane

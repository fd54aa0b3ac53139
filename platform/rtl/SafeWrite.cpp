#include "platform/rtl/SafeWrite.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ProcessState.h"
#include "platform/rtl/SysUtils.h"

namespace kestrane {

namespace {

constexpr int kDefaultLockTimeoutMs = 10000;
int gFailRenameAt = -1;
int gLockTimeoutMs = kDefaultLockTimeoutMs;
const TProcessStateEntry kSafeWriteState(u"SafeWriteFault", TStateLayer::Rtl, [] {
  gFailRenameAt = -1;
  gLockTimeoutMs = kDefaultLockTimeoutMs;
});

DWORD ErrnoToError(int AErr) {
  switch (AErr) {
    case ENOENT:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    default:
      return ERROR_WRITE_FAULT;
  }
}

// An open file descriptor, closed (and so unlocked) when it goes.
struct TFd {
  int Fd = -1;
  TFd() = default;
  explicit TFd(int AFd) : Fd(AFd) {}
  TFd(TFd&& AOther) noexcept : Fd(AOther.Fd) { AOther.Fd = -1; }
  TFd& operator=(TFd&& AOther) noexcept {
    std::swap(Fd, AOther.Fd);
    return *this;
  }
  ~TFd() {
    if (Fd >= 0) ::close(Fd);
  }
};

TFileStamp StampOf(const struct stat& st) {
  return TFileStamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), st.st_size,
                    Int64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// The file a path names, through any symlinks (which may dangle: the file
// they name is then created).
bool ResolveLinks(std::string& APath, int& AErr) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(APath.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(APath.c_str(), target.data(), target.size());
    if (n <= 0) {
      AErr = errno;
      return false;
    }
    target.resize(static_cast<size_t>(n));
    const size_t slash = APath.rfind('/');
    if (target[0] != '/' && slash != std::string::npos) target = APath.substr(0, slash + 1) + target;
    APath = std::move(target);
  }
  AErr = ELOOP;
  return false;
}

bool WriteAll(int AFd, std::string_view ABytes, int& AErr) {
  size_t done = 0;
  while (done < ABytes.size()) {
    const ssize_t n = ::write(AFd, ABytes.data() + done, ABytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      AErr = n < 0 ? errno : ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Takes the lock, waiting until ADeadline at most.
bool LockUntil(int AFd, int AOperation, std::chrono::steady_clock::time_point ADeadline) {
  for (int wait = 1;; wait = std::min(wait * 2, 20)) {
    if (::flock(AFd, AOperation | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= ADeadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
  }
}

// Opens the file at APath and locks it. The name may be given to another file
// while the lock is waited for (a writer renamed its new version over it):
// then that file is locked instead. -1 with AError set on failure.
TFd OpenLocked(const std::string& APath, int AFlags, int AOperation, DWORD& AError) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(gLockTimeoutMs);
  for (;;) {
    TFd file(::open(APath.c_str(), AFlags | O_CLOEXEC, 0666));
    if (file.Fd < 0) {
      AError = ErrnoToError(errno);
      return file;
    }
    if (!LockUntil(file.Fd, AOperation, deadline)) {
      AError = ERROR_LOCK_VIOLATION;
      return TFd();
    }
    struct stat locked {
    }, named{};
    if (::fstat(file.Fd, &locked) == 0 && ::stat(APath.c_str(), &named) == 0 && locked.st_ino == named.st_ino &&
        locked.st_dev == named.st_dev)
      return file;
  }
}

// The whole content of an open file, at most AMaxSize bytes.
DWORD ReadAll(int AFd, Int64 AMaxSize, std::string& ABytes) {
  struct stat st {};
  if (::fstat(AFd, &st) != 0) return ErrnoToError(errno);
  if (!S_ISREG(st.st_mode)) return ERROR_ACCESS_DENIED;
  if (st.st_size > AMaxSize) return ERROR_FILE_TOO_LARGE;
  ABytes.resize(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (done < ABytes.size()) {
    const ssize_t n = ::pread(AFd, ABytes.data() + done, ABytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ERROR_READ_FAULT;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  ABytes.resize(done);
  return ERROR_SUCCESS;
}

// Writes the bytes to a new temporary file beside APath, flushed, with the
// mode and owner of ATarget (when it exists). Returns the temporary's name,
// or an empty string with AError set (AErrno: the system's reason).
std::string WriteTemporary(const std::string& APath, const struct stat* ATarget, std::string_view ABytes, DWORD& AError,
                           int& AErrno, TFileStamp* AStamp = nullptr) {
  std::string temp = APath + ".XXXXXX";
  TFd file(::mkstemp(temp.data()));
  if (file.Fd < 0) {
    AErrno = errno;
    AError = ErrnoToError(errno);
    return {};
  }
  int err = 0;
  if (WriteAll(file.Fd, ABytes, err) && ::fsync(file.Fd) != 0) err = errno;
  if (err == 0) {
    if (ATarget) {
      // The owner only where permitted; a change of owner clears set-id bits,
      // so the mode comes after it.
      if (::fchown(file.Fd, ATarget->st_uid, ATarget->st_gid) != 0) {
        // Not permitted: the new file stays ours.
      }
      if (::fchmod(file.Fd, ATarget->st_mode & 07777) != 0) err = errno;
    } else {
      // mkstemp makes the file private; a new file gets the usual permissions.
      const mode_t mask = ::umask(0);
      ::umask(mask);
      if (::fchmod(file.Fd, 0666 & ~mask) != 0) err = errno;
    }
  }
  struct stat st {};
  if (err == 0 && AStamp && ::fstat(file.Fd, &st) == 0) *AStamp = StampOf(st);
  if (::close(file.Fd) != 0 && err == 0) err = errno;
  file.Fd = -1;
  if (err != 0) {
    ::unlink(temp.c_str());
    AErrno = err;
    AError = ErrnoToError(err);
    return {};
  }
  return temp;
}

// Where the folder takes no new file but the file is writable: the new content
// over the old, and the old (read here, only on this rare path) put back when
// that fails.
DWORD UpdateInPlace(const std::string& APath, std::string_view ABytes, TFileStamp* AStamp) {
  TFd file(::open(APath.c_str(), O_RDWR | O_CLOEXEC));
  if (file.Fd < 0) return ErrnoToError(errno);
  std::string previous;
  if (DWORD error = ReadAll(file.Fd, INT64_MAX, previous); error != ERROR_SUCCESS) return error;
  auto put = [&](std::string_view ABody, int& AErr) {
    return ::lseek(file.Fd, 0, SEEK_SET) == 0 && WriteAll(file.Fd, ABody, AErr) &&
           ::ftruncate(file.Fd, static_cast<off_t>(ABody.size())) == 0 && ::fsync(file.Fd) == 0;
  };
  int err = 0;
  if (!put(ABytes, err)) {
    const DWORD error = ErrnoToError(err ? err : errno);
    int ignored = 0;
    put(previous, ignored);
    return error;
  }
  struct stat st {};
  if (AStamp && ::fstat(file.Fd, &st) == 0) *AStamp = StampOf(st);
  return ERROR_SUCCESS;
}

// The checks every replacement makes of its target (links already resolved).
DWORD CheckTarget(const std::string& APath, struct stat& ATarget, bool& AExists) {
  AExists = ::stat(APath.c_str(), &ATarget) == 0;
  if (!AExists) return ERROR_SUCCESS;
  if (!S_ISREG(ATarget.st_mode)) return ERROR_ACCESS_DENIED;
  if ((ATarget.st_mode & 0222) == 0) return ERROR_FILE_READ_ONLY;
  return ERROR_SUCCESS;
}

// Puts the bytes at APath: a temporary renamed over it, or in place where only
// the file is writable.
DWORD ReplaceOne(const std::string& APath, std::string_view ABytes, TFileStamp* AStamp) {
  struct stat target {};
  bool exists = false;
  DWORD error = CheckTarget(APath, target, exists);
  if (error != ERROR_SUCCESS) return error;
  int err = 0;
  const std::string temp = WriteTemporary(APath, exists ? &target : nullptr, ABytes, error, err, AStamp);
  if (temp.empty()) {
    if (exists && (err == EACCES || err == EPERM)) return UpdateInPlace(APath, ABytes, AStamp);
    return error;
  }
  if (gFailRenameAt == 0 || std::rename(temp.c_str(), APath.c_str()) != 0) {
    error = gFailRenameAt == 0 ? ERROR_ACCESS_DENIED : ErrnoToError(errno);
    ::unlink(temp.c_str());
    return error;
  }
  return ERROR_SUCCESS;
}

struct TPending {
  std::string Path;
  std::string Temp;    // the new content, until renamed
  std::string Backup;  // a second name of the old file, when there was one
};

}  // namespace

namespace testing_hooks {
void FailSafeWriteRenameAt(int AIndex) { gFailRenameAt = AIndex; }
void SetFileLockTimeout(int AMilliseconds) {
  gLockTimeoutMs = AMilliseconds < 0 ? kDefaultLockTimeoutMs : AMilliseconds;
}
}  // namespace testing_hooks

DWORD TryWriteFilesSafely(std::span<const TSafeWritePart> AParts, UnicodeString* AFailedFile) {
  std::vector<TPending> pending(AParts.size());
  DWORD error = ERROR_SUCCESS;
  auto cleanUp = [&] {
    for (auto& p : pending) {
      if (!p.Temp.empty()) ::unlink(p.Temp.c_str());
      if (!p.Backup.empty()) ::unlink(p.Backup.c_str());
    }
  };
  auto fail = [&](size_t AIndex, DWORD AError) {
    if (AFailedFile) *AFailedFile = AParts[AIndex].FileName;
    cleanUp();
    return AError;
  };

  for (size_t i = 0; i < AParts.size(); ++i) {
    pending[i].Path = FileNameToNative(AParts[i].FileName);
    int err = 0;
    if (pending[i].Path.empty()) return fail(i, ERROR_PATH_NOT_FOUND);
    if (!ResolveLinks(pending[i].Path, err)) return fail(i, ErrnoToError(err));
  }
  // One file: replaced alone, in place where only the file is writable.
  if (AParts.size() == 1) {
    error = ReplaceOne(pending[0].Path, AParts[0].Bytes, nullptr);
    return error == ERROR_SUCCESS ? error : fail(0, error);
  }
  for (size_t i = 0; i < AParts.size(); ++i) {
    struct stat target {};
    bool exists = false;
    error = CheckTarget(pending[i].Path, target, exists);
    if (error != ERROR_SUCCESS) return fail(i, error);
    int err = 0;
    pending[i].Temp = WriteTemporary(pending[i].Path, exists ? &target : nullptr, AParts[i].Bytes, error, err);
    if (pending[i].Temp.empty()) return fail(i, error);
  }
  // Each old file keeps a second name until all are replaced, so a failed
  // rename can put the earlier ones back.
  for (size_t i = 0; i < AParts.size(); ++i) {
    std::string backup = pending[i].Path + ".old.XXXXXX";
    TFd fd(::mkstemp(backup.data()));
    if (fd.Fd < 0) return fail(i, ErrnoToError(errno));
    ::unlink(backup.c_str());
    if (::link(pending[i].Path.c_str(), backup.c_str()) == 0)
      pending[i].Backup = backup;
    else if (errno != ENOENT)
      return fail(i, ErrnoToError(errno));
  }
  for (size_t i = 0; i < AParts.size(); ++i) {
    const bool ok =
        static_cast<int>(i) != gFailRenameAt && std::rename(pending[i].Temp.c_str(), pending[i].Path.c_str()) == 0;
    if (!ok) {
      error = static_cast<int>(i) == gFailRenameAt ? ERROR_ACCESS_DENIED : ErrnoToError(errno);
      for (size_t j = 0; j < i; ++j) {
        if (!pending[j].Backup.empty()) {
          std::rename(pending[j].Backup.c_str(), pending[j].Path.c_str());
          pending[j].Backup.clear();
        } else {
          ::unlink(pending[j].Path.c_str());
        }
      }
      return fail(i, error);
    }
    pending[i].Temp.clear();
  }
  cleanUp();
  return ERROR_SUCCESS;
}

void WriteFilesSafely(std::span<const TSafeWritePart> AParts) {
  UnicodeString name;
  DWORD error = TryWriteFilesSafely(AParts, &name);
  if (error != ERROR_SUCCESS) throw EFCreateError(u"Cannot create file \"" + name + u"\". " + SysErrorMessage(error));
}

void WriteFileSafely(const UnicodeString& AFileName, std::string_view ABytes) {
  const TSafeWritePart part{AFileName, ABytes};
  WriteFilesSafely({&part, 1});
}

// ---------------------------------------------------------------------------
// Shared files

TFileStamp GetFileStamp(const UnicodeString& AFileName) {
  struct stat st {};
  return ::stat(FileNameToNative(AFileName).c_str(), &st) == 0 ? StampOf(st) : TFileStamp();
}

bool ReadFileLocked(const UnicodeString& AFileName, Int64 AMaxSize, std::string& ABytes, DWORD& AError,
                    TFileStamp* AStamp) {
  ABytes.clear();
  AError = ERROR_SUCCESS;
  if (AStamp) *AStamp = TFileStamp();
  const std::string path = FileNameToNative(AFileName);
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
  TFd file = OpenLocked(path, O_RDONLY, LOCK_SH, AError);
  if (file.Fd < 0) {
    // Gone meanwhile: no file.
    if (AError == ERROR_PATH_NOT_FOUND) {
      AError = ERROR_SUCCESS;
      return false;
    }
    return true;
  }
  AError = ReadAll(file.Fd, AMaxSize, ABytes);
  if (AStamp && ::fstat(file.Fd, &st) == 0) *AStamp = StampOf(st);
  return true;
}

DWORD TryUpdateFileLocked(const UnicodeString& AFileName, Int64 AMaxSize, const TFileChange& AChange,
                          TFileStamp* AStamp) {
  std::string path = FileNameToNative(AFileName);
  int err = 0;
  if (path.empty()) return ERROR_PATH_NOT_FOUND;
  if (!ResolveLinks(path, err)) return ErrnoToError(err);
  struct stat st {};
  const bool existed = ::stat(path.c_str(), &st) == 0;
  if (existed && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) return ERROR_FILE_READ_ONLY;
  // The lock lives on the file itself, so a file that is not there yet is
  // made (empty) to hold it, and removed again when nothing is written.
  DWORD error = ERROR_SUCCESS;
  TFd file = OpenLocked(path, O_RDONLY | O_CREAT, LOCK_EX, error);
  if (file.Fd < 0) return error;
  bool created = false;
  struct stat locked {};
  if (::fstat(file.Fd, &locked) == 0) created = !existed && locked.st_size == 0;
  auto forget = [&] {
    if (created) ::unlink(path.c_str());
  };
  std::string bytes;
  error = ReadAll(file.Fd, AMaxSize, bytes);
  if (error != ERROR_SUCCESS) {
    forget();
    return error;
  }
  bool changed = false;
  try {
    changed = AChange(bytes);
  } catch (...) {
    forget();
    throw;
  }
  if (!changed) {
    forget();
    if (AStamp && !created) *AStamp = StampOf(locked);
    return ERROR_SUCCESS;
  }
  error = ReplaceOne(path, bytes, AStamp);
  if (error != ERROR_SUCCESS) forget();
  return error;
}

// ---------------------------------------------------------------------------
// TAppendFile

TAppendFile::TAppendFile(const UnicodeString& AFileName) : FPath(FileNameToNative(AFileName)) {
  if (FPath.empty())
    FError = ERROR_PATH_NOT_FOUND;
  else
    FError = Reopen();
}

TAppendFile::~TAppendFile() {
  if (FFile >= 0) ::close(FFile);
}

DWORD TAppendFile::Reopen() {
  if (FFile >= 0) ::close(FFile);
  DWORD error = ERROR_SUCCESS;
  TFd file = OpenLocked(FPath, O_WRONLY | O_APPEND | O_CREAT, LOCK_EX, error);
  FFile = file.Fd;
  file.Fd = -1;
  return error;
}

Int64 TAppendFile::Size() const {
  struct stat st {};
  return FFile >= 0 && ::fstat(FFile, &st) == 0 ? Int64(st.st_size) : -1;
}

DWORD TAppendFile::Clear() { return ::ftruncate(FFile, 0) == 0 ? ERROR_SUCCESS : ErrnoToError(errno); }

DWORD TAppendFile::Append(std::string_view ABytes) {
  int err = 0;
  return WriteAll(FFile, ABytes, err) ? ERROR_SUCCESS : ErrnoToError(err);
}

}  // namespace kestrane

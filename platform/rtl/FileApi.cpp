/*
 * Provides Windows-style file handles on top of POSIX descriptors. A process-wide table, guarded
 * by a mutex, maps each handle value to its descriptor, the file's device and inode, and the
 * access and share flags given at open. CreateFileW adds entries and CloseHandle removes them.
 * Read, write, seek, size, truncate and flush each copy the entry out through Lookup and then work
 * on the descriptor without the lock. Failures return a failure value and set a per-thread
 * last-error code, with errno values translated to Windows codes; they do not throw.
 */
#include "platform/rtl/FileApi.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <string>

#include "platform/rtl/SystemObjects.h"
#include "platform/rtl/Text.h"

namespace kestrane {

namespace {

// Each thread has its own copy, so one thread's failure never changes the code another thread
// reads with GetLastError.
thread_local DWORD tLastError = ERROR_SUCCESS;

// Device and inode identify the file itself, whatever name opened it. Access keeps only the
// GENERIC_READ and GENERIC_WRITE bits.
struct OpenFile {
  int fd = -1;
  dev_t device = 0;
  ino_t inode = 0;
  DWORD access = 0;
  DWORD share = 0;
};

// Handles are small multiples of 4, like the system's; 0 is never one.
struct HandleTable {
  std::mutex lock;
  std::map<THandle, OpenFile> files;
  // Starts at 4 and is only ever increased by 4, so the value of a closed handle is not handed out
  // again.
  THandle next = 4;
};

// A function-local static is built on first use, so a call made during another file's static
// initialisation still finds a constructed table.
HandleTable& Table() {
  static HandleTable table;
  return table;
}

// Maps errno to the nearest Windows code. For example, EISDIR becomes ERROR_ACCESS_DENIED and
// EFBIG becomes ERROR_DISK_FULL; any value not listed becomes ERROR_GEN_FAILURE.
DWORD ErrorFromErrno(int e) {
  switch (e) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_FILE_EXISTS;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ERROR_DISK_FULL;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    default:
      return ERROR_GEN_FAILURE;
  }
}

// Returns 0 so BOOL functions can write "return Fail(code)". Functions that return a handle ignore
// the result and return INVALID_HANDLE_VALUE.
BOOL Fail(DWORD error) {
  tLastError = error;
  return 0;
}

// Two opens of one file conflict when either wants an access that the
// other does not share.
bool Conflicts(DWORD access, DWORD share, const OpenFile& other) {
  // Example: an open handle has GENERIC_READ access and shares FILE_SHARE_READ. A new
  // GENERIC_WRITE request conflicts because writing is not shared. A GENERIC_READ request that
  // shares FILE_SHARE_READ passes. A GENERIC_READ request with share 0 conflicts, because the
  // existing handle reads and the new one does not share reading.
  return ((access & GENERIC_READ) && !(other.share & FILE_SHARE_READ)) ||
         ((access & GENERIC_WRITE) && !(other.share & FILE_SHARE_WRITE)) ||
         ((other.access & GENERIC_READ) && !(share & FILE_SHARE_READ)) ||
         ((other.access & GENERIC_WRITE) && !(share & FILE_SHARE_WRITE));
}

// The open file of a handle, copied under the lock (handles are not shared
// between threads while in use).
bool Lookup(HANDLE h, OpenFile& out) {
  // The entry is copied rather than referenced, because the map may change once the lock is
  // released.
  auto& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.files.find(h);
  if (it == table.files.end()) return false;
  out = it->second;
  return true;
}

}  // namespace

// For example, u"dir\\a.ini" becomes "dir/a.ini" encoded as UTF-8.
std::string FileNameToNative(std::u16string_view AFileName) {
  UnicodeString name(AFileName);
  for (auto& c : name)
    if (c == u'\\') c = u'/';
  return StringToUtf8(name);
}

HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, void*, DWORD dwCreationDisposition,
                   DWORD, HANDLE) {
  // A null or empty name reports ERROR_PATH_NOT_FOUND.
  if (!lpFileName || !*lpFileName) {
    Fail(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::u16string_view fileName(lpFileName);
  // Only the five creation dispositions from CREATE_NEW to TRUNCATE_EXISTING are accepted.
  if (fileName.find(u'\0') != std::u16string_view::npos || dwCreationDisposition < CREATE_NEW ||
      dwCreationDisposition > TRUNCATE_EXISTING) {
    Fail(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string path = FileNameToNative(fileName);
  bool read = dwDesiredAccess & GENERIC_READ, write = dwDesiredAccess & GENERIC_WRITE;
  // Checked before anything is opened, so this failure creates no descriptor and touches no file.
  if (dwCreationDisposition == TRUNCATE_EXISTING && !write) {
    Fail(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // An access of 0 opens the file read-only at the POSIX level. O_CLOEXEC keeps the descriptor out
  // of any program started by exec.
  int flags = O_CLOEXEC | (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY);
  // CREATE_NEW uses O_EXCL, so an existing file fails with EEXIST, which maps to
  // ERROR_FILE_EXISTS. OPEN_EXISTING and TRUNCATE_EXISTING add no flags, so a missing file fails
  // with ENOENT. O_TRUNC is never used; truncation happens further down.
  switch (dwCreationDisposition) {
    case CREATE_NEW:
      flags |= O_CREAT | O_EXCL;
      break;
    case CREATE_ALWAYS:
    case OPEN_ALWAYS:
      flags |= O_CREAT;
      break;
    default:
      break;
  }

  auto& table = Table();
  // The lock is held from the stat through registering the handle, so no other CreateFileW in this
  // process can slip between the sharing check and the insert.
  std::lock_guard<std::mutex> guard(table.lock);
  struct stat before {};
  // Recorded before open, because O_CREAT would make the file exist. It decides truncation and
  // whether ERROR_ALREADY_EXISTS is reported.
  bool existed = ::stat(path.c_str(), &before) == 0;
  int fd;
  do {
    // The call is retried when interrupted by a signal. Mode 0666 applies only when the file is
    // created, and the umask reduces it.
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    int e = errno;
    DWORD error = ErrorFromErrno(e);
    // A missing folder on the way is a missing path, not a missing file.
    if (e == ENOENT) {
      // For example, opening "a/b/c.ini" when "a/b" does not exist gives ERROR_PATH_NOT_FOUND;
      // when "a/b" exists it stays ERROR_FILE_NOT_FOUND. The test slash > 0 leaves a name directly
      // under "/" as file-not-found.
      auto slash = path.find_last_of('/');
      struct stat dir {};
      if (slash != std::string::npos && slash > 0 && ::stat(path.substr(0, slash).c_str(), &dir) != 0)
        error = ERROR_PATH_NOT_FOUND;
    }
    Fail(error);
    return INVALID_HANDLE_VALUE;
  }
  struct stat st {};
  // POSIX lets a directory be opened read-only, so directories are refused here with
  // ERROR_ACCESS_DENIED.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    Fail(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // Matching is by device and inode, so two names for the same file still conflict with each
  // other.
  for (const auto& [h, other] : table.files) {
    if (other.device == st.st_dev && other.inode == st.st_ino && Conflicts(dwDesiredAccess, dwShareMode, other)) {
      ::close(fd);
      Fail(ERROR_SHARING_VIOLATION);
      return INVALID_HANDLE_VALUE;
    }
  }
  // Only an existing file is cut, and only after the sharing check has passed, so a refused open
  // leaves the file's content as it was.
  if (existed && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == TRUNCATE_EXISTING)) {
    if (::ftruncate(fd, 0) != 0) {
      int e = errno;
      ::close(fd);
      Fail(ErrorFromErrno(e));
      return INVALID_HANDLE_VALUE;
    }
  }
  THandle h = table.next;
  table.next += 4;
  table.files[h] = OpenFile{fd, st.st_dev, st.st_ino, dwDesiredAccess & (GENERIC_READ | GENERIC_WRITE), dwShareMode};
  // A successful CREATE_ALWAYS or OPEN_ALWAYS on a file that already existed still returns a
  // handle but reports ERROR_ALREADY_EXISTS. Every other success clears the last error.
  tLastError = existed && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS)
                   ? ERROR_ALREADY_EXISTS
                   : ERROR_SUCCESS;
  return h;
}

BOOL CloseHandle(HANDLE hObject) {
  auto& table = Table();
  int fd;
  {
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.files.find(hObject);
    // Handles missing from the file table are passed to CloseSystemObject. ERROR_INVALID_HANDLE is
    // reported only if that also fails.
    if (it == table.files.end()) return CloseSystemObject(hObject) ? 1 : Fail(ERROR_INVALID_HANDLE);
    fd = it->second.fd;
    // The entry is removed under the lock, but close runs after the lock is released, so a slow
    // close does not hold up other threads.
    table.files.erase(it);
  }
  ::close(fd);
  return 1;
}

BOOL ReadFile(HANDLE hFile, void* lpBuffer, DWORD nNumberOfBytesToRead, DWORD* lpNumberOfBytesRead, void*) {
  // The count is cleared first, so every failure path reports either 0 or the bytes done before
  // the error.
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
  OpenFile f;
  if (!Lookup(hFile, f)) return Fail(ERROR_INVALID_HANDLE);
  if (!(f.access & GENERIC_READ)) return Fail(ERROR_ACCESS_DENIED);
  auto* p = static_cast<char*>(lpBuffer);
  DWORD done = 0;
  while (done < nNumberOfBytesToRead) {
    // read may return fewer bytes than asked, so the loop continues from where it stopped. A
    // return of 0 means end of file and ends the loop with a partial count and success.
    ssize_t n = ::read(f.fd, p + done, nNumberOfBytesToRead - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (lpNumberOfBytesRead) *lpNumberOfBytesRead = done;
      return Fail(ERROR_READ_FAULT);
    }
    if (n == 0) break;
    done += static_cast<DWORD>(n);
  }
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = done;
  return 1;
}

BOOL WriteFile(HANDLE hFile, const void* lpBuffer, DWORD nNumberOfBytesToWrite, DWORD* lpNumberOfBytesWritten, void*) {
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
  OpenFile f;
  if (!Lookup(hFile, f)) return Fail(ERROR_INVALID_HANDLE);
  if (!(f.access & GENERIC_WRITE)) return Fail(ERROR_ACCESS_DENIED);
  auto* p = static_cast<const char*>(lpBuffer);
  DWORD done = 0;
  while (done < nNumberOfBytesToWrite) {
    // A short write continues from the byte where it stopped. Only an error ends the loop early.
    ssize_t n = ::write(f.fd, p + done, nNumberOfBytesToWrite - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = done;
      // Disk-space errors map to ERROR_DISK_FULL; every other write error maps to
      // ERROR_WRITE_FAULT.
      return Fail(e == ENOSPC || e == EFBIG || e == EDQUOT ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
    }
    done += static_cast<DWORD>(n);
  }
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = done;
  return 1;
}

BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, LARGE_INTEGER* lpNewFilePointer,
                      DWORD dwMoveMethod) {
  OpenFile f;
  if (!Lookup(hFile, f)) return Fail(ERROR_INVALID_HANDLE);
  // The target is computed as an absolute position from base, then set with a single SEEK_SET.
  Int64 base;
  switch (dwMoveMethod) {
    case FILE_BEGIN:
      base = 0;
      break;
    case FILE_CURRENT:
      base = ::lseek(f.fd, 0, SEEK_CUR);
      break;
    case FILE_END: {
      struct stat st {};
      if (::fstat(f.fd, &st) != 0) return Fail(ErrorFromErrno(errno));
      base = st.st_size;
      break;
    }
    default:
      return Fail(ERROR_INVALID_PARAMETER);
  }
  // Also catches an lseek failure in the FILE_CURRENT case, which returns -1.
  if (base < 0) return Fail(ErrorFromErrno(errno));
  Int64 distance = liDistanceToMove.QuadPart;
  // For example, base 100 with distance -200 would give -100, so the call fails with
  // ERROR_NEGATIVE_SEEK. A positive distance that would pass INT64_MAX fails with
  // ERROR_INVALID_PARAMETER. Positions past the end are allowed.
  if ((distance < 0 && base + distance < 0) || (distance > 0 && base > INT64_MAX - distance))
    return Fail(distance < 0 ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_PARAMETER);
  off_t pos = ::lseek(f.fd, static_cast<off_t>(base + distance), SEEK_SET);
  if (pos < 0) return Fail(ErrorFromErrno(errno));
  if (lpNewFilePointer) lpNewFilePointer->QuadPart = pos;
  // Success clears the last error. This lets a caller tell a real position whose low part is
  // 0xFFFFFFFF apart from INVALID_SET_FILE_POINTER.
  tLastError = ERROR_SUCCESS;
  return 1;
}

DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, LONG* lpDistanceToMoveHigh, DWORD dwMoveMethod) {
  LARGE_INTEGER distance, pos;
  // Without the high part the distance is a signed 32-bit value.
  distance.QuadPart =
      lpDistanceToMoveHigh
          ? static_cast<Int64>((static_cast<UInt64>(static_cast<uint32_t>(*lpDistanceToMoveHigh)) << 32) |
                               static_cast<uint32_t>(lDistanceToMove))
          : lDistanceToMove;
  if (!SetFilePointerEx(hFile, distance, &pos, dwMoveMethod)) return INVALID_SET_FILE_POINTER;
  // The position is split into two parts. For example, 0x100000010 writes 1 to the high part and
  // returns 0x10.
  if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = static_cast<LONG>(static_cast<UInt64>(pos.QuadPart) >> 32);
  return static_cast<DWORD>(static_cast<UInt64>(pos.QuadPart));
}

BOOL GetFileSizeEx(HANDLE hFile, LARGE_INTEGER* lpFileSize) {
  OpenFile f;
  if (!Lookup(hFile, f)) return Fail(ERROR_INVALID_HANDLE);
  struct stat st {};
  // fstat reads the size without moving the file pointer.
  if (::fstat(f.fd, &st) != 0) return Fail(ErrorFromErrno(errno));
  if (lpFileSize) lpFileSize->QuadPart = st.st_size;
  // Clearing the error lets GetFileSize callers tell a real low part of 0xFFFFFFFF apart from
  // INVALID_FILE_SIZE.
  tLastError = ERROR_SUCCESS;
  return 1;
}

DWORD GetFileSize(HANDLE hFile, DWORD* lpFileSizeHigh) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(hFile, &size)) return INVALID_FILE_SIZE;
  if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(static_cast<UInt64>(size.QuadPart) >> 32);
  return static_cast<DWORD>(static_cast<UInt64>(size.QuadPart));
}

BOOL SetEndOfFile(HANDLE hFile) {
  OpenFile f;
  if (!Lookup(hFile, f)) return Fail(ERROR_INVALID_HANDLE);
  if (!(f.access & GENERIC_WRITE)) return Fail(ERROR_ACCESS_DENIED);
  off_t pos = ::lseek(f.fd, 0, SEEK_CUR);
  // ftruncate cuts the file at the current position. If the position is past the end, it extends
  // the file with zero bytes.
  if (pos < 0 || ::ftruncate(f.fd, pos) != 0) return Fail(ErrorFromErrno(errno));
  return 1;
}

BOOL FlushFileBuffers(HANDLE hFile) {
  OpenFile f;
  if (!Lookup(hFile, f)) return Fail(ERROR_INVALID_HANDLE);
  if (::fsync(f.fd) != 0) return Fail(ErrorFromErrno(errno));
  return 1;
}

DWORD GetLastError() { return tLastError; }
void SetLastError(DWORD dwErrCode) { tLastError = dwErrCode; }

UnicodeString SysErrorMessage(DWORD AErrorCode) {
  switch (AErrorCode) {
    case ERROR_SUCCESS:
      return u"The operation completed successfully";
    case ERROR_FILE_NOT_FOUND:
      return u"The system cannot find the file specified";
    case ERROR_PATH_NOT_FOUND:
      return u"The system cannot find the path specified";
    case ERROR_TOO_MANY_OPEN_FILES:
      return u"The system cannot open the file";
    case ERROR_ACCESS_DENIED:
      return u"Access is denied";
    case ERROR_INVALID_HANDLE:
      return u"The handle is invalid";
    case ERROR_NOT_ENOUGH_MEMORY:
      return u"Not enough memory resources are available to process this command";
    case ERROR_WRITE_FAULT:
      return u"The system cannot write to the specified device";
    case ERROR_READ_FAULT:
      return u"The system cannot read from the specified device";
    case ERROR_GEN_FAILURE:
      return u"A device attached to the system is not functioning";
    case ERROR_SHARING_VIOLATION:
      return u"The process cannot access the file because it is being used by another process";
    case ERROR_LOCK_VIOLATION:
      return u"The process cannot access the file because another process has locked a portion of the file";
    case ERROR_FILE_EXISTS:
      return u"The file exists";
    case ERROR_INVALID_PARAMETER:
      return u"The parameter is incorrect";
    case ERROR_DISK_FULL:
      return u"There is not enough space on the disk";
    case ERROR_INSUFFICIENT_BUFFER:
      return u"The data area passed to a system call is too small";
    case ERROR_NEGATIVE_SEEK:
      return u"An attempt was made to move the file pointer before the beginning of the file";
    case ERROR_ALREADY_EXISTS:
      return u"Cannot create a file when that file already exists";
    case ERROR_FILENAME_EXCED_RANGE:
      return u"The filename or extension is too long";
    case ERROR_FILE_TOO_LARGE:
      return u"The file size exceeds the limit allowed and cannot be saved";
    case ERROR_FILE_READ_ONLY:
      return u"The specified file is read only";
    default:
      // For example, code 999 gives "System error 999".
      return u"System error " + Utf8ToString(std::to_string(AErrorCode));
  }
}

}  // namespace kestrane

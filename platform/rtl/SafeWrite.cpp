#include "platform/rtl/SafeWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ProcessState.h"
#include "platform/rtl/SysUtils.h"

namespace kestrane {

namespace {

int gFailRenameAt = -1;
const TProcessStateEntry kSafeWriteState(u"SafeWriteFault", TStateLayer::Rtl, [] { gFailRenameAt = -1; });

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

// Writes the bytes to a new temporary file beside APath and flushes it.
// Returns the temporary's name, or an empty string with AError set.
std::string WriteTemporary(const std::string& APath, std::string_view ABytes, DWORD& AError) {
  std::string temp = APath + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    AError = ErrnoToError(errno);
    return {};
  }
  size_t done = 0;
  int err = 0;
  while (err == 0 && done < ABytes.size()) {
    ssize_t n = ::write(fd, ABytes.data() + done, ABytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      err = n < 0 ? errno : ENOSPC;
    else
      done += static_cast<size_t>(n);
  }
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  // mkstemp makes the file private; a saved file gets the usual permissions.
  if (err == 0 && ::chmod(temp.c_str(), 0644) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    AError = ErrnoToError(err);
    return {};
  }
  return temp;
}

struct TPending {
  std::string Path;
  std::string Temp;    // the new content, until renamed
  std::string Backup;  // a second name of the old file, when there was one
  bool Replaced = false;
};

}  // namespace

namespace testing_hooks {
void FailSafeWriteRenameAt(int AIndex) { gFailRenameAt = AIndex; }
}  // namespace testing_hooks

DWORD TryWriteFilesSafely(std::span<const TSafeWritePart> AParts, UnicodeString* AFailedFile) {
  std::vector<TPending> pending(AParts.size());
  DWORD error = ERROR_SUCCESS;
  size_t failed = 0;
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
    if (pending[i].Path.empty()) return fail(i, ERROR_PATH_NOT_FOUND);
    pending[i].Temp = WriteTemporary(pending[i].Path, AParts[i].Bytes, error);
    if (pending[i].Temp.empty()) return fail(i, error);
  }
  // With more than one file, each old file keeps a second name until all are
  // replaced, so a failed rename can put the earlier ones back.
  if (AParts.size() > 1) {
    for (size_t i = 0; i < AParts.size(); ++i) {
      std::string backup = pending[i].Path + ".old.XXXXXX";
      int fd = ::mkstemp(backup.data());
      if (fd < 0) return fail(i, ErrnoToError(errno));
      ::close(fd);
      ::unlink(backup.c_str());
      if (::link(pending[i].Path.c_str(), backup.c_str()) == 0)
        pending[i].Backup = backup;
      else if (errno != ENOENT)
        return fail(i, ErrnoToError(errno));
    }
  }
  for (size_t i = 0; i < AParts.size(); ++i) {
    bool ok =
        static_cast<int>(i) != gFailRenameAt && std::rename(pending[i].Temp.c_str(), pending[i].Path.c_str()) == 0;
    if (!ok) {
      error = static_cast<int>(i) == gFailRenameAt ? ERROR_ACCESS_DENIED : ErrnoToError(errno);
      failed = i;
      for (size_t j = 0; j < i; ++j) {
        if (!pending[j].Backup.empty()) {
          std::rename(pending[j].Backup.c_str(), pending[j].Path.c_str());
          pending[j].Backup.clear();
        } else {
          ::unlink(pending[j].Path.c_str());
        }
      }
      return fail(failed, error);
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

}  // namespace kestrane

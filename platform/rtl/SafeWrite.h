#pragma once
// Files written whole or not at all, and files shared with other programs.
//
// The content is put in a temporary file in the target's own folder, flushed
// to disk and renamed over the target, so a reader sees either the old file or
// the new one, and a failure at any step leaves the old file as it was. The
// replacement keeps what the user set on the target: its mode (and owner where
// permitted); a symlink is written through to its target and stays a link; a
// read-only target is refused. Where the folder cannot take the temporary file
// but the file itself is writable, the file is updated in place, its previous
// content put back when the write fails.
//
// Files that several programs change (settings, the registry hives) are read,
// changed and written under an advisory lock on the file (flock), held from
// the read to the replacement; a lock that cannot be had within a few seconds
// is an error (ERROR_LOCK_VIOLATION), never a silent skip.

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/rtl/FileApi.h"
#include "platform/rtl/Types.h"

namespace kestrane {

struct TSafeWritePart {
  UnicodeString FileName;
  std::string_view Bytes;
};

// Replaces every file of the list, or none: when a later rename fails, the
// files already replaced get their old content back (or are removed if they
// did not exist). Returns ERROR_SUCCESS or the error code of the failing step;
// AFailedFile, when given, receives the name of the file that failed.
DWORD TryWriteFilesSafely(std::span<const TSafeWritePart> AParts, UnicodeString* AFailedFile = nullptr);

inline DWORD TryWriteFileSafely(const UnicodeString& AFileName, std::string_view ABytes) {
  const TSafeWritePart part{AFileName, ABytes};
  return TryWriteFilesSafely({&part, 1});
}

// As above, raising EFCreateError ("Cannot create file "name". reason").
void WriteFilesSafely(std::span<const TSafeWritePart> AParts);
void WriteFileSafely(const UnicodeString& AFileName, std::string_view ABytes);

// What identifies one version of a file: a file replaced or changed since has
// another stamp. Size -1: no file.
struct TFileStamp {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  Int64 Size = -1;
  Int64 MTime = 0;
  bool operator==(const TFileStamp&) const = default;
};

// The stamp of the file the name gives now.
TFileStamp GetFileStamp(const UnicodeString& AFileName);

// Reads a whole file under a shared lock, so a change in place is never seen
// half done. False when there is no file; otherwise ERROR_SUCCESS or the
// error in AError (a file above AMaxSize: ERROR_FILE_TOO_LARGE).
bool ReadFileLocked(const UnicodeString& AFileName, Int64 AMaxSize, std::string& ABytes, DWORD& AError,
                    TFileStamp* AStamp = nullptr);

// Gets the file's current bytes (empty when there is no file yet) and returns
// whether it changed them.
using TFileChange = std::function<bool(std::string& ABytes)>;

// Reads, changes and writes back a file that other programs may change too,
// under an exclusive lock held from the read to the replacement. An exception
// of AChange leaves the file as it was and passes on. AStamp, when given,
// receives the stamp of the file as written (or as read, when unchanged).
DWORD TryUpdateFileLocked(const UnicodeString& AFileName, Int64 AMaxSize, const TFileChange& AChange,
                          TFileStamp* AStamp = nullptr);

// A file that entries are appended to by several programs: opened for
// appending and locked exclusively until it is destroyed.
class TAppendFile {
 public:
  // Opens (creating) and locks the file; Error() tells when that failed.
  explicit TAppendFile(const UnicodeString& AFileName);
  ~TAppendFile();
  TAppendFile(const TAppendFile&) = delete;
  TAppendFile& operator=(const TAppendFile&) = delete;

  DWORD Error() const { return FError; }
  // The file's size now.
  Int64 Size() const;
  // Empties the file.
  DWORD Clear();
  // After the file was moved away under the lock: opens and locks the file
  // now at the name (creating it).
  DWORD Reopen();
  // Appends the bytes in one write.
  DWORD Append(std::string_view ABytes);

 private:
  std::string FPath;
  int FFile = -1;
  DWORD FError = ERROR_SUCCESS;
};

namespace testing_hooks {
// Makes the rename of the file at this index (0-based, counted over one
// TryWriteFilesSafely call) fail as if the disk had refused it; -1 turns it off.
void FailSafeWriteRenameAt(int AIndex);
// How long a file lock is waited for (ms); -1: the default.
void SetFileLockTimeout(int AMilliseconds);
}  // namespace testing_hooks

}  // namespace kestrane

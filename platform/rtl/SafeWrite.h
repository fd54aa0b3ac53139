#pragma once
// Files written whole or not at all.
//
// The content is put in a temporary file in the target's own folder, flushed
// to disk and renamed over the target, so a reader sees either the old file or
// the new one, and a failure at any step leaves the old file as it was.

#include <span>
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

namespace testing_hooks {
// Makes the rename of the file at this index (0-based, counted over one
// TryWriteFilesSafely call) fail as if the disk had refused it; -1 turns it off.
void FailSafeWriteRenameAt(int AIndex);
}  // namespace testing_hooks

}  // namespace kestrane

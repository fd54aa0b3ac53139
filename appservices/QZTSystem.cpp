/*
 * Gives the size of a file from its directory entry, and at start-up binds the two optional
 * message-filter entry points from user32.dll. A static object's constructor runs the bind and its
 * destructor runs the release at exit.
 */
#include "appservices/QZTSystem.h"

#include "platform/rtl/SystemObjects.h"

namespace kestrane {

TQZTChangeWindowMessageFilter QZTChangeWindowMessageFilter = nullptr;
TQZTChangeWindowMessageFilterEx QZTChangeWindowMessageFilterEx = nullptr;

namespace {
HMODULE gUser32 = 0;
}  // namespace

Int64 QZTFileSize(const TQZTString& AFileName) {
  WIN32_FIND_DATAW data;
  const HANDLE h = FindFirstFileW(AFileName.c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return -1;
  FindClose(h);
  // FindFirstFileW also matches folders, and those are answered with -1 like a missing file.
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
  // The two 32-bit halves are joined: high 1 and low 5 give 4294967301.
  return static_cast<Int64>((UInt64(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

void QZTBindMessageFilter() {
  gUser32 = LoadLibraryW(u"user32.dll");
  QZTChangeWindowMessageFilter =
      reinterpret_cast<TQZTChangeWindowMessageFilter>(GetProcAddress(gUser32, "ChangeWindowMessageFilter"));
  QZTChangeWindowMessageFilterEx =
      reinterpret_cast<TQZTChangeWindowMessageFilterEx>(GetProcAddress(gUser32, "ChangeWindowMessageFilterEx"));
}

void QZTReleaseMessageFilter() {
  if (gUser32) FreeLibrary(gUser32);
  gUser32 = 0;
  // Cleared so that callers see nil after the release rather than addresses into the freed
  // library.
  QZTChangeWindowMessageFilter = nullptr;
  QZTChangeWindowMessageFilterEx = nullptr;
}

namespace {
// Binds at start-up and lets go at exit, as the unit's initialization and
// finalization do.
struct TUnitLifetime {
  TUnitLifetime() { QZTBindMessageFilter(); }
  ~TUnitLifetime() { QZTReleaseMessageFilter(); }
} gUnitLifetime;
}  // namespace

}  // namespace kestrane

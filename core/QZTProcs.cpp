#include "core/QZTProcs.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/SysUtils.h"

namespace kestrane {

namespace {

using TDirQuery = UINT (*)(char16_t*, UINT);

// Empty on failure; a longer path than the usual buffer is asked for again.
TQZTString QueryDir(TDirQuery AQuery) {
  UINT size = 260;
  for (int attempt = 0; attempt < 2; ++attempt) {
    TQZTString buffer(size, u'\0');
    UINT n = AQuery(buffer.data(), size);
    if (n == 0) return TQZTString();
    if (n < size) {
      buffer.resize(n);
      return buffer;
    }
    size = n;
  }
  return TQZTString();
}

}  // namespace

TQZTString QZTGetWindowsDir() { return QueryDir(GetWindowsDirectoryW); }

TQZTString QZTGetSystemDir() { return QueryDir(GetSystemDirectoryW); }

TQZTString QZTGetPrefixPath(TQZTPathPrefix APrefix, bool ATrailingBackslash) {
  TQZTString path;
  switch (APrefix) {
    case ppWindows:
      path = QZTGetWindowsDir();
      break;
    case ppSystem:
      path = QZTGetSystemDir();
      break;
    case ppProgram:
      path = ExtractFilePath(ParamStr(0));  // up to and including the last delimiter
      break;
    case ppFixed:
      return TQZTString();
  }
  // A failed query stays empty rather than becoming the file-system root.
  if (path.empty()) return path;
  return ATrailingBackslash ? IncludeTrailingPathDelimiter(path) : ExcludeTrailingPathDelimiter(path);
}

Integer QZTMinIntValue(const std::vector<Integer>& AValues) {
  KESTRANE_ASSERT(!AValues.empty());
  return *std::min_element(AValues.begin(), AValues.end());
}

const WideChar* QZTPWideChar(const TQZTString& S) { return S.empty() ? nullptr : S.c_str(); }

}  // namespace kestrane

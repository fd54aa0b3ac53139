/*
 * Answers version, system-parameter, metric and user-name queries from one process-wide
 * TOSProfile. SetOSProfile replaces that profile and also copies its values into the Win32*
 * globals, which stay in step only through SetOSProfile. The profile is registered as RTL process
 * state with ResetOSProfile, which restores a default-constructed profile. GetVersionExW reports
 * the profile's reported version. VerifyVersionInfoW compares against its true version, using
 * conditions packed three bits per type bit, the layout VerSetConditionMask writes. Library
 * loading, symbol lookup and library release always fail.
 */
#include "platform/rtl/OSProfile.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/rtl/ProcessState.h"
#include "platform/rtl/Text.h"

namespace kestrane {

// These values hold until the first SetOSProfile, which overwrites all five.
Integer Win32Platform = 2;
Integer Win32MajorVersion = 10;
Integer Win32MinorVersion = 0;
Integer Win32BuildNumber = 0;
UnicodeString Win32CSDVersion;

namespace {

// A function-local static is built on first use, so static initializers can reach it in any order.
TOSProfile& Profile() {
  static TOSProfile profile;
  return profile;
}

// Copies at most 127 characters and zero-fills all 128 slots, so csd always ends in NUL: a
// 200-character string keeps its first 127. csd must hold 128 characters.
void FillCommon(const TOSProfile& p, DWORD& major, DWORD& minor, DWORD& build, DWORD& platform, char16_t* csd) {
  major = p.MajorVersion;
  minor = p.MinorVersion;
  build = p.BuildNumber;
  platform = p.PlatformId;
  const size_t n = std::min<size_t>(p.CSDVersion.size(), 127);
  std::fill(csd, csd + 128, u'\0');
  std::copy_n(p.CSDVersion.data(), n, csd);
}

}  // namespace

const TOSProfile& OSProfile() { return Profile(); }

void SetOSProfile(const TOSProfile& AProfile) {
  Profile() = AProfile;
  Win32Platform = static_cast<Integer>(AProfile.PlatformId);
  Win32MajorVersion = static_cast<Integer>(AProfile.MajorVersion);
  Win32MinorVersion = static_cast<Integer>(AProfile.MinorVersion);
  Win32BuildNumber = static_cast<Integer>(AProfile.BuildNumber);
  // Truncated to 127 characters to match what GetVersionExW reports.
  Win32CSDVersion = AProfile.CSDVersion.substr(0, 127);
}

void ResetOSProfile() { SetOSProfile(TOSProfile()); }

namespace {
const TProcessStateEntry kOSProfileState(u"OSProfile", TStateLayer::Rtl, &ResetOSProfile);
}  // namespace

// Fails with ERROR_INVALID_PARAMETER on a null pointer, on a dwOSVersionInfoSize that is not this
// struct's size, or when the profile sets VersionQueryFails. It reports MajorVersion, not
// TrueMajorVersion.
BOOL GetVersionExW(OSVERSIONINFOW* AInfo) {
  if (!AInfo || AInfo->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW) || Profile().VersionQueryFails) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  FillCommon(Profile(), AInfo->dwMajorVersion, AInfo->dwMinorVersion, AInfo->dwBuildNumber, AInfo->dwPlatformId,
             AInfo->szCSDVersion);
  return 1;
}

BOOL GetVersionExW(OSVERSIONINFOEXW* AInfo) {
  if (!AInfo || AInfo->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXW) || Profile().VersionQueryFails) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const TOSProfile& p = Profile();
  FillCommon(p, AInfo->dwMajorVersion, AInfo->dwMinorVersion, AInfo->dwBuildNumber, AInfo->dwPlatformId,
             AInfo->szCSDVersion);
  AInfo->wServicePackMajor = p.ServicePackMajor;
  AInfo->wServicePackMinor = p.ServicePackMinor;
  AInfo->wSuiteMask = p.SuiteMask;
  AInfo->wProductType = p.ProductType;
  AInfo->wReserved = 0;
  return 1;
}

namespace {

// Gives the position of a single set bit: 4 gives 2. Zero or several set bits give -1.
int BitIndex(DWORD ATypeBit) {
  for (int i = 0; i < 32; ++i)
    if (ATypeBit == (DWORD(1) << i)) return i;
  return -1;
}

// A bit at index i reads its condition from mask bits 3i to 3i+2, so index 3 reads bits 9 to 11.
// Indexes of 22 or more, and invalid type bits, give 0.
BYTE ConditionOf(ULONGLONG AMask, DWORD ATypeBit) {
  const int i = BitIndex(ATypeBit);
  return i < 0 || i * 3 >= 64 ? 0 : static_cast<BYTE>((AMask >> (i * 3)) & 7);
}

// Any other condition, 0 included, never holds.
bool Holds(int ACompare, BYTE ACondition) {
  switch (ACondition) {
    case VER_EQUAL:
      return ACompare == 0;
    case VER_GREATER:
      return ACompare > 0;
    case VER_GREATER_EQUAL:
      return ACompare >= 0;
    case VER_LESS:
      return ACompare < 0;
    case VER_LESS_EQUAL:
      return ACompare <= 0;
    default:
      return false;
  }
}

template <class T>
int Compare(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

BOOL Verify(DWORD major, DWORD minor, DWORD build, DWORD platform, WORD spMajor, WORD spMinor, WORD suite,
            BYTE productType, DWORD ATypeMask, ULONGLONG AConditionMask) {
  if (ATypeMask == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Every requested type bit needs a non-zero condition, or the call fails.
  for (DWORD bit = 1; bit <= VER_PRODUCT_TYPE; bit <<= 1) {
    if ((ATypeMask & bit) && ConditionOf(AConditionMask, bit) == 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
  }
  const TOSProfile& p = Profile();
  // A negative true version means the profile has none of its own, so the reported one is used.
  const DWORD trueMajor = p.TrueMajorVersion < 0 ? p.MajorVersion : static_cast<DWORD>(p.TrueMajorVersion);
  const DWORD trueMinor = p.TrueMinorVersion < 0 ? p.MinorVersion : static_cast<DWORD>(p.TrueMinorVersion);
  bool ok = true;
  // Version numbers compare as one number, major first.
  const DWORD versionBits[] = {VER_MAJORVERSION, VER_MINORVERSION, VER_SERVICEPACKMAJOR, VER_SERVICEPACKMINOR};
  const DWORD mine[] = {trueMajor, trueMinor, p.ServicePackMajor, p.ServicePackMinor};
  const DWORD asked[] = {major, minor, spMajor, spMinor};
  BYTE condition = 0;
  int compare = 0;
  // The first requested version field's condition applies to all of them, and the first field that
  // differs decides. For example, true 10.0 against an asked 6.3 with greater-or-equal compares
  // majors 10 and 6, and the check holds.
  for (int i = 0; i < 4; ++i) {
    if (!(ATypeMask & versionBits[i])) continue;
    if (condition == 0) condition = ConditionOf(AConditionMask, versionBits[i]);
    if (compare == 0) compare = Compare(mine[i], asked[i]);
  }
  if (condition != 0) ok = Holds(compare, condition);
  if (ok && (ATypeMask & VER_BUILDNUMBER))
    ok = Holds(Compare(p.BuildNumber, build), ConditionOf(AConditionMask, VER_BUILDNUMBER));
  if (ok && (ATypeMask & VER_PLATFORMID))
    ok = Holds(Compare(p.PlatformId, platform), ConditionOf(AConditionMask, VER_PLATFORMID));
  if (ok && (ATypeMask & VER_PRODUCT_TYPE))
    ok = Holds(Compare(p.ProductType, productType), ConditionOf(AConditionMask, VER_PRODUCT_TYPE));
  // VER_OR needs any one asked suite bit; every other condition needs all of them.
  if (ok && (ATypeMask & VER_SUITENAME)) {
    const BYTE c = ConditionOf(AConditionMask, VER_SUITENAME);
    ok = c == VER_OR ? (p.SuiteMask & suite) != 0 : (p.SuiteMask & suite) == suite;
  }
  // A failed comparison returns 0 with ERROR_OLD_WIN_VERSION. Parameter errors returned earlier
  // with ERROR_INVALID_PARAMETER.
  if (!ok) SetLastError(ERROR_OLD_WIN_VERSION);
  return ok ? 1 : 0;
}

}  // namespace

// Writes ACondition's low three bits into the slot of each set type bit and leaves the other slots
// alone: type bit 4 (index 2) lands at shift 6.
ULONGLONG VerSetConditionMask(ULONGLONG AConditionMask, DWORD ATypeMask, BYTE ACondition) {
  for (DWORD bit = 1; bit <= VER_PRODUCT_TYPE; bit <<= 1) {
    if (!(ATypeMask & bit)) continue;
    const int shift = BitIndex(bit) * 3;
    AConditionMask = (AConditionMask & ~(ULONGLONG(7) << shift)) | (ULONGLONG(ACondition & 7) << shift);
  }
  return AConditionMask;
}

BOOL VerifyVersionInfoW(OSVERSIONINFOEXW* AInfo, DWORD ATypeMask, ULONGLONG AConditionMask) {
  if (!AInfo || AInfo->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Verify(AInfo->dwMajorVersion, AInfo->dwMinorVersion, AInfo->dwBuildNumber, AInfo->dwPlatformId,
                AInfo->wServicePackMajor, AInfo->wServicePackMinor, AInfo->wSuiteMask, AInfo->wProductType, ATypeMask,
                AConditionMask);
}

BOOL VerifyVersionInfoW(OSVERSIONINFOW* AInfo, DWORD ATypeMask, ULONGLONG AConditionMask) {
  if (!AInfo || AInfo->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // This struct has no service pack, suite or product fields, so they compare as zero.
  return Verify(AInfo->dwMajorVersion, AInfo->dwMinorVersion, AInfo->dwBuildNumber, AInfo->dwPlatformId, 0, 0, 0, 0,
                ATypeMask, AConditionMask);
}

// Only SPI_GETWINDOWSEXTENSION is answered, from the profile's flag; the other arguments are
// ignored.
BOOL SystemParametersInfoW(UINT AAction, UINT, void*, UINT) {
  if (AAction == SPI_GETWINDOWSEXTENSION) return Profile().WindowsExtension ? 1 : 0;
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

int OSProfileSystemMetric(int AIndex) {
  switch (AIndex) {
    case SM_MEDIACENTER:
      return Profile().MediaCenter ? 1 : 0;
    case SM_TABLETPC:
      return Profile().TabletPC ? 1 : 0;
    default:
      return 0;
  }
}

// Takes the profile's UserName, else the password-database name of the real user id. *ASize counts
// the terminating NUL: "abc" needs 4. A null or short buffer gets the needed size back with
// ERROR_INSUFFICIENT_BUFFER.
BOOL GetUserNameW(char16_t* ABuffer, DWORD* ASize) {
  if (!ASize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  UnicodeString name = Profile().UserName;
  if (name.empty()) {
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    // Any failure of this lookup leaves the name empty, which fails with ERROR_GEN_FAILURE.
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_name)
      name = Utf8ToString(found->pw_name);
  }
  if (name.empty()) {
    SetLastError(ERROR_GEN_FAILURE);
    return 0;
  }
  if (!ABuffer || *ASize < name.size() + 1) {
    *ASize = static_cast<DWORD>(name.size() + 1);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(name.begin(), name.end(), ABuffer);
  ABuffer[name.size()] = u'\0';
  *ASize = static_cast<DWORD>(name.size() + 1);
  return 1;
}

// No library can be loaded: the result is always 0 with ERROR_MOD_NOT_FOUND.
HMODULE LoadLibraryW(LPCWSTR) {
  SetLastError(ERROR_MOD_NOT_FOUND);
  return 0;
}

FARPROC GetProcAddress(HMODULE, const char*) {
  SetLastError(ERROR_PROC_NOT_FOUND);
  return nullptr;
}

BOOL FreeLibrary(HMODULE) {
  SetLastError(ERROR_INVALID_HANDLE);
  return 0;
}

}  // namespace kestrane

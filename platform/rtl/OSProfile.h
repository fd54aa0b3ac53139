#pragma once
// What the program is told about the operating system it runs on: the version
// records and queries of the system interface, the run-time version globals,
// the logged-on user's name and the loading of system libraries.
//
// There is no such system underneath, so the answers come from one profile.
// The default profile is neutral: a generic NT-family workstation reporting
// version 10.0, build 0, without service pack, suite or product name, no
// Windows extensions, media-center or tablet edition. Tests (or a program that
// wants to describe itself differently) replace it with SetOSProfile.

#include <cstdint>

#include "platform/rtl/FileApi.h"
#include "platform/rtl/Paths.h"

namespace kestrane {

using BYTE = uint8_t;
using WORD = uint16_t;
using ULONGLONG = uint64_t;

struct TOSProfile {
  DWORD PlatformId = 2;  // VER_PLATFORM_WIN32_NT
  DWORD MajorVersion = 10;
  DWORD MinorVersion = 0;
  DWORD BuildNumber = 0;
  UnicodeString CSDVersion;  // service-pack text, at most 127 characters
  WORD ServicePackMajor = 0;
  WORD ServicePackMinor = 0;
  WORD SuiteMask = 0;
  BYTE ProductType = 1;  // VER_NT_WORKSTATION
  // The version VerifyVersionInfoW compares with. GetVersionExW may report
  // less (a program without a compatibility manifest is told 6.2 on later
  // systems); -1 means the reported version.
  int64_t TrueMajorVersion = -1;
  int64_t TrueMinorVersion = -1;
  // The registry's product name: value ProductName of the key
  // "SOFTWARE\Microsoft\Windows NT\CurrentVersion" of HKEY_LOCAL_MACHINE;
  // empty: no such value.
  UnicodeString ProductName;
  bool WindowsExtension = false;   // SystemParametersInfoW(SPI_GETWINDOWSEXTENSION)
  bool MediaCenter = false;        // GetSystemMetrics(SM_MEDIACENTER)
  bool TabletPC = false;           // GetSystemMetrics(SM_TABLETPC)
  bool VersionQueryFails = false;  // GetVersionExW fails
  // GetUserNameW's answer; empty: the account running the process.
  UnicodeString UserName;
};

const TOSProfile& OSProfile();
// Replaces the profile and refreshes the run-time version globals.
void SetOSProfile(const TOSProfile& AProfile);
// Back to the neutral default.
void ResetOSProfile();

// The run-time library's version globals, filled from the basic version record.
extern Integer Win32Platform;
extern Integer Win32MajorVersion;
extern Integer Win32MinorVersion;
extern Integer Win32BuildNumber;
extern UnicodeString Win32CSDVersion;

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
constexpr BYTE VER_NT_WORKSTATION = 1;
constexpr BYTE VER_NT_DOMAIN_CONTROLLER = 2;
constexpr BYTE VER_NT_SERVER = 3;

// The basic record (276 bytes) and the extended one (284 bytes).
struct OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize = 0;
  DWORD dwMajorVersion = 0;
  DWORD dwMinorVersion = 0;
  DWORD dwBuildNumber = 0;
  DWORD dwPlatformId = 0;
  char16_t szCSDVersion[128] = {};
};
struct OSVERSIONINFOEXW {
  DWORD dwOSVersionInfoSize = 0;
  DWORD dwMajorVersion = 0;
  DWORD dwMinorVersion = 0;
  DWORD dwBuildNumber = 0;
  DWORD dwPlatformId = 0;
  char16_t szCSDVersion[128] = {};
  WORD wServicePackMajor = 0;
  WORD wServicePackMinor = 0;
  WORD wSuiteMask = 0;
  BYTE wProductType = 0;
  BYTE wReserved = 0;
};
static_assert(sizeof(OSVERSIONINFOW) == 276 && sizeof(OSVERSIONINFOEXW) == 284);

// Fills a basic or extended record by its size field; any other size fails
// with ERROR_INVALID_PARAMETER, as does a profile whose query fails.
BOOL GetVersionExW(OSVERSIONINFOW* AInfo);
BOOL GetVersionExW(OSVERSIONINFOEXW* AInfo);

// Type mask bits and conditions of VerifyVersionInfoW.
constexpr DWORD VER_MINORVERSION = 0x01;
constexpr DWORD VER_MAJORVERSION = 0x02;
constexpr DWORD VER_BUILDNUMBER = 0x04;
constexpr DWORD VER_PLATFORMID = 0x08;
constexpr DWORD VER_SERVICEPACKMINOR = 0x10;
constexpr DWORD VER_SERVICEPACKMAJOR = 0x20;
constexpr DWORD VER_SUITENAME = 0x40;
constexpr DWORD VER_PRODUCT_TYPE = 0x80;
constexpr BYTE VER_EQUAL = 1;
constexpr BYTE VER_GREATER = 2;
constexpr BYTE VER_GREATER_EQUAL = 3;
constexpr BYTE VER_LESS = 4;
constexpr BYTE VER_LESS_EQUAL = 5;
constexpr BYTE VER_AND = 6;
constexpr BYTE VER_OR = 7;
constexpr DWORD ERROR_OLD_WIN_VERSION = 1150;

// Three bits of condition per type bit.
ULONGLONG VerSetConditionMask(ULONGLONG AConditionMask, DWORD ATypeMask, BYTE ACondition);
// Compares the fields of the type mask (the record's size must be 276 or 284)
// with the profile's true version: major, minor and the service-pack numbers
// together, in that order, under the first given condition; build, platform
// and product type each under its own; the suite under VER_AND (all bits) or
// VER_OR (any). False with ERROR_OLD_WIN_VERSION when they do not match,
// ERROR_INVALID_PARAMETER for an empty mask or a field without condition.
BOOL VerifyVersionInfoW(OSVERSIONINFOEXW* AInfo, DWORD ATypeMask, ULONGLONG AConditionMask);
BOOL VerifyVersionInfoW(OSVERSIONINFOW* AInfo, DWORD ATypeMask, ULONGLONG AConditionMask);

constexpr UINT SPI_GETWINDOWSEXTENSION = 92;
// Only SPI_GETWINDOWSEXTENSION is known (answers the profile); every other
// action fails with ERROR_INVALID_PARAMETER.
BOOL SystemParametersInfoW(UINT AAction, UINT AParam, void* APvParam, UINT AWinIni);

// Metrics the profile answers (the window system asks here for them).
constexpr int SM_TABLETPC = 86;
constexpr int SM_MEDIACENTER = 87;
int OSProfileSystemMetric(int AIndex);

// The user's name and a terminating NUL; *ASize is in characters, NUL
// included, in and out. Too small a buffer: ERROR_INSUFFICIENT_BUFFER with the
// size needed.
BOOL GetUserNameW(char16_t* ABuffer, DWORD* ASize);

// System libraries do not exist here: every library is "not found"
// (ERROR_MOD_NOT_FOUND), so entry points bound at run time stay nil.
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
using FARPROC = void (*)();
HMODULE LoadLibraryW(LPCWSTR AFileName);
FARPROC GetProcAddress(HMODULE AModule, const char* AProcName);
BOOL FreeLibrary(HMODULE AModule);

}  // namespace kestrane

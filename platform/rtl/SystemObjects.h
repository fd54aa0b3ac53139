#pragma once
// Kernel objects of the system interface besides open files: named shared
// memory, file searches and the process's access token, the refusing shutdown
// calls, and the plain file-system calls (exists, delete, move).
//
// Handles of these objects come from their own range and are closed with
// CloseHandle (FindClose for searches) like file handles.

#include <cstdint>

#include "platform/rtl/FileApi.h"

namespace kestrane {

using WORD = uint16_t;
using UINT = uint32_t;

// ---------------------------------------------------------------------------
// Named shared memory
//
// A named mapping is shared by every process of the same user that opens the
// name, and lives while one of them holds a handle to it (a process that dies
// lets go of its handle). Names are not paths: they are encoded into a file
// name in a private per-user folder ($XDG_RUNTIME_DIR/kestrane-mappings or
// /tmp/kestrane-<uid>/mappings, mode 0700), so other users cannot see or
// change a mapping. Without a name the memory is private to the process.

constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD PAGE_READWRITE = 0x04;
constexpr DWORD FILE_MAP_WRITE = 0x0002;
constexpr DWORD FILE_MAP_READ = 0x0004;
constexpr DWORD FILE_MAP_ALL_ACCESS = 0xF001F;
// Largest mapping made here.
constexpr uint64_t MaxMappingSize = uint64_t(64) << 20;

// Only memory mappings (AFile = INVALID_HANDLE_VALUE) of a size from 1 byte
// to MaxMappingSize. An existing name gives a handle to that mapping with the
// last error ERROR_ALREADY_EXISTS (ERROR_SUCCESS for a new one); 0 on failure.
HANDLE CreateFileMappingW(HANDLE AFile, void* ASecurity, DWORD AProtect, DWORD AMaximumSizeHigh, DWORD AMaximumSizeLow,
                          LPCWSTR AName);
// A view of the whole mapping from the offset, or of ABytes bytes; nullptr on
// failure. FILE_MAP_WRITE or FILE_MAP_ALL_ACCESS on a PAGE_READONLY mapping
// fails with ERROR_ACCESS_DENIED.
void* MapViewOfFile(HANDLE AMapping, DWORD ADesiredAccess, DWORD AOffsetHigh, DWORD AOffsetLow, size_t ABytes);
BOOL UnmapViewOfFile(const void* ABaseAddress);

// ---------------------------------------------------------------------------
// File searches

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes = 0;
  Int64 ftLastWriteTime = 0;  // seconds since 1970 here
  DWORD nFileSizeHigh = 0;
  DWORD nFileSizeLow = 0;
  char16_t cFileName[260] = {};
};

// The folder part of the pattern is taken literally; its last part may hold
// "*" (any run of characters) and "?" (any one character), matched ignoring
// ASCII case. Entries come in name order, "." and ".." left out.
HANDLE FindFirstFileW(LPCWSTR AFileName, WIN32_FIND_DATAW* AFindData);
BOOL FindNextFileW(HANDLE AFindFile, WIN32_FIND_DATAW* AFindData);
BOOL FindClose(HANDLE AFindFile);

// ---------------------------------------------------------------------------
// Files by name

DWORD GetFileAttributesW(LPCWSTR AFileName);
// True for an existing file that is not a folder.
bool FileExists(const UnicodeString& AFileName);
bool DeleteFile(const UnicodeString& AFileName);
BOOL DeleteFileW(LPCWSTR AFileName);
// Renames a file or folder; fails with ERROR_ALREADY_EXISTS when the new name
// exists (the system's MoveFileW never replaces a file).
BOOL MoveFileW(LPCWSTR AExistingFileName, LPCWSTR ANewFileName);

// ---------------------------------------------------------------------------
// Process token and shutdown: a program here may not shut the machine down or
// log the user off. The token opens; enabling a privilege and the exit calls
// are refused with ERROR_PRIVILEGE_NOT_HELD.

constexpr DWORD TOKEN_ADJUST_PRIVILEGES = 0x0020;
constexpr DWORD TOKEN_QUERY = 0x0008;
constexpr DWORD SE_PRIVILEGE_ENABLED = 0x00000002;
constexpr DWORD ERROR_NO_SUCH_PRIVILEGE = 1313;
constexpr DWORD ERROR_PRIVILEGE_NOT_HELD = 1314;
constexpr UINT EWX_LOGOFF = 0;
constexpr UINT EWX_SHUTDOWN = 1;
constexpr UINT EWX_REBOOT = 2;
constexpr UINT EWX_FORCE = 4;
constexpr UINT EWX_POWEROFF = 8;

struct LUID {
  DWORD LowPart = 0;
  LONG HighPart = 0;
};
struct LUID_AND_ATTRIBUTES {
  LUID Luid;
  DWORD Attributes = 0;
};
struct TOKEN_PRIVILEGES {
  DWORD PrivilegeCount = 0;
  LUID_AND_ATTRIBUTES Privileges[1];
};

// A pseudo handle of the own process.
HANDLE GetCurrentProcess();
BOOL OpenProcessToken(HANDLE AProcess, DWORD ADesiredAccess, HANDLE* AToken);
// Knows "SeShutdownPrivilege" (and nothing else: ERROR_NO_SUCH_PRIVILEGE).
BOOL LookupPrivilegeValueW(LPCWSTR ASystemName, LPCWSTR AName, LUID* ALuid);
BOOL AdjustTokenPrivileges(HANDLE AToken, BOOL ADisableAll, TOKEN_PRIVILEGES* ANewState, DWORD ABufferLength,
                           TOKEN_PRIVILEGES* APreviousState, DWORD* AReturnLength);
BOOL ExitWindowsEx(UINT AFlags, DWORD AReason);

// For CloseHandle: closes a handle of this range (false when it is none).
bool CloseSystemObject(HANDLE AHandle);

namespace testing_hooks {
// The folder of named mappings, for tests that want their own; empty: the default.
void SetMappingFolder(const std::string& APath);
}  // namespace testing_hooks

}  // namespace kestrane

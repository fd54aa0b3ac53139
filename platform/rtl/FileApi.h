#pragma once
// The file calls of the operating-system interface that library code makes
// (open by name with access and sharing, read, write, seek, size, truncate,
// close, last error), on POSIX files.
//
// Sharing is kept by the process itself: every open handle records its file
// (device and inode), access and share flags, and an open that conflicts with
// one of them fails with ERROR_SHARING_VIOLATION as it would on Windows.
// Other processes are not seen. A "\" in a file name is a path separator.

#include <cstdint>

#include "platform/rtl/Types.h"

namespace kestrane {

using DWORD = uint32_t;
using BOOL = int32_t;
using LONG = int32_t;
using THandle = uintptr_t;
using HANDLE = THandle;
using LPCWSTR = const char16_t*;

struct LARGE_INTEGER {
  Int64 QuadPart = 0;
};

constexpr THandle INVALID_HANDLE_VALUE = ~THandle(0);
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_READ_FAULT = 30;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_LOCK_VIOLATION = 33;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_NEGATIVE_SEEK = 131;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_FILE_TOO_LARGE = 223;
constexpr DWORD ERROR_FILE_READ_ONLY = 6009;

// Opens or creates a file. dwDesiredAccess: GENERIC_READ and/or
// GENERIC_WRITE (0 opens for neither); dwShareMode: FILE_SHARE_*. The
// security, flags and template arguments are accepted and ignored. Returns
// INVALID_HANDLE_VALUE with the last error set on failure. An existing file
// is truncated only after the sharing check has passed.
HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, void* lpSecurityAttributes,
                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
BOOL CloseHandle(HANDLE hObject);
// Reads up to the count; fewer bytes only at the end of the file.
BOOL ReadFile(HANDLE hFile, void* lpBuffer, DWORD nNumberOfBytesToRead, DWORD* lpNumberOfBytesRead, void* lpOverlapped);
BOOL WriteFile(HANDLE hFile, const void* lpBuffer, DWORD nNumberOfBytesToWrite, DWORD* lpNumberOfBytesWritten,
               void* lpOverlapped);
// Moves the file pointer; a position before the start fails with
// ERROR_NEGATIVE_SEEK, a position past the end is allowed.
DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, LONG* lpDistanceToMoveHigh, DWORD dwMoveMethod);
BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, LARGE_INTEGER* lpNewFilePointer,
                      DWORD dwMoveMethod);
DWORD GetFileSize(HANDLE hFile, DWORD* lpFileSizeHigh);
BOOL GetFileSizeEx(HANDLE hFile, LARGE_INTEGER* lpFileSize);
// Cuts or extends the file at the current position.
BOOL SetEndOfFile(HANDLE hFile);
BOOL FlushFileBuffers(HANDLE hFile);

DWORD GetLastError();
void SetLastError(DWORD dwErrCode);

// The system's text for an error code, without a final full stop.
UnicodeString SysErrorMessage(DWORD AErrorCode);

// A file name in the platform's form: "\" becomes "/", UTF-8.
std::string FileNameToNative(std::u16string_view AFileName);

}  // namespace kestrane

#pragma once
// Where the program and its system folders are.
//
// The program's own file name comes from /proc/self/exe, never from the
// command line. The "Windows" and "system" directories that library code asks
// for are per-user folders of this system:
//   $XDG_DATA_HOME/kestrane/windows and $XDG_DATA_HOME/kestrane/system
// ($XDG_DATA_HOME defaults to ~/.local/share and must be absolute), created
// on first query. Paths use "/".

#include "platform/rtl/Resources.h"

namespace kestrane {

using UINT = uint32_t;

// 0: the running executable's full path; 1..ParamCount(): the arguments.
// Out of range: the empty string.
UnicodeString ParamStr(Integer AIndex);
Integer ParamCount();

// The directory queries copy the path and a terminating NUL into the buffer
// and return its length; when the buffer is too small they return the size
// needed (NUL included) and copy nothing; 0 on failure (last error set).
UINT GetWindowsDirectoryW(char16_t* lpBuffer, UINT uSize);
UINT GetSystemDirectoryW(char16_t* lpBuffer, UINT uSize);
// The program's file name, cut to the buffer (with ERROR_INSUFFICIENT_BUFFER
// and the buffer size as result when it does not fit); 0 on failure.
DWORD GetModuleFileNameW(HMODULE hModule, char16_t* lpFilename, DWORD nSize);

}  // namespace kestrane

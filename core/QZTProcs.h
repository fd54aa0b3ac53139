#pragma once
// Program and system paths, and small helpers for system calls.

#include <vector>

#include "core/QZTTypes.h"

namespace kestrane {

enum TQZTPathPrefix : Byte { ppWindows, ppSystem, ppProgram, ppFixed };

// The folder a prefix names: the platform's "Windows" or "system" folder, or
// the running program's own folder (from the platform, never from the command
// line). ppFixed and a failed query give the empty string. Paths here use "/",
// so the trailing delimiter asked for is the platform's, not a glued-on "\".
TQZTString QZTGetPrefixPath(TQZTPathPrefix APrefix, bool ATrailingBackslash);
TQZTString QZTGetWindowsDir();
TQZTString QZTGetSystemDir();

// The smallest element; an empty array fails an assertion.
Integer QZTMinIntValue(const std::vector<Integer>& AValues);
// The string's characters, or nullptr for an empty string (optional names).
const WideChar* QZTPWideChar(const TQZTString& S);

}  // namespace kestrane

#pragma once
// Small system helpers: the size of a file, and the two optional message
// filter entry points bound at run time (nil where the platform lacks them,
// as it does here; nothing calls them).

#include "core/QZTTypes.h"
#include "platform/rtl/OSProfile.h"
#include "platform/win/WinTypes.h"

namespace kestrane {

struct CHANGEFILTERSTRUCT;
using TQZTChangeWindowMessageFilter = BOOL (*)(UINT AMessage, DWORD AFlag);
using TQZTChangeWindowMessageFilterEx = BOOL (*)(HWND AWnd, UINT AMessage, DWORD AAction,
                                                 CHANGEFILTERSTRUCT* AChangeFilterStruct);

extern TQZTChangeWindowMessageFilter QZTChangeWindowMessageFilter;
extern TQZTChangeWindowMessageFilterEx QZTChangeWindowMessageFilterEx;

// The size of the file; -1 when nothing is found or the entry is a folder.
Int64 QZTFileSize(const TQZTString& AFileName);

// Loads "user32.dll" and binds the two entry points (the unit's
// initialization does it once); QZTReleaseMessageFilter lets go of the library.
void QZTBindMessageFilter();
void QZTReleaseMessageFilter();

}  // namespace kestrane

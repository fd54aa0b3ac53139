#pragma once
// Which version of the operating system runs the program, classified once at
// start-up into one of 17 names and a set of edition flags, and the name of
// the logged-on user. The answers come from the platform's operating-system
// profile (platform/rtl/OSProfile.h).

#include "core/QZTTypes.h"
#include "platform/rtl/OSProfile.h"

namespace kestrane {

// Index into QZTOSVersionNames.
extern Byte QZTOSVersionIndex;
constexpr Integer QZTOSVersionCount = 17;
extern const TQZTString QZTOSVersionNames[QZTOSVersionCount];

// Edition flags; all False until the detection has run.
extern bool QZTOSDetected;
extern bool QZTOSWin95, QZTOSWin98, QZTOSWinME, QZTOSWindowsExtension;
extern bool QZTOSWinNT, QZTOSWin2000, QZTOSWin2000Suite2;
extern bool QZTOSWinXPFamily, QZTOSServicePack2, QZTOSServicePack3, QZTOSWin2003, QZTOSWin2003Suite2;
extern bool QZTOSWinXPSuite3, QZTOSWinXPMediaCenter, QZTOSWinXPTabletPC, QZTOSWinXPOther;
extern bool QZTOSWinVista, QZTOSWin7, QZTOSWin8, QZTOSWin81, QZTOSWin10;
extern bool QZTOSNTFamily, QZTOSWin2000OrLater, QZTOSVistaOrLater, QZTOSWinXPOrLater, QZTOSWin7OrLater;
extern bool QZTOSWin8OrLater, QZTOSWin2003OrLater, QZTOSServicePack2OrLater;

// The extended version record, zero-filled with its size set; False when the
// query fails.
bool QZTGetOSVersionInfo(OSVERSIONINFOEXW& AInfo);
// 0 major, 1 minor, 2 platform id, 3 build, 4 and 5 service-pack major and
// minor, 6 suite mask, 7 product type; 0 when the query fails or for any other
// selector.
Cardinal QZTGetOSVersionField(Byte ASelector);
Word QZTGetOSSuiteMask();
Word QZTGetOSProductType();
// True only for exactly this major and minor version.
bool QZTIsOSVersion(Cardinal AMajor, Cardinal AMinor);
// The registry's product name names "Windows 10" or "Windows Server 2016".
bool QZTIsWin10ProductName();
// The user's name, or "(Unknown)" when it cannot be had (or is longer than 62
// characters).
TQZTString QZTGetUserName();
// Runs the detection once (the unit's initialization calls it).
void QZTDetectOSVersion();

namespace testing_hooks {
// Clears every flag and runs the detection again over the current profile.
void QZTRedetectOSVersion();
}  // namespace testing_hooks

}  // namespace kestrane

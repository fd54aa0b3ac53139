/*
 * Detects the running Windows version and publishes it as an index into QZTOSVersionNames plus a
 * set of global boolean flags. Detect starts from the Win32Platform and Win32 version globals,
 * then narrows the result with GetVersionExW fields, VerifyVersionInfoW, system metrics and the
 * registry's ProductName. QZTDetectOSVersion keeps the first result by checking QZTOSDetected. A
 * static initializer runs it when the unit loads, and the testing hook resets every flag and
 * detects again. The file also supplies the logon name of the current user.
 */
#include "appservices/QZTSysIn.h"

#include "platform/rtl/Registry.h"

namespace kestrane {

// Index into QZTOSVersionNames; it stays 0 until detection sets it, so before detection it names
// the first entry.
Byte QZTOSVersionIndex = 0;

const TQZTString QZTOSVersionNames[QZTOSVersionCount] = {u"Windows 95",
                                                         u"Windows 98",
                                                         u"Windows ME",
                                                         u"Windows NT",
                                                         u"Windows 2000",
                                                         u"Windows XP",
                                                         u"Windows 2003 Server",
                                                         u"Windows Vista",
                                                         u"Windows 2008 Server",
                                                         u"Windows 7",
                                                         u"Windows 2008R2 Server",
                                                         u"Windows 8",
                                                         u"Windows 2012 Server",
                                                         u"Windows 8.1",
                                                         u"Windows Server 2012 R2",
                                                         u"Windows 10",
                                                         u"Windows Server 2016"};

// Set only after Detect returns, so a second QZTDetectOSVersion call does nothing.
bool QZTOSDetected = false;
bool QZTOSWin95 = false, QZTOSWin98 = false, QZTOSWinME = false, QZTOSWindowsExtension = false;
bool QZTOSWinNT = false, QZTOSWin2000 = false, QZTOSWin2000Suite2 = false;
bool QZTOSWinXPFamily = false, QZTOSServicePack2 = false, QZTOSServicePack3 = false, QZTOSWin2003 = false,
     QZTOSWin2003Suite2 = false;
bool QZTOSWinXPSuite3 = false, QZTOSWinXPMediaCenter = false, QZTOSWinXPTabletPC = false, QZTOSWinXPOther = false;
bool QZTOSWinVista = false, QZTOSWin7 = false, QZTOSWin8 = false, QZTOSWin81 = false, QZTOSWin10 = false;
bool QZTOSNTFamily = false, QZTOSWin2000OrLater = false, QZTOSVistaOrLater = false, QZTOSWinXPOrLater = false,
     QZTOSWin7OrLater = false;
bool QZTOSWin8OrLater = false, QZTOSWin2003OrLater = false, QZTOSServicePack2OrLater = false;

bool QZTGetOSVersionInfo(OSVERSIONINFOEXW& AInfo) {
  // The struct is zeroed and its size field set because GetVersionExW reads that size to decide
  // which struct form to fill.
  AInfo = OSVERSIONINFOEXW();
  AInfo.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
  return GetVersionExW(&AInfo) != 0;
}

// Selectors 0 to 7 pick one field of the version info; any other selector, or a failed query,
// gives 0.
Cardinal QZTGetOSVersionField(Byte ASelector) {
  OSVERSIONINFOEXW info;
  if (!QZTGetOSVersionInfo(info)) return 0;
  switch (ASelector) {
    case 0:
      return info.dwMajorVersion;
    case 1:
      return info.dwMinorVersion;
    case 2:
      return info.dwPlatformId;
    case 3:
      return info.dwBuildNumber;
    case 4:
      return info.wServicePackMajor;
    case 5:
      return info.wServicePackMinor;
    case 6:
      return info.wSuiteMask;
    case 7:
      return info.wProductType;
    default:
      return 0;
  }
}

Word QZTGetOSSuiteMask() { return static_cast<Word>(QZTGetOSVersionField(6)); }
Word QZTGetOSProductType() { return static_cast<Word>(QZTGetOSVersionField(7)); }

// Asks the system whether major and minor both equal the given values, instead of trusting the
// reported numbers; only those two parts are compared.
bool QZTIsOSVersion(Cardinal AMajor, Cardinal AMinor) {
  OSVERSIONINFOW info;
  info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
  info.dwMajorVersion = AMajor;
  info.dwMinorVersion = AMinor;
  ULONGLONG mask = VerSetConditionMask(0, VER_MAJORVERSION, VER_EQUAL);
  mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_EQUAL);
  return VerifyVersionInfoW(&info, VER_MINORVERSION | VER_MAJORVERSION, mask) != 0;
}

// Reads ProductName from HKLM read-only and looks for the names at index 15 or 16 anywhere in it.
bool QZTIsWin10ProductName() {
  TQZTString name;
  try {
    TRegistry reg(KEY_READ);
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    if (reg.OpenKeyReadOnly(u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion")) name = reg.ReadString(u"ProductName");
  } catch (const Exception&) {
    // Detection never fails: an unreadable key is no match.
    name.clear();
  }
  // An empty name, from a missing key or a caught exception, matches neither entry and gives
  // false.
  return name.find(QZTOSVersionNames[15]) != TQZTString::npos || name.find(QZTOSVersionNames[16]) != TQZTString::npos;
}

TQZTString QZTGetUserName() {
  char16_t buffer[63];
  DWORD size = 63;
  // On success the size includes the terminating null, so the text length is size - 1; a name
  // longer than the buffer makes the call fail and gives "(Unknown)".
  if (!GetUserNameW(buffer, &size) || size == 0) return u"(Unknown)";
  return TQZTString(buffer, size - 1);
}

namespace {

// Covers every flag declared above, including QZTOSDetected, so that the next QZTDetectOSVersion
// runs Detect again.
void ClearFlags() {
  QZTOSVersionIndex = 0;
  for (bool* flag :
       {&QZTOSDetected,      &QZTOSWin95,       &QZTOSWin98,         &QZTOSWinME,          &QZTOSWindowsExtension,
        &QZTOSWinNT,         &QZTOSWin2000,     &QZTOSWin2000Suite2, &QZTOSWinXPFamily,    &QZTOSServicePack2,
        &QZTOSServicePack3,  &QZTOSWin2003,     &QZTOSWin2003Suite2, &QZTOSWinXPSuite3,    &QZTOSWinXPMediaCenter,
        &QZTOSWinXPTabletPC, &QZTOSWinXPOther,  &QZTOSWinVista,      &QZTOSWin7,           &QZTOSWin8,
        &QZTOSWin81,         &QZTOSWin10,       &QZTOSNTFamily,      &QZTOSWin2000OrLater, &QZTOSVistaOrLater,
        &QZTOSWinXPOrLater,  &QZTOSWin7OrLater, &QZTOSWin8OrLater,   &QZTOSWin2003OrLater, &QZTOSServicePack2OrLater})
    *flag = false;
}

void Detect() {
  const Integer p = Win32Platform;
  const Integer major = Win32MajorVersion;
  const Integer minor = Win32MinorVersion;
  // Platform 1 is split by minor version only: 4.90 gives index 2, 4.10 gives index 1, and 4.0
  // gives index 0. The function returns early, so none of the family flags below are set on this
  // path.
  if (p == 1) {
    if (major >= 4 && minor >= 90) {
      QZTOSVersionIndex = 2;
      QZTOSWinME = true;
    } else if (minor >= 10) {
      QZTOSVersionIndex = 1;
      QZTOSWin98 = true;
    } else {
      QZTOSVersionIndex = 0;
      QZTOSWin95 = true;
    }
    QZTOSWindowsExtension = SystemParametersInfoW(SPI_GETWINDOWSEXTENSION, 1, nullptr, 0) != 0;
    return;
  }
  QZTOSWindowsExtension = true;
  QZTOSWinNT = p == 2;
  // Product type 1 picks the first name of each pair, so 6.1 gives index 9 for a workstation and
  // 10 otherwise.
  const bool workstation = QZTGetOSProductType() == 1;
  if (major == 5 && minor == 0) {
    QZTOSWin2000 = true;
    QZTOSVersionIndex = 4;
    QZTOSWin2000Suite2 = QZTGetOSSuiteMask() == 2;
  } else if (major == 5) {
    QZTOSWinXPFamily = true;
    // Win32CSDVersion must equal the whole text exactly; Service Pack 3 also sets
    // QZTOSServicePack2.
    QZTOSServicePack3 = Win32CSDVersion == u"Service Pack 3";
    QZTOSServicePack2 = QZTOSServicePack3 || Win32CSDVersion == u"Service Pack 2";
    QZTOSVersionIndex = 5;
    // Minor 2 or above under major 5 is reported as the server name at index 6; the XP subtype
    // checks run only when minor is below 2.
    QZTOSWin2003 = minor > 1;
    if (QZTOSWin2003) {
      QZTOSWin2003Suite2 = QZTGetOSSuiteMask() == 2;
      QZTOSVersionIndex = 6;
    } else if (QZTGetOSSuiteMask() == 3) {
      QZTOSWinXPSuite3 = true;
    } else if (OSProfileSystemMetric(SM_MEDIACENTER) != 0) {
      QZTOSWinXPMediaCenter = true;
    } else if (OSProfileSystemMetric(SM_TABLETPC) != 0) {
      QZTOSWinXPTabletPC = true;
    } else {
      QZTOSWinXPOther = true;
    }
  } else if (major == 6 && minor == 0) {
    QZTOSWinVista = true;
    QZTOSVersionIndex = workstation ? 7 : 8;
  } else if (major == 6 && minor == 1) {
    QZTOSWin7 = true;
    QZTOSVersionIndex = workstation ? 9 : 10;
  } else if (major == 6 && minor >= 2) {
    // For 6.2 and above, the registry name is tested before VerifyVersionInfoW, so a matching
    // ProductName wins over an exact 6.3 check.
    if (QZTIsWin10ProductName()) {
      QZTOSWin10 = true;
      QZTOSVersionIndex = workstation ? 15 : 16;
    } else if (QZTIsOSVersion(6, 3)) {
      QZTOSWin81 = true;
      QZTOSVersionIndex = workstation ? 13 : 14;
    } else {
      QZTOSWin8 = true;
      QZTOSVersionIndex = workstation ? 11 : 12;
    }
  } else {
    // Any other version on this path, for example major 4, falls back to index 3.
    QZTOSVersionIndex = 3;
  }
  QZTOSNTFamily = QZTOSWinNT;
  QZTOSWin2000OrLater = major >= 5;
  QZTOSVistaOrLater = major >= 6;
  // Minor alone is tested under any major of 5 or more: 5.1 gives true and 5.0 gives false, and
  // the Vista test covers major 6 with minor 0.
  QZTOSWinXPOrLater = (major >= 5 && minor >= 1) || QZTOSVistaOrLater;
  QZTOSWin7OrLater = (major == 6 && minor >= 1) || major >= 7;
  QZTOSWin8OrLater = (major == 6 && minor >= 2) || major >= 7;
  QZTOSWin2003OrLater = (major >= 5 && minor >= 2) || QZTOSVistaOrLater;
  // Also true for 2003 and Vista or later, where no service pack text is checked.
  QZTOSServicePack2OrLater = QZTOSServicePack2 || QZTOSWin2003OrLater || QZTOSVistaOrLater;
}

// The unit's initialization counter.
int gInitCount = 0;

}  // namespace

void QZTDetectOSVersion() {
  if (QZTOSDetected) return;
  Detect();
  QZTOSDetected = true;
}

namespace testing_hooks {
void QZTRedetectOSVersion() {
  ClearFlags();
  QZTDetectOSVersion();
}
}  // namespace testing_hooks

namespace {
// The counter lets detection run once for this unit at static initialization.
[[maybe_unused]] const bool gInitialized = [] {
  if (gInitCount++ == 0) QZTDetectOSVersion();
  return true;
}();
}  // namespace

}  // namespace kestrane

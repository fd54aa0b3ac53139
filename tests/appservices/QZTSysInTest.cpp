/*
 * Drives OS version detection through a faked OS profile: a test fills a TOSProfile, installs it
 * with SetOSProfile and reruns detection with testing_hooks::QZTRedetectOSVersion, so
 * QZTOSDetected, QZTOSVersionIndex and the global QZTOS flags reflect that profile. TrueFlags
 * folds every flag into one string, so a table row can state the whole expected set at once. Other
 * tests read the installed profile through the version field selectors and the user name lookup,
 * and check file sizes and the message filter binding.
 */
#include "AppTestKit.h"
#include "appservices/QZTSysIn.h"
#include "appservices/QZTSystem.h"

namespace kestrane {
namespace {

using SysIn = AppTest;

// Every flag by name, to compare a whole set at once.
std::string TrueFlags() {
  // Array order fixes the order of names in the result. Every expected flags string therefore
  // follows this order and not version order; for example "2000+ Vista+ XP+" puts Vista+ before
  // XP+.
  const std::pair<const char*, bool*> flags[] = {{"95", &QZTOSWin95},
                                                 {"98", &QZTOSWin98},
                                                 {"ME", &QZTOSWinME},
                                                 {"Ext", &QZTOSWindowsExtension},
                                                 {"NT", &QZTOSWinNT},
                                                 {"2000", &QZTOSWin2000},
                                                 {"2000S2", &QZTOSWin2000Suite2},
                                                 {"XPFam", &QZTOSWinXPFamily},
                                                 {"SP2", &QZTOSServicePack2},
                                                 {"SP3", &QZTOSServicePack3},
                                                 {"2003", &QZTOSWin2003},
                                                 {"2003S2", &QZTOSWin2003Suite2},
                                                 {"XPS3", &QZTOSWinXPSuite3},
                                                 {"XPMC", &QZTOSWinXPMediaCenter},
                                                 {"XPTab", &QZTOSWinXPTabletPC},
                                                 {"XPOther", &QZTOSWinXPOther},
                                                 {"Vista", &QZTOSWinVista},
                                                 {"7", &QZTOSWin7},
                                                 {"8", &QZTOSWin8},
                                                 {"81", &QZTOSWin81},
                                                 {"10", &QZTOSWin10},
                                                 {"NTFam", &QZTOSNTFamily},
                                                 {"2000+", &QZTOSWin2000OrLater},
                                                 {"Vista+", &QZTOSVistaOrLater},
                                                 {"XP+", &QZTOSWinXPOrLater},
                                                 {"7+", &QZTOSWin7OrLater},
                                                 {"8+", &QZTOSWin8OrLater},
                                                 {"2003+", &QZTOSWin2003OrLater},
                                                 {"SP2+", &QZTOSServicePack2OrLater}};
  std::string out;
  // Names are joined by single spaces with no trailing space, and no flag set yields the empty
  // string.
  for (const auto& [name, flag] : flags)
    if (*flag) out += std::string(out.empty() ? "" : " ") + name;
  return out;
}

// One detection row. The fields from platform through tablet are copied into the profile, and
// index and flags are the QZTOSVersionIndex and TrueFlags values expected afterwards.
struct TCase {
  DWORD platform, major, minor;
  const char16_t* csd;
  WORD suite;
  BYTE productType;
  // A value other than -1 overrides the reported minor: the 6.2 row with 3 here detects as index
  // 13 with flag 81, just like a row reporting 6.3.
  int trueMinor;  // -1: as reported
  const char16_t* productName;
  bool extension, mediaCenter, tablet;
  int index;
  const char* flags;
};

TEST_F(SysIn, DetectionOverEveryName) {
  // Rules the rows pin down. Every platform 2 and 3 row gets Ext even with extension false. The
  // CSD and product name checks are case sensitive, so "service pack 3" sets no SP flag and
  // "windows 10" stays at index 11. SP3 also sets SP2. mediaCenter wins over tablet. Product type
  // 1 gives indexes 7, 9 and 11, and types 2 or 3 give the next index up. Version 10.0 falls back
  // to index 3 with no version flag. Platform 3 gets version flags but neither NT nor NTFam.
  const TCase cases[] = {
      {1, 4, 0, u"", 0, 0, -1, u"", false, false, false, 0, "95"},
      {1, 4, 0, u"", 0, 0, -1, u"", true, false, false, 0, "95 Ext"},
      {1, 4, 10, u"", 0, 0, -1, u"", false, false, false, 1, "98"},
      {1, 4, 90, u"", 0, 0, -1, u"", false, false, false, 2, "ME"},
      {2, 4, 0, u"", 0, 1, -1, u"", false, false, false, 3, "Ext NT NTFam"},
      {2, 5, 0, u"", 2, 1, -1, u"", false, false, false, 4, "Ext NT 2000 2000S2 NTFam 2000+"},
      {2, 5, 1, u"Service Pack 2", 0, 1, -1, u"", false, false, false, 5,
       "Ext NT XPFam SP2 XPOther NTFam 2000+ XP+ SP2+"},
      {2, 5, 1, u"Service Pack 3", 3, 1, -1, u"", false, true, false, 5,
       "Ext NT XPFam SP2 SP3 XPS3 NTFam 2000+ XP+ SP2+"},
      {2, 5, 1, u"service pack 3", 0, 1, -1, u"", false, true, true, 5, "Ext NT XPFam XPMC NTFam 2000+ XP+"},
      {2, 5, 1, u"", 0, 1, -1, u"", false, false, true, 5, "Ext NT XPFam XPTab NTFam 2000+ XP+"},
      {2, 5, 2, u"", 2, 3, -1, u"", false, false, false, 6, "Ext NT XPFam 2003 2003S2 NTFam 2000+ XP+ 2003+ SP2+"},
      {2, 6, 0, u"", 0, 1, -1, u"", false, false, false, 7, "Ext NT Vista NTFam 2000+ Vista+ XP+ 2003+ SP2+"},
      {2, 6, 0, u"", 0, 3, -1, u"", false, false, false, 8, "Ext NT Vista NTFam 2000+ Vista+ XP+ 2003+ SP2+"},
      {2, 6, 1, u"", 0, 1, -1, u"", false, false, false, 9, "Ext NT 7 NTFam 2000+ Vista+ XP+ 7+ 2003+ SP2+"},
      {2, 6, 1, u"", 0, 2, -1, u"", false, false, false, 10, "Ext NT 7 NTFam 2000+ Vista+ XP+ 7+ 2003+ SP2+"},
      {2, 6, 2, u"", 0, 1, -1, u"", false, false, false, 11, "Ext NT 8 NTFam 2000+ Vista+ XP+ 7+ 8+ 2003+ SP2+"},
      {2, 6, 2, u"", 0, 3, -1, u"", false, false, false, 12, "Ext NT 8 NTFam 2000+ Vista+ XP+ 7+ 8+ 2003+ SP2+"},
      {2, 6, 2, u"", 0, 1, 3, u"", false, false, false, 13, "Ext NT 81 NTFam 2000+ Vista+ XP+ 7+ 8+ 2003+ SP2+"},
      {2, 6, 3, u"", 0, 3, -1, u"Windows Server 2012 R2", false, false, false, 14,
       "Ext NT 81 NTFam 2000+ Vista+ XP+ 7+ 8+ 2003+ SP2+"},
      {2, 6, 2, u"", 0, 1, 3, u"Windows 10 Pro", false, false, false, 15,
       "Ext NT 10 NTFam 2000+ Vista+ XP+ 7+ 8+ 2003+ SP2+"},
      {2, 6, 2, u"", 0, 3, -1, u"Windows Server 2016 Datacenter", false, false, false, 16,
       "Ext NT 10 NTFam 2000+ Vista+ XP+ 7+ 8+ 2003+ SP2+"},
      {2, 6, 2, u"", 0, 1, -1, u"windows 10", false, false, false, 11,
       "Ext NT 8 NTFam 2000+ Vista+ XP+ 7+ 8+ 2003+ SP2+"},
      {2, 10, 0, u"", 0, 1, -1, u"", false, false, false, 3, "Ext NT NTFam 2000+ Vista+ XP+ 7+ 8+ 2003+ SP2+"},
      {3, 6, 1, u"", 0, 1, -1, u"", false, false, false, 9, "Ext 7 2000+ Vista+ XP+ 7+ 2003+ SP2+"},
  };
  for (const auto& c : cases) {
    // Declared inside the loop, so no field carries over from the previous row.
    TOSProfile p;
    p.PlatformId = c.platform;
    p.MajorVersion = c.major;
    p.MinorVersion = c.minor;
    p.CSDVersion = c.csd;
    p.SuiteMask = c.suite;
    p.ProductType = c.productType;
    p.TrueMinorVersion = c.trueMinor;
    p.ProductName = c.productName;
    p.WindowsExtension = c.extension;
    p.MediaCenter = c.mediaCenter;
    p.TabletPC = c.tablet;
    SetOSProfile(p);
    testing_hooks::QZTRedetectOSVersion();
    // Labels a failure with platform, version and product name, for example "2 6.2 Windows 10
    // Pro".
    const std::string where = std::to_string(c.platform) + " " + std::to_string(c.major) + "." +
                              std::to_string(c.minor) + " " + StringToUtf8(c.productName);
    EXPECT_TRUE(QZTOSDetected);
    EXPECT_EQ(QZTOSVersionIndex, c.index) << where;
    EXPECT_EQ(TrueFlags(), c.flags) << where;
  }
  // Redetecting after the reset keeps the last row's globals from reaching later tests.
  ResetOSProfile();
  testing_hooks::QZTRedetectOSVersion();
  EXPECT_EQ(QZTOSVersionNames[QZTOSVersionIndex], u"Windows NT") << "the neutral default profile";
}

TEST_F(SysIn, NamesTableAndSelectors) {
  EXPECT_EQ(QZTOSVersionNames[0], u"Windows 95");
  EXPECT_EQ(QZTOSVersionNames[10], u"Windows 2008R2 Server");
  EXPECT_EQ(QZTOSVersionNames[16], u"Windows Server 2016");
  TOSProfile p;
  p.BuildNumber = 19045;
  p.ServicePackMajor = 1;
  p.ServicePackMinor = 2;
  p.SuiteMask = 0x110;
  p.ProductType = 3;
  SetOSProfile(p);
  // Selectors 3 to 7 return the build number, service pack major and minor, suite mask and product
  // type set above. Selectors 0 and 1 give the 10.0 of the default profile, which QZTIsOSVersion
  // confirms below.
  const Cardinal expected[] = {10, 0, 2, 19045, 1, 2, 0x110, 3, 0};
  for (Byte s = 0; s < 9; ++s) EXPECT_EQ(QZTGetOSVersionField(s), expected[s]) << int(s);
  EXPECT_EQ(QZTGetOSSuiteMask(), 0x110);
  EXPECT_EQ(QZTGetOSProductType(), 3);
  EXPECT_TRUE(QZTIsOSVersion(10, 0));
  EXPECT_FALSE(QZTIsOSVersion(10, 1));
  // With the query failing, selectors read as 0 and QZTGetOSVersionInfo returns false, yet it
  // still fills in the structure's size field.
  p.VersionQueryFails = true;
  SetOSProfile(p);
  EXPECT_EQ(QZTGetOSVersionField(0), 0u);
  OSVERSIONINFOEXW info;
  EXPECT_FALSE(QZTGetOSVersionInfo(info));
  EXPECT_EQ(info.dwOSVersionInfoSize, 284u);
}

TEST_F(SysIn, UserName) {
  TOSProfile p;
  p.UserName = u"bob";
  SetOSProfile(p);
  EXPECT_EQ(QZTGetUserName(), u"bob");
  // 62 characters is the longest name returned unchanged; at 63 the lookup answers "(Unknown)"
  // instead of a shortened name.
  p.UserName = UnicodeString(62, u'x');
  SetOSProfile(p);
  EXPECT_EQ(QZTGetUserName(), p.UserName);
  p.UserName = UnicodeString(63, u'x');
  SetOSProfile(p);
  EXPECT_EQ(QZTGetUserName(), u"(Unknown)");
}

TEST_F(SysIn, FileSizeAndMessageFilter) {
  Put("empty", "");
  Put("five", "12345");
  std::filesystem::create_directory(FDir / "folder");
  // QZTFileSize returns the byte count, 0 for an empty file, and -1 for a missing path and for a
  // directory alike.
  EXPECT_EQ(QZTFileSize(Path("empty")), 0);
  EXPECT_EQ(QZTFileSize(Path("five")), 5);
  EXPECT_EQ(QZTFileSize(Path("missing")), -1);
  EXPECT_EQ(QZTFileSize(Path("folder")), -1);
  EXPECT_EQ(QZTChangeWindowMessageFilter, nullptr);
  EXPECT_EQ(QZTChangeWindowMessageFilterEx, nullptr);
  QZTBindMessageFilter();
  EXPECT_EQ(QZTChangeWindowMessageFilter, nullptr) << "the platform has no user32";
}

}  // namespace
}  // namespace kestrane

/*
 * Tests the emulated Win32-style system calls: named shared memory between processes, checks on
 * mapping requests, FindFirstFileW patterns, moving and deleting files, refused shutdown
 * privileges, and version, user and library queries driven by a settable OS profile. The
 * SystemObjects fixture creates a fresh temporary folder for each test and, through testing_hooks,
 * points the mappings' backing files into its "mappings" subfolder. TearDown clears that hook,
 * resets the OS profile and deletes the folder. The OSProfile tests run without the fixture and
 * call ResetOSProfile themselves. Error detail is read with GetLastError right after the call that
 * failed.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/rtl/OSProfile.h"
#include "platform/rtl/SystemObjects.h"
#include "platform/rtl/Text.h"
#include "tests/support/FileMode.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;
using testkit::ModeOf;
using testkit::TFileMode;

class SystemObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so tmpl ends up holding the created folder's path.
    std::string tmpl = ::testing::TempDir() + "kestrane-sys-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    FDir = tmpl;
    // This must be set before any mapping is created, so that backing files land inside the test
    // folder.
    testing_hooks::SetMappingFolder((FDir / "mappings").string());
  }
  void TearDown() override {
    testing_hooks::SetMappingFolder({});
    ResetOSProfile();
    fs::remove_all(FDir);
  }
  UnicodeString Path(const char* name) const { return Utf8ToString((FDir / name).string()); }
  void Put(const char* name, const std::string& bytes) const { std::ofstream(FDir / name, std::ios::binary) << bytes; }
  fs::path FDir;
};

TEST_F(SystemObjects, NamedMemoryIsSharedWithAnotherProcess) {
  // The child writes to ready once it has created and filled the memory, then blocks on done until
  // the parent has checked it, so the child holds the mapping throughout.
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HANDLE h = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, u"Kestrane/Test\\Name");
    auto* p = static_cast<uint32_t*>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, 16));
    const bool fresh = h && GetLastError() != ERROR_ALREADY_EXISTS;
    // Marks the second 32-bit word so the parent can see the child's write.
    if (p) p[1] = 0xABCD;
    char c = fresh && p ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    (void)!read(done[0], &c, 1);
    // _exit leaves the child without running the test framework's exit handlers.
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');
  // ERROR_ALREADY_EXISTS proves this is the child's object, not a new one.
  HANDLE h = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, u"Kestrane/Test\\Name");
  ASSERT_NE(h, 0u);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  auto* p = static_cast<uint32_t*>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, 16));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[1], 0xABCDu);
  EXPECT_TRUE(UnmapViewOfFile(p));
  EXPECT_TRUE(CloseHandle(h));
  (void)!write(done[1], "x", 1);
  int status = 0;
  // Once waitpid returns, the child's handles are gone as well.
  waitpid(child, &status, 0);
  // Nobody holds it any more: the next one starts anew, zero-filled.
  h = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, u"Kestrane/Test\\Name");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  p = static_cast<uint32_t*>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, 16));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[1], 0u);
  UnmapViewOfFile(p);
  CloseHandle(h);
  int dataFiles = 0;
  // Lock files may stay behind; any other file counts as leftover memory.
  for (auto& e : fs::directory_iterator(FDir / "mappings")) dataFiles += e.path().extension() != ".lock";
  EXPECT_EQ(dataFiles, 0) << "the last holder removes the memory's file";
  // The name became no path: only encoded file names in the private folder.
  for (auto& e : fs::directory_iterator(FDir / "mappings")) EXPECT_EQ(e.path().filename().string().rfind("m-", 0), 0u);
  // Other users get no access at all to the mappings folder.
  EXPECT_EQ(ModeOf(FDir / "mappings") & TFileMode(0007), TFileMode(0));
}

TEST_F(SystemObjects, MappingsRefuseBadRequests) {
  // A size of zero is refused, and so is 2^32 (high part 1, low part 0).
  EXPECT_EQ(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, u"x"), 0u);
  EXPECT_EQ(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 1, 0, u"x"), 0u);
  // Only INVALID_HANDLE_VALUE is accepted as the file handle here.
  EXPECT_EQ(CreateFileMappingW(4, nullptr, PAGE_READWRITE, 0, 16, u"x"), 0u);
  HANDLE ro = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 16, nullptr);
  ASSERT_NE(ro, 0u);
  // Full access to a read-only mapping is denied.
  EXPECT_EQ(MapViewOfFile(ro, FILE_MAP_ALL_ACCESS, 0, 0, 16), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // A view larger than the 16-byte mapping is refused.
  EXPECT_EQ(MapViewOfFile(ro, FILE_MAP_READ, 0, 0, 17), nullptr);
  EXPECT_TRUE(CloseHandle(ro));
  EXPECT_FALSE(CloseHandle(ro));
  // An address that is not a mapped view cannot be unmapped.
  EXPECT_FALSE(UnmapViewOfFile(&ro));
}

TEST_F(SystemObjects, FindFilesByPattern) {
  Put("b.txt", "12345");
  // Matching ignores case, so a.TXT fits "*.txt", and the folder d.txt is listed as well; the test
  // expects the names in this order.
  Put("a.TXT", "");
  Put("c.log", "x");
  fs::create_directory(FDir / "d.txt");
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(Path("*.txt").c_str(), &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  std::vector<UnicodeString> names{data.cFileName};
  while (FindNextFileW(h, &data)) names.push_back(data.cFileName);
  // The enumeration ends with ERROR_NO_MORE_FILES rather than any other error.
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(h));
  EXPECT_EQ(names, (std::vector<UnicodeString>{u"a.TXT", u"b.txt", u"d.txt"}));
  h = FindFirstFileW(Path("b.txt").c_str(), &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.nFileSizeLow, 5u);
  FindClose(h);
  h = FindFirstFileW(Path("d.txt").c_str(), &data);
  EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  FindClose(h);
  // A pattern with no matches gives INVALID_HANDLE_VALUE and ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(FindFirstFileW(Path("none.*").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(FindClose(12345));
}

TEST_F(SystemObjects, FilesByName) {
  Put("f", "1");
  Put("g", "2");
  fs::create_directory(FDir / "dir");
  EXPECT_TRUE(FileExists(Path("f")));
  // FileExists is false for a folder.
  EXPECT_FALSE(FileExists(Path("dir")));
  EXPECT_FALSE(FileExists(Path("nothing")));
  EXPECT_FALSE(MoveFileW(Path("f").c_str(), Path("g").c_str())) << "an existing target is never replaced";
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(MoveFileW(Path("f").c_str(), Path("h").c_str()));
  EXPECT_FALSE(FileExists(Path("f")));
  EXPECT_TRUE(DeleteFile(Path("h")));
  // A second delete fails, and a folder cannot be removed with DeleteFile.
  EXPECT_FALSE(DeleteFile(Path("h")));
  EXPECT_FALSE(DeleteFile(Path("dir")));
}

TEST_F(SystemObjects, ShutdownIsRefused) {
  HANDLE token = 0;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token));
  TOKEN_PRIVILEGES tp;
  // The shutdown privilege's name resolves, but others do not.
  EXPECT_TRUE(LookupPrivilegeValueW(nullptr, u"SeShutdownPrivilege", &tp.Privileges[0].Luid));
  EXPECT_FALSE(LookupPrivilegeValueW(nullptr, u"SeDebugPrivilege", &tp.Privileges[0].Luid));
  tp.PrivilegeCount = 1;
  tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  // Enabling it still fails, so none of the exit requests below can take effect.
  EXPECT_FALSE(AdjustTokenPrivileges(token, 0, &tp, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PRIVILEGE_NOT_HELD);
  EXPECT_TRUE(CloseHandle(token));
  for (UINT flags : {EWX_LOGOFF, EWX_SHUTDOWN | EWX_FORCE, EWX_REBOOT | EWX_FORCE})
    EXPECT_FALSE(ExitWindowsEx(flags, 0));
}

TEST(OSProfile, VersionRecordsFollowTheProfile) {
  TOSProfile p;
  p.MajorVersion = 6;
  p.MinorVersion = 2;
  // GetVersionExW and the Win32 globals report MinorVersion (2), while VerifyVersionInfoW compares
  // against TrueMinorVersion (3).
  p.TrueMinorVersion = 3;
  p.CSDVersion = u"Service Pack 1";
  p.SuiteMask = 0x100;
  p.ProductType = VER_NT_SERVER;
  SetOSProfile(p);
  EXPECT_EQ(Win32MinorVersion, 2);
  EXPECT_EQ(Win32CSDVersion, u"Service Pack 1");
  OSVERSIONINFOEXW ex;
  ex.dwOSVersionInfoSize = sizeof ex;
  ASSERT_TRUE(GetVersionExW(&ex));
  EXPECT_EQ(ex.dwMinorVersion, 2u);
  EXPECT_EQ(ex.wProductType, VER_NT_SERVER);
  EXPECT_EQ(UnicodeString(ex.szCSDVersion), u"Service Pack 1");
  // The call checks the declared record size and refuses 276.
  ex.dwOSVersionInfoSize = 276;
  EXPECT_FALSE(GetVersionExW(&ex));

  OSVERSIONINFOW v;
  v.dwOSVersionInfoSize = sizeof v;
  v.dwMajorVersion = 6;
  v.dwMinorVersion = 3;
  // Both major and minor must equal the true 6.3.
  const ULONGLONG eq =
      VerSetConditionMask(VerSetConditionMask(0, VER_MAJORVERSION, VER_EQUAL), VER_MINORVERSION, VER_EQUAL);
  EXPECT_TRUE(VerifyVersionInfoW(&v, VER_MAJORVERSION | VER_MINORVERSION, eq)) << "checks the true version";
  v.dwMinorVersion = 2;
  EXPECT_FALSE(VerifyVersionInfoW(&v, VER_MAJORVERSION | VER_MINORVERSION, eq));
  EXPECT_EQ(GetLastError(), ERROR_OLD_WIN_VERSION);
  const ULONGLONG ge = VerSetConditionMask(0, VER_MAJORVERSION | VER_MINORVERSION, VER_GREATER_EQUAL);
  v.dwMajorVersion = 5;
  v.dwMinorVersion = 9;
  EXPECT_TRUE(VerifyVersionInfoW(&v, VER_MAJORVERSION | VER_MINORVERSION, ge)) << "6.3 >= 5.9 as one number";
  // The mask holds no condition for the build number, so the request is invalid.
  EXPECT_FALSE(VerifyVersionInfoW(&v, VER_MAJORVERSION | VER_BUILDNUMBER, ge));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << "a field without a condition";

  // VersionQueryFails makes GetVersionExW fail even with a correct size.
  p.VersionQueryFails = true;
  SetOSProfile(p);
  EXPECT_FALSE(GetVersionExW(&ex));
  // ResetOSProfile brings back the default profile values.
  ResetOSProfile();
  EXPECT_EQ(Win32MajorVersion, 10);
  EXPECT_EQ(Win32Platform, 2);
}

TEST(OSProfile, SystemParametersUserAndLibraries) {
  // The default profile has no windows extension.
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETWINDOWSEXTENSION, 1, nullptr, 0));
  TOSProfile p;
  p.WindowsExtension = true;
  p.UserName = u"alice";
  SetOSProfile(p);
  EXPECT_TRUE(SystemParametersInfoW(SPI_GETWINDOWSEXTENSION, 1, nullptr, 0));
  // An unknown action is refused.
  EXPECT_FALSE(SystemParametersInfoW(1, 0, nullptr, 0));
  char16_t buffer[8];
  DWORD size = 3;
  // A buffer that is too small fails, and size is set to the length needed including the
  // terminator: 5 + 1 = 6.
  EXPECT_FALSE(GetUserNameW(buffer, &size));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(size, 6u);
  // size is now 6, which fits the 8-character buffer.
  ASSERT_TRUE(GetUserNameW(buffer, &size));
  EXPECT_EQ(UnicodeString(buffer), u"alice");
  ResetOSProfile();
  size = 8;
  char16_t big[256];
  size = 256;
  // With the default profile the real user name of the process is returned.
  EXPECT_TRUE(GetUserNameW(big, &size)) << "the account running the tests";
  EXPECT_GT(size, 1u);

  // Libraries never load, no procedure address is found, and module 0 cannot be freed.
  EXPECT_EQ(LoadLibraryW(u"user32.dll"), 0u);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(GetProcAddress(0, "ChangeWindowMessageFilter"), nullptr);
  EXPECT_FALSE(FreeLibrary(0));
}

}  // namespace
}  // namespace kestrane

/*
 * Checks the resource and path layer. Resources embedded by the build, plus one registered by a
 * static object, are looked up by name and type ignoring case, both through FindResource and
 * through the FindResourceW, SizeofResource, LoadResource and LockResource chain. TResourceStream
 * reads such a resource and refuses writes. The path tests check that the program file name comes
 * from the system and that the Windows and system folders are created under XDG_DATA_HOME.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/rtl/Paths.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/Text.h"

namespace kestrane {
namespace {

const unsigned char kBytes[] = {1, 2, 3};
// Registered during static initialisation, so the lookup of "local" and "bin" below finds these
// three bytes.
const ResourceRegistration kLocal(u"Local", u"BIN", kBytes, sizeof kBytes);

TEST(Resources, EmbeddedByTheBuildAndFoundIgnoringCase) {
  const std::string expected = "Hello from an embedded resource.\n";
  for (auto [name, type] : {std::pair{u"Greeting", u"TEXT"}, std::pair{u"GREETING", u"text"}}) {
    const TResourceData* r = FindResource(name, type);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r->Data), r->Size), expected);
  }
  // Name and type must both match, and only whole names count: "Greet" does not find "Greeting".
  EXPECT_EQ(FindResource(u"Greeting", u"BIN"), nullptr);
  EXPECT_EQ(FindResource(u"Greet", u"TEXT"), nullptr);

  HRSRC info = FindResourceW(HInstance, u"local", u"bin");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(SizeofResource(HInstance, info), 3u);
  EXPECT_EQ(std::memcmp(LockResource(LoadResource(HInstance, info)), kBytes, 3), 0);
  EXPECT_EQ(FindResourceW(HInstance, u"nothing", u"BIN"), nullptr);
  // A miss returns null and leaves the reason in the last error.
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
}

TEST(Resources, ResourceStreamIsReadOnly) {
  TResourceStream s(HInstance, u"greeting", u"Text");
  // 33 is the length of the expected greeting text, newline included.
  EXPECT_EQ(s.Size(), 33);
  char buf[5];
  s.ReadBuffer(buf, 5);
  EXPECT_EQ(std::string(buf, 5), "Hello");
  try {
    s.WriteBuffer("x", 1);
    FAIL();
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Message(), u"Can't write to a read-only resource stream");
  }
  try {
    TResourceStream missing(HInstance, u"Absent", u"TEXT");
    FAIL();
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message(), u"Resource Absent not found");
  }
}

TEST(Paths, ProgramFileComesFromTheSystem) {
  UnicodeString exe = ParamStr(0);
  EXPECT_EQ(exe.substr(0, 1), u"/");
  EXPECT_TRUE(exe.ends_with(u"/rtl_tests")) << StringToUtf8(exe);
  char16_t small[4];
  // With room for 4 characters the call reports 4 and an insufficient buffer, and keeps the first
  // 3 characters plus a NUL.
  EXPECT_EQ(GetModuleFileNameW(0, small, 4), 4u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(UnicodeString(small), exe.substr(0, 3));
  char16_t buf[4096];
  // On success the count leaves out the NUL.
  EXPECT_EQ(GetModuleFileNameW(0, buf, 4096), exe.size());
  EXPECT_EQ(UnicodeString(buf), exe);
  EXPECT_EQ(ParamStr(ParamCount() + 1), u"");
}

TEST(Paths, SystemFoldersArePerUserAndCreated) {
  std::string tmpl = ::testing::TempDir() + "kestrane-paths-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const char* old = getenv("XDG_DATA_HOME");
  // Copied before setenv, which may invalidate the pointer getenv returned.
  std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", tmpl.c_str(), 1);
  char16_t buf[1024];
  UINT n = GetWindowsDirectoryW(buf, 1024);
  EXPECT_EQ(UnicodeString(buf, n), Utf8ToString(tmpl + "/kestrane/windows"));
  EXPECT_TRUE(std::filesystem::is_directory(tmpl + "/kestrane/windows"));
  n = GetSystemDirectoryW(buf, 1024);
  EXPECT_EQ(UnicodeString(buf, n), Utf8ToString(tmpl + "/kestrane/system"));
  // Too small: the size needed, NUL included.
  EXPECT_EQ(GetSystemDirectoryW(buf, 3), n + 1);
  // Puts the environment back so later tests see the original folder.
  if (old)
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  std::filesystem::remove_all(tmpl);
}

}  // namespace
}  // namespace kestrane

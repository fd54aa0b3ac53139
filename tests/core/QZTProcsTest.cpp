/*
 * Tests the folder helpers of QZTProcs and two small utilities. The PrefixPath fixture sets
 * XDG_DATA_HOME to a fresh temporary folder and afterwards restores the old value or unsets it, so
 * the windows and system folders are expected under kestrane in that folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/QZTProcs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"

namespace kestrane {
namespace {

// Points the per-user data folder at a scratch folder for one test.
class PrefixPath : public ::testing::Test {
 protected:
  void SetUp() override {
    // Remembers whether the variable existed, since restoring an empty value would differ from
    // unsetting it.
    if (const char* old = std::getenv("XDG_DATA_HOME")) saved = old, hadOld = true;
    std::string tmpl = (std::filesystem::temp_directory_path() / "qztprocsXXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
  }
  void TearDown() override {
    if (hadOld)
      setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
  std::string saved;
  bool hadOld = false;
};

TEST_F(PrefixPath, FoldersWithAndWithoutTrailingDelimiter) {
  TQZTString windows = Utf8ToString((dir / "kestrane/windows").string());
  TQZTString system = Utf8ToString((dir / "kestrane/system").string());
  EXPECT_EQ(QZTGetWindowsDir(), windows);
  EXPECT_EQ(QZTGetSystemDir(), system);
  EXPECT_EQ(QZTGetPrefixPath(ppWindows, true), windows + u"/");
  EXPECT_EQ(QZTGetPrefixPath(ppWindows, false), windows);
  EXPECT_EQ(QZTGetPrefixPath(ppSystem, true), system + u"/");
  // A file name appended to the folder is a usable path.
  std::ofstream(StringToUtf8(QZTGetPrefixPath(ppSystem, true) + u"app.ini")) << "x";
  EXPECT_TRUE(std::filesystem::exists(dir / "kestrane/system/app.ini"));
}

TEST_F(PrefixPath, ProgramFolderComesFromThePlatform) {
  TQZTString exe = ParamStr(0);
  ASSERT_FALSE(exe.empty());
  TQZTString folder = QZTGetPrefixPath(ppProgram, true);
  // The program folder is the path of ParamStr(0) with a trailing slash, and without the flag only
  // that slash is dropped.
  EXPECT_EQ(folder, ExtractFilePath(exe));
  EXPECT_EQ(folder.back(), u'/');
  EXPECT_EQ(QZTGetPrefixPath(ppProgram, false) + u"/", folder);
  EXPECT_TRUE(std::filesystem::exists(StringToUtf8(folder + ExtractFileName(exe))));
}

TEST_F(PrefixPath, FixedAndFailedQueriesAreEmpty) {
  EXPECT_EQ(QZTGetPrefixPath(ppFixed, true), u"");
  EXPECT_EQ(QZTGetPrefixPath(ppFixed, false), u"");
  std::ofstream(dir / "file") << "x";  // the folders cannot be made under a file
  // Pointing the data folder at a plain file makes the folders impossible to create, and each
  // query then returns an empty string instead of failing.
  setenv("XDG_DATA_HOME", (dir / "file").c_str(), 1);
  EXPECT_EQ(QZTGetWindowsDir(), u"");
  EXPECT_EQ(QZTGetPrefixPath(ppWindows, true), u"");
  EXPECT_EQ(QZTGetPrefixPath(ppSystem, true), u"");
}

TEST(Procs, MinIntValueAndPWideChar) {
  EXPECT_EQ(QZTMinIntValue({5}), 5);
  EXPECT_EQ(QZTMinIntValue({3, -7, 2, -7, 9}), -7);
  // An empty list has no minimum and fails an assertion; a repeated minimum is returned once.
  EXPECT_THROW(QZTMinIntValue({}), EAssertionFailed);
  EXPECT_EQ(QZTPWideChar(u""), nullptr);
  TQZTString s = u"name";
  // An empty string gives nullptr, otherwise the pointer is the string's own buffer.
  EXPECT_EQ(QZTPWideChar(s), s.c_str());
}

}  // namespace
}  // namespace kestrane

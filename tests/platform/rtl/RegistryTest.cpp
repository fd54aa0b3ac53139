/*
 * Tests TRegistry, which keeps keys and values in hive files, one per root, under a folder that
 * the fixture points at a fresh temporary directory. The tests cover typed values written by one
 * object and read by another, key names that ignore case, creating and deleting keys, key names
 * that must stay inside the hive, and a read-only local machine root that shows only the OS
 * profile. They also cover damaged hives, failed writes, changes by another writer, the INI
 * wrappers over keys, and the hive parser's refusals.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/rtl/OSProfile.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/SafeWrite.h"
#include "platform/rtl/Text.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;

class Registry : public ::testing::Test {
 protected:
  // mkdtemp replaces the X's with a unique suffix and creates the folder, so no two tests share
  // hives.
  void SetUp() override {
    std::string tmpl = ::testing::TempDir() + "kestrane-reg-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    FDir = tmpl;
    testing_hooks::SetRegistryFolder(Utf8ToString((FDir / "hives").string()));
  }
  // Clears the folder override, the write fault and the OS profile before the files are removed.
  void TearDown() override {
    testing_hooks::SetRegistryFolder(UnicodeString());
    testing_hooks::FailSafeWriteRenameAt(-1);
    ResetOSProfile();
    fs::remove_all(FDir);
  }
  // The hive file of a root is named after the root key.
  fs::path Hive(const char* root = "HKEY_CURRENT_USER") const { return FDir / "hives" / (std::string(root) + ".hive"); }
  std::string Slurp(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path FDir;
};

TEST_F(Registry, TypedValuesRoundTripAcrossObjects) {
  {
    TRegistry reg;
    // With true, every missing key along the path is created.
    ASSERT_TRUE(reg.OpenKey(u"Software\\Kestrane\\Test", true));
    reg.WriteString(u"Name", u"Grüße \"x\"\n中");
    reg.WriteExpandString(u"Path", u"%HOME%");
    reg.WriteInteger(u"Count", -5);
    reg.WriteBool(u"Flag", true);
    reg.WriteFloat(u"Ratio", 0.1);
    reg.WriteDateTime(u"When", 45000.5);
    const unsigned char blob[] = {0, 1, 2, 255};
    reg.WriteBinaryData(u"Blob", blob, 4);
  }
  TRegistry reg(KEY_READ);
  // A leading backslash makes the path absolute. CurrentPath keeps the spelling given, without
  // that backslash.
  ASSERT_TRUE(reg.OpenKey(u"\\SOFTWARE\\kestrane\\TEST", false)) << "names ignore case";
  EXPECT_EQ(reg.CurrentPath(), u"SOFTWARE\\kestrane\\TEST");
  EXPECT_EQ(reg.ReadString(u"name"), u"Grüße \"x\"\n中");
  EXPECT_EQ(reg.GetDataType(u"Path"), rdExpandString);
  EXPECT_EQ(reg.ReadInteger(u"Count"), -5);
  EXPECT_TRUE(reg.ReadBool(u"Flag"));
  EXPECT_EQ(reg.ReadFloat(u"Ratio"), 0.1);
  EXPECT_EQ(reg.ReadDateTime(u"When"), 45000.5);
  unsigned char buffer[8] = {};
  EXPECT_EQ(reg.ReadBinaryData(u"Blob", buffer, 8), 4);
  EXPECT_EQ(buffer[3], 255);
  // A missing value reads as empty text for ReadString, but ReadInteger throws, both for a missing
  // value and for a value of another type.
  EXPECT_EQ(reg.ReadString(u"Missing"), u"");
  EXPECT_THROW(reg.ReadInteger(u"Name"), ERegistryException);
  EXPECT_THROW(reg.ReadInteger(u"Missing"), ERegistryException);
  EXPECT_THROW(reg.WriteString(u"Name", u"x"), ERegistryException) << "opened for reading only";
  TStringList names;
  reg.GetValueNames(&names);
  // Value names come back sorted, not in the order written.
  EXPECT_EQ(names.CommaText(), u"Blob,Count,Flag,Name,Path,Ratio,When");
}

TEST_F(Registry, KeysAreCreatedListedAndDeletedWithEverythingBelow) {
  TRegistry reg;
  // CreateKey makes every missing level, here A and B as well as C.
  ASSERT_TRUE(reg.CreateKey(u"A\\B\\C"));
  ASSERT_TRUE(reg.CreateKey(u"A\\D"));
  EXPECT_FALSE(reg.OpenKey(u"A\\X", false));
  ASSERT_TRUE(reg.OpenKey(u"A", false));
  EXPECT_TRUE(reg.HasSubKeys());
  EXPECT_TRUE(reg.KeyExists(u"B\\C")) << "relative to the open key";
  TStringList keys;
  reg.GetKeyNames(&keys);
  // Only the direct subkeys of A are listed.
  EXPECT_EQ(keys.CommaText(), u"B,D");
  // Deleting B removes C below it too, and a second delete finds nothing to delete.
  EXPECT_TRUE(reg.DeleteKey(u"B"));
  EXPECT_FALSE(reg.KeyExists(u"\\A\\B\\C"));
  EXPECT_FALSE(reg.DeleteKey(u"B"));
}

TEST_F(Registry, KeyNamesNeverBecomePaths) {
  {
    TRegistry reg;
    // Dots, slashes and a drive letter are just characters of key and value names. Writing them
    // creates no file but the one hive, and the same path opens again.
    ASSERT_TRUE(reg.OpenKey(u"..\\..\\etc/passwd\\/tmp/x\\C:", true));
    reg.WriteString(u"../../evil", u"v");
  }
  std::vector<std::string> files;
  for (auto& e : fs::recursive_directory_iterator(FDir)) files.push_back(e.path().lexically_relative(FDir).string());
  EXPECT_EQ(files, (std::vector<std::string>{"hives", "hives/HKEY_CURRENT_USER.hive"}));
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(u"..\\..\\etc/passwd\\/tmp/x\\C:", false));
  EXPECT_EQ(reg.ReadString(u"../../evil"), u"v");
}

TEST_F(Registry, LocalMachineIsReadOnlyAndShowsOnlyTheProfile) {
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  // The local machine root cannot be written or created under. Before SetOSProfile, even the
  // version key does not exist.
  EXPECT_FALSE(reg.OpenKey(u"SOFTWARE", true));
  EXPECT_FALSE(reg.OpenKeyReadOnly(u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"));
  TOSProfile profile;
  profile.ProductName = u"Windows 10 Pro";
  SetOSProfile(profile);
  // The profile's product name is served as a value of the version key.
  ASSERT_TRUE(reg.OpenKeyReadOnly(u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"));
  EXPECT_EQ(reg.ReadString(u"ProductName"), u"Windows 10 Pro");
  EXPECT_THROW(reg.WriteString(u"ProductName", u"x"), ERegistryException);
  EXPECT_FALSE(reg.CreateKey(u"\\New"));
  // No hive file is ever created for this root.
  EXPECT_FALSE(fs::exists(Hive("HKEY_LOCAL_MACHINE")));
}

TEST_F(Registry, ADamagedHiveIsReportedAndNeverOverwritten) {
  fs::create_directories(FDir / "hives");
  // The quote after the key name is never closed, so the hive cannot be parsed.
  std::ofstream(Hive(), std::ios::binary) << "KESTRANE-REGISTRY 1\nkey \"A\nvalue";
  TRegistry reg;
  EXPECT_FALSE(reg.OpenKey(u"A", false)) << "reads see no keys";
  // TakeRegistryDamage returns the pending report and clears it, so the second call gives empty
  // text.
  const UnicodeString damage = TakeRegistryDamage(HKEY_CURRENT_USER);
  EXPECT_NE(damage.find(u"HKEY_CURRENT_USER.hive\" cannot be read"), UnicodeString::npos) << StringToUtf8(damage);
  EXPECT_EQ(TakeRegistryDamage(HKEY_CURRENT_USER), u"") << "told once";
  // Writes to a damaged hive throw instead of replacing it, and the file stays byte for byte as it
  // was.
  EXPECT_THROW(reg.OpenKey(u"A", true), ERegistryException);
  EXPECT_THROW(reg.CreateKey(u"\\B"), ERegistryException);
  EXPECT_EQ(Slurp(Hive()), "KESTRANE-REGISTRY 1\nkey \"A\nvalue");
  // Mended by hand: read again.
  std::ofstream(Hive(), std::ios::binary) << "KESTRANE-REGISTRY 1\nkey \"A\"\nvalue \"v\" 4 07000000\n";
  // Once the file is valid it is read again, and the stored bytes 07000000 read back as 7.
  ASSERT_TRUE(reg.OpenKey(u"A", false));
  EXPECT_EQ(reg.ReadInteger(u"v"), 7);
}

TEST_F(Registry, AFailedWriteLeavesTheHiveAsItWas) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(u"K", true));
  reg.WriteInteger(u"a", 1);
  const std::string before = Slurp(Hive());
  testing_hooks::FailSafeWriteRenameAt(0);
  // The failed rename makes the write throw, and the hive on disk keeps its earlier bytes.
  EXPECT_THROW(reg.WriteInteger(u"b", 2), ERegistryException);
  testing_hooks::FailSafeWriteRenameAt(-1);
  EXPECT_EQ(Slurp(Hive()), before);
  // The unsaved value does not stay in the object's memory either.
  EXPECT_FALSE(reg.ValueExists(u"b")) << "the hive is read again from the file";
}

TEST_F(Registry, ChangesOfAnotherWriterAreSeen) {
  TRegistry first, second;
  ASSERT_TRUE(first.OpenKey(u"Shared", true));
  ASSERT_TRUE(second.OpenKey(u"Shared", false));
  first.WriteString(u"v", u"1");
  EXPECT_EQ(second.ReadString(u"v"), u"1");
  // Another process rewrites the file.
  std::ofstream(Hive(), std::ios::binary) << "KESTRANE-REGISTRY 1\nkey \"Shared\"\nvalue \"v\" 1 \"2\"\n";
  // Moves the modification time forward so that the rewrite counts as newer than the file the
  // second object last read.
  fs::last_write_time(Hive(), fs::file_time_type::clock::now() + std::chrono::seconds(5));
  EXPECT_EQ(second.ReadString(u"v"), u"2");
}

TEST_F(Registry, IniFilesOverKeys) {
  {
    TRegIniFile ini(u"Software\\Ini");
    ini.WriteString(u"Section", u"Text", u"hello");
    ini.WriteInteger(u"Section", u"Number", 12);
    // An empty section writes straight under the ini's own key.
    ini.WriteBool(u"", u"Root", true);
  }
  TRegIniFile ini(u"Software\\Ini", KEY_READ);
  EXPECT_EQ(ini.ReadString(u"section", u"TEXT", u"?"), u"hello");
  EXPECT_EQ(ini.ReadInteger(u"Section", u"Number", 0), 12);
  EXPECT_TRUE(ini.ReadBool(u"", u"Root", false));
  EXPECT_EQ(ini.ReadString(u"Other", u"Text", u"def"), u"def");
  // A section with a leading backslash still stays under Software\Ini, so the root's Software key
  // is not read.
  EXPECT_EQ(ini.ReadString(u"\\Software", u"Text", u"def"), u"def") << "sections stay below the key";
  TStringList values;
  ini.ReadSectionValues(u"Section", &values);
  // Section values come back sorted by name, Number before Text.
  EXPECT_EQ(values.CommaText(), u"Number=12,Text=hello");

  // Wraps a TRegIniFile, reachable through RegIniFile, which sees the same values.
  TRegistryIniFile typed(u"Software\\Typed");
  typed.WriteInteger(u"S", u"I", 7);
  typed.WriteFloat(u"S", u"F", 2.5);
  typed.WriteDate(u"S", u"D", 100);
  EXPECT_EQ(typed.RegIniFile()->ReadInteger(u"S", u"I", 0), 7);
  EXPECT_EQ(typed.ReadFloat(u"S", u"F", 0), 2.5);
  EXPECT_EQ(typed.ReadDate(u"S", u"D", 0), 100);
  EXPECT_TRUE(typed.SectionExists(u"S"));
  typed.EraseSection(u"S");
  EXPECT_FALSE(typed.SectionExists(u"S"));
}

TEST_F(Registry, HiveParserRefusesMalformedData) {
  // Each text breaks the format in some way, and the parser must throw instead of accepting part
  // of it.
  const char* bad[] = {"",
                       "KESTRANE-REGISTRY 2\n",
                       "KESTRANE-REGISTRY 1\nkey \"\"\n",
                       "KESTRANE-REGISTRY 1\nkey \"a\\\\b\"\n",
                       "KESTRANE-REGISTRY 1\nvalue \"x\" 4 0\n",
                       "KESTRANE-REGISTRY 1\nvalue \"x\" 3 \"text\"\n",
                       "KESTRANE-REGISTRY 1\nvalue \"x\" 99999999999 00\n",
                       "KESTRANE-REGISTRY 1\nvalue \"x\\q\" 1 \"\"\n",
                       "KESTRANE-REGISTRY 1\nsomething\n"};
  for (const char* text : bad) EXPECT_THROW(ParseRegistryHive(text), ERegistryException) << text;
  std::string deep = "KESTRANE-REGISTRY 1\nkey";
  // A key path 600 levels deep is refused.
  for (int i = 0; i < 600; ++i) deep += " \"k\"";
  EXPECT_THROW(ParseRegistryHive(deep), ERegistryException);
  EXPECT_EQ(ParseRegistryHive("KESTRANE-REGISTRY 1\nkey \"a\" \"b\"\nvalue \"\" 1 \"\\u0001\"\n"), 2u);
}

}  // namespace
}  // namespace kestrane

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SafeWrite.h"
#include "platform/rtl/Text.h"
#include "tests/support/TempDir.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;

class IniFiles : public testkit::TTempDir {
 protected:
  void TearDown() override {
    testing_hooks::FailSafeWriteRenameAt(-1);
    TTempDir::TearDown();
  }
};

TEST_F(IniFiles, ReadsSectionsAndValuesOfAFile) {
  Put("a.ini",
      "; comment\r\nstray=line\r\n[Main]\r\nName=Value\r\n\r\ncount=42\r\nplain line\r\n[other]\r\nX= spaced \r\n"
      "[MAIN]\r\nLate=1\r\n");
  TMemIniFile ini(Path("a.ini"));
  EXPECT_EQ(ini.ReadString(u"main", u"NAME", u"?"), u"Value");
  EXPECT_EQ(ini.ReadInteger(u"Main", u"Count", 0), 42);
  EXPECT_EQ(ini.ReadString(u"Main", u"Late", u""), u"1") << "a repeated section continues the first";
  EXPECT_EQ(ini.ReadString(u"Other", u"X", u""), u" spaced") << "only whole lines are trimmed";
  EXPECT_EQ(ini.ReadString(u"Main", u"stray", u"none"), u"none");
  TStringList sections, names, values;
  ini.ReadSections(&sections);
  EXPECT_EQ(sections.CommaText(), u"Main,other");
  ini.ReadSection(u"Main", &names);
  EXPECT_EQ(names.CommaText(), u"Name,count,Late");
  ini.ReadSectionValues(u"Main", &values);
  EXPECT_EQ(values.Count(), 4) << "lines without = belong to the section too";
  EXPECT_TRUE(ini.SectionExists(u"OTHER"));
  EXPECT_TRUE(ini.ValueExists(u"Main", u"name"));
  EXPECT_FALSE(ini.ValueExists(u"Main", u"plain line"));
}

TEST_F(IniFiles, TypedValuesRoundTripThroughTheFile) {
  const TDateTime when = EncodeDateTime(2024, 2, 29, 13, 14, 15, 0);
  {
    TIniFile ini(Path("t.ini"));
    ini.WriteInteger(u"S", u"Int", -17);
    ini.WriteBool(u"S", u"Yes", true);
    ini.WriteFloat(u"S", u"Pi", 3.25);
    ini.WriteDate(u"S", u"Date", when);
    ini.WriteTime(u"S", u"Time", when);
    ini.WriteDateTime(u"S", u"Stamp", when);
    ini.WriteString(u"S", u"Text", u"Grüße, \"world\"");
  }
  TIniFile ini(Path("t.ini"));
  EXPECT_EQ(ini.ReadInteger(u"S", u"Int", 0), -17);
  EXPECT_TRUE(ini.ReadBool(u"S", u"Yes", false));
  EXPECT_EQ(ini.ReadFloat(u"S", u"Pi", 0), 3.25);
  EXPECT_EQ(ini.ReadDate(u"S", u"Date", 0), EncodeDate(2024, 2, 29));
  EXPECT_EQ(ini.ReadTime(u"S", u"Time", 0), EncodeTime(13, 14, 15, 0));
  EXPECT_EQ(ini.ReadDateTime(u"S", u"Stamp", 0), when);
  EXPECT_EQ(ini.ReadString(u"S", u"Text", u""), u"Grüße, \"world\"");
  EXPECT_EQ(ini.ReadInteger(u"S", u"Text", 5), 5) << "unreadable numbers give the default";
  EXPECT_EQ(ini.ReadFloat(u"S", u"Missing", 1.5), 1.5);
}

TEST_F(IniFiles, ValuesThatWouldNotSurviveALineAreQuoted) {
  const UnicodeString values[] = {
      u" lead",     u"trail ",     u"two\r\nlines", u"\"quoted\"", UnicodeString(1, u'\0') + u"x",
      u"tab\there", u"back\\slash"};
  {
    TIniFile ini(Path("q.ini"));
    for (size_t i = 0; i < std::size(values); ++i) ini.WriteString(u"Q", IntToStr(Integer(i)), values[i]);
  }
  TMemIniFile ini(Path("q.ini"));
  for (size_t i = 0; i < std::size(values); ++i) EXPECT_EQ(ini.ReadString(u"Q", IntToStr(Integer(i)), u"?"), values[i]);
  EXPECT_NE(Slurp("q.ini").find("6=back\\slash\r\n"), std::string::npos) << "plain values stay plain";
}

TEST_F(IniFiles, NamesThatCannotBeWrittenAreRefused) {
  TMemIniFile ini(Path("n.ini"));
  for (const char16_t* ident : {u"a=b", u"", u"line\nbreak", u" padded"})
    EXPECT_THROW(ini.WriteString(u"S", ident, u"v"), EIniFileException);
  EXPECT_THROW(ini.WriteString(u"bad]", u"x", u"v"), EIniFileException);
  TStringList sections;
  ini.ReadSections(&sections);
  EXPECT_EQ(sections.Count(), 0);
}

TEST_F(IniFiles, EraseDeleteAndStringsInAndOut) {
  TMemIniFile ini(Path("m.ini"));
  ini.WriteString(u"A", u"x", u"1");
  ini.WriteString(u"A", u"y", u"2");
  ini.WriteString(u"B", u"z", u"3");
  ini.DeleteKey(u"A", u"X");
  EXPECT_FALSE(ini.ValueExists(u"A", u"x"));
  ini.EraseSection(u"b");
  EXPECT_FALSE(ini.SectionExists(u"B"));
  TStringList lines;
  ini.GetStrings(&lines);
  EXPECT_EQ(lines.Text(), u"[A]\r\ny=2\r\n\r\n");
  lines.SetText(u"[New]\nk=v\n");
  ini.SetStrings(&lines);
  EXPECT_EQ(ini.ReadString(u"New", u"k", u""), u"v");
  EXPECT_FALSE(ini.SectionExists(u"A"));
  EXPECT_FALSE(fs::exists(FDir / "m.ini")) << "the memory file writes only on UpdateFile";
  ini.UpdateFile();
  EXPECT_EQ(Slurp("m.ini"), "[New]\r\nk=v\r\n\r\n");
  ini.Clear();
  ini.Rename(Path("m.ini"), true);
  EXPECT_EQ(ini.ReadString(u"New", u"k", u""), u"v");
}

TEST_F(IniFiles, EncodingFollowsTheContent) {
  Put("u8.ini", "\xEF\xBB\xBF[S]\r\nk=\xE2\x82\xAC\xE4\xB8\xAD\r\n");
  Put("u16.ini", std::string("\xFF\xFE[\0S\0]\0\n\0k\0=\0\x2D\x4E", 16));
  Put("ansi.ini", "[S]\r\nk=\xC0\r\n");
  EXPECT_EQ(TMemIniFile(Path("u8.ini")).ReadString(u"S", u"k", u""), u"€中");
  EXPECT_EQ(TMemIniFile(Path("u16.ini")).ReadString(u"S", u"k", u""), u"中");
  EXPECT_EQ(TMemIniFile(Path("ansi.ini")).ReadString(u"S", u"k", u""), u"А");
  TMemIniFile ini(Path("out.ini"));
  ini.WriteString(u"S", u"k", u"中");
  ini.UpdateFile();
  EXPECT_EQ(Slurp("out.ini").substr(0, 3), "\xEF\xBB\xBF") << "text outside the code page is kept as UTF-8";
}

TEST_F(IniFiles, AFailedWriteLeavesTheOldFile) {
  Put("keep.ini", "[S]\r\nold=1\r\n");
  TIniFile ini(Path("keep.ini"));
  testing_hooks::FailSafeWriteRenameAt(0);
  EXPECT_THROW(ini.WriteString(u"S", u"new", u"2"), EIniFileException);
  testing_hooks::FailSafeWriteRenameAt(-1);
  EXPECT_EQ(Slurp("keep.ini"), "[S]\r\nold=1\r\n");
}

TEST_F(IniFiles, UnreadableFilesGiveAClearError) {
  fs::create_directory(FDir / "folder.ini");
  EXPECT_THROW(TMemIniFile(Path("folder.ini")), EIniFileException);
  TMemIniFile missing(Path("missing.ini"));
  EXPECT_FALSE(missing.SectionExists(u"S"));
}

TEST_F(IniFiles, HostileBytesReadWithoutHarm) {
  const std::string inputs[] = {
      std::string("\0\0\0[\0]\n", 7),         "[", "]", "[]\n=\n==\n[=]\n=x", "\xFF\xFE\x00", std::string(10000, '['),
      "[a]\n" + std::string(5000, '=') + "\n"};
  for (const auto& bytes : inputs) {
    TStringList lines;
    IniBytesToLines(bytes, &lines);
    TMemIniFile ini(UnicodeString{});
    ini.SetStrings(&lines);
    TStringList sections;
    ini.ReadSections(&sections);
    for (Integer i = 0; i < sections.Count(); ++i) ini.ReadString(sections[i], u"", u"");
  }
}

}  // namespace
}  // namespace kestrane

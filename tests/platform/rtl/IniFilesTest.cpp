/*
 * Tests the INI file classes on files in a temporary folder for each test. TMemIniFile keeps the
 * lines in memory and writes them only on UpdateFile, while TIniFile puts each change on disk at
 * once. The tests cover lookups that ignore case, quoting of values, refused names, detecting the
 * encoding, keeping a user's own lines, and what happens when replacing, locking or reading the
 * file fails. Hooks in testing_hooks force a failed rename or a short lock timeout, and the
 * fixture resets them after each test.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SafeWrite.h"
#include "platform/rtl/Text.h"
#include "tests/support/FileMode.h"
#include "tests/support/TempDir.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;
using testkit::ModeOf;
using testkit::TFileMode;

// Put, Path, Slurp and FDir come from TTempDir, which owns the temporary folder.
class IniFiles : public testkit::TTempDir {
 protected:
  // Both hooks are reset with -1 before the folder goes away, so a test that stopped midway cannot
  // leave a failing rename or a short lock timeout for the next test.
  void TearDown() override {
    testing_hooks::FailSafeWriteRenameAt(-1);
    testing_hooks::SetFileLockTimeout(-1);
    TTempDir::TearDown();
  }
};

TEST_F(IniFiles, ReadsSectionsAndValuesOfAFile) {
  Put("a.ini",
      "; comment\r\nstray=line\r\n[Main]\r\nName=Value\r\n\r\ncount=42\r\nplain line\r\n[other]\r\nX= spaced \r\n"
      "[MAIN]\r\nLate=1\r\n");
  // The file has a comment, a line before any section, a section repeated in another case, a blank
  // line and a line with no =.
  TMemIniFile ini(Path("a.ini"));
  EXPECT_EQ(ini.ReadString(u"main", u"NAME", u"?"), u"Value");
  EXPECT_EQ(ini.ReadInteger(u"Main", u"Count", 0), 42);
  EXPECT_EQ(ini.ReadString(u"Main", u"Late", u""), u"1") << "a repeated section continues the first";
  EXPECT_EQ(ini.ReadString(u"Other", u"X", u""), u"spaced") << "blanks around \"=\" are not part of the value";
  // A line before the first section belongs to no section, so it reads as the default.
  EXPECT_EQ(ini.ReadString(u"Main", u"stray", u"none"), u"none");
  TStringList sections, names, values;
  ini.ReadSections(&sections);
  // Sections are listed in the spelling first seen, and MAIN merges into Main instead of being
  // listed again.
  EXPECT_EQ(sections.CommaText(), u"Main,other");
  ini.ReadSection(u"Main", &names);
  EXPECT_EQ(names.CommaText(), u"Name,count,Late");
  ini.ReadSectionValues(u"Main", &values);
  // Name, count, plain line and Late make four; the blank line does not count.
  EXPECT_EQ(values.Count(), 4) << "lines without = belong to the section too";
  EXPECT_EQ(values[0], u"Name=Value");
  EXPECT_TRUE(ini.SectionExists(u"OTHER"));
  EXPECT_TRUE(ini.ValueExists(u"Main", u"name"));
  // A line with no = shows up among the values but is not a key.
  EXPECT_FALSE(ini.ValueExists(u"Main", u"plain line"));
}

TEST_F(IniFiles, TypedValuesRoundTripThroughTheFile) {
  const TDateTime when = EncodeDateTime(2024, 2, 29, 13, 14, 15, 0);
  {
    // The first object is gone before this one opens, so every value is read back from disk.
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
  // ReadDate and ReadTime each keep only their own part of the full stamp written earlier.
  EXPECT_EQ(ini.ReadDate(u"S", u"Date", 0), EncodeDate(2024, 2, 29));
  EXPECT_EQ(ini.ReadTime(u"S", u"Time", 0), EncodeTime(13, 14, 15, 0));
  EXPECT_EQ(ini.ReadDateTime(u"S", u"Stamp", 0), when);
  EXPECT_EQ(ini.ReadString(u"S", u"Text", u""), u"Grüße, \"world\"");
  EXPECT_EQ(ini.ReadInteger(u"S", u"Text", 5), 5) << "unreadable numbers give the default";
  EXPECT_EQ(ini.ReadFloat(u"S", u"Missing", 1.5), 1.5);
}

TEST_F(IniFiles, ValuesThatWouldNotSurviveALineAreQuoted) {
  // Values with blanks at the ends, line breaks, quotes, a NUL or a tab must all read back
  // unchanged; the backslash value has none of these.
  const UnicodeString values[] = {
      u" lead",     u"trail ",     u"two\r\nlines", u"\"quoted\"", UnicodeString(1, u'\0') + u"x",
      u"tab\there", u"back\\slash"};
  {
    TIniFile ini(Path("q.ini"));
    for (size_t i = 0; i < std::size(values); ++i) ini.WriteString(u"Q", IntToStr(Integer(i)), values[i]);
  }
  TMemIniFile ini(Path("q.ini"));
  for (size_t i = 0; i < std::size(values); ++i) EXPECT_EQ(ini.ReadString(u"Q", IntToStr(Integer(i)), u"?"), values[i]);
  // Index 6 holds the backslash value, which must be written with no quotes or escapes.
  EXPECT_NE(Slurp("q.ini").find("6=back\\slash\r\n"), std::string::npos) << "plain values stay plain";
}

TEST_F(IniFiles, NamesThatCannotBeWrittenAreRefused) {
  TMemIniFile ini(Path("n.ini"));
  // The empty name and names with =, a line break, a leading blank, a comment mark or a section
  // bracket would not read back as the same key, so writing them throws.
  for (const char16_t* ident : {u"a=b", u"", u"line\nbreak", u"line\rbreak", u" padded", u";comment", u"[x", u"[x]"})
    EXPECT_THROW(ini.WriteString(u"S", ident, u"v"), EIniFileException);
  EXPECT_THROW(ini.WriteString(u"bad]", u"x", u"v"), EIniFileException);
  TStringList sections;
  ini.ReadSections(&sections);
  // The refused writes leave no section behind, not even an empty one.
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
  // GetStrings gives each section followed by a blank line.
  EXPECT_EQ(lines.Text(), u"[A]\r\ny=2\r\n\r\n");
  lines.SetText(u"[New]\nk=v\n");
  // SetStrings replaces the whole content, so section A disappears.
  ini.SetStrings(&lines);
  EXPECT_EQ(ini.ReadString(u"New", u"k", u""), u"v");
  EXPECT_FALSE(ini.SectionExists(u"A"));
  EXPECT_FALSE(fs::exists(FDir / "m.ini")) << "the memory file writes only on UpdateFile";
  ini.UpdateFile();
  // The file holds exactly the lines given to SetStrings, with CRLF endings and no blank line
  // added.
  EXPECT_EQ(Slurp("m.ini"), "[New]\r\nk=v\r\n") << "the lines as given";
  ini.Clear();
  // Clear emptied the memory, and Rename with true reads the content back from the file at the
  // path.
  ini.Rename(Path("m.ini"), true);
  EXPECT_EQ(ini.ReadString(u"New", u"k", u""), u"v");
}

TEST_F(IniFiles, EncodingFollowsTheContent) {
  // The file starts with the UTF-8 byte order mark.
  Put("u8.ini", "\xEF\xBB\xBF[S]\r\nk=\xE2\x82\xAC\xE4\xB8\xAD\r\n");
  // A UTF-16 little-endian file with its mark. The length must be given because the text contains
  // NUL bytes.
  Put("u16.ini", std::string("\xFF\xFE[\0S\0]\0\n\0k\0=\0\x2D\x4E", 16));
  // There is no mark and the byte cannot be UTF-8, so the file is read in the ANSI code page.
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
  // The hook makes the rename of the safe write fail, so the new content never replaces keep.ini.
  testing_hooks::FailSafeWriteRenameAt(0);
  EXPECT_THROW(ini.WriteString(u"S", u"new", u"2"), EIniFileException);
  testing_hooks::FailSafeWriteRenameAt(-1);
  EXPECT_EQ(Slurp("keep.ini"), "[S]\r\nold=1\r\n");
}

TEST_F(IniFiles, UnreadableFilesGiveAClearError) {
  fs::create_directory(FDir / "folder.ini");
  // A folder cannot be read as a file and throws, while a missing file simply reads as empty.
  EXPECT_THROW(TMemIniFile(Path("folder.ini")), EIniFileException);
  TMemIniFile missing(Path("missing.ini"));
  EXPECT_FALSE(missing.SectionExists(u"S"));
}

// A file as a user leaves it after editing it by hand: every kind of line.
const char kHandEdited[] =
    "; settings of the test program\r\n"
    "stray=before any section\r\n"
    "\r\n"
    "[Window]\r\n"
    "; size in pixels\r\n"
    "Width = 640\r\n"
    "  Height=480\r\n"
    "a line the program does not know\r\n"
    "\r\n"
    "[User]\r\n"
    "Name=Jos\xC3\xA9\r\n"
    "\r\n"
    "[Window]\r\n"
    "Left=10\r\n"
    "; the end\r\n";

TEST_F(IniFiles, AHandEditedFileKeepsEveryLineButTheOneWritten) {
  Put("h.ini", kHandEdited);
  TIniFile ini(Path("h.ini"));
  EXPECT_EQ(ini.ReadInteger(u"Window", u"width", 0), 640) << "blanks around = are trimmed";
  EXPECT_EQ(ini.ReadInteger(u"Window", u"Height", 0), 480);
  EXPECT_EQ(ini.ReadInteger(u"Window", u"Left", 0), 10) << "a repeated section continues the first";
  EXPECT_EQ(ini.ReadString(u"User", u"Name", u""), u"Jos\u00E9") << "UTF-8 without a mark is read as UTF-8";

  const std::string original = kHandEdited;
  // Builds the expected file: the original text with one substring replaced.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = original;
    return s.replace(s.find(from), from.size(), to);
  };
  ini.WriteInteger(u"Window", u"Width", 800);
  EXPECT_EQ(Slurp("h.ini"), replaced("Width = 640", "Width = 800"));
  // Each change is undone before the next one, so every expected file differs from the original in
  // only one place.
  ini.WriteInteger(u"Window", u"Width", 640);
  ini.WriteString(u"User", u"Name", u"Ren\u00E9e");
  EXPECT_EQ(Slurp("h.ini"), replaced("Jos\xC3\xA9",
                                     "Ren\xC3\xA9"
                                     "e"))
      << "written back as UTF-8, no mark added";
  ini.WriteString(u"User", u"Name", u"Jos\u00E9");
  ini.WriteInteger(u"Window", u"Top", 5);
  // The new key goes right after the last key of the section's last occurrence, before the
  // trailing comment.
  EXPECT_EQ(Slurp("h.ini"), replaced("Left=10\r\n", "Left=10\r\nTop=5\r\n")) << "a new value: one line more";
  ini.DeleteKey(u"Window", u"Top");
  EXPECT_EQ(Slurp("h.ini"), original);
  ini.WriteString(u"New", u"k", u"v");
  // A new section is appended after a blank line and ends with a blank line of its own.
  EXPECT_EQ(Slurp("h.ini"), original + "\r\n[New]\r\nk=v\r\n\r\n");
}

TEST_F(IniFiles, TextThatIsNotUtf8IsReadInTheAnsiCodePage) {
  Put("a.ini", "[S]\r\nk=\xCF\xF0\xE8\xE2\xE5\xF2\r\n");
  TIniFile ini(Path("a.ini"));
  EXPECT_EQ(ini.ReadString(u"S", u"k", u""), u"\u041F\u0440\u0438\u0432\u0435\u0442");
  ini.WriteString(u"S", u"other", u"1");
  // The new line is added and the file stays in the code page it was read in.
  EXPECT_EQ(Slurp("a.ini"), "[S]\r\nk=\xCF\xF0\xE8\xE2\xE5\xF2\r\nother=1\r\n") << "kept in its code page";
}

TEST_F(IniFiles, ABinaryFileIsAnErrorAndNeverCut) {
  std::string binary(4096, '\0');
  // The pattern includes NUL bytes, starting with the first one, so the content counts as binary.
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 37 % 251);
  Put("b.ini", binary);
  EXPECT_THROW(TIniFile(Path("b.ini")), EIniFileException);
  TIniFile empty(Path("e.ini"));
  Put("e.ini", binary);  // replaced behind the object's back
  // The write sees the replaced binary content and throws instead of writing over it.
  EXPECT_THROW(empty.WriteString(u"S", u"k", u"v"), EIniFileException);
  EXPECT_EQ(Slurp("b.ini"), binary);
  EXPECT_EQ(Slurp("e.ini"), binary);
}

TEST_F(IniFiles, ReplacingAFileKeepsWhatTheUserSet) {
  // The file keeps its mode (0640: the temporary file starts at 0600).
  Put("private.ini", "[S]\r\nk=1\r\n");
  ::chmod((FDir / "private.ini").c_str(), 0640);
  // The new file is written with mode 0600, and the test expects the old mode 0640 to carry over.
  TIniFile(Path("private.ini")).WriteString(u"S", u"k", u"2");
  EXPECT_EQ(ModeOf(FDir / "private.ini"), TFileMode(0640));
  EXPECT_EQ(Slurp("private.ini"), "[S]\r\nk=2\r\n");

  // A link is written through to its target and stays a link.
  fs::create_directory(FDir / "real");
  Put("real/target.ini", "[S]\r\nk=1\r\n");
  fs::create_symlink("real/target.ini", FDir / "link.ini");
  // The write goes through the link to its target, and link.ini stays a symbolic link.
  TIniFile(Path("link.ini")).WriteString(u"S", u"k", u"3");
  EXPECT_TRUE(fs::is_symlink(FDir / "link.ini"));
  EXPECT_EQ(Slurp("real/target.ini"), "[S]\r\nk=3\r\n");

  // A read-only file is refused, also for root.
  Put("ro.ini", "[S]\r\nk=1\r\n");
  ::chmod((FDir / "ro.ini").c_str(), 0444);
  try {
    // The error for a read-only file must say so in its message, and the file must stay unchanged.
    TIniFile(Path("ro.ini")).WriteString(u"S", u"k", u"4");
    ADD_FAILURE() << "no exception";
  } catch (const EIniFileException& e) {
    EXPECT_NE(e.Message().find(u"read only"), UnicodeString::npos) << StringToUtf8(e.Message());
  }
  EXPECT_EQ(Slurp("ro.ini"), "[S]\r\nk=1\r\n");
}

TEST_F(IniFiles, ALockHeldTooLongIsAnError) {
  Put("l.ini", "[S]\r\nk=1\r\n");
  TIniFile ini(Path("l.ini"));
  // Another program holds the file's lock (flock locks of two opens conflict,
  // in one process as in two).
  const int other = ::open((FDir / "l.ini").c_str(), O_RDONLY);
  // flock returns 0 once this separate open holds the exclusive lock.
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  // A short timeout makes the write give up soon instead of waiting.
  testing_hooks::SetFileLockTimeout(50);
  try {
    ini.WriteString(u"S", u"k", u"2");
    ADD_FAILURE() << "no exception";
  } catch (const EIniFileException& e) {
    EXPECT_NE(e.Message().find(u"locked"), UnicodeString::npos) << StringToUtf8(e.Message());
  }
  ::close(other);
  // The refused write changed nothing. Once the other lock is released, the same write succeeds.
  EXPECT_EQ(Slurp("l.ini"), "[S]\r\nk=1\r\n");
  ini.WriteString(u"S", u"k", u"2");
  EXPECT_EQ(Slurp("l.ini"), "[S]\r\nk=2\r\n");
}

TEST_F(IniFiles, AWritableFileInAReadOnlyFolderIsUpdatedInPlace) {
  // Root can write into a folder whatever its mode, so the case could not occur.
  if (geteuid() == 0) GTEST_SKIP() << "running as root: a read-only folder does not stop root";
  fs::create_directory(FDir / "ro");
  Put("ro/s.ini", "[S]\r\nk=1\r\n");
  ::chmod((FDir / "ro").c_str(), 0555);
  // No temporary file can be made in the folder, yet the write succeeds by changing the file
  // itself.
  TIniFile(Path("ro/s.ini")).WriteString(u"S", u"k", u"2");
  ::chmod((FDir / "ro").c_str(), 0755);
  EXPECT_EQ(Slurp("ro/s.ini"), "[S]\r\nk=2\r\n");
}

TEST_F(IniFiles, HostileBytesReadWithoutHarm) {
  const std::string inputs[] = {
      std::string("\0\0\0[\0]\n", 7),         "[", "]", "[]\n=\n==\n[=]\n=x", "\xFF\xFE\x00", std::string(10000, '['),
      "[a]\n" + std::string(5000, '=') + "\n"};
  for (const auto& bytes : inputs) {
    TStringList lines;
    // Input with a NUL byte counts as binary unless it starts with the 0xFF byte of the UTF-16
    // mark.
    if (bytes.find('\0') != std::string::npos && bytes[0] != '\xFF') {
      EXPECT_THROW(IniBytesToLines(bytes, &lines), EIniFileException) << "binary";
      continue;
    }
    IniBytesToLines(bytes, &lines);
    // An object with an empty path, filled only by SetStrings, so the parser is tested with no
    // file.
    TMemIniFile ini(UnicodeString{});
    ini.SetStrings(&lines);
    TStringList sections;
    ini.ReadSections(&sections);
    // Reading with an empty name in every section must not crash; the results are not checked.
    for (Integer i = 0; i < sections.Count(); ++i) ini.ReadString(sections[i], u"", u"");
  }
}

}  // namespace
}  // namespace kestrane

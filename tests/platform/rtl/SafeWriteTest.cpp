/*
 * Tests the safe-write routines, which put new bytes in place by renaming temporary files over the
 * targets: one file, or several that must all change or none. A testing hook makes the rename at a
 * given index fail, so rollback can be checked without a real failure, and the fixture disarms it
 * after each test. The checks cover old contents and the folder listing surviving failures, a file
 * that was new being removed again, the target's mode and a symlink being kept, and read-only
 * targets being refused.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SafeWrite.h"
#include "platform/rtl/Text.h"
#include "tests/support/FileMode.h"
#include "tests/support/TempDir.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;
using testkit::ModeOf;
using testkit::TFileMode;

class SafeWrite : public testkit::TTempDir {
 protected:
  void TearDown() override {
    // -1 turns the injected failure off, so a test that stops early cannot leave it armed for the
    // next one.
    testing_hooks::FailSafeWriteRenameAt(-1);
    TTempDir::TearDown();
  }
};

TEST_F(SafeWrite, ReplacesOneFileAndKeepsTheOldOneOnFailure) {
  Put("a.txt", "old");
  WriteFileSafely(Path("a.txt"), "new content");
  EXPECT_EQ(Slurp("a.txt"), "new content");
  // The replacement ends up readable by others.
  EXPECT_EQ(ModeOf(FDir / "a.txt") & TFileMode(0004), TFileMode(0004));

  // 0 fails the first rename, here the only one.
  testing_hooks::FailSafeWriteRenameAt(0);
  EXPECT_THROW(WriteFileSafely(Path("a.txt"), "lost"), EFCreateError);
  EXPECT_EQ(Slurp("a.txt"), "new content");
  // No temporary file is left behind.
  EXPECT_EQ(Listing(), std::vector<std::string>{"a.txt"});

  testing_hooks::FailSafeWriteRenameAt(-1);
  try {
    WriteFileSafely(Path("no/such/folder.txt"), "x");
    ADD_FAILURE() << "no exception";
  } catch (const EFCreateError& e) {
    // rfind from position 0 checks that the message starts with this prefix.
    EXPECT_EQ(e.Message().rfind(u"Cannot create file \"" + Path("no/such/folder.txt") + u"\". ", 0), 0u);
  }
}

TEST_F(SafeWrite, TwoFilesAreReplacedTogetherOrNotAtAll) {
  Put("s.xml", "old xml");
  Put("s.bmp", "old bmp");
  const TSafeWritePart parts[] = {{Path("s.xml"), "new xml"}, {Path("s.bmp"), "new bmp"}};

  // The second rename fails after the first has replaced its file.
  testing_hooks::FailSafeWriteRenameAt(1);
  UnicodeString failed;
  // The Try form returns the error code instead of throwing, and it names the file whose rename
  // failed.
  EXPECT_NE(TryWriteFilesSafely(parts, &failed), ERROR_SUCCESS);
  EXPECT_EQ(failed, Path("s.bmp"));
  EXPECT_EQ(Slurp("s.xml"), "old xml");
  EXPECT_EQ(Slurp("s.bmp"), "old bmp");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"s.bmp", "s.xml"}));

  // A first file that did not exist before is gone again.
  const TSafeWritePart fresh[] = {{Path("t.xml"), "x"}, {Path("s.bmp"), "y"}};
  // The hook still fails the second rename, so t.xml, already renamed into place, must be removed
  // rather than restored.
  EXPECT_THROW(WriteFilesSafely(fresh), EFCreateError);
  EXPECT_FALSE(fs::exists(FDir / "t.xml"));

  testing_hooks::FailSafeWriteRenameAt(-1);
  WriteFilesSafely(parts);
  EXPECT_EQ(Slurp("s.xml"), "new xml");
  EXPECT_EQ(Slurp("s.bmp"), "new bmp");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"s.bmp", "s.xml"}));
}

TEST_F(SafeWrite, ARealRenameFailureAlsoRestores) {
  // The sheet's name is taken by a folder that is not empty: its rename fails.
  Put("s.xml", "old xml");
  fs::create_directories(FDir / "s.bmp" / "inside");
  const TSafeWritePart parts[] = {{Path("s.xml"), "new xml"}, {Path("s.bmp"), "new bmp"}};
  EXPECT_THROW(WriteFilesSafely(parts), EFCreateError);
  EXPECT_EQ(Slurp("s.xml"), "old xml");
  // Rolling back leaves the folder and its content alone.
  EXPECT_TRUE(fs::is_directory(FDir / "s.bmp" / "inside"));
  EXPECT_EQ(Listing(), (std::vector<std::string>{"s.bmp", "s.xml"}));
}

TEST_F(SafeWrite, TheTargetKeepsItsModeAndLinksAndReadOnlyFilesAreRefused) {
  // Alone and as one of two files written together.
  for (size_t count : {1u, 2u}) {
    SCOPED_TRACE(count);
    // Each pass starts from an empty folder, since the previous pass changed modes and made a
    // link.
    fs::remove_all(FDir);
    fs::create_directories(FDir / "real");
    // 0640: the temporary file starts at 0600.
    constexpr fs::perms kMode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    Put("private.xml", "old");
    fs::permissions(FDir / "private.xml", kMode);
    Put("real/target.bmp", "old");
    fs::create_symlink("real/target.bmp", FDir / "link.bmp");
    const TSafeWritePart parts[] = {{Path("private.xml"), "new"}, {Path("link.bmp"), "new"}};
    // With one file, private.xml goes through both the single-file and the span form; with two,
    // both parts are also written singly first.
    for (size_t i = 0; i < count; ++i) WriteFileSafely(parts[i].FileName, parts[i].Bytes);
    WriteFilesSafely(std::span(parts, count));
    EXPECT_EQ(ModeOf(FDir / "private.xml"), TFileMode(0640));
    EXPECT_EQ(Slurp("private.xml"), "new");
    if (count == 2) {
      // The link is written through, not replaced: it stays a link and its target gets the bytes.
      EXPECT_TRUE(fs::is_symlink(FDir / "link.bmp"));
      EXPECT_EQ(Slurp("real/target.bmp"), "new");
    }
    Put("ro.xml", "old");
    fs::permissions(FDir / "ro.xml", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const TSafeWritePart readOnly[] = {{Path("ro.xml"), "new"}, {Path("private.xml"), "newer"}};
    // One read-only target refuses the whole set, so private.xml keeps "new" rather than "newer"
    // when both are given.
    EXPECT_EQ(TryWriteFilesSafely(std::span(readOnly, count)), ERROR_FILE_READ_ONLY);
    EXPECT_EQ(Slurp("ro.xml"), "old");
    EXPECT_EQ(Slurp("private.xml"), "new");
  }
}

}  // namespace
}  // namespace kestrane

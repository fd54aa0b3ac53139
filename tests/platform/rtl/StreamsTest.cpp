/*
 * Tests the stream classes and the handle-level file calls beneath them. Memory and file streams
 * must both pass one read, write and seek contract in CheckReadWriteSeek. Each remaining test
 * probes one class's edges: sparse growth far into a memory stream, string encodings, open and
 * create error messages, share-mode conflicts, and saving without damaging an existing file. File
 * tests work in the fixture's folder FDir, using Path to name files and Put and Slurp to set and
 * read their contents. ExpectError checks both the exception type and its exact message.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/rtl/Streams.h"
#include "platform/rtl/Text.h"
#include "tests/support/TempDir.h"

namespace kestrane {
namespace {

using TempDir = testkit::TTempDir;

// Runs f and passes only if it throws E carrying exactly this message; a normal return is recorded
// as a failure, and an exception of any other type propagates out of the test.
template <class E, class F>
void ExpectError(F&& f, const UnicodeString& message) {
  try {
    f();
    ADD_FAILURE() << "no exception";
  } catch (const E& e) {
    EXPECT_EQ(e.Message(), message);
  }
}

// The same contract for every stream that can read and write.
void CheckReadWriteSeek(TStream& s) {
  s.WriteBuffer("hello", 5);
  EXPECT_EQ(s.Size(), 5);
  // Seek returns the new absolute position, so reading from offset 2 of the 5 bytes leaves only 3
  // of the 8 requested.
  EXPECT_EQ(s.Seek(2, soBeginning), 2);
  char buf[8] = {};
  EXPECT_EQ(s.Read(buf, 8), 3);  // short read at the end
  EXPECT_EQ(std::string(buf, 3), "llo");
  EXPECT_EQ(s.Read(buf, 8), 0);
  // Past the end: reading gives nothing, writing fills the gap with zeros.
  EXPECT_EQ(s.Seek(3, soEnd), 8);
  EXPECT_EQ(s.Read(buf, 1), 0);
  // Writing at 8 grows the stream to 9 bytes and leaves offsets 5 to 7 as zeros.
  s.WriteBuffer("!", 1);
  EXPECT_EQ(s.Size(), 9);
  s.SetPosition(4);
  // Unlike Read, ReadBuffer must get all 5 bytes: the 'o', the three gap zeros and the '!'.
  s.ReadBuffer(buf, 5);
  EXPECT_EQ(std::string(buf, 5), std::string("o\0\0\0!", 5));
  // The previous read left the position at 9, so -2 from the current position lands on 7.
  EXPECT_EQ(s.Seek(-2, soCurrent), 7);
  // Only 2 bytes remain after offset 7, so ReadBuffer raises instead of returning a short count.
  ExpectError<EReadError>([&] { s.ReadBuffer(buf, 3); }, u"Stream read error");
  // Shrinking keeps the leading bytes, so only "he" survives.
  s.SetSize(2);
  EXPECT_EQ(s.Size(), 2);
  s.SetPosition(0);
  s.ReadBuffer(buf, 2);
  EXPECT_EQ(std::string(buf, 2), "he");
}

TEST(MemoryStream, ReadWriteSeek) {
  TMemoryStream s;
  CheckReadWriteSeek(s);
  // Memory exposes the raw buffer, which still holds the 2 bytes left by SetSize.
  EXPECT_EQ(std::memcmp(s.Memory(), "he", 2), 0);
  // Clear both empties the stream and rewinds it.
  s.Clear();
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Position(), 0);
  // A position before the start reads and writes nothing.
  EXPECT_EQ(s.Seek(-1, soBeginning), -1);
  EXPECT_EQ(s.Write("x", 1), 0);
  // A size that cannot be allocated raises EOutOfMemory.
  EXPECT_THROW(s.SetSize(INT64_MAX), EOutOfMemory);
}

// Far into a long stream, large pieces bypass the caches; the bytes must be
// the same whatever the pieces' sizes and the target's alignment.
TEST(MemoryStream, LongStreamKeepsEveryByte) {
  // The extra 16 bytes let any start offset from 0 to 15 still supply the largest piece of 70001
  // bytes.
  std::vector<Byte> piece(70001 + 16);
  // Byte i is the low 8 bits of i * 131 + 7, so neighbouring bytes always differ and a shifted
  // copy shows up.
  for (size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<Byte>(i * 131 + 7);
  TMemoryStream s;
  // 32 << 20 is 33554432; minus 5 gives 33554427, whose low four bits are 11.
  const Int64 start = (Int64(32) << 20) - 5;
  // Only the position moves here; the first write zero-fills everything before it, which the check
  // further down confirms.
  s.SetPosition(start);
  // Odd sizes below, at and above the piece size that bypasses, one byte
  // apart in alignment; then an overwrite in the middle.
  const Integer sizes[] = {1, 4095, 4096, 4097, 70001, 17, 65536, 3};
  Int64 at = start;
  for (Integer n : sizes) {
    // With at starting at 33554427, the 1-byte piece is copied from offset 11 and the 4095-byte
    // piece from offset 12, so consecutive writes meet different alignments.
    s.WriteBuffer(piece.data() + (at & 15), n);  // the piece from offset at % 16
    at += n;
  }
  // Pieces start at start, +1, +4096 and +8192, so this 5000-byte overwrite covers the 4096-byte
  // piece and runs 904 bytes into the next one.
  s.SetPosition(start + 4096);
  s.WriteBuffer(piece.data() + 1, 5000);
  // The overwrite lies inside the data, so the size is still the sum of the sizes, 147846 bytes
  // past start; ASSERT stops the test before the byte loop could read past that.
  ASSERT_EQ(s.Size(), at);
  const auto* mem = static_cast<const Byte*>(s.Memory());
  EXPECT_EQ(std::count(mem, mem + start, Byte{0}), start);
  Int64 pos = start;
  for (Integer n : sizes) {
    for (Integer k = 0; k < n; ++k, ++pos) {
      // The offset into the 5000-byte overwrite is negative or 5000 and above for bytes outside
      // it.
      const Int64 overwritten = pos - (start + 4096);
      // Inside the overwrite the source is piece[1 + offset]; elsewhere pos - k is the piece's
      // first byte, whose low four bits were its source offset at write time.
      const Byte want = overwritten >= 0 && overwritten < 5000 ? piece[static_cast<size_t>(1 + overwritten)]
                                                               : piece[static_cast<size_t>(((pos - k) & 15) + k)];
      // Stopping at the first mismatch keeps one misplaced piece from producing thousands of
      // failures.
      if (mem[pos] != want) {
        ADD_FAILURE() << "byte " << pos << " of a piece of " << n;
        return;
      }
    }
  }
}

TEST_F(TempDir, FileStreamReadWriteSeek) {
  // A file stream opened with fmCreate must satisfy the same contract as the memory stream.
  TFileStream s(Path("a.bin"), fmCreate);
  CheckReadWriteSeek(s);
}

TEST(StringStream, EncodingsAndCopy) {
  // The default encoding is UTF-8: 'a' takes one byte and U+0416 two, giving 3.
  TStringStream utf8(UnicodeString(u"a\u0416"));
  EXPECT_EQ(utf8.Size(), 3);
  // In the ANSI encoding each of these characters takes one byte.
  TStringStream ansi(UnicodeString(u"a\u0416"), seAnsi);
  EXPECT_EQ(ansi.Size(), 2);
  // The Unicode encoding stores two bytes per UTF-16 unit.
  TStringStream wide(UnicodeString(u"a\u0416"), seUnicode);
  EXPECT_EQ(wide.Size(), 4);
  // DataString decodes with each stream's own encoding, so all three give back the same text.
  for (TStringStream* s : {&utf8, &ansi, &wide}) EXPECT_EQ(s->DataString(), u"a\u0416");
  wide.SetPosition(wide.Size());
  // WriteString at the end appends in the stream's encoding.
  wide.WriteString(u"z");
  EXPECT_EQ(wide.DataString(), u"a\u0416z");
  TBytesStream copy;
  ansi.SetPosition(1);
  // A count of 0 ignores the source position 1 and copies both bytes from offset 0.
  EXPECT_EQ(copy.CopyFrom(&ansi, 0), 2);  // 0 copies everything from the start
  EXPECT_EQ(copy.Bytes(), (TBytes{'a', 0xC6}));
  ansi.SetPosition(1);
  // A nonzero count reads from the current position, where only 1 of the 5 bytes is left.
  EXPECT_THROW(copy.CopyFrom(&ansi, 5), EReadError);
}

TEST_F(TempDir, OpenAndCreateErrorsCarryTheReason) {
  UnicodeString missing = Path("missing.txt");
  // The message quotes the file name and then appends the system's reason text.
  ExpectError<EFOpenError>([&] { TFileStream s(missing, fmOpenRead); },
                           u"Cannot open file \"" + missing + u"\". The system cannot find the file specified");
  UnicodeString noFolder = Path("nofolder/x.txt");
  ExpectError<EFCreateError>([&] { TFileStream s(noFolder, fmCreate); },
                             u"Cannot create file \"" + noFolder + u"\". The system cannot find the path specified");
  Put("x.txt", "keep");
  // Invalid access (3) fails without touching the file.
  EXPECT_THROW(TFileStream(Path("x.txt"), 3), EFOpenError);
  EXPECT_THROW(TFileStream(Path("x.txt"), fmOpenRead | 0x50), EFOpenError);
  EXPECT_EQ(Slurp("x.txt"), "keep");
  // A folder is not a file.
  ExpectError<EFOpenError>([&] { TFileStream s(Utf8ToString(FDir.string()), fmOpenRead); },
                           u"Cannot open file \"" + Utf8ToString(FDir.string()) + u"\". Access is denied");
}

TEST_F(TempDir, SharingConflictsAsOnWindows) {
  Put("s.txt", "data");
  UnicodeString name = Path("s.txt");
  struct Case {
    Word first, second;
    bool ok;
  };
  // In each case the first stream stays open while the second is attempted; ok says whether the
  // second may open.
  const Case cases[] = {
      {fmOpenRead, fmOpenRead, false},  // compatibility mode shares nothing
      {fmOpenRead | fmShareDenyWrite, fmOpenRead | fmShareDenyWrite, true},
      {fmOpenRead | fmShareDenyWrite, fmOpenReadWrite | fmShareDenyNone, false},
      {fmOpenReadWrite | fmShareDenyNone, fmOpenRead | fmShareDenyWrite, false},  // the first writes
      {fmOpenReadWrite | fmShareDenyNone, fmOpenWrite | fmShareDenyNone, true},
      {fmOpenRead | fmShareDenyRead, fmOpenWrite | fmShareDenyNone, true},
      {fmOpenRead | fmShareDenyRead, fmOpenRead | fmShareDenyNone, false},
      {fmOpenRead | fmShareExclusive, fmCreate | fmShareDenyNone, false},
  };
  // Every refusal must end with this system text for a sharing violation.
  const UnicodeString sharing = SysErrorMessage(ERROR_SHARING_VIOLATION);
  for (const Case& c : cases) {
    // first lives for one loop pass, and second closes as soon as it opens, so no case affects the
    // next.
    TFileStream first(name, c.first);
    try {
      TFileStream second(name, c.second);
      EXPECT_TRUE(c.ok) << c.first << " " << c.second;
    } catch (const EStreamError& e) {
      EXPECT_FALSE(c.ok) << c.first << " " << c.second;
      EXPECT_TRUE(e.Message().ends_with(u"\". " + sharing)) << e.what();
    }
  }
  {
    // A refused create leaves the file as it was.
    TFileStream reader(name, fmOpenRead | fmShareDenyWrite);
    // fmCreate needs write access, which the reader denies, so the file is neither created anew
    // nor truncated.
    EXPECT_THROW(TFileStream(name, fmCreate), EFCreateError);
    EXPECT_EQ(Slurp("s.txt"), "data");
  }
  // Closed handles no longer count; "\" separates folders.
  UnicodeString backslashed = name;
  for (auto& ch : backslashed)
    if (ch == u'/') ch = u'\\';
  // This open succeeds only because every earlier stream on the file has been destroyed.
  TFileStream again(backslashed, fmOpenReadWrite);
  EXPECT_EQ(again.Size(), 4);
}

TEST_F(TempDir, HandleApiEdges) {
  Put("h.txt", "0123456789");
  std::u16string name = Path("h.txt");
  HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // high starts at 7 to prove that GetFileSize writes the high part, 0 for a 10-byte file.
  DWORD high = 7;
  EXPECT_EQ(GetFileSize(h, &high), 10u);
  EXPECT_EQ(high, 0u);
  // A negative target fails with INVALID_SET_FILE_POINTER, and GetLastError tells that apart from
  // a real position.
  EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  // Seeking from the end gives 10 - 3 = 7.
  EXPECT_EQ(SetFilePointer(h, -3, nullptr, FILE_END), 7u);
  char buf[4];
  DWORD done = 0;
  // A read that reaches the end still succeeds and reports the 3 bytes it got.
  EXPECT_TRUE(ReadFile(h, buf, 4, &done, nullptr));
  EXPECT_EQ(done, 3u);
  EXPECT_FALSE(WriteFile(h, "x", 1, &done, nullptr));  // opened for reading only
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // A read-only handle also cannot truncate.
  EXPECT_FALSE(SetEndOfFile(h));
  EXPECT_TRUE(CloseHandle(h));
  // A handle that is already closed is invalid.
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // CREATE_NEW refuses a file that already exists.
  EXPECT_EQ(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, 0), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  // OPEN_ALWAYS opens the existing file and reports this through the last error.
  h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, 0);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(SetFilePointer(h, 4, nullptr, FILE_BEGIN), 4u);
  // SetEndOfFile cuts the file at the pointer, 4, leaving "0123".
  EXPECT_TRUE(SetEndOfFile(h));
  CloseHandle(h);
  EXPECT_EQ(Slurp("h.txt"), "0123");
}

TEST_F(TempDir, MemoryStreamFilesAreSavedSafely) {
  TMemoryStream s;
  s.WriteBuffer("new", 3);
  s.SaveToFile(Path("m.txt"));
  EXPECT_EQ(Slurp("m.txt"), "new");
  TMemoryStream loaded;
  loaded.WriteBuffer("old content", 11);
  // LoadFromFile replaces the previous 11 bytes and rewinds to 0.
  loaded.LoadFromFile(Path("m.txt"));
  EXPECT_EQ(loaded.Size(), 3);
  EXPECT_EQ(loaded.Position(), 0);
  // A failed load keeps the previous content.
  EXPECT_THROW(loaded.LoadFromFile(Path("none")), EFOpenError);
  EXPECT_EQ(loaded.Size(), 3);
  // A failed save leaves the old file whole and no temporary behind.
  chmod(FDir.c_str(), 0500);
  if (access(FDir.c_str(), W_OK) != 0) {  // not when running as root
    EXPECT_THROW(s.SaveToFile(Path("m.txt")), EFCreateError);
  }
  // Write access is restored so the content check and the fixture's cleanup can work.
  chmod(FDir.c_str(), 0700);
  EXPECT_EQ(Slurp("m.txt"), "new");
  // Only m.txt remains: the failed save left no temporary file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FDir), {}), 1);
}

}  // namespace
}  // namespace kestrane

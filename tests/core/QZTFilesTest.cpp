/*
 * Tests the byte order mark helpers and TQZTFileStream. QZTDetectBOM reports the kind and length
 * of a mark at the stream's current position and either rewinds past it or leaves it consumed,
 * QZTReadBOM gives the same kind, and QZTWriteBOM writes a mark where the stream stands. The
 * FileStream fixture makes a fresh temporary folder per test and removes it afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/QZTFiles.h"
#include "platform/rtl/Text.h"

namespace kestrane {
namespace {

// Builds a TBytes from int literals so the cases below can list raw bytes.
TBytes B(std::initializer_list<int> bytes) {
  TBytes r;
  for (int b : bytes) r.push_back(static_cast<Byte>(b));
  return r;
}

TEST(ByteOrderMark, DetectionAndWherTheStreamIsLeft) {
  struct Case {
    TBytes data;
    Int64 start;
    TQZTBOM kind;
    Integer length;
    Int64 posConsumed;  // AKeep False
  };
  // Each case runs with AKeep False and True: with True the position must return to start, with
  // False it must land at posConsumed. The UTF-7 rows expect nothing consumed either way, and the
  // three-byte UTF-16LE row shows a longer mark only matches when all its bytes are present.
  const Case cases[] = {
      {B({0xFF, 0xFE, 0x00, 0x00, 0x41}), 0, bomUTF32LE, 4, 4},
      {B({0x00, 0x00, 0xFE, 0xFF}), 0, bomUTF32BE, 4, 4},
      {B({0xFF, 0xFE, 0x41, 0x00}), 0, bomUTF16LE, 2, 2},
      {B({0xFE, 0xFF, 0x00, 0x41}), 0, bomUTF16BE, 2, 2},
      {B({0xEF, 0xBB, 0xBF, 0x3C}), 0, bomUTF8, 3, 3},
      {B({0x2B, 0x2F, 0x76, 0x38, 0x2D}), 0, bomUTF7, 3, 0},  // the prefix stays
      {B({0x3C, 0x3F, 0x78, 0x6D}), 0, bomNone, 0, 0},
      // Fewer than four bytes left: only marks read in full match.
      {B({0xEF, 0xBB, 0xBF}), 0, bomUTF8, 3, 3},
      {B({0xFF, 0xFE}), 0, bomUTF16LE, 2, 2},
      {B({0xFF, 0xFE, 0x00}), 0, bomUTF16LE, 2, 2},
      {B({0x00, 0x00, 0xFE}), 0, bomNone, 0, 0},
      {B({0xEF, 0xBB}), 0, bomNone, 0, 0},
      {B({0x2B, 0x2F, 0x76}), 0, bomUTF7, 3, 0},
      {B({}), 0, bomNone, 0, 0},
      // From the middle of a stream.
      {B({0x61, 0x62, 0xEF, 0xBB, 0xBF, 0x61}), 2, bomUTF8, 3, 5},
      {B({0x61, 0x62, 0xFE, 0xFF}), 2, bomUTF16BE, 2, 4},
      {B({0x61, 0x62, 0x63}), 1, bomNone, 0, 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    for (bool keep : {false, true}) {
      TBytesStream s(c.data);
      s.SetPosition(c.start);
      Integer length = -1;
      EXPECT_EQ(QZTDetectBOM(&s, length, keep), c.kind) << "case " << n;
      EXPECT_EQ(length, c.length) << "case " << n;
      EXPECT_EQ(s.Position(), keep ? c.start : c.posConsumed) << "case " << n << " keep " << keep;
      s.SetPosition(c.start);
      EXPECT_EQ(QZTReadBOM(&s, keep), c.kind) << "case " << n;
    }
    ++n;
  }
  Integer length = -1;
  // A null stream gives bomNone and resets the length from -1 to 0.
  EXPECT_EQ(QZTDetectBOM(nullptr, length, false), bomNone);
  EXPECT_EQ(length, 0);
}

TEST(ByteOrderMark, WritingAndReadingBack) {
  const std::pair<TQZTBOM, TBytes> marks[] = {
      {bomUTF32BE, B({0x00, 0x00, 0xFE, 0xFF})},
      {bomUTF32LE, B({0xFF, 0xFE, 0x00, 0x00})},
      {bomUTF16BE, B({0xFE, 0xFF})},
      {bomUTF16LE, B({0xFF, 0xFE})},
      {bomUTF8, B({0xEF, 0xBB, 0xBF})},
      {bomNone, B({})},
      {bomUTF7, B({})},
  };
  for (const auto& [kind, bytes] : marks) {
    TBytesStream s;
    s.WriteBuffer("x", 1);
    // The mark goes after the byte already written, at the current position, not at the start.
    QZTWriteBOM(&s, kind);
    TBytes expected = B({'x'});
    expected.insert(expected.end(), bytes.begin(), bytes.end());
    EXPECT_EQ(s.Bytes(), expected) << int(kind);
    // These two kinds write nothing, so there is no mark to read back.
    if (kind == bomNone || kind == bomUTF7) continue;
    s.SetPosition(1);
    Integer length = 0;
    EXPECT_EQ(QZTDetectBOM(&s, length, false), kind);
    EXPECT_EQ(length, static_cast<Integer>(bytes.size()));
  }
  // A null stream must be accepted without throwing.
  QZTWriteBOM(nullptr, bomUTF8);
}

class FileStream : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qztfilesXXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  TQZTString Name(const char* name) const { return Utf8ToString((dir / name).string()); }
  std::string Content(const char* name) const {
    std::ifstream f(dir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  void Put(const char* name, const std::string& text) const { std::ofstream(dir / name, std::ios::binary) << text; }
  template <class E>
  void ExpectError(const TQZTString& file, Word mode, const char16_t* text) {
    try {
      TQZTFileStream s(file, mode, 0x20);
      ADD_FAILURE() << "opened with mode " << mode;
    } catch (const E& e) {
      EXPECT_EQ(e.Message(), text + file);
    }
  }
  std::filesystem::path dir;
};

TEST_F(FileStream, CreateReplacesAndWrites) {
  Put("a.xml", "old content");
  {
    // Mode 0xFF00 replaces the existing file, so the old content is gone and only the mark and the
    // element remain.
    TQZTFileStream s(Name("a.xml"), 0xFF00, 0x20);
    QZTWriteBOM(&s, bomUTF8);
    s.WriteBuffer("<a/>", 4);
  }
  EXPECT_EQ(Content("a.xml"), "\xEF\xBB\xBF<a/>");
  TQZTFileStream r(Name("a.xml"), 0);
  Integer length = 0;
  EXPECT_EQ(QZTDetectBOM(&r, length, false), bomUTF8);
  char buf[8] = {};
  EXPECT_EQ(r.Read(buf, 8), 4);
  EXPECT_EQ(std::string(buf), "<a/>");
}

TEST_F(FileStream, ErrorsCarryTheFileName) {
  ExpectError<EFOpenError>(Name("missing.xml"), 0, u"Cannot open file ");
  // Creating in a folder that does not exist fails with EFCreateError, and the failed open of a
  // missing file must not create it.
  ExpectError<EFCreateError>(Name("no/such/dir/x.xml"), 0xFF00, u"Cannot create file ");
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.xml"));
}

TEST_F(FileStream, InvalidModesFailWithoutTouchingTheFile) {
  Put("keep.txt", "keep");
  // Each of these mode values is refused with EFOpenError before the file is changed, and for a
  // file that does not exist none is created.
  for (Word mode : {Word(3), Word(0x50), Word(0xF2), Word(0x13)})
    ExpectError<EFOpenError>(Name("keep.txt"), mode, u"Cannot open file ");
  EXPECT_EQ(Content("keep.txt"), "keep");
  ExpectError<EFOpenError>(Name("new.txt"), 3, u"Cannot open file ");
  EXPECT_FALSE(std::filesystem::exists(dir / "new.txt"));
}

TEST_F(FileStream, AccessAndSharing) {
  Put("f.txt", "data");
  {
    TQZTFileStream exclusive(Name("f.txt"), 0);  // read, no sharing
    ExpectError<EFOpenError>(Name("f.txt"), 0, u"Cannot open file ");
    ExpectError<EFCreateError>(Name("f.txt"), 0xFF00, u"Cannot create file ");
  }
  {
    TQZTFileStream a(Name("f.txt"), 0x20);                                // others may read
    TQZTFileStream b(Name("f.txt"), 0x40);                                // others may read and write
    ExpectError<EFOpenError>(Name("f.txt"), 0x21, u"Cannot open file ");  // writing refused
    char c = 0;
    EXPECT_EQ(b.Read(&c, 1), 1);
    EXPECT_EQ(c, 'd');
  }
  {
    TQZTFileStream w(Name("f.txt"), 0x01);  // write only
    w.WriteBuffer("D", 1);
    char c = 0;
    // Reading from the write-only stream returns 0 bytes rather than throwing.
    EXPECT_EQ(w.Read(&c, 1), 0);
  }
  {
    TQZTFileStream rw(Name("f.txt"), 0x42);
    rw.SetPosition(3);
    rw.WriteBuffer("!", 1);
  }
  // The write-only stream turned data into Data, then the stream at position 3 replaced the final
  // a, giving Dat!.
  EXPECT_EQ(Content("f.txt"), "Dat!");
}

}  // namespace
}  // namespace kestrane

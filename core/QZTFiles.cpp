/*
 * Opens Windows file handles for a stream and reads and writes byte-order marks. The stream turns
 * a mode word into CreateFileW arguments, throws a create or open error on failure, and closes its
 * handle when destroyed. Detection and writing share one table of marks.
 */
#include "core/QZTFiles.h"

#include "core/QZTRTLConst.h"
#include "platform/rtl/SysUtils.h"

namespace kestrane {

namespace {

struct TBOMMark {
  TQZTBOM Kind;
  Byte Bytes[4];
  Integer Length;
};

// Longest first, so FF FE 00 00 is UTF-32LE before it can be UTF-16LE.
constexpr TBOMMark kMarks[] = {
    {bomUTF32BE, {0x00, 0x00, 0xFE, 0xFF}, 4},
    {bomUTF32LE, {0xFF, 0xFE, 0x00, 0x00}, 4},
    {bomUTF16BE, {0xFE, 0xFF}, 2},
    {bomUTF16LE, {0xFF, 0xFE}, 2},
    {bomUTF8, {0xEF, 0xBB, 0xBF}, 3},
    {bomUTF7, {0x2B, 0x2F, 0x76}, 3},
};

constexpr Word kCreateMode = 0xFF00;

}  // namespace

THandle TQZTFileStream::OpenFile(const TQZTString& AFileName, Word AMode) {
  // When every bit of 0xFF00 is set, the file is created or truncated for reading and writing with
  // no sharing, and the low bits are ignored.
  if ((AMode & kCreateMode) == kCreateMode) {
    THandle h = CreateFileW(AFileName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, 0);
    if (h == INVALID_HANDLE_VALUE) throw EFCreateError(Format(QZTLoadResString(SQZTCannotCreateFile), {AFileName}));
    return h;
  }
  static constexpr DWORD kAccess[3] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE};
  static constexpr DWORD kShare[5] = {0, 0, FILE_SHARE_READ, FILE_SHARE_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE};
  // Example: mode 0x22 gives access 2 (read and write) and share 2 (FILE_SHARE_READ).
  Word access = AMode & 3;
  Word share = (AMode >> 4) & 0x0F;
  THandle h = INVALID_HANDLE_VALUE;
  // An invalid access or sharing value fails without touching the file.
  if (access < 3 && share < 5)
    h = CreateFileW(AFileName.c_str(), kAccess[access], kShare[share], nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                    0);
  if (h == INVALID_HANDLE_VALUE) throw EFOpenError(Format(QZTLoadResString(SQZTCannotOpenFile), {AFileName}));
  return h;
}

TQZTFileStream::TQZTFileStream(const TQZTString& AFileName, Word AMode) : TQZTFileStream(AFileName, AMode, 0) {}

TQZTFileStream::TQZTFileStream(const TQZTString& AFileName, Word AMode, Cardinal)
    : THandleStream(OpenFile(AFileName, AMode)) {}

TQZTFileStream::~TQZTFileStream() {
  if (FHandle != INVALID_HANDLE_VALUE) CloseHandle(FHandle);
}

TQZTBOM QZTDetectBOM(TStream* AStream, Integer& ALength, bool AKeep) {
  ALength = 0;
  if (!AStream) return bomNone;
  Byte buf[4] = {};
  Integer got = AStream->Read(buf, 4);
  if (got < 0) got = 0;
  if (got > 4) got = 4;
  TQZTBOM result = bomNone;
  for (const TBOMMark& m : kMarks) {
    // A mark longer than what was read cannot match, so a two-byte stream FF FE is still UTF-16LE.
    if (m.Length > got) continue;
    bool match = true;
    for (Integer i = 0; i < m.Length; ++i) match = match && buf[i] == m.Bytes[i];
    if (match) {
      result = m.Kind;
      ALength = m.Length;
      break;
    }
  }
  // Relative to what was read, so a short stream lands right after the mark too.
  AStream->Seek(ALength - got, soCurrent);
  // With a mark found and AKeep false, the stream stays after the mark. Otherwise the next seek
  // undoes the mark's length, which is zero when none matched, so the stream ends where it
  // started.
  if (!AKeep && result != bomNone && result != bomUTF7) return result;
  // UTF-7's prefix belongs to the encoded text and always stays in the stream.
  AStream->Seek(-ALength, soCurrent);
  return result;
}

TQZTBOM QZTReadBOM(TStream* AStream, bool AKeep) {
  Integer length = 0;
  return QZTDetectBOM(AStream, length, AKeep);
}

void QZTWriteBOM(TStream* AStream, TQZTBOM AKind) {
  if (!AStream) return;
  for (const TBOMMark& m : kMarks) {
    // UTF-7 is never written, and bomNone, which is absent from the table, writes nothing.
    if (m.Kind == AKind && AKind != bomUTF7) {
      AStream->Write(m.Bytes, m.Length);
      return;
    }
  }
}

}  // namespace kestrane

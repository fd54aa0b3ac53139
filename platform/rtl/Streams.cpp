/*
 * Implements the streams: TStream builds Size, ReadBuffer, WriteBuffer and CopyFrom on the virtual
 * Read, Write and Seek; memory streams keep their bytes in a growable vector; string streams
 * encode text into that vector; handle and file streams use the Windows file API. Resize, Clear,
 * LoadFromStream and the constructors call SetPointer after changing FData, so the inherited Read
 * and SaveToStream always see the current block. Transfers that could exceed an Integer count are
 * split into pieces of at most 1 GiB.
 */
#include "platform/rtl/Streams.h"

#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <random>
#include <stdexcept>
#include <string>

#include "platform/rtl/SafeWrite.h"
#include "platform/rtl/Text.h"

namespace kestrane {

// ---------------------------------------------------------------------------
// TStream

Int64 TStream::Size() {
  // The current position is saved and restored around the seek to the end, so asking for the size
  // does not move the stream.
  Int64 pos = Seek(0, soCurrent);
  Int64 size = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return size;
}

void TStream::SetSize(Int64) {}

void TStream::ReadBuffer(void* ABuffer, Integer ACount) {
  // A zero count never calls Read, and a short read raises an error instead of returning a partial
  // result.
  if (ACount != 0 && Read(ABuffer, ACount) != ACount) throw EReadError(u"Stream read error");
}

void TStream::WriteBuffer(const void* ABuffer, Integer ACount) {
  if (ACount != 0 && Write(ABuffer, ACount) != ACount) throw EWriteError(u"Stream write error");
}

Int64 TStream::CopyFrom(TStream* ASource, Int64 ACount) {
  // A count of zero means the whole source: it is rewound and its full size is copied; any other
  // count copies from the source's current position.
  if (ACount == 0) {
    ASource->SetPosition(0);
    ACount = ASource->Size();
  }
  Int64 result = ACount;
  constexpr Integer kChunk = 61440;
  // One buffer is reused: 100 bytes use a 100-byte buffer, while 200000 bytes go as 61440 three
  // times and then 15680. A negative count gives an empty buffer and no loop.
  std::vector<Byte> buffer(static_cast<size_t>(std::min<Int64>(std::max<Int64>(ACount, 0), kChunk)));
  while (ACount > 0) {
    Integer n = static_cast<Integer>(std::min<Int64>(ACount, kChunk));
    ASource->ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    ACount -= n;
  }
  // A short read throws inside the loop, so reaching this line means every requested byte was
  // copied.
  return result;
}

// ---------------------------------------------------------------------------
// TCustomMemoryStream

Integer TCustomMemoryStream::Read(void* ABuffer, Integer ACount) {
  // A position outside the block reads nothing, so a seek past the end followed by Read returns 0
  // and does not fail.
  if (FPosition < 0 || ACount <= 0 || FPosition >= FSize) return 0;
  // With FSize 10, position 7 and count 5, only 3 bytes are copied.
  Integer n = static_cast<Integer>(std::min<Int64>(FSize - FPosition, ACount));
  std::memcpy(ABuffer, FMemory + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

Int64 TCustomMemoryStream::Seek(Int64 AOffset, TSeekOrigin AOrigin) {
  Int64 base = AOrigin == soBeginning ? 0 : AOrigin == soCurrent ? FPosition : FSize;
  // Positions saturate instead of wrapping; reads and writes ignore a
  // position outside the block.
  if (AOffset > 0 && base > std::numeric_limits<Int64>::max() - AOffset)
    FPosition = std::numeric_limits<Int64>::max();
  else if (AOffset < 0 && base < std::numeric_limits<Int64>::min() - AOffset)
    FPosition = std::numeric_limits<Int64>::min();
  else
    FPosition = base + AOffset;
  return FPosition;
}

void TCustomMemoryStream::SaveToStream(TStream* AStream) {
  // Large blocks go in pieces: Write takes an Integer count.
  Int64 done = 0;
  while (done < FSize) {
    // A 2.5 GiB block is written as 1 GiB, 1 GiB and then 0.5 GiB.
    Integer n = static_cast<Integer>(std::min<Int64>(FSize - done, 1 << 30));
    AStream->WriteBuffer(FMemory + done, n);
    done += n;
  }
}

void TCustomMemoryStream::SaveToFile(const UnicodeString& AFileName) {
  // The whole block is written, whatever the current position is.
  WriteFileSafely(AFileName, std::string_view(reinterpret_cast<const char*>(FMemory), static_cast<size_t>(FSize)));
}

// ---------------------------------------------------------------------------
// TMemoryStream

// Larger blocks than this are refused rather than attempted.
constexpr Int64 kMaxMemoryStreamSize = Int64(1) << 32;

void TMemoryStream::Resize(Int64 ANewSize) {
  if (ANewSize < 0) ANewSize = 0;
  try {
    // Both the size cap and a failed allocation surface as EOutOfMemory.
    if (ANewSize > kMaxMemoryStreamSize) throw std::length_error("size");
    FData.resize(static_cast<size_t>(ANewSize));
  } catch (const std::exception&) {
    throw EOutOfMemory(u"Out of memory while expanding memory stream");
  }
  // Resizing the vector can move its storage, so the block pointer is refreshed after every
  // resize.
  SetPointer(FData.data(), ANewSize);
}

namespace {

// Pieces of at least kStreamedPiece bytes written at or past kStreamedFrom
// go straight to memory. A stream that long has outgrown the caches: storing
// through them would read every line in only to overwrite it, and evict it
// again before anyone reads it back. Small pieces keep to the caches, as a
// line stored in part would have to be read in all the same.
constexpr Int64 kStreamedFrom = Int64(32) << 20;
constexpr Integer kStreamedPiece = 4096;

void CopyPastCaches(Byte* aTarget, const Byte* aSource, size_t aCount) {
#if defined(__SSE2__)
  // head is the byte count up to the target's next 16-byte boundary, capped at aCount; a target
  // address ending in 9 gives 7 head bytes.
  const size_t head = std::min<size_t>(-reinterpret_cast<uintptr_t>(aTarget) & 15, aCount);
  std::memcpy(aTarget, aSource, head);
  size_t i = head;
  // Non-temporal stores need an aligned target, while the source is loaded unaligned.
  for (; i + 16 <= aCount; i += 16)
    _mm_stream_si128(reinterpret_cast<__m128i*>(aTarget + i),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(aSource + i)));
  // This copies the tail of fewer than 16 bytes that the aligned loop leaves.
  std::memcpy(aTarget + i, aSource + i, aCount - i);
  // The fence orders the non-temporal stores before any later store, so the data is in place once
  // Write returns.
  _mm_sfence();
#else
  std::memcpy(aTarget, aSource, aCount);
#endif
}

}  // namespace

Integer TMemoryStream::Write(const void* ABuffer, Integer ACount) {
  if (FPosition < 0 || ACount <= 0) return 0;
  // This guards position plus count against overflow; such a write stores nothing and returns 0.
  if (FPosition > std::numeric_limits<Int64>::max() - ACount) return 0;
  Int64 end = FPosition + ACount;
  // Writing past the end grows the block, and the gap is zero-filled: with size 4 and position 10,
  // writing 2 bytes gives size 12 with bytes 4 to 9 zero.
  if (end > Size()) Resize(end);
  Byte* target = FData.data() + FPosition;
  // The cache-bypassing copy is used only when both thresholds hold, so small or early writes keep
  // the plain copy.
  if (FPosition >= kStreamedFrom && ACount >= kStreamedPiece)
    CopyPastCaches(target, static_cast<const Byte*>(ABuffer), static_cast<size_t>(ACount));
  else
    std::memcpy(target, ABuffer, static_cast<size_t>(ACount));
  FPosition = end;
  return ACount;
}

void TMemoryStream::SetSize(Int64 ANewSize) {
  Resize(ANewSize);
  // Shrinking pulls a position that lay beyond the new end back to that end.
  if (FPosition > Size()) FPosition = Size();
}

void TMemoryStream::Clear() {
  // Swapping with an empty vector releases the capacity as well as the content.
  TBytes().swap(FData);
  SetPointer(nullptr, 0);
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream* AStream) {
  // The source is read from its start, not from its current position.
  AStream->SetPosition(0);
  Int64 count = AStream->Size();
  TMemoryStream loaded;
  // The data is loaded into a temporary first, so a ReadBuffer failure leaves this stream's
  // content and position untouched.
  loaded.Resize(count);
  if (count != 0) {
    Int64 done = 0;
    while (done < count) {
      Integer n = static_cast<Integer>(std::min<Int64>(count - done, 1 << 30));
      AStream->ReadBuffer(loaded.FData.data() + done, n);
      done += n;
    }
  }
  // Only a complete load replaces the content.
  FData.swap(loaded.FData);
  SetPointer(FData.data(), count);
  FPosition = 0;
}

void TMemoryStream::LoadFromFile(const UnicodeString& AFileName) {
  TFileStream file(AFileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&file);
}

TBytesStream::TBytesStream(const TBytes& ABytes) {
  // The stream holds its own copy of the bytes, so later changes to ABytes do not reach it.
  FData = ABytes;
  SetPointer(FData.data(), static_cast<Int64>(FData.size()));
}

// ---------------------------------------------------------------------------
// TStringStream

namespace {
std::string Encode(const UnicodeString& text, TStringEncoding encoding) {
  switch (encoding) {
    case seAnsi:
      return StringToAnsi(text);
    case seUTF8:
      return StringToUtf8(text);
    case seUnicode:
      break;
  }
  // seUnicode yields UTF-16 little-endian, low byte first: u'A' (0x0041) becomes 0x41 0x00.
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (WideChar c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}
}  // namespace

TStringStream::TStringStream(const UnicodeString& AString, TStringEncoding AEncoding)
    : TStringStream(Encode(AString, AEncoding), AEncoding) {}

TStringStream::TStringStream(const RawByteString& ABytes, TStringEncoding AEncoding) : FEncoding(AEncoding) {
  FData.assign(ABytes.begin(), ABytes.end());
  SetPointer(FData.data(), static_cast<Int64>(FData.size()));
}

UnicodeString TStringStream::DataString() const {
  std::string_view bytes(reinterpret_cast<const char*>(FData.data()), FData.size());
  switch (FEncoding) {
    case seAnsi:
      return AnsiToString(bytes);
    case seUTF8:
      return Utf8ToString(bytes);
    case seUnicode:
      break;
  }
  // This decodes seUnicode as UTF-16 little-endian, the same layout Encode produces.
  return Utf16LeToString(bytes);
}

void TStringStream::WriteString(const UnicodeString& AString) {
  // The encoded bytes are written at the current position, in pieces of at most 1 GiB.
  std::string bytes = Encode(AString, FEncoding);
  size_t done = 0;
  while (done < bytes.size()) {
    Integer n = static_cast<Integer>(std::min<size_t>(bytes.size() - done, 1u << 30));
    WriteBuffer(bytes.data() + done, n);
    done += static_cast<size_t>(n);
  }
}

// ---------------------------------------------------------------------------
// THandleStream and TFileStream

Integer THandleStream::Read(void* ABuffer, Integer ACount) {
  if (ACount <= 0) return 0;
  DWORD done = 0;
  // A failed call returns 0 instead of throwing; ReadBuffer and WriteBuffer turn that short count
  // into an exception.
  if (!ReadFile(FHandle, ABuffer, static_cast<DWORD>(ACount), &done, nullptr)) return 0;
  return static_cast<Integer>(done);
}

Integer THandleStream::Write(const void* ABuffer, Integer ACount) {
  if (ACount <= 0) return 0;
  DWORD done = 0;
  if (!WriteFile(FHandle, ABuffer, static_cast<DWORD>(ACount), &done, nullptr)) return 0;
  return static_cast<Integer>(done);
}

Int64 THandleStream::Seek(Int64 AOffset, TSeekOrigin AOrigin) {
  LARGE_INTEGER distance, pos;
  distance.QuadPart = AOffset;
  DWORD method = AOrigin == soBeginning ? FILE_BEGIN : AOrigin == soCurrent ? FILE_CURRENT : FILE_END;
  // Returns -1 when the pointer cannot be moved.
  if (!SetFilePointerEx(FHandle, distance, &pos, method)) return -1;
  return pos.QuadPart;
}

void THandleStream::SetSize(Int64 ANewSize) {
  // The file is cut or extended at the new size, and the file pointer stays there afterwards.
  Seek(ANewSize, soBeginning);
  if (!SetEndOfFile(FHandle)) {
    DWORD error = GetLastError();
    throw EOSError(u"System Error.  Code: " + Utf8ToString(std::to_string(error)) + u".\r\n" + SysErrorMessage(error));
  }
}

namespace {
// Access and sharing of the file modes; -1 for an invalid value.
constexpr DWORD kShareModes[5] = {0, 0, FILE_SHARE_READ, FILE_SHARE_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE};
}  // namespace

TFileStream::TFileStream(const UnicodeString& AFileName, Word AMode, Cardinal)
    : THandleStream(INVALID_HANDLE_VALUE), FFileName(AFileName) {
  if ((AMode & fmCreate) == fmCreate) {
    // Bits 4 to 7 select the sharing; a value above 4 sets ERROR_INVALID_PARAMETER, so the check
    // below throws with that system message.
    unsigned share = (AMode & 0xF0) >> 4;
    // Creating always opens for reading and writing, and CREATE_ALWAYS empties an existing file.
    FHandle = share <= 4 ? CreateFileW(AFileName.c_str(), GENERIC_READ | GENERIC_WRITE, kShareModes[share], nullptr,
                                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0)
                         : (SetLastError(ERROR_INVALID_PARAMETER), INVALID_HANDLE_VALUE);
    if (FHandle == INVALID_HANDLE_VALUE)
      throw EFCreateError(u"Cannot create file \"" + AFileName + u"\". " + SysErrorMessage(GetLastError()));
  } else {
    unsigned access = AMode & 3, share = (AMode & 0xF0) >> 4;
    constexpr DWORD kAccess[3] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE};
    // The low two bits give the access, where 3 is invalid; any bit in 0xFF0C (bits 2, 3 and 8 to
    // 15) also makes the mode invalid, and the file must already exist.
    FHandle = access <= 2 && share <= 4 && (AMode & 0xFF0C) == 0
                  ? CreateFileW(AFileName.c_str(), kAccess[access], kShareModes[share], nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, 0)
                  : (SetLastError(ERROR_INVALID_PARAMETER), INVALID_HANDLE_VALUE);
    if (FHandle == INVALID_HANDLE_VALUE)
      throw EFOpenError(u"Cannot open file \"" + AFileName + u"\". " + SysErrorMessage(GetLastError()));
  }
}

TFileStream::~TFileStream() {
  // Only a handle that was actually opened is closed.
  if (FHandle != INVALID_HANDLE_VALUE) CloseHandle(FHandle);
}

}  // namespace kestrane

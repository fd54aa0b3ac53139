#pragma once
// Streams: the abstract TStream and its memory, string, bytes, handle, file
// and resource streams.

#include <vector>

#include "platform/rtl/ClassModel.h"
#include "platform/rtl/FileApi.h"

namespace kestrane {

using TBytes = std::vector<Byte>;

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

// File modes of TFileStream.
constexpr Word fmCreate = 0xFF00;
constexpr Word fmOpenRead = 0x0000;
constexpr Word fmOpenWrite = 0x0001;
constexpr Word fmOpenReadWrite = 0x0002;
constexpr Word fmShareCompat = 0x0000;
constexpr Word fmShareExclusive = 0x0010;
constexpr Word fmShareDenyWrite = 0x0020;
constexpr Word fmShareDenyRead = 0x0030;
constexpr Word fmShareDenyNone = 0x0040;

KESTRANE_EXCEPTION(EOutOfMemory, Exception)

class TStream : public TObject {
  KESTRANE_CLASS(TStream, TObject)

 public:
  // Reads up to ACount bytes at the position; the number read (0 at the end).
  virtual Integer Read(void* ABuffer, Integer ACount) = 0;
  virtual Integer Write(const void* ABuffer, Integer ACount) = 0;
  // The new position.
  virtual Int64 Seek(Int64 AOffset, TSeekOrigin AOrigin) = 0;

  Int64 Position() { return Seek(0, soCurrent); }
  void SetPosition(Int64 AValue) { Seek(AValue, soBeginning); }
  virtual Int64 Size();
  virtual void SetSize(Int64 ANewSize);

  // All or an error: EReadError "Stream read error", EWriteError "Stream
  // write error".
  void ReadBuffer(void* ABuffer, Integer ACount);
  void WriteBuffer(const void* ABuffer, Integer ACount);
  // Copies ACount bytes from ASource's position; 0 copies all of ASource
  // from its start. Returns the count copied.
  Int64 CopyFrom(TStream* ASource, Int64 ACount);
};

// A stream over a block of memory that it does not manage.
class TCustomMemoryStream : public TStream {
  KESTRANE_CLASS(TCustomMemoryStream, TStream)

 public:
  Integer Read(void* ABuffer, Integer ACount) override;
  Int64 Seek(Int64 AOffset, TSeekOrigin AOrigin) override;
  Int64 Size() override { return FSize; }
  const void* Memory() const { return FMemory; }

  void SaveToStream(TStream* AStream);
  // Written safely: a temporary file in the same folder renamed over the
  // target, so a failure leaves the old file whole.
  void SaveToFile(const UnicodeString& AFileName);

 protected:
  void SetPointer(const void* APtr, Int64 ASize) {
    FMemory = static_cast<const Byte*>(APtr);
    FSize = ASize;
  }
  Int64 FPosition = 0;

 private:
  const Byte* FMemory = nullptr;
  Int64 FSize = 0;
};

class TMemoryStream : public TCustomMemoryStream {
  KESTRANE_CLASS(TMemoryStream, TCustomMemoryStream)

 public:
  TMemoryStream() = default;

  Integer Write(const void* ABuffer, Integer ACount) override;
  // Grows with zero bytes or shrinks (the position stays within the size).
  // Beyond 4 GiB: EOutOfMemory "Out of memory while expanding memory stream".
  void SetSize(Int64 ANewSize) override;
  void Clear();
  void* Memory() { return FData.data(); }

  void LoadFromStream(TStream* AStream);
  void LoadFromFile(const UnicodeString& AFileName);

 protected:
  TBytes FData;

 private:
  void Resize(Int64 ANewSize);
};

// A memory stream whose bytes are available as TBytes.
class TBytesStream : public TMemoryStream {
  KESTRANE_CLASS(TBytesStream, TMemoryStream)

 public:
  TBytesStream() = default;
  explicit TBytesStream(const TBytes& ABytes);
  const TBytes& Bytes() const { return FData; }
};

// How TStringStream turns text into bytes.
enum TStringEncoding { seAnsi, seUTF8, seUnicode /* UTF-16 little endian */ };

// Text kept as bytes of one encoding.
class TStringStream : public TBytesStream {
  KESTRANE_CLASS(TStringStream, TBytesStream)

 public:
  TStringStream() = default;
  explicit TStringStream(const UnicodeString& AString, TStringEncoding AEncoding = seUTF8);
  explicit TStringStream(const RawByteString& ABytes, TStringEncoding AEncoding = seUTF8);
  // The whole content decoded (an odd last byte of UTF-16 is dropped).
  UnicodeString DataString() const;
  void WriteString(const UnicodeString& AString);
  TStringEncoding Encoding() const { return FEncoding; }

 private:
  TStringEncoding FEncoding = seUTF8;
};

// A stream over an open file handle (FileApi.h); the stream does not close it.
class THandleStream : public TStream {
  KESTRANE_CLASS(THandleStream, TStream)

 public:
  explicit THandleStream(THandle AHandle) : FHandle(AHandle) {}
  Integer Read(void* ABuffer, Integer ACount) override;
  Integer Write(const void* ABuffer, Integer ACount) override;
  // A failed move (before the start, bad handle) gives -1.
  Int64 Seek(Int64 AOffset, TSeekOrigin AOrigin) override;
  // EOSError with the system's message on failure.
  void SetSize(Int64 ANewSize) override;
  THandle Handle() const { return FHandle; }

 protected:
  THandle FHandle;
};

// Opens (fmOpenRead/Write/ReadWrite with an fmShare mode) or creates
// (fmCreate, optionally with an fmShare mode; replaces an existing file) a
// file. Failure raises EFCreateError "Cannot create file "%s". %s" or
// EFOpenError "Cannot open file "%s". %s" with the system's reason.
class TFileStream : public THandleStream {
  KESTRANE_CLASS(TFileStream, THandleStream)

 public:
  TFileStream(const UnicodeString& AFileName, Word AMode, Cardinal ARights = 0);
  ~TFileStream() override;
  const UnicodeString& FileName() const { return FFileName; }

 private:
  UnicodeString FFileName;
};

}  // namespace kestrane

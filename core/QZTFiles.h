#pragma once
// A file stream opened or created by name with explicit access and sharing,
// and the byte-order-mark routines: detect, read and write the mark at the
// current position of a stream.

#include "core/QZTTypes.h"
#include "platform/rtl/Streams.h"

namespace kestrane {

// Open modes: 0xFF00 in the high byte creates (replacing, read/write, no
// sharing); otherwise bits 0-1 are the access (0 read, 1 write, 2 both) and
// bits 4-7 the sharing (0/1 none, 2 read, 3 write, 4 both). Failures raise
// EFCreateError "Cannot create file %s" or EFOpenError "Cannot open file %s".
class TQZTFileStream : public THandleStream {
  KESTRANE_CLASS(TQZTFileStream, THandleStream)

 public:
  TQZTFileStream(const TQZTString& AFileName, Word AMode);
  TQZTFileStream(const TQZTString& AFileName, Word AMode, Cardinal ARights);  // ARights is not used
  ~TQZTFileStream() override;

 private:
  static THandle OpenFile(const TQZTString& AFileName, Word AMode);
};

// The kind of mark at the stream's position; ALength is its byte count.
// Afterwards the stream stands right after a UTF-32/16/8 mark when AKeep is
// False, else (and always for UTF-7 and no mark) where it stood. With fewer
// than four bytes left, a mark matches only if all of its bytes were read.
TQZTBOM QZTDetectBOM(TStream* AStream, Integer& ALength, bool AKeep);
TQZTBOM QZTReadBOM(TStream* AStream, bool AKeep);
// Writes the mark of UTF-32BE/LE, UTF-16BE/LE and UTF-8; nothing for the others.
void QZTWriteBOM(TStream* AStream, TQZTBOM AKind);

}  // namespace kestrane

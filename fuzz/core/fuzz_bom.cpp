// Byte-order-mark detection at any position of any stream: the stream is left
// where it started or right after a mark that lies wholly inside it.
#include <cstdlib>

#include "core/QZTFiles.h"

using namespace kestrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  TBytesStream s(TBytes(data + 1, data + size));
  Int64 start = data[0] % size;  // 0 .. bytes available
  for (bool keep : {false, true}) {
    s.SetPosition(start);
    Integer length = -1;
    TQZTBOM kind = QZTDetectBOM(&s, length, keep);
    if (kind > bomUTF7 || length < 0 || length > 4 || (kind == bomNone) != (length == 0)) abort();
    if (start + length > s.Size()) abort();
    Int64 expected = (!keep && kind != bomNone && kind != bomUTF7) ? start + length : start;
    if (s.Position() != expected) abort();
    TBytesStream w;
    QZTWriteBOM(&w, kind);
    w.SetPosition(0);
    Integer again = 0;
    if (kind != bomUTF7 && QZTDetectBOM(&w, again, true) != kind) abort();
  }
  return 0;
}

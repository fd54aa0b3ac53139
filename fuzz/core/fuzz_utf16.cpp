// UTF-16 encoder over arbitrary code units; a strict encode decodes back to
// its input (or the prefix before the stop).
#include <cstdlib>
#include <cstring>

#include "core/QZTUnicode.h"

using namespace kestrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  UnicodeString in(size / 2, u'\0');
  if (!in.empty()) std::memcpy(in.data(), data, in.size() * 2);
  RawByteString bytes;
  TQZTConversionResult r = QZTWideToUTF8(in, bytes, cfStrictConversion, false);
  if (r != crConversionOK && r != crSourceIllegal) abort();
  UnicodeString back;
  if (QZTUTF8ToWide(bytes, back, cfStrictConversion, false) != crConversionOK) abort();
  if (std::u16string_view(in).substr(0, back.size()) != back) abort();
  if (r == crConversionOK && back != in) abort();

  if (QZTWideToUTF8(in, bytes, cfLenientConversion, true) != crConversionOK) abort();
  QZTWideUpperCase(in);
  QZTWideCaseMap(in, false, size & 15);
  QZTWideCaseMap(in, true, (size >> 4) & 15);
  return 0;
}

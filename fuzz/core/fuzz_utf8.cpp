// UTF-8 decoders: strict and lenient, and the mark-or-ANSI 8-bit decoder.
// A strict decode re-encodes to the input (or a prefix of it on a stop).
#include <cstdlib>
#include <string_view>

#include "core/QZTUnicode.h"

using namespace kestrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  UnicodeString wide;
  TQZTConversionResult r = QZTUTF8ToWide(in, wide, cfStrictConversion, false);
  if (r != crConversionOK && r != crSourceExhausted && r != crSourceIllegal) abort();
  RawByteString back;
  if (QZTWideToUTF8(wide, back, cfStrictConversion, false) != crConversionOK) abort();
  if (in.substr(0, back.size()) != back) abort();
  if (r == crConversionOK && back.size() != in.size()) abort();

  r = QZTUTF8ToWide(in, wide, cfLenientConversion, true);
  if (r != crConversionOK && r != crSourceExhausted && r != crSourceIllegal) abort();
  if (wide.empty() || wide[0] != 0xFEFF) abort();

  QZTUTF8OrAnsiToWide(in, wide);
  if (in.size() >= 3) QZTIsLegalUTF8(data, 3);
  return 0;
}

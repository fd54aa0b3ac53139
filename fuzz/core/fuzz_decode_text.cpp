// 6-bit text decoder over any text: a result or a conversion error, never a
// read past the input; encoding the result and decoding it gives it back.
#include <cstdlib>

#include "core/QZTStrings.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

using namespace kestrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TQZTString s = AnsiToString(std::string_view(reinterpret_cast<const char*>(data), size));
  TQZTString decoded;
  try {
    decoded = QZTDecodeText(s);
  } catch (const EConvertError&) {
    return 0;
  }
  if (QZTDecodeText(QZTEncodeText(decoded)) != decoded) abort();
  Word key = size >= 2 ? Word(data[0] | (data[1] << 8)) : 0;
  if (QZTUnscrambleString(QZTScrambleString(decoded, key), key) != decoded) abort();
  return 0;
}

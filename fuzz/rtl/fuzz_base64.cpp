// Base64 both ways. Any bytes encode (with any line length) to text that
// decodes to the same bytes; any text decodes without a crash to at most
// three bytes per four characters, and what it gives survives a round trip.
#include <cstdint>
#include <vector>

#include "platform/rtl/Base64.h"

using namespace kestrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const Integer lineLength = data[0] % 80;
  ++data;
  --size;

  // Bytes out and back.
  const UnicodeString encoded = EncodeBase64(data, size, lineLength);
  const size_t chars = (size + 2) / 3 * 4;
  const size_t breaks = lineLength > 0 && chars > 0 ? (chars - 1) / size_t(lineLength) : 0;
  if (encoded.size() != chars + 2 * breaks) __builtin_trap();
  if (DecodeBase64(encoded) != std::vector<Byte>(data, data + size)) __builtin_trap();

  // The same bytes as UTF-16 text, two bytes per code unit.
  UnicodeString text;
  for (size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<WideChar>(data[i] | (data[i + 1] << 8)));
  const std::vector<Byte> decoded = DecodeBase64(text);
  if (decoded.size() > (text.size() + 3) / 4 * 3) __builtin_trap();
  if (DecodeBase64(EncodeBase64(decoded.data(), decoded.size())) != decoded) __builtin_trap();
  return 0;
}

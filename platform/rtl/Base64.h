#pragma once
// Base64 with the standard alphabet and "=" padding (RFC 4648).

#include <string_view>
#include <vector>

#include "platform/rtl/Types.h"

namespace kestrane {

// Four characters per three bytes, the last group padded with "=". With a
// line length above 0, CR LF stands between lines of exactly that many
// characters (none after the last line).
UnicodeString EncodeBase64(const Byte* data, size_t count, Integer lineLength = 0);

// Characters below U+0021 are ignored. A text shorter than four characters
// gives no bytes; a character outside the alphabet counts as 0; "=" at the
// end of the text drops the padding bytes. A final group of two or three
// characters gives one or two bytes, as if padded; a lone final character
// gives none.
std::vector<Byte> DecodeBase64(std::u16string_view text);

}  // namespace kestrane

#pragma once
// Text helpers of the platform: the single-byte "ANSI" code page (windows-1251,
// made lossless by mapping the unused byte 0x98 to U+0098), plain UTF-8
// conversion for messages and file names, and letter/digit classes.

#include <string_view>

#include "platform/rtl/Types.h"

namespace kestrane {

// windows-1251 bytes to UTF-16; every byte has a character.
UnicodeString AnsiToString(std::string_view bytes);
WideChar AnsiCharToWide(unsigned char b);
// UTF-16 to windows-1251; a character outside the code page becomes '?'.
RawByteString StringToAnsi(std::u16string_view text);

// UTF-8 <-> UTF-16 for the platform's own use (messages, paths, literals).
// Malformed input is replaced by U+FFFD; these never fail.
UnicodeString Utf8ToString(std::string_view utf8);
std::string StringToUtf8(std::u16string_view text);

// UTF-16LE bytes to UTF-16 text, unit by unit; an odd last byte is dropped.
UnicodeString Utf16LeToString(std::string_view bytes);

// Shorthand for writing UTF-16 from UTF-8 text: U("Grüße").
inline UnicodeString U(std::string_view utf8) { return Utf8ToString(utf8); }

// Character classes of single UTF-16 code units (surrogates are neither).
bool IsLetter(WideChar c);
bool IsDigit(WideChar c);  // decimal digits of any script

// ASCII-only case helpers used by the runtime's own name lookups.
WideChar AsciiUpper(WideChar c);
bool AsciiSameText(std::u16string_view a, std::u16string_view b);

}  // namespace kestrane

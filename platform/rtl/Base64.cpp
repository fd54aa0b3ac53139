/*
 * Converts bytes to and from Base64 text. Encoding packs each three bytes into a 24-bit value and
 * emits four 6-bit alphabet indices, with a column counter placing the CR LF breaks. Decoding
 * strips characters below U+0021, works out the byte count from the length and the trailing "=",
 * then unpacks every four sextets into three bytes and trims the result to that count.
 */
#include "platform/rtl/Base64.h"

#include <array>

namespace kestrane {

namespace {

constexpr char16_t kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<Byte, 128> MakeDecodeTable() {
  std::array<Byte, 128> t{};
  // Entries left unset stay 0, so "=" and any character outside the alphabet decode as sextet 0.
  for (int i = 0; i < 64; ++i) t[kAlphabet[i]] = static_cast<Byte>(i);
  return t;
}
constexpr auto kDecode = MakeDecodeTable();

Byte SextetOf(char16_t c) { return c < 128 ? kDecode[c] : 0; }

}  // namespace

UnicodeString EncodeBase64(const Byte* data, size_t count, Integer lineLength) {
  // Example: 4 bytes give (4 + 2) / 3 * 4 = 8 characters; with lineLength 4 there is (8 - 1) / 4 =
  // 1 break, so 10 characters are reserved.
  const size_t chars = (count + 2) / 3 * 4;
  const size_t lines = lineLength > 0 && chars > 0 ? (chars - 1) / static_cast<size_t>(lineLength) : 0;
  UnicodeString out;
  out.reserve(chars + 2 * lines);
  size_t column = 0;
  auto put = [&](char16_t c) {
    if (lineLength > 0 && column == static_cast<size_t>(lineLength)) {
      out += u"\r\n";
      column = 0;
    }
    out.push_back(c);
    ++column;
  };
  for (size_t i = 0; i < count; i += 3) {
    const uint32_t b0 = data[i];
    const uint32_t b1 = i + 1 < count ? data[i + 1] : 0;
    const uint32_t b2 = i + 2 < count ? data[i + 2] : 0;
    const uint32_t v = (b0 << 16) | (b1 << 8) | b2;
    put(kAlphabet[(v >> 18) & 63]);
    put(kAlphabet[(v >> 12) & 63]);
    // With only one byte left, b1 and b2 are 0 and the last two characters become "=".
    put(i + 1 < count ? kAlphabet[(v >> 6) & 63] : u'=');
    put(i + 2 < count ? kAlphabet[v & 63] : u'=');
  }
  return out;
}

std::vector<Byte> DecodeBase64(std::u16string_view text) {
  UnicodeString s;
  s.reserve(text.size());
  for (char16_t c : text)
    if (c >= 33) s.push_back(c);
  std::vector<Byte> out;
  if (s.size() < 4) return out;
  const size_t whole = s.size() / 4;
  const size_t partial = s.size() % 4;
  // Example: 10 characters give 2 whole groups and 2 over, so 6 + 1 = 7 bytes; only a length
  // divisible by four is checked for trailing "=".
  size_t count = whole * 3 + (partial > 1 ? partial - 1 : 0);
  if (partial == 0) {
    if (s[s.size() - 2] == u'=')
      count -= 2;
    else if (s[s.size() - 1] == u'=')
      count -= 1;
  }
  out.reserve(whole * 3 + 3);
  for (size_t i = 0; i < s.size(); i += 4) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) v = (v << 6) | (i + k < s.size() ? SextetOf(s[i + k]) : 0);
    out.push_back(static_cast<Byte>(v >> 16));
    out.push_back(static_cast<Byte>(v >> 8));
    out.push_back(static_cast<Byte>(v));
  }
  out.resize(count);
  return out;
}

}  // namespace kestrane

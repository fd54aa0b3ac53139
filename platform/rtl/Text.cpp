/*
 * Converts text between UTF-16 and windows-1251 bytes, UTF-8 and UTF-16LE bytes, and classifies
 * single characters as letters or digits. The code page uses a 128-entry table for bytes 0x80 to
 * 0xFF and a reverse table of 65536 entries built lazily. UTF-8 decoding replaces each bad lead
 * byte with U+FFFD and resumes at the next byte. The letter and digit tests binary-search sorted
 * range tables included from CharClasses.inc.
 */
#include "platform/rtl/Text.h"

#include <algorithm>
#include <array>

namespace kestrane {

namespace {

// windows-1251 upper half; 0x98 is unassigned there and maps to U+0098.
constexpr std::array<char16_t, 128> kAnsiHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Inclusive bounds; the tables must be sorted by lo and must not overlap.
struct CharRange {
  char16_t lo, hi;
};
#include "platform/rtl/CharClasses.inc"

template <size_t N>
bool InRanges(const CharRange (&ranges)[N], WideChar c) {
  // upper_bound finds the first range starting above c, so only the range before it can contain c.
  // With ranges {0x30,0x39} and {0x41,0x5A}, c = 0x45 stops past the second range, and 0x45 <=
  // 0x5A holds.
  auto it = std::upper_bound(std::begin(ranges), std::end(ranges), c,
                             [](WideChar v, const CharRange& r) { return v < r.lo; });
  return it != std::begin(ranges) && c <= (it - 1)->hi;
}

// Reverse map of the upper half, built once.
const std::array<unsigned char, 65536>& AnsiReverse() {
  // Static initialisation builds this once, even with concurrent first callers.
  static const auto table = [] {
    std::array<unsigned char, 65536> t{};
    // Entries never written stay 0, which StringToAnsi reads as "no byte for this character".
    for (int b = 0; b < 128; ++b) t[kAnsiHigh[b]] = static_cast<unsigned char>(0x80 + b);
    return t;
  }();
  return table;
}

}  // namespace

WideChar AnsiCharToWide(unsigned char b) { return b < 0x80 ? b : kAnsiHigh[b - 0x80]; }

UnicodeString AnsiToString(std::string_view bytes) {
  UnicodeString out(bytes.size(), u'\0');
  for (size_t i = 0; i < bytes.size(); ++i) out[i] = AnsiCharToWide(static_cast<unsigned char>(bytes[i]));
  return out;
}

RawByteString StringToAnsi(std::u16string_view text) {
  const auto& reverse = AnsiReverse();
  RawByteString out(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    unsigned char b = c < 0x80 ? static_cast<unsigned char>(c) : reverse[c];
    // A zero entry means unmapped and gives '?'. Only U+0000 itself keeps byte 0.
    out[i] = static_cast<char>(b ? b : (c == 0 ? 0 : '?'));
  }
  return out;
}

UnicodeString Utf16LeToString(std::string_view bytes) {
  // Low byte first: the bytes 0x41 0x04 give U+0441.
  UnicodeString out(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<WideChar>(static_cast<unsigned char>(bytes[2 * i]) |
                                   (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  return out;
}

UnicodeString Utf8ToString(std::string_view s) {
  UnicodeString out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    // Bytes 0x80 to 0xC1 (continuation bytes, and the overlong leads 0xC0 and 0xC1) get no trail
    // count (-1).
    int trail = b >= 0xF0 && b <= 0xF4 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : -1;
    char32_t cp = trail == 3 ? b & 0x07 : trail == 2 ? b & 0x0F : b & 0x1F;
    bool ok = trail > 0;
    for (int k = 1; ok && k <= trail; ++k) {
      // A sequence cut off by the end of the input is malformed.
      if (i + k >= s.size()) {
        ok = false;
        break;
      }
      auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, values past U+10FFFF and surrogates: E0 80 80 decodes to 0, which is
    // below 0x800.
    if (ok && (cp < kMin[trail] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    // Only the lead byte is consumed, so the bytes after it are decoded again as new characters.
    if (!ok) {
      out.push_back(u'\uFFFD');
      ++i;
      continue;
    }
    // Example: U+1F600 minus 0x10000 is 0xF600, which gives 0xD83D then 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += trail + 1;
  }
  return out;
}

std::string StringToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    // A valid pair is joined into one code point; a lone surrogate becomes U+FFFD (EF BF BD).
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[++i] - 0xDC00);
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

bool IsLetter(WideChar c) { return InRanges(kLetterRanges, c); }
bool IsDigit(WideChar c) { return InRanges(kDigitRanges, c); }

// Only a to z change, so name comparisons never depend on the locale.
WideChar AsciiUpper(WideChar c) { return c >= u'a' && c <= u'z' ? static_cast<WideChar>(c - 32) : c; }

bool AsciiSameText(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](WideChar x, WideChar y) { return AsciiUpper(x) == AsciiUpper(y); });
}

}  // namespace kestrane

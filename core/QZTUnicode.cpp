/*
 * Converts text between UTF-16 and UTF-8 and maps letter case through a constant table of case
 * records. Case lookups use 65536-entry indexes of record numbers, one per direction and mask,
 * built on first use and kept in gCaseIndex for the program's life. Each UTF-8 sequence is checked
 * with QZTIsLegalUTF8 before it is accumulated. Strict mode stops at the first unpaired surrogate.
 * After a stop in either direction, dest holds what was converted so far. Same-text tests
 * upper-case both strings through the table and then compare code units.
 */
#include "core/QZTUnicode.h"

#include <array>
#include <memory>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

namespace kestrane {

namespace {

// Records come from the included table; QZTCaseRecord numbers them from 1.
constexpr TQZTCaseRecord kCaseTable[QZT_CASE_RECORDS] = {
#include "core/QZTCaseTable.inc"
};

constexpr uint32_t kReplacementChar = 0xFFFD;
constexpr uint32_t kMaxCodePoint = 0x10FFFF;
constexpr uint32_t kHighFirst = 0xD800, kHighLast = 0xDBFF;
constexpr uint32_t kLowFirst = 0xDC00, kLowLast = 0xDFFF;

// Subtracted after accumulating a sequence, by its trailing-byte count.
constexpr uint32_t kOffsetsFromUTF8[6] = {0x00000000u, 0x00003080u, 0x000E2080u, 0x03C82080u, 0xFA082080u, 0x82082080u};
// AppendUtf8 ORs this into the lead byte, indexed by the sequence's total byte count from 1 to 4.
constexpr Byte kFirstByteMark[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr WideChar kUtf16Mark = 0xFEFF;

// Case index: per direction and mask, the number of the first record whose key
// is the code unit and whose status shares a bit with the mask (0 = none).
// Built per mask on first use; record numbers fit in 16 bits.
using CaseIndex = std::array<uint16_t, 65536>;
// There are two directions and sixteen masks. Only the low four bits of a mask pick a slot, so
// masks that differ above bit 3 share an index. Each index takes 128 KiB.
std::unique_ptr<CaseIndex> gCaseIndex[2][16];

const CaseIndex& CaseIndexOf(bool upper, Integer mask) {
  auto& slot = gCaseIndex[upper ? 1 : 0][mask & 15];
  if (!slot) {
    auto index = std::make_unique<CaseIndex>();
    index->fill(0);
    // Records are scanned in order and only empty entries are written, so when records share a key
    // the first one wins.
    for (Integer n = 1; n <= QZT_CASE_RECORDS; ++n) {
      const TQZTCaseRecord& r = kCaseTable[n - 1];
      if ((r.Status & mask) == 0) continue;
      // Upper-casing looks a record up by Mapping1 and yields Code; lower-casing looks it up by
      // Code and yields Mapping1.
      Word key = upper ? r.Mapping1 : r.Code;
      if ((*index)[key] == 0) (*index)[key] = static_cast<uint16_t>(n);
    }
    slot = std::move(index);
  }
  return *slot;
}

// The admitted record for c, or nullptr.
const TQZTCaseRecord* CaseLookup(WideChar c, bool upper, Integer mask) {
  // Entry 0 means no record, which is why record numbers start at 1.
  uint16_t n = CaseIndexOf(upper, mask)[c];
  if (n == 0) return nullptr;
  const TQZTCaseRecord& r = kCaseTable[n - 1];
  return (r.Status & mask) != 0 ? &r : nullptr;
}

// Trace of U+00E9: two bytes. buf[1] = (0xE9|0x80)&0xBF = 0xA9, then ch becomes 3 and buf[0] =
// 3|0xC0 = 0xC3, giving C3 A9.
void AppendUtf8(RawByteString& dest, uint32_t ch) {
  // The code point is not checked here; a lone surrogate passed on by lenient conversion is
  // written as three bytes.
  int bytes = ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
  char buf[4];
  for (int k = bytes - 1; k > 0; --k) {
    buf[k] = static_cast<char>((ch | 0x80) & 0xBF);
    ch >>= 6;
  }
  buf[0] = static_cast<char>(ch | kFirstByteMark[bytes]);
  dest.append(buf, static_cast<size_t>(bytes));
}

}  // namespace

const TQZTCaseRecord& QZTCaseRecord(Integer n) {
  KESTRANE_ASSERT(n >= 1 && n <= QZT_CASE_RECORDS);
  return kCaseTable[n - 1];
}

// Continuation bytes 0x80..0xBF also give 0; QZTUTF8ToWide then treats them as one-byte sequences,
// which QZTIsLegalUTF8 rejects. Lead 0xE2 gives 2.
Integer QZTUTF8TrailBytes(Byte lead) {
  if (lead < 0xC0) return 0;
  if (lead < 0xE0) return 1;
  if (lead < 0xF0) return 2;
  if (lead < 0xF8) return 3;
  if (lead < 0xFC) return 4;
  return 5;
}

TQZTConversionResult QZTWideToUTF8(std::u16string_view source, RawByteString& dest, TQZTConversionFlags mode,
                                   bool addMark) {
  dest.clear();
  TQZTConversionResult result = crConversionOK;
  size_t i = 0;
  while (i < source.size()) {
    uint32_t ch = source[i];
    // Trace of the pair D83D DE00: (0x3D << 10) + 0x200 + 0x10000 = 0x1F600, and i skips the low
    // half.
    if (ch >= kHighFirst && ch <= kHighLast) {
      if (i + 1 < source.size() && source[i + 1] >= kLowFirst && source[i + 1] <= kLowLast) {
        ch = ((ch - kHighFirst) << 10) + (source[i + 1] - kLowFirst) + 0x10000;
        ++i;
      } else if (mode == cfStrictConversion) {
        result = crSourceIllegal;
        break;
      }
    } else if (mode == cfStrictConversion && ch >= kLowFirst && ch <= kLowLast) {
      result = crSourceIllegal;
      break;
    }
    AppendUtf8(dest, ch);
    ++i;
  }
  // The mark is added even after a failed conversion, and it is not doubled when the source
  // already started with U+FEFF.
  if (addMark && dest.compare(0, 3, kUtf8Mark) != 0) dest.insert(0, kUtf8Mark);
  return result;
}

// Checks run from the last byte back to the lead. Trail bytes must be 0x80..0xBF. E0 needs a
// second byte of at least A0, F0 at least 90, and F4 at most 8F. Leads 80..C1 and above F4 fail,
// so E0 9F BF returns false.
bool QZTIsLegalUTF8(const Byte* sequence, Integer length) {
  if (length < 1 || length > 4) return false;
  Byte lead = sequence[0];
  if (length == 4 && (sequence[3] < 0x80 || sequence[3] > 0xBF)) return false;
  if (length >= 3 && (sequence[2] < 0x80 || sequence[2] > 0xBF)) return false;
  if (length >= 2) {
    Byte a = sequence[1];
    if (a < 0x80 || a > 0xBF) return false;
    if (lead == 0xE0 && a < 0xA0) return false;
    if (lead == 0xF0 && a < 0x90) return false;
    if (lead == 0xF4 && a > 0x8F) return false;
  }
  if (lead >= 0x80 && lead < 0xC2) return false;
  return lead <= 0xF4;
}

TQZTConversionResult QZTUTF8ToWide(std::string_view source, UnicodeString& dest, TQZTConversionFlags mode,
                                   bool addMark) {
  dest.clear();
  TQZTConversionResult result = crConversionOK;
  const auto* bytes = reinterpret_cast<const Byte*>(source.data());
  size_t i = 0;
  while (i < source.size()) {
    Integer extra = QZTUTF8TrailBytes(bytes[i]);
    // Trail bytes that would run past the end stop with crSourceExhausted: E2 82 at the end needs
    // two trail bytes but only one remains.
    if (static_cast<size_t>(extra) >= source.size() - i) {
      result = crSourceExhausted;
      break;
    }
    if (!QZTIsLegalUTF8(bytes + i, extra + 1)) {
      result = crSourceIllegal;
      break;
    }
    // Trace of C3 A9: 0xC3 << 6 = 0x30C0, plus 0xA9 = 0x3169, minus 0x3080 gives 0xE9.
    uint32_t ch = 0;
    for (Integer k = 0; k < extra; ++k) {
      ch += bytes[i + k];
      ch <<= 6;
    }
    ch += bytes[i + extra];
    ch -= kOffsetsFromUTF8[extra];
    if (ch <= 0xFFFF) {
      // Strict mode rejects any decoded value from D800 to DFFF.
      if (mode == cfStrictConversion && ch >= kHighFirst && ch <= kLowLast) {
        result = crSourceIllegal;
        break;
      }
      dest.push_back(static_cast<WideChar>(ch));
    } else if (ch <= kMaxCodePoint) {
      // Trace of 0x1F600: subtracting 0x10000 leaves 0xF600, which splits into high D800+0x3D =
      // D83D and low DC00+0x200 = DE00.
      ch -= 0x10000;
      dest.push_back(static_cast<WideChar>((ch >> 10) + kHighFirst));
      dest.push_back(static_cast<WideChar>((ch & 0x3FF) + kLowFirst));
    } else if (mode == cfStrictConversion) {
      result = crSourceIllegal;  // cannot pass the legality test; kept for safety
      break;
    } else {
      // Lenient mode writes U+FFFD in place of a value above U+10FFFF.
      dest.push_back(static_cast<WideChar>(kReplacementChar));
    }
    i += static_cast<size_t>(extra) + 1;
  }
  if (addMark && (dest.empty() || dest[0] != kUtf16Mark)) dest.insert(dest.begin(), kUtf16Mark);
  return result;
}

void QZTUTF8OrAnsiToWide(std::string_view source, UnicodeString& dest) {
  // Only bytes starting with the UTF-8 mark are decoded as UTF-8; all other bytes are converted as
  // ANSI.
  if (source.substr(0, 3) != std::string_view(kUtf8Mark, 3)) {
    dest = AnsiToString(source);
    return;
  }
  // A truncated final sequence (code 1) is dropped; only illegal text falls back.
  if (QZTUTF8ToWide(source, dest, cfStrictConversion, false) == crSourceIllegal) {
    dest = AnsiToString(source);
    return;
  }
  // The mark decodes to U+FEFF and is removed here; when it is the only character, it is kept.
  if (dest.size() > 1 && dest[0] == kUtf16Mark) dest.erase(0, 1);
}

// Works on a copy; the loop index moves past units it inserts.
UnicodeString QZTWideCaseMap(std::u16string_view s, bool upper, Integer mask) {
  UnicodeString r(s);
  auto at = [&r](size_t k) -> WideChar { return k < r.size() ? r[k] : WideChar(0); };
  for (size_t i = 0; i < r.size(); ++i) {
    const TQZTCaseRecord* rec = CaseLookup(r[i], upper, mask);
    if (!rec) continue;
    if (upper) {
      // Upper-casing matches only when the units from i on equal the record's non-zero
      // Mapping1..Mapping3 in order. The matched run then collapses into the single unit Code; two
      // matched mappings erase one unit.
      const Word maps[3] = {rec->Mapping1, rec->Mapping2, rec->Mapping3};
      size_t n = 0;
      bool match = true;
      for (Word m : maps) {
        if (m == 0) break;
        if (at(i + n) != m) {
          match = false;
          break;
        }
        ++n;
      }
      if (match && n > 0) {
        r.erase(i + 1, n - 1);
        r[i] = rec->Code;
      }
    } else if (r[i] == rec->Code) {
      // Lower-casing replaces Code with Mapping1 and inserts any non-zero Mapping2 and Mapping3
      // after it. Each ++i steps past an inserted unit, so it is not mapped again.
      r[i] = rec->Mapping1;
      for (Word m : {rec->Mapping2, rec->Mapping3}) {
        if (m == 0) continue;
        r.insert(r.begin() + static_cast<std::ptrdiff_t>(++i), m);
      }
    }
  }
  return r;
}

// Maps one unit only, using the full QZT_CASE_MASK. When lower-casing, only Mapping1 is returned
// and any further mappings are dropped.
WideChar QZTWideCharCaseMap(WideChar c, bool upper) {
  const TQZTCaseRecord* rec = CaseLookup(c, upper, QZT_CASE_MASK);
  if (!rec) return c;
  if (upper) return rec->Mapping1 == c ? rec->Code : c;
  return rec->Code == c ? rec->Mapping1 : c;
}

WideChar QZTWideUpCase(WideChar c) { return QZTWideCharCaseMap(c, true); }

UnicodeString QZTWideUpperCase(std::u16string_view s) {
  if (s.empty()) return UnicodeString();
  return QZTWideCaseMap(s, true, QZT_CASE_MASK);
}

// Compares like zero-terminated strings: a U+0000 ends the comparison, and the end of the shorter
// string counts as 0. For "ab" against "abc", the loop stops at i = 2 with 0 < 'c', giving -1.
Integer QZTWideCompare(std::u16string_view a, std::u16string_view b) {
  size_t i = 0;
  auto at = [](std::u16string_view s, size_t k) -> WideChar { return k < s.size() ? s[k] : WideChar(0); };
  while (at(a, i) != 0 && at(a, i) == at(b, i)) ++i;
  WideChar x = at(a, i), y = at(b, i);
  return x < y ? -1 : x > y ? 1 : 0;
}

bool QZTWideSameText(std::u16string_view a, std::u16string_view b) {
  return QZTWideCompare(QZTWideUpperCase(a), QZTWideUpperCase(b)) == 0;
}

// A count of zero or less writes nothing; the buffer must hold count units.
void QZTFillWideChar(WideChar* buffer, Integer count, WideChar c) {
  for (Integer k = 0; k < count; ++k) buffer[k] = c;
}

// Always returns True.
bool QZTIsWinNT() { return true; }

}  // namespace kestrane

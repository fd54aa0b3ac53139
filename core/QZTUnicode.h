#pragma once
// UTF-16 <-> UTF-8 conversion with explicit result codes, decoding of 8-bit
// text that may carry a UTF-8 mark, and case mapping through the library's own
// case table so that results never depend on the system locale.

#include <string_view>

#include "core/QZTTypes.h"

namespace kestrane {

// Result code of the conversions. Nothing else is ever returned.
enum TQZTConversionResult : Byte {
  crConversionOK = 0,
  crSourceExhausted = 1,  // the input ends inside a multi-byte sequence
  crSourceIllegal = 3,
};

enum TQZTConversionFlags : Byte { cfStrictConversion = 0, cfLenientConversion = 1 };

// Status bits of a case-table record.
enum : Word { QZT_CASE_C = 1, QZT_CASE_S = 2, QZT_CASE_F = 4, QZT_CASE_I = 8 };
// The mask the library always maps with: C, S and I rows, never F.
constexpr Integer QZT_CASE_MASK = QZT_CASE_C | QZT_CASE_S | QZT_CASE_I;

struct TQZTCaseRecord {
  Word Status;
  Word Code;
  Word Mapping1;
  Word Mapping2;
  Word Mapping3;
};
constexpr Integer QZT_CASE_RECORDS = 816;
// The record numbered n (1..QZT_CASE_RECORDS).
const TQZTCaseRecord& QZTCaseRecord(Integer n);

TQZTConversionResult QZTWideToUTF8(std::u16string_view source, RawByteString& dest, TQZTConversionFlags mode,
                                   bool addMark);
TQZTConversionResult QZTUTF8ToWide(std::string_view source, UnicodeString& dest, TQZTConversionFlags mode,
                                   bool addMark);
// Legality of one UTF-8 sequence of `length` bytes (1..4; any other length is illegal).
bool QZTIsLegalUTF8(const Byte* sequence, Integer length);
// 8-bit text: UTF-8 when it starts with the UTF-8 mark and decodes, else the ANSI code page.
void QZTUTF8OrAnsiToWide(std::string_view source, UnicodeString& dest);
Integer QZTUTF8TrailBytes(Byte lead);

UnicodeString QZTWideCaseMap(std::u16string_view s, bool upper, Integer mask);
WideChar QZTWideCharCaseMap(WideChar c, bool upper);
WideChar QZTWideUpCase(WideChar c);
UnicodeString QZTWideUpperCase(std::u16string_view s);
// -1, 0 or 1; a NUL code unit ends a string.
Integer QZTWideCompare(std::u16string_view a, std::u16string_view b);
bool QZTWideSameText(std::u16string_view a, std::u16string_view b);
void QZTFillWideChar(WideChar* buffer, Integer count, WideChar c);
// This platform always reports the NT family.
bool QZTIsWinNT();

}  // namespace kestrane

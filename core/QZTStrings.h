#pragma once
// Free string routines of the library: join and split with one separator
// character, trimming and blank tests, path backslashes, locale-independent
// case routines, a keyed byte scrambler, a printable 6-bit text encoding, and
// the text forms of fonts, points and rectangles that settings are kept in.

#include <cstring>
#include <string_view>
#include <vector>

#include "core/QZTTypes.h"

namespace kestrane {

class TStrings;
class TFont;

// Separator of the join, split and text-form routines.
constexpr WideChar QZTListSeparator = u',';

TQZTString QZTJoin(const std::vector<TQZTString>& AItems, WideChar ASeparator);
TQZTString QZTJoinInt(const std::vector<Integer>& AItems, WideChar ASeparator);
// Every separator ends a piece (possibly empty); the text after the last one
// is a piece unless it is empty. A missing list or an empty string: no-op.
void QZTSplit(const TQZTString& S, WideChar ASeparator, TStrings* AList);

bool QZTIsBlank(const TQZTString& S);  // empty or only U+0020
TQZTString QZTStringOfChar(Integer ACount, WideChar C);
TQZTString QZTTrim(const TQZTString& S);  // strips code units <= U+0020
TQZTString QZTIncludeTrailingBackslash(const TQZTString& APath);
TQZTString QZTExcludeTrailingBackslash(const TQZTString& APath);

TQZTString QZTUpperCase(const TQZTString& S);
WideChar QZTUpCase(WideChar C);
bool QZTSameText(const TQZTString& S1, const TQZTString& S2);
// Equal code units, compared as memory: a string view's own comparison goes
// one character at a time, too slow where names are compared for every node.
inline bool QZTSameChars(std::u16string_view A, std::u16string_view B) {
  return A.size() == B.size() && (A.empty() || std::memcmp(A.data(), B.data(), A.size() * sizeof(char16_t)) == 0);
}

// Byte-wise over the ANSI bytes of S; keeps the length. Unscrambling with the
// same key restores the text.
TQZTString QZTScrambleString(const TQZTString& S, Word AKey);
TQZTString QZTUnscrambleString(const TQZTString& S, Word AKey);

// "<byte count>:" and four characters "0".."o" per three ANSI bytes.
TQZTString QZTEncodeText(const TQZTString& S);
// Raises EConvertError when the count before ":" is not an integer (or there
// is no ":"). Only whole groups of four characters are decoded.
TQZTString QZTDecodeText(const TQZTString& S);

// name,size,colour,bold,italic,underline,strikeout
TQZTString QZTFontToStr(const TFont* AFont);
// Changes the font only when S has exactly seven items; a bad colour or style
// item raises EConvertError with the items before it already applied.
void QZTStrToFont(const TQZTString& S, TFont* AFont);
TQZTString QZTPointToStr(const TPoint& APoint);
TPoint QZTStrToPoint(const TQZTString& S);
TQZTString QZTRectToStr(const TRect& ARect);
TRect QZTStrToRect(const TQZTString& S);

}  // namespace kestrane

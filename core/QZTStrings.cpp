/*
 * Provides free string routines: joining and splitting on one separator character, trimming and
 * blank tests, backslash handling, and case routines handed on to the Unicode unit. It also has a
 * keyed byte scrambler and a printable 6-bit encoding, both working on the ANSI bytes of the text.
 * Fonts, points and rectangles are written with QZTJoin or QZTJoinInt using QZTListSeparator and
 * read back with QZTSplit. A font name containing a comma therefore yields more than seven items,
 * and reading ignores it.
 */
#include "core/QZTStrings.h"

#include <algorithm>

#include "core/QZTUnicode.h"
#include "platform/gfx/Graphics.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"

namespace kestrane {

// The separator goes only between items: {"a","b","c"} with ',' gives "a,b,c", and an empty vector
// gives "".
TQZTString QZTJoin(const std::vector<TQZTString>& AItems, WideChar ASeparator) {
  TQZTString result;
  for (size_t i = 0; i < AItems.size(); ++i) {
    if (i > 0) result += ASeparator;
    result += AItems[i];
  }
  return result;
}

TQZTString QZTJoinInt(const std::vector<Integer>& AItems, WideChar ASeparator) {
  std::vector<TQZTString> items;
  items.reserve(AItems.size());
  for (Integer v : AItems) items.push_back(IntToStr(v));
  return QZTJoin(items, ASeparator);
}

// Trace of "a,,b,": the pieces are "a", "" and "b", and after the final comma start equals the
// size, so nothing more is added. An empty S returns before Clear, so the list keeps its old
// contents.
void QZTSplit(const TQZTString& S, WideChar ASeparator, TStrings* AList) {
  if (!AList || S.empty()) return;
  AList->Clear();
  size_t start = 0;
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] == ASeparator) {
      AList->Add(S.substr(start, i - start));
      start = i + 1;
    }
  }
  if (start < S.size()) AList->Add(S.substr(start));
}

// The empty string counts as blank; tabs and other characters do not.
bool QZTIsBlank(const TQZTString& S) {
  for (WideChar c : S)
    if (c != u' ') return false;
  return true;
}

// A count of zero or less gives the empty string.
TQZTString QZTStringOfChar(Integer ACount, WideChar C) {
  return ACount < 1 ? TQZTString() : TQZTString(static_cast<size_t>(ACount), C);
}

// Every code unit up to U+0020, including tab, CR and LF, is stripped from both ends; an all-space
// string gives "".
TQZTString QZTTrim(const TQZTString& S) {
  size_t first = 0, last = S.size();
  while (first < last && S[first] <= u' ') ++first;
  while (last > first && S[last - 1] <= u' ') --last;
  return S.substr(first, last - first);
}

// A blank path always gets a backslash appended, so "" becomes "\". "C:\" stays as it is, and "C:"
// becomes "C:\".
TQZTString QZTIncludeTrailingBackslash(const TQZTString& APath) {
  if (!QZTIsBlank(APath) && APath.back() == u'\\') return APath;
  return APath + u'\\';
}

// Only one trailing backslash is removed; a blank path is returned unchanged.
TQZTString QZTExcludeTrailingBackslash(const TQZTString& APath) {
  if (!QZTIsBlank(APath) && APath.back() == u'\\') return APath.substr(0, APath.size() - 1);
  return APath;
}

TQZTString QZTUpperCase(const TQZTString& S) { return QZTWideUpperCase(S); }

WideChar QZTUpCase(WideChar C) { return QZTWideUpCase(C); }

bool QZTSameText(const TQZTString& S1, const TQZTString& S2) { return QZTWideSameText(S1, S2); }

namespace {

// The key always advances with the scrambled byte, in both directions.
TQZTString Scramble(const TQZTString& S, Word AKey, bool AUnscramble) {
  RawByteString bytes = StringToAnsi(S);
  uint32_t key = AKey;
  for (char& ch : bytes) {
    auto in = static_cast<Byte>(ch);
    // The byte is XOR-ed with the key's high byte; applying the same XOR again restores it.
    auto out = static_cast<Byte>(in ^ (key >> 8));
    Byte scrambled = AUnscramble ? in : out;
    // The mask keeps the key to 16 bits, so key >> 8 always fits in a byte.
    key = ((scrambled + key) * 52845u + 22719u) & 0xFFFFu;
    ch = static_cast<char>(out);
  }
  return AnsiToString(bytes);
}

}  // namespace

TQZTString QZTScrambleString(const TQZTString& S, Word AKey) { return Scramble(S, AKey, false); }

TQZTString QZTUnscrambleString(const TQZTString& S, Word AKey) { return Scramble(S, AKey, true); }

// Trace of "A": bytes 65,32,32 form 0x412020, which splits into 6-bit values 16,18,0,32. These
// become "@B0P", giving "1:@B0P".
TQZTString QZTEncodeText(const TQZTString& S) {
  RawByteString bytes = StringToAnsi(S);
  TQZTString result = IntToStr(static_cast<Integer>(bytes.size())) + u":";
  // The bytes are padded with spaces to a multiple of three: one byte gets two spaces, three bytes
  // get none, four bytes get two.
  if (bytes.empty())
    bytes.assign("\x20\x20\x00", 3);  // the one group of an empty input
  else
    bytes.append(2 - (bytes.size() - 1) % 3, ' ');
  // Each 24-bit group gives four 6-bit values offset by 48, so the characters run from "0" (48) to
  // "o" (111).
  for (size_t i = 0; i + 2 < bytes.size(); i += 3) {
    uint32_t v = (uint32_t(Byte(bytes[i])) << 16) | (uint32_t(Byte(bytes[i + 1])) << 8) | Byte(bytes[i + 2]);
    result += WideChar(48 + (v >> 18));
    result += WideChar(48 + ((v >> 12) & 63));
    result += WideChar(48 + ((v >> 6) & 63));
    result += WideChar(48 + (v & 63));
  }
  return result;
}

// Trace of "1:@B0P": the count is 1, the group rebuilds 0x412020 as bytes 0x41, 0x20, 0x20, and
// the result is cut to one byte, "A". This is how the count removes the padding.
TQZTString QZTDecodeText(const TQZTString& S) {
  RawByteString bytes = StringToAnsi(S);
  size_t colon = bytes.find(':');
  // No ":" leaves no count to read, which is a conversion error.
  Integer count = StrToInt(colon == RawByteString::npos ? TQZTString() : S.substr(0, colon));
  size_t start = colon == RawByteString::npos ? 0 : colon + 1;
  RawByteString out;
  // A trailing part shorter than four characters is not decoded.
  for (size_t i = start; i + 3 < bytes.size() && out.size() < static_cast<size_t>(std::max(count, 0)); i += 4) {
    // Characters are not validated; the arithmetic wraps like 32-bit integers.
    uint32_t v = ((uint32_t(Byte(bytes[i])) - 48u) << 18) + ((uint32_t(Byte(bytes[i + 1])) - 48u) << 12) +
                 ((uint32_t(Byte(bytes[i + 2])) - 48u) << 6) + (uint32_t(Byte(bytes[i + 3])) - 48u);
    out += static_cast<char>(v >> 16);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
  }
  // A negative count gives an empty result.
  if (count < 0) count = 0;
  if (out.size() > static_cast<size_t>(count)) out.resize(static_cast<size_t>(count));
  return AnsiToString(out);
}

// Each style flag is written as "1" or "0"; QZTStrToFont reads these back with StrToInt.
TQZTString QZTFontToStr(const TFont* AFont) {
  auto flag = [AFont](TFontStyle s) { return TQZTString(AFont->Style().Contains(s) ? u"1" : u"0"); };
  return QZTJoin({AFont->Name(), IntToStr(AFont->Size()), ColorToString(AFont->Color()), flag(fsBold), flag(fsItalic),
                  flag(fsUnderline), flag(fsStrikeOut)},
                 QZTListSeparator);
}

void QZTStrToFont(const TQZTString& S, TFont* AFont) {
  TStringList items;
  QZTSplit(S, QZTListSeparator, &items);
  // Any other item count leaves the font untouched, for example when the name contains the
  // separator.
  if (items.Count() != 7) return;
  AFont->SetName(items[0]);
  // A size that is not a number falls back to 10 instead of raising.
  AFont->SetSize(StrToIntDef(items[1], 10));
  AFont->SetColor(StringToColor(items[2]));
  // The style is reset first, so only the flags set in S remain. Each flag whose low byte is
  // non-zero adds its style.
  AFont->SetStyle(TFontStyles());
  const TFontStyle styles[4] = {fsBold, fsItalic, fsUnderline, fsStrikeOut};
  for (Integer i = 0; i < 4; ++i) {
    if ((StrToInt(items[3 + i]) & 0xFF) == 0) continue;
    TFontStyles style = AFont->Style();
    style.Include(styles[i]);
    AFont->SetStyle(style);
  }
}

TQZTString QZTPointToStr(const TPoint& APoint) { return IntToStr(APoint.X) + QZTListSeparator + IntToStr(APoint.Y); }

// If the separator is missing or is the last character, the point stays as constructed. Each part
// is trimmed, and a non-numeric part becomes 0.
TPoint QZTStrToPoint(const TQZTString& S) {
  TPoint result;
  size_t p = S.find(QZTListSeparator);
  if (p != TQZTString::npos && p + 1 < S.size()) {
    result.X = StrToIntDef(QZTTrim(S.substr(0, p)), 0);
    result.Y = StrToIntDef(QZTTrim(S.substr(p + 1)), 0);
  }
  return result;
}

TQZTString QZTRectToStr(const TRect& ARect) {
  return QZTJoinInt({ARect.Left, ARect.Top, ARect.Right, ARect.Bottom}, QZTListSeparator);
}

// Exactly four items are required, otherwise an empty TRect is returned; each non-numeric item
// becomes 0.
TRect QZTStrToRect(const TQZTString& S) {
  TStringList items;
  QZTSplit(S, QZTListSeparator, &items);
  if (items.Count() != 4) return TRect();
  return TRect{StrToIntDef(items[0], 0), StrToIntDef(items[1], 0), StrToIntDef(items[2], 0), StrToIntDef(items[3], 0)};
}

}  // namespace kestrane

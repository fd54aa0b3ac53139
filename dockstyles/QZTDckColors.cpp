/*
 * Turns colour texts into values and evaluates them at paint time. A plain "$hex" text is read
 * directly. Any other text goes through a tokenizer and a recursive compiler into prefix byte
 * code, which Eval walks against the installed theme seam on each GetColor. Identifiers are
 * resolved through one process-wide hash table that is filled on first use. A thread-local memo,
 * created by the outermost TQZTColorParseScope, lets repeated texts share one compiled value. A
 * process-wide pending stack carries a parsed value from BeginSetProp to PropSetter.
 */
#include "dockstyles/QZTDckColors.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>

#include "core/QZTHashTable.h"
#include "core/QZTStrings.h"
#include "platform/rtl/SysUtils.h"

namespace kestrane {

// --- Theme seam --------------------------------------------------------------------

bool TQZTThemeColors::Enabled() const { return StyleServices()->Enabled(); }
bool TQZTThemeColors::IsCustomStyleActive() const { return TStyleManager::IsCustomStyleActive(); }
UnicodeString TQZTThemeColors::Name() const { return StyleServices()->Name(); }
TColor TQZTThemeColors::GetStyleColor(TStyleColor C) const { return StyleServices()->GetStyleColor(C); }
TColor TQZTThemeColors::GetStyleFontColor(TStyleFont C) const { return StyleServices()->GetStyleFontColor(C); }
bool TQZTThemeColors::GetElementColor(TThemedElement AElement, Integer APart, TElementColor C, TColor& AColor) const {
  return StyleServices()->GetElementColor(TCustomStyleServices::GetElementDetails(AElement, APart), C, AColor);
}

namespace {
TQZTThemeColors gDefaultTheme;
TQZTThemeColors* gTheme = &gDefaultTheme;
}  // namespace

TQZTThemeColors* ActiveThemeColors() { return gTheme; }
// A null argument falls back to the built-in default, so ActiveThemeColors never returns null. The
// caller keeps ownership of any theme it installs.
void SetActiveThemeColors(TQZTThemeColors* ATheme) { gTheme = ATheme ? ATheme : &gDefaultTheme; }

// --- Known identifiers --------------------------------------------------------------

namespace {

// Each kind selects the opcode the compiler emits for that identifier. kikElemPart is only valid
// as the argument of an element colour.
enum TKnownIdentKind : Byte {
  kikStyleColor,
  kikFontColor,
  kikElemPart,
  kikElemColor,
  kikHighlight,
  kikShadow,
  kikBlend,
  kikAccent,
  kikAccText
};

// How Value is read depends on Kind: the style colour, font colour or element colour ordinal, or
// for kikElemPart the element ordinal, with the part ordinal in Part.
struct TKnownIdent {
  TQZTString Key;
  TKnownIdentKind Kind = kikAccent;
  Byte Value = 0;    // style colour, font colour, element colour or element
  Integer Part = 0;  // kikElemPart
};

class TKnownIdentItem : public TObject {
  KESTRANE_CLASS(TKnownIdentItem, TObject)

 public:
  TKnownIdentItem() = default;
  TKnownIdent Value;
};

// A hash of the text's code units, eight bytes a step.
uint64_t TextHash(std::u16string_view S) {
  const char* p = reinterpret_cast<const char*>(S.data());
  size_t n = S.size() * sizeof(char16_t);
  // The byte length seeds the hash because the last partial word is zero-padded. Without it, a
  // text and the same text with a trailing zero code unit would hash alike.
  uint64_t h = uint64_t(n) * 0x9E3779B97F4A7C15ull;
  auto mix = [&h](uint64_t w) {
    h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  };
  // A 5-character text is 10 bytes: one full word is mixed here, and the remaining 2 bytes go
  // through the padded tail below.
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    mix(w);
  }
  if (n > 0) {
    uint64_t w = 0;
    std::memcpy(&w, p, n);
    mix(w);
  }
  return h ^ (h >> 29);
}

// The table's string hash keeps only the last few characters in the bucket
// index, and the element part names share their endings ("...Normal",
// "...Hot"): their chains grow long. TextHash spreads them over the buckets.
Integer KeyHash(std::u16string_view AKey) { return static_cast<Integer>(TextHash(AKey)); }

// Keys are the lower-case identifiers, passed as string views.
class TKnownIdentTraitsMeta : public TQZTHashTableTraitsMeta {
 public:
  using TQZTHashTableTraitsMeta::TQZTHashTableTraitsMeta;
  // MakeHashI and MakeHashK must both go through KeyHash, or an added item and a lookup of the
  // same text would land in different buckets.
  Integer MakeHashI(TObject* AItem) const override { return KeyHash(static_cast<TKnownIdentItem*>(AItem)->Value.Key); }
  Integer MakeHashK(const void* AKey) const override { return KeyHash(*static_cast<const std::u16string_view*>(AKey)); }
  bool Compare(const void* AKey, TObject* AItem) const override {
    // An exact match. Keys are stored lower-cased and FindIdent lower-cases the name it looks up,
    // so matching ignores ASCII case.
    return *static_cast<const std::u16string_view*>(AKey) == static_cast<TKnownIdentItem*>(AItem)->Value.Key;
  }
};

class TKnownIdentTraits : public TQZTHashTableTraits {
  KESTRANE_CLASS_META(TKnownIdentTraits, TQZTHashTableTraits, TKnownIdentTraitsMeta)
};

// Only ASCII A–Z is folded. Every other code unit is kept as it is, matching the folding in
// FindIdent.
TQZTString LowerAscii(std::u16string_view S) {
  TQZTString r(S);
  for (auto& c : r)
    if (c >= u'A' && c <= u'Z') c = static_cast<WideChar>(c + 32);
  return r;
}

// No key is longer (checked as the table fills): a lookup lower-cases a
// name on the stack, and a longer name is not in the table.
constexpr size_t kMaxIdentLength = 64;

// Filled on first use (the process-wide table is owned by this static).
TQZTHashTable& KnownIdents() {
  static TQZTHashTable table(TKnownIdentTraits::StaticClass(), true);
  static bool filled = false;
  if (!filled) {
    // The flag is set before filling starts, so the table is filled at most once.
    filled = true;
    auto add = [](const TQZTString& AKey, TKnownIdentKind AKind, Byte AValue, Integer APart) {
      auto item = std::make_unique<TKnownIdentItem>();
      item->Value.Key = LowerAscii(AKey);
      KESTRANE_ASSERT(item->Value.Key.size() <= kMaxIdentLength);
      item->Value.Kind = AKind;
      item->Value.Value = AValue;
      item->Value.Part = APart;
      // If Add does not take the item, the unique_ptr frees it here.
      if (table.Add(item.get())) item.release();  // the table owns it now
    };
    add(u"highlight", kikHighlight, 0, 0);
    add(u"shadow", kikShadow, 0, 0);
    add(u"blend", kikBlend, 0, 0);
    add(u"accent", kikAccent, 0, 0);
    add(u"accenttext", kikAccText, 0, 0);
    // The platform's value names, in ordinal order.
    const auto& styleColors = TypeInfo<TStyleColor>()->EnumNames;
    for (size_t i = 0; i < styleColors.size(); ++i) add(styleColors[i], kikStyleColor, Byte(i), 0);
    const auto& styleFonts = TypeInfo<TStyleFont>()->EnumNames;
    for (size_t i = 0; i < styleFonts.size(); ++i) add(styleFonts[i], kikFontColor, Byte(i), 0);
    const auto& elemColors = TypeInfo<TElementColor>()->EnumNames;
    // The first two characters of each element colour name are dropped, so the identifier is the
    // name without that prefix.
    for (size_t i = 0; i < elemColors.size(); ++i) add(elemColors[i].substr(2), kikElemColor, Byte(i), 0);
    for (Integer e = 0; e < ThemedElementCount; ++e) {
      const auto& parts = ThemedPartTypeInfo(TThemedElement(e))->EnumNames;
      // Element parts are stored with the element ordinal in Value and the part ordinal in Part,
      // for opcode 4.
      for (size_t p = 0; p < parts.size(); ++p) add(parts[p], kikElemPart, Byte(e), Integer(p));
    }
  }
  return table;
}

const TKnownIdent* FindIdent(std::u16string_view AName) {
  // A name longer than every key cannot match. Returning early also keeps the copy inside the
  // fixed stack buffer.
  if (AName.size() > kMaxIdentLength) return nullptr;
  WideChar lower[kMaxIdentLength];
  for (size_t i = 0; i < AName.size(); ++i) {
    const WideChar c = AName[i];
    lower[i] = c >= u'A' && c <= u'Z' ? static_cast<WideChar>(c + 32) : c;
  }
  const std::u16string_view key(lower, AName.size());
  auto* item = static_cast<TKnownIdentItem*>(KnownIdents().Find(&key));
  return item ? &item->Value : nullptr;
}

}  // namespace

// --- Compiler ------------------------------------------------------------------------

enum TColorToken { ctIdent, ctNumber, ctOpen, ctClose, ctComma, ctEnd };

// A recursive-descent compiler that appends prefix byte code to the caller's vector. The opcode
// comes first, then its operands in the order Eval reads them, with integers as four little-endian
// bytes.
class TQZTColorCompiler {
 public:
  TQZTColorCompiler(std::u16string_view S, std::vector<Byte>& ACode) : FText(S), FCode(ACode) {}

  // Accepted forms are: a number; a plain colour name; a style or font colour; ElemColor(Part);
  // Highlight(x[, n]); Shadow(x[, n]); Blend(x, y, n); Accent; and AccentText.
  void Compile(Integer ADepth) {
    // Depth bounds the recursion on nested Highlight/Shadow/Blend.
    if (ADepth > QZTColorMaxDepth) Error();
    TColorToken t = Next();
    if (t == ctNumber) {
      Emit(1);
      EmitInt(FInt);
      return;
    }
    if (t != ctIdent) Error();
    const TKnownIdent* k = FindIdent(FIdent);
    // A name that is not in the table is tried as a platform colour name through IdentToColor and
    // becomes a literal (opcode 1). Names that neither source knows are a syntax error.
    if (!k) {
      TColor c;
      if (!IdentToColor(FIdent, c)) Error();
      Emit(1);
      EmitInt(c);
      return;
    }
    switch (k->Kind) {
      case kikStyleColor:
        Emit(2);
        Emit(k->Value);
        break;
      case kikFontColor:
        Emit(3);
        Emit(k->Value);
        break;
      // The syntax is ElementColorName(PartName). The bytes are emitted as 4, element, part as an
      // int, then element colour, which is the order Eval reads them in.
      case kikElemColor: {
        Byte ec = k->Value;
        Require(ctOpen);
        if (Next() != ctIdent) Error();
        const TKnownIdent* part = FindIdent(FIdent);
        if (!part || part->Kind != kikElemPart) Error();
        Require(ctClose);
        Emit(4);
        Emit(part->Value);
        EmitInt(part->Part);
        Emit(ec);
        break;
      }
      // The opcode is emitted before the operand is compiled, so the operand's code follows it.
      // Example: "Highlight(scWindow)" gives 5, 2, the colour ordinal, then 10 as four bytes,
      // seven bytes in all.
      case kikHighlight:
      case kikShadow: {
        Emit(k->Kind == kikHighlight ? 5 : 6);
        Require(ctOpen);
        Compile(ADepth + 1);
        // The amount used when no second argument is given.
        Integer n = 10;
        TColorToken t2 = Next();
        if (t2 == ctComma) {
          Require(ctNumber);
          n = FInt;
          Require(ctClose);
        } else if (t2 != ctClose) {
          Error();
        }
        EmitInt(n);
        break;
      }
      // Blend has no default: both colours and the percentage are required.
      case kikBlend:
        Emit(7);
        Require(ctOpen);
        Compile(ADepth + 1);
        Require(ctComma);
        Compile(ADepth + 1);
        Require(ctComma);
        Require(ctNumber);
        {
          Integer n = FInt;
          Require(ctClose);
          EmitInt(n);
        }
        break;
      case kikAccent:
        Emit(8);
        break;
      case kikAccText:
        Emit(9);
        break;
      // A bare part name is not a colour.
      case kikElemPart:
        Error();
    }
  }

  void Require(TColorToken AToken) {
    if (Next() != AToken) Error();
  }

  [[noreturn]] static void Error() { throw EQZTColor(u"Invalid color syntax"); }

 private:
  WideChar Peek() const { return FPos < FText.size() ? FText[FPos] : WideChar(0); }

  // Code units 1 to 32 are skipped as white space. The zero that Peek returns past the end is not
  // skipped, so it becomes ctEnd.
  TColorToken Next() {
    while (Peek() >= 1 && Peek() <= 32) ++FPos;
    WideChar c = Peek();
    auto digit = [](WideChar ch) { return ch >= u'0' && ch <= u'9'; };
    if (c == 0) return ctEnd;
    if (c == u',') return ++FPos, ctComma;
    if (c == u'(') return ++FPos, ctOpen;
    if (c == u')') return ++FPos, ctClose;
    // A "-" must be followed by at least one digit. StrToInt raises its own EConvertError on a
    // value it cannot convert.
    if (c == u'-' || digit(c)) {
      size_t start = FPos;
      if (c == u'-') ++FPos;
      size_t digits = FPos;
      while (digit(Peek())) ++FPos;
      if (FPos == digits) Error();
      FInt = StrToInt(FText.substr(start, FPos - start));
      return ctNumber;
    }
    if (c == u'$') {
      size_t start = FPos++;
      auto hex = [](WideChar ch) {
        return (ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'F') || (ch >= u'a' && ch <= u'f');
      };
      while (hex(Peek())) ++FPos;
      FInt = StrToInt(FText.substr(start, FPos - start));
      return ctNumber;
    }
    // An identifier starts with an ASCII letter and continues with letters or digits, so
    // "clWhite2" is one token.
    auto letter = [](WideChar ch) { return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z'); };
    if (letter(c)) {
      size_t start = FPos;
      while (letter(Peek()) || digit(Peek())) ++FPos;
      FIdent = FText.substr(start, FPos - start);
      return ctIdent;
    }
    // Any other character is a syntax error.
    Error();
  }

  void Emit(Byte B) { FCode.push_back(B); }
  // The value is cast to Cardinal first, so a negative number keeps its bit pattern: -1 is emitted
  // as FF FF FF FF.
  void EmitInt(Integer V) {
    auto u = static_cast<Cardinal>(V);
    for (int i = 0; i < 4; ++i) FCode.push_back(Byte(u >> (8 * i)));
  }

  // A text with an embedded zero ends there, like the terminating zero.
  std::u16string_view FText;
  std::vector<Byte>& FCode;
  size_t FPos = 0;
  Integer FInt = 0;
  std::u16string_view FIdent;
};

// --- Evaluator -------------------------------------------------------------------------

namespace {

// Reads back what EmitInt wrote. A read past the end fails the assertion, and GetColor turns that
// failure into clNone.
Integer ReadInt(const std::vector<Byte>& ACode, size_t& APos) {
  KESTRANE_ASSERT(APos + 4 <= ACode.size());
  Cardinal v = Cardinal(ACode[APos]) | Cardinal(ACode[APos + 1]) << 8 | Cardinal(ACode[APos + 2]) << 16 |
               Cardinal(ACode[APos + 3]) << 24;
  APos += 4;
  return static_cast<Integer>(v);
}

Byte ReadByte(const std::vector<Byte>& ACode, size_t& APos) {
  KESTRANE_ASSERT(APos < ACode.size());
  return ACode[APos++];
}

// Reads one opcode and recurses into nested operands, leaving APos just after the whole expression
// so that a caller can read the operands that follow it.
TColor Eval(const std::vector<Byte>& ACode, size_t& APos) {
  const TQZTThemeColors* theme = ActiveThemeColors();
  switch (ReadByte(ACode, APos)) {
    case 1:
      return ReadInt(ACode, APos);
    case 2: {
      Byte c = ReadByte(ACode, APos);
      KESTRANE_ASSERT(c < StyleColorCount);
      return theme->GetStyleColor(TStyleColor(c));
    }
    case 3: {
      Byte c = ReadByte(ACode, APos);
      KESTRANE_ASSERT(c < StyleFontCount);
      return theme->GetStyleFontColor(TStyleFont(c));
    }
    case 4: {
      Byte e = ReadByte(ACode, APos);
      Integer part = ReadInt(ACode, APos);
      Byte ec = ReadByte(ACode, APos);
      KESTRANE_ASSERT(e < ThemedElementCount && ec < ElementColorCount);
      TColor c;
      // If the theme has no such colour for the part, the value 255 is used.
      if (!theme->GetElementColor(TThemedElement(e), part, TElementColor(ec), c)) c = 255;
      return c;
    }
    case 5:
    case 6: {
      // ReadByte has already consumed the opcode, so it is read again from the previous position
      // to tell Highlight from Shadow.
      bool hi = ACode[APos - 1] == 5;
      TColor c = Eval(ACode, APos);
      Integer n = ReadInt(ACode, APos);
      return hi ? HighlightColor(c, n) : ShadowColor(c, n);
    }
    case 7: {
      TColor a = Eval(ACode, APos);
      TColor b = Eval(ACode, APos);
      Integer n = ReadInt(ACode, APos);
      return BlendColors(a, b, n);
    }
    case 8:
      return GetAccentColor();
    case 9:
      return GetAccentTextColor();
    default:
      break;
  }
  // An unknown opcode evaluates to clNone.
  return clNone;
}

// Pending values of the set-property bracket, innermost last.
std::vector<TQZTColorVal>& PendingStack() {
  static std::vector<TQZTColorVal> stack;
  return stack;
}

}  // namespace

// Empty code gives 0. An EAssertionFailed raised during evaluation, from truncated or out-of-range
// code, gives clNone rather than propagating.
TColor TQZTColor::GetColor() {
  if (FByteCode.empty()) return 0;
  size_t pos = 0;
  try {
    return Eval(FByteCode, pos);
  } catch (const EAssertionFailed&) {
    return clNone;
  }
}

TQZTColorVal TQZTColor::Make(TColor C) {
  TQZTColorVal v;
  v.Simple = C;
  return v;
}

namespace {
// FByteCode is private and MakeCode is not a friend, so the code is written through the const
// accessor with a const_cast.
TQZTColorVal MakeCode(std::vector<Byte> ACode) {
  IPtr<TQZTColor> obj(new TQZTColor);
  const_cast<std::vector<Byte>&>(obj->ByteCode()) = std::move(ACode);
  TQZTColorVal v;
  v.Complex = obj.get();
  return v;
}
}  // namespace

TQZTColorVal TQZTColor::Make(TStyleColor C) { return MakeCode({2, Byte(C)}); }
TQZTColorVal TQZTColor::Make(TStyleFont C) { return MakeCode({3, Byte(C)}); }
TQZTColorVal TQZTColor::Make(TThemedElement AElem, Integer APart, TElementColor C) {
  auto p = static_cast<Cardinal>(APart);
  // The part is written little-endian, in the same layout EmitInt produces and ReadInt expects.
  return MakeCode({4, Byte(AElem), Byte(p), Byte(p >> 8), Byte(p >> 16), Byte(p >> 24), Byte(C)});
}

namespace {
// Texts remembered at most in one scope: descriptions come from outside.
constexpr size_t kMaxParsedTexts = 4096;
}  // namespace

// The compiled value of each text, looked up by the text as it stands (an
// attribute read in place): open addressing over the entries, each slot the
// entry's index + 1, at most half the slots in use. Equal hashes are told
// apart by the text.
struct TQZTColorParseScope::TMemo {
  struct TEntry {
    uint64_t Hash;
    UnicodeString Text;
    TQZTColorVal Value;
  };
  std::vector<TEntry> Entries;
  // The slot count starts at 64 and only doubles, so it stays a power of two and "& mask" works as
  // a modulo.
  std::vector<uint32_t> Slots = std::vector<uint32_t>(64, 0);

  // Uses linear probing. The search ends at the first empty slot, and one always exists because
  // Add keeps at most half the slots in use.
  const TQZTColorVal* Find(std::u16string_view S, uint64_t AHash) const {
    const size_t mask = Slots.size() - 1;
    for (size_t i = size_t(AHash) & mask;; i = (i + 1) & mask) {
      const uint32_t slot = Slots[i];
      if (slot == 0) return nullptr;
      const TEntry& e = Entries[slot - 1];
      if (e.Hash == AHash && QZTSameChars(e.Text, S)) return &e.Value;
    }
  }
  void Add(std::u16string_view S, uint64_t AHash, const TQZTColorVal& AValue) {
    // Past the limit, texts are still compiled but are no longer remembered.
    if (Entries.size() >= kMaxParsedTexts) return;
    // Example: with 32 entries in 64 slots, the 33rd would need 66 > 64 slots' worth of room, so
    // the table grows to 128 slots and every entry is placed again.
    if ((Entries.size() + 1) * 2 > Slots.size()) {
      Slots.assign(Slots.size() * 2, 0);
      for (size_t k = 0; k < Entries.size(); ++k) Place(Entries[k].Hash, uint32_t(k + 1));
    }
    Entries.push_back(TEntry{AHash, UnicodeString(S), AValue});
    Place(AHash, uint32_t(Entries.size()));
  }

 private:
  void Place(uint64_t AHash, uint32_t ASlot) {
    const size_t mask = Slots.size() - 1;
    size_t i = size_t(AHash) & mask;
    while (Slots[i] != 0) i = (i + 1) & mask;
    Slots[i] = ASlot;
  }
};

namespace {
// The memo of the outermost scope alive on this thread.
thread_local TQZTColorParseScope::TMemo* tParseMemo = nullptr;
}  // namespace

TQZTColorParseScope::TQZTColorParseScope() {
  // A nested scope leaves FMemo null and uses the outer scope's memo.
  if (tParseMemo) return;
  FMemo = std::make_unique<TMemo>();
  tParseMemo = FMemo.get();
}

TQZTColorParseScope::~TQZTColorParseScope() {
  // Only the scope that created the memo clears the pointer, so a nested scope that ends leaves
  // its outer scope's memo active.
  if (FMemo) tParseMemo = nullptr;
}

namespace {

// "$" and one to eight hex digits, the form of most colours in a description:
// the plain colour the compiler makes of it, read directly.
bool ParsePlainHex(std::u16string_view S, TColor& AColor) {
  // Accepts "$" followed by 1 to 8 hex digits. For example, "$FF" gives 255, which is the same
  // value the compiler produces for that text.
  if (S.size() < 2 || S.size() > 9 || S[0] != u'$') return false;
  uint32_t v = 0;
  for (size_t i = 1; i < S.size(); ++i) {
    const int d = HexDigitValue(S[i]);
    if (d < 0) return false;
    v = v << 4 | uint32_t(d);
  }
  AColor = TColor(static_cast<int32_t>(v));
  return true;
}

}  // namespace

TQZTColorVal TQZTColor::Compile(std::u16string_view S) {
  IPtr<TQZTColor> obj(new TQZTColor);  // freed on any error
  // An empty text is a syntax error, not colour 0.
  if (S.empty()) TQZTColorCompiler::Error();
  obj->FByteCode.reserve(16);  // room for most expressions at once
  TQZTColorCompiler c(S, obj->FByteCode);
  c.Compile(0);
  // The whole text must be consumed. For example, "clRed clBlue" fails here.
  c.Require(ctEnd);
  TQZTColorVal v;
  const auto& code = obj->FByteCode;
  // A lone literal is exactly opcode 1 plus four bytes, so it becomes Simple. The unused object is
  // then released when obj goes out of scope.
  if (code.size() == 5 && code[0] == 1) {
    size_t pos = 1;
    v.Simple = ReadInt(code, pos);
  } else {
    // Complex takes its own reference, so the object outlives obj.
    v.Complex = obj.get();
  }
  return v;
}

TQZTColorVal TQZTColor::ParseText(std::u16string_view S) {
  TQZTColorVal plain;
  // The "$hex" shortcut is tried before the memo, so plain colours never occupy memo entries.
  if (ParsePlainHex(S, plain.Simple)) return plain;
  TQZTColorParseScope::TMemo* memo = tParseMemo;
  if (!memo) return Compile(S);
  const uint64_t hash = TextHash(S);
  if (const TQZTColorVal* known = memo->Find(S, hash)) return *known;
  // If Compile throws, the exception propagates before Add, so a failing text is never remembered
  // and is compiled again on its next use.
  TQZTColorVal v = Compile(S);
  memo->Add(S, hash, v);
  return v;
}

TQZTColorVal TQZTColor::Parse(const UnicodeString& S) { return ParseText(S); }

TColor TQZTColor::Get(const TQZTColorVal& C) { return C.Complex ? C.Complex->GetColor() : C.Simple; }

void TQZTColor::BeginSetProp(const UnicodeString& S, TColor& V) { BeginSetProp(Parse(S), V); }

// The value is pushed before it is evaluated, so the pending value is in place whatever the
// property setter does with V.
void TQZTColor::BeginSetProp(const TQZTColorVal& C, TColor& V) {
  PendingStack().push_back(C);
  V = Get(C);
}

void TQZTColor::EndSetProp() {
  // Ending an empty stack is a no-op.
  if (!PendingStack().empty()) PendingStack().pop_back();
}

void TQZTColor::PropSetter(TQZTColorVal& C, TColor V) {
  // Outside a bracket, the plain V is wrapped. Inside one, the pushed expression is stored and V
  // is ignored.
  if (PendingStack().empty())
    C = Make(V);
  else
    C = PendingStack().back();
}

// --- Accent colours and arithmetic ---------------------------------------------------------

TQZTAccentHook AccentColorHook = nullptr;
TQZTAccentHook AccentTextColorHook = nullptr;

TColor GetAccentColor() {
  const TQZTThemeColors* theme = ActiveThemeColors();
  TColor r;
  // Under an active custom style, two named themes get their own accent and every other theme uses
  // the focused-button colour. Without a custom style, the accent is clHighlight.
  if (theme->Enabled() && theme->IsCustomStyleActive()) {
    UnicodeString name = theme->Name();
    if (name == u"Carbon")
      r = ShadowColor(theme->GetStyleColor(scWindow), 10);
    else if (name == u"Metro Green")
      r = 0x00B0CC96;
    else
      r = theme->GetStyleColor(scButtonFocused);
  } else {
    r = clHighlight;
  }
  // The hook runs last, so it sees and can change whichever accent was chosen.
  if (AccentColorHook) AccentColorHook(r);
  return r;
}

TColor GetAccentTextColor() {
  const TQZTThemeColors* theme = ActiveThemeColors();
  TColor r;
  if (theme->Enabled() && theme->IsCustomStyleActive())
    r = theme->GetStyleFontColor(theme->Name() == u"Metro Green" ? sfWindowTextNormal : sfButtonTextFocused);
  else
    r = clHighlightText;
  if (AccentTextColorHook) AccentTextColorHook(r);
  return r;
}

TColor BlendColors(TColor A, TColor B, Integer APercent) {
  // ColorToRGB resolves system colours to RGB before the bytes are mixed.
  auto a = static_cast<Cardinal>(ColorToRGB(A));
  auto b = static_cast<Cardinal>(ColorToRGB(B));
  double p = APercent / 100.0;
  if (p > 1) p = 1;
  if (p < 0) p = 0;
  Cardinal r = 0;
  // All four bytes are mixed, including the top byte. std::nearbyint in the default rounding mode
  // rounds half to even: blending 0 and $FF at 10% gives 25.5, which rounds to 26.
  for (int i = 0; i < 4; ++i) {
    double v = (1 - p) * double((a >> (8 * i)) & 0xFF) + p * double((b >> (8 * i)) & 0xFF);
    r |= (Cardinal(std::nearbyint(v)) & 0xFF) << (8 * i);
  }
  return static_cast<TColor>(r);
}

TColor HighlightColor(TColor C, Integer N) { return GetHighLightColor(C, N); }
// The sign of N is flipped before it is passed to GetShadowColor.
TColor ShadowColor(TColor C, Integer N) { return GetShadowColor(C, -N); }

// --- Rectangle sides and text ----------------------------------------------------------------

Integer GetRectSide(const TRect& R, TAlign AAlign) {
  // Alignments other than the four sides read as 0. SetRectSide leaves the rectangle unchanged for
  // them.
  switch (AAlign) {
    case alTop:
      return R.Top;
    case alBottom:
      return R.Bottom;
    case alLeft:
      return R.Left;
    case alRight:
      return R.Right;
    default:
      return 0;
  }
}

void SetRectSide(TRect& R, TAlign AAlign, Integer AValue) {
  switch (AAlign) {
    case alTop:
      R.Top = AValue;
      break;
    case alBottom:
      R.Bottom = AValue;
      break;
    case alLeft:
      R.Left = AValue;
      break;
    case alRight:
      R.Right = AValue;
      break;
    default:
      break;
  }
}

namespace {
// The canvas's DC with its font selected and colours set, as its own text
// output uses it.
struct TCanvasAccess : TCanvas {
  // Taking the member pointer through a derived struct is what allows calling TCanvas's protected
  // Prepared on any canvas.
  static HDC Prep(TCanvas* ACanvas) { return (ACanvas->*(&TCanvasAccess::Prepared))(); }
};
}  // namespace

void StyleDrawText(TCanvas* ACanvas, const UnicodeString& S, const TRect& R) {
  TRect r = R;
  // DrawTextW needs a writable rectangle, hence the copy. The text is drawn on a single line,
  // centred vertically, ending with an ellipsis when it does not fit, and "&" is drawn literally.
  DrawTextW(TCanvasAccess::Prep(ACanvas), S, &r, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
}

void StyleTextOut(TCanvas* ACanvas, const UnicodeString& S, Integer X, Integer Y, const TRect& R) {
  // Output is clipped to R, and the text starts at X, Y, which may lie outside R.
  ExtTextOutW(TCanvasAccess::Prep(ACanvas), X, Y, ETO_CLIPPED, &R, S, nullptr);
}

}  // namespace kestrane

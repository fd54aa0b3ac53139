// The text parser: one pass over UTF-16 text, UTF-8 bytes or bytes of the
// ANSI code page, driven by character-class tables, with an explicit stack of
// open elements instead of recursion. Markup is ASCII in all three forms, so
// it is matched on the input's own units; names and text are decoded once,
// straight into the strings of the tree. Errors carry the library's fixed
// messages and no position.

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/QZTRTLConst.h"
#include "core/QZTUnicode.h"
#include "platform/rtl/Text.h"
#include "xml/QZTXmlNodes.h"
#include "xml/QZTXmlParser.h"

namespace kestrane {

namespace {

enum : Byte {
  ccNameStart = 1,  // letter or "_"
  ccName = 2,       // letter, digit, "_", "-", ":", "."
  ccTextStop = 4,   // "<" or "&"
  ccBlank = 8,      // below 33
  ccAttrStop = 16,  // "&", "<", quotes
};

constexpr std::array<Byte, 128> MakeClasses() {
  std::array<Byte, 128> t{};
  for (int c = 0; c < 33; ++c) t[c] |= ccBlank;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] |= ccNameStart | ccName;
  for (int c = 'a'; c <= 'z'; ++c) t[c] |= ccNameStart | ccName;
  for (int c = '0'; c <= '9'; ++c) t[c] |= ccName;
  t['_'] |= ccNameStart | ccName;
  t['-'] |= ccName;
  t[':'] |= ccName;
  t['.'] |= ccName;
  t['<'] |= ccTextStop | ccAttrStop;
  t['&'] |= ccTextStop | ccAttrStop;
  t['"'] |= ccAttrStop;
  t['\''] |= ccAttrStop;
  return t;
}
constexpr auto kClass = MakeClasses();

// The end of a text run: the first "<" or "&", else aEnd.
inline const char16_t* ScanText(const char16_t* p, const char16_t* aEnd) {
#if defined(__SSE2__)
  const __m128i lt = _mm_set1_epi16('<');
  const __m128i amp = _mm_set1_epi16('&');
  while (aEnd - p >= 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int m = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, lt), _mm_cmpeq_epi16(v, amp)));
    if (m) return p + (__builtin_ctz(static_cast<unsigned>(m)) >> 1);
    p += 8;
  }
#endif
  while (p < aEnd && !(*p < 128 && (kClass[*p] & ccTextStop))) ++p;
  return p;
}

inline const Byte* ScanText(const Byte* p, const Byte* aEnd) {
#if defined(__SSE2__)
  const __m128i lt = _mm_set1_epi8('<');
  const __m128i amp = _mm_set1_epi8('&');
  while (aEnd - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int m = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, amp)));
    if (m) return p + __builtin_ctz(static_cast<unsigned>(m));
    p += 16;
  }
#endif
  while (p < aEnd && !(*p < 128 && (kClass[*p] & ccTextStop))) ++p;
  return p;
}

#if defined(__SSE2__)
// Sixteen units at p as bytes, each unit from 0x100 up (or from 0x8000 up)
// as a byte that is none of the markup characters and not below 0x80.
inline __m128i Load16(const Byte* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i Load16(const char16_t* p) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
  // Saturation puts 0x100-0x7FFF at 0xFF; the sign bit marks the rest.
  const __m128i high = _mm_set1_epi16(static_cast<short>(0x8000));
  return _mm_or_si128(_mm_packus_epi16(_mm_andnot_si128(high, a), _mm_andnot_si128(high, b)),
                      _mm_packs_epi16(_mm_srai_epi16(a, 15), _mm_srai_epi16(b, 15)));
}
#endif

// The end of an attribute value's plain run: the first closing quote, "<" or
// "&", else aEnd. aWide collects whether a unit from 0x80 up was passed.
template <class TUnit>
inline const TUnit* ScanValue(const TUnit* p, const TUnit* aEnd, char16_t aQuote, bool& aWide) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8(static_cast<char>(aQuote));
  while (aEnd - p >= 16) {
    const __m128i v = Load16(p);
    const auto stop = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('<')),
                                                                              _mm_cmpeq_epi8(v, _mm_set1_epi8('&'))))));
    const auto wide = static_cast<unsigned>(_mm_movemask_epi8(v));
    if (stop) {
      const unsigned at = __builtin_ctz(stop);
      aWide = aWide || (wide & ((1u << at) - 1)) != 0;
      return p + at;
    }
    aWide = aWide || wide != 0;
    p += 16;
  }
#endif
  for (; p < aEnd && *p != aQuote && !(*p < 128 && (kClass[*p] & ccTextStop)); ++p) aWide = aWide || *p >= 0x80;
  return p;
}

// Widens the ASCII run at p (up to aEnd) into o; stops at the first byte
// from 0x80 up.
inline void WidenAscii(const Byte*& p, const Byte* aEnd, char16_t*& o) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  while (aEnd - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (_mm_movemask_epi8(v)) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(v, zero));
    p += 16;
    o += 16;
  }
#endif
  while (p < aEnd && *p < 0x80) *o++ = *p++;
}

// Whether every unit of [p, aEnd) is below 0x80.
inline bool IsAscii(const Byte* p, const Byte* aEnd) {
#if defined(__SSE2__)
  __m128i any = _mm_setzero_si128();
  for (; aEnd - p >= 16; p += 16) any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  if (_mm_movemask_epi8(any)) return false;
#endif
  Byte high = 0;
  for (; p < aEnd; ++p) high |= *p;
  return high < 0x80;
}

inline bool IsAscii(const char16_t* p, const char16_t* aEnd) {
  char16_t high = 0;
  for (; p < aEnd; ++p) high |= *p;
  return high < 0x80;
}

// The units of [p, aEnd), all below 0x80, as bytes.
inline AnsiString Narrow(const Byte* p, const Byte* aEnd) {
  return AnsiString(reinterpret_cast<const char*>(p), static_cast<size_t>(aEnd - p));
}

inline AnsiString Narrow(const char16_t* p, const char16_t* aEnd) {
  AnsiString s(static_cast<size_t>(aEnd - p), '\0');
  char* o = s.data();
#if defined(__SSE2__)
  for (; aEnd - p >= 8; p += 8, o += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(v, v));
  }
#endif
  while (p < aEnd) *o++ = static_cast<char>(*p++);
  return s;
}

// Decodes a run of bytes onto s: ASCII runs are widened, the rest goes
// through TInput::Decode. Never more units than bytes, so the string is
// sized for all, then cut.
template <class TInput>
void AppendBytes(UnicodeString& s, const Byte* b, const Byte* e) {
  const size_t at = s.size();
  s.resize(at + static_cast<size_t>(e - b));
  char16_t* o = s.data() + at;
  while (b < e) {
    WidenAscii(b, e, o);
    if (b >= e) break;
    size_t units;
    b += TInput::Decode(b, e, o, units);
    o += units;
  }
  s.resize(static_cast<size_t>(o - s.data()));
}

// The three input forms. Decode takes the character at p (a unit from 0x80
// up) into one or two UTF-16 units and returns how many input units it
// used; Append decodes a whole run onto a string.
struct TWideInput {
  using Unit = char16_t;
  static size_t Decode(const Unit* p, const Unit*, char16_t* u, size_t& aUnits) {
    u[0] = *p;
    aUnits = 1;
    return 1;
  }
  static void Append(UnicodeString& s, const Unit* b, const Unit* e) { s.append(b, e); }
};

// UTF-8 read leniently: a byte that starts no valid sequence is taken as its
// ANSI character, so nothing is lost.
struct TUtf8Input {
  using Unit = Byte;
  static size_t Decode(const Unit* p, const Unit* end, char16_t* u, size_t& aUnits) {
    aUnits = 1;
    const Byte b = *p;
    const Integer trail = QZTUTF8TrailBytes(b);
    if (trail >= 1 && trail <= 3 && end - p > trail && QZTIsLegalUTF8(p, trail + 1)) {
      uint32_t cp = b & (0x3F >> trail);
      for (Integer k = 1; k <= trail; ++k) cp = (cp << 6) | (p[k] & 0x3F);
      if (cp < 0xD800 || (cp > 0xDFFF && cp <= 0xFFFF)) {
        u[0] = static_cast<char16_t>(cp);
        return static_cast<size_t>(trail) + 1;
      }
      if (cp >= 0x10000 && cp <= 0x10FFFF) {
        cp -= 0x10000;
        u[0] = static_cast<char16_t>(0xD800 + (cp >> 10));
        u[1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        aUnits = 2;
        return static_cast<size_t>(trail) + 1;
      }
    }
    u[0] = AnsiCharToWide(b);
    return 1;
  }
  static void Append(UnicodeString& s, const Unit* b, const Unit* e) { AppendBytes<TUtf8Input>(s, b, e); }
};

// Bytes of the ANSI code page: one character each.
struct TAnsiInput {
  using Unit = Byte;
  static size_t Decode(const Unit* p, const Unit*, char16_t* u, size_t& aUnits) {
    u[0] = AnsiCharToWide(*p);
    aUnits = 1;
    return 1;
  }
  static void Append(UnicodeString& s, const Unit* b, const Unit* e) { AppendBytes<TAnsiInput>(s, b, e); }
};

template <class TInput>
class TQZTXmlParser {
 public:
  using Unit = typename TInput::Unit;

  TQZTXmlParser(const Unit* aStart, const Unit* anEnd, TQZTXmlNameTable* aNames, bool aPreserve)
      : p(aStart), end(anEnd), FNames(aNames), FPreserve(aPreserve) {}

  void Parse(TQZTXmlNodeList* aTop);

 private:
  // A piece of the input.
  struct TRun {
    const Unit* Start;
    const Unit* Stop;
  };

  [[noreturn]] static void Fail(Integer id) { QZTXmlError(id); }
  [[noreturn]] static void Fail(Integer id, std::u16string_view arg) { QZTXmlError(id, arg); }

  static UnicodeString Str(TRun r) {
    UnicodeString s;
    TInput::Append(s, r.Start, r.Stop);
    return s;
  }
  void SkipBlanks() {
    while (p < end && *p < 33) ++p;
  }
  // Whether the character at p may start (continue) a name; sets aLength to
  // the input units it takes.
  bool AtNameChar(bool aStart, size_t& aLength) const {
    if (*p < 128) {
      aLength = 1;
      return (kClass[*p] & (aStart ? ccNameStart : ccName)) != 0;
    }
    char16_t u[2];
    size_t units;
    aLength = TInput::Decode(p, end, u, units);
    // A surrogate pair is neither letter nor digit.
    return units == 1 && (IsLetter(u[0]) || (!aStart && IsDigit(u[0])));
  }
  // A name made of ASCII, as markup names mostly are, is scanned inline.
  TRun ExpectXmlName() {
    const Unit* q = p;
    if (q < end && *q < 128 && (kClass[*q] & ccNameStart)) {
      ++q;
      while (q < end && *q < 128 && (kClass[*q] & ccName)) ++q;
      if (q == end || *q < 128) return {std::exchange(p, q), q};
    }
    return ExpectAnyXmlName();
  }
  // Any name, characters beyond ASCII decoded.
  [[gnu::noinline]] TRun ExpectAnyXmlName();
  // The ID of the next name in the input.
  Integer ExpectNameID() { return NameID(ExpectXmlName()); }
  // With aPlace, the table's place for the name, which PrefetchName found.
  Integer NameID(TRun aName, const TQZTXmlNameTable::TPlace* aPlace = nullptr);
  char16_t ExpectXmlEntity();
  void ExpectChar(char16_t c) {
    if (p < end && *p == c) {
      ++p;
      return;
    }
    Fail(SQZTWaitingChar, std::u16string_view(&c, 1));
  }
  void ExpectText(std::u16string_view text);
  TRun ParseTo(std::u16string_view terminator);
  void ParseAttrs(TQZTXmlNode* aNode);
  // The first kAttrsAtOnce attributes of an element have their names looked
  // up as they come. Past them, a name's table entry is fetched when it is
  // read and looked up kAttrLag attributes later, so the waits for memory of
  // a long list overlap.
  static constexpr size_t kAttrsAtOnce = 64;
  static constexpr size_t kAttrLag = 16;
  // Records the attribute read at anIndex (its name looked up) as the first
  // of its name on this element, or gives its value to the earlier one;
  // returns whether it stays.
  [[gnu::always_inline]] bool Place(size_t anIndex, uint32_t aSerial) {
    std::vector<TPendingAttr>& attrs = FAttrs;
    const Integer id = attrs[anIndex].ID;
    if (static_cast<size_t>(id) >= FAttrSlots.size()) FAttrSlots.resize(static_cast<size_t>(id) + 64, {0, 0});
    auto& slot = FAttrSlots[id];
    if (slot.first == aSerial) {
      // A repeated name overwrites the earlier value in its place.
      attrs[static_cast<size_t>(slot.second)] = attrs[anIndex];
      return false;
    }
    slot = {aSerial, static_cast<Integer>(anIndex)};
    return true;
  }
  // Looks up the name of the lagging attribute at anIndex (kept in
  // FLagNames); a repeated one is left with ID -1. Returns whether it stays.
  bool PlaceLagging(size_t anIndex, uint32_t aSerial) {
    TPendingAttr& a = FAttrs[anIndex];
    const TLagName& lag = FLagNames[anIndex % kAttrLag];
    a.ID = NameID(lag.Name, lag.Placed ? &lag.Place : nullptr);
    if (Place(anIndex, aSerial)) return true;
    a.ID = -1;
    return false;
  }
  // A name as UTF-16 (decoded into FName from bytes).
  std::u16string_view Wide(TRun aName);
  void AddText(TRun run);
  void AddText(const UnicodeString& aText);
  // The list of the innermost open element, made when its first child comes.
  TQZTXmlNodeList* Target() {
    if (!FList) FList = FOpen.back()->GetChilds();
    return FList;
  }

  std::vector<TQZTXmlElement*> FOpen;
  TQZTXmlNodeList* FList = nullptr;

  const Unit* p;
  const Unit* end;
  TQZTXmlNameTable* FNames;
  bool FPreserve;
  UnicodeString FToken;  // text with entities, reused
  UnicodeString FName;   // a decoded name or value, reused
  // Which attribute index each name ID has on the element being read, so a
  // repeated name is found without a search (stamp = element serial).
  std::vector<std::pair<uint32_t, Integer>> FAttrSlots;
  // An attribute read but not yet stored: its value is a piece of the input
  // from Start on, or (InValues) of FValues from Offset on. Small, as an
  // element with very many attributes holds them all here at once.
  struct TPendingAttr {
    union {
      const Unit* Start;
      size_t Offset;
    };
    size_t Length;
    Integer ID;
    bool InValues;
    bool Ascii;  // a piece of the input with no unit from 0x80 up
  };
  std::vector<TPendingAttr> FAttrs;
  // A lagging attribute's name, not looked up yet, and (Placed: the name
  // was not in the cache when its entry was fetched) its place in the table.
  struct TLagName {
    TRun Name;
    TQZTXmlNameTable::TPlace Place;
    bool Placed;
  };
  std::array<TLagName, kAttrLag> FLagNames;  // by index
  UnicodeString FValues;                     // attribute values that held entities
  uint32_t FElementSerial = 0;

  // Names met in this input with the ID the table gave them (IDs never
  // change, so a spelling always gets the same one). Spellings of up to 24
  // bytes are kept as three words, zero after the last byte: a lookup hashes
  // and compares words, touching neither the table nor the input where the
  // name was first met. Longer names go to the table each time.
  static constexpr size_t kNameCacheSize = 512;
  static constexpr size_t kNameWords = 3;
  struct TNameHit {
    uint64_t Word[kNameWords] = {};
    size_t Bytes = 0;
    Integer ID = -1;

    bool Holds(const uint64_t (&aWords)[kNameWords], size_t aBytes) const {
      return Word[0] == aWords[0] && Word[1] == aWords[1] && Word[2] == aWords[2] && Bytes == aBytes && ID >= 0;
    }
  };
  std::array<TNameHit, kNameCacheSize> FNameCache{};
  // The words of a name of aBytes bytes (at most kNameWords words; zero-filled
  // beforehand) and the index of its cache entry.
  size_t CacheKey(TRun aName, size_t aBytes, uint64_t (&aWords)[kNameWords]) const;
  // Looks up a name missing from the cache and puts it in aHit.
  [[gnu::noinline]] Integer Remember(TNameHit& aHit, TRun aName, const uint64_t (&aWords)[kNameWords], size_t aBytes,
                                     const TQZTXmlNameTable::TPlace* aPlace);
  // Starts fetching what looking up a lagging name will need, if it is not
  // cached.
  void PrefetchName(TLagName& aLag);
};

// Masks keeping the first n bytes of three words, for n up to 24.
constexpr std::array<std::array<uint64_t, 3>, 25> MakeNameMasks() {
  std::array<std::array<uint64_t, 3>, 25> m{};
  for (size_t n = 0; n <= 24; ++n)
    for (size_t k = 0; k < 3; ++k) {
      const size_t have = n > 8 * k ? n - 8 * k : 0;
      m[n][k] = have >= 8 ? ~0ull : (1ull << (8 * have)) - 1;
    }
  return m;
}
constexpr auto kNameMasks = MakeNameMasks();

template <class TInput>
std::u16string_view TQZTXmlParser<TInput>::Wide(TRun aName) {
  if constexpr (std::is_same_v<Unit, char16_t>) {
    return {aName.Start, static_cast<size_t>(aName.Stop - aName.Start)};
  } else {
    FName.clear();
    TInput::Append(FName, aName.Start, aName.Stop);
    return FName;
  }
}

template <class TInput>
size_t TQZTXmlParser<TInput>::CacheKey(TRun aName, size_t aBytes, uint64_t (&aWords)[kNameWords]) const {
  if (static_cast<size_t>(end - aName.Start) * sizeof(Unit) >= sizeof aWords) {
    std::memcpy(aWords, aName.Start, sizeof aWords);
    for (size_t k = 0; k < kNameWords; ++k) aWords[k] &= kNameMasks[aBytes][k];
  } else {
    std::memcpy(aWords, aName.Start, aBytes);
  }
  const uint64_t h =
      (aWords[0] * 0x9E3779B97F4A7C15ull) ^ (aWords[1] * 0xC2B2AE3D27D4EB4Full) ^ (aWords[2] * 0x165667B19E3779F9ull);
  return (h >> 32) & (kNameCacheSize - 1);
}

template <class TInput>
inline Integer TQZTXmlParser<TInput>::NameID(TRun aName, const TQZTXmlNameTable::TPlace* aPlace) {
  const size_t bytes = static_cast<size_t>(aName.Stop - aName.Start) * sizeof(Unit);
  if (bytes > 8 * kNameWords) return FNames->GetID(Wide(aName), aPlace);
  uint64_t w[kNameWords] = {};
  TNameHit& hit = FNameCache[CacheKey(aName, bytes, w)];
  if (hit.Holds(w, bytes)) [[likely]]
    return hit.ID;
  return Remember(hit, aName, w, bytes, aPlace);
}

template <class TInput>
Integer TQZTXmlParser<TInput>::Remember(TNameHit& aHit, TRun aName, const uint64_t (&aWords)[kNameWords], size_t aBytes,
                                        const TQZTXmlNameTable::TPlace* aPlace) {
  const Integer id = FNames->GetID(Wide(aName), aPlace);
  std::copy(std::begin(aWords), std::end(aWords), aHit.Word);
  aHit.Bytes = aBytes;
  aHit.ID = id;
  return id;
}

template <class TInput>
void TQZTXmlParser<TInput>::PrefetchName(TLagName& aLag) {
  const size_t bytes = static_cast<size_t>(aLag.Name.Stop - aLag.Name.Start) * sizeof(Unit);
  aLag.Placed = false;
  if (bytes <= 8 * kNameWords) {
    uint64_t w[kNameWords] = {};
    if (FNameCache[CacheKey(aLag.Name, bytes, w)].Holds(w, bytes)) return;
  }
  aLag.Place = FNames->PrefetchID(Wide(aLag.Name));
  aLag.Placed = true;
}

template <class TInput>
typename TQZTXmlParser<TInput>::TRun TQZTXmlParser<TInput>::ExpectAnyXmlName() {
  size_t step;
  if (p >= end || !AtNameChar(true, step)) Fail(SQZTNameMustBeginWithLetter);
  const Unit* start = p;
  p += step;
  while (p < end && AtNameChar(false, step)) p += step;
  return {start, p};
}

template <class TInput>
char16_t TQZTXmlParser<TInput>::ExpectXmlEntity() {
  ++p;  // "&"
  if (p >= end) Fail(SQZTWaitingManagingSymbol);
  if (*p != u'#') {
    const TRun name = ExpectXmlName();
    ExpectChar(u';');
    auto is = [&](std::string_view s) {
      return static_cast<size_t>(name.Stop - name.Start) == s.size() && std::equal(s.begin(), s.end(), name.Start);
    };
    if (is("amp")) return u'&';
    if (is("quot")) return u'"';
    if (is("lt")) return u'<';
    if (is("gt")) return u'>';
    if (is("apos")) return u'\'';
    Fail(SQZTIncorrectManagingSymbol);
  }
  ++p;
  if (p >= end) Fail(SQZTWaitingNumber);
  uint64_t v = 0;
  bool any = false;
  if (*p == u'x') {
    ++p;
    for (; p < end; ++p) {
      const int d = HexDigitValue(*p);
      if (d < 0) break;
      v = v * 16 + d;
      if (v > 0xFFFFFFFFull) v = 0x100000000ull;  // rejected below, digits still consumed
      any = true;
    }
    if (!any || v > 0xFFFFFFFFull) Fail(SQZTWaitingHexNumber);
  } else {
    for (; p < end && *p >= u'0' && *p <= u'9'; ++p) {
      v = v * 10 + (*p - u'0');
      if (v > 0x7FFFFFFFull) v = 0x80000000ull;
      any = true;
    }
    if (!any || v > 0x7FFFFFFFull) Fail(SQZTWaitingNumber);
  }
  ExpectChar(u';');
  return static_cast<char16_t>(v & 0xFFFF);
}

template <class TInput>
void TQZTXmlParser<TInput>::ExpectText(std::u16string_view text) {
  // Compared character by character as the text decodes (case-blind).
  for (size_t i = 0; i < text.size();) {
    if (p >= end) Fail(SQZTWaitingStr1, text.substr(i));
    char16_t u[2] = {*p, 0};
    size_t units = 1, step = 1;
    if (*p >= 0x80) step = TInput::Decode(p, end, u, units);
    for (size_t k = 0; k < units && i < text.size(); ++k, ++i)
      if (u[k] != text[i] && QZTWideUpCase(u[k]) != QZTWideUpCase(text[i])) Fail(SQZTWaitingStr1, text.substr(i));
    p += step;
  }
}

template <class TInput>
typename TQZTXmlParser<TInput>::TRun TQZTXmlParser<TInput>::ParseTo(std::u16string_view terminator) {
  const Unit* at = std::search(p, end, terminator.begin(), terminator.end());
  if (at == end) {
    p = end;
    Fail(SQZTWaitingStr3, terminator);
  }
  const TRun run{p, at};
  p = at + terminator.size();
  return run;
}

template <class TInput>
void TQZTXmlParser<TInput>::ParseAttrs(TQZTXmlNode* aNode) {
  SkipBlanks();
  size_t step;
  if (p >= end || !AtNameChar(true, step)) return;
  const uint32_t serial = ++FElementSerial;
  // Collected aside, then stored with one exact allocation.
  std::vector<TPendingAttr>& attrs = FAttrs;
  attrs.clear();
  FValues.clear();
  size_t looked = 0;    // lagging attributes before this are looked up
  size_t repeated = 0;  // lagging attributes that repeat a name (ID -1)
  while (p < end && AtNameChar(true, step)) {
    const TRun name = ExpectXmlName();
    const bool lagging = attrs.size() >= kAttrsAtOnce;
    Integer id = -1;
    if (lagging) {
      if (looked == 0) looked = attrs.size();
      TLagName& lag = FLagNames[attrs.size() % kAttrLag];
      lag.Name = name;
      PrefetchName(lag);
    } else {
      id = NameID(name);
    }
    SkipBlanks();
    ExpectChar(u'=');
    SkipBlanks();
    if (p >= end) Fail(SQZTWaitingAttrValue);
    const char16_t quote = *p;
    if (quote != u'"' && quote != u'\'') Fail(SQZTWaitingStringConst);
    ++p;
    const Unit* start = p;
    bool wide = false;
    p = ScanValue(p, end, quote, wide);
    TPendingAttr& value = attrs.emplace_back();
    value.ID = id;
    if (p < end && *p == quote) {
      value.Start = start;
      value.InValues = false;
      value.Ascii = !wide;
      value.Length = static_cast<size_t>(p - start);
    } else {
      value.InValues = true;
      value.Offset = FValues.size();
      TInput::Append(FValues, start, p);
      for (;;) {
        if (p >= end) Fail(SQZTWaitingStr2, std::u16string_view(&quote, 1));
        const char16_t c = *p;
        if (c == quote) break;
        if (c == u'<') Fail(SQZTLessInAttrValue);
        if (c == u'&') {
          FValues.push_back(ExpectXmlEntity());
          continue;
        }
        const Unit* run = p;
        p = ScanValue(p, end, quote, wide);
        TInput::Append(FValues, run, p);
      }
      value.Length = FValues.size() - value.Offset;
    }
    ++p;  // closing quote
    if (!lagging) {
      if (!Place(attrs.size() - 1, serial)) attrs.pop_back();
    } else if (attrs.size() - looked == kAttrLag && !PlaceLagging(looked++, serial)) {
      ++repeated;
    }
    SkipBlanks();
  }
  if (looked > 0)
    for (; looked < attrs.size(); ++looked) repeated += !PlaceLagging(looked, serial);
  aNode->FAttrs.reserve(attrs.size() - repeated);
  for (const TPendingAttr& a : attrs) {
    if (a.ID < 0) continue;
    if (a.InValues) {
      aNode->FAttrs.emplace_back(a.ID, std::u16string_view(FValues.data() + a.Offset, a.Length));
      continue;
    }
    if constexpr (std::is_same_v<Unit, Byte>) {
      if (a.Ascii) {
        aNode->FAttrs.emplace_back(a.ID, a.Start, a.Start + a.Length);  // widened as it is copied
        continue;
      }
    }
    FName.clear();
    TInput::Append(FName, a.Start, a.Start + a.Length);
    aNode->FAttrs.emplace_back(a.ID, std::u16string_view(FName));
  }
  aNode->FAttrCount = static_cast<Integer>(aNode->FAttrs.size());
}

template <class TInput>
void TQZTXmlParser<TInput>::AddText(TRun run) {
  while (run.Stop > run.Start && run.Stop[-1] < 33) --run.Stop;
  if (!FPreserve && run.Stop == run.Start) return;  // blanks only (leading ones count too)
  // ASCII reads the same in every input form.
  if (IsAscii(run.Start, run.Stop))
    Target()->AppendNew(TQZTXmlText::FromAscii(FNames, Narrow(run.Start, run.Stop)));
  else
    Target()->AppendNew(TQZTXmlText::FromText(FNames, Str(run)));
}

template <class TInput>
void TQZTXmlParser<TInput>::AddText(const UnicodeString& aText) {
  size_t e = aText.size();
  while (e > 0 && aText[e - 1] < 33) --e;
  if (!FPreserve && e == 0) return;
  const char16_t* start = aText.data();
  if (IsAscii(start, start + e))
    Target()->AppendNew(TQZTXmlText::FromAscii(FNames, Narrow(start, start + e)));
  else
    Target()->AppendNew(TQZTXmlText::FromText(FNames, aText.substr(0, e)));
}

template <class TInput>
void TQZTXmlParser<TInput>::Parse(TQZTXmlNodeList* aTop) {
  // Open elements; the list being filled is that of the innermost one.
  std::vector<TQZTXmlElement*>& open = FOpen;
  TQZTXmlNodeList*& list = FList;
  list = aTop;
  auto target = [this] { return Target(); };
  while (p < end) {
    // Text run up to "<" or the end.
    const Unit* start = p;
    p = ScanText(p, end);
    if (p < end && *p == u'&') {
      FToken.clear();
      TInput::Append(FToken, start, p);
      while (p < end && *p != u'<') {
        if (*p == u'&') {
          FToken.push_back(ExpectXmlEntity());
        } else {
          const Unit* run = p;
          p = ScanText(p, end);
          TInput::Append(FToken, run, p);
        }
      }
      AddText(FToken);
    } else {
      AddText(TRun{start, p});
    }
    if (p >= end) break;
    ++p;  // "<"
    if (p >= end) break;
    const char16_t c = *p;
    if (c == u'/') {
      if (open.empty()) return;  // the rest of the input is left unread
      TQZTXmlElement* e = open.back();
      ++p;
      ExpectText(FNames->NameOf(e->FNameID));
      SkipBlanks();
      ExpectChar(u'>');
      open.pop_back();
      list = open.empty() ? aTop : open.back()->ChildsIfAny();
      continue;
    }
    if (c == u'?') {
      ++p;
      Integer id = ExpectNameID();
      auto* pi = Target()->template AppendNewOf<TQZTXmlProcessingInstruction>(FNames, id, UnicodeString());
      if (id == FNames->FXmlID) {
        ParseAttrs(pi);
        ExpectText(u"?>");
      } else {
        SkipBlanks();
        pi->FData = Str(ParseTo(u"?>"));
      }
      continue;
    }
    if (c == u'!') {
      ++p;
      if (p >= end) break;
      if (*p == u'-') {
        ExpectText(u"--");
        target()->AppendNew(QZTXmlNew<TQZTXmlComment>(FNames, Str(ParseTo(u"-->"))));
      } else if (*p == u'[') {
        ExpectText(u"[CDATA[");
        target()->AppendNew(QZTXmlNew<TQZTXmlCDATASection>(FNames, Str(ParseTo(u"]]>"))));
      } else {
        ExpectText(u"DOCTYPE");
        ParseTo(u">");
      }
      continue;
    }
    // An element.
    Integer id = ExpectNameID();
    if (p >= end) Fail(SQZTElementNotFinished);
    if (*p > 32 && *p != u'/' && *p != u'>') Fail(SQZTInvalidSymbolInName);
    auto* e = Target()->template AppendNewOf<TQZTXmlElement>(FNames, id);
    ParseAttrs(e);
    if (p < end && *p == u'/') {
      ExpectText(u"/>");
      continue;
    }
    ExpectChar(u'>');
    if (static_cast<Integer>(open.size()) >= QZTXmlMaxDepth) QZTXmlDepthError();
    open.push_back(e);
    list = nullptr;
  }
  // Out of input inside an element: its end tag is missing.
  if (!open.empty()) Fail(SQZTWaitingChar, u"/");
}

template <class TInput>
void Parse(TQZTXmlNodeList* aList, const typename TInput::Unit* aStart, size_t aLength, TQZTXmlNameTable* aNames,
           bool aPreserveWhiteSpace) {
  TQZTXmlParser<TInput>(aStart, aStart + aLength, aNames, aPreserveWhiteSpace).Parse(aList);
}

}  // namespace

void TQZTXmlNodeList::ParseXML(std::u16string_view aXML, TQZTXmlNameTable* aNames, bool aPreserveWhiteSpace) {
  Parse<TWideInput>(this, aXML.data(), aXML.size(), aNames, aPreserveWhiteSpace);
}

void TQZTXmlNodeList::ParseXML(std::string_view aBytes, bool aUtf8, TQZTXmlNameTable* aNames,
                               bool aPreserveWhiteSpace) {
  const auto* bytes = reinterpret_cast<const Byte*>(aBytes.data());
  if (aUtf8)
    Parse<TUtf8Input>(this, bytes, aBytes.size(), aNames, aPreserveWhiteSpace);
  else
    Parse<TAnsiInput>(this, bytes, aBytes.size(), aNames, aPreserveWhiteSpace);
}

UnicodeString QZTXmlDecodeUtf8(std::string_view aBytes) {
  UnicodeString s;
  const auto* bytes = reinterpret_cast<const Byte*>(aBytes.data());
  TUtf8Input::Append(s, bytes, bytes + aBytes.size());
  return s;
}

}  // namespace kestrane

// The text parser: one pass over a UTF-16 buffer, driven by character-class
// tables, with an explicit stack of open elements instead of recursion.
// Errors carry the library's fixed messages and no position.

#include <array>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/QZTRTLConst.h"
#include "core/QZTUnicode.h"
#include "platform/rtl/Text.h"
#include "xml/QZTXmlNodes.h"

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

inline bool IsNameStart(char16_t c) { return c < 128 ? (kClass[c] & ccNameStart) != 0 : IsLetter(c); }
inline bool IsNameChar(char16_t c) { return c < 128 ? (kClass[c] & ccName) != 0 : (IsLetter(c) || IsDigit(c)); }

class TQZTXmlParser {
 public:
  TQZTXmlParser(std::u16string_view aXML, TQZTXmlNameTable* aNames, bool aPreserve)
      : p(aXML.data()), end(aXML.data() + aXML.size()), FNames(aNames), FPreserve(aPreserve) {}

  void Parse(TQZTXmlNodeList* aTop);

 private:
  [[noreturn]] static void Fail(Integer id) { QZTXmlError(id); }
  [[noreturn]] static void Fail(Integer id, std::u16string_view arg) { QZTXmlError(id, arg); }

  void SkipBlanks() {
    while (p < end && *p < 33) ++p;
  }
  std::u16string_view ExpectXmlName();
  // The ID of the next name in the input.
  Integer ExpectNameID() { return NameID(ExpectXmlName()); }
  Integer NameID(std::u16string_view aName);
  char16_t ExpectXmlEntity();
  void ExpectChar(char16_t c) {
    if (p < end && *p == c) {
      ++p;
      return;
    }
    Fail(SQZTWaitingChar, std::u16string_view(&c, 1));
  }
  void ExpectText(std::u16string_view text);
  std::u16string_view ParseTo(std::u16string_view terminator);
  void ParseAttrs(TQZTXmlNode* aNode);
  void AddText(std::u16string_view run);
  // The list of the innermost open element, made when its first child comes.
  TQZTXmlNodeList* Target() {
    if (!FList) FList = FOpen.back()->GetChilds();
    return FList;
  }

  std::vector<TQZTXmlElement*> FOpen;
  TQZTXmlNodeList* FList = nullptr;

  const char16_t* p;
  const char16_t* end;
  TQZTXmlNameTable* FNames;
  bool FPreserve;
  UnicodeString FToken;  // text with entities, reused
  // Which attribute index each name ID has on the element being read, so a
  // repeated name is found without a search (stamp = element serial).
  std::vector<std::pair<uint32_t, Integer>> FAttrSlots;
  // An attribute read but not yet stored: its value is a piece of the input,
  // or (Start == nullptr) of FValues from Offset on.
  struct TPendingAttr {
    Integer ID;
    const char16_t* Start;
    size_t Offset;
    size_t Length;
  };
  std::vector<TPendingAttr> FAttrs;
  UnicodeString FValues;  // attribute values that held entities
  uint32_t FElementSerial = 0;

  // Names met in this input, by a hash of their spelling. A hit counts only
  // when the spelling is the very name of the ID found, and the table gives
  // that ID for its own name (same key, same bucket), so a hit is exactly
  // what GetID would return. The table's names stay in cache; the input
  // where a name was first met may not.
  struct TNameHit {
    size_t Length = 0;
    Integer ID = -1;
  };
  static constexpr size_t kNameCacheSize = 512;
  std::array<TNameHit, kNameCacheSize> FNameCache{};
};

Integer TQZTXmlParser::NameID(std::u16string_view aName) {
  uint32_t h = static_cast<uint32_t>(aName.size());
  for (char16_t c : aName) h = h * 31 + c;
  TNameHit& hit = FNameCache[(h ^ (h >> 9)) & (kNameCacheSize - 1)];
  if (hit.Length == aName.size() && hit.ID >= 0 && std::u16string_view(FNames->NameOf(hit.ID)) == aName)
    return hit.ID;
  const Integer id = FNames->GetID(aName);
  hit = {aName.size(), id};
  return id;
}

std::u16string_view TQZTXmlParser::ExpectXmlName() {
  if (p >= end || !IsNameStart(*p)) Fail(SQZTNameMustBeginWithLetter);
  const char16_t* start = p++;
  while (p < end && IsNameChar(*p)) ++p;
  return {start, static_cast<size_t>(p - start)};
}

char16_t TQZTXmlParser::ExpectXmlEntity() {
  ++p;  // "&"
  if (p >= end) Fail(SQZTWaitingManagingSymbol);
  if (*p != u'#') {
    std::u16string_view name = ExpectXmlName();
    ExpectChar(u';');
    if (name == u"amp") return u'&';
    if (name == u"quot") return u'"';
    if (name == u"lt") return u'<';
    if (name == u"gt") return u'>';
    if (name == u"apos") return u'\'';
    Fail(SQZTIncorrectManagingSymbol);
  }
  ++p;
  if (p >= end) Fail(SQZTWaitingNumber);
  uint64_t v = 0;
  bool any = false;
  if (*p == u'x') {
    ++p;
    for (; p < end; ++p) {
      char16_t c = *p;
      int d = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                 : c >= u'a' && c <= u'f' ? c - u'a' + 10 : -1;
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

void TQZTXmlParser::ExpectText(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (p >= end || (*p != text[i] && QZTWideUpCase(*p) != QZTWideUpCase(text[i])))
      Fail(SQZTWaitingStr1, text.substr(i));
    ++p;
  }
}

std::u16string_view TQZTXmlParser::ParseTo(std::u16string_view terminator) {
  std::u16string_view rest(p, static_cast<size_t>(end - p));
  size_t at = rest.find(terminator);
  if (at == std::u16string_view::npos) {
    p = end;
    Fail(SQZTWaitingStr3, terminator);
  }
  p += at + terminator.size();
  return rest.substr(0, at);
}

void TQZTXmlParser::ParseAttrs(TQZTXmlNode* aNode) {
  SkipBlanks();
  if (p >= end || !IsNameStart(*p)) return;
  const uint32_t serial = ++FElementSerial;
  // Collected aside, then stored with one exact allocation.
  std::vector<TPendingAttr>& attrs = FAttrs;
  attrs.clear();
  FValues.clear();
  while (p < end && IsNameStart(*p)) {
    Integer id = ExpectNameID();
    SkipBlanks();
    ExpectChar(u'=');
    SkipBlanks();
    if (p >= end) Fail(SQZTWaitingAttrValue);
    const char16_t quote = *p;
    if (quote != u'"' && quote != u'\'') Fail(SQZTWaitingStringConst);
    ++p;
    const char16_t* start = p;
    while (p < end && *p != quote && !(*p < 128 && (kClass[*p] & ccTextStop))) ++p;
    TPendingAttr& value = attrs.emplace_back();
    value.ID = id;
    value.Start = start;
    if (p < end && *p == quote) {
      value.Length = static_cast<size_t>(p - start);
    } else {
      value.Start = nullptr;
      value.Offset = FValues.size();
      FValues.append(start, p);
      for (;;) {
        if (p >= end) Fail(SQZTWaitingStr2, std::u16string_view(&quote, 1));
        char16_t c = *p;
        if (c == quote) break;
        if (c == u'<') Fail(SQZTLessInAttrValue);
        if (c == u'&') {
          FValues.push_back(ExpectXmlEntity());
          continue;
        }
        const char16_t* run = p;
        while (p < end && *p != quote && !(*p < 128 && (kClass[*p] & ccTextStop))) ++p;
        FValues.append(run, p);
      }
      value.Length = FValues.size() - value.Offset;
    }
    ++p;  // closing quote
    // A repeated name overwrites the earlier value in its place.
    if (static_cast<size_t>(id) >= FAttrSlots.size()) FAttrSlots.resize(static_cast<size_t>(id) + 64, {0, 0});
    auto& slot = FAttrSlots[id];
    if (slot.first == serial) {
      attrs[static_cast<size_t>(slot.second)] = value;
      attrs.pop_back();
    } else {
      slot = {serial, static_cast<Integer>(attrs.size() - 1)};
    }
    SkipBlanks();
  }
  aNode->FAttrs.reserve(attrs.size());
  for (const TPendingAttr& a : attrs) {
    const char16_t* text = a.Start ? a.Start : FValues.data() + a.Offset;
    aNode->FAttrs.emplace_back(a.ID, std::u16string_view(text, a.Length));
  }
  aNode->FAttrCount = static_cast<Integer>(attrs.size());
}

void TQZTXmlParser::AddText(std::u16string_view run) {
  size_t e = run.size();
  while (e > 0 && run[e - 1] < 33) --e;
  if (!FPreserve && e == 0) return;  // blanks only (leading ones count too)
  Target()->AppendNew(TQZTXmlText::FromText(FNames, run.substr(0, e)));
}

void TQZTXmlParser::Parse(TQZTXmlNodeList* aTop) {
  // Open elements; the list being filled is that of the innermost one.
  std::vector<TQZTXmlElement*>& open = FOpen;
  TQZTXmlNodeList*& list = FList;
  list = aTop;
  auto target = [this] { return Target(); };
  while (p < end) {
    // Text run up to "<" or the end.
    const char16_t* start = p;
    p = ScanText(p, end);
    if (p < end && *p == u'&') {
      FToken.assign(start, p);
      while (p < end && *p != u'<') {
        if (*p == u'&') {
          FToken.push_back(ExpectXmlEntity());
        } else {
          const char16_t* run = p;
          p = ScanText(p, end);
          FToken.append(run, p);
        }
      }
      AddText(FToken);
    } else {
      AddText({start, static_cast<size_t>(p - start)});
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
      auto* pi = new TQZTXmlProcessingInstruction(FNames, id, UnicodeString());
      target()->AppendNew(pi);
      if (id == FNames->FXmlID) {
        ParseAttrs(pi);
        ExpectText(u"?>");
      } else {
        SkipBlanks();
        pi->FData = UnicodeString(ParseTo(u"?>"));
      }
      continue;
    }
    if (c == u'!') {
      ++p;
      if (p >= end) break;
      if (*p == u'-') {
        ExpectText(u"--");
        target()->AppendNew(new TQZTXmlComment(FNames, UnicodeString(ParseTo(u"-->"))));
      } else if (*p == u'[') {
        ExpectText(u"[CDATA[");
        target()->AppendNew(new TQZTXmlCDATASection(FNames, UnicodeString(ParseTo(u"]]>"))));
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
    auto* e = new TQZTXmlElement(FNames, id);
    target()->AppendNew(e);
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

}  // namespace

void TQZTXmlNodeList::ParseXML(std::u16string_view aXML, TQZTXmlNameTable* aNames, bool aPreserveWhiteSpace) {
  TQZTXmlParser(aXML, aNames, aPreserveWhiteSpace).Parse(this);
}

}  // namespace kestrane

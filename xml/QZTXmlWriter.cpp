// The writer: nodes as tab-indented or compact XML text, as a string or as
// bytes in the document's encoding. Loading and files are the document's.

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "core/QZTRTLConst.h"
#include "core/QZTUnicode.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Text.h"
#include "xml/QZTXmlValues.h"
#include "xml/QZTXmlWriter.h"

namespace kestrane {

namespace {

// --- writer ---------------------------------------------------------------------

enum : Byte { ecEscape = 1, ecNewLine = 2 };
constexpr std::array<Byte, 128> MakeEscapeClasses() {
  std::array<Byte, 128> t{};
  t['&'] = t['<'] = t['>'] = t['"'] = ecEscape;
  t['\r'] = t['\n'] = ecNewLine;
  return t;
}
constexpr auto kEsc = MakeEscapeClasses();

// What each ASCII character becomes in escaped text: Length 0 itself,
// 1 itself and a line break, more the entity (Text padded to 8 bytes).
struct TEscape {
  char Text[8];
  Byte Length;
};
constexpr std::array<TEscape, 128> MakeEscapes() {
  std::array<TEscape, 128> t{};
  t['&'] = {{'&', 'a', 'm', 'p', ';'}, 5};
  t['<'] = {{'&', 'l', 't', ';'}, 4};
  t['>'] = {{'&', 'g', 't', ';'}, 4};
  t['"'] = {{'&', 'q', 'u', 'o', 't', ';'}, 6};
  t['\r'].Length = t['\n'].Length = 1;
  return t;
}
constexpr auto kEscapes = MakeEscapes();

#if defined(__SSE2__)
// The lanes of v (compared by AEq, per unit or per byte) that hold a
// character written escaped or a line break.
template <class FEq>
inline __m128i EscapedLanes(__m128i v, FEq AEq) {
  __m128i bad = AEq(v, '&');
  for (char c : {'<', '>', '"', '\r', '\n'}) bad = _mm_or_si128(bad, AEq(v, c));
  return bad;
}

// Two bits for each of the eight units that is not ASCII written as it
// stands (from 0x80 up, escaped or a line break).
inline unsigned NotPlainAscii8(__m128i v) {
  const __m128i zero = _mm_setzero_si128();
  __m128i bad = _mm_xor_si128(_mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80))), zero),
                              _mm_set1_epi16(-1));
  bad = _mm_or_si128(bad, EscapedLanes(v, [](__m128i a, char c) { return _mm_cmpeq_epi16(a, _mm_set1_epi16(c)); }));
  return static_cast<unsigned>(_mm_movemask_epi8(bad));
}

// Whether all eight units are ASCII that is written as it stands.
inline bool PlainAscii8(__m128i v) { return NotPlainAscii8(v) == 0; }

// Whether none of the sixteen bytes (ASCII) is escaped or a line break.
inline bool PlainAscii16(__m128i v) {
  return _mm_movemask_epi8(EscapedLanes(v, [](__m128i a, char c) { return _mm_cmpeq_epi8(a, _mm_set1_epi8(c)); })) == 0;
}
#endif

// Output in one encoding. Markup is ASCII; text goes through Text(), which
// encodes. Positions are in output units, so "where was the last line break"
// is comparable with any earlier Size().
struct TWideSink {
  UnicodeString FOut;
  void Reserve(size_t n) { FOut.reserve(n); }
  UnicodeString Take() { return std::move(FOut); }
  size_t Size() const { return FOut.size(); }
  void Put(char c) { FOut.push_back(static_cast<char16_t>(c)); }
  void Ascii(std::string_view s) { FOut.append(s.begin(), s.end()); }
  void Tabs(size_t n) { FOut.append(n, u'\t'); }
  void Text(const char16_t* p, size_t n) { FOut.append(p, n); }
  void Truncate(size_t n) { FOut.resize(n); }
  bool EndsWithCRLF() const { return FOut.size() >= 2 && FOut[FOut.size() - 2] == u'\r' && FOut.back() == u'\n'; }
  void MaybeFlush() {}
};

// Saving to a stream hands the bytes over in pieces, so the whole text is
// never held twice; pieces small enough to stay in the core's cache from
// being written to being handed on. Size() counts everything written; the
// writer only flushes where no later step looks back past that point.
constexpr size_t kFlushBytes = 1 << 16;

// Bytes go into one buffer through a moving end: FOut is sized ahead (its
// size is room, not content) and FLen bytes of it are written. Each step asks
// for room once, then writes through a raw pointer.
template <class TDerived>
struct TByteSinkBase {
  RawByteString FOut;
  size_t FLen = 0;
  size_t FBase = 0;
  TStream* FStream = nullptr;

  // Enough units per step that the checks cost nothing, few enough that a
  // long text does not inflate the buffer.
  static constexpr size_t kStep = 16384;

  char* Room(size_t n) {
    if (FOut.size() - FLen < n) [[unlikely]]
      Grow(n);
    return FOut.data() + FLen;
  }
  [[gnu::noinline]] void Grow(size_t n) { FOut.resize(std::max(FOut.size() * 2, FLen + n + 4096)); }
  void Reserve(size_t n) { Room(n); }
  // Bytes as they are (a byte-order mark).
  void Bytes(std::string_view s) { Ascii(s); }
  RawByteString Take() {
    FOut.resize(FLen);
    return std::move(FOut);
  }
  size_t Size() const { return FBase + FLen; }
  void Put(char c) {
    *Room(1) = c;
    ++FLen;
  }
  void Ascii(std::string_view s) {
    std::memcpy(Room(s.size()), s.data(), s.size());
    FLen += s.size();
  }
  void Tabs(size_t n) {
    std::memset(Room(n), '\t', n);
    FLen += n;
  }
  void Truncate(size_t n) { FLen = n - FBase; }
  // The bytes written since Size() was aSize.
  std::string_view Since(size_t aSize) const { return {FOut.data() + (aSize - FBase), FBase + FLen - aSize}; }
  // n (at most 32) bytes of s, copied as one block of 32.
  void Short(const char* s, size_t n) {
    std::memcpy(Room(32), s, 32);
    FLen += n;
  }
  void MaybeFlush() {
    if (FStream && FLen >= kFlushBytes) Flush();
  }
  void Flush() {
    if (!FStream) return;
    FStream->WriteBuffer(FOut.data(), static_cast<Integer>(FLen));
    FBase += FLen;
    FLen = 0;
  }
  bool EndsWithCRLF() const { return FLen >= 2 && FOut[FLen - 2] == '\r' && FOut[FLen - 1] == '\n'; }

  // Text as it is; units from 0x80 up are encoded by the derived sink.
  void Text(const char16_t* p, size_t n) {
    const char16_t* end = p + n;
    while (p < end) {
      const size_t k = std::min<size_t>(static_cast<size_t>(end - p), kStep);
      char* o = Room(k);
      const char16_t* stop = p + k;
      while (p < stop && *p < 0x80) *o++ = static_cast<char>(*p++);
      FLen = static_cast<size_t>(o - FOut.data());
      if (p < stop) p = static_cast<TDerived*>(this)->Wide(p, end);
    }
  }

  // Text with "&<>\"" as entities; aLastNL is set at each CR or LF written.
  void EscapedText(const char16_t* p, size_t n, size_t& aLastNL) {
    const char16_t* end = p + n;
    while (p < end) {
      const size_t k = std::min<size_t>(static_cast<size_t>(end - p), kStep);
      char* o = Room(6 * k + 2);  // "&quot;" is the longest, copied as 8 bytes
      const char* base = FOut.data();
      const char16_t* stop = p + k;
      for (; p < stop; ++p) {
#if defined(__SSE2__)
        // Eight units of plain ASCII (nothing to escape, no line break) at a time.
        while (stop - p >= 8) {
          const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
          if (!PlainAscii8(v)) break;
          _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(v, v));
          o += 8;
          p += 8;
        }
        if (p >= stop) break;
#endif
        const char16_t c = *p;
        if (c >= 0x80) break;
        const TEscape& e = kEscapes[c];
        if (e.Length == 0) {
          *o++ = static_cast<char>(c);
        } else if (e.Length == 1) {  // CR or LF
          aLastNL = FBase + static_cast<size_t>(o - base);
          *o++ = static_cast<char>(c);
        } else {
          std::memcpy(o, e.Text, 8);  // padded: one fixed-size copy
          o += e.Length;
        }
      }
      FLen = static_cast<size_t>(o - base);
      if (p < stop) p = static_cast<TDerived*>(this)->Wide(p, end);
    }
  }

  // EscapedText for n (at most 8) units at p where eight can be read: plain
  // ASCII, as most short values are, goes in one step.
  void EscapedShortText(const char16_t* p, size_t n, size_t& aLastNL) {
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if ((NotPlainAscii8(v) & ((1u << (2 * n)) - 1)) == 0) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(Room(8)), _mm_packus_epi16(v, v));
      FLen += n;
      return;
    }
#endif
    EscapedText(p, n, aLastNL);
  }

  // ASCII text as EscapedText writes it: the same bytes in UTF-8 and in any
  // ANSI code page.
  void EscapedAscii(std::string_view s, size_t& aLastNL) {
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end) {
      const size_t k = std::min<size_t>(static_cast<size_t>(end - p), kStep);
      char* o = Room(6 * k + 2);
      const char* base = FOut.data();
      const char* stop = p + k;
      while (p < stop) {
#if defined(__SSE2__)
        while (stop - p >= 16) {
          const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
          if (!PlainAscii16(v)) break;
          _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
          o += 16;
          p += 16;
        }
        if (p >= stop) break;
#endif
        const auto c = static_cast<Byte>(*p++);
        const TEscape& e = kEscapes[c & 0x7F];
        if (e.Length == 0) {
          *o++ = static_cast<char>(c);
        } else if (e.Length == 1) {  // CR or LF
          aLastNL = FBase + static_cast<size_t>(o - base);
          *o++ = static_cast<char>(c);
        } else {
          std::memcpy(o, e.Text, 8);
          o += e.Length;
        }
      }
      FLen = static_cast<size_t>(o - base);
    }
  }
};

// UTF-8 as the lenient conversion writes it: pairs joined, lone surrogates
// encoded like any other unit.
struct TUtf8Sink : TByteSinkBase<TUtf8Sink> {
  // Encodes the run of units from 0x80 up at p; returns where it ends.
  const char16_t* Wide(const char16_t* p, const char16_t* end) {
    const char16_t* stop = p + std::min<size_t>(static_cast<size_t>(end - p), kStep);
    char* o = Room(3 * static_cast<size_t>(stop - p) + 1);  // a pair takes 4 bytes for 2 units
    while (p < stop && *p >= 0x80) {
      uint32_t cp = *p++;
      if (cp >= 0xD800 && cp <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF)
        cp = ((cp - 0xD800) << 10) + (*p++ - 0xDC00) + 0x10000;
      if (cp < 0x800) {
        *o++ = static_cast<char>(0xC0 | (cp >> 6));
      } else {
        if (cp < 0x10000) {
          *o++ = static_cast<char>(0xE0 | (cp >> 12));
        } else {
          *o++ = static_cast<char>(0xF0 | (cp >> 18));
          *o++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        }
        *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      }
      *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    FLen = static_cast<size_t>(o - FOut.data());
    return p;
  }
};

struct TAnsiSink : TByteSinkBase<TAnsiSink> {
  const char16_t* Wide(const char16_t* p, const char16_t* end) {
    const char16_t* run = p;
    while (p < end && *p >= 0x80) ++p;
    Ascii(StringToAnsi(std::u16string_view(run, static_cast<size_t>(p - run))));
    return p;
  }
};

struct TUtf16Sink {
  RawByteString FOut;
  size_t FBase = 0;  // units
  TStream* FStream = nullptr;
  void Reserve(size_t n) { FOut.reserve(n); }
  RawByteString Take() { return std::move(FOut); }
  void Bytes(std::string_view s) { FOut.append(s); }
  void Short(const char* s, size_t n) { FOut.append(s, n); }
  std::string_view Since(size_t aSize) const { return std::string_view(FOut).substr(2 * (aSize - FBase)); }
  size_t Size() const { return FBase + FOut.size() / 2; }
  void MaybeFlush() {
    if (FStream && FOut.size() >= kFlushBytes) Flush();
  }
  void Flush() {
    if (!FStream) return;
    FStream->WriteBuffer(FOut.data(), static_cast<Integer>(FOut.size()));
    FBase += FOut.size() / 2;
    FOut.clear();
  }
  void Put(char c) {
    FOut.push_back(c);
    FOut.push_back('\0');
  }
  void Ascii(std::string_view s) {
    for (char c : s) Put(c);
  }
  void Tabs(size_t n) {
    for (size_t i = 0; i < n; ++i) Put('\t');
  }
  void Text(const char16_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      FOut.push_back(static_cast<char>(p[i] & 0xFF));
      FOut.push_back(static_cast<char>(p[i] >> 8));
    }
  }
  void Truncate(size_t n) { FOut.resize(2 * (n - FBase)); }
  bool EndsWithCRLF() const {
    size_t n = FOut.size();
    return n >= 4 && FOut[n - 4] == '\r' && FOut[n - 3] == 0 && FOut[n - 2] == '\n' && FOut[n - 1] == 0;
  }
};

// Whether an element's content holds a line break is known from the
// position of the last CR or LF written, so no content is scanned twice.
template <class TSink>
class TQZTXmlWriter {
 public:
  explicit TQZTXmlWriter(bool aIndented) : FIndented(aIndented) {}

  void WriteNode(TQZTXmlNode* n, Integer depth);
  TSink FSink;

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);
  void Raw(std::u16string_view s) {
    for (char16_t c : s)
      if (c == u'\r' || c == u'\n') {
        FLastNL = FSink.Size();  // at or after the start of any open content
        break;
      }
    FSink.Text(s.data(), s.size());
  }
  // A name from the table; its line-break flag is kept there. Sinks of bytes
  // keep recent short names of the tree's table as first written and copy
  // them from then on.
  void Name(TQZTXmlNameTable* names, Integer id) {
    if constexpr (requires { FSink.Short(nullptr, 0); }) {
      if (!FNames) {
        FNames = names;
        FEncoded = std::make_unique_for_overwrite<TEncodedName[]>(kEncodedNames);
      }
      if (names == FNames && id >= 0) {
        TEncodedName& name = FEncoded[static_cast<size_t>(id) % kEncodedNames];
        if (name.ID == id) {
          if (name.Break) FLastNL = FSink.Size();
          FSink.Short(name.Bytes, name.Length);
          return;
        }
        const size_t at = FSink.Size();
        PlainName(names, id);
        const std::string_view bytes = FSink.Since(at);
        if (bytes.size() <= sizeof name.Bytes) {
          name.ID = id;
          name.Length = static_cast<Byte>(bytes.size());
          name.Break = names->NameHasBreak(id);
          std::memcpy(name.Bytes, bytes.data(), bytes.size());
        }
        return;
      }
    }
    PlainName(names, id);
  }
  void PlainName(TQZTXmlNameTable* names, Integer id) {
    if (names->NameHasBreak(id)) FLastNL = FSink.Size();
    const std::u16string_view s = names->NameOf(id);
    FSink.Text(s.data(), s.size());
  }
  void Escaped(std::u16string_view s);
  void Value(const Variant& v) {
    if (v.VType() == varUString || v.VType() == varOleStr)
      Escaped(v.RawStr());
    else
      Escaped(QZTXmlValueText(v));
  }
  // An attribute's text; a short one kept in its record is read eight units at once.
  void TextValue(const TQZTXmlAttrData& a) {
    if constexpr (requires { FSink.EscapedShortText(nullptr, 0, FLastNL); }) {
      if (a.ReadsEightUnits()) return FSink.EscapedShortText(a.Text().data(), a.Text().size(), FLastNL);
    }
    Escaped(a.Text());
  }
  void EscapedAscii(std::string_view s) {
    if constexpr (requires { FSink.EscapedAscii(s, FLastNL); }) {
      FSink.EscapedAscii(s, FLastNL);
    } else {
      const UnicodeString wide(s.begin(), s.end());
      Escaped(wide);
    }
  }
  void Attrs(TQZTXmlNode* n);
  void Indent(Integer depth) {
    FSink.Ascii("\r\n");
    FLastNL = FSink.Size() - 1;
    FSink.Tabs(static_cast<size_t>(depth));
  }
  // Writes s, putting a blank into every occurrence of the terminator so a
  // parser cannot end the construct early ("-->" becomes "-- >").
  void Guarded(std::u16string_view s, std::u16string_view terminator);
  void WriteElement(TQZTXmlElement* e, Integer depth);

  size_t FLastNL = kNone;
  const bool FIndented;
  struct TEncodedName {
    Integer ID = -1;
    Byte Length = 0;
    bool Break = false;
    char Bytes[32];
  };
  static constexpr size_t kEncodedNames = 256;
  TQZTXmlNameTable* FNames = nullptr;        // the table whose names are kept encoded
  std::unique_ptr<TEncodedName[]> FEncoded;  // by ID modulo kEncodedNames
};

template <class TSink>
void TQZTXmlWriter<TSink>::Escaped(std::u16string_view s) {
  if constexpr (requires { FSink.EscapedText(s.data(), s.size(), FLastNL); }) {
    FSink.EscapedText(s.data(), s.size(), FLastNL);
    return;
  }
  const char16_t* p = s.data();
  const char16_t* end = p + s.size();
  while (p < end) {
    const char16_t* run = p;
    while (p < end && !(*p < 128 && kEsc[*p])) ++p;
    if (p > run) FSink.Text(run, static_cast<size_t>(p - run));
    if (p >= end) break;
    switch (*p) {
      case u'&':
        FSink.Ascii("&amp;");
        break;
      case u'<':
        FSink.Ascii("&lt;");
        break;
      case u'>':
        FSink.Ascii("&gt;");
        break;
      case u'"':
        FSink.Ascii("&quot;");
        break;
      default:
        FLastNL = FSink.Size();
        FSink.Put(static_cast<char>(*p));
        break;
    }
    ++p;
  }
}

template <class TSink>
void TQZTXmlWriter<TSink>::Guarded(std::u16string_view s, std::u16string_view terminator) {
  for (size_t at; (at = s.find(terminator)) != std::u16string_view::npos;) {
    Raw(s.substr(0, at + terminator.size() - 1));
    FSink.Put(' ');
    s = s.substr(at + terminator.size() - 1);
  }
  Raw(s);
}

template <class TSink>
void TQZTXmlWriter<TSink>::Attrs(TQZTXmlNode* n) {
  TQZTXmlNameTable* names = n->Names();
  for (Integer i = 0; i < n->FAttrCount; ++i) {
    const TQZTXmlAttrData& a = n->FAttrs[i];
    FSink.Put(' ');
    Name(names, a.NameID);
    FSink.Ascii("=\"");
    if (a.IsText())
      TextValue(a);
    else
      Value(a.Other());
    FSink.Put('"');
  }
}

template <class TSink>
void TQZTXmlWriter<TSink>::WriteElement(TQZTXmlElement* e, Integer depth) {
  // Safe point: whatever contains this element is not empty, so nothing
  // written so far is looked at or cut again.
  FSink.MaybeFlush();
  if (FIndented) Indent(depth);
  FSink.Put('<');
  Name(e->Names(), e->FNameID);
  Attrs(e);
  const size_t gt = FSink.Size();
  FSink.Put('>');
  const size_t content = FSink.Size();
  if (e->HasChildren()) {
    QZTXmlCheckLevel(depth + 1);
    TQZTXmlNodeList* list = e->ChildsIfAny();
    const auto& items = list->FItems;
    for (size_t i = 0, n = items.size(); i < n; ++i) {
      // The tree may be larger than the caches: fetch the next siblings and
      // their records meanwhile.
      if (i + 2 < n) QZTXmlPrefetch(items[i + 2].get(), sizeof(TQZTXmlElement));
      if (i + 1 < n) items[i + 1]->PrefetchParts();
      WriteNode(items[i].get(), depth + 1);
    }
  } else if (!e->Data().IsEmpty()) {
    Value(e->Data());
  }
  if (FSink.Size() == content) {
    FSink.Truncate(gt);
    FSink.Ascii("/>");
    return;
  }
  if (FIndented && FLastNL != kNone && FLastNL >= content) {
    // Content with line breaks: the end tag goes on a line of its own.
    if (FSink.Size() - content >= 2 && FSink.EndsWithCRLF())
      FSink.Tabs(static_cast<size_t>(depth));
    else
      Indent(depth);
  }
  FSink.Ascii("</");
  Name(e->Names(), e->FNameID);
  FSink.Put('>');
}

template <class TSink>
void TQZTXmlWriter<TSink>::WriteNode(TQZTXmlNode* n, Integer depth) {
  switch (n->Kind()) {
    case QZT_ELEMENT_NODE:
      WriteElement(static_cast<TQZTXmlElement*>(n), depth);
      break;
    case QZT_TEXT_NODE: {
      const auto* t = static_cast<TQZTXmlText*>(n);
      if (t->IsAscii())
        EscapedAscii(t->AsciiText());
      else
        Value(t->Data());
      break;
    }
    case QZT_CDATA_SECTION_NODE: {
      std::u16string_view s = static_cast<TQZTXmlCDATASection*>(n)->FData;
      for (;;) {
        size_t at = s.find(u"]]>");
        FSink.Ascii("<![CDATA[");
        Raw(s.substr(0, at == std::u16string_view::npos ? s.size() : at + 1));
        FSink.Ascii("]]>");
        if (at == std::u16string_view::npos) break;
        s = s.substr(at + 1);
      }
      break;
    }
    case QZT_COMMENT_NODE:
      FSink.Ascii("<!--");
      Guarded(static_cast<TQZTXmlComment*>(n)->FData, u"-->");
      FSink.Ascii("-->");
      break;
    case QZT_PROCESSING_INSTRUCTION_NODE: {
      auto* pi = static_cast<TQZTXmlProcessingInstruction*>(n);
      FSink.Ascii("<?");
      Name(pi->Names(), pi->FTargetID);
      if (!pi->FData.empty()) {
        FSink.Put(' ');
        Guarded(pi->FData, u"?>");
      } else {
        Attrs(pi);
      }
      FSink.Ascii("?>");
      break;
    }
    case QZT_DOCUMENT_NODE:
      if (TQZTXmlNodeList* list = n->ChildsIfAny()) {
        QZTXmlCheckLevel(depth);
        for (const IPtr<TQZTXmlNode>& c : list->FItems) WriteNode(c.get(), depth);
      }
      break;
    default:
      break;
  }
}

template <class TSink>
auto WriteAll(TQZTXmlNode* aNode, size_t aReserve = 0) {
  TQZTXmlWriter<TSink> w(!aNode->EffectivePreserveWhiteSpace());
  w.FSink.Reserve(aReserve);
  w.WriteNode(aNode, 0);
  return w.FSink.Take();
}

template <class TSink>
void StreamAll(TQZTXmlNode* aNode, TStream& aStream, std::string_view aMark, size_t aHint) {
  TQZTXmlWriter<TSink> w(!aNode->EffectivePreserveWhiteSpace());
  w.FSink.FStream = &aStream;
  w.FSink.Reserve(std::min(aHint + aHint / 8, 2 * kFlushBytes));
  w.FSink.Bytes(aMark);
  w.WriteNode(aNode, 0);
  w.FSink.Flush();
}

}  // namespace

UnicodeString QZTXmlNodeXML(TQZTXmlNode* aNode) { return WriteAll<TWideSink>(aNode); }

UnicodeString TQZTXmlNode::XML() { return QZTXmlNodeXML(this); }

UnicodeString TQZTXmlNodeList::XML() {
  UnicodeString s;
  for (const IPtr<TQZTXmlNode>& n : FItems) s += QZTXmlNodeXML(n.get());
  return s;
}

RawByteString QZTXmlEncodeXML(TQZTXmlNode* aNode, TQZTBOM anEncoding, size_t aSizeHint) {
  // The mark, then the text written straight in the encoding.
  switch (anEncoding) {
    case bomNone:
      return WriteAll<TAnsiSink>(aNode, aSizeHint);
    case bomUTF16LE:
      return "\xFF\xFE" + WriteAll<TUtf16Sink>(aNode, aSizeHint);
    case bomUTF8: {
      TQZTXmlWriter<TUtf8Sink> w(!aNode->EffectivePreserveWhiteSpace());
      w.FSink.Reserve(aSizeHint + aSizeHint / 8);
      w.FSink.Bytes("\xEF\xBB\xBF");
      w.WriteNode(aNode, 0);
      return w.FSink.Take();
    }
    default:
      QZTXmlError(SQZTEncodingNotSupported);
  }
}

void QZTXmlStreamXML(TQZTXmlNode* aNode, TQZTBOM anEncoding, TStream& aStream, size_t aSizeHint) {
  switch (anEncoding) {
    case bomNone:
      return StreamAll<TAnsiSink>(aNode, aStream, "", aSizeHint);
    case bomUTF16LE:
      return StreamAll<TUtf16Sink>(aNode, aStream, "\xFF\xFE", 2 * aSizeHint);
    case bomUTF8:
      return StreamAll<TUtf8Sink>(aNode, aStream, "\xEF\xBB\xBF", aSizeHint);
    default:
      QZTXmlError(SQZTEncodingNotSupported);
  }
}

}  // namespace kestrane

// The writer (tab-indented or compact XML text) and text load and save.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>

#include "core/QZTFiles.h"
#include "core/QZTRTLConst.h"
#include "core/QZTUnicode.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "xml/QZTXmlNodes.h"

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

// Builds the text in one buffer. Whether an element's content holds a line
// break is known from the position of the last CR or LF written, so no
// content is scanned twice.
class TQZTXmlWriter {
 public:
  explicit TQZTXmlWriter(bool aIndented) : FIndented(aIndented) {}

  void WriteNode(TQZTXmlNode* n, Integer depth);
  UnicodeString Take() { return std::move(FOut); }

 private:
  void Raw(std::u16string_view s) {
    for (size_t i = s.size(); i-- > 0;)
      if (s[i] == u'\r' || s[i] == u'\n') {
        FLastNL = FOut.size() + i;
        break;
      }
    FOut.append(s);
  }
  void Escaped(std::u16string_view s);
  void Attrs(TQZTXmlNode* n);
  void Indent(Integer depth) {
    FOut.append(u"\r\n");
    FLastNL = FOut.size() - 1;
    FOut.append(static_cast<size_t>(depth), u'\t');
  }
  // Writes s, putting a blank into every occurrence of the terminator so a
  // parser cannot end the construct early ("-->" becomes "-- >").
  void Guarded(std::u16string_view s, std::u16string_view terminator);
  void WriteElement(TQZTXmlElement* e, Integer depth);

  UnicodeString FOut;
  size_t FLastNL = UnicodeString::npos;
  const bool FIndented;
};

void TQZTXmlWriter::Escaped(std::u16string_view s) {
  const char16_t* p = s.data();
  const char16_t* end = p + s.size();
  while (p < end) {
    const char16_t* run = p;
    while (p < end && !(*p < 128 && kEsc[*p])) ++p;
    FOut.append(run, p);
    if (p >= end) break;
    switch (*p) {
      case u'&': FOut.append(u"&amp;"); break;
      case u'<': FOut.append(u"&lt;"); break;
      case u'>': FOut.append(u"&gt;"); break;
      case u'"': FOut.append(u"&quot;"); break;
      default:
        FLastNL = FOut.size();
        FOut.push_back(*p);
        break;
    }
    ++p;
  }
}

void TQZTXmlWriter::Guarded(std::u16string_view s, std::u16string_view terminator) {
  for (size_t at; (at = s.find(terminator)) != std::u16string_view::npos;) {
    Raw(s.substr(0, at + terminator.size() - 1));
    FOut.push_back(u' ');
    s = s.substr(at + terminator.size() - 1);
  }
  Raw(s);
}

void TQZTXmlWriter::Attrs(TQZTXmlNode* n) {
  TQZTXmlNameTable* names = n->Names();
  for (Integer i = 0; i < n->AttrCount(); ++i) {
    const TQZTXmlAttrData& a = n->AttrData(i);
    FOut.push_back(u' ');
    Raw(names->NameOf(a.NameID));
    FOut.append(u"=\"");
    if (a.Value.VType() == varUString || a.Value.VType() == varOleStr)
      Escaped(a.Value.RawStr());
    else
      Escaped(QZTXmlValueText(a.Value));
    FOut.push_back(u'"');
  }
}

void TQZTXmlWriter::WriteElement(TQZTXmlElement* e, Integer depth) {
  const UnicodeString& name = e->Names()->NameOf(e->FNameID);
  if (FIndented) Indent(depth);
  FOut.push_back(u'<');
  Raw(name);
  Attrs(e);
  const size_t gt = FOut.size();
  FOut.push_back(u'>');
  const size_t content = FOut.size();
  if (e->HasChildren()) {
    if (depth >= QZTXmlMaxDepth) QZTXmlDepthError();
    TQZTXmlNodeList* list = e->ChildsIfAny();
    for (Integer i = 0; i < list->GetCount(); ++i) WriteNode(list->Get(i), depth + 1);
  } else if (!e->FData.IsEmpty()) {
    if (e->FData.VType() == varUString || e->FData.VType() == varOleStr)
      Escaped(e->FData.RawStr());
    else
      Escaped(QZTXmlValueText(e->FData));
  }
  if (FOut.size() == content) {
    FOut.resize(gt);
    FOut.append(u"/>");
    return;
  }
  if (FIndented && FLastNL != UnicodeString::npos && FLastNL >= content) {
    // Content with line breaks: the end tag goes on a line of its own.
    const bool endsWithCRLF = FOut.size() - content >= 2 && FOut[FOut.size() - 2] == u'\r' && FOut.back() == u'\n';
    if (endsWithCRLF)
      FOut.append(static_cast<size_t>(depth), u'\t');
    else
      Indent(depth);
  }
  FOut.append(u"</");
  Raw(name);
  FOut.push_back(u'>');
}

void TQZTXmlWriter::WriteNode(TQZTXmlNode* n, Integer depth) {
  switch (n->Kind()) {
    case QZT_ELEMENT_NODE:
      WriteElement(static_cast<TQZTXmlElement*>(n), depth);
      break;
    case QZT_TEXT_NODE: {
      const Variant& v = static_cast<TQZTXmlText*>(n)->FData;
      if (v.VType() == varUString || v.VType() == varOleStr)
        Escaped(v.RawStr());
      else
        Escaped(QZTXmlValueText(v));
      break;
    }
    case QZT_CDATA_SECTION_NODE: {
      std::u16string_view s = static_cast<TQZTXmlCDATASection*>(n)->FData;
      for (;;) {
        size_t at = s.find(u"]]>");
        FOut.append(u"<![CDATA[");
        Raw(s.substr(0, at == std::u16string_view::npos ? s.size() : at + 1));
        FOut.append(u"]]>");
        if (at == std::u16string_view::npos) break;
        s = s.substr(at + 1);
      }
      break;
    }
    case QZT_COMMENT_NODE:
      FOut.append(u"<!--");
      Guarded(static_cast<TQZTXmlComment*>(n)->FData, u"-->");
      FOut.append(u"-->");
      break;
    case QZT_PROCESSING_INSTRUCTION_NODE: {
      auto* pi = static_cast<TQZTXmlProcessingInstruction*>(n);
      FOut.append(u"<?");
      Raw(pi->Names()->NameOf(pi->FTargetID));
      if (!pi->FData.empty()) {
        FOut.push_back(u' ');
        Guarded(pi->FData, u"?>");
      } else {
        Attrs(pi);
      }
      FOut.append(u"?>");
      break;
    }
    case QZT_DOCUMENT_NODE:
      if (TQZTXmlNodeList* list = n->ChildsIfAny()) {
        if (depth >= QZTXmlMaxDepth) QZTXmlDepthError();
        for (Integer i = 0; i < list->GetCount(); ++i) WriteNode(list->Get(i), depth);
      }
      break;
    default:
      break;
  }
}

// --- decoding -------------------------------------------------------------------

// UTF-8 bytes to text; a byte that starts no valid sequence is taken as its
// ANSI character, so nothing is lost.
UnicodeString DecodeUtf8Lenient(std::string_view bytes) {
  UnicodeString out;
  out.resize(bytes.size());
  char16_t* o = out.data();
  const auto* p = reinterpret_cast<const Byte*>(bytes.data());
  const Byte* end = p + bytes.size();
  while (p < end) {
    Byte b = *p;
    if (b < 0x80) {
      *o++ = b;
      ++p;
      continue;
    }
    Integer trail = QZTUTF8TrailBytes(b);
    if (trail >= 1 && trail <= 3 && end - p > trail && QZTIsLegalUTF8(p, trail + 1)) {
      uint32_t cp = b & (0x3F >> trail);
      for (Integer k = 1; k <= trail; ++k) cp = (cp << 6) | (p[k] & 0x3F);
      if (cp < 0xD800 || (cp > 0xDFFF && cp <= 0xFFFF)) {
        *o++ = static_cast<char16_t>(cp);
        p += trail + 1;
        continue;
      }
      if (cp >= 0x10000 && cp <= 0x10FFFF) {
        cp -= 0x10000;
        *o++ = static_cast<char16_t>(0xD800 + (cp >> 10));
        *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        p += trail + 1;
        continue;
      }
    }
    *o++ = AnsiToString(std::string_view(reinterpret_cast<const char*>(p), 1))[0];
    ++p;
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

constexpr std::string_view kBinaryHeader = "< binary-xml >";

RawByteString ReadRest(TStream& aStream) {
  RawByteString bytes;
  Int64 rest = aStream.Size() - aStream.Position();
  if (rest > 0) bytes.reserve(static_cast<size_t>(rest));
  char buf[65536];
  for (;;) {
    Integer n = aStream.Read(buf, sizeof buf);
    if (n <= 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  return bytes;
}

void WriteFileWhole(const UnicodeString& aFileName, std::string_view aBytes) {
  const std::string path = StringToUtf8(aFileName);
  auto fail = [&] { throw EFCreateError(Format(QZTLoadResString(SQZTCannotCreateFile), {aFileName})); };
  if (path.empty()) fail();
  // Written next to the target, then renamed over it: the old file stays
  // whole until the new one is complete.
  std::string temp = path + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) fail();
  size_t done = 0;
  bool ok = true;
  while (ok && done < aBytes.size()) {
    ssize_t n = ::write(fd, aBytes.data() + done, aBytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::chmod(temp.c_str(), 0644) == 0;
  ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    fail();
  }
}

}  // namespace

void QZTXmlWriteFile(const UnicodeString& aFileName, std::string_view aBytes) { WriteFileWhole(aFileName, aBytes); }

UnicodeString QZTXmlNodeXML(TQZTXmlNode* aNode) {
  TQZTXmlWriter w(!aNode->EffectivePreserveWhiteSpace());
  w.WriteNode(aNode, 0);
  return w.Take();
}

// --- document load and save -------------------------------------------------------

RawByteString TQZTXmlDocument::SaveToBytes() {
  UnicodeString text = QZTXmlNodeXML(this);
  RawByteString out;
  switch (FBOM) {
    case bomNone:
      return StringToAnsi(text);
    case bomUTF16LE:
      out.reserve(2 + text.size() * 2);
      out.append("\xFF\xFE");
      for (char16_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
      }
      return out;
    case bomUTF8: {
      RawByteString utf8;
      QZTWideToUTF8(text, utf8, cfLenientConversion, false);
      out.reserve(3 + utf8.size());
      out.append("\xEF\xBB\xBF");
      out.append(utf8);
      return out;
    }
    default:
      QZTXmlError(SQZTEncodingNotSupported);
  }
}

void TQZTXmlDocument::Save(TStream& aStream) {
  RawByteString bytes = SaveToBytes();
  aStream.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
}

void TQZTXmlDocument::SaveToFile(const UnicodeString& aFileName) { WriteFileWhole(aFileName, SaveToBytes()); }

void TQZTXmlDocument::LoadFromBytes(std::string_view aBytes) {
  if (aBytes.size() >= 15 && aBytes.substr(0, 14) == kBinaryHeader) {
    LoadBinaryFromBytes(aBytes);
    return;
  }
  TQZTBOM bom = bomNone;
  size_t skip = 0;
  if (aBytes.size() >= 4 && aBytes.substr(0, 4) == std::string_view("\0\0\xFE\xFF", 4))
    bom = bomUTF32BE;
  else if (aBytes.size() >= 4 && aBytes.substr(0, 4) == std::string_view("\xFF\xFE\0\0", 4))
    bom = bomUTF32LE;
  else if (aBytes.substr(0, 2) == "\xFE\xFF")
    bom = bomUTF16BE;
  else if (aBytes.substr(0, 2) == "\xFF\xFE")
    bom = bomUTF16LE, skip = 2;
  else if (aBytes.substr(0, 3) == "\xEF\xBB\xBF")
    bom = bomUTF8, skip = 3;
  else if (aBytes.substr(0, 3) == "\x2B\x2F\x76")
    bom = bomUTF7;
  if (bom != bomNone && bom != bomUTF16LE && bom != bomUTF8) QZTXmlError(SQZTEncodingNotSupported);
  std::string_view body = aBytes.substr(skip);
  UnicodeString text;
  if (bom == bomUTF16LE) {
    text.resize(body.size() / 2);
    for (size_t i = 0; i < text.size(); ++i)
      text[i] = static_cast<char16_t>(static_cast<Byte>(body[2 * i]) | (static_cast<Byte>(body[2 * i + 1]) << 8));
  } else if (bom == bomUTF8) {
    text = DecodeUtf8Lenient(body);
  } else {
    text = AnsiToString(body);
  }
  if (bom == bomNone) {
    UnicodeString def = LowerCase(QZTXmlDefaultEncoding);
    if (def == u"utf-8")
      bom = bomUTF8;
    else if (def == u"utf-16le")
      bom = bomUTF16LE;
  }
  // Parsed aside and taken over only when complete: a failed load leaves
  // the document as it was.
  IPtr<TQZTXmlDocument> parsed(new TQZTXmlDocument(FNames.get()));
  parsed->GetChilds()->ParseXML(text, FNames.get(), FPreserveWhiteSpace);
  AdoptContent(*parsed);
  FBOM = bom;
}

void TQZTXmlDocument::Load(TStream& aStream) { LoadFromBytes(ReadRest(aStream)); }

void TQZTXmlDocument::LoadFromFile(const UnicodeString& aFileName) {
  TQZTFileStream stream(aFileName, 0);
  Load(stream);
}

void TQZTXmlDocument::LoadXML(const UnicodeString& aXML) {
  if (aXML.size() >= 14 && std::equal(kBinaryHeader.begin(), kBinaryHeader.end(), aXML.begin())) {
    LoadBinaryXML(aXML);
    return;
  }
  IPtr<TQZTXmlDocument> parsed(new TQZTXmlDocument(FNames.get()));
  parsed->GetChilds()->ParseXML(aXML, FNames.get(), FPreserveWhiteSpace);
  AdoptContent(*parsed);
  if (FBOM == bomNone) {
    UnicodeString def = LowerCase(QZTXmlDefaultEncoding);
    if (def == u"utf-8")
      FBOM = bomUTF8;
    else if (def == u"utf-16le")
      FBOM = bomUTF16LE;
  }
}

void TQZTXmlDocument::LoadResource(const UnicodeString& aName, const UnicodeString& aType) {
  HRSRC res = FindResourceW(HInstance, aName.c_str(), aType.c_str());
  if (!res) return;
  HGLOBAL h = kestrane::LoadResource(HInstance, res);
  DWORD size = SizeofResource(HInstance, res);
  const void* data = h ? LockResource(h) : nullptr;
  if (!data || size == 0) return;
  LoadXML(AnsiToString(std::string_view(static_cast<const char*>(data), size)));
}

}  // namespace kestrane

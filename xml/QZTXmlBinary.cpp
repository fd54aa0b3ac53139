// The binary form: header, option word, name table, then the node tree with
// typed values. The reader checks every count, index and size against what
// is left of the input before it allocates or indexes.

#include <algorithm>
#include <cstring>

#include "core/QZTRTLConst.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Text.h"
#include "xml/QZTXmlNodes.h"

namespace kestrane {

void QZTXmlWriteFile(const UnicodeString& aFileName, std::string_view aBytes);

namespace {
constexpr std::string_view kHeader = "< binary-xml >";
}

// --- writer -------------------------------------------------------------------------

class TQZTBinXmlWriter {
 public:
  explicit TQZTBinXmlWriter(Integer anOptions) : FOptions(anOptions) {}

  void Write(const void* aBuf, size_t aSize) { FData.append(static_cast<const char*>(aBuf), aSize); }
  void WriteByte(Byte b) { FData.push_back(static_cast<char>(b)); }
  void WriteLongint(Integer v) {
    if (v >= 0 && v <= 127) {
      WriteByte(static_cast<Byte>(v));
    } else if (v >= 128 && v <= 0x7EFF) {
      WriteByte(static_cast<Byte>((v >> 8) | 0x80));
      WriteByte(static_cast<Byte>(v & 0xFF));
    } else {
      WriteByte(0xFF);
      WriteRaw32(static_cast<uint32_t>(v));
    }
  }
  void WriteRaw32(uint32_t v) {
    for (int i = 0; i < 4; ++i) WriteByte(static_cast<Byte>(v >> (8 * i)));
  }
  void WriteRaw64(uint64_t v) {
    for (int i = 0; i < 8; ++i) WriteByte(static_cast<Byte>(v >> (8 * i)));
  }
  void WriteAnsiString(std::string_view bytes) {
    WriteLongint(static_cast<Integer>(bytes.size()));
    Write(bytes.data(), bytes.size());
  }
  void WriteWideString(std::u16string_view s) {
    WriteLongint(static_cast<Integer>(s.size()));
    for (char16_t c : s) {
      WriteByte(static_cast<Byte>(c & 0xFF));
      WriteByte(static_cast<Byte>(c >> 8));
    }
  }
  void WriteXmlString(std::u16string_view s) {
    if (FOptions & 1)
      WriteWideString(s);
    else
      WriteAnsiString(StringToAnsi(s));
  }
  void WriteVariant(const Variant& v);
  void WriteAttrs(const TQZTXmlNode* n);
  void WriteChilds(TQZTXmlNode* n, Integer depth);
  void WriteNode(TQZTXmlNode* n, Integer depth);

  RawByteString FData;
  const Integer FOptions;
};

void TQZTBinXmlWriter::WriteVariant(const Variant& v) {
  TVarType t = v.VType();
  // Text values (the type of every parsed and SetAttr value) go as wide strings.
  WriteLongint(t == varUString ? varOleStr : t);
  switch (t) {
    case varEmpty:
    case varNull:
      break;
    case varSmallint:
    case varBoolean:
    case varWord: {
      uint16_t x = t == varBoolean ? (v.RawInt() ? 0xFFFF : 0) : static_cast<uint16_t>(v.RawInt());
      WriteByte(static_cast<Byte>(x));
      WriteByte(static_cast<Byte>(x >> 8));
      break;
    }
    case varInteger:
    case varLongWord:
      WriteRaw32(static_cast<uint32_t>(v.RawInt()));
      break;
    case varSingle: {
      float f = v.RawSingle();
      uint32_t bits;
      std::memcpy(&bits, &f, 4);
      WriteRaw32(bits);
      break;
    }
    case varDouble:
    case varDate: {
      double d = v.RawDouble();
      uint64_t bits;
      std::memcpy(&bits, &d, 8);
      WriteRaw64(bits);
      break;
    }
    case varCurrency:
    case varInt64:
      WriteRaw64(static_cast<uint64_t>(v.RawInt()));
      break;
    case varShortInt:
    case varByte:
      WriteByte(static_cast<Byte>(v.RawInt()));
      break;
    case varOleStr:
    case varUString:
      WriteWideString(v.RawStr());
      break;
    case varString:
      WriteAnsiString(v.RawAnsi());
      break;
    case varByteArray:
      WriteLongint(static_cast<Integer>(v.RawBytes().size()));
      Write(v.RawBytes().data(), v.RawBytes().size());
      break;
    default:
      QZTXmlError(SQZTWriteValueInvalidType);
  }
}

void TQZTBinXmlWriter::WriteAttrs(const TQZTXmlNode* n) {
  WriteLongint(const_cast<TQZTXmlNode*>(n)->AttrCount());
  for (Integer i = 0; i < const_cast<TQZTXmlNode*>(n)->AttrCount(); ++i) {
    WriteLongint(n->AttrData(i).NameID);
    WriteVariant(n->AttrData(i).Value());
  }
}

void TQZTBinXmlWriter::WriteChilds(TQZTXmlNode* n, Integer depth) {
  TQZTXmlNodeList* list = n->ChildsIfAny();
  Integer count = list ? list->GetCount() : 0;
  WriteLongint(count);
  if (count && depth >= QZTXmlMaxDepth) QZTXmlDepthError();
  for (Integer i = 0; i < count; ++i) WriteNode(list->Get(i), depth + 1);
}

void TQZTBinXmlWriter::WriteNode(TQZTXmlNode* n, Integer depth) {
  WriteByte(static_cast<Byte>(n->Kind()));
  switch (n->Kind()) {
    case QZT_ELEMENT_NODE: {
      auto* e = static_cast<TQZTXmlElement*>(n);
      WriteLongint(e->FNameID);
      WriteVariant(e->HasChildren() ? Variant() : e->Data());
      WriteAttrs(e);
      WriteChilds(e, depth);
      break;
    }
    case QZT_TEXT_NODE:
      WriteVariant(static_cast<TQZTXmlText*>(n)->FData);
      break;
    case QZT_CDATA_SECTION_NODE:
    case QZT_COMMENT_NODE:
      WriteXmlString(static_cast<TQZTXmlCharacterData*>(n)->FData);
      break;
    case QZT_PROCESSING_INSTRUCTION_NODE: {
      auto* pi = static_cast<TQZTXmlProcessingInstruction*>(n);
      WriteLongint(pi->FTargetID);
      WriteXmlString(pi->FData);
      WriteAttrs(pi);
      WriteChilds(pi, depth);
      break;
    }
    default:
      QZTXmlError(SQZTBinaryXmlWriteNodeType);
  }
}

void TQZTXmlNameTable::SaveBinXml(TQZTBinXmlWriter& aWriter) const {
  aWriter.WriteLongint(Count());
  for (size_t i = 0; i < FNames.size(); ++i) aWriter.WriteXmlString(FNames[i]);
  aWriter.WriteLongint(static_cast<Integer>(FBucketCount));
  std::vector<std::pair<Cardinal, Integer>> order = FBucketEntries;
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  Integer used = 0;
  for (size_t i = 0; i < order.size(); ++i)
    if (i == 0 || order[i].first != order[i - 1].first) ++used;
  aWriter.WriteLongint(used);
  for (size_t i = 0; i < order.size();) {
    size_t j = i;
    while (j < order.size() && order[j].first == order[i].first) ++j;
    aWriter.WriteLongint(static_cast<Integer>(order[i].first));
    aWriter.WriteLongint(static_cast<Integer>(j - i));
    for (size_t k = i; k < j; ++k) aWriter.WriteRaw32(static_cast<uint32_t>(order[k].second));
    i = j;
  }
}

RawByteString TQZTXmlDocument::SaveBinaryToBytes(Integer anOptions) {
  TQZTBinXmlWriter w(anOptions);
  w.Write(kHeader.data(), kHeader.size());
  w.WriteRaw32(static_cast<uint32_t>(anOptions));
  FNames->SaveBinXml(w);
  w.WriteAttrs(this);
  w.WriteChilds(this, 0);
  return std::move(w.FData);
}

UnicodeString TQZTXmlDocument::BinaryXML() {
  RawByteString bytes = SaveBinaryToBytes(0);
  UnicodeString s(bytes.size(), u'\0');
  for (size_t i = 0; i < bytes.size(); ++i) s[i] = static_cast<Byte>(bytes[i]);
  return s;
}

void TQZTXmlDocument::SaveBinary(TStream& aStream, Integer anOptions) {
  RawByteString bytes = SaveBinaryToBytes(anOptions);
  aStream.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
}

void TQZTXmlDocument::SaveBinaryToFile(const UnicodeString& aFileName, Integer anOptions) {
  QZTXmlWriteFile(aFileName, SaveBinaryToBytes(anOptions));
}

// --- reader -------------------------------------------------------------------------

class TQZTBinXmlReader {
 public:
  explicit TQZTBinXmlReader(std::string_view aData) : FData(aData) {}

  size_t Rest() const { return FData.size() - FPos; }
  void Read(void* aBuf, size_t aSize) {
    if (aSize > Rest()) QZTXmlError(SQZTReadDataError);
    if (aSize == 0) return;
    std::memcpy(aBuf, FData.data() + FPos, aSize);
    FPos += aSize;
  }
  Byte ReadByte() {
    if (Rest() < 1) QZTXmlError(SQZTReadDataError);
    return static_cast<Byte>(FData[FPos++]);
  }
  uint32_t ReadRaw32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(ReadByte()) << (8 * i);
    return v;
  }
  uint64_t ReadRaw64() {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(ReadByte()) << (8 * i);
    return v;
  }
  Integer ReadLongint() {
    Byte b = ReadByte();
    if (b < 128) return b;
    if (b == 0xFF) return static_cast<Integer>(ReadRaw32());
    return (b & 0x7F) * 256 + ReadByte();
  }
  // A count of items of at least aItemSize bytes each that must fit in the rest.
  size_t ReadCount(size_t aItemSize) {
    Integer n = ReadLongint();
    if (n < 0 || static_cast<size_t>(n) > Rest() / aItemSize) QZTXmlError(SQZTReadDataError);
    return static_cast<size_t>(n);
  }
  AnsiString ReadAnsiString() {
    size_t n = ReadCount(1);
    AnsiString s(FData.substr(FPos, n));
    FPos += n;
    return s;
  }
  UnicodeString ReadWideString() {
    size_t n = ReadCount(2);
    UnicodeString s(n, u'\0');
    for (size_t i = 0; i < n; ++i)
      s[i] = static_cast<char16_t>(static_cast<Byte>(FData[FPos + 2 * i]) |
                                   (static_cast<Byte>(FData[FPos + 2 * i + 1]) << 8));
    FPos += 2 * n;
    return s;
  }
  UnicodeString ReadXmlString() { return (FOptions & 1) ? ReadWideString() : AnsiToString(ReadAnsiString()); }
  Variant ReadVariant();
  void ReadAttrs(TQZTXmlNode* n);
  void ReadChilds(TQZTXmlNode* n, TQZTXmlNameTable* aNames, Integer depth);

  Integer FOptions = 0;

 private:
  std::string_view FData;
  size_t FPos = 0;
};

Variant TQZTBinXmlReader::ReadVariant() {
  Integer t = ReadLongint();
  switch (t) {
    case varEmpty:
      return Variant();
    case varNull:
      return Variant::Null();
    case varSmallint: {
      uint16_t x = ReadByte();
      x |= static_cast<uint16_t>(ReadByte() << 8);
      return Variant::FromSmallInt(static_cast<SmallInt>(x));
    }
    case varBoolean: {
      uint16_t x = ReadByte();
      x |= static_cast<uint16_t>(ReadByte() << 8);
      return Variant(x != 0);
    }
    case varWord: {
      uint16_t x = ReadByte();
      x |= static_cast<uint16_t>(ReadByte() << 8);
      return Variant::FromWord(x);
    }
    case varInteger:
      return Variant(static_cast<Integer>(ReadRaw32()));
    case varLongWord:
      return Variant::FromLongWord(ReadRaw32());
    case varSingle: {
      uint32_t bits = ReadRaw32();
      float f;
      std::memcpy(&f, &bits, 4);
      return Variant::FromSingle(f);
    }
    case varDouble:
    case varDate: {
      uint64_t bits = ReadRaw64();
      double d;
      std::memcpy(&d, &bits, 8);
      return t == varDate ? Variant::FromDate(d) : Variant(d);
    }
    case varCurrency:
      return Variant::FromCurrencyScaled(static_cast<Int64>(ReadRaw64()));
    case varInt64:
      return Variant(static_cast<long long>(ReadRaw64()));
    case varShortInt:
      return Variant::FromShortInt(static_cast<ShortInt>(ReadByte()));
    case varByte:
      return Variant::FromByte(ReadByte());
    case varOleStr:
      return Variant(ReadWideString());
    case varString:
      return Variant(AnsiToString(ReadAnsiString()));
    case varByteArray: {
      size_t n = ReadCount(1);
      std::vector<Byte> bytes(n);
      Read(bytes.data(), n);
      return Variant::FromBytes(std::move(bytes));
    }
    default:
      QZTXmlError(SQZTReadValueInvalidType);
  }
}

void TQZTBinXmlReader::ReadAttrs(TQZTXmlNode* n) {
  size_t count = ReadCount(2);
  for (size_t i = 0; i < count; ++i) {
    Integer id = ReadLongint();
    n->AddAttrData(id, ReadVariant());
  }
}

void TQZTBinXmlReader::ReadChilds(TQZTXmlNode* n, TQZTXmlNameTable* aNames, Integer depth) {
  size_t count = ReadCount(2);
  if (count == 0) return;
  if (depth >= QZTXmlMaxDepth) QZTXmlDepthError();
  TQZTXmlNodeList* list = n->GetChilds();
  list->Clear();
  for (size_t i = 0; i < count; ++i) {
    Byte type = ReadByte();
    switch (type) {
      case QZT_ELEMENT_NODE: {
        auto* e = new TQZTXmlElement(aNames, ReadLongint());
        list->AppendNew(e);
        e->SetData(ReadVariant());
        ReadAttrs(e);
        ReadChilds(e, aNames, depth + 1);
        break;
      }
      case QZT_TEXT_NODE:
        list->AppendNew(new TQZTXmlText(aNames, ReadVariant()));
        break;
      case QZT_CDATA_SECTION_NODE:
        list->AppendNew(new TQZTXmlCDATASection(aNames, ReadXmlString()));
        break;
      case QZT_PROCESSING_INSTRUCTION_NODE: {
        Integer target = ReadLongint();
        auto* pi = new TQZTXmlProcessingInstruction(aNames, target, UnicodeString());
        list->AppendNew(pi);
        pi->FData = ReadXmlString();
        ReadAttrs(pi);
        ReadChilds(pi, aNames, depth + 1);
        break;
      }
      case QZT_COMMENT_NODE:
        list->AppendNew(new TQZTXmlComment(aNames, ReadXmlString()));
        break;
      default:
        QZTXmlError(SQZTBinaryXmlReadNodeType);
    }
  }
}

void TQZTXmlNameTable::LoadBinXml(TQZTBinXmlReader& aReader) {
  size_t n = aReader.ReadCount(1);
  TSpellings names;
  names.reserve(n);
  for (size_t i = 0; i < n; ++i) names.push_back(aReader.ReadXmlString());
  Integer buckets = aReader.ReadLongint();
  if (buckets <= 0) QZTXmlError(SQZTReadDataError);
  size_t used = aReader.ReadCount(2);
  if (used > static_cast<size_t>(buckets)) QZTXmlError(SQZTReadDataError);
  std::vector<std::pair<Cardinal, Integer>> entries;
  for (size_t k = 0; k < used; ++k) {
    Integer bucket = aReader.ReadLongint();
    if (bucket < 0 || bucket >= buckets) QZTXmlError(SQZTReadDataError);
    size_t c = aReader.ReadCount(4);
    for (size_t i = 0; i < c; ++i) {
      auto id = static_cast<Integer>(aReader.ReadRaw32());
      if (id < 0 || static_cast<size_t>(id) >= n) QZTXmlError(SQZTReadDataError);
      entries.emplace_back(static_cast<Cardinal>(bucket), id);
    }
  }
  FNames = std::move(names);
  NoteBreaks();
  FBucketCount = static_cast<Cardinal>(buckets);
  FBucketEntries = std::move(entries);
  RebuildIndex();
}

void TQZTXmlDocument::LoadBinaryFromBytes(std::string_view aBytes) {
  TQZTBinXmlReader r(aBytes);
  char header[14];
  r.Read(header, sizeof header);
  r.FOptions = static_cast<Integer>(r.ReadRaw32());
  // Built aside on a fresh table and taken over only when complete.
  IPtr<TQZTXmlNameTable> names(new TQZTXmlNameTable(4096, true));
  names->LoadBinXml(r);
  IPtr<TQZTXmlDocument> parsed(new TQZTXmlDocument(names.get()));
  r.ReadAttrs(parsed.get());
  r.ReadChilds(parsed.get(), names.get(), 0);
  AdoptContent(*parsed);
}

void TQZTXmlDocument::LoadBinaryXML(const UnicodeString& aXML) {
  RawByteString bytes(aXML.size(), '\0');
  for (size_t i = 0; i < aXML.size(); ++i) {
    if (aXML[i] > 0xFF) QZTXmlError(SQZTReadDataError);
    bytes[i] = static_cast<char>(aXML[i]);
  }
  LoadBinaryFromBytes(bytes);
}

}  // namespace kestrane

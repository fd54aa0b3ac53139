// The binary form: header, option word, name table, then the node tree with
// typed values. The reader checks every count, index and size against what
// is left of the input before it allocates or indexes, and every name ID
// against the table it loaded.

#include "xml/QZTXmlBinary.h"

#include <algorithm>
#include <cstring>

#include "core/QZTRTLConst.h"
#include "core/QZTUnicode.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"

namespace kestrane {

// --- writer -------------------------------------------------------------------------

void TQZTBinXmlWriter::WriteNameID(Integer anID) {
  const Integer id = FNames->Use(anID);
  // A file that names nothing there would not load again.
  if (id < 0) throw Exception(Format(u"XML name ID %d is not in the document's name table", {anID}));
  WriteLongint(id);
}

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
    WriteNameID(n->AttrData(i).NameID);
    WriteVariant(n->AttrData(i).Value());
  }
}

void TQZTBinXmlWriter::WriteChilds(TQZTXmlNode* n, Integer aLevel) {
  TQZTXmlNodeList* list = n->ChildsIfAny();
  Integer count = list ? list->GetCount() : 0;
  WriteLongint(count);
  if (count) QZTXmlCheckLevel(aLevel);
  for (Integer i = 0; i < count; ++i) WriteNode(list->Get(i), aLevel + 1);
}

void TQZTBinXmlWriter::WriteNode(TQZTXmlNode* n, Integer aLevel) {
  WriteByte(static_cast<Byte>(n->Kind()));
  switch (n->Kind()) {
    case QZT_ELEMENT_NODE: {
      auto* e = static_cast<TQZTXmlElement*>(n);
      WriteNameID(e->FNameID);
      WriteVariant(e->HasChildren() ? Variant() : e->Data());
      WriteAttrs(e);
      WriteChilds(e, aLevel);
      break;
    }
    case QZT_TEXT_NODE:
      WriteVariant(static_cast<TQZTXmlText*>(n)->Value());
      break;
    case QZT_CDATA_SECTION_NODE:
    case QZT_COMMENT_NODE:
      WriteXmlString(static_cast<TQZTXmlCharacterData*>(n)->FData);
      break;
    case QZT_PROCESSING_INSTRUCTION_NODE: {
      auto* pi = static_cast<TQZTXmlProcessingInstruction*>(n);
      WriteNameID(pi->FTargetID);
      WriteXmlString(pi->FData);
      WriteAttrs(pi);
      WriteChilds(pi, aLevel);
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
  std::vector<std::pair<Cardinal, Integer>> order = BucketEntries();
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

RawByteString QZTXmlBinaryOf(TQZTXmlNode* aDocument, Integer anOptions) {
  // The body first, numbering the names it uses; then the file: header,
  // options, a table of those names alone, the body. So the file holds
  // nothing of what other documents on a shared table interned.
  TQZTXmlUsedNames used(*aDocument->Names());
  TQZTBinXmlWriter body(anOptions, &used);
  body.WriteAttrs(aDocument);
  body.WriteChilds(aDocument, 0);
  TQZTBinXmlWriter w(anOptions);
  w.Write(QZTBinXmlHeader.data(), QZTBinXmlHeader.size());
  w.WriteRaw32(static_cast<uint32_t>(anOptions));
  aDocument->Names()->Subset(used.OldIDs())->SaveBinXml(w);
  w.Write(body.FData.data(), body.FData.size());
  return std::move(w.FData);
}

// --- reader -------------------------------------------------------------------------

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
      if (t == varDouble) return Variant(d);
      // A date must be one its text form can be written of, or the document
      // would load but could not be saved.
      if (!IsDecodableDate(d)) QZTXmlError(SQZTReadDataError);
      return Variant::FromDate(d);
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
    Integer id = ReadNameID();
    n->AddAttrData(id, ReadVariant());
  }
}

void TQZTBinXmlReader::ReadChilds(TQZTXmlNode* n, TQZTXmlNameTable* aNames, Integer aLevel) {
  size_t count = ReadCount(2);
  if (count == 0) return;
  QZTXmlCheckLevel(aLevel);
  TQZTXmlNodeList* list = n->GetChilds();
  list->Clear();
  for (size_t i = 0; i < count; ++i) {
    Byte type = ReadByte();
    switch (type) {
      case QZT_ELEMENT_NODE: {
        auto* e = list->AppendNewOf<TQZTXmlElement>(aNames, ReadNameID());
        e->SetData(ReadVariant());
        ReadAttrs(e);
        ReadChilds(e, aNames, aLevel + 1);
        break;
      }
      case QZT_TEXT_NODE:
        list->AppendNew(QZTXmlNew<TQZTXmlText>(aNames, ReadVariant()));
        break;
      case QZT_CDATA_SECTION_NODE:
        list->AppendNew(QZTXmlNew<TQZTXmlCDATASection>(aNames, ReadXmlString()));
        break;
      case QZT_PROCESSING_INSTRUCTION_NODE: {
        Integer target = ReadNameID();
        auto* pi = list->AppendNewOf<TQZTXmlProcessingInstruction>(aNames, target, UnicodeString());
        pi->FData = ReadXmlString();
        ReadAttrs(pi);
        ReadChilds(pi, aNames, aLevel + 1);
        break;
      }
      case QZT_COMMENT_NODE:
        list->AppendNew(QZTXmlNew<TQZTXmlComment>(aNames, ReadXmlString()));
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
  // A lookup finds a name only in the bucket its key falls in: the name as
  // spelt, or upper-cased once the table is made case-insensitive. Only the
  // first entry of a name in each of those two buckets is kept; any other
  // could never be found, and keeping them would let a file that lists a
  // few names in a million buckets cost as much as a million names.
  const auto count = static_cast<Cardinal>(buckets);
  std::vector<Cardinal> spelt(n), upper(n, kNoBucket);  // upper: worked out when first needed
  for (size_t i = 0; i < n; ++i) spelt[i] = BucketOf(names[i], count);
  std::vector<Byte> kept(n, 0);  // bit 0: the entry in spelt[id], bit 1: in upper[id]
  std::vector<std::pair<Cardinal, Integer>> entries;
  for (size_t k = 0; k < used; ++k) {
    Integer bucket = aReader.ReadLongint();
    if (bucket < 0 || bucket >= buckets) QZTXmlError(SQZTReadDataError);
    const auto b = static_cast<Cardinal>(bucket);
    size_t c = aReader.ReadCount(4);
    for (size_t i = 0; i < c; ++i) {
      auto id = static_cast<Integer>(aReader.ReadRaw32());
      if (id < 0 || static_cast<size_t>(id) >= n) QZTXmlError(SQZTReadDataError);
      const auto x = static_cast<size_t>(id);
      if (b != spelt[x] && upper[x] == kNoBucket) upper[x] = BucketOf(QZTWideUpperCase(names[x]), count);
      const Byte bit = b == spelt[x] ? 1 : b == upper[x] ? 2 : 0;
      if (!bit || (kept[x] & bit)) continue;
      kept[x] |= bit;
      entries.emplace_back(b, id);
    }
  }
  // IDs 0 to 4 are the reserved names in every table: without them a name
  // read from the file could take the ID of the text nodes.
  if (n < static_cast<size_t>(kReservedCount)) QZTXmlError(SQZTReadDataError);
  for (Integer i = 0; i < kReservedCount; ++i)
    if (names[static_cast<size_t>(i)] != kReservedNames[i]) QZTXmlError(SQZTReadDataError);
  FNames = std::move(names);
  NoteBreaks();
  FBucketCount = static_cast<Cardinal>(buckets);
  SetEntries(std::move(entries));
  RebuildIndex();
}

IPtr<TQZTXmlNameTable> TQZTBinXmlReader::ReadHead() {
  char header[14];
  Read(header, sizeof header);
  FOptions = static_cast<Integer>(ReadRaw32());
  IPtr<TQZTXmlNameTable> names(QZTXmlNew<TQZTXmlNameTable>(4096, true));
  names->LoadBinXml(*this);
  FNameCount = names->Count();
  return names;
}

void TQZTBinXmlReader::ReadBody(TQZTXmlNode* aDocument) {
  ReadAttrs(aDocument);
  ReadChilds(aDocument, aDocument->Names(), 0);
}

}  // namespace kestrane

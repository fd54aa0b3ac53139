#pragma once
// The binary form: its writer and reader over bytes in memory. A file is the
// header "< binary-xml >", a 4-byte option word (bit 0: strings are UTF-16),
// the name table, then the document's attribute and child blocks; numbers
// are compact Longints (0..127 one byte, up to 0x7EFF two, else 0xFF and
// four bytes).

#include <cstring>
#include <string_view>

#include "core/QZTRTLConst.h"
#include "platform/rtl/Text.h"
#include "xml/QZTXmlNodes.h"

namespace kestrane {

inline constexpr std::string_view QZTBinXmlHeader = "< binary-xml >";

// Writes into FData. A writer of a tree's blocks numbers its names through
// aNames (see QZTXmlBinaryOf); one that writes no names needs none.
class TQZTBinXmlWriter {
 public:
  explicit TQZTBinXmlWriter(Integer anOptions, TQZTXmlUsedNames* aNames = nullptr)
      : FOptions(anOptions), FNames(aNames) {}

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
  // A name ID of the tree as the file numbers it.
  void WriteNameID(Integer anID);
  void WriteAttrs(const TQZTXmlNode* n);
  void WriteChilds(TQZTXmlNode* n, Integer aLevel);
  void WriteNode(TQZTXmlNode* n, Integer aLevel);

  RawByteString FData;
  const Integer FOptions;

 private:
  TQZTXmlUsedNames* FNames;  // numbers the names of the tree written
};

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
  // A name ID of the loaded table for an element, target or attribute: never
  // a node name such as "#text", which no text form could hold.
  Integer ReadNameID() {
    Integer id = ReadLongint();
    if (id < TQZTXmlNameTable::kNodeNameCount || id >= FNameCount) QZTXmlError(SQZTReadDataError);
    return id;
  }
  // Header, options and the name table: a new table, case-sensitive, with
  // the IDs of the file.
  IPtr<TQZTXmlNameTable> ReadHead();
  // The document's attribute and child blocks, into aDocument (on the table
  // ReadHead gave).
  void ReadBody(TQZTXmlNode* aDocument);
  Variant ReadVariant();
  void ReadAttrs(TQZTXmlNode* n);
  void ReadChilds(TQZTXmlNode* n, TQZTXmlNameTable* aNames, Integer aLevel);

  Integer FOptions = 0;
  Integer FNameCount = 0;  // names of the loaded table

 private:
  std::string_view FData;
  size_t FPos = 0;
};

// The binary form of a document node: header, options, a table of the names
// its tree uses (numbered in the order first used, the reserved ones first),
// then its attribute and child blocks.
RawByteString QZTXmlBinaryOf(TQZTXmlNode* aDocument, Integer anOptions);

}  // namespace kestrane

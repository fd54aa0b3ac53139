// The document: its node operations, loading (text, binary, streams, files,
// resources) and saving (streams and files, replaced whole), and the entry
// functions. The parser, writer and binary form do the work on bytes and
// strings; only this unit knows files.

#include "xml/QZTXmlDocument.h"

#include <algorithm>

#include "core/QZTFiles.h"
#include "core/QZTRTLConst.h"
#include "core/QZTUnicode.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/SafeWrite.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "xml/QZTXmlBinary.h"
#include "xml/QZTXmlParser.h"
#include "xml/QZTXmlWriter.h"

namespace kestrane {

namespace {

// Reads from the current position to the end in 64 KiB chunks, stopping at the first read that
// returns zero or less; Size minus Position only sizes the reservation, so a stream whose size is
// unknown or smaller than what it yields still reads whole.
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

// An empty name and a failed write both raise EFCreateError naming the file; the bytes are
// complete before this is called, so a failure while encoding writes nothing.
void WriteFileWhole(const UnicodeString& aFileName, std::string_view aBytes) {
  if (aFileName.empty() || TryWriteFileSafely(aFileName, aBytes) != ERROR_SUCCESS)
    throw EFCreateError(Format(QZTLoadResString(SQZTCannotCreateFile), {aFileName}));
}

}  // namespace

// --- nodes and their document ---------------------------------------------------

TQZTXmlDocument* TQZTXmlNode::GetOwnerDocument() {
  // Starts at the node itself, so a document finds itself; a node whose parent chain holds no
  // document gets nullptr.
  for (TQZTXmlNode* n = this; n; n = n->FParentNode)
    if (n->FNodeType == QZT_DOCUMENT_NODE) return static_cast<TQZTXmlDocument*>(n);
  return nullptr;
}

// A node with no owner document, such as one just created and not yet inserted, follows the
// library default.
bool TQZTXmlNode::EffectivePreserveWhiteSpace() {
  TQZTXmlDocument* d = GetOwnerDocument();
  return d ? d->FPreserveWhiteSpace : QZTXmlDefaultPreserveWhiteSpace;
}

IPtr<IQZTXmlDocument> TQZTXmlNode::OwnerDocument() { return GetOwnerDocument(); }

// --- the document as a node ------------------------------------------------------

TQZTXmlDocument::TQZTXmlDocument(TQZTXmlNameTable* aNames) : TQZTXmlNode(aNames, QZT_DOCUMENT_NODE) {}

// The copy shares this document's name table, so every name ID in the cloned children keeps its
// meaning without renumbering; a shallow clone is an empty document.
IPtr<TQZTXmlNode> TQZTXmlDocument::DoClone(bool aDeep, Integer aLevel) {
  IPtr<TQZTXmlDocument> d = QZTXmlNew<TQZTXmlDocument>(FNames.get());
  if (aDeep) CloneChildrenInto(d.get(), aLevel);
  return d;
}

// Attributes are kept; only the children are replaced, by one text node.
void TQZTXmlDocument::SetText(const UnicodeString& aText) {
  RemoveAllChilds();
  GetChilds()->Insert(QZTXmlNew<TQZTXmlText>(FNames.get(), Variant(aText)).get(), 0);
}

// The first element among the children in order, past any declaration, comments or instructions
// before it; nullptr when there are no children or none is an element.
IPtr<IQZTXmlElement> TQZTXmlDocument::DocumentElement() {
  if (FChilds)
    for (const IPtr<TQZTXmlNode>& c : FChilds->FItems)
      if (c->Kind() == QZT_ELEMENT_NODE) return static_cast<TQZTXmlElement*>(c.get());
  return nullptr;
}

// An explicit stack rather than recursion, so a deep tree cannot exhaust the call stack. keep
// holds the old table alive after the document itself switches to aNames, because anIDs still
// reads it for the nodes that follow.
void TQZTXmlDocument::RenumberNames(TQZTXmlNameTable* aNames, TQZTXmlUsedNames& anIDs) {
  std::vector<TQZTXmlNode*> stack{this};
  TQZTXmlNameTable* old = FNames.get();
  IPtr<TQZTXmlNameTable> keep(old);
  while (!stack.empty()) {
    TQZTXmlNode* n = stack.back();
    stack.pop_back();
    // A node already on another table is skipped together with its whole subtree.
    if (n->FNames.get() != old) continue;
    // Only elements and processing instructions carry a name ID of their own; the attributes of
    // every visited node are renumbered.
    if (n->FNodeType == QZT_ELEMENT_NODE || n->FNodeType == QZT_PROCESSING_INSTRUCTION_NODE)
      n->SetNameID(anIDs.Use(n->NodeNameID()));
    for (Integer i = 0; i < n->FAttrCount; ++i) n->FAttrs[i].NameID = anIDs.Use(n->FAttrs[i].NameID);
    n->FNames = aNames;
    if (n->FChilds)
      for (const IPtr<TQZTXmlNode>& c : n->FChilds->FItems) stack.push_back(c.get());
  }
}

// The flag always follows aValue, but the table is replaced only when its mode differs from
// aValue, for example when the document shares a table.
void TQZTXmlDocument::SetCaseSensitive(bool aValue) {
  if (aValue == FCaseSensitive) return;
  FCaseSensitive = aValue;
  if (FNames->CaseSensitive() != aValue) {
    // A table of our own in the new mode, holding this document's names only:
    // other documents keep theirs, and what they interned costs nothing here.
    TQZTXmlUsedNames used(*FNames);
    // The tree's IDs must be collected before Subset, which builds the new table from
    // used.OldIDs(); RenumberNames then maps each node onto it.
    UseNames(used);
    IPtr<TQZTXmlNameTable> own = FNames->Subset(used.OldIDs());
    own->SetCaseSensitive(aValue);
    RenumberNames(own.get(), used);
  }
}

// The root name becomes an ID of this document's table through GetID.
IPtr<IQZTXmlElement> TQZTXmlDocument::NewDocument(const UnicodeString& aVersion, const UnicodeString& anEncoding,
                                                  std::u16string_view aRootName) {
  return NewDocument(aVersion, anEncoding, FNames->GetID(aRootName));
}

// All children go, attributes stay. The encoding is compared upper-cased: "utf-8" sets FBOM to
// bomUTF8, "UTF-16" or "utf-16le" to bomUTF16LE, and any other name leaves FBOM as it was. The
// declaration is written with the encoding as given: version "1.0" and "utf-8" give the data
// version="1.0" encoding="utf-8". It goes at index 0 and the root at index 1.
IPtr<IQZTXmlElement> TQZTXmlDocument::NewDocument(const UnicodeString& aVersion, const UnicodeString& anEncoding,
                                                  Integer aRootNameID) {
  RemoveAllChilds();
  UnicodeString encoding = anEncoding.empty() ? UnicodeString(QZTXmlDefaultEncoding) : anEncoding;
  UnicodeString upper = QZTWideUpperCase(encoding);
  if (upper == u"UTF-8")
    FBOM = bomUTF8;
  else if (upper == u"UTF-16" || upper == u"UTF-16LE")
    FBOM = bomUTF16LE;
  TQZTXmlNodeList* list = GetChilds();
  list->Insert(QZTXmlNew<TQZTXmlProcessingInstruction>(FNames.get(), FNames->FXmlID,
                                                       u"version=\"" + aVersion + u"\" encoding=\"" + encoding + u"\"")
                   .get(),
               0);
  IPtr<TQZTXmlElement> root = QZTXmlNew<TQZTXmlElement>(FNames.get(), aRootNameID);
  list->Insert(root.get(), 1);
  return root;
}

// Creates the node on this document's table but inserts it nowhere; the caller places it.
IPtr<IQZTXmlElement> TQZTXmlDocument::CreateElement(Integer aNameID) {
  return QZTXmlNew<TQZTXmlElement>(FNames.get(), aNameID);
}
IPtr<IQZTXmlElement> TQZTXmlDocument::CreateElement(std::u16string_view aName) {
  return CreateElement(FNames->GetID(aName));
}
IPtr<IQZTXmlText> TQZTXmlDocument::CreateText(const UnicodeString& aText) {
  return QZTXmlNew<TQZTXmlText>(FNames.get(), Variant(aText));
}
IPtr<IQZTXmlCDATASection> TQZTXmlDocument::CreateCDATASection(const UnicodeString& aText) {
  return QZTXmlNew<TQZTXmlCDATASection>(FNames.get(), aText);
}
IPtr<IQZTXmlComment> TQZTXmlDocument::CreateComment(const UnicodeString& aText) {
  return QZTXmlNew<TQZTXmlComment>(FNames.get(), aText);
}
IPtr<IQZTXmlProcessingInstruction> TQZTXmlDocument::CreateProcessingInstruction(std::u16string_view aTarget,
                                                                                const UnicodeString& aData) {
  return CreateProcessingInstruction(FNames->GetID(aTarget), aData);
}
IPtr<IQZTXmlProcessingInstruction> TQZTXmlDocument::CreateProcessingInstruction(Integer aTargetID,
                                                                                const UnicodeString& aData) {
  return QZTXmlNew<TQZTXmlProcessingInstruction>(FNames.get(), aTargetID, aData);
}

// The old content is cleared first. The table is switched before the children arrive, because
// their name IDs and the copied attribute IDs belong to aFrom's table.
void TQZTXmlDocument::AdoptContent(TQZTXmlDocument& aFrom) {
  RemoveAllChilds();
  ClearAllAttrs();
  if (aFrom.FNames.get() != FNames.get()) FNames = aFrom.FNames;
  if (aFrom.FChilds) GetChilds()->TakeAll(*aFrom.FChilds);
  for (Integer i = 0; i < aFrom.FAttrCount; ++i) AddAttrData(aFrom.FAttrs[i].NameID, aFrom.FAttrs[i].Value());
}

// --- saving -----------------------------------------------------------------------

RawByteString TQZTXmlDocument::SaveToBytes() { return QZTXmlEncodeXML(this, FBOM, FSizeHint); }

// The writer gets the mark of the last load or NewDocument and FSizeHint, the byte size of the
// last byte load.
void TQZTXmlDocument::Save(TStream& aStream) { QZTXmlStreamXML(this, FBOM, aStream, FSizeHint); }

void TQZTXmlDocument::SaveToFile(const UnicodeString& aFileName) { WriteFileWhole(aFileName, SaveToBytes()); }

RawByteString TQZTXmlDocument::SaveBinaryToBytes(Integer anOptions) { return QZTXmlBinaryOf(this, anOptions); }

// Options 0 write strings as ANSI; each byte is widened to one character from 0 to 255, which
// LoadBinaryXML narrows back.
UnicodeString TQZTXmlDocument::BinaryXML() {
  RawByteString bytes = SaveBinaryToBytes(0);
  UnicodeString s(bytes.size(), u'\0');
  for (size_t i = 0; i < bytes.size(); ++i) s[i] = static_cast<Byte>(bytes[i]);
  return s;
}

// The whole image is built in memory and written in one call, so the stream receives nothing when
// building fails.
void TQZTXmlDocument::SaveBinary(TStream& aStream, Integer anOptions) {
  RawByteString bytes = SaveBinaryToBytes(anOptions);
  aStream.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
}

void TQZTXmlDocument::SaveBinaryToFile(const UnicodeString& aFileName, Integer anOptions) {
  WriteFileWhole(aFileName, SaveBinaryToBytes(anOptions));
}

// --- loading ----------------------------------------------------------------------

void TQZTXmlDocument::LoadFromBytes(std::string_view aBytes) {
  // The binary form needs at least one byte past its 14-byte header; a bare header goes to the
  // text parser.
  if (aBytes.size() >= 15 && aBytes.substr(0, 14) == QZTBinXmlHeader) {
    LoadBinaryFromBytes(aBytes);
    return;
  }
  TQZTBOM bom = bomNone;
  size_t skip = 0;
  // The UTF-32LE mark is tested before the UTF-16LE one because both start FF FE. Only the
  // UTF-16LE and UTF-8 marks are recorded with a length to skip.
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
  // A UTF-32, UTF-16BE or UTF-7 mark fails here, before anything is parsed.
  if (bom != bomNone && bom != bomUTF16LE && bom != bomUTF8) QZTXmlError(SQZTEncodingNotSupported);
  std::string_view body = aBytes.substr(skip);
  // Parsed aside and taken over only when complete: a failed load leaves
  // the document as it was.
  IPtr<TQZTXmlDocument> parsed(QZTXmlNew<TQZTXmlDocument>(FNames.get()));
  TQZTXmlNodeList* list = parsed->GetChilds();
  // A UTF-16LE body is converted to a string first; any other body is parsed as bytes, told
  // whether a UTF-8 mark was seen.
  if (bom == bomUTF16LE) {
    list->ParseXML(Utf16LeToString(body), FNames.get(), FPreserveWhiteSpace);
  } else {
    list->ParseXML(body, bom == bomUTF8, FNames.get(), FPreserveWhiteSpace);
  }
  // Without a mark, the saving encoding comes from the library default: utf-8 or utf-16le, else
  // none.
  if (bom == bomNone) {
    UnicodeString def = LowerCase(QZTXmlDefaultEncoding);
    if (def == u"utf-8")
      bom = bomUTF8;
    else if (def == u"utf-16le")
      bom = bomUTF16LE;
  }
  // FBOM and FSizeHint change only after parsing has succeeded; the hint is the full input size,
  // mark included.
  AdoptContent(*parsed);
  FBOM = bom;
  FSizeHint = aBytes.size();
}

// A memory stream is parsed from its current position straight out of its buffer. It is moved to
// its end first, so it stays there even if the load fails.
void TQZTXmlDocument::Load(TStream& aStream) {
  if (auto* m = dynamic_cast<TCustomMemoryStream*>(&aStream)) {
    // Parsed in place, without a copy.
    Int64 pos = m->Position();
    std::string_view bytes(static_cast<const char*>(m->Memory()) + pos, static_cast<size_t>(m->Size() - pos));
    m->Seek(0, soEnd);
    LoadFromBytes(bytes);
    return;
  }
  // Any other stream is read from its current position to its end.
  LoadFromBytes(ReadRest(aStream));
}

void TQZTXmlDocument::LoadFromFile(const UnicodeString& aFileName) {
  TQZTFileStream stream(aFileName, 0);
  Load(stream);
}

// Characters are compared against the header bytes one for one, so a binary image held as widened
// bytes loads as binary.
void TQZTXmlDocument::LoadXML(const UnicodeString& aXML) {
  if (aXML.size() >= 14 && std::equal(QZTBinXmlHeader.begin(), QZTBinXmlHeader.end(), aXML.begin())) {
    LoadBinaryXML(aXML);
    return;
  }
  IPtr<TQZTXmlDocument> parsed(QZTXmlNew<TQZTXmlDocument>(FNames.get()));
  parsed->GetChilds()->ParseXML(aXML, FNames.get(), FPreserveWhiteSpace);
  AdoptContent(*parsed);
  // Unlike a byte load, an existing mark is kept and FSizeHint is not touched; only a document
  // with no mark takes the default.
  if (FBOM == bomNone) {
    UnicodeString def = LowerCase(QZTXmlDefaultEncoding);
    if (def == u"utf-8")
      FBOM = bomUTF8;
    else if (def == u"utf-16le")
      FBOM = bomUTF16LE;
  }
}

// A missing resource, a failed load or lock, and an empty resource all return silently, leaving
// the document unchanged.
void TQZTXmlDocument::LoadResource(const UnicodeString& aName, const UnicodeString& aType) {
  HRSRC res = FindResourceW(HInstance, aName.c_str(), aType.c_str());
  if (!res) return;
  HGLOBAL h = kestrane::LoadResource(HInstance, res);
  DWORD size = SizeofResource(HInstance, res);
  const void* data = h ? LockResource(h) : nullptr;
  if (!data || size == 0) return;
  std::string_view bytes(static_cast<const char*>(data), size);
  // A resource that starts with a UTF-8 or UTF-16LE mark is decoded as such;
  // read through the ANSI code page its mark would become text.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    LoadXML(QZTXmlDecodeUtf8(bytes.substr(3)));
  } else if (bytes.substr(0, 2) == "\xFF\xFE" && bytes.substr(0, 4) != std::string_view("\xFF\xFE\0\0", 4)) {
    LoadXML(Utf16LeToString(bytes.substr(2)));
  } else {
    LoadXML(AnsiToString(bytes));
  }
}

// The document leaves its old table for the file's table, whose IDs the loaded tree uses; FBOM and
// FSizeHint stay as they were.
void TQZTXmlDocument::LoadBinaryFromBytes(std::string_view aBytes) {
  // Built aside on a fresh table and taken over only when complete.
  TQZTBinXmlReader r(aBytes);
  IPtr<TQZTXmlNameTable> names = r.ReadHead();
  IPtr<TQZTXmlDocument> parsed(QZTXmlNew<TQZTXmlDocument>(names.get()));
  r.ReadBody(parsed.get());
  AdoptContent(*parsed);
}

void TQZTXmlDocument::LoadBinaryXML(const UnicodeString& aXML) {
  RawByteString bytes(aXML.size(), '\0');
  for (size_t i = 0; i < aXML.size(); ++i) {
    // A character above 0xFF cannot be one byte of a binary image.
    if (aXML[i] > 0xFF) QZTXmlError(SQZTReadDataError);
    bytes[i] = static_cast<char>(aXML[i]);
  }
  LoadBinaryFromBytes(bytes);
}

// --- entry functions --------------------------------------------------------------

IPtr<IQZTXmlDocument> QZTCreateXmlDocument(std::u16string_view aRootName, const UnicodeString& aVersion,
                                           const UnicodeString& anEncoding, bool aCaseSensitive,
                                           const IPtr<IQZTXmlNameTable>& aNames) {
  IPtr<TQZTXmlNameTable> names;
  // A table that is not this library's class leaves names empty, and the default choice below
  // applies.
  if (aNames) names = dynamic_cast<TQZTXmlNameTable*>(aNames->GetObject());
  if (!names) {
    // The shared table keeps its mode; a document in the other one starts a
    // table of its own.
    if (aCaseSensitive == QZTXmlDefaultCaseSensitive)
      names = QZTXmlDefaultNames();
    else
      names = QZTXmlNew<TQZTXmlNameTable>(4096, aCaseSensitive);
  }
  IPtr<TQZTXmlDocument> doc(QZTXmlNew<TQZTXmlDocument>(names.get()));
  // The mode follows the table actually used, so a table passed by the caller overrides
  // aCaseSensitive.
  doc->FCaseSensitive = names->CaseSensitive();
  // With no root name, the document is empty, with no declaration.
  if (!aRootName.empty())
    doc->NewDocument(aVersion, anEncoding.empty() ? UnicodeString(QZTXmlDefaultEncoding) : anEncoding, aRootName);
  return doc.get();
}

// An exception from Load propagates, and the new document and its table are released with it.
IPtr<IQZTXmlDocument> QZTLoadXmlDocument(TStream& aStream) {
  // Read from outside, so on a table of its own: whatever names the stream
  // holds go when the document goes, and the shared table stays as it was.
  IPtr<TQZTXmlNameTable> names(QZTXmlNew<TQZTXmlNameTable>(4096, QZTXmlDefaultCaseSensitive));
  IPtr<TQZTXmlDocument> doc(QZTXmlNew<TQZTXmlDocument>(names.get()));
  doc->Load(aStream);
  return doc.get();
}

}  // namespace kestrane

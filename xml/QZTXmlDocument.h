#pragma once
// The document: a node that also loads and saves, as text or in the binary
// form, from strings, streams, files and resources.

#include <string_view>

#include "xml/QZTXmlNodes.h"

namespace kestrane {

class TQZTXmlDocument : public TQZTXmlNode, public virtual IQZTXmlDocument {
  KESTRANE_CLASS(TQZTXmlDocument, TQZTXmlNode)

 public:
  explicit TQZTXmlDocument(TQZTXmlNameTable* aNames);

  IPtr<TQZTXmlNode> DoClone(bool aDeep, Integer aLevel) override;
  UnicodeString DoGetText(Integer aLevel) override { return ChildrenText(aLevel); }
  Integer NodeNameID() override { return FNames->FXmlDocumentNameID; }
  Integer NodeType() override { return QZT_DOCUMENT_NODE; }
  void SetText(const UnicodeString& aText) override;

  IPtr<IQZTXmlElement> DocumentElement() override;
  UnicodeString BinaryXML() override;
  bool PreserveWhiteSpace() override { return FPreserveWhiteSpace; }
  void SetPreserveWhiteSpace(bool aValue) override { FPreserveWhiteSpace = aValue; }
  bool CaseSensitive() override { return FCaseSensitive; }
  void SetCaseSensitive(bool aValue) override;
  IPtr<IQZTXmlElement> NewDocument(const UnicodeString& aVersion, const UnicodeString& anEncoding,
                                   Integer aRootNameID) override;
  IPtr<IQZTXmlElement> NewDocument(const UnicodeString& aVersion, const UnicodeString& anEncoding,
                                   std::u16string_view aRootName) override;
  IPtr<IQZTXmlElement> CreateElement(Integer aNameID) override;
  IPtr<IQZTXmlElement> CreateElement(std::u16string_view aName) override;
  IPtr<IQZTXmlText> CreateText(const UnicodeString& aText) override;
  IPtr<IQZTXmlCDATASection> CreateCDATASection(const UnicodeString& aText) override;
  IPtr<IQZTXmlComment> CreateComment(const UnicodeString& aText) override;
  IPtr<IQZTXmlProcessingInstruction> CreateProcessingInstruction(std::u16string_view aTarget,
                                                                 const UnicodeString& aData) override;
  IPtr<IQZTXmlProcessingInstruction> CreateProcessingInstruction(Integer aTargetID,
                                                                 const UnicodeString& aData) override;
  void LoadXML(const UnicodeString& aXML) override;
  void LoadBinaryXML(const UnicodeString& aXML) override;
  void Load(TStream& aStream) override;
  void LoadFromFile(const UnicodeString& aFileName) override;
  void LoadResource(const UnicodeString& aName, const UnicodeString& aType) override;
  void Save(TStream& aStream) override;
  void SaveToFile(const UnicodeString& aFileName) override;
  void SaveBinary(TStream& aStream, Integer anOptions) override;
  void SaveBinaryToFile(const UnicodeString& aFileName, Integer anOptions) override;

  // The saved bytes: mark and encoded text.
  RawByteString SaveToBytes();
  // The binary form as bytes.
  RawByteString SaveBinaryToBytes(Integer anOptions);
  // Loads text or binary bytes as Load does with a stream holding them.
  void LoadFromBytes(std::string_view aBytes);
  void LoadBinaryFromBytes(std::string_view aBytes);
  // Takes the parsed children (and attributes) of aFrom in place of its own.
  void AdoptContent(TQZTXmlDocument& aFrom);
  // Puts the document (and its subtree) on aNames, each ID renumbered by anIDs.
  void RenumberNames(TQZTXmlNameTable* aNames, TQZTXmlUsedNames& anIDs);

  bool FPreserveWhiteSpace = QZTXmlDefaultPreserveWhiteSpace;
  bool FCaseSensitive = QZTXmlDefaultCaseSensitive;
  TQZTBOM FBOM = bomNone;
  size_t FSizeHint = 0;  // bytes of the last load, to size the save buffer
};

}  // namespace kestrane

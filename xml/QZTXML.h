#pragma once
// The XML document library: documents and nodes behind counted interfaces,
// an interned name table, a parser over strings and streams, a tab-indented
// writer, typed attribute access and a compact binary form.
//
// Callers hold IPtr<IQZT...> references only; a document or node lives as
// long as some reference to it (or its parent) does. Every error is raised as
// a plain Exception with one of the library's fixed messages.

#include <string_view>
#include <vector>

#include "core/QZTTypes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Variant.h"

namespace kestrane {

class TStream;

class IQZTXmlNode;
class IQZTXmlElement;
class IQZTXmlText;
class IQZTXmlCDATASection;
class IQZTXmlComment;
class IQZTXmlProcessingInstruction;
class IQZTXmlDocument;

// Node type numbers.
constexpr Integer QZT_ELEMENT_NODE = 1;
constexpr Integer QZT_TEXT_NODE = 3;
constexpr Integer QZT_CDATA_SECTION_NODE = 4;
constexpr Integer QZT_PROCESSING_INSTRUCTION_NODE = 7;
constexpr Integer QZT_COMMENT_NODE = 8;
constexpr Integer QZT_DOCUMENT_NODE = 9;

// Deepest nesting the parser, the binary reader and the recursive walks
// (writer, clone, text) accept.
constexpr Integer QZTXmlMaxDepth = 1024;

// Library defaults.
inline constexpr std::u16string_view QZTXmlDefaultEncoding = u"windows-1251";
constexpr bool QZTXmlDefaultPreserveWhiteSpace = false;
constexpr bool QZTXmlDefaultCaseSensitive = true;

class IQZTXmlBase : public virtual IInterface {
 public:
  // The object behind the interface.
  virtual TObject* GetObject() = 0;
};

class IQZTXmlNameTable : public virtual IQZTXmlBase {
 public:
  // Interns the name; -1 for an empty name.
  virtual Integer GetID(std::u16string_view aName) = 0;
  // Empty for an unknown or negative ID.
  virtual UnicodeString GetName(Integer anID) = 0;
  // The name in place, valid as long as the table: for a reader that only
  // compares or hashes it. False, leaving aName as it was, where the table
  // does not hold its names in place (GetName gives them then).
  virtual bool NameText(Integer anID, std::u16string_view& aName) {
    (void)anID, (void)aName;
    return false;
  }
};

class IQZTXmlNodeList : public virtual IQZTXmlBase {
 public:
  virtual Integer Count() = 0;
  // "Getting element error: Index is out of range" outside 0..Count-1.
  virtual IPtr<IQZTXmlNode> Item(Integer anIndex) = 0;
  virtual UnicodeString XML() = 0;
};

class IQZTXmlNode : public virtual IQZTXmlBase {
 public:
  virtual IPtr<IQZTXmlNameTable> NameTable() = 0;
  virtual UnicodeString NodeName() = 0;
  virtual Integer NodeNameID() = 0;
  virtual Integer NodeType() = 0;
  virtual UnicodeString Text() = 0;
  virtual void SetText(const UnicodeString& aText) = 0;
  virtual TVarType DataType() = 0;
  virtual Variant NodeValue() = 0;
  virtual void SetNodeValue(const Variant& aValue) = 0;
  virtual UnicodeString XML() = 0;
  virtual IPtr<IQZTXmlNode> CloneNode(bool aDeep) = 0;
  virtual IPtr<IQZTXmlNode> ParentNode() = 0;
  virtual IPtr<IQZTXmlDocument> OwnerDocument() = 0;
  virtual IPtr<IQZTXmlNodeList> ChildNodes() = 0;
  // The number of children, what ChildNodes()->Count() gives, without making
  // a child list for a node that has none.
  virtual Integer ChildCount() { return ChildNodes()->Count(); }

  // A node that has a parent is taken out of it first; a node cannot be put
  // inside itself. Each returns the node inserted.
  virtual IPtr<IQZTXmlNode> AppendChild(const IPtr<IQZTXmlNode>& aNode) = 0;
  virtual IPtr<IQZTXmlNode> InsertBefore(const IPtr<IQZTXmlNode>& aNode, const IPtr<IQZTXmlNode>& aRefNode) = 0;
  // Returns anOldNode.
  virtual IPtr<IQZTXmlNode> ReplaceChild(const IPtr<IQZTXmlNode>& aNewNode, const IPtr<IQZTXmlNode>& anOldNode) = 0;
  // The former index, or -1.
  virtual Integer RemoveChild(const IPtr<IQZTXmlNode>& aNode) = 0;

  virtual IPtr<IQZTXmlElement> AppendElement(Integer aNameID) = 0;
  virtual IPtr<IQZTXmlElement> AppendElement(std::u16string_view aName) = 0;
  virtual IPtr<IQZTXmlText> AppendText(const UnicodeString& aText) = 0;
  virtual IPtr<IQZTXmlCDATASection> AppendCDATA(const UnicodeString& aText) = 0;
  virtual IPtr<IQZTXmlComment> AppendComment(const UnicodeString& aText) = 0;
  virtual IPtr<IQZTXmlProcessingInstruction> AppendProcessingInstruction(Integer aTargetID,
                                                                         const UnicodeString& aData) = 0;
  virtual IPtr<IQZTXmlProcessingInstruction> AppendProcessingInstruction(std::u16string_view aTarget,
                                                                         const UnicodeString& aData) = 0;

  virtual UnicodeString GetChildText(std::u16string_view aName, const UnicodeString& aDefault = u"") = 0;
  virtual UnicodeString GetChildText(Integer aNameID, const UnicodeString& aDefault = u"") = 0;
  virtual void SetChildText(std::u16string_view aName, const UnicodeString& aText) = 0;
  virtual void SetChildText(Integer aNameID, const UnicodeString& aText) = 0;
  // "Error: child element "%s" not found." when there is none.
  virtual IPtr<IQZTXmlNode> NeedChild(Integer aNameID) = 0;
  virtual IPtr<IQZTXmlNode> NeedChild(std::u16string_view aName) = 0;
  virtual IPtr<IQZTXmlNode> EnsureChild(Integer aNameID) = 0;
  virtual IPtr<IQZTXmlNode> EnsureChild(std::u16string_view aName) = 0;
  virtual void RemoveAllChilds() = 0;
  virtual IPtr<IQZTXmlNodeList> SelectNodes(std::u16string_view aName) = 0;
  virtual IPtr<IQZTXmlNode> SelectSingleNode(std::u16string_view aName) = 0;
  virtual IPtr<IQZTXmlElement> FindElement(std::u16string_view anElementName, std::u16string_view anAttrName,
                                           const Variant& anAttrValue) = 0;

  virtual Integer AttrCount() = 0;
  virtual Integer AttrNameIDs(Integer anIndex) = 0;
  virtual UnicodeString AttrNames(Integer anIndex) = 0;
  virtual void RemoveAttr(std::u16string_view aName) = 0;
  virtual void RemoveAttr(Integer aNameID) = 0;
  virtual void ClearAttrs() = 0;
  virtual bool AttrExists(Integer aNameID) = 0;
  virtual bool AttrExists(std::u16string_view aName) = 0;

  // Typed attribute access; defaults are returned only for a missing attribute.
  virtual UnicodeString GetAttr(std::u16string_view aName, const UnicodeString& aDefault = u"") = 0;
  virtual UnicodeString GetAttr(Integer aNameID, const UnicodeString& aDefault = u"") = 0;
  virtual void SetAttr(std::u16string_view aName, const UnicodeString& aValue) = 0;
  virtual void SetAttr(Integer aNameID, const UnicodeString& aValue) = 0;
  virtual UnicodeString AttrValue(Integer anIndex) = 0;
  virtual void SetAttrValue(Integer anIndex, const UnicodeString& aValue) = 0;
  // The text of attribute anIndex in place, for a reader that only parses it:
  // valid until the node's attributes change. False, leaving aText as it was,
  // where the value is not held as text (AttrValue gives it then).
  virtual bool AttrText(Integer anIndex, std::u16string_view& aText) {
    (void)anIndex, (void)aText;
    return false;
  }
  virtual UnicodeString NeedAttr(std::u16string_view aName) = 0;
  virtual UnicodeString NeedAttr(Integer aNameID) = 0;
  virtual Variant GetVarAttr(std::u16string_view aName, const Variant& aDefault) = 0;
  virtual Variant GetVarAttr(Integer aNameID, const Variant& aDefault) = 0;
  virtual void SetVarAttr(std::u16string_view aName, const Variant& aValue) = 0;
  virtual void SetVarAttr(Integer aNameID, const Variant& aValue) = 0;
  virtual TVarType GetAttrType(std::u16string_view aName) = 0;
  virtual TVarType GetAttrType(Integer aNameID) = 0;
  virtual bool GetBoolAttr(std::u16string_view aName, bool aDefault = false) = 0;
  virtual bool GetBoolAttr(Integer aNameID, bool aDefault = false) = 0;
  virtual void SetBoolAttr(std::u16string_view aName, bool aValue) = 0;
  virtual void SetBoolAttr(Integer aNameID, bool aValue) = 0;
  virtual Integer GetIntAttr(std::u16string_view aName, Integer aDefault = 0) = 0;
  virtual Integer GetIntAttr(Integer aNameID, Integer aDefault = 0) = 0;
  virtual void SetIntAttr(std::u16string_view aName, Integer aValue) = 0;
  virtual void SetIntAttr(Integer aNameID, Integer aValue) = 0;
  virtual double GetFloatAttr(std::u16string_view aName, double aDefault = 0) = 0;
  virtual double GetFloatAttr(Integer aNameID, double aDefault = 0) = 0;
  virtual void SetFloatAttr(std::u16string_view aName, double aValue) = 0;
  virtual void SetFloatAttr(Integer aNameID, double aValue) = 0;
  virtual TDateTime GetDateTimeAttr(std::u16string_view aName, TDateTime aDefault = 0) = 0;
  virtual TDateTime GetDateTimeAttr(Integer aNameID, TDateTime aDefault = 0) = 0;
  virtual void SetDateTimeAttr(std::u16string_view aName, TDateTime aValue) = 0;
  virtual void SetDateTimeAttr(Integer aNameID, TDateTime aValue) = 0;
  virtual Integer GetHexAttr(std::u16string_view aName, Integer aDefault = 0) = 0;
  virtual Integer GetHexAttr(Integer aNameID, Integer aDefault = 0) = 0;
  virtual void SetHexAttr(std::u16string_view aName, Integer aValue, Integer aDigits = 0) = 0;
  virtual void SetHexAttr(Integer aNameID, Integer aValue, Integer aDigits = 0) = 0;
  virtual Integer GetEnumAttr(std::u16string_view aName, const std::vector<UnicodeString>& aValues,
                              Integer aDefault = 0) = 0;
  virtual Integer GetEnumAttr(Integer aNameID, const std::vector<UnicodeString>& aValues, Integer aDefault = 0) = 0;
  virtual Integer NeedEnumAttr(std::u16string_view aName, const std::vector<UnicodeString>& aValues) = 0;
  virtual Integer NeedEnumAttr(Integer aNameID, const std::vector<UnicodeString>& aValues) = 0;
  // "" is the node's own value, "@name" an attribute, anything else a child
  // element's value.
  virtual Variant Values(std::u16string_view aPath) = 0;
  virtual void SetValues(std::u16string_view aPath, const Variant& aValue) = 0;

  virtual IPtr<IQZTXmlElement> AsElement() = 0;
  virtual IPtr<IQZTXmlText> AsText() = 0;
  virtual IPtr<IQZTXmlCDATASection> AsCDATASection() = 0;
  virtual IPtr<IQZTXmlComment> AsComment() = 0;
  virtual IPtr<IQZTXmlProcessingInstruction> AsProcessingInstruction() = 0;
  virtual IPtr<IQZTXmlNodeList> GetElementsByTagName(std::u16string_view aName) = 0;
};

class IQZTXmlElement : public virtual IQZTXmlNode {
 public:
  virtual void ReplaceTextByCDATASection(const UnicodeString& aText) = 0;
  virtual void ReplaceTextByBinaryData(const void* aBuf, Integer aSize, Integer aLineLength) = 0;
  virtual std::vector<Byte> GetTextAsBinaryData() = 0;
};

class IQZTXmlText : public virtual IQZTXmlNode {};
class IQZTXmlCDATASection : public virtual IQZTXmlNode {};
class IQZTXmlComment : public virtual IQZTXmlNode {};
class IQZTXmlProcessingInstruction : public virtual IQZTXmlNode {};

class IQZTXmlDocument : public virtual IQZTXmlNode {
 public:
  virtual IPtr<IQZTXmlElement> DocumentElement() = 0;
  // The binary form as a string, one character per byte.
  virtual UnicodeString BinaryXML() = 0;
  virtual bool PreserveWhiteSpace() = 0;
  virtual void SetPreserveWhiteSpace(bool aValue) = 0;
  virtual bool CaseSensitive() = 0;
  // Switching gives this document a name table of its own in the new mode,
  // holding only the names it uses (renumbered), so documents sharing its
  // former table keep their lookups.
  virtual void SetCaseSensitive(bool aValue) = 0;
  // Removes all children, adds the "xml" declaration and the root; returns the root.
  virtual IPtr<IQZTXmlElement> NewDocument(const UnicodeString& aVersion, const UnicodeString& anEncoding,
                                           Integer aRootNameID) = 0;
  virtual IPtr<IQZTXmlElement> NewDocument(const UnicodeString& aVersion, const UnicodeString& anEncoding,
                                           std::u16string_view aRootName) = 0;
  virtual IPtr<IQZTXmlElement> CreateElement(Integer aNameID) = 0;
  virtual IPtr<IQZTXmlElement> CreateElement(std::u16string_view aName) = 0;
  virtual IPtr<IQZTXmlText> CreateText(const UnicodeString& aText) = 0;
  virtual IPtr<IQZTXmlCDATASection> CreateCDATASection(const UnicodeString& aText) = 0;
  virtual IPtr<IQZTXmlComment> CreateComment(const UnicodeString& aText) = 0;
  virtual IPtr<IQZTXmlProcessingInstruction> CreateProcessingInstruction(std::u16string_view aTarget,
                                                                         const UnicodeString& aData) = 0;
  virtual IPtr<IQZTXmlProcessingInstruction> CreateProcessingInstruction(Integer aTargetID,
                                                                         const UnicodeString& aData) = 0;
  virtual void LoadXML(const UnicodeString& aXML) = 0;
  // aXML holds one byte per character.
  virtual void LoadBinaryXML(const UnicodeString& aXML) = 0;
  virtual void Load(TStream& aStream) = 0;
  virtual void LoadFromFile(const UnicodeString& aFileName) = 0;
  // A missing resource changes nothing.
  virtual void LoadResource(const UnicodeString& aName, const UnicodeString& aType) = 0;
  virtual void Save(TStream& aStream) = 0;
  // The file is replaced whole: a failed save leaves the old file.
  virtual void SaveToFile(const UnicodeString& aFileName) = 0;
  virtual void SaveBinary(TStream& aStream, Integer anOptions = 0) = 0;
  virtual void SaveBinaryToFile(const UnicodeString& aFileName, Integer anOptions = 0) = 0;
};

// A new document on aNames, or on the process-wide default table (a new
// table of its own when aCaseSensitive is false, as the shared table keeps
// its mode). An empty encoding is "windows-1251". A non-empty root name makes
// the declaration and the root.
IPtr<IQZTXmlDocument> QZTCreateXmlDocument(std::u16string_view aRootName = u"", const UnicodeString& aVersion = u"1.0",
                                           const UnicodeString& anEncoding = u"", bool aCaseSensitive = true,
                                           const IPtr<IQZTXmlNameTable>& aNames = nullptr);
// A new document loaded from the stream, on a name table of its own: what an
// outside file holds never grows the process-wide table.
IPtr<IQZTXmlDocument> QZTLoadXmlDocument(TStream& aStream);

// The process-wide default name table (4096 buckets, case-sensitive). Every
// name interned there stays for the life of the process; a binary save holds
// only the names its own document uses.
IPtr<IQZTXmlNameTable> QZTXmlDefaultNameTable();
// A new name table.
IPtr<IQZTXmlNameTable> QZTCreateXmlNameTable(Integer aHashTableSize = 4096, bool aCaseSensitive = true);

}  // namespace kestrane

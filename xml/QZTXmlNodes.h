#pragma once
// The nodes: attribute records, child lists and the node classes. Their
// parsing lives in QZTXmlParser.cpp, their text in QZTXmlWriter.cpp, their
// typed attribute access in QZTXmlValues.cpp; the document in QZTXmlDocument.h.

#include <cstring>
#include <memory>
#include <vector>

#include "xml/QZTXmlNameTable.h"
#include "xml/QZTXmlPool.h"

namespace kestrane {

class TQZTXmlNode;
class TQZTXmlDocument;

// A string value (the parser's kind, varUString) is kept as plain UTF-16:
// big trees hold many, so one of up to kInlineUnits units sits in the record
// itself and a longer one in a block of the tree's pool, each freed without
// a Variant. Any other value sits in a Variant of its own, as does a string
// too long for the record's count.
class TQZTXmlAttrData {
 public:
  TQZTXmlAttrData(Integer aNameID, Variant aValue) : NameID(aNameID) { Assign(std::move(aValue)); }
  // A string value made in place (the parser's path: no Variant to move).
  TQZTXmlAttrData(Integer aNameID, std::u16string_view aText) : NameID(aNameID) { PutText(aText); }
  // A string value of ASCII bytes, widened in place.
  TQZTXmlAttrData(Integer aNameID, const Byte* aFirst, const Byte* aLast) : NameID(aNameID) {
    if (static_cast<size_t>(aLast - aFirst) > kMaxTextUnits) [[unlikely]] {
      PutLongText(UnicodeString(aFirst, aLast));
      return;
    }
    char16_t* o = Room(static_cast<size_t>(aLast - aFirst));
    while (aFirst < aLast) *o++ = *aFirst++;
  }
  TQZTXmlAttrData(const TQZTXmlAttrData& aOther) : NameID(aOther.NameID) {
    if (aOther.FKind == kOther)
      PutOther(*aOther.FOther);
    else
      PutText(aOther.Text());
  }
  TQZTXmlAttrData(TQZTXmlAttrData&& aOther) noexcept : NameID(aOther.NameID) {
    switch (aOther.FKind) {
      case kInRecord:
        std::copy_n(aOther.FInline, aOther.FLength, FInline);
        break;
      case kInBlock:
        FBlock = aOther.FBlock;
        break;
      default:
        std::construct_at(&FOther, std::move(aOther.FOther));
        std::destroy_at(&aOther.FOther);
        break;
    }
    FKind = aOther.FKind;
    FLength = aOther.FLength;
    aOther.FKind = kInRecord;
    aOther.FLength = 0;
  }
  TQZTXmlAttrData& operator=(TQZTXmlAttrData aOther) noexcept {
    std::destroy_at(this);
    return *std::construct_at(this, std::move(aOther));
  }
  ~TQZTXmlAttrData() { Release(); }

  bool IsText() const { return FKind != kOther; }
  // The value while IsText(), else the other value.
  std::u16string_view Text() const { return {FKind == kInRecord ? FInline : FBlock, FLength}; }
  const Variant& Other() const { return *FOther; }
  // Whether the text holds at most eight units and eight can be read from
  // its start (it is kept in the record), for writers that take eight at once.
  bool ReadsEightUnits() const { return FKind == kInRecord && FLength <= 8; }
  TVarType VType() const { return IsText() ? varUString : FOther->VType(); }
  Variant Value() const { return IsText() ? Variant(Text()) : *FOther; }
  // The value as VarToStr gives it.
  UnicodeString AsText() const { return IsText() ? UnicodeString(Text()) : VarToStr(*FOther); }
  void Assign(Variant aValue) {
    if (aValue.VType() == varUString) {
      Release();
      PutText(aValue.RawStr());
    } else if (FKind == kOther) {
      *FOther = std::move(aValue);
    } else {
      Release();
      PutOther(std::move(aValue));
    }
  }

  Integer NameID = -1;

 private:
  static constexpr size_t kInlineUnits = 12;
  static constexpr size_t kMaxTextUnits = (size_t{1} << 30) - 1;
  enum : uint32_t { kInRecord, kInBlock, kOther };
  // Room for aLength units of text in a record holding no value.
  char16_t* Room(size_t aLength) {
    FLength = aLength;
    if (aLength <= kInlineUnits) {
      FKind = kInRecord;
      return FInline;
    }
    FBlock = static_cast<char16_t*>(QZTXmlPoolAllocate(aLength * sizeof(char16_t)));
    FKind = kInBlock;
    return FBlock;
  }
  void PutText(std::u16string_view aText) {
    if (aText.size() > kMaxTextUnits) [[unlikely]]
      return PutLongText(UnicodeString(aText));
    std::copy(aText.begin(), aText.end(), Room(aText.size()));
  }
  [[gnu::noinline]] void PutLongText(UnicodeString aText) { PutOther(Variant(std::move(aText))); }
  void PutOther(Variant aValue) {
    std::construct_at(&FOther, std::make_unique<Variant>(std::move(aValue)));
    FKind = kOther;
    FLength = 0;
  }
  // Leaves the record holding no value (an empty text).
  void Release() noexcept {
    if (FKind == kInBlock)
      QZTXmlPoolFree(FBlock, FLength * sizeof(char16_t));
    else if (FKind == kOther)
      std::destroy_at(&FOther);
    FKind = kInRecord;
    FLength = 0;
  }

  // Four bytes for both, so that a record takes 32.
  uint32_t FLength : 30 = 0;  // units of the text
  uint32_t FKind : 2 = kInRecord;
  // Which member lives is FKind's to say; each is built and destroyed by hand.
  union {
    char16_t FInline[kInlineUnits];
    char16_t* FBlock;
    std::unique_ptr<Variant> FOther;
  };
};
static_assert(sizeof(TQZTXmlAttrData) == 32);

class TQZTXmlNodeList : public TQZTXmlBase, public virtual IQZTXmlNodeList {
  KESTRANE_CLASS(TQZTXmlNodeList, TQZTXmlBase)

 public:
  static void* operator new(size_t aSize) { return QZTXmlPoolAllocate(aSize); }
  static void operator delete(void* aBlock, size_t aSize) noexcept { QZTXmlPoolFree(aBlock, aSize); }

  explicit TQZTXmlNodeList(TQZTXmlNode* anOwner) : FOwnerNode(anOwner) {}
  ~TQZTXmlNodeList() override;

  Integer Count() override { return GetCount(); }
  IPtr<IQZTXmlNode> Item(Integer anIndex) override;
  UnicodeString XML() override;

  Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
  TQZTXmlNode* Get(Integer anIndex) const { return FItems[anIndex].get(); }
  Integer Capacity() const { return static_cast<Integer>(FItems.capacity()); }
  // -1 appends. With an owner, the node is first taken out of its old parent
  // and moved to the owner's name table.
  void Insert(TQZTXmlNode* aNode, Integer anIndex);
  void Delete(Integer anIndex);
  Integer Remove(TQZTXmlNode* aNode);
  void Replace(Integer anIndex, TQZTXmlNode* aNode);
  void Clear();
  Integer IndexOf(const TQZTXmlNode* aNode) const;
  // Append without Insert's checks: a fresh node on the list's table (parser,
  // readers), or any node to a list without owner (search results). The list
  // takes the reference.
  void AppendNew(IPtr<TQZTXmlNode>&& aNode);
  // Makes a node of class T and appends it the same way; the list holds it.
  template <class T, class... TArgs>
  T* AppendNewOf(TArgs&&... anArgs) {
    IPtr<T> node = QZTXmlNew<T>(std::forward<TArgs>(anArgs)...);
    T* made = node.get();
    AppendNew(std::move(node));
    return made;
  }
  // Moves every item of aSource to the end of this list.
  void TakeAll(TQZTXmlNodeList& aSource);

  // Parses XML text, or XML bytes in UTF-8 or the ANSI code page, into this
  // list (QZTXmlParser.cpp).
  void ParseXML(std::u16string_view aXML, TQZTXmlNameTable* aNames, bool aPreserveWhiteSpace);
  void ParseXML(std::string_view aBytes, bool aUtf8, TQZTXmlNameTable* aNames, bool aPreserveWhiteSpace);

  TQZTXmlNode* FOwnerNode;

 private:
  void Grow();

 public:
  using TItems = std::vector<IPtr<TQZTXmlNode>, TQZTXmlPoolAllocator<IPtr<TQZTXmlNode>>>;
  TItems FItems;
};

// ---------------------------------------------------------------------------

class TQZTXmlNode : public TQZTXmlBase, public virtual IQZTXmlNode {
  KESTRANE_CLASS(TQZTXmlNode, TQZTXmlBase)

 public:
  // Nodes of every kind come from the tree's pool.
  static void* operator new(size_t aSize) { return QZTXmlPoolAllocate(aSize); }
  static void operator delete(void* aBlock, size_t aSize) noexcept { QZTXmlPoolFree(aBlock, aSize); }

  TQZTXmlNode(TQZTXmlNameTable* aNames, Integer aNodeType);
  ~TQZTXmlNode() override;

  // --- virtual operations of the node classes ---
  virtual TQZTXmlNodeList* GetChilds();
  virtual void SetNameID(Integer) {}
  // A new unattached copy of the node at level aLevel of a walk.
  virtual IPtr<TQZTXmlNode> DoClone(bool aDeep, Integer aLevel) = 0;
  virtual UnicodeString DoGetText(Integer aLevel) = 0;

  Integer Kind() const { return FNodeType; }
  TQZTXmlNameTable* Names() const { return FNames.get(); }
  TQZTXmlNodeList* ChildsIfAny() const { return FChilds.get(); }
  // Starts fetching the child list and the attribute records (walks over a
  // big tree call this for the nodes a few steps ahead).
  void PrefetchParts() const;
  bool HasChildren() const { return FChilds && FChilds->GetCount() > 0; }
  TQZTXmlDocument* GetOwnerDocument();
  TQZTXmlNode* Parent() const { return FParentNode; }
  // The level a walk from this node starts at.
  Integer WalkLevel() const { return FNodeType == QZT_DOCUMENT_NODE ? 0 : 1; }
  // Whether documents' flags apply: the owner document's, else the defaults.
  bool EffectivePreserveWhiteSpace();

  // Attribute storage.
  Integer AttrIndex(Integer aNameID) const;
  TQZTXmlAttrData* FindAttr(Integer aNameID);
  void SetAttrData(Integer aNameID, Variant aValue);
  // Appends a record without looking for an existing one.
  void AddAttrData(Integer aNameID, Variant aValue);
  const TQZTXmlAttrData& AttrData(Integer anIndex) const { return FAttrs[anIndex]; }
  void ClearAllAttrs() {
    FAttrs.clear();
    FAttrCount = 0;
  }
  // Puts the node and its subtree on another table, translating the IDs.
  void MoveToNames(TQZTXmlNameTable* aNames);
  // Numbers every name of the subtree, in document order.
  void UseNames(TQZTXmlUsedNames& aNames);

  // --- IQZTXmlNode ---
  IPtr<IQZTXmlNameTable> NameTable() override;
  UnicodeString NodeName() override;
  UnicodeString Text() override { return DoGetText(WalkLevel()); }
  TVarType DataType() override { return varOleStr; }
  Variant NodeValue() override { return Variant(Text()); }
  void SetNodeValue(const Variant& aValue) override { SetText(VarToStr(aValue)); }
  UnicodeString XML() override;
  IPtr<IQZTXmlNode> CloneNode(bool aDeep) override;
  IPtr<IQZTXmlNode> ParentNode() override;
  IPtr<IQZTXmlDocument> OwnerDocument() override;
  IPtr<IQZTXmlNodeList> ChildNodes() override;
  Integer ChildCount() override { return FChilds ? FChilds->GetCount() : 0; }
  IPtr<IQZTXmlNode> AppendChild(const IPtr<IQZTXmlNode>& aNode) override;
  IPtr<IQZTXmlNode> InsertBefore(const IPtr<IQZTXmlNode>& aNode, const IPtr<IQZTXmlNode>& aRefNode) override;
  IPtr<IQZTXmlNode> ReplaceChild(const IPtr<IQZTXmlNode>& aNewNode, const IPtr<IQZTXmlNode>& anOldNode) override;
  Integer RemoveChild(const IPtr<IQZTXmlNode>& aNode) override;
  IPtr<IQZTXmlElement> AppendElement(Integer aNameID) override;
  IPtr<IQZTXmlElement> AppendElement(std::u16string_view aName) override;
  IPtr<IQZTXmlText> AppendText(const UnicodeString& aText) override;
  IPtr<IQZTXmlCDATASection> AppendCDATA(const UnicodeString& aText) override;
  IPtr<IQZTXmlComment> AppendComment(const UnicodeString& aText) override;
  IPtr<IQZTXmlProcessingInstruction> AppendProcessingInstruction(Integer aTargetID,
                                                                 const UnicodeString& aData) override;
  IPtr<IQZTXmlProcessingInstruction> AppendProcessingInstruction(std::u16string_view aTarget,
                                                                 const UnicodeString& aData) override;
  UnicodeString GetChildText(std::u16string_view aName, const UnicodeString& aDefault) override;
  UnicodeString GetChildText(Integer aNameID, const UnicodeString& aDefault) override;
  void SetChildText(std::u16string_view aName, const UnicodeString& aText) override;
  void SetChildText(Integer aNameID, const UnicodeString& aText) override;
  IPtr<IQZTXmlNode> NeedChild(Integer aNameID) override;
  IPtr<IQZTXmlNode> NeedChild(std::u16string_view aName) override;
  IPtr<IQZTXmlNode> EnsureChild(Integer aNameID) override;
  IPtr<IQZTXmlNode> EnsureChild(std::u16string_view aName) override;
  void RemoveAllChilds() override;
  IPtr<IQZTXmlNodeList> SelectNodes(std::u16string_view aName) override;
  IPtr<IQZTXmlNode> SelectSingleNode(std::u16string_view aName) override;
  IPtr<IQZTXmlElement> FindElement(std::u16string_view anElementName, std::u16string_view anAttrName,
                                   const Variant& anAttrValue) override;
  Integer AttrCount() override { return FAttrCount; }
  Integer AttrNameIDs(Integer anIndex) override;
  UnicodeString AttrNames(Integer anIndex) override;
  void RemoveAttr(std::u16string_view aName) override;
  void RemoveAttr(Integer aNameID) override;
  void ClearAttrs() override { ClearAllAttrs(); }
  bool AttrExists(Integer aNameID) override { return AttrIndex(aNameID) >= 0; }
  bool AttrExists(std::u16string_view aName) override { return AttrExists(FNames->GetID(aName)); }

  UnicodeString GetAttr(std::u16string_view aName, const UnicodeString& aDefault) override;
  UnicodeString GetAttr(Integer aNameID, const UnicodeString& aDefault) override;
  void SetAttr(std::u16string_view aName, const UnicodeString& aValue) override;
  void SetAttr(Integer aNameID, const UnicodeString& aValue) override;
  UnicodeString AttrValue(Integer anIndex) override;
  void SetAttrValue(Integer anIndex, const UnicodeString& aValue) override;
  bool AttrText(Integer anIndex, std::u16string_view& aText) override {
    if (anIndex < 0 || anIndex >= FAttrCount || !FAttrs[anIndex].IsText()) return false;
    aText = FAttrs[anIndex].Text();
    return true;
  }
  UnicodeString NeedAttr(std::u16string_view aName) override;
  UnicodeString NeedAttr(Integer aNameID) override;
  Variant GetVarAttr(std::u16string_view aName, const Variant& aDefault) override;
  Variant GetVarAttr(Integer aNameID, const Variant& aDefault) override;
  void SetVarAttr(std::u16string_view aName, const Variant& aValue) override;
  void SetVarAttr(Integer aNameID, const Variant& aValue) override;
  TVarType GetAttrType(std::u16string_view aName) override;
  TVarType GetAttrType(Integer aNameID) override;
  bool GetBoolAttr(std::u16string_view aName, bool aDefault) override;
  bool GetBoolAttr(Integer aNameID, bool aDefault) override;
  void SetBoolAttr(std::u16string_view aName, bool aValue) override;
  void SetBoolAttr(Integer aNameID, bool aValue) override;
  Integer GetIntAttr(std::u16string_view aName, Integer aDefault) override;
  Integer GetIntAttr(Integer aNameID, Integer aDefault) override;
  void SetIntAttr(std::u16string_view aName, Integer aValue) override;
  void SetIntAttr(Integer aNameID, Integer aValue) override;
  double GetFloatAttr(std::u16string_view aName, double aDefault) override;
  double GetFloatAttr(Integer aNameID, double aDefault) override;
  void SetFloatAttr(std::u16string_view aName, double aValue) override;
  void SetFloatAttr(Integer aNameID, double aValue) override;
  TDateTime GetDateTimeAttr(std::u16string_view aName, TDateTime aDefault) override;
  TDateTime GetDateTimeAttr(Integer aNameID, TDateTime aDefault) override;
  void SetDateTimeAttr(std::u16string_view aName, TDateTime aValue) override;
  void SetDateTimeAttr(Integer aNameID, TDateTime aValue) override;
  Integer GetHexAttr(std::u16string_view aName, Integer aDefault) override;
  Integer GetHexAttr(Integer aNameID, Integer aDefault) override;
  void SetHexAttr(std::u16string_view aName, Integer aValue, Integer aDigits) override;
  void SetHexAttr(Integer aNameID, Integer aValue, Integer aDigits) override;
  Integer GetEnumAttr(std::u16string_view aName, const std::vector<UnicodeString>& aValues, Integer aDefault) override;
  Integer GetEnumAttr(Integer aNameID, const std::vector<UnicodeString>& aValues, Integer aDefault) override;
  Integer NeedEnumAttr(std::u16string_view aName, const std::vector<UnicodeString>& aValues) override;
  Integer NeedEnumAttr(Integer aNameID, const std::vector<UnicodeString>& aValues) override;
  Variant Values(std::u16string_view aPath) override;
  void SetValues(std::u16string_view aPath, const Variant& aValue) override;

  IPtr<IQZTXmlElement> AsElement() override { return nullptr; }
  IPtr<IQZTXmlText> AsText() override { return nullptr; }
  IPtr<IQZTXmlCDATASection> AsCDATASection() override { return nullptr; }
  IPtr<IQZTXmlComment> AsComment() override { return nullptr; }
  IPtr<IQZTXmlProcessingInstruction> AsProcessingInstruction() override { return nullptr; }
  IPtr<IQZTXmlNodeList> GetElementsByTagName(std::u16string_view aName) override;

 protected:
  friend class TQZTXmlNodeList;
  void CopyAttrsTo(TQZTXmlNode* aTarget) const;
  void CloneChildrenInto(TQZTXmlNode* aTarget, Integer aLevel);
  // Joined texts of element, text and CDATA children.
  UnicodeString ChildrenText(Integer aLevel);
  TQZTXmlNode* FirstChildWithName(Integer aNameID);

 public:
  // Library code reaches the fields of any node directly.
  TQZTXmlNode* FParentNode = nullptr;  // not counted
  IPtr<TQZTXmlNameTable> FNames;
  Integer FAttrCount = 0;
  std::vector<TQZTXmlAttrData, TQZTXmlPoolAllocator<TQZTXmlAttrData>>
      FAttrs;  // the records in use; grown by the list rule
  IPtr<TQZTXmlNodeList> FChilds;
  const Integer FNodeType;
};

class TQZTXmlElement : public TQZTXmlNode, public virtual IQZTXmlElement {
  KESTRANE_CLASS(TQZTXmlElement, TQZTXmlNode)

 public:
  TQZTXmlElement(TQZTXmlNameTable* aNames, Integer aNameID) : TQZTXmlNode(aNames, QZT_ELEMENT_NODE), FNameID(aNameID) {}

  TQZTXmlNodeList* GetChilds() override;
  // An own value counts as the text child GetChilds makes of it.
  Integer ChildCount() override { return FChilds || (FData && !FData->IsNull()) ? GetChilds()->GetCount() : 0; }
  void SetNameID(Integer anID) override { FNameID = anID; }
  IPtr<TQZTXmlNode> DoClone(bool aDeep, Integer aLevel) override;
  UnicodeString DoGetText(Integer aLevel) override;
  Integer NodeNameID() override { return FNameID; }
  Integer NodeType() override { return QZT_ELEMENT_NODE; }
  void SetText(const UnicodeString& aText) override;
  TVarType DataType() override;
  Variant NodeValue() override;
  void SetNodeValue(const Variant& aValue) override;
  IPtr<IQZTXmlElement> AsElement() override { return this; }

  void ReplaceTextByCDATASection(const UnicodeString& aText) override;
  void ReplaceTextByBinaryData(const void* aBuf, Integer aSize, Integer aLineLength) override;
  std::vector<Byte> GetTextAsBinaryData() override;

  // The own value while there are no children (Empty when none); kept
  // apart, as few elements have one.
  const Variant& Data() const { return FData ? *FData : kNoData; }
  void SetData(Variant aValue);

  Integer FNameID;

 private:
  static const Variant kNoData;
  std::unique_ptr<Variant> FData;
};

class TQZTXmlText : public TQZTXmlNode, public virtual IQZTXmlText {
  KESTRANE_CLASS(TQZTXmlText, TQZTXmlNode)

 public:
  TQZTXmlText(TQZTXmlNameTable* aNames, Variant aData) : TQZTXmlNode(aNames, QZT_TEXT_NODE), FData(std::move(aData)) {}
  static IPtr<TQZTXmlText> FromText(TQZTXmlNameTable* aNames, UnicodeString aText) {
    return QZTXmlNew<TQZTXmlText>(aNames, Variant(std::move(aText)));
  }
  // Text of ASCII characters only, kept as one byte each (read text mostly
  // is): half the room of UTF-16, widened only when asked for.
  static IPtr<TQZTXmlText> FromAscii(TQZTXmlNameTable* aNames, AnsiString anAscii) {
    IPtr<TQZTXmlText> t = QZTXmlNew<TQZTXmlText>(aNames, Variant::FromAnsi(std::move(anAscii)));
    t->FAscii = true;
    return t;
  }

  IPtr<TQZTXmlNode> DoClone(bool aDeep, Integer aLevel) override;
  UnicodeString DoGetText(Integer aLevel) override;
  Integer NodeNameID() override { return FNames->FXmlTextNameID; }
  Integer NodeType() override { return QZT_TEXT_NODE; }
  void SetText(const UnicodeString& aText) override { SetValue(Variant(aText)); }
  TVarType DataType() override { return FAscii ? varUString : FData.VType(); }
  Variant NodeValue() override { return Value(); }
  void SetNodeValue(const Variant& aValue) override { SetValue(aValue); }
  IPtr<IQZTXmlText> AsText() override { return this; }

  // Whether the text is held as ASCII bytes (AsciiText), else as Data().
  bool IsAscii() const { return FAscii; }
  std::string_view AsciiText() const { return FData.RawAnsi(); }
  const Variant& Data() const { return FData; }
  // The value as callers see it: ASCII bytes as a UTF-16 string.
  Variant Value() const { return FAscii ? Variant(WideAscii()) : FData; }
  void SetValue(Variant aValue) {
    FData = std::move(aValue);
    FAscii = false;
  }

 private:
  UnicodeString WideAscii() const { return UnicodeString(AsciiText().begin(), AsciiText().end()); }

  Variant FData;  // varString of ASCII bytes while FAscii
  bool FAscii = false;
};

class TQZTXmlCharacterData : public TQZTXmlNode {
  KESTRANE_CLASS(TQZTXmlCharacterData, TQZTXmlNode)

 public:
  TQZTXmlCharacterData(TQZTXmlNameTable* aNames, Integer aNodeType, UnicodeString aData)
      : TQZTXmlNode(aNames, aNodeType), FData(std::move(aData)) {}

  UnicodeString DoGetText(Integer aLevel) override;
  void SetText(const UnicodeString& aText) override { FData = aText; }

  UnicodeString FData;
};

class TQZTXmlCDATASection : public TQZTXmlCharacterData, public virtual IQZTXmlCDATASection {
  KESTRANE_CLASS(TQZTXmlCDATASection, TQZTXmlCharacterData)

 public:
  TQZTXmlCDATASection(TQZTXmlNameTable* aNames, UnicodeString aData)
      : TQZTXmlCharacterData(aNames, QZT_CDATA_SECTION_NODE, std::move(aData)) {}
  IPtr<TQZTXmlNode> DoClone(bool aDeep, Integer aLevel) override;
  Integer NodeNameID() override { return FNames->FXmlCDATASectionNameID; }
  Integer NodeType() override { return QZT_CDATA_SECTION_NODE; }
  IPtr<IQZTXmlCDATASection> AsCDATASection() override { return this; }
};

class TQZTXmlComment : public TQZTXmlCharacterData, public virtual IQZTXmlComment {
  KESTRANE_CLASS(TQZTXmlComment, TQZTXmlCharacterData)

 public:
  TQZTXmlComment(TQZTXmlNameTable* aNames, UnicodeString aData)
      : TQZTXmlCharacterData(aNames, QZT_COMMENT_NODE, std::move(aData)) {}
  IPtr<TQZTXmlNode> DoClone(bool aDeep, Integer aLevel) override;
  Integer NodeNameID() override { return FNames->FXmlCommentNameID; }
  Integer NodeType() override { return QZT_COMMENT_NODE; }
  IPtr<IQZTXmlComment> AsComment() override { return this; }
};

class TQZTXmlProcessingInstruction : public TQZTXmlNode, public virtual IQZTXmlProcessingInstruction {
  KESTRANE_CLASS(TQZTXmlProcessingInstruction, TQZTXmlNode)

 public:
  TQZTXmlProcessingInstruction(TQZTXmlNameTable* aNames, Integer aTargetID, UnicodeString aData)
      : TQZTXmlNode(aNames, QZT_PROCESSING_INSTRUCTION_NODE), FTargetID(aTargetID), FData(std::move(aData)) {}

  void SetNameID(Integer anID) override { FTargetID = anID; }
  IPtr<TQZTXmlNode> DoClone(bool aDeep, Integer aLevel) override;
  UnicodeString DoGetText(Integer) override { return FData; }
  Integer NodeNameID() override { return FTargetID; }
  Integer NodeType() override { return QZT_PROCESSING_INSTRUCTION_NODE; }
  void SetText(const UnicodeString& aText) override { FData = aText; }
  IPtr<IQZTXmlProcessingInstruction> AsProcessingInstruction() override { return this; }

  Integer FTargetID;
  UnicodeString FData;
};

inline void TQZTXmlNodeList::AppendNew(IPtr<TQZTXmlNode>&& aNode) {
  if (FItems.size() == FItems.capacity()) Grow();
  if (FOwnerNode) aNode->FParentNode = FOwnerNode;
  FItems.push_back(std::move(aNode));
}

inline void TQZTXmlNode::PrefetchParts() const {
  __builtin_prefetch(FChilds.get());
  QZTXmlPrefetch(FAttrs.data(), FAttrs.size() * sizeof(TQZTXmlAttrData));
}

// Interface pointer to the library's node behind it; nullptr for a foreign or
// missing node.
TQZTXmlNode* QZTXmlNodeOf(IQZTXmlNode* aNode);
inline TQZTXmlNode* QZTXmlNodeOf(const IPtr<IQZTXmlNode>& aNode) { return QZTXmlNodeOf(aNode.get()); }

}  // namespace kestrane

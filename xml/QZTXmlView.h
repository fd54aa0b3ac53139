#pragma once
// A borrowed, read-only view of one of the library's elements: its name ID,
// its attributes (name IDs and text in place) and its element children,
// reached through the node classes themselves. Readers that walk a whole
// tree once (a style description, say) use it instead of the interfaces,
// which cost a reference count and a virtual call for every step.
//
// The view owns nothing: the tree must outlive it and stay unchanged while
// it is used.

#include <string_view>

#include "xml/QZTXmlNodes.h"

namespace kestrane {

class TQZTXmlElemView {
 public:
  TQZTXmlElemView() = default;
  explicit TQZTXmlElemView(TQZTXmlElement* anElement) : FElem(anElement) {}

  // The view of aNode when it is one of the library's elements; an empty
  // view for a foreign node, another kind of node or none.
  static TQZTXmlElemView Of(IQZTXmlNode* aNode) { return Of(QZTXmlNodeOf(aNode)); }
  static TQZTXmlElemView Of(TQZTXmlNode* aNode) {
    return TQZTXmlElemView(aNode && aNode->Kind() == QZT_ELEMENT_NODE ? static_cast<TQZTXmlElement*>(aNode) : nullptr);
  }

  explicit operator bool() const { return FElem != nullptr; }
  TQZTXmlElement* Element() const { return FElem; }
  TQZTXmlNameTable* Names() const { return FElem->Names(); }
  Integer NameID() const { return FElem->FNameID; }

  Integer AttrCount() const { return FElem->FAttrCount; }
  Integer AttrNameID(Integer anIndex) const { return FElem->AttrData(anIndex).NameID; }
  // The text of attribute anIndex in place; false for a value held as
  // another kind (AttrValue gives its text).
  bool AttrText(Integer anIndex, std::u16string_view& aText) const {
    const TQZTXmlAttrData& a = FElem->AttrData(anIndex);
    if (!a.IsText()) return false;
    aText = a.Text();
    return true;
  }
  UnicodeString AttrValue(Integer anIndex) const { return FElem->AttrData(anIndex).AsText(); }
  // Whether an attribute has name ID aNameID; its index, else -1.
  Integer AttrIndex(Integer aNameID) const { return FElem->AttrIndex(aNameID); }

  // The child nodes of every kind (an own value that no child list holds
  // yet is not counted: it makes a text child, never an element); Child is
  // the view of child anIndex, empty when that child is not an element.
  Integer ChildCount() const {
    const TQZTXmlNodeList* list = FElem->ChildsIfAny();
    return list ? list->GetCount() : 0;
  }
  TQZTXmlElemView Child(Integer anIndex) const { return Of(FElem->ChildsIfAny()->Get(anIndex)); }

 private:
  TQZTXmlElement* FElem = nullptr;
};

}  // namespace kestrane

/*
 * Keeps trees of nodes that share a name table: each node holds a name ID, an array of attributes
 * and a node list of children made on first use. A list with an owner makes that owner the parent
 * of its items; a list without one, such as a selection result, only holds references. Insert
 * keeps the tree sound: it refuses cycles, detaches a node from its old parent and moves a subtree
 * onto the owner's name table. Nodes are released through a per-thread stack of buried lists that
 * one loop drains, so freeing a deep tree never recurses. Elements hold a plain value until their
 * children are asked for.
 */
#include "xml/QZTXmlNodes.h"

#include <algorithm>

#include "core/QZTRTLConst.h"
#include "core/QZTUnicode.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "xml/QZTXmlValues.h"

namespace kestrane {

// ---------------------------------------------------------------------------
// Teardown: a node's children are released from a queue rather than from
// inside its destructor, so freeing a deep tree never recurses.

namespace {
// Lists whose nodes wait to be released, the one being released on top.
// Each list is taken whole (its buffer moved, not its nodes copied) and
// released from its first node on; a node's own children go on top of it,
// so a tree goes in document order, the order its nodes were made in and lie
// in memory. A list leaves the stack as its last node is taken, so the stack
// holds one list per level still being released, never one entry per node:
// freeing a wide tree leaves no buffer the size of its widest list behind.
// The nodes a few places ahead in a list are fetched ahead, and a node is
// first touched when its turn comes.
struct TBuriedList {
  TQZTXmlNodeList::TItems Items;
  size_t Next;      // the node released next
  bool ParentGone;  // the nodes came from their parent's child list: they lose their parent
};
struct TGraveyard {
  std::vector<TBuriedList> Stack;
  bool Draining = false;
};
thread_local TGraveyard tGraveyard;

void DrainGraveyard() {
  TGraveyard& g = tGraveyard;
  // A destructor run by node.reset() below calls DrainGraveyard again; returning here leaves the
  // children it buried on top of the stack for this loop, so release goes depth-first without
  // recursion.
  if (g.Draining) return;
  g.Draining = true;
  while (!g.Stack.empty()) {
    TBuriedList& top = g.Stack.back();
    const size_t at = top.Next++;
    IPtr<TQZTXmlNode> node = std::move(top.Items[at]);
    // ParentGone and the size are read before pop_back, which destroys the list and leaves top
    // dangling.
    const bool parentGone = top.ParentGone;
    const size_t count = top.Items.size();
    // The node's memory is fetched nine places ahead and its parts five ahead, so each fetch has
    // several releases' time to finish.
    if (at + 9 < count) QZTXmlPrefetch(top.Items[at + 9].get(), sizeof(TQZTXmlElement));
    if (at + 5 < count) top.Items[at + 5]->PrefetchParts();
    // Popping before the reset frees this list's buffer before the node's own children are pushed,
    // which keeps the stack at one list per level.
    if (at + 1 == count) g.Stack.pop_back();  // frees the list's buffer; top is gone
    // This matters for a node that someone else still holds: it survives the reset and must not
    // point at a parent being freed.
    if (parentGone) node->FParentNode = nullptr;
    node.reset();  // may bury its children in turn
  }
  g.Draining = false;
}

// Hands a list's nodes (and their references) to the graveyard, leaving the
// list empty. The nodes of a child list (one with an owner) all have that
// owner as their parent, and lose it.
void Bury(TQZTXmlNodeList::TItems& anItems, bool aChildList) {
  // Moving the vector hands over its buffer, and the clear leaves the list in a defined empty
  // state, since a moved-from vector is valid but unspecified. Empty lists are never pushed.
  if (!anItems.empty()) tGraveyard.Stack.push_back({std::move(anItems), 0, aChildList});
  anItems.clear();
}
}  // namespace

// ---------------------------------------------------------------------------
// Node list

TQZTXmlNodeList::~TQZTXmlNodeList() {
  // Items of an owned list lose their parent; items of an unowned list, such as a selection, keep
  // theirs.
  Bury(FItems, FOwnerNode != nullptr);
  DrainGraveyard();
}

IPtr<IQZTXmlNode> TQZTXmlNodeList::Item(Integer anIndex) {
  // Both -1 and GetCount() raise the index error.
  if (anIndex < 0 || anIndex >= GetCount()) QZTXmlError(SQZTIndexOutOfRange);
  return FItems[anIndex];
}

void TQZTXmlNodeList::Grow() {
  const size_t cap = FItems.capacity();
  // Grows by 4 up to 8, by 16 up to 64, then by a quarter. Worked from 0: 4, 8, 12, 28, 44, 60,
  // 76, 95.
  const size_t delta = cap >= 65 ? cap / 4 : cap >= 9 ? 16 : 4;
  FItems.reserve(cap + delta);
}

void TQZTXmlNodeList::TakeAll(TQZTXmlNodeList& aSource) {
  // Each node takes this list's owner as its parent (null for an unowned list); unlike Insert, no
  // name table move happens here.
  for (IPtr<TQZTXmlNode>& n : aSource.FItems) {
    if (FItems.size() == FItems.capacity()) Grow();
    n->FParentNode = FOwnerNode;
    FItems.push_back(std::move(n));
  }
  aSource.FItems.clear();
}

void TQZTXmlNodeList::Insert(TQZTXmlNode* aNode, Integer anIndex) {
  if (!aNode) return;
  // The extra reference keeps aNode alive while it is deleted from its old list below.
  IPtr<TQZTXmlNode> keep(aNode);
  if (FOwnerNode) {
    // A node may not end up inside itself.
    for (TQZTXmlNode* p = FOwnerNode; p; p = p->FParentNode)
      if (p == aNode) throw Exception(u"A node cannot be inserted into its own subtree");
    if (TQZTXmlNode* old = aNode->FParentNode; old && old->FChilds) {
      Integer at = old->FChilds->IndexOf(aNode);
      if (at >= 0) {
        // Within one list, deleting the old place shifts later items down by one. Example: in
        // [A,B,C], inserting A at 2 finds at = 0, so the index becomes 1; after the delete the
        // list is [B,C], and the result is [B,A,C], with A still before C.
        if (old->FChilds.get() == this && anIndex > at) --anIndex;
        old->FChilds->Delete(at);
      }
    }
  }
  if (FItems.size() == FItems.capacity()) Grow();
  // Any index outside 0..count, -1 included, means append.
  if (anIndex < 0 || anIndex > GetCount()) anIndex = GetCount();
  FItems.insert(FItems.begin() + anIndex, std::move(keep));
  // An unowned list only holds the reference: aNode keeps its parent and its table.
  if (FOwnerNode) {
    aNode->FParentNode = FOwnerNode;
    // A node from another table has its name IDs rewritten for this owner's table.
    if (aNode->FNames.get() != FOwnerNode->FNames.get()) aNode->MoveToNames(FOwnerNode->FNames.get());
  }
}

void TQZTXmlNodeList::Delete(Integer anIndex) {
  if (anIndex < 0 || anIndex >= GetCount()) QZTXmlError(SQZTIndexOutOfRange);
  // The node is held until the function returns, so its release, if this was the last reference,
  // comes after the erase. Its parent is cleared only when it is this owner, so an unowned list
  // never changes parents.
  IPtr<TQZTXmlNode> n = std::move(FItems[anIndex]);
  FItems.erase(FItems.begin() + anIndex);
  if (FOwnerNode && n->FParentNode == FOwnerNode) n->FParentNode = nullptr;
}

Integer TQZTXmlNodeList::Remove(TQZTXmlNode* aNode) {
  Integer i = IndexOf(aNode);
  if (i >= 0) Delete(i);
  return i;
}

void TQZTXmlNodeList::Replace(Integer anIndex, TQZTXmlNode* aNode) {
  // An index out of range, a null node or the node already in that place makes this a no-op.
  if (anIndex < 0 || anIndex >= GetCount() || FItems[anIndex] == aNode || !aNode) return;
  // Insert first (it may detach aNode from this very list), then drop the old one.
  IPtr<TQZTXmlNode> old = FItems[anIndex];
  Insert(aNode, anIndex);
  // After the insert the old node sits one place later, or at anIndex if aNode came from earlier
  // in this list; removing it by identity finds it either way.
  Remove(old.get());
}

void TQZTXmlNodeList::Clear() {
  TItems items = std::move(FItems);
  FItems.clear();
  // The emptied list keeps its old capacity, so refilling it does not grow again step by step.
  FItems.reserve(items.capacity());
  Bury(items, FOwnerNode != nullptr);
  DrainGraveyard();
}

Integer TQZTXmlNodeList::IndexOf(const TQZTXmlNode* aNode) const {
  auto it =
      std::find_if(FItems.begin(), FItems.end(), [aNode](const IPtr<TQZTXmlNode>& n) { return n.get() == aNode; });
  return it == FItems.end() ? -1 : static_cast<Integer>(it - FItems.begin());
}

// ---------------------------------------------------------------------------
// Node

TQZTXmlNode* QZTXmlNodeOf(IQZTXmlNode* aNode) {
  // A null interface gives null, and so does one whose object is not a TQZTXmlNode; Insert then
  // ignores it.
  return aNode ? dynamic_cast<TQZTXmlNode*>(aNode->GetObject()) : nullptr;
}

TQZTXmlNode::TQZTXmlNode(TQZTXmlNameTable* aNames, Integer aNodeType) : FNames(aNames), FNodeType(aNodeType) {}

TQZTXmlNode::~TQZTXmlNode() {
  if (FChilds) {
    // This node holds the only reference, so the children can be released through the graveyard.
    if (FChilds->RefCount() == 1) {
      Bury(FChilds->FItems, true);
    } else {
      // Someone still holds the list: it keeps its items, which lose their parent.
      for (const IPtr<TQZTXmlNode>& n : FChilds->FItems)
        if (n->FParentNode == this) n->FParentNode = nullptr;
      // With its owner gone the list becomes unowned, so later Insert or Delete calls on it no
      // longer touch parents.
      FChilds->FOwnerNode = nullptr;
    }
    FChilds.reset();
  }
  // This releases what was buried when the destructor is not itself running inside a drain; inside
  // one it returns at once.
  DrainGraveyard();
}

TQZTXmlNodeList* TQZTXmlNode::GetChilds() {
  // Made on first use and owned by this node.
  if (!FChilds) FChilds = QZTXmlNew<TQZTXmlNodeList>(this);
  return FChilds.get();
}

Integer TQZTXmlNode::AttrIndex(Integer aNameID) const {
  // A linear scan over FAttrCount entries; the first match wins.
  for (Integer i = 0; i < FAttrCount; ++i)
    if (FAttrs[i].NameID == aNameID) return i;
  return -1;
}

TQZTXmlAttrData* TQZTXmlNode::FindAttr(Integer aNameID) {
  Integer i = AttrIndex(aNameID);
  return i >= 0 ? &FAttrs[i] : nullptr;
}

void TQZTXmlNode::AddAttrData(Integer aNameID, Variant aValue) {
  if (static_cast<size_t>(FAttrCount) == FAttrs.capacity()) {
    const size_t cap = FAttrs.capacity();
    // Same growth steps as TQZTXmlNodeList::Grow.
    FAttrs.reserve(cap + (cap >= 65 ? cap / 4 : cap >= 9 ? 16 : 4));
  }
  // There is no duplicate check here: SetAttrData is the path that replaces an existing value.
  FAttrs.emplace_back(aNameID, std::move(aValue));
  ++FAttrCount;
}

void TQZTXmlNode::SetAttrData(Integer aNameID, Variant aValue) {
  if (TQZTXmlAttrData* a = FindAttr(aNameID))
    a->Assign(std::move(aValue));
  else
    AddAttrData(aNameID, std::move(aValue));
}

void TQZTXmlNode::MoveToNames(TQZTXmlNameTable* aNames) {
  TQZTXmlNameTable* old = FNames.get();
  // Each old ID is looked up only once: the map caches old to new and is sized by the old table.
  TQZTXmlIDMap map(old->Count());
  auto translate = [&](Integer id) {
    // IDs outside the old table pass through unchanged.
    if (id < 0 || id >= old->Count()) return id;
    Integer to = map.Find(id);
    if (to < 0) {
      // May add the name to the new table.
      to = aNames->GetID(old->NameOf(id));
      map.Set(id, to);
    }
    return to;
  };
  std::vector<TQZTXmlNode*> stack{this};
  while (!stack.empty()) {
    TQZTXmlNode* n = stack.back();
    stack.pop_back();
    // A node already on another table is skipped, and its subtree with it.
    if (n->FNames.get() != old) continue;
    // Only elements and processing instructions carry a name ID of their own; text, CDATA, comment
    // and document nodes use reserved IDs, which are the same in every table.
    if (n->FNodeType == QZT_ELEMENT_NODE || n->FNodeType == QZT_PROCESSING_INSTRUCTION_NODE)
      n->SetNameID(translate(n->NodeNameID()));
    for (Integer i = 0; i < n->FAttrCount; ++i) n->FAttrs[i].NameID = translate(n->FAttrs[i].NameID);
    n->FNames = aNames;
    if (n->FChilds)
      for (const IPtr<TQZTXmlNode>& c : n->FChilds->FItems) stack.push_back(c.get());
  }
}

void TQZTXmlNode::UseNames(TQZTXmlUsedNames& aNames) {
  std::vector<TQZTXmlNode*> stack{this};
  while (!stack.empty()) {
    TQZTXmlNode* n = stack.back();
    stack.pop_back();
    // Preorder, with children pushed in reverse, numbers IDs in document order of first use.
    // Example: <a x="1"><b/></a> gives a = 5, x = 6, b = 7 when none of them is reserved.
    if (n->FNodeType == QZT_ELEMENT_NODE || n->FNodeType == QZT_PROCESSING_INSTRUCTION_NODE)
      aNames.Use(n->NodeNameID());
    for (Integer i = 0; i < n->FAttrCount; ++i) aNames.Use(n->FAttrs[i].NameID);
    if (n->FChilds)
      for (auto it = n->FChilds->FItems.rbegin(); it != n->FChilds->FItems.rend(); ++it) stack.push_back(it->get());
  }
}

IPtr<IQZTXmlNameTable> TQZTXmlNode::NameTable() { return FNames.get(); }
UnicodeString TQZTXmlNode::NodeName() { return UnicodeString(FNames->NameOf(NodeNameID())); }

IPtr<IQZTXmlNode> TQZTXmlNode::CloneNode(bool aDeep) { return DoClone(aDeep, WalkLevel()); }
IPtr<IQZTXmlNode> TQZTXmlNode::ParentNode() { return FParentNode; }
IPtr<IQZTXmlNodeList> TQZTXmlNode::ChildNodes() { return GetChilds(); }

void TQZTXmlNode::CopyAttrsTo(TQZTXmlNode* aTarget) const {
  // Appends without checking for names the target already has.
  for (Integer i = 0; i < FAttrCount; ++i) aTarget->AddAttrData(FAttrs[i].NameID, FAttrs[i].Value());
}

void TQZTXmlNode::CloneChildrenInto(TQZTXmlNode* aTarget, Integer aLevel) {
  if (!HasChildren()) return;
  // Each level goes through QZTXmlCheckLevel before its children are cloned.
  QZTXmlCheckLevel(aLevel);
  TQZTXmlNodeList* list = aTarget->GetChilds();
  // Children are always cloned deep, one level higher, whatever aDeep was at the top.
  for (const IPtr<TQZTXmlNode>& c : FChilds->FItems) list->AppendNew(c->DoClone(true, aLevel + 1));
}

UnicodeString TQZTXmlNode::ChildrenText(Integer aLevel) {
  UnicodeString s;
  if (!FChilds) return s;
  QZTXmlCheckLevel(aLevel);
  for (const IPtr<TQZTXmlNode>& c : FChilds->FItems) {
    // Only elements, text and CDATA add text. Empty pieces are skipped and the rest are joined by
    // one space: a text "a", a comment and an element with text "b" give "a b".
    if (c->FNodeType != QZT_ELEMENT_NODE && c->FNodeType != QZT_TEXT_NODE && c->FNodeType != QZT_CDATA_SECTION_NODE)
      continue;
    UnicodeString t = c->DoGetText(aLevel + 1);
    if (t.empty()) continue;
    if (!s.empty()) s += u' ';
    s += t;
  }
  return s;
}

IPtr<IQZTXmlNode> TQZTXmlNode::AppendChild(const IPtr<IQZTXmlNode>& aNode) {
  // Returns aNode even when Insert ignored it (null, or not a node).
  GetChilds()->Insert(QZTXmlNodeOf(aNode), -1);
  return aNode;
}

IPtr<IQZTXmlNode> TQZTXmlNode::InsertBefore(const IPtr<IQZTXmlNode>& aNode, const IPtr<IQZTXmlNode>& aRefNode) {
  TQZTXmlNodeList* list = GetChilds();
  // A reference node that is not among the children gives -1, which Insert takes as append.
  list->Insert(QZTXmlNodeOf(aNode), aRefNode ? list->IndexOf(QZTXmlNodeOf(aRefNode)) : -1);
  return aNode;
}

IPtr<IQZTXmlNode> TQZTXmlNode::ReplaceChild(const IPtr<IQZTXmlNode>& aNewNode, const IPtr<IQZTXmlNode>& anOldNode) {
  TQZTXmlNodeList* list = GetChilds();
  Integer i = list->IndexOf(QZTXmlNodeOf(anOldNode));
  if (i >= 0) list->Replace(i, QZTXmlNodeOf(aNewNode));
  // The old node is returned even when it was not a child and nothing changed.
  return anOldNode;
}

// Returns the old index, or -1 if aNode was not a child.
Integer TQZTXmlNode::RemoveChild(const IPtr<IQZTXmlNode>& aNode) { return GetChilds()->Remove(QZTXmlNodeOf(aNode)); }

IPtr<IQZTXmlElement> TQZTXmlNode::AppendElement(Integer aNameID) {
  return GetChilds()->AppendNewOf<TQZTXmlElement>(FNames.get(), aNameID);
}

IPtr<IQZTXmlElement> TQZTXmlNode::AppendElement(std::u16string_view aName) {
  // A name not yet known is added to this node's table.
  return AppendElement(FNames->GetID(aName));
}

IPtr<IQZTXmlText> TQZTXmlNode::AppendText(const UnicodeString& aText) {
  return GetChilds()->AppendNewOf<TQZTXmlText>(FNames.get(), Variant(aText));
}

IPtr<IQZTXmlCDATASection> TQZTXmlNode::AppendCDATA(const UnicodeString& aText) {
  return GetChilds()->AppendNewOf<TQZTXmlCDATASection>(FNames.get(), aText);
}

IPtr<IQZTXmlComment> TQZTXmlNode::AppendComment(const UnicodeString& aText) {
  return GetChilds()->AppendNewOf<TQZTXmlComment>(FNames.get(), aText);
}

IPtr<IQZTXmlProcessingInstruction> TQZTXmlNode::AppendProcessingInstruction(Integer aTargetID,
                                                                            const UnicodeString& aData) {
  return GetChilds()->AppendNewOf<TQZTXmlProcessingInstruction>(FNames.get(), aTargetID, aData);
}

IPtr<IQZTXmlProcessingInstruction> TQZTXmlNode::AppendProcessingInstruction(std::u16string_view aTarget,
                                                                            const UnicodeString& aData) {
  return AppendProcessingInstruction(FNames->GetID(aTarget), aData);
}

TQZTXmlNode* TQZTXmlNode::FirstChildWithName(Integer aNameID) {
  // Matches by name ID alone, whatever the node kind, so ID 0 finds the first text node.
  TQZTXmlNodeList* list = GetChilds();
  for (const IPtr<TQZTXmlNode>& c : list->FItems)
    if (c->NodeNameID() == aNameID) return c.get();
  return nullptr;
}

UnicodeString TQZTXmlNode::GetChildText(std::u16string_view aName, const UnicodeString& aDefault) {
  return GetChildText(FNames->GetID(aName), aDefault);
}

UnicodeString TQZTXmlNode::GetChildText(Integer aNameID, const UnicodeString& aDefault) {
  TQZTXmlNode* c = FirstChildWithName(aNameID);
  return c ? c->Text() : aDefault;
}

void TQZTXmlNode::SetChildText(std::u16string_view aName, const UnicodeString& aText) {
  SetChildText(FNames->GetID(aName), aText);
}

void TQZTXmlNode::SetChildText(Integer aNameID, const UnicodeString& aText) {
  // Text is held decoded in every document, so it is stored as given.
  TQZTXmlNode* c = FirstChildWithName(aNameID);
  // An existing child gets the text; otherwise a new element with that name is appended at the
  // end.
  if (c)
    c->SetText(aText);
  else
    AppendElement(aNameID)->SetText(aText);
}

IPtr<IQZTXmlNode> TQZTXmlNode::NeedChild(Integer aNameID) {
  TQZTXmlNode* c = FirstChildWithName(aNameID);
  // The error message carries the name that was looked for.
  if (!c) QZTXmlError(SQZTChildNotFound, FNames->NameOf(aNameID));
  return c;
}

IPtr<IQZTXmlNode> TQZTXmlNode::NeedChild(std::u16string_view aName) { return NeedChild(FNames->GetID(aName)); }

IPtr<IQZTXmlNode> TQZTXmlNode::EnsureChild(Integer aNameID) {
  if (TQZTXmlNode* c = FirstChildWithName(aNameID)) return c;
  return AppendElement(aNameID);
}

IPtr<IQZTXmlNode> TQZTXmlNode::EnsureChild(std::u16string_view aName) { return EnsureChild(FNames->GetID(aName)); }

void TQZTXmlNode::RemoveAllChilds() {
  // A node with no list yet has nothing to clear.
  if (FChilds) FChilds->Clear();
}

namespace {
// The XML name rule: a letter or "_", then letters, digits, "_", "-", ":", ".".
bool IsPlainXmlName(std::u16string_view s) {
  if (s.empty() || !(s[0] == u'_' || IsLetter(s[0]))) return false;
  for (char16_t c : s.substr(1))
    if (!(IsLetter(c) || IsDigit(c) || c == u'_' || c == u'-' || c == u':' || c == u'.')) return false;
  return true;
}
}  // namespace

IPtr<IQZTXmlNodeList> TQZTXmlNode::SelectNodes(std::u16string_view aName) {
  // Anything beyond a single name, such as a path or a pattern, raises not-implemented.
  if (!IsPlainXmlName(aName)) QZTXmlError(SQZTNotImplemented);
  // The lookup adds the name to the table if it is new.
  Integer id = FNames->GetID(aName);
  IPtr<TQZTXmlNodeList> r(QZTXmlNew<TQZTXmlNodeList>(nullptr));
  // Direct element children only; the result list is unowned, so the nodes it finds keep their
  // parent.
  for (const IPtr<TQZTXmlNode>& c : GetChilds()->FItems)
    if (c->FNodeType == QZT_ELEMENT_NODE && c->NodeNameID() == id) r->AppendNew(IPtr<TQZTXmlNode>(c));
  return r;
}

IPtr<IQZTXmlNode> TQZTXmlNode::SelectSingleNode(std::u16string_view aName) {
  if (!IsPlainXmlName(aName)) QZTXmlError(SQZTNotImplemented);
  Integer id = FNames->GetID(aName);
  for (const IPtr<TQZTXmlNode>& c : GetChilds()->FItems)
    if (c->FNodeType == QZT_ELEMENT_NODE && c->NodeNameID() == id) return c;
  return nullptr;
}

IPtr<IQZTXmlNodeList> TQZTXmlNode::GetElementsByTagName(std::u16string_view aName) {
  Integer id = FNames->GetID(aName);
  IPtr<TQZTXmlNodeList> r(QZTXmlNew<TQZTXmlNodeList>(nullptr));
  // Depth-first over elements of that name only.
  std::vector<std::pair<TQZTXmlNode*, Integer>> stack{{this, 0}};
  while (!stack.empty()) {
    // The reference into the stack is not used after the push_back, which may move the stack's
    // storage.
    auto& [node, next] = stack.back();
    TQZTXmlNodeList* list = node->GetChilds();
    if (next >= list->GetCount()) {
      stack.pop_back();
      continue;
    }
    TQZTXmlNode* c = list->Get(next++);
    if (c->FNodeType == QZT_ELEMENT_NODE && c->NodeNameID() == id) {
      r->AppendNew(c);
      // Only a match is pushed, so the walk goes into a child's subtree only when that child
      // matches itself; results come in document order.
      if (c->HasChildren()) stack.push_back({c, 0});
    }
  }
  return r;
}

Integer TQZTXmlNode::AttrNameIDs(Integer anIndex) {
  if (anIndex < 0 || anIndex >= FAttrCount) QZTXmlError(SQZTIndexOutOfRange);
  return FAttrs[anIndex].NameID;
}

UnicodeString TQZTXmlNode::AttrNames(Integer anIndex) { return UnicodeString(FNames->NameOf(AttrNameIDs(anIndex))); }

void TQZTXmlNode::RemoveAttr(std::u16string_view aName) { RemoveAttr(FNames->GetID(aName)); }

void TQZTXmlNode::RemoveAttr(Integer aNameID) {
  Integer i = AttrIndex(aNameID);
  if (i < 0) return;
  // Erasing keeps the remaining attributes in their order.
  FAttrs.erase(FAttrs.begin() + i);
  --FAttrCount;
}

// ---------------------------------------------------------------------------
// Element

const Variant TQZTXmlElement::kNoData;

void TQZTXmlElement::SetData(Variant aValue) {
  // An empty value frees the holder, so an element without a value costs only a null pointer.
  if (aValue.IsEmpty())
    FData.reset();
  else if (FData)
    *FData = std::move(aValue);
  else
    FData = std::make_unique<Variant>(std::move(aValue));
}

TQZTXmlNodeList* TQZTXmlElement::GetChilds() {
  TQZTXmlNodeList* list = TQZTXmlNode::GetChilds();
  // A null value stays where it is; any other value is appended as a text node and the holder is
  // freed, so this happens once.
  if (FData && !FData->IsNull()) {
    // The own value becomes the first text child.
    list->AppendNew(QZTXmlNew<TQZTXmlText>(FNames.get(), std::move(*FData)));
    FData.reset();
  }
  return list;
}

IPtr<TQZTXmlNode> TQZTXmlElement::DoClone(bool aDeep, Integer aLevel) {
  IPtr<TQZTXmlElement> e = QZTXmlNew<TQZTXmlElement>(FNames.get(), FNameID);
  CopyAttrsTo(e.get());
  if (aDeep) CloneChildrenInto(e.get(), aLevel);
  return e;
}

UnicodeString TQZTXmlElement::DoGetText(Integer aLevel) {
  if (HasChildren()) return ChildrenText(aLevel);
  // No children and no value give an empty string.
  return FData ? QZTXmlValueText(*FData) : UnicodeString();
}

void TQZTXmlElement::SetText(const UnicodeString& aText) {
  RemoveAllChilds();
  SetData(Variant(aText));
}

TVarType TQZTXmlElement::DataType() {
  // An element with children, or with no value, reports the string type.
  if (HasChildren() || !FData) return varOleStr;
  return FData->VType();
}

Variant TQZTXmlElement::NodeValue() {
  if (HasChildren()) return Variant(Text());
  return Data();
}

void TQZTXmlElement::SetNodeValue(const Variant& aValue) {
  RemoveAllChilds();
  SetData(aValue);
}

void TQZTXmlElement::ReplaceTextByCDATASection(const UnicodeString& aText) {
  TQZTXmlNodeList* list = GetChilds();
  // Going backwards means a deletion does not shift the indexes still to visit; elements, comments
  // and instructions stay.
  for (Integer i = list->GetCount() - 1; i >= 0; --i) {
    Integer k = list->Get(i)->Kind();
    if (k == QZT_TEXT_NODE || k == QZT_CDATA_SECTION_NODE) list->Delete(i);
  }
  std::u16string_view rest = aText;
  // Splitting after the first "]" of each "]]>" keeps that sequence out of every section. Example:
  // "a]]>b" becomes "a]" and "]>b".
  for (size_t at; (at = rest.find(u"]]>")) != std::u16string_view::npos;) {
    list->AppendNew(QZTXmlNew<TQZTXmlCDATASection>(FNames.get(), UnicodeString(rest.substr(0, at + 1))));
    rest = rest.substr(at + 1);
  }
  list->AppendNew(QZTXmlNew<TQZTXmlCDATASection>(FNames.get(), UnicodeString(rest)));
}

void TQZTXmlElement::ReplaceTextByBinaryData(const void* aBuf, Integer aSize, Integer aLineLength) {
  TQZTXmlNodeList* list = GetChilds();
  for (Integer i = list->GetCount() - 1; i >= 0; --i) {
    Integer k = list->Get(i)->Kind();
    if (k == QZT_TEXT_NODE || k == QZT_CDATA_SECTION_NODE) list->Delete(i);
  }
  UnicodeString text =
      EncodeBase64(static_cast<const Byte*>(aBuf), aSize > 0 ? static_cast<size_t>(aSize) : 0, aLineLength);
  list->AppendNew(QZTXmlNew<TQZTXmlText>(FNames.get(), Variant(std::move(text))));
}

std::vector<Byte> TQZTXmlElement::GetTextAsBinaryData() { return DecodeBase64(Text()); }

// ---------------------------------------------------------------------------
// Character data

IPtr<TQZTXmlNode> TQZTXmlText::DoClone(bool, Integer) {
  // A text held in ASCII form is cloned in that same form.
  if (FAscii) return FromAscii(FNames.get(), AnsiString(AsciiText()));
  return QZTXmlNew<TQZTXmlText>(FNames.get(), FData);
}

UnicodeString TQZTXmlText::DoGetText(Integer) {
  if (FAscii) return WideAscii();
  return QZTXmlValueText(FData);
}

UnicodeString TQZTXmlCharacterData::DoGetText(Integer) {
  // Without preserved white space, code units below 33 (space and control characters) are trimmed
  // from both ends while inner ones stay: "  hi\n" gives "hi".
  if (EffectivePreserveWhiteSpace()) return FData;
  size_t b = 0, e = FData.size();
  while (b < e && FData[b] < 33) ++b;
  while (e > b && FData[e - 1] < 33) --e;
  return FData.substr(b, e - b);
}

IPtr<TQZTXmlNode> TQZTXmlCDATASection::DoClone(bool, Integer) {
  return QZTXmlNew<TQZTXmlCDATASection>(FNames.get(), FData);
}
IPtr<TQZTXmlNode> TQZTXmlComment::DoClone(bool, Integer) { return QZTXmlNew<TQZTXmlComment>(FNames.get(), FData); }
IPtr<TQZTXmlNode> TQZTXmlProcessingInstruction::DoClone(bool, Integer) {
  IPtr<TQZTXmlProcessingInstruction> p = QZTXmlNew<TQZTXmlProcessingInstruction>(FNames.get(), FTargetID, FData);
  // Processing instructions carry attributes, copied as an element's are.
  CopyAttrsTo(p.get());
  return p;
}

}  // namespace kestrane

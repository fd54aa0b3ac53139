#include "xml/QZTXmlNodes.h"

#include <algorithm>
#include <random>

#include "core/QZTRTLConst.h"
#include "core/QZTUnicode.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/ProcessState.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"

namespace kestrane {

// ---------------------------------------------------------------------------
// Errors

void QZTXmlError(Integer id) { throw Exception(QZTLoadResString(id)); }

void QZTXmlError(Integer id, std::u16string_view arg) {
  UnicodeString text = QZTLoadResString(id);
  if (text.find(u"%c") != UnicodeString::npos) throw Exception(Format(text, {arg.empty() ? u'\0' : arg[0]}));
  throw Exception(Format(text, {arg}));
}

void QZTXmlDepthError() { throw Exception(Format(u"XML nesting is deeper than %d levels", {QZTXmlMaxDepth})); }

// ---------------------------------------------------------------------------
// Name table

namespace {

uint64_t ProcessSeed() {
  static const uint64_t seed = [] {
    std::random_device rd;
    return (static_cast<uint64_t>(rd()) << 32) ^ rd() ^ 0x9E3779B97F4A7C15ull;
  }();
  return seed;
}

inline uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return h;
}

}  // namespace

TQZTXmlNameTable::TQZTXmlNameTable(Integer aHashTableSize, bool aCaseSensitive)
    : FBucketCount(aHashTableSize > 0 ? static_cast<Cardinal>(aHashTableSize) : 1) {
  // The reserved names go in while the table is still case-insensitive, so
  // their buckets are those of their upper-case spellings.
  for (const char16_t* name : {u"#text", u"#cdata-section", u"#comment", u"#document", u"xml"}) GetID(name);
  SetCaseSensitive(aCaseSensitive);
}

void TQZTXmlNameTable::Key(std::u16string_view aName, std::u16string_view& aKey) {
  if (FCaseSensitive) {
    aKey = aName;
    return;
  }
  FScratch.resize(aName.size());
  for (size_t i = 0; i < aName.size(); ++i) FScratch[i] = QZTWideUpCase(aName[i]);
  aKey = FScratch;
}

std::u16string_view TQZTXmlNameTable::StoredKey(Integer anID) const {
  return FCaseSensitive ? FNames[anID] : FKeys[anID];
}

std::u16string_view TQZTXmlNameTable::NameOf(Integer anID) const {
  if (anID < 0 || anID >= Count()) return {};
  return FNames[anID];
}

namespace {
inline uint64_t SeveralKey(Integer anID, Cardinal aBucket) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(anID)) << 32) | aBucket;
}
}  // namespace

bool TQZTXmlNameTable::InBucket(Integer anID, Cardinal aBucket) const {
  const Cardinal b = FIDBuckets[static_cast<size_t>(anID)];
  if (b != kSeveralBuckets) return b == aBucket;
  return FSeveralBuckets.count(SeveralKey(anID, aBucket)) > 0;
}

Integer TQZTXmlNameTable::Find(Cardinal aBucket, std::u16string_view aKey, uint64_t aHash) const {
  if (FIndex.empty()) return -1;
  const size_t mask = FIndex.size() - 1;
  const auto hash = static_cast<uint32_t>(aHash);
  for (size_t pos = hash & mask;; pos = (pos + 1) & mask) {
    const TSlot& s = FIndex[pos];
    if (s.ID < 0) return -1;
    if (s.Hash == hash && InBucket(s.ID, aBucket) && StoredKey(s.ID) == aKey) return s.ID;
  }
}

void TQZTXmlNameTable::IndexPlace(TSlot aSlot) {
  const size_t mask = FIndex.size() - 1;
  size_t pos = aSlot.Hash & mask;
  while (FIndex[pos].ID >= 0) pos = (pos + 1) & mask;
  FIndex[pos] = aSlot;
  ++FIndexUsed;
}

void TQZTXmlNameTable::IndexAdd(Cardinal aBucket, Integer anID, uint64_t aHash) {
  if ((FIndexUsed + 1) * 2 > FIndex.size()) {
    std::vector<TSlot> old = std::move(FIndex);
    FIndex.assign(std::max<size_t>(64, old.size() * 2), TSlot{0, -1});
    FIndexUsed = 0;
    for (const TSlot& s : old)
      if (s.ID >= 0) IndexPlace(s);
  }
  IndexPlace(TSlot{static_cast<uint32_t>(aHash), anID});
  const auto id = static_cast<size_t>(anID);
  if (id >= FIDBuckets.size()) FIDBuckets.resize(std::max(id + 1, FIDBuckets.size() * 2), kNoBucket);
  Cardinal& b = FIDBuckets[id];
  if (b == kNoBucket) {
    b = aBucket;
    return;
  }
  if (b != kSeveralBuckets) FSeveralBuckets.insert(SeveralKey(anID, std::exchange(b, kSeveralBuckets)));
  FSeveralBuckets.insert(SeveralKey(anID, aBucket));
}

Cardinal TQZTXmlNameTable::BucketOf(std::u16string_view aKey) const {
  uint32_t h = 0;
  for (char16_t c : aKey) h = h * 33 + c;
  return h % FBucketCount;
}

uint64_t TQZTXmlNameTable::IndexHash(std::u16string_view aKey, Cardinal aBucket) {
  uint64_t h = ProcessSeed();
  for (char16_t c : aKey) h = (h ^ c) * 0x100000001B3ull;
  return Mix(h ^ aBucket);
}

void TQZTXmlNameTable::PrefetchID(std::u16string_view aName) {
  if (aName.empty() || FIndex.empty()) return;
  std::u16string_view key;
  Key(aName, key);
  const uint64_t h2 = IndexHash(key, BucketOf(key));
  __builtin_prefetch(&FIndex[static_cast<uint32_t>(h2) & (FIndex.size() - 1)]);
}

Integer TQZTXmlNameTable::GetID(std::u16string_view aName) {
  if (aName.empty()) return -1;
  std::u16string_view key;
  Key(aName, key);
  const Cardinal bucket = BucketOf(key);
  const uint64_t h2 = IndexHash(key, bucket);
  Integer id = Find(bucket, key, h2);
  if (id >= 0) return id;
  id = Count();
  FNames.push_back(aName);
  FBreaks.push_back(aName.find_first_of(u"\r\n") != std::u16string_view::npos);
  if (!FCaseSensitive) FKeys.push_back(key);
  FBucketEntries.emplace_back(bucket, id);
  IndexAdd(bucket, id, h2);
  return id;
}

void TQZTXmlNameTable::NoteBreaks() {
  FBreaks.clear();
  for (size_t i = 0; i < FNames.size(); ++i)
    FBreaks.push_back(FNames[i].find_first_of(u"\r\n") != std::u16string_view::npos);
}

void TQZTXmlNameTable::RebuildIndex() {
  FIndex.clear();
  FIndexUsed = 0;
  FIDBuckets.clear();
  FSeveralBuckets.clear();
  FKeys.clear();
  if (!FCaseSensitive) {
    FKeys.reserve(FNames.size());
    for (size_t i = 0; i < FNames.size(); ++i) FKeys.push_back(QZTWideUpperCase(FNames[i]));
  }
  // The first entry of a key in its bucket's order wins.
  std::vector<std::pair<Cardinal, Integer>> order = FBucketEntries;
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [bucket, id] : order) {
    const std::u16string_view key = StoredKey(id);
    const uint64_t h2 = IndexHash(key, bucket);
    if (Find(bucket, key, h2) < 0) IndexAdd(bucket, id, h2);
  }
}

void TQZTXmlNameTable::SetCaseSensitive(bool aValue) {
  if (aValue == FCaseSensitive && !FIndex.empty()) return;
  FCaseSensitive = aValue;
  RebuildIndex();
}

IPtr<TQZTXmlNameTable> TQZTXmlNameTable::Clone() const {
  IPtr<TQZTXmlNameTable> t(new TQZTXmlNameTable(static_cast<Integer>(FBucketCount), FCaseSensitive));
  t->FNames = FNames;
  t->FBreaks = FBreaks;
  t->FBucketEntries = FBucketEntries;
  t->RebuildIndex();
  return t;
}

namespace {
IPtr<TQZTXmlNameTable>& DefaultTableRef() {
  static IPtr<TQZTXmlNameTable> table(new TQZTXmlNameTable(4096, QZTXmlDefaultCaseSensitive));
  return table;
}
const TProcessStateEntry kDefaultNamesState(u"DefaultNameTable", TStateLayer::Xml, [] {
  DefaultTableRef() = IPtr<TQZTXmlNameTable>(new TQZTXmlNameTable(4096, QZTXmlDefaultCaseSensitive));
});
}  // namespace

TQZTXmlNameTable* QZTXmlDefaultNames() { return DefaultTableRef().get(); }
IPtr<IQZTXmlNameTable> QZTXmlDefaultNameTable() { return DefaultTableRef().get(); }
IPtr<IQZTXmlNameTable> QZTCreateXmlNameTable(Integer aHashTableSize, bool aCaseSensitive) {
  return new TQZTXmlNameTable(aHashTableSize, aCaseSensitive);
}

// ---------------------------------------------------------------------------
// Teardown: a node's children are released from a queue rather than from
// inside its destructor, so freeing a deep tree never recurses.

namespace {
// Nodes waiting to be released, the next one on top: a list pushes its nodes
// last first, so a tree goes in document order, the order its nodes were
// made in and lie in memory. The nodes next on the stack are fetched ahead,
// and a node is first touched when its turn comes.
struct TBuried {
  TQZTXmlNode* Node;
  bool ParentGone;  // it came from its parent's child list: it loses its parent
};
struct TGraveyard {
  std::vector<TBuried> Stack;
  bool Draining = false;
};
thread_local TGraveyard tGraveyard;

void DrainGraveyard() {
  TGraveyard& g = tGraveyard;
  if (g.Draining) return;
  g.Draining = true;
  while (!g.Stack.empty()) {
    const TBuried b = g.Stack.back();
    g.Stack.pop_back();
    const size_t left = g.Stack.size();
    if (left > 8) QZTXmlPrefetch(g.Stack[left - 9].Node, sizeof(TQZTXmlElement));
    if (left > 4) g.Stack[left - 5].Node->PrefetchParts();
    if (b.ParentGone) b.Node->FParentNode = nullptr;
    b.Node->_Release();
  }
  g.Draining = false;
}

// Hands a list's nodes to the graveyard. The nodes of a child list (one
// with an owner) all have that owner as their parent, and lose it.
void Bury(const TQZTXmlNodeList::TItems& anItems, bool aChildList) {
  for (auto it = anItems.rbegin(); it != anItems.rend(); ++it) tGraveyard.Stack.push_back({*it, aChildList});
}
}  // namespace

// ---------------------------------------------------------------------------
// Node list

TQZTXmlNodeList::~TQZTXmlNodeList() {
  Bury(FItems, FOwnerNode != nullptr);
  FItems.clear();
  DrainGraveyard();
}

IPtr<IQZTXmlNode> TQZTXmlNodeList::Item(Integer anIndex) {
  if (anIndex < 0 || anIndex >= GetCount()) QZTXmlError(SQZTIndexOutOfRange);
  return FItems[anIndex];
}

UnicodeString TQZTXmlNodeList::XML() {
  UnicodeString s;
  for (TQZTXmlNode* n : FItems) s += QZTXmlNodeXML(n);
  return s;
}

void TQZTXmlNodeList::Grow() {
  const size_t cap = FItems.capacity();
  const size_t delta = cap >= 65 ? cap / 4 : cap >= 9 ? 16 : 4;
  FItems.reserve(cap + delta);
}

void TQZTXmlNodeList::AppendNew(TQZTXmlNode* aNode) {
  if (FItems.size() == FItems.capacity()) Grow();
  aNode->_AddRef();
  FItems.push_back(aNode);
  if (FOwnerNode) aNode->FParentNode = FOwnerNode;
}

void TQZTXmlNodeList::TakeAll(TQZTXmlNodeList& aSource) {
  for (TQZTXmlNode* n : aSource.FItems) {
    if (FItems.size() == FItems.capacity()) Grow();
    FItems.push_back(n);
    n->FParentNode = FOwnerNode;
  }
  aSource.FItems.clear();
}

void TQZTXmlNodeList::Insert(TQZTXmlNode* aNode, Integer anIndex) {
  if (!aNode) return;
  IPtr<TQZTXmlNode> keep(aNode);
  if (FOwnerNode) {
    // A node may not end up inside itself.
    for (TQZTXmlNode* p = FOwnerNode; p; p = p->FParentNode)
      if (p == aNode) throw Exception(u"A node cannot be inserted into its own subtree");
    if (TQZTXmlNode* old = aNode->FParentNode; old && old->FChilds) {
      Integer at = old->FChilds->IndexOf(aNode);
      if (at >= 0) {
        if (old->FChilds.get() == this && anIndex > at) --anIndex;
        old->FChilds->Delete(at);
      }
    }
  }
  if (FItems.size() == FItems.capacity()) Grow();
  if (anIndex < 0 || anIndex > GetCount()) anIndex = GetCount();
  aNode->_AddRef();
  FItems.insert(FItems.begin() + anIndex, aNode);
  if (FOwnerNode) {
    aNode->FParentNode = FOwnerNode;
    if (aNode->FNames.get() != FOwnerNode->FNames.get()) aNode->MoveToNames(FOwnerNode->FNames.get());
  }
}

void TQZTXmlNodeList::Detach(TQZTXmlNode* aNode) {
  if (FOwnerNode && aNode->FParentNode == FOwnerNode) aNode->FParentNode = nullptr;
  aNode->_Release();
}

void TQZTXmlNodeList::Delete(Integer anIndex) {
  if (anIndex < 0 || anIndex >= GetCount()) QZTXmlError(SQZTIndexOutOfRange);
  TQZTXmlNode* n = FItems[anIndex];
  FItems.erase(FItems.begin() + anIndex);
  Detach(n);
}

Integer TQZTXmlNodeList::Remove(TQZTXmlNode* aNode) {
  Integer i = IndexOf(aNode);
  if (i >= 0) Delete(i);
  return i;
}

void TQZTXmlNodeList::Replace(Integer anIndex, TQZTXmlNode* aNode) {
  if (anIndex < 0 || anIndex >= GetCount() || FItems[anIndex] == aNode || !aNode) return;
  // Insert first (it may detach aNode from this very list), then drop the old one.
  TQZTXmlNode* old = FItems[anIndex];
  IPtr<TQZTXmlNode> keepOld(old);
  Insert(aNode, anIndex);
  Remove(old);
}

void TQZTXmlNodeList::Clear() {
  TItems items = std::move(FItems);
  FItems.clear();
  FItems.reserve(items.capacity());
  Bury(items, FOwnerNode != nullptr);
  DrainGraveyard();
}

Integer TQZTXmlNodeList::IndexOf(const TQZTXmlNode* aNode) const {
  auto it = std::find(FItems.begin(), FItems.end(), aNode);
  return it == FItems.end() ? -1 : static_cast<Integer>(it - FItems.begin());
}

// ---------------------------------------------------------------------------
// Node

TQZTXmlNode* QZTXmlNodeOf(IQZTXmlNode* aNode) {
  return aNode ? dynamic_cast<TQZTXmlNode*>(aNode->GetObject()) : nullptr;
}

TQZTXmlNode::TQZTXmlNode(TQZTXmlNameTable* aNames, Integer aNodeType) : FNames(aNames), FNodeType(aNodeType) {}

TQZTXmlNode::~TQZTXmlNode() {
  if (FChilds) {
    if (FChilds->RefCount() == 1) {
      Bury(FChilds->FItems, true);
      FChilds->FItems.clear();
    } else {
      // Someone still holds the list: it keeps its items, which lose their parent.
      for (TQZTXmlNode* n : FChilds->FItems)
        if (n->FParentNode == this) n->FParentNode = nullptr;
      FChilds->FOwnerNode = nullptr;
    }
    FChilds.reset();
  }
  DrainGraveyard();
}

TQZTXmlNodeList* TQZTXmlNode::GetChilds() {
  if (!FChilds) FChilds = new TQZTXmlNodeList(this);
  return FChilds.get();
}

TQZTXmlDocument* TQZTXmlNode::GetOwnerDocument() {
  for (TQZTXmlNode* n = this; n; n = n->FParentNode)
    if (n->FNodeType == QZT_DOCUMENT_NODE) return static_cast<TQZTXmlDocument*>(n);
  return nullptr;
}

bool TQZTXmlNode::EffectivePreserveWhiteSpace() {
  TQZTXmlDocument* d = GetOwnerDocument();
  return d ? d->FPreserveWhiteSpace : QZTXmlDefaultPreserveWhiteSpace;
}

Integer TQZTXmlNode::AttrIndex(Integer aNameID) const {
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
    FAttrs.reserve(cap + (cap >= 65 ? cap / 4 : cap >= 9 ? 16 : 4));
  }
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
  std::vector<Integer> map(static_cast<size_t>(old->Count()), -1);
  auto translate = [&](Integer id) {
    if (id < 0 || id >= static_cast<Integer>(map.size())) return id;
    if (map[id] < 0) map[id] = aNames->GetID(old->NameOf(id));
    return map[id];
  };
  std::vector<TQZTXmlNode*> stack{this};
  while (!stack.empty()) {
    TQZTXmlNode* n = stack.back();
    stack.pop_back();
    if (n->FNames.get() != old) continue;
    if (n->FNodeType == QZT_ELEMENT_NODE || n->FNodeType == QZT_PROCESSING_INSTRUCTION_NODE)
      n->SetNameID(translate(n->NodeNameID()));
    for (Integer i = 0; i < n->FAttrCount; ++i) n->FAttrs[i].NameID = translate(n->FAttrs[i].NameID);
    n->FNames = aNames;
    if (n->FChilds)
      for (TQZTXmlNode* c : n->FChilds->FItems) stack.push_back(c);
  }
}

IPtr<IQZTXmlNameTable> TQZTXmlNode::NameTable() { return FNames.get(); }
UnicodeString TQZTXmlNode::NodeName() { return UnicodeString(FNames->NameOf(NodeNameID())); }
UnicodeString TQZTXmlNode::XML() { return QZTXmlNodeXML(this); }

IPtr<IQZTXmlNode> TQZTXmlNode::CloneNode(bool aDeep) { return DoClone(aDeep, 0); }
IPtr<IQZTXmlNode> TQZTXmlNode::ParentNode() { return FParentNode; }
IPtr<IQZTXmlDocument> TQZTXmlNode::OwnerDocument() { return GetOwnerDocument(); }
IPtr<IQZTXmlNodeList> TQZTXmlNode::ChildNodes() { return GetChilds(); }

void TQZTXmlNode::CopyAttrsTo(TQZTXmlNode* aTarget) const {
  for (Integer i = 0; i < FAttrCount; ++i) aTarget->AddAttrData(FAttrs[i].NameID, FAttrs[i].Value());
}

void TQZTXmlNode::CloneChildrenInto(TQZTXmlNode* aTarget, Integer aDepth) {
  if (!HasChildren()) return;
  if (aDepth >= QZTXmlMaxDepth) QZTXmlDepthError();
  TQZTXmlNodeList* list = aTarget->GetChilds();
  for (TQZTXmlNode* c : FChilds->FItems) list->AppendNew(c->DoClone(true, aDepth + 1));
}

UnicodeString TQZTXmlNode::ChildrenText(Integer aDepth) {
  UnicodeString s;
  if (!FChilds) return s;
  if (aDepth >= QZTXmlMaxDepth) QZTXmlDepthError();
  for (TQZTXmlNode* c : FChilds->FItems) {
    if (c->FNodeType != QZT_ELEMENT_NODE && c->FNodeType != QZT_TEXT_NODE && c->FNodeType != QZT_CDATA_SECTION_NODE)
      continue;
    UnicodeString t = c->DoGetText(aDepth + 1);
    if (t.empty()) continue;
    if (!s.empty()) s += u' ';
    s += t;
  }
  return s;
}

IPtr<IQZTXmlNode> TQZTXmlNode::AppendChild(const IPtr<IQZTXmlNode>& aNode) {
  GetChilds()->Insert(QZTXmlNodeOf(aNode), -1);
  return aNode;
}

IPtr<IQZTXmlNode> TQZTXmlNode::InsertBefore(const IPtr<IQZTXmlNode>& aNode, const IPtr<IQZTXmlNode>& aRefNode) {
  TQZTXmlNodeList* list = GetChilds();
  list->Insert(QZTXmlNodeOf(aNode), aRefNode ? list->IndexOf(QZTXmlNodeOf(aRefNode)) : -1);
  return aNode;
}

IPtr<IQZTXmlNode> TQZTXmlNode::ReplaceChild(const IPtr<IQZTXmlNode>& aNewNode, const IPtr<IQZTXmlNode>& anOldNode) {
  TQZTXmlNodeList* list = GetChilds();
  Integer i = list->IndexOf(QZTXmlNodeOf(anOldNode));
  if (i >= 0) list->Replace(i, QZTXmlNodeOf(aNewNode));
  return anOldNode;
}

Integer TQZTXmlNode::RemoveChild(const IPtr<IQZTXmlNode>& aNode) { return GetChilds()->Remove(QZTXmlNodeOf(aNode)); }

IPtr<IQZTXmlElement> TQZTXmlNode::AppendElement(Integer aNameID) {
  auto* e = new TQZTXmlElement(FNames.get(), aNameID);
  IPtr<IQZTXmlElement> r(e);
  GetChilds()->AppendNew(e);
  return r;
}

IPtr<IQZTXmlElement> TQZTXmlNode::AppendElement(std::u16string_view aName) {
  return AppendElement(FNames->GetID(aName));
}

IPtr<IQZTXmlText> TQZTXmlNode::AppendText(const UnicodeString& aText) {
  auto* t = new TQZTXmlText(FNames.get(), Variant(aText));
  IPtr<IQZTXmlText> r(t);
  GetChilds()->AppendNew(t);
  return r;
}

IPtr<IQZTXmlCDATASection> TQZTXmlNode::AppendCDATA(const UnicodeString& aText) {
  auto* t = new TQZTXmlCDATASection(FNames.get(), aText);
  IPtr<IQZTXmlCDATASection> r(t);
  GetChilds()->AppendNew(t);
  return r;
}

IPtr<IQZTXmlComment> TQZTXmlNode::AppendComment(const UnicodeString& aText) {
  auto* t = new TQZTXmlComment(FNames.get(), aText);
  IPtr<IQZTXmlComment> r(t);
  GetChilds()->AppendNew(t);
  return r;
}

IPtr<IQZTXmlProcessingInstruction> TQZTXmlNode::AppendProcessingInstruction(Integer aTargetID,
                                                                            const UnicodeString& aData) {
  auto* t = new TQZTXmlProcessingInstruction(FNames.get(), aTargetID, aData);
  IPtr<IQZTXmlProcessingInstruction> r(t);
  GetChilds()->AppendNew(t);
  return r;
}

IPtr<IQZTXmlProcessingInstruction> TQZTXmlNode::AppendProcessingInstruction(std::u16string_view aTarget,
                                                                            const UnicodeString& aData) {
  return AppendProcessingInstruction(FNames->GetID(aTarget), aData);
}

TQZTXmlNode* TQZTXmlNode::FirstChildWithName(Integer aNameID) {
  TQZTXmlNodeList* list = GetChilds();
  for (TQZTXmlNode* c : list->FItems)
    if (c->NodeNameID() == aNameID) return c;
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
  if (c)
    c->SetText(aText);
  else
    AppendElement(aNameID)->SetText(aText);
}

IPtr<IQZTXmlNode> TQZTXmlNode::NeedChild(Integer aNameID) {
  TQZTXmlNode* c = FirstChildWithName(aNameID);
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
  if (!IsPlainXmlName(aName)) QZTXmlError(SQZTNotImplemented);
  Integer id = FNames->GetID(aName);
  IPtr<TQZTXmlNodeList> r(new TQZTXmlNodeList(nullptr));
  for (TQZTXmlNode* c : GetChilds()->FItems)
    if (c->FNodeType == QZT_ELEMENT_NODE && c->NodeNameID() == id) r->AppendNew(c);
  return r;
}

IPtr<IQZTXmlNode> TQZTXmlNode::SelectSingleNode(std::u16string_view aName) {
  if (!IsPlainXmlName(aName)) QZTXmlError(SQZTNotImplemented);
  Integer id = FNames->GetID(aName);
  for (TQZTXmlNode* c : GetChilds()->FItems)
    if (c->FNodeType == QZT_ELEMENT_NODE && c->NodeNameID() == id) return c;
  return nullptr;
}

IPtr<IQZTXmlNodeList> TQZTXmlNode::GetElementsByTagName(std::u16string_view aName) {
  Integer id = FNames->GetID(aName);
  IPtr<TQZTXmlNodeList> r(new TQZTXmlNodeList(nullptr));
  // Depth-first over elements of that name only.
  std::vector<std::pair<TQZTXmlNode*, Integer>> stack{{this, 0}};
  while (!stack.empty()) {
    auto& [node, next] = stack.back();
    TQZTXmlNodeList* list = node->GetChilds();
    if (next >= list->GetCount()) {
      stack.pop_back();
      continue;
    }
    TQZTXmlNode* c = list->Get(next++);
    if (c->FNodeType == QZT_ELEMENT_NODE && c->NodeNameID() == id) {
      r->AppendNew(c);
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
  FAttrs.erase(FAttrs.begin() + i);
  --FAttrCount;
}

// ---------------------------------------------------------------------------
// Element

const Variant TQZTXmlElement::kNoData;

void TQZTXmlElement::SetData(Variant aValue) {
  if (aValue.IsEmpty())
    FData.reset();
  else if (FData)
    *FData = std::move(aValue);
  else
    FData = std::make_unique<Variant>(std::move(aValue));
}

TQZTXmlNodeList* TQZTXmlElement::GetChilds() {
  TQZTXmlNodeList* list = TQZTXmlNode::GetChilds();
  if (FData && !FData->IsNull()) {
    // The own value becomes the first text child.
    list->AppendNew(new TQZTXmlText(FNames.get(), std::move(*FData)));
    FData.reset();
  }
  return list;
}

TQZTXmlNode* TQZTXmlElement::DoClone(bool aDeep, Integer aDepth) {
  IPtr<TQZTXmlElement> e(new TQZTXmlElement(FNames.get(), FNameID));
  CopyAttrsTo(e.get());
  if (aDeep) CloneChildrenInto(e.get(), aDepth);
  return Unown(e);
}

UnicodeString TQZTXmlElement::DoGetText(Integer aDepth) {
  if (HasChildren()) return ChildrenText(aDepth);
  return FData ? QZTXmlValueText(*FData) : UnicodeString();
}

void TQZTXmlElement::SetText(const UnicodeString& aText) {
  RemoveAllChilds();
  SetData(Variant(aText));
}

TVarType TQZTXmlElement::DataType() {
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
  for (Integer i = list->GetCount() - 1; i >= 0; --i) {
    Integer k = list->Get(i)->Kind();
    if (k == QZT_TEXT_NODE || k == QZT_CDATA_SECTION_NODE) list->Delete(i);
  }
  std::u16string_view rest = aText;
  for (size_t at; (at = rest.find(u"]]>")) != std::u16string_view::npos;) {
    list->AppendNew(new TQZTXmlCDATASection(FNames.get(), UnicodeString(rest.substr(0, at + 1))));
    rest = rest.substr(at + 1);
  }
  list->AppendNew(new TQZTXmlCDATASection(FNames.get(), UnicodeString(rest)));
}

void TQZTXmlElement::ReplaceTextByBinaryData(const void* aBuf, Integer aSize, Integer aLineLength) {
  TQZTXmlNodeList* list = GetChilds();
  for (Integer i = list->GetCount() - 1; i >= 0; --i) {
    Integer k = list->Get(i)->Kind();
    if (k == QZT_TEXT_NODE || k == QZT_CDATA_SECTION_NODE) list->Delete(i);
  }
  UnicodeString text =
      EncodeBase64(static_cast<const Byte*>(aBuf), aSize > 0 ? static_cast<size_t>(aSize) : 0, aLineLength);
  list->AppendNew(new TQZTXmlText(FNames.get(), Variant(std::move(text))));
}

std::vector<Byte> TQZTXmlElement::GetTextAsBinaryData() { return DecodeBase64(Text()); }

// ---------------------------------------------------------------------------
// Character data

TQZTXmlNode* TQZTXmlText::DoClone(bool, Integer) { return new TQZTXmlText(FNames.get(), FData); }

UnicodeString TQZTXmlText::DoGetText(Integer) { return QZTXmlValueText(FData); }

UnicodeString TQZTXmlCharacterData::DoGetText(Integer) {
  if (EffectivePreserveWhiteSpace()) return FData;
  size_t b = 0, e = FData.size();
  while (b < e && FData[b] < 33) ++b;
  while (e > b && FData[e - 1] < 33) --e;
  return FData.substr(b, e - b);
}

TQZTXmlNode* TQZTXmlCDATASection::DoClone(bool, Integer) { return new TQZTXmlCDATASection(FNames.get(), FData); }
TQZTXmlNode* TQZTXmlComment::DoClone(bool, Integer) { return new TQZTXmlComment(FNames.get(), FData); }
TQZTXmlNode* TQZTXmlProcessingInstruction::DoClone(bool, Integer) {
  auto* p = new TQZTXmlProcessingInstruction(FNames.get(), FTargetID, FData);
  CopyAttrsTo(p);
  return p;
}

// ---------------------------------------------------------------------------
// Document (load and save live in QZTXmlWriter.cpp and QZTXmlBinary.cpp)

TQZTXmlDocument::TQZTXmlDocument(TQZTXmlNameTable* aNames) : TQZTXmlNode(aNames, QZT_DOCUMENT_NODE) {}

TQZTXmlNode* TQZTXmlDocument::DoClone(bool aDeep, Integer aDepth) {
  IPtr<TQZTXmlDocument> d(new TQZTXmlDocument(FNames.get()));
  if (aDeep) CloneChildrenInto(d.get(), aDepth);
  return Unown(d);
}

void TQZTXmlDocument::SetText(const UnicodeString& aText) {
  RemoveAllChilds();
  GetChilds()->Insert(new TQZTXmlText(FNames.get(), Variant(aText)), 0);
}

IPtr<IQZTXmlElement> TQZTXmlDocument::DocumentElement() {
  if (FChilds)
    for (TQZTXmlNode* c : FChilds->FItems)
      if (c->Kind() == QZT_ELEMENT_NODE) return static_cast<TQZTXmlElement*>(c);
  return nullptr;
}

void TQZTXmlDocument::SwitchNames(TQZTXmlNameTable* aNames) {
  std::vector<TQZTXmlNode*> stack{this};
  TQZTXmlNameTable* old = FNames.get();
  while (!stack.empty()) {
    TQZTXmlNode* n = stack.back();
    stack.pop_back();
    if (n->FNames.get() != old) continue;
    n->FNames = aNames;
    if (n->FChilds)
      for (TQZTXmlNode* c : n->FChilds->FItems) stack.push_back(c);
  }
}

void TQZTXmlDocument::SetCaseSensitive(bool aValue) {
  if (aValue == FCaseSensitive) return;
  FCaseSensitive = aValue;
  if (FNames->CaseSensitive() != aValue) {
    // A table of our own in the new mode; other documents keep theirs.
    IPtr<TQZTXmlNameTable> copy = FNames->Clone();
    copy->SetCaseSensitive(aValue);
    SwitchNames(copy.get());
  }
}

IPtr<IQZTXmlElement> TQZTXmlDocument::NewDocument(const UnicodeString& aVersion, const UnicodeString& anEncoding,
                                                  std::u16string_view aRootName) {
  return NewDocument(aVersion, anEncoding, FNames->GetID(aRootName));
}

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
  list->Insert(new TQZTXmlProcessingInstruction(FNames.get(), FNames->FXmlID,
                                                u"version=\"" + aVersion + u"\" encoding=\"" + encoding + u"\""),
               0);
  auto* root = new TQZTXmlElement(FNames.get(), aRootNameID);
  IPtr<IQZTXmlElement> r(root);
  list->Insert(root, 1);
  return r;
}

IPtr<IQZTXmlElement> TQZTXmlDocument::CreateElement(Integer aNameID) {
  return new TQZTXmlElement(FNames.get(), aNameID);
}
IPtr<IQZTXmlElement> TQZTXmlDocument::CreateElement(std::u16string_view aName) {
  return CreateElement(FNames->GetID(aName));
}
IPtr<IQZTXmlText> TQZTXmlDocument::CreateText(const UnicodeString& aText) {
  return new TQZTXmlText(FNames.get(), Variant(aText));
}
IPtr<IQZTXmlCDATASection> TQZTXmlDocument::CreateCDATASection(const UnicodeString& aText) {
  return new TQZTXmlCDATASection(FNames.get(), aText);
}
IPtr<IQZTXmlComment> TQZTXmlDocument::CreateComment(const UnicodeString& aText) {
  return new TQZTXmlComment(FNames.get(), aText);
}
IPtr<IQZTXmlProcessingInstruction> TQZTXmlDocument::CreateProcessingInstruction(std::u16string_view aTarget,
                                                                                const UnicodeString& aData) {
  return CreateProcessingInstruction(FNames->GetID(aTarget), aData);
}
IPtr<IQZTXmlProcessingInstruction> TQZTXmlDocument::CreateProcessingInstruction(Integer aTargetID,
                                                                                const UnicodeString& aData) {
  return new TQZTXmlProcessingInstruction(FNames.get(), aTargetID, aData);
}

void TQZTXmlDocument::AdoptContent(TQZTXmlDocument& aFrom) {
  RemoveAllChilds();
  ClearAllAttrs();
  if (aFrom.FNames.get() != FNames.get()) FNames = aFrom.FNames;
  if (aFrom.FChilds) GetChilds()->TakeAll(*aFrom.FChilds);
  for (Integer i = 0; i < aFrom.FAttrCount; ++i) AddAttrData(aFrom.FAttrs[i].NameID, aFrom.FAttrs[i].Value());
}

// ---------------------------------------------------------------------------
// Entry functions

IPtr<IQZTXmlDocument> QZTCreateXmlDocument(std::u16string_view aRootName, const UnicodeString& aVersion,
                                           const UnicodeString& anEncoding, bool aCaseSensitive,
                                           const IPtr<IQZTXmlNameTable>& aNames) {
  IPtr<TQZTXmlNameTable> names;
  if (aNames) names = dynamic_cast<TQZTXmlNameTable*>(aNames->GetObject());
  if (!names) {
    names = QZTXmlDefaultNames();
    if (aCaseSensitive != QZTXmlDefaultCaseSensitive) {
      // The shared table keeps its mode; this document gets a copy in the other one.
      names = names->Clone();
      names->SetCaseSensitive(aCaseSensitive);
    }
  }
  IPtr<TQZTXmlDocument> doc(new TQZTXmlDocument(names.get()));
  doc->FCaseSensitive = names->CaseSensitive();
  if (!aRootName.empty())
    doc->NewDocument(aVersion, anEncoding.empty() ? UnicodeString(QZTXmlDefaultEncoding) : anEncoding, aRootName);
  return doc.get();
}

IPtr<IQZTXmlDocument> QZTLoadXmlDocument(TStream& aStream) {
  IPtr<TQZTXmlDocument> doc(new TQZTXmlDocument(QZTXmlDefaultNames()));
  doc->Load(aStream);
  return doc.get();
}

}  // namespace kestrane

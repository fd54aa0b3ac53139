#pragma once
// The tree view and its nodes.

#include <memory>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/vcl/StdCtrls.h"

namespace kestrane {

class TTreeNodes;
class TCustomTreeView;

// ---------------------------------------------------------------------------
// Tree nodes: each node owns its children.

class TTreeNode {
 public:
  TTreeNode(TTreeNodes* AOwner, TTreeNode* AParent) : FOwner(AOwner), FParent(AParent) {}
  ~TTreeNode();
  TTreeNode(const TTreeNode&) = delete;
  TTreeNode& operator=(const TTreeNode&) = delete;

  TTreeNodes* Owner() const { return FOwner; }
  TCustomTreeView* TreeView() const;
  TTreeNode* Parent() const { return FParent; }
  const UnicodeString& Text() const { return FText; }
  void SetText(const UnicodeString& AValue);
  void* Data() const { return FData; }
  void SetData(void* AValue) { FData = AValue; }

  Integer Count() const { return Integer(FChildren.size()); }
  // EListError outside 0..Count-1.
  TTreeNode* Item(Integer AIndex) const;
  bool HasChildren() const { return !FChildren.empty(); }
  // Position among the siblings.
  Integer Index() const;
  // 0 for a root node.
  Integer Level() const;
  TTreeNode* GetFirstChild() const { return FChildren.empty() ? nullptr : FChildren.front(); }
  TTreeNode* GetLastChild() const { return FChildren.empty() ? nullptr : FChildren.back(); }
  TTreeNode* GetNextSibling() const;
  TTreeNode* GetPrevSibling() const;
  // The next node in the whole tree, depth first.
  TTreeNode* GetNext() const;
  // The next node shown (skipping children of collapsed nodes).
  TTreeNode* GetNextVisible() const;
  TTreeNode* GetPrevVisible() const;
  // Shown: every parent is expanded.
  bool IsVisible() const;

  bool Expanded() const { return FExpanded; }
  void SetExpanded(bool AValue);
  void Expand(bool ARecurse);
  void Collapse(bool ARecurse);
  bool Selected() const;
  void SetSelected(bool AValue);
  // Frees the node and its children.
  void Delete();

 private:
  friend class TTreeNodes;
  TTreeNodes* FOwner;
  TTreeNode* FParent;
  std::vector<TTreeNode*> FChildren;
  UnicodeString FText;
  void* FData = nullptr;
  bool FExpanded = false;
};

class TTreeNodes {
 public:
  explicit TTreeNodes(TCustomTreeView* AOwner) : FOwner(AOwner) {}
  ~TTreeNodes();
  TTreeNodes(const TTreeNodes&) = delete;
  TTreeNodes& operator=(const TTreeNodes&) = delete;

  TCustomTreeView* Owner() const { return FOwner; }
  // All nodes of the tree.
  Integer Count() const;
  // A node by its depth-first position (EListError outside 0..Count-1).
  TTreeNode* Item(Integer AIndex) const;
  TTreeNode* GetFirstNode() const { return FRoots.empty() ? nullptr : FRoots.front(); }
  Integer RootCount() const { return Integer(FRoots.size()); }

  // Add*: a new last sibling of ASibling (a root without one).
  TTreeNode* Add(TTreeNode* ASibling, const UnicodeString& S) { return AddObject(ASibling, S, nullptr); }
  TTreeNode* AddObject(TTreeNode* ASibling, const UnicodeString& S, void* AData);
  // Add*First: a new first sibling.
  TTreeNode* AddFirst(TTreeNode* ASibling, const UnicodeString& S) { return AddObjectFirst(ASibling, S, nullptr); }
  TTreeNode* AddObjectFirst(TTreeNode* ASibling, const UnicodeString& S, void* AData);
  // AddChild*: a new last child of AParent (a root without one).
  TTreeNode* AddChild(TTreeNode* AParent, const UnicodeString& S) { return AddChildObject(AParent, S, nullptr); }
  TTreeNode* AddChildObject(TTreeNode* AParent, const UnicodeString& S, void* AData);
  TTreeNode* AddChildFirst(TTreeNode* AParent, const UnicodeString& S) {
    return AddChildObjectFirst(AParent, S, nullptr);
  }
  TTreeNode* AddChildObjectFirst(TTreeNode* AParent, const UnicodeString& S, void* AData);
  void Delete(TTreeNode* ANode);
  void Clear();

  // Changes inside are shown once, at the last EndUpdate.
  void BeginUpdate();
  void EndUpdate();

 private:
  friend class TTreeNode;
  friend class TCustomTreeView;
  TTreeNode* Insert(TTreeNode* AParent, Integer AIndex, const UnicodeString& S, void* AData);
  std::vector<TTreeNode*>& Siblings(TTreeNode* AParent) { return AParent ? AParent->FChildren : FRoots; }
  void Changed();

  TCustomTreeView* FOwner;
  std::vector<TTreeNode*> FRoots;
  Integer FUpdateCount = 0;
};

using TTVChangedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;

class TCustomTreeView : public TCustomScrollView {
  KESTRANE_CLASS(TCustomTreeView, TCustomScrollView)

 public:
  explicit TCustomTreeView(TComponent* AOwner);
  ~TCustomTreeView() override;

  TTreeNodes* Items() const { return FItems.get(); }
  Integer Indent() const { return FIndent; }
  void SetIndent(Integer AValue);
  bool ShowButtons() const { return FShowButtons; }
  void SetShowButtons(bool AValue);
  TTreeNode* Selected() const { return FSelected; }
  void SetSelected(TTreeNode* AValue);
  TTreeNode* TopItem() const;
  void FullExpand();
  void FullCollapse();
  // Height of a row.
  Integer RowHeight() const;
  // The node on the row at a client point, or nil.
  TTreeNode* GetNodeAt(Integer X, Integer Y) const;
  // Row rectangle of a shown node (empty for a hidden one).
  TRect NodeRect(TTreeNode* ANode) const;
  // The +/- box of a node with children.
  TRect ButtonRect(TTreeNode* ANode) const;
  // Scrolls so that the node's row is in view.
  void MakeVisible(TTreeNode* ANode);

  // After the selection changed.
  const TTVChangedEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TTVChangedEvent AValue) { FOnChange = std::move(AValue); }

 protected:
  void PaintContent() override;
  void VertScrolled(Integer APos) override;
  void Resize() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void DblClick() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;

 private:
  friend class TTreeNodes;
  friend class TTreeNode;
  void NodesChanged();
  void NodeDeleting(TTreeNode* ANode);
  void Rebuild();
  Integer VisibleRows() const;
  Integer RowOf(TTreeNode* ANode) const;

  std::unique_ptr<TTreeNodes> FItems;
  std::vector<TTreeNode*> FRows;  // shown nodes, top to bottom
  TTreeNode* FSelected = nullptr;
  Integer FTopRow = 0;
  Integer FIndent = 19;
  bool FShowButtons = true;
  TTVChangedEvent FOnChange;
};

class TTreeView : public TCustomTreeView {
  KESTRANE_CLASS(TTreeView, TCustomTreeView)

 public:
  explicit TTreeView(TComponent* AOwner) : TCustomTreeView(AOwner) {}
};

}  // namespace kestrane

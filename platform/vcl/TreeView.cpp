/*
 * Keeps a tree of text nodes and draws it as a scrolling list of rows. TTreeNodes owns the root
 * nodes, and each TTreeNode owns its children. Every change to the structure or to expansion goes
 * through TTreeNodes::Changed, which, outside a BeginUpdate/EndUpdate bracket, makes the view
 * rebuild FRows. FRows is the flat, top-to-bottom list of nodes whose ancestors are all expanded.
 * Row geometry, painting, hit testing and keyboard moves all work on FRows indices offset by
 * FTopRow. So FRows must be rebuilt before any of them can see a structural change.
 */
#include "platform/vcl/TreeView.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Themes.h"

namespace kestrane {

namespace {
// Maps a system colour through the current style services, so highlight and shadow colours follow
// the active style.
TColor Sys(TColor AColor) { return StyleServices()->GetSystemColor(AColor); }

// Marked noreturn so that Item functions can end with this call and need no return after it.
[[noreturn]] void IndexError(Integer AIndex) {
  throw EListError(u"List index out of bounds (" + IntToStr(AIndex) + u")");
}
}  // namespace

// ---------------------------------------------------------------------------
// TTreeNode

TTreeNode::~TTreeNode() {
  // Deleting a child runs this destructor on it too, so one delete frees the whole subtree.
  for (TTreeNode* c : FChildren) delete c;
}

// Returns null once the view has detached its node list in its destructor.
TCustomTreeView* TTreeNode::TreeView() const { return FOwner->Owner(); }

void TTreeNode::SetText(const UnicodeString& AValue) {
  FText = AValue;
  // Through Changed, the rows are rebuilt and repainted unless an update bracket is open.
  FOwner->Changed();
}

TTreeNode* TTreeNode::Item(Integer AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) IndexError(AIndex);
  return FChildren[size_t(AIndex)];
}

// Linear search of the sibling list; the parent's children, or the roots for a root node.
Integer TTreeNode::Index() const {
  auto& sib = FOwner->Siblings(FParent);
  return Integer(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

Integer TTreeNode::Level() const {
  Integer l = 0;
  for (TTreeNode* p = FParent; p; p = p->FParent) ++l;
  return l;
}

// Costs a linear Index search on each call. Returns null for the last sibling.
TTreeNode* TTreeNode::GetNextSibling() const {
  auto& sib = FOwner->Siblings(FParent);
  size_t i = size_t(Index()) + 1;
  return i < sib.size() ? sib[i] : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
  auto& sib = FOwner->Siblings(FParent);
  Integer i = Index();
  return i > 0 ? sib[size_t(i - 1)] : nullptr;
}

// Pre-order walk: first child, else the nearest next sibling of this node or of an ancestor.
// Example: with A having children A1 and A2, and B a root after A, A2 gives B.
TTreeNode* TTreeNode::GetNext() const {
  if (!FChildren.empty()) return FChildren.front();
  for (const TTreeNode* n = this; n; n = n->FParent)
    if (TTreeNode* s = n->GetNextSibling()) return s;
  return nullptr;
}

// Same walk as GetNext, but it descends only into expanded nodes. From a shown node, it therefore
// reaches the next shown row.
TTreeNode* TTreeNode::GetNextVisible() const {
  if (FExpanded && !FChildren.empty()) return FChildren.front();
  for (const TTreeNode* n = this; n; n = n->FParent)
    if (TTreeNode* s = n->GetNextSibling()) return s;
  return nullptr;
}

// The row above is the previous sibling's deepest last shown descendant, or, with no previous
// sibling, the parent. Example: with A expanded holding A1 and A2, both collapsed, the node after
// A gives A2.
TTreeNode* TTreeNode::GetPrevVisible() const {
  TTreeNode* p = GetPrevSibling();
  if (!p) return FParent;
  while (p->FExpanded && !p->FChildren.empty()) p = p->FChildren.back();
  return p;
}

// Root nodes have no parent, so they are always visible.
bool TTreeNode::IsVisible() const {
  for (TTreeNode* p = FParent; p; p = p->FParent)
    if (!p->FExpanded) return false;
  return true;
}

void TTreeNode::SetExpanded(bool AValue) {
  if (FExpanded == AValue) return;
  // Set before the check below, so IsVisible already sees this node collapsed.
  FExpanded = AValue;
  // A selected node hidden by the collapse passes the selection to this node.
  TCustomTreeView* tv = TreeView();
  // Selecting this node also scrolls it into view and fires OnChange.
  if (!AValue && tv && tv->FSelected && tv->FSelected != this && !tv->FSelected->IsVisible()) tv->SetSelected(this);
  FOwner->Changed();
}

void TTreeNode::Expand(bool ARecurse) {
  // The bracket makes a recursive expand rebuild the rows once, at the end, instead of once per
  // node.
  FOwner->BeginUpdate();
  SetExpanded(true);
  if (ARecurse)
    for (TTreeNode* c : FChildren) c->Expand(true);
  FOwner->EndUpdate();
}

void TTreeNode::Collapse(bool ARecurse) {
  FOwner->BeginUpdate();
  // Children collapse before this node. A selection deep inside is passed up level by level and
  // ends on this node.
  if (ARecurse)
    for (TTreeNode* c : FChildren) c->Collapse(true);
  SetExpanded(false);
  FOwner->EndUpdate();
}

// False when the node list has no view.
bool TTreeNode::Selected() const { return TreeView() && TreeView()->Selected() == this; }

// Clearing the selection only acts when this node is the one selected. Passing false for another
// node does nothing.
void TTreeNode::SetSelected(bool AValue) {
  if (!TreeView()) return;
  if (AValue)
    TreeView()->SetSelected(this);
  else if (Selected())
    TreeView()->SetSelected(nullptr);
}

// Frees this node; it must not be used after the call.
void TTreeNode::Delete() { FOwner->Delete(this); }

// ---------------------------------------------------------------------------
// TTreeNodes

TTreeNodes::~TTreeNodes() {
  for (TTreeNode* n : FRoots) delete n;
}

// Walks the whole tree depth first, so the cost grows with the node count.
Integer TTreeNodes::Count() const {
  Integer n = 0;
  for (TTreeNode* p = GetFirstNode(); p; p = p->GetNext()) ++n;
  return n;
}

// Index 0 is the first root. Expanded state plays no part, so the index can differ from the row
// number.
TTreeNode* TTreeNodes::Item(Integer AIndex) const {
  Integer i = 0;
  for (TTreeNode* p = GetFirstNode(); p; p = p->GetNext(), ++i)
    if (i == AIndex) return p;
  IndexError(AIndex);
}

// Rejects a parent from another tree. AIndex is clamped to the sibling range, so -1 inserts first
// and 7 among 3 siblings inserts last.
TTreeNode* TTreeNodes::Insert(TTreeNode* AParent, Integer AIndex, const UnicodeString& S, void* AData) {
  if (AParent && AParent->FOwner != this) throw EInvalidOperation(u"Tree node belongs to another tree");
  auto* n = new TTreeNode(this, AParent);
  n->FText = S;
  n->FData = AData;
  auto& sib = Siblings(AParent);
  // The new node starts collapsed, so its own children are not shown until it is expanded.
  sib.insert(sib.begin() + std::clamp<Integer>(AIndex, 0, Integer(sib.size())), n);
  Changed();
  return n;
}

// The new node becomes the last child of ASibling's parent, or the last root when ASibling is null
// or a root.
TTreeNode* TTreeNodes::AddObject(TTreeNode* ASibling, const UnicodeString& S, void* AData) {
  TTreeNode* parent = ASibling ? ASibling->Parent() : nullptr;
  return Insert(parent, Integer(Siblings(parent).size()), S, AData);
}

TTreeNode* TTreeNodes::AddObjectFirst(TTreeNode* ASibling, const UnicodeString& S, void* AData) {
  return Insert(ASibling ? ASibling->Parent() : nullptr, 0, S, AData);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* AParent, const UnicodeString& S, void* AData) {
  return Insert(AParent, Integer(Siblings(AParent).size()), S, AData);
}

TTreeNode* TTreeNodes::AddChildObjectFirst(TTreeNode* AParent, const UnicodeString& S, void* AData) {
  return Insert(AParent, 0, S, AData);
}

// Null nodes and nodes of another tree are ignored. The view is told first, while the node is
// still linked, so it can drop a selection inside the subtree.
void TTreeNodes::Delete(TTreeNode* ANode) {
  if (!ANode || ANode->FOwner != this) return;
  if (FOwner) FOwner->NodeDeleting(ANode);
  auto& sib = Siblings(ANode->FParent);
  // The node is unlinked before its subtree is freed.
  sib.erase(std::find(sib.begin(), sib.end(), ANode));
  delete ANode;
  Changed();
}

void TTreeNodes::Clear() {
  if (FRoots.empty()) return;
  // Null tells the view that every node goes, so any selection is cleared.
  if (FOwner) FOwner->NodeDeleting(nullptr);
  std::vector<TTreeNode*> roots;
  // FRoots is already empty before any node is freed, so the tree never lists a freed root.
  roots.swap(FRoots);
  for (TTreeNode* n : roots) delete n;
  Changed();
}

void TTreeNodes::BeginUpdate() { ++FUpdateCount; }

void TTreeNodes::EndUpdate() {
  // An unmatched EndUpdate at count 0 does nothing. Only the outermost EndUpdate reports the
  // change.
  if (FUpdateCount > 0 && --FUpdateCount == 0) Changed();
}

void TTreeNodes::Changed() {
  // Nothing is reported while updating, or after the view has detached itself.
  if (FUpdateCount == 0 && FOwner) FOwner->NodesChanged();
}

// ---------------------------------------------------------------------------
// TCustomTreeView

TCustomTreeView::TCustomTreeView(TComponent* AOwner) : TCustomScrollView(AOwner) {
  // Created in the constructor body, so FItems is still null while the base class is constructed.
  FItems = std::make_unique<TTreeNodes>(this);
  // Default size of a new view, 121 by 97.
  SetBounds(0, 0, 121, 97);
}

TCustomTreeView::~TCustomTreeView() {
  // The nodes go first, without telling a half-destroyed view.
  FItems->FOwner = nullptr;
  // Frees every node now, before the base destructor runs.
  FItems.reset();
}

void TCustomTreeView::SetIndent(Integer AValue) {
  // Negative indents are clamped to 0.
  FIndent = std::max(0, AValue);
  Invalidate();
}

void TCustomTreeView::SetShowButtons(bool AValue) {
  FShowButtons = AValue;
  Invalidate();
}

// The font line height plus 3, but never less than 16: a 13-pixel font gives 16, a 20-pixel font
// gives 23.
Integer TCustomTreeView::RowHeight() const { return std::max(FontLineHeight(FFont.get()) + 3, 16); }
// Whole rows only, at least 1: a 93-pixel content height with 16-pixel rows gives 5.
Integer TCustomTreeView::VisibleRows() const { return std::max(1, ContentRect().Height() / RowHeight()); }

// Clears the selection when it is ANode or lies under it. It sets the field directly and fires
// OnChange with null, without going through SetSelected.
void TCustomTreeView::NodeDeleting(TTreeNode* ANode) {
  if (!FSelected) return;
  // ANode nil: everything goes.
  bool inside = !ANode;
  // Climbs from the selection to the root, looking for ANode among its ancestors.
  for (TTreeNode* p = FSelected; p && !inside; p = p->Parent()) inside = p == ANode;
  if (!inside) return;
  FSelected = nullptr;
  if (FOnChange) FOnChange(this, nullptr);
}

void TCustomTreeView::Rebuild() {
  FRows.clear();
  // A root is always shown. Following GetNextVisible from the first root lists every shown node in
  // order.
  for (TTreeNode* n = FItems->GetFirstNode(); n; n = n->GetNextVisible()) FRows.push_back(n);
  Integer rows = VisibleRows();
  // Keeps the last page full: with 30 rows and 5 visible, the top row stays within 0..25. An empty
  // or short list gives 0.
  FTopRow = std::clamp(FTopRow, 0, std::max(0, Integer(FRows.size()) - rows));
  // Passes the position, the last row index and the page size to the vertical scroll bar.
  SetVertRange(FTopRow, Integer(FRows.size()) - 1, rows);
}

void TCustomTreeView::NodesChanged() {
  Rebuild();
  Invalidate();
}

void TCustomTreeView::Resize() {
  TCustomScrollView::Resize();
  // FItems is null until the constructor body has made it, and nothing is rebuilt before then.
  if (FItems) Rebuild();
}

void TCustomTreeView::VertScrolled(Integer APos) {
  // The rows themselves are unchanged, so only a repaint is needed, not a Rebuild.
  if (APos == FTopRow) return;
  FTopRow = APos;
  Invalidate();
}

// -1 for a node not currently shown, because it is not in FRows.
Integer TCustomTreeView::RowOf(TTreeNode* ANode) const {
  auto it = std::find(FRows.begin(), FRows.end(), ANode);
  return it == FRows.end() ? -1 : Integer(it - FRows.begin());
}

TTreeNode* TCustomTreeView::TopItem() const {
  // Null for an empty tree.
  return FTopRow < Integer(FRows.size()) ? FRows[size_t(FTopRow)] : nullptr;
}

void TCustomTreeView::MakeVisible(TTreeNode* ANode) {
  if (!ANode) return;
  // Parents open up so that the node shows.
  FItems->BeginUpdate();
  // EndUpdate below then rebuilds FRows, so RowOf can find the node.
  for (TTreeNode* p = ANode->Parent(); p; p = p->Parent()) p->SetExpanded(true);
  FItems->EndUpdate();
  Integer row = RowOf(ANode);
  Integer rows = VisibleRows();
  // Scrolls the least distance. With 5 visible rows and top 10, row 17 makes the top 13, so the
  // row is last on the page; row 8 makes the top 8.
  if (row < FTopRow)
    FTopRow = row;
  else if (row >= FTopRow + rows)
    FTopRow = row - rows + 1;
  // Rebuilds again to clamp the new top row and to update the scroll bar.
  Rebuild();
  Invalidate();
}

void TCustomTreeView::SetSelected(TTreeNode* AValue) {
  // Reselecting the same node does nothing and fires no OnChange.
  if (AValue == FSelected) return;
  FSelected = AValue;
  // The node is scrolled into view before OnChange runs, so a handler sees it on screen.
  if (AValue) MakeVisible(AValue);
  Invalidate();
  if (FOnChange) FOnChange(this, AValue);
}

void TCustomTreeView::FullExpand() {
  FItems->BeginUpdate();
  // Walks the roots only; Expand(true) handles each subtree. The bracket means one rebuild for the
  // whole tree.
  for (TTreeNode* n = FItems->GetFirstNode(); n; n = n->GetNextSibling()) n->Expand(true);
  FItems->EndUpdate();
}

void TCustomTreeView::FullCollapse() {
  FItems->BeginUpdate();
  for (TTreeNode* n = FItems->GetFirstNode(); n; n = n->GetNextSibling()) n->Collapse(true);
  FItems->EndUpdate();
}

TRect TCustomTreeView::NodeRect(TTreeNode* ANode) const {
  Integer row = RowOf(ANode);
  if (row < 0) return {};
  TRect c = ContentRect();
  // Rows above the top row get rectangles above the content area. Example: content top 2, row 7,
  // top row 5, height 16 gives top 34.
  Integer top = c.Top + (row - FTopRow) * RowHeight();
  return {c.Left, top, c.Right, top + RowHeight()};
}

TRect TCustomTreeView::ButtonRect(TTreeNode* ANode) const {
  TRect r = NodeRect(ANode);
  if (r.IsEmpty() || !ANode->HasChildren() || !FShowButtons) return {};
  // Centres the box in the indent column of the node's level. Example: left 2, level 1, indent 19
  // gives cx 30 and a 9-pixel box from 26 to 35.
  Integer cx = r.Left + ANode->Level() * FIndent + FIndent / 2;
  Integer cy = (r.Top + r.Bottom) / 2;
  return {cx - 4, cy - 4, cx + 5, cy + 5};
}

TTreeNode* TCustomTreeView::GetNodeAt(Integer X, Integer Y) const {
  TRect c = ContentRect();
  if (!c.Contains({X, Y})) return nullptr;
  // Integer division picks the row under Y. A point below the last row gives null.
  Integer row = FTopRow + (Y - c.Top) / RowHeight();
  return row < Integer(FRows.size()) ? FRows[size_t(row)] : nullptr;
}

void TCustomTreeView::PaintContent() {
  TCanvas* c = Canvas();
  TRect content = ContentRect();
  Integer rh = RowHeight();
  Integer th = FontLineHeight(FFont.get());
  // Starts at the top row and stops at the first row whose top lies past the content bottom.
  for (Integer row = FTopRow; row < Integer(FRows.size()); ++row) {
    TTreeNode* n = FRows[size_t(row)];
    TRect r = NodeRect(n);
    if (r.Top >= content.Bottom) break;
    // Text starts after one indent column per level plus the button column. At level 0 with indent
    // 19 and left 2, that is 23.
    Integer textX = r.Left + n->Level() * FIndent + FIndent + 2;
    Integer textW = c->TextWidth(n->Text());
    // Two pixels of padding on each side of the text, clipped to the content area.
    TRect textRect = Intersect({textX - 2, r.Top, textX + textW + 2, r.Bottom}, content);
    bool sel = n == FSelected;
    // The highlight fills only the text's rectangle, not the whole row.
    if (sel) {
      c->Brush()->SetColor(Sys(clHighlight));
      c->FillRect(textRect);
    }
    // The brush colour is set for the text background drawn by TextRect.
    c->Brush()->SetColor(sel ? Sys(clHighlight) : ContentColor());
    c->Font()->SetColor(sel ? Sys(clHighlightText) : ContentTextColor());
    // Centres the text line in the row: the height difference divided by 2.
    if (!textRect.IsEmpty()) c->TextRect(textRect, textX, r.Top + (rh - th) / 2, n->Text());
    TRect b = ButtonRect(n);
    if (!b.IsEmpty() && !Intersect(b, content).IsEmpty()) {
      c->Brush()->SetColor(ContentColor());
      c->Pen()->SetColor(Sys(clBtnShadow));
      c->Rectangle(b);
      // The horizontal bar is always drawn. The vertical bar is added only for a collapsed node,
      // turning the minus into a plus.
      Integer cy = (b.Top + b.Bottom) / 2, cx = (b.Left + b.Right) / 2;
      c->Pen()->SetColor(ContentTextColor());
      c->MoveTo(b.Left + 2, cy);
      c->LineTo(b.Right - 2, cy);
      if (!n->Expanded()) {
        c->MoveTo(cx, b.Top + 2);
        c->LineTo(cx, b.Bottom - 2);
      }
    }
  }
}

void TCustomTreeView::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // Focus is taken before the click is handled.
  if (CanFocus() && !Focused()) SetFocus();
  // The second press of a double click carries ssDouble and is skipped here, so it neither toggles
  // nor reselects. DblClick handles it instead.
  if (Button == TMouseButton::mbLeft && !Shift.Contains(ssDouble)) {
    if (TTreeNode* n = GetNodeAt(X, Y)) {
      TRect b = ButtonRect(n);
      // The whole indent column of the node's level toggles, not only the little box.
      if (!b.IsEmpty() && X >= b.Left - 4 && X < b.Right + 4)
        n->SetExpanded(!n->Expanded());
      else
        SetSelected(n);
    }
  }
  // The base handler runs after selection and toggling.
  TCustomScrollView::MouseDown(Button, Shift, X, Y);
}

void TCustomTreeView::DblClick() {
  TCustomScrollView::DblClick();
  // DblClick gets no coordinates, so the cursor position is read and converted to client
  // coordinates.
  TPoint p = ScreenToClient([] {
    TPoint q;
    GetCursorPos(&q);
    return q;
  }());
  TTreeNode* n = GetNodeAt(p.X, p.Y);
  // Toggles only the node the first click selected, and only when it has children.
  if (n && n == FSelected && n->HasChildren()) n->SetExpanded(!n->Expanded());
}

void TCustomTreeView::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomScrollView::KeyDown(Key, Shift);
  // With no rows there is nothing to move to, and the key is left for others.
  if (FRows.empty()) return;
  TTreeNode* n = FSelected;
  // Without a selection, any vertical move key selects the first row.
  if (!n && (Key == VK_UP || Key == VK_DOWN || Key == VK_HOME || Key == VK_END)) {
    SetSelected(FRows.front());
    Key = 0;
    return;
  }
  switch (Key) {
    case VK_UP:
      // Moving past the first or last row leaves the selection where it is.
      if (n && n->GetPrevVisible()) SetSelected(n->GetPrevVisible());
      break;
    case VK_DOWN:
      if (n && n->GetNextVisible()) SetSelected(n->GetNextVisible());
      break;
    case VK_HOME:
      SetSelected(FRows.front());
      break;
    case VK_END:
      SetSelected(FRows.back());
      break;
    case VK_PRIOR:
    case VK_NEXT: {
      if (!n) break;
      // Moves one page less one row. Example: 5 visible rows from row 3 gives row 7; paging up
      // from row 2 gives -2, which is clamped to 0.
      Integer row = RowOf(n) + (Key == VK_NEXT ? 1 : -1) * (VisibleRows() - 1);
      row = std::clamp(row, 0, Integer(FRows.size()) - 1);
      SetSelected(FRows[size_t(row)]);
      break;
    }
    // The first press expands a collapsed node, and the next press steps into its first child.
    case VK_RIGHT:
      if (n && n->HasChildren()) {
        if (!n->Expanded())
          n->SetExpanded(true);
        else
          SetSelected(n->GetFirstChild());
      }
      break;
    // Collapses an expanded node first. Otherwise it steps to the parent; at a root with nothing
    // to collapse, it does nothing.
    case VK_LEFT:
      if (n) {
        if (n->Expanded() && n->HasChildren())
          n->SetExpanded(false);
        else if (n->Parent())
          SetSelected(n->Parent());
      }
      break;
    default:
      // Other keys return with Key unchanged, so they pass on.
      return;
  }
  // Every handled key is consumed, even when the selection did not move.
  Key = 0;
}

// Publishes three properties. The Indent and ShowButtons defaults match the field initializers, 19
// and true.
KESTRANE_PUBLISH(TTreeView, Prop(u"BorderStyle", &TTreeView::BorderStyle, &TTreeView::SetBorderStyle).Default(bsSingle),
                 Prop(u"Indent", &TTreeView::Indent, &TTreeView::SetIndent).Default(19),
                 Prop(u"ShowButtons", &TTreeView::ShowButtons, &TTreeView::SetShowButtons).Default(true))

KESTRANE_REGISTER_CLASS(TTreeView)

}  // namespace kestrane

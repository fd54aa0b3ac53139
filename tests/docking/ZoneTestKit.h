/*
 * Runs the zone tree without windows: the site and panels only answer from public fields and
 * record what the tree asks of them, so tests can set the first and inspect the second. TFakeSite
 * owns the tree and the panels, keyed by caption, and each panel points back at the site so its
 * bounds changes are counted there. TTreeReader builds zones and panels from tree text through the
 * tree's own InsertPanel, and ZoneText writes a tree back in the same form, so reading a text and
 * writing it again gives the same string. CheckZoneTree walks a tree and joins every broken rule
 * it finds into one message, which is empty when none are found.
 */
#pragma once
// A site and panels without windows for the zone tree, a short text form of
// trees ("H[T*[a,b],V[c,d]]") read and written by the tests, and the
// invariant checker. Shared by the tests, the fuzz target and the bench.
//
// Tree text: H, V and T are horizontal, vertical and tab zones with their
// children in brackets; a name is a leaf holding the panel of that caption;
// "_" is an empty leaf. After the kind letter or name: "*" the space zone,
// "!" auto-hide, "#" fixed size.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "docking/QZTDckZones.h"
#include "platform/rtl/Text.h"

namespace kestrane::zonetest {

class TFakePanel;

// Site whose answers come from its public fields, and which stores what the tree tells it (layout
// passes, destroyed zones, auto-hide side rects, invalidated rects, batches of moves) in counters
// and containers that tests read afterwards.
class TFakeSite : public IQZTZoneSite {
 public:
  // The tree is made last, after the style elements, the font and the measuring canvas are set up,
  // so every site member it can reach through this pointer is ready.
  explicit TFakeSite(const UnicodeString& AStyle = u"VS2012")
      : Elems(DockStyles()->GetByName(AStyle)), Measure(1, 1, bf32bit) {
    SiteFont.SetName(u"Verdana");
    SiteFont.SetHeight(-11);
    Measure.Canvas()->Font()->Assign(&SiteFont);
    Tree = std::make_unique<TQZTDockZoneTree>(this);
  }
  // Ending the tree in the body means callbacks it makes while dying, such as ZoneDestroying,
  // still reach live members; by declaration order alone, Panels, Destroyed and the other later
  // fields would be destroyed before the tree.
  ~TFakeSite() override { Tree.reset(); }

  TRect ClientRect() override { return Client; }
  TQZTDockElems* DockElems() override { return &Elems; }
  TFont* Font() override { return &SiteFont; }
  TCanvas* Canvas() override { return Measure.Canvas(); }
  bool IsFloating() override { return false; }
  bool IsDocumentForm() override { return false; }
  bool HasManager() override { return Manager; }
  bool UseTabbedDocs() override { return TabbedDocs; }
  bool ScrollDocTabs() override { return ScrollTabs; }
  bool UseSpace() override { return Space; }
  void SetUseSpace(bool AValue) override { Space = AValue; }
  // While Hold is set, no layout pass runs at all, which lets the reader and the tests build a
  // tree in several steps; Changes counts only the passes asked for with AFire.
  void UpdateLayout(bool AFire, IQZTZonePanel* AActivate) override {
    if (Hold) return;
    Tree->UpdateLayout(AActivate);
    if (AFire) ++Changes;
  }
  // The panels are their own client objects, so the lookup compares by identity over every panel
  // of the site.
  IQZTZonePanel* FindPanelByClient(TObject* AClient) override;
  // Every dragged control gets the same caption and, through ControlSize, the same DragSize,
  // whatever object is passed.
  UnicodeString GetControlCaption(TObject*) override { return DragCaption; }
  TQZTZoneImages* GetClientImages(TObject*, Integer& AIndex) override {
    AIndex = -1;
    return nullptr;
  }
  TSize ControlSize(TObject*) override { return DragSize; }
  bool PanelHasClose(IQZTZonePanel*) override { return CloseButtons; }
  void ZoneDestroying(TQZTDockZone* AZone) override { Destroyed.insert(AZone); }
  // The shifting panel is whatever a test stores in Shifting; forgetting clears it, while closing
  // only counts.
  IQZTZonePanel* ShiftingPanel() override { return Shifting; }
  void ForgetShiftingPanel() override { Shifting = nullptr; }
  void CloseShiftingPanel() override { ++ShifterCloses; }
  void LayoutAutoHideSide(TAlign ASide, const TRect& ARect) override { SideRects[ASide] = ARect; }
  // InBatch is read by the panels' SetBounds, so moves made between this call and EndPanelMoves
  // are not counted as outside a batch.
  void BeginPanelMoves(Integer) override {
    ++Batches;
    InBatch = true;
  }
  void EndPanelMoves() override { InBatch = false; }
  bool HasWindow() override { return Window; }
  void Invalidate(const TRect& ARect) override { Invalidated.push_back(ARect); }

  // Panels are found or made by caption; see the definitions after TFakePanel.
  TFakePanel* AddPanel(const std::string& ACaption);
  TFakePanel* Panel(const std::string& ACaption);

  TQZTDockElems Elems;
  TQZTBuffer Measure;
  TFont SiteFont;
  std::unique_ptr<TQZTDockZoneTree> Tree;
  std::map<std::string, std::unique_ptr<TFakePanel>> Panels;
  TRect Client = Rect(0, 0, 800, 600);
  bool Manager = false, TabbedDocs = true, ScrollTabs = true, Space = true, CloseButtons = false;
  bool Hold = false, Window = true, InBatch = false;
  Integer Changes = 0, Batches = 0, ShifterCloses = 0, Moves = 0;
  IQZTZonePanel* Shifting = nullptr;
  UnicodeString DragCaption = u"Dragged";
  TSize DragSize{200, 150};
  std::map<TAlign, TRect> SideRects;
  std::set<TQZTDockZone*> Destroyed;
  std::vector<TRect> Invalidated;
};

// An image list of Count pictures of W x H that records where it draws.
class TFakeImages : public TQZTZoneImages {
 public:
  // Width, Height and Count come from W, H and N, which a test may change before drawing.
  Integer Width() override { return W; }
  Integer Height() override { return H; }
  Integer Count() override { return N; }
  // Each draw call is stored with its position and image index, in call order.
  void Draw(TCanvas*, Integer X, Integer Y, Integer AIndex, bool) override { Drawn.push_back({X, Y, AIndex}); }
  Integer W = 16, H = 16, N = 3;
  struct TDraw {
    Integer X, Y, Index;
  };
  std::vector<TDraw> Drawn;
};

// Derives from TObject so the panel can be passed as the client object to FindPanelByClient.
class TFakePanel : public TObject, public IQZTZonePanel {
 public:
  TFakePanel(TFakeSite* ASite, UnicodeString ACaption) : Site(ASite), Text(std::move(ACaption)) {}
  // RemovePanel is reached through the site's tree, so a panel still linked to a zone must be
  // destroyed while its site's tree exists.
  ~TFakePanel() override {
    // A panel that goes takes itself out of its tree.
    if (FZone) Site->Tree->RemovePanel(this);
  }
  TQZTDockZone* Zone() override { return FZone; }
  void SetZone(TQZTDockZone* AZone) override { FZone = AZone; }
  UnicodeString Caption() override { return Text; }
  bool PanelVisible() override { return Visible; }
  TQZTZoneImages* Images() override { return ImageList; }
  Integer ImageIndex() override { return ImgIndex; }
  bool Active() override { return IsActive; }
  bool DesignerHidden() override { return false; }
  bool OnSiteShowing() override { return Showing; }
  void PlaceOnSite() override { Placed = true; }
  // A rect equal to the current one is not a move; Moves on the site counts every real change of
  // any panel, and MovesOutsideBatch counts only those made while the site is not inside a
  // BeginPanelMoves/EndPanelMoves pair.
  void SetBounds(const TRect& ARect) override {
    if (ARect == Bounds) return;
    Bounds = ARect;
    ++Site->Moves;
    if (!Site->InBatch) ++MovesOutsideBatch;
  }
  void SetOnSiteShowing(bool AValue) override { Showing = AValue; }
  void BringToFront() override { ++Fronted; }
  void Activate(bool) override { ++Activated; }
  void Show() override { ++Shown; }

  TFakeSite* Site;
  UnicodeString Text;
  // Set only through SetZone, so it mirrors whatever link the tree gives this panel.
  TQZTDockZone* FZone = nullptr;
  bool Visible = true, IsActive = false, Showing = false, Placed = false;
  TRect Bounds;
  TQZTZoneImages* ImageList = nullptr;
  Integer ImgIndex = -1;
  Integer MovesOutsideBatch = 0, Fronted = 0, Activated = 0, Shown = 0;
};

// operator[] inserts an empty pointer for a new caption, and a panel is made only then; a caption
// used twice in tree text therefore names one panel, and a later insertion moves it.
inline TFakePanel* TFakeSite::AddPanel(const std::string& ACaption) {
  auto& p = Panels[ACaption];
  if (!p) p = std::make_unique<TFakePanel>(this, Utf8ToString(ACaption));
  return p.get();
}

// Unlike AddPanel, an unknown caption gives null and adds nothing.
inline TFakePanel* TFakeSite::Panel(const std::string& ACaption) {
  auto it = Panels.find(ACaption);
  return it == Panels.end() ? nullptr : it->second.get();
}

inline IQZTZonePanel* TFakeSite::FindPanelByClient(TObject* AClient) {
  for (auto& [name, p] : Panels)
    if (p.get() == AClient) return p.get();
  return nullptr;
}

// --- Text form -------------------------------------------------------------------------

class TTreeReader {
 public:
  // The text is copied and read from position I, which is never reset, so each reader reads once;
  // ReadTree makes a fresh one for each call.
  TTreeReader(TFakeSite& ASite, const std::string& AText) : Site(ASite), S(AText) {}

  // Builds the text into the site's (cleared) tree, without a layout pass.
  void Read() {
    // Hold keeps the InsertPanel calls below from running layout passes; the caller's value is put
    // back at the end.
    bool hold = Site.Hold;
    Site.Hold = true;
    TQZTDockZoneTree* tree = Site.Tree.get();
    tree->Clear();
    // The root starts as a leaf so that a whole text of one name or "_" works; ReadInto changes
    // its kind when the text starts with a container.
    tree->Root()->SetKind(zkPanel);
    // Setting the root proportional drops the space role that a cleared tree gives it, as the
    // ResizeKind test shows; only a '*' in the text gives a space back.
    if (tree->Space()) tree->Root()->SetResizeKind(zrkProportional);
    TQZTDockZone* space = nullptr;
    // The space zone is only collected while reading and set after the whole tree exists; with
    // several '*' marks the last one read wins, since Marks overwrites ASpace.
    ReadInto(tree->Root(), space);
    // Extra text after a complete tree is an error, e.g. "H[a]]" stops at the second ']'.
    if (I != S.size()) throw EQZTDockZones(u"Trailing text in tree");
    if (space) space->SetResizeKind(zrkSpace);
    Site.Hold = hold;
  }

 private:
  // Recursive descent over one zone: a container letter with its bracketed children, or a leaf
  // name or '_', each followed by optional marks.
  void ReadInto(TQZTDockZone* Z, TQZTDockZone*& ASpace) {
    if (I >= S.size()) throw EQZTDockZones(u"Tree text ends early");
    char c = S[I];
    // A letter counts as a kind only when '[' or a mark follows, so "T[a]" is a tab group but "T"
    // or "Tools" is a leaf of that caption.
    if ((c == 'H' || c == 'V' || c == 'T') && I + 1 < S.size() && (S[I + 1] == '[' || IsMark(S[I + 1]))) {
      ++I;
      Z->SetKind(c == 'H' ? zkHorz : c == 'V' ? zkVert : zkTabs);
      Marks(Z, ASpace);
      Expect('[');
      for (;;) {
        // Each child is attached to Z before its own text is read, so it belongs to the tree and
        // any depth limit enforced by AddZone applies as the text nests.
        auto child = std::make_unique<TQZTDockZone>(Site.Tree.get());
        TQZTDockZone* raw = child.get();
        Z->AddZone(std::move(child));
        ReadInto(raw, ASpace);
        // A comma asks for another child; anything else ends the list, and Expect(']') then throws
        // if the bracket is missing, as with "H[a".
        if (I < S.size() && S[I] == ',') {
          ++I;
          continue;
        }
        break;
      }
      Expect(']');
      return;
    }
    // "_" leaves the zone with no panel; ZoneText writes such a leaf back as "_".
    if (c == '_') {
      ++I;
    } else {
      size_t start = I;
      while (I < S.size() && (std::isalnum(static_cast<unsigned char>(S[I])) || S[I] == ' ')) ++I;
      if (start == I) throw EQZTDockZones(u"Zone expected");
      // ExactSet puts the panel into this very zone rather than using a drop code.
      TDockTask t;
      t.Zone = Z;
      t.ExactSet = true;
      Site.Tree->InsertPanel(Site.AddPanel(S.substr(start, I - start)), t);
    }
    // Marks after a leaf, e.g. "a!" or "_*"; a container's marks are read before its '['.
    Marks(Z, ASpace);
  }
  static bool IsMark(char c) { return c == '*' || c == '!' || c == '#'; }
  // Marks may repeat in any order; '*' is only recorded, while '!' and '#' are set on the zone at
  // once.
  void Marks(TQZTDockZone* Z, TQZTDockZone*& ASpace) {
    while (I < S.size() && IsMark(S[I])) {
      if (S[I] == '*') ASpace = Z;
      if (S[I] == '!') Z->SetAutoHide(true);
      if (S[I] == '#') Z->SetResizeKind(zrkFixed);
      ++I;
    }
  }
  void Expect(char c) {
    if (I >= S.size() || S[I] != c) throw EQZTDockZones(u"Unexpected tree text");
    ++I;
  }
  TFakeSite& Site;
  std::string S;
  size_t I = 0;
};

inline void ReadTree(TFakeSite& ASite, const std::string& AText) { TTreeReader(ASite, AText).Read(); }

// Writes the same grammar the reader accepts: a caption or "_" for a leaf, a kind letter
// otherwise, then marks in the fixed order '*', '!', '#', so "a#!" reads back as "a!#".
inline std::string ZoneText(const TQZTDockZone* Z) {
  std::string s;
  if (Z->Kind() == zkPanel)
    s = Z->Panel() ? StringToUtf8(Z->Panel()->Caption()) : "_";
  else
    s = Z->Kind() == zkHorz ? "H" : Z->Kind() == zkVert ? "V" : "T";
  // Space and fixed are two values of one ResizeKind, so a zone gets at most one of '*' and '#'.
  if (Z->ResizeKind() == zrkSpace) s += '*';
  if (Z->AutoHide()) s += '!';
  if (Z->ResizeKind() == zrkFixed) s += '#';
  // Brackets follow every container, and a leaf only when it has children, which the checker
  // reports as an error.
  if (Z->Kind() != zkPanel || Z->ZoneCount() > 0) {
    s += '[';
    for (Integer i = 0; i < Z->ZoneCount(); ++i) {
      if (i) s += ',';
      s += ZoneText(Z->Zones(i));
    }
    s += ']';
  }
  return s;
}

inline std::string TreeText(TFakeSite& ASite) { return ZoneText(ASite.Tree->Root()); }

// A zone by panel caption, or by child indexes from the root ("", "0", "1.0").
inline TQZTDockZone* ZoneAt(TFakeSite& ASite, const std::string& APath) {
  if (!APath.empty() && std::isalpha(static_cast<unsigned char>(APath[0]))) {
    TFakePanel* p = ASite.Panel(APath);
    return p ? p->Zone() : nullptr;
  }
  TQZTDockZone* z = ASite.Tree->Root();
  size_t i = 0;
  while (i < APath.size()) {
    size_t j = APath.find('.', i);
    if (j == std::string::npos) j = APath.size();
    // An index out of range throws from Zones and a part that is not a number throws from
    // std::stoi; the walk does not catch either.
    z = z->Zones(std::stoi(APath.substr(i, j - i)));
    i = j + 1;
  }
  return z;
}

// --- The demo's design layout ----------------------------------------------------------

// Builds the demo's design layout (three auto-hidden tool panels on the
// left, the start page as the space, site structure beside it, output
// below) with its stored sizes, coefficients and selected pages, without a
// layout pass.
inline void BuildDemoTree(TFakeSite& ASite) {
  // Hold stays set over the LoadSize and SetSelectedPage calls too, so the layout is built without
  // any pass.
  bool hold = ASite.Hold;
  ASite.Hold = true;
  ReadTree(ASite,
           "H[T![Panel 2,Panel 4,Panel 3],V[H[T*[Start page],T[Site Structure,Panel 1]],T[Output,Call "
           "Stack,Watches]]]");
  TQZTDockZone* root = ASite.Tree->Root();
  root->Zones(0)->LoadSize(217, 0, 0);
  TQZTDockZone* v = root->Zones(1);
  v->LoadSize(769, 0, 1);
  // The coefficients of the two parts of the vertical split add up to 1 (0.7866 + 0.2134), as do
  // those of the two groups beside each other (0.7156 + 0.2844).
  v->Zones(0)->LoadSize(0, 376, 0.786610878661088);
  v->Zones(0)->Zones(0)->LoadSize(546, 0, 0.715596330275229);
  v->Zones(0)->Zones(1)->LoadSize(217, 0, 0.284403669724771);
  v->Zones(1)->LoadSize(0, 102, 0.213389121338912);
  // Each of the four tab groups shows its first page.
  for (TQZTDockZone* g : {root->Zones(0), v->Zones(0)->Zones(0), v->Zones(0)->Zones(1), v->Zones(1)})
    g->SetSelectedPage(g->Zones(0));
  ASite.Hold = hold;
}

// --- Invariants ------------------------------------------------------------------------

// Panels by name, for the invariant checker's messages.
using TNamedPanels = std::vector<std::pair<std::string, IQZTZonePanel*>>;

// Empty when the tree keeps its invariants; otherwise what is wrong. APanels
// are the panels that may link to the tree. With ANormalized, also what
// NormalizeZones promises.
inline std::string CheckZoneTree(TQZTDockZoneTree* tree, const TNamedPanels& APanels, bool ANormalized) {
  // The walk uses an explicit stack, not recursion over the tree, and stops adding checks once the
  // message reaches 400 characters.
  std::string err;
  std::set<const TQZTDockZone*> seen;
  std::set<uint64_t> ids;
  // With no space zone there is nothing to find, so the check passes from the start.
  bool spaceFound = tree->Space() == nullptr;
  struct TItem {
    TQZTDockZone* Z;
    Integer Depth;
  };
  std::vector<TItem> stack{{tree->Root(), 0}};
  if (tree->Root()->Parent()) err += "root has a parent; ";
  while (!stack.empty() && err.size() < 400) {
    auto [z, depth] = stack.back();
    stack.pop_back();
    // Named only when something is wrong: the text of a big subtree is long.
    auto nameOf = [](const TQZTDockZone* AZone) {
      std::string t = ZoneText(AZone);
      return t.size() > 40 ? t.substr(0, 40) + "..." : t;
    };
    if (!seen.insert(z).second) err += "zone reached twice; ";
    if (!ids.insert(z->Id()).second) err += "id used twice; ";
    if (z->Tree() != tree) err += "zone of another tree; ";
    if (depth > kMaxZoneDepth) err += "too deep; ";
    if (z == tree->Space()) spaceFound = true;
    // Leaf links must agree both ways: the zone's panel must point back at that zone.
    if (z->Panel() && z->Panel()->Zone() != z) err += "panel link not back to " + nameOf(z) + "; ";
    if (z->Panel() && z->ZoneCount()) err += "panel zone with children " + nameOf(z) + "; ";
    if (z->Kind() == zkPanel && z->ZoneCount()) err += "leaf kind with children " + nameOf(z) + "; ";
    if (z->Kind() != zkPanel && z->Panel()) err += "container with a panel " + nameOf(z) + "; ";
    if (z->SelectedPage() && z->SelectedPage()->Parent() != z) err += "selected page not a child " + nameOf(z) + "; ";
    for (Integer i = 0; i < z->ZoneCount(); ++i) {
      TQZTDockZone* c = z->Zones(i);
      if (c->Parent() != z) err += "child's parent link wrong in " + nameOf(z) + "; ";
      stack.push_back({c, depth + 1});
    }
    if (!ANormalized) continue;
    // After normalisation only a tab group hosting tabbed documents may keep one child, e.g.
    // "T*[x]".
    if (z->ZoneCount() == 1 && !(z->Kind() == zkTabs && z->TabbedDocsHost()))
      err += "single-child container " + nameOf(z) + "; ";
    // After normalisation an empty zone may stay only as the root or the space, e.g. "_" or
    // "H[c,_*]".
    if (z->IsEmpty() && z != tree->Space() && z != tree->Root()) err += "empty zone kept " + nameOf(z) + "; ";
    if (z->IsEmpty() && z->Kind() != zkPanel) err += "empty container " + nameOf(z) + "; ";
  }
  if (!spaceFound) err += "space zone not in the tree; ";
  // A panel that links to a zone not reached from the root is reported by name.
  for (auto& [name, p] : APanels)
    if (p->Zone() && !seen.count(p->Zone())) err += "panel " + name + " links to a zone outside the tree; ";
  // A flat document space: a tab group of leaves, or one split of such groups.
  TQZTDockZone* space = tree->Space();
  IQZTZoneSite* site = tree->Site();
  // Checked only for a normalised tree with a non-empty space, and not when the site has a manager
  // without tabbed documents.
  if (ANormalized && space && !space->IsEmpty() && (!site->HasManager() || site->UseTabbedDocs())) {
    auto leafTabs = [](TQZTDockZone* g) {
      if (g->Kind() != zkTabs) return false;
      for (Integer i = 0; i < g->ZoneCount(); ++i)
        if (g->Zones(i)->Kind() != zkPanel) return false;
      return true;
    };
    bool flat = leafTabs(space);
    // A split space is flat only if each child is a tab group of leaves: "H*[T[a],T[b,c]]" passes,
    // "H*[T[a],V[b,c]]" does not.
    if (space->Kind() == zkHorz || space->Kind() == zkVert) {
      flat = true;
      for (Integer i = 0; i < space->ZoneCount(); ++i) flat = flat && leafTabs(space->Zones(i));
    }
    if (!flat) err += "document space not flat " + ZoneText(space) + "; ";
  }
  return err;
}

// Hands the checker every panel the site owns, each named by its caption key.
inline std::string CheckTree(TFakeSite& ASite, bool ANormalized) {
  TNamedPanels panels;
  for (auto& [name, p] : ASite.Panels) panels.emplace_back(name, p.get());
  return CheckZoneTree(ASite.Tree.get(), panels, ANormalized);
}

}  // namespace kestrane::zonetest

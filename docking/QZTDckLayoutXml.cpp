// Writing zone trees as layout XML, and reading them back in two steps:
// check everything into plain data, then build the tree.

#include "docking/QZTDckLayoutXml.h"

#include <cmath>

#include "platform/rtl/SysUtils.h"

namespace kestrane {

namespace {

// Indexed by zone kind in both directions: WriteZone looks a name up by the kind's value and
// ParseKind turns a matched index back into a kind, so the order here must follow the kind values.
const char16_t* const kKindNames[4] = {u"PANEL", u"HORZ", u"VERT", u"TABS"};

// Every detailed format error goes through here, so its message always starts with "Invalid layout
// XML: ".
[[noreturn]] void LayoutError(const UnicodeString& ADetail) {
  throw EQZTDockManager(u"Invalid layout XML: " + ADetail);
}

// Echoes the attribute's raw text. ReadSite also calls it for an absent width or height, so those
// two attributes are effectively required.
[[noreturn]] void OutOfRange(const IPtr<IQZTXmlElement>& AElement, std::u16string_view AName) {
  LayoutError(Format(u"value out of range: %s=\"%s\".", {UnicodeString(AName), AElement->GetAttr(AName)}));
}

// The match ignores case. A missing kind reads as empty and raises "Invalid zone kind", which
// lacks the "Invalid layout XML:" prefix.
TQZTZoneKind ParseKind(const IPtr<IQZTXmlElement>& AElement) {
  UnicodeString text = AElement->GetAttr(u"kind", UnicodeString());
  for (int k = 0; k < 4; ++k)
    if (SameText(text, kKindNames[k])) return TQZTZoneKind(k);
  throw EQZTDockManager(Format(u"Invalid zone kind: %s.", {text}));
}

// Readers walk only these nodes. Text, comments and other elements among a zone's children are
// skipped without complaint.
bool IsZoneElement(const IPtr<IQZTXmlNode>& ANode) {
  return ANode->NodeType() == QZT_ELEMENT_NODE && ANode->NodeName() == u"zone";
}

void TooDeep() { LayoutError(Format(u"zones nested deeper than %d levels.", {kMaxLayoutZoneDepth})); }

}  // namespace

// Both bounds are inclusive. For example, width="0" checked against [1, kMaxLayoutCoord] raises,
// while an absent attribute returns nullopt so the caller picks its own default.
std::optional<Integer> LayoutIntAttr(const IPtr<IQZTXmlElement>& AElement, std::u16string_view AName, Integer ALow,
                                     Integer AHigh) {
  if (!AElement->AttrExists(AName)) return std::nullopt;
  Integer v = AElement->GetIntAttr(AName, 0);
  if (v < ALow || v > AHigh) OutOfRange(AElement, AName);
  return v;
}

// Only direct children are searched, and a second match is ignored.
IPtr<IQZTXmlElement> FirstChildElement(const IPtr<IQZTXmlNode>& ANode, std::u16string_view AName) {
  IPtr<IQZTXmlNodeList> list = ANode->ChildNodes();
  for (Integer i = 0; i < list->Count(); ++i) {
    IPtr<IQZTXmlNode> n = list->Item(i);
    if (n->NodeType() == QZT_ELEMENT_NODE && n->NodeName() == AName) return n->AsElement();
  }
  return nullptr;
}

TRect FitToWorkArea(const TRect& R, const TRect& WA) {
  // 64-bit, so a rectangle near the Integer limits cannot overflow here.
  int64_t dx = 0, dy = 0;
  // Horizontally only one edge is checked. For example, with work area (0,0,1920,1080) and
  // R=(-500,100,-100,400), Right -100 < 8 gives dx = 108, so the result is (-392,100,8,400) with 8
  // pixels showing.
  if (int64_t(R.Right) < int64_t(WA.Left) + 8)
    dx = int64_t(WA.Left) + 8 - R.Right;
  else if (int64_t(R.Left) >= int64_t(WA.Right) - 8)
    dx = int64_t(WA.Right) - 8 - R.Left;
  // Vertically the top edge is clamped into [WA.Top-8, WA.Bottom-8], which keeps the form's top
  // reachable.
  if (int64_t(R.Top) >= int64_t(WA.Bottom) - 8)
    dy = int64_t(WA.Bottom) - 8 - R.Top;
  else if (int64_t(R.Top) < int64_t(WA.Top) - 8)
    dy = int64_t(WA.Top) - 8 - R.Top;
  return Rect(Integer(R.Left + dx), Integer(R.Top + dy), Integer(R.Right + dx), Integer(R.Bottom + dy));
}

// --- Class operations ------------------------------------------------------------------

IPtr<IQZTXmlDocument> TSiteStreamer::NewDocument() { return QZTCreateXmlDocument(u"sitelist", u"1.0", u"utf-8", true); }

// Each call uses a fresh streamer. FIds names both the site and every panel written.
IPtr<IQZTXmlElement> TSiteStreamer::Save(IQZTLayoutSiteHost& ASite, TObject* ASiteComponent,
                                         const IPtr<IQZTXmlNode>& AParent, bool APersistFloatSize,
                                         IQZTLayoutIds& AIds) {
  TSiteStreamer s;
  s.FSite = &ASite;
  s.FIds = &AIds;
  s.FPersistFloatSize = APersistFloatSize;
  return s.WriteSite(ASiteComponent, AParent);
}

// FSite stays null, so reading never touches any tree. Only FIds and the sizing options are used.
TQZTLayoutSite TSiteStreamer::Read(const IPtr<IQZTXmlElement>& ASiteElement, bool APersistFloatSize,
                                   IQZTLayoutIds& AIds, TSize AMinFloatSize) {
  TSiteStreamer s;
  s.FIds = &AIds;
  s.FPersistFloatSize = APersistFloatSize;
  s.FMinFloatSize = AMinFloatSize;
  return s.ReadSite(ASiteElement);
}

// FIds stays null here: ApplyZone works only from the clients Read already resolved, plus FSite.
void TSiteStreamer::Apply(IQZTLayoutSiteHost& ASite, const TQZTLayoutSite& ALayout) {
  TSiteStreamer s;
  s.FSite = &ASite;
  // The catch closes the bracket before rethrowing, so EndLoadLayout runs exactly once on either
  // path.
  ASite.BeginLoadLayout();
  try {
    // Stored bounds are used only when both the layout and the site are floating. A docked site
    // ignores them.
    if (ALayout.Floating && ASite.IsFloating())
      ASite.SetFloatingBounds(FitToWorkArea(ALayout.Bounds, ASite.WorkAreaFor(ALayout.Bounds)));
    TQZTDockZoneTree* tree = ASite.ZoneTree();
    // The tree is cleared and the space role dropped before the root is reset, so an absent zone
    // (HasZone false) leaves a bare empty PANEL root.
    tree->Clear();
    // The new tree comes from the layout alone: no space role, flag or
    // kind of the old root survives.
    tree->LoadSpace(nullptr);
    TQZTDockZone* root = tree->Root();
    root->SetKind(zkPanel);
    root->LoadAutoHide(false);
    if (ALayout.HasZone) s.ApplyZone(root, ALayout.Root, nullptr);
  } catch (...) {
    ASite.EndLoadLayout();
    throw;
  }
  ASite.EndLoadLayout();
}

void TSiteStreamer::Load(IQZTLayoutSiteHost& ASite, const IPtr<IQZTXmlElement>& ASiteElement, bool APersistFloatSize,
                         IQZTLayoutIds& AIds, TSize AMinFloatSize) {
  Apply(ASite, Read(ASiteElement, APersistFloatSize, AIds, AMinFloatSize));
}

// A floating site's id is never read, even when present.
bool TSiteStreamer::GetParams(const IPtr<IQZTXmlElement>& AElement, bool& AFloating, UnicodeString& AId) {
  AFloating = false;
  AId.clear();
  if (AElement->NodeName() != u"site") return false;
  AFloating = AElement->GetBoolAttr(u"floating", false);
  if (!AFloating) AId = AElement->GetAttr(u"id", UnicodeString());
  return true;
}

// The whole tree is checked first, so a bad kind or excessive depth raises before any id is
// rewritten. FixupZone then writes "id" on every PANEL zone, including ones that had none.
void TSiteStreamer::FixupIds(const IPtr<IQZTXmlElement>& ASiteElement, const TRefIdProc& ARefIdProc) {
  IPtr<IQZTXmlElement> first = FirstChildElement(ASiteElement, u"zone");
  if (!first) return;
  TSiteStreamer s;
  s.FRefIdProc = ARefIdProc;
  s.CheckFixupZone(first, 0);
  s.FixupZone(first);
}

TQZTLayout TSiteStreamer::ReadDocument(const IPtr<IQZTXmlDocument>& ADocument, bool APersistFloatSize,
                                       IQZTLayoutIds& AIds, TSize AMinFloatSize) {
  IPtr<IQZTXmlElement> root = ADocument ? ADocument->DocumentElement() : nullptr;
  if (!root) throw EQZTDockManager(u"Invalid layout XML");
  TQZTLayout result;
  // Counts floating sites as they are met, including those later left out for holding no panel.
  Integer floating = 0;
  // One reader for the whole document, so that it sees a panel placed in two sites.
  TSiteStreamer s;
  s.FPersistFloatSize = APersistFloatSize;
  s.FMinFloatSize = AMinFloatSize;
  IPtr<IQZTXmlNodeList> list = root->ChildNodes();
  for (Integer i = 0; i < list->Count(); ++i) {
    IPtr<IQZTXmlNode> n = list->Item(i);
    if (n->NodeType() != QZT_ELEMENT_NODE) continue;
    IPtr<IQZTXmlElement> e = n->AsElement();
    bool isFloating;
    UnicodeString id;
    if (!GetParams(e, isFloating, id)) continue;
    if (isFloating && ++floating > kMaxLayoutFloatingSites)
      LayoutError(Format(u"more than %d floating sites.", {kMaxLayoutFloatingSites}));
    // With FIds null, ReadZone resolves no clients, so an unnamed docked site neither places
    // panels nor blocks them from other sites.
    TObject* site = isFloating ? nullptr : AIds.SiteById(id);
    // A docked site that names nothing is still checked, without asking
    // for its panels' ids, and then left out.
    s.FIds = isFloating || site ? &AIds : nullptr;
    // The size of FPlaced before reading; if it has not grown afterwards, the floating site placed
    // no panel.
    const size_t placed = s.FPlaced.size();
    TQZTLayoutSite read = s.ReadSite(e);
    // Left out only after ReadSite has checked it, so its errors still raise.
    if (!isFloating && !site) continue;
    // A floating form holding no panel would only hang about hidden.
    if (isFloating && s.FPlaced.size() == placed) continue;
    read.Site = site;
    result.Sites.push_back(std::move(read));
  }
  return result;
}

// --- Writing ---------------------------------------------------------------------------

IPtr<IQZTXmlElement> TSiteStreamer::WriteSite(TObject* ASiteComponent, const IPtr<IQZTXmlNode>& AParent) {
  // A floating site stores its bounds as left/top/width/height, matching what ReadSite requires. A
  // docked site stores only a non-empty id.
  IPtr<IQZTXmlElement> e = AParent->AppendElement(u"site");
  if (FSite->IsFloating()) {
    TRect r = FSite->FloatingBounds();
    e->SetBoolAttr(u"floating", true);
    e->SetIntAttr(u"left", r.Left);
    e->SetIntAttr(u"top", r.Top);
    e->SetIntAttr(u"width", r.Width());
    e->SetIntAttr(u"height", r.Height());
  } else {
    UnicodeString id = FIds->CompToId(ASiteComponent);
    if (!id.empty()) e->SetAttr(u"id", id);
  }
  WriteZone(FSite->ZoneTree()->Root(), e);
  return e;
}

void TSiteStreamer::WriteZone(TQZTDockZone* Z, const IPtr<IQZTXmlNode>& AParent) {
  IPtr<IQZTXmlElement> e = AParent->AppendElement(u"zone");
  e->SetAttr(u"kind", kKindNames[Z->Kind()]);
  if (Z->AutoHide()) e->SetBoolAttr(u"autohide", true);
  // A panel whose client has no id is written as a bare PANEL zone. Reading it back yields an
  // empty zone.
  if (Z->Kind() == zkPanel && Z->Panel()) {
    IQZTZonePanel* panel = Z->Panel();
    UnicodeString id = FIds->CompToId(FSite->PanelClient(panel));
    if (!id.empty()) {
      e->SetAttr(u"id", id);
      e->SetBoolAttr(u"visible", panel->PanelVisible());
      const bool hidden = Z->IsAutoHidden();
      // Hidden sizes are written only for auto-hidden panels, and float sizes only when persisted.
      // ReadZone treats absent values as "keep current" and 0 respectively.
      if (hidden || FPersistFloatSize) {
        TQZTLayoutPanelValues v = FSite->PanelValues(panel);
        if (hidden) {
          e->SetIntAttr(u"hiddenwidth", v.Width);
          e->SetIntAttr(u"hiddenheight", v.Height);
        }
        if (FPersistFloatSize) {
          e->SetIntAttr(u"floatwidth", v.UndockWidth);
          e->SetIntAttr(u"floatheight", v.UndockHeight);
        }
      }
    }
  } else if (Z->Kind() == zkTabs && Z->SelectedPage()) {
    // The index of the selected page among the tab zone's children.
    e->SetIntAttr(u"activetab", Z->SelectedPage()->Index());
  }
  TQZTDockZone* parent = Z->Parent();
  // Size is the extent along the parent's axis: width under HORZ, height under VERT. No dsize is
  // written for auto-hide zones, and ReadZone does not read one for them.
  if (parent && (parent->Kind() == zkHorz || parent->Kind() == zkVert)) {
    e->SetIntAttr(u"size", parent->Kind() == zkHorz ? Z->Width() : Z->Height());
    if (!Z->AutoHide()) e->SetFloatAttr(u"dsize", Z->DSize());
  }
  if (Z == Z->Tree()->Space()) e->SetBoolAttr(u"isspace", true);
  for (Integer i = 0; i < Z->ZoneCount(); ++i) WriteZone(Z->Zones(i), e);
}

// --- Reading: checks into plain data ---------------------------------------------------

TQZTLayoutSite TSiteStreamer::ReadSite(const IPtr<IQZTXmlElement>& AElement) {
  TQZTLayoutSite site;
  site.Floating = AElement->GetBoolAttr(u"floating", false);
  if (site.Floating) {
    Integer left = LayoutIntAttr(AElement, u"left", -kMaxLayoutCoord, kMaxLayoutCoord).value_or(0);
    Integer top = LayoutIntAttr(AElement, u"top", -kMaxLayoutCoord, kMaxLayoutCoord).value_or(0);
    // A floating form needs a size; one below its minimum grows to it.
    if (!AElement->AttrExists(u"width")) OutOfRange(AElement, u"width");
    if (!AElement->AttrExists(u"height")) OutOfRange(AElement, u"height");
    Integer width = *LayoutIntAttr(AElement, u"width", 1, kMaxLayoutCoord);
    Integer height = *LayoutIntAttr(AElement, u"height", 1, kMaxLayoutCoord);
    // The minimum is capped at kMaxLayoutCoord so the result stays in range. For example, width 50
    // with a minimum cx of 200 reads as 200.
    width = std::max(width, std::min(FMinFloatSize.cx, kMaxLayoutCoord));
    height = std::max(height, std::min(FMinFloatSize.cy, kMaxLayoutCoord));
    site.Bounds = Bounds(left, top, width, height);
  } else {
    site.Id = AElement->GetAttr(u"id", UnicodeString());
  }
  if (IPtr<IQZTXmlElement> zone = FirstChildElement(AElement, u"zone")) {
    // The zone count is per site, but FPlaced is not reset, so in ReadDocument a panel placed in
    // two sites is caught.
    FZoneCount = 0;
    site.HasZone = true;
    // The root is read without a parent, so any size or dsize on it is ignored.
    ReadZone(zone, zkPanel, false, 0, site.Root);
  }
  return site;
}

void TSiteStreamer::ReadZone(const IPtr<IQZTXmlElement>& E, TQZTZoneKind AParentKind, bool AHasParent, Integer ADepth,
                             TQZTLayoutZone& Z) {
  // The root is depth 0, so a chain of kMaxLayoutZoneDepth+1 nested zones is the deepest accepted.
  if (ADepth > kMaxLayoutZoneDepth) TooDeep();
  if (++FZoneCount > kMaxLayoutZones) LayoutError(Format(u"more than %d zones in one site.", {kMaxLayoutZones}));
  Z.Kind = ParseKind(E);
  Z.AutoHide = E->GetBoolAttr(u"autohide", false);
  if (Z.Kind == zkPanel) {
    Z.Id = E->GetAttr(u"id", UnicodeString());
    Z.Panel.Visible = E->GetBoolAttr(u"visible", false);
    Z.Panel.HiddenWidth = LayoutIntAttr(E, u"hiddenwidth", 0, kMaxLayoutCoord);
    Z.Panel.HiddenHeight = LayoutIntAttr(E, u"hiddenheight", 0, kMaxLayoutCoord);
    if (FPersistFloatSize) {
      Z.Panel.HasFloatSize = true;
      Z.Panel.FloatWidth = LayoutIntAttr(E, u"floatwidth", 0, kMaxLayoutCoord).value_or(0);
      Z.Panel.FloatHeight = LayoutIntAttr(E, u"floatheight", 0, kMaxLayoutCoord).value_or(0);
    }
    // A null FIds checks the zone without resolving it, leaving Client null and FPlaced unchanged.
    Z.Client = FIds ? FIds->ClientById(Z.Id) : nullptr;
    // The tree cannot show a panel in two places; such a file was not written by a save.
    if (Z.Client && !FPlaced.insert(Z.Client).second) LayoutError(Format(u"panel \"%s\" placed twice.", {Z.Id}));
  } else if (Z.Kind == zkTabs) {
    // Any number: one that names no child selects nothing.
    Z.ActiveTab = E->GetIntAttr(u"activetab", -1);
  }
  // Other parents leave Size and DSize at 0; ApplyZone likewise loads sizes only under HORZ or
  // VERT.
  if (AHasParent && (AParentKind == zkHorz || AParentKind == zkVert)) {
    Z.Size = LayoutIntAttr(E, u"size", -kMaxLayoutCoord, kMaxLayoutCoord).value_or(0);
    if (!Z.AutoHide) {
      Z.DSize = E->GetFloatAttr(u"dsize", 0);
      // Rejects NaN, infinities and magnitudes above kMaxLayoutCoefficient, so later arithmetic
      // with the coefficient stays bounded.
      if (!std::isfinite(Z.DSize) || std::fabs(Z.DSize) > kMaxLayoutCoefficient) OutOfRange(E, u"dsize");
    }
  }
  Z.IsSpace = E->GetBoolAttr(u"isspace", false);
  IPtr<IQZTXmlNodeList> list = E->ChildNodes();
  for (Integer i = 0; i < list->Count(); ++i) {
    IPtr<IQZTXmlNode> n = list->Item(i);
    if (!IsZoneElement(n)) continue;
    // A panel's zone holds no zones; the tree could not show both.
    if (Z.Kind == zkPanel) LayoutError(u"a PANEL zone cannot hold zones.");
    Z.Zones.emplace_back();
    ReadZone(n->AsElement(), Z.Kind, true, ADepth + 1, Z.Zones.back());
  }
}

// --- Applying --------------------------------------------------------------------------

void TSiteStreamer::ApplyZone(TQZTDockZone* Z, const TQZTLayoutZone& L, TQZTDockZone* AParent) {
  TQZTDockZoneTree* tree = Z->Tree();
  Z->SetKind(L.Kind);  // Z is empty: cannot fail
  Z->LoadAutoHide(L.AutoHide);
  // A nil result from DockClient leaves the zone empty, and its stored values are then dropped.
  if (L.Kind == zkPanel && L.Client)
    if (IQZTZonePanel* panel = FSite->DockClient(L.Client, Z)) FSite->ApplyPanelValues(panel, L.Client, L.Panel);
  // The extent across the parent's axis stays as it is. Auto-hide zones keep their current
  // coefficient, since the file holds none for them.
  if (AParent && AParent->Kind() == zkHorz) Z->LoadSize(L.Size, Z->Height(), L.AutoHide ? Z->DSize() : L.DSize);
  if (AParent && AParent->Kind() == zkVert) Z->LoadSize(Z->Width(), L.Size, L.AutoHide ? Z->DSize() : L.DSize);
  if (L.IsSpace) tree->LoadSpace(Z);
  // Each child is attached to Z before it is filled, so it already belongs to the tree when its
  // own panel is docked.
  for (const TQZTLayoutZone& c : L.Zones) {
    auto child = std::make_unique<TQZTDockZone>(tree);
    TQZTDockZone* raw = child.get();
    Z->AddZone(std::move(child));  // depth checked by the reader
    ApplyZone(raw, c, Z);
  }
  // ActiveTab is range-checked against the children actually built. For example, 5 on a tab zone
  // with 3 children selects nothing.
  const bool selects = L.Kind == zkTabs && L.ActiveTab >= 0 && L.ActiveTab < Z->ZoneCount();
  Z->LoadSelectedPage(selects ? Z->Zones(L.ActiveTab) : nullptr);
}

// --- Id fix-up -------------------------------------------------------------------------

void TSiteStreamer::CheckFixupZone(const IPtr<IQZTXmlElement>& AElement, Integer ADepth) {
  // Checks only depth and kind, the same rules ReadZone applies to those, without counting zones
  // or resolving ids.
  if (ADepth > kMaxLayoutZoneDepth) TooDeep();
  ParseKind(AElement);
  IPtr<IQZTXmlNodeList> list = AElement->ChildNodes();
  for (Integer i = 0; i < list->Count(); ++i)
    if (IPtr<IQZTXmlNode> n = list->Item(i); IsZoneElement(n)) CheckFixupZone(n->AsElement(), ADepth + 1);
}

void TSiteStreamer::FixupZone(const IPtr<IQZTXmlElement>& AElement) {
  if (ParseKind(AElement) == zkPanel) {
    UnicodeString id = AElement->GetAttr(u"id", UnicodeString());
    // An empty procedure leaves the id unchanged, but it is still written back.
    if (FRefIdProc) FRefIdProc(id);
    AElement->SetAttr(u"id", id);
  }
  IPtr<IQZTXmlNodeList> list = AElement->ChildNodes();
  for (Integer i = 0; i < list->Count(); ++i)
    if (IPtr<IQZTXmlNode> n = list->Item(i); IsZoneElement(n)) FixupZone(n->AsElement());
}

}  // namespace kestrane

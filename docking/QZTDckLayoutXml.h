#pragma once
// The layout XML format: one "site" element per dock site, holding its zone
// tree as nested "zone" elements with the panels placed in it.
//
// Loading is done in two steps so that a bad file changes nothing: Read
// checks a whole "site" element (kinds, numbers, ranges, structure, limits)
// and resolves its ids into a plain TQZTLayoutSite without touching any tree;
// Apply then builds the tree from that, and nothing in it can fail. A caller
// loading a whole document reads every site first and applies afterwards.
//
// What the format needs of a site beyond its zone tree, and the translation
// between ids and components, come through two small interfaces, so the same
// code serves the manager's sites, a site's design layout and the tests.

#include <functional>
#include <optional>
#include <unordered_set>
#include <vector>

#include "docking/QZTDckZones.h"
#include "xml/QZTXML.h"

namespace kestrane {

KESTRANE_EXCEPTION(EQZTDockManager, Exception)

// Limits on what a layout may ask for. Zones nest no deeper than the tree
// allows with one level spare for the document space's flattening; zones per
// site and coordinates are bounded so the layout's sums stay in an Integer.
constexpr Integer kMaxLayoutZoneDepth = kMaxZoneDepth - 2;
constexpr Integer kMaxLayoutZones = 10000;
constexpr Integer kMaxLayoutFloatingSites = 100;
constexpr Integer kMaxLayoutCoord = 32767;
constexpr double kMaxLayoutCoefficient = 1e6;

// The translation between layout ids and components. Reading asks it for
// nothing but ids, and it decides what an id may name: the manager allows a
// dock panel or a control its sites can host, never a form, a site or an
// ancestor of a site; a site's design layout allows its own panels only.
class IQZTLayoutIds {
 public:
  virtual ~IQZTLayoutIds() = default;
  // The id written for a site or a panel's client; empty: none is written.
  virtual UnicodeString CompToId(TObject* AComponent) = 0;
  // The client a PANEL zone's id names, nil when it names nothing a site may
  // host. Called while reading, before anything changes; changes nothing.
  virtual TObject* ClientById(const UnicodeString& AId) = 0;
  // The docked site a "site" element's id names, nil for anything else.
  virtual TObject* SiteById(const UnicodeString& AId) = 0;
};

// A panel's values that a layout stores.
struct TQZTLayoutPanelValues {
  Integer Width = 0, Height = 0;              // current size
  Integer UndockWidth = 0, UndockHeight = 0;  // the stored undock size, else the current one
};

// What a layout read gives one panel. Absent hidden sizes keep the panel's
// current size; the float size is given only when float sizes are persisted
// (absent attributes then read as 0, no stored size).
struct TQZTLayoutPanelRead {
  bool Visible = false;
  std::optional<Integer> HiddenWidth, HiddenHeight;
  bool HasFloatSize = false;
  Integer FloatWidth = 0, FloatHeight = 0;
};

// One site as the layout sees it beyond its zone tree.
class IQZTLayoutSiteHost {
 public:
  virtual ~IQZTLayoutSiteHost() = default;
  virtual TQZTDockZoneTree* ZoneTree() = 0;
  // The component a panel's id is made from: its client control, or the
  // panel itself when it has none.
  virtual TObject* PanelClient(IQZTZonePanel* APanel) = 0;
  virtual TQZTLayoutPanelValues PanelValues(IQZTZonePanel* APanel) = 0;
  // A floating site and its form's bounds.
  virtual bool IsFloating() = 0;
  virtual TRect FloatingBounds() = 0;

  // The load bracket and what happens inside it; none of these may raise.
  // BeginLoadLayout holds back every layout pass of the site.
  virtual void BeginLoadLayout() = 0;
  // The work area of the monitor nearest to ARect, and the floating form's
  // new bounds (already fitted to that work area).
  virtual TRect WorkAreaFor(const TRect& ARect) = 0;
  virtual void SetFloatingBounds(const TRect& ARect) = 0;
  // Docks the client into exactly this empty zone (taking it out of any
  // former host) and returns its panel, nil when it cannot be docked.
  virtual IQZTZonePanel* DockClient(TObject* AClient, TQZTDockZone* AZone) = 0;
  // Visibility, size and stored undock size, and for a wrapped control the
  // panel's caption and the control's visibility.
  virtual void ApplyPanelValues(IQZTZonePanel* APanel, TObject* AClient, const TQZTLayoutPanelRead& AValues) = 0;
  // Takes out the site's panels the layout placed nowhere, drops an
  // unapplied design layout, ends the hold and lays the site out.
  virtual void EndLoadLayout() = 0;
};

// One "zone" element, checked and with its id resolved.
struct TQZTLayoutZone {
  TQZTZoneKind Kind = zkPanel;
  bool AutoHide = false;
  // PANEL: the id and what it names (nil: the zone stays empty).
  UnicodeString Id;
  TObject* Client = nullptr;
  TQZTLayoutPanelRead Panel;
  // TABS: the selected child, -1 none.
  Integer ActiveTab = -1;
  // Under a HORZ or VERT parent: the extent along the parent's axis and the
  // coefficient (absent: 0).
  Integer Size = 0;
  double DSize = 0;
  bool IsSpace = false;
  std::vector<TQZTLayoutZone> Zones;
};

// One "site" element, checked.
struct TQZTLayoutSite {
  bool Floating = false;
  UnicodeString Id;         // docked sites
  TRect Bounds;             // floating sites: the form's bounds as stored
  TObject* Site = nullptr;  // a docked site as the ids named it (whole documents)
  bool HasZone = false;
  TQZTLayoutZone Root;
};

// A whole layout document, checked: the sites to load, in document order.
struct TQZTLayout {
  std::vector<TQZTLayoutSite> Sites;
};

// The site streamer: writes one site into a layout document and reads one
// back. A short-lived worker behind the class operations below.
class TSiteStreamer : public TObject {
 public:
  using TRefIdProc = std::function<void(UnicodeString&)>;

  // Appends one "site" element for the site to AParent; a docked site's id
  // is AIds' id of ASiteComponent.
  static IPtr<IQZTXmlElement> Save(IQZTLayoutSiteHost& ASite, TObject* ASiteComponent, const IPtr<IQZTXmlNode>& AParent,
                                   bool APersistFloatSize, IQZTLayoutIds& AIds);
  // Checks one "site" element and resolves its panel ids; changes nothing.
  // AMinFloatSize is the floating form's minimum: smaller stored sizes grow to it.
  static TQZTLayoutSite Read(const IPtr<IQZTXmlElement>& ASiteElement, bool APersistFloatSize, IQZTLayoutIds& AIds,
                             TSize AMinFloatSize = {});
  // Builds the site's tree from a checked site; cannot fail halfway.
  static void Apply(IQZTLayoutSiteHost& ASite, const TQZTLayoutSite& ALayout);
  // Read, then Apply.
  static void Load(IQZTLayoutSiteHost& ASite, const IPtr<IQZTXmlElement>& ASiteElement, bool APersistFloatSize,
                   IQZTLayoutIds& AIds, TSize AMinFloatSize = {});
  // True when the element is a "site"; then whether it is floating and,
  // when docked, its id.
  static bool GetParams(const IPtr<IQZTXmlElement>& AElement, bool& AFloating, UnicodeString& AId);
  // Rewrites the "id" of every PANEL zone below the element's first "zone"
  // child through ARefIdProc. The zones are checked first, so an invalid
  // kind leaves the element as it was.
  static void FixupIds(const IPtr<IQZTXmlElement>& ASiteElement, const TRefIdProc& ARefIdProc);

  // Checks a whole document: its "site" elements in order (docked sites
  // whose id names no site, and floating sites that would hold no panel, are
  // checked and left out). Raises "Invalid layout XML" for a document without
  // a document element, and "Invalid layout XML: ..." for one that places a
  // panel twice.
  static TQZTLayout ReadDocument(const IPtr<IQZTXmlDocument>& ADocument, bool APersistFloatSize, IQZTLayoutIds& AIds,
                                 TSize AMinFloatSize = {});
  // A new, empty layout document ("sitelist", version 1.0, utf-8).
  static IPtr<IQZTXmlDocument> NewDocument();

 private:
  TSiteStreamer() = default;

  IPtr<IQZTXmlElement> WriteSite(TObject* ASiteComponent, const IPtr<IQZTXmlNode>& AParent);
  void WriteZone(TQZTDockZone* AZone, const IPtr<IQZTXmlNode>& AParent);
  TQZTLayoutSite ReadSite(const IPtr<IQZTXmlElement>& AElement);
  void ReadZone(const IPtr<IQZTXmlElement>& AElement, TQZTZoneKind AParentKind, bool AHasParent, Integer ADepth,
                TQZTLayoutZone& AZone);
  void ApplyZone(TQZTDockZone* AZone, const TQZTLayoutZone& ALayout, TQZTDockZone* AParent);
  void CheckFixupZone(const IPtr<IQZTXmlElement>& AElement, Integer ADepth);
  void FixupZone(const IPtr<IQZTXmlElement>& AElement);

  IQZTLayoutSiteHost* FSite = nullptr;
  IQZTLayoutIds* FIds = nullptr;  // nil: ids are checked but not resolved
  TRefIdProc FRefIdProc;
  bool FPersistFloatSize = false;
  TSize FMinFloatSize;
  Integer FZoneCount = 0;
  std::unordered_set<TObject*> FPlaced;  // the clients placed so far
};

// Moves ARect so that at least 8 pixels of it stay inside the work area
// horizontally and its top edge lies between 8 pixels above the work area's
// top and 8 pixels above its bottom; its size never changes.
TRect FitToWorkArea(const TRect& ARect, const TRect& AWorkArea);

// An integer attribute within [ALow, AHigh], nil when absent; one outside
// raises "Invalid layout XML: value out of range: ...", a malformed number the
// XML library's conversion error.
std::optional<Integer> LayoutIntAttr(const IPtr<IQZTXmlElement>& AElement, std::u16string_view AName, Integer ALow,
                                     Integer AHigh);

// The first child element of ANode named AName (case-sensitive), or nil.
IPtr<IQZTXmlElement> FirstChildElement(const IPtr<IQZTXmlNode>& ANode, std::u16string_view AName);

}  // namespace kestrane

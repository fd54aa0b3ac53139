#pragma once
// What the zone tree needs of its site and of its panels, and nothing more.
// The tree, its layout and its painting see the window system only through
// these interfaces: the real site and panel implement them, tests use fakes,
// so trees, rectangles and pixels can be checked without a window.
//
// Clients (the controls being docked or dragged) are opaque objects here.

#include "dockstyles/QZTDckStyleElems.h"
#include "dockstyles/QZTDckStyles.h"

namespace kestrane {

class TQZTDockZone;

// The pictures of a panel's image list, as far as tabs use them.
class TQZTZoneImages {
 public:
  virtual ~TQZTZoneImages() = default;
  virtual Integer Width() = 0;
  virtual Integer Height() = 0;
  virtual Integer Count() = 0;
  virtual void Draw(TCanvas* ACanvas, Integer X, Integer Y, Integer AIndex, bool AEnabled) = 0;
};

// A dock panel as the zone tree sees it.
class IQZTZonePanel {
 public:
  virtual ~IQZTZonePanel() = default;

  // The back link to the zone that shows the panel; written only by the zone.
  virtual TQZTDockZone* Zone() = 0;
  virtual void SetZone(TQZTDockZone* AZone) = 0;

  virtual UnicodeString Caption() = 0;
  virtual bool PanelVisible() = 0;
  virtual TQZTZoneImages* Images() = 0;
  virtual Integer ImageIndex() = 0;
  virtual bool Active() = 0;
  // Hidden by the form designer: painted as an empty zone.
  virtual bool DesignerHidden() = 0;
  virtual bool OnSiteShowing() = 0;

  // Layout: parent the panel window to the site and let it lay itself out.
  virtual void PlaceOnSite() = 0;
  // Inside a layout pass this joins the site's deferred batch; a panel
  // whose bounds do not change queues nothing.
  virtual void SetBounds(const TRect& ARect) = 0;
  virtual void SetOnSiteShowing(bool AValue) = 0;
  virtual void BringToFront() = 0;
  virtual void Activate(bool AShowParentForm) = 0;
  virtual void Show() = 0;
};

// A dock site as its zone tree sees it.
class IQZTZoneSite {
 public:
  virtual ~IQZTZoneSite() = default;

  virtual TRect ClientRect() = 0;
  virtual TQZTDockElems* DockElems() = 0;
  virtual TFont* Font() = 0;
  // A canvas with the site's font, for measuring captions.
  virtual TCanvas* Canvas() = 0;
  virtual bool IsFloating() = 0;
  virtual bool IsDocumentForm() = 0;

  // The manager's switches; a site without a manager answers as if tabbed
  // documents were in use and document tabs scrolled.
  virtual bool HasManager() = 0;
  virtual bool UseTabbedDocs() = 0;
  virtual bool ScrollDocTabs() = 0;
  virtual bool UseSpace() = 0;
  virtual void SetUseSpace(bool AValue) = 0;

  // The site's full layout pass and change event.
  virtual void UpdateLayout(bool AFireChangeEvent, IQZTZonePanel* AActivate) = 0;
  virtual IQZTZonePanel* FindPanelByClient(TObject* AClient) = 0;
  virtual UnicodeString GetControlCaption(TObject* AClient) = 0;
  virtual TQZTZoneImages* GetClientImages(TObject* AClient, Integer& AImageIndex) = 0;
  // The client's width and height, for the drop preview.
  virtual TSize ControlSize(TObject* AClient) = 0;
  // The panel's buttons include a close button.
  virtual bool PanelHasClose(IQZTZonePanel* APanel) = 0;

  // Lets the hot spots and auto-hide sides drop references to a zone.
  virtual void ZoneDestroying(TQZTDockZone* AZone) = 0;
  // The auto-hidden panel currently slid out, if any.
  virtual IQZTZonePanel* ShiftingPanel() = 0;
  virtual void ForgetShiftingPanel() = 0;
  // Closes the slid-out panel, animated.
  virtual void CloseShiftingPanel() = 0;
  virtual void LayoutAutoHideSide(TAlign ASide, const TRect& ARect) = 0;

  // One deferred batch of panel window moves per layout pass.
  virtual void BeginPanelMoves(Integer ACapacity) = 0;
  virtual void EndPanelMoves() = 0;

  virtual bool HasWindow() = 0;
  virtual void Invalidate(const TRect& ARect) = 0;
};

}  // namespace kestrane

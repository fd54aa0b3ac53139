#pragma once
// Splitter sizing: while a splitter of a dock site is dragged, an inverted
// bar follows the mouse over the site; only when the mouse is released are
// the new sizes applied (through the finish procedure the site chose). No
// layout or repaint runs during the drag.

#include <functional>
#include <memory>

#include "platform/vcl/Controls.h"

namespace kestrane {

class TQZTDockSite;

// (ACommit, AData, ADrawRect, AData2)
using TSplitterFinishProc = std::function<void(bool, TObject*, const TRect&, Integer)>;

class TSplitterSizer : public TObject {
 public:
  TSplitterSizer(TQZTDockSite* ASite, TSplitterFinishProc AFinishProc, TObject* AData, Integer AData2,
                 const TRect& ASplitterBounds, const TRect& AArea, bool AIsVert);
  ~TSplitterSizer() override;
  TSplitterSizer(const TSplitterSizer&) = delete;
  TSplitterSizer& operator=(const TSplitterSizer&) = delete;

  // Moves the bar to follow a site client point.
  void Update(TPoint APoint);
  // Erases the bar, releases the capture and calls the finish procedure.
  void Finish(bool ACommit);

  TObject* Data() const { return FData; }
  TRect DrawRect() const { return FDrawRect; }
  bool Inited() const { return FInited; }

 private:
  void DrawBar();

  TQZTDockSite* FSite;
  bool FIsVert;
  TRect FArea;
  TRect FSplitterBounds;
  Integer FSpltrSize;
  TObject* FData;
  Integer FData2;
  TSplitterFinishProc FFinishProc;
  std::unique_ptr<TBrush> FBrush;
  bool FInited = false;
  Integer FXOffset = 0, FYOffset = 0;
  TRect FDrawRect;
};

}  // namespace kestrane

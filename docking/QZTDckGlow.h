#pragma once
// Glow borders of a floating form with the custom frame: four layered
// windows around the form that show the style's glow image (brighter while
// the form is active) and resize the form when grabbed. The top and bottom
// glows own the corners.
//
// Watch for: a glow never activates anything; the resizer holds the mouse
// on a hidden window of its own, so the glow may be repainted or moved
// under the cursor while a resize runs.

#include <memory>

#include "platform/gfx/Graphics.h"
#include "platform/vcl/Controls.h"

namespace kestrane {

class TQZTFloatingForm;

enum TResizeKind : uint8_t { rkLeft, rkTopLeft, rkTop, rkTopRight, rkRight, rkBottomLeft, rkBottom, rkBottomRight };

// Resizes a form by the cursor's movement from a press until the button is released.
class TResizer {
 public:
  TResizer(TQZTFloatingForm* AForm, TResizeKind AKind);
  ~TResizer();
  TResizer(const TResizer&) = delete;
  TResizer& operator=(const TResizer&) = delete;

  TResizeKind Kind() const { return FKind; }
  bool Finished() const { return FFinished; }
  HWND Wnd() const { return FWnd; }
  // The bounds for a cursor movement of AD from the start, kept to at least AMin.
  static TRect Resized(const TRect& AStart, TResizeKind AKind, TPoint AD, TPoint AMin);

 private:
  void WndProc(TMessage& Message);

  TQZTFloatingForm* FForm;
  TResizeKind FKind;
  HWND FWnd = 0;
  TPoint FStartDrag;
  TRect FStartBounds;
  bool FFinished = false;
};

class TGlow : public TCustomControl {
  KESTRANE_CLASS(TGlow, TCustomControl)
  KESTRANE_MESSAGE_MAP()

 public:
  TGlow(TQZTFloatingForm* AForm, TAlign ASide);
  ~TGlow() override;

  TAlign Side() const { return FSide; }
  TRect GlowBounds() const { return FBounds; }
  TBitmap* Bitmap() const { return FBitmap.get(); }
  bool BitmapActive() const { return FBitmapActv; }
  TResizer* Resizer() const { return FResizer.get(); }
  // Places, repaints when needed (or always with AForce), shows or hides.
  using TCustomControl::Update;
  void Update(bool AForce);
  // The glow's rectangle (screen) for the form's bounds and its frame
  // element; empty when the glow image around the form is larger than any
  // surface (the form then has no glows).
  TRect GlowRect() const;
  // The resize kind at a client point.
  TResizeKind KindAt(TPoint APoint) const;
  static TResizeKind KindAt(TAlign ASide, Integer ALength, Integer APos);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override {}
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

  void WMEraseBkgnd(TMessage& Message);
  void WMSetCursor(TMessage& Message);
  void WMMouseActivate(TMessage& Message);

 private:
  void PaintGlow();

  TQZTFloatingForm* FForm;
  TAlign FSide;
  std::unique_ptr<TBitmap> FBitmap;
  bool FBitmapActv = false;
  TRect FBounds;
  std::unique_ptr<TResizer> FResizer;
};

}  // namespace kestrane

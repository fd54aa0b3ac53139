#pragma once
// Docking guides and the drop preview: small top-level layered windows that
// show while a panel is dragged over a site. A guide is painted once per
// Show from a hot spot element of the dock style and then only blended by
// the window system while it fades and slides; it answers which dock area
// lies under a screen point. The preview is a translucent rectangle (colour
// key plus one alpha) showing where the panel would land.
//
// Watch for: both kinds take no mouse input (HTTRANSPARENT), so the drag
// loop finds the site beneath them; a guide still sliding reports no area.

#include "docking/Animator.h"
#include "dockstyles/QZTDckStyleElems.h"
#include "platform/vcl/Controls.h"

namespace kestrane {

class TQZTDockSite;
class TQZTDockZone;

// Areas of each guide kind before trimming.
TQZTActiveAreas HotSpotKindAreas(TQZTHotSpotKind AKind);
// The drop code (TAlign 0..6, document sides 7..10) of each area.
Integer HotSpotAreaAlign(TQZTActiveArea AArea);
// A set of areas from its 16-bit mask (bit n = area n) and back.
TQZTActiveAreas AreasFromMask(Word AMask);
Word AreasToMask(TQZTActiveAreas AAreas);

struct THotSpotState {
  Integer Alpha = 0;
  TRect Bounds;  // screen
};

class THotSpot : public TCustomControl, public TZOrderWindow {
  KESTRANE_CLASS(THotSpot, TCustomControl)
  KESTRANE_MESSAGE_MAP()

 public:
  explicit THotSpot(TComponent* AOwner);
  ~THotSpot() override;

  // ASiteRect and AZoneRect are screen rectangles of the site window and the
  // zone the centre cross acts on.
  void Show(TQZTHotSpotKind AKind, TQZTDockSite* ASite, TQZTDockZone* AZone, TQZTActiveAreas AEnabledAreas,
            const TRect& ASiteRect, const TRect& AZoneRect);
  void Hide();
  void ZoneDestroying(TQZTDockZone* AZone);
  // The zone and drop code of the area under a screen point; false when
  // there is none, while the guide is hidden or still sliding.
  bool GetHotSpotInfo(TPoint APoint, TQZTDockZone*& AZone, Integer& AAlign);

  TQZTHotSpotKind Kind() const { return FKind; }
  TQZTDockSite* Site() const { return FSite; }
  TQZTDockZone* Zone() const { return FZone; }
  TQZTActiveAreas EnabledAreas() const { return FEnabledAreas; }
  TQZTActiveAreas UsedAreas() const { return FUsedAreas; }
  bool BigCross() const { return FBigCross; }
  const TQZTHotSpotLayout& Layout() const { return FLayout; }
  TBitmap* Bitmap() const { return FBitmap.get(); }
  const THotSpotState& State() const { return FState; }
  Integer AnimationId() const { return FAnimationId; }

  HWND ZOrderHandle() const override { return WindowHandle(); }
  TZOrderKind ZOrderKind() const override { return zkHotSpot; }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override {}
  void WMEraseBkgnd(TMessage& Message) { Message.Result = 0; }
  void WMNCHitTest(TMessage& Message) { Message.Result = HTTRANSPARENT; }

 private:
  void PaintBitmap(TQZTHotspotBase* AElem);
  void ChangeState(bool AVisible, const TRect& ARect);
  void AnimationStep(Integer AId);

  TQZTDockSite* FSite = nullptr;
  TQZTHotSpotKind FKind = hsLeft;
  TQZTDockZone* FZone = nullptr;
  TQZTActiveAreas FEnabledAreas;
  TQZTActiveAreas FUsedAreas;
  TQZTHotSpotLayout FLayout{};
  std::unique_ptr<TBitmap> FBitmap;
  Integer FAnimationId = -1;
  THotSpotState FState, FPrevState;
  bool FBigCross = true;
};

struct TDockingRectState {
  bool Accepted = false;
  Integer Alpha = 0;
  TRect Bounds;  // screen
};

class TDockingRect : public TCustomControl, public TZOrderWindow {
  KESTRANE_CLASS(TDockingRect, TCustomControl)
  KESTRANE_MESSAGE_MAP()

 public:
  explicit TDockingRect(TComponent* AOwner);
  ~TDockingRect() override;

  // AFrom (may be nil) is where a preview for a first accepting target grows from.
  void Show(const TRect* AFrom, const TRect& ATo, bool AAnimate, bool AAccepted, TColor ABorderColor, TColor ABackColor,
            bool ATabInRect);
  void Hide();

  bool TabInRect() const { return FTabInRect; }
  TColor BkColor() const { return FBkColor; }
  TColor BrdColor() const { return FBrdColor; }
  const TDockingRectState& State() const { return FState; }
  const TDockingRectState& PrevState() const { return FPrevState; }
  Integer AnimationId() const { return FAnimationId; }

  HWND ZOrderHandle() const override { return WindowHandle(); }
  TZOrderKind ZOrderKind() const override { return zkDockingRect; }
  bool ZOrderAccepted() const override { return FState.Accepted; }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void WMEraseBkgnd(TMessage& Message) { Message.Result = 0; }
  void WMNCHitTest(TMessage& Message) { Message.Result = HTTRANSPARENT; }

 private:
  void ChangeState(bool AVisible, bool AAccepted, const TRect& ATo, const TRect* AFrom);
  void AnimationStep(Integer AId);

  bool FTabInRect = false;
  TColor FBkColor = clWhite;
  TColor FBrdColor = clBlack;
  bool FAnimate = false;
  Integer FAnimationId = -1;
  TDockingRectState FState, FPrevState;
};

}  // namespace kestrane

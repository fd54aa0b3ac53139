#pragma once
// The drag object of a dragged dock panel. It shows the drop preview where
// the panel would land (the site under the cursor fills in the target
// through DockOver) and, outside any target, keeps a rectangle of the
// panel's floating size under the cursor, held by its caption strip.
//
// Watch for: the set-up runs once, when the drag gets under way and not on
// the press's first wobble; the preview counts as accepted only when the
// drag loop and the site's target search both accepted.

#include <memory>

#include "docking/QZTDckGuides.h"
#include "platform/vcl/DragDock.h"

namespace kestrane {

class TQZTDockSite;

// What the drag object needs of floating forms in drag-content mode; the
// floating forms' unit fills these in (unset: no form moves with the cursor).
struct TQZTDragFormHooks {
  // A new floating form of AControl's floating class at ABounds, with the
  // control docked in it and activated; nil when the class is no floating form.
  TCustomForm* (*MakeForm)(TControl* AControl, const TRect& ABounds) = nullptr;
  void (*SetDraggingMode)(TCustomForm* AForm, bool ADragging, bool AAccepted) = nullptr;
  // Where the caption drag of a floating form began (screen); false: unknown.
  bool (*DragStart)(TCustomForm* AForm, TPoint& APoint) = nullptr;
};
TQZTDragFormHooks& DragFormHooks();

class TQZTDragObject : public TDragDockObjectEx {
  KESTRANE_CLASS(TQZTDragObject, TDragDockObjectEx)

 public:
  explicit TQZTDragObject(TControl* AControl);
  ~TQZTDragObject() override;

  TCursor GetDragCursor(bool Accepted, Integer X, Integer Y) override;
  void WndProc(TMessage& Message) override;
  void EndDrag(TObject* Target, Integer X, Integer Y) override;
  void AdjustDockRect(const TRect& ARect) override;
  void DrawDragDockImage() override;
  void EraseDragDockImage() override {}

  bool TabInRect() const { return FTabInRect; }
  void SetTabInRect(bool AValue) { FTabInRect = AValue; }
  bool DragContent() const { return FDragContent; }
  void SetDragContent(bool AValue) { FDragContent = AValue; }
  bool AnimateRect() const { return FAnimateRect; }
  void SetAnimateRect(bool AValue) { FAnimateRect = AValue; }
  TColor BackColor() const { return FBackColor; }
  void SetBackColor(TColor AValue) { FBackColor = AValue; }
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor AValue) { FBorderColor = AValue; }
  // Set by the site under the cursor: whether it found a drop target.
  bool AcceptedExt() const { return FAcceptedExt; }
  void SetAcceptedExt(bool AValue) { FAcceptedExt = AValue; }
  bool Accepted() const { return FAccepted; }
  bool Inited() const { return FInited; }
  Integer XOffset() const { return FXOffset; }
  Integer YOffset() const { return FYOffset; }
  TDockingRect* DockingRect() const { return FDockingRect.get(); }
  // The form that moves with the cursor in drag-content mode (nil: none).
  TCustomForm* DragForm() const { return FDragForm; }

  // The dragged control's host when that is a dock site.
  TQZTDockSite* GetSourceSite() const;
  // Runs once per drag, from the first AdjustDockRect (the drag loop's first
  // step past the threshold, DockRect then at the floating place under the
  // cursor): the cursor's offset inside the dragged rectangle and its size.
  // False: making the drag form ended the drag and this object is gone.
  bool Init();
  void MoveDragForm(TPoint APoint);

 private:
  std::unique_ptr<TDockingRect> FDockingRect;
  bool FAccepted = false;
  bool FAcceptedExt = false;
  bool FInited = false;
  Integer FXOffset = 0, FYOffset = 0;
  Integer FRWidth = 0, FRHeight = 0;
  bool FTabInRect = false;
  TCustomForm* FDragForm = nullptr;
  bool FDragContent = true;
  bool FAnimateRect = false;
  TColor FBorderColor = TColor(0xFFFFFF);
  TColor FBackColor = TColor(0x00DF9D84);
};

}  // namespace kestrane

#pragma once
// Standard controls: the scroll bar, and the list box and memo, which show a
// vertical scroll bar of their own when their content is taller than they are.
//
// Colours are asked of the active theme (StyleServices) at paint time, so a
// theme switch only needs a repaint.

#include <memory>
#include <vector>

#include "platform/gfx/Graphics.h"
#include "platform/rtl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/TextMeasure.h"

namespace kestrane {

// Edit-control messages: LParam points to a TRect in client coordinates.
constexpr UINT EM_GETRECT = 0x00B2;
constexpr UINT EM_SETRECT = 0x00B3;

enum TScrollBarKind : uint8_t { sbHorizontal, sbVertical };
KESTRANE_ENUM_INFO(TScrollBarKind, sbHorizontal, sbVertical)
enum TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };
KESTRANE_ENUM_INFO(TScrollStyle, ssNone, ssHorizontal, ssVertical, ssBoth)
enum TScrollCode : uint8_t {
  scLineUp,
  scLineDown,
  scPageUp,
  scPageDown,
  scPosition,
  scTrack,
  scTop,
  scBottom,
  scEndScroll
};

using TScrollEvent = std::function<void(TObject* Sender, TScrollCode ScrollCode, Integer& ScrollPos)>;

// ---------------------------------------------------------------------------
// TScrollBar

class TScrollBar : public TCustomControl {
  KESTRANE_CLASS(TScrollBar, TCustomControl)
  KESTRANE_MESSAGE_MAP()

 public:
  explicit TScrollBar(TComponent* AOwner);

  TScrollBarKind Kind() const { return FKind; }
  void SetKind(TScrollBarKind AValue);
  Integer Min() const { return FMin; }
  Integer Max() const { return FMax; }
  Integer Position() const { return FPosition; }
  Integer PageSize() const { return FPageSize; }
  void SetMin(Integer AValue) { SetParams(FPosition, AValue, FMax); }
  void SetMax(Integer AValue) { SetParams(FPosition, FMin, AValue); }
  // Kept inside Min .. Max - PageSize + 1 (Min .. Max without a page).
  void SetPosition(Integer AValue) { SetParams(AValue, FMin, FMax); }
  void SetPageSize(Integer AValue);
  // Max below Min is taken as Min.
  void SetParams(Integer APosition, Integer AMin, Integer AMax);
  Integer SmallChange() const { return FSmallChange; }
  void SetSmallChange(Integer AValue) { FSmallChange = AValue; }
  Integer LargeChange() const { return FLargeChange; }
  void SetLargeChange(Integer AValue) { FLargeChange = AValue; }
  // Highest position the thumb can take.
  Integer MaxPosition() const;

  // After every change of Position by the user or by code.
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent AValue) { FOnChange = std::move(AValue); }
  // Before the user's move is applied; the handler may change the position.
  const TScrollEvent& OnScroll() const { return FOnScroll; }
  void SetOnScroll(TScrollEvent AValue) { FOnScroll = std::move(AValue); }

  // Geometry (client coordinates): the two arrow buttons and the thumb.
  TRect ButtonRect(bool ASecond) const;
  TRect ThumbRect() const;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void WMTimer(TMessage& Message);

 private:
  Integer ButtonSize() const;
  // The arrow or track step under the point (false over the thumb).
  bool StepAt(const TPoint& APoint, TScrollCode& ACode, Integer& APos) const;
  Integer TrackLength() const;
  Integer ThumbLength() const;
  void UserScroll(TScrollCode ACode, Integer APos);

  TScrollBarKind FKind = sbHorizontal;
  Integer FMin = 0, FMax = 100, FPosition = 0, FPageSize = 0;
  Integer FSmallChange = 1, FLargeChange = 1;
  bool FDragging = false;
  Integer FDragOffset = 0;
  bool FRepeating = false;
  TPoint FRepeatPoint;
  TNotifyEvent FOnChange;
  TScrollEvent FOnScroll;
};

// ---------------------------------------------------------------------------
// A control with a border and a vertical scroll bar of its own over rows of
// content. Descendants say how many rows there are and how many fit.

class TCustomScrollView : public TCustomControl {
  KESTRANE_CLASS(TCustomScrollView, TCustomControl)
  KESTRANE_MESSAGE_MAP()

 public:
  explicit TCustomScrollView(TComponent* AOwner);

  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle AValue);
  // ssVertical/ssBoth: the vertical bar shows while the content does not fit.
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle AValue);
  // The built-in vertical scroll bar (hidden while not needed).
  TScrollBar* VertScrollBar() const { return FVertBar; }
  // Client area without the border and the scroll bar.
  TRect ContentRect() const;

 protected:
  void AdjustClientRect(TRect& ARect) override;
  void Paint() override;
  void Resize() override;
  // Draws the content inside ContentRect (the canvas is clipped to it by the caller's care).
  virtual void PaintContent() {}
  // The bar's range: AMax is the last row, APage how many fit; APos is the top row.
  void SetVertRange(Integer APos, Integer AMax, Integer APage);
  // The bar moved: the view follows.
  virtual void VertScrolled(Integer APos) { (void)APos; }
  // Rows to move for one wheel notch.
  virtual Integer WheelRows() const { return 3; }
  void WMMouseWheel(TMessage& Message);
  TColor ContentColor() const;
  TColor ContentTextColor() const;

 private:
  TBorderStyle FBorderStyle = bsSingle;
  TScrollStyle FScrollBars = ssVertical;
  TScrollBar* FVertBar = nullptr;
};

// ---------------------------------------------------------------------------
// TListBox

class TListBox : public TCustomScrollView {
  KESTRANE_CLASS(TListBox, TCustomScrollView)

 public:
  explicit TListBox(TComponent* AOwner);
  ~TListBox() override;

  TStrings* Items() const { return FItems.get(); }
  void SetItems(TStrings* AValue) { FItems->Assign(AValue); }
  Integer Count() const { return FItems->Count(); }
  // -1: none; a value out of range selects nothing.
  Integer ItemIndex() const { return FItemIndex; }
  void SetItemIndex(Integer AValue);
  Integer TopIndex() const { return FTopIndex; }
  void SetTopIndex(Integer AValue);
  // 0: from the font.
  Integer ItemHeight() const;
  void SetItemHeight(Integer AValue);
  // The item at a client point, or -1.
  Integer ItemAtPos(const TPoint& APos, bool AExisting = true) const;
  TRect ItemRect(Integer AIndex) const;
  void Clear() { FItems->Clear(); }

 protected:
  void PaintContent() override;
  void VertScrolled(Integer APos) override;
  void Resize() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;

 private:
  void ItemsChanged();
  void UpdateScroll();
  Integer VisibleRows() const;
  void MakeVisible(Integer AIndex);
  void SelectByUser(Integer AIndex);

  std::unique_ptr<TStringList> FItems;
  Integer FItemIndex = -1;
  Integer FTopIndex = 0;
  Integer FItemHeight = 0;
};

// ---------------------------------------------------------------------------
// TMemo: multi-line plain text editor without word wrap. Positions count a
// line break as two characters (CR LF), as Text has it. No scroll bar unless
// ScrollBars asks for one.

class TMemo : public TCustomScrollView {
  KESTRANE_CLASS(TMemo, TCustomScrollView)
  KESTRANE_MESSAGE_MAP()

 public:
  explicit TMemo(TComponent* AOwner);
  ~TMemo() override;

  TStrings* Lines() const { return FLines.get(); }
  void SetLines(TStrings* AValue) { FLines->Assign(AValue); }
  UnicodeString Text() const { return FLines->Text(); }
  void SetText(const UnicodeString& AValue) { FLines->SetText(AValue); }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool AValue) { FReadOnly = AValue; }
  bool WordWrap() const { return false; }

  Integer SelStart() const;
  void SetSelStart(Integer AValue);
  Integer SelLength() const;
  void SetSelLength(Integer AValue);
  UnicodeString SelText() const;
  // Replaces the selection (also when read-only: code may edit).
  void SetSelText(const UnicodeString& AValue);
  void SelectAll();
  // Caret position: line and column.
  TPoint CaretPos() const { return {FCaretCol, FCaretLine}; }
  void SetCaretPos(const TPoint& AValue);
  Integer TopLine() const { return FTopLine; }
  void SetTopLine(Integer AValue);
  Integer LineHeight() const;
  // The position (line, column) nearest to a client point.
  TPoint PosFromPoint(const TPoint& APoint) const;

  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent AValue) { FOnChange = std::move(AValue); }

 protected:
  void PaintContent() override;
  void VertScrolled(Integer APos) override;
  void Resize() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(WideChar& Key) override;
  void WMSetFocus(TMessage& Message);
  void WMKillFocus(TMessage& Message);

 private:
  struct TPos {
    Integer Line = 0, Col = 0;
  };
  static bool Before(TPos A, TPos B) { return A.Line < B.Line || (A.Line == B.Line && A.Col < B.Col); }
  TPos Caret() const { return {FCaretLine, FCaretCol}; }
  TPos Anchor() const { return {FAnchorLine, FAnchorCol}; }
  TPos SelFrom() const { return Before(Anchor(), Caret()) ? Anchor() : Caret(); }
  TPos SelTo() const { return Before(Anchor(), Caret()) ? Caret() : Anchor(); }
  Integer OffsetOf(TPos APos) const;
  TPos PosOf(Integer AOffset) const;
  Integer LineLength(Integer ALine) const;
  void MoveCaret(TPos APos, bool AExtend);
  void DeleteRange(TPos AFrom, TPos ATo);
  void InsertText(const UnicodeString& AText);
  void EditChanged();
  void LinesChanged();
  void UpdateScroll();
  Integer VisibleLines() const;
  void MakeCaretVisible();
  Integer ColumnX(Integer ALine, Integer ACol) const;
  Integer ColumnAtX(Integer ALine, Integer AX) const;

  std::unique_ptr<TStringList> FLines;
  mutable TTextMeasure FMeasure;
  bool FReadOnly = false;
  bool FEditing = false;
  bool FSelecting = false;
  Integer FCaretLine = 0, FCaretCol = 0;
  Integer FAnchorLine = 0, FAnchorCol = 0;
  Integer FTopLine = 0;
  Integer FScrollX = 0;
  Integer FPreferredX = -1;
  TNotifyEvent FOnChange;
};

}  // namespace kestrane

/*
 * Implements a self-drawn scroll bar, a scroll view base with a border and an optional vertical
 * bar, and on top of it a list box and a plain-text memo. TScrollBar keeps Min, Max, PageSize and
 * Position and derives button, track and thumb geometry from them. It turns clicks, a repeat timer
 * and thumb drags into UserScroll, which fires OnScroll and then sets the position. A position
 * change fires OnChange, which the scroll view passes on to VertScrolled. The list box and the
 * memo keep their text in string lists that call back on each change; each control then clamps its
 * top row in UpdateScroll and passes the range to SetVertRange.
 */
#include "platform/vcl/StdCtrls.h"

#include <algorithm>

#include "platform/rtl/Text.h"
#include "platform/vcl/Themes.h"

namespace kestrane {

namespace {

// System colours are resolved through the style services, so the active style decides the colour
// that is actually painted.
TColor Sys(TColor AColor) { return StyleServices()->GetSystemColor(AColor); }

}  // namespace

// ---------------------------------------------------------------------------
// TScrollBar

TScrollBar::TScrollBar(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = {csCaptureMouse, csOpaque, csDoubleClicks};
  // The default size is a horizontal bar 121 wide and 17 high.
  SetBounds(0, 0, 121, 17);
}

void TScrollBar::SetKind(TScrollBarKind AValue) {
  if (FKind == AValue) return;
  FKind = AValue;
  // Width and height are swapped, so a 121x17 horizontal bar becomes a 17x121 vertical one at the
  // same place.
  SetBounds(FLeft, FTop, FHeight, FWidth);
  Invalidate();
}

// With a page, the last position shows the final page: Min 0, Max 99 and page 10 give 90. The
// result is never below Min.
Integer TScrollBar::MaxPosition() const { return FPageSize > 0 ? std::max(FMin, FMax - FPageSize + 1) : FMax; }

void TScrollBar::SetPageSize(Integer AValue) {
  // A negative page becomes 0, which means no page.
  AValue = std::max(0, AValue);
  if (FPageSize == AValue) return;
  FPageSize = AValue;
  // The position is clamped again against the new largest position.
  SetParams(FPosition, FMin, FMax);
  Invalidate();
}

void TScrollBar::SetParams(Integer APosition, Integer AMin, Integer AMax) {
  // An inverted range collapses onto Min.
  if (AMax < AMin) AMax = AMin;
  bool rangeChanged = AMin != FMin || AMax != FMax;
  FMin = AMin;
  FMax = AMax;
  Integer pos = std::clamp(APosition, FMin, MaxPosition());
  bool posChanged = pos != FPosition;
  FPosition = pos;
  if (rangeChanged || posChanged) Invalidate();
  // OnChange fires only when the position really changes, and only after the repaint is requested.
  if (posChanged && FOnChange) FOnChange(this);
}

Integer TScrollBar::ButtonSize() const {
  Integer thick = FKind == sbVertical ? FWidth : FHeight;
  Integer len = FKind == sbVertical ? FHeight : FWidth;
  // Buttons are square but at most half the length, so both always fit: 121x17 gives 17, while
  // 30x17 gives 15.
  return std::min(thick, len / 2);
}

Integer TScrollBar::TrackLength() const {
  Integer len = FKind == sbVertical ? FHeight : FWidth;
  return std::max(0, len - 2 * ButtonSize());
}

Integer TScrollBar::ThumbLength() const {
  Integer track = TrackLength();
  Integer thick = FKind == sbVertical ? FWidth : FHeight;
  Integer range = FMax - FMin + 1;
  // The thumb is scaled by page over range, computed in 64 bits: track 87, page 10 and range 100
  // give 8. Without a page it is as long as the bar is thick. It is at least 8 pixels and never
  // longer than the track.
  Integer len = FPageSize > 0 ? Integer(int64_t(track) * std::min(FPageSize, range) / range) : thick;
  return std::min(track, std::max(len, 8));
}

TRect TScrollBar::ButtonRect(bool ASecond) const {
  Integer b = ButtonSize();
  if (FKind == sbVertical) return ASecond ? TRect{0, FHeight - b, FWidth, FHeight} : TRect{0, 0, FWidth, b};
  return ASecond ? TRect{FWidth - b, 0, FWidth, FHeight} : TRect{0, 0, b, FHeight};
}

TRect TScrollBar::ThumbRect() const {
  Integer free = TrackLength() - ThumbLength();
  Integer span = MaxPosition() - FMin;
  // The thumb is placed by the share of the position within the range: free 70, span 90 and
  // position 45 put it 35 pixels after the first button.
  Integer at = ButtonSize() + (span > 0 ? Integer(int64_t(free) * (FPosition - FMin) / span) : 0);
  if (FKind == sbVertical) return {0, at, FWidth, at + ThumbLength()};
  return {at, 0, at + ThumbLength(), FHeight};
}

void TScrollBar::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(Sys(clBtnFace));
  c->FillRect(ClientRect());
  c->Brush()->SetColor(Sys(clBtnHighlight));
  c->Pen()->SetColor(Sys(clBtnShadow));
  // Both buttons are framed the same way, and only their arrows differ.
  for (bool second : {false, true}) {
    TRect b = ButtonRect(second);
    c->Brush()->SetColor(Sys(clBtnFace));
    c->Rectangle(b);
    // A small triangle pointing away from the track.
    Integer cx = (b.Left + b.Right) / 2, cy = (b.Top + b.Bottom) / 2;
    c->Pen()->SetColor(Sys(clBtnText));
    for (Integer i = 0; i < 4; ++i) {
      // Row i is 2i+1 pixels wide. The first button puts its narrowest row first so it points up
      // or left; the second reverses the rows so it points down or right.
      Integer d = second ? 3 - i : i;
      if (FKind == sbVertical) {
        c->MoveTo(cx - i, cy - 2 + d);
        c->LineTo(cx + i + 1, cy - 2 + d);
      } else {
        c->MoveTo(cx - 2 + d, cy - i);
        c->LineTo(cx - 2 + d, cy + i + 1);
      }
    }
    c->Pen()->SetColor(Sys(clBtnShadow));
  }
  // The thumb is drawn only when the track has room, the range is not empty and the bar is
  // enabled, and it is inset 2 pixels across the bar.
  if (TrackLength() > 0 && FMax > FMin && FEnabled) {
    c->Brush()->SetColor(Sys(clBtnShadow));
    TRect t = ThumbRect();
    c->FillRect(FKind == sbVertical ? TRect{t.Left + 2, t.Top, t.Right - 2, t.Bottom}
                                    : TRect{t.Left, t.Top + 2, t.Right, t.Bottom - 2});
  }
}

void TScrollBar::UserScroll(TScrollCode ACode, Integer APos) {
  // The position is clamped before OnScroll, so the handler sees the value that SetPosition will
  // get.
  APos = std::clamp(APos, FMin, MaxPosition());
  if (FOnScroll) FOnScroll(this, ACode, APos);
  SetPosition(APos);
}

KESTRANE_MESSAGE_HANDLERS(TScrollBar, MsgHandler(WM_TIMER, &TScrollBar::WMTimer))

namespace {
constexpr UINT_PTR kRepeatTimer = 1;
// The first repeat comes after 400 ms, then one every 50 ms.
constexpr UINT kRepeatDelay = 400, kRepeatInterval = 50;
}  // namespace

// Reports the step for a point: a line step on the buttons and a page step on the track. The page
// is PageSize, or LargeChange when there is no page. On the thumb it returns false, which means a
// drag.
bool TScrollBar::StepAt(const TPoint& APoint, TScrollCode& ACode, Integer& APos) const {
  Integer along = FKind == sbVertical ? APoint.Y : APoint.X;
  TRect thumb = ThumbRect();
  Integer page = FPageSize > 0 ? FPageSize : FLargeChange;
  if (ButtonRect(false).Contains(APoint)) {
    ACode = scLineUp;
    APos = FPosition - FSmallChange;
  } else if (ButtonRect(true).Contains(APoint)) {
    ACode = scLineDown;
    APos = FPosition + FSmallChange;
  } else if (thumb.Contains(APoint)) {
    return false;
  } else if (along < (FKind == sbVertical ? thumb.Top : thumb.Left)) {
    ACode = scPageUp;
    APos = FPosition - page;
  } else {
    ACode = scPageDown;
    APos = FPosition + page;
  }
  return true;
}

void TScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != TMouseButton::mbLeft) return;
  TPoint p{X, Y};
  TScrollCode code;
  Integer pos;
  if (StepAt(p, code, pos)) {
    UserScroll(code, pos);
    // Held down, the step repeats.
    FRepeating = true;
    FRepeatPoint = p;
    // The repeat timer needs a window handle; without one the click steps only once.
    if (HandleAllocated()) SetTimer(FHandle, kRepeatTimer, kRepeatDelay);
    return;
  }
  TRect thumb = ThumbRect();
  FDragging = true;
  // The drag offset remembers where in the thumb the mouse grabbed it, so the thumb does not jump
  // under the pointer.
  FDragOffset = (FKind == sbVertical ? Y - thumb.Top : X - thumb.Left);
}

void TScrollBar::WMTimer(TMessage& Message) {
  // Other timers go to the inherited handling.
  if (Message.WParam != kRepeatTimer) {
    Inherited(TScrollBar::StaticClass(), Message);
    return;
  }
  TScrollCode code;
  Integer pos;
  // A page step stops once the thumb reaches the mouse.
  if (FRepeating && StepAt(FRepeatPoint, code, pos) && pos != FPosition) {
    UserScroll(code, pos);
    SetTimer(FHandle, kRepeatTimer, kRepeatInterval);
  } else {
    KillTimer(FHandle, kRepeatTimer);
  }
}

void TScrollBar::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  // The repeat point follows the mouse, so a page repeat stops at the thumb's new location.
  if (FRepeating) FRepeatPoint = {X, Y};
  if (!FDragging) return;
  // along is where the thumb's leading edge would be, measured from the end of the first button.
  Integer along = (FKind == sbVertical ? Y : X) - FDragOffset - ButtonSize();
  Integer free = TrackLength() - ThumbLength();
  Integer span = MaxPosition() - FMin;
  // Maps the edge back to a position, rounded to nearest: along 35, span 90 and free 70 give
  // (3150+35)/70 = 45 above Min.
  Integer pos = free > 0 ? FMin + Integer((int64_t(along) * span + free / 2) / free) : FMin;
  UserScroll(scTrack, pos);
}

void TScrollBar::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (FRepeating && Button == TMouseButton::mbLeft) {
    FRepeating = false;
    if (HandleAllocated()) KillTimer(FHandle, kRepeatTimer);
  }
  if (FDragging && Button == TMouseButton::mbLeft) {
    FDragging = false;
    Integer pos = FPosition;
    // Ending a drag reports scEndScroll with the current position.
    if (FOnScroll) FOnScroll(this, scEndScroll, pos);
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

// ---------------------------------------------------------------------------
// TCustomScrollView

KESTRANE_MESSAGE_HANDLERS(TCustomScrollView, MsgHandler(WM_MOUSEWHEEL, &TCustomScrollView::WMMouseWheel))

TCustomScrollView::TCustomScrollView(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = {csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
  FParentColor = false;
  FColor = clWindow;
  FVertBar = new TScrollBar(this);
  FVertBar->SetKind(sbVertical);
  FVertBar->SetWidth(17);
  FVertBar->SetAlign(alRight);
  FVertBar->SetVisible(false);
  // The bar is 17 wide, docked right and hidden until SetVertRange asks for it. Its position
  // changes reach the subclass through VertScrolled.
  FVertBar->SetOnChange([this](TObject*) { VertScrolled(FVertBar->Position()); });
  FVertBar->SetParent(this);
}

void TCustomScrollView::SetBorderStyle(TBorderStyle AValue) {
  if (FBorderStyle == AValue) return;
  FBorderStyle = AValue;
  Realign();
  Resize();
  Invalidate();
}

void TCustomScrollView::SetScrollBars(TScrollStyle AValue) {
  if (FScrollBars == AValue) return;
  FScrollBars = AValue;
  // Styles without a vertical bar hide it at once; showing it waits for the next SetVertRange.
  if (AValue != ssVertical && AValue != ssBoth) FVertBar->SetVisible(false);
  Resize();
}

void TCustomScrollView::AdjustClientRect(TRect& ARect) {
  // The border takes one pixel on each side of the client area for aligned children, so the bar
  // docks inside the frame.
  if (FBorderStyle != bsNone) ARect = {ARect.Left + 1, ARect.Top + 1, ARect.Right - 1, ARect.Bottom - 1};
}

TRect TCustomScrollView::ContentRect() const {
  TRect r = ClientRect();
  // The content is the client area minus the border and minus a visible bar, and its width and
  // height never go below zero.
  if (FBorderStyle != bsNone) r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
  if (FVertBar->Visible()) r.Right -= FVertBar->Width();
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  return r;
}

TColor TCustomScrollView::ContentColor() const { return Sys(FColor); }
TColor TCustomScrollView::ContentTextColor() const { return Sys(FFont->Color()); }

void TCustomScrollView::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(ContentColor());
  c->FillRect(ClientRect());
  if (FBorderStyle != bsNone) {
    c->Brush()->SetColor(Sys(clBtnShadow));
    c->FrameRect(ClientRect());
  }
  c->Font()->Assign(FFont.get());
  c->Font()->SetColor(ContentTextColor());
  c->Brush()->SetColor(ContentColor());
  PaintContent();
}

void TCustomScrollView::Resize() { TCustomControl::Resize(); }

void TCustomScrollView::SetVertRange(Integer APos, Integer AMax, Integer APage) {
  // The bar shows only when the style allows it and there are more rows than fit. For example, 10
  // items with 10 rows give AMax 9, which is below the page, so there is no bar; 11 items show it.
  bool want = (FScrollBars == ssVertical || FScrollBars == ssBoth) && AMax >= APage && APage >= 0 && AMax > 0;
  FVertBar->SetSmallChange(1);
  // The page is at least 1.
  FVertBar->SetPageSize(std::max(1, APage));
  // SetParams can fire OnChange and so VertScrolled before the visibility is updated.
  FVertBar->SetParams(APos, 0, std::max(0, AMax));
  if (FVertBar->Visible() != want) {
    FVertBar->SetVisible(want);
    Invalidate();
  }
}

void TCustomScrollView::WMMouseWheel(TMessage& Message) {
  // Each 120 units is one notch, and partial deltas below 120 are dropped. A positive delta
  // scrolls up by WheelRows per notch. The message is always marked handled.
  Integer notches = GET_WHEEL_DELTA_WPARAM(Message.WParam) / 120;
  if (notches != 0 && FVertBar->Visible()) FVertBar->SetPosition(FVertBar->Position() - notches * WheelRows());
  Message.Result = 1;
}

// ---------------------------------------------------------------------------
// TListBox

namespace {
// A string list that tells its control about every change.
class TNotifyingStrings : public TStringList {
 public:
  explicit TNotifyingStrings(std::function<void()> AChanged) : FChanged(std::move(AChanged)) {}

 protected:
  void Changed() override {
    TStringList::Changed();
    // While an update is open (UpdateCount above zero), the control is not called back.
    if (UpdateCount() == 0 && FChanged) FChanged();
  }

 private:
  std::function<void()> FChanged;
};
}  // namespace

TListBox::TListBox(TComponent* AOwner) : TCustomScrollView(AOwner) {
  FItems = std::make_unique<TNotifyingStrings>([this] { ItemsChanged(); });
  SetBounds(0, 0, 121, 97);
}

TListBox::~TListBox() = default;

// An item height of 0 means the font's line height.
Integer TListBox::ItemHeight() const { return FItemHeight > 0 ? FItemHeight : FontLineHeight(FFont.get()); }

void TListBox::SetItemHeight(Integer AValue) {
  FItemHeight = std::max(0, AValue);
  UpdateScroll();
  Invalidate();
}

// There is always at least one row, even when the content is shorter than one item.
Integer TListBox::VisibleRows() const { return std::max(1, ContentRect().Height() / std::max(1, ItemHeight())); }

void TListBox::ItemsChanged() {
  // A selection past the new end of the list is cleared.
  if (FItemIndex >= Count()) FItemIndex = -1;
  UpdateScroll();
  Invalidate();
}

void TListBox::UpdateScroll() {
  Integer rows = VisibleRows();
  // The top is clamped so the last page is full: 20 items and 8 rows keep the top at 12 or less.
  FTopIndex = std::clamp(FTopIndex, 0, std::max(0, Count() - rows));
  SetVertRange(FTopIndex, Count() - 1, rows);
  // Showing the bar narrows the content but never changes the row count.
}

void TListBox::Resize() {
  TCustomScrollView::Resize();
  UpdateScroll();
}

void TListBox::VertScrolled(Integer APos) {
  // This is called from the bar's OnChange; an unchanged top skips the repaint.
  if (APos == FTopIndex) return;
  FTopIndex = APos;
  Invalidate();
}

void TListBox::SetTopIndex(Integer AValue) {
  FTopIndex = AValue;
  UpdateScroll();
  Invalidate();
}

void TListBox::MakeVisible(Integer AIndex) {
  if (AIndex < 0) return;
  Integer rows = VisibleRows();
  // Scrolls as little as needed: top 0, 8 rows and index 10 give top 3.
  if (AIndex < FTopIndex)
    SetTopIndex(AIndex);
  else if (AIndex >= FTopIndex + rows)
    SetTopIndex(AIndex - rows + 1);
}

void TListBox::SetItemIndex(Integer AValue) {
  // Any index out of range clears the selection.
  if (AValue < 0 || AValue >= Count()) AValue = -1;
  if (AValue == FItemIndex) return;
  FItemIndex = AValue;
  MakeVisible(AValue);
  Invalidate();
}

TRect TListBox::ItemRect(Integer AIndex) const {
  TRect c = ContentRect();
  Integer top = c.Top + (AIndex - FTopIndex) * ItemHeight();
  return {c.Left, top, c.Right, top + ItemHeight()};
}

Integer TListBox::ItemAtPos(const TPoint& APos, bool AExisting) const {
  TRect c = ContentRect();
  if (!c.Contains(APos)) return -1;
  Integer i = FTopIndex + (APos.Y - c.Top) / std::max(1, ItemHeight());
  // Below the last item, -1 is returned when AExisting is set; otherwise Count, which is the slot
  // after the end.
  if (i >= Count()) return AExisting ? -1 : Count();
  return i;
}

void TListBox::PaintContent() {
  TCanvas* c = Canvas();
  TRect content = ContentRect();
  // One extra row covers a partly visible last row.
  Integer rows = VisibleRows() + 1;
  for (Integer i = FTopIndex; i < Count() && i < FTopIndex + rows; ++i) {
    TRect r = Intersect(ItemRect(i), content);
    // Painting stops at the first row that lies wholly outside the content.
    if (r.IsEmpty()) break;
    bool sel = i == FItemIndex;
    c->Brush()->SetColor(sel ? Sys(clHighlight) : ContentColor());
    c->Font()->SetColor(sel ? Sys(clHighlightText) : ContentTextColor());
    // Text is drawn at the unclipped item top, so a partly visible row keeps its place.
    c->TextRect(r, r.Left + 2, ItemRect(i).Top, FItems->Strings(i));
  }
}

void TListBox::SelectByUser(Integer AIndex) {
  // Click fires only for a valid index.
  if (AIndex < 0 || AIndex >= Count()) return;
  SetItemIndex(AIndex);
  Click();
}

void TListBox::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (CanFocus() && !Focused()) SetFocus();
  if (Button == TMouseButton::mbLeft) {
    Integer i = ItemAtPos({X, Y});
    // A mouse selection goes through SetItemIndex, so Click is not called here.
    if (i >= 0) SetItemIndex(i);
  }
  TCustomScrollView::MouseDown(Button, Shift, X, Y);
}

void TListBox::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomScrollView::KeyDown(Key, Shift);
  Integer rows = VisibleRows();
  // -2 marks no key; other keys return without consuming Key.
  Integer to = -2;
  switch (Key) {
    case VK_UP:
      // With no selection (-1), Up and Down both go to item 0. In an empty list, Down gives -1 and
      // nothing happens, and Home gives 0, which SelectByUser rejects.
      to = std::max(0, FItemIndex - 1);
      break;
    case VK_DOWN:
      to = std::min(Count() - 1, FItemIndex + 1);
      break;
    case VK_PRIOR:
      // Page keys move rows-1 items, so one item stays in view.
      to = std::max(0, FItemIndex - rows + 1);
      break;
    case VK_NEXT:
      to = std::min(Count() - 1, std::max(0, FItemIndex) + rows - 1);
      break;
    case VK_HOME:
      to = 0;
      break;
    case VK_END:
      to = Count() - 1;
      break;
    default:
      return;
  }
  // Navigation keys are consumed even when the selection does not move.
  Key = 0;
  if (to != FItemIndex) SelectByUser(to);
}

// ---------------------------------------------------------------------------
// TMemo

KESTRANE_MESSAGE_HANDLERS(TMemo, MsgHandler(WM_SETFOCUS, &TMemo::WMSetFocus),
                          MsgHandler(WM_KILLFOCUS, &TMemo::WMKillFocus))

TMemo::TMemo(TComponent* AOwner) : TCustomScrollView(AOwner) {
  FLines = std::make_unique<TNotifyingStrings>([this] { LinesChanged(); });
  FCursor = crIBeam;
  // Lines report to LinesChanged. The memo shows an I-beam cursor and starts with no scroll bars.
  SetScrollBars(ssNone);
  SetBounds(0, 0, 185, 89);
}

TMemo::~TMemo() = default;

void TMemo::WMSetFocus(TMessage& Message) {
  // Repainting on focus changes shows or hides the caret, which PaintContent draws only when
  // focused.
  Invalidate();
  Inherited(TMemo::StaticClass(), Message);
}

void TMemo::WMKillFocus(TMessage& Message) {
  Invalidate();
  Inherited(TMemo::StaticClass(), Message);
}

Integer TMemo::LineHeight() const { return FontLineHeight(FFont.get()); }
Integer TMemo::VisibleLines() const { return std::max(1, ContentRect().Height() / std::max(1, LineHeight())); }

Integer TMemo::LineLength(Integer ALine) const {
  // A line past the end has length 0.
  return ALine < FLines->Count() ? Integer(FLines->Strings(ALine).size()) : 0;
}

Integer TMemo::OffsetOf(TPos APos) const {
  Integer off = 0;
  // Each line break counts as two characters: in the lines "ab" and "cde", position {1, 2} is
  // 2+2+2 = 6.
  for (Integer i = 0; i < APos.Line && i < FLines->Count(); ++i) off += LineLength(i) + 2;
  return off + APos.Col;
}

// The inverse of OffsetOf: with "ab" and "cde", offset 3 is {0, 2}, offset 4 is {1, 0}, and
// anything past the end is the end of the last line.
TMemo::TPos TMemo::PosOf(Integer AOffset) const {
  Integer n = FLines->Count();
  AOffset = std::max(0, AOffset);
  for (Integer i = 0; i < n; ++i) {
    Integer len = LineLength(i);
    if (AOffset <= len) return {i, AOffset};
    // An offset between CR and LF belongs to the end of the line.
    if (AOffset < len + 2) return {i, len};
    AOffset -= len + 2;
  }
  return n == 0 ? TPos{} : TPos{n - 1, LineLength(n - 1)};
}

Integer TMemo::SelStart() const { return OffsetOf(SelFrom()); }
Integer TMemo::SelLength() const { return OffsetOf(SelTo()) - OffsetOf(SelFrom()); }

void TMemo::SetSelStart(Integer AValue) {
  // Setting the start collapses the selection there.
  TPos p = PosOf(AValue);
  FAnchorLine = p.Line;
  FAnchorCol = p.Col;
  MoveCaret(p, true);
}

void TMemo::SetSelLength(Integer AValue) {
  TPos from = SelFrom();
  FAnchorLine = from.Line;
  FAnchorCol = from.Col;
  // The start stays; the caret moves forward by the length, and negative lengths count as 0.
  MoveCaret(PosOf(OffsetOf(from) + std::max(0, AValue)), true);
}

UnicodeString TMemo::SelText() const {
  UnicodeString all = FLines->Text();
  Integer from = SelStart(), len = SelLength();
  // A start past the text gives an empty string; substr trims a length that runs past the end.
  if (from >= Integer(all.size())) return {};
  return all.substr(size_t(from), size_t(len));
}

void TMemo::SelectAll() {
  FAnchorLine = 0;
  FAnchorCol = 0;
  Integer n = FLines->Count();
  // The anchor goes to the start and the caret to the end of the last line.
  MoveCaret(n == 0 ? TPos{} : TPos{n - 1, LineLength(n - 1)}, true);
}

void TMemo::SetCaretPos(const TPoint& AValue) {
  // Y is the line and X the column, each clamped into the text.
  Integer line = std::clamp(AValue.Y, 0, std::max(0, FLines->Count() - 1));
  MoveCaret({line, std::clamp(AValue.X, 0, LineLength(line))}, false);
}

void TMemo::MoveCaret(TPos APos, bool AExtend) {
  FCaretLine = APos.Line;
  FCaretCol = APos.Col;
  // Without extending, the anchor follows the caret and the selection collapses.
  if (!AExtend) {
    FAnchorLine = APos.Line;
    FAnchorCol = APos.Col;
  }
  MakeCaretVisible();
  Invalidate();
}

void TMemo::DeleteRange(TPos AFrom, TPos ATo) {
  // Needs AFrom strictly before ATo; an empty range or an empty list does nothing. The head of the
  // first line is joined to the tail of the last, and the lines between are deleted back to front
  // so lower indexes stay valid. FEditing stops LinesChanged from handling the memo's own edit,
  // and callers follow with EditChanged.
  if (!Before(AFrom, ATo) || FLines->Count() == 0) return;
  UnicodeString head = FLines->Strings(AFrom.Line).substr(0, size_t(AFrom.Col));
  UnicodeString tail = FLines->Strings(ATo.Line).substr(size_t(ATo.Col));
  FEditing = true;
  FLines->BeginUpdate();
  for (Integer i = ATo.Line; i > AFrom.Line; --i) FLines->Delete(i);
  FLines->SetStrings(AFrom.Line, head + tail);
  FLines->EndUpdate();
  FEditing = false;
  FCaretLine = FAnchorLine = AFrom.Line;
  FCaretCol = FAnchorCol = AFrom.Col;
}

void TMemo::InsertText(const UnicodeString& AText) {
  // The selection, if any, is replaced.
  DeleteRange(SelFrom(), SelTo());
  // An empty memo gets one empty line so the caret has a line to sit on.
  if (FLines->Count() == 0) {
    FEditing = true;
    FLines->Add(u"");
    FEditing = false;
  }
  // Split at CR, LF or CR LF.
  std::vector<UnicodeString> parts(1);
  // For example "a\r\nb\nc" gives the parts a, b and c, and a trailing break gives an empty last
  // part.
  for (size_t i = 0; i < AText.size(); ++i) {
    char16_t ch = AText[i];
    if (ch == u'\r' || ch == u'\n') {
      if (ch == u'\r' && i + 1 < AText.size() && AText[i + 1] == u'\n') ++i;
      parts.emplace_back();
    } else {
      parts.back() += ch;
    }
  }
  // The text after the caret moves to the end of the last part: in "xy" with the caret at 1,
  // inserting "1\r\n2" gives "x1" and "2y", with the caret at column 1 of the new line.
  UnicodeString line = FLines->Strings(FCaretLine);
  UnicodeString head = line.substr(0, size_t(FCaretCol)), tail = line.substr(size_t(FCaretCol));
  FEditing = true;
  FLines->BeginUpdate();
  if (parts.size() == 1) {
    FLines->SetStrings(FCaretLine, head + parts[0] + tail);
    FCaretCol += Integer(parts[0].size());
  } else {
    FLines->SetStrings(FCaretLine, head + parts[0]);
    for (size_t i = 1; i < parts.size(); ++i)
      FLines->Insert(FCaretLine + Integer(i), i + 1 == parts.size() ? parts[i] + tail : parts[i]);
    FCaretLine += Integer(parts.size()) - 1;
    FCaretCol = Integer(parts.back().size());
  }
  FLines->EndUpdate();
  FEditing = false;
  // After inserting, the selection collapses at the caret.
  FAnchorLine = FCaretLine;
  FAnchorCol = FCaretCol;
}

void TMemo::SetSelText(const UnicodeString& AValue) {
  InsertText(AValue);
  // InsertText does not notify, so OnChange comes from here.
  EditChanged();
}

void TMemo::EditChanged() {
  // Forgets the column kept for vertical moves, then syncs the scroll range, the view and
  // OnChange.
  FPreferredX = -1;
  UpdateScroll();
  MakeCaretVisible();
  Invalidate();
  if (FOnChange) FOnChange(this);
}

void TMemo::LinesChanged() {
  // Edits made by the memo itself are skipped here, since EditChanged handles them.
  if (FEditing) return;
  // Changed from outside: keep the caret inside the text.
  Integer n = FLines->Count();
  auto clampPos = [&](Integer& line, Integer& col) {
    line = std::clamp(line, 0, std::max(0, n - 1));
    col = std::clamp(col, 0, LineLength(line));
  };
  clampPos(FCaretLine, FCaretCol);
  clampPos(FAnchorLine, FAnchorCol);
  UpdateScroll();
  Invalidate();
  if (FOnChange) FOnChange(this);
}

void TMemo::UpdateScroll() {
  Integer rows = VisibleLines();
  // The top line is clamped so the last page is full, as in the list box.
  FTopLine = std::clamp(FTopLine, 0, std::max(0, FLines->Count() - rows));
  SetVertRange(FTopLine, FLines->Count() - 1, rows);
}

void TMemo::Resize() {
  TCustomScrollView::Resize();
  UpdateScroll();
}

void TMemo::VertScrolled(Integer APos) {
  if (APos == FTopLine) return;
  FTopLine = APos;
  Invalidate();
}

void TMemo::SetTopLine(Integer AValue) {
  FTopLine = AValue;
  UpdateScroll();
  Invalidate();
}

Integer TMemo::ColumnX(Integer ALine, Integer ACol) const {
  if (ALine >= FLines->Count()) return 0;
  // The measuring object is given the current font on each call, because the font may have
  // changed.
  FMeasure.SetFont(FFont.get());
  UnicodeString s = FLines->Strings(ALine);
  // This is the width of the prefix before the column, capped at the line length.
  return FMeasure.Width(std::u16string_view(s).substr(0, size_t(std::min<Integer>(ACol, Integer(s.size())))));
}

Integer TMemo::ColumnAtX(Integer ALine, Integer AX) const {
  if (ALine >= FLines->Count()) return 0;
  FMeasure.SetFont(FFont.get());
  UnicodeString s = FLines->Strings(ALine);
  std::vector<Integer> offs;
  FMeasure.Offsets(s, offs);
  for (size_t i = 0; i < s.size(); ++i)
    if (AX < (offs[i] + offs[i + 1] + 1) / 2) return Integer(i);
  return Integer(s.size());
}

void TMemo::MakeCaretVisible() {
  Integer rows = VisibleLines();
  if (FCaretLine < FTopLine)
    FTopLine = FCaretLine;
  else if (FCaretLine >= FTopLine + rows)
    FTopLine = FCaretLine - rows + 1;
  // No word wrap: scroll sideways to keep the caret in view.
  Integer w = ContentRect().Width() - 4;
  Integer x = ColumnX(FCaretLine, FCaretCol);
  // Sideways scrolling jumps a third of the width for margin: width 300, caret x 350 and scroll 0
  // give a new scroll of 150.
  if (x < FScrollX)
    FScrollX = std::max(0, x - w / 3);
  else if (w > 0 && x > FScrollX + w)
    FScrollX = x - w + w / 3;
  // UpdateScroll clamps the top line again and syncs the bar.
  UpdateScroll();
}

TPoint TMemo::PosFromPoint(const TPoint& APoint) const {
  TRect c = ContentRect();
  Integer n = FLines->Count();
  if (n == 0) return {0, 0};
  Integer dy = APoint.Y - c.Top;
  // Floor division for points above the content: dy -1 gives the line above the top, and -lh-1
  // gives two lines above. The result is then clamped.
  Integer line = FTopLine + (dy < 0 ? -1 - (-dy - 1) / std::max(1, LineHeight()) : dy / std::max(1, LineHeight()));
  line = std::clamp(line, 0, n - 1);
  // The 2 pixels remove the text indent, and FScrollX adds the sideways scroll.
  return {ColumnAtX(line, APoint.X - c.Left - 2 + FScrollX), line};
}

void TMemo::PaintContent() {
  TCanvas* c = Canvas();
  TRect content = ContentRect();
  Integer lh = LineHeight();
  // One extra row covers a partly visible last line.
  Integer rows = VisibleLines() + 1;
  TPos from = SelFrom(), to = SelTo();
  bool hasSel = Before(from, to);
  FMeasure.SetFont(FFont.get());
  std::vector<Integer> offs;
  for (Integer i = FTopLine; i < FLines->Count() && i < FTopLine + rows; ++i) {
    Integer y = content.Top + (i - FTopLine) * lh;
    TRect row = Intersect({content.Left, y, content.Right, y + lh}, content);
    if (row.IsEmpty()) break;
    UnicodeString s = FLines->Strings(i);
    Integer x0 = content.Left + 2 - FScrollX;
    c->Brush()->SetColor(ContentColor());
    c->Font()->SetColor(ContentTextColor());
    // The whole line is drawn first; the selected part is then drawn over it in highlight colours.
    c->TextRect(row, x0, y, s);
    if (hasSel && i >= from.Line && i <= to.Line) {
      FMeasure.Offsets(s, offs);
      Integer a = i == from.Line ? from.Col : 0;
      Integer b = i == to.Line ? to.Col : Integer(s.size());
      // The line break inside the selection shows as a little block.
      Integer right = x0 + offs[size_t(b)] + (i < to.Line ? 4 : 0);
      TRect sel = Intersect({x0 + offs[size_t(a)], y, right, y + lh}, row);
      if (!sel.IsEmpty()) {
        c->Brush()->SetColor(Sys(clHighlight));
        c->Font()->SetColor(Sys(clHighlightText));
        c->TextRect(sel, x0 + offs[size_t(a)], y, s.substr(size_t(a), size_t(b - a)));
      }
    }
  }
  // The caret is one pixel wide and is drawn only when the memo is focused and has a handle.
  if (Focused() && HandleAllocated()) {
    Integer y = content.Top + (FCaretLine - FTopLine) * lh;
    Integer x = content.Left + 2 - FScrollX + ColumnX(FCaretLine, FCaretCol);
    TRect caret = Intersect({x, y, x + 1, y + lh}, content);
    if (!caret.IsEmpty()) {
      c->Brush()->SetColor(ContentTextColor());
      c->FillRect(caret);
    }
  }
}

void TMemo::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (CanFocus() && !Focused()) SetFocus();
  if (Button == TMouseButton::mbLeft) {
    TPoint p = PosFromPoint({X, Y});
    FPreferredX = -1;
    if (Shift.Contains(ssDouble)) {
      // A double click selects the word under the mouse.
      UnicodeString s = LineLength(p.Y) ? FLines->Strings(p.Y) : UnicodeString();
      Integer a = p.X, b = p.X;
      // Word characters are letters, digits and underscore: clicking column 2 of "foo_bar baz"
      // selects columns 0 to 7.
      auto word = [](char16_t ch) { return IsLetter(ch) || IsDigit(ch) || ch == u'_'; };
      while (a > 0 && word(s[size_t(a - 1)])) --a;
      while (b < Integer(s.size()) && word(s[size_t(b)])) ++b;
      FAnchorLine = p.Y;
      FAnchorCol = a;
      MoveCaret({p.Y, b}, true);
    } else {
      MoveCaret({p.Y, p.X}, Shift.Contains(ssShift));
      // The selection extends with mouse moves until the left button is released.
      FSelecting = true;
    }
  }
  TCustomScrollView::MouseDown(Button, Shift, X, Y);
}

void TMemo::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  if (FSelecting) {
    TPoint p = PosFromPoint({X, Y});
    // The caret moves only when the position changes, which avoids a repaint on every mouse move.
    if (p.Y != FCaretLine || p.X != FCaretCol) MoveCaret({p.Y, p.X}, true);
  }
  TCustomScrollView::MouseMove(Shift, X, Y);
}

void TMemo::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (Button == TMouseButton::mbLeft) FSelecting = false;
  TCustomScrollView::MouseUp(Button, Shift, X, Y);
}

void TMemo::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomScrollView::KeyDown(Key, Shift);
  bool extend = Shift.Contains(ssShift);
  bool ctrl = Shift.Contains(ssCtrl);
  // n is at least 1, so the clamps below work on an empty memo.
  Integer n = std::max<Integer>(1, FLines->Count());
  TPos p = Caret();
  auto vertical = [&](Integer ALines) {
    // The pixel x is remembered on the first vertical move and restored after each one, so passing
    // through a short line returns to the same place on longer lines.
    if (FPreferredX < 0) FPreferredX = ColumnX(p.Line, p.Col);
    Integer line = std::clamp(p.Line + ALines, 0, n - 1);
    Integer keep = FPreferredX;
    MoveCaret({line, ColumnAtX(line, keep)}, extend);
    FPreferredX = keep;
  };
  switch (Key) {
    case VK_LEFT:
      FPreferredX = -1;
      // Left with a selection and without Shift collapses the selection to its start; at the very
      // start the caret stays.
      if (!extend && Before(SelFrom(), SelTo()))
        MoveCaret(SelFrom(), false);
      else if (p.Col > 0)
        MoveCaret({p.Line, p.Col - 1}, extend);
      else if (p.Line > 0)
        MoveCaret({p.Line - 1, LineLength(p.Line - 1)}, extend);
      else
        MoveCaret(p, extend);
      break;
    case VK_RIGHT:
      FPreferredX = -1;
      if (!extend && Before(SelFrom(), SelTo()))
        MoveCaret(SelTo(), false);
      else if (p.Col < LineLength(p.Line))
        MoveCaret({p.Line, p.Col + 1}, extend);
      else if (p.Line + 1 < FLines->Count())
        MoveCaret({p.Line + 1, 0}, extend);
      else
        MoveCaret(p, extend);
      break;
    case VK_UP:
      vertical(-1);
      break;
    case VK_DOWN:
      vertical(1);
      break;
    case VK_PRIOR:
      vertical(-VisibleLines());
      break;
    case VK_NEXT:
      vertical(VisibleLines());
      break;
    case VK_HOME:
      FPreferredX = -1;
      MoveCaret(ctrl ? TPos{} : TPos{p.Line, 0}, extend);
      break;
    case VK_END:
      FPreferredX = -1;
      if (ctrl)
        MoveCaret({n - 1, LineLength(n - 1)}, extend);
      else
        MoveCaret({p.Line, LineLength(p.Line)}, extend);
      break;
    case VK_BACK:
    case VK_DELETE:
      // Read-only ignores editing keys, but the key is still consumed.
      if (FReadOnly) break;
      if (!Before(SelFrom(), SelTo())) {
        // Nothing selected: the character (or line break) before or after the caret.
        TPos other = p;
        if (Key == VK_BACK) {
          if (p.Col > 0)
            other.Col--;
          else if (p.Line > 0)
            other = {p.Line - 1, LineLength(p.Line - 1)};
        } else {
          if (p.Col < LineLength(p.Line))
            other.Col++;
          else if (p.Line + 1 < FLines->Count())
            other = {p.Line + 1, 0};
        }
        // At either end of the text there is nothing to delete.
        if (other.Line == p.Line && other.Col == p.Col) break;
        // The neighbouring position becomes the anchor, so one character, or one line break that
        // joins two lines, is deleted as a selection.
        FAnchorLine = other.Line;
        FAnchorCol = other.Col;
      }
      DeleteRange(SelFrom(), SelTo());
      EditChanged();
      break;
    case VK_RETURN:
      if (FReadOnly) break;
      // Enter splits the line at the caret, replacing any selection.
      InsertText(u"\r\n");
      EditChanged();
      break;
    case 'A':
      // Only Ctrl+A is taken here; a plain A is left for KeyPress to type.
      if (!ctrl) return;
      SelectAll();
      break;
    default:
      return;
  }
  Key = 0;
}

void TMemo::KeyPress(WideChar& Key) {
  TCustomScrollView::KeyPress(Key);
  // Control characters come as keys (KeyDown); only printable text is typed.
  if (Key < 32 || Key == 127 || FReadOnly) return;
  // The typed character replaces any selection.
  InsertText(UnicodeString(1, Key));
  EditChanged();
  Key = 0;
}

// Published properties and their defaults. The list box's ItemHeight is read through ItemHeight(),
// which returns the font height when no height is set, and it is not stored.
KESTRANE_PUBLISH(TScrollBar, Prop(u"Kind", &TScrollBar::Kind, &TScrollBar::SetKind).Default(sbHorizontal),
                 Prop(u"Min", &TScrollBar::Min, &TScrollBar::SetMin).Default(0),
                 Prop(u"Max", &TScrollBar::Max, &TScrollBar::SetMax).Default(100),
                 Prop(u"PageSize", &TScrollBar::PageSize, &TScrollBar::SetPageSize).Default(0),
                 Prop(u"Position", &TScrollBar::Position, &TScrollBar::SetPosition).Default(0),
                 Prop(u"SmallChange", &TScrollBar::SmallChange, &TScrollBar::SetSmallChange).Default(1),
                 Prop(u"LargeChange", &TScrollBar::LargeChange, &TScrollBar::SetLargeChange).Default(1))
KESTRANE_PUBLISH(TListBox, Prop(u"BorderStyle", &TListBox::BorderStyle, &TListBox::SetBorderStyle).Default(bsSingle),
                 Prop(
                     u"ItemHeight", [](TListBox* l) { return l->ItemHeight(); }, &TListBox::SetItemHeight)
                     .Stored(false),
                 Prop(u"Items", &TListBox::Items, &TListBox::SetItems))
KESTRANE_PUBLISH(TMemo, Prop(u"BorderStyle", &TMemo::BorderStyle, &TMemo::SetBorderStyle).Default(bsSingle),
                 Prop(u"Lines", &TMemo::Lines, &TMemo::SetLines),
                 Prop(u"ReadOnly", &TMemo::ReadOnly, &TMemo::SetReadOnly).Default(false),
                 Prop(u"ScrollBars", &TMemo::ScrollBars, &TMemo::SetScrollBars).Default(ssNone))

KESTRANE_REGISTER_CLASS(TScrollBar)
KESTRANE_REGISTER_CLASS(TListBox)
KESTRANE_REGISTER_CLASS(TMemo)

}  // namespace kestrane

/*
 * Implements a read-only rich-text control. TTextAttributes holds the default character
 * attributes, TRichEditStrings exposes the paragraphs as a string list, and TCustomRichEdit lays
 * them out and paints them. Changes to text, attributes, wrap mode or the formatting rectangle go
 * through TextChanged, which only marks the layout stale and invalidates. Layout, ContentHeight,
 * SetScrollY and PaintContent rebuild the layout lazily when it is stale. Layout segments point
 * into the document's runs, and runs with default values take them from DefAttributes when they
 * are measured and drawn.
 */
#include "platform/vcl/RichEdit.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Themes.h"

namespace kestrane {

namespace {
// Passes a colour through the current style services just before it is drawn.
TColor Sys(TColor AColor) { return StyleServices()->GetSystemColor(AColor); }
}  // namespace

// ---------------------------------------------------------------------------
// TTextAttributes

void TTextAttributes::SetColor(TColor AValue) {
  FColor = AValue;
  Changed();
}
void TTextAttributes::SetName(const UnicodeString& AValue) {
  FName = AValue;
  Changed();
}
void TTextAttributes::SetSize(Integer AValue) {
  // Clamped to the same 1..1638 range the reader uses for \fs sizes; for example, 0 becomes 1 and
  // 5000 becomes 1638.
  FSize = std::clamp(AValue, 1, 1638);
  Changed();
}
void TTextAttributes::SetStyle(TFontStyles AValue) {
  FStyle = AValue;
  Changed();
}

// Copies from another attributes object or from a font, and hands anything else to TPersistent.
// Each branch notifies the owner once, after all four fields are set.
void TTextAttributes::Assign(TPersistent* ASource) {
  if (auto* a = dynamic_cast<TTextAttributes*>(ASource)) {
    FColor = a->FColor;
    FName = a->FName;
    FSize = a->FSize;
    FStyle = a->FStyle;
    Changed();
  } else if (auto* f = dynamic_cast<TFont*>(ASource)) {
    FColor = f->Color();
    FName = f->Name();
    FSize = f->Size();
    FStyle = f->Style();
    Changed();
  } else {
    TPersistent::Assign(ASource);
  }
}

void TTextAttributes::Changed() {
  // FOwner may be null; otherwise the owning edit re-lays out its text.
  if (FOwner) FOwner->TextChanged();
}

// ---------------------------------------------------------------------------
// TRichEditStrings

Integer TRichEditStrings::Count() const { return Integer(FOwner->FDocument.Paragraphs.size()); }

UnicodeString TRichEditStrings::Strings(Integer AIndex) const {
  // Indices outside 0..Count()-1 are reported through Error with the index.
  if (AIndex < 0 || AIndex >= Count()) Error(u"List index out of bounds (%d)", AIndex);
  // A paragraph's string is its runs' texts joined, so formatting does not show here.
  return FOwner->FDocument.Paragraphs[size_t(AIndex)].Text();
}

void TRichEditStrings::SetStrings(Integer AIndex, const UnicodeString& AValue) {
  // Replacing drops the paragraph's runs and their attributes: the new string becomes one run with
  // default attributes.
  Delete(AIndex);
  Insert(AIndex, AValue);
}

void TRichEditStrings::Insert(Integer AIndex, const UnicodeString& AValue) {
  // Count() itself is a valid position here and appends at the end.
  if (AIndex < 0 || AIndex > Count()) Error(u"List index out of bounds (%d)", AIndex);
  TRichTextParagraph p;
  // An empty string gives a paragraph with no runs, which layout still gives one line of default
  // height.
  if (!AValue.empty()) p.Runs.push_back({AValue, {}, 0, clDefault, {}});
  auto& ps = FOwner->FDocument.Paragraphs;
  ps.insert(ps.begin() + AIndex, std::move(p));
  FOwner->TextChanged();
}

void TRichEditStrings::Delete(Integer AIndex) {
  if (AIndex < 0 || AIndex >= Count()) Error(u"List index out of bounds (%d)", AIndex);
  auto& ps = FOwner->FDocument.Paragraphs;
  ps.erase(ps.begin() + AIndex);
  FOwner->TextChanged();
}

void TRichEditStrings::Clear() {
  FOwner->FDocument.Paragraphs.clear();
  FOwner->TextChanged();
}

void TRichEditStrings::LoadFromStream(TStream* AStream) {
  // Only the bytes from the current position to the end are read; a negative remainder reads
  // nothing.
  Int64 left = AStream->Size() - AStream->Position();
  // The check comes before allocation, so an oversized stream is refused without allocating its
  // size.
  if (left > Int64(RichTextMaxInput)) throw ERichTextError(u"Invalid rich text: too large");
  std::string bytes(size_t(std::max<Int64>(left, 0)), '\0');
  if (!bytes.empty()) AStream->ReadBuffer(bytes.data(), Integer(bytes.size()));
  // The choice rests only on the leading signature. Parsing finishes before SetDocument, so the
  // document is replaced in one step.
  if (IsRichText(bytes)) {
    FOwner->SetDocument(ParseRichText(bytes));
    return;
  }
  // Plain text: one paragraph per line.
  TStringList plain;
  // The bytes go back through a memory stream so that TStringList does the line splitting.
  TMemoryStream ms;
  ms.WriteBuffer(bytes.data(), Integer(bytes.size()));
  ms.SetPosition(0);
  plain.LoadFromStream(&ms);
  TRichTextDocument doc;
  for (Integer i = 0; i < plain.Count(); ++i) {
    TRichTextParagraph p;
    if (!plain[i].empty()) p.Runs.push_back({plain[i], {}, 0, clDefault, {}});
    doc.Paragraphs.push_back(std::move(p));
  }
  FOwner->SetDocument(std::move(doc));
}

// ---------------------------------------------------------------------------
// TCustomRichEdit

KESTRANE_MESSAGE_HANDLERS(TCustomRichEdit, MsgHandler(EM_SETRECT, &TCustomRichEdit::EMSetRect),
                          MsgHandler(EM_GETRECT, &TCustomRichEdit::EMGetRect),
                          MsgHandler(CM_FONTCHANGED, &TCustomRichEdit::CMFontChanged))

TCustomRichEdit::TCustomRichEdit(TComponent* AOwner) : TCustomScrollView(AOwner) {
  // Lines and DefAttributes keep a pointer back to this control, which owns them.
  FLines = std::make_unique<TRichEditStrings>(this);
  FDefAttributes = std::make_unique<TTextAttributes>(this);
  // The default attributes start from the control's font; CMFontChanged keeps them in step
  // afterwards.
  FDefAttributes->Assign(FFont.get());
  SetScrollBars(ssNone);
  SetBounds(0, 0, 185, 89);
}

TCustomRichEdit::~TCustomRichEdit() = default;

void TCustomRichEdit::CMFontChanged(TMessage& Message) {
  // The default attributes follow the control's font.
  FDefAttributes->Assign(FFont.get());
  // Passes the message on so that the ancestors' handling of the font change still runs.
  Inherited(TCustomRichEdit::StaticClass(), Message);
}

void TCustomRichEdit::SetLines(TStrings* AValue) {
  // Assigning the control's own Lines keeps the formatted document instead of flattening it to
  // plain paragraphs.
  if (AValue == FLines.get()) return;
  TRichTextDocument doc;
  // A null source leaves an empty document.
  for (Integer i = 0; AValue && i < AValue->Count(); ++i) {
    TRichTextParagraph p;
    if (!AValue->Strings(i).empty()) p.Runs.push_back({AValue->Strings(i), {}, 0, clDefault, {}});
    doc.Paragraphs.push_back(std::move(p));
  }
  SetDocument(std::move(doc));
}

void TCustomRichEdit::SetWordWrap(bool AValue) {
  FWordWrap = AValue;
  TextChanged();
}

void TCustomRichEdit::SetDocument(TRichTextDocument ADocument) {
  FDocument = std::move(ADocument);
  // New content is shown from the top.
  FScrollY = 0;
  TextChanged();
}

void TCustomRichEdit::TextChanged() {
  FLayoutValid = false;
  Invalidate();
}

TRect TCustomRichEdit::FormatRect() const {
  if (FHasFormatRect) return FFormatRect;
  TRect c = ContentRect();
  // By default the content area is inset one pixel on the left, top and right, and none at the
  // bottom; for example, content (0,0,100,50) gives (1,1,99,50).
  return {c.Left + 1, c.Top + 1, c.Right - 1, c.Bottom};
}

void TCustomRichEdit::EMSetRect(TMessage& Message) {
  // A null LParam drops the custom rectangle and returns to the default.
  if (const auto* r = reinterpret_cast<const TRect*>(Message.LParam)) {
    FFormatRect = *r;
    // An inverted rectangle is collapsed rather than rejected; for example, Left 50 and Right 20
    // become Right 50, which gives zero width.
    if (FFormatRect.Right < FFormatRect.Left) FFormatRect.Right = FFormatRect.Left;
    if (FFormatRect.Bottom < FFormatRect.Top) FFormatRect.Bottom = FFormatRect.Top;
    FHasFormatRect = true;
  } else {
    FHasFormatRect = false;
  }
  TextChanged();
}

void TCustomRichEdit::EMGetRect(TMessage& Message) {
  // Writes the rectangle in effect, custom or default, into the caller's rectangle; a null pointer
  // writes nothing.
  if (auto* r = reinterpret_cast<TRect*>(Message.LParam)) *r = FormatRect();
}

void TCustomRichEdit::Resize() {
  TCustomScrollView::Resize();
  // A new size brings the default formatting rectangle back.
  FHasFormatRect = false;
  TextChanged();
}

void TCustomRichEdit::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (CanFocus() && !Focused()) SetFocus();
  TCustomScrollView::MouseDown(Button, Shift, X, Y);
}

void TCustomRichEdit::ApplyRunFont(TFont* AFont, const TRichTextRun& ARun) const {
  AFont->SetName(ARun.FontName.empty() ? FDefAttributes->Name() : ARun.FontName);
  AFont->SetSize(ARun.Size > 0 ? ARun.Size : FDefAttributes->Size());
  // The run's styles are added to the default styles, so a run cannot switch off a default style.
  AFont->SetStyle(ARun.Style + FDefAttributes->Style());
  // clDefault marks a run with no colour of its own, just as size 0 and an empty name fall back to
  // the defaults.
  AFont->SetColor(ARun.Color == clDefault ? FDefAttributes->Color() : ARun.Color);
}

void TCustomRichEdit::Layout() {
  const Integer width = LayoutLines();
  // The scroll bar came or went: the lines wrap again at the new width (a
  // second change cannot follow, as the text only gets taller when narrower).
  if (Intersect(FormatRect(), ContentRect()).Width() != width) LayoutLines();
}

Integer TCustomRichEdit::LayoutLines() {
  FLayout.clear();
  // Lines wrap where the text shows: a formatting rectangle reaching under
  // the scroll bar would hide the ends of lines.
  TRect fr = Intersect(FormatRect(), ContentRect());
  // At least 1 pixel, so an empty visible rectangle still lets each line take a character.
  Integer width = std::max(1, fr.Width());
  TFont font;
  Integer y = 0;
  TRichTextRun defaultRun;
  for (auto& para : FDocument.Paragraphs) {
    // The fields are Segments, Top, Height and Ascent.
    TLine line{{}, y, 0, 0};
    Integer x = 0;
    // Closes the current line. A line with no segments (an empty paragraph, or the line after a
    // newline) takes the height of the paragraph's first run or of the defaults. The line is then
    // appended and x returns to the left edge.
    auto finish = [&](bool) {
      if (line.Height == 0) {
        ApplyRunFont(&font, para.Runs.empty() ? defaultRun : para.Runs.front());
        FMeasure.SetFont(&font);
        line.Height = FMeasure.LineHeight();
        line.Ascent = FMeasure.Ascent();
      }
      line.Top = y;
      y += line.Height;
      FLayout.push_back(std::move(line));
      line = TLine{{}, y, 0, 0};
      x = 0;
    };
    for (auto& run : para.Runs) {
      ApplyRunFont(&font, run);
      FMeasure.SetFont(&font);
      Integer lh = FMeasure.LineHeight(), asc = FMeasure.Ascent();
      std::vector<Integer> offs;
      // The loop reads offs as x offsets from the run's start, with one more entry than there are
      // characters, so offs[b]-offs[a] is the width of characters a..b-1.
      FMeasure.Offsets(run.Text, offs);
      size_t start = 0;
      const UnicodeString& t = run.Text;
      while (start < t.size()) {
        // Take what fits: up to the last blank that fits, or at least one character on an empty line.
        size_t end = start, lastBreak = std::string::npos;
        // With wrapping off, characters are taken up to a newline. With wrapping on, the next
        // character is taken while it still fits, and the piece's first character is always taken
        // so that progress is made.
        while (end < t.size() && (!FWordWrap || x + offs[end + 1] - offs[start] <= width || end == start)) {
          if (t[end] == u'\n') break;
          if (t[end] == u' ') lastBreak = end + 1;
          ++end;
          // Stops right after a character that overran the width, which only the forced first
          // character can do.
          if (FWordWrap && x + offs[end] - offs[start] > width) break;
        }
        // Overflow means wrapping cut the piece short, rather than a newline or the end of the
        // run.
        bool overflow = FWordWrap && end < t.size() && t[end] != u'\n';
        // For example, with width 50, x 0 and 10-pixel characters, "ab cdef" stops at 'e'. It
        // breaks after the blank, placing "ab " (30 px), and "cdef" goes to the next line.
        if (overflow && lastBreak != std::string::npos && lastBreak > start) end = lastBreak;
        // For example, at x 30 of 50, "abcdef" places nothing: the line closes and the same start
        // is retried at x 0. There "abcde" fits and 'f' goes on the following line.
        if (overflow && x > 0 && lastBreak == std::string::npos) {
          // The word does not fit after earlier text: it starts the next line.
          finish(false);
          continue;
        }
        if (end > start) {
          UnicodeString piece = t.substr(start, end - start);
          Integer w = offs[end] - offs[start];
          line.Segments.push_back({piece, &run, x, w});
          line.Height = std::max(line.Height, lh);
          line.Ascent = std::max(line.Ascent, asc);
          x += w;
        }
        start = end;
        // A newline is consumed and ends the line without being drawn, so a run ending in a
        // newline leaves an empty last line in its paragraph.
        if (start < t.size() && t[start] == u'\n') {
          ++start;
          finish(false);
        } else if (overflow) {
          finish(false);
        }
      }
    }
    // Every paragraph ends by closing a line, so an empty paragraph still takes one line.
    finish(true);
  }
  FLayoutValid = true;
  Integer page = std::max(1, fr.Height());
  // maxY is the last pixel row of the text and is passed as the range maximum.
  Integer maxY = std::max(0, y - 1);
  // FScrollY stays in 0..height-page; for example, text 500 high in a 200 page allows 0..300, and
  // text shorter than the page pins it at 0.
  FScrollY = std::clamp(FScrollY, 0, std::max(0, y - page));
  SetVertRange(FScrollY, maxY, page);
  VertScrollBar()->SetSmallChange(16);
  // Returns the unclamped visible width, so Layout can compare it with the width after the scroll
  // range changed.
  return fr.Width();
}

Integer TCustomRichEdit::ContentHeight() {
  if (!FLayoutValid) Layout();
  // Bottom of the last line, or 0 when there are no paragraphs.
  return FLayout.empty() ? 0 : FLayout.back().Top + FLayout.back().Height;
}

void TCustomRichEdit::SetScrollY(Integer AValue) {
  if (!FLayoutValid) Layout();
  VertScrollBar()->SetPosition(AValue);
  // FScrollY is read back from the scroll bar rather than taken from AValue, so the two stay
  // equal.
  FScrollY = VertScrollBar()->Position();
  Invalidate();
}

void TCustomRichEdit::VertScrolled(Integer APos) {
  // Skips repainting when the position has not changed.
  if (APos == FScrollY) return;
  FScrollY = APos;
  Invalidate();
}

void TCustomRichEdit::PaintContent() {
  if (!FLayoutValid) Layout();
  TCanvas* c = Canvas();
  TRect fr = Intersect(FormatRect(), ContentRect());
  c->Brush()->SetStyle(bsClear);
  for (auto& line : FLayout) {
    // The line's layout top is shifted by the format rectangle and the scroll offset to get client
    // coordinates.
    Integer top = fr.Top + line.Top - FScrollY;
    // Lines are stored in increasing top order, so lines above are skipped and the first line
    // below ends the loop.
    if (top + line.Height <= fr.Top) continue;
    if (top >= fr.Bottom) break;
    for (auto& seg : line.Segments) {
      ApplyRunFont(c->Font(), *seg.Run);
      TColor col = c->Font()->Color();
      // The colour goes through Sys after ApplyRunFont, so run colours and default colours both
      // pass through the style.
      c->Font()->SetColor(Sys(col));
      FMeasure.SetFont(c->Font());
      // Aligns baselines to the line's largest ascent; for example, with line ascent 14 and
      // segment ascent 10, the segment is drawn 4 pixels lower.
      Integer y = top + line.Ascent - FMeasure.Ascent();
      // Clipping to both the segment box and the format rectangle keeps partly visible lines and
      // overlong pieces inside the text area.
      TRect clip = Intersect({fr.Left + seg.X, top, fr.Left + seg.X + seg.Width, top + line.Height}, fr);
      if (!clip.IsEmpty()) c->TextRect(clip, fr.Left + seg.X, y, seg.Text);
    }
  }
  c->Brush()->SetStyle(bsSolid);
}

// Published properties with their stored defaults, matching the control's initial field values.
KESTRANE_PUBLISH(TRichEdit, Prop(u"BorderStyle", &TRichEdit::BorderStyle, &TRichEdit::SetBorderStyle).Default(bsSingle),
                 Prop(u"Lines", &TRichEdit::Lines, &TRichEdit::SetLines),
                 Prop(u"ReadOnly", &TRichEdit::ReadOnly, &TRichEdit::SetReadOnly).Default(false),
                 Prop(u"ScrollBars", &TRichEdit::ScrollBars, &TRichEdit::SetScrollBars).Default(ssNone),
                 Prop(u"WordWrap", &TRichEdit::WordWrap, &TRichEdit::SetWordWrap).Default(true))

KESTRANE_REGISTER_CLASS(TRichEdit)

}  // namespace kestrane

#pragma once
// The read-only rich-text view: paragraphs read from rich text, drawn with
// their runs' attributes, wrapped and scrolled.

#include <memory>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Streams.h"
#include "platform/vcl/RichText.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TextMeasure.h"

namespace kestrane {

class TCustomRichEdit;

// Character attributes: the default ones (DefAttributes) stand for every run
// whose own value is the default.
class TTextAttributes : public TPersistent {
  KESTRANE_CLASS(TTextAttributes, TPersistent)

 public:
  explicit TTextAttributes(TCustomRichEdit* AOwner) : FOwner(AOwner) {}
  TColor Color() const { return FColor; }
  void SetColor(TColor AValue);
  const UnicodeString& Name() const { return FName; }
  void SetName(const UnicodeString& AValue);
  Integer Size() const { return FSize; }
  void SetSize(Integer AValue);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles AValue);
  void Assign(TPersistent* ASource) override;

 private:
  void Changed();
  TCustomRichEdit* FOwner;
  TColor FColor = clWindowText;
  UnicodeString FName = u"Tahoma";
  Integer FSize = 8;
  TFontStyles FStyle;
};

// The paragraphs of a rich edit as strings. LoadFromStream reads rich text
// when the stream holds it, plain text otherwise.
class TRichEditStrings : public TStrings {
  KESTRANE_CLASS(TRichEditStrings, TStrings)

 public:
  explicit TRichEditStrings(TCustomRichEdit* AOwner) : FOwner(AOwner) {}
  Integer Count() const override;
  UnicodeString Strings(Integer AIndex) const override;
  void SetStrings(Integer AIndex, const UnicodeString& AValue) override;
  TObject* Objects(Integer) const override { return nullptr; }
  void SetObjects(Integer, TObject*) override {}
  void Insert(Integer AIndex, const UnicodeString& AValue) override;
  void Delete(Integer AIndex) override;
  void Clear() override;
  // Reads the rest of the stream; a failed read leaves the text as it was.
  void LoadFromStream(TStream* AStream);

 private:
  TCustomRichEdit* FOwner;
};

class TCustomRichEdit : public TCustomScrollView {
  KESTRANE_CLASS(TCustomRichEdit, TCustomScrollView)
  KESTRANE_MESSAGE_MAP()

 public:
  explicit TCustomRichEdit(TComponent* AOwner);
  ~TCustomRichEdit() override;

  TRichEditStrings* Lines() const { return FLines.get(); }
  // Plain paragraphs, one per string.
  void SetLines(TStrings* AValue);
  TTextAttributes* DefAttributes() const { return FDefAttributes.get(); }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool AValue) { FReadOnly = AValue; }
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool AValue);
  // The rectangle the text is laid out in (client coordinates); EM_SETRECT
  // sets it until the next resize, EM_GETRECT answers it.
  TRect FormatRect() const;
  const TRichTextDocument& Document() const { return FDocument; }
  void SetDocument(TRichTextDocument ADocument);
  // Total height of the laid-out text, and the scroll offset in pixels.
  Integer ContentHeight();
  Integer ScrollY() const { return FScrollY; }
  void SetScrollY(Integer AValue);

 protected:
  void PaintContent() override;
  void VertScrolled(Integer APos) override;
  void Resize() override;
  // A click takes the focus, as in any edit.
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  Integer WheelRows() const override { return 3 * 16; }
  void EMSetRect(TMessage& Message);
  void EMGetRect(TMessage& Message);
  void CMFontChanged(TMessage& Message);

 private:
  friend class TRichEditStrings;
  friend class TTextAttributes;
  struct TSegment {
    UnicodeString Text;
    const TRichTextRun* Run;
    Integer X, Width;
  };
  struct TLine {
    std::vector<TSegment> Segments;
    Integer Top, Height, Ascent;
  };
  void TextChanged();
  void Layout();
  // One pass of Layout; the width the lines wrapped at.
  Integer LayoutLines();
  void ApplyRunFont(TFont* AFont, const TRichTextRun& ARun) const;

  std::unique_ptr<TRichEditStrings> FLines;
  std::unique_ptr<TTextAttributes> FDefAttributes;
  TRichTextDocument FDocument;
  bool FReadOnly = false;
  bool FWordWrap = true;
  bool FHasFormatRect = false;
  TRect FFormatRect;
  std::vector<TLine> FLayout;
  bool FLayoutValid = false;
  Integer FScrollY = 0;
  TTextMeasure FMeasure;
};

class TRichEdit : public TCustomRichEdit {
  KESTRANE_CLASS(TRichEdit, TCustomRichEdit)

 public:
  explicit TRichEdit(TComponent* AOwner) : TCustomRichEdit(AOwner) {}
};

}  // namespace kestrane

#pragma once
// Reader of rich text (RTF): paragraphs of runs, each run with bold, italic,
// underline, font size, font and colour. Tables of fonts and colours are
// read; other destinations (style sheets, pictures, document information,
// anything marked \*) are skipped.
//
// The input comes from outside: nesting, numbers, tables and the text are
// bounded, and anything malformed raises ERichTextError.

#include <string_view>
#include <vector>

#include "platform/gfx/Graphics.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

namespace kestrane {

class ERichTextError : public Exception {
 public:
  using Exception::Exception;
};

struct TRichTextRun {
  UnicodeString Text;
  TFontStyles Style;
  Integer Size = 0;          // points; 0: the default size
  TColor Color = clDefault;  // clDefault: the default text colour
  UnicodeString FontName;    // empty: the default font
  bool operator==(const TRichTextRun&) const = default;
};

struct TRichTextParagraph {
  std::vector<TRichTextRun> Runs;
  UnicodeString Text() const;
};

struct TRichTextDocument {
  std::vector<TRichTextParagraph> Paragraphs;
};

// Limits of the reader.
constexpr Integer RichTextMaxDepth = 64;
constexpr Integer RichTextMaxTableEntries = 1024;
constexpr size_t RichTextMaxInput = 16 * 1024 * 1024;

// True when the bytes start like rich text ("{\rtf").
bool IsRichText(std::string_view AData);
// Reads a rich-text document; bytes outside ASCII and \'hh escapes are
// windows-1251, \uN gives a UTF-16 unit.
TRichTextDocument ParseRichText(std::string_view AData);

}  // namespace kestrane

/*
 * Parses a subset of RTF into a document of paragraphs made of runs that carry style, size, colour
 * and font name. TRtfReader walks the bytes once and keeps a state stack, pushed at each { and
 * popped at each }, so formatting and destination changes end with their group. Text bytes gather
 * in a pending buffer. A brace, a control word or a special character flushes them into a run, so
 * the state at that moment sets the run's attributes. Font and colour tables are collected as they
 * are read and looked up when runs are made. Limits on size, depth, table entries and paragraphs
 * throw ERichTextError.
 */
#include "platform/vcl/RichText.h"

#include <algorithm>
#include <string>

#include "platform/rtl/Text.h"

namespace kestrane {

UnicodeString TRichTextParagraph::Text() const {
  UnicodeString s;
  for (auto& r : Runs) s += r.Text;
  return s;
}

// Only the first five bytes are compared; shorter data simply compares unequal.
bool IsRichText(std::string_view AData) { return AData.substr(0, 5) == "{\\rtf"; }

namespace {

// Every parse failure throws, so Read never returns a partial document.
[[noreturn]] void Fail(const char16_t* AWhat) { throw ERichTextError(UnicodeString(u"Invalid rich text: ") + AWhat); }

// Where bytes go: to visible text, nowhere, the font name buffer, or the colour table.
enum class TDest : uint8_t { Text, Skip, FontTable, ColorTable };

// Group-scoped formatting, saved at { and restored at }; FontIndex -1 and ColorIndex 0 mean none.
struct TState {
  TFontStyles Style;
  Integer Size = 0;
  Integer ColorIndex = 0;
  Integer FontIndex = -1;
  Integer SkipCount = 1;  // \ucN
  TDest Dest = TDest::Text;
};

class TRtfReader {
 public:
  explicit TRtfReader(std::string_view AData) : FData(AData) {}

  TRichTextDocument Read() {
    if (FData.size() > RichTextMaxInput) Fail(u"too large");
    if (!IsRichText(FData)) Fail(u"not rich text");
    std::vector<TState> stack;
    TState st;
    // Becomes true at the first {; once the outer group has closed, a further { or text is
    // rejected.
    bool started = false;
    while (FPos < FData.size()) {
      char ch = FData[FPos];
      if (ch == '{') {
        ++FPos;
        if (started && stack.empty()) Fail(u"text after the end");
        if (Integer(stack.size()) >= RichTextMaxDepth) Fail(u"nested too deeply");
        // Pending text is flushed under the enclosing state before the push, so it keeps the
        // attributes it was read under.
        FlushText(st);
        stack.push_back(st);
        started = true;
        FGroupStart = true;
      } else if (ch == '}') {
        ++FPos;
        if (stack.empty()) Fail(u"unbalanced braces");
        // The group's text and table entry are finished before the enclosing state returns; for
        // example, the font table's last entry ends here.
        FlushText(st);
        EndGroup(st);
        st = stack.back();
        stack.pop_back();
        FGroupStart = false;
      } else if (ch == '\\') {
        ControlWord(st);
        FGroupStart = false;
      } else if (ch == '\r' || ch == '\n') {
        ++FPos;
      } else {
        ++FPos;
        if (stack.empty()) {
          // Whitespace may follow the document's closing brace.
          if (ch == ' ' || ch == '\t' || ch == '\0') continue;
          Fail(u"text after the end");
        }
        Byte(st, uint8_t(ch));
        FGroupStart = false;
      }
    }
    // A missing closing brace fails even when all the text has been read.
    if (!stack.empty()) Fail(u"unbalanced braces");
    FlushText(st);
    // The last paragraph is kept only if it has runs, so a document ending in \par gets no extra
    // empty paragraph.
    if (!FPara.Runs.empty()) FDoc.Paragraphs.push_back(std::move(FPara));
    return std::move(FDoc);
  }

 private:
  // Bytes of the current run are collected and decoded (windows-1251) together.
  void Byte(TState& st, uint8_t b) {
    if (st.Dest == TDest::Skip) return;
    if (FSkipFallback > 0) {
      --FSkipFallback;
      return;
    }
    if (st.Dest == TDest::FontTable) {
      FFontName += char(b);
      if (FFontName.size() > 256) Fail(u"font name too long");
      return;
    }
    if (st.Dest == TDest::ColorTable) {
      // Colour components arrive as control words; a ';' ends one entry, and other bytes are
      // ignored.
      if (b == ';') EndColor();
      return;
    }
    FPending += char(b);
  }

  void FlushText(const TState& st) {
    if (FPending.empty()) return;
    UnicodeString text = AnsiToString(FPending);
    FPending.clear();
    AddText(st, text);
  }

  void AddText(const TState& st, const UnicodeString& AText) {
    if (st.Dest != TDest::Text || AText.empty()) return;
    // FTotal counts decoded characters over the whole document and is capped at the input size
    // limit.
    FTotal += AText.size();
    if (FTotal > RichTextMaxInput) Fail(u"too much text");
    TRichTextRun run;
    run.Style = st.Style;
    run.Size = st.Size;
    run.Color =
        st.ColorIndex > 0 && st.ColorIndex < Integer(FColors.size()) ? FColors[size_t(st.ColorIndex)] : clDefault;
    if (st.FontIndex >= 0) {
      // Font numbers are searched in order, so the first entry with a repeated number wins.
      auto it = std::find_if(FFonts.begin(), FFonts.end(), [&](auto& f) { return f.first == st.FontIndex; });
      if (it != FFonts.end()) run.FontName = it->second;
    }
    auto& runs = FPara.Runs;
    // Text with the same attributes as the previous run is appended to it, so a flush in mid-word,
    // such as around \'e9, does not split runs.
    if (!runs.empty() && runs.back().Style == run.Style && runs.back().Size == run.Size &&
        runs.back().Color == run.Color && runs.back().FontName == run.FontName)
      runs.back().Text += AText;
    else {
      run.Text = AText;
      runs.push_back(std::move(run));
    }
  }

  void EndParagraph() {
    if (FDoc.Paragraphs.size() >= RichTextMaxInput / 2) Fail(u"too many paragraphs");
    FDoc.Paragraphs.push_back(std::move(FPara));
    FPara = {};
  }

  void EndColor() {
    if (FColors.size() >= size_t(RichTextMaxTableEntries)) Fail(u"colour table too large");
    // Red fills the low byte, then green, then blue; for example, \red255\green128\blue0; gives
    // 0x0080FF. A bare ';' gives clDefault.
    FColors.push_back(FColorSet ? TColor(FRed | (FGreen << 8) | (FBlue << 16)) : clDefault);
    FRed = FGreen = FBlue = 0;
    FColorSet = false;
  }

  void EndGroup(TState& st) {
    // Closing the font table group finishes the entry being read, since the last entry is not
    // followed by another \f.
    if (st.Dest == TDest::FontTable && FFontIndex >= 0) EndFont();
  }

  void EndFont() {
    // Trailing ';' and blanks are trimmed, then everything from the first remaining ';' is cut,
    // then leading blanks go; for example, " Arial;" gives "Arial".
    std::string name = FFontName;
    while (!name.empty() && (name.back() == ';' || name.back() == ' ')) name.pop_back();
    size_t semi = name.find(';');
    if (semi != std::string::npos) name.resize(semi);
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    // Entries without a number or with an empty name are dropped, but the buffer is cleared either
    // way.
    if (FFontIndex >= 0 && !name.empty()) {
      if (FFonts.size() >= size_t(RichTextMaxTableEntries)) Fail(u"font table too large");
      FFonts.emplace_back(FFontIndex, AnsiToString(name));
    }
    FFontName.clear();
    FFontIndex = -1;
  }

  void ControlWord(TState& st) {
    ++FPos;  // the backslash
    if (FPos >= FData.size()) Fail(u"backslash at the end");
    char ch = FData[FPos];
    // A backslash before a non-letter is a control symbol: one character and no parameter.
    if (!IsAlpha(ch)) {
      ++FPos;
      switch (ch) {
        case '\\':
        case '{':
        case '}':
          Byte(st, uint8_t(ch));
          return;
        case '\'': {
          // Needs two more bytes after the quote; for example, \'e9 gives byte 0xE9, which is
          // decoded later with the other pending bytes.
          if (FPos + 2 > FData.size()) Fail(u"short hex escape");
          int hi = Hex(FData[FPos]), lo = Hex(FData[FPos + 1]);
          if (hi < 0 || lo < 0) Fail(u"bad hex escape");
          FPos += 2;
          Byte(st, uint8_t(hi * 16 + lo));
          return;
        }
        case '~':
          Char(st, 0x00A0);
          return;
        case '_':
          Char(st, 0x2011);
          return;
        // Marks an optional destination; the whole group is skipped until its closing } restores
        // the state.
        case '*':
          st.Dest = TDest::Skip;
          return;
        case '\r':
        case '\n':
          Paragraph(st);
          return;
        default:
          return;  // \- and other symbols show nothing
      }
    }
    size_t start = FPos;
    while (FPos < FData.size() && IsAlpha(FData[FPos])) {
      // A word of more than 32 letters fails.
      if (FPos - start >= 32) Fail(u"control word too long");
      ++FPos;
    }
    std::string_view word = FData.substr(start, FPos - start);
    bool hasParam = false;
    int64_t param = 0;
    bool neg = false;
    if (FPos < FData.size() && FData[FPos] == '-') {
      neg = true;
      ++FPos;
    }
    size_t digits = 0;
    while (FPos < FData.size() && FData[FPos] >= '0' && FData[FPos] <= '9') {
      // More than 10 digits fails, which keeps param within int64 before clamping.
      if (++digits > 10) Fail(u"number too long");
      param = param * 10 + (FData[FPos] - '0');
      ++FPos;
      hasParam = true;
    }
    if (neg && !hasParam) Fail(u"sign without a number");
    if (neg) param = -param;
    // One space after a control word delimits it and is not text.
    if (FPos < FData.size() && FData[FPos] == ' ') ++FPos;
    Word(st, word, hasParam, param);
  }

  void Word(TState& st, std::string_view w, bool hasParam, int64_t p) {
    // A toggle without a parameter or with a non-zero one turns the style on; for example, \b
    // turns it on and \b0 turns it off.
    auto on = [&] { return !hasParam || p != 0; };
    auto setStyle = [&](TFontStyle s) {
      if (on())
        st.Style.Include(s);
      else
        st.Style.Exclude(s);
    };
    // Destinations are known at the start of a group.
    if (w == "fonttbl") {
      st.Dest = TDest::FontTable;
      return;
    }
    if (w == "colortbl") {
      st.Dest = TDest::ColorTable;
      return;
    }
    static constexpr std::string_view skipped[] = {"stylesheet",   "info",
                                                   "pict",         "object",
                                                   "header",       "footer",
                                                   "headerl",      "headerr",
                                                   "headerf",      "footerl",
                                                   "footerr",      "footerf",
                                                   "listtable",    "listoverridetable",
                                                   "themedata",    "colorschememapping",
                                                   "latentstyles", "datastore",
                                                   "xmlnstbl",     "rsidtbl",
                                                   "generator",    "filetbl",
                                                   "revtbl",       "fldinst",
                                                   "footnote",     "annotation",
                                                   "bkmkstart",    "bkmkend",
                                                   "field"};
    if (std::find(std::begin(skipped), std::end(skipped), w) != std::end(skipped)) {
      // \field itself is not skipped: its \fldinst group is skipped, while the result text still
      // shows.
      if (w != "field") {
        // Text read before the destination is flushed under the old destination.
        FlushText(st);
        st.Dest = TDest::Skip;
      }
      return;
    }
    if (st.Dest == TDest::Skip) return;
    if (st.Dest == TDest::ColorTable) {
      // Components are clamped to 0..255, and a missing parameter gives 0.
      Integer v = Integer(std::clamp<int64_t>(p, 0, 255));
      if (w == "red")
        FRed = v, FColorSet = true;
      else if (w == "green")
        FGreen = v, FColorSet = true;
      else if (w == "blue")
        FBlue = v, FColorSet = true;
      return;
    }
    if (st.Dest == TDest::FontTable) {
      if (w == "f" && hasParam) {
        // A new \f inside the table closes the previous entry.
        if (FFontIndex >= 0) EndFont();
        FFontIndex = Integer(std::clamp<int64_t>(p, 0, 1 << 20));
      }
      return;
    }
    // Every remaining word flushes first, so pending text keeps the attributes it was read under.
    FlushText(st);
    // \line is handled like \par: both start a new paragraph.
    if (w == "par" || w == "line") {
      Paragraph(st);
    } else if (w == "b") {
      setStyle(fsBold);
    } else if (w == "i") {
      setStyle(fsItalic);
    } else if (w == "ul") {
      setStyle(fsUnderline);
    } else if (w == "ulnone") {
      st.Style.Exclude(fsUnderline);
    } else if (w == "strike") {
      setStyle(fsStrikeOut);
    } else if (w == "plain") {
      st.Style = {};
      st.Size = 0;
      st.ColorIndex = 0;
      st.FontIndex = -1;
    } else if (w == "fs") {
      // \fs is in half-points and rounds up to whole points; for example, \fs17 gives 9 and \fs24
      // gives 12. Without a parameter the size returns to the default.
      st.Size = hasParam ? Integer(std::clamp<int64_t>((p + 1) / 2, 1, 1638)) : 0;
    } else if (w == "cf") {
      st.ColorIndex = Integer(std::clamp<int64_t>(p, 0, RichTextMaxTableEntries));
    } else if (w == "f") {
      st.FontIndex = Integer(std::clamp<int64_t>(p, 0, 1 << 20));
    } else if (w == "uc") {
      st.SkipCount = Integer(std::clamp<int64_t>(p, 0, 10));
    } else if (w == "u" && hasParam) {
      Char(st, char16_t(uint16_t(int16_t(std::clamp<int64_t>(p, -32768, 65535)))));
      // Set after the character, so the bytes that follow it are dropped, not the character.
      FSkipFallback = st.SkipCount;
    } else if (w == "tab") {
      Char(st, u'\t');
    } else if (w == "emdash") {
      Char(st, 0x2014);
    } else if (w == "endash") {
      Char(st, 0x2013);
    } else if (w == "bullet") {
      Char(st, 0x2022);
    } else if (w == "lquote") {
      Char(st, 0x2018);
    } else if (w == "rquote") {
      Char(st, 0x2019);
    } else if (w == "ldblquote") {
      Char(st, 0x201C);
    } else if (w == "rdblquote") {
      Char(st, 0x201D);
    }
    // Other words (page set-up, paragraph indents, code pages) change nothing shown here.
  }

  void Char(TState& st, char16_t ch) {
    // Special characters inside tables or skipped groups are dropped.
    if (st.Dest != TDest::Text) return;
    // Pending bytes are flushed first, so the character lands after them.
    FlushText(st);
    AddText(st, UnicodeString(1, ch));
  }

  void Paragraph(TState& st) {
    // Paragraph marks inside tables or skipped groups do nothing.
    if (st.Dest != TDest::Text) return;
    FlushText(st);
    EndParagraph();
  }

  static bool IsAlpha(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }
  static int Hex(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
  }

  std::string_view FData;
  size_t FPos = 0;
  bool FGroupStart = false;
  TRichTextDocument FDoc;
  TRichTextParagraph FPara;
  std::string FPending;
  size_t FTotal = 0;
  Integer FSkipFallback = 0;
  std::vector<TColor> FColors;
  Integer FRed = 0, FGreen = 0, FBlue = 0;
  bool FColorSet = false;
  std::vector<std::pair<Integer, UnicodeString>> FFonts;
  std::string FFontName;
  Integer FFontIndex = -1;
};

}  // namespace

// Each call parses with a new reader, so no state carries over between documents.
TRichTextDocument ParseRichText(std::string_view AData) { return TRtfReader(AData).Read(); }

}  // namespace kestrane

/*
 * Turns component descriptions between three forms: text, a parsed tree of TDescObject and
 * TDescValue nodes, and live components. On reading, ReadComponent hands the stream to a TReader.
 * The reader loads the whole text, parses it with TDescParser, then walks the tree. ReadState,
 * ReadData, ReadProperty and ReadComponent recurse through it, while FCurrent, FParent and the
 * cursor stack carry the context from one call to the next. Component references wait in a fixup
 * list and are resolved only after every component exists; Loaded runs after that. On writing,
 * TWriter walks components through WriteState and WriteData into a TDescObject tree, leaving out
 * values equal to an ancestor's or a default, and FormatDescription renders that tree as text.
 */
#include "platform/rtl/Streaming.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/rtl/Collections.h"
#include "platform/rtl/MethodTable.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"

namespace kestrane {

namespace {

// ===========================================================================
// Parsing: bytes to TDescObject. One pass, no backtracking; every token
// knows its line for the messages.

bool IsIdentStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }
// Digits may follow the first character but not start a name. Bytes from 0x80 up pass here so that
// UTF-8 names get through the scan; Ident then decodes them and checks them with IsValidIdent.
bool IsIdentChar(unsigned char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
bool IsDigitChar(unsigned char c) { return c >= '0' && c <= '9'; }

// A recursive-descent parser that never backtracks, except for one rewind in Object. It holds only
// a view of the text, so that text must outlive the parser. FDepth and FObjects bound the nesting
// depth and the total object count, so hostile input cannot exhaust the stack or memory.
class TDescParser {
 public:
  // A leading UTF-8 byte order mark (EF BB BF) is skipped, so files saved with a BOM still parse
  // from the first real character.
  explicit TDescParser(std::string_view AText) : FText(AText) {
    if (FText.substr(0, 3) == "\xEF\xBB\xBF") FPos = 3;
  }

  // The size limit is checked before any scanning. The text must hold exactly one root object;
  // anything after it other than blanks and comments is an error.
  TDescObject Parse() {
    if (FText.size() > MaxDescriptionSize) Fail("Description too large");
    SkipBlanks();
    if (AtEnd()) Fail("Object expected");
    TDescObject root = Object();
    SkipBlanks();
    if (!AtEnd()) Fail("End of description expected");
    return root;
  }

 private:
  [[noreturn]] void Fail(const std::string& AWhat) const {
    throw EParserError(u"Line " + IntToStr(FLine) + u": " + Utf8ToString(AWhat));
  }
  bool AtEnd() const { return FPos >= FText.size(); }
  // At the end this returns 0, so comparisons against a specific character simply fail there; only
  // AtEnd can tell a real NUL byte from the end.
  unsigned char Peek() const { return AtEnd() ? 0 : static_cast<unsigned char>(FText[FPos]); }
  // Printable ASCII is shown quoted; any other byte is shown by its decimal value, so a tab
  // appears as "character 9".
  std::string Shown() const {
    if (AtEnd()) return "end of description";
    unsigned char c = Peek();
    if (c >= 0x20 && c < 0x7F) return std::string("\"") + static_cast<char>(c) + "\"";
    return "character " + std::to_string(c);
  }
  // Leading blanks and comments are skipped first, so callers need not call SkipBlanks before
  // expecting a punctuation mark.
  void Expect(char AChar) {
    SkipBlanks();
    if (Peek() != static_cast<unsigned char>(AChar))
      Fail(std::string("\"") + AChar + "\" expected but " + Shown() + " found");
    ++FPos;
  }

  // This is the only place FLine grows, which is why strings may not contain raw line breaks. A
  // "//" comment stops before its newline, and the next loop pass counts that newline.
  void SkipBlanks() {
    while (!AtEnd()) {
      unsigned char c = Peek();
      if (c == '\n') {
        ++FLine;
        ++FPos;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++FPos;
      } else if (c == '/' && FPos + 1 < FText.size() && FText[FPos + 1] == '/') {
        while (!AtEnd() && Peek() != '\n') ++FPos;
      } else {
        break;
      }
    }
  }

  // One counter serves objects and values alike, so lists nested in blocks nested in objects all
  // count toward MaxDescriptionDepth.
  void Enter() {
    if (++FDepth > MaxDescriptionDepth) Fail("Description nested too deeply");
  }
  void Leave() { --FDepth; }

  // Appends the UTF-8 bytes [from, to) as UTF-16; malformed bytes fail.
  void AppendUtf8(std::string_view ABytes, UnicodeString& AOut) const {
    // Decodes strictly. For example, C3 A9 gives extra = 1 and cp = (0xC3 & 0x1F) << 6 | 0x29 =
    // 0xE9. F0 9F 98 80 gives 0x1F600, which is written as the surrogate pair D83D DE00.
    size_t i = 0;
    while (i < ABytes.size()) {
      unsigned char c = static_cast<unsigned char>(ABytes[i]);
      if (c < 0x80) {
        AOut.push_back(c);
        ++i;
        continue;
      }
      // The count of continuation bytes comes from the lead byte. A stray continuation byte (0x80
      // to 0xBF) used as a lead gets -1 and fails.
      int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
      // Leads above 0xF4 can only start code points beyond U+10FFFF. The length test makes sure
      // every continuation byte lies inside the slice before any of them is read.
      if (extra < 0 || c > 0xF4 || i + static_cast<size_t>(extra) >= ABytes.size()) Fail("Invalid UTF-8");
      // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for 1, 2 or 3
      // continuation bytes.
      uint32_t cp = c & (0x3F >> extra);
      for (int k = 1; k <= extra; ++k) {
        unsigned char d = static_cast<unsigned char>(ABytes[i + static_cast<size_t>(k)]);
        if ((d & 0xC0) != 0x80) Fail("Invalid UTF-8");
        cp = (cp << 6) | (d & 0x3F);
      }
      static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
      // Rejects overlong forms (C0 80 decodes to 0, which is below 0x80), values past U+10FFFF,
      // and encoded surrogates.
      if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) Fail("Invalid UTF-8");
      if (cp >= 0x10000) {
        cp -= 0x10000;
        AOut.push_back(static_cast<WideChar>(0xD800 + (cp >> 10)));
        AOut.push_back(static_cast<WideChar>(0xDC00 + (cp & 0x3FF)));
      } else {
        AOut.push_back(static_cast<WideChar>(cp));
      }
      i += static_cast<size_t>(extra) + 1;
    }
  }

  // A name, optionally dotted (component references: "frmOther.Button1").
  UnicodeString Ident(bool ADotted) {
    SkipBlanks();
    if (!IsIdentStart(Peek())) Fail("Identifier expected but " + Shown() + " found");
    size_t start = FPos;
    for (;;) {
      while (!AtEnd() && IsIdentChar(Peek())) ++FPos;
      // A dot is taken only when an identifier start follows it, so in "a.1" the name stops at "a"
      // and ".1" is left for the next token.
      if (ADotted && Peek() == '.' && FPos + 1 < FText.size() &&
          IsIdentStart(static_cast<unsigned char>(FText[FPos + 1]))) {
        ++FPos;
        continue;
      }
      break;
    }
    // The limit counts UTF-8 bytes, not characters.
    if (FPos - start > MaxDescriptionIdentifier) Fail("Identifier too long");
    UnicodeString name;
    AppendUtf8(FText.substr(start, FPos - start), name);
    size_t from = 0;
    // Splits on dots. The loop ends when the last segment has no dot after it, so
    // "frmOther.Button1" checks "frmOther" and then "Button1".
    while (from <= name.size()) {
      size_t dot = name.find(u'.', from);
      size_t end = dot == UnicodeString::npos ? name.size() : dot;
      if (!IsValidIdent(std::u16string_view(name).substr(from, end - from))) Fail("Invalid identifier");
      if (dot == UnicodeString::npos) break;
      from = dot + 1;
    }
    return name;
  }

  // Grammar: ClassName [Name] "{" { prop "=" value | child object } "}". Properties and children
  // may be mixed in any order.
  TDescObject Object() {
    Enter();
    // FObjects is never decremented, so it limits the objects in the whole description, not per
    // level.
    if (++FObjects > MaxDescriptionObjects) Fail("Too many objects in the description");
    TDescObject obj;
    obj.Line = FLine;
    obj.ClassName = Ident(false);
    SkipBlanks();
    // Without a second identifier the object is unnamed, as in "TButton {".
    if (Peek() != '{') obj.Name = Ident(false);
    Expect('{');
    for (;;) {
      SkipBlanks();
      // Checked here to give a clearer message than Ident would give at the end of the text.
      if (AtEnd()) Fail("\"}\" expected but end of description found");
      if (Peek() == '}') break;
      // The line and position are saved because Ident and SkipBlanks may cross newlines before the
      // parser knows whether this is a property or a child object.
      Integer line = FLine;
      size_t mark = FPos;
      UnicodeString first = Ident(false);
      SkipBlanks();
      if (Peek() == '=') {
        ++FPos;
        obj.Props.push_back({first, Value(), line});
      } else {
        // A child object: back to its class name.
        FPos = mark;
        // FLine is restored too; otherwise lines crossed during the look-ahead would be counted
        // twice.
        FLine = line;
        obj.Children.push_back(Object());
      }
    }
    // Steps over the closing brace that ended the loop.
    ++FPos;
    Leave();
    return obj;
  }

  // Blanks are skipped before Enter so that v.Line is the line where the value itself starts. The
  // first character picks the kind of value.
  TDescValue Value() {
    SkipBlanks();
    Enter();
    TDescValue v;
    v.Line = FLine;
    unsigned char c = Peek();
    // A leading '+' is not accepted; '-' or a digit starts a number.
    if (c == '-' || IsDigitChar(c)) {
      Number(v);
    } else if (c == '"') {
      v.Kind = TDescValue::vkString;
      v.Str = String();
    } else if (IsIdentStart(c)) {
      v.Kind = TDescValue::vkIdent;
      v.Str = Ident(true);
    } else if (c == '[') {
      ++FPos;
      v.Kind = TDescValue::vkList;
      SkipBlanks();
      // "[]" gives an empty list. Items are separated by commas and a trailing comma is rejected,
      // because the next Value call then meets "]".
      if (Peek() != ']') {
        for (;;) {
          v.Items.push_back(Value());
          SkipBlanks();
          if (Peek() != ',') break;
          ++FPos;
        }
      }
      Expect(']');
    } else if (c == '{') {
      // An inline object: "name = value" pairs with no separators. At the end of the text, Ident
      // reports the missing brace.
      ++FPos;
      v.Kind = TDescValue::vkBlock;
      for (;;) {
        SkipBlanks();
        if (Peek() == '}') break;
        Integer line = FLine;
        UnicodeString name = Ident(false);
        Expect('=');
        v.Props.push_back({name, Value(), line});
      }
      ++FPos;
    } else if (c == '<') {
      // Hex bytes come in pairs. Blanks are allowed between pairs but not inside one, so "<0A 1B>"
      // parses and "<0 A>" fails.
      ++FPos;
      v.Kind = TDescValue::vkBinary;
      for (;;) {
        SkipBlanks();
        if (Peek() == '>') break;
        int hi = HexDigitValue(Peek());
        if (hi < 0) Fail("Hexadecimal byte expected but " + Shown() + " found");
        // The second digit is read by look-ahead so that a byte cut short by the end of the text
        // gets its own message.
        int lo = FPos + 1 < FText.size() ? HexDigitValue(static_cast<unsigned char>(FText[FPos + 1])) : -1;
        if (lo < 0) Fail("Incomplete hexadecimal byte");
        v.Binary.push_back(static_cast<unsigned char>(hi * 16 + lo));
        FPos += 2;
      }
      ++FPos;
    } else {
      Fail("Property value expected but " + Shown() + " found");
    }
    Leave();
    return v;
  }

  // Syntax: optional "-", digits, optional "." plus digits, optional exponent. A fraction or an
  // exponent makes the number a float.
  void Number(TDescValue& v) {
    size_t start = FPos;
    if (Peek() == '-') ++FPos;
    if (!IsDigitChar(Peek())) Fail("Number expected");
    while (IsDigitChar(Peek())) ++FPos;
    bool isFloat = false;
    if (Peek() == '.') {
      isFloat = true;
      ++FPos;
      if (!IsDigitChar(Peek())) Fail("Digit expected after \".\"");
      while (IsDigitChar(Peek())) ++FPos;
    }
    if (Peek() == 'e' || Peek() == 'E') {
      isFloat = true;
      ++FPos;
      if (Peek() == '+' || Peek() == '-') ++FPos;
      if (!IsDigitChar(Peek())) Fail("Digit expected in exponent");
      while (IsDigitChar(Peek())) ++FPos;
    }
    // A letter or an underscore right after the number fails, so "12px" and "0x1F" are rejected
    // instead of being split into two tokens.
    if (IsIdentChar(Peek())) Fail("Invalid number");
    const char* first = FText.data() + start;
    const char* last = FText.data() + FPos;
    if (isFloat) {
      v.Kind = TDescValue::vkFloat;
      auto [ptr, ec] = std::from_chars(first, last, v.Float);
      // from_chars reports values it cannot represent, such as 1e400, as out of range; the
      // isfinite test rejects any non-finite result as well.
      if (ec != std::errc() || ptr != last || !std::isfinite(v.Float)) Fail("Number out of range");
    } else {
      v.Kind = TDescValue::vkInteger;
      auto [ptr, ec] = std::from_chars(first, last, v.Int);
      // Integers that do not fit v.Int fail here instead of wrapping.
      if (ec != std::errc() || ptr != last) Fail("Number out of range");
    }
  }

  // Unescaped bytes are collected as a run and decoded only when an escape or the closing quote
  // interrupts it, so UTF-8 checking happens once per run.
  UnicodeString String() {
    ++FPos;  // the opening quote
    UnicodeString s;
    size_t run = FPos;
    for (;;) {
      // Strings cannot span lines; a raw CR or LF inside one counts as unterminated.
      if (AtEnd() || Peek() == '\n' || Peek() == '\r') Fail("Unterminated string");
      unsigned char c = Peek();
      if (c == '"') break;
      if (c != '\\') {
        ++FPos;
        continue;
      }
      AppendUtf8(FText.substr(run, FPos - run), s);
      ++FPos;
      switch (Peek()) {
        case '"':
          s.push_back(u'"');
          break;
        case '\\':
          s.push_back(u'\\');
          break;
        case 'n':
          s.push_back(u'\n');
          break;
        case 'r':
          s.push_back(u'\r');
          break;
        case 't':
          s.push_back(u'\t');
          break;
        case 'u': {
          uint32_t unit = 0;
          for (int k = 1; k <= 4; ++k) {
            int h = FPos + static_cast<size_t>(k) < FText.size()
                        ? HexDigitValue(static_cast<unsigned char>(FText[FPos + static_cast<size_t>(k)]))
                        : -1;
            if (h < 0) Fail("Four hexadecimal digits expected after \\u");
            unit = unit * 16 + static_cast<uint32_t>(h);
          }
          s.push_back(static_cast<WideChar>(unit));
          // FPos is left on the last hex digit, so the shared increment after the switch steps
          // past it, as it does for one-character escapes.
          FPos += 4;
          break;
        }
        default:
          Fail("Invalid escape in string");
      }
      ++FPos;
      // The next run of plain bytes starts right after the escape.
      run = FPos;
    }
    AppendUtf8(FText.substr(run, FPos - run), s);
    ++FPos;  // the closing quote
    return s;
  }

  std::string_view FText;
  size_t FPos = 0;
  // Lines are numbered from 1.
  Integer FLine = 1;
  Integer FDepth = 0;
  Integer FObjects = 0;
};

// ===========================================================================
// Formatting: TDescObject to text.

void Pad(std::string& AOut, int AIndent) { AOut.append(static_cast<size_t>(AIndent), ' '); }

// to_chars gives the shortest text that reads back to the same double. ".0" is added when that
// text looks like an integer, so 3.0 is written as "3.0" and parses back as a float. Exponent
// forms such as "1e+20" already contain 'e' and are left alone.
std::string FloatText(double AValue) {
  // Infinity and NaN are refused because the parser has no syntax for them.
  if (!std::isfinite(AValue)) throw EWriteError(u"Cannot write a float that is not finite");
  char buf[64];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, AValue);
  (void)ec;
  std::string s(buf, ptr);
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

std::string QuotedText(const UnicodeString& AText) {
  std::string out = "\"";
  static const char kHex[] = "0123456789ABCDEF";
  for (size_t i = 0; i < AText.size(); ++i) {
    WideChar c = AText[i];
    // A pair counts only if a low surrogate follows the high one at once; anything else falls
    // through to the escaped form.
    bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < AText.size() && AText[i + 1] >= 0xDC00 && AText[i + 1] <= 0xDFFF;
    if (pair) {
      out += StringToUtf8(AText.substr(i, 2));
      ++i;
    } else if (c == u'"') {
      out += "\\\"";
    } else if (c == u'\\') {
      out += "\\\\";
    } else if (c == u'\n') {
      out += "\\n";
    } else if (c == u'\r') {
      out += "\\r";
    } else if (c == u'\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF)) {
      out += "\\u";
      // Four hex digits, highest nibble first.
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
    } else {
      out += StringToUtf8(std::u16string_view(&AText[i], 1));
    }
  }
  return out + "\"";
}

void FormatValue(const TDescValue& AValue, int AIndent, std::string& AOut);

void FormatProps(const std::vector<TDescProperty>& AProps, int AIndent, std::string& AOut) {
  for (const TDescProperty& p : AProps) {
    Pad(AOut, AIndent);
    AOut += StringToUtf8(p.Name);
    AOut += " = ";
    FormatValue(p.Value, AIndent, AOut);
    AOut += '\n';
  }
}

// Scalars are the kinds that never span lines, so only lists of them may be written on one line.
bool IsScalar(const TDescValue& AValue) {
  return AValue.Kind != TDescValue::vkList && AValue.Kind != TDescValue::vkBlock && AValue.Kind != TDescValue::vkBinary;
}

// Short lists of plain values stay on one line.
constexpr size_t kInlineList = 100;
// Binary values of up to 32 bytes stay inside one pair of angle brackets; longer ones are written
// 32 bytes per indented line.
constexpr size_t kInlineBinary = 32;
constexpr size_t kBinaryLine = 32;

// The text produced is always accepted by TDescParser. Values are placed after the caller has
// already written the indentation, and nested lines are indented two more spaces.
void FormatValue(const TDescValue& AValue, int AIndent, std::string& AOut) {
  switch (AValue.Kind) {
    case TDescValue::vkInteger:
      AOut += std::to_string(AValue.Int);
      break;
    case TDescValue::vkFloat:
      AOut += FloatText(AValue.Float);
      break;
    case TDescValue::vkString:
      AOut += QuotedText(AValue.Str);
      break;
    case TDescValue::vkIdent:
      AOut += StringToUtf8(AValue.Str);
      break;
    case TDescValue::vkList: {
      std::string line = "[";
      bool inlineList = true;
      // The loop stops once the list is known to need several lines; the half-built single line is
      // then thrown away.
      for (size_t i = 0; i < AValue.Items.size() && inlineList; ++i) {
        if (!IsScalar(AValue.Items[i])) inlineList = false;
        if (i > 0) line += ", ";
        if (inlineList) FormatValue(AValue.Items[i], 0, line);
        // The length includes the opening bracket. A list of many short integers whose text passes
        // 100 bytes switches to one item per line.
        if (line.size() > kInlineList) inlineList = false;
      }
      if (inlineList) {
        AOut += line + "]";
        break;
      }
      AOut += "[\n";
      for (size_t i = 0; i < AValue.Items.size(); ++i) {
        Pad(AOut, AIndent + 2);
        FormatValue(AValue.Items[i], AIndent + 2, AOut);
        AOut += i + 1 < AValue.Items.size() ? ",\n" : "\n";
      }
      Pad(AOut, AIndent);
      AOut += "]";
      break;
    }
    case TDescValue::vkBlock:
      if (AValue.Props.empty()) {
        AOut += "{}";
        break;
      }
      AOut += "{\n";
      FormatProps(AValue.Props, AIndent + 2, AOut);
      Pad(AOut, AIndent);
      AOut += "}";
      break;
    case TDescValue::vkBinary: {
      static const char kHex[] = "0123456789ABCDEF";
      const auto& b = AValue.Binary;
      // Example: 40 bytes gives an opening line, then 32 bytes on the first line and 8 on the
      // second. A newline follows byte index 31 and the final index 39.
      bool multi = b.size() > kInlineBinary;
      AOut += multi ? "<\n" : "<";
      for (size_t i = 0; i < b.size(); ++i) {
        if (multi && i % kBinaryLine == 0) Pad(AOut, AIndent + 2);
        AOut += kHex[b[i] >> 4];
        AOut += kHex[b[i] & 0xF];
        if (multi && (i % kBinaryLine == kBinaryLine - 1 || i + 1 == b.size())) AOut += '\n';
      }
      if (multi) Pad(AOut, AIndent);
      AOut += ">";
      break;
    }
  }
}

// All properties are written before any children. The parser accepts them mixed, so this order
// only affects layout.
void FormatObject(const TDescObject& AObject, int AIndent, std::string& AOut) {
  Pad(AOut, AIndent);
  AOut += StringToUtf8(AObject.ClassName);
  if (!AObject.Name.empty()) AOut += " " + StringToUtf8(AObject.Name);
  AOut += " {\n";
  FormatProps(AObject.Props, AIndent + 2, AOut);
  for (const TDescObject& child : AObject.Children) FormatObject(child, AIndent + 2, AOut);
  Pad(AOut, AIndent);
  AOut += "}\n";
}

// ===========================================================================
// Global component lookup

std::vector<TFindGlobalComponent>& GlobalLookups() {
  // A function-local static is built on first use, so components can register lookups from their
  // own static initialisers.
  static std::vector<TFindGlobalComponent> procs;
  return procs;
}

// An error that already names its line, object and property.
class ELocatedReadError : public EReadError {
 public:
  using EReadError::EReadError;
};

UnicodeString KindName(TDescValue::TKind AKind) {
  switch (AKind) {
    case TDescValue::vkInteger:
      return u"integer";
    case TDescValue::vkFloat:
      return u"float";
    case TDescValue::vkString:
      return u"string";
    case TDescValue::vkIdent:
      return u"identifier";
    case TDescValue::vkList:
      return u"list";
    case TDescValue::vkBlock:
      return u"object";
    case TDescValue::vkBinary:
      return u"binary data";
  }
  return u"value";
}

[[noreturn]] void WrongValue(const TDescValue& AValue, const char16_t* AExpected) {
  throw EReadError(UnicodeString(AExpected) + u" expected but " + KindName(AValue.Kind) + u" found");
}

}  // namespace

// The parser only views AText during the call; the returned tree owns copies of every string and
// byte.
TDescObject ParseDescription(std::string_view AText) { return TDescParser(AText).Parse(); }

std::string FormatDescription(const TDescObject& AObject) {
  std::string out;
  FormatObject(AObject, 0, out);
  return out;
}

// Null procs and duplicates are ignored. Lookups run in the order they were registered.
void RegisterFindGlobalComponentProc(TFindGlobalComponent AProc) {
  auto& procs = GlobalLookups();
  if (AProc && std::find(procs.begin(), procs.end(), AProc) == procs.end()) procs.push_back(AProc);
}

// Removes every copy; a proc that was never registered is a no-op.
void UnregisterFindGlobalComponentProc(TFindGlobalComponent AProc) {
  auto& procs = GlobalLookups();
  procs.erase(std::remove(procs.begin(), procs.end(), AProc), procs.end());
}

// The first registered proc that returns a component wins. An empty name returns null without
// asking any proc.
TComponent* FindGlobalComponent(std::u16string_view AName) {
  if (AName.empty()) return nullptr;
  for (TFindGlobalComponent proc : GlobalLookups())
    if (TComponent* c = proc(AName)) return c;
  return nullptr;
}

// Resolves a dotted path. The first segment is looked up among ARoot's components, then as ARoot's
// own name (compared case-insensitively with AsciiSameText), then among global components. Each
// later segment is found inside the one before. For "frmOther.Button1", when the root has neither
// that component nor that name, the global lookup finds frmOther and then its Button1 is found.
TComponent* FindNestedComponent(TComponent* ARoot, std::u16string_view APath) {
  if (APath.empty()) return nullptr;
  size_t dot = APath.find(u'.');
  std::u16string_view first = APath.substr(0, dot);
  TComponent* c = nullptr;
  if (ARoot) {
    c = ARoot->FindComponent(first);
    if (!c && AsciiSameText(ARoot->Name(), first)) c = ARoot;
  }
  if (!c) c = FindGlobalComponent(first);
  // A segment that cannot be found makes c null, which ends the walk and gives null for the whole
  // path.
  while (c && dot != std::u16string_view::npos) {
    APath = APath.substr(dot + 1);
    dot = APath.find(u'.');
    c = c->FindComponent(APath.substr(0, dot));
  }
  return c;
}

// ===========================================================================
// TComponent's part

void TComponent::ReadState(TReader* Reader) { Reader->ReadData(this); }

void TComponent::WriteState(TWriter* Writer) { Writer->WriteData(this); }

// Children are given out only when asked with the component itself as root. Components whose
// HasParent is true are left out of this list.
void TComponent::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  if (Root != this) return;
  for (TComponent* c : FComponents)
    if (!c->HasParent()) Proc(c);
}

// Points the owner's field with this component's name at the component, or clears it. Binding
// needs a field whose class this component inherits from; clearing needs only that the field
// exists.
void TComponent::SetReference(bool AEnable) {
  if (!FOwner || FName.empty()) return;
  const TFieldEntry* field = FieldAddress(FOwner->ClassType(), FName);
  if (!field) return;
  if (AEnable && !InheritsFrom(field->FieldClass)) return;
  field->Set(FOwner, AEnable ? this : nullptr);
}

// ===========================================================================
// TReader

struct TReader::TFixup {
  // A component reference read before its target may exist. It is kept with its line and property
  // path so that errors in DoFixups still name the right place.
  TPersistent* Instance;
  PPropInfo Info;
  UnicodeString Name;
  Integer Line;
  UnicodeString Path;
};

// A half-open range [Pos, End) of values still to be read by the ReadXxx methods.
struct TReader::TCursor {
  const TDescValue* Pos;
  const TDescValue* End;
};

TReader::TReader(TStream* AStream) : TFiler(AStream) {}

TReader::~TReader() = default;

void TReader::Error(Integer ALine, const UnicodeString& APath, const UnicodeString& AMessage) const {
  throw ELocatedReadError(u"Line " + IntToStr(ALine) + u": Error reading " + APath + u": " + AMessage);
}

TComponent* TReader::ReadRootComponent(TComponent* ARoot) {
  // Everything from the current position to the end of the stream is one description.
  Int64 available = FStream->Size() - FStream->Position();
  // The size limit is checked before the buffer is allocated.
  if (available > static_cast<Int64>(MaxDescriptionSize))
    throw EReadError(u"Description too large (more than " + IntToStr(static_cast<Int64>(MaxDescriptionSize)) +
                     u" bytes)");
  // A stream positioned past its end gives a negative count, which is clamped to an empty text.
  std::string text(static_cast<size_t>(std::max<Int64>(available, 0)), '\0');
  if (!text.empty()) FStream->ReadBuffer(text.data(), static_cast<Integer>(text.size()));
  TDescObject desc = ParseDescription(text);

  UnicodeString label = desc.Name.empty() ? desc.ClassName : desc.Name;
  // Owns the root only when this call creates it. It frees that root if anything throws, and the
  // root is released to the caller on success.
  std::unique_ptr<TComponent, void (*)(TComponent*)> made(nullptr, [](TComponent* c) { c->Free(); });
  if (!ARoot) {
    TClass cls = GetClass(desc.ClassName);
    if (!cls) Error(desc.Line, label, u"Class " + desc.ClassName + u" not found");
    if (!cls->InheritsFrom(TComponent::StaticClass()) || !cls->HasFactory())
      Error(desc.Line, label, u"Cannot create an instance of " + desc.ClassName);
    try {
      TObject* o = cls->CreateInstance(nullptr);
      made.reset(static_cast<TComponent*>(o));
    } catch (const Exception& e) {
      Error(desc.Line, label, e.Message());
    }
    ARoot = made.get();
  } else if (!ARoot->ClassNameIs(desc.ClassName)) {
    Error(desc.Line, label, u"The description is of a " + desc.ClassName + u", not of a " + ARoot->ClassName());
  }

  // The root resolves references and methods, and it also owns every component created below it,
  // since FOwner is not changed anywhere else.
  FRoot = FLookupRoot = FOwner = ARoot;
  TComponentState saved = ARoot->ComponentState();
  // The components the root owned beforehand, so that a failed load can tell them apart from the
  // ones it added.
  std::vector<TComponent*> before;
  for (Integer i = 0; i < ARoot->ComponentCount(); ++i) before.push_back(ARoot->Components(i));
  try {
    ARoot->SetComponentState(saved + TComponentState{csLoading, csReading});
    // If another global component already holds the described name, suffixes are tried in turn:
    // "Form1", then "Form1_1", "Form1_2", and so on.
    if (!desc.Name.empty() && desc.Name != ARoot->Name()) {
      // Another top-level component of that name keeps it; this one is numbered.
      UnicodeString name = desc.Name;
      for (Integer n = 1; n < 10000; ++n) {
        TComponent* other = FindGlobalComponent(name);
        if (!other || other == ARoot) break;
        name = desc.Name + u"_" + IntToStr(n);
      }
      try {
        ARoot->SetName(name);
      } catch (const Exception& e) {
        Error(desc.Line, label, e.Message());
      }
    }
    // The root is first in FLoaded, so its Loaded runs before its children's.
    FLoaded.push_back(ARoot);
    FCurrent = &desc;
    FCurrentName = label;
    FParent = nullptr;
    // ReadState goes through ReadData, which reads the root's properties and creates its children
    // recursively.
    ARoot->ReadState(this);
    // csReading is cleared before fixups; csLoading is not touched here.
    ARoot->SetComponentState(ARoot->ComponentState() - TComponentState{csReading});
    DoFixups();
    // Once each, in reading order, after every reference is in place.
    std::vector<TComponent*> loaded;
    // The list is moved out before any Loaded call runs.
    loaded.swap(FLoaded);
    for (TComponent* c : loaded) c->Loaded();
  } catch (...) {
    // Created components are freed newest first, so children go before the components that contain
    // them.
    for (auto it = FCreated.rbegin(); it != FCreated.rend(); ++it) (*it)->Free();
    FCreated.clear();
    // And what the load made the root own on the side (a form's menu bar).
    for (;;) {
      TComponent* extra = nullptr;
      for (Integer i = ARoot->ComponentCount() - 1; i >= 0 && !extra; --i)
        if (std::find(before.begin(), before.end(), ARoot->Components(i)) == before.end()) extra = ARoot->Components(i);
      if (!extra) break;
      extra->Free();
    }
    FLoaded.clear();
    FFixups.clear();
    // A created root is freed by made; only a caller's root gets its earlier state back.
    if (!made) ARoot->SetComponentState(saved - TComponentState{csLoading, csReading});
    throw;
  }
  FCreated.clear();
  // The fixups are already cleared by DoFixups; this also empties the list when nothing was read
  // into it.
  FFixups.clear();
  return made ? made.release() : ARoot;
}

// Creates one described component under FOwner, reads its state recursively and returns it.
TComponent* TReader::ReadComponent(const TDescObject& ADesc) {
  if (++FDepth > MaxDescriptionDepth) Error(ADesc.Line, ADesc.Name, u"Description nested too deeply");
  UnicodeString label = ADesc.Name.empty() ? ADesc.ClassName : ADesc.Name;
  TClass cls = GetClass(ADesc.ClassName);
  if (!cls) Error(ADesc.Line, label, u"Class " + ADesc.ClassName + u" not found");
  if (!cls->InheritsFrom(TComponent::StaticClass()) || !cls->HasFactory())
    Error(ADesc.Line, label, u"Cannot create an instance of " + ADesc.ClassName);
  if (!ADesc.Name.empty()) {
    // Name clashes and field type mismatches are reported before anything is created.
    if (FOwner->FindComponent(ADesc.Name))
      Error(ADesc.Line, label, u"A component named " + ADesc.Name + u" already exists");
    // When the owner's class has a field with this name, the new class must fit that field;
    // otherwise SetReference could not bind it.
    const TFieldEntry* field = FieldAddress(FOwner->ClassType(), ADesc.Name);
    if (field && !cls->InheritsFrom(field->FieldClass))
      Error(ADesc.Line, label,
            u"Field " + field->Name + u" of " + FOwner->ClassName() + u" is a " + field->FieldClass->ClassName());
  }

  TComponent* c = nullptr;
  try {
    // The smart pointer guards the instance until it is recorded in FCreated; from then on
    // ReadRootComponent frees it on failure.
    std::unique_ptr<TObject> o(cls->CreateInstance(FOwner));
    c = static_cast<TComponent*>(o.release());
    FCreated.push_back(c);
    // Covers constructors that did not register with the owner passed to them.
    if (c->Owner() != FOwner) FOwner->InsertComponent(c);
  } catch (const ELocatedReadError&) {
    throw;
  } catch (const Exception& e) {
    Error(ADesc.Line, label, e.Message());
  }
  c->SetComponentState(c->ComponentState() + TComponentState{csLoading, csReading});
  try {
    c->SetName(ADesc.Name);
    // FParent comes from the enclosing object's GetChildParent.
    if (FParent) c->SetParentComponent(FParent);
  } catch (const ELocatedReadError&) {
    throw;
  } catch (const Exception& e) {
    Error(ADesc.Line, label, e.Message());
  }
  FLoaded.push_back(c);

  // ReadState re-enters ReadData and this method, so the context of the enclosing object is saved
  // and restored around it.
  const TDescObject* oldCurrent = FCurrent;
  UnicodeString oldName = FCurrentName;
  TComponent* oldParent = FParent;
  FCurrent = &ADesc;
  FCurrentName = label;
  c->ReadState(this);
  c->SetComponentState(c->ComponentState() - TComponentState{csReading});
  FCurrent = oldCurrent;
  FCurrentName = oldName;
  FParent = oldParent;
  --FDepth;
  return c;
}

// Reads the object that FCurrent points at. Properties go first, so a parent's settings are in
// place before its children are created.
void TReader::ReadData(TComponent* AInstance) {
  KESTRANE_ASSERT(FCurrent);
  const TDescObject& desc = *FCurrent;
  ReadProperties(AInstance, desc.Props, FCurrentName);
  TComponent* oldParent = FParent;
  // Children are parented by the component GetChildParent returns, which need not be the instance
  // itself.
  FParent = AInstance->GetChildParent();
  for (const TDescObject& child : desc.Children) ReadComponent(child);
  FParent = oldParent;
}

void TReader::ReadProperties(TPersistent* AInstance, const std::vector<TDescProperty>& AProps,
                             const UnicodeString& APath) {
  for (const TDescProperty& p : AProps) ReadProperty(AInstance, p, APath);
}

// Published properties are tried first; anything else is offered to DefineProperties. Errors that
// do not yet carry a location get this property's line and its path, for example "Form1.Caption".
void TReader::ReadProperty(TPersistent* AInstance, const TDescProperty& AProp, const UnicodeString& APath) {
  UnicodeString path = APath + u"." + AProp.Name;
  try {
    if (PPropInfo info = GetPropInfo(AInstance, AProp.Name)) {
      ReadPublished(AInstance, info, AProp.Value, path);
      return;
    }
    // Saved and restored because a defined property's reader may itself read nested objects and
    // come back through here.
    const TDescProperty* oldDesc = FPropDesc;
    bool oldHandled = FPropHandled;
    FPropDesc = &AProp;
    FPropHandled = false;
    try {
      AInstance->DefineProperties(this);
    } catch (...) {
      FPropDesc = oldDesc;
      FPropHandled = oldHandled;
      throw;
    }
    // DefineProperty sets FPropHandled when one of the instance's defined names matches.
    bool handled = FPropHandled;
    FPropDesc = oldDesc;
    FPropHandled = oldHandled;
    if (!handled) throw EReadError(u"Property " + AProp.Name + u" does not exist");
  } catch (const ELocatedReadError&) {
    throw;
  } catch (const Exception& e) {
    Error(AProp.Line, path, e.Message());
  }
}

// Checks the value's kind against the property's type kind and stores it. Component references are
// held back as fixups.
void TReader::ReadPublished(TPersistent* AInstance, PPropInfo AInfo, const TDescValue& AValue,
                            const UnicodeString& APath) {
  PTypeInfo type = AInfo->PropType;
  auto writable = [&](bool AHasSetter) {
    if (!AHasSetter) throw EReadError(u"Property " + AInfo->Name + u" is read-only");
  };
  switch (AInfo->Kind()) {
    case tkInteger:
    case tkInt64:
    case tkChar:
    case tkWChar: {
      writable(static_cast<bool>(AInfo->SetOrd));
      Int64 v = 0;
      if (AValue.Kind == TDescValue::vkInteger) {
        v = AValue.Int;
      } else if (AValue.Kind == TDescValue::vkIdent) {
        // An identifier is accepted for an integer only when the type has an ident-to-int lookup
        // and that lookup knows the name.
        Integer named = 0;
        TIdentToInt lookup = FindIdentToInt(type);
        if (!lookup || !lookup(AValue.Str, named)) throw EReadError(u"Invalid property value " + AValue.Str);
        v = named;
      } else {
        WrongValue(AValue, u"Integer");
      }
      // The range is enforced only when the type declares one (MinValue < MaxValue) and only for
      // tkInteger and tkWChar.
      if ((type->Kind == tkInteger || type->Kind == tkWChar) && type->MinValue < type->MaxValue &&
          (v < type->MinValue || v > type->MaxValue))
        throw EReadError(u"Invalid property value " + IntToStr(v));
      AInfo->SetOrd(AInstance, v);
      return;
    }
    case tkEnumeration: {
      writable(static_cast<bool>(AInfo->SetOrd));
      if (AValue.Kind != TDescValue::vkIdent) WrongValue(AValue, u"Identifier");
      // A negative result means the name is not one of the type's values.
      Integer v = GetEnumValue(type, AValue.Str);
      if (v < 0) throw EReadError(u"Invalid property value " + AValue.Str);
      AInfo->SetOrd(AInstance, v);
      return;
    }
    case tkSet: {
      writable(static_cast<bool>(AInfo->SetOrd));
      if (AValue.Kind != TDescValue::vkList) WrongValue(AValue, u"Set");
      // Bit n holds ordinal n, as in TSet. For example, [a, c] with ordinals 0 and 2 gives bits
      // 0b101 = 5.
      UInt64 bits = 0;
      for (const TDescValue& item : AValue.Items) {
        if (item.Kind != TDescValue::vkIdent) WrongValue(item, u"Identifier");
        Integer v = GetEnumValue(type->CompType, item.Str);
        if (v < 0 || v > 63) throw EReadError(u"Invalid property element " + item.Str);
        bits |= UInt64(1) << v;
      }
      AInfo->SetOrd(AInstance, static_cast<Int64>(bits));
      return;
    }
    case tkFloat:
      writable(static_cast<bool>(AInfo->SetFloat));
      // An integer literal is accepted for a float property.
      if (AValue.Kind == TDescValue::vkFloat)
        AInfo->SetFloat(AInstance, AValue.Float);
      else if (AValue.Kind == TDescValue::vkInteger)
        AInfo->SetFloat(AInstance, static_cast<double>(AValue.Int));
      else
        WrongValue(AValue, u"Number");
      return;
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
      writable(static_cast<bool>(AInfo->SetStr));
      if (AValue.Kind != TDescValue::vkString) WrongValue(AValue, u"String");
      AInfo->SetStr(AInstance, AValue.Str);
      return;
    case tkClass: {
      if (type->ClassType && type->ClassType->InheritsFrom(TComponent::StaticClass())) {
        writable(static_cast<bool>(AInfo->SetObj));
        if (AValue.Kind != TDescValue::vkIdent) WrongValue(AValue, u"Component name");
        // "nil" in any letter case clears the reference at once, without a fixup.
        if (AsciiSameText(AValue.Str, u"nil")) {
          AInfo->SetObj(AInstance, nullptr);
          return;
        }
        UnicodeString name = AValue.Str;
        // The OnReferenceName hook may rewrite the name before it is queued.
        ReferenceName(name);
        // Deferred so that a reference may name a component described later in the text.
        FFixups.push_back({AInstance, AInfo, name, AValue.Line, APath});
        return;
      }
      // A property holding a non-component object is read into the object its getter returns; the
      // property setter is not called.
      auto* object = dynamic_cast<TPersistent*>(AInfo->GetObj ? AInfo->GetObj(AInstance) : nullptr);
      if (!object) throw EReadError(u"Property " + AInfo->Name + u" holds no object");
      ReadObjectValue(object, AValue, APath);
      return;
    }
    case tkMethod: {
      if (!AInfo->SetMethod) throw EReadError(u"Property " + AInfo->Name + u" is read-only");
      if (AValue.Kind != TDescValue::vkIdent) WrongValue(AValue, u"Method name");
      if (AsciiSameText(AValue.Str, u"nil")) {
        AInfo->SetMethod(AInstance, TMethod{});
        return;
      }
      // Handlers are always looked up on the lookup root's class and bound to that root.
      const TMethodEntry* entry = MethodAddress(FLookupRoot->ClassType(), AValue.Str);
      if (!entry) throw EReadError(u"Method " + AValue.Str + u" not found in " + FLookupRoot->ClassName());
      AInfo->SetMethod(AInstance, TMethod{FLookupRoot, entry});
      return;
    }
    default:
      throw EReadError(u"Property " + AInfo->Name + u" cannot be read");
  }
}

// The element kinds are checked before Clear, so a malformed list fails while the old contents are
// still intact. EndUpdate is paired with BeginUpdate on both the normal and the error path.
void TReader::ReadObjectValue(TPersistent* AObject, const TDescValue& AValue, const UnicodeString& APath) {
  if (auto* strings = dynamic_cast<TStrings*>(AObject)) {
    if (AValue.Kind != TDescValue::vkList) WrongValue(AValue, u"List of strings");
    for (const TDescValue& item : AValue.Items)
      if (item.Kind != TDescValue::vkString) WrongValue(item, u"String");
    strings->BeginUpdate();
    try {
      strings->Clear();
      for (const TDescValue& item : AValue.Items) strings->Add(item.Str);
    } catch (...) {
      strings->EndUpdate();
      throw;
    }
    strings->EndUpdate();
    return;
  }
  if (auto* collection = dynamic_cast<TCollection*>(AObject)) {
    if (AValue.Kind != TDescValue::vkList) WrongValue(AValue, u"List of items");
    for (const TDescValue& item : AValue.Items)
      if (item.Kind != TDescValue::vkBlock) WrongValue(item, u"Item");
    collection->BeginUpdate();
    try {
      collection->Clear();
      for (size_t i = 0; i < AValue.Items.size(); ++i)
        ReadProperties(collection->Add(), AValue.Items[i].Props, APath + u"[" + IntToStr(static_cast<Int64>(i)) + u"]");
    } catch (...) {
      collection->EndUpdate();
      throw;
    }
    collection->EndUpdate();
    return;
  }
  if (AValue.Kind != TDescValue::vkBlock) WrongValue(AValue, u"Object");
  ReadProperties(AObject, AValue.Props, APath);
}

// The list is moved out first, so FFixups is empty whether resolution succeeds or fails.
void TReader::DoFixups() {
  std::vector<TFixup> fixups;
  fixups.swap(FFixups);
  // Plain names are looked up in one table, so many references stay cheap.
  auto key = [](std::u16string_view AName) {
    UnicodeString k(AName);
    for (WideChar& c : k) c = AsciiUpper(c);
    return k;
  };
  std::unordered_map<UnicodeString, TComponent*> owned;
  for (Integer i = 0; i < FLookupRoot->ComponentCount(); ++i) {
    TComponent* c = FLookupRoot->Components(i);
    // Only components directly owned by the lookup root go into the table. emplace keeps the first
    // of two names that differ only in case.
    if (!c->Name().empty()) owned.emplace(key(c->Name()), c);
  }
  for (const TFixup& f : fixups) {
    TComponent* target = nullptr;
    auto it = f.Name.find(u'.') == UnicodeString::npos ? owned.find(key(f.Name)) : owned.end();
    // Dotted names, and names missing from the table, fall back to FindNestedComponent, which also
    // reaches the root itself and global components.
    target = it != owned.end() ? it->second : FindNestedComponent(FLookupRoot, f.Name);
    if (!target) Error(f.Line, f.Path, u"Component " + f.Name + u" not found");
    try {
      f.Info->SetObj(f.Instance, target);
    } catch (const Exception& e) {
      Error(f.Line, f.Path, e.Message());
    }
  }
}

void TReader::ReferenceName(UnicodeString& AName) {
  if (FOnReferenceName) FOnReferenceName(this, AName);
}

// DefineProperties calls this for each property the instance defines; only the one named in the
// current description is acted on. The reader proc gets a cursor over exactly that one value, and
// the cursor stack is put back to its earlier depth even when the proc throws.
void TReader::DefineProperty(const UnicodeString& AName, const TReaderProc& AReadData, const TWriterProc&, bool) {
  if (!FPropDesc || FPropHandled || !AsciiSameText(AName, FPropDesc->Name)) return;
  FPropHandled = true;
  if (!AReadData) throw EReadError(u"Property " + AName + u" is read-only");
  const TDescValue* value = &FPropDesc->Value;
  size_t depth = FCursors.size();
  FCursors.push_back({value, value + 1});
  try {
    AReadData(this);
  } catch (...) {
    FCursors.resize(depth);
    throw;
  }
  FCursors.resize(depth);
}

// The bytes are copied into a memory stream positioned at 0, so the proc reads them from the
// start.
void TReader::DefineBinaryProperty(const UnicodeString& AName, const TStreamProc& AReadData, const TStreamProc&, bool) {
  if (!FPropDesc || FPropHandled || !AsciiSameText(AName, FPropDesc->Name)) return;
  FPropHandled = true;
  if (!AReadData) throw EReadError(u"Property " + AName + u" is read-only");
  const TDescValue& value = FPropDesc->Value;
  if (value.Kind != TDescValue::vkBinary) WrongValue(value, u"Binary data");
  TMemoryStream data;
  if (!value.Binary.empty()) data.WriteBuffer(value.Binary.data(), static_cast<Integer>(value.Binary.size()));
  data.SetPosition(0);
  AReadData(&data);
}

// Hands out the next value of the innermost cursor and advances it; with no cursor, or an
// exhausted one, it reports what was expected.
const TDescValue& TReader::NextValue(const char16_t* AExpected) {
  if (FCursors.empty() || FCursors.back().Pos == FCursors.back().End)
    throw EReadError(UnicodeString(AExpected) + u" expected but end of value found");
  return *FCursors.back().Pos++;
}

Int64 TReader::ReadInt64() {
  const TDescValue& v = NextValue(u"Integer");
  if (v.Kind != TDescValue::vkInteger) WrongValue(v, u"Integer");
  return v.Int;
}

Integer TReader::ReadInteger() {
  Int64 v = ReadInt64();
  // ReadInt64 accepts the full 64-bit range; this narrows it and refuses values outside the 32-bit
  // range.
  if (v < INT32_MIN || v > INT32_MAX) throw EReadError(u"Integer out of range " + IntToStr(v));
  return static_cast<Integer>(v);
}

bool TReader::ReadBoolean() {
  UnicodeString ident = ReadIdent();
  // The comparison is case-insensitive, so "true" and "TRUE" are accepted.
  if (AsciiSameText(ident, u"True")) return true;
  if (AsciiSameText(ident, u"False")) return false;
  throw EReadError(u"Boolean expected but " + ident + u" found");
}

double TReader::ReadFloat() {
  const TDescValue& v = NextValue(u"Number");
  if (v.Kind == TDescValue::vkFloat) return v.Float;
  // Integers are widened, matching how published float properties are read.
  if (v.Kind == TDescValue::vkInteger) return static_cast<double>(v.Int);
  WrongValue(v, u"Number");
}

UnicodeString TReader::ReadString() {
  const TDescValue& v = NextValue(u"String");
  if (v.Kind != TDescValue::vkString) WrongValue(v, u"String");
  return v.Str;
}

UnicodeString TReader::ReadIdent() {
  const TDescValue& v = NextValue(u"Identifier");
  if (v.Kind != TDescValue::vkIdent) WrongValue(v, u"Identifier");
  return v.Str;
}

void TReader::ReadListBegin() {
  const TDescValue& v = NextValue(u"List");
  if (v.Kind != TDescValue::vkList) WrongValue(v, u"List");
  // Later reads take from this list's items until ReadListEnd removes the cursor.
  FCursors.push_back({v.Items.data(), v.Items.data() + v.Items.size()});
}

bool TReader::EndOfList() { return FCursors.empty() || FCursors.back().Pos == FCursors.back().End; }

void TReader::ReadListEnd() {
  // The bottom cursor belongs to the property value itself, so at least two are needed before a
  // list can be ended.
  if (FCursors.size() < 2) throw EReadError(u"No list to end");
  if (!EndOfList()) throw EReadError(u"End of list expected");
  FCursors.pop_back();
}

// ===========================================================================
// TWriter

void TWriter::WriteDescendent(TComponent* ARoot, TComponent* AAncestor) {
  FRoot = FLookupRoot = ARoot;
  FRootAncestor = AAncestor;
  FAncestor = AAncestor;
  FObject = nullptr;
  FResult = TDescObject();
  WriteComponent(ARoot);
  std::string text = FormatDescription(FResult);
  // The tree is dropped once the text exists, so the writer does not keep its memory.
  FResult = TDescObject();
  if (!text.empty()) FStream->WriteBuffer(text.data(), static_cast<Integer>(text.size()));
}

// Builds a node in a local object. FObject points at it while WriteState fills it, so nothing can
// move it while it is filled; it goes into its parent's children only once finished.
void TWriter::WriteComponent(TComponent* AComponent) {
  TDescObject obj;
  obj.ClassName = AComponent->ClassName();
  obj.Name = AComponent->Name();
  TDescObject* parent = FObject;
  FObject = &obj;
  TComponentState saved = AComponent->ComponentState();
  AComponent->SetComponentState(saved + TComponentState{csWriting});
  try {
    AComponent->WriteState(this);
  } catch (...) {
    AComponent->SetComponentState(AComponent->ComponentState() - TComponentState{csWriting});
    // On failure FObject and the writing flag are restored before the error goes on.
    FObject = parent;
    throw;
  }
  AComponent->SetComponentState(AComponent->ComponentState() - TComponentState{csWriting});
  FObject = parent;
  if (parent)
    parent->Children.push_back(std::move(obj));
  else
    FResult = std::move(obj);
}

// The instance's properties are compared with the current ancestor. Each child gets as its
// ancestor the root ancestor's component of the same name, but only if the classes match exactly.
// FAncestor is restored after each child.
void TWriter::WriteData(TComponent* AInstance) {
  KESTRANE_ASSERT(FObject);
  TPersistent* ancestor = FAncestor;
  WriteProperties(AInstance, ancestor, FObject->Props);
  AInstance->GetChildren(
      [this, ancestor](TComponent* AChild) {
        TComponent* childAncestor = FRootAncestor ? FRootAncestor->FindComponent(AChild->Name()) : nullptr;
        if (childAncestor && childAncestor->ClassType() != AChild->ClassType()) childAncestor = nullptr;
        FAncestor = childAncestor;
        WriteComponent(AChild);
        FAncestor = ancestor;
      },
      FRoot);
}

// Published properties come first. The ancestor is used only for properties it actually has, that
// is, when it inherits from the class declaring the property. DefineProperties then adds its
// values through FProps.
void TWriter::WriteProperties(TPersistent* AInstance, TPersistent* AAncestor, std::vector<TDescProperty>& AOut) {
  for (PPropInfo info : GetPropList(AInstance->ClassType())) {
    if (!IsStoredProp(AInstance, info)) continue;
    TPersistent* ancestor = AAncestor && AAncestor->InheritsFrom(info->Owner) ? AAncestor : nullptr;
    TDescValue value;
    if (WritePublished(AInstance, ancestor, info, value)) AOut.push_back({info->Name, std::move(value), 0});
  }
  std::vector<TDescProperty>* oldProps = FProps;
  TPersistent* oldAncestor = FAncestor;
  FProps = &AOut;
  FAncestor = AAncestor;
  try {
    AInstance->DefineProperties(this);
  } catch (...) {
    FProps = oldProps;
    FAncestor = oldAncestor;
    throw;
  }
  FProps = oldProps;
  FAncestor = oldAncestor;
}

// Returns false to leave the property out. Only properties with both a getter and a setter are
// written, since the reader could not set anything else.
bool TWriter::WritePublished(TPersistent* AInstance, TPersistent* AAncestor, PPropInfo AInfo, TDescValue& AOut) {
  PTypeInfo type = AInfo->PropType;
  switch (AInfo->Kind()) {
    case tkInteger:
    case tkInt64:
    case tkChar:
    case tkWChar:
    case tkEnumeration:
    case tkSet: {
      if (!AInfo->GetOrd || !AInfo->SetOrd) return false;
      Int64 v = AInfo->GetOrd(AInstance);
      // With an ancestor, a value equal to the ancestor's is left out. Without one, a value equal
      // to the declared default is left out.
      if (AAncestor ? v == AInfo->GetOrd(AAncestor) : AInfo->HasDefault && v == AInfo->Default) return false;
      if (type->Kind == tkEnumeration) {
        AOut.Kind = TDescValue::vkIdent;
        AOut.Str = GetEnumName(type, static_cast<Integer>(v));
        if (AOut.Str.empty()) throw EWriteError(u"Invalid value of property " + AInfo->Name);
      } else if (type->Kind == tkSet) {
        AOut.Kind = TDescValue::vkList;
        // Set bits become element names from low to high, so bits 5 become the names of ordinals 0
        // and 2.
        for (Integer bit = 0; bit < 64; ++bit)
          if (static_cast<UInt64>(v) >> bit & 1) {
            TDescValue item;
            item.Kind = TDescValue::vkIdent;
            item.Str = GetEnumName(type->CompType, bit);
            if (item.Str.empty()) throw EWriteError(u"Invalid value of property " + AInfo->Name);
            AOut.Items.push_back(std::move(item));
          }
      } else {
        UnicodeString ident;
        // The int-to-ident lookup applies only to tkInteger, matching the reader, which accepts
        // identifiers for integer properties.
        TIntToIdent lookup = type->Kind == tkInteger ? FindIntToIdent(type) : TIntToIdent();
        if (lookup && lookup(static_cast<Integer>(v), ident)) {
          AOut.Kind = TDescValue::vkIdent;
          AOut.Str = ident;
        } else {
          AOut.Kind = TDescValue::vkInteger;
          AOut.Int = v;
        }
      }
      return true;
    }
    case tkFloat: {
      if (!AInfo->GetFloat || !AInfo->SetFloat) return false;
      double v = AInfo->GetFloat(AInstance);
      // With no ancestor, zero is treated as the default and left out.
      if (AAncestor ? v == AInfo->GetFloat(AAncestor) : v == 0) return false;
      AOut.Kind = TDescValue::vkFloat;
      AOut.Float = v;
      FloatText(v);  // a value that cannot be written fails here, not halfway through the text
      return true;
    }
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString: {
      if (!AInfo->GetStr || !AInfo->SetStr) return false;
      UnicodeString v = AInfo->GetStr(AInstance);
      if (AAncestor ? v == AInfo->GetStr(AAncestor) : v.empty()) return false;
      AOut.Kind = TDescValue::vkString;
      AOut.Str = std::move(v);
      return true;
    }
    case tkClass: {
      if (!AInfo->GetObj) return false;
      TObject* v = AInfo->GetObj(AInstance);
      if (type->ClassType && type->ClassType->InheritsFrom(TComponent::StaticClass())) {
        if (!AInfo->SetObj) return false;
        auto* c = dynamic_cast<TComponent*>(v);
        auto* a = AAncestor ? dynamic_cast<TComponent*>(AInfo->GetObj(AAncestor)) : nullptr;
        UnicodeString text = c ? ReferenceText(c) : UnicodeString();
        // References are compared by component name, since ancestor and descendant hold different
        // instances.
        if (AAncestor && (a ? a->Name() : UnicodeString()) == (c ? c->Name() : UnicodeString())) return false;
        if (text.empty()) {
          // "nil" is written only to clear a reference that the ancestor has.
          if (!a) return false;
          text = u"nil";
        }
        AOut.Kind = TDescValue::vkIdent;
        AOut.Str = text;
        return true;
      }
      auto* object = dynamic_cast<TPersistent*>(v);
      if (!object) return false;
      auto* ancestor = AAncestor ? dynamic_cast<TPersistent*>(AInfo->GetObj(AAncestor)) : nullptr;
      return WriteObjectValue(object, ancestor, AOut);
    }
    case tkMethod: {
      if (!AInfo->GetMethod || !AInfo->SetMethod) return false;
      UnicodeString name = MethodName(FLookupRoot, AInfo->GetMethod(AInstance));
      if (AAncestor) {
        // The ancestor's handler is named against the root ancestor, so handlers with the same
        // name count as unchanged.
        UnicodeString inherited = MethodName(FRootAncestor, AInfo->GetMethod(AAncestor));
        if (inherited == name) return false;
        if (name.empty()) name = u"nil";
      }
      if (name.empty()) return false;
      AOut.Kind = TDescValue::vkIdent;
      AOut.Str = name;
      return true;
    }
    default:
      return false;
  }
}

bool TWriter::WriteObjectValue(TPersistent* AObject, TPersistent* AAncestor, TDescValue& AOut) {
  if (auto* strings = dynamic_cast<TStrings*>(AObject)) {
    auto* ancestor = dynamic_cast<TStrings*>(AAncestor);
    // Without an ancestor an empty list is left out; with one, a list equal to the ancestor's is
    // left out.
    if (ancestor ? strings->Equals(ancestor) : strings->Count() == 0) return false;
    AOut.Kind = TDescValue::vkList;
    for (Integer i = 0; i < strings->Count(); ++i) {
      TDescValue item;
      item.Kind = TDescValue::vkString;
      item.Str = strings->Strings(i);
      AOut.Items.push_back(std::move(item));
    }
    return true;
  }
  if (auto* collection = dynamic_cast<TCollection*>(AObject)) {
    // Items are written without an ancestor, each as a block of its properties.
    auto items = [this](TCollection* ACollection) {
      TDescValue list;
      list.Kind = TDescValue::vkList;
      for (Integer i = 0; i < ACollection->Count(); ++i) {
        TDescValue item;
        item.Kind = TDescValue::vkBlock;
        WriteProperties(ACollection->Items(i), nullptr, item.Props);
        list.Items.push_back(std::move(item));
      }
      return list;
    };
    AOut = items(collection);
    if (auto* ancestor = dynamic_cast<TCollection*>(AAncestor)) {
      std::string mine, theirs;
      // The formatted text of both sides is compared, so the collection is written whenever any
      // item property differs.
      FormatValue(AOut, 0, mine);
      FormatValue(items(ancestor), 0, theirs);
      return mine != theirs;
    }
    return collection->Count() > 0;
  }
  AOut.Kind = TDescValue::vkBlock;
  WriteProperties(AObject, AAncestor, AOut.Props);
  // A nested object with no differing properties is left out.
  return !AOut.Props.empty();
}

// Finds a name the reader can resolve. Components of the lookup root give a plain name, another
// top-level component gives its own name, and anything else gives "Owner.Name". An empty result
// means none of these apply.
UnicodeString TWriter::ReferenceText(TComponent* AComponent) const {
  if (AComponent == FLookupRoot || AComponent->Owner() == FLookupRoot) return AComponent->Name();
  // Another top-level component (a form) by its own name.
  if (!AComponent->Name().empty() && FindGlobalComponent(AComponent->Name()) == AComponent) return AComponent->Name();
  TComponent* owner = AComponent->Owner();
  if (owner && !owner->Name().empty() && !AComponent->Name().empty()) return owner->Name() + u"." + AComponent->Name();
  return UnicodeString();
}

// Inside an open list the value is appended to the innermost list. Otherwise it becomes the single
// value of the defined property, and a second one is an error.
void TWriter::AddValue(TDescValue AValue) {
  if (!FValueStack.empty()) {
    FValueStack.back()->Items.push_back(std::move(AValue));
    return;
  }
  if (FDefinedSet) throw EWriteError(u"A defined property writes one value");
  FDefined = std::move(AValue);
  FDefinedSet = true;
}

void TWriter::WriteInteger(Int64 AValue) {
  TDescValue v;
  v.Kind = TDescValue::vkInteger;
  v.Int = AValue;
  AddValue(std::move(v));
}

void TWriter::WriteBoolean(bool AValue) { WriteIdent(AValue ? u"True" : u"False"); }

// FloatText is called only for its check, so a non-finite value fails here and not during
// formatting.
void TWriter::WriteFloat(double AValue) {
  FloatText(AValue);
  TDescValue v;
  v.Kind = TDescValue::vkFloat;
  v.Float = AValue;
  AddValue(std::move(v));
}

void TWriter::WriteString(const UnicodeString& AValue) {
  TDescValue v;
  v.Kind = TDescValue::vkString;
  v.Str = AValue;
  AddValue(std::move(v));
}

void TWriter::WriteIdent(const UnicodeString& AValue) {
  // Checked so that the output text can be parsed back.
  if (!IsValidIdent(AValue)) throw EWriteError(u"Invalid identifier " + AValue);
  TDescValue v;
  v.Kind = TDescValue::vkIdent;
  v.Str = AValue;
  AddValue(std::move(v));
}

// Only the innermost list grows while others are open, so pointers to the outer lists on the stack
// are not invalidated by reallocation.
void TWriter::WriteListBegin() {
  TDescValue list;
  list.Kind = TDescValue::vkList;
  if (FValueStack.empty()) {
    AddValue(std::move(list));
    // The list has just been moved into FDefined, so the stack starts there.
    FValueStack.push_back(&FDefined);
  } else {
    FValueStack.back()->Items.push_back(std::move(list));
    FValueStack.push_back(&FValueStack.back()->Items.back());
  }
}

void TWriter::WriteListEnd() {
  if (FValueStack.empty()) throw EWriteError(u"No list to end");
  FValueStack.pop_back();
}

// Skipped when there is no data, no writer proc, or no WriteProperties call in progress. For
// example, a proc that calls WriteListBegin, WriteInteger(1), WriteInteger(2) and WriteListEnd
// produces "Name = [1, 2]".
void TWriter::DefineProperty(const UnicodeString& AName, const TReaderProc&, const TWriterProc& AWriteData,
                             bool AHasData) {
  if (!AHasData || !AWriteData || !FProps) return;
  // Cleared before and after, so leftovers from an earlier property can never leak into this one.
  FDefined = TDescValue();
  FDefinedSet = false;
  FValueStack.clear();
  AWriteData(this);
  if (!FDefinedSet) throw EWriteError(u"Property " + AName + u" wrote no value");
  if (!FValueStack.empty()) throw EWriteError(u"Property " + AName + u" left a list open");
  FProps->push_back({AName, std::move(FDefined), 0});
  FDefined = TDescValue();
  FDefinedSet = false;
}

void TWriter::DefineBinaryProperty(const UnicodeString& AName, const TStreamProc&, const TStreamProc& AWriteData,
                                   bool AHasData) {
  if (!AHasData || !AWriteData || !FProps) return;
  TMemoryStream data;
  AWriteData(&data);
  TDescValue v;
  v.Kind = TDescValue::vkBinary;
  // The bytes are copied out of the memory stream before it is destroyed.
  const auto* bytes = static_cast<const unsigned char*>(static_cast<const TCustomMemoryStream&>(data).Memory());
  v.Binary.assign(bytes, bytes + data.Size());
  FProps->push_back({AName, std::move(v), 0});
}

// ===========================================================================
// Whole descriptions

TComponent* ReadComponent(TStream* AStream, TComponent* AInstance) {
  TReader reader(AStream);
  return reader.ReadRootComponent(AInstance);
}

void WriteComponent(TStream* AStream, TComponent* AInstance, TComponent* AAncestor) {
  TWriter writer(AStream);
  writer.WriteDescendent(AInstance, AAncestor);
}

// The description is read from an RCDATA resource with the given name in the module.
TComponent* ReadComponentRes(const UnicodeString& AResName, TComponent* AInstance) {
  TResourceStream stream(HInstance, AResName, u"RCDATA");
  return ReadComponent(&stream, AInstance);
}

// Returns false, without reading, when no RCDATA resource carries the class name. Otherwise it
// reads that resource into the existing instance.
bool InitInheritedComponent(TComponent* AInstance) {
  if (!FindResource(AInstance->ClassName(), u"RCDATA")) return false;
  ReadComponentRes(AInstance->ClassName(), AInstance);
  return true;
}

}  // namespace kestrane

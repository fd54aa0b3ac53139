/*
 * Reads and writes INI-format settings. TCustomIniFile builds typed reads and writes (integers,
 * booleans, dates, floats) and existence checks on top of the string and section calls a subclass
 * supplies. TMemIniFile keeps the file as its raw lines, together with the encoding, line-break
 * style and final break found on load, so comments, spacing and order survive edits. WriteString,
 * EraseSection and DeleteKey pass their edit to Change as a function that reports whether anything
 * changed. TIniFile's Change runs that edit inside a locked read-change-write of the file on disk.
 * Values that would not survive as plain line text are quoted with backslash escapes on write and
 * unquoted on read.
 */
#include "platform/rtl/IniFiles.h"

#include <cstdint>
#include <map>

#include "platform/rtl/SafeWrite.h"
#include "platform/rtl/Text.h"

namespace kestrane {

// ---------------------------------------------------------------------------
// TCustomIniFile

bool TCustomIniFile::SectionExists(const UnicodeString& Section) {
  TStringList names;
  // A section counts as existing here only if ReadSection lists at least one name, so a section
  // with no values counts as absent.
  ReadSection(Section, &names);
  return names.Count() > 0;
}

bool TCustomIniFile::ValueExists(const UnicodeString& Section, const UnicodeString& Ident) {
  TStringList names;
  ReadSection(Section, &names);
  for (Integer i = 0; i < names.Count(); ++i)
    if (AsciiSameText(names[i], Ident)) return true;
  return false;
}

Integer TCustomIniFile::ReadInteger(const UnicodeString& Section, const UnicodeString& Ident, Integer Default) {
  // A missing value reads as an empty string, which StrToIntDef turns into Default.
  return StrToIntDef(ReadString(Section, Ident, UnicodeString()), Default);
}

void TCustomIniFile::WriteInteger(const UnicodeString& Section, const UnicodeString& Ident, Integer Value) {
  WriteString(Section, Ident, IntToStr(Value));
}

bool TCustomIniFile::ReadBool(const UnicodeString& Section, const UnicodeString& Ident, bool Default) {
  // Any nonzero integer reads as true. A text that is not an integer gives Default.
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const UnicodeString& Section, const UnicodeString& Ident, bool Value) {
  // Written as 1 or 0, so ReadBool reads it back as the same value.
  WriteString(Section, Ident, Value ? u"1" : u"0");
}

TDateTime TCustomIniFile::ReadDate(const UnicodeString& Section, const UnicodeString& Ident, TDateTime Default) {
  TDateTime v;
  return TryStrToDate(ReadString(Section, Ident, UnicodeString()), v) ? v : Default;
}

TDateTime TCustomIniFile::ReadDateTime(const UnicodeString& Section, const UnicodeString& Ident, TDateTime Default) {
  TDateTime v;
  return TryStrToDateTime(ReadString(Section, Ident, UnicodeString()), v) ? v : Default;
}

TDateTime TCustomIniFile::ReadTime(const UnicodeString& Section, const UnicodeString& Ident, TDateTime Default) {
  TDateTime v;
  return TryStrToTime(ReadString(Section, Ident, UnicodeString()), v) ? v : Default;
}

double TCustomIniFile::ReadFloat(const UnicodeString& Section, const UnicodeString& Ident, double Default) {
  double v;
  return TryStrToFloat(ReadString(Section, Ident, UnicodeString()), v) ? v : Default;
}

void TCustomIniFile::WriteDate(const UnicodeString& Section, const UnicodeString& Ident, TDateTime Value) {
  WriteString(Section, Ident, DateToStr(Value));
}

void TCustomIniFile::WriteDateTime(const UnicodeString& Section, const UnicodeString& Ident, TDateTime Value) {
  WriteString(Section, Ident, DateTimeToStr(Value));
}

void TCustomIniFile::WriteTime(const UnicodeString& Section, const UnicodeString& Ident, TDateTime Value) {
  WriteString(Section, Ident, TimeToStr(Value));
}

void TCustomIniFile::WriteFloat(const UnicodeString& Section, const UnicodeString& Ident, double Value) {
  WriteString(Section, Ident, FloatToStr(Value));
}

// ---------------------------------------------------------------------------
// Bytes and lines

namespace {

// Well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsUtf8(std::string_view ABytes) {
  for (size_t i = 0; i < ABytes.size();) {
    const auto b = static_cast<unsigned char>(ABytes[i]);
    size_t n;
    uint32_t least, c;
    if (b < 0x80) {
      ++i;
      continue;
    }
    // Lead bytes C0, C1 and above F4 are rejected outright. Example: C3 A9 gives n=1 and c =
    // (0x03<<6)|0x29 = 0xE9, which is at least 0x80 and so accepted. E0 80 80 gives 0, which is
    // below 0x800 and so rejected as overlong.
    if (b >= 0xC2 && b <= 0xDF)
      n = 1, least = 0x80, c = b & 0x1Fu;
    else if (b >= 0xE0 && b <= 0xEF)
      n = 2, least = 0x800, c = b & 0x0Fu;
    else if (b >= 0xF0 && b <= 0xF4)
      n = 3, least = 0x10000, c = b & 0x07u;
    else
      return false;
    // The n continuation bytes must all lie before the end, so a sequence cut off at the end of
    // the data fails.
    if (i + n >= ABytes.size()) return false;
    for (size_t k = 1; k <= n; ++k) {
      const auto t = static_cast<unsigned char>(ABytes[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      c = (c << 6) | (t & 0x3Fu);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

bool IsAscii(std::string_view ABytes) {
  for (char c : ABytes)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// The text of a file's bytes and the form it was in; false for bytes that
// are not text (NUL bytes, or a UTF-8 mark before bytes that are not UTF-8).
bool DecodeIni(std::string_view ABytes, UnicodeString& AText, TIniEncoding& AEncoding) {
  // Marks are checked in order: the UTF-8 mark first, then the two UTF-16 marks. Without a mark,
  // the form is guessed from the bytes.
  if (ABytes.starts_with("\xEF\xBB\xBF")) {
    ABytes.remove_prefix(3);
    if (!IsUtf8(ABytes)) return false;
    AText = Utf8ToString(ABytes);
    AEncoding = ieUtf8Bom;
  } else if (ABytes.starts_with("\xFF\xFE") || ABytes.starts_with("\xFE\xFF")) {
    const bool bigEndian = ABytes[0] == '\xFE';
    AText = Utf16LeToString(ABytes.substr(2));
    // The text is decoded as little-endian and then each unit is byte-swapped. For example,
    // big-endian bytes 00 41 first read as 0x4100 and are swapped back to 0x0041.
    if (bigEndian)
      for (WideChar& c : AText) c = static_cast<WideChar>((c >> 8) | (c << 8));
    AEncoding = bigEndian ? ieUtf16Be : ieUtf16Le;
  } else {
    // Without a mark, any NUL byte means the data is not text.
    if (ABytes.find('\0') != std::string_view::npos) return false;
    // Pure ASCII gives ieAscii; valid UTF-8 with high bytes gives ieUtf8; anything else is decoded
    // by AnsiToString as ieAnsi.
    const bool ascii = IsAscii(ABytes), utf8 = !ascii && IsUtf8(ABytes);
    AText = utf8 ? Utf8ToString(ABytes) : AnsiToString(ABytes);
    AEncoding = ascii ? ieAscii : utf8 ? ieUtf8 : ieAnsi;
  }
  // A UTF-16 text that contains a NUL unit is refused as well.
  return AText.find(u'\0') == UnicodeString::npos;
}

// The lines of a text; a final line break ends the last line.
std::vector<UnicodeString> SplitLines(std::u16string_view AText, bool& ACrLf, bool& AFinalBreak) {
  std::vector<UnicodeString> lines;
  const size_t firstBreak = AText.find(u'\n');
  // The break style comes from the first line break only. Text with no break at all counts as
  // CRLF.
  ACrLf = firstBreak == std::u16string_view::npos || (firstBreak > 0 && AText[firstBreak - 1] == u'\r');
  AFinalBreak = AText.empty() || AText.back() == u'\n';
  size_t start = 0;
  while (start < AText.size()) {
    size_t end = AText.find(u'\n', start);
    const size_t next = end == std::u16string_view::npos ? AText.size() : end + 1;
    if (end == std::u16string_view::npos) end = AText.size();
    // A trailing CR is removed from each line, but a lone CR inside a line is kept. For example,
    // "a\r\nb" gives ["a","b"], and "a\n" gives ["a"] with AFinalBreak true.
    if (end > start && AText[end - 1] == u'\r') --end;
    lines.emplace_back(AText.substr(start, end - start));
    start = next;
  }
  return lines;
}

// What a line is: a section header (with its name), a value (with its
// trimmed name and where the value starts) or anything else.
enum TLineKind { lkOther, lkHeader, lkValue };

TLineKind Classify(std::u16string_view ALine, UnicodeString* AName = nullptr, size_t* AValueAt = nullptr) {
  const UnicodeString line = Trim(ALine);
  // Blank lines and lines starting with ";" after trimming are lkOther. A header needs "[" and "]"
  // at the ends of the trimmed line, and its name is trimmed too: "[ Main ]" gives "Main".
  if (line.empty() || line[0] == u';') return lkOther;
  if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
    if (AName) *AName = Trim(line.substr(1, line.size() - 2));
    return lkHeader;
  }
  // The split is at the first "=" in the untrimmed line, so "a=b=c" has name "a" and value "b=c".
  // AValueAt indexes the original line, skipping spaces and tabs after the "=".
  const size_t eq = ALine.find(u'=');
  if (eq == std::u16string_view::npos) return lkOther;
  if (AName) *AName = Trim(UnicodeString(ALine.substr(0, eq)));
  if (AValueAt) {
    size_t at = eq + 1;
    while (at < ALine.size() && (ALine[at] == u' ' || ALine[at] == u'\t')) ++at;
    *AValueAt = at;
  }
  return lkValue;
}

UnicodeString ValueText(std::u16string_view ALine, size_t AValueAt) {
  return Trim(UnicodeString(ALine.substr(AValueAt)));
}

}  // namespace

// Decodes the same way TMemIniFile does, but keeps only the lines and drops the encoding and break
// style. Bytes that are not text throw before ALines is touched.
void IniBytesToLines(std::string_view ABytes, TStrings* ALines) {
  TIniEncoding form;
  UnicodeString text;
  if (!DecodeIni(ABytes, text, form)) throw EIniFileException(u"Ini file data is not text");
  bool crlf, finalBreak;
  ALines->BeginUpdate();
  ALines->Clear();
  for (auto& line : SplitLines(text, crlf, finalBreak)) ALines->Add(line);
  ALines->EndUpdate();
}

// ---------------------------------------------------------------------------
// Values that would not survive a line of their own

namespace {

bool NeedsQuotes(std::u16string_view v) {
  if (v.empty()) return false;
  // A value is quoted if trimming on read would change it, if it starts with a double quote that
  // reading would strip, or if it holds a control character such as a line break that would split
  // the line. For example, " x" is quoted.
  if (v.front() <= u' ' || v.back() <= u' ' || v.front() == u'"') return true;
  for (WideChar c : v)
    if (c < u' ') return true;
  return false;
}

// For example, a"b followed by a line feed becomes "a\"b\x0A". A tab becomes \x09.
UnicodeString QuoteValue(std::u16string_view v) {
  static const char16_t kHex[] = u"0123456789ABCDEF";
  UnicodeString out = u"\"";
  for (WideChar c : v) {
    if (c == u'"' || c == u'\\') {
      out += u'\\';
      out += c;
    } else if (c < u' ') {
      out += u"\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += c;
    }
  }
  return out + u"\"";
}

// A value in double quotes loses them (as the system's profile calls do);
// inside, \\, \" and \xHH stand for the character.
UnicodeString UnquoteValue(std::u16string_view v) {
  // Text not wrapped in quotes at both ends, including a single double quote, is returned
  // unchanged.
  if (v.size() < 2 || v.front() != u'"' || v.back() != u'"') return UnicodeString(v);
  v = v.substr(1, v.size() - 2);
  UnicodeString out;
  out.reserve(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == u'\\' && i + 1 < v.size()) {
      // \xHH gives the code unit HH; for example, \x0A gives 10. A backslash with no recognised
      // escape after it, such as \n or a short \x4, stays literal.
      if (v[i + 1] == u'x' && i + 3 < v.size() && HexDigitValue(v[i + 2]) >= 0 && HexDigitValue(v[i + 3]) >= 0) {
        out += static_cast<WideChar>(HexDigitValue(v[i + 2]) * 16 + HexDigitValue(v[i + 3]));
        i += 3;
        continue;
      }
      if (v[i + 1] == u'"' || v[i + 1] == u'\\') {
        out += v[++i];
        continue;
      }
    }
    out += v[i];
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// TMemIniFile

TMemIniFile::TMemIniFile(const UnicodeString& AFileName) : TCustomIniFile(AFileName) { LoadValues(); }

void TMemIniFile::LoadValues() {
  std::string bytes;
  DWORD error = ERROR_SUCCESS;
  // An empty file name, or a failed read that leaves error at ERROR_SUCCESS, loads as an empty
  // file. Any error reported by the read throws below.
  if (FFileName.empty() || !ReadFileLocked(FFileName, MaxIniFileSize, bytes, error)) bytes.clear();
  if (error == ERROR_FILE_TOO_LARGE) throw EIniFileException(u"Ini file \"" + FFileName + u"\" is too large");
  if (error != ERROR_SUCCESS) throw EIniFileException(u"Unable to read ini file \"" + FFileName + u"\"");
  LoadBytes(bytes);
}

void TMemIniFile::LoadBytes(std::string_view ABytes) {
  UnicodeString text;
  TIniEncoding encoding;
  if (!DecodeIni(ABytes, text, encoding))
    throw EIniFileException(u"Ini file \"" + FFileName + u"\" is not a text file");
  // A throw from DecodeIni happens before anything is assigned, so lines, break style and encoding
  // are either all replaced or all left as they were.
  FLines = SplitLines(text, FCrLf, FFinalBreak);
  FEncoding = encoding;
}

std::string TMemIniFile::SaveBytes() {
  UnicodeString text;
  for (size_t i = 0; i < FLines.size(); ++i) {
    text += FLines[i];
    // A break follows every line but the last, which gets one only if FFinalBreak is set. This way
    // ["a"] with a final break writes "a" plus one break.
    if (i + 1 < FLines.size() || FFinalBreak) text += FCrLf ? u"\r\n" : u"\n";
  }
  switch (FEncoding) {
    case ieUtf8:
      return StringToUtf8(text);
    case ieUtf8Bom:
      return "\xEF\xBB\xBF" + StringToUtf8(text);
    case ieUtf16Le:
    case ieUtf16Be: {
      std::string bytes = FEncoding == ieUtf16Le ? "\xFF\xFE" : "\xFE\xFF";
      for (WideChar c : text) {
        const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
        // Each unit is written low byte first for ieUtf16Le and high byte first for ieUtf16Be,
        // after the matching mark.
        bytes += FEncoding == ieUtf16Le ? lo : hi;
        bytes += FEncoding == ieUtf16Le ? hi : lo;
      }
      return bytes;
    }
    default: {
      // Single bytes while the text fits and cannot be taken for UTF-8 when
      // read again; else UTF-8 with its mark from now on.
      std::string bytes = StringToAnsi(text);
      if (AnsiToString(bytes) == text && (IsAscii(bytes) || !IsUtf8(bytes))) {
        // A file read as ieAscii stays ieAscii while its text is ASCII. It becomes ieAnsi once
        // single bytes above 0x7F are written.
        if (!IsAscii(bytes)) FEncoding = ieAnsi;
        return bytes;
      }
      FEncoding = ieUtf8Bom;
      return "\xEF\xBB\xBF" + StringToUtf8(text);
    }
  }
}

// The current section is tracked header by header, and the first matching value line is returned.
// Values before any header belong to no section. Sections with the same name are all searched, in
// file order.
Integer TMemIniFile::IndexOfValue(const UnicodeString& Section, const UnicodeString& Ident) const {
  bool inSection = false;
  UnicodeString name;
  for (size_t i = 0; i < FLines.size(); ++i) {
    const TLineKind kind = Classify(FLines[i], &name);
    if (kind == lkHeader)
      inSection = AsciiSameText(name, Section);
    else if (kind == lkValue && inSection && AsciiSameText(name, Ident))
      return static_cast<Integer>(i);
  }
  return -1;
}

bool TMemIniFile::SectionExists(const UnicodeString& Section) {
  UnicodeString name;
  for (const auto& line : FLines)
    if (Classify(line, &name) == lkHeader && AsciiSameText(name, Section)) return true;
  return false;
}

UnicodeString TMemIniFile::ReadString(const UnicodeString& Section, const UnicodeString& Ident,
                                      const UnicodeString& Default) {
  const Integer i = IndexOfValue(Section, Ident);
  if (i < 0) return Default;
  const UnicodeString& line = FLines[static_cast<size_t>(i)];
  size_t at = 0;
  // Classify is run again to find where the value starts on the found line.
  Classify(line, nullptr, &at);
  return UnquoteValue(ValueText(line, at));
}

void TMemIniFile::WriteString(const UnicodeString& Section, const UnicodeString& Ident, const UnicodeString& Value) {
  // A name that would come back as something else (another name, a comment,
  // a section) is refused rather than written as a different entry.
  auto breaks = [](const UnicodeString& s) { return s.find_first_of(u"\r\n") != UnicodeString::npos; };
  // For example, Ident " a" is refused because trimming changes it, and Section "a]b" is refused
  // because the header would end early.
  if (Ident.empty() || Ident.find(u'=') != UnicodeString::npos || Ident[0] == u';' || Ident[0] == u'[' ||
      breaks(Ident) || breaks(Section) || Section.find(u']') != UnicodeString::npos || Trim(Ident) != Ident ||
      Trim(Section) != Section)
    throw EIniFileException(u"Invalid ini file entry \"" + Section + u"\", \"" + Ident + u"\"");
  const UnicodeString value = NeedsQuotes(Value) ? QuoteValue(Value) : Value;
  Change([&] {
    const Integer i = IndexOfValue(Section, Ident);
    if (i >= 0) {
      // The line keeps its name and spacing; only the value changes.
      UnicodeString& line = FLines[static_cast<size_t>(i)];
      size_t at = 0;
      Classify(line, nullptr, &at);
      const UnicodeString changed = line.substr(0, at) + value;
      // Returning false tells Change nothing changed, so there is nothing to write.
      if (changed == line) return false;
      line = changed;
      return true;
    }
    // A new value goes after the section's last value, else after its header.
    Integer after = -1;
    bool inSection = false;
    UnicodeString name;
    for (size_t k = 0; k < FLines.size(); ++k) {
      const TLineKind kind = Classify(FLines[k], &name);
      if (kind == lkHeader) {
        inSection = AsciiSameText(name, Section);
        // For example, with lines "[A]","x=1","","[B]","y=2", writing A/z sets after to 1, so
        // "z=…" goes in at index 2. Values in a later section with the same name move after down
        // further.
        if (inSection && after < 0) after = static_cast<Integer>(k);
      } else if (kind == lkValue && inSection) {
        after = static_cast<Integer>(k);
      }
    }
    const UnicodeString line = Ident + u"=" + value;
    if (after >= 0) {
      FLines.insert(FLines.begin() + after + 1, line);
      return true;
    }
    // A new section at the end, set off by a blank line as each section is.
    if (!FLines.empty() && !Trim(FLines.back()).empty()) FLines.emplace_back();
    FLines.push_back(u"[" + Section + u"]");
    FLines.push_back(line);
    FLines.emplace_back();
    return true;
  });
}

void TMemIniFile::ReadSection(const UnicodeString& Section, TStrings* Strings) {
  Strings->BeginUpdate();
  Strings->Clear();
  bool inSection = false;
  UnicodeString name;
  for (const auto& line : FLines) {
    const TLineKind kind = Classify(line, &name);
    if (kind == lkHeader)
      inSection = AsciiSameText(name, Section);
    else if (kind == lkValue && inSection)
      Strings->Add(name);
  }
  Strings->EndUpdate();
}

void TMemIniFile::ReadSections(TStrings* Strings) {
  Strings->BeginUpdate();
  Strings->Clear();
  std::map<UnicodeString, bool> seen;  // upper-cased names
  UnicodeString name;
  for (const auto& line : FLines)
    if (Classify(line, &name) == lkHeader && seen.emplace(UpperCase(name), true).second) Strings->Add(name);
  Strings->EndUpdate();
}

void TMemIniFile::ReadSectionValues(const UnicodeString& Section, TStrings* Strings) {
  Strings->BeginUpdate();
  Strings->Clear();
  bool inSection = false;
  UnicodeString name;
  size_t at = 0;
  for (const auto& line : FLines) {
    const TLineKind kind = Classify(line, &name, &at);
    if (kind == lkHeader)
      inSection = AsciiSameText(name, Section);
    else if (inSection && kind == lkValue)
      Strings->Add(name + u"=" + ValueText(line, at));
    else if (inSection && !Trim(line).empty() && Trim(line)[0] != u';')
      Strings->Add(Trim(line));
  }
  Strings->EndUpdate();
}

void TMemIniFile::EraseSection(const UnicodeString& Section) {
  Change([&] {
    bool inSection = false, erased = false;
    UnicodeString name;
    std::vector<UnicodeString> kept;
    for (auto& line : FLines) {
      // The header line is itself in its section, so it is dropped too, along with every line up
      // to the next header of another name. All sections with the name are removed, and lines
      // before the first header are kept.
      if (Classify(line, &name) == lkHeader) inSection = AsciiSameText(name, Section);
      if (inSection)
        erased = true;
      else
        kept.push_back(std::move(line));
    }
    FLines = std::move(kept);
    return erased;
  });
}

void TMemIniFile::DeleteKey(const UnicodeString& Section, const UnicodeString& Ident) {
  Change([&] {
    bool deleted = false;
    // The search restarts from the top after each erase, so every duplicate of the value, in every
    // section with the name, is removed.
    for (Integer i; (i = IndexOfValue(Section, Ident)) >= 0; deleted = true) FLines.erase(FLines.begin() + i);
    return deleted;
  });
}

bool TMemIniFile::ValueExists(const UnicodeString& Section, const UnicodeString& Ident) {
  return IndexOfValue(Section, Ident) >= 0;
}

void TMemIniFile::UpdateFile() {
  const std::string bytes = SaveBytes();
  // The saved bytes replace the content on disk as a whole, under the file lock.
  const DWORD error = TryUpdateFileLocked(FFileName, MaxIniFileSize, [&](std::string& AOnDisk) {
    AOnDisk = bytes;
    return true;
  });
  if (error != ERROR_SUCCESS)
    throw EIniFileException(u"Unable to write to \"" + FFileName + u"\": " + SysErrorMessage(error));
}

// Clear and SetStrings do not go through Change. They change only the lines in memory until
// UpdateFile.
void TMemIniFile::Clear() { FLines.clear(); }

void TMemIniFile::GetStrings(TStrings* List) const {
  List->BeginUpdate();
  List->Clear();
  for (const auto& line : FLines) List->Add(line);
  List->EndUpdate();
}

void TMemIniFile::SetStrings(const TStrings* List) {
  std::vector<UnicodeString> lines;
  lines.reserve(static_cast<size_t>(List->Count()));
  for (Integer i = 0; i < List->Count(); ++i) lines.push_back(List->Strings(i));
  // The encoding, break style and final-break setting found on load stay as they were.
  FLines = std::move(lines);
}

void TMemIniFile::Rename(const UnicodeString& AFileName, bool AReload) {
  FFileName = AFileName;
  // Without a reload, the current lines are what UpdateFile writes under the new name.
  if (AReload) LoadValues();
}

// ---------------------------------------------------------------------------
// TIniFile

void TIniFile::Change(const std::function<bool()>& AEdit) {
  // The file as it is now, changed in the one place, under the lock: what
  // other programs wrote meanwhile stays.
  const DWORD error = TryUpdateFileLocked(FFileName, MaxIniFileSize, [&](std::string& ABytes) {
    LoadBytes(ABytes);
    // If AEdit returns false, the bytes read are left as they were.
    if (!AEdit()) return false;
    ABytes = SaveBytes();
    return true;
  });
  if (error == ERROR_FILE_TOO_LARGE) throw EIniFileException(u"Ini file \"" + FFileName + u"\" is too large");
  if (error != ERROR_SUCCESS)
    throw EIniFileException(u"Unable to write to \"" + FFileName + u"\": " + SysErrorMessage(error));
}

}  // namespace kestrane

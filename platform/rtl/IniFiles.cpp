#include "platform/rtl/IniFiles.h"

#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <map>

#include "platform/rtl/SafeWrite.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Text.h"

namespace kestrane {

// ---------------------------------------------------------------------------
// TCustomIniFile

bool TCustomIniFile::SectionExists(const UnicodeString& Section) {
  TStringList names;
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
  return StrToIntDef(ReadString(Section, Ident, UnicodeString()), Default);
}

void TCustomIniFile::WriteInteger(const UnicodeString& Section, const UnicodeString& Ident, Integer Value) {
  WriteString(Section, Ident, IntToStr(Value));
}

bool TCustomIniFile::ReadBool(const UnicodeString& Section, const UnicodeString& Ident, bool Default) {
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const UnicodeString& Section, const UnicodeString& Ident, bool Value) {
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
// Reading files

void IniBytesToLines(std::string_view ABytes, TStrings* ALines) {
  TBytesStream stream(TBytes(ABytes.begin(), ABytes.end()));
  ALines->LoadFromStream(&stream);
}

bool ReadIniFileLines(const UnicodeString& AFileName, TStrings* ALines) {
  ALines->Clear();
  if (AFileName.empty()) return false;
  const std::string path = FileNameToNative(AFileName);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;  // no file yet: empty
  if (!S_ISREG(st.st_mode)) throw EIniFileException(u"Unable to read ini file \"" + AFileName + u"\"");
  if (st.st_size > MaxIniFileSize) throw EIniFileException(u"Ini file \"" + AFileName + u"\" is too large");
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  if (in) {
    bytes.resize(static_cast<size_t>(st.st_size));
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
  }
  if (!in && !in.eof()) throw EIniFileException(u"Unable to read ini file \"" + AFileName + u"\"");
  IniBytesToLines(bytes, ALines);
  return true;
}

// ---------------------------------------------------------------------------
// Values that would not survive a line of their own

namespace {

bool NeedsQuotes(std::u16string_view v) {
  if (v.empty()) return false;
  if (v.front() <= u' ' || v.back() <= u' ' || v.front() == u'"') return true;
  for (WideChar c : v)
    if (c < u' ') return true;
  return false;
}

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
  if (v.size() < 2 || v.front() != u'"' || v.back() != u'"') return UnicodeString(v);
  v = v.substr(1, v.size() - 2);
  UnicodeString out;
  out.reserve(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == u'\\' && i + 1 < v.size()) {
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
  TStringList lines;
  ReadIniFileLines(FFileName, &lines);
  SetStrings(&lines);
}

TMemIniFile::TSection* TMemIniFile::FindSection(const UnicodeString& Section) {
  for (auto& s : FSections)
    if (AsciiSameText(s.Name, Section)) return &s;
  return nullptr;
}

TMemIniFile::TSection& TMemIniFile::AddSection(const UnicodeString& Section) {
  if (TSection* s = FindSection(Section)) return *s;
  FSections.push_back(TSection{Section, {}});
  return FSections.back();
}

Integer TMemIniFile::IndexOfName(const TSection& ASection, const UnicodeString& Ident) {
  for (size_t i = 0; i < ASection.Lines.size(); ++i) {
    const UnicodeString& line = ASection.Lines[i];
    const size_t eq = line.find(u'=');
    if (eq != UnicodeString::npos && AsciiSameText(std::u16string_view(line).substr(0, eq), Ident))
      return static_cast<Integer>(i);
  }
  return -1;
}

bool TMemIniFile::SectionExists(const UnicodeString& Section) { return FindSection(Section) != nullptr; }

UnicodeString TMemIniFile::ReadString(const UnicodeString& Section, const UnicodeString& Ident,
                                      const UnicodeString& Default) {
  TSection* s = FindSection(Section);
  if (!s) return Default;
  const Integer i = IndexOfName(*s, Ident);
  if (i < 0) return Default;
  const UnicodeString& line = s->Lines[static_cast<size_t>(i)];
  return UnquoteValue(std::u16string_view(line).substr(line.find(u'=') + 1));
}

void TMemIniFile::WriteString(const UnicodeString& Section, const UnicodeString& Ident, const UnicodeString& Value) {
  // A name with "=" or a line break would come back as something else; refuse
  // it rather than write a different entry. Values are quoted when needed.
  auto breaks = [](const UnicodeString& s) { return s.find_first_of(u"\r\n") != UnicodeString::npos; };
  if (Ident.empty() || Ident.find(u'=') != UnicodeString::npos || breaks(Ident) || breaks(Section) ||
      Section.find(u']') != UnicodeString::npos || Trim(Ident) != Ident || Trim(Section) != Section)
    throw EIniFileException(u"Invalid ini file entry \"" + Section + u"\", \"" + Ident + u"\"");
  TSection& s = AddSection(Section);
  const Integer i = IndexOfName(s, Ident);
  const UnicodeString line = Ident + u"=" + (NeedsQuotes(Value) ? QuoteValue(Value) : Value);
  if (i >= 0)
    s.Lines[static_cast<size_t>(i)] = line;
  else
    s.Lines.push_back(line);
  Changed();
}

void TMemIniFile::ReadSection(const UnicodeString& Section, TStrings* Strings) {
  Strings->BeginUpdate();
  Strings->Clear();
  if (TSection* s = FindSection(Section)) {
    for (const auto& line : s->Lines) {
      const size_t eq = line.find(u'=');
      if (eq != UnicodeString::npos) Strings->Add(line.substr(0, eq));
    }
  }
  Strings->EndUpdate();
}

void TMemIniFile::ReadSections(TStrings* Strings) {
  Strings->BeginUpdate();
  Strings->Clear();
  for (const auto& s : FSections) Strings->Add(s.Name);
  Strings->EndUpdate();
}

void TMemIniFile::ReadSectionValues(const UnicodeString& Section, TStrings* Strings) {
  Strings->BeginUpdate();
  Strings->Clear();
  if (TSection* s = FindSection(Section))
    for (const auto& line : s->Lines) Strings->Add(line);
  Strings->EndUpdate();
}

void TMemIniFile::EraseSection(const UnicodeString& Section) {
  for (auto it = FSections.begin(); it != FSections.end(); ++it) {
    if (AsciiSameText(it->Name, Section)) {
      FSections.erase(it);
      Changed();
      return;
    }
  }
}

void TMemIniFile::DeleteKey(const UnicodeString& Section, const UnicodeString& Ident) {
  TSection* s = FindSection(Section);
  if (!s) return;
  const Integer i = IndexOfName(*s, Ident);
  if (i < 0) return;
  s->Lines.erase(s->Lines.begin() + i);
  Changed();
}

bool TMemIniFile::ValueExists(const UnicodeString& Section, const UnicodeString& Ident) {
  TSection* s = FindSection(Section);
  return s && IndexOfName(*s, Ident) >= 0;
}

void TMemIniFile::UpdateFile() {
  TStringList lines;
  GetStrings(&lines);
  TBytesStream stream;
  lines.SaveToStream(&stream);
  const TBytes& bytes = stream.Bytes();
  const std::string_view content(reinterpret_cast<const char*>(bytes.data()), static_cast<size_t>(stream.Size()));
  try {
    WriteFileSafely(FFileName, content);
  } catch (const EFCreateError& e) {
    throw EIniFileException(u"Unable to write to \"" + FFileName + u"\": " + e.Message());
  }
}

void TMemIniFile::Clear() { FSections.clear(); }

void TMemIniFile::GetStrings(TStrings* List) const {
  List->BeginUpdate();
  List->Clear();
  for (const auto& s : FSections) {
    List->Add(u"[" + s.Name + u"]");
    for (const auto& line : s.Lines) List->Add(line);
    List->Add(UnicodeString());
  }
  List->EndUpdate();
}

void TMemIniFile::SetStrings(const TStrings* List) {
  std::vector<TSection> sections;
  std::map<UnicodeString, size_t> index;  // upper-cased name -> section
  size_t current = SIZE_MAX;
  for (Integer i = 0; i < List->Count(); ++i) {
    const UnicodeString line = Trim(List->Strings(i));
    if (line.empty() || line[0] == u';') continue;
    if (line.front() == u'[' && line.back() == u']') {
      const UnicodeString name = line.substr(1, line.size() - 2);
      auto [it, added] = index.emplace(UpperCase(name), sections.size());
      if (added) sections.push_back(TSection{name, {}});
      current = it->second;
    } else if (current != SIZE_MAX) {
      sections[current].Lines.push_back(line);
    }
  }
  FSections = std::move(sections);
}

void TMemIniFile::Rename(const UnicodeString& AFileName, bool AReload) {
  FFileName = AFileName;
  if (AReload) LoadValues();
}

}  // namespace kestrane

// Any bytes as an ini file: they must read without a crash or be refused as
// not text; the image's lines are the file's lines; a value written into the
// image reads back unchanged; and writing one value changes only that value's
// line (or adds one line to its section, or a new section at the end).
#include <cstdint>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IniFiles.h"

using namespace kestrane;

namespace {

std::vector<UnicodeString> LinesOf(const TMemIniFile& AIni) {
  TStringList list;
  AIni.GetStrings(&list);
  std::vector<UnicodeString> lines;
  for (Integer i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
  return lines;
}

// Writes the value and checks that nothing but its line changed.
void WriteOneValue(TMemIniFile& AIni, const UnicodeString& ASection, const UnicodeString& AIdent,
                   const UnicodeString& AValue) {
  const std::vector<UnicodeString> before = LinesOf(AIni);
  const bool existed = AIni.ValueExists(ASection, AIdent), sectionExisted = AIni.SectionExists(ASection);
  try {
    AIni.WriteString(ASection, AIdent, AValue);
  } catch (const EIniFileException&) {
    // A name that cannot be written back is refused, and nothing changes.
    if (LinesOf(AIni) != before) __builtin_trap();
    return;
  }
  if (AIni.ReadString(ASection, AIdent, u"") != AValue) __builtin_trap();
  const std::vector<UnicodeString> after = LinesOf(AIni);
  size_t same = 0;
  while (same < before.size() && same < after.size() && before[same] == after[same]) ++same;
  if (!sectionExisted) {
    // Only lines added at the end.
    if (same != before.size()) __builtin_trap();
    return;
  }
  const size_t added = existed ? 0 : 1;
  if (after.size() != before.size() + added) __builtin_trap();
  // Everything after the one changed or added line is as it was.
  for (size_t i = same + 1; i < after.size(); ++i)
    if (after[i] != before[i - added]) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  TStringList lines;
  try {
    IniBytesToLines(std::string_view(reinterpret_cast<const char*>(data), size), &lines);
  } catch (const EIniFileException&) {
    return 0;  // not text
  }
  TMemIniFile ini{UnicodeString()};
  ini.SetStrings(&lines);

  TStringList sections, names, written;
  ini.ReadSections(&sections);
  for (Integer i = 0; i < sections.Count(); ++i) {
    ini.ReadSection(sections[i], &names);
    for (Integer k = 0; k < names.Count(); ++k) {
      ini.ReadString(sections[i], names[k], u"");
      ini.ReadInteger(sections[i], names[k], 0);
      ini.ReadFloat(sections[i], names[k], 0);
      ini.ReadDateTime(sections[i], names[k], 0);
    }
  }
  ini.GetStrings(&written);
  if (!written.Equals(&lines)) __builtin_trap();

  UnicodeString value;
  for (size_t i = 0; i + 1 < size && i < 64; i += 2)
    value.push_back(static_cast<WideChar>(data[i] | (data[i + 1] << 8)));
  if (sections.Count() > 0) {
    // An existing value, a new value of an existing section, a new section.
    ini.ReadSection(sections[0], &names);
    if (names.Count() > 0) WriteOneValue(ini, sections[0], names[names.Count() - 1], value);
    WriteOneValue(ini, sections[sections.Count() - 1], u"FuzzValue", value);
  }
  WriteOneValue(ini, u"Fuzz Section", u"FuzzValue", value);
  return 0;
}

// Any bytes as an ini file: they must read without a crash, and what the
// image writes out must read back as the same image.
#include <cstdint>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IniFiles.h"

using namespace kestrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  TStringList lines;
  IniBytesToLines(std::string_view(reinterpret_cast<const char*>(data), size), &lines);
  TMemIniFile ini{UnicodeString()};
  ini.SetStrings(&lines);

  TStringList sections, names, written, again;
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
  TMemIniFile second{UnicodeString()};
  second.SetStrings(&written);
  second.GetStrings(&again);
  if (!again.Equals(&written)) __builtin_trap();

  // A value written into the image reads back unchanged, whatever it holds.
  if (sections.Count() > 0) {
    UnicodeString value;
    for (size_t i = 0; i + 1 < size && i < 64; i += 2)
      value.push_back(static_cast<WideChar>(data[i] | (data[i + 1] << 8)));
    try {
      ini.WriteString(sections[0], u"FuzzValue", value);
      if (ini.ReadString(sections[0], u"FuzzValue", u"") != value) __builtin_trap();
    } catch (const EIniFileException&) {
      // A section name that cannot be written back is refused.
    }
  }
  return 0;
}

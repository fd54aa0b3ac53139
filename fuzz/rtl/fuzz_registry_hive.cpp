// Any bytes as a registry hive file: reading never crashes; a damaged one
// reads as a hive without keys, is told about once and refuses writes,
// unchanged; a hive that reads is written back (through the registry, into
// its own folder) and reads again; nothing appears outside the hive folder.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "platform/rtl/Registry.h"
#include "platform/rtl/Text.h"

using namespace kestrane;

namespace {

// A folder of our own for the run, removed at exit.
struct TScratch {
  std::filesystem::path Path;
  TScratch() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kestrane-fuzz-hive-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) __builtin_trap();
    Path = tmpl;
    testing_hooks::SetRegistryFolder(Utf8ToString(tmpl));
  }
  ~TScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
};

std::filesystem::path Folder() {
  static const TScratch scratch;
  return scratch.Path;
}

void Walk(TRegistry& AReg, int ADepth) {
  TStringList values, keys;
  AReg.GetValueNames(&values);
  for (Integer i = 0; i < values.Count(); ++i) {
    AReg.GetDataType(values[i]);
    AReg.GetDataSize(values[i]);
    try {
      AReg.ReadString(values[i]);
    } catch (const ERegistryException&) {
    }
  }
  if (ADepth > 8) return;
  AReg.GetKeyNames(&keys);
  for (Integer i = 0; i < keys.Count() && i < 16; ++i) {
    TRegistry child(KEY_READ);
    if (child.OpenKey(u"\\" + AReg.CurrentPath() + u"\\" + keys[i], false)) Walk(child, ADepth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  bool parses = true;
  try {
    ParseRegistryHive(bytes);
  } catch (const ERegistryException&) {
    parses = false;
  }
  const std::filesystem::path hive = Folder() / "HKEY_CURRENT_USER.hive";
  {
    std::ofstream out(hive, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // Forget what was read before: the file changed under the same name.
  testing_hooks::SetRegistryFolder(Utf8ToString(Folder().string()));
  // An empty file is a hive without keys; any other that does not parse is
  // damaged: it reads as empty, is told about once and is never written.
  const bool damaged = !bytes.empty() && !parses;
  TRegistry reg;
  if (!reg.OpenKey(u"", false)) __builtin_trap();
  if (TakeRegistryDamage(HKEY_CURRENT_USER).empty() == damaged) __builtin_trap();
  if (!TakeRegistryDamage(HKEY_CURRENT_USER).empty()) __builtin_trap();
  Walk(reg, 0);
  auto onDisk = [&] {
    std::ifstream in(hive, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  try {
    reg.WriteString(u"FuzzValue", u"x");
    if (damaged) __builtin_trap();
    ParseRegistryHive(onDisk());
  } catch (const ERegistryException&) {
    if (!damaged || onDisk() != bytes) __builtin_trap();
  }
  for (const auto& entry : std::filesystem::directory_iterator(Folder()))
    if (entry.path() != hive) __builtin_trap();
  return 0;
}

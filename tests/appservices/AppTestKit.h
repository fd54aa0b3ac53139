#pragma once
// A private world for each application-services test: its own data folder
// (the "Windows" and "system" folders and the registry hives), its own folder
// of named shared memory, the neutral operating-system profile and a fresh
// desktop on the virtual clock.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/rtl/OSProfile.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/SafeWrite.h"
#include "platform/rtl/SystemObjects.h"
#include "platform/rtl/Text.h"
#include "platform/win/Desktop.h"

namespace kestrane {

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = ::testing::TempDir() + "kestrane-app-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    FDir = tmpl;
    std::filesystem::create_directories(FDir / "data");
    ::setenv("XDG_DATA_HOME", (FDir / "data").c_str(), 1);
    testing_hooks::SetRegistryFolder(Utf8ToString((FDir / "hives").string()));
    testing_hooks::SetMappingFolder((FDir / "mappings").string());
    ResetOSProfile();
    TDesktop::Instance().Reset();
  }
  void TearDown() override {
    testing_hooks::FailSafeWriteRenameAt(-1);
    testing_hooks::SetFileLockTimeout(-1);
    testing_hooks::SetRegistryFolder(UnicodeString());
    testing_hooks::SetMappingFolder({});
    ResetOSProfile();
    std::filesystem::remove_all(FDir);
  }
  UnicodeString Path(const std::string& name) const { return Utf8ToString((FDir / name).string()); }
  std::string Slurp(const std::string& name) const { return SlurpPath(FDir / name); }
  static std::string SlurpPath(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(FDir / name, std::ios::binary) << bytes;
  }
  std::filesystem::path FDir;
};

}  // namespace kestrane

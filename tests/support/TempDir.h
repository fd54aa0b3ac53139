#pragma once
// A fixture with a fresh folder of its own for each test, removed after it,
// and small helpers to put, read and list the files in it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/rtl/Text.h"

namespace kestrane::testkit {

class TTempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = ::testing::TempDir() + "kestrane-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    FDir = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(FDir); }

  UnicodeString Path(const char* AName) const { return Utf8ToString((FDir / AName).string()); }
  std::string Slurp(const char* AName) const {
    std::ifstream in(FDir / AName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Put(const char* AName, const std::string& ABytes) const {
    std::ofstream(FDir / AName, std::ios::binary) << ABytes;
  }
  // The names in the folder, sorted, so a test sees any file left behind.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(FDir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path FDir;
};

}  // namespace kestrane::testkit

#pragma once
// A file's permission bits as a value of its own, so a failed check shows them
// in octal ("0640") rather than as a decimal number or raw bytes:
//   EXPECT_EQ(testkit::ModeOf(FDir / "a.ini"), testkit::TFileMode(0640));
//   EXPECT_EQ(testkit::ModeOf(FDir / "a.ini") & testkit::TFileMode(0007), testkit::TFileMode(0));

#include <cstdio>
#include <filesystem>
#include <ostream>

namespace kestrane::testkit {

class TFileMode {
 public:
  constexpr explicit TFileMode(unsigned ABits) : FBits(ABits) {}

  // Masking keeps "unknown" (no such file) unknown, so it never passes a check.
  friend constexpr TFileMode operator&(TFileMode a, TFileMode b) {
    return a.FBits == kUnknown || b.FBits == kUnknown ? TFileMode(kUnknown) : TFileMode(a.FBits & b.FBits);
  }
  friend constexpr bool operator==(TFileMode, TFileMode) = default;
  friend void PrintTo(TFileMode AMode, std::ostream* AOut) {
    if (AMode.FBits == kUnknown) {
      *AOut << "unknown";
      return;
    }
    char octal[16];
    std::snprintf(octal, sizeof octal, "0%03o", AMode.FBits);
    *AOut << octal;
  }

  static constexpr unsigned kUnknown = static_cast<unsigned>(std::filesystem::perms::unknown);

 private:
  unsigned FBits;
};

// The permission bits of a file (of a link's target); unknown when it is missing.
inline TFileMode ModeOf(const std::filesystem::path& APath) {
  const auto perms = std::filesystem::status(APath).permissions();
  return TFileMode(perms == std::filesystem::perms::unknown ? TFileMode::kUnknown
                                                            : static_cast<unsigned>(perms) & 07777);
}

}  // namespace kestrane::testkit

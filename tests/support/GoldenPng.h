#pragma once
// Pictures compared with golden PNG files kept beside the tests.
//
// With KESTRANE_UPDATE_GOLDEN set in the environment the picture is written
// as the new golden instead (and the comparison passes), so a reviewer looks
// at the changed PNGs in the commit. Antialiased text may differ a little
// between font library versions: callers that draw text allow a few pixels.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/Codecs.h"
#include "platform/gfx/Gdi.h"
#include "platform/rtl/SafeWrite.h"
#include "platform/rtl/Text.h"

namespace kestrane::testkit {

// How unlike the golden a picture may be. A pixel's difference is its largest
// colour-channel difference (alpha is not compared).
struct TPixelTolerance {
  // Each pair: at most Count pixels may differ by more than Threshold.
  std::vector<std::pair<int, int>> Limits;  // {Threshold, Count}
  // No pixel may differ by more than this.
  int Worst = 255;
};

inline bool UpdatingGoldens() {
  const char* update = std::getenv("KESTRANE_UPDATE_GOLDEN");
  return update && *update;
}

// ABitmap: a 24- or 32-bit DIB section of the golden's size.
inline ::testing::AssertionResult MatchesGolden(HBITMAP ABitmap, const std::string& APath,
                                                const TPixelTolerance& ATolerance = {{{0, 0}}}) {
  if (UpdatingGoldens()) {
    WriteFileSafely(Utf8ToString(APath), WritePng(ABitmap));
    return ::testing::AssertionSuccess() << "golden written to " << APath;
  }
  std::ifstream in(APath, std::ios::binary);
  if (!in) return ::testing::AssertionFailure() << "missing " << APath << " (KESTRANE_UPDATE_GOLDEN=1 writes it)";
  std::stringstream bytes;
  bytes << in.rdbuf();
  TDecodedImage golden = ReadPng(bytes.str());
  struct TFree {
    HBITMAP B;
    ~TFree() { DeleteObject(B); }
  } freeGolden{golden.Bitmap};

  BITMAP g, p;
  GetObject(golden.Bitmap, sizeof g, &g);
  GetObject(ABitmap, sizeof p, &p);
  if (g.bmWidth != p.bmWidth || g.bmHeight != p.bmHeight)
    return ::testing::AssertionFailure() << "size " << p.bmWidth << "x" << p.bmHeight << " unlike " << APath << "'s "
                                         << g.bmWidth << "x" << g.bmHeight;
  if (!p.bmBits || (p.bmBitsPixel != 24 && p.bmBitsPixel != 32))
    return ::testing::AssertionFailure() << "not a 24- or 32-bit DIB section";
  const int pStep = p.bmBitsPixel / 8, gStep = g.bmBitsPixel / 8;
  std::vector<int> over(ATolerance.Limits.size());
  int worst = 0;
  for (int y = 0; y < p.bmHeight; ++y) {
    const auto* a = static_cast<const uint8_t*>(p.bmBits) + size_t(y) * p.bmWidthBytes;
    const auto* b = static_cast<const uint8_t*>(g.bmBits) + size_t(y) * g.bmWidthBytes;
    for (int x = 0; x < p.bmWidth; ++x) {
      int d = 0;
      for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(a[x * pStep + c]) - int(b[x * gStep + c])));
      worst = std::max(worst, d);
      for (size_t i = 0; i < over.size(); ++i) over[i] += d > ATolerance.Limits[i].first;
    }
  }
  if (worst > ATolerance.Worst)
    return ::testing::AssertionFailure() << "a pixel differs by " << worst << " from " << APath;
  for (size_t i = 0; i < over.size(); ++i)
    if (over[i] > ATolerance.Limits[i].second)
      return ::testing::AssertionFailure()
             << over[i] << " pixels differ by more than " << ATolerance.Limits[i].first << " from " << APath;
  return ::testing::AssertionSuccess();
}

}  // namespace kestrane::testkit

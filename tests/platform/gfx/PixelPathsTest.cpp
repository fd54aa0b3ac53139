// The conversion kernels and the copy, blend and fill paths that mix 24- and
// 32-bit surfaces (32-bit ones with and without alpha), each checked against
// the per-pixel definition.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gfx/Gdi.h"
#include "platform/gfx/Pixels.h"
#include "tests/platform/gfx/TestSurface.h"

namespace kestrane {
namespace {

// Distinct values everywhere, alpha included.
void FillPattern(Surface& s, uint32_t seed) {
  for (Integer y = 0; y < s.H; ++y)
    for (Integer x = 0; x < s.W; ++x)
      s.Set(x, y, (seed + uint32_t(x) * 0x01030507u + uint32_t(y) * 0x0B0D1113u) | 0x10000000u);
}

constexpr uint32_t Div255(uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

uint32_t Over(uint32_t d, uint32_t s) {
  uint32_t r = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    uint32_t v = ((s >> sh) & 255) + Div255(((d >> sh) & 255) * (255 - (s >> 24)));
    r |= std::min(v, 255u) << sh;
  }
  return r;
}

TEST(PixelKernels, Expand24AndPack24MatchTheirDefinitionAtEveryLength) {
  std::vector<uint8_t> packed(3 * 64 + 3);
  for (size_t i = 0; i < packed.size(); ++i) packed[i] = uint8_t(i * 37 + 11);
  for (size_t off : {0u, 1u, 3u}) {
    for (size_t n = 0; n <= 40; ++n) {
      std::vector<uint32_t> out(n + 1, 0xDEADBEEFu);
      pixels::Expand24(out.data(), packed.data() + off, n, 0x7F000000u);
      for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = packed.data() + off + 3 * i;
        ASSERT_EQ(out[i], p[0] | (p[1] << 8) | (p[2] << 16) | 0x7F000000u) << n << " " << i;
      }
      ASSERT_EQ(out[n], 0xDEADBEEFu) << "wrote past the end, n=" << n;
      std::vector<uint8_t> back(3 * n + 4, 0xAB);
      pixels::Pack24(back.data() + off % 2, out.data(), n);
      for (size_t i = 0; i < 3 * n; ++i) ASSERT_EQ(back[off % 2 + i], packed[off + i]) << n << " " << i;
      for (size_t i = off % 2 + 3 * n; i < back.size(); ++i) ASSERT_EQ(back[i], 0xAB) << "wrote past the end, n=" << n;
      if (off % 2) {
        ASSERT_EQ(back[0], 0xAB);
      }
    }
  }
}

TEST(PixelKernels, PremultiplyIsMulDivOfEveryChannelAndAlpha) {
  std::vector<uint32_t> src(256), dst(257);
  for (uint32_t a = 0; a < 256; ++a) {
    for (uint32_t c = 0; c < 256; ++c) src[c] = a << 24 | c << 16 | (255 - c) << 8 | ((c * 7 + a) & 255);
    for (size_t n : {size_t(256), size_t(13)}) {  // whole vectors, and a tail
      dst[n] = 0xDEADBEEFu;
      pixels::Premultiply(dst.data(), src.data() + (256 - n), n);
      for (size_t i = 0; i < n; ++i) {
        uint32_t s = src[256 - n + i], want = a << 24;
        for (int sh = 0; sh < 24; sh += 8) want |= uint32_t(MulDiv(Integer((s >> sh) & 255), Integer(a), 255)) << sh;
        ASSERT_EQ(dst[i], want) << "a=" << a << " i=" << i;
      }
      ASSERT_EQ(dst[n], 0xDEADBEEFu);
    }
  }
}

// Runs of clear pixels are skipped in steps: every mix of clear, opaque and
// partly clear pixels, in runs that start and end anywhere, gives the formula.
TEST(PixelKernels, PremultiplyMixedRunsGiveTheFormula) {
  for (size_t run : {size_t(1), size_t(3), size_t(8), size_t(9), size_t(16), size_t(21)}) {
    std::vector<uint32_t> src(83), dst(84);
    for (size_t i = 0; i < src.size(); ++i) {
      const uint32_t kind = uint32_t(i / run) % 3, a = kind == 0 ? 0 : kind == 1 ? 255 : uint32_t(i * 37) & 255;
      src[i] = a << 24 | uint32_t(i * 2654435761u) >> 8;
    }
    dst[src.size()] = 0xDEADBEEFu;
    pixels::Premultiply(dst.data(), src.data(), src.size());
    for (size_t i = 0; i < src.size(); ++i) {
      uint32_t s = src[i], a = s >> 24, want = a << 24;
      for (int sh = 0; sh < 24; sh += 8) want |= uint32_t(MulDiv(Integer((s >> sh) & 255), Integer(a), 255)) << sh;
      ASSERT_EQ(dst[i], want) << "run=" << run << " i=" << i;
    }
    ASSERT_EQ(dst[src.size()], 0xDEADBEEFu);
  }
}

// Fill writes exactly its range, from every alignment of the first pixel;
// FillRows the same on each of its rows and nothing between them.
TEST(PixelKernels, FillWritesExactlyItsRangeFromEveryStart) {
  for (size_t n : {size_t(0), size_t(1), size_t(3), size_t(4), size_t(15), size_t(16), size_t(37), size_t(100)}) {
    for (size_t from = 0; from < 4; ++from) {
      std::vector<uint32_t> buf(n + 8, 0xDEADBEEFu);
      pixels::Fill(buf.data() + from, n, 0x11223344u);
      for (size_t i = 0; i < buf.size(); ++i)
        ASSERT_EQ(buf[i], i >= from && i < from + n ? 0x11223344u : 0xDEADBEEFu) << "n=" << n << " from=" << from;
      const size_t stride = n + 9, rows = 3;
      std::vector<uint32_t> rect(stride * rows + 8, 0xDEADBEEFu);
      pixels::FillRows(rect.data() + from, stride, n, rows, 0x55667788u);
      for (size_t i = 0; i < rect.size(); ++i) {
        const bool in = i >= from && i - from < stride * rows && (i - from) % stride < n;
        ASSERT_EQ(rect[i], in ? 0x55667788u : 0xDEADBEEFu) << "rows, n=" << n << " from=" << from << " i=" << i;
      }
    }
  }
}

// Copy is memmove: overlapping ranges either way, whole vectors and tails.
TEST(PixelKernels, CopyMovesOverlappingRangesEitherWay) {
  for (size_t n : {size_t(0), size_t(1), size_t(3), size_t(4), size_t(17), size_t(64), size_t(103)}) {
    for (ptrdiff_t shift : {ptrdiff_t(-5), ptrdiff_t(-1), ptrdiff_t(0), ptrdiff_t(1), ptrdiff_t(4), ptrdiff_t(37)}) {
      std::vector<uint32_t> buf(n + 100);
      for (size_t i = 0; i < buf.size(); ++i) buf[i] = uint32_t(i * 2654435761u);
      std::vector<uint32_t> want = buf;
      const size_t from = 50, to = size_t(ptrdiff_t(from) + shift);
      std::copy(buf.begin() + ptrdiff_t(from), buf.begin() + ptrdiff_t(from + n), want.begin() + ptrdiff_t(to));
      // want was copied from an untouched source, as memmove must behave.
      pixels::Copy(buf.data() + to, buf.data() + from, n);
      ASSERT_EQ(buf, want) << "n=" << n << " shift=" << shift;
    }
  }
}

// CopyAlpha copies the colour bytes and puts the given top byte, whole
// vectors and tails.
TEST(PixelKernels, CopyAlphaReplacesTheTopByteAtEveryLength) {
  for (size_t n : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(16), size_t(23), size_t(64), size_t(101)}) {
    std::vector<uint32_t> src(n), dst(n + 1, 0xDEADBEEFu);
    for (size_t i = 0; i < n; ++i) src[i] = uint32_t(i * 2654435761u);
    pixels::CopyAlpha(dst.data(), src.data(), n, 0xFF000000u);
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(dst[i], (src[i] & 0xFFFFFFu) | 0xFF000000u) << "n=" << n << " i=" << i;
    ASSERT_EQ(dst[n], 0xDEADBEEFu) << "wrote past the end, n=" << n;
  }
}

// A depth of the pixel paths: 24, 32, or 32 without alpha (read like 24).
struct Depth {
  Integer Bpp;
  bool NoAlpha;
};
constexpr Depth kDepths[] = {{24, false}, {32, false}, {32, true}};

// Unscaled copies between every pair of depths, with the source rectangle
// reaching outside its surface and a clip region on the destination.
TEST(PixelPaths, UnscaledCopyAcrossDepthsKeepsPixelsOutsideSourceAndClip) {
  for (Depth sd : kDepths)
    for (Integer db : {24, 32}) {
      const Integer sb = sd.Bpp;
      Surface src(23, 9, sb, sd.NoAlpha), dst(30, 12, db);
      FillPattern(src, 0x00102030u);
      FillPattern(dst, 0x00405060u);
      std::vector<uint32_t> before;
      for (Integer y = 0; y < dst.H; ++y)
        for (Integer x = 0; x < dst.W; ++x) before.push_back(dst.Get(x, y));
      HRGN clip = CreateRectRgn(0, 0, 30, 12);
      HRGN hole = CreateRectRgn(10, 2, 14, 5);
      CombineRgn(clip, clip, hole, RGN_DIFF);
      SelectClipRgn(dst.DC, clip);
      // Source (-3, 4) .. (22, 14): three columns and five rows fall outside.
      ASSERT_TRUE(BitBlt(dst.DC, 2, 1, 25, 10, src.DC, -3, 4, SRCCOPY));
      for (Integer y = 0; y < dst.H; ++y)
        for (Integer x = 0; x < dst.W; ++x) {
          Integer sx = x - 2 - 3, sy = y - 1 + 4;
          bool inDst = x >= 2 && x < 27 && y >= 1 && y < 11;
          bool inSrc = sx >= 0 && sx < src.W && sy >= 0 && sy < src.H;
          bool clipped = x >= 10 && x < 14 && y >= 2 && y < 5;
          uint32_t want = before[size_t(y * dst.W + x)];
          if (inDst && inSrc && !clipped) want = src.Get(sx, sy) & (db == 32 && !sd.NoAlpha ? 0xFFFFFFFFu : 0xFFFFFFu);
          ASSERT_EQ(dst.Get(x, y), want) << sb << (sd.NoAlpha ? "x" : "") << "->" << db << " at " << x << "," << y;
        }
      DeleteObject(clip);
      DeleteObject(hole);
    }
}

// Scaled copies and blends and unscaled blends from and to 24-bit surfaces:
// nearest-neighbour centres, 24-bit sources (and 32-bit ones without alpha,
// whatever their top bytes hold) opaque for a blend and with alpha 0 for a
// copy, a 24-bit destination read with alpha 0.
TEST(PixelPaths, ScaledAndBlendedTransfersAcrossDepthsFollowTheDefinition) {
  const BLENDFUNCTION fn{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  for (Depth sd : kDepths)
    for (Integer db : {24, 32})
      for (bool blend : {false, true})
        for (auto [dw, dh] : {std::pair<Integer, Integer>{13, 7}, {13, 17}, {27, 7}, {27, 17}}) {
          const Integer sb = sd.Bpp;
          Surface src(13, 7, sb, sd.NoAlpha), dst(30, 20, db);
          FillPattern(src, 0x00010203u);
          for (Integer y = 0; y < src.H; ++y)  // premultiplied, every alpha class
            for (Integer x = 0; x < src.W; ++x) {
              uint32_t a = (x + y) % 3 == 0 ? 0 : (x + y) % 3 == 1 ? 255 : 77;
              uint32_t v = src.Get(x, y), r = a << 24;
              for (int sh = 0; sh < 24; sh += 8) r |= (((v >> sh) & 255) * a / 255) << sh;
              src.Set(x, y, sb == 32 ? r : v);
            }
          FillPattern(dst, 0x00302010u);
          std::vector<uint32_t> before;
          for (Integer y = 0; y < dst.H; ++y)
            for (Integer x = 0; x < dst.W; ++x) before.push_back(dst.Get(x, y));
          bool ok = blend ? AlphaBlend(dst.DC, 1, 2, dw, dh, src.DC, 0, 0, 13, 7, fn)
                          : StretchBlt(dst.DC, 1, 2, dw, dh, src.DC, 0, 0, 13, 7, SRCCOPY);
          ASSERT_TRUE(ok);
          for (Integer y = 0; y < dst.H; ++y)
            for (Integer x = 0; x < dst.W; ++x) {
              uint32_t want = before[size_t(y * dst.W + x)];
              if (x >= 1 && x < 1 + dw && y >= 2 && y < 2 + dh) {
                Integer i = x - 1, j = y - 2;
                uint32_t s = src.Get(Integer((2 * i + 1) * 13 / (2 * dw)), Integer((2 * j + 1) * 7 / (2 * dh)));
                if (sb == 24 || sd.NoAlpha) s = (s & 0xFFFFFFu) | (blend ? 0xFF000000u : 0);
                want = blend ? Over(want, s) : s;
                if (db == 24) want &= 0xFFFFFFu;
              }
              ASSERT_EQ(dst.Get(x, y), want)
                  << sb << (sd.NoAlpha ? "x" : "") << "->" << db << (blend ? " blend " : " copy ") << dw << "x" << dh
                  << " at " << x << "," << y;
            }
        }
}

TEST(PixelPaths, UniformPatternBrushFillsItsPixelAndOneOddPixelStillTiles) {
  for (Integer db : {24, 32}) {
    Surface pat(16, 16, 32), dst(21, 5, db);
    for (Integer y = 0; y < 16; ++y)
      for (Integer x = 0; x < 16; ++x) pat.Set(x, y, 0xFF123456u);
    HBRUSH uniform = CreatePatternBrush(pat.Bmp);
    pat.Set(15, 15, 0xFF654321u);
    HBRUSH odd = CreatePatternBrush(pat.Bmp);
    ASSERT_EQ(FillRect(dst.DC, Rect(1, 1, 20, 4), uniform), 1);
    const uint32_t keep = db == 32 ? 0xFFFFFFFFu : 0xFFFFFFu;
    for (Integer y = 0; y < dst.H; ++y)
      for (Integer x = 0; x < dst.W; ++x) {
        bool in = x >= 1 && x < 20 && y >= 1 && y < 4;
        ASSERT_EQ(dst.Get(x, y), in ? 0xFF123456u & keep : 0u) << db << " at " << x << "," << y;
      }
    SetBrushOrgEx(dst.DC, -12, -13, nullptr);  // pattern pixel (15, 15) lands on (3, 2)
    ASSERT_EQ(FillRect(dst.DC, Rect(0, 0, 21, 5), odd), 1);
    for (Integer y = 0; y < dst.H; ++y)
      for (Integer x = 0; x < dst.W; ++x) {
        bool oddPixel = (x == 3 || x == 19) && y == 2;
        ASSERT_EQ(dst.Get(x, y), (oddPixel ? 0xFF654321u : 0xFF123456u) & keep) << db << " at " << x << "," << y;
      }
    DeleteObject(uniform);
    DeleteObject(odd);
  }
}

// A tall pattern over a wide rectangle: rows expanded one by one (past the
// bound on rows kept) tile exactly like rows kept.
TEST(PixelPaths, TallPatternOnAWideFillTilesFromTheBrushOrigin) {
  Surface pat(5, 300, 32), dst(3600, 320, 32);
  for (Integer y = 0; y < pat.H; ++y)
    for (Integer x = 0; x < pat.W; ++x) pat.Set(x, y, 0xFF000000u | uint32_t(y << 8 | x));
  HBRUSH b = CreatePatternBrush(pat.Bmp);
  SetBrushOrgEx(dst.DC, 2, -7, nullptr);
  ASSERT_EQ(FillRect(dst.DC, Rect(1, 3, 3599, 319), b), 1);
  for (Integer y = 0; y < dst.H; ++y)
    for (Integer x = 0; x < dst.W; ++x) {
      bool in = x >= 1 && x < 3599 && y >= 3 && y < 319;
      uint32_t want = in ? 0xFF000000u | uint32_t(((y + 7) % 300) << 8 | ((x - 2 + 5) % 5)) : 0;
      ASSERT_EQ(dst.Get(x, y), want) << x << "," << y;
    }
  DeleteObject(b);
}

// Large pixel blocks are reused after a bitmap goes; a new bitmap still
// starts zeroed, whatever the old one held.
TEST(PixelPaths, ANewBitmapIsZeroedEvenInReusedMemory) {
  for (int round = 0; round < 3; ++round) {
    std::vector<Surface*> olds;
    for (int i = 0; i < 6; ++i) {  // more than are kept
      olds.push_back(new Surface(300, 200 + i % 2, 32));
      std::memset(olds.back()->Bits, 0xA5, olds.back()->Stride() * 200);
    }
    for (Surface* s : olds) delete s;
    for (int i = 0; i < 6; ++i) {
      Surface s(300, 200 + i % 2, i % 3 == 2 ? 24 : 32);
      for (size_t b = 0; b < s.Stride() * size_t(s.H); ++b) ASSERT_EQ(s.Bits[b], 0) << round << " " << i << " " << b;
    }
  }
}

}  // namespace
}  // namespace kestrane

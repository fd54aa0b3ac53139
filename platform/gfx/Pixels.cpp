/*
 * Per-row kernels for 32-bit pixels (alpha in the top byte, the other three bytes treated alike):
 * fill, copy, XOR, source-over blending with and without a constant factor, a constant crossfade,
 * premultiplication, alpha replacement, and 24-bit expand and pack. Each operation has a scalar
 * form, and on x86 also SSE2 and AVX2 forms. Pick builds one table of function pointers on first
 * use and the public functions at the bottom forward to it; on other targets they call the scalar
 * forms directly. Vector kernels work in whole 4- or 8-pixel blocks and pass the leftover pixels
 * to a narrower form or a masked step. Row strides count pixels, not bytes.
 */
#include "platform/gfx/Pixels.h"

#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KESTRANE_X86 1
#endif

namespace kestrane::pixels {

namespace {

// --- Scalar forms: the reference for every vector variant -------------------

inline uint32_t OverPixel(uint32_t d, uint32_t s) {
  // Source-over for one pixel: each byte, alpha included, becomes the source byte plus the
  // destination byte scaled by 255 minus the source alpha.
  uint32_t inv = 255 - (s >> 24);
  uint32_t r = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    // Example: source alpha 128 and destination byte 200 give inv 127, so this adds Div255(25400),
    // roughly 100, to the source byte.
    uint32_t v = ((s >> sh) & 0xFF) + Div255(((d >> sh) & 0xFF) * inv);
    // The sum can pass 255 only when a source byte exceeds its alpha; the clamp matches the
    // saturating byte add in Over4 and Over8.
    r |= (v > 255 ? 255 : v) << sh;
  }
  return r;
}

// Scales all four bytes, alpha too, by k over 255; OverConst feeds the result to OverPixel.
inline uint32_t ScalePixel(uint32_t s, uint32_t k) {
  uint32_t r = 0;
  for (int sh = 0; sh < 32; sh += 8) r |= Div255(((s >> sh) & 0xFF) * k) << sh;
  return r;
}

// Crossfade per byte: s * k + d * (255 - k), at most 255 * 255 = 65025 for k in 0..255, which is
// why the 16-bit vector lanes of Const4 hold it without overflow.
inline uint32_t ConstPixel(uint32_t d, uint32_t s, uint32_t k) {
  uint32_t r = 0;
  for (int sh = 0; sh < 32; sh += 8) r |= Div255(((s >> sh) & 0xFF) * k + ((d >> sh) & 0xFF) * (255 - k)) << sh;
  return r;
}

// Premultiplies color by alpha and keeps the alpha byte; d and s may be the same row, since each
// pixel is read before it is written.
void PremultiplyScalar(uint32_t* d, const uint32_t* s, size_t n) {
  for (size_t x = 0; x < n; ++x) {
    uint32_t px = s[x], a = px >> 24;
    // Blue and red, bytes 0 and 2, are handled together in the two 16-bit halves; each product
    // plus 127 is at most 65152, so neither half carries into the other.
    uint32_t rb = (px & 0x00FF00FFu) * a + 0x007F007Fu;
    // Adding one plus the high byte, then shifting, gives the rounded quotient by 255. Example:
    // channel 200 and alpha 128 give 25727, then (25727 + 1 + 100) >> 8 = 100. Alpha 0 gives 0,
    // and channel and alpha 255 give 255.
    rb = ((rb + 0x00010001u + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t g = ((px >> 8) & 0xFFu) * a + 127;
    g = (g + 1 + (g >> 8)) >> 8;
    // The alpha byte is stored unchanged.
    d[x] = rb | g << 8 | a << 24;
  }
}

// Reads n packed 3-byte triples into the low three bytes of each pixel; alpha is ORed over the
// whole word, so only bits in its top byte leave the copied bytes as they are.
void Expand24Scalar(uint32_t* d, const uint8_t* s, size_t n, uint32_t alpha) {
  for (size_t i = 0; i < n; ++i, s += 3) d[i] = s[0] | (uint32_t(s[1]) << 8) | (uint32_t(s[2]) << 16) | alpha;
}

// The inverse of Expand24Scalar: the top byte of each pixel is dropped.
void Pack24Scalar(uint8_t* d, const uint32_t* s, size_t n) {
  for (size_t i = 0; i < n; ++i, d += 3) {
    d[0] = uint8_t(s[i]);
    d[1] = uint8_t(s[i] >> 8);
    d[2] = uint8_t(s[i] >> 16);
  }
}

// Keeps each pixel's low 24 bits and ORs alpha over them.
void CopyAlphaScalar(uint32_t* d, const uint32_t* s, size_t n, uint32_t alpha) {
  for (size_t i = 0; i < n; ++i) d[i] = (s[i] & 0x00FFFFFFu) | alpha;
}

void OverScalar(uint32_t* d, const uint32_t* s, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    uint32_t sv = s[i];
    // Any value at or above 0xFF000000 has alpha 255, so it replaces the destination. A zero
    // source leaves the destination untouched. A nonzero source with alpha 0 still goes through
    // OverPixel and adds its bytes.
    if (sv >= 0xFF000000u)
      d[i] = sv;
    else if (sv != 0)
      d[i] = OverPixel(d[i], sv);
  }
}

#ifdef KESTRANE_X86

// --- SSE2 ---------------------------------------------------------------------

// Div255 on eight 16-bit lanes: with u = t + 128 (below 65536),
// (u + (u >> 8)) >> 8 equals (u * 257) >> 16, one high multiply.
inline __m128i Div255x8(__m128i t) {
  return _mm_mulhi_epu16(_mm_add_epi16(t, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// 255 - alpha of each pixel, spread over its four 16-bit channel lanes.
inline void InvAlpha16(__m128i s, __m128i& lo, __m128i& hi) {
  __m128i a = _mm_srli_epi32(s, 24);
  // Alpha now sits in both 16-bit halves of each pixel's 32-bit lane, so the 16-bit subtract gives
  // 255 - alpha in both halves.
  a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
  __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), a);
  // Doubling each 32-bit lane spreads a pixel's value over four 16-bit lanes, in the same order as
  // _mm_unpacklo_epi8 and _mm_unpackhi_epi8 widen pixels 0-1 and 2-3 in Over4.
  lo = _mm_unpacklo_epi32(inv, inv);
  hi = _mm_unpackhi_epi32(inv, inv);
}

inline __m128i Over4(__m128i d, __m128i s) {
  const __m128i z = _mm_setzero_si128();
  __m128i ilo, ihi;
  InvAlpha16(s, ilo, ihi);
  // d * (255 - alpha) is at most 65025, so the low 16 bits from mullo are the whole product.
  __m128i lo = Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(d, z), ilo));
  __m128i hi = Div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(d, z), ihi));
  // The saturating add plays the role of OverPixel's clamp; the pack does not saturate here,
  // because each quotient is at most 255.
  return _mm_adds_epu8(s, _mm_packus_epi16(lo, hi));
}

// The vector form of ScalePixel on four pixels; k16 holds k in every 16-bit lane.
inline __m128i Scale4(__m128i s, __m128i k16) {
  const __m128i z = _mm_setzero_si128();
  __m128i lo = Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(s, z), k16));
  __m128i hi = Div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(s, z), k16));
  return _mm_packus_epi16(lo, hi);
}

inline __m128i Const4(__m128i d, __m128i s, __m128i k16, __m128i ik16) {
  const __m128i z = _mm_setzero_si128();
  // Both products fit in 16 bits only while k is in 0..255; their sum, 65025 at most, still fits
  // after Div255x8 adds 128.
  __m128i lo =
      _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, z), k16), _mm_mullo_epi16(_mm_unpacklo_epi8(d, z), ik16));
  __m128i hi =
      _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, z), k16), _mm_mullo_epi16(_mm_unpackhi_epi8(d, z), ik16));
  return _mm_packus_epi16(Div255x8(lo), Div255x8(hi));
}

void OverSse2(uint32_t* d, const uint32_t* s, size_t n) {
  size_t i = 0;
  const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
  for (; i + 4 <= n; i += 4) {
    __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    // A lane is all ones when that pixel's alpha byte is 0xFF.
    __m128i am = _mm_cmpeq_epi32(_mm_and_si128(sv, opaque), opaque);
    // All 16 mask bits set means all four pixels are opaque, so they are copied without reading
    // the destination.
    if (_mm_movemask_epi8(am) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), sv);
      continue;
    }
    // Four zero source pixels leave the destination unchanged; a block that mixes cases goes
    // through Over4.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(sv, _mm_setzero_si128())) == 0xFFFF) continue;
    __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), Over4(dv, sv));
  }
  // Between zero and three pixels remain.
  OverScalar(d + i, s + i, n - i);
}

void OverConstSse2(uint32_t* d, const uint32_t* s, size_t n, uint32_t k) {
  size_t i = 0;
  // No opaque or zero shortcut here: once scaled by k below 255, source pixels are no longer
  // opaque.
  const __m128i k16 = _mm_set1_epi16(short(k));
  for (; i + 4 <= n; i += 4) {
    __m128i sv = Scale4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), k16);
    __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), Over4(dv, sv));
  }
  for (; i < n; ++i) d[i] = OverPixel(d[i], ScalePixel(s[i], k));
}

void ConstSse2(uint32_t* d, const uint32_t* s, size_t n, uint32_t k) {
  size_t i = 0;
  // k is expected in 0..255; BlendConst passes it on unchanged.
  const __m128i k16 = _mm_set1_epi16(short(k)), ik16 = _mm_set1_epi16(short(255 - k));
  for (; i + 4 <= n; i += 4) {
    __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), Const4(dv, sv, k16, ik16));
  }
  for (; i < n; ++i) d[i] = ConstPixel(d[i], s[i], k);
}

// Pixels up to the first 16-byte boundary, then aligned stores, four to a
// round: no store splits a cache line.
void FillSse2(uint32_t* d, size_t n, uint32_t v) {
  size_t i = 0;
  // Until d + i reaches a 16-byte boundary; a row shorter than that stops here with i == n.
  for (; i < n && reinterpret_cast<uintptr_t>(d + i) % 16 != 0; ++i) d[i] = v;
  const __m128i vv = _mm_set1_epi32(int(v));
  // Sixteen pixels, 64 bytes, per round, with aligned stores.
  for (; i + 16 <= n; i += 16) {
    __m128i* q = reinterpret_cast<__m128i*>(d + i);
    _mm_store_si128(q, vv);
    _mm_store_si128(q + 1, vv);
    _mm_store_si128(q + 2, vv);
    _mm_store_si128(q + 3, vv);
  }
  for (; i + 4 <= n; i += 4) _mm_store_si128(reinterpret_cast<__m128i*>(d + i), vv);
  for (; i < n; ++i) d[i] = v;
}

// stride is in pixels, because d is a uint32_t pointer.
void FillRowsSse2(uint32_t* d, size_t stride, size_t n, size_t rows, uint32_t v) {
  for (size_t y = 0; y < rows; ++y, d += stride) FillSse2(d, n, v);
}

// memmove's contract (the ranges may overlap) in 16-byte steps, four to a
// round. (The C library's memmove would take other widths and, for rows of
// a few kilobytes, string instructions, which copy rows slower here.)
void CopySse2(uint32_t* d, const uint32_t* s, size_t n) {
  if (d == s || n == 0) return;
  // A destination below the source, or one that does not overlap it at all, copies front to back.
  // Stores then never reach source pixels not yet loaded: each round loads its 16 pixels before it
  // stores them.
  if (d < s || d >= s + n) {
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
      const __m128i* p = reinterpret_cast<const __m128i*>(s + i);
      __m128i a = _mm_loadu_si128(p), b = _mm_loadu_si128(p + 1), c = _mm_loadu_si128(p + 2),
              e = _mm_loadu_si128(p + 3);
      __m128i* q = reinterpret_cast<__m128i*>(d + i);
      _mm_storeu_si128(q, a);
      _mm_storeu_si128(q + 1, b);
      _mm_storeu_si128(q + 2, c);
      _mm_storeu_si128(q + 3, e);
    }
    // Four-pixel steps, then single pixels, for whatever the 16-pixel loop left.
    for (; i + 4 <= n; i += 4)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
    for (; i < n; ++i) d[i] = s[i];
    return;
  }
  // The destination overlaps the source from above: back to front.
  size_t i = n;
  // Example with n = 10: pixels 6..9, then 2..5, then 1 and 0 one at a time. Each store lands
  // above the lower source pixels still to be read.
  for (; i >= 4; i -= 4)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i - 4),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i - 4)));
  while (i > 0) {
    --i;
    d[i] = s[i];
  }
}

void CopyAlphaSse2(uint32_t* d, const uint32_t* s, size_t n, uint32_t alpha) {
  size_t i = 0;
  // keep clears each pixel's alpha byte and a supplies the new one.
  const __m128i keep = _mm_set1_epi32(0x00FFFFFF), a = _mm_set1_epi32(int(alpha));
  for (; i + 4 <= n; i += 4) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_or_si128(_mm_and_si128(v, keep), a));
  }
  CopyAlphaScalar(d + i, s + i, n - i, alpha);
}

// There is no AVX2 form; Xor calls this directly on x86.
void XorSse2(uint32_t* d, size_t n, uint32_t v) {
  size_t i = 0;
  __m128i vv = _mm_set1_epi32(int(v));
  for (; i + 4 <= n; i += 4) {
    __m128i* p = reinterpret_cast<__m128i*>(d + i);
    _mm_storeu_si128(p, _mm_xor_si128(_mm_loadu_si128(p), vv));
  }
  for (; i < n; ++i) d[i] ^= v;
}

// --- AVX2: the same steps on eight pixels ----------------------------------------

#define KESTRANE_AVX2 __attribute__((target("avx2")))

KESTRANE_AVX2 inline __m256i Div255x16(__m256i t) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(t, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

KESTRANE_AVX2 inline __m256i Over8(__m256i d, __m256i s) {
  const __m256i z = _mm256_setzero_si256();
  __m256i a = _mm256_srli_epi32(s, 24);
  a = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
  __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
  __m256i ilo = _mm256_unpacklo_epi32(inv, inv), ihi = _mm256_unpackhi_epi32(inv, inv);
  // AVX2 unpacks and packs work inside each 128-bit half, so the widening and the pack undo each
  // other and each pixel comes back in its own place.
  __m256i lo = Div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, z), ilo));
  __m256i hi = Div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, z), ihi));
  return _mm256_adds_epu8(s, _mm256_packus_epi16(lo, hi));
}

// Lanes 0..r-1 set, for r in 1..7.
KESTRANE_AVX2 inline __m256i TailMask(size_t r) {
  // A signed compare of r against the lane indices 0..7; r = 3 sets lanes 0, 1 and 2, and r = 0
  // gives an empty mask.
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(int(r)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

KESTRANE_AVX2 void OverAvx2(uint32_t* d, const uint32_t* s, size_t n) {
  size_t i = 0;
  const __m256i opaque = _mm256_set1_epi32(int(0xFF000000u));
  for (; i + 8 <= n; i += 8) {
    __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    __m256i am = _mm256_cmpeq_epi32(_mm256_and_si256(sv, opaque), opaque);
    // movemask gives -1 only when all 32 bytes are set, that is, all eight pixels are opaque.
    if (_mm256_movemask_epi8(am) == -1) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), sv);
      continue;
    }
    // testz of sv with itself is true only when all eight source pixels are zero.
    if (_mm256_testz_si256(sv, sv)) continue;
    __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), Over8(dv, sv));
  }
  if (i < n) {
    // The last one to seven pixels in one masked step: the formula gives a
    // transparent source the destination and an opaque one itself, as the
    // shortcuts above do, so the result is the same.
    __m256i m = TailMask(n - i);
    // Masked-off lanes are not read and load as zero, and maskstore leaves them unwritten, so no
    // pixel past n is touched.
    __m256i sv = _mm256_maskload_epi32(reinterpret_cast<const int*>(s + i), m);
    __m256i dv = _mm256_maskload_epi32(reinterpret_cast<const int*>(d + i), m);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(d + i), m, Over8(dv, sv));
  }
}

KESTRANE_AVX2 void OverConstAvx2(uint32_t* d, const uint32_t* s, size_t n, uint32_t k) {
  size_t i = 0;
  // The same scale-then-over as OverConstSse2, with the scale written out inline on eight pixels.
  const __m256i z = _mm256_setzero_si256(), k16 = _mm256_set1_epi16(short(k));
  for (; i + 8 <= n; i += 8) {
    __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    __m256i lo = Div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(sv, z), k16));
    __m256i hi = Div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(sv, z), k16));
    sv = _mm256_packus_epi16(lo, hi);
    __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), Over8(dv, sv));
  }
  _mm256_zeroupper();  // the SSE tail must not pay the AVX-SSE transition
  OverConstSse2(d + i, s + i, n - i, k);
}

KESTRANE_AVX2 void ConstAvx2(uint32_t* d, const uint32_t* s, size_t n, uint32_t k) {
  size_t i = 0;
  const __m256i z = _mm256_setzero_si256();
  // As in ConstSse2, k must be in 0..255 for the 16-bit lanes to hold the sums.
  const __m256i k16 = _mm256_set1_epi16(short(k)), ik16 = _mm256_set1_epi16(short(255 - k));
  for (; i + 8 <= n; i += 8) {
    __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(sv, z), k16),
                                  _mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, z), ik16));
    __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(sv, z), k16),
                                  _mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, z), ik16));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_packus_epi16(Div255x16(lo), Div255x16(hi)));
  }
  _mm256_zeroupper();  // the SSE tail must not pay the AVX-SSE transition
  ConstSse2(d + i, s + i, n - i, k);
}

// Row by row, the tail's mask worked out once.
KESTRANE_AVX2 void FillRowsAvx2(uint32_t* d, size_t stride, size_t n, size_t rows, uint32_t v) {
  const __m256i vv = _mm256_set1_epi32(int(v));
  // n rounded down to a multiple of 8. Example: n = 27 gives body 24, with one 16-pixel round, one
  // 8-pixel store, and a 3-lane masked store.
  const size_t body = n & ~size_t(7);
  // When n is a multiple of 8 this mask is empty, but then body == n and it is never used.
  const __m256i tail = TailMask(n - body);
  for (size_t y = 0; y < rows; ++y, d += stride) {
    size_t i = 0;
    for (; i + 16 <= body; i += 16) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), vv);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i + 8), vv);
    }
    // At most one 8-pixel block is left between the paired stores and body.
    if (i < body) _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), vv);
    // The last 1..7 pixels of the row, written under the mask; pixels past n stay untouched.
    if (body < n) _mm256_maskstore_epi32(reinterpret_cast<int*>(d + body), tail, vv);
  }
}

// One row, so the stride passed (n) never advances d.
KESTRANE_AVX2 void FillAvx2(uint32_t* d, size_t n, uint32_t v) { FillRowsAvx2(d, n, n, 1, v); }

// CopySse2 in 32-byte steps.
KESTRANE_AVX2 void CopyAvx2(uint32_t* d, const uint32_t* s, size_t n) {
  if (d == s || n == 0) return;
  if (d < s || d >= s + n) {
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
      const __m256i* p = reinterpret_cast<const __m256i*>(s + i);
      __m256i a = _mm256_loadu_si256(p), b = _mm256_loadu_si256(p + 1), c = _mm256_loadu_si256(p + 2),
              e = _mm256_loadu_si256(p + 3);
      __m256i* q = reinterpret_cast<__m256i*>(d + i);
      _mm256_storeu_si256(q, a);
      _mm256_storeu_si256(q + 1, b);
      _mm256_storeu_si256(q + 2, c);
      _mm256_storeu_si256(q + 3, e);
    }
    for (; i + 8 <= n; i += 8)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)));
    for (; i < n; ++i) d[i] = s[i];
    return;
  }
  // The destination overlaps the source from above: back to front.
  size_t i = n;
  // Back to front in 8-pixel steps, then single pixels, as in CopySse2.
  for (; i >= 8; i -= 8)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i - 8),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i - 8)));
  while (i > 0) {
    --i;
    d[i] = s[i];
  }
}

// CopyAlphaSse2 in 32-byte steps, two to a round.
KESTRANE_AVX2 void CopyAlphaAvx2(uint32_t* d, const uint32_t* s, size_t n, uint32_t alpha) {
  // keep clears each pixel's alpha byte and a supplies the new one, as in CopyAlphaSse2.
  size_t i = 0;
  const __m256i keep = _mm256_set1_epi32(0x00FFFFFF), a = _mm256_set1_epi32(int(alpha));
  for (; i + 16 <= n; i += 16) {
    const __m256i* p = reinterpret_cast<const __m256i*>(s + i);
    __m256i v0 = _mm256_loadu_si256(p), v1 = _mm256_loadu_si256(p + 1);
    __m256i* q = reinterpret_cast<__m256i*>(d + i);
    _mm256_storeu_si256(q, _mm256_or_si256(_mm256_and_si256(v0, keep), a));
    _mm256_storeu_si256(q + 1, _mm256_or_si256(_mm256_and_si256(v1, keep), a));
  }
  for (; i + 8 <= n; i += 8)
    _mm256_storeu_si256(
        reinterpret_cast<__m256i*>(d + i),
        _mm256_or_si256(_mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)), keep), a));
  _mm256_zeroupper();
  CopyAlphaScalar(d + i, s + i, n - i, alpha);
}

// The scalar formula on 16-bit lanes: for x = c * a, (x + 128) * 257 >> 16
// is the rounded x / 255 for every c and a up to 255, as the scalar form's
// two shifts give.
KESTRANE_AVX2 inline __m256i Premultiply16(__m256i c, __m256i a) {
  // mullo of two bytes is at most 65025, and adding 128 gives at most 65153, so the 16-bit lanes
  // do not wrap.
  return _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(c, a), _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// Eight pixels premultiplied; clear ones (most of a sheet) are 0, as the
// formula gives, without it. Opaque ones go through the formula, which keeps
// them: a test for them mispredicts more often than it saves.
KESTRANE_AVX2 inline __m256i Premultiply8(__m256i v) {
  const __m256i z = _mm256_setzero_si256();
  // The test is true when every alpha byte is zero; color bits in such pixels do not matter, since
  // alpha 0 makes them 0 anyway.
  if (_mm256_testz_si256(v, _mm256_set1_epi32(int(0xFF000000u)))) return z;
  // Each pixel's alpha byte into the four 16-bit lanes of its widened pixel,
  // the alpha lane multiplied by 255 so that it keeps its value.
  const __m256i loA = _mm256_setr_epi8(3, -128, 3, -128, 3, -128, -128, -128, 7, -128, 7, -128, 7, -128, -128, -128, 3,
                                       -128, 3, -128, 3, -128, -128, -128, 7, -128, 7, -128, 7, -128, -128, -128);
  const __m256i hiA =
      _mm256_setr_epi8(11, -128, 11, -128, 11, -128, -128, -128, 15, -128, 15, -128, 15, -128, -128, -128, 11, -128, 11,
                       -128, 11, -128, -128, -128, 15, -128, 15, -128, 15, -128, -128, -128);
  const __m256i keep = _mm256_set1_epi64x(int64_t(0x00FF000000000000));
  // Widened pixels 0-1 and 4-5 (low half of each 128-bit lane) meet their alphas from the loA
  // shuffle, and pixels 2-3 and 6-7 meet theirs from hiA.
  __m256i lo = Premultiply16(_mm256_unpacklo_epi8(v, z), _mm256_or_si256(_mm256_shuffle_epi8(v, loA), keep));
  __m256i hi = Premultiply16(_mm256_unpackhi_epi8(v, z), _mm256_or_si256(_mm256_shuffle_epi8(v, hiA), keep));
  return _mm256_packus_epi16(lo, hi);
}

KESTRANE_AVX2 void PremultiplyAvx2(uint32_t* d, const uint32_t* s, size_t n) {
  size_t i = 0;
  const __m256i z = _mm256_setzero_si256(), alpha = _mm256_set1_epi32(int(0xFF000000u));
  // Clear pixels come in runs: sixteen of them with one test.
  for (; i + 16 <= n; i += 16) {
    const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 8));
    if (_mm256_testz_si256(_mm256_or_si256(v0, v1), alpha)) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), z);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i + 8), z);
      continue;
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), Premultiply8(v0));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i + 8), Premultiply8(v1));
  }
  // One 8-pixel block may remain, and it goes through Premultiply8 without the paired clear test.
  if (i + 8 <= n) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                        Premultiply8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i))));
    i += 8;
  }
  _mm256_zeroupper();
  // At most seven pixels are left for the scalar form.
  PremultiplyScalar(d + i, s + i, n - i);
}

// Byte shuffles within each 128-bit lane: four B,G,R triples to four pixels
// (the alpha byte zero) and back.
#define KESTRANE_EXPAND_MASK 0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128
#define KESTRANE_PACK_MASK 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128

// Eight pixels a step; the two 16-byte loads per step read 28 bytes, so the
// vector loop stops while at least ten triples remain.
KESTRANE_AVX2 void Expand24Avx2(uint32_t* d, const uint8_t* s, size_t n, uint32_t alpha) {
  size_t i = 0;
  const __m256i mask = _mm256_setr_epi8(KESTRANE_EXPAND_MASK, KESTRANE_EXPAND_MASK);
  const __m256i a = _mm256_set1_epi32(int(alpha));
  for (; i + 10 <= n; i += 8) {
    __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 3));
    __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 3 + 12));
    // The two 12-byte groups of triples go into separate 128-bit halves, since the byte shuffle
    // cannot move bytes across halves.
    __m256i v = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_or_si256(_mm256_shuffle_epi8(v, mask), a));
  }
  _mm256_zeroupper();
  Expand24Scalar(d + i, s + i * 3, n - i, alpha);
}

// Four pixels a step into 12 bytes; each 16-byte store runs 4 bytes ahead,
// which the next step overwrites, so the loop stops while six pixels remain.
KESTRANE_AVX2 void Pack24Avx2(uint8_t* d, const uint32_t* s, size_t n) {
  size_t i = 0;
  const __m128i mask = _mm_setr_epi8(KESTRANE_PACK_MASK);
  // _mm_shuffle_epi8 is an SSSE3 instruction, so this runs only from the AVX2 table; the SSE2
  // table uses Pack24Scalar.
  for (; i + 6 <= n; i += 4) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 3), _mm_shuffle_epi8(v, mask));
  }
  Pack24Scalar(d + i * 3, s + i, n - i);
}

// One entry per operation for a single instruction-set level; Pick fills in every field, and Name
// is what Variant reports.
struct Kernels {
  void (*Over)(uint32_t*, const uint32_t*, size_t);
  void (*OverConst)(uint32_t*, const uint32_t*, size_t, uint32_t);
  void (*Const)(uint32_t*, const uint32_t*, size_t, uint32_t);
  void (*Fill)(uint32_t*, size_t, uint32_t);
  void (*FillRows)(uint32_t*, size_t, size_t, size_t, uint32_t);
  void (*Expand24)(uint32_t*, const uint8_t*, size_t, uint32_t);
  void (*Pack24)(uint8_t*, const uint32_t*, size_t);
  void (*Premultiply)(uint32_t*, const uint32_t*, size_t);
  void (*Copy)(uint32_t*, const uint32_t*, size_t);
  void (*CopyAlpha)(uint32_t*, const uint32_t*, size_t, uint32_t);
  const char* Name;
};

// The table is a function-local static, built once on first call, and C++ makes that first call
// thread-safe. The environment variable is read only then, so later changes to it have no effect.
const Kernels& Pick() {
  static const Kernels k = [] {
    // KESTRANE_PIXELS=sse2 forces the baseline (to compare the variants).
    const char* force = std::getenv("KESTRANE_PIXELS");
    // Any value of KESTRANE_PIXELS other than "sse2" leaves the choice to CPU support alone.
    bool avx2 = __builtin_cpu_supports("avx2") && !(force && std::strcmp(force, "sse2") == 0);
    if (avx2)
      return Kernels{OverAvx2,   OverConstAvx2,   ConstAvx2, FillAvx2,      FillRowsAvx2, Expand24Avx2,
                     Pack24Avx2, PremultiplyAvx2, CopyAvx2,  CopyAlphaAvx2, "avx2"};
    return Kernels{OverSse2,     OverConstSse2,     ConstSse2, FillSse2,      FillRowsSse2, Expand24Scalar,
                   Pack24Scalar, PremultiplyScalar, CopySse2,  CopyAlphaSse2, "sse2"};
  }();
  return k;
}

#endif  // KESTRANE_X86

}  // namespace

#ifdef KESTRANE_X86

// Each public function below looks up the table and forwards its arguments unchanged, apart from
// the k checks.
void Fill(uint32_t* dst, size_t n, uint32_t value) { Pick().Fill(dst, n, value); }
void FillRows(uint32_t* dst, size_t stride, size_t n, size_t rows, uint32_t value) {
  Pick().FillRows(dst, stride, n, rows, value);
}
void BlendOver(uint32_t* dst, const uint32_t* src, size_t n) { Pick().Over(dst, src, n); }
void BlendOverConst(uint32_t* dst, const uint32_t* src, size_t n, uint32_t k) {
  // k of 255 or more is a plain source-over, with its opaque and zero shortcuts. k of 0 writes
  // nothing, and so does the impossible negative case, as k is unsigned.
  if (k >= 255)
    Pick().Over(dst, src, n);
  else if (k > 0)
    Pick().OverConst(dst, src, n, k);
}
void BlendOverRows(uint32_t* dst, size_t dstStride, const uint32_t* src, size_t srcStride, size_t n, size_t rows,
                   uint32_t k) {
  // Nothing is written when k is 0; strides are in pixels and may differ between dst and src.
  if (k == 0) return;
  const Kernels& kn = Pick();
  for (size_t y = 0; y < rows; ++y, dst += dstStride, src += srcStride) {
    // The same choice as BlendOverConst, made per row with the table looked up once.
    if (k >= 255)
      kn.Over(dst, src, n);
    else
      kn.OverConst(dst, src, n, k);
  }
}
// k goes through unchecked, so the 0..255 range of the Const kernels is up to the caller.
void BlendConst(uint32_t* dst, const uint32_t* src, size_t n, uint32_t k) { Pick().Const(dst, src, n, k); }
// Xor has only the SSE2 kernel, so the AVX2 table plays no part here.
void Xor(uint32_t* dst, size_t n, uint32_t value) { XorSse2(dst, n, value); }
void Expand24(uint32_t* dst, const uint8_t* src, size_t n, uint32_t alpha) { Pick().Expand24(dst, src, n, alpha); }
void Pack24(uint8_t* dst, const uint32_t* src, size_t n) { Pick().Pack24(dst, src, n); }
// dst may equal src, as in the scalar and AVX2 forms, which read each pixel before writing it.
void Premultiply(uint32_t* dst, const uint32_t* src, size_t n) { Pick().Premultiply(dst, src, n); }
void Copy(uint32_t* dst, const uint32_t* src, size_t n) { Pick().Copy(dst, src, n); }
void CopyAlpha(uint32_t* dst, const uint32_t* src, size_t n, uint32_t alpha) { Pick().CopyAlpha(dst, src, n, alpha); }
const char* Variant() { return Pick().Name; }

#else

// Portable forms for targets without the x86 kernels, each one a plain loop over the scalar
// helpers above.
void Fill(uint32_t* dst, size_t n, uint32_t value) {
  for (size_t i = 0; i < n; ++i) dst[i] = value;
}
void FillRows(uint32_t* dst, size_t stride, size_t n, size_t rows, uint32_t value) {
  for (size_t y = 0; y < rows; ++y) Fill(dst + y * stride, n, value);
}
void BlendOver(uint32_t* dst, const uint32_t* src, size_t n) { OverScalar(dst, src, n); }
// Unlike the x86 path, k is neither clamped nor checked for 0 or 255 here: each pixel is scaled
// and blended.
void BlendOverConst(uint32_t* dst, const uint32_t* src, size_t n, uint32_t k) {
  for (size_t i = 0; i < n; ++i) dst[i] = OverPixel(dst[i], ScalePixel(src[i], k));
}
void BlendOverRows(uint32_t* dst, size_t dstStride, const uint32_t* src, size_t srcStride, size_t n, size_t rows,
                   uint32_t k) {
  // Strides count pixels, as they do on the x86 path.
  for (size_t y = 0; y < rows; ++y) BlendOverConst(dst + y * dstStride, src + y * srcStride, n, k);
}
void BlendConst(uint32_t* dst, const uint32_t* src, size_t n, uint32_t k) {
  for (size_t i = 0; i < n; ++i) dst[i] = ConstPixel(dst[i], src[i], k);
}
void Xor(uint32_t* dst, size_t n, uint32_t value) {
  for (size_t i = 0; i < n; ++i) dst[i] ^= value;
}
void Expand24(uint32_t* dst, const uint8_t* src, size_t n, uint32_t alpha) { Expand24Scalar(dst, src, n, alpha); }
void Pack24(uint8_t* dst, const uint32_t* src, size_t n) { Pack24Scalar(dst, src, n); }
void Premultiply(uint32_t* dst, const uint32_t* src, size_t n) { PremultiplyScalar(dst, src, n); }
// memmove takes a byte count, hence n * sizeof(uint32_t); overlapping rows are allowed, as in
// CopySse2 and CopyAvx2.
void Copy(uint32_t* dst, const uint32_t* src, size_t n) { std::memmove(dst, src, n * sizeof(uint32_t)); }
void CopyAlpha(uint32_t* dst, const uint32_t* src, size_t n, uint32_t alpha) { CopyAlphaScalar(dst, src, n, alpha); }
// The name reported by Variant on targets that use these loops.
const char* Variant() { return "scalar"; }

#endif

}  // namespace kestrane::pixels

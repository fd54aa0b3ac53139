#pragma once
// Inner loops over rows of 32-bit B,G,R,A pixels, chosen for the machine at
// start-up (AVX2 when the processor has it, else SSE2). Every variant gives
// bit-identical results; the formulas are those documented at AlphaBlend.

#include <cstddef>
#include <cstdint>

namespace kestrane::pixels {

// round(x / 255) for x in 0..65025.
constexpr uint32_t Div255(uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

void Fill(uint32_t* dst, size_t n, uint32_t value);
// Fill over `rows` rows of n pixels, `stride` pixels apart (one call for a
// whole rectangle, however narrow).
void FillRows(uint32_t* dst, size_t stride, size_t n, size_t rows, uint32_t value);
void Copy(uint32_t* dst, const uint32_t* src, size_t n);
// Copy with the top byte replaced: d = (s & 0x00FFFFFF) | alpha. dst and src must not overlap.
void CopyAlpha(uint32_t* dst, const uint32_t* src, size_t n, uint32_t alpha);
// Premultiplied source over destination: d = min(255, s + div255(d * (255 - s.a))).
void BlendOver(uint32_t* dst, const uint32_t* src, size_t n);
// The same after scaling every source channel by k: s' = div255(s * k).
void BlendOverConst(uint32_t* dst, const uint32_t* src, size_t n, uint32_t k);
// BlendOverConst over `rows` rows of n pixels; strides count pixels.
void BlendOverRows(uint32_t* dst, size_t dstStride, const uint32_t* src, size_t srcStride, size_t n, size_t rows,
                   uint32_t k);
// Constant alpha only: d = div255(s * k + d * (255 - k)), all four channels.
void BlendConst(uint32_t* dst, const uint32_t* src, size_t n, uint32_t k);
// XOR every pixel with value.
void Xor(uint32_t* dst, size_t n, uint32_t value);
// Premultiplies colour by alpha: each colour channel c becomes
// (t + 1 + (t >> 8)) >> 8 with t = c * a + 127 (c * a / 255 rounded); alpha stays.
void Premultiply(uint32_t* dst, const uint32_t* src, size_t n);
// 24-bit B,G,R triples to 32-bit pixels whose top byte is alpha's: d = b | g << 8 | r << 16 | alpha.
void Expand24(uint32_t* dst, const uint8_t* src, size_t n, uint32_t alpha);
// 32-bit pixels to B,G,R triples; alpha is dropped. dst and src must not overlap.
void Pack24(uint8_t* dst, const uint32_t* src, size_t n);

// Name of the variant in use ("avx2", "sse2").
const char* Variant();

}  // namespace kestrane::pixels

#pragma once
// Basic types of the platform runtime: integer widths with the wrap-around the
// library code relies on, the two string kinds, and points and rectangles.

#include <cstdint>
#include <string>

namespace kestrane {

using Integer = int32_t;
using Cardinal = uint32_t;
using Word = uint16_t;
using Byte = uint8_t;
using ShortInt = int8_t;
using SmallInt = int16_t;
using Int64 = int64_t;
using UInt64 = uint64_t;
using NativeInt = intptr_t;
using WideChar = char16_t;

// UTF-16 text, one code unit per WideChar.
using UnicodeString = std::u16string;
// Bytes: UTF-8, "ANSI" (windows-1251) or raw data, as the caller says.
using RawByteString = std::string;
using AnsiString = std::string;

// Value of a hexadecimal digit (either case); -1 for any other character.
constexpr int HexDigitValue(char32_t c) {
  return c >= U'0' && c <= U'9'   ? int(c - U'0')
         : c >= U'A' && c <= U'F' ? int(c - U'A' + 10)
         : c >= U'a' && c <= U'f' ? int(c - U'a' + 10)
                                  : -1;
}

// Points, sizes and rectangles have constructors so that both TRect{...} and
// TRect(...) work with every compiler we support.
struct TPoint {
  Integer X = 0;
  Integer Y = 0;
  constexpr TPoint() = default;
  constexpr TPoint(Integer x, Integer y) : X(x), Y(y) {}
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  Integer cx = 0;
  Integer cy = 0;
  constexpr TSize() = default;
  constexpr TSize(Integer width, Integer height) : cx(width), cy(height) {}
  friend bool operator==(const TSize&, const TSize&) = default;
};

struct TRect {
  Integer Left = 0;
  Integer Top = 0;
  Integer Right = 0;
  Integer Bottom = 0;
  constexpr TRect() = default;
  constexpr TRect(Integer left, Integer top, Integer right, Integer bottom)
      : Left(left), Top(top), Right(right), Bottom(bottom) {}

  Integer Width() const { return Right - Left; }
  Integer Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  bool Contains(TPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

inline TPoint Point(Integer x, Integer y) { return {x, y}; }
inline TRect Rect(Integer left, Integer top, Integer right, Integer bottom) { return {left, top, right, bottom}; }
inline TRect Bounds(Integer left, Integer top, Integer width, Integer height) {
  return {left, top, left + width, top + height};
}

// The common part of two rectangles; the empty rectangle {} when they do not overlap.
inline TRect Intersect(const TRect& a, const TRect& b) {
  TRect r(a.Left > b.Left ? a.Left : b.Left, a.Top > b.Top ? a.Top : b.Top, a.Right < b.Right ? a.Right : b.Right,
          a.Bottom < b.Bottom ? a.Bottom : b.Bottom);
  return r.IsEmpty() ? TRect() : r;
}

}  // namespace kestrane

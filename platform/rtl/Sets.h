#pragma once
// TSet<E>: a set of enumeration values with ordinals 0..63, one bit each
// (bit n holds the value of ordinal n, as the ordinal form of a set).

#include <initializer_list>

#include "platform/rtl/Types.h"

namespace kestrane {

template <class E>
class TSet {
 public:
  using TElement = E;

  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> items) {
    for (E e : items) FBits |= Bit(e);
  }
  static constexpr TSet FromBits(UInt64 bits) {
    TSet s;
    s.FBits = bits;
    return s;
  }

  constexpr UInt64 Bits() const { return FBits; }
  constexpr bool Contains(E e) const { return (FBits & Bit(e)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr TSet& Include(E e) {
    FBits |= Bit(e);
    return *this;
  }
  constexpr TSet& Exclude(E e) {
    FBits &= ~Bit(e);
    return *this;
  }

  constexpr TSet operator+(TSet o) const { return FromBits(FBits | o.FBits); }
  constexpr TSet operator-(TSet o) const { return FromBits(FBits & ~o.FBits); }
  constexpr TSet operator*(TSet o) const { return FromBits(FBits & o.FBits); }
  constexpr TSet& operator+=(TSet o) { return *this = *this + o; }
  constexpr TSet& operator-=(TSet o) { return *this = *this - o; }
  constexpr TSet& operator*=(TSet o) { return *this = *this * o; }
  // Subset and superset tests.
  constexpr bool operator<=(TSet o) const { return (FBits & ~o.FBits) == 0; }
  constexpr bool operator>=(TSet o) const { return o <= *this; }
  friend constexpr bool operator==(TSet a, TSet b) { return a.FBits == b.FBits; }

 private:
  static constexpr UInt64 Bit(E e) { return UInt64(1) << static_cast<unsigned>(e); }
  UInt64 FBits = 0;
};

}  // namespace kestrane

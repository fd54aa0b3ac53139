#pragma once
// How a failed check shows the platform's plain values: points, sizes and
// rectangles by their coordinates, enumerations by their value names and sets
// by their members, instead of as raw bytes or characters. The build puts this
// header in front of every test unit (kestrane_test), so GoogleTest finds these
// printers by argument-dependent lookup in every suite without an include.

#include <ostream>
#include <type_traits>
#include <utility>

#include "platform/rtl/Sets.h"
#include "platform/rtl/Types.h"

namespace kestrane {

// (10, 20)
inline void PrintTo(const TPoint& APoint, std::ostream* AOut) { *AOut << '(' << APoint.X << ", " << APoint.Y << ')'; }

// 100x50
inline void PrintTo(const TSize& ASize, std::ostream* AOut) { *AOut << ASize.cx << 'x' << ASize.cy; }

// (10, 20)-(110, 70) 100x50
inline void PrintTo(const TRect& ARect, std::ostream* AOut) {
  *AOut << '(' << ARect.Left << ", " << ARect.Top << ")-(" << ARect.Right << ", " << ARect.Bottom << ") "
        << ARect.Width() << 'x' << ARect.Height();
}

namespace print_detail {

// An enumeration that declared its value names with KESTRANE_ENUM_INFO. The
// call is looked up where the printer is used, beside the enumeration, so this
// header needs neither the enumerations nor the type information it reads.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
  KestraneTypeInfo(static_cast<const E*>(nullptr));
};

// Value and type names are ASCII.
inline void PrintName(const UnicodeString& AName, std::ostream* AOut) {
  for (char16_t c : AName) *AOut << static_cast<char>(c);
}

template <class E>
void PrintEnum(E AValue, std::ostream* AOut) {
  const auto ordinal = +static_cast<std::underlying_type_t<E>>(AValue);  // a char type would print as a character
  if constexpr (NamedEnum<E>) {
    const auto* info = KestraneTypeInfo(static_cast<const E*>(nullptr));
    if (std::cmp_greater_equal(ordinal, 0) && std::cmp_less(ordinal, info->EnumNames.size())) {
      PrintName(info->EnumNames[static_cast<size_t>(ordinal)], AOut);
      return;
    }
    PrintName(info->Name, AOut);
    *AOut << '(' << ordinal << ')';
  } else {
    *AOut << ordinal;
  }
}

}  // namespace print_detail

// wsMaximized; TWindowState(7) out of the range of the names; the plain
// ordinal where the enumeration has no value names.
template <class E>
requires std::is_enum_v<E>
void PrintTo(const E& AValue, std::ostream* AOut) { print_detail::PrintEnum(AValue, AOut); }

// [akLeft, akTop]
template <class E>
void PrintTo(const TSet<E>& ASet, std::ostream* AOut) {
  *AOut << '[';
  const char* separator = "";
  for (unsigned i = 0; i < 64; ++i) {
    if (!(ASet.Bits() >> i & 1)) continue;
    *AOut << separator;
    print_detail::PrintEnum(static_cast<E>(i), AOut);
    separator = ", ";
  }
  *AOut << ']';
}

}  // namespace kestrane

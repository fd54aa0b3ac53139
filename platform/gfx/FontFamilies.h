#pragma once
// The font families installed on the system (as fontconfig knows them), for
// font pickers.

#include <vector>

#include "platform/rtl/Types.h"

namespace kestrane {

// Family names, sorted and without duplicates (case-insensitively).
std::vector<UnicodeString> ScreenFontFamilies();

}  // namespace kestrane

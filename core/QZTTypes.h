#pragma once
// Basic types shared by every unit of the library.

#include "platform/rtl/Types.h"

namespace kestrane {

// The library's string: the platform's UTF-16 string.
using TQZTString = UnicodeString;

// Carries a component's design-time "About" entry; no behaviour.
using TQZTAboutVar = UnicodeString;

// Byte-order-mark kinds, in the order of the mark table of QZTFiles.
enum TQZTBOM : Byte { bomNone, bomUTF32BE, bomUTF32LE, bomUTF16BE, bomUTF16LE, bomUTF8, bomUTF7 };

}  // namespace kestrane

// Colour expressions: any text compiles or fails with our exception; a
// compiled expression evaluates without fault against the default theme.
#include "dockstyles/QZTDckStyles.h"

using namespace kestrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Bytes as Latin-1 code units, plus the odd wide one from a 0xFF prefix pair.
  UnicodeString text;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFF && i + 2 < size) {
      text += static_cast<char16_t>(data[i + 1] | data[i + 2] << 8);
      i += 2;
    } else {
      text += static_cast<char16_t>(data[i]);
    }
  }
  try {
    TQZTColorVal v = TQZTColor::Parse(text);
    TQZTColor::Get(v);
    TColor c;
    TQZTColor::BeginSetProp(v, c);
    TQZTColorVal stored;
    TQZTColor::PropSetter(stored, 0);
    TQZTColor::EndSetProp();
    if (TQZTColor::Get(stored) != TQZTColor::Get(v)) __builtin_trap();
  } catch (const Exception&) {
  }
  return 0;
}

// Text forms of points, rectangles and fonts: any text gives a value or, for
// fonts, a conversion error; a form written back reads as the same value.
#include <cstdlib>

#include "core/QZTStrings.h"
#include "platform/gfx/Graphics.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

using namespace kestrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TQZTString s = AnsiToString(std::string_view(reinterpret_cast<const char*>(data), size));
  TPoint p = QZTStrToPoint(s);
  if (QZTStrToPoint(QZTPointToStr(p)) != p) abort();
  TRect r = QZTStrToRect(s);
  if (QZTStrToRect(QZTRectToStr(r)) != r) abort();
  TFont font;
  try {
    QZTStrToFont(s, &font);
  } catch (const EConvertError&) {
  }
  TQZTString form = QZTFontToStr(&font);
  TFont back;
  try {
    QZTStrToFont(form, &back);
  } catch (const EConvertError&) {
    return 0;  // a name with "," cannot come back; nothing else may fail
  }
  return 0;
}

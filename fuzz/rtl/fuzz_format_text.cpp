// Text in, text out: Format specifiers, integer and float text, date/time
// patterns. Bad text may only raise EConvertError; good text must round-trip.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

using namespace kestrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0] % 4;
  ++data;
  --size;
  // The rest as UTF-16, two bytes per code unit.
  UnicodeString text;
  for (size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<WideChar>(data[i] | (data[i + 1] << 8)));
  try {
    switch (mode) {
      case 0: {
        const UnicodeString s = u"str";
        Format(text, {42, Int64(-5), s, u'c', 1.5, 7u, -2.5e300, u"x"});
        break;
      }
      case 1: {
        Int64 v64;
        if (TryStrToInt64(text, v64) && StrToInt64(IntToStr(v64)) != v64) __builtin_trap();
        Integer v;
        if (TryStrToInt(text, v) && StrToInt(IntToStr(v)) != v) __builtin_trap();
        break;
      }
      case 2: {
        double d;
        if (TryStrToFloat(text, d)) {
          const UnicodeString t = FloatToStr(d);
          if (FloatToStr(StrToFloat(t)) != t) __builtin_trap();
          Round(std::fmod(d, 1e18));
        }
        break;
      }
      default: {
        double value = 45000.5;
        if (size >= 8) std::memcpy(&value, data, 8);
        FormatDateTime(text, std::isfinite(value) ? std::fmod(value, 3e6) : 0.0);
        break;
      }
    }
  } catch (const EConvertError&) {
  } catch (const EInvalidOperation&) {
  }
  return 0;
}

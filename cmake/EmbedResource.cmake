# Writes a C++ source that registers the bytes of INPUT as resource RES_NAME of
# type RES_TYPE. Run by kestrane_resources() in script mode.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT} "// Generated from ${INPUT}; do not edit.
#include \"platform/rtl/Resources.h\"

namespace {
const unsigned char kData[${size} + 1] = {
${bytes}0};
const kestrane::ResourceRegistration kRegistration(u\"${RES_NAME}\", u\"${RES_TYPE}\", kData, ${size});
}  // namespace
")

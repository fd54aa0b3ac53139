#pragma once
// Value text forms; the typed attribute accessors of the nodes are in
// QZTXmlValues.cpp as well.

#include "platform/rtl/Variant.h"

namespace kestrane {

// Text form of a value as written to XML (Null "{{null}}", Booleans "0"/"1",
// floats with "." always, dates "yyyy-mm-ddThh-nn-ss", byte arrays Base64).
UnicodeString QZTXmlValueText(const Variant& aValue);

}  // namespace kestrane

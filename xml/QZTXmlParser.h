#pragma once
// The text parser. It fills a node list (TQZTXmlNodeList::ParseXML); this is
// its decoder of UTF-8 for other loads.

#include <string_view>

#include "xml/QZTXmlBase.h"

namespace kestrane {

// UTF-8 to text as the parser reads it: a byte that starts no valid sequence
// is taken as its ANSI character.
UnicodeString QZTXmlDecodeUtf8(std::string_view aBytes);

}  // namespace kestrane

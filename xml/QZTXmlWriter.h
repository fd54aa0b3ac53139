#pragma once
// The writer: nodes as XML text. A document node is written as its children;
// an element is indented by its level unless its document preserves white
// space, in which case nothing is added.

#include <string_view>

#include "core/QZTFiles.h"
#include "xml/QZTXmlNodes.h"

namespace kestrane {

class TStream;

// The node as a string.
UnicodeString QZTXmlNodeXML(TQZTXmlNode* aNode);
// The node as saved: the mark of anEncoding (bomNone, bomUTF8 or bomUTF16LE;
// any other is "This encoding isn't supported"), then the text in it.
// aSizeHint (bytes) sizes the buffer.
RawByteString QZTXmlEncodeXML(TQZTXmlNode* aNode, TQZTBOM anEncoding, size_t aSizeHint);
// The same bytes handed to the stream in large pieces, so the whole text is
// never held twice.
void QZTXmlStreamXML(TQZTXmlNode* aNode, TQZTBOM anEncoding, TStream& aStream, size_t aSizeHint);

}  // namespace kestrane

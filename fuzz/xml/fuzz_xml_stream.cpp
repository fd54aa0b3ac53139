// Load from a byte stream: any byte-order mark, the 8-bit, UTF-8 and UTF-16LE
// paths and the binary header. Only the library's own exceptions may come out.
#include "fuzz/xml/XmlFuzzCheck.h"
#include "platform/rtl/Streams.h"

using namespace kestrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBytesStream s(TBytes(data, data + size));
  IPtr<IQZTXmlDocument> doc;
  try {
    doc = QZTLoadXmlDocument(s);
  } catch (const Exception&) {
    return 0;
  }
  CheckLoadedDocument(doc);
  TBytesStream out;
  doc->Save(out);
  return 0;
}

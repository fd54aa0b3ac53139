// The binary reader over any bytes after the header: counts, indexes and
// sizes are checked against the input. Only the library's own exceptions may
// come out.
#include <string>

#include "fuzz/xml/XmlFuzzCheck.h"
#include "platform/rtl/Streams.h"

using namespace kestrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes = "< binary-xml >";
  bytes.append(reinterpret_cast<const char*>(data), size);
  TBytesStream s(TBytes(bytes.begin(), bytes.end()));
  auto doc = QZTCreateXmlDocument();
  try {
    doc->Load(s);
  } catch (const Exception&) {
    return 0;
  }
  CheckLoadedDocument(doc);
  return 0;
}

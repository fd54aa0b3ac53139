// LoadXML over any UTF-16 text. The first byte picks the white-space and case
// modes; the rest is read as little-endian UTF-16 code units. Only the
// library's own exceptions may come out.
#include "fuzz/xml/XmlFuzzCheck.h"

using namespace kestrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  UnicodeString text((size - 1) / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(data[1 + 2 * i] | (data[2 + 2 * i] << 8));
  auto doc = QZTCreateXmlDocument(u"", u"1.0", u"", (mode & 2) == 0);
  doc->SetPreserveWhiteSpace(mode & 1);
  try {
    doc->LoadXML(text);
  } catch (const Exception&) {
    return 0;
  }
  CheckLoadedDocument(doc);
  return 0;
}

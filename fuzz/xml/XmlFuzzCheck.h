#pragma once
// What every XML fuzz target checks after a successful load: the document
// writes as text and in the binary form, and both read back to the same text.

#include <cstdlib>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "xml/QZTXML.h"

namespace kestrane {

inline void CheckLoadedDocument(const IPtr<IQZTXmlDocument>& doc) {
  UnicodeString text;
  try {
    text = doc->XML();
  } catch (const EConvertError&) {
    return;  // a date value outside the calendar has no text form
  }
  // Wide strings (option 1) keep every name and text exactly.
  TBytesStream bin;
  doc->SaveBinary(bin, 1);
  bin.SetPosition(0);
  auto again = QZTCreateXmlDocument();
  again->SetPreserveWhiteSpace(doc->PreserveWhiteSpace());
  again->Load(bin);
  if (again->XML() != text) abort();
  doc->BinaryXML();  // the 8-bit string form may lose characters, but must not fail
}

}  // namespace kestrane

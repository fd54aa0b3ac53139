/*
 * Turns message IDs of the XML library into thrown Exceptions, formatting in one argument where
 * given, and reports nesting deeper than QZTXmlMaxDepth.
 */
#include "xml/QZTXmlBase.h"

#include "core/QZTRTLConst.h"
#include "platform/rtl/SysUtils.h"

namespace kestrane {

void QZTXmlError(Integer id) { throw Exception(QZTLoadResString(id)); }

void QZTXmlError(Integer id, std::u16string_view arg) {
  UnicodeString text = QZTLoadResString(id);
  // A "%c" message takes one character: the first of arg, or NUL when arg is empty.
  if (text.find(u"%c") != UnicodeString::npos) throw Exception(Format(text, {arg.empty() ? u'\0' : arg[0]}));
  throw Exception(Format(text, {arg}));
}

void QZTXmlDepthError() { throw Exception(Format(u"XML nesting is deeper than %d levels", {QZTXmlMaxDepth})); }

}  // namespace kestrane

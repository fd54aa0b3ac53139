/*
 * Maps the fixed message ids of the header to their English texts through a constant table
 * searched by id.
 */
#include "core/QZTRTLConst.h"

namespace kestrane {

namespace {

// One table entry: an id from the header's enumeration and its UTF-16 text, which may contain
// format placeholders for the raiser.
struct MessageText {
  Integer Id;
  const char16_t* Text;
};

// Lookup does not depend on the order of entries. Ids with no entry, such as 65168..65170, return
// nothing from here. Several ids carry the same "Waiting \"%s\"" text.
constexpr MessageText kMessages[] = {
    {SQZTWaitingHexNumber, u"Waiting hexadecimal number"},
    {SQZTWaitingManagingSymbol, u"Waiting \"#\" or managing symbol name"},
    {SQZTIncorrectManagingSymbol, u"Incorrect name of a managing symbol"},
    {SQZTWaitingChar, u"Waiting \"%c\""},
    {SQZTWaitingStr1, u"Waiting \"%s\""},
    {SQZTLessInAttrValue, u"Symbol \"<\" cannot used in attribute values"},
    {SQZTWaitingStr2, u"Waiting \"%s\""},
    {SQZTWaitingAttrValue, u"Waiting attribute value"},
    {SQZTWaitingStringConst, u"Waiting string constant"},
    {SQZTWaitingStr3, u"Waiting \"%s\""},
    {SQZTReadDataError, u"Read data error"},
    {SQZTReadValueInvalidType, u"Read value error: Invalid type"},
    {SQZTWriteValueInvalidType, u"Write value error: Invalid type"},
    {SQZTEncodingNotSupported, u"This encoding isn't supported"},
    {SQZTCannotCreateFile, u"Cannot create file %s"},
    {SQZTCannotOpenFile, u"Cannot open file %s"},
    {SQZTIntervalNotCompatible, u"Interval not compatible with MinInterval property!"},
    {SQZTIndexOutOfRange, u"Getting element error: Index is out of range"},
    {SQZTElementNotFinished, u"Setting of element isn't finished"},
    {SQZTInvalidSymbolInName, u"Invalid symbol in the element name"},
    {SQZTBinaryXmlReadNodeType, u"BinaryXML read error: incorrect node type"},
    {SQZTBinaryXmlWriteNodeType, u"BinaryXML write error: incorrect node type"},
    {SQZTInvalidAttrValue, u"Invalid attribute vaalue \"%s\" of element \"%s\".\r\nValid values:\r\n%s"},
    {SQZTAttrNotFound, u"Attribute \"%s\" not found"},
    {SQZTAttrNotSet, u"Attribute \"%s\" not set"},
    {SQZTNotImplemented, u"This feature isn't implemented yet in QZTXML"},
    {SQZTChildNotFound, u"Error: child element \"%s\" not found."},
    {SQZTNameMustBeginWithLetter, u"Name should began with the letter or symbol \"_\""},
    {SQZTWaitingNumber, u"Waiting number"},
};

}  // namespace

// Searches the table linearly; the first entry with a matching id wins. An unknown id returns the
// empty string and raises nothing.
TQZTString QZTLoadResString(Integer id) {
  for (const MessageText& m : kMessages)
    if (m.Id == id) return m.Text;
  return TQZTString();
}

}  // namespace kestrane

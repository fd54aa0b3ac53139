#pragma once
// Message texts of the core and XML libraries and the timer pool, by fixed id.
// A message is loaded when it is raised; "%s", "%c" and "%d" are filled by the
// raiser (Format of the platform).

#include "core/QZTTypes.h"

namespace kestrane {

enum : Integer {
  SQZTWaitingHexNumber = 65152,
  SQZTWaitingManagingSymbol = 65153,
  SQZTIncorrectManagingSymbol = 65154,
  SQZTWaitingChar = 65155,
  SQZTWaitingStr1 = 65156,
  SQZTLessInAttrValue = 65157,
  SQZTWaitingStr2 = 65158,
  SQZTWaitingAttrValue = 65159,
  SQZTWaitingStringConst = 65160,
  SQZTWaitingStr3 = 65161,
  SQZTReadDataError = 65162,
  SQZTReadValueInvalidType = 65163,
  SQZTWriteValueInvalidType = 65164,
  SQZTEncodingNotSupported = 65165,
  SQZTCannotCreateFile = 65166,
  SQZTCannotOpenFile = 65167,
  SQZTIntervalNotCompatible = 65171,
  SQZTIndexOutOfRange = 65172,
  SQZTElementNotFinished = 65173,
  SQZTInvalidSymbolInName = 65174,
  SQZTBinaryXmlReadNodeType = 65175,
  SQZTBinaryXmlWriteNodeType = 65176,
  SQZTInvalidAttrValue = 65177,
  SQZTAttrNotFound = 65178,
  SQZTAttrNotSet = 65179,
  SQZTNotImplemented = 65180,
  SQZTChildNotFound = 65181,
  SQZTNameMustBeginWithLetter = 65182,
  SQZTWaitingNumber = 65183,
};

// The text of message `id`; empty for an id outside the table (65168..65170
// are the platform's own messages).
TQZTString QZTLoadResString(Integer id);

}  // namespace kestrane

/*
 * Checks the message of the EOSError raised by RaiseLastOSError. It must give the code and the
 * system's text when the last error is set, and a fixed text for code 0.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileApi.h"
#include "platform/rtl/SysUtils.h"

namespace kestrane {
namespace {

TEST(OSErrorTest, RaiseLastOSErrorCarriesTheCodeAndTheSystemText) {
  SetLastError(ERROR_FILE_NOT_FOUND);
  try {
    RaiseLastOSError();
    FAIL();
  } catch (EOSError& E) {
    // Two blanks follow the period, and a CRLF comes before the system's text for the code.
    UnicodeString expected = u"System Error.  Code: 2.\r\n" + SysErrorMessage(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(E.Message(), expected);
  }
  try {
    RaiseLastOSError(0);
    FAIL();
  } catch (EOSError& E) {
    EXPECT_EQ(E.Message(), u"A call to an OS function failed");
  }
}

}  // namespace
}  // namespace kestrane

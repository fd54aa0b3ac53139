// The exception for a failed call of the system.

#include <string>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileApi.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"

namespace kestrane {

void RaiseLastOSError() { RaiseLastOSError(GetLastError()); }

void RaiseLastOSError(uint32_t AErrorCode) {
  if (AErrorCode == 0) throw EOSError(u"A call to an OS function failed");
  throw EOSError(u"System Error.  Code: " + Utf8ToString(std::to_string(AErrorCode)) + u".\r\n" +
                 SysErrorMessage(AErrorCode));
}

}  // namespace kestrane

#pragma once
// The exception hierarchy. Every error the system raises is an Exception
// carrying a UTF-16 message; what() gives the same text as UTF-8.

#include <exception>
#include <string>

#include "platform/rtl/Types.h"

namespace kestrane {

class Exception : public std::exception {
 public:
  explicit Exception(UnicodeString message);
  const UnicodeString& Message() const { return FMessage; }
  void SetMessage(UnicodeString message);
  const char* what() const noexcept override { return FWhat.c_str(); }

 private:
  UnicodeString FMessage;
  std::string FWhat;
};

#define KESTRANE_EXCEPTION(Name, Base) \
  class Name : public Base {           \
   public:                             \
    using Base::Base;                  \
  };

KESTRANE_EXCEPTION(EConvertError, Exception)
KESTRANE_EXCEPTION(EStreamError, Exception)
KESTRANE_EXCEPTION(EFCreateError, EStreamError)
KESTRANE_EXCEPTION(EFOpenError, EStreamError)
KESTRANE_EXCEPTION(EReadError, EStreamError)
KESTRANE_EXCEPTION(EWriteError, EStreamError)
KESTRANE_EXCEPTION(EResNotFound, Exception)
KESTRANE_EXCEPTION(EListError, Exception)
KESTRANE_EXCEPTION(EStringListError, Exception)
KESTRANE_EXCEPTION(EOSError, Exception)
KESTRANE_EXCEPTION(EOutOfResources, Exception)
KESTRANE_EXCEPTION(EInvalidOperation, Exception)
KESTRANE_EXCEPTION(EInvalidPointer, Exception)
KESTRANE_EXCEPTION(EComponentError, Exception)
KESTRANE_EXCEPTION(EPropertyError, Exception)
KESTRANE_EXCEPTION(EVariantError, Exception)
KESTRANE_EXCEPTION(EInOutError, Exception)

// Raised by internal consistency checks: "Assertion failure (<file>, line <n>)".
class EAssertionFailed : public Exception {
 public:
  EAssertionFailed(const char* file, int line);
  EAssertionFailed(UnicodeString message, const char* file, int line);
  const std::string& File() const { return FFile; }
  int Line() const { return FLine; }

 private:
  std::string FFile;
  int FLine;
};

// Checks an internal invariant; a failed check raises EAssertionFailed naming
// this source file and line (never aborts).
#define KESTRANE_ASSERT(cond)                                            \
  do {                                                                   \
    if (!(cond)) throw ::kestrane::EAssertionFailed(__FILE__, __LINE__); \
  } while (false)

}  // namespace kestrane

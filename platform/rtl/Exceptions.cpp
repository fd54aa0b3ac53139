/*
 * Builds exception messages and keeps the UTF-16 message and the UTF-8 copy returned by what() in
 * step. Assertion failures add the source file and line to their text.
 */
#include "platform/rtl/Exceptions.h"

#include "platform/rtl/Text.h"

namespace kestrane {

Exception::Exception(UnicodeString message) { SetMessage(std::move(message)); }

void Exception::SetMessage(UnicodeString message) {
  FMessage = std::move(message);
  // Both strings are set together, so what() gives the same text as Message().
  FWhat = StringToUtf8(FMessage);
}

namespace {
UnicodeString AssertText(const UnicodeString& message, const char* file, int line) {
  UnicodeString text = message.empty() ? u"Assertion failure" : message;
  return text + u" (" + Utf8ToString(file) + u", line " + Utf8ToString(std::to_string(line)) + u")";
}
}  // namespace

EAssertionFailed::EAssertionFailed(const char* file, int line) : EAssertionFailed(UnicodeString(), file, line) {}

EAssertionFailed::EAssertionFailed(UnicodeString message, const char* file, int line)
    : Exception(AssertText(message, file, line)), FFile(file), FLine(line) {}

}  // namespace kestrane

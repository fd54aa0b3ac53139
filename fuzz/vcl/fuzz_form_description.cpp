// The form-description reader on arbitrary bytes. The text must either give
// a form or raise EReadError leaving the form without anything the load made,
// never crash, hang or leak. The parser and formatter agree on every text
// they accept, and what the writer writes back reads again.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/Streaming.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Desktop.h"

namespace {

using namespace kestrane;

std::string Describe(TComponent* AComponent) {
  TStringStream out;
  WriteComponent(&out, AComponent);
  return std::string(out.Bytes().begin(), out.Bytes().end());
}

void Read(const std::string& AText, TComponent* ARoot) {
  TMemoryStream in;
  if (!AText.empty()) in.WriteBuffer(AText.data(), static_cast<Integer>(AText.size()));
  in.SetPosition(0);
  ReadComponent(&in, ARoot);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    std::string formatted = FormatDescription(ParseDescription(text));
    if (FormatDescription(ParseDescription(formatted)) != formatted) __builtin_trap();
  } catch (const EParserError&) {
  }

  auto* form = new TForm(nullptr);
  try {
    Read(text, form);
    std::string written = Describe(form);
    auto* copy = new TForm(nullptr);
    try {
      Read(written, copy);
    } catch (const EReadError&) {
      __builtin_trap();
    }
    copy->Free();
  } catch (const EReadError&) {
    if (form->ComponentCount() != 0) __builtin_trap();
  }
  form->Free();
  return 0;
}

// The rich-text reader on arbitrary bytes: it must either read a document or
// raise ERichTextError, never crash, hang or read past the data.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/vcl/RichText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrane;
  try {
    TRichTextDocument doc = ParseRichText(std::string_view(reinterpret_cast<const char*>(data), size));
    size_t text = 0;
    for (auto& p : doc.Paragraphs)
      for (size_t i = 0; i < p.Runs.size(); ++i) {
        const TRichTextRun& r = p.Runs[i];
        // Runs are never empty, and neighbours with equal attributes are one run.
        if (r.Text.empty()) __builtin_trap();
        if (i > 0 && p.Runs[i - 1].Style == r.Style && p.Runs[i - 1].Size == r.Size && p.Runs[i - 1].Color == r.Color &&
            p.Runs[i - 1].FontName == r.FontName)
          __builtin_trap();
        text += r.Text.size();
      }
    // Every character shown came from at least one input byte.
    if (text > size) __builtin_trap();
  } catch (const ERichTextError&) {
  }
  return 0;
}

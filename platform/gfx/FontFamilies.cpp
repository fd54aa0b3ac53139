/*
 * Lists the family names of installed fonts through fontconfig, sorted without regard to case,
 * with names that differ only in case merged into one.
 */
#include "platform/gfx/FontFamilies.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

#include "platform/rtl/Text.h"

namespace kestrane {

std::vector<UnicodeString> ScreenFontFamilies() {
  std::vector<UnicodeString> names;
  FcPattern* pat = FcPatternCreate();
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
  // An empty pattern matches every font, and the object set keeps only the family.
  FcFontSet* fs = FcFontList(nullptr, pat, os);
  if (fs) {
    for (int i = 0; i < fs->nfont; ++i) {
      FcChar8* family = nullptr;
      // A font may list several names; the first is its own.
      if (FcPatternGetString(fs->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family)
        names.push_back(Utf8ToString(reinterpret_cast<const char*>(family)));
    }
    FcFontSetDestroy(fs);
  }
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  // Folds ASCII letters only; other characters compare as they are.
  auto lower = [](const UnicodeString& s) {
    UnicodeString l = s;
    for (auto& ch : l)
      if (ch >= u'A' && ch <= u'Z') ch = char16_t(ch + 32);
    return l;
  };
  std::sort(names.begin(), names.end(), [&](auto& a, auto& b) { return lower(a) < lower(b); });
  // Sorting puts names that are equal ignoring case next to each other, so unique keeps one of
  // them. Because std::sort is not stable, which spelling survives is not fixed.
  names.erase(std::unique(names.begin(), names.end(), [&](auto& a, auto& b) { return lower(a) == lower(b); }),
              names.end());
  return names;
}

}  // namespace kestrane

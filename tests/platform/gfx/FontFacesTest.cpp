// Fonts of one description share the face resolved first; every part of a
// description that picks the face (family, height, weight, italics) still
// tells two fonts apart, whatever order they are first used in.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/Gdi.h"

namespace kestrane {
namespace {

struct Seen {
  std::string File;
  LONG Height, Ave;
};

Seen Resolve(const LOGFONTW& lf) {
  HFONT f = CreateFontIndirectW(&lf);
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, f);
  TEXTMETRICW tm;
  EXPECT_TRUE(GetTextMetricsW(dc, &tm));
  Seen s{GetFontFile(f), tm.tmHeight, tm.tmAveCharWidth};
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(f);
  return s;
}

TEST(FontFaces, EqualDescriptionsAgreeAndEachPartTellsApart) {
  std::vector<LOGFONTW> fonts(6);
  for (LOGFONTW& lf : fonts) {
    lf.lfHeight = -11;
    lf.lfFaceName = u"DejaVu Sans";
  }
  fonts[1].lfHeight = -23;
  fonts[2].lfHeight = 13;  // a cell height, not an em size
  fonts[3].lfWeight = FW_BOLD;
  fonts[4].lfItalic = 1;
  fonts[5].lfFaceName = u"DejaVu Serif";
  std::vector<Seen> first;
  for (const LOGFONTW& lf : fonts) first.push_back(Resolve(lf));
  for (size_t i = fonts.size(); i-- > 0;) {
    // Other members that do not pick the face do not matter.
    LOGFONTW lf = fonts[i];
    lf.lfUnderline = 1;
    lf.lfEscapement = 900;
    Seen again = Resolve(lf);
    EXPECT_EQ(again.File, first[i].File) << i;
    EXPECT_EQ(again.Height, first[i].Height) << i;
    EXPECT_EQ(again.Ave, first[i].Ave) << i;
  }
  EXPECT_GT(first[1].Height, first[0].Height);
  EXPECT_EQ(first[2].Height, 13);
  EXPECT_NE(first[3].File, first[0].File);
  EXPECT_NE(first[4].File, first[0].File);
  EXPECT_NE(first[5].File, first[0].File);
}

}  // namespace
}  // namespace kestrane

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/vcl/Themes.h"
#include "tests/platform/display/XScreen.h"
#include "tests/support/ProgramProcess.h"

namespace kestrane {
namespace {

using Clock = std::chrono::steady_clock;

uint32_t Rgb(TColor AColor) {
  TColor c = ColorToRGB(AColor);
  return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

// The example running on a display, its standard output read through a pipe.
class TExampleProcess : public testkit::TProgramProcess {
 public:
  // On that display (none: DISPLAY unset), in the presenter mode given
  // (empty: the default).
  bool Start(const std::string& ADisplay, const std::string& AMode = "") {
    // A safety net: the example closes by itself should this test die.
    return TProgramProcess::Start(KESTRANE_EXAMPLE_PATH, {"--report", "--quit-after", "120000"}, ADisplay,
                                  {{"KESTRANE_PRESENTER", AMode}});
  }
};

struct TBox {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

bool ParseBox(const std::string& ALine, const char* AKey, TBox& ABox) {
  size_t at = ALine.find(std::string(" ") + AKey + "=");
  if (at == std::string::npos) return false;
  return std::sscanf(ALine.c_str() + at + std::strlen(AKey) + 2, "%d,%d,%d,%d", &ABox.Left, &ABox.Top, &ABox.Right,
                     &ABox.Bottom) == 4;
}

struct TShot {
  std::vector<uint32_t> Pixels;
  int Width = 0, Height = 0;
  uint32_t At(int X, int Y) const { return Pixels[size_t(Y) * size_t(Width) + size_t(X)] & 0xFFFFFF; }
  // Pixels of the box (inset by AInset) that are / are not of the colour.
  int Count(const TBox& ABox, int AInset, uint32_t AColor, bool AEqual) const {
    int n = 0;
    for (int y = ABox.Top + AInset; y < ABox.Bottom - AInset; ++y)
      for (int x = ABox.Left + AInset; x < ABox.Right - AInset; ++x)
        if ((At(x, y) == AColor) == AEqual) ++n;
    return n;
  }
  int Area(const TBox& ABox, int AInset) const {
    return (ABox.Right - ABox.Left - 2 * AInset) * (ABox.Bottom - ABox.Top - 2 * AInset);
  }
};

// The example in each presenter mode: in windows mode (its default) the main
// form is a real window of its own on the X screen, at its desktop place; in
// desktop mode one real window shows the example's 800 x 600 desktop.
class ExampleProgramTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ExampleProgramTest, ShowsMenuBarTreeAndMemoInARealWindow) {
  const std::string mode = GetParam();
  XServer x;
  if (!x.Start()) GTEST_SKIP() << "Xvfb could not be started";
  TExampleProcess example;
  ASSERT_TRUE(example.Start(x.Display(), mode == "default" ? "" : mode));
  std::string line = example.ReadLine(std::chrono::seconds(60));
  ASSERT_EQ(line.rfind("ready ", 0), 0u) << "no report from the example: '" << line << "'";
  TBox bar, tree, memo;
  ASSERT_TRUE(ParseBox(line, "bar", bar)) << line;
  ASSERT_TRUE(ParseBox(line, "tree", tree)) << line;
  ASSERT_TRUE(ParseBox(line, "memo", memo)) << line;
  // The layout: the bar over the tree (left) and the memo (right).
  EXPECT_GT(bar.Bottom - bar.Top, 10);
  EXPECT_EQ(tree.Top, bar.Bottom);
  EXPECT_EQ(memo.Top, bar.Bottom);
  EXPECT_EQ(tree.Right, memo.Left);

  // The example starts in the default theme; the colours it must show.
  const uint32_t menu = Rgb(StyleServices()->Palette().Menu);
  const uint32_t window = Rgb(StyleServices()->GetSystemColor(clWindow));
  TBox barRest{bar.Left + (bar.Right - bar.Left) / 2, bar.Top, bar.Right, bar.Bottom};
  // Desktop coordinates are the screen's in windows mode and the window's in desktop mode.
  const bool desktop = mode == "desktop";
  const int width = desktop ? 800 : 1024, height = desktop ? 600 : 768;
  TShot shot;
  auto end = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < end) {
    shot.Pixels = desktop ? GrabWindow(x.Display(), "Kestrane example", shot.Width, shot.Height)
                          : GrabScreen(x.Display(), shot.Width, shot.Height);
    if (!shot.Pixels.empty() && shot.Width == width && shot.Height == height &&
        shot.Count(barRest, 1, menu, true) == shot.Area(barRest, 1))
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(shot.Width, width);
  ASSERT_EQ(shot.Height, height);
  if (!desktop) {
    // The main form, and nothing else, is a real window: at its place, its own size.
    std::vector<XWindowInfo> windows = MappedWindows(x.Display());
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].Title, "Kestrane example");
    EXPECT_EQ(windows[0].X, 40);
    EXPECT_EQ(windows[0].Y, 30);
    EXPECT_EQ(windows[0].Width, 720);
    EXPECT_EQ(windows[0].Height, 520);
  }

  // Menu bar: the theme's menu colour, with the captions' ink at its left.
  EXPECT_EQ(shot.Count(barRest, 1, menu, true), shot.Area(barRest, 1));
  TBox captions{bar.Left, bar.Top, bar.Left + 150, bar.Bottom};
  EXPECT_GT(shot.Count(captions, 2, menu, false), 40);
  EXPECT_GT(shot.Count(captions, 2, menu, true), shot.Area(captions, 2) / 2);
  // Tree: node texts on the window colour.
  TBox nodes{tree.Left, tree.Top, tree.Right, tree.Top + 120};
  EXPECT_GT(shot.Count(nodes, 3, window, false), 100);
  EXPECT_GT(shot.Count(nodes, 3, window, true), shot.Area(nodes, 3) / 2);
  // Memo: its window-coloured page below the two lines of text.
  TBox page{memo.Left, memo.Top + 80, memo.Right - 30, memo.Bottom};
  EXPECT_EQ(shot.Count(page, 3, window, true), shot.Area(page, 3));
  TBox text{memo.Left, memo.Top, memo.Right, memo.Top + 40};
  EXPECT_GT(shot.Count(text, 3, window, false), 100);

  // Closed from outside, it ends by itself, cleanly.
  EXPECT_EQ(example.Stop(std::chrono::seconds(30)), 0) << example.Errors();
}

INSTANTIATE_TEST_SUITE_P(Modes, ExampleProgramTest, ::testing::Values("default", "desktop"));

// Without a display the example says so and fails, instead of running unseen.
TEST(ExampleWithoutDisplayTest, SaysSoAndFails) {
  TExampleProcess example;
  ASSERT_TRUE(example.Start(""));
  EXPECT_EQ(example.ReadLine(std::chrono::seconds(30)), "");  // never ready
  std::string errors = example.Errors();
  EXPECT_NE(errors.find("kestrane_example: Cannot open the display: "), std::string::npos) << errors;
  // Its own error, and no leak report (a leak would change the status too).
  EXPECT_EQ(example.Stop(std::chrono::seconds(30)), 1) << errors;
  EXPECT_EQ(errors.find("LeakSanitizer"), std::string::npos) << errors;
  // Nothing beside it (no driver's complaint about a missing server).
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

}  // namespace
}  // namespace kestrane

// The demo program itself under a private X server, through the sdl presenter
// in windows mode: its first start, pictured and checked, and its refusal to
// run without a display.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfx/Gdi.h"
#include "platform/vcl/Themes.h"
#include "tests/platform/display/XScreen.h"
#include "tests/support/GoldenPng.h"
#include "tests/support/ProgramProcess.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct TBox {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
};

// The boxes of a report line "ready bar=L,T,R,B name=L,T,R,B ...".
std::map<std::string, TBox> ParseReport(const std::string& ALine) {
  std::map<std::string, TBox> boxes;
  size_t at = ALine.find(' ');
  while (at != std::string::npos) {
    size_t eq = ALine.find('=', at);
    if (eq == std::string::npos) break;
    TBox b;
    if (std::sscanf(ALine.c_str() + eq + 1, "%d,%d,%d,%d", &b.Left, &b.Top, &b.Right, &b.Bottom) == 4)
      boxes[ALine.substr(at + 1, eq - at - 1)] = b;
    at = ALine.find(' ', eq);
  }
  return boxes;
}

struct TShot {
  std::vector<uint32_t> Pixels;
  int Width = 0, Height = 0;
  uint32_t At(int X, int Y) const { return Pixels[size_t(Y) * size_t(Width) + size_t(X)] & 0xFFFFFF; }
  int Count(const TBox& ABox, uint32_t AColor) const {
    int n = 0;
    for (int y = ABox.Top; y < ABox.Bottom; ++y)
      for (int x = ABox.Left; x < ABox.Right; ++x) n += At(x, y) == AColor;
    return n;
  }
  // The picture as a 32-bit DIB section (the caller frees it).
  HBITMAP Bitmap() const {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = Width;
    info.bmiHeader.biHeight = -Height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::memcpy(bits, Pixels.data(), Pixels.size() * sizeof(uint32_t));
    return bitmap;
  }
};

uint32_t Rgb(TColor AColor) {
  TColor c = ColorToRGB(AColor);
  return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

// The demo running in its own folder on a display, its output read through pipes.
class TDemoProcess : public testkit::TProgramProcess {
 public:
  bool Start(const std::string& ADisplay, const fs::path& AFolder, std::vector<std::string> AArgs = {}) {
    // A safety net: the demo closes by itself should this test die.
    std::vector<std::string> args = {"--report", "--quit-after", "120000"};
    args.insert(args.end(), AArgs.begin(), AArgs.end());
    return TProgramProcess::Start(KESTRANE_DEMO_PATH, std::move(args), ADisplay, {{"KESTRANE_PRESENTER", ""}},
                                  AFolder.string());
  }
};

class TFolder {
 public:
  explicit TFolder(const std::string& AName)
      : FPath(fs::temp_directory_path() / ("kestrane-demo-" + std::to_string(getpid()) + "-" + AName)) {
    fs::remove_all(FPath);
    fs::create_directories(FPath);
  }
  ~TFolder() { fs::remove_all(FPath); }
  const fs::path& Path() const { return FPath; }

 private:
  fs::path FPath;
};

// The first start in each dock style, chosen through the STYLE menu by
// caption; the sixth dock style follows a look, here "Graphite".
struct TStyleCase {
  const char* Caption;
  const char* File;  // part of the golden's name
  const char16_t* Look;
};

// The first start in a dock style: a real window at the form's place with the
// menu bar and the headers of the docked panels, pictured as a golden.
class DemoProgramTest : public ::testing::TestWithParam<TStyleCase> {};

TEST_P(DemoProgramTest, FirstStartShowsTheMenuBarAndThePanels) {
  const std::string style = GetParam().Caption;
  const std::string file = GetParam().File;
  XServer x;
  if (!x.Start()) GTEST_SKIP() << "Xvfb could not be started";
  TFolder folder("shot-" + file);
  TDemoProcess demo;
  std::vector<std::string> args;
  if (style != "VS2012") args = {"--style", style};
  ASSERT_TRUE(demo.Start(x.Display(), folder.Path(), args));
  std::string line = demo.ReadLine(std::chrono::seconds(60));
  ASSERT_EQ(line.rfind("ready ", 0), 0u) << "no report from the demo: '" << line << "' " << demo.Errors();
  std::map<std::string, TBox> boxes = ParseReport(line);
  ASSERT_EQ(boxes.count("bar"), 1u) << line;
  const TBox bar = boxes["bar"];
  EXPECT_GT(bar.Height(), 10);

  const uint32_t menu = Rgb(TStyleManager::Style(GetParam().Look)->Palette().Menu);
  // Right of the captions, up to the screen's edge (1024 pixels wide).
  TBox barRest{bar.Left + 200, bar.Top + 1, std::min(bar.Right, 1024) - 1, bar.Bottom - 1};
  TShot shot;
  auto end = Clock::now() + std::chrono::seconds(30);
  // Until the bar is painted and the picture holds still for a moment.
  std::vector<uint32_t> previous;
  while (Clock::now() < end) {
    shot.Pixels = GrabScreen(x.Display(), shot.Width, shot.Height);
    if (!shot.Pixels.empty() && shot.Count(barRest, menu) == barRest.Width() * barRest.Height() &&
        shot.Pixels == previous)
      break;
    previous = shot.Pixels;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  ASSERT_FALSE(shot.Pixels.empty());
  // The main form is the one real window, at its designed place.
  std::vector<XWindowInfo> windows = MappedWindows(x.Display());
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0].Title, "Kestrane");
  EXPECT_EQ(windows[0].X, 260);
  EXPECT_EQ(windows[0].Y, 130);

  // The menu bar in the menu colour with the captions' ink at its left.
  EXPECT_EQ(shot.Count(barRest, menu), barRest.Width() * barRest.Height());
  TBox captions{bar.Left, bar.Top + 2, bar.Left + 180, bar.Bottom - 2};
  EXPECT_GT(captions.Width() * captions.Height() - shot.Count(captions, menu), 40);

  // The selected tool panel of each docked group shows its header; documents,
  // pages behind others and auto-hidden panels show none.
  for (const char* name : {"pnlOutput", "pnlSiteStructure"}) {
    ASSERT_EQ(boxes.count(name), 1u) << name << " in " << line;
    const TBox& h = boxes[name];
    EXPECT_GE(h.Top, bar.Bottom) << name;
    EXPECT_GT(h.Width(), 150) << name;
    EXPECT_GT(h.Height(), 10) << name;
  }
  for (const char* name :
       {"pnlCallStack", "pnlWatches", "pnlStartPage", "pnPanel1", "pnlPanel2", "pnlPanel3", "pnlPanel4"})
    EXPECT_EQ(boxes.count(name), 0u) << name;
  // The places of the design layout: the tree top right, the tools along the bottom.
  const TBox tree = boxes["pnlSiteStructure"], tools = boxes["pnlOutput"];
  EXPECT_LT(tree.Top - bar.Bottom, 10);
  EXPECT_GT(tree.Left - bar.Left, 500);
  EXPECT_GT(tools.Top - tree.Bottom, 300);
  EXPECT_LT(tools.Left - bar.Left, 40);

  HBITMAP picture = shot.Bitmap();
  EXPECT_TRUE(testkit::MatchesGolden(picture, std::string(KESTRANE_DEMO_GOLDEN) + "/first-start-" + file + ".png",
                                     {{{32, 3000}}}));
  DeleteObject(picture);

  EXPECT_EQ(demo.Stop(std::chrono::seconds(30)), 0) << demo.Errors();
}

INSTANTIATE_TEST_SUITE_P(
    Styles, DemoProgramTest,
    ::testing::Values(TStyleCase{"VS2012", "VS2012", u"Windows"}, TStyleCase{"VS2005", "VS2005", u"Windows"},
                      TStyleCase{"VS2010", "VS2010", u"Windows"}, TStyleCase{"VS2012 Dark", "VS2012Dark", u"Windows"},
                      TStyleCase{"VS2012 Blue", "VS2012Blue", u"Windows"},
                      TStyleCase{"Graphite", "VCLStyle", u"Graphite"}),
    [](const ::testing::TestParamInfo<TStyleCase>& AInfo) { return std::string(AInfo.param.File); });

// Without a display the demo says so and fails, instead of running unseen.
TEST(DemoWithoutDisplayTest, SaysSoAndFails) {
  TFolder folder("no-display");
  TDemoProcess demo;
  ASSERT_TRUE(demo.Start("", folder.Path()));
  EXPECT_EQ(demo.ReadLine(std::chrono::seconds(30)), "");
  std::string errors = demo.Errors();
  EXPECT_NE(errors.find("kestrane: Cannot open the display: "), std::string::npos) << errors;
  EXPECT_EQ(demo.Stop(std::chrono::seconds(30)), 1) << errors;
  EXPECT_TRUE(fs::is_empty(folder.Path()));
}

}  // namespace
}  // namespace kestrane

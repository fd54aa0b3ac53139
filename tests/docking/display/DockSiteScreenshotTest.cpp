// A dock site with split and tabbed panels in the VS2012 style, shown by the
// sdl presenter under a private X server: the real window shows exactly the
// headless desktop image. The screenshot is kept as dock_site_vs2012.png in
// the test's working folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "docking/QZTDckSite.h"
#include "platform/display/Presenter.h"
#include "platform/gfx/Codecs.h"
#include "platform/rtl/ProcessState.h"
#include "platform/rtl/SafeWrite.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Application.h"
#include "platform/win/Desktop.h"
#include "tests/platform/display/XScreen.h"

namespace kestrane {
namespace {

// Sets the size of both the headless desktop and the grabbed window. SaveShot assumes APixels
// holds exactly kW*kH values.
constexpr int kW = 640, kH = 400;

void SaveShot(const std::vector<uint32_t>& APixels, const char* AFile) {
  BITMAPINFO bi;
  bi.bmiHeader.biWidth = kW;
  // A negative height gives a top-down DIB, so the first row of APixels becomes the top row of the
  // PNG.
  bi.bmiHeader.biHeight = -kH;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bmp, 0u);
  auto* px = static_cast<uint32_t*>(bits);
  // Sets alpha to opaque, since only the low 24 bits of each grabbed pixel carry colour.
  for (size_t i = 0; i < APixels.size(); ++i) px[i] = 0xFF000000u | APixels[i];
  std::string png = WritePng(bmp, false);
  DeleteObject(bmp);
  WriteFileSafely(Utf8ToString(AFile), png);
}

TEST(DockSiteScreenshotTest, SplitAndTabbedPanelsInVS2012MatchTheHeadlessImage) {
  ResetProcessState();
  // Gives the headless desktop one screen of exactly kW by kH, so the borderless form at 0,0
  // covers all of it.
  TDesktop::Instance().Reset({{{0, 0, kW, kH}, {0, 0, kW, kH}}});
  Application()->Initialize();
  // The reference image depends on VS2012 being the default style, so the test stops at once if it
  // is not.
  ASSERT_EQ(DockStyles()->DefaultStyle()->Name(), u"VS2012");
  auto* form = new TForm(nullptr);
  form->SetBorderStyle(bsNone);
  form->SetBounds(0, 0, kW, kH);
  auto* site = new TQZTDockSite(form);
  site->SetUseSpace(false);
  site->SetAlign(alClient);
  site->SetParent(form);
  form->Show();
  std::vector<TQZTDockPanel*> panels;
  for (const char16_t* name : {u"Solution", u"Output", u"Properties", u"Toolbox"}) {
    auto* p = new TQZTDockPanel(form);
    p->SetCaption(name);
    p->SetBounds(0, 0, 220, 160);
    panels.push_back(p);
  }
  // Panel 0 fills the site, Output goes below it, Properties goes to its right, and Toolbox goes
  // into Properties' zone with alClient.
  site->DockControl(panels[0], nullptr, alClient);
  site->DockControl(panels[1], panels[0]->Zone(), alBottom);
  site->DockControl(panels[2], panels[0]->Zone(), alRight);
  site->DockControl(panels[3], panels[2]->Zone(), alClient);
  Application()->ProcessMessages();
  auto& d = TDesktop::Instance();
  d.ComposeAll();
  // Copies the composed desktop before the presenter starts, to serve as the reference image.
  const std::vector<uint32_t> expected(d.Pixels(), d.Pixels() + size_t(kW) * kH);

  XServer x;
  // Frees the form and resets process state before skipping, so later tests start clean.
  if (!x.Start()) {
    delete form;
    ResetProcessState();
    GTEST_SKIP() << "Xvfb could not be started";
  }
  setenv("DISPLAY", x.Display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  std::unique_ptr<TPresenter> p = CreatePresenter("sdl-desktop", "Kestrane dock site");
  int w = 0, h = 0;
  std::vector<uint32_t> shot;
  // Pumps and presents for up to 100 rounds, stopping once the window has the right size and its
  // centre pixel (x 320, y 200, index 640*200+320 = 128320) matches the reference in RGB.
  for (int i = 0; i < 100; ++i) {
    p->PumpEvents(20);
    p->Present();
    shot = GrabWindow(x.Display(), "Kestrane dock site", w, h);
    if (!shot.empty() && w == kW && h == kH &&
        (shot[size_t(kW) * 200 + 320] & 0xFFFFFF) == (expected[size_t(kW) * 200 + 320] & 0xFFFFFF))
      break;
  }
  // If the loop ran out, these size checks fail before the comparison indexes shot.
  ASSERT_EQ(w, kW);
  ASSERT_EQ(h, kH);
  // Counts every pixel whose RGB differs from the reference, and the test requires zero.
  size_t differ = 0;
  for (size_t i = 0; i < expected.size(); ++i)
    if ((shot[i] & 0xFFFFFF) != (expected[i] & 0xFFFFFF)) ++differ;
  EXPECT_EQ(differ, 0u);
  SaveShot(shot, "dock_site_vs2012.png");
  // Destroys the presenter before the form it shows, then resets process state.
  p.reset();
  delete form;
  ResetProcessState();
}

}  // namespace
}  // namespace kestrane

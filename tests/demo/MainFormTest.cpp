// The demo's main window on the headless desktop: menus, documents, the header
// menu, the site tree and the layout files, driven by injected keys and mouse
// on the virtual clock. Each test runs in a fresh empty folder, since the
// layout files live in the current directory.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "demo/MainForm.h"
#include "platform/rtl/ProcessState.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/Themes.h"
#include "platform/win/Desktop.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Captions(TMenuItem* AItem) {
  std::vector<std::string> result;
  for (Integer i = 0; i < AItem->Count(); ++i) result.push_back(StringToUtf8(AItem->Items(i)->Caption()));
  return result;
}

// One line per node, indented by two blanks a level.
void TreeLines(TTreeNode* ANode, std::vector<std::string>& ALines) {
  ALines.push_back(std::string(2 * static_cast<size_t>(ANode->Level()), ' ') + StringToUtf8(ANode->Text()));
  for (Integer i = 0; i < ANode->Count(); ++i) TreeLines(ANode->Item(i), ALines);
}

class DemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    Home = fs::current_path();
    Folder = fs::temp_directory_path() / ("kestrane-demo-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Folder);
    fs::create_directories(Folder);
    fs::current_path(Folder);
    TDesktop::Instance().Reset({{{0, 0, 1280, 1024}, {0, 0, 1280, 984}}});
    Application()->Initialize();
    Application()->SetOnException([this](TObject*, Exception* E) { Shown.push_back(StringToUtf8(E->Message())); });
  }

  void TearDown() override {
    Stop();
    fs::current_path(Home);
    fs::remove_all(Folder);
    ResetProcessState();
  }

  void Start() {
    Application()->CreateForm(Form);
    Form->Show();
    Pump();
  }

  // Closes the window as the user does, then frees it.
  void Stop() {
    if (!Form) return;
    Form->Close();
    Pump();
    delete Form;
    Form = nullptr;
  }

  static void Pump() {
    Application()->ProcessMessages();
    TDesktop::Instance().Advance(0);
    Application()->ProcessMessages();
  }

  static void Keys(std::initializer_list<int> AKeys) {
    for (int k : AKeys) TDesktop::Instance().KeyDown(k);
    for (auto it = std::rbegin(AKeys); it != std::rend(AKeys); ++it) TDesktop::Instance().KeyUp(*it);
    Pump();
  }

  std::vector<std::string> Tree() const {
    std::vector<std::string> lines;
    TTreeNodes* nodes = Form->TreeView1->Items();
    for (TTreeNode* n = nodes->GetFirstNode(); n; n = n->GetNextSibling()) TreeLines(n, lines);
    return lines;
  }

  fs::path Home, Folder;
  TfrmMain* Form = nullptr;
  std::vector<std::string> Shown;  // errors the application showed
};

TEST_F(DemoTest, ViewMenuListsTheDesignPanelsInComponentOrder) {
  Start();
  EXPECT_EQ(Captions(Form->View1), (std::vector<std::string>{"Call Stack", "Output", "Panel 2", "Panel 3", "Panel 4",
                                                             "Site Structure", "Start page", "Watches", "Panel 1"}));
  // Each item carries its panel.
  EXPECT_EQ(reinterpret_cast<TQZTDockPanel*>(Form->View1->Items(8)->Tag()), Form->pnPanel1);
  EXPECT_EQ(Form->View1->Items(7)->ImageIndex(), 1);
}

TEST_F(DemoTest, StyleMenuHoldsTheDockStylesAndTheLooks) {
  Start();
  EXPECT_EQ(Captions(Form->Style1),
            (std::vector<std::string>{"VS2005", "VS2010", "VS2012", "VS2012 Dark", "VS2012 Blue", "VCL Styles", "-",
                                      "Change Site Font...", "Load Default Layout",
                                      "Enable/Disable Document Tabs Scrolling"}));
  std::vector<std::string> looks;
  for (const UnicodeString& name : TStyleManager::StyleNames()) looks.push_back(StringToUtf8(name));
  EXPECT_EQ(Captions(Form->VCLStyle1), looks);
  EXPECT_EQ(Captions(Form->File1), (std::vector<std::string>{"New Text File", "Create More Text Files", "Exit"}));
}

TEST_F(DemoTest, HeaderMenuItemsAreEnabledOnlyForAPanel) {
  Start();
  struct Case {
    TComponent* Component;
    bool Enabled;
  } cases[] = {{Form->pnlOutput, true}, {Form->TreeView1, false}, {nullptr, false}, {Form->pnlPanel3, true}};
  for (const Case& c : cases) {
    Form->PopupMenu1->SetPopupComponent(c.Component);
    Form->PopupMenu1Popup(Form->PopupMenu1);
    EXPECT_EQ(Form->TabbedDocument1->Enabled(), c.Enabled);
    EXPECT_EQ(Form->Hide1->Enabled(), c.Enabled);
  }
}

TEST_F(DemoTest, StartPageLoadsItsRichTextOnceTheControlHasItsWindow) {
  Start();
  ASSERT_TRUE(Form->RichEdit1->HandleAllocated());
  // The form's window came before the control's: the timer retries.
  TDesktop::Instance().Advance(100);
  Pump();
  ASSERT_FALSE(Form->RichEdit1->Document().Paragraphs.empty());
  EXPECT_EQ(StringToUtf8(Form->RichEdit1->Document().Paragraphs[0].Text()), "Welcome to Kestrane");
  EXPECT_FALSE(Form->Timer1->Enabled());
  EXPECT_EQ(Form->NextDocId(), 1);
}

// The start page's resize event comes from the form description and keeps
// six pixels of margin left and right of the text.
TEST_F(DemoTest, StartPageKeepsItsTextMarginsWhenResized) {
  Start();
  auto textRect = [&] {
    TRect r;
    SendMessageW(Form->RichEdit1->Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    return r;
  };
  const Integer before = Form->pnlStartPage->Width();
  Form->SetWidth(Form->Width() + 100);  // the start page takes the space
  Pump();
  ASSERT_GT(Form->pnlStartPage->Width(), before);
  const TRect client = Form->RichEdit1->ClientRect();
  EXPECT_EQ(textRect(), Rect(6, 0, client.Right - 6, client.Bottom));
}

TEST_F(DemoTest, CtrlF4WithoutAnActivePanelOrWithOtherModifiersDoesNothing) {
  Start();
  Keys({VK_CONTROL, VK_F4});
  Keys({VK_CONTROL, VK_SHIFT, VK_F4});
  Keys({VK_CONTROL, VK_MENU, VK_F4});
  for (TQZTDockPanel* p : {Form->pnlStartPage, Form->pnlOutput, Form->pnlSiteStructure}) EXPECT_TRUE(p->PanelVisible());
  EXPECT_TRUE(Form->Visible());
}

std::string FileText(const fs::path& APath) {
  std::ifstream in(APath, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& APath, const std::string& AText) {
  std::ofstream out(APath, std::ios::binary);
  out << AText;
}

const std::vector<std::string> kDesignTree = {
    "<Horizontal Split>",
    "  <Tabs>, AutoHide",
    "    'Panel 2'",
    "    'Panel 4'",
    "    'Panel 3'",
    "  <Verical Split>",
    "    <Horizontal Split>",
    "      <Tabs>, Space",
    "        'Start page'",
    "      <Tabs>",
    "        'Site Structure'",
    "        'Panel 1'",
    "    <Tabs>",
    "      'Output'",
    "      'Call Stack'",
    "      'Watches'",
};

TEST_F(DemoTest, FirstStartInAnEmptyFolderShowsTheDesignLayoutAndWritesTheDefault) {
  Start();
  EXPECT_EQ(Tree(), kDesignTree);
  EXPECT_TRUE(fs::exists("default.xml"));
  EXPECT_FALSE(fs::exists("current.xml"));
  EXPECT_TRUE(Shown.empty());
  EXPECT_TRUE(Form->VS20121->Checked());
  // A later show changes nothing.
  std::string written = FileText("default.xml");
  Form->Hide();
  Form->Show();
  Pump();
  EXPECT_EQ(FileText("default.xml"), written);
}

TEST_F(DemoTest, AnExistingDefaultIsKeptAtFirstStart) {
  WriteFile("default.xml", "kept");
  Start();
  EXPECT_EQ(Tree(), kDesignTree);
  EXPECT_EQ(FileText("default.xml"), "kept");
}

TEST_F(DemoTest, NewDocumentsAreNumberedAndOrderedInTheFirstDocumentTabGroup) {
  Start();
  Keys({VK_CONTROL, VK_SHIFT, 'N'});
  EXPECT_EQ(Form->NextDocId(), 12);
  Keys({VK_CONTROL, 'N'});
  EXPECT_EQ(Form->NextDocId(), 13);
  TQZTDockZone* tabs = Form->pnlStartPage->Zone()->Parent();
  std::vector<std::string> order;
  for (Integer i = 0; i < tabs->ZoneCount(); ++i)
    order.push_back(StringToUtf8(TQZTDockPanel::FromZonePanel(tabs->Zones(i)->Panel())->Caption()));
  std::vector<std::string> expected;
  for (int n = 11; n >= 1; --n) expected.push_back("TextFile" + std::to_string(n) + ".txt");
  expected.push_back("Start page");
  expected.push_back("TextFile12.txt");
  EXPECT_EQ(order, expected);
  auto* last = TQZTDockPanel::FromZonePanel(tabs->Zones(tabs->ZoneCount() - 1)->Panel());
  EXPECT_TRUE(last->PanelVisible());
  EXPECT_EQ(tabs->SelectedPage(), tabs->Zones(tabs->ZoneCount() - 1));
}

TEST_F(DemoTest, CtrlF4ClosesTheActivePanelAndFreesADocument) {
  Start();
  Keys({VK_CONTROL, 'N'});
  TQZTDockPanel* doc = Form->Site->Panels(Form->Site->PanelCount() - 1);
  for (Integer i = 0; i < Form->Site->PanelCount(); ++i)
    if (Form->Site->Panels(i)->Caption() == u"TextFile1.txt") doc = Form->Site->Panels(i);
  ASSERT_EQ(doc->Caption(), u"TextFile1.txt");
  doc->Activate(false);
  Pump();
  ASSERT_TRUE(doc->Active());
  std::weak_ptr<bool> alive = doc->AliveToken();
  Keys({VK_CONTROL, VK_F4});
  EXPECT_TRUE(alive.expired());
  // A design panel is only hidden.
  Form->pnlOutput->Activate(false);
  Pump();
  Keys({VK_CONTROL, VK_F4});
  EXPECT_FALSE(Form->pnlOutput->PanelVisible());
}

TEST_F(DemoTest, HeaderMenuHidesAPanelAndViewBringsItBack) {
  Start();
  Form->PopupMenu1->SetPopupComponent(Form->pnlWatches);
  Form->PopupMenu1Popup(Form->PopupMenu1);
  Form->Hide1->Click();
  Pump();
  EXPECT_FALSE(Form->pnlWatches->PanelVisible());
  Form->View1->Items(7)->Click();  // "Watches"
  Pump();
  EXPECT_TRUE(Form->pnlWatches->PanelVisible());
}

TEST_F(DemoTest, RightClickOnAHeaderOpensTheHeaderMenuForThatPanel) {
  Start();
  TRect h = Form->pnlOutput->HeaderArea();
  TPoint at = Form->pnlOutput->ClientToScreen({(h.Left + h.Right) / 2, (h.Top + h.Bottom) / 2});
  TDesktop::Instance().Click(at.X, at.Y, TMouseButton::mbRight);
  Pump();
  EXPECT_EQ(Form->PopupMenu1->PopupComponent(), Form->pnlOutput);
  EXPECT_TRUE(Form->TabbedDocument1->Enabled());
  EXPECT_TRUE(Form->Hide1->Enabled());
  // "Hide" is the second item.
  Keys({VK_DOWN});
  Keys({VK_DOWN});
  Keys({VK_RETURN});
  EXPECT_FALSE(Form->pnlOutput->PanelVisible());
  EXPECT_TRUE(Form->pnlStartPage->PanelVisible());
}

TEST_F(DemoTest, TabbedDocumentMovesAPanelIntoTheDocumentTabs) {
  Start();
  Form->PopupMenu1->SetPopupComponent(Form->pnlOutput);
  Form->TabbedDocument1->Click();
  Pump();
  EXPECT_EQ(Form->pnlOutput->Zone()->Parent(), Form->pnlStartPage->Zone()->Parent());
  EXPECT_EQ(Form->pnlOutput->Zone()->Index(), 0);
  EXPECT_EQ(Tree()[8], "        'Output'");
}

TEST_F(DemoTest, StyleItemsCheckTheChosenStyleOnly) {
  Start();
  std::vector<TMenuItem*> dockItems = {Form->VS20051, Form->VS20101, Form->VS20121, Form->VS2012Dark1,
                                       Form->VS2012Blue1};
  auto checked = [&] {
    std::string marks;
    for (TMenuItem* i : dockItems) marks += i->Checked() ? 'x' : '.';
    marks += '|';
    for (Integer i = 0; i < Form->VCLStyle1->Count(); ++i) marks += Form->VCLStyle1->Items(i)->Checked() ? 'x' : '.';
    return marks;
  };
  std::string noLook(static_cast<size_t>(Form->VCLStyle1->Count()), '.');
  EXPECT_EQ(checked(), "..x..|" + noLook);
  Keys({VK_CONTROL, '5'});
  EXPECT_EQ(checked(), "....x|" + noLook);
  EXPECT_EQ(Form->DockManager->StyleName(), u"VS2012Blue");
  Keys({VK_CONTROL, '1'});
  EXPECT_EQ(checked(), "x....|" + noLook);
  // A look switches the dock style to the one that follows it.
  ASSERT_GE(Form->VCLStyle1->Count(), 2);
  Form->VCLStyle1->Items(1)->Click();
  Pump();
  std::string oneLook = noLook;
  oneLook[1] = 'x';
  EXPECT_EQ(checked(), ".....|" + oneLook);
  EXPECT_EQ(Form->DockManager->StyleName(), u"VCLStyle");
  Keys({VK_CONTROL, '3'});
  EXPECT_EQ(checked(), "..x..|" + noLook);
  EXPECT_EQ(StyleServices()->Name(), u"Windows");
}

// A look tints the start page's text; back on the plain look, through a dock
// style or through the "Windows" look, the text has its colour of a fresh
// start again.
TEST_F(DemoTest, StartPageTextGetsItsColourBackAfterALook) {
  Start();
  auto look = [&](const char16_t* AName) {
    for (Integer i = 0; i < Form->VCLStyle1->Count(); ++i)
      if (Form->VCLStyle1->Items(i)->Caption() == AName) return Form->VCLStyle1->Items(i);
    ADD_FAILURE() << "no look " << StringToUtf8(AName);
    return Form->VCLStyle1->Items(0);
  };
  TRichEdit* text = Form->RichEdit1;
  const TColor fresh = text->DefAttributes()->Color(), page = text->Color();
  for (TMenuItem* back : {Form->VS20121, look(u"Windows")}) {
    SCOPED_TRACE(StringToUtf8(back->Caption()));
    look(u"Glacier")->Click();
    Pump();
    ASSERT_NE(text->DefAttributes()->Color(), fresh);
    back->Click();
    Pump();
    EXPECT_FALSE(TStyleManager::IsCustomStyleActive());
    EXPECT_EQ(text->DefAttributes()->Color(), fresh);
    EXPECT_EQ(text->Color(), page);
  }
}

TEST_F(DemoTest, DocumentTabsScrollingToggles) {
  Start();
  bool before = Form->DockManager->ScrollDocTabs();
  Form->EnableDisabledocumenttabsscrolling1->Click();
  EXPECT_NE(Form->DockManager->ScrollDocTabs(), before);
  Form->EnableDisabledocumenttabsscrolling1->Click();
  EXPECT_EQ(Form->DockManager->ScrollDocTabs(), before);
}

TEST_F(DemoTest, LoadDefaultLayoutRestoresTheFirstArrangement) {
  Start();
  Form->pnlOutput->SetPanelVisible(false);
  Form->pnlWatches->SetPanelVisible(false);
  Form->LoadDefaultLayout1->Click();
  Pump();
  EXPECT_EQ(Tree(), kDesignTree);
  EXPECT_TRUE(Form->pnlOutput->PanelVisible());
  EXPECT_TRUE(Form->pnlWatches->PanelVisible());
  // Without the file the item does nothing.
  fs::remove("default.xml");
  Form->pnlOutput->SetPanelVisible(false);
  Form->LoadDefaultLayout1->Click();
  EXPECT_FALSE(Form->pnlOutput->PanelVisible());
  EXPECT_TRUE(Shown.empty());
}

// The default file names the nine panels only: a panel moved into the
// documents goes back to its place, and a text document the file does not
// name leaves the site.
TEST_F(DemoTest, LoadDefaultLayoutPutsMovedPanelsBackAndDropsDocuments) {
  Start();
  Keys({VK_CONTROL, 'N'});
  ASSERT_EQ(Form->Site->PanelCount(), 10);
  TQZTDockPanel* doc = Form->Site->Panels(9);
  Form->PopupMenu1->SetPopupComponent(Form->pnlOutput);
  Form->TabbedDocument1->Click();
  Pump();
  Form->LoadDefaultLayout1->Click();
  Pump();
  EXPECT_EQ(Tree(), kDesignTree);
  EXPECT_EQ(Form->Site->PanelCount(), 9);
  EXPECT_FALSE(doc->Zone());
  EXPECT_FALSE(doc->Visible());
  EXPECT_TRUE(Shown.empty());
}

TEST_F(DemoTest, CloseWritesTheLayoutAndARestartRestoresItWithTheWindowBounds) {
  Start();
  Form->PopupMenu1->SetPopupComponent(Form->pnlOutput);
  Form->TabbedDocument1->Click();
  Form->SetBounds(120, 90, 900, 640);
  Pump();
  std::vector<std::string> tree = Tree();
  Stop();
  ASSERT_TRUE(fs::exists("current.xml"));
  std::string text = FileText("current.xml");
  EXPECT_NE(text.find("<application left=\"120\" top=\"90\" width=\"900\" height=\"640\"/>"), std::string::npos);
  Start();
  EXPECT_EQ(Tree(), tree);
  EXPECT_EQ(Form->BoundsRect(), TRect(120, 90, 1020, 730));
  EXPECT_TRUE(Shown.empty());
}

// A maximized form keeps its normal bounds in the file, and that it was
// maximized; a restart brings back both. A normal form's element is as it
// always was, and an element without the attribute leaves the state alone.
TEST_F(DemoTest, AMaximizedWindowKeepsItsNormalBoundsAcrossARestart) {
  Start();
  Form->SetBounds(120, 90, 900, 640);
  Form->SetWindowState(wsMaximized);
  Pump();
  ASSERT_EQ(Form->BoundsRect(), Screen()->WorkAreaRect());
  Stop();
  const std::string maximized = FileText("current.xml");
  EXPECT_NE(maximized.find(R"(<application left="120" top="90" width="900" height="640" maximized="1"/>)"),
            std::string::npos);
  Start();
  EXPECT_EQ(Form->WindowState(), wsMaximized);
  EXPECT_EQ(Form->BoundsRect(), Screen()->WorkAreaRect());
  Form->SetWindowState(wsNormal);
  Pump();
  EXPECT_EQ(Form->BoundsRect(), TRect(120, 90, 1020, 730));
  Stop();
  EXPECT_NE(FileText("current.xml").find(R"(<application left="120" top="90" width="900" height="640"/>)"),
            std::string::npos);
  // An older file, or a normal form's, says nothing of the state.
  Start();
  Form->SetWindowState(wsMaximized);
  Pump();
  Form->LoadDefaultLayout1->Click();
  Pump();
  EXPECT_EQ(Form->WindowState(), wsMaximized);
  EXPECT_TRUE(Shown.empty());
}

// A value the attribute cannot have refuses the file, as the bounds' do.
TEST_F(DemoTest, AnUnreadableMaximizedAttributeRefusesTheLayout) {
  Start();
  const TRect bounds = Form->BoundsRect();
  Stop();
  std::string text = FileText("current.xml");
  const size_t at = text.find("<application ");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, text.find("/>", at) + 2 - at,
               R"(<application left="50" top="60" width="700" height="500" maximized="perhaps"/>)");
  WriteFile("current.xml", text);
  Start();
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Form->WindowState(), wsNormal);
  EXPECT_EQ(Form->BoundsRect(), bounds);
  EXPECT_EQ(Tree(), kDesignTree);
}

TEST_F(DemoTest, AnApplicationElementWithoutTopKeepsTheCurrentTop) {
  Start();
  Stop();
  std::string text = FileText("current.xml");
  size_t at = text.find("<application ");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, text.find("/>", at) + 2 - at, "<application left=\"50\" width=\"700\" height=\"500\"/>");
  WriteFile("current.xml", text);
  Start();
  EXPECT_EQ(Form->Left(), 50);
  EXPECT_EQ(Form->Top(), 130);
  EXPECT_EQ(Form->Width(), 700);
  EXPECT_EQ(Form->Height(), 500);
}

TEST_F(DemoTest, WindowBoundsFromALayoutAreFittedToTheWorkArea) {
  Start();
  Stop();
  const std::string saved = FileText("current.xml");
  const size_t at = saved.find("<application ");
  const size_t end = saved.find("/>", at) + 2;
  // The work area is 1280 x 984.
  struct Case {
    const char* element;
    TRect bounds;
  } cases[] = {
      // Mostly on the work area: the top edge at most 8 pixels above it.
      {R"(<application left="100" top="-50" width="700" height="500"/>)", TRect(100, -8, 800, 492)},
      // Off the work area: wholly back on it; the size is kept.
      {R"(<application left="5000" top="-3000" width="700" height="500"/>)", TRect(580, 0, 1280, 500)},
      // No larger than the work area.
      {R"(<application left="10" top="20" width="814" height="30000"/>)", TRect(10, 20, 824, 1004)},
      {R"(<application left="-200" top="0" width="9000" height="9000"/>)", TRect(-200, 0, 1080, 984)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    std::string text = saved;
    text.replace(at, end - at, c.element);
    WriteFile("current.xml", text);
    Start();
    EXPECT_EQ(Form->BoundsRect(), c.bounds);
    Stop();
  }
}

// The main window is the program: saved on a monitor that is gone, it comes
// back wholly on the work area of the nearest monitor that is left, moved as
// little as that takes and made smaller only to fit. That happens when less
// than half of it, at its saved place and no larger than that work area, lies
// on the work areas of all monitors together; otherwise it keeps its place as
// a floating form does.
TEST_F(DemoTest, AWindowSavedOnAMonitorThatIsGoneComesBackWhollyOnTheNearestOne) {
  Start();
  Stop();
  const std::string saved = FileText("current.xml");
  const size_t at = saved.find("<application ");
  ASSERT_NE(at, std::string::npos);
  const size_t end = saved.find("/>", at) + 2;
  // One 1280-px monitor with a task bar, and a second one to its right.
  const TMonitorSpec first = {{0, 0, 1280, 1024}, {0, 0, 1280, 984}};
  const TMonitorSpec second = {{1280, 0, 3200, 1080}, {1280, 0, 3200, 1040}};
  struct Case {
    const char* what;
    std::vector<TMonitorSpec> monitors;
    TRect saved, restored;
  } cases[] = {
      {"gone monitor to the right", {first}, Bounds(2000, 130, 814, 548), Bounds(466, 130, 814, 548)},
      {"gone monitor to the left", {first}, Bounds(-1500, 200, 800, 600), Bounds(0, 200, 800, 600)},
      {"gone monitor below", {first}, Bounds(100, 1500, 800, 600), Bounds(100, 384, 800, 600)},
      {"gone monitor above", {first}, Bounds(100, -2000, 800, 600), Bounds(100, 0, 800, 600)},
      {"gone monitor, larger than the work area", {first}, Bounds(2000, 50, 1600, 1200), Bounds(0, 0, 1280, 984)},
      {"gone third monitor", {first, second}, Bounds(4000, 130, 814, 548), Bounds(2386, 130, 814, 548)},
      {"a third on the work area", {first}, Bounds(1000, 130, 814, 548), Bounds(466, 130, 814, 548)},
      // Kept as saved.
      {"second monitor still there", {first, second}, Bounds(2000, 130, 814, 548), Bounds(2000, 130, 814, 548)},
      {"half on the work area, exactly", {first}, Bounds(873, 130, 814, 548), Bounds(873, 130, 814, 548)},
      // On neither work area by half, on both together by more.
      {"across two monitors", {first, second}, Bounds(1000, 700, 814, 548), Bounds(1000, 700, 814, 548)},
      {"larger than the work area, mostly on it", {first}, Bounds(-200, 0, 1600, 1200), Bounds(-200, 0, 1280, 984)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TDesktop::Instance().SetMonitors(c.monitors);
    std::string text = saved;
    text.replace(at, end - at,
                 "<application left=\"" + std::to_string(c.saved.Left) + "\" top=\"" + std::to_string(c.saved.Top) +
                     "\" width=\"" + std::to_string(c.saved.Width()) + "\" height=\"" +
                     std::to_string(c.saved.Height()) + "\"/>");
    WriteFile("current.xml", text);
    Start();
    EXPECT_EQ(Form->BoundsRect(), c.restored);
    Stop();
  }
  EXPECT_TRUE(Shown.empty());
}

// The application element is part of the load: when it cannot be read,
// nothing of the file applies. The design layout shows, the error shows
// once, default.xml holds the design layout, and "Load Default Layout"
// brings that arrangement back.
TEST_F(DemoTest, ACurrentLayoutWithAnUnreadableApplicationElementLeavesTheDesignLayout) {
  Start();
  const std::string design = FileText("default.xml");
  const TRect bounds = Form->BoundsRect();
  Form->PopupMenu1->SetPopupComponent(Form->pnlOutput);
  Form->TabbedDocument1->Click();
  Stop();
  fs::remove("default.xml");
  std::string text = FileText("current.xml");
  const size_t at = text.find("width=\"", text.find("<application "));
  ASSERT_NE(at, std::string::npos);
  text.replace(at, text.find('"', at + 7) + 1 - at, "width=\"abc\"");
  WriteFile("current.xml", text);
  Start();
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Shown[0], "Could not convert variant of type (UnicodeString) into type (Integer)");
  EXPECT_EQ(Tree(), kDesignTree);
  EXPECT_EQ(Form->BoundsRect(), bounds);
  EXPECT_EQ(FileText("default.xml"), design);
  Form->PopupMenu1->SetPopupComponent(Form->pnlOutput);
  Form->TabbedDocument1->Click();
  Pump();
  ASSERT_NE(Tree(), kDesignTree);
  Form->LoadDefaultLayout1->Click();
  Pump();
  EXPECT_EQ(Tree(), kDesignTree);
  EXPECT_EQ(Shown.size(), 1u);
}

// Window bounds from a file are range-checked as a floating form's are: one
// out of range refuses the file (no sum of them can overflow).
TEST_F(DemoTest, WindowBoundsOutOfRangeRefuseTheLayout) {
  Start();
  const TRect bounds = Form->BoundsRect();
  Stop();
  const std::string good = FileText("current.xml");
  const size_t at = good.find("<application ");
  ASSERT_NE(at, std::string::npos);
  const size_t end = good.find("/>", at) + 2;
  struct Case {
    const char* element;
    const char* error;
  } cases[] = {
      {"<application left=\"2147483000\" top=\"0\" width=\"1000\" height=\"500\"/>",
       "Invalid layout XML: value out of range: left=\"2147483000\"."},
      {"<application left=\"0\" top=\"-2147483000\" width=\"1000\" height=\"500\"/>",
       "Invalid layout XML: value out of range: top=\"-2147483000\"."},
      {"<application left=\"0\" top=\"0\" width=\"2147483647\" height=\"500\"/>",
       "Invalid layout XML: value out of range: width=\"2147483647\"."},
      {"<application left=\"0\" top=\"0\" width=\"700\" height=\"0\"/>",
       "Invalid layout XML: value out of range: height=\"0\"."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    std::string text = good;
    text.replace(at, end - at, c.element);
    WriteFile("current.xml", text);
    Shown.clear();
    Start();
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0], c.error);
    EXPECT_EQ(Form->BoundsRect(), bounds);
    EXPECT_EQ(Tree(), kDesignTree);
    Stop();
  }
}

TEST_F(DemoTest, ACorruptCurrentLayoutIsReportedAndTheDesignLayoutApplies) {
  WriteFile("current.xml", "<sitelist><site id=\"SELF_SITE\"><zone kind=\"DIAGONAL\"/></site></sitelist>");
  Start();
  TDesktop::Instance().Advance(100);  // the start page's retry
  Pump();
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_NE(Shown[0].find("Invalid zone kind: DIAGONAL"), std::string::npos) << Shown[0];
  EXPECT_EQ(Tree(), kDesignTree);
  EXPECT_TRUE(Form->VS20121->Checked());
  EXPECT_EQ(StringToUtf8(Form->RichEdit1->Document().Paragraphs[0].Text()), "Welcome to Kestrane");
  EXPECT_TRUE(fs::exists("default.xml"));
}

TEST_F(DemoTest, ALayoutThatCannotBeWrittenAtCloseIsReportedAndTheWindowCloses) {
  Start();
  fs::create_directory("current.xml");  // in the way of the file
  ASSERT_FALSE(Application()->Terminated());
  Form->Close();
  Pump();
  EXPECT_EQ(Shown.size(), 1u);
  // Closing the main window ends the program.
  EXPECT_TRUE(Application()->Terminated());
  EXPECT_TRUE(fs::is_directory("current.xml"));
}

std::string SavedLayout(TfrmMain* AForm) {
  TMemoryStream ms;
  AForm->DockManager->SaveToStream(ms);
  return std::string(static_cast<const char*>(ms.Memory()), size_t(ms.Size()));
}

// A click that wobbles by a pixel on a panel's header or on a tab is a click:
// the layout stays as it was, with the default style (which drags the
// content) and with one that drags a preview only.
TEST_F(DemoTest, AOnePixelWobbleClickOnAHeaderOrATabChangesNothing) {
  Start();
  for (TMenuItem* style : {Form->VS20121, Form->VS20051}) {
    SCOPED_TRACE(StringToUtf8(style->Caption()));
    style->Click();
    Pump();
    ASSERT_NE(Form->pnlOutput->Zone(), nullptr);
    TQZTDockZone* group = Form->pnlOutput->Zone()->Parent();
    ASSERT_EQ(group->Kind(), zkTabs);
    ASSERT_EQ(group->SelectedPage(), Form->pnlOutput->Zone());
    const TRect h = Form->pnlOutput->HeaderArea();
    const TPoint header = Form->pnlOutput->ClientToScreen({h.Left + 20, (h.Top + h.Bottom) / 2});
    const TRect tab = group->Tabs(Form->pnlOutput->Zone()->Index()).Bounds;
    const TPoint onTab = Form->Site->ClientToScreen({(tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2});
    for (const TPoint at : {header, onTab}) {
      const std::string before = SavedLayout(Form);
      TDesktop::Instance().Advance(1000);  // each press a single click
      TDesktop::Instance().MouseMove(at.X, at.Y);
      TDesktop::Instance().MouseDown(TMouseButton::mbLeft);
      TDesktop::Instance().MouseMove(at.X + 1, at.Y);
      TDesktop::Instance().MouseMove(at.X + 1, at.Y + 1);
      TDesktop::Instance().MouseUp(TMouseButton::mbLeft);
      Pump();
      EXPECT_EQ(SavedLayout(Form), before);
      EXPECT_EQ(Form->pnlOutput->Site(), Form->Site);
    }
  }
  EXPECT_TRUE(Shown.empty());
}

// A click in the start page's text moves the focus there: the panel that
// was active is no longer.
TEST_F(DemoTest, ClickingTheStartPageTextTakesTheFocus) {
  Start();
  Form->pnlOutput->Activate(false);
  Pump();
  ASSERT_TRUE(Form->pnlOutput->Active());
  const TPoint p = Form->RichEdit1->ClientToScreen({40, 20});
  TDesktop::Instance().Click(p.X, p.Y);
  Pump();
  EXPECT_EQ(Form->ActiveControl(), Form->RichEdit1);
  EXPECT_TRUE(Form->pnlStartPage->Active());
  EXPECT_FALSE(Form->pnlOutput->Active());
}

// With many documents the selected one always shows its tab, whether the
// strip scrolls or cuts its last tabs.
TEST_F(DemoTest, TheSelectedDocumentTabStaysInViewInBothScrollingModes) {
  Start();
  Form->CreateMoreTextFiles1->Click();
  Form->New1->Click();
  Pump();
  TQZTDockZone* docs = Form->pnlStartPage->Zone()->Parent();
  ASSERT_GE(docs->TabCount(), 13);
  auto selectedTabShows = [&] {
    for (Integer i = 0; i < docs->TabCount(); ++i) {
      const TQZTZoneTabInfo t = docs->Tabs(i);
      if (t.Zone != docs->SelectedPage()) continue;
      const TRect clip = docs->TabsClip();
      return t.Bounds.Width() == docs->GetBaseTabWidth(t.Zone) && t.Bounds.Left >= clip.Left &&
             t.Bounds.Right <= clip.Right;
    }
    return false;
  };
  const bool scrolling = Form->DockManager->ScrollDocTabs();
  EXPECT_TRUE(selectedTabShows());
  // Each mode after a switch, and with a new last document selected.
  for (bool mode : {!scrolling, scrolling}) {
    SCOPED_TRACE(mode);
    Form->EnableDisabledocumenttabsscrolling1->Click();
    Pump();
    ASSERT_EQ(Form->DockManager->ScrollDocTabs(), mode);
    EXPECT_TRUE(selectedTabShows());
    Form->New1->Click();
    Pump();
    EXPECT_TRUE(selectedTabShows());
  }
}

}  // namespace
}  // namespace kestrane

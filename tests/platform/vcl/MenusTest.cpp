#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ProcessState.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Themes.h"
#include "platform/win/Desktop.h"
#include "tests/platform/vcl/HostWindow.h"

namespace kestrane {
namespace {

// A root control (standing in for a form) that records the keys it sees.
class TKeyRoot : public TCustomControl {
  KESTRANE_CLASS(TKeyRoot, TCustomControl)

 public:
  explicit TKeyRoot(TComponent* AOwner) : TCustomControl(AOwner) { FControlStyle.Include(csAcceptsControls); }
  std::vector<WORD> KeysSeen;

 protected:
  void KeyDown(WORD& Key, TShiftState Shift) override {
    KeysSeen.push_back(Key);
    TCustomControl::KeyDown(Key, Shift);
  }
};

TPoint Center(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

Integer MenuWindowCount() {
  Integer n = 0;
  for (HWND h : GetTopLevelWindows())
    if (IsMenuWindow(h)) ++n;
  return n;
}

// A root control hosted by a plain top-level window at (100, 100), with a
// popup menu: "&Open", "&Delete", "-", "&More" > ("Sub &A", "Sub &B"), "Disabled".
class MenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host = MakeHostWindow();
    Root = new TKeyRoot(nullptr);
    Root->SetBounds(0, 0, 400, 300);
    Root->SetParentWindow(Host);
    Owner = new TComponent(nullptr);
    Popup = new TPopupMenu(Owner);
    Open = AddItem(Popup->Items(), u"&Open");
    Delete = AddItem(Popup->Items(), u"&Delete");
    AddItem(Popup->Items(), u"-");
    More = AddItem(Popup->Items(), u"&More");
    SubA = AddItem(More, u"Sub &A");
    SubB = AddItem(More, u"Sub &B");
    Disabled = AddItem(Popup->Items(), u"Disabled");
    Disabled->SetEnabled(false);
  }

  void TearDown() override {
    delete Root;
    delete Owner;
    ResetProcessState();
  }

  TMenuItem* AddItem(TMenuItem* AParent, const UnicodeString& ACaption) {
    auto* item = new TMenuItem(Owner);
    item->SetCaption(ACaption);
    item->SetOnClick([this, ACaption](TObject*) { Clicked.push_back(ACaption); });
    AParent->Add(item);
    return item;
  }

  void ClickItem(TMenuItem* AItem) {
    TRect r = MenuItemScreenRect(AItem);
    ASSERT_FALSE(r.IsEmpty());
    TPoint p = Center(r);
    TDesktop::Instance().Click(p.X, p.Y);
  }

  void Hover(TMenuItem* AItem) {
    TRect r = MenuItemScreenRect(AItem);
    ASSERT_FALSE(r.IsEmpty());
    TPoint p = Center(r);
    TDesktop::Instance().MouseMove(p.X, p.Y);
  }

  void Key(int vk) {
    TDesktop::Instance().KeyDown(vk);
    TDesktop::Instance().KeyUp(vk);
  }

  HWND Host = 0;
  TKeyRoot* Root = nullptr;
  TComponent* Owner = nullptr;
  TPopupMenu* Popup = nullptr;
  TMenuItem *Open = nullptr, *Delete = nullptr, *More = nullptr, *SubA = nullptr, *SubB = nullptr, *Disabled = nullptr;
  std::vector<UnicodeString> Clicked;
};

TEST(ShortCutsTest, TextFormsBothWays) {
  struct TCase {
    TShortCut ShortCut;
    const char16_t* Text;
  };
  const TCase cases[] = {
      {ShortCut('N', {ssCtrl}), u"Ctrl+N"},
      {ShortCut('N', {ssCtrl, ssShift}), u"Shift+Ctrl+N"},
      {ShortCut('1', {ssCtrl}), u"Ctrl+1"},
      {ShortCut(VK_F4, {}), u"F4"},
      {ShortCut(VK_RETURN, {ssAlt}), u"Alt+Enter"},
      {ShortCut(VK_DELETE, {ssShift, ssCtrl, ssAlt}), u"Shift+Ctrl+Alt+Del"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShortCutToText(c.ShortCut), UnicodeString(c.Text));
    EXPECT_EQ(TextToShortCut(c.Text), c.ShortCut) << std::string(c.Text, c.Text + 3);
  }
  // Modifiers in any order and case.
  EXPECT_EQ(TextToShortCut(u"ctrl+SHIFT+n"), ShortCut('N', {ssCtrl, ssShift}));
  EXPECT_EQ(TextToShortCut(u"Ctrl+Shift+N"), TShortCut(scCtrl | scShift | 'N'));
  for (const char16_t* bad : {u"", u"Ctrl+", u"Ctrl+NN", u"Foo", u"Ctrl-N", u"Shift"})
    EXPECT_EQ(TextToShortCut(bad), scNone);
  EXPECT_EQ(ShortCutToText(scNone), u"");
  WORD key;
  TShiftState shift;
  ShortCutToKey(ShortCut('N', {ssCtrl, ssShift}), key, shift);
  EXPECT_EQ(key, 'N');
  EXPECT_EQ(shift, TShiftState({ssCtrl, ssShift}));
}

TEST(ShortCutsTest, HotkeysOfCaptions) {
  EXPECT_EQ(StripHotkey(u"&File"), u"File");
  EXPECT_EQ(StripHotkey(u"Save && E&xit"), u"Save & Exit");
  EXPECT_EQ(StripHotkey(u"Trailing&"), u"Trailing");
  EXPECT_EQ(GetHotkey(u"E&xit"), u'X');
  EXPECT_EQ(GetHotkey(u"A&&B"), 0);
  EXPECT_EQ(GetHotkey(u"A&&B&c"), u'C');
  EXPECT_EQ(GetHotkey(u"None"), 0);
}

TEST_F(MenusTest, ItemTreeAtRunTime) {
  TMenuItem* root = Popup->Items();
  EXPECT_EQ(root->Count(), 5);
  EXPECT_EQ(root->Items(3), More);
  EXPECT_EQ(More->Parent(), root);
  EXPECT_EQ(SubB->MenuIndex(), 1);
  EXPECT_EQ(SubB->GetParentMenu(), Popup);
  EXPECT_TRUE(root->Items(2)->IsLine());
  EXPECT_EQ(root->Find(u"more"), More);

  auto* extra = new TMenuItem(Owner);
  root->Insert(0, extra);
  EXPECT_EQ(root->Items(0), extra);
  EXPECT_THROW(root->Add(extra), EMenuError);                       // already in a menu
  EXPECT_THROW(More->Insert(5, new TMenuItem(Owner)), EMenuError);  // index out of range
  EXPECT_THROW(root->Items(99), EMenuError);
  root->Delete(0);
  EXPECT_EQ(extra->Parent(), nullptr);
  EXPECT_EQ(root->Count(), 5);
  // An item cannot go into its own submenu.
  More->Remove(SubA);
  More->Remove(SubB);
  SubA->Add(SubB);
  EXPECT_THROW(SubB->Add(SubA), EMenuError);
  EXPECT_THROW(SubA->Add(SubA), EMenuError);
  delete SubA;  // frees SubB with it, and leaves the owner's list
  EXPECT_EQ(More->Count(), 0);

  // Clear frees the items; freeing the owner later frees nothing twice.
  More->Add(new TMenuItem(Owner));
  More->Add(new TMenuItem(Owner));
  Integer before = Owner->ComponentCount();
  More->Clear();
  EXPECT_EQ(More->Count(), 0);
  EXPECT_EQ(Owner->ComponentCount(), before - 2);
}

TEST_F(MenusTest, ItemsAreMadeAndSetByNameForFormDescriptions) {
  TClass cls = FindClass(u"TMenuItem");
  ASSERT_EQ(cls, TMenuItem::StaticClass());
  std::unique_ptr<TObject> made(cls->CreateInstance(nullptr));
  auto* item = dynamic_cast<TMenuItem*>(made.get());
  ASSERT_NE(item, nullptr);
  SetStrProp(item, u"Caption", u"&New");
  SetOrdProp(item, u"ShortCut", TextToShortCut(u"Ctrl+N"));
  SetOrdProp(item, u"ImageIndex", 2);
  SetOrdProp(item, u"Checked", 1);
  EXPECT_EQ(item->Caption(), u"&New");
  EXPECT_EQ(ShortCutToText(item->ShortCut()), u"Ctrl+N");
  EXPECT_EQ(item->ImageIndex(), 2);
  EXPECT_TRUE(item->Checked());
  EXPECT_EQ(GetOrdProp(item, u"Enabled"), 1);
  EXPECT_EQ(GetPropInfo(item, u"ImageIndex")->Default, -1);
  for (const char16_t* name : {u"TMainMenu", u"TPopupMenu", u"TImageList"}) EXPECT_NE(GetClass(name), nullptr);
  EXPECT_EQ(GetOrdProp(Popup, u"AutoPopup"), 1);
}

TEST_F(MenusTest, RadioItemsOfAGroupExcludeEachOther) {
  Open->SetRadioItem(true);
  Delete->SetRadioItem(true);
  Open->SetChecked(true);
  Delete->SetChecked(true);
  EXPECT_FALSE(Open->Checked());
  EXPECT_TRUE(Delete->Checked());
  // Another group is left alone.
  Open->SetGroupIndex(1);
  Open->SetChecked(true);
  EXPECT_TRUE(Delete->Checked());
}

TEST_F(MenusTest, RightClickOpensTheContextMenuAndAClickPicks) {
  Root->SetPopupMenu(Popup);
  TComponent* popupComponentSeen = nullptr;
  Popup->SetOnPopup([&](TObject*) { popupComponentSeen = Popup->PopupComponent(); });
  TDesktop::Instance().Click(150, 160, TMouseButton::mbRight);
  EXPECT_EQ(ActiveMenu(), Popup);
  EXPECT_EQ(popupComponentSeen, Root);
  EXPECT_EQ(Popup->PopupPoint(), TPoint(150, 160));
  ASSERT_EQ(MenuWindowCount(), 1);
  // The menu hangs from the click point, on top of the host.
  TRect r = MenuItemScreenRect(Open);
  EXPECT_EQ(WindowFromPoint(Center(r)), GetTopLevelWindows().front());
  EXPECT_GE(r.Left, 150);
  EXPECT_GE(r.Top, 160);

  // Hover highlights in the selection colour.
  Hover(Delete);
  TDesktop::Instance().ComposeAll();
  TRect dr = MenuItemScreenRect(Delete);
  uint32_t px = TDesktop::Instance().PixelAt(dr.Left + 2, dr.Top + 2) & 0xFFFFFF;
  TColor sel = ColorToRGB(StyleServices()->Palette().Selection);
  EXPECT_EQ(px, (uint32_t(GetRValue(sel)) << 16) | (uint32_t(GetGValue(sel)) << 8) | GetBValue(sel));

  // A theme switch repaints the open menu in the new theme's colours.
  std::vector<UnicodeString> styles = TStyleManager::StyleNames();
  ASSERT_GE(styles.size(), 2u);
  ASSERT_TRUE(TStyleManager::TrySetStyle(styles[1], false));
  ProcessMessages();
  TDesktop::Instance().ComposeAll();
  TColor sel2 = ColorToRGB(StyleServices()->Palette().Selection);
  EXPECT_NE(sel2, sel);
  EXPECT_EQ(TDesktop::Instance().PixelAt(dr.Left + 2, dr.Top + 2) & 0xFFFFFF,
            (uint32_t(GetRValue(sel2)) << 16) | (uint32_t(GetGValue(sel2)) << 8) | GetBValue(sel2));
  TStyleManager::TrySetStyle(styles[0], false);

  ClickItem(Delete);
  EXPECT_EQ(Clicked, std::vector<UnicodeString>{u"&Delete"});
  EXPECT_EQ(ActiveMenu(), nullptr);
  EXPECT_EQ(MenuWindowCount(), 0);
  EXPECT_EQ(GetCapture(), 0u);
}

TEST_F(MenusTest, ContextRequestHandledOrNotAutoPopupShowsNothing) {
  Root->SetPopupMenu(Popup);
  Root->SetOnContextPopup([](TObject*, TPoint, bool& Handled) { Handled = true; });
  TDesktop::Instance().Click(150, 160, TMouseButton::mbRight);
  EXPECT_EQ(ActiveMenu(), nullptr);
  Root->SetOnContextPopup(nullptr);
  Popup->SetAutoPopup(false);
  TDesktop::Instance().Click(150, 160, TMouseButton::mbRight);
  EXPECT_EQ(ActiveMenu(), nullptr);
  // The control forgets a menu that goes away.
  delete Popup;
  Popup = nullptr;
  EXPECT_EQ(Root->PopupMenu(), nullptr);
}

TEST_F(MenusTest, EscapeAndAClickOutsideClose) {
  Root->SetFocus();
  Popup->Popup(200, 200);
  ASSERT_EQ(ActiveMenu(), Popup);
  Key(VK_ESCAPE);
  EXPECT_EQ(ActiveMenu(), nullptr);
  EXPECT_EQ(MenuWindowCount(), 0);
  // The Esc went to the menu, not to the control.
  EXPECT_TRUE(Root->KeysSeen.empty());

  bool rootPressed = false;
  Root->SetOnMouseDown([&](TObject*, TMouseButton, TShiftState, Integer, Integer) { rootPressed = true; });
  Popup->Popup(200, 200);
  ASSERT_EQ(ActiveMenu(), Popup);
  TDesktop::Instance().Click(120, 120);
  EXPECT_EQ(ActiveMenu(), nullptr);
  EXPECT_FALSE(rootPressed);  // the closing press is used up
  EXPECT_TRUE(Clicked.empty());
  TDesktop::Instance().Click(120, 120);
  EXPECT_TRUE(rootPressed);
}

TEST_F(MenusTest, SubmenuOpensOnHoverAndClosesWhenLeft) {
  Popup->Popup(200, 200);
  Hover(More);
  EXPECT_EQ(MenuWindowCount(), 2);
  TRect a = MenuItemScreenRect(SubA);
  ASSERT_FALSE(a.IsEmpty());
  EXPECT_GE(a.Left, MenuItemScreenRect(More).Right);  // to the right of its item
  Hover(Open);
  EXPECT_EQ(MenuWindowCount(), 1);
  EXPECT_TRUE(MenuItemScreenRect(SubA).IsEmpty());
  Hover(More);
  Hover(SubB);
  ClickItem(SubB);
  EXPECT_EQ(Clicked, std::vector<UnicodeString>{u"Sub &B"});
  EXPECT_EQ(MenuWindowCount(), 0);
}

TEST_F(MenusTest, KeyboardAcceleratorsArrowsAndDisabledItems) {
  Root->SetFocus();
  bool typed = false;
  Root->SetOnKeyPress([&](TObject*, WideChar&) { typed = true; });
  Popup->Popup(200, 200);
  // A presenter sends the key, then its character: both are the menu's.
  TDesktop::Instance().KeyDown('D');
  TDesktop::Instance().Text(u"d");
  TDesktop::Instance().KeyUp('D');
  EXPECT_EQ(Clicked, std::vector<UnicodeString>{u"&Delete"});
  EXPECT_EQ(ActiveMenu(), nullptr);
  EXPECT_FALSE(typed);
  TDesktop::Instance().Text(u"d");
  EXPECT_TRUE(typed);

  // A letter of a submenu opens it with its first item selected; then letters work inside.
  Clicked.clear();
  Popup->Popup(200, 200);
  Key('M');
  EXPECT_EQ(MenuWindowCount(), 2);
  Key(VK_ESCAPE);  // back to the first level
  EXPECT_EQ(MenuWindowCount(), 1);
  Key(VK_RIGHT);
  Key('B');
  EXPECT_EQ(Clicked, std::vector<UnicodeString>{u"Sub &B"});

  // Arrows skip the separator; Enter picks; a disabled item does not run.
  Clicked.clear();
  Popup->Popup(200, 200);
  Key(VK_DOWN);  // Open
  Key(VK_DOWN);  // Delete
  Key(VK_DOWN);  // More (separator skipped)
  Key(VK_RIGHT);
  Key(VK_RETURN);  // Sub A
  EXPECT_EQ(Clicked, std::vector<UnicodeString>{u"Sub &A"});
  Clicked.clear();
  Popup->Popup(200, 200);
  Key(VK_UP);  // wraps to Disabled
  Key(VK_RETURN);
  EXPECT_TRUE(Clicked.empty());
  EXPECT_EQ(ActiveMenu(), Popup);
  ClickItem(Disabled);
  EXPECT_TRUE(Clicked.empty());
  CloseMenus();
  EXPECT_TRUE(Root->KeysSeen.empty());
}

TEST_F(MenusTest, ShortCutsReachTheirOwnItem) {
  auto* mainMenu = new TMainMenu(Owner);
  TMenuItem* file = AddItem(mainMenu->Items(), u" FILE ");
  TMenuItem* newItem = AddItem(file, u"New Text File");
  newItem->SetShortCut(TextToShortCut(u"Ctrl+N"));
  TMenuItem* more = AddItem(file, u"Create More Text Files");
  more->SetShortCut(TextToShortCut(u"Ctrl+Shift+N"));
  TMenuItem* style = AddItem(mainMenu->Items(), u" STYLE ");
  TMenuItem* vs = AddItem(style, u"VS2005");
  vs->SetShortCut(ShortCut('1', {ssCtrl}));
  // A menu bar in the form is all it takes: keys of its controls reach the menu.
  auto* bar = new TMenuBar(nullptr);
  bar->SetMenu(mainMenu);
  bar->SetParent(Root);
  auto* edit = new TKeyRoot(nullptr);
  edit->SetBounds(10, 40, 100, 20);
  edit->SetParent(Root);
  EXPECT_EQ(FormMainMenu(edit), mainMenu);
  edit->SetFocus();

  auto& d = TDesktop::Instance();
  d.KeyDown(VK_CONTROL);
  d.KeyDown(VK_SHIFT);
  Key('N');
  EXPECT_EQ(Clicked, std::vector<UnicodeString>{u"Create More Text Files"});
  d.KeyUp(VK_SHIFT);
  bool typed = false;
  edit->SetOnKeyPress([&](TObject*, WideChar&) { typed = true; });
  d.KeyDown('N');
  d.Text(u"n");  // the character of a used-up key goes nowhere
  d.KeyUp('N');
  EXPECT_FALSE(typed);
  Key('1');
  d.KeyUp(VK_CONTROL);
  EXPECT_EQ(Clicked, (std::vector<UnicodeString>{u"Create More Text Files", u"New Text File", u"VS2005"}));
  // Used-up keys never reach the control; N alone does.
  edit->KeysSeen.clear();
  Key('N');
  EXPECT_EQ(Clicked.size(), 3u);
  EXPECT_EQ(edit->KeysSeen, std::vector<WORD>{'N'});

  // A disabled item (or parent) lets the key go on.
  Clicked.clear();
  edit->KeysSeen.clear();
  file->SetEnabled(false);
  d.KeyDown(VK_CONTROL);
  Key('N');
  d.KeyUp(VK_CONTROL);
  EXPECT_TRUE(Clicked.empty());
  EXPECT_EQ(edit->KeysSeen, (std::vector<WORD>{VK_CONTROL, 'N'}));

  // The popup menus of the control and its parents are asked too.
  Open->SetShortCut(ShortCut('O', {ssCtrl}));
  Root->SetPopupMenu(Popup);
  d.KeyDown(VK_CONTROL);
  Key('O');
  d.KeyUp(VK_CONTROL);
  EXPECT_EQ(Clicked, std::vector<UnicodeString>{u"&Open"});
}

TEST_F(MenusTest, MenuBarOpensDropDownsAndPicks) {
  auto* mainMenu = new TMainMenu(Owner);
  TMenuItem* file = AddItem(mainMenu->Items(), u" &FILE ");
  AddItem(file, u"&New");
  TMenuItem* exitItem = AddItem(file, u"E&xit");
  TMenuItem* view = AddItem(mainMenu->Items(), u" &VIEW ");
  TMenuItem* output = AddItem(view, u"Output");
  auto* bar = new TMenuBar(nullptr);
  bar->SetMenu(mainMenu);
  bar->SetParent(Root);
  EXPECT_EQ(bar->BoundsRect(), Bounds(0, 0, 400, bar->BarHeight()));
  ProcessMessages();
  TDesktop::Instance().ComposeAll();
  // The bar is painted in the theme's menu colour.
  TColor menuColor = ColorToRGB(StyleServices()->Palette().Menu);
  TRect last = bar->ItemRect(1);
  TPoint empty = bar->ClientToScreen({last.Right + 20, 3});
  EXPECT_EQ(TDesktop::Instance().PixelAt(empty.X, empty.Y) & 0xFFFFFF,
            (uint32_t(GetRValue(menuColor)) << 16) | (uint32_t(GetGValue(menuColor)) << 8) | GetBValue(menuColor));

  TPoint fileAt = bar->ClientToScreen(Center(bar->ItemRect(0)));
  TDesktop::Instance().Click(fileAt.X, fileAt.Y);
  EXPECT_EQ(ActiveMenu(), mainMenu);
  EXPECT_EQ(bar->OpenIndex(), 0);
  TRect exitRect = MenuItemScreenRect(exitItem);
  EXPECT_GE(exitRect.Top, bar->ClientToScreen({0, bar->Height()}).Y);  // below the bar
  // Moving over the next bar item switches the drop-down.
  TPoint viewAt = bar->ClientToScreen(Center(bar->ItemRect(1)));
  TDesktop::Instance().MouseMove(viewAt.X, viewAt.Y);
  EXPECT_EQ(bar->OpenIndex(), 1);
  EXPECT_TRUE(MenuItemScreenRect(exitItem).IsEmpty());
  ClickItem(output);
  EXPECT_EQ(Clicked, std::vector<UnicodeString>{u"Output"});
  EXPECT_EQ(bar->OpenIndex(), -1);

  // Keyboard: Alt+letter opens by key, Right walks the bar, letters pick;
  // F10 opens the first item.
  Root->SetFocus();
  TDesktop::Instance().KeyDown(VK_MENU);
  Key('V');
  TDesktop::Instance().KeyUp(VK_MENU);
  EXPECT_EQ(bar->OpenIndex(), 1);
  Key(VK_ESCAPE);
  EXPECT_EQ(ActiveMenu(), nullptr);
  Key(VK_F10);
  EXPECT_EQ(bar->OpenIndex(), 0);
  Key(VK_RIGHT);
  EXPECT_EQ(bar->OpenIndex(), 1);
  Key(VK_LEFT);
  Key('X');
  EXPECT_EQ(Clicked.back(), u"E&xit");
  // Clicking the open bar item again closes it.
  TDesktop::Instance().Click(fileAt.X, fileAt.Y);
  EXPECT_EQ(bar->OpenIndex(), 0);
  TDesktop::Instance().Click(fileAt.X, fileAt.Y);
  EXPECT_EQ(ActiveMenu(), nullptr);
  delete mainMenu;  // the bar forgets it
  EXPECT_EQ(bar->Menu(), nullptr);
}

TEST_F(MenusTest, FreeingWhatIsShownOrTheMenuInItsHandlerIsSafe) {
  Popup->Popup(200, 200);
  Hover(More);
  delete SubB;
  EXPECT_EQ(ActiveMenu(), nullptr);
  EXPECT_EQ(MenuWindowCount(), 0);

  // A handler that frees the whole menu.
  Delete->SetOnClick([this](TObject*) {
    delete Popup;
    Popup = nullptr;
  });
  Popup->Popup(200, 200);
  ClickItem(Delete);
  EXPECT_EQ(Popup, nullptr);
  EXPECT_EQ(ActiveMenu(), nullptr);
}

TEST_F(MenusTest, AnExceptionInAHandlerGoesToTheApplicationHandler) {
  (void)TakeUnhandledApplicationException();
  Open->SetOnClick([](TObject*) { throw EInvalidOperation(u"boom"); });
  Popup->Popup(200, 200);
  ClickItem(Open);
  EXPECT_TRUE(TakeUnhandledApplicationException() != nullptr);
  EXPECT_EQ(ActiveMenu(), nullptr);
  // Windows destroyed from outside close the menu too.
  Popup->Popup(200, 200);
  DestroyWindow(GetTopLevelWindows().front());
  EXPECT_EQ(ActiveMenu(), nullptr);
  EXPECT_EQ(GetCapture(), 0u);
}

TEST_F(MenusTest, MenuOpensInsideTheWorkArea) {
  const TRect work = TDesktop::Instance().Monitors().front().WorkArea;
  Popup->Popup(work.Right - 5, work.Bottom - 5);
  TRect r = MenuItemScreenRect(Open);
  EXPECT_LE(MenuItemScreenRect(Disabled).Bottom, work.Bottom);
  EXPECT_LT(r.Right, work.Right);
  CloseMenus();
}

TEST_F(MenusTest, ItemImagesComeFromTheMenusImageList) {
  auto* images = new TImageList(Owner);
  AddStandardIcons(images);
  Popup->SetImages(images);
  Open->SetImageIndex(siClose);
  Popup->Popup(200, 200);
  TDesktop::Instance().ComposeAll();
  TRect r = MenuItemScreenRect(Open);
  // The close icon's red stroke shows in the gutter.
  Integer gx = r.Left + 5, gy = r.Top + (r.Height() - 16) / 2;
  uint32_t icon = images->PixelOf(siClose, 3, 3);
  ASSERT_EQ(icon >> 24, 0xFFu);
  EXPECT_EQ(TDesktop::Instance().PixelAt(gx + 3, gy + 3) & 0xFFFFFF, icon & 0xFFFFFF);
  delete images;  // the menu forgets it
  EXPECT_EQ(Popup->Images(), nullptr);
  CloseMenus();
}

}  // namespace
}  // namespace kestrane

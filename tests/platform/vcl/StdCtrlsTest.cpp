#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/ProcessState.h"
#include "platform/rtl/Text.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Themes.h"
#include "platform/win/Desktop.h"
#include "tests/platform/vcl/HostWindow.h"

namespace kestrane {
namespace {

class THostRoot : public TCustomControl {
  KESTRANE_CLASS(THostRoot, TCustomControl)

 public:
  explicit THostRoot(TComponent* AOwner) : TCustomControl(AOwner) { FControlStyle.Include(csAcceptsControls); }
};

// Controls inside a root control hosted by a top-level window at (100, 100).
class StdCtrlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host = MakeHostWindow();
    Root = new THostRoot(nullptr);
    Root->SetBounds(0, 0, 600, 500);
    Root->SetParentWindow(Host);
  }
  void TearDown() override {
    delete Root;
    ResetProcessState();
  }
  template <class T>
  T* Add(TRect ABounds) {
    auto* c = new T(nullptr);
    c->SetBoundsRect(ABounds);
    c->SetParent(Root);
    return c;
  }
  // Screen point of a control's client point.
  static TPoint At(TControl* C, Integer X, Integer Y) { return C->ClientToScreen({X, Y}); }
  static void Click(TControl* C, Integer X, Integer Y) {
    TPoint p = At(C, X, Y);
    TDesktop::Instance().Advance(1000);  // never a double click
    TDesktop::Instance().Click(p.X, p.Y);
  }
  static void Key(int vk, bool shift = false) {
    TDesktop& d = TDesktop::Instance();
    if (shift) d.KeyDown(VK_SHIFT);
    d.KeyDown(vk);
    d.KeyUp(vk);
    if (shift) d.KeyUp(VK_SHIFT);
  }

  HWND Host = 0;
  THostRoot* Root = nullptr;
};

TEST_F(StdCtrlsTest, ScrollBarKeepsItsPositionInRangeAndFollowsTheMouse) {
  auto* sb = Add<TScrollBar>(Bounds(10, 10, 17, 200));
  sb->SetKind(sbVertical);
  sb->SetBounds(10, 10, 17, 200);
  sb->SetParams(0, 0, 99);
  sb->SetPageSize(10);
  EXPECT_EQ(sb->MaxPosition(), 90);
  sb->SetPosition(500);
  EXPECT_EQ(sb->Position(), 90);
  sb->SetPosition(-5);
  EXPECT_EQ(sb->Position(), 0);
  std::vector<int> changes;
  sb->SetOnChange([&](TObject*) { changes.push_back(sb->Position()); });

  Click(sb, 8, 195);  // down arrow
  Click(sb, 8, 150);  // track below the thumb: a page
  EXPECT_EQ(changes, (std::vector<int>{1, 11}));
  Click(sb, 8, 5);  // up arrow
  EXPECT_EQ(sb->Position(), 10);

  // Held on the down arrow, the step repeats until released.
  TDesktop& d = TDesktop::Instance();
  d.Advance(1000);
  TPoint arrow = At(sb, 8, 195);
  d.MouseMove(arrow.X, arrow.Y);
  d.MouseDown(TMouseButton::mbLeft);
  EXPECT_EQ(sb->Position(), 11);
  d.Advance(400 + 3 * 50);
  d.MouseUp(TMouseButton::mbLeft);
  EXPECT_EQ(sb->Position(), 15);
  d.Advance(1000);
  EXPECT_EQ(sb->Position(), 15);
  sb->SetPosition(10);

  // Dragging the thumb to the bottom of the track reaches the end.
  TRect t = sb->ThumbRect();
  d.Advance(1000);
  TPoint p = At(sb, 8, (t.Top + t.Bottom) / 2);
  d.MouseMove(p.X, p.Y);
  d.MouseDown(TMouseButton::mbLeft);
  d.MouseMove(p.X, p.Y + 400);
  d.MouseUp(TMouseButton::mbLeft);
  EXPECT_EQ(sb->Position(), 90);
  // Max below Min collapses the range.
  sb->SetParams(5, 10, 3);
  EXPECT_EQ(sb->Min(), 10);
  EXPECT_EQ(sb->Max(), 10);
  EXPECT_EQ(sb->Position(), 10);
}

TEST_F(StdCtrlsTest, ListBoxPicksTheClickedItemAndScrolls) {
  auto* lb = Add<TListBox>(Bounds(20, 20, 150, 100));
  for (int i = 0; i < 30; ++i) lb->Items()->Add(u"Item " + Utf8ToString(std::to_string(i)));
  std::vector<int> clicks;
  lb->SetOnClick([&](TObject*) { clicks.push_back(lb->ItemIndex()); });
  Integer h = lb->ItemHeight();
  ASSERT_GT(h, 5);
  EXPECT_TRUE(lb->VertScrollBar()->Visible());
  EXPECT_EQ(lb->ItemIndex(), -1);

  Click(lb, 10, 1 + 2 * h + h / 2);
  EXPECT_EQ(lb->ItemIndex(), 2);
  EXPECT_EQ(clicks, std::vector<int>{2});
  // Below the last item nothing changes.
  lb->Items()->Clear();
  lb->Items()->Add(u"only");
  EXPECT_FALSE(lb->VertScrollBar()->Visible());
  EXPECT_EQ(lb->ItemIndex(), -1);  // the old index was out of range
  Click(lb, 10, 80);
  EXPECT_EQ(lb->ItemIndex(), -1);
  Click(lb, 10, 3);
  EXPECT_EQ(lb->ItemIndex(), 0);

  // Keys move the selection and scroll it into view; the wheel scrolls.
  lb->Items()->Clear();
  for (int i = 0; i < 30; ++i) lb->Items()->Add(u"x");
  lb->SetItemIndex(0);
  lb->SetFocus();
  Key(VK_END);
  EXPECT_EQ(lb->ItemIndex(), 29);
  EXPECT_EQ(lb->TopIndex(), 30 - (98 / h));
  EXPECT_EQ(lb->VertScrollBar()->Position(), lb->TopIndex());
  Key(VK_UP);
  EXPECT_EQ(lb->ItemIndex(), 28);
  TDesktop::Instance().Wheel(120);
  EXPECT_EQ(lb->TopIndex(), 30 - (98 / h) - 3);
  // Moving the bar scrolls the list.
  lb->VertScrollBar()->SetPosition(0);
  EXPECT_EQ(lb->TopIndex(), 0);
}

TEST_F(StdCtrlsTest, MemoTypesEditsAndSelectsWithKeys) {
  auto* m = Add<TMemo>(Bounds(10, 10, 300, 200));
  m->SetFocus();
  ASSERT_TRUE(m->Focused());
  TDesktop& d = TDesktop::Instance();
  d.Text(u"Hello");
  Key(VK_RETURN);
  d.Text(u"world");
  EXPECT_EQ(m->Text(), u"Hello\r\nworld\r\n");
  EXPECT_EQ(m->Lines()->Count(), 2);
  EXPECT_EQ(m->SelStart(), 12);

  // Shift+Home selects back to the start of the line; typing replaces it.
  Key(VK_HOME, true);
  EXPECT_EQ(m->SelStart(), 7);
  EXPECT_EQ(m->SelLength(), 5);
  EXPECT_EQ(m->SelText(), u"world");
  d.Text(u"there");
  EXPECT_EQ(m->Lines()->Strings(1), u"there");

  // Backspace at the start of a line joins it to the one above; Delete removes forward.
  Key(VK_HOME);
  Key(VK_BACK);
  EXPECT_EQ(m->Lines()->Count(), 1);
  EXPECT_EQ(m->Lines()->Strings(0), u"Hellothere");
  EXPECT_EQ(m->CaretPos(), (TPoint{5, 0}));
  Key(VK_DELETE);
  EXPECT_EQ(m->Lines()->Strings(0), u"Hellohere");
  // A selection across lines with Shift+arrows.
  m->SetText(u"abc\r\ndef\r\nghi");
  m->SetCaretPos({1, 0});
  Key(VK_RIGHT, true);
  Key(VK_DOWN, true);
  Key(VK_DOWN, true);
  EXPECT_EQ(m->SelText(), u"bc\r\ndef\r\ngh");
  Key(VK_DELETE);
  EXPECT_EQ(m->Text(), u"ai\r\n");
  // Code sets the selection; Left collapses it to its start.
  m->SetText(u"0123456789");
  m->SetSelStart(2);
  m->SetSelLength(3);
  EXPECT_EQ(m->SelText(), u"234");
  m->SetSelText(u"-");
  EXPECT_EQ(m->Text(), u"01-56789\r\n");

  // Read-only: keys move, nothing changes.
  m->SetReadOnly(true);
  d.Text(u"zz");
  Key(VK_BACK);
  Key(VK_RETURN);
  EXPECT_EQ(m->Text(), u"01-56789\r\n");
}

TEST_F(StdCtrlsTest, MemoSelectsWithAMouseDragAndScrolls) {
  auto* m = Add<TMemo>(Bounds(10, 10, 300, 120));
  m->SetScrollBars(ssVertical);
  for (int i = 0; i < 40; ++i) m->Lines()->Add(u"line " + Utf8ToString(std::to_string(i)));
  Integer lh = m->LineHeight();
  EXPECT_TRUE(m->VertScrollBar()->Visible());
  EXPECT_EQ(m->VertScrollBar()->Max(), 39);

  // Press at the start of line 1, drag to the middle of line 3.
  TDesktop& d = TDesktop::Instance();
  TPoint a = At(m, 2, 1 + lh + lh / 2);
  TPoint b = At(m, 200, 1 + 3 * lh + lh / 2);
  d.MouseMove(a.X, a.Y);
  d.MouseDown(TMouseButton::mbLeft);
  EXPECT_TRUE(m->Focused());
  d.MouseMove(b.X, b.Y);
  d.MouseUp(TMouseButton::mbLeft);
  EXPECT_EQ(m->SelText(), u"line 1\r\nline 2\r\nline 3");
  // Shift+click extends from the same anchor.
  d.Advance(1000);
  d.KeyDown(VK_SHIFT);
  TPoint c = At(m, 2, 1 + 2 * lh + lh / 2);
  d.Click(c.X, c.Y);
  d.KeyUp(VK_SHIFT);
  EXPECT_EQ(m->SelText(), u"line 1\r\n");
  // A double click selects the word under the mouse.
  d.Advance(1000);
  TPoint w = At(m, 4, 1 + 2 * lh + lh / 2);
  d.Click(w.X, w.Y);
  d.Click(w.X, w.Y);
  EXPECT_EQ(m->SelText(), u"line");

  // Page Down and Ctrl+End scroll to keep the caret in view.
  Integer rows = (120 - 2) / lh;
  m->SetCaretPos({0, 0});
  Key(VK_NEXT);
  EXPECT_EQ(m->CaretPos().Y, rows);
  EXPECT_EQ(m->TopLine(), 1);
  d.KeyDown(VK_CONTROL);
  Key(VK_END);
  d.KeyUp(VK_CONTROL);
  EXPECT_EQ(m->CaretPos(), (TPoint{7, 39}));
  EXPECT_EQ(m->TopLine(), 40 - rows);
  EXPECT_EQ(m->VertScrollBar()->Position(), m->TopLine());
  // The wheel and the bar scroll without moving the caret.
  d.Wheel(240);
  EXPECT_EQ(m->TopLine(), 40 - rows - 6);
  m->VertScrollBar()->SetPosition(0);
  EXPECT_EQ(m->TopLine(), 0);
  EXPECT_EQ(m->CaretPos(), (TPoint{7, 39}));
}

TEST_F(StdCtrlsTest, MemoPaintsTextSelectionAndCaret) {
  auto* m = Add<TMemo>(Bounds(10, 10, 200, 100));
  m->Font()->SetColor(clBlack);
  m->SetColor(clWhite);
  m->Lines()->Add(u"MMMM");
  m->SetFocus();
  m->SetSelStart(0);
  m->SetSelLength(2);
  ProcessMessages();
  TDesktop& d = TDesktop::Instance();
  d.ComposeAll();
  // Selected text on the highlight colour, the rest on white.
  TPoint origin = m->ClientToScreen({0, 0});
  Integer lh = m->LineHeight();
  auto countColour = [&](Integer x0, Integer x1, uint32_t colour) {
    int n = 0;
    for (Integer x = x0; x < x1; ++x)
      for (Integer y = 1; y < 1 + lh; ++y) {
        uint32_t px = d.PixelAt(origin.X + x, origin.Y + y);
        // Black stands for any dark glyph pixel (edges are smoothed).
        n += colour == 0xFF000000u ? ((px & 0x808080u) == 0) : px == colour;
      }
    return n;
  };
  TColor hl = ColorToRGB(clHighlight);
  uint32_t hlPixel = 0xFF000000u | uint32_t((hl & 0xFF) << 16) | uint32_t(hl & 0xFF00) | uint32_t((hl >> 16) & 0xFF);
  EXPECT_GT(countColour(3, 10, hlPixel), 10);
  EXPECT_EQ(countColour(60, 150, hlPixel), 0);
  EXPECT_GT(countColour(30, 40, 0xFF000000u), 3);  // unselected glyphs in black
}

}  // namespace
}  // namespace kestrane

namespace kestrane {
namespace {

TEST_F(StdCtrlsTest, ControlsPaintInTheActiveThemesColours) {
  auto* lb = Add<TListBox>(Bounds(20, 20, 150, 100));
  lb->Items()->Add(u"a");
  auto background = [&] {
    ProcessMessages();
    TDesktop::Instance().ComposeAll();
    TPoint p = lb->ClientToScreen({100, 80});
    return TDesktop::Instance().PixelAt(p.X, p.Y);
  };
  auto pixel = [](TColor c) {
    c = ColorToRGB(c);
    return 0xFF000000u | uint32_t((c & 0xFF) << 16) | uint32_t(c & 0xFF00) | uint32_t((c >> 16) & 0xFF);
  };
  EXPECT_EQ(background(), pixel(clWindow));
  std::vector<UnicodeString> names = TStyleManager::StyleNames();
  ASSERT_GT(names.size(), 1u);
  ASSERT_TRUE(TStyleManager::TrySetStyle(names[1], false));
  lb->Invalidate();
  uint32_t themed = background();
  TStyleManager::TrySetStyle(u"Windows", false);
  EXPECT_EQ(themed, pixel(TStyleManager::Style(names[1])->GetSystemColor(clWindow)));
  EXPECT_NE(themed, pixel(clWindow));
}

TEST(StdCtrlsPublished, ControlsAreFoundByNameWithTheirProperties) {
  for (auto name : {u"TScrollBar", u"TListBox", u"TMemo", u"TTreeView", u"TRichEdit", u"TFontDialog"})
    EXPECT_NE(GetClass(name), nullptr) << StringToUtf8(name);
  TMemo m(nullptr);
  SetOrdProp(&m, u"ScrollBars", ssVertical);
  SetOrdProp(&m, u"ReadOnly", 1);
  SetOrdProp(&m, u"BorderStyle", bsNone);
  EXPECT_EQ(m.ScrollBars(), ssVertical);
  EXPECT_TRUE(m.ReadOnly());
  EXPECT_EQ(m.BorderStyle(), bsNone);
  EXPECT_EQ(GetObjectProp(&m, u"Lines"), m.Lines());
  TListBox l(nullptr);
  EXPECT_EQ(GetObjectProp(&l, u"Items"), l.Items());
}

}  // namespace
}  // namespace kestrane

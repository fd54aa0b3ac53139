/*
 * Tests the tree view and the rich edit on the headless desktop. The fixture parents each control
 * to a TTreeHost placed in a host window, and input goes through TDesktop clicks and keys at
 * screen points from ClientToScreen. The tree tests build nodes inside BeginUpdate/EndUpdate, then
 * check node order, hit testing by row, selection by mouse and arrow keys, scrolling and the
 * painted highlight. The rich text tests parse a small document into paragraphs of styled runs and
 * refuse malformed input. They also check loading, painting, the formatting rectangle, wrapping,
 * scrolling and focus in TRichEdit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/ProcessState.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/RichEdit.h"
#include "platform/vcl/TreeView.h"
#include "platform/win/Desktop.h"
#include "tests/platform/vcl/HostWindow.h"

namespace kestrane {
namespace {

class TTreeHost : public TCustomControl {
  KESTRANE_CLASS(TTreeHost, TCustomControl)

 public:
  // csAcceptsControls lets the tree views and rich edits of the tests be parented to this control.
  explicit TTreeHost(TComponent* AOwner) : TCustomControl(AOwner) { FControlStyle.Include(csAcceptsControls); }
};

class ComCtrlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host = MakeHostWindow();
    Root = new TTreeHost(nullptr);
    Root->SetBounds(0, 0, 600, 500);
    Root->SetParentWindow(Host);
  }
  // Root has no owner and is deleted here, then process state is reset so one test's windows and
  // state do not reach the next.
  void TearDown() override {
    delete Root;
    ResetProcessState();
  }
  // Desktop time moves on 1000 before each click, so two quick clicks are not taken as a double
  // click.
  static void Click(TControl* C, Integer X, Integer Y) {
    TPoint p = C->ClientToScreen({X, Y});
    TDesktop::Instance().Advance(1000);
    TDesktop::Instance().Click(p.X, p.Y);
  }
  static void Key(int vk) {
    TDesktop::Instance().KeyDown(vk);
    TDesktop::Instance().KeyUp(vk);
  }
  HWND Host = 0;
  TTreeHost* Root = nullptr;
};

// Writes each node in Items order as one dot per level, its text and a space; a child of a top
// node prints as ".tabs ".
std::string Texts(TTreeNodes* AItems) {
  std::string s;
  for (Integer i = 0; i < AItems->Count(); ++i) {
    TTreeNode* n = AItems->Item(i);
    s += std::string(size_t(n->Level()), '.') + StringToUtf8(n->Text()) + " ";
  }
  return s;
}

TEST_F(ComCtrlsTest, TreeIsBuiltExpandedClickedAndNavigated) {
  auto* tv = new TTreeView(nullptr);
  tv->SetBounds(10, 10, 250, 300);
  tv->SetParent(Root);
  tv->SetIndent(19);
  int a = 1, b = 2;
  TTreeNodes* items = tv->Items();
  items->BeginUpdate();
  items->Clear();
  // With a null sibling the node goes first at top level; the int addresses are kept as node data.
  TTreeNode* root = items->AddObjectFirst(nullptr, u"root", &a);
  TTreeNode* tabs = items->AddChildObject(root, u"tabs", &b);
  items->AddChildObject(tabs, u"p1", nullptr);
  items->AddChildObject(tabs, u"p2", nullptr);
  TTreeNode* split = items->AddChildObject(root, u"split", nullptr);
  items->AddChild(split, u"s1");
  items->AddObjectFirst(tabs, u"first", nullptr);  // first among root's children
  // Add appends at the end of the sibling's level, so root2 becomes the second top-level node.
  items->Add(root, u"root2");
  items->EndUpdate();
  EXPECT_EQ(Texts(items), "root .first .tabs ..p1 ..p2 .split ..s1 root2 ");
  EXPECT_EQ(root->Data(), &a);
  EXPECT_EQ(tabs->Data(), &b);
  EXPECT_EQ(tabs->Parent(), root);
  EXPECT_EQ(root->Count(), 3);
  EXPECT_EQ(root->Item(1), tabs);
  EXPECT_THROW(root->Item(3), EListError);
  EXPECT_EQ(tabs->Index(), 1);
  // While root is collapsed only root and root2 are rows; rows start one pixel down, so y = 1 +
  // RowHeight falls in the second row.
  EXPECT_EQ(tv->GetNodeAt(5, 1 + tv->RowHeight()), root->GetNextSibling());  // collapsed: two rows

  // Expand(true) expands recursively, which is why tabs and split open too.
  root->Expand(true);
  EXPECT_TRUE(tabs->Expanded());
  EXPECT_TRUE(split->Expanded());
  Integer rh = tv->RowHeight();
  // Middle of a row: a one-pixel top offset, plus row times row height, plus half a row. After
  // full expansion row 3 is p1 (root, first, tabs, p1).
  auto rowY = [&](Integer row) { return 1 + row * rh + rh / 2; };
  EXPECT_EQ(tv->GetNodeAt(60, rowY(3)), tabs->Item(0));

  // Clicking a text selects it; clicking its +/- box toggles it.
  std::vector<std::string> changes;
  tv->SetOnChange([&](TObject*, TTreeNode* n) { changes.push_back(n ? StringToUtf8(n->Text()) : "nil"); });
  // x is the indent of 19 plus 30, on the text of a level-1 node; row 2 is tabs.
  Click(tv, 19 + 30, rowY(2));
  EXPECT_EQ(tv->Selected(), tabs);
  EXPECT_TRUE(tabs->Selected());
  TRect box = tv->ButtonRect(tabs);
  ASSERT_FALSE(box.Width() == 0);
  Click(tv, (box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2);
  EXPECT_FALSE(tabs->Expanded());
  // Collapsing tabs hides p1 and p2, so row 3 now holds split.
  EXPECT_EQ(tv->GetNodeAt(60, rowY(3)), split);
  Click(tv, (box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2);
  EXPECT_TRUE(tabs->Expanded());

  // Keys: down into children, left to the parent and closed, right open again and into the first child.
  Key(VK_DOWN);
  EXPECT_EQ(tv->Selected()->Text(), u"p1");
  // Left on a child moves to its parent; a second Left on the expanded parent collapses it. Right
  // on a collapsed node expands it, and Right again moves into its first child.
  Key(VK_LEFT);
  EXPECT_EQ(tv->Selected(), tabs);
  Key(VK_LEFT);
  EXPECT_FALSE(tabs->Expanded());
  Key(VK_DOWN);
  EXPECT_EQ(tv->Selected(), split);
  Key(VK_UP);
  Key(VK_RIGHT);
  EXPECT_TRUE(tabs->Expanded());
  Key(VK_RIGHT);
  EXPECT_EQ(tv->Selected()->Text(), u"p1");
  // OnChange fires only when the selection changes, so the button clicks and the expanding or
  // collapsing keys add nothing.
  EXPECT_EQ(changes, (std::vector<std::string>{"tabs", "p1", "tabs", "split", "tabs", "p1"}));

  // Collapsing a parent of the selection selects the parent; clearing unselects.
  root->Collapse(false);
  EXPECT_EQ(tv->Selected(), root);
  // Clearing deletes the selected node, so OnChange gets a null node, logged as "nil".
  items->Clear();
  EXPECT_EQ(tv->Selected(), nullptr);
  EXPECT_EQ(changes.back(), "nil");
  EXPECT_EQ(items->Count(), 0);
  for (int k : {VK_DOWN, VK_HOME, VK_END, VK_NEXT, VK_LEFT}) Key(k);  // nothing to select, nothing breaks
  EXPECT_EQ(tv->Selected(), nullptr);
}

TEST_F(ComCtrlsTest, TreeScrollsALongListAndPaintsTheSelection) {
  auto* tv = new TTreeView(nullptr);
  tv->SetBounds(10, 10, 200, 120);
  tv->SetParent(Root);
  tv->Font()->SetColor(clBlack);
  tv->SetColor(clWhite);
  TTreeNode* top = tv->Items()->Add(nullptr, u"top");
  // Forty children under one top node: collapsed, the tree fits and shows no scroll bar; after
  // FullExpand it needs one.
  for (int i = 0; i < 40; ++i) tv->Items()->AddChild(top, u"child " + Utf8ToString(std::to_string(i)));
  EXPECT_FALSE(tv->VertScrollBar()->Visible());
  tv->FullExpand();
  EXPECT_TRUE(tv->VertScrollBar()->Visible());
  tv->SetSelected(top->Item(39));
  // Selecting the last of 41 rows scrolls it into the bottom row. With RowHeight 16, 118/16 = 7
  // rows fit, so TopItem is child 41 - 7 - 1 = 33, and rows 34..40 are visible.
  EXPECT_EQ(tv->TopItem(), top->Item(41 - (118 / tv->RowHeight()) - 1));
  tv->VertScrollBar()->SetPosition(0);
  EXPECT_EQ(tv->TopItem(), top);
  tv->SetSelected(top);
  ProcessMessages();
  TDesktop& d = TDesktop::Instance();
  d.ComposeAll();
  TColor hl = ColorToRGB(clHighlight);
  // ColorToRGB keeps red in the low byte while the desktop pixel is 0xAARRGGBB, so red and blue
  // are swapped and alpha is set opaque.
  uint32_t hlPixel = 0xFF000000u | uint32_t((hl & 0xFF) << 16) | uint32_t(hl & 0xFF00) | uint32_t((hl >> 16) & 0xFF);
  // Just past the indent in the first row, which holds the selected top node.
  TPoint row = tv->ClientToScreen({19 + 4, 1 + 2});
  EXPECT_EQ(d.PixelAt(row.X, row.Y), hlPixel);
  TPoint below = tv->ClientToScreen({19 + 4, 1 + tv->RowHeight() + 2});
  // The next row is not selected and shows the white background.
  EXPECT_EQ(d.PixelAt(below.X, below.Y), 0xFFFFFFFFu);
}

// The start page's kind of rich text: font and colour tables, paragraphs, styles, sizes.
const char* const kStartPage =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Tahoma;}{\\f1 Verdana;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
    "{\\*\\generator Something 1.0;}\\viewkind4\\uc1\\pard\\lang1049\\f0\\fs20 Welcome to \\b Kestrane\\b0 !\\par\r\n"
    "\\i italic\\i0  and \\ul underlined\\ulnone\\par\r\n"
    "\\cf1\\fs32 Big red\\cf0\\fs20  plain \\f1\\cf2 blue\\par\r\n"
    "\\'cf\\'f0\\'e8 \\u8212? end}\r\n";

// Runs split at each change of formatting. \fs counts half points, so fs20 is size 10 and fs32 is
// size 16. \cf indexes the colour table, where 0 means the default colour, and \f picks a font
// from the font table.
TEST(RichTextTest, ReadsRunsWithTheirAttributes) {
  TRichTextDocument doc = ParseRichText(kStartPage);
  ASSERT_EQ(doc.Paragraphs.size(), 4u);
  auto& p0 = doc.Paragraphs[0].Runs;
  ASSERT_EQ(p0.size(), 3u);
  EXPECT_EQ(p0[0], (TRichTextRun{u"Welcome to ", {}, 10, clDefault, u"Tahoma"}));
  EXPECT_EQ(p0[1], (TRichTextRun{u"Kestrane", {fsBold}, 10, clDefault, u"Tahoma"}));
  EXPECT_EQ(p0[2].Text, u"!");
  auto& p1 = doc.Paragraphs[1].Runs;
  ASSERT_EQ(p1.size(), 3u);
  EXPECT_EQ(p1[0].Style, TFontStyles{fsItalic});
  EXPECT_EQ(p1[1].Text, u" and ");
  EXPECT_EQ(p1[2].Style, TFontStyles{fsUnderline});
  EXPECT_EQ(p1[2].Text, u"underlined");
  auto& p2 = doc.Paragraphs[2].Runs;
  ASSERT_EQ(p2.size(), 3u);
  EXPECT_EQ(p2[0], (TRichTextRun{u"Big red", {}, 16, clRed, u"Tahoma"}));
  EXPECT_EQ(p2[1], (TRichTextRun{u" plain ", {}, 10, clDefault, u"Tahoma"}));
  EXPECT_EQ(p2[2], (TRichTextRun{u"blue", {}, 10, clBlue, u"Verdana"}));
  EXPECT_EQ(doc.Paragraphs[3].Text(), u"\u041f\u0440\u0438 \u2014 end");
}

TEST(RichTextTest, RefusesMalformedInput) {
  // 100 nested groups exceed the parser's depth limit, while 50 still parse (checked below).
  std::string deep = "{\\rtf1 " + std::string(100, '{') + std::string(100, '}') + "}";
  // Each input breaks one rule: no rtf group, an unclosed group, an extra closing brace, a non-hex
  // escape, a truncated escape, an over-long number, an over-long control word, a trailing
  // backslash, text after the top group, and too deep nesting.
  const std::string bad[] = {
      "plain text",
      "{\\rtf1 unclosed",
      "{\\rtf1 too many}}",
      "{\\rtf1 \\'zz}",
      "{\\rtf1 \\'4",
      "{\\rtf1 \\fs12345678901234}",
      "{\\rtf1 \\" + std::string(40, 'a') + "}",
      "{\\rtf1 \\",
      "{\\rtf1 a}{b}",
      deep,
  };
  for (auto& s : bad) EXPECT_THROW(ParseRichText(s), ERichTextError) << s;
  // Within the limits it reads.
  std::string ok = "{\\rtf1 " + std::string(50, '{') + "x" + std::string(50, '}') + "}";
  EXPECT_EQ(ParseRichText(ok).Paragraphs.at(0).Text(), u"x");
}

TEST_F(ComCtrlsTest, RichEditLoadsFromAStreamAndDrawsTheRuns) {
  auto* re = new TRichEdit(nullptr);
  re->SetBounds(10, 10, 400, 200);
  re->SetParent(Root);
  re->SetReadOnly(true);
  re->SetScrollBars(ssVertical);
  re->SetColor(clWhite);
  re->Lines()->Add(u"Real description is stored in listbox.");
  EXPECT_EQ(re->Lines()->Count(), 1);

  TStringList source;
  // The document goes through a TStringList into a memory stream, so LoadFromStream parses it; the
  // lines then hold each paragraph's plain text.
  source.SetText(Utf8ToString(kStartPage));
  TMemoryStream ms;
  source.SaveToStream(&ms);
  ms.SetPosition(0);
  re->Lines()->LoadFromStream(&ms);
  ASSERT_EQ(re->Lines()->Count(), 4);
  EXPECT_EQ(re->Lines()->Strings(0), u"Welcome to Kestrane!");
  EXPECT_EQ(re->Document().Paragraphs[2].Runs[0].Color, clRed);

  // A bad stream leaves the text as it was.
  TMemoryStream badStream;
  badStream.WriteBuffer("{\\rtf1 {", 8);
  badStream.SetPosition(0);
  // A failed parse raises and keeps the four lines loaded before.
  EXPECT_THROW(re->Lines()->LoadFromStream(&badStream), ERichTextError);
  EXPECT_EQ(re->Lines()->Count(), 4);

  // The default colour paints runs without a colour of their own.
  re->DefAttributes()->SetColor(clLime);
  // Sets a formatting rectangle with 6-pixel margins left and right; EM_GETRECT then reports the
  // same rectangle back.
  TRect fr{6, 0, re->ClientWidth() - 6, re->ClientHeight()};
  re->Perform(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&fr));
  TRect got;
  re->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&got));
  EXPECT_EQ(got, fr);
  ProcessMessages();
  TDesktop& d = TDesktop::Instance();
  d.ComposeAll();
  // Counts pixels of one colour in rows y0..y1, separately for the 6-pixel left margin and for
  // columns 6..299 inside the text.
  auto count = [&](uint32_t pixel, Integer y0, Integer y1) {
    int n = 0;
    TPoint o = re->ClientToScreen({0, 0});
    for (Integer y = y0; y < y1; ++y)
      for (Integer x = 0; x < 6; ++x) n += d.PixelAt(o.X + x, o.Y + y) == pixel;
    int inside = 0;
    for (Integer y = y0; y < y1; ++y)
      for (Integer x = 6; x < 300; ++x) inside += d.PixelAt(o.X + x, o.Y + y) == pixel;
    return std::make_pair(n, inside);
  };
  // Lime (default colour) text in the first line, red and blue in the third, nothing in the margin.
  auto lime = count(0xFF00FF00u, 0, 60);
  EXPECT_EQ(lime.first, 0);
  EXPECT_GT(lime.second, 20);
  // Pixels are 0xAARRGGBB: this counts the red run, and the next line counts the blue one.
  EXPECT_GT(count(0xFFFF0000u, 0, 100).second, 20);
  EXPECT_GT(count(0xFF0000FFu, 0, 100).second, 5);

  // Word wrap within a narrow rectangle makes more lines; resizing brings the default rectangle back.
  Integer tall = re->ContentHeight();
  // Narrowing the rectangle to 60 pixels wraps the text into more lines, so the content grows
  // taller.
  TRect narrow{0, 0, 60, 200};
  re->Perform(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&narrow));
  EXPECT_GT(re->ContentHeight(), tall);
  // Resizing restores the default rectangle, wider than 300 pixels; at 40 pixels tall the text
  // overflows and the vertical bar shows.
  re->SetBounds(10, 10, 400, 40);
  re->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&got));
  EXPECT_GT(got.Width(), 300);
  EXPECT_TRUE(re->VertScrollBar()->Visible());
  re->SetScrollY(1000);
  // Scrolling past the end stops at the content height less the rectangle height.
  EXPECT_EQ(re->ScrollY(), re->ContentHeight() - re->FormatRect().Height());
  // The default attributes follow the control's font.
  re->Font()->SetSize(12);
  EXPECT_EQ(re->DefAttributes()->Size(), 12);
  // Plain lines (as a form description gives them) replace the document.
  TStringList plainLines;
  plainLines.Add(u"one");
  plainLines.Add(u"");
  // SetLines replaces the document with plain lines and scrolls back to the top; Text ends every
  // line with CRLF, the empty one included.
  re->SetLines(&plainLines);
  EXPECT_EQ(re->Lines()->Text(), u"one\r\n\r\n");
  EXPECT_EQ(re->ScrollY(), 0);
}

// A click in a rich edit takes the focus from the control that had it, read
// only or not.
TEST_F(ComCtrlsTest, RichEditTakesTheFocusOnAClick) {
  auto* other = new TTreeView(nullptr);
  other->SetBounds(420, 10, 150, 100);
  other->SetParent(Root);
  auto* re = new TRichEdit(nullptr);
  re->SetBounds(10, 10, 400, 200);
  re->SetParent(Root);
  re->SetReadOnly(true);
  re->Lines()->Add(u"Some text.");
  other->SetFocus();
  ASSERT_TRUE(other->Focused());
  // A click in the read-only edit takes the focus from the tree view.
  Click(re, 50, 20);
  EXPECT_TRUE(re->Focused());
  EXPECT_FALSE(other->Focused());
}

// A formatting rectangle as wide as the client area reaches under the scroll
// bar: lines wrap where the text shows, so no line ends under it.
TEST_F(ComCtrlsTest, RichEditLinesWrapBeforeTheScrollBar) {
  auto* re = new TRichEdit(nullptr);
  re->SetBounds(10, 10, 200, 60);
  re->SetParent(Root);
  re->SetBorderStyle(bsNone);
  re->SetScrollBars(ssVertical);
  UnicodeString text;
  for (int i = 0; i < 60; ++i) text += u"word" + IntToStr(i) + u" ";
  re->Lines()->Add(text);
  // Sets a rectangle with the given right edge and returns the height of the wrapped content.
  auto heightWithRect = [&](Integer ARight) {
    TRect fr{0, 0, ARight, re->ClientHeight()};
    re->Perform(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&fr));
    return re->ContentHeight();
  };
  const Integer full = heightWithRect(re->ClientWidth());
  ASSERT_TRUE(re->VertScrollBar()->Visible());
  // A rectangle reaching under the scroll bar wraps to the same height as one stopping at the bar,
  // so lines wrap at the visible width.
  EXPECT_EQ(full, heightWithRect(re->ClientWidth() - re->VertScrollBar()->Width()));
  EXPECT_EQ(heightWithRect(re->ClientWidth() + 100), full);  // one beyond the edge is cut there too
}

}  // namespace
}  // namespace kestrane

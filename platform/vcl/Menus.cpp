/*
 * Implements menus: short cut values and their text, hotkey letters in captions, the item tree
 * with its menus, popup menus, a menu bar control, and one process-wide tracker that shows open
 * menus as topmost windows. The tracker keeps one level per open window, holds mouse capture on
 * the first, and takes every key through a filter hook while active. A picked item is not clicked
 * directly: its numeric command id is posted to a hidden window, which looks the id up and calls
 * Click, so handlers run after the menu has closed. Changes to items either close an open menu
 * that shows them or ask it to repaint.
 */
#include "platform/vcl/Menus.h"

#include <algorithm>
#include <unordered_map>

#include "platform/rtl/ProcessState.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Themes.h"

namespace kestrane {

// ===========================================================================
// Short cuts

namespace {

// Pairs a virtual key code with the text used for it in short cut strings.
struct TKeyName {
  WORD Key;
  const char16_t* Name;
};

constexpr TKeyName KeyNames[] = {
    {VK_BACK, u"BkSp"},  {VK_TAB, u"Tab"},     {VK_RETURN, u"Enter"}, {VK_ESCAPE, u"Esc"}, {VK_SPACE, u"Space"},
    {VK_PRIOR, u"PgUp"}, {VK_NEXT, u"PgDn"},   {VK_END, u"End"},      {VK_HOME, u"Home"},  {VK_LEFT, u"Left"},
    {VK_UP, u"Up"},      {VK_RIGHT, u"Right"}, {VK_DOWN, u"Down"},    {VK_INSERT, u"Ins"}, {VK_DELETE, u"Del"},
};

// Letters and digits name themselves, F1 to F24 become "F1".."F24", and a few keys use KeyNames;
// any other key has an empty name, which makes its short cut unprintable and unparsable.
UnicodeString KeyName(WORD AKey) {
  if ((AKey >= 'A' && AKey <= 'Z') || (AKey >= '0' && AKey <= '9')) return UnicodeString(1, char16_t(AKey));
  if (AKey >= VK_F1 && AKey < VK_F1 + 24) return u"F" + IntToStr(AKey - VK_F1 + 1);
  for (const auto& k : KeyNames)
    if (k.Key == AKey) return k.Name;
  return {};
}

// ASCII-only upper-casing; other characters are returned as they are.
char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

bool SameText16(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

bool StartsText16(std::u16string_view prefix, std::u16string_view s) {
  return s.size() >= prefix.size() && SameText16(prefix, s.substr(0, prefix.size()));
}

}  // namespace

// Packs a key (low byte) and modifier flags into one value; keys above 0xFF cannot be represented
// and give scNone.
TShortCut ShortCut(WORD AKey, TShiftState AShift) {
  if (AKey > 0xFF) return scNone;
  TShortCut r = TShortCut(AKey);
  if (AShift.Contains(ssShift)) r |= scShift;
  if (AShift.Contains(ssCtrl)) r |= scCtrl;
  if (AShift.Contains(ssAlt)) r |= scAlt;
  return r;
}

void ShortCutToKey(TShortCut AShortCut, WORD& AKey, TShiftState& AShift) {
  // Inverse of ShortCut: the low byte is the key and each flag present adds its shift state.
  AKey = WORD(AShortCut & 0xFF);
  AShift = {};
  if (AShortCut & scShift) AShift.Include(ssShift);
  if (AShortCut & scCtrl) AShift.Include(ssCtrl);
  if (AShortCut & scAlt) AShift.Include(ssAlt);
}

// Modifiers always come out in the order Shift, Ctrl, Alt, so Ctrl plus Shift plus 'S' prints
// "Shift+Ctrl+S".
UnicodeString ShortCutToText(TShortCut AShortCut) {
  UnicodeString name = KeyName(WORD(AShortCut & 0xFF));
  if (name.empty()) return {};
  UnicodeString r;
  if (AShortCut & scShift) r += u"Shift+";
  if (AShortCut & scCtrl) r += u"Ctrl+";
  if (AShortCut & scAlt) r += u"Alt+";
  return r + name;
}

// Accepts modifier prefixes in any order and case, e.g. "ctrl+Shift+s" gives scCtrl|scShift|'S';
// the remaining text must match a key name exactly.
TShortCut TextToShortCut(const UnicodeString& AText) {
  std::u16string_view s = AText;
  TShortCut mods = 0;
  for (;;) {
    if (StartsText16(u"Shift+", s)) {
      mods |= scShift;
      s.remove_prefix(6);
    } else if (StartsText16(u"Ctrl+", s)) {
      mods |= scCtrl;
      s.remove_prefix(5);
    } else if (StartsText16(u"Alt+", s)) {
      mods |= scAlt;
      s.remove_prefix(4);
    } else {
      break;
    }
  }
  if (s.empty()) return scNone;
  // Searches every key code from 8 to 0xFF through KeyName, so only names KeyName produces can be
  // parsed.
  for (WORD key = 8; key <= 0xFF; ++key) {
    UnicodeString name = KeyName(key);
    if (!name.empty() && SameText16(name, s)) return TShortCut(mods | key);
  }
  return scNone;
}

TWMKey TWMKey::From(const TMessage& AMessage) {
  return {AMessage.Msg, WORD(AMessage.WParam), AMessage.LParam, AMessage.Result};
}

TShortCut ShortCutFromMessage(const TWMKey& AMessage) {
  TShiftState shift = KeyboardStateToShiftState();
  // Bit 29 of the key data is the context-code (Alt held) bit of a key message, added on top of
  // the keyboard state.
  if (AMessage.KeyData & (LPARAM(1) << 29)) shift.Include(ssAlt);
  return ShortCut(AMessage.CharCode, shift);
}

// Removes hotkey markers: "&&" becomes "&", "&F" becomes "F", and a trailing lone "&" is dropped,
// so "Save &As" gives "Save As".
UnicodeString StripHotkey(const UnicodeString& AText) {
  UnicodeString r;
  r.reserve(AText.size());
  for (size_t i = 0; i < AText.size(); ++i) {
    if (AText[i] == u'&') {
      if (i + 1 < AText.size() && AText[i + 1] == u'&') r += u'&';
      if (i + 1 < AText.size()) ++i;
      if (i < AText.size() && AText[i] != u'&') r += AText[i];
      continue;
    }
    r += AText[i];
  }
  return r;
}

// Returns the upper-cased character after the first single "&", skipping "&&" pairs; "A&&B" has
// none and gives 0.
WideChar GetHotkey(const UnicodeString& AText) {
  for (size_t i = 0; i + 1 < AText.size(); ++i) {
    if (AText[i] != u'&') continue;
    if (AText[i + 1] == u'&') {
      ++i;
      continue;
    }
    return WideChar(Upper(AText[i + 1]));
  }
  return 0;
}

// ===========================================================================
// Commands: a picked item is found again by its id, so a handler that frees
// items in between leaves nothing dangling.

namespace {

// Maps each live item's command id to the item; the TMenuItem constructor adds the entry and its
// destructor erases it.
std::unordered_map<UINT, TMenuItem*>& Commands() {
  static std::unordered_map<UINT, TMenuItem*> map;
  return map;
}

// Ids are handed out by incrementing, so a freed item's id is not handed to a new item while the
// counter has not wrapped.
UINT gNextCommand = 1;

// The hidden window that receives WM_COMMAND for picked items.
HWND gCommandWindow = 0;

// WM_COMMAND's message number, defined locally for the posting and the check below.
constexpr UINT WM_COMMAND = 0x0111;

// Returns the hidden command window, creating it again if it is missing or was destroyed.
HWND CommandWindow() {
  if (gCommandWindow && IsWindow(gCommandWindow)) return gCommandWindow;
  gCommandWindow = AllocateHWnd([](TMessage& Message) {
    if (Message.Msg != WM_COMMAND) return;
    auto it = Commands().find(UINT(Message.WParam));
    // An id whose item was freed after posting is no longer in the map and is ignored.
    if (it == Commands().end()) return;
    try {
      it->second->Click();
    } catch (...) {
      // Exceptions from click handlers go to the application's handler instead of leaving the
      // message procedure.
      HandleApplicationException(std::current_exception());
    }
  });
  return gCommandWindow;
}

}  // namespace

// ===========================================================================
// The tracker: the open menu windows, one per level (level 0 is the popup
// or the bar's drop-down, each further level a submenu), their mouse and
// keys.

class TMenuTracker {
 public:
  // One open menu window: Parent's visible children in Items, their client rectangles in Rects at
  // the same indices, and Hot the highlighted index or -1.
  struct TLevel {
    TMenuItem* Parent = nullptr;
    HWND Wnd = 0;
    TRect Bounds;  // screen
    std::vector<TMenuItem*> Items;
    std::vector<TRect> Rects;  // client
    Integer Hot = -1;
  };

  // Single process-wide tracker, so only one menu can be open at a time.
  static TMenuTracker& Instance() {
    static TMenuTracker tracker;
    return tracker;
  }

  bool Active() const { return FActive; }
  TMenu* Menu() const { return FMenu; }
  TMenuBar* Bar() const { return FBar; }
  Integer BarIndex() const { return FBarIndex; }

  // Opens the items of ARoot at a screen point; AExclude is the bar item's
  // screen rectangle the drop-down hangs from (empty for a popup).
  void Open(TMenu* AMenu, TMenuItem* ARoot, TPoint APos, TMenuBar* ABar, Integer ABarIndex, bool AByKey);
  void Close();
  bool Shows(const TMenuItem* AItem) const;
  bool OwnsWindow(HWND AWnd) const;
  TRect ItemScreenRect(const TMenuItem* AItem) const;
  void Repaint();
  bool HandleKey(TMessage& Message);

 private:
  void OpenLevel(TMenuItem* AParent, TPoint APos, Integer AAltX);
  void CloseLevelsAbove(size_t ALevel);
  void LayoutLevel(TLevel& L, TSize& ASize);
  void Paint(size_t ALevel, HDC DC);
  LRESULT WndProc(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam);
  void MouseMove(TPoint AScreen);
  void MouseDown(TPoint AScreen);
  void MouseUp(TPoint AScreen);
  // The level and item under a screen point; level -1 when outside every window.
  std::pair<Integer, Integer> HitTest(TPoint AScreen) const;
  void SetHot(size_t ALevel, Integer AIndex);
  void OpenSubmenu(size_t ALevel, bool ASelectFirst);
  void Pick(TMenuItem* AItem);
  void MoveHot(size_t ALevel, Integer ADelta);
  bool Selectable(const TMenuItem* AItem) const { return AItem->Visible() && !AItem->IsLine(); }
  void Accelerator(WideChar AChar);
  void SwitchBar(Integer ADelta);

  // FClosing guards Close against re-entry from messages sent while windows are destroyed or
  // capture is released.
  bool FActive = false;
  bool FClosing = false;
  TMenu* FMenu = nullptr;
  TMenuBar* FBar = nullptr;
  Integer FBarIndex = -1;
  std::vector<TLevel> FLevels;
};

namespace {

// Layout metrics in pixels: window border, left gutter for images and checks, separator height,
// space for the submenu arrow, and the gap before short cut text.
constexpr Integer kBorder = 3;
constexpr Integer kGutter = 26;
constexpr Integer kSeparatorHeight = 7;
constexpr Integer kArrowWidth = 18;
constexpr Integer kShortCutGap = 24;

TThemePalette MenuPalette() { return StyleServices()->Palette(); }

// A canvas on a DC of its own with the menu font, for measuring.
struct TMeasure {
  // A memory DC compatible with the screen, used only for text measurement and deleted with the
  // canvas detached first.
  HDC Dc = CreateCompatibleDC(0);
  TCanvas Canvas;
  TMeasure() { Canvas.SetHandle(Dc); }
  ~TMeasure() {
    Canvas.SetHandle(0);
    DeleteDC(Dc);
  }
};

// Row height is the text height plus 8 padding, but never under 20 pixels.
Integer ItemHeight(TCanvas* C) { return std::max<Integer>(C->TextHeight(u"Wg") + 8, 20); }

void RegisterMenuClass() {
  WNDCLASSW wc;
  // Registers the window class only once per process.
  if (GetClassInfoW(u"KestraneMenu", &wc)) return;
  wc.style = 0;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hCursor = IDC_ARROW;
  wc.lpszClassName = u"KestraneMenu";
  RegisterClassW(wc);
}

// One line of menu text in the canvas's font (the font selected first).
void MenuText(TCanvas& C, const UnicodeString& AText, TRect R, UINT AFormat, TColor AColor) {
  C.Font()->SetColor(AColor);
  C.Brush()->SetStyle(bsClear);
  C.TextExtent(u"");
  DrawTextW(C.Handle(), AText, &R, AFormat | DT_SINGLELINE | DT_VCENTER);
  C.Brush()->SetStyle(bsSolid);
}

// A key-down the menus used up may still bring its character (a presenter
// sends the key and then its text): that character is the menus' too. Any
// other key message ends the wait.
bool gEatChar = false;

// Returns true to swallow a message; while a menu is open every key message goes to the tracker.
bool MenuKeyFilterProc(TMessage& Message) {
  TMenuTracker& t = TMenuTracker::Instance();
  if (t.Active()) {
    // Set before handling, so a key that closes the menu still has its following character
    // swallowed.
    if (Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN) gEatChar = true;
    return t.HandleKey(Message);
  }
  if (Message.Msg == WM_CHAR || Message.Msg == WM_SYSCHAR) {
    bool eat = gEatChar;
    gEatChar = false;
    // A character is eaten at most once after a used-up key.
    return eat;
  }
  gEatChar = false;
  return false;
}

// Called when a short cut consumed the key, so its character does not reach the focused control.
void KeyUsedUp() { gEatChar = true; }

// When the "Menus" state entry runs its callback, any open menu is closed and the pending
// character swallow is cleared.
const TProcessStateEntry kMenusState(u"Menus", TStateLayer::Menus, [] {
  TMenuTracker::Instance().Close();
  gEatChar = false;
});

}  // namespace

// Opens level 0 for ARoot's children at APos; AByKey highlights the first selectable item so arrow
// keys and Enter work at once.
void TMenuTracker::Open(TMenu* AMenu, TMenuItem* ARoot, TPoint APos, TMenuBar* ABar, Integer ABarIndex, bool AByKey) {
  Close();
  // Open menus follow a theme switch.
  static const bool observing = (TStyleManager::AddStyleObserver([] {
                                   if (TMenuTracker::Instance().Active()) TMenuTracker::Instance().Repaint();
                                 }),
                                 true);
  (void)observing;
  // Set before OpenLevel so messages sent while the window is created already see an active
  // tracker.
  FActive = true;
  FMenu = AMenu;
  FBar = ABar;
  FBarIndex = ABarIndex;
  try {
    OpenLevel(ARoot, APos, APos.X);
    // A root with no visible children opens no window; the menu closes straight away.
    if (FLevels.empty()) {
      Close();
      return;
    }
    // All mouse input comes to level 0's window, including moves over submenus; WndProc converts
    // to screen points and HitTest finds the level.
    SetCapture(FLevels[0].Wnd);
    if (AByKey) MoveHot(0, 1);
  } catch (...) {
    Close();
    throw;
  }
  // The bar repaints so the opened item shows as selected.
  if (FBar) FBar->Invalidate();
}

void TMenuTracker::Close() {
  // No-op when nothing is open or a Close is already in progress.
  if (!FActive || FClosing) return;
  FClosing = true;
  HWND capture = FLevels.empty() ? 0 : FLevels[0].Wnd;
  TMenuBar* bar = FBar;
  TMenu* menu = FMenu;
  std::vector<TLevel> levels;
  // Levels are moved out and the state reset before any window is destroyed, so messages sent
  // during destruction find an empty, inactive tracker.
  levels.swap(FLevels);
  FActive = false;
  FMenu = nullptr;
  FBar = nullptr;
  FBarIndex = -1;
  if (capture && GetCapture() == capture) ReleaseCapture();
  // Deepest submenu first, level 0 last.
  for (auto it = levels.rbegin(); it != levels.rend(); ++it)
    if (IsWindow(it->Wnd)) DestroyWindow(it->Wnd);
  FClosing = false;
  if (bar) bar->Invalidate();
  // Runs last, after all state is reset, so the handler may open another menu.
  if (auto* popup = dynamic_cast<TPopupMenu*>(menu); popup && popup->FOnClose) popup->FOnClose(popup);
}

// True when AItem is a shown level's parent or one of its rows; used to close the menu when such
// an item changes structure or is freed.
bool TMenuTracker::Shows(const TMenuItem* AItem) const {
  for (const TLevel& L : FLevels) {
    if (L.Parent == AItem) return true;
    if (std::find(L.Items.begin(), L.Items.end(), AItem) != L.Items.end()) return true;
  }
  return false;
}

bool TMenuTracker::OwnsWindow(HWND AWnd) const {
  for (const TLevel& L : FLevels)
    if (L.Wnd == AWnd) return true;
  return false;
}

// Offsets the client rectangle by the level's screen origin; an item not currently shown gives an
// empty rectangle.
TRect TMenuTracker::ItemScreenRect(const TMenuItem* AItem) const {
  for (const TLevel& L : FLevels)
    for (size_t i = 0; i < L.Items.size(); ++i)
      if (L.Items[i] == AItem) {
        TRect r = L.Rects[i];
        return {r.Left + L.Bounds.Left, r.Top + L.Bounds.Top, r.Right + L.Bounds.Left, r.Bottom + L.Bounds.Top};
      }
  return {};
}

void TMenuTracker::Repaint() {
  for (TLevel& L : FLevels) {
    TSize size;
    // Relayout picks up changed captions, visibility and font metrics; the window keeps its size.
    LayoutLevel(L, size);
    // Hot is reset when the item list shrank below it.
    if (L.Hot >= Integer(L.Items.size())) L.Hot = -1;
    InvalidateRect(L.Wnd, nullptr, true);
  }
}

// Rebuilds Items from the parent's visible children, separators included, and stacks their
// rectangles top-down inside the border.
void TMenuTracker::LayoutLevel(TLevel& L, TSize& ASize) {
  L.Items.clear();
  L.Rects.clear();
  for (Integer i = 0; i < L.Parent->Count(); ++i)
    if (L.Parent->Items(i)->Visible()) L.Items.push_back(L.Parent->Items(i));
  TMeasure m;
  Integer ih = ItemHeight(&m.Canvas);
  Integer textW = 0, scW = 0;
  for (TMenuItem* item : L.Items) {
    if (item->IsLine()) continue;
    textW = std::max(textW, m.Canvas.TextWidth(StripHotkey(item->Caption())));
    if (item->ShortCut() != scNone) scW = std::max(scW, m.Canvas.TextWidth(ShortCutToText(item->ShortCut())));
  }
  // Width covers the widest caption and short cut plus gutter and arrow, at least 120; text 60 and
  // short cut 40 give 26+6+60+24+40+18 = 174.
  Integer inner = std::max<Integer>(kGutter + 6 + textW + (scW ? kShortCutGap + scW : 0) + kArrowWidth, 120);
  Integer y = kBorder;
  for (TMenuItem* item : L.Items) {
    Integer h = item->IsLine() ? kSeparatorHeight : ih;
    L.Rects.push_back(Bounds(kBorder, y, inner, h));
    y += h;
  }
  // Total size adds the border on both sides: inner 174 gives a window 180 wide.
  ASize = {inner + 2 * kBorder, y + kBorder};
}

void TMenuTracker::OpenLevel(TMenuItem* AParent, TPoint APos, Integer AAltX) {
  TLevel L;
  L.Parent = AParent;
  TSize size;
  LayoutLevel(L, size);
  // Nothing visible: no level is pushed, which Open and OpenSubmenu check.
  if (L.Items.empty()) return;
  // Keep the window inside the work area: flip to the other side when it
  // does not fit.
  MONITORINFO mi;
  GetMonitorInfoW(MonitorFromPoint(APos, MONITOR_DEFAULTTONEAREST), &mi);
  TRect work = mi.rcWork;
  Integer x = APos.X, y = APos.Y;
  // Too wide for the work area: the window moves to end at AAltX instead, which for a submenu is
  // the parent's left edge, so it opens leftwards.
  if (x + size.cx > work.Right) x = std::max(work.Left, AAltX - size.cx);
  // Too tall: the window moves up until its bottom meets the work area's bottom.
  if (y + size.cy > work.Bottom) y = std::max(work.Top, work.Bottom - size.cy);
  x = std::max(x, work.Left);
  y = std::max(y, work.Top);
  L.Bounds = Bounds(x, y, size.cx, size.cy);
  RegisterMenuClass();
  // Level index captured by the window procedure.
  size_t level = FLevels.size();
  HWND wnd =
      CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, u"KestraneMenu", u"", WS_POPUP, x, y,
                      size.cx, size.cy, 0, nullptr, [this, level](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
                        // Exceptions are turned over to the application handler so none leave the
                        // window procedure.
                        try {
                          return WndProc(h, msg, wp, lp);
                        } catch (...) {
                          HandleApplicationException(std::current_exception());
                          return 0;
                        }
                        (void)level;
                      });
  // Open catches this, closes the menu and rethrows.
  if (!wnd) throw EOutOfResources(u"Error creating window");
  L.Wnd = wnd;
  FLevels.push_back(std::move(L));
  // Shown without activation so the focused window keeps keyboard focus while keys reach the
  // tracker through the filter.
  SetWindowPos(wnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  UpdateWindow(wnd);
}

// Keeps levels 0..ALevel and destroys the rest.
void TMenuTracker::CloseLevelsAbove(size_t ALevel) {
  while (FLevels.size() > ALevel + 1) {
    HWND w = FLevels.back().Wnd;
    // Popped before destruction, so the WM_DESTROY handler no longer finds the window in FLevels
    // and does not close the whole menu.
    FLevels.pop_back();
    if (IsWindow(w)) DestroyWindow(w);
  }
}

LRESULT TMenuTracker::WndProc(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
  auto screen = [&] {
    TPoint p = PointFromLParam(ALParam);
    ClientToScreen(AWnd, &p);
    return p;
  };
  switch (AMsg) {
    case WM_MOUSEACTIVATE:
      // Clicking a menu window never activates it.
      return MA_NOACTIVATE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(AWnd, &ps);
      for (size_t i = 0; i < FLevels.size(); ++i)
        if (FLevels[i].Wnd == AWnd && dc) Paint(i, dc);
      EndPaint(AWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Paint fills the whole client area itself, so no background erase is done.
      return 1;
    case WM_MOUSEMOVE:
      if (FActive) MouseMove(screen());
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      if (FActive) MouseDown(screen());
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      if (FActive) MouseUp(screen());
      return 0;
    case WM_CAPTURECHANGED:
      // Someone else took the mouse: the menu gives up.
      if (FActive && !FClosing && !OwnsWindow(HWND(ALParam))) Close();
      return 0;
    case WM_CANCELMODE:
      if (FActive) Close();
      return 0;
    case WM_DESTROY:
      // Destroyed from outside (the desktop went away): forget every level.
      if (FActive && !FClosing && OwnsWindow(AWnd)) Close();
      return 0;
    default:
      return DefWindowProcW(AWnd, AMsg, AWParam, ALParam);
  }
}

// Searches from the deepest level down, since submenus lie on top of their parents; a point on a
// border or padding gives index -1.
std::pair<Integer, Integer> TMenuTracker::HitTest(TPoint AScreen) const {
  for (size_t l = FLevels.size(); l-- > 0;) {
    const TLevel& L = FLevels[l];
    if (!L.Bounds.Contains(AScreen)) continue;
    TPoint c{AScreen.X - L.Bounds.Left, AScreen.Y - L.Bounds.Top};
    for (size_t i = 0; i < L.Rects.size(); ++i)
      if (L.Rects[i].Contains(c)) return {Integer(l), Integer(i)};
    return {Integer(l), -1};
  }
  return {-1, -1};
}

void TMenuTracker::SetHot(size_t ALevel, Integer AIndex) {
  TLevel& L = FLevels[ALevel];
  if (L.Hot == AIndex) return;
  L.Hot = AIndex;
  InvalidateRect(L.Wnd, nullptr, true);
}

void TMenuTracker::OpenSubmenu(size_t ALevel, bool ASelectFirst) {
  TLevel& L = FLevels[ALevel];
  if (L.Hot < 0) return;
  TMenuItem* item = L.Items[size_t(L.Hot)];
  // The hot item's submenu is already open: only the optional first-item selection is applied.
  if (FLevels.size() > ALevel + 1 && FLevels[ALevel + 1].Parent == item) {
    if (ASelectFirst && FLevels[ALevel + 1].Hot < 0) MoveHot(ALevel + 1, 1);
    return;
  }
  // Any other submenu open from this level is closed first.
  CloseLevelsAbove(ALevel);
  // Disabled items and items without children open nothing.
  if (!item->Enabled() || item->Count() == 0) return;
  TRect r = L.Rects[size_t(L.Hot)];
  // Places the submenu just right of the item row, its first row level with the hot item.
  TPoint at{L.Bounds.Left + r.Right + kBorder - 1, L.Bounds.Top + r.Top - kBorder};
  OpenLevel(item, at, L.Bounds.Left - 1);
  if (ASelectFirst && FLevels.size() > ALevel + 1) MoveHot(ALevel + 1, 1);
}

// Moves the highlight to the next selectable item in ADelta's direction, wrapping: with 4 items
// and Hot 3, +1 goes to 0; from -1, +1 picks the first and -1 the last. With no selectable item
// nothing changes.
void TMenuTracker::MoveHot(size_t ALevel, Integer ADelta) {
  TLevel& L = FLevels[ALevel];
  Integer n = Integer(L.Items.size());
  if (n == 0) return;
  Integer i = L.Hot;
  for (Integer step = 0; step < n; ++step) {
    i = i < 0 ? (ADelta > 0 ? 0 : n - 1) : (i + ADelta + n) % n;
    if (Selectable(L.Items[size_t(i)])) {
      SetHot(ALevel, i);
      return;
    }
  }
}

void TMenuTracker::MouseMove(TPoint AScreen) {
  auto [level, index] = HitTest(AScreen);
  if (level < 0) {
    // Over a different bar item, the drop-down switches to that item without a click.
    if (FBar) {
      Integer barItem = FBar->ItemAtPos(FBar->ScreenToClient(AScreen));
      if (barItem >= 0 && barItem != FBarIndex) {
        FBar->OpenItem(barItem, false);
        return;
      }
    }
    // Off the menus: the deepest level loses its highlight unless a submenu hangs from it.
    size_t last = FLevels.size() - 1;
    if (FLevels.size() == 1 || last > 0) SetHot(last, -1);
    return;
  }
  // Separators and gaps close deeper levels and clear the highlight.
  if (index < 0 || !Selectable(FLevels[size_t(level)].Items[size_t(index)])) {
    CloseLevelsAbove(size_t(level));
    SetHot(size_t(level), -1);
    return;
  }
  // Hovering opens a submenu at once; other items close deeper levels.
  SetHot(size_t(level), index);
  // Moving to a different item closes a submenu opened by a sibling before the new one opens.
  if (FLevels.size() > size_t(level) + 1 &&
      FLevels[size_t(level) + 1].Parent != FLevels[size_t(level)].Items[size_t(index)])
    CloseLevelsAbove(size_t(level));
  OpenSubmenu(size_t(level), false);
}

void TMenuTracker::MouseDown(TPoint AScreen) {
  auto [level, index] = HitTest(AScreen);
  if (level >= 0) {
    // A press inside a menu only selects; picking waits for the release in MouseUp.
    if (index >= 0 && Selectable(FLevels[size_t(level)].Items[size_t(index)])) {
      SetHot(size_t(level), index);
      OpenSubmenu(size_t(level), false);
    }
    return;
  }
  if (FBar) {
    Integer barItem = FBar->ItemAtPos(FBar->ScreenToClient(AScreen));
    // The bar must be the window under the point, so a bar covered by another window does not
    // react.
    if (barItem >= 0 && FBar->WindowHandle() && WindowFromPoint(AScreen) == FBar->WindowHandle()) {
      // Pressing the open bar item again closes its drop-down.
      if (barItem == FBarIndex)
        Close();
      else
        FBar->OpenItem(barItem, false);
      return;
    }
  }
  // A press anywhere else ends the menu and is used up.
  Close();
}

void TMenuTracker::MouseUp(TPoint AScreen) {
  auto [level, index] = HitTest(AScreen);
  if (level < 0 || index < 0) return;
  TMenuItem* item = FLevels[size_t(level)].Items[size_t(index)];
  // Only enabled leaf items can be picked; releasing over a submenu parent or a disabled item does
  // nothing.
  if (!Selectable(item) || item->Count() > 0 || !item->Enabled()) return;
  Pick(item);
}

void TMenuTracker::Pick(TMenuItem* AItem) {
  // The id is read before Close because Close may run OnClose, which can free the item.
  UINT command = AItem->Command();
  Close();
  // The click runs later from the message loop, after the menu is gone.
  PostMessageW(CommandWindow(), WM_COMMAND, command, 0);
}

// Acts on the deepest level; accelerators are compared after ASCII upper-casing.
void TMenuTracker::Accelerator(WideChar AChar) {
  TLevel& L = FLevels.back();
  size_t level = FLevels.size() - 1;
  std::vector<Integer> matches;
  for (size_t i = 0; i < L.Items.size(); ++i)
    if (Selectable(L.Items[i]) && GetHotkey(L.Items[i]->Caption()) == Upper(AChar)) matches.push_back(Integer(i));
  if (matches.empty()) return;
  if (matches.size() > 1) {
    // Several items share the letter: the next one is highlighted.
    auto next = std::upper_bound(matches.begin(), matches.end(), L.Hot);
    SetHot(level, next == matches.end() ? matches.front() : *next);
    return;
  }
  // A single match acts at once: a submenu opens with its first item selected, an enabled leaf is
  // picked, and a disabled leaf is only highlighted.
  SetHot(level, matches.front());
  TMenuItem* item = L.Items[size_t(matches.front())];
  if (item->Count() > 0)
    OpenSubmenu(level, true);
  else if (item->Enabled())
    Pick(item);
}

void TMenuTracker::SwitchBar(Integer ADelta) {
  if (!FBar) return;
  Integer n = Integer(FBar->BarItems().size());
  if (n == 0) return;
  // Wraps in both directions: with 3 bar items, index 0 and delta -1 gives ((-1 % 3) + 3) % 3 = 2.
  FBar->OpenItem(((FBarIndex + ADelta) % n + n) % n, true);
}

bool TMenuTracker::HandleKey(TMessage& Message) {
  // Returns true when the tracker took the message.
  if (!FActive || FLevels.empty()) return false;
  size_t level = FLevels.size() - 1;
  TLevel& L = FLevels[level];
  switch (Message.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      WORD key = WORD(Message.WParam);
      switch (key) {
        case VK_DOWN:
          MoveHot(level, 1);
          break;
        case VK_UP:
          MoveHot(level, -1);
          break;
        case VK_RIGHT:
          // Right opens the hot item's submenu when it has one and is enabled; otherwise the next
          // bar item's drop-down opens.
          if (L.Hot >= 0 && L.Items[size_t(L.Hot)]->Count() > 0 && L.Items[size_t(L.Hot)]->Enabled())
            OpenSubmenu(level, true);
          else
            SwitchBar(1);
          break;
        case VK_LEFT:
          // Left closes the deepest submenu, or at level 0 moves to the previous bar item.
          if (level > 0)
            CloseLevelsAbove(level - 1);
          else
            SwitchBar(-1);
          break;
        case VK_ESCAPE:
          // Escape backs out one level at a time and closes the menu from level 0.
          if (level > 0)
            CloseLevelsAbove(level - 1);
          else
            Close();
          break;
        case VK_RETURN:
        case VK_SPACE:
          if (L.Hot >= 0) {
            TMenuItem* item = L.Items[size_t(L.Hot)];
            if (item->Count() > 0)
              OpenSubmenu(level, true);
            else if (item->Enabled())
              Pick(item);
          }
          break;
        case VK_MENU:
        // Alt or F10 closes the whole menu.
        case VK_F10:
          Close();
          break;
        default:
          if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) Accelerator(WideChar(key));
          break;
      }
      return true;
    }
    case WM_CHAR:
    case WM_SYSCHAR: {
      // Letters and digits were handled with their key; other characters here.
      WideChar ch = WideChar(Message.WParam);
      bool ascii = (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9');
      // Only characters above space that are not ASCII letters or digits reach Accelerator here;
      // letters and digits were handled with their key-down.
      if (!ascii && ch > u' ') Accelerator(ch);
      return true;
    }
    default:
      return true;  // key releases and the rest are the menu's too
  }
}

// Paints one level on the DC from WM_PAINT: background and frame, separators, highlight, gutter
// image or check mark, caption, short cut and submenu arrow.
void TMenuTracker::Paint(size_t ALevel, HDC DC) {
  TLevel& L = FLevels[ALevel];
  TThemePalette P = MenuPalette();
  TCanvas c;
  c.SetHandle(DC);
  struct TRelease {
    TCanvas& C;
    // Detaches the canvas from the paint DC on every way out, since the DC belongs to BeginPaint.
    ~TRelease() { C.SetHandle(0); }
  } release{c};
  TRect all{0, 0, L.Bounds.Width(), L.Bounds.Height()};
  c.Brush()->SetColor(P.Menu);
  c.FillRect(all);
  c.Brush()->SetColor(P.Border);
  c.FrameRect(all);
  TCustomImageList* images = FMenu ? FMenu->Images() : nullptr;
  for (size_t i = 0; i < L.Items.size(); ++i) {
    TMenuItem* item = L.Items[i];
    TRect r = L.Rects[i];
    if (item->IsLine()) {
      Integer y = r.Top + r.Height() / 2;
      c.Brush()->SetColor(P.Border);
      c.FillRect({r.Left + kGutter, y, r.Right - 4, y + 1});
      continue;
    }
    bool hot = Integer(i) == L.Hot;
    if (hot) {
      c.Brush()->SetColor(P.Selection);
      c.FillRect(r);
    }
    TColor text = !item->Enabled() ? P.DisabledText : hot ? P.SelectionText : P.MenuText;
    // Image or check mark in the gutter.
    Integer gx = r.Left + (kGutter - 16) / 2, gy = r.Top + (r.Height() - 16) / 2;
    bool hasImage = images && item->ImageIndex() >= 0 && item->ImageIndex() < images->Count();
    if (item->Checked()) {
      c.Brush()->SetColor(text);
      if (hasImage) {
        // A checked item with an image gets a frame around the image instead of a mark.
        c.FrameRect({gx - 1, gy - 1, gx + 17, gy + 17});
      } else if (item->RadioItem()) {
        // Two overlapping rectangles form a small rounded dot for a radio item.
        c.FillRect({gx + 5, gy + 6, gx + 11, gy + 10});
        c.FillRect({gx + 6, gy + 5, gx + 10, gy + 11});
      } else {
        // Three steps of two short bars each draw the tick.
        for (Integer k = 0; k < 3; ++k) {
          c.FillRect({gx + 4 + k, gy + 7 + k, gx + 5 + k, gy + 10 + k});
          c.FillRect({gx + 7 + k, gy + 9 - k * 2 + 0, gx + 8 + k, gy + 12 - k * 2});
        }
      }
    }
    if (hasImage) images->Draw(&c, gx, gy, item->ImageIndex(), item->Enabled());
    TRect tr{r.Left + kGutter + 6, r.Top, r.Right - kArrowWidth, r.Bottom};
    // The caption keeps its "&" markers; DrawTextW's prefix processing underlines the hotkey
    // letter.
    MenuText(c, item->Caption(), tr, DT_LEFT, text);
    // Right-aligned in the same rectangle; DT_NOPREFIX keeps an "&" in key text literal.
    if (item->ShortCut() != scNone) MenuText(c, ShortCutToText(item->ShortCut()), tr, DT_RIGHT | DT_NOPREFIX, text);
    if (item->Count() > 0) {
      // A small right-pointing triangle.
      c.Brush()->SetColor(text);
      Integer ax = r.Right - kArrowWidth + 6, ay = r.Top + r.Height() / 2;
      // Four one-pixel columns of heights 7, 5, 3 and 1 form the triangle.
      for (Integer k = 0; k < 4; ++k) c.FillRect({ax + k, ay - 3 + k, ax + k + 1, ay + 4 - k});
    }
  }
}

// ===========================================================================
// TMenuItem

KESTRANE_PUBLISH(TMenuItem, Prop(u"Caption", &TMenuItem::Caption, &TMenuItem::SetCaption),
                 Prop(u"Checked", &TMenuItem::Checked, &TMenuItem::SetChecked).Default(false),
                 Prop(u"Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled).Default(true),
                 Prop(u"GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex).Default(0),
                 Prop(u"ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex).Default(-1),
                 Prop(u"RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem).Default(false),
                 Prop(u"ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut).Default(0),
                 Prop(u"Tag", &TComponent::Tag, &TComponent::SetTag).Default(0),
                 Prop(u"Visible", &TMenuItem::Visible, &TMenuItem::SetVisible).Default(true),
                 Prop(u"OnClick", &TMenuItem::OnClick, &TMenuItem::SetOnClick))
KESTRANE_REGISTER_CLASS(TMenuItem)

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), FCommand(gNextCommand++) { Commands()[FCommand] = this; }

// Marks itself destroying so Changed calls stop, closes a menu showing it, unregisters its id,
// detaches from its parent and frees its children.
TMenuItem::~TMenuItem() {
  Destroying();
  TMenuTracker& t = TMenuTracker::Instance();
  if (t.Active() && t.Shows(this)) t.Close();
  Commands().erase(FCommand);
  if (FParent) FParent->Remove(this);
  while (!FItems.empty()) {
    TMenuItem* item = FItems.back();
    FItems.pop_back();
    // Cleared first so the child's destructor does not try to remove itself from this item's list.
    item->FParent = nullptr;
    item->Free();
  }
}

void TMenuItem::SetCaption(const UnicodeString& AValue) {
  if (AValue == FCaption) return;
  bool wasLine = IsLine();
  FCaption = AValue;
  // An item turning into a separator or back changes the layout, so an open menu showing it
  // closes.
  if (wasLine != IsLine()) StructureChanged();
  Changed();
}

void TMenuItem::SetChecked(bool AValue) {
  if (AValue == FChecked) return;
  FChecked = AValue;
  // Checking a radio item unchecks the checked radio siblings with the same group index;
  // unchecking leaves the others alone.
  if (AValue && FRadioItem && FParent)
    for (TMenuItem* other : FParent->FItems)
      if (other != this && other->FRadioItem && other->FGroupIndex == FGroupIndex && other->FChecked) {
        other->FChecked = false;
        other->Changed();
      }
  Changed();
}

void TMenuItem::SetRadioItem(bool AValue) {
  if (AValue == FRadioItem) return;
  FRadioItem = AValue;
  Changed();
}

// Fires no Changed and leaves already checked items as they are.
void TMenuItem::SetGroupIndex(Byte AValue) { FGroupIndex = AValue; }

void TMenuItem::SetEnabled(bool AValue) {
  if (AValue == FEnabled) return;
  FEnabled = AValue;
  Changed();
}

void TMenuItem::SetVisible(bool AValue) {
  if (AValue == FVisible) return;
  FVisible = AValue;
  // Visibility changes which rows exist, so an open menu showing this item closes.
  StructureChanged();
  Changed();
}

void TMenuItem::SetImageIndex(TImageIndex AValue) {
  if (AValue == FImageIndex) return;
  FImageIndex = AValue;
  Changed();
}

void TMenuItem::SetShortCut(TShortCut AValue) {
  if (AValue == FShortCut) return;
  FShortCut = AValue;
  Changed();
}

TMenuItem* TMenuItem::Items(Integer AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) throw EMenuError(u"Menu index out of range");
  return FItems[size_t(AIndex)];
}

Integer TMenuItem::IndexOf(const TMenuItem* AItem) const {
  auto it = std::find(FItems.begin(), FItems.end(), AItem);
  return it == FItems.end() ? -1 : Integer(it - FItems.begin());
}

void TMenuItem::Add(TMenuItem* AItem) { Insert(Count(), AItem); }

void TMenuItem::Insert(Integer AIndex, TMenuItem* AItem) {
  if (!AItem) return;
  // An item already in a tree or serving as a menu's root cannot be inserted again.
  if (AItem->FParent || AItem->FMenu) throw EMenuError(u"Menu inserted twice");
  if (AIndex < 0 || AIndex > Count()) throw EMenuError(u"Menu index out of range");
  // Walks up from this item: inserting an item into its own subtree would form a cycle.
  for (const TMenuItem* p = this; p; p = p->FParent)
    if (p == AItem) throw EMenuError(u"Menu inserted twice");
  FItems.insert(FItems.begin() + AIndex, AItem);
  AItem->FParent = this;
  StructureChanged();
  Changed();
}

void TMenuItem::Delete(Integer AIndex) {
  TMenuItem* item = Items(AIndex);
  // Called before the erase so Shows still finds the item and an open menu showing it closes.
  StructureChanged();
  FItems.erase(FItems.begin() + AIndex);
  // The removed item is detached, not freed; the caller owns it now.
  item->FParent = nullptr;
  Changed();
}

void TMenuItem::Remove(TMenuItem* AItem) {
  Integer i = IndexOf(AItem);
  if (i < 0) throw EMenuError(u"Sub-menu is not in menu");
  Delete(i);
}

void TMenuItem::Clear() {
  if (FItems.empty()) return;
  StructureChanged();
  // Unlike Delete, the children are freed.
  while (!FItems.empty()) {
    TMenuItem* item = FItems.back();
    FItems.pop_back();
    item->FParent = nullptr;
    item->Free();
  }
  Changed();
}

TMenuItem* TMenuItem::Find(const UnicodeString& AText) const {
  UnicodeString want = StripHotkey(AText);
  for (TMenuItem* item : FItems)
    if (SameText16(StripHotkey(item->FCaption), want)) return item;
  return nullptr;
}

TMenu* TMenuItem::GetParentMenu() const {
  // Only a TMenu's root item has FMenu set, so a detached subtree gives null.
  const TMenuItem* p = this;
  while (p->FParent) p = p->FParent;
  return p->FMenu;
}

void TMenuItem::Click() {
  if (!FEnabled || !FOnClick) return;
  // A copy: the handler may free the item (and the event with it).
  TNotifyEvent handler = FOnClick;
  handler(this);
}

// Forwards any item change to the owning menu, which repaints an open menu or its bars.
void TMenuItem::Changed() {
  if (FComponentState.Contains(csDestroying)) return;
  if (TMenu* menu = GetParentMenu()) menu->MenuChanged();
}

void TMenuItem::StructureChanged() {
  TMenuTracker& t = TMenuTracker::Instance();
  if (t.Active() && t.Shows(this)) t.Close();
}

// ===========================================================================
// TMenu

KESTRANE_PUBLISH(TMenu, Prop(u"Images", &TMenu::Images, &TMenu::SetImages))

TMenu::TMenu(TComponent* AOwner)
    : TComponent(AOwner), FItems(new TMenuItem(nullptr)), FImageLink(std::make_unique<TChangeLink>()) {
  // Marks the root as this menu's, which is how GetParentMenu finds the menu from any item.
  FItems->FMenu = this;
  // A change in the image list repaints open menus of this one.
  FImageLink->SetOnChange([this](TObject*) { MenuChanged(); });
}

TMenu::~TMenu() {
  TMenuTracker& t = TMenuTracker::Instance();
  if (t.Active() && t.Menu() == this) t.Close();
  // Unregisters the image link before it is freed along with the menu.
  SetImages(nullptr);
  // Cleared before freeing so the root's teardown does not reach this menu.
  FItems->FMenu = nullptr;
  FItems->Free();
}

void TMenu::SetImages(TCustomImageList* AValue) {
  if (AValue == FImages) return;
  if (FImages) {
    FImages->UnRegisterChanges(FImageLink.get());
  }
  FImages = AValue;
  if (AValue) {
    AValue->RegisterChanges(FImageLink.get());
    // Asks to be told when the list is freed, so Notification can drop the pointer.
    AValue->FreeNotification(this);
  }
  MenuChanged();
}

void TMenu::Notification(TComponent* AComponent, TOperation AOperation) {
  TComponent::Notification(AComponent, AOperation);
  if (AOperation == opRemove && AComponent == FImages) {
    FImages = nullptr;
    MenuChanged();
  }
}

void TMenu::MenuChanged() {
  TMenuTracker& t = TMenuTracker::Instance();
  // Only the menu currently open is repainted.
  if (t.Active() && t.Menu() == this) t.Repaint();
}

// Depth-first search in child order, including hidden and disabled items; the first match wins.
TMenuItem* TMenu::FindShortCut(TShortCut AShortCut) const {
  if (AShortCut == scNone) return nullptr;
  std::function<TMenuItem*(TMenuItem*)> find = [&](TMenuItem* AParent) -> TMenuItem* {
    for (Integer i = 0; i < AParent->Count(); ++i) {
      TMenuItem* item = AParent->Items(i);
      if (item->ShortCut() == AShortCut) return item;
      if (TMenuItem* sub = find(item)) return sub;
    }
    return nullptr;
  };
  return find(FItems);
}

bool TMenu::DispatchShortCut(TShortCut AShortCut) {
  TMenuItem* item = FindShortCut(AShortCut);
  if (!item) return false;
  // The item and every ancestor up to the root must be enabled; visibility is not checked.
  for (TMenuItem* p = item; p && p != FItems; p = p->Parent())
    if (!p->Enabled()) return false;
  item->Click();
  return true;
}

bool TMenu::IsShortCut(TWMKey& Message) { return DispatchShortCut(ShortCutFromMessage(Message)); }

namespace {

// Tries, in order, the popup menus of the control and its parents, then the form's menu short
// cuts, then Alt+letter and F10 on showing menu bars.
bool DispatchMenuKey(TControl* AControl, TMenu* AFormMenu, TMessage& Message) {
  // An open menu has the keys to itself.
  if (TMenuTracker::Instance().Active()) return false;
  if (Message.Msg != WM_KEYDOWN && Message.Msg != WM_SYSKEYDOWN) return false;
  TWMKey key = TWMKey::From(Message);
  TShortCut sc = ShortCutFromMessage(key);
  if (sc == scNone) return false;
  for (TControl* c = AControl; c; c = c->Parent())
    if (TPopupMenu* menu = c->PopupMenu(); menu && menu->IsShortCut(key)) return true;
  if (!AFormMenu) return false;
  if (AFormMenu->IsShortCut(key)) return true;
  // Alt+letter opens the bar item with that accelerator, F10 the first one.
  if (auto* main = dynamic_cast<TMainMenu*>(AFormMenu))
    for (TMenuBar* bar : main->Bars()) {
      if (!bar->Showing()) continue;
      // Bare modifiers and combinations with Ctrl or Shift are skipped.
      if ((sc & ~scAlt) == 0 || (sc & (scCtrl | scShift))) continue;
      WORD vk = WORD(sc & 0xFF);
      if ((sc & scAlt) && bar->IsAccelKey(vk)) return true;
      // F10 alone opens the first bar item with its first entry selected.
      if (sc == VK_F10 && !bar->BarItems().empty()) {
        bar->OpenItem(0, true);
        return true;
      }
    }
  return false;
}

}  // namespace

bool IsMenuKey(TControl* AControl, TMenu* AFormMenu, TMessage& Message) {
  // A consumed key also swallows the character that follows it.
  if (!DispatchMenuKey(AControl, AFormMenu, Message)) return false;
  KeyUsedUp();
  return true;
}

// ===========================================================================
// TMainMenu

KESTRANE_REGISTER_CLASS(TMainMenu)

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}

TMainMenu::~TMainMenu() {
  // Copied because SetMenu(nullptr) removes the bar from FBars while iterating.
  std::vector<TMenuBar*> bars = FBars;
  for (TMenuBar* bar : bars) bar->SetMenu(nullptr);
}

void TMainMenu::MenuChanged() {
  TMenu::MenuChanged();
  // Bars redraw since captions, enabling and visibility show on them.
  for (TMenuBar* bar : FBars) bar->Invalidate();
}

// ===========================================================================
// TPopupMenu

KESTRANE_PUBLISH(TPopupMenu, Prop(u"AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup).Default(true),
                 Prop(u"OnPopup", &TPopupMenu::OnPopup, &TPopupMenu::SetOnPopup))
KESTRANE_REGISTER_CLASS(TPopupMenu)

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

TPopupMenu::~TPopupMenu() { SetPopupComponent(nullptr); }

void TPopupMenu::SetPopupComponent(TComponent* AValue) {
  if (AValue == FPopupComponent) return;
  FPopupComponent = AValue;
  if (AValue) AValue->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation AOperation) {
  TMenu::Notification(AComponent, AOperation);
  if (AOperation == opRemove && AComponent == FPopupComponent) FPopupComponent = nullptr;
}

void TPopupMenu::DoPopup(TObject* Sender) {
  if (FOnPopup) FOnPopup(Sender);
}

void TPopupMenu::Popup(Integer X, Integer Y) {
  // Any open menu closes before OnPopup runs, so the handler may change items before the new menu
  // lays them out.
  CloseMenus();
  FPopupPoint = {X, Y};
  DoPopup(this);
  TMenuTracker::Instance().Open(this, Items(), {X, Y}, nullptr, -1, false);
}

namespace {

// Every menu bar, for FormMainMenu.
std::vector<TMenuBar*>& AllBars() {
  static std::vector<TMenuBar*> bars;
  return bars;
}

const TControl* TopParent(const TControl* AControl) {
  while (AControl->Parent()) AControl = AControl->Parent();
  return AControl;
}

}  // namespace

// Returns the menu of the first bar that has one and shares the control's top-level parent.
TMainMenu* FormMainMenu(TControl* AControl) {
  if (!AControl) return nullptr;
  const TControl* top = TopParent(AControl);
  for (TMenuBar* bar : AllBars())
    if (bar->Menu() && TopParent(bar) == top) return bar->Menu();
  return nullptr;
}

// ===========================================================================
// The menus' part in every control, registered while the program starts

namespace {

bool ControlShortCut(TWinControl* AControl, TMessage& Message) {
  return IsMenuKey(AControl, FormMainMenu(AControl), Message);
}

bool ControlContextPopup(TPopupMenu* AMenu, TControl* AControl, TPoint AScreenPos) {
  if (!AMenu->AutoPopup()) return false;
  AMenu->SetPopupComponent(AControl);
  // (-1, -1) is the position a keyboard-invoked context menu reports; the menu then opens at the
  // control's top-left corner.
  if (AScreenPos.X == -1 && AScreenPos.Y == -1) AScreenPos = AControl->ClientToScreen({0, 0});
  AMenu->Popup(AScreenPos.X, AScreenPos.Y);
  return true;
}

// The key filter is cheap while no menu is open, and must outlive a menu
// (the character of a key a menu used up comes after it closed).
[[maybe_unused]] const bool kMenuHooksRegistered = [] {
  // Runs during static initialization and fills the control layer's menu hooks with this file's
  // functions.
  TMenuHooks& h = MenuHooks();
  h.Component = [](TPopupMenu* AMenu) -> TComponent* { return AMenu; };
  h.KeyFilter = &MenuKeyFilterProc;
  h.ShortCut = &ControlShortCut;
  h.ContextPopup = &ControlContextPopup;
  return true;
}();

}  // namespace

TMenu* ActiveMenu() {
  TMenuTracker& t = TMenuTracker::Instance();
  return t.Active() ? t.Menu() : nullptr;
}

void CloseMenus() { TMenuTracker::Instance().Close(); }

TRect MenuItemScreenRect(const TMenuItem* AItem) {
  TMenuTracker& t = TMenuTracker::Instance();
  return t.Active() ? t.ItemScreenRect(AItem) : TRect{};
}

bool IsMenuWindow(HWND AWnd) {
  TMenuTracker& t = TMenuTracker::Instance();
  return t.Active() && t.OwnsWindow(AWnd);
}

// ===========================================================================
// TMenuBar

KESTRANE_MESSAGE_HANDLERS(TMenuBar, MsgHandler(CM_MOUSELEAVE, &TMenuBar::CMMouseLeave),
                          MsgHandler(WM_MOUSELEAVE, &TMenuBar::WMMouseLeave))

TMenuBar::TMenuBar(TComponent* AOwner) : TCustomControl(AOwner) {
  // No mouse capture on press: the drop-down's level 0 window takes the capture when it opens.
  FControlStyle.Exclude(csCaptureMouse);
  FControlStyle.Exclude(csDoubleClicks);
  FControlStyle.Include(csOpaque);
  SetAlign(alTop);
  // Same height as a menu row.
  SetHeight(BarHeight());
  // Listed in AllBars so FormMainMenu can find it.
  AllBars().push_back(this);
}

TMenuBar::~TMenuBar() {
  TMenuTracker& t = TMenuTracker::Instance();
  if (t.Active() && t.Bar() == this) t.Close();
  SetMenu(nullptr);
  // Removed from AllBars so FormMainMenu never returns a freed bar.
  AllBars().erase(std::remove(AllBars().begin(), AllBars().end(), this), AllBars().end());
}

// Moves the bar between main menus, closing its drop-down and keeping each menu's FBars in step.
void TMenuBar::SetMenu(TMainMenu* AValue) {
  if (AValue == FMenu) return;
  TMenuTracker& t = TMenuTracker::Instance();
  if (t.Active() && t.Bar() == this) t.Close();
  if (FMenu) {
    auto& bars = FMenu->FBars;
    bars.erase(std::remove(bars.begin(), bars.end(), this), bars.end());
  }
  FMenu = AValue;
  FHot = -1;
  if (AValue) {
    AValue->FBars.push_back(this);
    AValue->FreeNotification(this);
  }
  SetHeight(BarHeight());
  Invalidate();
}

void TMenuBar::Notification(TComponent* AComponent, TOperation AOperation) {
  TCustomControl::Notification(AComponent, AOperation);
  // The main menu is being freed: the bar drops its entry and its pointer.
  if (AOperation == opRemove && AComponent == FMenu) {
    auto& bars = FMenu->FBars;
    bars.erase(std::remove(bars.begin(), bars.end(), this), bars.end());
    FMenu = nullptr;
    FHot = -1;
    Invalidate();
  }
}

Integer TMenuBar::BarHeight() {
  TMeasure m;
  return ItemHeight(&m.Canvas);
}

// Visible, non-separator root items, in order; indexes used by the bar and the tracker refer to
// this list.
std::vector<TMenuItem*> TMenuBar::BarItems() const {
  std::vector<TMenuItem*> r;
  if (!FMenu) return r;
  TMenuItem* root = FMenu->Items();
  for (Integer i = 0; i < root->Count(); ++i)
    if (root->Items(i)->Visible() && !root->Items(i)->IsLine()) r.push_back(root->Items(i));
  return r;
}

std::vector<TRect> TMenuBar::Layout() {
  std::vector<TRect> r;
  TMeasure m;
  Integer x = 2;
  for (TMenuItem* item : BarItems()) {
    // Each item is its caption's width plus 14 pixels, laid out from x = 2 at full bar height.
    Integer w = m.Canvas.TextWidth(StripHotkey(item->Caption())) + 14;
    r.push_back({x, 0, x + w, Height()});
    x += w;
  }
  return r;
}

TRect TMenuBar::ItemRect(Integer AIndex) {
  std::vector<TRect> r = Layout();
  // Out-of-range indexes give an empty rectangle.
  return AIndex >= 0 && AIndex < Integer(r.size()) ? r[size_t(AIndex)] : TRect{};
}

Integer TMenuBar::ItemAtPos(const TPoint& APos) {
  std::vector<TRect> r = Layout();
  for (size_t i = 0; i < r.size(); ++i)
    if (r[i].Contains(APos)) return Integer(i);
  return -1;
}

Integer TMenuBar::OpenIndex() const {
  TMenuTracker& t = TMenuTracker::Instance();
  return t.Active() && t.Bar() == this ? t.BarIndex() : -1;
}

void TMenuBar::OpenItem(Integer AIndex, bool AByKey) {
  std::vector<TMenuItem*> items = BarItems();
  if (AIndex < 0 || AIndex >= Integer(items.size())) return;
  TMenuItem* item = items[size_t(AIndex)];
  if (!item->Enabled()) return;
  // A bar item without children is a command: it is posted at once like a picked item.
  if (item->Count() == 0) {
    CloseMenus();
    PostMessageW(CommandWindow(), WM_COMMAND, item->Command(), 0);
    return;
  }
  TRect r = ItemRect(AIndex);
  // The drop-down hangs from the item's bottom-left corner.
  TPoint at = ClientToScreen({r.Left, r.Bottom});
  TMenuTracker::Instance().Open(FMenu, item, at, this, AIndex, AByKey);
  Invalidate();
}

bool TMenuBar::IsAccelKey(WORD AKey) {
  std::vector<TMenuItem*> items = BarItems();
  for (size_t i = 0; i < items.size(); ++i)
    if (GetHotkey(items[i]->Caption()) == WideChar(Upper(char16_t(AKey)))) {
      OpenItem(Integer(i), true);
      return true;
    }
  return false;
}

void TMenuBar::SetHot(Integer AIndex) {
  if (AIndex == FHot) return;
  FHot = AIndex;
  Invalidate();
}

void TMenuBar::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != TMouseButton::mbLeft) return;
  Integer i = ItemAtPos({X, Y});
  if (i >= 0) OpenItem(i, false);
}

void TMenuBar::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  // Asks for WM_MOUSELEAVE once per stay; FTracking stays set until the leave arrives.
  if (!FTracking && WindowHandle()) {
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = WindowHandle();
    FTracking = TrackMouseEvent(&tme);
  }
  SetHot(ItemAtPos({X, Y}));
}

void TMenuBar::CMMouseLeave(TMessage&) { SetHot(-1); }

void TMenuBar::WMMouseLeave(TMessage& Message) {
  FTracking = false;
  SetHot(-1);
  Inherited(TMenuBar::StaticClass(), Message);
}

void TMenuBar::Paint() {
  TThemePalette P = MenuPalette();
  TCanvas* c = Canvas();
  c->Brush()->SetColor(P.Menu);
  c->FillRect(ClientRect());
  std::vector<TMenuItem*> items = BarItems();
  std::vector<TRect> rects = Layout();
  Integer open = OpenIndex();
  for (size_t i = 0; i < items.size(); ++i) {
    TRect r = rects[i];
    bool isOpen = Integer(i) == open, hot = Integer(i) == FHot;
    TColor text = !items[i]->Enabled() ? P.DisabledText : isOpen ? P.SelectionText : P.MenuText;
    // The open item shows in the selection colour, a hovered one in the hot colour.
    if (isOpen || hot) {
      c->Brush()->SetColor(isOpen ? P.Selection : P.Hot);
      c->FillRect(r);
    }
    MenuText(*c, items[i]->Caption(), r, DT_CENTER, text);
  }
}

}  // namespace kestrane

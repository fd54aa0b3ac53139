#pragma once
// Menus: menu items in a tree, the main menu shown as a bar in a form, popup
// menus, and short cuts.
//
// Open menus are top-most popup windows on the desktop that never take the
// activation. While one is open it holds the mouse capture (a press outside
// every menu window closes them all and is eaten) and sees the keys of every
// control first (arrows, Enter, Esc, accelerator letters). A picked item's
// Click runs after the menus have closed, from a posted message, so a
// handler may free the menu.
//
// Hosting a main menu in a form: the form makes a TMenuBar, gives it the menu
// (SetMenu) and places it as a strip at the top of its window (e.g. alTop, or
// by reserving the strip in AdjustClientRect and positioning it itself); the
// bar paints the items in the theme's menu colours and opens the drop-downs.
//
// Short cuts: a windowed control's key-down goes through IsMenuKey (below)
// before anything else sees it: the popup menus of the control and its
// parents, then the main menu of a menu bar in the same form, then the bar's
// Alt+letter accelerators and F10.

#include <functional>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/vcl/ImgList.h"

namespace kestrane {

// --- Short cuts: a virtual key in the low byte plus modifier bits ---------------

using TShortCut = uint16_t;
constexpr TShortCut scNone = 0;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

// A key message as short-cut handling reads it.
struct TWMKey {
  UINT Msg = 0;
  WORD CharCode = 0;   // the virtual key
  LPARAM KeyData = 0;  // bit 29: Alt down
  LRESULT Result = 0;
  static TWMKey From(const TMessage& AMessage);
};

TShortCut ShortCut(WORD AKey, TShiftState AShift);
void ShortCutToKey(TShortCut AShortCut, WORD& AKey, TShiftState& AShift);
// "Ctrl+N", "Shift+Ctrl+N", "F4", "Alt+Enter"; empty for scNone or an
// unnamed key.
UnicodeString ShortCutToText(TShortCut AShortCut);
// Modifiers ("Shift+", "Ctrl+", "Alt+", any order, any case) and one key
// name as ShortCutToText writes them; scNone for anything else.
TShortCut TextToShortCut(const UnicodeString& AText);
// The short cut of a key message: its key with the modifiers now down.
TShortCut ShortCutFromMessage(const TWMKey& AMessage);

// The caption without "&" marks ("&&" stays one "&").
UnicodeString StripHotkey(const UnicodeString& AText);
// The accelerator character of a caption (the one after a single "&"), upper
// case; 0 when there is none.
WideChar GetHotkey(const UnicodeString& AText);

KESTRANE_EXCEPTION(EMenuError, Exception)

class TMenu;
class TMenuBar;

// ---------------------------------------------------------------------------
// TMenuItem: one entry; its own items make a submenu. A caption of "-" is a
// separator.

class TMenuItem : public TComponent {
  KESTRANE_CLASS(TMenuItem, TComponent)

 public:
  explicit TMenuItem(TComponent* AOwner);
  // Leaves its parent and frees its items.
  ~TMenuItem() override;

  const UnicodeString& Caption() const { return FCaption; }
  void SetCaption(const UnicodeString& AValue);
  bool Checked() const { return FChecked; }
  // Checking a radio item unchecks the other radio items of its group.
  void SetChecked(bool AValue);
  bool RadioItem() const { return FRadioItem; }
  void SetRadioItem(bool AValue);
  Byte GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(Byte AValue);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool AValue);
  bool Visible() const { return FVisible; }
  void SetVisible(bool AValue);
  TImageIndex ImageIndex() const { return FImageIndex; }
  void SetImageIndex(TImageIndex AValue);
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut AValue);
  bool IsLine() const { return FCaption == u"-"; }

  // --- The submenu
  Integer Count() const { return Integer(FItems.size()); }
  // EMenuError "Menu index out of range" outside 0..Count-1.
  TMenuItem* Items(Integer AIndex) const;
  TMenuItem* Parent() const { return FParent; }
  Integer IndexOf(const TMenuItem* AItem) const;
  Integer MenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }
  // Appends / inserts an item that has no parent yet (EMenuError "Menu
  // inserted twice" otherwise; "Menu index out of range" for an index outside
  // 0..Count); an item cannot go into itself or its own submenu.
  void Add(TMenuItem* AItem);
  void Insert(Integer AIndex, TMenuItem* AItem);
  // Takes the item out without freeing it.
  void Delete(Integer AIndex);
  void Remove(TMenuItem* AItem);
  // Frees every item of the submenu.
  void Clear();
  // The first item whose caption without "&" equals AText (ignoring case).
  TMenuItem* Find(const UnicodeString& AText) const;
  // The menu this item belongs to, nil when it is in none.
  TMenu* GetParentMenu() const;
  // The id a picked item is found by (unique in the process).
  UINT Command() const { return FCommand; }

  // A description keeps an item inside its parent item or menu (FormLoading.cpp).
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* AParent) override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

  // Runs OnClick when the item is enabled.
  virtual void Click();
  const TNotifyEvent& OnClick() const { return FOnClick; }
  void SetOnClick(TNotifyEvent AValue) { FOnClick = std::move(AValue); }

 protected:
  // A property that shows changed: open menus and bars repaint.
  void Changed();
  // The submenu changed: an open menu showing it closes.
  void StructureChanged();

 private:
  friend class TMenu;
  UnicodeString FCaption;
  bool FChecked = false, FRadioItem = false, FEnabled = true, FVisible = true;
  Byte FGroupIndex = 0;
  TImageIndex FImageIndex = -1;
  TShortCut FShortCut = scNone;
  TMenuItem* FParent = nullptr;
  TMenu* FMenu = nullptr;  // set on a menu's root item
  std::vector<TMenuItem*> FItems;
  UINT FCommand = 0;
  TNotifyEvent FOnClick;
};

// ---------------------------------------------------------------------------
// TMenu: a root item whose items are the menu's entries.

class TMenu : public TComponent {
  KESTRANE_CLASS(TMenu, TComponent)

 public:
  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;

  TMenuItem* Items() const { return FItems; }
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* AValue);

  // Runs the item whose short cut the key message gives, when it and its
  // parents are enabled; true when one ran (the key is then used up).
  bool IsShortCut(TWMKey& Message);
  // The same for a short cut value.
  bool DispatchShortCut(TShortCut AShortCut);
  // The first item (depth first) with that short cut, nil when none.
  TMenuItem* FindShortCut(TShortCut AShortCut) const;
  // The items, for descriptions (FormLoading.cpp).
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

 protected:
  void Notification(TComponent* AComponent, TOperation AOperation) override;
  // An item of this menu changed how it looks.
  virtual void MenuChanged();

 private:
  friend class TMenuItem;
  TMenuItem* FItems;
  TCustomImageList* FImages = nullptr;
  std::unique_ptr<TChangeLink> FImageLink;
};

// The menu of a form, shown by a TMenuBar.
class TMainMenu : public TMenu {
  KESTRANE_CLASS(TMainMenu, TMenu)

 public:
  explicit TMainMenu(TComponent* AOwner);
  ~TMainMenu() override;
  // The bars that show this menu.
  const std::vector<TMenuBar*>& Bars() const { return FBars; }

 protected:
  void MenuChanged() override;

 private:
  friend class TMenuBar;
  std::vector<TMenuBar*> FBars;
};

using TPopupMenuEvent = TNotifyEvent;

class TPopupMenu : public TMenu {
  KESTRANE_CLASS(TPopupMenu, TMenu)

 public:
  explicit TPopupMenu(TComponent* AOwner);
  ~TPopupMenu() override;

  // Runs OnPopup, then opens the menu with its top-left corner at the screen
  // point (moved inside the monitor's work area). Returns at once: the menu
  // stays open until an item is picked or it is dismissed. Another open
  // menu closes first. A menu without visible items shows nothing.
  virtual void Popup(Integer X, Integer Y);
  // The control whose context request opened the menu (set by the caller).
  TComponent* PopupComponent() const { return FPopupComponent; }
  void SetPopupComponent(TComponent* AValue);
  // Whether a control's context request opens it (default True).
  bool AutoPopup() const { return FAutoPopup; }
  void SetAutoPopup(bool AValue) { FAutoPopup = AValue; }
  // The screen point of the last Popup.
  TPoint PopupPoint() const { return FPopupPoint; }

  const TNotifyEvent& OnPopup() const { return FOnPopup; }
  void SetOnPopup(TNotifyEvent AValue) { FOnPopup = std::move(AValue); }
  // After the menu closed (before a picked item's Click).
  const TNotifyEvent& OnClose() const { return FOnClose; }
  void SetOnClose(TNotifyEvent AValue) { FOnClose = std::move(AValue); }

 protected:
  virtual void DoPopup(TObject* Sender);
  void Notification(TComponent* AComponent, TOperation AOperation) override;

 private:
  friend class TMenuTracker;
  TComponent* FPopupComponent = nullptr;
  bool FAutoPopup = true;
  TPoint FPopupPoint;
  TNotifyEvent FOnPopup, FOnClose;
};

// Short-cut dispatch for a key message (WM_KEYDOWN / WM_SYSKEYDOWN) that
// reached AControl: the popup menus of AControl and its parents, then
// AFormMenu (the form's main menu, may be nil); then Alt+letter and F10 open
// a showing menu bar of AFormMenu by key. True when the key was used. Forms
// call this before the control and the form's key preview see the key.
bool IsMenuKey(TControl* AControl, TMenu* AFormMenu, TMessage& Message);

// The main menu of a menu bar inside AControl's top-level parent (the form),
// nil when there is none. Windowed controls dispatch their key-down messages
// through IsMenuKey with it, so a form with a menu bar gets its short cuts
// without further wiring.
TMainMenu* FormMainMenu(TControl* AControl);

// The menu whose windows are open now (a popup menu, or a main menu with a
// bar's drop-down), nil when none.
TMenu* ActiveMenu();
// Closes every open menu window.
void CloseMenus();
// Whether the screen window belongs to an open menu.
bool IsMenuWindow(HWND AWnd);
// Screen rectangle of an item in an open menu window; empty when the item is
// not showing.
TRect MenuItemScreenRect(const TMenuItem* AItem);

// ---------------------------------------------------------------------------
// TMenuBar: the strip that shows a main menu in a form. A click on a bar item
// opens its drop-down below it (or runs an item without a submenu); moving
// over the bar while a drop-down is open switches to the item under the
// mouse; Left and Right walk the bar.

class TMenuBar : public TCustomControl {
  KESTRANE_CLASS(TMenuBar, TCustomControl)
  KESTRANE_MESSAGE_MAP()

 public:
  explicit TMenuBar(TComponent* AOwner);
  ~TMenuBar() override;

  TMainMenu* Menu() const { return FMenu; }
  void SetMenu(TMainMenu* AValue);
  // The height the bar wants (one row of items); the bar takes it on SetMenu.
  Integer BarHeight();
  // The visible top-level items, left to right.
  std::vector<TMenuItem*> BarItems() const;
  // Client rectangle of bar item AIndex (an index into BarItems).
  TRect ItemRect(Integer AIndex);
  // The bar item at a client point, -1 when none.
  Integer ItemAtPos(const TPoint& APos);
  // Opens the drop-down of bar item AIndex (selecting its first item when
  // opened by key); an item without a submenu is clicked instead.
  void OpenItem(Integer AIndex, bool AByKey);
  // Alt+letter: the bar item with that accelerator opens by key; true when
  // one did.
  bool IsAccelKey(WORD AKey);
  // The bar item shown as open (its drop-down is showing), -1 when none.
  Integer OpenIndex() const;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void Notification(TComponent* AComponent, TOperation AOperation) override;
  void CMMouseLeave(TMessage& Message);
  void WMMouseLeave(TMessage& Message);

 private:
  friend class TMenuTracker;
  void SetHot(Integer AIndex);
  std::vector<TRect> Layout();

  TMainMenu* FMenu = nullptr;
  Integer FHot = -1;
  bool FTracking = false;
};

}  // namespace kestrane

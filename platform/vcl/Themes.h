#pragma once
// Look and feel: named themes and the style manager that switches between
// them. "Windows" is the plain look, answered from the system colours; the
// other themes are custom styles with their own colour tables. Code that
// paints asks StyleServices() for the active theme's colours.
//
// The system colour table (GetSysColor) is never changed by a theme: a custom
// theme answers ordinary control colours through GetSystemColor instead, so a
// control paints clBtnFace as StyleServices()->GetSystemColor(clBtnFace), and
// everything that does not ask keeps the plain look. This keeps "Windows"
// exactly the system look, whatever theme ran before.

#include <functional>
#include <memory>
#include <vector>

#include "platform/gfx/Graphics.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/ThemeData.h"
#include "platform/win/WinTypes.h"

namespace kestrane {

// The part enumeration of an element, and how many parts it has.
PTypeInfo ThemedPartTypeInfo(TThemedElement AElement);
Integer ThemedPartCount(TThemedElement AElement);

// One part of one element.
struct TThemedElementDetails {
  TThemedElement Element = teButton;
  Integer Part = 0;
};

// The colours of one theme, a palette from which every style colour, font
// colour, element colour and system colour of the theme follows.
struct TThemePalette {
  TColor Window = 0;   // form background (scWindow)
  TColor Panel = 0;    // panels and tool areas
  TColor Content = 0;  // edits, lists, trees, grids
  TColor Text = 0;     // text on any of the above
  TColor Face = 0;     // buttons, headers, tabs
  TColor FaceText = 0;
  TColor Hot = 0;       // face under the mouse
  TColor Pressed = 0;   // face while pushed
  TColor Disabled = 0;  // face or content of a disabled control
  TColor DisabledText = 0;
  TColor Border = 0;
  TColor Light = 0;      // raised edge
  TColor Shadow = 0;     // sunken edge
  TColor Selection = 0;  // selected items
  TColor SelectionText = 0;
  TColor Accent = 0;  // focus, active tabs and captions
  TColor AccentText = 0;
  TColor Caption = 0;  // active window caption
  TColor CaptionText = 0;
  TColor InactiveCaption = 0;
  TColor InactiveCaptionText = 0;
  TColor Menu = 0;
  TColor MenuText = 0;
  TColor HintBack = 0;
  TColor HintText = 0;
  TColor Link = 0;
};

// The colours of one theme as painting code reads them. Every answer is a
// plain RGB colour.
class TCustomStyleServices {
 public:
  virtual ~TCustomStyleServices() = default;
  TCustomStyleServices(const TCustomStyleServices&) = delete;
  TCustomStyleServices& operator=(const TCustomStyleServices&) = delete;

  const UnicodeString& Name() const { return FName; }
  // False only for the plain "Windows" look.
  bool IsCustom() const { return FCustom; }
  // Theming is always available here.
  bool Enabled() const { return true; }

  virtual TColor GetStyleColor(TStyleColor C) const = 0;
  virtual TColor GetStyleFontColor(TStyleFont C) const = 0;
  // The theme's colour for a system colour (clBtnFace, clWindowText, ...);
  // any other colour is returned as it is.
  virtual TColor GetSystemColor(TColor AColor) const = 0;
  // False (AColor untouched) for an element or part outside the enumerations.
  bool GetElementColor(const TThemedElementDetails& ADetails, TElementColor C, TColor& AColor) const;

  template <class TPart>
  static TThemedElementDetails GetElementDetails(TPart APart) {
    return {ThemedElementOf(APart), static_cast<Integer>(APart)};
  }
  static TThemedElementDetails GetElementDetails(TThemedElement AElement, Integer APart) { return {AElement, APart}; }

  // The palette the element colours come from (for "Windows", read from the
  // system colours at the time of the call).
  virtual TThemePalette Palette() const = 0;

 protected:
  TCustomStyleServices(const UnicodeString& AName, bool ACustom) : FName(AName), FCustom(ACustom) {}

 private:
  UnicodeString FName;
  bool FCustom;
};

// The active theme (never nil).
TCustomStyleServices* StyleServices();

// Called after every theme switch, on the GUI thread. The control layer turns
// this into CM_STYLECHANGED for every form and a repaint.
using TStyleChangeObserver = std::function<void()>;

class TControl;
class TStyleEngine;

// A style hook serves a control's messages under a theme. Forms and controls
// of this library draw their own frames in the active theme's colours, so no
// hook is ever made: the classes and their registry exist so that code which
// registers a hook for its own classes has them.
class TStyleHook : public TObject {
  KESTRANE_CLASS(TStyleHook, TObject)

 public:
  explicit TStyleHook(TControl* AControl) : FControl(AControl) {}
  TControl* Control() const { return FControl; }
  // FHandled false: the control's own handling follows.
  virtual void WndProc(TMessage& Message) { (void)Message; }
  bool Handled() const { return FHandled; }

 protected:
  TControl* FControl;
  bool FHandled = false;
};

class TFormStyleHook : public TStyleHook {
  KESTRANE_CLASS(TFormStyleHook, TStyleHook)

 public:
  explicit TFormStyleHook(TControl* AControl) : TStyleHook(AControl) {}

 protected:
  bool FChangeSizeCalled = false;
};

// Which hook class serves which control class (a class inherits its parents' hooks).
class TStyleEngine {
 public:
  // EInvalidOperation "Style hook already registered for %s" when that very
  // pair is registered; AHookClass must descend from TStyleHook (else EInvalidOperation).
  void RegisterStyleHook(TClass AControlClass, TClass AHookClass);
  // Unknown pairs are ignored.
  void UnRegisterStyleHook(TClass AControlClass, TClass AHookClass);
  // The hook classes registered for the class or its nearest registered ancestor.
  std::vector<TClass> HookClasses(TClass AControlClass) const;

 private:
  std::vector<std::pair<TClass, TClass>> FHooks;
};

class TStyleManager {
 public:
  // "Windows" first, then the custom themes in menu order.
  static std::vector<UnicodeString> StyleNames();
  // Makes the named theme (exact name) active and notifies the observers once;
  // the active theme again changes nothing. An unknown name is refused with
  // False and leaves the active theme; with AShowErrorDialog the message goes
  // to StyleErrorHook when one is set.
  static bool TrySetStyle(const UnicodeString& AName, bool AShowErrorDialog = true);
  static bool IsCustomStyleActive();
  static TCustomStyleServices* ActiveStyle() { return StyleServices(); }
  // The theme of that name, or nil.
  static TCustomStyleServices* Style(const UnicodeString& AName);

  // Observers are called in the order added; one may remove itself (or
  // another) while being called. Add returns the id that Remove takes.
  static Integer AddStyleObserver(TStyleChangeObserver AObserver);
  static void RemoveStyleObserver(Integer AId);

  // Shows the message of a refused TrySetStyle (the control layer installs a
  // message box here); nil shows nothing.
  static inline std::function<void(const UnicodeString&)> StyleErrorHook;

  // The registry of style hooks (StyleHooks.cpp).
  static TStyleEngine* Engine();
};

}  // namespace kestrane

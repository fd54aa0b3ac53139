// The control layer's part in form descriptions (platform/rtl/Streaming.h):
// where children go when read and which are written inside which, the
// forms' global lookup by name, and the published properties of fonts.

#include "platform/gfx/Graphics.h"
#include "platform/rtl/Streaming.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Screen.h"

namespace kestrane {

// ---------------------------------------------------------------------------
// Controls: a control read inside a windowed control becomes its child.

TComponent* TControl::GetParentComponent() const { return FParent; }

void TControl::SetParentComponent(TComponent* AParent) {
  if (auto* parent = dynamic_cast<TWinControl*>(AParent)) SetParent(parent);
}

void TWinControl::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  // Copies: a writer never changes the lists, but a reader of the children may.
  std::vector<TControl*> controls(FControls);
  for (TControl* c : controls)
    if (c->Owner() == Root) Proc(c);
  std::vector<TWinControl*> windowed(FWinControls);
  for (TWinControl* c : windowed)
    if (c->Owner() == Root) Proc(c);
}

// ---------------------------------------------------------------------------
// Forms

void TCustomForm::SetClientWidth(Integer AValue) {
  if (FComponentState.Contains(csReading))
    FLoadingClientWidth = AValue;
  else
    TControl::SetClientWidth(AValue);
}

void TCustomForm::SetClientHeight(Integer AValue) {
  if (FComponentState.Contains(csReading))
    FLoadingClientHeight = AValue;
  else
    TControl::SetClientHeight(AValue);
}

void TCustomForm::Loaded() {
  TWinControl::Loaded();
  Integer width = FLoadingClientWidth, height = FLoadingClientHeight;
  FLoadingClientWidth = FLoadingClientHeight = -1;
  if (width >= 0) TControl::SetClientWidth(width);
  if (height >= 0) TControl::SetClientHeight(height);
}

void TCustomForm::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  // The menu bar is the form's own part of its menu, never described.
  TWinControl::GetChildren(
      [&](TComponent* AChild) {
        if (AChild != FMenuBar) Proc(AChild);
      },
      Root);
  TComponent::GetChildren(Proc, Root);
}

// Forms of the screen by name, any case: references into other forms
// ("frmOther.Button1") and the names of loaded forms start here.
namespace {

TComponent* FindFormByName(std::u16string_view AName) {
  TScreen* screen = Screen();
  for (Integer i = 0; i < screen->FormCount(); ++i) {
    TCustomForm* form = screen->Forms(i);
    if (!form->Name().empty() && AsciiSameText(form->Name(), AName)) return form;
  }
  return nullptr;
}

[[maybe_unused]] const bool kFormLookupRegistered = (RegisterFindGlobalComponentProc(&FindFormByName), true);

}  // namespace

// ---------------------------------------------------------------------------
// Menus: items are written inside their parent item or menu and read back
// into it.

TComponent* TMenuItem::GetParentComponent() const {
  if (FParent && FParent->FMenu) return FParent->FMenu;
  return FParent;
}

void TMenuItem::SetParentComponent(TComponent* AParent) {
  if (FParent) FParent->Remove(this);
  if (auto* menu = dynamic_cast<TMenu*>(AParent))
    menu->Items()->Add(this);
  else if (auto* item = dynamic_cast<TMenuItem*>(AParent))
    item->Add(this);
}

void TMenuItem::GetChildren(const TGetChildProc& Proc, TComponent*) {
  std::vector<TMenuItem*> items(FItems);
  for (TMenuItem* item : items) Proc(item);
}

void TMenu::GetChildren(const TGetChildProc& Proc, TComponent* Root) { FItems->GetChildren(Proc, Root); }

// Classes a description may name that no other unit registers.
KESTRANE_REGISTER_CLASS(TForm)
KESTRANE_REGISTER_CLASS(TTimer)

// ---------------------------------------------------------------------------
// Fonts, as a control's Font property describes them.

KESTRANE_PUBLISH(
    TFont, Prop(u"Charset", &TFont::Charset, &TFont::SetCharset).Type(TypeInfoTFontCharset()).Default(DEFAULT_CHARSET),
    Prop(u"Color", &TFont::Color, &TFont::SetColor).Type(TypeInfoTColor()).Default(clWindowText),
    Prop(u"Height", &TFont::Height, &TFont::SetHeight), Prop(u"Name", &TFont::Name, &TFont::SetName),
    Prop(u"Orientation", &TFont::Orientation, &TFont::SetOrientation).Default(0),
    Prop(u"Style", &TFont::Style, &TFont::SetStyle).Default(TFontStyles{}))

}  // namespace kestrane

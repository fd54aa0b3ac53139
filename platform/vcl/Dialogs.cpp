/*
 * Shows message boxes and the font dialog as modal forms built in code, and lets a hook or a
 * runner answer them instead. MessageDlg and TFontDialog::Execute fill a TDialogRequest and pass
 * it to ExecuteDialog. ExecuteDialog asks the hook first, then the runner, and falls back to
 * Refused's cancelling answer when neither is set. The hook and the runner are function-local
 * statics, and the process-state entry puts them back to their defaults. The font form edits a
 * working copy of the font, which Execute copies back only on mrOk, after clamping its size.
 */
#include "platform/vcl/Dialogs.h"

#include <algorithm>

#include "platform/gfx/FontFamilies.h"
#include "platform/rtl/ProcessState.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TextMeasure.h"
#include "platform/vcl/Themes.h"

namespace kestrane {

namespace {
// Declared ahead because RunMessageForm uses it for the Esc answer before its definition below.
TModalResult Refused(const TDialogRequest& ARequest);
}  // namespace

namespace {

// Maps a colour through the current style's system colours.
TColor Sys(TColor AColor) { return StyleServices()->GetSystemColor(AColor); }

// A push button that closes its dialog with its modal result.
class TDialogButton : public TCustomControl {
  KESTRANE_CLASS(TDialogButton, TCustomControl)

 public:
  explicit TDialogButton(TComponent* AOwner) : TCustomControl(AOwner) {}
  // On a click, Result becomes the parent form's modal result; Default only switches the frame pen
  // from shadow to highlight.
  TModalResult Result = mrNone;
  bool Default = false;

 protected:
  void Paint() override {
    TCanvas* c = Canvas();
    c->Brush()->SetColor(Sys(clBtnFace));
    c->Pen()->SetColor(Default ? Sys(clHighlight) : Sys(clBtnShadow));
    c->Rectangle(ClientRect());
    c->Font()->Assign(FFont.get());
    c->Font()->SetColor(Sys(clBtnText));
    TRect r = ClientRect();
    c->Brush()->SetStyle(bsClear);
    c->TextRect(r, 0, 0, u"");  // selects the font and colours
    // Draws the caption centred on one line in the whole client rect, over the frame just painted.
    DrawTextW(c->Handle(), FText, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    c->Brush()->SetStyle(bsSolid);
  }
  void Click() override {
    TCustomControl::Click();
    if (auto* f = dynamic_cast<TCustomForm*>(GetParentForm(this))) f->SetModalResult(Result);
  }
};

// Lines of text painted on the dialog's face.
class TDialogText : public TCustomControl {
  KESTRANE_CLASS(TDialogText, TCustomControl)

 public:
  explicit TDialogText(TComponent* AOwner) : TCustomControl(AOwner) {}
  std::vector<UnicodeString> Lines;
  // Stays 14 until RunMessageForm sets it from the measured font.
  Integer LineHeight = 14;

 protected:
  void Paint() override {
    TCanvas* c = Canvas();
    c->Brush()->SetColor(Sys(clBtnFace));
    c->FillRect(ClientRect());
    c->Font()->Assign(FFont.get());
    c->Font()->SetColor(Sys(clWindowText));
    // Lines are stacked without wrapping: with the default height the third line starts at y 28.
    for (size_t i = 0; i < Lines.size(); ++i) c->TextOut(0, Integer(i) * LineHeight, Lines[i]);
  }
};

// The sample of the font dialog.
class TFontSample : public TCustomControl {
  KESTRANE_CLASS(TFontSample, TCustomControl)

 public:
  explicit TFontSample(TComponent* AOwner) : TCustomControl(AOwner) {}
  TFont* Sample = nullptr;

 protected:
  void Paint() override {
    TCanvas* c = Canvas();
    c->Brush()->SetColor(Sys(clWindow));
    c->Pen()->SetColor(Sys(clBtnShadow));
    c->Rectangle(ClientRect());
    // Without a sample font only the frame is painted.
    if (!Sample) return;
    c->Font()->Assign(Sample);
    c->Font()->SetColor(Sys(Sample->Color()));
    TRect r{1, 1, Width() - 1, Height() - 1};
    c->TextRect(r, 6, 4, u"AaBbYyZz");
  }
};

// Breaks at CR, LF or CRLF (a CRLF counts once) and always returns at least one line: empty text
// gives one empty line, and "a\r\nb\n" gives "a", "b", "".
std::vector<UnicodeString> SplitLines(const UnicodeString& AText) {
  std::vector<UnicodeString> lines(1);
  for (size_t i = 0; i < AText.size(); ++i) {
    char16_t ch = AText[i];
    if (ch == u'\r' || ch == u'\n') {
      if (ch == u'\r' && i + 1 < AText.size() && AText[i + 1] == u'\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += ch;
    }
  }
  return lines;
}

// A dialog form: Enter chooses the default button, Esc the cancelling one.
class TDialogForm : public TForm {
  KESTRANE_CLASS(TDialogForm, TForm)

 public:
  explicit TDialogForm(TComponent* AOwner) : TForm(AOwner) {
    SetBorderStyle(bsDialog);
    SetBorderIcons({biSystemMenu});
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetColor(clBtnFace);
    // With key preview the form sees keys before the focused control; zeroing Key keeps Esc and
    // Enter from going further, so Enter picks DefaultResult whatever button has focus.
    SetOnKeyDown([this](TObject*, WORD& Key, TShiftState) {
      if (Key == VK_ESCAPE) {
        SetModalResult(CancelResult);
        Key = 0;
      } else if (Key == VK_RETURN) {
        SetModalResult(DefaultResult);
        Key = 0;
      }
    });
  }
  TDialogButton* AddButton(const UnicodeString& ACaption, TModalResult AResult, const TRect& ABounds) {
    auto* b = new TDialogButton(this);
    b->SetCaption(ACaption);
    b->Result = AResult;
    b->SetBoundsRect(ABounds);
    b->SetParent(this);
    // The default mark compares against DefaultResult at the moment of adding, so DefaultResult
    // must be set before the buttons are added.
    if (AResult == DefaultResult) b->Default = true;
    return b;
  }
  TModalResult DefaultResult = mrOk;
  TModalResult CancelResult = mrCancel;
};

constexpr Integer kMargin = 12, kButtonWidth = 75, kButtonHeight = 25, kButtonGap = 6;

// Width is the wider of text and button row plus two margins: two buttons make 2*81-6 = 156, so
// 100-pixel text gives w = 180 and the row starts at (180-156)/2 = 12.
TModalResult RunMessageForm(const TDialogRequest& ARequest) {
  TDialogForm form(nullptr);
  form.SetCaption(ARequest.Caption);
  TTextMeasure m;
  m.SetFont(form.Font());
  auto* text = new TDialogText(&form);
  text->Lines = SplitLines(ARequest.Text);
  text->LineHeight = m.LineHeight();
  Integer textW = 0;
  for (auto& l : text->Lines) textW = std::max(textW, m.Width(l));
  Integer textH = Integer(text->Lines.size()) * text->LineHeight;
  std::vector<TMsgDlgBtn> buttons;
  // Buttons appear left to right in this fixed order, whatever order the set was built in.
  for (TMsgDlgBtn b :
       {mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbClose, mbHelp})
    if (ARequest.Buttons.Contains(b)) buttons.push_back(b);
  Integer buttonsW = Integer(buttons.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
  Integer w = std::max(textW, buttonsW) + 2 * kMargin;
  form.SetClientWidth(w);
  form.SetClientHeight(kMargin + textH + kMargin + kButtonHeight + kMargin);
  text->SetBounds(kMargin, kMargin, textW, textH);
  text->SetParent(&form);
  // Set before the AddButton loop below so the matching button gets the default frame.
  form.DefaultResult = ModalResultOf(ARequest.DefaultButton);
  form.CancelResult = Refused(ARequest);
  Integer x = (w - buttonsW) / 2, y = kMargin + textH + kMargin;
  for (TMsgDlgBtn b : buttons) {
    // The accelerator marks of ButtonCaption are stripped, so "N&o to All" shows as "No to All".
    form.AddButton(StringReplace(ButtonCaption(b), u"&", u"", rfReplaceAll), ModalResultOf(b),
                   Bounds(x, y, kButtonWidth, kButtonHeight));
    x += kButtonWidth + kButtonGap;
  }
  return form.ShowModal();
}

// The size list shows these as text, and the size handler indexes this array by item index, so
// both must stay in step.
const Integer kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// Index bit 0 means italic and bit 1 bold; the order here follows that encoding.
const char16_t* const kStyles[] = {u"Regular", u"Italic", u"Bold", u"Bold Italic"};

TModalResult RunFontForm(const TDialogRequest& ARequest) {
  // The request's font is the caller's working copy; the click handlers change it while the form
  // is open.
  TFont* font = ARequest.Font;
  TDialogForm form(nullptr);
  form.SetCaption(ARequest.Caption);
  form.SetClientWidth(420);
  form.SetClientHeight(300);
  auto* families = new TListBox(&form);
  families->SetBounds(kMargin, kMargin, 200, 180);
  families->SetParent(&form);
  families->Items()->BeginUpdate();
  for (auto& f : ARequest.Families) families->Items()->Add(f);
  families->Items()->EndUpdate();
  auto* styles = new TListBox(&form);
  styles->SetBounds(kMargin + 206, kMargin, 110, 180);
  styles->SetParent(&form);
  for (auto* s : kStyles) styles->Items()->Add(s);
  auto* sizes = new TListBox(&form);
  sizes->SetBounds(kMargin + 322, kMargin, 74, 180);
  sizes->SetParent(&form);
  for (Integer s : kSizes) sizes->Items()->Add(IntToStr(s));
  auto* sample = new TFontSample(&form);
  sample->SetBounds(kMargin, kMargin + 188, 290, 60);
  sample->Sample = font;
  sample->SetParent(&form);
  // The buttons sit at the right edge: x = 420-12-75 = 333, y = 200 for OK and 231 for Cancel.
  form.AddButton(u"OK", mrOk, Bounds(420 - kMargin - kButtonWidth, kMargin + 188, kButtonWidth, kButtonHeight));
  form.AddButton(
      u"Cancel", mrCancel,
      Bounds(420 - kMargin - kButtonWidth, kMargin + 188 + kButtonHeight + kButtonGap, kButtonWidth, kButtonHeight));

  // The lists start at the font's own values.
  families->SetItemIndex(families->Items()->IndexOf(font->Name()));
  // Italic adds 1 and bold 2, so a bold italic font selects index 3, "Bold Italic".
  Integer styleIndex = (font->Style().Contains(fsItalic) ? 1 : 0) + (font->Style().Contains(fsBold) ? 2 : 0);
  styles->SetItemIndex(styleIndex);
  sizes->SetItemIndex(sizes->Items()->IndexOf(IntToStr(font->Size())));
  // The handlers capture locals by reference; they are only valid while ShowModal runs inside this
  // call.
  families->SetOnClick([&](TObject*) {
    font->SetName(families->Items()->Strings(families->ItemIndex()));
    sample->Invalidate();
  });
  styles->SetOnClick([&](TObject*) {
    TFontStyles st = font->Style();
    Integer i = styles->ItemIndex();
    if (i & 1)
      st.Include(fsItalic);
    else
      st.Exclude(fsItalic);
    if (i & 2)
      st.Include(fsBold);
    else
      st.Exclude(fsBold);
    font->SetStyle(st);
    sample->Invalidate();
  });
  sizes->SetOnClick([&](TObject*) {
    // The size comes from kSizes by index rather than by parsing the item text.
    font->SetSize(kSizes[sizes->ItemIndex()]);
    sample->Invalidate();
  });
  return form.ShowModal();
}

// Every kind other than Font gets the message form.
TModalResult RunDialogForm(const TDialogRequest& ARequest) {
  return ARequest.Kind == TDialogKind::Font ? RunFontForm(ARequest) : RunMessageForm(ARequest);
}

// The hook starts empty; the runner starts as the built-in forms.
TDialogHook& Hook() {
  static TDialogHook hook;
  return hook;
}
TDialogHook& Runner() {
  static TDialogHook runner = RunDialogForm;
  return runner;
}

// Its lambda restores the defaults: no hook, and RunDialogForm as the runner.
const TProcessStateEntry kDialogsState(u"Dialogs", TStateLayer::Vcl, [] {
  Hook() = nullptr;
  Runner() = RunDialogForm;
});

// The answer of a dialog nobody can show: its cancelling button.
TModalResult Refused(const TDialogRequest& ARequest) {
  // Messages answer with the first present button in this order: Yes/No gives mrNo, a lone OK
  // gives mrOk.
  if (ARequest.Kind == TDialogKind::Font) return mrCancel;
  for (TMsgDlgBtn b : {mbCancel, mbNo, mbAbort, mbIgnore, mbClose, mbOK})
    if (ARequest.Buttons.Contains(b)) return ModalResultOf(b);
  return mrCancel;
}
}  // namespace

// Help has no result of its own, and values outside the switch also give mrNone.
TModalResult ModalResultOf(TMsgDlgBtn AButton) {
  switch (AButton) {
    case mbYes:
      return mrYes;
    case mbNo:
      return mrNo;
    case mbOK:
      return mrOk;
    case mbCancel:
      return mrCancel;
    case mbAbort:
      return mrAbort;
    case mbRetry:
      return mrRetry;
    case mbIgnore:
      return mrIgnore;
    case mbAll:
      return mrAll;
    case mbNoToAll:
      return mrNoToAll;
    case mbYesToAll:
      return mrYesToAll;
    case mbHelp:
      return mrNone;
    case mbClose:
      return mrClose;
  }
  return mrNone;
}

UnicodeString ButtonCaption(TMsgDlgBtn AButton) {
  // Indexed by the button's enum value, so the order must follow TMsgDlgBtn's declaration.
  static const char16_t* const names[] = {u"&Yes",    u"&No",  u"OK",         u"Cancel",      u"&Abort", u"&Retry",
                                          u"&Ignore", u"&All", u"N&o to All", u"Yes to &All", u"&Help",  u"&Close"};
  return names[AButton];
}

UnicodeString DialogCaption(TMsgDlgType AType) {
  switch (AType) {
    case mtWarning:
      return u"Warning";
    case mtError:
      return u"Error";
    case mtInformation:
      return u"Information";
    case mtConfirmation:
      return u"Confirm";
    case mtCustom:
      break;
  }
  // mtCustom, and any type the switch does not name, gets this caption.
  return u"Kestrane";
}

// Returns the previous hook so a caller can restore it later.
TDialogHook SetDialogHook(TDialogHook AHook) {
  TDialogHook old = std::move(Hook());
  Hook() = std::move(AHook);
  return old;
}

TDialogHook SetModalDialogRunner(TDialogHook ARunner) {
  TDialogHook old = std::move(Runner());
  Runner() = std::move(ARunner);
  return old;
}

TModalResult ExecuteDialog(const TDialogRequest& ARequest) {
  // Copies: a hook may replace itself while it answers.
  if (TDialogHook hook = Hook()) return hook(ARequest);
  // An empty hook falls through to the runner; with both empty the dialog is refused.
  if (TDialogHook runner = Runner()) return runner(ARequest);
  return Refused(ARequest);
}

// mtCustom gives the box the generic caption and a single OK button.
void ShowMessage(const UnicodeString& AMsg) { MessageDlg(AMsg, mtCustom, {mbOK}, 0); }

TModalResult MessageDlg(const UnicodeString& AMsg, TMsgDlgType ADlgType, TMsgDlgButtons AButtons, Integer AHelpCtx) {
  // The default is the first present button in this order, so Yes/No/Cancel defaults to Yes and
  // OK/Cancel to OK.
  TMsgDlgBtn def = mbOK;
  for (TMsgDlgBtn b : {mbYes, mbOK, mbNo, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbClose})
    if (AButtons.Contains(b)) {
      def = b;
      break;
    }
  return MessageDlg(AMsg, ADlgType, AButtons, AHelpCtx, def);
}

// The help context is accepted but not used.
TModalResult MessageDlg(const UnicodeString& AMsg, TMsgDlgType ADlgType, TMsgDlgButtons AButtons, Integer,
                        TMsgDlgBtn ADefaultButton) {
  // A box without buttons could never be closed: it gets OK.
  if (AButtons.Empty()) AButtons = {mbOK};
  TDialogRequest r;
  r.Kind = TDialogKind::Message;
  r.Caption = DialogCaption(ADlgType);
  r.Text = AMsg;
  r.DlgType = ADlgType;
  r.Buttons = AButtons;
  // A default that is not among the buttons falls back to mbOK.
  r.DefaultButton = AButtons.Contains(ADefaultButton) ? ADefaultButton : mbOK;
  return ExecuteDialog(r);
}

TFontDialog::TFontDialog(TComponent* AOwner) : TCommonDialog(AOwner), FFont(std::make_unique<TFont>()) {}
TFontDialog::~TFontDialog() = default;

bool TFontDialog::Execute() {
  // The dialog edits a copy, so a cancelled dialog leaves FFont untouched.
  TFont working;
  working.Assign(FFont.get());
  TDialogRequest r;
  r.Kind = TDialogKind::Font;
  r.Caption = u"Font";
  r.Buttons = {mbOK, mbCancel};
  r.Font = &working;
  r.Families = ScreenFontFamilies();
  if (ExecuteDialog(r) != mrOk) return false;
  // Only positive sizes are clamped, and a bound of 0 means no limit: size 72 with a maximum of 48
  // becomes 48.
  if (working.Size() > 0) {
    Integer size = working.Size();
    if (FMinFontSize > 0) size = std::max(size, FMinFontSize);
    if (FMaxFontSize > 0) size = std::min(size, FMaxFontSize);
    if (size != working.Size()) working.SetSize(size);
  }
  if (!FOptions.Contains(fdEffects)) {
    // Without effects the dialog offers no underline, strike-out or colour.
    TFontStyles s = working.Style();
    s.Exclude(fsUnderline);
    s.Exclude(fsStrikeOut);
    working.SetStyle(s);
    // The colour goes back to FFont's own, since only the effects part would let it change.
    working.SetColor(FFont->Color());
  }
  FFont->Assign(&working);
  return true;
}

// Both size bounds default to 0, which Execute reads as no limit.
KESTRANE_PUBLISH(TFontDialog, Prop(u"Font", &TFontDialog::Font, &TFontDialog::SetFont),
                 Prop(u"MinFontSize", &TFontDialog::MinFontSize, &TFontDialog::SetMinFontSize).Default(0),
                 Prop(u"MaxFontSize", &TFontDialog::MaxFontSize, &TFontDialog::SetMaxFontSize).Default(0))

KESTRANE_REGISTER_CLASS(TFontDialog)

}  // namespace kestrane

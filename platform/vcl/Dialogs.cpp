#include "platform/vcl/Dialogs.h"

#include <algorithm>

#include "platform/gfx/FontFamilies.h"

namespace kestrane {

namespace {
TDialogHook& Hook() {
  static TDialogHook hook;
  return hook;
}
TDialogHook& Runner() {
  static TDialogHook runner;
  return runner;
}

// The answer of a dialog nobody can show: its cancelling button.
TModalResult Refused(const TDialogRequest& ARequest) {
  if (ARequest.Kind == TDialogKind::Font) return mrCancel;
  for (TMsgDlgBtn b : {mbCancel, mbNo, mbAbort, mbIgnore, mbClose, mbOK})
    if (ARequest.Buttons.Contains(b)) return ModalResultOf(b);
  return mrCancel;
}
}  // namespace

TModalResult ModalResultOf(TMsgDlgBtn AButton) {
  switch (AButton) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    case mbHelp: return mrNone;
    case mbClose: return mrClose;
  }
  return mrNone;
}

UnicodeString ButtonCaption(TMsgDlgBtn AButton) {
  static const char16_t* const names[] = {u"&Yes",      u"&No",         u"OK",    u"Cancel", u"&Abort",
                                          u"&Retry",    u"&Ignore",     u"&All",  u"N&o to All",
                                          u"Yes to &All", u"&Help",     u"&Close"};
  return names[AButton];
}

UnicodeString DialogCaption(TMsgDlgType AType) {
  switch (AType) {
    case mtWarning: return u"Warning";
    case mtError: return u"Error";
    case mtInformation: return u"Information";
    case mtConfirmation: return u"Confirm";
    case mtCustom: break;
  }
  return u"Kestrane";
}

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
  if (TDialogHook runner = Runner()) return runner(ARequest);
  return Refused(ARequest);
}

void ShowMessage(const UnicodeString& AMsg) { MessageDlg(AMsg, mtCustom, {mbOK}, 0); }

TModalResult MessageDlg(const UnicodeString& AMsg, TMsgDlgType ADlgType, TMsgDlgButtons AButtons, Integer AHelpCtx) {
  TMsgDlgBtn def = mbOK;
  for (TMsgDlgBtn b : {mbYes, mbOK, mbNo, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbClose})
    if (AButtons.Contains(b)) {
      def = b;
      break;
    }
  return MessageDlg(AMsg, ADlgType, AButtons, AHelpCtx, def);
}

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
  r.DefaultButton = AButtons.Contains(ADefaultButton) ? ADefaultButton : mbOK;
  return ExecuteDialog(r);
}

TFontDialog::TFontDialog(TComponent* AOwner) : TCommonDialog(AOwner), FFont(std::make_unique<TFont>()) {}
TFontDialog::~TFontDialog() = default;

bool TFontDialog::Execute() {
  TFont working;
  working.Assign(FFont.get());
  TDialogRequest r;
  r.Kind = TDialogKind::Font;
  r.Caption = u"Font";
  r.Buttons = {mbOK, mbCancel};
  r.Font = &working;
  r.Families = ScreenFontFamilies();
  if (ExecuteDialog(r) != mrOk) return false;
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
    working.SetColor(FFont->Color());
  }
  FFont->Assign(&working);
  return true;
}

KESTRANE_REGISTER_CLASS(TFontDialog)

}  // namespace kestrane

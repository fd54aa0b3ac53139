#pragma once
// Modal dialogs: message boxes (ShowMessage, MessageDlg) and the font dialog.
//
// Every dialog first goes to the dialog hook when one is set: the hook sees
// the request and answers at once with the modal result (tests answer
// dialogs this way, never by waiting). Without a hook the dialog runner shows
// it as a modal form (ShowModal, which refuses to wait when no input or timer
// is left). With the runner removed nothing can answer and the dialog is
// refused: message boxes answer their cancelling button, the font dialog False.

#include <functional>
#include <memory>
#include <vector>

#include "platform/gfx/Graphics.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Sets.h"
#include "platform/vcl/Controls.h"

namespace kestrane {

enum TMsgDlgType : uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
KESTRANE_ENUM_INFO(TMsgDlgType, mtWarning, mtError, mtInformation, mtConfirmation, mtCustom)
enum TMsgDlgBtn : uint8_t {
  mbYes,
  mbNo,
  mbOK,
  mbCancel,
  mbAbort,
  mbRetry,
  mbIgnore,
  mbAll,
  mbNoToAll,
  mbYesToAll,
  mbHelp,
  mbClose
};
KESTRANE_ENUM_INFO(TMsgDlgBtn, mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll,
                   mbHelp, mbClose)
using TMsgDlgButtons = TSet<TMsgDlgBtn>;
inline const TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline const TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline const TMsgDlgButtons mbYesNo{mbYes, mbNo};

// The modal result a button gives.
TModalResult ModalResultOf(TMsgDlgBtn AButton);
// The button's text ("OK", "&Yes", ...).
UnicodeString ButtonCaption(TMsgDlgBtn AButton);
// The caption a message box of that type has ("Warning", "Error", ...);
// custom ones show the application's title.
UnicodeString DialogCaption(TMsgDlgType AType);

enum class TDialogKind : uint8_t { Message, Font };

// What a dialog asks. For a font dialog Font is the dialog's working font:
// the hook changes it and answers mrOk to choose it.
struct TDialogRequest {
  TDialogKind Kind = TDialogKind::Message;
  UnicodeString Caption;
  UnicodeString Text;
  TMsgDlgType DlgType = mtCustom;
  TMsgDlgButtons Buttons;
  TMsgDlgBtn DefaultButton = mbOK;
  TFont* Font = nullptr;
  std::vector<UnicodeString> Families;  // font dialogs: the families offered
};

using TDialogHook = std::function<TModalResult(const TDialogRequest&)>;
// Returns the previous hook; nil removes it.
TDialogHook SetDialogHook(TDialogHook AHook);
// How dialogs run without a hook (by default as modal forms); returns the previous runner.
TDialogHook SetModalDialogRunner(TDialogHook ARunner);
// Answers a request through the hook, else the runner, else refuses it.
TModalResult ExecuteDialog(const TDialogRequest& ARequest);

// A message box with an OK button.
void ShowMessage(const UnicodeString& AMsg);
// A message box of that type and buttons; returns the modal result of the
// button chosen. The default button is the first of Yes, OK, ... present.
TModalResult MessageDlg(const UnicodeString& AMsg, TMsgDlgType ADlgType, TMsgDlgButtons AButtons, Integer AHelpCtx = 0);
TModalResult MessageDlg(const UnicodeString& AMsg, TMsgDlgType ADlgType, TMsgDlgButtons AButtons, Integer AHelpCtx,
                        TMsgDlgBtn ADefaultButton);

class TCommonDialog : public TComponent {
  KESTRANE_CLASS(TCommonDialog, TComponent)

 public:
  explicit TCommonDialog(TComponent* AOwner) : TComponent(AOwner) {}
  // Shows the dialog modally; True when the user confirmed it.
  virtual bool Execute() = 0;
};

enum TFontDialogOption : uint8_t {
  fdAnsiOnly,
  fdTrueTypeOnly,
  fdEffects,
  fdFixedPitchOnly,
  fdForceFontExist,
  fdNoFaceSel,
  fdNoSizeSel,
  fdNoStyleSel,
  fdScalableOnly
};
using TFontDialogOptions = TSet<TFontDialogOption>;

// Picks a family, size and style (bold, italic; underline and strike-out
// with fdEffects) and, with fdEffects, a colour.
class TFontDialog : public TCommonDialog {
  KESTRANE_CLASS(TFontDialog, TCommonDialog)

 public:
  explicit TFontDialog(TComponent* AOwner);
  ~TFontDialog() override;
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* AValue) { FFont->Assign(AValue); }
  TFontDialogOptions Options() const { return FOptions; }
  void SetOptions(TFontDialogOptions AValue) { FOptions = AValue; }
  // Sizes offered and accepted, in points (0: no limit).
  Integer MinFontSize() const { return FMinFontSize; }
  void SetMinFontSize(Integer AValue) { FMinFontSize = AValue; }
  Integer MaxFontSize() const { return FMaxFontSize; }
  void SetMaxFontSize(Integer AValue) { FMaxFontSize = AValue; }
  // Font takes the choice only when confirmed; a size outside the limits is
  // brought inside them.
  bool Execute() override;

 private:
  std::unique_ptr<TFont> FFont;
  TFontDialogOptions FOptions{fdEffects};
  Integer FMinFontSize = 0, FMaxFontSize = 0;
};

}  // namespace kestrane

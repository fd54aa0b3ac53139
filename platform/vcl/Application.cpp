#include "platform/vcl/Application.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/rtl/Paths.h"
#include "platform/rtl/ProcessState.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Desktop.h"

namespace kestrane {

namespace {

// An error message box; where none can be shown (nothing could answer it)
// the message goes to the standard error stream.
TShowMessageProc DefaultShowException() {
  return [](const UnicodeString& AText, const UnicodeString& ATitle) {
    // An error while a box is up (a timer failing on every tick) does not
    // open box upon box.
    static bool showing = false;
    if (!showing) {
      showing = true;
      try {
        TDialogRequest request;
        request.Caption = ATitle;
        request.Text = AText;
        request.DlgType = mtError;
        request.Buttons = {mbOK};
        ExecuteDialog(request);
        showing = false;
        return;
      } catch (...) {
        showing = false;
      }
    }
    std::fprintf(stderr, "%s: %s\n", StringToUtf8(ATitle).c_str(), StringToUtf8(AText).c_str());
  };
}

TShowMessageProc& ShowExceptionProc() {
  static TShowMessageProc proc = DefaultShowException();
  return proc;
}

// Made on first use; lives as long as the process: forms and timers may call
// it while they go.
TApplication* gApplication = nullptr;

// Between tests the application is put back as made: its forms and other
// components go (every form is on the screen, whose entry frees the rest),
// and after the desktop's reset it hooks itself in again.
void ResetApplication() {
  TApplication* app = gApplication;
  if (!app) return;
  for (Integer i = app->ComponentCount() - 1; i >= 0; --i)
    if (i < app->ComponentCount()) delete app->Components(i);
  app->SetOnException(nullptr);
  app->SetEventPump(nullptr);
  app->SetTitle(u"");
  app->SetMainFormOnTaskbar(false);
}

const TProcessStateEntry kApplicationState(u"Application", TStateLayer::Forms, &ResetApplication, [] {
  if (gApplication) gApplication->Initialize();
});
const TProcessStateEntry kExceptionBoxState(u"ExceptionBox", TStateLayer::Forms,
                                            [] { ShowExceptionProc() = DefaultShowException(); });

}  // namespace

TShowMessageProc SetShowExceptionProc(TShowMessageProc AProc) {
  TShowMessageProc old = std::move(ShowExceptionProc());
  ShowExceptionProc() = std::move(AProc);
  return old;
}

// ===========================================================================
// TApplication

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

TApplication::~TApplication() {
  for (Integer i = ComponentCount() - 1; i >= 0; --i)
    if (auto* form = dynamic_cast<TCustomForm*>(Components(i))) form->BeforeDestruction();
  if (FHandle && IsWindow(FHandle)) DeallocateHWnd(FHandle);
}

void TApplication::Initialize() {
  FTerminated = false;
  SetApplicationExceptionHandler([](std::exception_ptr E) { Application()->HandleException(nullptr, E); });
}

void TApplication::Notification(TComponent* AComponent, TOperation AOperation) {
  TComponent::Notification(AComponent, AOperation);
  if (AOperation == opRemove && AComponent == FMainForm) FMainForm = nullptr;
}

void TApplication::ProcessMessages() { kestrane::ProcessMessages(); }

bool TApplication::WaitForMore() {
  TDesktop& desktop = TDesktop::Instance();
  Integer wait = desktop.RunDueTimers();
  if (FEventPump) {
    if (FEventPump(wait)) return true;
    Terminate();
    return false;
  }
  if (wait < 0) return false;
  if (desktop.VirtualClock())
    desktop.Advance(wait);
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(wait, 50)));
  return true;
}

bool TApplication::HandleMessage() {
  ProcessMessages();
  return WaitForMore();
}

void TApplication::Run() {
  if (FMainForm) FMainForm->Show();
  while (!FTerminated) {
    ProcessMessages();
    if (TDesktop::Instance().QuitPosted()) FTerminated = true;
    if (FTerminated || !WaitForMore()) break;
  }
}

void TApplication::Terminate() {
  if (FTerminated) return;
  FTerminated = true;
  PostQuitMessage(0);
}

UnicodeString TApplication::Title() const {
  if (!FTitle.empty()) return FTitle;
  return ChangeFileExt(ExtractFileName(ExeName()), u"");
}

UnicodeString TApplication::ExeName() const { return ParamStr(0); }

HWND TApplication::Handle() {
  if (!FHandle || !IsWindow(FHandle)) FHandle = AllocateHWnd([](TMessage& Message) { Message.Result = 0; });
  return FHandle;
}

bool TApplication::Active() const {
  for (Integer i = 0; i < Screen()->FormCount(); ++i)
    if (Screen()->Forms(i)->Active()) return true;
  return false;
}

void TApplication::HandleException(TObject* ASender, std::exception_ptr AException) {
  if (!AException) return;
  auto deliver = [&](Exception* E) {
    if (FOnException) {
      try {
        FOnException(ASender, E);
        return;
      } catch (Exception& again) {
        ShowException(&again);
        return;
      } catch (...) {
      }
    }
    ShowException(E);
  };
  try {
    std::rethrow_exception(AException);
  } catch (Exception& E) {
    deliver(&E);
  } catch (std::exception& E) {
    Exception wrapped(Utf8ToString(E.what()));
    deliver(&wrapped);
  } catch (...) {
    Exception wrapped(u"Unknown exception");
    deliver(&wrapped);
  }
}

void TApplication::ShowException(Exception* E) {
  if (!E) return;
  UnicodeString text = E->Message();
  if (!text.empty() && text.back() > u'.') text += u'.';
  if (ShowExceptionProc()) ShowExceptionProc()(text, Title());
}

// No hint window is ever shown by this library: cancelling only counts.
void TApplication::CancelHint() { ++FHintCancelCount; }

TApplication* Application() {
  if (!gApplication) {
    gApplication = new TApplication(nullptr);
    gApplication->Initialize();
  }
  return gApplication;
}

}  // namespace kestrane

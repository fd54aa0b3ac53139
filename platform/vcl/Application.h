#pragma once
// The application object: it owns the program's forms, runs the message loop
// and is where exceptions from event handlers end up.
//
// A real program's loop: Application()->SetEventPump with a presenter's
// PumpEvents (and Present), the desktop on the real clock, then Run.

#include <exception>
#include <functional>

#include "platform/vcl/Controls.h"

namespace kestrane {

class TCustomForm;

using TExceptionEvent = std::function<void(TObject* Sender, Exception* E)>;

class TApplication : public TComponent {
  KESTRANE_CLASS(TApplication, TComponent)

 public:
  explicit TApplication(TComponent* AOwner);
  ~TApplication() override;

  // Installs the application's exception handler in the window system (again
  // after a desktop reset).
  void Initialize();
  // Makes a form owned by the application; the first becomes the main form.
  template <class T>
  void CreateForm(T*& AReference) {
    T* form = new T(this);
    AReference = form;
    if (!FMainForm) FMainForm = form;
    form->AfterConstruction();
  }
  // Shows the main form and handles messages until Terminate (the main form
  // closed) or until nothing could ever arrive any more.
  void Run();
  // Every queued message, due timer and paint.
  void ProcessMessages();
  // One round of the loop: the queue, then waiting for what comes next (an
  // outside event or the next timer). False when nothing could ever come.
  bool HandleMessage();
  void Terminate();
  bool Terminated() const { return FTerminated; }

  TCustomForm* MainForm() const { return FMainForm; }
  // Dragging a dock control docks it (Ctrl held: floats it); false reverses the two.
  bool AutoDragDocking() const { return FAutoDragDocking; }
  void SetAutoDragDocking(bool AValue) { FAutoDragDocking = AValue; }
  // Hides a hint on screen and forgets one about to show.
  void CancelHint();
  // Hints cancelled so far (CancelHint calls).
  Integer HintCancelCount() const { return FHintCancelCount; }
  bool MainFormOnTaskbar() const { return FMainFormOnTaskbar; }
  void SetMainFormOnTaskbar(bool AValue) { FMainFormOnTaskbar = AValue; }
  // The program's file name without extension unless set.
  UnicodeString Title() const;
  void SetTitle(const UnicodeString& AValue) { FTitle = AValue; }
  UnicodeString ExeName() const;
  // A hidden utility window of the application.
  HWND Handle();
  // One of the application's forms is the active window.
  bool Active() const;

  // The exception in flight (or AException) goes to OnException, else to
  // ShowException; the program goes on.
  void HandleException(TObject* ASender, std::exception_ptr AException = std::current_exception());
  // Shows the message (a full stop added) through ShowExceptionProc.
  void ShowException(Exception* E);
  const TExceptionEvent& OnException() const { return FOnException; }
  void SetOnException(TExceptionEvent AValue) { FOnException = std::move(AValue); }

  // Where a real program's outside events come from: called when the queue is
  // empty with the milliseconds until the next timer (-1: none); it waits for
  // and feeds input, and answers false once the source is gone.
  using TEventPump = std::function<bool(Integer AWaitMs)>;
  void SetEventPump(TEventPump AValue) { FEventPump = std::move(AValue); }

 protected:
  void Notification(TComponent* AComponent, TOperation AOperation) override;

 private:
  friend class TCustomForm;
  bool WaitForMore();

  TCustomForm* FMainForm = nullptr;
  bool FMainFormOnTaskbar = false;
  bool FAutoDragDocking = true;
  Integer FHintCancelCount = 0;
  bool FTerminated = false;
  UnicodeString FTitle;
  HWND FHandle = 0;
  TExceptionEvent FOnException;
  TEventPump FEventPump;
};

// The message box that shows an exception's message (text, title); by
// default an error message box of the dialogs (answered by their hook in tests).
using TShowMessageProc = std::function<void(const UnicodeString& AText, const UnicodeString& ATitle)>;
// Returns the previous one; nil shows nothing.
TShowMessageProc SetShowExceptionProc(TShowMessageProc AProc);

// The process's application object.
TApplication* Application();

}  // namespace kestrane

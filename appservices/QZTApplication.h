#pragma once
// The global application object: log file, exception logging, the
// single-instance test, application timers on a timer pool, the settings
// component, theme switches, small bitmaps and a stopwatch.

#include <functional>
#include <memory>
#include <vector>

#include "appservices/QZTIniCtrl.h"
#include "appservices/QZTTimerPool.h"
#include "core/QZTProcs.h"
#include "platform/gfx/Graphics.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/win/WinTypes.h"

namespace kestrane {

enum TQZTApplicationOption : Byte {
  aoAutoRealizePalette,
  aoMouseCtrlActive,
  aoLogAlwaysClear,
  aoLogException,
  aoLogHeader,
  aoLogNr,
  aoLogTime,
  aoLogDate
};
using TQZTApplicationOptions = TSet<TQZTApplicationOption>;
enum TQZTLogAction : Byte { laNone, laClearLog, laBackupLog };
enum TQZTExitCode : Byte { ecQuit, ecReboot, ecRestart };
enum TQZTThemeMode : Byte { ttmNone, ttmPlatform, ttmNative };
enum TQZTEditMode : Byte { emInsert, emShift, emCtrl, emAlt, emCaps, emNum, emScroll };
using TQZTEditModes = TSet<TQZTEditMode>;

using TQZTExceptionEvent = std::function<void(TObject* Sender, Exception* E, bool& Cancel)>;
using TQZTMaxLogSizeEvent = std::function<void(TObject* Sender, const TQZTString& LogName, bool& Cancel)>;
using TQZTOnHeaderWrite = std::function<void(TObject* Sender, TStringList* Target)>;

// Application timers get identifiers 0xFD00 + slot, slots 1 .. 250.
constexpr Word QZTAppTimerBase = 0xFD00;
constexpr Integer QZTAppTimerSlots = 250;
// The message a theme change sends to forms and their controls.
constexpr UINT QZT_THEMECHANGE = 0xB0D6;

class TQZTApplication : public TComponent {
  KESTRANE_CLASS(TQZTApplication, TComponent)

 public:
  // The owner is not used: the object never has one.
  explicit TQZTApplication(TComponent* AOwner);
  ~TQZTApplication() override;

  // --- Log file
  // One entry, or one of the commands "#CR" (empty line), "#Header" (the
  // header) and "#Line" (80 "*"). The entry is appended under a lock on the
  // file shared with other programs. A file that cannot be opened drops the
  // entry; a failed write, or a lock not had within a few seconds, raises
  // EInOutError. An entry written from inside
  // another (a handler, or a timer while a backup lets messages through) is
  // written right after it.
  void LogWrite(const TQZTString& AText);
  // Logs the exception being handled (nothing when none is).
  void LogException(TObject* ASender);
  // OnException, then (unless cancelled) the log when aoLogException is set
  // and the class library's message box.
  void HandleException(TObject* ASender, Exception* E);

  const TQZTString& LogName() const { return FLogName; }
  void SetLogName(const TQZTString& AValue);
  TQZTPathPrefix LogPrefix() const { return FLogPrefix; }
  void SetLogPrefix(TQZTPathPrefix AValue);
  const TQZTString& LogMask() const { return FMask; }
  void SetLogMask(const TQZTString& AValue) { FMask = AValue; }
  Integer LogMaxsize() const { return FLogMaxSize; }
  void SetLogMaxsize(Integer AValue) { FLogMaxSize = AValue; }
  TQZTLogAction LogMaxAction() const { return FlogAction; }
  void SetLogMaxAction(TQZTLogAction AValue) { FlogAction = AValue; }
  TQZTApplicationOptions Options() const { return FOptions; }
  void SetOptions(TQZTApplicationOptions AValue) { FOptions = AValue; }
  const TQZTMaxLogSizeEvent& OnMaxLogSize() const { return FOnMaxLogSize; }
  void SetOnMaxLogSize(TQZTMaxLogSizeEvent AValue) { FOnMaxLogSize = std::move(AValue); }
  const TQZTOnHeaderWrite& OnHeaderWrite() const { return FOnHeaderWrite; }
  void SetOnHeaderWrite(TQZTOnHeaderWrite AValue) { FOnHeaderWrite = std::move(AValue); }
  const TQZTExceptionEvent& OnException() const { return FOnException; }
  void SetOnException(TQZTExceptionEvent AValue) { FOnException = std::move(AValue); }
  // The name the next backup of the log would get.
  TQZTString BackupLogName() const;

  // --- Program facts
  const TQZTString& Company() const { return FCompany; }
  void SetCompany(const TQZTString& AValue) { FCompany = AValue; }
  const TQZTString& Version() const { return FVersion; }
  void SetVersion(const TQZTString& AValue) { FVersion = AValue; }
  bool ForceANSI() const { return FForceAnsi; }
  void SetForceANSI(bool AValue) { FForceAnsi = AValue; }
  Byte DlgEffectDelay() const { return FEffectDelay; }
  void SetDlgEffectDelay(Byte AValue) { FEffectDelay = AValue; }
  TObject* MsgBox() const { return FMsgBoxStyle; }
  void SetMsgBox(TObject* AValue) { FMsgBoxStyle = AValue; }
  // "Software\" + company, title (or program file), version, each with "\".
  TQZTString GetDefaultRegPath();
  TQZTIniCtrl* Ini() const { return FIniCtrl.get(); }
  TQZTEditModes EditMode() const { return FEditMode; }
  void SetEditMode(TQZTEditModes AValue);
  const TNotifyEvent& OnEditModeChange() const { return FOnEditModeChange; }
  void SetOnEditModeChange(TNotifyEvent AValue) { FOnEditModeChange = std::move(AValue); }
  TQZTString UnicodeTitle();
  void SetUnicodeTitle(const TQZTString& AValue);

  // --- Single instance
  // Another instance of this program (same user) holds the shared record.
  bool IsPrevRunning() const { return FIsPrevRunning; }
  // The other instance's application window as it wrote it: a number from
  // another process, never a window of this one; this object passes it to no
  // window call.
  HWND PreviouseAppWin() const { return FPreviouseAppWin; }

  // --- Shutdown: False when refused (as it always is here).
  bool QuitWindows(TQZTExitCode AExitCode);

  // --- Application timers: 0 when no slot is free or the pool refuses.
  Word AddTimer(Word AInterval, TNotifyEvent ACallProc);
  Word AddTimerExt(Word AInterval, Integer ACallCount, bool AEnabled, TNotifyEvent ACallProc);
  // Only identifiers of the table (0xFD01 .. 0xFDFA) are acted on.
  void RemoveTimer(Word AIdent);
  TQZTTimerItem* GetTimer(Word AIdent) const;
  TQZTTimerPool* Timers() const { return FTimerPool.get(); }

  // --- Stopwatch
  double TimerFrequency() const { return static_cast<double>(FTimerFrequency); }
  void STWStart();
  double STWStopExt();
  Integer STWStop();

  // --- Bitmaps
  // 8 x 8: white, and the colour where exactly one of x and y is odd.
  TBitmap* GetBrushBitmap(TColor AColor);
  TBitmap* PatternBitmap();
  TBitmap* CheckBitmap() const { return FCheckBitmap.get(); }
  void SetCheckBitmap(TBitmap* AValue);
  Integer CheckDefWidth() const { return FCheckWidth; }
  Integer CheckDefHeight() const { return FCheckHeight; }
  Integer CheckCustomWidth() const { return FCheckBitmap ? FCheckBitmap->Width() / 6 : 0; }
  Integer CheckCustomHeight() const { return FCheckBitmap ? FCheckBitmap->Height() : 0; }

  // --- Themes
  bool XPThemesSupported() const;
  bool UseXPThemes() const;
  void SetUseXPThemes(bool AValue);
  bool UseXPThemesQZTOnly() const { return FQZTOnly; }
  void SetUseXPThemesQZTOnly(bool AValue);
  bool XPManifestAvailable() const { return FManifest; }
  bool ThemeUseColorProperty() const { return FThemeUseColorProperty; }
  void SetThemeUseColorProperty(bool AValue) { FThemeUseColorProperty = AValue; }
  TQZTThemeMode ThemeGlobalMode() const { return FGlobalThemeMode; }
  void SetThemeGlobalMode(TQZTThemeMode AValue);
  bool GetThemeModeSupported(TQZTThemeMode AMode) const;
  void DoThemeChange();

 private:
  void CheckPreviousInstance();
  Word TakeTimerSlot(const std::function<Integer(Word)>& AAdd);
  void WriteEntry(const TQZTString& AText, bool ACheckSize);
  void AppendHeader(std::vector<TQZTString>& ALines);

  struct TFreeComponent {
    void operator()(TComponent* AComponent) const { AComponent->Free(); }
  };

  bool FForceAnsi = false;
  TQZTString FMask = u"#tdl";
  TQZTString FCompany;
  TQZTString FVersion;
  TQZTApplicationOptions FOptions{aoMouseCtrlActive, aoLogAlwaysClear, aoLogHeader, aoLogNr};
  std::unique_ptr<TQZTIniCtrl, TFreeComponent> FIniCtrl;
  TQZTEditModes FEditMode{emInsert};
  TNotifyEvent FOnEditModeChange;
  Byte FEffectDelay = 3;
  std::unique_ptr<TBitmap> FMonoPattern;
  std::unique_ptr<TBitmap> FPatternBitmap;
  TColor FLastColor = static_cast<TColor>(0x1FFFFFFF);
  std::unique_ptr<TQZTTimerPool, TFreeComponent> FTimerPool;
  TQZTPathPrefix FLogPrefix = ppProgram;
  TQZTString FLogName;
  Integer FLogMaxSize = -1;
  Byte FUpdate = 0;
  Integer FCounter = 0;
  TQZTLogAction FlogAction = laNone;
  TQZTMaxLogSizeEvent FOnMaxLogSize;
  TQZTOnHeaderWrite FOnHeaderWrite;
  Int64 FTimerFrequency = 0;
  Int64 FStartTime = 0;
  std::unique_ptr<TBitmap> FCheckBitmap;
  TObject* FMsgBoxStyle = nullptr;
  HANDLE FMHandle = 0;
  bool FIsPrevRunning = false;
  HWND FPreviouseAppWin = 0;
  TQZTExceptionEvent FOnException;
  Integer FCheckHeight = 0;
  Integer FCheckWidth = 0;
  bool FQZTOnly = false;
  bool FUseXPThemes = true;
  bool FManifest = false;
  bool FThemeUseColorProperty = true;
  TQZTThemeMode FGlobalThemeMode = ttmPlatform;
  // Slots of the application timers in use (index 1 .. 250).
  bool FTimerSlots[QZTAppTimerSlots + 1] = {};
  // Entries that arrived while one was being written.
  bool FWriting = false;
  std::vector<TQZTString> FPending;
};

// The one global application object, created at start-up.
TQZTApplication* QZTApplication();

namespace testing_hooks {
// Frees the global object and creates a fresh one (as at start-up).
void QZTRecreateApplication();
}  // namespace testing_hooks

}  // namespace kestrane

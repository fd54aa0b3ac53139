/*
 * Keeps one process-wide application object that writes a shared log file, reports exceptions,
 * detects a second running copy through a named shared-memory record, hands out application timers
 * from a pool, switches themes across all forms, and builds small pattern bitmaps and a stopwatch.
 * Log entries go from LogWrite, which queues entries that arrive during a write, to WriteEntry,
 * which opens and locks the file, applies the size limit and appends one block. The object is
 * created at start-up through QZTApplication and is left unfreed at process exit. The
 * process-state entry can free it and create it again.
 */
#include "appservices/QZTApplication.h"

#include "appservices/QZTSysIn.h"
#include "appservices/QZTSystem.h"
#include "core/QZTStrings.h"
#include "core/QZTUnicode.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/ProcessState.h"
#include "platform/rtl/SafeWrite.h"
#include "platform/rtl/SystemObjects.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/Themes.h"
#include "platform/vcl/UxTheme.h"
#include "platform/win/Desktop.h"
#include "platform/win/SystemServices.h"
#include "platform/win/Windows.h"

namespace kestrane {

namespace {

// Starts the log anew; a failure raises with the error the system gave.
void ClearLog(TAppendFile& ALog) {
  const DWORD error = ALog.Clear();
  if (error != ERROR_SUCCESS) throw EInOutError(SysErrorMessage(error));
}

// Used both for the #Line command and as the divider inside each header.
const TQZTString kStars(80, u'*');

// Rethrows the captured exception to reach its type, and the first matching clause wins. A
// class-library Exception gives its Message, any other std::exception gives its what() text
// converted from UTF-8, and anything else gives a fixed text.
TQZTString ExceptionMessage(std::exception_ptr AException) {
  try {
    std::rethrow_exception(AException);
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return Utf8ToString(e.what());
  } catch (...) {
    return u"Unknown exception";
  }
}

}  // namespace

// The log name is set before anything can log. The single-instance test runs only outside the
// designer. The timer pool and the settings control are created without an owner and are freed by
// this object.
TQZTApplication::TQZTApplication(TComponent*) : TComponent(nullptr) {
  // An empty name yields the program path with extension .LOG under the current prefix.
  SetLogName(TQZTString());
  if (!ComponentState().Contains(csDesigning)) CheckPreviousInstance();
  FTimerPool.reset(new TQZTTimerPool(nullptr, 50));
  FEditMode = TQZTEditModes{emInsert};
  FIniCtrl.reset(new TQZTIniCtrl(nullptr));
  LARGE_INTEGER frequency;
  // If the performance counter is unavailable, FTimerFrequency stays 0, and STWStopExt then
  // returns 0.
  if (QueryPerformanceFrequency(&frequency)) FTimerFrequency = frequency.QuadPart;
  // The system check-box sheet is divided 4 across and 3 down to get one box, so a 52 x 39 sheet
  // gives 13 x 13. If loading or querying fails, both sizes stay 0.
  if (HBITMAP sheet = LoadBitmapW(0, OBM_CHECKBOXES)) {
    BITMAP info;
    if (GetObject(sheet, sizeof info, &info)) {
      FCheckWidth = info.bmWidth / 4;
      FCheckHeight = info.bmHeight / 3;
    }
    DeleteObject(sheet);
  }
}

// Owned parts are released before the mapping handle closes. Closing the handle drops this
// process's hold on the shared record; once every holder has closed it, a later start sees no
// previous instance.
TQZTApplication::~TQZTApplication() {
  FIniCtrl.reset();
  FMonoPattern.reset();
  FPatternBitmap.reset();
  FTimerPool.reset();
  FCheckBitmap.reset();
  if (FMHandle) CloseHandle(FMHandle);
}

// ---------------------------------------------------------------------------
// Single instance

void TQZTApplication::CheckPreviousInstance() {
  // The mapping is named after the upper-cased program file name without its folder, so copies
  // with the same file name in different folders share one record. For example, C:\Tools\App.exe
  // gives APP.EXE.
  const TQZTString name = ExtractFileName(QZTUpperCase(ParamStr(0)));
  // The 16 bytes, backed by the paging file, hold four 32-bit fields: instance, application
  // window, main form window, and a zero.
  FMHandle = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, name.c_str());
  if (!FMHandle) return;
  // GetLastError must be read straight after CreateFileMappingW. That call succeeds for an
  // existing name but sets ERROR_ALREADY_EXISTS.
  const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  auto* record = static_cast<uint32_t*>(MapViewOfFile(FMHandle, FILE_MAP_ALL_ACCESS, 0, 0, 16));
  if (!record) return;
  if (existed) {
    FIsPrevRunning = true;
    // Only the application window field written by the earlier copy is taken.
    FPreviouseAppWin = record[1];
  } else {
    // The first copy writes its own handles. The main form field is 0 while no main form exists.
    TCustomForm* mainForm = Application()->MainForm();
    record[0] = static_cast<uint32_t>(HInstance);
    record[1] = Application()->Handle();
    record[2] = mainForm ? mainForm->Handle() : 0;
    record[3] = 0;
  }
  // Only the view is unmapped. FMHandle stays open for the object's life, so the record persists
  // for copies started later.
  UnmapViewOfFile(record);
}

// ---------------------------------------------------------------------------
// Log file

void TQZTApplication::SetLogName(const TQZTString& AValue) {
  TQZTString v = AValue;
  // A blank name falls back to the program path with .LOG. A name without an extension gets .LOG
  // appended, so trace becomes trace.LOG.
  if (QZTIsBlank(v))
    v = ChangeFileExt(ParamStr(0), u".LOG");
  else if (QZTIsBlank(ExtractFileExt(v)))
    v += u".LOG";
  // Unless the prefix is ppFixed, only the file name is kept, placed in the folder the prefix
  // selects.
  FLogName = FLogPrefix == ppFixed ? v : QZTGetPrefixPath(FLogPrefix, true) + ExtractFileName(v);
}

void TQZTApplication::SetLogPrefix(TQZTPathPrefix AValue) {
  if (AValue == FLogPrefix) return;
  FLogPrefix = AValue;
  // Re-applies the current name so that its folder follows the new prefix.
  SetLogName(FLogName);
}

TQZTString TQZTApplication::BackupLogName() const {
  // Tries .l0, .l1 and so on in order and returns the first free name. With app.l0 and app.l1
  // present, app.LOG gives app.l2.
  for (Integer n = 0;; ++n) {
    // Any name that is taken, by a file or a folder, is passed over.
    const TQZTString name = ChangeFileExt(FLogName, u".l" + IntToStr(n));
    if (GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES) return name;
  }
}

// Order of the header: an empty line, start time, title, program path, then the version when set.
// Lines from OnHeaderWrite follow with a blank line after them, then a line of stars and the
// Entries: heading.
void TQZTApplication::AppendHeader(std::vector<TQZTString>& ALines) {
  const TDateTime now = Now();
  ALines.push_back(TQZTString());
  ALines.push_back(u"LogFile started: " + DateToStr(now) + u" " + TimeToStr(now));
  ALines.push_back(u"Application    : " + Application()->Title());
  ALines.push_back(u"Path/ExeName   : " + Application()->ExeName());
  if (!QZTIsBlank(FVersion)) ALines.push_back(u"Version        : " + FVersion);
  if (FOnHeaderWrite) {
    TStringList list;
    // The handler is copied before the call, so a handler that replaces OnHeaderWrite does not
    // destroy the function while it runs.
    TQZTOnHeaderWrite handler = FOnHeaderWrite;
    handler(this, &list);
    for (Integer i = 0; i < list.Count(); ++i) ALines.push_back(list[i]);
    ALines.push_back(TQZTString());
  }
  ALines.push_back(kStars);
  ALines.push_back(TQZTString());
  ALines.push_back(u"Entries:");
}

void TQZTApplication::LogWrite(const TQZTString& AText) {
  // An entry from inside another one (a handler, a timer while a backup lets
  // messages through) waits for it, so neither overwrites the other.
  if (FWriting) {
    // Handlers that log on every call must not keep the writer busy for ever.
    if (FPending.size() < 1000) FPending.push_back(AText);
    return;
  }
  FWriting = true;
  try {
    WriteEntry(AText, true);
    // The size was checked for the entry that brought these; checking again
    // would call the handler that logged them once more.
    while (!FPending.empty()) {
      // Queued entries are written oldest first. An entry queued while these are being written
      // joins the same loop.
      const TQZTString next = FPending.front();
      FPending.erase(FPending.begin());
      WriteEntry(next, false);
    }
  } catch (...) {
    // On failure the flag is reset and the queue is dropped, so the next call starts a fresh write
    // instead of queueing for ever.
    FWriting = false;
    FPending.clear();
    throw;
  }
  FWriting = false;
}

void TQZTApplication::WriteEntry(const TQZTString& AText, bool ACheckSize) {
  // The log is shared with other runs and programs: it is opened for
  // appending and locked, its size taken from the open file, and a backup or
  // a new start happens under that lock, so no entry of another writer is
  // lost; an entry is one write and the file is never read back.
  TAppendFile log(FLogName);
  // A lock that could not be had is raised. Any other open failure only drops this entry.
  if (log.Error() == ERROR_LOCK_VIOLATION)
    throw EInOutError(u"Cannot lock log file \"" + FLogName + u"\": " + SysErrorMessage(log.Error()));
  if (log.Error() != ERROR_SUCCESS) return;  // cannot be opened: dropped

  bool rewrite = false;
  // The size check applies only to a first-level entry, and only when the limit is above 100; the
  // default of -1 turns it off. With a limit of 1000, a file of size 1200 triggers the chosen
  // action.
  if (ACheckSize && FLogMaxSize > 100 && log.Size() > FLogMaxSize) {
    bool cancel = false;
    if (FOnMaxLogSize) {
      TQZTMaxLogSizeEvent handler = FOnMaxLogSize;
      handler(this, FLogName, cancel);
    }
    // A handler that sets Cancel skips the action and also this entry, since the method returns
    // before writing.
    if (cancel) return;
    switch (FlogAction) {
      case laNone:
        break;
      case laClearLog:
        // Clearing sets rewrite so that the emptied file starts with a header.
        rewrite = true;
        ClearLog(log);
        break;
      case laBackupLog: {
        // Only a log that moved away is started anew; when the move fails
        // the entries go on at its end rather than being thrown away.
        const bool moved = MoveFileW(FLogName.c_str(), BackupLogName().c_str()) != 0;
        Application()->ProcessMessages();
        if (moved) {
          // The open handle still refers to the moved file, so the log is opened again under its
          // own name before writing.
          const DWORD error = log.Reopen();
          if (error != ERROR_SUCCESS) throw EInOutError(SysErrorMessage(error));
          rewrite = true;
        }
        break;
      }
    }
  }
  // FUpdate stays 0 until this object has written its first entry. So aoLogAlwaysClear empties the
  // file, and aoLogHeader writes a header, only once per run.
  if (FOptions.Contains(aoLogAlwaysClear) && FUpdate == 0) ClearLog(log);

  std::vector<TQZTString> lines;
  if (rewrite || (FUpdate == 0 && FOptions.Contains(aoLogHeader))) AppendHeader(lines);
  // The three commands are matched exactly and case-sensitively. They neither advance the counter
  // nor use the mask.
  if (AText == u"#CR") {
    lines.push_back(TQZTString());
  } else if (AText == u"#Header") {
    AppendHeader(lines);
  } else if (AText == u"#Line") {
    lines.push_back(kStars);
  } else {
    // The increment goes through unsigned arithmetic, so passing the largest Integer wraps instead
    // of overflowing a signed value.
    FCounter = static_cast<Integer>(static_cast<uint32_t>(FCounter) + 1u);
    TQZTString line;
    // Each mask character adds one part. # adds the five-digit number and a colon, t and d add the
    // bracketed time and date when their options are set, and l adds the text; other characters
    // add nothing. With the default mask #tdl and only aoLogNr set, entry 42 reads 00042: text.
    for (WideChar c : FMask) {
      switch (c) {
        case u'#':
          if (FOptions.Contains(aoLogNr)) line += Format(u"%.5d", {FCounter}) + u": ";
          break;
        case u't':
          if (FOptions.Contains(aoLogTime)) line += u" [" + TimeToStr(Now()) + u"]";
          break;
        case u'd':
          if (FOptions.Contains(aoLogDate)) line += u" [" + DateToStr(Now()) + u"]";
          break;
        case u'l':
          line += AText;
          break;
        default:
          break;
      }
    }
    lines.push_back(line);
  }
  std::string bytes;
  // All lines go out as ANSI text with CRLF endings in a single Append, so another writer cannot
  // split an entry from its header.
  for (const auto& line : lines) bytes += StringToAnsi(line) + "\r\n";
  const DWORD error = log.Append(bytes);
  if (error != ERROR_SUCCESS) throw EInOutError(SysErrorMessage(error));
  // Records that the first entry has been written, which ends the once-per-run clear and header.
  if (FUpdate == 0) FUpdate = 1;
}

void TQZTApplication::LogException(TObject* ASender) {
  const std::exception_ptr current = std::current_exception();
  // Called outside a catch block, there is nothing to log.
  if (!current) return;
  // No code address is known for an exception here; the address logged is 0.
  const TQZTString message = Format(u"%s, Address: %p", {ExceptionMessage(current), static_cast<const void*>(nullptr)});
  TQZTString entry;
  auto* component = dynamic_cast<TComponent*>(ASender);
  // The sender decides the prefix. A null sender gives the message alone, a named component gives
  // class and name as in TForm1 (Name: Form1): message, and anything else gives the class only.
  if (!ASender)
    entry = message;
  else if (component && !component->Name().empty())
    entry = ASender->ClassName() + u" (Name: " + component->Name() + u"): " + message;
  else
    entry = ASender->ClassName() + u": " + message;
  LogWrite(entry);
}

void TQZTApplication::HandleException(TObject* ASender, Exception* E) {
  // OnException runs first and can cancel both the log entry and the message box.
  bool cancel = false;
  if (FOnException) {
    TQZTExceptionEvent handler = FOnException;
    handler(ASender, E, cancel);
  }
  if (cancel) return;
  if (FOptions.Contains(aoLogException)) LogException(ASender);
  Application()->ShowException(E);
}

// ---------------------------------------------------------------------------
// Program facts

TQZTString TQZTApplication::GetDefaultRegPath() {
  // With company Co, title Editor and version 2, the result is Software\Co\Editor\2\. A blank
  // title uses the full program path instead, and a blank company or version is left out.
  TQZTString path = u"Software\\";
  if (!QZTIsBlank(FCompany)) path += QZTIncludeTrailingBackslash(FCompany);
  const TQZTString title = Application()->Title();
  path += QZTIncludeTrailingBackslash(QZTIsBlank(title) ? ParamStr(0) : title);
  if (!QZTIsBlank(FVersion)) path += QZTIncludeTrailingBackslash(FVersion);
  return path;
}

void TQZTApplication::SetEditMode(TQZTEditModes AValue) {
  if (AValue == FEditMode) return;
  FEditMode = AValue;
  // The change event fires only when the new set differs from the old one.
  if (FOnEditModeChange) FOnEditModeChange(this);
}

TQZTString TQZTApplication::UnicodeTitle() {
  const HWND handle = Application()->Handle();
  // Without an application window, or on a system that is not NT-based, the title reads as empty.
  if (!handle || !QZTIsWinNT()) return {};
  const Integer length = GetWindowTextLengthW(handle);
  // The text is cut to the length the window reports.
  return GetWindowTextW(handle).substr(0, static_cast<size_t>(length));
}

void TQZTApplication::SetUnicodeTitle(const TQZTString& AValue) {
  const HWND handle = Application()->Handle();
  if (handle && QZTIsWinNT()) SetWindowTextW(handle, AValue);
}

// ---------------------------------------------------------------------------
// Shutdown

bool TQZTApplication::QuitWindows(TQZTExitCode AExitCode) {
  // ecRestart only logs the user off and needs no privilege. ecQuit shuts down and ecReboot
  // restarts, both forced, after the shutdown privilege is enabled on NT systems.
  UINT flags = EWX_LOGOFF;
  if (AExitCode != ecRestart) {
    if (QZTOSWinNT) {
      HANDLE token = 0;
      if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
      TOKEN_PRIVILEGES privileges;
      LookupPrivilegeValueW(nullptr, u"SeShutdownPrivilege", &privileges.Privileges[0].Luid);
      privileges.PrivilegeCount = 1;
      privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
      // The token is closed either way. A failed privilege change returns false before any exit is
      // requested.
      const bool adjusted = AdjustTokenPrivileges(token, 0, &privileges, 0, nullptr, nullptr) != 0;
      CloseHandle(token);
      if (!adjusted) return false;
    }
    flags = AExitCode == ecQuit ? (EWX_SHUTDOWN | EWX_FORCE) : (EWX_REBOOT | EWX_FORCE);
  }
  const bool ok = ExitWindowsEx(flags, 0) != 0;
  // The program is told to terminate only when the system accepted the request.
  if (ok) Application()->Terminate();
  return ok;
}

// ---------------------------------------------------------------------------
// Application timers

Word TQZTApplication::TakeTimerSlot(const std::function<Integer(Word)>& AAdd) {
  // Scans slots 1 to 250 for the first unused one; slot 3 gives identifier 0xFD03. When every slot
  // is in use, it returns 0 without calling the pool.
  Integer slot = 1;
  while (slot <= QZTAppTimerSlots && FTimerSlots[slot]) ++slot;
  if (slot > QZTAppTimerSlots) return 0;
  const Word ident = static_cast<Word>(QZTAppTimerBase + slot);
  const Integer index = AAdd(ident);
  FTimerSlots[slot] = true;
  return index == -1 ? 0 : ident;
}

Word TQZTApplication::AddTimer(Word AInterval, TNotifyEvent ACallProc) {
  // The pool's add call is wrapped, so both adders share the one slot search.
  return TakeTimerSlot([&](Word AIdent) { return FTimerPool->AddTimer(AIdent, AInterval, ACallProc); });
}

Word TQZTApplication::AddTimerExt(Word AInterval, Integer ACallCount, bool AEnabled, TNotifyEvent ACallProc) {
  return TakeTimerSlot(
      [&](Word AIdent) { return FTimerPool->AddTimerExt(AIdent, AInterval, ACallCount, AEnabled, ACallProc); });
}

void TQZTApplication::RemoveTimer(Word AIdent) {
  // Identifiers outside the table name no slot of ours.
  if (AIdent <= QZTAppTimerBase || AIdent > QZTAppTimerBase + QZTAppTimerSlots) return;
  FTimerPool->RemoveTimer(AIdent);
  // For example, identifier 0xFD05 frees slot 5.
  FTimerSlots[AIdent - QZTAppTimerBase] = false;
}

TQZTTimerItem* TQZTApplication::GetTimer(Word AIdent) const { return FTimerPool->GetTimer(AIdent); }

// ---------------------------------------------------------------------------
// Stopwatch

void TQZTApplication::STWStart() {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  FStartTime = counter.QuadPart;
}

double TQZTApplication::STWStopExt() {
  // A frequency of 0 means there is no high-resolution counter, and elapsed time reads as 0.
  if (FTimerFrequency == 0) return 0;
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  // Counts since STWStart divided by counts per second give seconds. Without a prior STWStart, the
  // start value is 0.
  return static_cast<double>(counter.QuadPart - FStartTime) / static_cast<double>(FTimerFrequency);
}

// Milliseconds, truncated, so 0.0127 s gives 12.
Integer TQZTApplication::STWStop() { return static_cast<Integer>(Trunc(STWStopExt() * 1000)); }

// ---------------------------------------------------------------------------
// Bitmaps

TBitmap* TQZTApplication::GetBrushBitmap(TColor AColor) {
  // The cached bitmap is reused while the colour stays the same.
  if (FPatternBitmap && AColor == FLastColor) return FPatternBitmap.get();
  // The bitmap is created once and filled white. Later calls repaint only the coloured cells, so
  // the white cells never change.
  if (!FPatternBitmap) {
    FPatternBitmap = std::make_unique<TBitmap>(8, 8, pf32bit);
    for (Integer y = 0; y < 8; ++y) {
      auto* row = static_cast<uint32_t*>(FPatternBitmap->ScanLine(y));
      for (Integer x = 0; x < 8; ++x) row[x] = 0xFFFFFFFF;
    }
  }
  const TColor rgb = ColorToRGB(AColor);
  // TColor keeps red in the low byte, while the 32-bit pixel needs blue there. So red and blue
  // swap and alpha is set: red 0x0000FF becomes 0xFFFF0000.
  const uint32_t pixel = 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
  for (Integer y = 0; y < 8; ++y) {
    auto* row = static_cast<uint32_t*>(FPatternBitmap->ScanLine(y));
    // Cells where exactly one of x and y is odd take the colour, which gives a checkerboard. Cell
    // (1,0) is coloured; (0,0) and (1,1) stay white.
    for (Integer x = 0; x < 8; ++x)
      if ((x % 2 == 1) != (y % 2 == 1)) row[x] = pixel;
  }
  FLastColor = AColor;
  return FPatternBitmap.get();
}

TBitmap* TQZTApplication::PatternBitmap() {
  // A copy of the colour-0 brush is made once and kept. The call also moves FLastColor to 0, so
  // the next brush request for another colour repaints the shared bitmap.
  if (!FMonoPattern) {
    auto pattern = std::make_unique<TBitmap>();
    pattern->Assign(GetBrushBitmap(0));
    FMonoPattern = std::move(pattern);
  }
  return FMonoPattern.get();
}

void TQZTApplication::SetCheckBitmap(TBitmap* AValue) {
  // The given bitmap is copied, not kept. CheckCustomWidth divides this copy's width by 6.
  if (!FCheckBitmap) FCheckBitmap = std::make_unique<TBitmap>();
  FCheckBitmap->Assign(AValue);
}

// ---------------------------------------------------------------------------
// Themes

bool TQZTApplication::XPThemesSupported() const { return StyleServices()->Enabled() && IsThemeActive() != 0; }

bool TQZTApplication::UseXPThemes() const { return FUseXPThemes && StyleServices()->Enabled() && UseThemes(); }

void TQZTApplication::SetUseXPThemes(bool AValue) {
  // Enabling is refused when themes are unavailable. At design time, or with styles disabled, only
  // the flag changes.
  if (AValue == FUseXPThemes || (AValue && !XPThemesSupported())) return;
  FUseXPThemes = AValue;
  if (ComponentState().Contains(csDesigning) || !StyleServices()->Enabled()) return;
  // The application window is told first, then the process theme properties change. Enabling
  // themes the controls and non-client areas; disabling clears them unless QZT-only mode is on,
  // which keeps them.
  SendMessageW(Application()->Handle(), WM_THEMECHANGED, 0, 0);
  if (AValue)
    SetThemeAppProperties(STAP_ALLOW_NONCLIENT | STAP_ALLOW_CONTROLS);
  else if (!FQZTOnly)
    SetThemeAppProperties(0);
  DoThemeChange();
}

void TQZTApplication::SetUseXPThemesQZTOnly(bool AValue) {
  if (AValue == FQZTOnly) return;
  FQZTOnly = AValue;
  // Turning QZT-only mode on enables process theming unless the global mode is ttmPlatform.
  // Turning it off changes nothing here.
  if (FQZTOnly && FGlobalThemeMode != ttmPlatform) {
    SetThemeAppProperties(STAP_ALLOW_NONCLIENT | STAP_ALLOW_CONTROLS);
    DoThemeChange();
  }
}

void TQZTApplication::SetThemeGlobalMode(TQZTThemeMode AValue) {
  if (AValue == FGlobalThemeMode) return;
  FGlobalThemeMode = AValue;
  DoThemeChange();
}

bool TQZTApplication::GetThemeModeSupported(TQZTThemeMode AMode) const {
  // ttmNone always works, ttmPlatform needs enabled styles, and ttmNative is never supported.
  switch (AMode) {
    case ttmNone:
      return true;
    case ttmPlatform:
      return StyleServices()->Enabled();
    case ttmNative:
      return false;
  }
  return false;
}

namespace {
// Walks every windowed descendant depth first. Only those whose window already exists get
// WM_THEMECHANGED, but the walk still goes down through the others.
void SendThemeChanged(TWinControl* AControl) {
  for (Integer i = 0; i < AControl->ControlCount(); ++i) {
    auto* child = dynamic_cast<TWinControl*>(AControl->Controls(i));
    if (!child) continue;
    if (child->HandleAllocated()) SendMessageW(child->Handle(), WM_THEMECHANGED, 0, 0);
    SendThemeChanged(child);
  }
}
}  // namespace

void TQZTApplication::DoThemeChange() {
  TScreen* screen = Screen();
  // Every form's window gets QZT_THEMECHANGE. Only visible forms also broadcast it to their
  // controls and pass WM_THEMECHANGED down, and the form itself gets WM_THEMECHANGED unless
  // QZT-only mode is set.
  for (Integer i = 0; i < screen->FormCount(); ++i) {
    TCustomForm* form = screen->Forms(i);
    SendMessageW(form->Handle(), QZT_THEMECHANGE, 0, 0);
    if (!form->Visible()) continue;
    TMessage message;
    message.Msg = QZT_THEMECHANGE;
    form->Broadcast(message);
    SendThemeChanged(form);
    if (!FQZTOnly) SendMessageW(form->Handle(), WM_THEMECHANGED, 0, 0);
  }
}

// ---------------------------------------------------------------------------
// The global object

namespace {

// Owns the global object. Free is the deleter, matching how components are released.
struct TGlobalApplication {
  struct TFree {
    void operator()(TQZTApplication* AApp) const { AApp->Free(); }
  };
  std::unique_ptr<TQZTApplication, TFree> App;
  // At exit the object stays: the window system, the handle tables and the
  // bitmaps it would release may already be gone by then.
  ~TGlobalApplication() { gAtExit = App.release(); }
  static inline TQZTApplication* gAtExit = nullptr;
};

TGlobalApplication& Global() {
  // What the object uses lives longer than the object.
  TDesktop::Instance();
  Application();
  // The static is built after the desktop and the class-library application, so by the language's
  // reverse order it is destroyed before them.
  static TGlobalApplication global;
  return global;
}

}  // namespace

TQZTApplication* QZTApplication() {
  auto& global = Global();
  // Created on first use, including after the process-state entry has freed it.
  if (!global.App) global.App.reset(new TQZTApplication(nullptr));
  return global.App.get();
}

namespace testing_hooks {
void QZTRecreateApplication() {
  auto& global = Global();
  // The old object is freed first. That closes its mapping handle, so the new object's
  // single-instance test does not find a record held by this same process.
  global.App.reset();
  global.App.reset(new TQZTApplication(nullptr));
}
}  // namespace testing_hooks

namespace {
// Created at start-up, before any main form exists.
[[maybe_unused]] const bool gCreated = (QZTApplication(), true);
// Made afresh after the window system it lives on.
const TProcessStateEntry kApplicationState(
    u"Application", TStateLayer::AppServices, [] { Global().App.reset(); }, [] { QZTApplication(); });
}  // namespace

}  // namespace kestrane

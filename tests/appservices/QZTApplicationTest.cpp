/*
 * Tests the application-services object: its log file (form, options, mask, clearing, size limit
 * and backups, entries written from inside an entry), exception logging, application timers,
 * single-instance detection across two processes, the stopwatch, brush and check bitmaps,
 * properties and theme switches. Each test gets a fresh object from the AppObject fixture, logging
 * to app.log in the test's private folder. Whole logs are compared with golden files after Log()
 * has masked the date, time, program name and title, which change from run to run.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

#include "AppTestKit.h"
#include "appservices/QZTApplication.h"
#include "appservices/QZTSysIn.h"
#include "core/QZTProcs.h"
#include "platform/rtl/Paths.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/UxTheme.h"
#include "platform/win/Windows.h"

namespace kestrane {
namespace {

// Fixture whose SetUp builds FApp through NewApp. TearDown undoes what tests may change globally:
// the show-exception procedure and the theme properties.
class AppObject : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    FApp = NewApp();
  }
  void TearDown() override {
    // The object is released before AppTest::TearDown removes the folder it writes its log into.
    FApp.reset();
    SetShowExceptionProc(FOldShow);
    // Puts the theme properties back to the full set in case a test switched themes off.
    SetThemeAppProperties(STAP_ALLOW_NONCLIENT | STAP_ALLOW_CONTROLS | STAP_ALLOW_WEBCONTENT);
    AppTest::TearDown();
  }
  // The object is released with Free rather than delete, so the unique_ptr carries this deleter.
  struct TFree {
    void operator()(TQZTApplication* a) const { a->Free(); }
  };
  using TAppPtr = std::unique_ptr<TQZTApplication, TFree>;
  // With the ppFixed prefix, the log name set here is used as given. MaxSizeEventCanVeto shows the
  // handler receiving exactly Path("app.log").
  TAppPtr NewApp() {
    TAppPtr app(new TQZTApplication(nullptr));
    app->SetLogPrefix(ppFixed);
    app->SetLogName(Path("app.log"));
    return app;
  }
  // The log with the parts that change from run to run replaced.
  std::string Log(const std::string& name = "app.log") const {
    std::string text = Slurp(name);
    // Dates in dd/dd/dddd form and times in dd:dd:dd form become placeholders so the golden files
    // stay fixed.
    text = std::regex_replace(text, std::regex(R"(\d\d/\d\d/\d\d\d\d)"), "<date>");
    text = std::regex_replace(text, std::regex(R"(\d\d:\d\d:\d\d)"), "<time>");
    auto replace = [&](const UnicodeString& what, const std::string& with) {
      // The log holds ANSI bytes, so the program name and title are converted the same way before
      // they are searched for.
      const std::string bytes = StringToAnsi(what);
      // Each search starts again from the top, so every occurrence is replaced.
      for (size_t at; (at = text.find(bytes)) != std::string::npos;) text.replace(at, bytes.size(), with);
    };
    replace(Application()->ExeName(), "<exe>");
    replace(Application()->Title(), "<title>");
    return text;
  }
  // Expected files come from the folder named by the KESTRANE_APPSERVICES_GOLDEN build definition.
  static std::string Golden(const char* name) {
    return SlurpPath(std::filesystem::path(KESTRANE_APPSERVICES_GOLDEN) / name);
  }
  TAppPtr FApp;
  // Initialised before SetUp runs. It removes any show procedure for the test, so nothing is
  // displayed, and keeps the old one for TearDown.
  TShowMessageProc FOldShow = SetShowExceptionProc(nullptr);
};

// Default options, plain entries and the three # words, lower-case "#line" included. The whole
// file must match log_default.txt.
TEST_F(AppObject, LogInTheDefaultForm) {
  FApp->LogWrite(u"first");
  FApp->LogWrite(u"second");
  FApp->LogWrite(u"#Line");
  FApp->LogWrite(u"#CR");
  FApp->LogWrite(u"#line");
  EXPECT_EQ(Log(), Golden("log_default.txt"));
}

// Every log option, a version and two extra header lines from the event. The Cyrillic entry checks
// how non-ASCII text lands in the file's bytes.
TEST_F(AppObject, LogWithEveryOption) {
  FApp->SetOptions(TQZTApplicationOptions{aoLogAlwaysClear, aoLogHeader, aoLogNr, aoLogTime, aoLogDate});
  FApp->SetVersion(u"1.2 beta");
  FApp->SetOnHeaderWrite([](TObject*, TStringList* target) {
    target->Add(u"Extra one");
    target->Add(u"Extra two");
  });
  FApp->LogWrite(u"first");
  FApp->LogWrite(u"#Header");
  FApp->LogWrite(u"Сообщение");
  EXPECT_EQ(Log(), Golden("log_all_options.txt"));
}

TEST_F(AppObject, MaskDecidesTheParts) {
  FApp->SetOptions(TQZTApplicationOptions{aoLogNr});
  FApp->SetLogMask(u"l#X");
  FApp->LogWrite(u"text");
  FApp->SetLogMask(u"#");
  FApp->LogWrite(u"gone");
  EXPECT_EQ(Slurp("app.log"), "text00001: \r\n00002: \r\n");
}

// Without aoLogAlwaysClear the old content stays. Turning the option on later does nothing for
// this object because its first write is over. A second object is a new run: it clears and numbers
// from 00001.
TEST_F(AppObject, FirstWriteOfARunClearsLaterOnesAppend) {
  Put("app.log", "old content\r\n");
  FApp->SetOptions(TQZTApplicationOptions{aoLogNr});
  FApp->LogWrite(u"kept");
  EXPECT_EQ(Slurp("app.log"), "old content\r\n00001: kept\r\n") << "no clear without aoLogAlwaysClear";
  FApp->SetOptions(TQZTApplicationOptions{aoLogNr, aoLogAlwaysClear});
  FApp->LogWrite(u"appended");
  EXPECT_EQ(Slurp("app.log"), "old content\r\n00001: kept\r\n00002: appended\r\n")
      << "only the first write of a run clears";
  auto second = NewApp();
  second->SetOptions(TQZTApplicationOptions{aoLogNr, aoLogAlwaysClear});
  second->LogWrite(u"new run");
  EXPECT_EQ(Slurp("app.log"), "00001: new run\r\n");
}

// Each entry "00001: 0123456789\r\n" takes 5 + 2 + 10 + 2 = 19 bytes, so twelve make 228. With the
// limit at 228, "00013: x\r\n" (10 bytes) is still added because 228 is not above the limit. The
// next write sees 238 > 228 and clears first.
TEST_F(AppObject, SizeLimitClearsTheLog) {
  FApp->SetOptions(TQZTApplicationOptions{aoLogNr});
  FApp->SetLogMaxsize(100);
  for (int i = 0; i < 12; ++i) FApp->LogWrite(u"0123456789");
  EXPECT_EQ(Slurp("app.log").size(), 12u * 19) << "100 or less: no limit";
  FApp->SetLogMaxsize(19 * 12);
  FApp->SetLogMaxAction(laClearLog);
  FApp->LogWrite(u"x");
  EXPECT_EQ(Slurp("app.log").size(), 12u * 19 + 10) << "a file of exactly the limit is not too large";
  FApp->LogWrite(u"after");
  const std::string log = Log();
  EXPECT_EQ(log.substr(0, 2), "\r\n") << "started anew with its header";
  EXPECT_NE(log.find("00014: after\r\n"), std::string::npos) << "the counter goes on";
  EXPECT_EQ(log.find("00013"), std::string::npos);
}

// The file starts at 200 bytes, already above 101, so the handler is asked. Cancelling leaves the
// file untouched and drops the entry.
TEST_F(AppObject, MaxSizeEventCanVeto) {
  FApp->SetOptions(TQZTApplicationOptions{aoLogNr});
  FApp->SetLogMaxsize(101);
  FApp->SetLogMaxAction(laClearLog);
  Put("app.log", std::string(200, 'x'));
  UnicodeString seen;
  FApp->SetOnMaxLogSize([&](TObject*, const TQZTString& name, bool& cancel) {
    seen = name;
    cancel = true;
  });
  FApp->LogWrite(u"vetoed");
  EXPECT_EQ(seen, Path("app.log"));
  EXPECT_EQ(Slurp("app.log"), std::string(200, 'x'));
  // Without the handler the next write clears the oversized file, and the entry is numbered 00001.
  FApp->SetOnMaxLogSize(nullptr);
  FApp->LogWrite(u"written");
  EXPECT_NE(Slurp("app.log").find("00001: written"), std::string::npos) << "a vetoed entry takes no number";
}

// app.l0 and app.l1 exist, so the backup name is app.l2. The 150-byte log moves there unchanged
// and a fresh log begins with its header.
TEST_F(AppObject, BackupsContinueAfterExistingOnes) {
  FApp->SetOptions(TQZTApplicationOptions{aoLogNr});
  FApp->SetLogMaxsize(101);
  FApp->SetLogMaxAction(laBackupLog);
  Put("app.l0", "zero");
  Put("app.l1", "one");
  Put("app.log", std::string(150, 'y'));
  EXPECT_EQ(FApp->BackupLogName(), Path("app.l2"));
  FApp->LogWrite(u"fresh");
  EXPECT_EQ(Slurp("app.l2"), std::string(150, 'y'));
  EXPECT_EQ(Slurp("app.l0"), "zero");
  const std::string log = Log();
  EXPECT_EQ(log.substr(0, 2), "\r\n");
  EXPECT_NE(log.find("00001: fresh\r\n"), std::string::npos);
}

// A folder named app.l0 occupies that number, so the next free name, app.l1, is chosen and the
// folder is left alone.
TEST_F(AppObject, BackupsPassOverNamesTakenByFolders) {
  FApp->SetOptions(TQZTApplicationOptions{aoLogNr});
  FApp->SetLogMaxsize(101);
  FApp->SetLogMaxAction(laBackupLog);
  Put("app.log", std::string(150, 'z'));
  std::filesystem::create_directory(FDir / "app.l0");
  EXPECT_EQ(FApp->BackupLogName(), Path("app.l1"));
  FApp->LogWrite(u"fresh");
  EXPECT_EQ(Slurp("app.l1"), std::string(150, 'z'));
  EXPECT_TRUE(std::filesystem::is_directory(FDir / "app.l0"));
  EXPECT_NE(Log().find("00001: fresh\r\n"), std::string::npos);
  EXPECT_LT(Slurp("app.log").size(), 300u) << "the log started anew";
}

// Entries written from the header and size events are not lost. The one from the header lands
// right after the outer entry (00002), and the one from the size check lands right after the entry
// that triggered it.
TEST_F(AppObject, EntriesFromInsideAnEntryAreKept) {
  FApp->SetOptions(TQZTApplicationOptions{aoLogNr, aoLogHeader});
  FApp->SetOnHeaderWrite([&](TObject*, TStringList* target) {
    target->Add(u"header line");
    FApp->LogWrite(u"from the header");
  });
  FApp->SetLogMaxsize(101);
  FApp->SetOnMaxLogSize([&](TObject*, const TQZTString&, bool&) { FApp->LogWrite(u"from the size check"); });
  FApp->LogWrite(u"outer");
  std::string log = Slurp("app.log");
  EXPECT_NE(log.find("00001: outer\r\n00002: from the header\r\n"), std::string::npos) << log;
  for (int i = 0; i < 5; ++i) FApp->LogWrite(u"more text to pass the limit");
  log = Slurp("app.log");
  EXPECT_NE(log.find("from the size check"), std::string::npos);
  EXPECT_NE(log.find("00007: more text to pass the limit\r\n00008: from the size check\r\n"), std::string::npos) << log;
}

// An entry whose file cannot be opened is dropped without an exception and takes no number: the
// next one is 00001.
TEST_F(AppObject, AnUnopenableLogDropsTheEntrySilently) {
  FApp->SetOptions(TQZTApplicationOptions{aoLogNr});
  FApp->SetLogName(Path("no/such/folder/app.log"));
  EXPECT_NO_THROW(FApp->LogWrite(u"lost"));
  FApp->SetLogName(Path("app.log"));
  FApp->LogWrite(u"kept");
  EXPECT_EQ(Slurp("app.log"), "00001: kept\r\n");
}

// An empty name becomes the program's file name with .LOG, and a bare name gets .LOG added.
// Changing the prefix moves the same name into the other folder.
TEST_F(AppObject, LogNamesFollowThePrefix) {
  auto app = NewApp();
  app->SetLogPrefix(ppProgram);
  app->SetLogName(u"");
  EXPECT_EQ(app->LogName(), QZTGetPrefixPath(ppProgram, true) + ExtractFileName(ChangeFileExt(ParamStr(0), u".LOG")));
  app->SetLogName(u"trace");
  EXPECT_EQ(app->LogName(), QZTGetPrefixPath(ppProgram, true) + u"trace.LOG");
  app->SetLogPrefix(ppWindows);
  EXPECT_EQ(app->LogName(), QZTGetPrefixPath(ppWindows, true) + u"trace.LOG");
}

// With no sender the entry is the message plus the address. A named sender adds its class and
// "(Name: …)", an unnamed one its class only. HandleException both logs and shows. Once
// OnException cancels, nothing is logged or shown, so there are four entries and one shown text.
TEST_F(AppObject, ExceptionsAreLoggedAndShown) {
  FApp->SetOptions(TQZTApplicationOptions{aoLogNr, aoLogException});
  std::vector<UnicodeString> shown;
  SetShowExceptionProc([&](const UnicodeString& text, const UnicodeString&) { shown.push_back(text); });
  TQZTTimerPool named(nullptr);
  named.SetName(u"Pool1");
  TQZTTimerPool unnamed(nullptr);
  try {
    throw EConvertError(u"bad value");
  } catch (Exception& e) {
    FApp->LogException(nullptr);
    FApp->LogException(&named);
    FApp->LogException(&unnamed);
    FApp->HandleException(&named, &e);
    FApp->SetOnException([](TObject*, Exception*, bool& cancel) { cancel = true; });
    FApp->HandleException(&named, &e);
  }
  // Outside the catch block no exception is in flight, so nothing is added.
  FApp->LogException(nullptr);  // nothing in flight: nothing logged
  // The address is printed as zeros, two hex digits per pointer byte.
  const std::string address = ", Address: " + std::string(sizeof(void*) * 2, '0');
  EXPECT_EQ(Slurp("app.log"), "00001: bad value" + address + "\r\n" + "00002: TQZTTimerPool (Name: Pool1): bad value" +
                                  address + "\r\n" + "00003: TQZTTimerPool: bad value" + address + "\r\n" +
                                  "00004: TQZTTimerPool (Name: Pool1): bad value" + address + "\r\n");
  EXPECT_EQ(shown.size(), 1u) << "the cancelled one is not shown";
}

TEST_F(AppObject, ApplicationTimers) {
  std::vector<Word> idents;
  int fired = 0;
  // The 250 timers take consecutive idents 0xFD01 to 0xFDFA. The next request finds every slot
  // taken and returns 0.
  for (int i = 0; i < 250; ++i) idents.push_back(FApp->AddTimer(50, [&](TObject*) { ++fired; }));
  EXPECT_EQ(idents.front(), 0xFD01);
  EXPECT_EQ(idents.back(), 0xFDFA);
  EXPECT_EQ(FApp->AddTimer(50, nullptr), 0) << "no slot left";
  EXPECT_EQ(FApp->Timers()->Count(), 250);
  EXPECT_EQ(FApp->Timers()->MinInterval(), 50);
  // Idents outside the table or never handed out, both below and above it, are ignored, so the
  // count stays 250.
  FApp->RemoveTimer(0xFD00);
  FApp->RemoveTimer(0x0005);
  FApp->RemoveTimer(0xFE00);  // beyond the table
  FApp->RemoveTimer(0xFFFF);
  EXPECT_EQ(FApp->Timers()->Count(), 250);
  FApp->RemoveTimer(0xFD05);
  EXPECT_EQ(FApp->GetTimer(0xFD05), nullptr);
  // Removing 0xFD05 frees its slot, and the next request gets it back as the lowest free one.
  EXPECT_EQ(FApp->AddTimerExt(100, 2, true, nullptr), 0xFD05) << "the lowest free slot";
  EXPECT_EQ(FApp->GetTimer(0xFD05)->CallCount(), 2);
  for (Word id : idents) FApp->RemoveTimer(id);
  EXPECT_EQ(FApp->Timers()->Count(), 0);
  // A zero interval is refused by the pool with an exception. The following request still gets
  // 0xFD01, so the refused one held no slot.
  EXPECT_THROW(FApp->AddTimer(0, nullptr), Exception) << "pool errors come through";
  EXPECT_EQ(FApp->AddTimer(50, nullptr), 0xFD01) << "a refused request takes no slot";
  FApp->AddTimer(50, [&](TObject*) { ++fired; });
  // Only the second timer counts. With a 50 ms interval, 200 ms on the virtual clock fire it 200 /
  // 50 = 4 times.
  TDesktop::Instance().Advance(200);
  EXPECT_EQ(fired, 4);
}

TEST_F(AppObject, SingleInstanceAcrossTwoProcesses) {
  EXPECT_FALSE(FApp->IsPrevRunning()) << "the first of this test's folder";
  // The fixture's object is released first so the forked child becomes the first instance.
  FApp.reset();
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child creates its object and sends its application window handle (0 if it found a previous
  // instance) through `ready`. It then blocks on `done` so it stays alive while the parent checks.
  // _exit skips the at-exit handlers and static destructors of the test process.
  if (child == 0) {
    TQZTApplication* first = new TQZTApplication(nullptr);
    const uint32_t window = first->IsPrevRunning() ? 0 : Application()->Handle();
    (void)!write(ready[1], &window, sizeof window);
    char c;
    (void)!read(done[0], &c, 1);
    _exit(0);
  }
  uint32_t childWindow = 0;
  ASSERT_EQ(read(ready[0], &childWindow, sizeof childWindow), static_cast<ssize_t>(sizeof childWindow));
  ASSERT_NE(childWindow, 0u);
  // A new object in the parent must see the child as the previous instance and report the child's
  // window.
  auto second = NewApp();
  EXPECT_TRUE(second->IsPrevRunning());
  EXPECT_EQ(second->PreviouseAppWin(), childWindow);
  second.reset();
  (void)!write(done[1], "x", 1);
  int status = 0;
  waitpid(child, &status, 0);
  auto third = NewApp();
  EXPECT_FALSE(third->IsPrevRunning()) << "the first instance has gone";
  EXPECT_EQ(third->PreviouseAppWin(), 0u);
}

TEST_F(AppObject, QuitWindowsIsRefused) {
  // Every exit code is refused, and the application is not marked as terminated.
  for (TQZTExitCode code : {ecQuit, ecReboot, ecRestart}) EXPECT_FALSE(FApp->QuitWindows(code));
  EXPECT_FALSE(Application()->Terminated());
}

TEST_F(AppObject, StopwatchOnThePlatformClock) {
  // The stopwatch counts 1000 ticks per second on the desktop's virtual clock. 1500 ms of advance
  // reads as 1500 from STWStop and 1.5 seconds from STWStopExt.
  EXPECT_EQ(FApp->TimerFrequency(), 1000.0);
  FApp->STWStart();
  TDesktop::Instance().Advance(1500);
  EXPECT_EQ(FApp->STWStop(), 1500);
  EXPECT_DOUBLE_EQ(FApp->STWStopExt(), 1.5);
}

// The brush is an 8-pixel checker. Pixels where x + y is even are white, for example (0,0) and
// (1,1), and the others take the colour, for example (1,0) and (0,3). The low 24 bits of each
// 32-bit pixel are compared.
TEST_F(AppObject, BrushAndCheckBitmaps) {
  TBitmap* brush = FApp->GetBrushBitmap(clRed);
  ASSERT_EQ(brush->Width(), 8);
  auto pixel = [&](TBitmap* b, int x, int y) { return static_cast<uint32_t*>(b->ScanLine(y))[x] & 0xFFFFFF; };
  EXPECT_EQ(pixel(brush, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(pixel(brush, 1, 1), 0xFFFFFFu);
  EXPECT_EQ(pixel(brush, 1, 0), 0xFF0000u);
  EXPECT_EQ(pixel(brush, 0, 3), 0xFF0000u);
  // The same bitmap is returned each time. Asking for blue recolours that one bitmap, so the
  // pointer held from the red request now shows blue.
  EXPECT_EQ(FApp->GetBrushBitmap(clRed), brush) << "cached";
  FApp->GetBrushBitmap(clBlue);
  EXPECT_EQ(pixel(brush, 1, 0), 0x0000FFu);
  TBitmap* pattern = FApp->PatternBitmap();
  EXPECT_NE(pattern, brush);
  EXPECT_EQ(pixel(pattern, 1, 0), 0u);
  EXPECT_EQ(pixel(pattern, 0, 0), 0xFFFFFFu);

  // Check images default to 13 × 13 and report no custom size until a sheet is set. A 96 × 16
  // sheet yields 16 × 16.
  EXPECT_EQ(FApp->CheckDefWidth(), 13);
  EXPECT_EQ(FApp->CheckDefHeight(), 13);
  EXPECT_EQ(FApp->CheckCustomWidth(), 0);
  TBitmap sheet(96, 16);
  FApp->SetCheckBitmap(&sheet);
  EXPECT_EQ(FApp->CheckCustomWidth(), 16);
  EXPECT_EQ(FApp->CheckCustomHeight(), 16);
}

TEST_F(AppObject, PropertiesAndTitle) {
  EXPECT_EQ(FApp->LogMask(), u"#tdl");
  EXPECT_EQ(FApp->Options(), (TQZTApplicationOptions{aoMouseCtrlActive, aoLogAlwaysClear, aoLogHeader, aoLogNr}));
  EXPECT_EQ(FApp->DlgEffectDelay(), 3);
  EXPECT_EQ(FApp->LogMaxsize(), -1);
  EXPECT_NE(FApp->Ini(), nullptr);
  int changes = 0;
  // Two SetEditMode calls raise the change event only once, with the application object as sender.
  FApp->SetOnEditModeChange([&](TObject* s) {
    EXPECT_EQ(s, FApp.get());
    ++changes;
  });
  FApp->SetEditMode(TQZTEditModes{emInsert});
  FApp->SetEditMode(TQZTEditModes{emCaps});
  EXPECT_EQ(changes, 1);
  // The class library's application window keeps no text of its own.
  EXPECT_EQ(FApp->UnicodeTitle(), GetWindowTextW(Application()->Handle()));

  // The class library's application object is global and outlives the fixture, so its title is
  // saved and put back.
  const UnicodeString oldTitle = Application()->Title();
  Application()->SetTitle(u"Demo");
  FApp->SetCompany(u"Acme");
  FApp->SetVersion(u"2.0");
  // Built as Software\Company\Title\Version\. A company of only a space and an empty version are
  // left out.
  EXPECT_EQ(FApp->GetDefaultRegPath(), u"Software\\Acme\\Demo\\2.0\\");
  FApp->SetCompany(u" ");
  FApp->SetVersion(u"");
  EXPECT_EQ(FApp->GetDefaultRegPath(), u"Software\\Demo\\");
  Application()->SetTitle(oldTitle);
}

TEST_F(AppObject, ThemeSwitches) {
  // Native theming is the one mode reported as unsupported. A form is shown so that switching
  // themes has a window to act on.
  EXPECT_TRUE(FApp->XPThemesSupported());
  EXPECT_TRUE(FApp->UseXPThemes());
  EXPECT_TRUE(FApp->GetThemeModeSupported(ttmNone));
  EXPECT_TRUE(FApp->GetThemeModeSupported(ttmPlatform));
  EXPECT_FALSE(FApp->GetThemeModeSupported(ttmNative));
  TForm* form = new TForm(Application());
  form->Show();
  FApp->SetUseXPThemes(false);
  EXPECT_FALSE(UseThemes());
  EXPECT_FALSE(FApp->UseXPThemes());
  FApp->SetUseXPThemes(true);
  EXPECT_TRUE(UseThemes());
  // With the library-only switch set, turning themes off leaves the global UseThemes on.
  FApp->SetUseXPThemesQZTOnly(true);
  FApp->SetUseXPThemes(false);
  EXPECT_TRUE(UseThemes()) << "only the library's own themes switched off";
  FApp->SetThemeGlobalMode(ttmNone);
  EXPECT_EQ(FApp->ThemeGlobalMode(), ttmNone);
  form->Free();
}

// QZTApplication() returns the same global object each time. The recreation hook replaces it with
// a fresh one whose timers are empty, so idents start again at 0xFD01. The second recreation
// leaves a fresh object for later tests.
TEST_F(AppObject, TheGlobalObjectCanBeRecreated) {
  TQZTApplication* global = QZTApplication();
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(QZTApplication(), global);
  global->AddTimer(50, nullptr);
  testing_hooks::QZTRecreateApplication();
  EXPECT_EQ(QZTApplication()->Timers()->Count(), 0);
  EXPECT_EQ(QZTApplication()->AddTimer(50, nullptr), 0xFD01);
  testing_hooks::QZTRecreateApplication();
}

}  // namespace
}  // namespace kestrane

// Settings and logs shared with other programs: two real processes writing
// at once keep every value and every entry; a damaged hive still reads.
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <regex>

#include "AppTestKit.h"
#include "appservices/QZTApplication.h"
#include "appservices/QZTIniCtrl.h"
#include "platform/vcl/Application.h"
#include "tests/support/FileMode.h"

// Passed to posix_spawn so the writer processes inherit this process's environment.
extern char** environ;

namespace kestrane {
namespace {

using testkit::ModeOf;
using testkit::TFileMode;

class SharedFiles : public AppTest {
 protected:
  // Runs two store_writer processes at once, tagged "a" and "b".
  void RunTwoWriters(const char* AMode, int ACount) {
    // Both children are spawned before either is waited on, so their writes overlap. Each gets the
    // mode, the folder, its tag and the count.
    const std::string folder = FDir.string(), count = std::to_string(ACount);
    pid_t pids[2];
    const char* tags[] = {"a", "b"};
    for (int i = 0; i < 2; ++i) {
      const char* args[] = {KESTRANE_STORE_WRITER, AMode, folder.c_str(), tags[i], count.c_str(), nullptr};
      ASSERT_EQ(posix_spawn(&pids[i], args[0], nullptr, nullptr, const_cast<char**>(args), environ), 0);
    }
    // An abnormal exit or a nonzero status fails the test and names the mode.
    for (pid_t pid : pids) {
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << AMode << " writer failed";
    }
  }
};

TEST_F(SharedFiles, TwoProcessesKeepEveryValue) {
  constexpr int kCount = 100;
  // The same writers run once per target. Section S must then hold a<i> and b<i> for each i, each
  // with value v<i>.
  for (TQZTIniTarget target : {itIniFile, itRegistry}) {
    SCOPED_TRACE(target == itIniFile ? "ini file" : "registry");
    RunTwoWriters(target == itIniFile ? "ini" : "reg", kCount);
    TQZTIniCtrl ini(nullptr);
    ini.SetIniPrefix(ppFixed);
    ini.SetIniFile(Path("settings.ini"));
    ini.SetRegPath(u"Software\\KestraneTest");
    ini.SetTarget(target);
    TStringList names;
    ini.ReadSection(u"S", &names);
    EXPECT_EQ(names.Count(), 2 * kCount);
    int kept = 0;
    for (const char16_t* tag : {u"a", u"b"})
      for (int i = 0; i < kCount; ++i) kept += ini.ReadString(u"S", tag + IntToStr(i), u"lost") == u"v" + IntToStr(i);
    EXPECT_EQ(kept, 2 * kCount);
  }
}

TEST_F(SharedFiles, TwoProcessesKeepEveryLogEntry) {
  constexpr int kCount = 150;
  for (const char* mode : {"log", "logbackup"}) {
    SCOPED_TRACE(mode);
    for (auto& entry : std::filesystem::directory_iterator(FDir))
      if (entry.path().filename().string().rfind("app.", 0) == 0) std::filesystem::remove(entry.path());
    RunTwoWriters(mode, kCount);
    // Every entry once, in the log or in one of its backups.
    std::map<std::string, int> seen;
    int files = 0;
    // Captures the tag and index after a five-digit number, for example "00042: a 17\r\n" yields
    // "a 17".
    const std::regex entry(R"(\d{5}: ([ab] \d+)\r\n)");
    for (auto& file : std::filesystem::directory_iterator(FDir)) {
      if (file.path().filename().string().rfind("app.", 0) != 0) continue;
      ++files;
      const std::string text = SlurpPath(file.path());
      for (std::sregex_iterator it(text.begin(), text.end(), entry), end; it != end; ++it) ++seen[(*it)[1]];
    }
    EXPECT_EQ(seen.size(), 2u * kCount);
    int once = 0;
    // Each entry must appear exactly once: a lost entry shrinks seen, and a doubled one fails this
    // count.
    for (const auto& [name, times] : seen) once += times == 1;
    EXPECT_EQ(once, 2 * kCount);
    // In backup mode the size limit must have produced more than two app.* files and kept the live
    // app.log under 1000 bytes.
    if (std::string(mode) == "logbackup") {
      EXPECT_GT(files, 2) << "the size limit made backups";
      EXPECT_LT(std::filesystem::file_size(FDir / "app.log"), 1000u);
    }
  }
}

// An application object of its own for each log test.
class SharedLog : public SharedFiles {
 protected:
  void SetUp() override {
    SharedFiles::SetUp();
    // A fresh application per test, freed in TearDown, so log options and numbering do not carry
    // over.
    App = new TQZTApplication(nullptr);
    App->SetLogPrefix(ppFixed);
  }
  void TearDown() override {
    App->Free();
    SharedFiles::TearDown();
  }
  TQZTApplication* App = nullptr;
};

TEST_F(SharedLog, ALogInAReadOnlyFolderIsStillWritten) {
  // Root ignores directory permissions, so the read-only case cannot be shown.
  if (geteuid() == 0) GTEST_SKIP() << "running as root: a read-only folder does not stop root";
  std::filesystem::create_directory(FDir / "ro");
  Put("ro/app.log", "earlier\r\n");
  ::chmod((FDir / "ro").c_str(), 0555);
  App->SetLogName(Path("ro/app.log"));
  App->SetOptions(TQZTApplicationOptions{aoLogNr});
  App->LogWrite(u"kept");
  ::chmod((FDir / "ro").c_str(), 0755);
  EXPECT_EQ(Slurp("ro/app.log"), "earlier\r\n00001: kept\r\n");
}

TEST_F(SharedLog, ALogKeepsItsMode) {
  Put("app.log", "");
  ::chmod((FDir / "app.log").c_str(), 0640);  // a replacement from a temporary file would be 0600
  App->SetLogName(Path("app.log"));
  // aoLogAlwaysClear empties the log; afterwards it must still have mode 0640 and hold only the
  // new entry.
  App->SetOptions(TQZTApplicationOptions{aoLogNr, aoLogAlwaysClear});
  App->LogWrite(u"private");
  EXPECT_EQ(ModeOf(FDir / "app.log"), TFileMode(0640));
  EXPECT_EQ(Slurp("app.log"), "00001: private\r\n");
}

TEST_F(SharedLog, ALogLockedTooLongIsAnError) {
  App->SetLogName(Path("app.log"));
  App->SetOptions(TQZTApplicationOptions{aoLogNr});
  Put("app.log", "");
  // A second descriptor holds an exclusive flock, so the log write has to wait for the lock.
  const int other = ::open((FDir / "app.log").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  // With the wait limited to 50 the write gives up with EInOutError; -1 is set back afterwards.
  testing_hooks::SetFileLockTimeout(50);
  EXPECT_THROW(App->LogWrite(u"waits too long"), EInOutError);
  testing_hooks::SetFileLockTimeout(-1);
  ::close(other);
  App->LogWrite(u"written");
  EXPECT_EQ(Slurp("app.log"), "00001: written\r\n") << "the refused entry took no number";
}

TEST_F(SharedFiles, ADamagedHiveStillReadsDefaults) {
  // A hive cut off inside a quoted key name.
  const std::string damaged = "KESTRANE-REGISTRY 1\nkey \"Software\nvalue";
  std::filesystem::create_directories(FDir / "hives");
  std::ofstream(FDir / "hives" / "HKEY_CURRENT_USER.hive", std::ios::binary) << damaged;
  std::vector<UnicodeString> reported;
  // Reads through the damaged hive report the error via OnException instead of throwing, and they
  // return the given defaults.
  Application()->SetOnException([&](TObject*, Exception* E) { reported.push_back(E->Message()); });
  TQZTIniCtrl ini(nullptr);
  ini.SetRegPath(u"Software\\KestraneTest");
  ini.SetTarget(itRegistry);
  EXPECT_EQ(ini.ReadString(u"S", u"Name", u"default"), u"default");
  EXPECT_EQ(ini.ReadInteger(u"S", u"Width", 640), 640);
  Application()->SetOnException(nullptr);
  ASSERT_EQ(reported.size(), 1u) << "the damage is reported once";
  EXPECT_NE(reported[0].find(u"HKEY_CURRENT_USER.hive"), UnicodeString::npos) << StringToUtf8(reported[0]);
  // A write, by contrast, throws, and the hive file stays byte for byte unchanged.
  EXPECT_THROW(ini.WriteString(u"S", u"Name", u"x"), ERegistryException);
  EXPECT_EQ(SlurpPath(FDir / "hives" / "HKEY_CURRENT_USER.hive"), damaged) << "never overwritten";
}

}  // namespace
}  // namespace kestrane

// A second program for the tests that share files between processes: it
// writes Count settings or log entries named after its Tag, as another
// program of the same user would.
//
//   store_writer ini|reg|log|logbackup <folder> <tag> <count>
//
// ini and reg write values <tag>0 .. <tag>N-1 into section S of
// <folder>/settings.ini or under HKEY_CURRENT_USER\Software\KestraneTest
// (hives in <folder>/hives); log and logbackup append entries "<tag> <i>" to
// <folder>/app.log, logbackup with a small size limit and backups.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "appservices/QZTApplication.h"
#include "appservices/QZTIniCtrl.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/Text.h"

using namespace kestrane;

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: store_writer ini|reg|log|logbackup <folder> <tag> <count>\n");
    return 2;
  }
  const std::string mode = argv[1], folder = argv[2];
  const UnicodeString tag = Utf8ToString(argv[3]);
  const int count = std::atoi(argv[4]);
  try {
    if (mode == "ini" || mode == "reg") {
      testing_hooks::SetRegistryFolder(Utf8ToString(folder + "/hives"));
      TQZTIniCtrl ini(nullptr);
      ini.SetIniPrefix(ppFixed);
      ini.SetIniFile(Utf8ToString(folder + "/settings.ini"));
      ini.SetRegPath(u"Software\\KestraneTest");
      ini.SetTarget(mode == "ini" ? itIniFile : itRegistry);
      for (int i = 0; i < count; ++i) ini.WriteString(u"S", tag + IntToStr(i), u"v" + IntToStr(i));
    } else if (mode == "log" || mode == "logbackup") {
      TQZTApplication* app = QZTApplication();
      app->SetLogPrefix(ppFixed);
      app->SetLogName(Utf8ToString(folder + "/app.log"));
      app->SetOptions(TQZTApplicationOptions{aoLogNr});
      if (mode == "logbackup") {
        app->SetLogMaxsize(400);
        app->SetLogMaxAction(laBackupLog);
      }
      for (int i = 0; i < count; ++i) app->LogWrite(tag + u" " + IntToStr(i));
    } else {
      return 2;
    }
  } catch (const Exception& e) {
    std::fprintf(stderr, "store_writer: %s\n", StringToUtf8(e.Message()).c_str());
    return 1;
  }
  return 0;
}

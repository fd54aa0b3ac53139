#pragma once
// The demo's main window on the headless desktop for a fuzz target: a folder
// of its own for the layout files the window reads and writes, the errors the
// application showed, layouts as bytes in and out, and the floating forms.
//
// The window's files live in the current folder, so the session enters its
// folder only while an input runs and leaves it before the fuzzer writes its
// findings (Fail leaves it too).

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/MainForm.h"
#include "docking/QZTDckFloat.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Desktop.h"

namespace kestrane::demofuzz {

namespace fs = std::filesystem;

class TDemoSession {
 public:
  // The desktop and the application, once per process.
  TDemoSession() : FHome(fs::current_path()) {
    FFolder = fs::temp_directory_path() / ("kestrane-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(FFolder);
    TDesktop::Instance().Reset({{{0, 0, 1280, 1024}, {0, 0, 1280, 984}}});
    Application()->SetOnException([this](TObject*, Exception* E) { Errors.push_back(StringToUtf8(E->Message())); });
  }
  ~TDemoSession() {
    std::error_code ignored;
    fs::remove_all(FFolder, ignored);
  }
  TDemoSession(const TDemoSession&) = delete;
  TDemoSession& operator=(const TDemoSession&) = delete;

  void Enter() { fs::current_path(FFolder); }
  void Leave() { fs::current_path(FHome); }

  [[noreturn]] void Fail(const std::string& AWhat) {
    std::fprintf(stderr, "%s\n", AWhat.c_str());
    Leave();
    std::abort();
  }

  // A new main window, shown as the program shows it.
  TfrmMain* Start() {
    Application()->Initialize();
    TfrmMain* form = nullptr;
    Application()->CreateForm(form);
    form->Show();
    Pump();
    return form;
  }

  static void Pump() {
    Application()->ProcessMessages();
    TDesktop::Instance().Advance(0);
  }

  static std::string Save(TfrmMain* AForm) {
    TBytesStream s;
    AForm->DockManager->SaveToStream(s);
    return std::string(s.Bytes().begin(), s.Bytes().begin() + std::ptrdiff_t(s.Size()));
  }

  static void Load(TfrmMain* AForm, const std::string& ABytes) {
    TBytesStream s(TBytes(ABytes.begin(), ABytes.end()));
    AForm->DockManager->LoadFromStream(s);
  }

  // A saved layout as two saves of the same arrangement match: its floating
  // sites in sorted order and its coefficients to 12 significant digits.
  // Sites are saved newest first and a load makes the floating ones in
  // document order, so a load and a save list them the other way round;
  // coefficients are written to 15 digits and scaled by the layout pass after
  // a load, which can move the last one.
  static std::string Comparable(const std::string& ALayout) {
    std::string text = WithSortedFloatingSites(ALayout);
    const std::string key = "dsize=\"";
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
      at += key.size();
      const size_t end = text.find('"', at);
      if (end == std::string::npos) break;
      char value[32];
      std::snprintf(value, sizeof value, "%.12g", std::strtod(text.substr(at, end - at).c_str(), nullptr));
      text.replace(at, end - at, value);
    }
    return text;
  }

  static std::vector<TQZTFloatingForm*> FloatingForms() {
    std::vector<TQZTFloatingForm*> forms;
    for (Integer i = 0; i < Screen()->FormCount(); ++i)
      if (auto* f = dynamic_cast<TQZTFloatingForm*>(Screen()->Forms(i))) forms.push_back(f);
    return forms;
  }

  // Floating forms belong to the application, not to the main window. Only
  // empty ones may go: a form takes the panels it holds along.
  void FreeFloatingForms() {
    for (TQZTFloatingForm* f : FloatingForms()) {
      if (f->Site()->PanelCount()) Fail("a floating form to free still holds a panel");
      delete f;
    }
  }

  std::vector<std::string> Errors;  // what the application showed

 private:
  static std::string WithSortedFloatingSites(const std::string& ALayout) {
    const std::string open = "\t<site floating=\"1\"", close = "\n\t</site>";
    std::vector<std::string> sites;
    std::string rest;
    size_t at = 0, first = std::string::npos;
    for (size_t begin; (begin = ALayout.find(open, at)) != std::string::npos;) {
      const size_t end = ALayout.find(close, begin);
      if (end == std::string::npos) break;
      if (first == std::string::npos) first = rest.size() + (begin - at);
      rest.append(ALayout, at, begin - at);
      sites.push_back(ALayout.substr(begin, end + close.size() - begin));
      at = end + close.size();
    }
    rest.append(ALayout, at);
    if (sites.empty()) return ALayout;
    std::sort(sites.begin(), sites.end());
    std::string joined;
    for (const std::string& site : sites) joined += site;
    return rest.insert(first, joined);
  }

  fs::path FHome, FFolder;
};

}  // namespace kestrane::demofuzz

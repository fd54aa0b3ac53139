#pragma once
// A form on the headless desktop with one or two dock sites, panels made by
// name, an event log, and injected mouse input on the virtual clock.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docking/QZTDckSite.h"
#include "platform/rtl/ProcessState.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Desktop.h"
#include "platform/win/Windows.h"

namespace kestrane::sitetest {

using TLog = std::vector<std::string>;

inline std::string NameOf(const TObject* AObject) {
  if (!AObject) return "nil";
  if (auto* c = dynamic_cast<const TComponent*>(AObject)) return StringToUtf8(c->Name());
  return "?";
}

// Form at (100, 100), client 800 x 600; site A fills the left 500 pixels,
// site B the rest when made.
class SiteFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    Form = new TForm(nullptr);
    Form->SetName(u"Form");
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(100, 100, 800, 600);
    A = NewSite("A", Bounds(0, 0, 500, 600));
    Form->Show();
    Pump();
  }

  void TearDown() override {
    delete Form;
    Form = nullptr;
    ResetProcessState();
  }

  // Without a document space unless asked: panels then split and tab plainly.
  TQZTDockSite* NewSite(const char* AName, TRect ABounds, bool AUseSpace = false) {
    auto* site = new TQZTDockSite(Form);
    site->SetName(Utf8ToString(AName));
    site->SetUseSpace(AUseSpace);
    site->SetBoundsRect(ABounds);
    site->SetParent(Form);
    site->SetOnChange([this, site](TObject*) { Log(NameOf(site) + " OnChange"); });
    return site;
  }

  TQZTDockPanel* NewPanel(const char* AName, TWinControl* AOwner = nullptr) {
    auto* p = new TQZTDockPanel(AOwner ? static_cast<TComponent*>(AOwner) : Form);
    p->SetName(Utf8ToString(AName));
    p->SetCaption(Utf8ToString(AName));
    p->SetBounds(0, 0, 200, 150);
    return p;
  }

  void Log(const std::string& AText) {
    if (Logging) Events.push_back(AText);
  }

  static void Pump() {
    Application()->ProcessMessages();
    TDesktop::Instance().Advance(0);
  }
  static void MoveTo(TPoint P) { TDesktop::Instance().MouseMove(P.X, P.Y); }
  static void Press(TPoint P, TMouseButton B = TMouseButton::mbLeft) {
    MoveTo(P);
    TDesktop::Instance().MouseDown(B);
  }
  static void Release(TMouseButton B = TMouseButton::mbLeft) { TDesktop::Instance().MouseUp(B); }
  static void Click(TPoint P, TMouseButton B = TMouseButton::mbLeft) {
    Press(P, B);
    Release(B);
  }
  static TPoint Center(const TRect& R) { return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }
  // Screen point of a client point of a control.
  static TPoint At(TControl* AControl, TPoint APoint) { return AControl->ClientToScreen(APoint); }
  // Screen centre of tab I of a tab group of a site.
  static TPoint TabCenter(TQZTDockSite* ASite, TQZTDockZone* AGroup, Integer AIndex) {
    return ASite->ClientToScreen(Center(AGroup->Tabs(AIndex).Bounds));
  }
  static TPoint HeaderCenter(TQZTDockPanel* P) {
    TRect h = P->HeaderArea();
    return P->ClientToScreen({h.Left + 20, (h.Top + h.Bottom) / 2});
  }
  static TPoint ButtonCenter(TQZTDockPanel* P, TQZTPanelBtnKind K) {
    return P->ClientToScreen(Center(P->ButtonsData().Buttons[K]));
  }
  // Whether a window waits for a paint.
  static bool NeedsPaint(TWinControl* AControl) {
    TRect r;
    return GetUpdateRect(AControl->Handle(), &r, false);
  }

  TForm* Form = nullptr;
  TQZTDockSite* A = nullptr;
  TLog Events;
  bool Logging = true;
};

}  // namespace kestrane::sitetest

// A monkey on the demo's main window: the fuzzer's bytes become what a user
// does on the headless desktop (mouse moves, presses and releases aimed at
// headers, tabs, splitters, guides, auto-hide strips, glows, caption buttons
// and menus; keys; the clock going on). After every step each dock site's
// zone tree keeps its invariants, a slid-out auto-hide panel is where it
// slides to, and no window the framework shows for a drag (guides, preview, a
// floating form in dragging mode), as a floating form (one without a visible
// panel) or around a form (glows) is left visible without a reason. At the
// end, with the mouse let go, saving, loading that and saving again gives the
// same bytes.
//
// Each input starts a fresh main window in a folder of its own process, with
// the look, the mouse and the clock put back, so that an input replays alone.

#include <cstdint>
#include <string>
#include <vector>

#include "docking/QZTDckDrag.h"
#include "docking/QZTDckGlow.h"
#include "fuzz/demo/DemoSession.h"
#include "platform/vcl/Themes.h"
#include "tests/docking/ZoneTestKit.h"

namespace {

using namespace kestrane;
using demofuzz::TDemoSession;

TDemoSession& Session() {
  static TDemoSession session;
  return session;
}

std::string gSteps;  // what the input did so far, for the failure report

[[noreturn]] void Fail(const std::string& AWhat) { Session().Fail(AWhat + "\nsteps: " + gSteps); }

class TInput {
 public:
  TInput(const uint8_t* AData, size_t ASize) : P(AData), N(ASize) {}
  bool More() const { return I < N; }
  uint8_t Next() { return I < N ? P[I++] : 0; }
  // 0 .. ACount - 1.
  Integer Pick(size_t ACount) { return ACount ? Integer(Next() % ACount) : 0; }

 private:
  const uint8_t* P;
  size_t N, I = 0;
};

TDesktop& Desk() { return TDesktop::Instance(); }

void Pump() { TDemoSession::Pump(); }

TPoint Center(const TRect& R) { return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }
TPoint ScreenCenter(TControl* AControl, const TRect& R) { return AControl->ClientToScreen(Center(R)); }

std::vector<TQZTDockSite*> Sites() {
  std::vector<TQZTDockSite*> sites;
  for (TQZTDockSite* s = FirstDockSite(); s; s = s->NextSite()) sites.push_back(s);
  return sites;
}

std::vector<TQZTDockZone*> Zones(TQZTDockZone* ARoot) {
  std::vector<TQZTDockZone*> all{ARoot};
  for (size_t i = 0; i < all.size(); ++i)
    for (Integer k = 0; k < all[i]->ZoneCount(); ++k) all.push_back(all[i]->Zones(k));
  return all;
}

std::vector<TQZTFloatingForm*> FloatingForms() { return TDemoSession::FloatingForms(); }

bool Shows(HWND AWnd) { return IsWindowVisible(AWnd) && Desk().WindowCoverage(AWnd) != TWindowCover::None; }

// --- Where the monkey aims -------------------------------------------------------------

enum TAim : uint8_t {
  aimHeader,
  aimPanelButton,
  aimTab,
  aimTabButton,
  aimSplitter,
  aimStrip,
  aimGuide,
  aimGlow,
  aimFloatCaption,
  aimMenuBar,
  aimMenuItem,
  aimAnywhere,
  aimCount
};

// Screen points of one kind of target, as the windows are now.
std::vector<TPoint> Targets(TAim AAim, TfrmMain* AForm) {
  std::vector<TPoint> pts;
  for (TQZTDockSite* s : Sites()) {
    if (!s->Showing()) continue;
    switch (AAim) {
      case aimHeader:
      case aimPanelButton:
        for (Integer i = 0; i < s->PanelCount(); ++i) {
          TQZTDockPanel* p = s->Panels(i);
          if (!p->Showing() || !p->HaveHeader()) continue;
          if (AAim == aimHeader) {
            const TRect h = p->HeaderArea();
            pts.push_back(ScreenCenter(p, h));
            pts.push_back(p->ClientToScreen({h.Left + 6, (h.Top + h.Bottom) / 2}));
          } else {
            for (TQZTPanelBtnKind k : {pbMenu, pbPin, pbMaximize, pbClose})
              if (p->ButtonsData().Kinds.Contains(k)) pts.push_back(ScreenCenter(p, p->ButtonsData().Buttons[k]));
          }
        }
        break;
      case aimTab:
      case aimTabButton:
      case aimSplitter:
        for (TQZTDockZone* z : Zones(s->RootZone())) {
          if (!z->Showing()) continue;
          if (AAim == aimTab)
            for (Integer i = 0; i < z->TabCount(); ++i) pts.push_back(ScreenCenter(s, z->Tabs(i).Bounds));
          if (AAim == aimTabButton) {
            for (Integer i = 0; i < z->TabCount(); ++i)
              if (!z->Tabs(i).CloseBtn.IsEmpty()) pts.push_back(ScreenCenter(s, z->Tabs(i).CloseBtn));
            for (const TRect& r : z->TabAreaBtns())
              if (!r.IsEmpty()) pts.push_back(ScreenCenter(s, r));
          }
          if (AAim == aimSplitter)
            for (Integer i = 0; i < z->SplitterCount(); ++i) pts.push_back(ScreenCenter(s, z->Splitters(i).Bounds));
        }
        break;
      case aimStrip:
        for (TAlign side : {alLeft, alTop, alRight, alBottom})
          if (TAutoHideSide* strip = s->AutoHideSide(side); strip && strip->Showing())
            for (const TAutoHideTab& t : strip->Tabs()) pts.push_back(ScreenCenter(strip, t.Bounds));
        break;
      case aimGuide:
        for (Integer k = hsLeft; k <= hsCenter; ++k)
          if (THotSpot* h = s->HotSpot(TQZTHotSpotKind(k)); h && h->HandleAllocated() && Shows(h->Handle()))
            for (const TRect& r : h->Layout())
              if (!r.IsEmpty()) {
                const TPoint c = Center(r);
                pts.push_back({h->State().Bounds.Left + c.X, h->State().Bounds.Top + c.Y});
              }
        break;
      default:
        break;
    }
  }
  if (AAim == aimGlow || AAim == aimFloatCaption)
    for (TQZTFloatingForm* f : FloatingForms()) {
      if (!f->Visible()) continue;
      if (AAim == aimFloatCaption) {
        pts.push_back(ScreenCenter(f, f->Header()));
        for (TQZTPanelBtnKind k : {pbMenu, pbPin, pbMaximize, pbClose})
          if (f->ButtonsData().Kinds.Contains(k)) pts.push_back(ScreenCenter(f, f->ButtonsData().Buttons[k]));
        const TRect b = f->BoundsRect();
        pts.push_back({b.Right - 1, b.Bottom - 1});
        pts.push_back({b.Left, (b.Top + b.Bottom) / 2});
      } else {
        for (TAlign side : {alLeft, alTop, alRight, alBottom})
          if (TGlow* g = f->Glow(side); g && g->HandleAllocated() && Shows(g->Handle())) {
            const TRect r = g->GlowBounds();
            pts.push_back(Center(r));
            pts.push_back({r.Left + 2, r.Top + 2});
          }
      }
    }
  if (AAim == aimMenuBar && AForm->MenuBar()) {
    const std::vector<TMenuItem*> items = AForm->MenuBar()->BarItems();
    for (Integer i = 0; i < Integer(items.size()); ++i)
      pts.push_back(ScreenCenter(AForm->MenuBar(), AForm->MenuBar()->ItemRect(i)));
  }
  if (AAim == aimMenuItem && ActiveMenu()) {
    std::vector<TMenuItem*> items{ActiveMenu()->Items()};
    for (size_t i = 0; i < items.size(); ++i) {
      for (Integer k = 0; k < items[i]->Count(); ++k) items.push_back(items[i]->Items(k));
      const TRect r = MenuItemScreenRect(items[i]);
      if (!r.IsEmpty()) pts.push_back(Center(r));
    }
  }
  return pts;
}

// --- Checks ----------------------------------------------------------------------------

// The tick of the last step a drag was running in.
DWORD gDragSeen = 0;
// Guides fade out in 100 ms and the preview in 50; after this they are gone.
constexpr DWORD kFadeMs = 300;

// With ANormalized, also what the layout pass's normalisation promises: true
// once everything has settled.
void CheckTrees(const char* AWhen, bool ANormalized = false) {
  for (TQZTDockSite* s : Sites()) {
    zonetest::TNamedPanels panels;
    for (Integer i = 0; i < s->PanelCount(); ++i) {
      TQZTDockPanel* p = s->Panels(i);
      panels.emplace_back(StringToUtf8(p->Caption()), p->ZonePanel());
      if (p->Site() != s) Fail(std::string(AWhen) + ": panel " + StringToUtf8(p->Caption()) + " of another site");
    }
    const std::string err = zonetest::CheckZoneTree(s->ZoneTree(), panels, ANormalized);
    if (!err.empty()) Fail(std::string(AWhen) + ": site " + StringToUtf8(s->Name()) + ": " + err);
    // A slid-out panel sits where the shifter puts it, whatever resized since.
    if (TQZTDockPanel* p = s->ShiftingPanel(); p && s->Shifter()->State() == pssOpened)
      if (p->BoundsRect() != s->Shifter()->CalcBounds())
        Fail(std::string(AWhen) + ": the slid-out panel " + StringToUtf8(p->Caption()) + " is not where it slides to");
  }
}

void CheckWindows(const char* AWhen) {
  const bool dragging = CurrentDragObject() != nullptr;
  if (dragging) gDragSeen = GetTickCount();
  const bool settled = !dragging && GetTickCount() - gDragSeen >= kFadeMs;
  for (HWND h : GetTopLevelWindows()) {
    if (!Shows(h)) continue;
    TWinControl* c = FindControl(h);
    std::string what;
    if (dynamic_cast<THotSpot*>(c) && settled) what = "a docking guide";
    if (dynamic_cast<TDockingRect*>(c) && settled) what = "the drop preview";
    if (auto* f = dynamic_cast<TQZTFloatingForm*>(c)) {
      if (f->IsDragging() && !dragging) what = "a floating form in dragging mode";
      bool holds = false;
      for (Integer i = 0; i < f->Site()->PanelCount(); ++i) holds = holds || f->Site()->Panels(i)->PanelVisible();
      if (!holds && !dragging) what = "a floating form without a visible panel";
    }
    if (auto* g = dynamic_cast<TGlow*>(c)) {
      TQZTFloatingForm* f = nullptr;
      for (TQZTFloatingForm* ff : FloatingForms())
        if (ff->Glow(g->Side()) == g) f = ff;
      if (!f || !f->Visible() || f->WindowState() == wsMinimized) what = "a glow of a form that is not shown";
      if (f && f->WindowState() == wsMaximized) what = "a glow of a maximised form";
    }
    if (!what.empty()) Fail(std::string(AWhen) + ": " + what + " is left on screen");
  }
}

void Check(const char* AWhen) {
  CheckTrees(AWhen);
  CheckWindows(AWhen);
}

// --- The session -----------------------------------------------------------------------

void Key(const std::vector<int>& AKeys) {
  for (int k : AKeys) Desk().KeyDown(k);
  for (auto it = AKeys.rbegin(); it != AKeys.rend(); ++it) Desk().KeyUp(*it);
}

const char* Step(TInput& in, TfrmMain* form, bool& leftDown) {
  switch (in.Next() % 12) {
    case 0:
    case 1:
    case 2: {
      // Aim at something, a little off now and then.
      const std::vector<TPoint> pts = Targets(TAim(in.Next() % aimCount), form);
      const uint8_t where = in.Next(), jitter = in.Next();
      TPoint p{Integer(where) * 5, Integer(jitter) * 4};
      if (!pts.empty()) {
        p = pts[size_t(where) % pts.size()];
        if (jitter & 0x80) p = {p.X + (jitter & 7) - 3, p.Y + ((jitter >> 3) & 7) - 3};
      }
      Desk().MouseMove(p.X, p.Y);
      return "move";
    }
    case 3:
      if (leftDown) {
        Desk().MouseUp(TMouseButton::mbLeft);
        leftDown = false;
        return "release";
      }
      Desk().MouseDown(TMouseButton::mbLeft);
      leftDown = true;
      return "press";
    case 4: {
      // A drag in a few moves, from where the mouse is.
      TPoint at;
      GetCursorPos(&at);
      if (!leftDown) Desk().MouseDown(TMouseButton::mbLeft);
      leftDown = true;
      const Integer dx = Integer(in.Next()) - 128, dy = Integer(in.Next()) - 128, n = 1 + in.Pick(4);
      for (Integer i = 1; i <= n; ++i) Desk().MouseMove(at.X + dx * i / n, at.Y + dy * i / n);
      return "drag";
    }
    case 5:
      if (leftDown) {
        Desk().MouseUp(TMouseButton::mbLeft);
        leftDown = false;
      }
      {
        TPoint at;
        GetCursorPos(&at);
        Desk().Click(at.X, at.Y, in.Next() & 1 ? TMouseButton::mbRight : TMouseButton::mbLeft);
      }
      return "click";
    case 6:
      if (leftDown) return "double-click skipped";
      {
        TPoint at;
        GetCursorPos(&at);
        Desk().Click(at.X, at.Y);
        Desk().Click(at.X, at.Y);
      }
      return "double-click";
    case 7: {
      static const std::vector<int> keys[] = {
          {VK_ESCAPE},       {VK_CONTROL, VK_F4}, {VK_CONTROL, 'N'}, {VK_CONTROL, VK_SHIFT, 'N'},
          {VK_CONTROL, '1'}, {VK_CONTROL, '2'},   {VK_CONTROL, '3'}, {VK_CONTROL, '4'},
          {VK_CONTROL, '5'}, {VK_DOWN},           {VK_RETURN},       {VK_RIGHT}};
      Key(keys[in.Pick(std::size(keys))]);
      return "key";
    }
    case 8: {
      static const Integer waits[] = {10, 50, 120, 250, 600, 1000};
      Desk().Advance(waits[in.Pick(std::size(waits))]);
      return "wait";
    }
    case 9: {
      // The window resized, as a window manager does it.
      static const TRect bounds[] = {
          {260, 130, 1082, 684}, {100, 50, 1200, 900}, {300, 200, 800, 600}, {0, 0, 1280, 984}};
      const TRect r = bounds[in.Pick(std::size(bounds))];
      form->SetBounds(r.Left, r.Top, r.Width(), r.Height());
      return "resize";
    }
    case 10:
      Desk().Wheel(in.Next() & 1 ? 120 : -120);
      return "wheel";
    default:
      return "nothing";
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  TDemoSession& session = Session();
  session.Enter();
  std::filesystem::remove("current.xml");
  // What the last input changed of the process: the look, the mouse, the clock.
  TStyleManager::TrySetStyle(u"Windows", false);
  session.Errors.clear();
  gSteps.clear();
  Desk().MouseMove(0, 0);
  Desk().Advance(1000);  // no double click with the last input's clicks
  gDragSeen = GetTickCount();
  TfrmMain* form = session.Start();

  TInput in(AData, ASize);
  bool leftDown = false;
  for (int n = 0; in.More() && n < 64; ++n) {
    const char* what = "?";
    try {
      what = Step(in, form, leftDown);
      Pump();
    } catch (const Exception& e) {
      Fail(std::string("a step raised: ") + StringToUtf8(e.Message()));
    }
    gSteps += what;
    gSteps += ' ';
    if (!session.Errors.empty()) Fail("the application showed an error: " + session.Errors.front());
    Check(what);
  }
  // Let go of everything and let the animations end.
  if (leftDown) Desk().MouseUp(TMouseButton::mbLeft);
  Key({VK_ESCAPE});
  CloseMenus();
  Desk().Advance(500);
  Pump();
  CheckTrees("the end", true);
  CheckWindows("the end");
  if (CurrentDragObject()) Fail("a drag outlived the mouse button");
  // Text documents have no layout id: the first load drops them; a window
  // moved partly out of reach or grown past the work area, and a floating
  // form moved partly out of reach, come back fitted to it. Only without any
  // of these is the first save already what a load gives back.
  const TRect bounds = form->BoundsRect();
  bool settled = FitWindowToWorkArea(bounds) == bounds;
  for (TQZTDockSite* s : Sites()) {
    for (Integer i = 0; i < s->PanelCount(); ++i) settled = settled && !s->Panels(i)->Name().empty();
    if (TCustomForm* f = s->GetFloatingForm()) {
      const TRect r = f->BoundsRect();
      settled = settled && FitToWorkArea(r, Screen()->MonitorFromRect(r)->WorkareaRect()) == r;
    }
  }
  std::string saved = TDemoSession::Save(form);
  for (int round = settled ? 1 : 0; round < 2; ++round) {
    try {
      TDemoSession::Load(form, saved);
    } catch (const Exception& e) {
      Fail("a saved layout does not load: " + StringToUtf8(e.Message()) + "\n" + saved);
    }
    Pump();
    const std::string again = TDemoSession::Save(form);
    if (round == 1 && TDemoSession::Comparable(again) != TDemoSession::Comparable(saved))
      Fail("save, load, save differs:\n" + saved + "----\n" + again);
    saved = again;
  }
  CheckTrees("the reload", true);
  if (!session.Errors.empty()) Fail("the application showed an error: " + session.Errors.front());

  delete form;
  session.FreeFloatingForms();
  Pump();
  if (FirstDockSite()) Fail("a dock site outlived its form");
  session.Leave();
  return 0;
}

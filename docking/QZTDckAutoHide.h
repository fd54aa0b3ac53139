#pragma once
// Auto-hide: the tab strip along each edge of a dock site that lists the
// panels pinned away to that edge, and the shifter that slides the chosen
// panel out over the site's content and back.
//
// Watch for: the strip's tab list is rebuilt by every layout pass, so its hot
// tab index may be stale until the next hover check; a tab whose zone was
// destroyed keeps its place with a nil zone until then.

#include <vector>

#include "platform/vcl/Controls.h"

namespace kestrane {

class TQZTDockSite;
class TQZTDockPanel;
class TQZTDockZone;

struct TAutoHideTab {
  TQZTDockZone* PanelZone = nullptr;
  TRect Bounds;
  TRect Spacer;
};
using TAutoHideTabs = std::vector<TAutoHideTab>;

class TAutoHideSide : public TCustomControl {
  KESTRANE_CLASS(TAutoHideSide, TCustomControl)
  KESTRANE_MESSAGE_MAP()

 public:
  TAutoHideSide(TQZTDockSite* ASite, TAlign ASide);
  ~TAutoHideSide() override;

  TAlign Side() const { return FSide; }
  const TAutoHideTabs& Tabs() const { return FTabs; }
  Integer HotTab() const { return FHotTab; }
  bool TimerActive() const { return FTimerActive; }

  // Lays the tabs out in ARect (site client coordinates); empty hides the strip.
  void UpdateLayout(const TRect& ARect);
  // The panel of the tab under a screen point, or nil.
  TQZTDockPanel* FindPanelAtPoint(TPoint APoint);
  void ZoneDestroying(TQZTDockZone* AZone);

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void WMEraseBkgnd(TMessage& Message);
  void WMTimer(TMessage& Message);
  void CMDesignHitTest(TMessage& Message);

 private:
  bool Vertical() const { return FSide == alLeft || FSide == alRight; }
  Integer GetTabSize(TQZTDockZone* AZone);
  void HoverCheck(bool AOpenNow, bool AClick);
  void SetTimerActive(bool AValue);
  void SetPollTimer(bool AValue);
  TQZTDockPanel* TabPanel(Integer AIndex) const;

  TQZTDockSite* FSite;
  TAlign FSide;
  TAutoHideTabs FTabs;
  Integer FHotTab = -1;
  bool FTimerActive = false;
  bool FPollActive = false;
};

enum TPanelShifterState : uint8_t { pssClosed, pssOpened, pssOpening, pssClosing };
KESTRANE_ENUM_INFO(TPanelShifterState, pssClosed, pssOpened, pssOpening, pssClosing)

class TPanelShifter : public TObject {
 public:
  explicit TPanelShifter(TQZTDockSite* ASite);
  ~TPanelShifter() override;
  TPanelShifter(const TPanelShifter&) = delete;
  TPanelShifter& operator=(const TPanelShifter&) = delete;

  void SetState(bool AOpen, bool AAnimate, bool AActivate);
  // Places and shows or hides the sliding panel for the current offset.
  void Update();

  TPanelShifterState State() const { return FState; }
  double Offset() const { return FOffset; }
  Integer InactiveCount() const { return FInactiveCnt; }
  // Where the sliding panel goes at the current offset (site client coordinates).
  TRect CalcBounds() const;

 private:
  void WndProc(TMessage& Message);
  void StartTimer(UINT AInterval);
  void StopTimer();
  void Timer();
  bool PanelIsOfInterest(TQZTDockPanel* APanel);

  TQZTDockSite* FSite;
  TPanelShifterState FState = pssClosed;
  Integer FInactiveCnt = 0;
  double FOffset = 0.0;
  bool FActivate = false;
  bool FUpdating = false;
  HWND FTimerHWnd = 0;
};

}  // namespace kestrane

#include "docking/Animator.h"

#include <cmath>
#include <memory>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ProcessState.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Desktop.h"

namespace kestrane {

// --- TAnimator ------------------------------------------------------------------------

namespace {
constexpr Integer kTick = 10;  // ms per timer message, whatever the real time between them
}

TAnimator::TAnimator() = default;

TAnimator::~TAnimator() {
  FCount = 0;
  UpdateTimer();
}

void TAnimator::ReStart(Integer ADuration, Integer& AId, TAnimationProc AProc) {
  Cancel(AId);
  size_t slot = FItems.size();
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].Id == -1) {
      slot = i;
      break;
    }
  if (slot == FItems.size()) FItems.emplace_back();
  AId = FNextId++;
  FItems[slot] = {AId, std::move(AProc), ADuration, 0};
  FCount += 1;
  // The timer follows the live count even when the first frame raises, so a
  // started animation is never left without ticks.
  try {
    StepItem(slot);
  } catch (...) {
    try {
      UpdateTimer();
    } catch (...) {
    }
    throw;
  }
  UpdateTimer();
}

void TAnimator::Cancel(Integer AId) { RemoveItem(AId); }

double TAnimator::GetValue(Integer AId) const {
  Integer i = FindItem(AId);
  if (i < 0) return 1.0;
  const TAnimatorItem& it = FItems[size_t(i)];
  if (it.Elapsed < it.Duration && it.Duration > 0) return double(it.Elapsed) / double(it.Duration);
  return 1.0;
}

double TAnimator::ApplyKind(TAnimationKind AKind, double X) {
  switch (AKind) {
    case akSqrt:
      return std::sqrt(X);
    case akSquare:
      return X * X;
    case akCubic:
      return X * X * X;
    default:
      return X;
  }
}

double TAnimator::RangedVal(Integer AId, double AFrom, double ATo, TAnimationKind AKind) const {
  double e = ApplyKind(AKind, Value(AId));
  return ATo * e + (1 - e) * AFrom;
}

Integer TAnimator::RangedVal(Integer AId, Integer AFrom, Integer ATo, TAnimationKind AKind) const {
  return Integer(Round(RangedVal(AId, double(AFrom), double(ATo), AKind)));
}

TRect TAnimator::RangedVal(Integer AId, const TRect& AFrom, const TRect& ATo, TAnimationKind AKind) const {
  return {RangedVal(AId, AFrom.Left, ATo.Left, AKind), RangedVal(AId, AFrom.Top, ATo.Top, AKind),
          RangedVal(AId, AFrom.Right, ATo.Right, AKind), RangedVal(AId, AFrom.Bottom, ATo.Bottom, AKind)};
}

TPoint TAnimator::RangedVal(Integer AId, const TPoint& AFrom, const TPoint& ATo, TAnimationKind AKind) const {
  return {RangedVal(AId, AFrom.X, ATo.X, AKind), RangedVal(AId, AFrom.Y, ATo.Y, AKind)};
}

Integer TAnimator::FindItem(Integer AId) const {
  if (AId == -1) return -1;
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].Id == AId) return Integer(i);
  return -1;
}

void TAnimator::RemoveItem(Integer AId) {
  Integer i = FindItem(AId);
  if (i < 0) return;
  FItems[size_t(i)].Id = -1;
  FItems[size_t(i)].Proc = nullptr;
  FCount -= 1;
  UpdateTimer();
}

void TAnimator::StepItem(size_t AIndex) {
  Integer id = FItems[AIndex].Id;
  // A copy: the callback may cancel its own animation, which clears the slot.
  TAnimationProc proc = FItems[AIndex].Proc;
  bool last = FItems[AIndex].Elapsed >= FItems[AIndex].Duration;
  try {
    proc(id);
  } catch (...) {
    // The last step ends the animation even when it raises; otherwise the
    // slot would stay live and raise again on every tick.
    if (last) RemoveItem(id);
    throw;
  }
  const TAnimatorItem& it = FItems[AIndex];
  if (it.Id == id && it.Elapsed >= it.Duration) RemoveItem(id);
}

void TAnimator::UpdateTimer() {
  // A window destroyed behind our back (the desktop was reset) counts as none.
  if (FHWnd && !IsWindow(FHWnd)) FHWnd = 0;
  if (FCount < 1) {
    if (FHWnd) {
      HWND h = FHWnd;
      FHWnd = 0;
      DeallocateHWnd(h);
    }
    return;
  }
  if (FHWnd) return;
  FHWnd = AllocateHWnd([this](TMessage& m) { WndProc(m); });
  if (!FHWnd || !SetTimer(FHWnd, 1, kTick, nullptr)) throw EOutOfResources(u"Not enough timers available");
}

void TAnimator::WndProc(TMessage& Message) {
  if (Message.Msg != WM_TIMER) {
    Message.Result = DefWindowProcW(FHWnd, Message.Msg, Message.WParam, Message.LParam);
    return;
  }
  try {
    // The slots that existed when the tick began; callbacks never add any.
    size_t n = FItems.size();
    for (size_t i = 0; i < n; ++i) {
      if (FItems[i].Id != -1 && FItems[i].Proc) {
        FItems[i].Elapsed += kTick;
        StepItem(i);
      }
    }
    UpdateTimer();
  } catch (...) {
    HandleApplicationException(std::current_exception());
    UpdateTimer();
  }
}

// --- TZOrderer -------------------------------------------------------------------------

void TZOrderer::AddWindow(TZOrderWindow* AWindow) { FWindows.Add(AWindow); }

void TZOrderer::RemoveWindow(TZOrderWindow* AWindow) { FWindows.Remove(AWindow); }

void TZOrderer::PlaceWindow(TZOrderWindow* AWindow, HWND& APrev) {
  HWND h = AWindow->ZOrderHandle();
  if (!h) return;
  SetWindowPos(h, APrev, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  APrev = h;
}

void TZOrderer::UpdateZOrder() {
  HWND prev = HWND_TOPMOST;
  auto at = [this](Integer i) { return static_cast<TZOrderWindow*>(FWindows[i]); };
  for (Integer i = 0; i < FWindows.Count(); ++i)
    if (at(i)->ZOrderKind() == zkHotSpot) PlaceWindow(at(i), prev);
  for (Integer i = 0; i < FWindows.Count(); ++i)
    if (at(i)->ZOrderKind() == zkDockingRect && at(i)->ZOrderAccepted()) PlaceWindow(at(i), prev);
  for (Integer i = 0; i < FWindows.Count(); ++i)
    if (at(i)->ZOrderKind() == zkDockingRect && !at(i)->ZOrderAccepted()) PlaceWindow(at(i), prev);
}

// --- Process-wide instances --------------------------------------------------------------

namespace {

struct Singletons {
  Singletons() {
    TDesktop::Instance();  // made first so that it outlives the animator's window
    Orderer = std::make_unique<TZOrderer>();
    Anim = std::make_unique<TAnimator>();
  }
  ~Singletons() {
    Anim.reset();
    Orderer.reset();
  }
  std::unique_ptr<TZOrderer> Orderer;
  std::unique_ptr<TAnimator> Anim;
};

Singletons& Units() {
  static Singletons s;
  return s;
}

// Made afresh: the old one goes first, so its window leaves the desktop.
const TProcessStateEntry kAnimatorState(u"Animator", TStateLayer::Docking, [] {
  Units().Anim.reset();
  Units().Anim = std::make_unique<TAnimator>();
});
const TProcessStateEntry kZOrdererState(u"ZOrderer", TStateLayer::Docking, [] {
  Units().Orderer.reset();
  Units().Orderer = std::make_unique<TZOrderer>();
});

}  // namespace

TZOrderer& ZOrderer() { return *Units().Orderer; }
TAnimator& Animator() { return *Units().Anim; }

}  // namespace kestrane

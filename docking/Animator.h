#pragma once
// The docking framework's two process-wide helpers: the animator, which runs
// any number of time-based animations on one 10 ms window timer and eases
// values between two states, and the z-order keeper, which keeps the docking
// guides and drop previews stacked at the top of the topmost band.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/rtl/ClassModel.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Types.h"
#include "platform/win/Windows.h"

namespace kestrane {

enum TAnimationKind : uint8_t { akLinear = 0, akSqrt = 1, akSquare = 2, akCubic = 3 };

// Step callback of an animation; receives the animation id.
using TAnimationProc = std::function<void(Integer AId)>;

struct TAnimatorItem {
  Integer Id = -1;  // -1: a free slot
  TAnimationProc Proc;
  Integer Duration = 0;  // milliseconds
  Integer Elapsed = 0;   // milliseconds run so far
};

class TAnimator : public TObject {
  KESTRANE_CLASS(TAnimator, TObject)

 public:
  TAnimator();
  ~TAnimator() override;

  // Cancels the animation AId held, starts a new one, hands its id back
  // through AId and draws its first frame at once. A zero duration jumps
  // straight to the end. EOutOfResources "Not enough timers available" when
  // the timer cannot be set.
  void ReStart(Integer ADuration, Integer& AId, TAnimationProc AProc);
  // Stops an animation; an id that is not live (or -1) does nothing.
  void Cancel(Integer AId);
  bool IsExists(Integer AId) const { return GetIsExists(AId); }
  // Progress 0..1; 1.0 for an id that is not live, finished or zero-length.
  double Value(Integer AId) const { return GetValue(AId); }

  // ATo * e + (1 - e) * AFrom with e = ApplyKind(AKind, Value(AId)); integer
  // results round to nearest, halves to even.
  Integer RangedVal(Integer AId, Integer AFrom, Integer ATo, TAnimationKind AKind) const;
  double RangedVal(Integer AId, double AFrom, double ATo, TAnimationKind AKind) const;
  TRect RangedVal(Integer AId, const TRect& AFrom, const TRect& ATo, TAnimationKind AKind) const;
  TPoint RangedVal(Integer AId, const TPoint& AFrom, const TPoint& ATo, TAnimationKind AKind) const;

  static double ApplyKind(TAnimationKind AKind, double X);

  // The hidden window that carries the timer; 0 while nothing animates.
  HWND TimerWindow() const { return FHWnd; }
  Integer Count() const { return FCount; }

 private:
  bool GetIsExists(Integer AId) const { return FindItem(AId) >= 0; }
  double GetValue(Integer AId) const;
  Integer FindItem(Integer AId) const;
  void RemoveItem(Integer AId);
  void StepItem(size_t AIndex);
  void UpdateTimer();
  void WndProc(TMessage& Message);

  std::vector<TAnimatorItem> FItems;  // only grows; freed slots are reused
  Integer FCount = 0;
  Integer FNextId = 1;
  HWND FHWnd = 0;
};

// What the z-order keeper needs of a registered window: its handle and the
// pass it is placed in. Guides and previews answer their own kind; floating
// forms answer zkOther and are never moved.
enum TZOrderKind : uint8_t { zkOther, zkHotSpot, zkDockingRect };

class TZOrderWindow {
 public:
  virtual ~TZOrderWindow() = default;
  // 0 while the window has no handle.
  virtual HWND ZOrderHandle() const = 0;
  virtual TZOrderKind ZOrderKind() const = 0;
  // For a preview: whether its current state is accepted.
  virtual bool ZOrderAccepted() const { return false; }
};

class TZOrderer : public TObject {
  KESTRANE_CLASS(TZOrderer, TObject)

 public:
  TZOrderer() = default;
  void AddWindow(TZOrderWindow* AWindow);
  void RemoveWindow(TZOrderWindow* AWindow);
  // Restacks from HWND_TOPMOST down: every guide, then every accepted
  // preview, then the other previews, each pass in registration order.
  void UpdateZOrder();
  Integer Count() const { return FWindows.Count(); }

 private:
  void PlaceWindow(TZOrderWindow* AWindow, HWND& APrev);
  TList FWindows;  // TZOrderWindow*, in registration order
};

// The process-wide instances, made on first use (the z-order keeper first)
// and freed at exit (the animator first).
TZOrderer& ZOrderer();
TAnimator& Animator();

}  // namespace kestrane

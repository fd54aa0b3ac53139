#include "platform/display/RealWindows.h"

#include <algorithm>

#include "platform/win/Windows.h"

namespace kestrane::sdl {

namespace {

DWORD ExStyleOf(HWND AWindow) { return DWORD(GetWindowLongPtrW(AWindow, GWL_EXSTYLE)); }

}  // namespace

TRealKind RealKindOf(HWND AWindow) {
  TRealKind kind;
  const DWORD ex = ExStyleOf(AWindow);
  if (ex & WS_EX_NOACTIVATE) {
    kind.OverrideRedirect = true;
    // Layered ones show a drag's or a resize's feedback; the others are menus.
    kind.Type = (ex & WS_EX_LAYERED) ? TRealType::Dnd : TRealType::PopupMenu;
    kind.SkipTaskbar = true;
    return kind;
  }
  const bool tool = (ex & WS_EX_TOOLWINDOW) != 0;
  HWND owner = GetWindowOwner(AWindow);
  if (owner && !(ExStyleOf(owner) & WS_EX_NOACTIVATE)) kind.TransientFor = owner;
  kind.Type = tool ? TRealType::Utility : kind.TransientFor ? TRealType::Dialog : TRealType::Normal;
  // Owned forms go with their owner's entry; tool windows have none.
  kind.SkipTaskbar = tool || kind.TransientFor;
  return kind;
}

bool FocusMayActivate(HWND AWindow) {
  return AWindow && IsWindowVisible(AWindow) && IsWindowEnabled(AWindow) && !(ExStyleOf(AWindow) & WS_EX_NOACTIVATE) &&
         !GetCapture();
}

std::vector<HWND> OwnersFirst(const std::vector<HWND>& AWindows, const std::function<HWND(HWND)>& AOwnerOf) {
  std::vector<HWND> out, chain;
  auto listed = [&](HWND h) { return std::find(out.begin(), out.end(), h) != out.end(); };
  for (HWND h : AWindows) {
    chain.clear();
    for (HWND o = h; o && !listed(o) && std::find(AWindows.begin(), AWindows.end(), o) != AWindows.end();
         o = AOwnerOf(o))
      chain.push_back(o);
    out.insert(out.end(), chain.rbegin(), chain.rend());
  }
  return out;
}

std::vector<TStackStep> PlanOverrideStacking(const std::vector<bool>& AOverrideFrontToBack) {
  std::vector<TStackStep> steps;
  const auto& list = AOverrideFrontToBack;
  // Front to back: each window placed just above the same managed window (or
  // lowered to the bottom) goes beneath the ones placed before it, so the
  // order comes out right.
  for (size_t i = 0; i < list.size(); ++i) {
    if (!list[i]) continue;
    auto behind = std::find(list.begin() + Integer(i), list.end(), false);
    steps.push_back({i, behind == list.end() ? -1 : int(behind - list.begin())});
  }
  return steps;
}

size_t FirstToMapAgain(const std::vector<uint64_t>& AMappedBackToFront) {
  const auto& m = AMappedBackToFront;
  return size_t(std::is_sorted_until(m.begin(), m.end()) - m.begin());
}

void CutUnbacked(std::vector<uint8_t>& alpha, const TRect& window, const std::vector<TRect>& backing) {
  uint8_t low = 255, high = 0;
  for (uint8_t a : alpha)
    if (a) {
      low = std::min(low, a);
      high = std::max(high, a);
    }
  if (high < 128 || low >= 128) return;
  const Integer w = window.Width();
  for (Integer y = 0; y < window.Height(); ++y) {
    uint8_t* row = alpha.data() + size_t(y) * size_t(w);
    for (Integer x = 0; x < w; ++x) {
      if (row[x] == 0 || row[x] >= 128) continue;
      const TPoint p{window.Left + x, window.Top + y};
      if (std::none_of(backing.begin(), backing.end(), [&](const TRect& r) { return r.Contains(p); })) row[x] = 0;
    }
  }
}

void TExpectedGeometry::Requested(const TRect& ARect, Int64 ANow) {
  if (FPending.empty() || FPending.back() != ARect) FPending.push_back(ARect);
  // A window dragged along asks many times; the oldest answers are long gone.
  if (FPending.size() > 64) FPending.pop_front();
  FLast = ANow;
}

bool TExpectedGeometry::IsManagers(const TRect& AReported, Int64 ANow) {
  auto mine = std::find(FPending.begin(), FPending.end(), AReported);
  if (mine != FPending.end()) {
    FPending.erase(FPending.begin(), mine + 1);
    return false;
  }
  if (!FPending.empty() && ANow - FLast < kFreshMs) return false;
  FPending.clear();
  return true;
}

}  // namespace kestrane::sdl

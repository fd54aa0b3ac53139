#pragma once
// The window system's rectangle helpers, shaped like their calls: they change
// the rectangle they are given and answer whether the result is non-empty
// (PtInRect: whether the point lies inside, right and bottom edges excluded).

#include "platform/rtl/Types.h"

namespace kestrane {

inline bool OffsetRect(TRect* r, Integer dx, Integer dy) {
  if (!r) return false;
  r->Left += dx, r->Right += dx, r->Top += dy, r->Bottom += dy;
  return true;
}

// Negative amounts shrink.
inline bool InflateRect(TRect* r, Integer dx, Integer dy) {
  if (!r) return false;
  r->Left -= dx, r->Right += dx, r->Top -= dy, r->Bottom += dy;
  return true;
}

inline bool IntersectRect(TRect* dst, const TRect* a, const TRect* b) {
  if (!dst || !a || !b) return false;
  *dst = Intersect(*a, *b);
  return !dst->IsEmpty();
}

// The smallest rectangle holding both; an empty one does not count.
inline bool UnionRect(TRect* dst, const TRect* a, const TRect* b) {
  if (!dst || !a || !b) return false;
  if (a->IsEmpty()) {
    *dst = b->IsEmpty() ? TRect() : *b;
  } else if (b->IsEmpty()) {
    *dst = *a;
  } else {
    *dst = {a->Left < b->Left ? a->Left : b->Left, a->Top < b->Top ? a->Top : b->Top,
            a->Right > b->Right ? a->Right : b->Right, a->Bottom > b->Bottom ? a->Bottom : b->Bottom};
  }
  return !dst->IsEmpty();
}

inline bool PtInRect(const TRect* r, TPoint p) { return r && r->Contains(p); }

}  // namespace kestrane

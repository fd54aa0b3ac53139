#include "dockstyles/QZTDckBuffers.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/rtl/ProcessState.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Windows.h"

namespace kestrane {

namespace {

Integer gAllocated = 0;
Integer gMaxAllocated = 0;

// A null handle and -1 both count as failure.
bool Bad(HGDIOBJ h) { return h == 0 || h == HGDIOBJ(-1); }

std::vector<TQZTBufferCanvas*>& CanvasList() {
  static std::vector<TQZTBufferCanvas*> list;
  return list;
}

const char16_t* const kAlreadySelected = u"Buffer is already selected in another canvas.";

}  // namespace

Integer BufferCanvasCount() { return Integer(CanvasList().size()); }

// --- TQZTBuffer ------------------------------------------------------------------

TQZTBuffer::TQZTBuffer(TQZTBufferFormat AFormat) : TQZTBuffer(0, 0, AFormat) {}

TQZTBuffer::TQZTBuffer(Integer AWidth, Integer AHeight, TQZTBufferFormat AFormat)
    : FFormat(AFormat), FWidth(std::max(AWidth, 0)), FHeight(std::max(AHeight, 0)) {
  CreateDIB();
}

TQZTBuffer::TQZTBuffer(TQZTBufferFormat AFormat, bool ANoAlpha) : FFormat(AFormat), FNoAlpha(ANoAlpha) { CreateDIB(); }

TQZTBuffer::~TQZTBuffer() {
  if (FSelectedIn) FSelectedIn->Select(nullptr);
  // Cannot fail once deselected; a destructor must not raise in any case.
  if (FDIB) DeleteObject(FDIB);
  gAllocated -= FOldSize;
}

void TQZTBuffer::CreateDIB() {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = 40;
  bi.bmiHeader.biWidth = std::max(FWidth, 1);
  bi.bmiHeader.biHeight = -std::max(FHeight, 1);
  bi.bmiHeader.biPlanes = 1;
  // Without alpha: 32-bit pixels whose top byte the picture does not use.
  bi.bmiHeader.biBitCount = FFormat == bf32bit || FNoAlpha ? 32 : 24;
  bi.bmiHeader.biCompression = FNoAlpha ? BI_BITFIELDS : BI_RGB;
  HBITMAP old = FDIB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (Bad(dib)) RaiseLastOSError();
  FDIB = dib;
  FData = static_cast<PQZTPixels>(bits);
  if (FSelectedIn) FSelectedIn->ApplySelection();
  if (old != 0 && !DeleteObject(old)) RaiseLastOSError();
  // Accounted as 4 bytes a pixel whatever the format; 64-bit arithmetic so a
  // huge size cannot overflow the total.
  Integer size = Integer(std::min<int64_t>(int64_t(FWidth) * FHeight * 4, INT32_MAX));
  gAllocated = Integer(std::clamp<int64_t>(int64_t(gAllocated) - FOldSize + size, 0, INT32_MAX));
  gMaxAllocated = std::max(gMaxAllocated, gAllocated);
  FOldSize = size;
}

void TQZTBuffer::Resize(Integer AWidth, Integer AHeight) {
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  if (AWidth == FWidth && AHeight == FHeight) return;
  const Integer oldWidth = FWidth, oldHeight = FHeight;
  FWidth = AWidth;
  FHeight = AHeight;
  try {
    CreateDIB();
  } catch (...) {
    // The old bitmap stays, so the size it has does too.
    FWidth = oldWidth;
    FHeight = oldHeight;
    throw;
  }
}

PQZTPixels TQZTBuffer::ScanLine(Integer ALine) const {
  return reinterpret_cast<PQZTPixels>(reinterpret_cast<uint8_t*>(FData) + size_t(ALine) * size_t(FWidth) * 4);
}

TCanvas* TQZTBuffer::Canvas() {
  if (!FDefCanvas) FDefCanvas = std::make_unique<TQZTBufferCanvas>(this);
  return FDefCanvas.get();
}

Integer TQZTBuffer::Allocated() { return gAllocated; }
Integer TQZTBuffer::MaxAllocated() { return gMaxAllocated; }

// --- TQZTBufferCanvas ------------------------------------------------------------------

TQZTBufferCanvas::TQZTBufferCanvas() { CanvasList().push_back(this); }

TQZTBufferCanvas::TQZTBufferCanvas(TQZTBuffer* ABuffer) {
  Select(ABuffer);
  CanvasList().push_back(this);
}

TQZTBufferCanvas::~TQZTBufferCanvas() {
  Select(nullptr);
  FreeDC();
  auto& list = CanvasList();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TQZTBufferCanvas::Select(TQZTBuffer* ABuffer) {
  if (ABuffer == FSelected) return;
  if (ABuffer && ABuffer->FSelectedIn) throw EQZTDockStyles(kAlreadySelected);
  if (FSelected) FSelected->FSelectedIn = nullptr;
  FSelected = ABuffer;
  if (ABuffer) ABuffer->FSelectedIn = this;
  ApplySelection();
}

void TQZTBufferCanvas::ApplySelection() {
  if (FDC == 0) return;
  if (FSelected) {
    HGDIOBJ prev = SelectObject(FDC, FSelected->FDIB);
    if (Bad(prev)) RaiseLastOSError();
    if (FDefDIB == 0) FDefDIB = prev;
  } else if (FDefDIB != 0) {
    if (Bad(SelectObject(FDC, FDefDIB))) RaiseLastOSError();
    FDefDIB = 0;
  }
}

HDC TQZTBufferCanvas::DC() {
  if (FDC == 0) {
    FDC = CreateCompatibleDC(0);
    if (Bad(FDC)) {
      FDC = 0;
      RaiseLastOSError();
    }
    FDefDIB = 0;
    ApplySelection();
  }
  return FDC;
}

void TQZTBufferCanvas::CreateHandle() { SetHandle(DC()); }

void TQZTBufferCanvas::FreeDC() {
  if (FDC == 0) return;
  SetHandle(0);
  // Called from the destructor only: a failure cannot be raised from there.
  DeleteDC(FDC);
  FDC = 0;
  FDefDIB = 0;
}

// --- TCacheItem and TBitmapCache ----------------------------------------------------------

TCacheItem::TCacheItem(TBitmapCache* ACache) : TQZTBuffer(bf32bit), FCache(ACache) {}

TCacheItem::TCacheItem(TBitmapCache* ACache, Integer AWidth, Integer AHeight, TQZTBufferFormat AFormat)
    : TQZTBuffer(AWidth, AHeight, AFormat), FCache(ACache) {}

TCanvas* TCacheItem::Canvas() {
  FCache->FCanvas->Select(this);
  return FCache->FCanvas.get();
}

TBitmapCache::TBitmapCache(TTickSource ATicks) : FTicks(std::move(ATicks)) {
  if (!FTicks) {
    FTicks = [] {
      using namespace std::chrono;
      return Cardinal(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    };
  }
  FCanvas = std::make_unique<TQZTBufferCanvas>();
}

TBitmapCache::~TBitmapCache() { Clear(); }

void TBitmapCache::Clear() {
  FItems = nullptr;
  FIndex.clear();
}

Integer TBitmapCache::Count() const {
  Integer n = 0;
  for (TCacheItem* i = FItems; i; i = i->FNext) ++n;
  return n;
}

// Ages compare by difference, so the 49.7-day wrap of the tick count neither
// evicts fresh items nor keeps old ones.
void TBitmapCache::Purge() {
  Cardinal now = FTicks();
  if (FPurged && Cardinal(now - FLastGC) < 500) return;
  TCacheItem** link = &FItems;
  while (*link) {
    TCacheItem* item = *link;
    if (Cardinal(now - item->FTicks) > 500) {
      *link = item->FNext;
      FIndex.erase(item->FId);  // frees it
    } else {
      link = &item->FNext;
    }
  }
  FLastGC = now;
  FPurged = true;
}

TBufferState TBitmapCache::GetBuffer(Integer AId, Integer AWidth, Integer AHeight, TQZTBufferFormat AFormat,
                                     TQZTBuffer*& B) {
  auto found = FIndex.find(AId);
  TCacheItem* item = found == FIndex.end() ? nullptr : found->second.get();
  if (!item) {
    Purge();
    // An eighth more each way, where a surface that large can be had.
    std::unique_ptr<TCacheItem> made;
    try {
      made = std::make_unique<TCacheItem>(this, AWidth + AWidth / 8, AHeight + AHeight / 8, AFormat);
    } catch (const EOSError&) {
      made = std::make_unique<TCacheItem>(this, AWidth, AHeight, AFormat);
    }
    item = made.get();
    item->FId = AId;
    FIndex.emplace(AId, std::move(made));
    item->FNext = FItems;
    FItems = item;
  }
  if (item->Format() != AFormat) {
    // The state's opacity changed since it was cached: a picture of the
    // other pixel format must be drawn afresh.
    item->FFormat = AFormat;
    item->CreateDIB();
    item->FDrawnW = item->FDrawnH = -1;
  }
  if (item->FDrawnW == AWidth && item->FDrawnH == AHeight) {
    item->FTicks = FTicks();
    B = item;
    return bsOk;
  }
  if (item->Width() < AWidth || item->Height() < AHeight) {
    try {
      item->Resize(AWidth + AWidth / 8, AHeight + AHeight / 8);
    } catch (const EOSError&) {
      item->Resize(AWidth, AHeight);  // no room for the eighth
    }
  }
  item->FDrawnW = AWidth;
  item->FDrawnH = AHeight;
  item->FTicks = FTicks();
  B = item;
  return bsRedraw;
}

// --- Buffered painting -------------------------------------------------------------------

namespace {

// The picture of one level of buffered painting: 24-bit for all it shows,
// held in 32-bit pixels without alpha so that fills and copies work on its
// rows as they are. It is kept for the next paint at the same depth and
// grows by half again when a paint needs more, never shrinking per paint.
class TPaintBuffer : public TQZTBuffer {
 public:
  TPaintBuffer() : TQZTBuffer(bf24bit, true) {}

  void Reserve(Integer AWidth, Integer AHeight) {
    if (AWidth <= FWidth && AHeight <= FHeight) return;
    auto grown = [](Integer need, Integer had) { return need > had ? std::max(need, had + had / 2) : had; };
    try {
      Resize(grown(AWidth, FWidth), grown(AHeight, FHeight));
    } catch (const EOSError&) {
      Resize(std::max(AWidth, FWidth), std::max(AHeight, FHeight));  // no room for the margin
    }
  }
};

// One level of buffered painting: while it is open, the canvas draws into
// its buffer (origin moved to the rectangle's corner, canvas locked). What
// a paint leaves in the buffer's DC (clipping, origins, colours) is undone
// when the level closes.
class TBufDrawData {
 public:
  TBufDrawData()
      : FBuffer(std::make_unique<TPaintBuffer>()), FBufDC(std::make_unique<TQZTBufferCanvas>(FBuffer.get())) {}
  TBufDrawData(const TBufDrawData&) = delete;
  TBufDrawData& operator=(const TBufDrawData&) = delete;
  ~TBufDrawData() {
    EndRedirection();
    if (FClip) DeleteObject(FClip);
  }

  void Open(TCanvas* ACanvas, const TRect& R) {
    const HDC old = ACanvas->HandleAllocated() ? ACanvas->Handle() : 0;
    const TRect shown = ShownPart(old, R);
    FBuffer->Reserve(shown.Right - shown.Left, shown.Bottom - shown.Top);
    FCanvas = ACanvas;
    FR = shown;
    HDC dc = FBufDC->DC();
    FSaved = SaveDC(dc);
    SetWindowOrgEx(dc, FR.Left, FR.Top, nullptr);
    FOldDC = old;
    ClipLikeCanvas(dc);
    FCanvas->SetHandle(dc);
    FCanvas->Lock();
    FRedirected = true;
  }

  // Gives the canvas its own DC back and copies the buffer onto it.
  void Flush() {
    EndRedirection();
    HDC dc = FBufDC->DC();
    try {
      BitBlt(FCanvas->Handle(), FR.Left, FR.Top, FR.Right - FR.Left, FR.Bottom - FR.Top, dc, FR.Left, FR.Top, SRCCOPY);
    } catch (...) {
      RestoreDC(dc, FSaved);
      throw;
    }
    RestoreDC(dc, FSaved);
  }

 private:
  // The part of R that can reach ADC: no more is buffered, as a rectangle
  // may be larger than any surface (a strip as thick as a style's margins
  // and font make it) while the canvas shows only what lies in its clip.
  static TRect ShownPart(HDC ADC, const TRect& R) {
    TRect clip;
    if (ADC == 0 || GetClipBox(ADC, &clip) == ERROR) return R;
    TRect r(std::max(R.Left, clip.Left), std::max(R.Top, clip.Top), std::min(R.Right, clip.Right),
            std::min(R.Bottom, clip.Bottom));
    r.Right = std::max(r.Right, r.Left);
    r.Bottom = std::max(r.Bottom, r.Top);
    return r;
  }

  // Pixels the final copy cannot place on the canvas are not painted: the
  // buffer takes the canvas's clip (both share logical coordinates).
  void ClipLikeCanvas(HDC dc) {
    if (FOldDC == 0) return;
    if (FClip == 0) FClip = CreateRectRgn(0, 0, 0, 0);
    if (GetClipRgn(FOldDC, FClip) != 1) return;
    TPoint wo, vo;
    GetWindowOrgEx(FOldDC, &wo);
    GetViewportOrgEx(FOldDC, &vo);
    OffsetRgn(FClip, wo.X - vo.X - FR.Left, wo.Y - vo.Y - FR.Top);
    SelectClipRgn(dc, FClip);
  }

  void EndRedirection() {
    if (!FRedirected) return;
    FRedirected = false;
    FCanvas->SetHandle(FOldDC);
    FCanvas->Unlock();
  }

  TCanvas* FCanvas = nullptr;
  TRect FR;
  HDC FOldDC = 0;
  bool FRedirected = false;
  int FSaved = 0;
  HRGN FClip = 0;  // kept for the next paint
  std::unique_ptr<TPaintBuffer> FBuffer;
  std::unique_ptr<TQZTBufferCanvas> FBufDC;
};

// Levels by depth, the open ones first; those above stay for later paints
// until a second passes without any paint.
struct TPaintLevels {
  std::vector<std::unique_ptr<TBufDrawData>> Levels;
  size_t Open = 0;
  bool Used = false;  // painted since the idle check last looked
  UINT_PTR Timer = 0;
};

// Never destroyed: the kept levels hold canvases and DCs of lists and
// tables that static destruction may have taken down already.
TPaintLevels& PaintLevels() {
  static TPaintLevels* levels = new TPaintLevels;
  return *levels;
}

constexpr UINT kIdleCheckMs = 1000;

void ReleaseIdle() {
  TPaintLevels& p = PaintLevels();
  p.Levels.resize(p.Open);
  if (p.Timer && p.Levels.empty()) {
    KillTimer(0, p.Timer);
    p.Timer = 0;
  }
}

void IdleCheck() {
  TPaintLevels& p = PaintLevels();
  if (p.Used)
    p.Used = false;
  else
    ReleaseIdle();
}

void FreePaintBuffers() {
  TPaintLevels& p = PaintLevels();
  p.Open = 0;
  p.Used = false;
  ReleaseIdle();
}

const TProcessStateEntry kPaintBuffersState(u"PaintBuffers", TStateLayer::DockStyles, &FreePaintBuffers);

}  // namespace

void TQZTBuffer::BeginDraw(TCanvas* ACanvas, const TRect& R) {
  TPaintLevels& p = PaintLevels();
  if (p.Open == p.Levels.size()) p.Levels.push_back(std::make_unique<TBufDrawData>());
  p.Levels[p.Open]->Open(ACanvas, R);
  ++p.Open;
  p.Used = true;
  if (!p.Timer) p.Timer = SetTimer(0, 0, kIdleCheckMs, [](HWND, UINT, UINT_PTR, DWORD) { IdleCheck(); });
}

void TQZTBuffer::EndDraw() {
  TPaintLevels& p = PaintLevels();
  if (p.Open == 0) throw EQZTDockStyles(u"Incorrect buffered draw nesting.");
  p.Levels[--p.Open]->Flush();
}

void TQZTBuffer::ReleasePaintBuffers() { ReleaseIdle(); }

TQZTBufferedDraw::~TQZTBufferedDraw() {
  // Cannot fail for a level BeginDraw opened; a destructor must not raise in any case.
  try {
    TQZTBuffer::EndDraw();
  } catch (const Exception&) {
  }
}

}  // namespace kestrane

/*
 * Keeps 32- or 24-bit pixel buffers as DIB sections, lends them to memory-DC canvases, caches
 * painted states by id and redirects a canvas into an offscreen buffer for flicker-free painting.
 * A TQZTBuffer and a TQZTBufferCanvas point at each other through FSelectedIn and FSelected, and a
 * buffer may sit in one canvas at a time. TBitmapCache keeps a singly linked list of TCacheItem
 * buffers, indexed by id, that all share one canvas and are purged by age. BeginDraw and EndDraw
 * push and pop TBufDrawData levels on a process-wide stack, so every BeginDraw needs a matching
 * EndDraw.
 */
#include "dockstyles/QZTDckStyles.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace kestrane {

namespace {

// Bytes accounted to all live buffers, and the highest that total has reached.
Integer gAllocated = 0;
Integer gMaxAllocated = 0;

// A null handle and -1 both count as failure.
bool Bad(HGDIOBJ h) { return h == 0 || h == HGDIOBJ(-1); }

// Every live canvas, in creation order; BufferCanvasCount reports its size.
std::vector<TQZTBufferCanvas*>& CanvasList() {
  static std::vector<TQZTBufferCanvas*> list;
  return list;
}

const char16_t* const kAlreadySelected = u"Buffer is already selected in another canvas.";

}  // namespace

Integer BufferCanvasCount() { return Integer(CanvasList().size()); }

// --- TQZTBuffer ------------------------------------------------------------------

TQZTBuffer::TQZTBuffer(TQZTBufferFormat AFormat) : TQZTBuffer(0, 0, AFormat) {}

// Negative sizes clamp to 0, but the DIB itself is made at least 1x1 by CreateDIB.
TQZTBuffer::TQZTBuffer(Integer AWidth, Integer AHeight, TQZTBufferFormat AFormat)
    : FFormat(AFormat), FWidth(std::max(AWidth, 0)), FHeight(std::max(AHeight, 0)) {
  CreateDIB();
}

// Deselecting first puts the DC's own bitmap back, so the DIB can be deleted.
TQZTBuffer::~TQZTBuffer() {
  if (FSelectedIn) FSelectedIn->Select(nullptr);
  // Cannot fail once deselected; a destructor must not raise in any case.
  if (FDIB) DeleteObject(FDIB);
  gAllocated -= FOldSize;
  delete FDefCanvas;
}

// The negative height makes the DIB top-down, so row 0 starts at FData, as ScanLine expects.
void TQZTBuffer::CreateDIB() {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = 40;
  bi.bmiHeader.biWidth = std::max(FWidth, 1);
  bi.bmiHeader.biHeight = -std::max(FHeight, 1);
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = FFormat == bf32bit ? 32 : 24;
  bi.bmiHeader.biCompression = BI_RGB;
  HBITMAP old = FDIB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (Bad(dib)) RaiseLastOSError();
  FDIB = dib;
  FData = static_cast<PQZTPixels>(bits);
  // The new DIB goes into the canvas before the old one is deleted, because a bitmap still
  // selected in a DC cannot be deleted.
  if (FSelectedIn) FSelectedIn->ApplySelection();
  if (old != 0 && !DeleteObject(old)) RaiseLastOSError();
  // Accounted as 4 bytes a pixel whatever the format; 64-bit arithmetic so a
  // huge size cannot overflow the total.
  Integer size = Integer(std::min<int64_t>(int64_t(FWidth) * FHeight * 4, INT32_MAX));
  // A 100x50 buffer counts 20000 bytes; resizing it to 200x50 subtracts the old 20000 and adds
  // 40000. The total is clamped to 0..INT32_MAX.
  gAllocated = Integer(std::clamp<int64_t>(int64_t(gAllocated) - FOldSize + size, 0, INT32_MAX));
  gMaxAllocated = std::max(gMaxAllocated, gAllocated);
  FOldSize = size;
}

void TQZTBuffer::Resize(Integer AWidth, Integer AHeight) {
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  // When the size is unchanged, the DIB and its pixels are kept.
  if (AWidth == FWidth && AHeight == FHeight) return;
  FWidth = AWidth;
  FHeight = AHeight;
  CreateDIB();
}

// Assumes a row stride of 4 bytes per pixel.
PQZTPixels TQZTBuffer::ScanLine(Integer ALine) const {
  return reinterpret_cast<PQZTPixels>(reinterpret_cast<uint8_t*>(FData) + size_t(ALine) * size_t(FWidth) * 4);
}

TCanvas* TQZTBuffer::Canvas() {
  if (!FDefCanvas) FDefCanvas = new TQZTBufferCanvas(this);
  return FDefCanvas;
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

// Selecting the buffer that is already selected does nothing; a buffer held by another canvas
// raises before any state changes.
void TQZTBufferCanvas::Select(TQZTBuffer* ABuffer) {
  if (ABuffer == FSelected) return;
  if (ABuffer && ABuffer->FSelectedIn) throw EQZTDockStyles(kAlreadySelected);
  if (FSelected) FSelected->FSelectedIn = nullptr;
  FSelected = ABuffer;
  if (ABuffer) ABuffer->FSelectedIn = this;
  ApplySelection();
}

// Without a DC this does nothing; DC() applies the selection once it makes one. The DC's original
// bitmap, returned by the first SelectObject, is kept in FDefDIB and put back on deselect.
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

// The memory DC is made on first use, and the current selection is applied to it at once.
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

// All items share the cache's one canvas, so asking an item for its canvas takes the canvas away
// from the item that held it before.
TCanvas* TCacheItem::Canvas() {
  FCache->FCanvas->Select(this);
  return FCache->FCanvas;
}

// With no tick source given, milliseconds from the steady clock are used.
TBitmapCache::TBitmapCache(TTickSource ATicks) : FTicks(std::move(ATicks)) {
  if (!FTicks) {
    FTicks = [] {
      using namespace std::chrono;
      return Cardinal(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    };
  }
  FCanvas = new TQZTBufferCanvas();
}

TBitmapCache::~TBitmapCache() {
  Clear();
  delete FCanvas;
}

void TBitmapCache::Clear() {
  FIndex.clear();
  while (FItems) {
    TCacheItem* next = FItems->FNext;
    delete FItems;
    FItems = next;
  }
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
  // Purges at most every 500 ms. Items idle for longer than 500 ms are unlinked and freed: at now
  // = 1000, an item last used at 400 is 600 ms old and goes.
  if (FPurged && Cardinal(now - FLastGC) < 500) return;
  TCacheItem** link = &FItems;
  while (*link) {
    TCacheItem* item = *link;
    if (Cardinal(now - item->FTicks) > 500) {
      *link = item->FNext;
      FIndex.erase(item->FId);
      delete item;
    } else {
      link = &item->FNext;
    }
  }
  FLastGC = now;
  FPurged = true;
}

// Returns bsOk when the item for AId was last drawn at exactly this size and format. Otherwise it
// returns bsRedraw, and the caller must paint B. New items get 1/8 extra room, so an 80x40 request
// allocates 90x45, and later small growth needs no new DIB.
TBufferState TBitmapCache::GetBuffer(Integer AId, Integer AWidth, Integer AHeight, TQZTBufferFormat AFormat,
                                     TQZTBuffer*& B) {
  auto found = FIndex.find(AId);
  TCacheItem* item = found == FIndex.end() ? nullptr : found->second;
  if (!item) {
    Purge();
    item = new TCacheItem(this, AWidth + AWidth / 8, AHeight + AHeight / 8, AFormat);
    item->FId = AId;
    // If indexing fails, the item is not linked yet, so it is freed here.
    try {
      FIndex.emplace(AId, item);
    } catch (...) {
      delete item;
      throw;
    }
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
  // Only growth reallocates; a smaller request reuses the larger DIB.
  if (item->Width() < AWidth || item->Height() < AHeight) item->Resize(AWidth + AWidth / 8, AHeight + AHeight / 8);
  item->FDrawnW = AWidth;
  item->FDrawnH = AHeight;
  item->FTicks = FTicks();
  B = item;
  return bsRedraw;
}

// --- Buffered painting -------------------------------------------------------------------

namespace {

// One level of buffered painting. It owns a 24-bit buffer the size of R and a canvas selected on
// it.
class TBufDrawData : public TObject {
 public:
  TBufDrawData(TCanvas* ACanvas, const TRect& R) : FCanvas(ACanvas), FR(R) {
    FBuffer = new TQZTBuffer(R.Right - R.Left, R.Bottom - R.Top, bf24bit);
    try {
      FBufDC = new TQZTBufferCanvas(FBuffer);
    } catch (...) {
      delete FBuffer;
      throw;
    }
  }
  ~TBufDrawData() override {
    EndRedirection();
    delete FBufDC;
    delete FBuffer;
  }

  // The window origin maps R.Left,R.Top to the buffer's 0,0, so the caller keeps drawing in canvas
  // coordinates. The canvas stays locked until EndRedirection.
  void StartRedirection() {
    HDC dc = FBufDC->DC();
    SetWindowOrgEx(dc, FR.Left, FR.Top, nullptr);
    FOldDC = FCanvas->HandleAllocated() ? FCanvas->Handle() : 0;
    FCanvas->SetHandle(dc);
    FCanvas->Lock();
    FInited = true;
  }

  void EndRedirection() {
    if (!FInited) return;
    FCanvas->SetHandle(FOldDC);
    FInited = false;
    FCanvas->Unlock();
  }

  // The original handle is restored before the copy, so BitBlt targets the real DC.
  void Flush() {
    KESTRANE_ASSERT(FInited);
    EndRedirection();
    BitBlt(FCanvas->Handle(), FR.Left, FR.Top, FR.Right - FR.Left, FR.Bottom - FR.Top, FBufDC->DC(), FR.Left, FR.Top,
           SRCCOPY);
  }

  TBufDrawData* FNext = nullptr;
  bool FInited = false;
  TCanvas* FCanvas;
  TRect FR;
  HDC FOldDC = 0;
  TQZTBuffer* FBuffer = nullptr;
  TQZTBufferCanvas* FBufDC = nullptr;
};

// Top of the nesting stack of buffered painting levels.
TBufDrawData* gDrawTop = nullptr;

}  // namespace

// A level is pushed only after its redirection started, so a failed start leaves the stack
// unchanged.
void TQZTBuffer::BeginDraw(TCanvas* ACanvas, const TRect& R) {
  auto* level = new TBufDrawData(ACanvas, R);
  try {
    level->StartRedirection();
  } catch (...) {
    delete level;
    throw;
  }
  level->FNext = gDrawTop;
  gDrawTop = level;
}

// The level is popped before the flush, so a failing flush still removes it and the nesting stays
// balanced.
void TQZTBuffer::EndDraw() {
  if (!gDrawTop) throw EQZTDockStyles(u"Incorrect buffered draw nesting.");
  TBufDrawData* level = gDrawTop;
  gDrawTop = level->FNext;
  try {
    level->Flush();
  } catch (...) {
    delete level;
    throw;
  }
  delete level;
}

}  // namespace kestrane

#include "dockstyles/QZTDckBuffers.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/rtl/SysUtils.h"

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
  bi.bmiHeader.biBitCount = FFormat == bf32bit ? 32 : 24;
  bi.bmiHeader.biCompression = BI_RGB;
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
  FWidth = AWidth;
  FHeight = AHeight;
  CreateDIB();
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
    auto made = std::make_unique<TCacheItem>(this, AWidth + AWidth / 8, AHeight + AHeight / 8, AFormat);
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
  if (item->Width() < AWidth || item->Height() < AHeight) item->Resize(AWidth + AWidth / 8, AHeight + AHeight / 8);
  item->FDrawnW = AWidth;
  item->FDrawnH = AHeight;
  item->FTicks = FTicks();
  B = item;
  return bsRedraw;
}

// --- Buffered painting -------------------------------------------------------------------

namespace {

// One level of buffered painting: while it lives, the canvas draws into its
// buffer (origin moved to the rectangle's corner, canvas locked).
class TBufDrawData {
 public:
  TBufDrawData(TCanvas* ACanvas, const TRect& R)
      : FCanvas(ACanvas),
        FR(R),
        FBuffer(std::make_unique<TQZTBuffer>(R.Right - R.Left, R.Bottom - R.Top, bf24bit)),
        FBufDC(std::make_unique<TQZTBufferCanvas>(FBuffer.get())) {
    HDC dc = FBufDC->DC();
    SetWindowOrgEx(dc, FR.Left, FR.Top, nullptr);
    FOldDC = FCanvas->HandleAllocated() ? FCanvas->Handle() : 0;
    FCanvas->SetHandle(dc);
    FCanvas->Lock();
  }
  TBufDrawData(const TBufDrawData&) = delete;
  TBufDrawData& operator=(const TBufDrawData&) = delete;
  ~TBufDrawData() { EndRedirection(); }

  // Gives the canvas its own DC back and copies the buffer onto it.
  void Flush() {
    EndRedirection();
    BitBlt(FCanvas->Handle(), FR.Left, FR.Top, FR.Right - FR.Left, FR.Bottom - FR.Top, FBufDC->DC(), FR.Left, FR.Top,
           SRCCOPY);
  }

 private:
  void EndRedirection() {
    if (!FRedirected) return;
    FRedirected = false;
    FCanvas->SetHandle(FOldDC);
    FCanvas->Unlock();
  }

  TCanvas* FCanvas;
  TRect FR;
  HDC FOldDC = 0;
  bool FRedirected = true;
  std::unique_ptr<TQZTBuffer> FBuffer;
  std::unique_ptr<TQZTBufferCanvas> FBufDC;
};

// The open levels, innermost last.
std::vector<std::unique_ptr<TBufDrawData>>& DrawLevels() {
  static std::vector<std::unique_ptr<TBufDrawData>> levels;
  return levels;
}

}  // namespace

void TQZTBuffer::BeginDraw(TCanvas* ACanvas, const TRect& R) {
  auto& levels = DrawLevels();
  levels.reserve(levels.size() + 1);  // so the push below cannot fail after the redirection
  levels.push_back(std::make_unique<TBufDrawData>(ACanvas, R));
}

void TQZTBuffer::EndDraw() {
  auto& levels = DrawLevels();
  if (levels.empty()) throw EQZTDockStyles(u"Incorrect buffered draw nesting.");
  std::unique_ptr<TBufDrawData> level = std::move(levels.back());
  levels.pop_back();
  level->Flush();
}

TQZTBufferedDraw::~TQZTBufferedDraw() {
  // Cannot fail for a level BeginDraw opened; a destructor must not raise in any case.
  try {
    TQZTBuffer::EndDraw();
  } catch (const Exception&) {
  }
}

}  // namespace kestrane

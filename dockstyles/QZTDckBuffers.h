#pragma once
// Off-screen pixels of the dock style engine: pixel buffers (DIB sections
// with process-wide byte accounting), the canvas that draws into whichever
// buffer is selected into it, the bitmap cache of painted element states,
// and buffered painting (BeginDraw/EndDraw) that redirects a canvas into a
// buffer and copies the result back in one block transfer. Below everything
// but the base header: states and the style model draw through it.

#include <functional>
#include <memory>
#include <unordered_map>

#include "dockstyles/QZTDckBase.h"
#include "platform/gfx/Graphics.h"
#include "platform/rtl/Classes.h"

namespace kestrane {

enum TQZTBufferFormat : uint8_t { bf24bit, bf32bit };

// One row of pixels: blue, green, red, alpha bytes in memory order.
using TQZTPixels = Cardinal[1025];
using PQZTPixels = Cardinal*;

enum TBufferState : uint8_t { bsRedraw, bsOk };

class TQZTBufferCanvas;
class TBitmapCache;

class TQZTBuffer : public TObject {
  KESTRANE_CLASS(TQZTBuffer, TObject)

 public:
  explicit TQZTBuffer(TQZTBufferFormat AFormat);
  TQZTBuffer(Integer AWidth, Integer AHeight, TQZTBufferFormat AFormat);
  ~TQZTBuffer() override;

  // A new DIB unless the size stays; the old picture is lost.
  void Resize(Integer AWidth, Integer AHeight);
  // Row ALine of a 32-bit buffer, top-down.
  PQZTPixels ScanLine(Integer ALine) const;

  TQZTBufferFormat Format() const { return FFormat; }
  Integer Width() const { return FWidth; }
  Integer Height() const { return FHeight; }
  HBITMAP DIB() const { return FDIB; }
  PQZTPixels Data() const { return FData; }
  // The buffer's own canvas, made on first use.
  virtual TCanvas* Canvas();

  // Bytes held by all buffers (width x height x 4 each) and the most ever held.
  static Integer Allocated();
  static Integer MaxAllocated();

  // Buffered painting: everything drawn on ACanvas inside R between the two
  // calls lands in an off-screen buffer and reaches the canvas in one copy.
  // Levels nest; TQZTBufferedDraw pairs them for a scope.
  static void BeginDraw(TCanvas* ACanvas, const TRect& R);
  static void EndDraw();
  // Frees the buffers that buffered painting keeps from one paint to the
  // next (for memory pressure; they also go after a second without a
  // paint). Levels open now keep theirs.
  static void ReleasePaintBuffers();

 protected:
  friend class TQZTBufferCanvas;
  // ANoAlpha: the picture is held in 32-bit pixels whose top byte it does
  // not use, whatever the format says.
  TQZTBuffer(TQZTBufferFormat AFormat, bool ANoAlpha);
  void CreateDIB();

  TQZTBufferFormat FFormat;
  bool FNoAlpha = false;
  Integer FWidth = 0;
  Integer FHeight = 0;
  TQZTBufferCanvas* FSelectedIn = nullptr;
  std::unique_ptr<TQZTBufferCanvas> FDefCanvas;
  HBITMAP FDIB = 0;
  PQZTPixels FData = nullptr;
  Integer FOldSize = 0;
};

class TQZTBufferCanvas : public TCanvas {
  KESTRANE_CLASS(TQZTBufferCanvas, TCanvas)

 public:
  TQZTBufferCanvas();
  explicit TQZTBufferCanvas(TQZTBuffer* ABuffer);
  ~TQZTBufferCanvas() override;

  // Makes ABuffer (or nothing) the buffer drawn into. A buffer selected into
  // another canvas raises "Buffer is already selected in another canvas.".
  void Select(TQZTBuffer* ABuffer);
  TQZTBuffer* Selected() const { return FSelected; }
  // The memory DC, made on first use.
  HDC DC();

 protected:
  void CreateHandle() override;

 private:
  friend class TQZTBuffer;
  void ApplySelection();
  void FreeDC();

  HDC FDC = 0;
  HBITMAP FDefDIB = 0;
  TQZTBuffer* FSelected = nullptr;
};

// A buffer of the cache; its canvas is the cache's one shared canvas.
class TCacheItem : public TQZTBuffer {
  KESTRANE_CLASS(TCacheItem, TQZTBuffer)

 public:
  explicit TCacheItem(TBitmapCache* ACache);
  TCacheItem(TBitmapCache* ACache, Integer AWidth, Integer AHeight, TQZTBufferFormat AFormat);
  TCanvas* Canvas() override;

  Integer Id() const { return FId; }
  Cardinal Ticks() const { return FTicks; }

 private:
  friend class TBitmapCache;
  TBitmapCache* FCache;
  TCacheItem* FNext = nullptr;
  Cardinal FTicks = 0;
  Integer FId = 0;
  Integer FDrawnW = 0;
  Integer FDrawnH = 0;
};

// Painted element states keyed by id: buffers grow by an eighth more than
// asked, never shrink, and go when unused for more than 500 ms at a miss.
class TBitmapCache : public TObject {
  KESTRANE_CLASS(TBitmapCache, TObject)

 public:
  using TTickSource = std::function<Cardinal()>;

  // Ticks in milliseconds; by default a monotonic clock.
  explicit TBitmapCache(TTickSource ATicks = nullptr);
  ~TBitmapCache() override;

  void Clear();
  TBufferState GetBuffer(Integer AId, Integer AWidth, Integer AHeight, TQZTBufferFormat AFormat, TQZTBuffer*& B);

  // Items from the most recently created.
  TCacheItem* First() const { return FItems; }
  static TCacheItem* Next(TCacheItem* AItem) { return AItem->FNext; }
  Integer Count() const;

 private:
  friend class TCacheItem;
  void Purge();

  std::unordered_map<Integer, std::unique_ptr<TCacheItem>> FIndex;  // owns the items, by id
  TCacheItem* FItems = nullptr;                                     // the same items, newest first
  Cardinal FLastGC = 0;
  bool FPurged = false;
  std::unique_ptr<TQZTBufferCanvas> FCanvas;
  TTickSource FTicks;
};

// BeginDraw/EndDraw for a scope: whatever was painted reaches the canvas when
// the scope ends, also when it ends by an exception.
class TQZTBufferedDraw {
 public:
  TQZTBufferedDraw(TCanvas* ACanvas, const TRect& R) { TQZTBuffer::BeginDraw(ACanvas, R); }
  ~TQZTBufferedDraw();
  TQZTBufferedDraw(const TQZTBufferedDraw&) = delete;
  TQZTBufferedDraw& operator=(const TQZTBufferedDraw&) = delete;
};

// Every buffer canvas of the process (nothing walks it; kept for tools).
Integer BufferCanvasCount();

}  // namespace kestrane

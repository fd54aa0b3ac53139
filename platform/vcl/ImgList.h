#pragma once
// Image lists: a row of equally sized 32-bit images with per-pixel alpha,
// drawn onto a canvas by index, normal or greyed for disabled items, and a
// small built-in set of icons the program can use.
//
// Images are kept premultiplied (B, G, R, A), as surfaces of the graphics
// layer are. Users hear of changes through OnChange and through change links
// (one per user, e.g. a panel showing an image of the list).

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gfx/Graphics.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Exceptions.h"

namespace kestrane {

using TImageIndex = Integer;

class TCustomImageList;

// One user's subscription to an image list's changes.
class TChangeLink : public TObject {
  KESTRANE_CLASS(TChangeLink, TObject)

 public:
  TChangeLink() = default;
  // Unregisters itself from its list.
  ~TChangeLink() override;
  TCustomImageList* Sender() const { return FSender; }
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent AValue) { FOnChange = std::move(AValue); }
  virtual void Change();

 private:
  friend class TCustomImageList;
  TCustomImageList* FSender = nullptr;
  TNotifyEvent FOnChange;
};

class TCustomImageList : public TComponent {
  KESTRANE_CLASS(TCustomImageList, TComponent)

 public:
  explicit TCustomImageList(TComponent* AOwner);
  ~TCustomImageList() override;

  Integer Width() const { return FWidth; }
  Integer Height() const { return FHeight; }
  // A new size drops the images. Sizes outside 1..256 raise EInvalidOperation
  // "Invalid image size".
  void SetWidth(Integer AValue) { SetSize(AValue, FHeight); }
  void SetHeight(Integer AValue) { SetSize(FWidth, AValue); }
  void SetSize(Integer AWidth, Integer AHeight);
  Integer Count() const { return Integer(FImages.size()); }

  // Appends the image (a strip as wide as several images adds each of them)
  // and returns the index of the first. A 32-bit image with any alpha keeps
  // its (premultiplied) alpha; otherwise it is opaque and AMask, when given,
  // makes the pixels where the mask is not black transparent. Parts beyond
  // the image's size are transparent. Nil or empty images raise
  // EInvalidOperation "Invalid image".
  Integer Add(TBitmap* AImage, TBitmap* AMask = nullptr);
  // As Add, with the pixels of AMaskColor transparent.
  Integer AddMasked(TBitmap* AImage, TColor AMaskColor);
  // Raw premultiplied 0xAARRGGBB pixels, Width x Height, rows top-down.
  Integer AddPixels(const std::vector<uint32_t>& APixels);
  // EInvalidOperation "Invalid ImageList Index" outside 0..Count-1.
  void Delete(Integer AIndex);
  void Clear();
  // A copy of the image (32-bit, premultiplied) into ABitmap.
  void GetBitmap(Integer AIndex, TBitmap* ABitmap) const;
  // Premultiplied pixel (0xAARRGGBB) of an image, for tests and hit testing.
  uint32_t PixelOf(Integer AIndex, Integer X, Integer Y) const;

  // Draws image AIndex with its top-left at (X, Y), blended over what is
  // there; disabled images are drawn greyed and washed out. An index outside
  // the list draws nothing.
  void Draw(TCanvas* ACanvas, Integer X, Integer Y, Integer AIndex, bool AEnabled = true) const;

  void RegisterChanges(TChangeLink* ALink);
  void UnRegisterChanges(TChangeLink* ALink);
  // Holds change notification back until the matching EndUpdate.
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();

  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent AValue) { FOnChange = std::move(AValue); }

 protected:
  virtual void Change();

 private:
  using TPixels = std::vector<uint32_t>;
  void CheckIndex(Integer AIndex) const;
  static TPixels Greyed(const TPixels& APixels);

  Integer FWidth = 16, FHeight = 16;
  std::vector<TPixels> FImages;
  std::vector<TChangeLink*> FLinks;
  Integer FUpdateCount = 0;
  bool FChanged = false;
  TNotifyEvent FOnChange;
};

class TImageList : public TCustomImageList {
  KESTRANE_CLASS(TImageList, TCustomImageList)

 public:
  explicit TImageList(TComponent* AOwner) : TCustomImageList(AOwner) {}
};

// The built-in 16 x 16 icons, in the order AddStandardIcons adds them.
enum TStandardIcon : uint8_t { siNewDocument, siClose, siPin, siSave, siFolder };
constexpr Integer StandardIconCount = 5;

// Appends the built-in icons (drawn in code) to a 16 x 16 list; returns the
// index of the first. Another size raises EInvalidOperation "Invalid image size".
Integer AddStandardIcons(TCustomImageList* AList);

}  // namespace kestrane

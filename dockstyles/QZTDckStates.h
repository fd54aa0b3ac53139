#pragma once
// Element states: an ordered stack of layers painted into a rectangle (a
// flat colour, a nine-cell stretch, a centred or tiled rectangle of the
// style's bitmap sheet). Each layer classifies its opacity once; painting
// picks copies or blends from those classes, and small pictures go through
// the bitmap cache keyed by the state's id.

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "dockstyles/QZTDckBuffers.h"
#include "dockstyles/QZTDckColors.h"
#include "dockstyles/QZTDckValues.h"
#include "platform/rtl/TypInfo.h"
#include "xml/QZTXmlPool.h"

namespace kestrane {

class TQZTStyleElem;
class TQZTDockStyle;
class TQZTStateLayer;
class TQZTStateLayerMeta;
class TStream;

enum TQZTRegionOpacity : uint8_t { roEmpty, roTranslucent, roOpaque };
KESTRANE_ENUM_INFO(TQZTRegionOpacity, roEmpty, roTranslucent, roOpaque)

// Process-wide ids for states and layers, from 1; they key the bitmap cache.
Integer QZTNextStyleId();

// What a state and its layers ask of the element and style they belong to.
// The style model above answers (TQZTStyleElem is one), so this layer never
// reaches up to it.
class TQZTStateHost {
 public:
  virtual TQZTStyleElem* HostElem() = 0;
  // Nil when the element belongs to no style.
  virtual TQZTDockStyle* HostStyle() = 0;
  // The style's premultiplied sheet and the sheet as loaded; nil without a style.
  virtual TQZTBuffer* HostMaster() = 0;
  virtual TBitmap* HostSheet() = 0;
  // The cache for small pictures of the states.
  virtual TBitmapCache* HostCache() = 0;

 protected:
  ~TQZTStateHost() = default;
};

// The layers of a state, bottom first: a list of owners that keeps the first
// few in place. Most states have one to three layers, and a heap block for
// each state's list would cost a style load as much as a layer does.
class TQZTLayerList {
 public:
  using value_type = std::unique_ptr<TQZTStateLayer>;
  using iterator = value_type*;
  using const_iterator = const value_type*;

  TQZTLayerList() = default;
  TQZTLayerList(const TQZTLayerList&) = delete;
  TQZTLayerList& operator=(const TQZTLayerList&) = delete;

  size_t size() const { return FCount; }
  bool empty() const { return FCount == 0; }
  iterator begin() { return Items(); }
  iterator end() { return Items() + FCount; }
  const_iterator begin() const { return Items(); }
  const_iterator end() const { return Items() + FCount; }
  value_type& operator[](size_t AIndex) { return Items()[AIndex]; }
  const value_type& operator[](size_t AIndex) const { return Items()[AIndex]; }
  value_type& front() { return Items()[0]; }
  const value_type& front() const { return Items()[0]; }
  value_type& back() { return Items()[FCount - 1]; }
  const value_type& back() const { return Items()[FCount - 1]; }

  void reserve(size_t ACount) {
    if (ACount > FCapacity) Grow(ACount);
  }
  void push_back(value_type&& AItem) {
    if (FCount == FCapacity) Grow(FCapacity * 2);
    Items()[FCount++] = std::move(AItem);
  }
  void pop_back() { Items()[--FCount].reset(); }
  iterator insert(iterator APos, value_type&& AItem) {
    const size_t at = size_t(APos - begin());
    push_back(std::move(AItem));
    std::rotate(begin() + at, end() - 1, end());
    return begin() + at;
  }
  iterator erase(iterator APos) {
    std::move(APos + 1, end(), APos);
    pop_back();
    return APos;
  }

 private:
  static constexpr size_t kInPlace = 3;
  value_type* Items() { return FHeap ? FHeap.get() : FInPlace; }
  const value_type* Items() const { return FHeap ? FHeap.get() : FInPlace; }
  void Grow(size_t ACapacity) {
    auto heap = std::make_unique<value_type[]>(ACapacity);
    std::move(begin(), end(), heap.get());
    FHeap = std::move(heap);
    FCapacity = ACapacity;
  }

  value_type FInPlace[kInPlace];
  std::unique_ptr<value_type[]> FHeap;  // once more than kInPlace
  size_t FCount = 0;
  size_t FCapacity = kInPlace;
};

class TQZTElemState : public TQZTValueObject {
  KESTRANE_CLASS(TQZTElemState, TQZTValueObject)

 public:
  using TQZTLayerFilter = std::function<bool(TQZTStateLayer* L)>;
  using TQZTStateLayerClass = const TQZTStateLayerMeta*;

  // AElem (a TQZTStyleElem, or nil) answers for the style.
  explicit TQZTElemState(TQZTStateHost* AElem);
  ~TQZTElemState() override;

  Integer Id() const { return FId; }
  Integer LayerCount() const { return Integer(FLayers.size()); }
  TQZTStateLayer* First() const { return FLayers.empty() ? nullptr : FLayers.front().get(); }
  TQZTStateLayer* Last() const { return FLayers.empty() ? nullptr : FLayers.back().get(); }
  TQZTStyleElem* Elem() const { return FHost ? FHost->HostElem() : nullptr; }
  TQZTDockStyle* Style() const { return FHost ? FHost->HostStyle() : nullptr; }
  TQZTStateHost* Host() const { return FHost; }
  // EListError "List index out of bounds (%d)" outside the list.
  TQZTStateLayer* GetLayers(Integer AIndex) const;
  TQZTStateLayer* Layers(Integer AIndex) const { return GetLayers(AIndex); }

  // A new layer of AClass on top.
  TQZTStateLayer* Add(TQZTStateLayerClass AClass);
  template <class L>
  L* Add() {
    return static_cast<L*>(Add(L::StaticClass()));
  }
  // Puts ALayer (made for this state) on top.
  TQZTStateLayer* Adopt(std::unique_ptr<TQZTStateLayer> ALayer);
  void Clear();
  TQZTStateLayer* LayerById(Integer AId) const;
  void MoveLayer(Integer AFrom, Integer ATo);

  TQZTRegionOpacity Opacity();
  void Draw(TCanvas* ACanvas, const TRect& R);
  void DrawLayer(TCanvas* ACanvas, const TRect& R, TQZTStateLayer* L);
  // The rectangle R (top-left at the origin) minus the fully transparent
  // pixels of a translucent state; 0 when there are none. The caller owns it.
  HRGN MakeRegion(const TRect& R);

  void AddLayers(TStream* AStream);
  void LayersToStream(TStream* AStream, const TQZTLayerFilter& AFilter = nullptr);
  void InvalidateLayers();

  bool WriteValue(TQZTValue& AValue) override;
  bool ReadValue(TQZTValType AType, const TQZTValue& AValue) override;
  bool ReadNode(const TQZTXmlElemView& ANode) override;

  // The next state of the element (the element owns them all).
  TQZTElemState* FNext = nullptr;

 private:
  friend class TQZTStateLayer;
  void PaintLayers(TCanvas* ACanvas, const TRect& R, Byte AFirstMode);
  // The state painted into a W x H picture: the cache's, or one made in
  // AOwn when there is no cache.
  TQZTBuffer* Picture(Integer W, Integer H, TQZTBufferFormat AFormat, std::unique_ptr<TQZTBuffer>& AOwn);
  // ALayerTypeID: the ID of "LayerType" in ANode's name table, -1 when not known.
  static void ReadLayer(TQZTElemState* AState, const IPtr<IQZTXmlElement>& ANode, Integer ALayerTypeID);
  static void ReadLayer(TQZTElemState* AState, const TQZTXmlElemView& ANode, Integer ALayerTypeID);
  static void WriteLayer(TQZTStateLayer* L, const IPtr<IQZTXmlElement>& ANode);

  TQZTStateHost* FHost;
  Integer FId;
  TQZTLayerList FLayers;
};

// --- Layers ------------------------------------------------------------------------

class TQZTStateLayer;

// Class-level operations of layers: the virtual constructor and the type name.
class TQZTStateLayerMeta : public TMetaClass {
 public:
  using TMetaClass::TMetaClass;
  // A new layer on top of AState's.
  TQZTStateLayer* Create(TQZTElemState* AState) const;
  // A new layer for AState, not yet in its list; abstract classes fail an assertion.
  virtual std::unique_ptr<TQZTStateLayer> Make(TQZTElemState* AState) const;
  // The class name without a leading "TQZT" and a trailing "Layer".
  UnicodeString GetType() const;
};

template <class T>
class TQZTStateLayerMetaOf : public TQZTStateLayerMeta {
 public:
  using TQZTStateLayerMeta::TQZTStateLayerMeta;
  std::unique_ptr<TQZTStateLayer> Make(TQZTElemState* AState) const override;
};

#define KESTRANE_LAYER_CLASS(Self, Parent) KESTRANE_CLASS_META(Self, Parent, ::kestrane::TQZTStateLayerMetaOf<Self>)

using TQZTStateLayerClass = const TQZTStateLayerMeta*;

class TQZTStateLayer : public TQZTStyleObject {
  KESTRANE_CLASS_META(TQZTStateLayer, TQZTStyleObject, TQZTStateLayerMeta)

 public:
  // For AState; the state's Add (or Adopt) puts it in the state's list.
  explicit TQZTStateLayer(TQZTElemState* AState);
  // A style load makes and frees layers by the hundred: they come from the
  // small-block pool, not the heap.
  static void* operator new(size_t ASize);
  static void operator delete(void* ABlock, size_t ASize) noexcept;
  // Leaves the state's list, so a layer may be freed on its own.
  ~TQZTStateLayer() override;

  TQZTElemState* State() const { return FState; }
  Integer Id() const { return FId; }
  // The layer above this one, nil at the top.
  TQZTStateLayer* Next() const;
  // The cached class (valid after the state's Opacity).
  TQZTRegionOpacity CachedOpacity() const { return FOpacity; }

  virtual void Invalidate();
  virtual TQZTRegionOpacity GetOpacity() = 0;
  virtual void Draw(TCanvas* ACanvas, const TRect& R, Byte AMode) = 0;

  static UnicodeString GetType(TQZTStateLayerClass AClass) { return AClass->GetType(); }
  // EQZTDockStyles "Unknown state layer type: %s." when no class answers.
  static TQZTStateLayerClass GetClass(std::u16string_view AType);
  static void GetLayerClasses(const std::function<void(TQZTStateLayerClass)>& AProc);

 protected:
  // The style's premultiplied sheet, or nil when there is none.
  TQZTBuffer* Master() const;

 private:
  friend class TQZTElemState;
  // Takes the layer out of its state's list without freeing it.
  std::unique_ptr<TQZTStateLayer> Unlink();

  TQZTElemState* FState = nullptr;
  Integer FId;
  TQZTRegionOpacity FOpacity = roEmpty;
  bool FUpdated = false;
};

template <class T>
std::unique_ptr<TQZTStateLayer> TQZTStateLayerMetaOf<T>::Make(TQZTElemState* AState) const {
  if constexpr (std::is_abstract_v<T>) {
    return TQZTStateLayerMeta::Make(AState);
  } else {
    return std::make_unique<T>(AState);
  }
}

class TQZTEmptyLayer : public TQZTStateLayer {
  KESTRANE_LAYER_CLASS(TQZTEmptyLayer, TQZTStateLayer)

 public:
  using TQZTStateLayer::TQZTStateLayer;
  TQZTRegionOpacity GetOpacity() override { return roEmpty; }
  void Draw(TCanvas*, const TRect&, Byte) override {}
};

class TQZTColorLayer : public TQZTStateLayer {
  KESTRANE_LAYER_CLASS(TQZTColorLayer, TQZTStateLayer)

 public:
  explicit TQZTColorLayer(TQZTElemState* AState);
  ~TQZTColorLayer() override;

  TColor Color() const { return TQZTColor::Get(FColor); }
  void SetColor(TColor V) { TQZTColor::PropSetter(FColor, V); }
  const TQZTColorVal& ColorVal() const { return FColor; }
  static const TQZTColorSlot kColorSlot;
  Byte Alpha() const { return FAlpha; }
  void SetAlpha(Byte V) { FAlpha = V; }

  TQZTRegionOpacity GetOpacity() override;
  void Draw(TCanvas* ACanvas, const TRect& R, Byte AMode) override;

 private:
  TQZTColorVal FColor;
  Byte FAlpha = 255;
  std::unique_ptr<TQZTBuffer> FPattern;
  HBRUSH FBrush = 0;
};

// Layers that paint a rectangle of the style's sheet.
class TQZTRegionLayerBase : public TQZTStateLayer {
  KESTRANE_LAYER_CLASS(TQZTRegionLayerBase, TQZTStateLayer)

 public:
  explicit TQZTRegionLayerBase(TQZTElemState* AState);

  TQZTRegion* Region() const { return &FRegion; }
  TColor RecolorFrom() const { return TQZTColor::Get(FRecolorFrom); }
  void SetRecolorFrom(TColor V) { TQZTColor::PropSetter(FRecolorFrom, V); }
  TColor RecolorTo() const { return TQZTColor::Get(FRecolorTo); }
  void SetRecolorTo(TColor V) { TQZTColor::PropSetter(FRecolorTo, V); }
  static const TQZTColorSlot kRecolorFromSlot, kRecolorToSlot;

  void Invalidate() override;

  // The largest region a layer paints. A style load refuses any region
  // QZTPictureFits does not take; one set in code beyond it (or inverted)
  // paints nothing, so no region makes the layer ask for more.
  static constexpr Int64 MaxRegionPixels = QZTMaxPicturePixels;
  bool Usable() const;

 protected:
  // The opacity of a sheet rectangle; pixels outside the sheet count as transparent.
  TQZTRegionOpacity RectOpacity(const TRect& R) const;
  // The DC to read the region from, addressed in sheet coordinates; 0 without a sheet.
  HDC SourceDC();

 private:
  // Held in place: a style builds hundreds of layers per load.
  mutable TQZTRegion FRegion;
  std::unique_ptr<TQZTBuffer> FRecolored;
  TQZTColorVal FRecolorFrom;
  TQZTColorVal FRecolorTo;
};

struct TQZTStretchSizes {
  Integer LM = 0, X1 = 0, RM = 0, TM = 0, Y1 = 0, BM = 0;
  Integer CX(Integer I) const { return I == 0 ? LM : I == 1 ? X1 : RM; }
  Integer CY(Integer I) const { return I == 0 ? TM : I == 1 ? Y1 : BM; }
};

class TQZTStretchLayer : public TQZTRegionLayerBase {
  KESTRANE_LAYER_CLASS(TQZTStretchLayer, TQZTRegionLayerBase)

 public:
  explicit TQZTStretchLayer(TQZTElemState* AState);
  TQZTMargins* StretchMargins() const { return &FStretchMargins; }

  TQZTRegionOpacity GetOpacity() override;
  void Draw(TCanvas* ACanvas, const TRect& R, Byte AMode) override;
  TQZTRegionOpacity CellOpacity(Integer ACell) const { return FZnOpacity[ACell]; }

 private:
  mutable TQZTMargins FStretchMargins;
  TQZTStretchSizes FSrcSizes;
  TQZTRegionOpacity FZnOpacity[9] = {};
};

class TQZTCenterLayer : public TQZTRegionLayerBase {
  KESTRANE_LAYER_CLASS(TQZTCenterLayer, TQZTRegionLayerBase)

 public:
  using TQZTRegionLayerBase::TQZTRegionLayerBase;
  TQZTRegionOpacity GetOpacity() override;
  void Draw(TCanvas* ACanvas, const TRect& R, Byte AMode) override;
};

class TQZTTileLayer : public TQZTRegionLayerBase {
  KESTRANE_LAYER_CLASS(TQZTTileLayer, TQZTRegionLayerBase)

 public:
  using TQZTRegionLayerBase::TQZTRegionLayerBase;
  ~TQZTTileLayer() override;
  TQZTRegionOpacity GetOpacity() override;
  void Draw(TCanvas* ACanvas, const TRect& R, Byte AMode) override;
  TQZTBuffer* Pattern() const { return FPattern.get(); }

 private:
  std::unique_ptr<TQZTBuffer> FPattern;
  HBRUSH FBrush = 0;
};

class TQZTMyLayer : public TQZTStateLayer {
  KESTRANE_LAYER_CLASS(TQZTMyLayer, TQZTStateLayer)

 public:
  using TQZTStateLayer::TQZTStateLayer;
  TQZTRegionOpacity GetOpacity() override { return roTranslucent; }
  void Draw(TCanvas* ACanvas, const TRect& R, Byte AMode) override;
};

}  // namespace kestrane

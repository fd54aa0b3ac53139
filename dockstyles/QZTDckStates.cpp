/*
 * Implements element states as ordered stacks of layers, the reading and writing of those stacks
 * as XML, and the concrete layers. A state owns its layers through FLayers, and each layer points
 * back at its state; Adopt, Clear, Unlink and the layer destructor keep the two in step. Opacity
 * refreshes each stale layer's class and folds them into one class for the state. Draw then either
 * paints a small area into a picture (from the host's cache or its own buffer) and copies or
 * blends it, or paints the layers straight onto the canvas. Region layers read the host's
 * premultiplied sheet, or a recoloured private copy of it.
 */
#include "dockstyles/QZTDckStates.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/QZTStrings.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "xml/QZTXmlView.h"

namespace kestrane {

namespace {

// Folds the class gathered so far with the next layer's, as [so far][layer]. Empty changes
// nothing, and an opaque layer makes the result opaque. For example, translucent then empty stays
// translucent, and translucent then opaque gives opaque.
const TQZTRegionOpacity kFold[3][3] = {
    {roEmpty, roTranslucent, roOpaque}, {roTranslucent, roTranslucent, roOpaque}, {roOpaque, roOpaque, roOpaque}};

// What a layer does with a part of itself: paint nothing, copy it over the target, or alpha-blend
// it onto the target.
enum TPaintAction : uint8_t { paNone, paCopy, paBlend };
// By [draw mode][opacity].
const TPaintAction kAction[2][3] = {{paNone, paCopy, paCopy}, {paNone, paBlend, paCopy}};

// Per-pixel source alpha with constant alpha 255, so every source given to AlphaBlend must be
// premultiplied.
constexpr BLENDFUNCTION kBlend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};

// Any nonzero mode picks row 1. Mode 0 copies even translucent parts, because it paints into a
// fresh surface; mode 1 blends them over what is already there. For example, ActionOf(0,
// roTranslucent) is paCopy and ActionOf(2, roTranslucent) is paBlend.
TPaintAction ActionOf(Byte AMode, TQZTRegionOpacity AOpacity) { return kAction[AMode ? 1 : 0][AOpacity]; }

// Fills R with black, which leaves zero pixels in a 32-bit surface.
void Erase(HDC ADC, const TRect& R) { FillRect(ADC, R, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))); }

// The handle is zeroed before DeleteObject runs, so after a failed delete (which throws EOSError)
// a later call or a destructor does not delete it a second time.
void FreeBrush(HBRUSH& ABrush) {
  if (ABrush) {
    HBRUSH b = ABrush;
    ABrush = 0;
    if (!DeleteObject(b)) throw EOSError(SysErrorMessage(GetLastError()));
  }
}

// Pattern and copy buffers are always 32-bit, so they can carry alpha.
std::unique_ptr<TQZTBuffer> NewBuffer(Integer W, Integer H) { return std::make_unique<TQZTBuffer>(W, H, bf32bit); }

Integer gNextId = 0;

}  // namespace

// Pre-increments, so the first id is 1. States and layers draw from this one sequence.
Integer QZTNextStyleId() { return ++gNextId; }

// --- State -----------------------------------------------------------------------------

TQZTElemState::TQZTElemState(TQZTStateHost* AElem) : FHost(AElem), FId(QZTNextStyleId()) {}

// Detaches and frees every layer, leaving none that points back at this state.
TQZTElemState::~TQZTElemState() { Clear(); }

TQZTStateLayer* TQZTElemState::GetLayers(Integer AIndex) const {
  if (AIndex < 0 || AIndex >= LayerCount()) throw EListError(Format(u"List index out of bounds (%d)", {AIndex}));
  return FLayers[size_t(AIndex)].get();
}

// Goes through the metaclass, whose Create makes the layer and then adopts it on top.
TQZTStateLayer* TQZTElemState::Add(TQZTStateLayerClass AClass) { return AClass->Create(this); }

TQZTStateLayer* TQZTElemState::Adopt(std::unique_ptr<TQZTStateLayer> ALayer) {
  // Only a layer made for this state may join its list.
  KESTRANE_ASSERT(ALayer && ALayer->FState == this);
  FLayers.push_back(std::move(ALayer));
  return FLayers.back().get();
}

void TQZTElemState::Clear() {
  while (!FLayers.empty()) {
    // The owner is moved out and popped first, so the layer dies at the end of the loop body,
    // after it has already left the list.
    std::unique_ptr<TQZTStateLayer> l = std::move(FLayers.back());
    FLayers.pop_back();
    l->FState = nullptr;  // already out of the list
  }
}

// A linear search; nil when no layer has AId.
TQZTStateLayer* TQZTElemState::LayerById(Integer AId) const {
  for (const auto& l : FLayers)
    if (l->FId == AId) return l.get();
  return nullptr;
}

void TQZTElemState::MoveLayer(Integer AFrom, Integer ATo) {
  if (AFrom == ATo) return;
  // GetLayers throws for a bad AFrom. Unlink also clears FState, so it is set again before the
  // layer goes back in.
  std::unique_ptr<TQZTStateLayer> l = GetLayers(AFrom)->Unlink();
  l->FState = this;
  // ATo counts positions after the removal and is clamped to [0, size]. With [A,B,C],
  // MoveLayer(0,1) gives [B,A,C], MoveLayer(0,9) puts A on top, and a negative ATo puts the layer
  // at the bottom.
  size_t at = std::min(size_t(std::max(ATo, 0)), FLayers.size());
  FLayers.insert(FLayers.begin() + std::ptrdiff_t(at), std::move(l));
}

// Only layers with FUpdated false call GetOpacity; Invalidate makes a layer stale again. A state
// with no layers is roEmpty.
TQZTRegionOpacity TQZTElemState::Opacity() {
  TQZTRegionOpacity r = roEmpty;
  for (const auto& l : FLayers) {
    if (!l->FUpdated) {
      l->FOpacity = l->GetOpacity();
      l->FUpdated = true;
    }
    r = kFold[r][l->FOpacity];
  }
  return r;
}

// Empty layers are skipped. The first layer that paints gets AFirstMode and every later one gets
// mode 1, so it blends over the layers below. With [empty, opaque colour, translucent tile] and
// mode 0, the colour is copied and the tile is blended.
void TQZTElemState::PaintLayers(TCanvas* ACanvas, const TRect& R, Byte AFirstMode) {
  Byte mode = AFirstMode;
  for (const auto& l : FLayers) {
    if (l->FOpacity == roEmpty) continue;
    l->Draw(ACanvas, R, mode);
    mode = 1;
  }
}

void TQZTElemState::Draw(TCanvas* ACanvas, const TRect& R) {
  TQZTRegionOpacity op = Opacity();
  Integer w = R.Right - R.Left, h = R.Bottom - R.Top;
  if (op == roEmpty || w < 1 || h < 1) return;
  // Int64 keeps w*h from overflowing. Areas up to 5000 pixels go through a picture: 100x50 does,
  // 100x51 is painted directly.
  if (Int64(w) * h < 5001) {
    std::unique_ptr<TQZTBuffer> own;
    // A translucent state needs a 32-bit picture to blend from; an opaque state is copied from a
    // 24-bit one.
    TQZTBuffer* b = Picture(w, h, op == roTranslucent ? bf32bit : bf24bit, own);
    if (op == roTranslucent)
      AlphaBlend(ACanvas->Handle(), R.Left, R.Top, w, h, b->Canvas()->Handle(), 0, 0, w, h, kBlend);
    else
      BitBlt(ACanvas->Handle(), R.Left, R.Top, w, h, b->Canvas()->Handle(), 0, 0, SRCCOPY);
  } else {
    // Painted directly, a translucent state blends its first layer onto the canvas, while an
    // opaque state lets its first layer copy or erase.
    PaintLayers(ACanvas, R, op == roTranslucent ? 1 : 0);
  }
}

void TQZTElemState::DrawLayer(TCanvas* ACanvas, const TRect& R, TQZTStateLayer* L) {
  // Opacity also refreshes this state's own layers; L's class is refreshed just below.
  if (Opacity() == roEmpty || R.Right <= R.Left || R.Bottom <= R.Top) return;
  if (!L->FUpdated) {  // a layer of another state
    L->FOpacity = L->GetOpacity();
    L->FUpdated = true;
  }
  // An opaque layer is drawn in copy mode and any other in blend mode.
  L->Draw(ACanvas, R, L->FOpacity == roOpaque ? 0 : 1);
}

HRGN TQZTElemState::MakeRegion(const TRect& R) {
  Integer w = R.Right - R.Left, h = R.Bottom - R.Top;
  // Only translucent states can have transparent pixels, so opaque and empty states give 0.
  if (Opacity() != roTranslucent || w < 1 || h < 1) return 0;
  std::unique_ptr<TQZTBuffer> own;
  TQZTBuffer* b = Picture(w, h, bf32bit, own);
  // Finishes pending GDI drawing before the DIB bits are read directly.
  GdiFlush();
  std::vector<TRect> runs;
  runs.reserve(16);
  // Collects each row's runs of all-zero pixels as 1-pixel-high rectangles. For the row
  // [X,0,0,X,0] with w 5, the runs are (1,y,3,y+1) and (4,y,5,y+1).
  for (Integer y = 0; y < h; ++y) {
    const Cardinal* row = b->ScanLine(y);
    Integer x = 0;
    while (x < w) {
      while (x < w && row[x] != 0) ++x;
      Integer start = x;
      while (x < w && row[x] == 0) ++x;
      if (x > start) runs.emplace_back(start, y, x, y + 1);
    }
  }
  if (runs.empty()) return 0;
  // The region data is a header followed straight away by the rectangles.
  std::vector<char> data(sizeof(RGNDATAHEADER) + runs.size() * sizeof(TRect));
  RGNDATAHEADER header;
  header.nCount = static_cast<DWORD>(runs.size());
  header.rcBound = TRect(0, 0, 0, 0);
  std::memcpy(data.data(), &header, sizeof header);
  std::memcpy(data.data() + sizeof header, runs.data(), runs.size() * sizeof(TRect));
  HRGN transparent = ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), reinterpret_cast<RGNDATA*>(data.data()));
  // If the region cannot be made, the result is 0, as for a state with no transparent pixels.
  if (!transparent) return 0;
  HRGN whole = CreateRectRgnIndirect(R);
  // The whole rectangle minus the transparent runs is written into the transparent handle. The
  // temporary whole region is freed, and the caller owns the result.
  CombineRgn(transparent, whole, transparent, RGN_DIFF);
  DeleteObject(whole);
  return transparent;
}

TQZTBuffer* TQZTElemState::Picture(Integer W, Integer H, TQZTBufferFormat AFormat, std::unique_ptr<TQZTBuffer>& AOwn) {
  // The cache is keyed by the state's FId, so a valid cached picture is returned without painting
  // again.
  TBitmapCache* cache = FHost ? FHost->HostCache() : nullptr;
  TQZTBuffer* b = nullptr;
  if (cache) {
    // Any other answer falls through to paint the layers into b.
    if (cache->GetBuffer(FId, W, H, AFormat, b) == bsOk) return b;
  } else {
    // Without a cache, the picture lives in AOwn and is valid only while the caller holds it.
    AOwn = std::make_unique<TQZTBuffer>(W, H, AFormat);
    b = AOwn.get();
  }
  // Mode 0, so the first painted layer fills the fresh picture rather than blending onto what was
  // there.
  PaintLayers(b->Canvas(), TRect(0, 0, W, H), 0);
  return b;
}

void TQZTElemState::InvalidateLayers() {
  // Every layer becomes stale, and the next Opacity reclassifies them all.
  for (const auto& l : FLayers) l->Invalidate();
}

// --- State XML ---------------------------------------------------------------------------

void TQZTElemState::WriteLayer(TQZTStateLayer* L, const IPtr<IQZTXmlElement>& ANode) {
  // The type name (for example "Color") comes first, followed by the layer's published properties.
  ANode->SetAttr(u"LayerType", TQZTStateLayer::GetType(static_cast<TQZTStateLayerClass>(L->ClassType())));
  TXmlUtils::WriteProps(L, ANode);
}

namespace {

// The ID of "LayerType" in ANode's name table, asked of the table once per
// table rather than hashed again for every state and layer of a description.
Integer LayerTypeIDOf(IQZTXmlNameTable* ATable) {
  // Keeps the last table seen by this thread, so that comparing pointers is enough to reuse tID.
  thread_local IPtr<IQZTXmlNameTable> tTable;
  thread_local Integer tID = -1;
  // With no table the ID is unknown (-1), and callers fall back to looking up the name.
  if (!ATable) return -1;
  if (ATable != tTable.get()) {
    tID = ATable->GetID(u"LayerType");
    tTable = ATable;
  }
  return tID;
}

Integer LayerTypeID(const IPtr<IQZTXmlElement>& ANode) { return LayerTypeIDOf(ANode->NameTable().get()); }

bool HasLayerType(const IPtr<IQZTXmlElement>& ANode, Integer AID) {
  // A known ID tests the attribute by ID; otherwise by name.
  return AID >= 0 ? ANode->AttrExists(AID) : ANode->AttrExists(u"LayerType");
}

// The layer class ANode's LayerType names, its text read in place where the
// node holds it as text; an absent type names no class.
TQZTElemState::TQZTStateLayerClass LayerClassOf(const IPtr<IQZTXmlElement>& ANode, Integer AID) {
  // When the ID is unknown, the attribute is read by name.
  if (AID < 0) return TQZTStateLayer::GetClass(ANode->GetAttr(u"LayerType"));
  const Integer n = ANode->AttrCount();
  for (Integer i = 0; i < n; ++i) {
    if (ANode->AttrNameIDs(i) != AID) continue;
    std::u16string_view text;
    // AttrText lends the attribute's text in place when the node holds it as text; otherwise the
    // value is fetched.
    if (ANode->AttrText(i, text)) return TQZTStateLayer::GetClass(text);
    return TQZTStateLayer::GetClass(ANode->AttrValue(i));
  }
  // With no LayerType attribute, the class is looked up under an empty type name.
  return TQZTStateLayer::GetClass(u"");
}

TQZTElemState::TQZTStateLayerClass LayerClassOf(const TQZTXmlElemView& ANode, Integer AID) {
  // AttrIndex is negative when the view has no such attribute.
  const Integer i = ANode.AttrIndex(AID);
  if (i < 0) return TQZTStateLayer::GetClass(u"");
  std::u16string_view text;
  if (ANode.AttrText(i, text)) return TQZTStateLayer::GetClass(text);
  return TQZTStateLayer::GetClass(ANode.AttrValue(i));
}

const UnicodeString& LayerTypeName() {
  // One shared string, built on first use, that both ReadLayer forms pass to the property readers.
  static const UnicodeString kName = u"LayerType";
  return kName;
}

}  // namespace

void TQZTElemState::ReadLayer(TQZTElemState* AState, const IPtr<IQZTXmlElement>& ANode, Integer ALayerTypeID) {
  // An unknown type throws here, before any layer exists.
  TQZTStateLayerClass cls = LayerClassOf(ANode, ALayerTypeID);
  // Joins the state only once read whole.
  std::unique_ptr<TQZTStateLayer> l = cls->Make(AState);
  TXmlUtils::ReadProps(l.get(), ANode, LayerTypeName());
  // If reading the properties throws, l frees the layer, and the state keeps the layers it had.
  AState->Adopt(std::move(l));
}

void TQZTElemState::ReadLayer(TQZTElemState* AState, const TQZTXmlElemView& ANode, Integer ALayerTypeID) {
  // Mirrors the element form, reading from a node view instead.
  TQZTStateLayerClass cls = LayerClassOf(ANode, ALayerTypeID);
  std::unique_ptr<TQZTStateLayer> l = cls->Make(AState);
  TXmlUtils::ReadViewProps(l.get(), ANode, &LayerTypeName());
  AState->Adopt(std::move(l));
}

bool TQZTElemState::WriteValue(TQZTValue& AValue) {
  IPtr<IQZTXmlElement> node = AValue.Node();
  // A single layer is written flat onto the state's own node; no layers or several go in "Layer"
  // children, one per layer. ReadValue reads back both forms.
  if (FLayers.size() == 1) {
    WriteLayer(FLayers[0].get(), node);
  } else {
    for (const auto& l : FLayers) WriteLayer(l.get(), node->AppendElement(u"Layer"));
  }
  return true;
}

bool TQZTElemState::ReadValue(TQZTValType AType, const TQZTValue& AValue) {
  // Only node values can carry layers.
  if (AType != vtNode || !AValue.Node) return false;
  IPtr<IQZTXmlElement> node = AValue.Node();
  // A read replaces the layers. If a layer throws, the layers read before it stay.
  Clear();
  // The layers of one state share their node's name table.
  const Integer layerType = LayerTypeID(node);
  // A node that carries LayerType itself holds exactly one layer.
  if (HasLayerType(node, layerType)) {
    ReadLayer(this, node, layerType);
    return true;
  }
  IPtr<IQZTXmlNodeList> children = node->ChildNodes();
  Integer n = children->Count();
  FLayers.reserve(size_t(n));  // one list for all the layers, not one per size it passes
  for (Integer i = 0; i < n; ++i) {
    IPtr<IQZTXmlNode> child = children->Item(i);
    // Text and other non-element children are skipped.
    if (child->NodeType() == QZT_ELEMENT_NODE) ReadLayer(this, child->AsElement(), layerType);
  }
  return true;
}

bool TQZTElemState::ReadNode(const TQZTXmlElemView& ANode) {
  Clear();
  // Views take the ID from their own name table, the same way element nodes do.
  const Integer layerType = LayerTypeIDOf(ANode.Names());
  if (ANode.AttrIndex(layerType) >= 0) {
    ReadLayer(this, ANode, layerType);
    return true;
  }
  const Integer n = ANode.ChildCount();
  FLayers.reserve(size_t(n));
  for (Integer i = 0; i < n; ++i)
    if (const TQZTXmlElemView child = ANode.Child(i)) ReadLayer(this, child, layerType);
  return true;
}

void TQZTElemState::LayersToStream(TStream* AStream, const TQZTLayerFilter& AFilter) {
  // Each layer always gets its own "Layer" element under a "Layers" root, even when there is only
  // one. A null filter writes every layer.
  IPtr<IQZTXmlDocument> doc = QZTCreateXmlDocument(u"Layers", u"1.0");
  IPtr<IQZTXmlElement> root = doc->DocumentElement();
  for (const auto& l : FLayers)
    if (!AFilter || AFilter(l.get())) WriteLayer(l.get(), root->AppendElement(u"Layer"));
  doc->Save(*AStream);
}

void TQZTElemState::AddLayers(TStream* AStream) {
  // Appends to the existing layers without clearing them. A document with no root element adds
  // nothing.
  IPtr<IQZTXmlDocument> doc = QZTLoadXmlDocument(*AStream);
  IPtr<IQZTXmlElement> root = doc->DocumentElement();
  if (!root) return;
  const Integer layerType = LayerTypeID(root);
  IPtr<IQZTXmlNodeList> children = root->ChildNodes();
  Integer n = children->Count();
  for (Integer i = 0; i < n; ++i) {
    IPtr<IQZTXmlNode> child = children->Item(i);
    if (child->NodeType() == QZT_ELEMENT_NODE) ReadLayer(this, child->AsElement(), layerType);
  }
}

// --- Layer base ----------------------------------------------------------------------------

TQZTStateLayer* TQZTStateLayerMeta::Create(TQZTElemState* AState) const { return AState->Adopt(Make(AState)); }

std::unique_ptr<TQZTStateLayer> TQZTStateLayerMeta::Make(TQZTElemState*) const { KESTRANE_ASSERT(false); }

UnicodeString TQZTStateLayerMeta::GetType() const {
  UnicodeString s = ClassName();
  // Strips the prefix, then the suffix, comparing with QZTSameText: "TQZTColorLayer" becomes
  // "Color", while "TQZTRegionLayerBase" keeps "RegionLayerBase".
  if (s.size() >= 4 && QZTSameText(s.substr(0, 4), u"TQZT")) s.erase(0, 4);
  if (s.size() >= 5 && QZTSameText(s.substr(s.size() - 5), u"Layer")) s.erase(s.size() - 5);
  return s;
}

void* TQZTStateLayer::operator new(size_t ASize) { return QZTXmlPoolAllocate(ASize); }
// The sized delete hands the pool back the size it allocated.
void TQZTStateLayer::operator delete(void* ABlock, size_t ASize) noexcept { QZTXmlPoolFree(ABlock, ASize); }

TQZTStateLayer::TQZTStateLayer(TQZTElemState* AState) : FState(AState), FId(QZTNextStyleId()) {}

TQZTStateLayer::~TQZTStateLayer() {
  // Freed on its own: the list lets go of it without freeing it again.
  Unlink().release();
}

// Finds this layer's owner in the state's list, moves it out and erases the slot. FState is
// cleared either way, and the result is empty when the layer was not in the list.
std::unique_ptr<TQZTStateLayer> TQZTStateLayer::Unlink() {
  std::unique_ptr<TQZTStateLayer> self;
  if (FState) {
    auto& list = FState->FLayers;
    auto it = std::find_if(list.begin(), list.end(), [this](const auto& l) { return l.get() == this; });
    if (it != list.end()) {
      self = std::move(*it);
      list.erase(it);
    }
  }
  FState = nullptr;
  return self;
}

// A linear search of the state's list; nil for the top layer or a layer in no state.
TQZTStateLayer* TQZTStateLayer::Next() const {
  if (!FState) return nullptr;
  const auto& list = FState->FLayers;
  for (size_t i = 0; i + 1 < list.size(); ++i)
    if (list[i].get() == this) return list[i + 1].get();
  return nullptr;
}

void TQZTStateLayer::Invalidate() { FUpdated = false; }

// Nil when the layer has no state or the state has no host.
TQZTBuffer* TQZTStateLayer::Master() const { return FState && FState->Host() ? FState->Host()->HostMaster() : nullptr; }

// This order is the order in which GetClass searches the types.
void TQZTStateLayer::GetLayerClasses(const std::function<void(TQZTStateLayerClass)>& AProc) {
  AProc(TQZTEmptyLayer::StaticClass());
  AProc(TQZTColorLayer::StaticClass());
  AProc(TQZTStretchLayer::StaticClass());
  AProc(TQZTCenterLayer::StaticClass());
  AProc(TQZTTileLayer::StaticClass());
  AProc(TQZTMyLayer::StaticClass());
}

TQZTStateLayerClass TQZTStateLayer::GetClass(std::u16string_view AType) {
  // The layer classes and their type names, worked out once.
  static const std::vector<std::pair<UnicodeString, TQZTStateLayerClass>> kTypes = [] {
    std::vector<std::pair<UnicodeString, TQZTStateLayerClass>> types;
    GetLayerClasses([&](TQZTStateLayerClass C) { types.emplace_back(C->GetType(), C); });
    return types;
  }();
  // As written, mostly, and mostly the type met last.
  auto same = [AType](const UnicodeString& T) { return QZTSameChars(T, AType); };
  // Each thread keeps its own index of the type it found last.
  thread_local size_t tLast = 0;
  if (same(kTypes[tLast].first)) return kTypes[tLast].second;
  for (size_t i = 0; i < kTypes.size(); ++i)
    if (same(kTypes[i].first)) {
      tLast = i;
      return kTypes[i].second;
    }
  // Reached only when no type name matches exactly; the looser QZTDckSameName pass compares
  // against an owned copy of the text.
  const UnicodeString type(AType);
  for (const auto& [name, cls] : kTypes)
    if (QZTDckSameName(name, type)) return cls;
  throw EQZTDockStyles(Format(u"Unknown state layer type: %s.", {type}));
}

// --- Colour layer ---------------------------------------------------------------------------

TQZTColorLayer::TQZTColorLayer(TQZTElemState* AState) : TQZTStateLayer(AState) {}

TQZTColorLayer::~TQZTColorLayer() {
  // The brush is made in GetOpacity and freed here.
  if (FBrush) DeleteObject(FBrush);
}

// Fills a 16x16 pattern with the colour premultiplied by FAlpha, rounding each channel: red 200 at
// alpha 128 gives 200*128/255 = 100.39, stored as 100. ColorToRGB gives 0x00BBGGRR, and the pixel
// is built as 0xAARRGGBB.
TQZTRegionOpacity TQZTColorLayer::GetOpacity() {
  if (!FPattern) FPattern = NewBuffer(16, 16);
  FPattern->Resize(16, 16);
  auto rgb = static_cast<Cardinal>(ColorToRGB(Color()));
  auto pm = [this](Cardinal c) { return Cardinal(std::nearbyint(double(c) * FAlpha / 255.0)); };
  Cardinal px = pm((rgb >> 16) & 0xFF) | pm((rgb >> 8) & 0xFF) << 8 | pm(rgb & 0xFF) << 16 | Cardinal(FAlpha) << 24;
  for (Integer y = 0; y < 16; ++y) std::fill_n(FPattern->ScanLine(y), 16, px);
  FreeBrush(FBrush);
  // The brush is rebuilt from the fresh pattern every time the class is refreshed.
  FBrush = CreatePatternBrush(FPattern->DIB());
  return FAlpha == 255 ? roOpaque : roTranslucent;
}

void TQZTColorLayer::Draw(TCanvas* ACanvas, const TRect& R, Byte AMode) {
  switch (ActionOf(AMode, CachedOpacity())) {
    case paBlend:
      // The uniform 16x16 pattern is stretched over the whole of R.
      AlphaBlend(ACanvas->Handle(), R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top, FPattern->Canvas()->Handle(), 0,
                 0, 16, 16, kBlend);
      break;
    case paCopy:
      FillRect(ACanvas->Handle(), R, FBrush);
      break;
    case paNone:
      break;
  }
}

// --- Region layers --------------------------------------------------------------------------

TQZTRegionLayerBase::TQZTRegionLayerBase(TQZTElemState* AState) : TQZTStateLayer(AState) {
  // By default black maps to clNone, meaning no recolouring.
  FRecolorFrom = TQZTColor::Make(clBlack);
  FRecolorTo = TQZTColor::Make(clNone);
}

void TQZTRegionLayerBase::Invalidate() {
  TQZTStateLayer::Invalidate();
  // Drops the recoloured copy, so the next SourceDC builds it again from the current sheet and
  // colours.
  FRecolored.reset();
}

bool TQZTRegionLayerBase::Usable() const {
  // Int64 keeps the sides from overflowing. A negative side (an inverted region) is not usable.
  Int64 w = Int64(FRegion.Right()) - FRegion.Left(), h = Int64(FRegion.Bottom()) - FRegion.Top();
  return w >= 0 && h >= 0 && QZTPictureFits(w, h);
}

TQZTRegionOpacity TQZTRegionLayerBase::RectOpacity(const TRect& R) const {
  TQZTBuffer* m = Master();
  if (!m || !Usable() || R.Right <= R.Left || R.Bottom <= R.Top) return roEmpty;
  // Outside the sheet counts as transparent.
  bool outside = R.Left < 0 || R.Top < 0 || R.Right > m->Width() || R.Bottom > m->Height();
  Integer l = std::max(R.Left, 0), t = std::max(R.Top, 0);
  Integer r = std::min(R.Right, m->Width()), b = std::min(R.Bottom, m->Height());
  bool any = false, partial = outside;
  for (Integer y = t; y < b; ++y) {
    const Cardinal* row = m->ScanLine(y);
    for (Integer x = l; x < r; ++x) {
      Cardinal a = row[x] >> 24;
      if (a) any = true;
      if (a != 255) partial = true;
    }
  }
  // No pixel with nonzero alpha means empty: a rectangle entirely outside the sheet, or one that
  // is all alpha 0. All alpha 255 inside the sheet is opaque; anything else is translucent.
  if (!any) return roEmpty;
  return partial ? roTranslucent : roOpaque;
}

HDC TQZTRegionLayerBase::SourceDC() {
  TQZTBuffer* m = Master();
  if (!m || !Usable()) return 0;
  const TRect& rg = FRegion.Rect();
  bool inside = rg.Left >= 0 && rg.Top >= 0 && rg.Right <= m->Width() && rg.Bottom <= m->Height();
  // Fast path: without recolouring, a region inside the sheet is read straight from the master.
  if (RecolorTo() == clNone && inside) return m->Canvas()->Handle();
  // Built once, then reused until Invalidate.
  if (!FRecolored) {
    // A private copy of the region: recoloured, and with pixels outside the
    // sheet transparent, so nothing reads past the sheet.
    Integer w = std::max(FRegion.Width(), 0), h = std::max(FRegion.Height(), 0);
    std::unique_ptr<TQZTBuffer> buf = NewBuffer(w, h);
    TQZTStateHost* host = State() ? State()->Host() : nullptr;
    TBitmap* sheet = host ? host->HostSheet() : nullptr;
    bool recolor = RecolorTo() != clNone && sheet;
    bool sheet32 = sheet && sheet->PixelFormat() == pf32bit;
    auto from = static_cast<Cardinal>(ColorToRGB(RecolorFrom()));
    auto to = static_cast<Cardinal>(ColorToRGB(RecolorTo()));
    // COLORREF 0x00BBGGRR to a pixel's 0x00RRGGBB.
    auto swap = [](Cardinal c) { return (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF); };
    Cardinal fromPx = swap(from), toPx = swap(to);
    // Recolouring reads the sheet as loaded, before premultiplying; otherwise the copy is taken
    // from the master.
    Integer sw = recolor ? sheet->Width() : m->Width(), sh = recolor ? sheet->Height() : m->Height();
    for (Integer y = 0; y < h; ++y) {
      Cardinal* dst = buf->ScanLine(y);
      Integer sy = rg.Top + y;
      for (Integer x = 0; x < w; ++x) {
        Integer sx = rg.Left + x;
        Cardinal px = 0;
        if (sx >= 0 && sy >= 0 && sx < sw && sy < sh) {
          if (!recolor) {
            px = m->ScanLine(sy)[sx];
          } else {
            const Byte* row = static_cast<const Byte*>(sheet->PixelRow(sy));
            // 32-bit rows hold 4 bytes per pixel. Other formats are read as 3-byte BGR with alpha
            // 255.
            if (sheet32) {
              std::memcpy(&px, row + size_t(sx) * 4, 4);
            } else {
              const Byte* p = row + size_t(sx) * 3;
              px = Cardinal(p[0]) | Cardinal(p[1]) << 8 | Cardinal(p[2]) << 16;
            }
            Cardinal a = sheet32 ? px >> 24 : 255;
            // Only the RGB part is compared. The chosen colour is then premultiplied by the
            // pixel's alpha: channel 200 at alpha 128 gives MulDiv(200,128,255) = 100.
            if ((px & 0xFFFFFF) == fromPx) px = toPx;
            auto pm = [a](Cardinal c) { return Cardinal(MulDiv(Integer(c), Integer(a), 255)); };
            px = pm(px & 0xFF) | pm((px >> 8) & 0xFF) << 8 | pm((px >> 16) & 0xFF) << 16 | a << 24;
          }
        }
        dst[x] = px;
      }
    }
    // Moves the copy's window origin to the region's top-left, so callers address either DC in
    // sheet coordinates.
    SetWindowOrgEx(buf->Canvas()->Handle(), rg.Left, rg.Top, nullptr);
    FRecolored = std::move(buf);
  }
  return FRecolored->Canvas()->Handle();
}

// --- Stretch layer ---------------------------------------------------------------------------

namespace {
// The left margin is clamped to [0,W] and the right margin to whatever is left; the middle gets
// the rest, and the same holds vertically. With W 10, L 6 and R 6, this gives LM 6, RM 4 and X1 0.
TQZTStretchSizes Split(Integer W, Integer H, Integer L, Integer T, Integer R, Integer B) {
  TQZTStretchSizes s;
  W = std::max(W, 0);
  H = std::max(H, 0);
  s.LM = std::clamp(L, 0, W);
  s.RM = std::clamp(R, 0, W - s.LM);
  s.X1 = W - s.LM - s.RM;
  s.TM = std::clamp(T, 0, H);
  s.BM = std::clamp(B, 0, H - s.TM);
  s.Y1 = H - s.TM - s.BM;
  return s;
}
}  // namespace

TQZTStretchLayer::TQZTStretchLayer(TQZTElemState* AState) : TQZTRegionLayerBase(AState) {}

// Classifies each of the nine cells (index row*3+column) of the split source region.
TQZTRegionOpacity TQZTStretchLayer::GetOpacity() {
  const TQZTRegion* rg = Region();
  if (!Usable()) {
    FSrcSizes = TQZTStretchSizes();
    for (auto& o : FZnOpacity) o = roEmpty;
    return roEmpty;
  }
  const TQZTMargins* m = &FStretchMargins;
  FSrcSizes = Split(rg->Width(), rg->Height(), m->Left(), m->Top(), m->Right(), m->Bottom());
  bool any = false;
  for (Integer cell = 0; cell < 9; ++cell) {
    Integer c = cell % 3, r = cell / 3;
    Integer x = rg->Left() + (c == 0 ? 0 : c == 1 ? FSrcSizes.LM : FSrcSizes.LM + FSrcSizes.X1);
    Integer y = rg->Top() + (r == 0 ? 0 : r == 1 ? FSrcSizes.TM : FSrcSizes.TM + FSrcSizes.Y1);
    FZnOpacity[cell] = RectOpacity(TRect(x, y, x + FSrcSizes.CX(c), y + FSrcSizes.CY(r)));
    if (FZnOpacity[cell] != roEmpty) any = true;
  }
  // Never opaque: a usable stretch layer with any visible cell is translucent, and Draw picks an
  // action per cell from FZnOpacity.
  return any ? roTranslucent : roEmpty;
}

void TQZTStretchLayer::Draw(TCanvas* ACanvas, const TRect& R, Byte AMode) {
  HDC src = SourceDC();
  if (!src) return;
  HDC dc = ACanvas->Handle();
  const TQZTStretchSizes& s = FSrcSizes;
  // The destination is split with the source's margins. A 30-wide source with margins 10 and 10
  // drawn 100 wide gives a middle of 80, stretched from 10.
  TQZTStretchSizes d = Split(R.Right - R.Left, R.Bottom - R.Top, s.LM, s.TM, s.RM, s.BM);
  Integer rl = Region()->Left(), rt = Region()->Top();
  for (Integer cell = 0; cell < 9; ++cell) {
    Integer c = cell % 3, r = cell / 3;
    Integer dx = R.Left + (c == 0 ? 0 : c == 1 ? d.LM : d.LM + d.X1);
    Integer dy = R.Top + (r == 0 ? 0 : r == 1 ? d.TM : d.TM + d.Y1);
    Integer dw = d.CX(c), dh = d.CY(r);
    if (dw <= 0 || dh <= 0) continue;
    Integer sx = rl + (c == 0 ? 0 : c == 1 ? s.LM : s.LM + s.X1);
    Integer sy = rt + (r == 0 ? 0 : r == 1 ? s.TM : s.TM + s.Y1);
    // Outer cells take the destination size as their source size, so they are painted 1:1 and
    // cropped when R is smaller than the margins; only the middle row and column stretch.
    Integer sw = c == 1 ? s.X1 : dw, sh = r == 1 ? s.Y1 : dh;
    TPaintAction a = ActionOf(AMode, FZnOpacity[cell]);
    if (a != paNone && (sw <= 0 || sh <= 0)) continue;
    switch (a) {
      case paNone:
        // In copy mode an empty cell is zeroed, so a fresh surface is left transparent there.
        if (AMode == 0) Erase(dc, TRect(dx, dy, dx + dw, dy + dh));
        break;
      case paBlend:
        SetStretchBltMode(dc, COLORONCOLOR);
        AlphaBlend(dc, dx, dy, dw, dh, src, sx, sy, sw, sh, kBlend);
        break;
      case paCopy:
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchBlt(dc, dx, dy, dw, dh, src, sx, sy, sw, sh, SRCCOPY);
        break;
    }
  }
}

// --- Centre layer ------------------------------------------------------------------------------

TQZTRegionOpacity TQZTCenterLayer::GetOpacity() {
  // Demoted to translucent because the centred picture may cover only part of R.
  TQZTRegionOpacity op = RectOpacity(Region()->Rect());
  return op == roOpaque ? roTranslucent : op;
}

void TQZTCenterLayer::Draw(TCanvas* ACanvas, const TRect& R, Byte AMode) {
  HDC src = SourceDC();
  Integer w = Region()->Width(), h = Region()->Height();
  if (!src || w <= 0 || h <= 0) return;
  HDC dc = ACanvas->Handle();
  // Centres the picture in R: R from 0 to 100 with w 40 gives x 30.
  Integer x = (R.Left + R.Right - w) / 2, y = (R.Top + R.Bottom - h) / 2;
  switch (ActionOf(AMode, CachedOpacity())) {
    case paBlend:
      AlphaBlend(dc, x, y, w, h, src, Region()->Left(), Region()->Top(), w, h, kBlend);
      break;
    case paCopy:
      // Compares areas. A 100x100 R around a 40x40 picture is erased first, so the uncovered
      // border becomes transparent.
      if (Int64(R.Right - R.Left) * (R.Bottom - R.Top) > Int64(w) * h) Erase(dc, R);
      BitBlt(dc, x, y, w, h, src, Region()->Left(), Region()->Top(), SRCCOPY);
      break;
    case paNone:
      break;
  }
}

// --- Tile layer -----------------------------------------------------------------------------------

TQZTTileLayer::~TQZTTileLayer() {
  if (FBrush) DeleteObject(FBrush);
}

TQZTRegionOpacity TQZTTileLayer::GetOpacity() {
  TQZTRegionOpacity op = RectOpacity(Region()->Rect());
  Integer w = Region()->Width(), h = Region()->Height();
  HDC src = SourceDC();
  if (w >= 1 && h >= 1 && src) {
    // The pattern holds whole tiles and is at least 16 pixels per side when opaque, 128 when
    // translucent, and one tile when empty. A 50-wide translucent tile gives (128+49)/50 = 3
    // tiles, so pw is 150.
    const Integer minSide = op == roEmpty ? 0 : op == roTranslucent ? 128 : 16;
    Integer pw = std::max(1, (minSide + w - 1) / w) * w, ph = std::max(1, (minSide + h - 1) / h) * h;
    if (!FPattern) FPattern = NewBuffer(pw, ph);
    FPattern->Resize(pw, ph);
    HDC pdc = FPattern->Canvas()->Handle();
    // The pattern is erased and then each tile blended in, so its pixels stay premultiplied.
    Erase(pdc, TRect(0, 0, pw, ph));
    for (Integer j = 0; j * h < ph; ++j)
      for (Integer i = 0; i * w < pw; ++i)
        AlphaBlend(pdc, i * w, j * h, w, h, src, Region()->Left(), Region()->Top(), w, h, kBlend);
    FreeBrush(FBrush);
    FBrush = CreatePatternBrush(FPattern->DIB());
  }
  // Without a source or with a zero-sized region, the pattern and brush from an earlier call are
  // kept.
  return op;
}

void TQZTTileLayer::Draw(TCanvas* ACanvas, const TRect& R, Byte AMode) {
  if (!FPattern) return;
  HDC dc = ACanvas->Handle();
  switch (ActionOf(AMode, CachedOpacity())) {
    case paBlend: {
      Integer pw = FPattern->Width(), ph = FPattern->Height();
      if (pw < 1 || ph < 1) return;
      HDC pdc = FPattern->Canvas()->Handle();
      // Blends the pattern from R's top-left, cutting the last column and row of tiles to R.
      for (Integer y = R.Top; y < R.Bottom; y += ph)
        for (Integer x = R.Left; x < R.Right; x += pw) {
          Integer w = std::min(pw, R.Right - x), h = std::min(ph, R.Bottom - y);
          AlphaBlend(dc, x, y, w, h, pdc, 0, 0, w, h, kBlend);
        }
      break;
    }
    case paCopy:
      // FillRect tiles the brush from the DC's brush origin.
      FillRect(dc, R, FBrush);
      break;
    case paNone:
      break;
  }
}

// --- My layer ------------------------------------------------------------------------------------

void TQZTMyLayer::Draw(TCanvas* ACanvas, const TRect& R, Byte) {
  // Fills R with solid red in every mode, although GetOpacity reports it as translucent.
  ACanvas->Brush()->SetColor(clRed);
  ACanvas->FillRect(R);
}

// --- Published properties ------------------------------------------------------------------------

const TQZTColorSlot TQZTColorLayer::kColorSlot{
    [](TObject* O) -> TQZTColorVal& { return static_cast<TQZTColorLayer*>(O)->FColor; }};
// The slots hand back a reference to each colour field for the colour properties' tags.
const TQZTColorSlot TQZTRegionLayerBase::kRecolorFromSlot{
    [](TObject* O) -> TQZTColorVal& { return static_cast<TQZTRegionLayerBase*>(O)->FRecolorFrom; }};
const TQZTColorSlot TQZTRegionLayerBase::kRecolorToSlot{
    [](TObject* O) -> TQZTColorVal& { return static_cast<TQZTRegionLayerBase*>(O)->FRecolorTo; }};

// Publishes Color (with TColor type info and its slot as tag) and Alpha for colour layers, Region
// and the two recolour colours for region layers, and StretchMargins for stretch layers.
KESTRANE_PUBLISH(TQZTColorLayer,
                 Prop(u"Color", &TQZTColorLayer::Color, &TQZTColorLayer::SetColor)
                     .Type(TypeInfoTColor())
                     .Tag(&TQZTColorLayer::kColorSlot),
                 Prop(u"Alpha", &TQZTColorLayer::Alpha, &TQZTColorLayer::SetAlpha))
KESTRANE_PUBLISH(TQZTRegionLayerBase, Prop(u"Region", &TQZTRegionLayerBase::Region),
                 Prop(u"RecolorFrom", &TQZTRegionLayerBase::RecolorFrom, &TQZTRegionLayerBase::SetRecolorFrom)
                     .Type(TypeInfoTColor())
                     .Tag(&TQZTRegionLayerBase::kRecolorFromSlot),
                 Prop(u"RecolorTo", &TQZTRegionLayerBase::RecolorTo, &TQZTRegionLayerBase::SetRecolorTo)
                     .Type(TypeInfoTColor())
                     .Tag(&TQZTRegionLayerBase::kRecolorToSlot))
KESTRANE_PUBLISH(TQZTStretchLayer, Prop(u"StretchMargins", &TQZTStretchLayer::StretchMargins))

}  // namespace kestrane

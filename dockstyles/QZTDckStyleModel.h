#pragma once
// Dock styles: one skin is an XML description plus a 32-bit bitmap sheet,
// read from a pair of files or of embedded resources. A style owns a
// premultiplied copy of the sheet and one instance of each element class
// asked for; element sets bind to a style and hear what changed. The
// registry DockStyles knows the element classes, loads registered styles on
// first use and owns the bitmap cache of painted states.
//
// Element classes:
//   class TQZTFooElem : public TQZTStyleElem {
//     KESTRANE_STYLE_ELEM(TQZTFooElem, TQZTStyleElem)
//    public:
//     using TQZTStyleElem::TQZTStyleElem;            // or a constructor setting defaults
//     TQZTElemState* Normal() { return GetState(0); }
//   };
//   KESTRANE_PUBLISH(TQZTFooElem,
//     Prop(u"Normal", [](TQZTFooElem* e) { return e->GetState(0); }),
//     Prop(u"Content", [](TQZTFooElem* e) { return e->GetMargins(0); }),
//     Prop(u"TextColor", [](TQZTFooElem* e) { return e->GetColor(0); },
//                        [](TQZTFooElem* e, TColor v) { e->SetColor(0, v); }).Type(TypeInfoTColor()))
// Element sets publish read/write properties of element class types and are
// defined once with DockStyles()->DefineElements(TQZTMySet::StaticClass()),
// typically from a start-up registration (AddDockStylesRegistration).

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "dockstyles/QZTDckBase.h"
#include "dockstyles/QZTDckBuffers.h"
#include "dockstyles/QZTDckStates.h"

namespace kestrane {

class TQZTDockStyle;
class TQZTDockStyles;
class TQZTStyleElem;

using TQZTStyleName = UnicodeString;

enum TQZTDockStyleStateFlag : uint8_t { dssLoading, dssValid, dssReloaded, dssBitmapChanged };
using TQZTDockStyleState = TSet<TQZTDockStyleStateFlag>;

enum TQZTElemSetChange : uint8_t { escProps, escBitmap, escReloaded };
using TQZTElemSetChanges = TSet<TQZTElemSetChange>;
using TQZTElemSetChanged = std::function<void(TObject* Sender, TQZTElemSetChanges AChanges)>;

// --- Elements ------------------------------------------------------------------------

class TQZTStyleElemMeta : public TMetaClass {
 public:
  using TMetaClass::TMetaClass;
  // The virtual constructor; abstract element classes fail an assertion.
  virtual std::unique_ptr<TQZTStyleElem> Create(TQZTDockStyle* AStyle) const;
  // The XML tag: the class name without "TQZT" in front and "Elem" behind.
  virtual UnicodeString GetName() const;

 private:
  mutable std::once_flag FNameOnce;
  mutable UnicodeString FName;
};

template <class T>
class TQZTStyleElemMetaOf : public TQZTStyleElemMeta {
 public:
  using TQZTStyleElemMeta::TQZTStyleElemMeta;
  std::unique_ptr<TQZTStyleElem> Create(TQZTDockStyle* AStyle) const override {
    if constexpr (std::is_abstract_v<T>)
      return TQZTStyleElemMeta::Create(AStyle);
    else
      return std::make_unique<T>(AStyle);
  }
};

#define KESTRANE_STYLE_ELEM(Self, Parent) KESTRANE_CLASS_META(Self, Parent, ::kestrane::TQZTStyleElemMetaOf<Self>)

using TQZTStyleElemClass = const TQZTStyleElemMeta*;

// An element answers for its states (TQZTStateHost): their style, sheet and cache.
class TQZTStyleElem : public TQZTStyleObject, public TQZTStateHost {
  KESTRANE_STYLE_ELEM(TQZTStyleElem, TQZTStyleObject)

 public:
  explicit TQZTStyleElem(TQZTDockStyle* AStyle) : FStyle(AStyle) {}
  ~TQZTStyleElem() override;

  TQZTDockStyle* Style() const { return FStyle; }
  virtual void WriteProps(const IPtr<IQZTXmlElement>& ANode);
  virtual void ReadProps(const IPtr<IQZTXmlElement>& ANode);
  static UnicodeString GetName(TClass AClass);

  // Created on demand up to the index asked for; a negative index fails an assertion.
  TQZTElemState* GetState(Integer AIndex);
  TQZTMargins* GetMargins(Integer AIndex);
  TColor GetColor(Integer AIndex);
  void SetColor(Integer AIndex, TColor AValue);
  TQZTColorVal& GetColorVal(Integer AIndex);

  // The first state; the rest follow by FNext.
  TQZTElemState* States() const {
    return FStates && !FStates->empty() ? const_cast<TQZTElemState*>(&FStates->front()) : nullptr;
  }
  void InvalidateStates();

  TQZTStyleElem* HostElem() override { return this; }
  TQZTDockStyle* HostStyle() override { return FStyle; }
  TQZTBuffer* HostMaster() override;
  TBitmap* HostSheet() override;
  TBitmapCache* HostCache() override;

 private:
  TQZTDockStyle* FStyle;
  // Made on demand, never removed, and a deque keeps its items in place as
  // it grows, so what the accessors hand out stays valid. Items share a few
  // blocks rather than one allocation each; a list is made on first use, as
  // an empty deque already allocates.
  std::optional<std::deque<TQZTElemState, TQZTXmlPoolAllocator<TQZTElemState>>> FStates;
  std::optional<std::deque<TQZTMargins, TQZTXmlPoolAllocator<TQZTMargins>>> FMargins;
  std::optional<std::deque<TQZTStyleColor, TQZTXmlPoolAllocator<TQZTStyleColor>>> FColors;
};

// --- Element sets -------------------------------------------------------------------------

class TQZTElemSet : public TQZTStyleObject {
  KESTRANE_CLASS(TQZTElemSet, TQZTStyleObject)

 public:
  TQZTElemSet() = default;
  // Binds to AStyle (nil: the default style). Only for a plain TQZTElemSet:
  // a descendant is not complete yet here, so it calls Bind from its own
  // constructor instead.
  explicit TQZTElemSet(TQZTDockStyle* AStyle);
  // Leaves its style, so the style never calls a freed set.
  ~TQZTElemSet() override;

  TQZTDockStyle* Style() const { return FStyle; }
  void SetStyle(TQZTDockStyle* AStyle);
  const TQZTElemSetChanged& OnChange() const { return FOnChange; }
  void SetOnChange(TQZTElemSetChanged AValue) { FOnChange = std::move(AValue); }

  virtual void DoChange(TQZTElemSetChanges AChanges);

 protected:
  // For descendants whose constructor must run before binding.
  void Bind(TQZTDockStyle* AStyle) { SetStyle(AStyle); }

 private:
  friend class TQZTDockStyle;
  friend class TQZTDockStyles;
  void Rebind();
  void Detach();

  TQZTDockStyle* FStyle = nullptr;
  TQZTElemSetChanged FOnChange;
};

using TQZTElemSetClass = TClass;

// --- Sources -------------------------------------------------------------------------------

// Part 0 is the XML description, part 1 the bitmap sheet.
using TQZTStylePartProc = std::function<void(Integer APart, TStream* AStream)>;

class TQZTStyleSource : public TObject {
  KESTRANE_CLASS(TQZTStyleSource, TObject)

 public:
  virtual void Load(const TQZTStylePartProc& AProc) = 0;
  virtual void Save(const TQZTStylePartProc& AProc) = 0;
};

class TQZTFileSource : public TQZTStyleSource {
  KESTRANE_CLASS(TQZTFileSource, TQZTStyleSource)

 public:
  explicit TQZTFileSource(const UnicodeString& AFileName) : FFileName(AFileName) {}
  const UnicodeString& FileName() const { return FFileName; }
  void Load(const TQZTStylePartProc& AProc) override;
  // Both files are written whole or not at all: each goes to a temporary
  // file first and replaces its target only when both are complete.
  void Save(const TQZTStylePartProc& AProc) override;

 private:
  UnicodeString FFileName;
};

class TQZTResourceSource : public TQZTStyleSource {
  KESTRANE_CLASS(TQZTResourceSource, TQZTStyleSource)

 public:
  explicit TQZTResourceSource(const UnicodeString& AResName) : FResName(AResName) {}
  const UnicodeString& ResName() const { return FResName; }
  void Load(const TQZTStylePartProc& AProc) override;
  void Save(const TQZTStylePartProc& AProc) override;

 private:
  UnicodeString FResName;
};

// --- Styles ---------------------------------------------------------------------------------

class TQZTDockStyle : public TObject {
  KESTRANE_CLASS(TQZTDockStyle, TObject)

 public:
  // Made by the registry (Add, AddLazy, Register), which owns it; a style
  // freed on its own leaves the registry.
  TQZTDockStyle(TQZTDockStyles* AStyles, const TQZTStyleName& AName);
  TQZTDockStyle(TQZTDockStyles* AStyles, const TQZTStyleName& AName, TQZTStyleSource* ASource, bool AOwnSource);
  ~TQZTDockStyle() override;

  const TQZTStyleName& Name() const { return FName; }
  TQZTDockStyleState State() const { return FState; }
  // The sheet; a load puts a new bitmap in its place.
  TBitmap* Bitmap() const { return FBitmap.get(); }
  void SetBitmap(TBitmap* AValue);
  const IPtr<IQZTXmlDocument>& Xml() const { return FXml; }
  TQZTDockStyles* Styles() const { return FStyles; }

  // A failed load leaves the style failed: its sets bound to nothing.
  void Load(TQZTStyleSource* ASource);
  void Save(TQZTStyleSource* ASource);
  void LoadFromFile(const UnicodeString& AFileName);
  void LoadFromResource(const UnicodeString& AResName);
  void SaveToFile(const UnicodeString& AFileName);

  void Changed();
  TQZTBuffer* GetMaster() const { return FMaster.get(); }
  TQZTStyleElem* GetElem(TQZTStyleElemClass AClass);
  TQZTStyleElem* GetElem(TClass AClass);
  // Elements built so far (a load builds every defined one).
  Integer ElemCount() const { return Integer(FElems.size()); }
  template <class E>
  E* Elem() {
    return static_cast<E*>(GetElem(E::StaticClass()));
  }

 private:
  friend class TQZTDockStyles;
  friend class TQZTElemSet;
  void Init(TQZTDockStyles* AStyles, const TQZTStyleName& AName);
  void TakeBitmap(std::unique_ptr<TBitmap> ABitmap);
  void RebuildMaster();
  void RebindSets();
  void CompleteLoad();

  TQZTDockStyleState FState;
  TQZTDockStyles* FStyles = nullptr;
  TQZTStyleName FName;
  TQZTStyleSource* FLazy = nullptr;             // the source of a load still to come
  std::unique_ptr<TQZTStyleSource> FOwnedLazy;  // FLazy when the style owns it
  IPtr<IQZTXmlDocument> FXml;
  std::unique_ptr<TBitmap> FBitmap;
  std::unique_ptr<TQZTBuffer> FMaster;
  std::vector<std::unique_ptr<TQZTStyleElem>> FElems;
  TQZTRefList<TQZTElemSet*> FElemSets;  // bound sets
};

class TQZTRegisteredSource : public TObject {
  KESTRANE_CLASS(TQZTRegisteredSource, TObject)

 public:
  TQZTRegisteredSource(TQZTDockStyles* AStyles, const TQZTStyleName& AName, bool AIsDefault,
                       std::unique_ptr<TQZTStyleSource> ASource);
  TQZTDockStyles* Styles() const { return FStyles; }
  const TQZTStyleName& Name() const { return FName; }
  bool IsDefault() const { return FIsDefault; }
  TQZTStyleSource* Source() const { return FSource.get(); }

 private:
  TQZTDockStyles* FStyles;
  TQZTStyleName FName;
  bool FIsDefault;
  std::unique_ptr<TQZTStyleSource> FSource;
};

class TQZTDockStyles : public TObject {
  KESTRANE_CLASS(TQZTDockStyles, TObject)

 public:
  TQZTDockStyles();
  ~TQZTDockStyles() override;

  // A style that loads from the resources AResName + "_XML" and "_BMP" on first use.
  void Register(const TQZTStyleName& AName, const UnicodeString& AResName, bool ADefault);
  void DefineElements(TQZTElemSetClass AElementSet);
  TQZTDockStyle* Add(const TQZTStyleName& AName);
  TQZTDockStyle* Add(const TQZTStyleName& AName, TQZTStyleSource* ASource);
  TQZTDockStyle* AddLazy(const TQZTStyleName& AName, TQZTStyleSource* ASource, bool AOwnSource);
  bool TryGetByName(const TQZTStyleName& AName, TQZTDockStyle*& AStyle);
  // EQZTDockStyles "Style "%s" is not found".
  TQZTDockStyle* GetByName(const TQZTStyleName& AName);
  void Changed();
  // Process-wide ids for states and layers, from 1.
  Integer NextId();
  void CheckVclStyle();

  Integer Count() const { return Integer(FStyles.size()); }
  TQZTDockStyle* Style(Integer AIndex);
  Integer RegSourceCount() const { return Integer(FRegSources.size()); }
  TQZTRegisteredSource* RegSources(Integer AIndex) const { return FRegSources.at(size_t(AIndex)).get(); }
  TQZTDockStyle* DefaultStyle();
  TQZTRegisteredSource* DefaultRegSource() const;
  TBitmapCache* BitmapCache() const { return FBitmapCache.get(); }
  // Element classes in definition order.
  const TQZTRefList<TQZTStyleElemClass>& DefinedElems() const { return FDefinedElems; }

 private:
  friend class TQZTDockStyle;
  friend class TQZTElemSet;
  bool IsDefinedSet(TClass AClass) const;
  TQZTDockStyle* Adopt(std::unique_ptr<TQZTDockStyle> AStyle);
  // The styles, for walks during which a style may leave the registry.
  std::vector<TQZTDockStyle*> StylesSnapshot() const;

  std::vector<std::unique_ptr<TQZTDockStyle>> FStyles;
  std::vector<std::unique_ptr<TQZTRegisteredSource>> FRegSources;
  TQZTDockStyle* FDefaultStyle = nullptr;
  TQZTRefList<TClass> FDefinedSets;
  TQZTRefList<TQZTStyleElemClass> FDefinedElems;
  std::unique_ptr<TBitmapCache> FBitmapCache;
  UnicodeString FLastVclStyle;
};

// The process-wide registry, made on first use.
TQZTDockStyles* DockStyles();

// A unit's start-up registrations (element sets, built-in styles): AProc runs
// on every registry DockStyles() makes, and at once on one made already, so
// the order of start-up does not matter. The element unit registers its set
// and the six built-in styles this way when it is linked in.
using TQZTRegistrationProc = void (*)(TQZTDockStyles* ARegistry);
void AddDockStylesRegistration(TQZTRegistrationProc AProc);
// Frees the registry (at shutdown or between tests); the next DockStyles()
// makes a fresh one.
void FreeDockStyles();

}  // namespace kestrane

#include "dockstyles/QZTDckStyleModel.h"

#include <cstdio>
#include <memory>

#include "core/QZTStrings.h"
#include "dockstyles/QZTDckStyleElems.h"
#include "dockstyles/QZTDckStyles.h"
#include "platform/gfx/Pixels.h"
#include "platform/rtl/FileApi.h"
#include "platform/rtl/ProcessState.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/SafeWrite.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

namespace kestrane {

// --- Elements ---------------------------------------------------------------------------

TQZTStyleElem* TQZTStyleElemMeta::Create(TQZTDockStyle*) const { KESTRANE_ASSERT(false); }

UnicodeString TQZTStyleElemMeta::GetName() const { return TQZTStyleElem::GetName(this); }

UnicodeString TQZTStyleElem::GetName(TClass AClass) {
  // ".TQZTFooElem." -> ".FooElem." -> ".Foo." -> "Foo"
  UnicodeString s = u"." + AClass->ClassName() + u".";
  TQZTString upper = QZTUpperCase(s);
  size_t p = upper.find(u".TQZT");
  if (p != UnicodeString::npos) {
    s.erase(p + 1, 4);
    upper.erase(p + 1, 4);
  }
  p = upper.find(u"ELEM.");
  if (p != UnicodeString::npos) s.erase(p, 4);
  UnicodeString r;
  for (WideChar c : s)
    if (c != u'.') r += c;
  return r;
}

TQZTStyleElem::~TQZTStyleElem() {
  while (FStates) {
    TQZTElemState* s = FStates;
    FStates = s->FNext;
    delete s;
  }
  while (FMargins) {
    TQZTMargins* m = FMargins;
    FMargins = m->FNext;
    delete m;
  }
  while (FColors) {
    TQZTStyleColor* c = FColors;
    FColors = c->FNext;
    delete c;
  }
}

void TQZTStyleElem::WriteProps(const IPtr<IQZTXmlElement>& ANode) { TXmlUtils::WriteProps(this, ANode); }
void TQZTStyleElem::ReadProps(const IPtr<IQZTXmlElement>& ANode) { TXmlUtils::ReadProps(this, ANode); }

TQZTElemState* TQZTStyleElem::GetState(Integer AIndex) {
  KESTRANE_ASSERT(AIndex >= 0);
  TQZTElemState** link = &FStates;
  for (Integer i = 0;; ++i) {
    if (!*link) *link = new TQZTElemState(this);
    if (i == AIndex) return *link;
    link = &(*link)->FNext;
  }
}

TQZTMargins* TQZTStyleElem::GetMargins(Integer AIndex) {
  KESTRANE_ASSERT(AIndex >= 0);
  TQZTMargins** link = &FMargins;
  for (Integer i = 0;; ++i) {
    if (!*link) *link = new TQZTMargins;
    if (i == AIndex) return *link;
    link = &(*link)->FNext;
  }
}

TQZTColorVal& TQZTStyleElem::GetColorVal(Integer AIndex) {
  KESTRANE_ASSERT(AIndex >= 0);
  TQZTStyleColor** link = &FColors;
  for (Integer i = 0;; ++i) {
    if (!*link) *link = new TQZTStyleColor;
    if (i == AIndex) return (*link)->FColor;
    link = &(*link)->FNext;
  }
}

TColor TQZTStyleElem::GetColor(Integer AIndex) { return TQZTColor::Get(GetColorVal(AIndex)); }
void TQZTStyleElem::SetColor(Integer AIndex, TColor AValue) { TQZTColor::PropSetter(GetColorVal(AIndex), AValue); }

void TQZTStyleElem::InvalidateStates() {
  for (TQZTElemState* s = FStates; s; s = s->FNext) s->InvalidateLayers();
}

// --- Element sets ---------------------------------------------------------------------------

namespace {

bool IsElemProp(PPropInfo P) {
  return P->Kind() == tkClass && P->PropType->ClassType &&
         P->PropType->ClassType->InheritsFrom(TQZTStyleElem::StaticClass());
}

TQZTStyleElemClass ElemClassOf(PPropInfo P) {
  auto* c = dynamic_cast<TQZTStyleElemClass>(P->PropType->ClassType);
  KESTRANE_ASSERT(c);
  return c;
}

}  // namespace

TQZTElemSet::TQZTElemSet(TQZTDockStyle* AStyle) { SetStyle(AStyle); }

TQZTElemSet::~TQZTElemSet() { Detach(); }

void TQZTElemSet::DoChange(TQZTElemSetChanges AChanges) {
  if (FOnChange) FOnChange(this, AChanges);
}

void TQZTElemSet::Detach() {
  if (FStyle) FStyle->FElemSets.Remove(this);
  FStyle = nullptr;
}

void TQZTElemSet::Rebind() {
  bool bound = FStyle && (FStyle->FState.Contains(dssLoading) || FStyle->FState.Contains(dssValid));
  for (PPropInfo p : GetPropList(ClassType()))
    if (IsElemProp(p) && p->SetObj) SetObjectProp(this, p, bound ? FStyle->GetElem(ElemClassOf(p)) : nullptr);
}

void TQZTElemSet::SetStyle(TQZTDockStyle* AStyle) {
  if (!AStyle) AStyle = DockStyles()->DefaultStyle();
  if (AStyle == FStyle) return;
  Detach();
  if (!AStyle->FStyles || !AStyle->FStyles->IsDefinedSet(ClassType())) {
    Rebind();  // holds no elements of the old style
    throw EQZTDockStyles(
        Format(u"Element set %s is not defined. Element set classes should be registered using "
               u"DockStyles.DefineElements method call in its unit initialization clause.",
               {ClassName()}));
  }
  AStyle->FElemSets.Add(this);
  FStyle = AStyle;
  Rebind();
  DoChange(TQZTElemSetChanges{escProps, escBitmap, escReloaded});
}

// --- Sources ----------------------------------------------------------------------------------

void TQZTFileSource::Load(const TQZTStylePartProc& AProc) {
  for (Integer part = 0; part < 2; ++part) {
    TFileStream stream(ChangeFileExt(FFileName, part == 0 ? u".xml" : u".bmp"), fmOpenRead);
    AProc(part, &stream);
  }
}

void TQZTFileSource::Save(const TQZTStylePartProc& AProc) {
  // Both parts are made in memory first, then both files are replaced
  // together: a failure leaves both old files.
  TMemoryStream parts[2];
  for (Integer part = 0; part < 2; ++part) AProc(part, &parts[part]);
  auto bytes = [](TMemoryStream& AStream) {
    return std::string_view(static_cast<const char*>(AStream.Memory()), static_cast<size_t>(AStream.Size()));
  };
  const TSafeWritePart files[2] = {{ChangeFileExt(FFileName, u".xml"), bytes(parts[0])},
                                   {ChangeFileExt(FFileName, u".bmp"), bytes(parts[1])}};
  WriteFilesSafely(files);
}

void TQZTResourceSource::Load(const TQZTStylePartProc& AProc) {
  for (Integer part = 0; part < 2; ++part) {
    TResourceStream stream(HInstance, FResName + (part == 0 ? u"_XML" : u"_BMP"), u"RCDATA");
    AProc(part, &stream);
  }
}

void TQZTResourceSource::Save(const TQZTStylePartProc&) {
  throw EQZTDockStyles(u"Can't write to a read-only resource style source.");
}

// --- Style ---------------------------------------------------------------------------------------

void TQZTDockStyle::Init(TQZTDockStyles* AStyles, const TQZTStyleName& AName) {
  FName = AName;
  FXml = QZTCreateXmlDocument(u"Style", u"1.0");
  FBitmap = new TBitmap;
  FBitmap->SetOnChange([this](TObject*) { FState.Include(dssBitmapChanged); });
  FMaster = new TQZTBuffer(0, 0, bf32bit);
  FStyles = AStyles;
  if (FStyles) FStyles->FStyles.Add(this);
}

TQZTDockStyle::TQZTDockStyle(TQZTDockStyles* AStyles, const TQZTStyleName& AName) { Init(AStyles, AName); }

TQZTDockStyle::TQZTDockStyle(TQZTDockStyles* AStyles, const TQZTStyleName& AName, TQZTStyleSource* ASource,
                             bool AOwnSource) {
  FLazy = ASource;
  FOwnLazy = AOwnSource;
  Init(AStyles, AName);
}

TQZTDockStyle::~TQZTDockStyle() {
  // Sets still bound lose their elements rather than keep freed ones.
  while (FElemSets.Count() > 0) {
    auto* set = static_cast<TQZTElemSet*>(FElemSets.Last());
    set->Detach();
    set->Rebind();
  }
  if (FStyles) {
    FStyles->FStyles.Remove(this);
    if (FStyles->FDefaultStyle == this) FStyles->FDefaultStyle = nullptr;
  }
  if (FOwnLazy) delete FLazy;
  FreeElems();
  delete FBitmap;
  delete FMaster;
}

void TQZTDockStyle::FreeElems() {
  for (void* e : FElems.List()) delete static_cast<TQZTStyleElem*>(e);
  FElems.Clear();
}

void TQZTDockStyle::SetBitmap(TBitmap* AValue) { FBitmap->Assign(AValue); }

void TQZTDockStyle::RebuildMaster() {
  Integer w = FBitmap->Width(), h = FBitmap->Height();
  FMaster->Resize(w, h);
  bool is32 = FBitmap->PixelFormat() == pf32bit;
  for (Integer y = 0; y < h; ++y) {
    Cardinal* dst = FMaster->ScanLine(y);
    if (is32) {
      // MulDiv(c, a, 255) per colour channel, in wide vectors where there are.
      const Cardinal* src = static_cast<const Cardinal*>(FBitmap->ScanLine(y));
      pixels::Premultiply(dst, src, size_t(w));
    } else {
      pixels::Expand24(dst, static_cast<const Byte*>(FBitmap->ScanLine(y)), size_t(w), 0xFF000000u);
    }
  }
}

namespace {

// Makes an element of AClass for AStyle from the first node of ADoc named
// after it (the node is consumed), or with its defaults when there is none.
TQZTStyleElem* BuildElem(TQZTDockStyle* AStyle, TQZTStyleElemClass AClass, const IPtr<IQZTXmlDocument>& ADoc) {
  std::unique_ptr<TQZTStyleElem> elem(AClass->Create(AStyle));
  IPtr<IQZTXmlElement> root = ADoc ? ADoc->DocumentElement() : nullptr;
  if (root) {
    UnicodeString name = AClass->GetName();
    IPtr<IQZTXmlNodeList> children = root->ChildNodes();
    Integer n = children->Count();
    for (Integer i = 0; i < n; ++i) {
      IPtr<IQZTXmlNode> child = children->Item(i);
      if (child->NodeType() == QZT_ELEMENT_NODE && child->NodeName() == name) {
        elem->ReadProps(child->AsElement());
        root->RemoveChild(child);
        break;
      }
    }
  }
  return elem.release();
}

}  // namespace

TQZTStyleElem* TQZTDockStyle::GetElem(TClass AClass) {
  auto* c = dynamic_cast<TQZTStyleElemClass>(AClass);
  KESTRANE_ASSERT(c);
  return GetElem(c);
}

TQZTStyleElem* TQZTDockStyle::GetElem(TQZTStyleElemClass AClass) {
  for (void* e : FElems.List())
    if (static_cast<TQZTStyleElem*>(e)->ClassType() == AClass) return static_cast<TQZTStyleElem*>(e);
  TQZTStyleElem* elem = BuildElem(this, AClass, FXml);
  FElems.Add(elem);
  return elem;
}

void TQZTDockStyle::RebindSets() {
  for (void* s : std::vector<void*>(FElemSets.List())) static_cast<TQZTElemSet*>(s)->Rebind();
}

void TQZTDockStyle::Load(TQZTStyleSource* ASource) {
  // Everything is read and checked aside: the description, the sheet and
  // every defined element. Only a complete load replaces what the style had,
  // so a bad file leaves the style (and the sets bound to it) as it was.
  bool wasValid = FState.Contains(dssValid);
  FState.Include(dssLoading);
  IPtr<IQZTXmlDocument> xml;
  std::unique_ptr<TBitmap> bitmap(new TBitmap);
  TList elems;
  try {
    ASource->Load([&](Integer APart, TStream* AStream) {
      if (APart == 0)
        xml = QZTLoadXmlDocument(*AStream);
      else if (APart == 1)
        bitmap->LoadFromStream(AStream);
      else
        KESTRANE_ASSERT(false);
    });
    if (!xml) throw EQZTDockStyles(u"Invalid value");
    if (FStyles)
      for (void* c : FStyles->FDefinedElems.List()) elems.Add(BuildElem(this, static_cast<TQZTStyleElemClass>(c), xml));
  } catch (...) {
    for (void* e : elems.List()) delete static_cast<TQZTStyleElem*>(e);
    FState.Exclude(dssLoading);
    if (!wasValid) {
      FState.Exclude(dssValid);
      RebindSets();
    }
    throw;
  }
  FreeElems();
  for (void* e : elems.List()) FElems.Add(e);
  FXml = xml;
  // The new sheet takes the old one's place (no copy).
  delete FBitmap;
  FBitmap = bitmap.release();
  FBitmap->SetOnChange([this](TObject*) { FState.Include(dssBitmapChanged); });
  FState.Include(dssBitmapChanged);
  RebuildMaster();
  FState.Include(dssValid);
  FState.Include(dssReloaded);
  RebindSets();
  FState.Exclude(dssLoading);
}

void TQZTDockStyle::Save(TQZTStyleSource* ASource) {
  IPtr<IQZTXmlElement> root = FXml->DocumentElement();
  if (!root) root = FXml->NewDocument(u"1.0", u"", u"Style");
  std::vector<IPtr<IQZTXmlNode>> added;
  // The element nodes are taken out again whatever happens, so the
  // description is as before.
  try {
    if (FStyles)
      for (void* c : FStyles->FDefinedElems.List()) {
        auto cls = static_cast<TQZTStyleElemClass>(c);
        TQZTStyleElem* elem = GetElem(cls);
        IPtr<IQZTXmlElement> node = root->AppendElement(cls->GetName());
        added.push_back(node);
        elem->WriteProps(node);
      }
    ASource->Save([&](Integer APart, TStream* AStream) {
      if (APart == 0)
        FXml->Save(*AStream);
      else if (APart == 1)
        FBitmap->SaveToStream(AStream);
      else
        KESTRANE_ASSERT(false);
    });
  } catch (...) {
    for (auto& n : added) root->RemoveChild(n);
    throw;
  }
  for (auto& n : added) root->RemoveChild(n);
}

void TQZTDockStyle::LoadFromFile(const UnicodeString& AFileName) {
  TQZTFileSource s(AFileName);
  Load(&s);
}

void TQZTDockStyle::LoadFromResource(const UnicodeString& AResName) {
  TQZTResourceSource s(AResName);
  Load(&s);
}

void TQZTDockStyle::SaveToFile(const UnicodeString& AFileName) {
  TQZTFileSource s(AFileName);
  Save(&s);
}

void TQZTDockStyle::Changed() {
  for (void* e : FElems.List()) static_cast<TQZTStyleElem*>(e)->InvalidateStates();
  if (FState.Contains(dssBitmapChanged)) RebuildMaster();
  if (FStyles) FStyles->BitmapCache()->Clear();
  TQZTElemSetChanges changes{escProps};
  if (FState.Contains(dssBitmapChanged)) changes.Include(escBitmap);
  if (FState.Contains(dssReloaded)) changes.Include(escReloaded);
  for (void* s : std::vector<void*>(FElemSets.List())) static_cast<TQZTElemSet*>(s)->DoChange(changes);
  FState.Exclude(dssReloaded);
  FState.Exclude(dssBitmapChanged);
}

void TQZTDockStyle::CompleteLoad() {
  if (!FLazy) return;
  Load(FLazy);  // a failure keeps FLazy for the next try
  if (FOwnLazy) delete FLazy;
  FLazy = nullptr;
}

// --- Registered sources --------------------------------------------------------------------------

TQZTRegisteredSource::TQZTRegisteredSource(TQZTDockStyles* AStyles, const TQZTStyleName& AName, bool AIsDefault,
                                           TQZTStyleSource* ASource)
    : FStyles(AStyles), FName(AName), FIsDefault(AIsDefault), FSource(ASource) {
  if (FStyles) FStyles->FRegSources.Add(this);
}

TQZTRegisteredSource::~TQZTRegisteredSource() {
  if (FStyles) FStyles->FRegSources.Remove(this);
  delete FSource;
}

// --- Registry ------------------------------------------------------------------------------------

namespace {
// Ids of states and layers are unique in the process, whichever registry counts.
Integer gNextId = 0;
}  // namespace

TQZTDockStyles::TQZTDockStyles() : FBitmapCache(new TBitmapCache) {}

TQZTDockStyles::~TQZTDockStyles() {
  while (FStyles.Count() > 0) delete static_cast<TQZTDockStyle*>(FStyles.Last());
  while (FRegSources.Count() > 0) delete static_cast<TQZTRegisteredSource*>(FRegSources.Last());
  delete FBitmapCache;
}

void TQZTDockStyles::Register(const TQZTStyleName& AName, const UnicodeString& AResName, bool ADefault) {
  if (ADefault && FDefaultStyle) throw EQZTDockStyles(u"Duplicate default style.");
  auto* source = new TQZTResourceSource(AResName);
  new TQZTRegisteredSource(this, AName, ADefault, source);
  auto* style = new TQZTDockStyle(this, AName, source, false);
  if (ADefault) FDefaultStyle = style;
}

void TQZTDockStyles::DefineElements(TQZTElemSetClass AElementSet) {
  if (FDefinedSets.IndexOf(const_cast<TMetaClass*>(AElementSet)) >= 0) return;
  for (PPropInfo p : GetPropList(AElementSet)) {
    if (!IsElemProp(p)) continue;
    TQZTStyleElemClass cls = ElemClassOf(p);
    UnicodeString name = cls->GetName();
    TQZTStyleElemClass same = nullptr;
    for (void* c : FDefinedElems.List())
      if (QZTSameText(static_cast<TQZTStyleElemClass>(c)->GetName(), name)) same = static_cast<TQZTStyleElemClass>(c);
    if (!same)
      FDefinedElems.Add(const_cast<TQZTStyleElemMeta*>(cls));
    else if (same != cls)
      throw EQZTDockStyles(Format(u"Duplicate element name %s.", {same->GetName()}));
  }
  FDefinedSets.Add(const_cast<TMetaClass*>(AElementSet));
}

bool TQZTDockStyles::IsDefinedSet(TClass AClass) const {
  for (void* c : FDefinedSets.List())
    if (AClass->InheritsFrom(static_cast<TClass>(c))) return true;
  return false;
}

TQZTDockStyle* TQZTDockStyles::Add(const TQZTStyleName& AName) { return new TQZTDockStyle(this, AName); }

TQZTDockStyle* TQZTDockStyles::Add(const TQZTStyleName& AName, TQZTStyleSource* ASource) {
  auto* style = new TQZTDockStyle(this, AName);
  try {
    style->Load(ASource);
  } catch (...) {
    delete style;
    throw;
  }
  return style;
}

TQZTDockStyle* TQZTDockStyles::AddLazy(const TQZTStyleName& AName, TQZTStyleSource* ASource, bool AOwnSource) {
  return new TQZTDockStyle(this, AName, ASource, AOwnSource);
}

bool TQZTDockStyles::TryGetByName(const TQZTStyleName& AName, TQZTDockStyle*& AStyle) {
  for (void* s : FStyles.List()) {
    auto* style = static_cast<TQZTDockStyle*>(s);
    if (QZTSameText(style->Name(), AName)) {
      style->CompleteLoad();
      AStyle = style;
      return true;
    }
  }
  AStyle = nullptr;
  return false;
}

TQZTDockStyle* TQZTDockStyles::GetByName(const TQZTStyleName& AName) {
  TQZTDockStyle* style;
  if (!TryGetByName(AName, style)) throw EQZTDockStyles(Format(u"Style \"%s\" is not found", {AName}));
  return style;
}

TQZTDockStyle* TQZTDockStyles::Style(Integer AIndex) {
  auto* style = static_cast<TQZTDockStyle*>(FStyles[AIndex]);
  style->CompleteLoad();
  return style;
}

TQZTDockStyle* TQZTDockStyles::DefaultStyle() {
  if (!FDefaultStyle) throw EQZTDockStyles(u"Default style is not registred.");
  FDefaultStyle->CompleteLoad();
  return FDefaultStyle;
}

TQZTRegisteredSource* TQZTDockStyles::DefaultRegSource() const {
  for (void* r : FRegSources.List())
    if (static_cast<TQZTRegisteredSource*>(r)->IsDefault()) return static_cast<TQZTRegisteredSource*>(r);
  throw EQZTDockStyles(u"No default style has been registered.");
}

void TQZTDockStyles::Changed() {
  for (void* s : std::vector<void*>(FStyles.List()))
    if (!static_cast<TQZTDockStyle*>(s)->FLazy) static_cast<TQZTDockStyle*>(s)->Changed();
}

void TQZTDockStyles::CheckVclStyle() {
  UnicodeString name = ActiveThemeColors()->Name();
  if (name == FLastVclStyle) return;
  for (void* s : std::vector<void*>(FStyles.List())) static_cast<TQZTDockStyle*>(s)->Changed();
  FLastVclStyle = name;
}

Integer TQZTDockStyles::NextId() { return ++gNextId; }

namespace {
// Made on first use (possibly during static initialisation) and not freed
// at exit: the device layer, the XML library and the canvas list it relies
// on may already be gone by then. FreeDockStyles frees it explicitly.
TQZTDockStyles* gRegistry = nullptr;
}  // namespace

TQZTDockStyles* DockStyles() {
  if (!gRegistry) {
    gRegistry = new TQZTDockStyles;
    // The unit's start-up registrations: the dock element set and the six
    // built-in styles, so a lookup by name works before any set exists.
    RegisterDockElems(gRegistry);
  }
  return gRegistry;
}

void FreeDockStyles() {
  TQZTDockStyles* r = gRegistry;
  gRegistry = nullptr;
  delete r;
}

static const TProcessStateEntry kDockStylesState(u"DockStyles", TStateLayer::DockStyles, &FreeDockStyles);

}  // namespace kestrane

#include "dockstyles/QZTDckStyleModel.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "core/QZTStrings.h"
#include "platform/gfx/Pixels.h"
#include "platform/rtl/FileApi.h"
#include "platform/rtl/ProcessState.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/SafeWrite.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "xml/QZTXmlView.h"

namespace kestrane {

// --- Elements ---------------------------------------------------------------------------

std::unique_ptr<TQZTStyleElem> TQZTStyleElemMeta::Create(TQZTDockStyle*) const { KESTRANE_ASSERT(false); }

UnicodeString TQZTStyleElemMeta::GetName() const {
  // Worked out once: a class name never changes, and every load asks.
  std::call_once(FNameOnce, [this] { FName = TQZTStyleElem::GetName(this); });
  return FName;
}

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

TQZTStyleElem::~TQZTStyleElem() = default;

TQZTBuffer* TQZTStyleElem::HostMaster() { return FStyle ? FStyle->GetMaster() : nullptr; }

TBitmap* TQZTStyleElem::HostSheet() { return FStyle ? FStyle->Bitmap() : nullptr; }

TBitmapCache* TQZTStyleElem::HostCache() {
  if (FStyle && FStyle->Styles()) return FStyle->Styles()->BitmapCache();
  return DockStyles()->BitmapCache();
}

void TQZTStyleElem::WriteProps(const IPtr<IQZTXmlElement>& ANode) { TXmlUtils::WriteProps(this, ANode); }
void TQZTStyleElem::ReadProps(const IPtr<IQZTXmlElement>& ANode) { TXmlUtils::ReadProps(this, ANode); }

TQZTElemState* TQZTStyleElem::GetState(Integer AIndex) {
  KESTRANE_ASSERT(AIndex >= 0);
  if (!FStates) FStates.emplace();
  while (Integer(FStates->size()) <= AIndex) {
    TQZTElemState* prev = FStates->empty() ? nullptr : &FStates->back();
    FStates->emplace_back(this);
    if (prev) prev->FNext = &FStates->back();
  }
  return &(*FStates)[size_t(AIndex)];
}

TQZTMargins* TQZTStyleElem::GetMargins(Integer AIndex) {
  KESTRANE_ASSERT(AIndex >= 0);
  if (!FMargins) FMargins.emplace();
  while (Integer(FMargins->size()) <= AIndex) FMargins->emplace_back();
  return &(*FMargins)[size_t(AIndex)];
}

TQZTColorVal& TQZTStyleElem::GetColorVal(Integer AIndex) {
  KESTRANE_ASSERT(AIndex >= 0);
  if (!FColors) FColors.emplace();
  while (Integer(FColors->size()) <= AIndex) FColors->emplace_back();
  return (*FColors)[size_t(AIndex)].FColor;
}

TColor TQZTStyleElem::GetColor(Integer AIndex) { return TQZTColor::Get(GetColorVal(AIndex)); }
void TQZTStyleElem::SetColor(Integer AIndex, TColor AValue) { TQZTColor::PropSetter(GetColorVal(AIndex), AValue); }

void TQZTStyleElem::InvalidateStates() {
  if (FStates)
    for (TQZTElemState& s : *FStates) s.InvalidateLayers();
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
  TakeBitmap(std::make_unique<TBitmap>());
  FMaster = std::make_unique<TQZTBuffer>(0, 0, bf32bit);
  FStyles = AStyles;
}

void TQZTDockStyle::TakeBitmap(std::unique_ptr<TBitmap> ABitmap) {
  FBitmap = std::move(ABitmap);
  FBitmap->SetOnChange([this](TObject*) { FState.Include(dssBitmapChanged); });
}

TQZTDockStyle::TQZTDockStyle(TQZTDockStyles* AStyles, const TQZTStyleName& AName) { Init(AStyles, AName); }

TQZTDockStyle::TQZTDockStyle(TQZTDockStyles* AStyles, const TQZTStyleName& AName, TQZTStyleSource* ASource,
                             bool AOwnSource) {
  FLazy = ASource;
  if (AOwnSource) FOwnedLazy.reset(ASource);
  Init(AStyles, AName);
}

TQZTDockStyle::~TQZTDockStyle() {
  bool hasDefault = false;
  if (FStyles) {
    // Freed on its own: the registry lets go of it without freeing it again.
    auto& list = FStyles->FStyles;
    auto it = std::find_if(list.begin(), list.end(), [this](const auto& s) { return s.get() == this; });
    if (it != list.end()) {
      it->release();
      list.erase(it);
    }
    if (FStyles->FDefaultStyle == this) FStyles->FDefaultStyle = nullptr;
    hasDefault = FStyles->FDefaultStyle != nullptr;
  }
  // Sets still bound go over to the default style, so what paints with them
  // keeps elements; without one they lose their elements rather than keep
  // freed ones.
  while (FElemSets.Count() > 0) {
    TQZTElemSet* set = FElemSets[FElemSets.Count() - 1];
    set->Detach();
    set->Rebind();
    if (!hasDefault) continue;
    try {
      set->SetStyle(FStyles->DefaultStyle());
    } catch (const Exception&) {
      // The default cannot load or bind this set: it stays without elements.
    }
  }
}

void TQZTDockStyle::SetBitmap(TBitmap* AValue) { FBitmap->Assign(AValue); }

void TQZTDockStyle::RebuildMaster() {
  Integer w = FBitmap->Width(), h = FBitmap->Height();
  FMaster->Resize(w, h);
  bool is32 = FBitmap->PixelFormat() == pf32bit;
  // Rows in the order the sheet holds them, so that it is read in one
  // forward stream (a bottom-up sheet from its last row).
  const bool upward = h > 1 && FBitmap->PixelRow(h - 1) < FBitmap->PixelRow(0);
  for (Integer i = 0; i < h; ++i) {
    const Integer y = upward ? h - 1 - i : i;
    Cardinal* dst = FMaster->ScanLine(y);
    if (is32) {
      // MulDiv(c, a, 255) per colour channel, in wide vectors where there are.
      const Cardinal* src = static_cast<const Cardinal*>(FBitmap->PixelRow(y));
      pixels::Premultiply(dst, src, size_t(w));
    } else {
      pixels::Expand24(dst, static_cast<const Byte*>(FBitmap->PixelRow(y)), size_t(w), 0xFF000000u);
    }
  }
}

namespace {

// Makes an element of AClass for AStyle from ANode, a child of ARoot, which
// it consumes; with its defaults when ANode is nil.
std::unique_ptr<TQZTStyleElem> MakeElem(TQZTDockStyle* AStyle, TQZTStyleElemClass AClass,
                                        const IPtr<IQZTXmlElement>& ARoot, const IPtr<IQZTXmlNode>& ANode) {
  std::unique_ptr<TQZTStyleElem> elem = AClass->Create(AStyle);
  if (ANode) {
    elem->ReadProps(ANode->AsElement());
    ARoot->RemoveChild(ANode);
  }
  return elem;
}

// The first child element of ARoot named exactly as each of AClasses (nil
// where there is none), found in one walk of the children: a name met once
// is not looked up again.
std::vector<IPtr<IQZTXmlNode>> NodesOf(const IPtr<IQZTXmlElement>& ARoot, const TQZTStyleElemClass* AClasses,
                                       size_t ACount) {
  std::vector<IPtr<IQZTXmlNode>> nodes(ACount);
  if (!ARoot || ACount == 0) return nodes;
  IPtr<IQZTXmlNodeList> children = ARoot->ChildNodes();
  const Integer n = children->Count();
  std::vector<UnicodeString> wanted(ACount);  // by the class's index
  for (size_t i = 0; i < ACount; ++i) wanted[i] = AClasses[i]->GetName();
  // The class named exactly AName, if one still wants a node.
  auto wanting = [&](std::u16string_view AName) -> size_t {
    for (size_t i = 0; i < ACount; ++i)
      if (!nodes[i] && QZTSameChars(wanted[i], AName)) return i;
    return ACount;
  };
  size_t left = ACount;
  // The library's own nodes are read in place, without a string per name.
  const TQZTXmlElemView root = TQZTXmlElemView::Of(ARoot.get());
  TQZTXmlNameTable* const names = root ? root.Names() : nullptr;
  // By name ID: room for every name of the table at once, not grown name by name.
  std::vector<bool> met(names ? size_t(std::max<Integer>(names->Count(), 0)) : 0);
  for (Integer i = 0; i < n && left > 0; ++i) {
    Integer id;
    IPtr<IQZTXmlNode> child;
    if (names) {
      const TQZTXmlElemView view = root.Child(i);
      if (!view) continue;
      id = view.NameID();
    } else {
      child = children->Item(i);
      if (child->NodeType() != QZT_ELEMENT_NODE) continue;
      id = child->NodeNameID();
    }
    // A name ID stands for one name, so only its first node can be wanted.
    if (id >= 0) {
      if (size_t(id) >= met.size()) met.resize(size_t(id) + 1);
      if (met[size_t(id)]) continue;
      met[size_t(id)] = true;
    }
    const size_t at = names ? wanting(names->NameOf(id)) : wanting(child->NodeName());
    if (at == ACount) continue;
    nodes[at] = child ? child : children->Item(i);
    --left;
  }
  return nodes;
}

// Makes an element of AClass for AStyle from the first node of ADoc named
// after it (the node is consumed), or with its defaults when there is none.
std::unique_ptr<TQZTStyleElem> BuildElem(TQZTDockStyle* AStyle, TQZTStyleElemClass AClass,
                                         const IPtr<IQZTXmlDocument>& ADoc) {
  IPtr<IQZTXmlElement> root = ADoc ? ADoc->DocumentElement() : nullptr;
  std::vector<IPtr<IQZTXmlNode>> node = NodesOf(root, &AClass, 1);
  return MakeElem(AStyle, AClass, root, node[0]);
}

// Runs AOnExit when the scope ends, however it ends.
template <class F>
class TScopeExit {
 public:
  explicit TScopeExit(F AOnExit) : FOnExit(std::move(AOnExit)) {}
  ~TScopeExit() { FOnExit(); }
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

 private:
  F FOnExit;
};

}  // namespace

TQZTStyleElem* TQZTDockStyle::GetElem(TClass AClass) {
  auto* c = dynamic_cast<TQZTStyleElemClass>(AClass);
  KESTRANE_ASSERT(c);
  return GetElem(c);
}

TQZTStyleElem* TQZTDockStyle::GetElem(TQZTStyleElemClass AClass) {
  for (const auto& e : FElems)
    if (e->ClassType() == AClass) return e.get();
  FElems.push_back(BuildElem(this, AClass, FXml));
  return FElems.back().get();
}

void TQZTDockStyle::RebindSets() {
  for (TQZTElemSet* s : FElemSets.Snapshot()) s->Rebind();
}

void TQZTDockStyle::Load(TQZTStyleSource* ASource) {
  // Everything is read and checked aside: the description, the sheet and
  // every defined element. Only a complete load replaces what the style had,
  // so a bad file leaves the style (and the sets bound to it) as it was.
  bool wasValid = FState.Contains(dssValid);
  FState.Include(dssLoading);
  IPtr<IQZTXmlDocument> xml;
  auto bitmap = std::make_unique<TBitmap>();
  std::vector<std::unique_ptr<TQZTStyleElem>> elems;
  {
    // A load that fails leaves loading; a style that never loaded is failed
    // and its sets hold nothing.
    bool done = false;
    TScopeExit failed([&] {
      if (done) return;
      FState.Exclude(dssLoading);
      if (!wasValid) {
        FState.Exclude(dssValid);
        RebindSets();
      }
    });
    ASource->Load([&](Integer APart, TStream* AStream) {
      if (APart == 0)
        xml = QZTLoadXmlDocument(*AStream);
      else if (APart == 1)
        bitmap->LoadFromStream(AStream);
      else
        KESTRANE_ASSERT(false);
    });
    if (!xml) throw EQZTDockStyles(u"Invalid value");
    if (FStyles) {
      TQZTColorParseScope sharedColors;  // a description repeats a few colour texts many times
      const std::vector<TQZTStyleElemClass> classes(FStyles->FDefinedElems.begin(), FStyles->FDefinedElems.end());
      IPtr<IQZTXmlElement> root = xml->DocumentElement();
      const std::vector<IPtr<IQZTXmlNode>> nodes = NodesOf(root, classes.data(), classes.size());
      elems.reserve(classes.size());
      for (size_t i = 0; i < classes.size(); ++i) elems.push_back(MakeElem(this, classes[i], root, nodes[i]));
    }
    done = true;
  }
  FElems = std::move(elems);
  FXml = xml;
  // The new sheet takes the old one's place (no copy).
  TakeBitmap(std::move(bitmap));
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
  TScopeExit takeOut([&] {
    for (auto& n : added) root->RemoveChild(n);
  });
  if (FStyles)
    for (TQZTStyleElemClass cls : FStyles->FDefinedElems) {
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
  for (const auto& e : FElems) e->InvalidateStates();
  if (FState.Contains(dssBitmapChanged)) RebuildMaster();
  if (FStyles) FStyles->BitmapCache()->Clear();
  TQZTElemSetChanges changes{escProps};
  if (FState.Contains(dssBitmapChanged)) changes.Include(escBitmap);
  if (FState.Contains(dssReloaded)) changes.Include(escReloaded);
  for (TQZTElemSet* s : FElemSets.Snapshot()) s->DoChange(changes);
  FState.Exclude(dssReloaded);
  FState.Exclude(dssBitmapChanged);
}

void TQZTDockStyle::CompleteLoad() {
  if (!FLazy) return;
  Load(FLazy);  // a failure keeps FLazy for the next try
  FLazy = nullptr;
  FOwnedLazy.reset();
}

// --- Registered sources --------------------------------------------------------------------------

TQZTRegisteredSource::TQZTRegisteredSource(TQZTDockStyles* AStyles, const TQZTStyleName& AName, bool AIsDefault,
                                           std::unique_ptr<TQZTStyleSource> ASource)
    : FStyles(AStyles), FName(AName), FIsDefault(AIsDefault), FSource(std::move(ASource)) {}

// --- Registry ------------------------------------------------------------------------------------

TQZTDockStyles::TQZTDockStyles() : FBitmapCache(std::make_unique<TBitmapCache>()) {}

TQZTDockStyles::~TQZTDockStyles() {
  // Last made first; each leaves the list before it goes. No set moves to
  // another style while all of them go.
  FDefaultStyle = nullptr;
  while (!FStyles.empty()) {
    std::unique_ptr<TQZTDockStyle> style = std::move(FStyles.back());
    FStyles.pop_back();
  }
  while (!FRegSources.empty()) FRegSources.pop_back();
}

TQZTDockStyle* TQZTDockStyles::Adopt(std::unique_ptr<TQZTDockStyle> AStyle) {
  FStyles.push_back(std::move(AStyle));
  return FStyles.back().get();
}

std::vector<TQZTDockStyle*> TQZTDockStyles::StylesSnapshot() const {
  std::vector<TQZTDockStyle*> r;
  r.reserve(FStyles.size());
  for (const auto& s : FStyles) r.push_back(s.get());
  return r;
}

void TQZTDockStyles::Register(const TQZTStyleName& AName, const UnicodeString& AResName, bool ADefault) {
  if (ADefault && FDefaultStyle) throw EQZTDockStyles(u"Duplicate default style.");
  auto source = std::make_unique<TQZTResourceSource>(AResName);
  TQZTStyleSource* shared = source.get();
  FRegSources.push_back(std::make_unique<TQZTRegisteredSource>(this, AName, ADefault, std::move(source)));
  TQZTDockStyle* style = Adopt(std::make_unique<TQZTDockStyle>(this, AName, shared, false));
  if (ADefault) FDefaultStyle = style;
}

void TQZTDockStyles::DefineElements(TQZTElemSetClass AElementSet) {
  if (FDefinedSets.IndexOf(AElementSet) >= 0) return;
  for (PPropInfo p : GetPropList(AElementSet)) {
    if (!IsElemProp(p)) continue;
    TQZTStyleElemClass cls = ElemClassOf(p);
    UnicodeString name = cls->GetName();
    TQZTStyleElemClass same = nullptr;
    for (TQZTStyleElemClass c : FDefinedElems)
      if (QZTSameText(c->GetName(), name)) same = c;
    if (!same)
      FDefinedElems.Add(cls);
    else if (same != cls)
      throw EQZTDockStyles(Format(u"Duplicate element name %s.", {same->GetName()}));
  }
  FDefinedSets.Add(AElementSet);
}

bool TQZTDockStyles::IsDefinedSet(TClass AClass) const {
  for (TClass c : FDefinedSets)
    if (AClass->InheritsFrom(c)) return true;
  return false;
}

TQZTDockStyle* TQZTDockStyles::Add(const TQZTStyleName& AName) {
  return Adopt(std::make_unique<TQZTDockStyle>(this, AName));
}

TQZTDockStyle* TQZTDockStyles::Add(const TQZTStyleName& AName, TQZTStyleSource* ASource) {
  auto style = std::make_unique<TQZTDockStyle>(this, AName);
  style->Load(ASource);  // a style that fails to load is not added
  return Adopt(std::move(style));
}

TQZTDockStyle* TQZTDockStyles::AddLazy(const TQZTStyleName& AName, TQZTStyleSource* ASource, bool AOwnSource) {
  return Adopt(std::make_unique<TQZTDockStyle>(this, AName, ASource, AOwnSource));
}

bool TQZTDockStyles::TryGetByName(const TQZTStyleName& AName, TQZTDockStyle*& AStyle) {
  for (TQZTDockStyle* style : StylesSnapshot()) {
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
  TQZTDockStyle* style = FStyles.at(size_t(AIndex)).get();
  style->CompleteLoad();
  return style;
}

TQZTDockStyle* TQZTDockStyles::DefaultStyle() {
  if (!FDefaultStyle) throw EQZTDockStyles(u"Default style is not registred.");
  FDefaultStyle->CompleteLoad();
  return FDefaultStyle;
}

TQZTRegisteredSource* TQZTDockStyles::DefaultRegSource() const {
  for (const auto& r : FRegSources)
    if (r->IsDefault()) return r.get();
  throw EQZTDockStyles(u"No default style has been registered.");
}

void TQZTDockStyles::Changed() {
  for (TQZTDockStyle* s : StylesSnapshot())
    if (!s->FLazy) s->Changed();
}

void TQZTDockStyles::CheckVclStyle() {
  UnicodeString name = ActiveThemeColors()->Name();
  if (name == FLastVclStyle) return;
  for (TQZTDockStyle* s : StylesSnapshot()) s->Changed();
  FLastVclStyle = name;
}

Integer TQZTDockStyles::NextId() { return QZTNextStyleId(); }

namespace {

// Made on first use (possibly during static initialisation) and not freed
// at exit: the device layer, the XML library and the canvas list it relies
// on may already be gone by then. FreeDockStyles frees it explicitly.
TQZTDockStyles* gRegistry = nullptr;

std::vector<TQZTRegistrationProc>& Registrations() {
  static std::vector<TQZTRegistrationProc> procs;
  return procs;
}

}  // namespace

TQZTDockStyles* DockStyles() {
  if (!gRegistry) {
    gRegistry = std::make_unique<TQZTDockStyles>().release();
    // The start-up registrations, so a lookup by name works before any set exists.
    for (TQZTRegistrationProc p : Registrations()) p(gRegistry);
  }
  return gRegistry;
}

void AddDockStylesRegistration(TQZTRegistrationProc AProc) {
  auto& procs = Registrations();
  if (std::find(procs.begin(), procs.end(), AProc) != procs.end()) return;
  procs.push_back(AProc);
  if (gRegistry) AProc(gRegistry);
}

void FreeDockStyles() { std::unique_ptr<TQZTDockStyles> r(std::exchange(gRegistry, nullptr)); }

static const TProcessStateEntry kDockStylesState(u"DockStyles", TStateLayer::DockStyles, &FreeDockStyles);

}  // namespace kestrane

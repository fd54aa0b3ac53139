// The dock manager, the site's side of the layout format, and the site's
// design layout (the "Layout" property stored with the form).

#include "docking/QZTDckManager.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "docking/Animator.h"
#include "docking/QZTDckFloat.h"
#include "platform/rtl/SafeWrite.h"
#include "platform/rtl/Streaming.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Screen.h"

namespace kestrane {

namespace {

// Head of the list of live managers, newest first; each constructor pushes itself here and its
// destructor unlinks itself, and FirstDockManager and NextManager walk it.
TQZTDockManager* gManagers = nullptr;

TQZTDockManager* AsManager(TComponent* AComponent) { return dynamic_cast<TQZTDockManager*>(AComponent); }

// Fills the shared manager hooks once: the first manager's constructor sets them, and IsManager
// being set makes every later call return at once. Each hook reaches a manager through
// dynamic_cast and falls back when the component is not one.
void InstallManagerHooks() {
  TQZTManagerHooks& h = ManagerHooks();
  if (h.IsManager) return;
  h.IsManager = [](TComponent* c) { return AsManager(c) != nullptr; };
  h.Elems = [](TComponent* c) -> TQZTDockElems* {
    TQZTDockManager* m = AsManager(c);
    return m ? m->DockElems() : nullptr;
  };
  h.LayoutChange = [](TComponent* c, TQZTDockSite*) {
    if (TQZTDockManager* m = AsManager(c)) m->DoLayoutChange();
  };
  h.UseTabbedDocs = [](TComponent* c) {
    TQZTDockManager* m = AsManager(c);
    // A component that is not a manager reads as true, the same as the published defaults of
    // UseTabbedDocs and ScrollDocTabs.
    return !m || m->UseTabbedDocs();
  };
  h.ScrollDocTabs = [](TComponent* c) {
    TQZTDockManager* m = AsManager(c);
    return !m || m->ScrollDocTabs();
  };
  h.GetClientKind = [](TComponent* c, TControl* AClient) {
    // Without a manager there is no OnGetClientKind to consult, so the kind is the panel's own
    // kind, or dkTool for any other control, as in DoGetClientKind.
    if (TQZTDockManager* m = AsManager(c)) return m->DoGetClientKind(AClient);
    auto* p = dynamic_cast<TQZTDockPanel*>(AClient);
    return p ? p->ClientKind() : dkTool;
  };
}

// The control is a site, or holds one.
bool IsSiteOrAncestor(TControl* AControl) {
  // Walks each site up through its parents, so the cost is the number of sites times the depth of
  // their parent chains.
  for (TQZTDockSite* s = FirstDockSite(); s; s = s->NextSite())
    for (TControl* c = s; c; c = c->Parent())
      if (c == AControl) return true;
  return false;
}

bool IsDocked(TControl* AControl) {
  // True when any site has a panel whose client is AControl.
  for (TQZTDockSite* s = FirstDockSite(); s; s = s->NextSite())
    if (s->FindPanelByClient(AControl)) return true;
  return false;
}

// The names after an id's first: how the owner's FindComponent resolves them.
using TFindOwned = std::function<TComponent*(TComponent* AOwner, std::u16string_view AName)>;

// IdToComp's walk: the first name through the global lookup, each further
// one among the previous component's owned ones.
TComponent* ComponentOfPath(const UnicodeString& AId, const TFindOwned& AFind) {
  // Split at every "." but a trailing one, which stays with the last name.
  size_t start = 0;
  TComponent* c = nullptr;
  // For "Form1.Panel2.Edit" the first pass takes "Form1" (dot 5) through FindGlobalComponent, the
  // second "Panel2" (dot 12) through AFind on Form1, and the third "Edit" (no dot, so last). For
  // "Form1." the dot is the final character, so the pass is last and the whole "Form1." is looked
  // up. A failed step ends the walk with nullptr.
  while (true) {
    size_t dot = AId.find(u'.', start);
    const bool last = dot == UnicodeString::npos || dot + 1 == AId.size();
    std::u16string_view name = std::u16string_view(AId).substr(start, last ? UnicodeString::npos : dot - start);
    c = start == 0 ? FindGlobalComponent(name) : AFind(c, name);
    if (!c || last) return c;
    start = dot + 1;
  }
}

// Owned components by name, ignoring case as FindComponent does, for the
// ids of one load: a layout of N panels names each of them, and a search
// through the owner's list for every one costs N * N. Any insertion, removal
// or rename of a component (an event handler may do one) starts it afresh.
class TOwnedNames {
 public:
  // The index is built per owner, on that owner's first lookup, and is dropped entirely when the
  // global names stamp has moved since it was built. Keys and the searched name are both
  // lowercased, so lookups ignore case.
  TComponent* Find(TComponent* AOwner, std::u16string_view AName) {
    // An empty name finds nothing and builds no index.
    if (AName.empty()) return nullptr;
    if (FStamp != TComponent::NamesStamp()) {
      FByOwner.clear();
      FStamp = TComponent::NamesStamp();
    }
    // An owner gets its entry on first use even when it has no named components; the empty map is
    // then kept and not rescanned until the stamp changes.
    auto [it, fresh] = FByOwner.try_emplace(AOwner);
    if (fresh)
      for (Integer i = 0; i < AOwner->ComponentCount(); ++i) {
        TComponent* c = AOwner->Components(i);
        // The first of equal names wins, as in FindComponent.
        if (!c->Name().empty()) it->second.try_emplace(LowerCase(c->Name()), c);
      }
    auto found = it->second.find(LowerCase(AName));
    return found == it->second.end() ? nullptr : found->second;
  }

 private:
  // The names stamp that FByOwner was built under.
  uint64_t FStamp = 0;
  std::unordered_map<TComponent*, std::unordered_map<UnicodeString, TComponent*>> FByOwner;
};

// The manager's ids: what they may name is checked here, before a load
// touches anything.
class TManagerIds : public IQZTLayoutIds {
 public:
  // The manager is not owned; it must outlive these ids.
  explicit TManagerIds(TQZTDockManager* AManager) : M(AManager) {}

  // Anything that is not a component gets an empty id.
  UnicodeString CompToId(TObject* AComponent) override {
    UnicodeString id;
    if (auto* c = dynamic_cast<TComponent*>(AComponent)) M->CompToId(c, id);
    return id;
  }
  // A dock panel, or a control a site can dock; never a form, a site or
  // anything that holds a site (docking it would tear the site's own parents
  // apart).
  TObject* ClientById(const UnicodeString& AId) override {
    // The refusals come first: a form, a site or an ancestor of a site is never a client, even
    // when it is a dock panel or docked.
    auto* c = dynamic_cast<TControl*>(IdToComp(AId));
    if (!c || dynamic_cast<TCustomForm*>(c) || IsSiteOrAncestor(c)) return nullptr;
    if (dynamic_cast<TQZTDockPanel*>(c) || c->DragKind() == dkDock || IsDocked(c)) return c;
    return nullptr;
  }
  // A resolved component that is not a site gives nullptr.
  TObject* SiteById(const UnicodeString& AId) override { return dynamic_cast<TQZTDockSite*>(IdToComp(AId)); }

 private:
  // The manager's IdToComp, its names found through the index.
  TComponent* IdToComp(const UnicodeString& AId) {
    // OnGetComp has the first word. An empty id it does not resolve gives nullptr without a walk.
    TComponent* comp = M->DoGetComp(AId);
    if (comp || AId.empty()) return comp;
    // The same walk as TQZTDockManager::IdToComp, but it searches owners through the index rather
    // than FindComponent. The index lives as long as this object, which is one save or load.
    return ComponentOfPath(AId,
                           [this](TComponent* AOwner, std::u16string_view AName) { return Names.Find(AOwner, AName); });
  }

  TQZTDockManager* M;
  TOwnedNames Names;
};

// A site's design ids: the site itself and its own panels by name.
const char16_t* const kSelfSite = u"SELF_SITE";

// Design-time ids: CompToId names only the site and the panels in Panels; ClientById also finds
// loading panels.
class TDesignIds : public IQZTLayoutIds {
 public:
  TDesignIds(TQZTDockSite* ASite, std::vector<TQZTDockPanel*> APanels, std::vector<TQZTDockPanel*> ALoading)
      : S(ASite), Panels(std::move(APanels)), Loading(std::move(ALoading)) {}

  UnicodeString CompToId(TObject* AComponent) override {
    // Loading panels are not searched here, so they get an empty id on a write.
    if (AComponent == S) return kSelfSite;
    for (TQZTDockPanel* p : Panels)
      if (p == AComponent) return p->Name();
    return UnicodeString();
  }
  TObject* ClientById(const UnicodeString& AId) override {
    // kSelfSite is never a client, even if a panel is named that way.
    if (AId.empty() || AId == kSelfSite) return nullptr;
    // Loading panels are searched before docked ones, so on a name shared by both the loading
    // panel wins.
    for (auto* list : {&Loading, &Panels})
      for (TQZTDockPanel* p : *list)
        if (p->Name() == AId) return p;
    return nullptr;
  }
  TObject* SiteById(const UnicodeString& AId) override { return AId == kSelfSite ? S : nullptr; }

 private:
  TQZTDockSite* S;
  std::vector<TQZTDockPanel*> Panels, Loading;
};

}  // namespace

// The newest manager, or nullptr when none is alive.
TQZTDockManager* FirstDockManager() { return gManagers; }

// A function-local static, built on the first call. Callers may assign another factory through the
// returned reference; an empty one makes GetSiteForLoad return nullptr for floating entries.
TQZTFloatingSiteFactory& FloatingSiteFactory() {
  // A layout's floating sites are the sites of new floating forms.
  static TQZTFloatingSiteFactory factory = [](TQZTDockManager* AManager) -> TQZTDockSite* {
    // The form is owned by Application; the layout gets its site.
    return (new TQZTFloatingForm(Application(), AManager))->Site();
  };
  return factory;
}

namespace {
// Floating forms reach their manager through these, filled at start-up.
[[maybe_unused]] const bool kFloatManagerHooksFilled = [] {
  TQZTFloatManagerHooks& h = FloatManagerHooks();
  // The first manager in the list whose DoAttachFloatingSite agrees takes the site. By default
  // that is true only when a single manager is alive.
  h.AttachingManager = [](TQZTDockSite* ASite) -> TComponent* {
    for (TQZTDockManager* m = FirstDockManager(); m; m = m->NextManager())
      if (m->DoAttachFloatingSite(ASite)) return m;
    return nullptr;
  };
  h.DoCreateFloatingSite = [](TComponent* AManager, TQZTDockSite* ASite) {
    if (auto* m = dynamic_cast<TQZTDockManager*>(AManager)) m->DoCreateFloatingSite(ASite);
  };
  h.DoDestroyFloatingSite = [](TComponent* AManager, TQZTDockSite* ASite) {
    if (auto* m = dynamic_cast<TQZTDockManager*>(AManager)) m->DoDestroyFloatingSite(ASite);
  };
  h.FloatFormButtons = [](TComponent* AManager) -> TQZTPanelBtnKinds {
    auto* m = dynamic_cast<TQZTDockManager*>(AManager);
    // The fallback matches the manager's published default.
    return m ? m->FloatFormButtons() : TQZTPanelBtnKinds{pbMaximize, pbClose};
  };
  return true;
}();
}  // namespace

// --- Element set -------------------------------------------------------------------------

TManagerElems::TManagerElems(TQZTDockManager* AManager) : TQZTDockElems() { FManager = AManager; }

// Any change of the element set, whatever it was, refreshes every site this manager holds.
void TManagerElems::DoChange(TQZTElemSetChanges) {
  if (FManager) FManager->UpdateSites();
}

// --- Manager -----------------------------------------------------------------------------

TQZTDockManager::TQZTDockManager(TComponent* AOwner) : TComponent(AOwner) {
  // Installed before this manager is listed, so the hooks exist by the time a site can reach it.
  InstallManagerHooks();
  FDockElems = std::make_unique<TManagerElems>(this);
  FNext = gManagers;
  gManagers = this;
  // Only at design time is the new manager handed to AutoAssignManager.
  if (ComponentState().Contains(csDesigning)) AutoAssignManager(this);
}

TQZTDockManager::~TQZTDockManager() {
  // A pointer to the link being examined, so unlinking the head and unlinking a later manager are
  // the same assignment.
  for (TQZTDockManager** p = &gManagers; *p; p = &(*p)->FNext)
    if (*p == this) {
      *p = FNext;
      break;
    }
  // The sites go back to the default elements before ours go.
  for (TQZTDockSite* s = FirstDockSite(); s; s = s->NextSite())
    if (s->Manager() == this) s->SetManager(nullptr);
  // Freed here in the body, while every other member is still alive, rather than at its place in
  // member destruction order.
  FDockElems.reset();
}

TQZTDockStyle* TQZTDockManager::Style() const {
  // A style freed by its registry unbinds our set: it is no longer ours to read.
  return FStyle && FDockElems && FDockElems->Style() == FStyle ? FStyle : nullptr;
}

TQZTStyleName TQZTDockManager::StyleName() const {
  TQZTDockStyle* style = Style();
  return style ? style->Name() : TQZTStyleName();
}

void TQZTDockManager::SetStyleName(const TQZTStyleName& AValue) {
  // An empty name clears the style.
  SetStyle(AValue.empty() ? nullptr : DockStyles()->GetByName(AValue));
}

void TQZTDockManager::SetStyle(TQZTDockStyle* AValue) {
  // Compares against Style(), not FStyle, so a style freed by its registry counts as no style.
  if (AValue == Style()) return;
  TQZTDockStyle* old = Style();
  FStyle = AValue;
  // FStyle is set before binding; on any exception both it and the set go back to the old style
  // and the exception is rethrown.
  try {
    FDockElems->SetStyle(AValue);
  } catch (...) {
    // A style that cannot bind our set: the old one stays.
    FStyle = old;
    FDockElems->SetStyle(old);
    throw;
  }
}

void TQZTDockManager::SetFloatFormButtons(TQZTPanelBtnKinds AValue) {
  // Each setter ignores an unchanged value; a change refreshes every managed site.
  if (AValue == FFloatFormButtons) return;
  FFloatFormButtons = AValue;
  UpdateSites();
}

void TQZTDockManager::SetScrollDocTabs(bool AValue) {
  if (AValue == FScrollDocTabs) return;
  FScrollDocTabs = AValue;
  UpdateSites();
}

void TQZTDockManager::SetUseTabbedDocs(bool AValue) {
  if (AValue == FUseTabbedDocs) return;
  FUseTabbedDocs = AValue;
  UpdateSites();
}

void TQZTDockManager::SetStayFloatFormsOnTop(bool AValue) {
  if (AValue == FStayFloatFormsOnTop) return;
  FStayFloatFormsOnTop = AValue;
  // This option concerns floating forms, so the z-order is recomputed instead of the sites.
  ZOrderer().UpdateZOrder();
}

Integer TQZTDockManager::SiteCount() const {
  // Counts by walking every site in the program, not only this manager's.
  Integer n = 0;
  for (TQZTDockSite* s = FirstDockSite(); s; s = s->NextSite())
    if (s->Manager() == this) ++n;
  return n;
}

TQZTDockSite* TQZTDockManager::GetSites(Integer AIndex) const {
  Integer n = 0;
  // Each call walks from the first site, so reading Sites(0) up to Sites(SiteCount() - 1) costs
  // quadratic time. A negative index never equals n, so it falls through to EListError, as does an
  // index of SiteCount() or more.
  for (TQZTDockSite* s = FirstDockSite(); s; s = s->NextSite())
    if (s->Manager() == this && n++ == AIndex) return s;
  throw EListError(u"List index out of bounds (" + IntToStr(AIndex) + u")");
}

void TQZTDockManager::UpdateSites() {
  // Headers, buttons and colours of every panel follow, then the site.
  std::vector<TQZTDockSite*> sites;
  // Collected first, so that changes ElemsChanged makes to the global site list cannot break the
  // walk.
  for (TQZTDockSite* s = FirstDockSite(); s; s = s->NextSite())
    if (s->Manager() == this) sites.push_back(s);
  for (TQZTDockSite* s : sites) s->ElemsChanged();
}

void TQZTDockManager::Loaded() {
  TComponent::Loaded();
  // Properties set during streaming reach the sites once, after the whole component has loaded.
  UpdateSites();
}

// --- Ids ---------------------------------------------------------------------------------

void TQZTDockManager::CompToId(TComponent* AComponent, UnicodeString& AId) {
  // OnGetCompId has the first word. Otherwise the id is the Name path up the owners, ending at the
  // first one FindGlobalComponent resolves to itself: Edit1 owned by a global Form1 gives "Edit1",
  // then "Form1.Edit1", then stops. An unnamed component anywhere on the way gives an empty id.
  DoGetCompId(AComponent, AId);
  if (!AId.empty()) return;
  for (TComponent* c = AComponent; c; c = c->Owner()) {
    if (c->Name().empty()) {
      AId.clear();
      return;
    }
    AId = AId.empty() ? c->Name() : c->Name() + u"." + AId;
    if (FindGlobalComponent(c->Name()) == c) return;
  }
}

void TQZTDockManager::IdToComp(const UnicodeString& AId, TComponent*& AComponent) {
  // The reverse of CompToId; unlike TManagerIds it asks FindComponent at every step.
  AComponent = DoGetComp(AId);
  if (AComponent || AId.empty()) return;
  AComponent =
      ComponentOfPath(AId, [](TComponent* AOwner, std::u16string_view AName) { return AOwner->FindComponent(AName); });
}

// --- Dispatchers -------------------------------------------------------------------------

void TQZTDockManager::DoLayoutChange() {
  if (FOnLayoutChange) FOnLayoutChange(this);
}

bool TQZTDockManager::DoAttachFloatingSite(TQZTDockSite* ASite) {
  // Defaults to true only when this is the only live manager; the handler may change the answer.
  bool attach = gManagers == this && !FNext;
  if (FOnAttachFloatingSite) FOnAttachFloatingSite(this, ASite, attach);
  return attach;
}

void TQZTDockManager::DoCreateFloatingSite(TQZTDockSite* ASite) {
  if (FOnCreateFloatingSite) FOnCreateFloatingSite(this, ASite);
}

void TQZTDockManager::DoDestroyFloatingSite(TQZTDockSite* ASite) {
  if (FOnDestroyFloatingSite) FOnDestroyFloatingSite(this, ASite);
}

void TQZTDockManager::DoGetCompId(TComponent* AComponent, TQZTString& AId) {
  // Cleared first, so a value the caller passed in is never taken as the handler's id.
  AId.clear();
  if (FOnGetCompId) FOnGetCompId(this, AComponent, AId);
}

TComponent* TQZTDockManager::DoGetComp(const TQZTString& AId) {
  TComponent* result = nullptr;
  if (FOnGetComp) FOnGetComp(this, AId, result);
  return result;
}

bool TQZTDockManager::DoSaveSite(TQZTDockSite* ASite) {
  // Every site is saved unless the handler says otherwise; the handler is told whether the site
  // floats.
  bool save = true;
  if (FOnSaveSite) FOnSaveSite(this, ASite, ASite->IsFloating(), save);
  return save;
}

void TQZTDockManager::DoBeforeWrite(const IPtr<IQZTXmlDocument>& Xml) {
  if (FBeforeWrite) FBeforeWrite(this, Xml);
}

void TQZTDockManager::DoBeforeRead(const IPtr<IQZTXmlDocument>& Xml) {
  if (FBeforeRead) FBeforeRead(this, Xml);
}

void TQZTDockManager::DoWriteAppInfo(const IPtr<IQZTXmlDocument>& Xml) {
  if (FOnWriteAppInfo) FOnWriteAppInfo(this, Xml);
}

void TQZTDockManager::DoReadAppInfo(const IPtr<IQZTXmlDocument>& Xml) {
  if (FOnReadAppInfo) FOnReadAppInfo(this, Xml);
}

TQZTDockClientKind TQZTDockManager::DoGetClientKind(TControl* AClient) {
  auto* p = dynamic_cast<TQZTDockPanel*>(AClient);
  // The default kind comes from the panel, or dkTool for a plain control, before the handler may
  // change it.
  TQZTDockClientKind kind = p ? p->ClientKind() : dkTool;
  if (FOnGetClientKind) FOnGetClientKind(this, AClient, kind);
  return kind;
}

// --- Saving and loading ------------------------------------------------------------------

std::string TQZTDockManager::SaveToBytes() {
  // The order is BeforeWrite, then each site, then OnWriteAppInfo, and only then is the document
  // serialized.
  IPtr<IQZTXmlDocument> doc = TSiteStreamer::NewDocument();
  DoBeforeWrite(doc);
  TManagerIds ids(this);
  std::vector<TQZTDockSite*> sites;
  for (TQZTDockSite* s = FirstDockSite(); s; s = s->NextSite())
    if (s->Manager() == this) sites.push_back(s);
  for (TQZTDockSite* s : sites) {
    if (!DoSaveSite(s)) continue;
    UnicodeString id;
    CompToId(s, id);
    // A site with no id is skipped, unless it floats and holds at least one panel. Floating sites
    // are loaded into new floating forms and need no id.
    if (id.empty() && !(s->IsFloating() && s->PanelCount() >= 1)) continue;
    TQZTSiteLayoutHost host(s);
    TSiteStreamer::Save(host, s, doc->DocumentElement(), FPersistFloatSize, ids);
  }
  DoWriteAppInfo(doc);
  TBytesStream bytes;
  doc->Save(bytes);
  // Only Size bytes are copied; the stream's buffer may hold more.
  return std::string(bytes.Bytes().begin(), bytes.Bytes().begin() + std::ptrdiff_t(bytes.Size()));
}

void TQZTDockManager::SaveToStream(TStream& AStream) {
  const std::string bytes = SaveToBytes();
  AStream.WriteBuffer(bytes.data(), Integer(bytes.size()));
}

void TQZTDockManager::SaveToFile(const UnicodeString& AFileName) {
  // Built whole in memory first: a failed save leaves the old file.
  WriteFileSafely(AFileName, SaveToBytes());
}

void TQZTDockManager::LoadFromStream(TStream& AStream) {
  IPtr<IQZTXmlDocument> doc = QZTLoadXmlDocument(AStream);
  // An unparsable stream or one without a root element fails before any handler runs.
  if (!doc || !doc->DocumentElement()) throw EQZTDockManager(u"Invalid layout XML");
  DoBeforeRead(doc);
  // Every site is checked and its ids resolved, and the application has read
  // its own part, before any site changes: a failure anywhere leaves them all.
  TManagerIds ids(this);
  // Resolves every id through TManagerIds, which refuses forms, sites and site ancestors as
  // clients, and passes the smallest floating form a layout may ask for.
  const TQZTLayout layout = TSiteStreamer::ReadDocument(doc, FPersistFloatSize, ids, kMinFloatingFormSize);
  DoReadAppInfo(doc);
  for (const TQZTLayoutSite& l : layout.Sites) {
    // A floating entry gets a new site from the factory; a docked entry uses the site its id
    // resolved to. A null site skips the entry.
    TQZTDockSite* site = l.Floating ? GetSiteForLoad(true, UnicodeString()) : dynamic_cast<TQZTDockSite*>(l.Site);
    if (!site) continue;
    TQZTSiteLayoutHost host(site);
    TSiteStreamer::Apply(host, l);
  }
  // One notification after all sites are applied, not one per site.
  DoLayoutChange();
}

void TQZTDockManager::LoadFromFile(const UnicodeString& AFileName) {
  // Opening failures propagate before anything is read; other processes may still read the file
  // but not write it.
  TFileStream stream(AFileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream);
}

TQZTDockSite* TQZTDockManager::GetSiteForLoad(bool AFloating, const UnicodeString& AId) {
  // The id is not used for floating sites.
  if (AFloating) return FloatingSiteFactory() ? FloatingSiteFactory()(this) : nullptr;
  TComponent* c = nullptr;
  IdToComp(AId, c);
  return dynamic_cast<TQZTDockSite*>(c);
}

void TQZTDockManager::ApplyDesignLayout() {
  std::vector<TQZTDockSite*> sites;
  for (TQZTDockSite* s = FirstDockSite(); s; s = s->NextSite())
    if (s->Manager() == this) sites.push_back(s);
  // Collected first, then each site applies its own stored design layout, followed by a single
  // change notification.
  for (TQZTDockSite* s : sites) s->ApplyDesignLayout();
  DoLayoutChange();
}

// The defaults given here match the fields' initial values; StyleName has none.
KESTRANE_PUBLISH(
    TQZTDockManager, Prop(u"StyleName", &TQZTDockManager::StyleName, &TQZTDockManager::SetStyleName),
    Prop(u"PersistFloatSize", &TQZTDockManager::PersistFloatSize, &TQZTDockManager::SetPersistFloatSize).Default(false),
    Prop(u"FloatFormButtons", &TQZTDockManager::FloatFormButtons, &TQZTDockManager::SetFloatFormButtons)
        .Default(TQZTPanelBtnKinds{pbMaximize, pbClose}),
    Prop(u"ScrollDocTabs", &TQZTDockManager::ScrollDocTabs, &TQZTDockManager::SetScrollDocTabs).Default(true),
    Prop(u"UseTabbedDocs", &TQZTDockManager::UseTabbedDocs, &TQZTDockManager::SetUseTabbedDocs).Default(true),
    Prop(u"StayFloatFormsOnTop", &TQZTDockManager::StayFloatFormsOnTop, &TQZTDockManager::SetStayFloatFormsOnTop)
        .Default(true),
    Prop(u"OnLayoutChange", &TQZTDockManager::OnLayoutChange, &TQZTDockManager::SetOnLayoutChange),
    Prop(u"OnAttachFloatingSite", &TQZTDockManager::OnAttachFloatingSite, &TQZTDockManager::SetOnAttachFloatingSite),
    Prop(u"OnCreateFloatingSite", &TQZTDockManager::OnCreateFloatingSite, &TQZTDockManager::SetOnCreateFloatingSite),
    Prop(u"OnDestroyFloatingSite", &TQZTDockManager::OnDestroyFloatingSite, &TQZTDockManager::SetOnDestroyFloatingSite),
    Prop(u"OnGetCompId", &TQZTDockManager::OnGetCompId, &TQZTDockManager::SetOnGetCompId),
    Prop(u"OnGetComp", &TQZTDockManager::OnGetComp, &TQZTDockManager::SetOnGetComp),
    Prop(u"OnSaveSite", &TQZTDockManager::OnSaveSite, &TQZTDockManager::SetOnSaveSite),
    Prop(u"BeforeWrite", &TQZTDockManager::BeforeWrite, &TQZTDockManager::SetBeforeWrite),
    Prop(u"BeforeRead", &TQZTDockManager::BeforeRead, &TQZTDockManager::SetBeforeRead),
    Prop(u"OnWriteAppInfo", &TQZTDockManager::OnWriteAppInfo, &TQZTDockManager::SetOnWriteAppInfo),
    Prop(u"OnReadAppInfo", &TQZTDockManager::OnReadAppInfo, &TQZTDockManager::SetOnReadAppInfo),
    Prop(u"OnGetClientKind", &TQZTDockManager::OnGetClientKind, &TQZTDockManager::SetOnGetClientKind))

KESTRANE_REGISTER_CLASS(TQZTDockManager)

// --- The site as the layout sees it ------------------------------------------------------

TObject* TQZTSiteLayoutHost::PanelClient(IQZTZonePanel* APanel) {
  TQZTDockPanel* p = TQZTDockPanel::FromZonePanel(APanel);
  // The wrapped control when there is one, otherwise the panel itself, so a saved layout names the
  // client rather than its wrapper.
  return p->ClientControl() ? static_cast<TObject*>(p->ClientControl()) : p;
}

TQZTLayoutPanelValues TQZTSiteLayoutHost::PanelValues(IQZTZonePanel* APanel) {
  TQZTDockPanel* p = TQZTDockPanel::FromZonePanel(APanel);
  TQZTLayoutPanelValues v;
  // The panel's present size and its undocked size.
  v.Width = p->Width();
  v.Height = p->Height();
  v.UndockWidth = p->UndockWidth();
  v.UndockHeight = p->UndockHeight();
  return v;
}

TRect TQZTSiteLayoutHost::FloatingBounds() {
  // A site on a floating form reports the form's bounds, otherwise its own.
  TCustomForm* f = FSite->GetFloatingForm();
  return f ? f->BoundsRect() : FSite->BoundsRect();
}

// Marks the site as loading a layout; EndLoadLayout clears the mark.
void TQZTSiteLayoutHost::BeginLoadLayout() { FSite->FState.Include(dssLoadingLayout); }

TRect TQZTSiteLayoutHost::WorkAreaFor(const TRect& ARect) {
  // The work area of the monitor nearest the rectangle, or the screen's when no monitor is found.
  TMonitor* m = Screen()->MonitorFromRect(ARect, mdNearest);
  return m ? m->WorkareaRect() : Screen()->WorkAreaRect();
}

void TQZTSiteLayoutHost::SetFloatingBounds(const TRect& ARect) {
  if (TCustomForm* f = FSite->GetFloatingForm())
    f->SetBoundsRect(ARect);
  else
    FSite->SetBoundsRect(ARect);
}

IQZTZonePanel* TQZTSiteLayoutHost::DockClient(TObject* AClient, TQZTDockZone* AZone) {
  auto* c = dynamic_cast<TControl*>(AClient);
  // A non-control gets no panel, so its zone stays empty.
  if (!c) return nullptr;
  try {
    FSite->DoDockControl(c, AZone, alClient, -1, true, true);
  } catch (const EQZTDockSite&) {
    // The ids allow no client the site refuses; should one slip through,
    // its zone stays empty rather than the load stopping halfway.
    return nullptr;
  }
  // A panel docks as itself; only a wrapped control needs the search.
  auto* p = dynamic_cast<TQZTDockPanel*>(c);
  // A panel docked to this site is its own panel; in any other case the site is searched for the
  // panel that wraps the control.
  if (!p || p->Site() != FSite) p = FSite->FindPanelByClient(c);
  return p ? p->ZonePanel() : nullptr;
}

void TQZTSiteLayoutHost::ApplyPanelValues(IQZTZonePanel* APanel, TObject* AClient, const TQZTLayoutPanelRead& V) {
  TQZTDockPanel* p = TQZTDockPanel::FromZonePanel(APanel);
  // Visibility is set first, so the client's visibility below follows the value just read.
  p->SetPanelVisible(V.Visible);
  // A missing hidden size keeps the current one: no HiddenWidth and a width of 200 leaves w at
  // 200.
  const Integer w = V.HiddenWidth.value_or(p->Width()), h = V.HiddenHeight.value_or(p->Height());
  // Float sizes are only queued here and applied at the end of EndLoadLayout.
  if (V.HasFloatSize) FFloatSizes.push_back({p, TSize(V.FloatWidth, V.FloatHeight)});
  p->SetBounds(p->Left(), p->Top(), w, h);
  if (auto* c = dynamic_cast<TControl*>(AClient); c && c != p) {
    // For a wrapped control the panel takes the control's caption and the control's visibility
    // follows the panel.
    p->SetCaption(GetControlCaption(c));
    c->SetVisible(p->PanelVisible());
  }
}

void TQZTSiteLayoutHost::EndLoadLayout() {
  TQZTDockSite* s = FSite;
  // Walks backwards because RemovePanel shrinks the list; the bounds check skips an index a
  // removal has already passed. A panel with no zone, or a zone in another tree, was not placed by
  // the layout and leaves the site.
  for (Integer i = s->PanelCount() - 1; i >= 0; --i) {
    if (i >= s->PanelCount()) continue;
    TQZTDockPanel* p = s->FPanels[size_t(i)];
    if (!p->Zone() || p->Zone()->Tree() != s->ZoneTree()) s->RemovePanel(p);
  }
  s->FState.Exclude(dssLoadingLayout);
  // The design layout is dropped and loading panels still without a site are redocked before the
  // layout pass.
  s->ClearReadedLayout(true);
  s->UpdateLayout(false, nullptr);
  // Applied after UpdateLayout, so that pass cannot overwrite the file's float sizes.
  for (const auto& [p, size] : FFloatSizes) {
    p->SetUndockWidth(size.cx);
    p->SetUndockHeight(size.cy);
  }
}

// --- The site's design layout ------------------------------------------------------------

void TQZTDockSite::DefineProperties(TFiler* Filer) {
  TCustomControl::DefineProperties(Filer);
  bool stored = true;
  // Without an ancestor the layout is always stored; with one, only when its bytes differ. Sizes
  // are compared first, so std::equal never reads past the ancestor's bytes.
  if (auto* ancestor = dynamic_cast<TQZTDockSite*>(Filer->Ancestor())) {
    TBytesStream mine, theirs;
    WriteLayout(&mine);
    ancestor->WriteLayout(&theirs);
    stored =
        mine.Size() != theirs.Size() ||
        !std::equal(mine.Bytes().begin(), mine.Bytes().begin() + std::ptrdiff_t(mine.Size()), theirs.Bytes().begin());
  }
  Filer->DefineBinaryProperty(
      u"Layout", [this](TStream* s) { ReadLayout(s); }, [this](TStream* s) { WriteLayout(s); }, stored);
}

// The parsed document is kept, not applied; ApplyDesignLayout applies it and ClearReadedLayout
// drops it.
void TQZTDockSite::ReadLayout(TStream* AStream) { FReadedLayout = QZTLoadXmlDocument(*AStream); }

void TQZTDockSite::WriteLayout(TStream* AStream) {
  // While a read layout is still pending it is written back unchanged, so saving before it is
  // applied loses nothing.
  if (FReadedLayout) {
    FReadedLayout->Save(*AStream);
    return;
  }
  IPtr<IQZTXmlDocument> doc = TSiteStreamer::NewDocument();
  TQZTSiteLayoutHost host(this);
  TDesignIds ids(this, FPanels, FLoadingPanels);
  // Float sizes are never written in a design layout.
  TSiteStreamer::Save(host, this, doc->DocumentElement(), false, ids);
  doc->Save(*AStream);
}

namespace {

IPtr<IQZTXmlElement> FirstElementOf(const IPtr<IQZTXmlDocument>& ADoc) {
  IPtr<IQZTXmlElement> root = ADoc ? ADoc->DocumentElement() : nullptr;
  if (!root) return nullptr;
  IPtr<IQZTXmlNodeList> list = root->ChildNodes();
  // The first child that is an element; text and other nodes are skipped. A null document or root
  // gives nullptr.
  for (Integer i = 0; i < list->Count(); ++i)
    if (IPtr<IQZTXmlNode> n = list->Item(i); n->NodeType() == QZT_ELEMENT_NODE) return n->AsElement();
  return nullptr;
}

}  // namespace

void TQZTDockSite::ReadState(TReader* Reader) {
  TCustomControl::ReadState(Reader);
  // Only while the component is loading and a design layout was read.
  if (!ComponentState().Contains(csLoading) || !FReadedLayout) return;
  IPtr<IQZTXmlElement> first = FirstElementOf(FReadedLayout);
  if (!first) return;
  // The reader is held only for FixupIds; it is cleared on both the normal and the exception path,
  // so ReferenceId does nothing outside a fixup.
  FFixupReader = Reader;
  try {
    // Each id in the first element goes through the reader's ReferenceName, which may rewrite it
    // in place.
    TSiteStreamer::FixupIds(first, [this](UnicodeString& AId) { ReferenceId(AId); });
  } catch (...) {
    FFixupReader = nullptr;
    throw;
  }
  FFixupReader = nullptr;
}

void TQZTDockSite::ReferenceId(UnicodeString& AId) {
  if (FFixupReader) FFixupReader->ReferenceName(AId);
}

void TQZTDockSite::ApplyDesignLayout() {
  if (FReadedLayout) {
    if (IPtr<IQZTXmlElement> first = FirstElementOf(FReadedLayout)) {
      TQZTSiteLayoutHost host(this);
      TDesignIds ids(this, FPanels, FLoadingPanels);
      // Float sizes are not read from a design layout.
      TSiteStreamer::Load(host, first, false, ids, kMinFloatingFormSize);
    }
  }
  // Runs even when there is no layout to apply.
  FreezeUndockSizes();
}

void TQZTDockSite::FreezeUndockSizes() {
  for (TQZTDockPanel* p : FPanels) {
    // Each undock size is set to the value its getter reports now.
    p->SetUndockWidth(p->UndockWidth());
    p->SetUndockHeight(p->UndockHeight());
  }
}

void TQZTDockSite::ClearReadedLayout(bool ARedock) {
  FReadedLayout = nullptr;
  if (ARedock) {
    // A copy, since docking may change FLoadingPanels while it is walked. Loading panels with no
    // site are hidden and docked to the root zone's right, last first.
    const std::vector<TQZTDockPanel*> loading = FLoadingPanels;
    for (auto it = loading.rbegin(); it != loading.rend(); ++it)
      if (!(*it)->Site()) {
        (*it)->SetPanelVisible(false);
        DockControl(*it, RootZone(), alRight, -1, true);
      }
  }
  while (!FLoadingPanels.empty()) FLoadingPanels.back()->SetLoadingSite(nullptr);
}

}  // namespace kestrane

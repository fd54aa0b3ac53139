#pragma once
// The dock manager: the non-visual component that ties dock sites together.
// It holds the style the sites paint with, the options sites, panels and
// floating forms consult, relays a family of events, names sites and panels
// by layout ids and saves and loads the layout of all its sites as one
// layout XML document.
//
// Loading checks the whole document before anything changes, so a refused
// file leaves every site as it was.

#include <functional>
#include <utility>
#include <vector>

#include "core/QZTTypes.h"
#include "docking/QZTDckLayoutXml.h"
#include "docking/QZTDckSite.h"

namespace kestrane {

class TQZTDockManager;

using TQZTDockAttachSite = std::function<void(TObject* Sender, TQZTDockSite* ASite, bool& Attach)>;
using TQZTDockSiteEvent = std::function<void(TObject* Sender, TQZTDockSite* ASite)>;
using TQZTDockGetCompId = std::function<void(TObject* Sender, TComponent* AComponent, TQZTString& AId)>;
using TQZTDockGetComp = std::function<void(TObject* Sender, const TQZTString& AId, TComponent*& AComponent)>;
using TQZTDockSaveSite = std::function<void(TObject* Sender, TQZTDockSite* ASite, bool AFloat, bool& ASave)>;
using TQZTDockStreamAppInfo = std::function<void(TObject* Sender, const IPtr<IQZTXmlDocument>& Xml)>;
using TQZTDockGetClientKind = std::function<void(TObject* Sender, TControl* AClient, TQZTDockClientKind& AKind)>;

// The manager's element set: a change of it relays every managed site out.
class TManagerElems : public TQZTDockElems {
  KESTRANE_CLASS(TManagerElems, TQZTDockElems)

 public:
  explicit TManagerElems(TQZTDockManager* AManager);
  void DoChange(TQZTElemSetChanges AChanges) override;

 private:
  TQZTDockManager* FManager = nullptr;
};

// The smallest floating form a layout may ask for (the floating form's
// minimum tracking size).
constexpr TSize kMinFloatingFormSize{128, 40};

// Makes the site of a new floating form for a load: by default the site of a
// new TQZTFloatingForm; tests may put a stand-in here. Nil leaves floating
// "site" elements unloaded.
using TQZTFloatingSiteFactory = std::function<TQZTDockSite*(TQZTDockManager* AManager)>;
TQZTFloatingSiteFactory& FloatingSiteFactory();

class TQZTDockManager : public TComponent, public virtual IQZTComponent {
  KESTRANE_CLASS(TQZTDockManager, TComponent)
  KESTRANE_INTERFACES(IQZTComponent)

 public:
  explicit TQZTDockManager(TComponent* AOwner);
  ~TQZTDockManager() override;

  TQZTPackage getQZTPackage() override { return pkgDocking; }

  // --- Published
  TQZTStyleName StyleName() const;
  void SetStyleName(const TQZTStyleName& AValue);
  bool PersistFloatSize() const { return FPersistFloatSize; }
  void SetPersistFloatSize(bool AValue) { FPersistFloatSize = AValue; }
  TQZTPanelBtnKinds FloatFormButtons() const { return FFloatFormButtons; }
  void SetFloatFormButtons(TQZTPanelBtnKinds AValue);
  bool ScrollDocTabs() const { return FScrollDocTabs; }
  void SetScrollDocTabs(bool AValue);
  bool UseTabbedDocs() const { return FUseTabbedDocs; }
  void SetUseTabbedDocs(bool AValue);
  bool StayFloatFormsOnTop() const { return FStayFloatFormsOnTop; }
  void SetStayFloatFormsOnTop(bool AValue);

  const TNotifyEvent& OnLayoutChange() const { return FOnLayoutChange; }
  void SetOnLayoutChange(TNotifyEvent AValue) { FOnLayoutChange = std::move(AValue); }
  const TQZTDockAttachSite& OnAttachFloatingSite() const { return FOnAttachFloatingSite; }
  void SetOnAttachFloatingSite(TQZTDockAttachSite AValue) { FOnAttachFloatingSite = std::move(AValue); }
  const TQZTDockSiteEvent& OnCreateFloatingSite() const { return FOnCreateFloatingSite; }
  void SetOnCreateFloatingSite(TQZTDockSiteEvent AValue) { FOnCreateFloatingSite = std::move(AValue); }
  const TQZTDockSiteEvent& OnDestroyFloatingSite() const { return FOnDestroyFloatingSite; }
  void SetOnDestroyFloatingSite(TQZTDockSiteEvent AValue) { FOnDestroyFloatingSite = std::move(AValue); }
  const TQZTDockGetCompId& OnGetCompId() const { return FOnGetCompId; }
  void SetOnGetCompId(TQZTDockGetCompId AValue) { FOnGetCompId = std::move(AValue); }
  const TQZTDockGetComp& OnGetComp() const { return FOnGetComp; }
  void SetOnGetComp(TQZTDockGetComp AValue) { FOnGetComp = std::move(AValue); }
  const TQZTDockSaveSite& OnSaveSite() const { return FOnSaveSite; }
  void SetOnSaveSite(TQZTDockSaveSite AValue) { FOnSaveSite = std::move(AValue); }
  const TQZTDockStreamAppInfo& BeforeWrite() const { return FBeforeWrite; }
  void SetBeforeWrite(TQZTDockStreamAppInfo AValue) { FBeforeWrite = std::move(AValue); }
  const TQZTDockStreamAppInfo& BeforeRead() const { return FBeforeRead; }
  void SetBeforeRead(TQZTDockStreamAppInfo AValue) { FBeforeRead = std::move(AValue); }
  const TQZTDockStreamAppInfo& OnWriteAppInfo() const { return FOnWriteAppInfo; }
  void SetOnWriteAppInfo(TQZTDockStreamAppInfo AValue) { FOnWriteAppInfo = std::move(AValue); }
  const TQZTDockStreamAppInfo& OnReadAppInfo() const { return FOnReadAppInfo; }
  void SetOnReadAppInfo(TQZTDockStreamAppInfo AValue) { FOnReadAppInfo = std::move(AValue); }
  const TQZTDockGetClientKind& OnGetClientKind() const { return FOnGetClientKind; }
  void SetOnGetClientKind(TQZTDockGetClientKind AValue) { FOnGetClientKind = std::move(AValue); }

  // --- Public
  Integer SiteCount() const;
  TQZTDockSite* Sites(Integer AIndex) const { return GetSites(AIndex); }
  TQZTDockSite* GetSites(Integer AIndex) const;
  TQZTDockStyle* Style() const;
  void SetStyle(TQZTDockStyle* AValue);
  TQZTDockElems* DockElems() const { return FDockElems.get(); }
  TQZTDockManager* NextManager() const { return FNext; }
  void UpdateSites();

  void SaveToStream(TStream& AStream);
  void SaveToFile(const UnicodeString& AFileName);
  // A load reads and checks the whole document, OnReadAppInfo included,
  // before it changes any site; a failure leaves every site as it was.
  void LoadFromStream(TStream& AStream);
  void LoadFromFile(const UnicodeString& AFileName);
  void ApplyDesignLayout();
  TQZTDockSite* GetSiteForLoad(bool AFloating, const UnicodeString& AId);

  // Layout ids: the dotted Name path (or OnGetCompId's), and back.
  void CompToId(TComponent* AComponent, UnicodeString& AId);
  void IdToComp(const UnicodeString& AId, TComponent*& AComponent);

  // --- Virtual operations
  virtual void DoLayoutChange();
  virtual bool DoAttachFloatingSite(TQZTDockSite* ASite);
  virtual void DoCreateFloatingSite(TQZTDockSite* ASite);
  virtual void DoDestroyFloatingSite(TQZTDockSite* ASite);
  virtual void DoGetCompId(TComponent* AComponent, TQZTString& AId);
  virtual TComponent* DoGetComp(const TQZTString& AId);
  virtual bool DoSaveSite(TQZTDockSite* ASite);
  virtual void DoBeforeWrite(const IPtr<IQZTXmlDocument>& Xml);
  virtual void DoBeforeRead(const IPtr<IQZTXmlDocument>& Xml);
  virtual void DoWriteAppInfo(const IPtr<IQZTXmlDocument>& Xml);
  virtual void DoReadAppInfo(const IPtr<IQZTXmlDocument>& Xml);
  virtual TQZTDockClientKind DoGetClientKind(TControl* AClient);

 protected:
  void Loaded() override;

 private:
  // The whole document as bytes.
  std::string SaveToBytes();

  TQZTDockManager* FNext = nullptr;
  TQZTDockStyle* FStyle = nullptr;
  std::unique_ptr<TManagerElems> FDockElems;
  bool FPersistFloatSize = false;
  bool FStayFloatFormsOnTop = true;
  TQZTPanelBtnKinds FFloatFormButtons{pbMaximize, pbClose};
  bool FUseTabbedDocs = true;
  TNotifyEvent FOnLayoutChange;
  TQZTDockGetComp FOnGetComp;
  TQZTDockGetCompId FOnGetCompId;
  TQZTDockSaveSite FOnSaveSite;
  TQZTDockStreamAppInfo FOnWriteAppInfo;
  TQZTDockStreamAppInfo FOnReadAppInfo;
  TQZTDockStreamAppInfo FBeforeRead;
  TQZTDockStreamAppInfo FBeforeWrite;
  TQZTDockAttachSite FOnAttachFloatingSite;
  TQZTDockSiteEvent FOnDestroyFloatingSite;
  TQZTDockSiteEvent FOnCreateFloatingSite;
  TQZTDockGetClientKind FOnGetClientKind;
  bool FScrollDocTabs = true;
};

// The newest live manager; the list goes on through NextManager.
TQZTDockManager* FirstDockManager();

// A dock site as the layout format sees it.
class TQZTSiteLayoutHost : public IQZTLayoutSiteHost {
 public:
  explicit TQZTSiteLayoutHost(TQZTDockSite* ASite) : FSite(ASite) {}

  TQZTDockZoneTree* ZoneTree() override { return FSite->ZoneTree(); }
  TObject* PanelClient(IQZTZonePanel* APanel) override;
  TQZTLayoutPanelValues PanelValues(IQZTZonePanel* APanel) override;
  bool IsFloating() override { return FSite->IsFloating(); }
  TRect FloatingBounds() override;
  void BeginLoadLayout() override;
  TRect WorkAreaFor(const TRect& ARect) override;
  void SetFloatingBounds(const TRect& ARect) override;
  IQZTZonePanel* DockClient(TObject* AClient, TQZTDockZone* AZone) override;
  void ApplyPanelValues(IQZTZonePanel* APanel, TObject* AClient, const TQZTLayoutPanelRead& AValues) override;
  void EndLoadLayout() override;

 private:
  TQZTDockSite* FSite;
  // The file's float sizes, set once the load's own layout pass has sized
  // the panels to their floating form.
  std::vector<std::pair<TQZTDockPanel*, TSize>> FFloatSizes;
};

}  // namespace kestrane

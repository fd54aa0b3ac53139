#include "demo/MainForm.h"

#include "docking/QZTDckLayoutXml.h"
#include "dockstyles/QZTDckColors.h"
#include "platform/rtl/MethodTable.h"
#include "platform/rtl/Streaming.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SystemObjects.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/Themes.h"

namespace kestrane {

namespace {

const char16_t* const kCurrentLayout = u"current.xml";
const char16_t* const kDefaultLayout = u"default.xml";

UnicodeString WithoutAmpersands(UnicodeString AText) {
  std::erase(AText, u'&');
  return AText;
}

}  // namespace

TfrmMain::TfrmMain(TComponent* AOwner) : TForm(AOwner) { InitInheritedComponent(this); }

// The base form fires OnDestroy from its own destructor, when this part of the
// object is gone already; so the handler runs here, while the fields live.
TfrmMain::~TfrmMain() {
  TNotifyEvent onDestroy = OnDestroy();
  SetOnDestroy(nullptr);
  if (onDestroy) onDestroy(this);
}

void TfrmMain::FormCreate(TObject*) {
  FRTF = std::make_unique<TStringList>();
  FRTF->Assign(ListBox1->Items());
  // VIEW lists the design panels in component order.
  for (Integer i = 0; i < ComponentCount(); ++i) {
    auto* panel = dynamic_cast<TQZTDockPanel*>(Components(i));
    if (!panel) continue;
    auto* item = new TMenuItem(this);
    item->SetCaption(panel->Caption());
    item->SetImageIndex(panel->ImageIndex());
    item->SetTag(reinterpret_cast<NativeInt>(panel));
    item->SetOnClick([this](TObject* Sender) { ViewPanelItemClick(Sender); });
    View1->Add(item);
  }
  UpdateStartPage();
  BuildVclStylesMenu();
  FNextDocId = 1;
}

void TfrmMain::FormDestroy(TObject*) { FRTF.reset(); }

void TfrmMain::CreateWnd() {
  TForm::CreateWnd();
  if (RichEdit1) UpdateStartPage();
}

void TfrmMain::FormShow(TObject*) {
  if (FLoaded) return;
  HandleNeeded();
  LoadFirstLayout();
  UpdateStyleMenuChecks();
  UpdateStartPageMargins();
  SiteChange(Site);
  FLoaded = true;
}

void TfrmMain::FormClose(TObject*, TCloseAction&) { SaveCurrentLayout(); }

void TfrmMain::FormKeyDown(TObject*, WORD& Key, TShiftState Shift) {
  TShiftState mods = Shift * TShiftState{ssShift, ssAlt, ssCtrl};
  if (Key != VK_F4 || mods != TShiftState{ssCtrl}) return;
  for (Integer i = 0; i < Site->PanelCount(); ++i) {
    TQZTDockPanel* panel = Site->Panels(i);
    if (panel->Active()) {
      panel->Close();
      return;
    }
  }
}

void TfrmMain::Exit1Click(TObject*) { Close(); }

void TfrmMain::New1Click(TObject*) {
  TQZTDockPanel* panel = CreateTextFile();
  if (TQZTDockZone* zone = panel->Zone(); zone && zone->Parent()) zone->SetIndex(zone->Parent()->ZoneCount() - 1);
  panel->Show();
}

void TfrmMain::CreateMoreTextFiles1Click(TObject*) {
  for (int i = 0; i < 11; ++i) CreateTextFile();
}

TQZTDockPanel* TfrmMain::CreateTextFile() {
  auto* panel = new TQZTDockPanel(this);
  try {
    panel->SetCaption(u"TextFile" + IntToStr(FNextDocId) + u".txt");
    panel->SetClientKind(dkDocument);
    panel->SetOnClose([this](TObject* Sender, TCloseAction& Action) { TextFileClose(Sender, Action); });
    auto* memo = new TMemo(panel);
    memo->SetBorderStyle(bsNone);
    memo->SetScrollBars(ssVertical);
    memo->SetParentFont(false);
    memo->SetAlign(alClient);
    memo->SetParent(panel);
    DockAsDocument(panel);
  } catch (...) {
    panel->Free();
    throw;
  }
  ++FNextDocId;
  return panel;
}

void TfrmMain::TextFileClose(TObject*, TCloseAction& Action) { Action = caFree; }

void TfrmMain::DockAsDocument(TQZTDockPanel* APanel) {
  TQZTDockZone* zone = Site->SpaceZone();
  while (zone && zone->Kind() != zkTabs && zone->ZoneCount() > 0) zone = zone->Zones(0);
  if (zone) Site->DockControl(APanel, zone, alClient, -1, true);
}

void TfrmMain::TabbedDocument1Click(TObject*) {
  if (auto* panel = dynamic_cast<TQZTDockPanel*>(PopupMenu1->PopupComponent())) DockAsDocument(panel);
}

void TfrmMain::Hide1Click(TObject*) {
  if (auto* panel = dynamic_cast<TQZTDockPanel*>(PopupMenu1->PopupComponent())) panel->SetPanelVisible(false);
}

void TfrmMain::PopupMenu1Popup(TObject*) {
  bool isPanel = dynamic_cast<TQZTDockPanel*>(PopupMenu1->PopupComponent()) != nullptr;
  TabbedDocument1->SetEnabled(isPanel);
  Hide1->SetEnabled(isPanel);
}

void TfrmMain::ViewPanelItemClick(TObject* Sender) {
  auto* item = static_cast<TMenuItem*>(Sender);
  reinterpret_cast<TQZTDockPanel*>(item->Tag())->Show();
}

void TfrmMain::VS20051Click(TObject*) { SetDockStyle(u"VS2005"); }
void TfrmMain::VS20101Click(TObject*) { SetDockStyle(u"VS2010"); }
void TfrmMain::VS20121Click(TObject*) { SetDockStyle(u"VS2012"); }
void TfrmMain::VS2012Blue1Click(TObject*) { SetDockStyle(u"VS2012Blue"); }
void TfrmMain::VS2012Dark1Click(TObject*) { SetDockStyle(u"VS2012Dark"); }

void TfrmMain::SetDockStyle(const UnicodeString& AName) {
  TStyleManager::TrySetStyle(u"Windows", true);
  ApplyDockStyleName(AName);
  UpdateStartPage();
  TreeView1->Invalidate();
  UpdateStyleMenuChecks();
}

void TfrmMain::BuildVclStylesMenu() {
  for (const UnicodeString& name : TStyleManager::StyleNames()) {
    auto* item = new TMenuItem(this);
    item->SetCaption(name);
    item->SetOnClick([this](TObject* Sender) { VclStyleItemClick(Sender); });
    VCLStyle1->Add(item);
  }
}

void TfrmMain::VclStyleItemClick(TObject* Sender) {
  SetVclStyle(WithoutAmpersands(static_cast<TMenuItem*>(Sender)->Caption()));
}

void TfrmMain::SetVclStyle(const UnicodeString& AName) {
  TStyleManager::TrySetStyle(AName, true);
  // The dock style that follows the active look.
  ApplyDockStyleName(u"VCLStyle");
  UpdateStartPage();
  TreeView1->Invalidate();
  UpdateStyleMenuChecks();
}

void TfrmMain::UpdateStyleMenuChecks() {
  UnicodeString name = DockStyleName();
  VS20051->SetChecked(name == u"VS2005");
  VS20101->SetChecked(name == u"VS2010");
  VS20121->SetChecked(name == u"VS2012");
  VS2012Dark1->SetChecked(name == u"VS2012Dark");
  VS2012Blue1->SetChecked(name == u"VS2012Blue");
  UnicodeString look = StyleServices()->Name();
  for (Integer i = 0; i < VCLStyle1->Count(); ++i) {
    TMenuItem* item = VCLStyle1->Items(i);
    item->SetChecked(name == u"VCLStyle" && WithoutAmpersands(item->Caption()) == look);
  }
}

void TfrmMain::ChangeSiteFont1Click(TObject*) {
  FontDialog1->SetFont(Site->Font());
  if (FontDialog1->Execute()) Site->SetFont(FontDialog1->Font());
}

void TfrmMain::SiteChange(TObject*) {
  if (!TreeView1 || !TreeView1->HandleAllocated()) return;
  TTreeNodes* nodes = TreeView1->Items();
  nodes->BeginUpdate();
  nodes->Clear();
  TTreeNode* root = nodes->AddObjectFirst(nullptr, DescribeZone(Site->RootZone()), Site->RootZone());
  AddZoneNodes(root, Site->RootZone());
  root->Expand(true);
  nodes->EndUpdate();
}

void TfrmMain::AddZoneNodes(TTreeNode* AParentNode, TQZTDockZone* AZone) {
  for (Integer i = 0; i < AZone->ZoneCount(); ++i) {
    TQZTDockZone* child = AZone->Zones(i);
    TTreeNode* node = TreeView1->Items()->AddChildObject(AParentNode, DescribeZone(child), child);
    AddZoneNodes(node, child);
  }
}

UnicodeString TfrmMain::DescribeZone(TQZTDockZone* AZone) {
  UnicodeString text;
  if (AZone->IsEmpty()) {
    text = u"<Empty>";
  } else {
    switch (AZone->Kind()) {
      case zkPanel:
        text = u"'" + TQZTDockPanel::FromZonePanel(AZone->Panel())->Caption() + u"'";
        break;
      case zkHorz:
        text = u"<Horizontal Split>";
        break;
      case zkVert:
        text = u"<Verical Split>";
        break;
      case zkTabs:
        text = u"<Tabs>";
        break;
    }
  }
  if (AZone->AutoHide()) text += u", AutoHide";
  if (AZone->ResizeKind() == zrkSpace) text += u", Space";
  return text;
}

void TfrmMain::pnlStartPageResize(TObject*) { UpdateStartPageMargins(); }

void TfrmMain::UpdateStartPageMargins() {
  if (!RichEdit1->HandleAllocated()) return;
  TRect r(6, 0, RichEdit1->ClientWidth() - 6, RichEdit1->ClientHeight());
  SendMessageW(RichEdit1->Handle(), EM_SETRECT, 0, reinterpret_cast<LPARAM>(&r));
}

void TfrmMain::Timer1Timer(TObject*) { UpdateStartPage(); }

void TfrmMain::UpdateStartPage() {
  if (!RichEdit1->HandleAllocated()) {
    // Retried until the control has its window.
    Timer1->SetEnabled(true);
    return;
  }
  TMemoryStream stream;
  FRTF->SaveToStream(&stream);
  stream.SetPosition(0);
  RichEdit1->Lines()->LoadFromStream(&stream);
  if (TStyleManager::IsCustomStyleActive()) {
    TCustomStyleServices* style = StyleServices();
    RichEdit1->DefAttributes()->SetColor(
        BlendColors(style->GetStyleFontColor(sfEditBoxTextNormal), style->GetStyleColor(scEdit), 40));
    RichEdit1->SetColor(pnlStartPage->Color());
  } else {
    // The text colour a look gave goes with it.
    RichEdit1->DefAttributes()->SetColor(RichEdit1->Font()->Color());
    RichEdit1->SetColor(clWindow);
  }
  Timer1->SetEnabled(false);
}

// --- Layout files and the dock style: through the dock manager ---------------------------

void TfrmMain::LoadFirstLayout() {
  bool loaded = false;
  if (FileExists(kCurrentLayout)) {
    try {
      DockManager->LoadFromFile(kCurrentLayout);
      loaded = true;
    } catch (const Exception&) {
      // A damaged file must not cost the user the window: say why, then
      // carry on with the design layout.
      Application()->HandleException(this);
    }
  }
  if (loaded) return;
  DockManager->ApplyDesignLayout();
  if (!FileExists(kDefaultLayout)) {
    try {
      DockManager->SaveToFile(kDefaultLayout);
    } catch (const Exception&) {
      Application()->HandleException(this);
    }
  }
}

void TfrmMain::SaveCurrentLayout() {
  // The window closes even when the layout cannot be written.
  try {
    DockManager->SaveToFile(kCurrentLayout);
  } catch (const Exception&) {
    Application()->HandleException(this);
  }
}

void TfrmMain::LoadDefaultLayout1Click(TObject*) {
  if (!FileExists(kDefaultLayout)) return;
  DockManager->LoadFromFile(kDefaultLayout);
  // A load lays the site out without a change event: the tree follows here.
  SiteChange(Site);
}

void TfrmMain::EnableDisabledocumenttabsscrolling1Click(TObject*) {
  DockManager->SetScrollDocTabs(!DockManager->ScrollDocTabs());
}

void TfrmMain::ApplyDockStyleName(const UnicodeString& AName) { DockManager->SetStyleName(AName); }

UnicodeString TfrmMain::DockStyleName() const {
  return DockManager->Style() ? DockManager->Style()->Name() : UnicodeString();
}

namespace {

// How much of ARect lies on the monitors' work areas, all of them together.
// Mirrored monitors that overlap count their common part once each, which can
// only keep a window where it was saved.
int64_t AreaOnWorkAreas(const TRect& ARect) {
  int64_t area = 0;
  for (Integer i = 0; i < Screen()->MonitorCount(); ++i) {
    const TRect r = Intersect(ARect, Screen()->Monitors(i)->WorkareaRect());
    area += int64_t(r.Width()) * r.Height();
  }
  return area;
}

}  // namespace

// Bounds saved on another screen arrangement must not put the window out of
// reach, nor make it larger than the work area (its borders could not be
// reached, and its pixels would cost memory for nothing). A floating form
// keeps a strip of 8 pixels on the screen, enough to drag it back; the main
// window is the program, and a strip of it is easily missed. So when less
// than half of it, at its saved place and at the size it comes back with,
// lies on the work areas, it goes wholly onto the nearest monitor's work area,
// moved no further than that takes. A window on a monitor that is still there
// stays there.
TRect FitWindowToWorkArea(const TRect& ABounds) {
  const TRect work = Screen()->MonitorFromRect(ABounds)->WorkareaRect();
  const Integer width = std::min(ABounds.Width(), std::max<Integer>(work.Width(), 1));
  const Integer height = std::min(ABounds.Height(), std::max<Integer>(work.Height(), 1));
  const TRect sized = Bounds(ABounds.Left, ABounds.Top, width, height);
  if (2 * AreaOnWorkAreas(sized) >= int64_t(width) * height) return FitToWorkArea(sized, work);
  const Integer left = std::max(work.Left, std::min(sized.Left, work.Right - width));
  const Integer top = std::max(work.Top, std::min(sized.Top, work.Bottom - height));
  return Bounds(left, top, width, height);
}

// The bounds kept are the form's normal ones, also while it is maximized
// (the maximized bounds are the monitor's, and would leave the user no other
// size); a maximized form says so in an attribute of its own, which a normal
// form's file lacks.
void TfrmMain::DockManagerWriteAppInfo(TObject*, const IPtr<IQZTXmlDocument>& Xml) {
  IPtr<IQZTXmlElement> app = Xml->DocumentElement()->AppendElement(u"application");
  const bool maximized = WindowState() == wsMaximized;
  const TRect normal = maximized ? RestoredBounds() : BoundsRect();
  app->SetIntAttr(u"left", normal.Left);
  app->SetIntAttr(u"top", normal.Top);
  app->SetIntAttr(u"width", normal.Width());
  app->SetIntAttr(u"height", normal.Height());
  if (maximized) app->SetBoolAttr(u"maximized", true);
}

void TfrmMain::DockManagerReadAppInfo(TObject*, const IPtr<IQZTXmlDocument>& Xml) {
  IPtr<IQZTXmlElement> app = Xml->DocumentElement()->FindElement(u"application", u"", Variant());
  if (!app) return;
  // Checked as a floating form's bounds are: a value out of range refuses the
  // whole load (the manager applies nothing before this returns).
  Integer width = LayoutIntAttr(app, u"width", 1, kMaxLayoutCoord).value_or(Width());
  Integer height = LayoutIntAttr(app, u"height", 1, kMaxLayoutCoord).value_or(Height());
  Integer top = LayoutIntAttr(app, u"top", -kMaxLayoutCoord, kMaxLayoutCoord).value_or(Top());
  Integer left = LayoutIntAttr(app, u"left", -kMaxLayoutCoord, kMaxLayoutCoord).value_or(Left());
  // Without the attribute (a normal form's file, an older one) the state stays.
  const bool maximized = app->GetBoolAttr(u"maximized", false);
  const TRect r = FitWindowToWorkArea(TRect(left, top, left + width, top + height));
  SetBounds(r.Left, r.Top, r.Width(), r.Height());
  if (maximized) SetWindowState(wsMaximized);
}

KESTRANE_PUBLISH_METHODS(
    TfrmMain, Method(u"FormCreate", &TfrmMain::FormCreate), Method(u"FormDestroy", &TfrmMain::FormDestroy),
    Method(u"FormShow", &TfrmMain::FormShow), Method(u"FormClose", &TfrmMain::FormClose),
    Method(u"FormKeyDown", &TfrmMain::FormKeyDown), Method(u"Exit1Click", &TfrmMain::Exit1Click),
    Method(u"New1Click", &TfrmMain::New1Click),
    Method(u"CreateMoreTextFiles1Click", &TfrmMain::CreateMoreTextFiles1Click),
    Method(u"TextFileClose", &TfrmMain::TextFileClose),
    Method(u"TabbedDocument1Click", &TfrmMain::TabbedDocument1Click), Method(u"Hide1Click", &TfrmMain::Hide1Click),
    Method(u"PopupMenu1Popup", &TfrmMain::PopupMenu1Popup),
    Method(u"ViewPanelItemClick", &TfrmMain::ViewPanelItemClick), Method(u"VS20051Click", &TfrmMain::VS20051Click),
    Method(u"VS20101Click", &TfrmMain::VS20101Click), Method(u"VS20121Click", &TfrmMain::VS20121Click),
    Method(u"VS2012Blue1Click", &TfrmMain::VS2012Blue1Click), Method(u"VS2012Dark1Click", &TfrmMain::VS2012Dark1Click),
    Method(u"VclStyleItemClick", &TfrmMain::VclStyleItemClick),
    Method(u"EnableDisabledocumenttabsscrolling1Click", &TfrmMain::EnableDisabledocumenttabsscrolling1Click),
    Method(u"LoadDefaultLayout1Click", &TfrmMain::LoadDefaultLayout1Click),
    Method(u"ChangeSiteFont1Click", &TfrmMain::ChangeSiteFont1Click), Method(u"SiteChange", &TfrmMain::SiteChange),
    Method(u"pnlStartPageResize", &TfrmMain::pnlStartPageResize), Method(u"Timer1Timer", &TfrmMain::Timer1Timer),
    Method(u"DockManagerWriteAppInfo", &TfrmMain::DockManagerWriteAppInfo),
    Method(u"DockManagerReadAppInfo", &TfrmMain::DockManagerReadAppInfo))

KESTRANE_PUBLISH_FIELDS(
    TfrmMain, Field(u"Site", &TfrmMain::Site), Field(u"MainMenu1", &TfrmMain::MainMenu1),
    Field(u"pnlStartPage", &TfrmMain::pnlStartPage), Field(u"pnlOutput", &TfrmMain::pnlOutput),
    Field(u"pnlCallStack", &TfrmMain::pnlCallStack), Field(u"pnlWatches", &TfrmMain::pnlWatches),
    Field(u"Memo2", &TfrmMain::Memo2), Field(u"File1", &TfrmMain::File1), Field(u"View1", &TfrmMain::View1),
    Field(u"pnlPanel4", &TfrmMain::pnlPanel4), Field(u"pnlSiteStructure", &TfrmMain::pnlSiteStructure),
    Field(u"TreeView1", &TfrmMain::TreeView1), Field(u"pnPanel1", &TfrmMain::pnPanel1),
    Field(u"pnlPanel3", &TfrmMain::pnlPanel3), Field(u"Exit1", &TfrmMain::Exit1),
    Field(u"DockManager", &TfrmMain::DockManager), Field(u"LoadDefaultLayout1", &TfrmMain::LoadDefaultLayout1),
    Field(u"ChangeSiteFont1", &TfrmMain::ChangeSiteFont1), Field(u"PopupMenu1", &TfrmMain::PopupMenu1),
    Field(u"TabbedDocument1", &TfrmMain::TabbedDocument1), Field(u"Hide1", &TfrmMain::Hide1),
    Field(u"Style1", &TfrmMain::Style1), Field(u"VS20051", &TfrmMain::VS20051), Field(u"VS20101", &TfrmMain::VS20101),
    Field(u"N3", &TfrmMain::N3), Field(u"VS20121", &TfrmMain::VS20121), Field(u"RichEdit1", &TfrmMain::RichEdit1),
    Field(u"ListBox1", &TfrmMain::ListBox1), Field(u"New1", &TfrmMain::New1),
    Field(u"EnableDisabledocumenttabsscrolling1", &TfrmMain::EnableDisabledocumenttabsscrolling1),
    Field(u"CreateMoreTextFiles1", &TfrmMain::CreateMoreTextFiles1), Field(u"VS2012Dark1", &TfrmMain::VS2012Dark1),
    Field(u"VS2012Blue1", &TfrmMain::VS2012Blue1), Field(u"VCLStyle1", &TfrmMain::VCLStyle1),
    Field(u"pnlPanel2", &TfrmMain::pnlPanel2), Field(u"ListBox2", &TfrmMain::ListBox2),
    Field(u"ListBox3", &TfrmMain::ListBox3), Field(u"FontDialog1", &TfrmMain::FontDialog1),
    Field(u"Timer1", &TfrmMain::Timer1))

KESTRANE_REGISTER_CLASS(TfrmMain)

}  // namespace kestrane

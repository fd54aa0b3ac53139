#pragma once
// The demo's main window: a dock site filling the form, nine panels, menus to
// create text documents and switch dock styles and looks, a live view of the
// site's zone tree, and the layout kept in "current.xml" between runs.

#include "docking/QZTDckManager.h"
#include "docking/QZTDckPanel.h"
#include "docking/QZTDckSite.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/RichEdit.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TreeView.h"

namespace kestrane {

// Where the main window goes for bounds read from a layout: no larger than
// the work area of the monitor they name; placed as a floating form is while
// at least half of it lies on the work areas, else wholly on that work area.
TRect FitWindowToWorkArea(const TRect& ABounds);

class TfrmMain : public TForm {
  KESTRANE_CLASS(TfrmMain, TForm)

 public:
  explicit TfrmMain(TComponent* AOwner);
  ~TfrmMain() override;

  TQZTDockSite* Site = nullptr;
  TMainMenu* MainMenu1 = nullptr;
  TQZTDockPanel* pnlStartPage = nullptr;
  TQZTDockPanel* pnlOutput = nullptr;
  TQZTDockPanel* pnlCallStack = nullptr;
  TQZTDockPanel* pnlWatches = nullptr;
  TMemo* Memo2 = nullptr;
  TMenuItem* File1 = nullptr;
  TMenuItem* View1 = nullptr;
  TQZTDockPanel* pnlPanel4 = nullptr;
  TQZTDockPanel* pnlSiteStructure = nullptr;
  TTreeView* TreeView1 = nullptr;
  TQZTDockPanel* pnPanel1 = nullptr;
  TQZTDockPanel* pnlPanel3 = nullptr;
  TMenuItem* Exit1 = nullptr;
  TQZTDockManager* DockManager = nullptr;
  TMenuItem* LoadDefaultLayout1 = nullptr;
  TMenuItem* ChangeSiteFont1 = nullptr;
  TPopupMenu* PopupMenu1 = nullptr;
  TMenuItem* TabbedDocument1 = nullptr;
  TMenuItem* Hide1 = nullptr;
  TMenuItem* Style1 = nullptr;
  TMenuItem* VS20051 = nullptr;
  TMenuItem* VS20101 = nullptr;
  TMenuItem* N3 = nullptr;
  TMenuItem* VS20121 = nullptr;
  TRichEdit* RichEdit1 = nullptr;
  TListBox* ListBox1 = nullptr;
  TMenuItem* New1 = nullptr;
  TMenuItem* EnableDisabledocumenttabsscrolling1 = nullptr;
  TMenuItem* CreateMoreTextFiles1 = nullptr;
  TMenuItem* VS2012Dark1 = nullptr;
  TMenuItem* VS2012Blue1 = nullptr;
  TMenuItem* VCLStyle1 = nullptr;
  TQZTDockPanel* pnlPanel2 = nullptr;
  TListBox* ListBox2 = nullptr;
  TListBox* ListBox3 = nullptr;
  TFontDialog* FontDialog1 = nullptr;
  TTimer* Timer1 = nullptr;

  // Handlers, wired by the form description.
  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void Exit1Click(TObject* Sender);
  void New1Click(TObject* Sender);
  void CreateMoreTextFiles1Click(TObject* Sender);
  void TextFileClose(TObject* Sender, TCloseAction& Action);
  void TabbedDocument1Click(TObject* Sender);
  void Hide1Click(TObject* Sender);
  void PopupMenu1Popup(TObject* Sender);
  void ViewPanelItemClick(TObject* Sender);
  void VS20051Click(TObject* Sender);
  void VS20101Click(TObject* Sender);
  void VS20121Click(TObject* Sender);
  void VS2012Blue1Click(TObject* Sender);
  void VS2012Dark1Click(TObject* Sender);
  void VclStyleItemClick(TObject* Sender);
  void EnableDisabledocumenttabsscrolling1Click(TObject* Sender);
  void LoadDefaultLayout1Click(TObject* Sender);
  void ChangeSiteFont1Click(TObject* Sender);
  void SiteChange(TObject* Sender);
  void pnlStartPageResize(TObject* Sender);
  void Timer1Timer(TObject* Sender);
  void DockManagerWriteAppInfo(TObject* Sender, const IPtr<IQZTXmlDocument>& Xml);
  void DockManagerReadAppInfo(TObject* Sender, const IPtr<IQZTXmlDocument>& Xml);

  // The text a site-tree node shows for a zone.
  static UnicodeString DescribeZone(TQZTDockZone* AZone);
  TQZTDockPanel* CreateTextFile();
  Integer NextDocId() const { return FNextDocId; }

 protected:
  void CreateWnd() override;

 private:
  void DockAsDocument(TQZTDockPanel* APanel);
  void SetDockStyle(const UnicodeString& AName);
  void SetVclStyle(const UnicodeString& AName);
  void BuildVclStylesMenu();
  void UpdateStyleMenuChecks();
  void AddZoneNodes(TTreeNode* AParentNode, TQZTDockZone* AZone);
  void UpdateStartPageMargins();
  void UpdateStartPage();
  // Layout files: the manager's business, kept apart from the rest.
  void LoadFirstLayout();
  void SaveCurrentLayout();
  void ApplyDockStyleName(const UnicodeString& AName);
  UnicodeString DockStyleName() const;

  bool FLoaded = false;
  Integer FNextDocId = 0;
  std::unique_ptr<TStringList> FRTF;
};

}  // namespace kestrane

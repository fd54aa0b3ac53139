// Layout files of any bytes loaded into the demo's main window on the
// headless desktop, one of the two ways a window takes a layout: through the
// dock manager (the window's bounds from the application element included),
// or, for an input that ends in a line break, as the site's design layout
// (read, ids fixed up, applied). Both ways on every input would cost it much
// more; most mutations leave the last byte alone, so an input found on
// one way is worked on there, and the seeds come in both forms. After every load
// the arrangement is either exactly as it was (the load was refused with a
// clear error, and no floating site was made) or fully replaced: the same
// file loaded over another arrangement saves the same bytes. What a load
// saves loads again and saves the same.
//
// One window serves the whole process: every input starts from and ends in
// the same arrangement, put back by loading it (which empties the floating
// forms the input's loads made; they go then), and a saved arrangement shows
// whether it really is the same.

#include <cstdint>
#include <string>

#include "docking/QZTDckLayoutXml.h"
#include "fuzz/demo/DemoSession.h"
#include "fuzz/docking/Repeats.h"
#include "tests/docking/ZoneTestKit.h"

namespace {

using namespace kestrane;
using demofuzz::TDemoSession;

TDemoSession* gSession = nullptr;
TfrmMain* gForm = nullptr;
std::string gArrangementA, gArrangementB;
int gFloatingMade = 0;

[[noreturn]] void Fail(const std::string& AWhat, const std::string& ADetail) { gSession->Fail(AWhat + "\n" + ADetail); }

std::string Save() { return TDemoSession::Save(gForm); }

// Puts the window back into a known arrangement. That takes every panel
// out of the floating forms loads made, which can go then.
void Reset(const std::string& AArrangement) {
  TDemoSession::Load(gForm, AArrangement);
  gSession->FreeFloatingForms();
  gFloatingMade = 0;
}

void CheckTree(const char* AWhen) {
  zonetest::TNamedPanels panels;
  for (Integer i = 0; i < gForm->Site->PanelCount(); ++i)
    panels.emplace_back(StringToUtf8(gForm->Site->Panels(i)->Name()), gForm->Site->Panels(i)->ZonePanel());
  const std::string err = zonetest::CheckZoneTree(gForm->Site->ZoneTree(), panels, true);
  if (!err.empty()) Fail(AWhen, err);
}

// The saved text with the values of the attributes that default to the
// panel's own size blanked out, and without the main site unless asked.
std::string Comparable(std::string AText, bool AMainSite) {
  if (!AMainSite) {
    const std::string close = "\n\t</site>";
    const size_t begin = AText.find("\t<site id=\"frmMain.Site\">"), end = AText.find(close, begin);
    if (end != std::string::npos) AText.erase(begin, end + close.size() - begin);
  }
  // A plain scan: std::regex is slow in the sanitizer build, and this runs per load.
  for (const std::string key : {"hiddenwidth=\"", "hiddenheight=\"", "floatwidth=\"", "floatheight=\""})
    for (size_t at = AText.find(key); at != std::string::npos; at = AText.find(key, at)) {
      at += key.size();
      const size_t end = AText.find('"', at);
      if (end == std::string::npos) break;
      AText.erase(at, end - at);
    }
  return AText;
}

void Init() {
  static TDemoSession session;
  gSession = &session;
  session.Enter();
  gForm = session.Start();
  // Float sizes are read and written too, so a reset puts them back.
  gForm->DockManager->SetPersistFloatSize(true);
  gArrangementA = Save();
  // B: the tool panels in the documents' tab group, Panel 3 hidden.
  TQZTDockZone* docs = gForm->pnlStartPage->Zone()->Parent();
  for (TQZTDockPanel* p : {gForm->pnlOutput, gForm->pnlCallStack, gForm->pnlWatches})
    gForm->Site->DockControl(p, docs, alClient);
  gForm->pnlPanel3->SetPanelVisible(false);
  gArrangementB = Save();
  TQZTFloatingSiteFactory made = FloatingSiteFactory();
  FloatingSiteFactory() = [made](TQZTDockManager* M) {
    ++gFloatingMade;
    return made ? made(M) : nullptr;
  };
  for (const std::string& a : {gArrangementB, gArrangementA}) {
    Reset(a);
    if (Save() != a) Fail("an arrangement does not load as it was saved", a);
  }
  session.Leave();
}

// Through the dock manager, from arrangement A: refused without a change, or
// the same result over arrangement B; what it saves loads again as it was.
// Ends in arrangement A.
void LoadThroughManager(const std::string& AText) {
  // Zones are never reused: whether this one survives tells whether the file
  // named the main site.
  const uint64_t probe = gForm->Site->RootZone()->Zones(0)->Id();
  try {
    TDemoSession::Load(gForm, AText);
  } catch (const Exception&) {
    if (Save() != gArrangementA) Fail("a refused load changed the arrangement", gArrangementA);
    if (gFloatingMade) Fail("a refused load made a floating site", "");
    return;
  }
  CheckTree("after a load");
  const bool namesMain = !gForm->Site->ZoneTree()->FindZoneById(probe);
  const std::string afterA = Save();
  Reset(gArrangementB);
  try {
    TDemoSession::Load(gForm, AText);
  } catch (const Exception& e) {
    Fail("a file loaded once was refused the next time", StringToUtf8(e.Message()));
  }
  const std::string afterB = Save();
  // A site the file does not name keeps its arrangement (less the panels the
  // file places elsewhere), so the main site is compared only when named. A
  // panel's hidden and float sizes default to its current size when the file
  // leaves them out, so they may differ between the two starts.
  if (Comparable(afterA, namesMain) != Comparable(afterB, namesMain))
    Fail("a load kept something of the former arrangement", afterA + "----\n" + afterB);
  try {
    TDemoSession::Load(gForm, afterA);
  } catch (const Exception& e) {
    Fail("a saved arrangement does not load", StringToUtf8(e.Message()) + "\n" + afterA);
  }
  if (const std::string again = Save(); TDemoSession::Comparable(again) != TDemoSession::Comparable(afterA))
    Fail("a saved arrangement loads differently", afterA + "----\n" + again);
  Reset(gArrangementA);
}

// As the site's design layout, from arrangement A: read, ids fixed up,
// applied by the manager; refused without a change. Ends in arrangement A.
void LoadAsDesignLayout(const std::string& AText) {
  TQZTDockSite* site = gForm->Site;
  try {
    TBytesStream s(TBytes(AText.begin(), AText.end()));
    site->ReadLayout(&s);
    // What the form reader does once the layout is read: the ids of its
    // first element go through the reader's reference names (unchanged here).
    if (IPtr<IQZTXmlElement> root = site->ReadedLayout()->DocumentElement()) {
      IPtr<IQZTXmlNodeList> list = root->ChildNodes();
      for (Integer i = 0; i < list->Count(); ++i)
        if (IPtr<IQZTXmlNode> n = list->Item(i); n->NodeType() == QZT_ELEMENT_NODE) {
          TSiteStreamer::FixupIds(n->AsElement(), [](UnicodeString&) {});
          break;
        }
    }
    gForm->DockManager->ApplyDesignLayout();
  } catch (const Exception&) {
    site->ClearReadedLayout(false);
    if (Save() != gArrangementA) Fail("a refused design layout changed the arrangement", gArrangementA);
    return;
  }
  site->ClearReadedLayout(false);
  CheckTree("after a design layout");
  const std::string saved = Save();
  try {
    TDemoSession::Load(gForm, saved);
  } catch (const Exception& e) {
    Fail("a design layout saves what does not load", StringToUtf8(e.Message()) + "\n" + saved);
  }
  Reset(gArrangementA);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  if (!gForm) Init();
  const std::string text = fuzzing::ExpandRepeats(std::string_view(reinterpret_cast<const char*>(AData), ASize));
  gSession->Enter();
  if (!text.empty() && text.back() == '\n')
    LoadAsDesignLayout(text);
  else
    LoadThroughManager(text);
  gSession->Leave();
  return 0;
}

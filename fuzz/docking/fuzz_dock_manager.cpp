// Layout files of any bytes loaded through a dock manager into a real site
// on the headless desktop. After every input the arrangement is either
// exactly as it was (the load was refused with a clear error, and no floating
// site was made) or fully replaced: the same file loaded into a form that held
// another arrangement saves the same bytes. What a load saves loads again.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "docking/QZTDckManager.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Desktop.h"

namespace {

using namespace kestrane;

[[noreturn]] void Fail(const char* AWhat, const std::string& ADetail) {
  std::fprintf(stderr, "%s\n%s\n", AWhat, ADetail.c_str());
  std::abort();
}

const char* const kPanels[] = {"pnlPanel2", "pnlPanel4", "pnlPanel3",    "pnlStartPage", "pnlSiteStructure",
                               "pnPanel1",  "pnlOutput", "pnlCallStack", "pnlWatches"};

int gFloatingMade = 0;

// A floating site on a form of its own.
class TFuzzFloatingSite : public TQZTDockSite {
 public:
  explicit TFuzzFloatingSite(TForm* AForm) : TQZTDockSite(AForm), FForm(AForm) {
    SetAlign(alClient);
    SetParent(AForm);
  }
  bool IsFloating() override { return true; }
  TCustomForm* GetFloatingForm() override { return FForm; }

 private:
  TForm* FForm;
};

// A form with a manager, a site and the demo's panels, arranged one of two
// ways; the files' demo ids (the site as "SELF_SITE", panels by name) reach them.
struct TFuzzForm {
  explicit TFuzzForm(bool AOther) {
    Form = new TForm(nullptr);
    Form->SetName(u"frmFuzz");
    Form->SetBounds(0, 0, 820, 520);
    Manager = new TQZTDockManager(Form);
    Manager->SetName(u"dmFuzz");
    Site = new TQZTDockSite(Form);
    Site->SetName(u"dsFuzz");
    Site->SetBounds(0, 0, 801, 492);
    Site->SetParent(Form);
    Site->SetManager(Manager);
    Manager->SetOnGetComp([this](TObject*, const TQZTString& AId, TComponent*& C) {
      C = AId == u"SELF_SITE" ? static_cast<TComponent*>(Site) : Form->FindComponent(AId);
    });
    Manager->SetPersistFloatSize(true);
    TQZTDockPanel* first = nullptr;
    for (const char* n : kPanels) {
      auto* p = new TQZTDockPanel(Form);
      p->SetName(Utf8ToString(n));
      p->SetCaption(Utf8ToString(n));
      p->SetBounds(0, 0, 150, 120);
      if (AOther && first)
        Site->DockControl(p, Site->FindZoneByClient(first), alClient);
      else
        Site->DockControl(p, nullptr, alRight);
      if (!first) first = p;
    }
    Form->Show();
  }
  ~TFuzzForm() { delete Form; }

  std::string Save() {
    TBytesStream s;
    Manager->SaveToStream(s);
    return std::string(s.Bytes().begin(), s.Bytes().begin() + std::ptrdiff_t(s.Size()));
  }
  void Load(const std::string& ABytes) {
    TBytesStream s(TBytes(ABytes.begin(), ABytes.end()));
    Manager->LoadFromStream(s);
  }

  TForm* Form;
  TQZTDockManager* Manager;
  TQZTDockSite* Site;
};

// The saved text with the values of the attributes that default to the
// panel's own size blanked out.
std::string WithoutPanelSizes(const std::string& AText) {
  static const std::regex sizes(R"re(((?:hidden|float)(?:width|height))="[^"]*")re");
  return std::regex_replace(AText, sizes, "$1=\"\"");
}

void Init() {
  static bool done = false;
  if (done) return;
  done = true;
  FloatingSiteFactory() = [](TQZTDockManager* M) -> TQZTDockSite* {
    ++gFloatingMade;
    auto* form = new TForm(M->Owner());
    form->SetBounds(10, 10, 200, 100);
    auto* site = new TFuzzFloatingSite(form);
    site->SetManager(M);
    form->Show();
    return site;
  };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  Init();
  const std::string bytes(reinterpret_cast<const char*>(AData), ASize);
  std::string beforeA, afterA;
  {
    TFuzzForm a(false);
    beforeA = a.Save();
    gFloatingMade = 0;
    try {
      a.Load(bytes);
    } catch (const Exception&) {
      if (a.Save() != beforeA) Fail("a refused load changed the arrangement", beforeA);
      if (gFloatingMade) Fail("a refused load made a floating site", "");
      return 0;
    }
    afterA = a.Save();
  }
  std::string beforeB, afterB;
  {
    TFuzzForm b(true);
    beforeB = b.Save();
    try {
      b.Load(bytes);
    } catch (const Exception& e) {
      Fail("a file loaded once was refused the next time", StringToUtf8(e.Message()));
    }
    afterB = b.Save();
  }
  // A file that names no site of ours leaves both as they were. A panel's
  // hidden and float sizes default to its current size when the file leaves
  // them out, so they may differ between the two starts.
  if (WithoutPanelSizes(afterA) != WithoutPanelSizes(afterB) && !(afterA == beforeA && afterB == beforeB))
    Fail("a load kept something of the former arrangement", afterA + "----\n" + afterB);
  {
    TFuzzForm c(true);
    try {
      c.Load(afterA);
    } catch (const Exception& e) {
      Fail("a saved arrangement does not load", StringToUtf8(e.Message()) + "\n" + afterA);
    }
  }
  return 0;
}

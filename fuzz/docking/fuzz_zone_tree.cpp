// Random sequences of zone tree operations (insert by any drop code, remove,
// normalise, lay out, resize, switch resize kinds and site modes, hit tests,
// paints) with the invariant checker after every step. The only failures
// allowed are the tree's own clear refusals.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "tests/docking/ZoneTestKit.h"

namespace {

using namespace kestrane;
using namespace kestrane::zonetest;

// Reads the fuzz input byte by byte; once the input runs out it keeps yielding zero, so a step
// that is cut short still runs with default values.
class TBytes {
 public:
  TBytes(const uint8_t* AData, size_t ASize) : P(AData), N(ASize) {}
  bool More() const { return I < N; }
  uint8_t Next() { return I < N ? P[I++] : 0; }
  // Combines two bytes into a value of up to 65535 and takes it modulo AMax + 1, giving 0..AMax:
  // bytes 0x01 and 0x02 with AMax 100 give 258 % 101 = 56. An AMax of zero or less returns 0
  // without reading any bytes.
  Integer Int(Integer AMax) { return AMax <= 0 ? 0 : Integer((Next() << 8 | Next()) % (AMax + 1)); }

 private:
  const uint8_t* P;
  size_t N, I = 0;
};

// Lists the zones depth first, root first, using an explicit stack. Children are pushed in reverse
// so they come out in index order, and the list is never empty.
std::vector<TQZTDockZone*> AllZones(TFakeSite& ASite) {
  std::vector<TQZTDockZone*> all, stack{ASite.Tree->Root()};
  while (!stack.empty()) {
    TQZTDockZone* z = stack.back();
    stack.pop_back();
    all.push_back(z);
    for (Integer i = z->ZoneCount() - 1; i >= 0; --i) stack.push_back(z->Zones(i));
  }
  return all;
}

// Aborts with the step's name on the first failed tree check. ANormalized asks CheckTree for the
// stricter check, which is used only after a normalise or layout step.
void Check(TFakeSite& ASite, bool ANormalized, const char* AStep) {
  std::string err = CheckTree(ASite, ANormalized);
  if (!err.empty()) {
    std::fprintf(stderr, "after %s: %s\n", AStep, err.c_str());
    std::abort();
  }
}

// After a pass every shown sequence is shared out exactly: its children and
// splitters fill its length (VS2012's sequences have no content margins).
void CheckGeometry(TFakeSite& ASite) {
  // Only shown horizontal or vertical sequences with at least one shown child are checked; tabs
  // and hidden zones are skipped.
  for (TQZTDockZone* z : AllZones(ASite)) {
    if (!z->Showing() || (z->Kind() != zkHorz && z->Kind() != zkVert)) continue;
    const bool horz = z->Kind() == zkHorz;
    Integer sum = 0, shown = 0;
    for (Integer i = 0; i < z->ZoneCount(); ++i) {
      TQZTDockZone* c = z->Zones(i);
      if (!c->Showing()) continue;
      ++shown;
      sum += horz ? c->Width() : c->Height();
    }
    if (!shown) continue;
    const Integer splitter = ASite.Elems.GetSeqZone(!horz)->GetSplitterSize();
    // Length left after the splitters between shown children, floored at zero: a width of 300 with
    // 3 shown children and 4-pixel splitters expects 300 - 2 * 4 = 292.
    const Integer expected = std::max((horz ? z->Width() : z->Height()) - (shown - 1) * splitter, 0);
    if (sum != expected || z->SplitterCount() != shown - 1) {
      std::fprintf(stderr, "sequence %s shares %d of %d\n", ZoneText(z).substr(0, 60).c_str(), sum, expected);
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  TBytes in(AData, ASize);
  TFakeSite site;
  site.Hold = true;  // passes run only when the input asks for one
  site.Client = Rect(0, 0, 320, 240);
  static TQZTBuffer canvas(320, 240, bf32bit);  // one per process: paints only draw over it
  Integer steps = 0;
  // The cap of 200 steps bounds the run time for long inputs.
  while (in.More() && steps++ < 200) {
    std::vector<TQZTDockZone*> zones = AllZones(site);
    // The index is in 0..size-1, and AllZones always includes the root, so the lookup stays in
    // range.
    TQZTDockZone* z = zones[size_t(in.Int(Integer(zones.size()) - 1))];
    TFakePanel* panel = site.AddPanel("p" + std::to_string(in.Next() % 24));
    const char* step = "?";
    try {
      switch (in.Next() % 12) {
        case 0:
        case 1: {
          step = "insert";
          TDockTask t;
          t.Zone = z;
          t.Align = in.Next() % 12;  // 11 is out of range: refused
          // Gives -2..5, so negative and past-the-end indexes are tried.
          t.Index = Integer(in.Next() % 8) - 2;
          t.SelectPage = in.Next() & 1;
          // Gives -50..550, so negative and oversized requests are tried.
          t.Width = in.Int(600) - 50;
          t.Height = in.Int(600) - 50;
          t.ExactSet = (in.Next() % 8) == 0;
          site.Tree->InsertPanel(panel, t);
          break;
        }
        case 2:
          step = "remove";
          site.Tree->RemovePanel(panel);
          break;
        case 3:
          step = "normalise";
          site.Tree->NormalizeZones();
          Check(site, true, step);
          break;
        case 4:
          step = "layout";
          // The client can shrink to 0 x 0, so layout is also tried with no space.
          site.Client = Rect(0, 0, in.Int(400), in.Int(300));
          site.Tree->UpdateLayout(in.Next() & 1 ? panel : nullptr);
          Check(site, true, step);
          CheckGeometry(site);
          break;
        case 5: {
          step = "resize";
          uint8_t k = in.Next() % 5;
          if (k == 0) z->SetWidth(in.Int(2000) - 1000);
          if (k == 1) z->SetHeight(in.Int(2000) - 1000);
          if (k == 2) z->SetChildrenSizes({in.Int(400) - 20, in.Int(400) - 20, in.Int(400) - 20});
          if (k == 3) {
            // Includes zero, negative, NaN and infinite sizes.
            const double values[] = {
                0, 0.25, 1, 7.5, -1, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
            z->SetDSize(values[in.Next() % 7]);
          }
          // The third argument falls in 0..3.98 in steps of 1/64.
          if (k == 4) z->LoadSize(in.Int(900) - 100, in.Int(900) - 100, in.Next() / 64.0);
          break;
        }
        case 6:
          step = "resize kind";
          z->SetResizeKind(TQZTZoneResizeKind(in.Next() % 3));
          break;
        case 7: {
          step = "zone setters";
          uint8_t k = in.Next() % 5;
          if (k == 0) z->SetAutoHide(!z->AutoHide());
          if (k == 1 && z->ZoneCount()) z->SetSelectedPage(z->Zones(in.Int(z->ZoneCount() - 1)));
          if (k == 2) z->SetIndex(in.Int(4) - 1);
          if (k == 3) z->SetFirstTab(in.Int(8) - 2);
          if (k == 4) panel->Visible = !panel->Visible;
          break;
        }
        case 8: {
          step = "site modes";
          uint8_t k = in.Next();
          // Each of the five low bits of one byte switches one site mode.
          site.Manager = k & 1;
          site.TabbedDocs = k & 2;
          site.ScrollTabs = k & 4;
          site.Space = k & 8;
          site.CloseButtons = k & 16;
          break;
        }
        case 9: {
          step = "hit tests";
          // Spans -10..330 by -10..250, a little past every edge of the 320 x 240 client.
          TPoint p = Point(in.Int(340) - 10, in.Int(260) - 10);
          TQZTDockSiteHitTest h;
          site.Tree->GetHitTest(p, h);
          site.Tree->GetInsertingRect(z, in.Next() % 11, panel);
          if (z->Kind() == zkTabs) {
            z->GetInsertingTabIndex(p, panel);
            site.Tree->SetHotTab(z, in.Int(4) - 1, true);
            site.Tree->SetDragTab(z, {in.Int(4) - 1, in.Next() & 1 ? panel : nullptr}, true);
            // Clicks may relayout and free zones: z is not used after them.
            for (const TQZTTabMenuEntry& e : site.Tree->GetTabMenu(z)) site.Tree->TabMenuClick(e);
          }
          break;
        }
        case 10:
          step = "paint";
          site.Tree->Paint(canvas.Canvas());
          break;
        case 11:
          step = "clear";
          if (in.Next() % 4 == 0) site.Tree->Clear();
          site.Tree->ResetDragTab(true);
          site.Tree->ResetHotTab(true);
          break;
      }
    } catch (const EQZTDockZones&) {
    } catch (const EListError&) {
    }
    // Setters relayout through the site; let some of them run for real.
    site.Hold = (in.Next() % 4) != 0;
    // Checked without normalisation, because most steps leave the tree unnormalised.
    Check(site, false, step);
  }
  // Releases the hold and runs a full layout so that the strict check covers every input,
  // including ones whose steps never asked for a layout.
  site.Hold = false;
  site.Tree->UpdateLayout(nullptr);
  Check(site, true, "final layout");
  return 0;
}

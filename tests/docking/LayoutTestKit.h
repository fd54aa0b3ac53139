#pragma once
// Layout XML around the fake site: ids for its panels, a site host that
// docks and sizes fake panels, bytes in and out, and a snapshot of a site
// that shows any change to its tree or panels. Shared by the tests and the
// fuzz target.

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "docking/QZTDckLayoutXml.h"
#include "platform/rtl/Streams.h"
#include "tests/docking/ZoneTestKit.h"

namespace kestrane::zonetest {

// Ids by table. Only panels of the one site may be named by a PANEL zone,
// and only the site itself by a "site" element.
class TFakeIds : public IQZTLayoutIds {
 public:
  explicit TFakeIds(TFakeSite& ASite, TObject* ASiteToken = nullptr) : Site(ASite), SiteToken(ASiteToken) {}

  void Add(TObject* AComponent, const UnicodeString& AId) { Ids[AComponent] = AId; }

  UnicodeString CompToId(TObject* AComponent) override {
    Log.push_back("id?");
    auto it = Ids.find(AComponent);
    return it == Ids.end() ? UnicodeString() : it->second;
  }
  TObject* ClientById(const UnicodeString& AId) override {
    Log.push_back("comp " + StringToUtf8(AId));
    for (auto& [comp, id] : Ids)
      if (id == AId && comp != SiteToken) {
        for (auto& [name, p] : Site.Panels)
          if (p.get() == comp) return comp;
      }
    return nullptr;
  }
  TObject* SiteById(const UnicodeString& AId) override {
    Log.push_back("site " + StringToUtf8(AId));
    auto it = Ids.find(SiteToken);
    return SiteToken && it != Ids.end() && it->second == AId ? SiteToken : nullptr;
  }

  TFakeSite& Site;
  TObject* SiteToken;
  std::map<TObject*, UnicodeString> Ids;
  std::vector<std::string> Log;
};

// The fake site as the layout sees it.
class TFakeLayoutHost : public IQZTLayoutSiteHost {
 public:
  explicit TFakeLayoutHost(TFakeSite& ASite) : Site(ASite) {}

  TQZTDockZoneTree* ZoneTree() override { return Site.Tree.get(); }
  TObject* PanelClient(IQZTZonePanel* APanel) override { return static_cast<TFakePanel*>(APanel); }
  TQZTLayoutPanelValues PanelValues(IQZTZonePanel* APanel) override {
    auto* p = static_cast<TFakePanel*>(APanel);
    TQZTLayoutPanelValues v;
    v.Width = p->Bounds.Width();
    v.Height = p->Bounds.Height();
    auto it = Undock.find(p);
    TSize stored = it == Undock.end() ? TSize{} : it->second;
    v.UndockWidth = stored.cx > 0 ? stored.cx : v.Width;
    v.UndockHeight = stored.cy > 0 ? stored.cy : v.Height;
    return v;
  }
  bool IsFloating() override { return Floating; }
  TRect FloatingBounds() override { return FormBounds; }
  void BeginLoadLayout() override {
    ++Begins;
    Site.Hold = true;
  }
  TRect WorkAreaFor(const TRect&) override { return WorkArea; }
  void SetFloatingBounds(const TRect& ARect) override { FormBounds = ARect; }
  IQZTZonePanel* DockClient(TObject* AClient, TQZTDockZone* AZone) override {
    auto* p = dynamic_cast<TFakePanel*>(AClient);
    if (!p || p->Site != &Site) return nullptr;
    TDockTask t;
    t.Zone = AZone;
    t.ExactSet = true;
    t.Align = alClient;
    Site.Tree->InsertPanel(p, t);
    return p;
  }
  void ApplyPanelValues(IQZTZonePanel* APanel, TObject*, const TQZTLayoutPanelRead& V) override {
    auto* p = static_cast<TFakePanel*>(APanel);
    p->Visible = V.Visible;
    Integer w = V.HiddenWidth.value_or(p->Bounds.Width()), h = V.HiddenHeight.value_or(p->Bounds.Height());
    p->Bounds = Bounds(p->Bounds.Left, p->Bounds.Top, w, h);
    if (V.HasFloatSize) Undock[p] = TSize{V.FloatWidth, V.FloatHeight};
  }
  void EndLoadLayout() override {
    ++Ends;
    Site.Hold = false;
    if (LayoutOnEnd) Site.UpdateLayout(true, nullptr);
  }

  TFakeSite& Site;
  bool Floating = false, LayoutOnEnd = true;
  TRect FormBounds, WorkArea = Rect(0, 0, 1920, 1040);
  std::map<TFakePanel*, TSize> Undock;
  Integer Begins = 0, Ends = 0;
};

// The demo's design ids: panels by their component names, the site as "SELF_SITE".
inline void AddDemoIds(TFakeIds& AIds, TFakeSite& ASite) {
  static const char* const kNames[][2] = {{"Panel 2", "pnlPanel2"},
                                          {"Panel 4", "pnlPanel4"},
                                          {"Panel 3", "pnlPanel3"},
                                          {"Start page", "pnlStartPage"},
                                          {"Site Structure", "pnlSiteStructure"},
                                          {"Panel 1", "pnPanel1"},
                                          {"Output", "pnlOutput"},
                                          {"Call Stack", "pnlCallStack"},
                                          {"Watches", "pnlWatches"}};
  for (auto& n : kNames) AIds.Add(ASite.AddPanel(n[0]), Utf8ToString(n[1]));
}

inline std::string DocumentBytes(const IPtr<IQZTXmlDocument>& ADoc) {
  TBytesStream s;
  ADoc->Save(s);
  return std::string(s.Bytes().begin(), s.Bytes().begin() + std::ptrdiff_t(s.Size()));
}

inline IPtr<IQZTXmlDocument> DocumentOf(const std::string& ABytes) {
  TBytesStream s(TBytes(ABytes.begin(), ABytes.end()));
  return QZTLoadXmlDocument(s);
}

// One site written as a whole layout document.
inline std::string WriteLayout(TFakeLayoutHost& AHost, TObject* ASiteToken, TFakeIds& AIds, bool APersist = false) {
  IPtr<IQZTXmlDocument> doc = TSiteStreamer::NewDocument();
  TSiteStreamer::Save(AHost, ASiteToken, doc->DocumentElement(), APersist, AIds);
  return DocumentBytes(doc);
}

// Everything a load may change: each zone (with its never-reused id, so a
// rebuilt tree shows even when it looks the same), the space zone and the
// panels' state.
inline std::string SiteSnapshot(TFakeSite& ASite, TFakeLayoutHost* AHost = nullptr, bool AZoneIds = true) {
  std::string s;
  char buf[160];
  std::vector<std::pair<TQZTDockZone*, int>> stack{{ASite.Tree->Root(), 0}};
  while (!stack.empty()) {
    auto [z, depth] = stack.back();
    stack.pop_back();
    std::snprintf(buf, sizeof buf, "%d k%d a%d f%d s%d %d,%d,%d,%d %a sel%d ", depth, z->Kind(), z->AutoHide(),
                  z->ResizeKind(), z == ASite.Tree->Space(), z->Left(), z->Top(), z->Width(), z->Height(), z->DSize(),
                  z->SelectedPage() ? z->SelectedPage()->Index() : -1);
    s += buf;
    if (AZoneIds) s += std::to_string(z->Id()) + " ";
    if (z->Panel()) s += StringToUtf8(z->Panel()->Caption());
    s += "\n";
    for (Integer i = z->ZoneCount() - 1; i >= 0; --i) stack.push_back({z->Zones(i), depth + 1});
  }
  for (auto& [name, p] : ASite.Panels) {
    std::snprintf(buf, sizeof buf, "%s: v%d %d,%d,%d,%d z%d", name.c_str(), p->Visible, p->Bounds.Left, p->Bounds.Top,
                  p->Bounds.Right, p->Bounds.Bottom, p->Zone() != nullptr);
    s += buf;
    if (AHost && AHost->Undock.count(p.get()))
      s += " u" + std::to_string(AHost->Undock[p.get()].cx) + "x" + std::to_string(AHost->Undock[p.get()].cy);
    s += "\n";
  }
  if (AHost)
    s += "form " + std::to_string(AHost->FormBounds.Left) + "," + std::to_string(AHost->FormBounds.Top) + "," +
         std::to_string(AHost->FormBounds.Right) + "," + std::to_string(AHost->FormBounds.Bottom) + "\n";
  return s;
}

}  // namespace kestrane::zonetest

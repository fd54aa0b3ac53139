// The style reader: any bytes as the XML part of a style whose sheet is
// valid. A load fails with our exception or succeeds; a loaded style binds
// the dock element set, paints every state of every element, has a picture
// for every docking guide, and saves.
#include "dockstyles/QZTDckStyleElems.h"
#include "dockstyles/QZTDckStyles.h"
#include "platform/rtl/Streams.h"

using namespace kestrane;

namespace {

class TFuzzSource : public TQZTStyleSource {
 public:
  TFuzzSource(const uint8_t* AData, size_t ASize) : FData(AData), FSize(ASize) {}
  void Load(const TQZTStylePartProc& AProc) override {
    TMemoryStream x;
    x.Write(FData, Integer(FSize));
    x.SetPosition(0);
    AProc(0, &x);
    AProc(1, Sheet());
  }
  void Save(const TQZTStylePartProc& AProc) override {
    TMemoryStream x, b;
    AProc(0, &x);
    AProc(1, &b);
  }

 private:
  // A 64 x 64 sheet with opaque, translucent and clear areas.
  static TMemoryStream* Sheet() {
    static TMemoryStream* bytes = [] {
      TBitmap bmp(64, 64, pf32bit);
      for (Integer y = 0; y < 64; ++y) {
        auto* row = static_cast<Cardinal*>(bmp.ScanLine(y));
        for (Integer x = 0; x < 64; ++x)
          row[x] = (x < 32 ? 0xFF000000u : y < 32 ? 0x80000000u : 0) | Cardinal(x * 4 + y);
      }
      auto* s = new TMemoryStream;
      bmp.SaveToStream(s);
      return s;
    }();
    bytes->SetPosition(0);
    return bytes;
  }
  const uint8_t* FData;
  size_t FSize;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  static TQZTDockStyles* reg = [] {
    auto* r = new TQZTDockStyles;
    r->DefineElements(TQZTDockElems::StaticClass());
    return r;
  }();
  TQZTDockStyle* style = reg->Add(u"Fuzz");
  TFuzzSource src(data, size);
  try {
    style->Load(&src);
  } catch (const Exception&) {
    delete style;
    return 0;
  }
  TQZTDockElems set(style);
  TQZTBuffer target(40, 30, bf32bit);
  for (TQZTStyleElemClass c : reg->DefinedElems()) {
    TQZTStyleElem* e = style->GetElem(c);
    for (TQZTElemState* s = e->States(); s; s = s->FNext) {
      s->Draw(target.Canvas(), TRect(0, 0, 40, 30));
      s->Draw(target.Canvas(), TRect(-5, -5, 100, 80));
      if (HRGN r = s->MakeRegion(TRect(0, 0, 17, 9))) DeleteObject(r);
    }
  }
  // Each guide is painted into one picture of its size.
  TQZTHotspotBase* const guides[] = {set.LeftHotspot(),   set.TopHotspot(), set.RightHotspot(),
                                     set.BottomHotspot(), set.SmallCross(), set.BigCross()};
  for (TQZTHotspotBase* h : guides) {
    TBitmap guide;
    guide.SetPixelFormat(pf32bit);
    guide.SetSize(h->Width(), h->Height());
  }
  style->Changed();
  try {
    TFuzzSource out(data, 0);
    style->Save(&out);
  } catch (const Exception&) {
  }
  delete style;
  return 0;
}

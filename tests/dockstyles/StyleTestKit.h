#pragma once
// Shared pieces of the style engine tests: a small element class and set,
// an in-memory style source and sheet builders.

#include <functional>
#include <string>
#include <vector>

#include "dockstyles/QZTDckStyles.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Text.h"

namespace kestrane::styletest {

class TQZTProbeElem : public TQZTStyleElem {
  KESTRANE_STYLE_ELEM(TQZTProbeElem, TQZTStyleElem)

 public:
  explicit TQZTProbeElem(TQZTDockStyle* AStyle) : TQZTStyleElem(AStyle) { SetColor(0, 0x00DF9D84); }
  bool Flag() const { return FFlag; }
  void SetFlag(bool V) { FFlag = V; }
  Integer Size() const { return FSize; }
  void SetSize(Integer V) { FSize = V; }
  double Ratio() const { return FRatio; }
  void SetRatio(double V) { FRatio = V; }
  UnicodeString Caption() const { return FCaption; }
  void SetCaption(const UnicodeString& V) { FCaption = V; }
  TAlign Side() const { return FSide; }
  void SetSide(TAlign V) { FSide = V; }

 private:
  bool FFlag = false;
  Integer FSize = 0;
  double FRatio = 0;
  UnicodeString FCaption;
  TAlign FSide = alNone;
};

class TQZTProbeSet : public TQZTElemSet {
  KESTRANE_CLASS(TQZTProbeSet, TQZTElemSet)

 public:
  TQZTProbeSet() = default;
  TQZTProbeElem* Probe() const { return FProbe; }
  void SetProbe(TQZTProbeElem* V) { FProbe = V; }

 private:
  TQZTProbeElem* FProbe = nullptr;
};

class TQZTUndefinedSet : public TQZTElemSet {
  KESTRANE_CLASS(TQZTUndefinedSet, TQZTElemSet)

 public:
  TQZTUndefinedSet() = default;
};

// A style source over bytes in memory; counts loads and can be told to fail.
class TMemSource : public TQZTStyleSource {
  KESTRANE_CLASS(TMemSource, TQZTStyleSource)

 public:
  TMemSource(std::string AXml, std::vector<Byte> ABmp) : Xml(std::move(AXml)), Bmp(std::move(ABmp)) {}
  void Load(const TQZTStylePartProc& AProc) override {
    ++Loads;
    if (FailLoads > 0) {
      --FailLoads;
      throw EStreamError(u"unreadable");
    }
    TMemoryStream x, b;
    x.Write(Xml.data(), Integer(Xml.size()));
    x.SetPosition(0);
    AProc(0, &x);
    b.Write(Bmp.data(), Integer(Bmp.size()));
    b.SetPosition(0);
    AProc(1, &b);
  }
  void Save(const TQZTStylePartProc& AProc) override {
    if (FailSave) throw EStreamError(u"disk full");
    TMemoryStream x, b;
    AProc(0, &x);
    AProc(1, &b);
    SavedXml.assign(static_cast<const char*>(x.Memory()), size_t(x.Size()));
  }
  std::string Xml;
  std::vector<Byte> Bmp;
  std::string SavedXml;
  Integer Loads = 0;
  Integer FailLoads = 0;
  bool FailSave = false;
};

// A 32-bit sheet of W x H straight-alpha pixels (0xAARRGGBB), from a function of x and y.
inline TBitmap* MakeSheet(Integer W, Integer H, const std::function<Cardinal(Integer, Integer)>& APixel) {
  auto* bmp = new TBitmap(W, H, pf32bit);
  for (Integer y = 0; y < H; ++y) {
    auto* row = static_cast<Cardinal*>(bmp->ScanLine(y));
    for (Integer x = 0; x < W; ++x) row[x] = APixel(x, y);
  }
  return bmp;
}

inline std::vector<Byte> BmpBytes(TBitmap* ABmp) {
  TMemoryStream s;
  ABmp->SaveToStream(&s);
  auto* p = static_cast<const Byte*>(s.Memory());
  return std::vector<Byte>(p, p + s.Size());
}

// The byte code a colour text compiles to; empty for a plain colour.
inline std::vector<Byte> Code(const UnicodeString& S) {
  TQZTColorVal v = TQZTColor::Parse(S);
  if (!v.Complex) return {};
  return static_cast<TQZTColor*>(v.Complex.get())->ByteCode();
}

}  // namespace kestrane::styletest

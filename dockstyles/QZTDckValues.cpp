#include "dockstyles/QZTDckValues.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "core/QZTStrings.h"
#include "core/QZTUnicode.h"
#include "platform/gfx/Gdi.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "xml/QZTXmlView.h"

namespace kestrane {

void TQZTStyleObject::EnumProps(TClass AClass, const TQZTEnumPropProc& AProc) {
  for (PPropInfo p : GetPropList(AClass)) AProc(p);
}

// --- Margins ---------------------------------------------------------------------

namespace {
void NoInversion(TRect& R) {
  if (R.Right < R.Left) R.Right = R.Left;
  if (R.Bottom < R.Top) R.Bottom = R.Top;
}
Integer AtLeast0(Integer V) { return V < 0 ? 0 : V; }
}  // namespace

// Margin arithmetic saturates: margins come from files and may be extreme.
namespace {
Integer Add(Integer A, Integer B) { return TQZTRegion::Sat(Int64(A) + B); }
Integer Sub(Integer A, Integer B) { return TQZTRegion::Sat(Int64(A) - B); }
}  // namespace

void TQZTMargins::AdjustRect(const TRect& ARect, TRect& AResult) const {
  AResult = TRect(Add(ARect.Left, FLeft), Add(ARect.Top, FTop), Sub(ARect.Right, FRight), Sub(ARect.Bottom, FBottom));
  NoInversion(AResult);
}

void TQZTMargins::UnadjustRect(const TRect& ARect, TRect& AResult) const {
  AResult = TRect(Sub(ARect.Left, FLeft), Sub(ARect.Top, FTop), Add(ARect.Right, FRight), Add(ARect.Bottom, FBottom));
  NoInversion(AResult);
}

TSize TQZTMargins::AdjustSize(Integer AWidth, Integer AHeight) const {
  return TSize(AtLeast0(TQZTRegion::Sat(Int64(AWidth) - FLeft - FRight)),
               AtLeast0(TQZTRegion::Sat(Int64(AHeight) - FTop - FBottom)));
}
TSize TQZTMargins::AdjustSize(const TRect& ARect) const {
  return AdjustSize(TQZTRegion::Sat(Int64(ARect.Right) - ARect.Left), TQZTRegion::Sat(Int64(ARect.Bottom) - ARect.Top));
}
TSize TQZTMargins::AdjustSize(const TSize& ASize) const { return AdjustSize(ASize.cx, ASize.cy); }

TSize TQZTMargins::UnadjustSize(Integer AWidth, Integer AHeight) const {
  return TSize(AtLeast0(TQZTRegion::Sat(Int64(AWidth) + FLeft + FRight)),
               AtLeast0(TQZTRegion::Sat(Int64(AHeight) + FTop + FBottom)));
}
TSize TQZTMargins::UnadjustSize(const TRect& ARect) const {
  return UnadjustSize(TQZTRegion::Sat(Int64(ARect.Right) - ARect.Left),
                      TQZTRegion::Sat(Int64(ARect.Bottom) - ARect.Top));
}
TSize TQZTMargins::UnadjustSize(const TSize& ASize) const { return UnadjustSize(ASize.cx, ASize.cy); }

bool TQZTMargins::IsEqualTo(const TQZTMargins* AOther) const {
  return AOther && FLeft == AOther->FLeft && FTop == AOther->FTop && FRight == AOther->FRight &&
         FBottom == AOther->FBottom;
}

bool TQZTMargins::WriteValue(TQZTValue& AValue) {
  if (FTop == FLeft && FRight == FLeft && FBottom == FLeft)
    AValue.Text = IntToStr(FLeft);
  else
    AValue.Text = Format(u"%d,%d,%d,%d", {FLeft, FTop, FRight, FBottom});
  return false;
}

bool TQZTValueObject::ReadText(std::u16string_view AText) {
  TQZTValue value;
  value.Text = UnicodeString(AText);
  return ReadValue(vtString, value);
}

bool TQZTMargins::ReadValue(TQZTValType AType, const TQZTValue& AValue) {
  return AType == vtString && ReadText(AValue.Text);
}

namespace {

// TXmlUtils::ParseInts(AText, 4, AOut) for the plain form of margins and
// regions ("3", "80,16,88,24"; see ParsePlainInts), read straight into AOut;
// anything else goes the general way.
Integer ParseUpTo4Ints(std::u16string_view AText, Integer* AOut) {
  const char16_t* p = AText.data();
  const char16_t* const end = p + AText.size();
  Integer count = 0;
  while (count < 4) {
    const bool negative = p != end && *p == u'-';
    p += negative;
    const char16_t* const start = p;
    const char16_t* const stop = end - p > 9 ? p + 9 : end;
    Integer v = 0;
    for (unsigned d; p != stop && (d = unsigned(*p) - u'0') <= 9; ++p) v = v * 10 + Integer(d);
    if (p == start) break;
    AOut[count++] = negative ? -v : v;
    if (p == end) return count;
    if (*p != u',' || p + 1 == end) break;
    ++p;
  }
  return TXmlUtils::ParseInts(AText, 4, AOut);
}

}  // namespace

bool TQZTMargins::ReadText(std::u16string_view AText) {
  Integer v[4];
  switch (ParseUpTo4Ints(AText, v)) {
    case 1:
      SetAll(v[0], v[0], v[0], v[0]);
      break;
    case 4:
      SetAll(v[0], v[1], v[2], v[3]);
      break;
    default:
      throw EQZTDockStyles(u"Invalid value");
  }
  return true;
}

// --- Region ------------------------------------------------------------------------

bool QZTPictureFits(Int64 AWidth, Int64 AHeight) {
  if (AWidth > MaxSurfaceSide || -AWidth > MaxSurfaceSide || AHeight > MaxSurfaceSide || -AHeight > MaxSurfaceSide)
    return false;
  return AWidth <= 0 || AHeight <= 0 || AWidth * AHeight <= QZTMaxPicturePixels;
}

bool TQZTRegion::IsEmpty() const { return FRect.Right <= FRect.Left || FRect.Bottom <= FRect.Top; }

Integer TQZTRegion::Get(Integer AIndex) const {
  switch (AIndex) {
    case 0:
      return FRect.Left;
    case 1:
      return FRect.Top;
    case 2:
      return FRect.Right;
    case 3:
      return FRect.Bottom;
    case 4:
      return Width();
    case 5:
      return Height();
    default:
      KESTRANE_ASSERT(false);
  }
}

void TQZTRegion::Set(Integer AIndex, Integer AValue) {
  switch (AIndex) {
    case 0:
      FRect.Left = AValue;
      break;
    case 1:
      FRect.Top = AValue;
      break;
    case 2:
      FRect.Right = AValue;
      break;
    case 3:
      FRect.Bottom = AValue;
      break;
    default:
      KESTRANE_ASSERT(false);
  }
}

bool TQZTRegion::WriteValue(TQZTValue& AValue) {
  AValue.Text = Format(u"%d,%d,%d,%d", {FRect.Left, FRect.Top, FRect.Right, FRect.Bottom});
  return false;
}

bool TQZTRegion::ReadValue(TQZTValType AType, const TQZTValue& AValue) {
  return AType == vtString && ReadText(AValue.Text);
}

bool TQZTRegion::ReadText(std::u16string_view AText) {
  Integer v[4];
  if (ParseUpTo4Ints(AText, v) != 4 || !QZTPictureFits(Int64(v[2]) - v[0], Int64(v[3]) - v[1]))
    throw EQZTDockStyles(u"Invalid value");
  FRect = TRect(v[0], v[1], v[2], v[3]);
  return true;
}

// --- Property reader and writer ---------------------------------------------------------

namespace {

bool IsColorType(PTypeInfo AType) { return AType && (AType == TypeInfoTColor() || AType->Name == u"TColor"); }

bool IsStringKind(TTypeKind K) {
  return K == tkString || K == tkLString || K == tkWString || K == tkUString || K == tkChar || K == tkWChar;
}

}  // namespace

namespace {

// The plain form that style descriptions use ("3", "80,16,88,24", "-1"):
// items of an optional minus and one to nine decimal digits, split by bare
// commas. Read in one pass, giving what the general reading gives; false,
// with ABuff untouched, for anything else.
bool ParsePlainInts(std::u16string_view AText, Integer ABuffSize, Integer* ABuff, Integer& ACount) {
  constexpr Integer kRoom = 16;
  Integer got[kRoom];
  const Integer room = std::min(ABuffSize, kRoom);
  const char16_t* p = AText.data();
  const char16_t* const end = p + AText.size();
  Integer count = 0;
  while (true) {
    if (count >= room) return false;
    bool negative = false;
    if (p != end && *p == u'-') {
      negative = true;
      ++p;
    }
    const char16_t* const start = p;
    const char16_t* const stop = end - p > 9 ? p + 9 : end;
    Integer v = 0;
    for (unsigned d; p != stop && (d = unsigned(*p) - u'0') <= 9; ++p) v = v * 10 + Integer(d);
    if (p == start) return false;
    got[count++] = negative ? -v : v;
    if (p == end) break;
    if (*p != u',' || p + 1 == end) return false;
    ++p;
  }
  std::copy(got, got + count, ABuff);
  ACount = count;
  return true;
}

}  // namespace

Integer TXmlUtils::ParseInts(std::u16string_view AText, Integer ABuffSize, Integer* ABuff) {
  Integer plain;
  if (ParsePlainInts(AText, ABuffSize, ABuff, plain)) return plain;
  // The items a comma-delimited string list (not strict, quote '"') would
  // split AText into, without making the list: unquoted ones are read in
  // place (they hold no blank, so trimming leaves them as they are).
  constexpr Integer kRoom = 16;
  if (ABuffSize > kRoom) {
    TStringList list;
    list.SetDelimiter(u',');
    list.SetStrictDelimiter(false);
    list.SetDelimitedText(AText);
    Integer n = list.Count();
    if (n == 0 || n > ABuffSize) return 0;
    for (Integer i = 0; i < n; ++i) ABuff[i] = StrToInt(Trim(list[i]));
    return n;
  }
  struct TItem {
    std::u16string_view Text;
    Integer Quoted = -1;  // else the index of its text in quoted
  };
  TItem items[kRoom];
  std::vector<UnicodeString> quoted;
  Integer count = 0;
  std::u16string_view text = AText;
  text = text.substr(0, text.find(u'\0'));  // a NUL ends the text
  const size_t n = text.size();
  auto blank = [&](size_t at) { return at < n && text[at] >= 1 && text[at] <= u' '; };
  size_t p = 0;
  while (blank(p)) ++p;
  while (p < n) {
    if (count >= ABuffSize) return 0;  // one more item than room
    TItem& item = items[count++];
    if (text[p] == u'"') {
      UnicodeString s;
      ++p;
      while (p < n) {
        if (text[p] == u'"') {
          if (p + 1 < n && text[p + 1] == u'"') {
            s += u'"';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        s += text[p++];
      }
      item.Quoted = Integer(quoted.size());
      quoted.push_back(std::move(s));
    } else {
      size_t start = p;
      while (p < n && text[p] > u' ' && text[p] != u',') ++p;
      item.Text = text.substr(start, p - start);
    }
    while (blank(p)) ++p;
    if (p < n && text[p] == u',') {
      if (p + 1 == n) {
        if (count >= ABuffSize) return 0;
        items[count++] = TItem();
      }
      do {
        ++p;
      } while (blank(p));
    }
  }
  for (Integer i = 0; i < count; ++i) {
    const TItem& item = items[i];
    ABuff[i] = item.Quoted < 0 ? StrToInt(item.Text) : StrToInt(Trim(quoted[size_t(item.Quoted)]));
  }
  return count;
}

UnicodeString TXmlUtils::ValToStr(TQZTValType AType, const TQZTValue& AValue) {
  if (AType == vtString) return AValue.Text;
  IPtr<IQZTXmlElement> node = AValue.Node ? AValue.Node() : nullptr;
  return node ? node->Text() : UnicodeString();
}

void TXmlUtils::WriteProps(TObject* AInstance, const IPtr<IQZTXmlElement>& ANode) {
  TQZTStyleObject::EnumProps(AInstance->ClassType(), [&](PPropInfo P) {
    PTypeInfo type = P->PropType;
    UnicodeString text;
    switch (P->Kind()) {
      case tkInteger: {
        auto v = static_cast<Integer>(GetOrdProp(AInstance, P));
        TIntToIdent toIdent = FindIntToIdent(type);
        if (!(toIdent && toIdent(v, text))) {
          if (IsColorType(type))
            text = u"$" + IntToHex(v, 8);
          else
            text = IntToStr(v);
        }
        break;
      }
      case tkEnumeration:
        text = GetEnumName(type, static_cast<Integer>(GetOrdProp(AInstance, P)));
        break;
      case tkFloat:
        // The style file is locale-neutral: "." always.
        text = FloatToStr(GetFloatProp(AInstance, P), TFormatSettings::Invariant());
        break;
      case tkInt64:
        text = IntToStr(GetOrdProp(AInstance, P));
        break;
      case tkClass: {
        if (!type->ClassType || !type->ClassType->InheritsFrom(TQZTValueObject::StaticClass()))
          throw EQZTDockStyles(
              Format(u"%s.%s: Unsupported object property type %s", {AInstance->ClassName(), P->Name, type->Name}));
        auto* obj = static_cast<TQZTValueObject*>(GetObjectProp(AInstance, P));
        if (!obj) return;
        TQZTValue value;
        UnicodeString name = P->Name;
        value.Node = [ANode, name]() { return ANode->AppendElement(name); };
        if (obj->WriteValue(value)) return;
        text = value.Text;
        break;
      }
      default:
        if (IsStringKind(P->Kind())) {
          text = GetStrProp(AInstance, P);
          break;
        }
        throw EQZTDockStyles(Format(u"%s.%s: Property type is not supported.", {AInstance->ClassName(), P->Name}));
    }
    ANode->SetAttr(P->Name, text);
  });
}

namespace {

// QZTSameText compares the upper-case forms of its operands up to the first
// NUL; that prefix is the comparison form (the key) of a name.
UnicodeString NameKey(std::u16string_view AName) {
  UnicodeString key = QZTWideUpperCase(AName);
  size_t nul = key.find(u'\0');
  if (nul != UnicodeString::npos) key.resize(nul);
  return key;
}

// Spellings remembered at most, per table: descriptions come from outside,
// and a hostile one must not make the process keep every name it holds.
constexpr size_t kMaxSpellings = 4096;

std::mutex gNamesLock;

// The keys of spellings met so far (guarded by gNamesLock).
std::unordered_map<UnicodeString, UnicodeString>& KeyCache() {
  static auto* cache = new std::unordered_map<UnicodeString, UnicodeString>;  // lives as long as the process
  return *cache;
}

// The key of AName, remembered; under gNamesLock. Past the limit the key is
// made in AScratch instead.
const UnicodeString& CachedKey(const UnicodeString& AName, UnicodeString& AScratch) {
  auto& cache = KeyCache();
  auto it = cache.find(AName);
  if (it != cache.end()) return it->second;
  if (cache.size() >= kMaxSpellings) return AScratch = NameKey(AName);
  return cache.emplace(AName, NameKey(AName)).first->second;
}

// A class's published properties and an index of them by name, made once per
// class: looking a name up costs a hash, not a case-folded comparison with
// every property. The first property in list order wins, as with a walk of
// the list.
struct TPropIndex {
  Cardinal Version = 0;
  std::vector<PPropInfo> List;
  std::unordered_map<UnicodeString, PPropInfo> ByKey;
  std::unordered_map<UnicodeString, PPropInfo> BySpelling;  // spellings met, resolved
};

std::unordered_map<TClass, std::unique_ptr<TPropIndex>>& PropIndexes() {
  static auto* indexes = new std::unordered_map<TClass, std::unique_ptr<TPropIndex>>;  // as KeyCache
  return *indexes;
}

// The index of AClass; under gNamesLock. Made again after a registration
// added properties anywhere.
TPropIndex& PropIndexOf(TClass AClass) {
  std::unique_ptr<TPropIndex>& slot = PropIndexes()[AClass];
  const Cardinal version = PropRegistryVersion();
  if (!slot || slot->Version != version) {
    auto index = std::make_unique<TPropIndex>();
    index->Version = version;
    index->List = GetPropList(AClass);
    for (PPropInfo p : index->List) index->ByKey.emplace(NameKey(p->Name), p);
    slot = std::move(index);
  }
  return *slot;
}

// The property of AIndex that AName names, ignoring case; nullptr if none.
PPropInfo FindProp(TPropIndex& AIndex, const UnicodeString& AName) {
  auto spelled = AIndex.BySpelling.find(AName);
  if (spelled != AIndex.BySpelling.end()) return spelled->second;
  UnicodeString scratch;
  auto it = AIndex.ByKey.find(CachedKey(AName, scratch));
  PPropInfo p = it == AIndex.ByKey.end() ? nullptr : it->second;
  if (p && AIndex.BySpelling.size() < kMaxSpellings) AIndex.BySpelling.emplace(AName, p);
  return p;
}

// A value being read: attribute text in place (vtString), or a child node.
struct TReadValue {
  TQZTValType Type;
  std::u16string_view Text;         // vtString
  const TQZTValue* Node = nullptr;  // vtNode
};

// The text of AValue: attribute text as it stands, without a copy.
std::u16string_view TextOf(const TReadValue& AValue, UnicodeString& AScratch) {
  if (AValue.Type == vtString) return AValue.Text;
  AScratch = TXmlUtils::ValToStr(vtNode, *AValue.Node);
  return AScratch;
}

// AValue for an integer property of AType: a value the type cannot hold
// would be cut silently, so it is refused.
Integer InTypeRange(PTypeInfo AType, Integer AValue) {
  if (AType->MinValue < AType->MaxValue && (AValue < AType->MinValue || AValue > AType->MaxValue))
    throw EQZTDockStyles(u"Invalid value");
  return AValue;
}

// An enumeration value by its name, or by its ordinal.
Integer EnumText(PTypeInfo AType, std::u16string_view AText) {
  const Integer v = GetEnumValue(AType, AText);
  return v >= 0 ? v : StrToInt(AText);
}

// Reads AValue into AProp, the property named by ANameOf() (nullptr: none is).
template <class FName>
void ReadProp(TObject* AInstance, PPropInfo AProp, const FName& ANameOf, const TReadValue& AValue) {
  try {
    PPropInfo p = AProp;
    if (!p) throw EQZTDockStyles(u"Property not found.");
    PTypeInfo type = p->PropType;
    UnicodeString scratch;
    switch (p->Kind()) {
      case tkInteger: {
        const std::u16string_view text = TextOf(AValue, scratch);
        Integer v;
        if (IsColorType(type)) {
          TColor c;
          TQZTColorPropScope scope(TQZTColor::ParseText(text), c);
          SetOrdProp(AInstance, p, c);
          break;
        }
        TIdentToInt toInt = FindIdentToInt(type);
        if (!(toInt && toInt(UnicodeString(text), v))) v = StrToInt(text);
        SetOrdProp(AInstance, p, InTypeRange(type, v));
        break;
      }
      case tkInt64:
        SetOrdProp(AInstance, p, StrToInt64(TextOf(AValue, scratch)));
        break;
      case tkFloat:
        SetFloatProp(AInstance, p, StrToFloat(TextOf(AValue, scratch), TFormatSettings::Invariant()));
        break;
      case tkEnumeration:
        SetOrdProp(AInstance, p, EnumText(type, TextOf(AValue, scratch)));
        break;
      case tkClass: {
        if (!type->ClassType || !type->ClassType->InheritsFrom(TQZTValueObject::StaticClass()))
          throw EQZTDockStyles(
              Format(u"%s.%s: Unsupported object property type %s", {AInstance->ClassName(), p->Name, type->Name}));
        auto* obj = static_cast<TQZTValueObject*>(GetObjectProp(AInstance, p));
        const bool read =
            obj && (AValue.Type == vtString ? obj->ReadText(AValue.Text) : obj->ReadValue(vtNode, *AValue.Node));
        if (!read) throw EQZTDockStyles(u"Invalid value");
        break;
      }
      default:
        if (IsStringKind(p->Kind())) {
          SetStrProp(AInstance, p, UnicodeString(TextOf(AValue, scratch)));
          break;
        }
        throw EQZTDockStyles(Format(u"%s.%s: Property type is not supported.", {AInstance->ClassName(), p->Name}));
    }
  } catch (const Exception& e) {
    throw EQZTDockStyles(Format(u"%s.%s: %s", {AInstance->ClassName(), ANameOf(), e.Message()}));
  }
}

struct TNameEntry;

// How a view reader puts a value into a property: the common kinds directly,
// anything else (and every fault) through ReadProp.
enum TReadHow : uint8_t { rhUnresolved, rhGeneric, rhColor, rhColorSlot, rhInteger, rhEnum, rhObject };

// What one name ID of a table means to one class.
struct TSlot {
  TNameEntry* Entry = nullptr;
  PPropInfo Prop = nullptr;
  // rhColorSlot: where the property keeps its value (the property's tag),
  // so a read does not go through the property record.
  TQZTColorVal& (*ColorOf)(TObject* AObject) = nullptr;
  TReadHow How = rhUnresolved;
};

// The names of the descriptions read on this thread: each spelling's key,
// and the property it names in each class, worked out once, and found for a
// node by the name's ID in its document's name table, so a node costs no
// string and no hash. Each thread holds the last table it read from (so its
// IDs keep naming what they name; a table only ever adds names); another
// table starts its IDs afresh but keeps what was learnt of the spellings.
struct TNameEntry {
  UnicodeString Key;
  // Its place in every class's slots while it is one of the memo's known
  // spellings; -1 for a spelling past the limit (never given a slot).
  Integer Index = -1;
  std::u16string_view Spelling;  // the memo's key, while Index >= 0
  std::vector<std::pair<TClass, PPropInfo>> Props;
  // Whether the name is the skipped one, as of skipped name SkipGen - 1 (0: not known).
  Cardinal SkipGen = 0;
  bool Skipped = false;
};

struct TNameMemo {
  using TEntry = TNameEntry;
  // Spellings are looked up as they stand in the table, without a copy.
  struct TSpellingHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view AName) const { return std::hash<std::u16string_view>()(AName); }
  };
  IPtr<IQZTXmlNameTable> Table;
  Cardinal Version = 0;
  std::vector<TEntry*> ById;  // of Table
  // ById of the table before, known spellings only: a description loaded
  // again names the same names with the same IDs, which a comparison of the
  // spelling confirms more cheaply than a lookup finds.
  std::vector<TEntry*> PrevById;
  // By spelling, kMaxSpellings at most.
  std::unordered_map<UnicodeString, std::unique_ptr<TEntry>, TSpellingHash, std::equal_to<>> Known;
  std::vector<std::unique_ptr<TEntry>> Extra;  // of Table, once Known is full
  UnicodeString SkipName, SkipKey;             // the last name asked to be skipped
  Cardinal SkipGen = 0;                        // counts changes of SkipName
  // What each known spelling means to a class, by the spelling's Index, for
  // reading views: worked out the first time the class meets the spelling,
  // and kept as long as the spellings are.
  std::unordered_map<TClass, std::vector<TSlot>> Slots;
  // The last classes' entries of Slots, by the class's address (a reader
  // asks for one at every node): map entries stay where they are until
  // Slots is cleared.
  struct TRecentSlots {
    TClass Class = nullptr;
    std::vector<TSlot>* Slots = nullptr;
  };
  std::array<TRecentSlots, 32> Recent{};
  std::vector<TSlot>& SlotsOf(TClass AClass) {
    TRecentSlots& r = Recent[(reinterpret_cast<uintptr_t>(AClass) >> 4) % Recent.size()];
    if (r.Class != AClass) {
      r.Slots = &Slots[AClass];
      r.Class = AClass;
    }
    return *r.Slots;
  }
  // Counts the times Table, ById or Slots changed: a reader holding one of
  // them across a nested read looks it up again when this moved.
  Cardinal Epoch = 0;
};

thread_local TNameMemo tMemo;

// The memo of ATable's names (nullptr: a node without a table).
TNameMemo* MemoFor(IQZTXmlNameTable* ATable) {
  if (!ATable) return nullptr;
  TNameMemo& memo = tMemo;
  const Cardinal version = PropRegistryVersion();
  if (memo.Version != version) {
    memo.Slots.clear();
    memo.Recent.fill({});
    memo.ById.clear();
    memo.PrevById.clear();
    memo.Known.clear();
    memo.Table = nullptr;
    memo.Version = version;
  }
  if (memo.Table.get() != ATable) {
    memo.Table = ATable;
    for (TNameEntry*& e : memo.ById)
      if (e && e->Index < 0) e = nullptr;  // goes with Extra
    memo.PrevById.swap(memo.ById);
    memo.ById.clear();
    memo.Extra.clear();
    ++memo.Epoch;
  }
  return &memo;
}

// The entry of name AId of the memo's table, made or found by its spelling.
TNameMemo::TEntry& NewEntryOf(TNameMemo& AMemo, Integer AId) {
  if (size_t(AId) >= AMemo.ById.size()) AMemo.ById.resize(size_t(AId) + 1);
  TNameMemo::TEntry*& e = AMemo.ById[size_t(AId)];
  if (!e) {
    std::u16string_view name;
    UnicodeString owned;
    if (!AMemo.Table->NameText(AId, name)) {
      owned = AMemo.Table->GetName(AId);
      name = owned;
    }
    TNameMemo::TEntry* prev = size_t(AId) < AMemo.PrevById.size() ? AMemo.PrevById[size_t(AId)] : nullptr;
    if (prev && QZTSameChars(prev->Spelling, name)) {
      e = prev;
      return *e;
    }
    auto it = AMemo.Known.find(name);
    if (it != AMemo.Known.end()) {
      e = it->second.get();
    } else {
      auto made = std::make_unique<TNameMemo::TEntry>();
      made->Key = NameKey(name);
      e = made.get();
      if (AMemo.Known.size() < kMaxSpellings) {
        made->Index = Integer(AMemo.Known.size());
        e->Spelling = AMemo.Known.emplace(UnicodeString(name), std::move(made)).first->first;
      } else {
        AMemo.Extra.push_back(std::move(made));
      }
    }
  }
  return *e;
}

// The entry of name AId of the memo's table.
inline TNameMemo::TEntry& EntryOf(TNameMemo& AMemo, Integer AId) {
  if (size_t(AId) < AMemo.ById.size())
    if (TNameMemo::TEntry* e = AMemo.ById[size_t(AId)]) return *e;
  return NewEntryOf(AMemo, AId);
}

// The property of AClass that the entry's name names; nullptr if none.
PPropInfo PropOf(TNameMemo::TEntry& AEntry, TClass AClass) {
  for (const auto& [cls, prop] : AEntry.Props)
    if (cls == AClass) return prop;
  PPropInfo p;
  {
    std::lock_guard<std::mutex> lock(gNamesLock);
    TPropIndex& index = PropIndexOf(AClass);
    auto it = index.ByKey.find(AEntry.Key);
    p = it == index.ByKey.end() ? nullptr : it->second;
  }
  AEntry.Props.emplace_back(AClass, p);
  return p;
}

// Whether a name is the one a read skips (ignoring case), by its memo entry.
// The memo's skipped name is checked against the read's once, and again only
// after a nested read changed it.
class TSkipCheck {
 public:
  explicit TSkipCheck(const UnicodeString* ASkip) : FSkip(ASkip) {}
  bool operator()(TNameMemo& AMemo, TNameEntry& AEntry) {
    if (!FSkip) return false;
    if (!FChecked || AMemo.SkipGen != FGen) {
      if (!QZTSameChars(AMemo.SkipName, *FSkip)) {
        AMemo.SkipName = *FSkip;
        AMemo.SkipKey = NameKey(*FSkip);
        ++AMemo.SkipGen;
      }
      FChecked = true;
      FGen = AMemo.SkipGen;
    }
    if (AEntry.SkipGen != AMemo.SkipGen + 1) {
      AEntry.Skipped = AEntry.Key == AMemo.SkipKey;
      AEntry.SkipGen = AMemo.SkipGen + 1;
    }
    return AEntry.Skipped;
  }

 private:
  const UnicodeString* FSkip;
  bool FChecked = false;
  Cardinal FGen = 0;
};

// How AProp takes a value on the view path.
TReadHow HowOf(PPropInfo AProp) {
  if (!AProp) return rhGeneric;
  const PTypeInfo type = AProp->PropType;
  // What SetOrdProp would refuse goes the general way, which reports it.
  const bool settable = AProp->GetOrd && AProp->SetOrd && AProp->Writable;
  switch (AProp->Kind()) {
    case tkInteger:
      if (!settable) return rhGeneric;
      // A colour whose property says where it keeps the value is put there.
      if (IsColorType(type)) return AProp->Tag ? rhColorSlot : rhColor;
      return FindIdentToInt(type) ? rhGeneric : rhInteger;
    case tkEnumeration:
      return settable ? rhEnum : rhGeneric;
    case tkClass:
      return type->ClassType && type->ClassType->InheritsFrom(TQZTValueObject::StaticClass()) && AProp->GetObj
                 ? rhObject
                 : rhGeneric;
    default:
      return rhGeneric;
  }
}

// The slots of one class for a view reader of ANames's nodes, looked up
// again only after a nested read moved the memo.
class TSlotTable {
 public:
  TSlotTable(TQZTXmlNameTable* ANames, TClass AClass) : FNames(ANames), FClass(AClass) { Refresh(); }

  // The slot of name AId, resolved. It stays as it is until the next read
  // of a value (which may read other nodes in turn).
  const TSlot& Get(Integer AId) {
    if (FMemo->Epoch != FEpoch) Refresh();
    if (size_t(AId) < FMemo->ById.size())
      if (const TNameEntry* e = FMemo->ById[size_t(AId)]; e && e->Index >= 0 && size_t(e->Index) < FSlots->size())
        if (const TSlot& s = (*FSlots)[size_t(e->Index)]; s.How != rhUnresolved) return s;
    return Resolve(AId);
  }
  TNameMemo& Memo() const { return *FMemo; }

 private:
  void Refresh() {
    FMemo = MemoFor(FNames);
    FSlots = &FMemo->SlotsOf(FClass);
    // One list for the table's names, not one per size it passes.
    if (FMemo->ById.size() < size_t(FNames->Count())) FMemo->ById.resize(size_t(FNames->Count()));
    FEpoch = FMemo->Epoch;
  }
  // The first read of a name by the class: kept out of line, so that Get's
  // common path stays small enough to be inlined where it is called.
  [[gnu::noinline]] const TSlot& Resolve(Integer AId) {
    TNameEntry& e = EntryOf(*FMemo, AId);
    if (e.Index < 0) {  // a spelling past the limit: resolved each time
      Settle(FLoose, e);
      return FLoose;
    }
    if (size_t(e.Index) >= FSlots->size()) FSlots->resize(std::max(FMemo->Known.size(), size_t(e.Index) + 1));
    TSlot& s = (*FSlots)[size_t(e.Index)];
    if (s.How == rhUnresolved) Settle(s, e);
    return s;
  }
  void Settle(TSlot& AS, TNameEntry& AEntry) {
    AS.Entry = &AEntry;
    AS.Prop = PropOf(AEntry, FClass);
    AS.How = HowOf(AS.Prop);
    AS.ColorOf = AS.How == rhColorSlot ? static_cast<const TQZTColorSlot*>(AS.Prop->Tag)->Of : nullptr;
  }

  TQZTXmlNameTable* FNames;
  TClass FClass;
  TNameMemo* FMemo = nullptr;
  std::vector<TSlot>* FSlots = nullptr;
  Cardinal FEpoch = 0;
  TSlot FLoose;
};

// Reads attribute text AText (ANode nullptr) or child element *ANode into
// the property of AInstance that AS stands for, named by ANameOf().
template <class FName>
void ReadSlot(TObject* AInstance, const TSlot& AS, std::u16string_view AText, const TQZTXmlElemView* ANode,
              const FName& ANameOf) {
  if (AS.How == rhGeneric || (ANode && AS.How != rhObject)) {
    if (!ANode) return ReadProp(AInstance, AS.Prop, ANameOf, TReadValue{vtString, AText, nullptr});
    IPtr<IQZTXmlElement> element(ANode->Element());
    TQZTValue v;
    v.Node = [&element]() { return element; };
    return ReadProp(AInstance, AS.Prop, ANameOf, TReadValue{vtNode, {}, &v});
  }
  try {
    const PPropInfo p = AS.Prop;
    switch (AS.How) {
      case rhColor: {
        TColor c;
        TQZTColorPropScope scope(TQZTColor::ParseText(AText), c);
        p->SetOrd(AInstance, c);
        break;
      }
      case rhColorSlot:
        AS.ColorOf(AInstance) = TQZTColor::ParseText(AText);
        break;
      case rhInteger:
        p->SetOrd(AInstance, InTypeRange(p->PropType, StrToInt(AText)));
        break;
      case rhEnum:
        p->SetOrd(AInstance, EnumText(p->PropType, AText));
        break;
      case rhObject: {
        auto* obj = static_cast<TQZTValueObject*>(p->GetObj(AInstance));
        const bool read = obj && (ANode ? obj->ReadNode(*ANode) : obj->ReadText(AText));
        if (!read) throw EQZTDockStyles(u"Invalid value");
        break;
      }
      default:
        KESTRANE_ASSERT(false);
    }
  } catch (const Exception& e) {
    throw EQZTDockStyles(Format(u"%s.%s: %s", {AInstance->ClassName(), ANameOf(), e.Message()}));
  }
}

// ReadNodeProps without a filter, for one of the library's elements: the
// same reading, walked through the node classes, with each name resolved
// once per class and table.
void ReadViewNodeProps(TObject* AInstance, const TQZTXmlElemView& ANode, const UnicodeString* ASkip) {
  TQZTXmlNameTable* const names = ANode.Names();
  TSlotTable slots(names, AInstance->ClassType());
  TSkipCheck memoSkips(ASkip);
  const Integer n = ANode.AttrCount();
  for (Integer i = 0; i < n; ++i) {
    const Integer id = ANode.AttrNameID(i);
    const TSlot s = slots.Get(id);
    if (memoSkips(slots.Memo(), *s.Entry)) continue;
    // The text in place where the node holds it as text.
    std::u16string_view text;
    UnicodeString owned;
    if (!ANode.AttrText(i, text)) {
      owned = ANode.AttrValue(i);
      text = owned;
    }
    ReadSlot(AInstance, s, text, nullptr, [names, id] { return UnicodeString(names->NameOf(id)); });
  }
  // Only element children name properties; comments and the like are skipped.
  const Integer count = ANode.ChildCount();
  for (Integer i = 0; i < count; ++i) {
    const TQZTXmlElemView child = ANode.Child(i);
    if (!child) continue;
    const Integer id = child.NameID();
    const TSlot s = slots.Get(id);
    if (memoSkips(slots.Memo(), *s.Entry)) continue;
    ReadSlot(AInstance, s, {}, &child, [names, id] { return UnicodeString(names->NameOf(id)); });
  }
}

// Reads the attributes and element children of ANode into AInstance's
// properties of those names, but for those AFilter takes out or that
// ASkip (when given) names.
void ReadNodeProps(TObject* AInstance, const IPtr<IQZTXmlElement>& ANode, const TXmlUtils::TFilterProc& AFilter,
                   const UnicodeString* ASkip) {
  if (!AFilter) {
    const TQZTXmlElemView view = TQZTXmlElemView::Of(ANode.get());
    if (view && view.Names()) return ReadViewNodeProps(AInstance, view, ASkip);
  }
  // A value read below may read another node in turn, and that may be of
  // another table or skip another name: the memo is asked again each time.
  const IPtr<IQZTXmlNameTable> table = ANode->NameTable();
  TSkipCheck memoSkips(ASkip);
  const TClass cls = AInstance->ClassType();
  // The property a name names: by the memo where the name has an ID there,
  // else by its text. Each lookup under the lock, the reading outside it: a
  // value may read properties of another object in turn.
  auto byText = [cls](const UnicodeString& AName) {
    std::lock_guard<std::mutex> lock(gNamesLock);
    return FindProp(PropIndexOf(cls), AName);
  };
  auto skipText = [&](const UnicodeString& AName) {
    return (AFilter && AFilter(AName)) || (ASkip && QZTDckSameName(AName, *ASkip));
  };
  Integer n = ANode->AttrCount();
  for (Integer i = 0; i < n; ++i) {
    auto nameOf = [&ANode, i] { return ANode->AttrNames(i); };
    TNameMemo* memo = AFilter ? nullptr : MemoFor(table.get());
    const Integer id = memo ? ANode->AttrNameIDs(i) : -1;
    PPropInfo p;
    if (id >= 0) {
      TNameMemo::TEntry& e = EntryOf(*memo, id);
      if (memoSkips(*memo, e)) continue;
      p = PropOf(e, cls);
    } else {
      const UnicodeString name = nameOf();
      if (skipText(name)) continue;
      p = byText(name);
    }
    // The text in place where the node holds it as text: most values are
    // only parsed, and a copy of each would cost an allocation.
    TReadValue v{vtString, {}, nullptr};
    UnicodeString owned;
    if (!ANode->AttrText(i, v.Text)) {
      owned = ANode->AttrValue(i);
      v.Text = owned;
    }
    ReadProp(AInstance, p, nameOf, v);
  }
  // Only element children name properties; comments and the like are skipped.
  // Most nodes (layers) have none, and asking for their list would make one.
  const Integer count = ANode->ChildCount();
  if (count == 0) return;
  IPtr<IQZTXmlNodeList> children = ANode->ChildNodes();
  for (Integer i = 0; i < count; ++i) {
    IPtr<IQZTXmlNode> child = children->Item(i);
    if (child->NodeType() != QZT_ELEMENT_NODE) continue;
    auto nameOf = [&child] { return child->NodeName(); };
    TNameMemo* memo = AFilter ? nullptr : MemoFor(table.get());
    const Integer id = memo ? child->NodeNameID() : -1;
    PPropInfo p;
    if (id >= 0) {
      TNameMemo::TEntry& e = EntryOf(*memo, id);
      if (memoSkips(*memo, e)) continue;
      p = PropOf(e, cls);
    } else {
      const UnicodeString name = nameOf();
      if (skipText(name)) continue;
      p = byText(name);
    }
    IPtr<IQZTXmlElement> element = child->AsElement();
    TQZTValue v;
    // By reference: v is read within ReadProp only, and a getter holding no
    // interface fits in the function object without an allocation.
    v.Node = [&element]() { return element; };
    ReadProp(AInstance, p, nameOf, TReadValue{vtNode, {}, &v});
  }
}

}  // namespace

void TXmlUtils::ReadProps(TObject* AInstance, const IPtr<IQZTXmlElement>& ANode, const TFilterProc& AFilter) {
  ReadNodeProps(AInstance, ANode, AFilter, nullptr);
}

void TXmlUtils::ReadProps(TObject* AInstance, const IPtr<IQZTXmlElement>& ANode, const UnicodeString& ASkipName) {
  ReadNodeProps(AInstance, ANode, nullptr, &ASkipName);
}

void TXmlUtils::ReadViewProps(TObject* AInstance, const TQZTXmlElemView& ANode, const UnicodeString* ASkipName) {
  ReadViewNodeProps(AInstance, ANode, ASkipName);
}

bool TQZTValueObject::ReadNode(const TQZTXmlElemView& ANode) {
  IPtr<IQZTXmlElement> element(ANode.Element());
  TQZTValue value;
  value.Node = [&element]() { return element; };
  return ReadValue(vtNode, value);
}

bool QZTDckSameName(const UnicodeString& A, const UnicodeString& B) {
  if (A == B) return true;
  std::lock_guard<std::mutex> lock(gNamesLock);
  UnicodeString scratchA, scratchB;
  return CachedKey(A, scratchA) == CachedKey(B, scratchB);
}

}  // namespace kestrane

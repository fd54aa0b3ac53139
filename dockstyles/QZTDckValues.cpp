#include "dockstyles/QZTDckValues.h"

#include "core/QZTStrings.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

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

bool TQZTMargins::ReadValue(TQZTValType AType, const TQZTValue& AValue) {
  if (AType != vtString) return false;
  Integer v[4];
  switch (TXmlUtils::ParseInts(AValue.Text, 4, v)) {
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
  if (AType != vtString) return false;
  Integer v[4];
  if (TXmlUtils::ParseInts(AValue.Text, 4, v) != 4) throw EQZTDockStyles(u"Invalid value");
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

Integer TXmlUtils::ParseInts(const UnicodeString& AText, Integer ABuffSize, Integer* ABuff) {
  TStringList list;
  list.SetDelimiter(u',');
  list.SetStrictDelimiter(false);
  list.SetDelimitedText(AText);
  Integer n = list.Count();
  if (n == 0 || n > ABuffSize) return 0;
  for (Integer i = 0; i < n; ++i) ABuff[i] = StrToInt(Trim(list[i]));
  return n;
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

void ReadProp(TObject* AInstance, const std::vector<PPropInfo>& AProps, const UnicodeString& AName, TQZTValType AType,
              const TQZTValue& AValue, const TXmlUtils::TFilterProc& AFilter) {
  if (AFilter && AFilter(AName)) return;
  try {
    PPropInfo p = nullptr;
    for (PPropInfo q : AProps)
      if (QZTSameText(q->Name, AName)) {
        p = q;
        break;
      }
    if (!p) throw EQZTDockStyles(u"Property not found.");
    PTypeInfo type = p->PropType;
    switch (p->Kind()) {
      case tkInteger: {
        UnicodeString text = TXmlUtils::ValToStr(AType, AValue);
        Integer v;
        if (IsColorType(type)) {
          TColor c;
          TQZTColorPropScope scope(text, c);
          SetOrdProp(AInstance, p, c);
          break;
        }
        TIdentToInt toInt = FindIdentToInt(type);
        if (!(toInt && toInt(text, v))) v = StrToInt(text);
        // A value the property's type cannot hold would be cut silently.
        if (type->MinValue < type->MaxValue && (v < type->MinValue || v > type->MaxValue))
          throw EQZTDockStyles(u"Invalid value");
        SetOrdProp(AInstance, p, v);
        break;
      }
      case tkInt64:
        SetOrdProp(AInstance, p, StrToInt64(TXmlUtils::ValToStr(AType, AValue)));
        break;
      case tkFloat:
        SetFloatProp(AInstance, p, StrToFloat(TXmlUtils::ValToStr(AType, AValue), TFormatSettings::Invariant()));
        break;
      case tkEnumeration: {
        UnicodeString text = TXmlUtils::ValToStr(AType, AValue);
        Integer v = GetEnumValue(type, text);
        if (v < 0) v = StrToInt(text);
        SetOrdProp(AInstance, p, v);
        break;
      }
      case tkClass: {
        if (!type->ClassType || !type->ClassType->InheritsFrom(TQZTValueObject::StaticClass()))
          throw EQZTDockStyles(
              Format(u"%s.%s: Unsupported object property type %s", {AInstance->ClassName(), p->Name, type->Name}));
        auto* obj = static_cast<TQZTValueObject*>(GetObjectProp(AInstance, p));
        if (!obj || !obj->ReadValue(AType, AValue)) throw EQZTDockStyles(u"Invalid value");
        break;
      }
      default:
        if (IsStringKind(p->Kind())) {
          SetStrProp(AInstance, p, TXmlUtils::ValToStr(AType, AValue));
          break;
        }
        throw EQZTDockStyles(Format(u"%s.%s: Property type is not supported.", {AInstance->ClassName(), p->Name}));
    }
  } catch (const Exception& e) {
    throw EQZTDockStyles(Format(u"%s.%s: %s", {AInstance->ClassName(), AName, e.Message()}));
  }
}

}  // namespace

void TXmlUtils::ReadProps(TObject* AInstance, const IPtr<IQZTXmlElement>& ANode, const TFilterProc& AFilter) {
  std::vector<PPropInfo> props = GetPropList(AInstance->ClassType());
  Integer n = ANode->AttrCount();
  for (Integer i = 0; i < n; ++i) {
    TQZTValue v;
    v.Text = ANode->AttrValue(i);
    ReadProp(AInstance, props, ANode->AttrNames(i), vtString, v, AFilter);
  }
  // Only element children name properties; comments and the like are skipped.
  IPtr<IQZTXmlNodeList> children = ANode->ChildNodes();
  Integer count = children->Count();
  for (Integer i = 0; i < count; ++i) {
    IPtr<IQZTXmlNode> child = children->Item(i);
    if (child->NodeType() != QZT_ELEMENT_NODE) continue;
    IPtr<IQZTXmlElement> element = child->AsElement();
    TQZTValue v;
    v.Node = [element]() { return element; };
    ReadProp(AInstance, props, child->NodeName(), vtNode, v, AFilter);
  }
}

}  // namespace kestrane

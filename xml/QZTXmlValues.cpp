// Typed attribute access and the text forms of values.

#include "xml/QZTXmlValues.h"

#include "core/QZTRTLConst.h"
#include "core/QZTUnicode.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "xml/QZTXmlNodes.h"

namespace kestrane {

namespace {

// FloatToStr with the program's settings, the decimal separator then made ".".
UnicodeString FloatText(double v) {
  // FloatToStr follows the program's settings, so with "," as the separator 3.5 first comes out as
  // "3,5"; the first separator found is then replaced, giving "3.5".
  UnicodeString s = FloatToStr(v, FormatSettings);
  size_t at = s.find(FormatSettings.DecimalSeparator);
  if (at != UnicodeString::npos) s[at] = u'.';
  return s;
}

// Either separator is accepted, whatever the settings say.
double TextToFloat(UnicodeString s) {
  // Only the first "," or "." is changed. With "." as the separator, "2,5" becomes "2.5"; with ","
  // as the separator, "2.5" becomes "2,5". With any other separator, the first "," (or, failing
  // that, the first ".") becomes that separator before StrToFloat reads the text.
  const WideChar sep = FormatSettings.DecimalSeparator;
  size_t at;
  if (sep == u'.') {
    if ((at = s.find(u',')) != UnicodeString::npos) s[at] = u'.';
  } else if (sep == u',') {
    if ((at = s.find(u'.')) != UnicodeString::npos) s[at] = u',';
  } else if ((at = s.find(u',')) != UnicodeString::npos || (at = s.find(u'.')) != UnicodeString::npos) {
    s[at] = sep;
  }
  return StrToFloat(s);
}

// "yyyy-mm-ddThh-nn-ss"; a missing separator leaves the remaining fields 0.
TDateTime TextToDateTime(std::u16string_view s) {
  // Each field reads a run of digits, and a missing digit run leaves that field 0. A text that
  // stops after the day leaves hour, minute and second 0.
  Word fields[6] = {0, 0, 0, 0, 0, 0};
  static constexpr char16_t kSeps[5] = {u'-', u'-', u'T', u'-', u'-'};
  size_t p = 0;
  for (int f = 0; f < 6; ++f) {
    uint32_t v = 0;
    while (p < s.size() && s[p] >= u'0' && s[p] <= u'9') {
      v = v * 10 + (s[p] - u'0');
      // The cap keeps v from wrapping on a long run of digits.
      if (v > 0xFFFF) v = 0xFFFF;  // out of every field's range anyway
      ++p;
    }
    fields[f] = static_cast<Word>(v);
    if (f < 5) {
      // The separator expected after each of the first five fields comes from kSeps; the third is
      // 'T'. Any other character ends the parse, so every later field stays 0. Text after the
      // seconds is ignored.
      if (p < s.size() && s[p] == kSeps[f])
        ++p;
      else
        p = s.size();
    }
  }
  // Milliseconds are always 0, because the text form has no field for them.
  return EncodeDateTime(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], 0);
}

}  // namespace

// Each variant type maps to one text form; QZTXmlValueText is the writer's form for values that
// are not held as text.
UnicodeString QZTXmlValueText(const Variant& v) {
  switch (v.VType()) {
    case varNull:
      return u"{{null}}";
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varInt64:
    case varLongWord:
      // Every integer kind, signed or unsigned, goes through the same raw integer read.
      return IntToStr(v.RawInt());
    case varSingle:
      return FloatText(v.RawSingle());
    case varDouble:
      return FloatText(v.RawDouble());
    case varCurrency:
      // Currency is held as an integer scaled by 10000, so a raw 12345 is written as "1.2345".
      return FloatText(static_cast<double>(v.RawInt()) / 10000.0);
    case varDate: {
      Word y, m, d, h, n, s, ms;
      DecodeDateTime(v.RawDouble(), y, m, d, h, n, s, ms);
      // Time fields are joined by "-" rather than ":", the same layout TextToDateTime parses back.
      return Format(u"%.4d-%.2d-%.2dT%.2d-%.2d-%.2d", {y, m, d, h, n, s});
    }
    case varOleStr:
    case varUString:
      return v.RawStr();
    case varString:
      return AnsiToString(v.RawAnsi());
    case varBoolean:
      // Any nonzero raw value is written as "1".
      return v.RawInt() ? u"1" : u"0";
    case varByteArray:
      return EncodeBase64(v.RawBytes().data(), v.RawBytes().size(), 0);
    default:
      // Types not listed here fall back to VarToStr.
      return VarToStr(v);
  }
}

// --- by name: intern, then the ID form ---------------------------------------

UnicodeString TQZTXmlNode::GetAttr(std::u16string_view aName, const UnicodeString& aDefault) {
  return GetAttr(FNames->GetID(aName), aDefault);
}
void TQZTXmlNode::SetAttr(std::u16string_view aName, const UnicodeString& aValue) {
  SetAttr(FNames->GetID(aName), aValue);
}
UnicodeString TQZTXmlNode::NeedAttr(std::u16string_view aName) { return NeedAttr(FNames->GetID(aName)); }
Variant TQZTXmlNode::GetVarAttr(std::u16string_view aName, const Variant& aDefault) {
  return GetVarAttr(FNames->GetID(aName), aDefault);
}
void TQZTXmlNode::SetVarAttr(std::u16string_view aName, const Variant& aValue) {
  SetVarAttr(FNames->GetID(aName), aValue);
}
TVarType TQZTXmlNode::GetAttrType(std::u16string_view aName) { return GetAttrType(FNames->GetID(aName)); }
bool TQZTXmlNode::GetBoolAttr(std::u16string_view aName, bool aDefault) {
  return GetBoolAttr(FNames->GetID(aName), aDefault);
}
void TQZTXmlNode::SetBoolAttr(std::u16string_view aName, bool aValue) { SetBoolAttr(FNames->GetID(aName), aValue); }
Integer TQZTXmlNode::GetIntAttr(std::u16string_view aName, Integer aDefault) {
  return GetIntAttr(FNames->GetID(aName), aDefault);
}
void TQZTXmlNode::SetIntAttr(std::u16string_view aName, Integer aValue) { SetIntAttr(FNames->GetID(aName), aValue); }
double TQZTXmlNode::GetFloatAttr(std::u16string_view aName, double aDefault) {
  return GetFloatAttr(FNames->GetID(aName), aDefault);
}
void TQZTXmlNode::SetFloatAttr(std::u16string_view aName, double aValue) { SetFloatAttr(FNames->GetID(aName), aValue); }
TDateTime TQZTXmlNode::GetDateTimeAttr(std::u16string_view aName, TDateTime aDefault) {
  return GetDateTimeAttr(FNames->GetID(aName), aDefault);
}
void TQZTXmlNode::SetDateTimeAttr(std::u16string_view aName, TDateTime aValue) {
  SetDateTimeAttr(FNames->GetID(aName), aValue);
}
Integer TQZTXmlNode::GetHexAttr(std::u16string_view aName, Integer aDefault) {
  return GetHexAttr(FNames->GetID(aName), aDefault);
}
void TQZTXmlNode::SetHexAttr(std::u16string_view aName, Integer aValue, Integer aDigits) {
  SetHexAttr(FNames->GetID(aName), aValue, aDigits);
}
Integer TQZTXmlNode::GetEnumAttr(std::u16string_view aName, const std::vector<UnicodeString>& aValues,
                                 Integer aDefault) {
  return GetEnumAttr(FNames->GetID(aName), aValues, aDefault);
}
Integer TQZTXmlNode::NeedEnumAttr(std::u16string_view aName, const std::vector<UnicodeString>& aValues) {
  return NeedEnumAttr(FNames->GetID(aName), aValues);
}

// --- by ID -----------------------------------------------------------------------

UnicodeString TQZTXmlNode::GetAttr(Integer aNameID, const UnicodeString& aDefault) {
  // Text is held decoded in every document, so no read-back step is needed.
  const TQZTXmlAttrData* a = FindAttr(aNameID);
  // AsText gives the text of whatever kind the attribute holds, so a stored Integer or Boolean
  // still reads as a string.
  return a ? a->AsText() : aDefault;
}

void TQZTXmlNode::SetAttr(Integer aNameID, const UnicodeString& aValue) { SetAttrData(aNameID, Variant(aValue)); }

UnicodeString TQZTXmlNode::AttrValue(Integer anIndex) {
  // Valid indices are 0..FAttrCount-1; the check comes before FAttrs is indexed.
  if (anIndex < 0 || anIndex >= FAttrCount) QZTXmlError(SQZTIndexOutOfRange);
  return FAttrs[anIndex].AsText();
}

void TQZTXmlNode::SetAttrValue(Integer anIndex, const UnicodeString& aValue) {
  if (anIndex < 0 || anIndex >= FAttrCount) QZTXmlError(SQZTIndexOutOfRange);
  // Assign replaces the value at that index and keeps the attribute's name.
  FAttrs[anIndex].Assign(Variant(aValue));
}

UnicodeString TQZTXmlNode::NeedAttr(Integer aNameID) {
  const TQZTXmlAttrData* a = FindAttr(aNameID);
  // The error names the attribute by its text, taken from the name table.
  if (!a) QZTXmlError(SQZTAttrNotSet, FNames->NameOf(aNameID));
  return a->AsText();
}

Variant TQZTXmlNode::GetVarAttr(Integer aNameID, const Variant& aDefault) {
  const TQZTXmlAttrData* a = FindAttr(aNameID);
  // The value keeps the type it was stored with, unlike GetAttr, which always gives text.
  return a ? a->Value() : aDefault;
}

void TQZTXmlNode::SetVarAttr(Integer aNameID, const Variant& aValue) { SetAttrData(aNameID, aValue); }

TVarType TQZTXmlNode::GetAttrType(Integer aNameID) {
  const TQZTXmlAttrData* a = FindAttr(aNameID);
  // A missing attribute reports varOleStr, the string type.
  return a ? a->VType() : varOleStr;
}

bool TQZTXmlNode::GetBoolAttr(Integer aNameID, bool aDefault) {
  const TQZTXmlAttrData* a = FindAttr(aNameID);
  return a ? a->Value().AsBoolean() : aDefault;
}

void TQZTXmlNode::SetBoolAttr(Integer aNameID, bool aValue) { SetAttrData(aNameID, Variant(aValue)); }

Integer TQZTXmlNode::GetIntAttr(Integer aNameID, Integer aDefault) {
  const TQZTXmlAttrData* a = FindAttr(aNameID);
  return a ? a->Value().AsInteger() : aDefault;
}

void TQZTXmlNode::SetIntAttr(Integer aNameID, Integer aValue) { SetAttrData(aNameID, Variant(aValue)); }

double TQZTXmlNode::GetFloatAttr(Integer aNameID, double aDefault) {
  const TQZTXmlAttrData* a = FindAttr(aNameID);
  if (!a) return aDefault;
  // Text is parsed with either separator, so "1,5" and "1.5" both read as 1.5 whatever the
  // settings say.
  if (a->IsText()) return TextToFloat(UnicodeString(a->Text()));
  const Variant& v = a->Other();
  // Booleans are excluded from the direct numeric conversion and go through their text form, like
  // every non-numeric value.
  if (v.IsNumeric() && v.VType() != varBoolean) return v.AsDouble();
  return TextToFloat(VarToStr(v));
}

void TQZTXmlNode::SetFloatAttr(Integer aNameID, double aValue) { SetAttrData(aNameID, Variant(aValue)); }

TDateTime TQZTXmlNode::GetDateTimeAttr(Integer aNameID, TDateTime aDefault) {
  const TQZTXmlAttrData* a = FindAttr(aNameID);
  if (!a) return aDefault;
  if (a->IsText()) return TextToDateTime(a->Text());
  // A string held in a variant is parsed in the same "yyyy-mm-ddThh-nn-ss" layout; any other kind
  // converts through AsDate.
  if (a->Other().IsString()) return TextToDateTime(a->Other().ToString());
  return a->Other().AsDate();
}

void TQZTXmlNode::SetDateTimeAttr(Integer aNameID, TDateTime aValue) {
  // Refused here rather than when the document is saved.
  CheckDecodableDate(aValue);
  SetAttrData(aNameID, Variant::FromDate(aValue));
}

Integer TQZTXmlNode::GetHexAttr(Integer aNameID, Integer aDefault) {
  const TQZTXmlAttrData* a = FindAttr(aNameID);
  if (!a) return aDefault;
  // The text gets a '$' prefix so StrToInt reads it as hexadecimal. The "001F" that SetHexAttr(…,
  // 31, 4) stores becomes "$001F", which reads back as 31.
  UnicodeString text = a->AsText();
  text.insert(text.begin(), u'$');
  return StrToInt(text);
}

void TQZTXmlNode::SetHexAttr(Integer aNameID, Integer aValue, Integer aDigits) {
  // IntToHex pads the value with zeros to aDigits digits.
  SetAttrData(aNameID, Variant(IntToHex(aValue, aDigits)));
}

namespace {
Integer EnumIndex(TQZTXmlNode* aNode, Integer aNameID, const Variant& aValue,
                  const std::vector<UnicodeString>& aValues) {
  // The value's text is compared with each entry without regard to case, and the first match gives
  // the index: for {"left", "right"}, "Right" gives 1.
  UnicodeString text = VarToStr(aValue);
  for (size_t i = 0; i < aValues.size(); ++i)
    if (QZTWideSameText(text, aValues[i])) return static_cast<Integer>(i);
  // When nothing matches, every valid entry is listed one per line in the exception message. An
  // empty aValues therefore always throws.
  UnicodeString valid;
  for (size_t i = 0; i < aValues.size(); ++i) {
    if (i) valid += u"\r\n";
    valid += aValues[i];
  }
  throw Exception(
      Format(QZTLoadResString(SQZTInvalidAttrValue), {aNode->Names()->NameOf(aNameID), aNode->NodeName(), valid}));
}
}  // namespace

Integer TQZTXmlNode::GetEnumAttr(Integer aNameID, const std::vector<UnicodeString>& aValues, Integer aDefault) {
  const TQZTXmlAttrData* a = FindAttr(aNameID);
  // The default applies only when the attribute is missing; a value that is present but not in
  // aValues throws.
  return a ? EnumIndex(this, aNameID, a->Value(), aValues) : aDefault;
}

Integer TQZTXmlNode::NeedEnumAttr(Integer aNameID, const std::vector<UnicodeString>& aValues) {
  const TQZTXmlAttrData* a = FindAttr(aNameID);
  if (!a) QZTXmlError(SQZTAttrNotFound, FNames->NameOf(aNameID));
  return EnumIndex(this, aNameID, a->Value(), aValues);
}

// --- paths and search ------------------------------------------------------------

Variant TQZTXmlNode::Values(std::u16string_view aPath) {
  // An empty path gives the node's own value, "@name" gives an attribute, and anything else is
  // handed to SelectSingleNode.
  if (aPath.empty()) return NodeValue();
  if (aPath[0] == u'@') {
    const TQZTXmlAttrData* a = FindAttr(FNames->GetID(aPath.substr(1)));
    // A missing attribute or child gives an empty string variant, not Null.
    return a ? a->Value() : Variant(UnicodeString());
  }
  IPtr<IQZTXmlNode> child = SelectSingleNode(aPath);
  return child ? child->NodeValue() : Variant(UnicodeString());
}

void TQZTXmlNode::SetValues(std::u16string_view aPath, const Variant& aValue) {
  if (aPath.empty()) {
    SetNodeValue(aValue);
  } else if (aPath[0] == u'@') {
    // This goes through the name form of SetVarAttr, which interns the name after the "@" is
    // dropped.
    SetVarAttr(aPath.substr(1), aValue);
  } else {
    IPtr<IQZTXmlNode> child = SelectSingleNode(aPath);
    // When no child matches, one is created with AppendElement from the whole path and then given
    // the value.
    if (!child) child = AppendElement(aPath);
    child->SetNodeValue(aValue);
  }
}

IPtr<IQZTXmlElement> TQZTXmlNode::FindElement(std::u16string_view anElementName, std::u16string_view anAttrName,
                                              const Variant& anAttrValue) {
  // A node without a child list, or with an empty one, returns nullptr before any name is
  // interned.
  if (!FChilds || FChilds->GetCount() == 0) return nullptr;
  Integer id = FNames->GetID(anElementName);
  // An attribute ID of -1 marks "no attribute filter"; it is never looked up, because the
  // empty-name test returns first.
  Integer attrID = anAttrName.empty() ? -1 : FNames->GetID(anAttrName);
  for (Integer i = 0; i < FChilds->GetCount(); ++i) {
    TQZTXmlNode* c = FChilds->Get(i);
    // Only element children are considered, and their names are compared by interned ID rather
    // than by text.
    if (c->Kind() != QZT_ELEMENT_NODE || c->NodeNameID() != id) continue;
    if (anAttrName.empty()) return static_cast<TQZTXmlElement*>(c);
    const TQZTXmlAttrData* a = c->FindAttr(attrID);
    // Children are tested in order, so the first element with a matching name and an attribute
    // equal under VarEquals is returned.
    if (a && VarEquals(a->Value(), anAttrValue)) return static_cast<TQZTXmlElement*>(c);
  }
  return nullptr;
}

}  // namespace kestrane

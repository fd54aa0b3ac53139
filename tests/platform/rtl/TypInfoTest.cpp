/*
 * Tests run-time type information for published properties. TBase and TDerived publish getters,
 * setters, defaults and stored predicates through KESTRANE_PUBLISH. The tests list properties,
 * look them up by case-insensitive name, read and write them through the kind-specific helpers,
 * and check the exception each misuse raises. TDerived publishes Width again with a new default,
 * and that property keeps its inherited place in the list. The file also covers enumeration name
 * lookup and registering identifier/integer conversions for a named integer type.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Classes.h"
#include "platform/rtl/TypInfo.h"

namespace kestrane {
namespace {

// KESTRANE_ENUM_INFO gives TShade names for its three values, so GetEnumName and SetEnumProp can
// map between ordinal and identifier; TShades is a set over it whose Bits() is a mask.
enum TShade { shLight, shMedium, shDark };
KESTRANE_ENUM_INFO(TShade, shLight, shMedium, shDark)
using TShades = TSet<TShade>;

// A named integer type: Color0 and Color1 use it via .Type(), so they report tkInteger but type
// name TColor, and the ident mapping test registers constants against it.
const TTypeInfo kColorType = MakeIntegerTypeInfo(u"TColor");

class TBase : public TPersistent {
  KESTRANE_CLASS(TBase, TPersistent)
 public:
  Integer Width() const { return FWidth; }
  void SetWidth(Integer v) { FWidth = v; }
  const UnicodeString& Caption() const { return FCaption; }
  void SetCaption(const UnicodeString& v) { FCaption = v; }
  // Stored predicate for Caption: the property is stored unless its value is "none".
  bool CaptionStored() const { return FCaption != u"none"; }
  // Starts at 10, which matches TBase's published default but not the default of 20 that TDerived
  // publishes.
  Integer FWidth = 10;
  UnicodeString FCaption;
};

class TDerived : public TBase {
  KESTRANE_CLASS(TDerived, TBase)
 public:
  Integer FColors[2] = {0, 0};
  TShade FShade = shMedium;
  TShades FShades;
  double FRatio = 0;
  bool FVisible = true;
  TBase* FChild = nullptr;
  TNotifyEvent FOnChange;
  // Published with only this getter, so Count is read-only and writing it raises an error.
  Integer Count() const { return 3; }
};

// Width defaults to 10 for TBase; Caption declares no default and is stored only while
// CaptionStored returns true.
KESTRANE_PUBLISH(TBase, Prop(u"Width", &TBase::Width, &TBase::SetWidth).Default(10),
                 Prop(u"Caption", &TBase::Caption, &TBase::SetCaption).Stored(&TBase::CaptionStored))

KESTRANE_PUBLISH(TDerived,
                 Prop(
                     u"Shade", [](TDerived* d) { return d->FShade; }, [](TDerived* d, TShade v) { d->FShade = v; })
                     .Default(shMedium),
                 Prop(
                     u"Color0", [](TDerived* d) { return d->FColors[0]; },
                     [](TDerived* d, Integer v) { d->FColors[0] = v; })
                     .Type(&kColorType),
                 Prop(
                     u"Color1", [](TDerived* d) { return d->FColors[1]; },
                     [](TDerived* d, Integer v) { d->FColors[1] = v; })
                     .Type(&kColorType),
                 Prop(
                     u"Shades", [](TDerived* d) { return d->FShades; }, [](TDerived* d, TShades v) { d->FShades = v; })
                     .Default(TShades{}),
                 Prop(
                     u"Ratio", [](TDerived* d) { return d->FRatio; }, [](TDerived* d, double v) { d->FRatio = v; }),
                 Prop(
                     u"Visible", [](TDerived* d) { return d->FVisible; }, [](TDerived* d, bool v) { d->FVisible = v; })
                     .Default(true)
                     .Stored(false),
                 Prop(
                     u"Child", [](TDerived* d) { return d->FChild; }, [](TDerived* d, TBase* v) { d->FChild = v; }),
                 Prop(u"OnChange", [](TDerived* d) { return d->FOnChange; }), Prop(u"Count", &TDerived::Count),
                 // Published again: keeps its inherited place, new default.
                 Prop(u"Width", &TBase::Width, &TBase::SetWidth).Default(20))

TEST(TypInfo, ListInDeclarationOrderInheritedFirst) {
  std::vector<UnicodeString> names;
  // GetPropList lists inherited properties first, then the class's own in declaration order;
  // Width, published again last, stays in first place.
  for (PPropInfo p : GetPropList(TDerived::StaticClass())) names.push_back(p->Name);
  EXPECT_EQ(names, (std::vector<UnicodeString>{u"Width", u"Caption", u"Shade", u"Color0", u"Color1", u"Shades",
                                               u"Ratio", u"Visible", u"Child", u"OnChange", u"Count"}));
  EXPECT_EQ(GetPropList(TBase::StaticClass()).size(), 2u);
  EXPECT_EQ(GetPropList(TPersistent::StaticClass()).size(), 0u);
  // Lookup ignores case ("width" finds Width), and each class sees its own default: 20 for
  // TDerived, 10 for TBase.
  EXPECT_EQ(GetPropInfo(TDerived::StaticClass(), u"width")->Default, 20);
  EXPECT_EQ(GetPropInfo(TBase::StaticClass(), u"width")->Default, 10);

  TDerived d;
  struct Kind {
    const char16_t* name;
    TTypeKind kind;
    const char16_t* type;
  };
  // A bool property reports tkEnumeration with type name Boolean, and the set's type name is built
  // from its element type, "set of TShade".
  for (const Kind& k : {Kind{u"Width", tkInteger, u"Integer"}, Kind{u"Color0", tkInteger, u"TColor"},
                        Kind{u"Shade", tkEnumeration, u"TShade"}, Kind{u"Visible", tkEnumeration, u"Boolean"},
                        Kind{u"Shades", tkSet, u"set of TShade"}, Kind{u"Ratio", tkFloat, u"Double"},
                        Kind{u"Caption", tkUString, u"string"}, Kind{u"Child", tkClass, u"TBase"},
                        Kind{u"OnChange", tkMethod, u"method"}}) {
    PPropInfo p = GetPropInfo(&d, k.name);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Kind(), k.kind);
    EXPECT_EQ(p->PropType->Name, k.type);
  }
  // For a class-typed property the type info also carries the class itself.
  EXPECT_EQ(GetPropInfo(&d, u"Child")->PropType->ClassType, TBase::StaticClass());
}

TEST(TypInfo, ReadAndWriteByName) {
  TDerived d;
  // Property names and enumeration identifiers match without regard to case ("WIDTH", "shade",
  // "SHDARK", "false").
  SetOrdProp(&d, u"WIDTH", 42);
  EXPECT_EQ(d.Width(), 42);
  SetOrdProp(&d, u"Color1", 0x00DF9D84);
  EXPECT_EQ(d.FColors[1], 0x00DF9D84);
  EXPECT_EQ(GetEnumProp(&d, u"Shade"), u"shMedium");
  SetEnumProp(&d, u"shade", u"SHDARK");
  EXPECT_EQ(d.FShade, shDark);
  SetEnumProp(&d, u"Visible", u"false");
  EXPECT_FALSE(d.FVisible);
  // A set goes through the ordinal interface as its bit mask: {shLight, shDark} is bits 0 and 2,
  // so the value is 5.
  SetOrdProp(&d, u"Shades", TShades{shLight, shDark}.Bits());
  EXPECT_EQ(d.FShades, (TShades{shLight, shDark}));
  SetFloatProp(&d, u"Ratio", 0.25);
  EXPECT_EQ(GetFloatProp(&d, u"Ratio"), 0.25);
  SetStrProp(&d, u"Caption", u"Hi");
  EXPECT_EQ(GetStrProp(&d, u"caption"), u"Hi");
  TBase child;
  SetObjectProp(&d, u"Child", &child);
  EXPECT_EQ(GetObjectProp(&d, u"Child"), &child);
  // Count has only a getter, which always returns 3.
  EXPECT_EQ(GetOrdProp(&d, u"Count"), 3);
}

TEST(TypInfo, ErrorsAreExceptionsWithTheirTexts) {
  TDerived d;
  auto expectMessage = [](auto f, const char16_t* text) {
    try {
      f();
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), text);
    }
  };
  // An unknown name raises an Exception whose text is "Unknown property: " plus the name as given;
  // GetPropInfo returns null instead of raising.
  expectMessage([&] { GetOrdProp(&d, u"Height"); }, u"Unknown property: Height");
  expectMessage([&] { SetStrProp(&d, u"Nope", u""); }, u"Unknown property: Nope");
  EXPECT_EQ(GetPropInfo(&d, u"Nope"), nullptr);
  // An unknown identifier raises EConvertError and leaves the field at its old value, shMedium.
  EXPECT_THROW(SetEnumProp(&d, u"Shade", u"shBright"), EConvertError);
  EXPECT_EQ(d.FShade, shMedium);
  // TShade has values 0..2, so 3 is out of range; for Shades, 8 sets bit 3, which no member has.
  EXPECT_THROW(SetOrdProp(&d, u"Shade", 3), EPropertyError);  // out of the enumeration
  EXPECT_THROW(SetOrdProp(&d, u"Shades", 8), EPropertyError);
  expectMessage([&] { SetOrdProp(&d, u"Count", 1); }, u"Property Count is read-only");
  // Reading a string from an integer property is a kind mismatch.
  EXPECT_THROW(GetStrProp(&d, u"Width"), EPropertyError);
  TObject other;
  // A plain TObject is not a TBase, so Child refuses it; a TDerived property info also cannot be
  // used on an object that lacks the property.
  EXPECT_THROW(SetObjectProp(&d, u"Child", &other), EPropertyError);
  EXPECT_THROW(GetOrdProp(&other, GetPropInfo(&d, u"Width")), EPropertyError);
}

TEST(TypInfo, DefaultsAndStored) {
  TDerived d;
  auto isDefault = [&](const char16_t* name) { return IsDefaultPropValue(&d, GetPropInfo(&d, name)); };
  // FWidth starts at 10, and the comparison uses the republished default of 20.
  EXPECT_FALSE(isDefault(u"Width"));  // 10, but the republished default is 20
  d.SetWidth(20);
  EXPECT_TRUE(isDefault(u"Width"));
  EXPECT_TRUE(isDefault(u"Shade"));
  EXPECT_FALSE(isDefault(u"Color0"));  // no default declared
  EXPECT_TRUE(isDefault(u"Shades"));
  // Ratio, Caption, Child and OnChange declare no default yet count as default at their zero,
  // empty or null values, unlike the integer Color0.
  EXPECT_TRUE(isDefault(u"Ratio"));
  EXPECT_TRUE(isDefault(u"Caption"));
  EXPECT_TRUE(isDefault(u"Child"));
  EXPECT_TRUE(isDefault(u"OnChange"));
  d.FOnChange = [](TObject*) {};
  EXPECT_FALSE(isDefault(u"OnChange"));
  // Caption follows its stored predicate, Visible is declared Stored(false), and Width has
  // neither, so it is stored.
  EXPECT_TRUE(IsStoredProp(&d, u"Caption"));
  d.SetCaption(u"none");
  EXPECT_FALSE(IsStoredProp(&d, u"Caption"));
  EXPECT_FALSE(IsStoredProp(&d, u"Visible"));
  EXPECT_TRUE(IsStoredProp(&d, u"Width"));
}

TEST(TypInfo, EnumNamesAndIdentMappings) {
  PTypeInfo shade = TypeInfo<TShade>();
  // Names index from 0; one past the last value gives an empty name, and an identifier lookup
  // ignores case and gives -1 when nothing matches.
  EXPECT_EQ(GetEnumName(shade, 2), u"shDark");
  EXPECT_EQ(GetEnumName(shade, 3), u"");
  EXPECT_EQ(GetEnumValue(shade, u"shlight"), 0);
  EXPECT_EQ(GetEnumValue(shade, u"x"), -1);
  // bool has its own enumeration info, with 1 named True.
  EXPECT_EQ(GetEnumName(TypeInfo<bool>(), 1), u"True");
  // Nothing is registered for kColorType yet, so the lookup returns an empty function.
  EXPECT_FALSE(FindIntToIdent(&kColorType));
  // The first function maps an identifier to a value, the second a value to an identifier; each
  // returns false without a match, and here they match only clRed and 0xFF.
  RegisterIntegerConsts(
      &kColorType, [](const UnicodeString& s, Integer& v) { return s == u"clRed" ? (v = 0xFF, true) : false; },
      [](Integer v, UnicodeString& s) { return v == 0xFF ? (s = u"clRed", true) : false; });
  UnicodeString ident;
  EXPECT_TRUE(FindIntToIdent(&kColorType)(0xFF, ident));
  EXPECT_EQ(ident, u"clRed");
  Integer value = 0;
  EXPECT_TRUE(FindIdentToInt(&kColorType)(u"clRed", value));
  EXPECT_EQ(value, 0xFF);
}

}  // namespace
}  // namespace kestrane

/*
 * Tests the Variant value type. It checks the type code each constructor produces, and copying,
 * moving and self-assignment. It checks text conversion under the process-wide FormatSettings. It
 * checks coercions among strings, numbers and booleans, with their EVariantTypeCastError failures
 * and message text. It also checks VarEquals on mixed types in both argument orders.
 */
#include <gtest/gtest.h>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/rtl/Variant.h"

namespace kestrane {
namespace {

TEST(Variant, TypeCodesAndCopies) {
  EXPECT_EQ(Variant().VType(), varEmpty);
  EXPECT_EQ(Variant::Null().VType(), varNull);
  EXPECT_EQ(Variant(true).VType(), varBoolean);
  EXPECT_EQ(Variant(5).VType(), varInteger);
  EXPECT_EQ(Variant(5LL).VType(), varInt64);
  EXPECT_EQ(Variant(2.5).VType(), varDouble);
  EXPECT_EQ(Variant(u"x").VType(), varUString);
  EXPECT_EQ(Variant::FromOleStr(u"x").VType(), varOleStr);
  EXPECT_EQ(Variant::FromAnsi("x").VType(), varString);
  EXPECT_EQ(Variant::FromBytes({1, 2}).VType(), 0x2011);

  Variant a(UnicodeString(100, u'a'));
  Variant b = a;
  // Moving leaves the source empty, while the copy b and the moved-to c hold equal strings.
  Variant c = std::move(a);
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_EQ(b.RawStr(), c.RawStr());
  b = Variant(3);
  c = b;
  EXPECT_EQ(c.AsInteger(), 3);
  c = Variant::FromBytes({7});
  const Variant& self = c;
  c = self;  // self-assignment keeps the value
  EXPECT_EQ(c.RawBytes(), std::vector<Byte>{7});
}

TEST(Variant, ToText) {
  EXPECT_EQ(VarToStr(Variant()), u"");
  EXPECT_EQ(VarToStr(Variant::Null()), u"");
  EXPECT_EQ(VarToStr(Variant(true)), u"True");
  EXPECT_EQ(VarToStr(Variant(-12)), u"-12");
  EXPECT_EQ(VarToStr(Variant::FromLongWord(4294967295u)), u"4294967295");
  EXPECT_EQ(VarToStr(Variant(2.5)), u"2.5");
  EXPECT_EQ(VarToStr(Variant::FromCurrencyScaled(12345)), u"1.2345");
  EXPECT_EQ(VarToStr(Variant::FromAnsi("\xC0")), u"\u0410");
  EXPECT_EQ(VarToStr(Variant::FromDate(45000.5)), u"2023/03/15 12:00:00");
  EXPECT_EQ(VarToStr(Variant::FromDate(2)), u"1900/01/01");
  // FormatSettings is shared process state, so it is saved and restored around the change of
  // decimal separator.
  TFormatSettings saved = FormatSettings;
  FormatSettings.DecimalSeparator = u',';
  EXPECT_EQ(VarToStr(Variant(2.5)), u"2,5");
  FormatSettings = saved;
}

TEST(Variant, Conversions) {
  EXPECT_EQ(Variant(u"42").AsInteger(), 42);
  EXPECT_EQ(Variant(u"$FF").AsInteger(), 255);
  // Rounding goes half to even: "2.5" gives 2, while 3.5 gives 4.
  EXPECT_EQ(Variant(u"2.5").AsInteger(), 2);  // halves to even
  // True converts to -1, all bits set, not to 1.
  EXPECT_EQ(Variant(true).AsInteger(), -1);
  EXPECT_EQ(Variant(3.5).AsInteger(), 4);
  EXPECT_TRUE(Variant(u"1").AsBoolean());
  EXPECT_FALSE(Variant(u"0").AsBoolean());
  EXPECT_TRUE(Variant(u"TRUE").AsBoolean());
  EXPECT_FALSE(Variant(u"false").AsBoolean());
  EXPECT_DOUBLE_EQ(Variant(u"0.5").AsDouble(), 0.5);
  EXPECT_DOUBLE_EQ(Variant(7).AsDouble(), 7.0);
  EXPECT_THROW(Variant(u"abc").AsInteger(), EVariantTypeCastError);
  EXPECT_THROW(Variant(u"yes").AsBoolean(), EVariantTypeCastError);
  // 3000000000 lies beyond the 32-bit Integer range, so the conversion fails rather than wrapping.
  EXPECT_THROW(Variant(u"3000000000").AsInteger(), EVariantTypeCastError);
  EXPECT_THROW(Variant::Null().AsDouble(), EVariantTypeCastError);
  try {
    Variant(u"x").AsDouble();
    FAIL();
  } catch (const EVariantTypeCastError& e) {
    // The message names both the source and the target type.
    EXPECT_EQ(e.Message(), u"Could not convert variant of type (UnicodeString) into type (Double)");
  }
}

TEST(Variant, MixedEquality) {
  // Empty differs from Null and from an empty string, and strings compare case-sensitively. A
  // string against a number compares as numbers when it parses ("1.0" equals 1) and is unequal
  // when it does not.
  struct Case {
    Variant a, b;
    bool equal;
  } cases[] = {
      {Variant(), Variant(), true},
      {Variant(), Variant::Null(), false},
      {Variant::Null(), Variant::Null(), true},
      {Variant(u"1"), Variant(1), true},
      {Variant(1), Variant(u"1.0"), true},
      {Variant(u"abc"), Variant(1), false},
      {Variant(u"abc"), Variant(u"abc"), true},
      {Variant(u"abc"), Variant(u"ABC"), false},
      {Variant(u"abc"), Variant::FromOleStr(u"abc"), true},
      {Variant(2), Variant(2.0), true},
      {Variant(true), Variant(u"True"), true},
      {Variant(true), Variant(-1), true},
      {Variant(5LL), Variant(5), true},
      {Variant(u""), Variant(), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VarEquals(c.a, c.b), c.equal) << StringToUtf8(VarToStr(c.a)) << " vs " << StringToUtf8(VarToStr(c.b));
    // Each pair is also checked swapped, so a mixed comparison must give the same answer whichever
    // side holds the string.
    EXPECT_EQ(VarEquals(c.b, c.a), c.equal);
  }
}

}  // namespace
}  // namespace kestrane

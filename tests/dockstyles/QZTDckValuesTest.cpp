/*
 * Tests for the margin and region value types and for how TXmlUtils reads and writes published
 * properties as XML. Most tests use the probe element from StyleTestKit. Parse turns XML text into
 * a root element. ReadError runs ReadProps on that element and turns a thrown EQZTDockStyles into
 * its message, so a refused value can be checked by its text. The tests cover text forms,
 * saturating arithmetic, the size limits on regions, attribute and child forms, locale-free
 * floats, and ParseInts checked against a string list. They also check that the node walk and the
 * general filtered reading give the same results.
 */
#include <gtest/gtest.h>

#include "core/QZTStrings.h"
#include "dockstyles/QZTDckStyleElems.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "tests/dockstyles/StyleTestKit.h"

namespace kestrane {
namespace {

using styletest::TQZTProbeElem;

// Builds a document from the text and returns its root element, which is what ReadProps and the
// other helpers take.
IPtr<IQZTXmlElement> Parse(const char16_t* AXml) {
  IPtr<IQZTXmlDocument> doc = QZTCreateXmlDocument();
  doc->LoadXML(AXml);
  return doc->DocumentElement();
}

// Only EQZTDockStyles is caught. Any other exception type escapes and fails the test. A read that
// succeeds gives the marker text "(no error)".
UnicodeString ReadError(TObject* AObject, const char16_t* AXml) {
  try {
    TXmlUtils::ReadProps(AObject, Parse(AXml));
  } catch (const EQZTDockStyles& e) {
    return e.Message();
  }
  return u"(no error)";
}

TEST(QZTMargins, TextForms) {
  TQZTProbeElem e(nullptr);
  // One number sets all four sides, so "5" gives Left, Top, Right and Bottom of 5.
  TXmlUtils::ReadProps(&e, Parse(u"<P Content='5'/>"));
  TQZTMargins* m = e.GetMargins(0);
  EXPECT_EQ(m->Left(), 5);
  EXPECT_EQ(m->Top(), 5);
  EXPECT_EQ(m->Right(), 5);
  EXPECT_EQ(m->Bottom(), 5);
  TQZTValue v;
  m->WriteValue(v);
  // When all four sides are equal, the single-number form is written back.
  EXPECT_EQ(v.Text, u"5");
  // Blanks around the items are accepted in any position.
  for (const char16_t* text : {u"<P Content='1,2,3,4'/>", u"<P Content='1, 2, 3, 4'/>", u"<P Content=' 1 ,2,3 ,4'/>"}) {
    TXmlUtils::ReadProps(&e, Parse(text));
    EXPECT_EQ(m->Left(), 1);
    EXPECT_EQ(m->Top(), 2);
    EXPECT_EQ(m->Right(), 3);
    EXPECT_EQ(m->Bottom(), 4);
  }
  // Sides that differ are written as the full four-item list, with no blanks.
  m->WriteValue(v);
  EXPECT_EQ(v.Text, u"1,2,3,4");
  // Only one item or four items are accepted. Two, three, five and an empty text all give the same
  // message, prefixed with class and property.
  for (const char16_t* bad :
       {u"<P Content='1,2'/>", u"<P Content='1,2,3'/>", u"<P Content='1,2,3,4,5'/>", u"<P Content=''/>"})
    EXPECT_EQ(ReadError(&e, bad), u"TQZTProbeElem.Content: Invalid value");
  // An item that is not an integer gives the conversion message, not "Invalid value".
  EXPECT_EQ(ReadError(&e, u"<P Content='x'/>"), u"TQZTProbeElem.Content: 'x' is not a valid integer value");
  // Margins are read only from the attribute form. The same text given as a child element is
  // refused.
  EXPECT_EQ(ReadError(&e, u"<P><Content>1</Content></P>"), u"TQZTProbeElem.Content: Invalid value");
}

TEST(QZTMargins, Arithmetic) {
  TQZTMargins m;
  // Margins of 6 on a 10x10 rect would put Right at 10-6=4, left of Left at 6. The result is
  // clamped to an empty rect at (6,6).
  m.SetAll(6, 6, 6, 6);
  TRect r;
  m.AdjustRect(TRect(0, 0, 10, 10), r);
  EXPECT_EQ(r, TRect(6, 6, 6, 6));  // empty at the top-left, never inverted
  m.SetAll(1, 2, 3, 4);
  // Margins 1,2,3,4 on (0,0,10,10) give Left 0+1, Top 0+2, Right 10-3=7 and Bottom 10-4=6.
  m.AdjustRect(TRect(0, 0, 10, 10), r);
  EXPECT_EQ(r, TRect(1, 2, 7, 6));
  // Unadjusting grows the rect: 10-1=9, 10-2=8, 20+3=23 and 20+4=24.
  m.UnadjustRect(TRect(10, 10, 20, 20), r);
  EXPECT_EQ(r, TRect(9, 8, 23, 24));
  // The size shrinks by the sum of opposite margins and stops at zero: 3-(1+3) and 3-(2+4) both
  // come out as 0.
  EXPECT_EQ(m.AdjustSize(3, 3), TSize(0, 0));
  EXPECT_EQ(m.AdjustSize(TRect(0, 0, 10, 10)), TSize(6, 4));
  // The size grows by the sums of opposite margins: 10+1+3=14 and 10+2+4=16.
  EXPECT_EQ(m.UnadjustSize(TSize(10, 10)), TSize(14, 16));
  // Traced: Left 0+INT32_MAX stays INT32_MAX and Top is INT32_MIN. Right is 10-INT32_MAX, which
  // falls left of Left and is clamped to Left. Bottom is 10-INT32_MIN, which saturates at
  // INT32_MAX.
  m.SetAll(INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN);  // saturates instead of wrapping
  m.AdjustRect(TRect(0, 0, 10, 10), r);
  EXPECT_EQ(r, TRect(INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX));
  // The width 10+INT32_MAX+INT32_MAX saturates at INT32_MAX. The height 10 plus two INT32_MIN
  // margins goes negative and comes out as 0.
  EXPECT_EQ(m.UnadjustSize(10, 10), TSize(INT32_MAX, 0));
  m.SetAll(-5, -5, -5, -5);
  // Negative margins shrink on unadjust: 2-5-5 = -8, which is clamped to 0 on both axes.
  EXPECT_EQ(m.UnadjustSize(2, 2), TSize(0, 0));
  TQZTMargins o;
  o.SetAll(-5, -5, -5, -5);
  // IsEqualTo compares all four sides, so changing Top alone makes the margins unequal.
  EXPECT_TRUE(m.IsEqualTo(&o));
  o.SetTop(0);
  EXPECT_FALSE(m.IsEqualTo(&o));
}

TEST(QZTRegion, TextFormAndIndexes) {
  TQZTRegion rg;
  TQZTValue v;
  v.Text = u"8,2,15,8";
  // The text form is Left,Top,Right,Bottom.
  ASSERT_TRUE(rg.ReadValue(vtString, v));
  // Indexes 0 to 3 are the four coordinates. Index 4 is the width (15-8=7) and index 5 is the
  // height (8-2=6).
  EXPECT_EQ(rg.Get(0), 8);
  EXPECT_EQ(rg.Get(3), 8);
  EXPECT_EQ(rg.Get(4), 7);
  EXPECT_EQ(rg.Get(5), 6);
  EXPECT_FALSE(rg.IsEmpty());
  TQZTValue out;
  // WriteValue returns false here but still fills the text form.
  EXPECT_FALSE(rg.WriteValue(out));
  EXPECT_EQ(out.Text, u"8,2,15,8");
  v.Text = u"1,2,3";
  // A three-item text throws instead of returning false.
  EXPECT_THROW(rg.ReadValue(vtString, v), EQZTDockStyles);
  // A node-kind value is not taken. It returns false without throwing.
  EXPECT_FALSE(rg.ReadValue(vtNode, v));
  // Setting Right (index 2) to 8, equal to Left, leaves a zero width, so the region is empty.
  rg.Set(2, 8);
  EXPECT_TRUE(rg.IsEmpty());
  // Only the four coordinates can be set. The derived width at index 4 fails an assertion.
  EXPECT_THROW(rg.Set(4, 1), EAssertionFailed);
}

// A region read from a style is a rectangle some surface can hold: no side
// longer than the largest surface side (inverted ones included) and 2^20
// pixels at most. Empty and inverted ones are read (they paint nothing); a
// refused text leaves the region as it was.
TEST(QZTRegion, ReadsOnlyWhatASurfaceCanHold) {
  // Traced limits: 32768x32 and 1024x1024 are each exactly 2^20 pixels, and 1025x1024 is over.
  // "64,30,36666,34" has a width of 36602. Full-range pairs span more than 32 bits. "0,0,-5,40000"
  // is inverted but 40000 high.
  struct Case {
    const char16_t* Text;
    bool Read;
  } cases[] = {
      {u"0,0,32768,32", true},
      {u"0,0,32,32768", true},
      {u"0,0,1024,1024", true},
      {u"-32768,5,0,37", true},
      {u"2147483000,0,2147483640,4", true},
      {u"5,5,-3,-3", true},
      {u"9,9,9,9", true},
      {u"0,0,32769,1", false},
      {u"0,0,1,32769", false},
      {u"0,0,1025,1024", false},
      {u"64,30,36666,34", false},
      {u"-2147483648,0,2147483647,0", false},
      {u"0,-2147483648,0,2147483647", false},
      {u"0,0,-5,40000", false},
      {u"2147483647,0,-2147483648,4", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Text));
    TQZTRegion rg;
    // A known rect is set first, so a refused text can be shown to leave it as it was.
    rg.SetRect(TRect(1, 2, 3, 4));
    TQZTValue v;
    v.Text = c.Text;
    if (c.Read) {
      ASSERT_TRUE(rg.ReadValue(vtString, v));
      TQZTValue out;
      rg.WriteValue(out);
      // An accepted text round-trips exactly, including inverted and empty rects.
      EXPECT_EQ(out.Text, c.Text);
    } else {
      try {
        rg.ReadValue(vtString, v);
        ADD_FAILURE() << "read";
      } catch (const EQZTDockStyles& e) {
        // A value read directly, not through ReadProps, carries no class or property prefix.
        EXPECT_EQ(e.Message(), u"Invalid value");
      }
      EXPECT_EQ(rg.Rect(), TRect(1, 2, 3, 4));
    }
  }
}

TEST(QZTXmlUtils, WritesEveryPropertyInDeclarationOrder) {
  TQZTProbeElem e(nullptr);
  e.SetColor(1, clWhite);
  e.SetSize(-3);
  e.SetFlag(true);
  e.SetCaption(u"a<b");
  e.SetSide(alLeft);
  e.SetRatio(1.5);
  // Adds one colour layer with alpha 70 to state 0 (Normal). Hot stays empty.
  e.GetState(0)->Add<TQZTColorLayer>()->SetAlpha(70);
  IPtr<IQZTXmlDocument> doc = QZTCreateXmlDocument(u"P");
  IPtr<IQZTXmlElement> node = doc->DocumentElement();
  TXmlUtils::WriteProps(&e, node);
  std::vector<UnicodeString> names;
  for (Integer i = 0; i < node->AttrCount(); ++i) names.push_back(node->AttrNames(i));
  // Attributes follow the publish order in StyleTestKit.cpp. The states Normal and Hot are
  // published first and last but are written as children, so Content comes first.
  EXPECT_EQ(names, (std::vector<UnicodeString>{u"Content", u"Flag", u"Size", u"TextColor", u"BackColor", u"Ratio",
                                               u"Caption", u"Side"}));
  // TextColor keeps the constructor's value and is written in $ hex form. A colour with a name,
  // such as clWhite, is written by name.
  EXPECT_EQ(node->GetAttr(u"TextColor"), u"$00DF9D84");
  EXPECT_EQ(node->GetAttr(u"BackColor"), u"clWhite");
  EXPECT_EQ(node->GetAttr(u"Flag"), u"True");
  EXPECT_EQ(node->GetAttr(u"Size"), u"-3");
  EXPECT_EQ(node->GetAttr(u"Side"), u"alLeft");
  // Zero margins use the single-number form.
  EXPECT_EQ(node->GetAttr(u"Content"), u"0");
  // States are child elements, in declaration order, empty ones included.
  IPtr<IQZTXmlNodeList> kids = node->ChildNodes();
  // Hot has no layers but is still written.
  ASSERT_EQ(kids->Count(), 2);
  EXPECT_EQ(kids->Item(0)->NodeName(), u"Normal");
  // A state with one layer carries that layer's LayerType and properties on the state element
  // itself.
  EXPECT_EQ(kids->Item(0)->GetAttr(u"LayerType"), u"Color");
  EXPECT_EQ(kids->Item(0)->GetAttr(u"Alpha"), u"70");
  EXPECT_EQ(kids->Item(1)->NodeName(), u"Hot");

  // And it reads back.
  TQZTProbeElem back(nullptr);
  // Reading the written node into a new probe must restore every value that was set.
  TXmlUtils::ReadProps(&back, node);
  EXPECT_EQ(back.GetColor(0), 0x00DF9D84);
  EXPECT_EQ(back.GetColor(1), clWhite);
  EXPECT_EQ(back.Caption(), u"a<b");
  EXPECT_EQ(back.Side(), alLeft);
  EXPECT_EQ(back.Ratio(), 1.5);
  EXPECT_EQ(back.GetState(0)->LayerCount(), 1);
}

TEST(QZTXmlUtils, ReadsAttributesAndChildren) {
  TQZTProbeElem e(nullptr);
  // Names match regardless of case, and Side accepts its ordinal 3. The comment node is skipped,
  // and Caption and Ratio come from child text.
  TXmlUtils::ReadProps(&e, Parse(u"<P flag='1' SIZE='7' side='3' TextColor='Blend(clBlack, clWhite, 50)'>"
                                 u"<!-- note --><Caption>text</Caption><Ratio>2.5</Ratio></P>"));
  EXPECT_TRUE(e.Flag());
  EXPECT_EQ(e.Size(), 7);
  EXPECT_EQ(e.Side(), alLeft);
  EXPECT_EQ(e.Caption(), u"text");
  EXPECT_EQ(e.Ratio(), 2.5);
  // The evaluated colour is what the getter returns, and the Blend expression stays in the colour
  // value.
  EXPECT_EQ(e.GetColor(0), 0x00808080);
  ASSERT_TRUE(e.GetColorVal(0).Complex);  // the expression is kept
  // A second read onto the same object changes only the properties it names. Flag='0' reads as
  // false.
  TXmlUtils::ReadProps(&e, Parse(u"<P Flag='0'/>"));
  EXPECT_FALSE(e.Flag());
}

// Attribute values set as numbers (not parsed text) read as their text forms,
// like the parsed ones the reader takes in place.
TEST(QZTXmlUtils, ValuesHeldAsNumbersReadAsTheirText) {
  TQZTProbeElem e(nullptr);
  IPtr<IQZTXmlElement> node = Parse(u"<P/>");
  // Variant values are read through their text forms. Content 4 sets all four sides, Side 3 is the
  // ordinal for alLeft, and Caption 12 becomes "12".
  node->SetVarAttr(u"Size", Variant(Integer(9)));
  node->SetVarAttr(u"Content", Variant(Integer(4)));
  node->SetVarAttr(u"Side", Variant(Integer(3)));
  node->SetVarAttr(u"Caption", Variant(Integer(12)));
  TXmlUtils::ReadProps(&e, node);
  EXPECT_EQ(e.Size(), 9);
  EXPECT_EQ(e.GetMargins(0)->Left(), 4);
  EXPECT_EQ(e.GetMargins(0)->Bottom(), 4);
  EXPECT_EQ(e.Side(), alLeft);
  EXPECT_EQ(e.Caption(), u"12");
}

TEST(QZTXmlUtils, ErrorsNameClassAndProperty) {
  TQZTProbeElem e(nullptr);
  // The same probe is reused across cases. Nested errors chain prefixes: element.state, then the
  // layer class and property. The last region case fails in the second layer, after a valid colour
  // layer. 2000x2000 is 4,000,000 pixels, over 2^20.
  struct Case {
    const char16_t* Xml;
    const char16_t* Message;
  } cases[] = {
      {u"<P Colr='1'/>", u"TQZTProbeElem.Colr: Property not found."},
      {u"<P><Nope/></P>", u"TQZTProbeElem.Nope: Property not found."},
      {u"<P TextColor='Nope'/>", u"TQZTProbeElem.TextColor: Invalid color syntax"},
      {u"<P TextColor='$'/>", u"TQZTProbeElem.TextColor: '$' is not a valid integer value"},
      {u"<P Side='alMiddle'/>", u"TQZTProbeElem.Side: 'alMiddle' is not a valid integer value"},
      {u"<P Size='1.5'/>", u"TQZTProbeElem.Size: '1.5' is not a valid integer value"},
      {u"<P Normal='1'/>", u"TQZTProbeElem.Normal: Invalid value"},
      {u"<P><Normal LayerType='Gradient'/></P>", u"TQZTProbeElem.Normal: Unknown state layer type: Gradient."},
      {u"<P><Normal LayerType='Color' Alpha='300'/></P>", u"TQZTProbeElem.Normal: TQZTColorLayer.Alpha: Invalid value"},
      // Regions no surface can hold: a side over the largest surface side,
      // or more pixels than a style's picture may have.
      {u"<P><Normal LayerType='Tile' Region='64,30,36666,34'/></P>",
       u"TQZTProbeElem.Normal: TQZTTileLayer.Region: Invalid value"},
      {u"<P><Normal LayerType='Center' Region='0,-40000,1,0'/></P>",
       u"TQZTProbeElem.Normal: TQZTCenterLayer.Region: Invalid value"},
      {u"<P><Normal LayerType='Stretch' Region='0,0,2000,2000'/></P>",
       u"TQZTProbeElem.Normal: TQZTStretchLayer.Region: Invalid value"},
      {u"<P><Normal><Layer LayerType='Color'/><Layer LayerType='Tile' "
       u"Region='-2147483648,0,2147483647,1'/></Normal></P>",
       u"TQZTProbeElem.Normal: TQZTTileLayer.Region: Invalid value"},
  };
  // The XML of each case is printed with any mismatch.
  for (const Case& c : cases) EXPECT_EQ(ReadError(&e, c.Xml), c.Message) << StringToUtf8(c.Xml);
  // Side 9 is no TAlign value: refused, not stored.
  EXPECT_NE(ReadError(&e, u"<P Side='9'/>"), u"(no error)");
  EXPECT_EQ(e.Side(), alNone);
}

TEST(QZTXmlUtils, FloatsIgnoreTheLocale) {
  // The global format settings are saved and the decimal separator is set to a comma. The settings
  // are restored before the checks run.
  TFormatSettings saved = FormatSettings;
  FormatSettings.DecimalSeparator = u',';
  TQZTProbeElem e(nullptr);
  e.SetRatio(0.25);
  IPtr<IQZTXmlDocument> doc = QZTCreateXmlDocument(u"P");
  TXmlUtils::WriteProps(&e, doc->DocumentElement());
  UnicodeString written = doc->DocumentElement()->GetAttr(u"Ratio");
  TXmlUtils::ReadProps(&e, Parse(u"<P Ratio='3.75'/>"));
  double read = e.Ratio();
  FormatSettings = saved;
  // Floats are written with a dot and read with a dot, whatever separator the locale uses.
  EXPECT_EQ(written, u"0.25");
  EXPECT_EQ(read, 3.75);
}

TEST(QZTXmlUtils, ParseInts) {
  Integer buf[4];
  // Blanks and commas both separate items. The return value is the number of items stored.
  EXPECT_EQ(TXmlUtils::ParseInts(u"1 2,3", 4, buf), 3);
  EXPECT_EQ(buf[2], 3);
  // An empty text stores nothing and returns 0.
  EXPECT_EQ(TXmlUtils::ParseInts(u"", 4, buf), 0);
  // More items than the capacity of 4 gives 0, not an exception.
  EXPECT_EQ(TXmlUtils::ParseInts(u"1,2,3,4,5", 4, buf), 0);
  // Quotes around an item are removed before conversion.
  EXPECT_EQ(TXmlUtils::ParseInts(u"\"1\",-2", 4, buf), 2);
  EXPECT_EQ(buf[1], -2);
  // An item that is not an integer raises EConvertError.
  EXPECT_THROW(TXmlUtils::ParseInts(u"1,a", 4, buf), EConvertError);
}

// The items are those a comma-delimited string list makes of the text, every
// quirk included: blanks, quotes, empty and trailing items, a NUL.
TEST(QZTXmlUtils, ParseIntsSplitsAsAStringList) {
  // Tricky cases: empty items, trailing commas, tabs and newlines, an embedded NUL (the length 6
  // keeps it in the string), quoted items with doubled quotes, sign-only items, and hex prefixes.
  const UnicodeString cases[] = {u" 1 , 2 ,3 ", u"1,,2", u"1,", u",1", u"\"1 \",2", u"\"1\"\"2\"", u"1\t2\n3",
                                 UnicodeString(u"1,2\0,3", 6), u"  ", u",", u"1 2 3 4", u"1 2 3 4 5", u"\"-7\" , \"8\"",
                                 u"1,2,3,", u"+5",
                                 // The plain forms, read in one pass, and their near misses.
                                 u"80,16,88,24", u"-3", u"007,-0", u"123456789,-987654321", u"1234567890",
                                 u"2147483647,-2147483648", u"2147483648", u"-", u"1,-", u"1,-,2", u"--1", u"$1F,0x10"};
  for (const UnicodeString& text : cases) {
    SCOPED_TRACE(StringToUtf8(text));
    TStringList list;
    list.SetDelimiter(u',');
    // With a non-strict delimiter, blanks split items as well as commas, and quotes group text.
    // This is the reference behaviour ParseInts must match.
    list.SetStrictDelimiter(false);
    list.SetDelimitedText(text);
    Integer expected[4] = {}, got[4] = {};
    Integer n = list.Count(), want = 0;
    bool throws = false;
    // Only 1 to 4 items can give a non-zero count. Any other count expects ParseInts to return 0.
    if (n > 0 && n <= 4) {
      try {
        // Each item is trimmed, then converted. Any item that fails means ParseInts must throw
        // EConvertError too.
        for (Integer i = 0; i < n; ++i) expected[i] = StrToInt(Trim(list[i]));
        want = n;
      } catch (const EConvertError&) {
        throws = true;
      }
    }
    if (throws) {
      EXPECT_THROW(TXmlUtils::ParseInts(text, 4, got), EConvertError);
      continue;
    }
    // An ASSERT failure here ends the whole test at the first case whose count differs.
    ASSERT_EQ(TXmlUtils::ParseInts(text, 4, got), want);
    for (Integer i = 0; i < want; ++i) EXPECT_EQ(got[i], expected[i]);
  }
}

// What reading ANode into a fresh T gives: its properties as written back, or
// the message of the fault. AGeneral: through a filter that keeps every
// name, which takes the general way rather than the walk of the library's
// own nodes.
template <class T>
UnicodeString ReadResult(const IPtr<IQZTXmlElement>& ANode, bool AGeneral) {
  // A fresh object per call, so the two ways start from the same defaults.
  T obj(nullptr);
  try {
    // The filter returns true for names to leave out. Returning false for every name keeps them
    // all and takes the general path.
    if (AGeneral)
      TXmlUtils::ReadProps(&obj, ANode, [](const TQZTString&) { return false; });
    else
      TXmlUtils::ReadProps(&obj, ANode);
  } catch (const EQZTDockStyles& e) {
    // Errors carry an "error: " prefix, so they never compare equal to written XML.
    return u"error: " + e.Message();
  }
  IPtr<IQZTXmlDocument> doc = QZTCreateXmlDocument(u"R");
  TXmlUtils::WriteProps(&obj, doc->DocumentElement());
  // The result is the object's properties written back, so the two paths are compared by what they
  // produced.
  return doc->DocumentElement()->XML();
}

TEST(QZTXmlUtils, NodeWalkAndGeneralWayReadAlike) {
  // The cases include repeated LayerType names with different case, unknown names, refused values
  // and a truncated Blend. Each must read the same both ways.
  const char16_t* probeCases[] = {
      (u"<P flag='1' SIZE='7' side='alLeft' TextColor='Blend(clBlack, clWhite, 50)' BackColor='$00112233'"
       u" Content='1, 2,3,4'><!-- c --><Caption>text</Caption>"
       u"<Normal><Layer LayerType='Stretch' Region='1,2,3,4' StretchMargins='3' RecolorTo='clRed'/>"
       u"<Layer LAYERTYPE='x' LayerType='Color' color='$00FF0000' Alpha='80'/><!-- c --></Normal>"
       u"<Hot LayerType='Center' region='-1,0,8,9' RecolorFrom='clWhite'/></P>"),
      u"<P Content='5'><Normal/></P>",
      u"<P Colr='1'/>",
      u"<P Size='1' Size2='2'/>",
      u"<P><Nope/></P>",
      u"<P TextColor='Nope'/>",
      u"<P Side='9'/>",
      u"<P Size='x'/>",
      u"<P Content='1,2'/>",
      u"<P><Content>1</Content></P>",
      u"<P Normal='1'/>",
      u"<P><Normal layertype='Color'/></P>",
      u"<P><Normal LayerType='Color' Alpha='300'/></P>",
      u"<P><Normal><Layer LayerType='Center' Region='1,2,3'/></Normal></P>",
      u"<P><Normal><Layer LayerType='Tile' Margins='1'/></Normal></P>",
      u"<P><Normal><Layer LayerType='Stretch' RecolorTo='Blend('/></Normal></P>",
  };
  for (const char16_t* xml : probeCases) {
    SCOPED_TRACE(StringToUtf8(xml));
    const UnicodeString walked = ReadResult<TQZTProbeElem>(Parse(xml), false);
    // Both paths must agree, whether they succeed or give the same error text.
    EXPECT_EQ(walked, ReadResult<TQZTProbeElem>(Parse(xml), true));
    // A non-empty result rules out both paths matching only because both produced nothing.
    EXPECT_NE(walked, u"");
  }
  // Colours an element keeps in its colour list, and a layer's colours.
  const char16_t* elemCases[] = {
      (u"<L NormalTextColor='clHighlight' hottextcolor='$00ABCDEF' SpacerHeight='4' ShowTabImage='true'>"
       u"<Background LayerType='Color' Color='Blend(clRed, clBlue, 25)' Alpha='200'/></L>"),
      u"<L NormalTextColor='Blend(clRed'/>",
      u"<L SpacerHeight='4' SpacerWidth='5'/>",
  };
  // The pin area element keeps text colours in its colour list, and its Background layer has its
  // own colour.
  for (const char16_t* xml : elemCases) {
    SCOPED_TRACE(StringToUtf8(xml));
    EXPECT_EQ(ReadResult<TQZTLeftPinAreaElem>(Parse(xml), false), ReadResult<TQZTLeftPinAreaElem>(Parse(xml), true));
  }
  // An expression stays one, as the property's setter keeps it.
  TQZTLeftPinAreaElem e(nullptr);
  TXmlUtils::ReadProps(&e, Parse(u"<L NormalTextColor='Blend(clBlack, clWhite, 50)'><Background LayerType='Color'"
                                 u" Color='Blend(clRed, clBlue, 25)'/></L>"));
  // After the general-path reading above, a direct read still keeps the colour as an expression
  // and exposes its evaluated value.
  EXPECT_TRUE(e.GetColorVal(0).Complex);
  EXPECT_EQ(e.NormalTextColor(), 0x00808080);
  ASSERT_EQ(e.Background()->LayerCount(), 1);
  // Layer 0 exists because the count was asserted as 1. The cast relies on the XML giving that
  // layer the Color type.
  auto* layer = static_cast<TQZTColorLayer*>(e.Background()->GetLayers(0));
  EXPECT_TRUE(layer->ColorVal().Complex);
}

// A layer read on its own, leaving out its type, reads alike both ways too.
TEST(QZTXmlUtils, LayerReadAlikeBothWays) {
  const char16_t* cases[] = {
      u"<Layer LayerType='Stretch' Region='1,2,3,4' StretchMargins='3,0,3,3' RecolorTo='Blend(clRed, clBlue, 25)'/>",
      u"<Layer layertype='Stretch' REGION='0,0,1,1'/>",
      u"<Layer LayerType='Stretch' Region='1,2,3,4,5'/>",
      u"<Layer LayerType='Stretch' Alpha='4'/>",
      u"<Layer LayerType='Stretch'><Region>1,2,3,4</Region></Layer>",
  };
  for (const char16_t* xml : cases) {
    SCOPED_TRACE(StringToUtf8(xml));
    UnicodeString results[2];
    for (int general = 0; general < 2; ++general) {
      // The layer is created by and belongs to a state, as layers are in the elements.
      TQZTElemState state(nullptr);
      TQZTStretchLayer* layer = state.Add<TQZTStretchLayer>();
      try {
        // One path skips LayerType by a predicate that ignores case. The other passes the name to
        // skip as a string.
        if (general)
          TXmlUtils::ReadProps(layer, Parse(xml), [](const TQZTString& N) { return QZTSameText(N, u"LayerType"); });
        else
          TXmlUtils::ReadProps(layer, Parse(xml), UnicodeString(u"LayerType"));
        IPtr<IQZTXmlDocument> doc = QZTCreateXmlDocument(u"R");
        TXmlUtils::WriteProps(layer, doc->DocumentElement());
        results[general] = doc->DocumentElement()->XML();
      } catch (const EQZTDockStyles& e) {
        results[general] = u"error: " + e.Message();
      }
    }
    // Both results come from the same code, success or error, so they must match.
    EXPECT_EQ(results[0], results[1]);
  }
}

// Descriptions whose tables number the same names differently, read in turn:
// each name is found anew for each table.
TEST(QZTXmlUtils, TablesNumberingNamesDifferentlyReadInTurn) {
  IPtr<IQZTXmlElement> a = Parse(u"<P Size='1' Flag='1' Content='2'/>");
  IPtr<IQZTXmlElement> b = Parse(u"<P Content='3' Caption='c' Size='4'/>");
  // The two descriptions list names in different orders. Reading them in turn for several rounds
  // checks that a name found for one table is not reused for the other.
  for (int round = 0; round < 3; ++round) {
    TQZTProbeElem x(nullptr), y(nullptr);
    TXmlUtils::ReadProps(&x, a);
    TXmlUtils::ReadProps(&y, b);
    EXPECT_EQ(x.Size(), 1);
    EXPECT_TRUE(x.Flag());
    EXPECT_EQ(x.GetMargins(0)->Left(), 2);
    EXPECT_EQ(y.Size(), 4);
    EXPECT_EQ(y.Caption(), u"c");
    EXPECT_EQ(y.GetMargins(0)->Left(), 3);
    // Flag is a valid name, but the unknown Colr after it must still be reported by its own name.
    EXPECT_EQ(ReadError(&x, u"<P Flag='0' Colr='1'/>"), u"TQZTProbeElem.Colr: Property not found.");
  }
}

}  // namespace
}  // namespace kestrane

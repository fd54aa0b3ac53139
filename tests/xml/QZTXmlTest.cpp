#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/rtl/Resources.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "xml/QZTXML.h"
#include "xml/QZTXmlBinary.h"
#include "xml/QZTXmlDocument.h"
#include "xml/QZTXmlParser.h"

namespace kestrane {
namespace {

std::string Utf8(const UnicodeString& s) { return StringToUtf8(s); }

IPtr<IQZTXmlDocument> NewDoc(bool preserve = false) {
  auto doc = QZTCreateXmlDocument();
  doc->SetPreserveWhiteSpace(preserve);
  return doc;
}

UnicodeString ErrorOf(const UnicodeString& xml) {
  auto doc = NewDoc();
  try {
    doc->LoadXML(xml);
  } catch (const Exception& e) {
    return e.Message();
  }
  return u"<no error>";
}

RawByteString SaveBytes(const IPtr<IQZTXmlDocument>& doc) {
  TMemoryStream s;
  doc->Save(s);
  return RawByteString(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

IPtr<IQZTXmlDocument> LoadBytes(std::string_view bytes) {
  TMemoryStream s;
  s.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
  s.SetPosition(0);
  return QZTLoadXmlDocument(s);
}

// The reserved names as a binary file's table lists them first (8-bit strings).
const std::string kReservedNameBytes =
    "\x05"
    "#text"
    "\x0E"
    "#cdata-section"
    "\x08"
    "#comment"
    "\x09"
    "#document"
    "\x03"
    "xml";

// --- name table -----------------------------------------------------------------

TEST(XmlNameTable, ReservedIdsAndCaseRules) {
  auto t = QZTCreateXmlNameTable(4096, true);
  EXPECT_EQ(t->GetID(u""), -1);
  EXPECT_EQ(t->GetName(-1), u"");
  EXPECT_EQ(t->GetName(4), u"xml");
  // The reserved names sit in the buckets of their upper-case spellings.
  EXPECT_GT(t->GetID(u"xml"), 4);
  EXPECT_EQ(t->GetID(u"Site"), t->GetID(u"Site"));
  EXPECT_NE(t->GetID(u"Site"), t->GetID(u"SITE"));

  auto ci = QZTCreateXmlNameTable(16, false);
  Integer id = ci->GetID(u"Site");
  EXPECT_EQ(ci->GetID(u"SITE"), id);
  EXPECT_EQ(ci->GetID(u"site"), id);
  EXPECT_EQ(ci->GetName(id), u"Site");
  EXPECT_EQ(ci->GetID(u"XML"), 4);
}

TEST(XmlNameTable, NamesSharingABucketStayDistinct) {
  // "Aa"/"BB"-style pairs collide under h*33+c; a one-bucket table puts every
  // name in one chain.
  auto t = QZTCreateXmlNameTable(1, true);
  std::vector<Integer> ids;
  for (int i = 0; i < 2000; ++i) ids.push_back(t->GetID(u"n" + IntToStr(i)));
  for (int i = 0; i < 2000; ++i) EXPECT_EQ(t->GetID(u"n" + IntToStr(i)), ids[i]);
  EXPECT_EQ(t->GetName(ids[1234]), u"n1234");
}

TEST(XmlNameTable, ListedAndAddedNamesKeepTheBucketOrder) {
  // A table whose names all came through GetID, and one holding the same
  // names as a subset (as after a binary load), both then taking more: the
  // entries, the IDs after switching case either way, and subsets agree.
  const char16_t* first[] = {u"b", u"B", u"a", u"Ab", u"BA", u"XML", u"Row", u"ROW", u"rOw"};
  const char16_t* later[] = {u"A", u"c", u"bA", u"C", u"row", u"Xml"};
  auto added = QZTXmlNew<TQZTXmlNameTable>(3, true);
  for (const char16_t* s : first) added->GetID(s);
  std::vector<Integer> all(static_cast<size_t>(added->Count()));
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<Integer>(i);
  IPtr<TQZTXmlNameTable> listed = added->Subset(all);
  for (const char16_t* s : later) EXPECT_EQ(listed->GetID(s), added->GetID(s)) << Utf8(s);
  EXPECT_EQ(listed->BucketEntries(), added->BucketEntries());
  for (bool sensitive : {false, true, false}) {
    added->SetCaseSensitive(sensitive);
    listed->SetCaseSensitive(sensitive);
    for (const auto& spellings : {std::vector<const char16_t*>(std::begin(first), std::end(first)),
                                  std::vector<const char16_t*>(std::begin(later), std::end(later))})
      for (const char16_t* s : spellings) EXPECT_EQ(listed->GetID(s), added->GetID(s)) << Utf8(s) << sensitive;
  }
  // Listed and added IDs picked out of order.
  const std::vector<Integer> picked = {0, 1, 2, 3, 4, added->Count() - 1, 11, 6, added->Count() - 3, 9};
  IPtr<TQZTXmlNameTable> a = added->Subset(picked), b = listed->Subset(picked);
  EXPECT_EQ(a->BucketEntries(), b->BucketEntries());
  for (Integer i = 0; i < a->Count(); ++i) EXPECT_EQ(a->NameOf(i), b->NameOf(i));
  for (Integer i = 0; i < a->Count(); ++i) EXPECT_EQ(b->GetID(b->NameOf(i)), a->GetID(a->NameOf(i)));
}

// --- model -----------------------------------------------------------------------

TEST(XmlModel, ChildListGrowth) {
  auto doc = NewDoc();
  auto root = doc->AppendElement(u"r");
  auto* list = QZTXmlNodeOf(IPtr<IQZTXmlNode>(root))->GetChilds();
  std::vector<Integer> caps;
  for (int i = 0; i < 100; ++i) {
    root->AppendElement(u"c");
    if (caps.empty() || caps.back() != list->Capacity()) caps.push_back(list->Capacity());
  }
  EXPECT_EQ(caps, (std::vector<Integer>{4, 8, 12, 28, 44, 60, 76, 95, 118}));
}

TEST(XmlModel, OwnValueAndChildren) {
  auto doc = NewDoc();
  auto e = doc->AppendElement(u"e");
  e->SetText(u"a");
  EXPECT_EQ(e->DataType(), varUString);
  e->AppendElement(u"b");
  ASSERT_EQ(e->ChildNodes()->Count(), 2);
  EXPECT_EQ(e->ChildNodes()->Item(0)->NodeType(), QZT_TEXT_NODE);
  EXPECT_EQ(e->ChildNodes()->Item(1)->NodeName(), u"b");
  EXPECT_EQ(e->DataType(), varOleStr);
  try {
    e->ChildNodes()->Item(2);
    FAIL();
  } catch (const Exception& ex) {
    EXPECT_EQ(ex.Message(), u"Getting element error: Index is out of range");
  }
}

// The in-place readers give what the copying ones give, and say where they cannot.
TEST(XmlModel, InPlaceReadersMatchTheCopyingOnes) {
  auto doc = NewDoc();
  doc->LoadXML(u"<r a=\"80,16,88,24\" b=\"\"><leaf x=\"1\"/><own>t</own><p><q/><!--c--></p></r>");
  auto root = doc->DocumentElement();
  root->SetVarAttr(u"n", Variant(Integer(7)));  // held as a number, not as text
  std::u16string_view text = u"unchanged";
  ASSERT_TRUE(root->AttrText(0, text));
  EXPECT_EQ(UnicodeString(text), root->AttrValue(0));
  ASSERT_TRUE(root->AttrText(1, text));
  EXPECT_TRUE(text.empty());
  text = u"unchanged";
  EXPECT_FALSE(root->AttrText(2, text));
  EXPECT_FALSE(root->AttrText(3, text));
  EXPECT_FALSE(root->AttrText(-1, text));
  EXPECT_EQ(text, u"unchanged");
  EXPECT_EQ(root->AttrValue(2), u"7");

  auto table = root->NameTable();
  for (Integer id : {root->NodeNameID(), root->AttrNameIDs(0), Integer(-1), Integer(100000)}) {
    std::u16string_view name = u"unchanged";
    ASSERT_TRUE(table->NameText(id, name));
    EXPECT_EQ(UnicodeString(name), table->GetName(id));
  }

  auto children = root->ChildNodes();
  ASSERT_EQ(root->ChildCount(), 3);
  for (Integer i = 0; i < children->Count(); ++i) {
    auto child = children->Item(i);
    const Integer count = child->ChildCount();  // asked before the list, as a reader asks
    EXPECT_EQ(count, child->ChildNodes()->Count()) << Utf8(child->NodeName());
  }
  EXPECT_EQ(children->Item(1)->ChildCount(), 1);  // the own value is its text child
  EXPECT_EQ(children->Item(2)->ChildCount(), 2);
}

TEST(XmlModel, AttributeValuesOfEveryLengthKeepThroughChanges) {
  // Short string values sit in the attribute's record, longer ones apart:
  // values around the boundary, read and set, changed to other kinds and
  // back, moved as records are added and removed, and copied.
  std::vector<UnicodeString> values;
  for (size_t length : {0, 1, 8, 9, 12, 13, 40, 700}) {
    UnicodeString v;
    for (size_t i = 0; i < length; ++i) v += static_cast<char16_t>(i % 3 == 2 ? 0x416 : u'a' + i % 26);
    values.push_back(v);
  }
  UnicodeString xml = u"<r";
  for (size_t i = 0; i < values.size(); ++i)
    xml += u" a" + IntToStr(static_cast<Integer>(i)) + u"=\"" + values[i] + u"\"";
  auto doc = NewDoc();
  doc->LoadXML(xml + u"/>");
  auto root = doc->DocumentElement();
  auto built = NewDoc();
  auto twin = built->AppendElement(u"r");
  for (size_t i = 0; i < values.size(); ++i) twin->SetAttr(u"a" + IntToStr(static_cast<Integer>(i)), values[i]);
  for (auto e : {root, twin}) {
    ASSERT_EQ(e->AttrCount(), static_cast<Integer>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
      std::u16string_view text;
      ASSERT_TRUE(e->AttrText(static_cast<Integer>(i), text));
      EXPECT_EQ(UnicodeString(text), values[i]) << i;
    }
  }
  EXPECT_EQ(Utf8(doc->XML()), Utf8(built->XML()));

  // Each value becomes a number, then each next value's text, then more records come.
  for (size_t i = 0; i < values.size(); ++i) {
    const auto at = static_cast<Integer>(i);
    root->SetVarAttr(u"a" + IntToStr(at), Variant(at));
    EXPECT_EQ(root->GetAttrType(u"a" + IntToStr(at)), varInteger);
    root->SetAttrValue(at, values[(i + 1) % values.size()]);
  }
  for (Integer i = 0; i < 40; ++i) root->SetAttr(u"b" + IntToStr(i), values[static_cast<size_t>(i) % values.size()]);
  root->RemoveAttr(u"a0");
  auto copy = root->CloneNode(true);
  for (IPtr<IQZTXmlNode> e : {IPtr<IQZTXmlNode>(root), copy}) {
    ASSERT_EQ(e->AttrCount(), static_cast<Integer>(values.size()) + 39);
    for (size_t i = 1; i < values.size(); ++i)
      EXPECT_EQ(e->GetAttr(u"a" + IntToStr(static_cast<Integer>(i))), values[(i + 1) % values.size()]) << i;
    for (Integer i = 0; i < 40; ++i)
      EXPECT_EQ(e->GetAttr(u"b" + IntToStr(i)), values[static_cast<size_t>(i) % values.size()]) << i;
  }
  EXPECT_EQ(Utf8(copy->XML()), Utf8(root->XML()));
}

TEST(XmlModel, InsertMovesAndRefusesCycles) {
  auto doc = NewDoc();
  auto a = doc->AppendElement(u"a");
  auto b = doc->AppendElement(u"b");
  auto x = a->AppendElement(u"x");
  IPtr<IQZTXmlNode> xn = x;
  b->AppendChild(xn);  // detached from a first
  EXPECT_EQ(a->ChildNodes()->Count(), 0);
  EXPECT_EQ(b->ChildNodes()->Count(), 1);
  EXPECT_TRUE(x->ParentNode() == IPtr<IQZTXmlNode>(b));
  EXPECT_THROW(x->AppendChild(IPtr<IQZTXmlNode>(b)), Exception);
  EXPECT_THROW(x->AppendChild(xn), Exception);
  EXPECT_EQ(b->ChildNodes()->Count(), 1);

  auto y = b->AppendElement(u"y");
  b->InsertBefore(IPtr<IQZTXmlNode>(y), xn);  // reorder within one list
  EXPECT_EQ(b->ChildNodes()->Item(0)->NodeName(), u"y");
  b->InsertBefore(doc->CreateElement(u"z"), nullptr);  // nil appends
  EXPECT_EQ(b->ChildNodes()->Item(2)->NodeName(), u"z");
  b->ReplaceChild(doc->CreateElement(u"q"), doc->CreateElement(u"none"));
  EXPECT_EQ(b->ChildNodes()->Count(), 3);
  EXPECT_EQ(b->RemoveChild(xn), 1);
  EXPECT_EQ(x->ParentNode(), nullptr);
}

TEST(XmlModel, TextSearchAndClone) {
  auto doc = NewDoc();
  doc->LoadXML(u"<a><x>1<x>2</x></x><y><x>3</x></y> t <![CDATA[ c ]]></a>");
  auto a = doc->DocumentElement();
  EXPECT_EQ(a->Text(), u"1 2 3  t c");  // text keeps leading blanks, CDATA is trimmed
  EXPECT_EQ(a->GetElementsByTagName(u"x")->Count(), 2);
  auto clone = a->CloneNode(true);
  EXPECT_EQ(clone->XML(), a->XML());
  EXPECT_EQ(clone->ParentNode(), nullptr);
  EXPECT_EQ(a->CloneNode(false)->ChildNodes()->Count(), 0);
  EXPECT_EQ(a->SelectNodes(u"x")->Count(), 1);
  EXPECT_TRUE(a->SelectSingleNode(u"y"));
  try {
    a->SelectNodes(u"y/x");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"This feature isn't implemented yet in QZTXML");
  }
  try {
    a->NeedChild(u"zz");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Error: child element \"zz\" not found.");
  }
  EXPECT_TRUE(a->EnsureChild(u"zz"));
  EXPECT_EQ(a->GetChildText(u"y", u"-"), u"3");
}

TEST(XmlModel, CDATAReplacementSplitsTerminator) {
  auto doc = NewDoc();
  auto e = doc->AppendElement(u"e");
  e->ReplaceTextByCDATASection(u"a]]>b");
  ASSERT_EQ(e->ChildNodes()->Count(), 2);
  EXPECT_EQ(e->ChildNodes()->Item(0)->Text(), u"a]");
  EXPECT_EQ(e->ChildNodes()->Item(1)->Text(), u"]>b");
  EXPECT_EQ(e->XML(), u"\r\n<e><![CDATA[a]]]><![CDATA[]>b]]></e>");
}

TEST(XmlModel, CaseSwitchStaysInItsDocument) {
  auto one = QZTCreateXmlDocument(u"Root");
  auto two = QZTCreateXmlDocument(u"Root");
  one->SetCaseSensitive(false);
  EXPECT_TRUE(one->DocumentElement()->SelectSingleNode(u"x") == nullptr);
  one->DocumentElement()->AppendElement(u"Item");
  EXPECT_TRUE(one->DocumentElement()->SelectSingleNode(u"ITEM"));
  two->DocumentElement()->AppendElement(u"Item");
  EXPECT_FALSE(two->DocumentElement()->SelectSingleNode(u"ITEM"));
  EXPECT_TRUE(QZTXmlDefaultNames()->CaseSensitive());

  auto three = QZTCreateXmlDocument(u"Root", u"1.0", u"", false);
  EXPECT_FALSE(three->CaseSensitive());
  three->DocumentElement()->AppendElement(u"Pane");
  EXPECT_TRUE(three->DocumentElement()->SelectSingleNode(u"PANE"));
  EXPECT_TRUE(QZTXmlDefaultNames()->CaseSensitive());

  // A node moved between documents on different tables keeps its names.
  IPtr<IQZTXmlNode> item = one->DocumentElement()->SelectSingleNode(u"item");
  item->SetAttr(u"Attr", u"v");
  two->DocumentElement()->AppendChild(item);
  EXPECT_EQ(item->NodeName(), u"Item");
  EXPECT_EQ(item->GetAttr(u"Attr"), u"v");
}

TEST(XmlModel, NodesOutliveTheirDocumentAndThread) {
  // A node and a child list kept after the document is gone stay whole.
  IPtr<IQZTXmlNode> kept;
  IPtr<IQZTXmlNodeList> list;
  {
    auto doc = NewDoc();
    doc->LoadXML(u"<r><a x=\"1\"><b/>text</a></r>");
    kept = doc->DocumentElement()->ChildNodes()->Item(0);
    list = kept->ChildNodes();
  }
  EXPECT_EQ(kept->GetAttr(u"x"), u"1");
  EXPECT_EQ(kept->ParentNode(), nullptr);
  kept = nullptr;
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->Item(1)->Text(), u"text");
  list = nullptr;
  // A list that is no node's child list (a search result) leaves the parents
  // of its nodes alone when it goes.
  {
    auto doc = NewDoc();
    doc->LoadXML(u"<r><a/><s><a/></s></r>");
    auto root = doc->DocumentElement();
    doc->GetElementsByTagName(u"a");
    EXPECT_TRUE(root->ChildNodes()->Item(0)->ParentNode() == IPtr<IQZTXmlNode>(root));
    EXPECT_EQ(root->ChildNodes()->Item(1)->ChildNodes()->Item(0)->ParentNode()->NodeName(), u"s");
  }
  // Trees made on one thread may be freed on another, then memory reused.
  std::vector<IPtr<IQZTXmlDocument>> docs(4);
  std::thread maker([&] {
    for (auto& d : docs) {
      d = QZTCreateXmlDocument(u"", u"1.0", u"", true, QZTCreateXmlNameTable());
      d->LoadXML(u"<r><a x=\"1\"/><b y=\"22222222\">t</b></r>");
    }
  });
  maker.join();
  for (auto& d : docs) EXPECT_EQ(d->DocumentElement()->ChildNodes()->Item(1)->GetAttr(u"y"), u"22222222");
  docs.clear();
  auto doc = NewDoc();
  doc->LoadXML(u"<r><a x=\"1\"/><b y=\"22222222\">t</b></r>");
  EXPECT_EQ(doc->XML(), u"\r\n<r>\r\n\t<a x=\"1\"/>\r\n\t<b y=\"22222222\">t</b>\r\n</r>");
}

TEST(XmlModel, DeepTreeFreesWithoutRecursion) {
  auto doc = NewDoc();
  IPtr<IQZTXmlNode> n = doc->AppendElement(u"r");
  for (int i = 0; i < 200000; ++i) n = n->AppendElement(u"d");
  n = nullptr;
  // Walks over the tree refuse it with a clear error.
  EXPECT_THROW(doc->XML(), Exception);
  EXPECT_THROW(doc->CloneNode(true), Exception);
  EXPECT_THROW(doc->Text(), Exception);
  EXPECT_THROW(doc->BinaryXML(), Exception);
  doc = nullptr;
}

TEST(XmlModel, NodesKeptFromAWideNestedTreeStayWhole) {
  // Wide lists inside wide lists, some nodes held from outside at the start,
  // middle and end of a list: when the tree goes, they lose their parents and
  // keep their own subtrees.
  UnicodeString xml = u"<r>";
  for (int i = 0; i < 300; ++i) {
    xml += u"<g n=\"" + IntToStr(i) + u"\">";
    for (int k = 0; k < 40; ++k) xml += u"<i><j>" + IntToStr(i * 40 + k) + u"</j></i>";
    xml += u"</g>";
  }
  xml += u"</r>";
  std::vector<IPtr<IQZTXmlNode>> kept;
  {
    auto doc = NewDoc();
    doc->LoadXML(xml);
    auto groups = doc->DocumentElement()->ChildNodes();
    for (int i : {0, 1, 150, 299}) kept.push_back(groups->Item(i));
    kept.push_back(groups->Item(7)->ChildNodes()->Item(39));
    kept.push_back(groups->Item(298)->ChildNodes()->Item(0)->ChildNodes()->Item(0));
  }
  for (const auto& n : kept) EXPECT_EQ(n->ParentNode(), nullptr);
  EXPECT_EQ(kept[2]->GetAttr(u"n"), u"150");
  ASSERT_EQ(kept[2]->ChildNodes()->Count(), 40);
  EXPECT_EQ(kept[2]->ChildNodes()->Item(39)->Text(), u"6039");
  EXPECT_TRUE(kept[2]->ChildNodes()->Item(39)->ParentNode() == kept[2]);
  EXPECT_EQ(kept[0]->ChildNodes()->Item(0)->Text(), u"0");
  ASSERT_EQ(kept[3]->ChildNodes()->Count(), 40);
  EXPECT_EQ(kept[3]->ChildNodes()->Item(39)->Text(), u"11999");
  EXPECT_EQ(kept[4]->Text(), u"319");
  EXPECT_EQ(kept[5]->NodeName(), u"j");
  EXPECT_EQ(kept[5]->Text(), u"11920");
}

// --- parser ---------------------------------------------------------------------

TEST(XmlParser, ErrorMessages) {
  struct Case {
    const char16_t* xml;
    const char16_t* message;
  } cases[] = {
      {u"<a>&#x;</a>", u"Waiting hexadecimal number"},
      {u"<a>&", u"Waiting \"#\" or managing symbol name"},
      {u"<a>&AMP;</a>", u"Incorrect name of a managing symbol"},
      {u"<a>&amp</a>", u"Waiting \";\""},
      {u"<a></b>", u"Waiting \"a\""},
      {u"<abc></abd>", u"Waiting \"c\""},
      {u"<a x=\"<\"/>", u"Symbol \"<\" cannot used in attribute values"},
      {u"<a x=\"1", u"Waiting \"\"\""},
      {u"<a x=", u"Waiting attribute value"},
      {u"<a x=1/>", u"Waiting string constant"},
      {u"<!-- open", u"Waiting \"-->\""},
      {u"<a", u"Setting of element isn't finished"},
      {u"<a\"/>", u"Invalid symbol in the element name"},
      {u"< a/>", u"Name should began with the letter or symbol \"_\""},
      {u"<a>&#X41;</a>", u"Waiting number"},
      {u"<a>&#99999999999;</a>", u"Waiting number"},
      {u"<a>", u"Waiting \"/\""},
      {u"<a x=\"1\" 1>", u"Waiting \">\""},
      {u"<a/ >", u"Waiting \">\""},
      {u"<!DOCTYPX a>", u"Waiting \"E\""},
      {u"<![CDATA[x", u"Waiting \"]]>\""},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8(ErrorOf(c.xml)), Utf8(c.message)) << Utf8(c.xml);
}

TEST(XmlParser, TextEntitiesAndWhiteSpace) {
  auto doc = NewDoc();
  doc->LoadXML(u"<a x=\"1\" x=\"2\" y='&lt;&#65;&#x42;'>  text  <b/>&#x1F600;</a>");
  auto a = doc->DocumentElement();
  EXPECT_EQ(a->AttrCount(), 2);
  EXPECT_EQ(a->GetAttr(u"x"), u"2");
  EXPECT_EQ(a->GetAttr(u"y"), u"<AB");
  EXPECT_EQ(a->ChildNodes()->Item(0)->Text(), u"  text");
  EXPECT_EQ(a->ChildNodes()->Item(2)->Text(), u"\uF600");

  doc->LoadXML(u"<a>   </a>");
  EXPECT_EQ(doc->DocumentElement()->ChildNodes()->Count(), 0);
  auto pdoc = NewDoc(true);
  pdoc->LoadXML(u"<a>   <b/></a>");
  auto pa = pdoc->DocumentElement();
  ASSERT_EQ(pa->ChildNodes()->Count(), 3);
  EXPECT_EQ(pa->ChildNodes()->Item(0)->Text(), u"");
  EXPECT_EQ(pa->ChildNodes()->Item(2)->Text(), u"");
}

TEST(XmlParser, AttributesAndNamesInBulk) {
  // Repeats mixing plain values and values with entities, in place.
  auto doc = NewDoc();
  doc->LoadXML(u"<e a=\"1\" b=\"x&amp;y\" a=\"2&lt;\" c='z' b=\"w\" d=\"&#x416;&gt;\"/>");
  auto e = doc->DocumentElement();
  ASSERT_EQ(e->AttrCount(), 4);
  const char16_t* names[] = {u"a", u"b", u"c", u"d"};
  const char16_t* values[] = {u"2<", u"w", u"z", u"\u0416>"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(e->AttrNames(i), names[i]);
    EXPECT_EQ(e->AttrValue(i), values[i]);
  }
  // More distinct names than any lookup cache holds, each met several times,
  // some alike but for case or length (on a table of their own, so the
  // shared one stays small for the other tests).
  doc = QZTCreateXmlDocument(u"", u"1.0", u"", true, QZTCreateXmlNameTable());
  UnicodeString xml = u"<r>";
  for (int round = 0; round < 3; ++round)
    for (int i = 0; i < 3000; ++i)
      xml += u"<n" + IntToStr(i) + u" N" + IntToStr(i) + u"=\"" + IntToStr(i) + u"\" n" + IntToStr(i) + u"0=\"\"/>";
  doc->LoadXML(xml + u"</r>");
  auto list = doc->DocumentElement()->ChildNodes();
  ASSERT_EQ(list->Count(), 9000);
  for (int k = 0; k < 9000; k += 7) {
    auto n = list->Item(k);
    const UnicodeString i = IntToStr(k % 3000);
    EXPECT_EQ(n->NodeName(), u"n" + i);
    EXPECT_EQ(n->AttrNames(0), u"N" + i);
    EXPECT_EQ(n->AttrNames(1), u"n" + i + u"0");
    EXPECT_EQ(n->GetAttr(u"N" + i), i);
  }
  // A long list: repeats within, across and after the first few dozen keep
  // the first one's place and take the last one's value; new names get IDs
  // in the order they first appear, on any input form. Some names are longer
  // than the parser's name cache keeps, some differ from others in case only.
  for (bool bytes : {false, true})
    for (bool sensitive : {true, false}) {
      UnicodeString list = u"<e";
      std::vector<std::pair<UnicodeString, UnicodeString>> expected;
      auto add = [&](const UnicodeString& name, const UnicodeString& value) {
        list += u" " + name + u"=\"" + value + u"\"";
        auto at = std::find_if(expected.begin(), expected.end(), [&](const auto& a) {
          return sensitive ? a.first == name : UpperCase(a.first) == UpperCase(name);
        });
        if (at == expected.end())
          expected.emplace_back(name, value);
        else
          at->second = value;
      };
      for (int i = 0; i < 300; ++i) {
        const UnicodeString n = IntToStr(i * 7 % 200);
        add(i % 5 == 0   ? u"an_attribute_with_a_long_name_" + n
            : i % 3 == 0 ? u"LONG" + n
                         : u"long" + n,
            u"v" + IntToStr(i));
      }
      add(u"long3", u"&amp;last");
      auto d = QZTCreateXmlDocument(u"", u"1.0", u"", true, QZTCreateXmlNameTable(4096, sensitive));
      if (bytes) {
        TStringStream in(RawByteString("\xEF\xBB\xBF") + StringToUtf8(list + u"/>"));
        d->Load(in);
      } else {
        d->LoadXML(list + u"/>");
      }
      auto e2 = d->DocumentElement();
      ASSERT_EQ(e2->AttrCount(), static_cast<Integer>(expected.size()));
      for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(e2->AttrNames(static_cast<Integer>(i)), expected[i].first) << i;
        EXPECT_EQ(e2->AttrValue(static_cast<Integer>(i)),
                  expected[i].first == u"long3" ? u"&last" : expected[i].second);
        if (i > 0) {
          EXPECT_GT(e2->AttrNameIDs(static_cast<Integer>(i)), e2->AttrNameIDs(static_cast<Integer>(i - 1)));
        }
      }
    }
  // Case-insensitive: a spelling not met before still finds the first one's ID.
  auto ci = QZTCreateXmlDocument(u"", u"1.0", u"", false);
  ci->LoadXML(u"<Row><row/><ROW/><rOw/></ROW>");
  auto row = ci->DocumentElement();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(row->ChildNodes()->Item(i)->NodeNameID(), row->NodeNameID());
}

TEST(XmlParser, ValuesReadAndWrittenWholeWithAMarkAtEveryOffset) {
  // Values are read and written many units at a time: a markup character, a
  // line break or a character beyond ASCII (some whose low byte is markup) at
  // every offset of values up to past two such blocks, in either quote, read
  // from text and from UTF-8; each saves as the document's text (ANSI, UTF-8).
  const char16_t marks[] = {u'\'', u'"', u'&', u'<', u'>', u'\r', 0xE9, 0x13C, 0x2226, 0x8022};
  // Lengths 1 to 18 (one block and a tail), then 31 to 34 (past two).
  for (size_t length = 1; length <= 34; length += length == 18 ? 13 : 1) {
    for (char16_t mark : marks) {
      for (size_t at = 0; at < length; ++at) {
        UnicodeString value(length, u'v');
        value[at] = mark;
        for (char16_t quote : {u'"', u'\''}) {
          UnicodeString xml = u"<r a=" + UnicodeString(1, quote);
          for (char16_t c : value)
            xml += c == u'&'    ? u"&amp;"
                   : c == u'<'  ? u"&lt;"
                   : c == u'\r' ? u"&#13;"
                   : c == quote ? u"&#" + IntToStr(c) + u";"
                                : UnicodeString(1, c);
          xml += UnicodeString(1, quote) + u"/>";
          auto doc = NewDoc();
          doc->LoadXML(xml);
          ASSERT_EQ(doc->DocumentElement()->GetAttr(u"a"), value) << Utf8(xml);
          ASSERT_EQ(SaveBytes(doc), StringToAnsi(doc->XML())) << Utf8(xml);
          auto utf8 = LoadBytes("\xEF\xBB\xBF" + StringToUtf8(xml));
          ASSERT_EQ(utf8->DocumentElement()->GetAttr(u"a"), value) << Utf8(xml);
          ASSERT_EQ(SaveBytes(utf8), "\xEF\xBB\xBF" + StringToUtf8(utf8->XML())) << Utf8(xml);
        }
      }
    }
  }
}

TEST(XmlParser, MarkupOtherThanElements) {
  auto doc = NewDoc();
  doc->LoadXML(u"<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e \"v\">]><a><!--x--y--><![CDATA[p]]q]]></a>");
  auto list = doc->ChildNodes();
  // In a case-sensitive table the declaration is a PI with data text.
  EXPECT_EQ(list->Item(0)->NodeType(), QZT_PROCESSING_INSTRUCTION_NODE);
  EXPECT_EQ(list->Item(0)->Text(), u"version=\"1.0\"");
  // The DOCTYPE skip ends at the first ">" inside the subset.
  EXPECT_EQ(list->Item(1)->Text(), u"]>");
  auto a = doc->DocumentElement();
  EXPECT_EQ(a->ChildNodes()->Item(0)->Text(), u"x--y");
  EXPECT_EQ(a->ChildNodes()->Item(1)->Text(), u"p]]q");

  auto ci = QZTCreateXmlDocument(u"", u"1.0", u"", false);
  ci->LoadXML(u"<?xml version=\"1.0\" encoding=\"utf-8\"?><A></a>");
  EXPECT_EQ(ci->ChildNodes()->Item(0)->AttrCount(), 2);
}

TEST(XmlParser, FailedLoadKeepsDocument) {
  auto doc = NewDoc();
  doc->LoadXML(u"<keep/>");
  EXPECT_THROW(doc->LoadXML(u"<a><b></a>"), Exception);
  EXPECT_EQ(doc->DocumentElement()->NodeName(), u"keep");
  UnicodeString deep;
  for (int i = 0; i < 5000; ++i) deep += u"<d>";
  try {
    doc->LoadXML(deep);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"XML nesting is deeper than 1024 levels");
  }
  EXPECT_EQ(doc->DocumentElement()->NodeName(), u"keep");
}

// --- writer and load/save ------------------------------------------------------------

TEST(XmlWriter, GoldenBytes) {
  auto doc = QZTCreateXmlDocument(u"sitelist", u"1.0", u"utf-8");
  auto site = doc->DocumentElement()->AppendElement(u"site");
  site->SetAttr(u"id", u"a\"b'c");
  site->AppendElement(u"zone")->SetText(u"x<y");
  site->AppendElement(u"empty");
  doc->DocumentElement()->AppendElement(u"\u0437");
  EXPECT_EQ(SaveBytes(doc),
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<sitelist>\r\n\t<site id=\"a&quot;b'c\">"
            "\r\n\t\t<zone>x&lt;y</zone>\r\n\t\t<empty/>\r\n\t</site>\r\n\t<\xD0\xB7/>\r\n</sitelist>");

  auto ansi = QZTCreateXmlDocument(u"Style", u"1.0");
  EXPECT_EQ(SaveBytes(ansi), "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<Style/>");
  ansi->SetPreserveWhiteSpace(true);
  ansi->DocumentElement()->AppendElement(u"a")->AppendElement(u"b");
  EXPECT_EQ(SaveBytes(ansi), "<?xml version=\"1.0\" encoding=\"windows-1251\"?><Style><a><b/></a></Style>");
}

TEST(XmlWriter, ParseSaveIsByteStable) {
  const char* corpus[] = {
      ("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<sitelist><site id=\"\xD0\x96\" w=\"1.5\">"
       "<zone kind=\"TABS\"><zone kind=\"PANEL\" name=\"Output\"/></zone></site></sitelist>"),
      "<a>text<b>more</b>tail<!--c--><![CDATA[d]]><?pi data?></a>",
      "<a x='&amp;&lt;&gt;&quot;&apos;'>line1\nline2<b/></a>",
      "\xFF\xFE<\0a\0/\0>\0",
  };
  for (const char* raw : corpus) {
    std::string bytes(raw, raw == corpus[3] ? 10 : std::strlen(raw));
    auto first = LoadBytes(bytes);
    RawByteString once = SaveBytes(first);
    RawByteString twice = SaveBytes(LoadBytes(once));
    EXPECT_EQ(once, twice) << raw;
  }
}

TEST(XmlWriter, StreamedSaveMatchesWholeText) {
  // Large enough to be handed to the stream in several pieces.
  for (const char16_t* encoding : {u"utf-8", u"windows-1251", u"utf-16"}) {
    auto doc = QZTCreateXmlDocument(u"root", u"1.0", encoding);
    auto root = doc->DocumentElement();
    for (int i = 0; i < 60000; ++i) {
      auto item = root->AppendElement(u"item");
      item->SetAttr(u"name", u"\u0416 " + IntToStr(i));
      if (i % 3 == 0) item->AppendElement(u"empty");
      if (i % 5 == 0) item->AppendText(u"line\r\n");
      if (i % 7 == 0) item->AppendElement(u"deep")->AppendElement(u"er")->SetText(u"x");
    }
    auto* d = static_cast<TQZTXmlDocument*>(QZTXmlNodeOf(IPtr<IQZTXmlNode>(doc)));
    RawByteString whole = d->SaveToBytes();
    ASSERT_GT(whole.size(), 2u << 20);
    EXPECT_TRUE(SaveBytes(doc) == whole) << Utf8(encoding);
  }
}

TEST(XmlWriter, NamesAreWrittenAsTheTextHasThem) {
  // More names than the writer keeps encoded, short and long, some with
  // line breaks (a processing instruction's target with one moves its
  // element's end tag onto a line of its own), each met several times.
  for (const char16_t* encoding : {u"utf-8", u"windows-1251", u"utf-16"}) {
    auto doc = QZTCreateXmlDocument(u"root", u"1.0", encoding);
    auto root = doc->DocumentElement();
    for (int i = 0; i < 1200; ++i) {
      UnicodeString name = u"n" + IntToStr(i % 600) + (i % 2 ? u"\u0416" : u"");
      if (i % 10 == 0) name += u"\r\nsecond-line";
      auto e = root->AppendElement(name);
      e->SetAttr(u"attribute-name-of-more-than-thirty-two-bytes-" + IntToStr(i % 3), u"v");
      if (i % 4 == 0) e->AppendElement(u"child");
      if (i % 4 == 1) e->AppendProcessingInstruction(u"target\r\nline", u"data");
    }
    const UnicodeString text = doc->XML();
    RawByteString expected;
    if (UnicodeString(encoding) == u"utf-8") {
      expected = "\xEF\xBB\xBF" + StringToUtf8(text);
    } else if (UnicodeString(encoding) == u"utf-16") {
      expected = "\xFF\xFE";
      for (char16_t c : text) expected += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    } else {
      expected = StringToAnsi(text);
    }
    EXPECT_EQ(SaveBytes(doc), expected) << Utf8(encoding);
  }
}

TEST(XmlWriter, LongValuesEncodeAcrossPieces) {
  // Values far longer than the writer's working pieces, with escapes, line
  // breaks and characters beyond ASCII (pairs too) at every offset: each
  // encoding's bytes are those of the document's text.
  UnicodeString value;
  const char16_t* parts[] = {u"a", u"&", u"\u0416", u"\U0001F600", u"\"", u"<>", u"\r\n", u"bc", u"\u00E9\u00E9"};
  for (int i = 0; value.size() < 70000; ++i) value += parts[(i * 7 + i / 9) % 9];
  for (const char16_t* encoding : {u"utf-8", u"windows-1251"}) {
    auto doc = QZTCreateXmlDocument(u"root", u"1.0", encoding);
    auto root = doc->DocumentElement();
    root->SetAttr(u"v", value);
    root->AppendText(value);
    root->AppendElement(u"\u0416")->SetText(value);
    const UnicodeString text = doc->XML();
    const bool utf8 = UnicodeString(encoding) == u"utf-8";
    RawByteString expected = utf8 ? "\xEF\xBB\xBF" + StringToUtf8(text) : StringToAnsi(text);
    EXPECT_EQ(SaveBytes(doc), expected) << Utf8(encoding);
    auto* d = static_cast<TQZTXmlDocument*>(QZTXmlNodeOf(IPtr<IQZTXmlNode>(doc)));
    EXPECT_EQ(d->SaveToBytes(), expected) << Utf8(encoding);
    if (utf8) {
      EXPECT_EQ(LoadBytes(expected)->DocumentElement()->GetAttr(u"v"), value);
    }
  }
}

TEST(XmlWriter, Utf8SurvivesAndReadsBack) {
  auto doc = LoadBytes("\xEF\xBB\xBF<\xD0\xB8\xD0\xBC\xD1\x8F a=\"\xE2\x82\xAC \xF0\x9F\x98\x80\"/>");
  auto root = doc->DocumentElement();
  EXPECT_EQ(root->NodeName(), u"\u0438\u043C\u044F");
  EXPECT_EQ(root->GetAttr(u"a"), u"\u20AC \U0001F600");
  root->SetAttr(u"b", u"\u00E9");
  root->SetChildText(u"c", u"\u4E2D");
  auto again = LoadBytes(SaveBytes(doc));
  EXPECT_EQ(again->DocumentElement()->GetAttr(u"b"), u"\u00E9");
  EXPECT_EQ(again->DocumentElement()->GetChildText(u"c"), u"\u4E2D");
  // A byte that starts no valid sequence is kept as its ANSI character.
  EXPECT_EQ(LoadBytes("\xEF\xBB\xBF<a b=\"\xC0\"/>")->DocumentElement()->GetAttr(u"b"), u"\u0410");
}

// The bytes a document saves, from its text and the encoding it was read in.
RawByteString EncodedAs(TQZTBOM anEncoding, const UnicodeString& aText) {
  if (anEncoding == bomUTF8) return "\xEF\xBB\xBF" + StringToUtf8(aText);
  if (anEncoding != bomUTF16LE) return StringToAnsi(aText);
  RawByteString bytes = "\xFF\xFE";
  for (char16_t c : aText) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  return bytes;
}

TEST(XmlWriter, TextReadAsBytesActsAsWideText) {
  // Read text of ASCII characters is held as its bytes: it must read, save,
  // clone, change and take the binary form exactly as the same text built
  // through the API (held as UTF-16), in each input form, with entities
  // decoded in it and line breaks moving end tags as before.
  const UnicodeString texts[] = {u"plain",   u" a & b <c> \"q\" '", u"line\r\nbreak",
                                 u"A\u0416", u"\u0436t\u0436",      u"x]]>y"};
  const char* body =
      "<r><a>plain</a><b> a &amp; b &lt;c&gt; &quot;q&quot; &apos;  </b><c>line\r\nbreak</c>"
      "<d>&#65;&#x416;</d><e>@</e><f>x]]&gt;y</f><![CDATA[k&]]></r>";
  struct Form {
    const char* name;
    TQZTBOM bom;
  };
  for (const Form form : {Form{"utf-8", bomUTF8}, Form{"ansi", bomNone}, Form{"utf-16", bomUTF16LE}}) {
    UnicodeString wide = AnsiToString(body);
    wide.replace(wide.find(u'@'), 1, u"\u0436t\u0436");
    RawByteString bytes = EncodedAs(form.bom, wide);
    if (form.bom == bomNone) {
      ASSERT_EQ(AnsiToString(bytes), wide);
    }
    auto doc = LoadBytes(bytes);
    auto* d = static_cast<TQZTXmlDocument*>(QZTXmlNodeOf(IPtr<IQZTXmlNode>(doc)));
    ASSERT_EQ(d->FBOM, form.bom) << form.name;

    auto twin = QZTCreateXmlDocument(u"", u"1.0", u"", QZTXmlDefaultCaseSensitive, QZTCreateXmlNameTable());
    auto twinRoot = twin->AppendElement(u"r");
    for (size_t i = 0; i < std::size(texts); ++i)
      twinRoot->AppendElement(UnicodeString(1, static_cast<char16_t>(u'a' + i)))->AppendText(texts[i]);
    twinRoot->AppendCDATA(u"k&");

    auto root = doc->DocumentElement();
    ASSERT_EQ(root->ChildNodes()->Count(), 7) << form.name;
    for (size_t i = 0; i < std::size(texts); ++i) {
      auto t = root->ChildNodes()->Item(static_cast<Integer>(i))->ChildNodes()->Item(0);
      EXPECT_EQ(t->Text(), texts[i]) << form.name << i;
      EXPECT_EQ(t->DataType(), varUString) << form.name << i;
      EXPECT_EQ(t->NodeValue().VType(), varUString) << form.name << i;
      EXPECT_EQ(t->NodeValue().RawStr(), texts[i]) << form.name << i;
    }
    EXPECT_EQ(root->Text(), u"plain  a & b <c> \"q\" ' line\r\nbreak A\u0416 \u0436t\u0436 x]]>y k&");
    EXPECT_EQ(Utf8(doc->XML()), Utf8(twin->XML())) << form.name;
    EXPECT_EQ(SaveBytes(doc), EncodedAs(form.bom, doc->XML())) << form.name;
    EXPECT_EQ(d->SaveToBytes(), EncodedAs(form.bom, doc->XML())) << form.name;
    EXPECT_EQ(Utf8(root->CloneNode(true)->XML()), Utf8(twinRoot->XML())) << form.name;
    EXPECT_TRUE(d->SaveBinaryToBytes(0) ==
                static_cast<TQZTXmlDocument*>(QZTXmlNodeOf(IPtr<IQZTXmlNode>(twin)))->SaveBinaryToBytes(0))
        << form.name;
    auto fromBinary = QZTCreateXmlDocument();
    TMemoryStream binary;
    doc->SaveBinary(binary);
    binary.SetPosition(0);
    fromBinary->Load(binary);
    EXPECT_EQ(Utf8(fromBinary->XML()), Utf8(doc->XML())) << form.name;

    // Changed through the node, the text is the new value; the others stay.
    auto a = root->ChildNodes()->Item(0)->ChildNodes()->Item(0);
    auto b = root->ChildNodes()->Item(1)->ChildNodes()->Item(0);
    auto c = root->ChildNodes()->Item(2)->ChildNodes()->Item(0);
    a->SetNodeValue(Variant(7));
    b->SetText(u"\u0416 & more");
    c->AsText()->SetNodeValue(Variant(u"<x>"));
    twinRoot->ChildNodes()->Item(0)->ChildNodes()->Item(0)->SetNodeValue(Variant(7));
    twinRoot->ChildNodes()->Item(1)->ChildNodes()->Item(0)->SetText(u"\u0416 & more");
    twinRoot->ChildNodes()->Item(2)->ChildNodes()->Item(0)->SetNodeValue(Variant(u"<x>"));
    EXPECT_EQ(a->DataType(), varInteger);
    EXPECT_EQ(a->Text(), u"7");
    EXPECT_EQ(b->Text(), u"\u0416 & more");
    EXPECT_EQ(Utf8(doc->XML()), Utf8(twin->XML())) << form.name;
    EXPECT_EQ(SaveBytes(doc), EncodedAs(form.bom, doc->XML())) << form.name;
    EXPECT_NE(doc->XML().find(u"<c>&lt;x&gt;</c>"), UnicodeString::npos) << form.name;
  }
}

TEST(XmlWriter, CommentAndPiCannotBreakOut) {
  auto doc = QZTCreateXmlDocument(u"r");
  doc->DocumentElement()->AppendComment(u"a-->b");
  doc->DocumentElement()->AppendProcessingInstruction(u"t", u"x?>y");
  UnicodeString xml = doc->XML();
  auto again = NewDoc();
  again->LoadXML(xml);
  auto r = again->DocumentElement();
  ASSERT_EQ(r->ChildNodes()->Count(), 2);
  EXPECT_EQ(r->ChildNodes()->Item(0)->NodeType(), QZT_COMMENT_NODE);
  EXPECT_EQ(r->ChildNodes()->Item(1)->NodeType(), QZT_PROCESSING_INSTRUCTION_NODE);
}

TEST(XmlLoad, EncodingsByMark) {
  std::string utf16("\xFF\xFE<\0a\0 \0x\0=\0\"\0\x16\x04\"\0/\0>\0", 22);
  auto doc = LoadBytes(utf16);
  EXPECT_EQ(doc->DocumentElement()->GetAttr(u"x"), u"\u0416");
  RawByteString saved = SaveBytes(doc);
  EXPECT_EQ(saved.substr(0, 2), "\xFF\xFE");

  for (std::string mark : {std::string("\xFE\xFF", 2), std::string("\0\0\xFE\xFF", 4), std::string("\xFF\xFE\0\0", 4),
                           std::string("+/v", 3)}) {
    try {
      LoadBytes(mark + "<a/>");
      ADD_FAILURE();
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), u"This encoding isn't supported");
    }
  }
  // No mark: the ANSI code page, saved back without a mark.
  auto ansi = LoadBytes("<a x=\"\xC0\"/>");
  EXPECT_EQ(ansi->DocumentElement()->GetAttr(u"x"), u"\u0410");
  EXPECT_EQ(SaveBytes(ansi), "\r\n<a x=\"\xC0\"/>");
  // Fourteen bytes of header alone are text, not binary.
  EXPECT_THROW(LoadBytes("< binary-xml >"), Exception);
}

TEST(XmlLoad, AnsiBytesDecodeAsTheCodePage) {
  // Every byte from 0x80 up, between ASCII, read as the code page does.
  std::string high;
  for (int b = 0x80; b <= 0xFF; ++b) high += static_cast<char>(b);
  std::string bytes = "<a v=\"x" + high + "y\">" + high + high + "</a>";
  auto doc = LoadBytes(bytes);
  EXPECT_EQ(doc->DocumentElement()->GetAttr(u"v"), u"x" + AnsiToString(high) + u"y");
  EXPECT_EQ(doc->DocumentElement()->Text(), AnsiToString(high + high));
}

// Bytes are parsed as they stand, decoding names and text on the way; the
// result (tree or error) must be that of parsing the whole decoded text.
TEST(XmlLoad, BytesParseAsTheirDecodedText) {
  auto outcome = [](auto load) -> std::string {
    auto doc = NewDoc();
    try {
      load(doc);
    } catch (const Exception& e) {
      return "error: " + Utf8(e.Message());
    }
    return Utf8(doc->XML());
  };
  const std::string longName = "n" + std::string(30, 'x');
  const char* bodies[] = {
      "<\xD0\xB8\xD0\xBC\xD1\x8F \xD0\xB0=\"\xD0\x96 &amp; "
      "\xE2\x82\xAC\"><\xE4\xB8\xAD/>t\xC3\xA9xt&#65;\xC3\xA9</\xD0\x98\xD0\x9C\xD0\xAF>",
      "<a\xF0\x9F\x98\x80/>",                         // a pair of units cannot be part of a name
      "<a>\xF0\x9F\x98\x80 \xC3( \xE2\x82 \xFF</a>",  // pair in text, broken sequences
      "<a b=\"\xC3\"/>",
      "<a>\xC3",
      "<\xC3\xA9></\xC3\x89>",  // end tags compare case-blind
      "<\xC3\xA9></\xC3\xA8>",
      "<a><!-- \xD0\x96 --><![CDATA[\xD0\x96<]]><?pi \xD0\x96?></a>",
      "<?xml version=\"1.0\"?><r/>",
      "<a x=\"1\" \xD0\xB6=\"2\" x=\"3\"/>",
      "<a>&\xD0\xB6;</a>",
      "<a x='&#x41;\xD0\x96'/>",
      "<DOCTYPE>",
  };
  std::vector<std::string> inputs(std::begin(bodies), std::end(bodies));
  inputs.push_back("<r><" + longName + "/><" + longName + "/><" + longName + "y/></r>");
  for (const std::string& body : inputs) {
    for (bool utf8 : {true, false}) {
      const std::string bytes = utf8 ? "\xEF\xBB\xBF" + body : body;
      const UnicodeString text = utf8 ? QZTXmlDecodeUtf8(body) : AnsiToString(body);
      const std::string fromBytes = outcome([&](auto& doc) {
        TMemoryStream s;
        s.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
        s.SetPosition(0);
        doc->Load(s);
      });
      EXPECT_EQ(fromBytes, outcome([&](auto& doc) { doc->LoadXML(text); })) << body << (utf8 ? " (UTF-8)" : " (ANSI)");
    }
  }
}

TEST(XmlLoad, FilesAreReplacedWhole) {
  auto dir = std::filesystem::temp_directory_path() / ("qztxml-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  UnicodeString name = Utf8ToString((dir / "doc.xml").string());
  auto doc = QZTCreateXmlDocument(u"root", u"1.0", u"utf-8");
  doc->DocumentElement()->SetAttr(u"v", u"1");
  doc->SaveToFile(name);
  auto back = NewDoc();
  back->LoadFromFile(name);
  EXPECT_EQ(back->DocumentElement()->GetAttr(u"v"), u"1");
  doc->SaveBinaryToFile(name);
  back->LoadFromFile(name);
  EXPECT_EQ(back->DocumentElement()->GetAttr(u"v"), u"1");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
  EXPECT_THROW(doc->SaveToFile(Utf8ToString((dir / "no" / "such.xml").string())), EFCreateError);
  EXPECT_THROW(back->LoadFromFile(Utf8ToString((dir / "missing.xml").string())), EFOpenError);
  std::filesystem::remove_all(dir);
}

const unsigned char kAnsiRes[] = "<style name=\"\xC0\"/>";
const unsigned char kUtf8Res[] = "\xEF\xBB\xBF<style name=\"\xD0\x90\"/>";
const ResourceRegistration kAnsiReg(u"XMLTEST_ANSI", u"XML", kAnsiRes, sizeof kAnsiRes - 1);
const ResourceRegistration kUtf8Reg(u"XMLTEST_UTF8", u"XML", kUtf8Res, sizeof kUtf8Res - 1);

TEST(XmlLoad, Resources) {
  auto doc = QZTCreateXmlDocument(u"keep");
  doc->LoadResource(u"NO_SUCH_RESOURCE", u"XML");
  EXPECT_EQ(doc->DocumentElement()->NodeName(), u"keep");
  for (const char16_t* name : {u"XMLTEST_ANSI", u"XMLTEST_UTF8"}) {
    auto res = NewDoc();
    res->LoadResource(name, u"XML");
    ASSERT_EQ(res->ChildNodes()->Count(), 1) << Utf8(name);
    EXPECT_EQ(res->DocumentElement()->GetAttr(u"name"), u"\u0410");
  }
}

// --- typed values -------------------------------------------------------------------------

class XmlValues : public ::testing::Test {
 protected:
  void SetUp() override { saved = FormatSettings; }
  void TearDown() override { FormatSettings = saved; }
  TFormatSettings saved;
};

TEST_F(XmlValues, TextFormsUnderDecimalComma) {
  FormatSettings.DecimalSeparator = u',';
  auto doc = QZTCreateXmlDocument(u"r");
  auto r = doc->DocumentElement();
  r->SetFloatAttr(u"f", 0.5);
  r->SetBoolAttr(u"b", true);
  r->SetIntAttr(u"i", -7);
  r->SetDateTimeAttr(u"d", EncodeDateTime(2024, 2, 29, 13, 5, 9, 0));
  r->SetVarAttr(u"n", Variant::Null());
  r->SetHexAttr(u"h", 255, 4);
  EXPECT_EQ(r->GetAttr(u"f"), u"0,5");  // the platform's text before saving
  EXPECT_EQ(r->XML(), u"\r\n<r f=\"0.5\" b=\"1\" i=\"-7\" d=\"2024-02-29T13-05-09\" n=\"{{null}}\" h=\"00FF\"/>");

  auto back = NewDoc();
  back->LoadXML(r->XML());
  auto b = back->DocumentElement();
  EXPECT_DOUBLE_EQ(b->GetFloatAttr(u"f"), 0.5);
  EXPECT_EQ(b->GetAttr(u"b"), u"1");
  EXPECT_TRUE(b->GetBoolAttr(u"b"));
  EXPECT_EQ(b->GetIntAttr(u"i"), -7);
  EXPECT_EQ(b->GetDateTimeAttr(u"d"), EncodeDateTime(2024, 2, 29, 13, 5, 9, 0));
  EXPECT_EQ(b->GetHexAttr(u"h"), 255);
  EXPECT_EQ(b->GetAttrType(u"missing"), varOleStr);
  EXPECT_EQ(b->GetIntAttr(u"missing", 42), 42);
  b->SetAttr(u"g", u"0.25");
  EXPECT_DOUBLE_EQ(b->GetFloatAttr(u"g"), 0.25);
  FormatSettings.DecimalSeparator = u'.';
  b->SetAttr(u"g", u"0,25");
  EXPECT_DOUBLE_EQ(b->GetFloatAttr(u"g"), 0.25);
  b->SetAttr(u"day", u"2024-03-01");
  EXPECT_EQ(b->GetDateTimeAttr(u"day"), EncodeDate(2024, 3, 1));
}

TEST_F(XmlValues, EnumsNeedsAndPaths) {
  auto doc = NewDoc();
  doc->LoadXML(u"<pane side=\"RIGHT\" bad=\"Up\"><w>5</w></pane>");
  auto p = doc->DocumentElement();
  EXPECT_EQ(p->GetEnumAttr(u"side", {u"Left", u"Right"}, 0), 1);
  EXPECT_EQ(p->GetEnumAttr(u"none", {u"Left", u"Right"}, 7), 7);
  try {
    p->GetEnumAttr(u"bad", {u"Left", u"Right"}, 0);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Invalid attribute vaalue \"bad\" of element \"pane\".\r\nValid values:\r\nLeft\r\nRight");
  }
  try {
    p->NeedEnumAttr(u"none", {});
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Attribute \"none\" not found");
  }
  try {
    p->NeedAttr(u"none");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Attribute \"none\" not set");
  }
  EXPECT_EQ(p->Values(u"@side").ToString(), u"RIGHT");
  EXPECT_EQ(p->Values(u"@missing").VType(), varUString);
  EXPECT_EQ(p->Values(u"w").ToString(), u"5");
  p->SetValues(u"h", Variant(9));
  EXPECT_EQ(p->GetChildText(u"h"), u"9");
  EXPECT_THROW(p->Values(u"a/b"), Exception);
  EXPECT_TRUE(p->FindElement(u"w", u"", Variant()));
  p->SelectSingleNode(u"w")->SetAttr(u"k", u"1");
  EXPECT_TRUE(p->FindElement(u"w", u"k", Variant(1)));
  EXPECT_FALSE(p->FindElement(u"w", u"k", Variant(2)));
  p->RemoveAttr(u"side");
  EXPECT_EQ(p->AttrNames(0), u"bad");
  EXPECT_THROW(p->AttrValue(5), Exception);
}

TEST_F(XmlValues, Base64Content) {
  auto doc = QZTCreateXmlDocument(u"r");
  auto r = doc->DocumentElement();
  const Byte data[6] = {1, 2, 3, 250, 251, 252};
  r->ReplaceTextByBinaryData(data, 6, 4);
  EXPECT_EQ(r->Text(), u"AQID\r\n+vv8");
  EXPECT_EQ(r->GetTextAsBinaryData(), std::vector<Byte>(data, data + 6));
}

// --- binary form ---------------------------------------------------------------------------

TEST(XmlBinary, LongintBoundaries) {
  struct Case {
    Integer value;
    std::string bytes;
  } cases[] = {{127, "\x7F"},
               {128, "\x80\x80"},
               {32511, "\xFE\xFF"},
               {32512, std::string("\xFF\x00\x7F\x00\x00", 5)},
               {-1, "\xFF\xFF\xFF\xFF\xFF"}};
  for (const auto& c : cases) {
    TQZTBinXmlWriter w(0);
    w.WriteLongint(c.value);
    EXPECT_EQ(w.FData, c.bytes) << c.value;
    TQZTBinXmlReader r(w.FData);
    EXPECT_EQ(r.ReadLongint(), c.value);
    EXPECT_EQ(r.Rest(), 0u);
  }
  // In a file: an attribute name numbered 128 is stored as "\x80\x80".
  UnicodeString xml = u"<r";
  for (int i = 0; i < 123; ++i) xml += u" a" + IntToStr(i) + u"=\"\"";
  auto doc = NewDoc();
  doc->LoadXML(xml + u"/>");
  RawByteString bin = static_cast<TQZTXmlDocument*>(QZTXmlNodeOf(IPtr<IQZTXmlNode>(doc)))->SaveBinaryToBytes(0);
  // ... the last attribute: its name ID, an empty OLE string; then no children.
  const std::string tail("\x80\x80\x08\x00\x00", 5);
  EXPECT_EQ(bin.substr(bin.size() - tail.size()), tail);
  auto back = NewDoc();
  back->LoadXML(doc->BinaryXML());
  EXPECT_EQ(back->XML(), doc->XML());
}

TEST(XmlBinary, RoundTripEqualsText) {
  auto doc = NewDoc();
  doc->LoadXML(u"<?xml version=\"1.0\"?><a x=\"1\"><b y=\"\u0416\">t</b><!--c--><![CDATA[d]]><?p q?></a>");
  auto a = doc->DocumentElement();
  a->SetFloatAttr(u"f", 2.5);
  a->SetBoolAttr(u"b", true);
  a->SetDateTimeAttr(u"d", 45000.25);
  a->SetVarAttr(u"n", Variant::Null());
  a->SetVarAttr(u"bytes", Variant::FromBytes({1, 2, 3}));
  a->SetVarAttr(u"none", Variant::FromBytes({}));
  a->AppendElement(u"v")->SetNodeValue(Variant(7));
  for (Integer options : {0, 1}) {
    TMemoryStream s;
    doc->SaveBinary(s, options);
    s.SetPosition(0);
    auto back = QZTLoadXmlDocument(s);
    EXPECT_EQ(Utf8(back->XML()), Utf8(doc->XML())) << options;
    EXPECT_EQ(back->DocumentElement()->GetAttrType(u"b"), varBoolean);
  }
  auto fromString = NewDoc();
  fromString->LoadXML(doc->BinaryXML());
  EXPECT_EQ(fromString->XML(), doc->XML());
}

TEST(XmlBinary, DeepInputIsRefused) {
  // Names: the reserved ones and "d"; one bucket, none used; no document
  // attributes; then 2000 elements, each the only child of the one before.
  std::string bytes = std::string("< binary-xml >") + std::string(4, '\0') + "\x06" + kReservedNameBytes +
                      "\x01"
                      "d" +
                      std::string("\x01\0\0\x01", 4);
  for (int i = 0; i < 2000; ++i) bytes += std::string("\x01\x05\0\0\x01", 5);
  try {
    LoadBytes(bytes);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"XML nesting is deeper than 1024 levels");
  }
}

TEST(XmlBinary, HostileInputIsRefused) {
  auto doc = QZTCreateXmlDocument(u"root");
  RawByteString good = static_cast<TQZTXmlDocument*>(QZTXmlNodeOf(IPtr<IQZTXmlNode>(doc)))->SaveBinaryToBytes(0);
  // Every truncation fails with the library's message and leaves the document.
  auto target = QZTCreateXmlDocument(u"keep");
  for (size_t n = 15; n < good.size(); ++n) {
    TMemoryStream s;
    s.WriteBuffer(good.data(), static_cast<Integer>(n));
    s.SetPosition(0);
    EXPECT_THROW(target->Load(s), Exception) << n;
    EXPECT_EQ(target->DocumentElement()->NodeName(), u"keep");
  }
  struct Case {
    std::string body;
    const char16_t* message;
  } cases[] = {
      {std::string("\xFF\xFF\xFF\xFF\x7F", 5), u"Read data error"},                        // huge name count
      {std::string("\x00\x00\x01\x00", 4), u"Read data error"},                            // zero buckets
      {std::string("\x01\x01x\x02\x01\x05\x01", 7), u"Read data error"},                   // bucket index out of range
      {std::string("\x01\x01x\x02\x01\x01\x01\x09\x00\x00\x00", 11), u"Read data error"},  // ID out of range
      {"\x05" + kReservedNameBytes + std::string("\x01\x00\x00\x01\x02\x00", 6),
       u"BinaryXML read error: incorrect node type"},
      {"\x05" + kReservedNameBytes + std::string("\x01\x00\x00\x01\x03\x63", 6), u"Read value error: Invalid type"},
  };
  // A name listed in two buckets (and one in a bucket not its own) loads.
  const std::string twoBuckets = "\x07" + kReservedNameBytes +
                                 std::string(
                                     "\x01x\x01y\x02\x02"
                                     "\x00\x02\x05\x00\x00\x00\x06\x00\x00\x00"
                                     "\x01\x01\x05\x00\x00\x00"
                                     "\x00\x00",
                                     24);
  EXPECT_NO_THROW(LoadBytes(std::string("< binary-xml >") + std::string(4, '\0') + twoBuckets));
  // ... and in thirty thousand buckets.
  std::string manyBuckets = "\x06" + kReservedNameBytes + "\x01x";
  auto raw32 = [&](uint32_t v) {
    for (int k = 0; k < 4; ++k) manyBuckets += static_cast<char>(v >> (8 * k));
  };
  for (int k = 0; k < 2; ++k) {  // bucket count, buckets used
    manyBuckets += '\xFF';
    raw32(30000);
  }
  for (int bucket = 0; bucket < 30000; ++bucket) {
    manyBuckets += {static_cast<char>(0x80 | (bucket >> 8)), static_cast<char>(bucket & 0xFF), '\x01'};
    raw32(5);
  }
  manyBuckets += std::string(2, '\0');
  EXPECT_NO_THROW(LoadBytes(std::string("< binary-xml >") + std::string(4, '\0') + manyBuckets));
  for (const auto& c : cases) {
    std::string bytes = std::string("< binary-xml >") + std::string(4, '\0') + c.body;
    try {
      LoadBytes(bytes);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(Utf8(e.Message()), Utf8(c.message));
    }
  }
}

// A file may list a name in any number of buckets; only its entries in the
// buckets a lookup of it can reach are kept, so the table, and the work of
// building it, follow the names the file holds.
TEST(XmlBinary, NamesListedInManyBucketsCostNoMoreThanTheNames) {
  constexpr Integer kBuckets = 50000;
  TQZTBinXmlWriter w(0);
  w.Write(QZTBinXmlHeader.data(), QZTBinXmlHeader.size());
  w.WriteRaw32(0);
  w.WriteLongint(7);
  w.Write(kReservedNameBytes.data(), kReservedNameBytes.size());
  w.WriteAnsiString("a");
  w.WriteAnsiString("b");
  w.WriteLongint(kBuckets);
  w.WriteLongint(kBuckets);
  for (Integer bucket = 0; bucket < kBuckets; ++bucket) {
    w.WriteLongint(bucket);
    w.WriteLongint(7);
    for (uint32_t id = 0; id < 7; ++id) w.WriteRaw32(id);
  }
  w.Write("\x00\x01\x01\x05\x00\x00\x00", 7);  // <a/>
  auto doc = LoadBytes(w.FData);
  EXPECT_EQ(doc->XML(), u"\r\n<a/>");
  auto* table = dynamic_cast<TQZTXmlNameTable*>(doc->NameTable()->GetObject());
  ASSERT_NE(table, nullptr);
  EXPECT_LE(table->BucketEntries().size(), 2u * 7u);
  // The names are found where they were: no new IDs.
  EXPECT_EQ(table->GetID(u"a"), 5);
  EXPECT_EQ(table->GetID(u"b"), 6);
  EXPECT_EQ(table->Count(), 7);
  table->SetCaseSensitive(false);
  EXPECT_EQ(table->GetID(u"A"), 5);
  EXPECT_EQ(table->GetID(u"#TEXT"), 0);
  EXPECT_EQ(table->Count(), 7);
  // What loaded saves, small, and loads again the same.
  const UnicodeString again = doc->BinaryXML();
  EXPECT_LT(again.size(), 200u);
  auto back = NewDoc();
  back->LoadBinaryXML(again);
  EXPECT_EQ(back->XML(), u"\r\n<a/>");
}

// A date whose text form cannot be written is refused at load and when set,
// so that what a document holds can also be saved.
TEST(XmlBinary, DatesWithoutATextFormAreRefusedAtLoadAndWhenSet) {
  auto doc = QZTCreateXmlDocument(u"r");
  constexpr double kMarker = 45000.25;
  doc->DocumentElement()->SetDateTimeAttr(u"d", kMarker);
  const RawByteString good = static_cast<TQZTXmlDocument*>(QZTXmlNodeOf(IPtr<IQZTXmlNode>(doc)))->SaveBinaryToBytes(0);
  char marker[8];
  std::memcpy(marker, &kMarker, 8);
  const size_t at = good.find(std::string_view(marker, 8));
  ASSERT_NE(at, std::string::npos);
  struct Case {
    double value;
    bool loads;
  } cases[] = {
      {std::nan(""), false}, {1e308, false},  {-1e308, false},   {HUGE_VAL, false}, {2958466.0, false},
      {-693594.0, false},    {kMarker, true}, {2958465.5, true}, {-693593.0, true}, {0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::string bytes = good;
    std::memcpy(bytes.data() + at, &c.value, 8);
    if (!c.loads) {
      try {
        LoadBytes(bytes);
        ADD_FAILURE() << "loaded";
      } catch (const Exception& e) {
        EXPECT_EQ(Utf8(e.Message()), "Read data error");
      }
      auto set = LoadBytes(good);
      EXPECT_THROW(set->DocumentElement()->SetDateTimeAttr(u"d", c.value), EConvertError);
      EXPECT_EQ(set->DocumentElement()->GetDateTimeAttr(u"d", 0), kMarker);
      continue;
    }
    auto back = LoadBytes(bytes);
    EXPECT_EQ(back->DocumentElement()->GetAttrType(u"d"), varDate);
    EXPECT_NO_THROW(back->XML());
    EXPECT_NO_THROW(back->BinaryXML());
  }
}

TEST(XmlBinary, NameIDsAreRangeChecked) {
  // Names: the reserved ones and "r" (ID 5); one bucket, none used.
  const std::string table = "\x06" + kReservedNameBytes + "\x01r" + std::string("\x01\x00", 2);
  const std::string minus1("\xFF\xFF\xFF\xFF\xFF", 5);
  struct Case {
    const char* what;
    std::string bytes;  // after header and options
  } cases[] = {
      {"element -1", table + std::string("\x00\x01\x01", 3) + minus1 + std::string("\x00\x00\x00", 3)},
      {"element past the table", table + std::string("\x00\x01\x01\x06\x00\x00\x00", 7)},
      {"target -1", table + std::string("\x00\x01\x07", 3) + minus1 + std::string("\x00\x00\x00", 3)},
      {"target past the table", table + std::string("\x00\x01\x07\x06\x00\x00\x00", 7)},
      {"attribute -1", table + std::string("\x00\x01\x01\x05\x00\x01", 6) + minus1 + std::string("\x00\x00", 2)},
      {"attribute past the table", table + std::string("\x00\x01\x01\x05\x00\x01\x06\x00\x00", 9)},
      {"document attribute past the table", table + std::string("\x01\x06\x00\x00", 4)},
      // The reserved node names name no element, target or attribute: their
      // text form would not parse.
      {"element #text", table + std::string("\x00\x01\x01\x00\x00\x00\x00", 7)},
      {"element #cdata-section", table + std::string("\x00\x01\x01\x01\x00\x00\x00", 7)},
      {"element #comment", table + std::string("\x00\x01\x01\x02\x00\x00\x00", 7)},
      {"element #document", table + std::string("\x00\x01\x01\x03\x00\x00\x00", 7)},
      {"target #text", table + std::string("\x00\x01\x07\x00\x00\x00\x00", 7)},
      {"attribute #comment", table + std::string("\x00\x01\x01\x05\x00\x01\x02\x00\x00", 9)},
      // Tables without the reserved names at IDs 0 to 4.
      {"no reserved names", std::string("\x01\x01x\x01\x00\x00\x00", 7)},
      {"four reserved names",
       "\x04" + kReservedNameBytes.substr(1, kReservedNameBytes.size() - 5) + std::string("\x01\x00\x00\x00", 4)},
      {"reserved names out of order",
       "\x05" + kReservedNameBytes.substr(7) + kReservedNameBytes.substr(1, 6) + std::string("\x01\x00\x00\x00", 4)},
  };
  const std::string header = std::string("< binary-xml >") + std::string(4, '\0');
  // The same bytes with a name in range load.
  EXPECT_EQ(LoadBytes(header + table + std::string("\x00\x01\x01\x05\x00\x01\x05\x00\x00", 9))->XML(),
            u"\r\n<r r=\"\"/>");
  // "xml" is reserved too, but only as the declaration's target: an element may have it.
  EXPECT_EQ(LoadBytes(header + table + std::string("\x00\x01\x01\x04\x00\x00\x00", 7))->XML(), u"\r\n<xml/>");
  auto target = QZTCreateXmlDocument(u"keep");
  for (const auto& c : cases) {
    TMemoryStream s;
    s.WriteBuffer((header + c.bytes).data(), static_cast<Integer>(header.size() + c.bytes.size()));
    s.SetPosition(0);
    try {
      target->Load(s);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const Exception& e) {
      EXPECT_EQ(Utf8(e.Message()), "Read data error") << c.what;
    }
    EXPECT_EQ(target->XML(), u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<keep/>") << c.what;
  }
  // A tree holding a name that is in no table is refused when saved, rather
  // than written as a file that would not load.
  auto doc = QZTCreateXmlDocument(u"r");
  doc->DocumentElement()->SetAttr(u"", u"v");
  EXPECT_THROW(doc->BinaryXML(), Exception);
}

// --- names shared between documents ---------------------------------------------------------

TEST(XmlNames, BinaryFormHoldsOnlyTheDocumentsNames) {
  auto binaryOfB = [] {
    auto d = QZTCreateXmlDocument();
    d->LoadXML(u"<b/>");
    return d->BinaryXML();
  };
  const UnicodeString before = binaryOfB();
  {
    auto other = QZTCreateXmlDocument();
    other->LoadXML(u"<password_of_alice secret_of_bob=\"1\"/>");
  }
  const UnicodeString after = binaryOfB();
  EXPECT_EQ(Utf8(after), Utf8(before));
  EXPECT_EQ(after.find(u"password_of_alice"), UnicodeString::npos);
  // The names are the reserved ones and "b", whatever the shared table holds.
  auto back = NewDoc();
  back->LoadXML(after);
  EXPECT_EQ(back->XML(), u"\r\n<b/>");
  EXPECT_EQ(dynamic_cast<TQZTXmlNameTable*>(back->NameTable()->GetObject())->Count(), 6);
}

TEST(XmlNames, CaseInsensitiveDocumentsTakeOnlyTheirOwnNames) {
  UnicodeString many = u"<r>";
  for (int i = 0; i < 1000; ++i) many += u"<elsewhere_" + IntToStr(i) + u"/>";
  auto other = QZTCreateXmlDocument();
  other->LoadXML(many + u"</r>");
  auto tableOf = [](const IPtr<IQZTXmlDocument>& d) {
    return dynamic_cast<TQZTXmlNameTable*>(d->NameTable()->GetObject());
  };
  // Made case-insensitive: a table of its own, without the shared names.
  auto fresh = QZTCreateXmlDocument(u"Root", u"1.0", u"", false);
  EXPECT_LT(tableOf(fresh)->Count(), 10);
  EXPECT_FALSE(tableOf(fresh)->CaseSensitive());
  fresh->DocumentElement()->AppendElement(u"Pane");
  EXPECT_TRUE(fresh->DocumentElement()->SelectSingleNode(u"PANE"));
  // Switched after it was built: the same, and every node keeps its names.
  auto switched = QZTCreateXmlDocument(u"Root");
  switched->DocumentElement()->AppendElement(u"Item")->SetAttr(u"Key", u"v");
  switched->DocumentElement()->AppendProcessingInstruction(u"target", u"data");
  const UnicodeString text = switched->XML();
  switched->SetCaseSensitive(false);
  EXPECT_LT(tableOf(switched)->Count(), 10);
  EXPECT_EQ(switched->XML(), text);
  EXPECT_EQ(switched->DocumentElement()->ChildNodes()->Item(0)->AttrNames(0), u"Key");
  switched->DocumentElement()->AppendElement(u"Pane");
  EXPECT_TRUE(switched->DocumentElement()->SelectSingleNode(u"pane"));
  EXPECT_TRUE(tableOf(other)->CaseSensitive());
}

TEST(XmlNames, LoadedDocumentsLeaveTheSharedTable) {
  std::string xml = "<r>";
  for (int i = 0; i < 500; ++i) xml += "<loaded_only_" + std::to_string(i) + " v=\"1\"/>";
  xml += "</r>";
  const Integer before = QZTXmlDefaultNames()->Count();
  IPtr<IQZTXmlNode> kept;
  {
    auto doc = LoadBytes(xml);
    ASSERT_EQ(doc->DocumentElement()->ChildNodes()->Count(), 500);
    kept = doc->DocumentElement()->ChildNodes()->Item(7);
  }
  EXPECT_EQ(QZTXmlDefaultNames()->Count(), before);
  // A node taken into a document on the shared table brings its own names only.
  auto target = QZTCreateXmlDocument(u"target");
  target->DocumentElement()->AppendChild(kept);
  EXPECT_EQ(kept->NodeName(), u"loaded_only_7");
  EXPECT_EQ(kept->GetAttr(u"v"), u"1");
  EXPECT_LE(QZTXmlDefaultNames()->Count(), before + 3);
}

// --- nesting ------------------------------------------------------------------------------

TEST(XmlModel, TreesTheParserAcceptsPassEveryWalk) {
  // The deepest nesting the parser opens, with text inside; and with one more
  // (empty) element inside.
  for (const UnicodeString inner : {u"text", u"<x/>"}) {
    UnicodeString xml;
    for (int i = 0; i < QZTXmlMaxDepth; ++i) xml += u"<d>";
    xml += inner;
    for (int i = 0; i < QZTXmlMaxDepth; ++i) xml += u"</d>";
    auto doc = NewDoc();
    doc->LoadXML(xml);
    const UnicodeString text = doc->XML();
    EXPECT_EQ(doc->Text(), inner == u"text" ? u"text" : u"");
    EXPECT_EQ(doc->CloneNode(true)->XML(), text);
    EXPECT_EQ(doc->DocumentElement()->CloneNode(true)->XML(), doc->DocumentElement()->XML());
    EXPECT_EQ(doc->GetElementsByTagName(u"d")->Count(), QZTXmlMaxDepth);
    for (Integer options : {0, 1}) {
      TMemoryStream s;
      doc->SaveBinary(s, options);
      s.SetPosition(0);
      EXPECT_EQ(QZTLoadXmlDocument(s)->XML(), text);
    }
    auto fromString = NewDoc();
    fromString->LoadXML(doc->BinaryXML());
    EXPECT_EQ(fromString->XML(), text);
    auto again = NewDoc();
    again->LoadXML(text);
    EXPECT_EQ(again->XML(), text);
  }
  // One element more is refused, by the parser and by every walk over a tree
  // built that deep.
  UnicodeString xml;
  for (int i = 0; i <= QZTXmlMaxDepth; ++i) xml += u"<d>";
  xml += u"text";
  for (int i = 0; i <= QZTXmlMaxDepth; ++i) xml += u"</d>";
  EXPECT_EQ(ErrorOf(xml), u"XML nesting is deeper than 1024 levels");
  auto doc = NewDoc();
  IPtr<IQZTXmlNode> n = doc;
  for (int i = 0; i <= QZTXmlMaxDepth; ++i) n = n->AppendElement(u"d");
  n->AppendText(u"text");
  EXPECT_THROW(doc->XML(), Exception);
  EXPECT_THROW(doc->Text(), Exception);
  EXPECT_THROW(doc->CloneNode(true), Exception);
  EXPECT_THROW(doc->BinaryXML(), Exception);
}

}  // namespace
}  // namespace kestrane

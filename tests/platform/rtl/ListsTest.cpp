/*
 * Tests TList and TStringList: edits and the exact messages of index errors, sorted lists with
 * their duplicate and case rules, splitting text on line breaks, comma and delimited text, access
 * by name and value, change events during nested updates, owned objects, and saving and loading
 * through streams. ExpectError runs a call, requires an exception of the given type and compares
 * its message.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Streams.h"

namespace kestrane {
namespace {

// Fails the test when f returns normally; an exception of another type escapes to gtest.
template <class E, class F>
void ExpectError(F&& f, const char16_t* message) {
  try {
    f();
    ADD_FAILURE() << "no exception";
  } catch (const E& e) {
    EXPECT_EQ(e.Message(), message);
  }
}

TEST(List, EditsAndIndexErrors) {
  int v[5];
  TList list;
  for (int i = 0; i < 4; ++i) list.Add(&v[i]);
  // Only index Count is allowed beyond the last item; Count plus one fails, as the later check
  // with 5 shows.
  list.Insert(4, &v[4]);  // at the end is allowed
  // Move(0, 4) takes v0 out and puts it last, giving v1 v2 v3 v4 v0. Exchange then gives v2 v1 v3
  // v4 v0, and removing v3 at index 2 leaves v0 at 3.
  list.Move(0, 4);
  EXPECT_EQ(list.First(), &v[1]);
  EXPECT_EQ(list.Last(), &v[0]);
  list.Exchange(0, 1);
  EXPECT_EQ(list[0], &v[2]);
  EXPECT_EQ(list.Remove(&v[3]), 2);
  EXPECT_EQ(list.Remove(&v[3]), -1);
  EXPECT_EQ(list.IndexOf(&v[0]), 3);
  // Compares addresses, which for elements of one array follow their index order.
  list.Sort([](void* a, void* b) { return static_cast<int*>(a) < static_cast<int*>(b) ? -1 : a == b ? 0 : 1; });
  EXPECT_EQ(list.List(), (std::vector<void*>{&v[0], &v[1], &v[2], &v[4]}));
  ExpectError<EListError>([&] { list.Items(4); }, u"List index out of bounds (4)");
  ExpectError<EListError>([&] { list.Delete(-1); }, u"List index out of bounds (-1)");
  ExpectError<EListError>([&] { list.Insert(5, nullptr); }, u"List index out of bounds (5)");
  list.Clear();
  // On an empty list First checks index 0 and Last checks Count - 1, which is why the message
  // shows -1.
  ExpectError<EListError>([&] { list.First(); }, u"List index out of bounds (0)");
  ExpectError<EListError>([&] { list.Last(); }, u"List index out of bounds (-1)");
  // SetCount adds nil entries, and Pack removes every nil entry.
  list.SetCount(2);
  EXPECT_EQ(list[1], nullptr);
  list.Pack();
  EXPECT_EQ(list.Count(), 0);
}

TEST(StringList, IndexErrorsAndSortedRestrictions) {
  TStringList list;
  list.Add(u"a");
  ExpectError<EStringListError>([&] { list.Strings(1); }, u"List index out of bounds (1)");
  ExpectError<EStringListError>([&] { list.Delete(-1); }, u"List index out of bounds (-1)");
  ExpectError<EStringListError>([&] { list.Insert(2, u"x"); }, u"List index out of bounds (2)");
  list.SetSorted(true);
  // A sorted list chooses positions itself, so inserting or replacing at a given index is refused.
  ExpectError<EStringListError>([&] { list.Insert(0, u"x"); }, u"Operation not allowed on sorted list");
  ExpectError<EStringListError>([&] { list.SetStrings(0, u"x"); }, u"Operation not allowed on sorted list");
}

TEST(StringList, SortedDuplicatesAndCase) {
  struct Case {
    TDuplicates dup;
    std::vector<UnicodeString> expected;
  };
  // Strings are added as c, B, a, b. Case is ignored by default, so b equals B: dupIgnore drops
  // it, and dupAccept keeps it, placed before the equal B.
  for (const Case& c : {Case{dupIgnore, {u"a", u"B", u"c"}}, Case{dupAccept, {u"a", u"b", u"B", u"c"}}}) {
    TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(c.dup);
    for (auto s : {u"c", u"B", u"a", u"b"}) list.Add(s);
    std::vector<UnicodeString> got;
    for (Integer i = 0; i < list.Count(); ++i) got.push_back(list[i]);
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(list.IndexOf(u"C"), list.Count() - 1);
    Integer at;
    EXPECT_TRUE(list.Find(u"b", at));
    EXPECT_EQ(at, 1);  // the first of equal ones
    EXPECT_FALSE(list.Find(u"bb", at));
    // When Find fails it gives the insertion point after every b: index 3 with two of them, 2 with
    // one.
    EXPECT_EQ(at, c.dup == dupAccept ? 3 : 2);
  }
  TStringList strict;
  strict.SetSorted(true);
  strict.SetDuplicates(dupError);
  strict.Add(u"x");
  ExpectError<EStringListError>([&] { strict.Add(u"X"); }, u"String list does not allow duplicates");
  // With case sensitivity on, x and X become distinct and X sorts first, which puts x at index 1.
  strict.SetCaseSensitive(true);
  strict.Add(u"X");
  EXPECT_EQ(strict.Count(), 2);
  EXPECT_EQ(strict.IndexOf(u"x"), 1);
  TStringList plain;
  plain.Add(u"Hello");
  EXPECT_EQ(plain.IndexOf(u"HELLO"), 0);
  plain.SetCaseSensitive(true);
  EXPECT_EQ(plain.IndexOf(u"HELLO"), -1);
}

TEST(StringList, TextSplitsOnAnyLineBreak) {
  struct Case {
    const char16_t* text;
    std::vector<UnicodeString> lines;
  };
  // Any of CR, LF or CRLF ends a line, and a final break adds no empty line. LF followed by CRLF
  // leaves one empty line between, and LF then CR gives two empty lines.
  for (const Case& c :
       {Case{u"", {}}, Case{u"a", {u"a"}}, Case{u"a\r\n", {u"a"}}, Case{u"a\rb\nc\r\nd", {u"a", u"b", u"c", u"d"}},
        Case{u"a\n\r\nb", {u"a", u"", u"b"}}, Case{u"\n\r", {u"", u""}}, Case{u"a\n\n", {u"a", u""}}}) {
    TStringList list;
    list.SetText(c.text);
    std::vector<UnicodeString> got;
    for (Integer i = 0; i < list.Count(); ++i) got.push_back(list[i]);
    EXPECT_EQ(got, c.lines) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)).size();
  }
  TStringList list;
  list.SetText(u"x\ny");
  // Text ends every line with CRLF, the last one included.
  EXPECT_EQ(list.Text(), u"x\r\ny\r\n");
}

TEST(StringList, DelimitedAndCommaText) {
  struct Case {
    const char16_t* text;
    std::vector<UnicodeString> items;
  };
  // Outside quotes, commas and blanks both separate items, and blanks around items are dropped. A
  // leading or trailing comma gives an empty item, while blanks alone give none. Doubled quotes
  // inside quotes make one quote, and text right after a closing quote starts a new item.
  for (const Case& c : {Case{u"1, 2 ,3", {u"1", u"2", u"3"}}, Case{u"a b", {u"a", u"b"}},
                        Case{u"\"a b\",\"say \"\"hi\"\"\"", {u"a b", u"say \"hi\""}}, Case{u"a,", {u"a", u""}},
                        Case{u",a", {u"", u"a"}}, Case{u"  ", {}}, Case{u"\"ab\"cd", {u"ab", u"cd"}}}) {
    TStringList list;
    list.SetCommaText(c.text);
    std::vector<UnicodeString> got;
    for (Integer i = 0; i < list.Count(); ++i) got.push_back(list[i]);
    EXPECT_EQ(got, c.items);
  }
  TStringList list;
  for (auto s : {u"plain", u"two words", u"q\"uote", u"c,omma"}) list.Add(s);
  // Items with a blank, a quote or a comma are quoted, with inner quotes doubled, so the text
  // parses back into an equal list.
  EXPECT_EQ(list.CommaText(), u"plain,\"two words\",\"q\"\"uote\",\"c,omma\"");
  TStringList back;
  back.SetCommaText(list.CommaText());
  EXPECT_TRUE(back.Equals(&list));
  TStringList single;
  single.Add(u"");
  // A single empty item is written as two quotes; an unquoted empty text would read back as no
  // items at all.
  EXPECT_EQ(single.CommaText(), u"\"\"");
  list.SetStrictDelimiter(true);
  list.SetDelimiter(u';');
  // With a strict delimiter only ; separates items, and the blanks are kept.
  list.SetDelimitedText(u" a b ;c");
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0], u" a b ");
}

TEST(StringList, NamesAndValues) {
  TStringList list;
  // Values splits at the first =, so Name gives a=b. The line plain has no = and is skipped by
  // IndexOfName, while =empty has the empty name and is found at 3.
  list.SetText(u"Width=10\nplain\nName=a=b\n=empty");
  EXPECT_EQ(list.Values(u"WIDTH"), u"10");
  EXPECT_EQ(list.Values(u"name"), u"a=b");
  EXPECT_EQ(list.Names(1), u"");
  EXPECT_EQ(list.Names(2), u"Name");
  EXPECT_EQ(list.IndexOfName(u""), 3);
  EXPECT_EQ(list.IndexOfName(u"plain"), -1);
  list.SetValues(u"Width", u"20");
  EXPECT_EQ(list[0], u"Width=20");
  list.SetValues(u"Height", u"5");
  EXPECT_EQ(list[4], u"Height=5");
  // Setting an empty value deletes the line, which leaves four.
  list.SetValues(u"width", u"");
  EXPECT_EQ(list.IndexOfName(u"Width"), -1);
  EXPECT_EQ(list.Count(), 4);
}

TEST(StringList, ChangeEventsRespectUpdatesAndOwnedObjectsAreFreed) {
  int changes = 0, changing = 0;
  // With true the list owns the objects added to it and frees them.
  TStringList list(true);
  list.SetOnChange([&](TObject* sender) {
    EXPECT_EQ(sender, &list);
    ++changes;
  });
  list.SetOnChanging([&](TObject*) { ++changing; });
  list.Add(u"a");
  EXPECT_EQ(changes, 1);
  list.BeginUpdate();
  list.Add(u"b");
  list.BeginUpdate();
  list.Delete(0);
  list.EndUpdate();
  // Inside nested BeginUpdate calls no change event fires; the last EndUpdate fires one event
  // covering both edits.
  EXPECT_EQ(changes, 1);
  list.EndUpdate();
  EXPECT_EQ(changes, 2);
  // OnChanging also fired twice: once for the first Add and once for the update.
  EXPECT_EQ(changing, 2);
  // Owned objects: ASan reports a leak if Delete, Clear or the destructor
  // forget them.
  list.AddObject(u"x", new TObject);
  list.AddObject(u"y", new TObject);
  list.AddObject(u"z", new TObject);
  list.Delete(1);
  TStringList copy;
  copy.Assign(&list);
  EXPECT_TRUE(copy.Equals(&list));
  // Assign shares the object pointers instead of copying the objects.
  EXPECT_EQ(copy.Objects(1), list.Objects(1));
  copy.Clear();
  list.Clear();
  // This object is left for the destructor to free.
  list.AddObject(u"w", new TObject);
}

TEST(StringList, StreamsAsAnsiOrUtf8WithMark) {
  TStringList list;
  list.SetText(u"\u0416\nb");
  TMemoryStream ansi;
  list.SaveToStream(&ansi);
  // The letter and b take one byte each, and each line ends with CRLF: 1+2+1+2 = 6.
  EXPECT_EQ(ansi.Size(), 6);  // one byte for the Cyrillic letter
  list.Add(u"\u4E2D");
  TMemoryStream utf8;
  list.SaveToStream(&utf8);
  // A character outside the code page switches the whole stream to UTF-8 with its byte order mark.
  EXPECT_EQ(static_cast<const Byte*>(utf8.Memory())[0], 0xEF);
  for (TMemoryStream* s : {&ansi, &utf8}) {
    s->SetPosition(0);
    TStringList back;
    back.LoadFromStream(s);
    EXPECT_EQ(back[0], u"\u0416");
  }
  // UTF-16 content led by its mark; loading detects the mark and leaves it out of the first line.
  TStringStream utf16(UnicodeString(u"\uFEFFx\r\ny"), seUnicode);
  TStringList back;
  back.LoadFromStream(&utf16);
  EXPECT_EQ(back.Text(), u"x\r\ny\r\n");
}

}  // namespace
}  // namespace kestrane

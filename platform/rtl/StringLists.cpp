// TStrings and TStringList
#include <algorithm>
#include <string>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Text.h"

namespace kestrane {

namespace {

// Case folding for comparisons: ASCII, Latin-1 and basic Cyrillic letters,
// which covers the runtime's own names and the "ANSI" code page.
WideChar FoldCase(WideChar c) {
  // Uppercases by code offset: a–z and 0xE0–0xFE (skipping 0xF7) move down 32, 0x430–0x44F move
  // down 0x20 and 0x450–0x45F move down 0x50, so 0x451 becomes 0x401; 0xFF and every other
  // character come back unchanged.
  if (c >= u'a' && c <= u'z') return static_cast<WideChar>(c - 32);
  if (c < 0xE0) return c;
  if (c <= 0xFE && c != 0xF7) return static_cast<WideChar>(c - 32);
  if (c >= 0x430 && c <= 0x44F) return static_cast<WideChar>(c - 0x20);
  if (c >= 0x450 && c <= 0x45F) return static_cast<WideChar>(c - 0x50);
  return c;
}

// Compares code unit by code unit, folded when fold is set, and on a common prefix the shorter
// string sorts first; only -1, 0 or 1 is returned, e.g. ("abc", "ABD", true) gives -1 at the third
// unit.
int CompareOrdinal(const UnicodeString& a, const UnicodeString& b, bool fold) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    WideChar x = fold ? FoldCase(a[i]) : a[i];
    WideChar y = fold ? FoldCase(b[i]) : b[i];
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Decimal text of an index, used to build error messages.
UnicodeString IntText(Integer value) { return Utf8ToString(std::to_string(value)); }

}  // namespace

// ---------------------------------------------------------------------------
// TStrings

void TStrings::Error(const char16_t* AFormat, Integer AIndex) const {
  // The message is the format text followed by the index in parentheses, e.g. "List index out of
  // bounds (5)", and EStringListError is always thrown.
  throw EStringListError(UnicodeString(AFormat) + u" (" + IntText(AIndex) + u")");
}

// Replaces a line by deleting and re-inserting it at the same index, carrying the object pointer
// across so only the text changes.
void TStrings::SetStrings(Integer AIndex, const UnicodeString& AValue) {
  TObject* object = Objects(AIndex);
  Delete(AIndex);
  InsertObject(AIndex, AValue, object);
}

// Appends by inserting at Count(); the returned index is where the line went.
Integer TStrings::AddObject(const UnicodeString& AValue, TObject* AObject) {
  Integer index = Count();
  InsertObject(index, AValue, AObject);
  return index;
}

void TStrings::AddStrings(const TStrings* AStrings) {
  // Copies text and object of each source line in order inside one update bracket; the catch ends
  // the bracket before rethrowing so a failure mid-copy leaves the update counter balanced.
  BeginUpdate();
  try {
    for (Integer i = 0; i < AStrings->Count(); ++i) AddObject(AStrings->Strings(i), AStrings->Objects(i));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Built from Insert and SetObjects, so a subclass that provides those two gets this for free.
void TStrings::InsertObject(Integer AIndex, const UnicodeString& AValue, TObject* AObject) {
  Insert(AIndex, AValue);
  SetObjects(AIndex, AObject);
}

void TStrings::Exchange(Integer AIndex1, Integer AIndex2) {
  BeginUpdate();
  // The first pair is saved before it is overwritten, then each side is written through SetStrings
  // and SetObjects; the update bracket groups the four writes.
  UnicodeString s = Strings(AIndex1);
  TObject* o = Objects(AIndex1);
  SetStrings(AIndex1, Strings(AIndex2));
  SetObjects(AIndex1, Objects(AIndex2));
  SetStrings(AIndex2, s);
  SetObjects(AIndex2, o);
  EndUpdate();
}

void TStrings::Move(Integer ACurIndex, Integer ANewIndex) {
  if (ACurIndex == ANewIndex) return;
  BeginUpdate();
  // Deletes first, so ANewIndex counts positions in the shortened list: Move(0, 2) on [a, b, c]
  // deletes a to get [b, c] and inserts at 2, giving [b, c, a].
  UnicodeString s = Strings(ACurIndex);
  TObject* o = Objects(ACurIndex);
  Delete(ACurIndex);
  InsertObject(ANewIndex, s, o);
  EndUpdate();
}

int TStrings::CompareStrings(const UnicodeString& S1, const UnicodeString& S2) const {
  // The base comparison folds case; TStringList overrides it to honour its case-sensitivity flag,
  // and IndexOf, IndexOfName and Find all go through it.
  return CompareOrdinal(S1, S2, true);
}

Integer TStrings::IndexOf(const UnicodeString& AValue) const {
  // Linear scan returning the first match, or -1 when there is none.
  for (Integer i = 0; i < Count(); ++i)
    if (CompareStrings(Strings(i), AValue) == 0) return i;
  return -1;
}

// Matches by pointer identity, not by content.
Integer TStrings::IndexOfObject(TObject* AObject) const {
  for (Integer i = 0; i < Count(); ++i)
    if (Objects(i) == AObject) return i;
  return -1;
}

Integer TStrings::IndexOfName(const UnicodeString& AName) const {
  for (Integer i = 0; i < Count(); ++i) {
    UnicodeString s = Strings(i);
    // Only the first separator splits name from value, and a line without a separator never
    // matches, not even an empty AName.
    size_t p = s.find(FNameValueSeparator);
    if (p != UnicodeString::npos && CompareStrings(s.substr(0, p), AName) == 0) return i;
  }
  return -1;
}

UnicodeString TStrings::Names(Integer AIndex) const {
  UnicodeString s = Strings(AIndex);
  // "a=b=c" gives the name "a"; a line without a separator gives an empty name.
  size_t p = s.find(FNameValueSeparator);
  return p == UnicodeString::npos ? UnicodeString() : s.substr(0, p);
}

UnicodeString TStrings::ValueFromIndex(Integer AIndex) const {
  UnicodeString s = Strings(AIndex);
  size_t p = s.find(FNameValueSeparator);
  // Everything after the first separator, so "a=b=c" gives "b=c"; a line without a separator gives
  // an empty value.
  return p == UnicodeString::npos ? UnicodeString() : s.substr(p + 1);
}

UnicodeString TStrings::Values(const UnicodeString& AName) const {
  Integer i = IndexOfName(AName);
  // A missing name and a name with an empty value both give an empty string.
  return i < 0 ? UnicodeString() : ValueFromIndex(i);
}

void TStrings::SetValues(const UnicodeString& AName, const UnicodeString& AValue) {
  Integer i = IndexOfName(AName);
  // An empty value deletes the entry when it exists and does nothing otherwise; a non-empty value
  // replaces the first matching line or appends "name=value" with the current separator.
  if (!AValue.empty()) {
    UnicodeString entry = AName + FNameValueSeparator + AValue;
    if (i < 0)
      Add(entry);
    else
      SetStrings(i, entry);
  } else if (i >= 0) {
    Delete(i);
  }
}

UnicodeString TStrings::Text() const {
  UnicodeString result;
  // Every line, the last included, ends with CR LF, so [a, b] gives "a\r\nb\r\n" and an empty list
  // gives an empty string.
  for (Integer i = 0; i < Count(); ++i) result += Strings(i) + u"\r\n";
  return result;
}

void TStrings::SetText(std::u16string_view AText) {
  BeginUpdate();
  try {
    Clear();
    size_t i = 0;
    while (i < AText.size()) {
      size_t start = i;
      while (i < AText.size() && AText[i] != u'\r' && AText[i] != u'\n') ++i;
      Add(UnicodeString(AText.substr(start, i - start)));
      // At most one CR followed by at most one LF is consumed, so CR, LF and CRLF each end one
      // line: "a\r\n\r\nb" gives [a, "", b], a final line break adds no empty line, and LF
      // followed by CR counts as two breaks.
      if (i < AText.size() && AText[i] == u'\r') ++i;
      if (i < AText.size() && AText[i] == u'\n') ++i;
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

UnicodeString TStrings::JoinDelimited(WideChar ADelimiter, WideChar AQuote, bool AStrict) const {
  Integer count = Count();
  // A single empty line is written as two quote characters so that it does not read back as an
  // empty list.
  if (count == 1 && Strings(0).empty()) return UnicodeString(2, AQuote);
  UnicodeString result;
  for (Integer i = 0; i < count; ++i) {
    UnicodeString s = Strings(i);
    // An item is quoted when it holds the quote or the delimiter or, unless strict, any character
    // at or below space; inner quotes are doubled, so a"b becomes "a""b", while an empty item
    // among several is written bare.
    bool quote = std::any_of(s.begin(), s.end(),
                             [&](WideChar c) { return c == AQuote || c == ADelimiter || (!AStrict && c <= u' '); });
    if (quote) {
      UnicodeString q(1, AQuote);
      for (WideChar c : s) {
        q += c;
        if (c == AQuote) q += c;
      }
      s = q + AQuote;
    }
    if (i > 0) result += ADelimiter;
    result += s;
  }
  return result;
}

UnicodeString TStrings::DelimitedText() const { return JoinDelimited(FDelimiter, FQuoteChar, FStrictDelimiter); }

void TStrings::SetDelimitedText(std::u16string_view AText) {
  // A NUL ends the text, as it would a C string.
  AText = AText.substr(0, AText.find(u'\0'));
  size_t p = 0, n = AText.size();
  // Blanks here are characters 1 to 32.
  auto blank = [&](size_t at) { return at < n && AText[at] >= 1 && AText[at] <= u' '; };
  BeginUpdate();
  try {
    Clear();
    if (!FStrictDelimiter)
      while (blank(p)) ++p;
    // Non-strict with comma and double quote, the text a, "b c",d gives [a, "b c", d].
    while (p < n) {
      UnicodeString s;
      // Quoted item: the text runs to the next lone quote, a doubled quote yields one quote
      // character, and an unterminated quote takes the rest of the text.
      if (AText[p] == FQuoteChar) {
        ++p;
        while (p < n) {
          if (AText[p] == FQuoteChar) {
            if (p + 1 < n && AText[p + 1] == FQuoteChar) {
              s += FQuoteChar;
              p += 2;
              continue;
            }
            ++p;
            break;
          }
          s += AText[p++];
        }
      } else {
        size_t start = p;
        while (p < n && (FStrictDelimiter || AText[p] > u' ') && AText[p] != FDelimiter) ++p;
        s.assign(AText.substr(start, p - start));
      }
      Add(s);
      // Characters after a closing quote that are not the delimiter begin a new item rather than
      // joining the quoted one.
      if (!FStrictDelimiter)
        while (blank(p)) ++p;
      if (p < n && AText[p] == FDelimiter) {
        // A delimiter at the very end adds an empty last item, so "a," gives [a, ""]; consecutive
        // delimiters yield empty items through the unquoted branch, so "a,,b" gives [a, "", b].
        if (p + 1 == n) Add(UnicodeString());
        do {
          ++p;
        } while (!FStrictDelimiter && blank(p));
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

UnicodeString TStrings::CommaText() const { return JoinDelimited(u',', u'"', false); }

void TStrings::SetCommaText(std::u16string_view AText) {
  // The caller's delimiter, quote and strict settings are saved, parsing runs with comma, double
  // quote and non-strict mode, and the settings are restored on both the normal and the exception
  // path.
  WideChar delimiter = FDelimiter, quote = FQuoteChar;
  bool strict = FStrictDelimiter;
  FDelimiter = u',';
  FQuoteChar = u'"';
  FStrictDelimiter = false;
  try {
    SetDelimitedText(AText);
  } catch (...) {
    FDelimiter = delimiter, FQuoteChar = quote, FStrictDelimiter = strict;
    throw;
  }
  FDelimiter = delimiter, FQuoteChar = quote, FStrictDelimiter = strict;
}

void TStrings::BeginUpdate() {
  // SetUpdateState(true) runs while the counter is still zero and SetUpdateState(false) only once
  // it falls back to zero, so only the outermost pair reaches it.
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  // An unmatched EndUpdate is ignored instead of driving the counter negative.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::LoadFromStream(TStream* AStream) {
  // Reads only from the current position to the end; a position past the end gives a zero-length
  // buffer.
  Int64 size = AStream->Size() - AStream->Position();
  std::string bytes(static_cast<size_t>(std::max<Int64>(size, 0)), '\0');
  if (!bytes.empty()) AStream->ReadBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
  UnicodeString text;
  // A UTF-8 byte order mark selects UTF-8, FF FE or FE FF select little- or big-endian UTF-16
  // (pairs assembled by hand, an odd last byte dropped), and anything else is decoded as ANSI; the
  // marks are not kept in the text.
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    text = Utf8ToString(std::string_view(bytes).substr(3));
  } else if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    bool bigEndian = bytes[0] == '\xFE';
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      auto lo = static_cast<unsigned char>(bytes[i + (bigEndian ? 1 : 0)]);
      auto hi = static_cast<unsigned char>(bytes[i + (bigEndian ? 0 : 1)]);
      text += static_cast<WideChar>(lo | (hi << 8));
    }
  } else {
    text = AnsiToString(bytes);
  }
  // SetText splits at line breaks and replaces the current content.
  SetText(text);
}

void TStrings::SaveToStream(TStream* AStream) const {
  UnicodeString text = Text();
  std::string bytes = StringToAnsi(text);
  // Text is written as ANSI when it survives the round trip through ANSI unchanged, otherwise as
  // UTF-8 behind its byte order mark, which LoadFromStream recognises.
  if (AnsiToString(bytes) != text) bytes = "\xEF\xBB\xBF" + StringToUtf8(text);
  if (!bytes.empty()) AStream->WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
}

void TStrings::Assign(TPersistent* ASource) {
  // The separator, quote, delimiter and strict settings are copied along with lines and objects;
  // assigning a list to itself does nothing, and any other source goes to TPersistent::Assign.
  if (auto* source = dynamic_cast<TStrings*>(ASource)) {
    if (source == this) return;
    BeginUpdate();
    try {
      Clear();
      FNameValueSeparator = source->FNameValueSeparator;
      FQuoteChar = source->FQuoteChar;
      FDelimiter = source->FDelimiter;
      FStrictDelimiter = source->FStrictDelimiter;
      AddStrings(source);
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
    return;
  }
  TPersistent::Assign(ASource);
}

bool TStrings::Equals(const TStrings* AStrings) const {
  // Compares texts exactly and in order, ignoring objects and the case folding that IndexOf uses.
  if (Count() != AStrings->Count()) return false;
  for (Integer i = 0; i < Count(); ++i)
    if (Strings(i) != AStrings->Strings(i)) return false;
  return true;
}

// ---------------------------------------------------------------------------
// TStringList

TStringList::~TStringList() {
  // The handlers are cleared before owned objects are deleted, and each item's pointer is nulled
  // as its object goes.
  FOnChange = nullptr;
  FOnChanging = nullptr;
  if (FOwnsObjects)
    for (auto& item : FList) delete std::exchange(item.FObject, nullptr);
}

void TStringList::CheckIndex(Integer AIndex) const {
  // Valid indices run from 0 to Count() - 1.
  if (AIndex < 0 || AIndex >= Count()) Error(u"List index out of bounds", AIndex);
}

UnicodeString TStringList::Strings(Integer AIndex) const {
  CheckIndex(AIndex);
  return FList[static_cast<size_t>(AIndex)].FString;
}

void TStringList::SetStrings(Integer AIndex, const UnicodeString& AValue) {
  // Sorted lists reject in-place edits, since a new text could break the order Find depends on.
  if (FSorted) throw EStringListError(u"Operation not allowed on sorted list");
  CheckIndex(AIndex);
  Changing();
  FList[static_cast<size_t>(AIndex)].FString = AValue;
  Changed();
}

TObject* TStringList::Objects(Integer AIndex) const {
  CheckIndex(AIndex);
  return FList[static_cast<size_t>(AIndex)].FObject;
}

// Allowed on a sorted list, because objects take no part in ordering; the previous object is
// overwritten without being deleted, even when the list owns objects.
void TStringList::SetObjects(Integer AIndex, TObject* AObject) {
  CheckIndex(AIndex);
  Changing();
  FList[static_cast<size_t>(AIndex)].FObject = AObject;
  Changed();
}

Integer TStringList::AddObject(const UnicodeString& AValue, TObject* AObject) {
  Integer index;
  // Unsorted lists append. Sorted ones insert where Find points: an equal string already present
  // is returned untouched under dupIgnore and raises under dupError, and under dupAccept the new
  // entry goes before the first equal one.
  if (!FSorted) {
    index = Count();
  } else if (Find(AValue, index)) {
    switch (FDuplicates) {
      case dupIgnore:
        return index;
      case dupError:
        throw EStringListError(u"String list does not allow duplicates");
      case dupAccept:
        break;
    }
  }
  InsertItem(index, AValue, AObject);
  return index;
}

void TStringList::Insert(Integer AIndex, const UnicodeString& AValue) {
  // Sorted lists refuse positional inserts; AIndex may equal Count(), which appends.
  if (FSorted) throw EStringListError(u"Operation not allowed on sorted list");
  if (AIndex < 0 || AIndex > Count()) Error(u"List index out of bounds", AIndex);
  InsertItem(AIndex, AValue, nullptr);
}

void TStringList::InsertItem(Integer AIndex, const UnicodeString& AValue, TObject* AObject) {
  // Each structural change is wrapped in Changing and Changed, which fire only outside an update
  // bracket.
  Changing();
  FList.insert(FList.begin() + AIndex, TStringItem{AValue, AObject});
  Changed();
}

void TStringList::Delete(Integer AIndex) {
  CheckIndex(AIndex);
  Changing();
  TObject* object = FList[static_cast<size_t>(AIndex)].FObject;
  // The entry is removed before an owned object is deleted, so the list never holds a pointer to a
  // destroyed object.
  FList.erase(FList.begin() + AIndex);
  if (FOwnsObjects) delete object;
  Changed();
}

void TStringList::Clear() {
  // An empty list raises no change events.
  if (FList.empty()) return;
  Changing();
  // Swapping into a local empties the list before any owned object is deleted.
  std::vector<TStringItem> old;
  old.swap(FList);
  if (FOwnsObjects)
    for (auto& item : old) delete item.FObject;
  Changed();
}

void TStringList::Exchange(Integer AIndex1, Integer AIndex2) {
  CheckIndex(AIndex1);
  CheckIndex(AIndex2);
  Changing();
  // Swaps text and object together in place, with one pair of change events.
  std::swap(FList[static_cast<size_t>(AIndex1)], FList[static_cast<size_t>(AIndex2)]);
  Changed();
}

Integer TStringList::IndexOf(const UnicodeString& AValue) const {
  // Sorted lists use the binary search, unsorted ones the linear scan.
  if (!FSorted) return TStrings::IndexOf(AValue);
  Integer index;
  return Find(AValue, index) ? index : -1;
}

// Binary search over a list ordered by CompareStrings. A match stops it at once unless duplicates
// are accepted, in which case it keeps narrowing to the first equal entry. AIndex is the match or,
// when absent, where the value belongs: for [a, b, d] and "c", mid 1 moves lo to 2, mid 2 moves hi
// to 1, giving 2.
bool TStringList::Find(const UnicodeString& AValue, Integer& AIndex) const {
  bool found = false;
  Integer lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    Integer mid = lo + (hi - lo) / 2;
    int c = CompareStrings(FList[static_cast<size_t>(mid)].FString, AValue);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        if (FDuplicates != dupAccept) lo = mid;
      }
    }
  }
  AIndex = lo;
  return found;
}

void TStringList::Sort() {
  // Orders by CompareStrings, so the case-sensitivity flag decides the order.
  CustomSort([](TStringList* list, Integer a, Integer b) {
    return list->CompareStrings(list->FList[static_cast<size_t>(a)].FString,
                                list->FList[static_cast<size_t>(b)].FString);
  });
}

void TStringList::CustomSort(const TStringListSortCompare& ACompare) {
  // Fewer than two items raise no events.
  if (Count() < 2) return;
  Changing();
  // Sort positions through the caller's index-based comparison, then apply.
  std::vector<Integer> order(FList.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<Integer>(i);
  // The comparison receives indices into the still unchanged FList, and items move only once the
  // permutation is complete; stable_sort keeps equal items in their original order.
  std::stable_sort(order.begin(), order.end(), [&](Integer a, Integer b) { return ACompare(this, a, b) < 0; });
  std::vector<TStringItem> sorted;
  sorted.reserve(FList.size());
  for (Integer i : order) sorted.push_back(std::move(FList[static_cast<size_t>(i)]));
  FList.swap(sorted);
  Changed();
}

void TStringList::SetSorted(bool AValue) {
  if (FSorted == AValue) return;
  // Sorts before setting the flag; turning sorting off keeps the current order.
  if (AValue) Sort();
  FSorted = AValue;
}

void TStringList::SetCaseSensitive(bool AValue) {
  if (FCaseSensitive == AValue) return;
  FCaseSensitive = AValue;
  // Order depends on case folding, so a sorted list is sorted again.
  if (FSorted) Sort();
}

int TStringList::CompareStrings(const UnicodeString& S1, const UnicodeString& S2) const {
  return CompareOrdinal(S1, S2, !FCaseSensitive);
}

void TStringList::SetUpdateState(bool AUpdating) {
  // Maps the outermost update bracket onto the events: entering raises Changing, leaving raises
  // Changed.
  if (AUpdating)
    Changing();
  else
    Changed();
}

void TStringList::Changed() {
  // The handler is skipped while an update is open and when none is set.
  if (UpdateCount() == 0 && FOnChange) FOnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && FOnChanging) FOnChanging(this);
}

}  // namespace kestrane

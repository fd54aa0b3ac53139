#pragma once
// The name table: element, attribute and target names interned to IDs, and
// the process-wide default table.

#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "xml/QZTXmlBase.h"

namespace kestrane {

class TQZTBinXmlWriter;
class TQZTBinXmlReader;

// IDs are indexes into FNames and never change. Which ID a name gets follows
// the bucket rule (hash h*33+c, first match in bucket order); lookups
// themselves go through a seeded open-addressing index keyed by (bucket, key),
// so names that share a bucket cost nothing extra.
class TQZTXmlNameTable : public TQZTXmlBase, public virtual IQZTXmlNameTable {
  KESTRANE_CLASS(TQZTXmlNameTable, TQZTXmlBase)

 public:
  TQZTXmlNameTable(Integer aHashTableSize, bool aCaseSensitive);

  Integer GetID(std::u16string_view aName) override;
  // Where the index looks for a name: its bucket and index hash, which follow
  // from the name alone while the table keeps its mode and bucket count.
  struct TPlace {
    Cardinal Bucket;
    uint64_t Hash;
  };
  // Starts fetching the index entry where GetID(aName) will look, so that
  // several lookups in a row overlap their waits for memory; the place goes
  // to GetID(aName, &place), which then need not work it out again.
  TPlace PrefetchID(std::u16string_view aName);
  // GetID with the place PrefetchID gave for aName, or (nullptr) without.
  Integer GetID(std::u16string_view aName, const TPlace* aPlace);
  UnicodeString GetName(Integer anID) override { return UnicodeString(NameOf(anID)); }
  bool NameText(Integer anID, std::u16string_view& aName) override {
    aName = NameOf(anID);
    return true;
  }

  std::u16string_view NameOf(Integer anID) const;
  // Whether the name holds a CR or LF (only names made through the API can).
  bool NameHasBreak(Integer anID) const { return anID >= 0 && anID < Count() && FBreaks[static_cast<size_t>(anID)]; }
  Integer Count() const { return static_cast<Integer>(FNames.size()); }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool aValue);
  Cardinal BucketCount() const { return FBucketCount; }
  // Every (bucket, ID) entry in the order the IDs joined their buckets.
  std::vector<std::pair<Cardinal, Integer>> BucketEntries() const;
  // A table in the same mode with only the names anIDs lists (the reserved
  // ones first): new ID i is old ID anIDs[i], with its buckets and their order.
  // Its cost follows the names taken, not the size of this table.
  IPtr<TQZTXmlNameTable> Subset(const std::vector<Integer>& anIDs) const;

  void SaveBinXml(TQZTBinXmlWriter& aWriter) const;
  void LoadBinXml(TQZTBinXmlReader& aReader);

  // The reserved names, IDs 0 to 4 of every table.
  static constexpr const char16_t* kReservedNames[] = {u"#text", u"#cdata-section", u"#comment", u"#document", u"xml"};
  static constexpr Integer kReservedCount = 5;
  // IDs 0 to 3 are the node names of text, CDATA sections, comments and the
  // document: they never name an element, target or attribute.
  static constexpr Integer kNodeNameCount = 4;

  const Integer FXmlTextNameID = 0;
  const Integer FXmlCDATASectionNameID = 1;
  const Integer FXmlCommentNameID = 2;
  const Integer FXmlDocumentNameID = 3;
  const Integer FXmlID = 4;

 private:
  // An index entry: eight bytes, so that looking up a name not yet in a big
  // table touches as little memory as can be. Its bucket is kept by ID.
  struct TSlot {
    uint32_t Hash;  // the low half of the index hash
    Integer ID;     // -1: free
  };

  void Key(std::u16string_view aName, std::u16string_view& aKey);
  TPlace PlaceOf(std::u16string_view aKey) const {
    const Cardinal bucket = BucketOf(aKey, FBucketCount);
    return {bucket, IndexHash(aKey, bucket)};
  }
  // The bucket a key falls in, and its hash in the index for a bucket.
  static Cardinal BucketOf(std::u16string_view aKey, Cardinal aBucketCount);
  static uint64_t IndexHash(std::u16string_view aKey, Cardinal aBucket);
  std::u16string_view StoredKey(Integer anID) const;
  Integer Find(Cardinal aBucket, std::u16string_view aKey, uint64_t aHash) const;
  void IndexAdd(Cardinal aBucket, Integer anID, uint64_t aHash);
  void IndexPlace(TSlot aSlot);
  bool InBucket(Integer anID, Cardinal aBucket) const;
  void RebuildIndex();
  // Takes the (bucket, ID) entries of the IDs there are and links each ID's
  // entries; IDs added later have one entry each, kept by ID.
  void SetEntries(std::vector<std::pair<Cardinal, Integer>>&& anEntries);

  void NoteBreaks();

  // Spellings one after another in one buffer: a table of a million names is
  // two blocks rather than a million, and fills and frees without a call to
  // the allocator per name.
  class TSpellings {
   public:
    std::u16string_view operator[](size_t i) const { return {FChars.data() + FBounds[i], FBounds[i + 1] - FBounds[i]}; }
    size_t size() const { return FBounds.size() - 1; }
    void push_back(std::u16string_view aName) {
      FChars.append(aName);
      FBounds.push_back(FChars.size());
    }
    void clear() {
      FChars.clear();
      FBounds.assign(1, 0);
    }
    void reserve(size_t aCount) { FBounds.reserve(aCount + 1); }

   private:
    UnicodeString FChars;
    std::vector<size_t> FBounds{0};  // spelling i is FChars[FBounds[i], FBounds[i + 1])
  };

  TSpellings FNames;
  std::vector<bool> FBreaks;
  Cardinal FBucketCount;
  // (bucket, ID) of the listed IDs (those below FListed, from a binary file
  // or a subset) in the order the IDs joined their buckets.
  std::vector<std::pair<Cardinal, Integer>> FBucketEntries;
  // Each listed ID's entries in that order: the first by ID, the next by entry (-1: none).
  std::vector<Integer> FFirstEntry;
  std::vector<Integer> FNextEntry;
  // IDs from FListed on were added one by one, each joining one bucket: their
  // entries follow the listed ones in ID order, with the buckets kept here
  // (four bytes a name instead of sixteen, as tables of many names add).
  size_t FListed = 0;
  std::vector<Cardinal> FAddedBuckets;
  bool FCaseSensitive = false;

  std::vector<TSlot> FIndex;
  size_t FIndexUsed = 0;
  // The bucket of each ID's index entry. Only a binary file can give an ID
  // entries in several buckets: such an ID has kSeveralBuckets here and its
  // (ID, bucket) pairs are in FSeveralBuckets, as ID << 32 | bucket.
  static constexpr Cardinal kNoBucket = 0xFFFFFFFE;
  static constexpr Cardinal kSeveralBuckets = 0xFFFFFFFF;
  std::vector<Cardinal> FIDBuckets;
  std::unordered_set<uint64_t> FSeveralBuckets;
  TSpellings FKeys;  // upper-cased names while case-insensitive
  UnicodeString FScratch;
};

// Old name IDs to new ones for one walk over a tree: an array while the old
// table is small, a hash map when it is large, so that the cost follows the
// tree rather than every name the table ever took.
class TQZTXmlIDMap {
 public:
  explicit TQZTXmlIDMap(Integer aTableCount);
  // The new ID of anID (0 <= anID < aTableCount), or -1.
  Integer Find(Integer anID) const {
    if (FDense) return FArray[static_cast<size_t>(anID)];
    auto it = FHash.find(anID);
    return it == FHash.end() ? -1 : it->second;
  }
  void Set(Integer anID, Integer aNewID) {
    if (FDense)
      FArray[static_cast<size_t>(anID)] = aNewID;
    else
      FHash[anID] = aNewID;
  }

 private:
  bool FDense;
  std::vector<Integer> FArray;
  std::unordered_map<Integer, Integer> FHash;
};

// The names one tree uses, numbered for a table of their own (see Subset):
// the reserved IDs keep theirs, the others follow in the order the tree
// first uses them, so the numbers depend on the tree alone.
class TQZTXmlUsedNames {
 public:
  explicit TQZTXmlUsedNames(const TQZTXmlNameTable& aNames);
  // The new ID of anID, numbered at its first use; -1 for an ID that names
  // nothing in the table.
  Integer Use(Integer anID) {
    if (anID < 0 || anID >= FCount) return -1;
    if (anID < TQZTXmlNameTable::kReservedCount) return anID;
    Integer id = FMap.Find(anID);
    if (id < 0) {
      id = static_cast<Integer>(FOldIDs.size());
      FMap.Set(anID, id);
      FOldIDs.push_back(anID);
    }
    return id;
  }
  // Old IDs by new ID.
  const std::vector<Integer>& OldIDs() const { return FOldIDs; }

 private:
  Integer FCount;
  TQZTXmlIDMap FMap;
  std::vector<Integer> FOldIDs;
};

// The process-wide default table as its class.
TQZTXmlNameTable* QZTXmlDefaultNames();

}  // namespace kestrane

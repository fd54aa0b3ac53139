/*
 * Interns names to dense integer IDs. GetID upper-cases the name when the table is
 * case-insensitive and works out a bucket, a h*33+c hash modulo the bucket count. It then works
 * out a seeded 64-bit index hash and probes an open-addressing index; on a miss it appends the
 * spelling and indexes it. The bucket decides which of several equal keys wins when RebuildIndex
 * replays the (bucket, ID) entries, which it does on every mode change and after Subset fills a
 * table. The per-process default table and the ID maps used when a tree changes tables are set up
 * here too.
 */
#include "xml/QZTXmlNameTable.h"

#include <algorithm>
#include <cstring>
#include <random>

#include "core/QZTUnicode.h"
#include "platform/rtl/ProcessState.h"

namespace kestrane {

namespace {

// Two random words, drawn once per process, that the index hash mixes in.
struct TSeed {
  uint64_t Start, Words;
};
// The static is initialised once, on first call, so every table in the process hashes with the
// same seed, and index positions differ from run to run.
const TSeed& ProcessSeed() {
  static const TSeed seed = [] {
    std::random_device rd;
    // Each rd() gives 32 bits: one is shifted high and xored with another to fill 64.
    auto word = [&rd] { return (static_cast<uint64_t>(rd()) << 32) ^ rd(); };
    return TSeed{word(), word()};
  }();
  return seed;
}

// The two halves of the 128-bit product, folded.
inline uint64_t FoldedProduct(uint64_t a, uint64_t b) {
  // The full product keeps every bit of both inputs in play; xoring the two halves folds it back
  // to 64 bits.
  const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  return static_cast<uint64_t>(p) ^ static_cast<uint64_t>(p >> 64);
}

template <class T>
inline uint64_t Load(const unsigned char* p) {
  // memcpy reads from any alignment without breaking aliasing rules; the value then widens to 64
  // bits.
  T w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

bool HasBreak(std::u16string_view aName) {
  bool found = false;
  // Bitwise | instead of || gives the same result without a branch per unit.
  for (char16_t c : aName) found |= (c == u'\r') | (c == u'\n');
  return found;
}

}  // namespace

// A bucket count of zero or less becomes 1, so BucketOf never takes a modulo by zero.
TQZTXmlNameTable::TQZTXmlNameTable(Integer aHashTableSize, bool aCaseSensitive)
    : FBucketCount(aHashTableSize > 0 ? static_cast<Cardinal>(aHashTableSize) : 1) {
  // The reserved names go in while the table is still case-insensitive, so
  // their buckets are those of their upper-case spellings.
  for (const char16_t* name : kReservedNames) GetID(name);
  // After the reserved names the index is not empty, so this rebuilds only when a case-sensitive
  // table was asked for; a case-insensitive one keeps the index it has.
  SetCaseSensitive(aCaseSensitive);
}

// The key is what lookups compare: the name itself, or its unit-by-unit upper case in FScratch, so
// the view handed back holds only until the next call to Key.
void TQZTXmlNameTable::Key(std::u16string_view aName, std::u16string_view& aKey) {
  if (FCaseSensitive) {
    aKey = aName;
    return;
  }
  FScratch.resize(aName.size());
  for (size_t i = 0; i < aName.size(); ++i) FScratch[i] = QZTWideUpCase(aName[i]);
  aKey = FScratch;
}

std::u16string_view TQZTXmlNameTable::StoredKey(Integer anID) const {
  // Case-insensitive tables compare against the upper-cased copies in FKeys, which are kept in
  // step with FNames by ID.
  return FCaseSensitive ? FNames[anID] : FKeys[anID];
}

std::u16string_view TQZTXmlNameTable::NameOf(Integer anID) const {
  // Out-of-range IDs, -1 included, give an empty view rather than an error.
  if (anID < 0 || anID >= Count()) return {};
  return FNames[anID];
}

namespace {
inline uint64_t SeveralKey(Integer anID, Cardinal aBucket) {
  // Example: ID 7 in bucket 3 becomes 0x0000000700000003.
  return (static_cast<uint64_t>(static_cast<uint32_t>(anID)) << 32) | aBucket;
}
}  // namespace

bool TQZTXmlNameTable::InBucket(Integer anID, Cardinal aBucket) const {
  const Cardinal b = FIDBuckets[static_cast<size_t>(anID)];
  if (b != kSeveralBuckets) return b == aBucket;
  return FSeveralBuckets.count(SeveralKey(anID, aBucket)) > 0;
}

Integer TQZTXmlNameTable::Find(Cardinal aBucket, std::u16string_view aKey, uint64_t aHash) const {
  // Before the first name the index has no slots at all; the mask below needs a power-of-two size,
  // which IndexAdd keeps (64, then doubled).
  if (FIndex.empty()) return -1;
  const size_t mask = FIndex.size() - 1;
  const auto hash = static_cast<uint32_t>(aHash);
  // Linear probing: at most half the slots are used, so a free slot always ends the loop for a key
  // that is absent. The 32-bit hash filters first, and bucket and key are compared only on a hash
  // match.
  for (size_t pos = hash & mask;; pos = (pos + 1) & mask) {
    const TSlot& s = FIndex[pos];
    if (s.ID < 0) return -1;
    if (s.Hash == hash && InBucket(s.ID, aBucket) && StoredKey(s.ID) == aKey) return s.ID;
  }
}

void TQZTXmlNameTable::IndexPlace(TSlot aSlot) {
  const size_t mask = FIndex.size() - 1;
  size_t pos = aSlot.Hash & mask;
  while (FIndex[pos].ID >= 0) pos = (pos + 1) & mask;
  FIndex[pos] = aSlot;
  ++FIndexUsed;
}

void TQZTXmlNameTable::IndexAdd(Cardinal aBucket, Integer anID, uint64_t aHash) {
  // Keeps the index at most half full. Example: 64 slots with 32 used gives (32+1)*2 = 66 > 64, so
  // it grows to 128 before the 33rd entry. The first add finds 0 slots and makes 64. Reinsertion
  // reuses the stored 32-bit hashes, which is all IndexPlace needs.
  if ((FIndexUsed + 1) * 2 > FIndex.size()) {
    std::vector<TSlot> old = std::move(FIndex);
    FIndex.assign(std::max<size_t>(64, old.size() * 2), TSlot{0, -1});
    FIndexUsed = 0;
    for (const TSlot& s : old)
      if (s.ID >= 0) IndexPlace(s);
  }
  IndexPlace(TSlot{static_cast<uint32_t>(aHash), anID});
  const auto id = static_cast<size_t>(anID);
  // Grows by doubling and fills new slots with kNoBucket, so adding IDs one at a time costs
  // amortised constant time.
  if (id >= FIDBuckets.size()) FIDBuckets.resize(std::max(id + 1, FIDBuckets.size() * 2), kNoBucket);
  Cardinal& b = FIDBuckets[id];
  if (b == kNoBucket) {
    b = aBucket;
    return;
  }
  // On an ID's second bucket, its first bucket moves into the set and the slot is marked
  // kSeveralBuckets; any later buckets go straight into the set.
  if (b != kSeveralBuckets) FSeveralBuckets.insert(SeveralKey(anID, std::exchange(b, kSeveralBuckets)));
  FSeveralBuckets.insert(SeveralKey(anID, aBucket));
}

Cardinal TQZTXmlNameTable::BucketOf(std::u16string_view aKey, Cardinal aBucketCount) {
  // h*33+c taken four units a step, h*33^4 + c0*33^3 + c1*33^2 + c2*33 + c3,
  // so that one multiplication a step waits for the one before.
  const char16_t* c = aKey.data();
  const size_t n = aKey.size();
  uint32_t h = 0;
  size_t i = 0;
  // Arithmetic wraps modulo 2^32 in both loops, and one unrolled step equals four single steps.
  // Worked: "AB" is under four units, so only the tail loop runs: 65, then 65*33+66 = 2211, which
  // is bucket 2211 of 4096.
  for (; i + 4 <= n; i += 4) h = h * 1185921u + c[i] * 35937u + c[i + 1] * 1089u + c[i + 2] * 33u + c[i + 3];
  for (; i < n; ++i) h = h * 33 + c[i];
  return h % aBucketCount;
}

uint64_t TQZTXmlNameTable::IndexHash(std::u16string_view aKey, Cardinal aBucket) {
  // Sixteen bytes a step: one word with a random word of the process mixed
  // in, times the other with the running value mixed in, so that no key can
  // be picked to cancel what came before.
  const TSeed& seed = ProcessSeed();
  const auto* p = reinterpret_cast<const unsigned char*>(aKey.data());
  // The count is in bytes, not units: a key of n units hashes 2n bytes.
  size_t n = aKey.size() * sizeof(char16_t);
  // Length and bucket both go into the start value, so the same key gets unrelated index hashes in
  // different buckets.
  uint64_t h = seed.Start ^ FoldedProduct(n ^ seed.Words, aBucket ^ 0xE7037ED1A0B428DBull);
  // The loop stops with 1 to 16 bytes left (0 only for an empty key), so the tail always sees the
  // last bytes.
  for (; n > 16; n -= 16, p += 16) h = FoldedProduct(Load<uint64_t>(p) ^ seed.Words, Load<uint64_t>(p + 8) ^ h);
  // The last 1 to 16 bytes as two loads that may overlap (the length is in
  // the hash already), as a copy of a varying length would be a call.
  uint64_t a = 0, b = 0;
  // Keys are whole char16_t units, so the byte count is even and the last case is exactly 2 bytes.
  // Example: "xml" is 6 bytes, read as bytes 0-3 and bytes 2-5.
  if (n >= 8) {
    a = Load<uint64_t>(p);
    b = Load<uint64_t>(p + n - 8);
  } else if (n >= 4) {
    a = Load<uint32_t>(p);
    b = Load<uint32_t>(p + n - 4);
  } else if (n > 0) {
    a = Load<uint16_t>(p);
  }
  return FoldedProduct(a ^ seed.Words, b ^ h);
}

TQZTXmlNameTable::TPlace TQZTXmlNameTable::PrefetchID(std::u16string_view aName) {
  std::u16string_view key;
  Key(aName, key);
  const TPlace place = PlaceOf(key);
  // This is a hint only: if the index grows before GetID uses the place, the place is still right
  // and only the prefetch is wasted.
  if (!FIndex.empty()) __builtin_prefetch(&FIndex[static_cast<uint32_t>(place.Hash) & (FIndex.size() - 1)]);
  return place;
}

Integer TQZTXmlNameTable::GetID(std::u16string_view aName) { return GetID(aName, nullptr); }

Integer TQZTXmlNameTable::GetID(std::u16string_view aName, const TPlace* aPlace) {
  // The empty name is never interned and gets -1.
  if (aName.empty()) return -1;
  std::u16string_view key;
  Key(aName, key);
  // A place from PrefetchID must be for this same name with no mode change since, or the lookup
  // goes to the wrong bucket.
  const TPlace place = aPlace ? *aPlace : PlaceOf(key);
  Integer id = Find(place.Bucket, key, place.Hash);
  if (id >= 0) return id;
  // On a miss the new ID is the next index, and every per-ID vector grows by one here so that all
  // of them stay indexed alike; FKeys copies the key out of FScratch.
  id = Count();
  FNames.push_back(aName);
  FBreaks.push_back(HasBreak(aName));
  if (!FCaseSensitive) FKeys.push_back(key);
  FAddedBuckets.push_back(place.Bucket);
  IndexAdd(place.Bucket, id, place.Hash);
  return id;
}

void TQZTXmlNameTable::NoteBreaks() {
  // Recomputes the CR/LF flag of every name from its spelling.
  FBreaks.clear();
  for (size_t i = 0; i < FNames.size(); ++i) FBreaks.push_back(HasBreak(FNames[i]));
}

void TQZTXmlNameTable::RebuildIndex() {
  // Everything that depends on the mode is thrown away; spellings, buckets and IDs stay.
  FIndex.clear();
  FIndexUsed = 0;
  FIDBuckets.clear();
  FSeveralBuckets.clear();
  FKeys.clear();
  if (!FCaseSensitive) {
    FKeys.reserve(FNames.size());
    for (size_t i = 0; i < FNames.size(); ++i) FKeys.push_back(QZTWideUpperCase(FNames[i]));
  }
  // The first entry of a key in its bucket's order wins.
  std::vector<std::pair<Cardinal, Integer>> order = BucketEntries();
  // The stable sort by bucket keeps the join order within each bucket. When two IDs share a key in
  // one bucket, for example names that differ only in case once the table turns case-insensitive,
  // the earlier entry is indexed and lookups no longer find the later one.
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [bucket, id] : order) {
    const std::u16string_view key = StoredKey(id);
    // The hash is recomputed from the key of the current mode.
    const uint64_t h2 = IndexHash(key, bucket);
    if (Find(bucket, key, h2) < 0) IndexAdd(bucket, id, h2);
  }
}

void TQZTXmlNameTable::SetCaseSensitive(bool aValue) {
  // The rebuild still runs in the same mode while the index is empty, the state of a table whose
  // names came in without being indexed.
  if (aValue == FCaseSensitive && !FIndex.empty()) return;
  FCaseSensitive = aValue;
  RebuildIndex();
}

std::vector<std::pair<Cardinal, Integer>> TQZTXmlNameTable::BucketEntries() const {
  std::vector<std::pair<Cardinal, Integer>> entries;
  // Listed entries come first as stored, then one entry per added ID in ID order.
  entries.reserve(FBucketEntries.size() + FAddedBuckets.size());
  entries.insert(entries.end(), FBucketEntries.begin(), FBucketEntries.end());
  for (size_t i = 0; i < FAddedBuckets.size(); ++i)
    entries.emplace_back(FAddedBuckets[i], static_cast<Integer>(FListed + i));
  return entries;
}

void TQZTXmlNameTable::SetEntries(std::vector<std::pair<Cardinal, Integer>>&& anEntries) {
  FBucketEntries = std::move(anEntries);
  // Every existing ID becomes listed, so the added part starts empty.
  FListed = FNames.size();
  FAddedBuckets.clear();
  FFirstEntry.assign(FNames.size(), -1);
  FNextEntry.assign(FBucketEntries.size(), -1);
  // Walking the entries backwards and pushing each onto its ID's list leaves every list in
  // ascending entry order. Example: entries 2 and 5 for ID 9 give FFirstEntry[9] = 2 and
  // FNextEntry[2] = 5.
  for (size_t k = FBucketEntries.size(); k-- > 0;) {
    Integer& first = FFirstEntry[static_cast<size_t>(FBucketEntries[k].second)];
    FNextEntry[k] = first;
    first = static_cast<Integer>(k);
  }
}

IPtr<TQZTXmlNameTable> TQZTXmlNameTable::Subset(const std::vector<Integer>& anIDs) const {
  // The new table already holds the reserved names from its constructor; its spellings are
  // replaced below, so anIDs has to start with the reserved IDs.
  IPtr<TQZTXmlNameTable> t(QZTXmlNew<TQZTXmlNameTable>(static_cast<Integer>(FBucketCount), FCaseSensitive));
  TSpellings names;
  names.reserve(anIDs.size());
  std::vector<bool> breaks;
  breaks.reserve(anIDs.size());
  // (entry index here, new ID): sorted by the index, the entries keep their order.
  std::vector<std::pair<Integer, Integer>> picked;
  for (size_t i = 0; i < anIDs.size(); ++i) {
    const auto id = static_cast<size_t>(anIDs[i]);
    names.push_back(FNames[id]);
    breaks.push_back(FBreaks[id]);
    // An added ID has exactly one entry, at the listed count plus its offset in the added part,
    // the same position BucketEntries gives it.
    if (id >= FListed) {
      picked.emplace_back(static_cast<Integer>(FBucketEntries.size() + (id - FListed)), static_cast<Integer>(i));
      continue;
    }
    for (Integer k = FFirstEntry[id]; k >= 0; k = FNextEntry[static_cast<size_t>(k)])
      picked.emplace_back(k, static_cast<Integer>(i));
  }
  // Sorting by old entry index restores the old join order across all picked IDs.
  std::sort(picked.begin(), picked.end());
  std::vector<std::pair<Cardinal, Integer>> entries;
  entries.reserve(picked.size());
  for (const auto& [k, id] : picked) {
    const auto entry = static_cast<size_t>(k);
    entries.emplace_back(
        entry < FBucketEntries.size() ? FBucketEntries[entry].first : FAddedBuckets[entry - FBucketEntries.size()], id);
  }
  t->FNames = std::move(names);
  t->FBreaks = std::move(breaks);
  t->SetEntries(std::move(entries));
  t->RebuildIndex();
  return t;
}

namespace {
IPtr<TQZTXmlNameTable>& DefaultTableRef() {
  // A function-local static, made with 4096 buckets on first call.
  static IPtr<TQZTXmlNameTable> table(QZTXmlNew<TQZTXmlNameTable>(4096, QZTXmlDefaultCaseSensitive));
  return table;
}
// The callback registered under the Xml state layer replaces the default table with a new, empty
// one; later calls to the functions below return the new table.
const TProcessStateEntry kDefaultNamesState(u"DefaultNameTable", TStateLayer::Xml, [] {
  DefaultTableRef() = QZTXmlNew<TQZTXmlNameTable>(4096, QZTXmlDefaultCaseSensitive);
});
}  // namespace

// A plain pointer that holds no reference of its own, unlike the function that follows.
TQZTXmlNameTable* QZTXmlDefaultNames() { return DefaultTableRef().get(); }
IPtr<IQZTXmlNameTable> QZTXmlDefaultNameTable() { return DefaultTableRef().get(); }
IPtr<IQZTXmlNameTable> QZTCreateXmlNameTable(Integer aHashTableSize, bool aCaseSensitive) {
  return QZTXmlNew<TQZTXmlNameTable>(aHashTableSize, aCaseSensitive);
}

namespace {
// Tables up to this many names are mapped through an array.
constexpr Integer kDenseIDMap = 16384;
}  // namespace

TQZTXmlIDMap::TQZTXmlIDMap(Integer aTableCount) : FDense(aTableCount <= kDenseIDMap) {
  // Dense means one slot per ID of the old table, with -1 for not yet mapped; a negative count
  // gives an empty array. Above 16384 names the hash map is used, and it grows only with the IDs
  // that are set.
  if (FDense) FArray.assign(static_cast<size_t>(std::max<Integer>(aTableCount, 0)), -1);
}

TQZTXmlUsedNames::TQZTXmlUsedNames(const TQZTXmlNameTable& aNames) : FCount(aNames.Count()), FMap(aNames.Count()) {
  // New IDs 0 to 4 go to the reserved names up front, so the first other name used gets 5.
  for (Integer i = 0; i < TQZTXmlNameTable::kReservedCount; ++i) FOldIDs.push_back(i);
}

}  // namespace kestrane

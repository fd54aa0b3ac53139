#include "xml/QZTXmlNameTable.h"

#include <algorithm>
#include <random>

#include "core/QZTUnicode.h"
#include "platform/rtl/ProcessState.h"

namespace kestrane {

namespace {

uint64_t ProcessSeed() {
  static const uint64_t seed = [] {
    std::random_device rd;
    return (static_cast<uint64_t>(rd()) << 32) ^ rd() ^ 0x9E3779B97F4A7C15ull;
  }();
  return seed;
}

inline uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return h;
}

}  // namespace

TQZTXmlNameTable::TQZTXmlNameTable(Integer aHashTableSize, bool aCaseSensitive)
    : FBucketCount(aHashTableSize > 0 ? static_cast<Cardinal>(aHashTableSize) : 1) {
  // The reserved names go in while the table is still case-insensitive, so
  // their buckets are those of their upper-case spellings.
  for (const char16_t* name : kReservedNames) GetID(name);
  SetCaseSensitive(aCaseSensitive);
}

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
  return FCaseSensitive ? FNames[anID] : FKeys[anID];
}

std::u16string_view TQZTXmlNameTable::NameOf(Integer anID) const {
  if (anID < 0 || anID >= Count()) return {};
  return FNames[anID];
}

namespace {
inline uint64_t SeveralKey(Integer anID, Cardinal aBucket) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(anID)) << 32) | aBucket;
}
}  // namespace

bool TQZTXmlNameTable::InBucket(Integer anID, Cardinal aBucket) const {
  const Cardinal b = FIDBuckets[static_cast<size_t>(anID)];
  if (b != kSeveralBuckets) return b == aBucket;
  return FSeveralBuckets.count(SeveralKey(anID, aBucket)) > 0;
}

Integer TQZTXmlNameTable::Find(Cardinal aBucket, std::u16string_view aKey, uint64_t aHash) const {
  if (FIndex.empty()) return -1;
  const size_t mask = FIndex.size() - 1;
  const auto hash = static_cast<uint32_t>(aHash);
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
  if ((FIndexUsed + 1) * 2 > FIndex.size()) {
    std::vector<TSlot> old = std::move(FIndex);
    FIndex.assign(std::max<size_t>(64, old.size() * 2), TSlot{0, -1});
    FIndexUsed = 0;
    for (const TSlot& s : old)
      if (s.ID >= 0) IndexPlace(s);
  }
  IndexPlace(TSlot{static_cast<uint32_t>(aHash), anID});
  const auto id = static_cast<size_t>(anID);
  if (id >= FIDBuckets.size()) FIDBuckets.resize(std::max(id + 1, FIDBuckets.size() * 2), kNoBucket);
  Cardinal& b = FIDBuckets[id];
  if (b == kNoBucket) {
    b = aBucket;
    return;
  }
  if (b != kSeveralBuckets) FSeveralBuckets.insert(SeveralKey(anID, std::exchange(b, kSeveralBuckets)));
  FSeveralBuckets.insert(SeveralKey(anID, aBucket));
}

Cardinal TQZTXmlNameTable::BucketOf(std::u16string_view aKey) const {
  uint32_t h = 0;
  for (char16_t c : aKey) h = h * 33 + c;
  return h % FBucketCount;
}

uint64_t TQZTXmlNameTable::IndexHash(std::u16string_view aKey, Cardinal aBucket) {
  uint64_t h = ProcessSeed();
  for (char16_t c : aKey) h = (h ^ c) * 0x100000001B3ull;
  return Mix(h ^ aBucket);
}

void TQZTXmlNameTable::PrefetchID(std::u16string_view aName) {
  if (aName.empty() || FIndex.empty()) return;
  std::u16string_view key;
  Key(aName, key);
  const uint64_t h2 = IndexHash(key, BucketOf(key));
  __builtin_prefetch(&FIndex[static_cast<uint32_t>(h2) & (FIndex.size() - 1)]);
}

Integer TQZTXmlNameTable::GetID(std::u16string_view aName) {
  if (aName.empty()) return -1;
  std::u16string_view key;
  Key(aName, key);
  const Cardinal bucket = BucketOf(key);
  const uint64_t h2 = IndexHash(key, bucket);
  Integer id = Find(bucket, key, h2);
  if (id >= 0) return id;
  id = Count();
  FNames.push_back(aName);
  FBreaks.push_back(aName.find_first_of(u"\r\n") != std::u16string_view::npos);
  if (!FCaseSensitive) FKeys.push_back(key);
  FAddedBuckets.push_back(bucket);
  IndexAdd(bucket, id, h2);
  return id;
}

void TQZTXmlNameTable::NoteBreaks() {
  FBreaks.clear();
  for (size_t i = 0; i < FNames.size(); ++i)
    FBreaks.push_back(FNames[i].find_first_of(u"\r\n") != std::u16string_view::npos);
}

void TQZTXmlNameTable::RebuildIndex() {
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
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [bucket, id] : order) {
    const std::u16string_view key = StoredKey(id);
    const uint64_t h2 = IndexHash(key, bucket);
    if (Find(bucket, key, h2) < 0) IndexAdd(bucket, id, h2);
  }
}

void TQZTXmlNameTable::SetCaseSensitive(bool aValue) {
  if (aValue == FCaseSensitive && !FIndex.empty()) return;
  FCaseSensitive = aValue;
  RebuildIndex();
}

std::vector<std::pair<Cardinal, Integer>> TQZTXmlNameTable::BucketEntries() const {
  std::vector<std::pair<Cardinal, Integer>> entries;
  entries.reserve(FBucketEntries.size() + FAddedBuckets.size());
  entries.insert(entries.end(), FBucketEntries.begin(), FBucketEntries.end());
  for (size_t i = 0; i < FAddedBuckets.size(); ++i)
    entries.emplace_back(FAddedBuckets[i], static_cast<Integer>(FListed + i));
  return entries;
}

void TQZTXmlNameTable::SetEntries(std::vector<std::pair<Cardinal, Integer>>&& anEntries) {
  FBucketEntries = std::move(anEntries);
  FListed = FNames.size();
  FAddedBuckets.clear();
  FFirstEntry.assign(FNames.size(), -1);
  FNextEntry.assign(FBucketEntries.size(), -1);
  for (size_t k = FBucketEntries.size(); k-- > 0;) {
    Integer& first = FFirstEntry[static_cast<size_t>(FBucketEntries[k].second)];
    FNextEntry[k] = first;
    first = static_cast<Integer>(k);
  }
}

IPtr<TQZTXmlNameTable> TQZTXmlNameTable::Subset(const std::vector<Integer>& anIDs) const {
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
    if (id >= FListed) {
      picked.emplace_back(static_cast<Integer>(FBucketEntries.size() + (id - FListed)), static_cast<Integer>(i));
      continue;
    }
    for (Integer k = FFirstEntry[id]; k >= 0; k = FNextEntry[static_cast<size_t>(k)])
      picked.emplace_back(k, static_cast<Integer>(i));
  }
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
  static IPtr<TQZTXmlNameTable> table(QZTXmlNew<TQZTXmlNameTable>(4096, QZTXmlDefaultCaseSensitive));
  return table;
}
const TProcessStateEntry kDefaultNamesState(u"DefaultNameTable", TStateLayer::Xml, [] {
  DefaultTableRef() = QZTXmlNew<TQZTXmlNameTable>(4096, QZTXmlDefaultCaseSensitive);
});
}  // namespace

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
  if (FDense) FArray.assign(static_cast<size_t>(std::max<Integer>(aTableCount, 0)), -1);
}

TQZTXmlUsedNames::TQZTXmlUsedNames(const TQZTXmlNameTable& aNames) : FCount(aNames.Count()), FMap(aNames.Count()) {
  for (Integer i = 0; i < TQZTXmlNameTable::kReservedCount; ++i) FOldIDs.push_back(i);
}

}  // namespace kestrane

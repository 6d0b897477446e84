#include "core/sources/m3u/m3u_identity_resolver.h"

#include <array>
#include <cstring>
#include <deque>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>

#include "base/crypto/digest.h"

namespace ombrix {

namespace {

using Key = M3uKey;
using KeyHash = M3uKeyHash;

std::string_view entryName(const M3uEntry& e) { return e.rawName.empty() ? e.name : e.rawName; }

std::string hashedReference(const M3uEntry& e) {
  const nlohmann::json array = nlohmann::json::array({toName(e.type), e.tvgId, e.url});
  return "m3u:" + sha256Hex(array.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

size_t hashOf(const Key& key) { return KeyHash{}(key); }

// One identity of the (type, ref) table: a previous identity, or a unique
// entry of this playlist with the reference it was given. Its texts are read
// from the identity or the entry it stands for.
struct Slot {
  uint32_t source = 0;  // position among the previous identities or the unique entries
  bool fromEntry = false;
  bool reserved = false;
  std::string_view ref;
};

// Slots in insertion order by (type, ref); replacing a value keeps its place.
// Also answers whether any slot carries a reference, whatever its type: the
// references of the previous identities and those given so far.
class SlotTable {
 public:
  SlotTable(size_t capacity, std::span<const M3uEntry> entries,
            const LargePageVector<uint32_t>& unique, const M3uIdentityList& previous)
      : entries_(entries),
        unique_(unique),
        previous_(previous),
        byTypeRef_(capacity),
        byRef_(capacity) {
    items_.reserve(capacity);
  }

  const M3uEntry& entry(const Slot& s) const { return entries_[unique_[s.source]]; }
  std::string_view type(const Slot& s) const {
    return s.fromEntry ? toName(entry(s).type) : previous_.type(s.source);
  }
  std::string_view tvg(const Slot& s) const {
    return s.fromEntry ? entry(s).tvgId : previous_.tvg(s.source);
  }
  std::string_view url(const Slot& s) const {
    return s.fromEntry ? entry(s).url : previous_.url(s.source);
  }
  std::string_view name(const Slot& s) const {
    return s.fromEntry ? entryName(entry(s)) : previous_.name(s.source);
  }
  std::string_view quality(const Slot& s) const {
    return s.fromEntry ? entry(s).quality : previous_.quality(s.source);
  }

  // Adds `slot` under its (type, ref), or replaces the one there; a
  // reservation survives the replacement. `typeRefHash` is the hash of
  // Key{type, slot.ref}, `refHash` that of Key{slot.ref}.
  void put(Slot slot, size_t typeRefHash, size_t refHash) {
    const std::string_view t = type(slot);
    const auto id = static_cast<uint32_t>(items_.size());
    const auto [at, inserted] = byTypeRef_.findOrInsert(typeRefHash, id, holdsTypeRef(t, slot.ref));
    if (!inserted) {
      slot.reserved = slot.reserved || items_[at].reserved;
      items_[at] = slot;
      return;
    }
    items_.push_back(slot);
    const std::string_view ref = slot.ref;
    byRef_.findOrInsert(refHash, id, [&](uint32_t held) { return items_[held].ref == ref; });
  }

  // Adds `slot` when no slot carries its reference yet, and says whether it
  // did. Such a slot is not indexed by (type, ref): only the last pass adds
  // slots this way, and nothing looks them up by that pair afterwards.
  bool putFresh(const Slot& slot, size_t refHash) {
    const auto id = static_cast<uint32_t>(items_.size());
    const std::string_view ref = slot.ref;
    const bool fresh =
        byRef_.findOrInsert(refHash, id, [&](uint32_t held) { return items_[held].ref == ref; })
            .second;
    if (fresh) items_.push_back(slot);
    return fresh;
  }

  bool refUsed(std::string_view ref, size_t refHash) const {
    return byRef_.find(refHash, [&](uint32_t held) { return items_[held].ref == ref; }) !=
           M3uIdTable::npos;
  }

  // Starts bringing the places of a put's hashes into the cache.
  void prefetch(size_t typeRefHash, size_t refHash) const {
    byTypeRef_.prefetch(typeRefHash);
    byRef_.prefetch(refHash);
  }

  const LargePageVector<Slot>& items() const { return items_; }
  // The table of slots by reference (for prefetching its places).
  const M3uIdTable& refTable() const { return byRef_; }

  M3uIdentity materialise(const Slot& s, bool reserved) const {
    return {std::string(type(s)),
            std::string(tvg(s)),
            std::string(url(s)),
            std::string(s.ref),
            std::string(name(s)),
            std::string(quality(s)),
            reserved};
  }

 private:
  struct HoldsTypeRef {
    const SlotTable* table;
    std::string_view type;
    std::string_view ref;
    bool operator()(uint32_t held) const {
      const Slot& s = table->items_[held];
      return s.ref == ref && table->type(s) == type;
    }
  };
  HoldsTypeRef holdsTypeRef(std::string_view t, std::string_view ref) const {
    return {this, t, ref};
  }

  std::span<const M3uEntry> entries_;
  const LargePageVector<uint32_t>& unique_;
  const M3uIdentityList& previous_;
  LargePageVector<Slot> items_;
  M3uIdTable byTypeRef_;
  M3uIdTable byRef_;
};

}  // namespace

namespace {

// The 128-bit product of `a` and `b`, its halves folded by exclusive or.
uint64_t foldedProduct(uint64_t a, uint64_t b) {
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

uint64_t load64(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// A hash of the bytes eight at a time: keys are URLs and guide ids of tens of
// bytes, hashed several times per entry.
uint64_t hashBytes(std::string_view text, uint64_t seed) {
  constexpr uint64_t kOdd = 0x9e3779b97f4a7c15ULL;
  constexpr uint64_t kMix = 0xbf58476d1ce4e5b9ULL;
  const char* p = text.data();
  size_t n = text.size();
  uint64_t h = foldedProduct(seed ^ kMix, n ^ kOdd);  // an empty part counts too
  while (n >= 16) {
    h = foldedProduct(load64(p) ^ h ^ kMix, load64(p + 8) ^ kOdd);
    p += 16;
    n -= 16;
  }
  if (n >= 8) {
    h = foldedProduct(load64(p) ^ h ^ kMix, load64(p + n - 8) ^ kOdd);
  } else if (n > 0) {
    uint64_t tail = 0;
    std::memcpy(&tail, p, n);
    h = foldedProduct(tail ^ h ^ kMix, n ^ kOdd);
  }
  return h;
}

}  // namespace

size_t M3uKeyHash::operator()(const Key& key) const noexcept {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (const auto part : key) h = hashBytes(part, h);
  // Both halves are used (the high bits tag a slot, the low bits place it).
  return foldedProduct(h, 0x94d049bb133111ebULL);
}

namespace {

// Unique entries by (type, tvg, url), as positions into `entries`; each
// entry with a URL gets its unique key in `uniqueOf`.
LargePageVector<uint32_t> uniqueEntries(std::span<const M3uEntry> entries,
                                        LargePageVector<uint32_t>& uniqueOf) {
  LargePageVector<uint32_t> unique;
  unique.reserve(entries.size());
  M3uIdTable byKey(entries.size());
  M3uHashesAhead keyHashes(byKey, entries.size(), [&](size_t i) {
    const M3uEntry& e = entries[i];
    return hashOf(Key{toName(e.type), e.tvgId, e.url});
  });
  for (size_t i = 0; i < entries.size(); ++i) {
    const M3uEntry& e = entries[i];
    const size_t keyHash = keyHashes.at(i);
    if (e.url.empty()) continue;
    const auto [u, inserted] =
        byKey.findOrInsert(keyHash, static_cast<uint32_t>(unique.size()), [&](uint32_t held) {
          const M3uEntry& h = entries[unique[held]];
          return h.url == e.url && h.tvgId == e.tvgId && h.type == e.type;
        });
    if (inserted) unique.push_back(static_cast<uint32_t>(i));
    uniqueOf[i] = u;
  }
  return unique;
}

// Previous identities by (type, ref); a reservation survives a duplicate.
// Their hashes are worked out a few identities ahead, with both tables'
// places prefetched (as M3uHashesAhead does for one table).
void addPreviousIdentities(SlotTable& identities, const M3uIdentityList& previous) {
  struct Hashes {
    size_t typeRef = 0;
    size_t ref = 0;
  };
  constexpr size_t kAhead = 8;
  std::array<Hashes, kAhead> ahead;
  const size_t count = previous.size();
  auto load = [&](size_t i) {
    const std::string_view ref = previous.ref(i);
    Hashes& h = ahead[i % kAhead];
    h = {hashOf(Key{previous.type(i), ref}), hashOf(Key{ref})};
    identities.prefetch(h.typeRef, h.ref);
  };
  for (size_t i = 0; i < kAhead && i < count; ++i) load(i);
  for (size_t i = 0; i < count; ++i) {
    const Hashes h = ahead[i % kAhead];
    if (i + kAhead < count) load(i + kAhead);
    identities.put(Slot{static_cast<uint32_t>(i), false, previous.reserved(i), previous.ref(i)},
                   h.typeRef, h.ref);
  }
}

// Items counted by key: the id table holds the first item of each key, which
// stands for it, and the count of its key (only none, one or more matter) is
// kept at that item. `KeyOf` gives an item's key; the texts it views live
// elsewhere, so that a table costs a few bytes per item, not a key.
class KeyCounts {
 public:
  using KeyOf = std::function<Key(uint32_t)>;

  // Room for items 0 … `items` − 1.
  KeyCounts(size_t items, KeyOf keyOf)
      : keyOf_(std::move(keyOf)), table_(items), counts_(items, 0) {}

  // Counts `item`, whose key hashes to `hash`.
  void add(uint32_t item, size_t hash) {
    const Key key = keyOf_(item);
    const uint32_t first =
        table_.findOrInsert(hash, item, [&](uint32_t held) { return keyOf_(held) == key; }).first;
    if (counts_[first] < 2) ++counts_[first];
  }
  // Counts items 0 … `count` − 1, their hashes worked out ahead.
  void addAll(size_t count) {
    M3uHashesAhead hashes(table_, count,
                          [&](size_t i) { return hashOf(keyOf_(static_cast<uint32_t>(i))); });
    for (size_t i = 0; i < count; ++i) add(static_cast<uint32_t>(i), hashes.at(i));
  }

  // The first item of `key` and how many carry it (0, 1, or 2 for more).
  struct Found {
    uint32_t first = 0;
    uint8_t count = 0;
  };
  Found find(const Key& key) const { return find(key, hashOf(key)); }
  Found find(const Key& key, size_t hash) const {
    const size_t at = table_.find(hash, [&](uint32_t held) { return keyOf_(held) == key; });
    if (at == M3uIdTable::npos) return {};
    return {static_cast<uint32_t>(at), counts_[at]};
  }

  // The table of first items (for prefetching its places).
  const M3uIdTable& table() const { return table_; }

 private:
  KeyOf keyOf_;
  M3uIdTable table_;
  std::vector<uint8_t> counts_;
};

// What an entry takes its reference into: the reference of each unique
// entry, whether it has one, and the slots of the references in use.
struct Assignment {
  std::span<const M3uEntry> entries;
  const LargePageVector<uint32_t>& unique;
  SlotTable& identities;
  LargePageVector<std::string_view>& references;
  std::vector<char> assigned;

  const M3uEntry& entry(size_t u) const { return entries[unique[u]]; }
};

// The unique entries with a guide id grouped by (type, guide id): groups in
// order of first appearance, entries in order within a group, in flat arrays
// of positions.
class GuideIdGroups {
 public:
  explicit GuideIdGroups(const Assignment& to) {
    const size_t n = to.unique.size();
    auto keyOf = [&](uint32_t u) {
      const M3uEntry& e = to.entry(u);
      return Key{toName(e.type), e.tvgId};
    };
    std::vector<uint32_t> groupOf(n, kNoGroup);
    {
      M3uIdTable firstOf(n);
      std::vector<uint32_t> groupAt(n, kNoGroup);  // group, at its first entry
      M3uHashesAhead hashes(firstOf, n,
                            [&](size_t u) { return hashOf(keyOf(static_cast<uint32_t>(u))); });
      for (size_t u = 0; u < n; ++u) {
        const size_t hash = hashes.at(u);
        if (to.entry(u).tvgId.empty()) continue;
        const Key key = keyOf(static_cast<uint32_t>(u));
        const auto [first, inserted] = firstOf.findOrInsert(
            hash, static_cast<uint32_t>(u), [&](uint32_t held) { return keyOf(held) == key; });
        if (inserted) {
          groupAt[first] = static_cast<uint32_t>(offsets_.size());
          offsets_.push_back(0);
        }
        groupOf[u] = groupAt[first];
        ++offsets_[groupOf[u]];
      }
    }
    // Counts become starts, then the positions are placed in order.
    uint32_t start = 0;
    for (uint32_t& offset : offsets_) start += std::exchange(offset, start);
    offsets_.push_back(start);
    std::vector<uint32_t> fill(offsets_.begin(), offsets_.end() - 1);
    sorted_.resize(start);
    for (size_t u = 0; u < n; ++u) {
      if (groupOf[u] != kNoGroup) sorted_[fill[groupOf[u]]++] = static_cast<uint32_t>(u);
    }
  }

  size_t count() const { return offsets_.size() - 1; }
  std::span<const uint32_t> group(size_t g) const {
    return {sorted_.data() + offsets_[g], offsets_[g + 1] - offsets_[g]};
  }

 private:
  static constexpr uint32_t kNoGroup = UINT32_MAX;
  std::vector<uint32_t> offsets_;
  std::vector<uint32_t> sorted_;
};

// The passes that give unique entries the references of previous identities
// (only built when there are some), over indexes of both sides. `previous`
// holds the identities of the (type, ref) table, as positions in `list`.
class PreviousMatch {
 public:
  PreviousMatch(Assignment& to, const M3uIdentityList& list, std::vector<uint32_t> previous)
      : to_(to),
        list_(list),
        previous_(std::move(previous)),
        nameQualityCount_(to.unique.size(),
                          [this](uint32_t u) {
                            const M3uEntry& e = to_.entry(u);
                            return Key{toName(e.type), e.tvgId, entryName(e), e.quality};
                          }),
        byTvg_(previous_.size(),
               [this](uint32_t i) {
                 const uint32_t p = previous_[i];
                 return Key{list_.type(p), list_.tvg(p)};
               }),
        byTvgUrl_(previous_.size(),
                  [this](uint32_t i) {
                    const uint32_t p = previous_[i];
                    return Key{list_.type(p), list_.tvg(p), list_.url(p)};
                  }),
        byUrl_(previous_.size(),
               [this](uint32_t i) {
                 const uint32_t p = previous_[i];
                 return Key{list_.type(p), list_.url(p)};
               }),
        byTvgNameQuality_(
            previous_.size(),
            [this](uint32_t i) {
              const uint32_t p = previous_[i];
              return Key{list_.type(p), list_.tvg(p), list_.name(p), list_.quality(p)};
            }),
        takenTypeRefs_(to.unique.size()) {
    // Unique entries counted by name and quality; only those with a guide id
    // are ever looked up.
    for (size_t u = 0; u < to_.unique.size(); ++u) {
      const M3uEntry& e = to_.entry(u);
      if (e.tvgId.empty()) continue;
      nameQualityCount_.add(static_cast<uint32_t>(u),
                            hashOf(Key{toName(e.type), e.tvgId, entryName(e), e.quality}));
    }
    byTvg_.addAll(previous_.size());
    byTvgUrl_.addAll(previous_.size());
    byUrl_.addAll(previous_.size());
    byTvgNameQuality_.addAll(previous_.size());
  }

  // Pass 1: exact key, else the URL alone.
  void matchKeys() {
    auto keyOf = [&](size_t u) {
      const M3uEntry& e = to_.entry(u);
      return Key{toName(e.type), e.tvgId, e.url};
    };
    M3uHashesAhead keyHashes(byTvgUrl_.table(), to_.unique.size(),
                             [&](size_t u) { return hashOf(keyOf(u)); });
    for (size_t u = 0; u < to_.unique.size(); ++u) {
      const M3uEntry& e = to_.entry(u);
      const size_t keyHash = keyHashes.at(u);
      KeyCounts::Found candidates = byTvgUrl_.find(keyOf(u), keyHash);
      if (candidates.count == 0) candidates = byUrl_.find(Key{toName(e.type), e.url});
      if (candidates.count == 1) {
        const std::string_view ref = refOf(candidates.first);
        assign(u, ref, hashOf(Key{ref}));
      }
    }
  }

  // Pass 2: guide id with name and quality, or a guide id of one entry.
  void matchGuideIds() {
    const GuideIdGroups groups(to_);
    for (size_t g = 0; g < groups.count(); ++g) {
      const auto group = groups.group(g);
      for (const uint32_t u : group) {
        const M3uEntry& e = to_.entry(u);
        if (to_.assigned[u]) continue;
        const Key nq{toName(e.type), e.tvgId, entryName(e), e.quality};
        const KeyCounts::Found byName = byTvgNameQuality_.find(nq);
        if (byName.count == 1 && nameQualityCount_.find(nq).count == 1) {
          const std::string_view ref = refOf(byName.first);
          if (!typeRefTaken(toName(e.type), ref)) {
            assign(u, ref, hashOf(Key{ref}));
            continue;
          }
        }
        if (group.size() == 1) {
          const KeyCounts::Found sameTvg = byTvg_.find(Key{toName(e.type), e.tvgId});
          if (sameTvg.count == 1) {
            const uint32_t p = previous_[sameTvg.first];
            const std::string_view ref = list_.ref(p);
            if (list_.quality(p) == e.quality && !typeRefTaken(toName(e.type), ref)) {
              assign(u, ref, hashOf(Key{ref}));
            }
          }
        }
      }
    }
  }

  // Whether a previous identity of `type` carries the guide id `tvg`.
  bool hadGuideId(std::string_view type, std::string_view tvg) const {
    return byTvg_.find(Key{type, tvg}).count > 0;
  }

 private:
  std::string_view refOf(uint32_t i) const { return list_.ref(previous_[i]); }

  // Whether the assigned entry `u` carries (type, ref).
  auto holdsTypeRef(std::string_view type, std::string_view ref) const {
    return [this, type, ref](uint32_t u) {
      return to_.references[u] == ref && toName(to_.entry(u).type) == type;
    };
  }

  // Whether an assigned entry of `type` carries `ref`.
  bool typeRefTaken(std::string_view type, std::string_view ref) const {
    return takenTypeRefs_.find(hashOf(Key{type, ref}), holdsTypeRef(type, ref)) != M3uIdTable::npos;
  }

  // An entry that takes a reference records it and marks it as used. A
  // reference that reads as the entry's URL or guide id is taken from the
  // entry, whose text the rows keep anyway, rather than from the identity.
  void assign(size_t u, std::string_view ref, size_t refHash) {
    const M3uEntry& e = to_.entry(u);
    if (ref == e.url) {
      ref = e.url;
    } else if (ref == e.tvgId) {
      ref = e.tvgId;
    }
    const std::string_view type = toName(e.type);
    const size_t typeRefHash = hashOf(Key{type, ref});
    to_.references[u] = ref;
    takenTypeRefs_.findOrInsert(typeRefHash, static_cast<uint32_t>(u), holdsTypeRef(type, ref));
    to_.identities.put(Slot{static_cast<uint32_t>(u), true, false, ref}, typeRefHash, refHash);
    to_.assigned[u] = 1;
  }

  Assignment& to_;
  const M3uIdentityList& list_;
  const std::vector<uint32_t> previous_;
  KeyCounts nameQualityCount_;
  KeyCounts byTvg_, byTvgUrl_, byUrl_, byTvgNameQuality_;
  M3uIdTable takenTypeRefs_;  // assigned entries by (type, ref)
};

// Pass 3: new references. A reference is used once a previous identity or
// an assigned entry carries it, whatever the type; a new one is taken on
// the spot (nothing is assigned after this pass). The "m3u:" references are
// kept in `hashedRefs`.
void giveNewReferences(Assignment& to, const PreviousMatch* matched,
                       std::deque<std::string>& hashedRefs) {
  auto take = [&](size_t u, std::string_view ref, size_t refHash) {
    if (!to.identities.putFresh(Slot{static_cast<uint32_t>(u), true, false, ref}, refHash))
      return false;
    to.references[u] = ref;
    to.assigned[u] = 1;
    return true;
  };
  // The guide id is the first reference an entry may take, else the URL.
  auto firstRef = [&](size_t u) {
    const M3uEntry& e = to.entry(u);
    return e.tvgId.empty() ? e.url : e.tvgId;
  };
  M3uHashesAhead refHashes(to.identities.refTable(), to.unique.size(),
                           [&](size_t u) { return hashOf(Key{firstRef(u)}); });
  for (size_t u = 0; u < to.unique.size(); ++u) {
    const size_t firstHash = refHashes.at(u);
    if (to.assigned[u]) continue;
    const M3uEntry& e = to.entry(u);
    if (!e.tvgId.empty() && (!matched || !matched->hadGuideId(toName(e.type), e.tvgId)) &&
        take(u, e.tvgId, firstHash)) {
      continue;
    }
    if (take(u, e.url, e.tvgId.empty() ? firstHash : hashOf(Key{e.url}))) continue;
    const std::string base = hashedReference(e);
    std::string chosen = base;
    for (int n = 1; to.identities.refUsed(chosen, hashOf(Key{chosen})); ++n) {
      chosen = base + ":" + std::to_string(n);
    }
    hashedRefs.push_back(std::move(chosen));
    const std::string_view ref = hashedRefs.back();
    take(u, ref, hashOf(Key{ref}));
  }
}

// Reservations: already reserved, or sharing a guide id with another identity.
std::vector<M3uIdentity> reservationsOf(const SlotTable& identities) {
  constexpr uint32_t kNoGuideId = UINT32_MAX;
  const auto& all = identities.items();
  LargePageVector<uint32_t> perTvg(all.size(), 0);  // count, at the first slot of each guide id
  LargePageVector<uint32_t> firstOfTvg(all.size(), kNoGuideId);
  {
    M3uIdTable byTvgOnly(all.size());
    M3uHashesAhead tvgHashes(byTvgOnly, all.size(),
                             [&](size_t i) { return hashOf(Key{identities.tvg(all[i])}); });
    for (size_t i = 0; i < all.size(); ++i) {
      const std::string_view tvg = identities.tvg(all[i]);
      const size_t tvgHash = tvgHashes.at(i);
      if (tvg.empty()) continue;
      const auto [first, inserted] =
          byTvgOnly.findOrInsert(tvgHash, static_cast<uint32_t>(i),
                                 [&](uint32_t held) { return identities.tvg(all[held]) == tvg; });
      firstOfTvg[i] = first;
      ++perTvg[first];
    }
  }
  std::vector<M3uIdentity> reservations;
  for (size_t i = 0; i < all.size(); ++i) {
    const Slot& slot = all[i];
    if (slot.reserved || (firstOfTvg[i] != kNoGuideId && perTvg[firstOfTvg[i]] > 1)) {
      reservations.push_back(identities.materialise(slot, true));
    }
  }
  return reservations;
}

}  // namespace

M3uIdentityResolver::M3uIdentityResolver(std::span<const M3uEntry> entries,
                                         const M3uIdentityList& previousIdentities) {
  uniqueOf_.assign(entries.size(), kNone);
  const LargePageVector<uint32_t> unique = uniqueEntries(entries, uniqueOf_);
  references_.assign(unique.size(), std::string_view());

  SlotTable identities(previousIdentities.size() + unique.size(), entries, unique,
                       previousIdentities);
  addPreviousIdentities(identities, previousIdentities);
  Assignment to{entries, unique, identities, references_, std::vector<char>(unique.size(), 0)};

  // Without previous identities passes 1 and 2 can match nothing: their
  // indexes are not built (a first sync of a large playlist).
  std::optional<PreviousMatch> matched;
  if (!identities.items().empty()) {
    std::vector<uint32_t> previous;
    previous.reserve(identities.items().size());
    for (const Slot& slot : identities.items()) previous.push_back(slot.source);
    matched.emplace(to, previousIdentities, std::move(previous));
    matched->matchKeys();
    matched->matchGuideIds();
  }
  referencesDistinct_ = !matched;
  giveNewReferences(to, matched ? &*matched : nullptr, hashedRefs_);
  reservations_ = reservationsOf(identities);
}

std::string_view M3uIdentityResolver::referenceOf(size_t index) const {
  const uint32_t u = uniqueOf_[index];
  return u == kNone ? std::string_view() : references_[u];
}

}  // namespace ombrix

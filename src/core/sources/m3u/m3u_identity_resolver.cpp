#include "core/sources/m3u/m3u_identity_resolver.h"

#include <cstring>
#include <deque>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>

#include "base/crypto/digest.h"

namespace ombrix {

namespace {

using Key = M3uKey;
using KeyHash = M3uKeyHash;
template <class V>
using KeyMap = M3uKeyMap<V>;
using KeySet = M3uKeySet;

// Positions grouped by key, groups in order of first appearance and positions
// in order within a group, in two flat arrays.
class KeyGroups {
 public:
  explicit KeyGroups(size_t expected) : groupOf_(expected) { positions_.reserve(expected); }
  void add(const Key& key, size_t position) {
    const auto [group, inserted] = groupOf_.tryEmplace(key, counts_.size());
    if (inserted) counts_.push_back(0);
    ++counts_[*group];
    positions_.emplace_back(*group, position);
  }
  // Sorts positions by group once all are added.
  void finish() {
    offsets_.assign(counts_.size() + 1, 0);
    for (size_t g = 0; g < counts_.size(); ++g) offsets_[g + 1] = offsets_[g] + counts_[g];
    std::vector<size_t> fill(offsets_.begin(), offsets_.end() - 1);
    sorted_.resize(positions_.size());
    for (const auto& [group, position] : positions_) sorted_[fill[group]++] = position;
    positions_.clear();
    positions_.shrink_to_fit();
  }
  size_t count() const { return counts_.size(); }
  std::span<const size_t> group(size_t g) const {
    return {sorted_.data() + offsets_[g], offsets_[g + 1] - offsets_[g]};
  }
  std::span<const size_t> find(const Key& key) const {
    const size_t* g = groupOf_.find(key);
    return g ? group(*g) : std::span<const size_t>();
  }

 private:
  KeyMap<size_t> groupOf_;
  std::vector<size_t> counts_;
  std::vector<std::pair<size_t, size_t>> positions_;
  std::vector<size_t> offsets_;
  std::vector<size_t> sorted_;
};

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
            const LargePageVector<uint32_t>& unique, const std::vector<M3uIdentity>& previous)
      : entries_(entries),
        unique_(unique),
        previous_(previous),
        byTypeRef_(capacity),
        byRef_(capacity) {
    items_.reserve(capacity);
  }

  const M3uEntry& entry(const Slot& s) const { return entries_[unique_[s.source]]; }
  std::string_view type(const Slot& s) const {
    return s.fromEntry ? toName(entry(s).type) : previous_[s.source].type;
  }
  std::string_view tvg(const Slot& s) const {
    return s.fromEntry ? entry(s).tvgId : previous_[s.source].tvg;
  }
  std::string_view url(const Slot& s) const {
    return s.fromEntry ? entry(s).url : previous_[s.source].url;
  }
  std::string_view name(const Slot& s) const {
    return s.fromEntry ? entryName(entry(s)) : std::string_view(previous_[s.source].name);
  }
  std::string_view quality(const Slot& s) const {
    return s.fromEntry ? entry(s).quality : previous_[s.source].quality;
  }

  const Slot* find(std::string_view type, std::string_view ref) const {
    const size_t at = byTypeRef_.find(hashOf(Key{type, ref}), holdsTypeRef(type, ref));
    return at == M3uIdTable::npos ? nullptr : &items_[at];
  }

  // Adds `slot` under its (type, ref), or replaces the one there; a
  // replacement keeps the reserved mark when `keepReserved`, else takes the
  // new slot's. `refHash` is the hash of Key{slot.ref}.
  void put(Slot slot, size_t refHash, bool keepReserved) {
    const std::string_view t = type(slot);
    const auto id = static_cast<uint32_t>(items_.size());
    const auto [at, inserted] =
        byTypeRef_.findOrInsert(hashOf(Key{t, slot.ref}), id, holdsTypeRef(t, slot.ref));
    if (!inserted) {
      if (keepReserved) slot.reserved = items_[at].reserved;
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
  const std::vector<M3uIdentity>& previous_;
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
void addPreviousIdentities(SlotTable& identities,
                           const std::vector<M3uIdentity>& previousIdentities) {
  for (size_t i = 0; i < previousIdentities.size(); ++i) {
    const M3uIdentity& p = previousIdentities[i];
    const Slot* earlier = identities.find(p.type, p.ref);
    const bool reserved = p.reserved || (earlier && earlier->reserved);
    identities.put(Slot{static_cast<uint32_t>(i), false, reserved, p.ref}, hashOf(Key{p.ref}),
                   false);
  }
}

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

// The passes that give unique entries the references of previous identities
// (only built when there are some), over indexes of both sides.
class PreviousMatch {
 public:
  PreviousMatch(Assignment& to, std::vector<Slot> previous)
      : to_(to),
        previous_(std::move(previous)),
        groups_(to.unique.size()),
        nameQualityCount_(to.unique.size()),
        byTvg_(previous_.size()),
        byTvgUrl_(previous_.size()),
        byUrl_(previous_.size()),
        byTvgNameQuality_(previous_.size()),
        takenTypeRefs_(to.unique.size()) {
    // Unique entries grouped by (type, tvg), and counted by name and quality.
    for (size_t u = 0; u < to_.unique.size(); ++u) {
      const M3uEntry& e = to_.entry(u);
      groups_.add(Key{toName(e.type), e.tvgId}, u);
    }
    groups_.finish();
    for (size_t u = 0; u < to_.unique.size(); ++u) {
      const M3uEntry& e = to_.entry(u);
      ++*nameQualityCount_.tryEmplace(Key{toName(e.type), e.tvgId, entryName(e), e.quality}, 0)
             .first;
    }
    const SlotTable& identities = to_.identities;
    for (size_t i = 0; i < previous_.size(); ++i) {
      const Slot& p = previous_[i];
      const std::string_view type = identities.type(p), tvg = identities.tvg(p),
                             url = identities.url(p);
      byTvg_.add(Key{type, tvg}, i);
      byTvgUrl_.add(Key{type, tvg, url}, i);
      byUrl_.add(Key{type, url}, i);
      byTvgNameQuality_.add(Key{type, tvg, identities.name(p), identities.quality(p)}, i);
    }
    byTvg_.finish();
    byTvgUrl_.finish();
    byUrl_.finish();
    byTvgNameQuality_.finish();
  }

  // Pass 1: exact key, else the URL alone.
  void matchKeys() {
    for (size_t u = 0; u < to_.unique.size(); ++u) {
      const M3uEntry& e = to_.entry(u);
      auto candidates = byTvgUrl_.find(Key{toName(e.type), e.tvgId, e.url});
      if (candidates.empty()) candidates = byUrl_.find(Key{toName(e.type), e.url});
      if (candidates.size() == 1) {
        const std::string_view ref = previous_[candidates.front()].ref;
        assign(u, ref, hashOf(Key{ref}));
      }
    }
  }

  // Pass 2: guide id with name and quality, or a guide id of one entry.
  void matchGuideIds() {
    for (size_t g = 0; g < groups_.count(); ++g) {
      const auto group = groups_.group(g);
      for (const size_t u : group) {
        const M3uEntry& e = to_.entry(u);
        if (to_.assigned[u] || e.tvgId.empty()) continue;
        const Key nq{toName(e.type), e.tvgId, entryName(e), e.quality};
        const auto byName = byTvgNameQuality_.find(nq);
        const int* sameNameQuality = nameQualityCount_.find(nq);
        if (byName.size() == 1 && sameNameQuality && *sameNameQuality == 1) {
          const std::string_view ref = previous_[byName.front()].ref;
          if (!takenTypeRefs_.contains(Key{toName(e.type), ref})) {
            assign(u, ref, hashOf(Key{ref}));
            continue;
          }
        }
        if (group.size() == 1) {
          const auto sameTvg = byTvg_.find(Key{toName(e.type), e.tvgId});
          if (sameTvg.size() == 1) {
            const Slot& p = previous_[sameTvg.front()];
            if (to_.identities.quality(p) == e.quality &&
                !takenTypeRefs_.contains(Key{toName(e.type), p.ref})) {
              assign(u, p.ref, hashOf(Key{p.ref}));
            }
          }
        }
      }
    }
  }

  // Whether a previous identity of `type` carries the guide id `tvg`.
  bool hadGuideId(std::string_view type, std::string_view tvg) const {
    return !byTvg_.find(Key{type, tvg}).empty();
  }

 private:
  // An entry that takes a reference records it and marks it as used.
  void assign(size_t u, std::string_view ref, size_t refHash) {
    const M3uEntry& e = to_.entry(u);
    to_.references[u] = ref;
    takenTypeRefs_.insert(Key{toName(e.type), ref});
    to_.identities.put(Slot{static_cast<uint32_t>(u), true, false, ref}, refHash, true);
    to_.assigned[u] = 1;
  }

  Assignment& to_;
  const std::vector<Slot> previous_;
  KeyGroups groups_;
  KeyMap<int> nameQualityCount_;
  KeyGroups byTvg_, byTvgUrl_, byUrl_, byTvgNameQuality_;
  KeySet takenTypeRefs_;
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
                                         const std::vector<M3uIdentity>& previousIdentities) {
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
    matched.emplace(to, std::vector<Slot>(identities.items().begin(), identities.items().end()));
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

#include "core/sources/m3u/m3u_identity_resolver.h"

#include <nlohmann/json.hpp>
#include <span>

#include "core/crypto/digest.h"

namespace ombrix {

namespace {

using Key = M3uIdentityResolver::Key;
using KeyHash = M3uIdentityResolver::KeyHash;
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

std::string_view entryName(const M3UEntry& e) { return e.rawName.empty() ? e.name : e.rawName; }

std::string hashedReference(const M3UEntry& e) {
  const nlohmann::json array = nlohmann::json::array({e.type, e.tvgId, e.url});
  return "m3u:" + sha256Hex(array.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// One identity of the (type, ref) map: a previous identity, or an entry of
// this playlist with the reference it was given. Views stay valid because
// entries and previous identities outlive the resolver.
struct Slot {
  std::string_view type;
  std::string_view tvg;
  std::string_view url;
  std::string_view ref;
  std::string_view name;
  std::string_view quality;
  bool reserved = false;

  M3uIdentity materialise() const {
    return {std::string(type), std::string(tvg), std::string(url), std::string(ref),
            std::string(name), std::string(quality), reserved};
  }
};

// Slots in insertion order by (type, ref); replacing a value keeps its place.
class OrderedSlots {
 public:
  explicit OrderedSlots(size_t capacity) : index_(capacity) { items_.reserve(capacity); }
  Slot* find(std::string_view type, std::string_view ref) {
    const size_t* at = index_.find(Key{type, ref});
    return at ? &items_[*at] : nullptr;
  }
  void put(const Slot& slot) {
    const auto [at, inserted] = index_.tryEmplace(Key{slot.type, slot.ref}, items_.size());
    if (inserted) {
      items_.push_back(slot);
    } else {
      items_[*at] = slot;
    }
  }
  const std::vector<Slot>& items() const { return items_; }

 private:
  std::vector<Slot> items_;
  KeyMap<size_t> index_;
};

}  // namespace

size_t M3uKeyHash::operator()(const Key& key) const noexcept {
  size_t h = 0xcbf29ce484222325ULL;
  for (const auto part : key) {
    h ^= std::hash<std::string_view>{}(part) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h ^= part.size();
  }
  return h;
}

M3uIdentityResolver::M3uIdentityResolver(const std::vector<M3UEntry>& entries,
                                         const std::vector<M3uIdentity>& previousIdentities) {
  // 1. Previous identities by (type, ref); a reservation survives a duplicate.
  OrderedSlots byTypeRef(previousIdentities.size() + entries.size());
  for (const auto& p : previousIdentities) {
    Slot slot{p.type, p.tvg, p.url, p.ref, p.name, p.quality, p.reserved};
    if (const Slot* earlier = byTypeRef.find(p.type, p.ref); earlier && earlier->reserved) {
      slot.reserved = true;
    }
    byTypeRef.put(slot);
  }

  // Without previous identities passes 1 and 2 can match nothing: their
  // indexes are not built (a first sync of a large playlist).
  const std::vector<Slot> previous = byTypeRef.items();
  const bool matchPrevious = !previous.empty();

  // 2. Unique entries by (type, tvg, url), grouped by (type, tvg). The
  // i-th unique entry is the i-th key of `references_`.
  std::vector<const M3UEntry*> unique;
  unique.reserve(entries.size());
  references_.reserve(entries.size());
  KeyGroups groups(matchPrevious ? entries.size() : 0);
  for (const auto& e : entries) {
    if (e.url.empty()) continue;
    if (!references_.tryEmplace(Key{e.type, e.tvgId, e.url}).second) continue;
    if (matchPrevious) groups.add(Key{e.type, e.tvgId}, unique.size());
    unique.push_back(&e);
  }
  groups.finish();

  // 3. Counts over unique entries; indexes over the previous identities.
  KeyMap<int> nameQualityCount(matchPrevious ? unique.size() : 0);
  for (size_t i = 0; matchPrevious && i < unique.size(); ++i) {
    const M3UEntry& e = *unique[i];
    ++*nameQualityCount.tryEmplace(Key{e.type, e.tvgId, entryName(e), e.quality}, 0).first;
  }
  KeyGroups byTvg(previous.size()), byTvgUrl(previous.size()), byUrl(previous.size()),
      byTvgNameQuality(previous.size());
  KeySet previousRefs(previous.size());
  for (size_t i = 0; i < previous.size(); ++i) {
    const Slot& p = previous[i];
    byTvg.add(Key{p.type, p.tvg}, i);
    byTvgUrl.add(Key{p.type, p.tvg, p.url}, i);
    byUrl.add(Key{p.type, p.url}, i);
    byTvgNameQuality.add(Key{p.type, p.tvg, p.name, p.quality}, i);
    previousRefs.insert(Key{p.ref});
  }
  byTvg.finish();
  byTvgUrl.finish();
  byUrl.finish();
  byTvgNameQuality.finish();

  // 4. Assignment.
  KeySet takenTypeRefs(matchPrevious ? unique.size() : 0);  // read by pass 2 only
  KeySet takenRefs(unique.size());
  std::vector<char> assigned(unique.size(), 0);
  auto assign = [&](size_t index, std::string_view ref) {
    const M3UEntry& e = *unique[index];
    references_.valueAt(index) = ref;
    if (matchPrevious) takenTypeRefs.insert(Key{e.type, ref});
    takenRefs.insert(Key{ref});
    const Slot* existing = byTypeRef.find(e.type, ref);
    byTypeRef.put(Slot{e.type, e.tvgId, e.url, ref, entryName(e), e.quality,
                       existing ? existing->reserved : false});
    assigned[index] = 1;
  };

  // 5. Pass 1: exact key, else the URL alone.
  for (size_t i = 0; i < unique.size(); ++i) {
    const M3UEntry& e = *unique[i];
    auto candidates = byTvgUrl.find(Key{e.type, e.tvgId, e.url});
    if (candidates.empty()) candidates = byUrl.find(Key{e.type, e.url});
    if (candidates.size() == 1) assign(i, previous[candidates.front()].ref);
  }

  // 6. Pass 2: guide id with name and quality, or a guide id of one entry.
  for (size_t g = 0; matchPrevious && g < groups.count(); ++g) {
    const auto group = groups.group(g);
    for (const size_t i : group) {
      const M3UEntry& e = *unique[i];
      if (assigned[i] || e.tvgId.empty()) continue;
      const Key nq{e.type, e.tvgId, entryName(e), e.quality};
      const auto byName = byTvgNameQuality.find(nq);
      const int* sameNameQuality = nameQualityCount.find(nq);
      if (byName.size() == 1 && sameNameQuality && *sameNameQuality == 1) {
        const Slot& p = previous[byName.front()];
        if (!takenTypeRefs.contains(Key{e.type, p.ref})) {
          assign(i, p.ref);
          continue;
        }
      }
      if (group.size() == 1) {
        const auto sameTvg = byTvg.find(Key{e.type, e.tvgId});
        if (sameTvg.size() == 1) {
          const Slot& p = previous[sameTvg.front()];
          if (p.quality == e.quality && !takenTypeRefs.contains(Key{e.type, p.ref})) assign(i, p.ref);
        }
      }
    }
  }

  // 7. Pass 3: new references.
  auto isUsed = [&](std::string_view ref) {
    return previousRefs.contains(Key{ref}) || takenRefs.contains(Key{ref});
  };
  for (size_t i = 0; i < unique.size(); ++i) {
    if (assigned[i]) continue;
    const M3UEntry& e = *unique[i];
    std::string_view candidate = e.url;
    if (!e.tvgId.empty() && !isUsed(e.tvgId) && byTvg.find(Key{e.type, e.tvgId}).empty()) {
      candidate = e.tvgId;
    }
    if (isUsed(candidate)) {
      const std::string hashed = hashedReference(e);
      std::string chosen = hashed;
      for (int n = 1; isUsed(chosen); ++n) chosen = hashed + ":" + std::to_string(n);
      hashedRefs_.push_back(std::move(chosen));
      candidate = hashedRefs_.back();
    }
    assign(i, candidate);
  }

  // 8. Reservations: already reserved, or sharing a guide id with another identity.
  KeyMap<int> perTvg(byTypeRef.items().size());
  for (const Slot& slot : byTypeRef.items()) ++*perTvg.tryEmplace(Key{slot.tvg}, 0).first;
  for (const Slot& slot : byTypeRef.items()) {
    if (slot.reserved || (!slot.tvg.empty() && *perTvg.find(Key{slot.tvg}) > 1)) {
      M3uIdentity identity = slot.materialise();
      identity.reserved = true;
      reservations_.push_back(std::move(identity));
    }
  }
}

std::string_view M3uIdentityResolver::referenceFor(std::string_view type, std::string_view tvgId,
                                                   std::string_view url) const {
  const std::string_view* ref = references_.find(Key{type, tvgId, url});
  return ref ? *ref : std::string_view();
}

}  // namespace ombrix

#include "core/sources/m3u/m3u_identity_resolver.h"

#include <nlohmann/json.hpp>
#include <unordered_set>

#include "core/crypto/digest.h"

namespace ombrix {

namespace {

using Key = M3uIdentityResolver::Key;
using KeyHash = M3uIdentityResolver::KeyHash;
template <class V>
using KeyMap = std::unordered_map<Key, V, KeyHash>;
using KeySet = std::unordered_set<Key, KeyHash>;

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
  explicit OrderedSlots(size_t capacity) {
    items_.reserve(capacity);
    index_.reserve(capacity);
  }
  Slot* find(std::string_view type, std::string_view ref) {
    const auto it = index_.find(Key{type, ref});
    return it == index_.end() ? nullptr : &items_[it->second];
  }
  void put(const Slot& slot) {
    const auto [it, inserted] = index_.try_emplace(Key{slot.type, slot.ref}, items_.size());
    if (inserted) {
      items_.push_back(slot);
    } else {
      items_[it->second] = slot;
    }
  }
  const std::vector<Slot>& items() const { return items_; }

 private:
  std::vector<Slot> items_;
  KeyMap<size_t> index_;
};

}  // namespace

size_t M3uIdentityResolver::KeyHash::operator()(const Key& key) const noexcept {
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

  // 2. Unique entries by (type, tvg, url), grouped by (type, tvg).
  std::vector<const M3UEntry*> unique;
  unique.reserve(entries.size());
  KeySet seenKeys;
  seenKeys.reserve(entries.size());
  std::vector<std::vector<size_t>> groups;  // indexes into `unique`
  KeyMap<size_t> groupIndex;
  for (const auto& e : entries) {
    if (e.url.empty()) continue;
    if (!seenKeys.insert(Key{e.type, e.tvgId, e.url}).second) continue;
    const auto [it, inserted] = groupIndex.try_emplace(Key{e.type, e.tvgId}, groups.size());
    if (inserted) groups.emplace_back();
    groups[it->second].push_back(unique.size());
    unique.push_back(&e);
  }

  // 3. Counts over unique entries; indexes over the previous identities.
  KeyMap<int> nameQualityCount;
  nameQualityCount.reserve(unique.size());
  for (const M3UEntry* e : unique) ++nameQualityCount[Key{e->type, e->tvgId, entryName(*e), e->quality}];
  const std::vector<Slot> previous = byTypeRef.items();
  KeyMap<std::vector<size_t>> byTvg, byTvgUrl, byUrl, byTvgNameQuality;
  std::unordered_set<std::string_view> previousRefs;
  previousRefs.reserve(previous.size());
  for (size_t i = 0; i < previous.size(); ++i) {
    const Slot& p = previous[i];
    byTvg[Key{p.type, p.tvg}].push_back(i);
    byTvgUrl[Key{p.type, p.tvg, p.url}].push_back(i);
    byUrl[Key{p.type, p.url}].push_back(i);
    byTvgNameQuality[Key{p.type, p.tvg, p.name, p.quality}].push_back(i);
    previousRefs.insert(p.ref);
  }
  auto lookup = [](const KeyMap<std::vector<size_t>>& index, const Key& k) -> const std::vector<size_t>* {
    const auto it = index.find(k);
    return it == index.end() || it->second.empty() ? nullptr : &it->second;
  };

  // 4. Assignment.
  KeySet takenTypeRefs;
  takenTypeRefs.reserve(unique.size());
  std::unordered_set<std::string_view> takenRefs;
  takenRefs.reserve(unique.size());
  std::vector<char> assigned(unique.size(), 0);
  references_.reserve(unique.size());
  auto assign = [&](size_t index, std::string_view ref) {
    const M3UEntry& e = *unique[index];
    references_[Key{e.type, e.tvgId, e.url}] = ref;
    takenTypeRefs.insert(Key{e.type, ref});
    takenRefs.insert(ref);
    const Slot* existing = byTypeRef.find(e.type, ref);
    byTypeRef.put(Slot{e.type, e.tvgId, e.url, ref, entryName(e), e.quality,
                       existing ? existing->reserved : false});
    assigned[index] = 1;
  };

  // 5. Pass 1: exact key, else the URL alone.
  for (size_t i = 0; i < unique.size(); ++i) {
    const M3UEntry& e = *unique[i];
    const auto* candidates = lookup(byTvgUrl, Key{e.type, e.tvgId, e.url});
    if (!candidates) candidates = lookup(byUrl, Key{e.type, e.url});
    if (candidates && candidates->size() == 1) assign(i, previous[candidates->front()].ref);
  }

  // 6. Pass 2: guide id with name and quality, or a guide id of one entry.
  for (const auto& group : groups) {
    for (const size_t i : group) {
      const M3UEntry& e = *unique[i];
      if (assigned[i] || e.tvgId.empty()) continue;
      const Key nq{e.type, e.tvgId, entryName(e), e.quality};
      const auto* byName = lookup(byTvgNameQuality, nq);
      if (byName && byName->size() == 1 && nameQualityCount[nq] == 1) {
        const Slot& p = previous[byName->front()];
        if (takenTypeRefs.count(Key{e.type, p.ref}) == 0) {
          assign(i, p.ref);
          continue;
        }
      }
      if (group.size() == 1) {
        const auto* sameTvg = lookup(byTvg, Key{e.type, e.tvgId});
        if (sameTvg && sameTvg->size() == 1) {
          const Slot& p = previous[sameTvg->front()];
          if (p.quality == e.quality && takenTypeRefs.count(Key{e.type, p.ref}) == 0) assign(i, p.ref);
        }
      }
    }
  }

  // 7. Pass 3: new references.
  auto isUsed = [&](std::string_view ref) {
    return previousRefs.count(ref) != 0 || takenRefs.count(ref) != 0;
  };
  for (size_t i = 0; i < unique.size(); ++i) {
    if (assigned[i]) continue;
    const M3UEntry& e = *unique[i];
    std::string_view candidate = e.url;
    if (!e.tvgId.empty() && !isUsed(e.tvgId) && !lookup(byTvg, Key{e.type, e.tvgId})) {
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
  std::unordered_map<std::string_view, int> perTvg;
  for (const Slot& slot : byTypeRef.items()) ++perTvg[slot.tvg];
  for (const Slot& slot : byTypeRef.items()) {
    if (slot.reserved || (!slot.tvg.empty() && perTvg[slot.tvg] > 1)) {
      M3uIdentity identity = slot.materialise();
      identity.reserved = true;
      reservations_.push_back(std::move(identity));
    }
  }
}

std::string_view M3uIdentityResolver::referenceFor(std::string_view type, std::string_view tvgId,
                                                   std::string_view url) const {
  const auto it = references_.find(Key{type, tvgId, url});
  return it == references_.end() ? std::string_view() : it->second;
}

}  // namespace ombrix

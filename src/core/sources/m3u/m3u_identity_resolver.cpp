#include "core/sources/m3u/m3u_identity_resolver.h"

#include <nlohmann/json.hpp>
#include <unordered_set>

#include "core/crypto/digest.h"

namespace ombrix {

namespace {

// Identities in insertion order, keyed by (type, ref); replacing a value keeps
// its place, as an insertion-ordered map does.
class OrderedIdentities {
 public:
  const M3uIdentity* find(const std::string& k) const {
    const auto it = index_.find(k);
    return it == index_.end() ? nullptr : &items_[it->second];
  }
  void put(const std::string& k, M3uIdentity identity) {
    const auto [it, inserted] = index_.try_emplace(k, items_.size());
    if (inserted) {
      items_.push_back(std::move(identity));
    } else {
      items_[it->second] = std::move(identity);
    }
  }
  const std::vector<M3uIdentity>& items() const { return items_; }
  void reserve(size_t n) {
    items_.reserve(n);
    index_.reserve(n);
  }

 private:
  std::vector<M3uIdentity> items_;
  std::unordered_map<std::string, size_t> index_;
};

const std::string& entryName(const M3UEntry& e) { return e.rawName.empty() ? e.name : e.rawName; }

std::string hashedReference(const M3UEntry& e) {
  const nlohmann::json array = nlohmann::json::array({e.type, e.tvgId, e.url});
  return "m3u:" + sha256Hex(array.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace

std::string M3uIdentityResolver::key(std::initializer_list<std::string_view> parts) {
  std::string k;
  size_t total = 0;
  for (const auto p : parts) total += p.size() + 8;
  k.reserve(total);
  for (const auto p : parts) {
    k += std::to_string(p.size());
    k.push_back(':');
    k.append(p);
  }
  return k;
}

M3uIdentityResolver::M3uIdentityResolver(const std::vector<M3UEntry>& entries,
                                         const std::vector<M3uIdentity>& previousIdentities) {
  // 1. Previous identities by (type, ref); a reservation survives a duplicate.
  OrderedIdentities byTypeRef;
  byTypeRef.reserve(previousIdentities.size() + entries.size());
  for (const auto& identity : previousIdentities) {
    const std::string k = key({identity.type, identity.ref});
    const M3uIdentity* earlier = byTypeRef.find(k);
    if (earlier && earlier->reserved && !identity.reserved) {
      byTypeRef.put(k, identity.reserve());
    } else {
      byTypeRef.put(k, identity);
    }
  }

  // 2. Unique entries by (type, tvg, url), grouped by (type, tvg).
  std::vector<const M3UEntry*> unique;
  unique.reserve(entries.size());
  std::unordered_set<std::string> seenKeys;
  seenKeys.reserve(entries.size());
  std::vector<std::vector<const M3UEntry*>> groups;
  std::unordered_map<std::string, size_t> groupIndex;
  for (const auto& e : entries) {
    if (e.url.empty()) continue;
    if (!seenKeys.insert(key({e.type, e.tvgId, e.url})).second) continue;
    unique.push_back(&e);
    const auto [it, inserted] = groupIndex.try_emplace(key({e.type, e.tvgId}), groups.size());
    if (inserted) groups.emplace_back();
    groups[it->second].push_back(&e);
  }

  // 3. Counts over unique entries; indexes over the previous identities.
  std::unordered_map<std::string, int> nameQualityCount;
  for (const M3UEntry* e : unique) ++nameQualityCount[key({e->type, e->tvgId, entryName(*e), e->quality})];
  const std::vector<M3uIdentity> previous = byTypeRef.items();
  std::unordered_map<std::string, std::vector<size_t>> byTvg, byTvgUrl, byUrl, byTvgNameQuality;
  std::unordered_set<std::string> previousRefs;
  previousRefs.reserve(previous.size());
  for (size_t i = 0; i < previous.size(); ++i) {
    const M3uIdentity& p = previous[i];
    byTvg[key({p.type, p.tvg})].push_back(i);
    byTvgUrl[key({p.type, p.tvg, p.url})].push_back(i);
    byUrl[key({p.type, p.url})].push_back(i);
    byTvgNameQuality[key({p.type, p.tvg, p.name, p.quality})].push_back(i);
    previousRefs.insert(p.ref);
  }
  auto lookup = [](const auto& index, const std::string& k) -> const std::vector<size_t>* {
    const auto it = index.find(k);
    return it == index.end() ? nullptr : &it->second;
  };

  // 4. Assignment.
  std::unordered_set<std::string> takenTypeRefs;
  std::unordered_set<std::string> takenRefs;
  std::unordered_set<const M3UEntry*> assigned;
  references_.reserve(unique.size());
  auto assign = [&](const M3UEntry& e, const std::string& ref) {
    references_[key({e.type, e.tvgId, e.url})] = ref;
    const std::string typeRef = key({e.type, ref});
    takenTypeRefs.insert(typeRef);
    takenRefs.insert(ref);
    const M3uIdentity* existing = byTypeRef.find(typeRef);
    M3uIdentity identity{e.type, e.tvgId, e.url, ref, entryName(e), e.quality,
                         existing ? existing->reserved : false};
    byTypeRef.put(typeRef, std::move(identity));
    assigned.insert(&e);
  };

  // 5. Pass 1: exact key, else the URL alone.
  for (const M3UEntry* e : unique) {
    const auto* candidates = lookup(byTvgUrl, key({e->type, e->tvgId, e->url}));
    if (!candidates || candidates->empty()) candidates = lookup(byUrl, key({e->type, e->url}));
    if (candidates && candidates->size() == 1) assign(*e, previous[candidates->front()].ref);
  }

  // 6. Pass 2: guide id with name and quality, or a guide id of one entry.
  for (const auto& group : groups) {
    for (const M3UEntry* e : group) {
      if (assigned.count(e) != 0 || e->tvgId.empty()) continue;
      const std::string nq = key({e->type, e->tvgId, entryName(*e), e->quality});
      const auto* byName = lookup(byTvgNameQuality, nq);
      if (byName && byName->size() == 1 && nameQualityCount[nq] == 1) {
        const M3uIdentity& p = previous[byName->front()];
        if (takenTypeRefs.count(key({e->type, p.ref})) == 0) {
          assign(*e, p.ref);
          continue;
        }
      }
      if (group.size() == 1) {
        const auto* sameTvg = lookup(byTvg, key({e->type, e->tvgId}));
        if (sameTvg && sameTvg->size() == 1) {
          const M3uIdentity& p = previous[sameTvg->front()];
          if (p.quality == e->quality && takenTypeRefs.count(key({e->type, p.ref})) == 0) {
            assign(*e, p.ref);
          }
        }
      }
    }
  }

  // 7. Pass 3: new references.
  auto isUsed = [&](const std::string& ref) {
    return previousRefs.count(ref) != 0 || takenRefs.count(ref) != 0;
  };
  for (const M3UEntry* e : unique) {
    if (assigned.count(e) != 0) continue;
    std::string candidate;
    const auto* sameTvg = e->tvgId.empty() ? nullptr : lookup(byTvg, key({e->type, e->tvgId}));
    if (!e->tvgId.empty() && !isUsed(e->tvgId) && (!sameTvg || sameTvg->empty())) {
      candidate = e->tvgId;
    } else {
      candidate = e->url;
    }
    if (isUsed(candidate)) {
      const std::string hashed = hashedReference(*e);
      candidate = hashed;
      for (int n = 1; isUsed(candidate); ++n) candidate = hashed + ":" + std::to_string(n);
    }
    assign(*e, candidate);
  }

  // 8. Reservations: already reserved, or sharing a guide id with another identity.
  std::unordered_map<std::string_view, int> perTvg;
  for (const auto& identity : byTypeRef.items()) ++perTvg[identity.tvg];
  for (const auto& identity : byTypeRef.items()) {
    if (identity.reserved || (!identity.tvg.empty() && perTvg[identity.tvg] > 1)) {
      reservations_.push_back(identity.reserve());
    }
  }
}

std::string M3uIdentityResolver::referenceFor(std::string_view type, std::string_view tvgId,
                                              std::string_view url) const {
  const auto it = references_.find(key({type, tvgId, url}));
  return it == references_.end() ? std::string() : it->second;
}

}  // namespace ombrix

#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/sources/m3u/m3u_key_map.h"
#include "models/m3u/m3u_entry.h"
#include "models/m3u/m3u_identity.h"
#include "models/m3u/m3u_identity_list.h"

namespace ombrix {

// Matches the entries of one playlist to the identities of the previous sync,
// so that an entry keeps its reference when it is recognisably the same:
// exact key first, then guide id with name and quality, then a new reference
// (its guide id, its URL, or a stable "m3u:" + SHA-256 of its key). All work
// happens in the constructor, in time linear in entries plus identities; the
// tables hold entry and identity positions, not copies of their texts.
// The resolver keeps views into `entries` and `previousIdentities`: both must
// outlive it.
class M3uIdentityResolver {
 public:
  M3uIdentityResolver(std::span<const M3uEntry> entries, const M3uIdentityList& previousIdentities);

  // The reference given to the entry at `index` (entries with the same type,
  // tvg-id and URL share one); empty for an entry that was not resolved (an
  // empty URL).
  std::string_view referenceOf(size_t index) const;
  // The position of the entry's key (type, tvg-id, URL) among the distinct
  // keys of the playlist, in order of first appearance; npos for an entry
  // that was not resolved.
  size_t keyIndexOf(size_t index) const {
    const uint32_t u = uniqueOf_[index];
    return u == kNone ? static_cast<size_t>(-1) : u;
  }
  size_t keyCount() const { return references_.size(); }
  // True when no two keys were given the same reference (always so without
  // previous identities: every reference is then a new one).
  bool referencesDistinct() const { return referencesDistinct_; }

  // The identities to persist after this sync; only ever grows.
  const std::vector<M3uIdentity>& reservations() const { return reservations_; }
  // The same, moved out; the resolver holds none afterwards.
  std::vector<M3uIdentity> takeReservations() { return std::move(reservations_); }

 private:
  static constexpr uint32_t kNone = UINT32_MAX;

  LargePageVector<uint32_t> uniqueOf_;            // entry → its unique key, or kNone
  LargePageVector<std::string_view> references_;  // unique key → reference
  std::deque<std::string> hashedRefs_;            // owns the "m3u:" references
  std::vector<M3uIdentity> reservations_;
  bool referencesDistinct_ = false;
};

}  // namespace ombrix

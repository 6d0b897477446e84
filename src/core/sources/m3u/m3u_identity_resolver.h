#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "core/sources/m3u/m3u_entry.h"
#include "core/sources/m3u/m3u_identity.h"
#include "core/sources/m3u/m3u_key_map.h"

namespace ombrix {

// Matches the entries of one playlist to the identities of the previous sync,
// so that an entry keeps its reference when it is recognisably the same:
// exact key first, then guide id with name and quality, then a new reference
// (its guide id, its URL, or a stable "m3u:" + SHA-256 of its key). All work
// happens in the constructor, in time linear in entries plus identities.
// The resolver keeps views into `entries` and `previousIdentities`: both must
// outlive it.
class M3uIdentityResolver {
 public:
  M3uIdentityResolver(const std::vector<M3UEntry>& entries,
                      const std::vector<M3uIdentity>& previousIdentities);

  // The reference given to the entry with this (type, tvg-id, URL); empty
  // for an entry that was not resolved (an empty URL).
  std::string_view referenceFor(std::string_view type, std::string_view tvgId,
                                std::string_view url) const;

  // The identities to persist after this sync; only ever grows.
  const std::vector<M3uIdentity>& reservations() const { return reservations_; }

  // A tuple of texts compared by value (unused places empty).
  using Key = M3uKey;
  using KeyHash = M3uKeyHash;

 private:
  M3uKeyMap<std::string_view> references_;
  std::deque<std::string> hashedRefs_;  // owns the "m3u:" references
  std::vector<M3uIdentity> reservations_;
};

}  // namespace ombrix

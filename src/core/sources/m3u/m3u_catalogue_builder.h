#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/sources/m3u/m3u_entry.h"
#include "core/sources/m3u/m3u_identity.h"
#include "core/sources/m3u_playback.h"
#include "core/sources/xtream/parsed_catalogue.h"

namespace ombrix {

// The catalogue of one M3U playlist with stable references.
struct M3uParseWithIdentities {
  ParsedCatalogue catalogue;
  std::vector<M3uIdentity> identities;  // reservations to persist
  M3uPlaybackOptionsMap playback;       // "type:ref" → options worth storing
};

// Turns the entries of one playlist into catalogue rows. Pure, synchronous;
// runs on the sync's worker.
class M3uCatalogueBuilder {
 public:
  // Rows in playlist order, one per distinct (type, reference); categories
  // from group titles ("Uncategorized" when empty) with canonical ids; item
  // counts over every entry.
  static M3uParseWithIdentities parseWithIdentities(
      std::span<const M3uEntry> entries, const std::vector<M3uIdentity>& previousIdentities,
      const std::string& sourceId);
};

}  // namespace ombrix

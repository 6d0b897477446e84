#pragma once

#include <span>
#include <string>
#include <vector>

#include "data/local/catalogue/m3u_catalogue.h"
#include "data/local/catalogue/parsed_catalogue.h"
#include "models/m3u/m3u_entry.h"
#include "models/m3u/m3u_identity.h"
#include "models/m3u/m3u_identity_list.h"
#include "models/m3u/m3u_playback.h"
#include "models/m3u/m3u_playlist.h"

namespace ombrix {

// The catalogue of one M3U playlist with stable references.
struct M3uParseWithIdentities {
  ParsedCatalogue catalogue;
  std::vector<M3uIdentity> identities;  // reservations to persist
  M3uPlaybackOptionsMap playback;       // "type:ref" → options worth storing
};

// The same in the sync's form: lean rows that own the playlist they view.
struct M3uCatalogueBuild {
  M3uCatalogue catalogue;
  std::vector<M3uIdentity> identities;
  M3uPlaybackOptionsMap playback;
};

// Turns the entries of one playlist into catalogue rows. Pure, synchronous;
// runs on the sync's worker.
class M3uCatalogueBuilder {
 public:
  // Rows in playlist order, one per distinct (type, reference); categories
  // from group titles ("Uncategorized" when empty) with canonical ids; item
  // counts over every entry. The catalogue takes the playlist.
  static M3uCatalogueBuild build(M3uPlaylist playlist, const M3uIdentityList& previousIdentities,
                                 const std::string& sourceId);

  // The same rows as patches of `local_channels`, for entries the caller keeps.
  static M3uParseWithIdentities parseWithIdentities(std::span<const M3uEntry> entries,
                                                    const M3uIdentityList& previousIdentities,
                                                    const std::string& sourceId);
};

}  // namespace ombrix

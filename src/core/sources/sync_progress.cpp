/*
 * Provides the ready-made progress values without counts and turns a progress value into its
 * English line. Phases whose wording depends on the counts are handled first, and the other known
 * codes come from a fixed table.
 */
#include "core/sources/sync_progress.h"

#include <map>

namespace ombrix {

namespace {
SyncProgress countless(const char* phase) {
  SyncProgress p;
  p.phase = phase;
  return p;
}
}  // namespace

// These are set up during static initialization, so a static initializer in another source file
// must not rely on them.
const SyncProgress SyncProgress::connecting = countless("connecting");
const SyncProgress SyncProgress::parsing = countless("parsing");
const SyncProgress SyncProgress::pushingUserCatalog = countless("pushing_user_catalog");
const SyncProgress SyncProgress::cleanup = countless("cleanup");

std::string SyncProgress::phaseLabel() const {
  // A total below 1 means no counts to show yet. With current 120 and total 500, "parsing" reads
  // "Parsed 120 channels" and "matching" reads "TMDB matching (120/500)".
  if (phase == "parsing") {
    return total < 1 ? "Parsing..." : "Parsed " + std::to_string(current) + " channels";
  }
  if (phase == "storing") return total < 1 ? "Storing..." : "Storing channels...";
  if (phase == "matching") {
    return total < 1
               ? "Matching..."
               : "TMDB matching (" + std::to_string(current) + "/" + std::to_string(total) + ")";
  }
  static const std::map<std::string, std::string> fixed{
      {"connecting", "Connecting..."},
      {"fetching", "Downloading from provider..."},
      {"server_processing", "Processing on server \u2014 you can leave the app"},
      {"downloading", "Downloading..."},
      {"storing_live", "Storing live channels..."},
      {"cleanup", "Cleaning up old channels..."},
      {"categories", "Building categories..."},
      {"epg_sync", "Syncing TV guide..."},
      {"fetching_epg", "Syncing TV guide..."},
      {"pushing_user_catalog", "Updating recommendations..."},
      {"done", "done"},
      {"error", "error"}};
  auto it = fixed.find(phase);
  return it == fixed.end() ? phase : it->second;
}

}  // namespace ombrix

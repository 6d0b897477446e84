/*
 * Checks the text shown for a sync phase and its counts, and the ready-made progress constants.
 * The label test builds a progress value for each row and compares phaseLabel(), while the other
 * test reads the shared constants directly.
 */
#include "core/sources/sync_progress.h"

#include <gtest/gtest.h>

namespace ombrix {
namespace {

TEST(SyncProgressLabel, ReadsEachPhaseCode) {
  struct Case {
    std::string phase;
    int64_t current, total;
    std::string label;
  };
  // Counts change the label for parsing, storing and matching, and the total decides: parsing 4 of
  // 0 stays "Parsing...", while storing 0 of 90000 already names channels. Other codes ignore
  // their counts, as downloading 5 of 9 shows. A code without a label of its own, such as
  // "reticulating", comes back unchanged, and so does an empty one.
  const std::vector<Case> cases{
      {"parsing", 1200, 1500, "Parsed 1200 channels"},
      {"parsing", 0, 0, "Parsing..."},
      {"parsing", 4, 0, "Parsing..."},
      {"storing", 0, 0, "Storing..."},
      {"storing", 3, 1, "Storing channels..."},
      {"storing", 0, 90000, "Storing channels..."},
      {"matching", 2, 5, "TMDB matching (2/5)"},
      {"matching", 2, 0, "Matching..."},
      {"server_processing", 0, 0, "Processing on server \xE2\x80\x94 you can leave the app"},
      {"connecting", 0, 0, "Connecting..."},
      {"fetching", 0, 0, "Downloading from provider..."},
      {"downloading", 5, 9, "Downloading..."},
      {"storing_live", 0, 0, "Storing live channels..."},
      {"cleanup", 0, 0, "Cleaning up old channels..."},
      {"categories", 0, 0, "Building categories..."},
      {"epg_sync", 0, 0, "Syncing TV guide..."},
      {"fetching_epg", 0, 0, "Syncing TV guide..."},
      {"pushing_user_catalog", 0, 0, "Updating recommendations..."},
      {"done", 0, 0, "done"},
      {"error", 0, 0, "error"},
      {"reticulating", 1, 2, "reticulating"},
      {"", 0, 0, ""},
  };
  for (const Case& c : cases) {
    SyncProgress p;
    p.phase = c.phase;
    p.current = c.current;
    p.total = c.total;
    EXPECT_EQ(p.phaseLabel(), c.label) << c.phase << " " << c.current << "/" << c.total;
  }
}

TEST(SyncProgressLabel, CountlessConstantsAreNotTerminal) {
  // Takes addresses so that the shared objects themselves are checked, without copying them.
  for (const SyncProgress* p : {&SyncProgress::connecting, &SyncProgress::parsing,
                                &SyncProgress::pushingUserCatalog, &SyncProgress::cleanup}) {
    EXPECT_EQ(p->current, 0);
    EXPECT_EQ(p->total, 0);
    EXPECT_FALSE(p->isTerminal()) << p->phase;
    // One check covers the four extras: if any of them were set, the whole condition would turn
    // true and fail.
    EXPECT_FALSE(p->knownTotal || p->subLabel || p->byteMessage || p->downloadFraction);
  }
  EXPECT_EQ(SyncProgress::pushingUserCatalog.phase, "pushing_user_catalog");
}

}  // namespace
}  // namespace ombrix

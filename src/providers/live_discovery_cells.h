#pragma once

// The live home's data: the device-local live history, the named-channel
// scan of generic bouquets, the candidate channels of the current profile,
// their guide rows on a ten-minute clock, and the snapshot the home shows.
//
// Thread affinity: the UI thread; database reads run on the database's
// workers and large pages of channel names are classified on the shared
// background pool.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/live/live_discovery_candidates.h"
#include "core/live/live_discovery_names.h"
#include "core/live/live_discovery_snapshot.h"
#include "core/sources/source_priority.h"
#include "data/local/stores/live_discovery_history.h"
#include "providers/epg_guide_cells.h"
#include "runtime/state/family.h"
#include "runtime/state/provider.h"
#include "runtime/state/stream_provider.h"

namespace ombrix {

// The device-local live history over the container's database, on the
// container's clock; rebuilt with the database cell.
extern const state::Provider<std::shared_ptr<LiveDiscoveryHistory>> liveDiscoveryHistoryProvider;

// A profile's recent live channels and its viewing-days row, as stored;
// disposed with their last listener.
extern const state::Family<state::StreamProvider<std::vector<LiveHistoryEntry>>, std::string>
    liveDiscoveryLocalHistoryProvider;
extern const state::Family<state::StreamProvider<std::vector<LiveHistoryEntry>>, std::string>
    liveDiscoveryViewingDaysProvider;

// ---- shared by the named-channel scan and the candidates

// What the live home reads of the current profile; dependants rebuild only
// when one of these changes.
struct LiveDiscoveryProfile {
  std::string id;
  bool isKids = false;
  std::optional<int64_t> kidsAge;
  friend bool operator==(const LiveDiscoveryProfile&, const LiveDiscoveryProfile&) = default;
};
extern const state::FutureProvider<LiveDiscoveryProfile> liveDiscoveryProfileProvider;

// The source priorities, kept while they reload or after a failure with an
// earlier value; empty when there are none.
extern const state::Provider<SourcePriorityMap> liveDiscoveryPrioritiesProvider;

// The hidden local category ids; dependants rebuild only when the set's
// content changes.
extern const state::FutureProvider<std::set<std::string>> liveDiscoveryHiddenCategoriesProvider;

// The id of every received shared source that ended or was refused.
extern const state::StreamProvider<std::string> liveDiscoveryShareChangesProvider;

// ---- the named-channel scan

// Hints of the generic bouquets for one profile (empty for a kids profile).
struct LiveDiscoveryNamedChannels {
  LiveDiscoveryHints hints;
  std::string profileId;
};
using LiveDiscoveryNamedChannelsRef = std::shared_ptr<const LiveDiscoveryNamedChannels>;

// Scans the generic bouquets of every usable source by priority, in pages of
// 512 (64 rows or more classified on the background pool, worker label
// "Direct channel names"), and stops once every topic holds 18 name-topic
// channels and 24 stations are known. Reloaded when a catalogue is
// published; kept 120 s after its last listener.
extern const state::FutureProvider<LiveDiscoveryNamedChannelsRef>
    liveDiscoveryNamedChannelsProvider;

// ---- the candidates

using LiveDiscoveryCandidatesRef = std::shared_ptr<const LiveDiscoveryCandidates>;

// The current profile's candidates: a guide sample of each of the first 8
// sources, the first 18 channels of at most two categories per topic, the
// hinted channels and up to 12 favourites, 12 recent and 12 most-viewed
// channels; add-on live channels from the add-on categories. Kept 120 s
// after its last listener; rebuilt with the live channel rows.
extern const state::FutureProvider<LiveDiscoveryCandidatesRef> liveDiscoveryCandidatesProvider;

// ---- the guide reads and the snapshot

// Local now on the container's clock; rebuilds itself 600 s after it was
// built.
extern const state::Provider<DateTime> liveDiscoveryClockProvider;

// The guide windows of a clock value: the quarter hour it falls in, and
// tonight's evening (18:00 to midnight) of its local day.
struct LiveDiscoveryGuideWindows {
  DateTime currentStart;
  DateTime currentEnd;
  DateTime eveningStart;
  DateTime eveningEnd;
};
LiveDiscoveryGuideWindows liveDiscoveryGuideWindows(DateTime clock);

// The candidates' guide rows: the current quarter hour (with the recent
// channels) and tonight, at the guide revision that was read. Add-on live
// channels take no part.
struct LiveDiscoveryGuide {
  // Never null.
  EpgGuideProgramsRef current;
  EpgGuideProgramsRef evening;
  int64_t revision = 0;
  // The windows that were read (none without channels).
  std::optional<EpgGuideWindow> currentWindow;
  std::optional<EpgGuideWindow> eveningWindow;
};
using LiveDiscoveryGuideRef = std::shared_ptr<const LiveDiscoveryGuide>;
extern const state::FutureProvider<LiveDiscoveryGuideRef> liveDiscoveryGuideProvider;

// The live home's snapshot for the current profile, rebuilt on the clock,
// with the previews, share access, candidates and guide rows; kept 120 s
// after its last listener.
using LiveDiscoverySnapshotRef = std::shared_ptr<const LiveDiscoverySnapshot>;
extern const state::FutureProvider<LiveDiscoverySnapshotRef> liveDiscoveryProvider;

}  // namespace ombrix

#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/time/date_time.h"
#include "core/live/live_discovery_topics.h"
#include "models/channel.h"
#include "models/epg_program.h"
#include "models/live_channel_pair.h"

namespace ombrix {

// One tile of the live home.
struct LiveDiscoveryEntry {
  std::shared_ptr<const Channel> channel;
  // The category or bouquet through which the channel was chosen.
  std::string categoryId;
  // The source categories behind it, sorted and joined with ",".
  std::optional<std::string> playbackCategoryId;
  // None when the channel has no usable listing.
  std::optional<EpgProgram> programme;
  std::optional<LiveDiscoveryTopic> topic;
};

// A channel the live home may show, with the way it was found.
struct LiveDiscoveryCandidate {
  std::optional<LiveDiscoveryTopic> bouquetTopic;
  std::string categoryId;
  std::shared_ptr<const Channel> channel;
  std::optional<std::string> playbackCategoryId;
};

// The live home's rails: what is on now, tonight, the recently watched
// channels and one rail per topic (in the order the topics first occur among
// the candidates). Every rail holds at most 18 tiles.
struct LiveDiscoverySnapshot {
  static constexpr size_t kRailLimit = 18;

  std::string profileId;
  DateTime time;
  std::vector<LiveDiscoveryEntry> now;
  std::vector<LiveDiscoveryEntry> tonight;
  std::vector<LiveDiscoveryEntry> recent;
  std::vector<std::pair<LiveDiscoveryTopic, std::vector<LiveDiscoveryEntry>>> groups;
  // Nothing for tonight yet while a first guide is still being loaded (its
  // programmes of the hour come first, the evening's after them): the page
  // keeps tonight's place.
  bool tonightPending = false;
};

// Everything the ranking reads. Guide maps are keyed by
// `LocalEpgRepository::batchKey(sourceId, tvgId)`.
struct LiveDiscoveryInputs {
  std::vector<LiveDiscoveryCandidate> channels;
  // Guide rows of the quarter-hour window around now, and of tonight.
  std::unordered_map<std::string, std::vector<EpgProgram>> current;
  std::unordered_map<std::string, std::vector<EpgProgram>> evening;
  std::unordered_set<LiveChannelPair> favorites;
  bool kidsProfile = false;
  std::unordered_map<LiveChannelPair, DateTime> lastWatchedAt;
  std::unordered_map<LiveChannelPair, LiveDiscoveryStation> mainstream;
  DateTime now;
  // The guide's now-playing previews.
  std::unordered_map<std::string, EpgProgram> preview;
  std::string profileId;
  // The channel names as the provider sent them.
  std::unordered_map<LiveChannelPair, std::string> rawName;
  // Recently watched channels, newest first.
  std::vector<LiveDiscoveryEntry> recent;
  // Each source's copy of a channel is shown on its own.
  bool separate = false;
  // Distinct viewing days of the last 28.
  std::unordered_map<LiveChannelPair, int> viewingDays;
};

// Tonight in local time on the day of `time`: 18:00, prime time at 21:00, and
// the midnight that ends it.
struct LiveDiscoveryEvening {
  DateTime start;
  DateTime primeTime;
  DateTime end;
};
LiveDiscoveryEvening liveDiscoveryEvening(DateTime time);

// The steps of the ranking that tests read on their own.

// A programme's occasion: -2 filler or repeat, -1 bulletin or weather, 0
// ordinary, 1 event (a final, a premiere, a live match).
int liveDiscoveryProgrammeOccasion(const EpgProgram& programme);
// The timing class of a programme on now, lower is better: 2 when it ends
// within 8 minutes, lasts under 20 or is filler; 1 when it started over 20
// minutes ago; else 0.
int liveDiscoveryNowBand(const EpgProgram& programme, DateTime now, int occasion);
// A programme's place tonight: its distance from prime time (0 when it runs
// across it) and its band; none when it does not start after `now` and
// before the evening's end, or starts before 18:00 without running across
// prime time.
struct LiveDiscoveryTonightSlot {
  Duration distance{0};
  int band = 0;
  int occasion = 0;
  // A long programme of the evening's core.
  bool feature = false;
};
std::optional<LiveDiscoveryTonightSlot> liveDiscoveryTonightSlot(
    const EpgProgram& programme, DateTime now, const LiveDiscoveryEvening& evening);
// 2 for a favourite; 1 when last watched within the 7 days up to `now`; else 0.
int liveDiscoveryAffinity(bool favorite, const std::optional<DateTime>& lastWatchedAt,
                          DateTime now);

// Ranks the candidates into the live home's rails. Pure; one pass over the
// candidates, each channel's guide rows read once; runs on the UI thread.
LiveDiscoverySnapshot buildLiveDiscoverySnapshot(const LiveDiscoveryInputs& inputs);

}  // namespace ombrix

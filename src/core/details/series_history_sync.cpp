/*
 * Decides whether a series' stored resume pointer must be rewritten, and keeps repeated pushes
 * apart. decideResumePointer compares the progress record with the chosen episode and returns
 * either nothing or a write together with a key and a state. ResumePointerPushLog remembers the
 * last state per key, so an equal push can be recognised. catchUpSignature does a similar job for
 * a set of watched keys, as one comparable text.
 */
#include "core/details/series_history_sync.h"

#include <algorithm>

#include "models/batch_progress_entry.h"

namespace ombrix {

namespace {

constexpr int64_t kPlayedFloorSeconds = 10;

}  // namespace

std::optional<ResumePointerDecision> decideResumePointer(const ResumePointerDecisionInputs& in) {
  if (!in.progress || !in.progress->loadedFor.profileId || !in.progress->watchedAt) {
    return std::nullopt;
  }
  const ChannelProgress& record = *in.progress;
  const bool played = record.progressSeconds > kPlayedFloorSeconds;
  if (!played && record.watchedEpisodeCount == 0 && in.watchedKeys.empty()) return std::nullopt;
  const int64_t total = in.loadedEpisodeCount;
  // A stored total below the number of loaded episodes is outdated, so it forces a write even
  // where the pointer itself would stay the same.
  const bool countKnown = record.totalEpisodeCount >= total;
  if (in.allWatched && record.isCompleted() && countKnown) return std::nullopt;
  const bool samePointer = record.lastSeason && record.lastEpisode &&
                           *record.lastSeason == in.chosenSeason &&
                           *record.lastEpisode == in.chosenEpisodeNumber;
  // A pointer on an episode left part way stays where it is.
  if (!in.resuming && !in.allWatched && played &&
      !in.watchedKeys.contains(
          watchedEpisodeKey(record.lastSeason.value_or(-1), record.lastEpisode.value_or(-1)))) {
    return std::nullopt;
  }
  // Nothing would change here. A pointer on the same episode that was played but is not being
  // resumed passes on, so that the write can leave the old position out.
  if (!in.allWatched && samePointer && (in.resuming || !played) && countKnown) return std::nullopt;

  ResumePointerDecision decision;
  decision.key = {*record.loadedFor.profileId, record.loadedFor.epoch, in.seriesId};
  decision.state = {.watchedAt = record.watchedAt,
                    .lastSeason = record.lastSeason,
                    .lastEpisode = record.lastEpisode,
                    .progressSeconds = record.progressSeconds,
                    .durationSeconds = record.durationSeconds,
                    .chosenSeason = in.chosenSeason,
                    .chosenEpisode = in.chosenEpisodeNumber,
                    .totalEpisodeCount = total,
                    .allWatched = in.allWatched};
  ResumePointerWrite& write = decision.write;
  write.seriesId = in.seriesId;
  // With everything watched the record keeps its own pointer, and the chosen episode only fills in
  // a missing season or number.
  if (in.allWatched) {
    write.season = record.lastSeason.value_or(in.chosenSeason);
    write.episode = record.lastEpisode.value_or(in.chosenEpisodeNumber);
    write.episodeId = record.lastEpisodeId.value_or(std::string());
    write.episodeTitle = record.lastEpisodeTitle;
  } else {
    write.season = in.chosenSeason;
    write.episode = in.chosenEpisodeNumber;
    write.episodeId = in.chosenEpisodeId;
    write.episodeTitle = in.chosenEpisodeTitle;
  }
  // The stored seconds belong to the record's episode, so they are carried over only when resuming
  // or when all is watched, not when the pointer moves to another episode.
  if (in.resuming || in.allWatched) {
    write.progressSeconds = record.progressSeconds;
    write.durationSeconds = record.durationSeconds;
  }
  write.expected = record;
  write.totalEpisodeCount = total;
  write.markComplete = in.allWatched;
  return decision;
}

bool ResumePointerPushLog::record(const ResumePointerPushKey& key,
                                  const ResumePointerPushState& state) {
  const auto found = pushed_.find(key);
  // False means this exact state is already logged for the key; a different state replaces the old
  // one.
  if (found != pushed_.end() && found->second == state) return false;
  pushed_[key] = state;
  return true;
}

void ResumePointerPushLog::forget(const ResumePointerPushKey& key,
                                  const ResumePointerPushState& state) {
  const auto found = pushed_.find(key);
  // Erases only while the logged state is still the given one. After recording A and then B,
  // forgetting A leaves B in place.
  if (found != pushed_.end() && found->second == state) pushed_.erase(found);
}

std::optional<std::string> catchUpSignature(const std::string& profileId, int64_t tmdbId,
                                            std::vector<std::string> keys) {
  if (keys.empty() || keys.size() > kCatchUpMaximumKeys) return std::nullopt;
  // Sorting makes the signature independent of the order of the keys: profile "p", id 5 and keys
  // "b", "a" give "p:5:a,b". Duplicates are kept, and too many keys give none instead of a
  // shortened text.
  std::ranges::sort(keys);
  std::string signature = profileId + ":" + std::to_string(tmdbId) + ":";
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) signature += ',';
    signature += keys[i];
  }
  return signature;
}

}  // namespace ombrix

/*
 * Keeps two lists per profile as JSON text in the app-meta table: recently watched live channels,
 * newest first with one entry per channel and source, and the local days on which those channels
 * were watched. Recording rewrites the first list and then derives the second from it, from the
 * earlier recent list and from the stored days. Recording and removal read, change and write back
 * under one shared lock, while reads and watches take no lock. Stored text that cannot be decoded
 * counts as an empty list.
 */
#include "data/local/stores/live_discovery_history.h"

#include <algorithm>
#include <memory>
#include <set>
#include <tuple>

#include <nlohmann/json.hpp>

#include "base/async/async_mutex.h"
#include "data/local/repositories/local_app_meta_repository.h"

namespace ombrix {

namespace {

std::string recentKey(const std::string& profileId) { return "cache:live-recent:" + profileId; }
std::string daysKey(const std::string& profileId) { return "cache:live-view-days:" + profileId; }

// Writes of every profile run one after another (read, change, write).
AsyncMutex& recordLock() {
  // Static, so all instances share it. Without it two overlapping records could start from the
  // same old text, and the later write would lose the other's entry.
  static AsyncMutex lock;
  return lock;
}

}  // namespace

LiveDiscoveryHistory::LiveDiscoveryHistory(LocalAppMetaRepository& meta,
                                           std::function<DateTime()> clock)
    : meta_(meta), clock_(std::move(clock)) {}

// Bad items are skipped one by one rather than failing the list. The next write stores what was
// decoded, so they disappear from the row then.
std::vector<LiveHistoryEntry> LiveDiscoveryHistory::decode(const std::optional<std::string>& text) {
  std::vector<LiveHistoryEntry> out;
  if (!text) return out;
  // With exceptions turned off, a parse error comes back as a discarded value.
  const nlohmann::json value = nlohmann::json::parse(*text, nullptr, false);
  if (value.is_discarded() || !value.is_array()) return out;
  for (const auto& item : value) {
    if (!item.is_array() || item.size() != 3 || !item[0].is_string() || !item[1].is_string() ||
        !item[2].is_string()) {
      continue;
    }
    const std::optional<DateTime> at = DateTime::tryParse(item[2].get<std::string>());
    if (!at) continue;
    // The stored order is source, channel, time, while the entry takes the channel first, hence
    // the swapped indexes. encode() must keep the same order.
    out.push_back({item[1].get<std::string>(), item[0].get<std::string>(), *at});
  }
  return out;
}

std::string LiveDiscoveryHistory::encode(const std::vector<LiveHistoryEntry>& entries) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& e : entries) {
    out.push_back({e.sourceId, e.channelId, e.watchedAt.toUtc().toIso8601String()});
  }
  return out.dump();
}

// Counts days, not viewings: two viewings on Monday and one on Tuesday give 2. Today is included,
// so a pair reaches kViewingDays at most.
std::unordered_map<LiveChannelPair, int> LiveDiscoveryHistory::liveViewingDayCounts(
    const std::vector<LiveHistoryEntry>& entries, DateTime now) {
  std::unordered_map<LiveChannelPair, int> counts;
  for (const auto& e : distinctViewingDays(entries, now)) ++counts[{e.sourceId, e.channelId}];
  return counts;
}

// The first entry met for a channel, source and day wins, so the order of the input decides which
// time is kept.
std::vector<LiveHistoryEntry> LiveDiscoveryHistory::distinctViewingDays(
    const std::vector<LiveHistoryEntry>& entries, DateTime now) {
  const DateTime local = now.toLocal();
  // The window opens at local midnight and includes today: with 7 days, on 10 March it starts on 4
  // March. Early in a month the day number falls below 1, and DateTime::local has to carry it into
  // the month before.
  const DateTime start =
      DateTime::local(local.year(), local.month(), local.day() - (kViewingDays - 1));
  std::set<std::tuple<std::string, std::string, int>> seen;
  std::vector<LiveHistoryEntry> out;
  for (const auto& e : entries) {
    const DateTime at = e.watchedAt.toLocal();
    // Times later than now, as left by a clock that was since set back, are not counted.
    if (at < start || at > local) continue;
    // Packs the local date into one number: 5 March 2024 becomes 20240305.
    const int day = at.year() * 10000 + at.month() * 100 + at.day();
    if (seen.insert({e.sourceId, e.channelId, day}).second) out.push_back(e);
  }
  return out;
}

QCoro::Task<void> LiveDiscoveryHistory::record(std::string channelId, std::string profileId,
                                               std::string sourceId) {
  if (profileId.empty() || sourceId.empty() || channelId.empty()) co_return;
  // The ids are captured by value because the action may wait for the lock. `this` is a plain
  // pointer, so the object must live until the task ends.
  std::function<QCoro::Task<void>()> action = [this, channelId, profileId, sourceId] {
    return recordNow(channelId, profileId, sourceId);
  };
  auto running = recordLock().protect(std::move(action));
  co_await std::move(running);
}

QCoro::Task<void> LiveDiscoveryHistory::recordNow(std::string channelId, std::string profileId,
                                                  std::string sourceId) {
  const DateTime now = clock_().toUtc();
  std::vector<LiveHistoryEntry> old;
  {
    auto reading = meta_.get(recentKey(profileId));
    old = decode(co_await std::move(reading));
  }
  // The new entry goes in first and the pair's earlier one is left out, so watching a channel
  // again moves it up instead of repeating it.
  std::vector<LiveHistoryEntry> kept{{channelId, sourceId, now}};
  for (const auto& e : old) {
    if (e.sourceId != sourceId || e.channelId != channelId) kept.push_back(e);
  }
  // Sorting puts the oldest entries last, where the limit cuts them off. Being stable, it keeps
  // the new entry ahead of one with the same time.
  std::stable_sort(kept.begin(), kept.end(),
                   [](const auto& a, const auto& b) { return a.watchedAt > b.watchedAt; });
  if (kept.size() > kRecentLimit) kept.resize(kRecentLimit);
  {
    auto writing = meta_.put(recentKey(profileId), encode(kept));
    co_await std::move(writing);
  }
  std::vector<LiveHistoryEntry> days;
  {
    auto reading = meta_.get(daysKey(profileId));
    days = decode(co_await std::move(reading));
  }
  // Days are kept just for channels still in the recent list, which bounds the second row as well.
  std::set<std::pair<std::string, std::string>> pairs;
  for (const auto& e : kept) pairs.insert({e.sourceId, e.channelId});
  std::vector<LiveHistoryEntry> all = kept;
  // `kept` has lost the replaced time of this channel. If it was watched on Monday and again now
  // on Tuesday, Monday comes from `old` even when the days row lacks it.
  all.insert(all.end(), old.begin(), old.end());
  all.insert(all.end(), days.begin(), days.end());
  std::vector<LiveHistoryEntry> out;
  for (const auto& e : distinctViewingDays(all, now)) {
    if (pairs.contains({e.sourceId, e.channelId})) out.push_back(e);
  }
  auto writing = meta_.put(daysKey(profileId), encode(out));
  co_await std::move(writing);
}

// No source is given, so the channel id is removed under all sources of the profile.
QCoro::Task<void> LiveDiscoveryHistory::remove(std::string channelId, std::string profileId) {
  std::function<QCoro::Task<void>()> action = [this, channelId, profileId] {
    return removeNow(channelId, profileId);
  };
  auto running = recordLock().protect(std::move(action));
  co_await std::move(running);
}

// Both lists change under one hold of the lock, so no record can bring the channel back in
// between.
QCoro::Task<void> LiveDiscoveryHistory::removeNow(std::string channelId, std::string profileId) {
  {
    auto removing = removeFrom(recentKey(profileId), channelId);
    co_await std::move(removing);
  }
  auto removing = removeFrom(daysKey(profileId), channelId);
  co_await std::move(removing);
}

// `channelId` is a reference held across suspensions, so the caller must keep the string alive
// until the task is done; removeNow does so by awaiting it.
QCoro::Task<void> LiveDiscoveryHistory::removeFrom(std::string key, const std::string& channelId) {
  std::vector<LiveHistoryEntry> entries;
  {
    auto reading = meta_.get(key);
    entries = decode(co_await std::move(reading));
  }
  // Skipping the write when nothing matched leaves the row untouched.
  if (std::erase_if(entries, [&](const auto& e) { return e.channelId == channelId; }) == 0) {
    co_return;
  }
  auto writing = meta_.put(std::move(key), encode(entries));
  co_await std::move(writing);
}

state::ValueStream<std::vector<LiveHistoryEntry>> LiveDiscoveryHistory::watch(
    const std::string& profileId) {
  return watchKey(recentKey(profileId));
}

state::ValueStream<std::vector<LiveHistoryEntry>> LiveDiscoveryHistory::watchViewingDays(
    const std::string& profileId) {
  return watchKey(daysKey(profileId));
}

state::ValueStream<std::vector<LiveHistoryEntry>> LiveDiscoveryHistory::watchKey(
    const std::string& key) {
  const auto rows = meta_.watchValues({key});
  return state::ValueStream<std::vector<LiveHistoryEntry>>(
      [rows](const state::StreamObserver<std::vector<LiveHistoryEntry>>& observer) {
        // The text last emitted to this subscriber; unset before the first.
        auto last = std::make_shared<std::optional<std::optional<std::string>>>();
        state::StreamObserver<std::vector<std::string>> mapped;
        mapped.onValue = [observer, last](const std::vector<std::string>& values) {
          std::optional<std::string> text;
          if (!values.empty()) text = values.front();
          // The outer optional tells whether anything was emitted, the inner one whether the row
          // exists. A first delivery therefore passes even for an absent row, as an empty list,
          // and a later one with unchanged text is dropped.
          if (*last && **last == text) return;
          *last = text;
          if (observer.onValue) observer.onValue(decode(text));
        };
        mapped.onError = observer.onError;
        mapped.onDone = observer.onDone;
        return rows.listen(std::move(mapped));
      });
}

// Takes no lock, so it can run between the two writes of a record and see the new recent list
// beside the earlier days.
QCoro::Task<std::vector<LiveHistoryEntry>> LiveDiscoveryHistory::recent(std::string profileId) {
  auto reading = meta_.get(recentKey(profileId));
  co_return decode(co_await std::move(reading));
}

QCoro::Task<std::vector<LiveHistoryEntry>> LiveDiscoveryHistory::viewingDays(
    std::string profileId) {
  auto reading = meta_.get(daysKey(profileId));
  co_return decode(co_await std::move(reading));
}

}  // namespace ombrix

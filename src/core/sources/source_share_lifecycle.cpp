/*
 * Tracks the received shares of one account and ends them when their lease runs out or the account
 * stops listing them. Sources enter through restore, onAccountSources or refresh, are kept in
 * order_ and known_, and have their leases registered with the shared access object, which check
 * asks for the current lease and server time. Two timers drive check and refresh, and resumed runs
 * both in sequence. Ended ids, leases and a clock record are written to the key-value store so
 * that restore can rebuild the state at the next start.
 */
#include "core/sources/source_share_lifecycle.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/async/async.h"
#include "runtime/platform/key_value_store.h"

namespace ombrix {

namespace {

// A failing store reads like a missing key, so restore goes on with whatever else it can get.
std::optional<std::string> readShareStore(KeyValueStore* prefs, const std::string& key) {
  if (!prefs) return std::nullopt;
  try {
    return prefs->get(key);
  } catch (...) {
    return std::nullopt;
  }
}

// Key and value are taken by value because the coroutine frame must own them while the write is
// suspended.
QCoro::Task<void> writeShareStore(KeyValueStore* prefs, std::string key, std::string value) {
  if (!prefs) co_return;
  try {
    auto writing = prefs->set(std::move(key), std::move(value));
    co_await writing;
  } catch (...) {
    // The store is a convenience for the next start; the state in memory holds.
  }
}

}  // namespace

std::string encodeShareClock(DateTime serverNow, DateTime wallNow) {
  return nlohmann::json{{"server", serverNow.toUtc().toIso8601String()},
                        {"wall", wallNow.toUtc().toIso8601String()}}
      .dump();
}

// A record of server 10:00 and wall 10:05, read at wall 10:20, gives 10:15. Read at wall 09:50 it
// gives 10:00, so setting the device clock back does not bring the server time before the recorded
// one.
std::optional<DateTime> restoredShareClock(const std::string& record, DateTime wallNow) {
  // The last argument turns a parse error into a discarded value, which is not an object, instead
  // of an exception.
  const auto json = nlohmann::json::parse(record, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  auto server = json.find("server");
  auto wall = json.find("wall");
  if (server == json.end() || wall == json.end() || !server->is_string() || !wall->is_string()) {
    return std::nullopt;
  }
  const auto serverTime = DateTime::tryParse(server->get<std::string>());
  const auto wallTime = DateTime::tryParse(wall->get<std::string>());
  if (!serverTime || !wallTime) return std::nullopt;
  auto passed = wallNow.difference(*wallTime);
  if (passed.count() < 0) passed = Duration(0);
  return serverTime->toUtc().add(passed);
}

SourceShareLifecycle::SourceShareLifecycle(Dependencies deps)
    : deps_(std::move(deps)), key_(leasesKey(deps_.accountId)) {}

SourceShareLifecycle::~SourceShareLifecycle() = default;

std::string SourceShareLifecycle::leasesKey(const std::string& accountId) {
  return "source_share_leases_" + accountId;
}

void SourceShareLifecycle::start() {
  // The callbacks hold a weak pointer because this object owns the subscription and the timers; a
  // strong one would form a cycle and keep it alive.
  std::weak_ptr<SourceShareLifecycle> weak = weak_from_this();
  announcements_ = deps_.access->changes().listen({[weak](const std::string& id) {
    if (auto self = weak.lock()) self->onAnnounced(id);
  }});
  detach(restore(), "share_lifecycle");
  checkTimer_ = deps_.clock->schedule(
      kCheckEvery,
      [weak] {
        if (auto self = weak.lock()) detach(self->check(), "share_lifecycle");
      },
      true);
  refreshTimer_ = deps_.clock->schedule(
      kRefreshEvery,
      [weak] {
        if (auto self = weak.lock()) detach(self->refresh(), "share_lifecycle");
      },
      true);
}

void SourceShareLifecycle::dispose() {
  if (disposed_) return;
  // Set before anything is torn down, so routines that resume later see it at their next test. The
  // access is reset too, which drops this account's leases and ended ids from the process-wide
  // instance.
  disposed_ = true;
  checkTimer_.reset();
  refreshTimer_.reset();
  announcements_.cancel();
  deps_.access->reset();
}

void SourceShareLifecycle::resumed() {
  if (disposed_) return;
  detach(runChecks(true), "share_lifecycle");
}

QCoro::Task<void> SourceShareLifecycle::runChecks(bool thenRefresh) {
  auto self = shared_from_this();
  auto checking = check();
  co_await checking;
  if (thenRefresh) {
    auto refreshing = refresh();
    co_await refreshing;
  }
}

std::vector<std::string> SourceShareLifecycle::knownSourceIds() const { return order_; }

// order_ and known_ must hold the same ids, since the writer and restore look up each entry of
// order_ with at(). A known id keeps its place and only its record is replaced.
void SourceShareLifecycle::remember(const Source& source) {
  if (known_.find(source.id) == known_.end()) order_.push_back(source.id);
  known_[source.id] = source;
}

void SourceShareLifecycle::onAccountSources(const std::vector<Source>& sources) {
  if (disposed_) return;
  deps_.access->registerSources(sources);
  for (const Source& source : sources) {
    if (source.share) remember(source);
  }
  detach(persistAfterList(), "share_lifecycle");
}

QCoro::Task<void> SourceShareLifecycle::persistAfterList() {
  auto self = shared_from_this();
  if (disposed_) co_return;
  auto leases = writeLeasesTask();
  co_await leases;
  auto clock = writeClockTask();
  co_await clock;
  if (disposed_) co_return;
  auto checking = check();
  co_await checking;
}

// Not a coroutine itself: the JSON is built from the state at the moment of the call, before any
// write can suspend.
QCoro::Task<void> SourceShareLifecycle::writeLeasesTask() {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const std::string& id : order_) array.push_back(known_.at(id).toDeviceJson());
  return writeShareStore(deps_.prefs, key_, array.dump());
}

QCoro::Task<void> SourceShareLifecycle::writeClockTask() {
  return writeShareStore(deps_.prefs, key_ + "_clock",
                         encodeShareClock(deps_.access->serverNow(), deps_.clock->now()));
}

QCoro::Task<void> SourceShareLifecycle::writeEndedTask() {
  return writeShareStore(deps_.prefs, key_ + "_ended",
                         nlohmann::json(deps_.access->endedSourceIds()).dump());
}

void SourceShareLifecycle::onAnnounced(const std::string& sourceId) {
  // Refused ids arrive on the same stream without being in the ended set; they change nothing that
  // is stored.
  if (disposed_ || !deps_.access->hasEnded(sourceId)) return;
  std::weak_ptr<SourceShareLifecycle> weak = weak_from_this();
  detach(
      [](std::weak_ptr<SourceShareLifecycle> weak) -> QCoro::Task<void> {
        auto self = weak.lock();
        if (!self || self->disposed_) co_return;
        auto writing = self->writeEndedTask();
        co_await writing;
      }(weak),
      "share_lifecycle");
}

QCoro::Task<void> SourceShareLifecycle::refresh() {
  // A second refresh during a running one returns at once. With no received source remembered no
  // request is made, so the first one has to come from onAccountSources or restore.
  if (disposed_ || refreshing_ || known_.empty()) co_return;
  auto self = shared_from_this();
  refreshing_ = true;
  try {
    auto fetching = deps_.fetchAccountSources();
    const std::vector<Source> listed = co_await fetching;
    if (disposed_) {
      refreshing_ = false;
      co_return;
    }
    std::set<std::string> listedIds;
    for (const Source& source : listed) listedIds.insert(source.id);
    // The loop works on a copy because it erases from order_ and other calls may add to it while a
    // purge is suspended. With a, b remembered and only b listed, a is ended, purged and
    // forgotten.
    const std::vector<std::string> snapshot = order_;
    for (const std::string& id : snapshot) {
      if (listedIds.count(id) != 0) continue;
      deps_.access->end(id);
      auto purging = deps_.purgeSource(id);
      co_await purging;
      // Forgotten only after the purge succeeded: if it throws, the id stays remembered and the
      // next refresh that finds it unlisted purges again.
      known_.erase(id);
      std::erase(order_, id);
    }
    for (const Source& source : listed) {
      if (source.share) remember(source);
    }
    deps_.access->registerSources(listed);
    auto clock = writeClockTask();
    co_await clock;
    auto ended = writeEndedTask();
    co_await ended;
    auto leases = writeLeasesTask();
    co_await leases;
    if (deps_.evictCachedSourceLists) {
      auto evicting = deps_.evictCachedSourceLists();
      co_await evicting;
    }
    if (!disposed_) {
      if (deps_.invalidateSources) deps_.invalidateSources();
      if (deps_.invalidateUserSources) deps_.invalidateUserSources();
    }
  } catch (...) {
    // Network, reply shape, purge or store: the next refresh tries again.
  }
  refreshing_ = false;
  // Runs after a failed fetch as well, so leases still run out while the backend cannot be
  // reached.
  auto checking = check();
  co_await checking;
}

QCoro::Task<void> SourceShareLifecycle::check() {
  if (disposed_) co_return;
  auto self = shared_from_this();
  const std::vector<std::string> snapshot = order_;
  for (const std::string& id : snapshot) {
    if (disposed_) co_return;
    auto record = known_.find(id);
    if (record == known_.end()) continue;
    std::optional<SourceShareLease> lease = deps_.access->leaseFor(id);
    // The access's lease comes first, as it may have been updated since the source was remembered;
    // the remembered share only stands in.
    if (!lease) lease = record->second.share;
    if (!lease) continue;
    // The end itself is already past: a lease until 12:00:00 is over when the server clock reads
    // exactly 12:00:00.
    if (deps_.access->serverNow() < lease->expiresAt) {
      pastEnd_.erase(id);
      continue;
    }
    // pastEnd_ marks the crossing of the end and purged_ the purge. After a failed purge only the
    // latter is cleared, so the retry purges again but finds newlyPast false and announces
    // nothing.
    const bool newlyPast = pastEnd_.insert(id).second;
    if (newlyPast && deps_.invalidateSources) deps_.invalidateSources();
    // Inserted before the first suspension below, so a check started by the timer while this purge
    // is running does not start a second one.
    if (!purged_.insert(id).second) {
      if (newlyPast) deps_.access->notifyBlocked(id);
      continue;
    }
    // One announcement per share reaching its end: the ended set's own, or
    // a plain one when the id was ended already (restored after a restart).
    if (!deps_.access->end(id) && newlyPast) deps_.access->notifyBlocked(id);
    if (disposed_) co_return;
    auto ended = writeEndedTask();
    co_await ended;
    try {
      auto purging = deps_.purgeSource(id);
      co_await purging;
    } catch (...) {
      purged_.erase(id);  // the next check runs the end sequence again
      continue;
    }
    if (disposed_) continue;
    if (deps_.invalidateSources) deps_.invalidateSources();
  }
}

// The order matters: ended ids and the server clock are in place before the first check judges the
// restored leases. Otherwise that check would go by the device's time if no server time was
// accepted yet. The refresh comes last because it needs remembered sources to do anything.
QCoro::Task<void> SourceShareLifecycle::restore() {
  auto self = shared_from_this();
  if (disposed_) co_return;
  if (auto endedText = readShareStore(deps_.prefs, key_ + "_ended")) {
    const auto ended = nlohmann::json::parse(*endedText, nullptr, false);
    if (ended.is_array()) {
      for (const auto& id : ended) {
        if (id.is_string()) deps_.access->end(id.get<std::string>());
      }
    }
  }
  if (auto clockText = readShareStore(deps_.prefs, key_ + "_clock")) {
    if (auto server = restoredShareClock(*clockText, deps_.clock->now())) {
      deps_.access->synchronizeClock(*server);
    }
  }
  if (disposed_) co_return;
  if (auto leasesText = readShareStore(deps_.prefs, key_)) {
    const auto entries = nlohmann::json::parse(*leasesText, nullptr, false);
    if (entries.is_array()) {
      for (const auto& entry : entries) {
        // Reading stops at the first entry that does not decode; the sources before it are kept.
        if (!entry.is_object()) break;
        try {
          remember(Source::fromJson(entry));
        } catch (...) {
          break;
        }
      }
    }
  }
  std::vector<Source> restored;
  for (const std::string& id : order_) restored.push_back(known_.at(id));
  deps_.access->registerSources(restored);
  auto checking = check();
  co_await checking;
  auto refreshing = refresh();
  co_await refreshing;
}

}  // namespace ombrix

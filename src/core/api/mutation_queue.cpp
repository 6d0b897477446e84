/*
 * Backend writes that have to wait are kept as one JSON array under a single key of the
 * preferences store and replayed oldest first. Each access to that array takes the storage mutex,
 * while the requests themselves are sent outside it, so new entries can be added during a replay.
 * Concurrent callers of `drain` share one running replay and its result. The replay service at the
 * end decides when to drain: on start, on request, when the API is healthy again, or once a rate
 * limit has passed.
 */
#include "core/api/mutation_queue.h"

#include <set>

#include "base/async/async.h"
#include "base/async/async_mutex.h"
#include "base/errors/errors.h"
#include "core/api/api_error.h"
#include "core/api/api_health.h"
#include "core/api/backend_client.h"
#include "core/preferences/token_storage.h"
#include "runtime/http/ordered_json_body.h"
#include "runtime/logging/app_logger.h"
#include "runtime/platform/async_gate.h"

namespace ombrix {

// ---- record

PendingMutation PendingMutation::fromJson(const nlohmann::ordered_json& json) {
  // A missing or non-string required field throws, whereas a `body` or `dedupeKey` of the wrong
  // type is ignored and left unset.
  if (!json.is_object()) throw FormatException("pending mutation is not an object");
  auto text = [&](const char* key) {
    auto it = json.find(key);
    if (it == json.end() || !it->is_string()) {
      throw FormatException(std::string("pending mutation without ") + key);
    }
    return it->get<std::string>();
  };
  PendingMutation m;
  m.id = text("id");
  m.method = text("method");
  m.path = text("path");
  m.createdAt = DateTime::parse(text("createdAt"));
  if (auto it = json.find("body"); it != json.end() && it->is_object()) m.body = *it;
  if (auto it = json.find("dedupeKey"); it != json.end() && it->is_string()) {
    m.dedupeKey = it->get<std::string>();
  }
  return m;
}

nlohmann::ordered_json PendingMutation::toJson() const {
  nlohmann::ordered_json j = {{"id", id}, {"method", method}, {"path", path}};
  if (body) j["body"] = *body;
  j["createdAt"] = createdAt.toIso8601String();
  if (dedupeKey) j["dedupeKey"] = *dedupeKey;
  return j;
}

// ---- queue

namespace {

// One running replay. Waiting callers hold it through a shared pointer, so they can still read
// `count` and `error` after the queue has let go of it.
struct ReplayFlight {
  std::shared_ptr<AsyncGate> gate = std::make_shared<AsyncGate>();
  int count = 0;
  std::exception_ptr error;
};

struct QueueState {
  AsyncMutex storageMutex;
  // Raised by `clear`; a replay that started under another value stops instead of sending more.
  uint64_t generation = 0;
  std::shared_ptr<ReplayFlight> running;
  Clock* clock = &Clock::system();
  // A monotonic time held in memory only, so a restart forgets the rate limit.
  std::optional<std::chrono::steady_clock::time_point> rateLimitedUntil;
};

// The state is never deleted, so it stays usable while other statics are destroyed at exit.
QueueState& queue() {
  static QueueState* state = new QueueState();
  return *state;
}

KeyValueStore& queueStore() { return TokenStorage::sharedPrefs(); }

// Callers hold the storage mutex. One malformed entry makes the whole list unreadable, and the
// stored text is then removed.
QCoro::Task<std::vector<PendingMutation>> _read() {
  const auto text = queueStore().get(MutationQueue::kKey);
  std::vector<PendingMutation> list;
  if (!text || text->empty()) co_return list;
  try {
    const auto json = nlohmann::ordered_json::parse(*text);
    if (!json.is_array()) throw FormatException("pending mutations are not a list");
    for (const auto& item : json) list.push_back(PendingMutation::fromJson(item));
    co_return list;
  } catch (const std::exception&) {
    AppLogger::instance().warning("mutation_queue", "unreadable queue dropped");
  }
  // The removal stands after the handler because `co_await` is not allowed inside a catch block.
  std::string key = MutationQueue::kKey;
  co_await queueStore().remove(key);
  co_return std::vector<PendingMutation>{};
}

// Takes a reference: the caller awaits it at once, so `list` outlives it.
QCoro::Task<void> _write(const std::vector<PendingMutation>& list) {
  std::string key = MutationQueue::kKey;
  if (list.empty()) {
    co_await queueStore().remove(key);
    co_return;
  }
  // Over the limit the oldest entries go: with two too many, `skip` is 2 and the first two are not
  // written.
  const size_t skip =
      list.size() > MutationQueue::kMaxEntries ? list.size() - MutationQueue::kMaxEntries : 0;
  nlohmann::ordered_json json = nlohmann::ordered_json::array();
  for (size_t i = skip; i < list.size(); ++i) json.push_back(list[i].toJson());
  std::string text = json.dump();
  co_await queueStore().set(key, text);
}

// `sent` and `dropped` both take the entry off the queue; `stop` keeps it and ends the replay.
enum class Outcome { sent, dropped, stop };

QCoro::Task<Outcome> sendOne(BackendClient& client, const PendingMutation& m) {
  http::HttpRequest request;
  request.method = m.method;
  request.url = m.path;
  if (m.body) request.body = http::orderedJsonBody(*m.body);
  try {
    co_await client.send(std::move(request));
    co_return Outcome::sent;
  } catch (const http::HttpException& e) {
    // Without a response the status is 0, which matches neither case below, so the entry is kept.
    const int status = e.response() ? e.status() : 0;
    if (status == 429) {
      // A rate limit passes: keep the request and hold replays back for at
      // least its Retry-After.
      const auto seconds = ApiError::fromHttpException(e, queue().clock).retryAfter();
      // A Retry-After of 30 gives 30000 ms; an absent or zero one falls back to the default wait.
      const Millis wait = seconds && *seconds > 0 ? Millis(int64_t(*seconds) * 1000)
                                                  : MutationQueue::kDefaultRateLimitWait;
      queue().rateLimitedUntil = queue().clock->monotonic() + wait;
      co_return Outcome::stop;
    }
    // A 422 is dropped so that it cannot block the entries behind it; 401, 408 and 5xx answers
    // leave the entry queued for a later replay.
    if (status >= 400 && status <= 499 && status != 401 && status != 408) {
      AppLogger::instance().warning("mutation_queue",
                                    "request refused with " + std::to_string(status) + ", dropped");
      co_return Outcome::dropped;
    }
    co_return Outcome::stop;
  } catch (...) {
    co_return Outcome::stop;
  }
}

QCoro::Task<int> _drain(BackendClient& client) {
  QueueState& q = queue();
  if (q.rateLimitedUntil && q.clock->monotonic() < *q.rateLimitedUntil) co_return 0;
  q.rateLimitedUntil.reset();

  std::vector<PendingMutation> snapshot;
  uint64_t generation = 0;
  auto readSnapshot = [&]() -> QCoro::Task<void> {
    snapshot = co_await _read();
    // Read under the same mutex in which `clear` raises it, so the snapshot and its generation
    // belong together.
    generation = q.generation;
  };
  co_await q.storageMutex.protect(readSnapshot);
  std::set<std::string> allowed;
  // Only entries present at the start are replayed, so requests added meanwhile cannot prolong the
  // loop.
  for (const auto& m : snapshot) allowed.insert(m.id);

  std::optional<PendingMutation> current;
  if (!snapshot.empty()) current = snapshot.front();
  int count = 0;
  while (current) {
    if (q.generation != generation) break;
    const Outcome outcome = co_await sendOne(client, *current);
    if (outcome == Outcome::stop) break;
    // Dropped entries are not counted, so a replay that only drops returns 0 and `onReplayed` is
    // not called.
    if (outcome == Outcome::sent) ++count;
    std::optional<PendingMutation> next;
    auto removeCurrent = [&]() -> QCoro::Task<void> {
      // The queue may have been cleared while the request was under way; `next` then stays empty
      // and the loop ends.
      if (q.generation != generation) co_return;
      auto list = co_await _read();
      const std::string id = current->id;
      // Matched by id, not position, since `enqueue` may have changed the list during the send.
      std::erase_if(list, [&](const PendingMutation& m) { return m.id == id; });
      // Example: the snapshot is A, B and C arrives while A is sent. B follows A, then C is at the
      // front but not in `allowed`, so the replay ends with C still queued.
      if (!list.empty() && allowed.count(list.front().id)) next = list.front();
      co_await _write(list);
    };
    co_await q.storageMutex.protect(removeCurrent);
    current = std::move(next);
  }
  co_return count;
}

}  // namespace

QCoro::Task<void> MutationQueue::enqueue(PendingMutation mutation) {
  auto append = [&]() -> QCoro::Task<void> {
    auto list = co_await _read();
    if (mutation.dedupeKey) {
      // The newer request replaces the older one with its key and goes to the end, not to the old
      // place.
      std::erase_if(list,
                    [&](const PendingMutation& m) { return m.dedupeKey == mutation.dedupeKey; });
    }
    list.push_back(std::move(mutation));
    co_await _write(list);
  };
  co_await queue().storageMutex.protect(append);
}

QCoro::Task<std::vector<PendingMutation>> MutationQueue::all() {
  std::vector<PendingMutation> list;
  auto readAll = [&]() -> QCoro::Task<void> { list = co_await _read(); };
  co_await queue().storageMutex.protect(readAll);
  co_return list;
}

// A request already being sent is not cancelled, but nothing after it is.
QCoro::Task<void> MutationQueue::clear() {
  auto wipe = []() -> QCoro::Task<void> {
    ++queue().generation;
    queue().rateLimitedUntil.reset();
    std::string key = kKey;
    co_await queueStore().remove(key);
  };
  co_await queue().storageMutex.protect(wipe);
}

QCoro::Task<int> MutationQueue::drain(BackendClient& client) {
  QueueState& q = queue();
  if (auto running = q.running) {
    co_await waitFor(running->gate);
    if (running->error) std::rethrow_exception(running->error);
    co_return running->count;
  }
  auto flight = std::make_shared<ReplayFlight>();
  // No suspension lies between the check above and this line, so a second caller on the same
  // thread joins this flight.
  q.running = flight;
  try {
    flight->count = co_await _drain(client);
  } catch (...) {
    flight->error = std::current_exception();
  }
  // Cleared before the gate opens, so a woken caller that drains again starts a new replay instead
  // of joining the finished one.
  if (q.running == flight) q.running.reset();
  flight->gate->open();
  if (flight->error) std::rethrow_exception(flight->error);
  co_return flight->count;
}

std::optional<std::chrono::steady_clock::time_point> MutationQueue::rateLimitedUntil() {
  return queue().rateLimitedUntil;
}

void MutationQueue::useClock(Clock& clock) { queue().clock = &clock; }

void MutationQueue::resetForTesting() {
  queue().generation = 0;
  queue().running.reset();
  queue().clock = &Clock::system();
  queue().rateLimitedUntil.reset();
}

// ---- replay service

namespace {

// `client` and `clock` are borrowed and must outlive the service.
struct ReplayService {
  BackendClient* client = nullptr;
  std::function<void()> onReplayed;
  Clock* clock = nullptr;
  bool draining = false;
  bool again = false;
  std::unique_ptr<ClockTimer> debounce;
  int healthListener = 0;
};

std::unique_ptr<ReplayService>& service() {
  static std::unique_ptr<ReplayService> s;
  return s;
}

void scheduleDrain(Millis delay);

QCoro::Task<void> serviceDrain() {
  ReplayService* s = service().get();
  if (!s) co_return;
  if (s->draining) {
    // However many requests arrive during a replay, they lead to one follow-up.
    s->again = true;
    co_return;
  }
  s->draining = true;
  std::exception_ptr error;
  try {
    const int n = co_await MutationQueue::drain(*s->client);
    if (n > 0 && s->onReplayed) s->onReplayed();
  } catch (...) {
    error = std::current_exception();
  }
  if (service().get() != s) co_return;
  s->draining = false;
  if (s->again) {
    s->again = false;
    scheduleDrain(MutationReplayService::kDebounce);
  } else if (auto until = MutationQueue::rateLimitedUntil()) {
    // Try again once the rate limit has passed.
    const auto left = std::chrono::duration_cast<Millis>(*until - s->clock->monotonic());
    // A deadline already past gives a negative remainder, so the debounce is the lower bound.
    scheduleDrain(std::max(left, MutationReplayService::kDebounce));
  }
  // Rethrown last, so a failure does not prevent the follow-up from being scheduled.
  if (error) std::rethrow_exception(error);
}

void scheduleDrain(Millis delay) {
  ReplayService* s = service().get();
  if (!s) return;
  s->debounce = s->clock->schedule(delay, [] { detach(serviceDrain(), "mutation_replay"); });
}

}  // namespace

void MutationReplayService::start(BackendClient& client, std::function<void()> onReplayed,
                                  Clock& clock) {
  // A second start is ignored along with its arguments; `setOnReplayed` changes the callback
  // later.
  if (service()) return;
  auto s = std::make_unique<ReplayService>();
  s->client = &client;
  s->onReplayed = std::move(onReplayed);
  s->clock = &clock;
  // Stored before the listener is added, because `scheduleDrain` does nothing without a service.
  service() = std::move(s);
  service()->healthListener = ApiHealthTracker::instance().addListener([](bool degraded) {
    if (!degraded) scheduleDrain(kDebounce);
  });
  // Picks up entries left in the store by an earlier run; while the API is degraded, the listener
  // does so on recovery.
  if (!ApiHealthTracker::instance().isDegraded()) scheduleDrain(kDebounce);
}

void MutationReplayService::requestDrain() {
  if (service()) scheduleDrain(kDebounce);
}

void MutationReplayService::setOnReplayed(std::function<void()> onReplayed) {
  if (service()) service()->onReplayed = std::move(onReplayed);
}

bool MutationReplayService::isStarted() { return service() != nullptr; }

void MutationReplayService::resetForTesting() {
  // The listener goes first, since its handle is lost with the service.
  if (service()) ApiHealthTracker::instance().removeListener(service()->healthListener);
  service().reset();
}

}  // namespace ombrix

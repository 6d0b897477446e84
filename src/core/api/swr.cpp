/*
 * Answers a state cell's GET from the cache where possible, then checks in the background whether
 * the backend has something newer. `swr` copies all that the check needs into a shared job, sends
 * the first request and, unless a recent time stamp forbids it, hands the job to a detached
 * `revalidate`. That task sends the same GET past the cache, renews the stamp and invalidates the
 * cell only if the body changed. Cell and container are held weakly, so background work never
 * keeps them alive.
 */
#include "core/api/swr.h"

#include <algorithm>

#include <QCoro/QCoroTimer>

#include "base/async/async.h"
#include "core/api/backend_client.h"
#include "core/api/cache_service.h"
#include "core/preferences/token_storage.h"
#include "runtime/state/ref.h"

namespace ombrix {

namespace {

// A body as JSON; none when it is not JSON.
std::optional<nlohmann::json> decoded(const std::string& body) {
  nlohmann::json value = nlohmann::json::parse(body, nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

// Equal bytes settle it without parsing. Bodies that differ count as changed when either one is
// not JSON.
bool sameBody(const std::string& a, const std::string& b) {
  if (a == b) return true;
  const auto left = decoded(a);
  const auto right = decoded(b);
  if (!left || !right) return false;
  return jsonEquals(*left, *right);
}

// What a background check needs after the caller's frame is gone. `clock` is a plain pointer that
// belongs to the container, so `containerAlive` must be tested after each wait before it is used.
struct Revalidation {
  std::weak_ptr<state::Ref> cell;
  std::weak_ptr<bool> containerAlive;
  Clock* clock = nullptr;
  std::shared_ptr<BackendClient> client;
  std::string path;
  http::QueryParams query;
  std::string shownBody;
  std::optional<std::string> timestampKey;
};

QCoro::Task<void> revalidate(std::shared_ptr<Revalidation> job) {
  // Starts once the caller has its first answer.
  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  try {
    http::HttpRequest request = http::HttpRequest::get(job->path, job->query);
    CacheService::networkRefresh(request);
    auto sending = job->client->send(std::move(request));
    const http::HttpResponse fresh = co_await sending;
    // The stamp is renewed even when the body turns out unchanged, and before the cell is
    // invalidated, so a rebuild that calls `swr` again finds a recent stamp.
    if (job->timestampKey && !job->containerAlive.expired()) {
      const int64_t now = job->clock->now().millisecondsSinceEpoch();
      auto stamping = TokenStorage::setPref(*job->timestampKey, std::to_string(now));
      co_await stamping;
    }
    if (sameBody(fresh.body, job->shownBody)) co_return;
    if (auto cell = job->cell.lock(); cell && cell->mounted()) cell->invalidateSelf();
  } catch (...) {
    // A failed revalidation leaves the shown copy as it is.
  }
}

}  // namespace

std::string swrTimestampKey(const std::string& path, const http::QueryParams& query) {
  std::string key = "swr_ts:" + path;
  if (query.empty()) return key;
  std::vector<std::string> parts;
  parts.reserve(query.size());
  for (const auto& [name, value] : query) parts.push_back(name + "=" + value);
  // Sorting makes the key independent of parameter order: b=2 and a=1 on "/x" give
  // "swr_ts:/x?a=1&b=2".
  std::sort(parts.begin(), parts.end());
  key += "?";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) key += "&";
    key += parts[i];
  }
  return key;
}

bool jsonEquals(const nlohmann::json& a, const nlohmann::json& b) {
  // The library's own == takes 1 and 1.0 as equal, so kinds are compared first; the recursion
  // applies this at every depth.
  if (a.type() != b.type()) return false;
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    for (auto it = a.begin(); it != a.end(); ++it) {
      auto other = b.find(it.key());
      if (other == b.end() || !jsonEquals(*it, *other)) return false;
    }
    return true;
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (!jsonEquals(a[i], b[i])) return false;
    }
    return true;
  }
  return a == b;
}

QCoro::Task<http::HttpResponse> swr(state::Ref& ref, std::shared_ptr<BackendClient> client,
                                    std::string path, SwrOptions options) {
  // Everything taken from the cell before the first wait.
  auto job = std::make_shared<Revalidation>();
  job->cell = ref.weak_from_this();
  job->containerAlive = ref.container().aliveToken();
  job->clock = &ref.clock();
  job->client = client;
  job->path = path;
  job->query = options.queryParameters;

  http::HttpRequest request = http::HttpRequest::get(path, options.queryParameters);
  CacheService::contentCache(request);
  if (options.connectTimeout) request.timeouts.connect = options.connectTimeout;
  if (options.receiveTimeout) request.timeouts.receive = options.receiveTimeout;
  auto sending = client->send(std::move(request));
  http::HttpResponse response = co_await sending;
  job->shownBody = response.body;
  // The cells went while the answer came (their clock with them): the
  // answer is all that is left to give.
  if (job->containerAlive.expired()) co_return response;

  if (options.revalidateAfter) {
    const std::string key = swrTimestampKey(path, options.queryParameters);
    const int64_t now = job->clock->now().millisecondsSinceEpoch();
    job->timestampKey = key;
    // A response that does not say where it came from counts as a network answer: it is stamped
    // and starts no second request.
    if (CacheService::fromNetwork(response).value_or(true)) {
      auto stamping = TokenStorage::setPref(key, std::to_string(now));
      co_await stamping;
      co_return response;
    }
    auto reading = TokenStorage::getPref(key);
    const std::optional<std::string> stamp = co_await reading;
    if (stamp) {
      try {
        const int64_t at = std::stoll(*stamp);
        // With a limit of 60000 ms and a stamp of 100000, a call at 130000 stops here (30000 <
        // 60000), while one at 160000 goes on to revalidate.
        if (now - at < options.revalidateAfter->count()) co_return response;
      } catch (const std::exception&) {
        // An unreadable stamp counts as none.
      }
    }
  }
  // The job moves into the detached task, which then owns it; the caller gets its response without
  // waiting for the second request.
  if (CacheService::enabled()) detach(revalidate(std::move(job)), "swr");
  co_return response;
}

}  // namespace ombrix

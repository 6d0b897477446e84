#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include "base/async/async.h"
#include "providers/local_database_cells.h"
#include "runtime/state/ref.h"

namespace ombrix {

template <typename T>
struct AppMetaSwrOptions {
  // A build that is neither the cell's first nor a reload skips the stored
  // copy (a refresh by the user goes to the fallback or the network); the
  // background refresh then asks for a reload, which shows its new copy.
  bool ignoreCacheOnRefresh = false;
  // A value from local data, used when no stored copy could be used.
  std::function<QCoro::Task<std::optional<T>>()> localFallback;
  // Told true when a background refresh starts behind the value answered,
  // and false once it has ended (whatever it found; after asking for the
  // rebuild, if any, so that the cell is reloading by then).
  std::function<void(bool running)> refreshing;
};

namespace detail {

// The background half of appMetaSwr: fetches once; a text other than the
// one read is stored and the cell rebuilt (a reload under
// `ignoreCacheOnRefresh`) while its build is current. Failures leave the
// shown value as it is.
inline QCoro::Task<void> refreshAppMeta(
    std::weak_ptr<state::Ref> cell, std::weak_ptr<bool> containerAlive,
    std::shared_ptr<LocalAppMetaRepository> repository, std::string key,
    std::function<QCoro::Task<std::optional<std::string>>()> fetch,
    std::optional<std::string> readText, bool reload,
    std::function<void(bool running)> refreshing) {
  // Tells `refreshing` the end on every way out, while the container lives.
  struct Ended {
    std::function<void(bool)> tell;
    std::weak_ptr<bool> alive;
    void operator()() {
      if (tell && !alive.expired()) std::exchange(tell, {})(false);
    }
    ~Ended() { (*this)(); }
  } ended{std::move(refreshing), containerAlive};
  // Starts once the caller has its first answer.
  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  const auto current = [&cell] {
    auto ref = cell.lock();
    return ref && ref->mounted();
  };
  if (!current()) co_return;
  try {
    auto fetching = fetch();
    const std::optional<std::string> text = co_await fetching;
    if (!text || text == readText || containerAlive.expired()) co_return;
    auto storing = repository->put(key, *text);
    co_await storing;
    if (!current()) co_return;
    auto ref = cell.lock();
    if (reload) {
      ref->reloadSelf();
    } else {
      ref->invalidateSelf();
    }
    ended();
  } catch (...) {
    // The shown copy stays.
  }
}

}  // namespace detail

// Stale-while-revalidate over a text copy in the app-meta table, for the
// state cell whose build `ref` belongs to: answers from the copy stored
// under `key` (decoded), else from `options.localFallback`, else from
// `fetch` (whose text is stored); after a stored or fallback answer, one
// background fetch stores a text that differs from the one read and
// rebuilds the cell (`options.refreshing` hears of it). `fetch` answering
// none means there is nothing to store.
//
// After every wait, a build that is no longer current (the cell rebuilt or
// went) answers none and does nothing more. A copy that cannot be read or
// decoded counts as none; failures of the fallback, of the foreground fetch
// and of the final decode reach the caller; a failed store after a fetch is
// ignored. Thread affinity: the UI thread.
template <typename T>
QCoro::Task<std::optional<T>> appMetaSwr(
    state::Ref& ref, std::string key, std::function<T(const std::string&)> decode,
    std::function<QCoro::Task<std::optional<std::string>>()> fetch,
    AppMetaSwrOptions<T> options = {}) {
  const std::weak_ptr<state::Ref> cell = ref.weak_from_this();
  const std::weak_ptr<bool> containerAlive = ref.container().aliveToken();
  const auto current = [&cell] {
    auto locked = cell.lock();
    return locked && locked->mounted();
  };
  std::shared_ptr<LocalAppMetaRepository> repository = ref.read(localAppMetaRepositoryProvider);
  const bool readStored = !options.ignoreCacheOnRefresh || ref.isFirstBuild() || ref.isReload();
  const auto refreshInBackground = [&](std::optional<std::string> readText) {
    if (options.refreshing) options.refreshing(true);
    detach(detail::refreshAppMeta(cell, containerAlive, repository, key, fetch, std::move(readText),
                                  options.ignoreCacheOnRefresh, options.refreshing),
           "app-meta-swr");
  };

  std::optional<std::string> stored;
  if (readStored) {
    try {
      auto reading = repository->get(key);
      stored = co_await reading;
    } catch (...) {
      stored.reset();
    }
    if (!current()) co_return std::nullopt;
  }
  if (stored) {
    std::optional<T> value;
    try {
      value.emplace(decode(*stored));
    } catch (...) {
      value.reset();
    }
    if (value) {
      refreshInBackground(stored);
      co_return value;
    }
  }
  if (options.localFallback) {
    auto building = options.localFallback();
    std::optional<T> local = co_await building;
    if (!current()) co_return std::nullopt;
    if (local) {
      refreshInBackground(stored);
      co_return local;
    }
  }
  auto fetching = fetch();
  const std::optional<std::string> text = co_await fetching;
  if (!current()) co_return std::nullopt;
  if (!text) co_return std::nullopt;
  try {
    auto storing = repository->put(key, *text);
    co_await storing;
  } catch (...) {
    // The fetched value is still the answer.
  }
  if (!current()) co_return std::nullopt;
  co_return decode(*text);
}

}  // namespace ombrix

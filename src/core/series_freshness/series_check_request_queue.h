#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "base/async/clock.h"
#include "base/async/shared_completion.h"
#include "base/errors/errors.h"
#include "data/local/stores/series_check_request_store.h"

namespace ombrix {

// A host paused after it answered 429: "Episode checks paused until <ISO>".
class SeriesCheckDeferred : public StateError {
 public:
  explicit SeriesCheckDeferred(DateTime until);
  const DateTime& until() const { return until_; }

 private:
  DateTime until_;
};

// Lets at most one episode-check request per host run at a time in the
// whole installation: in call order within this process, through the
// store's lease rows across processes. After each request the host rests
// 30 s; after a 429 it is paused for max(Retry-After, 6 h), and every caller
// fails with SeriesCheckDeferred until then. Switched off, every call fails
// with "Automatic episode checks disabled" before its request is sent.
//
// Thread affinity: the UI thread; the clock and the store outlive it.
class SeriesCheckRequestQueue {
 public:
  static constexpr std::chrono::seconds kDefaultReservation{120};
  static constexpr std::chrono::seconds kRest{30};
  static constexpr std::chrono::hours kMinimumPause{6};

  using Wait = std::function<QCoro::Task<void>(Millis)>;
  using EnabledCheck = std::function<QCoro::Task<bool>()>;

  // `wait` defaults to the clock's delay, `enabled` to
  // SeriesEpisodeCheckSettings::isEnabled.
  SeriesCheckRequestQueue(std::shared_ptr<SeriesCheckRequestStore> store, Clock& clock,
                          EnabledCheck enabled = {}, Wait wait = {});

  // The lease name of a request address: its host, lower-cased, without
  // scheme, port or path; empty without a host.
  static std::string hostOf(const std::string& url);

  // Runs `request` while holding the lease of `url`'s host and returns its
  // result; its failure is passed on after the lease was settled.
  template <typename T>
  QCoro::Task<T> run(std::string url, std::function<QCoro::Task<T>()> request,
                     Millis reservationDuration = kDefaultReservation) {
    auto result = std::make_shared<std::optional<T>>();
    std::function<QCoro::Task<void>()> body = [request = std::move(request),
                                               result]() -> QCoro::Task<void> {
      auto asking = request();
      result->emplace(co_await std::move(asking));
    };
    auto running = runRequest(std::move(url), std::move(body), reservationDuration);
    co_await std::move(running);
    co_return std::move(**result);
  }

  QCoro::Task<void> runRequest(std::string url, std::function<QCoro::Task<void>()> request,
                               Millis reservationDuration = kDefaultReservation);

  // The lease a request's failure leaves: a pause for a rate limit (429 of
  // the HTTP client or a SyncFailure), else a 30 s rest.
  SeriesCheckReservation leaseAfterFailure(const std::exception_ptr& failure, const DateTime& now,
                                           const std::string& token) const;

 private:
  QCoro::Task<void> checkEnabled();
  QCoro::Task<SeriesCheckReservation> acquire(const std::string& host, Millis reservation);

  std::shared_ptr<SeriesCheckRequestStore> store_;
  Clock& clock_;
  EnabledCheck enabled_;
  Wait wait_;
  // Host → the end of the latest request queued for it in this process.
  std::map<std::string, std::shared_ptr<SharedCompletion>> tails_;
};

}  // namespace ombrix

/*
 * Runs episode check requests one at a time per host, within the process and across processes.
 * Callers here queue up behind each other through `tails_`; the one in front then reserves the
 * host in the shared store, sends its request and replaces the reservation with a rest or, after a
 * 429 answer, a longer pause. The setting that enables the checks is read again around each wait,
 * so switching it off also stops queued requests.
 */
#include "core/series_freshness/series_check_request_queue.h"

#include <QString>
#include <QUrl>

#include "core/api/api_error.h"
#include "core/api/backend_interceptors.h"
#include "core/series_freshness/series_freshness_local_state.h"
#include "core/sources/sync_failure.h"
#include "runtime/http/http_exception.h"

namespace ombrix {

namespace {

// An HTTP exception supplies only the header text, a sync failure also a delay already parsed.
struct RateLimit {
  std::optional<std::string> retryAfterText;
  std::optional<std::chrono::seconds> parsedRetryAfter;
};

// Rethrows the stored failure to learn its type, so it must not be null. Any other type or status
// gives none.
std::optional<RateLimit> rateLimitOf(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const http::HttpException& error) {
    if (error.response() && error.response()->status == 429)
      return RateLimit{error.response()->headers.get("retry-after"), std::nullopt};
  } catch (const SyncFailure& error) {
    if (error.httpStatus() == 429) return RateLimit{error.retryAfterHeader(), error.retryAfter()};
  } catch (...) {
  }
  return std::nullopt;
}

}  // namespace

SeriesCheckDeferred::SeriesCheckDeferred(DateTime until)
    : StateError("Episode checks paused until " + until.toIso8601String()), until_(until) {}

// An empty function selects the default. The default wait refers to `clock`, which must therefore
// outlive the queue.
SeriesCheckRequestQueue::SeriesCheckRequestQueue(std::shared_ptr<SeriesCheckRequestStore> store,
                                                 Clock& clock, EnabledCheck enabled, Wait wait)
    : store_(std::move(store)),
      clock_(clock),
      enabled_(enabled ? std::move(enabled) : EnabledCheck(&SeriesEpisodeCheckSettings::isEnabled)),
      wait_(wait ? std::move(wait) : Wait([&clock](Millis d) { return clock.delay(d); })) {}

// Port, path and letter case are left out, so all URLs of one host share a queue. URLs without a
// host share the empty key.
std::string SeriesCheckRequestQueue::hostOf(const std::string& url) {
  const QUrl parsed(QString::fromStdString(url));
  return parsed.host().toLower().toStdString();
}

QCoro::Task<void> SeriesCheckRequestQueue::checkEnabled() {
  auto checking = enabled_();
  if (!co_await std::move(checking)) throw StateError("Automatic episode checks disabled");
}

// Loops until the store accepts a reservation. It leaves early by throwing when checks are
// disabled or the host is paused.
QCoro::Task<SeriesCheckReservation> SeriesCheckRequestQueue::acquire(const std::string& host,
                                                                     Millis reservation) {
  for (;;) {
    auto checking = checkEnabled();
    co_await std::move(checking);
    const DateTime now = clock_.now();
    auto reading = store_->read(host);
    const std::optional<SeriesCheckReservation> current = co_await std::move(reading);
    // A reservation is over at the very moment of `until`, not only after it.
    if (!current || !now.isBefore(current->until)) {
      SeriesCheckReservation next{now.add(reservation), false,
                                  SeriesCheckReservation::newToken(now)};
      auto reserving = store_->reserve(host, now, next);
      if (co_await std::move(reserving)) co_return next;
      continue;  // another process won the row: read it again
    }
    // A rate limit pause is reported to the caller at once; only an ordinary reservation or rest
    // is waited for.
    if (current->deferred) throw SeriesCheckDeferred(current->until.toLocal());
    auto waiting = wait_(std::chrono::duration_cast<Millis>(current->until.difference(now)));
    // The row is read again after the wait, since another process may have taken the host
    // meanwhile.
    co_await std::move(waiting);
    auto again = checkEnabled();
    co_await std::move(again);
  }
}

// The delay comes from the header as a date, then from the header as seconds, then from the parsed
// value. The token is carried over from the reservation being replaced.
SeriesCheckReservation SeriesCheckRequestQueue::leaseAfterFailure(const std::exception_ptr& failure,
                                                                  const DateTime& now,
                                                                  const std::string& token) const {
  const std::optional<RateLimit> limit = rateLimitOf(failure);
  if (!limit) return {now.add(kRest), false, token};
  std::optional<Duration> wait;
  if (limit->retryAfterText) {
    if (const std::optional<DateTime> date = parseHttpDate(*limit->retryAfterText)) {
      // At 12:00:00 a header date of 12:05:00 gives five minutes; a date in the past gives a
      // negative wait, which is raised below.
      wait = date->difference(now);
    } else if (const std::optional<int> seconds = parseRetryAfter(limit->retryAfterText, clock_)) {
      wait = std::chrono::seconds(*seconds);
    }
  }
  if (!wait && limit->parsedRetryAfter) wait = *limit->parsedRetryAfter;
  // A missing, negative or short delay becomes the minimum pause.
  if (!wait || *wait <= kMinimumPause) wait = kMinimumPause;
  return {now.add(*wait), true, token};
}

QCoro::Task<void> SeriesCheckRequestQueue::runRequest(std::string url,
                                                      std::function<QCoro::Task<void>()> request,
                                                      Millis reservationDuration) {
  const std::string host = hostOf(url);
  std::shared_ptr<SharedCompletion> previous;
  // No await lies between reading the old tail and storing the new one, so on one thread two
  // callers cannot queue behind the same predecessor.
  if (const auto it = tails_.find(host); it != tails_.end()) previous = it->second;
  auto mine = std::make_shared<SharedCompletion>();
  tails_[host] = mine;
  const auto releaseTail = [this, host, mine] {
    mine->complete();
    // The entry is erased only while it is still this call's own. If a later caller has queued up,
    // the entry is its tail and must stay.
    if (const auto it = tails_.find(host); it != tails_.end() && it->second == mine)
      tails_.erase(it);
  };
  if (previous) {
    auto waiting = previous->wait();
    co_await std::move(waiting);  // tails only ever complete
  }

  std::optional<SeriesCheckReservation> held;
  std::exception_ptr refusal;
  try {
    auto acquiring = acquire(host, reservationDuration);
    held = co_await std::move(acquiring);
    // The setting may have changed while the reservation was being written.
    auto checking = checkEnabled();
    co_await std::move(checking);
  } catch (...) {
    // The exception is only stored here, because co_await is not allowed inside a catch block and
    // the store must still be updated.
    refusal = std::current_exception();
  }
  if (refusal) {
    std::exception_ptr finishing;
    if (held) {
      try {
        // The host was reserved but no request will be sent, so a short rest replaces the full
        // reservation.
        const SeriesCheckReservation rest{clock_.now().add(kRest), false, held->token};
        auto writing = store_->finish(host, *held, rest);
        co_await std::move(writing);
      } catch (...) {
        finishing = std::current_exception();
      }
    }
    // Must come before the rethrow, or the next caller for this host would wait forever.
    releaseTail();
    std::rethrow_exception(finishing ? finishing : refusal);
  }

  std::exception_ptr failure;
  try {
    auto asking = request();
    co_await std::move(asking);
  } catch (...) {
    failure = std::current_exception();
  }
  // Taken after the request, so that rest and pause count from its end, however long it ran.
  const DateTime end = clock_.now();
  const SeriesCheckReservation next =
      failure ? leaseAfterFailure(failure, end, held->token)
              : SeriesCheckReservation{end.add(kRest), false, held->token};
  std::exception_ptr finishing;
  try {
    // The row is written after a failed request too, which is how a pause reaches the other
    // processes.
    auto writing = store_->finish(host, *held, next);
    co_await std::move(writing);
  } catch (...) {
    finishing = std::current_exception();
  }
  // Released only after the store write, so the next caller here reads the new rest and not the
  // old reservation. If both the write and the request failed, the write's error is the one
  // thrown.
  releaseTail();
  if (finishing) std::rethrow_exception(finishing);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace ombrix

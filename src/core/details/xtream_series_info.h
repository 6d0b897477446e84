#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

#include "base/async/clock.h"
#include "core/sources/xtream/xtream_credentials.h"
#include "models/episode_season.h"

namespace ombrix {

// Asks a panel for one series ("get_series_info", the id percent-encoded
// like the credentials) on a client of its own that routes the source host
// through the source DNS with the IPv6 fallback (connect 10 s, send 10 s,
// receive 20 s), and parses the answer. Throws EpisodeLoadError only:
// missingConfiguration for an empty host, the mapped kind of a failed
// request (a rate-limited answer keeps its "Retry-After", read on `clock`),
// invalidResponse for an answer that is not an object with "episodes".
// Failure lines never carry the credentials.
QCoro::Task<std::vector<EpisodeSeason>> fetchXtreamSeriesEpisodes(XtreamCredentials credentials,
                                                                  int64_t seriesId,
                                                                  const Clock& clock);

// The wait before retry number `retriesMade` (from 0) of an episode load
// that failed with `error`, or none to give up. A rate-limited load is
// retried once, and only when the provider said when (at least 1 s later);
// other failures up to 10 times, 200 ms doubling to at most 6.4 s;
// programming errors (type and state errors) never.
std::optional<std::chrono::milliseconds> episodeLoadRetryDelay(int retriesMade,
                                                               const std::exception_ptr& error);

}  // namespace ombrix

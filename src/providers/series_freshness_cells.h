#pragma once

// Series freshness: the backend repository of the followed series, the
// profile's followed series, the per-host episode-check queue, the
// availability coordinator and the refresh every entry point ends in.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/series_freshness/series_calendar_records.h"
#include "core/series_freshness/series_check_request_queue.h"
#include "core/series_freshness/series_freshness_coordinator.h"
#include "core/series_freshness/series_freshness_records.h"
#include "core/series_freshness/series_freshness_repository.h"
#include "runtime/state/state.h"

namespace ombrix {

// The one repository, rebuilt with the backend client.
extern const state::Provider<std::shared_ptr<SeriesFreshnessRepository>>
    seriesFreshnessRepositoryProvider;

// The current profile's followed series (GET ".../series-freshness").
// Invalidated after every foreground refresh, after a catch-up that changed
// something and after following or ignoring a series.
extern const state::FutureProvider<std::vector<SeriesFreshness>> seriesFreshnessProvider;

// Whether the current profile ignores a series, by TMDB id.
extern const state::Family<state::FutureProvider<SeriesTrackingPreference>, int64_t>
    seriesTrackingPreferenceProvider;

// Every live cell of the release calendar (`seriesCalendarProvider`).
extern const state::RefreshGroup seriesCalendarRefreshGroup;

// The release calendar of one window (GET "/profiles/<pid>/series-calendar"
// with "from", "to" and "language", past the response cache); rebuilt with
// the backend client, disposed with its last listener. A transport, HTTP or
// format failure is the cell's error; nothing is retried.
extern const state::Family<state::FutureProvider<SeriesCalendar>, SeriesCalendarKey>
    seriesCalendarProvider;

// After a follow or unfollow of `tmdbId`: the series' preference, the
// followed series, every calendar cell, then the watch history, the watched
// cards and Continue Watching, in that order.
void invalidateSeriesTrackingData(state::ProviderContainer& container, int64_t tmdbId);

// The episode-check queue over the lease rows of the local database;
// rebuilt (with nothing queued) with the database.
extern const state::Provider<std::shared_ptr<SeriesCheckRequestQueue>>
    seriesCheckRequestQueueProvider;

// The availability coordinator of this container, wired to the current
// profile's sources, catalogue rows and add-ons; rebuilt with the repository
// or the queue.
extern const state::Provider<std::shared_ptr<SeriesFreshnessCoordinator>>
    seriesFreshnessCoordinatorProvider;

// One refresh of the current profile in `container`: the pass, then the
// followed-series and watch-history cells invalidated (also when the pass
// failed, whose failure then passes on), then the new-episode notification.
// The time of the next run: 6 hours ahead while checks are switched off;
// at most 30 minutes ahead when the notification could not be delivered.
QCoro::Task<DateTime> refreshSeriesFreshnessIn(state::ProviderContainer& container);
// The same from inside a cell (the application shell after the boot sync
// of a newly selected profile and after a profile change).
QCoro::Task<DateTime> refreshSeriesFreshness(state::Ref& ref);

}  // namespace ombrix

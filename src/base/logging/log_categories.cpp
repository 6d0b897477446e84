/*
 * Defines the logging categories that the header declares, tying each accessor function to the
 * name that logging rules match. A category declared there but not defined here fails at link time
 * once it is used.
 */
#include "base/logging/log_categories.h"

namespace ombrix {

// Each macro defines a function around a static category, built on first use. With no severity
// argument the macro itself leaves debug messages enabled; logging rules can still change that.
Q_LOGGING_CATEGORY(lcAuth, "ombrix.auth")
Q_LOGGING_CATEGORY(lcCache, "ombrix.cache")
Q_LOGGING_CATEGORY(lcCatalogue, "ombrix.catalogue")
Q_LOGGING_CATEGORY(lcCategories, "ombrix.categories")
Q_LOGGING_CATEGORY(lcChannels, "ombrix.channels")
Q_LOGGING_CATEGORY(lcDetails, "ombrix.details")
Q_LOGGING_CATEGORY(lcDownloads, "ombrix.downloads")
Q_LOGGING_CATEGORY(lcEpg, "ombrix.epg")
Q_LOGGING_CATEGORY(lcFavorites, "ombrix.favorites")
Q_LOGGING_CATEGORY(lcHistory, "ombrix.history")
Q_LOGGING_CATEGORY(lcHousekeeping, "ombrix.housekeeping")
Q_LOGGING_CATEGORY(lcImages, "ombrix.images")
Q_LOGGING_CATEGORY(lcPairing, "ombrix.pairing")
Q_LOGGING_CATEGORY(lcPlayer, "ombrix.player")
Q_LOGGING_CATEGORY(lcProfiles, "ombrix.profiles")
Q_LOGGING_CATEGORY(lcRecordings, "ombrix.recordings")
Q_LOGGING_CATEGORY(lcSeriesFreshness, "ombrix.series_freshness")
Q_LOGGING_CATEGORY(lcSources, "ombrix.sources")
Q_LOGGING_CATEGORY(lcStartup, "ombrix.startup")
Q_LOGGING_CATEGORY(lcStremio, "ombrix.stremio")
Q_LOGGING_CATEGORY(lcSync, "ombrix.sync")
Q_LOGGING_CATEGORY(lcTelemetry, "ombrix.telemetry")
Q_LOGGING_CATEGORY(lcTheme, "ombrix.theme")
Q_LOGGING_CATEGORY(lcTmdb, "ombrix.tmdb")
Q_LOGGING_CATEGORY(lcTransfer, "ombrix.transfer")
Q_LOGGING_CATEGORY(lcUpdate, "ombrix.update")

}  // namespace ombrix

#pragma once

// The logging areas of the application's own lines (Qt categories), so that
// QT_LOGGING_RULES can silence or widen any one of them:
//   QT_LOGGING_RULES="ombrix.sources.debug=false;ombrix.sync.debug=false"
// Every line keeps its bracketed tag ("[SOURCES] ..."); the category only
// routes it. Lines of the application log (AppLogger) go to "ombrix.<tag>"
// by themselves. Debug lines are on by default, as warnings are.

#include <QLoggingCategory>

namespace ombrix {

Q_DECLARE_LOGGING_CATEGORY(lcAuth)             // ombrix.auth
Q_DECLARE_LOGGING_CATEGORY(lcCache)            // ombrix.cache: the HTTP response cache
Q_DECLARE_LOGGING_CATEGORY(lcCatalogue)        // ombrix.catalogue: local catalogue writes
Q_DECLARE_LOGGING_CATEGORY(lcCategories)       // ombrix.categories: order, hidden ones
Q_DECLARE_LOGGING_CATEGORY(lcChannels)         // ombrix.channels: channel order and state
Q_DECLARE_LOGGING_CATEGORY(lcDetails)          // ombrix.details: title pages
Q_DECLARE_LOGGING_CATEGORY(lcDownloads)        // ombrix.downloads
Q_DECLARE_LOGGING_CATEGORY(lcEpg)              // ombrix.epg: guides and catch-up
Q_DECLARE_LOGGING_CATEGORY(lcFavorites)        // ombrix.favorites
Q_DECLARE_LOGGING_CATEGORY(lcHistory)          // ombrix.history: watch history
Q_DECLARE_LOGGING_CATEGORY(lcHousekeeping)     // ombrix.housekeeping
Q_DECLARE_LOGGING_CATEGORY(lcImages)           // ombrix.images
Q_DECLARE_LOGGING_CATEGORY(lcPairing)          // ombrix.pairing
Q_DECLARE_LOGGING_CATEGORY(lcPlayer)           // ombrix.player
Q_DECLARE_LOGGING_CATEGORY(lcProfiles)         // ombrix.profiles
Q_DECLARE_LOGGING_CATEGORY(lcRecordings)       // ombrix.recordings
Q_DECLARE_LOGGING_CATEGORY(lcSeriesFreshness)  // ombrix.series_freshness
Q_DECLARE_LOGGING_CATEGORY(lcSources)          // ombrix.sources
Q_DECLARE_LOGGING_CATEGORY(lcStartup)          // ombrix.startup
Q_DECLARE_LOGGING_CATEGORY(lcStremio)          // ombrix.stremio: add-ons
Q_DECLARE_LOGGING_CATEGORY(lcSync)             // ombrix.sync: catalogue syncs
Q_DECLARE_LOGGING_CATEGORY(lcTelemetry)        // ombrix.telemetry
Q_DECLARE_LOGGING_CATEGORY(lcTheme)            // ombrix.theme: fonts, seasonal themes
Q_DECLARE_LOGGING_CATEGORY(lcTmdb)             // ombrix.tmdb
Q_DECLARE_LOGGING_CATEGORY(lcTransfer)         // ombrix.transfer: file downloads
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)           // ombrix.update

}  // namespace ombrix

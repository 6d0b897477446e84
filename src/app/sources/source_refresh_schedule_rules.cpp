/*
 * Works out when a source refreshes, edits that schedule and puts it into words. An interval
 * missing for one content type falls back to the general interval and then to a fixed default, and
 * a startup flag outranks both. The two editing functions compute all seven schedule values first
 * and hand them to `withRefreshSchedule`, which returns a changed copy and leaves the given source
 * alone. The request for storing is then read from such a copy, so the copy has to be made before
 * the request.
 */
#include "app/sources/source_refresh_schedule_rules.h"

#include <vector>

#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

// Tests presence, not value: a stored 0 wins over the fallback, so (0, 7) gives 0. With both empty
// the result is empty, which lets callers add their own default with `value_or`.
std::optional<int64_t> firstOf(std::optional<int64_t> a, std::optional<int64_t> b) {
  return a ? a : b;
}

}  // namespace

// With the live interval unset and a general one of 5, live gives 5; with neither it gives 14. A
// set startup flag gives 0 whatever the intervals say.
int64_t refreshDaysFor(const Source& s, RefreshKind kind) {
  switch (kind) {
    case RefreshKind::catalogue:
      // The whole playlist has no startup flag of its own and shares the live one;
      // `withChangedRefreshKind` writes the same flag for both kinds.
      return s.autoSyncLiveOnStartup ? 0 : s.autoSyncEveryDays.value_or(7);
    case RefreshKind::live:
      return s.autoSyncLiveOnStartup
                 ? 0
                 : firstOf(s.autoSyncLiveEveryDays, s.autoSyncEveryDays).value_or(14);
    case RefreshKind::movie:
      return s.autoSyncMovieOnStartup
                 ? 0
                 : firstOf(s.autoSyncMovieEveryDays, s.autoSyncEveryDays).value_or(3);
    case RefreshKind::series:
      return s.autoSyncSeriesOnStartup
                 ? 0
                 : firstOf(s.autoSyncSeriesEveryDays, s.autoSyncEveryDays).value_or(7);
  }
  return 7;
}

QString refreshFrequencyLabel(const AppLocalizations& l10n, int64_t days) {
  return days == 0 ? l10n.refreshOnAppStart() : l10n.refreshEveryDays(days);
}

Source withRefreshSchedule(const Source& source, std::optional<int64_t> every,
                           std::optional<int64_t> live, bool liveOnStartup,
                           std::optional<int64_t> movie, bool movieOnStartup,
                           std::optional<int64_t> series, bool seriesOnStartup) {
  // The copy is made by a round trip through JSON, so the keys written below must match those
  // `fromJson` reads.
  nlohmann::json json = nlohmann::json(source.toJson());
  const auto put = [&json](const char* key, std::optional<int64_t> value) {
    // An empty value is written as an explicit null. Skipping the key would leave the source's old
    // interval in the JSON, and it could never be cleared.
    json[key] = value ? nlohmann::json(*value) : nlohmann::json(nullptr);
  };
  put("auto_sync_every_days", every);
  put("auto_sync_live_every_days", live);
  put("auto_sync_movie_every_days", movie);
  put("auto_sync_series_every_days", series);
  json["auto_sync_live_on_startup"] = liveOnStartup;
  json["auto_sync_movie_on_startup"] = movieOnStartup;
  json["auto_sync_series_on_startup"] = seriesOnStartup;
  Source copy = Source::fromJson(json);
  // Carried over by hand, so the copy has the source's value whatever the round trip made of it.
  copy.sharesEnded = source.sharesEnded;
  return copy;
}

Source withChangedRefreshKind(const Source& s, RefreshKind kind, int64_t days) {
  const bool startup = days == 0;
  // Intervals of the other kinds are written out rather than left to fall back. With a general
  // interval of 5 and nothing else set, changing movie to 2 stores live 5, movie 2 and series 5.
  const auto interval = [&](RefreshKind own, std::optional<int64_t> current) {
    if (kind == own && !startup) return std::optional<int64_t>(days);
    return firstOf(current, s.autoSyncEveryDays);
  };
  const std::optional<int64_t> every =
      kind == RefreshKind::catalogue && !startup
          ? std::optional<int64_t>(days)
          : std::optional<int64_t>(s.autoSyncEveryDays.value_or(7));
  // A positive `days` clears the flag of the edited kind, since a flag left on would hide the new
  // interval. Flags of the other kinds stay as they were.
  const bool liveFlag = kind == RefreshKind::live || kind == RefreshKind::catalogue
                            ? startup
                            : s.autoSyncLiveOnStartup;
  const bool movieFlag = kind == RefreshKind::movie ? startup : s.autoSyncMovieOnStartup;
  const bool seriesFlag = kind == RefreshKind::series ? startup : s.autoSyncSeriesOnStartup;
  return withRefreshSchedule(s, every, interval(RefreshKind::live, s.autoSyncLiveEveryDays),
                             liveFlag, interval(RefreshKind::movie, s.autoSyncMovieEveryDays),
                             movieFlag, interval(RefreshKind::series, s.autoSyncSeriesEveryDays),
                             seriesFlag);
}

// Startup flags alone do not count as a schedule, so an edit that chooses app start still needs an
// interval beside the flag.
bool hasRefreshSchedule(const Source& s) {
  return s.autoSyncEveryDays || s.autoSyncLiveEveryDays || s.autoSyncMovieEveryDays ||
         s.autoSyncSeriesEveryDays;
}

RefreshScheduleSwitch switchRefreshSchedule(const Source& s, bool enabled) {
  RefreshScheduleSwitch out;
  const bool xtreamOn = enabled && s.isXtream();
  const std::optional<int64_t> every =
      enabled ? std::optional<int64_t>(s.autoSyncEveryDays.value_or(7)) : std::nullopt;
  // Falls back to the interval stored in the source, not to `every`, which is already filled with
  // 7. An Xtream source with nothing stored thus gets live 14, movie 3 and series 7.
  const auto typed = [&](std::optional<int64_t> own, int64_t fallback) -> std::optional<int64_t> {
    if (!xtreamOn) return std::nullopt;
    return firstOf(own, s.autoSyncEveryDays).value_or(fallback);
  };
  out.copy = withRefreshSchedule(
      s, every, typed(s.autoSyncLiveEveryDays, 14), enabled && s.autoSyncLiveOnStartup,
      typed(s.autoSyncMovieEveryDays, 3), enabled && s.autoSyncMovieOnStartup,
      typed(s.autoSyncSeriesEveryDays, 7), enabled && s.autoSyncSeriesOnStartup);
  const Source& c = out.copy;
  out.edit.enabled = enabled;
  out.edit.everyDays = enabled ? c.autoSyncEveryDays : std::nullopt;
  if (xtreamOn) {
    out.edit.liveEveryDays = c.autoSyncLiveEveryDays;
    out.edit.movieEveryDays = c.autoSyncMovieEveryDays;
    out.edit.seriesEveryDays = c.autoSyncSeriesEveryDays;
  }
  // The live flag is sent for an M3U source too, because it stands for the whole playlist there;
  // the other two flags have a meaning only for Xtream.
  out.edit.liveOnStartup = enabled && c.autoSyncLiveOnStartup;
  out.edit.movieOnStartup = xtreamOn && c.autoSyncMovieOnStartup;
  out.edit.seriesOnStartup = xtreamOn && c.autoSyncSeriesOnStartup;
  return out;
}

SourceAutoSyncEdit refreshScheduleEditOf(const Source& c) {
  SourceAutoSyncEdit edit;
  edit.enabled = true;
  edit.everyDays = c.autoSyncEveryDays.value_or(7);
  if (c.isXtream()) {
    edit.liveEveryDays = c.autoSyncLiveEveryDays;
    edit.movieEveryDays = c.autoSyncMovieEveryDays;
    edit.seriesEveryDays = c.autoSyncSeriesEveryDays;
  }
  edit.liveOnStartup = c.autoSyncLiveOnStartup;
  edit.movieOnStartup = c.isXtream() && c.autoSyncMovieOnStartup;
  edit.seriesOnStartup = c.isXtream() && c.autoSyncSeriesOnStartup;
  return edit;
}

QString sourceRefreshScheduleSummary(const AppLocalizations& l10n, const Source& s) {
  if (!hasRefreshSchedule(s)) return l10n.autoSyncDisabled();
  if (!s.isXtream()) return refreshFrequencyLabel(l10n, refreshDaysFor(s, RefreshKind::catalogue));
  // Same fallbacks and defaults as in `refreshDaysFor`, but without the flags; a changed default
  // has to be changed in both places.
  const int64_t live = firstOf(s.autoSyncLiveEveryDays, s.autoSyncEveryDays).value_or(14);
  const int64_t movie = firstOf(s.autoSyncMovieEveryDays, s.autoSyncEveryDays).value_or(3);
  const int64_t series = firstOf(s.autoSyncSeriesEveryDays, s.autoSyncEveryDays).value_or(7);
  if (!s.autoSyncLiveOnStartup && !s.autoSyncMovieOnStartup && !s.autoSyncSeriesOnStartup) {
    return l10n.refreshXtreamSummary(live, movie, series);
  }
  const auto part = [&](bool onStartup, int64_t days) {
    return onStartup ? l10n.refreshOnAppStart() : refreshFrequencyLabel(l10n, days);
  };
  return l10n.refreshXtreamScheduleSummary(part(s.autoSyncLiveOnStartup, live),
                                           part(s.autoSyncMovieOnStartup, movie),
                                           part(s.autoSyncSeriesOnStartup, series));
}

std::optional<int64_t> parseCustomRefreshDays(const QString& text) {
  bool ok = false;
  const qlonglong value = text.toLongLong(&ok);
  // `ok` is false for empty text, for "2.5" and for a number too large for the type. 0 is refused
  // as well, since it would mean app start.
  if (!ok || value < 1 || value > 365) return std::nullopt;
  return value;
}

const std::vector<int64_t>& refreshFrequencyChoices() {
  // Built on the first call and kept until the program ends, so the reference stays valid. The
  // marker must be replaced by a real number before it reaches `withChangedRefreshKind`, which
  // does not check its `days`.
  static const std::vector<int64_t> choices{0, 1, 2, 3, 7, 14, 30, kOtherRefreshFrequency};
  return choices;
}

}  // namespace ombrix

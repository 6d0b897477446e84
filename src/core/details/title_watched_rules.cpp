#include "core/details/title_watched_rules.h"

#include <algorithm>

namespace ombrix {

namespace {

bool isAddonEpisodeId(const std::string& id) { return id.starts_with("stremio:ep:"); }

int64_t seasonOf(const Channel& episode, int64_t mapSeason) {
  return episode.seasonNumber.value_or(mapSeason);
}

bool singleCompleted(const TitleWatchedInputs& in) {
  return in.progress && in.progress->isCompleted();
}

bool m3uSeriesWatched(const EpisodesBySeason& episodes,
                      const std::map<std::string, BatchProgressEntry>& batch) {
  bool any = false;
  for (const auto& [season, items] : episodes) {
    for (const Channel& e : items) {
      any = true;
      const auto it = batch.find(e.id);
      if (it == batch.end() || !it->second.isCompleted()) return false;
    }
  }
  return any;
}

}  // namespace

bool hasAddonEpisodes(const EpisodesBySeason* episodes) {
  if (!episodes) return false;
  for (const auto& [season, items] : *episodes) {
    for (const Channel& e : items) {
      if (isAddonEpisodeId(e.id)) return true;
    }
  }
  return false;
}

WatchedTitleKind watchedPressKind(const TitleWatchedInputs& in) {
  const bool series = in.title && in.title->type == "series";
  if (series && in.isXtreamSeries) return WatchedTitleKind::xtreamSeries;
  if (series && in.episodes && !in.episodes->empty()) {
    return hasAddonEpisodes(in.episodes) ? WatchedTitleKind::addonSeries
                                         : WatchedTitleKind::m3uSeries;
  }
  return WatchedTitleKind::single;
}

bool titleShownWatched(const TitleWatchedInputs& in) {
  const bool series = in.title && in.title->type == "series";
  if (series && hasAddonEpisodes(in.episodes)) {
    if (!in.watchedKeys) return false;
    for (const auto& [season, items] : *in.episodes) {
      for (const Channel& e : items) {
        if (!isAddonEpisodeId(e.id)) continue;
        const std::string key = watchedEpisodeKey(seasonOf(e, 1), e.episodeNumber.value_or(1));
        if (!in.watchedKeys->contains(key)) return false;
      }
    }
    return true;
  }
  if (!series) return singleCompleted(in);
  if (in.isXtreamSeries) {
    if (!in.seasons || !in.watchedKeys) return singleCompleted(in);
    bool any = false;
    for (const EpisodeSeason& s : *in.seasons) {
      for (const EpisodeDetail& e : s.episodes) {
        any = true;
        if (!in.watchedKeys->contains(watchedEpisodeKey(e.seasonNumber, e.episodeNumber))) {
          return false;
        }
      }
    }
    return any;
  }
  if (!in.episodes || in.episodes->empty()) return singleCompleted(in);
  static const std::map<std::string, BatchProgressEntry> kNoBatch;
  return m3uSeriesWatched(*in.episodes, in.batch ? *in.batch : kNoBatch);
}

std::vector<std::string> itemEpisodeIds(const EpisodesBySeason& episodes) {
  std::vector<std::string> ids;
  for (const auto& [season, items] : episodes) {
    for (const Channel& e : items) ids.push_back(e.id);
  }
  return ids;
}

nlohmann::json watchedBatchItem(const std::string& episodeId, int64_t season, int64_t episode) {
  return nlohmann::json{{"episode_id", episodeId}, {"season", season}, {"episode_num", episode}};
}

std::vector<nlohmann::json> missingXtreamEpisodes(const std::vector<EpisodeSeason>& seasons,
                                                  const std::set<std::string>& watched) {
  std::vector<nlohmann::json> items;
  for (const EpisodeSeason& s : seasons) {
    for (const EpisodeDetail& e : s.episodes) {
      if (watched.contains(watchedEpisodeKey(e.seasonNumber, e.episodeNumber))) continue;
      items.push_back(watchedBatchItem(e.id, e.seasonNumber, e.episodeNumber));
    }
  }
  return items;
}

std::vector<nlohmann::json> addonSeriesBatch(const EpisodesBySeason& episodes) {
  std::vector<nlohmann::json> items;
  for (const auto& [season, list] : episodes) {
    for (const Channel& e : list) {
      items.push_back(
          watchedBatchItem(e.id, e.seasonNumber.value_or(1), e.episodeNumber.value_or(1)));
    }
  }
  return items;
}

std::vector<nlohmann::json> earlierUnwatchedXtreamEpisodes(
    const std::vector<EpisodeSeason>& seasons, int64_t season, int64_t episode,
    const std::set<std::string>& watched) {
  std::vector<nlohmann::json> items;
  for (const EpisodeSeason& s : seasons) {
    for (const EpisodeDetail& e : s.episodes) {
      const bool earlier =
          s.seasonNumber < season || (s.seasonNumber == season && e.episodeNumber < episode);
      if (!earlier || watched.contains(watchedEpisodeKey(e.seasonNumber, e.episodeNumber))) {
        continue;
      }
      items.push_back(watchedBatchItem(e.id, e.seasonNumber, e.episodeNumber));
    }
  }
  return items;
}

std::vector<SeriesEpisodeRef> itemEpisodeReferences(const std::vector<Channel>& episodes) {
  std::vector<SeriesEpisodeRef> refs;
  refs.reserve(episodes.size());
  for (const Channel& e : episodes) {
    refs.push_back(SeriesEpisodeRef{.episodeId = e.id,
                                    .season = e.seasonNumber.value_or(1),
                                    .episode = e.episodeNumber.value_or(0)});
  }
  return refs;
}

}  // namespace ombrix

/*
 * Builds playback requests for series episodes from typed seasons, from channels grouped by
 * season, or from a finished catalog and a key. The first and the last return a request that
 * carries the catalog and a chain of the episodes after it. Chains are built from the end, so each
 * request is complete before it is shared. A previous episode is attached as a request without
 * neighbours of its own, so the links never form a ring.
 */
#include "core/player/episode_playback_navigation.h"

#include <algorithm>

#include "base/errors/argument_error.h"

namespace ombrix {

namespace {

constexpr std::string_view kAddonEpisodePrefix = "stremio:ep:";

// The value, or null when there is none.
template <typename T>
void setOptional(PlaybackRequest& request, std::string_view key, const std::optional<T>& value) {
  if (value) {
    request.set(key, *value);
  } else {
    request.setNull(key);
  }
}

}  // namespace

PlaybackRequest buildXtreamEpisodeExtra(const std::vector<EpisodeSeason>& seasons,
                                        size_t seasonIndex, size_t episodeIndex,
                                        const std::string& seriesItemId) {
  std::vector<const EpisodeDetail*> flat;
  for (const auto& season : seasons) {
    for (const auto& episode : season.episodes) flat.push_back(&episode);
  }
  const int64_t count = static_cast<int64_t>(flat.size());
  // Throws std::out_of_range for a bad index before any request is built. The id then gives the
  // place in the flat list: with seasons of 3 and 4 episodes, season index 1 and episode index 2
  // lead to place 5.
  const std::string& chosenId = seasons.at(seasonIndex).episodes.at(episodeIndex).id;
  size_t target = 0;
  for (size_t i = 0; i < flat.size(); ++i) {
    if (flat[i]->id == chosenId) {
      target = i;
      break;
    }
  }

  // The request of an episode, plain or as a catalog entry (which adds
  // "coverUrl", "episode", "key", "plot" and "season"). Keys are set in
  // ascending order, so each one appends.
  constexpr size_t kEpisodeKeys = 8;
  // The room only sizes the reservation: eight plain keys, five more for a catalog entry, two for
  // the neighbours of a chain node and four for the final request.
  const auto episodeRequest = [&](const EpisodeDetail& episode, bool catalogEntry, size_t room) {
    PlaybackRequest request;
    request.reserve(room);
    request.set("channelId", episode.sourceItemId.value_or(seriesItemId));
    if (catalogEntry) {
      setOptional(request, "coverUrl", episode.movieImage);
      request.set("episode", episode.episodeNumber);
    }
    request.set("episodeId", episode.id);
    request.set("episodeNumber", episode.episodeNumber);
    request.set("episodeSeason", episode.seasonNumber);
    // An unknown duration is left out, whereas a catalog entry carries a missing cover or plot as
    // null.
    if (episode.durationSeconds) request.set("expectedDurationSeconds", *episode.durationSeconds);
    if (catalogEntry) {
      request.set("key", episode.id);
      setOptional(request, "plot", episode.plot);
      request.set("season", episode.seasonNumber);
    }
    request.set("seriesTotalEpisodeCount", count);
    request.set("streamUrl", episode.streamUrl);
    request.set("title", episode.title);
    return request;
  };
  const auto plain = [&](const EpisodeDetail& episode, size_t room) {
    return episodeRequest(episode, false, room);
  };

  auto catalog = std::make_shared<EpisodeCatalog>();
  catalog->reserve(flat.size());
  std::vector<std::string> episodeKeys;
  episodeKeys.reserve(flat.size());
  for (const EpisodeDetail* episode : flat) {
    catalog->push_back(episodeRequest(*episode, true, kEpisodeKeys + 5));
    // Season 2, episode 5 gives "2:5"; the keys stand in the same order as the catalog entries.
    episodeKeys.push_back(std::to_string(episode->seasonNumber) + ":" +
                          std::to_string(episode->episodeNumber));
  }

  // "previousEpisode" is the plain request of the episode before.
  const auto previous = [&](size_t i) {
    // Needs an index above 0. The chain loop starts past the target, and the final request tests
    // for it.
    return std::make_shared<const PlaybackRequest>(plain(*flat[i - 1], kEpisodeKeys));
  };
  // The chain after the chosen episode, linked from the last episode back so
  // every node shares the tail after it. Episodes before the chosen one are
  // never reachable from it and are not built.
  PlaybackRequestLink next;
  // With five episodes and target 2 this builds 4 and then 3, leaving the link at 3. When the last
  // episode is chosen it builds none and the link stays null.
  for (size_t i = flat.size(); i-- > target + 1;) {
    auto node = std::make_shared<PlaybackRequest>(plain(*flat[i], kEpisodeKeys + 2));
    node->setPreviousEpisode(previous(i));
    if (next) node->setNextEpisode(std::move(next));
    next = std::move(node);
  }

  PlaybackRequest result = plain(*flat[target], kEpisodeKeys + 4);
  if (target > 0) result.setPreviousEpisode(previous(target));
  if (next) result.setNextEpisode(std::move(next));
  result.setEpisodeCatalog(std::move(catalog));
  result.set("seriesEpisodeKeys", std::move(episodeKeys));
  return result;
}

EpisodeCatalog buildChannelEpisodeCatalog(const std::map<int64_t, std::vector<Channel>>& seasons,
                                          std::string_view languageCode,
                                          const std::string& seriesItemId) {
  // Counted before the entries are built, because each add-on entry carries the total over all
  // seasons.
  int64_t total = 0;
  for (const auto& [season, items] : seasons) total += static_cast<int64_t>(items.size());
  EpisodeCatalog catalog;
  catalog.reserve(static_cast<size_t>(total));
  for (const auto& [seasonKey, items] : seasons) {  // std::map: seasons ascending
    for (size_t i = 0; i < items.size(); ++i) {
      const Channel& item = items[i];
      const bool addonEpisode = item.id.starts_with(kAddonEpisodePrefix);
      PlaybackRequest entry;
      entry.reserve(addonEpisode ? 13 : 9);
      entry.set("key", item.id);
      entry.set("season", item.seasonNumber.value_or(seasonKey));
      // Without a number of its own an episode takes its place in the season, counted from 1 and
      // starting again with each season.
      entry.set("episode", item.episodeNumber.value_or(static_cast<int64_t>(i) + 1));
      entry.set("title", item.localizedTitle(languageCode));
      entry.set("streamUrl", item.streamUrl);
      // An add-on episode plays under the series id and keeps its own id in "episodeId"; any other
      // episode is a channel in its own right.
      entry.set("channelId", addonEpisode ? seriesItemId : item.id);
      entry.set("trackPreferenceScope", seriesItemId);
      std::optional<std::string> cover = item.coverUrl;
      if (!cover) cover = item.localizedBackdropImage(languageCode);
      if (!cover) cover = item.logoUrl;
      setOptional(entry, "coverUrl", cover);
      setOptional(entry, "plot", item.localizedDescription(languageCode));
      if (addonEpisode) {
        entry.set("episodeId", item.id);
        // Missing numbers are null here, while "season" and "episode" above hold the fallback
        // values.
        setOptional(entry, "episodeSeason", item.seasonNumber);
        setOptional(entry, "episodeNumber", item.episodeNumber);
        entry.set("seriesTotalEpisodeCount", total);
      }
      catalog.push_back(std::move(entry));
    }
  }
  return catalog;
}

PlaybackRequest episodeExtraFromCatalog(const EpisodeCatalogRef& catalog, const std::string& key) {
  // A missing catalog is reported like an unknown key, so callers have one failure to handle.
  if (!catalog) throw ArgumentError("key", "Unknown episode");
  const EpisodeCatalog& entries = *catalog;
  size_t found = entries.size();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].text("key") == key) {
      found = i;
      break;
    }
  }
  if (found == entries.size()) throw ArgumentError("key", "Unknown episode");

  PlaybackRequestLink next;
  PlaybackRequestLink foundNode;
  // Includes the found entry itself: with four entries and the key at 1 it builds 3, 2 and 1, and
  // the last node built is the one returned.
  for (size_t i = entries.size(); i-- > found;) {
    auto node = std::make_shared<PlaybackRequest>(entries[i]);
    // Entries are immutable and carry no neighbour keys: the previous one is
    // shared in place, kept alive with the catalog.
    if (i > 0) node->setPreviousEpisode(PlaybackRequestLink(catalog, &entries[i - 1]));
    if (next) node->setNextEpisode(next);
    next = node;
    if (i == found) foundNode = node;
  }
  next.reset();
  // Links point to const requests, so the catalog is added to a copy of the found node.
  PlaybackRequest result = *foundNode;
  result.setEpisodeCatalog(catalog);
  return result;
}

}  // namespace ombrix

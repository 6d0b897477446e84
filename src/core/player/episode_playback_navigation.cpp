#include "core/player/episode_playback_navigation.h"

#include <algorithm>

#include "core/argument_error.h"

namespace ombrix {

namespace {

constexpr std::string_view kAddonEpisodePrefix = "stremio:ep:";

std::any optionalText(const std::optional<std::string>& value) {
  return value ? std::any(*value) : std::any();
}

std::any optionalInteger(const std::optional<int64_t>& value) {
  return value ? std::any(*value) : std::any();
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
  const std::string& chosenId = seasons.at(seasonIndex).episodes.at(episodeIndex).id;
  size_t target = 0;
  for (size_t i = 0; i < flat.size(); ++i) {
    if (flat[i]->id == chosenId) {
      target = i;
      break;
    }
  }

  // The unlinked request of every episode, shared as the next one's
  // "previousEpisode", and the catalog entries built from them.
  std::vector<PlaybackRequestLink> unlinked;
  unlinked.reserve(flat.size());
  auto catalog = std::make_shared<EpisodeCatalog>();
  catalog->reserve(flat.size());
  std::vector<std::string> episodeKeys;
  episodeKeys.reserve(flat.size());
  for (const EpisodeDetail* episode : flat) {
    PlaybackRequest request;
    request.set("streamUrl", episode->streamUrl);
    request.set("title", episode->title);
    request.set("channelId", episode->sourceItemId.value_or(seriesItemId));
    request.set("episodeId", episode->id);
    request.set("episodeSeason", episode->seasonNumber);
    request.set("episodeNumber", episode->episodeNumber);
    request.set("seriesTotalEpisodeCount", count);
    if (episode->durationSeconds) request.set("expectedDurationSeconds", *episode->durationSeconds);

    PlaybackRequest entry = request;
    entry.set("key", episode->id);
    entry.set("season", episode->seasonNumber);
    entry.set("episode", episode->episodeNumber);
    entry.set("coverUrl", optionalText(episode->movieImage));
    entry.set("plot", optionalText(episode->plot));
    catalog->push_back(std::move(entry));

    episodeKeys.push_back(std::to_string(episode->seasonNumber) + ":" +
                          std::to_string(episode->episodeNumber));
    unlinked.push_back(std::make_shared<const PlaybackRequest>(std::move(request)));
  }

  // Linked from the last episode back, so every node shares the tail after it.
  PlaybackRequestLink next;
  PlaybackRequestLink targetNode;
  for (size_t i = flat.size(); i-- > 0;) {
    auto node = std::make_shared<PlaybackRequest>(*unlinked[i]);
    if (i > 0) node->setPreviousEpisode(unlinked[i - 1]);
    if (next) node->setNextEpisode(next);
    next = node;
    if (i == target) targetNode = node;
  }
  next.reset();
  unlinked.clear();

  PlaybackRequest result = targetNode ? *targetNode : PlaybackRequest();
  result.setEpisodeCatalog(std::move(catalog));
  result.set("seriesEpisodeKeys", std::move(episodeKeys));
  return result;
}

EpisodeCatalog buildChannelEpisodeCatalog(const std::map<int64_t, std::vector<Channel>>& seasons,
                                          std::string_view languageCode,
                                          const std::string& seriesItemId) {
  int64_t total = 0;
  for (const auto& [season, items] : seasons) total += static_cast<int64_t>(items.size());
  EpisodeCatalog catalog;
  catalog.reserve(static_cast<size_t>(total));
  for (const auto& [seasonKey, items] : seasons) {  // std::map: seasons ascending
    for (size_t i = 0; i < items.size(); ++i) {
      const Channel& item = items[i];
      const bool addonEpisode = item.id.starts_with(kAddonEpisodePrefix);
      PlaybackRequest entry;
      entry.set("key", item.id);
      entry.set("season", item.seasonNumber.value_or(seasonKey));
      entry.set("episode", item.episodeNumber.value_or(static_cast<int64_t>(i) + 1));
      entry.set("title", item.localizedTitle(languageCode));
      entry.set("streamUrl", item.streamUrl);
      entry.set("channelId", addonEpisode ? seriesItemId : item.id);
      entry.set("trackPreferenceScope", seriesItemId);
      std::optional<std::string> cover = item.coverUrl;
      if (!cover) cover = item.localizedBackdropImage(languageCode);
      if (!cover) cover = item.logoUrl;
      entry.set("coverUrl", optionalText(cover));
      entry.set("plot", optionalText(item.localizedDescription(languageCode)));
      if (addonEpisode) {
        entry.set("episodeId", item.id);
        entry.set("episodeSeason", optionalInteger(item.seasonNumber));
        entry.set("episodeNumber", optionalInteger(item.episodeNumber));
        entry.set("seriesTotalEpisodeCount", total);
      }
      catalog.push_back(std::move(entry));
    }
  }
  return catalog;
}

PlaybackRequest episodeExtraFromCatalog(const EpisodeCatalogRef& catalog, const std::string& key) {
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
  PlaybackRequest result = *foundNode;
  result.setEpisodeCatalog(catalog);
  return result;
}

}  // namespace ombrix

#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/details/detail_playback.h"
#include "models/batch_progress_entry.h"
#include "models/channel.h"
#include "models/channel_progress.h"
#include "models/episode_season.h"

namespace ombrix {

// The width of one episode card of a strip plus the gap after it, and the
// height of one TV episode row plus the gap below it.
inline constexpr double kEpisodeStripStep = 340;
inline constexpr double kTvEpisodeRowStep = 152;

// One episode card as the title page's episode lists draw it.
struct EpisodeCardRow {
  std::string id;
  std::string streamUrl;
  // "S01 · E02"; an item without an episode number reads "E00".
  std::string label;
  std::string title;
  std::optional<std::string> plot;
  std::optional<std::string> duration;
  std::optional<double> rating;
  std::optional<std::string> airDate;
  std::optional<std::string> image;
  // Tried when `image` fails (Xtream episodes: the series artwork).
  std::optional<std::string> secondImage;
  // Drawn as watched: dimmed, a full bar, never masked.
  bool watched = false;
  bool inProgress = false;
  double progressFraction = 0;
  // The mark the actions menu and the watched toggle act on.
  bool watchedMark = false;
  bool showWatchedButton = false;
  // The season and number the menu and the question name (an item without
  // a number: its position from 1).
  int64_t season = 0;
  int64_t episodeNumber = 0;
  // Sent with the play when the episode has a resume position.
  std::optional<int64_t> resumeSeconds;
};

// "S", the season and " · E", the episode, each padded to two digits.
std::string episodeCardLabel(int64_t season, int64_t episode);

// The duration without a trailing run of white space and "00s".
std::string episodeCardDuration(std::string_view duration);

// The decoding width of episode images at a device pixel ratio: 332 per
// pixel, rounded half away from zero, within 332 … 1024.
int episodeImageCacheWidth(double devicePixelRatio);

// An item series' progress entry is a resume position: not marked by hand,
// more than 10 s played and below 90 % of a known duration.
bool batchEntryInProgress(const BatchProgressEntry& entry);

// An episode's still: its own image when it has a non-empty one, else
// `fallback` (which may be none).
std::optional<std::string> xtreamEpisodeThumb(const EpisodeDetail& episode,
                                              const std::optional<std::string>& fallback);

// What an Xtream season's cards are made of.
struct XtreamEpisodeInputs {
  const std::set<std::string>* watchedKeys = nullptr;
  const std::optional<ChannelProgress>* seriesProgress = nullptr;
  std::optional<std::string> fallbackImage;
};

// The cards of an Xtream season: the resume pointer's episode in progress
// (never drawn watched), else watched by its key or by a completed pointer.
std::vector<EpisodeCardRow> xtreamEpisodeRows(const EpisodeSeason& season,
                                              const XtreamEpisodeInputs& inputs);

// The season an Xtream list opens on: that of the resume pointer, else that
// of the first unwatched episode; none when neither names a listed season.
std::optional<size_t> xtreamInitialSeasonIndex(const std::vector<EpisodeSeason>& seasons,
                                               const std::set<std::string>& watchedKeys,
                                               const std::optional<ChannelProgress>& progress);

// The card a list scrolls to: the first in progress, else the first not
// drawn watched, else the first.
size_t episodeTargetIndex(const std::vector<EpisodeCardRow>& rows);

// What an item season's cards are made of.
struct ItemEpisodeInputs {
  int64_t shownSeason = 1;
  const std::map<std::string, BatchProgressEntry>* progress = nullptr;
  // An add-on series' watched keys (none for a playlist series).
  const std::set<std::string>* watchedKeys = nullptr;
  std::optional<std::string> fallbackImage;
  std::string languageCode = "en";
  // The TV panel's rows: an item without numbers is labelled by its place
  // in the season and the season shown; a phone card reads S01 and E00.
  bool tv = false;
};

// The cards of a season of episode items (playlist rows or add-on
// episodes), from their progress entries.
std::vector<EpisodeCardRow> itemEpisodeRows(const std::vector<Channel>& episodes,
                                            const ItemEpisodeInputs& inputs);

// A series' episodes whose id starts "stremio:ep:" come from an add-on.
bool isAddonEpisodeId(std::string_view id);

// The season an item list shows: the chosen one when the map holds it,
// else the lowest.
int64_t itemSeasonShown(const EpisodesBySeason& episodes, std::optional<int64_t> chosen);

// The strip's offset of card `index`, within 0 … `maxExtent`.
double episodeStripOffset(size_t index, double maxExtent);
// The TV list's offset that puts the row before `index` at the top.
double tvEpisodePanelOffset(size_t index, double maxExtent);
// An arrow step of the strip from `offset`; none when it would not move.
std::optional<double> episodeStripArrowStep(double offset, bool forward, double minExtent,
                                            double maxExtent);

}  // namespace ombrix

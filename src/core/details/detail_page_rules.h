#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/details/detail_playback.h"
#include "models/batch_progress_entry.h"
#include "models/channel.h"
#include "models/channel_progress.h"
#include "models/content_rating.h"
#include "models/episode_season.h"
#include "models/quality_variant.h"

namespace ombrix {

// The title page's rules of what it shows: the detail record laid over the
// title, the genres, the facts row, the layout family and its sizes, and the
// label and launch of each play control. Pure.

// A copy of `channel` whose titles, artwork, overviews, release date,
// rating, year, certification and runtime take the record's value where the
// record holds a usable one (a non-empty text; a number for "rating", "year"
// and "runtime", anything else reads as absent).
Channel overlayDetailOnto(const Channel& channel, const nlohmann::json& record);

// The genre names of a record: "genres_fr"/"genres_es"/"genres_tr" for those
// languages when non-empty, else "genres"; only text elements count.
std::vector<std::string> genresFromDetail(const nlohmann::json& record,
                                          std::string_view languageCode);

// "1h 02min" (seconds dropped), "2min 05s", "42s".
std::string formatResumeTime(int64_t seconds);
// The sticky title row's position: "1:02:05", "1:05".
std::string formatStickyPosition(int64_t seconds);
// "S01E05", then " " and the resume time when given.
std::string detailEpisodeLabel(int64_t season, int64_t episode,
                               std::optional<int64_t> resumeSeconds = std::nullopt);

// The logo stands for the title unless the text scale enlarges 30 beyond 39.
bool detailUsesLogo(double textScale);

enum class DetailLayoutFamily { phone, tablet, tv };

// The sizes the page lays out with.
struct DetailLayout {
  DetailLayoutFamily family = DetailLayoutFamily::tablet;
  double heroHeight = 0;
  double collapseOffset = 0;  // hero height − 56, at least 0
  double controlSize = 48;    // 40 below 360 wide off TV
  double controlGap = 8;      // 6 below 360 wide off TV
  double logoHeight = 92;
  double logoMaxWidth = 0;
  bool backdropScales = false;  // the phone's scroll-linked scale
};
DetailLayout detailLayout(double width, double height, bool tv, bool reducedMotion);

// The phone backdrop's scale at a scroll offset: 1 + 0.04 × t, t the offset
// over the collapse offset clamped to 0…1.
double detailBackdropScale(double scrollOffset, double collapseOffset);

// The facts row: year, runtime, certification, each optional.
struct DetailFacts {
  std::optional<std::string> year;
  std::optional<std::string> runtime;
  std::optional<std::string> certification;
};
DetailFacts detailFacts(const Channel& channel);

// The ratings of the row: the ratings cell's list when it has a value, else
// the record's "ratings"; when empty and the title has a TMDB rating, one
// TMDB audience rating on a scale of 10.
std::vector<ContentRating> detailRatings(const nlohmann::json* ratingsCell,
                                         const nlohmann::json* record, const Channel& channel);

// What the plain play control shows and sends.
struct PlayResumeChoice {
  enum class Label { play, watchAgain, resume };
  Label label = Label::play;
  std::optional<int64_t> resumeSeconds;  // set when it resumes
};
// Resumes beyond 10 s and before the end of a known duration (no 90 % rule).
PlayResumeChoice playResumeChoice(const std::optional<ChannelProgress>& progress);

// Where an Xtream episode sits in its seasons.
struct EpisodePosition {
  size_t seasonIndex = 0;
  size_t episodeIndex = 0;
};

// The first unwatched episode of an Xtream series, over all seasons in
// order: watched when its "season:episode" key is in `watchedKeys` or the
// series progress completed it. None when every episode is watched.
std::optional<EpisodePosition> firstUnwatchedXtreamEpisode(
    const std::vector<EpisodeSeason>& seasons, const std::set<std::string>& watchedKeys,
    const std::optional<ChannelProgress>& seriesProgress);

// The episode the Xtream series play control plays.
struct SeriesPlayChoice {
  std::optional<EpisodePosition> position;  // none: not found in the seasons
  std::string streamUrl;
  std::string title;
  std::string episodeId;
  int64_t season = 0;
  int64_t episodeNumber = 0;
  bool resuming = false;
  int64_t resumeSeconds = 0;
  bool allWatched = false;
  bool missingEpisode = false;

  std::string label() const;
  bool enabled() const { return !streamUrl.empty() || missingEpisode; }
};
// Resume pointer, else first unwatched, else the first episode. The default
// is the first episode of the first season that has one; none when no
// season holds an episode (the page then plays the version directly).
std::optional<SeriesPlayChoice> seriesPlayChoice(const std::vector<EpisodeSeason>& seasons,
                                                 const std::optional<ChannelProgress>& progress,
                                                 const std::set<std::string>& watchedKeys);
// The request of the choice: the full episode request at its position, else
// the minimal map; "resumeSeconds" when it resumes past 5 s.
PlaybackRequest seriesPlayRequest(const SeriesPlayChoice& choice,
                                  const std::vector<EpisodeSeason>& seasons,
                                  const std::string& episodesChannelId);

// The versions a missing episode is looked for in, best first: ranked by
// quality, the preferred family before the others (ties in no defined
// order), the version `episodesChannelId` left out.
std::vector<std::string> crossVersionSearchOrder(const std::vector<QualityVariant>& variants,
                                                 const std::vector<std::string>& categoryNames,
                                                 const std::optional<std::string>& preferred,
                                                 const std::string& episodesChannelId);
// The first of `versions` (channel id and seasons, in search order) holding
// season `season`, episode `episode`: its request with that version's id.
std::optional<PlaybackRequest> episodeAcrossVersions(
    const std::vector<std::pair<std::string, std::vector<EpisodeSeason>>>& versions, int64_t season,
    int64_t episode);

// The episode a series held as items plays.
struct M3uSeriesPlayChoice {
  Channel episode;
  int64_t season = 1;
  int64_t episodeNumber = 1;
  std::optional<int64_t> resumeSeconds;

  std::string label() const { return detailEpisodeLabel(season, episodeNumber, resumeSeconds); }
  bool enabled() const {
    return !episode.streamUrl.empty() || episode.id.starts_with("stremio:ep:");
  }
};
// The first episode with a resume position not marked by hand, else the
// first unwatched, else the first; none without episodes.
std::optional<M3uSeriesPlayChoice> m3uSeriesPlayChoice(
    const EpisodesBySeason& episodes, const std::map<std::string, BatchProgressEntry>& progress);

}  // namespace ombrix

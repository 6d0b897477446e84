#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ombrix::tools {

enum class PanelKind { live, movie, series };

// The seed and sizes a panel's catalogue is generated from.
struct PanelSizes {
  uint64_t seed = 1;
  uint64_t liveCount = 0;
  uint64_t movieCount = 0;
  uint64_t seriesCount = 0;
  uint64_t categoryCount = 1;
};
// The demo panel's, which the run command starts ("xtream-panel --demo").
inline constexpr PanelSizes kDemoPanelSizes{7, 120, 200, 40, 8};

struct PanelCategory {
  std::string id;
  std::string name;
};

struct PanelLiveStream {
  uint64_t index = 0;
  int64_t id = 0;
  std::string name;
  std::string epgChannelId;
  PanelCategory category;
  int archiveDays = 0;  // 0: no archive
  // One of the three copies of the quality channel: 0 "FHD", 1 "HD", 2 "SD";
  // -1 for every other channel.
  int qualityCopy = -1;
};

struct PanelMovie {
  uint64_t index = 0;
  int64_t id = 0;
  std::string name;
  PanelCategory category;
  std::string extension;  // "mp4" or "mkv"
  std::string rating;     // as the panel writes it ("7.3"), TMDB's rating of it
};

struct PanelSeries {
  uint64_t index = 0;
  int64_t id = 0;
  std::string name;
  std::string rating;  // as the panel writes it ("7.3"), TMDB's rating of it
  PanelCategory category;
};

struct PanelEpisode {
  int64_t id = 0;  // unique across every series
  uint64_t seriesIndex = 0;
  int season = 0;
  int number = 0;
  std::string title;
  std::string extension;
};

struct PanelProgramme {
  int64_t start = 0;  // unix seconds, half-hour aligned
  int64_t stop = 0;
  std::string id;
  std::string title;
  std::string description;
};

// The one source of the stand-in panel's catalogue: every answer (player API,
// "get.php", series info, guide, archive listings, stream paths) reads its
// items from here, so ids, names and guide ids agree everywhere. Items are
// computed from the seed and their index alone: lists of any size cost no
// memory. The guide is a fixed schedule over absolute time (each hour holds
// one 60-minute or two 30-minute programmes), so any window of it agrees with
// any other.
class PanelCatalogue {
 public:
  static constexpr int kSeasons = 2;
  static constexpr int kEpisodesPerSeason = 3;
  static constexpr int64_t kGuideAheadSeconds = int64_t{72} * 3600;

  PanelCatalogue(uint64_t seed, uint64_t liveCount, uint64_t movieCount, uint64_t seriesCount,
                 uint64_t categoryCount);

  // The three copies of one channel ("FHD", "HD", "SD") after the other
  // live channels, each playing its own quality feed.
  static constexpr int kQualityCopies = 3;
  void addQualityCopies() { qualityCopies_ = true; }

  // A generic bouquet after those: a category whose name tells no topic,
  // holding divider rows ("===== SPORTS =====") and channels the station
  // and topic tables know by name (the live home's named channels).
  void addGenericBouquet() { genericBouquet_ = true; }
  uint64_t genericBouquetSize() const;

  uint64_t liveCount() const {
    return liveCount_ + (qualityCopies_ ? kQualityCopies : 0) + genericBouquetSize();
  }
  uint64_t movieCount() const { return movieCount_; }
  uint64_t seriesCount() const { return seriesCount_; }
  uint64_t episodeCount() const { return seriesCount_ * kSeasons * kEpisodesPerSeason; }

  std::vector<PanelCategory> categories(PanelKind kind) const;
  PanelLiveStream live(uint64_t index) const;
  PanelMovie movie(uint64_t index) const;
  PanelSeries series(uint64_t index) const;
  std::vector<PanelEpisode> episodes(uint64_t seriesIndex) const;
  // The n-th episode over every series, in series order.
  PanelEpisode episode(uint64_t n) const;

  // Lookups by the ids the lists announce.
  std::optional<PanelLiveStream> liveById(int64_t id) const;
  std::optional<PanelMovie> movieById(int64_t id) const;
  std::optional<PanelSeries> seriesById(int64_t id) const;
  std::optional<PanelEpisode> episodeById(int64_t id) const;

  // The archive window of a channel at `now`: [now - days, now]; none without one.
  std::optional<int64_t> archiveStart(const PanelLiveStream& channel, int64_t now) const;
  // Where a channel's guide starts (the hour holding its archive start, or the
  // current hour) and ends (the hour boundary 72 h ahead or later).
  int64_t guideStart(const PanelLiveStream& channel, int64_t now) const;
  static int64_t guideEnd(int64_t now);
  // The programmes overlapping [from, to), in order, without gap or overlap.
  std::vector<PanelProgramme> programmes(const PanelLiveStream& channel, int64_t from,
                                         int64_t to) const;
  // The channel's whole guide at `now`.
  std::vector<PanelProgramme> guide(const PanelLiveStream& channel, int64_t now) const {
    return programmes(channel, guideStart(channel, now), guideEnd(now));
  }

 private:
  PanelCategory category(PanelKind kind, uint64_t itemIndex) const;
  PanelCategory bouquetCategory() const;
  std::string title(uint64_t index) const;

  uint64_t seed_;
  uint64_t liveCount_, movieCount_, seriesCount_, categoryCount_;
  bool qualityCopies_ = false;
  bool genericBouquet_ = false;
};

}  // namespace ombrix::tools

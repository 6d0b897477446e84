/*
 * Computes a made-up catalogue of channels, films, series, episodes and guide programmes from a
 * seed, storing only the sizes and two switches. An item is a pure function of its index, and its
 * id is that index plus a base for its kind, so the lookups by id subtract the base, check the
 * range and build the item again. Names and schedules come from a hash of seed and position, so
 * equal arguments give equal answers in any call order. The switches append channels after the
 * plain ones and should be set before ids are handed out.
 */
#include "panel_catalogue.h"

#include <algorithm>
#include <cstdio>

namespace ombrix::tools {

namespace {

// The splitmix64 step: neighbouring inputs give unrelated outputs, relying on unsigned
// wrap-around. Any change here renames the items and reshuffles the guide.
uint64_t mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Exactly 16 entries, as `title` picks with % 16; kShows is bound to the same number by
// `programmes`.
const char* kWords[] = {"Nova",  "Atlas", "Echo",  "Orbit", "Pulse", "Drift", "Ember", "Vista",
                        "Lumen", "Delta", "Prism", "Sable", "Tidal", "Zenit", "Quill", "Rover"};

const char* kShows[] = {"Morning Desk", "World Report", "Kitchen Stories", "Match Day",
                        "Night Cinema", "Wild Coasts",  "The Quiz Hour",   "City Lights",
                        "Science Now",  "Late Talk",    "Road Trips",      "Market Watch",
                        "Garden Hour",  "Music Box",    "History Files",   "Weather Today"};

// The generic bouquet's rows, in panel order.
const char* kBouquetRows[] = {"===== SPORTS =====",
                              "Eurosport 1 HD",
                              "beIN Sports 2",
                              "===== INFO =====",
                              "CNN International",
                              "BBC News",
                              "TF1 HD",
                              "France 2",
                              "M6",
                              "BBC One",
                              "Cartoon Network",
                              "MTV Hits"};
constexpr uint64_t kBouquetRowCount = sizeof kBouquetRows / sizeof kBouquetRows[0];

// Live and series ids both start at 1, so an id means something only together with its kind.
constexpr int64_t kLiveIdBase = 1;
constexpr int64_t kMovieIdBase = 1000001;
constexpr int64_t kSeriesIdBase = 1;
constexpr int64_t kEpisodeIdBase = 2000001;
constexpr int kArchiveDays = 3;

// Rounds towards minus infinity where plain division rounds towards zero: floorDiv(-1, 3600) is
// -1, not 0. guideEnd depends on this for its negated argument.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// A rating from 4.0 to 8.9 with one decimal, as panels copy TMDB's: one
// per name, so two copies of a title carry the same.
std::string ratingText(const std::string& name) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (const unsigned char c : name) h = (h ^ c) * 1099511628211ull;
  // (h >> 17) % 50 is 0 to 49, so tenths runs from 40 to 89; 73 is written "7.3".
  const uint64_t tenths = 40 + (h >> 17) % 50;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

}  // namespace

PanelCatalogue::PanelCatalogue(uint64_t seed, uint64_t liveCount, uint64_t movieCount,
                               uint64_t seriesCount, uint64_t categoryCount)
    : seed_(seed),
      liveCount_(liveCount),
      movieCount_(movieCount),
      seriesCount_(seriesCount),
      categoryCount_(categoryCount) {}

std::string PanelCatalogue::title(uint64_t index) const {
  // Bits 0 to 3 and 8 to 11 choose the two words. That makes 256 pairs at most, so titles repeat
  // in longer lists and one word can come twice.
  const uint64_t h = mix(seed_ * 1000003 + index);
  return std::string(kWords[h % 16]) + " " + kWords[(h >> 8) % 16];
}

uint64_t PanelCatalogue::genericBouquetSize() const {
  return genericBouquet_ ? kBouquetRowCount : 0;
}

std::vector<PanelCategory> PanelCatalogue::categories(PanelKind kind) const {
  std::vector<PanelCategory> out;
  for (uint64_t i = 0; i < categoryCount_; ++i) out.push_back(category(kind, i));
  if (kind == PanelKind::live && genericBouquet_) out.push_back(bouquetCategory());
  return out;
}

PanelCategory PanelCatalogue::bouquetCategory() const {
  // One past the last plain live category: with 8 categories those have ids 1 to 8 and the bouquet
  // 9. The max matches the one in `category`, which treats a count of 0 as 1.
  return {std::to_string(1 + int(std::max<uint64_t>(categoryCount_, 1))), "Bouquet"};
}

PanelCategory PanelCatalogue::category(PanelKind kind, uint64_t categoryIndex) const {
  // Names as panels write them: a playlist reader tells films and series from
  // channels by their group's words.
  static const char* kLive[] = {"News",        "Sports",        "Kids",     "Music",
                                "Documentary", "Entertainment", "Regional", "Culture"};
  static const char* kGenres[] = {"Action", "Comedy",   "Drama",           "Thriller",
                                  "Family", "Classics", "Science Fiction", "Nature"};
  const int base = kind == PanelKind::live ? 1 : kind == PanelKind::movie ? 100 : 200;
  // Callers pass item indexes as well as category indexes; the modulo deals items out over the
  // categories in turn and cannot divide by zero.
  const uint64_t i = categoryIndex % std::max<uint64_t>(categoryCount_, 1);
  std::string name = kind == PanelKind::live    ? kLive[i % 8]
                     : kind == PanelKind::movie ? std::string("Movies | ") + kGenres[i % 8]
                                                : std::string("Series | ") + kGenres[i % 8];
  // Past the eight names they start over with a number: live category index 8 is "News 2" with id
  // 9.
  if (i >= 8) name += " " + std::to_string(i / 8 + 1);
  return {std::to_string(base + int(i)), name};
}

PanelLiveStream PanelCatalogue::live(uint64_t index) const {
  PanelLiveStream s;
  s.index = index;
  s.id = kLiveIdBase + int64_t(index);
  const uint64_t copies = qualityCopies_ ? kQualityCopies : 0;
  // Order is plain channels, quality copies, bouquet. With 120 plain channels the copies are
  // indexes 120 to 122 and the bouquet starts at 123. This test must come before the next one,
  // which bouquet indexes would pass as well.
  if (genericBouquet_ && index >= liveCount_ + copies) {
    const uint64_t row = index - liveCount_ - copies;
    s.name = kBouquetRows[row % kBouquetRowCount];
    s.epgChannelId = "bq" + std::to_string(s.id) + ".demo";
    s.category = bouquetCategory();
    return s;
  }
  if (qualityCopies_ && index >= liveCount_) {
    static const char* kLabels[] = {"FHD", "HD", "SD"};
    s.qualityCopy = int(index - liveCount_) % kQualityCopies;
    s.name = std::string("Ombrix News ") + kLabels[s.qualityCopy];
    s.epgChannelId = "ombrix-news.demo";
    s.category = category(PanelKind::live, 0);
    return s;
  }
  s.name = "Live " + title(index) + " " + std::to_string(s.id);
  s.epgChannelId = "ch" + std::to_string(s.id) + ".demo";
  s.category = category(PanelKind::live, index);
  // Every third plain channel has an archive; copies and bouquet rows return earlier and keep 0.
  s.archiveDays = index % 3 == 0 ? kArchiveDays : 0;
  return s;
}

PanelMovie PanelCatalogue::movie(uint64_t index) const {
  PanelMovie m;
  m.index = index;
  m.id = kMovieIdBase + int64_t(index);
  // The offset, 900000 for series, keeps films from drawing the same titles as channels at equal
  // indexes. Years run from 1980 to 2024 and then start over.
  m.name = title(index + 500000) + " (" + std::to_string(1980 + index % 45) + ")";
  m.category = category(PanelKind::movie, index);
  m.extension = index % 2 ? "mkv" : "mp4";
  // Hashed from the finished name, so it has to follow the line that sets it.
  m.rating = ratingText(m.name);
  return m;
}

PanelSeries PanelCatalogue::series(uint64_t index) const {
  PanelSeries s;
  s.index = index;
  s.id = kSeriesIdBase + int64_t(index);
  s.name = title(index + 900000);
  s.rating = ratingText(s.name);
  s.category = category(PanelKind::series, index);
  return s;
}

PanelEpisode PanelCatalogue::episode(uint64_t n) const {
  constexpr uint64_t perSeries = uint64_t{kSeasons} * kEpisodesPerSeason;
  PanelEpisode e;
  // Six episodes a series: n = 10 is series 1, with 4 left over, so season 4 / 3 + 1 = 2 and
  // number 10 % 3 + 1 = 2, "S02E02".
  e.seriesIndex = n / perSeries;
  e.season = int((n % perSeries) / kEpisodesPerSeason) + 1;
  e.number = int(n % kEpisodesPerSeason) + 1;
  e.id = kEpisodeIdBase + int64_t(n);
  char code[16];
  std::snprintf(code, sizeof code, "S%02dE%02d", e.season, e.number);
  e.title = series(e.seriesIndex).name + " " + code;
  e.extension = n % 2 ? "mkv" : "mp4";
  return e;
}

std::vector<PanelEpisode> PanelCatalogue::episodes(uint64_t seriesIndex) const {
  std::vector<PanelEpisode> out;
  const uint64_t first = seriesIndex * kSeasons * kEpisodesPerSeason;
  for (uint64_t k = 0; k < uint64_t{kSeasons} * kEpisodesPerSeason; ++k)
    out.push_back(episode(first + k));
  return out;
}

std::optional<PanelLiveStream> PanelCatalogue::liveById(int64_t id) const {
  // The lower bound is tested first, as a negative difference would turn into a huge unsigned
  // index. liveCount() rather than liveCount_ lets the copies and the bouquet be found too.
  if (id < kLiveIdBase || uint64_t(id - kLiveIdBase) >= liveCount()) return std::nullopt;
  return live(uint64_t(id - kLiveIdBase));
}

std::optional<PanelMovie> PanelCatalogue::movieById(int64_t id) const {
  if (id < kMovieIdBase || uint64_t(id - kMovieIdBase) >= movieCount_) return std::nullopt;
  return movie(uint64_t(id - kMovieIdBase));
}

std::optional<PanelSeries> PanelCatalogue::seriesById(int64_t id) const {
  if (id < kSeriesIdBase || uint64_t(id - kSeriesIdBase) >= seriesCount_) return std::nullopt;
  return series(uint64_t(id - kSeriesIdBase));
}

std::optional<PanelEpisode> PanelCatalogue::episodeById(int64_t id) const {
  // The upper bound is the episode total over all series, so an accepted id always belongs to a
  // listed series.
  if (id < kEpisodeIdBase || uint64_t(id - kEpisodeIdBase) >= episodeCount()) return std::nullopt;
  return episode(uint64_t(id - kEpisodeIdBase));
}

std::optional<int64_t> PanelCatalogue::archiveStart(const PanelLiveStream& channel,
                                                    int64_t now) const {
  if (channel.archiveDays <= 0) return std::nullopt;
  return now - int64_t(channel.archiveDays) * 86400;
}

int64_t PanelCatalogue::guideStart(const PanelLiveStream& channel, int64_t now) const {
  const int64_t from = archiveStart(channel, now).value_or(now);
  return floorDiv(from, 3600) * 3600;
}

int64_t PanelCatalogue::guideEnd(int64_t now) {
  // Negating around floorDiv rounds up: now = 7200 gives 266400, already a full hour, while 7201
  // gives 270000.
  return -floorDiv(-(now + kGuideAheadSeconds), 3600) * 3600;
}

std::vector<PanelProgramme> PanelCatalogue::programmes(const PanelLiveStream& channel, int64_t from,
                                                       int64_t to) const {
  std::vector<PanelProgramme> out;
  // Starts at the hour holding `from`, so a programme already running then is included.
  for (int64_t hour = floorDiv(from, 3600); hour * 3600 < to; ++hour) {
    // Depends on seed, channel and absolute hour but not on the window, so overlapping requests
    // agree on what is on.
    const uint64_t h = mix(seed_ * 7919 + channel.index * 1000003 + uint64_t(hour));
    const bool halves = h % 2 == 1;
    for (int half = 0; half < (halves ? 2 : 1); ++half) {
      PanelProgramme p;
      p.start = hour * 3600 + int64_t{half} * 1800;
      p.stop = halves ? p.start + 1800 : p.start + 3600;
      // Programmes are kept whole, not cut to the window: for [5400, 9000) a first half ending at
      // 5400 is dropped, while one from 7200 to 10800 stays.
      if (p.stop <= from || p.start >= to) continue;
      // Numbers half-hour slots, a full hour taking the even one. Channels share these numbers, so
      // an id is unique only within its channel.
      p.id = std::to_string(hour * 2 + half);
      // The second half reads bits 16 to 19 instead of 8 to 11, so its show is picked separately
      // from the first.
      const std::string show = kShows[(h >> (8 + 8 * half)) % 16];
      p.title = show;
      p.description = show + " on " + channel.name + ": " + title((h >> 24) + uint64_t(half)) +
                      " and " + title((h >> 32) + uint64_t(half) + 1) + ".";
      out.push_back(std::move(p));
    }
  }
  return out;
}

}  // namespace ombrix::tools

/*
 * Turns plain values into what a title page shows and what its play controls launch. The first
 * functions lay a JSON detail record over a channel and derive genres, facts, ratings, labels and
 * sizes. The later ones read stored progress and watched keys: seriesPlayChoice picks an episode,
 * and seriesPlayRequest looks that episode up again in the seasons and builds the request. For a
 * choice flagged missingEpisode, crossVersionSearchOrder gives the order in which
 * episodeAcrossVersions should be handed the other versions. No state is kept between calls, so
 * the same seasons must be passed to both the choice and its request.
 */
#include "core/details/detail_page_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/details/series_episode_selection.h"
#include "core/player/episode_playback_navigation.h"
#include "core/player/quality_matcher.h"

namespace ombrix {

namespace {

constexpr double kCollapsedBar = 56;
constexpr double kPhoneWidth = 600;
constexpr double kNarrowWidth = 360;
constexpr double kLogoLimit = 39;
constexpr double kLogoProbe = 30;
// Compared with a strict greater-than: 10 s does not resume, 11 s does.
constexpr int64_t kPlayResumeMinimum = 10;
constexpr int64_t kSendResumeAbove = 5;

// A missing key, a value of another kind and an empty string all read as absent. The kind is
// tested before get, which throws on a mismatch.
std::optional<std::string> usableText(const nlohmann::json& record, const char* key) {
  const auto it = record.find(key);
  if (it == record.end() || !it->is_string()) return std::nullopt;
  std::string text = it->get<std::string>();
  if (text.empty()) return std::nullopt;
  return text;
}

// Integers and fractions both pass, but a number written as text, such as "7.5", reads as absent.
std::optional<double> usableNumber(const nlohmann::json& record, const char* key) {
  const auto it = record.find(key);
  if (it == record.end() || !it->is_number()) return std::nullopt;
  const double value = it->get<double>();
  // A json value built in code can hold NaN or infinity, which must not reach the integer casts in
  // overlayDetailOnto.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// Each language is looked up on its own, so a record with only "title_fr" fills fr and leaves
// base, es and tr unset.
LocalizedText usableLocalized(const nlohmann::json& record, const std::string& base) {
  return LocalizedText{.base = usableText(record, base.c_str()),
                       .fr = usableText(record, (base + "_fr").c_str()),
                       .es = usableText(record, (base + "_es").c_str()),
                       .tr = usableText(record, (base + "_tr").c_str())};
}

// Pads on the left and never cuts: 5 gives "05", 105 stays "105".
std::string twoDigits(int64_t value) {
  std::string text = std::to_string(value);
  if (text.size() < 2) text.insert(0, 2 - text.size(), '0');
  return text;
}

// The progress counts for this episode only if it tracks it. From 90 % on it is completed: 2700 s
// of 3000 s is, 2699 s is not. An unknown duration (0) never completes, which also keeps the
// division from a zero divisor.
bool completedEpisode(const ChannelProgress& progress, const EpisodeDetail& episode) {
  if (!tracksEpisode(progress, episode.id, episode.seasonNumber, episode.episodeNumber)) {
    return false;
  }
  return progress.durationSeconds > 0 && static_cast<double>(progress.progressSeconds) /
                                                 static_cast<double>(progress.durationSeconds) >=
                                             0.9;
}

}  // namespace

Channel overlayDetailOnto(const Channel& channel, const nlohmann::json& record) {
  if (!record.is_object()) return channel;
  // Only usable values are set here; a field left unset carries no override into copyWith.
  ChannelOverrides o;
  o.tmdbTitle = usableLocalized(record, "title");
  o.tmdbPosterUrl = usableLocalized(record, "poster_url");
  o.tmdbBackdropUrl = usableLocalized(record, "backdrop_url");
  o.tmdbLogoUrl = usableLocalized(record, "logo_url");
  o.tmdbOverview = usableLocalized(record, "overview");
  o.releaseDate = usableText(record, "release_date");
  o.tmdbRating = usableNumber(record, "rating");
  if (const auto year = usableNumber(record, "year")) o.tmdbYear = static_cast<int64_t>(*year);
  o.tmdbCertification = usableText(record, "certification");
  // The cast drops the fraction: 142.8 minutes become 142.
  if (const auto minutes = usableNumber(record, "runtime")) {
    o.tmdbRuntime = static_cast<int64_t>(*minutes);
  }
  return channel.copyWith(o);
}

std::vector<std::string> genresFromDetail(const nlohmann::json& record,
                                          std::string_view languageCode) {
  std::vector<std::string> names;
  if (!record.is_object()) return names;
  const nlohmann::json* chosen = nullptr;
  // Other language codes never build a key and go straight to "genres".
  if (languageCode == "fr" || languageCode == "es" || languageCode == "tr") {
    const auto it = record.find("genres_" + std::string(languageCode));
    // An empty localized list does not count, so the lookup falls back to "genres". The pointer
    // refers into `record`, which outlives it here.
    if (it != record.end() && it->is_array() && !it->empty()) chosen = &*it;
  }
  if (!chosen) {
    const auto it = record.find("genres");
    if (it != record.end() && it->is_array()) chosen = &*it;
  }
  if (!chosen) return names;
  for (const auto& element : *chosen) {
    if (element.is_string()) names.push_back(element.get<std::string>());
  }
  return names;
}

// The two largest units are shown: 3725 s splits into 1, 2 and 5 and gives "1h 02min". Negative
// input reads as 0 and gives "0s".
std::string formatResumeTime(int64_t seconds) {
  seconds = std::max<int64_t>(0, seconds);
  const int64_t h = seconds / 3600;
  const int64_t m = (seconds % 3600) / 60;
  const int64_t r = seconds % 60;
  if (h > 0) return std::to_string(h) + "h " + twoDigits(m) + "min";
  if (m > 0) return std::to_string(m) + "min " + twoDigits(r) + "s";
  return std::to_string(r) + "s";
}

// Minutes are shown even when 0, so 59 s gives "0:59"; the hour part appears from 3600 s on.
std::string formatStickyPosition(int64_t seconds) {
  seconds = std::max<int64_t>(0, seconds);
  const int64_t h = seconds / 3600;
  const int64_t m = (seconds % 3600) / 60;
  const int64_t s = seconds % 60;
  if (h >= 1) return std::to_string(h) + ":" + twoDigits(m) + ":" + twoDigits(s);
  return std::to_string(m) + ":" + twoDigits(s);
}

// Season 1, episode 105 with 125 s gives "S01E105 2min 05s". The test is for presence, not value:
// a given 0 would append " 0s", so callers pass nullopt when nothing resumes.
std::string detailEpisodeLabel(int64_t season, int64_t episode,
                               std::optional<int64_t> resumeSeconds) {
  std::string label = "S" + twoDigits(season) + "E" + twoDigits(episode);
  if (resumeSeconds) label += " " + formatResumeTime(*resumeSeconds);
  return label;
}

// The limit is a text scale of 1.3 (30 × 1.3 = 39); the small tolerance absorbs floating-point
// rounding right at it.
bool detailUsesLogo(double textScale) { return kLogoProbe * textScale <= kLogoLimit + 1e-9; }

// TV is decided before width, so a TV window below 360 keeps the 48 controls. A phone of 390 × 844
// gets a hero of 362.92, a collapse offset of 306.92 and a logo at most 280.8 wide.
DetailLayout detailLayout(double width, double height, bool tv, bool reducedMotion) {
  DetailLayout l;
  const bool narrow = !tv && width < kNarrowWidth;
  l.controlSize = narrow ? 40 : 48;
  l.controlGap = narrow ? 6 : 8;
  l.logoMaxWidth = 0.72 * width;
  if (tv) {
    l.family = DetailLayoutFamily::tv;
    l.heroHeight = height;
    // The cap of 110 takes hold from a height of about 478.
    l.logoHeight = std::min(0.23 * height, 110.0);
    l.logoMaxWidth = 560;
  } else if (width < kPhoneWidth) {
    l.family = DetailLayoutFamily::phone;
    // The hero stops growing at a height of about 930 and stops shrinking at about 419.
    l.heroHeight = std::clamp(0.43 * height, 180.0, 400.0);
    l.logoHeight = 72;
    l.backdropScales = !reducedMotion;
  } else {
    l.family = DetailLayoutFamily::tablet;
    l.heroHeight = 0.5 * height;
    l.logoHeight = 92;
  }
  // A tablet or TV hero can be lower than the collapsed bar on a very short window; the offset
  // then is 0, which detailBackdropScale handles.
  l.collapseOffset = std::max(0.0, l.heroHeight - kCollapsedBar);
  return l;
}

double detailBackdropScale(double scrollOffset, double collapseOffset) {
  // Without a collapse range there is nothing to scale over, and the division below would have a
  // zero divisor.
  if (collapseOffset <= 0) return 1.0;
  // Halfway through the collapse gives 1.02. The clamp holds the scale at 1 for negative offsets
  // and at 1.04 past the collapse.
  return 1.0 + 0.04 * std::clamp(scrollOffset / collapseOffset, 0.0, 1.0);
}

DetailFacts detailFacts(const Channel& channel) {
  DetailFacts facts;
  if (channel.tmdbYear) facts.year = std::to_string(*channel.tmdbYear);
  facts.runtime = channel.formattedRuntime();
  // An empty certification leaves the fact unset instead of showing a blank entry.
  if (channel.tmdbCertification && !channel.tmdbCertification->empty()) {
    facts.certification = channel.tmdbCertification;
  }
  return facts;
}

// A given cell decides alone: when it yields no ratings, the record is not asked, and only the
// channel's TMDB rating can fill the row. With both pointers null, that rating is the sole source.
std::vector<ContentRating> detailRatings(const nlohmann::json* ratingsCell,
                                         const nlohmann::json* record, const Channel& channel) {
  std::vector<ContentRating> ratings;
  if (ratingsCell) {
    // The cell holds the bare list, so it is wrapped under the key that the parser looks for in a
    // whole record.
    ratings = contentRatingsFromJson(nlohmann::json{{"ratings", *ratingsCell}});
  } else if (record) {
    ratings = contentRatingsFromJson(*record);
  }
  if (ratings.empty() && channel.tmdbRating) {
    ratings.push_back({.provider = "tmdb",
                       .label = "TMDB",
                       .kind = "audience",
                       .score = *channel.tmdbRating,
                       .scale = 10});
  }
  return ratings;
}

PlayResumeChoice playResumeChoice(const std::optional<ChannelProgress>& progress) {
  PlayResumeChoice choice;
  if (!progress) return choice;
  // A duration of 0 or less means unknown, and the position alone then decides. With a known one,
  // 2990 s of 3000 s still resumes and 3000 s does not.
  const bool resumes =
      progress->progressSeconds > kPlayResumeMinimum &&
      (progress->durationSeconds <= 0 || progress->progressSeconds < progress->durationSeconds);
  if (resumes) {
    choice.label = PlayResumeChoice::Label::resume;
    choice.resumeSeconds = progress->progressSeconds;
  } else if (progress->isCompleted() && !progress->hasResumePosition()) {
    choice.label = PlayResumeChoice::Label::watchAgain;
  }
  return choice;
}

// Flattens the seasons so that the shared firstUnwatchedEpisode can walk them, as
// m3uSeriesPlayChoice does with its own items. An empty list gives none, just like a fully watched
// one.
std::optional<EpisodePosition> firstUnwatchedXtreamEpisode(
    const std::vector<EpisodeSeason>& seasons, const std::set<std::string>& watchedKeys,
    const std::optional<ChannelProgress>& seriesProgress) {
  // Keeps the indices beside the episode, so a hit can be turned back into a position in
  // `seasons`.
  struct Flat {
    EpisodePosition position;
    const EpisodeDetail* episode;
  };
  std::vector<Flat> flat;
  for (size_t s = 0; s < seasons.size(); ++s) {
    for (size_t e = 0; e < seasons[s].episodes.size(); ++e) {
      flat.push_back({{s, e}, &seasons[s].episodes[e]});
    }
  }
  const Flat* found = firstUnwatchedEpisode(
      flat,
      [&](const Flat& f) {
        // Either source is enough: a watched key, or the series progress having completed this
        // very episode.
        if (watchedKeys.contains(
                watchedEpisodeKey(f.episode->seasonNumber, f.episode->episodeNumber))) {
          return true;
        }
        return seriesProgress && completedEpisode(*seriesProgress, *f.episode);
      },
      [](const Flat& f) { return f.episode->seasonNumber; });
  if (!found) return std::nullopt;
  // The position is copied out, since `found` points into the local list.
  return found->position;
}

std::string SeriesPlayChoice::label() const {
  // Outside a resume, resumeSeconds is 0 and would print as " 0s", so it is passed only when
  // resuming.
  return detailEpisodeLabel(season, episodeNumber,
                            resuming ? std::optional<int64_t>(resumeSeconds) : std::nullopt);
}

// Starts from the default episode and then replaces it with the resumed or the first unwatched
// one. If neither applies, the default stays and allWatched is set.
std::optional<SeriesPlayChoice> seriesPlayChoice(const std::vector<EpisodeSeason>& seasons,
                                                 const std::optional<ChannelProgress>& progress,
                                                 const std::set<std::string>& watchedKeys) {
  // The default: the first episode of the first season that holds one.
  std::optional<EpisodePosition> first;
  for (size_t s = 0; s < seasons.size() && !first; ++s) {
    if (!seasons[s].episodes.empty()) first = EpisodePosition{s, 0};
  }
  if (!first) return std::nullopt;
  // Copies the episode's fields, so the choice holds no reference into `seasons`, only indices.
  auto take = [&](SeriesPlayChoice& c, EpisodePosition at) {
    const EpisodeDetail& e = seasons[at.seasonIndex].episodes[at.episodeIndex];
    c.position = at;
    c.streamUrl = e.streamUrl;
    c.title = e.title;
    c.episodeId = e.id;
    c.season = e.seasonNumber;
    c.episodeNumber = e.episodeNumber;
  };
  SeriesPlayChoice choice;
  take(choice, *first);

  std::optional<ChannelProgress> pointer = activeSeriesResume(progress);
  // A pointer with neither an id nor a full season and episode pair names no episode. Dropping it
  // leads to the first unwatched episode instead.
  if (pointer && !pointer->lastEpisodeId && !(pointer->lastSeason && pointer->lastEpisode)) {
    pointer.reset();
  }
  if (!pointer) {
    if (const auto next = firstUnwatchedXtreamEpisode(seasons, watchedKeys, progress)) {
      take(choice, *next);
    } else {
      choice.allWatched = true;
    }
    return choice;
  }
  const int64_t season = pointer->lastSeason.value_or(choice.season);
  const int64_t number = pointer->lastEpisode.value_or(choice.episodeNumber);
  // Numbers win over the id when both are there. Without them the id must be set, by the check
  // above, so dereferencing it in the loop is valid.
  const bool byNumbers = pointer->lastSeason && pointer->lastEpisode;
  std::optional<EpisodePosition> hit;
  for (size_t s = 0; s < seasons.size() && !hit; ++s) {
    for (size_t e = 0; e < seasons[s].episodes.size(); ++e) {
      const EpisodeDetail& ep = seasons[s].episodes[e];
      const bool match = byNumbers ? ep.seasonNumber == season && ep.episodeNumber == number
                                   : ep.id == *pointer->lastEpisodeId;
      if (match) {
        hit = EpisodePosition{s, e};
        break;
      }
    }
  }
  choice.resuming = true;
  choice.resumeSeconds = pointer->progressSeconds;
  if (hit) {
    take(choice, *hit);
  } else {
    // The wanted episode is not in these seasons. With the id cleared, seriesPlayRequest searches
    // by season and number and cannot match the default episode's id. A pointer to S2E5 at 600 s
    // over seasons holding only season 1 is labelled "S02E05 10min 00s", with no position.
    choice.position.reset();
    choice.episodeId.clear();
    choice.season = season;
    choice.episodeNumber = number;
    choice.missingEpisode = true;
  }
  return choice;
}

std::vector<std::string> crossVersionSearchOrder(const std::vector<QualityVariant>& variants,
                                                 const std::vector<std::string>& categoryNames,
                                                 const std::optional<std::string>& preferred,
                                                 const std::string& episodesChannelId) {
  std::vector<std::pair<int, std::string>> ranked;
  for (const QualityVariant& v : variants) {
    // This version's seasons are the ones already searched.
    if (v.channelId == episodesChannelId) continue;
    const std::string label =
        resolveQuality(v.quality.empty() ? std::nullopt : std::optional<std::string>(v.quality),
                       v.name, "", categoryNames);
    // The 1000 puts the preferred family first as long as qualityRank stays below it: a rank of 7
    // in the family comes before a rank of 3 outside it, which counts as 1003.
    const int rank = qualityRank(label) + (matchesQualityFamily(preferred, label) ? 0 : 1000);
    ranked.emplace_back(rank, v.channelId);
  }
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> ids;
  ids.reserve(ranked.size());
  for (auto& [rank, id] : ranked) ids.push_back(std::move(id));
  return ids;
}

// The order of `versions` decides between several holders. The request is built from the matching
// version's own seasons, so stream and channel id belong together.
std::optional<PlaybackRequest> episodeAcrossVersions(
    const std::vector<std::pair<std::string, std::vector<EpisodeSeason>>>& versions, int64_t season,
    int64_t episode) {
  for (const auto& [channelId, seasons] : versions) {
    for (size_t s = 0; s < seasons.size(); ++s) {
      for (size_t e = 0; e < seasons[s].episodes.size(); ++e) {
        const EpisodeDetail& item = seasons[s].episodes[e];
        if (item.seasonNumber == season && item.episodeNumber == episode) {
          return buildXtreamEpisodeExtra(seasons, s, e, channelId);
        }
      }
    }
  }
  return std::nullopt;
}

PlaybackRequest seriesPlayRequest(const SeriesPlayChoice& choice,
                                  const std::vector<EpisodeSeason>& seasons,
                                  const std::string& episodesChannelId) {
  std::optional<EpisodePosition> at;
  // Stores the first match in `at`; the inner break leaves a season, and the outer condition then
  // ends the walk.
  auto search = [&](auto matches) {
    for (size_t s = 0; s < seasons.size() && !at; ++s) {
      for (size_t e = 0; e < seasons[s].episodes.size(); ++e) {
        if (matches(seasons[s].episodes[e])) {
          at = EpisodePosition{s, e};
          break;
        }
      }
    }
  };
  // An empty id is skipped, as it would match any episode that has no id either.
  if (!choice.episodeId.empty()) {
    search([&](const EpisodeDetail& e) { return e.id == choice.episodeId; });
  }
  // Season and number are the second try, for a choice without an id or with one that `seasons`
  // does not hold.
  if (!at) {
    search([&](const EpisodeDetail& e) {
      return e.seasonNumber == choice.season && e.episodeNumber == choice.episodeNumber;
    });
  }
  PlaybackRequest request;
  if (at) {
    request =
        buildXtreamEpisodeExtra(seasons, at->seasonIndex, at->episodeIndex, episodesChannelId);
  } else {
    request.set("streamUrl", choice.streamUrl);
    request.set("title", choice.title);
    request.set("channelId", episodesChannelId);
    request.set("episodeId", choice.episodeId);
    request.set("episodeSeason", choice.season);
    request.set("episodeNumber", choice.episodeNumber);
  }
  // Set after either branch, so the full and the minimal request both carry it. At exactly 5 s it
  // is left out.
  if (choice.resuming && choice.resumeSeconds > kSendResumeAbove) {
    request.set("resumeSeconds", choice.resumeSeconds);
  }
  return request;
}

std::optional<M3uSeriesPlayChoice> m3uSeriesPlayChoice(
    const EpisodesBySeason& episodes, const std::map<std::string, BatchProgressEntry>& progress) {
  // Pointers into `episodes`, seasons ascending, items in their stored order.
  std::vector<const Channel*> flat;
  for (const auto& [season, items] : episodes) {
    for (const Channel& item : items) flat.push_back(&item);
  }
  if (flat.empty()) return std::nullopt;
  auto entry = [&](const Channel* c) -> const BatchProgressEntry* {
    const auto it = progress.find(c->id);
    return it == progress.end() ? nullptr : &it->second;
  };
  // An item without numbers counts as season 1, episode 1.
  auto choose = [](const Channel* c, std::optional<int64_t> resume) {
    return M3uSeriesPlayChoice{.episode = *c,
                               .season = c->seasonNumber.value_or(1),
                               .episodeNumber = c->episodeNumber.value_or(1),
                               .resumeSeconds = resume};
  };
  // A resumable episode wins over earlier unwatched ones: with E1 untouched and E3 stopped midway,
  // E3 is chosen.
  for (const Channel* c : flat) {
    const BatchProgressEntry* e = entry(c);
    if (e && !e->manuallyWatched &&
        hasEpisodeResumePosition(e->progressSeconds, e->durationSeconds)) {
      return choose(c, e->progressSeconds);
    }
  }
  // The result points at an element of `flat`, itself a pointer, hence the double indirection;
  // null means all are watched, and the first episode is then offered from its start.
  const Channel* const* next = firstUnwatchedEpisode(
      flat,
      [&](const Channel* c) {
        const BatchProgressEntry* e = entry(c);
        return e && e->isCompleted();
      },
      [](const Channel* c) { return c->seasonNumber.value_or(1); });
  return choose(next ? *next : flat.front(), std::nullopt);
}

}  // namespace ombrix

/*
 * Checks the values a Channel computes from its fields: classification, localized texts and
 * images, genre names, media labels, runtime text, detail routes and guide progress. The tests
 * build a bare item, set the few fields a rule reads, and compare the result. Live titles also
 * depend on name rules shared by the whole process, so the test that needs them installs them
 * through a scoped guard. The other rules take their input from the item and the arguments.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>

#include "models/channel.h"
#include "models/rules/live_channel_name_rules.h"

namespace ombrix {
namespace {

// Starts with an empty stream URL and no optional fields, so a fallback seen in a test comes from
// what that test sets.
Channel item(std::string id, std::string type, std::string name = "Name") {
  return Channel{.id = std::move(id),
                 .sourceId = "src",
                 .name = std::move(name),
                 .streamUrl = "",
                 .type = std::move(type),
                 .createdAt = DateTime::local(2024, 1, 1)};
}

// Installs process-wide name rules for one test and restores the empty rules after.
class ScopedNameRules {
 public:
  // The rules are held in shared state, so the guard must outlive the titles computed under them.
  // Two guards must not overlap: the inner one's destructor would clear the rules for the outer
  // one too.
  ScopedNameRules(std::vector<std::string> prefixes, std::vector<std::string> suffixes) {
    LiveChannelNameRules::setCurrent(
        std::make_shared<const LiveChannelNameRules>(std::move(prefixes), std::move(suffixes)));
  }
  ~ScopedNameRules() { LiveChannelNameRules::setCurrent(nullptr); }
};

// An item counts as TMDB-only when it came from the server JSON, has an empty id, or has an id
// starting with "tmdb:" or "coming_soon_". A plain "42" qualifies through the flag alone.
TEST(ChannelDerived, Classification) {
  Channel server = item("42", "movie");
  server.isFromServerJson = true;
  EXPECT_TRUE(server.isTmdbOnly());
  EXPECT_TRUE(item("", "movie").isTmdbOnly());
  EXPECT_TRUE(item("tmdb:550", "movie").isTmdbOnly());
  EXPECT_TRUE(item("coming_soon_7", "movie").isTmdbOnly());
  EXPECT_TRUE(item("coming_soon_7", "movie").isComingSoon());
  EXPECT_FALSE(item("42", "movie").isTmdbOnly());
  EXPECT_FALSE(item("imdb:tt1", "movie").isTmdbOnly());
  EXPECT_TRUE(item("1", "live").isLive());
  // The type is compared with its case, so "Live" is not a live channel.
  EXPECT_FALSE(item("1", "Live").isLive());

  Channel grouped = item("row-1", "live");
  EXPECT_EQ(grouped.effectiveLiveGroupKey(), "row-1");
  // An empty group key counts as unset and falls back to the item id.
  grouped.liveGroupKey = "";
  EXPECT_EQ(grouped.effectiveLiveGroupKey(), "row-1");
  grouped.liveGroupKey = "tf1";
  EXPECT_EQ(grouped.effectiveLiveGroupKey(), "tf1");
}

// For films the order is the user's rename, the title in the asked language, the base title, then
// the raw name.
TEST(ChannelDerived, LocalizedTitleOfFilms) {
  Channel film = item("1", "movie", "Raw name");
  film.tmdbTitle.base = "The Title";
  film.tmdbTitle.fr = "Le Titre";
  film.tmdbTitle.es = "";  // an empty variant falls back
  film.tmdbTitle.tr = "Başlık";
  // Language codes must match exactly: "fr_FR" and "FR" get the base title, as does the
  // unsupported "de".
  const struct {
    const char* language;
    const char* expected;
  } cases[] = {{"fr", "Le Titre"},  {"es", "The Title"}, {"tr", "Başlık"},
               {"en", "The Title"}, {"de", "The Title"}, {"fr_FR", "The Title"},
               {"FR", "The Title"}, {"", "The Title"}};
  for (const auto& c : cases) EXPECT_EQ(film.localizedTitle(c.language), c.expected) << c.language;
  film.tmdbTitle.es = "El Título";
  EXPECT_EQ(film.localizedTitle("es"), "El Título");

  // The Spanish title is still set here, but a request for "en" does not borrow it and goes on to
  // the raw name.
  film.tmdbTitle.base.reset();
  EXPECT_EQ(film.localizedTitle("en"), "Raw name");
  film.userRename = "My film";
  for (const char* language : {"fr", "es", "tr", "en"}) {
    EXPECT_EQ(film.localizedTitle(language), "My film");
  }
}

TEST(ChannelDerived, LocalizedTitleOfLiveChannelsFollowsNameRules) {
  // The second prefix extends the first, which lets the test show which of them is removed when
  // both match.
  const ScopedNameRules rules({"FR:", "FR:TF"}, {"HD"});
  Channel live = item("1", "live", "FR: Arte HD");
  // Removing "FR:" and "HD" with the spaces around them turns "FR: Arte HD" into "Arte".
  EXPECT_EQ(live.localizedTitle("fr"), "Arte");
  // Localized titles are not consulted for live channels, though the base title is, as the next
  // step shows.
  live.tmdbTitle.fr = "ignored for live";
  EXPECT_EQ(live.localizedTitle("fr"), "Arte");
  live.tmdbTitle.base = "FR:TF1 HD";
  // Both prefixes match "FR:TF1 HD" and the longer one wins: without "FR:TF" and "HD" only "1" is
  // left. Taking the first match would give "TF1".
  EXPECT_EQ(live.localizedTitle("en"), "1");
  live.userRename = "fr: Mine";
  // The rules apply to the user's rename as well, and the prefix matches without regard to case.
  EXPECT_EQ(live.localizedTitle("en"), "Mine");

  Channel raw = item("2", "live", "FR: Arte HD");
  // The raw flag turns the rules off and also puts the channel's own name ahead of the TMDB title.
  raw.useRawLiveName = true;
  raw.tmdbTitle.base = "Arte";
  EXPECT_EQ(raw.localizedTitle("en"), "FR: Arte HD");
  // An empty rename does not count, so the raw name stays.
  raw.userRename = "";
  EXPECT_EQ(raw.localizedTitle("en"), "FR: Arte HD");
  raw.userRename = "Mine";
  EXPECT_EQ(raw.localizedTitle("en"), "Mine");
}

// An empty localized variant falls back to the base value, as with titles.
TEST(ChannelDerived, LocalizedTextsAndImages) {
  Channel film = item("1", "movie");
  film.tmdbPosterUrl.base = "poster";
  film.tmdbPosterUrl.es = "";
  film.tmdbPosterUrl.fr = "affiche";
  EXPECT_EQ(film.localizedPosterImage("es"), "poster");
  EXPECT_EQ(film.localizedPosterImage("fr"), "affiche");

  Channel cover = item("2", "movie");
  cover.coverUrl = "cover";
  cover.logoUrl = "logo";
  // Without TMDB images, the poster and the backdrop both take the cover first and the logo after
  // it.
  EXPECT_EQ(cover.localizedPosterImage("en"), "cover");
  EXPECT_EQ(cover.localizedBackdropImage("en"), "cover");
  Channel logoOnly = item("3", "movie");
  logoOnly.logoUrl = "logo";
  EXPECT_EQ(logoOnly.localizedPosterImage("tr"), "logo");
  EXPECT_EQ(logoOnly.localizedBackdropImage("tr"), "logo");
  EXPECT_EQ(logoOnly.localizedDescription("en"), std::nullopt);

  Channel empties = item("4", "movie");
  empties.tmdbPosterUrl.base = "";
  empties.tmdbLogoUrl.base = "";
  empties.coverUrl = "cover";
  EXPECT_EQ(empties.localizedPosterImage("en"), "") << "an empty poster still counts in the chain";
  // The logo follows another rule than the poster: an empty base logo gives no value at all.
  EXPECT_EQ(empties.localizedLogoImage("en"), std::nullopt);
  empties.tmdbLogoUrl.tr = "logo-tr";
  EXPECT_EQ(empties.localizedLogoImage("tr"), "logo-tr");

  Channel texts = item("5", "series");
  texts.plot = "plot";
  // The plot is the last resort for the description and gives way once a TMDB overview is set.
  EXPECT_EQ(texts.localizedDescription("fr"), "plot");
  texts.tmdbOverview.base = "overview";
  texts.tmdbOverview.tr = "özet";
  EXPECT_EQ(texts.localizedDescription("tr"), "özet");
  EXPECT_EQ(texts.localizedDescription("fr"), "overview");
  texts.tmdbBackdropUrl.base = "backdrop";
  texts.tmdbPosterUrl.base = "poster";
  EXPECT_EQ(texts.localizedBackdropImage("en"), "backdrop");
}

// An unset genre list and an empty one both give no names.
TEST(ChannelDerived, GenreNamesInFourLanguages) {
  Channel film = item("1", "movie");
  EXPECT_TRUE(film.localizedGenreNames("en").empty());
  film.tmdbGenres = std::vector<int64_t>{};
  EXPECT_TRUE(film.localizedGenreNames("en").empty());
  // The list checks three things at once: 99999 has no name and is skipped, the order is kept, and
  // the repeated 28 yields its name twice.
  film.tmdbGenres = std::vector<int64_t>{28, 99999, 35, 10765, 28};
  using Names = std::vector<std::string>;
  EXPECT_EQ(film.localizedGenreNames("tr"),
            (Names{"Aksiyon", "Komedi", "Bilim kurgu ve Fantastik", "Aksiyon"}));
  // An unsupported language gets the English names.
  EXPECT_EQ(film.localizedGenreNames("de"),
            (Names{"Action", "Comedy", "Sci-Fi & Fantasy", "Action"}));
  EXPECT_EQ(film.localizedGenreNames("en"), film.localizedGenreNames("de"));
  EXPECT_EQ(film.localizedGenreNames("fr"),
            (Names{"Action", "Comédie", "SF & Fantastique", "Action"}));
  EXPECT_EQ(film.localizedGenreNames("es"),
            (Names{"Acción", "Comedia", "Ciencia ficción y fantasía", "Acción"}));
}

// Labels come in a fixed order: container, quality, video codec, channel layout, audio codec,
// sample rate. Some are translated, such as m3u8 to HLS and mpd to DASH.
TEST(ChannelDerived, PlayerMediaInfoLabels) {
  using Labels = std::vector<std::string>;
  // Container and quality are trimmed, and a repeated label is dropped: quality "TS" with
  // container " ts " gives one "TS". Empty texts add nothing.
  const struct {
    const char* name;
    std::optional<std::string> group;
    std::optional<std::string> quality;
    std::optional<std::string> container;
    Labels expected;
  } cases[] = {
      {"Movie HEVC 5.1 EAC3 48 KHZ",
       std::nullopt,
       "FHD",
       "m3u8",
       {"HLS", "FHD", "H.265", "5.1", "E-AC3", "48kHz"}},
      {"Channel", std::nullopt, "TS", " ts ", {"TS"}},
      {"Film x264 Atmos TrueHD",
       "4K UHD",
       " 4K ",
       "mkv",
       {"MKV", "4K", "H.264", "Atmos", "TrueHD"}},
      {"Show 2.0 aac", std::nullopt, std::nullopt, "mpd", {"DASH", "Stereo", "AAC"}},
      {"Radio mono dts-hd 96khz", std::nullopt, "", "", {"Mono", "DTS-HD", "96kHz"}},
      {"Plain", std::nullopt, std::nullopt, std::nullopt, {}},
      {"Rate 1048 KHZ", std::nullopt, std::nullopt, std::nullopt, {"048kHz"}},
  };
  for (const auto& c : cases) {
    Channel channel = item("1", "movie", c.name);
    channel.groupTitle = c.group;
    channel.quality = c.quality;
    channel.containerExtension = c.container;
    EXPECT_EQ(channel.playerMediaInfo(), c.expected) << c.name;
  }
}

// The minutes are split by 60, so 135 gives 2 hours and 15 minutes. A zero part is left out, as in
// "1h" and "59min", and a zero, negative or unset runtime gives no text.
TEST(ChannelDerived, FormattedRuntime) {
  const struct {
    std::optional<int64_t> minutes;
    std::optional<std::string> expected;
  } cases[] = {{135, "2h 15min"}, {60, "1h"},         {120, "2h"},
               {59, "59min"},     {45, "45min"},      {61, "1h 1min"},
               {0, std::nullopt}, {-5, std::nullopt}, {std::nullopt, std::nullopt}};
  for (const auto& c : cases) {
    Channel film = item("1", "movie");
    film.tmdbRuntime = c.minutes;
    EXPECT_EQ(film.formattedRuntime(), c.expected);
  }
}

// In a "stremio:" id, the text up to the next colon is the addon and the rest is the item id,
// further colons included: "stremio:addon:tt123:1:2" gives "addon" and "tt123:1:2". Without that
// second colon it is an ordinary channel id.
TEST(ChannelDerived, DetailRoutes) {
  const struct {
    const char* id;
    const char* type;
    std::optional<int64_t> tmdbId;
    bool fromServer;
    // A TMDB route needs a TMDB-only item, a non-live type and a non-zero TMDB id; "row-7" has the
    // id 550 but fails the first condition. Slashes are escaped so an id cannot add path segments,
    // and ".." becomes "%2E%2E" because a plain one would mean the parent path.
    const char* expected;
  } cases[] = {
      {"stremio:addon:tt123:1:2", "series", std::nullopt, false,
       "/stremio-detail/series/tt123:1:2?addon=addon"},
      {"stremio:addon:", "movie", std::nullopt, false, "/stremio-detail/movie/?addon=addon"},
      {"stremio:org.x y:kitsu:1", "movie", std::nullopt, false,
       "/stremio-detail/movie/kitsu:1?addon=org.x%20y"},
      {"stremio:addon", "movie", std::nullopt, false, "/channel/stremio:addon"},
      {"imdb:tt42", "movie", std::nullopt, false, "/detail/imdb/movie/tt42"},
      {"550", "movie", 550, true, "/detail/movie/550"},
      {"550", "movie", 0, true, "/channel/550"},
      {"550", "live", 550, true, "/channel/550"},
      {"tmdb:99", "series", 99, false, "/detail/series/99"},
      {"row-7", "movie", 550, false, "/channel/row-7"},
      // Third-party ids stay one path segment.
      {"stremio:addon:a/b?c#d%e", "movie", std::nullopt, false,
       "/stremio-detail/movie/a%2Fb%3Fc%23d%25e?addon=addon"},
      {"imdb:../x y", "movie", std::nullopt, false, "/detail/imdb/movie/..%2Fx%20y"},
      {"stremio:addon:..", "movie", std::nullopt, false,
       "/stremio-detail/movie/%2E%2E?addon=addon"},
      {"id/with/slash", "live", std::nullopt, false, "/channel/id%2Fwith%2Fslash"},
  };
  for (const auto& c : cases) {
    Channel channel = item(c.id, c.type);
    channel.tmdbId = c.tmdbId;
    channel.isFromServerJson = c.fromServer;
    EXPECT_EQ(channel.detailRoute(), c.expected) << c.id;
  }
}

// Sets just the title and the two times; the guide tests below need no more.
EpgProgram airing(DateTime start, DateTime end, std::string title = "News") {
  EpgProgram p;
  p.title = std::move(title);
  p.startTime = start;
  p.endTime = end;
  return p;
}

TEST(ChannelDerived, GuideValues) {
  Channel live = item("1", "live");
  EXPECT_EQ(live.currentProgramTitle(), std::nullopt);
  EXPECT_EQ(live.currentProgramProgress(DateTime::utc(2024)), std::nullopt);
  EXPECT_FALSE(live.hasEpgPrograms());

  live.epg = ChannelEpg{};
  EXPECT_FALSE(live.hasEpgPrograms());
  // A program of no length still counts as guide data, although it has no progress.
  live.epg->futurePrograms.push_back(airing(DateTime::utc(2024), DateTime::utc(2024)));
  EXPECT_TRUE(live.hasEpgPrograms());
  // Progress reads the current program alone, and this guide holds only a future one.
  EXPECT_EQ(live.currentProgramProgress(DateTime::utc(2024)), std::nullopt);

  const DateTime start = DateTime::utc(2024, 3, 1, 20, 0);
  live.epg =
      ChannelEpg{airing(start, start.add(std::chrono::hours(1)), "  Evening news  "), {}, {}};
  EXPECT_TRUE(live.hasEpgPrograms());
  // The title is trimmed before it is returned.
  EXPECT_EQ(live.currentProgramTitle(), "Evening news");
  // 15 of 60 minutes is exactly 0.25 in binary, so comparing doubles for equality works here.
  EXPECT_EQ(live.currentProgramProgress(start.add(std::chrono::minutes(15))), 0.25);
  // Times outside the program are clamped: five minutes early gives 0.0 and an hour late gives
  // 1.0.
  EXPECT_EQ(live.currentProgramProgress(start.subtract(std::chrono::minutes(5))), 0.0);
  EXPECT_EQ(live.currentProgramProgress(start.add(std::chrono::hours(2))), 1.0);
  // The UTC flag plays no part: the same instant as a local value.
  EXPECT_EQ(live.currentProgramProgress(start.add(std::chrono::minutes(30)).toLocal()), 0.5);

  // A title of blanks is empty after trimming and counts as no title.
  live.epg->currentProgram->title = "   ";
  EXPECT_EQ(live.currentProgramTitle(), std::nullopt);
  // With the end equal to the start there is no length to divide by, so the result is no value
  // instead of a ratio.
  live.epg->currentProgram->endTime = start;
  EXPECT_EQ(live.currentProgramProgress(start), std::nullopt);
}

}  // namespace
}  // namespace ombrix

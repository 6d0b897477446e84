/*
 * Renders the title page for a film, two kinds of series, a live channel, an error and a loading
 * state, and then the film's stream picker sheet. A single provider container answers for all of
 * them: its overrides look up the title by id in sample data and add ratings, versions, streams,
 * progress and episodes. Each shot starts a screen model with a route naming the id, pumps the
 * event loop and draws the page. The sample ids are repeated across the overrides, so a renamed
 * title has to be changed in each place that tests for it.
 */
#include "title_page_shots.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPromise>
#include <QTemporaryDir>
#include <QUrl>

#include <QCoro/QCoroFuture>

#include "app/details/channel_detail_screen_model.h"
#include "providers/series_history_cells.h"
#include "providers/source_cells.h"
#include "providers/source_priority_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/stremio_stream_cells.h"
#include "providers/title_detail_cells.h"
#include "providers/title_related_cells.h"
#include "providers/title_versions_cells.h"
#include "providers/watch_history_cells.h"
#include "runtime/platform/platform_utils.h"

namespace ombrix {

namespace {

// A generated backdrop at `path` in one hue, as a file URL.
std::string titleShotBackdrop(const QString& path, int hue) {
  QImage image(QSize(1280, 720), QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, 1280, 720);
  gradient.setColorAt(0, QColor::fromHsv(hue, 140, 200));
  // The second colour lies 60 degrees further round the colour wheel, and the modulo keeps it in
  // the range that fromHsv accepts: 200 gives 260, while 330 would give 30.
  gradient.setColorAt(1, QColor::fromHsv((hue + 60) % 360, 200, 50));
  painter.fillRect(image.rect(), gradient);
  painter.setPen(Qt::NoPen);
  // White at an alpha of 40 out of 255, about 16 percent, so the circle only lightens the gradient
  // beneath it.
  painter.setBrush(QColor(255, 255, 255, 40));
  painter.drawEllipse(QPoint(900, 260), 220, 220);
  painter.end();
  // Saving does not create directories, so the parent is made first; this does nothing if it
  // already exists.
  QDir().mkpath(QFileInfo(path).absolutePath());
  image.save(path);
  return QUrl::fromLocalFile(path).toString().toStdString();
}

// Only titles that are not of type series get an address built from their id. The M3U episodes
// have that type too, so they set their own address after this call.
Channel titleShotItem(const std::string& id, const std::string& name, const std::string& type) {
  return Channel{.id = id,
                 .sourceId = "src",
                 .name = name,
                 .streamUrl = type == "series" ? "" : "http://127.0.0.1:9/" + id + ".ts",
                 .type = type,
                 .createdAt = DateTime::local(2025, 1, 1)};
}

// The seasons of the shots' Xtream series, without a panel.
class TitleShotEpisodes : public EpisodesNotifier {
 public:
  // Bound to the id xseries, the same id whose episodes provider is overridden below.
  explicit TitleShotEpisodes(std::vector<EpisodeSeason> seasons)
      : EpisodesNotifier("xseries"), seasons_(std::move(seasons)) {}
  QCoro::Task<std::vector<EpisodeSeason>> build(state::Ref&) override {
    // Returns a copy and keeps the member, so building the notifier again gives the same seasons.
    co_return std::vector<EpisodeSeason>(seasons_);
  }

 private:
  std::vector<EpisodeSeason> seasons_;
};

// The details are keyed by the channel id that a route carries. The seasons belong to xseries
// alone and travel separately, because that series gets its episodes from another provider.
struct TitleShotData {
  std::map<std::string, ChannelDetail> details;
  std::vector<EpisodeSeason> seasons;
};

TitleShotData titleShotData(const QTemporaryDir& dir) {
  TitleShotData d;
  Channel film = titleShotItem("film", "Harbour Lights", "movie");
  film.tmdbId = 1001;
  film.tmdbYear = 2019;
  // In minutes. The progress sample below uses 7,500 seconds as the film's duration, which is the
  // same 125 minutes.
  film.tmdbRuntime = 125;
  film.tmdbCertification = "PG-13";
  film.tmdbRating = 7.4;
  film.tmdbGenres = std::vector<int64_t>{18, 53};
  film.tmdbBackdropUrl.base = titleShotBackdrop(dir.filePath("film.png"), 200);
  film.tmdbOverview.base =
      "A harbour pilot finds a ship that should not exist. She follows its lights along the "
      "coast, night after night. The town keeps its secrets. Dr. Moreau keeps his.";
  // The second value holds episodes grouped by season. It is left unset for the film, the live
  // channel and the Xtream series; only the M3U series carries its episodes within its detail.
  d.details["film"] = {film, std::nullopt};

  Channel xtream = titleShotItem("xseries", "Coast Road", "series");
  xtream.tmdbId = 2002;
  xtream.xtreamId = 77;
  xtream.tmdbYear = 2021;
  xtream.tmdbRating = 8.1;
  xtream.tmdbGenres = std::vector<int64_t>{80};
  xtream.tmdbBackdropUrl.base = titleShotBackdrop(dir.filePath("xseries.png"), 20);
  xtream.tmdbOverview.base = "Two detectives. One road along the coast. Every town a case.";
  d.details["xseries"] = {xtream, std::nullopt};
  // Two seasons of six episodes. Season 2, episode 3 gets the id x2-3 and the file 203.mkv; season
  // times 100 keeps the numbers distinct while a season has fewer than 100 episodes.
  for (int s = 1; s <= 2; ++s) {
    EpisodeSeason season{.seasonNumber = s};
    for (int e = 1; e <= 6; ++e) {
      season.episodes.push_back(EpisodeDetail{
          .id = "x" + std::to_string(s) + "-" + std::to_string(e),
          .title = "Episode " + std::to_string(e),
          .episodeNumber = e,
          .seasonNumber = s,
          .streamUrl = "http://127.0.0.1:9/series/" + std::to_string(s * 100 + e) + ".mkv"});
    }
    d.seasons.push_back(std::move(season));
  }

  Channel m3u = titleShotItem("mseries", "The Orchard", "series");
  m3u.tmdbYear = 2017;
  // This series has its rating as text and no TMDB id, rating or genres, unlike the film and the
  // Xtream series, so the page is also drawn from sparser data.
  m3u.ratingValue = "7.9";
  m3u.tmdbBackdropUrl.base = titleShotBackdrop(dir.filePath("mseries.png"), 110);
  m3u.tmdbOverview.base = "A family, an orchard and three summers.";
  EpisodesBySeason episodes;
  // The name adds the number straight after "S01E0", which is right for one digit only; going past
  // 9 needs proper padding. The ids m1-1 and m1-2 come up again in the progress map below.
  for (int e = 1; e <= 8; ++e) {
    Channel ep =
        titleShotItem("m1-" + std::to_string(e), "The Orchard S01E0" + std::to_string(e), "series");
    ep.streamUrl = "http://127.0.0.1:9/m/" + std::to_string(e) + ".ts";
    ep.seasonNumber = 1;
    ep.episodeNumber = e;
    episodes[1].push_back(std::move(ep));
  }
  d.details["mseries"] = {m3u, episodes};

  Channel live = titleShotItem("live", "Northern News HD", "live");
  // Without a logo the live page has to do without channel art.
  live.logoUrl = std::nullopt;
  d.details["live"] = {live, std::nullopt};
  return d;
}

}  // namespace

bool shootTitlePage(const ShootFile& shoot) {
  // Holds the backdrop files and removes them when it is destroyed, so it is declared first and
  // outlasts the container and the models.
  QTemporaryDir dir;
  // The provider functions below take copies of this data or of parts of it, so they do not depend
  // on this local.
  const TitleShotData data = titleShotData(dir);
  std::vector<state::ProviderOverride> o;
  o.push_back(channelDetailProvider.overrideWith(
      state::FutureProvider<ChannelDetailRef>::family<std::string>(
          [data](state::Ref&, std::string id) -> QCoro::Task<ChannelDetailRef> {
            // The ids "failing" and "loading" are not in the sample data; they exist to bring out
            // the error page and the skeleton.
            if (id == "failing") throw std::runtime_error("not found");
            if (id == "loading") {
              // Never answers: the skeleton stays.
              static QPromise<void> never;
              // The promise is started but not finished, so the await below does not return during
              // the shots. Being static, it is not destroyed when the function returns; a QPromise
              // destroyed unfinished cancels and finishes its future, which would wake the waiting
              // coroutine.
              never.start();
              co_await never.future();
            }
            // An unknown id throws as well, so a misspelt id in the shot table shows the error
            // page and not an empty title.
            const auto it = data.details.find(id);
            if (it == data.details.end()) throw std::runtime_error("not found");
            co_return std::make_shared<const ChannelDetail>(it->second);
          })));
  o.push_back(detailProvider.overrideWith(state::FutureProvider<nlohmann::json>::family<DetailKey>(
      [](state::Ref&, DetailKey) -> QCoro::Task<nlohmann::json> {
        // No further metadata is supplied, so the facts on the page come from the channel's own
        // fields.
        co_return nlohmann::json::object();
      })));
  o.push_back(
      detailRatingsProvider.overrideWith(state::FutureProvider<nlohmann::json>::family<DetailKey>(
          [](state::Ref&, DetailKey key) -> QCoro::Task<nlohmann::json> {
            // Ratings are given for movies alone; other types get an empty list, which is an
            // answer and not an error. The scores use two scales, 7.4 of 10 and 87 of 100, so the
            // scale has to be read together with the score.
            if (key.type != "movie") co_return nlohmann::json::array();
            co_return nlohmann::json::array(
                {{{"provider", "tmdb"}, {"label", "TMDB"}, {"score", 7.4}, {"scale", 10}},
                 {{"provider", "imdb"}, {"label", "IMDb"}, {"score", 7.6}, {"scale", 10}},
                 {{"provider", "rotten_tomatoes"},
                  {"label", "Rotten Tomatoes"},
                  {"kind", "critics"},
                  {"score", 87},
                  {"scale", 100}}});
          })));
  o.push_back(channelQualityVariantsProvider.overrideWith(
      state::FutureProvider<ChannelQualityVariants>::family<std::string>(
          [](state::Ref&, std::string id) -> QCoro::Task<ChannelQualityVariants> {
            // The film has a 4K copy in another source: the versions selector shows.
            if (id != "film") co_return ChannelQualityVariants{};
            QualityVariant copy;
            copy.channelId = "film-4k";
            copy.sourceId = "src-b";
            copy.name = "Harbour Lights 4K";
            copy.quality = "4K";
            copy.streamUrl = "http://127.0.0.1:9/film-4k.mkv";
            co_return ChannelQualityVariants{.variants = {copy}};
          })));
  // A film add-on answering two streams, for the picker sheet.
  o.push_back(imdbIdProvider.overrideWith(state::FutureProvider<std::string>::family<ImdbIdRequest>(
      [](state::Ref&, ImdbIdRequest) -> QCoro::Task<std::string> { co_return "tt1001"; })));
  // Echoes the add-on entry id of the request, so the streams belong to the add-on that was asked.
  // Both entries share one address and differ only in name, which is enough for a list that is
  // drawn and not played.
  o.push_back(stremioStreamsProvider.overrideWith(
      state::FutureProvider<std::vector<StremioStreamEntry>>::family<StremioStreamRequest>(
          [](state::Ref&,
             StremioStreamRequest request) -> QCoro::Task<std::vector<StremioStreamEntry>> {
            std::vector<StremioStreamEntry> entries;
            for (const char* name : {"1080p WEB-DL", "720p"}) {
              StremioStreamEntry e{.addonEntryId = request.addonEntryId.value_or(""),
                                   .addonName = "Open Films"};
              e.stream.url = "http://127.0.0.1:9/" + request.id + ".mkv";
              e.stream.name = std::string("Open Films ") + name;
              e.stream.title = "Harbour.Lights.2019 · 2.1 GB";
              entries.push_back(e);
            }
            co_return entries;
          })));
  // The film is half seen; the Xtream series stopped in S2 E3.
  const auto progressOf = [](state::Ref&, std::string channelId) -> QCoro::Task<ChannelProgress> {
    // Titles other than these two keep the default progress. The film stands at 3,725 of 7,500
    // seconds, just under half. The Xtream series is 600 of 2,400 seconds into an episode, and its
    // season and episode numbers point at the entry x2-3.
    ChannelProgress p;
    if (channelId == "film") {
      p.progressSeconds = 3725;
      p.durationSeconds = 7500;
    } else if (channelId == "xseries") {
      p.progressSeconds = 600;
      p.durationSeconds = 2400;
      p.lastSeason = 2;
      p.lastEpisode = 3;
    }
    co_return p;
  };
  // Both providers are keyed by a channel id and give the same progress type, so one function can
  // serve the two.
  for (const auto* cells : {&channelProgressProvider, &seriesProgressProvider})
    o.push_back(cells->overrideWith(
        state::FutureProvider<ChannelProgress>::family<std::string>(progressOf)));
  // Overrides the provider for this one id only. Each call of the factory makes a new notifier
  // with its own copy of the seasons.
  o.push_back(episodesProvider("xseries").overrideWith(
      [seasons = data.seasons] { return std::make_shared<TitleShotEpisodes>(seasons); }));
  o.push_back(watchedEpisodesStateProvider.overrideWith(
      state::Provider<state::AsyncValue<WatchedEpisodeKeys>>::family<std::string>(
          [](state::Ref&, const std::string&) {
            // The keys are season and episode joined by a colon, here the first two episodes of
            // season 1. The id is ignored, so the same marks apply to any series asked about.
            return state::AsyncValue<WatchedEpisodeKeys>::data(
                WatchedEpisodeKeys(std::nullopt, {"1:1", "1:2"}));
          })));
  o.push_back(batchProgressStateProvider.overrideWith(
      state::Provider<state::AsyncValue<BatchProgressMap>>::family<std::string>(
          [](state::Ref&, const std::string&) {
            BatchProgressMap map;
            // The first episode is complete at 1,000 of 1,000 seconds, the second stands at 22
            // percent, and the remaining six have no entry. The keys are the M3U episode ids built
            // above.
            map["m1-1"] = {.progressSeconds = 1000, .durationSeconds = 1000};
            map["m1-2"] = {.progressSeconds = 330, .durationSeconds = 1500};
            return state::AsyncValue<BatchProgressMap>::data(std::move(map));
          })));
  o.push_back(sourcesProvider.overrideWithData(ProfileScopedList<Source>(std::nullopt, {})));
  o.push_back(sourcePriorityMapProvider.overrideWithData({}));
  StremioAddonEntry filmAddon;
  filmAddon.id = "addon-1";
  filmAddon.name = "Open Films";
  // Declares streams for movies only, so the add-on is an offer for the film and not for the
  // series.
  filmAddon.manifest = StremioManifest::fromJson(nlohmann::json{{"id", "open.films"},
                                                                {"name", "Open Films"},
                                                                {"version", "1.0.0"},
                                                                {"resources", {"stream"}},
                                                                {"types", {"movie"}}});
  // The same entry goes into both lists, the complete one and the one read separately below; its
  // id is what selectExtension is given for the picker.
  o.push_back(stremioAllAddonsProvider.overrideWithData({filmAddon}));
  o.push_back(stremioAddonsProvider.overrideWithData({filmAddon}));
  // The overrides are moved in, so each one has to be added above this point. All models below
  // share this container and are destroyed before it.
  state::ProviderContainer container(std::move(o));
  bool ok = true;
  struct Shot {
    const char* id;
    const char* name;
    bool onTv;
  };
  const Shot shots[] = {{"film", "film", true},          {"xseries", "xtream-series", true},
                        {"mseries", "m3u-series", true}, {"live", "live", true},
                        {"failing", "error", false},     {"loading", "loading", false}};
  for (const bool tv : {false, true}) {
    PlatformUtils::setTVOverride(tv);
    for (const Shot& shot : shots) {
      // The error and loading pages are taken on the desktop layout only, which leaves four titles
      // for TV.
      if (tv && !shot.onTv) continue;
      ChannelDetailServices services;
      services.container = &container;
      services.language = "en";
      services.launchContext = [](QObject* view) { return LaunchContext{.view = view}; };
      const QVariantMap route{
          {"name", "channel"},
          {"args", QVariantMap{{"id", QString(shot.id)}, {"fromQuality", false}}}};
      // A new model for each title, kept for all sizes of that title, so the wide and narrow
      // images show the same loaded state.
      ChannelDetailScreenModel model(services, route);
      model.start();
      // Lets the provider answers and the updates that follow them arrive; for the loading title
      // the passes run out with the answer still pending.
      for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
      const auto sizes = tv ? std::vector<std::pair<int, int>>{{1920, 1080}}
                            : std::vector<std::pair<int, int>>{{1280, 800}, {500, 900}};
      for (const auto& [width, height] : sizes) {
        ok &= shoot(QStringLiteral(OMBRIX_SOURCE_DIR "/src/app/details/ChannelDetailScreen.qml"),
                    {{"model", QVariant::fromValue(&model)}}, width, height,
                    QString("%1title-page-%2-%3x%4")
                        .arg(tv ? "tv-" : "")
                        .arg(shot.name)
                        .arg(width)
                        .arg(height),
                    nullptr);
      }
      // Delivers what the last shot left queued while the model still exists.
      QCoreApplication::processEvents();
    }
  }
  // The film through its add-on: the stream picker sheet, wide and narrow.
  PlatformUtils::setTVOverride(false);
  for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{500, 900}}) {
    ChannelDetailServices services;
    services.container = &container;
    services.language = "en";
    services.launchContext = [](QObject* view) { return LaunchContext{.view = view}; };
    // Built anew for each size, because opening and closing the sheet changes the model.
    ChannelDetailScreenModel model(
        services, QVariantMap{{"name", "channel"},
                              {"args", QVariantMap{{"id", "film"}, {"fromQuality", false}}}});
    model.start();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    // The content model can be null, so it is tested before use. The add-on has to be chosen
    // before play is called, as play acts on the current choice.
    if (model.contentModel()) model.contentModel()->selectExtension("addon-1");
    model.play();
    // Play asks for the streams through providers, so a second round of passes is needed before
    // the sheet has entries to draw.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    ok &= shoot(QStringLiteral(OMBRIX_SOURCE_DIR "/src/app/details/ChannelDetailScreen.qml"),
                {{"model", QVariant::fromValue(&model)}}, width, height,
                QString("title-page-film-streams-%1x%2").arg(width).arg(height), nullptr);
    // Closes the sheet and lets that take effect before the model is destroyed at the end of the
    // pass.
    model.dismissSheet();
    QCoreApplication::processEvents();
  }
  PlatformUtils::setTVOverride(std::nullopt);
  return ok;
}

}  // namespace ombrix

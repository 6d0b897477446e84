#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "backend/standin_titles.h"
#include "models/rules/display_name_rules.h"
#include "runtime/http/http_client.h"
#include "support/backend_fixture.h"
#include "support/test_support.h"
#include "xtream-panel/panel_catalogue.h"

namespace ombrix::standin {
namespace {

using ombrix::test::await;

// The panel sizes name the catalogue to cover; the 50 films and 20 series come on top and belong
// to no source. The count checks of the first test rest on these two numbers.
BackendOptions demoTitles() {
  BackendOptions options = test::standinTestOptions();
  options.titles.panels.push_back(tools::kDemoPanelSizes);
  options.titles.unsourcedMovies = 50;
  options.titles.unsourcedSeries = 20;
  return options;
}

TEST(StandinTitles, EveryFilmAndSeriesOfTheDemoPanelResolves) {
  auto backend = test::startStandinBackend(demoTitles());
  const auto account = test::registerAccount(backend->baseUrl(), "titles@example.com");
  const std::string source = insertSource(backend->db(), account.userId, {{"url", "http://p/a"}});

  // The items as a sync sends them: the cleaned name and the year it carries.
  const tools::PanelSizes& s = tools::kDemoPanelSizes;
  // Built in memory from the seed and counts, so no panel server has to run.
  const tools::PanelCatalogue panel(s.seed, s.liveCount, s.movieCount, s.seriesCount,
                                    s.categoryCount);
  nlohmann::json items = nlohmann::json::array();
  // The reference is a kind letter and an index, such as "m0" or "s12". The checks on the answer
  // take both apart again to find the catalogue entry.
  auto item = [&](const std::string& ref, const std::string& name, const char* type) {
    nlohmann::json i = {
        {"source_local_ref", ref}, {"name", cleanDisplayName(name)}, {"type", type}};
    // A name without a year is sent without the field.
    if (auto year = extractYearFromName(name)) i["year"] = *year;
    items.push_back(i);
  };
  for (uint64_t i = 0; i < panel.movieCount(); ++i) {
    item("m" + std::to_string(i), panel.movie(i).name, "movie");
  }
  for (uint64_t i = 0; i < panel.seriesCount(); ++i) {
    item("s" + std::to_string(i), panel.series(i).name, "series");
  }

  http::HttpClient client(http::HttpClientOptions{backend->baseUrl()});
  http::HttpRequest request = http::HttpRequest::post(
      "/profiles/p1/sources/" + source + "/tmdb-resolve", nlohmann::json{{"items", items}});
  request.header("Authorization", "Bearer " + account.accessToken);
  const nlohmann::json answer = await(client.send(request)).json();
  ASSERT_EQ(answer["resolved"].size(), items.size());

  std::set<std::string> imdbIds;
  for (const auto& hit : answer["resolved"]) {
    const std::string ref = hit["source_local_ref"];
    const std::string type = ref[0] == 'm' ? "movie" : "series";
    const auto title = findTitle(backend->db(), type, hit["tmdb_id"].get<int64_t>());
    ASSERT_TRUE(title) << ref;
    EXPECT_FALSE(title->title.empty());
    EXPECT_FALSE(title->genres.empty()) << ref;
    EXPECT_EQ(hit["genres"], nlohmann::json(title->genres));
    // TMDB's rating is the one the panel gives (panels copy it), so a title
    // reads the same on the source's cards and on its page.
    const uint64_t index = std::stoull(ref.substr(1));
    const std::string panelRating =
        ref[0] == 'm' ? panel.movie(index).rating : panel.series(index).rating;
    // Compares in whole tenths: 7.3 becomes 73 and then the text "7.3", whatever tiny error the
    // double carries.
    const int64_t tenths = std::llround(title->rating * 10);
    EXPECT_EQ(std::to_string(tenths / 10) + "." + std::to_string(tenths % 10), panelRating) << ref;
    EXPECT_EQ(title->posterPath,
              standinArtworkPath(ArtworkKind::poster, type + "-" + std::to_string(title->tmdbId)));
    // The IMDb id has to lead back to the same record, which fails if two titles share one.
    const auto byImdb = findTitleByImdbId(backend->db(), title->imdbId);
    ASSERT_TRUE(byImdb);
    EXPECT_EQ(byImdb->tmdbId, title->tmdbId);
    imdbIds.insert(title->imdbId);
  }
  // A film's title drops the year its panel name carries; the year stays.
  const tools::PanelMovie first = panel.movie(0);
  // Relies on the answer keeping the order sent: film "m0" was pushed first.
  const auto firstHit = answer["resolved"][0];
  const auto film = findTitle(backend->db(), "movie", firstHit["tmdb_id"].get<int64_t>());
  EXPECT_EQ(film->title + " (" + std::to_string(film->year) + ")", first.name);

  // Titles no source carries are there besides, under names no panel uses.
  TitleQuery all;
  const int64_t films = countTitles(backend->db(), all);
  EXPECT_GT(films, 50);
  all.type = "series";
  // Strictly greater, since the unsourced series alone would give exactly 20.
  EXPECT_GT(countTitles(backend->db(), all), 20);
  EXPECT_EQ(findTitle(backend->db(), "movie", 1), std::nullopt);
}

TEST(StandinTitles, AFileKeptAcrossStartsKeepsItsIds) {
  test::TempDir dir;
  BackendOptions options = demoTitles();
  options.dbPath = (dir.path() / "backend.sqlite").string();
  // Each call opens a backend on the same file and destroys it on return, so the second call reads
  // what the first left behind.
  auto ids = [&] {
    StandinBackend backend(options);
    TitleQuery query;
    query.limit = 1000;
    std::vector<std::pair<int64_t, std::string>> out;
    for (const auto& t : queryTitles(backend.db(), query)) out.emplace_back(t.tmdbId, t.title);
    return out;
  };
  const auto first = ids();
  // Two empty lists would compare equal and prove nothing.
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(ids(), first);
}

}  // namespace
}  // namespace ombrix::standin

#include "ombrix_point_shots.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include "app/details/ombrix_point_view_model.h"
#include "app/details/rate_form_model.h"
#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "base/async/async.h"
#include "base/async/clock.h"
#include "core/api/api_config.h"
#include "core/api/backend_client.h"
#include "core/preferences/token_storage.h"
#include "core/ratings/ombrix_point.h"
#include "providers/api_cells.h"
#include "providers/profile_cells.h"
#include "runtime/http/http_client.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "runtime/platform/platform_utils.h"

namespace ombrix {

namespace {

using nlohmann::json;

constexpr int64_t kShotFilm = 603;

// Pumps the event loop until `done` holds, checking it before each pass, and gives up with false
// after ten seconds. The event loop has to run here because the awaited replies arrive through it
// on this same thread.
template <typename F>
bool waitForCommunity(F done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > 10000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Runs `task` to its end on the event loop.
template <typename T>
T finish(QCoro::Task<T> task) {
  // The result lives in shared storage because the detached coroutine may still be running when
  // the wait times out, and it then needs a valid place to write. On a timeout the caller gets a
  // default-made T, so T must be default constructible and a failure looks like an empty value.
  auto result = std::make_shared<std::optional<T>>();
  detach(
      [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<void> {
        *out = co_await std::move(t);
      }(std::move(task), result),
      "community shots");
  waitForCommunity([&] { return result->has_value(); });
  return result->has_value() ? std::move(**result) : T{};
}

// An account with one profile, Ana, whose tokens the client uses; the
// title's community: ratings, reviews (one with a spoiler) and Ana's own.
std::string seedCommunity(standin::StandinBackend& backend) {
  http::HttpClient raw({backend.baseUrl()});
  const json reply = finish(raw.post("/auth/register", json{{"email", "shots@example.com"},
                                                            {"password", "correct horse"},
                                                            {"locale", "en"}}))
                         .json();
  // Wrapped to return a bool because `finish` stores its result in an optional, which can't hold
  // void. The tokens must be saved before a client makes signed-in requests.
  finish([](json tokens) -> QCoro::Task<bool> {
    co_await TokenStorage::saveTokens(tokens["access_token"], tokens["refresh_token"]);
    co_return true;
  }(reply["tokens"]));
  const std::string owner = reply["user"]["id"];
  std::string ana = standin::insertProfile(backend.db(), owner, {{"name", "Ana"}}, 1000);
  // Fifteen ratings with the sum 58: five 5s, six 4s, two 3s, one 2 and one 1. Ana's 4 below makes
  // it sixteen with the sum 62, a mean of 3.875, so every star value has at least one vote.
  const int values[] = {5, 5, 5, 5, 4, 4, 4, 4, 4, 3, 3, 2, 5, 4, 1};
  for (size_t i = 0; i < std::size(values); ++i) {
    // Each rating gets its own rater id, from rater-0 to rater-14, so that they stand for
    // different people.
    standin::seedCommunityRating(backend.db(), "rater-" + std::to_string(i), "movie", kShotFilm,
                                 values[i]);
  }
  standin::seedCommunityRating(backend.db(), ana, "movie", kShotFilm, 4);
  const char* reviews[][3] = {
      {"Léa", "The harbour scenes are stunning and the score stays with you for days.", "0"},
      {"Marco", "Slow first act, but the last half hour is worth every minute.", "0"},
      {"Sam", "The twist in the lighthouse changes everything you saw before.", "1"},
      {"Yuki", "A quiet, patient film. Not for everyone, exactly right for me.", "0"},
  };
  // Falls by three for each review, giving the counts 12, 9, 6 and 3, so no two reviews tie on
  // helpfulness.
  int helpful = 12;
  for (const auto& r : reviews) {
    standin::seedCommunityReview(backend.db(), "movie", kShotFilm,
                                 {{"id", std::string("shot-") + r[0]},
                                  {"author_name", r[0]},
                                  {"rating", 3 + helpful % 3},
                                  {"text", r[1]},
                                  {"contains_spoilers", std::string(r[2]) == "1"},
                                  {"helpful_count", helpful},
                                  {"language", "en"}});
    helpful -= 3;
  }
  return ana;
}

// Fixed scores for the panel, needing no backend. The text to show is passed ready made because
// the sources write scores differently: 87 becomes "87%" while 71 becomes "71/100".
QVariantList shotRatings() {
  QVariantList out;
  auto add = [&](const char* provider, const char* label, const char* kind, double score,
                 const char* shown) {
    out << QVariantMap{{"provider", provider}, {"label", label}, {"kind", kind},
                       {"score", score},       {"scale", 10},    {"displayScore", shown}};
  };
  add("tmdb", "TMDB", "audience", 7.3, "7.3/10");
  add("rotten_tomatoes", "Rotten Tomatoes", "critics", 87, "87%");
  add("rotten_tomatoes_audience", "Rotten Tomatoes Audience", "audience", 90, "90%");
  add("imdb", "IMDb", "audience", 7.8, "7.8/10");
  add("metascore", "Metacritic", "critics", 71, "71/100");
  return out;
}

}  // namespace

bool shootOmbrixPointViews(const ShootFile& shoot) {
  // Storage of its own, holding the stand-in account's tokens.
  TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                           std::make_shared<InMemorySecureStorage>(), nullptr});
  standin::StandinBackend backend;
  // The backend has to be started before its address is read, and the token storage above has to
  // be in place before the seeding saves tokens into it.
  backend.start();
  const std::string api = backend.baseUrl();
  ApiConfig::setBaseUrl(api);
  setDeviceLocaleForTesting(QLocale(QStringLiteral("en_GB")));
  const std::string ana = seedCommunity(backend);
  bool ok = true;
  {
    // A fixed clock keeps texts that depend on the current time the same from run to run. It is
    // declared before the container, so it is destroyed after it.
    FakeClock clock(DateTime::local(2026, 3, 2, 20, 30));
    state::ProviderContainer container({backendClientProvider.overrideWith([api](state::Ref&) {
                                         BackendClientOptions options;
                                         options.baseUrl = api;
                                         return std::make_shared<BackendClient>(std::move(options));
                                       })},
                                       clock);
    // The profile is selected first and then awaited, so the view models below start with Ana as
    // the current profile.
    container.read(selectedProfileIdProvider.notifier()).select(ana);
    finish(container.read(currentProfileProvider.future()));
    const QString host = QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/OmbrixPointShot.qml");
    for (const bool tv : {false, true}) {
      PlatformUtils::setTVOverride(tv);
      const auto sizes = tv ? std::vector<std::pair<int, int>>{{1920, 1080}, {1280, 720}}
                            : std::vector<std::pair<int, int>>{{1280, 800}, {500, 900}};
      const QString prefix = tv ? QStringLiteral("tv-") : QString();
      for (const auto& [width, height] : sizes) {
        const QString size = QString("%1x%2").arg(width).arg(height);
        // Both models are made anew for each size, so no state carries over from the previous
        // picture. They are locals handed over by pointer and stay alive until after their shots.
        OmbrixPointViewModel view(OmbrixPointViewModel::Services{&container, tv},
                                  OmbrixPointKey{kShotFilm, "movie"}, "Harbour Lights");
        view.start();
        // The result of the wait is ignored: after a timeout the picture is still taken, in
        // whatever state the view has reached.
        waitForCommunity(
            [&] { return view.body() == OmbrixPointViewModel::Body::content && view.loaded(); });
        ok &= shoot(host, {{"viewModel", QVariant::fromValue(&view)}}, width, height,
                    prefix + "community-reviews-" + size, nullptr);

        RateFormModel form(RateFormModel::Services{&container, tv},
                           OmbrixPointKey{kShotFilm, "movie"}, "Harbour Lights", false);
        form.start();
        // The comment is added only after this wait, because the form learns from its loading
        // whether reviews are allowed.
        waitForCommunity([&] { return form.loaded() && form.reviewsAllowed(); });
        form.addComment();
        form.setEditorText("The harbour scenes are stunning.");
        ok &= shoot(host, {{"formModel", QVariant::fromValue(&form)}}, width, height,
                    prefix + "community-rating-form-" + size, nullptr);

        ok &= shoot(host, {{"ratings", shotRatings()}}, width, height,
                    prefix + "ratings-panel-" + size, "pillPopup");
      }
    }
    PlatformUtils::setTVOverride(std::nullopt);
    // Disposal is asynchronous, so it is run to its end here, while the backend still answers and
    // before the block destroys the container and the clock.
    finish([](state::ProviderContainer& c) -> QCoro::Task<bool> {
      co_await c.dispose();
      co_return true;
    }(container));
  }
  setDeviceLocaleForTesting(std::nullopt);
  ApiConfig::setBaseUrl("");
  backend.stop();
  TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                           std::make_shared<InMemorySecureStorage>(), nullptr});
  return ok;
}

}  // namespace ombrix

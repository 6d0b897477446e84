#pragma once

// The community rating views' fixture: the stand-in backend with an account
// of three profiles (Ana, Ben and the kids profile Kid), a container whose
// backend client talks to it, Ana selected, and helpers that open the form
// and the view and count the requests the backend received.
#include <gtest/gtest.h>

#include "app/details/ombrix_point_view_model.h"
#include "app/details/rate_form_model.h"
#include "backend/routes.h"
#include "core/ratings/ombrix_point.h"
#include "providers/ombrix_point_cells.h"
#include "providers/profile_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/test_support.h"

namespace ombrix::test {

using namespace std::chrono_literals;

inline constexpr int64_t kFilm = 603;

class CommunityOverStandin : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    AppLocalizations::instance().setLocale({"en", ""});
    setDeviceLocaleForTesting(QLocale(QStringLiteral("en_GB")));
    owner = signUp("community@example.com");
    ana = standin::insertProfile(backend->db(), owner, {{"name", "Ana"}}, 1000);
    ben = standin::insertProfile(backend->db(), owner, {{"name", "Ben"}}, 1000);
    kid = standin::insertProfile(backend->db(), owner, {{"name", "Kid"}, {"is_kids", true}}, 1000);
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(standinClientOverride());
    // The player of the prompt's test keeps its history here.
    overrides.push_back(appDatabaseIn(dir.path()));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides), clock);
    select(ana);
    // Cleared last, so the requests made by the set-up and the profile selection don't count in a
    // test.
    backend->clearCalls();
  }
  void TearDown() override {
    // The models hold the container's raw pointer, so they go before it is disposed.
    view.reset();
    form.reset();
    if (container) await(container->dispose());
    container.reset();
    setDeviceLocaleForTesting(std::nullopt);
    BackendTest::TearDown();
  }

  // Returns once the current profile has resolved to the new id. Switching without this wait could
  // let a following read still see the previous profile.
  void select(const std::string& profile) {
    container->read(selectedProfileIdProvider.notifier()).select(profile);
    ASSERT_EQ(await(container->read(currentProfileProvider.future())).id, profile);
  }
  std::string base(const std::string& profile) const {
    return "/profiles/" + profile + "/ombrixpoint/movie/" + std::to_string(kFilm);
  }
  // Both method and path must match exactly; each match adds true, that is 1, to the count.
  size_t calls(const std::string& method, const std::string& path) const {
    size_t n = 0;
    for (const auto& call : backend->calls()) n += call.method == method && call.path == path;
    return n;
  }
  size_t callsEndingWith(const std::string& tail) const {
    size_t n = 0;
    for (const auto& call : backend->calls()) n += call.path.ends_with(tail);
    return n;
  }
  // The profile's own rating and review, written as the form would.
  void storeReview(const std::string& profile, int rating, const std::string& text) {
    // These are two real PUT requests, so they appear in the backend's record and in calls().
    BackendClient& client = api();
    await(client.put(base(profile) + "/rating", nlohmann::json{{"value", rating}}));
    await(client.put(base(profile) + "/comment", nlohmann::json{{"text", text},
                                                                {"language", "en"},
                                                                {"contains_spoilers", false},
                                                                {"expected_revision", nullptr}}));
  }
  RateFormModel& openForm() {
    form = std::make_unique<RateFormModel>(RateFormModel::Services{container.get(), false},
                                           OmbrixPointKey{kFilm, "movie"}, "Film", false);
    form->start();
    // A failed load ends the wait too, which lets a test open the form on an error. EXPECT is used
    // because ASSERT can't return from a function with a result.
    EXPECT_TRUE(processEventsUntil([&] { return form->loaded() || form->loadFailed(); }, 5s));
    // The summary cell answers for the review permission.
    EXPECT_TRUE(processEventsUntil(
        [&] {
          return container->read(ombrixPointSummaryProvider({kFilm, "movie"})).hasValue();
        },
        5s));
    return *form;
  }
  bool saved(RateFormModel& f) {
    await(f.saveNow());
    return !f.saveFailed();
  }
  OmbrixPointViewModel& openView() {
    view = std::make_unique<OmbrixPointViewModel>(
        OmbrixPointViewModel::Services{container.get(), false}, OmbrixPointKey{kFilm, "movie"},
        "Film");
    view->start();
    // Both conditions are needed: the body may have left its loading state while a load is still
    // running.
    EXPECT_TRUE(processEventsUntil(
        [&] { return view->body() != OmbrixPointViewModel::Body::loading && !view->loading(); },
        5s));
    return *view;
  }
  void seedReviews(const std::vector<std::string>& ids) {
    for (const std::string& id : ids) {
      // The texts derive from the id: "r1" gives the author "Zoë r1" and the text "About r1".
      standin::seedCommunityReview(backend->db(), "movie", kFilm,
                                   {{"id", id},
                                    {"author_name", "Zoë " + id},
                                    {"rating", 4},
                                    {"text", "About " + id},
                                    {"language", "en"}});
    }
  }
  // Reads through view, so openView must have run first. The order is the list's own.
  std::vector<std::string> shownIds() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < view->reviews()->list().size(); ++i) {
      out.push_back(ReviewList::idOf(view->reviews()->list().at(i)));
    }
    return out;
  }

  // Members are destroyed in reverse order, so the directory and the clock outlive the container
  // built on them.
  TempDir dir;
  FakeClock clock;
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<RateFormModel> form;
  std::unique_ptr<OmbrixPointViewModel> view;
  std::string owner, ana, ben, kid;
};

}  // namespace ombrix::test

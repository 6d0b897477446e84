/*
 * Checks the expiration banner, first through its text and eligibility functions and then through
 * its model over a provider container. In the model tests the expiry is set on a panel, add stores
 * a source for it, show builds the container and the banner, and settleAccounts waits for the
 * panels' answers. Expiry times and container share one fake clock, so moving it changes the time
 * left without waiting.
 */
#include <gtest/gtest.h>

#include "app/sources/source_expiration_banner_model.h"
#include "backend/routes.h"
#include "providers/source_cells.h"
#include "providers/source_expiration_cells.h"
#include "providers/source_status_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "xtream_panel.h"

namespace ombrix::test {
namespace {

// The profile row in the backend and the overridden current profile both use this id and have to
// agree on it.
constexpr const char* kBannerProfile = "8d3e4f5a-6b7c-4d8e-9f0a-1b2c3d4e5f6a";
constexpr int64_t kDay = 86'400;

TEST(SourceExpirationText, FollowsTheTimeLeft) {
  const AppLocalizations& l10n = AppLocalizations::instance();
  const DateTime now = DateTime::utc(2026, 6, 1, 12);
  // Builds the expiry from an offset in seconds, which is scaled to microseconds; a negative
  // offset lies in the past.
  auto at = [&](int64_t seconds) {
    return DateTime::fromMicrosecondsSinceEpoch(now.microsecondsSinceEpoch() + seconds * 1'000'000,
                                                true);
  };
  // Days are rounded up: 86,401 seconds give "2 days left", while exactly 86,400 give "1 day
  // left". Thirty days, or 2,592,000 seconds, is the last value with a text; one second more gives
  // none. Zero already counts as expired.
  const std::vector<std::pair<int64_t, std::optional<QString>>> cases = {
      {31 * kDay, std::nullopt},
      {30 * kDay + 1, std::nullopt},
      {30 * kDay, QString("30 days left")},
      {29 * kDay + 3600, QString("30 days left")},
      {kDay + 1, QString("2 days left")},
      {kDay, QString("1 day left")},
      {3 * 3600, QString("Less than a day left")},
      {1, QString("Less than a day left")},
      {0, QString("Expired")},
      {-kDay, QString("Expired")},
  };
  for (const auto& [left, expected] : cases) {
    EXPECT_EQ(expirationRemainingText(l10n, at(left), now), expected) << left;
  }
}

TEST(SourceExpirationText, OnlyOwnXtreamAccountsQualify) {
  Source xtream;
  xtream.sourceType = SourceKind::xtream;
  EXPECT_TRUE(qualifiesForExpirationBanner(xtream));
  // The same object is used again, so the read-only flag alone turns the answer around.
  xtream.isReadOnly = true;
  EXPECT_FALSE(qualifiesForExpirationBanner(xtream));
  // For a playlist the address decides: one with get.php and credentials leads to an account, a
  // plain list file does not.
  Source playlist;
  playlist.url = "http://panel.test:8080/get.php?username=ada&password=pw&type=m3u_plus";
  EXPECT_TRUE(qualifiesForExpirationBanner(playlist));
  playlist.url = "http://lists.test/channels.m3u";
  EXPECT_FALSE(qualifiesForExpirationBanner(playlist));
}

// The current profile's sources on the stand-in, each backed by a panel
// whose account expires when the test says; the banner on a fake clock.
class SourceExpirationBanner : public BackendTest {
 protected:
  // The base class goes first because the backend it starts is needed for the sign-up and the
  // profile row.
  void SetUp() override {
    BackendTest::SetUp();
    owner = signUp("ada@example.com");
    standin::insertProfile(backend->db(), owner, {{"id", kBannerProfile}, {"name", "P"}}, 1000);
  }
  // The container is disposed before the base class takes down the backend that its client talks
  // to.
  void TearDown() override {
    stop();
    BackendTest::TearDown();
  }
  // The banner holds a plain pointer to the container, so it goes first. Both pointers end up
  // null, which makes a second call harmless; the restart test relies on this, as TearDown calls
  // it again.
  void stop() {
    banner.reset();
    if (container) await(container->dispose());
    container.reset();
  }
  int64_t nowSeconds() const { return clock.now().secondsSinceEpoch(); }
  // Writes the source to the backend and returns the matching object for the app's list, so the
  // two agree on id, name and kind. readOnly is set only on the returned object, and url stays
  // empty for an Xtream source because its row has none.
  Source add(const char* id, tools::XtreamPanel& panel, bool asPlaylist, bool readOnly = false) {
    nlohmann::json row = {{"id", id}, {"name", std::string("Panel ") + id}};
    if (asPlaylist) {
      row["source_type"] = "m3u";
      row["url"] = panel.baseUrl() + "/get.php?username=demo&password=demo&type=m3u_plus";
    } else {
      row["source_type"] = "xtream";
      row["xtream_host"] = panel.baseUrl();
      row["xtream_username"] = "demo";
      row["xtream_password"] = "demo";
    }
    standin::insertSource(backend->db(), owner, row);
    Source s;
    s.id = id;
    s.name = row["name"];
    s.sourceType = asPlaylist ? SourceKind::m3u : SourceKind::xtream;
    s.url = row.value("url", "");
    s.isReadOnly = readOnly;
    return s;
  }
  // Call stop before showing again: the container is replaced first, while an old banner would
  // still point to it. The clock goes into the container, so the test's advances also reach its
  // timers.
  void show(std::vector<Source> sources) {
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(standinClientOverride());
    overrides.push_back(appDatabaseIn(dbDir.path()));
    overrides.push_back(localSourceSyncStateRepositoryProvider.overrideWithValue(nullptr));
    overrides.push_back(
        currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
          co_return Profile{kBannerProfile, "P"};
        }));
    overrides.push_back(sourcesProvider.overrideWith(
        [sources](state::Ref&) -> QCoro::Task<ProfileScopedList<Source>> {
          co_return ProfileScopedList<Source>(std::nullopt, sources);
        }));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides), clock);
    banner = std::make_unique<SourceExpirationBannerModel>(container.get());
    banner->start();
  }
  // Reduces each card to its source id and remaining text and keeps the banner's order, which the
  // tests compare as well.
  std::vector<std::pair<QString, QString>> cards() const {
    std::vector<std::pair<QString, QString>> out;
    for (const QVariant& c : banner->cards()) {
      out.emplace_back(c.toMap()["sourceId"].toString(), c.toMap()["remaining"].toString());
    }
    return out;
  }
  // Waits until the account answers of these sources have arrived.
  void settleAccounts(std::initializer_list<const char*> ids) {
    // Reading a provider can itself start its request. The read-only source is therefore left out
    // by the callers, as they expect its panel to receive none.
    ASSERT_TRUE(processEventsUntil([&] {
      for (const char* id : ids) {
        if (!container->read(xtreamAccountInfoProvider(std::string(id))).hasValue()) return false;
      }
      return true;
    }));
  }

  FakeClock clock{DateTime::systemNow()};
  TempDir dbDir;
  std::string owner;
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<SourceExpirationBannerModel> banner;
  // One panel per source keeps expiry dates and request counts apart.
  tools::XtreamPanel soon, later, playlist, lent;
};

TEST_F(SourceExpirationBanner, CardsFollowTheClockAndStayClosedAfterARestart) {
  // Expiries are set before the banner is shown, so the first answers already carry them. The
  // second lies 3,600 seconds beyond the 30-day limit and has no card at first. The last is near
  // enough to qualify by time, so only its read-only flag keeps it out.
  soon.setExpiry(nowSeconds() + 3 * kDay);
  later.setExpiry(nowSeconds() + 30 * kDay + 3600);
  playlist.setExpiry(nowSeconds() - kDay);
  lent.setExpiry(nowSeconds() + kDay);
  const std::vector<Source> sources{add("soon", soon, false), add("later", later, false),
                                    add("playlist", playlist, true),
                                    add("lent", lent, false, true)};
  show(sources);
  settleAccounts({"soon", "later", "playlist"});
  ASSERT_TRUE(processEventsUntil([&] { return cards().size() == 2; }));
  using Card = std::pair<QString, QString>;
  EXPECT_EQ(cards(), (std::vector<Card>{{"soon", "3 days left"}, {"playlist", "Expired"}}));
  EXPECT_EQ(lent.requestCount(""), 0u);  // a read-only source is never asked

  // An hour later the 60-second redraw brings the second card in; the panels
  // are not asked again.
  clock.advance(std::chrono::minutes(61));
  EXPECT_EQ(cards(),
            (std::vector<Card>{
                {"soon", "3 days left"}, {"later", "30 days left"}, {"playlist", "Expired"}}));
  EXPECT_EQ(soon.requestCount(""), 1u);

  banner->close("soon");
  EXPECT_EQ(cards(), (std::vector<Card>{{"later", "30 days left"}, {"playlist", "Expired"}}));
  // The card disappears at once, but the stored mark may arrive later. Stopping before it is
  // written could lose it and bring the card back after the restart.
  ASSERT_TRUE(processEventsUntil(
      [&] { return prefs->get("source_expiration_dismissed_soon") == std::string("true"); }));

  // After a restart the closed card stays away.
  stop();
  show(sources);
  settleAccounts({"soon", "later", "playlist"});
  ASSERT_TRUE(processEventsUntil([&] { return cards().size() == 2; }));
  // The count alone could also be met with the closed card among the two, so the first entry is
  // checked too.
  EXPECT_EQ(cards()[0].first, "later");
}

}  // namespace
}  // namespace ombrix::test

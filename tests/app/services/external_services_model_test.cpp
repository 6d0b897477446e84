// The outside-services page's cards: each status line and attention mark
// from its cell, and the tracker cards following the current profile while
// the TMDB and OpenSubtitles cards keep their state.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/services/external_services_model.h"
#include "core/preferences/token_storage.h"
#include "providers/personal_tmdb_cells.h"
#include "providers/profile_cells.h"
#include "providers/simkl_seenr_cells.h"
#include "providers/trakt_cells.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/personal_tmdb_credential_override.h"
#include "support/test_support.h"

namespace ombrix::test {
namespace {

// What a card shows at one moment, with the text and the mark read together.
struct CardLine {
  QString text;
  bool attention;
};

CardLine lineOf(const ExternalServiceCard* card) {
  return {card->statusText(), card->needsAttention()};
}

// The OpenSubtitles card reads its account from the preferences.
class ExternalServicesCards : public ::testing::Test {
 protected:
  // The storage is configured for the whole process. Fresh in-memory stores hold no OpenSubtitles
  // account, which is why that card reads "Not connected" below.
  void SetUp() override {
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
  }
  // Without this, the stores of one test would stay configured for whatever runs next in the
  // process.
  void TearDown() override { TokenStorage::resetForTesting(); }
};

// Trakt and SIMKL vary by case, while Seenr fails, TMDB has a key and OpenSubtitles has no account
// in all of them, so each pass also shows that the cards do not affect one another.
TEST_F(ExternalServicesCards, StatusLinesFollowEachCell) {
  struct Case {
    const char* name;
    TraktStatus trakt;
    DeviceSyncStatus simkl;
    QString traktLine;
    bool traktAttention;
    QString simklLine;
    bool simklAttention;
  };
  // The cases fix which fact wins. Not configured beats connected, as the last Trakt row shows. An
  // invalid authorisation beats the connected flag, whether that is true (Trakt) or false (SIMKL).
  // An empty user name drops the separator along with the name.
  const std::vector<Case> cases = {
      {"connected with a name",
       {.configured = true, .connected = true, .username = "jo"},
       {.configured = true},
       QStringLiteral("Connected · jo"),
       false,
       QStringLiteral("Not connected"),
       false},
      {"connected without a name",
       {.configured = true, .connected = true, .username = ""},
       {.configured = true, .connected = true},
       QStringLiteral("Connected"),
       false,
       QStringLiteral("Connected"),
       false},
      {"lapsed link",
       {.configured = true, .connected = true, .username = "jo", .authInvalid = true},
       {.configured = true, .connected = false, .authInvalid = true},
       QStringLiteral("Reconnect your account to resume syncing."),
       true,
       QStringLiteral("Reconnect your account to resume syncing."),
       true},
      {"not configured",
       {.configured = false, .connected = true},
       {},
       QStringLiteral("This service is not available right now."),
       false,
       QStringLiteral("This service is not available right now."),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state::ProviderContainer container({
        currentProfileProvider.overrideWithData(Profile{.id = "p1", .name = "One"}),
        traktStatusProvider.overrideWithData(c.trakt),
        simklStatusProvider.overrideWithData(c.simkl),
        seenrStatusProvider.overrideWith([](state::Ref&) -> QCoro::Task<DeviceSyncStatus> {
          // The co_return after the throw is never reached, but it makes the lambda a coroutine.
          // The exception is therefore stored in the task, and the cell ends in an error instead
          // of the call itself throwing.
          throw std::runtime_error("status failed");
          co_return DeviceSyncStatus{};
        }),
        test::personalTmdbCredentialBuiltBy(
            [](state::Ref&) -> QCoro::Task<std::optional<std::string>> {
              co_return std::optional<std::string>("key");
            }),
    });
    ExternalServicesModel model(container);
    // The failing Seenr cell settles through the event loop. Its attention mark shows that the
    // error has arrived, and the other cards are read after that.
    ASSERT_TRUE(processEventsUntil([&] { return model.seenr()->needsAttention(); }));
    EXPECT_EQ(lineOf(model.trakt()).text, c.traktLine);
    EXPECT_EQ(lineOf(model.trakt()).attention, c.traktAttention);
    EXPECT_EQ(lineOf(model.simkl()).text, c.simklLine);
    EXPECT_EQ(lineOf(model.simkl()).attention, c.simklAttention);
    // A failed status gets a line of its own, distinct from "Not connected" and from a service
    // that is not configured.
    EXPECT_EQ(model.seenr()->statusText(),
              QStringLiteral("Couldn\u2019t load or update this service. Try again."));
    EXPECT_EQ(model.tmdb()->statusText(),
              QStringLiteral("Your TMDB API is used for content details."));
    EXPECT_EQ(model.subtitles()->statusText(), QStringLiteral("Not connected"));
    EXPECT_FALSE(model.subtitles()->needsAttention());
  }
}

// A stored but empty key counts as no key. A failed read is told apart from a missing key: it has
// another line and asks for attention.
TEST_F(ExternalServicesCards, TmdbLineByCredential) {
  struct Case {
    const char* name;
    bool fails;
    std::optional<std::string> credential;
    QString line;
    bool attention;
  };
  const std::vector<Case> cases = {
      {"none", false, std::nullopt, QStringLiteral("Get content details directly from TMDB."),
       false},
      {"empty", false, std::string(), QStringLiteral("Get content details directly from TMDB."),
       false},
      {"stored", false, std::string("abc"),
       QStringLiteral("Your TMDB API is used for content details."), false},
      {"failed", true, std::nullopt,
       QStringLiteral("Couldn't save the change. Check your TMDB key and connection, then try "
                      "again."),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state::ProviderContainer container({
        currentProfileProvider.overrideWithData(Profile{.id = "p1", .name = "One"}),
        traktStatusProvider.overrideWithData(TraktStatus{}),
        simklStatusProvider.overrideWithData(DeviceSyncStatus{}),
        seenrStatusProvider.overrideWithData(DeviceSyncStatus{}),
        test::personalTmdbCredentialBuiltBy(
            [c](state::Ref&) -> QCoro::Task<std::optional<std::string>> {
              // Fails inside the coroutine, so the model meets an error in the cell, as it would
              // when the secure storage cannot be read.
              if (c.fails) throw std::runtime_error("secure storage failed");
              co_return c.credential;
            }),
    });
    ExternalServicesModel model(container);
    // Waits for the line itself because the credential arrives asynchronously. On a timeout the
    // message prints the line that was shown instead.
    ASSERT_TRUE(processEventsUntil([&] { return model.tmdb()->statusText() == c.line; }))
        << model.tmdb()->statusText().toStdString();
    EXPECT_EQ(model.tmdb()->needsAttention(), c.attention);
  }
}

TEST_F(ExternalServicesCards, AProfileSwitchCollapsesOnlyTheTrackerCards) {
  // Shared with the profile cell below, which reads it each time it is built, so the test can
  // change the profile without replacing the override.
  auto profileId = std::make_shared<std::string>("p1");
  state::ProviderContainer container({
      currentProfileProvider.overrideWith([profileId](state::Ref&) -> QCoro::Task<Profile> {
        co_return Profile{.id = *profileId, .name = "Someone"};
      }),
      traktStatusProvider.overrideWithData(TraktStatus{.configured = true}),
      simklStatusProvider.overrideWithData(DeviceSyncStatus{.configured = true}),
      seenrStatusProvider.overrideWithData(DeviceSyncStatus{.configured = true}),
      test::personalTmdbCredentialBuiltBy(
          [](state::Ref&) -> QCoro::Task<std::optional<std::string>> {
            co_return std::optional<std::string>();
          }),
  });
  ExternalServicesModel model(container);
  // The identity joins the service and the profile, so p1 gives "trakt-p1". It changes with the
  // profile, which makes it a sign that the switch has reached the cards.
  ASSERT_TRUE(processEventsUntil([&] { return model.trakt()->identity() == "trakt-p1"; }));
  EXPECT_EQ(model.simkl()->identity(), QStringLiteral("simkl-p1"));
  EXPECT_EQ(model.seenr()->identity(), QStringLiteral("seenr-p1"));
  // Empty because this card belongs to no profile, so a switch gives it no reason to start afresh.
  EXPECT_EQ(model.tmdb()->identity(), QString());
  const std::vector<ExternalServiceCard*> cards = {model.trakt(), model.simkl(), model.seenr(),
                                                   model.tmdb(), model.subtitles()};
  // All five are opened first; otherwise a card that was never open would look the same as one
  // that the switch collapsed.
  for (ExternalServiceCard* card : cards) {
    EXPECT_FALSE(card->expanded());
    card->toggle();
    EXPECT_TRUE(card->expanded());
  }

  *profileId = "p2";
  // Changing the string alone goes unnoticed. Invalidating the cell makes it run again and pick up
  // p2.
  container.invalidate(currentProfileProvider);
  ASSERT_TRUE(processEventsUntil([&] { return model.trakt()->identity() == "trakt-p2"; }));
  // The tracker cards now stand for another profile and start closed, while the two cards below
  // keep the state the user left them in.
  EXPECT_FALSE(model.trakt()->expanded());
  EXPECT_FALSE(model.simkl()->expanded());
  EXPECT_FALSE(model.seenr()->expanded());
  EXPECT_TRUE(model.tmdb()->expanded());
  EXPECT_TRUE(model.subtitles()->expanded());
}

}  // namespace
}  // namespace ombrix::test

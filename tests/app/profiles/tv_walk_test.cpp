// The application under the TV flag, in its real window against the
// stand-in backend and the stand-in Xtream panel, driven by the remote's
// keys alone (arrows, Enter, Escape): every text goes in through the
// on-screen keyboard, whose keys are reached with the arrows.
//   - An account with a profile and no source signs in by e-mail, passes
//     onboarding's check on the way to the picker, picks its profile there,
//     and from home's no-source page adds the panel in the settings' setup
//     form and waits for its first import.
//   - A new account (signed up on the TV) adds the panel in the onboarding
//     form, names its first profile and picks its avatar, waits for the
//     first import on home, where the hero holds the focus and a card of
//     the first row opens its title and takes the focus back after it, and
//     moves from the rail into Live, whose tab
//     is the TV guide: from the sidebar into a category's programme grid
//     and back, out to the rail and in again, the display mode cycled to
//     grid, a tile played (decoded frames), zapped down and up, and the
//     player closed onto the guide with the focus on that tile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/live/tv_epg_guide_model.h"
#include "backend/routes.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_screen_state.h"
#include "core/player/unified_player.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "runtime/router/router_model.h"
#include "support/app_walk.h"
#include "support/tv_mode_override.h"
#include "support/xvfb_handover.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::processEventsUntil;

constexpr const char* kTvWalkEmail = "demo@ombrix.local";
constexpr const char* kTvWalkPassword = "ombrix-demo";

class TvWalk : public test::AppWalk {
 protected:
  // The demo panel: its live feeds play.
  TvWalk() : AppWalk(test::smallDemoPanel()) {}

  void SetUp() override {
    AppWalk::SetUp();
    ASSERT_TRUE(standin::seedAccount(*backend, kTvWalkEmail, kTvWalkPassword));
  }

  // Starts the application at the TV's size and records every location the
  // router shows from then on.
  void launchTv() {
    launch({1920, 1080});
    QObject::connect(content()->router(), &RouterModel::stackChanged, content(), [this] {
      const QString now = location();
      if (locations.empty() || locations.back() != now) locations.push_back(now);
    });
  }

  // The arrows from the focused item to `target`: Up or Down until the
  // rows line up, then Left or Right, as a remote's user would go. False
  // when focus stops moving or does not get there in 60 keys.
  bool arrowTo(QQuickItem* target) {
    if (!target) return false;
    for (int i = 0; i < 60; ++i) {
      // A remote's keys come a frame or more apart: the keys a press
      // re-labels (the case key's) are placed again before the next arrow.
      frame();
      QQuickItem* focused = window->activeFocusItem();
      if (focused == target) return true;
      if (!focused) return false;
      const QPointF from =
          focused->mapToScene(QPointF(focused->width() / 2, focused->height() / 2));
      const QPointF to = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
      const bool sameRow = std::abs(to.y() - from.y()) < target->height() / 2;
      int key = 0;
      if (!sameRow) {
        key = to.y() < from.y() ? Qt::Key_Up : Qt::Key_Down;
      } else {
        key = to.x() < from.x() ? Qt::Key_Left : Qt::Key_Right;
      }
      tap(key);
      if (window->activeFocusItem() == focused) {
        ADD_FAILURE() << "focus stays on " << focused->objectName().toStdString();
        return false;
      }
    }
    return window->activeFocusItem() == target;
  }
  bool arrowTo(const QString& name) {
    QQuickItem* target = visible(name);
    if (!target) ADD_FAILURE() << "no visible " << name.toStdString();
    return arrowTo(target);
  }

  // With the on-screen keyboard open: each character's key reached with the
  // arrows and pressed with Enter (capitals through the case key), then
  // "Done".
  void enterOnKeyboard(const QString& text) {
    ASSERT_TRUE(processEventsUntil([&] { return visible("onScreenKeyboardPreview") != nullptr; }))
        << "focus on " << focusedName().toStdString();
    ASSERT_TRUE(processEventsUntil([&] { return focusedName().startsWith("key-"); }));
    for (const QChar c : text) {
      const QString name = c == ' ' ? QStringLiteral("key-space") : QStringLiteral("key-") + c;
      if (!visible(name) && c.isLetter()) {
        ASSERT_TRUE(arrowTo("key-case"));
        tap(Qt::Key_Return);
      }
      ASSERT_TRUE(arrowTo(name)) << "to " << name.toStdString();
      tap(Qt::Key_Return);
    }
    QQuickItem* preview = visible("onScreenKeyboardPreview");
    ASSERT_TRUE(preview);
    if (!visible("key-reveal")) {
      EXPECT_EQ(preview->property("text").toString(), text);
    }
    ASSERT_TRUE(arrowTo("key-done"));
    tap(Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return visible("onScreenKeyboardPreview") == nullptr; }));
  }

  // The TV field `field` (its frame holds the focus): Enter opens its
  // keyboard, `text` goes in.
  void fillField(const QString& field, const QString& text) {
    ASSERT_TRUE(focusOn(field + "-frame"));
    tap(Qt::Key_Return);
    enterOnKeyboard(text);
  }

  // The focused item and its ancestors, for failure messages.
  std::string focusPath() const {
    std::string out;
    for (QQuickItem* at = window->activeFocusItem(); at; at = at->parentItem())
      out +=
          std::string(at->metaObject()->className()) + ":" + at->objectName().toStdString() + " < ";
    return out;
  }

  // The locations shown so far, for failure messages.
  std::string road() const {
    std::string out;
    for (const QString& l : locations) out += l.toStdString() + " ";
    return out;
  }

  // Whether the focused item is `name` or lies inside it.
  bool focusWithin(const QString& name) const {
    for (QQuickItem* at = window->activeFocusItem(); at; at = at->parentItem())
      if (at->objectName() == name) return true;
    return false;
  }

  // The name of the home section holding the focused item (empty outside
  // one).
  QString focusedHomeSection() const {
    for (QQuickItem* at = window->activeFocusItem(); at; at = at->parentItem())
      if (at->objectName().startsWith("homeSection-")) return at->objectName();
    return {};
  }

  // The one source on the backend is the panel; its first import ends and
  // is recorded on the device.
  void awaitThePanelsFirstImport(std::string& sourceId) {
    const auto sources = backend->db().query("SELECT xtream_host, id FROM sources", {});
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0][0].text, panel.baseUrl());
    sourceId = sources[0][1].text;
    const auto syncStates = content()->container().read(localSourceSyncStateRepositoryProvider);
    ASSERT_TRUE(processEventsUntil(
        [&] {
          const auto state = await(syncStates->byId(sourceId));
          return state && state->lastSyncAt.has_value();
        },
        60s));
  }

  // Signs in on "/login" with the e-mail and the password, by the keyboard.
  void signInByEmail() {
    ASSERT_TRUE(focusOn("disclaimerAccept"));
    tap(Qt::Key_Return);
    ASSERT_TRUE(at("/login?mode=signup"));
    // The back key on the sign-in page opens the TV-code sign-in, whose
    // focused action leads to the e-mail sign-in.
    tap(Qt::Key_Escape);
    ASSERT_TRUE(at("/tv-login"));
    ASSERT_TRUE(focusOn("tv-login-email"));
    tap(Qt::Key_Return);
    ASSERT_TRUE(at("/login"));
    fillField("login-email-field", kTvWalkEmail);
    // "Done" on the e-mail moves on to the password; "Done" there signs in.
    fillField("login-password-field", kTvWalkPassword);
  }

  // The account with one profile and no source, signed in by e-mail, its
  // profile picked: on home.
  void signInWithAProfileOnHome() {
    const auto users =
        backend->db().query("SELECT id FROM users WHERE email = ?", {std::string(kTvWalkEmail)});
    ASSERT_EQ(users.size(), 1u);
    standin::insertProfile(backend->db(), users[0][0].text,
                           {{"id", "7c9e6679-7425-40de-944b-e07fc1f90ae7"}, {"name", "Ada"}}, 1);
    launchTv();
    signInByEmail();
    ASSERT_TRUE(processEventsUntil([&] { return focusWithin("profileCard-0"); }, 30s))
        << focusedName().toStdString();
    tap(Qt::Key_Return);
    ASSERT_TRUE(at("/home", 30s));
  }

  // The guide the Live tab shows (null until it does).
  TvEpgGuideModel* guide() const {
    QQuickItem* view = visible("tvEpgGuide");
    return view ? view->property("model").value<TvEpgGuideModel*>() : nullptr;
  }

  // The open player's engine has decoded frames.
  bool decodingFrames() const {
    auto* screen = qobject_cast<PlayerScreenState*>(content()->playerPresentation()->player());
    auto* engine = screen ? qobject_cast<UnifiedPlayer*>(screen->engineObject()) : nullptr;
    if (!engine) return false;
    const std::optional<std::string> frames = await(engine->getProperty("estimated-frame-number"));
    return frames && !frames->empty() && std::stoll(*frames) > 0;
  }

  // The back key until the player is gone: it hides the controls first when
  // they show (a live channel's start may bring them up).
  void closeThePlayer() {
    ASSERT_TRUE(processEventsUntil(
        [&] {
          if (!content()->playerPresentation()->player()) return true;
          tap(Qt::Key_Escape);
          return content()->playerPresentation()->player() == nullptr;
        },
        10s))
        << focusPath();
  }

  test::TvModeOverride tv;
  std::vector<QString> locations;
};

TEST_F(TvWalk, SignUpOnboardWithThePanelAndReachLiveByTheRemoteAlone) {
  // The player draws (and so decodes) only with a display that has OpenGL.
  if (test::handOverToXvfb("TvWalk.SignUpOnboardWithThePanelAndReachLiveByTheRemoteAlone",
                           "1920x1080x24"))
    return;
  // The backend knows the panel's titles, so its popular answer names them
  // and home shows them in its hero.
  knowThePanelsTitles();
  launchTv();
  ASSERT_TRUE(focusOn("disclaimerAccept"));
  tap(Qt::Key_Return);
  ASSERT_TRUE(at("/login?mode=signup"));
  fillField("login-email-field", "new.viewer@example.com");
  fillField("login-password-field", "correct horse battery");

  // Onboarding, page 1: the new source's form with its address field
  // focused, Xtream Codes chosen.
  ASSERT_TRUE(at("/onboarding", 30s)) << road();
  ASSERT_TRUE(
      processEventsUntil([&] { return visible("wizardOnboardingSourceForm") != nullptr; }, 20s));
  fillField("serverUrlField", QString::fromStdString(panel.baseUrl()));
  // "Done" moves on to the user name, then to the password; "Done" there
  // continues, as "Continue" does.
  fillField("usernameField", "demo");
  fillField("passwordField", "demo");

  // Page 2: an avatar picked with the arrows, then the first profile's name
  // through the keyboard, whose "Done" creates the profile.
  ASSERT_TRUE(focusOn("onboardingProfileName-frame", 30s)) << location().toStdString();
  ASSERT_TRUE(arrowTo("avatarCell-dicebear:lorelei:Mia"));
  tap(Qt::Key_Return);
  ASSERT_TRUE(arrowTo("onboardingProfileName-frame"));
  tap(Qt::Key_Return);
  enterOnKeyboard("Ada");
  ASSERT_TRUE(at("/home", 30s));
  ASSERT_TRUE(processEventsUntil([&] { return visible("homeShell") != nullptr; }, 20s));

  const auto profiles = backend->db().query(
      "SELECT p.name, p.avatar_url FROM profiles p JOIN users u ON u.id = p.user_id "
      "WHERE u.email = ?",
      {std::string("new.viewer@example.com")});
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(profiles[0][0].text, "Ada");
  EXPECT_EQ(profiles[0][1].text, "dicebear:lorelei:Mia");
  // The first import finishes and is recorded.
  std::string sourceId;
  ASSERT_NO_FATAL_FAILURE(awaitThePanelsFirstImport(sourceId));

  // Home, once the first import has ended: the hero holds the focus; Down reaches the first row,
  // Right its second card, Select opens that title's page, and Back returns to the card.
  ASSERT_TRUE(processEventsUntil([&] { return focusedName() == "heroFocus"; }, 30s)) << focusPath();
  // (Once the row below shows its cards.)
  ASSERT_TRUE(processEventsUntil([&] { return visible("contentCard-1") != nullptr; }, 20s));
  tap(Qt::Key_Down);
  ASSERT_TRUE(processEventsUntil([&] { return focusedName() == "contentCard-0"; })) << focusPath();
  const QString firstRow = focusedHomeSection();
  ASSERT_FALSE(firstRow.isEmpty()) << focusPath();
  tap(Qt::Key_Right);
  ASSERT_TRUE(focusOn("contentCard-1")) << focusPath();
  EXPECT_EQ(focusedHomeSection(), firstRow);
  tap(Qt::Key_Return);
  // (A title the backend knows opens its TMDB page, a local one its own.)
  ASSERT_TRUE(processEventsUntil(
      [&] { return location().startsWith("/detail/") || location().startsWith("/channel/"); }, 10s))
      << road();
  tap(Qt::Key_Escape);
  ASSERT_TRUE(at("/home", 10s)) << road();
  ASSERT_TRUE(processEventsUntil([&] {
    return focusedName() == "contentCard-1" && focusedHomeSection() == firstRow;
  })) << focusPath();

  // From the content Left reaches the rail; Down walks it to Live, and
  // Enter opens the Live tab.
  for (int i = 0; i < 8 && !focusedName().startsWith("side-navigation-"); ++i) tap(Qt::Key_Left);
  ASSERT_TRUE(focusedName().startsWith("side-navigation-")) << focusPath();
  ASSERT_TRUE(arrowTo("side-navigation-live"));
  tap(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil([&] {
    QQuickItem* live = visible("side-navigation-live");
    return live && live->property("selected").toBool();
  }));
  // The Live tab is the guide alone, on Home; the rail's next key lands on
  // the sidebar's Home entry.
  ASSERT_TRUE(processEventsUntil([&] { return guide() != nullptr; }, 20s)) << focusPath();
  EXPECT_EQ(visible("liveChip-__live_home__"), nullptr);
  if (focusedName() == "side-navigation-live") tap(Qt::Key_Right);
  ASSERT_TRUE(focusOn("live_sidebar___live_home__")) << focusPath();
  EXPECT_EQ(guide()->selection().id, "__live_home__");

  // Down to the first category, Enter: its programme grid (no mode stored:
  // the guide's own mode under TV).
  ASSERT_TRUE(processEventsUntil([&] { return guide()->sidebar()->itemIds().size() > 3; }, 20s));
  const QString category = QString::fromStdString(guide()->sidebar()->itemIds()[3]);
  const QString entry = "live_sidebar_" + category;
  ASSERT_TRUE(arrowTo(entry)) << focusPath();
  tap(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil(
      [&] { return guide()->view() == TvEpgGuideModel::View::guide && visible("liveEpgGrid"); },
      20s))
      << "view " << static_cast<int>(guide()->view());
  EXPECT_EQ(focusedName(), entry);
  // Next: into the grid; previous at its start: back on the entry.
  tap(Qt::Key_Right);
  ASSERT_TRUE(processEventsUntil([&] { return focusWithin("liveEpgGrid"); })) << focusPath();
  tap(Qt::Key_Left);
  ASSERT_TRUE(focusOn(entry)) << focusPath();
  // Previous from the sidebar: the rail's Live entry; next: the entry left.
  tap(Qt::Key_Left);
  ASSERT_TRUE(focusOn("side-navigation-live")) << focusPath();
  tap(Qt::Key_Right);
  ASSERT_TRUE(focusOn(entry)) << focusPath();

  // Up to the display-mode entry; Enter twice steps epg → list → grid, the
  // selection and the focus kept.
  ASSERT_TRUE(arrowTo("live_sidebar___live_display_mode__")) << focusPath();
  tap(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil([&] { return guide()->displayMode() == LiveDisplayMode::list; }));
  tap(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil([&] { return guide()->displayMode() == LiveDisplayMode::grid; }));
  EXPECT_EQ(focusedName(), "live_sidebar___live_display_mode__");
  EXPECT_EQ(guide()->selection().id, category.toStdString());

  // Back down to the category, into its tiles: Enter plays the second.
  ASSERT_TRUE(arrowTo(entry)) << focusPath();
  ASSERT_TRUE(processEventsUntil([&] { return visible("tvPanelTile-1") != nullptr; }, 20s));
  tap(Qt::Key_Right);
  ASSERT_TRUE(focusOn("tvPanelTile-0")) << focusPath();
  ASSERT_TRUE(arrowTo("tvPanelTile-1")) << focusPath();
  tap(Qt::Key_Return);
  ASSERT_TRUE(
      processEventsUntil([&] { return content()->playerPresentation()->player() != nullptr; }, 10s))
      << road();
  EXPECT_TRUE(processEventsUntil([&] { return decodingFrames(); }, 30s)) << "decoded frames";

  // Down zaps to the category's next channel, Up back to the tile's; each
  // plays (a frame drawn from its own address).
  ASSERT_TRUE(processEventsUntil([&] { return playerHasKeys() && shownPlayer(); })) << focusPath();
  const std::string played = playingChannel();
  const std::vector<Channel> zapping = shownPlayer()->liveChannels();
  ASSERT_GE(zapping.size(), 2u);
  const size_t index = shownPlayer()->liveChannelIndex();
  tap(Qt::Key_Down);
  EXPECT_TRUE(liveFramesDrawnOf(zapping[(index + 1) % zapping.size()].id));
  tap(Qt::Key_Up);
  EXPECT_TRUE(liveFramesDrawnOf(played));

  // The back key closes the player; the guide shows again, the focus back
  // on the tile played from.
  ASSERT_NO_FATAL_FAILURE(closeThePlayer());
  ASSERT_TRUE(processEventsUntil([&] { return guide() && visible("tvPanelTile-1"); }, 10s));
  EXPECT_EQ(guide()->selection().id, category.toStdString());
  EXPECT_TRUE(processEventsUntil([&] { return focusedName() == "tvPanelTile-1"; })) << focusPath();
}

// An account with a profile and no source: the sign-in leaves for
// "/profiles", which sends it on to "/onboarding" (nothing to watch yet);
// that page's check finds the profile and opens the picker as a manual
// visit; the profile entered there lands on home's no-source page, whose
// "New source" leads through the settings' sources page to the setup form.
TEST_F(TvWalk, SignInPickTheProfileAndAddThePanelFromHomesNoSourcePage) {
  const auto users =
      backend->db().query("SELECT id FROM users WHERE email = ?", {std::string(kTvWalkEmail)});
  ASSERT_EQ(users.size(), 1u);
  standin::insertProfile(backend->db(), users[0][0].text,
                         {{"id", "7c9e6679-7425-40de-944b-e07fc1f90ae7"}, {"name", "Ada"}}, 1);
  launchTv();
  signInByEmail();

  ASSERT_TRUE(at("/profiles?manual=1", 30s));
  EXPECT_EQ(visible("wizardOnboardingSourceForm"), nullptr);
  const auto from = std::find(locations.begin(), locations.end(), QStringLiteral("/login"));
  ASSERT_NE(from, locations.end());
  EXPECT_EQ(std::vector<QString>(from, locations.end()),
            (std::vector<QString>{"/login", "/profiles", "/onboarding", "/profiles?manual=1"}));

  // The first card holds the focus; Enter enters the profile.
  ASSERT_TRUE(processEventsUntil([&] { return focusWithin("profileCard-0"); }, 20s))
      << focusedName().toStdString();
  tap(Qt::Key_Return);
  ASSERT_TRUE(at("/home", 30s));
  ASSERT_TRUE(processEventsUntil([&] { return visible("homeNoSource") != nullptr; }, 20s));
  EXPECT_EQ(content()->container().read(selectedProfileIdProvider),
            std::optional<std::string>("7c9e6679-7425-40de-944b-e07fc1f90ae7"));

  // "New source" leads to the settings, whose sources page adds one: the
  // panel typed into the setup form, then "Add & Sync".
  ASSERT_TRUE(arrowTo("homeNoSourcePrimary")) << focusPath();
  tap(Qt::Key_Return);
  ASSERT_TRUE(at("/settings"));
  ASSERT_TRUE(processEventsUntil([&] { return window->activeFocusItem() != nullptr; }));
  ASSERT_TRUE(arrowTo("settingsCategory-sources")) << focusPath();
  tap(Qt::Key_Return);
  ASSERT_TRUE(at("/settings/sources"));
  ASSERT_TRUE(arrowTo("addSourcePill")) << focusPath();
  tap(Qt::Key_Return);
  ASSERT_TRUE(at("/settings/add-source"));
  ASSERT_TRUE(focusOn("modeCard-create"));
  ASSERT_TRUE(arrowTo("serverUrlField-frame")) << focusPath();
  fillField("serverUrlField", QString::fromStdString(panel.baseUrl()));
  fillField("usernameField", "demo");
  // "Done" on the password adds the source and starts its first sync.
  fillField("passwordField", "demo");
  // The setup screen closes onto the sources page; the first import ends.
  ASSERT_TRUE(at("/settings/sources", 30s)) << road();
  std::string sourceId;
  ASSERT_NO_FATAL_FAILURE(awaitThePanelsFirstImport(sourceId));
  EXPECT_TRUE(processEventsUntil(
      [&] { return visible("sourceCardItem-" + QString::fromStdString(sourceId)); }));
}

TEST_F(TvWalk, TheSettingsSearchFindsTheGuideRowByTheRemote) {
  ASSERT_NO_FATAL_FAILURE(signInWithAProfileOnHome());

  content()->router()->push("/settings/sources");
  ASSERT_TRUE(at("/settings/sources"));
  // No source yet: the add pill holds the first focus; up to the search.
  ASSERT_TRUE(focusOn("addSourcePill"));
  ASSERT_TRUE(arrowTo("settingsSearchButton")) << focusPath();
  tap(Qt::Key_Return);
  ASSERT_TRUE(at("/settings/search"));
  // The first hit holds the focus; up to the field, the query typed on the
  // on-screen keyboard, down to the first hit.
  ASSERT_TRUE(focusOn("settingsHit-account-email"));
  tap(Qt::Key_Up);
  fillField("settingsSearchField", "guide");
  ASSERT_TRUE(processEventsUntil([&] { return visible("settingsHit-source-epg") != nullptr; }));
  ASSERT_TRUE(arrowTo("settingsHit-source-epg")) << focusPath();
  tap(Qt::Key_Return);
  ASSERT_TRUE(at("/settings/sources?setting=source-epg&sourceAction=edit-epg"));
  // The row is scrolled to, then takes the focus, then flashes.
  ASSERT_TRUE(processEventsUntil([&] { return focusWithin("source-epg-target"); }, 10s))
      << focusPath();
  QQuickItem* row = visible("source-epg-target");
  ASSERT_TRUE(row);
  ASSERT_TRUE(processEventsUntil([&] { return row->property("highlighted").toBool(); }));

  tap(Qt::Key_Escape);
  ASSERT_TRUE(at("/settings/search"));
  QQuickItem* field = visible("settingsSearchField-input");
  ASSERT_TRUE(field);
  EXPECT_EQ(field->property("text").toString(), "guide");
}

// The search page opens in its TV layout: the on-screen keyboard holds the
// focus and types the query, the results come beside it.
TEST_F(TvWalk, TheSearchPageTakesItsQueryFromTheOnScreenKeyboard) {
  ASSERT_NO_FATAL_FAILURE(signInWithAProfileOnHome());

  content()->router()->push("/search");
  ASSERT_TRUE(at("/search"));
  ASSERT_TRUE(focusOn("searchKey-q"));
  EXPECT_TRUE(visible("tv-search-idle"));
  EXPECT_FALSE(visible("searchFilterBar"));
  tap(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil([&] { return visible("tv-search-results") != nullptr; }));
  EXPECT_EQ(focusedName(), "searchKey-q");
}

}  // namespace
}  // namespace ombrix

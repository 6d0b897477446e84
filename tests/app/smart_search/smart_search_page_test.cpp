// The smart search page's rules over the stand-in backend, on a fake clock:
// the states from the intro to the results and back, the messages, the
// suggestions, the intro's timeline, the composer's tooltip, dictation and
// the assistant's flight.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/smart_search/smart_search_page_model.h"
#include "backend/routes.h"
#include "providers/hidden_category_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/card_cell_overrides.h"
#include "support/quick_scene.h"
#include "support/scripted_speech_recognizer.h"
#include "support/tv_mode_override.h"

namespace ombrix {
namespace {

using test::await;
using State = SmartSearchPageModel::State;
using Slot = SmartSearchPageModel::Slot;

class SmartSearchPage : public test::BackendTest {
 protected:
  // The profile is inserted before the path is built, because the request path carries the id the
  // database gave it. sentQueries() and the scripted replies match on this same path.
  void SetUp() override {
    test::BackendTest::SetUp();
    AppLocalizations::instance().setLocale({"en", ""});
    user = signUp("page@example.com");
    profile.name = "Main";
    profile.id = standin::insertProfile(backend->db(), user, {{"name", "Main"}}, 1000);
    path = "/profiles/" + profile.id + "/smart-search";
    store = std::make_shared<InMemoryKeyValueStore>();
  }
  // Tears down in reverse order of use: the scene holds a raw pointer to the model, and the model
  // holds raw pointers to the container and the clock. The locale is set back because the
  // localizations instance is shared by the whole process and one test switches it to French.
  void TearDown() override {
    scene.reset();
    model.reset();
    // Null when a test ended before open(), so there may be nothing to dispose.
    if (container) await(container->dispose());
    AppLocalizations::instance().setLocale({"en", ""});
    test::BackendTest::TearDown();
  }

  // Popularity falls as the id rises, 999 for id 1, 998 for id 2, 997 for id 3, so no two rows tie
  // and the ids run from most to least popular.
  void title(int64_t id, const std::string& name) {
    backend->db().run(
        "INSERT INTO tmdb_titles (type, name, year, tmdb_id, genres, title, title_fr, overview, "
        "rating_tenths, popularity_milli, poster_path, backdrop_path) VALUES ('movie', ?, 2020, "
        "?, '[35]', ?, '', '', 70, ?, '/p.jpg', '/b.jpg')",
        {name, id, name, 1000 - id});
  }
  // Needs the container from open(). The source id "s1" has to equal the one active source that
  // open() provides, and tmdbId is what ties the channel to a backend title of the same number.
  void local(const std::string& id, int64_t tmdbId) {
    auto p = LocalChannelsRowPatch::insert(id, "s1", "ref-" + id, "movie", id, id, 0);
    p.tmdbId = tmdbId;
    p.streamUrl = "http://panel.example/" + id;
    await(container->read(appDatabaseProvider)->localChannels().insertAll({std::move(p)}));
  }
  void open() {
    std::vector<state::ProviderOverride> overrides = test::quietCardOverrides();
    overrides.push_back(standinClientOverride());
    // The lambda reads the fixture's profile when the provider runs, not when the override is
    // made, and returns a copy of it.
    overrides.push_back(currentProfileProvider.overrideWith(
        [this](state::Ref&) -> QCoro::Task<Profile> { co_return Profile(profile); }));
    overrides.push_back(test::appDatabaseIn(dir.path()));
    overrides.push_back(sourcesProvider.overrideWithData(
        ProfileScopedList<Source>(std::nullopt, {Source{.id = "s1", .isActive = true}})));
    // Nothing is hidden, given as an empty set and not as a null pointer.
    overrides.push_back(
        hiddenChannelIdsProvider.overrideWith([](state::Ref&) -> QCoro::Task<IdSetRef> {
          co_return std::make_shared<const std::set<std::string>>();
        }));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    // The profile is resolved before anything else uses the container, so the model never starts
    // on a profile that is still loading.
    await(container->read(currentProfileProvider.future()));
    // Channels m1 to m3 carry the numbers 1 to 3, the same ones the tests give to title().
    for (int i = 1; i <= 3; ++i) local("m" + std::to_string(i), i);
  }
  // Can be called again after model.reset() with the same container and store, which is how a
  // later visit is played. It returns void because ASSERT_TRUE leaves the function with a bare
  // return.
  void start(bool tv = false) {
    SmartSearchPageServices s;
    s.container = container.get();
    s.clock = &clock;
    s.tv = tv;
    // Records the route instead of navigating, so a test can compare the opened pages in order.
    s.catalogue.push = [this](const std::string& route, const RouteExtraMap&) {
      pushed.push_back(route);
    };
    s.speech = speech.get();
    // Reads the flag at the time of the call, so a test sets voice before start().
    s.voiceAvailable = [this]() -> QCoro::Task<bool> { co_return voice; };
    s.openPreferences = [this]() -> QCoro::Task<std::shared_ptr<KeyValueStore>> {
      // Thrown inside a coroutine, so the error reaches whoever awaits the task and not the caller
      // of the function.
      if (unreadable) throw std::runtime_error("store unavailable");
      std::shared_ptr<KeyValueStore> shared = store;
      co_return shared;
    };
    model = std::make_unique<SmartSearchPageModel>(std::move(s));
    model->start();
    // The preferences are read asynchronously, so the event loop has to run before the intro is
    // known. The fake clock stands still meanwhile, and the tests begin with no time elapsed.
    ASSERT_TRUE(test::processEventsUntil([&] { return model->introPrepared(); }));
  }
  // Waits up to ten real seconds for the request to end and returns false on a timeout. It is also
  // true at once when nothing was sent, so tests check the state or message afterwards as well.
  bool answered() {
    return test::processEventsUntil([&] { return !model->busy(); }, std::chrono::seconds(10));
  }
  std::vector<std::string> shownIds() const {
    std::vector<std::string> out;
    for (const Channel& c : model->results()->channels()) out.push_back(c.id);
    return out;
  }
  // Keeps only the calls to this profile's search path, in the order they were sent. A body that
  // is not JSON, or has no query string, throws and fails the test.
  std::vector<std::string> sentQueries() const {
    std::vector<std::string> out;
    for (const auto& c : backend->calls())
      if (c.path == path) out.push_back(nlohmann::json::parse(c.body)["query"].get<std::string>());
    return out;
  }
  // Moves the model's timers only; it does not run the event loop, so no backend reply arrives
  // through it.
  void advance(int ms) { clock.advance(Millis(ms)); }
  // The real page over the model, in a window of `width` × `height`.
  void show(int width = 1280, int height = 800) {
    // The outer item takes the model as a typed property named "given", which must match the key
    // in the initial properties below; the page then binds to it through its parent.
    const QByteArray qml =
        "import QtQuick\nimport Ombrix.SmartSearch\nItem {\n"
        "  property SmartSearchPageModel given\n"
        "  SmartSearchPage { anchors.fill: parent; focus: true; model: parent.given }\n"
        "}\n";
    scene = std::make_unique<test::QuickScene>(
        engine, qml,
        QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/smart_search/Scene.qml")),
        width, height, QVariantMap{{"given", QVariant::fromValue(model.get())}});
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    scene->settle();
  }
  // The one assistant is shown over the slot `slotName` inside `stage`.
  void expectAvatarOn(const char* stage, const char* slotName = "smartAvatarSlot") {
    scene->frame();
    scene->settle();
    QQuickItem* avatar = scene->find("smartAvatar");
    QQuickItem* holder = scene->find(stage);
    ASSERT_TRUE(avatar && holder);
    // Searched under the stage only, since the intro and the loading stage use the same slot name.
    QQuickItem* slot = test::QuickScene::findUnder(holder, slotName);
    ASSERT_TRUE(slot);
    EXPECT_TRUE(avatar->isVisible()) << stage;
    const QRectF shown = avatar->mapRectToScene(QRectF(0, 0, avatar->width(), avatar->height()));
    const QRectF want = slot->mapRectToScene(QRectF(0, 0, slot->width(), slot->height()));
    EXPECT_NEAR(shown.x(), want.x(), 1) << stage;
    EXPECT_NEAR(shown.y(), want.y(), 1) << stage;
    EXPECT_NEAR(shown.width(), want.width(), 1) << stage;
  }
  std::string focusedName() {
    scene->frame();
    scene->settle();
    QQuickItem* item = scene->window().activeFocusItem();
    // Climbs from the focused item to the nearest one with a page-level name, because the focus
    // may sit on an inner part. An item named "smartSearchField-input" is passed over in favour of
    // its parent "smartSearchField". The result is empty when nothing on the way up qualifies.
    while (item && (!item->objectName().startsWith("smart") ||
                    item->objectName().endsWith("-input") || item->objectName().endsWith("-frame")))
      item = item->parentItem();
    return item ? item->objectName().toStdString() : "";
  }

  std::string user, path;
  Profile profile;
  test::TempDir dir;
  FakeClock clock;
  // Outlives the model, so what one visit remembers is there for the next.
  std::shared_ptr<InMemoryKeyValueStore> store;
  std::shared_ptr<test::ScriptedSpeechRecognizer> speech =
      std::make_shared<test::ScriptedSpeechRecognizer>();
  bool voice = false;
  bool unreadable = false;
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<SmartSearchPageModel> model;
  std::vector<std::string> pushed;
  // Declared before the scene so that it is destroyed after it; QML objects must not outlive their
  // engine.
  QQmlEngine engine;
  std::unique_ptr<test::QuickScene> scene;
};

TEST_F(SmartSearchPage, ASentenceGoesFromTheIntroThroughLoadingToTheResults) {
  for (int i = 1; i <= 3; ++i) title(i, "Comedy " + std::to_string(i));
  open();
  start();
  EXPECT_EQ(model->viewState(), State::intro);
  EXPECT_EQ(model->avatarTarget(), Slot::intro);
  // A real delay of 300 ms, for one reply only, keeps the request open while the loading state is
  // checked.
  backend->script("POST", path, {.delay = std::chrono::milliseconds(300), .times = 1});
  model->edit("A comedy under 90 minutes I haven't seen");
  model->submit();
  EXPECT_EQ(model->viewState(), State::loading);
  EXPECT_EQ(model->avatarTarget(), Slot::loading);
  EXPECT_EQ(model->avatarPose(), SmartAvatarPose::thinking);
  EXPECT_EQ(model->waitingText(), "Warming up the neurons. You handle the popcorn.");
  // The waiting line changes at exactly 5000 ms: still the first at 4999, the second one
  // millisecond later.
  advance(4999);
  EXPECT_EQ(model->waitingIndex(), 0);
  advance(1);
  EXPECT_EQ(model->waitingText(), "AI has no sofa, but plenty of ideas.");
  ASSERT_TRUE(answered());
  EXPECT_EQ(model->viewState(), State::results);
  // The results carry ids made from the title number, not the local channel ids m1 to m3.
  EXPECT_EQ(shownIds(), (std::vector<std::string>{"tmdb:1", "tmdb:2", "tmdb:3"}));
  EXPECT_EQ(model->avatarTarget(), Slot::composer);
  EXPECT_EQ(model->avatarPose(), SmartAvatarPose::success);
  EXPECT_TRUE(model->composerSlotShown());
  // The index counts from zero, so 1 opens the second result, title 2.
  model->openResult(1);
  EXPECT_EQ(pushed, (std::vector<std::string>{"/detail/movie/2"}));

  // An edit after the answer clears it: suggestions, the assistant idle on
  // the composer.
  model->edit("A comedy under 90 minutes I haven't seen!");
  EXPECT_EQ(model->viewState(), State::edited);
  EXPECT_EQ(model->avatarTarget(), Slot::composer);
  EXPECT_EQ(model->avatarPose(), SmartAvatarPose::idle);
  // Emptying the field leads back to the intro, while any other change to an answered text leads
  // to the edited state.
  model->edit("");
  EXPECT_EQ(model->viewState(), State::intro);
}

TEST_F(SmartSearchPage, CancellingWhileLoadingReturnsToTheIntro) {
  open();
  start();
  // The reply comes after 800 ms, and the wait at the end lasts a full second because its
  // condition is never true, so the late reply falls inside it.
  backend->script("POST", path, {.delay = std::chrono::milliseconds(800), .times = 1});
  model->edit("Movies trending this week");
  model->submit();
  model->submit();  // ignored while busy
  EXPECT_TRUE(model->busy());
  model->cancel();
  EXPECT_EQ(model->viewState(), State::intro);
  EXPECT_EQ(model->avatarTarget(), Slot::intro);
  // The late reply changes nothing.
  (void)test::processEventsUntil([] { return false; }, std::chrono::milliseconds(1000));
  EXPECT_EQ(model->viewState(), State::intro);
}

TEST_F(SmartSearchPage, ErrorCodesBecomeMessagesInTheErrorColour) {
  struct Case {
    int status;
    const char* code;
    const char* message;
  };
  // The last code is one the page has no message for, which shows that an unknown code falls back
  // to the general text.
  const std::vector<Case> cases{
      {429, "smart_search_daily_limit",
       "You’ve used today’s AI searches. Cached searches are still available. Resets at 00:00 "
       "UTC."},
      {400, "smart_search_invalid_query",
       "Could you be more specific? Try a genre, a subject or a release year."},
      {503, "smart_search_mystery", "AI search is unavailable right now. Try again later."}};
  open();
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    backend->script("POST", path, {.status = c.status, .body = {{"error", c.code}}, .times = 1});
    // The code is part of the text, so each round sends a different query and starts from an edit
    // that clears the previous message.
    model->edit(QString("Something ") + c.code);
    model->submit();
    ASSERT_TRUE(answered());
    EXPECT_EQ(model->viewState(), State::message);
    EXPECT_EQ(model->message().toStdString(), c.message);
    EXPECT_TRUE(model->messageIsError());
    EXPECT_EQ(model->avatarPose(), SmartAvatarPose::error);
    EXPECT_EQ(model->avatarTarget(), Slot::composer);
  }
  // An answer without titles is a plain message and the assistant idle.
  model->edit("live sport tonight");
  model->submit();
  ASSERT_TRUE(answered());
  EXPECT_FALSE(model->messageIsError());
  EXPECT_EQ(model->avatarPose(), SmartAvatarPose::idle);
  EXPECT_EQ(model->message().toStdString(),
            "This request isn’t supported yet. Try a genre, a subject or a release year.");
}

// The label shown and the query sent differ: an untouched suggestion goes out as its English
// sentence, and an edited one exactly as the field reads.
TEST_F(SmartSearchPage, APickedSuggestionSendsItsEnglishQueryUntilEdited) {
  AppLocalizations::instance().setLocale({"fr", ""});
  open();
  start();
  const QString label = model->suggestions().at(2);
  // Guards the test itself: were the label already English, sending it would look the same as
  // sending the English query.
  ASSERT_NE(label.toStdString(), "A comedy under 90 minutes I haven't seen");
  model->suggest(2);
  EXPECT_EQ(model->text(), label);
  model->submit();
  ASSERT_TRUE(answered());
  model->suggest(2);
  model->edit(label + " ou deux");
  model->submit();
  ASSERT_TRUE(answered());
  EXPECT_EQ(sentQueries(), (std::vector<std::string>{"A comedy under 90 minutes I haven't seen",
                                                     (label + " ou deux").toStdString()}));
}

TEST_F(SmartSearchPage, TheFirstVisitRevealsThenGreetsOnTheClock) {
  open();
  start();
  EXPECT_EQ(model->reveal().value(), 0);
  // The timeline counts from the first drawn frame, not from start(), so every time below is
  // measured from this call.
  model->frameDrawn();
  advance(999);
  EXPECT_EQ(model->reveal().value(), 0);
  advance(1001);  // 2.0 s: halfway through the reveal
  EXPECT_GT(model->reveal().value(), 0.5);
  EXPECT_LT(model->reveal().value(), 0.8);
  // The visit is remembered only when the reveal has played to its end; halfway through the key is
  // still absent.
  EXPECT_FALSE(store->get(SmartSearchPageModel::kRevealSeenKey));
  advance(466);  // 2.466 s: the reveal's last frame
  EXPECT_EQ(model->reveal().value(), 1);
  EXPECT_EQ(store->get(SmartSearchPageModel::kRevealSeenKey), "true");
  // Now at 3450 ms. The greeting is due one second after the reveal ends, at 2466 + 1000 = 3466
  // ms, so it is off here and on 20 ms later.
  advance(984);
  EXPECT_FALSE(model->greeting());
  advance(20);  // 3.47 s
  EXPECT_TRUE(model->greeting());
  model->tickleAvatar();  // a tap while greeting laughs instead
  EXPECT_EQ(model->screenPose(), SmartAvatarPose::laughing);
  advance(1100);
  EXPECT_EQ(model->screenPose(), SmartAvatarPose::idle);
}

TEST_F(SmartSearchPage, LaterVisitsAndAnUnreadableStoreGreetAtOnce) {
  // The second round stores "false" but makes the store unreadable. The model cannot see that
  // value and must still skip the reveal, as on a later visit.
  for (const bool broken : {false, true}) {
    SCOPED_TRACE(broken);
    await(store->set(SmartSearchPageModel::kRevealSeenKey, broken ? "false" : "true"));
    unreadable = broken;
    // The old model goes first, while the container it points to still exists. The container is
    // kept for both rounds, so the channels are inserted once.
    model.reset();
    if (!container) open();
    start();
    EXPECT_EQ(model->reveal().value(), 1);
    model->frameDrawn();
    advance(999);
    EXPECT_FALSE(model->greeting());
    advance(1);
    EXPECT_TRUE(model->greeting());
    // The greeting lasts at most 1450 ms once it has begun.
    advance(1450);
    EXPECT_FALSE(model->greeting());
  }
  // Still the value set above, so the visit with the unreadable store wrote nothing.
  EXPECT_EQ(store->get(SmartSearchPageModel::kRevealSeenKey), "false");
}

TEST_F(SmartSearchPage, AKeyboardDuringTheRevealCompletesItUnremembered) {
  open();
  start();
  model->frameDrawn();
  // Inside the reveal, which ends at 2466 ms.
  advance(1500);
  model->setKeyboardInset(300);
  EXPECT_EQ(model->reveal().value(), 1);
  EXPECT_EQ(model->avatarTarget(), Slot::none);
  // Goes well past the points where the reveal would have been stored and the greeting begun, so
  // neither is merely late.
  advance(5000);
  EXPECT_FALSE(store->get(SmartSearchPageModel::kRevealSeenKey));
  EXPECT_FALSE(model->greeting());
}

TEST_F(SmartSearchPage, TheTooltipFollowsTheLastReplyAndBlankTextCannotBeSent) {
  const std::string notice = "Only searches outside the cache count, even if cancelled.";
  open();
  start();
  EXPECT_EQ(model->tooltip().toStdString(), notice);
  model->edit("   ");
  EXPECT_FALSE(model->submitEnabled());
  model->submit();
  EXPECT_FALSE(model->busy());
  // An answer with status ok but no items: it brings the remaining count for the tooltip, and the
  // empty list gives the "No results found" message.
  backend->script("POST", path,
                  {.status = 200,
                   .body = {{"status", "ok"},
                            {"criteria",
                             {{"status", "ok"},
                              {"type", "any"},
                              {"years", {nullptr, nullptr}},
                              {"include", nlohmann::json::array()},
                              {"exclude", nlohmann::json::array()}}},
                            {"limit", 10},
                            {"remaining", 7},
                            {"items", nlohmann::json::array()}},
                   .times = 1});
  model->edit("a film");
  EXPECT_TRUE(model->submitEnabled());
  model->submit();
  ASSERT_TRUE(answered());
  EXPECT_EQ(model->tooltip().toStdString(), "7 AI searches left today\n" + notice);
  EXPECT_EQ(model->message().toStdString(), "No results found");
  // The request text is cut at 300 code points, never inside a pair.
  QString emoji;
  // Each of these characters takes two UTF-16 units, so the text is 602 units long and is cut to
  // 600, which is 300 code points. A limit counted in units would leave only 150 of them.
  for (int i = 0; i < 301; ++i) emoji += QString::fromUcs4(U"\U0001F3AC", 1);
  model->edit(emoji);
  EXPECT_EQ(model->text().toUcs4().size(), 300);
}

TEST_F(SmartSearchPage, DictationBorrowsTheRecognizerAndGivesItBack) {
  voice = true;
  open();
  start();
  ASSERT_TRUE(test::processEventsUntil([&] { return model->voiceAvailable(); }));
  int searchScreenErrors = 0;
  // These handlers play another user of the same recognizer. Dictation has to put them back when
  // it ends, which the error sent after the cancel proves by reaching this counter.
  speech->errorHandler = [&](const std::string&) { ++searchScreenErrors; };
  speech->statusHandler = [](const std::string&) {};
  model->toggleDictation();
  // The session begins asynchronously, so the event loop runs until the recognizer has recorded
  // it.
  ASSERT_TRUE(test::processEventsUntil([&] { return speech->sessions.size() == 1; }));
  EXPECT_TRUE(model->listening());
  EXPECT_FALSE(speech->sessions[0].partialResults);
  EXPECT_EQ(speech->sessions[0].mode, SpeechListenMode::dictation);
  model->toggleDictation();  // a second press cancels
  EXPECT_FALSE(model->listening());
  EXPECT_EQ(speech->cancels, 1);
  speech->error("gone");
  EXPECT_EQ(searchScreenErrors, 1);

  model->toggleDictation();
  ASSERT_TRUE(test::processEventsUntil([&] { return speech->sessions.size() == 2; }));
  // Dictation that hears nothing stops by itself at 25 seconds, and it cancels the recognizer too,
  // which the second cancel shows.
  advance(24999);
  EXPECT_TRUE(model->listening());
  advance(1);
  EXPECT_FALSE(model->listening());
  EXPECT_EQ(speech->cancels, 2);

  model->toggleDictation();
  ASSERT_TRUE(test::processEventsUntil([&] { return speech->sessions.size() == 3; }));
  // The final words are trimmed and put in the field but not sent; the user still has to submit.
  speech->final("  Une comédie  ");
  EXPECT_FALSE(model->listening());
  EXPECT_EQ(model->text(), "Une comédie");
  EXPECT_FALSE(model->busy());
}

TEST_F(SmartSearchPage, TheAssistantFliesBetweenItsPlaces) {
  open();
  start();
  SmartAvatarFlight& flight = model->flight();
  const QRectF intro(100, 40, 108, 108), loading(200, 300, 124, 124), composer(20, 200, 52, 52);
  // place() is given the target's box for each frame and returns the box to draw, so the flight
  // can be tested with plain rectangles and no page.
  flight.place(intro);
  EXPECT_FALSE(flight.flying());  // the first place is reached without a flight
  backend->script("POST", path, {.delay = std::chrono::milliseconds(300), .times = 1});
  model->edit("a comedy");
  model->submit();
  EXPECT_EQ(flight.duration(), SmartAvatarFlight::kIntoLoading);
  double bow = 0;
  for (int t = 0; t < 380; t += 16) {
    const QRectF r = *flight.place(loading);
    // The x that a straight path would have at the current y. At y = 170, halfway from 40 to 300,
    // it is 100 + 100 × 130 / 260 = 150. The two places need different y values, or this would
    // divide by zero.
    const double straight =
        intro.x() + (loading.x() - intro.x()) * (r.y() - intro.y()) / (loading.y() - intro.y());
    bow = std::max(bow, std::abs(r.x() - straight));
    advance(16);
  }
  EXPECT_GT(bow, 5);
  EXPECT_LE(bow, 28.5);
  // The loop advanced 24 steps of 16 ms, 384 in all, so this makes 400 ms, by which time the
  // flight has landed.
  advance(16);
  EXPECT_EQ(*flight.place(loading), loading);
  ASSERT_TRUE(answered());
  // The answer alone changes the target and starts the next flight, before the composer's box has
  // been given to place().
  EXPECT_EQ(flight.duration(), SmartAvatarFlight::kOther);
  EXPECT_TRUE(flight.flying());
  advance(480);
  EXPECT_EQ(*flight.place(composer), composer);

  // A target lost (no box) and regained shows the assistant at once.
  EXPECT_FALSE(flight.place(std::nullopt));
  model->cancel();
  model->edit("");
  EXPECT_FALSE(flight.flying());
  EXPECT_EQ(*flight.place(intro), intro);

  // Under reduced motion every change of place jumps.
  model->setReducedMotion(true);
  model->edit("a comedy");
  model->submit();
  EXPECT_FALSE(flight.flying());
  EXPECT_EQ(*flight.place(loading), loading);
}

TEST_F(SmartSearchPage, TheSceneWalksSuggestionSubmitCancelAndACardByKeysAndMouse) {
  for (int i = 1; i <= 3; ++i) title(i, "Comedy " + std::to_string(i));
  open();
  start();
  show();
  EXPECT_EQ(focusedName(), "smartSearchField");
  expectAvatarOn("smartIntroStage");
  scene->click(scene->find("smartSuggestionButton-2"));
  EXPECT_EQ(model->text().toStdString(), "A comedy under 90 minutes I haven't seen");
  // The click hands the focus back to the field, which lets the Return key below submit.
  EXPECT_EQ(focusedName(), "smartSearchField");
  scene->tap(Qt::Key_Return);
  // The key submits; the stand-in's answer may already be in once the tap's
  // own events have run.
  EXPECT_TRUE(model->busy() || model->viewState() == SmartSearchPageModel::State::results);
  // The scene is settled on every pass because the first card has to be built by the view after
  // the model has its results.
  ASSERT_TRUE(test::processEventsUntil([&] {
    scene->settle();
    return model->viewState() == SmartSearchPageModel::State::results &&
           scene->find("smartResult-0") != nullptr;
  }));
  // Lets the flight to the composer land before the boxes are compared.
  advance(500);
  expectAvatarOn("smart-search-composer", "smartComposerSlot");
  scene->click(scene->find("smartResult-1"));
  EXPECT_EQ(pushed, (std::vector<std::string>{"/detail/movie/2"}));

  // A slow request is cancelled from the composer's button.
  backend->script("POST", path, {.delay = std::chrono::milliseconds(1500), .times = 1});
  scene->click(scene->find("smartSearchField"));
  scene->type(" again");
  scene->tap(Qt::Key_Return);
  ASSERT_TRUE(model->busy());
  advance(400);
  expectAvatarOn("smartLoadingStage");
  // The composer has one action button, which cancels while a request is running.
  scene->click(scene->find("smartSearchAction"));
  EXPECT_FALSE(model->busy());
  EXPECT_EQ(model->viewState(), SmartSearchPageModel::State::intro);
}

TEST_F(SmartSearchPage, TheRemoteMovesTheFocusAfterARequest) {
  // Declared before the page is built, so it is in force when the scene is made and until the test
  // body ends.
  test::TvModeOverride tvMode;
  for (int i = 1; i <= 3; ++i) title(i, "Comedy " + std::to_string(i));
  open();
  start(true);
  show(1920, 1080);
  EXPECT_EQ(focusedName(), "smartSearchField");  // the field takes the focus on TV
  // rfind with position 0 tests for a prefix. Tab is pressed at most eight times, so a focus that
  // never reaches a suggestion ends in the assertion below and not in an endless loop.
  for (int i = 0; i < 8 && focusedName().rfind("smartSuggestion-", 0) != 0; ++i)
    scene->tap(Qt::Key_Tab);
  ASSERT_EQ(focusedName().rfind("smartSuggestion-", 0), 0U) << focusedName();
  scene->tap(Qt::Key_Return);
  EXPECT_FALSE(model->text().isEmpty());
  EXPECT_EQ(focusedName(), "smart-search-submit");  // one press of select submits
  // Scripted before the key press, since the delay is what keeps the page busy while the focus on
  // the cancel button is checked.
  backend->script("POST", path, {.delay = std::chrono::milliseconds(500), .times = 1});
  scene->tap(Qt::Key_Return);
  EXPECT_TRUE(model->busy());
  EXPECT_EQ(focusedName(), "smart-search-cancel");
  ASSERT_TRUE(test::processEventsUntil([&] {
    scene->settle();
    return !model->busy() && scene->find("smartResult-0") != nullptr;
  }));
  // The focused cancel action goes away with the request, and the focus lands on the first card,
  // from where Up leads back to the field.
  EXPECT_EQ(focusedName(), "smartResult-0");
  scene->tap(Qt::Key_Up);
  EXPECT_EQ(focusedName(), "smartSearchField");
}

}  // namespace
}  // namespace ombrix

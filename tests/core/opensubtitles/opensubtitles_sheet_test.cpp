// The subtitle packs sheet against the loopback OpenSubtitles stand-in:
// the language chosen after a search, filtering without a request, the
// forced filter, a download that is saved, recorded, booked and handed over,
// and the messages of a quota refusal and a time-out.
#include <gtest/gtest.h>

#include <fstream>

#include <QQmlEngine>

#include "base/async/clock.h"
#include "core/opensubtitles/opensubtitles_client.h"
#include "core/opensubtitles/opensubtitles_sheet_model.h"
#include "core/opensubtitles/opensubtitles_storage.h"
#include "core/opensubtitles/opensubtitles_sub_storage.h"
#include "fixtures/opensubtitles_stand_in.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/logging/app_logger.h"
#include "runtime/platform/file_secure_storage.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/platform_utils.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;

// The callbacks given to a sheet write into handed, messages and booked, so a test reads there
// what the player, the user and the quota bookkeeping would have received. They capture the
// fixture, which outlives the models created inside a test.
class OpenSubtitlesSheet : public ::testing::Test {
 protected:
  // The tests compare whole message texts, so the language is fixed and not taken from the
  // machine.
  void SetUp() override { AppLocalizations::instance().setLocale({"en", ""}); }

  std::unique_ptr<OpenSubtitlesSheetModel> sheet(std::string device = "de") {
    OpenSubtitlesSheetRequest request;
    request.channelId = "vod:603";
    request.tmdbId = 603;
    request.onDownloaded = [this](const std::string& path, const std::string& language) {
      handed.emplace_back(path, language);
    };
    request.showMessage = [this](const QString& text, Millis d) { messages.emplace_back(text, d); };
    OpenSubtitlesSheetServices services;
    services.client = client;
    services.subStorage = subStorage;
    services.onDownloadCompleted = [this](int64_t remaining,
                                          std::optional<DateTime> reset) -> QCoro::Task<void> {
      booked.emplace_back(remaining, reset);
      co_return;
    };
    services.deviceLanguage = [device] { return device; };
    auto model = std::make_unique<OpenSubtitlesSheetModel>(std::move(request), services);
    model->start();
    EXPECT_TRUE(test::processEventsUntil([&] { return !model->loading(); }));
    return model;
  }
  // The file ids in the order the list shows them, so comparisons cover the sorting and the filter
  // together.
  static std::vector<int64_t> listed(const OpenSubtitlesSheetModel& model) {
    std::vector<int64_t> ids;
    for (const auto& f : model.results()->files()) ids.push_back(f.fileId);
    return ids;
  }

  test::OpenSubtitlesStandIn standIn;
  test::TempDir dir;
  FakeClock clock;
  AppLogger logger{clock};
  std::shared_ptr<KeyValueStore> prefs = std::make_shared<InMemoryKeyValueStore>();
  OpenSubtitlesStorage storage{prefs, std::make_shared<FileSecureStorage>(dir / "s.json"), clock};
  std::shared_ptr<OpenSubtitlesClient> client = std::make_shared<OpenSubtitlesClient>(
      OpenSubtitlesSettings{standIn.apiKey(), standIn.apiUrl(), 1500ms}, storage, logger);
  std::shared_ptr<OpenSubtitlesSubStorage> subStorage =
      std::make_shared<OpenSubtitlesSubStorage>(prefs, dir / "subtitles", clock);
  std::vector<std::pair<std::string, std::string>> handed;
  std::vector<std::pair<QString, Millis>> messages;
  std::vector<std::pair<int64_t, std::optional<DateTime>>> booked;
};

TEST_F(OpenSubtitlesSheet, TheMostDownloadedLanguageWinsUnlessTheDeviceLanguageIsThere) {
  auto model = sheet("de");
  ASSERT_FALSE(model->hasError()) << model->errorMessage().toStdString();
  // Two requests make up the complete search. The same number after a change of language shows
  // that the filter works on the files already loaded.
  EXPECT_EQ(standIn.server.requests("/api/v1/subtitles").size(), 2u);
  EXPECT_EQ(model->selectedLanguage(), "en");
  EXPECT_EQ(model->languageNames(), (QStringList{"English", "Français", "UNKNOWN"}));
  // File 12 is missing here; it is listed when the forced filter is on.
  EXPECT_EQ(listed(*model), (std::vector<int64_t>{11, 13}));
  EXPECT_EQ(model->results()->data(model->results()->index(0),
                                   OpenSubtitlesResultsModel::HearingImpairedRole),
            true);

  // French lists the French files without asking again.
  model->selectLanguage(1);
  EXPECT_EQ(listed(*model), (std::vector<int64_t>{21, 22}));
  EXPECT_EQ(standIn.server.requests("/api/v1/subtitles").size(), 2u);
  // A hit without a language, and one without a file name or release.
  model->selectLanguage(2);
  ASSERT_EQ(listed(*model), (std::vector<int64_t>{31}));
  EXPECT_EQ(
      model->results()->data(model->results()->index(0), OpenSubtitlesResultsModel::TitleRole),
      "Release 31");
  // With neither a file name nor a release, the title falls back to the id, so no row is left
  // blank.
  OsSubtitleFile bare;
  bare.fileId = 77;
  EXPECT_EQ(OpenSubtitlesResultsModel::titleOf(bare), "Subtitle 77");

  // French is among the hits, so the device language wins although English has more downloads.
  auto french = sheet("fr");
  EXPECT_EQ(french->selectedLanguage(), "fr");
}

TEST_F(OpenSubtitlesSheet, TheForcedChipSearchesAgainWithForcedSet) {
  auto model = sheet();
  // Drops the requests of the first search, so index 0 below belongs to the search that the toggle
  // started.
  standIn.server.clearRequests();
  model->toggleForced();
  ASSERT_TRUE(test::processEventsUntil([&] { return !model->loading(); }));
  const auto searches = standIn.server.requests("/api/v1/subtitles");
  ASSERT_FALSE(searches.empty());
  EXPECT_EQ(searches[0].param("forced"), "true");
  EXPECT_EQ(searches[0].param("tmdb_id"), "603");
  EXPECT_EQ(listed(*model), (std::vector<int64_t>{12}));
  standIn.server.clearRequests();
  model->toggleForced();
  ASSERT_TRUE(test::processEventsUntil([&] { return !model->loading(); }));
  // Switching the filter off searches again without a value for it, instead of sending "false".
  EXPECT_EQ(standIn.server.requests("/api/v1/subtitles").at(0).param("forced"), "");
}

// Row 0 is file 11, the first of the English list. The sheet closes itself after a successful
// download, which is the signal the test waits for.
TEST_F(OpenSubtitlesSheet, ADownloadIsSavedRecordedBookedAndHandedToThePlayer) {
  auto model = sheet();
  model->download(0);
  ASSERT_TRUE(test::processEventsUntil([&] { return !model->isOpen(); }));
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].second, "en");
  std::ifstream file(handed[0].first);
  std::string text((std::istreambuf_iterator<char>(file)), {});
  EXPECT_EQ(text, test::OpenSubtitlesStandIn::kSubtitleText);
  const auto registry = subStorage->readRegistry();
  ASSERT_EQ(registry.size(), 1u);
  EXPECT_EQ(registry.begin()->second.fileId, 11);
  // The registry and the player get the same path, so a later lookup finds the file that was
  // handed over.
  EXPECT_EQ(registry.begin()->second.filePath, handed[0].first);
  ASSERT_EQ(booked.size(), 1u);
  EXPECT_EQ(booked[0].first, 3);
  ASSERT_TRUE(booked[0].second);
  // Converted to UTC before comparing, so the result does not depend on the time zone of the
  // machine.
  EXPECT_EQ(booked[0].second->toUtc().toIso8601String(), "2026-01-02T00:00:00.000Z");
  EXPECT_TRUE(messages.empty());
}

TEST_F(OpenSubtitlesSheet, QuotaRefusalsAndTimeOutsKeepTheSheetWithTheirMessage) {
  auto model = sheet();
  standIn.download = test::OpenSubtitlesStandIn::Download::quota;
  model->download(0);
  ASSERT_TRUE(test::processEventsUntil([&] { return !messages.empty(); }));
  EXPECT_EQ(messages[0].first,
            "Download quota exceeded. Connect your OpenSubtitles account in Settings for more "
            "downloads (20/day free).");
  EXPECT_EQ(messages[0].second, 5000ms);
  EXPECT_TRUE(model->isOpen());
  // Cleared after a refusal, so the row is no longer marked as busy and a second download can
  // start, as the next step does.
  EXPECT_FALSE(model->downloadingFileId());

  standIn.download = test::OpenSubtitlesStandIn::Download::slow;
  model->download(0);
  // Set before any event has run, so the row can show its progress from the moment of the call.
  EXPECT_EQ(model->downloadingFileId(), 11);
  // Needs more than the client's 1500 ms limit, so the wait is given 10 seconds.
  ASSERT_TRUE(test::processEventsUntil([&] { return messages.size() == 2; }, 10s));
  EXPECT_EQ(messages[1].first, "Download failed. Check your connection and try again.");
  EXPECT_TRUE(model->isOpen());
  // Neither failure hands a file to the player or books a download.
  EXPECT_TRUE(handed.empty());
  EXPECT_TRUE(booked.empty());
}

TEST_F(OpenSubtitlesSheet, ClosingWhileASearchRunsShowsNothing) {
  standIn.server.on("GET", "/api/v1/subtitles", test::Reply::hanging());
  OpenSubtitlesSheetRequest request;
  request.tmdbId = 603;
  request.showMessage = [this](const QString& text, Millis d) { messages.emplace_back(text, d); };
  OpenSubtitlesSheetServices services;
  services.client = client;
  // Built by hand because sheet() waits for the search to end, which never happens with a hanging
  // reply.
  OpenSubtitlesSheetModel model(std::move(request), services);
  model.start();
  EXPECT_TRUE(model.loading());
  // Waits until the request has reached the server, so that closing interrupts a running search
  // and not one still to be sent.
  ASSERT_TRUE(test::processEventsUntil([&] { return standIn.server.requestCount() > 0; }));
  // The wait that follows has a condition that is never true, so its 300 ms run out in full and
  // leave time for a late error or message to appear.
  model.close();
  (void)test::processEventsUntil([] { return false; }, 300ms);
  EXPECT_FALSE(model.hasError());
  EXPECT_TRUE(messages.empty());
}

// Under the TV flag the sheet over the player opens with the focus on its
// first file, whose row shows a download icon instead of the button.
TEST_F(OpenSubtitlesSheet, OnTvTheFirstFileTakesTheFocus) {
  // The override is static and would carry over into later tests. The guard below takes it back
  // even when an ASSERT leaves the test early, and being declared before the model and the scene
  // it does so after they are destroyed.
  PlatformUtils::setTVOverride(true);
  struct Restore {
    ~Restore() { PlatformUtils::setTVOverride(std::nullopt); }
  } restore;
  auto model = sheet();
  // The step with the Down key needs a second row to move to.
  ASSERT_GT(model->results()->rowCount(), 1);
  test::QmlEngine qml;
  // The scene receives the model as a raw pointer, so the model is declared first and outlives it.
  // The same holds for the engine.
  test::QuickScene scene(qml, QByteArray(R"(
import QtQuick
import Ombrix.Runtime
import Ombrix.Domain
import Ombrix.Player
Item {
    id: root
    required property OpenSubtitlesSheetModel sheetModel
    TVBackHandler {}
    OpenSubtitlesSheet { model: root.sheetModel; input: null }
}
)"),
                         QUrl::fromLocalFile(QStringLiteral(
                             OMBRIX_SOURCE_DIR "/tests/core/opensubtitles/OsUnderTest.qml")),
                         1280, 720, QVariantMap{{"sheetModel", QVariant::fromValue(model.get())}});
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  EXPECT_TRUE(test::processEventsUntil([&] {
    return scene.focusedName() == "openSubtitlesResult0";
  })) << scene.focusedName().toStdString();
  // Searched below the first row and not in the whole scene, so the icon is known to belong to
  // that row.
  QQuickItem* icon =
      test::QuickScene::findUnder(scene.find("openSubtitlesResult0"), "openSubtitlesDownloadIcon");
  ASSERT_TRUE(icon);
  EXPECT_TRUE(icon->isVisible());
  // Down walks the files.
  scene.tap(Qt::Key_Down);
  EXPECT_EQ(scene.focusedName(), "openSubtitlesResult1");
}

}  // namespace
}  // namespace ombrix

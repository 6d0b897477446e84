// The add-on stream picker in a real QML scene driven by keys: what it shows
// for each load, which row has the focus in TV mode, and which rows answer.
#include <gtest/gtest.h>

#include <QQmlEngine>

#include "core/stremio/stremio_stream_picker.h"
#include "runtime/l10n/app_localizations.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

// `model` is null while the scene loads. The picker is bound to it, so it receives its streams
// only when show() sets the property from C++.
const char* kPickerScene = R"(
import QtQuick
import Ombrix.Domain
import Ombrix.Kit
Item {
    id: root
    property StremioStreamPickerModel model: null
    StremioStreamPicker {
        objectName: "picker"
        width: 480
        availableHeight: 800
        focus: true
        picker: root.model
    }
}
)";

// The URL is not optional here, so an empty string stands for a stream without one. Entries left
// with neither a URL nor an info hash get no row in the picker.
StremioStreamEntry pickerEntry(std::string url, std::optional<std::string> name,
                               std::optional<std::string> infoHash = std::nullopt,
                               std::optional<std::string> description = std::nullopt) {
  StremioStreamEntry e;
  e.addonEntryId = "inst-1";
  e.addonName = "Community Streams";
  e.stream.url = std::move(url);
  e.stream.name = std::move(name);
  e.stream.infoHash = std::move(infoHash);
  e.stream.description = std::move(description);
  return e;
}

class StremioStreamPickerScene : public ::testing::Test {
 protected:
  // The tests compare English messages, so the locale is fixed instead of taken from the machine
  // or an earlier test.
  void SetUp() override { AppLocalizations::instance().setLocale({"en", ""}); }
  void show(bool tv, std::function<QCoro::Task<std::vector<StremioStreamEntry>>()> loader) {
    scene = std::make_unique<test::QuickScene>(
        engine, QByteArray(kPickerScene),
        QUrl::fromLocalFile(
            QStringLiteral(OMBRIX_SOURCE_DIR "/tests/StremioStreamPickerUnderTest.qml")),
        600, 900);
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    // Only the URL of a chosen entry is recorded. A row without a URL that answered by mistake
    // would still add an empty string, so checking that `chosen` is empty catches it.
    model.open("Film", std::move(loader), tv,
               [this](const StremioStreamEntry& e) { chosen.push_back(e.stream.url); });
    // The scene gets a pointer, and the fixture keeps the model. `scene` is declared after `model`
    // and `engine`, so it is destroyed before both.
    scene->root()->setProperty("model", QVariant::fromValue(&model));
    settle();
  }
  void settle() {
    // Handling one event can post another, so a single round may not be enough. The number of
    // rounds is fixed and nothing is waited for, which suits loaders that finish without a timer.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  }
  // A missing item and a hidden one both give false, so EXPECT_FALSE(visible(...)) accepts either.
  bool visible(const char* name) {
    QQuickItem* item = scene->find(name);
    return item && item->isVisible();
  }

  test::QmlEngine engine;
  StremioStreamPickerModel model;
  std::unique_ptr<test::QuickScene> scene;
  std::vector<std::string> chosen;
  int loads = 0;
};

TEST_F(StremioStreamPickerScene, TvFocusesTheFirstRowAndOnlyPlayableRowsAnswer) {
  show(true, [this]() -> QCoro::Task<std::vector<StremioStreamEntry>> {
    ++loads;
    // One entry of each kind: a hash without a URL becomes the muted row 0, a URL becomes the
    // playable row 1, and the entry with neither gets no row.
    co_return std::vector<StremioStreamEntry>{pickerEntry("", "Torrent", "abc"),
                                              pickerEntry("http://s/1.mkv", std::nullopt),
                                              pickerEntry("", std::nullopt)};
  });
  EXPECT_FALSE(visible("streamPickerProgress"));
  ASSERT_TRUE(visible("streamPickerRows"));
  QQuickItem* first = scene->find("streamPickerTile0");
  ASSERT_TRUE(first);
  // Focus goes by position: row 0 takes it although it cannot be played.
  EXPECT_TRUE(first->hasActiveFocus());
  EXPECT_TRUE(scene->find("streamTileMuted"));
  EXPECT_FALSE(scene->find("streamPickerTile2")) << "a stream that cannot start is left out";
  scene->tap(Qt::Key_Return);
  EXPECT_TRUE(chosen.empty()) << "a debrid-only row does nothing";
  scene->tap(Qt::Key_Down);
  EXPECT_TRUE(scene->find("streamPickerTile1")->hasActiveFocus());
  scene->tap(Qt::Key_Return);
  EXPECT_EQ(chosen, (std::vector<std::string>{"http://s/1.mkv"}));
  // Moving through the rows and choosing one must not run the loader again.
  EXPECT_EQ(loads, 1);
}

TEST_F(StremioStreamPickerScene, AFailedLoadShowsOnlyRetryWhichLoadsAgain) {
  show(true, [this]() -> QCoro::Task<std::vector<StremioStreamEntry>> {
    // The counter picks the outcome: call 1 throws, and call 2, made by Retry, returns one row.
    // The exception is thrown inside the coroutine, so it is kept in the task and surfaces when
    // that is awaited.
    if (++loads == 1) throw std::runtime_error("add-on down");
    co_return std::vector<StremioStreamEntry>{pickerEntry("http://s/1.mkv", "1080p")};
  });
  EXPECT_TRUE(visible("streamPickerRetry"));
  EXPECT_FALSE(visible("streamPickerMessage"));
  EXPECT_FALSE(visible("streamPickerRows"));
  EXPECT_TRUE(scene->find("streamPickerRetry")->hasActiveFocus());
  scene->tap(Qt::Key_Return);
  settle();
  EXPECT_EQ(loads, 2);
  EXPECT_TRUE(visible("streamPickerRows"));
  ASSERT_TRUE(scene->find("streamPickerTile0"));
  // Retry had the focus until now. It must pass to the first row, as after a load that succeeds at
  // once.
  EXPECT_TRUE(scene->find("streamPickerTile0")->hasActiveFocus());
}

TEST_F(StremioStreamPickerScene, MessagesWhenNothingCanStart) {
  show(false, []() -> QCoro::Task<std::vector<StremioStreamEntry>> {
    co_return std::vector<StremioStreamEntry>{};
  });
  EXPECT_TRUE(visible("streamPickerMessage"));
  EXPECT_EQ(model.message(), "Playback unavailable, check your source");

  // The same model is opened again under the live scene, so each new load must replace the message
  // or rows of the one before.
  model.open("Film",
             []() -> QCoro::Task<std::vector<StremioStreamEntry>> {
               // Neither entry can start, so there is no row, and the message comes from a
               // description: "  Not cached  " is trimmed to "Not cached". The name "Plain" is not
               // used for it.
               co_return std::vector<StremioStreamEntry>{
                   pickerEntry("", "Plain"),
                   pickerEntry("", std::nullopt, std::nullopt, "  Not cached  ")};
             },
             false, {});
  settle();
  EXPECT_EQ(model.message(), "Not cached");

  // Outside TV mode no row takes the focus by itself.
  model.open(
      "Film",
      []() -> QCoro::Task<std::vector<StremioStreamEntry>> {
        co_return std::vector<StremioStreamEntry>{pickerEntry("http://s/1.mkv", std::nullopt)};
      },
      false, {});
  settle();
  ASSERT_TRUE(scene->find("streamPickerTile0"));
  EXPECT_FALSE(scene->find("streamPickerTile0")->hasActiveFocus());
  // The entry has no name, so the row falls back on the add-on name that pickerEntry() sets.
  EXPECT_EQ(model.data(model.index(0), StremioStreamPickerModel::FallbackRole).toString(),
            "Community Streams");
}

}  // namespace
}  // namespace ombrix

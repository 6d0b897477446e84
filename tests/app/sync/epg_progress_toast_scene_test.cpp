// The guide progress toast's view loads headless and shows its model.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include "app/kit/kit_style.h"
#include "app/qml_modules.h"
#include "app/sync/epg_progress_toast.h"
#include "support/qml_engine.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

// Searches the visual tree depth first, starting with the item itself, and returns the first match
// or null. It follows childItems() because an item's visual parent need not be its QObject parent.
QQuickItem* findNamed(QQuickItem* item, const QString& name) {
  if (item->objectName() == name) return item;
  for (auto* child : item->childItems()) {
    if (auto* found = findNamed(child, name)) return found;
  }
  return nullptr;
}

TEST(EpgProgressToastView, ShowsTheCardOnlyWhileTheModelHasSomethingAndTheHostAllows) {
  // The offscreen platform may have no graphics device, so the software renderer is chosen, and
  // that must happen before the first window is created.
  if (QGuiApplication::platformName() == QLatin1String("offscreen"))
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  ombrix::registerQmlModules();
  // The checks read visibility right after each change, without waiting for animations to finish.
  KitStyle::instance().setReducedMotion(true);
  FakeClock clock;
  EpgProgressToastModel model(clock);
  test::QmlEngine engine;
  QQmlComponent component(&engine, ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Sync"),
                                                        QStringLiteral("EpgProgressToast.qml")));
  std::unique_ptr<QObject> created(
      component.createWithInitialProperties({{"model", QVariant::fromValue(&model)}}));
  ASSERT_TRUE(created) << component.errorString().toStdString();
  auto* toast = qobject_cast<QQuickItem*>(created.get());
  ASSERT_NE(toast, nullptr);
  QQuickWindow window;
  // This sets the visual parent only; the unique pointer still owns the toast.
  toast->setParentItem(window.contentItem());
  window.resize(400, 200);
  window.show();
  EXPECT_FALSE(toast->isVisible());

  EpgRefreshState loading;
  loading.phase = EpgRefreshPhase::loading;
  loading.runSourceIds = {"s1"};
  loading.sourcePhases = {{"s1", EpgRefreshPhase::loading}};
  // 50 of 100 bytes in the foreground; the last value, false, marks the load as not being a
  // background one.
  model.updateProgress(
      {{"s1", EpgLoadProgress{"s1", EpgLoadPhase::downloading, 50, 100, 0, false}}}, loading);
  EXPECT_TRUE(toast->isVisible());
  // The shared sync card, its percentage marked as an estimate.
  QQuickItem* card = findNamed(toast, "epgToastCard");
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(findNamed(card, "syncCardTitle")->property("text").toString(), "TV guide");
  EXPECT_EQ(findNamed(card, "syncCardSubtitle")->property("text").toString(), "Downloading…");
  EXPECT_TRUE(card->property("approximate").toBool());
  // Compared with the model's own number, so the test checks the binding and leaves the formula to
  // the model's tests.
  EXPECT_DOUBLE_EQ(card->property("progress").toDouble(), model.fraction());
  EXPECT_TRUE(findNamed(card, "syncCardPercent")
                  ->property("text")
                  .toString()
                  .startsWith(QString::fromUtf8("\u2248")));

  // The host's switch hides the toast even though the model still has a load to show; it is turned
  // back on before the failure is tested.
  toast->setProperty("allowed", false);
  EXPECT_FALSE(toast->isVisible());
  toast->setProperty("allowed", true);

  EpgRefreshState failed = loading;
  failed.phase = EpgRefreshPhase::error;
  failed.sourcePhases["s1"] = EpgRefreshPhase::error;
  // The source's progress and the run's state both have to report the error, since the model is
  // given the two together.
  model.updateProgress({{"s1", EpgLoadProgress{"s1", EpgLoadPhase::error, 0, {}, 0, false}}},
                       failed);
  EXPECT_EQ(findNamed(toast, "syncCardSubtitle")->property("text").toString(),
            QString::fromUtf8("Couldn’t update the TV guide"));
  EXPECT_TRUE(findNamed(toast, "syncCardIcon")->isVisible());
  // The failure text stays for three seconds of the fake clock, so no real time passes here.
  clock.advance(std::chrono::seconds(3));
  EXPECT_FALSE(toast->isVisible());
}

}  // namespace
}  // namespace ombrix

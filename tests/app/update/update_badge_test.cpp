/*
 * Checks when the update dot shows, first as a plain function of the status value and then on the
 * rendered badge. The second test replaces the status cell with one computed from the forced-check
 * counter, so raising the counter drives the path from cell to model to QML without a real update
 * check.
 */
#include <gtest/gtest.h>

#include "app/update/update_badge_model.h"
#include "providers/update_cells.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"

namespace ombrix {
namespace {

using Status = state::AsyncValue<UpdateStatus>;

Status settled(UpdateAvailability availability) {
  return Status::data(UpdateStatus{availability, std::nullopt});
}

TEST(UpdateBadge, DotOnlyForASettledAvailableUpdate) {
  // An available update put back into loading: the dot must stay off until the new check has
  // settled.
  const Status refreshing = settled(UpdateAvailability::available).asLoading(false);
  struct Case {
    const char* name;
    Status status;
    bool dot;
  };
  const Case cases[] = {
      {"loading", Status::loading(), false},
      {"failed", Status::error(std::make_exception_ptr(std::runtime_error("x"))), false},
      {"none", settled(UpdateAvailability::none), false},
      {"upToDate", settled(UpdateAvailability::upToDate), false},
      {"error", settled(UpdateAvailability::error), false},
      {"available", settled(UpdateAvailability::available), true},
      {"rechecking", refreshing, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(updateBadgeVisible(c.status), c.dot);
  }
}

TEST(UpdateBadge, ViewFollowsTheStatusCell) {
  state::ProviderContainer container(
      {updateStatusProvider.overrideWith([](state::Ref& ref) -> QCoro::Task<UpdateStatus> {
        // Watching the counter makes the status depend on it: 0 gives upToDate, and one increment
        // has it computed again as available.
        const int checks = ref.watch(forceUpdateCheckProvider);
        co_return UpdateStatus{
            checks > 0 ? UpdateAvailability::available : UpdateAvailability::upToDate,
            std::nullopt};
      })});
  // Declared before the scene, which receives a pointer to it, so it is destroyed after the scene
  // and before the container.
  UpdateBadgeModel model(container);
  test::QmlEngine engine;
  test::QuickScene scene(
      engine,
      QByteArray("import QtQuick\nimport Ombrix.Update\n"
                 "UpdateBadge { Rectangle { width: 22; height: 22 } }"),
      QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/update/Scene.qml")), 100,
      100, {{"model", QVariant::fromValue(&model)}});
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  QQuickItem* dot = scene.find("updateBadgeDot");
  ASSERT_TRUE(dot);
  // The dot is hidden during loading too, so without this wait the check below could pass before
  // upToDate had arrived.
  ASSERT_TRUE(
      test::processEventsUntil([&] { return container.read(updateStatusProvider).hasValue(); }));
  scene.settle();
  EXPECT_FALSE(dot->isVisible());
  EXPECT_EQ(scene.root()->implicitWidth(), 22);

  container.read(forceUpdateCheckProvider.notifier()).increment();
  ASSERT_TRUE(test::processEventsUntil([&] { return model.dotVisible(); }));
  scene.settle();
  EXPECT_TRUE(dot->isVisible());
}

}  // namespace
}  // namespace ombrix

/*
 * Checks the store that keeps a scroll offset under each list's key, first from C++ and then
 * through a QML binding. Both sides reach one process-wide instance, so each test clears it at its
 * end and leaves no keys to the next.
 */
#include "app/live/live_scroll_offsets.h"

#include <limits>
#include <memory>

#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

namespace ombrix {
namespace {

TEST(LiveScrollOffsets, KeysKeepTheirOwnOffsetsUntilForgotten) {
  LiveScrollOffsets& store = LiveScrollOffsets::instance();
  store.clear();
  EXPECT_EQ(store.offset("live-discovery-scroll", 12), 12) << "the fallback while unknown";
  store.record("live-discovery-scroll", 640);
  store.record("live-discovery-now", 310.5);
  // The second record replaces 310.5 and adds no key, which is why the size below is 2.
  store.record("live-discovery-now", 0);
  EXPECT_EQ(store.offset("live-discovery-scroll"), 640);
  EXPECT_EQ(store.offset("live-discovery-now", 99), 0) << "a stored 0 is not the fallback";
  EXPECT_TRUE(store.contains("live-discovery-now"));

  // A list that is not laid out reports nonsense: what was stored stays.
  store.record("live-discovery-scroll", std::numeric_limits<double>::quiet_NaN());
  // An empty key is refused just as NaN is: the size does not grow.
  store.record("", 5);
  EXPECT_EQ(store.offset("live-discovery-scroll"), 640);
  EXPECT_EQ(store.size(), 2);

  store.forget("live-discovery-now");
  EXPECT_FALSE(store.contains("live-discovery-now"));
  store.clear();
  EXPECT_EQ(store.size(), 0);
}

TEST(LiveScrollOffsets, QmlReadsTheStoreTheApplicationWrites) {
  LiveScrollOffsets::instance().record("shared-by-qml", 42);
  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData(
      "import QtQml\nimport Ombrix.Live\nQtObject { readonly property real read: "
      "LiveScrollOffsets.offset(\"shared-by-qml\", -1) }",
      QUrl());
  // Declared after the engine and the component, so the object is destroyed before them.
  const std::unique_ptr<QObject> object(component.create());
  ASSERT_TRUE(object) << component.errorString().toStdString();
  EXPECT_EQ(object->property("read").toDouble(), 42);
  LiveScrollOffsets::instance().clear();
}

}  // namespace
}  // namespace ombrix

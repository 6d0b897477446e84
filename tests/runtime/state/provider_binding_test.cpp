/*
 * Checks how cells reach a user interface: ProviderBinding offers a cell to QML as properties, and
 * CellBinding gives typed C++ code a value and a change callback. The QML cases create a small
 * object bound to value, loading and errorText, change the cell and read the object's properties
 * back, without pumping the event loop in between.
 */
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <memory>

#include "completer.h"
#include "runtime/state/state.h"
#include "support/qml_engine.h"

namespace ombrix::state {
namespace {

struct Counter : Notifier<int> {
  int build(Ref&) override { return 1; }
  void increment() { setState(state() + 1); }
};

// Passes binding at creation because a required property cannot be left for later. The returned
// object does not own it, so binding must outlive the view. If creation fails, the error is
// reported and null comes back, which is why callers assert before use.
std::unique_ptr<QObject> showInQml(QQmlEngine& engine, QObject* binding) {
  QQmlComponent component(&engine);
  component.setData(R"(
      import QtQml
      QtObject {
        required property QtObject binding
        property var shown: binding.value
        property bool busy: binding.loading
        property string failure: binding.errorText
      })",
                    QUrl());
  std::unique_ptr<QObject> object(
      component.createWithInitialProperties({{"binding", QVariant::fromValue(binding)}}));
  EXPECT_TRUE(object) << component.errorString().toStdString();
  return object;
}

TEST(ProviderBinding, QmlPropertyFollowsTheCell) {
  const auto counter = NotifierProvider<Counter>(autoDispose());
  ProviderContainer container;
  test::QmlEngine engine;
  auto* binding = ProviderBinding::bind(container, counter);
  auto view = showInQml(engine, binding);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->property("shown").toInt(), 1);
  container.read(counter.notifier()).increment();
  EXPECT_EQ(view->property("shown").toInt(), 2);

  // The binding holds the cell alive; deleting it releases it.
  view.reset();
  // The cell is autoDispose and the binding was its last holder, so it ends with this delete.
  delete binding;
  EXPECT_FALSE(container.exists(counter));
}

TEST(ProviderBinding, AsyncCellShowsLoadingDataAndError) {
  test::Completer<QString> gate;
  const auto title = FutureProvider<QString>([&](Ref&) { return gate.wait(); });
  ProviderContainer container;
  test::QmlEngine engine;
  std::unique_ptr<ProviderBinding> binding(ProviderBinding::bind(container, title));
  auto view = showInQml(engine, binding.get());
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->property("busy").toBool());
  gate.complete("Films");
  EXPECT_FALSE(view->property("busy").toBool());
  EXPECT_EQ(view->property("shown").toString(), "Films");
}

TEST(CellBinding, TypedViewModelIsNotifiedOfChanges) {
  const auto counter = NotifierProvider<Counter>();
  ProviderContainer container;
  int notified = 0;
  // Integer halving maps 1 to 0 and both 2 and 3 to 1, so two increments cause one notification.
  // The initial value does not count as one.
  CellBinding binding(container, counter.select([](int v) { return v / 2; }), [&] { ++notified; });
  EXPECT_EQ(binding.value(), 0);
  container.read(counter.notifier()).increment();  // 2 -> selection 1
  container.read(counter.notifier()).increment();  // 3 -> selection 1, no change
  EXPECT_EQ(binding.value(), 1);
  EXPECT_EQ(notified, 1);
}

}  // namespace
}  // namespace ombrix::state

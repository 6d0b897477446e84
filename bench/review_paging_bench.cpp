// The community view's "Load more" on the UI thread: appending a page of 20
// reviews, with de-duplication against the reviews already listed. First
// the list model alone, then the view's review list (560×800, the real
// review items), where the time runs from the append until the list is laid
// out again. Baseline: the first page, appended to an empty list. Target:
// the 50th page (740 reviews listed, 5 of its 20 repeats) under 1 ms, and
// the list builds only the reviews in view (checked on every iteration).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <nlohmann/json.hpp>

#include "app/details/ombrix_point_view_model.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"

namespace {

using namespace ombrix;

nlohmann::json review(int n) {
  return {{"id", "review-" + std::to_string(n)},
          {"author_name", "Author " + std::to_string(n)},
          {"rating", 1 + n % 5},
          {"text", std::string(280, 'x')},
          {"contains_spoilers", n % 7 == 0},
          {"helpful_count", n % 13},
          {"viewer_voted_helpful", false},
          {"is_own", false}};
}

// Page `page` (0-based) of 20; after the first, its first 5 repeat the
// previous page's last 5, as a backend whose order shifted sends them.
std::vector<nlohmann::json> pageOf(int page) {
  std::vector<nlohmann::json> out;
  out.reserve(20);
  const int first = page * 15;
  for (int i = 0; i < 20; ++i) out.push_back(review(first + i));
  return out;
}

void BM_AppendPage(benchmark::State& state) {
  const int pageNumber = static_cast<int>(state.range(0));
  size_t added = 0;
  std::unique_ptr<ReviewListModel> model;
  for (auto _ : state) {
    state.PauseTiming();
    // The previous list is released outside the timing.
    model = std::make_unique<ReviewListModel>();
    for (int p = 0; p < pageNumber - 1; ++p) model->append(pageOf(p));
    std::vector<nlohmann::json> page = pageOf(pageNumber - 1);
    state.ResumeTiming();
    added = model->append(std::move(page));
    benchmark::DoNotOptimize(added);
  }
  state.counters["added"] = static_cast<double>(added);
}
BENCHMARK(BM_AppendPage)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);

// The view's review list over a model of its own.
struct ReviewListView {
  std::unique_ptr<ReviewListModel> reviews = std::make_unique<ReviewListModel>();
  test::QmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  QQuickItem* list = nullptr;

  ReviewListView() {
    window = std::make_unique<QQuickWindow>();
    window->resize(560, 800);
    QQmlComponent component(&engine);
    component.setData(QByteArrayLiteral(R"(
        import QtQuick
        import Ombrix.Details
        ListView {
            width: 560; height: 800
            reuseItems: true
            cacheBuffer: 400
            delegate: ReviewItem { x: 24; width: 512 }
        })"),
                      QUrl());
    list = qobject_cast<QQuickItem*>(
        component.createWithInitialProperties({{"model", QVariant::fromValue(reviews.get())}}));
    if (!list) qFatal("%s", qPrintable(component.errorString()));
    list->setParent(window.get());
    list->setParentItem(window->contentItem());
    window->show();
  }
  void frame() {
    const QImage shown = window->grabWindow();
    benchmark::DoNotOptimize(shown);
  }
  // The review items the list has built.
  int built() const {
    auto* content = list->property("contentItem").value<QQuickItem*>();
    int n = 0;
    for (QQuickItem* child : content->childItems()) {
      n += child->objectName().startsWith(QStringLiteral("review-")) && child->isVisible();
    }
    return n;
  }
};

void BM_ReviewListAppendPage(benchmark::State& state) {
  const int pageNumber = static_cast<int>(state.range(0));
  ReviewListView view;
  int built = 0;
  for (auto _ : state) {
    state.PauseTiming();
    view.reviews->clear();
    for (int p = 0; p < pageNumber - 1; ++p) view.reviews->append(pageOf(p));
    QMetaObject::invokeMethod(view.list, "positionViewAtEnd");
    QCoreApplication::processEvents();
    view.frame();
    std::vector<nlohmann::json> page = pageOf(pageNumber - 1);
    state.ResumeTiming();
    view.reviews->append(std::move(page));
    view.list->ensurePolished();
    state.PauseTiming();
    view.frame();
    built = view.built();
    if (view.reviews->rowCount() > 40 && built >= view.reviews->rowCount()) {
      state.SkipWithError("the list built reviews out of view");
    }
    state.ResumeTiming();
  }
  state.counters["listed"] = view.reviews->rowCount();
  state.counters["built"] = built;
}
BENCHMARK(BM_ReviewListAppendPage)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  test::QuickScene::prepare();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

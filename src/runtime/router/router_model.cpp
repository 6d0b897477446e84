#include "runtime/router/router_model.h"

namespace ombrix {

RouterModel::RouterModel(Router& router, QObject* parent, EntryDecorator decorator)
    : QObject(parent), router_(router), decorator_(std::move(decorator)) {
  listenerId_ = router_.addListener([this](StackChangeKind kind) {
    switch (kind) {
      case StackChangeKind::push:
        emit pushed(current());
        break;
      case StackChangeKind::pop:
        emit popped();
        break;
      case StackChangeKind::replace:
        emit replaced(current());
        break;
      case StackChangeKind::reset:
        emit reset(entries());
        break;
    }
    emit stackChanged();
  });
}

RouterModel::~RouterModel() { router_.removeListener(listenerId_); }

QVariantMap RouterModel::toVariant(const RouterState& state) {
  QVariantMap params;
  for (const auto& [k, v] : state.params) {
    params.insert(QString::fromStdString(k), QString::fromStdString(v));
  }
  QVariantMap query;
  for (const auto& [k, v] : state.query) {
    const QString key = QString::fromStdString(k);
    if (!query.contains(key)) query.insert(key, QString::fromStdString(v));
  }
  return {
      {"key", QString::fromStdString(state.pageKey)},
      {"name", QString::fromStdString(state.name)},
      {"page", QString::fromStdString(state.page)},
      {"shellPage", QString::fromStdString(state.shellPage)},
      {"location", QString::fromStdString(state.location)},
      {"path", QString::fromStdString(state.path)},
      {"params", params},
      {"query", query},
      {"transition", QString::fromStdString(routeTransitionName(state.transition))},
      {"error", state.error ? QVariant(QString::fromStdString(*state.error)) : QVariant()},
  };
}

QVariantMap RouterModel::entry(const RouterState& state) const {
  QVariantMap map = toVariant(state);
  if (decorator_) decorator_(state, map);
  return map;
}

QVariantList RouterModel::entries() const {
  QVariantList list;
  for (const auto& s : router_.stack()) list.append(entry(s));
  return list;
}

void RouterModel::go(const QString& location) { router_.go(location.toStdString()); }
void RouterModel::push(const QString& location) { router_.push(location.toStdString()); }
void RouterModel::replace(const QString& location) { router_.replace(location.toStdString()); }
bool RouterModel::pop() { return router_.pop(); }

}  // namespace ombrix

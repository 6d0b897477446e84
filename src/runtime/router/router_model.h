#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

#include "runtime/router/router.h"

namespace ombrix {

// The router's stack for QML. A StackView follows the signals: `pushed`
// (push the entry's page), `popped` (pop one page), `replaced` (replace the
// top page), `reset` (clear and push every entry). Each entry is a map with
// "key", "name", "page", "shellPage", "location", "path", "params",
// "query", "transition" (a transition name) and "error". QML calls `pop()`
// for the back action and `go`/`push` for links; the rules stay here.
//
// Thread affinity: the UI thread. Must not outlive its router.
class RouterModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Provided by the application")
  Q_PROPERTY(int depth READ depth NOTIFY stackChanged)
  Q_PROPERTY(bool canPop READ canPop NOTIFY stackChanged)
  Q_PROPERTY(QVariantMap current READ current NOTIFY stackChanged)

 public:
  // Adds what the application's pages need to each entry ("title",
  // "args", or another "page" for the same route).
  using EntryDecorator = std::function<void(const RouterState&, QVariantMap&)>;

  explicit RouterModel(Router& router, QObject* parent = nullptr, EntryDecorator decorator = {});
  ~RouterModel() override;

  int depth() const { return static_cast<int>(router_.stack().size()); }
  bool canPop() const { return router_.canPop(); }
  QVariantMap current() const { return entry(router_.state()); }

  Q_INVOKABLE QVariantList entries() const;
  Q_INVOKABLE void go(const QString& location);
  Q_INVOKABLE void push(const QString& location);
  Q_INVOKABLE void replace(const QString& location);
  Q_INVOKABLE bool pop();

  static QVariantMap toVariant(const RouterState& state);
  // The entry QML sees: `toVariant` plus the decorator's additions.
  QVariantMap entry(const RouterState& state) const;

 signals:
  void pushed(const QVariantMap& entry);
  void popped();
  void replaced(const QVariantMap& entry);
  void reset(const QVariantList& entries);
  void stackChanged();

 private:
  Router& router_;
  EntryDecorator decorator_;
  int listenerId_;
};

}  // namespace ombrix

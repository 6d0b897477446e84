#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "app/kit/content_model.h"
#include "runtime/state/container.h"

namespace ombrix {

class AppContext;

// The rule of the update badge: its dot shows exactly while the update
// status holds a settled `available` (no dot while loading, after a failure,
// when up to date or off).
//
// Thread affinity: the UI thread. Must not outlive its container.
class UpdateBadgeModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool dotVisible READ dotVisible NOTIFY dotVisibleChanged)

 public:
  explicit UpdateBadgeModel(QObject* parent = nullptr);
  // Watches `container` at once (tests, C++ owners).
  explicit UpdateBadgeModel(state::ProviderContainer& container, QObject* parent = nullptr);

  bool dotVisible() const { return dotVisible_; }

  void componentComplete() override;

 signals:
  void dotVisibleChanged();

 private:
  void watch(state::ProviderContainer& container);

  bool complete_ = false;
  bool dotVisible_ = false;
  state::ProviderSubscription subscription_;
};

}  // namespace ombrix

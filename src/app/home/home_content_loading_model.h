#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "app/kit/content_model.h"
#include "core/sync/boot_sync_state.h"
#include "runtime/state/container.h"

namespace ombrix {

// Whether the content loading page keeps the start-up splash up: in every
// start-up sync state but a running sync and its recap, which show views
// of their own.
bool homeContentLoadingHoldsSplash(const BootSyncState& state);

// The content loading page's one rule for QML (HomeContentLoading.qml).
//
// Thread affinity: the UI thread.
class HomeContentLoadingModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool holdsSplash READ holdsSplash NOTIFY changed)

 public:
  explicit HomeContentLoadingModel(QObject* parent = nullptr) : ContentModel(parent) {}
  // Over `container` (outlives the model), started at once.
  explicit HomeContentLoadingModel(state::ProviderContainer* container, QObject* parent = nullptr);

  bool holdsSplash() const;
  void componentComplete() override;

 signals:
  void changed();

 private:
  void start();

  state::ProviderContainer* container_ = nullptr;
  state::ProviderSubscription subscription_;
};

}  // namespace ombrix

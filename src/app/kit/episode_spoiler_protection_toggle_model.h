#pragma once

#include <QtQml/qqmlregistration.h>

#include "app/kit/content_model.h"
#include "runtime/state/container.h"

namespace ombrix {

// The settings row "Spoiler protection" over the selected profile's setting
// (`episodeSpoilerProtectionProvider`): off while the setting has no value,
// inert while it loads. A change is stored for the profile; a failed save
// says "Error" and keeps the previous value.
//
// Thread affinity: the UI thread.
class EpisodeSpoilerProtectionToggleModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)

 public:
  explicit EpisodeSpoilerProtectionToggleModel(QObject* parent = nullptr);
  explicit EpisodeSpoilerProtectionToggleModel(state::ProviderContainer* container,
                                               QObject* parent = nullptr);
  ~EpisodeSpoilerProtectionToggleModel() override;

  void start();
  bool enabled() const { return enabled_; }
  bool busy() const { return busy_; }
  // The row's change; nothing while the setting loads.
  Q_INVOKABLE void setEnabled(bool value);

 signals:
  void changed();
  // A failed save, beside the snack bar.
  void failed();

 protected:
  void componentComplete() override;

 private:
  state::ProviderContainer* container_ = nullptr;
  state::ProviderSubscription subscription_;
  bool enabled_ = false;
  bool busy_ = true;
};

}  // namespace ombrix

#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "app/kit/content_model.h"
#include "runtime/state/container.h"

namespace ombrix {

// The about page's version line ("Version 1.0.0 (1)") and its tap counter:
// the sixth tap of a visit unlocks an achievement on the backend (once; the
// snack bar says so only when the backend accepted), and every tap from the
// tenth on opens the debug log.
//
// Thread affinity: the UI thread. Must not outlive its container.
class VersionEasterEgg : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString text READ text NOTIFY changed)

 public:
  explicit VersionEasterEgg(QObject* parent = nullptr);
  VersionEasterEgg(state::ProviderContainer& container,
                   std::function<void(const std::string&)> push, QObject* parent = nullptr);
  ~VersionEasterEgg() override;

  QString text() const;
  int tapCount() const { return tapCount_; }

  Q_INVOKABLE void tap();

  void componentComplete() override;

 signals:
  void changed();
  // The achievement request ended (tests).
  void settled();

 private:
  QCoro::Task<void> unlock();

  state::ProviderContainer* container_ = nullptr;
  std::function<void(const std::string&)> push_;
  int tapCount_ = 0;
  bool achievementSent_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix

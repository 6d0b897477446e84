#pragma once

#include <memory>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "base/async/clock.h"

namespace ombrix {

// The short toast an item menu page lays over itself after an action: one
// at a time, a new one replacing the shown one at once and running its own
// full duration. It dies with its page.
//
// Thread affinity: the UI thread.
class ContentActionFeedback : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by an item menu page")
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  Q_PROPERTY(QString text READ text NOTIFY changed)
  Q_PROPERTY(bool isError READ isError NOTIFY changed)

 public:
  static constexpr Millis kDefaultDuration{4000};
  static constexpr Millis kShortDuration{2000};

  explicit ContentActionFeedback(Clock& clock, QObject* parent = nullptr)
      : QObject(parent), clock_(clock) {}

  void show(const QString& text, Millis duration = kDefaultDuration, bool isError = false);

  bool shown() const { return shown_; }
  QString text() const { return text_; }
  bool isError() const { return isError_; }

 signals:
  void changed();

 private:
  Clock& clock_;
  std::unique_ptr<ClockTimer> timer_;
  bool shown_ = false;
  QString text_;
  bool isError_ = false;
};

}  // namespace ombrix

#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "base/async/shared_completion.h"

namespace ombrix {

// The refusal of a stream slot: "Playback unavailable" with the reason and
// one OK button. Modal; only OK (or Enter on it) closes it.
//
// Thread affinity: the UI thread.
class StreamBlockedDialogModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the player screen")
  Q_PROPERTY(bool visible READ visible NOTIFY changed)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString message READ message NOTIFY changed)
  Q_PROPERTY(QString okLabel READ okLabel CONSTANT)

 public:
  explicit StreamBlockedDialogModel(QObject* parent = nullptr) : QObject(parent) {}
  // Completing only queues the waiters' resumption (it throws only when
  // memory runs out).
  ~StreamBlockedDialogModel() override;  // NOLINT(bugprone-exception-escape)

  // The reason shown: no free source wins over the names of the playback
  // holding the slot; a profile without a device name reads "another device".
  static QString messageFor(bool noSourceFree, const std::optional<std::string>& activeProfileName,
                            const std::optional<std::string>& activeDeviceName);

  // Shows the dialog; completes once it is closed.
  QCoro::Task<void> show(QString message);
  Q_INVOKABLE void close();

  bool visible() const { return closed_ != nullptr; }
  QString title() const;
  QString message() const { return message_; }
  QString okLabel() const;

 signals:
  void changed();

 private:
  QString message_;
  std::shared_ptr<SharedCompletion> closed_;
};

}  // namespace ombrix

#pragma once

#include <memory>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

namespace ombrix {

// The question asked when the subscription's connections are all in use
// elsewhere: continue (may interrupt another session) or not. Modal; any way
// of closing it but "Continue" declines.
//
// Thread affinity: the UI thread.
class ExternalUseDialogModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the player screen")
  Q_PROPERTY(bool visible READ visible NOTIFY changed)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString message READ message CONSTANT)
  Q_PROPERTY(QString declineLabel READ declineLabel CONSTANT)
  Q_PROPERTY(QString continueLabel READ continueLabel CONSTANT)

 public:
  explicit ExternalUseDialogModel(QObject* parent = nullptr) : QObject(parent) {}
  // Completing only queues the waiters' resumption (it throws only when
  // memory runs out).
  ~ExternalUseDialogModel() override;  // NOLINT(bugprone-exception-escape)

  // Shows the dialog; true only when the user chose to continue.
  QCoro::Task<bool> ask();
  Q_INVOKABLE void answer(bool continuePlayback);
  // Closing it any other way (Escape, Back) declines.
  Q_INVOKABLE void dismiss() { answer(false); }

  bool visible() const { return pending_ != nullptr; }
  QString title() const;
  QString message() const;
  QString declineLabel() const;
  QString continueLabel() const;

 signals:
  void changed();

 private:
  struct Pending;
  std::shared_ptr<Pending> pending_;
};

}  // namespace ombrix

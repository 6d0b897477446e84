#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "app/kit/content_model.h"
#include "core/api/pairing_code.h"

namespace ombrix {

class AppContext;
class Clipboard;
class PairingNotifier;

struct PairingScreenServices {
  PairingNotifier* pairing = nullptr;  // the cell's notifier; outlives the screen
  // Empties the backend response cache (CacheService::clear).
  std::function<QCoro::Task<void>()> clearResponseCache;
  // Invalidates the account's source lists.
  std::function<void()> invalidateSources;
  // Start-up hints: no pairing pending any more, the account has sources.
  std::function<QCoro::Task<void>()> markPaired;
  std::function<void(const std::string&)> go;
  std::function<QCoro::Task<void>()> reevaluateBootSync;  // may be empty
  // The profile the code is requested for (none: the account).
  std::optional<std::string> profileId;
  // When set, a linked code runs this (after the start-up sync was asked to
  // look again) instead of going home.
  std::function<void()> onLinked;
  Clipboard* clipboard = nullptr;
  std::function<void(const QString&)> showSnackBar;
  // The sentence shown for a failed code request.
  std::function<QString(std::exception_ptr)> describeError;
};

// The "/pairing" screen: shows a pairing code for this account and waits
// until someone links a source with it, then refreshes the sources and
// goes home.
//
// States, in order of precedence: loading, error (with Retry), expired
// (with "Get new code"), the code. Destroying the model stops the polling.
//
// Thread affinity: the UI thread.
class PairingScreenModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(ombrix::PairingScreenModel::View view READ view NOTIFY changed)
  Q_PROPERTY(QString code READ code NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

 public:
  enum class View { loading, error, expired, code };
  Q_ENUM(View)

  explicit PairingScreenModel(QObject* parent = nullptr);
  PairingScreenModel(PairingScreenServices services, QObject* parent = nullptr);
  // Starts with a code request (embedded panels that are not made by QML).
  void start() { generateCode(); }
  // Ends the panel's work at once (it is leaving): no more polling, and
  // answers still on their way are dropped.
  void stop();
  ~PairingScreenModel() override;

  View view() const;
  QString code() const { return code_; }
  QString errorText() const { return errorText_; }
  bool loading() const { return loading_; }
  bool expired() const { return expired_; }

  // Both buttons (Retry, Get new code).
  Q_INVOKABLE void generateCode();
  Q_INVOKABLE void copyCode();
  // The request itself, awaitable (tests).
  QCoro::Task<void> requestCode();
  // The poll callback: true stops polling.
  QCoro::Task<bool> onStatus(PairingStatusResult result);

  void componentComplete() override;

 signals:
  void changed();

 private:
  PairingScreenServices services_;
  QString code_;
  bool loading_ = true;
  bool expired_ = false;
  QString errorText_;
  uint64_t request_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix

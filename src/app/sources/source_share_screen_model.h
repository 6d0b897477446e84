#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>

#include "app/kit/content_model.h"
#include "base/async/clock.h"
#include "core/sources/source.h"
#include "runtime/state/container.h"

namespace ombrix {

class AppContext;
class AppLocalizations;

// The sentence the share screen shows for a failed share, stop or list
// request, from the "error" code of a backend answer whose body is a map;
// "Could not share the source. Try again." for any other failure.
QString sourceShareErrorMessage(const AppLocalizations& l10n, const std::exception_ptr& error);

// "Until " and the end of a share in local time (full date, time of day).
QString sourceShareUntilText(const AppLocalizations& l10n, DateTime expiresAt);

// The label of a duration pill: "6 h" below 48 hours, else "2 days", "3 days".
QString sourceShareDurationLabel(const AppLocalizations& l10n, int hours);

struct SourceShareScreenServices {
  state::ProviderContainer* container = nullptr;  // outlives the screen
  // The 4-second toast ("Source shared").
  std::function<void(const QString&)> showToast;
};

// "/settings/sources/:sourceId/share": the owner lends one source to another
// account for a chosen number of hours by the pairing code that account
// shows, and sees and ends the source's current shares. The share list is
// fetched again every 30 seconds on the container's clock while the screen
// lives.
//
// A share request carries an "Idempotency-Key" made at its first attempt
// (the source id, "-", the time in microseconds); a failed attempt sent
// again unchanged repeats the key, a changed code or duration makes a new
// one.
//
// Thread affinity: the UI thread.
class SourceShareScreenModel : public SourceContentModel {
  Q_OBJECT
  QML_ELEMENT
  // Empty while the profile's list has no source with this id.
  Q_PROPERTY(QString sourceName READ sourceName NOTIFY changed)
  // Pills {hours, label}, in order; the selected one is `selectedHours`.
  Q_PROPERTY(QVariantList durations READ durations CONSTANT)
  Q_PROPERTY(int selectedHours READ selectedHours NOTIFY changed)
  Q_PROPERTY(QString code READ code WRITE setCode NOTIFY changed)
  Q_PROPERTY(bool sending READ sending NOTIFY changed)
  Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  Q_PROPERTY(
      ombrix::SourceShareScreenModel::SharesState sharesState READ sharesState NOTIFY changed)
  Q_PROPERTY(QString sharesErrorText READ sharesErrorText NOTIFY changed)
  // Rows {id, email, until}.
  Q_PROPERTY(QVariantList shares READ shares NOTIFY changed)

 public:
  // The list of the source's current shares.
  enum class SharesState { Loading, Error, Empty, List };
  Q_ENUM(SharesState)

  static constexpr Millis kListRefresh{30'000};
  static constexpr int kDefaultHours = 24;
  static const std::vector<int>& durationChoices();  // 1, 2, 3, 6, 12, 24, 48, 72

  explicit SourceShareScreenModel(QObject* parent = nullptr);
  SourceShareScreenModel(SourceShareScreenServices services, QString sourceId,
                         QObject* parent = nullptr);
  ~SourceShareScreenModel() override;

  QString sourceName() const;
  QVariantList durations() const;
  int selectedHours() const { return hours_; }
  QString code() const { return code_; }
  void setCode(const QString& code);
  bool sending() const { return sending_; }
  bool canSend() const { return !sending_ && !code_.trimmed().isEmpty(); }
  QString errorText() const { return error_; }
  SharesState sharesState() const;
  QString sharesErrorText() const;
  QVariantList shares() const;
  // The key the next share request carries; none until one is made.
  const std::optional<std::string>& idempotencyKey() const { return key_; }

  Q_INVOKABLE void selectDuration(int hours);
  // The send action (the button and the field's Enter).
  Q_INVOKABLE void send();
  QCoro::Task<void> sendNow();
  // "Stop sharing with <email>? Their access will end." for the dialog.
  Q_INVOKABLE QString stopQuestion(const QString& shareId) const;
  // The dialog's confirmation: ends the share and fetches the list again.
  Q_INVOKABLE void stop(const QString& shareId);
  QCoro::Task<void> stopNow(QString shareId);
  // The failed list's button.
  Q_INVOKABLE void reloadShares();

  void start();
  void componentComplete() override;

 signals:
  void changed();
  // The field should give up the keyboard focus (a request is leaving).
  void releaseFocusRequested();

 private:
  std::optional<SourceShare> shareById(const QString& id) const;

  SourceShareScreenServices services_;
  bool started_ = false;
  int hours_ = kDefaultHours;
  QString code_;
  bool sending_ = false;
  QString error_;
  std::optional<std::string> key_;
  std::unique_ptr<ClockTimer> refresh_;
  std::vector<state::ProviderSubscription> subscriptions_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix

#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "app/kit/content_model.h"
#include "core/api/email_preferences.h"
#include "runtime/state/async_value.h"
#include "runtime/state/container.h"

namespace ombrix {

class AppContext;
class AppLifecycleTracker;

// What the e-mail block of the settings shows for the state of the account's
// e-mail preferences and the display it is placed with.
enum class EmailSectionState { loading, failed, hidden, shown };
struct EmailPreferenceRows {
  EmailSectionState state = EmailSectionState::loading;
  bool verifiedRow = false;     // "Email verified", no action
  bool verifyRow = false;       // "Verify your email": sends the link
  bool verifyFirstRow = false;  // opens the account settings at the e-mail row
  bool consentRow = false;
  bool consent = false;         // always the fetched value
  bool consentEnabled = false;  // only for a verified address
  bool verified = false;
  bool operator==(const EmailPreferenceRows&) const = default;
};
EmailPreferenceRows emailPreferenceRows(
    const state::AsyncValue<std::optional<EmailPreferences>>& value,
    EmailPreferencesDisplay display);

struct EmailPreferencesServices {
  state::ProviderContainer* container =
      nullptr;  // reads emailPreferencesProvider, backendClientProvider
  AppLifecycleTracker* lifecycle = nullptr;  // back in the foreground: fetch again
  std::function<void(const QString&)> showSnackBar;
  std::function<void(const std::string&)> push;
};

// The settings block about the account's e-mail: the verification row
// (display "verification") or the consent to tips and offers (display
// "preferences"). Writes go to the backend and the rows then show what it
// answers: the toggle never changes before the server did.
//
// Thread affinity: the UI thread. Must not outlive its container.
class EmailPreferencesSection : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(ombrix::EmailPreferencesSection::Display display READ display WRITE setDisplay NOTIFY
                 contentChanged)
  Q_PROPERTY(ombrix::EmailPreferencesSection::State state READ state NOTIFY changed)
  Q_PROPERTY(bool verifiedRow READ verifiedRow NOTIFY changed)
  Q_PROPERTY(bool verifyRow READ verifyRow NOTIFY changed)
  Q_PROPERTY(bool verifyFirstRow READ verifyFirstRow NOTIFY changed)
  Q_PROPERTY(bool consentRow READ consentRow NOTIFY changed)
  Q_PROPERTY(bool consent READ consent NOTIFY changed)
  Q_PROPERTY(bool consentEnabled READ consentEnabled NOTIFY changed)
  Q_PROPERTY(QString consentSubtitle READ consentSubtitle NOTIFY changed)
  Q_PROPERTY(bool saving READ saving NOTIFY changed)

 public:
  // The QML faces of EmailPreferencesDisplay and EmailSectionState (same
  // order).
  enum class Display { Preferences, Verification };
  Q_ENUM(Display)
  enum class State { Loading, Failed, Hidden, Shown };
  Q_ENUM(State)

  static constexpr const char* kVerificationLocation = "/settings/account?setting=account-email";

  explicit EmailPreferencesSection(QObject* parent = nullptr);
  EmailPreferencesSection(EmailPreferencesServices services, EmailPreferencesDisplay display,
                          QObject* parent = nullptr);
  ~EmailPreferencesSection() override;

  Display display() const { return static_cast<Display>(display_); }
  void setDisplay(Display display);

  const EmailPreferenceRows& rows() const { return rows_; }
  State state() const { return static_cast<State>(rows_.state); }
  bool verifiedRow() const { return rows_.verifiedRow; }
  bool verifyRow() const { return rows_.verifyRow; }
  bool verifyFirstRow() const { return rows_.verifyFirstRow; }
  bool consentRow() const { return rows_.consentRow; }
  bool consent() const { return rows_.consent; }
  bool consentEnabled() const { return rows_.consentEnabled; }
  QString consentSubtitle() const;
  bool saving() const { return saving_; }

  // The failed row: fetch again.
  Q_INVOKABLE void retry();
  Q_INVOKABLE void sendVerification();
  Q_INVOKABLE void setConsent(bool consent);
  Q_INVOKABLE void openVerification();
  // The write itself (no consent: send the verification link), awaitable.
  // Dropped while another one runs.
  QCoro::Task<void> save(std::optional<bool> consent);

  void componentComplete() override;

 signals:
  void changed();

 private:
  void start();
  void refresh();

  EmailPreferencesServices services_;
  EmailPreferencesDisplay display_ = EmailPreferencesDisplay::preferences;
  EmailPreferenceRows rows_;
  bool saving_ = false;
  state::ProviderSubscription subscription_;
  QMetaObject::Connection lifecycleConnection_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix

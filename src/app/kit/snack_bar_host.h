#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "base/async/clock.h"

class QQmlEngine;
class QJSEngine;

namespace ombrix {

// The button of a message: its label and what pressing it does.
struct SnackBarAction {
  QString label;
  std::function<void()> onPressed;
};

// One short message, prepared for showing: the text, an optional action and
// how long it stays. It always times out, also when it has an action.
struct SnackBar {
  static constexpr Millis kDefaultDuration{4000};

  QString content;
  std::optional<SnackBarAction> action;
  Millis duration = kDefaultDuration;
};

// The messenger of the window: it shows the standard snack bar, one at a
// time at the bottom of the window (a newer one replaces it). Messages reach
// it only when no toaster is mounted (outside the application content, e.g.
// beside the minimal start-up error view); inside it they become toasts.
//
// Thread affinity: the UI thread.
class SnackBarHost : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString message READ message NOTIFY changed)
  Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY changed)
  Q_PROPERTY(bool shown READ shown NOTIFY changed)

 public:
  explicit SnackBarHost(Clock& clock = Clock::system(), QObject* parent = nullptr);
  ~SnackBarHost() override;

  // The application's messenger.
  static SnackBarHost& instance();
  static SnackBarHost* create(QQmlEngine*, QJSEngine*);

  QString message() const { return bar_.content; }
  QString actionLabel() const { return bar_.action ? bar_.action->label : QString(); }
  bool shown() const { return timer_ != nullptr; }

  // Shows `bar` as the standard snack bar until its duration has passed.
  void showSnackBar(SnackBar bar);
  // Shows `message` for the default duration (QML convenience).
  Q_INVOKABLE void show(const QString& message);
  // Hides the snack bar shown now, if any.
  Q_INVOKABLE void hideCurrent();
  // The action's button: hides the snack bar, then runs the action.
  Q_INVOKABLE void pressAction();

 signals:
  void changed();

 private:
  Clock& clock_;
  SnackBar bar_;
  std::unique_ptr<ClockTimer> timer_;
  std::unique_ptr<ClockTimer> retired_;
};

// Routes every message to the toaster of the application content when one is
// mounted, and to the messenger's standard snack bar otherwise.
struct ToastMessenger {
  // Shows `bar` as a toast (with `icon`, a glyph, in front of its text), or,
  // without a mounted toaster, as `messenger`'s standard snack bar (without
  // the icon; nothing without a messenger).
  static void showToast(SnackBarHost* messenger, const SnackBar& bar, const QString& icon = {});
  // `message` as a toast for the default 4 seconds, on the application's
  // messenger.
  static void showText(const QString& message);
  // Dismisses the toast shown last through `showToast` (if it is still
  // there), then hides `messenger`'s standard snack bar.
  static void hideCurrentToast(SnackBarHost* messenger);
};

struct SnackBarOptions {
  std::optional<SnackBarAction> action;
  Millis duration = SnackBar::kDefaultDuration;
  // Removes what is showing now first.
  bool hideCurrent = false;
  // A glyph shown in front of the toast's text.
  QString icon;
};

// Shows `message` through `messenger` (which may be null: then nothing is
// shown, and nothing is hidden either).
void showSnackBarOn(SnackBarHost* messenger, const QString& message, SnackBarOptions options = {});
// Shows `message` through the application's messenger.
void showSnackBar(const QString& message, SnackBarOptions options = {});

}  // namespace ombrix

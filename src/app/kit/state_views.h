#pragma once

#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace ombrix {

class ApiError;

// The kinds of failure an error view shows, each with its default message
// and glyph.
enum class ErrorStateType {
  custom,
  network,
  generic,
  server,
  timeout,
  maintenance,
  rateLimited,
  auth
};

// An error view's inputs as a failure decides them.
struct ErrorStateInputs {
  ErrorStateType type = ErrorStateType::generic;
  QString icon;                    // a glyph
  std::optional<QString> message;  // none: the type's default message
  bool retry = false;              // the retry action is offered

  // From a backend error: the type and glyph follow its kind, the message is
  // the server's own text (none: the type's default), and retry is offered
  // only when the caller has one and the error is worth retrying.
  static ErrorStateInputs fromApiError(const ApiError& error, bool hasRetry);
};

// The rules of the error view (`ErrorState`): its message, glyph and
// buttons. It shows the countdown it is given and never counts itself; the
// owner sets the remaining seconds.
//
// Thread affinity: the UI thread.
class ErrorStateModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // Inputs. `message`: empty for the type's default.
  Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY changed)
  Q_PROPERTY(ombrix::ErrorStateModel::Type type READ type WRITE setType NOTIFY changed)
  Q_PROPERTY(QString icon READ icon WRITE setIcon NOTIFY changed)
  Q_PROPERTY(bool hasRetry READ hasRetry WRITE setHasRetry NOTIFY changed)
  Q_PROPERTY(bool hasLogOut READ hasLogOut WRITE setHasLogOut NOTIFY changed)
  // Whole seconds until the owner retries by itself; -1 for none.
  Q_PROPERTY(int countdown READ countdown WRITE setCountdown NOTIFY changed)
  // Outputs.
  Q_PROPERTY(QString messageText READ messageText NOTIFY changed)
  Q_PROPERTY(bool showMessage READ showMessage NOTIFY changed)
  Q_PROPERTY(bool retryEnabled READ retryEnabled NOTIFY changed)
  Q_PROPERTY(QString retryText READ retryText NOTIFY changed)
  Q_PROPERTY(QString logOutText READ logOutText NOTIFY changed)
  Q_PROPERTY(QString logOutGlyph READ logOutGlyph CONSTANT)

 public:
  // The QML face of ErrorStateType (same order).
  enum Type { Custom, Network, Generic, Server, Timeout, Maintenance, RateLimited, Auth };
  Q_ENUM(Type)

  explicit ErrorStateModel(QObject* parent = nullptr);

  QString message() const { return message_; }
  void setMessage(const QString& v);
  Type type() const { return static_cast<Type>(type_); }
  void setType(Type v);
  ErrorStateType errorType() const { return type_; }
  QString icon() const { return icon_; }
  void setIcon(const QString& v);
  bool hasRetry() const { return hasRetry_; }
  void setHasRetry(bool v);
  bool hasLogOut() const { return hasLogOut_; }
  void setHasLogOut(bool v);
  int countdown() const { return countdown_; }
  void setCountdown(int v);

  // Takes the type, glyph, message and retry of `inputs`.
  void apply(const ErrorStateInputs& inputs);

  QString messageText() const;
  bool showMessage() const { return !messageText().isEmpty(); }
  bool retryEnabled() const { return hasRetry_ && countdown_ < 0; }
  QString retryText() const;
  QString logOutText() const;
  QString logOutGlyph() const;

  // The type's default message ("" for custom) and the glyph
  // `ErrorStateInputs::fromApiError` picks for it.
  static QString defaultMessage(ErrorStateType type);
  static QString glyphFor(ErrorStateType type);

 signals:
  void changed();

 private:
  ErrorStateType type_ = ErrorStateType::generic;
  QString message_;
  QString icon_;
  bool hasRetry_ = false;
  bool hasLogOut_ = false;
  int countdown_ = -1;
};

// The empty view's one rule: its call to action shows only with both a
// label and an action.
class EmptyStateLogic : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString actionLabel READ actionLabel WRITE setActionLabel NOTIFY changed)
  Q_PROPERTY(bool hasAction READ hasAction WRITE setHasAction NOTIFY changed)
  Q_PROPERTY(bool showAction READ showAction NOTIFY changed)
  Q_PROPERTY(QString actionGlyph READ actionGlyph CONSTANT)

 public:
  using QObject::QObject;

  QString actionLabel() const { return actionLabel_; }
  void setActionLabel(const QString& v);
  bool hasAction() const { return hasAction_; }
  void setHasAction(bool v);
  bool showAction() const { return hasAction_ && !actionLabel_.isEmpty(); }
  QString actionGlyph() const;

 signals:
  void changed();

 private:
  QString actionLabel_;
  bool hasAction_ = false;
};

// The sizes and motion of the loading view (`LoadingState`) in its full and
// compact forms. One animation of `period` ms, repeating from 0 to 1, drives
// both the ring (one turn per period) and the three dots.
class LoadingStateLogic : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY changed)
  Q_PROPERTY(int period READ period CONSTANT)
  Q_PROPERTY(qreal cardRadius READ cardRadius NOTIFY changed)
  Q_PROPERTY(qreal maxCardWidth READ maxCardWidth NOTIFY changed)
  Q_PROPERTY(qreal innerPadding READ innerPadding NOTIFY changed)
  Q_PROPERTY(qreal ringSize READ ringSize NOTIFY changed)
  Q_PROPERTY(qreal ringStroke READ ringStroke NOTIFY changed)
  Q_PROPERTY(qreal ringIconSize READ ringIconSize NOTIFY changed)
  Q_PROPERTY(qreal spaceBelowRing READ spaceBelowRing NOTIFY changed)
  Q_PROPERTY(qreal spaceAboveDots READ spaceAboveDots NOTIFY changed)
  // The ring's arc: where it starts and how far it sweeps (degrees).
  Q_PROPERTY(qreal arcStart READ arcStart CONSTANT)
  Q_PROPERTY(qreal arcSweep READ arcSweep CONSTANT)

 public:
  static constexpr int kPeriodMs = 1400;

  using QObject::QObject;

  bool compact() const { return compact_; }
  void setCompact(bool v);
  int period() const { return kPeriodMs; }
  qreal cardRadius() const { return compact_ ? 16 : 24; }
  qreal maxCardWidth() const { return compact_ ? 420 : 520; }
  qreal innerPadding() const { return compact_ ? 24 : 32; }
  qreal ringSize() const { return compact_ ? 64 : 80; }
  qreal ringStroke() const { return compact_ ? 3 : 3.5; }
  qreal ringIconSize() const { return compact_ ? 26 : 32; }
  qreal spaceBelowRing() const { return compact_ ? 18 : 24; }
  qreal spaceAboveDots() const { return compact_ ? 16 : 20; }
  qreal arcStart() const { return -90; }
  qreal arcSweep() const { return 99; }

  // Dot `index` (0…2) at animation value `t` (0…1): its pulse p = sin(π·e),
  // e the eased progress of t through the dot's interval 0.2·i … 0.2·i+0.6;
  // it is drawn at opacity 0.3 + 0.7·p and scale 0.8 + 0.3·p.
  Q_INVOKABLE static qreal dotPulse(int index, qreal t);
  Q_INVOKABLE static qreal dotOpacity(int index, qreal t) { return 0.3 + 0.7 * dotPulse(index, t); }
  Q_INVOKABLE static qreal dotScale(int index, qreal t) { return 0.8 + 0.3 * dotPulse(index, t); }

 signals:
  void changed();

 private:
  bool compact_ = false;
};

}  // namespace ombrix

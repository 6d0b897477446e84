#pragma once

#include <functional>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>

#include "core/sources/source.h"
#include "core/sources/source_form_rules.h"

namespace ombrix {

// The fields of a new source (Xtream Codes account or M3U playlist) and
// what they make: after every change the owner learns the complete record,
// or that there is none yet. It never talks to the network. The owner may
// hand back a field error of its last attempt, shown on the password field
// or on the address field.
//
// Thread affinity: the UI thread.
class SourceFormModel : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(bool xtream READ xtream WRITE setXtream NOTIFY xtreamChanged)
  Q_PROPERTY(bool autoSync READ autoSync WRITE setAutoSync NOTIFY fieldsChanged)
  Q_PROPERTY(bool onboarding READ onboarding WRITE setOnboarding NOTIFY fieldsChanged)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY fieldsChanged)
  Q_PROPERTY(QString m3uUrl READ m3uUrl WRITE setM3uUrl NOTIFY fieldsChanged)
  Q_PROPERTY(QString host READ host WRITE setHost NOTIFY fieldsChanged)
  Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY fieldsChanged)
  Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
  Q_PROPERTY(QString epgUrl READ epgUrl WRITE setEpgUrl NOTIFY fieldsChanged)
  Q_PROPERTY(QString interval READ interval WRITE setInterval NOTIFY fieldsChanged)
  // The texts under the address, password and guide fields ("" for none).
  Q_PROPERTY(QString addressError READ addressError NOTIFY fieldsChanged)
  Q_PROPERTY(QString passwordError READ passwordError NOTIFY fieldsChanged)
  Q_PROPERTY(QString epgError READ epgError NOTIFY fieldsChanged)
  Q_PROPERTY(bool complete READ complete NOTIFY fieldsChanged)

 public:
  explicit SourceFormModel(QObject* parent = nullptr);

  bool xtream() const { return input_.xtream; }
  bool autoSync() const { return input_.autoSync; }
  bool onboarding() const { return onboarding_; }
  QString name() const { return QString::fromStdString(input_.name); }
  QString m3uUrl() const { return QString::fromStdString(input_.m3uUrl); }
  QString host() const { return QString::fromStdString(input_.host); }
  QString username() const { return QString::fromStdString(input_.username); }
  QString password() const { return QString::fromStdString(input_.password); }
  QString epgUrl() const { return QString::fromStdString(input_.epgUrl); }
  QString interval() const { return QString::fromStdString(input_.interval); }

  // Choosing the format that is selected does nothing.
  void setXtream(bool xtream);
  // Switching on puts "7" into an empty interval; off keeps the text.
  void setAutoSync(bool on);
  // Onboarding starts with an empty name that becomes the localized default
  // once (without a delivery).
  void setOnboarding(bool onboarding);
  void setName(const QString& text);
  void setM3uUrl(const QString& text);
  void setHost(const QString& text);
  void setUsername(const QString& text);
  void setPassword(const QString& text);
  void setEpgUrl(const QString& text);
  void setInterval(const QString& text);

  // The owner's error of its last attempt; an empty message removes it. A
  // new error (not the one shown) asks the view to scroll to its field once
  // the form has been shown.
  Q_INVOKABLE void setFieldError(bool targetsPassword, const QString& message);

  QString addressError() const;
  QString passwordError() const;
  QString epgError() const;
  bool complete() const { return value().has_value(); }

  const SourceFormInput& input() const { return input_; }
  std::optional<SourceFormData> value() const { return sourceFormValue(input_, onboarding_); }
  // Called with every delivery.
  void setOnChanged(std::function<void(const std::optional<SourceFormData>&)> onChanged) {
    onChanged_ = std::move(onChanged);
  }

  void classBegin() override {}
  // The first delivery, after the first frame.
  void componentComplete() override;
  // The first delivery now (tests and owners without a scene).
  void start();

 signals:
  void xtreamChanged();
  void fieldsChanged();
  // The record changed: see `value()`.
  void delivered();
  // Scroll the password field (true) or the address field into view.
  void scrollToField(bool password);

 private:
  void setText(std::string& field, const QString& text);
  void notifyChanged();

  SourceFormInput input_;
  bool onboarding_ = false;
  bool defaultNameApplied_ = false;
  bool started_ = false;
  bool errorTargetsPassword_ = false;
  QString errorMessage_;
  std::function<void(const std::optional<SourceFormData>&)> onChanged_;
};

}  // namespace ombrix

#pragma once

#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

namespace ombrix {

// The file dialogs of the settings backup.
class SettingsFilePicker {
 public:
  virtual ~SettingsFilePicker() = default;
  // Asks where to save `bytes` (the dialog's title and the suggested file
  // name), writes them there and answers the chosen path; none when the user
  // cancelled. Throws when the file cannot be written.
  virtual QCoro::Task<std::optional<std::string>> save(QString title, QString suggestedName,
                                                       QByteArray bytes) = 0;
  // Asks for a file to open; none when the user cancelled.
  virtual QCoro::Task<std::optional<std::string>> open(QString title) = 0;
};

// The desktop picker: the view shows the platform's file dialog on a
// request and answers through `answer` (an empty URL: cancelled). A new
// request cancels one still open.
//
// Thread affinity: the UI thread.
class DesktopSettingsFilePicker : public QObject, public SettingsFilePicker {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the data section")

 public:
  explicit DesktopSettingsFilePicker(QObject* parent = nullptr);
  ~DesktopSettingsFilePicker() override;

  QCoro::Task<std::optional<std::string>> save(QString title, QString suggestedName,
                                               QByteArray bytes) override;
  QCoro::Task<std::optional<std::string>> open(QString title) override;

  // The dialog's answer.
  Q_INVOKABLE void answer(const QUrl& file);

 signals:
  void saveRequested(const QString& title, const QString& suggestedName);
  void openRequested(const QString& title);
  void answered(const QString& path);

 private:
  QCoro::Task<QString> waitForAnswer();

  int generation_ = 0;
};

}  // namespace ombrix

/*
 * Turns a file dialog shown by the view into awaitable calls: a request signal goes out, and the
 * coroutine sleeps until `answer` emits `answered`. That one signal serves both kinds of request,
 * so a new request first ends any pending wait with an empty path.
 */
#include "app/settings/settings_file_picker.h"

#include <stdexcept>

#include <QCoroSignal>
#include <QFile>
#include <QSaveFile>

namespace ombrix {

DesktopSettingsFilePicker::DesktopSettingsFilePicker(QObject* parent) : QObject(parent) {}

DesktopSettingsFilePicker::~DesktopSettingsFilePicker() = default;

QCoro::Task<QString> DesktopSettingsFilePicker::waitForAnswer() {
  const QString path = co_await qCoro(this, &DesktopSettingsFilePicker::answered);
  co_return path;
}

QCoro::Task<std::optional<std::string>> DesktopSettingsFilePicker::save(QString title,
                                                                        QString suggestedName,
                                                                        QByteArray bytes) {
  // A dialog still open answers "cancelled".
  emit answered(QString());
  // The wait must start after the cancelling signal, or it would end at once, and before the
  // request, or an immediate answer would be missed.
  auto waiting = waitForAnswer();
  emit saveRequested(title, suggestedName);
  const QString path = co_await std::move(waiting);
  if (path.isEmpty()) co_return std::nullopt;
  // QSaveFile replaces the target only on commit, so a failed write leaves an existing file as it
  // was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    throw std::runtime_error("The file could not be written.");
  }
  co_return path.toStdString();
}

QCoro::Task<std::optional<std::string>> DesktopSettingsFilePicker::open(QString title) {
  emit answered(QString());
  auto waiting = waitForAnswer();
  emit openRequested(title);
  const QString path = co_await std::move(waiting);
  if (path.isEmpty()) co_return std::nullopt;
  co_return path.toStdString();
}

void DesktopSettingsFilePicker::answer(const QUrl& file) {
  // A URL that is not a local file counts as cancelled.
  emit answered(file.isLocalFile() ? file.toLocalFile() : QString());
}

}  // namespace ombrix

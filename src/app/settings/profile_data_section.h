#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "app/kit/content_model.h"
#include "app/settings/settings_file_picker.h"
#include "base/async/clock.h"
#include "core/preferences/token_storage.h"
#include "runtime/state/container.h"

namespace ombrix {

// The settings backup file: {"version": 2, "app": "ombrix-player",
// "exported_at": <UTC ISO 8601>, "settings": {key: text}} with a two-space
// indent, the keys in the export list's order.
QByteArray encodeSettingsBackup(const PreferenceMap& settings, const DateTime& now);
// "ombrix-settings-YYYY-MM-DD.json" of the local date of `now`.
QString settingsBackupFileName(const DateTime& now);

// What a backup file holds, or the message that refuses it.
struct SettingsBackupRead {
  std::optional<PreferenceMap> settings;
  QString refusal;
};
// Checks a parsed backup: an object, "version" the number 2, "settings" an
// object. Values become texts (booleans and numbers as written); null
// values are left out. Throws on text that is not UTF-8 JSON.
SettingsBackupRead readSettingsBackup(const QByteArray& bytes);

// The data page's backup and reset rows: export the device's preferences to
// a file, import them from one (the preference readers then load again),
// and reset the on-device catalogue after a confirmation. Each row is
// blocked only by its own run; outcomes go to the application's snack bar.
//
// Thread affinity: the UI thread. Must not outlive its container.
class ProfileDataSection : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool exporting READ exporting NOTIFY changed)
  Q_PROPERTY(bool importing READ importing NOTIFY changed)
  Q_PROPERTY(bool resetDialogOpen READ resetDialogOpen NOTIFY changed)
  Q_PROPERTY(ombrix::DesktopSettingsFilePicker* desktopPicker READ desktopPicker CONSTANT)

 public:
  explicit ProfileDataSection(QObject* parent = nullptr);
  // `picker` null: the desktop picker.
  ProfileDataSection(state::ProviderContainer& container, SettingsFilePicker* picker,
                     Clock& clock = Clock::system(), QObject* parent = nullptr);
  ~ProfileDataSection() override;

  bool exporting() const { return exporting_; }
  bool importing() const { return importing_; }
  bool resetDialogOpen() const { return resetDialogOpen_; }
  DesktopSettingsFilePicker* desktopPicker() { return &desktop_; }

  Q_INVOKABLE void exportSettings();
  Q_INVOKABLE void importSettings();
  Q_INVOKABLE void askReset();
  Q_INVOKABLE void answerReset(bool yes);

  void componentComplete() override;

 signals:
  void changed();
  // An export, an import or a reset ended (tests).
  void settled();

 private:
  SettingsFilePicker& picker() { return picker_ ? *picker_ : desktop_; }
  QCoro::Task<void> runExport();
  QCoro::Task<void> runImport();
  QCoro::Task<void> runReset();

  state::ProviderContainer* container_ = nullptr;
  SettingsFilePicker* picker_ = nullptr;
  Clock* clock_ = &Clock::system();
  DesktopSettingsFilePicker desktop_;
  bool exporting_ = false;
  bool importing_ = false;
  bool resetDialogOpen_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix

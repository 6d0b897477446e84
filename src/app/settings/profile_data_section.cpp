/*
 * Turns the device's preferences into a JSON backup and back, and runs the export, import and
 * reset rows as detached coroutines. Export and import each raise a flag that blocks a second run
 * of the same kind; reset passes through a confirmation dialog first. A run awaits storage, the
 * picker or the wipe service, reports through the snack bar, and emits settled if the object still
 * exists. The destructor clears a shared bool that each run has copied, so a run that resumes late
 * can tell that its object is gone.
 */
#include "app/settings/profile_data_section.h"

#include <stdexcept>

#include <QFile>
#include <QStringDecoder>
#include <nlohmann/json.hpp>

#include "app/kit/app_context.h"
#include "app/kit/snack_bar_host.h"
#include "base/async/async.h"
#include "core/api/api_error.h"
#include "data/local/local_data_wipe_service.h"
#include "providers/local_database_cells.h"
#include "providers/refresh_groups.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

constexpr Millis kBackupMessageDuration{4000};
constexpr Millis kBackupRefusalDuration{5000};

void showBackupMessage(const QString& text, Millis duration) {
  SnackBarHost::instance().showSnackBar({text, std::nullopt, duration});
}

}  // namespace

QByteArray encodeSettingsBackup(const PreferenceMap& settings, const DateTime& now) {
  nlohmann::ordered_json entries = nlohmann::ordered_json::object();
  // ordered_json keeps insertion order, so the file follows the map's iteration order; plain json
  // would sort the keys by name.
  for (const auto& [key, value] : settings) entries[key] = value;
  // Each inner pair starts with a string, so the list becomes an object, not an array of arrays.
  // The 2 must match the number that readSettingsBackup accepts.
  const nlohmann::ordered_json backup{{"version", 2},
                                      {"app", "ombrix-player"},
                                      {"exported_at", now.toUtc().toIso8601String()},
                                      {"settings", std::move(entries)}};
  // dump() throws on a string that is not valid UTF-8; runExport catches that and shows it as a
  // failed export.
  return QByteArray::fromStdString(backup.dump(2));
}

QString settingsBackupFileName(const DateTime& now) {
  // Cutting at the 'T' leaves the date: "2024-03-05T14:07:09" gives "2024-03-05". Near midnight it
  // can differ from the UTC date in "exported_at".
  const std::string local = now.toLocal().toIso8601String();
  return QStringLiteral("ombrix-settings-") +
         QString::fromStdString(local.substr(0, local.find('T'))) + QStringLiteral(".json");
}

SettingsBackupRead readSettingsBackup(const QByteArray& bytes) {
  // Stateless makes a sequence cut off at the end of the bytes an error, instead of holding it
  // back for a next call.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // decode() only returns a proxy; the conversion to QString does the decoding. The type must stay
  // QString, and hasError() must be asked afterwards.
  const QString text = utf8.decode(bytes);
  if (utf8.hasError()) throw std::runtime_error("The file is not UTF-8 text.");
  nlohmann::json backup;
  try {
    backup = nlohmann::json::parse(text.toStdString());
  } catch (const nlohmann::json::exception&) {
    throw std::runtime_error("The file is not valid JSON.");
  }
  const AppLocalizations& l = AppLocalizations::instance();
  if (!backup.is_object()) return {std::nullopt, l.importInvalidFormat()};
  const auto version = backup.find("version");
  // The comparison as double accepts both 2 and 2.0; the string "2" is refused.
  if (version == backup.end() || !version->is_number() || version->get<double>() != 2.0) {
    // A missing or null version is shown as "?", a string without its quotes, anything else as
    // JSON text, such as 3 or true.
    const QString shown = version == backup.end() || version->is_null() ? QStringLiteral("?")
                          : version->is_string()
                              ? QString::fromStdString(version->get<std::string>())
                              : QString::fromStdString(version->dump());
    return {std::nullopt, l.importUnsupportedVersion(shown)};
  }
  const auto settings = backup.find("settings");
  if (settings == backup.end() || !settings->is_object()) {
    return {std::nullopt, l.importInvalidFormat()};
  }
  PreferenceMap pairs;
  for (const auto& [key, value] : settings->items()) {
    // A null would be stored as the text "null" and read back as a choice.
    if (value.is_null()) continue;
    // dump() would put quotes around a string, so strings are taken bare. Others become their JSON
    // text: true gives "true", 0.5 gives "0.5", and a nested object its compact form.
    pairs[key] = value.is_string() ? value.get<std::string>() : value.dump();
  }
  return {std::move(pairs), {}};
}

ProfileDataSection::ProfileDataSection(QObject* parent) : ContentModel(parent) {}

ProfileDataSection::ProfileDataSection(state::ProviderContainer& container,
                                       SettingsFilePicker* picker, Clock& clock, QObject* parent)
    : ContentModel(parent), container_(&container), picker_(picker), clock_(&clock) {}

ProfileDataSection::~ProfileDataSection() { *alive_ = false; }

void ProfileDataSection::componentComplete() {
  // A container passed to the constructor is kept. Without one container_ stays null: an import
  // then refreshes no readers and a confirmed reset starts nothing.
  if (content() && !container_) container_ = &content()->container();
}

void ProfileDataSection::exportSettings() {
  if (exporting_) return;
  // Raised before the run is detached, so a second call returns above; the end of runExport lowers
  // it again.
  exporting_ = true;
  emit changed();
  detach(runExport(), "settings-backup");
}

QCoro::Task<void> ProfileDataSection::runExport() {
  std::shared_ptr<bool> alive = alive_;
  const AppLocalizations& l = AppLocalizations::instance();
  try {
    auto reading = TokenStorage::exportSettingsMap();
    const PreferenceMap settings = co_await std::move(reading);
    // One instant serves both the file name and "exported_at", so they cannot straddle two
    // moments.
    const DateTime now = clock_->now();
    auto saving = picker().save(l.exportProfile(), settingsBackupFileName(now),
                                encodeSettingsBackup(settings, now));
    const std::optional<std::string> path = co_await std::move(saving);
    if (!*alive) co_return;
    // No path means nothing was saved: no message appears, but the flag below is still lowered.
    if (path)
      showBackupMessage(l.settingsExportedCount(static_cast<qint64>(settings.size())),
                        kBackupMessageDuration);
  } catch (const std::exception& e) {
    if (*alive) {
      showBackupMessage(l.exportFailedWithError(humanizeError(e, l)), kBackupMessageDuration);
    }
  }
  // Success, no path and failure all meet here, so the row is unblocked after each of them.
  if (!*alive) co_return;
  exporting_ = false;
  emit changed();
  emit settled();
}

void ProfileDataSection::importSettings() {
  if (importing_) return;
  importing_ = true;
  emit changed();
  detach(runImport(), "settings-backup");
}

QCoro::Task<void> ProfileDataSection::runImport() {
  std::shared_ptr<bool> alive = alive_;
  const AppLocalizations& l = AppLocalizations::instance();
  try {
    auto opening = picker().open(l.importProfile());
    const std::optional<std::string> path = co_await std::move(opening);
    if (path && *alive) {
      QFile file(QString::fromStdString(*path));
      if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("The file could not be read.");
      const SettingsBackupRead read = readSettingsBackup(file.readAll());
      // A well-formed file with the wrong shape arrives here as a refusal with its own text; bytes
      // that are not UTF-8 JSON have thrown and end in the catch below.
      if (!read.settings) {
        showBackupMessage(read.refusal, kBackupRefusalDuration);
      } else {
        auto storing = TokenStorage::importSettingsMap(*read.settings);
        const int written = co_await std::move(storing);
        // Must follow the awaited write: readers that load again earlier could pick up the old
        // values.
        if (container_) container_->invalidateGroup(syncedPreferencesRefreshGroup);
        if (*alive) showBackupMessage(l.settingsImportedCount(written), kBackupMessageDuration);
      }
    }
  } catch (const std::exception& e) {
    if (*alive) {
      showBackupMessage(l.importFailedWithError(humanizeError(e, l)), kBackupMessageDuration);
    }
  }
  if (!*alive) co_return;
  importing_ = false;
  emit changed();
  emit settled();
}

void ProfileDataSection::askReset() {
  resetDialogOpen_ = true;
  emit changed();
}

void ProfileDataSection::answerReset(bool yes) {
  // Only the first answer to an open dialog counts, so a second yes cannot start another wipe.
  if (!resetDialogOpen_) return;
  resetDialogOpen_ = false;
  emit changed();
  if (yes && container_) detach(runReset(), "settings-reset");
}

QCoro::Task<void> ProfileDataSection::runReset() {
  std::shared_ptr<bool> alive = alive_;
  try {
    // The local shared_ptr keeps the service alive while the wipe is awaited.
    std::shared_ptr<LocalDataWipeService> wipe = container_->read(localDataWipeServiceProvider);
    auto wiping = wipe->wipeCatalogue();
    co_await std::move(wiping);
    if (*alive) {
      showBackupMessage(AppLocalizations::instance().settingsResetLocalDataSnackbar(),
                        SnackBar::kDefaultDuration);
    }
  } catch (const std::exception&) {
    // The reset ends without its confirmation.
  }
  if (*alive) emit settled();
}

}  // namespace ombrix

/*
 * Turns an update status and a download state into what an about-page section displays, and turns
 * clicks and keys back into downloads or checks. Data arrives through two listeners set up by
 * watch(), which store the latest value and call refresh() to derive the tile and emit changed().
 * The text and card getters keep nothing of their own: they compute their answer on each read from
 * the stored status or tile. Watching starts once the component is complete and has content, or
 * directly from the container constructor; until then activate() and retryCheck() do nothing.
 */
#include "app/update/update_section_model.h"

#include <cmath>

#include "app/kit/app_context.h"
#include "base/async/async.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

// action() casts the tile's enum straight to the QML one, so both need the same order. Only the
// first and last values are compared here; keep the middle ones aligned by hand.
static_assert(static_cast<int>(UpdateSectionModel::Action::NoAction) ==
                  static_cast<int>(UpdateTileAction::none) &&
              static_cast<int>(UpdateSectionModel::Action::Retry) ==
                  static_cast<int>(UpdateTileAction::retry));

UpdateTileView updateTileView(const DownloadState& state, bool hasDownload) {
  // Starts inert, so a phase sets only what differs: a downloading tile keeps both active flags
  // false and ignores input.
  UpdateTileView view;
  switch (state.phase) {
    case DownloadPhase::downloading:
      view.action = UpdateTileAction::progress;
      // Progress is a fraction of one: 0.426 becomes 43 percent, while 0 or less gives an
      // indeterminate bar.
      view.indeterminate = state.progress <= 0;
      view.percent = static_cast<int>(std::lround(state.progress * 100));
      break;
    case DownloadPhase::idle:
      // A release without an artifact offers nothing to download.
      if (hasDownload) {
        view.action = UpdateTileAction::download;
        view.pointerActive = view.keyActive = true;
      }
      break;
    case DownloadPhase::readyToInstall:
      view.action = UpdateTileAction::openFolder;
      view.pointerActive = view.keyActive = true;
      break;
    case DownloadPhase::installing:
      // The folder is being opened: a click may ask again, a key does nothing.
      view.action = UpdateTileAction::openFolder;
      view.pointerActive = true;
      break;
    case DownloadPhase::error:
      view.action = UpdateTileAction::retry;
      view.failed = true;
      // Retrying downloads the release's artifact again, so without one the action is displayed
      // but neither click nor key runs it.
      view.pointerActive = view.keyActive = hasDownload;
      break;
  }
  return view;
}

UpdateSectionModel::UpdateSectionModel(QObject* parent) : ContentModel(parent) {
  // Texts are localized when read, so a new locale needs only the signal; no stored state has to
  // be recomputed.
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &UpdateSectionModel::changed);
  // Another content after completion is watched at once.
  connect(this, &ContentModel::contentChanged, this, [this] {
    // Before completion a change is ignored here, as componentComplete() picks up the content set
    // by then.
    if (complete_ && content()) watch(content()->container());
  });
}

UpdateSectionModel::UpdateSectionModel(state::ProviderContainer& container, QObject* parent)
    : UpdateSectionModel(parent) {
  // Lets a later content change move the model to that content's container.
  complete_ = true;
  watch(container);
}

UpdateSectionModel::~UpdateSectionModel() = default;

void UpdateSectionModel::componentComplete() {
  complete_ = true;
  if (content()) watch(content()->container());
}

void UpdateSectionModel::watch(state::ProviderContainer& container) {
  // May run again for another container: the pointer and both subscriptions are replaced together,
  // so actions go to the container whose data is displayed.
  container_ = &container;
  statusSubscription_ = container.listen(
      updateStatusProvider,
      [this](const state::AsyncValue<UpdateStatus>& status) {
        status_ = status;
        refresh();
      },
      true);
  downloadSubscription_ = container.listen(
      updateDownloadProvider,
      [this](const DownloadState& state) {
        download_ = state;
        refresh();
      },
      true);
}

void UpdateSectionModel::refresh() {
  // The two branches differ in type, so the conditional yields a temporary optional, which the
  // reference keeps alive to the end of the function.
  const auto& info = status_.valueOrNull() ? status_.valueOrNull()->info : std::nullopt;
  tile_ = updateTileView(download_, info && info->hasDownload());
  emit changed();
}

// A running check counts as Loading even while an earlier value is held, and so does a cell with
// neither value nor error. An error gives NotChecked only without a value; otherwise that value's
// availability decides.
UpdateSectionModel::Status UpdateSectionModel::status() const {
  // A failed status cell is no answer to show.
  if (status_.isLoading() || !status_.hasValue())
    return status_.hasError() && !status_.isLoading() ? Status::NotChecked : Status::Loading;
  switch (status_.valueOrNull()->availability) {
    case UpdateAvailability::none:
      return Status::NotChecked;
    case UpdateAvailability::upToDate:
      return Status::UpToDate;
    case UpdateAvailability::available:
      return Status::Available;
    case UpdateAvailability::error:
      return Status::Error;
  }
  return Status::NotChecked;
}

QString UpdateSectionModel::statusText() const {
  const AppLocalizations& l10n = AppLocalizations::instance();
  switch (status()) {
    case Status::Loading:
      return l10n.updateChecking();
    case Status::UpToDate:
      return l10n.updateUpToDate();
    case Status::Error:
      return l10n.updateCheckFailed();
    case Status::NotChecked:
    case Status::Available:
      break;
  }
  return {};
}

bool UpdateSectionModel::cardShown() const {
  const Status shown = status();
  return shown == Status::Loading || shown == Status::UpToDate || shown == Status::Error;
}

QString UpdateSectionModel::cardTitle() const {
  const AppLocalizations& l10n = AppLocalizations::instance();
  return status() == Status::Loading ? l10n.updateChecking() : l10n.updateSectionTitle();
}

QString UpdateSectionModel::cardSubtitle() const {
  const AppLocalizations& l10n = AppLocalizations::instance();
  switch (status()) {
    case Status::UpToDate:
      return l10n.updateUpToDate();
    case Status::Error:
      return l10n.updateCheckFailed();
    default:
      return {};
  }
}

QString UpdateSectionModel::versionText() const {
  const auto& value = status_.valueOrNull();
  if (!value || !value->info) return {};
  return AppLocalizations::instance().updateVersionAvailable(
      QString::fromStdString(value->info->version));
}

QString UpdateSectionModel::notes() const {
  const auto& value = status_.valueOrNull();
  if (!value || !value->info) return {};
  const QString locale = AppLocalizations::instance().localeName();
  // Keeps the language part: "de_AT" gives "de", and a name without an underscore stays whole.
  const std::string language = locale.section(QLatin1Char('_'), 0, 0).toStdString();
  const auto& text = value->info->notesFor(language);
  return text ? QString::fromStdString(*text) : QString();
}

QString UpdateSectionModel::percentText() const {
  return QString::number(tile_.percent) + QLatin1Char('%');
}

void UpdateSectionModel::activate(bool fromKeyboard) {
  if (!container_) return;
  // Checks the tile's own flags again, so a call from QML cannot run an inactive action. While
  // installing, a click passes and a key stops here.
  if (!(fromKeyboard ? tile_.keyActive : tile_.pointerActive)) return;
  const auto& value = status_.valueOrNull();
  UpdateDownloadNotifier& notifier = container_->read(updateDownloadProvider.notifier());
  switch (tile_.action) {
    case UpdateTileAction::download:
    case UpdateTileAction::retry:
      // A retry is a fresh download of the release now held in the status; without a release
      // nothing starts.
      if (value && value->info) detach(notifier.download(*value->info), "update-download");
      break;
    case UpdateTileAction::openFolder:
      detach(notifier.apply(), "update-apply");
      break;
    case UpdateTileAction::none:
    case UpdateTileAction::progress:
      break;
  }
}

void UpdateSectionModel::retryCheck() {
  if (container_) container_->read(forceUpdateCheckProvider.notifier()).increment();
}

}  // namespace ombrix

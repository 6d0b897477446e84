/*
 * Mirrors one asynchronous boolean setting into two plain flags for QML and writes changes back
 * through the provider's notifier. componentComplete settles the container, then start subscribes,
 * and the flags are assigned only in that subscription's callback. setEnabled leaves them alone,
 * so a new value shows once the provider reports it.
 */
#include "app/kit/episode_spoiler_protection_toggle_model.h"

#include <QPointer>

#include "app/kit/app_context.h"
#include "app/kit/snack_bar_host.h"
#include "base/async/async.h"
#include "providers/title_detail_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

EpisodeSpoilerProtectionToggleModel::EpisodeSpoilerProtectionToggleModel(QObject* parent)
    : ContentModel(parent) {}

EpisodeSpoilerProtectionToggleModel::EpisodeSpoilerProtectionToggleModel(
    state::ProviderContainer* container, QObject* parent)
    : ContentModel(parent), container_(container) {}

EpisodeSpoilerProtectionToggleModel::~EpisodeSpoilerProtectionToggleModel() = default;

void EpisodeSpoilerProtectionToggleModel::componentComplete() {
  // A container passed to the constructor takes precedence over the content's.
  if (!container_ && content()) container_ = &content()->container();
  start();
}

void EpisodeSpoilerProtectionToggleModel::start() {
  if (!container_) return;
  subscription_ = container_->listen(
      episodeSpoilerProtectionProvider,
      [this](const state::AsyncValue<bool>& value) {
        busy_ = value.isLoading();
        enabled_ = value.valueOrNull().value_or(false);
        emit changed();
      },
      true);
}

void EpisodeSpoilerProtectionToggleModel::setEnabled(bool value) {
  if (!container_ || busy_ || value == enabled_) return;
  // The lambda captures nothing: a coroutine's parameters are kept in its frame, while captures
  // would die with the lambda when setEnabled returns. The QPointer reveals whether the model was
  // destroyed during the save.
  auto save = [](QPointer<EpisodeSpoilerProtectionToggleModel> self,
                 state::ProviderContainer* container, bool value) -> QCoro::Task<void> {
    try {
      auto saving = container->read(episodeSpoilerProtectionProvider.notifier()).setEnabled(value);
      co_await std::move(saving);
    } catch (...) {
      if (!self) co_return;
      showSnackBar(AppLocalizations::instance().error());
      // Neither flag was changed here; the signal makes bindings read the kept value again.
      emit self->changed();
      emit self->failed();
    }
  };
  detach(save(QPointer<EpisodeSpoilerProtectionToggleModel>(this), container_, value),
         "[settings] spoiler protection");
}

}  // namespace ombrix

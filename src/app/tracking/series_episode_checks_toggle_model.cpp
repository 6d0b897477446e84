/*
 * Loads and saves one stored preference through two detached coroutines, begun by start() and
 * setEnabled(), which share enabled_ and busy_. busy_ begins true, so setEnabled() does nothing
 * until the read has finished, and it also keeps a second save from starting while one runs. Each
 * coroutine holds the model through a QPointer and tests it again after its wait.
 */
#include "app/tracking/series_episode_checks_toggle_model.h"

#include <QPointer>

#include "app/kit/snack_bar_host.h"
#include "base/async/async.h"
#include "core/series_freshness/series_freshness_local_state.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

SeriesEpisodeChecksToggleModel::SeriesEpisodeChecksToggleModel(QObject* parent) : QObject(parent) {}

SeriesEpisodeChecksToggleModel::SeriesEpisodeChecksToggleModel(std::function<void()> onEnabled,
                                                               SnackBarHost* messenger,
                                                               QObject* parent)
    : QObject(parent), onEnabled_(std::move(onEnabled)), messenger_(messenger) {}

SeriesEpisodeChecksToggleModel::~SeriesEpisodeChecksToggleModel() = default;

void SeriesEpisodeChecksToggleModel::start() {
  // The lambda captures nothing: its parameters are copied into the coroutine, while captures
  // would end with the lambda when start() returns.
  auto read = [](QPointer<SeriesEpisodeChecksToggleModel> self) -> QCoro::Task<void> {
    auto reading = SeriesEpisodeCheckSettings::isEnabled();
    const bool value = co_await std::move(reading);
    if (!self) co_return;
    self->enabled_ = value;
    self->busy_ = false;
    emit self->changed();
  };
  detach(read(QPointer<SeriesEpisodeChecksToggleModel>(this)), "series-freshness");
}

void SeriesEpisodeChecksToggleModel::setEnabled(bool value) {
  if (busy_) return;
  busy_ = true;
  emit changed();
  auto save = [](QPointer<SeriesEpisodeChecksToggleModel> self, bool value) -> QCoro::Task<void> {
    // Only busy_ has changed so far, so enabled_ still holds the old value: switching from off to
    // on gives previous false, which a failed save restores.
    const bool previous = self ? self->enabled_ : value;
    try {
      auto saving = SeriesEpisodeCheckSettings::setEnabled(value);
      co_await std::move(saving);
      if (self) {
        self->enabled_ = value;
        // enabled_ is already true for the callback and the signal, but busy_ is still set, so a
        // setEnabled() call from either is ignored.
        if (value) {
          if (self->onEnabled_) self->onEnabled_();
          emit self->turnedOn();
        }
      }
    } catch (...) {
      if (self) {
        self->enabled_ = previous;
        const QString text = AppLocalizations::instance().error();
        if (self->messenger_) {
          showSnackBarOn(self->messenger_, text);
        } else {
          showSnackBar(text);
        }
      }
    }
    if (!self) co_return;
    self->busy_ = false;
    emit self->changed();
  };
  detach(save(QPointer<SeriesEpisodeChecksToggleModel>(this), value), "series-freshness");
}

}  // namespace ombrix

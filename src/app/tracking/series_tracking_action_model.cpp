/*
 * Shows whether a series is followed and sends changes of that state to the repository. The
 * displayed state comes from two layers: the preference delivered by the container's subscription,
 * and the user's own choice, which takes precedence. A change writes the local choice first, then
 * a detached coroutine sends the request and either invalidates the tracking data or puts the
 * previous state back. Changing the item type or id after start() drops the loaded preference and
 * subscribes anew.
 */
#include "app/tracking/series_tracking_action_model.h"

#include <QPointer>

#include "app/kit/app_context.h"
#include "app/kit/snack_bar_host.h"
#include "base/async/async.h"
#include "providers/profile_cells.h"
#include "providers/series_freshness_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/theme/lucide_icons.h"

namespace ombrix {

namespace {

QCoro::Task<void> changeTracking(state::ProviderContainer* container, int64_t tmdbId,
                                 bool ignored) {
  Profile profile;
  {
    auto reading = container->read(currentProfileProvider.future());
    // The request needs the profile's id, so it waits until the current profile has loaded. The
    // container is read again after this wait and must therefore still exist then.
    profile = co_await std::move(reading);
  }
  // The shared pointer lives in the coroutine, which keeps the repository alive until the request
  // has finished.
  std::shared_ptr<SeriesFreshnessRepository> repository =
      container->read(seriesFreshnessRepositoryProvider);
  auto sending = ignored ? repository->ignoreSeries(profile.id, tmdbId)
                         : repository->followSeries(profile.id, tmdbId);
  co_await std::move(sending);
}

void tell(SnackBarHost* messenger, const QString& message, SnackBarOptions options) {
  if (messenger) {
    showSnackBarOn(messenger, message, std::move(options));
  } else {
    showSnackBar(message, std::move(options));
  }
}

}  // namespace

SeriesTrackingActionModel::SeriesTrackingActionModel(QObject* parent) : ContentModel(parent) {}

SeriesTrackingActionModel::SeriesTrackingActionModel(SeriesTrackingServices services,
                                                     QString itemType, qint64 tmdbId,
                                                     QObject* parent)
    : ContentModel(parent), services_(services), itemType_(std::move(itemType)), tmdbId_(tmdbId) {}

SeriesTrackingActionModel::~SeriesTrackingActionModel() = default;

void SeriesTrackingActionModel::componentComplete() {
  // The container has to be set before start(), because listen() subscribes to nothing without
  // one.
  if (content()) services_.container = &content()->container();
  start();
}

void SeriesTrackingActionModel::start() {
  started_ = true;
  listen();
}

void SeriesTrackingActionModel::setItemType(const QString& type) {
  if (type == itemType_) return;
  itemType_ = type;
  emit inputChanged();
  // Before start() the new value is only stored, so setting both properties first leads to a
  // single subscription.
  if (started_) listen();
}

void SeriesTrackingActionModel::setTmdbId(qint64 id) {
  if (id == tmdbId_) return;
  tmdbId_ = id;
  // The local choice was made for the former id; kept, it would override the new series'
  // preference in ignored().
  localIgnored_.reset();
  emit inputChanged();
  if (started_) listen();
}

std::optional<int64_t> SeriesTrackingActionModel::seriesId() const {
  // Type "series" with id 1396 gives 1396; another type, or id 0, gives none, which hides the
  // entry and makes setIgnored() do nothing.
  if (itemType_ != QLatin1String("series") || tmdbId_ < 1) return std::nullopt;
  return tmdbId_;
}

void SeriesTrackingActionModel::listen() {
  // The old subscription and preference go first, so shown() is false until a preference for the
  // new input arrives.
  subscription_.close();
  preference_.reset();
  const std::optional<int64_t> id = seriesId();
  if (id && services_.container) {
    subscription_ = services_.container->listen(
        seriesTrackingPreferenceProvider(*id),
        [this](const state::AsyncValue<SeriesTrackingPreference>& value) {
          // A failure keeps a preference read before; none hides the entry.
          if (value.hasValue()) preference_ = *value.valueOrNull();
          emit changed();
        },
        true);
  }
  emit changed();
}

bool SeriesTrackingActionModel::shown() const {
  if (!seriesId() || !preference_) return false;
  // A stopped series that is not eligible still shows the entry, since otherwise it could not be
  // resumed here.
  return preference_->ignored || preference_->eligible;
}

bool SeriesTrackingActionModel::ignored() const {
  // The local choice stays after a successful change too, so the label does not depend on when the
  // invalidated preference is loaded again.
  if (localIgnored_) return *localIgnored_;
  return preference_ && preference_->ignored;
}

QString SeriesTrackingActionModel::label() const {
  const AppLocalizations& l10n = AppLocalizations::instance();
  return ignored() ? l10n.resumeFollowingSeries() : l10n.stopFollowingSeries();
}

QString SeriesTrackingActionModel::glyph() const {
  return ignored() ? lucide::glyph(lucide::eye) : lucide::glyph(lucide::eyeOff);
}

void SeriesTrackingActionModel::toggle() {
  if (!busy_) setIgnored(!ignored());
}

void SeriesTrackingActionModel::setIgnored(bool ignoredNow) {
  const std::optional<int64_t> id = seriesId();
  if (!id || busy_ || !services_.container) return;
  // Taken before the local choice is overwritten. Stopping a followed series gives previous false
  // and a local choice of true; a failure sets the choice back to false.
  const bool previous = ignored();
  localIgnored_ = ignoredNow;
  busy_ = true;
  emit changed();

  QPointer<SeriesTrackingActionModel> self(this);
  state::ProviderContainer* container = services_.container;
  SnackBarHost* messenger = services_.messenger;
  // Everything the coroutine uses comes in as a parameter, since this lambda is gone once
  // setIgnored() returns, while the request may still run.
  auto run = [](QPointer<SeriesTrackingActionModel> self, state::ProviderContainer* container,
                SnackBarHost* messenger, int64_t tmdbId, bool ignored,
                bool previous) -> QCoro::Task<void> {
    const AppLocalizations& l10n = AppLocalizations::instance();
    try {
      auto changing = changeTracking(container, tmdbId, ignored);
      co_await std::move(changing);
      if (!self) co_return;
      // Cleared before the message appears, because "Undo" calls setIgnored(), which returns at
      // once while busy_ is set.
      self->busy_ = false;
      emit self->changed();
      invalidateSeriesTrackingData(*container, tmdbId);
      if (ignored) {
        SnackBarOptions options;
        // The action may be tapped after the model is destroyed; the QPointer is then null and the
        // tap does nothing.
        options.action = SnackBarAction{l10n.undo(), [self] {
                                          if (self) self->setIgnored(false);
                                        }};
        tell(messenger, l10n.seriesTrackingStopped(), std::move(options));
      } else {
        SnackBarOptions options;
        options.duration = kResumedDuration;
        tell(messenger, l10n.seriesTrackingResumed(), std::move(options));
      }
    } catch (...) {
      if (!self) co_return;
      self->localIgnored_ = previous;
      self->busy_ = false;
      emit self->changed();
      tell(messenger, l10n.seriesTrackingUpdateFailed(), {});
    }
  };
  detach(run(self, container, messenger, *id, ignoredNow, previous), "series-tracking");
}

}  // namespace ombrix

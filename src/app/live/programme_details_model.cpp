/*
 * Shows the details of a guide programme that is airing or over, waits for the viewer's choice and
 * carries it out. showLiveProgramDetails() makes a model under the installed host, the host
 * announces it by signal, and the coroutine sleeps until the model's finish() emits
 * closeRequested. The model follows the replay lookup only for a programme that is over and the
 * sources only for one that is not, so its actions change as those values arrive. The outcome is
 * copied out before the model is scheduled for deletion, and only then does the replay or
 * recording service run.
 */
#include "app/live/programme_details_model.h"

#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>

#include <QCoro/QCoroSignal>

#include "app/kit/content_quick_actions_model.h"
#include "base/async/async.h"
#include "core/recordings/recording_availability.h"
#include "providers/catchup_cells.h"
#include "providers/source_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/l10n/date_skeleton_format.h"
#include "runtime/platform/platform_settings.h"

namespace ombrix {

namespace {

// Returned by reference so that the host's constructor and destructor can assign the slot through
// it.
ProgrammeDetailsHost*& installedDetailsHost() {
  static ProgrammeDetailsHost* host = nullptr;
  return host;
}

}  // namespace

QString programmeTimeOfDay(const QLocale& locale, const DateTime& at, bool use24HourFormat) {
  const QTime time =
      QDateTime::fromMSecsSinceEpoch(at.millisecondsSinceEpoch()).toLocalTime().time();
  // The pattern of the last locale and setting: the live home writes two
  // times per card.
  thread_local QLocale cachedLocale;
  thread_local bool cachedUse24 = false;
  thread_local QString pattern;
  // An empty pattern marks the first call on this thread; after that the pattern is rebuilt only
  // when the locale or the setting differs.
  if (pattern.isEmpty() || cachedLocale != locale || cachedUse24 != use24HourFormat) {
    static const QRegularExpression hours(QStringLiteral("[hH]+"));
    static const QRegularExpression dayPeriod(QStringLiteral("\\s*[aA][pP]?"));
    pattern = locale.timeFormat(QLocale::ShortFormat);
    // "h:mm AP" becomes "HH:mm": the hour letters are widened to two 24-hour digits, then the day
    // period goes together with the space before it.
    if (use24HourFormat) {
      pattern.replace(hours, QStringLiteral("HH"));
      pattern.remove(dayPeriod);
      pattern = pattern.trimmed();
    } else if (!pattern.contains(QLatin1Char('a'), Qt::CaseInsensitive)) {
      // "HH:mm" becomes "hh:mm AP", so 20:05 reads 08:05 PM in English. The letters must change
      // too, since a capital H counts 0 to 23 even beside a day period.
      pattern.replace(QLatin1Char('H'), QLatin1Char('h'));
      pattern += QLatin1String(" AP");
    }
    cachedLocale = locale;
    cachedUse24 = use24HourFormat;
  }
  return locale.toString(time, pattern);
}

ProgrammeDetailsModel::ProgrammeDetailsModel(ProgrammeDetailsServices services, Channel channel,
                                             DateTime now, EpgProgram programme, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      channel_(std::move(channel)),
      programme_(std::move(programme)) {
  // Decided once from the opening time and never again, so a sheet left open past the end keeps
  // its actions. A programme that ends exactly at `now` counts as over. watch() picks its
  // listeners by this flag, so it is set first.
  ended_ = !programme_.endTime.isAfter(now);
  const AppLocalizations& l10n = AppLocalizations::instance();
  const QLocale locale(l10n.localeName());
  const bool h24 = PlatformSettings::instance().use24HourFormat();
  dateLine_ = formatDateSkeleton(l10n.catalogue(), programme_.startTime.toLocal(), "yMMMd") +
              QStringLiteral(" · ") + programmeTimeOfDay(locale, programme_.startTime, h24) +
              QStringLiteral(" – ") + programmeTimeOfDay(locale, programme_.endTime, h24);
  watch();
}

ProgrammeDetailsModel::~ProgrammeDetailsModel() = default;

QString ProgrammeDetailsModel::channelTitle() const {
  return QString::fromStdString(
      channel_.localizedTitle(AppLocalizations::instance().languageCode()));
}

QString ProgrammeDetailsModel::programmeTitle() const {
  return QString::fromStdString(programme_.title);
}

QString ProgrammeDetailsModel::description() const {
  return QString::fromStdString(programme_.description.value_or(""));
}

// watch() fills only one of the two: replay_ for a single copy, hasCandidates_ for several.
bool ProgrammeDetailsModel::replayAvailable() const {
  return replay_.has_value() || hasCandidates_;
}

bool ProgrammeDetailsModel::recordAvailable() const {
  return !ended_ && services_.recording &&
         services_.recording->canRecordChannel(channel_, sources_);
}

QString ProgrammeDetailsModel::recordLabel() const {
  return AppLocalizations::instance().languageCode() == "fr" ? QStringLiteral("Enregistrer")
                                                             : QStringLiteral("Record");
}

void ProgrammeDetailsModel::watch() {
  subscription_ = {};
  if (!ended_ && services_.recording && services_.container) {
    sourcesSubscription_ = services_.container->listen(
        sourcesProvider,
        [this](const state::AsyncValue<ProfileScopedList<Source>>& value) {
          const auto& list = value.valueOrNull();
          // Without a value the list is emptied, so the recorder is asked with no sources rather
          // than with stale ones.
          sources_ = list ? std::vector<Source>(list->begin(), list->end()) : std::vector<Source>{};
          emit changed();
        },
        true);
  }
  // A programme still on air stops here: no replay is looked up, and loading_ and failed_ stay
  // false.
  if (!ended_ || !services_.container) return;
  if (severalVariants()) {
    subscription_ = services_.container->listen(
        epgReplayCandidatesProvider({channel_, programme_}),
        [this](const state::AsyncValue<EpgReplayCandidatesRef>& value) {
          loading_ = value.isLoading();
          failed_ = value.hasError();
          // Three conditions in turn: the lookup has a value, the shared list is not null, and it
          // holds at least one copy.
          hasCandidates_ =
              value.hasValue() && *value.valueOrNull() && !(*value.valueOrNull())->empty();
          emit changed();
        },
        true);
  } else {
    subscription_ = services_.container->listen(
        epgProgramReplayProvider({channel_.id, programme_}),
        [this](const state::AsyncValue<std::optional<EpgReplay>>& value) {
          loading_ = value.isLoading();
          failed_ = value.hasError();
          replay_ = value.hasValue() ? *value.valueOrNull() : std::nullopt;
          emit changed();
        },
        true);
  }
}

// Invalidates the same provider and key that watch() listens to, so the existing subscription
// receives the new result and no second one is made.
void ProgrammeDetailsModel::retry() {
  if (!ended_ || !services_.container || closed_) return;
  if (severalVariants()) {
    services_.container->invalidate(epgReplayCandidatesProvider({channel_, programme_}));
  } else {
    services_.container->invalidate(epgProgramReplayProvider({channel_.id, programme_}));
  }
}

void ProgrammeDetailsModel::chooseReplay() {
  if (closed_ || !replayAvailable()) return;
  // With several copies the choice stays empty although the outcome is replay; the replay service
  // receives none and settles which copy to play.
  chosen_ = severalVariants() ? std::nullopt : replay_;
  finish(Outcome::replay);
}

void ProgrammeDetailsModel::chooseRecord() {
  if (closed_ || !recordAvailable()) return;
  finish(Outcome::record);
}

void ProgrammeDetailsModel::dismiss() {
  if (!closed_) finish(Outcome::none);
}

void ProgrammeDetailsModel::hold() { ++holds_; }

void ProgrammeDetailsModel::release() {
  // A release without a matching hold is ignored, so the count never goes below zero and
  // released() fires only on the step from one to zero.
  if (holds_ == 0) return;
  if (--holds_ == 0) emit released();
}

// The state is complete before the signal goes out, because open() and showLiveProgramDetails()
// read closed() and outcome() once they resume. Dropping the subscription keeps later lookup
// results from changing a closed sheet.
void ProgrammeDetailsModel::finish(Outcome outcome) {
  closed_ = true;
  outcome_ = outcome;
  subscription_ = {};
  emit closeRequested();
}

ProgrammeDetailsHost::ProgrammeDetailsHost(ProgrammeDetailsServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  installedDetailsHost() = this;
}

ProgrammeDetailsHost::~ProgrammeDetailsHost() {
  // Clears the slot only while it still points here. If host B was made after host A, destroying A
  // leaves B installed.
  if (installedDetailsHost() == this) installedDetailsHost() = nullptr;
}

ProgrammeDetailsHost* ProgrammeDetailsHost::installed() { return installedDetailsHost(); }

QCoro::Task<void> ProgrammeDetailsHost::open(ProgrammeDetailsModel* model) {
  QPointer<ProgrammeDetailsModel> watched(model);
  emit detailsRequested(model);
  // The condition is tested before waiting, so a view that closes the model while detailsRequested
  // is being emitted is not missed. The guarded pointer also ends the loop when the model is gone.
  while (watched && !watched->closed()) {
    co_await qCoro(model, &ProgrammeDetailsModel::closeRequested);
  }
}

QCoro::Task<void> showLiveProgramDetails(QObject* view, std::optional<std::string> liveCategoryId,
                                         Channel channel, DateTime now, EpgProgram programme) {
  // A programme that starts exactly at `now` is not upcoming and gets the details sheet.
  if (programme.startTime.isAfter(now)) {
    auto showing = showUpcomingProgrammeActions(std::move(channel), std::move(programme));
    co_await std::move(showing);
    co_return;
  }
  ProgrammeDetailsHost* host = ProgrammeDetailsHost::installed();
  if (!host) co_return;
  // A copy, because the host may be destroyed during the waits below while the services are still
  // needed.
  const ProgrammeDetailsServices services = host->services();
  auto* model = new ProgrammeDetailsModel(services, channel, now, programme, host);
  QPointer<ProgrammeDetailsModel> watched(model);
  QPointer<QObject> caller(view);
  {
    auto opening = host->open(model);
    co_await std::move(opening);
  }
  // The model is a child of the host and goes with it; then there is no outcome to follow.
  if (!watched) co_return;
  // Both values are taken now, since the model may be deleted during the later waits.
  const ProgrammeDetailsModel::Outcome outcome = watched->outcome();
  const std::optional<EpgReplay> chosen = watched->chosenReplay();
  // The view slides out over the model: it goes once the view let go.
  if (watched->held()) {
    QObject::connect(watched.data(), &ProgrammeDetailsModel::released, watched.data(),
                     &QObject::deleteLater);
  } else {
    watched->deleteLater();
  }
  // Checked after the model's cleanup is arranged, so a vanished caller drops the choice but not
  // the cleanup.
  if (!caller) co_return;
  switch (outcome) {
    case ProgrammeDetailsModel::Outcome::replay:
      if (services.replay) {
        auto replaying = services.replay(view, std::move(liveCategoryId), std::move(channel),
                                         std::move(programme), chosen);
        co_await std::move(replaying);
      }
      break;
    case ProgrammeDetailsModel::Outcome::record:
      if (services.scheduleRecording) {
        auto scheduling = services.scheduleRecording(std::move(channel), std::move(programme));
        co_await std::move(scheduling);
      }
      break;
    case ProgrammeDetailsModel::Outcome::none:
      break;
  }
}

}  // namespace ombrix

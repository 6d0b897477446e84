/*
 * Loads one channel's past programmes, groups them by day, and runs the life of the sheet that
 * shows them, from request to playback. showCatchupProgramsSheet makes a model under the installed
 * host, asks admit, emits sheetRequested and waits until the model closes. The model's listener
 * turns provider values into a status and day groups, which rows and openProgram read through
 * shownDay. Choosing a programme closes the sheet first and queues playback behind it, while the
 * host's launch count holds back further sheets.
 */
#include "app/live/catchup_programs_sheet_model.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QVariantMap>

#include <QCoro/QCoroSignal>

#include "app/kit/catchup_programs_sheet.h"
#include "base/async/async.h"
#include "providers/catchup_cells.h"
#include "runtime/focus/key_names.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/l10n/date_pattern_format.h"
#include "runtime/l10n/date_skeleton_format.h"

namespace ombrix {

namespace {

// Returned by reference so that the host's constructor and destructor can assign the one shared
// pointer.
CatchupProgramsSheetHost*& installedSheetHost() {
  static CatchupProgramsSheetHost* host = nullptr;
  return host;
}

QString programmeClock(const DateTime& at) {
  return formatDateSkeleton(AppLocalizations::instance().catalogue(), at.toLocal(), "Hm");
}

}  // namespace

// Days are told apart by label alone, so the input need not be sorted by day. For starts on
// Tuesday, Monday, Tuesday, the third programme finds the first group again: Tuesday ends with two
// programmes, Monday with one.
std::vector<CatchupProgrammeDay> groupCatchupProgramsByDay(
    const std::vector<CatchupProgram>& programs, const MessageCatalogue& catalogue) {
  std::vector<CatchupProgrammeDay> days;
  for (const CatchupProgram& program : programs) {
    QString label = formatDatePattern(catalogue, program.start.toLocal(), "EEEE dd/MM");
    if (!label.isEmpty()) label[0] = label[0].toUpper();
    if (days.empty() || days.back().label != label) {
      auto it = std::find_if(days.begin(), days.end(),
                             [&label](const CatchupProgrammeDay& d) { return d.label == label; });
      if (it == days.end()) {
        days.push_back({label, {}});
      } else {
        it->programs.push_back(program);
        // Falling through would add the programme a second time, to the last group, which is a
        // different day.
        continue;
      }
    }
    days.back().programs.push_back(program);
  }
  return days;
}

CatchupProgramsSheetModel::CatchupProgramsSheetModel(CatchupProgramsSheetServices services,
                                                     Channel channel, QObject* launchingView,
                                                     QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      channel_(std::move(channel)),
      launchingView_(launchingView) {
  if (!services_.container) {
    status_ = Status::empty;
    return;
  }
  subscription_ = services_.container->listen(
      catchupProgramsProvider(channel_.id),
      [this](const state::AsyncValue<CatchupProgramsResult>& value) {
        // Loading is tested first, so a value that is loading shows as such whatever else it
        // carries. programs_ and days_ keep their earlier contents through loading and failure.
        if (value.isLoading()) {
          status_ = Status::loading;
        } else if (value.hasError()) {
          status_ = Status::failed;
        } else if (value.hasValue()) {
          programs_ = value.valueOrNull()->programs;
          days_ = groupCatchupProgramsByDay(programs_, AppLocalizations::instance().catalogue());
          status_ = days_.empty() ? Status::empty : Status::ready;
        }
        emit changed();
      },
      true);
  // The day chips, the days line and the times in the new language.
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this, [this] {
    // Labels are finished text in one language, so the groups are rebuilt from programs_, which is
    // kept for this.
    days_ = groupCatchupProgramsByDay(programs_, AppLocalizations::instance().catalogue());
    emit changed();
  });
}

CatchupProgramsSheetModel::~CatchupProgramsSheetModel() = default;

QString CatchupProgramsSheetModel::channelTitle() const {
  return QString::fromStdString(
      channel_.localizedTitle(AppLocalizations::instance().languageCode()));
}

QString CatchupProgramsSheetModel::logoUrl() const {
  return QString::fromStdString(channel_.logoUrl.value_or(""));
}

QString CatchupProgramsSheetModel::daysLine() const {
  if (channel_.tvArchiveDuration <= 0) return {};
  return AppLocalizations::instance().catchupDays(static_cast<int>(channel_.tvArchiveDuration));
}

QStringList CatchupProgramsSheetModel::dayLabels() const {
  QStringList out;
  for (const CatchupProgrammeDay& day : days_) out << day.label;
  return out;
}

int CatchupProgramsSheetModel::shownDay() const {
  // With day 3 selected and a reload that leaves two days, this gives 0. selectedDay_ itself is
  // kept, so the choice counts again if the list grows back.
  return selectedDay_ >= 0 && selectedDay_ < static_cast<int>(days_.size()) ? selectedDay_ : 0;
}

QVariantList CatchupProgramsSheetModel::rows() const {
  QVariantList out;
  // shownDay returns 0 even without days, so the index below needs this check.
  if (days_.empty()) return out;
  for (const CatchupProgram& program : days_[static_cast<size_t>(shownDay())].programs) {
    const QString title = QString::fromStdString(program.title);
    const QString start = programmeClock(program.start);
    const QString end = programmeClock(program.end);
    out.push_back(QVariantMap{
        {"title", title},
        {"description", QString::fromStdString(program.description.value_or(""))},
        {"start", start},
        {"end", end},
        {"accessibleLabel", title + QStringLiteral(", ") + start + QStringLiteral(" - ") + end}});
  }
  return out;
}

void CatchupProgramsSheetModel::selectDay(int index) {
  if (index < 0 || index >= static_cast<int>(days_.size()) || index == selectedDay_) return;
  selectedDay_ = index;
  emit changed();
}

bool CatchupProgramsSheetModel::switchDay(bool forward) {
  // With three days and day 2 selected, forward gives 3, which is out of range: the selection
  // stays and no signal goes out.
  const int next = selectedDay_ + (forward ? 1 : -1);
  if (next < 0 || next >= static_cast<int>(days_.size())) return false;
  selectedDay_ = next;
  emit changed();
  return true;
}

void CatchupProgramsSheetModel::fling(double velocity) {
  if (std::abs(velocity) < kCatchupFlingSpeed) return;
  // A leftward release has a negative velocity: -450 moves forward, 450 moves back, and -200 has
  // already returned above.
  switchDay(velocity < 0);
}

bool CatchupProgramsSheetModel::dayKey(int qtKey, bool rightToLeft) {
  if (!services_.tv) return false;
  const LogicalKey key = logicalKey(qtKey, true);
  if (key != LogicalKey::arrowLeft && key != LogicalKey::arrowRight) return false;
  // Right is forward in left-to-right text (true != false) and back in right-to-left text (true !=
  // true); Left is the reverse. The result is dropped so that the key counts as taken at either
  // end.
  switchDay((key == LogicalKey::arrowRight) != rightToLeft);
  return true;
}

void CatchupProgramsSheetModel::retry() {
  if (services_.container && !closed_) {
    services_.container->invalidate(catchupProgramsProvider(channel_.id));
  }
}

void CatchupProgramsSheetModel::openProgram(int index) {
  if (closed_ || days_.empty()) return;
  const std::vector<CatchupProgram>& shown = days_[static_cast<size_t>(shownDay())].programs;
  if (index < 0 || index >= static_cast<int>(shown.size())) return;
  // The programme, its successor and the play function are copied because the queued call below
  // can run after this model is deleted.
  const CatchupProgram program = shown[static_cast<size_t>(index)];
  std::optional<CatchupProgram> next;
  // Row 2 is chained to row 1. Row 0 gets no successor, even when another day holds a later
  // programme.
  if (index > 0) next = shown[static_cast<size_t>(index - 1)];
  finish();
  if (!services_.play) return;
  QPointer<QObject> view = launchingView_;
  auto play = services_.play;
  // From now until its playback has ended, the host opens no other sheet.
  QPointer<CatchupProgramsSheetHost> host = qobject_cast<CatchupProgramsSheetHost*>(parent());
  if (host) host->launchStarted();
  // Playback starts after the sheet has gone, from the launching view.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [view, play, program, next, host] {
        // The coroutine takes parameters instead of captures: they are copied into its frame and
        // last until playback ends, while captures would die with this local lambda at the first
        // suspension.
        auto launching = [](QPointer<QObject> view, decltype(play) play, CatchupProgram program,
                            std::optional<CatchupProgram> next,
                            QPointer<CatchupProgramsSheetHost> host) -> QCoro::Task<void> {
          if (view) {
            try {
              auto playing = play(view.data(), std::move(program), std::move(next));
              co_await std::move(playing);
            } catch (...) {
              // The count must drop on failure too, or admit would go on refusing sheets. The
              // exception then travels on to detach.
              if (host) host->launchEnded();
              throw;
            }
          }
          // Also reached when the launching view has gone and nothing was played, so the count
          // still matches launchStarted.
          if (host) host->launchEnded();
        };
        detach(launching(view, play, program, next, host), "catchup");
      },
      Qt::QueuedConnection);
}

void CatchupProgramsSheetModel::dismiss() {
  if (!closed_) finish();
}

void CatchupProgramsSheetModel::finish() {
  // Set before the signal, so that whoever reacts to closeRequested already finds the model
  // closed.
  closed_ = true;
  subscription_ = {};
  emit closeRequested();
}

CatchupProgramsSheetHost::CatchupProgramsSheetHost(CatchupProgramsSheetServices services,
                                                   QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  installedSheetHost() = this;
}

CatchupProgramsSheetHost::~CatchupProgramsSheetHost() {
  // A newer host may have taken the place meanwhile; it must stay installed when the older one
  // goes.
  if (installedSheetHost() == this) installedSheetHost() = nullptr;
}

CatchupProgramsSheetHost* CatchupProgramsSheetHost::installed() { return installedSheetHost(); }

bool CatchupProgramsSheetHost::admit(CatchupProgramsSheetModel* model) {
  // A closed model may still await its deletion; it no longer blocks the next sheet, nor does one
  // already destroyed, as open_ is a QPointer.
  if (open_ && !open_->closed()) return false;
  if (launches_ > 0) return false;
  if (services_.playerInFront && services_.playerInFront()) return false;
  open_ = model;
  return true;
}

QCoro::Task<void> showCatchupProgramsSheet(Channel channel, QObject* launchingView) {
  CatchupProgramsSheetHost* host = CatchupProgramsSheetHost::installed();
  if (!host) co_return;
  QObject* view = launchingView ? launchingView : host;
  // As parent, the host is what openProgram casts to for the launch count.
  auto* model = new CatchupProgramsSheetModel(host->services(), std::move(channel), view, host);
  // A second request (the second click of a double click, a repeated key)
  // while a sheet shows, or one after the player came in front, opens
  // nothing: no sheet is left over the video.
  if (!host->admit(model)) {
    model->deleteLater();
    co_return;
  }
  emit host->sheetRequested(model);
  QPointer<CatchupProgramsSheetModel> watched(model);
  // Tested before the first wait: if the view dismisses the sheet during sheetRequested, the close
  // signal has already passed and would not come again.
  while (watched && !watched->closed()) {
    co_await qCoro(model, &CatchupProgramsSheetModel::closeRequested);
  }
  // Deletion is deferred because this may resume from closeRequested while the model's finish() is
  // still running.
  if (watched) watched->deleteLater();
}

}  // namespace ombrix

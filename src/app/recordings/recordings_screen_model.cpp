/*
 * Drives the recordings screen: it listens to the recorder, the current profile and the profile
 * names, and rebuilds the card models whenever one of them changes. componentComplete() first
 * fills in missing services and then calls start(), which subscribes, refreshes and begins
 * polling. User actions run as detached coroutines that may ask in a dialog, call the recorder
 * through act() and show a failure as a toast. Those coroutines can outlive the screen, so they
 * hold a copy of the shared alive_ flag and test it before touching the model again after a wait.
 */
#include "app/recordings/recordings_screen_model.h"

#include <map>

#include <QPointer>
#include <QTimer>

#include "app/kit/app_context.h"
#include "app/kit/snack_bar_host.h"
#include "app/recordings/recording_texts.h"
#include "app/routes/app_router.h"
#include "base/async/async.h"
#include "core/player/launch_context.h"
#include "providers/profile_cells.h"
#include "providers/recording_cells.h"
#include "runtime/platform/app_lifecycle_tracker.h"
#include "runtime/platform/platform_settings.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/router/router_model.h"

namespace ombrix {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// ---- cards

int RecordingJobCardsModel::rowCount(const QModelIndex& parent) const {
  // A flat list has no children, so a valid parent must report zero rows.
  return parent.isValid() ? 0 : static_cast<int>(cards_.size());
}

QVariant RecordingJobCardsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const RecordingJobCard& card = cards_[static_cast<size_t>(index.row())];
  const RecordingJobActions& a = card.actions;
  switch (role) {
    case jobId:
      return qt(card.job.id());
    case title:
      return qt(card.job.title());
    case timeRange:
      // Made on each read rather than stored in the card, so only rows that are shown pay for the
      // formatting.
      return range_ ? range_(card.job) : QString();
    case statusLabel:
      return qt(card.statusLabel);
    case running:
      return card.icon == RecordingJobIcon::running;
    case sizeLine:
      return card.size.empty() ? QString() : QStringLiteral("· ") + qt(card.size);
    case reasonLine:
      return qt(card.reasonLine);
    case interruptionsTitle:
      // Two gaps give the interruptions text followed by " (2)"; without gaps the title is empty.
      return card.interruptions.empty() ? QString()
                                        : QStringLiteral("%1 (%2)")
                                              .arg(RecordingTexts::instance().interruptions())
                                              .arg(card.interruptions.size());
    // Parallel to interruptionRanges: both walk card.interruptions in the same order, so entry i
    // of one list belongs to entry i of the other.
    case interruptionReasons: {
      QStringList lines;
      for (const RecordingInterruptionLine& line : card.interruptions) lines << qt(line.reasons);
      return lines;
    }
    case interruptionRanges: {
      // The date shows only where it differs from the job's start day.
      QStringList lines;
      for (const RecordingInterruptionLine& line : card.interruptions) {
        lines << qt(recordingTimeRange(
            RecordingTexts::current(), DateTime::fromMillisecondsSinceEpoch(line.startMs),
            DateTime::fromMillisecondsSinceEpoch(line.endMs), card.job.date("startMs"),
            PlatformSettings::instance().use24HourFormat()));
      }
      return lines;
    }
    case icon:
      // Converts by numeric value, so recordings_view::Icon must keep its values in step with
      // RecordingJobIcon.
      return QVariant::fromValue(static_cast<recordings_view::Icon>(card.icon));
    case canPlay:
      return a.play;
    case canStop:
      return a.stop;
    case canFinishSetup:
      return a.finishSetup;
    case canReplace:
      return a.replace;
    case canEdit:
      return a.edit;
    case canCancel:
      return a.cancel;
    case canDelete:
      return a.remove;
    default:
      return {};
  }
}

// These names are what QML delegates use to read a role. A role missing here cannot be reached by
// name, even if data() handles it.
QHash<int, QByteArray> RecordingJobCardsModel::roleNames() const {
  return {{jobId, "jobId"},
          {title, "title"},
          {timeRange, "timeRange"},
          {statusLabel, "statusLabel"},
          {running, "running"},
          {sizeLine, "sizeLine"},
          {reasonLine, "reasonLine"},
          {interruptionsTitle, "interruptionsTitle"},
          {interruptionReasons, "interruptionReasons"},
          {interruptionRanges, "interruptionRanges"},
          {icon, "icon"},
          {canPlay, "canPlay"},
          {canStop, "canStop"},
          {canFinishSetup, "canFinishSetup"},
          {canReplace, "canReplace"},
          {canEdit, "canEdit"},
          {canCancel, "canCancel"},
          {canDelete, "canDelete"}};
}

// Avoids a model reset when the same jobs come back in the same order, as they do on most polls
// during a capture, so the view keeps its delegates. With jobs a, b, c where only b has changed,
// the result is one dataChanged for row 1. A job added, removed or moved resets the whole list.
void RecordingJobCardsModel::setCards(std::vector<RecordingJobCard> cards) {
  // The size test must come first: std::equal gets no end for cards_ and would read past it if the
  // new list were longer.
  const bool sameIds = cards.size() == cards_.size() &&
                       std::equal(cards.begin(), cards.end(), cards_.begin(),
                                  [](const RecordingJobCard& a, const RecordingJobCard& b) {
                                    return a.job.id() == b.job.id();
                                  });
  if (!sameIds) {
    beginResetModel();
    cards_ = std::move(cards);
    endResetModel();
    emit countChanged();
    return;
  }
  for (size_t i = 0; i < cards.size(); ++i) {
    // Compared before the move below, which replaces the old card and empties the new one.
    const bool same = cards[i].job.map() == cards_[i].job.map();
    cards_[i] = std::move(cards[i]);
    if (same) continue;
    const QModelIndex at = index(static_cast<int>(i));
    emit dataChanged(at, at);
  }
}

// The pointer leads into cards_ and is valid only until the next setCards(). Callers must copy
// what they need before they wait or start anything that can rebuild the lists.
const RecordingJobCard* RecordingJobCardsModel::find(const std::string& id) const {
  for (const RecordingJobCard& card : cards_) {
    if (card.job.id() == id) return &card;
  }
  return nullptr;
}

int RecordingRuleCardsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(cards_.size());
}

QVariant RecordingRuleCardsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const RecordingRuleCard& card = cards_[static_cast<size_t>(index.row())];
  switch (role) {
    case ruleId:
      return qt(card.rule.id());
    case title:
      return qt(card.rule.title());
    case statusLine:
      return qt(card.statusLine);
    case marginsLine:
      return qt(card.marginsLine);
    case paused:
      return card.rule.paused();
    default:
      return {};
  }
}

QHash<int, QByteArray> RecordingRuleCardsModel::roleNames() const {
  return {{ruleId, "ruleId"},
          {title, "title"},
          {statusLine, "statusLine"},
          {marginsLine, "marginsLine"},
          {paused, "paused"}};
}

// Resets on every call, even with equal rules, so rule delegates are created anew at each rebuild.
void RecordingRuleCardsModel::setCards(std::vector<RecordingRuleCard> cards) {
  beginResetModel();
  cards_ = std::move(cards);
  endResetModel();
  emit countChanged();
}

// ---- services

PlaybackRequest recordingPlaybackRequest(const RecordingJob& job) {
  PlaybackRequest request;
  request.set("streamUrl", job.path());
  request.set("title", job.title());
  request.set("channelId", "recording:" + job.id());
  request.set("playbackContentType", std::string("movie"));
  return request;
}

namespace {

// The current profile and the account's profile names, kept from the cells.
struct ProfileWatch {
  std::optional<std::string> profileId;
  std::map<std::string, std::string> names;
};

}  // namespace

// Fills in only what the caller left unset, so injected services stay in force. The view services
// are the exception: without a notifier they are replaced as a whole, and only the host is carried
// over.
void completeRecordingsScreenServices(RecordingsScreenServices& services, AppContext& content) {
  if (!services.view.notifier) {
    // Saved first, because the assignment below overwrites services.view together with its host.
    RecordingDialogHost* host = services.view.host;
    services.view = appRecordingViewServices(content.container(), host);
  }
  Router* router = &content.appRouter().router();
  if (!services.play) {
    services.play = [router](PlaybackRequest request) {
      detach(pushPlayerRoute(*router, std::move(request)), "[recordings] play");
    };
  }
  if (!services.leave) {
    // A QPointer turns null when the router model is destroyed, so a late leave() then does
    // nothing. If there is no page to pop, the screen goes to /home instead.
    QPointer<RouterModel> model = content.router();
    services.leave = [model] {
      if (!model) return;
      if (!model->pop()) model->go(QStringLiteral("/home"));
    };
  }
}

// ---- the screen

RecordingsScreenModel::RecordingsScreenModel(QObject* parent)
    : RecordingsScreenModel(RecordingsScreenServices{}, parent) {}

// The two range lambdas read services_ when a row is shown, not now, so they also see view
// services that componentComplete() fills in later.
RecordingsScreenModel::RecordingsScreenModel(RecordingsScreenServices services, QObject* parent)
    : ContentModel(parent),
      services_(std::move(services)),
      videos_([this](const RecordingJob& job) {
        return services_.view.rangeMs(job.number("startMs"), job.number("endMs"));
      }),
      planned_([this](const RecordingJob& job) {
        return services_.view.rangeMs(job.number("startMs"), job.number("endMs"));
      }) {
  if (!services_.view.host) services_.view.host = &dialogs_;
}

// Coroutines still waiting hold their own pointer to this flag. Once it is false they stop on
// resuming instead of using the destroyed model.
RecordingsScreenModel::~RecordingsScreenModel() {
  *alive_ = false;
  stopPolling();
}

void RecordingsScreenModel::componentComplete() {
  // Without an app context the model runs on the injected services alone.
  if (content()) {
    completeRecordingsScreenServices(services_, *content());
    state::ProviderContainer& container = content()->container();
    // Shared by the two listeners and the two service lambdas below, which all hold it by
    // shared_ptr, so it lives as long as any of them.
    auto watch = std::make_shared<ProfileWatch>();
    cellSubscriptions_.push_back(container.listen(
        currentProfileProvider,
        [this, watch](const state::AsyncValue<Profile>& value) {
          watch->profileId = profileIdOf(value);
          rebuild();
        },
        true));
    cellSubscriptions_.push_back(container.listen(
        profilesProvider,
        [this, watch](const state::AsyncValue<ProfileList>& value) {
          // Cleared first, so removed profiles vanish and a value without a list leaves no names;
          // profileName then returns nullopt.
          watch->names.clear();
          if (const auto& list = value.valueOrNull()) {
            for (const Profile& p : *list) watch->names[p.id] = p.name;
          }
          rebuild();
        },
        true));
    // Set before start(), whose rebuild() therefore already filters by the watched profile.
    services_.currentProfileId = [watch] { return watch->profileId; };
    services_.view.profileName = [watch](const std::string& id) -> std::optional<std::string> {
      const auto it = watch->names.find(id);
      if (it == watch->names.end()) return std::nullopt;
      return it->second;
    };
  }
  start();
}

void RecordingsScreenModel::start() {
  // started_ stays false without a notifier, so a later call can still start; after a successful
  // start, further calls do nothing and no signal is connected twice.
  if (started_ || !notifier()) return;
  started_ = true;
  stateSubscription_ = notifier()->changes().listen(
      {.onValue = [this](const RecordingState&) { rebuild(); }, .onError = {}, .onDone = {}});
  AppLifecycleTracker* lifecycle =
      services_.lifecycle ? services_.lifecycle : &AppLifecycleTracker::instance();
  connect(lifecycle, &AppLifecycleTracker::lifecycleChanged, this,
          [this](AppLifecycleState state) { lifecycleChanged(static_cast<int>(state)); });
  // Shows the state the recorder already has without waiting for the refresh.
  rebuild();
  // Runs on a later turn of the event loop, once the current call has returned. With this as the
  // context object, the call is dropped if the model is destroyed first.
  QTimer::singleShot(0, this, &RecordingsScreenModel::refresh);
  startPolling();
}

// Coming back refreshes at once, since the first tick of the new timer is still 3 seconds away.
// Every state other than resumed ends the polling.
void RecordingsScreenModel::lifecycleChanged(int state) {
  if (static_cast<AppLifecycleState>(state) == AppLifecycleState::resumed) {
    refresh();
    startPolling();
  } else {
    stopPolling();
  }
}

void RecordingsScreenModel::startPolling() {
  // Drops the old timer first, so repeated calls, such as start() followed by a resume, leave only
  // one running.
  stopPolling();
  poll_ = services_.view.clockOrSystem().schedule(
      Millis(3000), [this] { refresh(); }, true);
}

void RecordingsScreenModel::stopPolling() { poll_.reset(); }

bool RecordingsScreenModel::loading() const {
  // Without a recorder the state never loads: no progress is shown then.
  return notifier() && notifier()->state().loading && refreshing_;
}

bool RecordingsScreenModel::error() const { return notifier() && notifier()->state().error; }

// Without a recorder there is nothing to set up, so this reports true.
bool RecordingsScreenModel::setupComplete() const {
  return !notifier() || notifier()->state().setupComplete;
}

// The single path from recorder state to screen: builds the lists, hands copies to the three
// models and then announces the change. It also invalidates every card pointer obtained earlier.
void RecordingsScreenModel::rebuild() {
  if (!notifier()) return;
  // With no provider or no current profile this is nullopt, and all three lists come out empty.
  const std::optional<std::string> profile =
      services_.currentProfileId ? services_.currentProfileId() : std::nullopt;
  lists_ = buildRecordingsScreenLists(notifier()->state(), profile, services_.view.texts());
  videos_.setCards(lists_.videos);
  planned_.setCards(lists_.planned);
  rules_.setCards(lists_.rules);
  // An open settings dialog follows the setup state while it is showing, for example after
  // permissions are granted.
  if (settings_) settings_->setSetupComplete(notifier()->state().setupComplete);
  emit changed();
}

void RecordingsScreenModel::run(QCoro::Task<void> task, const char* tag) {
  detach(std::move(task), tag);
}

// Runs one recorder call and returns whether it succeeded. It takes a function instead of a task
// so that an exception thrown while the task is being made is caught too. The function is held in
// this coroutine's frame, which keeps its captures alive until the call ends.
QCoro::Task<bool> RecordingsScreenModel::act(std::function<QCoro::Task<void>()> action) {
  const std::shared_ptr<bool> alive = alive_;
  std::optional<QString> failure;
  try {
    auto acting = action();
    co_await std::move(acting);
  } catch (const std::exception& e) {
    failure = QString::fromStdString(RecordingTexts::current().failure(e));
  }
  if (!failure) co_return true;
  // alive is tested first because services_ belongs to the model, which may have gone during the
  // wait.
  if (*alive && services_.view.toast) services_.view.toast(*failure);
  co_return false;
}

void RecordingsScreenModel::refresh() {
  // At most one refresh runs at a time. If one takes longer than the poll interval, the ticks in
  // between are dropped, not queued.
  if (refreshing_ || !notifier()) return;
  run(refreshing(), "[recordings] refresh");
}

QCoro::Task<void> RecordingsScreenModel::refreshing() {
  const std::shared_ptr<bool> alive = alive_;
  refreshing_ = true;
  emit changed();
  // Holding the notifier here keeps it alive for the whole call, even if the screen closes
  // meanwhile.
  std::shared_ptr<RecordingNotifier> n = services_.view.notifier;
  auto acting = act([n] { return n->refresh(); });
  co_await std::move(acting);
  // act() also returns normally after a failure, so refreshing_ is cleared either way, unless the
  // model itself is gone.
  if (!*alive) co_return;
  refreshing_ = false;
  emit changed();
}

// Looks in the videos first, then in the planned jobs. An unknown id gives null, which callers
// must check.
const RecordingJobCard* RecordingsScreenModel::card(const QString& id) const {
  const std::string key = id.toStdString();
  if (const RecordingJobCard* found = videos_.find(key)) return found;
  return planned_.find(key);
}

void RecordingsScreenModel::play(const QString& jobId) {
  const RecordingJobCard* found = card(jobId);
  if (!found || !found->actions.play || !services_.play) return;
  services_.play(recordingPlaybackRequest(found->job));
}

QCoro::Task<bool> RecordingsScreenModel::confirm(QString title, QString message,
                                                 QString confirmLabel) {
  auto* dialog = new RecordingConfirmModel(RecordingDialogModel::Kind::confirm,
                                           {.title = std::move(title),
                                            .message = std::move(message),
                                            .confirmLabel = std::move(confirmLabel),
                                            .secondaryLabel = RecordingTexts::instance().cancel()},
                                           tv());
  auto showing = showRecordingDialog(&dialogs_, dialog);
  const std::optional<bool> answer = co_await std::move(showing);
  // Compares the optional itself: a dialog closed without an answer gives nullopt, which counts as
  // no.
  co_return answer == true;
}

// Stop, cancel and delete all end in the recorder's cancel(id) and differ only in their dialog
// texts. The parameters are taken by value because the caller has returned long before the user
// answers.
QCoro::Task<void> RecordingsScreenModel::confirmThenCancel(std::string id, QString title,
                                                           QString message, QString confirmLabel) {
  const std::shared_ptr<bool> alive = alive_;
  auto asking = confirm(std::move(title), std::move(message), std::move(confirmLabel));
  const bool confirmed = co_await std::move(asking);
  if (!confirmed || !*alive) co_return;
  std::shared_ptr<RecordingNotifier> n = services_.view.notifier;
  auto acting = act([n, id] { return n->cancel(id); });
  co_await std::move(acting);
}

void RecordingsScreenModel::stop(const QString& jobId) {
  const RecordingTexts& t = RecordingTexts::instance();
  run(confirmThenCancel(jobId.toStdString(), t.stop(), t.stopHint(), t.stop()),
      "[recordings] stop");
}

void RecordingsScreenModel::cancel(const QString& jobId) {
  const RecordingTexts& t = RecordingTexts::instance();
  run(confirmThenCancel(jobId.toStdString(), t.cancel(), t.cancelHint(), t.cancel()),
      "[recordings] cancel");
}

void RecordingsScreenModel::remove(const QString& jobId) {
  const RecordingTexts& t = RecordingTexts::instance();
  run(confirmThenCancel(jobId.toStdString(), t.deleteAction(), t.deleteVideo(), t.deleteAction()),
      "[recordings] delete");
}

void RecordingsScreenModel::finishSetup() {
  std::shared_ptr<RecordingNotifier> n = services_.view.notifier;
  if (!n) return;
  run(
      [](RecordingsScreenModel* self, std::shared_ptr<RecordingNotifier> n) -> QCoro::Task<void> {
        auto acting = self->act([n] { return n->requestPermissions(); });
        co_await std::move(acting);
      }(this, n),
      "[recordings] finish setup");
}

void RecordingsScreenModel::replace(const QString& jobId) {
  const RecordingJobCard* found = card(jobId);
  // Tests the action flag again, because the job may have changed since the button was drawn.
  if (!found || !found->actions.replace) return;
  // The job is passed by value, since found may dangle after the next rebuild.
  run(resolveConflict(found->job), "[recordings] resolve conflict");
}

// Settles a conflict in favour of this job. With no overlapping job left it resolves at once;
// otherwise it lists the jobs that would be replaced and passes their ids on only after the user
// confirms.
QCoro::Task<void> RecordingsScreenModel::resolveConflict(RecordingJob job) {
  const std::shared_ptr<bool> alive = alive_;
  std::shared_ptr<RecordingNotifier> n = services_.view.notifier;
  const int64_t startMs = job.number("startMs");
  const int64_t endMs = job.number("endMs");
  // Every holder of the capture slot over the job's interval, "waiting" included.
  std::vector<RecordingJob> overlapping;
  for (const RecordingJob& other : n->state().jobs) {
    if (other.id() == job.id() || !other.reservesSlot()) continue;
    // Strict comparisons let jobs touch: for a job from 10:00 to 11:00, one from 11:00 to 12:00
    // does not overlap, while one from 10:59 does.
    if (other.number("startMs") < endMs && other.number("endMs") > startMs)
      overlapping.push_back(other);
  }
  const std::string id = job.id();
  if (overlapping.empty()) {
    auto acting = act([n, id] { return n->resolveConflict(id); });
    co_await std::move(acting);
    co_return;
  }
  const RecordingStrings strings = services_.view.texts();
  QString message = qt(strings.conflictHint());
  std::vector<std::string> replaceIds;
  for (const RecordingJob& other : overlapping) {
    // One paragraph for each job, with its title, time range and profile on separate lines, since
    // the holder may belong to another profile that this screen does not list.
    message += QStringLiteral("\n\n") + qt(other.title()) + QLatin1Char('\n') +
               services_.view.rangeMs(other.number("startMs"), other.number("endMs")) +
               QLatin1Char('\n') + qt(strings.profile() + ": " + services_.view.profileOf(other));
    replaceIds.push_back(other.id());
  }
  auto asking = confirm(qt(strings.conflict()), message,
                        qt(overlapping.size() == 1 ? strings.replace() : strings.replaceMany()));
  const bool confirmed = co_await std::move(asking);
  if (!confirmed || !*alive) co_return;
  // Sends exactly the ids the user was shown; a job that began to overlap while the dialog was
  // open is not added.
  auto acting = act([n, id, replaceIds] { return n->resolveConflict(id, replaceIds); });
  co_await std::move(acting);
}

void RecordingsScreenModel::edit(const QString& jobId) {
  const RecordingJobCard* found = card(jobId);
  if (!found || !found->actions.edit) return;
  run(editJob(found->job), "[recordings] edit job");
}

QCoro::Task<void> RecordingsScreenModel::editJob(RecordingJob job) {
  std::shared_ptr<RecordingNotifier> n = services_.view.notifier;
  // A copy, so the dialog's range callback does not depend on this model.
  RecordingViewServices view = services_.view;
  auto* dialog = new RecordingJobEditModel(
      std::move(job), view.texts(), tv(),
      [n](std::string id, int64_t before, int64_t after) {
        return n->updateJobOffsets(std::move(id), before, after);
      },
      [view](int64_t startMs, int64_t endMs) { return view.rangeMs(startMs, endMs); });
  auto showing = showRecordingDialog(&dialogs_, dialog);
  co_await std::move(showing);
}

void RecordingsScreenModel::toggleRulePaused(const QString& ruleId) {
  std::shared_ptr<RecordingNotifier> n = services_.view.notifier;
  for (const RecordingRuleCard& card : rules_.cards()) {
    if (card.rule.id() != ruleId.toStdString()) continue;
    const bool paused = !card.rule.paused();
    // Copied before run(): the call can rebuild the cards, and card is a reference into them. The
    // return after it also keeps the loop from going on over a replaced list.
    const std::string id = card.rule.id();
    run(
        [](RecordingsScreenModel* self, std::shared_ptr<RecordingNotifier> n, std::string id,
           bool paused) -> QCoro::Task<void> {
          auto acting = self->act([n, id, paused] { return n->setRulePaused(id, paused); });
          co_await std::move(acting);
        }(this, n, id, paused),
        "[recordings] pause rule");
    return;
  }
}

void RecordingsScreenModel::editRule(const QString& ruleId) {
  for (const RecordingRuleCard& card : rules_.cards()) {
    if (card.rule.id() == ruleId.toStdString()) {
      run(editRuleDialog(card.rule), "[recordings] edit rule");
      return;
    }
  }
}

QCoro::Task<void> RecordingsScreenModel::editRuleDialog(RecordingRule rule) {
  std::shared_ptr<RecordingNotifier> n = services_.view.notifier;
  auto* dialog = new RecordingRuleEditModel(
      std::move(rule), tv(),
      [this, n](std::string id, int64_t before, int64_t after,
                std::string alias) -> QCoro::Task<bool> {
        // Both calls share one act(), so a failed offset update skips the alias and shows a single
        // toast. If only the alias fails, the new offsets have already been sent, yet the dialog
        // still gets false.
        auto acting = act([n, id, before, after, alias]() -> QCoro::Task<void> {
          auto offsetsTask = n->updateRuleOffsets(id, before, after);
          co_await std::move(offsetsTask);
          // An empty alias means none was entered; the offsets alone then count as success.
          if (alias.empty()) co_return;
          auto aliasTask = n->addAlias(id, alias);
          co_await std::move(aliasTask);
        });
        co_return co_await std::move(acting);
      });
  auto showing = showRecordingDialog(&dialogs_, dialog);
  co_await std::move(showing);
}

void RecordingsScreenModel::deleteRule(const QString& ruleId) {
  const RecordingTexts& t = RecordingTexts::instance();
  const std::string id = ruleId.toStdString();
  run(
      [](RecordingsScreenModel* self, std::string id, QString title, QString message,
         QString label) -> QCoro::Task<void> {
        const std::shared_ptr<bool> alive = self->alive_;
        auto asking = self->confirm(std::move(title), std::move(message), std::move(label));
        const bool confirmed = co_await std::move(asking);
        // Nothing below may run once the model is gone, because self is a plain pointer.
        if (!confirmed || !*alive) co_return;
        std::shared_ptr<RecordingNotifier> n = self->services_.view.notifier;
        auto acting = self->act([n, id] { return n->deleteRule(id); });
        co_await std::move(acting);
      }(this, id, t.deleteRule(), t.keepVideos(), t.deleteAction()),
      "[recordings] delete rule");
}

void RecordingsScreenModel::openSettings() {
  // While settings_ points to a dialog, another call does nothing, so two settings dialogs cannot
  // show together.
  if (!notifier() || settings_) return;
  run(settingsDialog(), "[recordings] settings");
}

QCoro::Task<void> RecordingsScreenModel::settingsDialog() {
  std::shared_ptr<RecordingNotifier> n = services_.view.notifier;
  // A reference into the notifier, used only before the first wait; after it the state may have
  // changed.
  const RecordingState& state = n->state();
  auto* dialog = new RecordingSettingsModel(
      RecordingTexts::instance().settings(), state.allowMobile, state.defaultBeforeMinutes,
      state.defaultAfterMinutes, state.setupComplete, tv(),
      [this, n](bool allowMobile, int64_t after, int64_t before) {
        return act([n, allowMobile, after, before] {
          return n->updateSettings(allowMobile, after, before);
        });
      },
      [this, n] { return act([n] { return n->requestPermissions(); }); });
  // Set before the dialog is shown, so a rebuild() during the wait can already pass on the setup
  // state.
  settings_ = dialog;
  auto showing = showRecordingDialog(&dialogs_, dialog);
  co_await std::move(showing);
}

void RecordingsScreenModel::leave() {
  if (services_.leave) services_.leave();
}

}  // namespace ombrix

/*
 * Holds the state behind the recording dialogs and the coroutine that shows them.
 * showRecordingDialog stacks a model on the host, announces it and suspends until the model
 * closes; closing goes through finish, which stores the result before it signals. Saving in an
 * edit or settings dialog runs as a detached coroutine that awaits a supplied callback and closes
 * the dialog with true on success. The dialog can be dismissed and deleted during that wait, so
 * the coroutine tests a QPointer before closing it.
 */
#include "app/recordings/recording_dialogs.h"

#include <algorithm>

#include <QCoroSignal>
#include <QPointer>

#include "base/async/async.h"

namespace ombrix {

RecordingDialogModel::RecordingDialogModel(Kind kind, QString title, bool tv, QObject* parent)
    : QObject(parent), kind_(kind), title_(std::move(title)), tv_(tv) {}

// Tests the sum, not the current value: from 175 a step of 5 reaches 180 and is allowed, a step of
// 10 would reach 185 and is refused.
bool RecordingDialogModel::canStep(int value, int delta) {
  const int next = value + delta;
  return next >= recording_margin::kMinimum && next <= recording_margin::kMaximum;
}

// The first close wins and later calls do nothing. Both fields are set before the signal because
// showRecordingDialog reads the result when it resumes, and a slot may call back into this method.
void RecordingDialogModel::finish(std::optional<bool> value) {
  if (closed_) return;
  closed_ = true;
  result_ = value;
  emit closed();
}

// The base is initialised first and copies the title, so moving the texts afterwards still leaves
// it in both places.
RecordingConfirmModel::RecordingConfirmModel(Kind kind, Texts texts, bool tv, QObject* parent)
    : RecordingDialogModel(kind, texts.title, tv, parent), texts_(std::move(texts)) {}

// Clamping happens on the 64-bit value, before it narrows to int; a stored margin of 200 opens as
// 180.
RecordingMarginsModel::RecordingMarginsModel(Kind kind, QString title, bool tv, int64_t before,
                                             int64_t after, QObject* parent)
    : RecordingDialogModel(kind, std::move(title), tv, parent),
      before_(recording_margin::clamp(before)),
      after_(recording_margin::clamp(after)) {}

// Compares after clamping, so asking for 500 when the margin is already 180 emits nothing. Changes
// are ignored while busy, which keeps the shown margins equal to those being saved.
void RecordingMarginsModel::setBefore(int minutes) {
  const int next = recording_margin::clamp(minutes);
  if (busy_ || next == before_) return;
  before_ = next;
  emit changed();
}

void RecordingMarginsModel::setAfter(int minutes) {
  const int next = recording_margin::clamp(minutes);
  if (busy_ || next == after_) return;
  after_ = next;
  emit changed();
}

void RecordingMarginsModel::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  emit changed();
}

void RecordingMarginsModel::setError(QString error) {
  if (error_ == error) return;
  error_ = std::move(error);
  emit changed();
}

RecordingJobEditModel::RecordingJobEditModel(RecordingJob job, RecordingStrings strings, bool tv,
                                             Update update, Preview preview, QObject* parent)
    : RecordingMarginsModel(Kind::editJob, QString::fromStdString(job.title()), tv,
                            job.beforeMinutes(), job.afterMinutes(), parent),
      job_(std::move(job)),
      strings_(strings),
      update_(std::move(update)),
      preview_(std::move(preview)) {}

// Margins are signed offsets added to the guide times: with before −5 and after 10 the start moves
// 300,000 ms earlier and the end 600,000 ms later. Without a callback the preview is empty.
QString RecordingJobEditModel::preview() const {
  if (!preview_) return {};
  constexpr int64_t kMinute = 60'000;
  return preview_(job_.number("epgStartMs") + int64_t{before()} * kMinute,
                  job_.number("epgEndMs") + int64_t{after()} * kMinute);
}

void RecordingJobEditModel::save() {
  if (busy() || !shown()) return;
  detach(saving(), "[recordings] job margins");
}

QCoro::Task<void> RecordingJobEditModel::saving() {
  QPointer<RecordingJobEditModel> self(this);
  setBusy(true);
  setError({});
  std::optional<QString> failure;
  // The callback is invoked inside the try, so a failure thrown at the call and one thrown while
  // awaiting end up in the same handlers.
  try {
    auto updating = update_(job_.id(), before(), after());
    co_await std::move(updating);
  } catch (const RecordingConflict&) {
    failure = QString::fromStdString(strings_.conflictHint());
  } catch (const std::exception& e) {
    failure = QString::fromStdString(strings_.failure(e));
  }
  // If the dialog was closed during the update, its outcome is no longer shown.
  if (!self || !self->shown()) co_return;
  if (!failure) {
    self->closeWith(true);
    co_return;
  }
  // The dialog stays open with its margins; clearing busy allows another edit and save.
  self->setError(*failure);
  self->setBusy(false);
}

RecordingRuleEditModel::RecordingRuleEditModel(RecordingRule rule, bool tv, Save save,
                                               QObject* parent)
    : RecordingMarginsModel(Kind::editRule, QString::fromStdString(rule.title()), tv,
                            rule.startOffsetMinutes(), rule.endOffsetMinutes(), parent),
      rule_(std::move(rule)),
      save_(std::move(save)) {}

namespace {
QStringList qtList(const std::vector<std::string>& texts) {
  QStringList out;
  out.reserve(static_cast<qsizetype>(texts.size()));
  for (const std::string& text : texts) out << QString::fromStdString(text);
  return out;
}
}  // namespace

QStringList RecordingRuleEditModel::aliases() const { return qtList(rule_.aliases()); }
QStringList RecordingRuleEditModel::candidates() const { return qtList(rule_.candidates()); }

void RecordingRuleEditModel::setVariant(const QString& text) {
  if (variant_ == text) return;
  variant_ = text;
  emit changed();
}

// An index outside the list leaves the typed text as it is.
void RecordingRuleEditModel::pickCandidate(int index) {
  const auto candidates = rule_.candidates();
  if (index < 0 || static_cast<size_t>(index) >= candidates.size()) return;
  setVariant(QString::fromStdString(candidates[static_cast<size_t>(index)]));
}

void RecordingRuleEditModel::save() {
  if (!shown()) return;
  detach(saving(), "[recordings] rule edit");
}

QCoro::Task<void> RecordingRuleEditModel::saving() {
  QPointer<RecordingRuleEditModel> self(this);
  // Trims only the copy that is sent: " News " goes out as "News" while the field keeps its
  // spaces, and a blank field goes out as an empty string.
  auto saving = save_(rule_.id(), before(), after(), variant_.trimmed().toStdString());
  const bool saved = co_await std::move(saving);
  if (self && saved) self->closeWith(true);
}

RecordingSettingsModel::RecordingSettingsModel(QString title, bool allowMobile, int64_t before,
                                               int64_t after, bool setupComplete, bool tv,
                                               Save save, FinishSetup finishSetup, QObject* parent)
    : RecordingMarginsModel(Kind::settings, std::move(title), tv, before, after, parent),
      allowMobile_(allowMobile),
      setupComplete_(setupComplete),
      save_(std::move(save)),
      finishSetup_(std::move(finishSetup)) {}

void RecordingSettingsModel::setAllowMobile(bool allow) {
  if (allowMobile_ == allow) return;
  allowMobile_ = allow;
  emit changed();
}

void RecordingSettingsModel::setSetupComplete(bool complete) {
  if (setupComplete_ == complete) return;
  setupComplete_ = complete;
  emit changed();
}

// The callback is passed as a parameter, not captured, so the coroutine frame owns a copy that
// outlives both the temporary lambda and this model. Its answer is dropped; setupComplete changes
// through setSetupComplete alone.
void RecordingSettingsModel::finishSetup() {
  if (!finishSetup_) return;
  detach(
      [](FinishSetup run) -> QCoro::Task<void> {
        auto running = run();
        co_await std::move(running);
      }(finishSetup_),
      "[recordings] finish setup");
}

void RecordingSettingsModel::save() {
  if (!shown()) return;
  detach(saving(), "[recordings] settings");
}

QCoro::Task<void> RecordingSettingsModel::saving() {
  QPointer<RecordingSettingsModel> self(this);
  // Save takes the after margin first, unlike the other save callbacks. Both are integers, so a
  // swap would compile.
  auto saving = save_(allowMobile_, after(), before());
  const bool saved = co_await std::move(saving);
  if (self && saved) self->closeWith(true);
}

RecordingDialogModel* RecordingDialogHost::current() const {
  return open_.empty() ? nullptr : open_.back();
}

QCoro::Task<std::optional<bool>> showRecordingDialog(RecordingDialogHost* host,
                                                     RecordingDialogModel* dialog) {
  QPointer<RecordingDialogHost> owner(host);
  QPointer<RecordingDialogModel> shown(dialog);
  dialog->setParent(host);
  host->open_.push_back(dialog);
  emit host->dialogRequested(dialog);
  // A slot may close the dialog during the emit above. closed fires only once, so waiting for it
  // after that would never end.
  if (shown && shown->shown()) co_await qCoro(dialog, &RecordingDialogModel::closed);
  std::optional<bool> result = shown ? shown->result() : std::nullopt;
  // Removes by pointer, not from the back, so stacked dialogs may close in either order.
  if (owner) std::erase(owner->open_, dialog);
  // Deletion is deferred because this code may be running inside the dialog's own closed signal.
  if (shown) shown->deleteLater();
  co_return result;
}

}  // namespace ombrix

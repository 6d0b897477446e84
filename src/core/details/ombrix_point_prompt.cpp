/*
 * Shows one rating form at a time through a single model shared by QML and C++. show() stores the
 * title and its container, signals the change and suspends on a shared completion, which close(),
 * the destructor or a newer show() completes. That completion doubles as the visible flag, since
 * shown() only tests whether it is set.
 */
#include "core/details/ombrix_point_prompt.h"

#include <QQmlEngine>

#include "base/logging/log_categories.h"

namespace ombrix {

OmbrixPointPromptModel::OmbrixPointPromptModel() = default;

OmbrixPointPromptModel::~OmbrixPointPromptModel() {
  // The prompt's waiter resumes here; nothing it throws may leave a destructor.
  try {
    if (closed_) closed_->complete();
  } catch (...) {
    qCWarning(lcDetails, "[rating-prompt] a waiter failed while the prompt closed");
  }
}

OmbrixPointPromptModel& OmbrixPointPromptModel::instance() {
  static OmbrixPointPromptModel* model = new OmbrixPointPromptModel();
  return *model;
}

OmbrixPointPromptModel* OmbrixPointPromptModel::create(QQmlEngine*, QJSEngine*) {
  OmbrixPointPromptModel* model = &instance();
  QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
  return model;
}

QCoro::Task<void> OmbrixPointPromptModel::show(state::ContainerHandle container, QString title,
                                               int64_t tmdbId, std::string type) {
  if (closed_) closed_->complete();
  container_ = std::move(container);
  title_ = std::move(title);
  tmdbId_ = tmdbId;
  type_ = std::move(type);
  closed_ = std::make_shared<SharedCompletion>();
  // The local copy keeps the completion alive while this coroutine waits, because close() and a
  // newer show() take it out of the member.
  std::shared_ptr<SharedCompletion> closed = closed_;
  emit changed();
  auto waiting = closed->wait();
  co_await std::move(waiting);
}

void OmbrixPointPromptModel::close() {
  if (!closed_) return;
  // Emptying the member first lets handlers of the signal read shown() as false, and a waiter
  // resumed by complete() can open a new form that this call no longer touches.
  std::shared_ptr<SharedCompletion> closed = std::move(closed_);
  emit changed();
  closed->complete();
}

QCoro::Task<void> showOmbrixPointPrompt(state::ContainerHandle container, QString title,
                                        int64_t tmdbId, std::string type) {
  return OmbrixPointPromptModel::instance().show(std::move(container), std::move(title), tmdbId,
                                                 std::move(type));
}

}  // namespace ombrix

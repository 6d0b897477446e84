/*
 * Previews the shared list behind a token and lets the viewer follow it. start() listens to the
 * token's cell, and show() turns the cell's state into a kind and a stored preview for QML.
 * subscribe() runs a detached coroutine that can outlast the model, so it checks that the model
 * still exists before it reports the outcome.
 */
#include "app/lists/shared_list_preview_model.h"

#include <QPointer>

#include "app/kit/app_context.h"
#include "base/async/async.h"
#include "core/api/api_error.h"
#include "providers/custom_list_subscription_cells.h"
#include "providers/profile_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

SharedListPreviewModel::SharedListPreviewModel(QObject* parent) : ContentModel(parent) {}

SharedListPreviewModel::SharedListPreviewModel(ListScreenServices services, std::string token,
                                               QObject* parent)
    : ContentModel(parent), services_(std::move(services)), token_(std::move(token)) {}

SharedListPreviewModel::~SharedListPreviewModel() {
  *alive_ = false;
  subscription_ = {};
}

// Only stores the token: start() picks the cell to listen to, so the token has to be set before it
// runs.
void SharedListPreviewModel::setToken(const QString& token) {
  if (token.toStdString() == token_) return;
  token_ = token.toStdString();
  emit contentChanged();
}

QString SharedListPreviewModel::countText() const { return listsText().nItems(preview_.itemCount); }

void SharedListPreviewModel::componentComplete() {
  if (content()) completeListScreenServices(services_, *content(), this);
  start();
}

void SharedListPreviewModel::start() {
  state::ProviderContainer* c = services_.container();
  if (!c || token_.empty()) return;
  subscription_ = c->listen(
      sharedListPreviewProvider(token_),
      [this](const state::AsyncValue<SharedListPreview>&) { show(); }, true);
}

void SharedListPreviewModel::show() {
  const auto value = services_.container()->read(sharedListPreviewProvider(token_));
  const CellView view = cellView(value);
  if (view == CellView::value) {
    // The preview changes only when a value arrives; while the cell loads or has failed, the name
    // and count stay those of the last value.
    preview_ = *value.valueOrNull();
    kind_ = Kind::content;
  } else {
    kind_ = view == CellView::failed ? Kind::failed : Kind::loading;
  }
  emit changed();
}

void SharedListPreviewModel::retry() {
  if (services_.container()) services_.container()->invalidate(sharedListPreviewProvider(token_));
}

void SharedListPreviewModel::subscribe() {
  state::ProviderContainer* c = services_.container();
  // One follow runs at a time, and only for a list that is on show, since the coroutine needs its
  // name and id.
  if (busy_ || !c || kind_ != Kind::content) return;
  // Signed out, or no profile chosen yet: sign-in first, nothing is sent.
  if (!c->read(selectedProfileIdProvider) || !c->read(currentProfileProvider).valueOrNull()) {
    if (services_.go) services_.go("/login", {});
    return;
  }
  busy_ = true;
  emit changed();
  auto actions = c->read(collaborativeListActionsProvider);
  // The lambda captures nothing and takes its state as parameters: these are copied into the
  // coroutine frame, while captures would be gone with the lambda after the first suspension.
  auto run = [](std::shared_ptr<CollaborativeListActions> actions, std::string token,
                SharedListPreview preview, QPointer<SharedListPreviewModel> self,
                std::shared_ptr<bool> alive) -> QCoro::Task<void> {
    std::exception_ptr failure;
    try {
      auto following = actions->subscribe(token);
      co_await std::move(following);
    } catch (...) {
      failure = std::current_exception();
    }
    // The model may have been destroyed during the wait, so no member is touched before this
    // check.
    if (!self || !*alive) co_return;
    self->busy_ = false;
    emit self->changed();
    if (failure) {
      self->services_.message(humanizeError(failure, listsText()));
      co_return;
    }
    // Name and id come from the copy made when the follow began, so a refresh in the meantime
    // cannot mix two states of the list.
    self->services_.message(listsText().subscribedToList(QString::fromStdString(preview.name)));
    if (self->services_.go)
      self->services_.go("/subscriptions/" + preview.id, std::any(preview.name));
  };
  detach(run(std::move(actions), token_, preview_, QPointer<SharedListPreviewModel>(this), alive_),
         "list follow");
}

}  // namespace ombrix

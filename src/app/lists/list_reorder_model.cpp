/*
 * Lets the user reorder either the lists themselves or the items of one list, working on a local
 * draft until it is saved. start watches the profile and queues load, which fills the draft from a
 * snapshot; move edits the draft, and save sends that snapshot with the full order. A conflict on
 * saving leads back to load. Results that arrive late are dropped by an alive flag, a generation
 * number and a flag for a changed profile.
 */
#include "app/lists/list_reorder_model.h"

#include <QPointer>

#include "app/kit/app_context.h"
#include "base/async/async.h"
#include "core/api/api_error.h"
#include "providers/custom_list_order_cells.h"
#include "providers/profile_cells.h"
#include "runtime/http/http_exception.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

// Tests the type of a stored exception by throwing it again. The pointer must not be null, so
// callers check for a failure first.
template <typename E>
bool failedWith(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const E&) {
    return true;
  } catch (...) {
    return false;
  }
}

// A conflict arrives either as its own exception type or as status 409 on one of two general error
// types; all three count the same.
bool isConflict(const std::exception_ptr& error) {
  if (failedWith<CustomListOrderConflict>(error)) return true;
  try {
    std::rethrow_exception(error);
  } catch (const http::HttpException& e) {
    return e.status() == 409;
  } catch (const ApiError& e) {
    return e.status() == 409;
  } catch (...) {
    return false;
  }
}

}  // namespace

// Keeps the focus on the button just used unless the row has reached an end where that button has
// no further move. With 3 rows, up to row 1 stays on up, up to row 0 goes to down, and down to row
// 2 goes to up.
list_reorder::Button focusAfterMove(list_reorder::Button had, int to, int count) {
  using B = list_reorder::Button;
  if (had == B::none) return B::none;
  if ((had == B::up && to > 0) || to == count - 1) return B::up;
  return B::down;
}

ListReorderModel::ListReorderModel(QObject* parent) : ContentModel(parent) {}

ListReorderModel::ListReorderModel(ListScreenServices services, std::optional<std::string> listId,
                                   QString title, QObject* parent)
    : ContentModel(parent),
      services_(std::move(services)),
      listId_(std::move(listId)),
      title_(std::move(title)) {}

ListReorderModel::~ListReorderModel() {
  *alive_ = false;
  // The callbacks capture this object, so they are cut off before its members go.
  subscriptions_.clear();
}

void ListReorderModel::setListId(const QString& id) {
  std::optional<std::string> next;
  if (!id.isEmpty()) next = id.toStdString();
  if (next == listId_) return;
  listId_ = std::move(next);
  emit contentChanged();
}

void ListReorderModel::setTitle(const QString& title) {
  if (title == title_) return;
  title_ = title;
  emit contentChanged();
}

void ListReorderModel::componentComplete() {
  if (content()) completeListScreenServices(services_, *content(), this);
  start();
}

void ListReorderModel::start() {
  state::ProviderContainer* c = services_.container();
  if (!c) return;
  subscriptions_.push_back(c->listen(
      selectedProfileIdProvider,
      [this,
       first = c->read(selectedProfileIdProvider)](const std::optional<std::string>& id) mutable {
        // first holds the last id seen, so a notification that repeats it is ignored.
        if (id == first) return;
        first = id;
        profileChanged();
      },
      false));
  subscriptions_.push_back(c->listen(
      currentProfileProvider,
      [this](const state::AsyncValue<Profile>& value) {
        const std::optional<Profile>& next = value.valueOrNull();
        if (!next) return;
        // The same profile with another kids flag or kids age counts as a change; an update that
        // leaves both alone is only stored. A different id is just stored too, as the selected-id
        // listener above deals with that.
        if (profile_ && profile_->id == next->id &&
            (profile_->isKids != next->isKids || profile_->kidsAge != next->kidsAge)) {
          profile_ = next;
          profileChanged();
          return;
        }
        profile_ = next;
      },
      true));
  // The read starts once the current synchronous work is done.
  QMetaObject::invokeMethod(this, &ListReorderModel::load, Qt::QueuedConnection);
}

// The flag is never reset, so later loads do nothing and a pending read is dropped. During a save
// the close waits, and the save's end asks for it.
void ListReorderModel::profileChanged() {
  profileChanged_ = true;
  if (!saving_) emit closeRequested();
}

// Loading is tested first, then the error, so a phase is ready only when neither holds.
ListReorderModel::Phase ListReorderModel::phase() const {
  if (loading_) return Phase::loading;
  if (error_) return Phase::failed;
  return Phase::ready;
}

QString ListReorderModel::errorText() const {
  if (!error_) return {};
  if (failedWith<CustomListOrderUnsupported>(error_)) return listsText().listOrderUnsupported();
  return humanizeError(error_, listsText());
}

QVariantList ListReorderModel::rows() const {
  QVariantList out;
  const std::string language = services_.catalogue.language();
  for (const CustomListOrderEntry& entry : draft_.entries()) {
    QString title;
    // An entry with a channel takes its title in the catalogue's language; otherwise its own title
    // is used, and a fixed text when that is empty.
    if (entry.channel) {
      title = QString::fromStdString(entry.channel->localizedTitle(language));
    } else {
      title = entry.title.empty() ? listsText().unavailable() : QString::fromStdString(entry.title);
    }
    out.push_back(QVariantMap{
        {"id", QString::fromStdString(entry.id)},
        {"title", title},
        {"imageUrl", entry.imageUrl ? QString::fromStdString(*entry.imageUrl) : QString()}});
  }
  return out;
}

bool ListReorderModel::canSave() const {
  return !loading_ && !error_ && !saving_ && hasSnapshot_ && draft_.changed();
}

void ListReorderModel::load() {
  state::ProviderContainer* c = services_.container();
  if (!c || profileChanged_) return;
  loading_ = true;
  error_ = nullptr;
  // Marks this read as the newest. If read 1 is still pending when read 2 starts, generation_ is 2
  // and the result of read 1 is ignored.
  const int generation = ++generation_;
  emit changed();
  auto actions = c->read(customListOrderActionsProvider);
  auto run = [](std::shared_ptr<CustomListOrderActions> actions, std::optional<std::string> listId,
                QPointer<ListReorderModel> self, std::shared_ptr<bool> alive,
                int generation) -> QCoro::Task<void> {
    std::optional<CustomListOrderSnapshot> snapshot;
    std::exception_ptr failure;
    try {
      if (listId) {
        auto reading = actions->loadItems(*listId);
        snapshot = co_await std::move(reading);
      } else {
        auto reading = actions->loadLists();
        snapshot = co_await std::move(reading);
      }
    } catch (...) {
      failure = std::current_exception();
    }
    if (!self || !*alive || self->profileChanged_ || generation != self->generation_) co_return;
    // A failed read keeps the earlier draft, but error_ then blocks canSave until a read succeeds.
    if (snapshot) {
      self->draft_ = ListReorderDraft(std::move(*snapshot));
      self->hasSnapshot_ = true;
    }
    self->error_ = failure;
    self->loading_ = false;
    emit self->rowsChanged();
    emit self->changed();
  };
  detach(run(std::move(actions), listId_, QPointer<ListReorderModel>(this), alive_, generation),
         "list order read");
}

void ListReorderModel::move(int from, int to, Button had) {
  // Moves are refused during a save, so the draft on screen stays the order that was sent. A move
  // the draft turns down emits nothing.
  if (saving_ || !draft_.move(from, to)) return;
  emit rowsChanged();
  emit changed();
  // The focus is requested after rowsChanged, because the row at index to is the moved one only in
  // the new order.
  const Button focus = focusAfterMove(had, to, static_cast<int>(draft_.entries().size()));
  if (focus != Button::none) emit focusRequested(to, focus);
}

void ListReorderModel::save() {
  // Passing canSave means a snapshot was loaded, which needed a container, so the container is
  // used below without a null check.
  if (!canSave()) return;
  saving_ = true;
  emit changed();
  auto actions = services_.container()->read(customListOrderActionsProvider);
  auto run = [](std::shared_ptr<CustomListOrderActions> actions, CustomListOrderSnapshot snapshot,
                std::vector<std::string> order, std::optional<std::string> listId,
                QPointer<ListReorderModel> self, std::shared_ptr<bool> alive) -> QCoro::Task<void> {
    std::exception_ptr failure;
    try {
      auto saving = actions->save(std::move(snapshot), std::move(order), std::move(listId));
      co_await std::move(saving);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!self || !*alive) co_return;
    self->saving_ = false;
    emit self->changed();
    // After a profile change the page closes whatever the outcome, and a failure is not shown.
    if (!failure || self->profileChanged_) {
      emit self->closeRequested();
      co_return;
    }
    if (isConflict(failure)) {
      self->services_.message(listsText().listOrderConflict());
      // Reading again replaces the draft with the current snapshot, so the user's moves are given
      // up. saving_ is already false here.
      self->load();
    } else if (failedWith<CustomListOrderUnsupported>(failure)) {
      self->services_.message(listsText().listOrderUnsupported());
    } else {
      // Any other failure keeps the draft, so the same order can be saved again.
      self->services_.message(humanizeError(failure, listsText()));
    }
  };
  detach(run(std::move(actions), draft_.snapshot(), draft_.completeOrder(), listId_,
             QPointer<ListReorderModel>(this), alive_),
         "list order save");
}

// Leaving is refused during a save, which closes the page itself when it succeeds.
void ListReorderModel::leave() {
  if (saving_) return;
  emit closeRequested();
}

}  // namespace ombrix

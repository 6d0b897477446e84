/*
 * Runs the create, edit and delete dialogs of the list screens. The actions model holds the list a
 * menu was opened for and makes a new form model for each create or edit, while the form model
 * checks the input and sends the write. Permission is looked up in the lists cell at each step
 * instead of being remembered from the menu. Writes run as coroutines that outlive the call, so
 * each checks a shared alive flag and a QPointer before it touches its model again.
 */
#include "app/lists/list_actions_model.h"

#include <exception>

#include <QPointer>

#include "base/async/async.h"
#include "core/api/api_error.h"
#include "core/lists/list_icons.h"
#include "providers/custom_list_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/theme/lucide_icons.h"

namespace ombrix {

namespace {

// Returns a copy of the list as the cell holds it at this moment. No container, a cell without a
// value, a null list, an unknown id and a read-only list all give nullopt, so callers need a
// single test.
std::optional<CustomList> managedList(state::ProviderContainer* container,
                                      const std::string& listId) {
  if (!container) return std::nullopt;
  const state::AsyncValue<CustomListsRef> lists = container->read(customListsStateProvider);
  const std::optional<CustomListsRef>& value = lists.valueOrNull();
  if (!value || !*value) return std::nullopt;
  for (const CustomList& list : **value) {
    if (list.id == listId) return list.readOnly ? std::nullopt : std::optional<CustomList>(list);
  }
  return std::nullopt;
}

}  // namespace

// icon_ is read from the member list_, because the parameter of nearly the same name has been
// moved from by then. This relies on list_ being declared before icon_.
ListFormModel::ListFormModel(ListScreenServices services, std::optional<CustomList> list,
                             QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      list_(std::move(list)),
      icon_(list_ && !list_->icon.empty() ? list_->icon : "list") {}

ListFormModel::~ListFormModel() { *alive_ = false; }

QString ListFormModel::title() const {
  return editing() ? listsText().editList() : listsText().createList();
}

QString ListFormModel::submitLabel() const {
  return editing() ? listsText().save() : listsText().create();
}

QString ListFormModel::initialName() const {
  return list_ ? QString::fromStdString(list_->name) : QString();
}

QString ListFormModel::initialDescription() const {
  return list_ ? QString::fromStdString(list_->description) : QString();
}

QVariantList ListFormModel::icons() const {
  QVariantList out;
  for (const ListIcon& icon : listIcons()) {
    out.push_back(QVariantMap{
        {"key", QString::fromUtf8(icon.key.data(), static_cast<qsizetype>(icon.key.size()))},
        {"glyph", lucide::glyph(icon.glyph)}});
  }
  return out;
}

// Refused during a write, so the icon on screen stays the one that was sent.
void ListFormModel::chooseIcon(const QString& key) {
  if (saving_ || key.toStdString() == icon_) return;
  icon_ = key.toStdString();
  emit changed();
}

void ListFormModel::submit(const QString& nameText, const QString& descriptionText) {
  if (saving_) return;
  // " Films " is sent as "Films", while a name of blanks alone becomes empty and stops here with
  // saving_ still false.
  const std::string name = nameText.trimmed().toStdString();
  if (name.empty()) {
    error_ = listsText().nameRequired();
    emit changed();
    return;
  }
  const std::string description = descriptionText.trimmed().toStdString();
  saving_ = true;
  error_.clear();
  emit changed();
  state::ProviderContainer* container = services_.container();
  if (!container) return;
  auto actions = container->read(customListActionsProvider);
  QPointer<ListFormModel> self(this);
  auto alive = alive_;
  // The lambda captures nothing and takes its data as parameters by value. Parameters are copied
  // into the coroutine's frame, whereas captures would be lost with the lambda object when submit
  // returns.
  auto write = [](std::shared_ptr<CustomListActions> actions, std::optional<CustomList> list,
                  std::string name, std::string description, std::string icon,
                  QPointer<ListFormModel> self, std::shared_ptr<bool> alive) -> QCoro::Task<void> {
    std::exception_ptr failure;
    try {
      if (list) {
        // An emptied description is sent as "", so that it is cleared.
        auto updating = actions->update(list->id, name, description, icon);
        co_await std::move(updating);
      } else {
        // On create an empty description is left out altogether, unlike in the edit branch.
        std::optional<std::string> given;
        if (!description.empty()) given = description;
        auto creating = actions->create(name, given, icon);
        co_await std::move(creating);
      }
    } catch (...) {
      failure = std::current_exception();
    }
    // This must come before any use of self: the form may have been destroyed, or dismissed while
    // still existing, during the await.
    if (!self || !*alive) co_return;
    if (!failure) {
      // saving_ stays true after a success, so a second submit is refused while the dialog closes.
      emit self->closeRequested();
      co_return;
    }
    self->saving_ = false;
    self->error_ = humanizeError(failure, listsText());
    emit self->changed();
  };
  detach(write(std::move(actions), list_, name, description, icon_, self, alive), "list form");
}

ListActionsModel::ListActionsModel(ListScreenServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

ListActionsModel::~ListActionsModel() { *alive_ = false; }

QString ListActionsModel::menuTitle() const {
  return target_ ? QString::fromStdString(target_->name) : QString();
}

QString ListActionsModel::deleteText() const { return listsText().deleteListConfirm(menuTitle()); }

QString ListActionsModel::editGlyph() { return lucide::glyph(0xE1F9); }
QString ListActionsModel::deleteGlyph() { return lucide::glyph(0xE18E); }

bool ListActionsModel::canManage(const std::string& listId) const {
  return managedList(services_.container(), listId).has_value();
}

// A refused open leaves the earlier target in place. On success the target is set and announced
// before the menu is asked for, so the menu's title already belongs to the new list.
bool ListActionsModel::open(const QString& listId) {
  std::optional<CustomList> list = managedList(services_.container(), listId.toStdString());
  if (!list) return false;
  target_ = std::move(list);
  emit targetChanged();
  emit menuRequested();
  return true;
}

void ListActionsModel::chooseEdit() {
  if (!target_ || !canManage(target_->id)) return;
  // The form gets the list as the cell holds it now, not the copy taken when the menu opened, so
  // it starts from current values.
  showForm(managedList(services_.container(), target_->id));
}

void ListActionsModel::chooseDelete() {
  if (!target_ || !canManage(target_->id)) return;
  emit deleteRequested();
}

// Ignored while a delete runs; the coroutine in confirmDelete then closes the confirmation with
// the real outcome.
void ListActionsModel::cancelDelete() {
  if (deleting_) return;
  emit deleteClosed(false);
}

void ListActionsModel::confirmDelete() {
  if (deleting_ || !target_) return;
  // The list may have gone or become read-only while the confirmation was open. Passing this test
  // also proves that the container used below is not null.
  if (!canManage(target_->id)) {
    emit deleteClosed(false);
    return;
  }
  deleting_ = true;
  emit deletingChanged();
  auto actions = services_.container()->read(customListActionsProvider);
  // The id travels as the coroutine's own copy, so the deleted signal names the list that was
  // removed even if open has set another target meanwhile.
  auto run = [](std::shared_ptr<CustomListActions> actions, std::string listId,
                QPointer<ListActionsModel> self, std::shared_ptr<bool> alive) -> QCoro::Task<void> {
    std::exception_ptr failure;
    try {
      auto deleting = actions->deleteList(listId);
      co_await std::move(deleting);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!self || !*alive) co_return;
    self->deleting_ = false;
    emit self->deletingChanged();
    emit self->deleteClosed(!failure);
    if (failure) {
      self->services_.message(
          listsText().failedToDeleteWithError(humanizeError(failure, listsText())));
    } else {
      emit self->deleted(QString::fromStdString(listId));
    }
  };
  detach(run(std::move(actions), target_->id, QPointer<ListActionsModel>(this), alive_),
         "list delete");
}

void ListActionsModel::create() { showForm(std::nullopt); }

// The old form is told it is dismissed first, so a write it still has running cannot report to a
// replaced dialog. formRequested comes last, when form() already returns the new model.
void ListActionsModel::showForm(std::optional<CustomList> list) {
  if (form_) form_->dismissed();
  form_ = std::make_unique<ListFormModel>(services_, std::move(list));
  emit formChanged();
  emit formRequested();
}

}  // namespace ombrix

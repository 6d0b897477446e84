/*
 * Shows toasts, times them and takes them away. Showing one draws a fresh id, schedules a timer on
 * the clock and appends both to the list model that views read. The timer, a dismissal and the
 * action button all take the entry out of the model by that id and hand its timer to retire.
 */
#include "app/kit/toaster.h"

namespace ombrix {

namespace {

// Returns a reference to the one shared pointer, so the constructor and destructor can assign
// through it.
Toaster*& mountedToaster() {
  static Toaster* toaster = nullptr;
  return toaster;
}

}  // namespace

void ToastHandle::dismiss() const {
  if (toaster) toaster->dismiss(id);
}

int ToastListModel::rowCount(const QModelIndex& parent) const {
  // A flat list: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : count();
}

QVariant ToastListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  const Entry& e = entries_[static_cast<size_t>(index.row())];
  switch (role) {
    case ToastIdRole:
      return e.id;
    case TitleRole:
      return e.title;
    case IconRole:
      return e.icon;
    case ActionLabelRole:
      return e.action ? e.action->label : QString();
    default:
      return {};
  }
}

QHash<int, QByteArray> ToastListModel::roleNames() const {
  return {{ToastIdRole, "toastId"},
          {TitleRole, "title"},
          {IconRole, "icon"},
          {ActionLabelRole, "actionLabel"}};
}

const ToastListModel::Entry* ToastListModel::find(int id) const {
  for (const Entry& e : entries_) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

void ToastListModel::append(Entry entry) {
  const int row = count();
  // Views must hear of the row before the vector changes, and countChanged follows once both
  // agree.
  beginInsertRows({}, row, row);
  entries_.push_back(std::move(entry));
  endInsertRows();
  emit countChanged();
}

std::optional<ToastListModel::Entry> ToastListModel::take(int id) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].id != id) continue;
    beginRemoveRows({}, static_cast<int>(i), static_cast<int>(i));
    // Moved out before the erase, so the timer lives on with the caller instead of ending here.
    Entry e = std::move(entries_[i]);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    endRemoveRows();
    emit countChanged();
    return e;
  }
  return std::nullopt;
}

Toaster::Toaster(QQuickItem* parent) : Toaster(Clock::system(), parent) {}

Toaster::Toaster(Clock& clock, QQuickItem* parent) : QQuickItem(parent), clock_(clock) {
  mountedToaster() = this;
}

Toaster::~Toaster() {
  // A later toaster may have taken over: with A then B placed, destroying A leaves B mounted.
  // Destroying B leaves none, even if A still exists.
  if (mountedToaster() == this) mountedToaster() = nullptr;
}

Toaster* Toaster::mounted() { return mountedToaster(); }

ToastHandle Toaster::show(const SnackBar& bar, const QString& icon) {
  const int id = nextId_++;
  // The callback holds the id, not the row, because rows shift as older toasts leave.
  auto timer = clock_.schedule(bar.duration, [this, id] { dismiss(id); });
  toasts_.append({id, bar.content, icon, bar.action, std::move(timer)});
  return ToastHandle{this, id};
}

void Toaster::dismiss(int toastId) { retire(toasts_.take(toastId)); }

void Toaster::pressAction(int toastId) {
  std::optional<ToastListModel::Entry> toast = toasts_.take(toastId);
  // Copied out because the entry is given away on the next line, while the action must still run
  // after it.
  const std::optional<SnackBarAction> action = toast ? toast->action : std::nullopt;
  retire(std::move(toast));
  // Runs last, with the toast already out of the model, so the action may show another one. Both
  // the action and its callback may be absent.
  if (action && action->onPressed) action->onPressed();
}

void Toaster::retire(std::optional<ToastListModel::Entry> entry) {
  // A toast may leave from inside its own timer's callback: its timer is
  // kept until the next toast leaves.
  retired_.clear();
  if (entry) retired_.push_back(std::move(entry->timer));
}

}  // namespace ombrix

/*
 * Lets the user install, switch, remove, configure and reorder add-ons, and keeps the visible rows
 * in step with the provider cell that holds the list. Cell updates and finished actions meet in
 * show(), which reads the cell, merges it with the user's own arrangement in ensureOrdered() and
 * fills rows_. Actions run as detached coroutines that may outlive the model, so each keeps a copy
 * of alive_ and checks it after waiting, before it touches a member. A move is shown at once and
 * saved afterwards by a single loop, while a successful install, switch or removal drops the local
 * arrangement in favour of the cell's list.
 */
#include "app/stremio/stremio_addons_screen_model.h"

#include <algorithm>

#include <QPointer>
#include <QStringList>

#include "app/kit/app_context.h"
#include "base/async/async.h"
#include "core/api/api_error.h"
#include "core/stremio/stremio_catalog_items.h"
#include "providers/stremio_addon_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/clipboard.h"
#include "runtime/platform/url_launcher.h"
#include "runtime/router/router_model.h"

namespace ombrix {

namespace {

QString joinedTypes(const std::vector<std::string>& types) {
  QStringList out;
  for (const auto& t : types) out << QString::fromStdString(t);
  return out.join(QStringLiteral(", "));
}

// Keeps the order of the entries, which is the very information that reorder() is sent.
std::vector<std::string> installationIdsOf(const std::vector<StremioAddonEntry>& entries) {
  std::vector<std::string> ids;
  ids.reserve(entries.size());
  for (const auto& e : entries) ids.push_back(e.id);
  return ids;
}

}  // namespace

// The container is overwritten in any case; the other services are filled in only when unset, so a
// caller can supply its own beforehand.
void completeStremioAddonsScreenServices(StremioAddonsScreenServices& services,
                                         AppContext& content) {
  services.container = &content.container();
  if (!services.notify) {
    services.notify = [](const QString& message, std::optional<SnackBarAction> action) {
      SnackBar bar;
      bar.content = message;
      bar.action = std::move(action);
      ToastMessenger::showToast(&SnackBarHost::instance(), bar);
    };
  }
  if (!services.clipboard) services.clipboard = &Clipboard::system();
  if (!services.openUrl) {
    services.openUrl = [](const QUrl& url) { UrlLauncher().openUrl(url); };
  }
  if (!services.leave) {
    QPointer<RouterModel> model = content.router();
    services.leave = [model] {
      if (!model) return;
      if (!model->pop()) model->go(QStringLiteral("/home"));
    };
  }
}

// A flat list: rows have no children, so a valid parent yields 0.
int StremioAddonRowsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

// Position counts from 1, and the two move flags depend on the row's place in the list. Of three
// rows, the first has position 1 and cannot move up, the last has position 3 and cannot move down.
QVariant StremioAddonRowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  const StremioAddonEntry& e = entries_[static_cast<size_t>(index.row())];
  switch (role) {
    case installationId:
      return QString::fromStdString(e.id);
    case name:
      return QString::fromStdString(e.name);
    case types:
      return joinedTypes(e.manifest.types);
    case enabled:
      return e.isEnabled;
    case position:
      return index.row() + 1;
    case canMoveUp:
      return index.row() > 0;
    case canMoveDown:
      return index.row() + 1 < count();
    default:
      return {};
  }
}

QHash<int, QByteArray> StremioAddonRowsModel::roleNames() const {
  return {
      {installationId, "installationId"}, {name, "addonName"},       {types, "addonTypes"},
      {enabled, "addonEnabled"},          {position, "rowPosition"}, {canMoveUp, "rowCanMoveUp"},
      {canMoveDown, "rowCanMoveDown"}};
}

// An equal list returns early, which spares the views a reset. The sizes are compared before the
// move, because afterwards entries_ already holds the new list; countChanged() follows the
// finished reset, so listeners read the new count.
void StremioAddonRowsModel::setEntries(std::vector<StremioAddonEntry> entries) {
  if (entries == entries_) return;
  const bool sameCount = entries.size() == entries_.size();
  beginResetModel();
  entries_ = std::move(entries);
  endResetModel();
  if (!sameCount) emit countChanged();
}

StremioAddonsScreenModel::StremioAddonsScreenModel(QObject* parent) : ContentModel(parent) {}

StremioAddonsScreenModel::StremioAddonsScreenModel(StremioAddonsScreenServices services,
                                                   QObject* parent)
    : ContentModel(parent), services_(std::move(services)) {}

// Coroutines and toast actions share ownership of the flag, so they can still read it after the
// model is gone. The subscription is released as well, because its callback captures `this`.
StremioAddonsScreenModel::~StremioAddonsScreenModel() {
  *alive_ = false;
  subscription_ = {};
}

void StremioAddonsScreenModel::componentComplete() {
  if (content()) completeStremioAddonsScreenServices(services_, *content());
  start();
}

void StremioAddonsScreenModel::start() {
  if (!services_.container) return;
  // The callback ignores the value it is given: show() reads the cell itself, so the actions can
  // call it too when they finish.
  subscription_ = services_.container->listen(
      stremioAllAddonsProvider,
      [this](const state::AsyncValue<std::vector<StremioAddonEntry>>&) { show(); }, true);
}

// Without an override this dereferences the container, so callers need one. install() checks for
// it, and the row actions work on rows that show() has filled from it.
StremioAddonActions& StremioAddonsScreenModel::actions() {
  if (services_.actions) return services_.actions();
  return *services_.container->read(stremioAddonActionsProvider);
}

void StremioAddonsScreenModel::show() {
  const auto value = services_.container->read(stremioAllAddonsProvider);
  // A list without an error counts as ready even while it reloads, so the rows stay visible. An
  // error that is not loading means failed, even if an older list is present. The one case left
  // over, a reload after an error with an older list still there, keeps the former state.
  if (const auto& list = value.valueOrNull(); list && !value.hasError()) {
    ensureOrdered(*list);
    rows_.setEntries(localOrder_ ? *localOrder_ : *list);
    state_ = ListState::ready;
  } else if (value.hasError() && !value.isLoading()) {
    state_ = ListState::failed;
  } else if (!value.valueOrNull()) {
    state_ = ListState::loading;
  }
  emit changed();
}

void StremioAddonsScreenModel::ensureOrdered(const std::vector<StremioAddonEntry>& list) {
  // The same list as last time leaves the arrangement alone, so a finished move stays visible
  // until the cell delivers a different list or the local order is dropped.
  if (localOrder_ && lastSeen_ && *lastSeen_ == list) return;
  lastSeen_ = list;
  if (!localOrder_ || (!saving_ && !pendingOrder_)) {
    localOrder_ = list;
    return;
  }
  // A save is under way: keep the user's arrangement, with the list's fresh
  // entries, then the add-ons new to it.
  std::vector<StremioAddonEntry> next;
  // With C, A, B arranged locally and A, C, D in the list, the result is C, A, D: C and A keep the
  // user's order, B is no longer installed and falls out, and D is added at the end.
  for (const StremioAddonEntry& mine : *localOrder_) {
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const StremioAddonEntry& e) { return e.id == mine.id; });
    if (it != list.end()) next.push_back(*it);
  }
  for (const StremioAddonEntry& e : list) {
    const bool known = std::any_of(localOrder_->begin(), localOrder_->end(),
                                   [&](const StremioAddonEntry& mine) { return mine.id == e.id; });
    if (!known) next.push_back(e);
  }
  localOrder_ = std::move(next);
}

// Makes the next ensureOrdered() take the cell's list as it is, even while a save is under way.
void StremioAddonsScreenModel::dropLocalOrder() {
  localOrder_.reset();
  lastSeen_.reset();
}

// changed() is emitted as well because canInstall() depends on the text.
void StremioAddonsScreenModel::setUrl(const QString& url) {
  if (url == url_) return;
  url_ = url;
  emit urlChanged();
  emit changed();
}

bool StremioAddonsScreenModel::canInstall() const {
  return !installing_ && !url_.trimmed().isEmpty();
}

void StremioAddonsScreenModel::install() {
  const std::string text = url_.trimmed().toStdString();
  if (text.empty() || installing_ || !services_.container) return;
  // Set before the coroutine starts, so a second call returns early; runInstall() clears it at the
  // end.
  installing_ = true;
  emit changed();
  detach(runInstall(text), "[stremio-addons] install");
}

// The address is taken by value, so the coroutine owns it while it waits. An exception is stored
// instead of handled in the catch block, so that both outcomes pass the same check of `alive`
// first.
QCoro::Task<void> StremioAddonsScreenModel::runInstall(std::string url) {
  const std::shared_ptr<bool> alive = alive_;
  std::exception_ptr failure;
  try {
    auto installing = actions().install(url);
    co_await std::move(installing);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!*alive) co_return;
  const AppLocalizations& l = AppLocalizations::instance();
  if (!failure) {
    // The user may have typed another address meanwhile; the field is cleared only if it still
    // holds the one just installed. After a failure the text stays.
    if (url_.trimmed().toStdString() == url) setUrl(QString());
    dropLocalOrder();
    if (services_.notify) services_.notify(l.stremioAddonInstalled(), std::nullopt);
  } else if (services_.notify) {
    services_.notify(l.stremioAddonInstallError(humanizeError(failure, l)), std::nullopt);
  }
  installing_ = false;
  show();
}

void StremioAddonsScreenModel::toggle(int row, bool enabled) {
  if (row < 0 || row >= rows_.count()) return;
  // The row is turned into an id before the request starts, since rows may move or vanish while it
  // runs.
  detach(runToggle(rows_.entries()[static_cast<size_t>(row)].id, enabled),
         "[stremio-addons] switch");
}

QCoro::Task<void> StremioAddonsScreenModel::runToggle(std::string id, bool enabled) {
  const std::shared_ptr<bool> alive = alive_;
  bool ok = true;
  try {
    auto switching = actions().setEnabled(id, enabled);
    co_await std::move(switching);
  } catch (...) {
    // The switch keeps showing the stored value.
    ok = false;
  }
  if (!*alive) co_return;
  // After a failure the local arrangement is kept, as the stored list did not change through this
  // call.
  if (ok) dropLocalOrder();
  show();
}

QString StremioAddonsScreenModel::removeConfirmText(int row) const {
  if (row < 0 || row >= rows_.count()) return {};
  return AppLocalizations::instance().stremioRemoveAddonConfirm(
      QString::fromStdString(rows_.entries()[static_cast<size_t>(row)].name));
}

void StremioAddonsScreenModel::uninstall(int row) {
  if (row < 0 || row >= rows_.count()) return;
  detach(runUninstall(rows_.entries()[static_cast<size_t>(row)].id), "[stremio-addons] remove");
}

QCoro::Task<void> StremioAddonsScreenModel::runUninstall(std::string id) {
  const std::shared_ptr<bool> alive = alive_;
  bool ok = true;
  try {
    auto removing = actions().uninstall(id);
    co_await std::move(removing);
  } catch (...) {
    ok = false;
  }
  // If the model was destroyed during the wait, the removal has run its course, but no toast is
  // shown and no member is touched.
  if (!*alive) co_return;
  const AppLocalizations& l = AppLocalizations::instance();
  if (ok) dropLocalOrder();
  if (services_.notify)
    services_.notify(ok ? l.stremioAddonRemoved() : l.stremioAddonRemoveError(), std::nullopt);
  show();
}

void StremioAddonsScreenModel::configure(int row) {
  if (row < 0 || row >= rows_.count()) return;
  const std::string address =
      stremioConfigureUrl(rows_.entries()[static_cast<size_t>(row)].transportUrl);
  // No configuration address means nothing to copy or open, so the call ends without a toast.
  if (address.empty()) return;
  if (services_.clipboard) services_.clipboard->setText(QString::fromStdString(address));
  if (!services_.notify) return;
  const AppLocalizations& l = AppLocalizations::instance();
  // The toast can outlast the screen, so its action checks the flag before using `this` and
  // carries its own copy of the address.
  const std::shared_ptr<bool> alive = alive_;
  services_.notify(l.stremioConfigureCopied(), SnackBarAction{l.open(), [this, alive, address] {
                                                                if (*alive) openConfigure(address);
                                                              }});
}

// A page that opens ends the call. An address that is not a web page, a missing opener or a
// UrlLaunchError leads to the toast at the end, this time without an action; other exceptions are
// passed on.
void StremioAddonsScreenModel::openConfigure(const std::string& address) {
  // Only web pages are handed to the desktop; anything else stays copied.
  const bool web = StremioAddonClient::isWebUrl(address);
  try {
    if (web && services_.openUrl) {
      services_.openUrl(QUrl(QString::fromStdString(address)));
      return;
    }
  } catch (const UrlLaunchError&) {
    // Shown again below.
  }
  if (services_.notify)
    services_.notify(AppLocalizations::instance().stremioConfigureCopied(), std::nullopt);
}

// `to` is the index in the finished list, because the entry is erased before it is inserted. In A,
// B, C, D, moving 0 to 2 gives B, C, A, D, and moving 3 to 1 gives A, D, B, C. The rows change
// before the save starts, so the user does not wait for the request.
void StremioAddonsScreenModel::move(int from, int to) {
  if (!localOrder_) return;
  const int n = static_cast<int>(localOrder_->size());
  if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
  StremioAddonEntry moved = (*localOrder_)[static_cast<size_t>(from)];
  localOrder_->erase(localOrder_->begin() + from);
  localOrder_->insert(localOrder_->begin() + to, std::move(moved));
  rows_.setEntries(*localOrder_);
  emit changed();
  saveOrder();
}

void StremioAddonsScreenModel::saveOrder() {
  if (!localOrder_) return;
  // Holds just the newest order: if three moves happen during one request, each overwrites the one
  // before, and the running loop then sends the last.
  pendingOrder_ = installationIdsOf(*localOrder_);
  if (saving_) return;
  saving_ = true;
  detach(runSaveLoop(), "[stremio-addons] reorder");
}

QCoro::Task<void> StremioAddonsScreenModel::runSaveLoop() {
  const std::shared_ptr<bool> alive = alive_;
  while (*alive && pendingOrder_) {
    std::vector<std::string> order = std::move(*pendingOrder_);
    // Reset before waiting: a moved-from optional still counts as set, so the loop would otherwise
    // repeat. It also lets an order that arrives during the request be recognised as new.
    pendingOrder_.reset();
    bool ok = true;
    try {
      auto sending = actions().reorder(std::move(order));
      co_await std::move(sending);
    } catch (...) {
      ok = false;
    }
    if (!*alive) co_return;
    // A failure matters only if no newer order is waiting, since that one replaces the failed
    // order and is sent next. Otherwise the rows go back to the cell's list and the user is told.
    if (!ok && !pendingOrder_) {
      dropLocalOrder();
      show();
      if (services_.notify)
        services_.notify(AppLocalizations::instance().errorGenericRetryHint(), std::nullopt);
    }
  }
  // The coroutine does not suspend between the last look at pendingOrder_ and this line, so with
  // calls on one thread no order from saveOrder() is left unsent.
  if (*alive) saving_ = false;
}

void StremioAddonsScreenModel::leave() {
  if (services_.leave) services_.leave();
}

}  // namespace ombrix

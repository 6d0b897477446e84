#include "app/sources/sources_page_model.h"

#include <algorithm>

#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include "app/kit/app_context.h"
#include "app/kit/snack_bar_host.h"
#include "app/routes/app_router.h"
#include "app/sources/source_card_rules.h"
#include "app/sources/source_refresh_schedule_rules.h"
#include "base/async/async.h"
#include "base/async/shared_completion.h"
#include "base/errors/errors.h"
#include "core/api/api_error.h"
#include "core/api/cache_service.h"
#include "core/api/profile_sync_tracker.h"
#include "core/sources/source_share_access.h"
#include "core/sync/sync_error_presentation.h"
#include "core/sync/sync_error_texts.h"
#include "data/local/local_data_wipe_service.h"
#include "providers/api_cells.h"
#include "providers/boot_sync_cells.h"
#include "providers/catalogue_sync_cells.h"
#include "providers/first_setup_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/refresh_groups.h"
#include "providers/source_actions_cells.h"
#include "providers/source_cells.h"
#include "providers/source_priority_cells.h"
#include "providers/source_status_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/l10n/date_skeleton_format.h"
#include "runtime/l10n/source_content_count_format.h"

namespace ombrix {

namespace {

constexpr const char* kFirstSourcePrefix = "edit-first-source:";

QString encodedId(const std::string& id) {
  return QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(id)));
}

std::string sourceRoute(const std::string& id, const char* leaf) {
  return "/settings/sources/" + encodedId(id).toStdString() + "/" + leaf;
}

QVariantMap row(const QString& label, const QString& value,
                SourceCardList::Tone tone = SourceCardList::Tone::Plain) {
  return {{"label", label}, {"value", value}, {"tone", static_cast<int>(tone)}};
}

QVariantList accountRows(const AppLocalizations& l10n, const XtreamAccountInfo& info,
                         DateTime now) {
  QVariantList rows;
  const QString status = QString::fromStdString(info.status).toLower();
  QString label = l10n.providerStatusUnknown();
  if (status == QLatin1String("active")) label = l10n.providerStatusActive();
  if (status == QLatin1String("expired")) label = l10n.providerStatusExpired();
  if (status == QLatin1String("disabled")) label = l10n.providerStatusDisabled();
  if (status == QLatin1String("banned")) label = l10n.providerStatusBanned();
  using Tone = SourceCardList::Tone;
  rows.push_back(row(l10n.providerStatus(), label, info.isActive() ? Tone::Success : Tone::Error));
  if (info.expiry) {
    rows.push_back(row(l10n.providerExpirationDate(), formatAccountDate(*info.expiry),
                       *info.expiry < now ? Tone::Error : Tone::Plain));
  }
  if (info.maxConnections > 0) {
    rows.push_back(row(l10n.providerMaxConnections(), QString::number(info.maxConnections)));
  }
  if (info.isTrial)
    rows.push_back(row(l10n.providerIsTrial(), l10n.providerTrialYes(), Tone::Warning));
  if (info.createdAt)
    rows.push_back(row(l10n.providerCreatedAt(), formatAccountDate(*info.createdAt)));
  return rows;
}

// The failure behind a terminal progress value that carries an error text.
std::exception_ptr failureOf(const SyncProgress& value) {
  if (value.error) return value.error;
  return std::make_exception_ptr(std::runtime_error(value.message.value_or("")));
}

QCoro::Task<void> reloadSourceLists(state::ProviderContainer* container) {
  co_await CacheService::clear();
  container->invalidate(sourcesProvider);
  container->invalidate(userSourcesProvider);
}

// One sync of a source followed into the progress map: every value goes
// under its id; it ends with the first value that carries a result or an
// error text, with a failure of the stream, or when the stream closes.
struct FollowedSync {
  std::shared_ptr<SharedCompletion> finished = std::make_shared<SharedCompletion>();
  std::optional<SyncProgress> last;
  std::exception_ptr failure;
  state::StreamSubscription subscription;
};

// Starts following `source`'s sync; `beforeValue` runs first for each value
// and stops the following (without storing it) by answering false.
std::shared_ptr<FollowedSync> followSync(
    SourceActions& actions, const Source& source, ActiveSyncProgressNotifier* progress,
    const std::function<bool(const SyncProgress&)>& beforeValue) {
  auto followed = std::make_shared<FollowedSync>();
  std::weak_ptr<FollowedSync> weak = followed;
  const std::string id = source.id;
  followed->subscription = actions.syncWithProgress(id, source)
                               .listen(state::StreamObserver<SyncProgress>{
                                   [weak, id, progress, beforeValue](const SyncProgress& value) {
                                     const auto f = weak.lock();
                                     if (!f || f->finished->isDone()) return;
                                     if (beforeValue && !beforeValue(value)) {
                                       f->finished->complete();
                                       return;
                                     }
                                     progress->pushProgress(id, value);
                                     f->last = value;
                                     if (value.message) {
                                       f->failure = failureOf(value);
                                       f->finished->complete();
                                     } else if (value.result) {
                                       f->finished->complete();
                                     }
                                   },
                                   [weak](std::exception_ptr error) {
                                     if (const auto f = weak.lock()) {
                                       f->failure = std::move(error);
                                       f->finished->complete();
                                     }
                                   },
                                   [weak] {
                                     if (const auto f = weak.lock()) f->finished->complete();
                                   }});
  return followed;
}

}  // namespace

int SourceCardList::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(cards_.size());
}

QVariant SourceCardList::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= cards_.size()) return {};
  if (role == Qt::UserRole) return cards_[index.row()].toMap().value("id");
  if (role == Qt::UserRole + 1) return cards_[index.row()];
  if (role == Qt::UserRole + 2) return cards_[index.row()].toMap().value("actions");
  return {};
}

QHash<int, QByteArray> SourceCardList::roleNames() const {
  return {{Qt::UserRole, "sourceId"}, {Qt::UserRole + 1, "card"}, {Qt::UserRole + 2, "actions"}};
}

void SourceCardList::update(QVariantList cards) {
  bool sameIds = cards.size() == cards_.size();
  for (qsizetype i = 0; sameIds && i < cards.size(); ++i) {
    sameIds = cards[i].toMap().value("id") == cards_[i].toMap().value("id");
  }
  if (!sameIds) {
    beginResetModel();
    cards_ = std::move(cards);
    endResetModel();
    emit countChanged();
    return;
  }
  for (qsizetype i = 0; i < cards.size(); ++i) {
    if (cards[i] == cards_[i]) continue;
    // The menu's items change only with the actions, so that an open menu
    // stays as it is while its card's progress moves.
    const bool actionsChanged =
        cards[i].toMap().value("actions") != cards_[i].toMap().value("actions");
    cards_[i] = cards[i];
    QList<int> roles{Qt::UserRole + 1};
    if (actionsChanged) roles.push_back(Qt::UserRole + 2);
    emit dataChanged(index(int(i)), index(int(i)), roles);
  }
}

SourcesPageModel::SourcesPageModel(QObject* parent) : ContentModel(parent) {}

SourcesPageModel::SourcesPageModel(SourcesPageServices services, QObject* parent)
    : ContentModel(parent), services_(std::move(services)) {}

SourcesPageModel::~SourcesPageModel() {
  *alive_ = false;
  if (dialog_) dialog_->done->complete();
  if (choiceDone_) choiceDone_->complete();
  if (editor_) editor_->dismiss();
}

void SourcesPageModel::setSourceAction(const QString& action) {
  if (sourceAction_ == action) return;
  sourceAction_ = action;
  emit contentChanged();
  maybeRunSourceAction();
}

void SourcesPageModel::componentComplete() {
  if (!content()) return;
  state::ProviderContainer* container = &content()->container();
  Router* router = &content()->appRouter().router();
  services_.container = container;
  services_.showSnackBar = [](const QString& message, Millis duration) {
    showSnackBar(message, {.duration = duration});
  };
  services_.showToast = [](const QString& message) {
    showSnackBar(message, {.duration = Millis(4000), .hideCurrent = true});
  };
  services_.push = [router](const std::string& location) { router->push(location); };
  services_.go = [router](const std::string& location) { router->go(location); };
  services_.canPop = [router] { return router->canPop(); };
  services_.pop = [router] { router->pop(); };
  services_.languageCode = AppLocalizations::instance().languageCode();
  start();
}

void SourcesPageModel::start() {
  state::ProviderContainer* container = services_.container;
  if (!container || started_) return;
  started_ = true;
  if (!services_.pendingFirstImport) {
    services_.pendingFirstImport = [container] {
      return container->read(firstSetupImportProvider);
    };
  }
  if (!services_.retryFirstImport) {
    services_.retryFirstImport = [container](std::string profileId, std::string sourceId) {
      return container->read(bootSyncStateProvider.notifier())
          .retryFirstImport(std::move(profileId), std::move(sourceId));
    };
  }
  subscriptions_.push_back(
      container->listen(sourcesStateProvider, [this](const auto&...) { onSources(); }));
  subscriptions_.push_back(container->listen(
      activeSyncProgressProvider, [this](const std::map<std::string, SyncProgress>& map) {
        progress_ = map;
        emit changed();
      }));
  progress_ = container->read(activeSyncProgressProvider);
  // The cards follow the profile's source priorities.
  subscriptions_.push_back(
      container->listen(sourcePriorityMapProvider, [this](const auto&...) { emit changed(); }));
  // Keeps the server-side progress polled while the page is shown.
  subscriptions_.push_back(container->listen(sourcesPollingProvider, [](const auto&...) {}));
  connect(this, &SourcesPageModel::changed, this, &SourcesPageModel::refreshCards);
  onSources();
}

void SourcesPageModel::refreshCards() {
  cardList_->update(view() == View::List ? cards() : QVariantList());
}

void SourcesPageModel::onSources() {
  const auto state = services_.container->read(sourcesStateProvider);
  errorText_.clear();
  if (const auto& list = state.valueOrNull()) {
    sources_ = *list;
    loaded_ = true;
  } else if (state.hasError()) {
    loaded_ = false;
    sources_.clear();
    errorText_ = AppLocalizations::instance().failedToLoadError(
        humanizeError(state.error(), AppLocalizations::instance()));
  } else {
    loaded_ = false;
  }
  for (const Source& source : sources_) watchCard(source.id);
  for (auto it = cardSubscriptions_.begin(); it != cardSubscriptions_.end();) {
    it = shows(it->first) ? std::next(it) : cardSubscriptions_.erase(it);
  }
  if (loaded_ && !infoSheetId_.empty() && !shows(infoSheetId_)) closeInfoSheet();
  emit changed();
  maybeRunSourceAction();
}

void SourcesPageModel::watchCard(const std::string& sourceId) {
  if (cardSubscriptions_.count(sourceId)) return;
  state::ProviderContainer* container = services_.container;
  auto& subs = cardSubscriptions_[sourceId];
  const auto refresh = [this](const auto&...) { emit changed(); };
  subs.push_back(container->listen(localSourceStatsProvider(sourceId), refresh));
  subs.push_back(container->listen(deviceLastSyncedProvider(sourceId), refresh));
}

void SourcesPageModel::maybeRunSourceAction() {
  if (sourceActionHandled_ || sourceAction_.isEmpty() || !loaded_) return;
  sourceActionHandled_ = true;
  const std::string action = sourceAction_.toStdString();
  std::weak_ptr<bool> alive = alive_;
  QTimer::singleShot(0, this, [this, action, alive] {
    if (!alive.expired()) detach(chooseAction(action), "sources page action");
  });
}

SourcesPageModel::View SourcesPageModel::view() const {
  if (!errorText_.isEmpty()) return View::Error;
  if (!loaded_) return View::Loading;
  return sources_.empty() ? View::Empty : View::List;
}

QString SourcesPageModel::syncAllProgress() const {
  return QStringLiteral("%1/%2").arg(syncAllIndex_).arg(syncAllTotal_);
}

bool SourcesPageModel::shows(const std::string& sourceId) const {
  return sourceById(sourceId).has_value();
}

std::optional<Source> SourcesPageModel::sourceById(const std::string& sourceId) const {
  for (const Source& source : sources_) {
    if (source.id == sourceId) return source;
  }
  return std::nullopt;
}

void SourcesPageModel::snack(const QString& text, Millis duration) const {
  if (services_.showSnackBar) services_.showSnackBar(text, duration);
}

QVariantList SourcesPageModel::cards() const {
  QVariantList out;
  const auto& ranking = services_.container->read(sourcePriorityMapProvider);
  const SourcePriorityMap unranked;
  const SourcePriorityMap* priorities = ranking.valueOrNull() ? &*ranking.valueOrNull() : &unranked;
  for (const Source& source : sourcesInPageOrder(sources_, *priorities)) {
    out.push_back(cardOf(source));
  }
  return out;
}

QVariantMap SourcesPageModel::cardOf(const Source& s) const {
  const AppLocalizations& l10n = AppLocalizations::instance();
  state::ProviderContainer* container = services_.container;
  QVariantMap card;
  card["id"] = QString::fromStdString(s.id);
  card["name"] = QString::fromStdString(s.name);
  card["active"] = s.isActive;
  card["readOnly"] = s.isReadOnly;
  card["shared"] = s.share.has_value();
  card["shareUntil"] =
      s.share ? l10n.sourceShareUntil(
                    formatDateSkeleton(l10n.catalogue(), s.share->expiresAt.toLocal(), "yMd") +
                    " " + formatDateSkeleton(l10n.catalogue(), s.share->expiresAt.toLocal(), "jm"))
              : QString();
  QString type = s.isXtream() ? QStringLiteral("XTREAM") : QStringLiteral("M3U");
  if (!s.isActive) type += QStringLiteral(" • ") + l10n.inactive();
  card["typeLine"] = type;

  const auto found = progress_.find(s.id);
  const bool syncing = found != progress_.end() && !found->second.isTerminal();
  card["syncing"] = syncing;
  if (syncing) {
    const SyncProgress& p = found->second;
    card["phaseLabel"] = QString::fromStdString(p.phaseLabel());
    card["progressDeterminate"] = p.total >= 1;
    card["progressValue"] =
        p.total >= 1 ? std::clamp(double(p.current) / double(p.total), 0.0, 1.0) : 0.0;
    card["countsText"] =
        p.total > 0 ? QStringLiteral("%1 / %2").arg(p.current).arg(p.total) : QString();
  }
  std::optional<DateTime> synced;
  if (container) {
    const auto device = container->read(deviceLastSyncedProvider(s.id));
    if (device.valueOrNull() && *device.valueOrNull()) synced = **device.valueOrNull();
  }
  if (!synced) synced = s.lastSyncedAt;
  card["syncedText"] = synced ? l10n.lastSynced(formatSourceSyncDate(*synced)) : l10n.neverSynced();
  const bool expanded = expanded_.count(s.id) > 0;
  card["expanded"] = expanded;
  card["scheduleSummary"] = sourceRefreshScheduleSummary(l10n, s);

  QVariantList countRows;
  bool legend = false;
  if (container) {
    const auto stats = container->read(localSourceStatsProvider(s.id));
    if (const auto& st = stats.valueOrNull()) {
      std::optional<int64_t> providerTotal;
      if (st->providerMovieCount && st->providerSeriesCount && st->providerLiveCount) {
        providerTotal = *st->providerMovieCount + *st->providerSeriesCount + *st->providerLiveCount;
      }
      if (st->totalCount() >= 1 || providerTotal.value_or(0) >= 1) {
        legend = providerTotal.has_value();
        if (legend) {
          const auto value = [&](int64_t local, std::optional<int64_t> provider) {
            return formatSourceContentCount(
                l10n, local, provider ? std::optional<qint64>(*provider) : std::nullopt);
          };
          countRows.push_back(row(l10n.allContent(), value(st->totalCount(), providerTotal)));
          countRows.push_back(row(l10n.movies(), value(st->movieCount, st->providerMovieCount)));
          countRows.push_back(row(l10n.series(), value(st->seriesCount, st->providerSeriesCount)));
          countRows.push_back(row(l10n.liveTV(), value(st->liveCount, st->providerLiveCount)));
        }
      }
    }
  }
  card["countRows"] = countRows;
  card["showLegend"] = legend;
  const bool xtream = sourceShowsXtreamAccount(s);
  card["xtreamAccount"] = xtream;
  card["m3uNote"] = !s.share && !xtream ? l10n.providerInfoM3uNotSupported() : QString();
  using AccountState = SourceCardList::AccountState;
  AccountState accountState = AccountState::Hidden;
  QVariantList account;
  if ((expanded || infoSheetId_ == s.id) && xtream && container) {
    const auto info = container->read(xtreamAccountInfoProvider(s.id));
    if (const auto& value = info.valueOrNull()) {
      accountState = AccountState::Loaded;
      const DateTime now = (services_.clock ? *services_.clock : Clock::system()).now();
      account = accountRows(l10n, *value, now);
    } else if (info.hasError()) {
      accountState = AccountState::Failed;
      card["accountError"] = l10n.providerInfoUnavailable();
    } else {
      accountState = AccountState::Loading;
    }
  }
  card["accountState"] = static_cast<int>(accountState);
  card["accountRows"] = account;

  QVariantList actions;
  for (const SourceCardAction& a : sourceCardActions(l10n, s))
    actions.push_back(QVariant::fromValue(a));
  card["actions"] = actions;
  card["swipeable"] = canSwipeRemoveSource(s);

  const DateTime now = (services_.clock ? *services_.clock : Clock::system()).now();
  const bool serverSyncing = s.contentSyncInProgress && s.hasFreshSyncProgress(now);
  card["serverSyncing"] = serverSyncing;
  card["serverPhase"] = QString::fromStdString(s.syncPhase.value_or(""));
  card["serverCurrent"] = double(s.syncCurrent.value_or(-1));
  card["serverTotal"] = double(s.syncTotal.value_or(-1));
  const bool banner = !serverSyncing && s.syncErrorCode.has_value() && s.isActive;
  card["errorBanner"] = banner;
  if (banner) {
    const SyncErrorPresentation text = describeSyncError(s.syncErrorCode, l10n);
    card["errorTitle"] = text.title;
    card["errorHint"] = text.hint;
  }
  return card;
}

void SourcesPageModel::toggleInfo(const QString& sourceId) {
  const std::string id = sourceId.toStdString();
  if (!expanded_.erase(id)) {
    expanded_.insert(id);
    if (auto source = sourceById(id); source && sourceShowsXtreamAccount(*source)) {
      auto& subs = cardSubscriptions_[id];
      subs.push_back(services_.container->listen(xtreamAccountInfoProvider(id),
                                                 [this](const auto&...) { emit changed(); }));
    }
  }
  emit changed();
}

QVariantMap SourcesPageModel::infoSheet() const {
  if (infoSheetId_.empty()) return {};
  const std::optional<Source> source = sourceById(infoSheetId_);
  return source ? cardOf(*source) : QVariantMap();
}

void SourcesPageModel::openInfoSheet(const QString& sourceId) {
  const std::string id = sourceId.toStdString();
  const std::optional<Source> source = sourceById(id);
  if (!source || infoSheetId_ == id) return;
  infoSheetId_ = id;
  infoSheetAccount_ = {};
  if (sourceShowsXtreamAccount(*source)) {
    infoSheetAccount_ = services_.container->listen(xtreamAccountInfoProvider(id),
                                                    [this](const auto&...) { emit changed(); });
  }
  emit infoSheetChanged();
  emit changed();
}

void SourcesPageModel::closeInfoSheet() {
  if (infoSheetId_.empty()) return;
  infoSheetId_.clear();
  infoSheetAccount_ = {};
  emit infoSheetChanged();
  emit changed();
}

void SourcesPageModel::runCardAction(const QString& sourceId, const QString& action) {
  detach(handleAction(sourceId.toStdString(), action.toStdString()), "source card action");
}

QCoro::Task<void> SourcesPageModel::handleAction(std::string sourceId, std::string action) {
  const std::optional<Source> found = sourceById(sourceId);
  if (!found) co_return;
  const Source& source = *found;
  if (action == "share") {
    services_.push(sourceRoute(sourceId, "share"));
  } else if (action == "diagnostic") {
    services_.push(sourceRoute(sourceId, "diagnostic"));
  } else if (action == "refresh_schedule") {
    services_.push(sourceRoute(sourceId, "refresh-schedule"));
  } else if (action == "sync") {
    if (source.isActive) co_await syncOne(source);
  } else if (action == "remove_share") {
    co_await removeShare(source);
  } else if (action == "edit" || action == "toggle" || action == "delete") {
    std::weak_ptr<bool> alive = alive_;
    state::ProviderContainer* container = services_.container;
    try {
      if (action == "edit") {
        co_await openEditor(source, false);
      } else if (action == "toggle") {
        co_await toggleActive(source);
      } else {
        co_await removeFromProfile(source);
      }
    } catch (...) {
      const std::exception_ptr error = std::current_exception();
      container->read(activeSyncProgressProvider.notifier()).clear(sourceId);
      if (!alive.expired() && shows(sourceId)) {
        snack(AppLocalizations::instance().failedGenericWithError(
            humanizeError(error, AppLocalizations::instance())));
      }
    }
  }
}

QCoro::Task<void> SourcesPageModel::syncOne(Source source) {
  state::ProviderContainer* container = services_.container;
  ActiveSyncProgressNotifier* progress = &container->read(activeSyncProgressProvider.notifier());
  const std::string sourceId = source.id;
  std::weak_ptr<bool> alive = alive_;
  const auto shown = [this, alive, sourceId] { return !alive.expired() && shows(sourceId); };
  progress->pushProgress(sourceId, SyncProgress::connecting);
  std::shared_ptr<FollowedSync> followed;
  bool succeeded = false;
  bool vanished = false;
  try {
    auto pending = container->read(sourceActionsProvider.future());
    const std::shared_ptr<SourceActions> actions = co_await std::move(pending);
    auto serverNoticeShown = std::make_shared<bool>(false);
    const auto snackBar = services_.showSnackBar;
    // A card that went away stops following (which ends the run).
    followed = followSync(
        *actions, source, progress,
        [shown, serverNoticeShown, snackBar](const SyncProgress& value) {
          if (!shown()) return false;
          if (value.phase == "server_processing" && !value.isTerminal() && !*serverNoticeShown) {
            *serverNoticeShown = true;
            if (snackBar)
              snackBar(AppLocalizations::instance().syncServerProcessing(), Millis(5000));
          }
          return true;
        });
    co_await followed->finished->wait();
    followed->subscription.cancel();
    if (followed->failure) std::rethrow_exception(followed->failure);
    if (followed->last && followed->last->result) {
      succeeded = true;
      if (shown()) {
        co_await CacheService::clear();
        container->invalidate(sourcesProvider);
        container->invalidateGroup(catalogueRefreshGroup);
        auto profile = container->read(currentProfileProvider.future());
        const Profile current = co_await std::move(profile);
        co_await markSyncedForProfile(current.id, sourceId);
        // The device's sync time is read again (the run wrote it meanwhile).
        container->invalidate(deviceLastSyncedProvider(sourceId));
        if (!alive.expired()) snack(AppLocalizations::instance().syncComplete(), Millis(4000));
      } else {
        vanished = true;
      }
    }
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    try {
      if (shown()) {
        const QString message = source.share
                                    ? AppLocalizations::instance().errorGenericRetryHint()
                                    : QString::fromStdString(formatSyncErrorMessage(
                                          error, AppLocalizations::instance().languageCode()));
        snack(AppLocalizations::instance().syncFailedWithError(message));
      }
    } catch (...) {
    }
  }
  if (followed) followed->subscription.cancel();
  progress->clear(sourceId);
  if (!(succeeded && vanished)) container->invalidate(sourcesProvider);
}

QCoro::Task<void> SourcesPageModel::toggleActive(Source source) {
  state::ProviderContainer* container = services_.container;
  std::weak_ptr<bool> alive = alive_;
  auto pending = container->read(sourceActionsProvider.future());
  const std::shared_ptr<SourceActions> actions = co_await std::move(pending);
  SourceEdit edit;
  edit.name = source.name;
  edit.url = source.url;
  edit.isActive = !source.isActive;
  edit.xtreamHost = source.xtreamHost;
  edit.xtreamUsername = source.xtreamUsername;
  edit.xtreamPassword = source.xtreamPassword;
  if (source.isXtream() && !source.isReadOnly) {
    const XtreamCredentials credentials = co_await actions->getXtreamCredentials(source.id);
    if (alive.expired() || !shows(source.id)) co_return;
    edit.xtreamHost = credentials.host;
    edit.xtreamUsername = credentials.username;
    edit.xtreamPassword = credentials.password;
  }
  co_await actions->update(source.id, edit);
  co_await reloadSourceLists(container);
}

QCoro::Task<void> SourcesPageModel::removeFromProfile(Source source) {
  const AppLocalizations& l10n = AppLocalizations::instance();
  const SourceRemovalPrompt prompt = sourceRemovalPrompt(l10n, source);
  state::ProviderContainer* container = services_.container;
  const bool yes = co_await ask(prompt.title, prompt.message, prompt.title, true);
  if (!yes) co_return;
  auto pending = container->read(sourceActionsProvider.future());
  const std::shared_ptr<SourceActions> actions = co_await std::move(pending);
  co_await actions->unlink(source.id);
  co_await reloadSourceLists(container);
}

QCoro::Task<bool> SourcesPageModel::removeBySwipe(std::string sourceId) {
  const std::optional<Source> source = sourceById(sourceId);
  if (!source || !canSwipeRemoveSource(*source)) co_return false;
  std::weak_ptr<bool> alive = alive_;
  state::ProviderContainer* container = services_.container;
  try {
    const SourceRemovalPrompt prompt = sourceRemovalPrompt(AppLocalizations::instance(), *source);
    const bool yes = co_await ask(prompt.title, prompt.message, prompt.title, true);
    if (!yes) co_return false;
    auto pending = container->read(sourceActionsProvider.future());
    const std::shared_ptr<SourceActions> actions = co_await std::move(pending);
    co_await actions->unlink(sourceId);
    co_await reloadSourceLists(container);
    co_return true;
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    if (!alive.expired()) {
      snack(AppLocalizations::instance().failedToDeleteWithError(
          humanizeError(error, AppLocalizations::instance())));
    }
  }
  co_return false;
}

void SourcesPageModel::swipeRemove(const QString& sourceId) {
  detach(removeBySwipe(sourceId.toStdString()), "source swipe removal");
}

QCoro::Task<void> SourcesPageModel::removeShare(Source source) {
  const AppLocalizations& l10n = AppLocalizations::instance();
  if (!source.share) co_return;
  const bool yes = co_await ask(l10n.sourceShareRemove(), l10n.sourceShareRemoveConfirm(),
                                l10n.sourceShareRemove(), true);
  if (!yes || !shows(source.id)) co_return;
  state::ProviderContainer* container = services_.container;
  const auto toast = services_.showToast;
  try {
    auto client = container->read(backendClientProvider);
    co_await client->del("/users/me/source-shares/" + source.share->id);
    SourceShareAccess::instance().end(source.id);
    co_await container->read(localDataWipeServiceProvider)->purgeSource(source.id);
    container->invalidate(sourcesProvider);
    container->invalidate(userSourcesProvider);
  } catch (...) {
    const AppLocalizations& l10n = AppLocalizations::instance();
    if (toast) toast(l10n.failedGenericWithError(humanizeError(std::current_exception(), l10n)));
  }
}

void SourcesPageModel::retryServerSync(const QString& sourceId) {
  const std::optional<Source> source = sourceById(sourceId.toStdString());
  if (!source) return;
  auto controller = services_.container->read(sourceSyncControllerProvider);
  detach(controller->start(*source), "source sync retry");
}

void SourcesPageModel::syncAll() { detach(syncAllSources(sources_), "sync all sources"); }

QCoro::Task<void> SourcesPageModel::syncAllSources(std::vector<Source> sources) {
  if (syncAllRunning_) co_return;
  std::vector<Source> active;
  for (const Source& s : sources) {
    if (s.isActive) active.push_back(s);
  }
  if (active.empty()) co_return;
  syncAllRunning_ = true;
  syncAllIndex_ = 1;
  syncAllTotal_ = int(active.size());
  emit changed();
  std::weak_ptr<bool> alive = alive_;
  state::ProviderContainer* container = services_.container;
  const std::string locale = AppLocalizations::instance().languageCode();
  std::vector<std::string> failedNames;
  int succeeded = 0;
  try {
    auto pending = container->read(sourceActionsProvider.future());
    const std::shared_ptr<SourceActions> actions = co_await std::move(pending);
    auto profileRead = container->read(currentProfileProvider.future());
    const Profile profile = co_await std::move(profileRead);
    ActiveSyncProgressNotifier* progress = &container->read(activeSyncProgressProvider.notifier());
    for (size_t i = 0; i < active.size(); ++i) {
      const Source& source = active[i];
      if (!alive.expired()) {
        syncAllIndex_ = int(i) + 1;
        emit changed();
      }
      progress->pushProgress(source.id, SyncProgress::connecting);
      const std::string id = source.id;
      const std::shared_ptr<FollowedSync> followed = followSync(*actions, source, progress, {});
      co_await followed->finished->wait();
      followed->subscription.cancel();
      bool ok = !followed->failure && followed->last && followed->last->result;
      if (ok) {
        try {
          co_await markSyncedForProfile(profile.id, id);
          container->invalidate(deviceLastSyncedProvider(id));
          ++succeeded;
        } catch (...) {
          ok = false;
        }
      }
      if (!ok) failedNames.push_back(source.name);
      progress->clear(id);
    }
    if (succeeded > 0) {
      co_await CacheService::clear();
      container->invalidate(sourcesProvider);
      container->invalidateGroup(catalogueRefreshGroup);
    }
    if (!alive.expired()) {
      const AppLocalizations& l10n = AppLocalizations::instance();
      if (!failedNames.empty()) {
        QStringList names;
        for (const auto& n : failedNames) names.push_back(QString::fromStdString(n));
        snack(l10n.syncFailedWithError(names.join(", ")));
      } else {
        snack(l10n.syncComplete());
      }
    }
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    if (!alive.expired()) {
      snack(AppLocalizations::instance().syncFailedWithError(
          QString::fromStdString(formatSyncErrorMessage(error, locale))));
    }
  }
  if (!alive.expired()) {
    syncAllRunning_ = false;
    emit changed();
  }
}

void SourcesPageModel::chooseSourceAction(const QString& action) {
  detach(chooseAction(action.toStdString()), "source action");
}

QCoro::Task<void> SourcesPageModel::chooseAction(std::string action) {
  std::weak_ptr<bool> alive = alive_;
  try {
    co_await performSourceAction(action);
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    if (!alive.expired()) snack(humanizeError(error, AppLocalizations::instance()));
  }
}

QCoro::Task<void> SourcesPageModel::performSourceAction(std::string action) {
  state::ProviderContainer* container = services_.container;
  std::weak_ptr<bool> alive = alive_;
  const AppLocalizations& l10n = AppLocalizations::instance();
  if (action.starts_with(kFirstSourcePrefix)) {
    const std::string sourceId = action.substr(std::string_view(kFirstSourcePrefix).size());
    const auto pendingSetup = services_.pendingFirstImport;
    const auto retry = services_.retryFirstImport;
    const std::optional<FirstSetup> setup = pendingSetup();
    if (!setup) co_return;
    auto pending = container->read(sourcesProvider.future());
    const ProfileScopedList<Source> sources = co_await std::move(pending);
    if (alive.expired() || pendingSetup() != setup) co_return;
    std::optional<Source> source;
    for (const Source& s : sources) {
      if (s.id == sourceId) source = s;
    }
    if (!source || source->share) co_return;
    const std::optional<SourceEditKind> kind = co_await openEditor(*source, false);
    if (kind != SourceEditKind::connection || alive.expired() || pendingSetup() != setup) {
      co_return;
    }
    if (services_.canPop && services_.canPop()) {
      services_.pop();
    } else if (services_.go) {
      services_.go("/home");
    }
    co_await retry(setup->profileId.value_or(""), sourceId);
    co_return;
  }
  if (action != "refresh-schedule" && action != "diagnostic" && action != "edit-epg") co_return;
  auto pending = container->read(sourcesProvider.future());
  const ProfileScopedList<Source> sources = co_await std::move(pending);
  if (alive.expired()) co_return;
  std::vector<Source> candidates;
  for (const Source& s : sources) {
    if (action != "edit-epg" || !s.share) candidates.push_back(s);
  }
  std::optional<Source> chosen;
  if (candidates.empty() && !sources.empty()) {
    snack(l10n.settingsSearchUnavailable());
    co_return;
  }
  if (sources.empty()) {
    const bool add = co_await ask(l10n.noSources(), QString(), l10n.addSourceTitle(), false);
    if (add && !alive.expired()) services_.push("/settings/add-source");
    co_return;
  }
  if (candidates.size() == 1) {
    chosen = candidates.front();
  } else {
    chosen = co_await pickSource(candidates);
  }
  if (!chosen || alive.expired()) co_return;
  if (action == "edit-epg") {
    co_await openEditor(*chosen, true);
  } else {
    services_.push(sourceRoute(chosen->id, action.c_str()));
  }
}

QCoro::Task<std::optional<SourceEditKind>> SourcesPageModel::openEditor(Source source,
                                                                        bool focusEpg) {
  EditSourceSheetServices sheet;
  sheet.container = services_.container;
  const auto snackBar = services_.showSnackBar;
  sheet.showSnackBar = [snackBar](const QString& text) {
    if (snackBar) snackBar(text, Millis(4000));
  };
  std::weak_ptr<bool> alive = alive_;
  auto present = [this, alive](EditSourceSheetModel* model) {
    if (alive.expired()) return;
    editor_ = model;
    emit editorChanged();
    connect(model, &EditSourceSheetModel::closed, this, [this, model] {
      if (editor_ == model) {
        editor_ = nullptr;
        emit editorChanged();
      }
    });
  };
  co_return co_await openSourceEditor(std::move(sheet), std::move(source), focusEpg, present, this);
}

QCoro::Task<bool> SourcesPageModel::ask(QString title, QString message, QString confirm,
                                        bool destructive) {
  if (dialog_) {
    dialog_->done->complete();
    dialog_.reset();
  }
  Dialog dialog{title,
                message,
                confirm,
                destructive,
                std::make_shared<SharedCompletion>(),
                std::make_shared<bool>(false)};
  auto done = dialog.done;
  auto answer = dialog.answer;
  dialog_ = std::move(dialog);
  emit dialogChanged();
  co_await done->wait();
  co_return *answer;
}

void SourcesPageModel::answerDialog(bool yes) {
  if (!dialog_) return;
  Dialog dialog = std::move(*dialog_);
  dialog_.reset();
  *dialog.answer = yes;
  emit dialogChanged();
  dialog.done->complete();
}

QCoro::Task<std::optional<Source>> SourcesPageModel::pickSource(std::vector<Source> candidates) {
  if (choiceDone_) choiceDone_->complete();
  choices_ = std::move(candidates);
  auto done = std::make_shared<SharedCompletion>();
  auto result = std::make_shared<std::optional<Source>>();
  choiceDone_ = done;
  choice_ = result;
  emit choiceChanged();
  co_await done->wait();
  co_return *result;
}

void SourcesPageModel::choose(const QString& sourceId) {
  if (!choiceDone_) return;
  for (const Source& s : choices_) {
    if (s.id == sourceId.toStdString()) *choice_ = s;
  }
  auto done = std::move(choiceDone_);
  choiceDone_.reset();
  choices_.clear();
  emit choiceChanged();
  done->complete();
}

QVariantList SourcesPageModel::choiceRows() const {
  QVariantList rows;
  for (const Source& s : choices_) {
    rows.push_back(QVariantMap{{"id", QString::fromStdString(s.id)},
                               {"name", QString::fromStdString(s.name)}});
  }
  return rows;
}

void SourcesPageModel::retryLoad() {
  if (services_.container) services_.container->invalidate(sourcesProvider);
}

void SourcesPageModel::addSource() {
  if (services_.push) services_.push("/settings/add-source");
}

}  // namespace ombrix

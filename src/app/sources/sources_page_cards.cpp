#include <algorithm>

#include <QVariantMap>

#include "app/sources/source_card_rules.h"
#include "app/sources/source_refresh_schedule_rules.h"
#include "app/sources/sources_page_model.h"
#include "core/sync/sync_error_presentation.h"
#include "providers/source_cells.h"
#include "providers/source_priority_cells.h"
#include "providers/source_status_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/l10n/date_skeleton_format.h"
#include "runtime/l10n/source_content_count_format.h"

// The cards of the sources page: what each card shows of its source.
namespace ombrix {

namespace {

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

// The progress of a sync running here, if any.
void addSyncProgress(QVariantMap& card, const SyncProgress* p) {
  const bool syncing = p && !p->isTerminal();
  card["syncing"] = syncing;
  if (!syncing) return;
  card["phaseLabel"] = QString::fromStdString(p->phaseLabel());
  card["progressDeterminate"] = p->total >= 1;
  card["progressValue"] =
      p->total >= 1 ? std::clamp(double(p->current) / double(p->total), 0.0, 1.0) : 0.0;
  card["countsText"] =
      p->total > 0 ? QStringLiteral("%1 / %2").arg(p->current).arg(p->total) : QString();
}

// What the source holds here beside what its provider lists; `legend` says
// whether the provider's counts are known.
QVariantList countRowsOf(const AppLocalizations& l10n, state::ProviderContainer& container,
                         const std::string& sourceId, bool& legend) {
  QVariantList countRows;
  const auto stats = container.read(localSourceStatsProvider(sourceId));
  const auto& st = stats.valueOrNull();
  if (!st) return countRows;
  std::optional<int64_t> providerTotal;
  if (st->providerMovieCount && st->providerSeriesCount && st->providerLiveCount) {
    providerTotal = *st->providerMovieCount + *st->providerSeriesCount + *st->providerLiveCount;
  }
  if (st->totalCount() < 1 && providerTotal.value_or(0) < 1) return countRows;
  legend = providerTotal.has_value();
  if (!legend) return countRows;
  const auto value = [&](int64_t local, std::optional<int64_t> provider) {
    return formatSourceContentCount(l10n, local,
                                    provider ? std::optional<qint64>(*provider) : std::nullopt);
  };
  countRows.push_back(row(l10n.allContent(), value(st->totalCount(), providerTotal)));
  countRows.push_back(row(l10n.movies(), value(st->movieCount, st->providerMovieCount)));
  countRows.push_back(row(l10n.series(), value(st->seriesCount, st->providerSeriesCount)));
  countRows.push_back(row(l10n.liveTV(), value(st->liveCount, st->providerLiveCount)));
  return countRows;
}

// The Xtream account of a card that shows it (`container` set), as it loads.
void addAccount(QVariantMap& card, const AppLocalizations& l10n,
                state::ProviderContainer* container, const std::string& sourceId, DateTime now) {
  using AccountState = SourceCardList::AccountState;
  AccountState accountState = AccountState::Hidden;
  QVariantList account;
  if (container) {
    const auto info = container->read(xtreamAccountInfoProvider(sourceId));
    if (const auto& value = info.valueOrNull()) {
      accountState = AccountState::Loaded;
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
}

// The server's own sync of the source, and the error of its last one.
void addServerSync(QVariantMap& card, const AppLocalizations& l10n, const Source& s, DateTime now) {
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
  addSyncProgress(card, found != progress_.end() ? &found->second : nullptr);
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

  bool legend = false;
  card["countRows"] = container ? countRowsOf(l10n, *container, s.id, legend) : QVariantList();
  card["showLegend"] = legend;
  const bool xtream = sourceShowsXtreamAccount(s);
  card["xtreamAccount"] = xtream;
  card["m3uNote"] = !s.share && !xtream ? l10n.providerInfoM3uNotSupported() : QString();
  const DateTime now = (services_.clock ? *services_.clock : Clock::system()).now();
  addAccount(card, l10n, (expanded || infoSheetId_ == s.id) && xtream ? container : nullptr, s.id,
             now);

  QVariantList actions;
  for (const SourceCardAction& a : sourceCardActions(l10n, s))
    actions.push_back(QVariant::fromValue(a));
  card["actions"] = actions;
  card["swipeable"] = canSwipeRemoveSource(s);
  addServerSync(card, l10n, s, now);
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

}  // namespace ombrix

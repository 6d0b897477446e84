/*
 * Builds the expiry cards from container state on every read and keeps no card list of its own.
 * Provider listeners and a repeating timer emit changed(), on which QML reads cards() again.
 * start() must run first: it sets up the listeners and, through watchSources(), the entries in
 * perSource_ that cards() requires. Closing a card goes through the container as well, so this
 * object holds no dismissal state.
 */
#include "app/sources/source_expiration_banner_model.h"

#include <QVariantMap>

#include "app/kit/app_context.h"
#include "core/sources/xtream/xtream_playlist_connection.h"
#include "providers/source_cells.h"
#include "providers/source_expiration_cells.h"
#include "providers/source_status_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/theme/lucide_icons.h"

namespace ombrix {

namespace {

constexpr int64_t kDaySeconds = 86'400;
constexpr int64_t kWindowSeconds = 30 * kDaySeconds;

// Empty while the sources are loading or failed. The list is a copy, so the loops below don't
// depend on the container's value staying put.
std::vector<Source> currentSources(state::ProviderContainer& container) {
  const auto& value = container.read(sourcesStateProvider);
  if (const auto& list = value.valueOrNull()) return *list;
  return {};
}

}  // namespace

bool qualifiesForExpirationBanner(const Source& source) {
  if (source.isReadOnly) return false;
  return source.isXtream() || XtreamPlaylistConnection::fromUrl(source.url, false).has_value();
}

// The window and expiry tests use microseconds because whole seconds would round the edges: half a
// second past 30 days must give none, and half a second before the expiry is not yet expired.
std::optional<QString> expirationRemainingText(const AppLocalizations& l10n, DateTime expiry,
                                               DateTime now) {
  const int64_t leftMicros = expiry.microsecondsSinceEpoch() - now.microsecondsSinceEpoch();
  if (leftMicros > kWindowSeconds * 1'000'000) return std::nullopt;
  if (leftMicros <= 0) return l10n.providerStatusExpired();
  const int64_t leftSeconds = leftMicros / 1'000'000;
  if (leftSeconds < kDaySeconds) return l10n.sourceExpirationLessThanDay();
  // Rounds up: 86,400 seconds left give 1 day, 86,401 give 2, and the full window of 2,592,000
  // gives 30.
  return l10n.sourceExpirationDaysLeft((leftSeconds + kDaySeconds - 1) / kDaySeconds);
}

SourceExpirationBannerModel::SourceExpirationBannerModel(QObject* parent) : ContentModel(parent) {}

SourceExpirationBannerModel::SourceExpirationBannerModel(state::ProviderContainer* container,
                                                         QObject* parent)
    : ContentModel(parent), container_(container) {}

SourceExpirationBannerModel::~SourceExpirationBannerModel() = default;

void SourceExpirationBannerModel::componentComplete() {
  if (content() && !container_) container_ = &content()->container();
  start();
}

void SourceExpirationBannerModel::start() {
  // Without a container started_ stays false, so a later call can still start the watching.
  if (started_ || !container_) return;
  started_ = true;
  subscriptions_.push_back(container_->listen(sourcesStateProvider, [this](const auto&...) {
    // Runs before the signal, since cards() skips a source that has no entry in perSource_ yet.
    watchSources();
    emit changed();
  }));
  subscriptions_.push_back(container_->listen(dismissedSourcesInSessionProvider,
                                              [this](const auto&...) { emit changed(); }));
  // The remaining time shrinks without any provider changing, so only this timer moves the text
  // on.
  redraw_ = container_->clock().schedule(
      kRedrawInterval, [this] { emit changed(); }, true);
  watchSources();
  emit changed();
}

// Each qualifying source's account answer and stored dismissal, once.
void SourceExpirationBannerModel::watchSources() {
  for (const Source& source : currentSources(*container_)) {
    if (!qualifiesForExpirationBanner(source) || perSource_.count(source.id)) continue;
    // Creating the entry marks the source as watched, so later source changes don't subscribe to
    // it twice. Entries stay when a source goes away; cards() walks the current sources and
    // ignores them.
    auto& subs = perSource_[source.id];
    subs.push_back(container_->listen(xtreamAccountInfoProvider(source.id),
                                      [this](const auto&...) { emit changed(); }));
    subs.push_back(container_->listen(persistedExpirationDismissalProvider(source.id),
                                      [this](const auto&...) { emit changed(); }));
  }
}

QVariantList SourceExpirationBannerModel::cards() const {
  QVariantList out;
  if (!container_) return out;
  const AppLocalizations& l10n = AppLocalizations::instance();
  const DateTime now = container_->clock().now();
  const std::set<std::string>& closed = container_->read(dismissedSourcesInSessionProvider);
  for (const Source& source : currentSources(*container_)) {
    if (!qualifiesForExpirationBanner(source) || !perSource_.count(source.id)) continue;
    const auto& account = container_->read(xtreamAccountInfoProvider(source.id));
    const std::optional<XtreamAccountInfo>& info = account.valueOrNull();
    if (account.hasError() || !info || !info->expiry) continue;
    const std::optional<QString> remaining = expirationRemainingText(l10n, *info->expiry, now);
    if (!remaining) continue;
    if (closed.count(source.id)) continue;
    const auto& stored = container_->read(persistedExpirationDismissalProvider(source.id));
    const std::optional<bool>& dismissed = stored.valueOrNull();
    // A stored dismissal that is still loading or failed hides the card, so one closed earlier
    // doesn't flash up at start.
    if (stored.hasError() || !dismissed || *dismissed) continue;
    QVariantMap card;
    card["sourceId"] = QString::fromStdString(source.id);
    card["name"] = QString::fromStdString(source.name);
    card["remaining"] = *remaining;
    out.push_back(card);
  }
  return out;
}

QString SourceExpirationBannerModel::glyph() const { return lucide::glyph(lucide::hourglass); }

// Emits nothing itself; the card disappears once a watched dismissal provider reports the change.
void SourceExpirationBannerModel::close(const QString& sourceId) {
  if (!container_) return;
  dismissSourceExpiration(*container_, sourceId.toStdString());
}

}  // namespace ombrix

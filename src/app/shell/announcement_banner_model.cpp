/*
 * Decides whether an announcement banner shows and supplies its text, colours and actions. Router
 * changes and the login-only setting pass through followRoute() and updateWatching(), which
 * subscribes to the announcement and dismissal cells while the route allows it. Their listeners
 * store the values and call recompute(), the one place that replaces the shown state and emits
 * changed for it. Dismissing just writes the dismissal cell; the banner then disappears through
 * the same path.
 */
#include "app/shell/announcement_banner_model.h"

#include "app/kit/app_context.h"
#include "app/routes/app_router.h"
#include "base/async/async.h"
#include "providers/announcement_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/url_launcher.h"
#include "runtime/router/router.h"
#include "runtime/theme/lucide_icons.h"
#include "runtime/theme/theme.h"

namespace ombrix {

// The match is exact and case-sensitive. Any other string, "info" and the empty one included, gets
// the primary style.
AnnouncementStyle announcementStyleFor(const std::string& severity) {
  if (severity == "critical")
    return {AnnouncementStyle::Accent::danger, lucide::glyph(lucide::circleAlert)};
  if (severity == "warning")
    return {AnnouncementStyle::Accent::warning, lucide::glyph(lucide::triangleAlert)};
  return {AnnouncementStyle::Accent::primary, lucide::glyph(lucide::info)};
}

bool announcementBannerRouteAllows(bool loginOnly, const std::optional<std::string>& path) {
  if (!loginOnly) return true;
  // A login-only banner stays off until a path is known.
  return path && (*path == "/login" || *path == "/tv-login");
}

// An "info" announcement outside login-only mode is shown and expandable, but in login-only mode
// it is hidden. A "warning" is shown in both modes and is expandable in neither.
AnnouncementBannerState announcementBannerState(const std::optional<AnnouncementInfo>& info,
                                                const std::optional<std::string>& dismissedKey,
                                                bool loginOnly) {
  if (!info) return {};
  std::string key = info->dismissalKey();
  const bool urgent = info->severity == "warning" || info->severity == "critical";
  // With nothing dismissed the optional is empty and equals no key, not even an empty one.
  if (key == dismissedKey || (loginOnly && !urgent)) return {};
  return {true, std::move(key), !loginOnly && info->severity == "info"};
}

std::optional<QUrl> announcementCtaLink(const std::string& url) {
  const QUrl link(QString::fromStdString(url), QUrl::StrictMode);
  if (!link.isValid()) return std::nullopt;
  const QString scheme = link.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return std::nullopt;
  if (link.host().isEmpty()) return std::nullopt;
  return link;
}

AnnouncementBannerModel::AnnouncementBannerModel(QObject* parent) : ContentModel(parent) {
  // accent() reads the theme at call time, so a theme change needs only the signal.
  connect(&Theme::instance(), &Theme::changed, this, &AnnouncementBannerModel::changed);
  // Another content restarts a started banner over it.
  connect(this, &ContentModel::contentChanged, this, [this] {
    emit configChanged();
    if (started_) {
      stop();
      start();
    }
  });
}

AnnouncementBannerModel::AnnouncementBannerModel(AnnouncementBannerServices services,
                                                 bool loginOnly, QObject* parent)
    : AnnouncementBannerModel(parent) {
  services_ = std::move(services);
  loginOnly_ = loginOnly;
  start();
}

AnnouncementBannerModel::~AnnouncementBannerModel() {
  *alive_ = false;
  // The router's listener captures this, so it must be removed before the object goes.
  stop();
}

void AnnouncementBannerModel::setLoginOnly(bool loginOnly) {
  if (loginOnly_ == loginOnly) return;
  loginOnly_ = loginOnly;
  emit configChanged();
  // Before start() the flag is merely stored, and start() applies it.
  if (started_) {
    followRoute();
    updateWatching();
  }
}

void AnnouncementBannerModel::componentComplete() {
  // Without content the banner still starts, with whatever services it has; lacking a container it
  // watches nothing and stays hidden.
  if (content()) {
    services_.container = &content()->container();
    services_.router = &content()->appRouter().router();
  }
  start();
}

void AnnouncementBannerModel::start() {
  started_ = true;
  // An opener that was passed in is kept. This default may throw, which openCtaAndDismiss()
  // catches.
  if (!services_.openUrl) {
    services_.openUrl = [](const QUrl& url) { UrlLauncher().openUrl(url); };
  }
  if (services_.router) {
    routerListener_ = services_.router->addListener([this](StackChangeKind) {
      // The order matters: updateWatching() judges the route by currentPath_, which followRoute()
      // has just stored.
      followRoute();
      updateWatching();
    });
  }
  followRoute();
  updateWatching();
}

void AnnouncementBannerModel::stop() {
  if (services_.router && routerListener_) services_.router->removeListener(routerListener_);
  // Zero stands for no listener, so a second stop() removes nothing.
  routerListener_ = 0;
  announcementSub_ = {};
  dismissedSub_ = {};
  // The shown state is left as it is and no signal is sent. Clearing the flag makes the next
  // updateWatching() subscribe anew if the route allows it, or hide the banner through recompute()
  // if not.
  watching_ = false;
}

void AnnouncementBannerModel::followRoute() {
  if (!services_.router) return;
  const std::string path = services_.router->state().path;
  // An empty path keeps the last known one, so the banner does not flicker off for lack of a
  // route.
  if (!path.empty() && path != currentPath_) currentPath_ = path;
}

void AnnouncementBannerModel::updateWatching() {
  const bool watch = services_.container && announcementBannerRouteAllows(loginOnly_, currentPath_);
  // The subscriptions can stay, but the result may still differ: switching to login-only on
  // "/login" leaves watching on, yet an "info" banner has to go.
  if (watch == watching_) {
    recompute();
    return;
  }
  // Set before listening, because recompute() reads the flag and a listener may run during the
  // subscription itself.
  watching_ = watch;
  announcementSub_ = {};
  dismissedSub_ = {};
  // Values from an earlier watch are dropped, so nothing stale shows before both cells report
  // again.
  announcement_.reset();
  dismissed_.reset();
  if (watch) {
    using Announcement = state::AsyncValue<std::optional<AnnouncementInfo>>;
    using Dismissed = state::AsyncValue<std::optional<std::string>>;
    announcementSub_ = services_.container->listen(
        announcementProvider,
        [this](const Announcement& value) {
          // A settled error clears the value and hides the banner. An error during a reload does
          // not: the value still held, if there is one, is kept until the reload ends.
          if (value.hasError() && !value.isLoading()) {
            announcement_.reset();
          } else if (value.hasValue()) {
            // The stored optional is nested: the outer level says the cell has loaded, the inner
            // one whether there is an announcement.
            announcement_ = *value.valueOrNull();
          } else {
            return;  // the first load is still running
          }
          recompute();
        },
        true);
    dismissedSub_ = services_.container->listen(
        dismissedAnnouncementHashProvider,
        [this](const Dismissed& value) {
          // Without a known dismissal state the banner stays hidden, as it might be one the user
          // has already closed.
          if (value.hasError() && !value.isLoading()) {
            dismissed_.reset();
          } else if (value.hasValue()) {
            dismissed_ = *value.valueOrNull();
          } else {
            return;
          }
          recompute();
        },
        true);
  }
  // Needed above all when watching has just ended: no listener is left to run, and this call takes
  // the banner down.
  recompute();
}

void AnnouncementBannerModel::recompute() {
  AnnouncementBannerState next;
  std::optional<AnnouncementInfo> info;
  // Until both cells have a value (and neither failed) nothing shows.
  if (watching_ && announcement_ && dismissed_) {
    info = *announcement_;
    next = announcementBannerState(info, *dismissed_, loginOnly_);
  }
  // The announcement is compared as well as the state, since its message or link could change
  // under the same key. When all is equal no signal goes out, so route changes cause no needless
  // updates.
  if (next.shown == state_.shown && next.key == state_.key &&
      next.expandable == state_.expandable && info == info_) {
    return;
  }
  state_ = std::move(next);
  info_ = std::move(info);
  emit changed();
}

QString AnnouncementBannerModel::cardKey() const {
  return QString::fromStdString(state_.shown ? "announcement-" + state_.key
                                             : std::string("announcement-empty"));
}

QString AnnouncementBannerModel::message() const {
  // info_ can hold an announcement that is dismissed or not allowed here, so the shown flag is
  // tested too.
  return state_.shown && info_ ? QString::fromStdString(info_->message) : QString();
}

QString AnnouncementBannerModel::severity() const {
  return state_.shown && info_ ? QString::fromStdString(info_->severity) : QString();
}

QColor AnnouncementBannerModel::accent() const {
  const Theme& theme = Theme::instance();
  // Without an announcement the empty severity leads to the primary colour.
  switch (announcementStyleFor(info_ ? info_->severity : std::string()).accent) {
    case AnnouncementStyle::Accent::danger:
      return theme.danger();
    case AnnouncementStyle::Accent::warning:
      return theme.warning();
    case AnnouncementStyle::Accent::primary:
      break;
  }
  return theme.primary();
}

QString AnnouncementBannerModel::glyph() const {
  return announcementStyleFor(info_ ? info_->severity : std::string()).glyph;
}

QString AnnouncementBannerModel::ctaLabel() const {
  // The dereference relies on hasCta() being true only when both info_ and its label are set.
  return hasCta() ? QString::fromStdString(*info_->ctaLabel) : QString();
}

QString AnnouncementBannerModel::closeLabel() const { return AppLocalizations::instance().close(); }
QString AnnouncementBannerModel::closeGlyph() const { return lucide::glyph(lucide::x); }
QString AnnouncementBannerModel::expandLabel() const {
  return AppLocalizations::instance().readMore();
}
QString AnnouncementBannerModel::collapseLabel() const {
  return AppLocalizations::instance().readLess();
}
QString AnnouncementBannerModel::expandGlyph() const { return lucide::glyph(lucide::chevronDown); }
QString AnnouncementBannerModel::collapseGlyph() const { return lucide::glyph(lucide::chevronUp); }

bool AnnouncementBannerModel::canExpand(int messageLines) const {
  // Two lines fit unexpanded; a third, or a link to reveal, makes expanding worthwhile.
  return hasCta() || messageLines > 2;
}

QCoro::Task<void> AnnouncementBannerModel::dismissShown() {
  if (!state_.shown || !services_.container) co_return;
  // Key and container are copied into the coroutine frame, because the write can change state_
  // through the listener while the task is suspended. No member is used after the wait.
  std::string key = state_.key;
  state::ProviderContainer* container = services_.container;
  auto writing = container->read(dismissedAnnouncementHashProvider.notifier()).dismiss(key);
  co_await writing;
}

QCoro::Task<void> AnnouncementBannerModel::openCtaAndDismiss() {
  if (!hasCta()) co_return;
  // A link that fails the check is not opened, but the banner is dismissed all the same.
  if (const auto link = announcementCtaLink(*info_->ctaUrl)) {
    try {
      services_.openUrl(*link);
    } catch (...) {
      // A link the system cannot open still dismisses the banner.
    }
  }
  // Dismissing comes last: the write may replace info_, which the link is read from.
  auto dismissing = dismissShown();
  co_await dismissing;
}

// QML calls this without waiting, so the task runs detached; the same holds for openCta().
void AnnouncementBannerModel::dismiss() { detach(dismissShown(), "announcement"); }

void AnnouncementBannerModel::openCta() { detach(openCtaAndDismiss(), "announcement"); }

}  // namespace ombrix

/*
 * Connects the catalogue's models to routing and live playback through plain function objects. A
 * model calls open, which sends a live item to openLive and any other item to push; either may be
 * unset, and then nothing happens. The factory at the end fills both in from the application's
 * content.
 */
#include "app/catalogue/catalogue_services.h"

#include <QPointer>

#include "app/kit/app_context.h"
#include "app/kit/live_addon_stream_picker.h"
#include "app/kit/live_quality_picker.h"
#include "app/kit/playback_launch.h"
#include "app/live/live_tab_hosts.h"
#include "app/routes/app_router.h"
#include "base/async/async.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/router/router.h"

namespace ombrix {

std::string CatalogueServices::language() const {
  if (!languageCode.empty()) return languageCode;
  return AppLocalizations::instance().languageCode();
}

void CatalogueServices::open(const Channel& item, const std::vector<Channel>& list,
                             std::optional<std::string> liveCategoryId) const {
  if (item.type != "live") {
    if (push) push(item.detailRoute(), {});
    return;
  }
  // A mixed list is cut down to its live items in their order, so zapping does not land on a film
  // or series.
  std::vector<Channel> live;
  for (const Channel& c : list) {
    if (c.type == "live") live.push_back(c);
  }
  if (openLive) {
    openLive(item, std::move(live), item.localizedTitle(language()), std::move(liveCategoryId));
  }
}

CatalogueServices appCatalogueServices(AppContext& content, QObject* view) {
  CatalogueServices s;
  s.container = &content.container();
  s.tv = PlatformUtils::isTVCached();
  Router* router = &content.appRouter().router();
  // The router and the container are captured as plain pointers, so both must outlive every copy
  // of these services.
  s.push = [router](const std::string& route, RouteExtraMap payload) {
    if (payload.empty()) {
      router->push(route);
    } else {
      router->push(route, std::any(std::move(payload)));
    }
  };
  // Guarded pointers, because the view or a picker can be destroyed while a copied openLive still
  // exists; once the view is gone the call does nothing.
  QPointer<QObject> guard(view);
  state::ProviderContainer* container = s.container;
  QPointer<LiveQualityPicker> qualityPicker(content.liveQualityPicker());
  QPointer<LiveAddonStreamPicker> streamPicker(content.liveAddonStreamPicker());
  s.openLive = [guard, router, container, qualityPicker, streamPicker](
                   const Channel& channel, std::vector<Channel> channels, std::string title,
                   std::optional<std::string> liveCategoryId) {
    if (!guard) return;
    navigateToLiveTv(appLaunchContext(guard, *router),
                     appLiveTvNavigationServices(*container, qualityPicker, streamPicker), channel,
                     std::move(channels), std::move(title), std::move(liveCategoryId));
  };
  return s;
}

}  // namespace ombrix

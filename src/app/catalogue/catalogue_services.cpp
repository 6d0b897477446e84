#include "app/catalogue/catalogue_services.h"

#include <QPointer>

#include "app/app_content.h"
#include "app/playback_launch.h"
#include "base/async/async.h"
#include "providers/live_tv_navigation_cells.h"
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
  std::vector<Channel> live;
  for (const Channel& c : list) {
    if (c.type == "live") live.push_back(c);
  }
  if (openLive) {
    openLive(item, std::move(live), item.localizedTitle(language()), std::move(liveCategoryId));
  }
}

CatalogueServices appCatalogueServices(AppContent& content, QObject* view) {
  CatalogueServices s;
  s.container = &content.container();
  s.tv = PlatformUtils::isTVCached();
  Router* router = &content.appRouter().router();
  s.push = [router](const std::string& route, RouteExtraMap payload) {
    if (payload.empty()) {
      router->push(route);
    } else {
      router->push(route, std::any(std::move(payload)));
    }
  };
  QPointer<QObject> guard(view);
  state::ProviderContainer* container = s.container;
  s.openLive = [guard, router, container](const Channel& channel, std::vector<Channel> channels,
                                          std::string title,
                                          std::optional<std::string> liveCategoryId) {
    if (!guard) return;
    // Without a picker on these pages, a channel of several copies plays
    // the first one offered.
    auto firstCopy =
        [](LiveQualityPickerRequest request) -> QCoro::Task<std::optional<QualityVariant>> {
      if (request.variants.empty()) co_return std::nullopt;
      co_return request.variants.front();
    };
    navigateToLiveTv(appLaunchContext(guard, *router),
                     liveTvNavigationServices(*container, firstCopy), channel, std::move(channels),
                     std::move(title), std::move(liveCategoryId));
  };
  return s;
}

}  // namespace ombrix

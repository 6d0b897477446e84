#include "stremio_shots.h"

#include <QCoreApplication>

#include "app/stremio/stremio_addons_screen_model.h"
#include "app/stremio/stremio_catalog_page_model.h"
#include "core/stremio/stremio_catalog_items.h"
#include "providers/stremio_addon_cells.h"
#include "providers/stremio_catalog_cells.h"
#include "runtime/platform/clipboard.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/state/container.h"

namespace ombrix {

namespace {

void settleStremioShot() {
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

// One page of 24 titles; later pages are empty.
const auto shotCataloguePages =
    state::FutureProvider<std::vector<ChannelRef>>::family<StremioCatalogPageRequest>(
        [](state::Ref&, StremioCatalogPageRequest request) -> QCoro::Task<std::vector<ChannelRef>> {
          std::vector<ChannelRef> out;
          if (request.skip > 0) co_return out;
          const char* names[] = {"Harbour Lights", "The Long Night", "Quiet Rooms",
                                 "Second Summer",  "Northern Line",  "Glass Orchard"};
          for (int n = 0; n < 24; ++n) {
            StremioMetaPreview item{.id = "kitsu:" + std::to_string(n),
                                    .name = std::string(names[n % 6]) + " " + std::to_string(n + 1),
                                    .releaseInfo = std::to_string(2001 + n),
                                    .imdbRating = "7." + std::to_string(n % 10)};
            out.push_back(std::make_shared<const Channel>(
                stremioPreviewToChannel(item, "org.shots.anime", request.type)));
          }
          co_return out;
        });

StremioAddonEntry shotAddon(const char* id, const char* name, std::vector<std::string> types,
                            bool enabled) {
  StremioAddonEntry e;
  e.id = id;
  e.name = name;
  e.addonId = std::string("org.shots.") + id;
  e.transportUrl = std::string("https://") + id + ".example/manifest.json";
  e.manifest.types = std::move(types);
  e.isEnabled = enabled;
  return e;
}

}  // namespace

bool shootStremioViews(const ShootFile& shoot) {
  const QString pageQml =
      QStringLiteral(OMBRIX_SOURCE_DIR "/src/app/stremio/StremioCatalogPageScreen.qml");
  const QString addonsQml =
      QStringLiteral(OMBRIX_SOURCE_DIR "/src/app/stremio/StremioAddonsScreen.qml");
  bool ok = true;
  for (const bool tv : {false, true}) {
    PlatformUtils::setTVOverride(tv);
    const auto sizes = tv ? std::vector<std::pair<int, int>>{{1920, 1080}}
                          : std::vector<std::pair<int, int>>{{1280, 800}, {500, 900}};
    const QString prefix = tv ? "tv-" : "";
    state::ProviderContainer container(
        {stremioCatalogPageProvider.overrideWith(shotCataloguePages),
         stremioAllAddonsProvider.overrideWithData(std::vector<StremioAddonEntry>{
             shotAddon("cinemeta", "Cinemeta Picks", {"movie", "series"}, true),
             shotAddon("anime", "Anime Shelf", {"series"}, true),
             shotAddon("live", "Open Channels", {"tv", "live"}, false)})});
    CatalogueServices services;
    services.container = &container;
    services.tv = tv;
    StremioCatalogPageModel page(services,
                                 {"org.shots.anime", std::nullopt, "series", "top", "Top series"});
    page.start();
    MemoryClipboard clipboard;
    StremioAddonsScreenServices addonServices;
    addonServices.container = &container;
    addonServices.clipboard = &clipboard;
    StremioAddonsScreenModel addons(addonServices);
    addons.start();
    settleStremioShot();
    for (const auto& [width, height] : sizes) {
      const QString size = QString("%1x%2").arg(width).arg(height);
      ok &= shoot(pageQml, {{"model", QVariant::fromValue(&page)}}, width, height,
                  prefix + "stremio-catalog-" + size, nullptr);
      ok &= shoot(addonsQml, {{"model", QVariant::fromValue(&addons)}}, width, height,
                  prefix + "stremio-addons-" + size, nullptr);
    }
  }
  PlatformUtils::setTVOverride(std::nullopt);
  return ok;
}

}  // namespace ombrix

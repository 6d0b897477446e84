#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "models/channel.h"
#include "runtime/router/route_extra.h"
#include "runtime/state/container.h"

namespace ombrix {

class AppContext;

// What the catalogue's grids, rows and lists do outside themselves: the
// routes they push, the live channels they open, the interface language.
struct CatalogueServices {
  state::ProviderContainer* container = nullptr;
  std::function<void(const std::string& route, RouteExtraMap payload)> push;
  // Live TV on `channel` with `channels` as its zapping list.
  std::function<void(const Channel& channel, std::vector<Channel> channels, std::string title,
                     std::optional<std::string> liveCategoryId)>
      openLive;
  std::string languageCode;  // empty: the interface's
  bool tv = false;

  std::string language() const;
  // The detail route of a non-live item, live TV (with the live items of
  // `list`) for a live one.
  void open(const Channel& item, const std::vector<Channel>& list,
            std::optional<std::string> liveCategoryId = std::nullopt) const;
};

// The services over the application's content; `view` bounds the launches.
CatalogueServices appCatalogueServices(AppContext& content, QObject* view);

}  // namespace ombrix

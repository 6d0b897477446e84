#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

class QObject;

namespace ombrix {

class PersistentPlayerPresentation;
class Router;
struct PlayerScreenServices;

// Opens the player of the "/player" page `pageKey` in `presentation`: the
// page's request becomes a player screen over `services`; the page leaves
// the router's stack as soon as the player minimises or goes (while `page`,
// the launch view, still lives). Nothing opens for a page without a valid
// request. `router` must outlive the player.
void launchPersistentPlayer(Router& router, const std::string& pageKey, QObject* page,
                            PersistentPlayerPresentation& presentation,
                            std::function<PlayerScreenServices()> services);

// Takes the player page `pageKey` off the router's stack; when it is the
// only page, goes to "/home".
void closePlayerRoute(Router& router, const std::string& pageKey);

// One source of the profile's loaded list, as the player's supervision
// reads it.
struct PlayerSourceState {
  std::string id;
  bool active = false;
};

// Keeps the open player consistent with the profile's sources: the player
// closes when the source it plays (the held stream slot's, else the live
// item's) is gone from the loaded list, inactive, or no longer granted by
// its share. Add-on live sources never close it; a list that is not loaded
// (none) changes nothing; a player replaced meanwhile is left alone.
QCoro::Task<void> reconcilePersistentPlayerSources(
    std::optional<std::string> slotSourceId, std::optional<std::vector<PlayerSourceState>> sources,
    PersistentPlayerPresentation& presentation, std::function<bool(const std::string&)> canUse);

}  // namespace ombrix

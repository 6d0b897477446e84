#pragma once

#include <any>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/router/location.h"

namespace ombrix {

// How a page enters and leaves the stack; the QML StackView picks the
// animation by this name (`routeTransitionName`).
enum class RouteTransition { standard, slide, fade, player, none };

std::string routeTransitionName(RouteTransition t);

struct RouterState;

// Answers a new location to go to instead, or nothing to stay.
using RedirectFn = std::function<std::optional<std::string>(const RouterState&)>;

// One route of the table.
// - `path`: "/series/:id" (absolute) or "episodes/:n" (relative to the
//   parent). ":name" segments are parameters; their values are decoded.
// - `shell`: a route without a path of its own that wraps its children in a
//   persistent frame (navigation rail, dock): entries under it carry its
//   `page` as their `shellPage`.
// - `routes`: children. Going to a child's location stacks the pages of its
//   non-shell ancestors below it.
struct RouteDef {
  std::string path;
  std::string name;  // for named navigation; may be empty
  std::string page;  // what the view shows (a QML component URL or id)
  RouteTransition transition = RouteTransition::standard;
  RedirectFn redirect;  // route-level, runs after the global redirect
  bool shell = false;
  std::vector<RouteDef> routes;
};

// What one page of the stack shows.
struct RouterState {
  std::string location;  // full location (path and query) as navigated
  std::string path;      // path part, still encoded
  std::string
      matchedLocation;    // the location of the matched route (no query); empty when unmatched
  std::string pattern;    // full pattern of the matched route ("/series/:id")
  std::string name;       // matched route's name
  std::string page;       // matched route's page
  std::string shellPage;  // nearest enclosing shell's page, if any
  RouteTransition transition = RouteTransition::standard;
  std::map<std::string, std::string> params;  // decoded path parameters
  QueryParameters query;                      // decoded query, in order
  std::any extra;                             // the navigation's payload
  nlohmann::json plainExtra;                  // its plain form (the router's codec)
  std::string pageKey;                        // unique per stack entry
  std::optional<std::string> error;           // set on the error page

  bool matched() const { return !matchedLocation.empty(); }
  std::optional<std::string> queryValue(std::string_view key) const;
  std::optional<std::string> param(const std::string& key) const;
  // The payload as T, or null when absent or of another type.
  template <typename T>
  const T* extraAs() const {
    return std::any_cast<T>(&extra);
  }
};

}  // namespace ombrix

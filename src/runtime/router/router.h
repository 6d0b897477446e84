#pragma once

#include <any>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/router/route.h"
#include "runtime/state/container.h"

namespace ombrix {

struct RouterConfig {
  std::vector<RouteDef> routes;
  std::string initialLocation = "/";
  // Runs before every navigation and on `refresh`; its answer is itself
  // redirected again, up to `redirectLimit` redirects in a row.
  RedirectFn redirect;
  int redirectLimit = 5;
  // Shown for a location that matches no route, a redirect loop or a chain
  // longer than the limit; its state carries `error` and the failed location.
  std::string errorPage;
  // Turns each navigation's payload into the plain form the stack keeps
  // (`RouterState::plainExtra`). A payload it refuses (it throws) fails
  // that navigation: the error reaches the caller and the stack stays as it
  // was. Empty: payloads are kept as given only.
  std::function<nlohmann::json(const std::any&)> encodeExtra;
};

enum class StackChangeKind { push, pop, replace, reset };

// The location stack of the application: rules only, no view. Locations are
// matched against the route table (first match in declaration order, parents
// before children, exact segment match, case-sensitive, percent-decoded
// segments), redirected (global redirect, then the matched routes'
// redirects from the outermost in), and put on the stack.
//
// Thread affinity: the UI thread. Listeners run synchronously after each
// change, with the stack already updated.
class Router {
 public:
  using Listener = std::function<void(StackChangeKind)>;

  // Navigates to the initial location at once.
  explicit Router(RouterConfig config);
  Router(const Router&) = delete;
  Router& operator=(const Router&) = delete;

  // Replaces the whole stack with the location's pages (its non-shell
  // ancestors below it).
  void go(std::string_view location, const std::any& extra = {});
  // Puts the location's page on top.
  void push(std::string_view location, const std::any& extra = {});
  // Swaps the top page for the location's page.
  void replace(std::string_view location, const std::any& extra = {});
  // Removes the top page; false (and nothing changes) when it is the last.
  bool pop();
  // Takes the page with `pageKey` off the stack (a pop when it is on top,
  // a reset otherwise). False when no such page is there or it is the only
  // one.
  bool removePage(const std::string& pageKey);
  bool canPop() const { return stack_.size() > 1; }

  // Runs the redirects again for the current location; goes to their answer
  // when it differs. Call it when an input of a redirect changes (or use
  // `refreshOn`).
  void refresh();
  // Refreshes whenever `cell` changes (for as long as this router lives;
  // the router must be destroyed before the container).
  template <typename L>
  void refreshOn(state::ProviderContainer& container, const L& cell) {
    refreshSubscriptions_.push_back(container.listen(cell, [this](const auto&) { refresh(); }));
  }

  // The location of the route named `name` with `params` encoded into it.
  // Throws StateError for an unknown name or a missing parameter.
  std::string namedLocation(const std::string& name,
                            const std::map<std::string, std::string>& params = {},
                            const QueryParameters& query = {}) const;

  const RouterState& state() const { return stack_.back(); }
  const std::vector<RouterState>& stack() const { return stack_; }

  int addListener(Listener listener);
  void removeListener(int id);

  // Resolves a location (redirects included) without navigating: the pages
  // it would stack, ancestors first.
  std::vector<RouterState> resolve(std::string_view location, const std::any& extra) const;

 private:
  struct Node {
    const RouteDef* def;
    std::vector<std::string> pattern;  // full pattern segments
    std::vector<size_t> chain;         // indexes of ancestors (and self) in nodes_
    std::string shellPage;
  };
  void compile(const std::vector<RouteDef>& routes, const std::vector<std::string>& prefix,
               const std::vector<size_t>& chain, const std::string& shellPage);
  // Matches the location: the leaf node (pages filled), or null.
  const Node* match(const Location& location, std::vector<RouterState>& pages,
                    const std::any& extra) const;
  RouterState errorState(const std::string& location, const std::string& message) const;
  // The plain form of a payload (null without a codec); throws as the codec does.
  nlohmann::json encodeExtra(const std::any& extra) const;
  std::string nextKey() const;
  void notify(StackChangeKind kind);

  RouterConfig config_;
  std::vector<Node> nodes_;
  std::vector<RouterState> stack_;
  std::map<int, Listener> listeners_;
  int nextListenerId_ = 1;
  mutable uint64_t keyCounter_ = 0;
  std::vector<state::ProviderSubscription> refreshSubscriptions_;
};

// The non-empty segments of a path or route pattern ("/a//b/" gives a, b).
std::vector<std::string> splitPathSegments(std::string_view path);

}  // namespace ombrix

#include "runtime/router/router.h"

#include <algorithm>
#include <set>

#include "base/errors/errors.h"

namespace ombrix {
namespace {

std::string joinPath(const std::vector<std::string>& segments, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += "/" + segments[i];
  return out.empty() ? "/" : out;
}

}  // namespace

std::string routeTransitionName(RouteTransition t) {
  switch (t) {
    case RouteTransition::standard:
      return "standard";
    case RouteTransition::slide:
      return "slide";
    case RouteTransition::fade:
      return "fade";
    case RouteTransition::player:
      return "player";
    case RouteTransition::none:
      return "none";
  }
  return "standard";
}

std::optional<std::string> RouterState::queryValue(std::string_view key) const {
  for (const auto& [k, v] : query) {
    if (k == key) return v;
  }
  return std::nullopt;
}

std::optional<std::string> RouterState::param(const std::string& key) const {
  auto it = params.find(key);
  if (it == params.end()) return std::nullopt;
  return it->second;
}

Router::Router(RouterConfig config) : config_(std::move(config)) {
  compile(config_.routes, {}, {}, "");
  stack_ = resolve(config_.initialLocation, {});
}

void Router::compile(const std::vector<RouteDef>& routes, const std::vector<std::string>& prefix,
                     const std::vector<size_t>& chain, const std::string& shellPage) {
  for (const auto& def : routes) {
    Node node{&def, {}, chain, shellPage};
    if (!def.shell) {
      node.pattern = def.path.starts_with('/') ? std::vector<std::string>() : prefix;
      for (auto& seg : splitPathSegments(def.path)) node.pattern.push_back(std::move(seg));
    } else {
      node.pattern = prefix;
    }
    const size_t index = nodes_.size();
    node.chain.push_back(index);
    nodes_.push_back(node);
    compile(def.routes, nodes_[index].pattern, nodes_[index].chain,
            def.shell ? def.page : shellPage);
  }
}

const Router::Node* Router::match(const Location& location, std::vector<RouterState>& pages,
                                  const std::any& extra) const {
  const std::vector<std::string> segments = location.segments();
  const std::vector<std::string> raw = splitPathSegments(location.path);
  for (const auto& node : nodes_) {
    if (node.def->shell || node.pattern.size() != segments.size()) continue;
    std::map<std::string, std::string> params;
    bool ok = true;
    for (size_t i = 0; i < segments.size() && ok; ++i) {
      const auto& p = node.pattern[i];
      if (p.starts_with(':')) {
        params[p.substr(1)] = segments[i];
      } else {
        ok = p == segments[i];
      }
    }
    if (!ok) continue;
    pages.clear();
    for (size_t idx : node.chain) {
      const Node& n = nodes_[idx];
      if (n.def->shell) continue;
      RouterState s;
      const bool leaf = &n == &node;
      s.matchedLocation = joinPath(raw, n.pattern.size());
      s.path = leaf ? location.path : s.matchedLocation;
      s.location = leaf ? location.toString() : s.matchedLocation;
      s.pattern = "/";
      for (size_t i = 0; i < n.pattern.size(); ++i) {
        s.pattern += (i ? "/" : "") + n.pattern[i];
      }
      s.name = n.def->name;
      s.page = n.def->page;
      s.shellPage = n.shellPage;
      s.transition = n.def->transition;
      for (const auto& [k, v] : params) {
        if (std::find(n.pattern.begin(), n.pattern.end(), ":" + k) != n.pattern.end())
          s.params[k] = v;
      }
      if (leaf) {
        s.query = location.query;
        s.extra = extra;
      }
      pages.push_back(std::move(s));
    }
    return &node;
  }
  return nullptr;
}

RouterState Router::errorState(const std::string& location, const std::string& message) const {
  RouterState s;
  const Location loc = Location::parse(location);
  s.location = location;
  s.path = loc.path;
  s.query = loc.query;
  s.page = config_.errorPage;
  s.error = message;
  s.transition = RouteTransition::standard;
  s.pageKey = nextKey();
  return s;
}

std::string Router::nextKey() const { return "page-" + std::to_string(++keyCounter_); }

std::vector<RouterState> Router::resolve(std::string_view start, const std::any& extra) const {
  std::string current(start);
  std::set<std::string> visited{current};
  int redirects = 0;
  auto follow = [&](const std::string& target) -> std::optional<std::string> {
    // Returns an error message when the redirect cannot be followed.
    if (++redirects > config_.redirectLimit) return "Too many redirects";
    if (!visited.insert(target).second) return "Redirect loop";
    current = target;
    return std::nullopt;
  };

  for (;;) {
    const Location location = Location::parse(current);
    std::vector<RouterState> pages;
    const Node* leaf = match(location, pages, extra);
    const bool found = leaf != nullptr;
    RouterState probe;
    if (found) {
      probe = pages.back();
    } else {
      probe.location = location.toString();
      probe.path = location.path;
      probe.query = location.query;
      probe.extra = extra;
    }
    probe.location = current;

    std::optional<std::string> target;
    try {
      if (config_.redirect) target = config_.redirect(probe);
      if (!target && found) {
        // Route-level redirects of the matched chain, outermost first.
        for (size_t idx : leaf->chain) {
          const RouteDef* def = nodes_[idx].def;
          if (!def->redirect) continue;
          if (auto r = def->redirect(probe); r && *r != current) {
            target = r;
            break;
          }
        }
      }
    } catch (const std::exception& e) {
      return {errorState(current, std::string("Redirect failed: ") + e.what())};
    }
    if (target && *target != current) {
      if (auto failure = follow(*target)) return {errorState(current, *failure)};
      continue;
    }
    if (!found) return {errorState(current, "Page not found")};
    for (auto& page : pages) page.pageKey = nextKey();
    return pages;
  }
}

nlohmann::json Router::encodeExtra(const std::any& extra) const {
  return config_.encodeExtra ? config_.encodeExtra(extra) : nlohmann::json();
}

void Router::go(std::string_view location, const std::any& extra) {
  nlohmann::json plain = encodeExtra(extra);
  stack_ = resolve(location, extra);
  stack_.back().plainExtra = std::move(plain);
  notify(StackChangeKind::reset);
}

void Router::push(std::string_view location, const std::any& extra) {
  nlohmann::json plain = encodeExtra(extra);
  auto pages = resolve(location, extra);
  pages.back().plainExtra = std::move(plain);
  stack_.push_back(std::move(pages.back()));
  notify(StackChangeKind::push);
}

void Router::replace(std::string_view location, const std::any& extra) {
  nlohmann::json plain = encodeExtra(extra);
  auto pages = resolve(location, extra);
  pages.back().plainExtra = std::move(plain);
  stack_.back() = std::move(pages.back());
  notify(StackChangeKind::replace);
}

bool Router::pop() {
  if (!canPop()) return false;
  stack_.pop_back();
  notify(StackChangeKind::pop);
  return true;
}

bool Router::removePage(const std::string& pageKey) {
  if (!canPop()) return false;
  if (stack_.back().pageKey == pageKey) return pop();
  for (auto it = stack_.begin(); it != stack_.end(); ++it) {
    if (it->pageKey != pageKey) continue;
    stack_.erase(it);
    notify(StackChangeKind::reset);
    return true;
  }
  return false;
}

void Router::refresh() {
  const RouterState& top = state();
  auto pages = resolve(top.location, top.extra);
  const RouterState& next = pages.back();
  if (next.location == top.location && next.error == top.error && next.page == top.page) return;
  pages.back().plainExtra = top.plainExtra;
  stack_ = std::move(pages);
  notify(StackChangeKind::reset);
}

std::string Router::namedLocation(const std::string& name,
                                  const std::map<std::string, std::string>& params,
                                  const QueryParameters& query) const {
  for (const auto& node : nodes_) {
    if (node.def->shell || node.def->name != name) continue;
    std::string path;
    for (const auto& seg : node.pattern) {
      if (seg.starts_with(':')) {
        auto it = params.find(seg.substr(1));
        if (it == params.end()) throw StateError("Missing route parameter " + seg.substr(1));
        path += "/" + percentEncode(it->second);
      } else {
        path += "/" + seg;
      }
    }
    if (path.empty()) path = "/";
    for (size_t i = 0; i < query.size(); ++i) {
      path +=
          (i ? "&" : "?") + percentEncode(query[i].first) + "=" + percentEncode(query[i].second);
    }
    return path;
  }
  throw StateError("Unknown route name " + name);
}

int Router::addListener(Listener listener) {
  const int id = nextListenerId_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void Router::removeListener(int id) { listeners_.erase(id); }

void Router::notify(StackChangeKind kind) {
  auto snapshot = listeners_;
  for (auto& [id, listener] : snapshot) listener(kind);
}

std::vector<std::string> splitPathSegments(std::string_view path) {
  std::vector<std::string> out;
  while (!path.empty()) {
    const auto slash = path.find('/');
    std::string_view seg = path.substr(0, slash);
    if (!seg.empty()) out.emplace_back(seg);
    if (slash == std::string_view::npos) break;
    path = path.substr(slash + 1);
  }
  return out;
}

}  // namespace ombrix

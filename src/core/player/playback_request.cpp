#include "core/player/playback_request.h"

#include <cmath>

namespace ombrix {

namespace {

constexpr const char* kNextEpisode = "nextEpisode";

// Releases a chain whose head we own, node by node: each node's own link is
// cut before the node goes, so no destructor runs into the next one.
void releaseChain(PlaybackRequestLink link, PlaybackRequestLink (*takeNext)(PlaybackRequest&)) {
  while (link && link.use_count() == 1) {
    // The only owner may change the node: it was made non-const and nothing
    // else can observe it any more.
    auto& node = const_cast<PlaybackRequest&>(*link);
    PlaybackRequestLink after = takeNext(node);
    link = std::move(after);
  }
}

}  // namespace

PlaybackRequest& PlaybackRequest::operator=(PlaybackRequest&& other) noexcept {
  if (this != &other) {
    PlaybackRequestLink old = takeNextLink();
    values_ = std::move(other.values_);
    releaseChain(std::move(old), [](PlaybackRequest& r) { return r.takeNextLink(); });
  }
  return *this;
}

PlaybackRequest::~PlaybackRequest() {
  releaseChain(takeNextLink(), [](PlaybackRequest& r) { return r.takeNextLink(); });
}

PlaybackRequestLink PlaybackRequest::takeNextLink() {
  auto it = values_.find(kNextEpisode);
  if (it == values_.end()) return nullptr;
  auto* link = std::any_cast<PlaybackRequestLink>(&it->second);
  if (!link) return nullptr;
  PlaybackRequestLink out = std::move(*link);
  it->second.reset();
  return out;
}

std::optional<PlaybackRequest> PlaybackRequest::fromExtra(const std::any& extra) {
  if (const auto* map = std::any_cast<RouteExtraMap>(&extra)) return PlaybackRequest(*map);
  if (const auto* request = std::any_cast<PlaybackRequest>(&extra)) return *request;
  return std::nullopt;
}

bool PlaybackRequest::hasValue(const std::string& key) const {
  auto it = values_.find(key);
  return it != values_.end() && it->second.has_value();
}

std::optional<std::string> PlaybackRequest::text(const std::string& key) const {
  if (const auto* v = get<std::string>(key)) return *v;
  return std::nullopt;
}

std::optional<int64_t> PlaybackRequest::integer(const std::string& key) const {
  if (const auto* v = get<int64_t>(key)) return *v;
  if (const auto* v = get<int>(key)) return *v;
  if (const auto* v = get<double>(key)) {
    if (!std::isfinite(*v) || std::abs(*v) >= 9.2e18) return std::nullopt;
    return static_cast<int64_t>(std::trunc(*v));
  }
  return std::nullopt;
}

std::optional<bool> PlaybackRequest::flag(const std::string& key) const {
  if (const auto* v = get<bool>(key)) return *v;
  return std::nullopt;
}

PlaybackContentType PlaybackRequest::contentType() const {
  if (auto stated = text("playbackContentType")) {
    if (*stated == "live") return PlaybackContentType::live;
    if (*stated == "movie") return PlaybackContentType::movie;
    if (*stated == "series") return PlaybackContentType::series;
    if (*stated == "replay") return PlaybackContentType::replay;
  }
  if (isLive()) return PlaybackContentType::live;
  if (hasValue("episodeId")) return PlaybackContentType::series;
  return PlaybackContentType::movie;
}

std::optional<std::string> PlaybackRequest::trackPreferenceScope() const {
  if (auto scope = text("trackPreferenceScope")) return scope;
  if (isLive()) {
    const auto channels = get<std::vector<Channel>>("liveChannels");
    const auto index = integer("liveInitialIndex");
    if (channels && index && *index >= 0 && static_cast<size_t>(*index) < channels->size()) {
      return (*channels)[static_cast<size_t>(*index)].id;
    }
  }
  return channelId();
}

std::map<std::string, std::string> PlaybackRequest::streamHeaders() const {
  if (const auto* v = get<std::map<std::string, std::string>>("streamHeaders")) return *v;
  return {};
}

std::vector<Channel> PlaybackRequest::liveChannels() const {
  if (const auto* v = get<std::vector<Channel>>("liveChannels")) return *v;
  return {};
}

std::vector<std::string> PlaybackRequest::textList(const std::string& key) const {
  if (const auto* v = get<std::vector<std::string>>(key)) return *v;
  return {};
}

PlaybackRequestLink PlaybackRequest::previousEpisode() const {
  if (const auto* v = get<PlaybackRequestLink>("previousEpisode")) return *v;
  return nullptr;
}

PlaybackRequestLink PlaybackRequest::nextEpisode() const {
  if (const auto* v = get<PlaybackRequestLink>(kNextEpisode)) return *v;
  return nullptr;
}

EpisodeCatalogRef PlaybackRequest::episodeCatalog() const {
  if (const auto* v = get<EpisodeCatalogRef>("episodeCatalog")) return *v;
  return nullptr;
}

void PlaybackRequest::setPreviousEpisode(PlaybackRequestLink previous) {
  values_["previousEpisode"] = std::move(previous);
}

void PlaybackRequest::setNextEpisode(PlaybackRequestLink next) {
  PlaybackRequestLink old = takeNextLink();
  if (next) {
    values_[kNextEpisode] = std::move(next);
  } else {
    values_[kNextEpisode] = std::any();
  }
  releaseChain(std::move(old), [](PlaybackRequest& r) { return r.takeNextLink(); });
}

void PlaybackRequest::setEpisodeCatalog(EpisodeCatalogRef catalog) {
  values_["episodeCatalog"] = std::move(catalog);
}

size_t PlaybackRequest::chainLength() const {
  size_t n = 0;
  for (PlaybackRequestLink link = nextEpisode(); link; link = link->nextEpisode()) ++n;
  return n;
}

}  // namespace ombrix

#include "core/player/play_launcher.h"

#include <exception>
#include <unordered_map>

#include "core/sources/m3u_playback.h"
#include "core/sources/xtream/xtream_url_builder.h"

namespace ombrix {

namespace {

bool needsXtreamRow(const Channel& channel) {
  return channel.streamUrl.empty() && channel.xtreamId.has_value();
}

std::optional<std::string> urlOfRow(const LocalChannel& row) {
  if (!row.streamUrl || row.streamUrl->empty()) return std::nullopt;
  return parseM3uStreamUrl(*row.streamUrl).url;
}

}  // namespace

bool PlayLauncher::isAddonLive(const Channel& channel) {
  return channel.sourceId.starts_with(kAddonLivePrefix);
}

std::optional<std::string> PlayLauncher::ownUrl(const Channel& channel) {
  if (channel.streamUrl.empty()) return std::nullopt;
  if (isAddonLive(channel)) return channel.streamUrl;
  return parseM3uStreamUrl(channel.streamUrl).url;
}

QCoro::Task<std::optional<std::string>> PlayLauncher::resolveUrl(PlayLauncherServices services,
                                                                 Channel channel) {
  if (auto own = ownUrl(channel)) co_return own;
  if (isAddonLive(channel)) {
    if (!services.resolveAddonLiveUrl) co_return std::nullopt;
    auto task = services.resolveAddonLiveUrl(channel);
    co_return co_await std::move(task);
  }
  if (!channel.xtreamId) co_return std::nullopt;
  std::vector<std::string> ids{channel.id};
  auto rowsTask = services.findRowsByIds(std::move(ids));
  std::vector<LocalChannel> rows = co_await std::move(rowsTask);
  if (rows.empty()) co_return std::nullopt;
  auto profileTask = services.currentProfileId();
  std::string profileId = co_await std::move(profileTask);
  auto urlTask = services.urlBuilder->buildUrl(rows.front(), profileId);
  co_return co_await std::move(urlTask);
}

QCoro::Task<std::vector<std::optional<std::string>>> PlayLauncher::resolveUrls(
    PlayLauncherServices services, std::vector<Channel> channels) {
  std::vector<std::optional<std::string>> out(channels.size());
  std::vector<std::string> ids;
  for (size_t i = 0; i < channels.size(); ++i) {
    if (needsXtreamRow(channels[i]) && !isAddonLive(channels[i])) {
      ids.push_back(channels[i].id);
    } else {
      out[i] = ownUrl(channels[i]);
    }
  }
  if (ids.empty()) co_return out;

  // The profile is asked once; its failure matters only where a row needs it.
  std::string profileId;
  std::exception_ptr profileError;
  try {
    auto profileTask = services.currentProfileId();
    profileId = co_await std::move(profileTask);
  } catch (...) {
    profileError = std::current_exception();
  }
  auto rowsTask = services.findRowsByIds(std::move(ids));
  std::vector<LocalChannel> rows = co_await std::move(rowsTask);
  std::unordered_map<std::string, const LocalChannel*> byId;
  for (const LocalChannel& row : rows) byId.emplace(row.id, &row);

  std::vector<std::pair<size_t, const LocalChannel*>> found;
  for (size_t i = 0; i < channels.size(); ++i) {
    if (!needsXtreamRow(channels[i]) || isAddonLive(channels[i])) continue;
    if (auto it = byId.find(channels[i].id); it != byId.end()) found.emplace_back(i, it->second);
  }
  if (!found.empty() && profileError) std::rethrow_exception(profileError);

  // Every URL is started before the first is awaited, so credential fetches
  // and live-format choices of different sources overlap.
  std::vector<std::pair<size_t, QCoro::Task<std::optional<std::string>>>> pending;
  pending.reserve(found.size());
  for (const auto& [index, row] : found) {
    pending.emplace_back(index, services.urlBuilder->buildUrl(*row, profileId));
  }
  for (auto& [index, task] : pending) out[index] = co_await std::move(task);
  co_return out;
}

QCoro::Task<std::optional<std::string>> PlayLauncher::resolveByChannelId(
    PlayLauncherServices services, std::string channelId, std::function<bool()> stillMounted) {
  std::vector<std::string> ids{channelId};
  auto rowsTask = services.findRowsByIds(std::move(ids));
  std::vector<LocalChannel> rows = co_await std::move(rowsTask);
  if (rows.empty()) co_return std::nullopt;
  LocalChannel row = std::move(rows.front());
  if (auto own = urlOfRow(row)) co_return own;
  if (!row.xtreamId) co_return std::nullopt;
  if (stillMounted && !stillMounted()) co_return std::nullopt;
  auto profileTask = services.currentProfileId();
  std::string profileId = co_await std::move(profileTask);
  if (stillMounted && !stillMounted()) co_return std::nullopt;
  auto urlTask = services.urlBuilder->buildUrl(row, profileId);
  co_return co_await std::move(urlTask);
}

PlaybackContentType playbackContentTypeForRoute(const nlohmann::json& request) {
  if (!request.is_object()) return PlaybackContentType::movie;
  if (auto it = request.find("playbackContentType"); it != request.end() && it->is_string()) {
    const std::string& v = it->get_ref<const std::string&>();
    if (v == "replay") return PlaybackContentType::replay;
    if (v == "series") return PlaybackContentType::series;
    if (v == "live") return PlaybackContentType::live;
    if (v == "movie") return PlaybackContentType::movie;
  }
  if (auto it = request.find("isLive");
      it != request.end() && it->is_boolean() && it->get<bool>()) {
    return PlaybackContentType::live;
  }
  if (auto it = request.find("episodeId"); it != request.end() && !it->is_null()) {
    return PlaybackContentType::series;
  }
  return PlaybackContentType::movie;
}

std::optional<std::string> stremioEpisodeIdForPlayback(const nlohmann::json& request) {
  if (!request.is_object()) return std::nullopt;
  for (const char* key : {"episodeId", "channelId"}) {
    auto it = request.find(key);
    if (it == request.end() || !it->is_string()) continue;
    const std::string& v = it->get_ref<const std::string&>();
    if (v.starts_with("stremio:ep:")) return v;
  }
  return std::nullopt;
}

bool allSeriesEpisodesWatched(const std::vector<std::string>& episodeKeys,
                              const std::set<std::string>& watchedKeys) {
  if (episodeKeys.empty()) return false;
  std::set<std::string> seen;
  for (const auto& key : episodeKeys) {
    if (!seen.insert(key).second || !watchedKeys.contains(key)) return false;
  }
  return true;
}

}  // namespace ombrix

/*
 * Finds the add-on streams of one live channel and answers with the current quality variant as
 * JSON, extended by the variant list and the installation id. A null JSON value means there is no
 * answer. The session is checked before the lookup and again after the single wait, since it can
 * close or lose the playback profile meanwhile.
 */
#include <algorithm>

#include <QPointer>

#include "core/player/native_addon_variants.h"
#include "core/player/player_live_identity.h"
#include "core/player/player_progress.h"

namespace ombrix {

QCoro::Task<nlohmann::json> PlayerLiveIdentity::resolveNativeLiveAddon(std::string sourceId,
                                                                       std::string channelId) {
  QPointer<PlayerSession> guard(&s_);
  auto open = [guard] {
    return guard && !guard->isDisposed() && !guard->isClosing() &&
           guard->facets().progress->ownsPlaybackProfile();
  };
  if (!open()) co_return nlohmann::json();
  const std::vector<Channel>& list = s_.liveChannels();
  const auto entry = std::find_if(list.begin(), list.end(), [&](const Channel& c) {
    return c.sourceId == sourceId && c.id == channelId;
  });
  if (entry == list.end() || !entry->sourceId.starts_with("stremio-live:"))
    co_return nlohmann::json();
  const LivePlayerServices& live = s_.services().live;
  if (!live.addonLiveStreams) co_return nlohmann::json();
  std::vector<StremioStreamEntry> streams;
  {
    // The iterator points into the session's list, which can be replaced during this wait, so
    // nothing reads it afterwards.
    auto resolving = live.addonLiveStreams(*entry, s_.stremioLiveInstallationId());
    streams = co_await std::move(resolving);
  }
  if (!open()) co_return nlohmann::json();
  // The first stream with a URL counts as the current one: if the first of three has none, the
  // second is taken.
  const auto playable = std::find_if(streams.begin(), streams.end(),
                                     [](const auto& e) { return !e.stream.url.empty(); });
  if (playable == streams.end()) co_return nlohmann::json();
  const std::string installationId = playable->addonEntryId;
  if (live.addonInstallationDisabled && live.addonInstallationDisabled(installationId)) {
    co_return nlohmann::json();
  }
  const std::vector<nlohmann::json> variants =
      buildNativeStremioQualityVariants(streams, playable->stream.url);
  const auto current = std::find_if(variants.begin(), variants.end(), [](const nlohmann::json& v) {
    return v.value("is_current", false);
  });
  if (current == variants.end()) co_return nlohmann::json();
  nlohmann::json answer = *current;
  answer["quality_variants"] = variants;
  answer["installation_id"] = installationId;
  co_return answer;
}

}  // namespace ombrix

/*
 * Works out the keys by which a channel can be recognised: a TMDB id with its content type, a
 * reference within its source, or a plain name. fromChannel gathers them, taking the reference
 * from channelSourceLocalRef. hasTmdb and hasSourceRef then decide which keys toIdentityBody
 * writes and WatchedCardIdentityKeys looks up.
 */
#include "models/content_identity.h"

#include "models/channel.h"

namespace ombrix {

namespace {

bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

std::optional<std::string> channelSourceLocalRef(const Channel& channel) {
  if (channel.sourceId.empty()) return std::nullopt;
  if (present(channel.sourceLocalRef)) return channel.sourceLocalRef;
  const auto xtream = [&]() -> std::optional<std::string> {
    if (channel.xtreamId) return std::to_string(*channel.xtreamId);
    return std::nullopt;
  };
  const auto stream = [&]() -> std::optional<std::string> {
    if (!channel.streamUrl.empty()) return channel.streamUrl;
    return std::nullopt;
  };
  const auto guide = [&]() -> std::optional<std::string> {
    if (present(channel.tvgId)) return channel.tvgId;
    return std::nullopt;
  };
  // The order decides the key: with xtreamId 7 and tvgId "a", a live channel gives "7" and a movie
  // gives "a".
  if (channel.type == "live") {
    if (auto ref = xtream()) return ref;
    if (auto ref = stream()) return ref;
    return guide();
  }
  if (auto ref = guide()) return ref;
  if (auto ref = xtream()) return ref;
  return stream();
}

ContentIdentity ContentIdentity::fromChannel(const Channel& channel) {
  ContentIdentity identity;
  if (channel.type != "live") identity.tmdbId = channel.tmdbId;
  if (!channel.sourceId.empty()) identity.sourceId = channel.sourceId;
  identity.sourceLocalRef = channelSourceLocalRef(channel);
  identity.channelName = channel.name;
  identity.contentType = channel.type;
  return identity;
}

bool ContentIdentity::hasTmdb() const {
  return tmdbId && *tmdbId >= 1 && (contentType == "movie" || contentType == "series");
}

bool ContentIdentity::hasSourceRef() const { return present(sourceId) && present(sourceLocalRef); }

nlohmann::ordered_json ContentIdentity::toIdentityBody() const {
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  // The name stands in only when no TMDB id is usable; the source pair is added either way, and
  // with none of these the body is an empty object.
  if (hasTmdb()) {
    body["tmdb_id"] = *tmdbId;
    body["content_type"] = contentType;
  } else if (present(channelName)) {
    body["channel_name"] = *channelName;
  }
  if (hasSourceRef()) {
    body["source_id"] = *sourceId;
    body["source_local_ref"] = *sourceLocalRef;
  }
  return body;
}

bool WatchedCardIdentityKeys::contains(const Channel& channel) const {
  if (ids.contains(channel.id)) return true;
  const ContentIdentity identity = ContentIdentity::fromChannel(channel);
  // TMDB id 42 of a movie is looked up as "42:movie", so a series numbered 42 does not match. A
  // miss here still falls through to the source key.
  if (identity.hasTmdb() &&
      tmdbKeys.contains(std::to_string(*identity.tmdbId) + ":" + identity.contentType)) {
    return true;
  }
  if (!identity.hasSourceRef()) return false;
  return sourceKeys.contains(*identity.sourceId + ":" + *identity.sourceLocalRef);
}

}  // namespace ombrix

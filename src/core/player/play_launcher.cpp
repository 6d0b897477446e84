/*
 * Turns a request to play a channel into a player route. Both launch methods first refuse a source
 * that may no longer be used, then try to bring back a minimised live player, then settle the URL
 * and its headers and push the finished request. Lookups come from PlayLauncherServices, whose
 * optional parts fall back to process-wide objects or are skipped. The coroutines take their
 * arguments by value, so these survive a suspension even when the caller's own objects do not. The
 * free functions at the end classify a stored request and check watched episodes.
 */
#include "core/player/play_launcher.h"

#include <exception>
#include <unordered_map>

#include <QUrl>

#include "base/async/async.h"
#include "core/live/live_channel_selection_key.h"
#include "core/player/native_player_presentation.h"
#include "core/player/persistent_player_presentation.h"
#include "core/preferences/token_storage.h"
#include "core/sources/source_share_access.h"
#include "core/sources/xtream/xtream_url_builder.h"
#include "models/m3u/m3u_playback.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

// Such a channel has only an Xtream id; its URL must be built from the stored row.
bool needsXtreamRow(const Channel& channel) {
  return channel.streamUrl.empty() && channel.xtreamId.has_value();
}

std::optional<std::string> urlOfRow(const LocalChannel& row) {
  if (!row.streamUrl || row.streamUrl->empty()) return std::nullopt;
  return parseM3uStreamUrl(*row.streamUrl).url;
}

constexpr std::chrono::milliseconds kUnavailableDuration{3000};

// A check supplied by the services replaces the process-wide one entirely. announceBlocked()
// follows the same rule for the notice.
bool canUse(const PlayLauncherServices& services, const std::string& sourceId) {
  if (services.canUseSource) return services.canUseSource(sourceId);
  return SourceShareAccess::instance().canUse(sourceId);
}

void announceBlocked(const PlayLauncherServices& services, const std::string& sourceId) {
  if (services.notifyBlocked) {
    services.notifyBlocked(sourceId);
  } else {
    SourceShareAccess::instance().notifyBlocked(sourceId);
  }
}

NativePlayerPresentation& nativePlayer(const PlayLauncherServices& services) {
  return services.nativePlayer ? *services.nativePlayer : NativePlayerPresentation::instance();
}

// Stays silent when the launching view is gone or the context has no way to show messages.
void showUnavailable(const LaunchContext& context) {
  if (!context.mounted() || !context.showMessage) return;
  context.showMessage(AppLocalizations::instance().playbackUnavailableCheckSource(),
                      kUnavailableDuration);
}

void startTmdbValidation(const PlayLauncherServices& services, const std::string& channelId) {
  if (services.ensureTmdbValidated) services.ensureTmdbValidated(channelId);
}

void pushPlayer(const LaunchContext& context, PlaybackRequest request) {
  // Detached, so a launch reports success once the route has been started and does not wait for it
  // to end.
  detach(context.pushPlayer(std::move(request)), "player-route");
}

// The request's stated content type, or the default of a launch.
void setDefaultContentType(PlaybackRequest& request, const Channel& channel) {
  // A type stated by the request stands. Otherwise a live request gets "live" whatever the
  // channel's own type says.
  if (request.contains("playbackContentType")) return;
  request.set("playbackContentType", request.isLive() ? std::string("live") : channel.type);
}

void addLiveIdentity(PlaybackRequest& request, const Channel& channel) {
  for (auto& [key, value] : PlayLauncher::liveIdentityExtra(channel, request)) {
    request.set(key, std::move(value));
  }
}

bool isHttpUrl(const std::string& url) {
  const QUrl parsed(QString::fromStdString(url));
  if (!parsed.isValid()) return false;
  const QString scheme = parsed.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

void mergeHeaders(std::map<std::string, std::string>& into, const StreamHeaders& headers) {
  // A later value replaces an earlier one of the same name, so the order of calls in
  // streamHeaders() is the order of precedence.
  for (const auto& [name, value] : headers) into[name] = value;
}

// A live request of the channel itself may bring back a minimised player.
// (Every task is named before it is awaited: temporaries inside a co_await
// expression are not safe with our compiler.)
QCoro::Task<bool> tryLiveRestore(PlayLauncherServices services, Channel channel,
                                 PlaybackRequest extra) {
  if (!extra.isLive() || extra.isTrue("forceNewPlayback")) co_return false;
  // A request may name another item than the channel it came with. The minimised player is
  // compared with the channel, so such a request goes on to a normal launch.
  if (extra.channelId().value_or(channel.id) != channel.id) co_return false;
  std::optional<std::string> key = liveChannelSelectionKey(
      extra.text("liveCategoryId"), extra.get<std::vector<Channel>>("liveChannels"));
  auto restoring =
      PlayLauncher::restoreLiveChannel(std::move(services), std::move(channel), std::move(key));
  co_return co_await std::move(restoring);
}

// The URL of the channel, or of the other item the request names.
QCoro::Task<std::optional<std::string>> resolveForLaunch(QPointer<QObject> view,
                                                         PlayLauncherServices services,
                                                         Channel channel, PlaybackRequest extra) {
  const std::optional<std::string> other = extra.channelId();
  if (!other || *other == channel.id) {
    auto resolving = PlayLauncher::resolveUrl(std::move(services), std::move(channel));
    co_return co_await std::move(resolving);
  }
  // The copied QPointer turns null when the view is destroyed, which lets the lookup stop early.
  std::function<bool()> stillMounted = [view] { return !view.isNull(); };
  auto resolving =
      PlayLauncher::resolveByChannelId(std::move(services), *other, std::move(stillMounted));
  co_return co_await std::move(resolving);
}

}  // namespace

bool PlayLauncher::isAddonLive(const Channel& channel) {
  return channel.sourceId.starts_with(kAddonLivePrefix);
}

// The URL the channel carries itself, with no lookup. Add-on live URLs are returned untouched;
// others lose their pipe headers, which streamHeaders() collects separately.
std::optional<std::string> PlayLauncher::ownUrl(const Channel& channel) {
  if (channel.streamUrl.empty()) return std::nullopt;
  if (isAddonLive(channel)) return channel.streamUrl;
  return parseM3uStreamUrl(channel.streamUrl).url;
}

// Tries the sources in order of cost: the channel's own URL, the add-on resolver for add-on live
// channels, then a URL built from the stored row and the current profile. An empty result means
// there was nothing to resolve from or the resolver found none.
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

// Batch form with one row lookup for the whole list; each result keeps the index of its channel.
// Given A with its own URL, B with an Xtream row and C with an Xtream id but no row, the lookup
// asks for B and C, and the result is A's URL, B's built URL and an empty entry. Add-on live
// channels get only the URL they carry; their resolver is not asked.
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
  // Points into `rows`, which must therefore stay unchanged until the URLs are built. Should an id
  // occur twice, emplace keeps the first row.
  std::unordered_map<std::string, const LocalChannel*> byId;
  for (const LocalChannel& row : rows) byId.emplace(row.id, &row);

  std::vector<std::pair<size_t, const LocalChannel*>> found;
  for (size_t i = 0; i < channels.size(); ++i) {
    if (!needsXtreamRow(channels[i]) || isAddonLive(channels[i])) continue;
    if (auto it = byId.find(channels[i].id); it != byId.end()) found.emplace_back(i, it->second);
  }
  // With no row found, a failed profile read is dropped and the URLs gathered so far are still
  // returned.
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

// Only the id is known here, so the row is read first, and a URL stored in it wins over one built
// from its Xtream id. An empty `stillMounted` means the work is not tied to a view.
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
  // Asked again because the view may have gone during the profile read; no URL is then built for
  // it.
  if (stillMounted && !stillMounted()) co_return std::nullopt;
  auto urlTask = services.urlBuilder->buildUrl(row, profileId);
  co_return co_await std::move(urlTask);
}

// True when a live restore handled the request or a route was pushed; false when the source was
// blocked, no URL was found or the view went away. Unlike launchWithExtra(), it resolves the URL
// even if the request brings one.
QCoro::Task<bool> PlayLauncher::launch(LaunchContext context, PlayLauncherServices services,
                                       Channel channel, PlaybackRequest extra, std::string title) {
  auto blocking = blockExpiredSource(services, channel);
  if (co_await std::move(blocking)) co_return false;
  auto restoring = tryLiveRestore(services, channel, extra);
  if (co_await std::move(restoring)) co_return true;
  startTmdbValidation(services, channel.id);
  auto resolving = resolveForLaunch(context.view, services, channel, extra);
  const std::optional<std::string> url = co_await std::move(resolving);
  if (!url || url->empty()) {
    showUnavailable(context);
    co_return false;
  }
  // The view can go away during each await, so this is asked after resolving and again after
  // reading the headers; no route is pushed for a view that is gone.
  if (!context.mounted()) co_return false;
  auto reading = streamHeaders(services, channel, extra, *url);
  std::map<std::string, std::string> headers = co_await std::move(reading);
  if (!context.mounted()) co_return false;

  // Starts from the whole request, so its other entries reach the player. The URL and title are
  // replaced, while a channel id is filled in only when the request has none.
  PlaybackRequest request = extra;
  setDefaultContentType(request, channel);
  addLiveIdentity(request, channel);
  request.set("streamUrl", *url);
  // For these streams streamHeaders() returns an empty map, and setting it would wipe out headers
  // the request brought along.
  if (!isAddonLive(channel) && !extra.isTrue("stremioStream")) {
    request.set("streamHeaders", std::move(headers));
  }
  request.set("title", std::move(title));
  if (!extra.contains("channelId")) request.set("channelId", channel.id);
  pushPlayer(context, std::move(request));
  co_return true;
}

// Like launch(), but a URL in the request is used as given, and the title and channel id are left
// as the request has them.
QCoro::Task<bool> PlayLauncher::launchWithExtra(LaunchContext context,
                                                PlayLauncherServices services, Channel channel,
                                                PlaybackRequest extra) {
  auto blocking = blockExpiredSource(services, channel);
  if (co_await std::move(blocking)) co_return false;
  auto restoring = tryLiveRestore(services, channel, extra);
  if (co_await std::move(restoring)) co_return true;
  std::optional<std::string> url = extra.text("streamUrl");
  // An empty text counts as no URL, so the item is looked up below, or reported as unavailable for
  // an add-on stream.
  if (url && url->empty()) url.reset();

  if (extra.isTrue("stremioStream")) {
    // An add-on stream plays as the add-on gave it: nothing is resolved.
    if (!url) {
      showUnavailable(context);
      co_return false;
    }
    if (!context.mounted()) co_return false;
    PlaybackRequest request = extra;
    setDefaultContentType(request, channel);
    addLiveIdentity(request, channel);
    request.set("streamUrl", *url);
    pushPlayer(context, std::move(request));
    co_return true;
  }

  startTmdbValidation(services, extra.channelId().value_or(channel.id));
  if (!url) {
    auto resolving = resolveForLaunch(context.view, services, channel, extra);
    url = co_await std::move(resolving);
  }
  if (!url || url->empty()) {
    showUnavailable(context);
    co_return false;
  }
  if (!context.mounted()) co_return false;
  // Must come before the URL is stripped below, while its pipe headers are still in it.
  auto reading = streamHeaders(services, channel, extra, *url);
  std::map<std::string, std::string> headers = co_await std::move(reading);
  // The request carries the bare URL; its pipe headers travel in "streamHeaders".
  if (!isAddonLive(channel)) url = parseM3uStreamUrl(*url).url;
  if (!context.mounted()) co_return false;

  PlaybackRequest request = extra;
  setDefaultContentType(request, channel);
  addLiveIdentity(request, channel);
  request.set("streamUrl", *url);
  if (!isAddonLive(channel)) request.set("streamHeaders", std::move(headers));
  pushPlayer(context, std::move(request));
  co_return true;
}

QCoro::Task<bool> PlayLauncher::restoreLiveChannel(PlayLauncherServices services, Channel channel,
                                                   std::optional<std::string> selectionKey) {
  auto blocking = blockExpiredSource(services, channel);
  // True means handled: the block has been announced, and the caller must not go on to start
  // playback.
  if (co_await std::move(blocking)) co_return true;
  std::optional<std::string> groupKey;
  // The group key stays empty for a channel with a raw live name and when live channels are kept
  // separate. Add-on live channels do not read that setting and pass their key.
  if (!channel.useRawLiveName) {
    bool separate = false;
    if (!isAddonLive(channel)) {
      auto reading = services.separateLiveChannels ? services.separateLiveChannels()
                                                   : TokenStorage::getSeparateLiveChannels();
      separate = co_await std::move(reading);
    }
    if (!separate) groupKey = channel.effectiveLiveGroupKey();
  }
  // The two functions below point at the services in this coroutine's frame, so they must not be
  // called after it has finished.
  const PlayLauncherServices* s = &services;
  std::function<bool(const std::string&)> allowed = [s](const std::string& id) {
    return canUse(*s, id);
  };
  std::function<void(const std::string&)> announce = [s](const std::string& id) {
    announceBlocked(*s, id);
  };
  auto restoredNative = nativePlayer(services).restoreLiveChannel(
      channel.id, groupKey, selectionKey, channel.sourceId, std::move(allowed),
      std::move(announce));
  // The native player is asked first; the persistent one gets its turn only when that did not take
  // the request.
  if (co_await std::move(restoredNative)) co_return true;
  if (!services.persistentPlayer.restoreLiveChannel) co_return false;
  auto restoring = services.persistentPlayer.restoreLiveChannel(channel.id, groupKey, selectionKey,
                                                                channel.sourceId);
  co_return co_await std::move(restoring);
}

// False when the source may be used or the channel names none. Otherwise it announces the block,
// stops the native player and closes the persistent one if they play that source, and returns
// true.
QCoro::Task<bool> PlayLauncher::blockExpiredSource(PlayLauncherServices services, Channel channel) {
  const std::string sourceId = channel.sourceId;
  if (sourceId.empty() || canUse(services, sourceId)) co_return false;
  announceBlocked(services, sourceId);

  NativePlayerPresentation& native = nativePlayer(services);
  if (native.sessionId() &&
      (native.sourceId() == sourceId || native.playingSourceId() == sourceId)) {
    auto stopping = native.stop();
    co_await std::move(stopping);
  }

  const PersistentPlayerAccess& persistent = services.persistentPlayer;
  if (persistent.isOpen && persistent.isOpen()) {
    // Reading the identity suspends, and another player may open in the meantime. If the counter
    // was 4 before and is 5 afterwards, the identity belongs to the old player and the new one is
    // left open. Without a counter only isOpen() is asked again.
    const uint64_t session = persistent.sessionCounter ? persistent.sessionCounter() : 0;
    std::optional<LivePlaybackIdentity> identity;
    if (persistent.readLiveIdentity) {
      auto reading = persistent.readLiveIdentity();
      identity = co_await std::move(reading);
    }
    const bool sameSession = persistent.isOpen() &&
                             (!persistent.sessionCounter || persistent.sessionCounter() == session);
    if (sameSession && identity && identity->sourceId == sourceId && persistent.close) {
      auto closing = persistent.close();
      co_await std::move(closing);
    }
  }
  co_return true;
}

// The functions keep a plain pointer, so the presentation must outlive the access object and the
// tasks it starts.
PersistentPlayerAccess PersistentPlayerAccess::of(PersistentPlayerPresentation& presentation) {
  PersistentPlayerPresentation* p = &presentation;
  PersistentPlayerAccess access;
  access.isOpen = [p] { return p->shown(); };
  access.sessionCounter = [p] { return p->sessionCounter(); };
  access.readLiveIdentity = [p]() -> QCoro::Task<std::optional<LivePlaybackIdentity>> {
    // Copied, because dismiss() may clear the installed callbacks while the reading is suspended,
    // and the callable must live as long as its coroutine.
    auto reader = p->callbacks().readLiveIdentity;
    if (!reader) co_return std::nullopt;
    auto reading = reader();
    co_return co_await std::move(reading);
  };
  access.close = [p]() { return p->close(); };
  access.restoreLiveChannel = [p](std::string channelId, std::optional<std::string> liveGroupKey,
                                  std::optional<std::string> selectionKey, std::string sourceId) {
    return p->restoreLiveChannel(std::move(channelId), std::move(liveGroupKey),
                                 std::move(selectionKey), std::move(sourceId));
  };
  return access;
}

// Merges headers from weakest to strongest: the channel's, the request's, the playback options',
// those in the stored URL and those in the launched URL. A User-Agent in the launched URL thus
// replaces one from the options. Add-on streams and URLs that are not HTTP or HTTPS get none.
QCoro::Task<std::map<std::string, std::string>> PlayLauncher::streamHeaders(
    PlayLauncherServices services, Channel channel, PlaybackRequest extra, std::string url) {
  std::map<std::string, std::string> merged;
  if (isAddonLive(channel) || extra.isTrue("stremioStream")) co_return merged;
  const M3uStreamUrl launched = parseM3uStreamUrl(url);
  if (!isHttpUrl(launched.url)) co_return merged;

  const std::string id = extra.channelId().value_or(channel.id);
  // False when the request plays another item; the channel's own fields and headers then say
  // nothing about it and are left out.
  const bool own = id == channel.id;
  std::vector<std::string> ids{id};
  auto rowsTask = services.findRowsByIds(std::move(ids));
  const std::vector<LocalChannel> rows = co_await std::move(rowsTask);
  const LocalChannel* row = rows.empty() ? nullptr : &rows.front();

  // Prefers a non-empty value from the row and falls back to the channel only when it is the item
  // played. With neither, the result is empty, and without both source ids no playback options are
  // read.
  auto pick = [&](const std::string* fromRow,
                  const std::optional<std::string>& fromChannel) -> std::optional<std::string> {
    if (fromRow && !fromRow->empty()) return *fromRow;
    if (own && fromChannel && !fromChannel->empty()) return fromChannel;
    return std::nullopt;
  };
  const auto sourceId = pick(row ? &row->sourceId : nullptr, channel.sourceId);
  const auto sourceLocalRef = pick(row ? &row->sourceLocalRef : nullptr, channel.sourceLocalRef);
  const auto type = pick(row ? &row->type : nullptr, channel.type);
  std::string storedUrl;
  if (row && row->streamUrl) {
    storedUrl = *row->streamUrl;
  } else if (own) {
    storedUrl = channel.streamUrl;
  }

  std::optional<M3uPlaybackOptions> options;
  if (sourceId && sourceLocalRef && services.playbackOptions) {
    auto optionsTask = services.playbackOptions(*sourceId, *sourceLocalRef, type);
    options = co_await std::move(optionsTask);
  }

  if (own) {
    merged = channel.streamHeaders;
    if (const auto* overlay = extra.get<std::map<std::string, std::string>>("streamHeaders")) {
      for (const auto& [name, value] : *overlay) merged[name] = value;
    }
  }
  if (options) mergeHeaders(merged, options->headers);
  // A URL from ownUrl() or urlOfRow() arrives here already stripped, so its pipe headers are
  // recovered from the stored text. `launched` adds headers when the request brought a URL that
  // still has them.
  mergeHeaders(merged, parseM3uStreamUrl(storedUrl).headers);
  mergeHeaders(merged, launched.headers);
  co_return merged;
}

RouteExtraMap PlayLauncher::liveIdentityExtra(const Channel& channel,
                                              const PlaybackRequest& extra) {
  // For another item the channel's source and group would be the wrong identity, so nothing is
  // added.
  if (!extra.isLive() || extra.channelId().value_or(channel.id) != channel.id) return {};
  return RouteExtraMap{{"sourceId", channel.sourceId},
                       {"liveGroupKey", channel.effectiveLiveGroupKey()}};
}

// A known stated type decides; an unknown text or a value that is not a string falls through to
// the hints. With isLive true and an episodeId the result is live, because isLive is tested first.
// An episodeId of any kind except null gives series, and an empty request gives movie.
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
  // The episode id is tried first, but a value without the prefix does not end the search: "12" as
  // episodeId with "stremio:ep:5" as channelId gives the latter, prefix included.
  for (const char* key : {"episodeId", "channelId"}) {
    auto it = request.find(key);
    if (it == request.end() || !it->is_string()) continue;
    const std::string& v = it->get_ref<const std::string&>();
    if (v.starts_with("stremio:ep:")) return v;
  }
  return std::nullopt;
}

// Keys must be distinct as well as watched: a, b with a, b, c watched is true, while a, a is false
// even when a is watched. An empty list is false, so a series without known episodes does not
// count as finished.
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

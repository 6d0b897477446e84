/*
 * Answers the native zapping overlay's requests for channels, a channel's day guide and its
 * quality variants. install connects the channel to handle, which picks a loader by method name;
 * each loader reads through the provider container or the supplied Reads and returns a JSON text.
 * Channel lists and variants are built in two stages: first URLs, stored options and, for lists,
 * accounts are gathered, then each entry is written from them. Lists gathered side by side are
 * matched by index, so their order and length must be kept.
 */
#include "app/player/zapping_overlay_channel.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "core/player/channel_playback_options.h"
#include "core/player/play_launcher.h"
#include "core/player/zapping_overlay_service.h"
#include "core/sources/xtream/xtream_playlist_connection.h"
#include "core/sync/source_actions.h"
#include "data/local/channel_from_local.h"
#include "data/local/repositories/local_channel_repository.h"
#include "data/local/repositories/local_epg_repository.h"
#include "data/local/stores/m3u_playback_store.h"
#include "providers/local_database_cells.h"
#include "providers/play_launcher_cells.h"
#include "providers/player_quality_variants_cells.h"
#include "providers/source_actions_cells.h"
#include "providers/source_cells.h"
#include "providers/xtream_url_builder_cells.h"
#include "runtime/logging/app_logger.h"

namespace ombrix {

namespace {

using Json = nlohmann::ordered_json;

// Also handed to ZappingOverlayService as its log function, so its lines appear under the same
// tag.
void zappingLog(const std::string& line) {
  AppLogger::instance().debug(ZappingOverlayChannel::kLogTag, line);
}

// A text argument the call cannot do without.
std::string requiredText(const nlohmann::json& arguments, const char* method, const char* key) {
  // A missing key, a null or a number ends in the exception below; an empty text passes and is
  // left to the caller.
  if (arguments.is_object()) {
    auto it = arguments.find(key);
    if (it != arguments.end() && it->is_string()) return it->get<std::string>();
  }
  throw std::invalid_argument(std::string(method) + " needs the text argument " + key);
}

// A value of another type counts as missing, but an empty text is returned as it is, so callers
// test for emptiness themselves.
std::optional<std::string> optionalText(const nlohmann::json& arguments, const char* key) {
  if (!arguments.is_object()) return std::nullopt;
  auto it = arguments.find(key);
  if (it == arguments.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Optional fields without a value are left out rather than written as null. Both times are
// milliseconds since the epoch.
Json programMap(const EpgProgram& program) {
  Json map;
  map["id"] = program.id;
  map["title"] = program.title;
  if (program.description) map["description"] = *program.description;
  if (program.category) map["category"] = *program.category;
  if (program.iconUrl) map["iconUrl"] = *program.iconUrl;
  if (program.catchupId) map["catchupId"] = *program.catchupId;
  map["startMs"] = program.startTime.millisecondsSinceEpoch();
  map["endMs"] = program.endTime.millisecondsSinceEpoch();
  return map;
}

// What the channel and variant maps of one reply share: the played URLs,
// the stored options of their sources, the profile's sources and the Xtream
// accounts of those that have one.
struct ZappingEnrichment {
  // Must have one entry for each channel, in the same order, since loadCategoryChannels indexes
  // both with the same number.
  std::vector<std::string> urls;  // per channel: resolved, else the stored URL
  std::map<std::string, M3uPlaybackOptionsMap> options;
  std::map<std::string, Source> sources;
  std::map<std::string, XtreamCredentials> credentials;

  // The pointer refers into the map, so it is usable only while this object lives and its options
  // are unchanged. Null means the source has no entry.
  const M3uPlaybackOptionsMap* optionsOf(const std::string& sourceId) const {
    auto it = options.find(sourceId);
    return it != options.end() ? &it->second : nullptr;
  }
};

// "streamUrl", "streamHeaders" and, for a catch-up stream, its template
// and correction.
void addTransportFields(Json& map, const Channel& channel, const std::string& resolvedUrl,
                        const M3uPlaybackOptionsMap* sourceOptions) {
  // A stream URL may carry headers in its text; parsing separates them from the address that is
  // sent as "streamUrl".
  const M3uStreamUrl resolved = parseM3uStreamUrl(resolvedUrl);
  const std::optional<M3uPlaybackOptions> options =
      sourceOptions ? channelPlaybackOptions(channel, *sourceOptions) : std::nullopt;
  // Starts as an object so that no headers are sent as {} and not as null. The sources are then
  // written from weakest to strongest, later ones replacing equal names: the channel's own
  // headers, the stored options, the stored URL, the resolved URL. If these give a User-Agent of
  // "A", "B", none and "C", the result is "C".
  Json headers = Json::object();
  for (const auto& [name, value] : channel.streamHeaders) headers[name] = value;
  if (options) {
    for (const auto& [name, value] : options->headers) headers[name] = value;
  }
  for (const auto& [name, value] : parseM3uStreamUrl(channel.streamUrl).headers) {
    headers[name] = value;
  }
  for (const auto& [name, value] : resolved.headers) headers[name] = value;
  map["streamUrl"] = resolved.url;
  map["streamHeaders"] = std::move(headers);
  // Testing hasCatchup comes before the template is dereferenced; without catch-up both keys are
  // absent.
  if (options && options->hasCatchup()) {
    map["catchupUrlTemplate"] = *options->catchup;
    map["catchupCorrectionSeconds"] = options->correction;
  }
}

// An Xtream source, or a playlist exported by an Xtream panel.
bool hasAccountApi(const Source& source) {
  // Decides in enrich whether asking for an account makes sense for a source.
  return source.isXtream() || XtreamPlaylistConnection::fromUrl(source.url, false).has_value();
}

// Takes the first non-empty image in the order logo, cover, poster base. An empty text counts as
// missing, so it does not hide a later candidate.
std::optional<std::string> logoOf(const Channel& channel) {
  if (channel.logoUrl && !channel.logoUrl->empty()) return channel.logoUrl;
  if (channel.coverUrl && !channel.coverUrl->empty()) return channel.coverUrl;
  if (channel.tmdbPosterUrl.base && !channel.tmdbPosterUrl.base->empty()) {
    return channel.tmdbPosterUrl.base;
  }
  return std::nullopt;
}

Json channelMap(const Channel& channel, const std::string& url, const ZappingEnrichment& with) {
  Json map;
  map["id"] = channel.id;
  map["name"] = channel.localizedTitle("");
  // Raw-named channels use their own id and so are not grouped with others; the rest use the
  // shared group key.
  map["liveGroupKey"] = channel.useRawLiveName ? channel.id : channel.effectiveLiveGroupKey();
  addTransportFields(map, channel, url, with.optionsOf(channel.sourceId));
  map["tvArchive"] = channel.tvArchive;
  map["tvArchiveDuration"] = channel.tvArchiveDuration;
  map["sourceId"] = channel.sourceId;
  if (channel.tvgId && !channel.tvgId->empty()) map["tvgId"] = *channel.tvgId;
  if (const auto logo = logoOf(channel)) map["logoUrl"] = *logo;
  if (channel.groupTitle) map["groupTitle"] = *channel.groupTitle;
  auto source = with.sources.find(channel.sourceId);
  auto account = with.credentials.find(channel.sourceId);
  // The account keys are written together or not at all. They need an archive channel, a known
  // source and a successful account read, so a failed read in enrich simply leaves them out.
  if (channel.tvArchive && source != with.sources.end() && account != with.credentials.end()) {
    map["xtreamHost"] = account->second.host;
    map["xtreamUsername"] = account->second.username;
    map["xtreamPassword"] = account->second.password;
    // An archive channel without a stream id still gets the key, with an empty text.
    map["xtreamStreamId"] = channel.xtreamId ? std::to_string(*channel.xtreamId) : std::string();
    map["catchupUrlMode"] = source->second.catchupUrlMode.value_or("xtream_path");
  }
  if (channel.epg && channel.epg->currentProgram) {
    map["currentProgram"] = programMap(*channel.epg->currentProgram);
  }
  return map;
}

// Takes the channels by value, so the coroutine owns them while it waits for the resolver.
QCoro::Task<std::vector<std::string>> playedUrls(state::ContainerHandle handle,
                                                 std::vector<Channel> channels) {
  std::vector<std::optional<std::string>> resolved;
  {
    auto resolving = PlayLauncher::resolveUrls(playLauncherServices(handle.get()), channels);
    resolved = co_await std::move(resolving);
  }
  std::vector<std::string> urls;
  urls.reserve(channels.size());
  for (size_t i = 0; i < channels.size(); ++i) {
    // A missing or short result falls back to the stored URL, which keeps the output as long as
    // the input. An empty resolved text is kept here, unlike in getQualityVariants.
    urls.push_back(i < resolved.size() && resolved[i] ? *resolved[i] : channels[i].streamUrl);
  }
  co_return urls;
}

// Holds the channels by reference, so the caller must keep the vector alive and unchanged until
// the task has finished.
QCoro::Task<std::map<std::string, M3uPlaybackOptionsMap>> storedOptions(
    state::ContainerHandle handle, const std::vector<Channel>& channels) {
  std::vector<std::string> sourceIds;
  for (const Channel& channel : channels) {
    // Keeps each source once, in order of first appearance: 300 channels from 2 sources cause 2
    // reads of the store.
    if (std::find(sourceIds.begin(), sourceIds.end(), channel.sourceId) == sourceIds.end()) {
      sourceIds.push_back(channel.sourceId);
    }
  }
  // The shared pointer stays in the coroutine so that the storage outlives every read made through
  // the store.
  std::shared_ptr<AppMetaStorage> meta = handle.get().read(xtreamUrlBuilderStoresProvider).appMeta;
  M3uPlaybackStore store(*meta);
  std::map<std::string, M3uPlaybackOptionsMap> out;
  for (const std::string& sourceId : sourceIds) {
    auto reading = store.forSource(sourceId);
    out[sourceId] = co_await std::move(reading);
  }
  co_return out;
}

using CredentialsRead = std::function<QCoro::Task<XtreamCredentials>(std::string sourceId)>;

// Runs its reads one after another. A failure in the URLs, options or sources reaches the caller
// and no reply is built, while a failed account affects only its own source. The channels are held
// by reference and must outlive the task.
QCoro::Task<ZappingEnrichment> enrich(state::ContainerHandle handle,
                                      const std::vector<Channel>& channels,
                                      CredentialsRead credentials) {
  ZappingEnrichment with;
  // The URLs the player would open, and the stored options of their sources.
  {
    auto resolving = playedUrls(handle, channels);
    with.urls = co_await std::move(resolving);
  }
  {
    auto reading = storedOptions(handle, channels);
    with.options = co_await std::move(reading);
  }
  // The profile's sources by id.
  {
    auto reading = handle.get().read(sourcesProvider.future());
    const ProfileScopedList<Source> sources = co_await std::move(reading);
    // If an id occurs twice, emplace keeps the first source.
    for (const Source& source : sources) with.sources.emplace(source.id, source);
  }
  // The accounts of the sources whose catch-up channels are listed.
  std::vector<std::string> wanted;
  for (const Channel& channel : channels) {
    auto source = with.sources.find(channel.sourceId);
    // Accounts are used only for archive channels in channelMap, so sources without one, or
    // without an account API, are not asked.
    if (!channel.tvArchive || source == with.sources.end() || !hasAccountApi(source->second)) {
      continue;
    }
    if (std::find(wanted.begin(), wanted.end(), channel.sourceId) == wanted.end()) {
      wanted.push_back(channel.sourceId);
    }
  }
  if (wanted.empty() || !credentials) co_return with;
  for (const std::string& sourceId : wanted) {
    try {
      auto fetching = credentials(sourceId);
      with.credentials.emplace(sourceId, co_await std::move(fetching));
    } catch (...) {
      // This source's channels go without their Xtream keys.
    }
  }
  co_return with;
}

// The account through the profile's source actions; none at all when the
// actions cannot be obtained.
QCoro::Task<XtreamCredentials> credentialsOfSource(state::ContainerHandle handle,
                                                   std::string sourceId) {
  auto reading = handle.get().read(sourceActionsProvider.future());
  // This local copy keeps the actions alive until the account has been fetched.
  std::shared_ptr<SourceActions> actions = co_await std::move(reading);
  // Thrown inside the try block of enrich, so the channels are still listed, without account keys.
  if (!actions) throw std::runtime_error("no source actions");
  auto fetching = actions->getXtreamCredentials(std::move(sourceId));
  co_return co_await std::move(fetching);
}

CredentialsRead sourceActionCredentials(state::ContainerHandle handle) {
  // Captures the handle by value, so the function can be copied and called later without this
  // scope.
  return
      [handle](std::string sourceId) { return credentialsOfSource(handle, std::move(sourceId)); };
}

// A free coroutine with its text and arguments by value: they live in its own frame while it
// waits, and nothing is read from the handler lambda afterwards. The reply is a JSON string that
// holds encoded JSON, so the receiver has to parse its content.
QCoro::Task<nlohmann::json> answerNativeMessage(ZappingOverlayChannel* self, std::string method,
                                                nlohmann::json arguments) {
  auto handling = self->handle(std::move(method), std::move(arguments));
  co_return nlohmann::json(co_await std::move(handling));
}

}  // namespace

ZappingOverlayChannel::ZappingOverlayChannel(state::ProviderContainer& container, Reads reads,
                                             std::unique_ptr<NativeMethodChannel> channel)
    : container_(state::ContainerHandle::of(container)),
      reads_(std::move(reads)),
      channel_(std::move(channel)) {
  // A reader supplied by the caller is kept; the default goes through the profile's source
  // actions.
  if (!reads_.xtreamCredentials) reads_.xtreamCredentials = sourceActionCredentials(container_);
}

// The handler captures this object, so it is removed before the object goes. The channel is used
// here unchecked, so the constructor must be given one.
ZappingOverlayChannel::~ZappingOverlayChannel() { channel_->setMethodCallHandler(nullptr); }

// Kept apart from construction: this object registers for messages only once this is called.
void ZappingOverlayChannel::install() {
  channel_->setMethodCallHandler([this](std::string method, nlohmann::json arguments) {
    return answerNativeMessage(this, std::move(method), std::move(arguments));
  });
}

// Owns the arguments for the whole call, because the loaders take them by reference and may read
// them after a wait.
QCoro::Task<std::string> ZappingOverlayChannel::handle(std::string method,
                                                       nlohmann::json arguments) {
  if (method == "loadCategoryChannels") {
    auto loading = loadCategoryChannels(arguments);
    co_return co_await std::move(loading);
  }
  if (method == "loadChannelDayEpg") {
    auto loading = loadChannelDayEpg(arguments);
    co_return co_await std::move(loading);
  }
  if (method == "getQualityVariants") {
    auto loading = getQualityVariants(arguments);
    co_return co_await std::move(loading);
  }
  // Reports an unknown name as an error with its own code, so it can be told apart from an empty
  // result.
  throw NativeMethodError("UNIMPLEMENTED", "Method " + method + " not implemented");
}

QCoro::Task<std::string> ZappingOverlayChannel::loadCategoryChannels(
    const nlohmann::json& arguments) {
  // The handle and the readers are copied before the first wait, so the later steps work on the
  // copies and not on members.
  const state::ContainerHandle handle = container_;
  const Reads reads = reads_;
  // Checked before any read, so a request without a category fails at once.
  const std::string categoryId = requiredText(arguments, "loadCategoryChannels", "categoryId");
  // The favourites, or the channels of the category.
  std::vector<Channel> channels;
  if (categoryId == kLiveFavoritesId) {
    // A reader that was not supplied leaves the list empty, and the reply is then {"channels":[]}.
    if (reads.liveFavorites) {
      auto reading = reads.liveFavorites();
      channels = co_await std::move(reading);
    }
  } else if (reads.categoryChannels) {
    auto reading = reads.categoryChannels(categoryId);
    channels = co_await std::move(reading);
  }
  // Each with its URL, transport fields and, for catch-up, its account.
  ZappingEnrichment with;
  {
    auto enriching = enrich(handle, channels, reads.xtreamCredentials);
    with = co_await std::move(enriching);
  }
  Json list = Json::array();
  for (size_t i = 0; i < channels.size(); ++i) {
    // The index is valid for both lists because playedUrls returns one URL per channel.
    list.push_back(channelMap(channels[i], with.urls[i], with));
  }
  co_return Json{{"channels", std::move(list)}}.dump();
}

QCoro::Task<std::string> ZappingOverlayChannel::loadChannelDayEpg(const nlohmann::json& arguments) {
  const state::ContainerHandle handle = container_;
  // Empty or missing arguments read as no source, no guide id and no archive.
  const std::string sourceId = optionalText(arguments, "sourceId").value_or("");
  const std::optional<std::string> tvgId = optionalText(arguments, "tvgId");
  int days = 0;
  if (arguments.is_object()) {
    auto it = arguments.find("tvArchiveDays");
    // Any JSON number is accepted and its fraction dropped, so 7.9 becomes 7. A number sent as
    // text, such as "7", is ignored and leaves 0.
    if (it != arguments.end() && it->is_number()) days = static_cast<int>(it->get<double>());
  }
  zappingLog("loadChannelDayEpg called: sourceId=" + sourceId + " tvgId=" + tvgId.value_or("") +
             " tvArchiveDays=" + std::to_string(days));
  // Without a source and a guide id there is no guide to read.
  if (!tvgId || tvgId->empty() || sourceId.empty()) {
    zappingLog("loadChannelDayEpg: empty tvgId or sourceId → returning empty");
    co_return Json{{"programs", Json::array()}}.dump();
  }
  // Held until the end of the call because the service is built on the object behind it.
  std::shared_ptr<LocalEpgRepository> repo = handle.get().read(localEpgRepositoryProvider);
  // Takes the container's clock, so the guide's notion of now is the same one the container
  // provides.
  ZappingOverlayService service(*repo, handle.get().clock(), zappingLog);
  std::vector<EpgProgram> programs;
  {
    auto reading = service.loadChannelDayEpg(sourceId, days, *tvgId);
    programs = co_await std::move(reading);
  }
  zappingLog("loadChannelDayEpg: returning " + std::to_string(programs.size()) + " programs");
  Json list = Json::array();
  for (const EpgProgram& program : programs) list.push_back(programMap(program));
  co_return Json{{"programs", std::move(list)}}.dump();
}

// Builds one channel for each variant first, so that variants, channels and resolved URLs share an
// index, and only then drops entries that cannot be played.
QCoro::Task<std::string> ZappingOverlayChannel::getQualityVariants(
    const nlohmann::json& arguments) {
  const state::ContainerHandle handle = container_;
  const std::string channelId = requiredText(arguments, "getQualityVariants", "channelId");
  // The copies of the channel; the log tells how many were found.
  zappingLog("getQualityVariants called: channelId=" + channelId);
  std::vector<QualityVariant> variants;
  {
    // The provider is keyed by channel id, so each channel has its own list of variants.
    auto reading = handle.get().read(playerQualityVariantsProvider(channelId).future());
    variants = co_await std::move(reading);
  }
  zappingLog("getQualityVariants: " + std::to_string(variants.size()) + " variants found");
  // A single copy offers no choice.
  if (variants.size() < 2) co_return Json{{"variants", Json::array()}}.dump();
  // The stored rows of the copies; a copy without one is described by its variant alone.
  std::vector<std::string> ids;
  for (const QualityVariant& variant : variants) ids.push_back(variant.channelId);
  std::vector<LocalChannel> rows;
  {
    std::shared_ptr<LocalChannelRepository> repo =
        handle.get().read(localChannelRepositoryProvider);
    auto reading = repo->findByIds(ids);
    rows = co_await std::move(reading);
  }
  std::vector<Channel> channels;
  channels.reserve(variants.size());
  for (const QualityVariant& variant : variants) {
    // Matched by id, so neither the order of the rows nor a missing row shifts the channels
    // against the variants.
    auto row = std::find_if(rows.begin(), rows.end(),
                            [&](const LocalChannel& r) { return r.id == variant.channelId; });
    if (row != rows.end()) {
      channels.push_back(channelFromLocal(*row));
      continue;
    }
    // Stands in for the missing row to keep the indexes aligned, with just enough data to resolve
    // a URL and find the source's options.
    Channel bare;
    bare.id = variant.channelId;
    bare.sourceId = variant.sourceId;
    bare.name = variant.name;
    bare.streamUrl = variant.streamUrl;
    bare.type = "live";
    channels.push_back(std::move(bare));
  }
  // The URLs the player would open, and the stored options of their sources.
  std::vector<std::optional<std::string>> resolved;
  {
    // Calls the resolver directly instead of playedUrls, because the fallback here is the
    // variant's own URL and an empty result has to be told apart.
    auto resolving = PlayLauncher::resolveUrls(playLauncherServices(handle.get()), channels);
    resolved = co_await std::move(resolving);
  }
  std::map<std::string, M3uPlaybackOptionsMap> options;
  {
    auto reading = storedOptions(handle, channels);
    options = co_await std::move(reading);
  }
  // One entry per copy with a URL; the channel asked about is marked current.
  Json list = Json::array();
  for (size_t i = 0; i < variants.size(); ++i) {
    const QualityVariant& variant = variants[i];
    const Channel& channel = channels[i];
    // An absent or empty resolved URL gives way to the variant's URL. Only when that is empty too
    // is the copy skipped below, so the reply can hold fewer entries than variants were found.
    const std::string url = i < resolved.size() && resolved[i] && !resolved[i]->empty()
                                ? *resolved[i]
                                : variant.streamUrl;
    if (url.empty()) continue;
    Json map;
    map["channelId"] = variant.channelId;
    map["quality"] = variant.quality;
    map["name"] = variant.name;
    map["sourceId"] = variant.sourceId;
    map["sourceName"] = variant.sourceName;
    map["tvArchive"] = channel.tvArchive;
    map["tvArchiveDuration"] = channel.tvArchiveDuration;
    if (channel.tvgId && !channel.tvgId->empty()) map["tvgId"] = *channel.tvgId;
    auto sourceOptions = options.find(channel.sourceId);
    // Passes null when the source has no options; the headers then come from the channel and the
    // URLs alone.
    addTransportFields(map, channel, url,
                       sourceOptions != options.end() ? &sourceOptions->second : nullptr);
    // Compared with the requested id, so if that copy was skipped for lack of a URL, no entry is
    // marked current.
    map["isCurrent"] = variant.channelId == channelId;
    list.push_back(std::move(map));
  }
  co_return Json{{"variants", std::move(list)}}.dump();
}

}  // namespace ombrix

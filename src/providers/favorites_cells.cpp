/*
 * Keeps the favourites list of the selected profile and answers whether a channel is in it. A
 * build shows the device copy first if there is one and then refreshes it from the backend;
 * without a copy it waits for the reply. Copy and reply both pass through decodeFavorites. A
 * generation counter and the profile scope are checked again after waits, so a late result cannot
 * replace a newer change or reach another profile. Optimistic adds and removes are shown at once
 * and, while an answer is still awaited, queued and replayed onto it. The last part collects the
 * references under which a live group's channels may be stored as favourites.
 */
#include "providers/favorites_cells.h"

#include <algorithm>
#include <set>

#include <QDebug>
#include <QTimer>

#include "base/async/async.h"
#include "base/errors/describe_exception.h"
#include "base/errors/errors.h"
#include "base/logging/log_categories.h"
#include "base/text/path_segment.h"
#include "core/api/api_error.h"
#include "core/api/backend_client.h"
#include "core/epg/live_epg_hydrator.h"
#include "data/local/channel_from_local.h"
#include "data/local/repositories/local_app_meta_repository.h"
#include "data/local/repositories/local_epg_repository.h"
#include "data/local/repositories/local_live_channel_repository.h"
#include "data/local/user_state_hydration.h"
#include "models/content_identity.h"
#include "models/favorite_identity.h"
#include "models/rules/kids_filter.h"
#include "providers/api_cells.h"
#include "providers/api_health_guard.h"
#include "providers/boot_sync_cells.h"
#include "providers/favorites_backend.h"
#include "providers/live_settings_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"

namespace ombrix {

const state::Family<state::FutureProvider<std::vector<LiveFavoriteRef>>, LiveGroupRefsKey>
    liveGroupVariantRefsProvider =
        state::FutureProvider<std::vector<LiveFavoriteRef>>::family<LiveGroupRefsKey>(
            [](state::Ref& ref, LiveGroupRefsKey key) {
              return loadLiveGroupVariantRefs(ref, std::move(key));
            },
            state::ProviderOptions{}
                .named("liveGroupVariantRefsProvider")
                .refreshedWith(catalogueRefreshGroup));

namespace {

using nlohmann::json;

// (Every task is named before it is awaited: GCC 12 destroys the
// temporaries of a co_await expression twice.)

bool isTitleType(const std::string& type) { return type == "movie" || type == "series"; }

// An add-on live item's add-on id and its own id; none for other channels.
std::optional<std::pair<std::string, std::string>> addonItemOf(const Channel& channel) {
  // The add-on id is whatever follows the prefix in the source id, so it is empty when the source
  // id is the prefix alone; hasSourceRefFavorite checks for that.
  if (!channel.sourceId.starts_with(kAddonLiveSourcePrefix)) return std::nullopt;
  return std::make_pair(channel.sourceId.substr(kAddonLiveSourcePrefix.size()), channel.id);
}

// The HTTP status of a backend error response; 0 for any other failure.
int errorStatusOf(const std::exception_ptr& error) {
  // Rethrowing is how the type behind an exception_ptr is found. An ApiError without a status also
  // gives 0, which reconcileFor treats as a passing failure.
  try {
    std::rethrow_exception(error);
  } catch (const ApiError& e) {
    return e.status().value_or(0);
  } catch (const http::HttpException& e) {
    return e.status();
  } catch (...) {
    return 0;
  }
}

std::optional<int64_t> kidsAgeIn(state::ProviderContainer& container) {
  const state::AsyncValue<Profile> current = container.read(currentProfileProvider);
  const auto& profile = current.valueOrNull();
  if (!profile || !profile->isKids) return std::nullopt;
  // A kids profile without a set age gets the default, because nullopt would leave its list
  // unfiltered.
  return profile->kidsAge.value_or(kDefaultKidsAge);
}

// The reply (or the device copy) as a list of `scope`: channels with their
// user state and guide, the favourite ids, the virtual favourites, the kids
// filter. Throws FormatException/TypeError for a reply that cannot be read.
QCoro::Task<FavoritesList> decodeFavorites(state::ProviderContainer& container,
                                           ProfileStateScope scope, json reply) {
  if (!reply.is_object()) throw FormatException("favourites: the reply is not an object");
  const auto entries = reply.find("channels");
  if (entries == reply.end() || !entries->is_array()) {
    throw FormatException("favourites: the reply has no \"channels\" list");
  }
  std::vector<Channel> channels;
  std::vector<std::string> favoriteIds;
  channels.reserve(entries->size());
  for (const json& entry : *entries) {
    channels.push_back(Channel::fromJson(entry));
    const auto id = entry.find("favorite_id");
    // An entry without an id still adds an empty string, so that favoriteIds[i] keeps belonging to
    // channels[i].
    favoriteIds.push_back(id != entry.end() && id->is_string() ? id->get<std::string>() : "");
  }
  FavoritesList list;
  list.loadedFor = std::move(scope);
  {
    auto hydrating = hydrateUserStateChannels(std::move(channels));
    std::vector<std::optional<HydratedChannel>> hydrated = co_await std::move(hydrating);
    // Relies on the results coming back in input order with an empty slot for a channel that is
    // left out; the index is the only link to its favourite id.
    for (size_t i = 0; i < hydrated.size(); ++i) {
      if (!hydrated[i]) continue;
      if (i < favoriteIds.size() && !favoriteIds[i].empty()) {
        // Must run before the move below, which takes the channel and its id away. The key is the
        // id after hydration, the one that list.channels carries.
        list.favoriteIdByChannel[hydrated[i]->channel.id] = favoriteIds[i];
      }
      list.channels.push_back(std::move(hydrated[i]->channel));
    }
  }
  {
    // The local shared_ptr keeps the repository alive while the coroutine is suspended, since the
    // hydrator gets only a reference.
    std::shared_ptr<LocalEpgRepository> epg = container.read(localEpgRepositoryProvider);
    auto guiding = hydrateLiveEpgChannels(std::move(list.channels), *epg, container.clock());
    list.channels = co_await std::move(guiding);
  }
  if (const auto virtuals = reply.find("virtual_favorites");
      virtuals != reply.end() && !virtuals->is_null()) {
    // A missing or null list means no virtual favourites; any other type rejects the whole reply.
    if (!virtuals->is_array()) throw TypeError("favourites: \"virtual_favorites\" is not a list");
    for (const json& v : *virtuals) list.virtualFavorites.push_back(VirtualFavorite::fromJson(v));
  }
  // The filter covers list.channels only, and the age is read after the awaits, so it is the one
  // in force when the list is finished.
  list.channels = applyFavoritesKidsFilter(kidsAgeIn(container), std::move(list.channels));
  co_return list;
}

// The device copy of a reply: live entries as received, the others without
// their stream address, headers and catch-up template.
std::string cacheTextOf(const json& reply) {
  nlohmann::ordered_json cached;
  json channels = json::array();
  for (const json& entry : reply.value("channels", json::array())) {
    json kept = entry;
    // An entry without a type counts as not live and loses these fields too.
    if (kept.is_object() && kept.value("type", std::string()) != "live") {
      kept.erase("stream_url");
      kept.erase("stream_headers");
      kept.erase("catchup_url_template");
    }
    channels.push_back(std::move(kept));
  }
  cached["channels"] = channels;
  const auto virtuals = reply.find("virtual_favorites");
  // Written as an empty array even when the reply has none, because readCache rejects a copy whose
  // virtual list is present but not an array.
  cached["virtual_favorites"] =
      virtuals != reply.end() && virtuals->is_array() ? *virtuals : json::array();
  return cached.dump();
}

constexpr std::string_view kOptimisticIdPrefix = "optimistic:";

// Builds an id from the clock in microseconds, for example "optimistic:1700000000000000". The
// prefix is what isOptimisticFavoriteId later looks for.
std::string optimisticId() {
  return std::string(kOptimisticIdPrefix) +
         std::to_string(DateTime::systemNow().microsecondsSinceEpoch());
}

}  // namespace

bool isOptimisticFavoriteId(std::string_view id) { return id.starts_with(kOptimisticIdPrefix); }

// ---- records

FavoritesList FavoritesList::copyWith(std::vector<VirtualFavorite> virtuals,
                                      std::optional<std::vector<Channel>> channelsOverride) const {
  FavoritesList out;
  // No override keeps the present channels, while an empty override clears them. The virtual
  // favourites are replaced in either case; the id map and the scope are carried over.
  out.channels = channelsOverride ? std::move(*channelsOverride) : std::vector<Channel>(channels);
  out.virtualFavorites = std::move(virtuals);
  out.favoriteIdByChannel = favoriteIdByChannel;
  out.loadedFor = loadedFor;
  return out;
}

std::string favoritesCacheKey(const std::string& profileId) {
  return "cache:favorites:v1:" + profileId;
}

std::vector<Channel> applyFavoritesKidsFilter(std::optional<int64_t> kidsAge,
                                              std::vector<Channel> channels) {
  // No age, or an age below 1, leaves the list unfiltered.
  if (!kidsAge || *kidsAge < 1) return channels;
  std::erase_if(channels, [&](const Channel& c) { return !channelPassesKidsFilter(c, kidsAge); });
  return channels;
}

// Lists the references under which a favourite of this channel may be stored. A source-local
// reference rules out the xtream and tvg ids: reference "a" with stream "b" gives {"a", "b"}.
// Without one, xtream id 42, stream "u" and tvg id "t" give {"42", "u", "t"}. The result is empty
// if the channel has none of them.
std::vector<std::string> channelRefCandidates(const Channel& channel) {
  std::vector<std::string> refs;
  if (channel.sourceLocalRef && !channel.sourceLocalRef->empty()) {
    refs.push_back(*channel.sourceLocalRef);
    if (!channel.streamUrl.empty() && channel.streamUrl != *channel.sourceLocalRef) {
      refs.push_back(channel.streamUrl);
    }
    return refs;
  }
  if (channel.xtreamId) refs.push_back(std::to_string(*channel.xtreamId));
  if (!channel.streamUrl.empty()) refs.push_back(channel.streamUrl);
  if (channel.tvgId && !channel.tvgId->empty()) refs.push_back(*channel.tvgId);
  return refs;
}

bool hasSourceRefFavorite(const std::vector<VirtualFavorite>& favorites, const Channel& channel) {
  const auto addon = addonItemOf(channel);
  // An add-on channel without an add-on id cannot be identified, so it never matches.
  if (addon && addon->first.empty()) return false;
  const std::vector<std::string> refs =
      addon ? std::vector<std::string>{} : channelRefCandidates(channel);
  for (const VirtualFavorite& f : favorites) {
    if (addon) {
      if (f.extensionAddonId == addon->first && f.extensionContentId == addon->second) return true;
      continue;
    }
    // The source must match as well, because two sources may use the same reference for different
    // channels.
    if (!f.sourceLocalRef || f.sourceId != channel.sourceId) continue;
    if (std::find(refs.begin(), refs.end(), *f.sourceLocalRef) != refs.end()) return true;
  }
  return false;
}

bool isChannelFavorite(const FavoritesList& list, const Channel& channel) {
  // Titles are matched by TMDB id first, so a film marked in one source also shows as a favourite
  // in another. The type is compared too, as TMDB numbers films and series separately: movie 100
  // and series 100 are different titles. Without a match here, the checks by channel id and source
  // reference still follow.
  if (channel.tmdbId && isTitleType(channel.type)) {
    for (const VirtualFavorite& f : list.virtualFavorites) {
      if (f.tmdbId == *channel.tmdbId && f.type == channel.type) return true;
    }
    for (const Channel& c : list.channels) {
      if (c.tmdbId == channel.tmdbId && c.type == channel.type) return true;
    }
  }
  for (const Channel& c : list.channels) {
    if (c.id == channel.id) return true;
  }
  return hasSourceRefFavorite(list.virtualFavorites, channel);
}

// ---- the favourites list

bool FavoritesListNotifier::refreshIsCurrent(const ProfileStateScope& scope,
                                             int64_t generation) const {
  // The order matters: the container may only be fetched from the handle after isAlive() has said
  // it still exists. Coroutines call this again after a wait, since both the generation and the
  // selected profile can change while they are suspended.
  return generation == generation_ && handle_.isAlive() && isCurrent(scope, handle_.get());
}

QCoro::Task<FavoritesList> FavoritesListNotifier::build(state::Ref& ref) {
  handle_ = state::ContainerHandle::of(ref.container());
  // Read before the first wait, so the scope belongs to the selection that started this build; a
  // switch made during a wait then shows up as a mismatch.
  const int64_t epoch = ref.watch(profileSelectionEpochProvider);
  const int64_t generation = ++generation_;
  // Set before the first wait, so that a change made while the build is suspended is queued by
  // change(). Changes queued for an earlier build are dropped.
  awaitingAnswer_ = true;
  unanswered_.clear();
  auto profiling = ref.watch(currentProfileProvider.future());
  const Profile profile = co_await std::move(profiling);
  const ProfileStateScope scope{profile.id, epoch};
  // The profile was switched during the wait. An empty list without a scope is returned rather
  // than the old profile's favourites.
  if (!isCurrent(scope, ref.container())) co_return FavoritesList{};
  std::optional<FavoritesList> cached;
  {
    auto reading = readCache(ref, scope);
    cached = co_await std::move(reading);
  }
  if (!isCurrent(scope, ref.container())) co_return FavoritesList{};
  // A newer build, a reconcile or a restored list has taken over, so what is shown now is returned
  // instead of the older copy. Changes queued by change() do not lead here, as they leave the
  // generation alone.
  if (generation != generation_) co_return current();
  if (cached) {
    // (Dropped when a change made meanwhile raised the generation.)
    QTimer::singleShot(0, [self = weak_from_this(), scope, generation] {
      if (auto notifier = self.lock()) {
        detach(notifier->reconcileFor(scope, generation, true), "favorites");
      }
    });
    // A change shown meanwhile set the state: the build's own result is
    // then dropped, so the merged answer is shown here.
    if (takeAnswer(*cached)) setData(*cached);
    co_return std::move(*cached);
  }
  std::optional<FavoritesList> fetched;
  {
    // Without a device copy nothing softens a failure: an exception from fetch leaves the build,
    // whereas reconcileFor would catch it.
    auto fetching = fetch(scope, generation, true);
    fetched = co_await std::move(fetching);
  }
  if (fetched) {
    if (takeAnswer(*fetched)) setData(*fetched);
    co_return std::move(*fetched);
  }
  // An empty result means the fetch was overtaken, not that it failed. The shown list is returned
  // if this profile is still selected.
  if (isCurrent(scope, ref.container())) co_return current();
  co_return FavoritesList{};
}

// Gives the device copy as a decoded list, or nullopt if it is absent, malformed or overtaken by a
// profile switch; build then asks the backend. Entries tied to sources that are no longer active
// are removed before decoding.
QCoro::Task<std::optional<FavoritesList>> FavoritesListNotifier::readCache(
    state::Ref& ref, ProfileStateScope scope) {
  state::ProviderContainer& container = ref.container();
  try {
    std::optional<std::string> text;
    {
      std::shared_ptr<LocalAppMetaRepository> meta = ref.read(localAppMetaRepositoryProvider);
      auto getting = meta->get(favoritesCacheKey(*scope.profileId));
      text = co_await std::move(getting);
    }
    if (!text || !isCurrent(scope, container)) co_return std::nullopt;
    json cached = json::parse(*text);
    if (!cached.is_object() || !cached.contains("channels") || !cached["channels"].is_array()) {
      co_return std::nullopt;
    }
    json virtuals = json::array();
    if (const auto it = cached.find("virtual_favorites"); it != cached.end()) {
      if (!it->is_array()) co_return std::nullopt;
      virtuals = *it;
    }
    const auto sourceOnly = [](const json& v) {
      const VirtualFavorite f = VirtualFavorite::fromJson(v);
      return f.hasSourceRefIdentity() && !f.hasTmdbIdentity();
    };
    json& channels = cached["channels"];
    // The active sources are resolved only if some entry depends on one, so a copy holding nothing
    // but TMDB titles skips that wait.
    if (!channels.empty() || std::any_of(virtuals.begin(), virtuals.end(), sourceOnly)) {
      // Watching the signature ties this build to the set of sources: when it changes, the build
      // runs again and the copy is filtered anew.
      ref.watch(sourceSignatureProvider);
      std::set<std::string> active;
      {
        auto resolving = resolveActiveSourcesImmediately(container);
        for (const Source& s : co_await std::move(resolving)) active.insert(s.id);
      }
      if (!isCurrent(scope, container)) co_return std::nullopt;
      // An item without a text source_id counts as inactive.
      const auto inActive = [&](const json& item) {
        const auto id = item.find("source_id");
        return id != item.end() && id->is_string() && active.contains(id->get<std::string>());
      };
      json keptChannels = json::array();
      for (json& c : channels) {
        if (c.is_object() && inActive(c)) keptChannels.push_back(std::move(c));
      }
      json keptVirtuals = json::array();
      for (json& v : virtuals) {
        const VirtualFavorite f = VirtualFavorite::fromJson(v);
        // Only favourites known solely by a source reference need an active source. One that also
        // has a TMDB identity stays, since it can be found without that source.
        if (!f.hasSourceRefIdentity() || f.hasTmdbIdentity() || inActive(v)) {
          keptVirtuals.push_back(std::move(v));
        }
      }
      channels = std::move(keptChannels);
      virtuals = std::move(keptVirtuals);
    }
    cached["virtual_favorites"] = std::move(virtuals);
    auto decoding = decodeFavorites(container, scope, std::move(cached));
    // Awaited inside the try block, so that a decoding failure also ends as a skipped copy instead
    // of leaving this method.
    co_return co_await std::move(decoding);
  } catch (const std::exception& e) {
    qCDebug(lcFavorites).noquote() << "[favorites] device copy skipped:" << e.what();
  }
  co_return std::nullopt;
}

// Returns nullopt when a newer generation or another profile has made the request pointless; a
// failed request or an unreadable reply throws. Callers must keep the two apart.
QCoro::Task<std::optional<FavoritesList>> FavoritesListNotifier::fetch(ProfileStateScope scope,
                                                                       int64_t generation,
                                                                       bool waitForBoot) {
  if (!refreshIsCurrent(scope, generation)) co_return std::nullopt;
  std::shared_ptr<BackendClient> client = handle_.get().read(backendClientProvider);
  http::HttpResponse response;
  {
    auto asking = client->send(
        http::HttpRequest::get(favoritesPath(*scope.profileId), {{"limit", "500"}, {"v", "2"}}));
    response = co_await std::move(asking);
  }
  if (!refreshIsCurrent(scope, generation)) co_return std::nullopt;
  // Decoding is held back until the start-up sync has finished, if the catalogue is not ready yet.
  // A failed sync is only logged, and the reply is decoded all the same.
  if (waitForBoot && !handle_.get().read(catalogueReadyForUseProvider)) {
    try {
      auto booting = handle_.get().read(bootSyncTriggerProvider.future());
      co_await std::move(booting);
    } catch (const std::exception& e) {
      qCDebug(lcFavorites).noquote() << "[favorites] start-up sync wait skipped:" << e.what();
    }
    if (!refreshIsCurrent(scope, generation)) co_return std::nullopt;
  }
  const json reply = response.json();
  FavoritesList list;
  {
    auto decoding = decodeFavorites(handle_.get(), scope, reply);
    list = co_await std::move(decoding);
  }
  if (!refreshIsCurrent(scope, generation)) co_return std::nullopt;
  try {
    std::shared_ptr<LocalAppMetaRepository> meta =
        handle_.get().read(localAppMetaRepositoryProvider);
    // The reply itself is stored, not the decoded list, so neither the kids filter nor optimistic
    // changes end up in the device copy. A failed write does not cost the caller the list.
    auto writing = meta->put(favoritesCacheKey(*scope.profileId), cacheTextOf(reply));
    co_await std::move(writing);
  } catch (const std::exception& e) {
    qCDebug(lcFavorites).noquote() << "[favorites] device copy write skipped:" << e.what();
  }
  if (!refreshIsCurrent(scope, generation)) co_return std::nullopt;
  co_return list;
}

QCoro::Task<void> FavoritesListNotifier::reconcileFor(ProfileStateScope scope, int64_t generation,
                                                      bool waitForBoot) {
  // The frame outlives neither the notifier nor the cell's value.
  const std::shared_ptr<FavoritesListNotifier> self = shared_from_this();
  // The exception is carried out of the catch block because C++ does not allow co_await inside a
  // handler, and the clean-up below has to wait for the database.
  std::exception_ptr failure;
  try {
    auto fetching = fetch(scope, generation, waitForBoot);
    std::optional<FavoritesList> list = co_await std::move(fetching);
    if (list && refreshIsCurrent(scope, generation)) {
      // Queued changes must be merged before the list is shown, or they would vanish from view.
      // The return value is not needed, as the list is set either way.
      takeAnswer(*list);
      setData(std::move(*list));
    }
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  const int status = errorStatusOf(failure);
  // With 401, 403 or 404 the backend refuses or does not know this list, so the shown list and the
  // device copy both go. Other failures, such as a 503 or a lost connection with status 0, keep
  // what is shown.
  if ((status != 401 && status != 403 && status != 404) || !refreshIsCurrent(scope, generation)) {
    qCDebug(lcFavorites).noquote()
        << "[favorites] refresh skipped:" << describeException(failure).c_str();
    co_return;
  }
  // Set before the delete is awaited, so the error shows even if the delete fails.
  setState(state::AsyncValue<FavoritesList>::error(failure));
  try {
    std::shared_ptr<LocalAppMetaRepository> meta =
        handle_.get().read(localAppMetaRepositoryProvider);
    auto deleting = meta->deleteByPrefix(favoritesCacheKey(*scope.profileId));
    co_await std::move(deleting);
  } catch (const std::exception& e) {
    qCDebug(lcFavorites).noquote() << "[favorites] device copy delete skipped:" << e.what();
  }
}

QCoro::Task<void> FavoritesListNotifier::reconcile() {
  const std::shared_ptr<FavoritesListNotifier> self = shared_from_this();
  if (!handle_.isAlive()) co_return;
  state::ProviderContainer& container = handle_.get();
  const state::AsyncValue<Profile> profile = container.read(currentProfileProvider);
  if (!profile.valueOrNull()) co_return;
  const ProfileStateScope scope{profile.valueOrNull()->id,
                                container.read(profileSelectionEpochProvider)};
  // Raising the generation drops refreshes already on their way. Changes still queued stay in
  // place and are merged into this answer when it arrives.
  const int64_t generation = ++generation_;
  auto refreshing = reconcileFor(scope, generation, false);
  co_await std::move(refreshing);
}

FavoritesList FavoritesListNotifier::current() const {
  if (mounted()) {
    try {
      if (const auto& value = state().valueOrNull()) {
        // A list loaded for another profile or an earlier selection is not handed out; one without
        // a scope is.
        if (!value->scope() || (handle_.isAlive() && isCurrent(*value->scope(), handle_.get()))) {
          return *value;
        }
      }
    } catch (const StateError&) {
      // Not built yet: the empty list below.
    }
  }
  FavoritesList empty;
  if (handle_.isAlive()) {
    state::ProviderContainer& container = handle_.get();
    const state::AsyncValue<Profile> profile = container.read(currentProfileProvider);
    if (const auto& p = profile.valueOrNull()) {
      // The empty list gets the present scope, so that a change built on it passes the scope check
      // above once it is set as the state.
      empty.loadedFor = ProfileStateScope{p->id, container.read(profileSelectionEpochProvider)};
    }
  }
  return empty;
}

void FavoritesListNotifier::setOptimisticState(FavoritesList list) {
  // Raised so that a refresh started earlier cannot overwrite this list when it returns.
  ++generation_;
  setData(std::move(list));
}

// Runs the change on a copy of the shown list; apply returns whether it altered anything. It may
// run a second time later, on the backend's answer, so it must own what it captures and cope with
// a list that already contains the change.
void FavoritesListNotifier::change(std::function<bool(FavoritesList&)> apply) {
  FavoritesList list = current();
  const bool changed = apply(list);
  if (awaitingAnswer_) {
    // The refresh on its way stays current and takes the change along (also
    // one that changes nothing here: the answer may differ).
    unanswered_.push_back(std::move(apply));
  } else if (changed) {
    ++generation_;
  }
  if (changed) setData(std::move(list));
}

// Ends the waiting phase and replays the queued changes onto the answer. True means the answer was
// given to them and differs from a plain reply, so build has to show it itself.
bool FavoritesListNotifier::takeAnswer(FavoritesList& answer) {
  awaitingAnswer_ = false;
  if (unanswered_.empty()) return false;
  // Replayed in the order they were made: adding and then removing a title must leave it out.
  for (const auto& apply : unanswered_) apply(answer);
  unanswered_.clear();
  // As if made now: no refresh started before this answer overwrites them.
  ++generation_;
  return true;
}

FavoritesListNotifier::Snapshot FavoritesListNotifier::snapshot() const {
  Snapshot taken{.list = current()};
  // A list shown while an answer is awaited is provisional, so it is not marked as answered and
  // putBack will not restore it.
  if (!awaitingAnswer_ && mounted()) {
    try {
      const auto& value = state().valueOrNull();
      taken.answered =
          value && value->scope() && handle_.isAlive() && isCurrent(*value->scope(), handle_.get());
    } catch (const StateError&) {
      // Not built yet: no answer.
    }
  }
  return taken;
}

void FavoritesListNotifier::putBack(const Snapshot& snapshot) {
  if (snapshot.answered) {
    setOptimisticState(snapshot.list);
    return;
  }
  // There is no settled list to return to, so the provider is built again. The new build clears
  // the queue, which keeps the undone change from being replayed.
  if (handle_.isAlive()) handle_.get().invalidate(favoritesListProvider);
}

// Gives a position below all present ones, so that the newest favourite sorts first. The search
// starts at 0, so the result is at most -1: positions 3, 0 and -2 give -3, while 5 and 7 or an
// empty list give -1.
int64_t FavoritesListNotifier::nextPosition(const FavoritesList& list) {
  int64_t lowest = 0;
  for (const Channel& c : list.channels) {
    if (c.favoritePosition) lowest = std::min(lowest, *c.favoritePosition);
  }
  for (const VirtualFavorite& f : list.virtualFavorites) lowest = std::min(lowest, f.position);
  return lowest - 1;
}

void FavoritesListNotifier::optimisticAddTmdb(int64_t tmdbId, const std::string& type) {
  // The id is made once, outside the function, so a replay adds the favourite under the same id.
  // The position is worked out inside, because the answer may hold other positions. If the answer
  // already has the title, nothing is added.
  change([id = optimisticId(), tmdbId, type](FavoritesList& list) {
    for (const VirtualFavorite& f : list.virtualFavorites) {
      if (f.tmdbId == tmdbId && f.type == type) return false;
    }
    for (const Channel& c : list.channels) {
      if (c.tmdbId == tmdbId && c.type == type) return false;
    }
    VirtualFavorite added{.id = id, .tmdbId = tmdbId, .type = type};
    added.position = nextPosition(list);
    list.virtualFavorites.insert(list.virtualFavorites.begin(), std::move(added));
    return true;
  });
}

void FavoritesListNotifier::optimisticRemoveTmdb(int64_t tmdbId, const std::string& type) {
  change([tmdbId, type](FavoritesList& list) {
    std::erase_if(list.channels,
                  [&](const Channel& c) { return c.tmdbId == tmdbId && c.type == type; });
    std::erase_if(list.virtualFavorites,
                  [&](const VirtualFavorite& f) { return f.tmdbId == tmdbId && f.type == type; });
    // Reports a change even if nothing matched, so without an awaited answer an older refresh,
    // which might bring the title back, is dropped.
    return true;
  });
}

void FavoritesListNotifier::optimisticAddChannel(const Channel& channel) {
  // A film or series with a TMDB id is stored by that id, independent of its source. Other
  // channels go by add-on item or source reference.
  if (channel.tmdbId && *channel.tmdbId >= 1 && isTitleType(channel.type)) {
    optimisticAddTmdb(*channel.tmdbId, channel.type);
    return;
  }
  // The channel is captured by value, since the function may wait in the queue after the caller's
  // channel is gone.
  change([id = optimisticId(), channel](FavoritesList& list) {
    VirtualFavorite added{.id = id};
    if (const auto addon = addonItemOf(channel)) {
      for (const VirtualFavorite& f : list.virtualFavorites) {
        if (f.extensionAddonId == addon->first && f.extensionContentId == addon->second) {
          return false;
        }
      }
      added.type = "live";
      added.extensionAddonId = addon->first;
      added.extensionContentId = addon->second;
    } else {
      const bool listed = std::any_of(list.channels.begin(), list.channels.end(),
                                      [&](const Channel& c) { return c.id == channel.id; });
      const std::optional<std::string> ref = channelSourceLocalRef(channel);
      // A channel without a source-local reference cannot be stored as a favourite here, so
      // nothing is added. The earlier check compares all its candidates, not just the one about to
      // be saved.
      if (listed || hasSourceRefFavorite(list.virtualFavorites, channel) || !ref) return false;
      added.sourceId = channel.sourceId;
      added.sourceLocalRef = ref;
    }
    added.position = nextPosition(list);
    list.virtualFavorites.insert(list.virtualFavorites.begin(), std::move(added));
    return true;
  });
}

void FavoritesListNotifier::optimisticRemoveChannel(const Channel& channel) {
  if (channel.tmdbId && *channel.tmdbId >= 1 && isTitleType(channel.type)) {
    optimisticRemoveTmdb(*channel.tmdbId, channel.type);
    return;
  }
  change([channel](FavoritesList& list) {
    std::erase_if(list.channels, [&](const Channel& c) { return c.id == channel.id; });
    if (const auto addon = addonItemOf(channel)) {
      std::erase_if(list.virtualFavorites, [&](const VirtualFavorite& f) {
        return f.extensionAddonId == addon->first && f.extensionContentId == addon->second;
      });
    } else {
      const std::vector<std::string> refs = channelRefCandidates(channel);
      // Removes favourites stored under any of the channel's references, so one saved by stream
      // address goes even if the channel also has an xtream id.
      std::erase_if(list.virtualFavorites, [&](const VirtualFavorite& f) {
        return f.sourceId == channel.sourceId && f.sourceLocalRef &&
               std::find(refs.begin(), refs.end(), *f.sourceLocalRef) != refs.end();
      });
    }
    return true;
  });
}

const state::AsyncNotifierProvider<FavoritesListNotifier> favoritesListProvider(
    state::ProviderOptions{}.named("favoritesListProvider").refreshedWith(favoritesRefreshGroup));

const state::Provider<state::AsyncValue<FavoritesList>> favoritesListStateProvider(
    [](state::Ref& ref) { return profileScopedRead(ref, ref.watch(favoritesListProvider)); },
    state::ProviderOptions{}.named("favoritesListStateProvider"));

// ---- live group references

QCoro::Task<std::vector<LiveFavoriteRef>> loadLiveGroupVariantRefs(state::Ref& ref,
                                                                   LiveGroupRefsKey key) {
  std::vector<LiveFavoriteRef> refs;
  if (key.groupKey.empty()) co_return refs;
  // Held for the whole coroutine, because the repository below is built on a reference to the
  // database.
  std::shared_ptr<AppDatabase> db = ref.watch(appDatabaseProvider);
  auto merging = ref.watch(liveAutoMergeProvider.future());
  const bool merged = co_await std::move(merging);
  LocalLiveChannelRepository live(*db);
  std::vector<LocalChannel> rows;
  // With merging on, the group is looked up across the profile's live sources and key.sourceId is
  // not used. With it off, only that one source is searched, and an empty source id gives no
  // references.
  if (merged) {
    auto listing = ref.watch(profileLiveSourceIdsProvider.future());
    std::vector<std::string> sourceIds = co_await std::move(listing);
    auto reading = live.liveQualityVariantsAcrossSources(key.groupKey, std::move(sourceIds));
    rows = co_await std::move(reading);
  } else {
    if (key.sourceId.empty()) co_return refs;
    auto reading = live.liveQualityVariantsByGroup(key.groupKey, key.sourceId);
    rows = co_await std::move(reading);
  }
  for (const LocalChannel& row : rows) {
    for (std::string& candidate : channelRefCandidates(channelFromLocal(row))) {
      // Paired with the row's own source, as merged rows may come from different ones. A row whose
      // channel has only xtream id 7 and stream "u" gives two pairs, one for "7" and one for "u".
      // Repeated pairs are skipped, and the first keeps its place.
      LiveFavoriteRef pair{row.sourceId, std::move(candidate)};
      if (std::find(refs.begin(), refs.end(), pair) == refs.end()) refs.push_back(std::move(pair));
    }
  }
  co_return refs;
}

}  // namespace ombrix

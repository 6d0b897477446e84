/*
 * Works out which past programmes can be replayed and under which address. The cells forward to
 * build functions, which list the archive channels and their categories, collect one channel's
 * past programmes, or resolve one guide programme on a channel or its copies. The replay builders
 * take their repositories from the container before the first wait and later reach it through a
 * handle. A row without an xtreamId goes by its stored playback options and needs an active
 * source, while other rows go by their panel credentials. The services at the end wrap the two
 * replay cells as callbacks for the player.
 */
#include "providers/catchup_cells.h"

#include <chrono>
#include <unordered_map>

#include <QUrl>

#include "data/local/channel_from_local.h"
#include "data/local/repositories/local_channel_repository.h"
#include "data/local/repositories/local_epg_repository.h"
#include "data/local/repositories/local_live_channel_repository.h"
#include "data/local/stores/m3u_playback_store.h"
#include "providers/catalogue_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/live_category_merge_cells.h"
#include "providers/live_settings_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "providers/xtream_url_builder_cells.h"
#include "runtime/state/container_handle.h"
#include "runtime/state/read_for_launch.h"

namespace ombrix {

const state::Provider<std::function<DateTime()>> epgReplayClockProvider =
    state::Provider<std::function<DateTime()>>(
        [](state::Ref& ref) -> std::function<DateTime()> {
          // The function asks the clock at each call, so the cached cell value does not freeze the
          // time; the container's clock must outlive every copy of it.
          Clock* clock = &ref.clock();
          return [clock] { return clock->now(); };
        },
        state::ProviderOptions{}.named("epgReplayClockProvider"));

const state::Family<state::FutureProvider<CatchupProgramsResult>, std::string>
    catchupProgramsProvider = state::FutureProvider<CatchupProgramsResult>::family<std::string>(
        [](state::Ref& ref, std::string channelId) {
          return buildCatchupProgramsResult(ref, std::move(channelId));
        },
        state::ProviderOptions{}.named("catchupProgramsProvider"));

const state::FutureProvider<ChannelListRef> catchupChannelsProvider(
    [](state::Ref& ref) { return buildCatchupChannels(ref); },
    state::ProviderOptions{}.named("catchupChannelsProvider").refreshedWith(catalogueRefreshGroup));

const state::FutureProvider<std::vector<CategoryWithChannels>> catchupCategoriesProvider(
    [](state::Ref& ref) { return buildCatchupCategories(ref); },
    state::autoDispose().named("catchupCategoriesProvider"));

// Keys compare by channel id and schedule data, so a programme loaded twice with the same schedule
// shares one cell.
const state::Family<state::FutureProvider<std::optional<EpgReplay>>, EpgProgramReplayKey>
    epgProgramReplayProvider =
        state::FutureProvider<std::optional<EpgReplay>>::family<EpgProgramReplayKey>(
            [](state::Ref& ref, EpgProgramReplayKey key) {
              return buildEpgProgramReplay(ref, std::move(key));
            },
            state::autoDispose().named("epgProgramReplayProvider"));

// Only the channel's id, source id and live group key count in the key, next to the programme's
// schedule data; a difference in another channel field does not by itself open a new cell.
const state::Family<state::FutureProvider<EpgReplayCandidatesRef>, EpgReplayCandidatesKey>
    epgReplayCandidatesProvider =
        state::FutureProvider<EpgReplayCandidatesRef>::family<EpgReplayCandidatesKey>(
            [](state::Ref& ref, EpgReplayCandidatesKey key) {
              return buildEpgReplayCandidates(ref, std::move(key));
            },
            state::autoDispose().named("epgReplayCandidatesProvider"));

namespace {

using state::ContainerHandle;

constexpr std::string_view kCatchupIdPlaceholder = "{catchup-id}";

// What the replay reads take from the container before their first wait.
struct CatchupReads {
  ContainerHandle handle;
  std::function<DateTime()> now;
  std::shared_ptr<XtreamUrlBuilder> urls;
  std::shared_ptr<LocalChannelRepository> channels;
  std::shared_ptr<LocalEpgRepository> guide;
  std::shared_ptr<AppMetaStorage> appMeta;

  // Uses read, not watch, so a change in one of these cells does not rebuild the answer. The
  // shared pointers keep the repositories alive across every wait of the calling coroutine.
  static CatchupReads of(state::Ref& ref) {
    return {ContainerHandle::of(ref.container()), ref.read(epgReplayClockProvider),
            ref.read(xtreamUrlBuilderProvider),   ref.read(localChannelRepositoryProvider),
            ref.read(localEpgRepositoryProvider), ref.read(xtreamUrlBuilderStoresProvider).appMeta};
  }
};

// Waits for the profile to load, so a caller that comes early is delayed instead of getting an
// empty id.
QCoro::Task<std::string> catchupProfileId(ContainerHandle handle) {
  auto reading = handle.get().read(currentProfileProvider.future());
  const Profile profile = co_await std::move(reading);
  co_return profile.id;
}

// The row is taken by reference and must stay alive until the task is done; both callers await the
// task on a row in their own frame.
QCoro::Task<std::optional<M3uPlaybackOptions>> catchupPlaybackOptions(
    std::shared_ptr<AppMetaStorage> meta, const LocalChannel& row) {
  // Without a meta storage the row is treated as one that has no stored options. Otherwise the
  // store refers to `*meta`, which the by-value parameter keeps alive during the read.
  if (!meta) co_return std::nullopt;
  M3uPlaybackStore store(*meta);
  auto reading = store.get(row.sourceId, row.sourceLocalRef, std::string("live"));
  co_return co_await std::move(reading);
}

// A source id that is not in the resolved list counts as inactive.
QCoro::Task<bool> isActiveCatchupSource(ContainerHandle handle, std::string sourceId) {
  auto resolving = resolveActiveSourcesImmediately(handle.get());
  const std::vector<Source> sources = co_await std::move(resolving);
  for (const Source& source : sources) {
    if (source.id == sourceId && source.isActive) co_return true;
  }
  co_return false;
}

// Keeps the repository's row order. `createdAt` goes to the mapper for each row: the candidate
// search passes the value of the programme it looks for, the past programme list leaves it empty.
QCoro::Task<std::vector<EpgProgram>> storedGuideOf(std::shared_ptr<LocalEpgRepository> guide,
                                                   std::string sourceId, std::string tvgId,
                                                   DateTime from, DateTime to,
                                                   std::optional<DateTime> createdAt = {}) {
  auto reading = guide->getProgramsForChannel(std::move(sourceId), std::move(tvgId), from, to);
  const std::vector<LocalEpgProgram> rows = co_await std::move(reading);
  std::vector<EpgProgram> out;
  out.reserve(rows.size());
  for (const LocalEpgProgram& row : rows)
    out.push_back(LocalEpgProgramMapper::toModel(row, createdAt));
  co_return out;
}

// Requires a user name, a password and an absolute http or https address. A host entered as
// "panel:8080" is refused, because it parses as the scheme "panel" with no host; with an http
// scheme in front it passes.
bool hasReplayHost(const XtreamCredentials& creds) {
  if (creds.username.empty() || creds.password.empty()) return false;
  const QUrl url(QString::fromStdString(creds.host), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() && (scheme == "http" || scheme == "https");
}

}  // namespace

QCoro::Task<CatchupProgramsResult> buildCatchupProgramsResult(state::Ref& ref,
                                                              std::string channelId) {
  const CatchupReads reads = CatchupReads::of(ref);
  auto profiling = catchupProfileId(reads.handle);
  const std::string profileId = co_await std::move(profiling);
  std::optional<LocalChannel> found;
  {
    auto finding = reads.channels->findById(channelId);
    found = co_await std::move(finding);
  }
  CatchupProgramsResult result;
  // The null test on `tvgId` has to come before its empty test, and `found` before both. From here
  // on `*row.tvgId` can be dereferenced.
  if (!found || !found->tvgId || found->tvgId->empty() || found->type != "live" ||
      !found->tvArchive) {
    co_return result;
  }
  const LocalChannel row = *found;
  std::optional<M3uPlaybackOptions> options;
  // Only rows without an xtreamId load options and need an active source. For the others `options`
  // stays empty, which the template test and the listings request below rely on.
  if (!row.xtreamId) {
    auto reading = catchupPlaybackOptions(reads.appMeta, row);
    options = co_await std::move(reading);
    auto checking = isActiveCatchupSource(reads.handle, row.sourceId);
    if (!co_await std::move(checking)) co_return result;
  }
  // Read once, so the archive window, the filter for past programmes and the address building all
  // use the same instant.
  const DateTime now = reads.now();
  // Seven archive days put `from` exactly 168 hours before `now`, not at a midnight.
  const DateTime from = now.subtract(std::chrono::days(catchupArchiveDays(row)));
  std::vector<PastProgram> guide;
  {
    auto reading = storedGuideOf(reads.guide, row.sourceId, *row.tvgId, from, now);
    guide = pastProgramsOfGuide(co_await std::move(reading), now);
  }
  std::vector<PastProgram> listings;
  // True only for stored options whose catch-up template contains the placeholder. A row with an
  // xtreamId has no options here, so its listings are always requested.
  const bool ownTemplate = options && options->catchup &&
                           options->catchup->find(kCatchupIdPlaceholder) != std::string::npos;
  if (!ownTemplate) {
    // The first field is the xtreamId stored with the playback options; it is empty for a row that
    // has its own, which travels in `row`.
    ArchiveListingsRequest request{options ? options->xtreamId : std::nullopt, row, from, now,
                                   profileId};
    auto fetching = fetchArchiveListings(*reads.urls, std::move(request));
    listings = co_await std::move(fetching);
  }
  // The argument order matters: the stored guide is the base and the listings go over it. When the
  // listings were skipped, the guide stands alone.
  std::vector<PastProgram> merged = mergePastPrograms(guide, listings);
  // Nothing to replay, so no addresses are built and the empty result is returned.
  if (merged.empty()) co_return result;
  auto building =
      buildCatchupPrograms(*reads.urls, row, std::move(merged), options, profileId, from, now);
  result.programs = co_await std::move(building);
  co_return result;
}

QCoro::Task<ChannelListRef> buildCatchupChannels(state::Ref& ref) {
  // Both dependencies are watched before the first wait, so a change in either rebuilds the list.
  auto hiding = ref.watch(hiddenChannelIdsProvider.future());
  std::shared_ptr<AppDatabase> db = ref.watch(appDatabaseProvider);
  IdSetRef hidden;
  // A failed read of the hidden ids leaves the set null, which turns the filter off: hidden
  // channels may then show up, but the list still loads.
  try {
    hidden = co_await std::move(hiding);
  } catch (...) {
    hidden.reset();
  }
  // The repository refers to `*db`; the shared pointer in this frame keeps the database alive
  // while the query is suspended.
  LocalLiveChannelRepository live(*db);
  auto reading = live.catchupChannels();
  const std::vector<LocalChannel> rows = co_await std::move(reading);
  std::vector<Channel> out;
  out.reserve(rows.size());
  for (const LocalChannel& row : rows) {
    if (hidden && hidden->contains(row.id)) continue;
    out.push_back(channelFromLocal(row));
  }
  co_return std::make_shared<const std::vector<Channel>>(std::move(out));
}

QCoro::Task<std::vector<CategoryWithChannels>> buildCatchupCategories(state::Ref& ref) {
  // Both futures are obtained before either is awaited, so the second dependency is registered
  // even while the first is still loading.
  auto cataloguing = ref.watch(liveCatalogueProvider.future());
  auto directing = ref.watch(liveDirectCategoriesProvider.future());
  const LiveCategoryListRef catalogue = co_await std::move(cataloguing);
  const std::vector<CategoryWithChannels> direct = co_await std::move(directing);
  // Maps a category id to its place among the direct categories. For direct categories A, a merged
  // one of B and C, then D, it holds A=0, B=1, C=1, D=2. An id that occurs twice keeps its later
  // place.
  std::unordered_map<std::string, size_t> position;
  for (size_t i = 0; i < direct.size(); ++i) {
    const CategoryWithChannels& category = direct[i];
    if (category.mergedCategoryIds) {
      for (const std::string& id : *category.mergedCategoryIds) position[id] = i;
    } else {
      position[category.id] = i;
    }
  }
  std::vector<CategoryWithChannels> out;
  // A null catalogue gives an empty list.
  if (catalogue) out = *catalogue;
  // The sort must be stable, because merged members share a place and unplaced categories compare
  // as equal; both keep their catalogue order. With the places above, the catalogue X, C, A, B
  // becomes A, C, B, X.
  std::stable_sort(out.begin(), out.end(),
                   [&position](const CategoryWithChannels& a, const CategoryWithChannels& b) {
                     const auto pa = position.find(a.id);
                     const auto pb = position.find(b.id);
                     // This test has to come first. With the two swapped, two unplaced categories
                     // would each sort before the other, which breaks the ordering
                     // std::stable_sort requires.
                     if (pa == position.end()) return false;
                     if (pb == position.end()) return true;
                     return pa->second < pb->second;
                   });
  co_return out;
}

QCoro::Task<std::optional<EpgReplay>> buildEpgProgramReplay(state::Ref& ref,
                                                            EpgProgramReplayKey key) {
  const CatchupReads reads = CatchupReads::of(ref);
  std::optional<LocalChannel> found;
  {
    auto finding = reads.channels->findById(key.channelId);
    found = co_await std::move(finding);
  }
  if (!found) co_return std::nullopt;
  const LocalChannel row = *found;
  const EpgProgram& program = key.program;
  // Eligibility is settled before the setting, profile and credentials are read, so a programme
  // that cannot be replayed ends here.
  if (!isEpgProgramReplayEligible(row, program, reads.now())) co_return std::nullopt;
  bool separate = false;
  {
    // Goes through the handle and not `ref`, as this read comes after a wait.
    auto reading = reads.handle.get().read(separateLiveChannelsProvider.future());
    separate = co_await std::move(reading);
  }
  auto profiling = catchupProfileId(reads.handle);
  const std::string profileId = co_await std::move(profiling);
  std::optional<M3uPlaybackOptions> options;
  // A row without an xtreamId needs an active source, any other row needs usable panel
  // credentials; failing either test means no replay. Only the first kind fills `options`.
  if (!row.xtreamId) {
    auto reading = catchupPlaybackOptions(reads.appMeta, row);
    options = co_await std::move(reading);
    auto checking = isActiveCatchupSource(reads.handle, row.sourceId);
    if (!co_await std::move(checking)) co_return std::nullopt;
  } else {
    auto reading = reads.urls->getCredentials(profileId, row.sourceId);
    const std::optional<XtreamCredentials> creds = co_await std::move(reading);
    if (!creds || !hasReplayHost(*creds)) co_return std::nullopt;
  }
  // The scheduled length, so a programme from 20:00 to 21:30 asks for 90 minutes from its start.
  const Duration length = program.endTime.difference(program.startTime);
  auto building = reads.urls->buildCatchupUrl(program.catchupId, row, length, options, profileId,
                                              program.startTime);
  std::optional<std::string> url = co_await std::move(building);
  // A missing address and an empty one both mean that there is no replay.
  if (!url || url->empty()) co_return std::nullopt;
  // Recasts the guide programme as a past programme, so the replay record is made from the same
  // type as the entries of a channel's past programme list.
  const PastProgram past{program.id,        program.title,   program.description,
                         program.startTime, program.endTime, program.catchupId};
  co_return EpgReplay{channelFromLocal(row, separate),
                      catchupProgramOf(past, std::move(*url), row, options)};
}

QCoro::Task<EpgReplayCandidatesRef> buildEpgReplayCandidates(state::Ref& ref,
                                                             EpgReplayCandidatesKey key) {
  const CatchupReads reads = CatchupReads::of(ref);
  std::shared_ptr<AppDatabase> db = ref.read(appDatabaseProvider);
  // Fixed before the loop, so all copies are judged at the same instant however long the guide
  // reads take.
  const DateTime now = reads.now();
  std::vector<std::string> sourceIds;
  {
    // No test for active sources here, so copies from inactive ones can become candidates.
    // buildEpgProgramReplay turns down such a copy without an xtreamId when its replay is
    // requested.
    auto resolving = resolveSourcesImmediately(reads.handle.get());
    const ProfileScopedList<Source> sources = co_await std::move(resolving);
    for (const Source& source : sources) sourceIds.push_back(source.id);
  }
  IdSetRef hidden;
  // As in the channel list, a failed read means that no copy is filtered out as hidden.
  try {
    auto reading = reads.handle.get().read(hiddenChannelIdsProvider.future());
    hidden = co_await std::move(reading);
  } catch (...) {
    hidden.reset();
  }
  std::vector<LocalChannel> copies;
  {
    LocalLiveChannelRepository live(*db);
    auto reading = live.liveQualityVariantsAcrossSources(key.channel.effectiveLiveGroupKey(),
                                                         std::move(sourceIds));
    copies = co_await std::move(reading);
  }
  const EpgProgram& program = key.program;
  // Normalised once here and compared with each row's title, normalised the same way.
  const std::string title = normalisedProgrammeTitle(program.title);
  std::map<std::string, EpgProgram> out;
  for (const LocalChannel& copy : copies) {
    if ((hidden && hidden->contains(copy.id)) || !copy.tvArchive || !copy.tvgId) continue;
    std::optional<EpgProgram> candidate;
    // Same source and same guide id mean the programme came from this copy's own guide, so it is
    // taken as it is, without a query.
    if (copy.sourceId == program.sourceId && *copy.tvgId == program.tvgId) {
      candidate = program;
    } else {
      // The guide is read only for the programme's own time span, one copy after another.
      auto reading = storedGuideOf(reads.guide, copy.sourceId, *copy.tvgId, program.startTime,
                                   program.endTime, program.createdAt);
      const std::vector<EpgProgram> rows = co_await std::move(reading);
      for (const EpgProgram& row : rows) {
        // Start and end must match to the instant: a copy whose guide puts the programme five
        // minutes later is no candidate. The first matching row wins.
        if (row.startTime.isAtSameMomentAs(program.startTime) &&
            row.endTime.isAtSameMomentAs(program.endTime) &&
            normalisedProgrammeTitle(row.title) == title) {
          candidate = row;
          break;
        }
      }
    }
    // Eligibility is tested against the copy, not the channel asked for, since each copy brings
    // its own row and programme.
    if (candidate && isEpgProgramReplayEligible(copy, *candidate, now)) {
      // emplace keeps the first entry if a copy id should occur twice.
      out.emplace(copy.id, std::move(*candidate));
    }
  }
  co_return std::make_shared<const std::map<std::string, EpgProgram>>(std::move(out));
}

EpgReplayServices epgReplayServices(state::ProviderContainer& container, LaunchContext context,
                                    LiveQualityServices quality,
                                    std::optional<std::string> liveCategoryId) {
  // Each callback captures its own copy of the handle, so neither refers to this function's
  // locals.
  const ContainerHandle handle = ContainerHandle::of(container);
  EpgReplayServices services;
  services.replayCandidates =
      [handle](Channel channel,
               EpgProgram program) -> QCoro::Task<std::map<std::string, EpgProgram>> {
    // The lambda is itself a coroutine, so its capture is used before the wait and not after it; a
    // resumed body could otherwise reach into a lambda that is gone.
    auto reading = state::readForLaunch(
        handle.get(), epgReplayCandidatesProvider({std::move(channel), std::move(program)}));
    const EpgReplayCandidatesRef candidates = co_await std::move(reading);
    // The cell's map is shared and const, so the caller gets its own copy, and an empty map in
    // place of a null result.
    co_return candidates ? *candidates : std::map<std::string, EpgProgram>{};
  };
  services.programReplay = [handle](std::string channelId,
                                    EpgProgram program) -> QCoro::Task<std::optional<EpgReplay>> {
    auto reading = state::readForLaunch(
        handle.get(), epgProgramReplayProvider({std::move(channelId), std::move(program)}));
    co_return co_await std::move(reading);
  };
  // Moves the context, the quality services and the category id away, so nothing after this line
  // may use them.
  services.resolveLiveQualityChannel =
      liveReplayQualityResolver(std::move(context), std::move(quality), std::move(liveCategoryId));
  return services;
}

}  // namespace ombrix

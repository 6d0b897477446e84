/*
 * Turns the candidate channels into the snapshot the live home shows, joining them with guide rows
 * and now-playing previews. A clock cell rebuilds itself periodically and carries the guide, the
 * previews and the snapshot along with it. Guide rows are read for two windows, the current
 * quarter hour and the evening, both at one revision. New guide data does not rebuild these cells
 * directly: listeners wait for the first rows while a guide or preview map is empty, and a resume
 * hook compares what was read with what is current.
 */
#include <chrono>
#include <utility>

#include "core/sources/source_share_access.h"
#include "providers/epg_preview_cells.h"
#include "providers/epg_refresh_cells.h"
#include "providers/live_discovery_cells.h"
#include "providers/source_share_cells.h"

namespace ombrix {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr seconds kClockPeriod{600};
// The quarter hour in milliseconds, used to round down. It must stay equal to `kQuarterHour`,
// which sets the window's length: 900 s is 900,000 ms.
constexpr int64_t kQuarterHourMs = 900'000;
constexpr seconds kQuarterHour{900};

// Add-on channels are told by the prefix of their source id. They are left out of the guide
// windows but can still be in the snapshot.
bool isAddonLive(const Channel& channel) { return channel.sourceId.starts_with("stremio-live:"); }

// Rebuilds the cell of `weak` after the current event, while it is mounted.
void invalidateLater(const std::weak_ptr<state::Ref>& weak) {
  // Mounted is checked twice: here because the container is reached through the ref, and again in
  // the posted call because the cell may be disposed before that runs. Posting keeps a listener
  // from invalidating its own cell while it is being notified.
  auto current = weak.lock();
  if (!current || !current->mounted()) return;
  current->container().post([weak] {
    if (auto r = weak.lock(); r && r->mounted()) r->invalidateSelf();
  });
}

// A key with an empty list does not count, so a map of three channels without a single row is
// still an empty guide.
bool holdsProgramme(const EpgGuidePrograms& programs) {
  for (const auto& [key, list] : programs) {
    if (!list.empty()) return true;
  }
  return false;
}

const EpgGuideProgramsRef& noPrograms() {
  // One shared object stands for "no rows", which lets callers dereference the result without a
  // null check.
  static const EpgGuideProgramsRef empty = std::make_shared<const EpgGuidePrograms>();
  return empty;
}

using PreviewRef = std::shared_ptr<const EpgPreviewMap>;

// Whether a first guide of a source is loading (the source had none usable:
// its programmes are still arriving). Flips only when a load starts or ends.
const state::Provider<bool> discoveryFirstGuideLoadingProvider(
    [](state::Ref& ref) {
      for (const auto& [id, progress] : ref.watch(epgLoadProgressProvider)) {
        const bool running = progress.phase == EpgLoadPhase::downloading ||
                             progress.phase == EpgLoadPhase::preparing ||
                             progress.phase == EpgLoadPhase::importing;
        // Background loads are passed over. With one source importing in the background and
        // another downloading in the foreground, the answer is true because of the second.
        if (running && !progress.background) return true;
      }
      return false;
    },
    state::autoDispose().named("discoveryFirstGuideLoadingProvider"));

// The guide's now-playing previews, read again on every clock tick; while
// they are empty, the first previews published rebuild it.
const state::Provider<PreviewRef> discoveryPreviewProvider(
    [](state::Ref& ref) {
      ref.watch(liveDiscoveryClockProvider);
      // Read, not watched, so a newly published map does not rebuild the home between ticks.
      PreviewRef previews = ref.read(epgPreviewProvider);
      if (!previews || previews->empty()) {
        std::weak_ptr<state::Ref> weak = ref.weak_from_this();
        // The listener exists only in a build that found no previews. Once a filled map arrives
        // the cell is rebuilt, and that build attaches none.
        ref.listen(epgPreviewProvider, [weak](const PreviewRef& next) {
          if (next && !next->empty()) invalidateLater(weak);
        });
      }
      // A missing map becomes an empty one, so this cell's value is never null.
      return previews ? previews : std::make_shared<const EpgPreviewMap>();
    },
    state::autoDispose().named("discoveryPreviewProvider"));

QCoro::Task<EpgGuideProgramsRef> readDiscoveryWindowRows(state::Ref& ref,
                                                         EpgGuideRevisionWindow key) {
  auto reading = ref.watch(epgGuideProgramsAtRevisionProvider(std::move(key)).future());
  co_return co_await std::move(reading);
}

// One window of the guide at one revision, kept 120 s after its last
// listener.
const auto discoveryWindowProvider =
    state::FutureProvider<EpgGuideProgramsRef>::family<EpgGuideRevisionWindow>(
        [](state::Ref& ref, EpgGuideRevisionWindow key) {
          return readDiscoveryWindowRows(ref, std::move(key));
        },
        state::autoDispose().cachedFor(state::cacheForSession).named("discoveryWindowProvider"));

// The rows of one window; an empty guide rebuilds the cell of `ref` as soon
// as the window's first rows arrive. A failed read counts as empty.
QCoro::Task<EpgGuideProgramsRef> readDiscoveryWindow(state::Ref& ref, int64_t revision,
                                                     EpgGuideWindow window) {
  // Without channels no rows can arrive, so neither a read nor a listener is set up.
  if (window.channels.pairs().empty()) co_return noPrograms();
  EpgGuideProgramsRef programs;
  try {
    // The key is the revision with the window, so a rebuild that changes neither reuses the kept
    // rows. Ticks at 20:01 and 20:11 both fall in the quarter from 20:00 and share one read.
    // `window` is copied here because the listener below needs it too.
    auto reading =
        ref.watch(discoveryWindowProvider(EpgGuideRevisionWindow{revision, window}).future());
    programs = co_await std::move(reading);
  } catch (...) {
    programs = nullptr;
  }
  if (!programs) programs = noPrograms();
  // The cell may have been disposed during the read, and a listener can be attached only while it
  // is mounted.
  if (ref.mounted() && !holdsProgramme(*programs)) {
    std::weak_ptr<state::Ref> weak = ref.weak_from_this();
    // This listens to the window's cell that has no revision in its key, since the rows awaited
    // here belong to a later state of the guide than the one just read.
    ref.listen(
        epgGuideProgramsProvider(std::move(window)),
        [weak](const state::AsyncValue<EpgGuideProgramsRef>& next) {
          const auto& value = next.valueOrNull();
          // Both the optional and the pointer inside it can be empty, and a map without programmes
          // must not cause a rebuild, or the cell would keep rereading an empty guide.
          if (value && *value && holdsProgramme(**value)) invalidateLater(weak);
        },
        true);
  }
  co_return programs;
}

std::vector<Channel> guideChannelsOf(const std::vector<LiveDiscoveryCandidate>& candidates) {
  std::vector<Channel> out;
  out.reserve(candidates.size());
  for (const LiveDiscoveryCandidate& c : candidates) {
    if (c.channel && !isAddonLive(*c.channel)) out.push_back(*c.channel);
  }
  return out;
}

QCoro::Task<LiveDiscoveryGuideRef> readDiscoveryGuide(state::Ref& ref) {
  const LiveDiscoveryGuideWindows windows =
      liveDiscoveryGuideWindows(ref.watch(liveDiscoveryClockProvider));
  // The end of a first load reads the guide again, with all its rows.
  ref.watch(discoveryFirstGuideLoadingProvider);
  auto loading = ref.watch(liveDiscoveryCandidatesProvider.future());
  const LiveDiscoveryCandidatesRef candidates = co_await std::move(loading);
  auto guide = std::make_shared<LiveDiscoveryGuide>();
  // Both fields are set before the early return below, which keeps the promise that they are never
  // null.
  guide->current = noPrograms();
  guide->evening = noPrograms();
  if (!ref.mounted() || !candidates) co_return guide;
  std::vector<Channel> evening = guideChannelsOf(candidates->channels);
  std::vector<Channel> current = evening;
  // Recent channels join the current window alone; the evening is read for the candidates only.
  for (const LiveDiscoveryEntry& entry : candidates->recent) {
    if (entry.channel && !isAddonLive(*entry.channel)) current.push_back(*entry.channel);
  }
  // One revision serves both windows, so they describe the same state of the guide. It is read,
  // not watched, and stored so that the resume hook can tell whether the guide has moved on.
  guide->revision = ref.read(liveEpgRefreshProvider);
  guide->currentWindow = EpgGuideWindow{EpgGuideChannels::fromChannels(current),
                                        windows.currentStart, windows.currentEnd};
  guide->eveningWindow = EpgGuideWindow{EpgGuideChannels::fromChannels(evening),
                                        windows.eveningStart, windows.eveningEnd};
  // QCoro tasks start when called, so both windows are being read before the first is awaited.
  auto currentReading = readDiscoveryWindow(ref, guide->revision, *guide->currentWindow);
  auto eveningReading = readDiscoveryWindow(ref, guide->revision, *guide->eveningWindow);
  guide->current = co_await std::move(currentReading);
  guide->evening = co_await std::move(eveningReading);
  co_return guide;
}

// Coming back to the live home while its snapshot was kept: the guide is read
// again when a guide refresh landed meanwhile, and the previews when another
// map was published. Guide rows are not watched live; this, the clock and the
// first rows of an empty guide are how new ones reach the home.
void resumeWithFreshGuide(state::Ref& ref, int64_t revision, PreviewRef previews) {
  std::weak_ptr<state::Ref> weak = ref.weak_from_this();
  // The revision and the map are captured as the snapshot used them. If it was built at revision 7
  // and the guide is now at 8, the guide cell is invalidated, and the snapshot follows because it
  // watches that cell.
  ref.onResume([weak, revision, previews = std::move(previews)] {
    const auto r = weak.lock();
    if (!r || !r->mounted() || !r->hasListeners()) return;
    state::ProviderContainer& container = r->container();
    if (container.read(liveEpgRefreshProvider) != revision) {
      container.invalidate(liveDiscoveryGuideProvider);
    }
    const PreviewRef now = container.read(epgPreviewProvider);
    // Null and empty maps count as equal here. The preview cell replaces a missing map with a new
    // empty one, so comparing pointers alone would see a change where there is no content.
    const bool bothEmpty = (!now || now->empty()) && (!previews || previews->empty());
    if (now != previews && !bothEmpty) container.invalidate(discoveryPreviewProvider);
  });
}

QCoro::Task<LiveDiscoverySnapshotRef> buildDiscoverySnapshot(state::Ref& ref) {
  const DateTime clock = ref.watch(liveDiscoveryClockProvider);
  const PreviewRef previews = ref.watch(discoveryPreviewProvider);
  SourceShareAccess* access = ref.watch(sourceShareAccessProvider);
  ref.watch(liveDiscoveryShareChangesProvider);
  const bool firstGuideLoading = ref.watch(discoveryFirstGuideLoadingProvider);
  auto candidating = ref.watch(liveDiscoveryCandidatesProvider.future());
  auto guiding = ref.watch(liveDiscoveryGuideProvider.future());
  const LiveDiscoveryCandidatesRef candidates = co_await std::move(candidating);
  const LiveDiscoveryGuideRef guide = co_await std::move(guiding);
  // Registered after the waits because it needs the revision of the guide that was actually read.
  if (ref.mounted()) resumeWithFreshGuide(ref, guide->revision, previews);

  LiveDiscoveryInputs inputs;
  // Share access is checked again at each build, since a share can end after the candidates were
  // gathered.
  auto usable = [access](const std::shared_ptr<const Channel>& channel) {
    return channel && access->canUse(channel->sourceId);
  };
  for (const LiveDiscoveryCandidate& c : candidates->channels) {
    if (!usable(c.channel)) continue;
    inputs.channels.push_back(c);
    // Previews are found by source and guide id together, so a channel without a `tvgId` gets
    // none.
    if (c.channel->tvgId && previews) {
      const auto it =
          previews->find(LocalEpgRepository::batchKey(c.channel->sourceId, *c.channel->tvgId));
      if (it != previews->end() && it->second) inputs.preview.emplace(it->first, *it->second);
    }
  }
  for (const LiveDiscoveryEntry& e : candidates->recent) {
    if (usable(e.channel)) inputs.recent.push_back(e);
  }
  inputs.current = *guide->current;
  inputs.evening = *guide->evening;
  inputs.favorites = candidates->favorites;
  inputs.kidsProfile = candidates->kidsProfile;
  inputs.lastWatchedAt = candidates->lastWatchedAt;
  inputs.mainstream = candidates->mainstream;
  inputs.now = clock;
  inputs.profileId = candidates->profileId;
  inputs.rawName = candidates->rawName;
  inputs.separate = candidates->separate;
  // The days are counted against this build's clock, so the counts stay current even when the
  // candidates were kept from an earlier tick.
  inputs.viewingDays = LiveDiscoveryHistory::liveViewingDayCounts(candidates->viewingDays, clock);
  LiveDiscoverySnapshot snapshot = buildLiveDiscoverySnapshot(inputs);
  // Tells an evening that is still loading from one that has nothing to show: pending needs both a
  // first guide under way and an empty tonight list.
  snapshot.tonightPending = firstGuideLoading && snapshot.tonight.empty();
  co_return std::make_shared<const LiveDiscoverySnapshot>(std::move(snapshot));
}

}  // namespace

const state::Provider<DateTime> liveDiscoveryClockProvider(
    [](state::Ref& ref) {
      std::weak_ptr<state::Ref> weak = ref.weak_from_this();
      // The timer invalidates the cell, and the rebuild schedules the next one, so the ticking
      // lasts as long as the cell does. The dispose handler owns the handle and releases it.
      std::shared_ptr<ClockTimer> tick = ref.clock().schedule(milliseconds(kClockPeriod), [weak] {
        if (auto r = weak.lock(); r && r->mounted()) r->invalidateSelf();
      });
      ref.onDispose([tick]() mutable { tick.reset(); });
      return ref.clock().now().toLocal();
    },
    state::autoDispose().named("liveDiscoveryClockProvider"));

LiveDiscoveryGuideWindows liveDiscoveryGuideWindows(DateTime clock) {
  const int64_t ms = clock.microsecondsSinceEpoch() / 1000;
  // The double remainder keeps rounding downward for times before the epoch as well. For 1,000,000
  // ms the remainder is 100,000 and the result 900,000; for -1 ms it is 899,999 and the result
  // -900,000.
  const int64_t floored = ms - (((ms % kQuarterHourMs) + kQuarterHourMs) % kQuarterHourMs);
  const DateTime quarter = DateTime::fromMillisecondsSinceEpoch(floored).toLocal();
  // The evening is derived from the rounded time, so clock values within one quarter hour give
  // identical windows and therefore identical cache keys.
  const LiveDiscoveryEvening evening = liveDiscoveryEvening(quarter);
  return {quarter, quarter.add(kQuarterHour), evening.start, evening.end};
}

const state::FutureProvider<LiveDiscoveryGuideRef> liveDiscoveryGuideProvider(
    [](state::Ref& ref) { return readDiscoveryGuide(ref); },
    state::autoDispose().named("liveDiscoveryGuideProvider"));

const state::FutureProvider<LiveDiscoverySnapshotRef> liveDiscoveryProvider(
    [](state::Ref& ref) { return buildDiscoverySnapshot(ref); },
    state::autoDispose().cachedFor(state::cacheForSession).named("liveDiscoveryProvider"));

}  // namespace ombrix

/*
 * Reads stored guide data from the local repository for screens, one auto-disposed cell per key. A
 * window's programmes go through two cells: the outer one watches the guide revision and forwards
 * to an inner one keyed by revision and window. The coverage and next-programme cells have no
 * revision in their key and watch it directly, so a new revision runs them again in place.
 */
#include "providers/epg_guide_cells.h"

namespace ombrix {

const state::Family<state::FutureProvider<EpgGuideProgramsRef>, EpgGuideRevisionWindow>
    epgGuideProgramsAtRevisionProvider =
        state::FutureProvider<EpgGuideProgramsRef>::family<EpgGuideRevisionWindow>(
            [](state::Ref& ref, EpgGuideRevisionWindow key) {
              return buildEpgGuideProgramsAt(ref, std::move(key));
            },
            state::autoDispose().named("epgGuideProgramsAtRevisionProvider"));

const state::Family<state::FutureProvider<EpgGuideProgramsRef>, EpgGuideWindow>
    epgGuideProgramsProvider = state::FutureProvider<EpgGuideProgramsRef>::family<EpgGuideWindow>(
        [](state::Ref& ref, EpgGuideWindow window) {
          return buildEpgGuidePrograms(ref, std::move(window));
        },
        state::autoDispose().named("epgGuideProgramsProvider"));

const state::Family<state::FutureProvider<std::optional<EpgCoverage>>, EpgGuideChannels>
    epgGuideCoverageProvider =
        state::FutureProvider<std::optional<EpgCoverage>>::family<EpgGuideChannels>(
            [](state::Ref& ref, EpgGuideChannels channels) {
              return buildEpgGuideCoverage(ref, std::move(channels));
            },
            state::autoDispose().named("epgGuideCoverageProvider"));

const state::Family<state::FutureProvider<EpgProgramRef>, NextEpgGuideProgramKey>
    nextEpgGuideProgramProvider =
        state::FutureProvider<EpgProgramRef>::family<NextEpgGuideProgramKey>(
            [](state::Ref& ref, NextEpgGuideProgramKey key) {
              return buildNextEpgGuideProgram(ref, std::move(key));
            },
            state::autoDispose().named("nextEpgGuideProgramProvider"));

QCoro::Task<EpgGuideProgramsRef> buildEpgGuideProgramsAt(state::Ref& ref,
                                                         EpgGuideRevisionWindow key) {
  // A window without channels gets an empty, non-null result and never touches the repository.
  if (key.window.channels.pairs().empty()) {
    co_return std::make_shared<const EpgGuidePrograms>();
  }
  // The local shared pointer keeps the repository alive across the await, since the read only gets
  // a reference to it.
  std::shared_ptr<LocalEpgRepository> repository = ref.watch(localEpgRepositoryProvider);
  auto task = readEpgGuidePrograms(*repository, key.window);
  EpgGuidePrograms programs = co_await std::move(task);
  co_return std::make_shared<const EpgGuidePrograms>(std::move(programs));
}

QCoro::Task<EpgGuideProgramsRef> buildEpgGuidePrograms(state::Ref& ref, EpgGuideWindow window) {
  // Going from revision 4 to 5 reruns this body with key {5, window}, so the read made under {4,
  // window} is never taken for the new one.
  const int64_t revision = ref.watch(liveEpgRefreshProvider);
  const EpgGuideRevisionWindow key{revision, std::move(window)};
  auto pending = ref.watch(epgGuideProgramsAtRevisionProvider(key).future());
  EpgGuideProgramsRef programs = co_await std::move(pending);
  co_return programs;
}

QCoro::Task<std::optional<EpgCoverage>> buildEpgGuideCoverage(state::Ref& ref,
                                                              EpgGuideChannels channels) {
  // Without channels the cell finishes before watching anything, so guide refreshes do not rerun
  // it.
  if (channels.pairs().empty()) co_return std::nullopt;
  // The value is unused; the watch is what makes a new guide revision repeat the read.
  ref.watch(liveEpgRefreshProvider);
  std::shared_ptr<LocalEpgRepository> repository = ref.watch(localEpgRepositoryProvider);
  auto task = readEpgGuideCoverage(*repository, channels);
  std::optional<EpgCoverage> coverage = co_await std::move(task);
  co_return coverage;
}

QCoro::Task<EpgProgramRef> buildNextEpgGuideProgram(state::Ref& ref, NextEpgGuideProgramKey key) {
  ref.watch(liveEpgRefreshProvider);
  std::shared_ptr<LocalEpgRepository> repository = ref.watch(localEpgRepositoryProvider);
  auto task = readNextEpgGuideProgram(*repository, key.after, key.sourceId, key.tvgId);
  std::optional<EpgProgram> next = co_await std::move(task);
  // No later programme is a normal outcome and gives a null reference, not an error.
  if (!next) co_return EpgProgramRef();
  co_return std::make_shared<const EpgProgram>(std::move(*next));
}

}  // namespace ombrix

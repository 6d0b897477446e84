#include "providers/epg_guide_cells.h"

namespace ombrix {

QCoro::Task<EpgGuideProgramsRef> buildEpgGuideProgramsAt(state::Ref& ref,
                                                         EpgGuideRevisionWindow key) {
  if (key.window.channels.pairs().empty()) {
    co_return std::make_shared<const EpgGuidePrograms>();
  }
  std::shared_ptr<LocalEpgRepository> repository = ref.watch(localEpgRepositoryProvider);
  auto task = readEpgGuidePrograms(*repository, key.window);
  EpgGuidePrograms programs = co_await std::move(task);
  co_return std::make_shared<const EpgGuidePrograms>(std::move(programs));
}

QCoro::Task<EpgGuideProgramsRef> buildEpgGuidePrograms(state::Ref& ref, EpgGuideWindow window) {
  const int64_t revision = ref.watch(liveEpgRefreshProvider);
  const EpgGuideRevisionWindow key{revision, std::move(window)};
  auto pending = ref.watch(epgGuideProgramsAtRevisionProvider(key).future());
  EpgGuideProgramsRef programs = co_await std::move(pending);
  co_return programs;
}

QCoro::Task<std::optional<EpgCoverage>> buildEpgGuideCoverage(state::Ref& ref,
                                                              EpgGuideChannels channels) {
  if (channels.pairs().empty()) co_return std::nullopt;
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
  if (!next) co_return EpgProgramRef();
  co_return std::make_shared<const EpgProgram>(std::move(*next));
}

}  // namespace ombrix

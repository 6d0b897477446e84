/*
 * Measures how far TMDB matching has come by collecting row counts source by source and leaving
 * the arithmetic to one shared function.
 */
#include "providers/tmdb_enrichment_cells.h"

#include "core/sync/tmdb_enrichment.h"
#include "data/local/repositories/local_channel_repository.h"
#include "providers/local_database_cells.h"
#include "providers/source_cells.h"

namespace ombrix {

namespace {

QCoro::Task<double> computeTmdbEnrichmentProgress(state::Ref& ref) {
  auto listing = ref.watch(sourcesProvider.future());
  // Watched before the first wait, so both dependencies are in place even if the source list then
  // fails.
  const auto repository = ref.watch(localChannelRepositoryProvider);
  const std::vector<Source> sources = co_await listing;
  std::vector<std::vector<std::pair<std::string, int64_t>>> breakdowns;
  for (const Source& source : sources) {
    if (!source.isActive) continue;
    // Sources are counted one after another; one failing count fails the cell.
    breakdowns.push_back(co_await repository->typeBreakdown(source.id));
  }
  co_return tmdbEnrichmentProgress(breakdowns);
}

}  // namespace

const state::FutureProvider<double> tmdbEnrichmentProgressProvider(
    &computeTmdbEnrichmentProgress,
    state::ProviderOptions{}.named("tmdbEnrichmentProgressProvider"));

}  // namespace ombrix

#include "providers/catalogue_cells.h"

#include "providers/source_cells.h"

namespace ombrix {

QCoro::Task<std::vector<std::string>> profileSourceIds(state::ProviderContainer& container) {
  auto resolving = resolveActiveSourcesImmediately(container);
  const std::vector<Source> sources = co_await std::move(resolving);
  std::vector<std::string> ids;
  ids.reserve(sources.size());
  for (const Source& source : sources) ids.push_back(source.id);
  co_return ids;
}

}  // namespace ombrix

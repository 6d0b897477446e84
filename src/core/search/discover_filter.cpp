/*
 * Narrows discover suggestions to those with a local row in the given sources. The filter starts
 * one lookup task per suggestion, then awaits them in turn; each lookup tries the TMDB id, then
 * the name, and both results pass through the same source scoping.
 */
#include "core/search/discover_filter.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace ombrix {

// (Every task below is named before it is awaited: GCC 12 destroys the
// temporaries of a co_await expression twice.)

std::vector<LocalChannel> scopeToProfileSources(std::vector<LocalChannel> rows,
                                                const std::vector<std::string>& sourceIds) {
  if (sourceIds.empty()) return {};
  std::erase_if(rows, [&](const LocalChannel& row) {
    return std::find(sourceIds.begin(), sourceIds.end(), row.sourceId) == sourceIds.end();
  });
  return rows;
}

QCoro::Task<std::vector<LocalChannel>> resolveDiscoverVariants(
    std::shared_ptr<LocalChannelRepository> repository, DiscoverItem item,
    std::shared_ptr<const std::vector<std::string>> sourceIds) {
  auto finding = repository->findByTmdbId(item.tmdbId, item.type);
  // Scoping comes before the empty test, so a TMDB match found only in other sources still falls
  // through to the name lookup.
  std::vector<LocalChannel> byId = scopeToProfileSources(co_await std::move(finding), *sourceIds);
  if (!byId.empty()) co_return byId;
  std::string title = item.titleFr.empty() ? item.title : item.titleFr;
  if (title.empty()) co_return std::vector<LocalChannel>{};
  auto naming = repository->findByCleanedName(std::move(title), item.type, item.year);
  co_return scopeToProfileSources(co_await std::move(naming), *sourceIds);
}

QCoro::Task<std::vector<DiscoverItem>> filterDevicePlayable(
    std::shared_ptr<LocalChannelRepository> repository, std::vector<DiscoverItem> items,
    std::vector<std::string> sourceIds) {
  if (items.empty()) co_return items;
  if (sourceIds.empty()) co_return std::vector<DiscoverItem>{};
  // One list shared by all lookups; each task holds its own reference and its own copy of the
  // item, so moving from `items` later cannot disturb it.
  const auto ids = std::make_shared<const std::vector<std::string>>(std::move(sourceIds));
  std::vector<QCoro::Task<std::vector<LocalChannel>>> lookups;
  lookups.reserve(items.size());
  for (const DiscoverItem& item : items)
    lookups.push_back(resolveDiscoverVariants(repository, item, ids));
  // Every lookup is joined, also after a failure, before the page answers.
  std::vector<DiscoverItem> kept;
  std::exception_ptr failure;
  // Awaiting by index keeps the reply order, whichever lookup finishes first. The failure rethrown
  // is therefore the first by position, not by time, and the suggestions kept so far are dropped
  // with it.
  for (size_t i = 0; i < items.size(); ++i) {
    try {
      const std::vector<LocalChannel> variants = co_await std::move(lookups[i]);
      if (!variants.empty()) kept.push_back(std::move(items[i]));
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
  co_return kept;
}

}  // namespace ombrix

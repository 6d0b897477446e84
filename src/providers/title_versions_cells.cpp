/*
 * Gathers the versions of a title in two layers of cells. The first finds the title's row, asks
 * the database for its copies in the active sources, drops the hidden ones, reduces M3U episode
 * rows and adds source and category names. The second awaits the first, settles on a TMDB id,
 * turns it into an IMDb id and appends the add-on streams found with that. Failures of the row
 * lookup or the source list pass to the reader, while failed hidden lists and a failed id
 * resolution only make the answer less complete.
 */
#include "providers/title_versions_cells.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "core/sources/m3u/m3u_episode_variants.h"
#include "data/local/repositories/local_category_repository.h"
#include "data/local/repositories/local_channel_repository.h"
#include "models/rules/language_tag.h"
#include "providers/hidden_category_cells.h"
#include "providers/local_database_cells.h"
#include "providers/source_cells.h"
#include "providers/stremio_stream_cells.h"
#include "providers/title_detail_cells.h"
#include "runtime/logging/app_logger.h"

namespace ombrix {

const state::Family<state::FutureProvider<ChannelQualityVariants>, std::string>
    channelQualityVariantsProvider =
        state::FutureProvider<ChannelQualityVariants>::family<std::string>(
            [](state::Ref& ref, std::string channelId) {
              return loadChannelQualityVariants(ref, std::move(channelId));
            },
            state::ProviderOptions{}.named("channelQualityVariantsProvider"));

const state::Family<state::FutureProvider<ChannelQualityVariants>, std::string>
    mergedQualityVariantsProvider =
        state::FutureProvider<ChannelQualityVariants>::family<std::string>(
            [](state::Ref& ref, std::string channelId) {
              return loadMergedQualityVariants(ref, std::move(channelId));
            },
            state::ProviderOptions{}.named("mergedQualityVariantsProvider"));

namespace {

// The active sources in two forms filled together: `ids` keeps the source list's order for the
// database search, and `names` doubles as the test of whether a source is active.
struct ActiveSourceTable {
  std::vector<std::string> ids;
  std::map<std::string, std::string> names;
};

QCoro::Task<ActiveSourceTable> activeSourceTable(state::Ref& ref) {
  ProfileScopedList<Source> sources;
  {
    // Watched rather than read, so the cell that asked for the table rebuilds when the source list
    // changes.
    auto reading = ref.watch(sourcesProvider.future());
    sources = co_await std::move(reading);
  }
  ActiveSourceTable table;
  for (const Source& source : sources) {
    if (!source.isActive) continue;
    table.ids.push_back(source.id);
    table.names[source.id] = source.name;
  }
  co_return table;
}

std::vector<std::string> visibleNames(const std::vector<std::string>& names,
                                      const std::set<std::string>& hidden) {
  std::vector<std::string> out;
  for (const std::string& name : names) {
    // Names are compared whole and exactly; the input order stays.
    if (!hidden.contains(name)) out.push_back(name);
  }
  return out;
}

// A catalogue copy as the title page names it.
QualityVariant titleVariantOf(const LocalChannel& row, const ActiveSourceTable& sources,
                              std::vector<std::string> categoryNames) {
  QualityVariant variant;
  variant.channelId = row.id;
  variant.sourceId = row.sourceId;
  auto name = sources.names.find(row.sourceId);
  // A copy whose source is not in the table keeps an empty source name instead of failing.
  variant.sourceName = name != sources.names.end() ? name->second : std::string();
  variant.name = row.cleanedName;
  variant.quality = row.quality;
  variant.streamUrl = row.streamUrl.value_or(std::string());
  variant.rawName = row.rawName;
  variant.languageTag = extractLanguageTag(row.rawName);
  variant.categoryNames = std::move(categoryNames);
  variant.isM3uSeriesEpisode = isM3uSeriesEpisode(row);
  return variant;
}

// The copies of `title` other than itself, for the title page.
QCoro::Task<ChannelQualityVariants> iptvVersionsOf(state::Ref& ref, LocalChannel title,
                                                   ActiveSourceTable sources) {
  ChannelQualityVariants out;
  // A title of an inactive source ends here, before any database search, with no variants and an
  // empty raw name.
  if (!sources.names.contains(title.sourceId)) co_return out;
  std::shared_ptr<LocalChannelRepository> channels = ref.read(localChannelRepositoryProvider);
  std::vector<LocalChannel> copies;
  {
    auto finding = channels->findVariantsForContent(title, sources.ids);
    copies = co_await std::move(finding);
  }
  // Stays null when the hidden ids cannot be loaded; the filter below then removes nothing, so the
  // copies still appear.
  IdSetRef hiddenIds;
  try {
    auto reading = ref.watch(hiddenChannelIdsProvider.future());
    hiddenIds = co_await std::move(reading);
  } catch (...) {
    hiddenIds.reset();
  }
  std::set<std::string> hiddenNames;
  try {
    auto reading = ref.watch(hiddenCategoryNamesProvider.future());
    hiddenNames = co_await std::move(reading);
  } catch (...) {
    hiddenNames.clear();
  }
  // Must come before the reduction to representatives. With a hidden row A and a visible row B of
  // the same source, quality and language tag, filtering first leaves B to stand for the group;
  // the other way round A could be chosen and then removed, and the group would vanish.
  if (hiddenIds) {
    std::erase_if(copies, [&](const LocalChannel& c) { return hiddenIds->contains(c.id); });
  }
  copies = m3uSeriesVariantRepresentatives(copies, title);
  // The title's own id goes in first, so one query brings its category names along with those of
  // its copies; the check in the loop keeps it from being listed twice.
  std::vector<std::string> ids{title.id};
  for (const LocalChannel& copy : copies) {
    if (copy.id != title.id) ids.push_back(copy.id);
  }
  std::map<std::string, std::vector<std::string>> categories;
  {
    std::shared_ptr<LocalCategoryRepository> repo = ref.read(localCategoryRepositoryProvider);
    auto reading = repo->getCategoryNamesByChannelIds(ids);
    categories = co_await std::move(reading);
  }
  // An id the query returned nothing for gets an empty list, so a copy without categories is still
  // listed.
  auto namesOf = [&](const std::string& id) {
    auto it = categories.find(id);
    return it == categories.end() ? std::vector<std::string>()
                                  : visibleNames(it->second, hiddenNames);
  };
  for (const LocalChannel& copy : copies) {
    // The title's own row may still be among the representatives; it is never offered as another
    // version of itself.
    if (copy.id != title.id)
      out.variants.push_back(titleVariantOf(copy, sources, namesOf(copy.id)));
  }
  out.categoryNames = namesOf(title.id);
  out.rawName = title.rawName;
  co_return out;
}

// "tmdb:<n>" with n at least 1: n.
std::optional<int64_t> tmdbNumberOf(const std::string& channelId) {
  // Accepts digits only after the prefix: "tmdb:603" builds 6, 60, 603, while "tmdb:", "tmdb:0"
  // and "tmdb:12a" give none.
  constexpr std::string_view kPrefix = "tmdb:";
  if (channelId.rfind(kPrefix, 0) != 0 || channelId.size() == kPrefix.size()) return std::nullopt;
  int64_t n = 0;
  for (size_t i = kPrefix.size(); i < channelId.size(); ++i) {
    const char c = channelId[i];
    // The bound is tested before multiplying: n may be at most 922337203685477579, and ten times
    // that plus 9 still fits in int64_t, so the next step cannot overflow.
    if (c < '0' || c > '9' || n > (INT64_MAX - 9) / 10) return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n >= 1 ? std::optional(n) : std::nullopt;
}

void mergeLine(const std::string& text) { AppLogger::instance().info("stremio-merge", text); }

// The add-on streams of a title of a type, through its IMDb id.
QCoro::Task<std::vector<QualityVariant>> addonStreamsOf(state::Ref& ref,
                                                        const std::string& channelId,
                                                        int64_t tmdbId, const std::string& type) {
  std::vector<QualityVariant> out;
  try {
    std::string imdb;
    {
      ref.read(imdbIdProvider(ImdbIdRequest{tmdbId, type}));
      auto reading = ref.watch(imdbIdProvider(ImdbIdRequest{tmdbId, type}).future());
      imdb = co_await std::move(reading);
    }
    // Logged before the empty check, so a title without an IMDb id leaves a trace too.
    mergeLine("[stremio-merge] channelId=" + channelId + " tmdbId=" + std::to_string(tmdbId) +
              " type=" + type + " imdbId=" + imdb);
    if (imdb.empty()) co_return out;
    std::vector<StremioStreamEntry> entries;
    {
      ref.read(stremioStreamsProvider(StremioStreamRequest{imdb, type}));
      auto reading = ref.watch(stremioStreamsProvider(StremioStreamRequest{imdb, type}).future());
      entries = co_await std::move(reading);
    }
    mergeLine("[stremio-merge] stremio streams count=" + std::to_string(entries.size()));
    out.reserve(entries.size());
    for (const StremioStreamEntry& entry : entries) {
      out.push_back(QualityVariant::fromStremio(entry));
    }
  } catch (const std::exception& e) {
    mergeLine("[stremio-merge] failed for channelId=" + channelId + " type=" + type + ": " +
              e.what());
    // Drops entries converted before the failure: the caller gets the full list of a type or
    // nothing.
    out.clear();
  }
  co_return out;
}

}  // namespace

QCoro::Task<ChannelQualityVariants> loadChannelQualityVariants(state::Ref& ref,
                                                               std::string channelId) {
  // Watched ahead of the row lookup. A missing row returns before the source list is watched, so
  // this is what lets that empty answer be rebuilt later.
  ref.watch(sourceSignatureProvider);
  std::shared_ptr<LocalChannelRepository> channels = ref.read(localChannelRepositoryProvider);
  std::optional<LocalChannel> row;
  {
    auto finding = channels->findById(channelId);
    row = co_await std::move(finding);
  }
  if (!row) co_return ChannelQualityVariants{};
  ActiveSourceTable sources;
  {
    auto reading = activeSourceTable(ref);
    sources = co_await std::move(reading);
  }
  auto building = iptvVersionsOf(ref, std::move(*row), std::move(sources));
  co_return co_await std::move(building);
}

QCoro::Task<ChannelQualityVariants> loadMergedQualityVariants(state::Ref& ref,
                                                              std::string channelId) {
  ChannelQualityVariants iptv;
  {
    // Not guarded: when the copies themselves fail, the merged cell fails with them.
    ref.read(channelQualityVariantsProvider(channelId));
    auto reading = ref.watch(channelQualityVariantsProvider(channelId).future());
    iptv = co_await std::move(reading);
  }
  std::shared_ptr<LocalChannelRepository> channels = ref.read(localChannelRepositoryProvider);
  std::optional<LocalChannel> row;
  {
    // The row is looked up again because the awaited value carries neither its type nor its TMDB
    // id, and both steer the add-on search.
    auto finding = channels->findById(channelId);
    row = co_await std::move(finding);
  }
  // The fallback matters for a row with an empty type; an id without a row is tried under both
  // types further down.
  const std::string type = row && !row->type.empty() ? row->type : std::string("movie");
  const std::optional<int64_t> idNumber = tmdbNumberOf(channelId);

  std::optional<int64_t> tmdbId;
  // The cheapest answer wins: the stored id, then the number in the channel id, then a resolution.
  // A row storing 0 under the id "tmdb:603" therefore gets 603. Live rows are never resolved.
  if (row && row->tmdbId && *row->tmdbId >= 1) {
    tmdbId = row->tmdbId;
  } else if (idNumber) {
    tmdbId = idNumber;
  } else if (row && row->type != "live") {
    try {
      auto resolving = resolveRowTmdbId(ref, *row);
      tmdbId = co_await std::move(resolving);
    } catch (...) {
      // A failed resolution counts as having no TMDB id, which skips the add-ons and keeps the
      // copies.
      tmdbId.reset();
    }
  }

  // A TMDB title named by its id alone: the first film copy of it stands
  // for the title.
  if (!row && idNumber && iptv.variants.empty()) {
    try {
      ActiveSourceTable sources;
      {
        auto reading = activeSourceTable(ref);
        sources = co_await std::move(reading);
      }
      std::vector<LocalChannel> films;
      {
        auto finding = channels->findByTmdbId(*idNumber, "movie");
        films = co_await std::move(finding);
      }
      // Films of inactive sources are passed over, because `iptvVersionsOf` would answer them with
      // the empty value.
      auto first = std::find_if(films.begin(), films.end(), [&](const LocalChannel& film) {
        return sources.names.contains(film.sourceId);
      });
      if (first != films.end()) {
        auto building = iptvVersionsOf(ref, *first, std::move(sources));
        // Assigned only once everything before it succeeded, so a failure leaves `iptv` as it was.
        iptv = co_await std::move(building);
      }
    } catch (...) {
      // No copies: the add-on streams alone.
    }
  }

  std::vector<QualityVariant> addons;
  if (!tmdbId || *tmdbId < 1) {
    mergeLine("[stremio-merge] channelId=" + channelId + " has no tmdbId, skipping Stremio lookup");
  } else if (!row && idNumber) {
    // TMDB numbers films and series separately and the id does not say which is meant. The first
    // type with streams ends the search, so films are asked only when the series lookup brings
    // nothing.
    for (const char* tried : {"series", "movie"}) {
      auto reading = addonStreamsOf(ref, channelId, *tmdbId, tried);
      addons = co_await std::move(reading);
      if (!addons.empty()) break;
    }
  } else {
    auto reading = addonStreamsOf(ref, channelId, *tmdbId, type);
    addons = co_await std::move(reading);
  }
  // With neither copies nor streams the plain empty value is returned, even if the first cell had
  // filled in the title's raw name and categories.
  if (iptv.variants.empty() && addons.empty()) co_return ChannelQualityVariants{};
  // Copies stay ahead of the add-on streams, each group in its own order.
  iptv.variants.insert(iptv.variants.end(), std::make_move_iterator(addons.begin()),
                       std::make_move_iterator(addons.end()));
  co_return iptv;
}

}  // namespace ombrix

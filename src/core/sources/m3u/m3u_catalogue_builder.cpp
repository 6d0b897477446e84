#include "core/sources/m3u/m3u_catalogue_builder.h"

#include <unordered_map>

#include "core/catalogue/display_name_rules.h"
#include "core/category_id.h"
#include "core/crypto/digest.h"
#include "core/sources/m3u/m3u_identity_resolver.h"
#include "core/sources/m3u/m3u_parser.h"
#include "core/text/search_fold.h"
#include "data/local/tables/catalogue_content_hash.h"
#include "models/catalogue_content_type.h"

namespace ombrix {

namespace {

bool worthStoring(const M3uPlaybackOptions& o) {
  return !o.headers.empty() || (o.catchup.has_value() && o.days > 0) || o.disabled ||
         o.correction != 0;
}

}  // namespace

M3uParseWithIdentities M3uCatalogueBuilder::parseWithIdentities(
    std::span<const M3uEntry> entries, const std::vector<M3uIdentity>& previousIdentities,
    const std::string& sourceId) {
  const M3uIdentityResolver resolver(entries, previousIdentities);
  M3uParseWithIdentities out;
  ParsedCatalogue& catalogue = out.catalogue;

  for (const auto& e : entries) {
    if (e.type == CatalogueContentType::movie) {
      ++catalogue.providerMoviesCount;
    } else if (e.type == CatalogueContentType::series) {
      ++catalogue.providerSeriesCount;
    } else {
      ++catalogue.providerLiveCount;
    }
  }

  catalogue.channels.reserve(entries.size());
  catalogue.links.reserve(entries.size());
  M3uKeySet emitted(entries.size());
  // (type, group) → category id
  M3uKeyMap<std::string> categoryIds;
  std::unordered_map<std::string, int64_t> categoriesPerType;

  for (size_t i = 0; i < entries.size(); ++i) {
    const M3uEntry& e = entries[i];
    if (e.url.empty()) continue;
    const std::string_view typeName = toName(e.type);
    const std::string_view refView = resolver.referenceOf(i);
    if (!emitted.insert(M3uKey{typeName, refView})) continue;
    const std::string ref(refView);

    const M3uPlaybackOptions& options = *e.playbackOptions;
    if (worthStoring(options)) out.playback[m3uPlaybackKey(typeName, ref)] = options;

    const std::string_view group =
        e.groupTitle.empty() ? std::string_view("Uncategorized") : std::string_view(e.groupTitle);
    const M3uKey groupKey{typeName, group};
    const std::string* categoryId = categoryIds.find(groupKey);
    if (!categoryId) {
      const std::string type(typeName);
      std::string id = canonicalCategoryId(group, sourceId, type);
      auto row = LocalCategoriesRowPatch::insert(id, sourceId, std::string(group), type);
      row.displayOrder = categoriesPerType[type]++;
      catalogue.categories.push_back(std::move(row));
      categoryId = categoryIds.tryEmplace(groupKey, std::move(id)).first;
    }

    const std::string rawName(e.rawName.empty() ? e.name : e.rawName);
    std::string cleaned(e.name);
    if (e.type == CatalogueContentType::series) {
      SeriesInfo info = M3uParser::parseSeriesInfo(e.name);
      if (!info.seriesName.empty() && info.episode > 0) cleaned = std::move(info.seriesName);
    }
    const bool live = e.type == CatalogueContentType::live;
    std::string folded = searchFold(cleaned);

    // Built where it stays: a row is large, and moving it costs as much as
    // building it.
    const auto order = static_cast<int64_t>(catalogue.channels.size());
    LocalChannelsRowPatch& row = catalogue.channels.emplace_back();
    row.id = uuidV4();
    row.sourceId = sourceId;
    row.sourceLocalRef = ref;
    row.type = std::string(typeName);
    row.rawName = rawName;
    row.cleanedName = std::move(cleaned);
    row.sourceOrder = order;
    if (live) row.liveGroupKey = folded;
    row.searchName = std::move(folded);
    row.year = Field<int64_t>::of(extractYearFromName(rawName));
    row.quality = std::string(e.quality);
    if (!e.tvgLogo.empty()) row.sourcePosterUrl = std::string(e.tvgLogo);
    if (!e.tvgId.empty()) row.tvgId = std::string(e.tvgId);
    row.streamUrl = std::string(e.url);
    row.tvArchive = live && options.hasCatchup();
    row.tvArchiveDuration = live ? static_cast<int64_t>(options.days) : 0;
    row.contentHash = catalogueContentHash(row);

    catalogue.links.push_back(LocalChannelCategoriesRowPatch::insert(row.id.value(), *categoryId));
    if (e.type == CatalogueContentType::movie) {
      ++catalogue.moviesCount;
    } else if (e.type == CatalogueContentType::series) {
      ++catalogue.seriesCount;
    } else {
      ++catalogue.liveCount;
    }
  }
  out.identities = resolver.reservations();
  return out;
}

}  // namespace ombrix

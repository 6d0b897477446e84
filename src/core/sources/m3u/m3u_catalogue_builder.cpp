#include "core/sources/m3u/m3u_catalogue_builder.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "base/crypto/digest.h"
#include "base/text/search_fold.h"
#include "core/sources/m3u/m3u_identity_resolver.h"
#include "models/catalogue_content_type.h"
#include "models/category_id.h"
#include "models/m3u/m3u_parser.h"
#include "models/rules/display_name_rules.h"

namespace ombrix {

namespace {

bool worthStoring(const M3uPlaybackOptions& o) {
  return !o.headers.empty() || (o.catchup.has_value() && o.days > 0) || o.disabled ||
         o.correction != 0;
}

// True when `part` lies inside `whole`.
bool within(std::string_view whole, std::string_view part) {
  const auto* begin = whole.data();
  return !whole.empty() && std::less_equal<>()(begin, part.data()) &&
         std::less_equal<>()(part.data() + part.size(), begin + whole.size());
}

// The entries the provider lists: films and live channels (its series are
// counted from their episodes' titles).
void countProviderEntries(std::span<const M3uEntry> entries, M3uCatalogue& out) {
  for (const auto& e : entries) {
    if (e.type == CatalogueContentType::movie) {
      ++out.providerMoviesCount;
    } else if (e.type != CatalogueContentType::series) {
      ++out.providerLiveCount;
    }
  }
}

// (type, group) → category index; entries come in runs of one group.
class M3uCategoryRuns {
 public:
  // The category of `e`, added to `out` the first time its group is seen.
  uint32_t categoryOf(const M3uEntry& e, std::string_view typeName, const std::string& sourceId,
                      M3uCatalogue& out) {
    if (lastOfCategory_ && lastOfCategory_->type == e.type &&
        lastOfCategory_->groupTitle == e.groupTitle) {
      return lastCategory_;
    }
    const std::string_view group =
        e.groupTitle.empty() ? std::string_view("Uncategorized") : std::string_view(e.groupTitle);
    const M3uKey groupKey{typeName, group};
    const uint32_t* category = categoryIndex_.find(groupKey);
    if (!category) {
      const std::string type(typeName);
      auto row = LocalCategoriesRowPatch::insert(canonicalCategoryId(group, sourceId, type),
                                                 sourceId, std::string(group), type);
      row.displayOrder = categoriesPerType_[typeName]++;
      category = categoryIndex_.tryEmplace(groupKey, out.addCategory(std::move(row))).first;
    }
    lastOfCategory_ = &e;
    lastCategory_ = *category;
    return lastCategory_;
  }

 private:
  M3uKeyMap<uint32_t> categoryIndex_;
  const M3uEntry* lastOfCategory_ = nullptr;
  uint32_t lastCategory_ = 0;
  std::unordered_map<std::string_view, int64_t> categoriesPerType_;
};

// An episode's name stands for its series; other names stay as they are.
std::string_view cleanedEntryName(const M3uEntry& e, M3uCatalogue& out) {
  if (e.type != CatalogueContentType::series) return e.name;
  SeriesInfo info = M3uParser::parseSeriesInfo(e.name);
  if (info.seriesName.empty() || info.episode <= 0) return e.name;
  // Most often the head of the name itself.
  return e.name.starts_with(info.seriesName) ? e.name.substr(0, info.seriesName.size())
                                             : out.keep(info.seriesName);
}

// Builds the rows of `entries` into `out`. The entries' texts must live as
// long as `out` (the playlist `out` owns, or the caller's for a catalogue that
// does not outlive the call).
void buildRows(std::span<const M3uEntry> entries, const M3uIdentityList& previous,
               M3uCatalogue& out, std::vector<M3uIdentity>& identities,
               M3uPlaybackOptionsMap& playback) {
  const std::string& sourceId = out.sourceId();
  M3uIdentityResolver resolver(entries, previous);
  const std::string_view text = out.playlist().text();

  countProviderEntries(entries, out);
  // A playlist lists every episode of a series: its series are the titles
  // the episodes share, counted as the rows are built.
  std::unordered_set<std::string_view> seriesTitles;

  out.reserveRows(entries.size());
  // One row per (type, reference). When every key has a reference of its
  // own, the first entry of each key gives the row; else an id table over
  // the rows themselves finds the pair.
  std::vector<char> keyEmitted;
  std::optional<M3uIdTable> emitted;
  if (resolver.referencesDistinct()) {
    keyEmitted.assign(resolver.keyCount(), 0);
  } else {
    emitted.emplace(entries.size());
  }
  const M3uCatalogue::Rows& rows = out.rows();
  M3uCategoryRuns categories;
  // The rows' ids share one random UUID and count the rows in its last 48
  // bits: they sort in playlist order, so that the items are stored in that
  // order by either publication (and their id index is appended to), and
  // 74 random bits keep them apart from every other build's.
  UuidText uuid;
  uuidV4Into(uuid);
  constexpr size_t kCounterDigits = 12;
  static_assert(std::tuple_size_v<UuidText> == 36);
  std::string foldScratch;

  for (size_t i = 0; i < entries.size(); ++i) {
    const M3uEntry& e = entries[i];
    if (e.url.empty()) continue;
    const std::string_view typeName = toName(e.type);
    std::string_view ref = resolver.referenceOf(i);
    const auto next = static_cast<uint32_t>(out.size());
    bool fresh = false;
    if (emitted) {
      fresh = emitted
                  ->findOrInsert(M3uKeyHash{}(M3uKey{typeName, ref}), next,
                                 [&](uint32_t held) {
                                   const M3uCatalogueRow& r = rows[held];
                                   return r.type() == e.type && r.sourceLocalRef == ref;
                                 })
                  .second;
    } else {
      char& seen = keyEmitted[resolver.keyIndexOf(i)];
      fresh = seen == 0;
      seen = 1;
    }
    if (!fresh) continue;
    // A reference the resolver made (hashed) lives with the resolver: keep it.
    if (!within(text, ref)) ref = out.keep(ref);

    const M3uPlaybackOptions& options = *e.playbackOptions;
    if (worthStoring(options)) playback[m3uPlaybackKey(typeName, ref)] = options;

    const uint32_t category = categories.categoryOf(e, typeName, sourceId, out);
    const std::string_view cleaned = cleanedEntryName(e, out);
    const bool live = e.type == CatalogueContentType::live;

    const auto order = static_cast<int32_t>(out.size());
    M3uCatalogueRow& row = out.addRow();
    row.entry = &e;
    auto count = static_cast<uint64_t>(order);
    for (size_t d = 0; d < kCounterDigits; ++d, count >>= 4) {
      uuid[uuid.size() - 1 - d] = "0123456789abcdef"[count & 0xF];
    }
    row.id = out.keep(std::string_view(uuid.data(), uuid.size()));
    row.sourceLocalRef = ref;
    row.cleanedName = cleaned;
    row.sourceOrder = order;
    const std::string_view folded = searchFold(cleaned, foldScratch);
    row.searchName = folded.data() == cleaned.data() ? cleaned : out.keep(folded);
    if (const std::optional<int64_t> year = extractYearFromName(row.rawName())) {
      row.year = static_cast<int32_t>(*year);
    }
    row.tvArchive = live && options.hasCatchup();
    row.tvArchiveDuration = live ? options.days : 0;
    row.category = category;
    row.contentDigest = M3uCatalogue::contentHashOf(row);
    if (e.type == CatalogueContentType::movie) {
      ++out.moviesCount;
    } else if (e.type == CatalogueContentType::series) {
      ++out.seriesCount;
      seriesTitles.insert(row.cleanedName);
    } else {
      ++out.liveCount;
    }
  }
  out.providerSeriesCount = static_cast<int64_t>(seriesTitles.size());
  identities = resolver.takeReservations();
}

}  // namespace

M3uCatalogueBuild M3uCatalogueBuilder::build(M3uPlaylist playlist,
                                             const M3uIdentityList& previousIdentities,
                                             const std::string& sourceId) {
  M3uCatalogueBuild out{M3uCatalogue(sourceId, std::move(playlist)), {}, {}};
  const auto& entries = out.catalogue.playlist().entries();
  buildRows(std::span<const M3uEntry>(entries.data(), entries.size()), previousIdentities,
            out.catalogue, out.identities, out.playback);
  return out;
}

M3uParseWithIdentities M3uCatalogueBuilder::parseWithIdentities(
    std::span<const M3uEntry> entries, const M3uIdentityList& previousIdentities,
    const std::string& sourceId) {
  M3uParseWithIdentities out;
  // Rows that view `entries`: turned into patches before the call returns.
  M3uCatalogue catalogue(sourceId, M3uPlaylist());
  buildRows(entries, previousIdentities, catalogue, out.identities, out.playback);
  out.catalogue = catalogue.toParsed();
  return out;
}

}  // namespace ombrix

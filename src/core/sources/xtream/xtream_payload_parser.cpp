#include "core/sources/xtream/xtream_payload_parser.h"

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "base/crypto/digest.h"
#include "base/text/number_text.h"
#include "base/text/search_fold.h"
#include "base/text/uri_text.h"
#include "base/time/epoch_seconds.h"
#include "data/local/tables/catalogue_content_hash.h"
#include "models/catalogue_content_type.h"
#include "models/category_id.h"
#include "models/rules/display_name_rules.h"

namespace ombrix {

namespace {

// A real number read as the ECMAScript-like double parser reads it; none when
// the whole trimmed text is not a number.
std::optional<double> parseReal(std::string_view text) {
  const std::string trimmed(trimAscii(text));
  if (trimmed.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(trimmed.c_str(), &end);
  if (end != trimmed.c_str() + trimmed.size()) return std::nullopt;
  return value;
}

int64_t truncated(double value) {
  if (!std::isfinite(value)) return 0;
  if (value >= 9.2e18 || value <= -9.2e18) return 0;
  return static_cast<int64_t>(value);
}

std::optional<LocalChannelsRowPatch> buildRow(CatalogueContentType kind, const XtreamItem& item,
                                              std::string_view categoryName,
                                              const std::string& sourceId, int64_t sourceOrder,
                                              bool includeContentHash) {
  using P = XtreamPayloadParser;
  const XtreamValue& idValue = kind == CatalogueContentType::series ? item.seriesId : item.streamId;
  std::string ref = P::valueText(idValue);
  if (ref.empty()) return std::nullopt;
  const int64_t xtreamId = P::_int(idValue);
  if (xtreamId == 0) return std::nullopt;

  std::string rawName = P::valueText(item.name);
  std::string cleaned = cleanDisplayName(rawName);
  std::string folded = searchFold(cleaned);

  auto row =
      LocalChannelsRowPatch::insert(uuidV4(), sourceId, std::move(ref), std::string(toName(kind)),
                                    rawName, std::move(cleaned), sourceOrder);
  row.xtreamId = xtreamId;
  row.searchName = folded;
  if (kind == CatalogueContentType::live) row.liveGroupKey = std::move(folded);
  row.year = Field<int64_t>::of(extractYearFromName(rawName));

  std::string quality;
  if (kind == CatalogueContentType::live) quality = extractLiveQualityTag(rawName);
  if (quality.empty()) quality = extractQualityWithFormat(rawName, categoryName);
  row.quality = std::move(quality);

  const XtreamValue& poster = kind == CatalogueContentType::series ? item.cover : item.streamIcon;
  if (auto v = P::nullableStr(poster)) row.sourcePosterUrl = std::move(*v);
  if (auto v = P::optionalDouble(item.rating)) row.sourceRating = *v;
  if (auto v = P::_optionalInt(item.tmdbId)) row.tmdbId = *v;
  if (kind == CatalogueContentType::live) {
    if (auto v = P::nullableStr(item.epgChannelId)) row.tvgId = std::move(*v);
    row.tvArchive = P::_int(item.tvArchive) > 0;
    row.tvArchiveDuration = P::_int(item.tvArchiveDuration);
  }
  if (kind == CatalogueContentType::movie) {
    if (auto v = P::nullableStr(item.containerExtension)) row.containerExtension = std::move(*v);
  }
  std::optional<DateTime> added;
  if (kind == CatalogueContentType::series && !item.lastModified.isNullish()) {
    added = P::parseUnixTimestamp(item.lastModified);
  } else {
    added = P::parseUnixTimestamp(item.added);
  }
  if (added) row.addedAt = *added;

  if (includeContentHash) row.contentHash = catalogueContentHash(row);
  return row;
}

struct TypeMembers {
  CatalogueContentType kind;
  const char* categoriesKey;
  const char* streamsKey;
};

void parseType(const TypeMembers& members, const nlohmann::json& payload,
               const std::string& sourceId, const std::set<std::string>& hidden, int64_t& position,
               ParsedCatalogue& result, int64_t& rowCount, int64_t& itemCount) {
  static const nlohmann::json kEmpty;
  const auto categoriesIt =
      payload.is_object() ? payload.find(members.categoriesKey) : payload.end();
  const auto streamsIt = payload.is_object() ? payload.find(members.streamsKey) : payload.end();
  const bool hasStreams =
      payload.is_object() && streamsIt != payload.end() && streamsIt->is_object();

  if (hasStreams) {
    for (const auto& [key, value] : streamsIt->items()) {
      if (value.is_array()) itemCount += static_cast<int64_t>(value.size());
    }
  }
  if (!payload.is_object() || categoriesIt == payload.end() || !categoriesIt->is_array()) return;
  if (!hasStreams) return;

  std::unordered_set<int64_t> taken;
  int64_t displayOrder = 0;
  for (const auto& category : *categoriesIt) {
    const nlohmann::json& c = category.is_object() ? category : kEmpty;
    const std::string categoryId =
        c.is_object() && c.contains("category_id")
            ? XtreamPayloadParser::valueText(xtreamValueFromJson(c["category_id"]))
            : std::string();
    const std::string categoryName =
        c.is_object() && c.contains("category_name")
            ? XtreamPayloadParser::valueText(xtreamValueFromJson(c["category_name"]))
            : std::string();
    if (categoryId.empty() || categoryName.empty()) continue;
    const auto streams = streamsIt->find(categoryId);
    if (streams == streamsIt->end() || !streams->is_array() || streams->empty()) continue;

    const std::string type(toName(members.kind));
    std::string canonicalId = canonicalCategoryId(categoryName, sourceId, type);
    auto categoryRow = LocalCategoriesRowPatch::insert(canonicalId, sourceId, categoryName, type);
    categoryRow.displayOrder = displayOrder++;
    result.categories.push_back(std::move(categoryRow));
    if (hidden.count(canonicalId) != 0) continue;

    for (const auto& element : *streams) {
      const XtreamItem item = XtreamItem::fromJson(element);
      const XtreamValue& idValue =
          members.kind == CatalogueContentType::series ? item.seriesId : item.streamId;
      if (XtreamPayloadParser::valueText(idValue).empty()) continue;
      const int64_t id = XtreamPayloadParser::_int(idValue);
      if (id == 0 || !taken.insert(id).second) continue;
      auto row = buildRow(members.kind, item, categoryName, sourceId, position, true);
      if (!row) continue;
      ++position;
      result.links.push_back(LocalChannelCategoriesRowPatch::insert(row->id.value(), canonicalId));
      result.channels.push_back(std::move(*row));
      ++rowCount;
    }
  }
}

}  // namespace

std::string XtreamPayloadParser::valueText(const XtreamValue& value) {
  switch (value.kind) {
    case XtreamValue::Kind::missing:
    case XtreamValue::Kind::null:
      return {};
    case XtreamValue::Kind::text:
      return value.text;
    case XtreamValue::Kind::integer:
      return std::to_string(value.integer);
    case XtreamValue::Kind::real:
      if (std::isfinite(value.real) && value.real == std::trunc(value.real) &&
          std::fabs(value.real) < 9.2e18) {
        return std::to_string(static_cast<int64_t>(value.real));
      }
      return doubleToText(value.real);
    case XtreamValue::Kind::boolean:
      return value.boolean ? "true" : "false";
    case XtreamValue::Kind::other:
      return value.text;
  }
  return {};
}

int64_t XtreamPayloadParser::_int(const XtreamValue& value) {
  switch (value.kind) {
    case XtreamValue::Kind::integer:
      return value.integer;
    case XtreamValue::Kind::real:
      return truncated(value.real);
    case XtreamValue::Kind::text: {
      const auto parsed = parseInteger(value.text);
      return parsed ? *parsed : 0;
    }
    default:
      return 0;
  }
}

std::optional<int64_t> XtreamPayloadParser::_optionalInt(const XtreamValue& value) {
  if (value.isNullish()) return std::nullopt;
  const int64_t v = _int(value);
  if (v <= 0) return std::nullopt;
  return v;
}

std::optional<double> XtreamPayloadParser::optionalDouble(const XtreamValue& value) {
  std::optional<double> v;
  if (value.kind == XtreamValue::Kind::integer) v = static_cast<double>(value.integer);
  if (value.kind == XtreamValue::Kind::real) v = value.real;
  if (value.kind == XtreamValue::Kind::text) v = parseReal(value.text);
  if (!v || !(*v > 0)) return std::nullopt;
  return v;
}

std::optional<std::string> XtreamPayloadParser::nullableStr(const XtreamValue& value) {
  std::string text = valueText(value);
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<DateTime> XtreamPayloadParser::parseUnixTimestamp(const XtreamValue& value) {
  int64_t seconds = 0;
  switch (value.kind) {
    case XtreamValue::Kind::integer:
      seconds = value.integer;
      break;
    case XtreamValue::Kind::real:
      seconds = truncated(value.real);
      break;
    case XtreamValue::Kind::text: {
      const auto parsed = parseInteger(value.text);
      if (!parsed) return std::nullopt;
      seconds = *parsed;
      break;
    }
    default:
      return std::nullopt;
  }
  if (seconds <= 0) return std::nullopt;
  return instantFromEpochSeconds(seconds, false);
}

std::optional<LocalChannelsRowPatch> XtreamPayloadParser::liveRowToRowPatch(
    const XtreamItem& item, std::string_view categoryName, const std::string& sourceId,
    int64_t sourceOrder, bool includeContentHash) {
  return buildRow(CatalogueContentType::live, item, categoryName, sourceId, sourceOrder,
                  includeContentHash);
}

std::optional<LocalChannelsRowPatch> XtreamPayloadParser::vodRowToRowPatch(
    const XtreamItem& item, std::string_view categoryName, const std::string& sourceId,
    int64_t sourceOrder, bool includeContentHash) {
  return buildRow(CatalogueContentType::movie, item, categoryName, sourceId, sourceOrder,
                  includeContentHash);
}

std::optional<LocalChannelsRowPatch> XtreamPayloadParser::seriesRowToRowPatch(
    const XtreamItem& item, std::string_view categoryName, const std::string& sourceId,
    int64_t sourceOrder, bool includeContentHash) {
  return buildRow(CatalogueContentType::series, item, categoryName, sourceId, sourceOrder,
                  includeContentHash);
}

ParsedCatalogue XtreamPayloadParser::parseCatalogue(
    const nlohmann::json& payload, const std::string& sourceId,
    const std::set<std::string>& hiddenCategoryIds) {
  ParsedCatalogue result;
  int64_t position = 0;
  parseType({CatalogueContentType::movie, "vod_categories", "vod_streams"}, payload, sourceId,
            hiddenCategoryIds, position, result, result.moviesCount, result.providerMoviesCount);
  parseType({CatalogueContentType::series, "series_categories", "series_list"}, payload, sourceId,
            hiddenCategoryIds, position, result, result.seriesCount, result.providerSeriesCount);
  parseType({CatalogueContentType::live, "live_categories", "live_streams"}, payload, sourceId,
            hiddenCategoryIds, position, result, result.liveCount, result.providerLiveCount);
  return result;
}

}  // namespace ombrix

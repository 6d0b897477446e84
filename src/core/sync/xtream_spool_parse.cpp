#include "core/sync/xtream_spool_parse.h"

#include <filesystem>
#include <fstream>
#include <map>

#include "base/async/async.h"
#include "base/errors/errors.h"
#include "base/io/path_not_found_exception.h"
#include "base/text/json_nesting.h"
#include "core/sources/xtream/xtream_payload_parser.h"

namespace ombrix {

namespace {

std::string categoryText(const nlohmann::json& item) {
  auto it = item.find("category_id");
  if (it == item.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
  if (it->is_number_unsigned()) return std::to_string(it->get<uint64_t>());
  if (it->is_number_float()) {
    const double d = it->get<double>();
    if (d == static_cast<double>(static_cast<int64_t>(d)))
      return std::to_string(static_cast<int64_t>(d));
  }
  return it->dump();
}

}  // namespace

ParsedCatalogue parseXtreamSpool(const std::string& sourceId, const XtreamSpoolInput& spool,
                                 const std::set<std::string>& hiddenCategoryIds) {
  std::ifstream in(spool.filePath, std::ios::binary);
  if (!in) {
    throw PathNotFoundException(spool.filePath, "Cannot open file",
                                OsError{"No such file or directory", 2});
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  if (exceedsJsonNesting(text)) {
    const char* action = spool.type == XtreamCatalogueType::vod      ? "get_vod_streams"
                         : spool.type == XtreamCatalogueType::series ? "get_series"
                                                                     : "get_live_streams";
    throw FormatException(std::string("Xtream endpoint \"") + action +
                          "\" returned JSON nested deeper than " + std::to_string(kMaxJsonNesting) +
                          " levels.");
  }
  nlohmann::json decoded;
  try {
    decoded = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    throw FormatException(std::string(e.what()) + " (at offset " + std::to_string(e.byte) + ")");
  }
  std::string().swap(text);
  if (!decoded.is_array()) throw FormatException("Xtream catalogue payload is not an array");
  const int64_t listed = static_cast<int64_t>(decoded.size());

  // Items grouped by category, in the order the categories first appear.
  nlohmann::json groups = nlohmann::json::object();
  for (auto& item : decoded) {
    if (!item.is_object()) continue;
    std::string category = categoryText(item);
    if (category.empty()) continue;
    auto& group = groups[category];
    if (group.is_null()) group = nlohmann::json::array();
    group.push_back(std::move(item));
  }
  decoded = nullptr;

  nlohmann::json payload = nlohmann::json::object();
  const char* categoriesKey = spool.type == XtreamCatalogueType::vod      ? "vod_categories"
                              : spool.type == XtreamCatalogueType::series ? "series_categories"
                                                                          : "live_categories";
  const char* streamsKey = spool.type == XtreamCatalogueType::vod      ? "vod_streams"
                           : spool.type == XtreamCatalogueType::series ? "series_list"
                                                                       : "live_streams";
  payload[categoriesKey] = spool.categories;
  payload[streamsKey] = std::move(groups);
  ParsedCatalogue result =
      XtreamPayloadParser::parseCatalogue(payload, sourceId, hiddenCategoryIds);
  result.providerMoviesCount = spool.type == XtreamCatalogueType::vod ? listed : 0;
  result.providerSeriesCount = spool.type == XtreamCatalogueType::series ? listed : 0;
  result.providerLiveCount = spool.type == XtreamCatalogueType::live ? listed : 0;
  return result;
}

QCoro::Task<ParsedCatalogue> parseXtreamSpoolsConcurrently(ParseXtreamSpoolsArgs args) {
  std::vector<QCoro::Task<ParsedCatalogue>> tasks;
  tasks.reserve(args.spools.size());
  for (const auto& spool : args.spools) {
    auto job = [sourceId = args.sourceId, spool, hidden = args.hiddenCategoryIds] {
      return parseXtreamSpool(sourceId, spool, hidden);
    };
    tasks.push_back(runInBackground(std::move(job)));
  }
  std::vector<ParsedCatalogue> parts;
  std::exception_ptr first;
  for (auto& task : tasks) {
    try {
      parts.push_back(co_await std::move(task));
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);

  ParsedCatalogue merged;
  size_t rows = 0;
  for (const auto& p : parts) rows += p.channels.size();
  merged.channels.reserve(rows);
  int64_t offset = 0;
  for (auto& p : parts) {
    for (auto& row : p.channels) {
      if (row.sourceOrder.hasValue()) row.sourceOrder = row.sourceOrder.value() + offset;
      merged.channels.push_back(std::move(row));
    }
    offset += static_cast<int64_t>(p.channels.size());
    merged.categories.insert(merged.categories.end(), std::make_move_iterator(p.categories.begin()),
                             std::make_move_iterator(p.categories.end()));
    merged.links.insert(merged.links.end(), std::make_move_iterator(p.links.begin()),
                        std::make_move_iterator(p.links.end()));
    merged.moviesCount += p.moviesCount;
    merged.seriesCount += p.seriesCount;
    merged.liveCount += p.liveCount;
    merged.providerMoviesCount += p.providerMoviesCount;
    merged.providerSeriesCount += p.providerSeriesCount;
    merged.providerLiveCount += p.providerLiveCount;
  }
  co_return merged;
}

}  // namespace ombrix

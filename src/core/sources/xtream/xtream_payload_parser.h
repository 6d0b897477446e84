#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/sources/xtream/xtream_item.h"
#include "data/local/catalogue/parsed_catalogue.h"

namespace ombrix {

// Turns the category and stream lists of an Xtream panel into catalogue rows.
// Pure and thread-safe; meant to run on a worker for large payloads.
class XtreamPayloadParser {
 public:
  // `payload` holds "vod_categories", "series_categories", "live_categories"
  // (category lists) and "vod_streams", "series_list", "live_streams" (objects
  // from category id to that category's items); a missing or mistyped member
  // reads as empty. Films, then series, then live share one running
  // source_order. A hidden category (canonical id) keeps its row but gives no
  // channels; a stream listed in several categories gets one row, linked to
  // the first category that lists it.
  static ParsedCatalogue parseCatalogue(const nlohmann::json& payload, const std::string& sourceId,
                                        const std::set<std::string>& hiddenCategoryIds = {});

  // One row per item; none when the item's id is empty or reads as 0.
  static std::optional<LocalChannelsRowPatch> liveRowToRowPatch(const XtreamItem& item,
                                                                std::string_view categoryName,
                                                                const std::string& sourceId,
                                                                int64_t sourceOrder,
                                                                bool includeContentHash = true);
  static std::optional<LocalChannelsRowPatch> vodRowToRowPatch(const XtreamItem& item,
                                                               std::string_view categoryName,
                                                               const std::string& sourceId,
                                                               int64_t sourceOrder,
                                                               bool includeContentHash = true);
  static std::optional<LocalChannelsRowPatch> seriesRowToRowPatch(const XtreamItem& item,
                                                                  std::string_view categoryName,
                                                                  const std::string& sourceId,
                                                                  int64_t sourceOrder,
                                                                  bool includeContentHash = true);

  // The value rules of the row builders.
  static std::string valueText(const XtreamValue& value);
  static int64_t _int(const XtreamValue& value);
  static std::optional<int64_t> _optionalInt(const XtreamValue& value);
  static std::optional<double> optionalDouble(const XtreamValue& value);
  static std::optional<std::string> nullableStr(const XtreamValue& value);
  static std::optional<DateTime> parseUnixTimestamp(const XtreamValue& value);
};

}  // namespace ombrix

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/sources/xtream/json_array_stream_splitter.h"
#include "data/local/catalogue/parsed_catalogue.h"

namespace ombrix {

// The content types of a panel, in download order.
enum class XtreamCatalogueType { vod, series, live };

// "movie", "series" or "live".
std::string_view xtreamLocalType(XtreamCatalogueType type);
// "stream_id", or "series_id" for series.
std::string_view xtreamIdMember(XtreamCatalogueType type);

// Rows of one batch of a streamed stream list.
struct XtreamCatalogueBatch {
  std::vector<LocalChannelsRowPatch> channels;
  std::vector<LocalCategoriesRowPatch> categories;  // last batch only
  std::vector<LocalChannelCategoriesRowPatch> links;
  std::vector<int64_t> categoryOrders;  // per channel row
  std::vector<int64_t> wireOrders;      // per channel row
  std::optional<int64_t> elementCount;  // last batch only
  bool isLast = false;
};

// Turns the byte stream of one stream list into batches of rows, decoding one
// element at a time. Rows carry source_order 0 and no content hash; the same
// stream in two categories gives two rows (the scratch file keeps one).
// Throws JsonStreamFormatException for a malformed stream or element.
class XtreamCatalogueWireParser {
 public:
  using BatchSink = std::function<void(XtreamCatalogueBatch&&)>;

  XtreamCatalogueWireParser(int64_t batchSize, const nlohmann::json& categories,
                            std::set<std::string> hiddenCategoryIds, std::string sourceId,
                            XtreamCatalogueType type);
  ~XtreamCatalogueWireParser();

  void feed(std::string_view chunk, const BatchSink& sink);
  // Passes on the last batch (possibly empty).
  void finish(const BatchSink& sink);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The whole stream list at once: `readChunk` returns the next chunk, or none
// at the end of the input.
void parseXtreamCatalogueWireStream(int64_t batchSize, const nlohmann::json& categories,
                                    const std::set<std::string>& hiddenCategoryIds,
                                    const std::string& sourceId,
                                    const std::function<std::optional<std::string>()>& readChunk,
                                    XtreamCatalogueType type,
                                    const XtreamCatalogueWireParser::BatchSink& sink);

}  // namespace ombrix

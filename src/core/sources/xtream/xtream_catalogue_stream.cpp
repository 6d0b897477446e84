/*
 * Turns the JSON array of a panel's stream list, arriving in chunks of any size, into batches of
 * rows for a sink. The constructor first makes a plan from the category list. Each chunk then goes
 * through a splitter, and each complete element is parsed, matched against the plan and added to
 * the open batch, which goes to the sink when full. Finishing lets the splitter deliver what it
 * still holds, then sends the last batch with the category rows and the element count. The open
 * batch, the wire counter and the set of seen categories carry over from chunk to chunk, so one
 * parser serves one stream.
 */
#include "core/sources/xtream/xtream_catalogue_stream.h"

#include <simdjson.h>

#include <algorithm>
#include <cstring>

#include "core/sources/xtream/xtream_item.h"
#include "core/sources/xtream/xtream_payload_parser.h"
#include "models/catalogue_content_type.h"
#include "models/category_id.h"

namespace ombrix {

std::string_view xtreamLocalType(XtreamCatalogueType type) {
  switch (type) {
    case XtreamCatalogueType::vod:
      return toName(CatalogueContentType::movie);
    case XtreamCatalogueType::series:
      return toName(CatalogueContentType::series);
    case XtreamCatalogueType::live:
      return toName(CatalogueContentType::live);
  }
  // Reached only by a value outside the enumerators, which is treated as live.
  return toName(CatalogueContentType::live);
}

std::string_view xtreamIdMember(XtreamCatalogueType type) {
  return type == XtreamCatalogueType::series ? "series_id" : "stream_id";
}

namespace {

// What an element needs to know about its category, looked up by the panel's own category id.
struct PlannedCategory {
  std::string canonicalId;
  std::string name;
  int64_t order = 0;
};

// A missing member reads as empty text, so callers need one emptiness test for both cases.
std::string memberText(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end()) return {};
  return XtreamPayloadParser::valueText(xtreamValueFromJson(*it));
}

}  // namespace

// The parser's state is built once and never moved; clang-tidy reads the
// members' throwing initialisers into implicit members that never run.
// NOLINTNEXTLINE(bugprone-exception-escape)
struct XtreamCatalogueWireParser::Impl {
  int64_t batchSize;
  nlohmann::json categories;
  std::set<std::string> hidden;
  std::string sourceId;
  XtreamCatalogueType type;
  std::string localType;

  std::unordered_map<std::string, PlannedCategory> plan;
  std::set<std::string> seenCategoryIds;
  JsonArrayStreamSplitter splitter;
  simdjson::dom::parser parser;
  simdjson::padded_string element;
  int64_t wireIndex = 0;
  XtreamCatalogueBatch batch;

  void buildPlan() {
    if (!categories.is_array()) return;
    int64_t index = 0;
    for (const auto& entry : categories) {
      // Counted before the checks, so the order is the raw position in the list: in [invalid, A,
      // B], A gets 1 and B gets 2.
      const int64_t order = index++;
      if (!entry.is_object()) continue;
      std::string id = memberText(entry, "category_id");
      std::string name = memberText(entry, "category_name");
      // The first entry with a given id wins; later ones don't change its name or order.
      if (id.empty() || name.empty() || plan.count(id) != 0) continue;
      // Must come before the emplace, which moves the name away.
      std::string canonical = canonicalCategoryId(name, sourceId, localType);
      plan.emplace(std::move(id), PlannedCategory{std::move(canonical), std::move(name), order});
    }
  }

  void onElement(int64_t offset, std::string_view bytes, const BatchSink& sink) {
    // Dropped elements use up an index too. Of three elements with the second dropped, the rows
    // carry 0 and 2 and the final element count is 3.
    const int64_t wireOrder = wireIndex++;
    // The buffer is reused between elements and grows to twice the size needed, so a run of
    // slightly longer elements doesn't reallocate each time. padded_string adds the spare bytes
    // simdjson reads past the end, which is why parse is told not to copy.
    if (element.size() < bytes.size()) element = simdjson::padded_string(bytes.size() * 2);
    std::memcpy(element.data(), bytes.data(), bytes.size());
    // A view into the parser's own document; the next parse overwrites it.
    simdjson::dom::element doc;
    const auto error = parser.parse(element.data(), bytes.size(), false).get(doc);
    if (error != simdjson::SUCCESS) {
      throw JsonStreamFormatException(
          std::string(simdjson::error_message(error)) + " at position " + std::to_string(offset),
          offset);
    }
    if (!doc.is_object()) return;
    const XtreamItem item = XtreamItem::fromDom(doc);
    const auto planned = plan.find(item.categoryId.plainText());
    if (planned == plan.end()) return;
    // Recorded before the hidden and id checks, so a category whose streams are all dropped below
    // still gets its row in finish.
    seenCategoryIds.insert(planned->first);
    if (hidden.count(planned->second.canonicalId) != 0) return;
    const XtreamValue& idValue =
        type == XtreamCatalogueType::series ? item.seriesId : item.streamId;
    // An id that is empty or reads as 0 can't identify a stream, so the element is dropped.
    if (XtreamPayloadParser::valueText(idValue).empty() ||
        XtreamPayloadParser::_int(idValue) == 0) {
      return;
    }
    std::optional<LocalChannelsRowPatch> row;
    switch (type) {
      case XtreamCatalogueType::vod:
        row = XtreamPayloadParser::vodRowToRowPatch(item, planned->second.name, sourceId, 0, false);
        break;
      case XtreamCatalogueType::series:
        row = XtreamPayloadParser::seriesRowToRowPatch(item, planned->second.name, sourceId, 0,
                                                       false);
        break;
      case XtreamCatalogueType::live:
        row =
            XtreamPayloadParser::liveRowToRowPatch(item, planned->second.name, sourceId, 0, false);
        break;
    }
    if (!row) return;
    if (batch.channels.empty()) reserveBatch();
    // Reads the row's id, so it must precede the move of the row. The four vectors grow together:
    // index i means the same stream in each.
    batch.links.push_back(
        LocalChannelCategoriesRowPatch::insert(row->id.value(), planned->second.canonicalId));
    batch.channels.push_back(std::move(*row));
    batch.categoryOrders.push_back(planned->second.order);
    batch.wireOrders.push_back(wireOrder);
    if (static_cast<int64_t>(batch.channels.size()) >= batchSize) {
      sink(std::move(batch));
      // A moved-from batch has unspecified contents, so a fresh one takes its place.
      batch = XtreamCatalogueBatch();
    }
  }

  // A batch is filled up to batchSize rows; reserving spares the regrowth of
  // the wide row objects.
  void reserveBatch() {
    // The cap keeps a very large batchSize from allocating that much up front; beyond 4096 rows
    // the vectors grow as usual.
    const auto n = static_cast<size_t>(std::min<int64_t>(batchSize, 4096));
    batch.channels.reserve(n);
    batch.links.reserve(n);
    batch.categoryOrders.reserve(n);
    batch.wireOrders.reserve(n);
  }

  void finish(const BatchSink& sink) {
    XtreamCatalogueBatch last = std::move(batch);
    batch = XtreamCatalogueBatch();
    last.isLast = true;
    last.elementCount = wireIndex;
    if (categories.is_array()) {
      // Counts only the rows emitted, unlike the planned order: with A, B, C listed and only A and
      // C seen, they get 0 and 1.
      int64_t displayOrder = 0;
      for (const auto& entry : categories) {
        if (!entry.is_object()) continue;
        const std::string id = memberText(entry, "category_id");
        if (id.empty() || seenCategoryIds.count(id) == 0) continue;
        std::string name = memberText(entry, "category_name");
        if (name.empty()) continue;
        auto row = LocalCategoriesRowPatch::insert(canonicalCategoryId(name, sourceId, localType),
                                                   sourceId, name, localType);
        row.displayOrder = displayOrder++;
        last.categories.push_back(std::move(row));
      }
    }
    // Sent even without rows, because isLast and the count travel with it.
    sink(std::move(last));
  }
};

XtreamCatalogueWireParser::XtreamCatalogueWireParser(int64_t batchSize,
                                                     const nlohmann::json& categories,
                                                     std::set<std::string> hiddenCategoryIds,
                                                     std::string sourceId, XtreamCatalogueType type)
    : impl_(std::make_unique<Impl>()) {
  // At least 1, since a negative size would become a huge count in reserveBatch.
  impl_->batchSize = batchSize > 0 ? batchSize : 1;
  impl_->categories = categories;
  impl_->hidden = std::move(hiddenCategoryIds);
  impl_->sourceId = std::move(sourceId);
  impl_->type = type;
  impl_->localType = std::string(xtreamLocalType(type));
  // Runs last because it reads the categories, source id and local type set above.
  impl_->buildPlan();
}

XtreamCatalogueWireParser::~XtreamCatalogueWireParser() = default;

void XtreamCatalogueWireParser::feed(std::string_view chunk, const BatchSink& sink) {
  impl_->splitter.feed(chunk, [&](int64_t offset, std::string_view bytes) {
    impl_->onElement(offset, bytes, sink);
  });
}

void XtreamCatalogueWireParser::finish(const BatchSink& sink) {
  // The splitter may still deliver elements here; they must join the batch before it is sent as
  // the last one.
  impl_->splitter.finish(
      [&](int64_t offset, std::string_view bytes) { impl_->onElement(offset, bytes, sink); });
  impl_->finish(sink);
}

void parseXtreamCatalogueWireStream(int64_t batchSize, const nlohmann::json& categories,
                                    const std::set<std::string>& hiddenCategoryIds,
                                    const std::string& sourceId,
                                    const std::function<std::optional<std::string>()>& readChunk,
                                    XtreamCatalogueType type,
                                    const XtreamCatalogueWireParser::BatchSink& sink) {
  // The loop ends on an absent chunk, not an empty one: an empty string is fed and reading goes
  // on.
  XtreamCatalogueWireParser parser(batchSize, categories, hiddenCategoryIds, sourceId, type);
  while (auto chunk = readChunk()) parser.feed(*chunk, sink);
  parser.finish(sink);
}

}  // namespace ombrix

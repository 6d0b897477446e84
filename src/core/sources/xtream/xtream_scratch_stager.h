#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "core/sources/xtream/xtream_catalogue_stream.h"

namespace ombrix {

// One content type to stage: its stream spool and the panel's category list.
struct XtreamScratchInput {
  XtreamCatalogueType type = XtreamCatalogueType::live;
  std::string spoolPath;
  nlohmann::json categories;  // decoded answer of get_*_categories
};

struct XtreamCatalogueFiles {
  std::string sourceId;
  std::vector<XtreamScratchInput> inputs;
  std::set<std::string> hiddenCategoryIds;  // canonical ids
  int64_t batchSize = 3000;
  std::chrono::milliseconds pause{0};  // between batches
};

struct XtreamScratchRequest : XtreamCatalogueFiles {
  std::string scratchPath;  // created new; the caller owns the file
};

struct XtreamScratchResult {
  int64_t channelCount = 0;
  std::optional<std::string> archiveStreamId;  // first live row with an archive
  std::map<XtreamCatalogueType, int64_t> elementCounts;
};

// Stages the spools of `request` into a new scratch SQLite file (tables
// channels, categories, links) on a worker thread of its own, one batch of
// rows in memory at a time; duplicate streams of a type keep the row of the
// first category in panel order. A format, spool or SQLite error leaves the
// half-written file to the caller's workspace and is rethrown unchanged.
QCoro::Task<XtreamScratchResult> stageXtreamCatalogueToScratch(XtreamScratchRequest request);

// The staging itself, on the calling thread.
XtreamScratchResult stageXtreamCatalogueToScratchNow(const XtreamScratchRequest& request);

}  // namespace ombrix

#pragma once

#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "core/sources/xtream/xtream_catalogue_stream.h"
#include "data/local/catalogue/parsed_catalogue.h"

namespace ombrix {

// One downloaded stream list of an Xtream panel and the category list that
// came with it.
struct XtreamSpoolInput {
  nlohmann::json categories;
  std::string filePath;
  XtreamCatalogueType type = XtreamCatalogueType::live;
};

struct ParseXtreamSpoolsArgs {
  std::string sourceId;
  std::vector<XtreamSpoolInput> spools;
  std::set<std::string> hiddenCategoryIds;
};

// Parses one spool in memory (on the calling thread): the rows of its type,
// with the provider count of its type set to the number of listed items and
// the two other provider counts 0. Throws PathNotFoundException for a
// missing file, FormatException for text that is not JSON (with the offset)
// or for a value that is not an array.
ParsedCatalogue parseXtreamSpool(const std::string& sourceId, const XtreamSpoolInput& spool,
                                 const std::set<std::string>& hiddenCategoryIds);

// Every spool at once, one worker each; merged in spool order (source_order
// continues across spools). The first failure is rethrown once all ended.
QCoro::Task<ParsedCatalogue> parseXtreamSpoolsConcurrently(ParseXtreamSpoolsArgs args);

}  // namespace ombrix

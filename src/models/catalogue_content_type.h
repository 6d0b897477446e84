#pragma once

#include <optional>
#include <string_view>

namespace ombrix {

// The kinds of catalogue items. The names "live", "movie" and "series" are
// the stored and wire texts (type and content_type columns, item and route
// JSON, the sync lease, add-on requests).
enum class CatalogueContentType { live, movie, series };

std::string_view toName(CatalogueContentType type);
// None for any other text: each reader decides what an unknown kind means.
std::optional<CatalogueContentType> catalogueContentTypeFromName(std::string_view name);

// Films and series: the kinds that TMDB describes.
constexpr bool isMovieOrSeries(std::optional<CatalogueContentType> type) {
  return type == CatalogueContentType::movie || type == CatalogueContentType::series;
}

// How a catalogue sync runs; the name is stored in the sync lease's "mode".
enum class SyncExecutionMode { blocking, interactive, system };

std::string_view toName(SyncExecutionMode mode);
// None for any other text.
std::optional<SyncExecutionMode> syncExecutionModeFromName(std::string_view name);

}  // namespace ombrix

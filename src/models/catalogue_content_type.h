#pragma once

#include <optional>
#include <string_view>

namespace ombrix {

// The kinds of catalogue items a sync brings. The names "live", "movie" and
// "series" are the stored texts (content_type columns, the sync lease).
enum class CatalogueContentType { live, movie, series };

std::string_view toName(CatalogueContentType type);
// None for any other text.
std::optional<CatalogueContentType> catalogueContentTypeFromName(std::string_view name);

// How a catalogue sync runs; the name is stored in the sync lease's "mode".
enum class SyncExecutionMode { blocking, interactive, system };

std::string_view toName(SyncExecutionMode mode);
// None for any other text.
std::optional<SyncExecutionMode> syncExecutionModeFromName(std::string_view name);

}  // namespace ombrix

/*
 * Converts content types and sync modes to their fixed names and back. Each pair must stay in
 * step: a text changed in toName alone would be written but no longer read back by its
 * counterpart.
 */
#include "models/catalogue_content_type.h"

namespace ombrix {

std::string_view toName(CatalogueContentType type) {
  switch (type) {
    case CatalogueContentType::live:
      return "live";
    case CatalogueContentType::movie:
      return "movie";
    case CatalogueContentType::series:
      return "series";
  }
  // Reached for a value outside the enumerators. With no default label in the switch, compilers
  // can warn when a new enumerator lacks a case.
  return "live";
}

// Matches exactly, case included: "Movie" or "" gives nullopt.
std::optional<CatalogueContentType> catalogueContentTypeFromName(std::string_view name) {
  if (name == "live") return CatalogueContentType::live;
  if (name == "movie") return CatalogueContentType::movie;
  if (name == "series") return CatalogueContentType::series;
  return std::nullopt;
}

std::string_view toName(SyncExecutionMode mode) {
  switch (mode) {
    case SyncExecutionMode::blocking:
      return "blocking";
    case SyncExecutionMode::interactive:
      return "interactive";
    case SyncExecutionMode::system:
      return "system";
  }
  return "blocking";
}

std::optional<SyncExecutionMode> syncExecutionModeFromName(std::string_view name) {
  if (name == "blocking") return SyncExecutionMode::blocking;
  if (name == "interactive") return SyncExecutionMode::interactive;
  if (name == "system") return SyncExecutionMode::system;
  return std::nullopt;
}

}  // namespace ombrix

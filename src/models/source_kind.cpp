/*
 * Maps each source kind to its text and back, by exact match: "M3U" in capitals gives none.
 */
#include "models/source_kind.h"

namespace ombrix {

std::string_view toName(SourceKind kind) {
  switch (kind) {
    case SourceKind::xtream:
      return "xtream";
    case SourceKind::m3u:
      return "m3u";
  }
  return "m3u";
}

std::optional<SourceKind> sourceKindFromName(std::string_view name) {
  if (name == "xtream") return SourceKind::xtream;
  if (name == "m3u") return SourceKind::m3u;
  return std::nullopt;
}

}  // namespace ombrix

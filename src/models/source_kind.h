#pragma once

#include <optional>
#include <string_view>

namespace ombrix {

// The kinds of IPTV source. The names "xtream" (an Xtream Codes panel) and
// "m3u" (a playlist) are the backend's "source_type" texts.
enum class SourceKind { xtream, m3u };

std::string_view toName(SourceKind kind);
// None for any other text: each reader decides what an unknown kind means.
std::optional<SourceKind> sourceKindFromName(std::string_view name);

}  // namespace ombrix

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ombrix {

// How the live tab shows a category's channels; stored by its name.
enum class LiveDisplayMode { epg, list, grid };

// The stored name ("epg", "list", "grid").
std::string liveDisplayModeName(LiveDisplayMode mode);
// None for an absent or empty text; the mode a name names; `epg` for any
// other text.
std::optional<LiveDisplayMode> liveDisplayModeFromStorage(const std::optional<std::string>& text);

}  // namespace ombrix

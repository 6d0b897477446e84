#pragma once

#include <string>
#include <string_view>

namespace ombrix {

// The stable id of a provider category: the name-based UUID (version 5) in the
// URL namespace of "ombrix:category:<source>:<type>:<name>", the name trimmed
// and lower-cased. The same name in one source and type always gives the same
// id, whatever the provider's own category id; `type` is "movie", "series" or
// "live". Pure and thread-safe.
std::string canonicalCategoryId(std::string_view name, std::string_view sourceId,
                                std::string_view type);

}  // namespace ombrix
